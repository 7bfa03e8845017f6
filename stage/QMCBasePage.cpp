/*
 * Implements the two page windows declared alongside: binding a page, placing it, creating its
 * window, and the first-redraw and open steps. The base page uses the main window as its own
 * window and resets the page origin to 0,0. The child page remembers the page that was current at
 * bind time, places itself from its template's anchor panel and position, and creates a visible
 * child window inside that parent's window. Redraw posts the window to the main window once before
 * the normal redraw, and Open fires on_open with the page kind before the normal open.
 */
#include "stage/QMCBasePage.h"

#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCWindowClass.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"

namespace {

// Null when the template store or the page is missing, or when no template has the page's template
// id; callers then skip the template-driven settings.
QMCTemplateDef* TemplateOf(QMCPage* page) {
    QMCTemplateStore* store = PageTemplateStore();
    if (store == nullptr || page == nullptr) return nullptr;
    return store->FindTemplate(page->GetTemplateIdValue());
}

// Handles one open message already waiting, then posts this window's.
QMCFlag PostUserMessage(void* pointer) {
    plat::HWND main = QMCMainFrame::GetMainWindow();
    if (main == nullptr) return 0;
    plat::MSG waiting{};
    // Only one waiting open message is taken out and dispatched, so it is handled before this
    // window's message is queued.
    if (plat::PeekMessageA(&waiting, main, kWmOpenPosted, kWmOpenPosted, plat::PM_REMOVE)) {
        plat::DispatchMessageA(&waiting);
    }
    return plat::PostMessageA(main, kWmOpenPosted, 0, reinterpret_cast<plat::LPARAM>(pointer)) ? 1 : 0;
}

}  // namespace

QMCFlag PostPageOpen(QMCPageWindow& window) { return PostUserMessage(&window); }

QMCFlag PostFirstRedraw(QMCPageWindow& window, QMCFlag& firstRedraw) {
    // Once the flag is cleared, later redraws post nothing; a failed post leaves it set, so the
    // next redraw tries again.
    if (firstRedraw == 0) return 1;
    if (PostUserMessage(&window) == 0) return 0;
    firstRedraw = 0;
    return 1;
}

// ---- base page ------------------------------------------------------------------------

QMCBasePage::~QMCBasePage() = default;

QMCFlag QMCBasePage::Create() {
    // The creating flag covers only the building of the panels.
    m_Creating = 1;
    const QMCFlag result = CreatePanels();
    m_Creating = 0;
    return result;
}

void QMCBasePage::GetPlacement(const QMCSize& size, plat::RECT& rect) {
    (void)size;
    // The base page fills the main window, so its rectangle stays empty and the size is unused;
    // the page's origin goes back to 0,0.
    rect = plat::RECT{0, 0, 0, 0};
    if (m_Page != nullptr) m_Page->SetOrigin(QMCPoint(0, 0));
}

QMCFlag QMCBasePage::BindPage(QMCPage* page) {
    m_Page = page;
    // The base page has no window of its own: the main window is its handle.
    m_Hwnd = QMCMainFrame::GetMainWindow();
    if (QMCTemplateDef* def = TemplateOf(page)) {
        m_TemplateWordA = def->m_FrameSettings[0];
        m_TemplateWordB = def->m_FrameSettings[1];
    }
    return 1;
}

QMCFlag QMCBasePage::Redraw() {
    // A failed post ends the redraw with 0 before the base class draws anything.
    if (PostFirstRedraw(*this, m_FirstRedraw) == 0) return 0;
    return QMCPageWindow::Redraw();
}

QMCFlag QMCBasePage::Open() {
    // on_open fires with BASE_PAGE as its value before the page window's own open.
    FireEvent(KwEvt::on_open, KwPage::BASE_PAGE);
    return QMCPageWindow::Open();
}

// ---- child page -------------------------------------------------------------------------

QMCChildPage::~QMCChildPage() {
    // The window may already be gone with its parent, so it is checked before it is destroyed.
    if (m_Hwnd != nullptr && plat::IsWindow(m_Hwnd)) plat::DestroyWindow(m_Hwnd);
    m_Hwnd = nullptr;
    // The page that was current when this one opened is current again, but
    // only while it is still open: a closed parent must not become current.
    if (QMCFramePages::IsValidPage(m_ParentPage) != 0 && m_ParentPage->IsClosing() == 0) {
        QMCFramePages::SetCurrentPage(m_ParentPage);
    }
}

QMCFlag QMCChildPage::BindPage(QMCPage* page) {
    m_Page = page;
    if (QMCTemplateDef* def = TemplateOf(page)) m_TemplateWordA = def->m_FrameSettings[0];
    // The parent is whichever page is current at bind time; its window holds this one, and it
    // becomes current again when this page is destroyed.
    m_ParentPage = QMCFramePages::GetCurrentPage();
    return 1;
}

void QMCChildPage::GetPlacement(const QMCSize& size, plat::RECT& rect) {
    (void)size;
    QMCPoint placement;
    QMCTemplateDef* def = TemplateOf(m_Page);
    // With the anchor flag, the window's corner comes from the anchor panel's stored position;
    // otherwise it stays at 0,0.
    if (def != nullptr && def->m_AnchorFlag != 0) {
        if (QMCTemplateStore* store = PageTemplateStore()) {
            if (QMCPanelDef* anchor = store->FindPanelDef(def->m_AnchorTemplateId, def->m_AnchorPanelId, 1)) {
                placement = anchor->m_Position;
            }
        }
    }
    if (def != nullptr && def->m_PositionFlag != 0 && m_Page != nullptr) {
        // Example: template position (10, 20) and a parent top inset of 30 give the page origin
        // (10, 50); with no parent the inset is 0.
        const std::int32_t inset = m_ParentPage != nullptr ? m_ParentPage->GetTopInset() : 0;
        m_Page->SetOrigin(QMCPoint(def->m_Position.x, def->m_Position.y + inset));
    }
    rect = plat::RECT{placement.x, placement.y, 0, 0};
}

QMCFlag QMCChildPage::Create() {
    m_Creating = 1;
    if (CreatePanels() == 0) {
        m_Creating = 0;
        return 0;
    }
    QMCSize size;
    GetSize(size);
    plat::RECT placement{};
    GetPlacement(size, placement);
    const QMCPoint origin = m_Page != nullptr ? m_Page->GetOrigin() : QMCPoint();
    QMCWindowParams params;
    // The window goes to the placement plus the page origin: anchor (100, 40) and origin (10, 50)
    // put it at (110, 90).
    params.m_X = placement.left + origin.x;
    params.m_Y = placement.top + origin.y;
    params.m_Width = size.width;
    params.m_Height = size.height;
    params.m_Style = plat::WS_CHILD | plat::WS_VISIBLE;
    // A child window needs a parent window: with no page current when this
    // one was bound there would be none, the window could not be made and
    // the page would fail with the out-of-memory message. The main window
    // holds it then.
    params.m_Parent = m_ParentPage != nullptr ? m_ParentPage->GetHwnd() : QMCMainFrame::GetMainWindow();
    m_Hwnd = CreateRegisteredWindow("QMZuvav", params);
    m_Creating = 0;
    return m_Hwnd != nullptr ? 1 : 0;
}

QMCFlag QMCChildPage::Redraw() {
    if (PostFirstRedraw(*this, m_FirstRedraw) == 0) return 0;
    // Any nonzero result of the base redraw is reduced to 1.
    return QMCPageWindow::Redraw() != 0 ? 1 : 0;
}

QMCFlag QMCChildPage::Open() {
    FireEvent(KwEvt::on_open, KwPage::CHILD_PAGE);
    return QMCPageWindow::Open();
}
