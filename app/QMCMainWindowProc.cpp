#include "app/QMCMainWindowProc.h"

#include "app/QMCAppHooks.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageWindowService.h"
#include "core/QMCMemoryGuard.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/windows.h"

namespace {

QMCMainWindowState g_State;

constexpr plat::WPARAM kScMaximize = 0xF030;
constexpr plat::WPARAM kScRestore = 0xF120;
constexpr plat::UINT kVkF4 = 0x73;
constexpr plat::UINT kVkF24 = 0x87;
constexpr plat::DWORD kCompactingInterval = 30000;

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

QMCPageWindow* CaptureObject() { return Frame() != nullptr ? Frame()->m_CaptureObject : nullptr; }

void ReleaseCaptureObject() {
    if (Frame() != nullptr && Frame()->m_CaptureObject != nullptr) Frame()->ReleaseCaptureObject();
}

void StopAllMedia(QMCFlag rewind) {
    if (GetAppHooks().stopAllMedia != nullptr) GetAppHooks().stopAllMedia(rewind);
}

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
    plat::HWND previous = plat::SetCapture(hwnd);
    plat::LRESULT code = plat::HTNOWHERE;
    plat::MSG msg;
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
    if (previous != nullptr && plat::IsWindow(previous)) {
        plat::SetCapture(previous);
    } else {
        plat::ReleaseCapture();
    }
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
    plat::HWND previous = plat::SetCapture(hwnd);
    plat::MSG msg;
    while (plat::GetMessageA(&msg, hwnd, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST)) {
        if (msg.message != plat::WM_MOUSEMOVE && msg.message != plat::WM_LBUTTONUP) continue;
        plat::DrawFocusRect(screen, &outline);  // erase
        plat::POINT pt{LowWord(msg.lParam), HighWord(msg.lParam)};
        plat::ClientToScreen(hwnd, &pt);
        outline = start;
        plat::OffsetRect(&outline, pt.x - origin.x, pt.y - origin.y);
        if (msg.message == plat::WM_LBUTTONUP) break;
        plat::DrawFocusRect(screen, &outline);
    }
    if (msg.message == plat::WM_QUIT) plat::PostQuitMessage(static_cast<int>(msg.wParam));
    if (previous != nullptr && plat::IsWindow(previous)) {
        plat::SetCapture(previous);
    } else {
        plat::ReleaseCapture();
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
    if (frame->m_BusyStart > frame->m_BusyEnd) frame->m_BusyStart = 0;
    return false;
}

QMCFlag HandleMainWindowActivation(plat::HWND window, std::int32_t code, QMCFlag flag, std::int32_t value,
                                   QMCFlag stopMedia) {
    QMCAppHooks& hooks = GetAppHooks();
    switch (code) {
        case 0: {  // the application
            const QMCFlag wasActive = g_State.appActive;
            g_State.appActive = flag != 0 ? 1 : 0;
            SetIdleEnabled(g_State.appActive);
            if (flag != 0 && wasActive == 0) g_State.skipActivationClick = 1;
            QMCMainFrame* frame = Frame();
            if (flag == 0) {
                if (frame != nullptr) frame->SetBusyCount(0);
                if (stopMedia != 0) StopAllMedia(0);
                if (hooks.fireFrameEvent != nullptr) hooks.fireFrameEvent("on_deactivateapp");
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
                if (hooks.fireFrameEvent != nullptr) hooks.fireFrameEvent("on_activateapp");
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
                frame->m_CurrentPage = page;
            }
            if (g_State.lastActivateState == plat::WA_CLICKACTIVE) {
                plat::POINT cursor{};
                plat::GetCursorPos(&cursor);
                plat::ScreenToClient(window, &cursor);
                if (CanActivate(page) && AcceptsActivation(page, cursor.x, cursor.y)) {
                    if (frame != nullptr) frame->m_ActivePage = page;
                } else if (IsMainWindow(window)) {
                    plat::DefWindowProcA(window, plat::WM_ACTIVATE, g_State.lastActivateState, value);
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
            if (IsMainWindow(window)) plat::DefWindowProcA(window, plat::WM_ACTIVATE, g_State.lastActivateState, value);
            return 1;
        }
        default: {  // the focus
            if (Frame() != nullptr && hooks.caretFocus != nullptr) {
                hooks.caretFocus(window, flag);
                return 1;
            }
            plat::DefWindowProcA(window, flag != 0 ? plat::WM_SETFOCUS : plat::WM_KILLFOCUS,
                                 static_cast<plat::WPARAM>(value), 0);
            return 1;
        }
    }
}

void OnWindowClosing(plat::HWND window) {
    if (GetAppHooks().caretForget != nullptr) GetAppHooks().caretForget(window);
    if (IsMainWindow(window)) {
        // The help system closes with the main window.
        QMCMainFrame* frame = QMCMainFrame::Get();
        plat::WinHelpA(window, frame != nullptr ? frame->GetHelpFile().CStr() : nullptr, plat::HELP_QUIT, 0);
        QMCMainFrame::SetMainWindow(nullptr);
        plat::PostQuitMessage(0);
        return;
    }
    if (window != nullptr && window == QMCMainFrame::GetSplashWindow()) return;
    if (GetAppHooks().fireFrameEvent != nullptr) GetAppHooks().fireFrameEvent("on_close");
}

plat::LRESULT MainWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    QMCAppHooks& hooks = GetAppHooks();
    switch (message) {
        case plat::WM_CREATE:
            if (hooks.attachWindowObject != nullptr) hooks.attachWindowObject(hwnd, lParam);
            return 0;
        case plat::WM_DESTROY:
            // Without a window object the closing notice is sent here.
            if (hooks.destroyWindowObject == nullptr || hooks.destroyWindowObject(hwnd) == 0) OnWindowClosing(hwnd);
            return 0;
        case plat::WM_MOVE: {
            QMCPageWindowService& pages = PageWindows();
            if (IsMainWindow(hwnd)) {
                for (QMCPageWindow* page : pages.OpenPages()) pages.Move(page, hwnd);
            } else if (QMCPageWindow* page = FindPageWindow(hwnd)) {
                pages.Move(page, hwnd);
            }
            return 1;
        }
        case plat::WM_ENABLE: {
            // The main window's state spreads to the other page windows.
            if (IsMainWindow(hwnd)) {
                QMCPageWindowService& pages = PageWindows();
                for (QMCPageWindow* page : pages.OpenPages()) {
                    plat::HWND handle = pages.GetWindow(page);
                    if (handle == nullptr || handle == hwnd) continue;
                    plat::EnableWindow(handle, wParam != 0 ? 1 : 0);
                    if (Frame() != nullptr && Frame()->m_ActivePage == page) ActivationChanged(page);
                }
            }
            break;
        }
        case plat::WM_ACTIVATE:
            if (HighWord(static_cast<plat::LPARAM>(wParam)) != 0) break;  // being minimised
            g_State.lastActivateState = wParam & 0xFFFF;
            HandleMainWindowActivation(hwnd, 2, (wParam & 0xFFFF) != plat::WA_INACTIVE ? 1 : 0,
                                       static_cast<std::int32_t>(lParam), 1);
            return 0;
        case plat::WM_SETFOCUS:
        case plat::WM_KILLFOCUS:
            HandleMainWindowActivation(hwnd, 3, message == plat::WM_SETFOCUS ? 1 : 0, static_cast<std::int32_t>(wParam),
                                       1);
            return 0;
        case plat::WM_PAINT: {
            QMCPageWindow* page = FindPageWindow(hwnd);
            if (page != nullptr) {
                PageWindows().Redraw(page);
            } else {
                plat::PAINTSTRUCT ps;
                plat::BeginPaint(hwnd, &ps);
                plat::EndPaint(hwnd, &ps);
            }
            return 1;
        }
        case plat::WM_CLOSE: {
            QMCPageWindow* page = FindPageWindow(hwnd);
            if (page != nullptr) {
                PageWindows().Close(page, IsMainWindow(hwnd) ? 1 : 0);
            } else if (IsMainWindow(hwnd) && page == nullptr) {
                // A main window that shows no page (no start page yet) has
                // nothing to veto its closing: it closes itself.
                plat::DestroyWindow(hwnd);
            }
            return 1;
        }
        case plat::WM_ERASEBKGND:
            return 1;
        case plat::WM_ACTIVATEAPP:
            HandleMainWindowActivation(hwnd, 0, static_cast<QMCFlag>(wParam & 0xFFFF), LowWord(lParam), 1);
            return 0;
        case kWmCompacting: {
            const plat::DWORD now = plat::GetTickCount();
            if (now - g_State.lastCompacting > kCompactingInterval) {
                LowMemoryHandler();
                g_State.lastCompacting = now;
            }
            return 0;
        }
        case plat::WM_NCHITTEST: {
            if (!IsMainWindow(hwnd)) {
                if (QMCPageWindow* page = FindPageWindow(hwnd)) {
                    const plat::LRESULT code = PageWindows().HitTest(page, LowWord(lParam), HighWord(lParam));
                    if (code != 0) return code;
                }
            }
            break;
        }
        case plat::WM_NCACTIVATE:
            return HandleMainWindowActivation(hwnd, 1, static_cast<QMCFlag>(wParam != 0 ? 1 : 0), 0, 1);
        case plat::WM_NCLBUTTONDOWN: {
            g_State.swallowNextUp = 0;
            if (Busy() || MouseDisabled()) return 1;
            StopAllMedia(0);
            QMCPageWindow* page = FindPageWindow(hwnd);
            if (IsMainWindow(hwnd) || page == nullptr) break;
            if (CanActivate(page)) {
                if (Frame() != nullptr) Frame()->m_ActivePage = page;
                plat::SetFocus(hwnd);
            }
            if (static_cast<plat::LRESULT>(wParam) == plat::HTSYSMENU) {
                if (TrackSystemMenuBox(hwnd, page) == plat::HTSYSMENU) {
                    PageWindows().ClearMarked(page);
                    plat::SendMessageA(hwnd, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
                }
            } else if (static_cast<plat::LRESULT>(wParam) == plat::HTCAPTION) {
                return DragPageByCaption(hwnd, page, wParam, lParam);
            }
            return 0;
        }
        case plat::WM_NCLBUTTONUP: {
            if (g_State.swallowNextUp != 0) {
                g_State.swallowNextUp = 0;
                return 1;
            }
            if (Busy() || MouseDisabled()) return 1;
            if (IsMainWindow(hwnd) || FindPageWindow(hwnd) == nullptr) break;
            if (static_cast<plat::LRESULT>(wParam) == plat::HTSYSMENU) {
                plat::SendMessageA(hwnd, plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
            }
            return 0;
        }
        case plat::WM_NCLBUTTONDBLCLK:
            g_State.swallowNextUp = 1;
            return 1;
        case 0x00A4:  // WM_NCRBUTTONDOWN
        case 0x00A5:  // WM_NCRBUTTONUP
        case plat::WM_RBUTTONUP:
            g_State.swallowNextUp = 0;
            return 1;
        case 0x00A6:  // WM_NCRBUTTONDBLCLK
        case plat::WM_RBUTTONDBLCLK:
            return 1;
        case plat::WM_KEYDOWN: {
            QMCKeyMessage key(message, wParam, lParam);
            const plat::UINT vk = static_cast<plat::UINT>(wParam & 0xFFFF);
            QMCFlag consumed = 0;
            if (vk < '0' || vk > 96) {
                key.m_KeyCode = 0;
                if (vk >= plat::VK_F1 && vk <= kVkF24) key.m_FunctionKey = static_cast<std::int32_t>(vk) - 111;
                if (CaptureObject() != nullptr) consumed = PageKey(CaptureObject(), key);
            }
            if (consumed == 0) {
                key.m_KeyCode = static_cast<std::uint16_t>(vk);
                PageKey(FindPageWindow(hwnd), key);
            }
            return 1;
        }
        case plat::WM_KEYUP:
            return 1;
        case plat::WM_CHAR:
        case kWmImeInterimChar: {
            QMCKeyMessage key(message, wParam, lParam);
            key.m_Interim = g_State.imeInterim;
            g_State.imeInterim = message == kWmImeInterimChar ? 1 : 0;
            if (CaptureObject() != nullptr) {
                PageKey(CaptureObject(), key);
            } else {
                PageKey(FindPageWindow(hwnd), key);
            }
            return 1;
        }
        case plat::WM_SYSKEYDOWN:
            ReleaseCaptureObject();
            if ((wParam & 0xFFFF) == kVkF4 && (static_cast<std::uint32_t>(lParam) & (1u << 29)) != 0) {
                StopAllMedia(0);
                if (!IsMainWindow(hwnd)) {
                    plat::SendMessageA(QMCMainFrame::GetMainWindow(), plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
                    return 0;
                }
            }
            break;
        case plat::WM_COMMAND: {
            const auto id = static_cast<std::int32_t>(wParam & 0xFFFF);
            if ((id == kCmdPrint || id == kCmdPrinterSetup || id == kCmdCopyToClipboard) && hooks.menuCommand != nullptr) {
                hooks.menuCommand(id);
            }
            return 1;
        }
        case plat::WM_SYSCOMMAND: {
            ReleaseCaptureObject();
            const plat::WPARAM id = wParam;
            if (id == static_cast<plat::WPARAM>(kSysCmdAbout)) {
                RunDialog(kDlgAbout, hwnd, hooks.aboutDialogProc, 0);
                return 1;
            }
            if (id == static_cast<plat::WPARAM>(kSysCmdPrinterSetup)) {
                if (hooks.menuCommand != nullptr) hooks.menuCommand(kSysCmdPrinterSetup);
                return 1;
            }
            if ((id & 0xFFF0) == kScMaximize || (id & 0xFFF0) == kScRestore) g_State.swallowNextUp = 1;
            break;
        }
        case plat::WM_TIMER: {
            const QMCWindowMessage record = MessageRecord(message, wParam, lParam);
            if (Frame() != nullptr) Frame()->OnTimer(record);
            return 1;
        }
        case plat::WM_MOUSEMOVE: {
            if (g_State.appActive == 0 || Busy() || MouseDisabled()) return 1;
            QMCPageWindow* page = FindPageWindow(hwnd);
            // Moving from one page window to another: roll-overs catch up.
            QMCPageWindow* previous = FindPageWindow(g_State.lastMouseWindow);
            if (previous != nullptr && previous != page) {
                if (PageOpen(previous)) PageWindows().ResetRollOver(previous);
                if (page != nullptr && PageOpen(page)) PageWindows().MouseEnter(page);
            }
            g_State.lastMouseWindow = hwnd;
            PageMouse(CaptureObject() != nullptr ? CaptureObject() : page, message, lParam);
            plat::HWND active = plat::GetActiveWindow();
            if (active == nullptr) ReleaseCaptureObject();
            return 1;
        }
        case plat::WM_LBUTTONDOWN: {
            g_State.swallowNextUp = 0;
            if (Busy() || g_State.skipActivationClick != 0) return 1;
            if (!PassesBusyFilter(static_cast<plat::DWORD>(plat::GetMessageTime()))) return 1;
            if (MouseDisabled()) return 1;
            g_State.dblClickDelivered = 0;
            QMCPageWindow* page = FindPageWindow(hwnd);
            if (QMCMainFrame* frame = Frame()) {
                frame->m_MouseDownPoint = QMCPoint(static_cast<std::int16_t>(LowWord(lParam)),
                                                   static_cast<std::int16_t>(HighWord(lParam)));
                if (page != nullptr) {
                    frame->m_SavedCurrentPage = frame->m_CurrentPage;
                    if (CanActivate(page) && AcceptsActivation(page, LowWord(lParam), HighWord(lParam))) {
                        frame->m_ActivePage = page;
                    }
                    frame->m_CurrentPage = page;
                }
            }
            PageMouse(page, message, lParam);
            return 1;
        }
        case plat::WM_LBUTTONUP: {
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
            PageMouse(CaptureObject() != nullptr ? CaptureObject() : FindPageWindow(hwnd), message, lParam);
            return 1;
        }
        case plat::WM_LBUTTONDBLCLK:
        case kWmSyntheticDblClk: {
            g_State.swallowNextUp = 1;
            if (Busy()) return 1;
            if (g_State.upDelivered == 0 && !PassesBusyFilter(static_cast<plat::DWORD>(plat::GetMessageTime()))) {
                return 1;
            }
            if (MouseDisabled()) return 1;
            g_State.dblClickDelivered = 1;
            PageMouse(FindPageWindow(hwnd), plat::WM_LBUTTONDBLCLK, lParam);
            return 1;
        }
        case plat::WM_QUERYNEWPALETTE:
        case plat::WM_PALETTECHANGED:
            return OnPalette(hwnd, message, wParam);
        case plat::MM_WOM_DONE: {
            DispatchOneMouseMessage();
            const QMCWindowMessage record = MessageRecord(message, wParam, lParam);
            if (Frame() != nullptr) Frame()->ForwardToHook(record);
            return 1;
        }
        case plat::WM_USER: {
            // Only the frame's own queue is run: a stray WM_USER with another
            // value (or one arriving after shut-down) is ignored.
            QMCMainFrame* frame = Frame();
            if (frame != nullptr && frame->GetDeferredQueue() != nullptr &&
                reinterpret_cast<QMCObject*>(lParam) == frame->GetDeferredQueue()) {
                frame->RunDeferredActions();
            }
            return 1;
        }
        case kWmOpenPosted: {
            plat::MSG msg;
            while (plat::PeekMessageA(&msg, nullptr, plat::WM_MOUSEFIRST, plat::WM_MOUSELAST, plat::PM_REMOVE)) {
            }
            if (Frame() != nullptr) Frame()->ClearBusy();
            PageWindows().OpenPosted(lParam);
            return 1;
        }
        default:
            break;
    }
    return plat::DefWindowProcA(hwnd, message, wParam, lParam);
}
