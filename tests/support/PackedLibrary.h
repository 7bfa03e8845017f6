// Builds packed data library files for tests: the entries' data end to end,
// then the index (count, and per entry: name as a 16-bit length and bytes,
// two kept 32-bit values, length, offset), then the index offset in the last
// 4 bytes. All numbers big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwtest {

struct PackedEntry {
    std::string name;  // relative to the packing root, e.g. "pics\\a.ani"
    std::string data;
    std::uint32_t kept1 = 0;
    std::uint32_t kept2 = 0;
};

// The file's bytes. With `sortNames` the index is written in ascending order
// of names compared without regard to case (as the packer writes it);
// without, in the order given.
std::vector<std::uint8_t> BuildPackedLibrary(const std::vector<PackedEntry>& entries, bool sortNames = true);
// Writes BuildPackedLibrary's bytes to a Linux path; true on success.
bool WritePackedLibrary(const std::string& path, const std::vector<PackedEntry>& entries, bool sortNames = true);

}  // namespace pwtest
