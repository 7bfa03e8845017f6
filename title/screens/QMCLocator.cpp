/*
 * The locator panel notes which page is in front when it is built. Each GoTo action read on the
 * panel offers its owner as the marked hotspot when the action's page is that front page, or maps
 * to it through the title state's place page. Locator hotspots keep a highlight state: rolling
 * over gives a red double frame, and at rest the marked hotspot is blue and the others have none.
 * Each change redraws only while the panel is open. A hotspot click sets the main frame busy, and
 * GoTo's Execute clears it when the target is already the front page.
 */
#include "title/screens/QMCLocator.h"

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "title/data/QMCTitleState.h"

using plat::debug::Channel;

namespace {

// A null target yields null, and so does a target whose panel is not a QMCPanel.
QMCPanel* PanelOf(QMCEventTarget* target) {
    return target != nullptr ? dynamic_cast<QMCPanel*>(target->GetPanel()) : nullptr;
}

}  // namespace

// ---- locator panel ------------------------------------------------------------------

QMCLocatorPanel::QMCLocatorPanel() {
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    // Page 0 is a page like any other: only no front page marks nothing.
    m_HasFrontPage = front != nullptr;
    m_FrontPageId = front != nullptr ? front->GetPageId() : 0;
}

void QMCLocatorPanel::RegisterGoTo(std::uint32_t pageId, QMCDisplayObject* owner) {
    // A null owner, or a locator built with no front page, leaves the mark as it was.
    if (owner == nullptr || !m_HasFrontPage) return;
    bool current = pageId == m_FrontPageId;
    if (!current) {
        if (const QMCTitleState* state = QMCTitleState::Get())
            current = state->GetPlacePage(static_cast<std::int32_t>(pageId)) == m_FrontPageId;
    }
    // Each later matching GoTo replaces the earlier mark, so the last one read wins.
    if (current) m_Marked = owner;
}

// ---- locator hotspot --------------------------------------------------------------

void QMCLocatorHotspot::ShowHighlight(std::int32_t highlight) {
    m_Highlight = highlight;
    if (m_Panel != nullptr && QMCFramePages::IsPanelOpen(m_Panel) != 0) RedrawThroughPanel(m_Rect);
}

void QMCLocatorHotspot::RestHighlight() {
    auto* locator = dynamic_cast<QMCLocatorPanel*>(m_Panel);
    // Roll-off and open both end here, so the marked hotspot returns to blue instead of losing its
    // frame.
    ShowHighlight(locator != nullptr && locator->GetMarkedObject() == this ? kCurrent : kNone);
}

QMCFlag QMCLocatorHotspot::OnRollOn() {
    ShowHighlight(kRollOver);
    return QMCBasicHotspot::OnRollOn();
}

QMCFlag QMCLocatorHotspot::OnRollOff() {
    RestHighlight();
    return QMCBasicHotspot::OnRollOff();
}

QMCFlag QMCLocatorHotspot::OnOpen() {
    RestHighlight();
    return QMCBasicHotspot::OnOpen();
}

QMCFlag QMCLocatorHotspot::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    QMCBasicHotspot::Draw(canvas, clip);
    if (m_Highlight == kNone || canvas == nullptr) return 1;
    // Two one-pixel frames: the bounds and the bounds one pixel in.
    const QMCColour colour = m_Highlight == kRollOver ? QMCColour(255, 0, 0) : QMCColour(0, 0, 255);
    QMCRect inner = m_Rect;
    inner.Inflate(-1, -1);
    canvas->FrameRectangle(m_Rect, colour);
    canvas->FrameRectangle(inner, colour);
    return 1;
}

QMCFlag QMCLocatorHotspot::OnClick(const QMCPoint& point, std::int32_t flags) {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->SetBusy();
    if (QMCTitleState* state = QMCTitleState::Get()) state->ClearWorldMapReturn();
    return QMCBasicHotspot::OnClick(point, flags);
}

// ---- GoTo -----------------------------------------------------------------------------

QMCGoToAction::QMCGoToAction() { SetTypeId(g_Act_GoTo); }

QMCFlag QMCGoToAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    archive.ReadUInt32(m_PageId).ReadString(m_Name);
    // The pending go-to is cleared only after a complete read, so a cut-short record leaves the
    // title state untouched.
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "GoTo: parameters cut short");
    if (QMCTitleState* state = QMCTitleState::Get()) state->ClearGoToPending();
    if (auto* locator = dynamic_cast<QMCLocatorPanel*>(PanelOf(owner)))
        locator->RegisterGoTo(m_PageId, dynamic_cast<QMCDisplayObject*>(owner));
    return 1;
}

void QMCGoToAction::CopyFrom(const QMCGoToAction& source) {
    // Copying onto itself would do nothing useful, so it returns early.
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_PageId = source.m_PageId;
    m_Name = source.m_Name;
}

QMCFlag QMCGoToAction::Execute() {
    QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) return plat::debug::Fail(Channel::Pages, "GoTo %u: no title state", m_PageId);
    if (m_Name.GetLength() != 0) {
        // The go-to name: the page of the action's owner, then the name.
        QMCString name;
        // With no owner panel or page, the go-to name is just the action's name.
        if (QMCPanel* panel = PanelOf(m_Owner)) {
            if (QMCPageWindow* window = panel->GetPage()) window->GetPageName(name);
        }
        name.Append(m_Name);
        state->SetGoToPending(name);
    }
    state->ClearWorldMapReturn();
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    // This is tested before GoTo, which may change the front page.
    const bool inFront = front != nullptr && front->GetPageId() == m_PageId;
    state->GoTo(m_PageId);
    // No page opens to end the busy state a locator click started.
    if (inFront) {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
    }
    return 1;
}
