/*
 * Reads a Windows bitmap, from bytes in memory or from a file on disk, into a TitleBitmap whose
 * every pixel is an index of the title palette. The byte reader checks the two headers and loads
 * the colour table or the bit-field masks. For RLE8 data it first decodes the rows into a
 * bottom-up buffer. It then walks the rows top to bottom, turns each pixel into red, green and
 * blue, and maps that colour through one Mapper shared by the whole picture. The path overload
 * only loads the file and puts the path in front of the reason.
 */
#include "tools/lib/TitlePicture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>

#include "core/QMCByteOrder.h"
#include "graphics/QMCRunLength.h"

namespace pwtools {

namespace {

using QMCByteOrder::ReadLE16;
using QMCByteOrder::ReadLE32;

// Values of the info header's compression field: BI_RGB, BI_RLE8 and BI_BITFIELDS in the Windows
// headers.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kBitFields = 3;
// Larger pictures than a screen of the time are refused, not read.
constexpr std::int64_t kMaxSide = 16384;
// The area limit is separate from the side limit: 16384 x 1024 is exactly 4096 x 4096 pixels and
// passes, while 16384 x 1025 is refused.
constexpr std::int64_t kMaxPixels = 4096 * 4096;

// Always answers false, so every check can end with `return Fail(...)`; the reason is stored only
// when a string was given.
bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

// Squared RGB distance. The largest value, 3 x 255 x 255 = 195075, fits easily in an int.
int Distance(PaletteEntry a, PaletteEntry b) {
    const int r = a.r - b.r;
    const int g = a.g - b.g;
    const int bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}

// Picks the index of each colour once.
class Mapper {
public:
    explicit Mapper(const PictureMapping& mapping) : m_Mapping(mapping) {}
    // The key packs the colour into 24 bits, so (255, 128, 0) becomes 0xFF8000. Only an exact
    // match of transparentColour gets transparentIndex. Every other colour goes to the nearest
    // entry with that index skipped, so an ordinary pixel never turns see-through.
    std::uint8_t operator()(PaletteEntry c) {
        const std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        auto found = m_Known.find(key);
        if (found != m_Known.end()) return found->second;
        const std::optional<PaletteEntry>& see = m_Mapping.transparentColour;
        const bool transparent = see && see->r == c.r && see->g == c.g && see->b == c.b;
        const std::uint8_t index = transparent ? static_cast<std::uint8_t>(m_Mapping.transparentIndex)
                                               : NearestTitleIndex(c, m_Mapping.transparentIndex);
        m_Known.emplace(key, index);
        return index;
    }

private:
    // Held by reference, so the mapping must outlive the Mapper; in ReadTitlePicture it is the
    // caller's argument.
    const PictureMapping& m_Mapping;
    std::unordered_map<std::uint32_t, std::uint8_t> m_Known;
};

// The 8 bits of a channel held under `mask` (a run of set bits).
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // Without this check a zero mask would make the shift loop run forever and the division fail.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const std::uint32_t max = mask >> shift;
    // Scales the field to 0..255 with rounding. For a 5-bit mask 0x7C00: shift is 10 and max is
    // 31, so a field of 16 gives (16 x 255 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255u + max / 2) / max);
}

}  // namespace

// A linear scan over the whole palette. The strict `<` keeps the lowest index among equal
// distances. A `skip` outside 0..255 skips nothing.
std::uint8_t NearestTitleIndex(PaletteEntry colour, int skip) {
    const std::vector<PaletteEntry>& palette = TitlePalette();
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        if (i == skip) continue;
        const int d = Distance(colour, palette[static_cast<std::size_t>(i)]);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<std::uint8_t>(best);
}

bool ReadTitlePicture(const std::vector<std::uint8_t>& file, TitleBitmap& picture, std::string* error,
                      const PictureMapping& mapping) {
    const std::span<const std::uint8_t> bytes(file);
    // At least the 14-byte file header and a 40-byte info header must be present, so every fixed
    // read up to offset 50 stays inside the file.
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M')
        return Fail(error, "not a Windows bitmap file (no \"BM\" header)");
    const std::uint32_t bitsAt = ReadLE32(bytes, 10);
    const std::uint32_t headerSize = ReadLE32(bytes, 14);
    // Since the file holds at least 54 bytes here, `file.size() - 14` cannot wrap around.
    if (headerSize < 40 || headerSize > file.size() - 14)
        return Fail(error, "an info header of " + std::to_string(headerSize) + " bytes (40 or more are read)");
    const auto width = static_cast<std::int32_t>(ReadLE32(bytes, 18));
    const auto signedHeight = static_cast<std::int32_t>(ReadLE32(bytes, 22));
    const std::uint16_t bitCount = ReadLE16(bytes, 28);
    const std::uint32_t compression = ReadLE32(bytes, 30);
    const std::uint32_t clrUsed = ReadLE32(bytes, 46);
    const bool topDown = signedHeight < 0;
    // Negating in 64 bits keeps a height of INT32_MIN from overflowing.
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(signedHeight) : signedHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels)
        return Fail(error, "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                               " pixels (1 to 16384 each way, at most 4096x4096 in all)");
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool known = (paletted && compression == kRgb) || (bitCount == 8 && compression == kRle8) ||
                       (bitCount == 24 && compression == kRgb) ||
                       (bitCount == 32 && (compression == kRgb || compression == kBitFields));
    if (!known)
        return Fail(error, std::to_string(bitCount) + " bits per pixel with compression " +
                               std::to_string(compression) +
                               " (read: 1, 4 or 8 bits, 8 also RLE8, 24 or 32 bits; save it with ImageMagick as "
                               "BMP3:NAME.bmp)");
    // RLE8 data is only defined for bottom-up pictures.
    if (compression == kRle8 && topDown) return Fail(error, "RLE8 data of a top-down picture");

    // The colour table (paletted pictures) or the bit fields.
    std::vector<PaletteEntry> table;
    std::uint32_t masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    const std::size_t tableAt = 14 + std::size_t{headerSize};
    if (paletted) {
        // A count of 0, or one above what the bit depth can index, means the full table. A 4-bit
        // picture with clrUsed 0 or 20 reads 16 entries; with clrUsed 5 it reads 5.
        const std::size_t entries = clrUsed == 0 || clrUsed > (1u << bitCount) ? (1u << bitCount) : clrUsed;
        // Dividing rather than multiplying keeps a huge entry count from overflowing. Each entry
        // is stored blue, green, red, reserved.
        if (file.size() < tableAt || (file.size() - tableAt) / 4 < entries)
            return Fail(error, "its colour table is cut short");
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = file.data() + tableAt + i * 4;
            table.push_back(PaletteEntry{e[2], e[1], e[0]});
        }
    } else if (compression == kBitFields) {
        // In the info header from version 4 on, else just after it.
        const std::size_t at = headerSize >= 52 ? 14 + 40 : tableAt;
        if (file.size() < at + 12) return Fail(error, "its bit fields are cut short");
        for (int i = 0; i < 3; ++i) masks[i] = ReadLE32(bytes, at + 4 * static_cast<std::size_t>(i));
    }
    // A start inside the file guarantees that `available` is at least 1.
    if (bitsAt >= file.size()) return Fail(error, "no pixel data (it would start at byte " + std::to_string(bitsAt) + ")");

    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::uint8_t* bits = file.data() + bitsAt;
    const std::size_t available = file.size() - bitsAt;
    std::vector<std::uint8_t> decoded;  // RLE8 rows, bottom-up
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 4 bits need 40 bits, stored in 8
    // bytes.
    std::size_t stride = ((w * bitCount + 31) / 32) * 4;
    if (compression == kRle8) {
        // The decoded rows hold one byte per pixel, padded the same way: a width of 10 gives a
        // stride of 12.
        stride = (w + 3) & ~std::size_t{3};
        decoded.assign(stride * h, 0);
        // A zero result from DecodeRle8 is taken as failure.
        if (DecodeRle8(decoded.data(), width, static_cast<std::int32_t>(height), bits, available,
                       static_cast<std::uint32_t>(decoded.size()), 0) == 0)
            return Fail(error, "its RLE8 data ends before the picture does or runs past it");
        bits = decoded.data();
    } else if (available / stride < h) {
        return Fail(error, "its pixel data is cut short (" + std::to_string(available) + " of " +
                               std::to_string(stride * h) + " bytes)");
    }

    Mapper map(mapping);
    TitleBitmap out(width, static_cast<int>(height));
    for (std::size_t y = 0; y < h; ++y) {
        // A bottom-up file stores the last row first, so picture row y is read from stored row h -
        // 1 - y.
        const std::uint8_t* row = bits + (topDown ? y : h - 1 - y) * stride;
        for (std::size_t x = 0; x < w; ++x) {
            PaletteEntry colour{};
            if (paletted) {
                const std::size_t bit = x * bitCount;
                // Pixels are packed from the high bit down. At 4 bits, x = 3 is bit 12: byte 1,
                // shifted by 8 - 4 - 4 = 0, which is the low nibble. At 1 bit, x = 0 is shifted by
                // 7.
                const unsigned value = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1u);
                // A table shortened by clrUsed can be smaller than the bit depth allows, so a
                // pixel value may point past its end.
                if (value >= table.size())
                    return Fail(error, "pixel " + std::to_string(x) + "," + std::to_string(y) + " is colour " +
                                           std::to_string(value) + " of a table of " + std::to_string(table.size()));
                colour = table[value];
            } else if (bitCount == 24) {
                const std::uint8_t* p = row + x * 3;
                colour = PaletteEntry{p[2], p[1], p[0]};
            } else {
                const std::uint32_t p = ReadLE32(std::span<const std::uint8_t>(row + x * 4, 4));
                colour = PaletteEntry{Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2])};
            }
            out.Set(static_cast<int>(x), static_cast<int>(y), map(colour));
        }
    }
    // The caller's picture is replaced only here, so any failure above leaves it as it was.
    picture = std::move(out);
    return true;
}

bool ReadTitlePicture(const std::string& path, TitleBitmap& picture, std::string* error,
                      const PictureMapping& mapping) {
    // Each reason names the file, so that a builder reading many says which
    // one it could not take, and why (a file missing and one that may not
    // be read are told apart).
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return Fail(error, path + ": cannot be opened: " + std::strerror(errno));
    std::vector<std::uint8_t> file;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) file.insert(file.end(), buffer, buffer + got);
    // errno is taken before fclose, which may change it.
    const int readError = std::ferror(in) != 0 ? errno : 0;
    std::fclose(in);
    if (readError != 0) return Fail(error, path + ": cannot be read: " + std::strerror(readError));
    std::string why;
    if (ReadTitlePicture(file, picture, &why, mapping)) return true;
    return Fail(error, path + ": " + why);
}

}  // namespace pwtools
