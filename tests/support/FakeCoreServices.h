// Stand-ins for what the core asks of the layers above it
// (core/QMCCoreServices.h), for tests of the core and of code that reports
// or opens data files without a main frame. Each answers from its fields
// and records what it was asked; FakeCoreServices registers all three for
// its lifetime and puts the previous registrations back at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/QMCCoreServices.h"
#include "core/QMCString.h"

namespace pwtest {

// No main frame: no window or palette unless set; quitting, busy clears and
// media stops are only counted.
class FakeMainFrameService : public QMCMainFrameService {
public:
    plat::HWND mainWindow = nullptr;
    plat::HPALETTE palette = nullptr;
    int quits = 0;
    int busyClears = 0;
    std::vector<QMCFlag> mediaStops;

    plat::HWND MainWindow() override { return mainWindow; }
    plat::HPALETTE Palette() override { return palette; }
    bool MainClientRect(plat::RECT&) override { return false; }
    void ClearBusy() override { ++busyClears; }
    void StopAllMedia(QMCFlag rewind) override { mediaStops.push_back(rewind); }
    void Quit() override { ++quits; }
};

// The data disc: the right volume unless told otherwise; the CD check
// answers `cdFound`, the drive dialog `driveChosen`.
class FakeDataDisc : public QMCDataDiscService {
public:
    QMCFlag volumeRight = 1;
    QMCFlag cdFound = 0;
    QMCFlag driveChosen = 0;
    int cdChecks = 0;
    std::vector<std::int32_t> driveDialogModes;
    std::vector<char> labelsRead;

    QMCFlag ReadVolumeLabel(char driveLetter, QMCString&) override {
        labelsRead.push_back(driveLetter);
        return 0;
    }
    QMCFlag ChooseDriveDialog(std::int32_t mode) override {
        driveDialogModes.push_back(mode);
        return driveChosen;
    }
    QMCFlag IsDataPathVolumeRight() override { return volumeRight; }
    QMCFlag CheckCdData() override {
        ++cdChecks;
        return cdFound;
    }
};

// Records every data path it is told.
class FakeDataPathObserver : public QMCDataPathObserver {
public:
    std::vector<std::string> paths;
    void DataPathChanged(const QMCString& path) override { paths.emplace_back(path.CStr()); }
};

// The three, registered while the object lives.
class FakeCoreServices {
public:
    FakeMainFrameService frame;
    FakeDataDisc disc;
    FakeDataPathObserver dataPath;

private:
    QMCServiceScope<QMCMainFrameService> m_FrameScope{frame};
    QMCServiceScope<QMCDataDiscService> m_DiscScope{disc};
    QMCServiceScope<QMCDataPathObserver> m_DataPathScope{dataPath};
};

}  // namespace pwtest
