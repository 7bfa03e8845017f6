// Palettes from colour tables, animatable palettes and fades.
#include "graphics/QMCPalette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/QMCPaletteService.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCMemoryGuard.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCGifLoader.h"
#include "graphics/QMCPaletteRemap.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/memory.h"
#include "platform/resources.h"

using namespace plat;

namespace {

// Message numbers passed to gfx::Report: the first when a memory block cannot be had or locked,
// the second when a named file yields no palette.
constexpr int kMsgLowMemory = 1002;
constexpr int kMsgReadError = 1003;

// Builds the LOGPALETTE in one byte block; the struct already holds one entry, so only size − 1
// more are added, e.g. 256 entries need sizeof(LOGPALETTE) plus 255 entries. An empty list answers
// null rather than an empty palette.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    if (entries.empty()) return nullptr;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + (entries.size() - 1) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
}

bool EightBitDisplay() {
    HDC screen = GetDC(nullptr);
    // True only when the screen reports exactly 8 bits per pixel.
    const bool r = GetDeviceCaps(screen, BITSPIXEL) == 8;
    ReleaseDC(nullptr, screen);
    return r;
}

int ReservedHalf() {
    HDC screen = GetDC(nullptr);
    // Half the system's reserved entries, used as the static count at each end, e.g. 20 reserved
    // gives 10.
    const int r = GetDeviceCaps(screen, NUMRESERVED) / 2;
    ReleaseDC(nullptr, screen);
    return r;
}

// The colour count a palette may take from the header: the DIB's own count,
// never more than its depth allows nor more than 256.
int UsableColours(const BITMAPINFOHEADER* dib) {
    int n = DibColourCount(dib);
    // Depths 1 to 8 cap the count at 2 to that power, so depth 4 gives 16; any other depth, such
    // as 24, falls back to 256. The clamp also turns a negative count into 0.
    const int depthMax = dib->biBitCount >= 1 && dib->biBitCount <= 8 ? (1 << dib->biBitCount) : 256;
    return std::clamp(n, 0, std::min(depthMax, 256));
}

// The layout shared by the DIB palettes: `s` static colours at each end.
HPALETTE DibLayout(const BITMAPINFOHEADER* dib, int s) {
    if (dib == nullptr) return nullptr;
    const int n = UsableColours(dib);
    if (n == 0) return nullptr;
    const RGBQUAD* table = DibColourTable(dib);
    std::vector<PALETTEENTRY> e(static_cast<std::size_t>(n));
    const bool full = n == 256;
    const bool eight = EightBitDisplay();
    for (int i = 0; i < n; ++i) {
        const RGBQUAD q = table[i];
        // Static slots are taken only for a full 256-colour table on an 8-bit display; with s =
        // 10, indices 0-9 and 246-255 become PC_EXPLICIT entries whose first byte is that system
        // palette index, so the system colour shows through there.
        if (full && eight && (i < s || i >= 256 - s)) {
            e[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};
        } else {
            // Other entries copy the DIB colour; PC_NOCOLLAPSE on full tables keeps them from
            // being matched onto existing system entries, while smaller tables take no flags.
            e[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, static_cast<BYTE>(full ? PC_NOCOLLAPSE : 0)};
        }
    }
    return MakePalette(e);
}

HPALETTE FromResource(HRSRC res) {
    // A missing resource, for which FindResourceA answers null, yields null here.
    if (res == nullptr) return nullptr;
    HMODULE module = GetModuleHandleA(nullptr);
    HGLOBAL loaded = LoadResource(module, res);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const std::size_t size = SizeofResource(module, res);
    HPALETTE p = nullptr;
    // The resource is copied into a packed-DIB block before its palette is read; the copy and the
    // loaded resource are both freed whatever the outcome.
    if (HGLOBAL dib = CopyPackedDibFromResource(data, size)) {
        p = PaletteFromDib(static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)));
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    if (loaded) FreeResource(loaded);
    return p;
}

}  // namespace

// Ten static colours at each end, a fixed count rather than one read from the device.
HPALETTE PaletteFromDib(const BITMAPINFOHEADER* dib) { return DibLayout(dib, 10); }

HPALETTE PaletteFromDibHandle(HGLOBAL block) {
    const void* p = block ? GlobalLock(block) : nullptr;
    if (p == nullptr) {
        gfx::Report(kMsgLowMemory);
        return nullptr;
    }
    HPALETTE pal = nullptr;
    // The header and its table must lie inside the block.
    const auto* h = static_cast<const BITMAPINFOHEADER*>(p);
    // The header must fit in the block, claim at least 40 bytes, and be followed inside the block
    // by its whole usable colour table before any entry is read; otherwise the answer is null with
    // no message.
    if (GlobalSize(block) >= sizeof(BITMAPINFOHEADER) && h->biSize >= 40 &&
        static_cast<std::size_t>(h->biSize) + 4u * UsableColours(h) <= GlobalSize(block)) {
        pal = PaletteFromDib(h);
    }
    GlobalUnlock(block);
    return pal;
}

// Same block checks as PaletteFromDibHandle, but no message on a lock failure, and the static
// count comes from the device's NUMRESERVED.
HPALETTE CreateDibPalette256(HGLOBAL block) {
    const void* p = block ? GlobalLock(block) : nullptr;
    if (p == nullptr) return nullptr;
    HPALETTE pal = nullptr;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(p);
    if (GlobalSize(block) >= sizeof(BITMAPINFOHEADER) && h->biSize >= 40 &&
        static_cast<std::size_t>(h->biSize) + 4u * UsableColours(h) <= GlobalSize(block)) {
        pal = DibLayout(h, ReservedHalf());
    }
    GlobalUnlock(block);
    return pal;
}

HPALETTE ReadDibFilePalette(HFILE file, const char* name) {
    if (file == HFILE_ERROR) return nullptr;
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER h;
    SeekFile(file, 0, 0);
    // 0x4D42 is "BM" read little-endian; headers under 40 or over 4096 bytes are refused before
    // their size is used to seek.
    if (ReadFileLong(file, &fh, sizeof fh) != sizeof fh || fh.bfType != 0x4D42) return nullptr;
    if (ReadFileLong(file, &h, sizeof h) != sizeof h || h.biSize < 40 || h.biSize > 4096) return nullptr;
    const int n = UsableColours(&h);
    // The block holds the standard header plus n four-byte entries, so CreateDibPalette256's size
    // check on this block passes. Message 1094 gets the name and the free kilobytes.
    HGLOBAL block = GlobalAlloc(GHND, sizeof h + 4u * static_cast<std::size_t>(n));
    if (block == nullptr) {
        gfx::Report(1094, name, FreeMemoryKilobytes());
        return nullptr;
    }
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (p == nullptr) {
        GlobalFree(block);
        gfx::Report(kMsgLowMemory);
        return nullptr;
    }
    // The table follows the file's own header, whatever its size.
    BITMAPINFOHEADER copy = h;
    copy.biSize = sizeof copy;
    std::memcpy(p, &copy, sizeof copy);
    // Seeks past the file's own header size, which may exceed the standard one, so the table is
    // read from its real position.
    SeekFile(file, static_cast<LONG>(sizeof fh + h.biSize), 0);
    const UINT want = 4u * static_cast<UINT>(n);
    const bool ok = ReadFileLong(file, p + sizeof copy, want) == want;
    GlobalUnlock(block);
    // The palette is built from the in-memory copy; the block is freed either way.
    HPALETTE pal = ok ? CreateDibPalette256(block) : nullptr;
    GlobalFree(block);
    return pal;
}

HPALETTE LoadDibFilePalette(const char* name) {
    std::int32_t err = 0;
    HFILE f = OpenDataFile(name, 0, &err);
    HPALETTE pal = nullptr;
    if (f != HFILE_ERROR) {
        pal = ReadDibFilePalette(f, name);
        CloseFile(f);
    }
    // One message covers both a file that would not open and one that gave no palette.
    if (pal == nullptr) gfx::Report(kMsgReadError, name, 0);
    return pal;
}

HPALETTE LoadBitmapResourcePalette(int id) {
    return FromResource(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(static_cast<WORD>(id)), RT_BITMAP));
}

HPALETTE LoadBitmapResourcePaletteByName(const char* name) {
    if (name == nullptr) return nullptr;
    return FromResource(FindResourceA(GetModuleHandleA(nullptr), name, RT_BITMAP));
}

HPALETTE LoadImagePalette(const char* name) {
    HFILE f = HFILE_ERROR;
    // ImageFileKind may leave the file open after sniffing; it is closed here because each loader
    // opens it again by name.
    const int kind = ImageFileKind(name, f);
    if (f != HFILE_ERROR) CloseFile(f);
    if (kind == kImageDib) return LoadDibFilePalette(name);
    if (kind == kImageGif) return LoadGifPalette(name);
    return nullptr;
}

HPALETTE CreateAnimatablePalette(HDC dc, HPALETTE palette, int first, int count) {
    const bool paletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    // Without a palette the system palette is copied, which is done only on a palette device;
    // otherwise the answer is null.
    if (palette == nullptr && !paletteDevice) return nullptr;
    const int n = palette ? PaletteEntryCount(palette) : GetDeviceCaps(dc, SIZEPALETTE);
    if (n <= 0) return nullptr;
    std::vector<PALETTEENTRY> e(static_cast<std::size_t>(n));
    if (palette) {
        GetPaletteEntries(palette, 0, static_cast<UINT>(n), e.data());
    } else {
        HDC screen = dc ? dc : GetDC(nullptr);
        GetSystemPaletteEntries(screen, 0, static_cast<UINT>(n), e.data());
        if (!dc) ReleaseDC(nullptr, screen);
    }
    // e.g. first 20, count 300 and n 256 give last 256, so the range never runs past the entries.
    const int last = std::min(first + count, n);  // one past the last animated entry
    if (paletteDevice) {
        for (int i = 0; i < n; ++i) {
            // On a palette device the ten entries at each end always become PC_EXPLICIT, whatever
            // the range; entries from 10 up to last − 1 become PC_RESERVED whatever first is.
            if (i < 10 || i >= n - 10) {
                e[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};
            } else if (i < last) {
                e[i].peFlags = PC_RESERVED;
            }
        }
    } else {
        // Elsewhere only first .. last − 1 is marked, with a negative first clamped to 0, and no
        // static slots are set.
        for (int i = std::max(first, 0); i < last; ++i) e[i].peFlags = PC_RESERVED;
    }
    return MakePalette(e);
}

std::uint16_t PaletteEntryCount(HPALETTE palette) {
    WORD n = 0;
    // GetObject on a palette writes its entry count as one WORD; a null handle or a failed call
    // gives 0.
    if (palette == nullptr || GetObjectA(palette, sizeof n, &n) == 0) return 0;
    return n;
}

UINT SetDibColorTableFromPalette(HBITMAP bitmap, HPALETTE palette, int first, int count) {
    if (bitmap == nullptr || palette == nullptr || first < 0 || count <= 0 || first >= 256) return 0;
    // count is clipped so that first + count stays within 256, e.g. first 250 and count 20 give 6.
    count = std::min(count, 256 - first);
    std::vector<PALETTEENTRY> e(static_cast<std::size_t>(count));
    const UINT got = GetPaletteEntries(palette, static_cast<UINT>(first), static_cast<UINT>(count), e.data());
    if (got == 0) return 0;
    std::vector<RGBQUAD> q(got);
    // RGBQUAD stores blue, green, red, so the channels are swapped from PALETTEENTRY order; only
    // the entries actually read are written.
    for (UINT i = 0; i < got; ++i) q[i] = RGBQUAD{e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
    return SetDibSectionColorTable(bitmap, static_cast<UINT>(first), got, q.data());
}

UINT PermuteDibColorTable(HBITMAP bitmap, int first, int count, const std::uint16_t* table) {
    if (bitmap == nullptr || table == nullptr || first < 0 || count <= 0) return 0;
    RGBQUAD old[256];
    const UINT n = GetDibSectionColorTable(bitmap, 0, 256, old);
    if (n == 0) return 0;
    RGBQUAD now[256];
    std::memcpy(now, old, sizeof(RGBQUAD) * n);
    // Reads always come from the untouched old copy, so a permutation such as a rotation never
    // sees its own writes; table values at or past the table's size leave that entry as it was.
    for (int i = first; i < first + count && i < static_cast<int>(n); ++i) {
        if (table[i] < n) now[i] = old[table[i]];
    }
    return SetDibSectionColorTable(bitmap, 0, n, now);
}

int FadePaletteStep(HPALETTE palette, HPALETTE target, COLORREF targetColour, int steps, int mode) {
    // Only the entries the palette has past its ten static ones, at most 236.
    const int count = PaletteEntryCount(palette);
    // A palette with ten or fewer entries, or none (count 0), gives k ≤ 0 and returns 0 without
    // animating.
    const int k = std::min(count - 10, 236);
    if (palette == nullptr || k <= 0) return 0;
    PALETTEENTRY cur[236];
    GetPaletteEntries(palette, 10, static_cast<UINT>(k), cur);
    PALETTEENTRY goal[236];
    int goals = k;
    if (mode == 1) {
        // In mode 1 only as many entries as the target gives move; the rest of cur stays as read.
        goals = target ? static_cast<int>(GetPaletteEntries(target, 10, static_cast<UINT>(k), goal)) : 0;
    } else {
        for (int i = 0; i < k; ++i) {
            goal[i] = PALETTEENTRY{GetRValue(targetColour), GetGValue(targetColour), GetBValue(targetColour), 0};
        }
    }
    // Divisor from steps: steps 8 gives 255 / 8 + 1 = 32, so a channel at 200 heading for 0 moves
    // 200 / 32 + 1 = 7; steps ≤ 0 counts as 1.
    const int d = 255 / std::max(steps, 1) + 1;
    bool changed = false;
    auto move = [&](BYTE& c, BYTE t) {
        if (c == t) return;
        const int step = std::abs(c - t) / d + 1;
        // The + 1 in step guarantees progress on every call, and min/max keep a channel from
        // passing its target.
        c = static_cast<BYTE>(c < t ? std::min<int>(c + step, t) : std::max<int>(c - step, t));
        changed = true;
    };
    for (int i = 0; i < goals; ++i) {
        move(cur[i].peRed, goal[i].peRed);
        move(cur[i].peGreen, goal[i].peGreen);
        move(cur[i].peBlue, goal[i].peBlue);
    }
    if (!changed) return 0;
    // Windows changes only entries flagged PC_RESERVED, such as those CreateAnimatablePalette
    // marks.
    AnimatePalette(palette, 10, static_cast<UINT>(k), cur);
    return 1;
}

namespace {

// Adapter that offers the resource palette loader and the remap table builder through the palette
// service interface; a null table is refused, and the builder's answer is reduced to 1 or 0.
class GraphicsPalettes final : public QMCPaletteService {
public:
    HPALETTE LoadBitmapPalette(int resourceId) override { return LoadBitmapResourcePalette(resourceId); }
    QMCFlag BuildRemapTable(HPALETTE palette, std::int32_t effect, COLORREF colour, COLORREF second,
                            std::uint16_t* table) override {
        if (table == nullptr) return 0;
        return GetPaletteRemapTable(palette, effect, colour, second, table) != 0 ? 1 : 0;
    }
};

}  // namespace

QMCPaletteService& GetGraphicsPalettes() {
    // A function-local static, built on first use and shared by every caller.
    static GraphicsPalettes service;
    return service;
}
