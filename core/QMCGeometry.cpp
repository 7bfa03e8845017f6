/*
 * Holds the out-of-line parts of the geometry types: rectangle intersection and union, conversion
 * of rectangles between client and screen coordinates, the eight standard colours, and the owned
 * point and integer lists. Every result goes back through Set, so edges are cut to 16 bits.
 */
#include "core/QMCGeometry.h"

#include <new>

#include "platform/windows.h"

QMCPoint::~QMCPoint() = default;

QMCSize::~QMCSize() = default;

QMCRect::~QMCRect() = default;

QMCColour::~QMCColour() = default;

QMCRect& QMCRect::IntersectWith(const QMCRect& o) {
    std::int16_t l = left > o.left ? left : o.left;
    std::int16_t t = top > o.top ? top : o.top;
    std::int16_t r = right < o.right ? right : o.right;
    std::int16_t b = bottom < o.bottom ? bottom : o.bottom;
    // Touching rectangles give r == l here and so come out empty, although Intersects counts them
    // as overlapping. For example, (0,0,10,10) with (5,5,20,20) gives (5,5,10,10), and with
    // (10,0,20,10) gives all zeros.
    if (r <= l || b <= t) {
        SetEmpty();
    } else {
        Set(l, t, r, b);
    }
    return *this;
}

QMCRect& QMCRect::Union(const QMCRect& o) {
    // An empty side never widens the result. For example, (0,0,5,5) joined with (3,3,8,9) gives
    // (0,0,8,9).
    if (o.IsEmpty()) return *this;
    if (IsEmpty()) return *this = o;
    Set(left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
        bottom > o.bottom ? bottom : o.bottom);
    return *this;
}

void QMCRect::ClientToScreen(plat::HWND window) {
    plat::POINT a{left, top};
    plat::POINT b{right, bottom};
    plat::ClientToScreen(window, &a);
    plat::ClientToScreen(window, &b);
    // The converted corners are cut back to 16 bits by Set.
    Set(a.x, a.y, b.x, b.y);
}

void QMCRect::ScreenToClient(plat::HWND window) {
    plat::POINT a{left, top};
    plat::POINT b{right, bottom};
    plat::ScreenToClient(window, &a);
    plat::ScreenToClient(window, &b);
    Set(a.x, a.y, b.x, b.y);
}

namespace {

struct StandardColour {
    std::uint8_t r, g, b;
};

constexpr StandardColour kStandardColours[8] = {
    {0, 0, 0}, {252, 243, 5}, {242, 8, 133}, {221, 9, 7}, {2, 171, 235}, {0, 101, 18}, {0, 0, 212}, {255, 255, 255},
};

}  // namespace

QMCColour::QMCColour(int index) : red(0), green(0), blue(0) {
    // Indexes outside 0-7 keep the black set in the initialiser list.
    if (index >= 0 && index < 8) {
        red = kStandardColours[index].r;
        green = kStandardColours[index].g;
        blue = kStandardColours[index].b;
    }
}

// ---------------------------------------------------------------------------

QMCPointList::QMCPointList(const QMCPointList& other) : QMCObList() { Copy(other); }

QMCPointList::~QMCPointList() = default;

QMCFlag QMCPointList::AddPoint(const QMCPoint& point) {
    QMCPoint* p = new (std::nothrow) QMCPoint(point);
    if (!p) return 0;
    // A point the list refused is deleted here, since no list owns it.
    if (!QMCObList::AddTail(p)) {
        delete p;
        return 0;
    }
    return 1;
}

void QMCPointList::Copy(const QMCPointList& other) {
    // Self-copy is skipped because RemoveAll would empty the source as well. A failed allocation
    // leaves a partial copy.
    if (&other == this) return;
    RemoveAll();
    for (const QMCObListNode* n = other.GetNodeAt(0); n; n = n->m_Next) {
        if (!AddPoint(*static_cast<const QMCPoint*>(n->m_Object))) return;
    }
}

bool operator==(const QMCPointList& a, const QMCPointList& b) {
    if (a.GetCount() != b.GetCount()) return false;
    const QMCObListNode* x = a.GetNodeAt(0);
    const QMCObListNode* y = b.GetNodeAt(0);
    for (; x && y; x = x->m_Next, y = y->m_Next) {
        const QMCPoint* p = static_cast<const QMCPoint*>(x->m_Object);
        const QMCPoint* q = static_cast<const QMCPoint*>(y->m_Object);
        // Both pointers the same, both null included, counts as a match; a single null makes the
        // lists unequal.
        if (p == q) continue;
        if (!p || !q || *p != *q) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

QMCIntList::~QMCIntList() {
    // Free the cells here: the base destructor would not reach DeleteObject.
    RemoveAll();
}

// Each value goes into its own heap cell, and a cell the list refuses is freed here.
QMCFlag QMCIntList::AddValue(std::int32_t value) {
    std::int32_t* cell = new (std::nothrow) std::int32_t(value);
    if (!cell) return 0;
    if (!AddTail(cell)) {
        delete cell;
        return 0;
    }
    return 1;
}

// Cells are plain integers, not QMCObjects, so they are freed as integers.
void QMCIntList::DeleteObject(QMCObject* object) { delete AsCell(object); }
