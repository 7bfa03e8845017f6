// PNG decoding with libpng into 8-bit rows in the application palette.
//
// Palette images keep their own indexes (they are prepared in the
// application palette); grey images keep their grey levels as indexes;
// true-colour images (with or without alpha, with or without a suggested
// palette) are reduced to the nearest colours of the application palette.
// Depths below 8 are unpacked to one byte per pixel, 16-bit samples cut to
// 8 and alpha dropped, so every row written is exactly one byte per pixel
// and never wider than the surface's stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/QMCImageSurface.h"
#include "platform/gdi_types.h"

// Statuses of a decode: 0 success, else the first failure.
enum : int {
    kPngOk = 0,
    kPngNoMemory = 1,     // libpng structures, the surface or the row table
    kPngBadData = 2,      // libpng refused the data (truncated, damaged)
    kPngUnsupported = 3,  // a layout that would not give one byte per pixel, or too large
};

// Reads up to `count` bytes; answers the number read.
using QMCPngRead = std::size_t (*)(void* context, plat::BYTE* buffer, std::size_t count);

// Decodes a whole PNG through `maker`. `appPalette` holds the 256 entries
// that true-colour images are reduced to.
int DecodePng(QMCPngRead read, void* context, QMCImageSurfaceMaker& maker, const plat::PALETTEENTRY* appPalette);

// The header chunks of a PNG, read up to the first image data.
struct QMCPngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0;
    int bitDepth = 0;
    int paletteCount = 0;  // entries of the palette chunk (at most 256), 0 when none
    plat::PALETTEENTRY palette[256] = {};
};
int ReadPngHeader(QMCPngRead read, void* context, QMCPngHeader& header);

// A reader over bytes in memory.
struct QMCPngMemorySource {
    const plat::BYTE* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    static std::size_t Read(void* context, plat::BYTE* buffer, std::size_t count);
};
