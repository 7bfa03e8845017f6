// Text elements and the glyph element of a font.
#include "graphics/QMCGlyph.h"

#include "graphics/QMCCanvas.h"
#include "graphics/QMCCharSet.h"
#include "graphics/QMCFont.h"

QMCTextElement::~QMCTextElement() = default;
QMCFont* QMCTextElement::GetFontRef() { return nullptr; }
QMCFlag QMCTextElement::Encode(char*, std::int32_t) { return 0; }
std::int32_t QMCTextElement::GetUnicode() { return -1; }
QMCFlag QMCTextElement::CanBreakBefore() { return 1; }
QMCFlag QMCTextElement::CanBreakAfter() { return 1; }
std::int32_t QMCTextElement::Reserved12() { return 0; }

QMCGlyph::~QMCGlyph() = default;

// Measured on the scratch canvas with the glyph's own font as port font, so
// that width, ascent, descent and drawing all use the same font.
std::int32_t QMCGlyph::GetWidth() {
    QMCOffscreenCanvas* scratch = GetScratchCanvas();
    char buffer[2];
    if (scratch == nullptr || m_Font == nullptr || !Encode(buffer, sizeof buffer)) return 0;
    QMCDrawState state(scratch);
    scratch->GetPort().SetFont(m_Font);
    return scratch->GetTextWidth(buffer, 1);
}

namespace {

// Ascent and descent of the font on the scratch canvas; both 0 without a
// scratch canvas or a font.
void ScratchMetrics(QMCFont* font, std::int16_t& ascent, std::int16_t& descent) {
    ascent = descent = 0;
    QMCOffscreenCanvas* scratch = GetScratchCanvas();
    if (scratch == nullptr || font == nullptr) return;
    QMCDrawState state(scratch);
    scratch->GetPort().SetFont(font);
    std::int16_t leading, maxWidth;
    scratch->GetTextMetrics(ascent, descent, leading, maxWidth);
}

}  // namespace

std::int32_t QMCGlyph::GetAscent() {
    std::int16_t ascent, descent;
    ScratchMetrics(m_Font, ascent, descent);
    return ascent;
}

std::int32_t QMCGlyph::GetDescent() {
    std::int16_t ascent, descent;
    ScratchMetrics(m_Font, ascent, descent);
    return descent;
}

QMCFlag QMCGlyph::Draw(QMCCanvas* canvas, std::int32_t x, std::int32_t y) {
    char buffer[2];
    if (canvas == nullptr || m_Font == nullptr || !Encode(buffer, sizeof buffer)) return 0;
    QMCDrawState state(canvas);
    canvas->GetPort().SetFont(m_Font);
    return canvas->DrawTextAt(x, y, buffer, 1);
}

QMCFont* QMCGlyph::GetFontRef() { return m_Font != nullptr ? m_Font->GetFontRef() : nullptr; }

QMCFlag QMCGlyph::Encode(char* buffer, std::int32_t size) {
    if (m_Font == nullptr || m_Font->GetCharSet() == nullptr) return 0;
    return m_Font->GetCharSet()->Encode(buffer, size, m_Code);
}

std::int32_t QMCGlyph::GetUnicode() {
    if (m_Font == nullptr || m_Font->GetCharSet() == nullptr) return -1;
    return m_Font->GetCharSet()->ToUnicode(m_Code);
}

QMCFlag QMCGlyph::CanBreakBefore() {
    const std::int32_t u = GetUnicode();
    return (u == 0x20 || u == 0x28) ? 1 : 0;
}

QMCFlag QMCGlyph::CanBreakAfter() {
    const std::int32_t u = GetUnicode();
    return (u == 0x20 || u == 0x29 || u == 0x2D || u == 0xAD) ? 1 : 0;
}
