// The program's entry after main: start-up, the message loop, shut-down.
#pragma once

#include "platform/win_types.h"

// The exit code of a run that ended for want of memory.
constexpr int kOutOfMemoryExitCode = 3;

// Answers the exit code: the wParam of the WM_QUIT that ended the loop, 0
// when start-up failed, or kOutOfMemoryExitCode when an allocation that no
// caller checks failed (after the out-of-memory message).
int WinMain(plat::HINSTANCE instance, plat::HINSTANCE prevInstance, plat::LPSTR commandLine, int showCommand);

// Whether the last WinMain got past start-up (Init answered non-zero). A
// title that never ran still answers 0 from WinMain; the process uses this
// to end with a failure code instead.
bool WinMainStartedTitle();
