// A picture made elsewhere, put into the title's palette.
//
// pw32 takes a .dib picture's pixels as indexes of the title's palette and
// never looks at the file's own colour table, so a picture saved by a paint
// program or by ImageMagick (with a table of its own colours) comes out in
// other colours. ReadTitlePicture reads such a file and gives every pixel
// the index of the nearest colour of the title's palette; the TitleBitmap
// it fills writes a .dib that pw32 draws as it looks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

struct PictureMapping {
    // The title's see-through index (the page data's transparent colour,
    // 255 unless the title's writer sets another): no colour is mapped onto
    // it, so a picture drawn see-through keeps all its pixels...
    int transparentIndex = 255;
    // ...except those of exactly this colour, which get that index.
    std::optional<PaletteEntry> transparentColour;
};

// The index of the title palette's colour nearest to the colour (squared
// distance, the lowest index among equals), never `skip`.
std::uint8_t NearestTitleIndex(PaletteEntry colour, int skip = 255);

// Reads a Windows bitmap file (.bmp or .dib, as ImageMagick writes with
// `BMP3:`): 1, 4 or 8 bits per pixel with its own colour table, uncompressed
// or 8-bit RLE; 24 or 32 bits uncompressed (32 also with the standard bit
// fields). False with the reason in `error` for any other file or one that
// is cut short or damaged.
bool ReadTitlePicture(const std::string& path, TitleBitmap& picture, std::string* error = nullptr,
                      const PictureMapping& mapping = {});
bool ReadTitlePicture(const std::vector<std::uint8_t>& file, TitleBitmap& picture, std::string* error = nullptr,
                      const PictureMapping& mapping = {});

}  // namespace pwtools
