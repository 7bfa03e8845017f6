// The window manager: non-client frames (caption, system menu, minimise and
// close boxes), hit tests, caption drags, Alt+F4, activation by click and of
// the application, system menus, and composition (visible parts of windows,
// repainting what a window uncovers).
#include <algorithm>
#include <deque>
#include <map>

#include "platform/backend.h"
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/screen.h"
#include "platform/window_record.h"
#include "platform/wm.h"
#include "platform/wm_internal.h"

namespace plat {

namespace detail {
// ResetWindowManager calls this last, so resetting the window manager also resets the dialogs.
void ResetDialogs();  // dialogs.cpp
}

namespace {

// Caption bar height: InitWindowFrame adds it to a captioned window's top frame, and PartsOf
// places the caption in those pixels just above the client area.
constexpr int kCaption = 20;
constexpr int kBox = 18;  // system-menu, minimise and close boxes

// flags carries MF_SEPARATOR, MF_GRAYED and MF_DISABLED; id is 0 for a separator because
// AppendMenuA forces it.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
};
// `system` marks a menu made by GetSystemMenu.
struct MenuRec {
    std::vector<MenuItem> items;
    bool system = false;
};

struct WmState {
    bool hooked = false;
    // Set by WM_NCACTIVATE; DrawWindowFrame prefers this over GetActiveWindow when it has an
    // entry.
    std::map<HWND, bool> ncActive;      // caption drawn active
    std::map<HWND, MenuRec*> systemMenus;
    // A deque, so emplace_back never moves existing records and HMENU values stay valid; records
    // leave it only when ResetWindowManager clears it.
    std::deque<MenuRec> menus;           // handles point at these
    // FindMenu searches only this list, so a handle stops resolving once its record is taken out
    // of it.
    std::vector<MenuRec*> liveMenus;
    // Scripted ids, consumed front first by TrackSystemMenu.
    std::deque<UINT> menuChoices;
    bool appActive = true;
    // The window that was active when the application went inactive, activated again when it comes
    // back.
    HWND lastActive = nullptr;
    void (*minimizer)() = nullptr;
};

// Created on the first call and never destroyed.
WmState& W() {
    static WmState* s = new WmState();
    return *s;
}

// The whole WS_CAPTION mask must be present; a style with only some of its bits is not captioned.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Follows parent links, not owner links, to the root; null for an unknown handle.
HWND TopLevelOf(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    while (w != nullptr && w->parent != nullptr) w = FindWindowRecord(w->parent);
    return w != nullptr ? w->handle : nullptr;
}

RECT ScreenRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// The client rectangle moved to screen coordinates.
RECT ClientScreenRect(HWND hwnd) {
    RECT c{};
    GetClientRect(hwnd, &c);
    const POINT o = ClientOriginOnScreen(hwnd);
    OffsetRect(&c, o.x, o.y);
    return c;
}

// Caption parts in window coordinates.
struct CaptionParts {
    RECT caption{}, sysBox{}, minBox{}, closeBox{};
    bool hasSys = false, hasMin = false, hasClose = false;
};

// Window coordinates. E.g. frame {2,22,2,2} and width 200 give caption {2,2,198,22}, sysBox
// {3,3,21,21}, closeBox {179,3,197,21} and minBox {159,3,177,21}.
CaptionParts PartsOf(const WindowRecord* w) {
    CaptionParts p;
    const LONG width = w->rect.right - w->rect.left;
    p.caption = RECT{w->frame.left, w->frame.top - kCaption, width - w->frame.right, w->frame.top};
    // Clamped so a top frame thinner than kCaption never puts the caption above the window.
    if (p.caption.top < 0) p.caption.top = 0;
    const LONG top = p.caption.top + 1;
    p.hasSys = (w->style & WS_SYSMENU) != 0;
    // A close box exists exactly when the system menu does; the minimise box also needs
    // WS_MINIMIZEBOX.
    p.hasClose = p.hasSys;
    p.hasMin = p.hasSys && (w->style & WS_MINIMIZEBOX) != 0;
    if (p.hasSys) p.sysBox = RECT{p.caption.left + 1, top, p.caption.left + 1 + kBox, top + kBox};
    LONG right = p.caption.right - 1;
    if (p.hasClose) {
        p.closeBox = RECT{right - kBox, top, right, top + kBox};
        // The minimise box sits 2 pixels left of the close box.
        right -= kBox + 2;
    }
    if (p.hasMin) p.minBox = RECT{right - kBox, top, right, top + kBox};
    return p;
}

// Right and bottom edges are exclusive.
bool In(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A handle is the record's own address, so this is a linear pointer comparison; destroyed and
// unknown handles answer null.
MenuRec* FindMenu(HMENU h) {
    for (MenuRec* m : W().liveMenus) {
        if (reinterpret_cast<HMENU>(m) == h) return m;
    }
    return nullptr;
}

void Fill(HDC dc, RECT r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

// `pressed` swaps the light and dark bevel colours; every caller in this file passes false.
void DrawButtonBox(HDC dc, const RECT& r, bool pressed) {
    Fill(dc, r, COLOR_BTNFACE);
    detail::DrawBevel(dc, r, pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT,
                      pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
}

// Two diagonals inset by 4 pixels, each drawn twice one pixel apart so the lines are 2 pixels
// thick; the old pen is selected back before the new one is deleted.
void DrawCross(HDC dc, const RECT& r, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, r.left + 4 + d, r.top + 4, nullptr);
        LineTo(dc, r.right - 4 + d, r.bottom - 4);
        MoveToEx(dc, r.right - 5 + d, r.top + 4, nullptr);
        LineTo(dc, r.left + 3 + d, r.bottom - 4);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Walks the owner chain from hwnd and answers true when any link is owned by `owner`; the walk
// stops if the chain comes back to hwnd.
bool OwnedBy(HWND hwnd, HWND owner) {
    for (WindowRecord* w = FindWindowRecord(hwnd); w != nullptr; w = FindWindowRecord(w->owner)) {
        if (w->owner == owner) return true;
        if (w->owner == hwnd) break;
    }
    return false;
}

// Brings a top-level window to the top; the windows it owns stay above it,
// in their own order.
void RaiseWithOwned(HWND top) {
    // Copied before any move, since raising windows reorders the live list.
    const std::vector<HWND> order(TopLevelWindows());  // topmost first
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Bottommost owned window first: each one raised goes to the top, so the one that was highest
    // ends highest and their relative order is kept.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it != top && IsWindow(*it) && OwnedBy(*it, top)) {
            SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

void ActivateAfterClick(HWND top) {
    // An already active window is neither raised nor sent activation again.
    if (top == nullptr || GetActiveWindow() == top) return;
    RaiseWithOwned(top);
    detail::ActivateWindow(top, WA_CLICKACTIVE);
}

// Follows the left button until it is released; answers the release point
// (screen) or false when no release came (headless runs without input, or
// the program quitting). Messages other than the mouse's are dispatched
// meanwhile: left in the queue, a pending paint or timer kept the wait from
// ever waiting, so the loop spun and a replay's next input never came.
bool TrackButton(HWND hwnd, POINT* release, void (*onMove)(HWND, POINT, void*), void* context) {
    // Capture makes moves and the release outside the window arrive here too.
    const HWND previous = SetCapture(hwnd);
    bool released = false;
    while (IsWindow(hwnd)) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // Headless with no feeder, no input can ever arrive, so the loop ends instead of
            // blocking.
            if ((IsHeadless() && !headless::HasFeeder()) || !WaitMessage()) break;
            continue;
        }
        if (m.message == WM_QUIT) {
            // Posted again so the program's own message loop still sees the quit.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            continue;
        }
        // Read as signed 16-bit values so points left of or above the window stay negative, then
        // made screen coordinates through the message's own window.
        POINT p{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(m.lParam))),
                static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(m.lParam)))};
        ClientToScreen(m.hwnd, &p);
        if (m.message == WM_MOUSEMOVE) {
            if (onMove != nullptr) onMove(hwnd, p, context);
        } else if (m.message == WM_LBUTTONUP) {
            *release = p;
            released = true;
            break;
        }
    }
    // The previous capture is given back only if this window still holds capture.
    if (GetCapture() == hwnd) {
        if (previous != nullptr && IsWindow(previous)) SetCapture(previous);
        else ReleaseCapture();
    }
    return released;
}

// start is the press point on screen; startRect is the window rectangle in its parent's client
// coordinates, or on screen for a top-level window.
struct DragState {
    POINT start;
    RECT startRect;
};

// A top-level window that covers the whole screen: the screen is the
// program's own window on the desktop, so there is nowhere on it for such a
// window to go, and nothing beneath it would paint what it uncovered.
bool FillsScreen(HWND hwnd, const WindowRecord* w) {
    const RECT wr = ScreenRectOf(hwnd);
    return w->parent == nullptr && wr.left <= 0 && wr.top <= 0 && wr.right >= kScreenWidth &&
           wr.bottom >= kScreenHeight;
}

// The window keeps the press point's offset. E.g. a press at (100,10) on a window at (50,0)
// followed by the mouse at (130,25) moves it to (80,15).
void DragMove(HWND hwnd, POINT p, void* context) {
    auto* d = static_cast<DragState*>(context);
    SetWindowPos(hwnd, nullptr, d->startRect.left + p.x - d->start.x, d->startRect.top + p.y - d->start.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr int kMenuRow = 18;
constexpr int kMenuSeparator = 8;

// The popup of a tracked menu: its items, the one under the mouse.
struct MenuPopup {
    MenuRec* menu = nullptr;
    int hot = -1;
};
// Points at a local of TrackPopup only while it runs; MenuPopupProc paints nothing when it is
// null.
MenuPopup* g_popup = nullptr;

// A 2-pixel top margin plus the rows before `index`: for Move, Minimize, a separator and Close,
// Close starts at 2+18+18+8 = 46.
int RowTop(const MenuRec* m, std::size_t index) {
    int y = 2;
    for (std::size_t i = 0; i < index && i < m->items.size(); ++i) {
        y += (m->items[i].flags & MF_SEPARATOR) != 0 ? kMenuSeparator : kMenuRow;
    }
    return y;
}

// Separators and heights outside every row answer -1, so neither can become hot or be chosen.
int ItemAtY(const MenuRec* m, int y) {
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const int top = RowTop(m, i);
        const int h = (m->items[i].flags & MF_SEPARATOR) != 0 ? kMenuSeparator : kMenuRow;
        if (y >= top && y < top + h) return (m->items[i].flags & MF_SEPARATOR) != 0 ? -1 : static_cast<int>(i);
    }
    return -1;
}

LRESULT MenuPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The popup never takes activation, so its owner stays the active window.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_PAINT && g_popup != nullptr) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        DrawButtonBox(dc, r, false);
        const MenuRec* m = g_popup->menu;
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const int top = RowTop(m, i);
            const MenuItem& item = m->items[i];
            if ((item.flags & MF_SEPARATOR) != 0) {
                Fill(dc, RECT{3, top + 3, r.right - 3, top + 4}, COLOR_BTNSHADOW);
                continue;
            }
            RECT row{3, top, r.right - 3, top + kMenuRow};
            const bool hot = static_cast<int>(i) == g_popup->hot;
            if (hot) Fill(dc, row, COLOR_HIGHLIGHT);
            std::string text = item.text;
            const std::size_t tab = text.find('\t');
            // Text after a tab is not drawn, so "&Close\tAlt+F4" shows as "&Close".
            if (tab != std::string::npos) text = text.substr(0, tab);
            row.left += 16;
            const bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            detail::DrawControlText(dc, row, text,
                                    GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT),
                                    detail::TextAlign::Left, false, true, true);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Shows the menu below a point and follows the mouse until a press:
// answers the chosen id, 0 when dismissed.
UINT TrackPopup(HWND owner, MenuRec* m, POINT at) {
    WNDCLASSA wc;
    // The class is registered the first time any menu is tracked.
    if (!GetClassInfoA(nullptr, "PwMenu", &wc)) {
        wc = WNDCLASSA{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = MenuPopupProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "PwMenu";
        RegisterClassA(&wc);
    }
    MenuPopup popup;
    popup.menu = m;
    g_popup = &popup;
    // Rows plus 2-pixel margins above and below; the system menu is 46+18+2 = 66 pixels tall and
    // always 180 wide.
    const int height = RowTop(m, m->items.size()) + 2;
    const HWND menu = CreateWindowExA(0, "PwMenu", "", WS_POPUP, at.x, at.y, 180, height, owner, nullptr, nullptr, nullptr);
    UINT chosen = 0;
    if (menu != nullptr) {
        ShowWindow(menu, SW_SHOWNA);
        UpdateWindow(menu);
        // With capture on the menu, a press outside arrives as the menu's message with coordinates
        // outside its client area.
        const HWND previous = SetCapture(menu);
        bool done = false;
        while (!done && IsWindow(menu)) {
            MSG msg;
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if ((IsHeadless() && !headless::HasFeeder()) || !WaitMessage()) break;
                continue;
            }
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Mouse messages only for the popup are handled here; all other messages are
            // dispatched so the program keeps painting.
            if (msg.hwnd == menu && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
                const int x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(msg.lParam)));
                const int y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(msg.lParam)));
                RECT client;
                GetClientRect(menu, &client);
                const bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
                const int item = inside ? ItemAtY(m, y) : -1;
                // Repainted only when the hot row changes.
                if (msg.message == WM_MOUSEMOVE && item != popup.hot) {
                    popup.hot = item;
                    InvalidateRect(menu, nullptr, FALSE);
                    UpdateWindow(menu);
                } else if (msg.message == WM_LBUTTONUP && inside && item >= 0) {
                    const MenuItem& it = m->items[static_cast<std::size_t>(item)];
                    if ((it.flags & (MF_GRAYED | MF_DISABLED)) == 0) chosen = static_cast<UINT>(it.id);
                    done = true;
                } else if (msg.message == WM_LBUTTONDOWN && !inside) {
                    done = true;
                }
                continue;
            }
            // Escape ends tracking with nothing chosen.
            if (msg.message == WM_KEYDOWN && msg.wParam == 0x1B) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (GetCapture() == menu) {
            if (previous != nullptr && IsWindow(previous)) SetCapture(previous);
            else ReleaseCapture();
        }
        if (IsWindow(menu)) DestroyWindow(menu);
    }
    g_popup = nullptr;
    return chosen;
}

void TrackSystemMenu(HWND hwnd) {
    auto& st = W();
    // GetSystemMenu makes the menu on first use, so this only fails for an unknown window.
    MenuRec* menu = FindMenu(GetSystemMenu(hwnd, FALSE));
    if (menu == nullptr) return;
    UINT id = 0;
    if (!st.menuChoices.empty()) {
        // A scripted choice.
        id = st.menuChoices.front();
        st.menuChoices.pop_front();
    } else {
        // The menu itself (headless runs see it dismissed at once unless
        // input for it is waiting).
        WindowRecord* w = FindWindowRecord(hwnd);
        RECT wr = ScreenRectOf(hwnd);
        const CaptionParts p = PartsOf(w);
        // The popup opens below the system-menu box, converted from window to screen coordinates.
        id = TrackPopup(hwnd, menu, POINT{wr.left + p.sysBox.left, wr.top + p.sysBox.bottom});
    }
    // 0 means dismissed; the window may also have gone while the menu was up.
    if (id == 0 || !IsWindow(hwnd)) return;
    for (const auto& item : menu->items) {
        // Only an id matching an enabled, non-separator item becomes WM_SYSCOMMAND; other scripted
        // ids are dropped.
        if (item.id == id && (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0) {
            SendMessageA(hwnd, WM_SYSCOMMAND, id, 0);
            return;
        }
    }
}

// Screen coordinates, tested in order: outside the window, client area, caption boxes, rest of the
// caption, and everything else is border.
LRESULT HitTest(HWND hwnd, WindowRecord* w, LONG x, LONG y) {
    const RECT wr = ScreenRectOf(hwnd);
    if (!In(wr, x, y)) return HTNOWHERE;
    if (In(ClientScreenRect(hwnd), x, y)) return HTCLIENT;
    const LONG wx = x - wr.left, wy = y - wr.top;
    if (HasCaption(w->style)) {
        const CaptionParts p = PartsOf(w);
        if (In(p.caption, wx, wy)) {
            if (p.hasSys && In(p.sysBox, wx, wy)) return HTSYSMENU;
            if (p.hasClose && In(p.closeBox, wx, wy)) return HTCLOSE;
            if (p.hasMin && In(p.minBox, wx, wy)) return HTMINBUTTON;
            return HTCAPTION;
        }
    }
    return HTBORDER;
}

// Answers true when it handled the message and set *result; false lets default processing
// continue.
bool WmDefHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return false;
    switch (message) {
        case WM_NCHITTEST: {
            const LONG x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            const LONG y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            *result = HitTest(hwnd, w, x, y);
            return true;
        }
        case WM_NCPAINT:
            DrawWindowFrame(hwnd);
            *result = 0;
            return true;
        case WM_NCACTIVATE:
            // Kept so later redraws of the frame show the state this message asked for.
            W().ncActive[hwnd] = wParam != 0;
            DrawWindowFrame(hwnd);
            *result = TRUE;
            return true;
        case WM_SETTEXT:
            // A null lParam sets an empty title.
            w->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
            if (HasCaption(w->style)) DrawWindowFrame(hwnd);
            *result = TRUE;
            return true;
        case WM_ERASEBKGND: {
            // Not handled when the class has no background brush or no DC was passed.
            if (w->cls->background == nullptr || wParam == 0) return false;
            RECT c;
            GetClientRect(hwnd, &c);
            FillRect(reinterpret_cast<HDC>(wParam), &c, w->cls->background);
            *result = 1;
            return true;
        }
        case WM_SETCURSOR: {
            // The parent is asked first; a nonzero answer from it settles the cursor.
            if (w->parent != nullptr && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam) != 0) {
                *result = TRUE;
                return true;
            }
            // In the client area the class cursor, if any, is set, otherwise the current cursor
            // stays; outside it the arrow is set.
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && w->cls->cursor != nullptr) {
                SetCursor(w->cls->cursor);
            } else if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) {
                SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            }
            *result = FALSE;
            return true;
        }
        case WM_SYSKEYDOWN:
            // Bit 29 of lParam is the Alt flag and VK_F1 + 3 is F4; the close goes to the
            // top-level window even when a child has the key.
            if (wParam == VK_F1 + 3 && (static_cast<std::uintptr_t>(lParam) & (1u << 29)) != 0) {
                SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
                *result = 0;
                return true;
            }
            // Alt+Space: the system menu of the top-level window, from the
            // keyboard.
            if (wParam == VK_SPACE && (static_cast<std::uintptr_t>(lParam) & (1u << 29)) != 0) {
                SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
                *result = 0;
                return true;
            }
            return false;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are masked off before matching.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // A class without a close box cannot be closed this way.
                    if ((w->cls->style & CS_NOCLOSE) == 0) SendMessageA(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    // Child windows ignore SC_MINIMIZE.
                    if (w->parent == nullptr) {
                        // What waits to be drawn (where the system menu
                        // was) is drawn first: without a window manager the
                        // real window stays up, showing the screen as the
                        // program's windows left it.
                        detail::PaintWaitingWindows();
                        ShowWindow(hwnd, SW_MINIMIZE);
                        // The record is looked up again because ShowWindow sends messages that may
                        // destroy the window.
                        if (WindowRecord* again = FindWindowRecord(hwnd)) again->style |= WS_MINIMIZE;
                        if (W().minimizer != nullptr) W().minimizer();
                    }
                    break;
                case SC_RESTORE:
                    // The flag is cleared before ShowWindow, so IsIconic is already false while
                    // the window is restored.
                    if (WindowRecord* again = FindWindowRecord(hwnd)) again->style &= ~WS_MINIMIZE;
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                case SC_KEYMENU:
                    // Only the system menu exists; it opens for the space.
                    if (lParam == ' ' && (w->style & WS_SYSMENU) != 0) TrackSystemMenu(hwnd);
                    break;
                default: break;
            }
            *result = 0;
            return true;
        case WM_NCLBUTTONDOWN: {
            POINT release{};
            switch (static_cast<LRESULT>(wParam)) {
                case HTCAPTION: {
                    if (FillsScreen(hwnd, w)) {
                        // The drag is followed to its release but moves nothing
                        // (a move left a stale copy of the caption behind).
                        TrackButton(hwnd, &release, nullptr, nullptr);
                        break;
                    }
                    DragState d;
                    // Screen coordinates, as TrackButton reports moves; startRect is made relative
                    // to the parent because SetWindowPos places a child in its parent's client
                    // coordinates.
                    d.start = POINT{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                    static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
                    d.startRect = ScreenRectOf(hwnd);
                    if (w->parent != nullptr) {
                        POINT o = ClientOriginOnScreen(w->parent);
                        OffsetRect(&d.startRect, -o.x, -o.y);
                    }
                    TrackButton(hwnd, &release, DragMove, &d);
                    break;
                }
                case HTSYSMENU: TrackSystemMenu(hwnd); break;
                case HTCLOSE:
                    // The box acts only if the button is released over the same box; a release
                    // elsewhere cancels it.
                    if (TrackButton(hwnd, &release, nullptr, nullptr) &&
                        HitTest(hwnd, w, release.x, release.y) == HTCLOSE) {
                        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                    }
                    break;
                case HTMINBUTTON:
                    if (TrackButton(hwnd, &release, nullptr, nullptr) &&
                        HitTest(hwnd, w, release.x, release.y) == HTMINBUTTON) {
                        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                    }
                    break;
                default: break;
            }
            *result = 0;
            return true;
        }
        default: return false;
    }
}

// The destroyed window's system menu is taken out of liveMenus, so its handle stops resolving.
void ObserveDestroy(HWND hwnd) {
    auto& st = W();
    st.ncActive.erase(hwnd);
    auto it = st.systemMenus.find(hwnd);
    if (it != st.systemMenus.end()) {
        std::erase(st.liveMenus, it->second);
        st.systemMenus.erase(it);
    }
    if (st.lastActive == hwnd) st.lastActive = nullptr;
}

// Run once; InitWindowFrame calls it for each window it sets up, so the hooks are installed before
// the first window needs them.
void EnsureHooks() {
    auto& st = W();
    if (st.hooked) return;
    st.hooked = true;
    AddDefWindowProcHook(WmDefHook);
    AddWindowDestroyObserver(ObserveDestroy);
}

}  // namespace

// ---- frames ----

namespace detail {

// Frame thickness per side. A captioned window with a thick or modal frame gets {2,22,2,2}, one
// without gets {0,20,0,0}; an uncaptioned dialog frame 3 on each side; WS_BORDER alone 1; any
// other style no frame.
void InitWindowFrame(WindowRecord* w) {
    EnsureHooks();
    RECT f{};
    const DWORD style = w->style;
    // DS_MODALFRAME (0x80) is a dialog style: on a child window the low bits
    // belong to the control (SS_NOPREFIX, ES_AUTOHSCROLL ...).
    const bool modalFrame = (style & WS_CHILD) == 0 && (style & 0x80) != 0;
    if (HasCaption(style)) {
        const bool dialogFrame = modalFrame || (style & WS_THICKFRAME) != 0;
        const LONG side = dialogFrame ? 2 : 0;
        f = RECT{side, kCaption + side, side, side};
    } else if ((style & WS_DLGFRAME) != 0 || modalFrame) {
        f = RECT{3, 3, 3, 3};
    } else if ((style & WS_BORDER) != 0) {
        f = RECT{1, 1, 1, 1};
    }
    w->frame = f;
}

// Frames get WM_NCPAINT, then visible children are handled in turn; the children are copied first
// because painting can change the list.
void WindowFrameChanged(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr) return;
    if (w->frame.left != 0 || w->frame.top != 0 || w->frame.right != 0 || w->frame.bottom != 0) {
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    }
    // Children with frames of their own.
    if (w != nullptr) {
        for (HWND c : std::vector<HWND>(w->children)) {
            if (IsWindowVisible(c)) WindowFrameChanged(c);
        }
    }
}

// The overlap is made client-relative before invalidation with erase, and each such window's whole
// frame is redrawn.
void ScreenAreaUncovered(const RECT& area) {
    // Every visible top-level window that overlaps the area repaints its
    // part there; the screen outside every window keeps what it showed.
    for (HWND h : std::vector<HWND>(TopLevelWindows())) {
        WindowRecord* w = FindWindowRecord(h);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0 || w->destroying) continue;
        RECT inter{};
        const RECT wr = ScreenRectOf(h);
        if (!IntersectRect(&inter, &wr, &area)) continue;
        RECT local = inter;
        const POINT o = ClientOriginOnScreen(h);
        OffsetRect(&local, -o.x, -o.y);
        InvalidateRect(h, &local, TRUE);
        WindowFrameChanged(h);
    }
}

// Nothing happens when the click's top-level window is already active in an active application, or
// is disabled.
void MouseActivate(HWND hwnd, UINT message, LRESULT hit) {
    const HWND top = TopLevelOf(hwnd);
    if (top == nullptr || (GetActiveWindow() == top && W().appActive) || !IsWindowEnabled(top)) return;
    const LRESULT answer = SendMessageA(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                        MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    // 4 is the value tested for MA_NOACTIVATEANDEAT; either answer leaves activation as it is.
    if (answer == MA_NOACTIVATE || answer == 4 /* MA_NOACTIVATEANDEAT */) return;
    if (!IsWindow(top)) return;
    // Fault mended: a click into the program while another program had the
    // keyboard activated the window clicked but left the program inactive,
    // so it ignored the mouse's moves and gave up every capture at them
    // (no thumb dragged) until the window system gave the focus back, which
    // without a window manager nothing does. As the window system does, the
    // click activates the program first, then the window.
    if (!W().appActive) {
        // Cleared so SetApplicationActive does not reactivate the previously active window before
        // the clicked one.
        W().lastActive = nullptr;
        SetApplicationActive(true);
    }
    if (IsWindow(top)) ActivateAfterClick(top);
}

// hooked and the minimiser survive a reset; the cursor is hidden.
void ResetWindowManager() {
    auto& st = W();
    st.ncActive.clear();
    st.systemMenus.clear();
    st.liveMenus.clear();
    st.menus.clear();
    st.menuChoices.clear();
    st.appActive = true;
    st.lastActive = nullptr;
    SetCursor(nullptr);
    ResetDialogs();
}

}  // namespace detail

// Window coordinates: the sides are filled first, then a dark outline when there are side frames,
// then the caption over the top frame.
void DrawWindowFrame(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr || !IsWindowVisible(hwnd)) return;
    const RECT f = w->frame;
    if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) return;
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr) return;
    const LONG width = w->rect.right - w->rect.left;
    const LONG height = w->rect.bottom - w->rect.top;
    // Frame sides.
    if (f.left > 0) Fill(dc, RECT{0, 0, f.left, height}, COLOR_BTNFACE);
    if (f.right > 0) Fill(dc, RECT{width - f.right, 0, width, height}, COLOR_BTNFACE);
    if (f.bottom > 0) Fill(dc, RECT{0, height - f.bottom, width, height}, COLOR_BTNFACE);
    if (f.top > 0) Fill(dc, RECT{0, 0, width, f.top}, COLOR_BTNFACE);
    if (f.left > 0 || f.right > 0) {
        HBRUSH dark = GetSysColorBrush(COLOR_WINDOWFRAME);
        RECT all{0, 0, width, height};
        FrameRect(dc, &all, dark);
    }
    if (HasCaption(w->style)) {
        auto it = W().ncActive.find(hwnd);
        // The last WM_NCACTIVATE state wins; without one, whether the window is the active one.
        const bool active = it != W().ncActive.end() ? it->second : GetActiveWindow() == hwnd;
        const CaptionParts p = PartsOf(w);
        Fill(dc, p.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        if (p.hasSys) {
            DrawButtonBox(dc, p.sysBox, false);
            RECT bar{p.sysBox.left + 4, p.sysBox.top + 8, p.sysBox.right - 4, p.sysBox.top + 11};
            Fill(dc, bar, COLOR_BTNTEXT);
        }
        if (p.hasClose) {
            DrawButtonBox(dc, p.closeBox, false);
            const bool noClose = (w->cls->style & CS_NOCLOSE) != 0;
            DrawCross(dc, p.closeBox, GetSysColor(noClose ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        }
        if (p.hasMin) {
            DrawButtonBox(dc, p.minBox, false);
            RECT bar{p.minBox.left + 4, p.minBox.bottom - 6, p.minBox.right - 6, p.minBox.bottom - 4};
            Fill(dc, bar, COLOR_BTNTEXT);
        }
        // The caption's text, between the boxes.
        RECT text = p.caption;
        // The title fits between the system box and the leftmost right-hand box, e.g. from 25 to
        // 157 with the parts of the 200-wide example.
        text.left = p.hasSys ? p.sysBox.right + 4 : p.caption.left + 4;
        text.right = p.hasMin ? p.minBox.left - 2 : p.hasClose ? p.closeBox.left - 2 : p.caption.right - 2;
        DrawCaptionText(dc, text, w->text, active);
    }
    ReleaseDC(hwnd, dc);
}

// ---- composition ----

std::vector<RECT> VisibleRects(HWND hwnd, bool whole) {
    WindowRecord* w = FindWindowRecord(hwnd);
    if (w == nullptr || !IsWindowVisible(hwnd)) return {};
    using detail::RectList;
    // Screen coordinates, narrowed step by step.
    RectList area{whole ? ScreenRectOf(hwnd) : ClientScreenRect(hwnd)};
    // Inside every ancestor's client area, under no sibling above it.
    HWND child = hwnd;
    for (WindowRecord* p = FindWindowRecord(w->parent); p != nullptr; p = FindWindowRecord(p->parent)) {
        area = detail::ClipTo(area, ClientScreenRect(p->handle));
        // Siblings listed before this window in the parent's children count as above it and are
        // cut out.
        for (HWND sib : p->children) {
            if (sib == child) break;
            WindowRecord* s = FindWindowRecord(sib);
            if (s != nullptr && (s->style & WS_VISIBLE) != 0) area = detail::Subtract(area, RectList{ScreenRectOf(sib)});
        }
        child = p->handle;
    }
    // Under no top-level window above its own top-level window.
    const HWND top = TopLevelOf(hwnd);
    // Top-level windows come topmost first, so those before the window's own top-level window lie
    // above it.
    for (HWND t : TopLevelWindows()) {
        if (t == top) break;
        WindowRecord* s = FindWindowRecord(t);
        if (s != nullptr && (s->style & WS_VISIBLE) != 0 && !s->destroying) {
            area = detail::Subtract(area, RectList{ScreenRectOf(t)});
        }
    }
    // A window that clips its children leaves them their places.
    if (!whole && (w->style & WS_CLIPCHILDREN) != 0) {
        for (HWND c : w->children) {
            WindowRecord* s = FindWindowRecord(c);
            if (s != nullptr && (s->style & WS_VISIBLE) != 0) area = detail::Subtract(area, RectList{ScreenRectOf(c)});
        }
    }
    return area;
}

// ---- activation ----

HWND ActivateWindowByClick(HWND hwnd) {
    // Answers the window that was active before the click.
    const HWND old = GetActiveWindow();
    ActivateAfterClick(TopLevelOf(hwnd));
    return old;
}

void SetApplicationActive(bool active) {
    auto& st = W();
    if (st.appActive == active) return;
    st.appActive = active;
    if (!active) {
        // Remembered before deactivating, since deactivating leaves no active window.
        st.lastActive = GetActiveWindow();
        detail::ActivateWindow(nullptr, WA_INACTIVE);
        for (HWND h : std::vector<HWND>(TopLevelWindows())) {
            if (IsWindow(h)) SendMessageA(h, WM_ACTIVATEAPP, FALSE, 0);
        }
    } else {
        for (HWND h : std::vector<HWND>(TopLevelWindows())) {
            // Order on return: WM_ACTIVATEAPP to every window, then minimised windows restored,
            // then the remembered window reactivated and forgotten.
            if (IsWindow(h)) SendMessageA(h, WM_ACTIVATEAPP, TRUE, 0);
        }
        // Minimised windows come back with the application.
        RestoreMinimizedWindows();
        if (st.lastActive != nullptr && IsWindow(st.lastActive)) detail::ActivateWindow(st.lastActive, WA_ACTIVE);
        st.lastActive = nullptr;
    }
}

bool IsApplicationActive() { return W().appActive; }

void RestoreMinimizedWindows() {
    for (HWND h : std::vector<HWND>(TopLevelWindows())) {
        // Each minimised top-level window gets SC_RESTORE, so a window procedure can handle it.
        if (IsIconic(h)) SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

void SetProgramMinimizer(void (*minimize)()) { W().minimizer = minimize; }

BOOL IsIconic(HWND hwnd) {
    WindowRecord* w = FindWindowRecord(hwnd);
    return (w != nullptr && (w->style & WS_MINIMIZE) != 0) ? TRUE : FALSE;
}

// ---- menus ----

HMENU CreatePopupMenu() {
    // The handle is the record's address in the deque.
    auto& st = W();
    st.menus.emplace_back();
    st.liveMenus.push_back(&st.menus.back());
    return reinterpret_cast<HMENU>(&st.menus.back());
}

// The record stays in the deque but is no longer found; a destroyed system menu is unmapped, so
// GetSystemMenu builds a new one next time.
BOOL DestroyMenu(HMENU menu) {
    MenuRec* m = FindMenu(menu);
    if (m == nullptr) return FALSE;
    std::erase(W().liveMenus, m);
    for (auto it = W().systemMenus.begin(); it != W().systemMenus.end(); ++it) {
        if (it->second == m) {
            W().systemMenus.erase(it);
            break;
        }
    }
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (FindWindowRecord(hwnd) == nullptr) return nullptr;
    auto& st = W();
    auto it = st.systemMenus.find(hwnd);
    // Reverting drops the menu; the next call without revert builds the standard items again.
    if (revert) {
        if (it != st.systemMenus.end()) {
            std::erase(st.liveMenus, it->second);
            st.systemMenus.erase(it);
        }
        return nullptr;
    }
    if (it != st.systemMenus.end()) return reinterpret_cast<HMENU>(it->second);
    HMENU h = CreatePopupMenu();
    MenuRec* m = FindMenu(h);
    m->system = true;
    m->items.push_back(MenuItem{MF_STRING, SC_MOVE, "&Move"});
    m->items.push_back(MenuItem{MF_STRING, SC_MINIMIZE, "Mi&nimize"});
    m->items.push_back(MenuItem{MF_SEPARATOR, 0, ""});
    m->items.push_back(MenuItem{MF_STRING, SC_CLOSE, "&Close\tAlt+F4"});
    st.systemMenus[hwnd] = m;
    return h;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    MenuRec* m = FindMenu(menu);
    if (m == nullptr) return FALSE;
    MenuItem item;
    item.flags = flags;
    item.id = (flags & MF_SEPARATOR) != 0 ? 0 : id;
    // Separators and integer-resource text pointers keep empty text.
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr && !IS_INTRESOURCE(text)) item.text = text;
    m->items.push_back(item);
    return TRUE;
}

namespace {
// By position counts separators; by command skips them, and the first matching id wins.
MenuItem* FindItem(MenuRec* m, UINT item, UINT flags) {
    if (m == nullptr) return nullptr;
    if ((flags & MF_BYPOSITION) != 0) return item < m->items.size() ? &m->items[item] : nullptr;
    for (auto& i : m->items) {
        if ((i.flags & MF_SEPARATOR) == 0 && i.id == item) return &i;
    }
    return nullptr;
}
}  // namespace

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = FindItem(FindMenu(menu), item, flags);
    // An unknown menu or item answers -1.
    if (i == nullptr) return -1;
    // Answers only the item's old grey and disabled bits.
    const BOOL previous = static_cast<BOOL>(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

int GetMenuItemCount(HMENU menu) {
    MenuRec* m = FindMenu(menu);
    return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuRec* m = FindMenu(menu);
    // Out of range answers -1; a separator's id is 0.
    if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    return static_cast<UINT>(m->items[static_cast<std::size_t>(position)].id);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags) {
    MenuItem* i = FindItem(FindMenu(menu), item, flags);
    if (i == nullptr) return 0;
    // With no buffer the text length is answered.
    if (buffer == nullptr || bufferMax <= 0) return static_cast<int>(i->text.size());
    // Truncated to leave room for the terminator: "&Move" with bufferMax 4 gives "&Mo" and answers
    // 3.
    const int n = std::min<int>(bufferMax - 1, static_cast<int>(i->text.size()));
    std::copy_n(i->text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

// Choices are used in the order pushed, one per tracking.
void PushMenuChoice(UINT id) { W().menuChoices.push_back(id); }
void ClearMenuChoices() { W().menuChoices.clear(); }

}  // namespace plat
