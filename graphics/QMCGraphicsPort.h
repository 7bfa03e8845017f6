// The drawing state of a canvas: its clip region (with the system's clip
// rule), the mapping between logical and device coordinates, pen and brush
// styles, colours, background mode and font; and the saver that puts a
// canvas's port back when it goes out of scope.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "platform/gdi.h"

class QMCCanvas;
class QMCFont;
class QMCFontDesc;

// One owned region handle.
class QMCRegion : public QMCObject {
public:
    QMCRegion();                                    // empty
    QMCRegion(const QMCRegion& other);              // a copy of the area
    explicit QMCRegion(plat::HRGN region);          // a copy of the handle's area
    QMCRegion(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
    explicit QMCRegion(const QMCRect& rect);
    explicit QMCRegion(plat::HDC dc);               // the DC's current clip box
    ~QMCRegion() override;
    QMCRegion& operator=(const QMCRegion& other);

    void SetRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    QMCRect GetBox() const;
    // The clip rule: a region whose box stays within 640 x 480 (right <= 640
    // and bottom <= 480) becomes the DC's clip; any larger one removes the
    // DC's clip altogether.
    void SelectAsClip(plat::HDC dc) const;
    plat::HRGN GetHandle() const { return m_Region; }

protected:
    plat::HRGN m_Region = nullptr;
};

// A 2 x 3 matrix mapping x' = a*x + b*y + e, y' = c*x + d*y + f; results
// truncated toward zero to 16 bits.
class QMCTransform : public QMCObject {
public:
    QMCTransform() = default;
    QMCTransform(const QMCTransform& o) : QMCObject(o), a(o.a), b(o.b), c(o.c), d(o.d), e(o.e), f(o.f) {}
    QMCTransform& operator=(const QMCTransform& o) {
        a = o.a, b = o.b, c = o.c, d = o.d, e = o.e, f = o.f;
        return *this;
    }
    // Maps the source rectangle onto the destination rectangle.
    QMCTransform(const QMCRect& source, const QMCRect& destination);
    ~QMCTransform() override;

    void Set(float na, float nb, float nc, float nd, float ne, float nf) {
        a = na, b = nb, c = nc, d = nd, e = ne, f = nf;
    }
    void Scale(float sx, float sy) {
        a *= sx;
        d *= sy;
    }
    void ScaleShear(float sx, float sy) {
        b *= sx;
        c *= sy;
    }
    void Translate(float dx, float dy) {
        e += dx;
        f += dy;
    }
    void Rotate(float radians);
    void Multiply(const QMCTransform& m);
    // Replaces the matrix by its inverse (unchanged when it has none).
    void Invert();
    QMCPoint MapPoint(std::int32_t x, std::int32_t y) const;
    QMCPoint MapPoint(const QMCPoint& p) const { return MapPoint(p.x, p.y); }
    QMCRect MapRect(const QMCRect& r) const;

    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

class QMCPenStyle : public QMCObject {
public:
    QMCPenStyle() = default;
    // Line style first, then the colour and the width.
    QMCPenStyle(std::int16_t style, const QMCColour& colour, std::int32_t width)
        : m_Width(width), m_Colour(colour), m_Style(style) {}
    QMCPenStyle(const QMCPenStyle& o) : QMCObject(o), m_Width(o.m_Width), m_Colour(o.m_Colour), m_Style(o.m_Style) {}
    QMCPenStyle& operator=(const QMCPenStyle& o) {
        m_Width = o.m_Width;
        m_Colour = o.m_Colour;
        m_Style = o.m_Style;
        return *this;
    }
    ~QMCPenStyle() override;

    std::int32_t m_Width = 1;
    QMCColour m_Colour;
    std::int32_t m_Style = 0;  // 0 solid, 1 dashed, 2 dotted
};

class QMCBrushStyle : public QMCObject {
public:
    QMCBrushStyle();  // black, solid, the 50 % checkerboard as pattern
    QMCBrushStyle(const QMCColour& colour, const std::uint8_t* pattern);  // patterned when a pattern is given
    QMCBrushStyle(const QMCBrushStyle& o);
    QMCBrushStyle& operator=(const QMCBrushStyle& o);
    ~QMCBrushStyle() override;

    QMCColour m_Colour;
    std::int32_t m_Patterned = 0;
    std::uint8_t m_Pattern[8];
};

class QMCGraphicsPort : public QMCRegion {
public:
    QMCGraphicsPort();
    QMCGraphicsPort(const QMCGraphicsPort& other);
    QMCGraphicsPort& operator=(const QMCGraphicsPort& other);
    ~QMCGraphicsPort() override;

    // The clip (device pixels) set from a logical rectangle or a region's box.
    void SetClipRect(const QMCRect& rect);
    void SetClipToRegionBox(const QMCRegion& region);
    void SelectClip(plat::HDC dc) const { SelectAsClip(dc); }

    // Moves the logical rectangle by (dx, dy); the device rectangle stays.
    void OffsetOrigin(std::int32_t dx, std::int32_t dy);
    void MoveOrigin(std::int32_t x, std::int32_t y);
    // Stores both rectangles and the transforms between them.
    void SetMapping(const QMCRect& device, const QMCRect& logical);

    void SetPenStyle(const QMCPenStyle& s) { m_PenStyle = s; }
    void SetPenColour(const QMCColour& c) { m_PenStyle.m_Colour = c; }
    void SetBrushStyle(const QMCBrushStyle& s) { m_BrushStyle = s; }
    void SetBrushColour(const QMCColour& c) { m_BrushStyle.m_Colour = c; }
    void SetTextColour(const QMCColour& c) { m_TextColour = c; }
    void SetBackColour(const QMCColour& c) { m_BackColour = c; }
    void SetTransparentBack(std::int32_t flag) { m_TransparentBack = flag; }
    void SetFont(QMCFont* font) { m_Font = font; }
    // Font changes through the font cache (graphics/QMCFont.cpp): each copies
    // the current font's description, changes one attribute and makes the
    // cached font of the result the port's font.
    void SetFontDesc(const QMCFontDesc& desc);
    void SetFontFace(std::int32_t faceId);
    void SetFontName(const char* name);
    void SetFontHeight(std::int16_t height);
    void SetFontWidth(std::int16_t width);
    void SetFontWeight(std::int16_t weight);
    void SetFontBold(QMCFlag bold);
    void SetFontItalic(QMCFlag italic);

    const QMCRect& GetDeviceRect() const { return m_DeviceRect; }
    const QMCRect& GetLogicalRect() const { return m_LogicalRect; }
    const QMCTransform& GetToDevice() const { return m_ToDevice; }
    const QMCTransform& GetFromDevice() const { return m_FromDevice; }
    const QMCPenStyle& GetPenStyle() const { return m_PenStyle; }
    const QMCBrushStyle& GetBrushStyle() const { return m_BrushStyle; }
    const QMCColour& GetTextColour() const { return m_TextColour; }
    const QMCColour& GetBackColour() const { return m_BackColour; }
    std::int32_t GetTransparentBack() const { return m_TransparentBack; }
    QMCFont* GetFont() const { return m_Font; }

    // The font a new port starts with (the font cache installs it).
    static QMCFont* (*s_DefaultFont)();

    QMCRect m_DeviceRect;
    QMCRect m_LogicalRect;
    QMCTransform m_ToDevice;
    QMCTransform m_FromDevice;
    QMCPenStyle m_PenStyle;
    QMCBrushStyle m_BrushStyle;
    QMCColour m_TextColour;
    QMCColour m_BackColour;
    std::int32_t m_TransparentBack = 1;
    QMCFont* m_Font = nullptr;
};

// Saves a canvas's port on construction and assigns it back on destruction
// (nothing when the canvas died first). Savers nest.
class QMCDrawState : public QMCObject {
public:
    explicit QMCDrawState(QMCCanvas* canvas);
    ~QMCDrawState() override;
    QMCDrawState(const QMCDrawState&) = delete;
    QMCDrawState& operator=(const QMCDrawState&) = delete;

    // The canvas is going away: restore nothing.
    void Detach() {
        m_Canvas = nullptr;
        m_Port = nullptr;
    }

    QMCCanvas* m_Canvas;
    QMCGraphicsPort* m_Port;
    QMCGraphicsPort m_Saved;
};
