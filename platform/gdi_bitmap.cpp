// Bitmaps: DIB sections, device and monochrome bitmaps, and the moves of
// pixels between DIB memory and bitmaps or devices.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi_internal.h"

namespace plat {
namespace detail {

namespace {

// A caller's DIB described: its pixels stay where they are.
struct DibView {
    // Describes a caller's DIB without copying its pixels. Width is always positive, height is the
    // absolute value of biHeight, and topDown records a negative biHeight.
    int width = 0;
    int height = 0;
    int bitCount = 0;
    bool topDown = false;
    // Bytes per row, from StrideOf at this width and depth; row k of the DIB starts k strides into
    // the caller's bits.
    int stride = 0;
    std::vector<RGBQUAD> table;     // colours of the values (indexed depths)
    // Filled only for DIB_PAL_COLORS, so DibConverter can reach each value's palette index as well
    // as its colour.
    std::vector<int> logical;       // DIB_PAL_COLORS: the palette index of each value
};

// Checks a BITMAPINFO the way every call that reads one must: header size,
// sizes, planes, depth, compression and colour count.
bool ReadInfo(const BITMAPINFO* info, UINT usage, const DcObj* dc, DibView* v) {
    if (info == nullptr) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A size below 40 is shorter than a BITMAPINFOHEADER. The 4096 cap bounds how far past the
    // header the colour table is read, since the table starts at biSize.
    if (h.biSize < 40 || h.biSize > 4096) return false;
    // Each dimension is limited to 32767 either way; a zero height is rejected and a negative one
    // means top-down.
    if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight < -32767 || h.biHeight > 32767) {
        return false;
    }
    if (h.biPlanes != 1) return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
    if (h.biCompression != BI_RGB) return false;
    v->width = h.biWidth;
    v->height = std::abs(h.biHeight);
    v->bitCount = h.biBitCount;
    v->topDown = h.biHeight < 0;
    v->stride = StrideOf(v->width, v->bitCount);
    // Only 1-, 4- and 8-bit DIBs carry a colour table; 24-bit pixels are their own colours.
    if (v->bitCount <= 8) {
        const int full = 1 << v->bitCount;
        // biClrUsed 0 means the full table; larger counts are capped. An 8-bit DIB with biClrUsed
        // 300 reads 256 entries, and with 16 it reads 16.
        int n = h.biClrUsed != 0 ? static_cast<int>(std::min<DWORD>(h.biClrUsed, static_cast<DWORD>(full))) : full;
        const BYTE* tableStart = reinterpret_cast<const BYTE*>(info) + h.biSize;
        // The table always has 2^bitCount entries, so any pixel value can index it. Entries past n
        // stay zero, which is black.
        v->table.assign(full, RGBQUAD{});
        if (usage == DIB_PAL_COLORS) {
            // Palette indexes resolve against the DC's selected palette, or the default palette
            // when there is no DC or that palette is unknown.
            const PaletteObj* pal = dc ? FindPalette(dc->st.palette) : nullptr;
            if (pal == nullptr) pal = FindPalette(DefaultPalette());
            v->logical.assign(full, 0);
            for (int i = 0; i < n; ++i) {
                WORD idx;
                // Copied bytewise because the WORD table sits at biSize bytes past the header,
                // with no alignment promised.
                std::memcpy(&idx, tableStart + 2 * i, 2);
                // An index past the palette's end is replaced by entry 0, so the lookup stays
                // inside the palette.
                if (idx >= pal->entries.size()) idx = 0;
                const PALETTEENTRY& e = pal->entries[idx];
                v->table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                v->logical[i] = idx;
            }
        } else {
            std::memcpy(v->table.data(), tableStart, sizeof(RGBQUAD) * static_cast<std::size_t>(n));
            // The reserved bytes are cleared so the stored colours compare equal regardless of
            // what the caller left there.
            for (auto& q : v->table) q.rgbReserved = 0;
        }
    }
    return true;
}

std::uint32_t DibValue(const DibView& v, const BYTE* row, int x) { return RowValue(row, v.bitCount, x); }

// How a DIB's values become values of a surface.
Converter DibConverter(const DibView& v, UINT usage, const DcObj* dc, const Surface& s) {
    Converter c;
    // A 24-bit DIB into a 24-bit surface needs no conversion and returns the default converter
    // unchanged.
    if (v.bitCount == 24) {
        if (s.bitCount == 24) return c;
        // A 24-bit DIB into an indexed surface matches each pixel's RGB against the surface's
        // colour table at draw time.
        c.mode = Converter::RgbToIndex;
        c.destTable = SurfaceTable(s);
        return c;
    }
    c.mode = Converter::Lut;
    c.lut.resize(v.table.size());
    const std::vector<RGBQUAD> dt = SurfaceTable(s);
    for (std::size_t i = 0; i < v.table.size(); ++i) {
        const RGBQUAD q = v.table[i];
        const COLORREF rgb = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        // Palette indexes drawn to an 8-bit screen surface through a DC go straight to the system
        // palette slot of that logical index, with no colour matching. This keeps animated entries
        // tied to their slots.
        if (usage == DIB_PAL_COLORS && s.bitCount == 8 && s.screen && dc != nullptr) {
            c.lut[i] = static_cast<std::uint32_t>(SystemIndexOf(reinterpret_cast<HPALETTE>(dc->st.palette), v.logical[i]));
        } else if (usage == DIB_PAL_COLORS && s.bitCount == 8) {
            // On other 8-bit surfaces the colour is matched, with the palette index passed in
            // place of the table position.
            c.lut[i] = RgbToValue(s, dt, rgb, v.logical[i]);
        } else {
            c.lut[i] = RgbToValue(s, dt, rgb, static_cast<int>(i));
        }
    }
    // A full table that maps every index to itself (a DIB in the surface's
    // own colours) copies the indexes as they are.
    if (s.bitCount == v.bitCount && c.lut.size() == (std::size_t{1} << v.bitCount)) {
        bool same = true;
        for (std::size_t i = 0; i < c.lut.size() && same; ++i) same = c.lut[i] == i;
        if (same) c.mode = Converter::Identity;
    }
    return c;
}

// A surface over the caller's DIB bits (read only in practice).
Surface DibSurface(const DibView& v, const void* bits, int rows, int firstRowInMemory) {
    Surface s;
    // The cast drops const so the caller's bits can serve as a source Surface; callers here pass
    // it only as the blit source.
    s.bits = const_cast<BYTE*>(static_cast<const BYTE*>(bits));
    s.width = v.width;
    s.height = rows;
    s.stride = v.stride;
    s.bitCount = v.bitCount;
    s.topDown = v.topDown;
    (void)firstRowInMemory;
    s.bounds = RECT{0, 0, v.width, rows};
    // The clip covers the whole band, so the blit reads anywhere within its rows.
    s.clip = RectList{s.bounds};
    return s;
}

}  // namespace

}  // namespace detail

using namespace detail;

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
    // Cleared first so every failure path leaves the caller's pointer null.
    if (bits != nullptr) *bits = nullptr;
    DibView v;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return nullptr;
    if (!ReadInfo(info, usage, FindDC(hdc), &v)) return nullptr;
    auto b = MakeBitmap(v.width, v.height, v.bitCount, v.topDown);
    if (!b) return nullptr;
    b->dibSection = true;
    // Indexed sections keep the header's table. With DIB_PAL_COLORS this is the colours the
    // indexes resolved to at creation, not the indexes themselves.
    if (v.bitCount <= 8) b->colours = v.table;
    // The pixel pointer is taken before Register, because moving b into the registry leaves b
    // empty.
    BYTE* p = b->Bits();
    HBITMAP h = reinterpret_cast<HBITMAP>(Register(std::move(b)));
    if (bits != nullptr) *bits = p;
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || width < 0 || height < 0) return nullptr;
    // A zero width or height gives a 1x1 bitmap instead of failing; only negative sizes fail.
    if (width == 0 || height == 0) {
        width = 1;
        height = 1;
    }
    int depth = 8;
    BitmapObj* sel = nullptr;
    // Screen and window DCs make 8-bit bitmaps. A memory DC makes one at its selected bitmap's
    // depth, or 1 bit when no bitmap is found for it.
    if (dc->kind == DcObj::Memory) {
        sel = FindBitmap(dc->st.bitmap);
        depth = sel ? sel->bitCount : 1;
    }
    auto b = MakeBitmap(width, height, depth, true);
    if (!b) return nullptr;
    // An indexed compatible bitmap takes over the selected bitmap's colour table and its
    // deviceColours flag, so pixel indexes mean the same colours in both.
    if (sel != nullptr && depth <= 8) {
        b->colours = sel->colours;
        b->deviceColours = sel->deviceColours;
    } else if (dc->kind != DcObj::Memory) {
        b->deviceColours = true;
    }
    return reinterpret_cast<HBITMAP>(Register(std::move(b)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    // Only the product of planes and bits matters: 1 plane of 8 bits and 8 planes of 1 bit both
    // give an 8-bit bitmap. Depths 1, 8 and 24 are accepted.
    const UINT depth = planes * bitCount;
    if (depth != 1 && depth != 8 && depth != 24) return nullptr;
    auto b = MakeBitmap(width, height, static_cast<int>(depth), true);
    if (!b) return nullptr;
    b->deviceColours = depth == 8;
    HBITMAP h = reinterpret_cast<HBITMAP>(Register(std::move(b)));
    // The byte limit is effectively unbounded, so SetBitmapBits takes every row of the caller's
    // WORD-aligned data.
    if (bits != nullptr) SetBitmapBits(h, 0xFFFFFFFFu, bits);
    return h;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits) {
    BitmapObj* b = FindBitmap(bitmap);
    if (b == nullptr || bits == nullptr || bytes <= 0) return 0;
    // Rows are rounded up to whole WORDs. A width of 11 at 8 bits gives (88 + 15) / 16 * 2 = 12
    // bytes, and a width of 10 at 1 bit gives 2 bytes.
    const int rowBytes = ((b->width * b->bitCount + 15) / 16) * 2;
    LONG done = 0;
    auto* out = static_cast<BYTE*>(bits);
    // Only whole rows are copied. The loop stops at the first row that would pass `bytes`, and the
    // count returned is bytes written.
    for (int y = 0; y < b->height && done + rowBytes <= bytes; ++y) {
        // At most the bitmap's own stride is copied per row; any bytes of a longer WORD-aligned
        // row beyond it are left as the caller had them.
        std::memcpy(out + done, b->Row(y), static_cast<std::size_t>(std::min(rowBytes, b->stride)));
        done += rowBytes;
    }
    return done;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits) {
    BitmapObj* b = FindBitmap(bitmap);
    if (b == nullptr || bits == nullptr) return 0;
    // Same WORD-aligned row size as GetBitmapBits, so data read by one can be written back by the
    // other.
    const int rowBytes = ((b->width * b->bitCount + 15) / 16) * 2;
    DWORD done = 0;
    const auto* in = static_cast<const BYTE*>(bits);
    for (int y = 0; y < b->height && done + static_cast<DWORD>(rowBytes) <= bytes; ++y) {
        std::memcpy(b->Row(y), in + done, static_cast<std::size_t>(std::min(rowBytes, b->stride)));
        done += static_cast<DWORD>(rowBytes);
    }
    return static_cast<LONG>(done);
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
    DcObj* dc = FindDC(hdc);
    BitmapObj* b = FindBitmap(bitmap);
    if (dc == nullptr || b == nullptr || info == nullptr) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40) return 0;
    // A null buffer with biBitCount 0 is a query: it fills in the bitmap's own format and returns
    // without touching the colour table.
    if (bits == nullptr && h.biBitCount == 0) {
        h.biWidth = b->width;
        // The sign of the height reports the bitmap's row order: negative for top-down.
        h.biHeight = b->topDown ? -b->height : b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bitCount);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(StrideOf(b->width, b->bitCount) * b->height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    const int outBits = h.biBitCount;
    // Output is 1, 8 or 24 bits only, even though 4-bit DIB sections exist.
    if (outBits != 1 && outBits != 8 && outBits != 24) return 0;
    // The caller's row order is read before the height is rewritten. A height of 0 then becomes
    // bottom-up at the bitmap's height.
    const bool outTopDown = h.biHeight < 0;
    h.biWidth = b->width;
    if (h.biHeight == 0) h.biHeight = b->height;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    const int outStride = StrideOf(b->width, outBits);
    h.biSizeImage = static_cast<DWORD>(outStride * b->height);
    // The output colour table and the value conversion.
    Surface src = BitmapSurface(b);
    std::vector<RGBQUAD> outTable;
    Converter conv;
    // 8-bit output from an indexed bitmap keeps its indexes and its table. 24-bit pixels are
    // matched against the DC's palette, or the default palette.
    if (outBits == 8) {
        if (b->bitCount == 8 || b->bitCount == 4 || b->bitCount == 1) {
            outTable = SurfaceTable(src);
        } else {
            const PaletteObj* pal = FindPalette(dc->st.palette);
            if (pal == nullptr) pal = FindPalette(DefaultPalette());
            for (const auto& e : pal->entries) outTable.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
            conv.mode = Converter::RgbToIndex;
            conv.destTable = outTable;
        }
        // Padded to 256 so a full 8-bit table is always written after the header.
        outTable.resize(256);
    } else if (outBits == 1) {
        // 1-bit output is black and white; an indexed source maps each table colour to the nearer
        // of the two, and a 24-bit source is matched per pixel.
        outTable = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        if (b->bitCount != 1) {
            Surface mono;
            mono.bitCount = 1;
            mono.bitmap = nullptr;
            conv.mode = Converter::Lut;
            const std::vector<RGBQUAD> st = SurfaceTable(src);
            if (b->bitCount == 24) {
                conv.mode = Converter::RgbToIndex;
                conv.destTable = outTable;
            } else {
                for (const auto& q : st) {
                    conv.lut.push_back(static_cast<std::uint32_t>(
                        NearestIndex(outTable.data(), 2, q.rgbRed, q.rgbGreen, q.rgbBlue)));
                }
            }
        }
    } else if (b->bitCount != 24) {
        conv.mode = Converter::Lut;
        for (const auto& q : SurfaceTable(src)) {
            conv.lut.push_back(static_cast<std::uint32_t>(q.rgbRed) << 16 |
                               static_cast<std::uint32_t>(q.rgbGreen) << 8 | q.rgbBlue);
        }
    }
    if (outBits <= 8) {
        const int n = 1 << outBits;
        // With DIB_PAL_COLORS the table is written as WORD indexes 0..n-1 rather than colours.
        if (usage == DIB_PAL_COLORS) {
            auto* words = reinterpret_cast<BYTE*>(info) + h.biSize;
            for (int i = 0; i < n; ++i) {
                const WORD w = static_cast<WORD>(i);
                std::memcpy(words + 2 * i, &w, 2);
            }
        } else {
            std::memcpy(reinterpret_cast<BYTE*>(info) + h.biSize, outTable.data(), sizeof(RGBQUAD) * n);
        }
        // A biClrUsed larger than the table just written is reset to 0, meaning the full table.
        if (h.biClrUsed > static_cast<DWORD>(n)) h.biClrUsed = 0;
    }
    // A null buffer with a nonzero depth returns after filling the header and table.
    if (bits == nullptr) return 1;
    const int H = b->height;
    if (start >= static_cast<UINT>(H)) return 0;
    // Lines are clamped to what remains: a height of 100, start 90 and 50 lines copy 10.
    const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(H) - start));
    Surface out;
    out.bitCount = outBits;
    out.stride = outStride;
    out.width = b->width;
    out.height = count;
    out.topDown = true;
    for (int k = 0; k < count; ++k) {
        const int scan = static_cast<int>(start) + k;
        // Scan lines count from the top for top-down output and from the bottom otherwise. In a
        // 100-row bitmap, scan 0 bottom-up is image row 99.
        const int imageRow = outTopDown ? scan : H - 1 - scan;
        out.bits = static_cast<BYTE*>(bits) + static_cast<std::size_t>(k) * outStride;
        // Each output row is zeroed first so its padding bytes and unwritten bits are zero.
        std::memset(out.bits, 0, static_cast<std::size_t>(outStride));
        // Matching depths with an Identity converter copy the row bytes directly; every other case
        // converts pixel by pixel.
        if (outBits == b->bitCount && conv.mode == Converter::Identity) {
            std::memcpy(out.bits, b->Row(imageRow), static_cast<std::size_t>(std::min(outStride, b->stride)));
            continue;
        }
        for (int x = 0; x < b->width; ++x) PutValue(out, x, 0, conv(GetValue(src, x, imageRow)));
    }
    return count;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    BitmapObj* b = FindBitmap(bitmap);
    DcObj* dc = FindDC(hdc);
    DibView v;
    // The DC may be unknown here: ReadInfo then resolves DIB_PAL_COLORS against the default
    // palette.
    if (b == nullptr || bits == nullptr || !ReadInfo(info, usage, dc, &v)) return 0;
    Surface dest = BitmapSurface(b);
    Converter conv = DibConverter(v, usage, dc, dest);
    if (start >= static_cast<UINT>(v.height)) return 0;
    const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(v.height) - start));
    // Only the narrower of the two widths is written, so a wider DIB is cut at the bitmap's right
    // edge.
    const int w = std::min(v.width, b->width);
    for (int k = 0; k < count; ++k) {
        const int scan = static_cast<int>(start) + k;
        const int imageRow = v.topDown ? scan : v.height - 1 - scan;
        // Rows that fall below the bitmap are skipped but still counted in the result.
        if (imageRow >= b->height) continue;
        // The buffer holds only the requested lines, so the k-th given line starts k strides in,
        // whatever `start` is.
        const BYTE* row = static_cast<const BYTE*>(bits) + static_cast<std::size_t>(k) * v.stride;
        for (int x = 0; x < w; ++x) PutValue(dest, x, imageRow, conv(DibValue(v, row, x)));
    }
    return count;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    // Printer DCs bypass the surface path entirely and take the whole DIB through PrinterDrawDib.
    if (IsPrinterDC(hdc)) {
        return PrinterDrawDib(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info);
    }
    DcObj* dc = FindDC(hdc);
    DibView v;
    if (dc == nullptr || bits == nullptr || !ReadInfo(info, usage, dc, &v)) return 0;
    Surface ds;
    if (!MakeSurface(dc, &ds)) return 0;
    Converter conv = DibConverter(v, usage, dc, ds);
    Surface src = DibSurface(v, bits, v.height, 0);
    // A bottom-up DIB's source y counts from its bottom row.
    const int sy = v.topDown ? ySrc : v.height - ySrc - srcHeight;
    if (!BlitCore(dc, DevX(dc, xDest), DevY(dc, yDest), destWidth, destHeight, &src, &conv, xSrc, sy, srcWidth,
                  srcHeight, rop)) {
        return 0;
    }
    // On success the result is the source height, made positive.
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
    // A printer takes whole pictures (the first scan line 0, all lines given).
    if (IsPrinterDC(hdc)) {
        // Printers accept only the whole picture starting at scan 0, and report all the given
        // lines as drawn.
        if (startScan != 0 || width > 32767 || height > 32767) return 0;
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        return PrinterDrawDib(hdc, xDest, yDest, w, h, xSrc, ySrc, w, h, bits, info) != 0 ? static_cast<int>(scanLines)
                                                                                        : 0;
    }
    DcObj* dc = FindDC(hdc);
    DibView v;
    if (dc == nullptr || bits == nullptr || !ReadInfo(info, usage, dc, &v)) return 0;
    // Sizes above 32767 are refused before they are cast to int.
    if (startScan >= static_cast<UINT>(v.height) || width > 32767 || height > 32767) return 0;
    const int scans = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(v.height) - startScan));
    Surface ds;
    if (!MakeSurface(dc, &ds)) return 0;
    Converter conv = DibConverter(v, usage, dc, ds);
    // The given rows form a band of the image: image rows [top, top + scans).
    const int top = v.topDown ? static_cast<int>(startScan) : v.height - static_cast<int>(startScan) - scans;
    DibView band = v;
    band.height = scans;
    Surface src = DibSurface(band, bits, scans, 0);
    const int h = static_cast<int>(height);
    // ySrc counts from the image's bottom in a bottom-up DIB and is flipped like StretchDIBits.
    // Subtracting top below makes it relative to the band in memory.
    const int syImage = v.topDown ? ySrc : v.height - ySrc - h;
    if (!BlitCore(dc, DevX(dc, xDest), DevY(dc, yDest), static_cast<int>(width), h, &src, &conv, xSrc,
                  syImage - top, static_cast<int>(width), h, SRCCOPY)) {
        return 0;
    }
    return scans;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colours) {
    DcObj* dc = FindDC(hdc);
    // Both DC forms act on whatever bitmap the DC has selected; one that is not a DIB section
    // yields 0.
    return dc ? GetDibSectionColorTable(reinterpret_cast<HBITMAP>(dc->st.bitmap), start, count, colours) : 0;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colours) {
    DcObj* dc = FindDC(hdc);
    return dc ? SetDibSectionColorTable(reinterpret_cast<HBITMAP>(dc->st.bitmap), start, count, colours) : 0;
}

UINT GetDibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, RGBQUAD* colours) {
    BitmapObj* b = FindBitmap(bitmap);
    // Only indexed DIB sections have a table to read; device bitmaps and 24-bit sections return 0.
    if (b == nullptr || !b->dibSection || b->bitCount > 8 || colours == nullptr) return 0;
    const UINT n = static_cast<UINT>(b->colours.size());
    if (start >= n) return 0;
    // The count is clamped to the table's end: 256 entries, start 250 and count 10 copy 6.
    const UINT k = std::min(count, n - start);
    std::copy(b->colours.begin() + start, b->colours.begin() + start + k, colours);
    return k;
}

UINT SetDibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, const RGBQUAD* colours) {
    BitmapObj* b = FindBitmap(bitmap);
    if (b == nullptr || !b->dibSection || b->bitCount > 8 || colours == nullptr) return 0;
    const UINT n = static_cast<UINT>(b->colours.size());
    if (start >= n) return 0;
    const UINT k = std::min(count, n - start);
    // Only the stored table changes; pixel indexes stay as they are, so they show the new colours.
    std::copy(colours, colours + k, b->colours.begin() + start);
    return k;
}

namespace detail {

bool DibToRgb(const BITMAPINFO* info, const void* bits, int left, int top, int width, int rows, std::uint32_t* out,
              int outStride) {
    if (info == nullptr || bits == nullptr || out == nullptr) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    // INT32_MIN is refused because negating it to get the height would overflow.
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biCompression != BI_RGB ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        return false;
    }
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // The requested rectangle must lie wholly inside the image; nothing is clipped.
    if (left < 0 || top < 0 || width < 0 || rows < 0 || left + width > h.biWidth || top + rows > height) return false;
    const bool topDown = h.biHeight < 0;
    int colours = 0;
    // The usable colour count is biClrUsed, or the full table when it is 0, capped at 2^bitCount.
    if (bitCount <= 8) colours = std::min(h.biClrUsed != 0 ? static_cast<int>(h.biClrUsed) : 1 << bitCount, 1 << bitCount);
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    const std::size_t stride = static_cast<std::size_t>(StrideOf(h.biWidth, bitCount));
    const auto* src = static_cast<const BYTE*>(bits);
    for (int r = 0; r < rows; ++r) {
        const int row = top + r;
        // Rows are counted from the top of the image; a bottom-up DIB stores row r at memory row
        // height - 1 - r.
        const BYTE* line = src + static_cast<std::size_t>(topDown ? row : height - 1 - row) * stride;
        std::uint32_t* pixel = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(outStride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = RowValue(line, bitCount, left + x);
            std::uint32_t rgb = 0;
            if (bitCount == 24) {
                rgb = v & 0xFFFFFFu;
            } else if (static_cast<int>(v) < colours) {
                const RGBQUAD& q = table[v];
                rgb = (static_cast<std::uint32_t>(q.rgbRed) << 16) | (static_cast<std::uint32_t>(q.rgbGreen) << 8) |
                      q.rgbBlue;
            }
            pixel[x] = rgb;
        }
    }
    return true;
}

}  // namespace detail

}  // namespace plat
