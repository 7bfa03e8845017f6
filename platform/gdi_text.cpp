// Text drawing and measurement: lays decoded characters out with the
// advances of the DC's font and writes their one-bit glyphs into the DC's
// surface in the text colour, over the background colour in OPAQUE mode.
#include <algorithm>
#include <cstring>

#include "platform/font_internal.h"
#include "platform/gdi_text.h"

namespace plat {
namespace detail {

namespace {

// One decoded string: its characters, the advance of each one, and width, the sum of those
// advances. Prepare fills it and Draw reads it.
struct Run {
    DcObj* dc = nullptr;
    FontRealisation* font = nullptr;
    std::vector<TextChar> chars;
    std::vector<long> advances;
    long width = 0;
};

// Decodes and measures `count` bytes in the DC's font; false for a bad DC,
// font or argument.
bool Prepare(HDC hdc, LPCSTR text, int count, const INT* dx, Run* run) {
    run->dc = FindDC(hdc);
    // A count of zero with null text is allowed and yields an empty run.
    if (run->dc == nullptr || count < 0 || (text == nullptr && count > 0)) return false;
    run->font = RealisationOf(run->dc->st.font);
    if (run->font == nullptr) return false;
    run->chars = DecodeText(run->font->CodePage(), text, count);
    run->advances.reserve(run->chars.size());
    int byte = 0;
    for (const TextChar& c : run->chars) {
        long advance = 0;
        if (dx != nullptr) {
            // dx holds one advance per byte, and byte tracks the position in dx, so a double-byte
            // character with dx values 8 and 8 advances by 16.
            for (int i = 0; i < c.bytes; ++i) advance += dx[byte + i];
        } else {
            advance = run->font->Glyph(c.unicode).advance;
        }
        byte += c.bytes;
        run->advances.push_back(advance);
        run->width += advance;
    }
    return true;
}

// Coordinates far outside any surface are pulled in, so that sums of
// positions near the ends of the 32-bit range cannot wrap.
constexpr long kFar = 1L << 28;
// kFar is 1 << 28. Clamping each value into plus or minus kFar before narrowing to LONG keeps
// later sums of two such values inside 32 bits.
LONG Near(long v) { return static_cast<LONG>(std::clamp(v, -kFar, kFar)); }
RECT NearRect(long l, long t, long r, long b) { return RECT{Near(l), Near(t), Near(r), Near(b)}; }

RECT SurfaceRect(const DcObj* dc, const Surface& s, const RECT& logical) {
    // Every edge gets the same offset: the surface position of logical (0,0), from DevX and DevY
    // plus the surface origin.
    const long ox = DevX(dc, 0) + s.originX, oy = DevY(dc, 0) + s.originY;
    RECT r{Near(logical.left + ox), Near(logical.top + oy), Near(logical.right + ox), Near(logical.bottom + oy)};
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

void Fill(const Surface& s, const RectList& clip, const RECT& r, std::uint32_t value) {
    // Writes each pixel with PutValue, covering only the parts of r inside the clip pieces.
    for (const RECT& p : ClipTo(clip, r)) {
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x) PutValue(s, x, y, value);
    }
}

BOOL Draw(Run& run, int x, int y, UINT options, const RECT* rect) {
    DcObj* dc = run.dc;
    const UINT align = dc->st.textAlign;
    // With TA_UPDATECP the given x and y are ignored, and drawing starts at the current position.
    if (align & TA_UPDATECP) {
        x = dc->st.pos.x;
        y = dc->st.pos.y;
    }
    const TEXTMETRICA& tm = run.font->Metrics();
    long left = x;
    // Masking with TA_CENTER (6) gives 0 for left, 2 for right and 6 for centre. Example: width 40
    // at x 100 starts at 60 when right-aligned and at 80 when centred.
    switch (align & TA_CENTER) {
    case TA_RIGHT: left = x - run.width; break;
    case TA_CENTER: left = x - run.width / 2; break;
    default: break;
    }
    // Masking with TA_BASELINE (24) gives 0 for top, 8 for bottom and 24 for baseline. Example: y
    // 10, ascent 12 and descent 3 put the baseline at 22 for top, 7 for bottom and 10 for
    // baseline.
    long baseline = static_cast<long>(y) + tm.tmAscent;
    switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = static_cast<long>(y) - tm.tmDescent; break;
    default: break;
    }
    if (align & TA_UPDATECP) {
        // Left alignment moves the position past the text's right end, right alignment moves it
        // back by the width, and centred text leaves it.
        if ((align & TA_CENTER) == TA_LEFT) dc->st.pos.x = Near(x + run.width);
        else if ((align & TA_CENTER) == TA_RIGHT) dc->st.pos.x = Near(x - run.width);
    }

    Surface s;
    // Without a surface nothing is drawn, yet the call still succeeds and the current position has
    // already moved.
    if (!MakeSurface(dc, &s)) return TRUE;
    RectList clip = s.clip;
    const std::uint32_t bk = ColourValue(dc, s, dc->st.bk);
    // The opaque fill is limited by the surface clip and rect itself; ETO_CLIPPED then narrows the
    // clip used by all later drawing.
    if (rect != nullptr && (options & ETO_OPAQUE)) Fill(s, clip, SurfaceRect(dc, s, *rect), bk);
    if (rect != nullptr && (options & ETO_CLIPPED)) clip = ClipTo(clip, SurfaceRect(dc, s, *rect));

    const int ox = DevX(dc, 0) + s.originX;
    const int oy = DevY(dc, 0) + s.originY;
    const long cellTop = baseline - tm.tmAscent;
    // The background cell spans the run's width and the font's full height, measured from the top
    // of the cell.
    if (dc->st.bkMode == OPAQUE && run.width > 0) {
        Fill(s, clip, NearRect(left + ox, cellTop + oy, left + run.width + ox, cellTop + tm.tmHeight + oy), bk);
    }
    const std::uint32_t fg = ColourValue(dc, s, dc->st.text);
    long pen = left;
    for (std::size_t i = 0; i < run.chars.size(); ++i) {
        const GlyphImage& g = run.font->Glyph(run.chars[i].unicode);
        // Glyphs without bits, such as spaces, only advance the pen. Pens or baselines at or
        // beyond kFar are skipped, so the casts to LONG below cannot wrap.
        if (!g.bits.empty() && pen > -kFar && pen < kFar && baseline > -kFar && baseline < kFar) {
            const long gx = pen + g.left + ox;
            const long gy = baseline - g.top + oy;
            const RECT box{static_cast<LONG>(gx), static_cast<LONG>(gy), static_cast<LONG>(gx + g.width),
                           static_cast<LONG>(gy + g.rows)};
            for (const RECT& p : ClipTo(clip, box)) {
                for (int py = p.top; py < p.bottom; ++py) {
                    // Glyph bits hold one byte per pixel in rows of g.width bytes, indexed from
                    // the glyph box's top-left corner; any non-zero byte is drawn.
                    const std::uint8_t* row = g.bits.data() + static_cast<std::size_t>(py - gy) * g.width;
                    for (int px = p.left; px < p.right; ++px)
                        if (row[px - gx]) PutValue(s, px, py, fg);
                }
            }
        }
        pen += run.advances[i];
    }
    const int thick = run.font->LineThickness();
    if (tm.tmUnderlined && run.width > 0) {
        // The line is centred on its offset by subtracting half its thickness. Example: thickness
        // 3 starts one row above baseline plus the underline offset and covers three rows.
        const long top = baseline + run.font->UnderlineOffset() - thick / 2 + oy;
        Fill(s, clip, NearRect(left + ox, top, left + run.width + ox, top + thick), fg);
    }
    if (tm.tmStruckOut && run.width > 0) {
        const long top = baseline - run.font->StrikeOffset() - thick / 2 + oy;
        Fill(s, clip, NearRect(left + ox, top, left + run.width + ox, top + thick), fg);
    }
    TouchScreen(s);
    return TRUE;
}

}  // namespace

}  // namespace detail

using namespace detail;

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    // Printer DCs are passed on before any argument checks.
    if (IsPrinterDC(dc)) return PrinterTextOut(dc, x, y, text, count);
    Run run;
    if (!Prepare(dc, text, count, nullptr, &run)) return FALSE;
    return Draw(run, x, y, 0, nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
    // Prepare takes an int, so counts above INT_MAX are refused.
    if (count > 0x7FFFFFFFu) return FALSE;
    if (IsPrinterDC(dc)) return PrinterTextOut(dc, x, y, text, static_cast<int>(count));
    Run run;
    if (!Prepare(dc, text, static_cast<int>(count), dx, &run)) return FALSE;
    return Draw(run, x, y, options, rect);
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
    if (IsPrinterDC(dc)) return PrinterTextExtent(dc, text, count, size);
    Run run;
    if (size == nullptr || !Prepare(dc, text, count, nullptr, &run)) return FALSE;
    // The long sum of advances may exceed LONG, so it is capped at 0x7FFFFFFF.
    size->cx = static_cast<LONG>(std::min<long>(run.width, 0x7FFFFFFF));
    size->cy = run.font->Metrics().tmHeight;
    return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
    if (IsPrinterDC(hdc)) return PrinterTextMetrics(hdc, metrics);
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || metrics == nullptr) return FALSE;
    FontRealisation* font = RealisationOf(dc->st.font);
    if (font == nullptr) return FALSE;
    *metrics = font->Metrics();
    return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths) {
    DcObj* dc = FindDC(hdc);
    // Only single-byte codes are accepted, and widths must hold last - first + 1 entries.
    if (dc == nullptr || widths == nullptr || first > last || last > 0xFF) return FALSE;
    FontRealisation* font = RealisationOf(dc->st.font);
    if (font == nullptr) return FALSE;
    const UINT cp = font->CodePage();
    for (UINT c = first; c <= last; ++c) {
        const char b = static_cast<char>(c);
        // Each code is decoded alone, so a byte that DecodeText turns into no character gets width
        // 0.
        const std::vector<TextChar> d = DecodeText(cp, &b, 1);
        widths[c - first] = d.empty() ? 0 : font->Glyph(d[0].unicode).advance;
    }
    return TRUE;
}

}  // namespace plat
