/*
 * Builds 256-entry remap tables that send each palette index to the palette's nearest index for a
 * transformed colour, and draws captured 8-bit screen areas through them. Tables live in movable
 * global blocks of kRemapBlockBytes with the table at kRemapHeaderBytes. DrawDibRemapped copies a
 * captured block's header over that header space, so the remapped indices serve as the
 * DIB_PAL_COLORS colour table. CaptureScreenArea makes those captured blocks. BuildRemapTables
 * fills five stored tables from the application palette; DrawDibRemapped uses them by index when
 * no table is given, and FreeRemapTables releases them.
 */
#include "graphics/QMCPaletteRemap.h"

#include <algorithm>
#include <cstring>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/memory.h"
#include "platform/windows.h"

using namespace plat;

namespace {

constexpr COLORREF kWhite = 0x00FFFFFFu;
// Offsets inside a captured block: pixel rows start at kCaptureBitsOffset, and kCaptureExtraBytes
// is added to the row bytes when the block is sized.
constexpr std::size_t kCaptureBitsOffset = 1068;
constexpr std::size_t kCaptureExtraBytes = 1072;

// Five stored tables, slots 0-4, filled by BuildRemapTables and freed by FreeRemapTables; a null
// slot means not built.
HGLOBAL g_StoredTables[5] = {};

inline COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
           (static_cast<COLORREF>(b & 0xFF) << 16);
}

// l x (255 - K) / 255 + K for each channel of the colour.
COLORREF Tint(int l, int R, int G, int B) {
    // l = 0 gives the colour itself and l = 255 gives white, e.g. l 128 with R 0 gives a red of
    // 128.
    return Rgb(l * (255 - R) / 255 + R, l * (255 - G) / 255 + G, l * (255 - B) / 255 + B);
}

}  // namespace

int RemapLuminance(COLORREF c) {
    // Weighted 30/59/11 per cent sum, truncated, so white gives 255 and black 0.
    return (static_cast<int>(GetRValue(c)) * 30 + static_cast<int>(GetGValue(c)) * 59 +
            static_cast<int>(GetBValue(c)) * 11) / 100;
}

COLORREF RemapColour(int mode, COLORREF source, COLORREF colour, int threshold) {
    const int r = GetRValue(source), g = GetGValue(source), b = GetBValue(source);
    const int R = GetRValue(colour), G = GetGValue(colour), B = GetBValue(colour);
    const int l = RemapLuminance(source);
    // Only the RGB bits are compared, so a set high byte on source does not stop a white match.
    const bool white = (source & 0x00FFFFFFu) == kWhite;
    // Modes: 0 passes the colour; 1 and 2 multiply by the colour; 3 and 4 tint by luminance; 5 is
    // the flat colour; 6 grey; 7 a thresholded tint; 8 the lighter grey; 9 luminance scaled by the
    // colour; 10 a darkened grey. Modes 2, 4 and 5 to 8 keep white as white.
    switch (mode) {
    case 0:
        return source & 0x00FFFFFFu;
    case 1:
    case 2:
        if (mode == 2 && white) return kWhite;
        // e.g. a source red of 200 with a colour red of 128 gives 200 × 128 / 255 = 100.
        return Rgb(r * R / 255, g * G / 255, b * B / 255);
    case 3:
    case 4:
        if (mode == 4 && white) return kWhite;
        return Tint(l, R, G, B);
    case 5:
        return white ? kWhite : (colour & 0x00FFFFFFu);
    case 6:
        return white ? kWhite : Rgb(l, l, l);
    case 7: {
        if (white) return kWhite;
        const int t = std::min(threshold, 254);
        // Capping t at 254 keeps 255 − t above 0; luminance at or below t gives 0, which is the
        // pure colour, and 255 stays 255, e.g. t 100 and l 200 give 100 × 255 / 155 = 164.
        const int lp = (std::max(l, t) - t) * 255 / (255 - t);
        return Tint(lp, R, G, B);
    }
    case 8: {
        if (white) return kWhite;
        const int m = std::max(l, RemapLuminance(colour));
        return Rgb(m, m, m);
    }
    case 9:
        return Rgb(l * R / 255, l * G / 255, l * B / 255);
    case 10: {
        // Three quarters of the luminance, at most 170; white gives 191, which is capped to 170.
        const int k = std::min(static_cast<int>(l * 0.75), 170);
        return Rgb(k, k, k);
    }
    default:
        return source & 0x00FFFFFFu;
    }
}

HGLOBAL BuildPaletteRemap(HPALETTE palette, const std::uint16_t* indexTable, int mode, COLORREF colour,
                          COLORREF second) {
    if (!palette) return nullptr;
    // Modes outside 0-10 are refused here, although RemapColour would pass them through unchanged.
    if (mode < 0 || mode > 10) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kRemapBlockBytes);
    if (!block) return nullptr;
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    if (!base) {
        GlobalFree(block);
        return nullptr;
    }
    // second only supplies the mode 7 threshold, as its luminance; 255 is lowered to 254 here, as
    // RemapColour also does.
    int threshold = RemapLuminance(second);
    if (threshold == 255) threshold = 254;

    PALETTEENTRY entries[256] = {};
    // Indices past the palette's real entry count read as black through the zeroed default below.
    const UINT count = std::min<UINT>(GetPaletteEntries(palette, 0, 256, entries), 256);
    PALETTEENTRY system[256] = {};
    bool haveSystem = false;
    HDC screen = nullptr;

    std::uint16_t table[256];
    for (int i = 0; i < 256; ++i) {
        // With an index table, slot i reads the palette entry that table names; only its low byte
        // counts, which keeps it within 0-255.
        const int src = indexTable ? (indexTable[i] & 0xFF) : i;
        PALETTEENTRY e = (static_cast<UINT>(src) < count) ? entries[src] : PALETTEENTRY{};
        // A PC_EXPLICIT entry holds no colour of its own, so the system palette is read, only on
        // the first such entry, and its entry at the same index is used; if the screen DC cannot
        // be had, those slots read black.
        if (e.peFlags & PC_EXPLICIT) {
            if (!haveSystem) {
                screen = GetDC(nullptr);
                if (screen) GetSystemPaletteEntries(screen, 0, 256, system);
                haveSystem = true;
            }
            e = system[src];
        }
        const COLORREF c = RemapColour(mode, Rgb(e.peRed, e.peGreen, e.peBlue), colour, threshold);
        // 0x02000000 marks a palette-relative colour in the PALETTERGB form; the nearest index
        // found becomes slot i.
        table[i] = static_cast<std::uint16_t>(GetNearestPaletteIndex(palette, 0x02000000u | c) & 0xFFFF);
    }
    if (screen) ReleaseDC(nullptr, screen);
    // The header span before the table stays zeroed until DrawDibRemapped copies a captured header
    // over it.
    std::memcpy(base + kRemapHeaderBytes, table, sizeof table);
    GlobalUnlock(block);
    return block;
}

// Builds a temporary block, copies out its 256 entries and frees it; the answer is 1 only when the
// block was both built and locked.
int GetPaletteRemapTable(HPALETTE palette, int mode, COLORREF colour, COLORREF second, std::uint16_t* out) {
    if (!out) return 0;
    HDC dc = GetDC(nullptr);  // the screen
    if (!dc) return 0;
    HGLOBAL block = BuildPaletteRemap(palette, nullptr, mode, colour, second);
    int result = 0;
    if (block) {
        if (const auto* base = static_cast<const BYTE*>(GlobalLock(block))) {
            std::memcpy(out, base + kRemapHeaderBytes, 256 * sizeof(std::uint16_t));
            GlobalUnlock(block);
            result = 1;
        }
        GlobalFree(block);
    }
    ReleaseDC(nullptr, dc);
    return result;
}

HGLOBAL CaptureScreenArea(HDC dc, const RECT& area) {
    if (!dc) return nullptr;
    // The area is inclusive at both ends: left 0 and right 9 give a width of 10.
    const int width = area.right + 1 - area.left;
    const int height = area.bottom + 1 - area.top;
    if (width <= 0 || height <= 0) return nullptr;
    HPALETTE appPalette = gfx::AppPalette();
    HPALETTE previous = nullptr;
    if (appPalette) {
        // With the application palette realized and also selected into the memory DC, the
        // DIB_PAL_COLORS indices from GetDIBits refer to that palette.
        previous = SelectPalette(dc, appPalette, FALSE);
        RealizePalette(dc);
    }
    HGLOBAL block = nullptr;
    HDC memDC = CreateCompatibleDC(dc);
    HBITMAP bitmap = memDC ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (memDC && bitmap) {
        HPALETTE memPrevious = appPalette ? SelectPalette(memDC, appPalette, FALSE) : nullptr;
        HGDIOBJ oldBitmap = SelectObject(memDC, bitmap);
        const BOOL copied = BitBlt(memDC, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
        SelectObject(memDC, oldBitmap);
        // Rows are padded to four bytes, e.g. width 10 gives 12.
        const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
        if (copied) block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, stride * height + kCaptureExtraBytes);
        if (block) {
            auto* base = static_cast<BYTE*>(GlobalLock(block));
            bool ok = false;
            if (base) {
                auto* header = reinterpret_cast<BITMAPINFOHEADER*>(base);
                header->biSize = 40;
                header->biWidth = width;
                header->biHeight = height;
                header->biPlanes = 1;
                header->biBitCount = 8;
                // The header is filled before the call so GetDIBits returns 8-bit rows; the colour
                // table lands right after the header and the pixels at kCaptureBitsOffset.
                const int lines = GetDIBits(memDC, bitmap, 0, static_cast<UINT>(height), base + kCaptureBitsOffset,
                                            reinterpret_cast<BITMAPINFO*>(base), DIB_PAL_COLORS);
                ok = lines >= height;
                GlobalUnlock(block);
            }
            // A short read frees the block; GlobalFree answers null on success, which also makes
            // the function answer null.
            if (!ok) block = GlobalFree(block);
        }
        // Palettes go back before the bitmap and memory DC are deleted, the reverse of selection.
        if (memPrevious) SelectPalette(memDC, memPrevious, FALSE);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memDC) DeleteDC(memDC);
    if (previous) SelectPalette(dc, previous, FALSE);
    return block;
}

int DrawDibRemapped(HDC dc, HGLOBAL captured, HRGN region, HGLOBAL table, int index) {
    if (!dc || !captured || !region) return 0;
    if (!table) {
        // With no table given, index picks a stored table; a slot out of range or not yet built
        // answers 0.
        if (index < 0 || index > 4 || !g_StoredTables[index]) return 0;
        table = g_StoredTables[index];
    }
    // A table block smaller than the remap layout is refused before anything is locked.
    if (GlobalSize(table) < kRemapBlockBytes) return 0;
    auto* area = static_cast<BYTE*>(GlobalLock(captured));
    if (!area) return 0;
    auto* info = static_cast<BYTE*>(GlobalLock(table));
    if (!info) {
        GlobalUnlock(captured);
        return 0;
    }
    int result = 0;
    const auto* areaHeader = reinterpret_cast<const BITMAPINFOHEADER*>(area);
    const int areaWidth = areaHeader->biWidth;
    const int areaHeight = areaHeader->biHeight < 0 ? -areaHeader->biHeight : areaHeader->biHeight;
    const std::size_t stride = (static_cast<std::size_t>(areaWidth > 0 ? areaWidth : 0) + 3) & ~std::size_t{3};
    // The captured block must hold the rows its header promises.
    if (areaWidth > 0 && areaHeight > 0 &&
        GlobalSize(captured) >= kCaptureBitsOffset + stride * static_cast<std::size_t>(areaHeight)) {
        // Writing the captured header over the table's header space turns the table block into a
        // BITMAPINFO whose colour table is the remapped indices.
        std::memcpy(info, area, kRemapHeaderBytes);
        // SaveDC and RestoreDC bracket the clip change, so the caller's clip and state come back.
        const int saved = SaveDC(dc);
        POINT origin;
        GetWindowOrgEx(dc, &origin);
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        if (clip) {
            CombineRgn(clip, region, nullptr, RGN_COPY);
            // The region is in window coordinates; shifting it by minus the window origin gives
            // the device units SelectClipRgn uses, and working on a copy leaves the caller's
            // region unchanged.
            OffsetRgn(clip, -origin.x, -origin.y);
            SelectClipRgn(dc, clip);
            DeleteObject(clip);
        }
        RECT box;
        GetRgnBox(region, &box);
        // Drawing covers the smaller of the region's inclusive box and the captured area.
        const int width = std::min(box.right + 1 - box.left, areaWidth);
        const int height = std::min(box.bottom + 1 - box.top, areaHeight);
        const BYTE* bits = area + kCaptureBitsOffset;
        if (width > 0 && height > 0) {
            const int lines = SetDIBitsToDevice(dc, box.left, box.top, static_cast<DWORD>(width),
                                                static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(areaHeight),
                                                bits, reinterpret_cast<const BITMAPINFO*>(info), DIB_PAL_COLORS);
            // When SetDIBitsToDevice draws no lines, the bits are loaded into a compatible bitmap
            // with SetDIBits and blitted instead.
            if (lines > 0) {
                result = 1;
            } else if (HBITMAP bm = CreateCompatibleBitmap(dc, areaWidth, areaHeight)) {
                if (SetDIBits(dc, bm, 0, static_cast<UINT>(areaHeight), bits,
                              reinterpret_cast<const BITMAPINFO*>(info), DIB_PAL_COLORS) > 0) {
                    if (HDC mem = CreateCompatibleDC(dc)) {
                        HGDIOBJ old = SelectObject(mem, bm);
                        result = BitBlt(dc, box.left, box.top, width, height, mem, 0, 0, SRCCOPY) ? 1 : 0;
                        SelectObject(mem, old);
                        DeleteDC(mem);
                    }
                }
                DeleteObject(bm);
            }
        }
        RestoreDC(dc, saved);
    }
    GlobalUnlock(table);
    GlobalUnlock(captured);
    return result;
}

int DrawCanvasRemapped(QMCCanvas* canvas, HGLOBAL captured, HRGN region, HGLOBAL table, int index) {
    // A null canvas answers 0.
    return canvas ? DrawDibRemapped(canvas->GetDC(), captured, region, table, index) : 0;
}

int ApplyRemapToRegion(HDC dc, HGLOBAL captured, HRGN region, int mode, COLORREF colour, COLORREF second) {
    if (!captured || GlobalSize(captured) < kCaptureBitsOffset) return 0;
    std::uint16_t indexes[256];
    const auto* area = static_cast<const BYTE*>(GlobalLock(captured));
    if (!area) return 0;
    // The captured block's own palette-index table feeds the build, so slot i is made from the
    // application palette entry that captured index i referred to.
    std::memcpy(indexes, area + kRemapHeaderBytes, sizeof indexes);
    GlobalUnlock(captured);
    HGLOBAL table = BuildPaletteRemap(gfx::AppPalette(), indexes, mode, colour, second);
    if (!table) return 0;
    // index is ignored because a table is given; the temporary table is freed after drawing.
    const int result = DrawDibRemapped(dc, captured, region, table, 0);
    GlobalFree(table);
    return result;
}

int BuildRemapTables() {
    HPALETTE palette = gfx::AppPalette();
    if (!palette) return 0;
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    struct Stored {
        int index, mode;
        COLORREF colour;
    };
    // Each entry gives the slot, the mode and the colour for BuildPaletteRemap; slots are filled
    // in this order, not in slot order.
    static const Stored kOrder[] = {
        {0, 0, 0}, {4, 5, 0xC80000u}, {1, 1, 0xEBD6E9u}, {2, 3, 0x770000u}, {3, 6, 0},
    };
    int result = 1;
    for (const Stored& s : kOrder) {
        // A slot's old table is freed before it is rebuilt, so calling this again does not leak.
        if (g_StoredTables[s.index]) GlobalFree(g_StoredTables[s.index]);
        g_StoredTables[s.index] = BuildPaletteRemap(palette, nullptr, s.mode, s.colour, 0);
        // A failed build stops at once; slots already filled are kept and the answer is 0.
        if (!g_StoredTables[s.index]) {
            result = 0;
            break;
        }
    }
    ReleaseDC(nullptr, dc);
    return result;
}

void FreeRemapTables() {
    for (HGLOBAL& t : g_StoredTables) {
        if (t) GlobalFree(t);
        t = nullptr;
    }
}

// Out-of-range indexes give null; the stored array keeps ownership of the handle.
HGLOBAL GetStoredRemapTable(int index) { return (index >= 0 && index < 5) ? g_StoredTables[index] : nullptr; }

void RemapDibThroughTable(const QMCDibSection& bitmap, HGLOBAL table) {
    if (bitmap.IsNull() || !table || GlobalSize(table) < kRemapBlockBytes) return;
    BITMAPINFOHEADER header;
    BYTE* bits = GetDibBits(bitmap, &header);
    // Only 8-bit sections are remapped, in place, one byte per pixel.
    if (!bits || header.biBitCount != 8) return;
    const auto* base = static_cast<const BYTE*>(GlobalLock(table));
    if (!base) return;
    std::uint16_t entries[256];
    // Entries are copied out first so the table is unlocked before the pixel loop.
    std::memcpy(entries, base + kRemapHeaderBytes, sizeof entries);
    GlobalUnlock(table);
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    for (int y = 0; y < height; ++y) {
        BYTE* row = bits + static_cast<std::size_t>(y) * stride;
        // Each pixel index is replaced by the low byte of its table entry; rows are stepped with
        // the four-byte-padded stride, whatever their order.
        for (int x = 0; x < width; ++x) row[x] = static_cast<BYTE>(entries[row[x]] & 0xFF);
    }
}
