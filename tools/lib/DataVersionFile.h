// Writer of the data version file (QMMMDAT.VER) that the program looks for
// in the title's data folder: the seven strings of a version block (product
// code, version, platform, a fourth field, country code and the two lines
// of the description), each a 16-bit big-endian length and its bytes.
#pragma once

#include <string>

#include "tools/lib/PageDataWriter.h"

namespace pwtools {

// Writes the file (a relative path from the current folder); false when it
// could not be written, with "cannot write PATH: REASON" in `error` when
// one is given.
bool WriteDataVersionFile(const std::string& path, const VersionBlock& version, std::string* error = nullptr);

}  // namespace pwtools
