// The canvas's GDI text operations: drawing at a baseline point, measuring,
// the font's metrics and text aligned in a rectangle.
#include <cstring>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCFont.h"
#include "platform/gdi_text.h"

namespace {
// Resolves the character count: 0 for a null text, strlen for a negative length, otherwise the
// length as given. For example ("abc", -1) gives 3 and ("abc", 2) gives 2.
std::int32_t LengthOf(const char* text, std::int32_t length) {
    if (text == nullptr) return 0;
    return length < 0 ? static_cast<std::int32_t>(std::strlen(text)) : length;
}
}  // namespace

// Returns 1 when TextOutA succeeds and 0 otherwise, which includes having no DC or no text. The
// point goes through ToDevice between BeginDraw and EndDraw, so callers pass canvas coordinates.
QMCFlag QMCCanvas::DrawTextAt(std::int32_t x, std::int32_t y, const char* text, std::int32_t length) {
    length = LengthOf(text, length);
    if (m_DC == nullptr || text == nullptr) return 0;
    BeginDraw();
    const QMCPoint p = ToDevice(QMCPoint(x, y));
    QMCFlag ok = 0;
    // The Select result is held in a local so it lasts across the TextOutA call. With no port
    // font, the text goes out in whatever font and colours the DC already has.
    if (QMCFont* font = m_Port.GetFont()) {
        QMCFontSelection selection =
            font->Select(m_DC, m_Port.GetTextColour(), m_Port.GetBackColour(), m_Port.GetTransparentBack());
        ok = plat::TextOutA(m_DC, p.x, p.y, text, length) ? 1 : 0;
    } else {
        ok = plat::TextOutA(m_DC, p.x, p.y, text, length) ? 1 : 0;
    }
    EndDraw();
    return ok;
}

std::int32_t QMCCanvas::GetTextWidth(const char* text, std::int32_t length) {
    length = LengthOf(text, length);
    if (m_DC == nullptr || text == nullptr) return 0;
    QMCFont* font = m_Port.GetFont();
    // The font is selected only when it has a handle, and previous stays null otherwise. The check
    // after measuring therefore puts the old object back only when a selection was made.
    plat::HGDIOBJ previous = (font != nullptr && font->GetHandle() != nullptr)
                                 ? plat::SelectObject(m_DC, font->GetHandle())
                                 : nullptr;
    plat::SIZE size;
    const bool ok = plat::GetTextExtentPoint32A(m_DC, text, length, &size);
    if (previous != nullptr) plat::SelectObject(m_DC, previous);
    return ok ? size.cx : 0;
}

void QMCCanvas::GetTextMetrics(std::int16_t& ascent, std::int16_t& descent, std::int16_t& externalLeading,
                               std::int16_t& maxCharWidth) {
    // The outputs are zeroed first, so having no DC or a failed GetTextMetricsA leaves all four at
    // 0.
    ascent = descent = externalLeading = maxCharWidth = 0;
    if (m_DC == nullptr) return;
    QMCFont* font = m_Port.GetFont();
    plat::HGDIOBJ previous = (font != nullptr && font->GetHandle() != nullptr)
                                 ? plat::SelectObject(m_DC, font->GetHandle())
                                 : nullptr;
    plat::TEXTMETRICA tm;
    if (plat::GetTextMetricsA(m_DC, &tm)) {
        ascent = static_cast<std::int16_t>(tm.tmAscent);
        descent = static_cast<std::int16_t>(tm.tmDescent);
        externalLeading = static_cast<std::int16_t>(tm.tmExternalLeading);
        maxCharWidth = static_cast<std::int16_t>(tm.tmMaxCharWidth);
    }
    if (previous != nullptr) plat::SelectObject(m_DC, previous);
}

QMCFlag QMCCanvas::DrawTextInRect(const QMCRect& rect, const char* text, std::int32_t length, std::int32_t hAlign,
                                  std::int32_t vAlign) {
    length = LengthOf(text, length);
    const std::int32_t w = GetTextWidth(text, length);
    std::int16_t ascent, descent, leading, maxWidth;
    GetTextMetrics(ascent, descent, leading, maxWidth);
    // Half the external leading goes above and half below, rounded down. With ascent 12, descent 4
    // and leading 2, the line takes 13 above the baseline y and 5 below it.
    const std::int32_t above = ascent + leading / 2;
    const std::int32_t below = descent + leading / 2;
    std::int32_t x = rect.left;
    // hAlign 1 centres, 2 aligns right, and any other value keeps the left edge. With a rectangle
    // from 0 to 100 and w 60, centring gives x 20.
    if (hAlign == 1) x = (rect.left + rect.right - w) / 2;
    else if (hAlign == 2) x = rect.right - w;
    std::int32_t y = rect.top + above;
    // vAlign 1 centres the line's full height and adds back the part above, 2 sets the part below
    // on the bottom edge, and any other value hangs the line from the top. With top 0, bottom 40,
    // above 13 and below 5, centred y is 11 + 13 = 24 and bottom y is 35.
    if (vAlign == 1) y = (rect.top + rect.bottom - above - below) / 2 + above;
    else if (vAlign == 2) y = rect.bottom - below;
    return DrawTextAt(x, y, text, length);
}
