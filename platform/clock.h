// The one clock: GetTickCount, timeGetTime and the timers all read it.
// Headless it is virtual (it moves only when a test or replay advances it,
// when GetMessageA would otherwise wait for the next timer, or on Sleep);
// on SDL it is the real monotonic clock in milliseconds.
#pragma once

#include <ctime>

#include "platform/win_types.h"

namespace plat {

DWORD GetTickCount();
DWORD timeGetTime();
// Headless: moves the virtual clock on by `ms` at once.
void Sleep(DWORD ms);
// The calendar time in seconds (the C library's time). Headless it is a
// fixed day, 4 May 2026 at noon UTC, plus the virtual clock, so that a
// replay shows the same dates whenever it runs; with the fixed date turned
// off (the program does so for any run but a replay), today's.
std::time_t time(std::time_t* out);
// Whether a headless run has the fixed date (it has by default).
void UseFixedDate(bool fixed);

}  // namespace plat
