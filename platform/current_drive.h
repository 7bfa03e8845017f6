// The runtime's current drive and per-drive current directories: the
// process has one current directory (GetCurrentDirectoryA); each drive
// remembers the directory that was current on it when the process last
// left it (its root until then).
#pragma once

namespace plat {

// The current drive: 1 for A to 26 for Z (0 when the current directory is
// on no drive).
int _getdrive();
// Makes the drive (1-26) current, in its remembered directory; 0 on
// success, -1 when the drive does not exist or is not ready.
int _chdrive(int drive);
// The current directory of a drive (0: the current drive), in Windows form;
// null when the drive does not exist or is not ready, or the buffer is too
// small.
char* _getdcwd(int drive, char* buffer, int bufferMax);
// Forgets the remembered directories.
void ResetDriveDirectories();

}  // namespace plat
