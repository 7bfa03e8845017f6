/*
 * Keeps the single program caret (GetStageCaret) and mirrors it on the platform caret of one
 * window. Attach computes the box origin in client coordinates, and SetPosition stores a
 * box-relative point that PlaceSystemCaret adds to that origin. m_Made and m_SystemShown track
 * what this object created and showed, so platform show and hide stay paired. HideForPaint and
 * RestoreAfterPaint wrap panel painting; Focus and Forget follow the window gaining, losing focus
 * or closing.
 */
#include "stage/QMCCaret.h"

#include "platform/caret.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

namespace {
constexpr int kCaretWidth = 2;

// The page window that holds the box (for its vertical offset).
QMCPageWindow* PageOf(QMCEditBox* box) {
    QMCPanel* panel = box != nullptr ? box->GetOwnerPanel() : nullptr;
    QMCPageWindow* page = panel != nullptr ? panel->GetPage() : nullptr;
    return page != nullptr ? page : QMCFramePages::GetCurrentPage();
}
}  // namespace

QMCCaret& GetStageCaret() {
    static QMCCaret caret;
    return caret;
}

void QMCCaret::Reset() {
    m_Window = nullptr;
    m_Owner = nullptr;
    m_Position = QMCPoint();
    m_Origin = QMCPoint();
    m_OwnerSize = QMCSize();
    m_Height = 10;
    m_Shown = 0;
    m_HiddenForPaint = 0;
    m_Made = false;
    m_SystemShown = false;
}

// m_SystemShown becomes true only when the platform show succeeds, so a failed show is never
// balanced by a later hide.
void QMCCaret::ShowSystemCaret() {
    if (!m_Made || m_SystemShown) return;
    m_SystemShown = plat::ShowCaret(m_Window) != 0;
}

void QMCCaret::HideSystemCaret() {
    if (!m_SystemShown) return;
    plat::HideCaret(m_Window);
    m_SystemShown = false;
}

// Hiding first keeps the platform's show and hide counts paired before the caret is destroyed.
void QMCCaret::DestroySystemCaret() {
    if (!m_Made) return;
    HideSystemCaret();
    plat::DestroyCaret();
    m_Made = false;
}

// Example: origin (100,40) and box point (5,3) place the platform caret at (105,43).
void QMCCaret::PlaceSystemCaret() {
    if (m_Made) plat::SetCaretPos(m_Position.x + m_Origin.x, m_Position.y + m_Origin.y);
}

QMCFlag QMCCaret::Attach(QMCEditBox* owner, const QMCPoint& point, std::int32_t height) {
    // Clearing the owner before InvalidateLayout means calls the previous box makes on the caret
    // during its layout fail the owner check and return 0.
    if (owner != m_Owner && m_Window != nullptr) {
        QMCEditBox* previous = m_Owner;
        m_Owner = nullptr;
        if (previous != nullptr) previous->InvalidateLayout();
        DestroySystemCaret();
    }
    // The caret goes into the current page window's window.
    QMCPageWindow* current = QMCFramePages::GetCurrentPage();
    m_Window = current != nullptr ? current->GetHwnd() : nullptr;
    m_Owner = owner;
    QMCPageWindow* page = PageOf(owner);
    // A null owner leaves the caret ownerless but keeps the current window.
    if (owner == nullptr) return 0;
    const QMCRect box = owner->GetRect();
    QMCPanel* panel = owner->GetOwnerPanel();
    QMCPoint panelOffset;
    if (panel != nullptr) {
        // Panel offset is its left edge minus its scroll: left 20 scrolled by 50 gives -30, so a
        // box at left 60 has origin x 30.
        panelOffset.x = panel->GetRect().left - panel->GetScrollPosition().x;
        panelOffset.y = panel->GetRect().top - panel->GetScrollPosition().y;
    }
    m_Origin.x = box.left + panelOffset.x;
    // The page's top inset shifts only the vertical origin.
    m_Origin.y = box.top + panelOffset.y + (page != nullptr ? page->GetTopInset() : 0);
    m_OwnerSize = QMCSize(box.Width(), box.Height());
    m_Height = height;
    HideSystemCaret();
    // An existing caret is always destroyed so the new one takes the new height.
    DestroySystemCaret();
    if (m_Window == nullptr) {
        PW_DEBUG(Pages, "caret: the edit box %d has no page window", owner->GetId());
        return 0;
    }
    // If creation fails, m_Made stays false and Show below tries to create it again.
    m_Made = plat::CreateCaret(m_Window, nullptr, kCaretWidth, m_Height) != 0;
    SetPosition(owner, point);
    Show(owner);
    return 1;
}

QMCFlag QMCCaret::SetPosition(QMCEditBox* owner, const QMCPoint& point) {
    if (owner == nullptr || owner != m_Owner) return 0;
    // The caret is hidden around the move and shown again only if it was showing before.
    const bool wasShown = m_SystemShown;
    HideSystemCaret();
    m_Position = point;
    PlaceSystemCaret();
    if (wasShown) ShowSystemCaret();
    return 1;
}

QMCFlag QMCCaret::Show(QMCEditBox* owner) {
    if (owner == nullptr || owner != m_Owner) return 0;
    QMCPageWindow* active = QMCFramePages::GetActivePage();
    // The caret is logically shown only while its window belongs to the active page; otherwise
    // m_Shown is left unchanged.
    if (active == nullptr || active->GetHwnd() != m_Window || m_Window == nullptr) return 0;
    m_Shown = 1;
    // The window takes the keyboard focus; that notice makes the system
    // caret again when it was lost.
    if (plat::GetFocus() != m_Window) plat::SetFocus(m_Window);
    // Recreates a caret that losing focus destroyed.
    if (!m_Made) {
        m_Made = plat::CreateCaret(m_Window, nullptr, kCaretWidth, m_Height) != 0;
        PlaceSystemCaret();
    }
    ShowSystemCaret();
    return 1;
}

QMCFlag QMCCaret::Hide(QMCEditBox* owner) {
    if (owner == nullptr || owner != m_Owner) return 0;
    m_Shown = 0;
    HideSystemCaret();
    return 1;
}

// m_Made is kept, but with the window cleared, Focus, HideForPaint and Forget ignore every window
// until the next Attach.
QMCFlag QMCCaret::Release(QMCEditBox* owner) {
    if (owner == nullptr || owner != m_Owner) return 0;
    Hide(owner);
    m_Owner = nullptr;
    m_Window = nullptr;
    return 1;
}

void QMCCaret::HideForPaint(QMCPageWindow* window, const QMCRect* rect) {
    if (window == nullptr || m_Window == nullptr || window->GetHwnd() != m_Window || m_Shown == 0) return;
    // Already hidden for a paint: a second hide would unbalance the pairing, and RestoreAfterPaint
    // shows only once.
    if (m_HiddenForPaint != 0) return;
    // The rectangle is the box in client coordinates; a paint that misses it leaves the caret
    // visible.
    if (rect != nullptr) {
        const QMCRect box(m_Origin.x, m_Origin.y, m_Origin.x + m_OwnerSize.width, m_Origin.y + m_OwnerSize.height);
        if (box.Intersects(*rect) == 0) return;
    }
    m_HiddenForPaint = 1;
    HideSystemCaret();
}

// Shows through Show, which checks the owner and the active page again; the window argument is not
// used.
void QMCCaret::RestoreAfterPaint(QMCPageWindow*) {
    if (m_HiddenForPaint == 0) return;
    m_HiddenForPaint = 0;
    Show(m_Owner);
}

// Always returns 1. Losing focus destroys the platform caret but keeps m_Shown, so regaining focus
// recreates, places and shows it again.
QMCFlag QMCCaret::Focus(plat::HWND window, QMCFlag gained) {
    if (window == nullptr || window != m_Window) return 1;
    if (gained != 0) {
        if (!m_Made) m_Made = plat::CreateCaret(m_Window, nullptr, kCaretWidth, m_Height) != 0;
        PlaceSystemCaret();
        if (m_Shown != 0) ShowSystemCaret();
    } else {
        DestroySystemCaret();
    }
    return 1;
}

// Called for a closing window: all caret state for it is dropped.
void QMCCaret::Forget(plat::HWND window) {
    if (window == nullptr || window != m_Window) return;
    DestroySystemCaret();
    m_Owner = nullptr;
    m_Window = nullptr;
    m_Shown = 0;
    m_HiddenForPaint = 0;
}
