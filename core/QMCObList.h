// QMCObList: a doubly linked list of QMCObject pointers with a cursor. By
// default it owns its objects and deletes them through their virtual
// destructors. The cursor remembers the node last returned or stepped to, so
// the usual walk (GetHead, then GetNext of the current object) costs one
// step per item.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCObListNode : public QMCObject {
public:
    explicit QMCObListNode(QMCObject* object) : m_Next(nullptr), m_Prev(nullptr), m_Object(object) {}
    ~QMCObListNode() override;

    QMCObListNode* m_Next;
    QMCObListNode* m_Prev;
    QMCObject* m_Object;
};

// Items that a list sorts derive from this: the list asks them IsGreater
// and IsLess of each other. Items of other kinds compare as neither.
class QMCSortable : public QMCObject {
public:
    virtual QMCFlag IsGreater(const QMCSortable& other) const = 0;
    virtual QMCFlag IsLess(const QMCSortable& other) const = 0;
};

class QMCObList : public QMCObject {
public:
    QMCObList();
    QMCObList(const QMCObList&) = delete;
    QMCObList& operator=(const QMCObList&) = delete;
    ~QMCObList() override;

    // Success results are 1, or 0 when no node could be allocated.
    QMCFlag AddTail(QMCObject* object);
    QMCFlag AddHead(QMCObject* object);
    // Before the node of `existing`; AddTail when it is not in the list.
    QMCFlag InsertBefore(QMCObject* existing, QMCObject* object);
    // Puts the object in place of the one at `index` (deleting that one when
    // owning); appends when the index is not inside the list.
    QMCFlag SetAt(QMCObject* object, std::int32_t index);
    // The node of `oldObject` takes `newObject` (the old one is deleted when
    // owning). 0 when `oldObject` is not in the list.
    QMCFlag Replace(QMCObject* oldObject, QMCObject* newObject);
    // Unlinks the object's node and deletes the object when owning; 0 when
    // the object is not in the list.
    QMCFlag Remove(QMCObject* object);
    void RemoveAll();

    QMCObject* GetHead();
    QMCObject* GetTail();
    QMCObject* GetNext(QMCObject* object);
    QMCObject* GetPrev(QMCObject* object);
    QMCObListNode* FindNode(QMCObject* object) const;
    QMCFlag HasNode(const QMCObListNode* node) const;
    // Null when the index is not inside the list.
    QMCObject* GetAt(std::int32_t index) const;
    QMCObListNode* GetNodeAt(std::int32_t index) const;

    // Node-level moves: UnlinkNode takes a node of this list out without
    // deleting it or its object (0 when the node is not in the list);
    // LinkTail appends a node that belongs to no list. Together they move a
    // member from one list to another.
    QMCFlag UnlinkNode(QMCObListNode* node);
    void LinkTail(QMCObListNode* node);
    // A new node for the object just before `node`; AddTail when the node
    // is not in the list.
    QMCFlag InsertBeforeNode(QMCObListNode* node, QMCObject* object);

    QMCFlag IsEmpty() const { return m_Count == 0 ? 1 : 0; }
    std::int32_t GetCount() const { return m_Count; }
    void SetOwnsObjects(QMCFlag owns) { m_OwnsObjects = owns; }
    QMCFlag GetOwnsObjects() const { return m_OwnsObjects; }

    // Exchanges the objects held by the nodes at i and j (nothing when either
    // index is outside the list).
    void SwapAt(std::int32_t i, std::int32_t j);
    // Sort the items first..last (indexes) with their IsGreater / IsLess.
    void BubbleSort(std::int32_t first, std::int32_t last);
    void Sort(std::int32_t first, std::int32_t last);

protected:
    // Unlinks a node of this list (mending head, tail, count and cursor).
    void Unlink(QMCObListNode* node);
    // Deletes an object the list held, when it owns its objects.
    virtual void DeleteObject(QMCObject* object);

    QMCObListNode* m_Head;
    QMCObListNode* m_Tail;
    std::int32_t m_Count;
    QMCFlag m_OwnsObjects;
    QMCObListNode* m_Cursor;
};

// The two global lists the movie playback keeps its movie windows in.
extern QMCObList g_MovieWindowList;
extern QMCObList g_MovieWindowList2;
