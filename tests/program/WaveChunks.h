// File helpers of the whole-program tests: a file's bytes and the samples
// of a RIFF WAVE file (its "data" chunk).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace pwtest {

inline std::vector<unsigned char> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8U) | (b[at + 2] << 16U) | (static_cast<std::uint32_t>(b[at + 3]) << 24U);
}

// The bytes of the "data" chunk of a RIFF WAVE file (empty when none).
inline std::vector<unsigned char> DataChunk(const std::vector<unsigned char>& file) {
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = Le32(file, at + 4);
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at) + 4, "data")) {
            const std::size_t end = std::min<std::size_t>(file.size(), at + 8 + size);
            return {file.begin() + static_cast<std::ptrdiff_t>(at + 8), file.begin() + static_cast<std::ptrdiff_t>(end)};
        }
        at += 8 + size + (size & 1U);
    }
    return {};
}

}  // namespace pwtest
