#include "core/QMCRef.h"

QMCRefObject::QMCRefObject() : m_Shareable(1), m_HeapOwned(0), m_RefCount(0) {}

QMCRefObject::QMCRefObject(const QMCRefObject& other)
    : m_Shareable(other.m_Shareable), m_HeapOwned(other.m_HeapOwned), m_RefCount(0) {}

QMCRefObject& QMCRefObject::operator=(const QMCRefObject&) {
    // The count belongs to this object's handles; nothing to copy.
    return *this;
}

QMCRefObject::~QMCRefObject() = default;

std::int32_t QMCRefObject::RefOperation1(std::intptr_t, std::intptr_t) { return 0; }
std::int32_t QMCRefObject::RefOperation2(std::intptr_t, std::intptr_t) { return 0; }
std::int32_t QMCRefObject::RefOperation3(std::intptr_t, std::intptr_t) { return 0; }
std::int32_t QMCRefObject::RefOperation4(std::intptr_t, std::intptr_t) { return 0; }
QMCRefObject* QMCRefObject::Clone() const { return nullptr; }

QMCFlag QMCRefObject::ReleaseLast() {
    if (!m_HeapOwned) return 0;
    return Release() == 0 ? 1 : 0;
}

void QMCRefObject::ShareInto(QMCRef& handle) {
    QMCRefObject* target = this;
    if (m_Shareable) {
        if (!m_HeapOwned) target = Clone();
        if (target) target->AddRef();
    }
    if (handle.m_Object == target) {
        // Already held: the share just counted stands for this handle.
        if (target && m_Shareable) target->Release();
        return;
    }
    handle.ReleaseObject();
    handle.m_Object = target;
}

QMCRef::QMCRef(const QMCRef& other) : m_Object(other.m_Object) {
    if (m_Object) m_Object->AddRef();
}

void QMCRef::ReleaseObject() {
    QMCRefObject* old = m_Object;
    m_Object = nullptr;
    if (!old) return;
    if (old->IsHeapOwned()) {
        // Deleting on the last release mends a leak: an assignment that only
        // released would leave a heap-owned object that no handle holds.
        if (old->ReleaseLast()) delete old;
    } else {
        old->Release();
    }
}

QMCRef& QMCRef::operator=(const QMCRef& other) {
    if (this == &other || m_Object == other.m_Object) return *this;
    QMCRefObject* incoming = other.m_Object;
    if (incoming) incoming->AddRef();
    ReleaseObject();
    m_Object = incoming;
    return *this;
}

QMCRef::~QMCRef() {
    if (m_Object && m_Object->ReleaseLast()) delete m_Object;
}
