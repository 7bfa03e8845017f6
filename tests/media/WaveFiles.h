// Builders of RIFF WAVE files for the media tests: format chunks, sample
// ramps and files whose chunks come in a chosen order, with chosen sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace pwtest {

// n bytes of a repeating ramp (seeded so that two sounds differ).
inline std::vector<char> Ramp(std::size_t n, int seed = 0) {
    // Each byte is (i * 7 + seed * 13) & 0xFF, so seed 0 gives 0, 7, 14, … and wraps at i = 37 to
    // 259 & 0xFF = 3; seed 7 adds 91 to every byte. Because 7 is odd, the sequence repeats every
    // 256 bytes.
    std::vector<char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 13) & 0xFF);
    return v;
}

// The 16-byte PCM format body has the tag 1 at offset 0, channels at 2, rate at 4, average bytes
// per second at 8, block align at 12 and bits at 14. The hostile-header test zeroes offsets 4, 8
// and 12 of this layout.
inline std::vector<char> PcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::vector<char> f;
    // Here 2 channels of 16 bits give a block of 4 bytes, so 11025 Hz gives an average of 44100
    // bytes a second.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    plat::byte_order::AppendLE16(f, 1);
    plat::byte_order::AppendLE16(f, channels);
    plat::byte_order::AppendLE32(f, rate);
    plat::byte_order::AppendLE32(f, rate * align);
    plat::byte_order::AppendLE16(f, align);
    plat::byte_order::AppendLE16(f, bits);
    return f;
}

inline std::vector<char> AdpcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t blockAlign) {
    static const std::int16_t c1[7] = {256, 512, 0, 192, 240, 460, 392};
    static const std::int16_t c2[7] = {0, -256, 0, 64, 0, -208, -232};
    // Each channel's block header takes 7 bytes and yields two samples, and the remaining bytes
    // hold two 4-bit samples each. For 1 channel and a 256-byte block this is (256 - 7) * 8 / 4 +
    // 2 = 500 samples.
    const std::uint32_t perBlock = (blockAlign - 7u * channels) * 8u / (4u * channels) + 2u;
    std::vector<char> f;
    plat::byte_order::AppendLE16(f, 2);
    plat::byte_order::AppendLE16(f, channels);
    plat::byte_order::AppendLE32(f, rate);
    // With 8000 Hz, 256-byte blocks and 500 samples a block, the average is 8000 * 256 / 500 =
    // 4096 bytes a second.
    plat::byte_order::AppendLE32(f, rate * blockAlign / perBlock);
    plat::byte_order::AppendLE16(f, blockAlign);
    plat::byte_order::AppendLE16(f, 4);
    // The extra size of 32 covers the samples-per-block word (2), the coefficient count (2) and
    // seven coefficient pairs of 4 bytes (28).
    plat::byte_order::AppendLE16(f, 32);
    plat::byte_order::AppendLE16(f, static_cast<std::uint16_t>(perBlock));
    plat::byte_order::AppendLE16(f, 7);
    for (int i = 0; i < 7; ++i) {
        plat::byte_order::AppendLE16(f, static_cast<std::uint16_t>(c1[i]));
        plat::byte_order::AppendLE16(f, static_cast<std::uint16_t>(c2[i]));
    }
    return f;
}

// Chunks are written in the sequence given by `order`. Only "fmt ", "data" and "fact" produce a
// chunk, and an id listed twice is written twice.
struct WaveParts {
    std::vector<std::string> order = {"fmt ", "data"};
    std::uint32_t fact = 0;           // written when "fact" is in the order
    // A non-zero size goes only into the chunk's size field, while the real bytes are still
    // written. This lets a test declare sizes that run past the end of the file.
    std::uint32_t formatSize = 0;     // 0: the real size
    std::uint32_t dataSize = 0;       // 0: the real size
};

inline std::vector<char> BuildWave(const std::vector<char>& format, const std::vector<char>& data,
                                   const WaveParts& parts) {
    std::vector<char> body = {'W', 'A', 'V', 'E'};
    auto chunk = [&](const std::string& id, const std::vector<char>& bytes, std::uint32_t size) {
        body.insert(body.end(), id.begin(), id.end());
        plat::byte_order::AppendLE32(body, size != 0 ? size : static_cast<std::uint32_t>(bytes.size()));
        body.insert(body.end(), bytes.begin(), bytes.end());
        // A chunk of odd length gets one zero pad byte after it, as RIFF requires. The pad is not
        // counted in the chunk's size field.
        if (bytes.size() & 1U) body.push_back(0);
    };
    for (const std::string& id : parts.order) {
        if (id == "fmt ") chunk(id, format, parts.formatSize);
        if (id == "data") chunk(id, data, parts.dataSize);
        if (id == "fact") {
            std::vector<char> f;
            plat::byte_order::AppendLE32(f, parts.fact);
            chunk(id, f, 0);
        }
    }
    std::vector<char> file = {'R', 'I', 'F', 'F'};
    // The RIFF size counts "WAVE", every chunk and every pad byte, which is the file length minus
    // 8.
    plat::byte_order::AppendLE32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::vector<char> PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                 const std::vector<char>& data) {
    // The default parts write "fmt " then "data" with their real sizes and no fact chunk.
    return BuildWave(PcmFormat(channels, rate, bits), data, {});
}

}  // namespace pwtest
