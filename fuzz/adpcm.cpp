// Fuzz target: Microsoft ADPCM blocks of any content: the first byte picks
// the channel count (1 or 2) and the next two the block size; the rest is
// cut into blocks of that size (the last one short) and decoded, with and
// without a samples-per-block limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int channels = 1 + (data[0] & 1);
    const std::size_t block = 1 + (static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8));
    const std::vector<std::uint8_t> body(data + 3, data + size);  // exact size, so over-reads are caught
    std::vector<std::int16_t> out(plat::adpcm::SamplesInBlock(block, channels) * 2 + 4);
    for (std::size_t at = 0; at < body.size(); at += block) {
        const std::size_t n = std::min(block, body.size() - at);
        plat::adpcm::DecodeBlock({body.data() + at, n}, channels, 0, out.data());
        plat::adpcm::DecodeBlock({body.data() + at, n}, channels, data[0] >> 1U, out.data());
    }
    return 0;
}
