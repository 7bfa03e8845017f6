// The off-screen bitmap calls of the fast-drawing library the engine was
// written for, as thin functions over the drawing layer's DIB sections: a
// memory DC that holds an 8-bit section, the section's pixel pointer and
// colour table, and a plain copy between two DCs.
#pragma once

#include "platform/gdi.h"

namespace plat {

HDC WinGCreateDC();
// Fills in the preferred format: 8 bits per pixel, top-down (height -1).
BOOL WinGRecommendDIBFormat(BITMAPINFO* info);
HBITMAP WinGCreateBitmap(HDC dc, const BITMAPINFO* info, void** bits);
// The section's pixels; fills `header` (when given) with its header, the
// height negative for a top-down section.
void* WinGGetDIBPointer(HBITMAP bitmap, BITMAPINFO* header);
UINT WinGGetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
BOOL WinGBitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc);
BOOL WinGStretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight);

}  // namespace plat
