/*
 * Finds the user's configuration and data folders and routes the file steps of safe saves through
 * an optional test hook. The folder getters take, in order, a test override, an absolute forcing
 * variable, an absolute XDG variable, then a folder below HOME. Each filestep wrapper first asks
 * Ask, which turns the hook's answer into run, skip (answered as done) or fail (errno set).
 * ReplaceFileAtomically builds on these wrappers: temporary file, write, sync, rename, folder
 * sync. ReadWholeFile and SameConfigName give bounded reads and ASCII case-blind name matching.
 */
#include "platform/config_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// Function-local statics exist on first use, whatever the order of static initialisation; an empty
// string means no override is set.
std::string& ConfigOverride() {
    static std::string value;
    return value;
}

std::string& DataOverride() {
    static std::string value;
    return value;
}

// Null becomes "", which sends the getters back to their defaults. Trailing slashes are trimmed
// but a lone "/" is kept, e.g. "/tmp/x//" becomes "/tmp/x".
void SetOverride(std::string& value, const char* directory) {
    value = directory ? directory : "";
    while (value.size() > 1 && value.back() == '/') value.pop_back();
}

// The one hook for the whole process; while it is null every step runs.
FileStepHook* g_FileStepHook = nullptr;

// How the hook has a step go.
enum class Go { Run, Fail, Skip };

// Maps the hook's answer: 0 runs the step, and kSkip skips it unless the step is Open. kSkip on
// Open is -1, not positive, so it fails with EIO. A positive answer becomes errno and any other
// negative answer gives EIO.
Go Ask(FileStep step, const char* path) {
    if (g_FileStepHook == nullptr) return Go::Run;
    const int answer = g_FileStepHook->Before(step, path ? path : "");
    if (answer == 0) return Go::Run;
    if (answer == FileStepHook::kSkip && step != FileStep::Open) return Go::Skip;
    errno = answer > 0 ? answer : EIO;
    return Go::Fail;
}

// "a/b/c" gives "a/b", "/x" gives "/", and a bare "name" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Loops until all n bytes are out and retries a write interrupted by a signal. A skipped write
// reports the full size, so the loop ends after one pass.
bool WriteAll(int fd, const char* path, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = filestep::Write(fd, path, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

void SetFileStepHook(FileStepHook* hook) { g_FileStepHook = hook; }

namespace filestep {

// Ask never answers Skip for Open, so any answer other than Run is a failure with errno already
// set.
int Open(const char* path, int flags, mode_t mode) {
    if (Ask(FileStep::Open, path) != Go::Run) return -1;
    return ::open(path, flags, mode);
}

ssize_t PWrite(int fd, const char* path, const void* data, std::size_t size, off_t offset) {
    const Go go = Ask(FileStep::Write, path);
    // A skipped write reports every byte as written, so callers go on as if it had happened.
    if (go != Go::Run) return go == Go::Skip ? static_cast<ssize_t>(size) : -1;
    return ::pwrite(fd, data, size, offset);
}

ssize_t Write(int fd, const char* path, const void* data, std::size_t size) {
    const Go go = Ask(FileStep::Write, path);
    if (go != Go::Run) return go == Go::Skip ? static_cast<ssize_t>(size) : -1;
    return ::write(fd, data, size);
}

int Fsync(int fd, const char* path) {
    const Go go = Ask(FileStep::Sync, path);
    if (go != Go::Run) return go == Go::Skip ? 0 : -1;
    return ::fsync(fd);
}

// The hook sees only the source path of the rename.
int Rename(const char* from, const char* to) {
    const Go go = Ask(FileStep::Rename, from);
    if (go != Go::Run) return go == Go::Skip ? 0 : -1;
    return ::rename(from, to);
}

int Unlink(const char* path) {
    const Go go = Ask(FileStep::Unlink, path);
    if (go != Go::Run) return go == Go::Skip ? 0 : -1;
    return ::unlink(path);
}

int Ftruncate(int fd, const char* path, off_t length) {
    const Go go = Ask(FileStep::Truncate, path);
    if (go != Go::Run) return go == Go::Skip ? 0 : -1;
    return ::ftruncate(fd, length);
}

// mkstemp fills in the trailing XXXXXX of the buffer in place; the hook is asked about the
// template as it was passed.
int Mkstemp(char* pathTemplate) {
    if (Ask(FileStep::Open, pathTemplate) != Go::Run) return -1;
    return ::mkstemp(pathTemplate);
}

// A skipped step counts as allowed here; only a failure answers -1.
int Check(FileStep step, const char* path) { return Ask(step, path) == Go::Fail ? -1 : 0; }

// Opens the folder read-only as a directory and fsyncs it. EINVAL and EROFS count as success,
// because some file systems cannot sync a folder.
int SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = Fsync(fd, folder.c_str());
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (rc != 0 && (error == EINVAL || error == EROFS)) rc = 0;
    errno = error;
    return rc;
}

}  // namespace filestep

// The folder of one kind: the test override, the forcing variable (whole-
// program tests point a run of the program elsewhere), the XDG variable,
// then the folder below the home directory.
static std::string UserDirectory(const std::string& override, const char* forcedVariable, const char* xdgVariable,
                          const char* belowHome, const char* fallback) {
    // A forcing or XDG value is used only when it is absolute; a relative one is passed over. For
    // example, XDG_CONFIG_HOME=/home/u/cfg gives "/home/u/cfg/pw32". An unset or empty HOME falls
    // back to the /tmp folder.
    if (!override.empty()) return override;
    const char* forced = std::getenv(forcedVariable);
    if (forced && forced[0] == '/') return forced;
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pw32";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + belowHome;
    return fallback;
}

// With only HOME=/home/u set, this answers "/home/u/.config/pw32".
std::string GetUserConfigDirectory() {
    return UserDirectory(ConfigOverride(), "PW_CONFIG_DIR", "XDG_CONFIG_HOME", "/.config/pw32", "/tmp/pw32-config");
}

void SetUserConfigDirectory(const char* directory) { SetOverride(ConfigOverride(), directory); }

std::string GetUserDataDirectory() {
    return UserDirectory(DataOverride(), "PW_DATA_DIR", "XDG_DATA_HOME", "/.local/share/pw32", "/tmp/pw32-data");
}

void SetUserDataDirectory(const char* directory) { SetOverride(DataOverride(), directory); }

// Creates parents first, recursing on the text before the last slash and stopping at the root
// (slash at 0). "/a/b" ensures "/a", then makes "/a/b". An existing path that is not a directory
// answers false. EEXIST counts as success when another process made the folder at the same moment.
bool EnsureDirectory(const std::string& directory) {
    if (directory.empty()) return false;
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::size_t slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !EnsureDirectory(directory.substr(0, slash))) return false;
    return ::mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST;
}

bool ReplaceFileAtomically(const std::string& target, const std::string& data) {
    // A symbolic link stays a link: the file it points at is replaced.
    std::string path = target;
    struct stat lst {};
    // If realpath cannot resolve the link, nothing is written and the call answers false.
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) return false;
        path = real;
        std::free(real);
    }
    // mkstemp needs a writable, null-terminated buffer ending in XXXXXX, so the template is copied
    // into a vector.
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = filestep::Mkstemp(name.data());
    if (fd < 0) return false;
    // Locked until it has its place: whoever cleans up files a save killed
    // mid-way left behind takes only the ones nobody holds.
    struct flock lock {};
    // l_start and l_len stay zero from the value-initialisation, so the lock covers the whole
    // file. The result is ignored: an unlocked temporary file is still written.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    (void)::fcntl(fd, F_OFD_SETLK, &lock);
#else
    (void)::fcntl(fd, F_SETLK, &lock);
#endif
    struct stat st {};
    // The mode is taken from the file being replaced, including the setuid, setgid and sticky
    // bits; a new file gets 0644.
    const mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    (void)::fchmod(fd, mode);  // on failure the file keeps mkstemp's private mode
    // The data is synced before the rename, so the name never points at unflushed bytes. The &&
    // short-circuit makes the rename happen only after both the write and the sync succeed.
    bool ok = WriteAll(fd, name.data(), data.data(), data.size()) && filestep::Fsync(fd, name.data()) == 0;
    if (ok) ok = filestep::Rename(name.data(), path.c_str()) == 0;
    // Captured before Unlink and close, which may change errno.
    const int error = errno;
    // On any failure the temporary file is removed; a hook that skips the unlink leaves it behind,
    // as a killed process would.
    if (!ok) (void)filestep::Unlink(name.data());
    // The bytes were synced before the rename: closing cannot lose them.
    (void)::close(fd);
    if (!ok) {
        errno = error;
        return false;
    }
    // The rename lasts only once the folder is on the disk; a failure there
    // is reported, though the new file is already in place.
    return filestep::SyncFolderOf(path) == 0;
}

// data is cleared first. A missing file, or a path part that is not a folder, answers 0; a
// non-regular file or one bigger than maxBytes answers -1. The size is checked again while reading
// in 64 KiB chunks, since the file can grow after fstat. A 10-byte file with maxBytes 10 answers
// 1.
int ReadWholeFile(const std::string& path, std::string* data, std::size_t maxBytes) {
    data->clear();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? 0 : -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return -1;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            data->clear();
            return -1;
        }
        if (r == 0) break;
        data->append(buffer, static_cast<std::size_t>(r));
        if (data->size() > maxBytes) {
            ::close(fd);
            data->clear();
            return -1;
        }
    }
    ::close(fd);
    return 1;
}

// Only A to Z change; all other bytes, including those of 128 and above, pass through, whatever
// the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Lengths are compared first, so "Boot" and "BOOT" match, while "Boot" and "Boots" fail without a
// loop.
bool SameConfigName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace plat
