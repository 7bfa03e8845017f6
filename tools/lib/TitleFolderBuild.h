// The command line of a title builder: `TOOL OUTPUT_DIR`, a title written
// into that folder whole or not at all.
//
// The files are written into a staging folder inside the one named and
// moved into place only when every one was written, so a failed build
// leaves no half-built title and nothing is written outside the folder
// named: an earlier build's files of the same names are kept aside until all
// are in, and put back when a move fails; files the builder does not write
// (a movie made by a build step of its own, say) stay. A failure is said in
// one line, "TOOL: cannot write PATH: REASON", with paths named as given.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace pwtools {

// Writes a title's files into `folder` (an empty one); false when one could
// not be written, with "cannot write PATH: REASON" in `error`.
using TitleFilesWriter = std::function<bool(const std::filesystem::path& folder, std::string* error)>;

// Runs a builder on its command line (the builder named by the file name
// it was started by): the usage line and 2 without exactly one folder, one
// line and 1 when the build failed, 0 when the title is in place. A
// relative folder is taken from the current one.
int BuildTitleFolder(int argc, char** argv, const TitleFilesWriter& write);

}  // namespace pwtools
