// GDI objects: the handle registry, stock objects, deletion and GetObjectA,
// and the creation of pens and brushes.
#include <cstring>
#include <unordered_map>

#include "platform/gdi_internal.h"

namespace plat {
namespace detail {

namespace {

// The registry of every live GDI object, keyed by handle value. The map is allocated once and
// never destroyed, so lookups made while other statics are being torn down still find it.
std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>>& Table() {
    static auto* t = new std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>>();
    return *t;
}

// Handle counter. Register adds 4 before use, so the first handle is 0x10004. It only grows, so a
// freed handle's value is not handed out again.
std::uintptr_t g_NextHandle = 0x10000;

// Stock handles indexed by the stock object id. Ids that MakeStock never fills stay null, and
// GetStockObject answers null for them.
std::array<HGDIOBJ, 18>& Stock() {
    static std::array<HGDIOBJ, 18> s{};
    return s;
}

// Kept apart from Stock because the default memory-DC bitmap has no stock id.
HGDIOBJ g_DefaultBitmap = nullptr;

// Builds every stock object on first use; DefaultBitmap, DefaultPalette and GetStockObject all
// call it first. `made` is set before anything is registered, so a nested call returns at once.
// The `stock` flag makes DeleteObject answer TRUE without freeing.
void MakeStock() {
    static bool made = false;
    if (made) return;
    made = true;
    auto brush = [](int id, UINT style, COLORREF c) {
        auto b = std::make_unique<BrushObj>();
        b->style = style;
        b->colour = c;
        b->stock = true;
        Stock()[id] = Register(std::move(b));
    };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    auto pen = [](int id, int style, COLORREF c) {
        auto p = std::make_unique<PenObj>();
        p->style = style;
        p->colour = c;
        p->stock = true;
        Stock()[id] = Register(std::move(p));
    };
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    // Stock fonts carry only their id. GetObjectA hands them to the text layer through
    // FontGetObject.
    for (int id : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                   SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        auto f = std::make_unique<FontObj>();
        f->stockId = id;
        f->stock = true;
        Stock()[id] = Register(std::move(f));
    }
    auto pal = std::make_unique<PaletteObj>();
    pal->stock = true;
    // SystemIndexOf assumes this palette's layout: its first ten entries are system slots 0–9, and
    // the rest follow from slot 246.
    for (const auto& e : StaticColours()) pal->entries.push_back(e);
    Stock()[DEFAULT_PALETTE] = Register(std::move(pal));
    // A 1x1, 1-bit bitmap is within MakeBitmap's limits, so a record comes back.
    auto bm = MakeBitmap(1, 1, 1, false);
    bm->stock = true;
    g_DefaultBitmap = Register(std::move(bm));
}

}  // namespace

// A null object gives a null handle and takes no number. Otherwise the registry takes ownership,
// and the object records its own handle so later code can get from the record back to the handle.
HGDIOBJ Register(std::unique_ptr<GdiObject> object) {
    if (!object) return nullptr;
    g_NextHandle += 4;
    auto h = reinterpret_cast<HGDIOBJ>(g_NextHandle);
    object->handle = h;
    Table()[g_NextHandle] = std::move(object);
    return h;
}

}  // namespace detail

// Bitmaps awaiting deletion are still in the table, but they are not counted, and neither are
// stock bitmaps.
std::size_t CountBitmaps() {
    std::size_t count = 0;
    for (const auto& entry : detail::Table()) {
        const detail::GdiObject& o = *entry.second;
        if (o.kind == detail::GdiKind::Bitmap && !o.stock && !o.pendingDelete) ++count;
    }
    return count;
}

namespace detail {

// Handles that Register never issued, and handles already erased, give null.
GdiObject* FindObject(HGDIOBJ handle) {
    if (handle == nullptr) return nullptr;
    auto& t = Table();
    auto it = t.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.end() ? nullptr : it->second.get();
}

namespace {

// The pixels of large bitmaps that went, kept for the next bitmaps made:
// a page change makes and drops the same few screen-sized ones, and fresh
// memory would be faulted in page by page each time.
constexpr std::size_t kKeptPixelsFrom = 64 * 1024;
// At most four freed buffers are held. Erase drops the oldest (the front) to make room.
constexpr std::size_t kKeptPixelBuffers = 4;
std::vector<std::vector<BYTE>>& KeptPixels() {
    static std::vector<std::vector<BYTE>> kept;
    return kept;
}

// Frees an object, keeping a large bitmap's pixels.
void Erase(HGDIOBJ handle) {
    auto& t = Table();
    auto it = t.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.end()) return;
    if (it->second->kind == GdiKind::Bitmap) {
        auto* b = static_cast<BitmapObj*>(it->second.get());
        auto& kept = KeptPixels();
        if (b->storage.capacity() >= kKeptPixelsFrom) {
            if (kept.size() >= kKeptPixelBuffers) kept.erase(kept.begin());
            kept.push_back(std::move(b->storage));
        }
    }
    t.erase(it);
}

// Zeroed pixels of `bytes` bytes, in kept memory when some fits.
void TakePixels(std::vector<BYTE>& storage, std::size_t bytes) {
    auto& kept = KeptPixels();
    if (bytes >= kKeptPixelsFrom) {
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->capacity() >= bytes && it->capacity() / 2 <= bytes) {
                storage.swap(*it);
                kept.erase(it);
                break;
            }
        }
    }
    storage.assign(bytes, 0);
}

}  // namespace

// Acts only on objects DeleteObject marked pendingDelete. Callers call it after an object leaves a
// DC so the last release frees it.
void FreeIfUnused(HGDIOBJ handle) {
    GdiObject* o = FindObject(handle);
    if (o == nullptr || !o->pendingDelete || ObjectInUse(handle)) return;
    Erase(handle);
}

// Bytes per row, padded to a 4-byte boundary, computed in 64 bits. For example, 10 pixels at 4
// bits is (40+31)/32 = 2 words = 8 bytes, and 3 pixels at 24 bits is (72+31)/32 = 3 words = 12
// bytes.
int StrideOf(int width, int bitCount) {
    return static_cast<int>(((static_cast<std::int64_t>(width) * bitCount + 31) / 32) * 4);
}

// Width and height must be 1..32767, the bit count 1, 4, 8 or 24, and the pixels at most 2^28
// bytes. For example, 32767x32767 at 24 bits has a stride of 98304 and about 3.2e9 bytes, so it is
// refused. Only 1-bit bitmaps get a colour table (black for 0, white for 1); the others start with
// an empty one.
std::unique_ptr<BitmapObj> MakeBitmap(int width, int height, int bitCount, bool topDown) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return nullptr;
    const std::int64_t stride = StrideOf(width, bitCount);
    const std::int64_t bytes = stride * height;
    if (bytes > (std::int64_t{1} << 28)) return nullptr;
    auto b = std::make_unique<BitmapObj>();
    b->width = width;
    b->height = height;
    b->bitCount = bitCount;
    b->stride = static_cast<int>(stride);
    b->topDown = topDown;
    TakePixels(b->storage, static_cast<std::size_t>(bytes));
    if (bitCount == 1) {
        b->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    return b;
}

HBITMAP DefaultBitmap() {
    MakeStock();
    return reinterpret_cast<HBITMAP>(g_DefaultBitmap);
}

HPALETTE DefaultPalette() {
    MakeStock();
    return reinterpret_cast<HPALETTE>(Stock()[DEFAULT_PALETTE]);
}

}  // namespace detail

using namespace detail;

// Ids outside the 18 slots give null rather than indexing past the array.
HGDIOBJ GetStockObject(int index) {
    MakeStock();
    if (index < 0 || index >= static_cast<int>(Stock().size())) return nullptr;
    return Stock()[index];
}

// A stock object answers TRUE and survives. A bitmap still selected into a live DC, or any object
// held by a DC's current or saved state, is only marked; FreeIfUnused frees it later. The bitmap
// check goes through FindDC so that a selectedIn naming a DC already deleted does not keep the
// bitmap alive.
BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindObject(object);
    if (o == nullptr) return FALSE;
    if (o->stock) return TRUE;
    if (o->kind == GdiKind::Bitmap) {
        auto* b = static_cast<BitmapObj*>(o);
        if (b->selectedIn != nullptr && FindDC(b->selectedIn) != nullptr) {
            o->pendingDelete = true;
            return TRUE;
        }
    }
    if (ObjectInUse(object)) {
        o->pendingDelete = true;
        return TRUE;
    }
    Erase(object);
    return TRUE;
}

// DC handles are tried first. For GDI objects the GdiKind number is returned unchanged, so those
// enum values double as the object-type codes. Unknown handles give 0.
DWORD GetObjectType(HGDIOBJ object) {
    if (FindDC(reinterpret_cast<HDC>(object)) != nullptr) {
        return FindDC(reinterpret_cast<HDC>(object))->kind == DcObj::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    GdiObject* o = FindObject(object);
    return o == nullptr ? 0 : static_cast<DWORD>(o->kind);
}

// With a null buffer, answers the size a full answer needs. A DIB section fills a DIBSECTION only
// when the buffer has room for one; otherwise it falls back to a BITMAP. For non-DIB bitmaps,
// bmWidthBytes is rounded to 2 bytes, not to the 4-byte storage stride. For example, 10 pixels at
// 1 bit reports 2 where the stride is 4. bmBits is given only for DIB sections.
int GetObjectA(HGDIOBJ object, int bufferSize, LPVOID buffer) {
    GdiObject* o = FindObject(object);
    if (o == nullptr) return 0;
    switch (o->kind) {
    case GdiKind::Bitmap: {
        auto* b = static_cast<BitmapObj*>(o);
        const bool wantDib = b->dibSection && bufferSize >= static_cast<int>(sizeof(DIBSECTION));
        if (buffer == nullptr) return b->dibSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
        if (bufferSize < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP bm;
        bm.bmType = 0;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmWidthBytes = b->dibSection ? b->stride : ((b->width * b->bitCount + 15) / 16) * 2;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->bitCount);
        bm.bmBits = b->dibSection ? b->Bits() : nullptr;
        if (!wantDib) {
            std::memcpy(buffer, &bm, sizeof bm);
            return sizeof(BITMAP);
        }
        DIBSECTION ds;
        ds.dsBm = bm;
        ds.dsBmih.biSize = 40;
        ds.dsBmih.biWidth = b->width;
        // A negative height marks the top-down row order.
        ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(b->bitCount);
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->stride * b->height);
        ds.dsBmih.biClrUsed = static_cast<DWORD>(b->colours.size());
        std::memcpy(buffer, &ds, sizeof ds);
        return sizeof(DIBSECTION);
    }
    // Only the entry count is answered, as one WORD.
    case GdiKind::Palette: {
        if (buffer == nullptr) return sizeof(WORD);
        if (bufferSize < static_cast<int>(sizeof(WORD))) return 0;
        WORD n = static_cast<WORD>(static_cast<PaletteObj*>(o)->entries.size());
        std::memcpy(buffer, &n, sizeof n);
        return sizeof(WORD);
    }
    case GdiKind::Pen: {
        if (buffer == nullptr) return sizeof(LOGPEN);
        if (bufferSize < static_cast<int>(sizeof(LOGPEN))) return 0;
        auto* p = static_cast<PenObj*>(o);
        LOGPEN lp;
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->colour;
        std::memcpy(buffer, &lp, sizeof lp);
        return sizeof(LOGPEN);
    }
    case GdiKind::Brush: {
        if (buffer == nullptr) return sizeof(LOGBRUSH);
        if (bufferSize < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        auto* b = static_cast<BrushObj*>(o);
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->colour;
        std::memcpy(buffer, &lb, sizeof lb);
        return sizeof(LOGBRUSH);
    }
    // Font records belong to the text layer, which writes their LOGFONTA.
    case GdiKind::Font:
        return FontGetObject(object, bufferSize, buffer);
    default:
        return 0;
    }
}

// Styles outside PS_SOLID..PS_INSIDEFRAME give null, and widths below 1 become 1. A wide styled
// pen turns solid; for example, PS_DASH with width 3 becomes PS_SOLID with width 3.
HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    auto p = std::make_unique<PenObj>();
    p->style = style;
    p->width = width < 1 ? 1 : width;
    // Styled lines are one pixel wide.
    if (p->width > 1 && style != PS_SOLID && style != PS_NULL && style != PS_INSIDEFRAME) p->style = PS_SOLID;
    p->colour = colour;
    return reinterpret_cast<HPEN>(Register(std::move(p)));
}

// Goes through CreatePen, so the same style and width rules apply.
HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto b = std::make_unique<BrushObj>();
    b->style = BS_SOLID;
    b->colour = colour;
    return reinterpret_cast<HBRUSH>(Register(std::move(b)));
}

// Samples an 8x8 tile from the bitmap's top-left, repeating a smaller bitmap. For example, a 2x2
// bitmap appears four times across and four times down. Row maps y so that sy 0 is the picture's
// top row whatever the storage order. Mono bits are packed with bit 7 as the leftmost pixel, the
// layout BrushPaint::At reads.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    BitmapObj* bm = FindBitmap(bitmap);
    if (bm == nullptr) return nullptr;
    auto b = std::make_unique<BrushObj>();
    b->style = BS_PATTERN;
    if (bm->bitCount == 1) {
        b->monoPattern = true;
        for (int y = 0; y < 8; ++y) {
            BYTE row = 0;
            for (int x = 0; x < 8; ++x) {
                const int sx = x % bm->width;
                const int sy = y % bm->height;
                const BYTE bit = (bm->Row(sy)[sx >> 3] >> (7 - (sx & 7))) & 1;
                row = static_cast<BYTE>(row | (bit << (7 - x)));
            }
            b->mono[y] = row;
        }
    } else {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int sx = x % bm->width;
                const int sy = y % bm->height;
                const BYTE* row = bm->Row(sy);
                COLORREF c;
                if (bm->bitCount == 24) {
                    // 24-bit rows store blue, green, red, so red is the third byte.
                    c = RGB(row[sx * 3 + 2], row[sx * 3 + 1], row[sx * 3]);
                } else {
                    // In 4-bit rows the high nibble is the even (left) pixel.
                    int idx = bm->bitCount == 8 ? row[sx] : ((row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF);
                    if (bm->deviceColours) {
                        c = PALETTEINDEX(static_cast<WORD>(idx)) | 0x80000000u;  // a system index
                    } else if (idx < static_cast<int>(bm->colours.size())) {
                        const RGBQUAD q = bm->colours[idx];
                        c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
                    } else {
                        // An index past the colour table gives black.
                        c = 0;
                    }
                }
                b->colours[y * 8 + x] = c;
            }
        }
    }
    return reinterpret_cast<HBRUSH>(Register(std::move(b)));
}

// BS_NULL answers the stock null brush, so deleting it later does nothing. BS_PATTERN reads
// lbHatch as a bitmap handle. Every other style becomes a solid brush of lbColor.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr) return nullptr;
    if (brush->lbStyle == BS_NULL) return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (brush->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    return CreateSolidBrush(brush->lbColor);
}

}  // namespace plat
