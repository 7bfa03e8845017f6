/*
 * Implements a window class for a vertical scroll bar drawn from bitmaps. Each window keeps its
 * state in a zeroed global memory block, whose pointer sits in the window's one extra slot.
 * OnCreate lays out the parts from the client area, and the window procedure sends each message to
 * a handler. A press on an arrow or track half sends WM_VSCROLL to the parent, then repeats on a
 * timer while the pointer stays on that part. A thumb drag sends SB_THUMBTRACK as it moves and
 * SB_THUMBPOSITION on release. The range is two unsigned 16-bit values packed in lParam.
 */
#include "stage/QMCScrollBarWindow.h"

#include <cmath>
#include <cstring>

#include "app/QMCMainFrame.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "platform/wm.h"

using namespace plat;

namespace {

// The period of the press repeat timer, in milliseconds.
constexpr UINT kRepeatMs = 80;
constexpr int kDefaultThumbHeight = 20;

int BitmapHeightOf(HBITMAP bitmap) {
    if (bitmap == nullptr) return 0;
    BITMAP info{};
    if (GetObjectA(bitmap, sizeof(info), &info) == 0) return 0;
    // A top-down bitmap reports a negative height, so the absolute value is used; a null handle or
    // a failed query gives 0.
    return info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
}

int BitmapWidthOf(HBITMAP bitmap) {
    if (bitmap == nullptr) return 0;
    BITMAP info{};
    if (GetObjectA(bitmap, sizeof(info), &info) == 0) return 0;
    return info.bmWidth;
}

bool Meets(const RECT& a, const RECT& b) {
    // Strict overlap: rectangles that only share an edge do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int Height(const RECT& r) { return r.bottom - r.top; }

// The part under y, first match wins: the up arrow, the track above the
// thumb, the track below, the down arrow; the thumb answers -1.
int PartAt(const ScrollBarWindowData& d, int y) {
    if (y < d.rects[kScrollRectTrack].top) return kScrollRectUp;
    if (y < d.rects[kScrollRectThumb].top) return kScrollRectAbove;
    if (y >= d.rects[kScrollRectThumb].bottom && y < d.rects[kScrollRectTrack].bottom) return kScrollRectBelow;
    if (y >= d.rects[kScrollRectThumb].bottom) return kScrollRectDown;
    // Only a y within the thumb reaches here; the -1 starts a drag.
    return -1;
}

void Layout(HWND hwnd, ScrollBarWindowData& d) {
    RECT k{};
    GetClientRect(hwnd, &k);
    const int width = k.right - k.left;
    RECT& up = d.rects[kScrollRectUp];
    up = k;
    const int upHeight = BitmapHeightOf(d.bitmaps[kScrollBmpUp]);
    // Without a bitmap, an arrow is square, as tall as the client area is wide.
    up.bottom = d.bitmaps[kScrollBmpUp] != nullptr ? upHeight : width;
    RECT& down = d.rects[kScrollRectDown];
    down = k;
    down.top = k.bottom - (d.bitmaps[kScrollBmpDown] != nullptr ? BitmapHeightOf(d.bitmaps[kScrollBmpDown]) : width);
    RECT& track = d.rects[kScrollRectTrack];
    track = k;
    track.top = up.bottom;
    track.bottom = down.top;
    RECT& thumb = d.rects[kScrollRectThumb];
    thumb = track;
    thumb.bottom = track.top + (d.bitmaps[kScrollBmpThumb] != nullptr ? BitmapHeightOf(d.bitmaps[kScrollBmpThumb])
                                                                      : kDefaultThumbHeight);
    // The thumb starts at the track's top, so the area above it is empty until SetPosition moves
    // it.
    d.rects[kScrollRectAbove] = track;
    d.rects[kScrollRectAbove].bottom = thumb.top;
    d.rects[kScrollRectBelow] = track;
    d.rects[kScrollRectBelow].top = thumb.bottom;
}

void SetPosition(HWND hwnd, ScrollBarWindowData& d, std::int32_t value) {
    // An equal value returns at once, before clamping, moving or repainting.
    if (value == d.position) return;
    if (value < d.minimum) value = d.minimum;
    else if (value > d.maximum) value = d.maximum;
    d.position = value;
    RECT& thumb = d.rects[kScrollRectThumb];
    const int height = Height(thumb);
    // (the position is never below 0: the range is of unsigned 16-bit values)
    thumb.top = d.rects[kScrollRectTrack].top + static_cast<int>(std::lround(static_cast<float>(value) * d.scale));
    thumb.bottom = thumb.top + height;
    d.rects[kScrollRectAbove].bottom = thumb.top;
    d.rects[kScrollRectBelow].top = thumb.bottom;
    InvalidateRect(hwnd, &d.rects[kScrollRectTrack], FALSE);
    // Paints the track at once, not at the next idle moment.
    UpdateWindow(hwnd);
}

void SetRange(HWND hwnd, ScrollBarWindowData& d, LPARAM lParam) {
    d.minimum = LOWORD(static_cast<std::uintptr_t>(lParam));
    d.maximum = HIWORD(static_cast<std::uintptr_t>(lParam));
    // The scale comes from the current layout, so Layout must have run before the range is set.
    const int room = Height(d.rects[kScrollRectTrack]) - Height(d.rects[kScrollRectThumb]);
    // An empty range leaves the thumb at the top.
    d.scale = d.maximum != d.minimum ? static_cast<float>(room) / static_cast<float>(d.maximum - d.minimum) : 0.0f;
    SetPosition(hwnd, d, 0);
}

// SendMessageA waits for the parent to handle the notice before the bar goes on.
void Notify(HWND hwnd, WPARAM code, LPARAM lParam) { SendMessageA(GetParent(hwnd), WM_VSCROLL, code, lParam); }

void OnButtonDown(HWND hwnd, ScrollBarWindowData& d, LPARAM lParam) {
    // Client y comes as a signed 16-bit high word, so points above the window stay negative.
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
    const int part = PartAt(d, y);
    if (part < 0) {
        d.dragging = 1;
        // No capture is taken while handling a message sent from another thread.
        if (InSendMessage() == FALSE) SetCapture(hwnd);
        return;
    }
    if (part == kScrollRectUp || part == kScrollRectDown) InvalidateRect(hwnd, &d.rects[static_cast<std::size_t>(part)], FALSE);
    // The part number itself goes to the parent as the WM_VSCROLL code.
    Notify(hwnd, static_cast<WPARAM>(part), 0);
    // The timer id is the part plus 1, so 0 means no press. OnPaint reads it to choose the pressed
    // looks.
    d.timerId = part + 1;
    if (InSendMessage() != FALSE) return;
    d.pressedCode = part;
    // A repeat sent from OnTimer comes from this thread and reaches here again; SetTimer with the
    // same id resets that timer rather than adding one.
    SetTimer(hwnd, static_cast<UINT_PTR>(part) + 1, kRepeatMs, nullptr);
}

void OnButtonUp(HWND hwnd, ScrollBarWindowData& d) {
    if (d.timerId != 0) {
        if (d.pressedCode >= 0 && d.pressedCode <= 3) {
            InvalidateRect(hwnd, &d.rects[static_cast<std::size_t>(d.pressedCode)], FALSE);
        }
        KillTimer(hwnd, static_cast<UINT_PTR>(d.timerId));
        d.timerId = 0;
    }
    if (d.dragging != 0) {
        ReleaseCapture();
        d.dragging = 0;
        InvalidateRect(hwnd, &d.rects[kScrollRectThumb], FALSE);
        // Only the low 16 bits of the position go to the parent.
        Notify(hwnd, SB_THUMBPOSITION, static_cast<LPARAM>(static_cast<std::uint16_t>(d.position)));
    }
}

void OnTimer(HWND hwnd, ScrollBarWindowData& d) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    // The track halves follow the thumb, so a paged repeat ends once the thumb reaches the
    // pointer.
    const bool inside = d.pressedCode >= 0 && d.pressedCode <= 3 &&
                        PtInRect(&d.rects[static_cast<std::size_t>(d.pressedCode)], p) != FALSE;
    // Inside the part, a fresh button-down steps again; outside, a button-up ends the repeat.
    if (inside) SendMessageA(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    else SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

void OnMouseMove(HWND hwnd, ScrollBarWindowData& d, LPARAM lParam) {
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
    HCURSOR cursor = d.arrowCursor;
    if (d.hotCursor != nullptr) {
        const int part = PartAt(d, y);
        // The hot cursor shows over both arrows and over the thumb, which PartAt reports as -1.
        if (part == kScrollRectUp || part == kScrollRectDown || part < 0) cursor = d.hotCursor;
    }
    SetCursor(cursor);
    if (d.dragging == 0) return;
    const int offset = y - d.rects[kScrollRectTrack].top - Height(d.rects[kScrollRectThumb]) / 2;
    // Without a scale (an empty range) every place means the minimum.
    const std::int32_t value =
        d.scale != 0.0f ? static_cast<std::int32_t>(static_cast<float>(offset) / d.scale) : d.minimum;
    // Goes through the message so that SetPosition's clamp and repaint apply.
    SendMessageA(hwnd, kScrollBarSetPosition, static_cast<WPARAM>(value), 0);
    const auto self = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFF);
    // The high word carries the low 16 bits of this window's handle.
    Notify(hwnd, SB_THUMBTRACK, MAKELPARAM(static_cast<WORD>(value), self));
}

void Blit(HDC dc, HDC memory, HBITMAP bitmap, const RECT& to, int sourceY) {
    if (bitmap == nullptr) return;
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, sourceY, SRCCOPY);
    // The previous bitmap is selected back before the memory context is deleted, so the scroll
    // bar's bitmap is not left selected in it.
    SelectObject(memory, previous);
}

void OnPaint(HWND hwnd, ScrollBarWindowData& d) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr) return;
    // The application's palette is selected and realised so the bitmaps' colours map to it; the
    // old palette goes back before EndPaint.
    const HPALETTE previousPalette = SelectPalette(dc, QMCMainFrame::GetPalette(), FALSE);
    RealizePalette(dc);
    HDC memory = CreateCompatibleDC(dc);
    if (memory != nullptr) {
        auto pick = [&d](int normal, int pressed, bool on) {
            return on && d.bitmaps[static_cast<std::size_t>(pressed)] != nullptr ? d.bitmaps[static_cast<std::size_t>(pressed)]
                                                                                : d.bitmaps[static_cast<std::size_t>(normal)];
        };
        const RECT& up = d.rects[kScrollRectUp];
        const RECT& down = d.rects[kScrollRectDown];
        // The arrows are copied in their bitmaps' own sizes.
        if (Meets(ps.rcPaint, up)) {
            const HBITMAP b = pick(kScrollBmpUp, kScrollBmpUpPressed, d.timerId == 1);
            // An arrow is copied in its bitmap's own size from the left edge, not stretched to its
            // part.
            const RECT to{0, 0, BitmapWidthOf(b), BitmapHeightOf(b)};
            Blit(dc, memory, b, to, 0);
        }
        if (Meets(ps.rcPaint, down)) {
            const HBITMAP b = pick(kScrollBmpDown, kScrollBmpDownPressed, d.timerId == 2);
            const RECT to{0, down.top, BitmapWidthOf(b), down.top + BitmapHeightOf(b)};
            Blit(dc, memory, b, to, 0);
        }
        if (Meets(ps.rcPaint, d.rects[kScrollRectTrack])) {
            // The thumb is drawn before the track halves, which do not overlap it.
            Blit(dc, memory, pick(kScrollBmpThumb, kScrollBmpThumbDragged, d.dragging != 0), d.rects[kScrollRectThumb], 0);
            Blit(dc, memory, pick(kScrollBmpTrack, kScrollBmpTrackPressed, d.timerId == 3), d.rects[kScrollRectAbove], 0);
            const RECT& below = d.rects[kScrollRectBelow];
            // The lower half reads the track bitmap from its distance below the up arrow, so its
            // rows line up as if one bitmap started at the track's top.
            Blit(dc, memory, pick(kScrollBmpTrack, kScrollBmpTrackPressed, d.timerId == 4), below, below.top - up.bottom);
        }
        // When the memory context cannot be made, nothing is drawn, but the paint still ends.
        DeleteDC(memory);
    }
    SelectPalette(dc, previousPalette, FALSE);
    EndPaint(hwnd, &ps);
}

bool OnCreate(HWND hwnd, const CREATESTRUCTA* create) {
    // The block is zeroed, so every field starts at 0 or null and the position starts at 0.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ScrollBarWindowData));
    auto* d = static_cast<ScrollBarWindowData*>(block != nullptr ? GlobalLock(block) : nullptr);
    if (d == nullptr) {
        if (block != nullptr) GlobalFree(block);
        PW_DEBUG(Platform, "scroll bar window: no memory for its state");
        // WM_CREATE then returns -1, and the window is not created.
        return false;
    }
    // The block's handle is kept inside it so OnDestroy can unlock and free it.
    d->block = block;
    SetWindowLongA(hwnd, 0, reinterpret_cast<LONG_PTR>(d));
    const auto* params = create != nullptr ? static_cast<const ScrollBarCreateParams*>(create->lpCreateParams) : nullptr;
    if (params != nullptr) {
        // The bitmap handles are copied; nothing in this window deletes them.
        d->bitmaps = params->bitmaps;
        d->hotCursor = params->hotCursor;
    }
    // Also without parameters: the cursor never disappears over the bar.
    d->arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    Layout(hwnd, *d);
    SetPosition(hwnd, *d, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

void OnDestroy(HWND hwnd) {
    // Ends any press first, so its timer and capture go before the state is freed.
    SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
    auto* d = reinterpret_cast<ScrollBarWindowData*>(GetWindowLongA(hwnd, 0));
    if (d == nullptr) return;
    // Later messages find no state and go to DefWindowProcA.
    SetWindowLongA(hwnd, 0, 0);
    HGLOBAL block = d->block;
    GlobalUnlock(block);
    GlobalFree(block);
}

}  // namespace

BOOL RegisterScrollBarClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    // A class already registered for this instance counts as success.
    if (GetClassInfoA(instance, kScrollBarClassName, &wc) != FALSE) return TRUE;
    wc = WNDCLASSA{};
    wc.style = 0;
    wc.lpfnWndProc = ScrollBarWndProc;
    wc.cbClsExtra = 0;
    // One pointer-sized slot holds the state block's address.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.lpszClassName = kScrollBarClassName;
    return RegisterClassA(&wc) != 0 ? TRUE : FALSE;
}

ScrollBarWindowData* GetScrollBarData(HWND hwnd) {
    if (hwnd == nullptr || IsWindow(hwnd) == FALSE) return nullptr;
    char name[32] = {};
    // Any window of another class, or a name that does not fit, yields null, so a foreign handle
    // never has its slot read as state.
    if (GetClassNameA(hwnd, name, sizeof(name)) == 0 || std::strcmp(name, kScrollBarClassName) != 0) return nullptr;
    return reinterpret_cast<ScrollBarWindowData*>(GetWindowLongA(hwnd, 0));
}

LRESULT ScrollBarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CREATE is handled before any state exists to look up.
    if (message == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;
    ScrollBarWindowData* d = GetScrollBarData(hwnd);
    if (d == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY: OnDestroy(hwnd); return 0;
        case WM_PAINT: OnPaint(hwnd, *d); return 0;
        case WM_LBUTTONDOWN: OnButtonDown(hwnd, *d, lParam); return 0;
        case WM_LBUTTONUP: OnButtonUp(hwnd, *d); return 0;
        case WM_MOUSEMOVE: OnMouseMove(hwnd, *d, lParam); return 0;
        case WM_TIMER: OnTimer(hwnd, *d); return 0;
        case kScrollBarSetRange: SetRange(hwnd, *d, lParam); return 0;
        case kScrollBarGetRange:
            // Packs the minimum into the low word and the maximum into the high word, as SetRange
            // unpacks them.
            return MAKELPARAM(static_cast<WORD>(d->minimum), static_cast<WORD>(d->maximum));
        case kScrollBarSetPosition: SetPosition(hwnd, *d, static_cast<std::int32_t>(wParam)); return 0;
        case kScrollBarSetBitmaps:
            // The handles are copied without a new layout; a zero lParam keeps the old ones.
            if (lParam != 0) std::memcpy(d->bitmaps.data(), reinterpret_cast<const HBITMAP*>(lParam), sizeof(d->bitmaps));
            // Only the stored position is reset; the thumb is not moved and nothing is repainted.
            d->position = 0;
            return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
