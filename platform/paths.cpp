// The path layer: Windows paths to Linux paths, matching names without
// regard to case.
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/folder_listing.h"

namespace plat {

namespace {

// Accepts both separators, so a path may mix them, as in "D:\DATA/PICS".
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Sizes are compared first, so strings of different length never reach the loop. Each byte is cast
// to unsigned char before tolower, which keeps bytes above 127 out of negative values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits the rest of a path into its parts, folding "." and "..".
std::vector<std::string> SplitParts(const char* rest) {
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        // Empty parts from doubled or trailing separators are dropped, and so is ".".
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." with nothing left to remove is dropped, so a path never climbs above its
            // base: "..\..\x" gives just "x".
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
    };
    for (const char* p = rest; *p; ++p) {
        if (IsSeparator(*p)) flush();
        else part += *p;
    }
    // The last part has no separator after it, so it must be flushed here.
    flush();
    return parts;
}

std::string Join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    // Keeps the root from doubling its slash: Join("/", "a") gives "/a".
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `directory` whose name matches `name` (exactly, else without
// regard to case; among several, the first in byte order).
bool FindEntry(const std::string& directory, const std::string& name, std::string* found) {
    // One stat decides an exact match before the directory is listed, which is the dearer search.
    if (Exists(Join(directory, name))) {
        *found = name;
        return true;
    }
    const std::vector<std::string> names = FolderNamesNoCase(directory, name);
    if (names.empty()) return false;
    *found = names.front();
    return true;
}

std::string CurrentNativeDirectory() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    // When the current directory cannot be read, the root stands in for it.
    return ec ? std::string("/") : cwd.string();
}

// The Linux directory of a drive, or the error of a missing or empty drive.
bool DriveDirectory(char letter, std::string* directory, DWORD* error) {
    DriveInfo drive;
    if (!GetDrive(letter, &drive)) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    if (!drive.ready) {
        *error = DriveNotReadyError(drive);
        return false;
    }
    *directory = drive.directory;
    return true;
}

}  // namespace

char PathDriveLetter(const char* path) {
    // path[1] is read only after path[0] proved to be a letter. If the path is one character long,
    // path[1] is its terminator.
    if (!path || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

namespace {

PathWatch g_PathWatch = nullptr;

NativePath ResolveNow(const char* path) {
    NativePath result;
    // A null or empty path gives error 3 with an empty Linux path.
    if (!path || !path[0]) {
        result.error = ERROR_PATH_NOT_FOUND;
        return result;
    }
    std::string base;
    const char* rest = path;
    if (char letter = PathDriveLetter(path)) {
        if (!DriveDirectory(letter, &base, &result.error)) return result;
        // Only the two characters "D:" are skipped. SplitParts ignores a leading separator, so
        // "D:pics" and "D:\pics" land in the same place.
        rest = path + 2;
    } else if (path[0] == '\\' && path[1] == '\\') {
        // A network name: \\server\share\rest on a remote drive of that name.
        std::vector<std::string> parts = SplitParts(path + 2);
        bool found = false;
        if (parts.size() >= 2) {
            // The network prefix is rebuilt with backslashes, so "\\srv/share" still matches a
            // remote name of "\\srv\share".
            std::string unc = "\\\\" + parts[0] + "\\" + parts[1];
            for (const DriveInfo& d : ListDrives()) {
                if (d.type == DRIVE_REMOTE && EqualNoCase(d.remoteName, unc)) {
                    if (!DriveDirectory(d.letter, &base, &result.error)) return result;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            result.error = ERROR_PATH_NOT_FOUND;
            return result;
        }
        // Skip the server and share parts.
        rest = path + 2;
        // The loop stops just past the second separator. With "\\SRV\SHARE\DATA\x", rest becomes
        // "DATA\x". With no further separator, rest stops at the terminator.
        for (int seps = 0; *rest && seps < 2; ++rest)
            if (IsSeparator(*rest)) ++seps;
    } else if (path[0] == '/') {
        base.assign(1, '/');
        rest = path + 1;
    } else if (path[0] == '\\') {
        // The drive of the current directory is found through its Windows form. When no drive
        // holds the current directory, the Linux root is used.
        std::string cwd = ToWindowsPath(CurrentNativeDirectory());
        if (char letter = PathDriveLetter(cwd.c_str())) {
            if (!DriveDirectory(letter, &base, &result.error)) return result;
        } else {
            base.assign(1, '/');
        }
        rest = path + 1;
    } else {
        // A relative path: rest stays the whole path, below the current directory.
        base = CurrentNativeDirectory();
    }

    // The drive's directory itself may be gone. The base is then reported with error 3.
    if (!IsDirectory(base)) {
        result.path = base;
        result.error = ERROR_PATH_NOT_FOUND;
        return result;
    }
    std::vector<std::string> parts = SplitParts(rest);
    std::string current = base;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name;
        bool last = i + 1 == parts.size();
        if (!FindEntry(current, parts[i], &name)) {
            // The missing part and the ones after it are joined as the caller spelled them. For
            // "D:\DATA\NEW.TXT" with DATA present, this gives ".../DATA/NEW.TXT" with error 2,
            // which is where the file would be created.
            for (size_t j = i; j < parts.size(); ++j) current = Join(current, parts[j]);
            result.path = current;
            result.error = last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
            return result;
        }
        current = Join(current, name);
        // A file in the middle of the path, as in "A.TXT\x", cannot hold what follows it, so the
        // result is error 3.
        if (!last && !IsDirectory(current)) {
            for (size_t j = i + 1; j < parts.size(); ++j) current = Join(current, parts[j]);
            result.path = current;
            result.error = ERROR_PATH_NOT_FOUND;
            return result;
        }
    }
    result.path = current;
    result.error = 0;
    return result;
}

}  // namespace

NativePath ResolvePath(const char* path) {
    NativePath result = ResolveNow(path);
    // The watch sees the path exactly as it was given, together with the result. A null path is
    // not reported.
    if (g_PathWatch != nullptr && path != nullptr) g_PathWatch(path, result);
    return result;
}

void SetPathWatchForTest(PathWatch watch) { g_PathWatch = watch; }

std::string ToWindowsPath(const std::string& nativePath) {
    std::filesystem::path p(nativePath);
    // A relative Linux path is made absolute before drives are compared against it.
    if (p.is_relative()) p = std::filesystem::path(CurrentNativeDirectory()) / p;
    std::string full = p.lexically_normal().string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();

    // The longest directory wins. If drives sit at "/" and at "/home/u/data", the path
    // "/home/u/data/x" goes to the second drive's letter.
    const DriveInfo* best = nullptr;
    std::vector<DriveInfo> drives = ListDrives();
    for (const DriveInfo& d : drives) {
        const std::string& dir = d.directory;
        if (dir.empty()) continue;
        // A prefix counts only if it ends at a slash, so "/data2" is not inside "/data". A drive
        // at "/" holds every absolute path.
        bool inside = dir == "/" || full == dir || (full.size() > dir.size() && full.compare(0, dir.size(), dir) == 0 &&
                                                    full[dir.size()] == '/');
        if (inside && (!best || dir.size() > best->directory.size())) best = &d;
    }
    // When no drive holds the path, it comes back unchanged, with forward slashes.
    if (!best) return full;
    // The drive's directory is cut off. For the root drive, only the leading slash is removed.
    std::string rest = best->directory == "/" ? full.substr(1) : full.substr(best->directory.size());
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::string out;
    out += best->letter;
    out += ":\\";
    out += rest;
    return out;
}

}  // namespace plat
