// Device contexts: memory, screen and window DCs, their drawing state,
// object selection, saved states, origins; the surfaces they draw on and the
// matching of colours to surface values.
#include <climits>
#include <unordered_map>

#include "platform/gdi_internal.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/window_record.h"
#include "platform/windows.h"

namespace plat {
namespace detail {

namespace {

// Every DC keyed by its handle value. The map is allocated once and never destroyed, so it stays
// usable during program exit.
std::unordered_map<std::uintptr_t, std::unique_ptr<DcObj>>& DcTable() {
    static auto* t = new std::unordered_map<std::uintptr_t, std::unique_ptr<DcObj>>();
    return *t;
}
// Each new DC adds 8 before use, so the first handle is 0x7000008. Handles are never reused.
std::uintptr_t g_NextDc = 0x7000000;

// New DCs start with the stock black pen, the stock white brush, the system font and the default
// palette. Memory DCs also start with the default bitmap.
HDC NewDC(DcObj::Kind kind, HWND hwnd) {
    auto dc = std::make_unique<DcObj>();
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->st.pen = GetStockObject(BLACK_PEN);
    dc->st.brush = GetStockObject(WHITE_BRUSH);
    dc->st.font = GetStockObject(SYSTEM_FONT);
    dc->st.palette = DefaultPalette();
    if (kind == DcObj::Memory) {
        dc->st.bitmap = DefaultBitmap();
    }
    g_NextDc += 8;
    auto h = reinterpret_cast<HDC>(g_NextDc);
    dc->handle = h;
    DcTable()[g_NextDc] = std::move(dc);
    return h;
}

bool StateHolds(const DcState& s, HGDIOBJ h) {
    return s.pen == h || s.brush == h || s.bitmap == h || s.palette == h || s.font == h;
}

// Covers the current state and every saved state, so an object stays in use while any SaveDC level
// refers to it.
bool DcHolds(const DcObj* dc, HGDIOBJ h) {
    if (StateHolds(dc->st, h)) return true;
    for (const auto& s : dc->saved) {
        if (StateHolds(s, h)) return true;
    }
    return false;
}

// For each object in a state being dropped, a bitmap loses its selection mark only when no state
// of this DC still holds it. Every non-null object is then passed to FreeIfUnused.
void ReleaseState(DcObj* dc, const DcState& s) {
    for (HGDIOBJ h : {s.pen, s.brush, s.bitmap, s.palette, s.font}) {
        if (h == nullptr) continue;
        if (BitmapObj* b = FindBitmap(h); b != nullptr && b->selectedIn == dc->handle && !DcHolds(dc, h)) {
            b->selectedIn = nullptr;
        }
        FreeIfUnused(h);
    }
}

}  // namespace

HDC NewPrinterDC() { return NewDC(DcObj::Printer, nullptr); }

bool IsPrinterDC(HDC dc) {
    const DcObj* d = FindDC(dc);
    return d != nullptr && d->kind == DcObj::Printer;
}

// Returns null for a null handle, and also for a handle that was never created or is already
// destroyed.
DcObj* FindDC(HDC dc) {
    if (dc == nullptr) return nullptr;
    auto& t = DcTable();
    auto it = t.find(reinterpret_cast<std::uintptr_t>(dc));
    return it == t.end() ? nullptr : it->second.get();
}

// The order follows the hash map and is unspecified.
std::vector<DcObj*> AllDCs() {
    std::vector<DcObj*> out;
    for (auto& [k, v] : DcTable()) out.push_back(v.get());
    return out;
}

bool ObjectInUse(HGDIOBJ handle) {
    for (auto& [k, v] : DcTable()) {
        if (DcHolds(v.get(), handle)) return true;
    }
    return false;
}

// The DC is removed from the table and its states are emptied before release. As a result, neither
// ObjectInUse nor DcHolds sees the objects of the dying DC any longer, and its bitmap is unmarked.
// Unknown handles are ignored.
void DestroyDC(HDC h) {
    auto& t = DcTable();
    auto it = t.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.end()) return;
    std::unique_ptr<DcObj> dc = std::move(it->second);
    t.erase(it);
    std::vector<DcState> states = std::move(dc->saved);
    states.push_back(dc->st);
    dc->saved.clear();
    dc->st = DcState{};
    for (const auto& s : states) ReleaseState(dc.get(), s);
}

// ---- surfaces ------------------------------------------------------------

namespace {

// The window's rectangle on the screen.
RECT ScreenRectOf(HWND hwnd) {
    // The rectangle starts zeroed.
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// The part of `area` (screen coordinates) of a window that is not covered:
// cut to its ancestors' client areas, less the windows above it (siblings
// above a child only with WS_CLIPSIBLINGS) and, for its client area with
// WS_CLIPCHILDREN, less its own shown children.
RectList VisibleArea(HWND hwnd, RectList area, bool client) {
    // An unknown window has no visible area.
    const WindowRecord* self = FindWindowRecord(hwnd);
    if (self == nullptr) return {};
    // The area is cut to the client rectangle of each ancestor in turn, in screen coordinates. The
    // walk stops at a parent with no record.
    for (HWND p = self->parent; p != nullptr;) {
        const WindowRecord* pr = FindWindowRecord(p);
        if (pr == nullptr) break;
        const POINT o = ClientOriginOnScreen(p);
        RECT c{};
        GetClientRect(p, &c);
        area = ClipTo(area, RECT{o.x, o.y, o.x + c.right, o.y + c.bottom});
        p = pr->parent;
    }
    // For the window and each of its ancestors, visible windows that come earlier in the sibling
    // list are treated as lying above and are subtracted. Top-level windows always clip against
    // earlier top-level windows; child windows only do so with WS_CLIPSIBLINGS. The walk stops
    // once nothing is left.
    for (HWND cur = hwnd; cur != nullptr && !area.empty();) {
        const WindowRecord* r = FindWindowRecord(cur);
        if (r == nullptr) break;
        const WindowRecord* parent = r->parent ? FindWindowRecord(r->parent) : nullptr;
        const std::vector<HWND>& order = parent ? parent->children : TopLevelWindows();
        if (parent == nullptr || (r->style & WS_CLIPSIBLINGS) != 0) {
            for (HWND above : order) {
                if (above == cur) break;
                if (IsWindowVisible(above)) area = Subtract(area, RectList{ScreenRectOf(above)});
            }
        }
        cur = r->parent;
    }
    // Children are excluded only for client-area DCs.
    if (client && (self->style & WS_CLIPCHILDREN) != 0) {
        for (HWND child : self->children) {
            if (IsWindowVisible(child)) area = Subtract(area, RectList{ScreenRectOf(child)});
        }
    }
    return area;
}

}  // namespace

// Origin, bounds and clip keep their defaults here; MakeSurface sets the bounds.
Surface BitmapSurface(BitmapObj* b) {
    Surface s;
    s.bits = b->Bits();
    s.width = b->width;
    s.height = b->height;
    s.stride = b->stride;
    s.bitCount = b->bitCount;
    s.topDown = b->topDown;
    s.screen = b->deviceColours;
    s.bitmap = b;
    return s;
}

// Fails for printer DCs, for memory DCs whose bitmap is unknown or has no storage, and for window
// DCs of unknown windows.
bool MakeSurface(DcObj* dc, Surface* out) {
    Surface s;
    if (dc->kind == DcObj::Printer) return false;
    if (dc->kind == DcObj::Memory) {
        BitmapObj* b = FindBitmap(dc->st.bitmap);
        if (b == nullptr || b->storage.empty()) return false;
        s = BitmapSurface(b);
        s.bounds = RECT{0, 0, b->width, b->height};
    } else {
        Screen& scr = GetScreen();
        s.bits = scr.pixels.data();
        s.width = kScreenWidth;
        s.height = kScreenHeight;
        s.stride = kScreenWidth;
        s.bitCount = 8;
        s.topDown = true;
        s.screen = true;
        s.bounds = RECT{0, 0, kScreenWidth, kScreenHeight};
        // The origin is the client origin for Window DCs and the window rectangle's corner for
        // WindowWhole DCs. A hidden window gets empty bounds, so it draws nothing and cannot be
        // read.
        if (dc->kind == DcObj::Window || dc->kind == DcObj::WindowWhole) {
            if (FindWindowRecord(dc->hwnd) == nullptr) return false;
            RECT area;
            if (dc->kind == DcObj::Window) {
                POINT o = ClientOriginOnScreen(dc->hwnd);
                RECT c;
                GetClientRect(dc->hwnd, &c);
                area = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
            } else {
                GetWindowRect(dc->hwnd, &area);
            }
            s.originX = area.left;
            s.originY = area.top;
            s.bounds = IsWindowVisible(dc->hwnd) ? Intersect(s.bounds, area) : RECT{0, 0, 0, 0};
        }
    }
    // The clip is narrowed step by step: first the bounds, then the uncovered area, then the DC
    // clip, then the paint clip. The DC and paint clips are stored relative to the origin, so they
    // are shifted onto the surface first.
    RectList clip{s.bounds};
    if ((dc->kind == DcObj::Window || dc->kind == DcObj::WindowWhole) && !Empty(s.bounds)) {
        clip = VisibleArea(dc->hwnd, clip, dc->kind == DcObj::Window);
    }
    if (dc->st.hasClip) {
        RectList c = dc->st.clip;
        for (auto& r : c) OffsetRect(&r, s.originX, s.originY);
        clip = IntersectLists(clip, c);
    }
    if (dc->hasPaintClip) {
        RECT p = dc->paintClip;
        OffsetRect(&p, s.originX, s.originY);
        clip = ClipTo(clip, p);
    }
    s.clip = std::move(clip);
    *out = std::move(s);
    return true;
}

void TouchScreen(const Surface& s) {
    if (s.bitmap == nullptr && s.screen) GetScreen().Touch();
}

// 1-bit pixels are most significant bit first: x=10 reads byte 1, bit shift 5. For 4-bit pixels,
// even x is the high nibble. Any other depth is read as 3 bytes in blue, green, red order.
std::uint32_t RowValue(const BYTE* row, int bitCount, int x) {
    switch (bitCount) {
    case 8: return row[x];
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    default: {
        const BYTE* p = row + x * 3;
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
    }
}

std::uint32_t GetValue(const Surface& s, int x, int y) { return RowValue(s.Row(y), s.bitCount, x); }

// The 1-bit and 4-bit writes modify only their own bits, keeping the neighbouring pixels in the
// same byte.
void PutValue(const Surface& s, int x, int y, std::uint32_t v) {
    BYTE* row = s.Row(y);
    switch (s.bitCount) {
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 1: {
        const BYTE m = static_cast<BYTE>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<BYTE>((v & 1) ? (row[x >> 3] | m) : (row[x >> 3] & ~m));
        break;
    }
    case 4: {
        BYTE& b = row[x >> 1];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (v & 0xF)) : static_cast<BYTE>((b & 0x0F) | ((v & 0xF) << 4));
        break;
    }
    default: {
        // 24-bit values are 0xRRGGBB; memory order is blue, green, red.
        BYTE* p = row + x * 3;
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
        break;
    }
    }
}

// ---- colours -------------------------------------------------------------

namespace {
// Uses the squared RGB distance. Ties go to the lowest index, and an exact match ends the search.
// A count of 0 returns 0.
template <class GetRgb>
int Nearest(int count, BYTE r, BYTE g, BYTE b, GetRgb get) {
    int best = 0;
    long bestD = LONG_MAX;
    for (int i = 0; i < count; ++i) {
        BYTE er, eg, eb;
        get(i, &er, &eg, &eb);
        const long dr = long(er) - r, dg = long(eg) - g, db = long(eb) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}
}  // namespace

int NearestIndex(const PALETTEENTRY* e, int count, BYTE r, BYTE g, BYTE b) {
    return Nearest(count, r, g, b, [e](int i, BYTE* er, BYTE* eg, BYTE* eb) {
        *er = e[i].peRed;
        *eg = e[i].peGreen;
        *eb = e[i].peBlue;
    });
}

int NearestIndex(const RGBQUAD* e, int count, BYTE r, BYTE g, BYTE b) {
    return Nearest(count, r, g, b, [e](int i, BYTE* er, BYTE* eg, BYTE* eb) {
        *er = e[i].rgbRed;
        *eg = e[i].rgbGreen;
        *eb = e[i].rgbBlue;
    });
}

// A 24-bit surface has no table. The screen uses the system palette. A bitmap's colours are padded
// with zeroed entries, or cut, to exactly 2^bitCount entries, for example 16 at 4 bits.
std::vector<RGBQUAD> SurfaceTable(const Surface& s) {
    std::vector<RGBQUAD> t;
    if (s.bitCount == 24) return t;
    if (s.screen) {
        for (const auto& e : GetScreen().palette) t.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
        return t;
    }
    if (s.bitmap != nullptr) t = s.bitmap->colours;
    t.resize(std::size_t{1} << s.bitCount);
    return t;
}

namespace {
// Falls back to the default palette when there is no DC or its palette handle is unknown.
const PaletteObj* DcPalette(const DcObj* dc) {
    const PaletteObj* p = dc ? FindPalette(dc->st.palette) : nullptr;
    return p ? p : FindPalette(DefaultPalette());
}

// The logical palette index a palette-relative or index colour names.
int LogicalIndex(const PaletteObj* pal, COLORREF c) {
    const int n = static_cast<int>(pal->entries.size());
    if (n == 0) return 0;
    if ((c >> 24) == 0x01) {
        const int i = static_cast<int>(c & 0xFFFF);
        return i < n ? i : 0;
    }
    return NearestIndex(pal->entries.data(), n, GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

// Palette-based colours (high byte 1 or 2) come back as the RGB of the chosen entry. For high byte
// 2 this is the nearest entry, so the result may differ from the requested colour. Every other
// colour keeps just its low 24 bits.
COLORREF ResolveRgb(const DcObj* dc, COLORREF c) {
    const BYTE kind = static_cast<BYTE>(c >> 24);
    if (kind == 0x01 || kind == 0x02) {
        const PaletteObj* pal = DcPalette(dc);
        if (pal->entries.empty()) return c & 0xFFFFFF;
        const PALETTEENTRY& e = pal->entries[LogicalIndex(pal, c)];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return c & 0xFFFFFF;
}

std::uint32_t ColourValue(const DcObj* dc, const Surface& s, COLORREF c) {
    if (s.bitCount == 24) {
        // On 24-bit surfaces only an index colour is looked up; a palette-relative colour counts
        // as its plain RGB value.
        const COLORREF rgb = (c >> 24) == 0x01 ? ResolveRgb(dc, c) : (c & 0xFFFFFF);
        return static_cast<std::uint32_t>(GetRValue(rgb)) << 16 | static_cast<std::uint32_t>(GetGValue(rgb)) << 8 |
               GetBValue(rgb);
    }
    // With the top bit set on an 8-bit surface, the low byte is taken as the pixel value as it is.
    if ((c & 0x80000000u) != 0 && s.bitCount == 8) return c & 0xFF;  // a system index (device pattern)
    const BYTE kind = static_cast<BYTE>(c >> 24);
    if (s.bitCount == 8 && s.screen) {
        if (kind == 0x01 || kind == 0x02) {
            const PaletteObj* pal = DcPalette(dc);
            // Palette colours on the screen go through the palette's logical index to its system
            // index.
            if (!pal->entries.empty()) return static_cast<std::uint32_t>(SystemIndexOf(reinterpret_cast<HPALETTE>(dc->st.palette), LogicalIndex(pal, c)));
        }
        // Plain RGB on the palette device: the nearest static colour.
        const auto& st = StaticColours();
        const int i = NearestIndex(st.data(), static_cast<int>(st.size()), GetRValue(c), GetGValue(c), GetBValue(c));
        // The first ten static colours occupy values 0 to 9, and the rest follow from 246. For
        // example, i=10 gives 246.
        return static_cast<std::uint32_t>(i < 10 ? i : 236 + i);
    }
    // A bitmap: its colour table decides. A palette-relative colour counts
    // as its RGB; a palette index as the colour of that palette entry.
    const std::vector<RGBQUAD> table = SurfaceTable(s);
    const COLORREF rgb = kind == 0x01 ? ResolveRgb(dc, c) : (c & 0xFFFFFF);
    return static_cast<std::uint32_t>(
        NearestIndex(table.data(), static_cast<int>(table.size()), GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

// The screen uses only the low byte of the value. A bitmap value outside its colour table, or a
// non-screen surface without a bitmap, gives black (0).
COLORREF ValueRgb(const Surface& s, std::uint32_t v) {
    if (s.bitCount == 24) return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    if (s.screen) {
        const auto& e = GetScreen().palette[v & 0xFF];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    if (s.bitmap != nullptr && v < s.bitmap->colours.size()) {
        const RGBQUAD q = s.bitmap->colours[v];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    return 0;
}

// Returns false and marks the brush null for an unknown handle or a BS_NULL brush. The brush
// origin is shifted onto the surface, so patterns line up in surface coordinates. Mono patterns
// take the text and background colours at preparation time; colour patterns convert each of their
// 64 colours; any other style paints one solid value.
bool BrushPaint::Prepare(const DcObj* dc, const Surface& s, HGDIOBJ h) {
    const BrushObj* b = FindBrush(h);
    null = (b == nullptr || b->style == BS_NULL);
    if (null) return false;
    orgX = dc->st.brushOrg.x + s.originX;
    orgY = dc->st.brushOrg.y + s.originY;
    transparentBk = dc->st.bkMode == TRANSPARENT;
    if (b->style == BS_PATTERN && b->monoPattern) {
        kind = 1;
        mono = b->mono;
        fore = ColourValue(dc, s, dc->st.text);
        back = ColourValue(dc, s, dc->st.bk);
    } else if (b->style == BS_PATTERN) {
        kind = 2;
        for (int i = 0; i < 64; ++i) colours[i] = ColourValue(dc, s, b->colours[i]);
    } else {
        kind = 0;
        solid = ColourValue(dc, s, b->colour);
    }
    return true;
}

}  // namespace detail

using namespace detail;

// ---- creation ------------------------------------------------------------

HDC CreateCompatibleDC(HDC) { return NewDC(DcObj::Memory, nullptr); }

// A printer DC reports its deletion before the DC and its selections are released.
BOOL DeleteDC(HDC dc) {
    if (FindDC(dc) == nullptr) return FALSE;
    if (IsPrinterDC(dc)) PrinterDCDeleted(dc);
    DestroyDC(dc);
    return TRUE;
}

// A null window gives a screen DC. Each call creates a new DC, which must later be released.
HDC GetDC(HWND hwnd) {
    if (hwnd == nullptr) return NewDC(DcObj::Screen, nullptr);
    if (FindWindowRecord(hwnd) == nullptr) return nullptr;
    return NewDC(DcObj::Window, hwnd);
}

HDC GetWindowDC(HWND hwnd) {
    if (hwnd == nullptr) return NewDC(DcObj::Screen, nullptr);
    if (FindWindowRecord(hwnd) == nullptr) return nullptr;
    return NewDC(DcObj::WindowWhole, hwnd);
}

// The window argument is ignored. Memory DCs are refused with 0; every other kind is destroyed.
int ReleaseDC(HWND, HDC dc) {
    DcObj* d = FindDC(dc);
    if (d == nullptr || d->kind == DcObj::Memory) return 0;
    DestroyDC(dc);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    DcObj* d = FindDC(dc);
    return d ? d->hwnd : nullptr;
}

// The update rectangle is read before ValidateRect clears it, and becomes the paint clip. No
// update at all gives an empty clip. WM_ERASEBKGND is sent only when the window needs erasing, and
// it draws through the clipped DC. fErase is TRUE when the handler returns 0.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (FindWindowRecord(hwnd) == nullptr || paint == nullptr) return nullptr;
    RECT update;
    const BOOL any = GetUpdateRect(hwnd, &update, FALSE);
    WindowRecord* w = FindWindowRecord(hwnd);
    const bool erase = w->needsErase;
    detail::CaretBeginPaint(hwnd);
    HDC dc = NewDC(DcObj::Window, hwnd);
    DcObj* d = FindDC(dc);
    d->hasPaintClip = true;
    d->paintClip = any ? update : RECT{0, 0, 0, 0};
    ValidateRect(hwnd, nullptr);
    BOOL mustErase = FALSE;
    if (erase) mustErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    paint->hdc = dc;
    paint->fErase = mustErase;
    paint->rcPaint = d->paintClip;
    return dc;
}

// Returns whether the DC was released. The caret is handled after the release either way.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    const BOOL released = ReleaseDC(hwnd, paint->hdc) ? TRUE : FALSE;
    detail::CaretEndPaint(hwnd);
    return released;
}

// Printer DCs answer for themselves. Every other DC reports a fixed 8-bit palette display at 96
// dpi, and 0 for any unknown index.
int GetDeviceCaps(HDC dc, int index) {
    if (IsPrinterDC(dc)) return PrinterDeviceCaps(dc, index);
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return 169;
    case VERTSIZE: return 127;
    case HORZRES: return kScreenWidth;
    case VERTRES: return kScreenHeight;
    case BITSPIXEL: return 8;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return 100;
    case NUMFONTS: return 0;
    case NUMCOLORS: return kStaticColours;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_PALETTE | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 256;
    case NUMRESERVED: return kStaticColours;
    case COLORRES: return 18;
    default: return 0;
    }
}

// ---- selection -----------------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    // Regions go to SelectClipRgn, and its integer result is returned cast to a handle. Bitmaps
    // fit only memory DCs and are refused while another live DC holds them, unless they are stock.
    // Objects pending deletion are refused.
    DcObj* dc = FindDC(hdc);
    GdiObject* o = FindObject(object);
    if (dc == nullptr || o == nullptr || o->pendingDelete) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case GdiKind::Pen: slot = &dc->st.pen; break;
    case GdiKind::Brush: slot = &dc->st.brush; break;
    case GdiKind::Font: slot = &dc->st.font; break;
    case GdiKind::Palette: slot = &dc->st.palette; break;
    case GdiKind::Region: {
        const int r = SelectClipRgn(hdc, reinterpret_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(r));
    }
    case GdiKind::Bitmap: {
        if (dc->kind != DcObj::Memory) return nullptr;
        auto* b = static_cast<BitmapObj*>(o);
        if (b->selectedIn != nullptr && b->selectedIn != hdc && FindDC(b->selectedIn) != nullptr && !b->stock) {
            return nullptr;  // a bitmap lives in one DC at a time
        }
        slot = &dc->st.bitmap;
        break;
    }
    }
    HGDIOBJ prev = *slot;
    *slot = object;
    // Stock bitmaps never record a selecting DC, so several DCs can share them.
    if (o->kind == GdiKind::Bitmap && !o->stock) static_cast<BitmapObj*>(o)->selectedIn = hdc;
    // The previous object loses its selection mark once this DC holds it nowhere. If FreeIfUnused
    // freed it, null is returned rather than a handle that no longer exists.
    if (prev != nullptr && prev != object) {
        if (BitmapObj* pb = FindBitmap(prev); pb != nullptr && pb->selectedIn == hdc && !DcHolds(dc, prev)) {
            pb->selectedIn = nullptr;
        }
        FreeIfUnused(prev);
        if (FindObject(prev) == nullptr) return nullptr;
    }
    return prev;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_PAL: return dc->st.palette;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return nullptr;
    }
}

// Returns the new depth, which is 1 for the first save.
int SaveDC(HDC hdc) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return 0;
    dc->saved.push_back(dc->st);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || dc->saved.empty()) return FALSE;
    const int n = static_cast<int>(dc->saved.size());
    // Negative levels count back from the newest save. With n=3, level -1 gives 3 and level -3
    // gives 1. Level 0, or a result outside 1 to n, fails.
    const int target = level < 0 ? n + level + 1 : level;  // the state saved as number `target`
    if (target < 1 || target > n) return FALSE;
    DcState old = dc->st;
    dc->st = dc->saved[target - 1];
    // The restored entry and every later one leave the stack. Those states, along with the
    // replaced current state, are released.
    std::vector<DcState> dropped(dc->saved.begin() + target, dc->saved.end());
    dc->saved.resize(target - 1);
    dropped.push_back(old);
    // The restored bitmap is marked as selected here again, because releasing the dropped states
    // may have unmarked it.
    if (BitmapObj* b = FindBitmap(dc->st.bitmap); b != nullptr && !b->stock) b->selectedIn = hdc;
    for (const auto& s : dropped) ReleaseState(dc, s);
    return TRUE;
}

// ---- origins and attributes ----------------------------------------------

namespace {
// `prev` receives the old point before the change. With `offset` set, x and y are added to the
// point instead of replacing it.
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, POINT* prev, bool offset) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return FALSE;
    POINT& p = dc->st.*field;
    if (prev) *prev = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p.x = x;
        p.y = y;
    }
    return TRUE;
}
BOOL GetPoint(HDC hdc, POINT DcState::*field, POINT* out) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || out == nullptr) return FALSE;
    *out = dc->st.*field;
    return TRUE;
}
// Returns the previous value, or `failure` for an unknown DC.
template <class T>
T SetField(HDC hdc, T DcState::*field, T value, T failure) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr) return failure;
    T prev = dc->st.*field;
    dc->st.*field = value;
    return prev;
}
template <class T>
T GetField(HDC hdc, T DcState::*field, T failure) {
    DcObj* dc = FindDC(hdc);
    return dc == nullptr ? failure : dc->st.*field;
}
}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* prev) { return SetPoint(dc, &DcState::windowOrg, x, y, prev, false); }
BOOL GetWindowOrgEx(HDC dc, POINT* o) { return GetPoint(dc, &DcState::windowOrg, o); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* prev) {
    return SetPoint(dc, &DcState::windowOrg, dx, dy, prev, true);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* prev) {
    return SetPoint(dc, &DcState::viewportOrg, x, y, prev, false);
}
BOOL GetViewportOrgEx(HDC dc, POINT* o) { return GetPoint(dc, &DcState::viewportOrg, o); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* prev) { return SetPoint(dc, &DcState::brushOrg, x, y, prev, false); }

// Printer DCs also measure and place text in MM_LOMETRIC.
int SetMapMode(HDC dc, int mode) {
    // Any other mode is refused with 0 and leaves the DC unchanged.
    const bool allowed = mode == MM_TEXT || (mode == MM_LOMETRIC && IsPrinterDC(dc));
    return allowed ? SetField(dc, &DcState::mapMode, mode, 0) : 0;
}
int GetMapMode(HDC dc) { return GetField(dc, &DcState::mapMode, 0); }

// Only the origins are applied, so the mapping is a pure translation. A count of 0 or less changes
// nothing and returns TRUE.
BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || (pts == nullptr && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        pts[i].x += dc->st.windowOrg.x - dc->st.viewportOrg.x;
        pts[i].y += dc->st.windowOrg.y - dc->st.viewportOrg.y;
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
    DcObj* dc = FindDC(hdc);
    if (dc == nullptr || (pts == nullptr && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) {
        pts[i].x = DevX(dc, pts[i].x);
        pts[i].y = DevY(dc, pts[i].y);
    }
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF c) { return SetField(dc, &DcState::text, c, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return GetField(dc, &DcState::text, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return SetField(dc, &DcState::bk, c, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return GetField(dc, &DcState::bk, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
    // Any other mode returns 0 without a change. SetROP2 and SetStretchBltMode below do the same
    // with their own ranges.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetField(dc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return GetField(dc, &DcState::bkMode, 0); }
int SetROP2(HDC dc, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return SetField(dc, &DcState::rop2, rop2, 0);
}
int GetROP2(HDC dc) { return GetField(dc, &DcState::rop2, 0); }
int SetStretchBltMode(HDC dc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return SetField(dc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return GetField(dc, &DcState::stretchMode, 0); }
// No validation is done: any alignment value is stored.
UINT SetTextAlign(HDC dc, UINT align) { return SetField(dc, &DcState::textAlign, align, GDI_ERROR); }
UINT GetTextAlign(HDC dc) { return GetField(dc, &DcState::textAlign, GDI_ERROR); }

}  // namespace plat
