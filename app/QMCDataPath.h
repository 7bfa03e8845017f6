// The data path and the CD-ROM locator: the start-up check that the data
// path leads to the title's data (any drive in network mode, else a CD-ROM
// or networked drive carrying the expected volume label), the prompts that
// let the user choose another drive or directory, and the repair offered
// when a data file cannot be opened later. Drive access runs with the
// critical-error boxes switched off (SetErrorMode), restored afterwards.
#pragma once

#include <cstdint>

#include "app/QMCDialogRunner.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

// Message and resource ids of the locator.
enum : std::int32_t {
    kMsgDataPathInvalid = 1069,     // "Your Data Path (%s) may be invalid ..."
    kMsgCdRomNotReady = 1075,
    kMsgDataPathIncorrect = 1081,
    kStrApplicationKey = 1083,      // the expected volume label when none is set
    kMsgNoCdRomDrives = 1084,
    kMsgDataPathNotSet = 1086,
    kMsgDataPathDerived = 1113,
    kDlgDirectoryChooser = 1010,
    kDlgCdError = 1106,
    kDlgDriveChooser = 1107,
    kIdCdAbort = 4003,
    kIdCdRetry = 4004,
    kIdCdSelectDrive = 4005,
    kIdCdErrorText = 4007,
};

// Drive modes: 0 and 7 any drive, 1 CD-ROM drives, 2 labelled remote
// drives then CD-ROM drives, 3 labelled remote drives.
enum : std::int32_t {
    kDriveModeAny = 0,
    kDriveModeCdRom = 1,
    kDriveModeRemoteOrCdRom = 2,
    kDriveModeRemote = 3,
    kDriveModeDirectory = 7,
};

// The start-up checks. 1 when the data is found.
QMCFlag CheckDataPath();
QMCFlag CheckCdData();
// The CD loop: the data path's volume label against the expected label,
// with the CD error dialog until it matches or the user aborts.
QMCFlag CheckCdVolume();

// The expected volume label: the "VolumeLabel" setting, else string 1083.
QMCString GetExpectedVolumeLabel();
// Reads a drive's volume label, asking Abort/Retry/Ignore on a mapped
// error and trying again on Retry. 1 when read.
QMCFlag ReadVolumeLabel(char letter, QMCString& label);
// Whether the path leads to files (see the locator's rules); 1 when valid.
QMCFlag IsDataPathValid(const QMCBaseString& path);
// Asks for a new data path while the user says Yes; 1 when one was chosen.
QMCFlag AskForDataPath(std::int32_t mode);
// Opens the directory chooser (mode 7) or the drive chooser (other modes).
// 1 when the user chose a drive.
QMCFlag ChooseDriveDialog(std::int32_t mode);
// The data path's volume label (first 8 characters) against the expected one.
QMCFlag IsDataPathVolumeRight();
// Offered once a run when a data file is missing: a data path derived from
// the file's path, else the chooser. 1 when a new path was stored.
QMCFlag OfferDataPathRepair(const char* filePath);
// Cuts the path before the last occurrence of the current page's directory
// name. 1 when the path holds a candidate.
QMCFlag DeriveDataPath(QMCString& path);

// Drive tests (the letter in either case).
QMCFlag IsCdRomDrive(char letter);
QMCFlag IsRemoteDrive(char letter);
plat::UINT GetDriveTypeOf(char letter);
QMCFlag IsLabelledRemoteDrive(char letter);
// Number of drives matching the mode; the first one's letter into `first`.
std::int32_t FindDrives(char* first, std::int32_t mode);
std::int32_t FindCdRomDrives(char* first);

// The CD error dialog's procedure (dialog 1106).
plat::LRESULT CdErrorDialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// Tests: forgets that the repair was offered.
void ResetDataPathRepairOffer();
class QMCDataDiscService;
// The core's data disc service (core/QMCCoreServices.h) over the checks
// above; the program registers it.
QMCDataDiscService& GetDataPathDisc();
