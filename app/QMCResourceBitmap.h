// A bitmap resource of the program read in place: its header, colour table
// and bits (the resource may carry a file header in front, which is skipped).
// Used for the application palette's fallback and for the start-up splash.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

class QMCResourceBitmap {
public:
    explicit QMCResourceBitmap(int id);

    bool IsValid() const { return m_Info != nullptr; }
    std::int32_t GetWidth() const { return m_Info ? m_Info->bmiHeader.biWidth : 0; }
    std::int32_t GetHeight() const;
    // A palette of the colour table (256 entries for an 8-bit bitmap), null
    // when the bitmap has no table.
    plat::HPALETTE MakePalette() const;
    // Draws the bitmap at (x, y) of the DC.
    bool Draw(plat::HDC dc, int x, int y) const;

private:
    std::vector<std::uint8_t> m_Copy;
    const plat::BITMAPINFO* m_Info = nullptr;
    const std::uint8_t* m_Bits = nullptr;
    std::uint32_t m_Colours = 0;
};
