#include "app/QMCMainWindowProc.h"

#include <algorithm>

#include "app/QMCCaretService.h"
#include "app/QMCCursorTable.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCDialogRunner.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCVersionReader.h"
#include "app/QMCWindowClass.h"
#include "core/QMCMemoryGuard.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/windows.h"
#include "platform/wm.h"

namespace {

QMCMainWindowState g_State;

constexpr plat::WPARAM kScMaximize = 0xF030;
constexpr plat::WPARAM kScRestore = 0xF120;
constexpr plat::UINT kVkF4 = 0x73;
constexpr plat::UINT kVkF24 = 0x87;
constexpr plat::DWORD kCompactingInterval = 30000;
constexpr plat::UINT kWmNcRButtonDown = 0x00A4;
constexpr plat::UINT kWmNcRButtonUp = 0x00A5;
constexpr plat::UINT kWmNcRButtonDblClk = 0x00A6;

std::int32_t LowWord(plat::LPARAM v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) & 0xFFFF); }
std::int32_t HighWord(plat::LPARAM v) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF);
}

QMCMainFrame* Frame() { return QMCMainFrame::Get(); }

bool IsMainWindow(plat::HWND hwnd) { return hwnd != nullptr && hwnd == QMCMainFrame::GetMainWindow(); }

bool Busy() { return Frame() != nullptr && Frame()->IsBusy() != 0; }
bool MouseDisabled() { return Frame() != nullptr && Frame()->IsMouseDisabled() != 0; }
bool PageOpen(QMCPageWindow* page) { return page != nullptr && PageWindows().IsOpen(page) != 0; }

bool CanActivate(QMCPageWindow* page) { return page != nullptr && PageWindows().CanActivate(page) != 0; }

bool AcceptsActivation(QMCPageWindow* page, std::int32_t x, std::int32_t y) {
    return PageWindows().AcceptsActivation(page, x, y) != 0;
}

void ActivationChanged(QMCPageWindow* page) {
    if (page != nullptr) PageWindows().ActivationChanged(page);
}

// The window of the active page when that page is open; null otherwise.
plat::HWND ActivePageWindow() {
    QMCPageWindow* active = Frame() != nullptr ? Frame()->m_ActivePage : nullptr;
    return PageOpen(active) ? PageWindows().GetWindow(active) : nullptr;
}

void FocusActivePage() {
    if (plat::HWND w = ActivePageWindow()) plat::SetFocus(w);
}

plat::LPARAM MakePointParam(std::int32_t x, std::int32_t y) {
    return static_cast<plat::LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

QMCPageWindow* CaptureObject() { return Frame() != nullptr ? Frame()->m_CaptureObject : nullptr; }

void ReleaseCaptureObject() {
    if (Frame() != nullptr && Frame()->m_CaptureObject != nullptr) Frame()->ReleaseCaptureObject();
}

void StopAllMedia(QMCFlag rewind) { ScriptEngine().StopAllMedia(rewind); }

void PageMouse(QMCPageWindow* page, plat::UINT message, plat::LPARAM lParam) {
    if (page != nullptr) PageWindows().Mouse(page, message, LowWord(lParam), HighWord(lParam));
}

QMCFlag PageKey(QMCPageWindow* page, QMCKeyMessage& key) {
    if (page == nullptr) return 0;
    return PageWindows().Key(page, key);
}

// Takes one waiting mouse message out of the queue and handles it.
void DispatchOneMouseMessage() {
    plat::MSG msg;
    if (plat::PeekMessageA(&msg, nullptr, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST, plat::PM_REMOVE)) {
        plat::TranslateMessage(&msg);
        plat::DispatchMessageA(&msg);
    }
}

plat::LRESULT OnPalette(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam) {
    if (message == plat::WM_PALETTECHANGED) {
        const auto cause = reinterpret_cast<plat::HWND>(wParam);
        if (cause == hwnd || (cause != nullptr && plat::GetParent(cause) == hwnd)) return 0;
    }
    plat::HPALETTE palette = QMCMainFrame::GetPalette();
    if (palette == nullptr) return 1;
    plat::HDC dc = plat::GetDC(hwnd);
    if (dc == nullptr) return 1;
    plat::HPALETTE old = plat::SelectPalette(dc, palette, message == plat::WM_PALETTECHANGED ? 1 : 0);
    if (plat::RealizePalette(dc) != 0) {
        plat::InvalidateRect(hwnd, nullptr, 1);
        plat::UpdateWindow(hwnd);
    }
    plat::SelectPalette(dc, old, 0);
    plat::ReleaseDC(hwnd, dc);
    return 1;
}


// Follows the mouse after a press on a page's system-menu box until the
// button is released; answers the hit-test code where it was released.
// Other messages are handled meanwhile (mouse moves and hit tests dropped).
plat::LRESULT TrackSystemMenuBox(plat::HWND hwnd, QMCPageWindow* page) {
    const plat::CaptureScope capture(hwnd);
    plat::LRESULT code = plat::HTNOWHERE;
    plat::MSG msg;
    // Each message is taken out of the queue as it comes. Waiting for it,
    // rather than asking again and again, spares the processor, and a quit
    // request ends the loop and is posted again instead of being lost.
    while (plat::GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == plat::WM_LBUTTONUP || msg.message == plat::WM_NCLBUTTONUP) {
            plat::POINT pt{LowWord(msg.lParam), HighWord(msg.lParam)};
            if (msg.message == plat::WM_LBUTTONUP) plat::ClientToScreen(msg.hwnd, &pt);
            code = PageWindows().HitTest(page, pt.x, pt.y);
            break;
        }
        if (msg.message == plat::WM_MOUSEMOVE || msg.message == plat::WM_NCMOUSEMOVE ||
            msg.message == plat::WM_NCHITTEST) {
            continue;
        }
        plat::TranslateMessage(&msg);
        plat::DispatchMessageA(&msg);
    }
    if (msg.message == plat::WM_QUIT) plat::PostQuitMessage(static_cast<int>(msg.wParam));
    return code;
}

// Drags a popup page by its caption: a focus-rectangle outline follows the
// mouse and the window moves once, where the button is released. A template
// without an outline inset leaves the move to the platform.
plat::LRESULT DragPageByCaption(plat::HWND hwnd, QMCPageWindow* page, plat::WPARAM wParam, plat::LPARAM lParam) {
    QMCPageWindowService& pages = PageWindows();
    if (pages.CloseChildPages(page, 0) != 0) return 0;
    pages.BeginDrag(page);
    const std::int32_t inset = pages.DragInset(page);
    if (inset == 0) return plat::DefWindowProcA(hwnd, plat::WM_NCLBUTTONDOWN, wParam, lParam);
    plat::HDC screen = plat::GetDC(nullptr);
    if (screen == nullptr) return 0;
    plat::RECT start{};
    plat::GetWindowRect(hwnd, &start);
    start.right -= inset;
    start.bottom -= inset;
    plat::RECT outline = start;
    const plat::POINT origin{LowWord(lParam), HighWord(lParam)};  // screen point of the press
    plat::DrawFocusRect(screen, &outline);
    {
        const plat::CaptureScope capture(hwnd);
        plat::MSG msg;
        // The window's mouse messages only, each taken out as it comes (as
        // in the system-menu box's loop, waited for).
        while (plat::GetMessageA(&msg, hwnd, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST)) {
            if (msg.message != plat::WM_MOUSEMOVE && msg.message != plat::WM_LBUTTONUP) continue;
            plat::DrawFocusRect(screen, &outline);  // erase
            plat::POINT pt{LowWord(msg.lParam), HighWord(msg.lParam)};
            plat::ClientToScreen(hwnd, &pt);
            // Fault mended: a point past the screen's edge (the mouse taken
            // past the program's window with its button held) moved the page
            // there, its caption out of the user's reach for good. The point
            // is kept on the screen, where a display's own cursor stays.
            pt.x = std::clamp<plat::LONG>(pt.x, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN) - 1);
            pt.y = std::clamp<plat::LONG>(pt.y, 0, plat::GetSystemMetrics(plat::SM_CYSCREEN) - 1);
            outline = start;
            plat::OffsetRect(&outline, pt.x - origin.x, pt.y - origin.y);
            if (msg.message == plat::WM_LBUTTONUP) break;
            plat::DrawFocusRect(screen, &outline);
        }
        if (msg.message == plat::WM_QUIT) plat::PostQuitMessage(static_cast<int>(msg.wParam));
    }
    plat::ReleaseDC(nullptr, screen);
    if (outline.left != start.left || outline.top != start.top) {
        plat::SetWindowPos(hwnd, nullptr, outline.left, outline.top, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
    }
    return 0;
}

// The frame's record of a message (wParam cut to its low word).
QMCWindowMessage MessageRecord(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    QMCWindowMessage record;
    record.message = message;
    record.wParam = static_cast<plat::WORD>(wParam & 0xFFFF);
    record.lParam = lParam;
    return record;
}

}  // namespace

QMCMainWindowState& GetMainWindowState() { return g_State; }

void ResetMainWindowState() { g_State = QMCMainWindowState(); }

QMCPageWindow* FindPageWindow(plat::HWND window) {
    if (window == nullptr) return nullptr;
    return PageWindows().FindByWindow(window);
}

bool GetFirstPageClientRect(plat::RECT* rect) {
    QMCPageWindowService& pages = PageWindows();
    const std::vector<QMCPageWindow*> open = pages.OpenPages();
    if (open.empty() || rect == nullptr) return false;
    const plat::HWND window = pages.GetWindow(open.front());
    if (window == nullptr || !plat::GetClientRect(window, rect)) return false;
    plat::POINT topLeft{rect->left, rect->top};
    plat::ClientToScreen(window, &topLeft);
    plat::OffsetRect(rect, topLeft.x - rect->left, topLeft.y - rect->top);
    return true;
}

bool PassesBusyFilter(plat::DWORD t) {
    QMCMainFrame* frame = Frame();
    if (frame == nullptr) return true;
    if (t >= frame->m_BusyEnd) return true;
    // Made before the busy period began: it passes, and the period is over.
    if (t < frame->m_BusyStart && frame->m_BusyStart < frame->m_BusyEnd) {
        frame->m_BusyStart = 0;
        frame->m_BusyEnd = plat::GetTickCount();
        return true;
    }
    PW_DEBUG(App, "a click made at %lu, in the busy time from %lu to %lu, is dropped", static_cast<unsigned long>(t),
             static_cast<unsigned long>(frame->m_BusyStart), static_cast<unsigned long>(frame->m_BusyEnd));
    if (frame->m_BusyStart > frame->m_BusyEnd) frame->m_BusyStart = 0;
    return false;
}

QMCFlag HandleMainWindowActivation(plat::HWND window, std::int32_t code, QMCFlag flag, std::int32_t value,
                                   QMCFlag stopMedia) {
    switch (code) {
        case 0: {  // the application
            const QMCFlag wasActive = g_State.appActive;
            g_State.appActive = flag != 0 ? 1 : 0;
            SetIdleEnabled(g_State.appActive);
            if (flag != 0 && wasActive == 0) g_State.skipActivationClick = 1;
            QMCMainFrame* frame = Frame();
            if (flag == 0) {
                if (frame != nullptr) frame->SetBusyCount(0);
                GetNamedCursorTable().Select("Arrow");
                if (stopMedia != 0) StopAllMedia(0);
                ScriptEngine().FireFrameEvent("on_deactivateapp");
                if (frame != nullptr && frame->m_ActivePage != nullptr && PageOpen(frame->m_ActivePage)) {
                    frame->m_SavedActivePage = frame->m_ActivePage;
                    frame->m_ActivePage = nullptr;
                    ActivationChanged(frame->m_SavedActivePage);
                    plat::HWND main = QMCMainFrame::GetMainWindow();
                    plat::InvalidateRect(main, nullptr, 0);
                    plat::DefWindowProcA(main, plat::WM_NCACTIVATE, 0, 0);
                    plat::ValidateRect(main, nullptr);
                }
            } else if (frame != nullptr && frame->m_SavedActivePage != nullptr) {
                frame->m_ActivePage = frame->m_SavedActivePage;
                frame->m_SavedActivePage = nullptr;
                if (PageOpen(frame->m_ActivePage)) ActivationChanged(frame->m_ActivePage);
                plat::SendMessageA(QMCMainFrame::GetMainWindow(), plat::WM_NCACTIVATE, 1, 0);
                ScriptEngine().FireFrameEvent("on_activateapp");
            }
            return 1;
        }
        case 1: {  // non-client: page captions keep looking active
            if (!plat::IsWindowEnabled(window)) {
                return static_cast<QMCFlag>(plat::DefWindowProcA(window, plat::WM_NCACTIVATE, 0, 0));
            }
            if (flag != 0) return static_cast<QMCFlag>(plat::DefWindowProcA(window, plat::WM_NCACTIVATE, 1, 0));
            return 1;
        }
        case 2: {  // the window
            ReleaseCaptureObject();
            QMCPageWindow* page = FindPageWindow(window);
            if (page == nullptr) return 1;
            if (flag == 0) {
                plat::DefWindowProcA(window, plat::WM_ACTIVATE, g_State.lastActivateState, value);
                return 1;
            }
            QMCMainFrame* frame = Frame();
            if (frame != nullptr) {
                frame->m_SavedCurrentPage = frame->m_CurrentPage;
                PageWindows().MakeCurrent(page);
            }
            if (g_State.lastActivateState == plat::WA_CLICKACTIVE) {
                plat::POINT cursor{};
                plat::GetCursorPos(&cursor);
                plat::ScreenToClient(window, &cursor);
                if (CanActivate(page) && AcceptsActivation(page, cursor.x, cursor.y)) {
                    if (frame != nullptr) frame->m_ActivePage = page;
                } else if (IsMainWindow(window)) {
                    plat::DefWindowProcA(window, plat::WM_ACTIVATE, g_State.lastActivateState, value);
                } else if (plat::HWND active = ActivePageWindow(); active == nullptr || plat::GetFocus() != active) {
                    // A click on a window whose page does not take the
                    // activation there: the click goes to it as a press,
                    // and the active page keeps the keyboard.
                    plat::SendMessageA(window, plat::WM_LBUTTONDOWN, 0, MakePointParam(cursor.x, cursor.y));
                    if (CanActivate(page)) FocusActivePage();
                }
                return 1;
            }
            // Activated otherwise: an open active page of another window keeps the activation.
            QMCPageWindow* taken = page;
            if (frame != nullptr && frame->m_ActivePage != nullptr && frame->m_ActivePage != page &&
                PageOpen(frame->m_ActivePage)) {
                taken = frame->m_ActivePage;
            }
            if (frame != nullptr && CanActivate(taken)) frame->m_ActivePage = taken;
            g_State.skipActivationClick = 0;
            if (IsMainWindow(window)) {
                plat::DefWindowProcA(window, plat::WM_ACTIVATE, g_State.lastActivateState, value);
            } else {
                FocusActivePage();
            }
            return 1;
        }
        default: {  // the focus
            if (Frame() != nullptr && Caret().Focus(window, flag) != 0) return 1;
            plat::DefWindowProcA(window, flag != 0 ? plat::WM_SETFOCUS : plat::WM_KILLFOCUS,
                                 static_cast<plat::WPARAM>(value), 0);
            return 1;
        }
    }
}

void OnWindowClosing(plat::HWND window) {
    Caret().Forget(window);
    if (IsMainWindow(window)) {
        // The help system closes with the main window.
        QMCMainFrame* frame = QMCMainFrame::Get();
        plat::WinHelpA(window, frame != nullptr ? frame->GetHelpFile().CStr() : nullptr, plat::HELP_QUIT, 0);
        QMCMainFrame::SetMainWindow(nullptr);
        plat::PostQuitMessage(0);
        return;
    }
    if (window != nullptr && window == QMCMainFrame::GetSplashWindow()) return;
    // The page that owned the closing window is current again before the
    // title hears of the closing.
    if (QMCPageWindow* owner = FindPageWindow(plat::GetWindow(window, plat::GW_OWNER))) {
        if (QMCMainFrame* frame = Frame(); frame != nullptr && PageOpen(owner)) frame->m_CurrentPage = owner;
    }
    ScriptEngine().FireFrameEvent("on_close");
}

namespace {

// ---- one handler per message ----------------------------------------------------

// A message as the procedure received it; Default hands it to the
// platform's default procedure.
struct ProcMessage {
    plat::HWND hwnd;
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    plat::LRESULT Default() const { return plat::DefWindowProcA(hwnd, message, wParam, lParam); }
};

plat::LRESULT OnCreate(const ProcMessage& m) {
    QMCWindowObject::AttachOnCreate(m.hwnd, m.lParam);
    return 0;
}

plat::LRESULT OnDestroy(const ProcMessage& m) {
    // Without a window object the closing notice is sent here.
    if (QMCWindowObject::FromWindow(m.hwnd) == nullptr) {
        OnWindowClosing(m.hwnd);
    } else {
        QMCWindowObject::DeleteOnDestroy(m.hwnd);
    }
    return 0;
}

plat::LRESULT OnMove(const ProcMessage& m) {
    QMCPageWindowService& pages = PageWindows();
    if (IsMainWindow(m.hwnd)) {
        for (QMCPageWindow* page : pages.OpenPages()) pages.Move(page, m.hwnd);
    } else if (QMCPageWindow* page = FindPageWindow(m.hwnd)) {
        pages.Move(page, m.hwnd);
    }
    return 1;
}

// The main window's state spreads to the other page windows.
plat::LRESULT OnEnable(const ProcMessage& m) {
    if (IsMainWindow(m.hwnd)) {
        QMCPageWindowService& pages = PageWindows();
        for (QMCPageWindow* page : pages.OpenPages()) {
            plat::HWND handle = pages.GetWindow(page);
            if (handle == nullptr || handle == m.hwnd) continue;
            plat::EnableWindow(handle, m.wParam != 0 ? 1 : 0);
            if (Frame() != nullptr && Frame()->m_ActivePage == page) ActivationChanged(page);
        }
    }
    return m.Default();
}

plat::LRESULT OnActivate(const ProcMessage& m) {
    if (HighWord(static_cast<plat::LPARAM>(m.wParam)) != 0) return m.Default();  // being minimised
    g_State.lastActivateState = m.wParam & 0xFFFF;
    HandleMainWindowActivation(m.hwnd, 2, (m.wParam & 0xFFFF) != plat::WA_INACTIVE ? 1 : 0,
                               static_cast<std::int32_t>(m.lParam), 1);
    return 0;
}

plat::LRESULT OnFocus(const ProcMessage& m) {
    HandleMainWindowActivation(m.hwnd, 3, m.message == plat::WM_SETFOCUS ? 1 : 0, static_cast<std::int32_t>(m.wParam),
                               1);
    return 0;
}

plat::LRESULT OnPaint(const ProcMessage& m) {
    QMCPageWindow* page = FindPageWindow(m.hwnd);
    if (page != nullptr) {
        PageWindows().Redraw(page);
    } else {
        plat::PAINTSTRUCT ps;
        plat::BeginPaint(m.hwnd, &ps);
        plat::EndPaint(m.hwnd, &ps);
    }
    return 1;
}

plat::LRESULT OnClose(const ProcMessage& m) {
    QMCPageWindow* page = FindPageWindow(m.hwnd);
    if (page != nullptr) {
        PageWindows().Close(page, IsMainWindow(m.hwnd) ? 1 : 0);
    } else if (IsMainWindow(m.hwnd)) {
        // A main window that shows no page (no start page yet) has nothing
        // to veto its closing: it closes itself.
        plat::DestroyWindow(m.hwnd);
    }
    return 1;
}

plat::LRESULT OnActivateApp(const ProcMessage& m) {
    HandleMainWindowActivation(m.hwnd, 0, static_cast<QMCFlag>(m.wParam & 0xFFFF), LowWord(m.lParam), 1);
    return 0;
}

// Memory is compacted at most once in the compacting interval.
plat::LRESULT OnCompacting() {
    const plat::DWORD now = plat::GetTickCount();
    if (now - g_State.lastCompacting > kCompactingInterval) {
        LowMemoryHandler();
        g_State.lastCompacting = now;
    }
    return 0;
}

plat::LRESULT OnNcHitTest(const ProcMessage& m) {
    if (!IsMainWindow(m.hwnd)) {
        if (QMCPageWindow* page = FindPageWindow(m.hwnd)) {
            const plat::LRESULT code = PageWindows().HitTest(page, LowWord(m.lParam), HighWord(m.lParam));
            if (code != 0) return code;
        }
    }
    return m.Default();
}

plat::LRESULT OnNcActivate(const ProcMessage& m) {
    return HandleMainWindowActivation(m.hwnd, 1, static_cast<QMCFlag>(m.wParam != 0 ? 1 : 0), 0, 1);
}

// A press on a page window's frame: the system-menu box closes the page
// when released on it, the caption drags the page.
plat::LRESULT OnNcLButtonDown(const ProcMessage& m) {
    g_State.swallowNextUp = 0;
    if (Busy() || MouseDisabled()) return 1;
    StopAllMedia(0);
    QMCPageWindow* page = FindPageWindow(m.hwnd);
    if (IsMainWindow(m.hwnd) || page == nullptr) return m.Default();
    if (CanActivate(page)) {
        if (Frame() != nullptr) Frame()->m_ActivePage = page;
        plat::SetFocus(m.hwnd);
    }
    if (static_cast<plat::LRESULT>(m.wParam) == plat::HTSYSMENU) {
        if (TrackSystemMenuBox(m.hwnd, page) == plat::HTSYSMENU) {
            PageWindows().ClearMarked(page);
            plat::SendMessageA(m.hwnd, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
        }
    } else if (static_cast<plat::LRESULT>(m.wParam) == plat::HTCAPTION) {
        return DragPageByCaption(m.hwnd, page, m.wParam, m.lParam);
    }
    return 0;
}

plat::LRESULT OnNcLButtonUp(const ProcMessage& m) {
    if (g_State.swallowNextUp != 0) {
        g_State.swallowNextUp = 0;
        return 1;
    }
    if (Busy() || MouseDisabled()) return 1;
    if (IsMainWindow(m.hwnd) || FindPageWindow(m.hwnd) == nullptr) return m.Default();
    if (static_cast<plat::LRESULT>(m.wParam) == plat::HTSYSMENU) {
        plat::SendMessageA(m.hwnd, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
    }
    return 0;
}

// The button-up after a double click on the frame is not a click.
plat::LRESULT OnNcLButtonDblClk() {
    g_State.swallowNextUp = 1;
    return 1;
}

// The right button does nothing but end the wait for a swallowed up.
plat::LRESULT OnRightButton() {
    g_State.swallowNextUp = 0;
    return 1;
}

// Keys go to the page holding the capture first (all but digits and the
// letters, which the page of the window takes with their key code).
plat::LRESULT OnKeyDown(const ProcMessage& m) {
    QMCKeyMessage key(m.message, m.wParam, m.lParam);
    const plat::UINT vk = static_cast<plat::UINT>(m.wParam & 0xFFFF);
    QMCFlag consumed = 0;
    if (vk < '0' || vk > 96) {
        key.m_KeyCode = 0;
        if (vk >= plat::VK_F1 && vk <= kVkF24) key.m_FunctionKey = static_cast<std::int32_t>(vk) - 111;
        if (CaptureObject() != nullptr) consumed = PageKey(CaptureObject(), key);
    }
    if (consumed == 0) {
        key.m_KeyCode = static_cast<std::uint16_t>(vk);
        PageKey(FindPageWindow(m.hwnd), key);
    }
    return 1;
}

plat::LRESULT OnChar(const ProcMessage& m) {
    QMCKeyMessage key(m.message, m.wParam, m.lParam);
    key.m_Interim = g_State.imeInterim;
    g_State.imeInterim = m.message == kWmImeInterimChar ? 1 : 0;
    if (CaptureObject() != nullptr) {
        PageKey(CaptureObject(), key);
    } else {
        PageKey(FindPageWindow(m.hwnd), key);
    }
    return 1;
}

// Alt+F4 on a page window closes the main window.
plat::LRESULT OnSysKeyDown(const ProcMessage& m) {
    ReleaseCaptureObject();
    if ((m.wParam & 0xFFFF) == kVkF4 && (static_cast<std::uint32_t>(m.lParam) & (1u << 29)) != 0) {
        StopAllMedia(0);
        if (!IsMainWindow(m.hwnd)) {
            plat::SendMessageA(QMCMainFrame::GetMainWindow(), plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
            return 0;
        }
    }
    return m.Default();
}

plat::LRESULT OnCommand(const ProcMessage& m) {
    const auto id = static_cast<std::int32_t>(m.wParam & 0xFFFF);
    if (id == kCmdPrint || id == kCmdPrinterSetup || id == kCmdCopyToClipboard) MenuCommands().Run(id);
    return 1;
}

plat::LRESULT OnSysCommand(const ProcMessage& m) {
    ReleaseCaptureObject();
    const plat::WPARAM id = m.wParam;
    if (id == static_cast<plat::WPARAM>(kSysCmdAbout)) {
        RunDialog(kDlgAbout, m.hwnd, AboutDialogProc, 0);
        return 1;
    }
    if (id == static_cast<plat::WPARAM>(kSysCmdPrinterSetup)) {
        MenuCommands().Run(kSysCmdPrinterSetup);
        return 1;
    }
    if ((id & 0xFFF0) == kScMaximize || (id & 0xFFF0) == kScRestore) g_State.swallowNextUp = 1;
    return m.Default();
}

plat::LRESULT OnTimer(const ProcMessage& m) {
    const QMCWindowMessage record = MessageRecord(m.message, m.wParam, m.lParam);
    if (Frame() != nullptr) Frame()->OnTimer(record);
    return 1;
}

plat::LRESULT OnMouseMove(const ProcMessage& m) {
    if (g_State.appActive == 0 || Busy() || MouseDisabled()) return 1;
    QMCPageWindow* page = FindPageWindow(m.hwnd);
    // Moving from one page window to another: roll-overs catch up.
    QMCPageWindow* previous = FindPageWindow(g_State.lastMouseWindow);
    if (previous != nullptr && previous != page) {
        if (PageOpen(previous)) PageWindows().ResetRollOver(previous);
        if (page != nullptr && PageOpen(page)) PageWindows().MouseEnter(page);
    }
    g_State.lastMouseWindow = m.hwnd;
    PageMouse(CaptureObject() != nullptr ? CaptureObject() : page, m.message, m.lParam);
    // With no active window the capture goes. (An active window of another
    // thread would release it too; every window here is the program's own,
    // on its one thread.)
    plat::HWND active = plat::GetActiveWindow();
    if (active == nullptr) ReleaseCaptureObject();
    return 1;
}

// A press makes the page of the window current (and active when it takes
// the activation there); presses while busy are dropped.
plat::LRESULT OnLButtonDown(const ProcMessage& m) {
    g_State.swallowNextUp = 0;
    if (Busy() || g_State.skipActivationClick != 0) return 1;
    if (!PassesBusyFilter(static_cast<plat::DWORD>(plat::GetMessageTime()))) return 1;
    if (MouseDisabled()) return 1;
    g_State.dblClickDelivered = 0;
    QMCPageWindow* page = FindPageWindow(m.hwnd);
    if (QMCMainFrame* frame = Frame()) {
        frame->m_MouseDownPoint =
            QMCPoint(static_cast<std::int16_t>(LowWord(m.lParam)), static_cast<std::int16_t>(HighWord(m.lParam)));
        if (page != nullptr) {
            frame->m_SavedCurrentPage = frame->m_CurrentPage;
            if (CanActivate(page) && AcceptsActivation(page, LowWord(m.lParam), HighWord(m.lParam))) {
                frame->m_ActivePage = page;
            }
            frame->m_CurrentPage = page;
        }
    }
    PageMouse(page, m.message, m.lParam);
    return 1;
}

plat::LRESULT OnLButtonUp(const ProcMessage& m) {
    g_State.upDelivered = 0;
    if (g_State.swallowNextUp != 0) {
        g_State.swallowNextUp = 0;
        return 1;
    }
    if (g_State.skipActivationClick != 0) {
        g_State.skipActivationClick = 0;
        return 1;
    }
    if (Busy()) return 1;
    if (!PassesBusyFilter(static_cast<plat::DWORD>(plat::GetMessageTime())) && CaptureObject() == nullptr) return 1;
    if (MouseDisabled()) return 1;
    if (g_State.dblClickDelivered != 0) {
        g_State.dblClickDelivered = 0;
        return 1;
    }
    g_State.upDelivered = 1;
    PageMouse(CaptureObject() != nullptr ? CaptureObject() : FindPageWindow(m.hwnd), m.message, m.lParam);
    return 1;
}

plat::LRESULT OnLButtonDblClk(const ProcMessage& m) {
    g_State.swallowNextUp = 1;
    if (Busy()) return 1;
    if (g_State.upDelivered == 0 && !PassesBusyFilter(static_cast<plat::DWORD>(plat::GetMessageTime()))) return 1;
    if (MouseDisabled()) return 1;
    g_State.dblClickDelivered = 1;
    PageMouse(FindPageWindow(m.hwnd), plat::WM_LBUTTONDBLCLK, m.lParam);
    return 1;
}

// A sound finished: one waiting mouse message is handled first, then the
// frame's message hook hears of it.
plat::LRESULT OnWaveDone(const ProcMessage& m) {
    DispatchOneMouseMessage();
    const QMCWindowMessage record = MessageRecord(m.message, m.wParam, m.lParam);
    if (Frame() != nullptr) Frame()->ForwardToHook(record);
    return 1;
}

// The queue the request names is run. A value that names no queue alive
// (a stray WM_USER, or one arriving after its queue went) is ignored rather
// than taken for one.
plat::LRESULT OnRunDeferred(const ProcMessage& m) {
    if (QMCDeferredQueue* queue = QMCDeferredQueue::FindLive(static_cast<std::intptr_t>(m.lParam))) {
        queue->Run();
    } else {
        PW_DEBUG(Script, "a run request names no queue (%ld)", static_cast<long>(m.lParam));
    }
    return 1;
}

// A page window opened: the mouse messages made meanwhile go, the busy
// state ends and the page is told.
plat::LRESULT OnOpenPosted(const ProcMessage& m) {
    plat::MSG msg;
    while (plat::PeekMessageA(&msg, nullptr, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST, plat::PM_REMOVE)) {
    }
    if (Frame() != nullptr) Frame()->ClearBusy();
    PageWindows().OpenPosted(m.lParam);
    return 1;
}

}  // namespace

plat::LRESULT MainWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    const ProcMessage m{hwnd, message, wParam, lParam};
    switch (message) {
        case plat::WM_CREATE: return OnCreate(m);
        case plat::WM_DESTROY: return OnDestroy(m);
        case plat::WM_MOVE: return OnMove(m);
        case plat::WM_ENABLE: return OnEnable(m);
        case plat::WM_ACTIVATE: return OnActivate(m);
        case plat::WM_SETFOCUS:
        case plat::WM_KILLFOCUS: return OnFocus(m);
        case plat::WM_PAINT: return OnPaint(m);
        case plat::WM_CLOSE: return OnClose(m);
        case plat::WM_ERASEBKGND: return 1;
        case plat::WM_ACTIVATEAPP: return OnActivateApp(m);
        case kWmCompacting: return OnCompacting();
        case plat::WM_NCHITTEST: return OnNcHitTest(m);
        case plat::WM_NCACTIVATE: return OnNcActivate(m);
        case plat::WM_NCLBUTTONDOWN: return OnNcLButtonDown(m);
        case plat::WM_NCLBUTTONUP: return OnNcLButtonUp(m);
        case plat::WM_NCLBUTTONDBLCLK: return OnNcLButtonDblClk();
        case kWmNcRButtonDown:
        case kWmNcRButtonUp:
        case plat::WM_RBUTTONUP: return OnRightButton();
        case kWmNcRButtonDblClk:
        case plat::WM_RBUTTONDBLCLK: return 1;
        case plat::WM_KEYDOWN: return OnKeyDown(m);
        case plat::WM_KEYUP: return 1;
        case plat::WM_CHAR:
        case kWmImeInterimChar: return OnChar(m);
        case plat::WM_SYSKEYDOWN: return OnSysKeyDown(m);
        case plat::WM_COMMAND: return OnCommand(m);
        case plat::WM_SYSCOMMAND: return OnSysCommand(m);
        case plat::WM_TIMER: return OnTimer(m);
        case plat::WM_MOUSEMOVE: return OnMouseMove(m);
        case plat::WM_LBUTTONDOWN: return OnLButtonDown(m);
        case plat::WM_LBUTTONUP: return OnLButtonUp(m);
        case plat::WM_LBUTTONDBLCLK:
        case kWmSyntheticDblClk: return OnLButtonDblClk(m);
        case plat::WM_QUERYNEWPALETTE:
        case plat::WM_PALETTECHANGED: return OnPalette(hwnd, message, wParam);
        case plat::MM_WOM_DONE: return OnWaveDone(m);
        case plat::WM_USER: return OnRunDeferred(m);
        case kWmOpenPosted: return OnOpenPosted(m);
        default: return m.Default();
    }
}
