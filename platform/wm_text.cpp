// Text of captions and controls, drawn with the drawing layer's fonts.
#include <cstdio>
#include <vector>

#include "platform/gdi_text.h"
#include "platform/platform_internal.h"
#include "platform/wm.h"
#include "platform/wm_internal.h"

namespace plat::detail {

namespace {

// Makes the cached font on first use (and again while making it fails):
// the 11-pixel sans serif face at the given weight.
HFONT CachedSansFont(HFONT& font, LONG weight) {
    if (font == nullptr) {
        LOGFONTA lf;
        lf.lfHeight = -11;
        lf.lfWeight = weight;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Sans Serif");
        font = CreateFontIndirectA(&lf);
    }
    return font;
}

// The font lives in this function's static, separate from the caption font's, and nothing in this
// file frees it.
HFONT ControlFont() {
    static HFONT font = nullptr;
    return CachedSansFont(font, FW_NORMAL);
}

// The bold caption face is cached in its own static, so selecting one font never changes the other
// handle.
HFONT CaptionFont() {
    static HFONT font = nullptr;
    return CachedSansFont(font, FW_BOLD);
}


// Measures with whatever font is selected in dc, so callers select the control font first. Empty
// text and a failed measurement both count as width 0.
int Width(HDC dc, const std::string& s) {
    SIZE size;
    if (s.empty() || !GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &size)) return 0;
    return size.cx;
}

// Splits the text into paragraphs, then wraps them greedily at spaces. Example: width 50, "aa bb
// cc", "aa bb" measures 40 and "aa bb cc" measures 60, giving "aa bb" and "cc". The first word of
// a line is taken whatever its width, so a word wider than width sits alone on its line.
std::vector<std::string> Lines(HDC dc, const std::string& text, int width, bool wrap) {
    std::vector<std::string> lines;
    for (const std::string& para : TextParagraphs(text)) {
        if (!wrap || Width(dc, para) <= width) {
            lines.push_back(para);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t j = para.find(' ', i);
                if (j == std::string::npos) j = para.size();
                std::string word = para.substr(i, j - i);
                std::string trial = line.empty() ? word : line + " " + word;
                if (!line.empty() && Width(dc, trial) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = trial;
                }
                // Steps past the space. After the last word j equals the size, so i becomes size +
                // 1 and the loop ends.
                i = j + 1;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace

// Each lone '&' is dropped and "&&" becomes one '&': "&Save && Exit" becomes "Save & Exit". A
// trailing '&' vanishes.
std::string StripPrefix(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

HFONT ControlFontHandle() { return ControlFont(); }

// Selects the control font only long enough to read its metrics. Falls back to 13 when the metrics
// fail or report a height that is not positive.
int ControlLineHeight(HDC dc) {
    HGDIOBJ old = SelectObject(dc, ControlFont());
    TEXTMETRICA tm;
    const int h = GetTextMetricsA(dc, &tm) ? tm.tmHeight : 13;
    SelectObject(dc, old);
    return h > 0 ? h : 13;
}

int ControlTextWidth(HDC dc, const std::string& text) {
    HGDIOBJ old = SelectObject(dc, ControlFont());
    const int w = Width(dc, text);
    SelectObject(dc, old);
    return w;
}

// Every piece of dc state it changes is saved and put back in reverse order, so the caller's dc is
// left as it was.
void DrawControlText(HDC dc, const RECT& rect, const std::string& text, COLORREF colour, TextAlign align, bool wrap,
                     bool prefix, bool centreVertically) {
    if (dc == nullptr || text.empty()) return;
    const std::string shown = prefix ? StripPrefix(text) : text;
    HGDIOBJ old = SelectObject(dc, ControlFont());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    TEXTMETRICA tm;
    const int lineHeight = GetTextMetricsA(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 13;
    const auto lines = Lines(dc, shown, rect.right - rect.left, wrap);
    int y = rect.top;
    // Example: rect height 40 with 2 lines of 13 gives an offset of (40 - 26) / 2 = 7. Taller text
    // gives a negative offset, and ETO_CLIPPED cuts off the top lines.
    if (centreVertically) y += (rect.bottom - rect.top - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const auto& line : lines) {
        if (y >= rect.bottom) break;
        int x = rect.left;
        const int w = Width(dc, line);
        // Centre: rect width 100 and a line of 60 give x = left + 20. Right can put a long line's
        // start left of the rect, where clipping trims it.
        if (align == TextAlign::Centre) x += (rect.right - rect.left - w) / 2;
        if (align == TextAlign::Right) x = rect.right - w;
        // Blank lines draw nothing but still take their height.
        if (!line.empty()) ExtTextOutA(dc, x, y, ETO_CLIPPED, &rect, line.data(), static_cast<UINT>(line.size()), nullptr);
        y += lineHeight;
    }
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
}

// A single bold line with no wrapping and no '&' handling, centred vertically, coloured by the
// system caption colour for the active or inactive state.
void DrawCaptionText(HDC dc, const RECT& rect, const std::string& text, bool active) {
    if (dc == nullptr || text.empty()) return;
    HGDIOBJ old = SelectObject(dc, CaptionFont());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    TEXTMETRICA tm;
    const int lineHeight = GetTextMetricsA(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 13;
    const int y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    ExtTextOutA(dc, rect.left, y, ETO_CLIPPED, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
}

void DrawBevel(HDC dc, const RECT& r, int lightColour, int darkColour) {
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(lightColour));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(darkColour));
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so ending at r.left - 1 makes the bottom edge reach r.left.
    LineTo(dc, r.left - 1, r.bottom - 1);
    // The old object is selected back before the pens are deleted, so neither pen is still
    // selected in dc when it is deleted.
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

}  // namespace plat::detail
