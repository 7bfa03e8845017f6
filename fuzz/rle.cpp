// The frame run-length decoders and the RLE8 decoder on arbitrary data.
// Layout: byte 0 picks the decoder, bytes 1-3 its parameters, the rest is
// the compressed stream. Destinations are exactly sized heap buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/QMCRunLength.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int which = data[0] % 5;
    const uint32_t a = data[1];
    const uint32_t b = data[2];
    const uint8_t key = data[3];
    const std::vector<uint8_t> stream(data + 4, data + size);  // exact size, so over-reads are caught
    switch (which) {
    case 0: {
        std::vector<uint8_t> out(a * 4);
        DecodeRun(stream.data(), stream.size(), out.size(), out.data());
        break;
    }
    case 1: {
        std::vector<uint8_t> out(a * 4);
        DecodeRunRows(stream.data(), stream.size(), out.size(), out.data(), b % 64);
        break;
    }
    case 2: {
        std::vector<uint8_t> out(a * 4);
        DecodeRunKeyed(stream.data(), stream.size(), out.size(), out.data(), key);
        break;
    }
    case 3: {
        std::vector<uint8_t> out(a * 4);
        DecodeRunRowsKeyed(stream.data(), stream.size(), out.size(), out.data(), b % 64, key);
        break;
    }
    default: {
        // RLE8: width a + 1, height b + 1; the image size may be short.
        const int32_t width = static_cast<int32_t>(a) + 1;
        const int32_t height = static_cast<int32_t>(b) + 1;
        const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
        const uint32_t imageSize = (key & 1) ? stride * height : stride * (height / 2);
        std::vector<uint8_t> out(imageSize);
        DecodeRle8(out.data(), width, height, stream.data(), stream.size(), imageSize, key & 2);
        break;
    }
    }
    return 0;
}
