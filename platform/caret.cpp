// The system caret: a solid rectangle inverted on the screen, blinking on a
// timer of the clock.
#include "platform/caret.h"

#include <vector>

#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/platform_internal.h"
#include "platform/timers.h"
#include "platform/window_record.h"
#include "platform/windows.h"
#include "platform/wm.h"

namespace plat {

namespace {

constexpr UINT kBlinkMs = 530;

// A screen pixel the caret inverted, with the value it had.
struct Inverted {
    int x;
    int y;
    BYTE was;
};

struct Caret {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
    POINT pos;
    int hidden = 1;        // ShowCaret/HideCaret count; shown at 0
    int paintHidden = 0;   // BeginPaint calls of the caret's window not yet ended
    bool drawn = false;    // the rectangle is inverted on the screen now
    std::vector<Inverted> pixels;
    UINT_PTR timer = 0;
};

Caret& C() {
    static Caret* caret = new Caret();
    return *caret;
}

bool Visible(const Caret& c) { return c.hwnd != nullptr && c.hidden == 0 && c.paintHidden == 0; }

// Inverts the caret's rectangle where the window shows, remembering each pixel.
void Draw(Caret& c) {
    if (c.drawn || c.hwnd == nullptr) return;
    c.drawn = true;
    HDC dc = GetDC(c.hwnd);
    detail::DcObj* d = detail::FindDC(dc);
    detail::Surface s;
    if (d != nullptr && detail::MakeSurface(d, &s)) {
        const RECT r{s.originX + c.pos.x, s.originY + c.pos.y, s.originX + c.pos.x + c.width,
                     s.originY + c.pos.y + c.height};
        for (const RECT& part : detail::ClipTo(s.clip, r)) {
            for (int y = part.top; y < part.bottom; ++y) {
                BYTE* row = s.Row(y);
                for (int x = part.left; x < part.right; ++x) {
                    c.pixels.push_back(Inverted{x, y, row[x]});
                    row[x] = static_cast<BYTE>(row[x] ^ 0xFF);
                }
            }
        }
        detail::TouchScreen(s);
    }
    if (dc != nullptr) ReleaseDC(c.hwnd, dc);
}

// Puts back the pixels under the caret. A pixel painted over since it was
// inverted keeps its new value.
void Erase(Caret& c) {
    if (!c.drawn) return;
    c.drawn = false;
    Screen& screen = GetScreen();
    for (const Inverted& p : c.pixels) {
        BYTE& v = screen.Row(p.y)[p.x];
        if (v == static_cast<BYTE>(p.was ^ 0xFF)) v = p.was;
    }
    if (!c.pixels.empty()) screen.Touch();
    c.pixels.clear();
}

void Blink(HWND, UINT, UINT, DWORD) {
    Caret& c = C();
    if (!Visible(c)) return;
    if (c.drawn) Erase(c);
    else Draw(c);
}

// Shown again: on at once, the blink counted from now.
void Restart(Caret& c) {
    Erase(c);
    if (!Visible(c)) return;
    Draw(c);
    c.timer = SetTimer(nullptr, c.timer, kBlinkMs, &Blink);
}

bool Owns(const Caret& c, HWND hwnd) { return c.hwnd != nullptr && (hwnd == nullptr || hwnd == c.hwnd); }

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (FindWindowRecord(hwnd) == nullptr) {
        PW_DEBUG(Platform, "CreateCaret: no window %p", static_cast<void*>(hwnd));
        return FALSE;
    }
    DestroyCaret();
    Caret& c = C();
    c.hwnd = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = POINT{};
    c.hidden = 1;
    c.paintHidden = 0;
    return TRUE;
}

BOOL DestroyCaret() {
    Caret& c = C();
    if (c.hwnd == nullptr) return FALSE;
    Erase(c);
    if (c.timer != 0) KillTimer(nullptr, c.timer);
    c = Caret();
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    Caret& c = C();
    if (!Owns(c, hwnd)) return FALSE;
    if (c.hidden > 0 && --c.hidden == 0) Restart(c);
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    Caret& c = C();
    if (!Owns(c, hwnd)) return FALSE;
    if (c.hidden++ == 0) Erase(c);
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = C();
    if (c.hwnd == nullptr) return FALSE;
    if (c.pos.x == x && c.pos.y == y) return TRUE;
    Erase(c);
    c.pos = POINT{x, y};
    Restart(c);
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    const Caret& c = C();
    if (point == nullptr || c.hwnd == nullptr) return FALSE;
    *point = c.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return kBlinkMs; }

namespace detail {

void CaretBeginPaint(HWND hwnd) {
    Caret& c = C();
    if (c.hwnd == nullptr || hwnd != c.hwnd) return;
    if (c.paintHidden++ == 0) Erase(c);
}

void CaretEndPaint(HWND hwnd) {
    Caret& c = C();
    if (c.hwnd == nullptr || hwnd != c.hwnd || c.paintHidden == 0) return;
    if (--c.paintHidden == 0) Restart(c);
}

void CaretWindowDestroyed(HWND hwnd) {
    if (C().hwnd == hwnd && hwnd != nullptr) DestroyCaret();
}

void ResetCaret() { C() = Caret(); }

}  // namespace detail
}  // namespace plat
