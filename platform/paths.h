// The path layer: maps the program's Windows paths onto the Linux file system.
//
//   "D:\DATA\PICS\A.ANI"  a drive letter: the drive table (platform/drives.h)
//                          gives the drive's directory; the rest is below it.
//   "\DATA\x"              rooted without a drive: the current drive's root.
//   "\\SERVER\SHARE\x"     a network name: the remote drive of the drive table
//                          whose remote name starts the path.
//   "/home/..."            a path that starts with a forward slash is a Linux
//                          path (tests and the --data option give such paths).
//   "pics\a.ani"           relative: below the current directory.
//
// Backslashes and slashes both separate parts; "." and ".." are folded; each
// part is matched against the real directory without regard to case (an
// exact match is preferred).
#pragma once

#include <string>

#include "platform/win_types.h"

namespace plat {

struct NativePath {
    std::string path;  // the Linux path (empty when the path cannot be mapped)
    DWORD error = 0;   // 0 when the path names an existing file or directory;
                       // else 2 (last part missing), 3 (a directory part or the
                       // drive is missing) or the drive's not-ready error
    bool exists() const { return error == 0; }
};

// Maps a program path to the Linux path of what exists. When only the last
// part is missing, `path` is where it would be created (its parent exists)
// and the error is 2.
NativePath ResolvePath(const char* path);

// A test seam, for the crawl's check of the files a title's records name:
// each path asked of the path layer is told to the watch, with what it came
// to (nullptr: no watch, as the program runs).
using PathWatch = void (*)(const char* path, const NativePath& result);
void SetPathWatchForTest(PathWatch watch);

// The Windows form of a Linux path: the drive whose directory is the longest
// leading part of the absolute path, then the rest with backslashes. Falls
// back to the Linux path itself when no drive holds it.
std::string ToWindowsPath(const std::string& nativePath);

// Upper-case drive letter of a program path ("d:\x" -> 'D'), or 0 when the
// path has no drive letter.
char PathDriveLetter(const char* path);

}  // namespace plat
