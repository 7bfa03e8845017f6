/*
 * Holds one page object and its panels, paints the panels into the window, and routes mouse and
 * key input to them. Input goes first to a focus or capture panel, otherwise to the panel
 * hit-tested in page coordinates, which are window coordinates less the top inset. Child page
 * windows are listed without ownership, because the frame's open list owns every window.
 * QMCPageList::RemovePage unhooks a closing window from its parent, the page stack, the retained
 * list and the frame's current and active pointers before it drops the window. ClosePageWindow and
 * CloseChildPages build the closing walk on top of these pieces.
 */
#include "stage/QMCPageWindow.h"

#include <new>

#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPanel.h"

namespace {

// The conversion goes through QMCRect's assignment from a RECT.
QMCRect FromRECT(const plat::RECT& r) {
    QMCRect rect;
    rect = r;
    return rect;
}

}  // namespace

QMCPageWindow::QMCPageWindow() {
    // Child windows are also in the frame's open list, which owns them.
    m_Children.SetOwnsObjects(0);
}

QMCPageWindow::~QMCPageWindow() {
    if (m_Page != nullptr && m_Page->GetPageType() == QMCPageTypeId(KwPage::BASE_PAGE)) {
        // The base page is being replaced: the retained pages come back as
        // its children and every child that may close does.
        QMCPageList& retained = QMCFramePages::GetRetainedPageList();
        // Each retained page is taken off the list before it is re-added as a child, so the loop
        // ends once the list is empty. The window itself and pages that are already children are
        // not added again.
        while (QMCPageWindow* r = retained.GetHead()) {
            retained.RemovePage(r);
            if (r != this && HasChild(r) == 0) AddChildPage(r);
        }
        // Marks are cleared so that CloseChildPages(0) below closes these children instead of
        // moving marked ones back into the retained list.
        for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
            static_cast<QMCPageWindow*>(o)->ClearMarked();
        }
        CloseChildPages(0);
        QMCPageList& open = QMCFramePages::GetPageList();
        for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) p->SetStayOpen(0);
        // A base page draws into the main window, which outlives every page,
        // so there is no window of its own to destroy here.
        // What was playing for the page stops with it, and what it queued is dropped.
        StopPlayingMedia();
    }
    // Children that outlive this window (kept open) forget it as parent.
    for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
        auto* child = static_cast<QMCPageWindow*>(o);
        if (child->GetParentPage() == this) child->SetParentPage(nullptr);
    }
    // The child list owns nothing, so this only empties it and the child windows survive.
    m_Children.RemoveAll();
    // The window owns its page object and deletes it together with the page's panels.
    delete m_Page;
    m_Page = nullptr;
}

// ---- event-target slots ---------------------------------------------------------

void QMCPageWindow::GetDataPath(QMCString& path) {
    if (m_Page != nullptr) {
        m_Page->GetDataPath(path);
    } else {
        path = QMCString();
    }
}

// Gives no DC once the window handle is no longer a live window.
plat::HDC QMCPageWindow::GetDC() { return plat::IsWindow(m_Hwnd) ? plat::GetDC(m_Hwnd) : nullptr; }

// ReleaseDC returns 1 when the DC was released, and that is mapped to the flag.
QMCFlag QMCPageWindow::ReleaseDC(plat::HDC dc) { return plat::ReleaseDC(m_Hwnd, dc) == 1 ? 1 : 0; }

QMCCanvas* QMCPageWindow::GetCanvas() {
    if (m_Hwnd == nullptr || !plat::IsWindow(m_Hwnd)) return nullptr;
    // The canvas origin is moved up by the top inset so that panels can draw in page coordinates.
    // The caller hands the canvas back through ReleaseCanvas, which deletes it. Null comes back
    // when the window is gone or allocation fails.
    return new (std::nothrow) QMCWindowCanvas(m_Hwnd, 0, -GetTopInset());
}

QMCFlag QMCPageWindow::ReleaseCanvas(QMCCanvas* canvas) {
    delete canvas;
    return 1;
}

QMCFlag QMCPageWindow::Destroy() {
    if (m_Page == nullptr) return 1;
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        // The walk stops at the first closed panel, as the key and mouse walks below also do.
        if (p->IsClosed()) break;
        p->Destroy();
    }
    return 1;
}

QMCEventTarget* QMCPageWindow::GetPageTarget() { return m_Page; }

QMCRect QMCPageWindow::GetRectInParent() {
    QMCRect rect;
    if (m_Hwnd == nullptr) return rect;
    plat::RECT r{};
    plat::GetWindowRect(m_Hwnd, &r);
    plat::HWND parent = plat::GetParent(m_Hwnd);
    // Only a window with the child style is converted into its parent's client coordinates. A
    // window at screen (300,200) whose parent's client area starts at screen (100,50) becomes
    // (200,150) with the same size, while a non-child window keeps screen coordinates.
    if (parent != nullptr && (plat::GetWindowLongA(m_Hwnd, plat::GWL_STYLE) & plat::WS_CHILD) != 0) {
        plat::POINT topLeft{r.left, r.top};
        plat::ScreenToClient(parent, &topLeft);
        r = plat::RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
    }
    rect = r;
    return rect;
}

// ---- placement ----------------------------------------------------------------------

void QMCPageWindow::GetOrigin(QMCPoint& point) {
    point = m_Page != nullptr ? m_Page->GetOrigin() : QMCPoint();
}

// The client origin is taken to the screen, then into the other window's client area. With no
// other window the result stays in screen coordinates.
void QMCPageWindow::MapOriginTo(QMCPoint& point, QMCPageWindow* other) {
    plat::POINT p{0, 0};
    plat::ClientToScreen(m_Hwnd, &p);
    if (other != nullptr) plat::ScreenToClient(other->GetHwnd(), &p);
    point = QMCPoint(p.x, p.y);
}

QMCPoint QMCPageWindow::MapClientPointTo(const QMCPoint& point, QMCPageWindow& other) {
    plat::POINT p{point.x, point.y};
    plat::HWND theirs = other.GetHwnd();
    if (m_Hwnd != nullptr && theirs != nullptr) {
        plat::ClientToScreen(m_Hwnd, &p);
        plat::ScreenToClient(theirs, &p);
    } else {
        const QMCRect a = GetRectInParent();
        const QMCRect b = other.GetRectInParent();
        p.x += a.left - b.left;
        p.y += a.top - b.top;
    }
    return QMCPoint(p.x, p.y);
}

void QMCPageWindow::GetPlacement(const QMCSize& size, plat::RECT& rect) {
    (void)size;
    rect = plat::RECT{0, 0, 0, 0};
}

// ---- painting -------------------------------------------------------------------------

QMCFlag QMCPageWindow::Redraw() { return RedrawRect(nullptr); }

QMCFlag QMCPageWindow::RedrawRect(QMCCanvas* canvas) { return Paint(canvas, 1); }

// Without a canvas, BeginPaint/EndPaint validates the pending update region and yields its
// rectangle. A non-empty one tells the frame the page has been shown.
QMCFlag QMCPageWindow::Paint(QMCCanvas* canvas, QMCFlag flag) {
    QMCRect area;
    if (canvas != nullptr) {
        area = canvas->GetRect();
    } else {
        plat::PAINTSTRUCT ps;
        plat::BeginPaint(m_Hwnd, &ps);
        plat::EndPaint(m_Hwnd, &ps);
        area = FromRECT(ps.rcPaint);
        if (!area.IsEmpty()) QMCFramePages::TellPageShown(GetPageId(), this);
    }
    if (area.IsEmpty()) return 1;
    return PaintRect(canvas, area, flag);
}

// The area is moved from window coordinates into page coordinates and then clipped per panel into
// that panel's content coordinates. With a top inset of 20, the rectangle (0,20,640,100) becomes
// (0,0,640,80). A panel at (100,0,300,200) scrolled to (0,50) gets the clip (100,0,300,80), moved
// by (-100,50) to (0,50,200,130).
QMCFlag QMCPageWindow::PaintRect(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag) {
    if (m_Page == nullptr) return 1;
    QMCRect area = rect;
    area.Offset(0, -GetTopInset());
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        const QMCRect& panelRect = p->GetRect();
        if (panelRect.Intersects(area) == 0) continue;
        QMCRect clip = panelRect;
        clip.IntersectWith(area);
        if (clip.IsEmpty()) continue;
        const QMCPoint scroll = p->GetScrollPosition();
        clip.Offset(-panelRect.left + scroll.x, -panelRect.top + scroll.y);
        const std::int32_t dx = -panelRect.left + scroll.x;
        const std::int32_t dy = -panelRect.top + scroll.y;
        if (canvas != nullptr) canvas->OffsetOrigin(dx, dy);
        // A panel that fails to draw ends the paint with 0, and the panels after it are not drawn.
        if (p->Draw(canvas, &clip, flag) == 0) return 0;
        if (canvas != nullptr) canvas->OffsetOrigin(-dx, -dy);
    }
    return 1;
}

// ---- input ----------------------------------------------------------------------------

QMCPanel* QMCPageWindow::PanelAt(const QMCPoint& point) {
    if (m_Page == nullptr) return nullptr;
    QMCPoint inset = point;
    // The shifted y is narrowed to 16 bits, which is the range of the point type used for hit
    // tests.
    inset.y = static_cast<std::int16_t>(inset.y - GetTopInset());
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        // The first panel in list order that reports a hit wins, even where panels overlap.
        if (p->HitTest(inset) != 0) return p;
    }
    return nullptr;
}

QMCFlag QMCPageWindow::SendButtonToPanel(QMCPoint& point, QMCFlag (QMCPanel::*handler)(QMCPoint&)) {
    // A capture panel receives every button event wherever the pointer is, so a drag that leaves
    // the panel still ends on it.
    if (m_CapturePanel != nullptr) {
        (m_CapturePanel->*handler)(point);
        return 1;
    }
    plat::RECT update{};
    // Any pending paint is finished before the panel under the pointer handles the button.
    if (m_Hwnd != nullptr && plat::GetUpdateRect(m_Hwnd, &update, 0)) plat::UpdateWindow(m_Hwnd);
    if (QMCPanel* p = PanelAt(point)) (p->*handler)(point);
    return 1;
}

QMCFlag QMCPageWindow::OnLButtonDown(QMCPoint point) { return SendButtonToPanel(point, &QMCPanel::OnMouseDown); }

QMCFlag QMCPageWindow::OnLButtonUp(QMCPoint point) { return SendButtonToPanel(point, &QMCPanel::OnClick); }

// A double click ignores capture and always goes to the panel under the pointer.
QMCFlag QMCPageWindow::OnLButtonDblClk(QMCPoint point) {
    if (QMCPanel* p = PanelAt(point)) p->OnDoubleClick(point);
    return 1;
}

QMCFlag QMCPageWindow::IsPanelOfPage(QMCPanel* panel) {
    if (panel == nullptr || m_Page == nullptr) return 0;
    // Membership in the page's panel list guards the remembered panels, which may have come from a
    // page that has since been replaced.
    return m_Page->GetPanels().FindNode(panel) != nullptr ? 1 : 0;
}

QMCFlag QMCPageWindow::OnMouseMove(QMCPoint point) {
    if (m_CapturePanel != nullptr) {
        m_CapturePanel->OnMouseMove(point);
        return 1;
    }
    if (m_Page == nullptr) return 1;
    QMCPoint inset = point;
    inset.y = static_cast<std::int16_t>(inset.y - GetTopInset());
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        if (p->IsClosed()) return 1;
        if (p->HitTest(inset) == 0) continue;
        // When the pointer moves onto another panel, the old rollover panel is reset (if it still
        // belongs to the page) and the new one is told through Slot43. The move itself is then
        // passed on.
        if (p != m_RollOverPanel) {
            if (m_RollOverPanel != nullptr && IsPanelOfPage(m_RollOverPanel)) m_RollOverPanel->ResetRollOver();
            m_RollOverPanel = p;
            p->Slot43();
        }
        p->OnMouseMove(point);
        return 1;
    }
    // With no panel under the pointer the cursor goes back to the arrow. A closed panel reached
    // earlier ends the walk with the cursor unchanged.
    QMCFramePages::SetCursorByName("Arrow");
    return 1;
}

// Panels open in list order, and the first one that fails stops the walk with 0, leaving the
// cursor unrefreshed.
QMCFlag QMCPageWindow::Open() {
    if (m_Page == nullptr) return 0;
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        if (p->OnOpen() == 0) return 0;
    }
    QMCFramePages::RefreshCursor();
    return 1;
}

QMCFlag QMCPageWindow::QueryAt(QMCPoint point) {
    QMCPanel* p = PanelAt(point);
    return p != nullptr ? p->Slot32() : 0;
}

QMCFlag QMCPageWindow::OnKey(QMCKeyMessage& key) {
    // Keys go to the focus panel first, then to the capture panel, and otherwise to every panel up
    // to the first closed one.
    if (m_FocusPanel != nullptr) {
        m_FocusPanel->OnKey(key);
        return 1;
    }
    if (m_CapturePanel != nullptr) {
        m_CapturePanel->OnKey(key);
        return 1;
    }
    if (m_Page == nullptr) return 1;
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        if (p->IsClosed()) break;
        p->OnKey(key);
    }
    return 1;
}

QMCFlag QMCPageWindow::ResetRollOver() {
    if (m_RollOverPanel != nullptr && IsPanelOfPage(m_RollOverPanel)) m_RollOverPanel->ResetRollOver();
    m_RollOverPanel = nullptr;
    return 1;
}

// ---- page and panels --------------------------------------------------------------------

std::uint32_t QMCPageWindow::GetPageId() const { return m_Page != nullptr ? m_Page->GetPageId() : 0; }

void QMCPageWindow::GetPageName(QMCString& name) const {
    name = m_Page != nullptr ? QMCString(m_Page->GetName()) : QMCString();
}

std::int32_t QMCPageWindow::GetTemplateIdValue() const { return m_Page != nullptr ? m_Page->GetTemplateIdValue() : 0; }

QMCPageTypeId QMCPageWindow::GetPageType() const {
    return m_Page != nullptr ? m_Page->GetPageType() : QMCPageTypeId(KwPage::NULL_PAGE);
}

// There is no duplicate check here, so callers test HasChild first.
QMCFlag QMCPageWindow::AddChildPage(QMCPageWindow* child) {
    if (child == nullptr) return 0;
    return m_Children.AddTail(child);
}

// The page becomes only this window's child: it is added here, taken off the retained list and off
// every other open window's child list, then reparented.
void QMCPageWindow::AdoptPage(QMCPageWindow* page) {
    if (page == nullptr || page == this) return;
    if (HasChild(page) == 0) AddChildPage(page);
    QMCFramePages::GetRetainedPageList().RemovePage(page);
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p != this && p != page) p->RemoveChildPage(page);
    }
    page->Reparent(this);
}

void QMCPageWindow::AdoptPageStack() {
    QMCPageStack& stack = QMCFramePages::GetPageStack();
    for (QMCPageWindow* y = stack.GetHead(); y != nullptr; y = stack.GetNext(y)) AdoptPage(y);
}

QMCFlag QMCPageWindow::RemoveChildPage(QMCPageWindow* child) {
    if (child == nullptr) return 0;
    // Ownership is switched off around the removal so that removing a child never deletes the
    // window, and the previous setting is then restored.
    const QMCFlag owns = m_Children.GetOwnsObjects();
    m_Children.SetOwnsObjects(0);
    const QMCFlag removed = m_Children.Remove(child);
    m_Children.SetOwnsObjects(owns);
    return removed;
}

QMCFlag QMCPageWindow::HasChild(QMCPageWindow* child) const {
    return child != nullptr && m_Children.FindNode(child) != nullptr ? 1 : 0;
}

QMCFlag QMCPageWindow::HasClosableChild() {
    for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
        if (static_cast<QMCPageWindow*>(o)->ClosesOnParentClick() != 0) return 1;
    }
    return 0;
}

QMCPanel* QMCPageWindow::FindPanelById(std::int32_t id) { return m_Page != nullptr ? m_Page->FindPanelById(id) : nullptr; }

// The old page is returned for the caller to dispose of. The rollover panel is forgotten because
// it belonged to the old page's panels.
QMCPage* QMCPageWindow::SetPage(QMCPage* page) {
    QMCPage* old = m_Page;
    m_Page = page;
    if (page != nullptr) {
        QMCPanelList& panels = page->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) p->SetPageObject(page);
    }
    m_RollOverPanel = nullptr;
    return old;
}

QMCFlag QMCPageWindow::CreatePanels() {
    m_PanelsFailed = 0;
    if (m_Page == nullptr) return 0;
    // The step object reports a set-up failure for this page when a panel cannot be created.
    const QMCPageStep step(m_Page);
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        p->BindPage(this);
        // The first panel that fails stops creation, marks the window with m_PanelsFailed, and
        // returns whatever the debug failure report returns.
        if (p->Create() == 0) {
            m_PanelsFailed = 1;
            step.SetUpFailed(GetPageId());
            return plat::debug::Fail(plat::debug::Channel::Pages, "page %u: panel %d not created", GetPageId(),
                                     static_cast<int>(p->GetId()));
        }
    }
    return 1;
}

void QMCPageWindow::SetCapturePanel(QMCPanel* panel) {
    // Mouse capture is taken for this window, and the panel becomes the one receiving button and
    // move events until ReleaseCapturePanel.
    if (m_Hwnd != nullptr) plat::SetCapture(m_Hwnd);
    m_CapturePanel = panel;
    QMCFramePages::SetCaptureObject(this);
}

void QMCPageWindow::ReleaseCapturePanel() {
    if (m_CapturePanel != nullptr) m_CapturePanel->ClearCaptureObject();
    m_CapturePanel = nullptr;
}

void QMCPageWindow::SetFocus(QMCDisplayObject* object) {
    if (m_FocusPanel != nullptr) {
        QMCDisplayObject* old = m_FocusPanel->GetFocusObject();
        // The old focus object loses focus only when it is not the one being focused again.
        if (old != nullptr && old != object) old->OnKillFocus();
    }
    QMCPanel* panel = object != nullptr ? static_cast<QMCPanel*>(object->GetPanel()) : nullptr;
    m_FocusPanel = panel;
    if (panel != nullptr) panel->SetFocusObject(object);
    // Keyboard focus is cleared first and then set to this window, so the window receives focus
    // messages even if it already had focus.
    plat::SetFocus(nullptr);
    if (m_Hwnd != nullptr) plat::SetFocus(m_Hwnd);
}

void QMCPageWindow::KillFocus() {
    plat::SetFocus(nullptr);
    if (m_FocusPanel != nullptr) m_FocusPanel->SetFocusObject(nullptr);
    m_FocusPanel = nullptr;
}

// Clears whichever of the focus, capture and rollover pointers refer to the panel, so that none of
// them outlives it.
void QMCPageWindow::ForgetPanel(QMCPanel* panel) {
    if (panel == nullptr) return;
    if (m_FocusPanel == panel) m_FocusPanel = nullptr;
    if (m_CapturePanel == panel) m_CapturePanel = nullptr;
    if (m_RollOverPanel == panel) m_RollOverPanel = nullptr;
}

QMCDisplayObject* QMCPageWindow::GetFocusObject() {
    return m_FocusPanel != nullptr ? m_FocusPanel->GetFocusObject() : nullptr;
}

// The template's page size is used when it is non-zero, then a single panel's size, and otherwise
// the largest right and bottom edges. Panels (0,0,200,100) and (150,80,400,300) give 400x300.
void QMCPageWindow::GetSize(QMCSize& size) {
    size = QMCSize();
    if (m_Page == nullptr) return;
    if (QMCTemplateStore* store = PageTemplateStore()) {
        if (QMCTemplateDef* def = store->FindTemplate(m_Page->GetTemplateIdValue())) size = def->m_PageSize;
    }
    if (size.width != 0 || size.height != 0) return;
    QMCPanelList& panels = m_Page->GetPanels();
    if (panels.GetCount() == 1) {
        QMCPanel* only = panels.GetHead();
        QMCRect r = only->GetRect();
        size = QMCSize(r.Width(), r.Height());
        return;
    }
    std::int32_t right = 0, bottom = 0;
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        if (p->GetRect().right > right) right = p->GetRect().right;
        if (p->GetRect().bottom > bottom) bottom = p->GetRect().bottom;
    }
    size = QMCSize(right, bottom);
}

void QMCPageWindow::UpdateChildPageFlags() {
    if (m_Page == nullptr) return;
    QMCPanelList& panels = m_Page->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) p->RefreshPageCloseIfClicked();
}

// ---- closing ----------------------------------------------------------------------------

void QMCPageWindow::CloseChildPages(QMCFlag all) {
    if (m_Children.IsEmpty()) return;
    // Walk a snapshot: closing a child takes it out of this list (and may
    // close others), so each child is looked at once and only while it is
    // still a child. A child that cannot be closed is never retried, so the
    // walk always ends.
    std::vector<QMCPageWindow*> children;
    for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
        children.push_back(static_cast<QMCPageWindow*>(o));
    }
    for (QMCPageWindow* child : children) {
        if (HasChild(child) == 0 || QMCFramePages::IsPageOpen(child) == 0) continue;
        // Without `all`, a child that does not close on a parent click stays open, but its own
        // click-closing children are closed.
        if (all == 0 && child->ClosesOnParentClick() == 0) {
            child->CloseChildPages(0);
            continue;
        }
        // A marked child is not closed: its children all close, and it is moved from this list to
        // the retained list.
        if (child->IsMarked() != 0) {
            child->CloseChildPages(1);
            RemoveChildPage(child);
            QMCPageList& retained = QMCFramePages::GetRetainedPageList();
            if (retained.Contains(child) == 0) retained.AddTail(child);
            continue;
        }
        // The child leaves this list before it is closed, so the removal that follows does not
        // find it here again.
        RemoveChildPage(child);
        ClosePageWindow(child);
    }
}

// Only children whose template page type is CHILD_PAGE are closed. Without `all`, only those that
// close on a parent click are closed.
void QMCPageWindow::CloseChildPagesOfChildType(QMCFlag all) {
    std::vector<QMCPageWindow*> children;
    for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
        children.push_back(static_cast<QMCPageWindow*>(o));
    }
    for (QMCPageWindow* child : children) {
        if (HasChild(child) == 0) continue;
        if (all == 0 && child->ClosesOnParentClick() == 0) continue;
        QMCPageTypeId type;
        if (QMCTemplateStore* store = PageTemplateStore()) store->GetPageType(type, child->GetTemplateIdValue());
        if (type != QMCPageTypeId(KwPage::CHILD_PAGE)) continue;
        RemoveChildPage(child);
        ClosePageWindow(child);
    }
}

// The closing flag is set only when it was not already set, so a nested call leaves it to the
// outermost call to clear. Each panel closes its own child pages before the window leaves the
// frame.
void ClosePageWindow(QMCPageWindow* window) {
    if (window == nullptr || QMCFramePages::IsPageOpen(window) == 0) return;
    const QMCFlag wasClosing = QMCFramePages::IsClosingPages();
    if (wasClosing == 0) QMCFramePages::SetClosingPages();
    if (QMCPage* page = window->GetPage()) {
        QMCPanelList& panels = page->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
            QMCFlag closed = 0;
            p->CloseChildPages(closed, 1);
        }
    }
    if (wasClosing == 0) QMCFramePages::ClearClosingPages();
    QMCFramePages::RemovePage(window);
}

// Returns the first match in open-list order, or null when no open page has that type.
QMCPageWindow* FindOpenPageByType(QMCPageTypeId type) {
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetPageType() == type) return p;
    }
    return nullptr;
}

// ---- page lists -------------------------------------------------------------------------

QMCPageList::~QMCPageList() { RemoveAllPages(); }

void QMCPageList::RemoveAllPages() {
    while (QMCPageWindow* p = GetHead()) {
        // The loop stops when a removal fails, so a page that cannot be removed cannot keep it
        // spinning.
        if (RemovePage(p) == 0) break;
    }
}

// A list that does not own its windows just drops the entry. An owning list first unhooks the
// window from the stack, the retained list, its parent, its children and the frame's page and
// capture pointers.
QMCFlag QMCPageList::RemovePage(QMCPageWindow* page) {
    if (page == nullptr || FindNode(page) == nullptr) return 0;
    if (GetOwnsObjects() == 0) return QMCObList::Remove(page);

    if (page->IsRetained() != 0) {
        QMCFramePages::GetPageStack().RemovePage(page);
        QMCPageList& retained = QMCFramePages::GetRetainedPageList();
        if (&retained != this) retained.RemovePage(page);
    }
    QMCPageWindow* parent = page->GetParentPage();
    // Stacked pages whose parent was this page are handed to its parent, unless this page is
    // retained.
    if (parent != nullptr && parent != page && QMCFramePages::IsValidPage(parent) != 0) {
        parent->RemoveChildPage(page);
        if (page->IsRetained() == 0) {
            QMCPageStack& stack = QMCFramePages::GetPageStack();
            for (QMCPageWindow* s = stack.GetHead(); s != nullptr; s = stack.GetNext(s)) {
                if (s->GetParentPage() == page) parent->AdoptPage(s);
            }
        }
    }
    // Children that stay open no longer have this window as their parent.
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p != page && p->GetParentPage() == page) p->SetParentPage(nullptr);
    }
    page->SetClosing();
    if (page->GetCapturePanel() != nullptr || QMCFramePages::GetCaptureObject() == page) {
        QMCFramePages::ReleaseCaptureObject();
    }
    if (QMCFramePages::GetCurrentPage() == page) QMCFramePages::SetCurrentPage(nullptr);
    if (QMCFramePages::GetActivePage() == page) QMCFramePages::SetActivePage(nullptr);
    if (QMCFramePages::GetSavedCurrentPage() == page) QMCFramePages::SaveCurrentPage(nullptr);
    if (QMCFramePages::GetSavedActivePage() == page) QMCFramePages::SaveActivePage(nullptr);
    const QMCFlag removed = QMCObList::Remove(page);
    // Only removal from the frame's open list refreshes the child-page flags.
    if (removed != 0 && this == &open) QMCFramePages::UpdateChildPageFlags();
    return removed;
}

// Ownership is switched off before the stack is emptied, so its windows are never deleted here.
QMCPageStack::~QMCPageStack() {
    SetOwnsObjects(0);
    QMCObList::RemoveAll();
}

QMCFlag QMCPageStack::RemovePage(QMCPageWindow* page) {
    // Ownership is switched off before each removal, so removing a window never deletes it.
    SetOwnsObjects(0);
    return QMCObList::Remove(page);
}

// ---- pop-up opening styles ----------------------------------------------------------------

namespace {
const char* const kPopupTransitionNames[] = {"none", "zoom"};
const std::int32_t kPopupTransitionValues[] = {0, 1, 100};
}  // namespace

// Only indexes 0 and 1 are valid. Any other index gives value 0 and an empty name.
void GetPopupTransition(std::int32_t index, std::int32_t& value, QMCString& name) {
    if (index < 0 || index >= 2) {
        value = 0;
        name = QMCString();
        return;
    }
    value = kPopupTransitionValues[index];
    name = QMCString(kPopupTransitionNames[index]);
}

// An unknown name maps to index 0, the same as "none".
std::int32_t FindPopupTransition(const QMCBaseString& name) {
    for (std::int32_t i = 0; i < 2; ++i) {
        if (name.IsEqual(QMCBaseString(kPopupTransitionNames[i]))) return i;
    }
    return 0;
}
