/*
 * Implements the help pane that shows one of several tall help pictures, scrolled by a scroll bar
 * on the same panel, and registers the help and option screens' display objects. ReadDefinition
 * stores the picture names and the bar's id. Create, which must follow it, loads the picture,
 * works out the step range and links the bar as partner and notice target. The bar's notices then
 * move the pane through OnObjectMessage. SendMessageInt swaps the picture and reruns Create, and
 * UnlinkBar detaches the bar when the pane is destroyed or another bar replaces it.
 */
#include "title/screens/QMCTechHelp.h"

#include <algorithm>
#include <new>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCCollage.h"
#include "stage/QMCPanel.h"
#include "stage/QMCScrollBar.h"
#include "title/screens/QMCSetFirstGroupCollage.h"
#include "title/screens/QMCTitleScrollBar.h"
#include "title/screens/QMCToggleButton.h"

namespace {
// Set while a notice is handled: a notice the handling causes is ignored.
QMCFlag g_Notifying = 0;
}  // namespace

QMCTechHelp::~QMCTechHelp() { UnlinkBar(); }

// The pointer is cleared first; the bar's target and partner are reset only where they still name
// this pane, so another object's link to the bar stays.
void QMCTechHelp::UnlinkBar() {
    if (m_ScrollBar == nullptr) return;
    QMCBasicScrollBar* bar = m_ScrollBar;
    m_ScrollBar = nullptr;
    if (bar->GetNotifyTarget() == this) bar->SetNotifyTarget(nullptr);
    if (bar->GetPartner() == this) bar->LinkPartner(nullptr);
}

QMCFlag QMCTechHelp::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // The scroll record only: the pane's own picture name is not stored.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): the pane's reading is skipped on purpose.
    if (QMCScrollClient::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int32_t count = 0;
    archive.ReadCount(count);
    // A count above a quarter of the bytes left is refused before the loop, so a damaged count
    // cannot drive reads far past the record.
    if (archive.Fail() != 0 || count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / 4) {
        PW_DEBUG(PageData, "help pane %d: picture count %d does not fit its record", m_Id, count);
        return 0;
    }
    if (count > kMaxPictures) PW_DEBUG(PageData, "help pane %d: %d pictures, the first %d kept", m_Id, count, kMaxPictures);
    // Every name is read, even past the sixth, so the archive reaches the scroll bar id that
    // follows them.
    for (std::int32_t i = 0; i < count; ++i) {
        QMCBaseString name;
        ReadTableString(archive, name);
        if (i < kMaxPictures) m_Pictures[static_cast<std::size_t>(i)] = name;
    }
    archive.ReadInt32(m_ScrollBarId);
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "help pane %d: its record is cut short", m_Id);
        return 0;
    }
    m_PictureCount = std::min(count, kMaxPictures);
    if (m_PictureCount > 0) SetImageName(m_Pictures[0]);
    return 1;
}

const QMCString& QMCTechHelp::GetPictureName(std::int32_t index) const {
    static const QMCString none;
    return index >= 0 && index < m_PictureCount ? m_Pictures[static_cast<std::size_t>(index)] : none;
}

QMCFlag QMCTechHelp::Create() {
    if (QMCScrollPane::Create() == 0) return 0;
    auto* bar = dynamic_cast<QMCBasicScrollBar*>(m_Panel != nullptr ? m_Panel->FindObjectById(m_ScrollBarId) : nullptr);
    if (bar == nullptr) {
        PW_DEBUG(Pages, "help pane %d: no scroll bar %d on its panel", m_Id, m_ScrollBarId);
        return 0;
    }
    // Rows to travel (none for a picture no taller than the pane) and the
    // steps of 17 rows they make.
    const std::int32_t travel = std::max(0, GetImageRect().Height() - m_Rect.Height());
    const std::int32_t steps = travel / kRowsPerStep;
    SetRange(0, steps);
    m_Range = steps;
    m_Travel = travel;
    // With nothing to scroll, range and travel become 1, which keeps the division below defined.
    if (steps == 0 || travel == 0) {
        m_Range = 1;
        m_Travel = 1;
    }
    // The page size is pane height times range over travel, rounded to nearest: (2*200*23/400 + 1)
    // >> 1 = 12 steps; a pane that does not scroll gets its own height.
    const std::int64_t page = (2LL * m_Rect.Height() * m_Range / m_Travel + 1) >> 1;
    m_PageSize = static_cast<std::int32_t>(std::min<std::int64_t>(page, INT32_MAX));
    // Relinking the same bar keeps its links; a different bar that was linked before is detached
    // first.
    if (m_ScrollBar != bar) UnlinkBar();
    m_ScrollBar = bar;
    bar->LinkPartner(this);
    bar->ScrollToStart();
    bar->SetNotifyTarget(this);
    m_Position = Clamped(bar->GetPosition());
    return 1;
}

QMCFlag QMCTechHelp::OnSendMessageInt(std::int32_t index) {
    if (index < 0 || index >= m_PictureCount) {
        PW_DEBUG(Pages, "help pane %d: no picture %d (it has %d)", m_Id, index, m_PictureCount);
        return 0;
    }
    SetImageName(m_Pictures[static_cast<std::size_t>(index)]);
    // Create runs again so the range fits the new picture's height and the bar returns to its
    // start.
    if (Create() == 0) return 0;
    return Refresh();
}

QMCFlag QMCTechHelp::OnObjectMessage(std::int32_t message, std::int32_t, std::int32_t, std::int32_t) {
    // SetPosition can make the bar send a notice back, which this flag drops instead of handling
    // it again.
    if (g_Notifying != 0) return 0;
    g_Notifying = 1;
    if (message == kGroupScrollPosition && m_ScrollBar != nullptr) {
        SetPosition(m_ScrollBar->GetPosition());
    } else if (message == kGroupScrollBarGone) {
        m_ScrollBar = nullptr;
    }
    g_Notifying = 0;
    return 0;
}

// Callers check m_ScrollBar first; the header's line and page moves do so.
QMCFlag QMCTechHelp::FollowBar() { return SetPosition(m_ScrollBar->GetPosition()); }

QMCFlag QMCTechHelp::Refresh() {
    // A picture shorter than the pane: the panel draws its ground under it
    // too, so nothing of the picture before stays below.
    if (GetImageRect().Height() < m_Rect.Height()) return RedrawThroughPanel(m_Rect, 1);
    QMCCanvas* canvas = GetCanvas();
    if (canvas == nullptr) return 0;
    // Only the pane's own rectangle is drawn, and the canvas is always released, whatever Draw
    // returns.
    const QMCFlag result = Draw(canvas, &m_Rect);
    ReleaseCanvas(canvas);
    return result;
}

void RegisterHelpDisplayObjects() {
    RegisterDisplayObjectClass(KwObj::TechHelp, []() -> QMCDisplayObject* { return new (std::nothrow) QMCTechHelp(); });
    RegisterDisplayObjectClass(KwObj::ToggleButton,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCToggleButton(); });
    RegisterDisplayObjectClass(KwObj::ScrollBar,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCTitleScrollBar(); });
    RegisterDisplayObjectClass(KwObj::SetFirstGroupCollage,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCSetFirstGroupCollage(); });
}
