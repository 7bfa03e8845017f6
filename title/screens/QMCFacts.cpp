/*
 * Reads and runs the fact-file screens' objects and enters them in the display-object factory. A
 * fact file keeps up to six picture names, read after its bitmap definition, and switches its
 * bitmap source by index. The A-Z bar reads its picture, click sound and tab entries, and draws
 * the picture with the selected tab's highlight. It turns a click into a selection plus a message
 * to its group, and maps between tabs and list rows at four items per row. Each selection change
 * redraws the bar through its panel.
 */
#include "title/screens/QMCFacts.h"

#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/screens/QMCMiniPhoto.h"
#include "title/screens/QMCObjectSound.h"

// ---- fact file -------------------------------------------------------------------------------

QMCFlag QMCFactFile::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // The base bitmap definition comes first; if it fails, the read stops before the name count is
    // touched.
    if (QMCBitmap::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int32_t count = 0;
    archive.ReadCount(count);
    // More than six names, or a count the record cannot hold, is refused.
    if (archive.Fail() != 0 || count < 0 || count > kMaxNames ||
        static_cast<std::uint32_t>(count) > archive.Remaining() / 4) {
        PW_DEBUG(PageData, "fact file %d: name count %d refused", GetId(), count);
        return 0;
    }
    // Names go straight into m_Names, but m_Count changes only after every name has read, so a
    // cut-short record returns 0 with the previous count kept.
    for (std::int32_t i = 0; i < count; ++i) {
        QMCBaseString name;
        ReadTableString(archive, name);
        m_Names[static_cast<std::size_t>(i)] = QMCString(name.CStr());
    }
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "fact file %d: its names are cut short", GetId());
        return 0;
    }
    m_Count = count;
    // The first name becomes the picture shown; with no names the bitmap's own source stays.
    if (m_Count > 0) SetFileName(m_Names[0]);
    return 1;
}

const QMCString& QMCFactFile::GetName(std::int32_t index) const {
    // A shared empty string answers any out-of-range index, so the returned reference stays valid.
    static const QMCString none;
    return index >= 0 && index < m_Count ? m_Names[static_cast<std::size_t>(index)] : none;
}

QMCFlag QMCFactFile::OnSendMessageInt(std::int32_t value) {
    if (value < 0 || value >= m_Count) {
        PW_DEBUG(Pages, "fact file %d: no picture %d (it has %d)", GetId(), value, m_Count);
        return 0;
    }
    // The range check above keeps the index within m_Count, which never exceeds kMaxNames.
    return SetSource(m_Names[static_cast<std::size_t>(value)], 1);
}

// ---- A-Z bar ---------------------------------------------------------------------------------

QMCAZBar::~QMCAZBar() { m_Picture.Delete(); }

QMCFlag QMCAZBar::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCOwnedString picture;
    QMCOwnedString sound;
    std::uint32_t count = 0;
    // The reads are chained, so a failure part-way leaves Fail() set and is caught by the one
    // check below.
    archive.ReadString(picture).ReadString(sound).ReadCount(count);
    // Each entry takes at least 2 + 4 * 4 bytes: a count the record cannot
    // hold sizes nothing.
    constexpr std::uint32_t kEntryMinBytes = 18;
    if (archive.Fail() != 0 || count > archive.Remaining() / kEntryMinBytes) {
        PW_DEBUG(PageData, "A-Z bar %d: entry count %u does not fit its record", GetId(), count);
        return 0;
    }
    // With 90 bytes left, counts up to 5 pass (90 / 18), so the vector is never larger than the
    // record could describe.
    std::vector<QMCAZBarEntry> entries(count);
    for (QMCAZBarEntry& entry : entries) {
        QMCOwnedString highlight;
        archive.ReadString(highlight)
            .ReadInt32(entry.firstItem)
            .ReadInt32(entry.lastItem)
            .ReadInt32(entry.left)
            .ReadInt32(entry.width);
        entry.highlight = QMCString(highlight.CStr());
    }
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "A-Z bar %d: its entries are cut short", GetId());
        return 0;
    }
    // Members change only after the whole record has read, so a failed read keeps the previous
    // definition; the old click action is dropped along with the old sound name.
    m_PictureName = QMCString(picture.CStr());
    m_ClickSound = QMCString(sound.CStr());
    m_ClickAction.reset();
    m_Entries = std::move(entries);
    return 1;
}

QMCFlag QMCAZBar::Create() {
    // Loads only once, so a picture already held is kept; a failed load is only logged and Create
    // still returns 1.
    if (m_PictureName.IsEmpty() == 0 && m_Picture.IsNull()) {
        if (LoadBitmap(m_Picture, m_PictureName) == 0)
            PW_DEBUG(Pages, "A-Z bar %d: no picture %s", GetId(), m_PictureName.CStr());
    }
    m_Selected = 0;
    return 1;
}

QMCFlag QMCAZBar::Draw(QMCCanvas* canvas, const QMCRect* /*clip*/) {
    // The background goes first, so the highlight drawn next lies on top of it.
    if (!m_Picture.IsNull()) DrawDibSectionFrom(canvas, m_Rect, m_Picture, QMCPoint(0, 0), 0);
    if (m_Selected < 0 || m_Selected >= GetEntryCount()) return 1;
    const QMCAZBarEntry& entry = m_Entries[static_cast<std::size_t>(m_Selected)];
    QMCDibSection highlight;
    // The highlight is loaded on every draw and deleted at its end, so only the bar picture stays
    // loaded between draws.
    if (LoadBitmap(highlight, entry.highlight) == 0) {
        PW_DEBUG(Pages, "A-Z bar %d: no highlight %s", GetId(), entry.highlight.CStr());
        return 0;
    }
    // The tab's span in 16-bit coordinates: left 40 and width 25 give x 40 to 65, between the
    // bar's own top and bottom.
    const auto left = static_cast<std::int16_t>(entry.left);
    const auto right = static_cast<std::int16_t>(entry.left + entry.width);
    const QMCRect tab(left, m_Rect.top, right, m_Rect.bottom);
    DrawDibSectionFrom(canvas, tab, highlight, QMCPoint(0, 0), 0);
    highlight.Delete();
    return 1;
}

void QMCAZBar::Select(std::int32_t index) {
    m_Selected = index;
    // Redraws the whole bar rectangle, since both the old and the new highlight change.
    RedrawThroughPanel(m_Rect, 1);
}

std::int32_t QMCAZBar::TabAt(const QMCPoint& point) const {
    if (m_Entries.empty() || m_Rect.PtInRect(point) == 0) return -1;
    std::int32_t candidate = 0;
    // Where spans overlap, the later entry wins, because the loop keeps the last match.
    for (std::int32_t i = 0; i < GetEntryCount(); ++i) {
        const QMCAZBarEntry& entry = m_Entries[static_cast<std::size_t>(i)];
        if (entry.left <= point.x &&
            static_cast<std::int64_t>(point.x) < static_cast<std::int64_t>(entry.left) + entry.width)
            candidate = i;
    }
    return candidate;
}

QMCFlag QMCAZBar::OnClick(const QMCPoint& point, std::int32_t /*flags*/) {
    if (const std::int32_t candidate = TabAt(point); candidate >= 0) {
        // Clicking the tab already selected changes nothing here; only the busy state below is
        // cleared.
        if (candidate != m_Selected) {
            Select(candidate);
            // Other media stop before the click sound starts.
            StopAllMedia(0);
            // The click sound plays at once through the bar's own action,
            // which lives on so that the sound is not cut off on return.
            if (m_ClickSound.IsEmpty() == 0 && PlayObjectSoundNow(m_ClickAction, m_ClickSound, 1, this, 0) == 0)
                PW_DEBUG(Pages, "A-Z bar %d: click sound %s not started", GetId(), m_ClickSound.CStr());
            // The group hears of the new tab through kGroupLetterChosen.
            if (m_Group != nullptr) m_Group->OnObjectMessage(kGroupLetterChosen, 0, 0, 0);
        }
    }
    // The busy state is cleared on every click, whether or not it hit a tab.
    QMCMainFrame::ClearBusyOfCurrent();
    return 1;
}

std::int32_t QMCAZBar::GetChosenPosition() {
    if (m_Selected < 0 || m_Selected >= GetEntryCount()) return 0;
    // Item to row: a tab whose first item is 9 gives row 2, at four items per row.
    return m_Entries[static_cast<std::size_t>(m_Selected)].firstItem / kItemsPerRow;
}

void QMCAZBar::ShowPosition(std::int32_t row) {
    // Computed in 64 bits so a large row times four cannot overflow; row 3 gives item 12, which is
    // matched against each tab's inclusive first-to-last range.
    const std::int64_t item = static_cast<std::int64_t>(row) * kItemsPerRow;
    std::int32_t candidate = m_Selected;
    for (std::int32_t i = 0; i < GetEntryCount(); ++i) {
        const QMCAZBarEntry& entry = m_Entries[static_cast<std::size_t>(i)];
        if (entry.firstItem <= item && item <= entry.lastItem) candidate = i;
    }
    // If no tab holds the item, the selection stays and nothing is redrawn.
    if (candidate != m_Selected) Select(candidate);
}

void RegisterFactsScreens() {
    // Each maker uses nothrow new, so a failed allocation hands the factory a null pointer.
    RegisterDisplayObjectClass(KwObj::FactFile, []() -> QMCDisplayObject* { return new (std::nothrow) QMCFactFile; });
    RegisterDisplayObjectClass(KwObj::AZBar, []() -> QMCDisplayObject* { return new (std::nothrow) QMCAZBar; });
    RegisterDisplayObjectClass(KwObj::MiniPhoto, []() -> QMCDisplayObject* { return new (std::nothrow) QMCMiniPhoto; });
}
