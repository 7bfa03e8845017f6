/*
 * Draws 8-bit palette pictures in memory and writes them as uncompressed BMP files. A TitleBitmap
 * holds one palette index per pixel, row by row from the top; its fill, frame, circle and text
 * calls all go through Set, which ignores pixels off the bitmap. TitlePalette builds the shared
 * 256-entry palette once, and CubeIndex maps six levels of red, green and blue onto its colour
 * cube. FileBytes turns the pixels into a BMP header, the palette and bottom-up padded rows, and
 * Write saves them.
 */
#include "tools/lib/TitleBitmapWriter.h"

#include <map>

#include "core/QMCByteOrder.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

namespace {

// Each entry holds the character itself, then seven rows of five columns, where '#' marks a lit
// cell.
const char* const kGlyphs[][8] = {
    {"A", " ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},
    {"B", "#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "},
    {"C", " ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"},
    {"D", "#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "},
    {"E", "#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"},
    {"F", "#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "},
    {"G", " ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"},
    {"H", "#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"},
    {"I", "#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"},
    {"J", "  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "},
    {"K", "#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"},
    {"L", "#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"},
    {"M", "#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"},
    {"N", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"},
    {"O", " ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},
    {"P", "#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "},
    {"Q", " ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"},
    {"R", "#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"},
    {"S", " ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "},
    {"T", "#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "},
    {"U", "#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "},
    {"V", "#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "},
    {"W", "#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"},
    {"X", "#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"},
    {"Y", "#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "},
    {"Z", "#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"},
    {"0", " ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "},
    {"1", "  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "},
    {"2", " ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"},
    {"3", "#### ", "    #", "    #", " ### ", "    #", "    #", "#### "},
    {"4", "#   #", "#   #", "#   #", "#####", "    #", "    #", "    #"},
    {"5", "#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "},
    {"6", " ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "},
    {"7", "#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "},
    {"8", " ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "},
    {"9", " ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "},
    {"-", "     ", "     ", "     ", "#####", "     ", "     ", "     "},
    {"<", "   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "},
    {">", " #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "},
    {".", "     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "},
    {",", "     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "},
    {":", "     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "},
    {"!", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "},
    {"?", " ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "},
    {"'", "  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "},
    {"/", "    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "},
};

// Looks the character up by a linear search on each entry's first string. Lowercase letters share
// the capital's glyph, and characters not in the table give nullptr.
const char* const* Glyph(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');  // drawn as the capital
    for (const auto& g : kGlyphs) {
        if (g[0][0] == c) return &g[1];
    }
    return nullptr;
}

}  // namespace

// Built on first use and then shared. The count is 10 fixed entries, 216 cube colours, 20 greys
// and 10 more, which makes exactly 256.
const std::vector<PaletteEntry>& TitlePalette() {
    static const std::vector<PaletteEntry> palette = [] {
        std::vector<PaletteEntry> p = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                       {0, 0, 128},   {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                       {192, 220, 192}, {166, 202, 240}};
        // Six levels for each channel; the loops take blue fastest, which matches the r × 36 + g ×
        // 6 + b order in CubeIndex.
        const int levels[] = {0, 51, 102, 153, 204, 255};
        for (int r : levels)
            for (int g : levels)
                for (int b : levels) p.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
        // The greys run from 8 up to 236 in steps of 12.
        for (int i = 0; i < 20; ++i) {
            const auto v = static_cast<std::uint8_t>(8 + 12 * i);
            p.push_back({v, v, v});
        }
        const PaletteEntry high[] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                     {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                     {0, 255, 255},   {255, 255, 255}};
        for (const PaletteEntry& e : high) p.push_back(e);
        return p;
    }();
    return palette;
}

// Each channel takes 0 to 5. CubeIndex(5, 5, 5) = 10 + 180 + 30 + 5 = 225, which holds (255, 255,
// 255); values outside 0 to 5 land outside the cube.
std::uint8_t CubeIndex(int r, int g, int b) { return static_cast<std::uint8_t>(10 + r * 36 + g * 6 + b); }

TitleBitmap::TitleBitmap(int width, int height, std::uint8_t background)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<std::size_t>(width) * height, background) {}

// Reads off the bitmap return index 0.
std::uint8_t TitleBitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return 0;
    return m_Pixels[static_cast<std::size_t>(y) * m_Width + x];
}

void TitleBitmap::Set(int x, int y, std::uint8_t index) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    m_Pixels[static_cast<std::size_t>(y) * m_Width + x] = index;
}

// Right and bottom are exclusive, so (0, 0, 3, 1) fills three pixels.
void TitleBitmap::FillRect(int left, int top, int right, int bottom, std::uint8_t index) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) Set(x, y, index);
}

// Four bands of thickness t lie inside the rectangle; the corners are filled twice.
void TitleBitmap::FrameRect(int left, int top, int right, int bottom, int t, std::uint8_t index) {
    FillRect(left, top, right, top + t, index);
    FillRect(left, bottom - t, right, bottom, index);
    FillRect(left, top, left + t, bottom, index);
    FillRect(right - t, top, right, bottom, index);
}

// The disc includes its boundary, so it is 2 × radius + 1 pixels across.
void TitleBitmap::FillCircle(int cx, int cy, int radius, std::uint8_t index) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius) Set(cx + x, cy + y, index);
}

// Each character takes 6 cells, minus one trailing cell of gap: "NOTE" at scale 2 is 4 × 12 − 2 =
// 46 pixels.
int TitleBitmap::TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

// Each glyph cell becomes a scale by scale square.
void TitleBitmap::DrawText(int x, int y, const std::string& text, int scale, std::uint8_t index) {
    for (char c : text) {
        if (const char* const* rows = Glyph(c)) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (rows[row][col] == '#') FillRect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                                        y + (row + 1) * scale, index);
        }
        // The pen advances even for characters without a glyph, so they leave a blank of one
        // character's width.
        x += 6 * scale;
    }
}

// Builds a bottom-up, 8-bit, uncompressed BMP in memory.
std::vector<std::uint8_t> TitleBitmap::FileBytes() const {
    // BMP rows are padded to a multiple of 4 bytes, so width 30 gives a stride of 32 with 2
    // padding bytes.
    const std::uint32_t stride = (static_cast<std::uint32_t>(m_Width) + 3u) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(m_Height);
    // The 14-byte file header, the 40-byte info header and 256 four-byte palette entries put the
    // pixels at offset 1078.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    QMCByteOrder::AppendLE32(out, offset + imageSize);
    QMCByteOrder::AppendLE32(out, 0);
    QMCByteOrder::AppendLE32(out, offset);
    QMCByteOrder::AppendLE32(out, 40);
    QMCByteOrder::AppendLE32(out, static_cast<std::uint32_t>(m_Width));
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
    // the last row.
    QMCByteOrder::AppendLE32(out, static_cast<std::uint32_t>(m_Height));
    QMCByteOrder::AppendLE16(out, 1);
    QMCByteOrder::AppendLE16(out, 8);
    QMCByteOrder::AppendLE32(out, 0);
    QMCByteOrder::AppendLE32(out, imageSize);
    QMCByteOrder::AppendLE32(out, 0);
    QMCByteOrder::AppendLE32(out, 0);
    QMCByteOrder::AppendLE32(out, 256);
    QMCByteOrder::AppendLE32(out, 256);
    // Palette entries go out in blue, green, red order, followed by a zero byte.
    for (const PaletteEntry& e : TitlePalette()) {
        out.push_back(e.b);
        out.push_back(e.g);
        out.push_back(e.r);
        out.push_back(0);
    }
    for (int y = m_Height - 1; y >= 0; --y) {
        for (int x = 0; x < m_Width; ++x) out.push_back(At(x, y));
        for (std::uint32_t pad = static_cast<std::uint32_t>(m_Width); pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

// Returns whatever WriteFileBytes reports for writing the bytes that FileBytes builds.
bool TitleBitmap::Write(const std::string& path) const {
    return WriteFileBytes(path, FileBytes());
}

}  // namespace pwtools
