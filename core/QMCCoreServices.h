// What the core library asks of the layers built on top of it
// (core/QMCService.h): the application's main frame, the checks of the data
// disc and the receiver of a changed data path. The application framework
// implements the first two, the template store the third; the program
// registers all three. None is optional.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCService.h"
#include "platform/win_types.h"

class QMCString;

// The main frame as the core sees it: its window, palette and busy state,
// the media it plays, and the end of the program.
class QMCMainFrameService {
public:
    static constexpr const char* kServiceName = "main frame";
    virtual ~QMCMainFrameService() = default;

    // The main window; null while there is none.
    virtual plat::HWND MainWindow() = 0;
    // The application palette; null while there is none.
    virtual plat::HPALETTE Palette() = 0;
    // The client rectangle of the first open page window in screen
    // coordinates; false (the rectangle untouched) when none is open.
    virtual bool MainClientRect(plat::RECT& rect) = 0;
    // Ends the busy state, when there is a main frame.
    virtual void ClearBusy() = 0;
    // Stops every playing media player (rewinding them with the flag).
    virtual void StopAllMedia(QMCFlag rewind) = 0;
    // Ends the program: closes the main window and exits.
    virtual void Quit() = 0;
};

inline QMCMainFrameService& MainFrameService() { return QMCService<QMCMainFrameService>::Get(); }

// The checks that find the title's data on its disc (the start-up checks
// of the data path).
class QMCDataDiscService {
public:
    static constexpr const char* kServiceName = "data disc";
    virtual ~QMCDataDiscService() = default;

    // Reads the volume label of the drive into `label`.
    virtual QMCFlag ReadVolumeLabel(char driveLetter, QMCString& label) = 0;
    // Lets the user choose the drive or folder of the data (mode as the
    // drive dialog takes it); 1 when one was chosen.
    virtual QMCFlag ChooseDriveDialog(std::int32_t mode) = 0;
    // Whether the data path's volume carries the title's label.
    virtual QMCFlag IsDataPathVolumeRight() = 0;
    // Looks for the title's disc; 1 when the data is there.
    virtual QMCFlag CheckCdData() = 0;
};

inline QMCDataDiscService& DataDisc() { return QMCService<QMCDataDiscService>::Get(); }

// Told when the data path changes (WriteDataPath), so that what reads the
// title's data reads it from the new place.
class QMCDataPathObserver {
public:
    static constexpr const char* kServiceName = "data path observer";
    virtual ~QMCDataPathObserver() = default;

    virtual void DataPathChanged(const QMCString& path) = 0;
};

inline QMCDataPathObserver& DataPathObserver() { return QMCService<QMCDataPathObserver>::Get(); }
