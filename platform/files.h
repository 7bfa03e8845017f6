// Files: the program's file calls (OpenFile, the _l/_h handle calls, file
// searches, the error mode and the last error) answered on Linux. Every path
// given here goes through the path layer (platform/paths.h): Windows paths
// with drive letters and backslashes, names matched without regard to case.
//
// A file handle (HFILE) is a small positive number, -1 (HFILE_ERROR) for none.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/win_types.h"

namespace plat {

// Error codes (GetLastError, OFSTRUCT::nErrCode).
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
// Drive errors of the CD-ROM extensions: 101 CD-ROM not ready (what an empty
// CD-ROM drive of the drive table reports), 102 expanded-memory error,
// 103 not a High Sierra or ISO 9660 disc, 104 drive door open.
constexpr DWORD ERROR_CDROM_DRIVE = 100;
constexpr DWORD ERROR_CDROM_NOT_READY = 101;
constexpr DWORD ERROR_CDROM_EMS = 102;
constexpr DWORD ERROR_CDROM_NOT_ISO = 103;
constexpr DWORD ERROR_CDROM_DOOR_OPEN = 104;

DWORD GetLastError();
void SetLastError(DWORD code);

// Error mode (a process setting kept only so that callers can set and restore it).
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Sets the mode and answers the previous one.
UINT SetErrorMode(UINT mode);
// The current mode (without changing it).
UINT GetErrorMode();

// Switches the critical-error boxes off for its lifetime.
class QuietErrorMode {
public:
    QuietErrorMode() : m_Previous(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~QuietErrorMode() { SetErrorMode(m_Previous); }
    QuietErrorMode(const QuietErrorMode&) = delete;
    QuietErrorMode& operator=(const QuietErrorMode&) = delete;

private:
    UINT m_Previous;
};

// OpenFile.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;
constexpr int OFS_MAXPATHNAME = 128;

struct OFSTRUCT {
    BYTE cBytes = 0;
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;      // 0, or the error code of a failed open
    WORD Reserved1 = 0;
    WORD Reserved2 = 0;
    CHAR szPathName[OFS_MAXPATHNAME] = {};  // the full (Windows form) path
};

// Opens, creates (OF_CREATE: truncates), tests (OF_EXIST: answers a positive
// value without keeping the file open) or deletes (OF_DELETE) a file. Answers
// the handle, or HFILE_ERROR with the error code in nErrCode and GetLastError.
// Sharing flags are accepted and ignored. Files on CD-ROM drives are read-only.
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* reOpenBuff, UINT style);

// Attributes of _lcreat: 0 normal (others are accepted and ignored).
HFILE _lcreat(LPCSTR pathName, int attribute);
// _lopen: OF_READ, OF_WRITE or OF_READWRITE.
HFILE _lopen(LPCSTR pathName, int readWrite);
// Reads: bytes read (0 at the end of the file), or HFILE_ERROR (as UINT for _lread).
UINT _lread(HFILE file, LPVOID buffer, UINT count);
LONG _hread(HFILE file, LPVOID buffer, LONG count);
// Writes: bytes written, or HFILE_ERROR.
UINT _lwrite(HFILE file, LPCSTR buffer, UINT count);
LONG _hwrite(HFILE file, LPCSTR buffer, LONG count);
// Origins of _llseek.
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;
// Moves the file position; answers the new position or HFILE_ERROR (a negative
// target position fails).
LONG _llseek(HFILE file, LONG offset, int origin);
// 0 on success, HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
// Size of an open file (low 32 bits; the high part into *sizeHigh when given).
DWORD GetFileSize(HFILE file, DWORD* sizeHigh);

// Number of files that may be open through this layer at once (0, the
// default, means no limit). Beyond it OpenFile fails with error 4.
void SetFileHandleLimit(int limit);
// Number of handles open now.
int GetOpenFileCount();
// Asks for room for `count` open files. Nothing is grown: the answer is the
// number the process really has, the limit set above when there is one, else
// the soft limit of open files (getrlimit).
UINT SetHandleCount(UINT count);
// Tests: the count last asked for (0 when never asked).
UINT GetRequestedHandleCount();

// The runtime's file search. Patterns may hold * and ? in their last part;
// "*.*" matches names without an extension too. Directories other than a
// drive root list "." and ".." first, as the runtime does.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = 0x01;
constexpr unsigned _A_HIDDEN = 0x02;
constexpr unsigned _A_SYSTEM = 0x04;
constexpr unsigned _A_SUBDIR = 0x10;
constexpr unsigned _A_ARCH = 0x20;

struct _finddata_t {
    unsigned attrib = 0;
    std::time_t time_create = 0;
    std::time_t time_access = 0;
    std::time_t time_write = 0;
    std::uint32_t size = 0;
    char name[260] = {};
};

// -1 when nothing matches (or on error); otherwise a search handle.
std::intptr_t _findfirst(const char* pattern, _finddata_t* data);
// 0 when another match was found, -1 at the end.
int _findnext(std::intptr_t handle, _finddata_t* data);
// 0 on success, -1 for a search that is not open.
int _findclose(std::intptr_t handle);

// Directories and files by name.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
DWORD GetFileAttributesA(LPCSTR fileName);
BOOL DeleteFileA(LPCSTR fileName);
// The security attributes are not used; pass null.
BOOL CreateDirectoryA(LPCSTR pathName, const void* securityAttributes);
BOOL RemoveDirectoryA(LPCSTR pathName);

// The program's own file name, in Windows form ("C:\...\PW32.EXE"). The
// module handle is ignored. Answers the length copied (cut to size - 1).
constexpr DWORD MAX_PATH = 260;
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// Sets the program's path: a Linux or Windows path of the program file.
// The --data option and tests set it; the default is the running executable.
// When the program's directory holds "pw32.ini", the drives named in its
// [Drives] section are set up (platform/drives.h, LoadDriveSettings).
void SetModuleFileName(const char* path);
// Sets the program's directory: the program file becomes "PW32.EXE" in it
// (and the drive settings are read as for SetModuleFileName).
void SetModuleDirectory(const char* directory);

// The current directory, in Windows form, without a trailing backslash
// (except at a drive root). Answers the length, or the size needed (with the
// terminator) when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR pathName);
// The temporary directory ($TMPDIR, else /tmp) in Windows form with a
// trailing backslash; the same answer convention as GetCurrentDirectoryA.
DWORD GetTempPathA(DWORD size, LPSTR buffer);

}  // namespace plat
