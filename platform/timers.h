// Window timers: WM_TIMER for a window (wParam = id, lParam = the timer
// procedure or 0) once `elapse` ms have passed on the clock; at most one
// WM_TIMER per timer is waiting at a time.
#pragma once

#include "platform/win_types.h"

namespace plat {

constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts or restarts timer `id` of `hwnd`. With a null window a new id is
// made and answered. Answers 0 for a window that does not exist.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace plat
