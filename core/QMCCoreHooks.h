// Calls the core library makes upward, into layers built on top of it (the
// application framework, the script engine). Those layers install them at
// start-up; until then each one is null and the core goes on without it.
#pragma once

#include "core/QMCObject.h"
#include "platform/win_types.h"

class QMCString;

struct QMCCoreHooks {
    // Stops every playing media player (rewind flag as given).
    void (*stopAllMedia)(QMCFlag rewind) = nullptr;
    // Clears the main frame's busy state when there is a main frame.
    void (*clearBusy)() = nullptr;
    // The main window, null when there is none.
    plat::HWND (*getMainWindow)() = nullptr;
    // The application palette of the main frame, null when there is none.
    plat::HPALETTE (*getPalette)() = nullptr;
    // The client rectangle of the first open page window in screen
    // coordinates; false when no page window is open.
    bool (*getMainClientRect)(plat::RECT* rect) = nullptr;
    // Data-path services of the start-up checks.
    QMCFlag (*readVolumeLabel)(char driveLetter, QMCString& label) = nullptr;
    QMCFlag (*chooseDriveDialog)(std::int32_t mode) = nullptr;
    QMCFlag (*isDataPathVolumeRight)() = nullptr;
    QMCFlag (*checkCdData)() = nullptr;
    // The data path changed (WriteDataPath): hand it to the template store.
    void (*dataPathChanged)(const QMCString& path) = nullptr;
    // Ends the program. When set, QuitProgram calls this instead of closing
    // the main window and exiting; it may return (tests record the call).
    void (*quitProgram)() = nullptr;
};

// The one set of hooks of the process.
QMCCoreHooks& GetCoreHooks();
