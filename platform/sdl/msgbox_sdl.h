// The SDL backend's real message box (the backend shows it for MessageBoxA).
#pragma once

#include "platform/win_types.h"

struct SDL_Window;

namespace plat {

// Shows the box and answers the button chosen, or 0 when SDL could not show
// it. It is no wider than the screen nor than the program's window (null
// when there is none).
int ShowSdlMessageBox(LPCSTR text, LPCSTR caption, UINT style, SDL_Window* window);

}  // namespace plat
