// Profile (INI) files: GetPrivateProfileStringA and its kin, and the WIN.INI
// forms. The files are ordinary INI text:
//
//   [Section]
//   Key=Value
//
// Sections and keys are matched without regard to the case of A-Z; blanks
// around names and values are ignored, and a value in matching quotes loses
// them. Lines starting with ';' are comments. The first of duplicate sections
// or keys counts. Writing keeps every other line (comments, unknown lines,
// line-end style) as it was, and replaces the file through a new file and a
// rename, so a crash never leaves half a file.
//
// A file name without a folder lives in the user's configuration folder
// (which stands for the Windows folder); other names go through the path
// layer. WIN.INI is "win.ini" in the configuration folder unless tests name
// another file.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace plat {

// Copies the value of `key` in `section` into `buffer` (cut to size - 1 and
// terminated) and answers the number of characters copied. A missing key
// gives the default (null counts as ""); a key written with an empty value
// gives "" (length 0). A null key lists the section's keys, a null section
// the file's sections: each name ends with a NUL and the list with a second
// one (cut lists answer size - 2).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value read as an integer: blanks, an optional sign, then decimal digits
// (or "0x" and hex digits) up to the first other character, wrapped to 32
// bits; a value with no digits is 0. A missing or empty value gives the default.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Sets the key's value, creating the section and key when missing. A null
// value deletes the key, a null key deletes the whole section; all three null
// only flushes (nothing is cached, so that succeeds at once). Names or values
// holding line breaks, a key holding '=' and a section holding ']' are
// refused. FALSE when the file could not be read whole or written.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same over WIN.INI.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

// The Linux path of WIN.INI; tests may set another (null: the default again).
std::string GetWinIniPath();
void SetWinIniPath(const char* path);

// The Linux path a profile file name stands for (see above); empty when the
// name is empty or cannot be mapped.
std::string ProfileFilePath(LPCSTR fileName);

}  // namespace plat
