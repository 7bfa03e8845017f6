// Screen geometry with signed 16-bit coordinates (QMCPoint, QMCSize,
// QMCRect; rectangles include their right and bottom edges in hit tests),
// colours (QMCColour, with eight standard colours by index), and the two
// lists of points and integers read from the page data.
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "platform/win_types.h"

class QMCPoint : public QMCObject {
public:
    QMCPoint() : x(0), y(0) {}
    QMCPoint(std::int32_t px, std::int32_t py) : x(static_cast<std::int16_t>(px)), y(static_cast<std::int16_t>(py)) {}
    QMCPoint(const QMCPoint& o) : QMCObject(o), x(o.x), y(o.y) {}
    QMCPoint& operator=(const QMCPoint& o) {
        x = o.x;
        y = o.y;
        return *this;
    }
    ~QMCPoint() override;

    // A Win32 POINT with the coordinates widened to 32 bits.
    void ToPOINT(plat::POINT& out) const {
        out.x = x;
        out.y = y;
    }

    std::int16_t x;
    std::int16_t y;
};

inline bool operator==(const QMCPoint& a, const QMCPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const QMCPoint& a, const QMCPoint& b) { return !(a == b); }

class QMCSize : public QMCObject {
public:
    QMCSize() : width(0), height(0) {}
    QMCSize(std::int32_t w, std::int32_t h) : width(static_cast<std::int16_t>(w)), height(static_cast<std::int16_t>(h)) {}
    QMCSize(const QMCSize& o) : QMCObject(o), width(o.width), height(o.height) {}
    QMCSize& operator=(const QMCSize& o) {
        width = o.width;
        height = o.height;
        return *this;
    }
    ~QMCSize() override;

    std::int16_t width;
    std::int16_t height;
};

inline bool operator==(const QMCSize& a, const QMCSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(const QMCSize& a, const QMCSize& b) { return !(a == b); }

class QMCRect : public QMCObject {
public:
    QMCRect() : left(0), top(0), right(0), bottom(0) {}
    QMCRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { Set(l, t, r, b); }
    QMCRect(const QMCRect& o) : QMCObject(o), left(o.left), top(o.top), right(o.right), bottom(o.bottom) {}
    QMCRect& operator=(const QMCRect& o) {
        left = o.left;
        top = o.top;
        right = o.right;
        bottom = o.bottom;
        return *this;
    }
    // From a Win32 RECT: each edge cut to 16 bits.
    QMCRect& operator=(const plat::RECT& r) {
        Set(r.left, r.top, r.right, r.bottom);
        return *this;
    }
    ~QMCRect() override;

    void Set(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        left = static_cast<std::int16_t>(l);
        top = static_cast<std::int16_t>(t);
        right = static_cast<std::int16_t>(r);
        bottom = static_cast<std::int16_t>(b);
    }
    void SetFromPoints(const QMCPoint& topLeft, const QMCPoint& bottomRight) {
        Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetEmpty() { Set(0, 0, 0, 0); }

    void Offset(std::int32_t dx, std::int32_t dy) { Set(left + dx, top + dy, right + dx, bottom + dy); }
    void Offset(const QMCPoint& p) { Offset(p.x, p.y); }
    // Grows by dx on the left and right and dy on the top and bottom
    // (negative values shrink).
    QMCRect& Inflate(std::int32_t dx, std::int32_t dy) {
        Set(left - dx, top - dy, right + dx, bottom + dy);
        return *this;
    }

    std::int32_t Width() const { return static_cast<std::int32_t>(right) - left; }
    std::int32_t Height() const { return static_cast<std::int32_t>(bottom) - top; }
    QMCPoint TopLeft() const { return QMCPoint(left, top); }
    QMCPoint GetTopLeft() const { return TopLeft(); }
    QMCPoint BottomRight() const { return QMCPoint(right, bottom); }
    QMCSize Size() const { return QMCSize(Width(), Height()); }
    // True when right <= left or bottom <= top.
    QMCFlag IsEmpty() const { return (right <= left || bottom <= top) ? 1 : 0; }

    // Edges included: left <= x <= right and top <= y <= bottom.
    virtual QMCFlag PtInRect(const QMCPoint& p) const {
        return (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) ? 1 : 0;
    }
    // Touching edges count as overlap.
    QMCFlag Intersects(const QMCRect& o) const {
        if (o.right < left || o.bottom < top || o.left > right || o.top > bottom) return 0;
        return 1;
    }
    // Keeps the largest left and top and the smallest right and bottom; all
    // edges 0 when the two do not overlap.
    QMCRect& IntersectWith(const QMCRect& o);
    // An empty rectangle becomes the other one; else the bounding rectangle.
    QMCRect& Union(const QMCRect& o);

    // Converts both corners between a window's client area and the screen.
    void ClientToScreen(plat::HWND window);
    void ScreenToClient(plat::HWND window);

    plat::RECT ToRECT() const {
        plat::RECT r;
        r.left = left;
        r.top = top;
        r.right = right;
        r.bottom = bottom;
        return r;
    }

    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};

inline bool operator==(const QMCRect& a, const QMCRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const QMCRect& a, const QMCRect& b) { return !(a == b); }

class QMCColour : public QMCObject {
public:
    // Black.
    QMCColour() : red(0), green(0), blue(0) {}
    QMCColour(const QMCColour& o) : QMCObject(o), red(o.red), green(o.green), blue(o.blue) {}
    // From a 32-bit colour value: red bits 0-7, green 8-15, blue 16-23.
    QMCColour(plat::COLORREF value)
        : red(plat::GetRValue(value)), green(plat::GetGValue(value)), blue(plat::GetBValue(value)) {}
    // Standard colour by index 0-7; any other index gives black.
    QMCColour(int index);
    QMCColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) : red(r), green(g), blue(b) {}
    QMCColour& operator=(const QMCColour& o) {
        red = o.red;
        green = o.green;
        blue = o.blue;
        return *this;
    }
    ~QMCColour() override;

    // The palette-relative colour value GDI takes.
    plat::COLORREF GetPaletteRGB() const { return plat::PALETTERGB(red, green, blue); }
    plat::COLORREF GetRGB() const { return plat::RGB(red, green, blue); }

    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline bool operator==(const QMCColour& a, const QMCColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const QMCColour& a, const QMCColour& b) { return !(a == b); }

// A list of heap QMCPoint items (owned by default).
class QMCPointList : public QMCObList {
public:
    QMCPointList() = default;
    QMCPointList(const QMCPointList& other);
    QMCPointList& operator=(const QMCPointList& other) {
        Copy(other);
        return *this;
    }
    ~QMCPointList() override;

    QMCFlag AddTail(QMCPoint* point) { return QMCObList::AddTail(point); }
    // Appends a heap copy of the point; 0 when memory runs out.
    QMCFlag AddPoint(const QMCPoint& point);
    QMCPoint* GetHead() { return static_cast<QMCPoint*>(QMCObList::GetHead()); }
    QMCPoint* GetTail() { return static_cast<QMCPoint*>(QMCObList::GetTail()); }
    QMCPoint* GetNext(QMCPoint* p) { return static_cast<QMCPoint*>(QMCObList::GetNext(p)); }
    QMCPoint* GetPrev(QMCPoint* p) { return static_cast<QMCPoint*>(QMCObList::GetPrev(p)); }
    QMCPoint* GetAt(std::int32_t index) const { return static_cast<QMCPoint*>(QMCObList::GetAt(index)); }
    QMCFlag Remove(QMCPoint* p) { return QMCObList::Remove(p); }

    // Becomes a copy of the other list's points (nothing for itself); stops
    // at the first point that cannot be allocated.
    void Copy(const QMCPointList& other);

private:
    // Only points go into this list.
    using QMCObList::AddHead;
    using QMCObList::InsertBefore;
    using QMCObList::Replace;
    using QMCObList::SetAt;
};

bool operator==(const QMCPointList& a, const QMCPointList& b);
inline bool operator!=(const QMCPointList& a, const QMCPointList& b) { return !(a == b); }

// A list of heap cells holding one 32-bit integer each (owned by default;
// the cells are freed with plain delete).
class QMCIntList : public QMCObList {
public:
    QMCIntList() = default;
    ~QMCIntList() override;

    QMCFlag AddTail(std::int32_t* cell) { return QMCObList::AddTail(AsObject(cell)); }
    // Appends a new cell holding the value; 0 when memory runs out.
    QMCFlag AddValue(std::int32_t value);
    std::int32_t* GetHead() { return AsCell(QMCObList::GetHead()); }
    std::int32_t* GetTail() { return AsCell(QMCObList::GetTail()); }
    std::int32_t* GetNext(std::int32_t* cell) { return AsCell(QMCObList::GetNext(AsObject(cell))); }
    std::int32_t* GetPrev(std::int32_t* cell) { return AsCell(QMCObList::GetPrev(AsObject(cell))); }
    std::int32_t* GetAt(std::int32_t index) const { return AsCell(QMCObList::GetAt(index)); }
    // Unlinks the cell's node and frees the cell when owning; 0 when absent.
    QMCFlag Remove(std::int32_t* cell) { return QMCObList::Remove(AsObject(cell)); }

protected:
    void DeleteObject(QMCObject* object) override;

private:
    // The cells ride in the list's object slots; the list never looks at them.
    static QMCObject* AsObject(std::int32_t* cell) { return reinterpret_cast<QMCObject*>(cell); }
    static std::int32_t* AsCell(QMCObject* o) { return reinterpret_cast<std::int32_t*>(o); }

    using QMCObList::AddHead;
    using QMCObList::BubbleSort;
    using QMCObList::InsertBefore;
    using QMCObList::Replace;
    using QMCObList::SetAt;
    using QMCObList::Sort;
};
