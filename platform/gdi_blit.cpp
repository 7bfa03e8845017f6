// Blits: BitBlt, StretchBlt and PatBlt over the ternary raster operations,
// the colour/mono conversions between surfaces, and ScrollDC.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/gdi_internal.h"

namespace plat {
namespace detail {

// Maps one source pixel value to a destination value according to `mode`. A Lut value past the
// table's end yields 0. RgbToIndex unpacks 0xRRGGBB and returns the nearest entry of `destTable`.
// ToMono24 gives 1 only for an exact match with the source background value, and 0 for everything
// else.
std::uint32_t Converter::operator()(std::uint32_t v) const {
    switch (mode) {
    case Identity: return v;
    case Lut: return v < lut.size() ? lut[v] : 0;
    case RgbToIndex:
        return static_cast<std::uint32_t>(NearestIndex(destTable.data(), static_cast<int>(destTable.size()),
                                                       BYTE(v >> 16), BYTE(v >> 8), BYTE(v)));
    case ToMono24: return v == bkRgb ? 1u : 0u;
    }
    return v;
}

// On a 24-bit surface the colour is packed as 0xRRGGBB. Otherwise the preferred index wins if its
// table entry matches `rgb` exactly, which keeps a known index when several entries share a
// colour. Failing that, the nearest entry is used. Passing -1 skips the preferred check.
std::uint32_t RgbToValue(const Surface& s, const std::vector<RGBQUAD>& table, COLORREF rgb, int preferred) {
    if (s.bitCount == 24) {
        return static_cast<std::uint32_t>(GetRValue(rgb)) << 16 | static_cast<std::uint32_t>(GetGValue(rgb)) << 8 |
               GetBValue(rgb);
    }
    if (preferred >= 0 && preferred < static_cast<int>(table.size())) {
        const RGBQUAD& q = table[preferred];
        if (RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == rgb) return static_cast<std::uint32_t>(preferred);
    }
    return static_cast<std::uint32_t>(
        NearestIndex(table.data(), static_cast<int>(table.size()), GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

// Builds the per-pixel mapping BlitCore applies to source values. The text and background colours
// of the DCs decide the mono cases. Two 4-bit surfaces do not take the early return; they go
// through both colour tables at the end.
Converter MakeConverter(const DcObj* src, const Surface& ss, const DcObj* dst, const Surface& ds) {
    Converter c;
    if (ss.bitCount == ds.bitCount && ss.bitCount != 4) return c;  // indexes (or RGB) as they are
    // A mono source selects by bit: 0 becomes the destination's text colour and 1 becomes its
    // background colour.
    if (ss.bitCount == 1) {
        c.mode = Converter::Lut;
        c.lut = {ColourValue(dst, ds, dst->st.text), ColourValue(dst, ds, dst->st.bk)};
        return c;
    }
    // A mono destination gets 1 where the source pixel equals the source DC's background value,
    // and 0 everywhere else.
    if (ds.bitCount == 1) {
        if (ss.bitCount == 24) {
            c.mode = Converter::ToMono24;
            c.bkRgb = ColourValue(src, ss, src->st.bk);
            return c;
        }
        const std::uint32_t bk = ColourValue(src, ss, src->st.bk);
        c.mode = Converter::Lut;
        // One entry per possible source value. An 8-bit source, for example, gets 256 zeros, and
        // then the background index is set to 1. If the background value falls outside the table,
        // every pixel maps to 0.
        c.lut.assign(std::size_t{1} << ss.bitCount, 0);
        if (bk < c.lut.size()) c.lut[bk] = 1;
        return c;
    }
    // A 24-bit source written to an indexed destination is matched per pixel against the
    // destination's colour table.
    if (ss.bitCount == 24) {
        c.mode = Converter::RgbToIndex;
        c.destTable = SurfaceTable(ds);
        return c;
    }
    // Indexed (4 or 8 bits) to another depth: through the source's colours.
    const std::vector<RGBQUAD> st = SurfaceTable(ss);
    const std::vector<RGBQUAD> dt = SurfaceTable(ds);
    c.mode = Converter::Lut;
    // One entry per source colour-table entry. For a 24-bit destination, RgbToValue packs the RGB
    // value directly instead of searching.
    c.lut.resize(st.size());
    for (std::size_t i = 0; i < st.size(); ++i) {
        const COLORREF rgb = RGB(st[i].rgbRed, st[i].rgbGreen, st[i].rgbBlue);
        c.lut[i] = RgbToValue(ds, dt, rgb, -1);
    }
    return c;
}

namespace {

// In the rop3 truth table the bit index is P*4+S*2+D. Shifting by 2 lines up the S=1 results with
// the S=0 results. For example, PATCOPY 0xF0 gives (0x3C^0xF0)&0x33 = 0, so no source is needed,
// while SRCCOPY 0xCC gives 0x33.
bool NeedsSource(DWORD rop3) { return (((rop3 >> 2) ^ rop3) & 0x33) != 0; }
// Uses the same idea with a shift of 4, comparing the P=1 results with the P=0 results. SRCCOPY
// 0xCC gives (0x0C^0xCC)&0x0F = 0, so no pattern is needed. PATCOPY 0xF0 gives 0x0F, so the brush
// is read.
bool NeedsPattern(DWORD rop3) { return (((rop3 >> 4) ^ rop3) & 0x0F) != 0; }

}  // namespace

// Returns false for out-of-range coordinates, a DC without a surface, or a missing source that the
// rop needs. Blits with nothing to draw return true. x and y are device coordinates; sx and sy are
// coordinates in `src`.
bool BlitCore(DcObj* dst, int x, int y, int w, int h, const Surface* src, const Converter* conv, int sx, int sy,
              int sw, int sh, DWORD rop) {
    // Coordinates far beyond any surface would only overflow the arithmetic.
    constexpr int kFar = 1 << 24;
    // The bound is 2^24 = 16777216. The products in the stretch mapping then stay far inside long
    // long.
    for (int v : {x, y, w, h, sx, sy, sw, sh}) {
        if (v > kFar || v < -kFar) return false;
    }
    Surface ds;
    if (!MakeSurface(dst, &ds)) return false;
    // The ternary code sits in bits 16 to 23, so SRCCOPY yields 0xCC.
    const DWORD rop3 = (rop >> 16) & 0xFF;
    const bool useSrc = NeedsSource(rop3);
    if (useSrc && src == nullptr) return false;
    bool flipX = false, flipY = false;
    // A negative extent moves the origin to the other corner and toggles the mirror flag. For
    // example, x=20 and w=-10 becomes x=10 and w=10. Negating both the destination and the source
    // extents cancels out.
    if (w < 0) {
        x += w;
        w = -w;
        flipX = !flipX;
    }
    if (h < 0) {
        y += h;
        h = -h;
        flipY = !flipY;
    }
    if (sw < 0) {
        sx += sw;
        sw = -sw;
        flipX = !flipX;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
        flipY = !flipY;
    }
    // Zero extents draw nothing but still count as success.
    if (w == 0 || h == 0 || (useSrc && (sw == 0 || sh == 0))) return true;
    // Mirrored blits take the stretch path even at equal sizes, because the direct paths only copy
    // forwards.
    const bool stretch = useSrc && (sw != w || sh != h || flipX || flipY);
    // Destination rectangle on the surface.
    RECT R{x + ds.originX, y + ds.originY, x + ds.originX + w, y + ds.originY + h};
    // Without stretching, the destination is cut to where the source rectangle lands, so every
    // source read stays in range. For example, sx=-5 moves the usable left edge 5 pixels to the
    // right.
    if (useSrc && !stretch) {
        // Only where the source exists.
        RECT srcOnDest{R.left + (0 - sx), R.top + (0 - sy), R.left + (src->width - sx), R.top + (src->height - sy)};
        R = Intersect(R, srcOnDest);
    }
    RectList pieces = ClipTo(ds.clip, R);
    if (pieces.empty()) return true;

    BrushPaint brush;
    const bool usePat = NeedsPattern(rop3);
    // The brush is set up only when the rop reads the pattern. Otherwise P stays 0.
    if (usePat) brush.Prepare(dst, ds, dst->st.brush);
    const std::uint32_t mask = ds.Mask();
    const int ox = R.left - (x + ds.originX);  // unused offset guard
    (void)ox;
    // The blit's top-left corner on the surface. Subtracting it from a surface pixel gives the
    // offset inside the blit.
    const int baseX = x + ds.originX;
    const int baseY = y + ds.originY;

    // A source that overlaps the destination is read from a copy.
    std::vector<BYTE> copy;
    Surface srcView;
    if (useSrc) {
        srcView = *src;
        // The source's bytes: whole rows but the last, which ends at its width
        // (a view into the screen may start mid-row).
        const std::size_t srcBytes = static_cast<std::size_t>(src->stride) * (src->height - 1) +
                                     (static_cast<std::size_t>(src->width) * src->bitCount + 7) / 8;
        const BYTE* dBegin = ds.bits;
        const BYTE* dEnd = ds.bits + static_cast<std::size_t>(ds.stride) * ds.height;
        // The address ranges are compared. When they overlap, as in ScrollDC's copy within a
        // surface, every pixel is read from the original before any write changes it.
        if (src->bits < dEnd && src->bits + srcBytes > dBegin) {
            copy.assign(src->bits, src->bits + srcBytes);
            srcView.bits = copy.data();
        }
    }

    // The direct paths cover only unstretched SRCCOPY between two 8-bit surfaces.
    const bool plain8 = useSrc && !stretch && rop == SRCCOPY && ds.bitCount == 8 && srcView.bitCount == 8;
    const bool fast = plain8 && (conv == nullptr || conv->mode == Converter::Identity);
    // An 8-bit picture through its colour table (a palette DIB drawn on the
    // screen): each row through a table of the 256 values.
    const bool fastLut = plain8 && conv != nullptr && conv->mode == Converter::Lut;
    std::array<BYTE, 256> table{};
    if (fastLut) {
        // Each of the 256 values is converted once and masked, so the loops below need only a
        // table lookup.
        for (std::uint32_t i = 0; i < table.size(); ++i) table[i] = static_cast<BYTE>((*conv)(i) & mask);
    }
    for (const RECT& p : pieces) {
        if (fast || fastLut) {
            const int n = p.right - p.left;
            const int rows = p.bottom - p.top;
            const BYTE* firstFrom = srcView.Row(sy + (p.top - baseY)) + sx + (p.left - baseX);
            BYTE* firstTo = ds.Row(p.top) + p.left;
            // Whole rows that follow each other the same way in both: one
            // block, starting at the row lowest in memory.
            if (rows > 1 && srcView.topDown == ds.topDown && srcView.stride == n && ds.stride == n) {
                const std::size_t back = ds.topDown ? 0 : static_cast<std::size_t>(rows - 1) * n;
                const BYTE* from = firstFrom - back;
                BYTE* to = firstTo - back;
                const std::size_t bytes = static_cast<std::size_t>(rows) * n;
                if (fast) {
                    std::memcpy(to, from, bytes);
                } else {
                    for (std::size_t i = 0; i < bytes; ++i) to[i] = table[from[i]];
                }
                continue;
            }
            // Rows in the destination's memory order, so that the writes run
            // forward through memory whichever way up the destination is.
            const int step = ds.topDown ? 1 : -1;
            const int firstRow = ds.topDown ? p.top : p.bottom - 1;
            for (int k = 0, yy = firstRow; k < rows; ++k, yy += step) {
                const int syy = sy + (yy - baseY);
                const BYTE* from = srcView.Row(syy) + sx + (p.left - baseX);
                BYTE* to = ds.Row(yy) + p.left;
                if (fast) {
                    std::memcpy(to, from, static_cast<std::size_t>(n));
                } else {
                    for (int i = 0; i < n; ++i) to[i] = table[from[i]];
                }
            }
            continue;
        }
        // The general path works pixel by pixel: stretched, mirrored, converted or rop-combined.
        for (int yy = p.top; yy < p.bottom; ++yy) {
            int syy = 0;
            if (useSrc) {
                const int ry = yy - baseY;
                // Source row = sy + ry*sh/h, truncated. With h=4 and sh=2, ry 0 to 3 reads rows
                // 0,0,1,1. When mirrored, ry=0 reads (3*2)/4 = 1.
                syy = stretch ? sy + static_cast<int>((static_cast<long long>(flipY ? h - 1 - ry : ry) * sh) / h)
                              : sy + ry;
                // Rows outside the source leave the destination untouched. The same holds for
                // columns below.
                if (syy < 0 || syy >= srcView.height) continue;
            }
            for (int xx = p.left; xx < p.right; ++xx) {
                std::uint32_t S = 0, P = 0, D = 0;
                if (useSrc) {
                    const int rx = xx - baseX;
                    const int sxx = stretch ? sx + static_cast<int>((static_cast<long long>(flipX ? w - 1 - rx : rx) * sw) / w)
                                            : sx + rx;
                    if (sxx < 0 || sxx >= srcView.width) continue;
                    S = GetValue(srcView, sxx, syy);
                    if (conv != nullptr) S = (*conv)(S);
                }
                if (usePat && !brush.null) brush.At(xx, yy, &P, false);
                // SRCCOPY stores the converted source without reading the destination.
                if (rop == SRCCOPY) {
                    PutValue(ds, xx, yy, S & mask);
                    continue;
                }
                // Every other rop reads D and combines P, S and D through the truth table, with
                // the result masked.
                D = GetValue(ds, xx, yy);
                PutValue(ds, xx, yy, Rop3(rop3, P, S, D, mask));
            }
        }
    }
    // Marks the screen as changed. Only screen surfaces are affected, so drawing into a bitmap
    // leaves the screen alone.
    TouchScreen(ds);
    return true;
}

namespace {

// Fails for an unknown handle or a DC without a surface, such as a printer DC.
bool SourceSurface(HDC source, DcObj** sdc, Surface* ss) {
    *sdc = FindDC(source);
    return *sdc != nullptr && MakeSurface(*sdc, ss);
}

}  // namespace

}  // namespace detail

using namespace detail;

// Equal extents mean BlitCore stretches only when an extent is negative.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
    DcObj* dst = FindDC(dest);
    if (dst == nullptr) return FALSE;
    const DWORD rop3 = (rop >> 16) & 0xFF;
    // The destination position is converted from logical to device coordinates here. The extents
    // are used as given.
    const int dx = DevX(dst, x), dy = DevY(dst, y);
    // Rops that ignore the source never look up `source`, so it may be null or invalid.
    if (!NeedsSource(rop3)) return BlitCore(dst, dx, dy, width, height, nullptr, nullptr, 0, 0, 0, 0, rop) ? TRUE : FALSE;
    DcObj* sdc = nullptr;
    Surface ss;
    if (!SourceSurface(source, &sdc, &ss)) return FALSE;
    Surface ds;
    if (!MakeSurface(dst, &ds)) return FALSE;
    // The converter is built from both DCs' colours, so it uses their text and background colours
    // at the time of the call.
    Converter conv = MakeConverter(sdc, ss, dst, ds);
    // Source device coordinates to its surface; only the source's own window
    // area can be read.
    const int sx = DevX(sdc, xSrc) + ss.originX;
    const int sy = DevY(sdc, ySrc) + ss.originY;
    Surface view = ss;
    // For a window or the screen, the view starts at the top-left of the drawable bounds, and the
    // source position is rebased onto it. For example, bounds.left=100 on the 8-bit screen moves
    // the start 100 bytes into the row. An empty view, such as a hidden window, fails.
    if (ss.bitmap == nullptr) {
        // A window or the screen: reading is limited to its drawable bounds.
        view.bits = ss.Row(ss.bounds.top) + (ss.bounds.left * ss.bitCount) / 8;
        view.width = ss.bounds.right - ss.bounds.left;
        view.height = ss.bounds.bottom - ss.bounds.top;
        if (view.width <= 0 || view.height <= 0) return FALSE;
        return BlitCore(dst, dx, dy, width, height, &view, &conv, sx - ss.bounds.left, sy - ss.bounds.top, srcWidth,
                        srcHeight, rop)
                   ? TRUE
                   : FALSE;
    }
    return BlitCore(dst, dx, dy, width, height, &view, &conv, sx, sy, srcWidth, srcHeight, rop) ? TRUE : FALSE;
}

// Rops that need a source are rejected with FALSE rather than drawn without one.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DcObj* d = FindDC(dc);
    if (d == nullptr) return FALSE;
    const DWORD rop3 = (rop >> 16) & 0xFF;
    if (NeedsSource(rop3)) return FALSE;
    return BlitCore(d, DevX(d, x), DevY(d, y), width, height, nullptr, nullptr, 0, 0, 0, 0, rop) ? TRUE : FALSE;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion, RECT* update) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return FALSE;
    Surface s;
    if (!MakeSurface(dc, &s)) return FALSE;
    // Everything in device coordinates first.
    RECT area = s.bounds;
    OffsetRect(&area, -s.originX, -s.originY);
    // wx and wy are the differences between logical and device coordinates from the two origins.
    // Subtracting them turns the caller's logical rectangles into device rectangles, and adding
    // them turns results back.
    const int wx = dc->st.windowOrg.x - dc->st.viewportOrg.x;
    const int wy = dc->st.windowOrg.y - dc->st.viewportOrg.y;
    RECT sc = area;
    if (scroll != nullptr) {
        sc = RECT{scroll->left - wx, scroll->top - wy, scroll->right - wx, scroll->bottom - wy};
    }
    RECT cl = area;
    if (clip != nullptr) cl = Intersect(area, RECT{clip->left - wx, clip->top - wy, clip->right - wx, clip->bottom - wy});
    // The source pixels inside both rectangles move by (dx, dy), staying inside the clip.
    const RECT from = Intersect(sc, cl);
    RECT to = from;
    OffsetRect(&to, dx, dy);
    // After the move, the target is cut to the clip, so nothing lands outside it.
    to = Intersect(to, cl);
    if (!Empty(to)) {
        Surface view = s;
        Converter id;
        // Copy within the surface; BlitCore reads an overlapping source from a copy.
        DcState saved = dc->st;
        RECT devTo = to;
        const bool hadClip = dc->st.hasClip;
        (void)hadClip;
        // The destination is in device coordinates, and BlitCore adds the origin itself. The
        // source view is the whole surface, so its position needs the origin added here. For
        // example, with dy=-10 and to.top=0, the read starts at 10+originY. BlitCore's result is
        // not checked.
        BlitCore(dc, devTo.left, devTo.top, devTo.right - devTo.left, devTo.bottom - devTo.top, &view, &id,
                 devTo.left - dx + s.originX, devTo.top - dy + s.originY, devTo.right - devTo.left,
                 devTo.bottom - devTo.top, SRCCOPY);
        dc->st = saved;
    }
    // The uncovered part: the clip's share of the scroll area not covered by moved pixels.
    RectList uncovered = Subtract(RectList{from}, RectList{to});
    RECT box = BoxOf(uncovered);
    // An empty list leaves the box unshifted. A non-empty box goes back to logical coordinates.
    if (!uncovered.empty()) OffsetRect(&box, wx, wy);
    if (update != nullptr) *update = box;
    // An unknown region handle is ignored. Otherwise the region's rectangles are replaced with the
    // uncovered ones, in logical coordinates.
    if (RegionObj* r = FindRegion(updateRegion)) {
        r->rects = uncovered;
        for (auto& rc : r->rects) OffsetRect(&rc, wx, wy);
    }
    return TRUE;
}

// Drawing above writes pixels immediately, so there is nothing to flush.
BOOL GdiFlush() { return TRUE; }

}  // namespace plat
