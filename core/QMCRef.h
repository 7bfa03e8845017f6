// Shareable, reference-counted objects (QMCRefObject) and the handles that
// count them (QMCRef). A handle made by copying or assignment takes a count;
// a handle set with Attach does not. When the last counted handle of a
// heap-owned object goes, the object is deleted; an object that is not
// heap-owned is never deleted through a handle.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCRef;

class QMCRefObject {
public:
    QMCRefObject();
    // A copy keeps the flags and starts with no references.
    QMCRefObject(const QMCRefObject& other);
    QMCRefObject& operator=(const QMCRefObject& other);
    virtual ~QMCRefObject();

    // Operations the text kinds give meaning to; 0 by default.
    virtual std::int32_t RefOperation1(std::intptr_t a, std::intptr_t b);
    virtual std::int32_t RefOperation2(std::intptr_t a, std::intptr_t b);
    virtual std::int32_t RefOperation3(std::intptr_t a, std::intptr_t b);
    virtual std::int32_t RefOperation4(std::intptr_t a, std::intptr_t b);
    // A new heap copy; null by default (the object cannot be copied).
    virtual QMCRefObject* Clone() const;

    std::int32_t AddRef() { return ++m_RefCount; }
    std::int32_t Release() { return --m_RefCount; }
    // 0 when the object is not heap-owned (it is never deleted through a
    // handle); else releases and answers 1 when the count reached 0.
    QMCFlag ReleaseLast();

    QMCFlag IsShareable() const { return m_Shareable; }
    void SetShareable(QMCFlag shareable) { m_Shareable = shareable; }
    QMCFlag IsHeapOwned() const { return m_HeapOwned; }
    void SetHeapOwned(QMCFlag owned) { m_HeapOwned = owned; }
    std::int32_t GetRefCount() const { return m_RefCount; }

    // Points the handle at a counted share of this object: the object itself
    // when it is heap-owned, else a clone. An object that is not shareable
    // is handed out itself without counting. The handle's previous object
    // is released as by assignment.
    void ShareInto(QMCRef& handle);

private:
    QMCFlag m_Shareable;
    QMCFlag m_HeapOwned;
    std::int32_t m_RefCount;
};

class QMCRef {
public:
    QMCRef() : m_Object(nullptr) {}
    QMCRef(const QMCRef& other);
    // Releases the old object (deleting a heap-owned one whose count reaches
    // 0) and takes a count on the new one.
    QMCRef& operator=(const QMCRef& other);
    ~QMCRef();

    // Points at the object without counting.
    void Attach(QMCRefObject* object) { m_Object = object; }
    // Forgets the object without releasing it; answers it.
    QMCRefObject* Detach() {
        QMCRefObject* o = m_Object;
        m_Object = nullptr;
        return o;
    }
    QMCRefObject* Get() const { return m_Object; }

    friend bool operator==(const QMCRef& a, const QMCRef& b) { return a.m_Object == b.m_Object; }

private:
    // Releases the object this handle holds (as assignment does).
    void ReleaseObject();

    QMCRefObject* m_Object;

    friend class QMCRefObject;
};
