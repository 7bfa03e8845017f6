/*
 * Keeps the visited pages as page records that the history deletes itself, and the process-wide
 * pointer to the history that records shown pages; GoBack relies on the target page being pushed
 * again when it opens.
 */
#include "app/QMCPageHistory.h"

#include "app/QMCMainFrame.h"
#include "app/QMCPageWindowService.h"

namespace {
QMCPageHistory* g_Recording = nullptr;
}  // namespace

QMCPageHistory* QMCPageHistory::GetRecording() { return g_Recording; }

void QMCPageHistory::SetRecording(QMCPageHistory* history) { g_Recording = history; }

QMCPageRecord::~QMCPageRecord() = default;

QMCPageRecord* QMCPageRecord::OfFirstPage() {
    return new QMCPageRecord(PageWindows().FirstPageId());
}

QMCPageHistory::QMCPageHistory() { SetOwnsObjects(0); }

QMCPageHistory::~QMCPageHistory() {
    // Clears the recording pointer first, so it never names a deleted history.
    if (g_Recording == this) g_Recording = nullptr;
    while (QMCPageRecord* r = RemoveLast()) delete r;
    delete m_Extra;
    m_Extra = nullptr;
}

QMCFlag QMCPageHistory::Push(QMCPageRecord* record) {
    if (record == nullptr) return 0;
    QMCPageRecord* newest = GetLast();
    // A record with the same page id as the newest one is refused with 0; the caller keeps it and
    // must delete it, as PushCurrentPage does.
    if (newest != nullptr && newest->IsEqual(*record) != 0) return 0;
    if (AddTail(record) == 0) return 0;
    // The 33rd record pushes out the head, so at most 32 are kept.
    if (GetCount() > kPageHistoryLimit) {
        auto* oldest = static_cast<QMCPageRecord*>(GetHead());
        RemoveRecord(oldest);
        delete oldest;
    }
    return 1;
}

QMCFlag QMCPageHistory::PushCurrentPage() {
    QMCPageRecord* record = QMCPageRecord::OfFirstPage();
    const QMCFlag pushed = Push(record);
    if (pushed == 0) delete record;
    return pushed;
}

QMCFlag QMCPageHistory::GoBack(std::int32_t n) {
    // Needs more than n records. With 3 records and n = 2, the shown record is removed, the middle
    // one is deleted, and the oldest becomes the target, which leaves the list empty.
    if (n >= 1 && GetCount() > n) {
        QMCPageRecord* shown = RemoveLast();
        for (std::int32_t i = 1; i < n; ++i) delete RemoveLast();
        QMCPageRecord* target = RemoveLast();
        const std::uint32_t pageId = target->m_PageId;
        // The target is pushed again when its page opens.
        delete target;
        PageWindows().GoToPage(pageId, 0);
        delete shown;
        return 1;
    }
    // With nothing to go back to, the busy state still ends.
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
    return 0;
}

QMCPageRecord* QMCPageHistory::GetAt(std::int32_t n) const {
    return n >= 0 && n < GetCount() ? static_cast<QMCPageRecord*>(QMCObList::GetAt(n)) : nullptr;
}

QMCPageRecord* QMCPageHistory::GetLast() { return static_cast<QMCPageRecord*>(GetTail()); }

QMCPageRecord* QMCPageHistory::RemoveLast() { return RemoveRecord(GetLast()); }

QMCPageRecord* QMCPageHistory::RemoveRecord(QMCPageRecord* record) {
    // A record that is not in the list answers null and stays with its caller.
    if (record == nullptr || FindNode(record) == nullptr) return nullptr;
    SetOwnsObjects(0);
    QMCObList::Remove(record);
    return record;
}
