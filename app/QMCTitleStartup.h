// The title's start-up and shut-down: the order in which the program reads
// its settings, checks its surroundings, finds its data, creates the main
// frame and main window, opens the sound output and shows itself, and the
// order in which it tears this down. Each step answers a 16-bit flag; the
// first that answers 0 ends start-up, and WinMain then goes to Exit.
#pragma once

#include <cstdint>

#include "app/QMCStartupInfo.h"
#include "core/QMCObject.h"
#include "platform/win_types.h"

enum : std::int32_t {
    kMsgFewColours = 1166,
    kStrAboutItem = 3012,         // "&About ..."
    kStrPrinterSetupItem = 3017,  // "Printer Set&up ..."
};

// QMCTitleApp::Init: the steps below in order; 0 at the first failure.
QMCFlag StartTitleApp(QMCStartupInfo& startup);
QMCFlag ShowStartupCursor();
QMCFlag InitTitle(QMCStartupInfo& startup);
QMCFlag InitTitleSound();
QMCFlag StartTitle();
QMCFlag CheckDisplayColours();
// Whether a display of these capabilities warns (fewer than 256 colours
// but more than 2): NUMCOLORS below 20 and 2^(planes x bits) in 3..255.
bool DisplayWarnsColours(int numColours, int planes, int bitsPerPixel);
// QMCTitleApp::Exit.
void ExitTitle();
void CleanupTitle();

// The start index of a command line (lower-cased in place first): the
// number after "/start=", 1 when there is none or it converts to 0.
std::int32_t ReadStartIndex(char* commandLine);

// The main window: class "QMZuvav" at (0, 0) with the given size, caption,
// system menu and minimise box. On failure ends the busy state, shows
// message 1019 and answers 0.
plat::HWND CreateTitleMainWindow(const char* title, std::int32_t width, std::int32_t height);

class QMCMainFrameService;
// The core's main frame service (core/QMCCoreServices.h) over the main
// frame: its window, palette and busy state, the first page's client
// rectangle, stopping media through the script engine, and quitting; the
// program registers it.
QMCMainFrameService& GetAppMainFrame();
