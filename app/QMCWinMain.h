// The program's entry after main: start-up, the message loop, shut-down.
#pragma once

#include "platform/win_types.h"

// Answers the exit code: the wParam of the WM_QUIT that ended the loop.
int WinMain(plat::HINSTANCE instance, plat::HINSTANCE prevInstance, plat::LPSTR commandLine, int showCommand);
