// What the files of the drawing layer share: the records behind GDI handles
// and DCs, the surface a DC draws on, colour matching and the rectangle-set
// arithmetic of regions. Not for engine code (the font layer may derive
// from FontObj to hang its fonts on HFONT handles).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi.h"

namespace plat {
struct TEXTMETRICA;
}

namespace plat::detail {

enum class GdiKind : int { Pen = 1, Brush = 2, Palette = 5, Font = 6, Bitmap = 7, Region = 8 };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
    bool stock = false;
    bool pendingDelete = false;  // DeleteObject while selected: freed when it leaves the last DC
    HGDIOBJ handle = nullptr;
};

using RectList = std::vector<RECT>;  // disjoint rectangles

struct RegionObj : GdiObject {
    RegionObj() : GdiObject(GdiKind::Region) {}
    RectList rects;
};

struct PaletteObj : GdiObject {
    PaletteObj() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct PenObj : GdiObject {
    PenObj() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct BrushObj : GdiObject {
    BrushObj() : GdiObject(GdiKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    bool monoPattern = false;           // BS_PATTERN from a 1-bit bitmap
    std::array<BYTE, 8> mono{};         // rows, bit 7 = leftmost pixel
    std::array<COLORREF, 64> colours{}; // BS_PATTERN from a colour bitmap (resolved per DC)
};

// Fonts are made by the text layer; the DC only holds the handle.
struct FontObj : GdiObject {
    FontObj() : GdiObject(GdiKind::Font) {}
    int stockId = -1;
};
// GetObjectA of a font: its LOGFONTA (the text layer, gdi_font.cpp).
int FontGetObject(HGDIOBJ font, int bufferSize, void* buffer);

struct BitmapObj : GdiObject {
    BitmapObj() : GdiObject(GdiKind::Bitmap) {}
    int width = 0;
    int height = 0;     // always positive
    int bitCount = 8;   // 1, 4, 8 or 24
    int stride = 0;
    bool topDown = false;
    bool dibSection = false;
    bool deviceColours = false;  // 8-bit device bitmap: values are system palette indexes
    std::vector<BYTE> storage;
    std::vector<RGBQUAD> colours;  // 1, 4, 8 bits
    HDC selectedIn = nullptr;
    BYTE* Bits() { return storage.data(); }
    BYTE* Row(int y) { return storage.data() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride; }
};

// Object registry.
HGDIOBJ Register(std::unique_ptr<GdiObject> object);
GdiObject* FindObject(HGDIOBJ handle);
template <class T>
T* Find(HGDIOBJ handle, GdiKind kind) {
    GdiObject* o = FindObject(handle);
    return (o != nullptr && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
inline BitmapObj* FindBitmap(HGDIOBJ h) { return Find<BitmapObj>(h, GdiKind::Bitmap); }
inline PaletteObj* FindPalette(HGDIOBJ h) { return Find<PaletteObj>(h, GdiKind::Palette); }
inline RegionObj* FindRegion(HGDIOBJ h) { return Find<RegionObj>(h, GdiKind::Region); }
inline PenObj* FindPen(HGDIOBJ h) { return Find<PenObj>(h, GdiKind::Pen); }
inline BrushObj* FindBrush(HGDIOBJ h) { return Find<BrushObj>(h, GdiKind::Brush); }
// Frees an object marked pendingDelete when no DC holds it any more.
void FreeIfUnused(HGDIOBJ handle);
// Makes a bitmap record of the given format, zeroed; null when too large.
std::unique_ptr<BitmapObj> MakeBitmap(int width, int height, int bitCount, bool topDown);
int StrideOf(int width, int bitCount);
HBITMAP DefaultBitmap();  // the 1x1 monochrome bitmap of a new memory DC
HPALETTE DefaultPalette();

// ---- device contexts -----------------------------------------------------

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ palette = nullptr;
    HGDIOBJ font = nullptr;
    bool hasClip = false;
    RectList clip;  // device coordinates
    POINT windowOrg;
    POINT viewportOrg;
    POINT pos;
    POINT brushOrg;
    COLORREF text = 0;
    COLORREF bk = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    UINT textAlign = 0;
    bool paletteBackground = false;
};

struct DcObj {
    enum Kind { Memory, Screen, Window, WindowWhole, Printer } kind = Memory;
    HDC handle = nullptr;
    HWND hwnd = nullptr;
    bool hasPaintClip = false;
    RECT paintClip;  // device coordinates (BeginPaint's update area)
    DcState st;
    std::vector<DcState> saved;
};

DcObj* FindDC(HDC dc);
// Whether any DC (current or saved state) still holds the object.
bool ObjectInUse(HGDIOBJ handle);
// Every live DC (for the realisation of palettes and object checks).
std::vector<DcObj*> AllDCs();

// ---- printer DCs (gdi_dc.cpp makes them, printer.cpp draws on them) -------

// A new DC of kind Printer: no surface; printer.cpp keeps its device.
HDC NewPrinterDC();
bool IsPrinterDC(HDC dc);
// The DC is being deleted: its job (if any) is abandoned.
void PrinterDCDeleted(HDC dc);
int PrinterDeviceCaps(HDC dc, int index);
// A rectangle of a DIB (source y counted as StretchDIBits counts it) placed
// on the page; answers the rows drawn, 0 on failure.
int PrinterDrawDib(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, const void* bits, const BITMAPINFO* info);
BOOL PrinterTextOut(HDC dc, int x, int y, const char* text, int count);
BOOL PrinterTextExtent(HDC dc, const char* text, int count, SIZE* size);
BOOL PrinterTextMetrics(HDC dc, TEXTMETRICA* metrics);

// The pixels of an uncompressed DIB of 1, 4, 8 or 24 bits as 0x00RRGGBB:
// `rows` rows of `width` pixels from (left, top) (top counted from the
// picture's top row), written top row first, `outStride` pixels apart. The
// rectangle must lie inside the picture; false for other headers.
bool DibToRgb(const BITMAPINFO* info, const void* bits, int left, int top, int width, int rows, std::uint32_t* out,
              int outStride);

// ---- surfaces ------------------------------------------------------------

// Where a DC's pixels are: the bitmap of a memory DC or the screen, with the
// device origin on it and the area that may be drawn (clip ∩ bounds), in
// surface coordinates.
struct Surface {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitCount = 8;
    bool topDown = true;
    bool screen = false;       // values are system palette indexes
    BitmapObj* bitmap = nullptr;
    int originX = 0;           // device (0, 0) on the surface
    int originY = 0;
    RectList clip;             // surface coordinates
    RECT bounds;               // drawable part of the surface, before the DC clip
    BYTE* Row(int y) const { return bits + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride; }
    std::uint32_t Mask() const { return bitCount == 24 ? 0xFFFFFFu : bitCount == 1 ? 1u : bitCount == 4 ? 0xFu : 0xFFu; }
};

// The whole of a bitmap's pixels as a surface (no origin, clip or bounds).
Surface BitmapSurface(BitmapObj* b);
bool MakeSurface(DcObj* dc, Surface* out);
// The screen changed: tell the backends.
void TouchScreen(const Surface& s);

// The value of pixel x in a row of 1, 4, 8 or 24 (any other count) bits.
std::uint32_t RowValue(const BYTE* row, int bitCount, int x);
std::uint32_t GetValue(const Surface& s, int x, int y);
void PutValue(const Surface& s, int x, int y, std::uint32_t v);

// Logical to device coordinates of a DC.
inline int DevX(const DcObj* dc, int x) { return x - dc->st.windowOrg.x + dc->st.viewportOrg.x; }
inline int DevY(const DcObj* dc, int y) { return y - dc->st.windowOrg.y + dc->st.viewportOrg.y; }

// ---- colours -------------------------------------------------------------

// The nearest entry (squared RGB distance, lowest index on a tie).
int NearestIndex(const PALETTEENTRY* entries, int count, BYTE r, BYTE g, BYTE b);
int NearestIndex(const RGBQUAD* entries, int count, BYTE r, BYTE g, BYTE b);
// The colour table a surface's values mean (system palette for the screen
// and device bitmaps); empty for 24-bit.
std::vector<RGBQUAD> SurfaceTable(const Surface& s);
// The RGB meant by a COLORREF in a DC (palette-relative and index forms
// through the DC's palette).
COLORREF ResolveRgb(const DcObj* dc, COLORREF colour);
// The surface value that drawing the colour in the DC writes.
std::uint32_t ColourValue(const DcObj* dc, const Surface& s, COLORREF colour);
// The RGB of a surface value.
COLORREF ValueRgb(const Surface& s, std::uint32_t value);
// Logical palette index -> system palette index for the palette as realised
// (nearest system colour when it is not the realised one).
int SystemIndexOf(HPALETTE palette, int logicalIndex);

// ---- rectangle sets ------------------------------------------------------

RECT Intersect(const RECT& a, const RECT& b);
bool Empty(const RECT& r);
RectList ClipTo(const RectList& list, const RECT& r);
RectList Subtract(const RectList& a, const RectList& b);
RectList Unite(const RectList& a, const RectList& b);
RectList IntersectLists(const RectList& a, const RectList& b);
RECT BoxOf(const RectList& list);
int RegionType(const RectList& list);
bool InList(const RectList& list, int x, int y);

// ---- raster operations ---------------------------------------------------

// One ternary raster operation on values of `mask` bits.
inline std::uint32_t Rop3(std::uint32_t rop3, std::uint32_t p, std::uint32_t s, std::uint32_t d, std::uint32_t mask) {
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (((rop3 >> i) & 1u) == 0) continue;
        std::uint32_t t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= t;
    }
    return r & mask;
}
// The brush of a DC prepared for one drawing call on one surface.
struct BrushPaint {
    bool Prepare(const DcObj* dc, const Surface& s, HGDIOBJ brush);
    // The value at device point (x, y); false where nothing is painted (a
    // transparent background bit of a monochrome pattern when `honourBkMode`).
    bool At(int x, int y, std::uint32_t* value, bool honourBkMode) const {
        if (kind == 0) {
            *value = solid;
            return true;
        }
        const int px = (x - orgX) & 7;
        const int py = (y - orgY) & 7;
        if (kind == 1) {
            const bool bit = ((mono[py] >> (7 - px)) & 1) != 0;
            if (bit && honourBkMode && transparentBk) return false;
            *value = bit ? back : fore;
            return true;
        }
        *value = colours[py * 8 + px];
        return true;
    }
    bool null = true;
    int kind = 0;  // 0 solid, 1 mono pattern, 2 colour pattern
    std::uint32_t solid = 0, fore = 0, back = 0;
    std::array<BYTE, 8> mono{};
    std::array<std::uint32_t, 64> colours{};
    int orgX = 0, orgY = 0;
    bool transparentBk = false;
};

// ---- blits ---------------------------------------------------------------

// Turns source surface values into destination surface values.
struct Converter {
    enum Mode { Identity, Lut, RgbToIndex, ToMono24 } mode = Identity;
    std::vector<std::uint32_t> lut;      // Lut: per source value
    std::vector<RGBQUAD> destTable;      // RgbToIndex
    std::uint32_t bkRgb = 0;             // ToMono24: 0xRRGGBB that becomes 1
    std::uint32_t operator()(std::uint32_t v) const;
};
// The conversion of a DC's pixels for drawing on another DC (colour to mono:
// the source background colour gives 1; mono to colour: the destination's
// text colour for 0 and background colour for 1).
Converter MakeConverter(const DcObj* src, const Surface& ss, const DcObj* dst, const Surface& ds);
// The surface value nearest an RGB (the same index first when it matches).
std::uint32_t RgbToValue(const Surface& s, const std::vector<RGBQUAD>& table, COLORREF rgb, int preferred);
// Copies (or stretches) with a raster operation. Destination coordinates
// are device coordinates of `dst`, source coordinates surface coordinates of
// `src`; a null `src` is for pattern-only operations.
bool BlitCore(DcObj* dst, int x, int y, int w, int h, const Surface* src, const Converter* conv, int sx, int sy,
              int sw, int sh, DWORD rop);

}  // namespace plat::detail
