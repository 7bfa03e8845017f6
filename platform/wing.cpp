// The fast off-screen bitmap calls, over the drawing layer's DIB sections.
#include "platform/wing.h"

#include <cstring>

#include "platform/gdi_internal.h"

namespace plat {

using namespace detail;

// Passes no reference DC; a bitmap from WinGCreateBitmap is then selected into this DC to draw off
// screen.
HDC WinGCreateDC() { return CreateCompatibleDC(nullptr); }

BOOL WinGRecommendDIBFormat(BITMAPINFO* info) {
    if (info == nullptr) return FALSE;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Zeroing the whole header first leaves biSizeImage, biClrUsed and the other unset fields at
    // 0, not at whatever the caller's buffer held.
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    // A 1x1 placeholder size; a caller that wants another size overwrites width and height and
    // keeps the height negative to stay top-down.
    h.biWidth = 1;
    h.biHeight = -1;  // top-down rows copy fastest
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    return TRUE;
}

HBITMAP WinGCreateBitmap(HDC dc, const BITMAPINFO* info, void** bits) {
    if (info == nullptr || info->bmiHeader.biBitCount != 8) {
        // On refusal *bits is cleared too, so a caller that tests the pointer rather than the
        // handle also sees the failure.
        if (bits) *bits = nullptr;
        return nullptr;
    }
    return CreateDIBSection(dc, info, DIB_RGB_COLORS, bits, nullptr, 0);
}

void* WinGGetDIBPointer(HBITMAP bitmap, BITMAPINFO* header) {
    BitmapObj* b = FindBitmap(bitmap);
    // Unknown handles and bitmaps that are not DIB sections answer null and leave `header`
    // untouched.
    if (b == nullptr || !b->dibSection) return nullptr;
    if (header != nullptr) {
        BITMAPINFOHEADER& h = header->bmiHeader;
        h = BITMAPINFOHEADER{};
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = b->width;
        h.biHeight = b->topDown ? -b->height : b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bitCount);
        h.biCompression = BI_RGB;
        // Stride times rows, e.g. a 320x200 section with a 320-byte stride gives 64000.
        h.biSizeImage = static_cast<DWORD>(b->stride * b->height);
        h.biClrUsed = static_cast<DWORD>(b->colours.size());
    }
    return b->Bits();
}

UINT WinGGetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
    return GetDIBColorTable(dc, start, count, colours);
}

UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
    return SetDIBColorTable(dc, start, count, colours);
}

BOOL WinGBitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc) {
    // The copy is always SRCCOPY; no other raster operation can be asked for.
    return BitBlt(dest, x, y, width, height, source, xSrc, ySrc, SRCCOPY);
}

BOOL WinGStretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight) {
    return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY);
}

}  // namespace plat
