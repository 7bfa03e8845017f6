/*
 * Loads a list index file into a table of entries and a text pool, and serves that table to a list
 * view through callbacks; it also lays out list items end to end in the Linear style.
 * ReadDefinition stores the file name, style id and entry limit. Load then finds the paragraph
 * style and picks the binary or text form from the shared packed-mode flag. It fills m_Table and
 * sets the list's count and item step. The anonymous-namespace callbacks cast the item or list
 * back to QMCIndexData and call its members. Choosing an entry reopens the binary file and reads
 * the target record at that entry's offset. QMCLinearListStyle::Load must run after the view has
 * its data source, because the extent comes from that source's last line end.
 */
#include "stage/QMCIndexData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCTextReader.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageActions.h"

namespace {

// Shared by every QMCIndexData. It starts at 1, so the binary form is the default, and it is read
// on each Load and by GetIndexFileName.
QMCFlag g_PackedMode = 1;

constexpr std::int32_t kMsgTemporaryError = 1068;  // "Temporary Error %s"
// The header is two 32-bit values (count and pool size), so it is 8 bytes.
constexpr std::uint32_t kBinaryHeaderSize = 8;
// Each entry is four 32-bit values, so it is 16 bytes.
constexpr std::uint32_t kEntrySize = 16;

// Casts without checking, so it must only be reached through items whose source is the
// QMCIndexData that installed these callbacks.
QMCIndexData& DataOf(const QMCListItem& item) { return *static_cast<QMCIndexData*>(item.GetSource()); }

QMCFlag DrawEntry(const QMCListItem& item, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected) {
    QMCIndexData& data = DataOf(item);
    return DrawItemText(canvas, rect, data.GetTable().GetText(item.GetIndex()), data.GetParagraphStyle(),
                        data.GetTextStyle(), selected);
}

// The second argument is ignored; the choice depends only on the item's index.
QMCFlag ChooseEntry(const QMCListItem& item, std::int32_t) { return DataOf(item).ChooseEntry(item.GetIndex()); }

void RollOverEntry(const QMCListItem&) { SetCursorByName("Hand"); }

void EntryText(const QMCListItem& item, QMCString& text) { text = DataOf(item).GetTable().GetText(item.GetIndex()); }

// The adapters here and below turn the generic callback signatures into calls on QMCIndexData
// members.
std::int32_t FindEntry(QMCListDataSource& source, const char* text) {
    return static_cast<QMCIndexData&>(source).FindEntry(text);
}

std::int32_t EntryEnd(QMCListData& data, std::int32_t index) { return static_cast<QMCIndexData&>(data).LineEnd(index); }

std::int32_t EntryAt(QMCListData& data, std::int32_t position) {
    return static_cast<QMCIndexData&>(data).EntryAtLine(position);
}

}  // namespace

// ---- the index table -----------------------------------------------------------------------

void QMCIndexTable::Clear() {
    m_Entries.clear();
    m_Pool.clear();
}

const char* QMCIndexTable::GetText(std::int32_t index) const {
    // An empty pool covers a table with no texts yet. Any offset inside the pool ends within it,
    // because the pool's last byte is NUL.
    if (index < 0 || index >= GetCount() || m_Pool.empty()) return "";
    const std::uint32_t offset = m_Entries[static_cast<std::size_t>(index)].textOffset;
    return offset < m_Pool.size() ? m_Pool.data() + offset : "";
}

QMCFlag QMCIndexTable::ReadBinary(QMCArchive& archive, std::uint32_t maximum) {
    Clear();
    // The archive's current position plus the bytes remaining gives the file's whole length when
    // reading starts at the front.
    const std::uint64_t fileSize = static_cast<std::uint64_t>(archive.Tell()) + archive.Remaining();
    std::uint32_t count = 0;
    std::uint32_t poolSize = 0;
    archive.ReadUInt32(count).ReadUInt32(poolSize);
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "index file: header cut short");
        return 0;
    }
    // Computed in 64 bits, so a huge count cannot wrap. For example, 3 entries and a 40-byte pool
    // give a pool offset of 56 and need at least 96 bytes.
    const std::uint64_t poolOffset = kBinaryHeaderSize + static_cast<std::uint64_t>(count) * kEntrySize;
    if (poolOffset + poolSize > fileSize) {
        PW_DEBUG(Pages, "index file: %u entries and a pool of %u bytes do not fit its %llu bytes", count, poolSize,
                 static_cast<unsigned long long>(fileSize));
        return 0;
    }
    // Only `kept` entries are read, but the size check above used the file's full count.
    const std::uint32_t kept = std::min(count, maximum);
    std::vector<QMCIndexEntry> entries;
    std::vector<char> pool;
    // A failed allocation refuses the file instead of throwing out of the loader.
    try {
        entries.resize(kept);
        pool.resize(static_cast<std::size_t>(poolSize) + 1);  // one NUL more ends the last text
    } catch (const std::bad_alloc&) {
        PW_DEBUG(Pages, "index file: no memory for %u entries and %u bytes", kept, poolSize);
        return 0;
    }
    // An entry may take 0 lines. A text offset outside the pool reads as the
    // empty text (GetText) and a target outside the file fails its read when
    // chosen, so neither refuses the file.
    for (std::uint32_t i = 0; i < kept; ++i) {
        QMCIndexEntry& e = entries[i];
        archive.ReadUInt32(e.textOffset).ReadUInt32(e.lineEnd).ReadUInt32(e.sourcePosition).ReadUInt32(e.targetOffset);
        // A short entry read refuses the file. The table stays empty, since Clear ran and the
        // members are only replaced at the end.
        if (archive.Fail() != 0) return 0;
        // Line ends are list positions, signed 32-bit values that the lists
        // add page sizes to: a larger one would overflow them.
        if (e.lineEnd > static_cast<std::uint32_t>(INT32_MAX - 0xFFFF)) {
            PW_DEBUG(Pages, "index file: entry %u line end %u past the largest list position", i, e.lineEnd);
            return 0;
        }
    }
    // The pool follows all N entries, whatever number was kept.
    archive.Seek(static_cast<std::int32_t>(poolOffset));
    // A zero-size pool skips the read; the pool then holds only its closing NUL.
    if (poolSize > 0) archive.Read(pool.data(), static_cast<std::int32_t>(poolSize));
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "index file: pool cut short");
        return 0;
    }
    // Ends the last text even when the file's pool does not.
    pool[poolSize] = '\0';
    // The members are replaced only after every check passed, so a refused file never leaves a
    // partial table.
    m_Entries = std::move(entries);
    m_Pool = std::move(pool);
    return 1;
}

// Always returns 1, even when nothing was read. Targets and line ends stay 0.
QMCFlag QMCIndexTable::ReadText(QMCTextReader& reader, std::uint32_t maximum, std::uint32_t poolLimit) {
    Clear();
    reader.SetReport(0);
    while (reader.AtEnd() == 0 && m_Entries.size() < maximum) {
        QMCString text = reader.ReadString();
        reader.IsSeparator(0);
        // The source position is taken before the rest of the line is skipped.
        const std::uint32_t position = reader.GetPosition();
        reader.SkipToEndOfLine();
        reader.AtEndOfLine();
        const char* t = text.GetData();
        std::size_t length = std::strlen(t);
        while (length > 0 && t[length - 1] == ' ') --length;
        // Blank texts, or texts of spaces only, are dropped and do not count toward `maximum`.
        if (length == 0) continue;
        // Stops at the first text that does not fit with its NUL. With a limit of 50000 and 49995
        // bytes used, a 5-byte text needs 50001 and ends reading.
        if (m_Pool.size() + length + 1 > poolLimit) break;
        QMCIndexEntry e;
        e.textOffset = static_cast<std::uint32_t>(m_Pool.size());
        e.sourcePosition = position;
        m_Pool.insert(m_Pool.end(), t, t + length);
        m_Pool.push_back('\0');
        m_Entries.push_back(e);
    }
    return 1;
}

// ---- IndexData -----------------------------------------------------------------------------

QMCIndexData::QMCIndexData() {
    // Slots passed as nullptr install no callback for that event.
    SetItemCallbacks(DrawEntry, ::ChooseEntry, nullptr, RollOverEntry, nullptr);
    SetTextCallbacks(EntryText, ::FindEntry);
    SetPositionCallbacks(EntryEnd, EntryAt);
}

QMCIndexData::~QMCIndexData() = default;

// Stores 0 or 1 whatever nonzero value is given.
void QMCIndexData::SetPackedMode(QMCFlag packed) { g_PackedMode = packed != 0 ? 1 : 0; }
QMCFlag QMCIndexData::IsPackedMode() { return g_PackedMode; }

QMCFlag QMCIndexData::ReadDefinition(QMCArchive& archive, QMCDisplayObject*) {
    QMCOwnedString name;
    QMCOwnedString second;
    // The fields are read in this order: paragraph style id, file name, second name, maximum entry
    // count.
    archive.ReadInt32(m_ParagraphStyleId).ReadString(name).ReadString(second).ReadUInt32(m_MaximumCount);
    m_FileName = name.GetData();
    m_SecondName = second.GetData();
    return 1;
}

QMCTextStyle* QMCIndexData::GetTextStyle() const {
    return m_ParagraphStyle != nullptr ? m_ParagraphStyle->GetTextStyle() : nullptr;
}

QMCString QMCIndexData::GetIndexFileName(const char* extension) const {
    if (extension == nullptr) extension = g_PackedMode != 0 ? ".ind" : ".idx";
    return m_FileName + extension;
}

QMCFlag QMCIndexData::Load(QMCDisplayObject* owner) {
    // The style is looked up only while none is held, so a miss is tried again on the next Load.
    if (m_ParagraphStyle == nullptr) {
        QMCStyleSheet* sheet = CurrentStyleSheet();
        if (sheet != nullptr) m_ParagraphStyle = sheet->FindParagraphStyle(m_ParagraphStyleId);
        if (m_ParagraphStyle == nullptr) {
            // The list goes on in the default look (the GDI font).
            PW_DEBUG(Pages, "index list %s: no paragraph style %d", m_FileName.GetData(), m_ParagraphStyleId);
            // The error is reported, but loading carries on without the style.
            OhNoItsAnError(kMsgTemporaryError, "QMCBasicListBox::Character style specified was not defined");
        }
    }
    // The form is chosen again from the shared flag on each Load, so SetPackedMode takes effect at
    // the next Load.
    m_TextForm = g_PackedMode != 0 ? 0 : 1;
    const QMCFlag loaded = m_TextForm != 0 ? LoadText(owner) : LoadBinary();
    // Any failure leaves an empty table and a count of 0, never a partial list.
    if (loaded == 0) {
        m_Table.Clear();
        SetCount(0);
        return 0;
    }
    // The list's style takes the line height as its item step.
    const std::int32_t step = std::max(1, ListLineHeight(GetTextStyle()));
    if (QMCListView* view = AsListView(owner)) {
        if (QMCListStyle* style = view->GetListStyle()) style->SetItemSize(step);
    }
    SetCount(m_Table.GetCount());
    return 1;
}

QMCFlag QMCIndexData::LoadBinary() {
    // The module path is a new[] buffer freed here; a null one makes the path relative to the file
    // name alone.
    char* directory = QMCMainFrame::GetModulePath();
    const QMCString path = QMCString(directory != nullptr ? directory : "") + GetIndexFileName(".ind");
    delete[] directory;
    QMCArchive archive(0, path.GetData());
    if (archive.IsOpen() == 0) {
        PW_DEBUG(Pages, "index file %s does not open", path.GetData());
        // The list stays empty with no box: one that is there but cannot be
        // opened is told on standard error.
        TellUnopenedFile(path.GetData());
        return 0;
    }
    if (LoadTable(archive) == 0) {
        PW_DEBUG(Pages, "index file %s refused", path.GetData());
        return 0;
    }
    return 1;
}

QMCFlag QMCIndexData::LoadTable(QMCArchive& archive) {
    // Marks the binary form, so ChooseEntry will read targets for these entries.
    m_TextForm = 0;
    const QMCFlag ok = m_Table.ReadBinary(archive, m_MaximumCount);
    if (ok == 0) m_Table.Clear();
    SetCount(m_Table.GetCount());
    return ok;
}

QMCFlag QMCIndexData::LoadText(QMCDisplayObject* owner) {
    // No folder is prefixed, so the name resolves against the current folder.
    const QMCString path = GetIndexFileName(".idx");
    QMCTextReader reader(path.GetData());
    if (reader.IsOpen() == 0) {
        PW_DEBUG(Pages, "index file %s does not open: the list stays empty", path.GetData());
        // A missing text file is not a failure: Load goes on with an empty list.
        return 1;
    }
    // The result is not checked, because ReadText returns 1 in every case.
    m_Table.ReadText(reader, m_MaximumCount, kTextPoolSize);
    // Line ends: the lines each text takes at the list's width.
    QMCRect rect;
    if (QMCListView* view = AsListView(owner)) rect = view->GetListRect();
    // The list's device context, or the screen's when the list has none.
    plat::HDC listDc = owner != nullptr ? owner->GetDC() : nullptr;
    plat::HDC dc = listDc != nullptr ? listDc : plat::GetDC(nullptr);
    const plat::RECT box{rect.left, rect.top, rect.right, rect.bottom};
    std::int64_t total = 0;
    {
        QMCTextBlock block(dc, m_ParagraphStyle, QMCPoint(rect.left, rect.top), &box);
        for (std::int32_t i = 0; i < m_Table.GetCount(); ++i) {
            // Each entry takes at least one line. Line counts of 1, 3 and 2 give line ends 1, 4
            // and 6.
            const std::int32_t lines = std::max(1, block.CountLines(m_Table.GetText(i)));
            // The running total is clamped so the 32-bit line ends cannot overflow.
            total = std::min<std::int64_t>(total + lines, INT32_MAX);
            m_Table.GetEntry(i).lineEnd = static_cast<std::uint32_t>(total);
        }
    }
    if (listDc != nullptr) {
        owner->ReleaseDC(listDc);
    } else if (dc != nullptr) {
        plat::ReleaseDC(nullptr, dc);
    }
    return 1;
}

namespace {

// The fields after a target record's kind; 0 when the record is cut short.
QMCFlag ReadTargetFields(QMCArchive& archive, QMCIndexTarget& target) {
    std::int16_t b16 = 0;
    std::int32_t b32 = 0;
    QMCOwnedString text;
    switch (target.kind) {
        // Kinds 1, 4 and 5 read a 16-bit b and then a counted list of 32-bit ids.
        case 1:
        case 4:
        case 5: {
            std::uint32_t count = 0;
            archive.ReadUInt32(target.a).ReadInt16(b16).ReadUInt32(target.c).ReadUInt32(count);
            target.b = b16;
            // A count past the end of the file stops at the first short read.
            for (std::uint32_t i = 0; i < count && archive.Fail() == 0; ++i) {
                std::uint32_t id = 0;
                archive.ReadUInt32(id);
                if (archive.Fail() == 0) target.ids.push_back(id);
            }
            break;
        }
        case 2:
            archive.ReadUInt32(target.a).ReadInt32(b32).ReadString(text).ReadUInt32(target.c);
            target.b = b32;
            break;
        case 3:
        case 6:
            archive.ReadUInt32(target.a).ReadInt16(b16).ReadString(text).ReadUInt32(target.c);
            target.b = b16;
            break;
        case 7:
            archive.ReadUInt32(target.a).ReadInt32(b32).ReadUInt32(target.c);
            target.b = b32;
            break;
        case kIndexTargetOpenPage:
            archive.ReadUInt32(target.a);
            break;
        default:
            break;
    }
    // Kinds that read no string leave an empty text.
    target.text = QMCString(text.GetData() != nullptr ? text.GetData() : "");
    // An unknown kind reads nothing and still succeeds; ChooseEntry turns it away afterwards.
    return archive.Fail() == 0 ? 1 : 0;
}

}  // namespace

QMCFlag QMCIndexData::ChooseEntry(std::int32_t index) {
    if (index < 0 || index >= m_Table.GetCount()) return 0;
    if (m_TextForm != 0) {
        PW_DEBUG(Pages, "index list %s: text-form entries have no targets", m_FileName.GetData());
        return 0;
    }
    // These two steps run before the file is opened, so they happen even when the choice then
    // fails.
    TitleState().ClearWorldMapReturn();
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->SetBusy();
    char* directory = QMCMainFrame::GetModulePath();
    const QMCString path = QMCString(directory != nullptr ? directory : "") + GetIndexFileName(".ind");
    delete[] directory;
    QMCIndexTarget target;
    {
        // The file is opened afresh for each choice and closed at the end of this scope, before
        // the target is run.
        QMCArchive archive(0, path.GetData());
        if (archive.IsOpen() == 0) {
            PW_DEBUG(Pages, "index file %s does not open for entry %d", path.GetData(), index);
            return 0;
        }
        archive.Seek(static_cast<std::int32_t>(m_Table.GetEntry(index).targetOffset));
        archive.ReadInt16(target.kind);
        if (archive.Fail() != 0 || ReadTargetFields(archive, target) == 0) {
            PW_DEBUG(Pages, "index file %s: target of entry %d cut short", path.GetData(), index);
            return 0;
        }
    }
    // Kind 8 is handled here by opening a page. Kinds 1 to 7 go to the title state, and any other
    // kind does nothing.
    if (target.kind == kIndexTargetOpenPage) {
        QMCOpenPageAction open;
        if (open.SetTarget(target.a, 0) == 0) {
            PW_DEBUG(Pages, "index file %s: entry %d names no page %u", path.GetData(), index, target.a);
            return 0;
        }
        open.Trigger();
        return 1;
    }
    if (target.kind < 1 || target.kind > 7) {
        PW_DEBUG(Pages, "index file %s: entry %d has target kind %d, which does nothing", path.GetData(), index,
                 target.kind);
        return 0;
    }
    if (TitleState().RunIndexTarget(target) == 0) {
        PW_DEBUG(Pages, "index file %s: entry %d target kind %d was not run", path.GetData(), index, target.kind);
        return 0;
    }
    return 1;
}

std::int32_t QMCIndexData::LineEnd(std::int32_t index) const {
    // A negative index gives 0. An index past the end gives the last entry's end, which is the
    // list's total length in lines.
    if (index < 0) return 0;
    if (index >= m_Table.GetCount()) {
        return m_Table.GetCount() > 0 ? static_cast<std::int32_t>(m_Table.GetEntry(m_Table.GetCount() - 1).lineEnd) : 0;
    }
    return static_cast<std::int32_t>(m_Table.GetEntry(index).lineEnd);
}

// Binary search for the first entry whose line end is above the position. It assumes the line ends
// never decrease, which LoadText guarantees by building a running total.
std::int32_t QMCIndexData::EntryAtLine(std::int32_t position) const {
    const std::int32_t count = m_Table.GetCount();
    if (count == 0) return -1;
    if (position <= 0) return 0;
    if (position >= LineEnd(count - 1)) return -1;
    std::int32_t low = -1;
    std::int32_t high = count - 1;
    while (low + 1 < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (position >= LineEnd(mid)) low = mid;
        else high = mid;
    }
    return high;
}

// Assumes the texts are in CompareTexts order. A text above the last entry returns the last entry,
// not a position past the end.
std::int32_t QMCIndexData::FindEntry(const char* text) {
    const std::int32_t last = m_Table.GetCount() - 1;
    // For an empty table, last is -1 and GetText gives "", so both branches return -1.
    if (CompareTexts(text, m_Table.GetText(last)) > 0) return last;
    std::int32_t low = -1;
    std::int32_t high = last;
    while (high > low + 1) {
        const std::int32_t mid = low + (high - low) / 2;
        if (CompareTexts(text, m_Table.GetText(mid)) > 0) low = mid;
        else high = mid;
    }
    // With the texts "ant", "bee" and "cat", the text "b" returns 1.
    return high;
}

// ---- Linear --------------------------------------------------------------------------------

namespace {

// The cast holds because these helpers are installed only by QMCLinearListStyle's constructor.
QMCListData* DataOf(QMCListStyle& style) { return static_cast<QMCLinearListStyle&>(style).GetData(); }
std::int32_t CountOf(QMCListStyle& style) { return DataOf(style) != nullptr ? DataOf(style)->GetCount() : 0; }

std::int32_t LinearNext(QMCListStyle& style, std::int32_t i) {
    const std::int32_t count = CountOf(style);
    if (count == 0) return -1;
    // -1 is the start marker: the next item after it is the first, and the previous item before it
    // is the last.
    if (i == -1) return 0;
    return i >= 0 && i < count - 1 ? i + 1 : -1;
}

std::int32_t LinearPrevious(QMCListStyle& style, std::int32_t i) {
    const std::int32_t count = CountOf(style);
    if (count == 0) return -1;
    if (i == -1) return count - 1;
    return i > 0 && i < count ? i - 1 : -1;
}

std::int32_t LinearEnd(QMCListStyle& style, std::int32_t i) {
    return DataOf(style) != nullptr ? DataOf(style)->GetEndPosition(i) : 0;
}

// An item starts where the one before it ends; the first item starts at 0.
std::int32_t LinearStart(QMCListStyle& style, std::int32_t i) { return i <= 0 ? 0 : LinearEnd(style, i - 1); }

std::int32_t LinearItemAt(QMCListStyle& style, std::int32_t p) {
    return DataOf(style) != nullptr ? DataOf(style)->GetItemAtPosition(p) : -1;
}

// Gives the last item that reaches the exclusive end p. With line ends 1, 4 and 6, p of 4 gives
// item 1 and p of 5 gives item 2. A p past the end gives the last item.
std::int32_t LinearLastItemAt(QMCListStyle& style, std::int32_t p) {
    const std::int32_t a = LinearItemAt(style, p);
    const std::int32_t b = LinearPrevious(style, a);
    if (a == -1) return b;
    const std::int32_t endB = b == -1 ? 0 : LinearEnd(style, b);
    return endB == p ? b : a;
}

QMCFlag LinearDraw(QMCListStyle& style, QMCDisplayObject* list, QMCCanvas* canvas, const QMCRect& clip) {
    QMCListView* view = AsListView(list);
    QMCListDataSource* source = view != nullptr ? view->GetDataSource() : nullptr;
    if (source == nullptr) return 0;
    const std::int32_t firstPosition = view->GetFirstVisible();
    const std::int32_t first = LinearItemAt(style, firstPosition);
    const std::int32_t last = LinearLastItemAt(style, firstPosition + view->GetVisibleCount());
    const std::int32_t selected = view->GetSelectedIndex();
    QMCFlag ok = 1;
    // Draws from the item at the first visible position through the last item reaching the end of
    // the visible range. Only items that meet the clip rectangle are drawn.
    for (std::int32_t i = first; i != -1; i = LinearNext(style, i)) {
        const QMCRect rect = style.GetItemRect(list, i);
        // A failed draw marks the result, but the other items are still drawn.
        if (rect.Intersects(clip) != 0 && source->DrawItemAt(i, canvas, rect, i == selected ? 1 : 0) == 0) ok = 0;
        if (i == last) break;
    }
    return ok;
}

std::int32_t LinearAtPoint(QMCListStyle& style, QMCDisplayObject* list, const QMCPoint& point) {
    QMCListView* view = AsListView(list);
    if (view == nullptr || style.GetExtent() == 0) return -1;
    const QMCRect rect = view->GetListRect();
    const std::int32_t offset = style.IsVertical() != 0 ? point.y - rect.top : point.x - rect.left;
    const std::int32_t step = std::max(1, style.GetItemSize());
    // With a list top of 100, a point at y 130, a step of 12 and 5 as the first visible position,
    // the offset is 30 and the position is 2 + 5 = 7. The position is then clamped to the extent.
    std::int64_t position = static_cast<std::int64_t>(offset / step) + view->GetFirstVisible();
    position = std::clamp<std::int64_t>(position, 0, style.GetExtent() - 1);
    const std::int32_t p = static_cast<std::int32_t>(position);
    // Only the items covering position p are tried. The data source must also accept the hit,
    // after the item's rectangle does.
    const std::int32_t last = LinearLastItemAt(style, p + 1);
    QMCListDataSource* source = view->GetDataSource();
    for (std::int32_t i = LinearItemAt(style, p); i != -1; i = LinearNext(style, i)) {
        if (style.GetItemRect(list, i).PtInRect(point) != 0 && source != nullptr && source->HitItemAt(i, point) != 0) {
            return i;
        }
        if (i == last) break;
    }
    return -1;
}

}  // namespace

QMCLinearListStyle::QMCLinearListStyle() {
    SetDrawCallbacks(LinearDraw, LinearAtPoint);
    SetNeighbourCallbacks(LinearNext, LinearPrevious);
    SetPositionCallbacks(LinearStart, LinearEnd, nullptr);
    SetPositionLookups(LinearItemAt, LinearLastItemAt);
}

QMCLinearListStyle::~QMCLinearListStyle() = default;

QMCFlag QMCLinearListStyle::Load(QMCDisplayObject* owner) {
    QMCListView* view = AsListView(owner);
    // A source that is not QMCListData leaves m_Data null, so every helper then sees an empty
    // list.
    m_Data = view != nullptr ? dynamic_cast<QMCListData*>(view->GetDataSource()) : nullptr;
    const std::int32_t last = LinearPrevious(*this, -1);
    // The extent is the last item's end; an empty list keeps its old extent.
    if (last != -1) SetExtent(LinearEnd(*this, last));
    return 1;
}

void RegisterListClasses() {
    // The factories use nothrow new, so a failed allocation yields null instead of an exception.
    GetDataSourceRegistry().Register("IndexData",
                                     []() -> QMCListDataSource* { return new (std::nothrow) QMCIndexData(); });
    GetListStyleRegistry().Register("Linear", []() -> QMCListStyle* { return new (std::nothrow) QMCLinearListStyle(); });
}
