// Writer of list index files: the binary form (entry count, pool size, the
// entries, the pool of NUL-terminated texts, then one target record per
// entry) and the text form (one "text,rest" line per entry).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwtools {

struct IndexFileEntry {
    std::string text;
    std::uint32_t lines = 1;          // text lines the entry takes
    std::vector<std::uint8_t> target;  // its target record (kind and fields)
};

// A target record that opens the page (kind 8).
std::vector<std::uint8_t> OpenPageTarget(std::uint32_t pageId);
// A target record that changes to the page through the title state and
// opens the listed pages over it (kind 1; list flag and return page 0).
std::vector<std::uint8_t> ListNavigationTarget(std::uint32_t pageId, const std::vector<std::uint32_t>& open = {});

// The bytes of a binary index file of the entries, in their order.
std::vector<std::uint8_t> BuildIndexFile(const std::vector<IndexFileEntry>& entries);
// The text form ('*' written for a comma in a text).
std::string BuildIndexTextFile(const std::vector<IndexFileEntry>& entries);
bool WriteIndexFile(const std::string& path, const std::vector<IndexFileEntry>& entries);

}  // namespace pwtools
