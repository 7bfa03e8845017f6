// Text blocks: line breaking, alignment and drawing of paragraphs in bitmap
// fonts.
#include "graphics/QMCTextBlock.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/QMCBitmapFont.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi_text.h"

namespace {
// The position just after the first space, tab or hyphen at or after p; -1
// when the text ends first.
std::int32_t NextBreak(const char* text, std::int32_t p) {
    // Example: "ab cd" from p=0 answers 3, the position just after the space.
    for (std::int32_t i = p; text[i] != '\0'; ++i) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '-') return i + 1;
    }
    return -1;
}

std::int32_t Length(const char* text) {
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    // Null counts as empty; lengths past the int32 range are cut to INT32_MAX.
    return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

// Sums of positions, widths and spacings from the style data, kept inside
// 32 bits whatever the data says.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Cells are drawn only when they end left of this edge when the block has
// no rectangle: the whole 16-bit coordinate range.
constexpr std::int32_t kNoRightEdge = 32767;
}  // namespace

QMCTextBlock::QMCTextBlock(plat::HDC dc, QMCTextStyle* style, const QMCPoint& start, const plat::RECT* rect)
    : m_TextStyle(style) {
    Init(dc, start, rect);
}

QMCTextBlock::QMCTextBlock(plat::HDC dc, QMCParagraphStyle* style, const QMCPoint& start, const plat::RECT* rect)
    : m_TextStyle(style != nullptr ? style->GetTextStyle() : nullptr), m_ParaStyle(style) {
    Init(dc, start, rect);
}

QMCTextBlock::~QMCTextBlock() {
    DeselectEmphasis();
    // The emphasis font is put back first, so the DC no longer holds the italic font when it is
    // deleted.
    if (m_ItalicFont != nullptr) plat::DeleteObject(m_ItalicFont);
}

void QMCTextBlock::Init(plat::HDC dc, const QMCPoint& start, const plat::RECT* rect) {
    m_DC = dc;
    // The DC's current position is the drawing cursor that every later method reads and moves.
    if (m_DC != nullptr) plat::MoveToEx(m_DC, start.x, start.y, nullptr);
    m_LeftMargin = start.x;
    if (rect != nullptr) {
        m_Rect = *rect;
        m_HasRect = true;
        // Example: rect left 0, right 200 gives a line width of 199.
        m_LineWidth = Clamp32(static_cast<std::int64_t>(rect->right) - rect->left - 1);
    } else {
        // Without a rect, clipping covers the whole 16-bit range and lines break at a fixed width
        // of 1000.
        m_Rect = plat::RECT{start.x, start.y, kNoRightEdge, kNoRightEdge};
        m_LineWidth = 1000;
    }
    // Comes last because GetLineHeight may measure through m_DC and the style set just above.
    m_LineHeight = GetLineHeight();
}

QMCBitmapFont* QMCTextBlock::GetFont() const {
    // The font is looked up by face name on each call; a null style gives no font.
    return m_TextStyle != nullptr ? FindBitmapFont(m_TextStyle->m_FaceName.GetData()) : nullptr;
}

bool QMCTextBlock::UsesGdiFont() const {
    // The GDI font is used only when the style allows it, a DC exists and the face has no bitmap
    // font.
    return m_TextStyle != nullptr && m_TextStyle->m_GdiFallback != 0 && m_DC != nullptr && GetFont() == nullptr;
}

char QMCTextBlock::Alignment() const {
    const char a = m_ParaStyle != nullptr ? m_ParaStyle->GetAlignment() : 'L';
    // Any other letter is taken as left alignment.
    return (a == 'C' || a == 'R') ? a : 'L';
}

std::int32_t QMCTextBlock::FirstIndent() const { return m_ParaStyle != nullptr ? m_ParaStyle->m_FirstIndent : 0; }
std::int32_t QMCTextBlock::Indent() const { return m_ParaStyle != nullptr ? m_ParaStyle->m_Indent : 0; }

plat::POINT QMCTextBlock::Cursor() const {
    plat::POINT p;
    if (m_DC != nullptr) plat::GetCurrentPositionEx(m_DC, &p);
    return p;
}

void QMCTextBlock::MoveTo(std::int64_t x, std::int64_t y) {
    if (m_DC != nullptr) plat::MoveToEx(m_DC, Clamp32(x), Clamp32(y), nullptr);
}

std::int32_t QMCTextBlock::Width(const char* text, std::int32_t n) const {
    QMCBitmapFont* font = GetFont();
    if (font != nullptr) return font->MeasureText(text, n);
    if (!UsesGdiFont() || text == nullptr) return 0;
    // A face without a bitmap font is measured in the style's GDI font.
    const std::int32_t length = Length(text);
    // A negative n, or one past the end, measures the whole text.
    const std::int32_t count = n < 0 || n > length ? length : n;
    if (count == 0) return 0;
    plat::HGDIOBJ old = plat::SelectObject(m_DC, m_TextStyle->GetFont(m_DC));
    plat::SIZE size{};
    const bool ok = plat::GetTextExtentPoint32A(m_DC, text, count, &size) != 0;
    // The previous font is selected again so the DC is left as it was found.
    plat::SelectObject(m_DC, old);
    return ok ? static_cast<std::int32_t>(size.cx) : 0;
}

std::int32_t QMCTextBlock::GetLineHeight() {
    QMCBitmapFont* font = GetFont();
    if (font != nullptr) return font->GetHeight();
    if (!UsesGdiFont()) return 0;
    plat::HGDIOBJ old = plat::SelectObject(m_DC, m_TextStyle->GetFont(m_DC));
    plat::TEXTMETRICA tm{};
    const bool ok = plat::GetTextMetricsA(m_DC, &tm) != 0;
    plat::SelectObject(m_DC, old);
    return ok ? static_cast<std::int32_t>(tm.tmHeight) : 0;
}

QMCColour QMCTextBlock::GetHighlightColour() const {
    return m_TextStyle != nullptr ? m_TextStyle->m_HighlightBackColour : QMCColour();
}

std::int32_t QMCTextBlock::MeasureText(const char* text, std::int32_t length, std::int32_t offset) {
    // An offset equal to the length is accepted and measures the empty tail.
    if (text == nullptr || offset < 0 || offset > Length(text)) {
        m_LastWidth = 0;
        return 0;
    }
    // A negative length becomes INT32_MAX, which Width treats as the rest of the text.
    m_LastWidth = Width(text + offset, length < 0 ? INT32_MAX : length);
    return m_LastWidth;
}

std::int32_t QMCTextBlock::CountCharsInWidth(const char* text, std::int32_t width) {
    if (m_DC == nullptr || text == nullptr || width < 1) return 0;
    const std::int32_t length = Length(text);
    // Answers the first count whose width reaches `width`, so the last character counted may cross
    // it. Example: 6-pixel characters and width 15 give 3, since 18 >= 15.
    for (std::int32_t n = 1; n <= length; ++n) {
        if (Width(text, n) >= width) return n;
    }
    return length;
}

std::int32_t QMCTextBlock::FindLineBreak(const char* text, std::int32_t width) {
    if (text == nullptr) return 0;
    if (width == 0) width = m_LineWidth;
    // Answering 0 means the whole text fits; callers take 0 to mean this is the last line.
    if (Width(text, INT32_MAX) <= width) return 0;
    std::int32_t best = 0;
    // Keeps the last break whose prefix is strictly narrower than the width. Example: "one two
    // three" in 6-pixel characters at width 50: "one " is 24 and "one two " is 48, and the next
    // break gives -1, so the answer is 8. When even the first break does not fit, the answer stays
    // 0 and callers draw the rest as one line.
    for (std::int32_t p = 0;;) {
        const std::int32_t next = NextBreak(text, p);
        if (next < 0 || Width(text, next) >= width) break;
        best = next;
        p = next;
    }
    return best;
}

std::int32_t QMCTextBlock::CountLines(const char* text) {
    if (text == nullptr) return 0;
    std::int32_t lines = 0;
    std::int32_t indent = FirstIndent();
    while (*text != '\0') {
        ++lines;
        // The first line loses the first indent from the width, later lines the ordinary indent.
        const std::int32_t brk = FindLineBreak(text, Clamp32(static_cast<std::int64_t>(m_LineWidth) - indent));
        if (brk == 0) break;
        text += brk;
        indent = Indent();
    }
    return lines;
}

std::int32_t QMCTextBlock::GetHeight(std::int32_t lines) {
    // A negative stored line height is measured again here.
    std::int64_t height = static_cast<std::int64_t>(lines) * (m_LineHeight < 0 ? GetLineHeight() : m_LineHeight);
    if (m_ParaStyle != nullptr) {
        if (m_ParaStyle->m_SpaceBefore != 0) height += m_ParaStyle->m_SpaceBefore;
        height += m_ParaStyle->m_SpaceAfter;
    }
    return Clamp32(height);
}

QMCFlag QMCTextBlock::DrawRun(std::int32_t length, const char* text, QMCFlag highlighted) {
    // Answers 1 even when nothing is drawn, so callers keep going.
    if (m_TextStyle == nullptr || m_DC == nullptr || text == nullptr) return 1;
    const std::int32_t total = Length(text);
    const std::int32_t n = (length < 0 || length > total) ? total : length;
    if (n == 0) return 1;
    QMCBitmapFont* font = GetFont();
    if (font == nullptr && !UsesGdiFont()) return 1;
    const QMCColour& fore = highlighted ? m_TextStyle->m_HighlightTextColour : m_TextStyle->m_TextColour;
    const QMCColour& back = highlighted ? m_TextStyle->m_HighlightBackColour : m_TextStyle->m_BackColour;
    // The highlight colours replace the normal ones. All three DC settings are put back at the
    // end.
    const plat::COLORREF oldText = plat::SetTextColor(m_DC, fore.GetPaletteRGB());
    const plat::COLORREF oldBack = plat::SetBkColor(m_DC, back.GetPaletteRGB());
    // The background is painted when highlighted or when the style does not ask for a transparent
    // back.
    const int oldMode =
        plat::SetBkMode(m_DC, (highlighted || m_TextStyle->m_TransparentBack == 0) ? plat::OPAQUE : plat::TRANSPARENT);
    // Copies the first n characters so the drawing routines get a terminated run of just that
    // length.
    const std::string run(text, static_cast<std::size_t>(n));
    if (font != nullptr) {
        font->DrawString(m_DC, run.c_str(), highlighted, m_Rect);
    } else {
        // No bitmap font for the face: the style's GDI font, the position
        // moved on past the run as the bitmap font moves it.
        const plat::POINT at = Cursor();
        plat::HGDIOBJ old = plat::SelectObject(m_DC, m_TextStyle->GetFont(m_DC));
        // With top-left alignment ExtTextOutA draws at the cursor but does not move it, so the
        // MoveTo below moves it past the run.
        const plat::UINT oldAlign = plat::SetTextAlign(m_DC, plat::TA_TOP | plat::TA_LEFT);
        plat::ExtTextOutA(m_DC, at.x, at.y, plat::ETO_CLIPPED, &m_Rect, run.c_str(), static_cast<plat::UINT>(n), nullptr);
        plat::SetTextAlign(m_DC, oldAlign);
        plat::SelectObject(m_DC, old);
        MoveTo(static_cast<std::int64_t>(at.x) + Width(run.c_str(), n), at.y);
    }
    plat::SetTextColor(m_DC, oldText);
    plat::SetBkColor(m_DC, oldBack);
    plat::SetBkMode(m_DC, oldMode);
    return 1;
}

void QMCTextBlock::BeginAlignedParagraph() {
    const plat::POINT p = Cursor();
    // Stored for AlignLine, which places lines from the margin plus this indent.
    m_CurrentIndent = FirstIndent();
    MoveTo(static_cast<std::int64_t>(m_LeftMargin) + m_CurrentIndent,
           static_cast<std::int64_t>(p.y) + (m_ParaStyle != nullptr ? m_ParaStyle->m_SpaceBefore : 0));
}

void QMCTextBlock::AlignLine(std::int32_t width) {
    std::int64_t spare = 0;
    const char a = Alignment();
    // Example: line width 199 and text width 99 give a spare of 50 when centred and 100 when
    // right-aligned.
    if (a == 'C') spare = (static_cast<std::int64_t>(m_LineWidth) - width) / 2;
    else if (a == 'R') spare = static_cast<std::int64_t>(m_LineWidth) - width;
    MoveTo(static_cast<std::int64_t>(m_LeftMargin) + m_CurrentIndent + spare, Cursor().y);
}

QMCFlag QMCTextBlock::IsOutside() {
    if (!m_HasRect) return 0;
    const plat::POINT p = Cursor();
    // Outside when the cursor is at or below the bottom, or when the line would end at or above
    // the top.
    return (p.y >= m_Rect.bottom || static_cast<std::int64_t>(p.y) + m_LineHeight <= m_Rect.top) ? 1 : 0;
}

QMCFlag QMCTextBlock::DrawText(const char* text, QMCFlag highlighted) {
    std::int64_t indent = FirstIndent();
    const char align = Alignment();
    BeginAlignedParagraph();
    QMCFlag ok = 1;
    while (text != nullptr && *text != '\0' && ok) {
        const std::int32_t brk = FindLineBreak(text, Clamp32(m_LineWidth - indent));
        // Last line: centring and right alignment measure against the full line width, with no
        // indent added.
        if (brk == 0) {
            if (align != 'L') {
                std::int64_t spare = static_cast<std::int64_t>(m_LineWidth) - Width(text, INT32_MAX);
                if (align == 'C') spare /= 2;
                MoveTo(m_LeftMargin + spare, Cursor().y);
            }
            ok = DrawRun(-1, text, highlighted);
            break;
        }
        std::int64_t spare = 0;
        if (align != 'L') {
            // Example: right alignment with line width 199 and a run of 60 starts the run 139
            // pixels in from margin plus indent.
            spare = static_cast<std::int64_t>(m_LineWidth) - Width(text, brk);
            if (align == 'C') spare /= 2;
        }
        MoveTo(m_LeftMargin + indent + spare, Cursor().y);
        ok = DrawRun(brk, text, highlighted);
        // Next line: back to the margin plus the indent, one line height lower.
        MoveTo(static_cast<std::int64_t>(m_LeftMargin) + Indent(), static_cast<std::int64_t>(Cursor().y) + m_LineHeight);
        text += brk;
        indent = Indent();
        m_CurrentIndent = Indent();
    }
    // After the paragraph the cursor goes back to the left margin, lowered by the space after.
    MoveTo(m_LeftMargin, static_cast<std::int64_t>(Cursor().y) + (m_ParaStyle != nullptr ? m_ParaStyle->m_SpaceAfter : 0));
    return ok;
}

QMCFlag QMCTextBlock::DrawTextRange(const char* text, std::int32_t from, std::int32_t to) {
    if (text == nullptr) return 1;
    const std::int32_t length = Length(text);
    if (from < 0) from = 0;
    if (to > length || to < 0) to = length;
    std::int64_t indent = FirstIndent();
    const char align = Alignment();
    BeginAlignedParagraph();
    QMCFlag ok = 1;
    std::int32_t start = 0;
    while (start < length && ok) {
        // Lines are broken as in DrawText, but only centring moves x here; right alignment is laid
        // out as left.
        const std::int32_t brk = FindLineBreak(text + start, Clamp32(m_LineWidth - indent));
        const std::int32_t end = brk == 0 ? length : start + brk;
        const std::int64_t lineWidth = Width(text + start, end - start);
        std::int64_t x = m_LeftMargin + indent;
        if (align == 'C') x += (m_LineWidth - indent - lineWidth) / 2;
        const std::int32_t a = from > start ? from : start;
        const std::int32_t b = to < end ? to : end;
        if (a < b) {
            MoveTo(x + Width(text + start, a - start), Cursor().y);
            ok = DrawRun(b - a, text + a, 0);
        }
        // The last line has been handled, whether or not any of the range lay on it.
        if (brk == 0) break;
        MoveTo(static_cast<std::int64_t>(m_LeftMargin) + Indent(), static_cast<std::int64_t>(Cursor().y) + m_LineHeight);
        start = end;
        indent = Indent();
    }
    MoveTo(m_LeftMargin, static_cast<std::int64_t>(Cursor().y) + (m_ParaStyle != nullptr ? m_ParaStyle->m_SpaceAfter : 0));
    return ok;
}

void QMCTextBlock::SelectEmphasis(QMCFlag italic) {
    if (m_DC == nullptr || m_TextStyle == nullptr) return;
    plat::HFONT font = m_TextStyle->GetFont(m_DC);
    if (italic) {
        if (m_ItalicFont == nullptr) {
            // The italic font is created once and kept until the destructor deletes it.
            const plat::LOGFONTA lf = m_TextStyle->MakeLogFont(m_DC, 1);
            m_ItalicFont = plat::CreateFontIndirectA(&lf);
        }
        font = m_ItalicFont;
    }
    if (font == nullptr) return;
    plat::HGDIOBJ previous = plat::SelectObject(m_DC, font);
    // Only the first selection records the DC's font, so after repeated calls DeselectEmphasis
    // still restores the original one.
    if (!m_HighlightFont) m_PrevFont = previous;
    m_HighlightFont = 1;
}

void QMCTextBlock::DeselectEmphasis() {
    if (m_HighlightFont && m_DC != nullptr && m_PrevFont != nullptr) plat::SelectObject(m_DC, m_PrevFont);
    m_HighlightFont = 0;
    m_PrevFont = nullptr;
}
