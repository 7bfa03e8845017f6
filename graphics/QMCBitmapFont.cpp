// Bitmap fonts: reading, measuring and drawing cells from the glyph strips.
#include "graphics/QMCBitmapFont.h"

#include <algorithm>
#include <climits>
#include <new>

#include "graphics/QMCTextServices.h"
#include "platform/debug.h"

using plat::debug::Channel;

namespace {
// Cell widths from the data, made safe to add up and to copy.
std::int64_t CellWidth(const QMCBitmapGlyph& g) { return std::clamp<std::int64_t>(g.m_Width, 0, 32767); }
}  // namespace

QMCBitmapGlyph::~QMCBitmapGlyph() = default;

QMCBitmapFont::~QMCBitmapFont() = default;

// Reads the name, the height and a glyph count, then each glyph's character byte, x offset and
// width. It stops at the first short read or failed allocation and answers the Fail result. Glyphs
// added before a failure stay in the font. A negative count is refused; a count of zero answers 1
// with no glyphs.
QMCFlag QMCBitmapFont::Read(QMCArchive& archive) {
    std::int32_t count = 0;
    archive.ReadString(m_Name);
    archive.ReadInt32(m_Height).ReadInt32(count);
    if (archive.Fail() || count < 0)
        return plat::debug::Fail(Channel::Graphics, "bitmap font: header unreadable or glyph count %d", count);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t character = 0;
        std::int32_t xOffset = 0, width = 0;
        archive.ReadByte(character).ReadInt32(xOffset).ReadInt32(width);
        if (archive.Fail())
            return plat::debug::Fail(Channel::Graphics, "bitmap font %s: glyph %d of %d cut short", m_Name.GetData(),
                                     i + 1, count);
        if (!AddGlyph(character, xOffset, width))
            return plat::debug::Fail(Channel::Graphics, "bitmap font %s: no memory for its glyphs", m_Name.GetData());
    }
    return 1;
}

// The list takes the glyph; it is deleted here only when the list cannot add it.
QMCFlag QMCBitmapFont::AddGlyph(std::uint8_t character, std::int32_t xOffset, std::int32_t width) {
    auto* g = new (std::nothrow) QMCBitmapGlyph(character, xOffset, width);
    if (g == nullptr) return 0;
    if (!m_Glyphs.AddTail(g)) {
        delete g;
        return 0;
    }
    // Only the first glyph of a character is found. A later duplicate stays in m_Glyphs, and
    // GetMaxWidth counts it, but it is never measured or drawn.
    if (m_First[character] == nullptr) m_First[character] = g;
    return 1;
}

const QMCBitmapGlyph* QMCBitmapFont::FindGlyph(std::uint8_t character) const { return m_First[character]; }

void QMCBitmapFont::LoadStrips() {
    // The holder keeps one pair at a time and deletes it when another font
    // loads its own, so the handles are taken afresh for every draw rather
    // than kept from an earlier one.
    QMCFontStrips& strips = CurrentFontStrips();
    strips.Ensure(m_Name.GetData());
    m_NormalStrip = strips.GetNormalStrip();
    m_HighlightStrip = strips.GetHighlightStrip();
}

// Sums the clamped widths of at most `length` characters, stopping at a NUL. Characters without a
// glyph add nothing, and a length of zero or less gives 0. For example, widths 40000 and -5 clamp
// to 32767 and 0, giving 32767.
std::int32_t QMCBitmapFont::MeasureText(const char* text, std::int32_t length) const {
    if (text == nullptr) return 0;
    std::int64_t width = 0;
    for (std::int32_t i = 0; i < length && text[i] != '\0'; ++i) {
        if (const QMCBitmapGlyph* g = FindGlyph(static_cast<std::uint8_t>(text[i]))) width += CellWidth(*g);
        // Checking after each addition keeps the 64-bit sum from being cast out of int range; the
        // answer saturates at INT32_MAX.
        if (width > INT32_MAX) return INT32_MAX;
    }
    return static_cast<std::int32_t>(width);
}

// Answers the widest clamped width of every glyph in the list, or 0 with none. Each width is at
// most 32767, so the cast is exact.
std::int32_t QMCBitmapFont::GetMaxWidth() const {
    std::int64_t widest = 0;
    for (const QMCObListNode* n = m_Glyphs.GetNodeAt(0); n != nullptr; n = n->m_Next)
        widest = std::max(widest, CellWidth(*static_cast<const QMCBitmapGlyph*>(n->m_Object)));
    return static_cast<std::int32_t>(widest);
}

// One memory DC serves every cell. Each cell starts at the DC's current position and moves it
// right, so the string runs left to right. If the memory DC cannot be made, nothing is copied but
// the position still advances.
void QMCBitmapFont::DrawString(plat::HDC dc, const char* text, QMCFlag highlighted, const plat::RECT& rect) {
    if (dc == nullptr || text == nullptr) return;
    LoadStrips();
    plat::HDC memoryDC = plat::CreateCompatibleDC(dc);
    for (const char* p = text; *p != '\0'; ++p) DrawCell(dc, memoryDC, static_cast<std::uint8_t>(*p), highlighted, rect);
    if (memoryDC != nullptr) plat::DeleteDC(memoryDC);
}

void QMCBitmapFont::DrawChar(plat::HDC dc, std::uint8_t character, QMCFlag highlighted, const plat::RECT& rect) {
    if (dc == nullptr) return;
    LoadStrips();
    plat::HDC memoryDC = plat::CreateCompatibleDC(dc);
    DrawCell(dc, memoryDC, character, highlighted, rect);
    if (memoryDC != nullptr) plat::DeleteDC(memoryDC);
}

void QMCBitmapFont::DrawCell(plat::HDC dc, plat::HDC memoryDC, std::uint8_t character, QMCFlag highlighted,
                             const plat::RECT& rect) {
    const QMCBitmapGlyph* g = FindGlyph(character);
    if (g == nullptr) return;
    plat::POINT p;
    plat::GetCurrentPositionEx(dc, &p);
    const std::int64_t width = CellWidth(*g);
    const QMCDibSection& strip = highlighted ? m_HighlightStrip : m_NormalStrip;
    // A cell is copied only when its right edge lies strictly left of rect.right. For example, x
    // 90 with width 10 and right 100 gives 100 < 100, which is false, so only the position moves.
    if (static_cast<std::int64_t>(p.x) + width < rect.right && !strip.IsNull() && memoryDC != nullptr) {
        const int stripWidth = BitmapWidth(strip);
        const int stripHeight = BitmapHeight(strip);
        // A cell outside the strip has nothing to copy.
        if (g->m_XOffset >= 0 && g->m_XOffset < stripWidth && width > 0) {
            // Clips the copy to the strip: offset 120 and width 20 in a 128-wide strip copies 8
            // columns.
            const int copyWidth = static_cast<int>(std::min<std::int64_t>(width, stripWidth - g->m_XOffset));
            plat::HGDIOBJ old = plat::SelectObject(memoryDC, strip.m_Handle);
            plat::BitBlt(dc, p.x, p.y, copyWidth, stripHeight, memoryDC, g->m_XOffset, 0, plat::SRCCOPY);
            // Restores the DC's previous object before the DC is deleted.
            if (old != nullptr) plat::SelectObject(memoryDC, old);
        }
    }
    // Advances by the full clamped width even when nothing was copied, capped at INT32_MAX.
    plat::MoveToEx(dc, static_cast<int>(std::min<std::int64_t>(p.x + width, INT32_MAX)), p.y, nullptr);
}

QMCBitmapFontList::~QMCBitmapFontList() = default;

// Reads fonts in order. A font that fails to read or cannot be added is deleted, reading stops,
// and the fonts already added stay. A count of zero or less answers 1 with no fonts; a failed
// allocation answers 0 without a message.
QMCFlag QMCBitmapFontList::Read(QMCArchive& archive) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    if (archive.Fail()) return plat::debug::Fail(Channel::Graphics, "bitmap font list: count cut short");
    QMCFlag status = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        auto* font = new (std::nothrow) QMCBitmapFont;
        if (font == nullptr) return 0;
        status = font->Read(archive);
        if (!status || !AddTail(font)) {
            delete font;
            return plat::debug::Fail(Channel::Graphics, "bitmap font list: font %d of %d unreadable", i + 1, count);
        }
    }
    return status;
}

// Answers the first font in list order whose name IsEqual the face, or null for a null name or no
// match.
QMCBitmapFont* QMCBitmapFontList::Find(const char* faceName) {
    if (faceName == nullptr) return nullptr;
    const QMCBaseString face(faceName);
    for (QMCObListNode* n = m_Head; n != nullptr; n = n->m_Next) {
        auto* f = static_cast<QMCBitmapFont*>(n->m_Object);
        if (f->GetName().IsEqual(face)) return f;
    }
    return nullptr;
}
