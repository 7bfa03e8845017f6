// Bitmap fonts: the title's running text is drawn from glyph strips, wide
// bitmaps holding one row of character cells. A font records its name, its
// line height and where each character's cell lies in the strips; the strips
// themselves are the bitmap resources named after the font ("1d" normal,
// "2d" highlighted), of which one pair at a time is loaded.
#pragma once

#include <cstdint>

#include "core/QMCArchive.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "platform/gdi.h"

class QMCBitmapGlyph : public QMCObject {
public:
    QMCBitmapGlyph(std::uint8_t character, std::int32_t xOffset, std::int32_t width)
        : m_Char(character), m_XOffset(xOffset), m_Width(width) {}
    ~QMCBitmapGlyph() override;
    std::uint8_t m_Char;
    std::int32_t m_XOffset;
    std::int32_t m_Width;
};

class QMCBitmapFont : public QMCObject {
public:
    QMCBitmapFont() = default;
    ~QMCBitmapFont() override;
    QMCBitmapFont(const QMCBitmapFont&) = delete;
    QMCBitmapFont& operator=(const QMCBitmapFont&) = delete;

    // Name, line height, character count and the characters; 0 when the
    // record is cut short or a count or width makes no sense.
    QMCFlag Read(QMCArchive& archive);

    // Makes the strip holder hold this font's strips and takes their
    // handles for the draw that follows.
    void LoadStrips();
    // Sum of the cell widths of up to `length` characters (stops at a NUL);
    // characters without an entry add 0.
    std::int32_t MeasureText(const char* text, std::int32_t length) const;
    std::int32_t GetHeight() const { return m_Height; }
    std::int32_t GetMaxWidth() const;
    // Draws the text at the DC's current position (the top-left of the
    // first cell); cells that would not end left of `rect`'s right edge are
    // skipped while the position still advances.
    void DrawString(plat::HDC dc, const char* text, QMCFlag highlighted, const plat::RECT& rect);
    void DrawChar(plat::HDC dc, std::uint8_t character, QMCFlag highlighted, const plat::RECT& rect);
    // The first entry of the character; null when it has none.
    const QMCBitmapGlyph* FindGlyph(std::uint8_t character) const;

    const QMCString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    void SetHeight(std::int32_t height) { m_Height = height; }
    // Appends a character entry (0 when memory runs out).
    QMCFlag AddGlyph(std::uint8_t character, std::int32_t xOffset, std::int32_t width);
    std::int32_t GetGlyphCount() const { return m_Glyphs.GetCount(); }

private:
    void DrawCell(plat::HDC dc, plat::HDC memoryDC, std::uint8_t character, QMCFlag highlighted,
                  const plat::RECT& rect);

    QMCDibSection m_NormalStrip;     // handles of the holder's strips, not owned
    QMCDibSection m_HighlightStrip;
    QMCObList m_Glyphs;              // QMCBitmapGlyph, in stored order
    const QMCBitmapGlyph* m_First[256] = {};  // the first entry of each character
    std::int32_t m_Height = 0;
    QMCString m_Name;
};

class QMCBitmapFontList : public QMCObList {
public:
    ~QMCBitmapFontList() override;
    // 32-bit count, then each font; stops at the first font that fails and
    // answers the last status (1 for an empty list).
    QMCFlag Read(QMCArchive& archive);
    // The first font whose name equals the face name without regard to case.
    QMCBitmapFont* Find(const char* faceName);
};
