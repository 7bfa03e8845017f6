// The drive table and the drive calls.
#include "platform/drives.h"

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/files.h"
#include "platform/paths.h"

namespace plat {

namespace {

// Holds one optional slot per letter, index 0 for A through 25 for Z, built once on first use. It
// starts with only C present, a fixed drive whose directory is "/". Every call below reads and
// changes this one shared table.
std::array<std::optional<DriveInfo>, 26>& Table() {
    static std::array<std::optional<DriveInfo>, 26> table = [] {
        std::array<std::optional<DriveInfo>, 26> t;
        DriveInfo c;
        c.letter = 'C';
        c.directory = "/";
        c.type = DRIVE_FIXED;
        t[2] = c;
        return t;
    }();
    return table;
}

// Folds case, so 'c' and 'C' both give 2; anything outside A to Z gives -1, which every caller
// treats as "no such drive".
int IndexOf(char letter) {
    int up = std::toupper(static_cast<unsigned char>(letter));
    if (up < 'A' || up > 'Z') return -1;
    return up - 'A';
}

// An absolute, folded form of a directory, without a trailing slash.
std::string NormaliseDirectory(const std::string& directory) {
    // An empty directory stays empty; ConfigureDrive relies on this to mark a drive with no
    // directory as not ready.
    if (directory.empty()) return directory;
    std::filesystem::path p(directory);
    if (p.is_relative()) {
        std::error_code ec;
        p = std::filesystem::current_path(ec) / p;
    }
    // lexically_normal removes "." and ".." parts, and the loop then strips trailing slashes but
    // leaves a lone "/": "/data/./d/" becomes "/data/d".
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    // Unequal lengths fail at once, so the loop never reads past either string.
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<DriveInfo>* Find(LPCSTR root) {
    char letter = 0;
    // A root starting with two backslashes is matched against the remote names, not a letter, and
    // gets no fallback to the current directory.
    if (root && root[0] == '\\' && root[1] == '\\') {
        // A network root: the remote drive whose name starts it.
        std::string unc = root;
        for (auto& slot : Table()) {
            if (!slot || slot->type != DRIVE_REMOTE || slot->remoteName.empty()) continue;
            const std::string& name = slot->remoteName;
            // The name must be a case-insensitive prefix ending at a separator or at the end of
            // the root, so "\\srv\share\x" matches remote "\\srv\share" but "\\srv\shared" does
            // not; the first match in letter order wins.
            if (unc.size() >= name.size() && EqualNoCase(unc.substr(0, name.size()), name.c_str()) &&
                (unc.size() == name.size() || unc[name.size()] == '\\' || unc[name.size()] == '/'))
                return &slot;
        }
        return nullptr;
    }
    // A null or empty root means the drive of the current directory, taken from its first
    // character.
    if (root && root[0]) {
        letter = root[0];
    } else {
        char cwd[MAX_PATH];
        if (GetCurrentDirectoryA(sizeof cwd, cwd) == 0) return nullptr;
        letter = cwd[0];
    }
    int index = IndexOf(letter);
    if (index < 0) return nullptr;
    auto& slot = Table()[index];
    // Returns the slot itself rather than a copy, so callers can dereference it; an empty slot
    // counts as not found.
    return slot ? &slot : nullptr;
}

}  // namespace

void SetDrive(const DriveInfo& drive) {
    int index = IndexOf(drive.letter);
    if (index < 0) return;
    // The stored copy always has an upper-case letter and a normalised directory, whatever the
    // caller passed; the whole slot is replaced.
    DriveInfo copy = drive;
    copy.letter = static_cast<char>('A' + index);
    copy.directory = NormaliseDirectory(copy.directory);
    Table()[index] = copy;
}

void SetDrive(char letter, const std::string& directory, UINT type, const std::string& volumeLabel, bool ready) {
    DriveInfo d;
    d.letter = letter;
    d.directory = directory;
    d.type = type;
    d.volumeLabel = volumeLabel;
    d.ready = ready;
    SetDrive(d);
}

void RemoveDrive(char letter) {
    int index = IndexOf(letter);
    if (index >= 0) Table()[index].reset();
}

void SetDriveReady(char letter, bool ready, DWORD notReadyError) {
    int index = IndexOf(letter);
    // Changes nothing for an invalid letter or an absent drive, so it never creates one.
    if (index < 0 || !Table()[index]) return;
    Table()[index]->ready = ready;
    Table()[index]->notReadyError = notReadyError;
}

void SetDriveLabel(char letter, const std::string& volumeLabel) {
    int index = IndexOf(letter);
    if (index >= 0 && Table()[index]) Table()[index]->volumeLabel = volumeLabel;
}

void ClearDrives() {
    for (auto& slot : Table()) slot.reset();
}

void ResetDrives() {
    ClearDrives();
    // Puts the table back in its initial state, with only C present.
    SetDrive('C', "/", DRIVE_FIXED);
}

bool GetDrive(char letter, DriveInfo* drive) {
    int index = IndexOf(letter);
    if (index < 0 || !Table()[index]) return false;
    // A null `drive` only tests whether the letter is present.
    if (drive) *drive = *Table()[index];
    return true;
}

bool ConfigureDrive(char letter, const std::string& value, const std::string& baseDirectory) {
    if (IndexOf(letter) < 0) return false;
    std::string fields[4];
    size_t count = 0, start = 0;
    // Splits "kind,label,directory[,remote]" into at most four trimmed fields; the fourth takes
    // the rest of the string, commas included. "cdrom, Disc ,cd" gives three fields, with label
    // "Disc".
    while (count < 4) {
        size_t comma = value.find(',', start);
        if (count == 3 || comma == std::string::npos) {
            fields[count++] = Trim(value.substr(start));
            break;
        }
        fields[count++] = Trim(value.substr(start, comma - start));
        start = comma + 1;
    }
    // Fewer than three fields rejects the whole value, and the table is left untouched.
    if (count < 3) return false;
    DriveInfo d;
    d.letter = letter;
    const std::string& kind = fields[0];
    if (EqualNoCase(kind, "fixed")) d.type = DRIVE_FIXED;
    else if (EqualNoCase(kind, "cdrom")) d.type = DRIVE_CDROM;
    else if (EqualNoCase(kind, "remote")) d.type = DRIVE_REMOTE;
    else if (EqualNoCase(kind, "removable")) d.type = DRIVE_REMOVABLE;
    else if (EqualNoCase(kind, "ram")) d.type = DRIVE_RAMDISK;
    else if (!kind.empty() && kind.size() <= 2 && std::isdigit(static_cast<unsigned char>(kind[0])) &&
             std::isdigit(static_cast<unsigned char>(kind.back())))
        d.type = static_cast<UINT>(std::stoi(kind));
    else
        return false;
    d.volumeLabel = fields[1];
    d.directory = fields[2];
    // No directory leaves the drive present but not ready; a relative one is joined to
    // baseDirectory before SetDrive normalises it.
    if (d.directory.empty()) {
        d.ready = false;
    } else if (d.directory[0] != '/' && !baseDirectory.empty()) {
        d.directory = baseDirectory + "/" + d.directory;
    }
    d.remoteName = fields[3];
    SetDrive(d);
    return true;
}

int LoadDriveSettings(const std::string& settingsFile) {
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in) return 0;
    std::string base = std::filesystem::path(settingsFile).parent_path().string();
    // A bare file name has no parent, so relative drive directories resolve against ".".
    if (base.empty()) base.assign(1, '.');
    std::string line;
    bool inDrives = false;
    int set = 0;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Blank lines and lines starting with ';' are skipped; a section header switches reading
        // on only for "[Drives]", in any case.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            inDrives = close != std::string::npos && EqualNoCase(Trim(line.substr(1, close - 1)), "Drives");
            continue;
        }
        if (!inDrives) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        // Only one-character keys count, such as "D=fixed,Data,disks/d"; the return value counts
        // the lines that ConfigureDrive accepted.
        if (key.size() != 1) continue;
        if (ConfigureDrive(key[0], Trim(line.substr(eq + 1)), base)) ++set;
    }
    return set;
}

UINT GetDriveTypeA(LPCSTR root) {
    auto* slot = Find(root);
    if (!slot) return DRIVE_UNKNOWN;
    return (*slot)->type;
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maxComponentLength, DWORD* fileSystemFlags, LPSTR fileSystemName,
                           DWORD fileSystemNameSize) {
    auto* slot = Find(root);
    if (!slot) {
        SetLastError(ERROR_INVALID_DRIVE);
        return FALSE;
    }
    const DriveInfo& d = **slot;
    if (!d.ready) {
        SetLastError(DriveNotReadyError(d));
        return FALSE;
    }
    if (volumeName && volumeNameSize > 0) {
        // The label is cut to fit with its terminator: size 4 and label "DATA01" give "DAT".
        size_t n = std::min<size_t>(d.volumeLabel.size(), volumeNameSize - 1);
        std::memcpy(volumeName, d.volumeLabel.data(), n);
        volumeName[n] = 0;
    }
    if (serialNumber) {
        // The serial is a hash of the label bytes, mixed with the letter, so the same label and
        // letter always give the same number.
        DWORD h = 2166136261u;
        for (char ch : d.volumeLabel) h = (h ^ static_cast<BYTE>(ch)) * 16777619u;
        *serialNumber = h ^ static_cast<DWORD>(d.letter);
    }
    if (maxComponentLength) *maxComponentLength = 255;
    if (fileSystemFlags) *fileSystemFlags = 0;
    if (fileSystemName && fileSystemNameSize > 0) {
        // The file system name depends only on the type: "CDFS" for CD-ROM drives and "FAT" for
        // every other type.
        const char* fs = d.type == DRIVE_CDROM ? "CDFS" : "FAT";
        size_t n = std::min<size_t>(std::strlen(fs), fileSystemNameSize - 1);
        std::memcpy(fileSystemName, fs, n);
        fileSystemName[n] = 0;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetLogicalDriveStringsA(DWORD size, LPSTR buffer) {
    std::string all;
    for (const auto& slot : Table()) {
        if (!slot) continue;
        all += slot->letter;
        all += ":\\";
        // Each entry is "X:\" plus a NUL, and a further NUL ends the list: A and C give 8
        // characters, which need a buffer of 9.
        all += '\0';
    }
    DWORD length = static_cast<DWORD>(all.size());
    // When the buffer is missing or too small, the answer is the size needed, counting the final
    // NUL; on success it is the length without it.
    if (!buffer || size < length + 1) return length + 1;
    std::memcpy(buffer, all.data(), length);
    buffer[length] = 0;
    return length;
}

DWORD GetLogicalDrives() {
    DWORD mask = 0;
    for (int i = 0; i < 26; ++i)
        if (Table()[i]) mask |= 1u << i;
    return mask;
}

DWORD WNetGetConnectionA(LPCSTR localName, LPSTR remoteName, DWORD* length) {
    if (!localName || !localName[0] || !length) return ERROR_BAD_DEVICE;
    int index = IndexOf(localName[0]);
    if (index < 0) return ERROR_BAD_DEVICE;
    const auto& slot = Table()[index];
    if (!slot) return ERROR_BAD_DEVICE;
    // A drive that is present but is not remote, or has no remote name, answers
    // ERROR_NOT_CONNECTED rather than ERROR_BAD_DEVICE.
    if (slot->type != DRIVE_REMOTE || slot->remoteName.empty()) return ERROR_NOT_CONNECTED;
    DWORD needed = static_cast<DWORD>(slot->remoteName.size() + 1);
    // `needed` counts the terminator; when it does not fit, it is written back through `length`,
    // which is left as it was on success.
    if (!remoteName || *length < needed) {
        *length = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(remoteName, slot->remoteName.c_str(), needed);
    return NO_ERROR;
}

std::vector<DriveInfo> ListDrives() {
    std::vector<DriveInfo> drives;
    // The copies come in letter order, from A to Z.
    for (const auto& slot : Table())
        if (slot) drives.push_back(*slot);
    return drives;
}

DWORD DriveNotReadyError(const DriveInfo& drive) {
    // An explicit notReadyError takes priority; otherwise the error depends on the type, with
    // CD-ROM drives getting their own code.
    if (drive.ready) return 0;
    if (drive.notReadyError) return drive.notReadyError;
    return drive.type == DRIVE_CDROM ? ERROR_CDROM_NOT_READY : ERROR_NOT_READY;
}

}  // namespace plat
