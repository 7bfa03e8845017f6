// The message queue: posted messages, WM_QUIT, input, WM_PAINT, WM_TIMER.
#include "platform/messages.h"

#include <algorithm>
#include <array>
#include <deque>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/keys.h"
#include "platform/platform_internal.h"
#include "platform/screen.h"
#include "platform/waveout_internal.h"
#include "platform/window_record.h"
#include "platform/windows.h"

namespace plat {

namespace {

struct Queue {
    std::deque<MSG> posted;
    std::deque<detail::InputEvent> input;
    bool quitPending = false;
    int quitCode = 0;
    LONG lastTime = 0;
    DWORD lastPos = 0;
    POINT cursor;                        // as delivered to the queue
    std::array<SHORT, 256> keys{};       // as retrieved (GetKeyState)
    std::array<SHORT, 256> asyncKeys{};  // as delivered (GetAsyncKeyState)
    std::uint64_t emptyPeeks = 0;
    std::uint64_t takenRun = 0;  // messages taken since the queue was last empty
    bool textApart = false;      // the window system gives typed text apart from keys
};

Queue& Q() {
    static Queue* q = new Queue();
    return *q;
}

bool InRange(UINT message, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    return message >= min && message <= max;
}

DWORD PackPoint(LONG x, LONG y) {
    return static_cast<DWORD>(static_cast<WORD>(x)) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16);
}

bool KeyDown(const std::array<SHORT, 256>& keys, UINT vk) { return (keys[vk & 0xFF] & 0x8000) != 0; }

void SetKey(std::array<SHORT, 256>& keys, UINT vk, bool down) {
    SHORT& k = keys[vk & 0xFF];
    if (down) {
        if ((k & 0x8000) == 0) k = static_cast<SHORT>((k & 1) ^ 1);  // toggles on each press
        k = static_cast<SHORT>(k | static_cast<SHORT>(0x8000));
    } else {
        k = static_cast<SHORT>(k & 1);
    }
}

UINT ButtonKey(int button) { return button == 1 ? VK_RBUTTON : button == 2 ? VK_MBUTTON : VK_LBUTTON; }

WPARAM MouseKeyFlags(const std::array<SHORT, 256>& keys) {
    WPARAM f = 0;
    if (KeyDown(keys, VK_LBUTTON)) f |= MK_LBUTTON;
    if (KeyDown(keys, VK_RBUTTON)) f |= MK_RBUTTON;
    if (KeyDown(keys, VK_MBUTTON)) f |= MK_MBUTTON;
    if (KeyDown(keys, VK_SHIFT)) f |= MK_SHIFT;
    if (KeyDown(keys, VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

// Key state after an event, for the flags that go with its message.
void ApplyToKeys(std::array<SHORT, 256>& keys, const detail::InputEvent& ev) {
    switch (ev.kind) {
        case detail::InputEvent::ButtonDown:
        case detail::InputEvent::DoubleClick: SetKey(keys, ButtonKey(ev.button), true); break;
        case detail::InputEvent::ButtonUp: SetKey(keys, ButtonKey(ev.button), false); break;
        case detail::InputEvent::KeyDown: SetKey(keys, ev.vk, true); break;
        case detail::InputEvent::KeyUp: SetKey(keys, ev.vk, false); break;
        default: break;
    }
}

// Turns one input event into the message it makes now: the capture window
// gets all mouse input; otherwise the window under the point, as a client
// message inside its client area and a non-client one elsewhere. Keys go to
// the focus window, else the active window. False when no window takes it.
bool RouteInput(const detail::InputEvent& ev, MSG* out) {
    Queue& q = Q();
    out->time = ev.time;
    out->pt = q.cursor;
    if (ev.kind == detail::InputEvent::KeyDown || ev.kind == detail::InputEvent::KeyUp ||
        ev.kind == detail::InputEvent::Char) {
        HWND target = GetFocus();
        if (target == nullptr) target = GetActiveWindow();
        if (target == nullptr) target = detail::MainWindow();
        if (target == nullptr) return false;
        out->hwnd = target;
        if (ev.kind == detail::InputEvent::Char) {
            out->message = WM_CHAR;
            out->wParam = ev.ch;
            out->lParam = 1;
            return true;
        }
        const bool alt = KeyDown(q.keys, VK_MENU) || (ev.vk == VK_MENU) || ev.vk == VK_F1 + 9;
        const bool down = ev.kind == detail::InputEvent::KeyDown;
        const bool wasDown = KeyDown(q.keys, ev.vk);
        out->message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        out->wParam = ev.vk;
        DWORD lp = 1;
        if (KeyDown(q.keys, VK_MENU)) lp |= 1u << 29;
        if (wasDown) lp |= 1u << 30;
        if (!down) lp |= 0xC0000000u;
        out->lParam = static_cast<LPARAM>(static_cast<std::int32_t>(lp));
        return true;
    }

    POINT pt;
    pt.x = ev.x;
    pt.y = ev.y;
    out->pt = pt;
    UINT base = WM_MOUSEMOVE;
    switch (ev.kind) {
        case detail::InputEvent::ButtonDown: base = ev.button == 1 ? WM_RBUTTONDOWN : ev.button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN; break;
        case detail::InputEvent::ButtonUp: base = ev.button == 1 ? WM_RBUTTONUP : ev.button == 2 ? WM_MBUTTONUP : WM_LBUTTONUP; break;
        case detail::InputEvent::DoubleClick: base = ev.button == 1 ? WM_RBUTTONDBLCLK : ev.button == 2 ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK; break;
        default: break;
    }
    std::array<SHORT, 256> after = q.keys;
    ApplyToKeys(after, ev);

    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (target == nullptr) {
        target = WindowFromPoint(pt);
        if (target == nullptr) return false;
        hit = SendMessageA(target, WM_NCHITTEST, 0, static_cast<LPARAM>(PackPoint(pt.x, pt.y)));
        if (!IsWindow(target) || hit == HTTRANSPARENT || hit == HTERROR) return false;
    }
    WindowRecord* w = FindWindowRecord(target);
    if (w == nullptr) return false;
    // A double click reaches only classes that ask for it; others see a press.
    if (ev.kind == detail::InputEvent::DoubleClick && (w->cls->style & CS_DBLCLKS) == 0) base -= 2;
    out->hwnd = target;
    if (hit == HTCLIENT) {
        POINT c = pt;
        ScreenToClient(target, &c);
        out->message = base;
        out->wParam = MouseKeyFlags(after);
        out->lParam = static_cast<LPARAM>(PackPoint(c.x, c.y));
    } else {
        out->message = base - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = static_cast<LPARAM>(PackPoint(pt.x, pt.y));
    }
    return true;
}

void NoteRetrieved(const MSG& m) {
    Queue& q = Q();
    q.lastTime = static_cast<LONG>(m.time);
    q.lastPos = PackPoint(m.pt.x, m.pt.y);
}

bool Fetch(MSG* msg, HWND hwnd, UINT min, UINT max, bool remove) {
    Queue& q = Q();
    // Posted messages, in order; those of windows gone since are dropped.
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        if (it->hwnd != nullptr && !IsWindow(it->hwnd)) {
            it = q.posted.erase(it);
            continue;
        }
        if (detail::MatchesWindowFilter(it->hwnd, hwnd) && InRange(it->message, min, max)) {
            *msg = *it;
            if (remove) {
                q.posted.erase(it);
                NoteRetrieved(*msg);
            }
            return true;
        }
        ++it;
    }
    if (q.quitPending) {
        MSG m;
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(static_cast<std::intptr_t>(q.quitCode));
        m.time = GetTickCount();
        m.pt = q.cursor;
        *msg = m;
        if (remove) {
            q.quitPending = false;
            NoteRetrieved(m);
        }
        return true;
    }
    for (auto it = q.input.begin(); it != q.input.end();) {
        const detail::InputEvent ev = *it;
        MSG m;
        if (!RouteInput(ev, &m)) {
            it = q.input.erase(it);
            continue;
        }
        if (detail::MatchesWindowFilter(m.hwnd, hwnd) && InRange(m.message, min, max)) {
            *msg = m;
            if (remove) {
                q.input.erase(it);
                ApplyToKeys(q.keys, ev);
                NoteRetrieved(m);
                if (ev.kind == detail::InputEvent::ButtonDown || ev.kind == detail::InputEvent::DoubleClick) {
                    detail::MouseActivate(m.hwnd, m.message, m.message >= WM_MOUSEFIRST ? HTCLIENT : static_cast<LRESULT>(m.wParam));
                }
                // The window under the cursor chooses the cursor, over its
                // frame (caption, boxes) as over its client area: a cursor
                // the client area chose is not left standing on the caption.
                const bool client = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
                const bool frame = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK;
                if ((client || frame) && GetCapture() == nullptr && IsWindow(m.hwnd)) {
                    const auto hit = static_cast<WORD>(client ? HTCLIENT : m.wParam);
                    const auto mouse = static_cast<WORD>(client ? m.message : m.message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE));
                    SendMessageA(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(hit, mouse));
                }
            }
            return true;
        }
        ++it;
    }
    if (InRange(WM_PAINT, min, max)) {
        if (HWND h = detail::FindWindowToPaint(hwnd)) {
            MSG m;
            m.hwnd = h;
            m.message = WM_PAINT;
            m.time = GetTickCount();
            m.pt = q.cursor;
            *msg = m;
            if (remove) NoteRetrieved(m);
            return true;
        }
    }
    if (InRange(WM_TIMER, min, max)) {
        MSG m;
        if (detail::TakeDueTimer(hwnd, remove, &m)) {
            m.pt = q.cursor;
            *msg = m;
            if (remove) NoteRetrieved(m);
            return true;
        }
    }
    return false;
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) return FALSE;
    detail::ActOnQuitSignal();
    detail::ActiveBackend().Pump();
    detail::PumpWaveDevices();
    if (Fetch(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        Q().emptyPeeks = 0;
        if ((removeFlags & PM_REMOVE) != 0) detail::ActiveBackend().Taken(*msg, ++Q().takenRun);
        return TRUE;
    }
    ++Q().emptyPeeks;
    Q().takenRun = 0;
    detail::ActiveBackend().EmptyPeek();
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (msg == nullptr) return -1;
    while (true) {
        detail::ActOnQuitSignal();
        detail::ActiveBackend().Pump();
        detail::PumpWaveDevices();
        if (Fetch(msg, hwnd, filterMin, filterMax, true)) break;
        Q().takenRun = 0;
        DWORD timeout = detail::kInfinite;
        DWORD due = 0;
        if (detail::NextTimerDue(&due)) {
            const std::int32_t left = static_cast<std::int32_t>(due - GetTickCount());
            timeout = left > 0 ? static_cast<DWORD>(left) : 0;
        }
        if (!detail::ActiveBackend().Wait(timeout)) {
            // Nothing can ever arrive: end the loop as a quit with the stall code.
            MSG m;
            m.message = WM_QUIT;
            m.wParam = 3;
            m.time = GetTickCount();
            *msg = m;
            return 0;
        }
    }
    Q().emptyPeeks = 0;
    detail::ActiveBackend().Taken(*msg, ++Q().takenRun);
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WaitMessage() {
    MSG m;
    while (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        // A quit signal that a modal dialog keeps from closing the program:
        // nothing is waited for, so that the dialog's loop ends it.
        if (detail::QuitSignalWaiting()) return FALSE;
        DWORD timeout = detail::kInfinite;
        DWORD due = 0;
        if (detail::NextTimerDue(&due)) {
            const std::int32_t left = static_cast<std::int32_t>(due - GetTickCount());
            timeout = left > 0 ? static_cast<DWORD>(left) : 0;
        }
        if (!detail::ActiveBackend().Wait(timeout)) return FALSE;
    }
    return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : std::vector<HWND>(TopLevelWindows())) PostMessageA(h, message, wParam, lParam);
        return TRUE;
    }
    if (hwnd != nullptr && !IsWindow(hwnd)) return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = Q().cursor;
    Q().posted.push_back(m);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(nullptr, message, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : std::vector<HWND>(TopLevelWindows())) SendMessageA(h, message, wParam, lParam);
        return 0;
    }
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    const WNDPROC proc = w->proc;
    if (proc == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Q().quitPending = true;
    Q().quitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    const UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        const auto& keys = Q().keys;
        UINT ch = CharFromKey(static_cast<UINT>(msg->wParam), KeyDown(keys, VK_SHIFT), KeyDown(keys, VK_CONTROL),
                              (keys[VK_CAPITAL] & 1) != 0);
        // Where the window system gives what was typed apart (its keyboard
        // layout, accents and all), a key gives only its control character
        // (Enter, Tab, Backspace, Escape, Ctrl with a letter).
        if (Q().textApart && ch >= 0x20) ch = 0;
        // The character was typed when its key went down.
        if (ch != 0 && PostMessageA(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam) != 0) {
            Q().posted.back().time = msg->time;
        }
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime() { return Q().lastTime; }
DWORD GetMessagePos() { return Q().lastPos; }
BOOL SetMessageQueue(int) { return TRUE; }

BOOL InSendMessage() { return FALSE; }

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    *point = Q().cursor;
    return TRUE;
}

SHORT GetKeyState(int vk) { return Q().keys[static_cast<unsigned>(vk) & 0xFF]; }
SHORT GetAsyncKeyState(int vk) { return Q().asyncKeys[static_cast<unsigned>(vk) & 0xFF]; }

namespace detail {

void QueueInput(InputEvent event) {
    Queue& q = Q();
    if (event.time == 0) event.time = GetTickCount();
    if (event.kind != InputEvent::KeyDown && event.kind != InputEvent::KeyUp && event.kind != InputEvent::Char) {
        // The pointer stays on the screen, as a display's own cursor does:
        // a mouse held past the program's window (the window system still
        // reports it there) is at the screen's edge, so nothing dragged
        // with it is left out of the user's reach.
        event.x = std::clamp(event.x, 0, kScreenWidth - 1);
        event.y = std::clamp(event.y, 0, kScreenHeight - 1);
        q.cursor.x = event.x;
        q.cursor.y = event.y;
    }
    ApplyToKeys(q.asyncKeys, event);
    // Consecutive moves fold into the last one.
    if (event.kind == InputEvent::MouseMove && !q.input.empty() && q.input.back().kind == InputEvent::MouseMove) {
        q.input.back() = event;
        return;
    }
    q.input.push_back(event);
}

void ResetQueues() {
    Queue& q = Q();
    q = Queue();
}

void SetTypedTextApart(bool apart) { Q().textApart = apart; }

void DropInputTakenByBox() {
    Queue& q = Q();
    std::deque<InputEvent> kept;
    // A button or key pressed while the box was up is dropped with its
    // release; the release of one held since before the box is kept, so
    // that nothing stays held (a drag ends).
    std::array<bool, 256> dropped{};
    for (const InputEvent& ev : q.input) {
        switch (ev.kind) {
            case InputEvent::MouseMove: kept.push_back(ev); break;
            case InputEvent::ButtonDown:
            case InputEvent::DoubleClick: dropped[ButtonKey(ev.button)] = true; break;
            case InputEvent::KeyDown: dropped[ev.vk & 0xFF] = true; break;
            case InputEvent::ButtonUp:
                if (!dropped[ButtonKey(ev.button)] && KeyDown(q.keys, ButtonKey(ev.button))) kept.push_back(ev);
                break;
            case InputEvent::KeyUp:
                if (!dropped[ev.vk & 0xFF] && KeyDown(q.keys, ev.vk)) kept.push_back(ev);
                break;
            case InputEvent::Char: break;
        }
    }
    const std::size_t gone = q.input.size() - kept.size();
    if (gone != 0) PW_DEBUG(Platform, "a message box took %zu inputs made on the windows beneath", gone);
    q.input = std::move(kept);
    // The asynchronous key state follows what is left.
    q.asyncKeys = q.keys;
    for (const InputEvent& ev : q.input) ApplyToKeys(q.asyncKeys, ev);
}

std::uint64_t EmptyPeekCount() { return Q().emptyPeeks; }

}  // namespace detail
}  // namespace plat
