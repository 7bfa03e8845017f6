// File handles, file searches, the error mode and the program's paths.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/drives.h"
#include "platform/folder_listing.h"
#include "platform/paths.h"

namespace plat {

namespace {

// The last error code that GetLastError answers. It is one global value for the whole process, and
// many calls here reset it to ERROR_SUCCESS when they succeed.
DWORD g_LastError = 0;
// The mode is only stored and handed back. Nothing in this file acts on it.
UINT g_ErrorMode = 0;
// 0 means no limit. Otherwise OpenFile refuses a new handle once the handle table holds this many
// entries.
int g_HandleLimit = 0;
// The count last passed to SetHandleCount. It is recorded only, never acted on.
UINT g_RequestedHandles = 0;
std::string g_ModulePath;  // Linux path of the program file; empty: the executable

// The file descriptor behind an open handle. The handle number is the descriptor itself (see
// OpenFile).
struct OpenFileRecord {
    int fd = -1;
};
// A function-local static, so the table is built on first use whatever order static objects start
// in. Only handles found here are accepted by the read, write, seek, size and close calls.
std::map<HFILE, OpenFileRecord>& Handles() {
    static std::map<HFILE, OpenFileRecord> handles;
    return handles;
}

// Any errno not listed, such as EACCES, EPERM or EROFS, becomes ERROR_ACCESS_DENIED.
DWORD ErrorFromErrno(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
    }
}

// Answers -1 for a handle missing from the table. Callers turn that into ERROR_INVALID_HANDLE.
int FdOf(HFILE file) {
    auto it = Handles().find(file);
    return it == Handles().end() ? -1 : it->second.fd;
}

// Only CD-ROM drives count as read-only. A path whose text carries no drive letter is never
// read-only here, whatever directory it resolves to.
bool IsReadOnlyDrive(const char* path) {
    char letter = PathDriveLetter(path);
    if (!letter) return false;
    DriveInfo d;
    return GetDrive(letter, &d) && d.type == DRIVE_CDROM;
}

// Cuts the text to size - 1 characters and always ends it with a NUL. For example, "ABCDE" copied
// into a 4-byte buffer gives "ABC". Nothing is written when the buffer is null or its size is 0.
void CopyText(const std::string& text, LPSTR buffer, size_t size) {
    if (!buffer || size == 0) return;
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// Answers a path text through the usual "length, or size needed" convention.
DWORD AnswerText(const std::string& text, DWORD size, LPSTR buffer) {
    // For example, "C:\TMP" (6 characters) with size 6 answers 7 and copies nothing. With size 7
    // it copies the text and answers 6. A null buffer also answers the size needed.
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    CopyText(text, buffer, size);
    return static_cast<DWORD>(text.size());
}

// A path set by SetModuleFileName or SetModuleDirectory wins. Otherwise the /proc/self/exe link is
// read, and "/PW32.EXE" is used when that link cannot be read.
std::string ModuleNativePath() {
    if (!g_ModulePath.empty()) return g_ModulePath;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/PW32.EXE") : exe.string();
}

// Wildcard match without regard to case: * any run, ? any one character.
bool Match(const char* pattern, const char* name) {
    // Recursive. At a run of stars the whole run is skipped, and a run at the end matches any
    // rest. Otherwise each suffix of the name is tried against the rest of the pattern. For
    // example, "a*c" against "abc" tries "bc" (fails), then "c" (matches).
    while (*pattern) {
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            if (!*pattern) return true;
            for (const char* n = name; *n; ++n)
                if (Match(pattern, n)) return true;
            return false;
        }
        // The name has run out while the pattern still needs a character.
        if (!*name) return false;
        if (*pattern != '?' &&
            std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*name)))
            return false;
        ++pattern;
        ++name;
    }
    // The pattern is used up, so the name must be used up too.
    return *name == 0;
}

bool MatchName(const std::string& pattern, const std::string& name) {
    // For example, "*.*" against "README" fails the plain match because there is no dot, then
    // matches through the ".*" rule below as "*".
    if (Match(pattern.c_str(), name.c_str())) return true;
    // "x*.*" also takes names without an extension, "*." only those.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return Match(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    // For example, "*." against "README" matches as "*". "A.TXT" matches neither form, because a
    // name with a dot is not taken by these rules.
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string::npos)
        return Match(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
    return false;
}

// A name without wildcards that matches only names equal to it: not "." or
// "..", and not ending in "." (which also takes names without a dot).
bool IsPlainName(const std::string& name) {
    // Decides whether _findfirst looks the name up through FolderNamesNoCase instead of reading
    // the whole directory.
    return !name.empty() && name.find_first_of("*?") == std::string::npos && name.back() != '.';
}

// A search keeps the matching names in their order and reads each one's
// details only when it is handed out, so that asking whether a folder holds
// anything costs one listing, not a stat of every entry.
struct Search {
    // The resolved Linux directory that the names are looked up in.
    std::string directory;
    // Set for a CD-ROM drive. Every entry handed out then carries _A_RDONLY.
    bool readOnly = false;
    // Only the names that passed the pattern, in hand-out order. Unless the folder is a drive
    // root, "." and ".." come first.
    std::vector<std::string> names;
    // Index of the next name to try. It also moves past names whose details can no longer be read.
    size_t next = 0;
};
// Keyed by numbers from g_NextSearch, which start at 1 and only grow, so a closed search's number
// is not handed out again.
std::map<std::intptr_t, Search>& Searches() {
    static std::map<std::intptr_t, Search> searches;
    return searches;
}
std::intptr_t g_NextSearch = 1;

bool FillFindData(const std::string& directory, const std::string& name, bool readOnlyDrive, _finddata_t* data) {
    struct stat st;
    // Avoids "//name" when listing the root.
    std::string full = directory == "/" ? "/" + name : directory + "/" + name;
    if (::stat(full.c_str(), &st) != 0) return false;
    *data = _finddata_t{};
    if (S_ISDIR(st.st_mode)) {
        data->attrib = _A_SUBDIR;
    } else {
        data->attrib = _A_ARCH;
        // Files larger than 4 GiB report 0xFFFFFFFF. Directories keep size 0.
        data->size = static_cast<std::uint32_t>(std::min<std::uint64_t>(st.st_size, 0xFFFFFFFFu));
    }
    // Read-only when the drive is a CD-ROM or the process may not write the entry.
    if (readOnlyDrive || ::access(full.c_str(), W_OK) != 0) data->attrib |= _A_RDONLY;
    // stat gives no creation time, so the modification time stands in for it.
    data->time_create = st.st_mtime;
    data->time_access = st.st_atime;
    data->time_write = st.st_mtime;
    CopyText(name, data->name, sizeof data->name);
    return true;
}

// The next name of the search whose details can still be read; an entry
// removed since the listing is passed over.
bool NextMatch(Search& s, _finddata_t* data) {
    while (s.next < s.names.size()) {
        const std::string& name = s.names[s.next++];
        _finddata_t found;
        // "." is read as the directory itself and ".." as directory + "/..". Each is split into a
        // parent and a last part so that FillFindData can stat it. For example, "/home/x" is split
        // into "/home" and "x".
        const std::string full = name == "." ? s.directory : name == ".." ? s.directory + "/.." : "";
        const bool ok = full.empty() ? FillFindData(s.directory, name, s.readOnly, &found)
                                     : FillFindData(std::filesystem::path(full).parent_path().string(),
                                                    std::filesystem::path(full).filename().string(), s.readOnly, &found);
        // An entry removed since the listing fails its stat and is passed over.
        if (!ok) continue;
        // Puts back "." or "..", since FillFindData stored the split-off last part (such as "x").
        CopyText(name, found.name, sizeof found.name);
        *data = found;
        return true;
    }
    return false;
}

// An exact text comparison with each drive's directory.
bool IsDriveRoot(const std::string& native) {
    if (native == "/") return true;
    for (const DriveInfo& d : ListDrives())
        if (d.directory == native) return true;
    return false;
}

// An unsigned count handed to the signed-count call; a count that does not
// fit a LONG is refused with ERROR_INVALID_PARAMETER.
template <class Buffer>
UINT WithLongCount(LONG (*call)(HFILE, Buffer, LONG), HFILE file, Buffer buffer, UINT count) {
    // Checked before the cast, so a large unsigned count cannot become a negative LONG.
    if (count > static_cast<UINT>(LONG_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<UINT>(HFILE_ERROR);
    }
    return static_cast<UINT>(call(file, buffer, static_cast<LONG>(count)));
}

}  // namespace

DWORD GetLastError() { return g_LastError; }
void SetLastError(DWORD code) { g_LastError = code; }

// Only GetErrorMode reads the stored value.
UINT SetErrorMode(UINT mode) {
    UINT old = g_ErrorMode;
    g_ErrorMode = mode;
    return old;
}
UINT GetErrorMode() { return g_ErrorMode; }

// A negative limit becomes 0, that is, no limit.
void SetFileHandleLimit(int limit) { g_HandleLimit = limit < 0 ? 0 : limit; }
// OF_EXIST and OF_DELETE calls keep no handle, so they are not counted.
int GetOpenFileCount() { return static_cast<int>(Handles().size()); }

// Nothing is raised. When getrlimit fails the answer is 0, and an infinite soft limit, or one
// above UINT_MAX, gives UINT_MAX.
UINT SetHandleCount(UINT count) {
    g_RequestedHandles = count;
    if (g_HandleLimit > 0) return static_cast<UINT>(g_HandleLimit);
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > UINT_MAX) return UINT_MAX;
    return static_cast<UINT>(limit.rlim_cur);
}

UINT GetRequestedHandleCount() { return g_RequestedHandles; }

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* reOpenBuff, UINT style) {
    OFSTRUCT local;
    // A local structure lets the code below write its fields even when the caller passes null.
    OFSTRUCT* ofs = reOpenBuff ? reOpenBuff : &local;
    ofs->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
    ofs->nErrCode = 0;
    // The code is cut to a WORD in nErrCode and also set as the last error. The call then answers
    // HFILE_ERROR.
    auto fail = [&](DWORD code) {
        PW_DEBUG(Platform, "OpenFile %s (style 0x%x): error %lu", fileName && fileName[0] ? fileName : "(no name)",
                 style, static_cast<unsigned long>(code));
        ofs->nErrCode = static_cast<WORD>(code);
        SetLastError(code);
        return HFILE_ERROR;
    };
    if (!fileName || !fileName[0]) return fail(ERROR_PATH_NOT_FOUND);

    NativePath native = ResolvePath(fileName);
    // Holds the Windows form of the resolved path, or the name as given when resolution found no
    // path. It is cut to 127 characters.
    CopyText(native.path.empty() ? std::string(fileName) : ToWindowsPath(native.path), ofs->szPathName,
             sizeof ofs->szPathName);
    {
        char letter = PathDriveLetter(fileName);
        DriveInfo d;
        // Cleared only when the name carries a letter of a CD-ROM or removable drive. Paths
        // without a letter count as fixed.
        ofs->fFixedDisk = !(letter && GetDrive(letter, &d) && (d.type == DRIVE_CDROM || d.type == DRIVE_REMOVABLE));
    }
    // OF_PARSE answers 0 once the structure is filled, before the file's existence is checked.
    if (style & OF_PARSE) {
        SetLastError(ERROR_SUCCESS);
        return 0;
    }
    // A missing file is an error unless OF_CREATE asks to make it. Every other resolution error
    // always fails.
    if (native.error != 0 && !(native.error == ERROR_FILE_NOT_FOUND && (style & OF_CREATE)))
        return fail(native.error);
    bool isDirectory = native.exists() && std::filesystem::is_directory(native.path);
    if (isDirectory) return fail(ERROR_ACCESS_DENIED);

    bool writing = (style & (OF_WRITE | OF_READWRITE | OF_CREATE | OF_DELETE)) != 0;
    // Applies to OF_DELETE as well, so nothing on a CD-ROM drive can be deleted.
    if (writing && IsReadOnlyDrive(fileName)) return fail(ERROR_ACCESS_DENIED);

    // A delete answers 1, not a handle. ForgetFolderListings is called here and after each create,
    // mkdir and rmdir, that is, after every change to a folder's entries.
    if (style & OF_DELETE) {
        if (::unlink(native.path.c_str()) != 0) return fail(ErrorFromErrno(errno));
        ForgetFolderListings();
        SetLastError(ERROR_SUCCESS);
        return 1;
    }
    // Checked before opening, so OF_EXIST is refused at the limit too, although it keeps nothing
    // open.
    if (g_HandleLimit > 0 && static_cast<int>(Handles().size()) >= g_HandleLimit)
        return fail(ERROR_TOO_MANY_OPEN_FILES);

    // The access mode comes from the low two bits. OF_CREATE overrides it with read-write, create
    // and truncate, and a value of 3 in the low bits falls back to read-only.
    int flags = O_RDONLY;
    if (style & OF_CREATE) flags = O_RDWR | O_CREAT | O_TRUNC;
    else if ((style & 3) == OF_WRITE) flags = O_WRONLY;
    else if ((style & 3) == OF_READWRITE) flags = O_RDWR;
    // O_CLOEXEC keeps the descriptor from child processes. The mode 0644 matters only when a file
    // is created.
    int fd = ::open(native.path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return fail(ErrorFromErrno(errno));
    if (style & OF_CREATE) ForgetFolderListings();
    if (style & OF_EXIST) {
        ::close(fd);
        SetLastError(ERROR_SUCCESS);
        return 1;
    }
    // Descriptors are unique while open, so handles cannot clash in the table.
    HFILE handle = static_cast<HFILE>(fd);
    Handles()[handle] = OpenFileRecord{fd};
    SetLastError(ERROR_SUCCESS);
    return handle;
}

// The attribute is ignored, and an existing file is truncated.
HFILE _lcreat(LPCSTR pathName, int) {
    OFSTRUCT ofs;
    return OpenFile(pathName, &ofs, OF_CREATE | OF_READWRITE);
}

// 0x73 keeps the access bits (0-1) and the sharing bits (4-6), so OF_CREATE, OF_DELETE, OF_EXIST
// and the other flags cannot reach OpenFile through here.
HFILE _lopen(LPCSTR pathName, int readWrite) {
    OFSTRUCT ofs;
    return OpenFile(pathName, &ofs, static_cast<UINT>(readWrite) & 0x73);
}

// Reads again after short reads and EINTR until the count is met or the end of the file is
// reached. For example, 100 bytes asked with 30 left reads 30, then 0, and answers 30.
LONG _hread(HFILE file, LPVOID buffer, LONG count) {
    int fd = FdOf(file);
    if (fd < 0 || count < 0 || (!buffer && count > 0)) {
        SetLastError(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    LONG total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        ssize_t n = ::read(fd, out + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;  // taken before the debug line can change it
            PW_DEBUG(Platform, "_hread of %ld bytes from handle %d: %s", static_cast<long>(count),
                     static_cast<int>(file), std::strerror(error));
            SetLastError(ErrorFromErrno(error));
            return HFILE_ERROR;
        }
        if (n == 0) break;
        total += static_cast<LONG>(n);
    }
    SetLastError(ERROR_SUCCESS);
    return total;
}

UINT _lread(HFILE file, LPVOID buffer, UINT count) { return WithLongCount(_hread, file, buffer, count); }

// Writes again after short writes and EINTR until the whole count is out. A count of 0 answers 0
// without writing.
LONG _hwrite(HFILE file, LPCSTR buffer, LONG count) {
    int fd = FdOf(file);
    if (fd < 0 || count < 0 || (!buffer && count > 0)) {
        SetLastError(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    LONG total = 0;
    while (total < count) {
        ssize_t n = ::write(fd, buffer + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            SetLastError(ErrorFromErrno(errno));
            return HFILE_ERROR;
        }
        total += static_cast<LONG>(n);
    }
    SetLastError(ERROR_SUCCESS);
    return total;
}

UINT _lwrite(HFILE file, LPCSTR buffer, UINT count) { return WithLongCount(_hwrite, file, buffer, count); }

// A bad origin is refused before lseek runs. When lseek fails, errno is mapped; a negative target
// gives EINVAL, that is, ERROR_INVALID_PARAMETER.
LONG _llseek(HFILE file, LONG offset, int origin) {
    int fd = FdOf(file);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
    if (origin < 0 || origin > 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    off_t at = ::lseek(fd, offset, whence);
    if (at < 0 || at > LONG_MAX) {
        SetLastError(at < 0 ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<LONG>(at);
}

// A successful close leaves the last error as it was, and the result of close is not checked.
HFILE _lclose(HFILE file) {
    auto it = Handles().find(file);
    if (it == Handles().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    ::close(it->second.fd);
    Handles().erase(it);
    return 0;
}

// For example, a 5 GiB file (0x140000000 bytes) gives *sizeHigh 1 and answers 0x40000000. On
// failure *sizeHigh is set to 0.
DWORD GetFileSize(HFILE file, DWORD* sizeHigh) {
    int fd = FdOf(file);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        if (sizeHigh) *sizeHigh = 0;
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Splits the pattern, resolves the directory, lists and sorts the entries, keeps those that match,
// and hands out the first one. Failures report through errno, and some through the last error too.
std::intptr_t _findfirst(const char* pattern, _finddata_t* data) {
    if (!pattern || !data) {
        errno = EINVAL;
        return -1;
    }
    // Split into the directory and the name pattern.
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    std::string directory, namePattern;
    if (cut == std::string::npos) {
        // For example, "C:*.TXT" gives directory "C:\" and pattern "*.TXT". A bare "*.TXT"
        // searches ".". "C:\DATA\*.*" gives "C:\DATA\" and "*.*".
        if (PathDriveLetter(text.c_str())) {
            directory = text.substr(0, 2) + "\\";
            namePattern = text.substr(2);
        } else {
            directory.assign(1, '.');
            namePattern = text;
        }
    } else {
        directory = text.substr(0, cut + 1);
        namePattern = text.substr(cut + 1);
    }
    // A pattern ending in a separator leaves no name pattern to match.
    if (namePattern.empty()) {
        errno = ENOENT;
        return -1;
    }
    NativePath dir = ResolvePath(directory.c_str());
    if (!dir.exists() || !std::filesystem::is_directory(dir.path)) {
        SetLastError(dir.error ? dir.error : ERROR_PATH_NOT_FOUND);
        errno = ENOENT;
        return -1;
    }
    bool readOnly = IsReadOnlyDrive(directory.c_str());
    Search search;
    std::vector<std::string> names;
    // "." and ".." still have to match the pattern. "*.*" takes them, "*.TXT" does not.
    if (!IsDriveRoot(dir.path)) {
        names.push_back(".");
        names.push_back("..");
    }
    std::vector<std::string> entries;
    if (IsPlainName(namePattern)) {
        // A plain name: only the entries equal to it without regard to case.
        entries = FolderNamesNoCase(dir.path, namePattern);
    } else if (DIR* d = ::opendir(dir.path.c_str())) {
        // If the folder cannot be opened, the list stays empty and the search ends with
        // ERROR_FILE_NOT_FOUND.
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") entries.push_back(name);
        }
        ::closedir(d);
    }
    // In the order of the lower-case names, then of the names.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(entries.size());
    for (std::string& name : entries) {
        std::string lower = name;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keyed.emplace_back(std::move(lower), std::move(name));
    }
    // Pairs sort by the lower-case name, then by the name itself. For example, "Zeta", "alpha",
    // "Beta" become alpha, Beta, Zeta, and "B" comes before "b".
    std::sort(keyed.begin(), keyed.end());
    for (auto& [lower, name] : keyed) names.push_back(std::move(name));
    search.directory = dir.path;
    search.readOnly = readOnly;
    for (std::string& name : names) {
        if (MatchName(namePattern, name)) search.names.push_back(std::move(name));
    }
    // When no name can be handed out, the search is dropped and no number is used up.
    if (!NextMatch(search, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        errno = ENOENT;
        return -1;
    }
    std::intptr_t handle = g_NextSearch++;
    Searches()[handle] = std::move(search);
    return handle;
}

// Reaching the end leaves the search open. It still needs _findclose.
int _findnext(std::intptr_t handle, _finddata_t* data) {
    auto it = Searches().find(handle);
    if (it == Searches().end() || !data) {
        errno = EINVAL;
        return -1;
    }
    if (!NextMatch(it->second, data)) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

int _findclose(std::intptr_t handle) {
    if (Searches().erase(handle) == 0) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

// A missing path sets the resolution error as the last error. Success leaves the last error
// unchanged. Files get ARCHIVE, never NORMAL.
DWORD GetFileAttributesA(LPCSTR fileName) {
    NativePath native = ResolvePath(fileName);
    if (!native.exists()) {
        SetLastError(native.error);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (std::filesystem::is_directory(native.path)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnlyDrive(fileName) || ::access(native.path.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Goes through OpenFile's OF_DELETE path, so directories and CD-ROM files fail with
// ERROR_ACCESS_DENIED.
BOOL DeleteFileA(LPCSTR fileName) {
    OFSTRUCT ofs;
    return OpenFile(fileName, &ofs, OF_DELETE) == HFILE_ERROR ? FALSE : TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, const void*) {
    NativePath native = ResolvePath(pathName);
    if (native.exists()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // Only a path whose last part alone is missing may be created. Other resolution errors, such
    // as a missing parent, are passed on.
    if (native.error != ERROR_FILE_NOT_FOUND) {
        SetLastError(native.error);
        return FALSE;
    }
    if (IsReadOnlyDrive(pathName)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::mkdir(native.path.c_str(), 0755) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    ForgetFolderListings();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// rmdir's errno is mapped. A non-empty folder gives ERROR_DIR_NOT_EMPTY, and a file gives
// ERROR_PATH_NOT_FOUND.
BOOL RemoveDirectoryA(LPCSTR pathName) {
    NativePath native = ResolvePath(pathName);
    if (!native.exists()) {
        SetLastError(native.error);
        return FALSE;
    }
    if (IsReadOnlyDrive(pathName)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::rmdir(native.path.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    ForgetFolderListings();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size) {
    std::string path = ToWindowsPath(ModuleNativePath());
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    CopyText(path, fileName, size);
    // For example, a 20-character path with size 10 copies 9 characters and a NUL, and answers 10
    // with ERROR_INSUFFICIENT_BUFFER.
    if (path.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

namespace {

// The drives named in the [Drives] section of the settings file beside the
// program file, when there is one.
void LoadProgramDriveSettings() {
    std::string directory = std::filesystem::path(g_ModulePath).parent_path().string();
    // The settings file is looked up through the path layer. LoadDriveSettings receives the native
    // path only when the file exists.
    NativePath settings = ResolvePath((directory + "/pw32.ini").c_str());
    if (settings.exists()) LoadDriveSettings(settings.path);
}

}  // namespace

// Null or empty brings back the executable's path and reads no settings. A relative or Windows
// path goes through ResolvePath. An absolute Linux path is only normalized.
void SetModuleFileName(const char* path) {
    if (!path || !path[0]) {
        g_ModulePath.clear();
        return;
    }
    g_ModulePath.clear();
    if (path[0] != '/') {
        NativePath native = ResolvePath(path);
        if (!native.path.empty()) g_ModulePath = native.path;
    }
    // Used when ResolvePath gives no path, or for an absolute Linux path. For example,
    // "a/./b/../PW32.EXE" becomes "a/PW32.EXE".
    if (g_ModulePath.empty()) g_ModulePath = std::filesystem::path(path).lexically_normal().string();
    LoadProgramDriveSettings();
}

void SetModuleDirectory(const char* directory) {
    if (!directory || !directory[0]) {
        g_ModulePath.clear();
        return;
    }
    std::string dir;
    if (directory[0] == '/') {
        dir = directory;
    } else {
        NativePath native = ResolvePath(directory);
        dir = native.path.empty() ? std::string(directory) : native.path;
    }
    std::filesystem::path p = std::filesystem::path(dir);
    // A relative directory is made absolute against the current directory before the name is
    // added.
    if (p.is_relative()) {
        std::error_code ec;
        p = std::filesystem::current_path(ec) / p;
    }
    // For example, "/opt/pw" gives "/opt/pw/PW32.EXE".
    g_ModulePath = (p / "PW32.EXE").lexically_normal().string();
    LoadProgramDriveSettings();
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // Uses the length-or-size-needed convention of AnswerText.
    return AnswerText(ToWindowsPath(cwd.string()), size, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
    NativePath native = ResolvePath(pathName);
    // Changes the process's working directory, which every relative path resolves against. A chdir
    // failure with no resolution error reports ERROR_PATH_NOT_FOUND.
    if (!native.exists() || ::chdir(native.path.c_str()) != 0) {
        SetLastError(native.error ? native.error : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && tmp[0] ? tmp : "/tmp";
    std::string path = ToWindowsPath(dir);
    // Adds a separator in the path's own form. A Windows form such as "C:\TMP" gains a backslash,
    // and a path still starting with '/' gains '/'.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += path[0] == '/' ? '/' : '\\';
    return AnswerText(path, size, buffer);
}

}  // namespace plat
