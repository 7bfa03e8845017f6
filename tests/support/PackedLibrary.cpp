// Packed data library files for tests.
#include "tests/support/PackedLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/byte_order.h"

namespace pwtest {

namespace {

// Lowercases byte by byte through unsigned char, so bytes above 127 never reach tolower as
// negative values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Offsets are taken while the data is appended, so each one is its entry's start counted from the
// file's first byte.
std::vector<std::uint8_t> BuildPackedLibrary(const std::vector<PackedEntry>& entries, bool sortNames) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint32_t> offsets;
    for (const PackedEntry& e : entries) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort, so names equal without regard to case keep their given order: "B" given
    // before "b" stays first.
    if (sortNames)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return Lower(entries[a].name) < Lower(entries[b].name);
        });
    // The index begins right after the last data byte; the trailer written at the end points back
    // here.
    std::uint32_t indexOffset = static_cast<std::uint32_t>(out.size());
    plat::byte_order::AppendBE32(out, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i : order) {
        const PackedEntry& e = entries[i];
        plat::byte_order::AppendBE16(out, static_cast<std::uint16_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        plat::byte_order::AppendBE32(out, e.kept1);
        plat::byte_order::AppendBE32(out, e.kept2);
        plat::byte_order::AppendBE32(out, static_cast<std::uint32_t>(e.data.size()));
        // offsets[i] is looked up by the entry's position in `entries`, not in the index order, so
        // a sorted index still points at the right data.
        plat::byte_order::AppendBE32(out, offsets[i]);
    }
    plat::byte_order::AppendBE32(out, indexOffset);
    return out;
}

bool WritePackedLibrary(const std::string& path, const std::vector<PackedEntry>& entries, bool sortNames) {
    std::vector<std::uint8_t> bytes = BuildPackedLibrary(entries, sortNames);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // True only if the file opened and the write succeeded, since a failed open leaves the stream
    // failed.
    return static_cast<bool>(out);
}

}  // namespace pwtest
