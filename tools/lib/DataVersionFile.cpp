/*
 * Writes the data version file by handing WriteCapturedFile a callback that writes the version
 * block into its archive.
 */
#include "tools/lib/DataVersionFile.h"

namespace pwtools {

bool WriteDataVersionFile(const std::string& path, const VersionBlock& version, std::string* error) {
    return WriteCapturedFile(path, [&version](QMCOutArchive& out) { PageDataWriter::WriteVersion(out, version); },
                             error);
}

}  // namespace pwtools
