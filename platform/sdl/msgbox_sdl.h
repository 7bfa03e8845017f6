// The SDL backend's real message box (the backend shows it for MessageBoxA).
#pragma once

#include "platform/win_types.h"

namespace plat {

// Shows the box and answers the button chosen, or 0 when SDL could not show it.
int ShowSdlMessageBox(LPCSTR text, LPCSTR caption, UINT style);

}  // namespace plat
