// INTERIM start-up of the title, until the title's own start-up and window
// classes exist: it registers one window class and shows a 640x480 main
// window whose closing ends the program. Replace this file (and its calls in
// QMCApp.cpp and QMCTitleApp.cpp) with the real start-up.
#pragma once

#include "app/QMCStartupInfo.h"
#include "core/QMCObject.h"
#include "platform/win_types.h"

// The class of the main window.
inline constexpr const char* kInterimMainClass = "QMZuvav";

// Registers the program's window classes; 1 on success.
QMCFlag RegisterTitleWindowClasses(QMCStartupInfo& startup);
// Registers the classes and creates and shows the main window; 1 on success.
QMCFlag InterimStartTitle(QMCStartupInfo& startup);
// Destroys the main window when it is still there.
void InterimExitTitle();
// The main window made by InterimStartTitle (null when none).
plat::HWND InterimMainWindow();
