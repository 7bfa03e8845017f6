// Regions as sets of disjoint rectangles, the DC clip, and rectangle helpers.
#include <algorithm>

#include "platform/gdi_internal.h"

namespace plat {
namespace detail {

// Right and bottom edges are exclusive, so a rectangle is empty when either span is zero or
// negative; an inverted rectangle counts as empty too.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Takes the larger left and top and the smaller right and bottom. Rectangles that miss each other,
// or only touch at an edge, collapse to the all-zero rectangle. Example: {0,0,10,10} and
// {5,5,20,20} give {5,5,10,10}, while {0,0,10,10} and {10,0,20,10} give a zero width and so come
// back as all zero.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(r)) return RECT{0, 0, 0, 0};
    return r;
}

// Each piece is only shrunk, so pieces that were disjoint stay disjoint; pieces lying wholly
// outside r are dropped rather than kept as empty rectangles.
RectList ClipTo(const RectList& list, const RECT& r) {
    RectList out;
    for (const auto& a : list) {
        RECT i = Intersect(a, r);
        if (!Empty(i)) out.push_back(i);
    }
    return out;
}

namespace {
// a minus b as up to four rectangles.
void SubtractOne(const RECT& a, const RECT& b, RectList* out) {
    const RECT i = Intersect(a, b);
    // No overlap leaves a untouched as a single piece.
    if (Empty(i)) {
        out->push_back(a);
        return;
    }
    // The bands above and below the overlap span a's full width, and the side pieces span only the
    // overlap's height, so the pieces never overlap. Example: a {0,0,10,10} minus b {3,3,6,6}
    // gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (a.top < i.top) out->push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out->push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out->push_back(RECT{i.right, i.top, a.right, i.bottom});
}
}  // namespace

// Removes each rectangle of b in turn from every current piece, so the piece count can grow up to
// fourfold per rectangle of b. An empty b returns a unchanged, and an empty a gives an empty
// result.
RectList Subtract(const RectList& a, const RectList& b) {
    RectList cur = a;
    for (const auto& r : b) {
        RectList next;
        for (const auto& c : cur) SubtractOne(c, r, &next);
        cur.swap(next);
    }
    return cur;
}

// Only the parts of b not already covered by a are added, so the result stays a list of disjoint
// pieces, which RegionType's area test needs.
RectList Unite(const RectList& a, const RectList& b) {
    RectList out = a;
    RectList extra = Subtract(b, a);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Keeps the overlap of every pair, at a cost of size(a) times size(b). Disjoint inputs give
// disjoint outputs.
RectList IntersectLists(const RectList& a, const RectList& b) {
    RectList out;
    for (const auto& x : a) {
        for (const auto& y : b) {
            RECT i = Intersect(x, y);
            if (!Empty(i)) out.push_back(i);
        }
    }
    return out;
}

// An empty list gives the all-zero box; otherwise the box grows outward from the first piece.
RECT BoxOf(const RectList& list) {
    if (list.empty()) return RECT{0, 0, 0, 0};
    RECT b = list[0];
    for (const auto& r : list) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

int RegionType(const RectList& list) {
    if (list.empty()) return NULLREGION;
    if (list.size() == 1) return SIMPLEREGION;
    // Several pieces that fill their box exactly still form one rectangle.
    const RECT b = BoxOf(list);
    // Products are taken in long long so that large widths times heights cannot overflow int. With
    // disjoint pieces, equal areas mean the box is fully covered. Example: {0,0,5,10} and
    // {5,0,10,10} sum to 100, and their box {0,0,10,10} also has area 100, so the answer is
    // SIMPLEREGION.
    long long area = 0;
    for (const auto& r : list) area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    return area == static_cast<long long>(b.right - b.left) * (b.bottom - b.top) ? SIMPLEREGION : COMPLEXREGION;
}

bool InList(const RectList& list, int x, int y) {
    for (const auto& r : list) {
        // Half-open test: a point on a right or bottom edge is outside.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

namespace {
// A list that is one rectangle in pieces becomes that rectangle.
void Normalise(RectList* list) {
    // Lets a union or difference that happens to leave one rectangle report, and store, a single
    // piece.
    if (list->size() > 1 && RegionType(*list) == SIMPLEREGION) *list = RectList{BoxOf(*list)};
}
RECT Ordered(int l, int t, int r, int b) {
    // Puts corners given in any order into order, e.g. (10,10,0,0) becomes {0,0,10,10}.
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}
}  // namespace

}  // namespace detail

using namespace detail;

// ---- rectangles ----------------------------------------------------------

BOOL SetRect(RECT* r, int l, int t, int rt, int b) {
    if (r == nullptr) return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL IsRectEmpty(const RECT* r) { return r == nullptr || Empty(*r); }
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
    *out = Intersect(*a, *b);
    // When there is no overlap, out still gets the all-zero rectangle and the answer is FALSE.
    return Empty(*out) ? FALSE : TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty operand is ignored, so it cannot pull the box toward its own coordinates; two
    // empties give the all-zero rectangle and FALSE.
    if (Empty(*a) && Empty(*b)) {
        *out = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (Empty(*a)) *out = *b;
    else if (Empty(*b)) *out = *a;
    else *out = BoxOf(RectList{*a, *b});
    return TRUE;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (r == nullptr) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (r == nullptr) return FALSE;
    // A negative dx or dy shrinks the rectangle. Example: dx 2 turns {10,10,20,20} into
    // {8,10,22,20}.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL PtInRect(const RECT* r, POINT p) {
    return r != nullptr && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    // Edges are compared exactly, so two differently placed empty rectangles are unequal.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL CopyRect(RECT* out, const RECT* in) {
    if (out == nullptr || in == nullptr) return FALSE;
    *out = *in;
    return TRUE;
}

// ---- regions -------------------------------------------------------------

HRGN CreateRectRgn(int l, int t, int r, int b) {
    auto rgn = std::make_unique<RegionObj>();
    // An empty rectangle gives a region with no pieces, which RegionType reports as NULLREGION.
    // Register takes ownership of the object, and its answer becomes the handle.
    const RECT rc = Ordered(l, t, r, b);
    if (!Empty(rc)) rgn->rects.push_back(rc);
    return reinterpret_cast<HRGN>(Register(std::move(rgn)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (r == nullptr) return nullptr;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b) {
    RegionObj* rg = FindRegion(region);
    if (rg == nullptr) return FALSE;
    rg->rects.clear();
    const RECT rc = Ordered(l, t, r, b);
    if (!Empty(rc)) rg->rects.push_back(rc);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN s1, HRGN s2, int mode) {
    RegionObj* d = FindRegion(dest);
    RegionObj* a = FindRegion(s1);
    RegionObj* b = FindRegion(s2);
    // RGN_COPY never reads s2, so s2 may be invalid in that mode. Because the result is built in a
    // local before d is written, dest may be one of the sources.
    if (d == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr)) return ERROR;
    RectList out;
    switch (mode) {
    case RGN_COPY: out = a->rects; break;
    case RGN_AND: out = IntersectLists(a->rects, b->rects); break;
    case RGN_OR: out = Unite(a->rects, b->rects); break;
    case RGN_DIFF: out = Subtract(a->rects, b->rects); break;
    case RGN_XOR: {
        // Each difference lies outside the other source, so the two halves are disjoint and can be
        // appended without further subtraction.
        out = Subtract(a->rects, b->rects);
        RectList other = Subtract(b->rects, a->rects);
        out.insert(out.end(), other.begin(), other.end());
        break;
    }
    default: return ERROR;
    }
    Normalise(&out);
    d->rects = std::move(out);
    return RegionType(d->rects);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    RegionObj* r = FindRegion(region);
    if (r == nullptr) return ERROR;
    // A shift changes no piece's shape, so the region type is unchanged.
    for (auto& rc : r->rects) OffsetRect(&rc, dx, dy);
    return RegionType(r->rects);
}

int GetRgnBox(HRGN region, RECT* box) {
    RegionObj* r = FindRegion(region);
    if (r == nullptr || box == nullptr) return ERROR;
    *box = BoxOf(r->rects);
    return RegionType(r->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    RegionObj* r = FindRegion(region);
    return (r != nullptr && InList(r->rects, x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    RegionObj* r = FindRegion(region);
    if (r == nullptr || rect == nullptr) return FALSE;
    // TRUE on any overlap; an empty rect never overlaps anything.
    return ClipTo(r->rects, *rect).empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN x, HRGN y) {
    RegionObj* a = FindRegion(x);
    RegionObj* b = FindRegion(y);
    if (a == nullptr || b == nullptr) return FALSE;
    // Compares the covered points rather than the piece lists, so {0,0,10,10} equals its two
    // halves {0,0,5,10} and {5,0,10,10}.
    return (Subtract(a->rects, b->rects).empty() && Subtract(b->rects, a->rects).empty()) ? TRUE : FALSE;
}

// ---- clipping ------------------------------------------------------------

int SelectClipRgn(HDC hdc, HRGN region) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return ERROR;
    // A null region removes the clip, and the call answers SIMPLEREGION.
    if (region == nullptr) {
        dc->st.hasClip = false;
        dc->st.clip.clear();
        return SIMPLEREGION;
    }
    RegionObj* r = FindRegion(region);
    if (r == nullptr) return ERROR;
    dc->st.hasClip = true;
    // The pieces are copied, so later changes to the region do not alter the DC's clip.
    dc->st.clip = r->rects;
    return RegionType(dc->st.clip);
}

namespace {
RECT DeviceRect(DcObj* dc, int l, int t, int r, int b) {
    // Corners are mapped through DevX and DevY, then ordered, so a mapping that flips an axis
    // still yields a non-inverted rectangle.
    return Ordered(DevX(dc, l), DevY(dc, t), DevX(dc, r), DevY(dc, b));
}
// The DC's whole device area, used when a clip is first narrowed.
RECT DeviceArea(DcObj* dc) {
    Surface s;
    // When no surface can be made, the area is empty, so the first narrowing leaves an empty clip.
    if (!MakeSurface(dc, &s)) return RECT{0, 0, 0, 0};
    RECT b = s.bounds;
    OffsetRect(&b, -s.originX, -s.originY);
    return b;
}
// A DC without a clip gets the whole device area as its clip, to narrow.
void StartClip(DcObj* dc) {
    // Without this seed, narrowing an unclipped DC would start from an empty list and clip
    // everything away.
    if (dc->st.hasClip) return;
    dc->st.hasClip = true;
    dc->st.clip = RectList{DeviceArea(dc)};
}
}  // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return ERROR;
    const RECT rc = DeviceRect(dc, l, t, r, b);
    StartClip(dc);
    dc->st.clip = ClipTo(dc->st.clip, rc);
    return RegionType(dc->st.clip);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return ERROR;
    const RECT rc = DeviceRect(dc, l, t, r, b);
    StartClip(dc);
    dc->st.clip = Subtract(dc->st.clip, RectList{rc});
    // Merges pieces that still form one rectangle, for example after excluding a rectangle that
    // misses the clip.
    Normalise(&dc->st.clip);
    return RegionType(dc->st.clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || rect == nullptr) return ERROR;
    Surface s;
    RectList area;
    // The box comes from the surface's own clip, not from dc->st.clip. It is shifted from surface
    // to device coordinates by subtracting the surface origin, and then to logical coordinates
    // below.
    if (MakeSurface(dc, &s)) {
        area = s.clip;
        for (auto& r : area) OffsetRect(&r, -s.originX, -s.originY);
    }
    RECT box = BoxOf(area);
    // Device to logical.
    const int dx = dc->st.windowOrg.x - dc->st.viewportOrg.x;
    const int dy = dc->st.windowOrg.y - dc->st.viewportOrg.y;
    // Example: viewport origin (10,0) and window origin (0,0) turn device box {10,0,50,20} into
    // logical {0,0,40,20}. An empty area keeps the all-zero box and answers NULLREGION.
    if (!area.empty()) OffsetRect(&box, dx, dy);
    *rect = box;
    return RegionType(area);
}

int GetClipRgn(HDC hdc, HRGN region) {
    DcObj* dc = FindDC(hdc);
    RegionObj* r = FindRegion(region);
    // -1 means a bad handle and 0 means the DC has no clip, in which case the region is left
    // untouched; 1 means the clip was copied into the region.
    if (dc == nullptr || r == nullptr) return -1;
    if (!dc->st.hasClip) return 0;
    r->rects = dc->st.clip;
    return 1;
}

}  // namespace plat
