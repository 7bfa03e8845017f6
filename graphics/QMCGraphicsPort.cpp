// Regions with the clip rule, transforms, pen and brush styles, the port.
#include "graphics/QMCGraphicsPort.h"

#include <cmath>
#include <cstring>

using namespace plat;

// ---- regions ---------------------------------------------------------------

QMCRegion::QMCRegion() : m_Region(CreateRectRgn(0, 0, 0, 0)) {}

// The copy creates its own empty region and copies the shape into it, so each QMCRegion owns a
// separate HRGN and its destructor deletes only that one.
QMCRegion::QMCRegion(const QMCRegion& other) : QMCObject(other), m_Region(CreateRectRgn(0, 0, 0, 0)) {
    CombineRgn(m_Region, other.m_Region, nullptr, RGN_COPY);
}

QMCRegion::QMCRegion(HRGN region) : m_Region(CreateRectRgn(0, 0, 0, 0)) {
    CombineRgn(m_Region, region, nullptr, RGN_COPY);
}

QMCRegion::QMCRegion(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b)
    : m_Region(CreateRectRgn(l, t, r, b)) {}

QMCRegion::QMCRegion(const QMCRect& rect) : m_Region(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom)) {}

// Only the device context's clip box is taken, as a rectangle, not the exact clip shape.
QMCRegion::QMCRegion(HDC dc) {
    RECT box{};
    GetClipBox(dc, &box);
    m_Region = CreateRectRgn(box.left, box.top, box.right, box.bottom);
}

QMCRegion::~QMCRegion() {
    if (m_Region != nullptr) DeleteObject(m_Region);
}

// Assignment copies the shape into the existing handle instead of replacing it, so m_Region keeps
// the same HRGN for the object's life.
QMCRegion& QMCRegion::operator=(const QMCRegion& other) {
    if (this != &other) CombineRgn(m_Region, other.m_Region, nullptr, RGN_COPY);
    return *this;
}

void QMCRegion::SetRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { SetRectRgn(m_Region, l, t, r, b); }

QMCRect QMCRegion::GetBox() const {
    RECT box{};
    GetRgnBox(m_Region, &box);
    QMCRect r;
    r = box;
    return r;
}

void QMCRegion::SelectAsClip(HDC dc) const {
    RECT box{};
    GetRgnBox(m_Region, &box);
    // A region whose box reaches past the screen size is not selected; clipping is removed
    // instead, so the port's initial 0..32767 region draws unclipped.
    if (box.right <= kScreenWidth && box.bottom <= kScreenHeight) {
        SelectClipRgn(dc, m_Region);
    } else {
        SelectClipRgn(dc, nullptr);
    }
}

// ---- transforms ------------------------------------------------------------

QMCTransform::QMCTransform(const QMCRect& s, const QMCRect& dst) {
    const float sw = static_cast<float>(s.Width()), sh = static_cast<float>(s.Height());
    // A source of zero width or height keeps the scale 1 on that axis: this
    // mends a division by zero, whose infinite scale would spoil every
    // point mapped after it.
    a = sw != 0 ? static_cast<float>(dst.Width()) / sw : 1.0f;
    d = sh != 0 ? static_cast<float>(dst.Height()) / sh : 1.0f;
    b = c = 0;
    // Example: source left 10, width 100, destination left 0, width 200 gives a = 2 and e = 0 - 10
    // * 2 = -20, so x = 10 maps to 0.
    e = static_cast<float>(dst.left) - static_cast<float>(s.left) * a;
    f = static_cast<float>(dst.top) - static_cast<float>(s.top) * d;
}

QMCTransform::~QMCTransform() = default;

void QMCTransform::Multiply(const QMCTransform& m) {
    // This transform is applied first and m second, in row-vector form: mapping a point through
    // the result equals mapping it through this transform, then through m.
    const float na = a * m.a + b * m.c, nb = a * m.b + b * m.d;
    const float nc = c * m.a + d * m.c, nd = c * m.b + d * m.d;
    const float ne = e * m.a + f * m.c + m.e, nf = e * m.b + f * m.d + m.f;
    Set(na, nb, nc, nd, ne, nf);
}

void QMCTransform::Rotate(float radians) {
    QMCTransform r;
    // Multiply puts the rotation after the current mapping, so it turns the already mapped points
    // about the origin.
    r.Set(std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0);
    Multiply(r);
}

void QMCTransform::Invert() {
    // Rows (a, b, 0), (c, d, 0), (e, f, 1).
    const float det = a * d - b * c;
    // A singular transform has no inverse and is left as it is: this mends a
    // division by zero that would fill the transform with infinities.
    if (det == 0) return;
    // Continuing the scale-2, e = -20 example: det is 4, so na = 0.5 and ne = (0 - 2 * -20) / 4 =
    // 10, which maps 0 back to 10.
    const float na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
    const float ne = (c * f - d * e) / det, nf = (b * e - a * f) / det;
    Set(na, nb, nc, nd, ne, nf);
}

QMCPoint QMCTransform::MapPoint(std::int32_t x, std::int32_t y) const {
    const float fx = a * static_cast<float>(x) + b * static_cast<float>(y) + e;
    const float fy = c * static_cast<float>(x) + d * static_cast<float>(y) + f;
    // Truncation goes toward zero, so -1.5 becomes -1 while 1.5 becomes 1.
    return QMCPoint(static_cast<std::int32_t>(std::trunc(fx)), static_cast<std::int32_t>(std::trunc(fy)));
}

QMCRect QMCTransform::MapRect(const QMCRect& r) const {
    const QMCPoint tl = MapPoint(r.left, r.top), br = MapPoint(r.right, r.bottom);
    // Only two corners are mapped, so under a rotation or a negative scale the result is not a
    // bounding box and can have left > right.
    return QMCRect(tl.x, tl.y, br.x, br.y);
}

// ---- styles ----------------------------------------------------------------

QMCPenStyle::~QMCPenStyle() = default;

namespace {
const std::uint8_t kCheckerboard[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
}

QMCBrushStyle::QMCBrushStyle() { std::memcpy(m_Pattern, kCheckerboard, 8); }

QMCBrushStyle::QMCBrushStyle(const QMCColour& colour, const std::uint8_t* pattern) : m_Colour(colour) {
    // A null pattern still stores the checkerboard but leaves the brush marked unpatterned.
    m_Patterned = pattern != nullptr ? 1 : 0;
    std::memcpy(m_Pattern, pattern != nullptr ? pattern : kCheckerboard, 8);
}

QMCBrushStyle::QMCBrushStyle(const QMCBrushStyle& o) : QMCObject(o), m_Colour(o.m_Colour), m_Patterned(o.m_Patterned) {
    std::memcpy(m_Pattern, o.m_Pattern, 8);
}

QMCBrushStyle& QMCBrushStyle::operator=(const QMCBrushStyle& o) {
    if (this == &o) return *this;
    m_Colour = o.m_Colour;
    m_Patterned = o.m_Patterned;
    std::memcpy(m_Pattern, o.m_Pattern, 8);
    return *this;
}

QMCBrushStyle::~QMCBrushStyle() = default;

// ---- the port --------------------------------------------------------------

QMCFont* (*QMCGraphicsPort::s_DefaultFont)() = nullptr;

// The port starts with a 0..32767 clip region, which SelectAsClip treats as no clipping.
QMCGraphicsPort::QMCGraphicsPort() : QMCRegion(0, 0, 32767, 32767) {
    // The font comes from the hook only when one is installed; otherwise m_Font keeps its in-class
    // value.
    if (s_DefaultFont != nullptr) m_Font = s_DefaultFont();
}

QMCGraphicsPort::QMCGraphicsPort(const QMCGraphicsPort& o)
    : QMCRegion(o),
      m_DeviceRect(o.m_DeviceRect),
      m_LogicalRect(o.m_LogicalRect),
      m_ToDevice(o.m_ToDevice),
      m_FromDevice(o.m_FromDevice),
      m_PenStyle(o.m_PenStyle),
      m_BrushStyle(o.m_BrushStyle),
      m_TextColour(o.m_TextColour),
      m_BackColour(o.m_BackColour),
      m_TransparentBack(o.m_TransparentBack),
      m_Font(o.m_Font) {}

QMCGraphicsPort& QMCGraphicsPort::operator=(const QMCGraphicsPort& o) {
    if (this == &o) return *this;
    QMCRegion::operator=(o);
    m_DeviceRect = o.m_DeviceRect;
    m_LogicalRect = o.m_LogicalRect;
    m_ToDevice = o.m_ToDevice;
    m_FromDevice = o.m_FromDevice;
    m_PenStyle = o.m_PenStyle;
    m_BrushStyle = o.m_BrushStyle;
    m_TextColour = o.m_TextColour;
    m_BackColour = o.m_BackColour;
    m_TransparentBack = o.m_TransparentBack;
    m_Font = o.m_Font;
    return *this;
}

QMCGraphicsPort::~QMCGraphicsPort() = default;

void QMCGraphicsPort::SetClipRect(const QMCRect& rect) {
    // Clip rectangles arrive in logical coordinates and are stored in device coordinates.
    const QMCRect r = m_ToDevice.MapRect(rect);
    SetRect(r.left, r.top, r.right, r.bottom);
}

void QMCGraphicsPort::SetClipToRegionBox(const QMCRegion& region) { SetClipRect(region.GetBox()); }

void QMCGraphicsPort::OffsetOrigin(std::int32_t dx, std::int32_t dy) {
    // The logical rectangle and both transforms move together, FromDevice by (dx, dy) and ToDevice
    // by the negation, so the two mappings stay paired.
    m_LogicalRect.Offset(dx, dy);
    m_FromDevice.Translate(static_cast<float>(dx), static_cast<float>(dy));
    m_ToDevice.Translate(static_cast<float>(-dx), static_cast<float>(-dy));
}

void QMCGraphicsPort::MoveOrigin(std::int32_t x, std::int32_t y) {
    // Example: with the logical rectangle at (10, 20), MoveOrigin(0, 0) offsets by (-10, -20) and
    // puts its top-left at the origin.
    OffsetOrigin(x - m_LogicalRect.left, y - m_LogicalRect.top);
}

void QMCGraphicsPort::SetMapping(const QMCRect& device, const QMCRect& logical) {
    m_DeviceRect = device;
    m_LogicalRect = logical;
    // Both directions are built from the same pair of rectangles; when either rectangle has zero
    // width or height, that axis keeps scale 1 in both transforms, and they are then not exact
    // inverses.
    m_ToDevice = QMCTransform(logical, device);
    m_FromDevice = QMCTransform(device, logical);
}
