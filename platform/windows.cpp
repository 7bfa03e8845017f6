// Windows: class registry, window records, geometry, window words, the
// default window procedure, painting state, focus, capture and activation.
#include "platform/windows.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/screen.h"
#include "platform/window_record.h"

namespace plat {

namespace {

// All state of the window layer. `windows` owns every record, keyed by handle. `topLevel` holds
// the z-order of top-level windows. Handles start above kDesktop's value and step by 4, so none
// equals the desktop, and none is given out twice while the state lives. Class atoms count up from
// 0xC000 the same way.
struct State {
    std::vector<std::shared_ptr<WindowClassRecord>> classes;
    std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::vector<HWND> topLevel;  // topmost first
    std::uintptr_t nextHandle = 0x10010;
    std::uint64_t nextSerial = 1;
    ATOM nextAtom = 0xC000;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    std::vector<DefWindowProcHook> defHooks;
    std::vector<WindowDestroyObserver> destroyObservers;
};

// Created on first use and never destroyed, so the records stay reachable for the whole run.
State& S() {
    static State* s = new State();
    return *s;
}

// The desktop: a fixed handle with the screen's rectangle and no record.
HWND const kDesktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10000));

// A name that passes IS_INTRESOURCE is read as an atom. Any other name is matched without regard
// to case, so "Button" and "BUTTON" find the same class, and RegisterClassA refuses the second of
// them.
std::shared_ptr<WindowClassRecord> FindClass(LPCSTR name) {
    if (name == nullptr) return nullptr;
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& c : S().classes) {
            if (c->atom == atom) return c;
        }
        return nullptr;
    }
    for (auto& c : S().classes) {
        if (strcasecmp(c->name.c_str(), name) == 0) return c;
    }
    return nullptr;
}

// Returns the z-order list the window sits in: its parent's children, or the top-level list when
// it has no parent or the parent's record is already gone.
std::vector<HWND>& SiblingList(WindowRecord* w) {
    if (w->parent != nullptr) {
        if (WindowRecord* p = FindWindowRecord(w->parent)) return p->children;
    }
    return S().topLevel;
}

void Unlink(WindowRecord* w) {
    auto& list = SiblingList(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Client coordinates always start at (0,0). A 200-wide rect with frame left 4 and right 4 gives
// right 192. A frame wider than the rect clamps to 0 instead of going negative.
RECT ClientRectOf(const WindowRecord* w) {
    RECT r;
    r.right = std::max<LONG>(0, Width(w->rect) - w->frame.left - w->frame.right);
    r.bottom = std::max<LONG>(0, Height(w->rect) - w->frame.top - w->frame.bottom);
    return r;
}

// A window counts as shown only when it and every ancestor up to its top-level window carry
// WS_VISIBLE. A broken chain, where a parent record is missing, answers false.
bool IsShownChain(HWND hwnd) {
    for (WindowRecord* w = FindWindowRecord(hwnd); w != nullptr; w = FindWindowRecord(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) return false;
        if (w->parent == nullptr) return true;
    }
    return false;
}

// Slot of a window-word byte offset: offsets are multiples of 4.
LONG_PTR* WordSlot(std::vector<LONG_PTR>& words, int index) {
    if (index < 0 || (index % 4) != 0) return nullptr;
    const std::size_t slot = static_cast<std::size_t>(index / 4);
    if (slot >= words.size()) return nullptr;
    return &words[slot];
}

bool PointIn(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Keeps the bounding box of both rectangles. When intoEmpty is set, the old value means nothing
// and is replaced by r.
void UnionInto(RECT& into, const RECT& r, bool intoEmpty) {
    if (intoEmpty) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Takes a screen point. A point on the frame (outside the client) stays with this window.
// Otherwise the children are tried topmost first. Because child rects are in this window's client
// coordinates, they are compared with cx and cy. The first visible, enabled child that holds the
// point is descended into.
HWND DeepestAt(HWND hwnd, POINT screen) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return nullptr;
    const POINT origin = ClientOriginOnScreen(hwnd);
    const RECT client = ClientRectOf(w);
    const LONG cx = screen.x - origin.x;
    const LONG cy = screen.y - origin.y;
    if (!PointIn(client, cx, cy)) return hwnd;
    for (HWND child : w->children) {
        WindowRecord* c = FindWindowRecord(child);
        if (c == nullptr || (c->style & WS_VISIBLE) == 0 || (c->style & WS_DISABLED) != 0) continue;
        if (PointIn(c->rect, cx, cy)) return DeepestAt(child, screen);
    }
    return hwnd;
}

// WM_SIZE goes first with the client size, then WM_MOVE with the client origin in the parent's
// coordinates (rect plus frame). The record is looked up again in between because the WM_SIZE
// handler may destroy the window. Both values are cut to 16 bits.
void SendSizeAndMove(WindowRecord* w) {
    const HWND h = w->handle;
    const RECT client = ClientRectOf(w);
    SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    if (WindowRecord* again = FindWindowRecord(h)) {
        SendMessageA(h, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(again->rect.left + again->frame.left),
                                static_cast<WORD>(again->rect.top + again->frame.top)));
    }
}

void DestroyTree(HWND hwnd);

}  // namespace

// A destroyed window's record is erased, and its handle is never handed out again, so stale
// handles answer null.
WindowRecord* FindWindowRecord(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    auto& windows = S().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

const std::vector<HWND>& TopLevelWindows() { return S().topLevel; }

// Sums rect.left plus frame.left up the parent chain and stops at the top-level window, whose rect
// is already on the screen. A top-level window at (100,50) with frame left 3 and top 20, holding a
// frameless child at (10,10), gives (113,80). An unknown handle gives (0,0).
POINT ClientOriginOnScreen(HWND hwnd) {
    POINT p;
    for (WindowRecord* w = FindWindowRecord(hwnd); w != nullptr; w = FindWindowRecord(w->parent)) {
        p.x += w->rect.left + w->frame.left;
        p.y += w->rect.top + w->frame.top;
        if (w->parent == nullptr) break;
    }
    return p;
}

// Only the record changes; no WM_SIZE is sent and nothing is invalidated, so a caller that changes
// a live window's frame must do both.
void SetWindowFrame(HWND hwnd, const RECT& frame) {
    if (WindowRecord* w = FindWindowRecord(hwnd)) w->frame = frame;
}

// DefWindowProcA walks the hooks from the back, so the most recently added hook runs first. Remove
// drops every copy of the hook.
void AddDefWindowProcHook(DefWindowProcHook hook) { S().defHooks.push_back(hook); }
void RemoveDefWindowProcHook(DefWindowProcHook hook) { std::erase(S().defHooks, hook); }
void AddWindowDestroyObserver(WindowDestroyObserver observer) { S().destroyObservers.push_back(observer); }
void RemoveWindowDestroyObserver(WindowDestroyObserver observer) { std::erase(S().destroyObservers, observer); }

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // Atom names and empty names are refused, so every registered class can be found by its string
    // name.
    if (wc == nullptr || wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == 0) {
        return 0;
    }
    // Extra bytes must lie between 0 and 40000 for both the class and each window.
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000) return 0;
    // A name already registered, compared without regard to case, makes registration fail with
    // atom 0.
    if (FindClass(wc->lpszClassName) != nullptr) return 0;
    auto c = std::make_shared<WindowClassRecord>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // Only a string menu name is kept; a menu given by number leaves menuName empty, and
    // GetClassInfoA then reports null.
    if (wc->lpszMenuName != nullptr && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    // Rounds up to whole 4-byte slots: 6 extra bytes give 2 slots.
    c->classWords.assign(static_cast<std::size_t>((wc->cbClsExtra + 3) / 4), 0);
    c->atom = S().nextAtom++;
    S().classes.push_back(c);
    return c->atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    auto c = FindClass(className);
    // Refused while any window of the class lives. The instance argument is not consulted.
    if (c == nullptr || c->windowCount > 0) return FALSE;
    std::erase(S().classes, c);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    auto c = FindClass(className);
    if (c == nullptr || wc == nullptr) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // These pointers point into the class record and stay valid only while the class stays
    // registered.
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int bufferMax) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr || buffer == nullptr || bufferMax <= 0) return 0;
    // Copies at most bufferMax - 1 characters, always adds a terminator, and returns the count
    // copied.
    const int n = std::min<int>(bufferMax - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

LONG_PTR GetClassLongA(HWND hwnd, int index) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    // The class's own fields (GCL_... indexes of platform/wm.h).
    switch (index) {
        // Negative indexes read the class's own fields. Any other index is a byte offset into the
        // class words, so index 4 reads slot 1.
        case -10: return reinterpret_cast<LONG_PTR>(w->cls->background);
        case -12: return reinterpret_cast<LONG_PTR>(w->cls->cursor);
        case -14: return reinterpret_cast<LONG_PTR>(w->cls->icon);
        case -18: return w->cls->wndExtra;
        case -20: return w->cls->clsExtra;
        case -24: return reinterpret_cast<LONG_PTR>(w->cls->proc);
        case -26: return static_cast<LONG_PTR>(w->cls->style);
        default: break;
    }
    if (LONG_PTR* slot = WordSlot(w->cls->classWords, index)) return *slot;
    return 0;
}

// ---- creation and destruction ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (cls == nullptr) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // A child needs a live parent. A top-level window may name the desktop, nothing, or a live
    // window as its owner.
    if (child && FindWindowRecord(parent) == nullptr) return nullptr;
    if (!child && parent != nullptr && parent != kDesktop && FindWindowRecord(parent) == nullptr) return nullptr;

    auto& st = S();
    auto rec = std::make_unique<WindowRecord>();
    WindowRecord* w = rec.get();
    w->handle = reinterpret_cast<HWND>(st.nextHandle);
    st.nextHandle += 4;
    w->serial = st.nextSerial++;
    w->cls = cls;
    w->proc = cls->proc;
    // The window is kept hidden through creation. When WS_VISIBLE was asked for, ShowWindow sets
    // it at the end, so WM_SHOWWINDOW and the first invalidation come after WM_CREATE.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    if (windowName != nullptr && !IS_INTRESOURCE(windowName)) w->text = windowName;
    if (child) {
        w->parent = parent;
        // For a child, the menu argument is its control id.
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        // Naming the desktop as the owner means the window has no owner.
        w->owner = (parent == kDesktop) ? nullptr : parent;
        w->menu = menu;
    }
    // CW_USEDEFAULT in x places the window at (0,0) and ignores y. In width, it gives a top-level
    // window 640 by 480 and a child 0 by 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : 640;
        height = child ? 0 : 480;
    }
    w->rect.left = x;
    w->rect.top = y;
    // A negative width or height becomes an empty rectangle.
    w->rect.right = x + std::max(0, width);
    w->rect.bottom = y + std::max(0, height);
    w->words.assign(static_cast<std::size_t>((cls->wndExtra + 3) / 4), 0);
    detail::InitWindowFrame(w);
    const HWND h = w->handle;
    // The record is stored and linked before any message goes out, so handlers of WM_NCCREATE and
    // WM_CREATE can already find the window.
    st.windows.emplace(h, std::move(rec));
    ++cls->windowCount;
    // New windows go on top of their siblings.
    auto& siblings = SiblingList(w);
    siblings.insert(siblings.begin(), h);

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // Any handler may destroy the window, so each step checks the record again. A zero from
    // WM_NCCREATE, or -1 from WM_CREATE, destroys the window and the call returns null.
    if (SendMessageA(h, WM_NCCREATE, 0, csParam) == 0 || FindWindowRecord(h) == nullptr) {
        DestroyWindow(h);
        return nullptr;
    }
    if (SendMessageA(h, WM_CREATE, 0, csParam) == -1 || FindWindowRecord(h) == nullptr) {
        DestroyWindow(h);
        return nullptr;
    }
    if (WindowRecord* again = FindWindowRecord(h)) {
        // From here the window counts as created; it then gets its first WM_SIZE and WM_MOVE.
        again->created = true;
        SendSizeAndMove(again);
    }
    // The parent hears of the new child only after the child's own creation messages have been
    // answered.
    if (child && FindWindowRecord(h) != nullptr) SendMessageA(parent, WM_PARENTNOTIFY, WM_CREATE, reinterpret_cast<LPARAM>(h));
    if ((style & WS_VISIBLE) != 0 && FindWindowRecord(h) != nullptr) ShowWindow(h, SW_SHOW);
    return FindWindowRecord(h) != nullptr ? h : nullptr;
}

namespace {

// The steps run in this order: the caret, capture, focus and activation are dropped (without
// WM_KILLFOCUS), then WM_DESTROY goes out, then each child is torn down whole, then WM_NCDESTROY
// and the observers run. Only after that are timers killed, the window unlinked and the record
// freed.
void DestroyTree(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return;
    auto& st = S();
    detail::CaretWindowDestroyed(hwnd);
    if (st.capture == hwnd) st.capture = nullptr;
    if (st.focus == hwnd) st.focus = nullptr;
    if (st.active == hwnd) st.active = nullptr;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // Children (front to back), after the window itself has heard WM_DESTROY.
    while (true) {
        // The record is looked up again on each pass because a child's teardown unlinks the child
        // from this list. A handle whose record is already gone is just dropped, so the loop
        // always ends.
        w = FindWindowRecord(hwnd);
        if (w == nullptr || w->children.empty()) break;
        const HWND child = w->children.front();
        if (FindWindowRecord(child) == nullptr) {
            w->children.erase(w->children.begin());
            continue;
        }
        DestroyTree(child);
    }
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // The observers run over a copy of the list, so an observer may add or remove observers.
    for (auto observer : std::vector<WindowDestroyObserver>(st.destroyObservers)) observer(hwnd);
    w = FindWindowRecord(hwnd);
    if (w == nullptr) return;
    detail::KillWindowTimers(hwnd);
    Unlink(w);
    --w->cls->windowCount;
    st.windows.erase(hwnd);
}

}  // namespace

// Returns TRUE for a window already being destroyed, so a DestroyWindow call made from its
// WM_DESTROY handler does not start over.
BOOL DestroyWindow(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    if (w->destroying) return TRUE;  // already on its way out (a nested call from WM_DESTROY)
    // Owned windows go first.
    if (w->parent == nullptr) {
        std::vector<HWND> owned;
        for (HWND t : S().topLevel) {
            WindowRecord* o = FindWindowRecord(t);
            if (o != nullptr && o->owner == hwnd) owned.push_back(t);
        }
        for (HWND o : owned) DestroyWindow(o);
        w = FindWindowRecord(hwnd);
        if (w == nullptr) return TRUE;
    }
    // Mark the whole tree so nested calls do not start over.
    std::vector<HWND> stack{hwnd};
    // Every descendant is flagged before any message goes out, so any nested DestroyWindow inside
    // the tree returns at once.
    while (!stack.empty()) {
        WindowRecord* r = FindWindowRecord(stack.back());
        stack.pop_back();
        if (r == nullptr) continue;
        r->destroying = true;
        stack.insert(stack.end(), r->children.begin(), r->children.end());
    }
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const HWND parent = w->parent;
    if (parent != nullptr && FindWindowRecord(parent) != nullptr) {
        SendMessageA(parent, WM_PARENTNOTIFY, WM_DESTROY, reinterpret_cast<LPARAM>(hwnd));
    }
    // A visible child leaves its rectangle, already in the parent's client coordinates, owed for
    // painting in the parent.
    if (wasVisible && parent != nullptr) {
        // What the child covered must be drawn again.
        if (WindowRecord* again = FindWindowRecord(hwnd)) {
            RECT r = again->rect;
            InvalidateRect(parent, &r, TRUE);
        }
    }
    // The rectangle is saved before DestroyTree frees the record; a visible top-level window's
    // screen area is then handed back for repainting.
    const RECT covered = w->rect;
    DestroyTree(hwnd);
    if (wasVisible && parent == nullptr) detail::ScreenAreaUncovered(covered);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE; }

// ---- relations ----

HWND GetParent(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return nullptr;
    // A child answers its parent; a top-level window answers its owner.
    return w->parent != nullptr ? w->parent : w->owner;
}

// Reparenting is refused when the new parent is unknown, is the window itself, or is one of its
// descendants, so no cycle can form. The desktop means top-level. The window's rect is kept as it
// is, now read in the new parent's coordinates, and it goes on top of its new siblings. The answer
// is the old parent, or kDesktop.
HWND SetParent(HWND child, HWND newParent) {
    WindowRecord* w = FindWindowRecord(child);
    if (w == nullptr) return nullptr;
    if (newParent == kDesktop) newParent = nullptr;
    if (newParent != nullptr && (FindWindowRecord(newParent) == nullptr || newParent == child || IsChild(child, newParent))) {
        return nullptr;
    }
    const HWND old = w->parent != nullptr ? w->parent : kDesktop;
    Unlink(w);
    w->parent = newParent;
    auto& siblings = SiblingList(w);
    siblings.insert(siblings.begin(), child);
    return old;
}

// Sibling lists run topmost first. In [A,B,C], B's GW_HWNDNEXT is C, the window below it, and its
// GW_HWNDPREV is A.
HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    const auto& list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST: return list.empty() ? nullptr : list.front();
        case GW_HWNDLAST: return list.empty() ? nullptr : list.back();
        case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd, GW_CHILD); }

HWND GetDesktopWindow() { return kDesktop; }

// Walks parents only, never owners, and a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    while (w != nullptr && w->parent != nullptr) {
        if (w->parent == parent) return TRUE;
        w = FindWindowRecord(w->parent);
    }
    return FALSE;
}

// Only top-level windows are searched, topmost first. The class name matches without regard to
// case; the title must match exactly.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (HWND h : S().topLevel) {
        WindowRecord* w = FindWindowRecord(h);
        if (w == nullptr) continue;
        if (className != nullptr) {
            auto c = FindClass(className);
            if (c == nullptr || c != w->cls) continue;
        }
        if (windowName != nullptr && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

// ---- showing ----

BOOL ShowWindow(HWND hwnd, int command) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Only SW_HIDE and SW_MINIMIZE hide; every other command shows the window.
    const bool show = command != SW_HIDE && command != SW_MINIMIZE;
    if (show != wasVisible) {
        // WM_SHOWWINDOW is sent before the style changes, and its handler may destroy the window.
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = FindWindowRecord(hwnd);
        if (w == nullptr) return wasVisible;
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateRect(hwnd, nullptr, TRUE);
            detail::WindowFrameChanged(hwnd);
        } else {
            w->style &= ~WS_VISIBLE;
            if (w->parent != nullptr) {
                RECT r = w->rect;
                InvalidateRect(w->parent, &r, TRUE);
            } else {
                detail::ScreenAreaUncovered(w->rect);
            }
            // Focus inside the hidden subtree is dropped without WM_KILLFOCUS.
            if (S().focus == hwnd || IsChild(hwnd, S().focus)) S().focus = nullptr;
        }
    }
    // Only top-level windows that are being shown are activated, except when one of the
    // no-activate commands was given.
    const bool activate = show && w->parent == nullptr && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                          command != SW_SHOWMINNOACTIVE;
    if (activate && S().active != hwnd) SetActiveWindow(hwnd);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) { return IsShownChain(hwnd) ? TRUE : FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    // The answer is whether the window was disabled before the call.
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable != 0 && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    } else if (enable == 0 && !wasDisabled) {
        w->style |= WS_DISABLED;
        // Focus and capture leave the window before it hears WM_ENABLE(FALSE).
        if (S().focus == hwnd) SetFocus(nullptr);
        if (S().capture == hwnd) ReleaseCapture();
        SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    return (w != nullptr && (w->style & WS_DISABLED) == 0) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    // Paints this window only, and only when it owes a paint and its whole parent chain is shown;
    // PaintWaitingWindows reaches the children.
    if (w->needsPaint && IsShownChain(hwnd)) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- geometry ----

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr) return FALSE;
    // The desktop always reports a fixed 640 by 480 rectangle at the origin.
    if (hwnd == kDesktop) {
        *rect = RECT{0, 0, 640, 480};
        return TRUE;
    }
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    POINT origin;
    // The origin stays (0,0) for a top-level window, whose rect is already in screen coordinates.
    if (w->parent != nullptr) origin = ClientOriginOnScreen(w->parent);
    rect->left = origin.x + w->rect.left;
    rect->top = origin.y + w->rect.top;
    rect->right = origin.x + w->rect.right;
    rect->bottom = origin.y + w->rect.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (rect == nullptr) return FALSE;
    if (hwnd == kDesktop) {
        *rect = RECT{0, 0, 640, 480};
        return TRUE;
    }
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    *rect = ClientRectOf(w);
    return TRUE;
}

namespace {

// A move without redrawing carries the window's pixels along, as the
// system keeps a moved window's valid contents (unless told to discard
// them); the uncovered area keeps its old pixels until someone paints it.
void CopyWindowBits(const RECT& from, const RECT& to) {
    // Copies in two passes through a saved buffer, so overlapping source and target areas do not
    // smear. Pixels whose source lies off the screen are marked unknown and left alone at the
    // target.
    Screen& s = GetScreen();
    const int w = Width(from);
    const int h = Height(from);
    if (w <= 0 || h <= 0) return;
    std::vector<BYTE> saved(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::vector<bool> known(saved.size(), false);
    for (int y = 0; y < h; ++y) {
        const int sy = from.top + y;
        if (sy < 0 || sy >= kScreenHeight) continue;
        for (int x = 0; x < w; ++x) {
            const int sx = from.left + x;
            if (sx < 0 || sx >= kScreenWidth) continue;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            saved[i] = s.Row(sy)[sx];
            known[i] = true;
        }
    }
    for (int y = 0; y < h; ++y) {
        const int dy = to.top + y;
        if (dy < 0 || dy >= kScreenHeight) continue;
        for (int x = 0; x < w; ++x) {
            const int dx = to.left + x;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            if (dx < 0 || dx >= kScreenWidth || !known[i]) continue;
            s.Row(dy)[dx] = saved[i];
        }
    }
    s.Touch();
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    RECT oldOnScreen{};
    // The old screen rectangle is taken before the record changes, for the bit copy below.
    GetWindowRect(hwnd, &oldOnScreen);
    const RECT old = w->rect;
    RECT next = old;
    // A move keeps the size; a resize then keeps the (possibly new) top-left corner.
    if ((flags & SWP_NOMOVE) == 0) {
        next.right = x + Width(old);
        next.bottom = y + Height(old);
        next.left = x;
        next.top = y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        next.right = next.left + std::max(0, cx);
        next.bottom = next.top + std::max(0, cy);
    }
    // HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all mean the front of the list; there is no
    // separate topmost band. A handle not in the list also lands at the front. Moving C after A in
    // [A,B,C] gives [A,C,B].
    if ((flags & SWP_NOZORDER) == 0) {
        auto& list = SiblingList(w);
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (insertAfter == HWND_BOTTOM) {
            list.push_back(hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            list.insert(list.begin(), hwnd);
        } else {
            auto it = std::find(list.begin(), list.end(), insertAfter);
            list.insert(it == list.end() ? list.begin() : it + 1, hwnd);
        }
    }
    const bool moved = next.left != old.left || next.top != old.top;
    const bool sized = Width(next) != Width(old) || Height(next) != Height(old);
    w->rect = next;
    // When redrawing, the old area is owed to the parent (or to the screen for a top-level
    // window), and the whole window is owed again.
    if ((flags & SWP_NOREDRAW) == 0 && (moved || sized) && (w->style & WS_VISIBLE) != 0) {
        if (w->parent != nullptr) {
            RECT r = old;
            InvalidateRect(w->parent, &r, TRUE);
        } else {
            detail::ScreenAreaUncovered(old);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        detail::WindowFrameChanged(hwnd);
    } else if ((flags & (SWP_NOREDRAW | SWP_NOCOPYBITS)) == SWP_NOREDRAW && moved && !sized &&
               IsWindowVisible(hwnd)) {
        RECT nowOnScreen{};
        GetWindowRect(hwnd, &nowOnScreen);
        CopyWindowBits(oldOnScreen, nowOnScreen);
    }
    // SWP_FRAMECHANGED resends WM_SIZE and WM_MOVE even when nothing moved, so a window can take
    // up new frame insets.
    if (moved || sized || (flags & SWP_FRAMECHANGED) != 0) SendSizeAndMove(w);
    if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // With repaint FALSE, a pure move takes the bit-copy path of SetWindowPos.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    if (point == nullptr || (hwnd != kDesktop && FindWindowRecord(hwnd) == nullptr)) return FALSE;
    // The desktop's client coordinates are screen coordinates, so the point is unchanged.
    if (hwnd == kDesktop) return TRUE;
    const POINT o = ClientOriginOnScreen(hwnd);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (point == nullptr || (hwnd != kDesktop && FindWindowRecord(hwnd) == nullptr)) return FALSE;
    if (hwnd == kDesktop) return TRUE;
    const POINT o = ClientOriginOnScreen(hwnd);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a;
    POINT b;
    // A null handle or the desktop counts as origin (0,0).
    if (from != nullptr && from != kDesktop) a = ClientOriginOnScreen(from);
    if (to != nullptr && to != kDesktop) b = ClientOriginOnScreen(to);
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Packs dx in the low word and dy in the high word. From a client origin of (100,50) to one of
    // (30,20), dx is 70 and dy is 30, so the answer is 70 | 30 << 16. A negative offset is kept as
    // its 16-bit two's complement.
    return static_cast<int>(static_cast<WORD>(dx)) | (static_cast<int>(static_cast<WORD>(dy)) << 16);
}

HWND WindowFromPoint(POINT point) {
    for (HWND h : S().topLevel) {
        WindowRecord* w = FindWindowRecord(h);
        // Hidden and disabled top-level windows are passed over; the first hit, topmost first, is
        // then searched down to its deepest child.
        if (w == nullptr || (w->style & WS_VISIBLE) == 0 || (w->style & WS_DISABLED) != 0) continue;
        if (PointIn(w->rect, point.x, point.y)) return DeepestAt(h, point);
    }
    return nullptr;
}

// The point is in the parent's client coordinates. Unlike WindowFromPoint, hidden and disabled
// children are hit too. The answer is null outside the client area and the parent itself where no
// child lies.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    WindowRecord* w = FindWindowRecord(parent);
    if (w == nullptr) return nullptr;
    if (!PointIn(ClientRectOf(w), point.x, point.y)) return nullptr;
    for (HWND child : w->children) {
        WindowRecord* c = FindWindowRecord(child);
        if (c != nullptr && PointIn(c->rect, point.x, point.y)) return child;
    }
    return parent;
}

// ---- window words ----

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
        case GWL_ID: return w->id;
        case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        case GWL_USERDATA: return w->userData;
        default: break;
    }
    // Any index that is not a GWL field is a byte offset into the window words.
    if (LONG_PTR* slot = WordSlot(w->words, index)) return *slot;
    return 0;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWL_ID:
            old = w->id;
            w->id = value;
            return old;
        case GWL_STYLE:
            old = static_cast<LONG_PTR>(static_cast<LONG>(w->style));
            // The bits are stored as given: no message is sent, and nothing is shown, hidden or
            // redrawn.
            w->style = static_cast<DWORD>(value);
            return old;
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWL_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        // Changes the owner of a top-level window only. For a child it answers the owner field and
        // changes nothing.
        case GWL_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(w->owner);
            if (w->parent == nullptr) w->owner = reinterpret_cast<HWND>(value);
            return old;
        default: break;
    }
    if (LONG_PTR* slot = WordSlot(w->words, index)) {
        old = *slot;
        *slot = value;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr || index < 0) return 0;
    // The value is 16 bits at a byte offset inside a 4-byte slot. Index 6 reads slot 1 shifted by
    // 16. An offset of 3 inside a slot would straddle two slots, so it answers 0.
    if (LONG_PTR* slot = WordSlot(w->words, index & ~3)) {
        if (index % 4 > 2) return 0;
        return static_cast<WORD>(static_cast<std::uintptr_t>(*slot) >> ((index % 4) * 8));
    }
    return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr || index < 0 || index % 4 > 2) return 0;
    if (LONG_PTR* slot = WordSlot(w->words, index & ~3)) {
        const int shift = (index % 4) * 8;
        auto bits = static_cast<std::uintptr_t>(*slot);
        const WORD old = static_cast<WORD>(bits >> shift);
        // Clears the 16 bits at the shift, puts the new value there and keeps the rest of the
        // slot.
        bits = (bits & ~(static_cast<std::uintptr_t>(0xFFFF) << shift)) | (static_cast<std::uintptr_t>(value) << shift);
        *slot = static_cast<LONG_PTR>(bits);
        return old;
    }
    return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) return 0;
    return proc(hwnd, message, wParam, lParam);
}

// ---- text ----

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (FindWindowRecord(hwnd) == nullptr) return FALSE;
    // Goes through WM_SETTEXT so a window procedure can see or refuse the text; the default
    // procedure stores it.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0 || FindWindowRecord(hwnd) == nullptr) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(bufferMax), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (FindWindowRecord(hwnd) == nullptr) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    // A top-level window answers 0 even when an id was stored with SetWindowLongA.
    return (w != nullptr && w->parent != nullptr) ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
    WindowRecord* w = FindWindowRecord(parent);
    if (w == nullptr) return nullptr;
    // Searches only direct children, topmost first, and the first match wins.
    for (HWND child : w->children) {
        WindowRecord* c = FindWindowRecord(child);
        if (c != nullptr && static_cast<int>(c->id) == id) return child;
    }
    return nullptr;
}

// ---- painting state ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // A null handle owes every top-level window, working from a copy of the list.
    if (hwnd == nullptr) {
        // The whole screen: every top-level window.
        for (HWND h : std::vector<HWND>(S().topLevel)) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    const RECT client = ClientRectOf(w);
    RECT r = rect != nullptr ? *rect : client;
    r.left = std::max(r.left, client.left);
    r.top = std::max(r.top, client.top);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    // The area is clipped to the client. When nothing is left, nothing is owed, and the call still
    // succeeds.
    if (r.left >= r.right || r.top >= r.bottom) return TRUE;
    // The update area is one bounding rectangle: owing (0,0,10,10) and then (50,50,60,60) owes
    // (0,0,60,60).
    UnionInto(w->update, r, !w->needsPaint);
    w->needsPaint = true;
    if (erase) w->needsErase = true;
    // Child windows inside the area are covered by it too.
    for (HWND child : std::vector<HWND>(w->children)) {
        WindowRecord* c = FindWindowRecord(child);
        if (c == nullptr || (c->style & WS_VISIBLE) == 0) continue;
        // The child's share is computed in parent coordinates and then moved into the child's
        // client coordinates. Area (0,0,100,100) and a child at (50,50,150,150) with a frame of 2
        // give (50,50,100,100), then (-2,-2,48,48), which the child's call clips to (0,0,48,48).
        RECT cr{std::max(r.left, c->rect.left), std::max(r.top, c->rect.top), std::min(r.right, c->rect.right),
                std::min(r.bottom, c->rect.bottom)};
        if (cr.left >= cr.right || cr.top >= cr.bottom) continue;
        const LONG ox = c->rect.left + c->frame.left;
        const LONG oy = c->rect.top + c->frame.top;
        RECT local{cr.left - ox, cr.top - oy, cr.right - ox, cr.bottom - oy};
        InvalidateRect(child, &local, erase);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    if (!w->needsPaint) return TRUE;
    // The owed paint is cleared only when the rectangle covers the whole update area; a partial
    // rectangle leaves everything owed.
    if (rect == nullptr ||
        (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
         rect->bottom >= w->update.bottom)) {
        w->needsPaint = false;
        w->needsErase = false;
        w->update = RECT{};
    }
    // A part of the area stays owed: the rectangle model cannot cut holes.
    return TRUE;
}

// The erase argument is not consulted.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return FALSE;
    if (rect != nullptr) *rect = w->needsPaint ? w->update : RECT{};
    return w->needsPaint ? TRUE : FALSE;
}

// ---- focus, capture, activation ----

HWND SetFocus(HWND hwnd) {
    auto& st = S();
    // An unknown handle changes nothing and answers null. Null takes the focus away.
    if (hwnd != nullptr && FindWindowRecord(hwnd) == nullptr) return nullptr;
    const HWND old = st.focus;
    if (old == hwnd) return old;
    // The focus is set before the messages, and WM_SETFOCUS goes out only if the WM_KILLFOCUS
    // handler left the focus here.
    st.focus = hwnd;
    if (old != nullptr && FindWindowRecord(old) != nullptr) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd != nullptr && st.focus == hwnd && FindWindowRecord(hwnd) != nullptr) {
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() { return S().focus; }

HWND SetCapture(HWND hwnd) {
    auto& st = S();
    const HWND old = st.capture;
    // An unknown handle clears the capture; the previous capture is answered either way.
    st.capture = FindWindowRecord(hwnd) != nullptr ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return S().capture; }

HWND SetActiveWindow(HWND hwnd) { return detail::ActivateWindow(hwnd, WA_ACTIVE); }

namespace detail {

HWND ActivateWindow(HWND hwnd, WPARAM state) {
    auto& st = S();
    WindowRecord* w = FindWindowRecord(hwnd);
    // Activation belongs to top-level windows.
    while (w != nullptr && w->parent != nullptr) w = FindWindowRecord(w->parent);
    const HWND target = w != nullptr ? w->handle : nullptr;
    const HWND old = st.active;
    if (old == target) return old;
    st.active = target;
    // The old window hears WM_NCACTIVATE(FALSE) and then WM_ACTIVATE(WA_INACTIVE), with lParam
    // naming the new one. The new window is told only if those handlers did not move activation
    // elsewhere.
    if (old != nullptr && FindWindowRecord(old) != nullptr) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(target));
    }
    if (target != nullptr && st.active == target && FindWindowRecord(target) != nullptr) {
        SendMessageA(target, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(target, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

}  // namespace detail

HWND GetActiveWindow() { return S().active; }
// The foreground window is the active window.
HWND GetForegroundWindow() { return S().active; }
BOOL SetForegroundWindow(HWND hwnd) {
    if (FindWindowRecord(hwnd) == nullptr) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

// ---- the default procedure ----

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& st = S();
    // The first hook that answers true decides the result; the built-in handling runs only when
    // none does.
    for (auto it = st.defHooks.rbegin(); it != st.defHooks.rend(); ++it) {
        LRESULT result = 0;
        if ((*it)(hwnd, message, wParam, lParam, &result)) return result;
    }
    WindowRecord* w = FindWindowRecord(hwnd);
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            // Closing destroys the window.
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT:
            // The whole window is validated, so the same WM_PAINT is not produced again.
            ValidateRect(hwnd, nullptr);
            return 0;
        case WM_ERASEBKGND:
            return 0;
        case WM_SETTEXT:
            if (w == nullptr) return FALSE;
            // A null lParam sets the text to empty.
            w->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
            return TRUE;
        case WM_GETTEXT: {
            if (w == nullptr || wParam == 0 || lParam == 0) return 0;
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            // wParam counts the terminator. With wParam 5 and the text "Hello world", "Hell" is
            // copied and 4 is returned.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wParam) - 1, w->text.size());
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
        case WM_NCHITTEST: {
            if (w == nullptr) return HTNOWHERE;
            RECT wr;
            GetWindowRect(hwnd, &wr);
            const LONG x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            const LONG y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            if (!PointIn(wr, x, y)) return HTNOWHERE;
            const POINT o = ClientOriginOnScreen(hwnd);
            // A point inside the window but outside its client area counts as border.
            if (PointIn(ClientRectOf(w), x - o.x, y - o.y)) return HTCLIENT;
            return HTBORDER;
        }
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_SETCURSOR:
            // A child leaves the choice to its parent first.
            if (w != nullptr && w->parent != nullptr) return SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam);
            return FALSE;
        case WM_SYSCOMMAND:
            // The low four bits of the command are ignored; a close command becomes WM_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_NCACTIVATE:
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

// ---- layer internals ----

namespace detail {

void DestroyAllWindows() {
    auto& st = S();
    while (!st.topLevel.empty()) {
        const HWND h = st.topLevel.front();
        DestroyWindow(h);
        // If DestroyWindow left the same handle at the front, that entry is removed, so the loop
        // always ends.
        if (!st.topLevel.empty() && st.topLevel.front() == h) {
            // A record that would not go: drop it without messages.
            st.topLevel.erase(st.topLevel.begin());
        }
    }
    // Records still left, such as windows without messages, are dropped here, along with focus,
    // capture and activation.
    st.windows.clear();
    st.focus = st.capture = st.active = nullptr;
}

void ResetWindowClasses() {
    // Counts are zeroed first because any record still held through a window's shared pointer
    // outlives this list.
    for (auto& c : S().classes) c->windowCount = 0;
    S().classes.clear();
}

HWND FindWindowToPaint(HWND filter) {
    // Parents before children, topmost windows first.
    std::vector<HWND> order(S().topLevel);
    for (std::size_t i = 0; i < order.size(); ++i) {
        WindowRecord* w = FindWindowRecord(order[i]);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0) continue;
        if (w->needsPaint && (filter == nullptr || MatchesWindowFilter(order[i], filter))) return order[i];
        order.insert(order.end(), w->children.begin(), w->children.end());
    }
    return nullptr;
}

void PaintWaitingWindows() {
    // Breadth first, like FindWindowToPaint. Each window is painted before its children are
    // queued, so the children queued are the ones left after its paint.
    std::vector<HWND> order(S().topLevel);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!IsWindowVisible(order[i])) continue;
        UpdateWindow(order[i]);
        // Its paint may have changed its children (or closed it).
        if (WindowRecord* w = FindWindowRecord(order[i])) order.insert(order.end(), w->children.begin(), w->children.end());
    }
}

bool MatchesWindowFilter(HWND hwnd, HWND filter) {
    // A null filter matches every window. HWND_MESSAGE_ONLY matches only messages posted to no
    // window. Any other filter matches the window itself and its descendants.
    if (filter == nullptr) return true;
    if (filter == HWND_MESSAGE_ONLY) return hwnd == nullptr;
    return hwnd == filter || IsChild(filter, hwnd);
}

// The earliest-created top-level window that is not being destroyed, found by the smallest serial.
HWND MainWindow() {
    HWND best = nullptr;
    std::uint64_t serial = 0;
    for (HWND h : S().topLevel) {
        WindowRecord* w = FindWindowRecord(h);
        if (w == nullptr || w->destroying) continue;
        if (best == nullptr || w->serial < serial) {
            best = h;
            serial = w->serial;
        }
    }
    return best;
}

}  // namespace detail
}  // namespace plat
