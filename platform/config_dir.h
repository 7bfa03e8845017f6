// The user's configuration folder: where WIN.INI, profile files named
// without a folder and the registry's files live. $PW_CONFIG_DIR when set
// (an absolute path; pw32 makes a relative one absolute against the folder
// it was started in), else $XDG_CONFIG_HOME/pw32, else ~/.config/pw32; tests
// point it elsewhere with SetUserConfigDirectory.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace plat {

// The file steps of the safe saves (the table engine's and
// ReplaceFileAtomically's) go through the functions below, so that a test
// can make any single one of them fail, or end the process there, and see
// what the save answers and leaves behind.
// Access: the check that a file may be written, made before a change of it
// (a refused one answers as a file that cannot be written).
enum class FileStep { Open, Write, Sync, Rename, Unlink, Truncate, Lock, Access };

class FileStepHook {
public:
    virtual ~FileStepHook() = default;
    // Called before the step on path (a folder's path for a folder sync);
    // answers 0 to let the step run, the errno value it fails with, or
    // kSkip to answer it as done without making it (an open cannot be
    // skipped: it fails with EIO). Skipping every step from one on leaves
    // the files as a process that ended there would.
    virtual int Before(FileStep step, const char* path) = 0;
    static constexpr int kSkip = -1;
};

// Tests only; null removes the hook.
void SetFileStepHook(FileStepHook* hook);

namespace filestep {
// ::open, ::pwrite, ::write, ::fsync, ::rename, ::unlink, ::ftruncate and
// ::mkstemp, each asking the hook first (a refused step sets errno and
// answers -1). path names the file the descriptor is open on.
int Open(const char* path, int flags, mode_t mode = 0);
ssize_t PWrite(int fd, const char* path, const void* data, std::size_t size, off_t offset);
ssize_t Write(int fd, const char* path, const void* data, std::size_t size);
int Fsync(int fd, const char* path);
int Rename(const char* from, const char* to);
int Unlink(const char* path);
int Ftruncate(int fd, const char* path, off_t length);
int Mkstemp(char* pathTemplate);
// Asks the hook about a step made elsewhere (a file's lock): 0 to make it,
// or -1 with errno.
int Check(FileStep step, const char* path);
// Forces the folder holding path to the disk, so that a rename or removal
// made in it lasts. 0, or -1 with errno (a file system that cannot sync a
// folder counts as done).
int SyncFolderOf(const std::string& path);
}  // namespace filestep

// The folder (a Linux path, no trailing slash). It is not created here.
std::string GetUserConfigDirectory();
// Tests: use this folder instead (null or "" goes back to the default).
void SetUserConfigDirectory(const char* directory);
// The user's data folder for the program (user tables and other files the
// title keeps for its users): $PW_DATA_DIR when set (an absolute path), else
// $XDG_DATA_HOME/pw32, else ~/.local/share/pw32; tests point it elsewhere
// with SetUserDataDirectory. It is not created here.
std::string GetUserDataDirectory();
void SetUserDataDirectory(const char* directory);
// Creates the folder and its parents when missing; false when that fails.
bool EnsureDirectory(const std::string& directory);

// Writes `data` to `path` so that a crash leaves either the old file or the
// new one whole: a new file beside it ("PATH.XXXXXX"), flushed, then renamed
// over it, and the folder synced. An existing file keeps its permissions.
// False on failure: the old file untouched, except when only the last
// step, the folder's sync, failed (the new file is then in place, but not
// known to last).
bool ReplaceFileAtomically(const std::string& path, const std::string& data);

// Reads a whole file of at most `maxBytes` bytes. Answers 1 when read, 0 when
// there is no such file, -1 when it cannot be read or is larger.
int ReadWholeFile(const std::string& path, std::string* data, std::size_t maxBytes);

// Names in the configuration files (sections, keys, registry paths and
// values) match ignoring ASCII case.
char AsciiLower(char c);
bool SameConfigName(const std::string& a, const std::string& b);

}  // namespace plat
