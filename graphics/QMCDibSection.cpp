// DIB sections for the application palette, the packed-DIB layout and the
// bitmap services built on the drawing layer.
#include "graphics/QMCDibSection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/wing.h"

using namespace plat;

// Deletes the GDI object, if there is one, and then clears the handle, the pixel pointer and the
// top-down flag, so the section reads as null afterwards. A second call finds no handle and only
// clears the fields again.
void QMCDibSection::Delete() {
    if (m_Handle != nullptr) DeleteObject(m_Handle);
    m_Handle = nullptr;
    m_Bits = nullptr;
    m_TopDown = 0;
}

// ---- packed DIBs -----------------------------------------------------------

int DibColourCount(const BITMAPINFOHEADER* h) {
    // A missing header gives 0. A non-zero biClrUsed wins, but only its low 16 bits are kept.
    // Otherwise the depth decides: 2, 16 or 256 entries, and 0 for 24 bits, which then has no
    // table.
    if (h == nullptr) return 0;
    if (h->biClrUsed != 0) return static_cast<int>(h->biClrUsed & 0xFFFF);
    switch (h->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Each RGBQUAD entry takes four bytes, so an 8-bit DIB with biClrUsed 0 has a 1024-byte table.
int DibColourTableSize(const BITMAPINFOHEADER* h) { return 4 * DibColourCount(h); }

// The pixels follow the header's own biSize, which may exceed 40, and then the colour table. For
// example, a 40-byte header at 8 bits with biClrUsed 0 puts the pixels at offset 40 + 1024 = 1064.
BYTE* DibBits(BITMAPINFOHEADER* h) {
    return reinterpret_cast<BYTE*>(h) + h->biSize + DibColourTableSize(h);
}

const BYTE* DibBits(const BITMAPINFOHEADER* h) {
    return reinterpret_cast<const BYTE*>(h) + h->biSize + DibColourTableSize(h);
}

// The table starts straight after the header, however long biSize says the header is.
const RGBQUAD* DibColourTable(const BITMAPINFOHEADER* h) {
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
}

// The width is taken from its low 16 bits. The height is made positive because a negative biHeight
// only marks a top-down picture.
int DibWidth(const BITMAPINFOHEADER* h) { return static_cast<int>(h->biWidth & 0xFFFF); }
int DibHeight(const BITMAPINFOHEADER* h) { return std::abs(h->biHeight); }

// Rows are padded to a multiple of 4 bytes. At 8 bits, width 5 gives 8. At 24 bits, width 5 gives
// (120 + 31) / 32 = 4 words, which is 16 bytes. The product is formed in 64 bits so that wide rows
// cannot overflow.
int DibStride(int width, int bitCount) {
    if (bitCount == 8) return (width + 3) & ~3;
    return static_cast<int>(((static_cast<long long>(width) * bitCount + 31) / 32) * 4);
}

// The checks run in a fixed order and the first one that fails gives the answer. The header is
// copied out with memcpy because the block need not be aligned, as PackedDibFromResource allows.
DibCheck CheckPackedDib(const void* block, std::size_t size) {
    if (block == nullptr || size < sizeof(BITMAPINFOHEADER)) return DibCheck::TooSmall;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block, sizeof h);
    // biSize must be at least a full 40-byte info header and must lie inside the block.
    if (h.biSize < 40 || h.biSize > size) return DibCheck::BadHeaderSize;
    // The width must be positive. The height may be negative (top-down) but not 0. Both are
    // limited to 32767 in size.
    if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight > 32767 || h.biHeight < -32767) {
        return DibCheck::BadSize;
    }
    // The pixel count is checked in 64 bits, so a 32767 × 32767 picture is measured before
    // anything is allocated.
    if (static_cast<long long>(h.biWidth) * std::abs(static_cast<long long>(h.biHeight)) > kMaxDibPixels)
        return DibCheck::BadSize;
    if (h.biPlanes != 1) return DibCheck::BadPlanes;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) {
        return DibCheck::BadBitCount;
    }
    // Only BI_RGB is accepted, or BI_RLE8 when the depth is 8.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_RLE8 && h.biBitCount == 8)) {
        return DibCheck::BadCompression;
    }
    // The colour count cannot exceed what the depth can address; 4 bits allows at most 16. A
    // 24-bit DIB may still carry an optional table of up to 256 entries.
    if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) return DibCheck::BadColourCount;
    if (h.biBitCount == 24 && h.biClrUsed > 256) return DibCheck::BadColourCount;
    const std::size_t table = static_cast<std::size_t>(DibColourTableSize(&h));
    const std::size_t bitsAt = h.biSize + table;
    // The header and the colour table together must fit in the block before any pixels are
    // counted.
    if (bitsAt > size) return DibCheck::TooSmall;
    const std::size_t available = size - bitsAt;
    if (h.biCompression == BI_RLE8) {
        // The header's image size is not trusted (writers leave it 0 or get
        // it wrong): the decoder runs over the bytes the block really has.
        if (available < 2) return DibCheck::TruncatedBits;
        return DibCheck::Ok;
    }
    // An uncompressed DIB needs stride × rows bytes after the table. An 8-bit picture of 5 × 3
    // pixels therefore needs 8 × 3 = 24 bytes.
    const std::size_t need = static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount)) *
                             static_cast<std::size_t>(std::abs(h.biHeight));
    if (need > available) return DibCheck::TruncatedBits;
    return DibCheck::Ok;
}

namespace {
// Skips a file header; answers the packed part.
const BYTE* PackedPart(const void* data, std::size_t* size) {
    // The 14-byte file header is dropped only when the data starts with "BM" and is long enough
    // for that header plus an info header. Otherwise the data is taken as already packed. The
    // caller's size is reduced to match.
    const auto* p = static_cast<const BYTE*>(data);
    if (*size >= 14 + sizeof(BITMAPINFOHEADER) && p[0] == 'B' && p[1] == 'M') {
        p += 14;
        *size -= 14;
    }
    return p;
}
}  // namespace

// Returns the header of a DIB that has passed CheckPackedDib. packedSize receives the size without
// any file header. Data that fails the check gives null.
const BITMAPINFOHEADER* PackedDibFromResource(const void* data, std::size_t size, std::size_t* packedSize) {
    if (data == nullptr) return nullptr;
    const BYTE* p = PackedPart(data, &size);
    if (CheckPackedDib(p, size) != DibCheck::Ok) return nullptr;
    if (packedSize != nullptr) *packedSize = size;
    // A header that is already 4-byte aligned is returned in place, with no copy.
    if (reinterpret_cast<std::uintptr_t>(p) % 4 == 0) return reinterpret_cast<const BITMAPINFOHEADER*>(p);
    // An aligned copy, kept per source address (a resource stays where it
    // is) and refreshed when the bytes or their size differ, so the copies
    // are as many as the sources.
    struct Copy {
        const BYTE* source;
        std::vector<std::uint32_t> words;
        std::size_t size;
    };
    // The list is never deleted, so the copies live for the rest of the program. A returned
    // pointer points into the copy kept for that source address.
    static std::vector<Copy>* copies = new std::vector<Copy>();
    for (auto& c : *copies) {
        if (c.source == p) {
            // When the same address comes back with another size, the words are reallocated and
            // zero-filled before the bytes are copied in.
            if (c.size != size) {
                c.words.assign((size + 3) / 4, 0);
                c.size = size;
            }
            // The copy is rewritten only when its bytes differ from the source.
            if (std::memcmp(c.words.data(), p, size) != 0) std::memcpy(c.words.data(), p, size);
            return reinterpret_cast<const BITMAPINFOHEADER*>(c.words.data());
        }
    }
    // The copy is rounded up to whole 32-bit words. For example, 1070 bytes take 268 words, and
    // the last two bytes stay zero.
    Copy c{p, std::vector<std::uint32_t>((size + 3) / 4), size};
    std::memcpy(c.words.data(), p, size);
    copies->push_back(std::move(c));
    return reinterpret_cast<const BITMAPINFOHEADER*>(copies->back().words.data());
}

// The copy goes into a new zero-initialised movable block (GHND) and is checked there, so a block
// that fails the check is freed. On success the caller owns the block.
HGLOBAL CopyPackedDibFromResource(const void* data, std::size_t size) {
    if (data == nullptr) return nullptr;
    const BYTE* p = PackedPart(data, &size);
    HGLOBAL block = GlobalAlloc(GHND, size);
    void* q = block ? GlobalLock(block) : nullptr;
    if (q == nullptr) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    std::memcpy(q, p, size);
    const bool ok = CheckPackedDib(q, size) == DibCheck::Ok;
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// ---- DIB sections ----------------------------------------------------------

namespace {

// The 256-entry colour table of a section made for a palette.
void FillTableFromPalette(HPALETTE palette, RGBQUAD* table) {
    PALETTEENTRY entries[256] = {};
    WORD count = 0;
    // GetObjectA on a palette fills in its number of entries as a WORD, and the count is capped at
    // 256. With no palette the count stays 0.
    if (palette != nullptr) GetObjectA(palette, sizeof count, &count);
    const int e = std::min<int>(count, 256);
    if (e > 0) GetPaletteEntries(palette, 0, static_cast<UINT>(e), entries);
    HDC screen = GetDC(nullptr);
    // On an 8-bit screen, the first and last s entries come from the system palette, where s is
    // half of NUMCOLORS; the application palette fills the rest, up to its count. With NUMCOLORS
    // 20, entries 0–9 and 246–255 come from the system. Entries between the palette's count and
    // 256 − s are left as they were.
    const bool eightBit = GetDeviceCaps(screen, BITSPIXEL) == 8;
    auto put = [&](int i, const PALETTEENTRY& pe) { table[i] = RGBQUAD{pe.peBlue, pe.peGreen, pe.peRed, 0}; };
    if (eightBit) {
        const int s = GetDeviceCaps(screen, NUMCOLORS) / 2;
        PALETTEENTRY sys[256] = {};
        GetSystemPaletteEntries(screen, 0, 256, sys);
        for (int i = 0; i < s; ++i) put(i, sys[i]);
        for (int i = s; i < e; ++i) put(i, entries[i]);
        for (int i = 256 - s; i < 256; ++i) put(i, sys[i]);
    } else if (e == 256) {
        table[0] = RGBQUAD{0, 0, 0, 0};
        for (int i = 1; i < 255; ++i) put(i, entries[i]);
        table[255] = RGBQUAD{255, 255, 255, 0};
    } else {
        for (int i = 0; i < e; ++i) put(i, entries[i]);
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace

// Makes an 8-bit, 256-colour section whose table comes from the palette, through WinG or
// CreateDIBSection. A negative height asks for a top-down section. A null DC, a width of 0 or
// less, or a height of 0 gives a null section with the outputs cleared.
QMCDibSection CreatePaletteDibSection(HDC dc, HPALETTE palette, int width, int height, void** bits,
                                      HGLOBAL* headerBlock) {
    if (bits != nullptr) *bits = nullptr;
    if (headerBlock != nullptr) *headerBlock = nullptr;
    if (dc == nullptr || width <= 0 || height == 0) return QMCDibSection();
    HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = block ? static_cast<BITMAPINFO*>(GlobalLock(block)) : nullptr;
    if (info == nullptr) {
        if (block) GlobalFree(block);
        return QMCDibSection();
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    // With WinG, the recommended orientation is kept unless the caller asked for top-down. If WinG
    // recommends top-down and the height is 100, the result is −100; a height of −100 always stays
    // −100.
    if (gfx::WinGEnabled()) {
        WinGRecommendDIBFormat(info);
        const int sign = h.biHeight < 0 ? -1 : 1;
        h.biHeight = height < 0 ? height : height * sign;
    } else {
        // biCompression is not set, so it keeps the zero of the GHND block, which is BI_RGB.
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biHeight = height;
    }
    h.biWidth = width;
    h.biClrUsed = 256;
    h.biClrImportant = 256;
    FillTableFromPalette(palette, info->bmiColors);
    void* p = nullptr;
    HBITMAP bm = gfx::WinGEnabled() ? WinGCreateBitmap(dc, info, &p) : CreateDIBSection(dc, info, DIB_RGB_COLORS, &p, nullptr, 0);
    // The top-down flag is read from the header's final sign, which may differ from the sign the
    // caller passed when WinG chose it.
    const std::uint16_t topDown = h.biHeight < 0 ? 1 : 0;
    GlobalUnlock(block);
    if (bm == nullptr) {
        GlobalFree(block);
        return QMCDibSection();
    }
    if (bits != nullptr) *bits = p;
    // When headerBlock is given, the caller takes the block holding the header and the 256-entry
    // table. Otherwise the block is freed here.
    if (headerBlock != nullptr) {
        *headerBlock = block;
    } else {
        GlobalFree(block);
    }
    return QMCDibSection(bm, p, topDown);
}

// Makes a 24-bit section that is always bottom-up: the sign of the height is dropped and the flag
// stays 0. No colour table is made or needed.
QMCDibSection CreateTrueColourDibSection(HDC dc, int width, int height, void** bits, HGLOBAL* headerBlock) {
    if (bits != nullptr) *bits = nullptr;
    if (headerBlock != nullptr) *headerBlock = nullptr;
    if (dc == nullptr) return QMCDibSection();
    HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER));
    auto* info = block ? static_cast<BITMAPINFO*>(GlobalLock(block)) : nullptr;
    if (info == nullptr) {
        if (block) GlobalFree(block);
        return QMCDibSection();
    }
    InitDibHeader(&info->bmiHeader, width, height < 0 ? -height : height, 1, 24);
    void* p = nullptr;
    HBITMAP bm = CreateDIBSection(dc, info, DIB_RGB_COLORS, &p, nullptr, 0);
    GlobalUnlock(block);
    if (bm == nullptr) {
        GlobalFree(block);
        return QMCDibSection();
    }
    if (bits != nullptr) *bits = p;
    if (headerBlock != nullptr) *headerBlock = block;
    else GlobalFree(block);
    return QMCDibSection(bm, p, 0);
}

// Builds an info header followed by n WORD indexes 0 … n−1, the table layout used with
// DIB_PAL_COLORS. n is clamped to 0–256. A failed allocation reports 1002 and returns null. On
// success the caller owns the block.
HGLOBAL MakePaletteIndexHeader(const BITMAPINFOHEADER* header, int n) {
    if (header == nullptr) return nullptr;
    n = std::clamp(n, 0, 256);
    HGLOBAL block = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 2 * static_cast<std::size_t>(n));
    auto* p = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (p == nullptr) {
        if (block) GlobalFree(block);
        gfx::Report(1002);
        return nullptr;
    }
    std::memcpy(p, header, sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < n; ++i) {
        const WORD w = static_cast<WORD>(i);
        std::memcpy(p + sizeof(BITMAPINFOHEADER) + 2 * i, &w, 2);
    }
    GlobalUnlock(block);
    return block;
}

// planes × bits is rounded up to 1, 4, 8 or 24, so 4 planes of 1 bit become 4 bits and 16 bits
// become 24. The image size is stride × |height|; width 10 at 8 bits with height −3 gives 12 × 3 =
// 36.
void InitDibHeader(BITMAPINFOHEADER* h, int width, int height, int planes, int bitsPerPixel) {
    int bits = planes * bitsPerPixel;
    bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
    *h = BITMAPINFOHEADER{};
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    h->biCompression = BI_RGB;
    h->biSizeImage = static_cast<DWORD>(DibStride(width, bits) * std::abs(height));
}

// The header is built from the bitmap's own depth, so the block holds the header, the table and
// the bottom-up rows. GetDIBits fills in the rows and the table while the palette is selected into
// the screen DC as a background palette. Zero lines copied gives null. The caller owns a returned
// block.
HGLOBAL DibSectionToPackedDib(const QMCDibSection& bitmap, HPALETTE palette) {
    BITMAP bm;
    if (bitmap.IsNull() || GetObjectA(bitmap.m_Handle, sizeof bm, &bm) == 0) return nullptr;
    BITMAPINFOHEADER h;
    InitDibHeader(&h, bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel);
    const std::size_t table = static_cast<std::size_t>(DibColourTableSize(&h));
    HGLOBAL block = GlobalAlloc(GHND, sizeof h + table + h.biSizeImage);
    auto* p = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (p == nullptr) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, &h, sizeof h);
    HDC screen = GetDC(nullptr);
    HPALETTE old = palette ? SelectPalette(screen, palette, TRUE) : nullptr;
    const int lines = GetDIBits(screen, bitmap.m_Handle, 0, static_cast<UINT>(bm.bmHeight), p + sizeof h + table,
                                reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
    if (old) SelectPalette(screen, old, TRUE);
    ReleaseDC(nullptr, screen);
    GlobalUnlock(block);
    if (lines == 0) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

HGLOBAL CaptureDcToPackedDib(HDC dc, const RECT& rect, HPALETTE palette, int bitsPerPixel, DWORD compression,
                             UINT colourUsage) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (dc == nullptr || w <= 0 || h <= 0) return nullptr;
    // The header asks for the given depth and compression; a depth GetDIBits
    // cannot deliver gives no block.
    if (bitsPerPixel < 1 || bitsPerPixel > 32) {
        PW_DEBUG(Graphics, "capture: no depth of %d bits per pixel", bitsPerPixel);
        return nullptr;
    }
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    HGLOBAL block = nullptr;
    if (mem != nullptr && bm != nullptr) {
        HGDIOBJ oldBm = SelectObject(mem, bm);
        // The palette is selected into both the source DC and the memory DC for the copy and
        // restored afterwards.
        HPALETTE oldPal1 = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
        HPALETTE oldPal2 = palette ? SelectPalette(mem, palette, TRUE) : nullptr;
        BitBlt(mem, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
        SelectObject(mem, oldBm);
        // Room for the header, a 256-entry table and the rows at any depth.
        const std::size_t stride = static_cast<std::size_t>(DibStride(w, bitsPerPixel));
        block = GlobalAlloc(GHND, stride * h + 1072);
        auto* p = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
        if (p != nullptr) {
            auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(p);
            hdr->biSize = sizeof(BITMAPINFOHEADER);
            hdr->biWidth = w;
            hdr->biHeight = h;
            hdr->biPlanes = 1;
            hdr->biBitCount = static_cast<WORD>(bitsPerPixel);
            hdr->biCompression = compression;
            // 256 at every depth: the block always has room for that table.
            hdr->biClrUsed = 256;
            hdr->biClrImportant = 256;
            const int lines = GetDIBits(mem, bm, 0, static_cast<UINT>(h), DibBits(hdr), reinterpret_cast<BITMAPINFO*>(p),
                                        colourUsage);
            // Where GetDIBits left the image size at 0, as it may for uncompressed rows, it is
            // filled in as stride × height.
            if (hdr->biSizeImage == 0) hdr->biSizeImage = static_cast<DWORD>(stride * h);
            GlobalUnlock(block);
            if (lines == 0) {
                GlobalFree(block);
                block = nullptr;
            }
        } else if (block) {
            GlobalFree(block);
            block = nullptr;
        }
        if (oldPal1) SelectPalette(dc, oldPal1, TRUE);
        if (oldPal2) SelectPalette(mem, oldPal2, TRUE);
    }
    // The temporary bitmap and memory DC are released on every path. Only the block is returned,
    // and the caller owns it.
    if (bm) DeleteObject(bm);
    if (mem) DeleteDC(mem);
    return block;
}

// ---- bitmap services -------------------------------------------------------

BOOL FastBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc) {
    // GdiFlush makes batched GDI drawing reach the target before the result is returned.
    const BOOL r = gfx::WinGEnabled() ? WinGBitBlt(dest, x, y, width, height, source, xSrc, ySrc)
                                      : BitBlt(dest, x, y, width, height, source, xSrc, ySrc, SRCCOPY);
    GdiFlush();
    return r;
}

// With WinG, both the pointer and the header come from WinG. Without it, the stored pixel pointer
// is returned. In that case a header is read with GetDIBits, using null bits and biBitCount 0,
// which fills in only the header. In both cases the height's sign is set from the stored top-down
// flag, so callers can rely on that sign.
BYTE* GetDibBits(const QMCDibSection& bitmap, BITMAPINFOHEADER* header) {
    if (bitmap.IsNull()) return nullptr;
    if (gfx::WinGEnabled()) {
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
        } info{};
        void* p = WinGGetDIBPointer(bitmap.m_Handle, reinterpret_cast<BITMAPINFO*>(&info));
        if (p == nullptr) return nullptr;
        if (header != nullptr) {
            *header = info.h;
            const LONG a = std::abs(header->biHeight);
            header->biHeight = bitmap.m_TopDown ? -a : a;
        }
        return static_cast<BYTE*>(p);
    }
    if (header != nullptr) {
        HDC mem = CreateCompatibleDC(nullptr);
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biBitCount = 0;
        const int ok = GetDIBits(mem, bitmap.m_Handle, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
        DeleteDC(mem);
        if (ok == 0) return nullptr;
        *header = info.h;
        const LONG a = std::abs(header->biHeight);
        header->biHeight = bitmap.m_TopDown ? -a : a;
    }
    return bitmap.m_Bits;
}

// Passes the call on for a section that is not null. A null section gives 0 entries.
UINT GetDibColorTable(const QMCDibSection& bitmap, UINT first, UINT count, RGBQUAD* entries) {
    if (bitmap.IsNull()) return 0;
    return GetDibSectionColorTable(bitmap.m_Handle, first, count, entries);
}

UINT SetDibColorTable(const QMCDibSection& bitmap, UINT first, UINT count, const RGBQUAD* entries) {
    if (bitmap.IsNull()) return 0;
    return SetDibSectionColorTable(bitmap.m_Handle, first, count, entries);
}

// The width and height are taken as 16-bit signed values, so a width of 40000 would read as
// −25536. A null or unreadable bitmap gives 0.
int BitmapWidth(HBITMAP bitmap) {
    BITMAP bm;
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof bm, &bm) == 0) return 0;
    return static_cast<std::int16_t>(bm.bmWidth);
}

int BitmapHeight(HBITMAP bitmap) {
    BITMAP bm;
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof bm, &bm) == 0) return 0;
    return static_cast<std::int16_t>(bm.bmHeight);
}

QMCSize GetBitmapSize(const QMCDibSection& bitmap) {
    return QMCSize(BitmapWidth(bitmap.m_Handle), BitmapHeight(bitmap.m_Handle));
}

// Each pixel byte is replaced by the low byte of table[pixel], so the table needs 256 entries. The
// count is biSizeImage when it is non-zero and not past the padded size; otherwise the whole
// padded size is used. Row padding bytes are remapped as well.
void RemapDibPixels(const QMCDibSection& bitmap, const std::uint16_t* table) {
    if (bitmap.IsNull() || table == nullptr) return;
    BITMAPINFOHEADER h{};
    BYTE* bits = GetDibBits(bitmap, &h);
    if (bits == nullptr || h.biBitCount != 8) return;  // one byte per pixel only
    std::size_t n = h.biSizeImage;
    const std::size_t whole = static_cast<std::size_t>(DibStride(h.biWidth, 8)) * std::abs(h.biHeight);
    if (n == 0 || n > whole) n = whole;
    for (std::size_t i = 0; i < n; ++i) bits[i] = static_cast<BYTE>(table[bits[i]] & 0xFF);
}

// Draws through masks. A monochrome mask holds 1 where a pixel has the key colour, and its inverse
// holds 1 elsewhere. The screen area ANDed with the mask keeps the background under key pixels.
// The bitmap ANDed with the inverse keeps its opaque pixels. ORing the two gives the composite,
// which is copied to the DC in one blit.
BOOL DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key) {
    if (dc == nullptr || bitmap == nullptr) return FALSE;
    HDC temp = CreateCompatibleDC(dc);
    HGDIOBJ tempOld = SelectObject(temp, bitmap);
    if (tempOld == nullptr) {
        DeleteDC(temp);
        return FALSE;
    }
    BITMAP bm;
    GetObjectA(bitmap, sizeof bm, &bm);
    POINT size{bm.bmWidth, bm.bmHeight};
    SetMapMode(temp, GetMapMode(dc));
    // The pixel size is turned into logical units of the target's mapping mode, so every blit
    // below works in the DC's units.
    DPtoLP(temp, &size, 1);
    const int w = size.x, h = size.y;
    HDC back = CreateCompatibleDC(dc), object = CreateCompatibleDC(dc), mem = CreateCompatibleDC(dc),
        save = CreateCompatibleDC(dc);
    HBITMAP bmBack = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP bmObject = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP bmMem = CreateCompatibleBitmap(dc, w, h);
    HBITMAP bmSave = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ o1 = SelectObject(back, bmBack), o2 = SelectObject(object, bmObject), o3 = SelectObject(mem, bmMem),
            o4 = SelectObject(save, bmSave);
    BitBlt(save, 0, 0, w, h, temp, 0, 0, SRCCOPY);
    // kKeyFromCorner takes the key from the bitmap's top-left pixel.
    if (key == kKeyFromCorner) key = GetPixel(temp, 0, 0);
    const COLORREF oldBk = SetBkColor(temp, key);
    BitBlt(object, 0, 0, w, h, temp, 0, 0, SRCCOPY);  // key pixels become 1
    SetBkColor(temp, oldBk);
    BitBlt(back, 0, 0, w, h, object, 0, 0, NOTSRCCOPY);
    BitBlt(mem, 0, 0, w, h, dc, x, y, SRCCOPY);
    BitBlt(mem, 0, 0, w, h, object, 0, 0, SRCAND);
    BitBlt(temp, 0, 0, w, h, back, 0, 0, SRCAND);
    BitBlt(mem, 0, 0, w, h, temp, 0, 0, SRCPAINT);
    const BOOL ok = BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    // The AND above changed the bitmap's own pixels, so they are restored from the saved copy
    // before it is deselected.
    BitBlt(temp, 0, 0, w, h, save, 0, 0, SRCCOPY);
    SelectObject(back, o1);
    SelectObject(object, o2);
    SelectObject(mem, o3);
    SelectObject(save, o4);
    SelectObject(temp, tempOld);
    for (HBITMAP b : {bmBack, bmObject, bmMem, bmSave}) DeleteObject(b);
    for (HDC d : {back, object, mem, save, temp}) DeleteDC(d);
    return ok;
}

// A missing picture, a depth other than 8, or a point outside the picture all count as transparent
// (1). In a bottom-up picture row y is stored at ht − 1 − y, so y 0 of a height-10 picture reads
// row 9.
int IsDibPixelTransparent(const QMCDibSection& bitmap, int x, int y) {
    BITMAPINFOHEADER h{};
    const BYTE* bits = GetDibBits(bitmap, &h);
    if (bits == nullptr || h.biBitCount != 8) return 1;
    const int w = h.biWidth, ht = std::abs(h.biHeight);
    if (x < 0 || y < 0 || x >= w || y >= ht) return 1;
    const int row = bitmap.m_TopDown ? y : ht - 1 - y;
    return bits[static_cast<std::size_t>(row) * DibStride(w, 8) + x] == gfx::TransparentColour() ? 1 : 0;
}

// Any screen that is not 8-bit gives 1. On an 8-bit screen the DIB must have 256 colours. Its
// table is passed through a device bitmap with the application palette realised, and each entry's
// device index is read back. The result is 1 only if every entry 10–235 that lands on another
// index of 10 or more has the same colour there.
int CheckDibPalette(const BITMAPINFOHEADER* dib) {
    HDC screen = GetDC(nullptr);
    const bool eightBit = GetDeviceCaps(screen, BITSPIXEL) == 8;
    if (!eightBit) {
        ReleaseDC(nullptr, screen);
        return 1;
    }
    if (dib == nullptr || DibColourCount(dib) != 256) {
        ReleaseDC(nullptr, screen);
        return 0;
    }
    const RGBQUAD* colours = DibColourTable(dib);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } info{};
    InitDibHeader(&info.h, 256, 1, 1, 8);
    std::memcpy(info.c, colours, sizeof info.c);
    BYTE pixels[256];
    // Pixel i holds index i, so byte i read back shows the device index that entry i was mapped
    // to.
    for (int i = 0; i < 256; ++i) pixels[i] = static_cast<BYTE>(i);
    HPALETTE old = nullptr;
    if (HPALETTE app = gfx::AppPalette()) {
        old = SelectPalette(screen, app, TRUE);
        RealizePalette(screen);
    }
    HBITMAP bm = CreateCompatibleBitmap(screen, 256, 1);
    int result = 1;
    BYTE realised[256] = {};
    // On an 8-bit screen the 256 × 1 device bitmap holds one byte per pixel, so a full read gives
    // exactly 256 bytes.
    if (bm == nullptr || SetDIBits(screen, bm, 0, 1, pixels, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == 0 ||
        GetBitmapBits(bm, 256, realised) != 256) {
        result = 0;
    } else {
        for (int i = 10; i <= 235 && result; ++i) {
            const int r = realised[i];
            if (r != i && r >= 10) {
                const RGBQUAD a = colours[i], b = colours[r];
                if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue) result = 0;
            }
        }
    }
    if (bm) DeleteObject(bm);
    // The previous palette is put back only when the application palette was selected.
    if (old) SelectPalette(screen, old, TRUE);
    ReleaseDC(nullptr, screen);
    return result;
}
