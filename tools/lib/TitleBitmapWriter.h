// A small 8-bit picture in the title's palette, with the few drawing
// operations the sample builder needs (filled rectangles and circles, a
// frame, large block letters), written as a Windows bitmap file (.bmp or
// .dib: the file header, the info header, the 256-entry colour table and
// the bottom-up rows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwtools {

// The title palette: the ten static colours at each end, a 6 x 6 x 6 colour
// cube (levels 0, 51, 102, 153, 204, 255) and twenty greys between them.
struct PaletteEntry {
    std::uint8_t r, g, b;
};
const std::vector<PaletteEntry>& TitlePalette();
// The palette index of a cube colour (each level 0 to 5).
std::uint8_t CubeIndex(int r, int g, int b);

class TitleBitmap {
public:
    TitleBitmap(int width, int height, std::uint8_t background = 0);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    std::uint8_t At(int x, int y) const;
    void Set(int x, int y, std::uint8_t index);
    void FillRect(int left, int top, int right, int bottom, std::uint8_t index);
    void FrameRect(int left, int top, int right, int bottom, int thickness, std::uint8_t index);
    void FillCircle(int cx, int cy, int radius, std::uint8_t index);
    // Block letters of 5 x 7 cells, each cell `scale` pixels, one cell
    // between letters: A-Z (a-z drawn as the capitals), 0-9 and
    // - < > . , : ! ? ' /; any other character, a space among them, leaves
    // a blank letter's width.
    void DrawText(int x, int y, const std::string& text, int scale, std::uint8_t index);
    static int TextWidth(const std::string& text, int scale);

    // The file bytes; Write answers false when the file cannot be written.
    std::vector<std::uint8_t> FileBytes() const;
    bool Write(const std::string& path) const;

private:
    int m_Width;
    int m_Height;
    std::vector<std::uint8_t> m_Pixels;  // top-down rows
};

}  // namespace pwtools
