// The current drive and the directories remembered per drive.
#include "platform/current_drive.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/drives.h"
#include "platform/files.h"

namespace plat {

namespace {

// Emulates a remembered directory per drive on top of the process's single Win32 current
// directory, with drives numbered 1 to 26 for A to Z and 0 meaning none. _chdrive moves to the
// target drive's remembered directory, or its root, and saves the directory it left; _getdcwd
// reports the live directory for the current drive and the saved one otherwise.
std::array<std::string, 26>& Remembered() {
    static auto* dirs = new std::array<std::string, 26>();
    return *dirs;
}

// Any path without a letter-colon prefix gives 0; "c:\x" gives 3.
int DriveOfPath(const char* path) {
    if (path == nullptr || path[0] == 0 || path[1] != ':') return 0;
    const int up = std::toupper(static_cast<unsigned char>(path[0]));
    return (up >= 'A' && up <= 'Z') ? up - 'A' + 1 : 0;
}

bool DriveReady(int drive) {
    DriveInfo d;
    return drive >= 1 && drive <= 26 && GetDrive(static_cast<char>('A' + drive - 1), &d) && d.ready;
}

std::string Current() {
    char buffer[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // A result at least the buffer size is the size required, so that case yields an empty string
    // and drive 0.
    return (n > 0 && n < sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace

int _getdrive() { return DriveOfPath(Current().c_str()); }

int _chdrive(int drive) {
    if (!DriveReady(drive)) return -1;
    const std::string here = Current();
    const int from = DriveOfPath(here.c_str());
    if (from == drive) return 0;
    std::string target = Remembered()[static_cast<std::size_t>(drive - 1)];
    const std::string root = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    // A remembered directory that no longer exists falls back to the drive root.
    if (target.empty() || !SetCurrentDirectoryA(target.c_str())) {
        if (!SetCurrentDirectoryA(root.c_str())) return -1;
    }
    // Saved only after the switch succeeds, so a failed change leaves the table untouched.
    if (from != 0) Remembered()[static_cast<std::size_t>(from - 1)] = here;
    return 0;
}

char* _getdcwd(int drive, char* buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) return nullptr;
    const std::string here = Current();
    if (drive == 0) drive = DriveOfPath(here.c_str());
    if (!DriveReady(drive)) return nullptr;
    std::string dir = DriveOfPath(here.c_str()) == drive ? here : Remembered()[static_cast<std::size_t>(drive - 1)];
    if (dir.empty()) dir = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
    // Room is needed for the terminator, so "C:\" needs bufferMax of at least 4.
    if (static_cast<int>(dir.size()) >= bufferMax) return nullptr;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return buffer;
}

void ResetDriveDirectories() {
    for (auto& d : Remembered()) d.clear();
}

}  // namespace plat
