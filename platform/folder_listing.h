// Names in a folder looked up without regard to case, from a listing kept
// per folder. A listing is read again when the folder's modification or
// change time differs from the one it was read at, and is not trusted at
// all while those times are too recent to tell a later change in the same
// clock tick apart; our own creates and deletes drop every listing.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The names in `directory` (a Linux path) equal to `name` without regard to
// case, in byte order; empty when there is none or the folder cannot be
// read. "." and ".." are never among them.
std::vector<std::string> FolderNamesNoCase(const std::string& directory, const std::string& name);

// Forgets every kept listing (after a file or folder is made or removed).
void ForgetFolderListings();

}  // namespace plat
