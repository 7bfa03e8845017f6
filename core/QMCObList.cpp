/*
 * Keeps QMCObject pointers in a chain of nodes with a head, a tail, a count and a cursor node, and
 * every add, insert, replace and unlink mends all four together. An owning list deletes each
 * object it drops through DeleteObject. FindNode, HasNode, GetNext and GetPrev try the cursor
 * before walking from the head. Index access walks from the head on every call, and both sorts
 * exchange objects between nodes rather than relinking the nodes. Ordering comes from IsGreater
 * and IsLess of QMCSortable items. Two global lists are defined at the end.
 */
#include "core/QMCObList.h"

#include <new>

QMCObListNode::~QMCObListNode() = default;

QMCObList::QMCObList() : m_Head(nullptr), m_Tail(nullptr), m_Count(0), m_OwnsObjects(1), m_Cursor(nullptr) {}

QMCObList::~QMCObList() { RemoveAll(); }

void QMCObList::DeleteObject(QMCObject* object) { delete object; }

QMCFlag QMCObList::AddTail(QMCObject* object) {
    QMCObListNode* node = new (std::nothrow) QMCObListNode(object);
    if (!node) return 0;
    node->m_Prev = m_Tail;
    if (m_Tail) {
        m_Tail->m_Next = node;
    } else {
        m_Head = node;
    }
    m_Tail = node;
    ++m_Count;
    return 1;
}

QMCFlag QMCObList::AddHead(QMCObject* object) {
    // An empty list goes through AddTail so that the tail is set as well.
    if (!m_Head) return AddTail(object);
    QMCObListNode* node = new (std::nothrow) QMCObListNode(object);
    if (!node) return 0;
    node->m_Next = m_Head;
    m_Head->m_Prev = node;
    m_Head = node;
    ++m_Count;
    return 1;
}

QMCFlag QMCObList::InsertBefore(QMCObject* existing, QMCObject* object) {
    return InsertBeforeNode(FindNode(existing), object);
}

QMCFlag QMCObList::InsertBeforeNode(QMCObListNode* at, QMCObject* object) {
    // A null node or one from another list appends instead of failing. The head case goes to
    // AddHead, because m_Head must move.
    if (!at || !HasNode(at)) return AddTail(object);
    if (at == m_Head) return AddHead(object);
    QMCObListNode* node = new (std::nothrow) QMCObListNode(object);
    if (!node) return 0;
    node->m_Prev = at->m_Prev;
    node->m_Next = at;
    at->m_Prev->m_Next = node;
    at->m_Prev = node;
    ++m_Count;
    return 1;
}

QMCFlag QMCObList::SetAt(QMCObject* object, std::int32_t index) {
    // Any index outside 0..count-1 appends; for example, SetAt(obj, GetCount()) acts as AddTail.
    QMCObListNode* old = GetNodeAt(index);
    if (!old) return AddTail(object);
    QMCObListNode* node = new (std::nothrow) QMCObListNode(object);
    if (!node) {
        // No new node: the old node takes the object instead.
        QMCObject* previous = old->m_Object;
        old->m_Object = object;
        // Fault mended: an object put in its own place was deleted while the
        // list still held it (a use after free); only another object goes.
        if (m_OwnsObjects && previous && previous != object) DeleteObject(previous);
        return 1;
    }
    node->m_Prev = old->m_Prev;
    node->m_Next = old->m_Next;
    if (old->m_Prev) old->m_Prev->m_Next = node; else m_Head = node;
    if (old->m_Next) old->m_Next->m_Prev = node; else m_Tail = node;
    // The cursor follows the new node so that a walk in progress carries on from the same
    // position.
    if (m_Cursor == old) m_Cursor = node;
    // Fault mended: an object put at the index it already held was deleted
    // though the new node holds it (a use after free); only another object
    // is deleted.
    if (m_OwnsObjects && old->m_Object && old->m_Object != object) DeleteObject(old->m_Object);
    delete old;
    return 1;
}

QMCFlag QMCObList::Replace(QMCObject* oldObject, QMCObject* newObject) {
    QMCObListNode* node = FindNode(oldObject);
    if (!node) return 0;
    node->m_Object = newObject;
    // Fault mended: an object replaced by itself was deleted while its node
    // still held it (a use after free); only another object is deleted.
    if (m_OwnsObjects && oldObject && oldObject != newObject) DeleteObject(oldObject);
    return 1;
}

void QMCObList::Unlink(QMCObListNode* node) {
    if (node->m_Prev) node->m_Prev->m_Next = node->m_Next; else m_Head = node->m_Next;
    if (node->m_Next) node->m_Next->m_Prev = node->m_Prev; else m_Tail = node->m_Prev;
    node->m_Next = node->m_Prev = nullptr;
    // Clearing the cursor keeps FindNode and HasNode from taking a detached node for a member.
    if (m_Cursor == node) m_Cursor = nullptr;
    --m_Count;
}

QMCFlag QMCObList::UnlinkNode(QMCObListNode* node) {
    if (!HasNode(node)) return 0;
    Unlink(node);
    return 1;
}

void QMCObList::LinkTail(QMCObListNode* node) {
    if (!node) return;
    node->m_Next = nullptr;
    node->m_Prev = m_Tail;
    if (m_Tail) m_Tail->m_Next = node; else m_Head = node;
    m_Tail = node;
    ++m_Count;
}

QMCFlag QMCObList::Remove(QMCObject* object) {
    QMCObListNode* node = FindNode(object);
    if (!node) return 0;
    Unlink(node);
    // The object is deleted only after its node is unlinked, so its destructor already sees the
    // list without it.
    if (m_OwnsObjects && node->m_Object) DeleteObject(node->m_Object);
    delete node;
    return 1;
}

void QMCObList::RemoveAll() {
    QMCObListNode* node = m_Head;
    // Detach first: an object's destructor may look at the list.
    m_Head = m_Tail = m_Cursor = nullptr;
    m_Count = 0;
    while (node) {
        QMCObListNode* next = node->m_Next;
        // m_Head was cleared before this loop, so the local next pointer is what carries the walk.
        if (m_OwnsObjects && node->m_Object) DeleteObject(node->m_Object);
        delete node;
        node = next;
    }
}

QMCObject* QMCObList::GetHead() {
    m_Cursor = m_Head;
    return m_Head ? m_Head->m_Object : nullptr;
}

QMCObject* QMCObList::GetTail() {
    m_Cursor = m_Tail;
    return m_Tail ? m_Tail->m_Object : nullptr;
}

QMCObject* QMCObList::GetNext(QMCObject* object) {
    // When the same pointer is held twice, the cursor decides which node is stepped from;
    // otherwise FindNode takes the first match from the head. An object that is not in the list
    // leaves the cursor null and answers null.
    QMCObListNode* node = (m_Cursor && m_Cursor->m_Object == object) ? m_Cursor : FindNode(object);
    m_Cursor = node ? node->m_Next : nullptr;
    return m_Cursor ? m_Cursor->m_Object : nullptr;
}

QMCObject* QMCObList::GetPrev(QMCObject* object) {
    QMCObListNode* node = (m_Cursor && m_Cursor->m_Object == object) ? m_Cursor : FindNode(object);
    m_Cursor = node ? node->m_Prev : nullptr;
    return m_Cursor ? m_Cursor->m_Object : nullptr;
}

QMCObListNode* QMCObList::FindNode(QMCObject* object) const {
    if (m_Cursor && m_Cursor->m_Object == object) return m_Cursor;
    for (QMCObListNode* n = m_Head; n; n = n->m_Next) {
        if (n->m_Object == object) return n;
    }
    return nullptr;
}

QMCFlag QMCObList::HasNode(const QMCObListNode* node) const {
    if (!node || !m_Head) return 0;
    // The cursor is only ever a node of this list or null, because Unlink and RemoveAll clear it
    // and SetAt moves it to the new node.
    if (node == m_Cursor) return 1;
    for (const QMCObListNode* n = m_Head; n; n = n->m_Next) {
        if (n == node) return 1;
    }
    return 0;
}

QMCObListNode* QMCObList::GetNodeAt(std::int32_t index) const {
    if (index < 0 || index >= m_Count) return nullptr;
    QMCObListNode* n = m_Head;
    while (n && index-- > 0) n = n->m_Next;
    return n;
}

QMCObject* QMCObList::GetAt(std::int32_t index) const {
    QMCObListNode* n = GetNodeAt(index);
    return n ? n->m_Object : nullptr;
}

void QMCObList::SwapAt(std::int32_t i, std::int32_t j) {
    QMCObListNode* a = GetNodeAt(i);
    QMCObListNode* b = GetNodeAt(j);
    if (!a || !b) return;
    QMCObject* t = a->m_Object;
    a->m_Object = b->m_Object;
    b->m_Object = t;
}

namespace {

// An item that is not a QMCSortable yields null, so Greater and Less are both false for it and it
// compares as equal to everything.
const QMCSortable* AsSortable(const QMCObject* o) { return dynamic_cast<const QMCSortable*>(o); }

bool Greater(const QMCObject* a, const QMCObject* b) {
    const QMCSortable* x = AsSortable(a);
    const QMCSortable* y = AsSortable(b);
    return x && y && x->IsGreater(*y);
}

bool Less(const QMCObject* a, const QMCObject* b) {
    const QMCSortable* x = AsSortable(a);
    const QMCSortable* y = AsSortable(b);
    return x && y && x->IsLess(*y);
}

}  // namespace

// After each pass, everything after lastSwap is already in order, so the next pass stops there.
// Example with 3,1,2: the first pass swaps at 0 and then at 1, giving 1,2,3 with lastSwap 1. The
// next pass over 0..1 swaps nothing, so last becomes 0 and the loop ends.
void QMCObList::BubbleSort(std::int32_t first, std::int32_t last) {
    if (first < 0) first = 0;
    if (last > m_Count - 1) last = m_Count - 1;
    while (last > first) {
        std::int32_t lastSwap = first;
        for (std::int32_t i = first; i < last; ++i) {
            if (Greater(GetAt(i), GetAt(i + 1))) {
                SwapAt(i, i + 1);
                lastSwap = i;
            }
        }
        last = lastSwap;
    }
}

// A quicksort that takes the item at last as the pivot. Example with 3,1,2: the pivot is 2; i
// stops at 0 and j stops at 1, and they swap to give 1,3,2. Next i stops at 1 and j at 0, so the
// loop breaks and SwapAt(1,2) gives 1,2,3. Only the one-item part remains after that.
void QMCObList::Sort(std::int32_t first, std::int32_t last) {
    if (first < 0) first = 0;
    if (last > m_Count - 1) last = m_Count - 1;
    while (last > first) {
        QMCObject* pivot = GetAt(last);
        std::int32_t i = first - 1;
        std::int32_t j = last;
        for (;;) {
            // Past the end, GetAt answers null, for which Less is false, so this scan ends there
            // at the latest.
            while (i < m_Count) {
                ++i;
                if (!Less(GetAt(i), pivot)) break;
            }
            while (j >= 1) {
                --j;
                if (!Greater(GetAt(j), pivot)) break;
            }
            // j can step below first, but i is always at least first, so this test still ends the
            // partition.
            if (i >= j) break;
            SwapAt(i, j);
        }
        // Puts the pivot in its final place i: no item before i is greater than it, and no item
        // after i is less.
        SwapAt(i, last);
        // The two parts are disjoint, so the order they are sorted in does
        // not matter: recurse into the smaller, loop on the larger, which
        // keeps the depth small whatever the input.
        if (i - first < last - i) {
            Sort(first, i - 1);
            first = i + 1;
        } else {
            Sort(i + 1, last);
            last = i - 1;
        }
    }
}

// Both lists own their objects unless SetOwnsObjects(0) is called, so any windows still held are
// deleted when these globals are destroyed at exit.
QMCObList g_MovieWindowList;
QMCObList g_MovieWindowList2;
