// The drawing layer: device contexts, bitmaps and DIB sections, blits,
// palettes, regions, pens, brushes and shapes, over 8-bit surfaces.
//
// The display is an emulated 256-colour palette device (8 bits per pixel,
// RC_PALETTE, 20 reserved colours). The screen DC draws into the screen
// record of platform/screen.h; realising a palette writes that record's
// palette, so palette animation changes what is shown without touching pixels.
//
// Colours: a COLORREF of the form 0x00BBGGRR is matched against the static
// colours on the screen and against the colour table of a bitmap; 0x02BBGGRR
// (palette-relative) against the DC's selected palette; 0x01000000 | i is
// index i of that palette. The nearest-colour rule is the same everywhere:
// smallest squared RGB distance, lowest index on a tie.
//
// Unknown or deleted handles are answered with null, 0 or FALSE, never followed.
#pragma once

#include <cstddef>

#include "platform/gdi_types.h"

namespace plat {

// ---- device contexts (gdi_dc.cpp) ----------------------------------------

// A memory DC holding a 1x1 monochrome bitmap until one is selected.
// With a null or any DC as reference it draws the display's way.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// GetDC(null) is the screen DC; for a window it is its client area on the
// screen (its position read at each call). ReleaseDC ends either.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};
// A DC of the window's client area clipped to its update rectangle; the
// update area is validated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

int GetDeviceCaps(HDC dc, int index);

// Answers the previously selected object of the same kind (null on
// failure); selecting a region sets the clip and answers the region type.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT objectType);
// Stock objects are never deleted; an object still selected into a DC is
// deleted when it leaves the last DC.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// The bitmaps alive (stock ones not counted): what a run holds at its end
// tells whether pictures were given back.
std::size_t CountBitmaps();
// BITMAP or DIBSECTION for bitmaps, WORD entry count for palettes, LOGPEN,
// LOGBRUSH. With a null buffer answers the size needed.
int GetObjectA(HGDIOBJ object, int bufferSize, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);

int SaveDC(HDC dc);                  // answers the new save level, 0 on failure
BOOL RestoreDC(HDC dc, int level);   // negative: relative to the current level

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL LPtoDP(HDC dc, POINT* points, int count);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);

// ---- regions and clipping (gdi_region.cpp) -------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// Regions are sets of rectangles; the result is NULLREGION, SIMPLEREGION,
// COMPLEXREGION or ERROR.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// The DC keeps a copy of the region (device coordinates); null removes the clip.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip area in logical coordinates (the whole surface when unclipped).
int GetClipBox(HDC dc, RECT* rect);
int GetClipRgn(HDC dc, HRGN region);  // 1 with a clip copied, 0 without, -1 on error

// ---- bitmaps and DIBs (gdi_bitmap.cpp) -----------------------------------

// 1, 4, 8 or 24 bits per pixel, uncompressed; any other header gives null.
// With DIB_PAL_COLORS the table holds WORD indexes of the DC's palette.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// A bitmap in the DC's own format: 8 bits for the screen, the selected
// bitmap's format for a memory DC (1 bit while it holds its first bitmap).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Monochrome (planes x bits = 1) or 8-bit; rows of the given bits are WORD aligned.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits);

// With null bits and biBitCount 0 fills in the header only. Otherwise
// converts `lines` rows from `start` to the header's depth and direction.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Colour table of the DIB section selected into the DC.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
// The same on a DIB section by its handle, wherever it is selected.
UINT GetDibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, RGBQUAD* colours);
UINT SetDibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, const RGBQUAD* colours);

// ---- blits (gdi_blit.cpp) ------------------------------------------------

// Ternary raster operations over pixel indexes. Between a colour and a
// monochrome surface: colour to mono makes pixels of the source DC's
// background colour 1 and all others 0; mono to colour draws 0 bits in the
// destination DC's text colour and 1 bits in its background colour.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Moves the pixels of scroll ∩ clip by (dx, dy) inside the clip rectangle;
// `update` receives the bounding box of the uncovered area.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion, RECT* update);
BOOL GdiFlush();

// ---- palettes (gdi_palette.cpp) ------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette);
// Answers the previous palette of the DC.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// On a screen or window DC in the foreground: places the palette's entries
// in the system palette (PC_EXPLICIT at the index in peRed; the others at
// their own index inside 10..245 when free, else the next free slot) and
// writes the screen's palette. Answers the number of entries that changed.
UINT RealizePalette(HDC dc);
// Changes PC_RESERVED entries; when the palette is the realised one the
// screen's palette follows.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
// The colour the DC would draw for the requested one.
COLORREF GetNearestColor(HDC dc, COLORREF colour);
UINT SetSystemPaletteUse(HDC dc, UINT use);
UINT GetSystemPaletteUse(HDC dc);
constexpr UINT SYSPAL_ERROR = 0;
constexpr UINT SYSPAL_STATIC = 1;
constexpr UINT SYSPAL_NOSTATIC = 2;

// ---- pens, brushes and shapes (gdi_draw.cpp) -----------------------------

HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF colour);
// From a monochrome bitmap (0 bits in the text colour, 1 bits in the
// background colour, left unpainted in TRANSPARENT mode) or an 8-bit one;
// the top-left 8x8 pixels are copied.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* point);
// Draws up to, not including, the end point.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// Outline with the pen, inside with the brush. With a null pen the fill
// covers left .. right - 2 and top .. bottom - 2.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- rectangles (gdi_region.cpp) -----------------------------------------

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL CopyRect(RECT* out, const RECT* in);

}  // namespace plat
