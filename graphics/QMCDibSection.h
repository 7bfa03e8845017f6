// 8-bit DIB sections in the application palette, the packed-DIB layout in
// which pictures, captures and resources travel, and the bitmap services
// (fast blit, pixel pointer, colour table, capture, remap, masked blit).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/QMCGeometry.h"
#include "platform/gdi.h"

// A DIB section held by value: the bitmap handle (owned by whoever holds the
// value; callers DeleteObject it), its pixel bits and whether its rows run
// top row first. A null value has handle 0.
struct QMCDibSection {
    plat::HBITMAP m_Handle = nullptr;
    plat::BYTE* m_Bits = nullptr;
    std::uint16_t m_TopDown = 0;

    QMCDibSection() = default;
    QMCDibSection(plat::HBITMAP handle, void* bits) : m_Handle(handle), m_Bits(static_cast<plat::BYTE*>(bits)) {}
    QMCDibSection(plat::HBITMAP handle, void* bits, std::uint16_t topDown)
        : m_Handle(handle), m_Bits(static_cast<plat::BYTE*>(bits)), m_TopDown(topDown) {}

    bool IsNull() const { return m_Handle == nullptr; }
    explicit operator bool() const { return m_Handle != nullptr; }
    plat::HBITMAP GetHandle() const { return m_Handle; }
    plat::BYTE* GetBits() const { return m_Bits; }
    bool IsTopDown() const { return m_TopDown != 0; }
    bool operator==(const QMCDibSection& o) const { return m_Handle == o.m_Handle; }
    // Whether the picture holds another bitmap than the one given.
    friend bool operator!=(const QMCDibSection& picture, plat::HBITMAP handle) { return picture.m_Handle != handle; }
    // DeleteObject on the handle, then null.
    void Delete();
};

// ---- the packed-DIB layout ------------------------------------------------
// A packed DIB is a BITMAPINFOHEADER, its colour table, then the pixel bits.

// Colour count: the low 16 bits of biClrUsed when set, else 2 / 16 / 256 for
// 1 / 4 / 8 bits per pixel and 0 for other depths.
int DibColourCount(const plat::BITMAPINFOHEADER* header);
// 4 x the colour count.
int DibColourTableSize(const plat::BITMAPINFOHEADER* header);
// Header start + biSize + colour table size.
plat::BYTE* DibBits(plat::BITMAPINFOHEADER* header);
const plat::BYTE* DibBits(const plat::BITMAPINFOHEADER* header);
const plat::RGBQUAD* DibColourTable(const plat::BITMAPINFOHEADER* header);
// Low 16 bits of the width; absolute value of the height.
int DibWidth(const plat::BITMAPINFOHEADER* header);
int DibHeight(const plat::BITMAPINFOHEADER* header);
// ((width x bits + 31) / 32) x 4; for 8 bits (width + 3) & ~3.
int DibStride(int width, int bitCount);

// The checks every reader of a packed DIB from outside (file, resource,
// library entry, animation) must pass before using the header: the block
// holds a header of at least 40 bytes, positive width and non-zero height no
// larger than 32767 and at most kMaxDibPixels pixels in all, one plane, 1/4/8/24 bits per pixel, no compression or
// RLE8 only at 8 bits, a colour count of at most 2^bits (256), a colour table
// inside the block and, uncompressed, every row inside the block. Compressed
// DIBs need at least one item (2 bytes) of data; their image size field is
// not used.
// The most pixels a picture may have (a 4096 x 4096 area, 16 MB at 8 bits
// per pixel, many screens' worth). A compressed picture of a few bytes can
// declare any size; past this one it is refused rather than allocated.
constexpr long long kMaxDibPixels = 4096LL * 4096LL;
enum class DibCheck {
    Ok = 0,
    TooSmall,         // block shorter than its header or colour table
    BadHeaderSize,    // biSize < 40 or beyond the block
    BadSize,          // width or height zero, negative width, too large, too many pixels
    BadPlanes,
    BadBitCount,      // not 1, 4, 8 or 24
    BadCompression,   // not BI_RGB, or RLE8 at a depth other than 8
    BadColourCount,   // more colours than the depth allows
    TruncatedBits,    // pixel rows or compressed data past the end of the block
};
DibCheck CheckPackedDib(const void* block, std::size_t blockSize);
// The packed DIB inside bitmap resource data: the data itself, or what
// follows a 14-byte "BM" file header when the resource holds a whole file.
// Null when it fails CheckPackedDib; `packedSize` gets its size. The answer
// is always 4-byte aligned: a DIB behind a file header is answered as a copy
// that lives as long as the process (resource data does too).
const plat::BITMAPINFOHEADER* PackedDibFromResource(const void* data, std::size_t size, std::size_t* packedSize);
// The same checked packed DIB copied into a new movable block (the caller frees it).
plat::HGLOBAL CopyPackedDibFromResource(const void* data, std::size_t size);

// ---- DIB sections for a palette ------------------------------------------

// An 8-bit DIB section of width x height (negative height: top-down) whose
// 256-entry colour table comes from the palette (on the 8-bit display the
// first and last NUMCOLORS / 2 entries are the system's static colours).
// `bits` receives the pixel pointer; `headerBlock`, when asked, a GlobalAlloc
// block of the 1064-byte header and table (the caller frees it). Null when
// the DC is missing or memory fails.
QMCDibSection CreatePaletteDibSection(plat::HDC dc, plat::HPALETTE palette, int width, int height, void** bits,
                                      plat::HGLOBAL* headerBlock);
// A 24-bit bottom-up section (header only, no colour table).
QMCDibSection CreateTrueColourDibSection(plat::HDC dc, int width, int height, void** bits,
                                         plat::HGLOBAL* headerBlock);
// A block of the 40-byte header followed by n WORD entries 0 .. n - 1.
plat::HGLOBAL MakePaletteIndexHeader(const plat::BITMAPINFOHEADER* header, int n);
// Fills a header for width x height at planes x bitsPerPixel (rounded up to
// 1, 4, 8 or 24), image size stride x height.
void InitDibHeader(plat::BITMAPINFOHEADER* header, int width, int height, int planes, int bitsPerPixel);
// The bitmap as a packed DIB block (header, colour table, bits) read with
// the palette selected on the screen DC; 0 on failure.
plat::HGLOBAL DibSectionToPackedDib(const QMCDibSection& bitmap, plat::HPALETTE palette);
// The rectangle of the DC copied into a packed DIB block of the given depth,
// compression and colour usage (DIB_PAL_COLORS: 256 WORD indexes); 0 on failure.
plat::HGLOBAL CaptureDcToPackedDib(plat::HDC dc, const plat::RECT& rect, plat::HPALETTE palette, int bitsPerPixel,
                                   plat::DWORD compression, plat::UINT colourUsage);

// ---- bitmap services ------------------------------------------------------

// Plain copy between two DCs (WinG blit or BitBlt SRCCOPY), then GdiFlush.
plat::BOOL FastBlt(plat::HDC dest, int x, int y, int width, int height, plat::HDC source, int xSrc, int ySrc);
// The pixel pointer; fills `header` (when given) with the section's header,
// its height negative when the section is top-down. Null for a null bitmap.
plat::BYTE* GetDibBits(const QMCDibSection& bitmap, plat::BITMAPINFOHEADER* header);
plat::UINT GetDibColorTable(const QMCDibSection& bitmap, plat::UINT first, plat::UINT count,
                            plat::RGBQUAD* entries);
plat::UINT SetDibColorTable(const QMCDibSection& bitmap, plat::UINT first, plat::UINT count,
                            const plat::RGBQUAD* entries);
int BitmapWidth(plat::HBITMAP bitmap);
int BitmapHeight(plat::HBITMAP bitmap);
inline int BitmapWidth(const QMCDibSection& b) { return BitmapWidth(b.m_Handle); }
inline int BitmapHeight(const QMCDibSection& b) { return BitmapHeight(b.m_Handle); }
// Every byte of the pixel memory replaced by the low byte of table[byte].
void RemapDibPixels(const QMCDibSection& bitmap, const std::uint16_t* table);
// Masked transparent copy of the whole bitmap to (x, y) of the DC; key
// 0x20000000 means the colour of pixel (0, 0).
constexpr plat::COLORREF kKeyFromCorner = 0x20000000u;
plat::BOOL DrawTransparentBitmap(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, plat::COLORREF key);
// 1 outside the bitmap or where the pixel is the title's transparent index.
int IsDibPixelTransparent(const QMCDibSection& bitmap, int x, int y);
inline int IsDibPixelTransparent(const QMCDibSection& bitmap, const QMCPoint& p) {
    return IsDibPixelTransparent(bitmap, p.x, p.y);
}
// Width and height of the bitmap; 0 and 0 for a null bitmap.
QMCSize GetBitmapSize(const QMCDibSection& bitmap);
// Whether the DIB's 256 colours survive realisation in the application
// palette (1 on displays other than 8 bits; 0 for other colour counts).
int CheckDibPalette(const plat::BITMAPINFOHEADER* packedDib);
