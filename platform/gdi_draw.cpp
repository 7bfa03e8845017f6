// Lines and shapes with the DC's pen, brush, binary raster operation and
// background mode; rectangle fills and frames with a given brush.
#include <algorithm>
#include <cmath>

#include "platform/gdi_internal.h"

namespace plat {
namespace detail {

namespace {

// Applies a binary raster operation to a pen value and a destination value, bit by bit. The
// operation code minus one is a four-bit truth table. Bit i selects the pen/destination
// combination where bit 1 of i means the pen bit is set and bit 0 means the destination bit is
// set. For example, r = 7 gives table 6 (binary 0110), which keeps the combinations ~p&d and p&~d,
// so the result is p ^ d.
std::uint32_t Rop2(int r, std::uint32_t p, std::uint32_t d, std::uint32_t mask) {
    const std::uint32_t table = static_cast<std::uint32_t>(r - 1);
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        if (((table >> i) & 1u) == 0) continue;
        out |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    }
    // Combinations built from ~p or ~d set bits above the surface's depth, so the mask trims the
    // result to valid pixel bits.
    return out & mask;
}

// One drawing call on one DC: its surface, pen and brush made ready.
struct Painter {
    // Null when the handle names no DC; callers test this to tell a bad handle from a surface that
    // cannot be drawn.
    DcObj* dc = nullptr;
    Surface s;
    // False when no surface could be made; then pen, brush and the colour values stay unset, so
    // nothing may be plotted.
    bool ok = false;
    // Null for a null-style pen as well as a missing one, so a single test covers both "no
    // outline" cases.
    const PenObj* pen = nullptr;
    std::uint32_t penValue = 0;
    std::uint32_t bkValue = 0;
    BrushPaint brush;
    // Set by the first plotted pixel, so a call that draws nothing does not report a screen
    // change.
    bool touched = false;

    explicit Painter(HDC h) {
        dc = FindDC(h);
        if (dc == nullptr) return;
        ok = MakeSurface(dc, &s);
        if (!ok) return;
        pen = FindPen(dc->st.pen);
        // A null-style pen is dropped here so that no later step can plot with it.
        if (pen != nullptr && pen->style == PS_NULL) pen = nullptr;
        // The pen and background colours are converted to surface values once per call, not per
        // pixel.
        if (pen != nullptr) penValue = ColourValue(dc, s, pen->colour);
        bkValue = ColourValue(dc, s, dc->st.bk);
        brush.Prepare(dc, s, dc->st.brush);
    }
    ~Painter() {
        if (touched) TouchScreen(s);
    }
    // Device to surface.
    int SX(int dx) const { return dx + s.originX; }
    // Adds the surface origin. Every shape converts logical coordinates with DevX or DevY first
    // and then with SX or SY.
    int SY(int dy) const { return dy + s.originY; }

    void Plot(int x, int y, std::uint32_t v) {
        // Every pixel this Painter writes passes this clip-list test.
        if (!InList(s.clip, x, y)) return;
        const std::uint32_t mask = s.Mask();
        const int r = dc->st.rop2;
        // The copy operation overwrites the pixel without reading it. Every other operation reads
        // the destination pixel and combines it through Rop2.
        if (r == R2_COPYPEN) {
            PutValue(s, x, y, v & mask);
        } else {
            PutValue(s, x, y, Rop2(r, v, GetValue(s, x, y), mask));
        }
        touched = true;
    }
    // Pens of width 0 or 1 plot one pixel. Wider pens stamp a w by w square around the point.
    void PlotPen(int x, int y, std::uint32_t v) {
        const int w = pen ? pen->width : 1;
        if (w <= 1) {
            Plot(x, y, v);
            return;
        }
        // For w = 3, lo = -1 and hi = 2, giving offsets -1..1. For an even width such as 4, the
        // offsets are -2..1, so the extra row and column fall on the top-left.
        const int lo = -(w / 2), hi = lo + w;
        for (int yy = lo; yy < hi; ++yy) {
            for (int xx = lo; xx < hi; ++xx) Plot(x + xx, y + yy, v);
        }
    }
    void FillSpan(int y, int x0, int x1) {  // [x0, x1) in surface coordinates, with the DC's brush
        // A null brush leaves the inside unpainted, which lets outline-only shapes go through the
        // same code.
        if (brush.null) return;
        for (int x = x0; x < x1; ++x) {
            std::uint32_t v;
            if (brush.At(x, y, &v, true)) Plot(x, y, v);
        }
    }
    void FillBox(int l, int t, int r, int b) {
        if (brush.null) return;
        // ClipTo splits the box into clip rectangles first. Plot's per-pixel clip test then passes
        // for every pixel in these rows.
        for (const RECT& p : ClipTo(s.clip, RECT{l, t, r, b})) {
            for (int y = p.top; y < p.bottom; ++y) FillSpan(y, p.left, p.right);
        }
    }

    // A line from (x0, y0) up to, not including, (x1, y1), surface coordinates.
    void Line(int x0, int y0, int x1, int y1) {
        // A null or absent pen draws no outline, and dashes and gaps are skipped together with it.
        if (pen == nullptr) return;
        // Coordinates are 16-bit; a line that cannot touch the drawable area is skipped.
        for (int v : {x0, y0, x1, y1}) {
            if (v > 65536 || v < -65536) return;
        }
        const RECT box = BoxOf(s.clip);
        // The pen width widens the rejection box so that a thick pen centred just outside the clip
        // still reaches into it.
        const int pad = pen->width;
        if (std::max(x0, x1) < box.left - pad || std::min(x0, x1) >= box.right + pad ||
            std::max(y0, y1) < box.top - pad || std::min(y0, y1) >= box.bottom + pad) {
            return;
        }
        // Dash patterns are pixel counts that alternate between drawn and gap, starting with a
        // drawn run. PS_DOT, for example, gives 3 on and 3 off.
        static const int kDash[] = {18, 6};
        static const int kDot[] = {3, 3};
        static const int kDashDot[] = {9, 6, 3, 6};
        static const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
        const int* pattern = nullptr;
        int parts = 0;
        switch (pen->style) {
        case PS_DASH: pattern = kDash; parts = 2; break;
        case PS_DOT: pattern = kDot; parts = 2; break;
        case PS_DASHDOT: pattern = kDashDot; parts = 4; break;
        case PS_DASHDOTDOT: pattern = kDashDotDot; parts = 6; break;
        default: break;
        }
        // The pattern restarts at its first run on every call, so each segment of a polyline or
        // polygon begins with a drawn run.
        int part = 0, left = pattern ? pattern[0] : 0;
        // This is an all-octant Bresenham walk. dy is kept negative so that err = dx + dy balances
        // the two axes; for example, a line from (0,0) to (4,2) starts with dx 4, dy -2 and err 2.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        int x = x0, y = y0;
        // The loop stops on reaching (x1, y1) without plotting it, so chained segments draw each
        // shared vertex only once.
        while (!(x == x1 && y == y1)) {
            const bool on = pattern == nullptr || (part % 2) == 0;
            // Gap pixels are painted with the background colour only in opaque mode; in
            // transparent mode they are left untouched.
            if (on) PlotPen(x, y, penValue);
            else if (dc->st.bkMode == OPAQUE) Plot(x, y, bkValue);
            // The run counter counts every stepped pixel, drawn or gap, and moves to the next run
            // when it reaches zero.
            if (pattern != nullptr && --left == 0) {
                part = (part + 1) % parts;
                left = pattern[part];
            }
            // Both axes can step in one iteration, which produces diagonal moves.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += stepX;
            }
            if (e2 <= dx) {
                err += dx;
                y += stepY;
            }
        }
    }
};

// Horizontal extent [xa, xb] of an ellipse of the box [l, r) x [t, b) on row y.
bool EllipseSpan(int l, int t, int r, int b, int y, int* xa, int* xb) {
    // Centre and radii treat the box as covering pixels l..r-1. For l=0, r=10, t=0, b=10 and row
    // y=0: cx=4.5, rx=5, dy=-0.9, half≈2.18. This gives xa=ceil(2.32)=3 and xb=floor(6.68)=6, so
    // the row spans 3..6. The 1e-9 nudges keep points that lie exactly on the curve inside it.
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    // An empty box has no rows.
    if (rx <= 0 || ry <= 0) return false;
    const double dy = (y - cy) / ry;
    // Rows above or below the ellipse have no span.
    if (dy * dy > 1.0) return false;
    const double half = rx * std::sqrt(1.0 - dy * dy);
    *xa = static_cast<int>(std::ceil(cx - half - 1e-9));
    *xb = static_cast<int>(std::floor(cx + half + 1e-9));
    *xa = std::max(*xa, l);
    *xb = std::min(*xb, r - 1);
    // Clamping to the box can empty the span, which is reported as false.
    return *xa <= *xb;
}

// Counter-clockwise angle (screen y grows downwards) of a point around a centre.
double AngleOf(double cx, double cy, double x, double y) {
    // The y difference is negated because screen y grows downward; this makes angles count
    // counter-clockwise as seen. The result is moved into [0, 2π).
    double a = std::atan2(-(y - cy), x - cx);
    return a < 0 ? a + 2 * M_PI : a;
}

// When from > to, the sweep wraps through angle 0. For example, from 5.5 to 0.5 accepts 6.0 and
// 0.2 but rejects 3.0.
bool InSweep(double a, double from, double to) {
    if (from <= to) return a >= from && a <= to;
    return a >= from || a <= to;
}

// Ellipse, arc and pie: outline (and for ellipse and pie the inside).
void EllipseShape(HDC h, int left, int top, int right, int bottom, int kind, int xs, int ys, int xe, int ye) {
    // kind 0 is a full ellipse with inside, 1 is an arc (outline only, within the sweep), and 2 is
    // a pie (outline and inside within the sweep, plus two radii).
    Painter p(h);
    if (!p.ok) return;
    int l = p.SX(DevX(p.dc, std::min(left, right))), r = p.SX(DevX(p.dc, std::max(left, right)));
    int t = p.SY(DevY(p.dc, std::min(top, bottom))), b = p.SY(DevY(p.dc, std::max(top, bottom)));
    // Without a pen, the box loses its right column and bottom row, so the filled shape is one
    // pixel smaller than the outlined one.
    if (p.pen == nullptr) {
        --r;
        --b;
    }
    if (r <= l || b <= t) return;
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    double from = 0, to = 2 * M_PI;
    // Only arcs and pies read the start and end points, and those points are used only through
    // their angles around the centre.
    const bool swept = kind != 0;
    if (swept) {
        from = AngleOf(cx, cy, p.SX(DevX(p.dc, xs)), p.SY(DevY(p.dc, ys)));
        to = AngleOf(cx, cy, p.SX(DevX(p.dc, xe)), p.SY(DevY(p.dc, ye)));
    }
    // The shape is tested by rows: a point is inside when it lies within its row's span.
    auto inside = [&](int x, int y) {
        int xa, xb;
        return EllipseSpan(l, t, r, b, y, &xa, &xb) && x >= xa && x <= xb;
    };
    // Huge coordinates are rejected before the row and column loops, so the loops stay bounded.
    for (int v : {l, t, r, b}) {
        if (v > 65536 || v < -65536) return;
    }
    // Only the rows and columns that can be drawn are visited.
    const RECT box = BoxOf(p.s.clip);
    // The pen width widens the visited band so that thick outline stamps near the clip edge are
    // still reached.
    const int pad = p.pen ? p.pen->width : 0;
    for (int y = std::max(t, static_cast<int>(box.top) - pad); y < std::min(b, static_cast<int>(box.bottom) + pad); ++y) {
        int xa, xb;
        if (!EllipseSpan(l, t, r, b, y, &xa, &xb)) continue;
        xa = std::max(xa, static_cast<int>(box.left) - pad);
        xb = std::min(xb, static_cast<int>(box.right) + pad);
        for (int x = xa; x <= xb; ++x) {
            // A pixel is on the edge when at least one of its four neighbours lies outside the
            // shape; this yields a closed outline one pixel thick, which PlotPen then widens.
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            // Without a sweep, every pixel counts as inside it.
            const bool inArc = !swept || InSweep(AngleOf(cx, cy, x, y), from, to);
            // With a pen, edge pixels get the outline: an ellipse everywhere, an arc or pie only
            // within the sweep. Without a pen, edge pixels of an ellipse or pie fall through to
            // the brush fill below.
            if (edge && p.pen != nullptr) {
                if (inArc || kind == 0) p.PlotPen(x, y, p.penValue);
            } else if (kind != 1 && inArc && !edge) {
                std::uint32_t v;
                if (!p.brush.null && p.brush.At(x, y, &v, true)) p.Plot(x, y, v);
            } else if (kind != 1 && edge && p.pen == nullptr && inArc) {
                std::uint32_t v;
                if (!p.brush.null && p.brush.At(x, y, &v, true)) p.Plot(x, y, v);
            }
        }
    }
    // The radii run from the rounded centre to points on the ellipse at the two sweep angles. Line
    // leaves out the point on the ellipse, which the outline pass has already drawn.
    if (kind == 2 && p.pen != nullptr) {
        // The pie's two radii.
        const int icx = static_cast<int>(std::lround(cx)), icy = static_cast<int>(std::lround(cy));
        // Half a pixel is taken off each radius so that the end point lands on the outline pixels
        // rather than just outside them.
        const double rx = (r - l) / 2.0 - 0.5, ry = (b - t) / 2.0 - 0.5;
        for (double a : {from, to}) {
            const int ex = static_cast<int>(std::lround(cx + rx * std::cos(a)));
            const int ey = static_cast<int>(std::lround(cy - ry * std::sin(a)));
            p.Line(icx, icy, ex, ey);
        }
    }
}

}  // namespace

}  // namespace detail

using namespace detail;

// The position is kept in logical units, unconverted; LineTo maps it when it draws.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* prev) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return FALSE;
    // The previous position is written before the new one replaces it.
    if (prev) *prev = dc->st.pos;
    dc->st.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* point) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || point == nullptr) return FALSE;
    *point = dc->st.pos;
    return TRUE;
}

// The line runs from the current position and leaves out the end point, which becomes the new
// position.
BOOL LineTo(HDC hdc, int x, int y) {
    Painter p(hdc);
    // Only an unknown DC fails. When the surface cannot be made, the position still moves and the
    // call succeeds.
    if (p.dc == nullptr) return FALSE;
    if (p.ok) {
        p.Line(p.SX(DevX(p.dc, p.dc->st.pos.x)), p.SY(DevY(p.dc, p.dc->st.pos.y)), p.SX(DevX(p.dc, x)),
               p.SY(DevY(p.dc, y)));
    }
    p.dc->st.pos = POINT{x, y};
    return TRUE;
}

// The current position is neither used nor changed. The last point is not drawn, because each
// segment leaves out its end point.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || pts == nullptr || count < 2) return FALSE;
    Painter p(hdc);
    // Fewer than two points or a bad DC fails. When the surface cannot be made, the call succeeds
    // without drawing.
    if (!p.ok) return TRUE;
    for (int i = 1; i < count; ++i) {
        p.Line(p.SX(DevX(dc, pts[i - 1].x)), p.SY(DevY(dc, pts[i - 1].y)), p.SX(DevX(dc, pts[i].x)),
               p.SY(DevY(dc, pts[i].y)));
    }
    return TRUE;
}

// The box is normalised so that left and right, or top and bottom, may come in either order.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Painter p(hdc);
    if (p.dc == nullptr) return FALSE;
    if (!p.ok) return TRUE;
    int l = p.SX(DevX(p.dc, std::min(left, right))), r = p.SX(DevX(p.dc, std::max(left, right)));
    int t = p.SY(DevY(p.dc, std::min(top, bottom))), b = p.SY(DevY(p.dc, std::max(top, bottom)));
    // Without a pen, only the inside is painted, covering [l, r-1) by [t, b-1). For left=0 and
    // right=10, that is columns 0..8.
    if (p.pen == nullptr) {
        p.FillBox(l, t, r - 1, b - 1);
        return TRUE;
    }
    // With a pen, a box with no width or height draws nothing.
    if (r - l < 1 || b - t < 1) return TRUE;
    const int w = p.pen->width;
    // A wide pen stamps around the border line, so the fill is inset by half its width. For w = 3,
    // the fill starts two pixels in from l.
    const int inset = w > 1 ? w / 2 : 0;
    p.FillBox(l + 1 + inset, t + 1 + inset, r - 1 - inset, b - 1 - inset);
    // The four sides run around the box, each leaving out its end point, which the next side
    // starts from. Each corner is therefore plotted once, which keeps XOR-style raster operations
    // from cancelling at the corners.
    p.Line(l, t, r - 1, t);
    p.Line(r - 1, t, r - 1, b - 1);
    p.Line(r - 1, b - 1, l, b - 1);
    p.Line(l, b - 1, l, t);
    return TRUE;
}

// These three calls return FALSE only for an unknown DC. A shape that cannot be drawn still
// succeeds.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (FindDC(hdc) == nullptr) return FALSE;
    EllipseShape(hdc, left, top, right, bottom, 0, 0, 0, 0, 0);
    return TRUE;
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (FindDC(hdc) == nullptr) return FALSE;
    EllipseShape(hdc, left, top, right, bottom, 1, xs, ys, xe, ye);
    return TRUE;
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (FindDC(hdc) == nullptr) return FALSE;
    EllipseShape(hdc, left, top, right, bottom, 2, xs, ys, xe, ye);
    return TRUE;
}

// A polygon is closed automatically by an edge from the last point back to the first.
BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || pts == nullptr || count < 2) return FALSE;
    Painter p(hdc);
    if (!p.ok) return TRUE;
    // Points are converted to surface coordinates once, for both the fill and the outline.
    std::vector<POINT> v(count);
    int minY = INT32_MAX, maxY = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        v[i] = POINT{p.SX(DevX(dc, pts[i].x)), p.SY(DevY(dc, pts[i].y))};
        minY = std::min(minY, static_cast<int>(v[i].y));
        maxY = std::max(maxY, static_cast<int>(v[i].y));
    }
    // Alternate fill, sampled at pixel centres.
    if (minY < -65536 || maxY > 65536) return TRUE;
    // Rows are sampled at their centres, y + 0.5, from the top vertex down to but not including
    // the bottom one.
    if (!p.brush.null) {
        std::vector<double> xs;
        const RECT box = BoxOf(p.s.clip);
        for (int y = std::max(minY, static_cast<int>(box.top)); y < std::min(maxY, static_cast<int>(box.bottom)); ++y) {
            const double cy = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT a = v[i], b = v[(i + 1) % count];
                // The half-open test counts a vertex shared by two edges once, and skips
                // horizontal edges, which would otherwise divide by zero below.
                if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
                    xs.push_back(a.x + (cy - a.y) * double(b.x - a.x) / double(b.y - a.y));
                }
            }
            // After sorting, crossings pair up into inside spans. Points that lie inside an even
            // number of times stay empty, which is the alternate rule.
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                // A pixel is filled when its centre x + 0.5 lies at or right of the left crossing
                // and left of the right crossing. Crossings at 2.3 and 7.8 give x0 = ceil(1.8) = 2
                // and x1 = ceil(7.3) = 8, so pixels 2..7 are filled.
                const int x0 = static_cast<int>(std::ceil(xs[k] - 0.5));
                const int x1 = static_cast<int>(std::ceil(xs[k + 1] - 0.5));
                for (const RECT& c : ClipTo(p.s.clip, RECT{x0, y, x1, y + 1})) p.FillSpan(y, c.left, c.right);
            }
        }
    }
    // The outline is drawn after the fill so that it stays on top.
    for (int i = 0; i < count; ++i) {
        const POINT a = v[i], b = v[(i + 1) % count];
        p.Line(a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

// The fill uses the given brush, not the DC's, and writes the surface directly, ignoring the
// raster operation.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DcObj* dc = FindDC(hdc);
    // Returns 0 only for a bad DC, rectangle or brush. The remaining early exits still return 1.
    if (dc == nullptr || rect == nullptr || FindBrush(brush) == nullptr) return 0;
    Surface s;
    if (!MakeSurface(dc, &s)) return 1;
    BrushPaint bp;
    if (!bp.Prepare(dc, s, brush)) return 1;
    // Rectangle corners are converted as given, without swapping, and the right and bottom edges
    // are excluded.
    const RECT r{DevX(dc, rect->left) + s.originX, DevY(dc, rect->top) + s.originY, DevX(dc, rect->right) + s.originX,
                 DevY(dc, rect->bottom) + s.originY};
    for (const RECT& p : ClipTo(s.clip, r)) {
        for (int y = p.top; y < p.bottom; ++y) {
            for (int x = p.left; x < p.right; ++x) {
                std::uint32_t v;
                // Pixels the brush reports no value for are left as they are.
                if (bp.At(x, y, &v, false)) PutValue(s, x, y, v);
            }
        }
    }
    // The screen is told of the change even when the clipped rectangle turned out empty.
    TouchScreen(s);
    return 1;
}

// Builds the one-pixel border out of four FillRect strips, in logical units.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr || FindDC(hdc) == nullptr || FindBrush(brush) == nullptr) return 0;
    // An empty or inverted rectangle draws nothing but still succeeds.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    // The strips overlap at the corners. FillRect writes the same brush value there again, so the
    // overlap leaves no mark.
    const RECT sides[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                           {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                           {rect->left, rect->top, rect->left + 1, rect->bottom},
                           {rect->right - 1, rect->top, rect->right, rect->bottom}};
    for (const RECT& r : sides) FillRect(hdc, &r, brush);
    return 1;
}

// The rectangle's corners are passed on as an origin and a size; PatBlt does the inverting.
BOOL InvertRect(HDC hdc, const RECT* rect) {
    if (rect == nullptr) return FALSE;
    return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

// Inverts every other pixel of the border, so drawing the same rectangle twice restores the
// original pixels.
BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || rect == nullptr) return FALSE;
    Surface s;
    if (!MakeSurface(dc, &s)) return TRUE;
    const int l = DevX(dc, rect->left) + s.originX, r = DevX(dc, rect->right) + s.originX;
    const int t = DevY(dc, rect->top) + s.originY, b = DevY(dc, rect->bottom) + s.originY;
    // Empty rectangles leave the surface untouched.
    if (r <= l || b <= t) return TRUE;
    const std::uint32_t mask = s.Mask();
    // Only pixels with an even x + y are flipped, which gives the dotted look. XOR with the mask
    // inverts every valid bit of the pixel.
    auto flip = [&](int x, int y) {
        if (((x + y) & 1) == 0 && InList(s.clip, x, y)) PutValue(s, x, y, GetValue(s, x, y) ^ mask);
    };
    // Walk only the part of each edge that lies on the surface.
    const RECT box = BoxOf(s.clip);
    // Top and bottom rows. When the rectangle is one row high they coincide, and flipping that row
    // twice would undo it.
    for (int x = std::max(l, static_cast<int>(box.left)); x < std::min(r, static_cast<int>(box.right)); ++x) {
        flip(x, t);
        if (b - 1 != t) flip(x, b - 1);
    }
    // The side columns leave out the top and bottom rows, which are already flipped; a second flip
    // would restore the corners.
    for (int y = std::max(t + 1, static_cast<int>(box.top)); y < std::min(b - 1, static_cast<int>(box.bottom)); ++y) {
        flip(l, y);
        // A rectangle one column wide has a single side column, which is flipped once.
        if (r - 1 != l) flip(r - 1, y);
    }
    TouchScreen(s);
    return TRUE;
}

// Writes the converted colour directly, ignoring the raster operation. It returns the colour
// actually stored, which can differ from the one asked for when the surface holds fewer colours.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    DcObj* dc = FindDC(hdc);
    Surface s;
    if (dc == nullptr || !MakeSurface(dc, &s)) return CLR_INVALID;
    const int sx = DevX(dc, x) + s.originX, sy = DevY(dc, y) + s.originY;
    // A point outside the clip is reported as CLR_INVALID and not written.
    if (!InList(s.clip, sx, sy)) return CLR_INVALID;
    const std::uint32_t v = ColourValue(dc, s, colour);
    PutValue(s, sx, sy, v);
    TouchScreen(s);
    return ValueRgb(s, v);
}

// Reads the pixel and converts it back to a COLORREF; a point outside the clip gives CLR_INVALID.
COLORREF GetPixel(HDC hdc, int x, int y) {
    DcObj* dc = FindDC(hdc);
    Surface s;
    if (dc == nullptr || !MakeSurface(dc, &s)) return CLR_INVALID;
    const int sx = DevX(dc, x) + s.originX, sy = DevY(dc, y) + s.originY;
    if (!InList(s.clip, sx, sy)) return CLR_INVALID;
    return ValueRgb(s, GetValue(s, sx, sy));
}

}  // namespace plat
