// The pixels of an 8-bit DIB section as the tests compare them.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/QMCDibSection.h"

namespace pwtest {

// The bitmap's rows, top row first, width bytes each (empty without bits).
inline std::vector<std::uint8_t> DibRows(const QMCDibSection& bitmap) {
    plat::BITMAPINFOHEADER h{};
    plat::BYTE* bits = GetDibBits(bitmap, &h);
    std::vector<std::uint8_t> out;
    if (bits == nullptr) return out;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int stride = (h.biWidth + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        const int row = h.biHeight < 0 ? y : height - 1 - y;
        out.insert(out.end(), bits + row * stride, bits + row * stride + h.biWidth);
    }
    return out;
}

}  // namespace pwtest
