// What the main window procedure and the main frame need of the page
// windows, which live in the pages layer above the framework. The pages
// layer implements it; the program registers it (core/QMCService.h).
//
// A page window travels as an opaque QMCPageWindow pointer here; every
// operation is one of the page window's own (mouse, keys, painting,
// activation, moving, closing).
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCObject.h"
#include "core/QMCService.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCEventTarget;
class QMCKeyMessage;
class QMCMainFrame;
class QMCPageWindow;

class QMCPageWindowService {
public:
    static constexpr const char* kServiceName = "page windows";
    virtual ~QMCPageWindowService() = default;

    // Opens the start page of the template store (start-up); 1 on success.
    virtual QMCFlag OpenStartPage(QMCMainFrame& frame) = 0;
    // The open page window whose window it is; null when none.
    virtual QMCPageWindow* FindByWindow(plat::HWND window) = 0;
    // The open page windows in list order.
    virtual std::vector<QMCPageWindow*> OpenPages() = 0;
    // Whether the page window is still in the frame's open list.
    virtual QMCFlag IsOpen(QMCPageWindow* page) = 0;
    // The main frame's current page window while it is still in the open
    // list (the event road runs its handlers); null otherwise.
    virtual QMCEventTarget* CurrentOpenPage() = 0;
    // The page window's own window.
    virtual plat::HWND GetWindow(QMCPageWindow* page) = 0;

    // WM_PAINT: repaints the page window.
    virtual void Redraw(QMCPageWindow* page) = 0;
    // Key operation; 1 when the page consumed the key.
    virtual QMCFlag Key(QMCPageWindow* page, QMCKeyMessage& key) = 0;
    // Mouse operations at a client point: message is WM_LBUTTONDOWN,
    // WM_LBUTTONUP, WM_LBUTTONDBLCLK or WM_MOUSEMOVE.
    virtual void Mouse(QMCPageWindow* page, plat::UINT message, std::int32_t x, std::int32_t y) = 0;
    // Non-client hit test at a screen point; 0 leaves it to the platform.
    virtual plat::LRESULT HitTest(QMCPageWindow* page, std::int32_t x, std::int32_t y) = 0;
    // The mouse left this page window for another / came onto it.
    virtual void ResetRollOver(QMCPageWindow* page) = 0;
    virtual void MouseEnter(QMCPageWindow* page) = 0;

    // Activation: whether it can be the active page, whether a click at a
    // client point may make it active, and its notice that its activation
    // changed.
    virtual QMCFlag CanActivate(QMCPageWindow* page) = 0;
    virtual QMCFlag AcceptsActivation(QMCPageWindow* page, std::int32_t x, std::int32_t y) = 0;
    virtual void ActivationChanged(QMCPageWindow* page) = 0;
    // The page window becomes the current page by the frame's rule (with one
    // page open, the page state goes back to 0 first).
    virtual void MakeCurrent(QMCPageWindow* page) = 0;

    // Caption drags of popup pages: the panels close their child pages (1
    // when any was closed), the notice before the drag, the drag outline
    // inset of its template (0: the platform moves the window).
    virtual QMCFlag CloseChildPages(QMCPageWindow* page, QMCFlag flag) = 0;
    virtual void BeginDrag(QMCPageWindow* page) = 0;
    virtual std::int32_t DragInset(QMCPageWindow* page) = 0;
    virtual void ClearMarked(QMCPageWindow* page) = 0;

    // WM_MOVE: the page window's move operation (the window that moved).
    virtual void Move(QMCPageWindow* page, plat::HWND movedWindow) = 0;
    // WM_CLOSE on the page window's window (the main window's when the flag
    // is set): closes it unless a handler vetoed the closing.
    virtual void Close(QMCPageWindow* page, QMCFlag isMainWindow) = 0;
    // WM_USER+1: opens a loaded page window when it is still waiting.
    virtual void OpenPosted(plat::LPARAM value) = 0;
    // The capture page window lets its capture panel go.
    virtual void ReleaseCapture(QMCPageWindow* page) = 0;

    // After busy work: the cursor catches up with the object under the
    // mouse (nothing while the frame is still busy).
    virtual void RefreshCursor() = 0;
    // The folder name of the current page's page object (the data path is
    // derived from it); empty when there is none.
    virtual QMCString CurrentPageDirectory() = 0;

    // The page history: the page id of the first open page window (0 when
    // none), and showing a page the way a script does.
    virtual std::uint32_t FirstPageId() = 0;
    virtual void GoToPage(std::uint32_t pageId, std::int32_t transition) = 0;
};

inline QMCPageWindowService& PageWindows() { return QMCService<QMCPageWindowService>::Get(); }
