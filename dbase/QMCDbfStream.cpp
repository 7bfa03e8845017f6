/*
 * Implements the byte streams beneath the dBase engine: a base stream whose operations do nothing
 * and answer 0, and a file stream over a POSIX descriptor or, for an empty name, over a memory
 * buffer. Reads use positional reads through a read-ahead window in m_Buffer (m_CacheStart,
 * m_CacheLength) that writes and truncation keep in step; writes go straight to the file.
 * Truncation, writes, length changes, renames and removals are reported to one process-wide
 * observer. Names pass through BuildFileName and NativeFileName before opening; OpenUnique,
 * RemoveIfAbandoned and ReplaceWith rewrite a file through a locked temporary one.
 */
#include "dbase/QMCDbfStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbase/QMCDbfErrors.h"
#include "platform/config_dir.h"
#include "platform/debug.h"
#include "platform/paths.h"

namespace {

// One observer for every stream of the process; null means none is told.
QMCDbfFileObserver* g_Observer = nullptr;

// Mode strings by index: 0 read only, 1 write with truncation, 2 update; m_Mode holds one of them,
// and GetMode and IsReadOnly compare against them.
constexpr const char* kModes[3] = {"rb", "wb", "rb+"};

// Any index other than 0 and 1 opens for update; O_CLOEXEC keeps descriptors out of started
// programs.
int OpenFlags(int modeIndex) {
    switch (modeIndex) {
    case 0: return O_RDONLY | O_CLOEXEC;
    case 1: return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    default: return O_RDWR | O_CLOEXEC;
    }
}

// Sets or clears a whole-file advisory lock. Locks of the open file itself
// are used where the system has them (they are not shared by every handle
// of the process, nor dropped when another handle closes); else the
// classic per-process locks.
int FileLock(int fd, short type, bool wait) {
    struct flock fl;
    // Zeroing also sets l_pid to 0, which the open-file lock calls require.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    // Start 0 and length 0 cover the whole file however far it grows.
    fl.l_len = 0;
    int rc;
#ifdef F_OFD_SETLKW
    // Calls interrupted by a signal are retried, waiting ones included.
    do {
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    // EINVAL means the system has no open-file locks; any other answer, success or failure, is
    // final.
    if (rc == 0 || errno != EINVAL) return rc;
#endif
    do {
        rc = ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    // A file system without locks (some network and user-space ones) still
    // serves a single writer: the table works there unlocked.
    if (rc != 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)) {
        PW_DEBUG(Dbase, "file locks unavailable (errno %d); working unlocked", errno);
        return 0;
    }
    // Any other failure, such as a lock held elsewhere, answers -1 with errno set.
    return rc;
}

// A path that leads through symbolic links is followed to the file itself,
// so the table's rewrites replace that file and not the link. A link to a
// file not yet made is followed too (bounded, as the system bounds it).
std::string FollowLinks(std::string path) {
    // At most 40 hops, so a cycle of links ends.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        // A path that is no link, or names nothing, ends the walk as it stands.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        // When the chain ends at an existing file, realpath gives the whole resolved path at once.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
        char target[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) break;
        target[n] = 0;
        // A relative target is taken from the link's folder: a link "/d/t.dbf" to "u.dbf"
        // continues at "/d/u.dbf".
        if (target[0] == '/') {
            path = target;
        } else {
            std::size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    return path;
}

// Window sizes: 0 and anything below 4096 give 4096, anything above 32768 gives 32768, e.g. 50000
// gives 32768.
std::uint32_t ClampBuffer(std::uint32_t size) {
    if (size == 0) return 4096;  // the default buffering
    if (size > 32768) return 32768;
    if (size < 4096) return 4096;
    return size;
}

}  // namespace

// ---------------------------------------------------------------- base

QMCDbfStream::QMCDbfStream() = default;
QMCDbfStream::~QMCDbfStream() = default;

// Each base operation has no effect and answers success; GetLength gives 0.
std::uint16_t QMCDbfStream::Open(const char*, const char*, int, std::uint32_t) { return 0; }
std::uint16_t QMCDbfStream::Read(void*, std::uint32_t, std::uint32_t) { return 0; }
std::uint16_t QMCDbfStream::Write(const void*, std::uint32_t, std::uint32_t) { return 0; }
std::uint16_t QMCDbfStream::Seek(std::uint64_t) { return 0; }
std::uint16_t QMCDbfStream::Lock() { return 0; }
std::uint16_t QMCDbfStream::Unlock() { return 0; }
std::uint16_t QMCDbfStream::Flush() { return 0; }
std::uint16_t QMCDbfStream::GetLength(std::uint64_t& length) {
    length = 0;
    return 0;
}
std::uint16_t QMCDbfStream::SetLength(std::uint64_t) { return 0; }
std::uint16_t QMCDbfStream::Control(std::int32_t, std::int32_t) { return 0; }

// The mode's index 0 to 2; a closed stream, whose mode is cleared, gives 9533, which callers must
// tell apart from an index.
int QMCDbfStream::GetMode() const {
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(m_Mode, kModes[i]) == 0) return i;
    return DBF_INVALID_ARGUMENT;
}

// ---------------------------------------------------------------- file stream

QMCDbfFileStream::QMCDbfFileStream() = default;

// The descriptor is closed on destruction, its errors ignored.
QMCDbfFileStream::~QMCDbfFileStream() { Close(false); }

// Static: the observer is shared by every stream, not set per stream.
void QMCDbfFileStream::SetObserver(QMCDbfFileObserver* observer) { g_Observer = observer; }
QMCDbfFileObserver* QMCDbfFileStream::GetObserver() { return g_Observer; }

std::string QMCDbfFileStream::BuildFileName(const char* name, const char* extension) {
    std::string result(name ? name : "");
    // Names longer than 255 give an empty result, which Open refuses with 9608.
    if (result.size() > 255) return std::string();
    std::size_t dot = std::string::npos;
    // Scanning back from the end, a dot counts only before any separator: "a.b/c" has no
    // extension.
    for (std::size_t i = result.size(); i-- > 0;) {
        char c = result[i];
        if (c == '.') {
            dot = i;
            break;
        }
        if (c == '\\' || c == '/') break;
    }
    std::string ext(extension ? extension : "");
    if (dot != std::string::npos) {
        // Files live on a case-sensitive file system: a name whose own
        // extension is written in lower case gets the new one in lower case.
        bool lower = false, upper = false;
        for (std::size_t i = dot + 1; i < result.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(result[i]);
            lower = lower || std::islower(c);
            upper = upper || std::isupper(c);
        }
        // Only an all lower-case extension is followed: "calls.dbf" with "FPT" gives "calls.fpt",
        // "Calls.Dbf" gives "Calls.FPT", and "calls" gives "calls.FPT".
        if (lower && !upper)
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The old extension is replaced, not added to.
        result.resize(dot + 1);
    } else {
        result += '.';
    }
    return result + ext;
}

std::string QMCDbfFileStream::NativeFileName(const char* name, const char* extension) {
    std::string result = BuildFileName(name, extension);
    // Program paths (drive letters, backslashes, names without regard to
    // case) go through the path layer. A Linux path is used as it stands
    // when it names a file; otherwise a file whose name differs only in case
    // is taken (a table "calls.dbf" beside its memo file "calls.FPT").
    if (result.empty()) return result;
    // Relative and program-style names take the path layer's answer when it gives a path with
    // error 0 or 2; otherwise the built name stays.
    if (result[0] != '/') {
        const plat::NativePath native = plat::ResolvePath(result.c_str());
        if (!native.path.empty() && (native.error == 0 || native.error == 2)) result = native.path;
    } else if (::access(result.c_str(), F_OK) != 0) {
        struct stat st;
        const plat::NativePath native = plat::ResolvePath(result.c_str());
        if (native.error == 0 && ::lstat(result.c_str(), &st) != 0) result = native.path;
    }
    // Links are followed last, so the name is that of the file itself.
    return FollowLinks(result);
}

// Drops the window and the memory buffer; descriptor and name are left to Close.
void QMCDbfFileStream::Reset() {
    m_Buffer.clear();
    m_Buffer.shrink_to_fit();
    m_Position = 0;
    m_BufferSize = 0;
    m_CacheStart = 0;
    m_CacheLength = 0;
    m_IsMemory = false;
}

std::uint16_t QMCDbfFileStream::Close(bool flush) {
    std::uint16_t result = 0;
    if (m_Fd >= 0) {
        // A failing close is reported only when the caller asks for flushing; otherwise it is
        // ignored and m_Error is kept.
        if (::close(m_Fd) != 0 && flush) result = QMCDbfMapErrno(errno);
        m_Fd = -1;
    }
    Reset();
    m_Name.clear();
    std::memset(m_Mode, 0, sizeof m_Mode);
    if (flush) m_Error = result;
    return result;
}

std::uint16_t QMCDbfFileStream::Open(const char* name, const char* extension, int modeIndex,
                                     std::uint32_t bufferSize) {
    // Any earlier file is closed first, its errors ignored.
    Close(false);
    m_Error = 0;
    if (name == nullptr || name[0] == 0) {
        // A memory stream: reads and writes within its own buffer.
        m_IsMemory = true;
        // A memory stream's size is the given buffer size exactly, not clamped; it starts zeroed
        // and is in update mode.
        m_BufferSize = bufferSize;
        m_Buffer.assign(bufferSize, 0);
        std::strcpy(m_Mode, kModes[2]);
        return 0;
    }
    std::string path = NativeFileName(name, extension);
    if (path.empty()) return Fail(DBF_INVALID_NAME);
    return OpenPath(path, modeIndex, bufferSize);
}

std::uint16_t QMCDbfFileStream::OpenPath(const std::string& path, int modeIndex,
                                         std::uint32_t bufferSize) {
    Close(false);
    m_Error = 0;
    // An index out of range opens for reading.
    if (modeIndex < 0 || modeIndex > 2) modeIndex = 0;
    // 4095 bytes is the longest path accepted.
    if (path.empty() || path.size() > 4095) return Fail(DBF_INVALID_NAME);
    // The observer learns of truncation before the open, even if the open then fails.
    if (modeIndex == 1 && g_Observer) g_Observer->OnTruncate(path);
    int fd = plat::filestep::Open(path.c_str(), OpenFlags(modeIndex), 0666);
    int usedMode = modeIndex;
    // When the asked mode is refused, a read-only open is tried; success leaves the stream
    // read-only, so callers must check IsReadOnly or GetMode, and failure answers the first
    // attempt's error.
    if (fd < 0) {
        int firstError = errno;
        fd = plat::filestep::Open(path.c_str(), OpenFlags(0));
        usedMode = 0;
        if (fd < 0) return Fail(QMCDbfMapErrno(firstError));
    }
    struct stat st;
    // A folder can be opened for reading but is no table file.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(DBF_ACCESS_DENIED);
    }
    m_Fd = fd;
    m_Name = path;
    std::strcpy(m_Mode, kModes[usedMode]);
    m_BufferSize = ClampBuffer(bufferSize);
    m_Buffer.assign(m_BufferSize, 0);
    return 0;
}

std::uint16_t QMCDbfFileStream::OpenUnique(const std::string& prefix, std::uint32_t bufferSize) {
    Close(false);
    m_Error = 0;
    // The counter makes each attempt differ from the one before even when the clock has not moved.
    static std::atomic<unsigned> counter{0};
    // Clock and process id spread the names of processes using the same prefix.
    const unsigned long long seed =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<unsigned long long>(::getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long v = seed + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1);
        char suffix[16];
        // Eight hex digits of the mixed value are appended to the prefix.
        std::snprintf(suffix, sizeof suffix, "%08llx", (v ^ (v >> 29)) & 0xFFFFFFFFull);
        const std::string path = prefix + suffix;
        if (path.size() > 4095) return Fail(DBF_INVALID_NAME);
        // O_EXCL creates only a file that did not exist, so a name already taken is skipped, up to
        // 100 tries; after that 9504 is answered.
        int fd = plat::filestep::Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Fail(QMCDbfMapErrno(errno));
        if (g_Observer) g_Observer->OnTruncate(path);
        // Held until the file is closed: a file nobody holds is a leftover.
        (void)FileLock(fd, F_WRLCK, false);
        m_Fd = fd;
        m_Name = path;
        std::strcpy(m_Mode, kModes[2]);
        m_BufferSize = ClampBuffer(bufferSize);
        m_Buffer.assign(m_BufferSize, 0);
        return 0;
    }
    return Fail(DBF_FILE_EXISTS);
}

bool QMCDbfFileStream::RemoveIfAbandoned(const std::string& path) {
    int fd = plat::filestep::Open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // A lock taken at once means no stream holds the file any more, since OpenUnique keeps its
    // lock while open, so the file is removed; closing the descriptor afterwards drops the lock.
    const bool abandoned = FileLock(fd, F_WRLCK, false) == 0;
    if (abandoned) RemoveFile(path);
    ::close(fd);
    return abandoned;
}

std::uint16_t QMCDbfFileStream::RemoveFile(const std::string& path) {
    if (g_Observer) g_Observer->OnRemove(path);
    // A file already gone counts as removed.
    if (plat::filestep::Unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
    const int error = errno;
    PW_DEBUG(Dbase, "%s: cannot be removed (errno %d)", path.c_str(), error);
    return QMCDbfMapErrno(error);
}

bool QMCDbfFileStream::IsCurrentFile() const {
    // A memory stream is always current; a closed file stream never is.
    if (m_Fd < 0) return m_IsMemory;
    struct stat mine, named;
    if (::fstat(m_Fd, &mine) != 0 || ::stat(m_Name.c_str(), &named) != 0) return false;
    // Same device and inode: the name still leads to the open file, not to one that replaced it by
    // rename.
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

std::uint16_t QMCDbfFileStream::Lock() {
    if (m_IsMemory) return 0;
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    // The path layer's check runs first; then the call waits for the lock, shared for read-only
    // streams and exclusive otherwise, as a write lock needs a descriptor open for writing.
    if (plat::filestep::Check(plat::FileStep::Lock, m_Name.c_str()) != 0 ||
        FileLock(m_Fd, IsReadOnly() ? F_RDLCK : F_WRLCK, true) != 0)
        return Fail(DBF_LOCK_FAILED);
    return 0;
}

std::uint16_t QMCDbfFileStream::Unlock() {
    if (m_IsMemory) return 0;
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    // Unlocking does not wait.
    if (FileLock(m_Fd, F_UNLCK, false) != 0) return Fail(DBF_LOCK_FAILED);
    return 0;
}

std::uint16_t QMCDbfFileStream::Reopen(int modeIndex) {
    if (m_IsMemory) return 0;
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    if (modeIndex < 0 || modeIndex > 2) return Fail(DBF_INVALID_ARGUMENT);
    if (modeIndex == 1 && g_Observer) g_Observer->OnTruncate(m_Name);
    // The new descriptor is opened before the old one is closed, so a failure leaves the stream as
    // it was.
    int fd = plat::filestep::Open(m_Name.c_str(), OpenFlags(modeIndex), 0666);
    if (fd < 0) return Fail(QMCDbfMapErrno(errno));
    ::close(m_Fd);
    m_Fd = fd;
    std::strcpy(m_Mode, kModes[modeIndex]);
    // Mode 1 truncates, so the window is dropped, and the position starts again at 0.
    m_CacheLength = 0;
    m_Position = 0;
    m_Error = 0;
    return 0;
}

bool QMCDbfFileStream::IsReadOnly() const {
    return m_Fd >= 0 && std::strcmp(m_Mode, kModes[0]) == 0;
}

bool QMCDbfFileStream::IsWritable() const {
    if (m_IsMemory) return true;
    // Writable needs a write or update mode and write permission on the file as named now.
    return m_Fd >= 0 && !IsReadOnly() && CanWrite(m_Name);
}

bool QMCDbfFileStream::CanWrite(const std::string& path) {
    // The permissions of the process as it runs (its effective ids).
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::uint16_t QMCDbfFileStream::Seek(std::uint64_t offset) {
    if (!IsOpen()) return Fail(DBF_NOT_OPEN);
    // A memory stream may be placed at its end but not past it; a file position may be anywhere
    // and is checked when read or written.
    if (m_IsMemory && offset > m_Buffer.size()) return Fail(DBF_FILE_ERROR);
    m_Position = offset;
    return 0;
}

std::uint16_t QMCDbfFileStream::Read(void* buffer, std::uint32_t itemSize, std::uint32_t count) {
    std::uint64_t total = std::uint64_t(itemSize) * count;
    // The byte count is formed in 64 bits: 65536 items of 65536 bytes make 2^32 and are refused.
    if (total > 0xFFFFFFFFu) return Fail(DBF_INVALID_ARGUMENT);
    std::uint16_t rc = ReadAt(m_Position, buffer, static_cast<std::uint32_t>(total));
    return rc;
}

std::uint16_t QMCDbfFileStream::Write(const void* buffer, std::uint32_t itemSize,
                                      std::uint32_t count) {
    std::uint64_t total = std::uint64_t(itemSize) * count;
    if (total > 0xFFFFFFFFu) return Fail(DBF_INVALID_ARGUMENT);
    return WriteAt(m_Position, buffer, static_cast<std::uint32_t>(total));
}

std::uint16_t QMCDbfFileStream::ReadAt(std::uint64_t offset, void* buffer, std::uint32_t size) {
    if (!IsOpen()) return Fail(DBF_NOT_OPEN);
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (m_IsMemory) {
        // Written so that offset plus size cannot overflow; a range past the end fails without
        // moving the position.
        if (offset > m_Buffer.size() || size > m_Buffer.size() - offset) return Fail(DBF_FILE_ERROR);
        if (size) std::memcpy(out, m_Buffer.data() + offset, size);
        m_Position = offset + size;
        m_Error = 0;
        return 0;
    }
    // Offsets beyond 2^47 - 1 are refused, keeping offset plus size well inside off_t.
    if (offset > 0x7FFFFFFFFFFFull) return Fail(DBF_OUT_OF_RANGE);
    // Served from the read-ahead window when it holds the whole range.
    if (offset >= m_CacheStart && offset + size <= m_CacheStart + m_CacheLength) {
        if (size) std::memcpy(out, m_Buffer.data() + (offset - m_CacheStart), size);
        m_Position = offset + size;
        m_Error = 0;
        return 0;
    }
    std::uint32_t done = 0;
    // Small reads refill the window from offset: with 4096 bytes, a 32-byte read at 1000 reads
    // bytes 1000 to 5095, and later reads inside them need no system call.
    if (size < m_BufferSize) {
        ssize_t got;
        do {
            got = ::pread(m_Fd, m_Buffer.data(), m_BufferSize, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            // A failed refill leaves no window, its contents being undefined.
            m_CacheLength = 0;
            return Fail(QMCDbfMapErrno(errno));
        }
        m_CacheStart = offset;
        // Near the end of the file the window is shorter than the buffer, possibly empty.
        m_CacheLength = static_cast<std::uint32_t>(got);
        done = size <= m_CacheLength ? size : m_CacheLength;
        if (done) std::memcpy(out, m_Buffer.data(), done);
    } else {
        // Reads of at least the window size go straight into the caller's buffer and leave the
        // window as it was.
        while (done < size) {
            ssize_t got = ::pread(m_Fd, out + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return Fail(QMCDbfMapErrno(errno));
            if (got == 0) break;
            done += static_cast<std::uint32_t>(got);
        }
    }
    // The position moves past the bytes actually read, even when the range was cut short.
    m_Position = offset + done;
    if (done < size) return Fail(DBF_FILE_ERROR);  // the file ends inside the range
    m_Error = 0;
    return 0;
}

std::uint16_t QMCDbfFileStream::WriteAt(std::uint64_t offset, const void* buffer,
                                        std::uint32_t size) {
    if (!IsOpen()) return Fail(DBF_NOT_OPEN);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    if (m_IsMemory) {
        // Writes past the end of a memory stream are dropped.
        if (offset <= m_Buffer.size() && size <= m_Buffer.size() - offset && size)
            std::memcpy(m_Buffer.data() + offset, in, size);
        // The position advances and 0 is answered even when the write was dropped.
        m_Position = offset + size;
        return 0;
    }
    if (IsReadOnly()) return Fail(DBF_ACCESS_DENIED);
    if (offset > 0x7FFFFFFFFFFFull) return Fail(DBF_OUT_OF_RANGE);
    // The observer sees the bytes before they are written.
    if (g_Observer) g_Observer->OnWrite(m_Name, offset, in, size);
    std::uint32_t done = 0;
    while (done < size) {
        ssize_t put = plat::filestep::PWrite(m_Fd, m_Name.c_str(), in + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        // A write of 0 bytes without error is taken as a full disk; any failure drops the window,
        // since part of the range may already be written.
        if (put <= 0) {
            m_CacheLength = 0;
            return Fail(put < 0 ? QMCDbfMapErrno(errno) : std::uint16_t(DBF_DISK_FULL));
        }
        done += static_cast<std::uint32_t>(put);
    }
    // Keep the read-ahead window in step with what was written.
    std::uint64_t cacheEnd = m_CacheStart + m_CacheLength;
    // Only the overlap is copied: with a window of 1000 to 5095, 100 bytes written at 5050 refresh
    // the 46 bytes from 5050 to 5095.
    std::uint64_t lo = offset > m_CacheStart ? offset : m_CacheStart;
    std::uint64_t hi = offset + size < cacheEnd ? offset + size : cacheEnd;
    if (lo < hi) std::memcpy(m_Buffer.data() + (lo - m_CacheStart), in + (lo - offset), hi - lo);
    m_Position = offset + size;
    m_Error = 0;
    return 0;
}

std::uint16_t QMCDbfFileStream::Flush() {
    // Writes go straight to the file; nothing is held back.
    return IsOpen() ? 0 : Fail(DBF_NOT_OPEN);
}

std::uint16_t QMCDbfFileStream::Sync() {
    if (m_IsMemory) return 0;
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    // EINVAL and EROFS mean the file cannot be synced at all, which is not treated as an error.
    if (plat::filestep::Fsync(m_Fd, m_Name.c_str()) != 0 && errno != EINVAL && errno != EROFS)
        return Fail(QMCDbfMapErrno(errno));
    return 0;
}

std::uint16_t QMCDbfFileStream::GetLength(std::uint64_t& length) {
    length = 0;
    if (m_IsMemory) {
        // A memory stream's length is its fixed buffer size, however much was written.
        length = m_Buffer.size();
        return 0;
    }
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    struct stat st;
    if (::fstat(m_Fd, &st) != 0) return Fail(QMCDbfMapErrno(errno));
    length = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

std::uint16_t QMCDbfFileStream::SetLength(std::uint64_t length) {
    // A memory stream keeps its size; the call is ignored.
    if (m_IsMemory) return 0;
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    if (IsReadOnly()) return Fail(DBF_ACCESS_DENIED);
    if (length > 0x7FFFFFFFFFFFull) return Fail(DBF_OUT_OF_RANGE);
    if (g_Observer) g_Observer->OnSetLength(m_Name, length);
    if (plat::filestep::Ftruncate(m_Fd, m_Name.c_str(), static_cast<off_t>(length)) != 0)
        return Fail(QMCDbfMapErrno(errno));
    // A window reaching past the new end is cut: a window of 1000 to 5095 keeps 2000 bytes at
    // length 3000, and none at length 500.
    if (m_CacheStart + m_CacheLength > length)
        m_CacheLength = length > m_CacheStart ? static_cast<std::uint32_t>(length - m_CacheStart) : 0;
    return 0;
}

std::uint16_t QMCDbfFileStream::ReplaceWith(QMCDbfFileStream& other) {
    if (m_Fd < 0 || other.m_Fd < 0) return Fail(DBF_NOT_OPEN);
    // The new file takes the old one's permissions.
    struct stat st;
    // Permission bits only; a failure here is ignored.
    if (::fstat(m_Fd, &st) == 0) (void)::fchmod(other.m_Fd, st.st_mode & 07777);
    // The new file's content is synced before the rename puts it in place of the old one.
    std::uint16_t rc = other.Sync();
    if (rc) return Fail(rc);
    if (g_Observer) g_Observer->OnRename(other.m_Name, m_Name);
    // The rename replaces the file at this stream's name in one step; on failure both files stay
    // as they were.
    if (plat::filestep::Rename(other.m_Name.c_str(), m_Name.c_str()) != 0) return Fail(QMCDbfMapErrno(errno));
    // The renamed file is now this stream's file; its handle was opened for
    // writing, so open it again for update and drop the old handle.
    int fd = plat::filestep::Open(m_Name.c_str(), OpenFlags(2));
    if (fd < 0) {
        // Keep working through the handle we have rather than losing the file.
        fd = ::dup(other.m_Fd);
        if (fd < 0) return Fail(QMCDbfMapErrno(errno));
    }
    ::close(m_Fd);
    m_Fd = fd;
    std::strcpy(m_Mode, kModes[2]);
    // The window held the old file's bytes and is dropped.
    m_CacheLength = 0;
    m_Position = 0;
    // other is closed; when its descriptor was duplicated, the copy lives on here.
    other.Close(false);
    m_Error = 0;
    return 0;
}

std::uint16_t QMCDbfFileStream::RenameTo(const std::string& path) {
    if (m_Fd < 0) return Fail(DBF_NOT_OPEN);
    if (g_Observer) g_Observer->OnRename(m_Name, path);
    // On failure the stream keeps its old name.
    if (plat::filestep::Rename(m_Name.c_str(), path.c_str()) != 0) return Fail(QMCDbfMapErrno(errno));
    m_Name = path;
    m_Error = 0;
    return 0;
}

void QMCDbfFileStream::TakeOver(QMCDbfFileStream& other, std::uint32_t bufferSize) {
    Close(false);
    // The descriptor moves; other's is set to -1 first, so closing other leaves the file open
    // here.
    m_Fd = other.m_Fd;
    other.m_Fd = -1;
    m_Name = other.m_Name;
    std::strcpy(m_Mode, other.m_Mode);
    // The window starts empty at the new size; other's position and window are not taken over.
    m_BufferSize = ClampBuffer(bufferSize);
    m_Buffer.assign(m_BufferSize, 0);
    other.Close(false);
}

std::uint16_t QMCDbfFileStream::SyncFolder(const std::string& path) {
    // Syncs the folder holding path, where creations and renames are recorded.
    if (plat::filestep::SyncFolderOf(path) == 0) return 0;
    const int error = errno;
    PW_DEBUG(Dbase, "%s: its folder cannot be synced (errno %d)", path.c_str(), error);
    return QMCDbfMapErrno(error);
}

std::uint16_t QMCDbfFileStream::TestOpen(const char* name, const char* extension) {
    QMCDbfFileStream probe;
    // A read-only open through the same name resolution as Open; the answer is the open's code,
    // and the file is closed at once.
    std::uint16_t rc = probe.Open(name, extension, 0, 4096);
    probe.Close(false);
    return rc;
}
