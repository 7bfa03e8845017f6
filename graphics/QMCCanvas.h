// Canvases: the one drawing surface of the system. A window canvas draws
// into a window's client area through its DC; an off-screen canvas draws
// into an 8-bit DIB section selected into a DC from the small global pool.
// Callers work in logical coordinates; the canvas's graphics port maps them
// to device pixels. Copies between canvases go through QMCCanvas::Blit.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsPort.h"
#include "platform/gdi.h"

class QMCCanvas {
public:
    QMCCanvas();
    QMCCanvas(const QMCGraphicsPort& port);
    virtual ~QMCCanvas();
    QMCCanvas(const QMCCanvas&) = delete;
    QMCCanvas& operator=(const QMCCanvas&) = delete;

    // Slots 1-6.
    virtual QMCFlag IsWindow() const = 0;
    virtual int GetBitsPerPixel() const;
    // Rewrites the pixel indexes in the rectangle through a 256-entry table.
    virtual QMCFlag RemapColours(const QMCRect& rect, const std::uint16_t* table) = 0;
    // The copies: rectangles already clipped and in device pixels.
    virtual QMCFlag BlitFromWindow(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) = 0;
    virtual QMCFlag BlitFromOffscreen(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) = 0;
    virtual void SelectPalette(plat::HPALETTE palette, int forceBackground) = 0;

    // The clipped copy from `source` (its whole rectangle when `sourceRect`
    // is null) to `destRect` (the source rectangle when null); transparent
    // copies leave the destination alone under the title's key index.
    QMCFlag Blit(QMCCanvas* source, const QMCRect* sourceRect, const QMCRect* destRect, int transparent);
    // Reveals the source's rectangle here with a transition effect
    // (graphics/QMCCanvasEffects.h).
    void PlayEffect(const QMCRect& rect, QMCCanvas* source, std::int32_t id, std::int32_t speed, QMCFlag flag);
    int Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect, QMCRect* outUpdated);
    int ScrollBy(std::int32_t dx, std::int32_t dy, const QMCRect& rect, std::int32_t, std::int32_t, QMCRect* outUpdated) {
        return Scroll(dx, dy, rect, outUpdated);
    }
    QMCRect ToDevice(const QMCRect& rect) const { return m_Port.m_ToDevice.MapRect(rect); }
    QMCRect FromDevice(const QMCRect& rect) const { return m_Port.m_FromDevice.MapRect(rect); }
    QMCPoint ToDevice(const QMCPoint& p) const { return m_Port.m_ToDevice.MapPoint(p); }
    // Selects the palette and answers the one held before.
    plat::HPALETTE ExchangePalette(plat::HPALETTE palette, std::int16_t forceBackground);
    void OffsetOrigin(std::int32_t dx, std::int32_t dy) { m_Port.OffsetOrigin(dx, dy); }
    void GetOrigin(QMCPoint& out) const { out = m_Port.m_LogicalRect.TopLeft(); }
    void SetPortRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void SetMapping(const QMCRect& device, const QMCRect& logical) { m_Port.SetMapping(device, logical); }
    const QMCRect& GetRect() const { return m_Port.m_LogicalRect; }
    plat::HDC GetDC() const { return m_DC; }
    QMCGraphicsPort& GetPort() { return m_Port; }
    const QMCGraphicsPort& GetPort() const { return m_Port; }
    plat::HPALETTE GetPalette() const { return m_Palette; }

    // Drawing scope: the port's clip on the DC for the length of one operation.
    void BeginDraw();
    void EndDraw();

    // Primitives in logical coordinates with the port's pen, brush and colours.
    QMCFlag DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    QMCFlag DrawLineBetween(const QMCPoint& p1, const QMCPoint& p2) { return DrawLine(p1.x, p1.y, p2.x, p2.y); }
    QMCFlag DrawPolyline(const QMCPoint* points, std::int32_t count);
    QMCFlag DrawPolygon(const QMCPoint* points, std::int32_t count);
    QMCFlag FillRect(const QMCRect& rect);
    QMCFlag FrameRect(const QMCRect& rect);
    QMCFlag DrawArc(const QMCRect& rect, const QMCPoint& start, const QMCPoint& end);
    QMCFlag DrawPie(const QMCRect& rect, const QMCPoint& start, const QMCPoint& end);
    QMCFlag FrameEllipse(const QMCRect& rect);
    QMCFlag FillEllipse(const QMCRect& rect);
    // The same with the pen (outlines) or brush (fills) colour given for one call.
    QMCFlag DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const QMCColour& colour);
    QMCFlag DrawLineBetween(const QMCPoint& p1, const QMCPoint& p2, const QMCColour& colour);
    QMCFlag DrawPolyline(const QMCPoint* points, std::int32_t count, const QMCColour& colour);
    QMCFlag DrawPolygon(const QMCPoint* points, std::int32_t count, const QMCColour& colour);
    QMCFlag FillRectangle(const QMCRect& rect, const QMCColour& colour);
    QMCFlag FrameRectangle(const QMCRect& rect, const QMCColour& colour);
    QMCFlag DrawArc(const QMCRect& rect, const QMCPoint& start, const QMCPoint& end, const QMCColour& colour);
    QMCFlag DrawPie(const QMCRect& rect, const QMCPoint& start, const QMCPoint& end, const QMCColour& colour);
    QMCFlag FrameEllipse(const QMCRect& rect, const QMCColour& colour);
    QMCFlag FillEllipse(const QMCRect& rect, const QMCColour& colour);

    // GDI text in the port's font, text and background colours and
    // background mode (graphics/QMCCanvasText.cpp). A length of -1 means the
    // whole NUL-terminated text. DrawTextAt's point is the start of the
    // baseline; DrawTextInRect aligns 0 left/top, 1 centre, 2 right/bottom.
    QMCFlag DrawTextAt(std::int32_t x, std::int32_t y, const char* text, std::int32_t length);
    std::int32_t GetTextWidth(const char* text, std::int32_t length);
    // Ascent, descent, external leading and widest character of the port's font.
    void GetTextMetrics(std::int16_t& ascent, std::int16_t& descent, std::int16_t& externalLeading,
                        std::int16_t& maxCharWidth);
    QMCFlag DrawTextInRect(const QMCRect& rect, const char* text, std::int32_t length, std::int32_t hAlign,
                           std::int32_t vAlign);

    // Draw-state savers registered on this canvas.
    void AddDrawState(QMCDrawState* state);
    void RemoveDrawState(QMCDrawState* state);

protected:
    struct DrawStateNode {
        QMCDrawState* state;
        DrawStateNode* next;
    };

    plat::HDC m_DC = nullptr;
    QMCGraphicsPort m_Port;
    plat::HPALETTE m_Palette = nullptr;
    DrawStateNode* m_DrawStates = nullptr;

private:
    template <class F>
    QMCFlag WithPenColour(const QMCColour& colour, F draw);
    template <class F>
    QMCFlag WithBrushColour(const QMCColour& colour, F draw);
    // The clip box saved by BeginDraw, and how deep the scopes are nested.
    QMCRegion* m_SavedClip = nullptr;
    int m_DrawDepth = 0;
};

class QMCWindowCanvas : public QMCCanvas {
public:
    // Logical point (x, y) is the window's top-left client pixel.
    QMCWindowCanvas(plat::HWND window, std::int32_t x = 0, std::int32_t y = 0);
    QMCWindowCanvas(plat::HWND window, const QMCGraphicsPort& port);
    ~QMCWindowCanvas() override;

    QMCFlag IsWindow() const override { return 1; }
    QMCFlag RemapColours(const QMCRect& rect, const std::uint16_t* table) override;
    QMCFlag BlitFromWindow(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) override;
    QMCFlag BlitFromOffscreen(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) override;
    void SelectPalette(plat::HPALETTE palette, int forceBackground) override;

    // Invalidates the canvas rectangle (cut to `rect` when given) and updates
    // the window; 0 when nothing is left to invalidate.
    QMCFlag Invalidate(const QMCRect* rect, plat::BOOL erase);
    plat::HWND GetWindow() const { return m_Window; }

protected:
    void Init(const QMCPoint& origin);
    plat::HWND m_Window = nullptr;
};

class QMCOffscreenCanvas : public QMCCanvas {
public:
    QMCOffscreenCanvas();  // empty: no DC, no bitmap until SetBitmap
    QMCOffscreenCanvas(std::int32_t width, std::int32_t height);
    QMCOffscreenCanvas(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y);
    QMCOffscreenCanvas(QMCCanvas* reference, std::int32_t width, std::int32_t height);
    QMCOffscreenCanvas(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, QMCFlag topDown);
    explicit QMCOffscreenCanvas(const QMCDibSection& bitmap);
    explicit QMCOffscreenCanvas(const QMCGraphicsPort& port);
    QMCOffscreenCanvas(const QMCDibSection& bitmap, const QMCGraphicsPort& port);
    // A canvas that draws through a DC of its own instead of one from the
    // pool: for canvases kept for the whole run or for as long as something
    // plays (an animation's frame and background), which would otherwise
    // take pool DCs from every other drawing.
    struct OwnDC {};
    QMCOffscreenCanvas(std::int32_t width, std::int32_t height, OwnDC);
    QMCOffscreenCanvas(std::int32_t width, std::int32_t height, QMCFlag topDown, OwnDC);
    QMCOffscreenCanvas(const QMCDibSection& bitmap, OwnDC);
    ~QMCOffscreenCanvas() override;

    QMCFlag IsWindow() const override { return 0; }
    QMCFlag RemapColours(const QMCRect& rect, const std::uint16_t* table) override;
    QMCFlag BlitFromWindow(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) override;
    QMCFlag BlitFromOffscreen(QMCCanvas* source, const QMCRect& s, const QMCRect& d, int transparent) override;
    void SelectPalette(plat::HPALETTE, int) override {}

    // Attaches a bitmap (not owned) to the canvas.
    void SetBitmap(const QMCDibSection& bitmap);
    QMCDibSection GetBitmap() const { return m_Bitmap; }
    QMCFlag HasBitmap() const { return m_HasBitmap; }
    QMCFlag OwnsBitmap() const { return m_OwnsBitmap; }

protected:
    void CreateSurface(const QMCDibSection* bitmap, std::int32_t width, std::int32_t height, std::int32_t x,
                       std::int32_t y, QMCFlag topDown);
    void ReleaseSurface();

    QMCDibSection m_Bitmap;
    QMCFlag m_OwnsDC = 0;
    QMCDibSection m_PrevBitmap;
    QMCFlag m_OwnsBitmap = 0;
    QMCFlag m_HasBitmap = 0;
    plat::HGDIOBJ m_PrevObject = nullptr;
};

// The pool of memory DCs that off-screen canvases draw through.
class QMCDCPool {
public:
    // Makes `count` DCs (at the first Acquire, four; a pool whose DCs are in
    // use is kept).
    void Create(int count);
    // The first free DC, marked in use; null after message 1135 when none is free.
    plat::HDC Acquire();
    // Gives a DC back; an unknown DC is ignored.
    void Release(plat::HDC dc);
    // Deletes every DC (at exit).
    void Destroy();
    int GetCount() const { return m_Count; }
    int InUse() const;

    ~QMCDCPool();

private:
    struct Entry {
        plat::HDC dc = nullptr;
        std::uint16_t inUse = 0;
    };
    std::int16_t m_Count = 0;
    Entry* m_Entries = nullptr;
    bool m_Created = false;
};

QMCDCPool& GetDCPool();

// An 8 x 8 off-screen canvas kept for the whole run (text measurement).
QMCOffscreenCanvas* GetScratchCanvas();

// Copies min-width x min-height pixels between two 8-bit DIBs, rows in the
// right order whatever the orientations; keyed copies skip source pixels
// equal to `key`. 0 when a pointer is missing, 1 otherwise.
QMCFlag CopyPixels(plat::BYTE* destBits, const plat::BITMAPINFOHEADER& destHeader, const QMCRect& d,
                   const plat::BYTE* srcBits, const plat::BITMAPINFOHEADER& srcHeader, const QMCRect& s, int keyed,
                   plat::BYTE key);
