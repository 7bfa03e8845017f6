// Choosing the backend that stands behind the window, message and clock
// calls: headless (virtual clock, injected input, screen captured in memory;
// the default, and what tests use) or SDL2 (a real window, real time). The
// SDL2 backend is a library of its own (platform/sdl): only a program that
// links it and calls RegisterSdlBackend can open a window.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace plat {

enum class BackendKind { Headless, Sdl };

struct BackendOptions {
    bool headless = false;      // stay headless even when a display is present
    int scale = 0;              // SDL: integer scale of the 640x480 screen; 0 picks the largest that fits
    std::string title = "pw32"; // SDL: the window caption
    bool probe = false;         // SDL: open the window hidden, only to learn whether one can be opened
};

// True when the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool DisplayPresent();

// Starts the backend: the registered windowed backend (SDL) when not asked
// for headless and it can open its window, headless otherwise. Answers the
// kind running. `error` (optional) receives why no window was opened (also
// when no windowed backend is registered).
BackendKind StartBackend(const BackendOptions& options, std::string* error = nullptr);

// Closes the window (when open) and goes back to headless.
void StopBackend();

BackendKind CurrentBackend();

// Whether message boxes and modal dialogs are also written to standard error
// as they end (caption, text and answer; template and result), so that a run
// without a window never fails without a word, and a window's box can be read
// whole. StartBackend turns it on (headless or in a window), StopBackend
// off; tests set it themselves.
bool ReportsOnStandardError();
void SetReportOnStandardError(bool on);
// Writes "pw32: " and the line to standard error while that is on.
void ReportOnStandardError(const std::string& line);
inline bool IsHeadless() { return CurrentBackend() == BackendKind::Headless; }

}  // namespace plat
