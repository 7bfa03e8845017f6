// The main window procedure: the procedure of every window of the class
// "QMZuvav" (the main window, every page window's own window and the
// start-up splash). It turns platform messages into calls on the main frame
// and on the page window that owns the window: painting, mouse and keyboard
// input (with clicks made while busy dropped), activation, palette
// realisation, timers, sound notifications, deferred requests and the menu
// commands.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "platform/win_types.h"

class QMCPageWindow;

enum : std::int32_t {
    kCmdPrint = 1901,
    kCmdPrinterSetup = 1902,
    kCmdCopyToClipboard = 1903,
    kSysCmdAbout = 1904,
    kSysCmdPrinterSetup = 1909,
    kDlgAbout = 3011,
    kWmOpenPosted = 0x0401,      // WM_USER + 1
    kWmSyntheticDblClk = 0x0403, // WM_USER + 3
    kWmCompacting = 65,
};

plat::LRESULT MainWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// Activation of a "QMZuvav" window: code 0 application, 1 non-client,
// 2 window, 3 focus.
QMCFlag HandleMainWindowActivation(plat::HWND window, std::int32_t code, QMCFlag flag, std::int32_t value,
                                   QMCFlag stopMedia);

// The closing notice of a "QMZuvav" window's object: the main window's
// closing ends the message loop.
void OnWindowClosing(plat::HWND window);

// The open page window of a window, null when none.
QMCPageWindow* FindPageWindow(plat::HWND window);
// The client rectangle of the first open page window in screen
// coordinates; false when no page window is open.
bool GetFirstPageClientRect(plat::RECT* rect);

// The procedure's private state, for tests.
struct QMCMainWindowState {
    QMCFlag appActive = 1;
    QMCFlag skipActivationClick = 0;
    QMCFlag swallowNextUp = 0;
    QMCFlag dblClickDelivered = 0;
    QMCFlag upDelivered = 0;
    plat::WPARAM lastActivateState = 0;
    plat::HWND lastMouseWindow = nullptr;
    QMCFlag imeInterim = 0;
    plat::DWORD lastCompacting = 0;
};
QMCMainWindowState& GetMainWindowState();
void ResetMainWindowState();

// The busy-time filter for a left-button message made at time `t`: true
// when it passes.
bool PassesBusyFilter(plat::DWORD t);
