// The one clock: GetTickCount, timeGetTime and the timers all read it.
// Headless it is virtual (it moves only when a test or replay advances it,
// when GetMessageA would otherwise wait for the next timer, or on Sleep);
// on SDL it is the real monotonic clock in milliseconds.
#pragma once

#include "platform/win_types.h"

namespace plat {

DWORD GetTickCount();
DWORD timeGetTime();
// Headless: moves the virtual clock on by `ms` at once.
void Sleep(DWORD ms);

}  // namespace plat
