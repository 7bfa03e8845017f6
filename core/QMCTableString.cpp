/*
 * Keeps a table of owned string copies in a list and steps through them by name, or, once a packed
 * array of string views has been registered, answers reads from that array instead. The packed
 * array, its count and the read-only reporter are file-level globals shared by every table, while
 * m_NameCursor belongs to each table and remembers the node last returned, so a GetNextName or
 * GetPrevName call that passes back that same name continues from it without a scan. In packed
 * mode add, Remove and Find first send the read-only report and then go on acting on the list.
 */
#include "core/QMCTableString.h"

#include <functional>
#include <new>

#include "core/QMCErrorReport.h"

namespace {

// Only the pointer is kept: the array is borrowed from the caller and is never copied or freed
// here.
const QMCBaseString* g_PackedEntries = nullptr;
std::int32_t g_PackedCount = 0;

// The error reporter: message 1068 ("Temporary Error %s") with the name.
QMCFlag DefaultReporter(std::int32_t id, const char* argument) {
    return static_cast<QMCFlag>(OhNoItsAnError(id, argument));
}

// Never null: SetReporter puts DefaultReporter back when handed null.
QMCTableString::Reporter g_Reporter = DefaultReporter;

}  // namespace

QMCTableString::QMCTableString() : m_NameCursor(nullptr) {}

QMCTableString::~QMCTableString() = default;

void QMCTableString::SetPackedStrings(const QMCBaseString* entries, std::int32_t count) {
    g_PackedEntries = entries;
    // IsPackedMode looks only at the pointer, so SetPackedStrings(p, -3) turns packed mode on with
    // a count of 0, and every packed read then answers an empty view.
    g_PackedCount = entries && count > 0 ? count : 0;
}

QMCFlag QMCTableString::IsPackedMode() { return g_PackedEntries ? 1 : 0; }

QMCTableString::Reporter QMCTableString::SetReporter(Reporter reporter) {
    Reporter previous = g_Reporter;
    g_Reporter = reporter ? reporter : DefaultReporter;
    return previous;
}

// The reporter's result is ignored; the caller always carries on after the report.
void QMCTableString::ReportReadOnly() { g_Reporter(1068, "QMCTableString::add"); }

const QMCOwnedString* QMCTableString::StringOf(const QMCObListNode* node) {
    // The cast relies on every node holding a QMCOwnedString; the list's own insert methods are
    // private, so add is the only way in.
    return node ? static_cast<const QMCOwnedString*>(node->m_Object) : nullptr;
}

std::int32_t QMCTableString::PackedIndexOf(const QMCBaseString& name) {
    if (!g_PackedEntries || g_PackedCount == 0) return -1;
    // The name is normally one of the entries themselves.
    std::less<const QMCBaseString*> lt;
    const QMCBaseString* p = &name;
    if (!lt(p, g_PackedEntries) && lt(p, g_PackedEntries + g_PackedCount)) {
        return static_cast<std::int32_t>(p - g_PackedEntries);
    }
    // Else a view of an entry's characters, or an equal text.
    if (name.GetBuffer()) {
        for (std::int32_t i = 0; i < g_PackedCount; ++i) {
            if (g_PackedEntries[i].GetBuffer() == name.GetBuffer()) return i;
        }
    }
    for (std::int32_t i = 0; i < g_PackedCount; ++i) {
        if (g_PackedEntries[i].IsEqual(name)) return i;
    }
    return -1;
}

QMCFlag QMCTableString::add(const QMCBaseString& text) {
    if (IsPackedMode()) ReportReadOnly();
    // With nothrow a failed allocation answers 0 instead of throwing, and a copy that AddTail
    // refuses is deleted so it does not leak.
    QMCOwnedString* copy = new (std::nothrow) QMCOwnedString(text);
    if (!copy) return 0;
    QMCFlag ok = QMCObList::AddTail(copy);
    if (!ok) delete copy;
    return ok;
}

QMCBaseString QMCTableString::GetFirst() {
    // Packed mode leaves m_NameCursor alone.
    if (IsPackedMode()) return g_PackedCount > 0 ? g_PackedEntries[0] : QMCBaseString();
    m_NameCursor = m_Head;
    const QMCOwnedString* s = StringOf(m_Head);
    // The view shares the owned string's buffer, so it stays valid only while that node is in the
    // list.
    return s ? QMCBaseString(*s) : QMCBaseString();
}

QMCBaseString QMCTableString::GetNextName(const QMCBaseString& name) {
    if (IsPackedMode()) {
        std::int32_t i = PackedIndexOf(name);
        if (i < 0 || i + 1 >= g_PackedCount) return QMCBaseString();
        return g_PackedEntries[i + 1];
    }
    QMCObListNode* node = m_NameCursor;
    const QMCOwnedString* s = StringOf(node);
    // The cursor is reused only while it is still in the list and holds name, by buffer or by
    // equality ignoring case; otherwise the first equal string from the head is taken. For
    // "A","a","b" this keeps stepping working: GetFirst gives "A", the next call gives "a" and the
    // next "b", where a scan for "a" would land on "A" again every time.
    if (!(node && HasNode(node) && s && (s->GetBuffer() == name.GetBuffer() || s->IsEqual(name)))) {
        node = nullptr;
        for (QMCObListNode* n = m_Head; n; n = n->m_Next) {
            if (StringOf(n)->IsEqual(name)) {
                node = n;
                break;
            }
        }
    }
    // Past the tail the cursor becomes null and an empty view comes back, so the next call
    // rescans.
    m_NameCursor = node ? node->m_Next : nullptr;
    const QMCOwnedString* r = StringOf(m_NameCursor);
    return r ? QMCBaseString(*r) : QMCBaseString();
}

QMCBaseString QMCTableString::GetPrevName(const QMCBaseString& name) {
    if (IsPackedMode()) {
        std::int32_t i = PackedIndexOf(name);
        if (i < 1) return QMCBaseString();
        return g_PackedEntries[i - 1];
    }
    QMCObListNode* node = m_NameCursor;
    const QMCOwnedString* s = StringOf(node);
    if (!(node && HasNode(node) && s && (s->GetBuffer() == name.GetBuffer() || s->IsEqual(name)))) {
        node = nullptr;
        // The scan runs from the tail, so among duplicates the last one counts.
        for (QMCObListNode* n = m_Tail; n; n = n->m_Prev) {
            if (StringOf(n)->IsEqual(name)) {
                node = n;
                break;
            }
        }
    }
    m_NameCursor = node ? node->m_Prev : nullptr;
    const QMCOwnedString* r = StringOf(m_NameCursor);
    return r ? QMCBaseString(*r) : QMCBaseString();
}

QMCBaseString QMCTableString::Find(const QMCBaseString& name, std::int32_t& index) {
    if (IsPackedMode()) ReportReadOnly();
    // An empty name returns at once and leaves `index` untouched.
    if (name.IsEmpty()) return QMCBaseString();
    std::int32_t i = 0;
    for (QMCObListNode* n = m_Head; n; n = n->m_Next, ++i) {
        const QMCOwnedString* s = StringOf(n);
        if (s->GetBuffer() == name.GetBuffer() || s->IsEqual(name)) {
            index = i;
            return QMCBaseString(*s);
        }
    }
    return QMCBaseString();
}

QMCFlag QMCTableString::Remove(QMCObject* text) {
    if (IsPackedMode()) ReportReadOnly();
    QMCObListNode* node = FindNode(text);
    // The cursor is dropped before its node goes, so a later step does not start from a removed
    // node.
    if (node && node == m_NameCursor) m_NameCursor = nullptr;
    return QMCObList::Remove(text);
}

QMCBaseString QMCTableString::GetAt(std::int32_t index) const {
    if (IsPackedMode()) {
        if (index < 0 || index >= g_PackedCount) return QMCBaseString();
        return g_PackedEntries[index];
    }
    // Out of range GetNodeAt is expected to give no node, which StringOf turns into an empty view.
    const QMCOwnedString* s = StringOf(GetNodeAt(index));
    return s ? QMCBaseString(*s) : QMCBaseString();
}
