// QMCPageWindow: the abstract base of the page-window classes. A page window
// shows one QMCPage (owned), owns its window handle (a base page uses the
// main window), keeps its child page windows, paints by asking each panel
// to draw its part, routes mouse and keyboard input to the panels and keeps
// the page's capture, focus and roll-over panels.
//
// QMCPageList is the main frame's list of open page windows (owning: its
// Remove unhooks the window from its parent and the page stack and deletes
// it); QMCPageStack is the same list not owning its members.
#pragma once

#include <cstdint>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "platform/win_types.h"
#include "script/QMCScriptTypeIds.h"

class QMCCanvas;
class QMCDisplayObject;
class QMCKeyMessage;
class QMCPage;
class QMCPanel;

class QMCPageWindow : public QMCEventTarget {
public:
    QMCPageWindow();
    ~QMCPageWindow() override;

    // ---- event-target slots ----------------------------------------------
    void GetDataPath(QMCString& path) override;
    plat::HDC GetDC() override;
    QMCFlag ReleaseDC(plat::HDC dc) override;
    QMCCanvas* GetCanvas() override;  // a window canvas moved down by the top inset
    QMCFlag ReleaseCanvas(QMCCanvas* canvas) override;
    std::int32_t GetKind() override { return kPageWindowKind; }
    QMCFlag Create() override = 0;
    QMCFlag Destroy() override;
    QMCEventTarget* GetPageTarget() override;

    // ---- page-window slots -----------------------------------------------
    virtual QMCFlag DrawFrame() { return 1; }
    virtual std::int32_t GetTopInset() { return 0; }
    virtual QMCFlag KeepsOwnPosition() { return 0; }
    virtual void GetOrigin(QMCPoint& point);
    virtual void MapOriginTo(QMCPoint& point, QMCPageWindow* other);
    // The window rectangle for a client area of the size (page classes place
    // their window); an empty rectangle here.
    virtual void GetPlacement(const QMCSize& size, plat::RECT& rect);
    virtual QMCFlag BindPage(QMCPage* page) {
        (void)page;
        return 1;
    }
    virtual QMCFlag Redraw();
    virtual QMCFlag RedrawRect(QMCCanvas* canvas);
    virtual QMCFlag Paint(QMCCanvas* canvas, QMCFlag flag);
    virtual QMCFlag PaintRect(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag);
    virtual QMCFlag OnBeginDrag() { return 1; }
    virtual QMCFlag OnMove(plat::HWND window) {
        (void)window;
        return 1;
    }
    virtual QMCFlag OnLButtonDown(QMCPoint point);
    virtual QMCFlag OnLButtonUp(QMCPoint point);
    virtual QMCFlag OnLButtonDblClk(QMCPoint point);
    virtual QMCFlag OnMouseMove(QMCPoint point);
    virtual std::int32_t NcHitTest(QMCPoint point) {
        (void)point;
        return 0;
    }
    virtual QMCFlag Open();
    virtual QMCFlag QueryAt(QMCPoint point);
    virtual QMCFlag CanActivate() { return 1; }
    // Whether a click at the client point may make this the active page.
    virtual QMCFlag AcceptsActivation(QMCPoint point) {
        (void)point;
        return 1;
    }
    // The page became or stopped being the active page (it may show its
    // focus state anew).
    virtual QMCFlag OnActivationChanged() { return 1; }
    virtual QMCFlag OnKey(QMCKeyMessage& key);
    virtual QMCFlag ClosesOnParentClick() { return m_StayOpen > 0 ? 0 : 1; }
    virtual QMCFlag IsMarked() { return m_Marked; }
    virtual QMCFlag IsRetained() { return m_Retained; }
    virtual std::int16_t GetTemplateWordA() { return m_TemplateWordA; }
    virtual std::int16_t GetTemplateWordB() { return m_TemplateWordB; }
    virtual QMCFlag OnMouseEnter() { return 1; }
    // Told after each pass of a dissolve on a page window before this one;
    // nothing to do, since the dissolve only draws into that window.
    virtual QMCFlag AfterDissolvePass(std::int32_t) { return 1; }
    virtual QMCFlag ResetRollOver();
    // Closes the child pages (all of them, else those that close when the
    // parent is clicked; marked ones are kept as retained pages).
    virtual void CloseChildPages(QMCFlag all);
    // The window's rectangle in its parent's client coordinates (a child
    // window) or on the screen; empty without a window.
    virtual QMCRect GetRectInParent();
    // Makes the window a child of another page window (framed pages move
    // their window under the new parent); records the parent here.
    virtual void Reparent(QMCPageWindow* parent) { m_Parent = parent; }

    // ---- non-virtual operations ------------------------------------------
    plat::HWND GetHwnd() const { return m_Hwnd; }
    void SetHwnd(plat::HWND hwnd) { m_Hwnd = hwnd; }
    QMCPage* GetPage() const { return m_Page; }
    std::uint32_t GetPageId() const;
    void GetPageName(QMCString& name) const;
    std::int32_t GetTemplateIdValue() const;
    QMCPageTypeId GetPageType() const;
    QMCObList& GetChildList() { return m_Children; }
    QMCPageWindow* GetParentPage() const { return m_Parent; }
    void SetParentPage(QMCPageWindow* parent) { m_Parent = parent; }
    QMCFlag AddChildPage(QMCPageWindow* child);
    QMCFlag RemoveChildPage(QMCPageWindow* child);
    QMCFlag HasChild(QMCPageWindow* child) const;
    QMCFlag HasChildPage(QMCPageWindow* child) const { return HasChild(child); }
    QMCFlag HasClosableChild();
    // Makes the page this window's child: it leaves the retained list and
    // every other page's child list, and its window moves under this one.
    void AdoptPage(QMCPageWindow* page);
    // Adopts every page of the frame's page stack but this one.
    void AdoptPageStack();
    QMCPanel* FindPanelById(std::int32_t id);
    // A point of this window's client area in the other window's client
    // coordinates: through the screen when both have a window, else by
    // their rectangles.
    QMCPoint MapClientPointTo(const QMCPoint& point, QMCPageWindow& other);
    // Binds another page object (its panels learn it); answers the old one.
    QMCPage* SetPage(QMCPage* page);
    QMCFlag CreatePanels();
    // Whether the last CreatePanels stopped at a panel that could not be
    // created (its own code has told the user why).
    QMCFlag PanelsFailed() const { return m_PanelsFailed; }
    QMCPanel* PanelAt(const QMCPoint& point);
    void SetCapturePanel(QMCPanel* panel);
    QMCPanel* GetCapturePanel() const { return m_CapturePanel; }
    void ReleaseCapturePanel();
    void SetFocus(QMCDisplayObject* object);
    void KillFocus();
    QMCDisplayObject* GetFocusObject();
    // The panel is going: the window no longer routes focus, capture or
    // roll-over to it.
    void ForgetPanel(QMCPanel* panel);
    void GetSize(QMCSize& size);
    void CloseChildWindows(QMCFlag all) { CloseChildPages(all); }
    void CloseChildPagesOfChildType(QMCFlag all);
    void SetMarked() { m_Marked = 1; }
    void ClearMarked() { m_Marked = 0; }
    void SetRetained(QMCFlag retained) { m_Retained = retained; }
    void SetClosing() { m_Closing = 1; }
    QMCFlag IsClosing() const { return m_Closing; }
    void SetStayOpen(std::int16_t value) { m_StayOpen = value; }
    std::int16_t GetStayOpen() const { return m_StayOpen; }
    void IncrementOpenPopupCount() { ++m_OpenPopupCount; }
    void DecrementOpenPopupCount() {
        if (m_OpenPopupCount > 0) --m_OpenPopupCount;
    }
    std::int32_t GetOpenPopupCount() const { return m_OpenPopupCount; }
    QMCFlag GetCloseVeto() const { return m_CloseVeto; }
    void SetCloseVeto(QMCFlag veto) { m_CloseVeto = veto; }
    QMCFlag IsCreating() const { return m_Creating; }
    QMCPanel* GetRollOverPanel() const { return m_RollOverPanel; }
    QMCPanel* GetFocusPanel() const { return m_FocusPanel; }
    // Tells every panel of the page whether the page has a closable child.
    void UpdateChildPageFlags();

protected:
    QMCFlag IsPanelOfPage(QMCPanel* panel);
    // A button press or release: to the capturing panel, else (after any
    // pending paint) to the panel under the point.
    QMCFlag SendButtonToPanel(QMCPoint& point, QMCFlag (QMCPanel::*handler)(QMCPoint&));

    QMCObList m_Children;
    QMCPageWindow* m_Parent = nullptr;
    QMCRect m_FrameRect;
    QMCPage* m_Page = nullptr;
    QMCPanel* m_CapturePanel = nullptr;
    plat::HWND m_Hwnd = nullptr;
    QMCFlag m_FirstRedraw = 1;
    QMCFlag m_Creating = 0;
    QMCFlag m_PanelsFailed = 0;
    QMCFlag m_FrameFlag = 0;
    std::int16_t m_TemplateWordA = 0;
    std::int16_t m_StayOpen = 0;
    QMCFlag m_Marked = 0;
    QMCFlag m_Retained = 0;
    std::int16_t m_TemplateWordB = 0;
    QMCPanel* m_FocusPanel = nullptr;
    QMCPanel* m_RollOverPanel = nullptr;
    QMCFlag m_CloseVeto = 0;
    QMCFlag m_Closing = 0;
    std::int32_t m_OpenPopupCount = 0;
};

// The main frame's list of open page windows (owning) and the page stack.
class QMCPageList : public QMCObList {
public:
    QMCPageList() = default;
    ~QMCPageList() override;
    QMCPageWindow* GetHead() { return static_cast<QMCPageWindow*>(QMCObList::GetHead()); }
    QMCPageWindow* GetTail() { return static_cast<QMCPageWindow*>(QMCObList::GetTail()); }
    QMCPageWindow* GetNext(QMCPageWindow* p) { return static_cast<QMCPageWindow*>(QMCObList::GetNext(p)); }
    QMCPageWindow* GetPrev(QMCPageWindow* p) { return static_cast<QMCPageWindow*>(QMCObList::GetPrev(p)); }
    QMCFlag AddTail(QMCPageWindow* p) { return QMCObList::AddTail(p); }
    // In an owning list: unhooks the window (page stack, retained list,
    // parent's children), marks it closing, lets the capture go and deletes
    // it. A list that does not own its pages only removes it.
    virtual QMCFlag RemovePage(QMCPageWindow* page);
    void RemoveAllPages();
    QMCFlag Contains(QMCPageWindow* page) const { return FindNode(page) != nullptr ? 1 : 0; }
};

class QMCPageStack : public QMCPageList {
public:
    QMCPageStack() { SetOwnsObjects(0); }
    ~QMCPageStack() override;
    QMCFlag RemovePage(QMCPageWindow* page) override;
};

// Closes a page window: its panels close their child pages (inside the
// frame's closing-pages bracket), then the open list removes and deletes it.
void ClosePageWindow(QMCPageWindow* window);
// The first open page window whose page type is the type; null when none.
QMCPageWindow* FindOpenPageByType(QMCPageTypeId type);
// The pop-up opening styles: "none" 0, "zoom" 1; value 0 and an empty name
// past the end.
void GetPopupTransition(std::int32_t index, std::int32_t& value, QMCString& name);
std::int32_t FindPopupTransition(const QMCBaseString& name);
