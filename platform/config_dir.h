// The user's configuration folder: where WIN.INI, profile files named
// without a folder and the registry's files live. $PW_CONFIG_DIR when set
// (an absolute path; pw32 makes a relative one absolute against the folder
// it was started in), else $XDG_CONFIG_HOME/pw32, else ~/.config/pw32; tests
// point it elsewhere with SetUserConfigDirectory.
#pragma once

#include <string>

namespace plat {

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
// new one whole: a new file beside it, flushed, then renamed over it. An
// existing file keeps its permissions. False (and the old file untouched)
// on failure.
bool ReplaceFileAtomically(const std::string& path, const std::string& data);

// Reads a whole file of at most `maxBytes` bytes. Answers 1 when read, 0 when
// there is no such file, -1 when it cannot be read or is larger.
int ReadWholeFile(const std::string& path, std::string* data, std::size_t maxBytes);

// Names in the configuration files (sections, keys, registry paths and
// values) match ignoring ASCII case.
char AsciiLower(char c);
bool SameConfigName(const std::string& a, const std::string& b);

}  // namespace plat
