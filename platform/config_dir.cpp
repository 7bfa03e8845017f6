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

std::string& ConfigOverride() {
    static std::string value;
    return value;
}

std::string& DataOverride() {
    static std::string value;
    return value;
}

void SetOverride(std::string& value, const char* directory) {
    value = directory ? directory : "";
    while (value.size() > 1 && value.back() == '/') value.pop_back();
}

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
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

// The folder of one kind: the test override, the forcing variable (whole-
// program tests point a run of the program elsewhere), the XDG variable,
// then the folder below the home directory.
static std::string UserDirectory(const std::string& override, const char* forcedVariable, const char* xdgVariable,
                          const char* belowHome, const char* fallback) {
    if (!override.empty()) return override;
    const char* forced = std::getenv(forcedVariable);
    if (forced && forced[0] == '/') return forced;
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pw32";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + belowHome;
    return fallback;
}

std::string GetUserConfigDirectory() {
    return UserDirectory(ConfigOverride(), "PW_CONFIG_DIR", "XDG_CONFIG_HOME", "/.config/pw32", "/tmp/pw32-config");
}

void SetUserConfigDirectory(const char* directory) { SetOverride(ConfigOverride(), directory); }

std::string GetUserDataDirectory() {
    return UserDirectory(DataOverride(), "PW_DATA_DIR", "XDG_DATA_HOME", "/.local/share/pw32", "/tmp/pw32-data");
}

void SetUserDataDirectory(const char* directory) { SetOverride(DataOverride(), directory); }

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
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) return false;
        path = real;
        std::free(real);
    }
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    // Locked until it has its place: whoever cleans up files a save killed
    // mid-way left behind takes only the ones nobody holds.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    (void)::fcntl(fd, F_OFD_SETLK, &lock);
#else
    (void)::fcntl(fd, F_SETLK, &lock);
#endif
    struct stat st {};
    const mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    (void)::fchmod(fd, mode);  // on failure the file keeps mkstemp's private mode
    bool ok = WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    ok = (::close(fd) == 0) && ok;
    if (!ok) return false;
    // Make the rename itself durable.
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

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

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameConfigName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace plat
