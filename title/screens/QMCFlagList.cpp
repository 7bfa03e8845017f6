/*
 * Backs a list view of flags. QMCFlagData reads each flag's name, navigation target and enabled
 * state, then the list-wide values, highlight, picture prefix and click sound; it answers the
 * list's draw, choose, cursor and activate callbacks through free functions that cast the item's
 * source back to it. QMCFourColumns lays the items out four to a row and supplies neighbour, row
 * and rectangle callbacks plus its own draw and hit test over the visible rows. It learns its
 * owner in Load, and its item count comes from that owner's data source. Both are registered by
 * name.
 */
#include "title/screens/QMCFlagList.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "stage/QMCCollage.h"
#include "stage/QMCDisplayObject.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCObjectSound.h"

namespace {

// The least a flag takes of the definition: an empty name's length, three
// navigation values and the enabled flag.
constexpr std::uint32_t kFlagRecordMinimum = 2 + 3 * 4 + 2;

// These callbacks are registered only by QMCFlagData's constructor, so the item's source is taken
// to be that object.
QMCFlagData& DataOf(const QMCListItem& item) { return *static_cast<QMCFlagData*>(item.GetSource()); }

QMCFlag DrawFlag(const QMCListItem& item, QMCCanvas* canvas, const QMCRect& rect, QMCFlag highlighted) {
    return DataOf(item).DrawItem(item.GetIndex(), canvas, rect, highlighted);
}

QMCFlag ChooseFlag(const QMCListItem& item, std::int32_t) { return DataOf(item).ChooseItem(item.GetIndex()); }

void FlagCursor(const QMCListItem& item) { DataOf(item).SetCursorFor(item.GetIndex()); }

std::int32_t ActivateFlag(const QMCListItem& item, std::int32_t code, std::int32_t) {
    return DataOf(item).ActivateItem(item.GetIndex(), code);
}

}  // namespace

// Wires the list's item callbacks to the helpers above; the third slot is left empty.
QMCFlagData::QMCFlagData() { SetItemCallbacks(DrawFlag, ChooseFlag, nullptr, FlagCursor, ActivateFlag); }

QMCFlagData::~QMCFlagData() { m_Highlight.Delete(); }

QMCFlag QMCFlagData::ReadDefinition(QMCArchive& archive, QMCDisplayObject*) {
    std::int32_t count = 0;
    if (archive.ReadInt32(count).Fail() != 0) return plat::debug::Fail(plat::debug::Channel::PageData, "flag list: cut short");
    // A count is checked against the data before it sizes anything.
    if (count < 0 || static_cast<std::uint64_t>(count) * kFlagRecordMinimum > archive.Remaining()) {
        return plat::debug::Fail(plat::debug::Channel::PageData, "flag list: %d flags past the data", count);
    }
    // Flags are sized and filled in place, and a later read failure clears them so no half-read
    // list stays.
    m_Flags.assign(static_cast<std::size_t>(count), Flag());
    for (Flag& flag : m_Flags) {
        QMCOwnedString name;
        // Per flag: name, then place, page and position for navigation, then enabled, which must
        // be exactly 1 for the flag to show the highlight, accept a choice or play the click.
        archive.ReadString(name).ReadUInt32(flag.place).ReadUInt32(flag.page).ReadUInt32(flag.position).ReadInt16(
            flag.enabled);
        flag.name = name.GetData();
    }
    QMCOwnedString highlight;
    QMCOwnedString prefix;
    QMCOwnedString sound;
    // Two list-wide values follow the flags; in Load, m_Values[1] plus one becomes the item size.
    archive.ReadInt16(m_Values[0]).ReadInt16(m_Values[1]).ReadString(highlight).ReadString(prefix).ReadString(sound);
    if (archive.Fail() != 0) {
        m_Flags.clear();
        return plat::debug::Fail(plat::debug::Channel::PageData, "flag list: its flags are cut short");
    }
    m_HighlightName = highlight.GetData();
    m_Prefix = prefix.GetData();
    m_ClickSound = sound.GetData();
    // The picture cache is reset to the flag count; Picture fetches its entries by index.
    m_Pictures.Reset(m_Flags.size());
    SetCount(count);
    return 1;
}

QMCString QMCFlagData::PicturePath(const QMCString& name) const {
    QMCString path;
    // With an owner, its data path is used as given; otherwise a backslash is appended to the
    // stage data directory. Prefix "pre" and name "x" then give the directory followed by
    // prex.dib.
    if (GetOwner() != nullptr) {
        GetOwner()->GetDataPath(path);
    } else {
        GetStageDataDirectory(path);
        path.Append("\\");
    }
    return path + m_Prefix + name + ".dib";
}

QMCFlag QMCFlagData::Load(QMCDisplayObject* owner) {
    // The count is refreshed from the flags before the view reads it.
    SetCount(GetFlagCount());
    QMCListView* view = AsListView(owner);
    if (view != nullptr) {
        // Row height is m_Values[1] + 1, so a value of 47 gives items 48 units tall.
        if (QMCListStyle* style = view->GetListStyle()) style->SetItemSize(m_Values[1] + 1);
    }
    // The highlight loads only once; on failure it is logged, and highlighted flags then draw
    // without it.
    if (!m_HighlightName.IsEmpty() && m_Highlight.IsNull()) {
        const QMCString path = PicturePath(m_HighlightName);
        m_Highlight = LoadImageFile(path.GetData());
        if (m_Highlight.IsNull()) PW_DEBUG(Graphics, "flag list: highlight %s does not load", path.GetData());
    }
    // A collage owner starts with no item selected.
    if (auto* collage = dynamic_cast<QMCCollage*>(owner)) collage->SelectItem(-1, kSelectProgram);
    return 1;
}

const QMCFlagData::Flag* QMCFlagData::GetFlag(std::int32_t index) const {
    // Returns null for any index outside the flags, and each caller below checks for it.
    if (index < 0 || index >= GetFlagCount()) return nullptr;
    return &m_Flags[static_cast<std::size_t>(index)];
}

const QMCDibSection* QMCFlagData::Picture(std::int32_t index) {
    const Flag* flag = GetFlag(index);
    if (flag == nullptr) return nullptr;
    const QMCString path = PicturePath(flag->name);
    // The cache is keyed by index, and the path is built from the prefix and the flag's name.
    return m_Pictures.Get(static_cast<std::size_t>(index), path.GetData());
}

std::int32_t QMCFlagData::GetLoadedPictureCount() const { return m_Pictures.GetLoadedCount(); }

QMCFlag QMCFlagData::DrawItem(std::int32_t index, QMCCanvas* canvas, const QMCRect& rect, QMCFlag highlighted) {
    const QMCDibSection* picture = Picture(index);
    // A missing picture or canvas still counts as drawn, so it does not fail the list's draw.
    if (picture == nullptr || canvas == nullptr) return 1;
    const QMCPoint at(rect.left, rect.top);
    BlitDibAt(canvas, *picture, at, gfx::AppPalette(), 0);
    // The highlight appears only on enabled flags, blitted over the picture at the same corner.
    if (highlighted != 0 && GetFlag(index)->enabled == 1 && !m_Highlight.IsNull()) {
        BlitDibAt(canvas, m_Highlight, at, gfx::AppPalette(), 1);
    }
    return 1;
}

QMCFlag QMCFlagData::ChooseItem(std::int32_t index) {
    const Flag* flag = GetFlag(index);
    // A disabled or unknown flag refuses the choice with 0 before anything is selected.
    if (flag == nullptr || flag->enabled != 1) return 0;
    if (auto* collage = dynamic_cast<QMCCollage*>(GetOwner())) collage->SelectItem(index, kSelectProgram);
    QMCTitleState* state = QMCTitleState::Get();
    if (state == nullptr) {
        PW_DEBUG(Pages, "flag list: no title state to go to %s", flag->name.CStr());
        return 1;
    }
    // The navigation's arrival ends the busy state it starts with.
    if (QMCMainFrame* frame = QMCMainFrame::Get()) {
        frame->BeginBusy();
        frame->SetBusy();
    }
    // Navigation takes the flag's place, page and position as read from the definition.
    state->SwitchPlacesAndNavigate(flag->place, flag->page, flag->position);
    return 1;
}

void QMCFlagData::SetCursorFor(std::int32_t index) {
    const Flag* flag = GetFlag(index);
    // Shows a hand over enabled flags and an arrow over disabled ones; an index outside the flags
    // leaves the cursor as it is.
    if (flag != nullptr) ObjectEnvironment().SetCursorByName(flag->enabled == 1 ? "Hand" : "Arrow");
}

std::int32_t QMCFlagData::ActivateItem(std::int32_t index, std::int32_t code) {
    const Flag* flag = GetFlag(index);
    // Only a click on an enabled flag with a sound named plays anything; the index is returned
    // unchanged in every case.
    if (code != kClickCode || flag == nullptr || flag->enabled != 1 || m_ClickSound.IsEmpty()) return index;
    // A fresh sound action is made for each click and triggered at once.
    if (std::unique_ptr<QMCPlayWaveAction> sound = MakeObjectSound(m_ClickSound, 1, nullptr, 0)) sound->Trigger();
    return index;
}

// ---- FourColumns -------------------------------------------------------------------------------

namespace {

// Style callbacks receive the base class; only QMCFourColumns's constructor registers them, so the
// cast is to that type.
QMCFourColumns& ColumnsOf(QMCListStyle& style) { return static_cast<QMCFourColumns&>(style); }
constexpr std::int32_t kColumns = QMCFourColumns::kColumns;

std::int32_t ColumnsNext(QMCListStyle& style, std::int32_t i) {
    const std::int32_t count = ColumnsOf(style).GetCount();
    // Next: -1 starts at 0, while the last item or any out-of-range index gives -1. With 10 items,
    // 4 gives 5 and 9 gives -1.
    if (count == 0) return -1;
    if (i == -1) return 0;
    return i >= 0 && i < count - 1 ? i + 1 : -1;
}

std::int32_t ColumnsPrevious(QMCListStyle& style, std::int32_t i) {
    const std::int32_t count = ColumnsOf(style).GetCount();
    if (count == 0) return -1;
    // Previous: -1 or -2 wrap to the last item, and 0 gives -1. With 10 items, -2 gives 9 and 10
    // also gives 9.
    if (i == -1 || i == -2) return count - 1;
    return i > 0 && i <= count ? i - 1 : -1;
}

// Item 9 lies in row 2, and that row ends before row 3; negative indexes give row 0 and end 0.
std::int32_t RowOf(QMCListStyle&, std::int32_t i) { return i < 0 ? 0 : i / kColumns; }
std::int32_t RowEnd(QMCListStyle&, std::int32_t i) { return i < 0 ? 0 : i / kColumns + 1; }

// Whole rows, also past the end of the list: a caller that selects by
// them keeps the index within the items.
std::int32_t FirstOfRow(QMCListStyle&, std::int32_t row) { return row * kColumns; }
// Row 3 spans items 12 to 15, and LastBeforeRow(3) is 11.
std::int32_t LastBeforeRow(QMCListStyle&, std::int32_t row) { return row * kColumns - 1; }

QMCRect ColumnRect(QMCListStyle& style, QMCDisplayObject* list, std::int32_t i) {
    QMCListView* view = AsListView(list);
    if (view == nullptr || i < 0) return QMCRect();
    // Top and bottom come from the default rect, and left and right are replaced by the column's:
    // in a 400-wide list, item 6 is in column 2, at x 200 to 300 from the list's left.
    QMCRect rect = QMCListStyle::DefaultItemRect(style, list, i);
    const QMCRect whole = view->GetListRect();
    // The width is divided down, so up to three pixels at the right fall outside every column.
    const std::int32_t width = whole.Width() / kColumns;
    rect.left = static_cast<std::int16_t>(whole.left + (i % kColumns) * width);
    rect.right = static_cast<std::int16_t>(rect.left + width);
    return rect;
}

// Fault mended: without a draw and a hit test of the style's own, a list
// style's defaults draw nothing and find no item, so the flag list would be
// blank and take no click. The visible rows are drawn, four items to a row,
// each in its column's rectangle.
QMCFlag ColumnsDraw(QMCListStyle& style, QMCDisplayObject* list, QMCCanvas* canvas, const QMCRect& clip) {
    QMCListView* view = AsListView(list);
    QMCListDataSource* source = view != nullptr ? view->GetDataSource() : nullptr;
    if (source == nullptr) return 0;
    const std::int32_t count = ColumnsOf(style).GetCount();
    const std::int32_t firstRow = view->GetFirstVisible();
    // At least one row is drawn, even when the view reports none visible.
    const std::int32_t rows = std::max(1, view->GetVisibleCount());
    const std::int32_t selected = view->GetSelectedIndex();
    QMCFlag ok = 1;
    // In the last row, items past the count are skipped; a failed item draw makes the result 0,
    // but the rest still draw.
    for (std::int32_t row = firstRow; row < firstRow + rows; ++row) {
        for (std::int32_t i = row * kColumns; i < (row + 1) * kColumns && i < count; ++i) {
            const QMCRect rect = style.GetItemRect(list, i);
            // Only items that meet the clip are drawn, and the selected index draws highlighted.
            if (rect.Intersects(clip) != 0 && source->DrawItemAt(i, canvas, rect, i == selected ? 1 : 0) == 0) ok = 0;
        }
    }
    return ok;
}

// Fault mended (as ColumnsDraw's): the item under the point, found among the
// visible rows' four columns.
std::int32_t ColumnsAtPoint(QMCListStyle& style, QMCDisplayObject* list, const QMCPoint& point) {
    QMCListView* view = AsListView(list);
    if (view == nullptr) return -1;
    const QMCRect rect = view->GetListRect();
    const std::int32_t width = rect.Width() / kColumns;
    // A list narrower than four pixels has width zero and hits nothing, which also avoids dividing
    // by zero below.
    if (rect.PtInRect(point) == 0 || width <= 0) return -1;
    const std::int32_t step = std::max(1, style.GetItemSize());
    // With item size 48, a point 100 below the top and first visible row 2 gives row 4; x 250 in a
    // 400-wide list is column 2, so item 18.
    const std::int32_t row = (point.y - rect.top) / step + view->GetFirstVisible();
    const std::int32_t column = (point.x - rect.left) / width;
    // Column 4 can come up in the leftover pixels at the right edge.
    if (column >= kColumns) return -1;
    const std::int32_t item = row * kColumns + column;
    if (item >= ColumnsOf(style).GetCount()) return -1;
    QMCListDataSource* source = view->GetDataSource();
    // The data source has the final say through HitItemAt.
    return source != nullptr && source->HitItemAt(item, point) != 0 ? item : -1;
}

}  // namespace

QMCFourColumns::QMCFourColumns() {
    SetDrawCallbacks(ColumnsDraw, ColumnsAtPoint);
    SetNeighbourCallbacks(ColumnsNext, ColumnsPrevious);
    SetPositionCallbacks(RowOf, RowEnd, ColumnRect);
    SetPositionLookups(FirstOfRow, LastBeforeRow);
}

QMCFourColumns::~QMCFourColumns() = default;

std::int32_t QMCFourColumns::GetCount() {
    QMCListView* view = AsListView(m_List);
    auto* data = view != nullptr ? dynamic_cast<QMCListData*>(view->GetDataSource()) : nullptr;
    // Returns 0 without a list view or without a QMCListData source.
    return data != nullptr ? data->GetCount() : 0;
}

QMCFlag QMCFourColumns::Load(QMCDisplayObject* owner) {
    // GetCount reads through m_List, so it answers 0 until this has run.
    m_List = owner;
    // Rounded up, so that a last partial row is shown and reachable.
    SetExtent((GetCount() + kColumns - 1) / kColumns);
    return 1;
}

void RegisterFlagList() {
    // The names are the keys the registries create by; nothrow new gives null on a failed
    // allocation.
    GetDataSourceRegistry().Register("FlagData", []() -> QMCListDataSource* { return new (std::nothrow) QMCFlagData(); });
    GetListStyleRegistry().Register("FourColumns",
                                    []() -> QMCListStyle* { return new (std::nothrow) QMCFourColumns(); });
}
