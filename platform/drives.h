// The drive table: which Linux directory each drive letter stands for, its
// kind, its volume label and whether it is ready (an empty CD-ROM drive is
// not). By default only C: exists, a fixed disk holding "/". The program sets
// the table from the [Drives] section of its settings file; tests set it up
// directly, usually with drives that point at temporary folders.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

// Drive kinds of GetDriveTypeA.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

struct DriveInfo {
    char letter = 0;          // 'A' .. 'Z'
    std::string directory;    // the Linux directory of the drive's root
    UINT type = DRIVE_FIXED;
    std::string volumeLabel;
    bool ready = true;        // false: an empty drive (no disc)
    DWORD notReadyError = 0;  // error a not-ready drive reports; 0: 101 for
                              // CD-ROM drives, 21 for the others
    std::string remoteName;   // "\\server\share" of a remote drive
};

// The drives of the table, in letter order.
std::vector<DriveInfo> ListDrives();
// The error a drive reports while not ready (0 when it is ready).
DWORD DriveNotReadyError(const DriveInfo& drive);

// Adds or replaces a drive (the letter is upper-cased).
void SetDrive(const DriveInfo& drive);
void SetDrive(char letter, const std::string& directory, UINT type = DRIVE_FIXED,
              const std::string& volumeLabel = "", bool ready = true);
void RemoveDrive(char letter);
// Puts a disc in (true) or takes it out (false).
void SetDriveReady(char letter, bool ready, DWORD notReadyError = 0);
void SetDriveLabel(char letter, const std::string& volumeLabel);
// Empties the table (no drive at all).
void ClearDrives();
// Back to the default table: C: fixed on "/".
void ResetDrives();
// A copy of the drive's entry; false when there is no such drive.
bool GetDrive(char letter, DriveInfo* drive);

// One setting of the [Drives] section: the key is the letter, the value
// "kind,label,directory[,remote name]" with kind fixed, cdrom, remote,
// removable or ram (or the number); an empty directory makes an empty
// (not ready) drive; a relative directory is taken below baseDirectory.
// Answers false (and changes nothing) for a malformed setting.
bool ConfigureDrive(char letter, const std::string& value, const std::string& baseDirectory = "");
// Reads the [Drives] section of a settings file (a Linux path) and sets the
// drives it names, relative directories being below the file's directory.
// Answers the number of drives set.
int LoadDriveSettings(const std::string& settingsFile);

// The drive calls. `root` is "X:\" (or any path starting with the letter).
UINT GetDriveTypeA(LPCSTR root);
// Label of a ready drive; fails with the drive's error when it is not ready
// and with 15 for a drive that does not exist. Null outputs are skipped.
BOOL GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maxComponentLength, DWORD* fileSystemFlags, LPSTR fileSystemName,
                           DWORD fileSystemNameSize);
// "A:\", "C:\", ... each ended by a NUL, and a final NUL. Answers the length
// without the final NUL, or the size needed when the buffer is too small.
DWORD GetLogicalDriveStringsA(DWORD size, LPSTR buffer);
// Bit n set for each drive 'A' + n.
DWORD GetLogicalDrives();

// The network name of a remote drive ("X:").
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
DWORD WNetGetConnectionA(LPCSTR localName, LPSTR remoteName, DWORD* length);

}  // namespace plat
