// System metrics and colours of the 640x480 palette display, class words,
// cursors, icons and bitmap resources.
#include <cstring>
#include <deque>
#include <map>
#include <strings.h>

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/window_record.h"
#include "platform/wm.h"

namespace plat {

// Each known index maps to a fixed number and any other index gives 0. SM_CYFULLSCREEN is the
// screen height less 20, the same value SM_CYCAPTION returns.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return kScreenWidth;
        case SM_CYSCREEN: return kScreenHeight;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 16;
        case SM_CYCAPTION: return 20;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 19;
        case SM_CXFULLSCREEN: return kScreenWidth;
        case SM_CYFULLSCREEN: return kScreenHeight - 20;
        case SM_MOUSEPRESENT: return 1;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXFRAME:
        case SM_CYFRAME:
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CMOUSEBUTTONS: return 3;
        default: return 0;
    }
}

// An index not listed here, including one out of range, falls to the default light grey.
COLORREF GetSysColor(int index) {
    // Every colour is one of the twenty static colours.
    switch (index) {
        case COLOR_BACKGROUND: return RGB(0, 128, 128);
        case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
        case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME:
        case COLOR_MENUTEXT:
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
        case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
        case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        case COLOR_BTNSHADOW:
        case COLOR_GRAYTEXT: return RGB(128, 128, 128);
        case COLOR_BTNTEXT: return RGB(0, 0, 0);
        case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
        case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
        default: return RGB(192, 192, 192);  // scroll bar, menu, borders, button face, 3-D light
    }
}

// Brushes are cached one per index in a map that is allocated once and never freed. Indices
// outside 0..COLOR_3DLIGHT yield nullptr instead of a brush.
HBRUSH GetSysColorBrush(int index) {
    static std::map<int, HBRUSH>* brushes = new std::map<int, HBRUSH>();
    if (index < 0 || index > COLOR_3DLIGHT) return nullptr;
    auto it = brushes->find(index);
    // A cached handle is reused only while FindBrush still knows it. If that brush was deleted
    // elsewhere, a new one is made and replaces the entry.
    if (it != brushes->end() && detail::FindBrush(it->second) != nullptr) return it->second;
    HBRUSH b = CreateSolidBrush(GetSysColor(index));
    // Marks the new brush's record as stock; every caller asking for this index then gets this
    // same handle.
    if (detail::BrushObj* o = detail::FindBrush(b)) o->stock = true;
    (*brushes)[index] = b;
    return b;
}

// The named GCL_ indices replace a field of the class record the window points to, not of the
// window itself, and return the previous value. An unknown window returns 0.
LONG_PTR SetClassLongA(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    WindowClassRecord& c = *w->cls;
    LONG_PTR old = 0;
    switch (index) {
        case GCL_HCURSOR:
            old = reinterpret_cast<LONG_PTR>(c.cursor);
            c.cursor = reinterpret_cast<HCURSOR>(value);
            return old;
        case GCL_HBRBACKGROUND:
            old = reinterpret_cast<LONG_PTR>(c.background);
            c.background = reinterpret_cast<HBRUSH>(value);
            return old;
        case GCL_HICON:
            old = reinterpret_cast<LONG_PTR>(c.icon);
            c.icon = reinterpret_cast<HICON>(value);
            return old;
        case GCL_STYLE:
            old = static_cast<LONG_PTR>(c.style);
            c.style = static_cast<UINT>(value);
            return old;
        case GCL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(c.proc);
            c.proc = reinterpret_cast<WNDPROC>(value);
            return old;
        default: break;
    }
    // Any other index is a byte offset into the class words and must be a non-negative multiple of
    // 4; for example, index 8 selects slot 2. A bad or out-of-range offset returns 0, the same
    // result as an old value of 0.
    if (index < 0 || index % 4 != 0) return 0;
    const std::size_t slot = static_cast<std::size_t>(index / 4);
    if (slot >= c.classWords.size()) return 0;
    old = c.classWords[slot];
    c.classWords[slot] = value;
    return old;
}

// ---- cursors ----

namespace {

struct CursorRec {
    CursorImage image;
};

// A deque is used because push_back leaves existing elements in place, so cursor handles, which
// are element addresses, stay valid. The generation counter starts at 1 and rises when the current
// cursor or the show count changes. A reader can compare it against a saved value to tell whether
// the cursor must be redrawn.
struct CursorState {
    std::deque<CursorRec> cursors;            // handles point at these
    std::map<unsigned, HCURSOR> byId;         // resource id -> handle
    HCURSOR current = nullptr;
    int showCount = 0;
    unsigned generation = 1;
};

// Allocated on first use and never destroyed.
CursorState& CS() {
    static CursorState* s = new CursorState();
    return *s;
}

// Width and height are single bytes, so each is at most 255.
bool ParseCursor(const BYTE* data, DWORD size, CursorImage* out) {
    // "PWCU", width, height, hot x, hot y, then width x height values 0..2.
    if (data == nullptr || size < 8 || std::memcmp(data, "PWCU", 4) != 0) return false;
    const int w = data[4], h = data[5];
    // The data must hold the header plus one byte per pixel; for example, a 16x16 cursor needs 8 +
    // 256 = 264 bytes.
    if (w == 0 || h == 0 || size < 8u + static_cast<DWORD>(w * h)) return false;
    out->width = w;
    out->height = h;
    // A hot spot outside the image is moved to 0 on that axis.
    out->hotX = data[6] < w ? data[6] : 0;
    out->hotY = data[7] < h ? data[7] : 0;
    out->pixels.assign(data + 8, data + 8 + w * h);
    // Pixel values above 2 are turned into 0.
    for (BYTE& p : out->pixels) {
        if (p > 2) p = 0;
    }
    return true;
}

HCURSOR CursorHandle(CursorRec* rec) { return reinterpret_cast<HCURSOR>(rec); }

// Linear search by address; a null or unknown handle yields nullptr.
CursorRec* FindCursorRec(HCURSOR h) {
    for (auto& c : CS().cursors) {
        if (CursorHandle(&c) == h) return &c;
    }
    return nullptr;
}

}  // namespace

// The instance argument is ignored, and the resource is always looked up in the module returned by
// GetModuleHandleA(nullptr). Only integer resource names and "#number" strings are accepted; any
// other string fails.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    if (name == nullptr) return nullptr;
    unsigned id = 0;
    if (IS_INTRESOURCE(name)) {
        id = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name));
    } else if (name[0] == '#') {
        id = static_cast<unsigned>(std::strtoul(name + 1, nullptr, 10));
    } else {
        return nullptr;
    }
    auto& st = CS();
    auto it = st.byId.find(id);
    // A repeated load of the same id returns the handle made the first time.
    if (it != st.byId.end()) return it->second;
    HRSRC r = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(static_cast<WORD>(id)), RT_CURSOR);
    if (r == nullptr) return nullptr;
    CursorRec rec;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
    // When parsing fails, nothing is cached, so a later call reads the resource again.
    if (!ParseCursor(data, SizeofResource(nullptr, r), &rec.image)) return nullptr;
    rec.image.name = ResourceNumberName(id);
    st.cursors.push_back(std::move(rec));
    HCURSOR h = CursorHandle(&st.cursors.back());
    st.byId[id] = h;
    return h;
}

// The generation rises only when the cursor actually changes; the previous cursor is returned
// either way.
HCURSOR SetCursor(HCURSOR cursor) {
    auto& st = CS();
    const HCURSOR old = st.current;
    if (cursor != old) {
        st.current = cursor;
        ++st.generation;
    }
    return old;
}

HCURSOR GetCursor() { return CS().current; }

// Each call moves the count by one and may take it below zero. The generation rises on every call.
int ShowCursor(BOOL show) {
    auto& st = CS();
    st.showCount += show ? 1 : -1;
    ++st.generation;
    return st.showCount;
}

// Copies the whole image, including its pixels, into the caller's struct.
bool GetCursorImage(HCURSOR cursor, CursorImage* image) {
    CursorRec* rec = FindCursorRec(cursor);
    if (rec == nullptr || image == nullptr) return false;
    *image = rec->image;
    return true;
}

unsigned CursorGeneration() { return CS().generation; }

// ---- icons ----

namespace {
struct IconToken {
    unsigned id = 0;
};
std::deque<IconToken>& Icons() {
    static std::deque<IconToken>* icons = new std::deque<IconToken>();
    return *icons;
}
}  // namespace

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    if (name == nullptr) return nullptr;
    // Every string name shares id 1. A handle is the address of its deque token, so loading the
    // same id again returns the same handle.
    unsigned id = IS_INTRESOURCE(name) ? static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)) : 1;
    for (auto& t : Icons()) {
        if (t.id == id) return reinterpret_cast<HICON>(&t);
    }
    Icons().push_back(IconToken{id});
    return reinterpret_cast<HICON>(&Icons().back());
}

// Every non-null icon handle gets the same picture: a 28x28 globe inset 2 pixels into a 32x32
// cell, outlined with the black stock pen.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    if (icon == nullptr) return FALSE;
    // The program's emblem: a framed globe of the static colours.
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    RECT r{x + 2, y + 2, x + 30, y + 30};
    HBRUSH sea = CreateSolidBrush(RGB(0, 128, 128));
    HGDIOBJ oldBrush = SelectObject(dc, sea);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    HBRUSH land = CreateSolidBrush(RGB(0, 128, 0));
    SelectObject(dc, land);
    Ellipse(dc, x + 8, y + 8, x + 18, y + 20);
    Ellipse(dc, x + 17, y + 12, x + 26, y + 24);
    // The old objects are selected back before the two brushes are deleted, so neither brush is
    // still selected in the DC when DeleteObject runs.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(sea);
    DeleteObject(land);
    (void)frame;
    return TRUE;
}

// ---- bitmap resources ----

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    // The instance argument is ignored, and the name is looked up in the module returned by
    // GetModuleHandleA(nullptr).
    if (name == nullptr) return nullptr;
    HRSRC r = FindResourceA(GetModuleHandleA(nullptr), name, RT_BITMAP);
    if (r == nullptr) return nullptr;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
    DWORD size = SizeofResource(nullptr, r);
    if (data == nullptr) return nullptr;
    // A 14-byte file header starting with "BM" is skipped, so resources stored either as .bmp
    // files or as bare DIBs load the same way.
    if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
        data += 14;
        size -= 14;
    }
    if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    // A negative height marks a top-down DIB, so the height is limited in both directions.
    if (h.biSize < 40 || h.biSize > size || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biWidth > 4096 ||
        h.biHeight == 0 || h.biHeight > 4096 || h.biHeight < -4096 || h.biPlanes != 1) {
        return nullptr;
    }
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return nullptr;
    // Palettes hold biClrUsed entries, or 2^bits when that field is 0; 24-bit images have no
    // palette.
    DWORD colours = h.biBitCount <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    if (colours > 256) return nullptr;
    const DWORD tableBytes = colours * 4;
    const DWORD height = static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // Rows are padded to whole 32-bit words; for example, width 10 at 4 bits is 40 bits, giving
    // (40+31)/32 = 2 words, or 8 bytes per row.
    const DWORD stride = ((static_cast<DWORD>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const DWORD need = h.biSize + tableBytes + stride * height;
    if (need > size) return nullptr;
    // The buffer is sized for the largest palette. biSize is set to 40, so a longer header is
    // passed on as the basic header, with the palette copied directly after it.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * 4);
    std::memcpy(info.data(), data, sizeof(BITMAPINFOHEADER));
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = 40;
    std::memcpy(info.data() + 40, data + h.biSize, tableBytes);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp == nullptr || bits == nullptr) {
        if (bmp != nullptr) DeleteObject(bmp);
        return nullptr;
    }
    // Rows are copied in their stored order; the sign of the height in the header still says which
    // way they run.
    std::memcpy(bits, data + h.biSize + tableBytes, stride * height);
    return bmp;
}

}  // namespace plat
