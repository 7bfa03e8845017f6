/*
 * Keeps one process-wide, doubly linked list of named entries, each holding a value and a
 * reference count. Register either adds a count to the entry with an equal name or pushes a new
 * entry at the head. Unregister takes a count away and frees the entry when no count is left.
 * QMCRegisteredName pairs these two calls with its own lifetime. Every lookup walks the whole list
 * through FindEntry, comparing names with IsEqual.
 */
#include "core/QMCNameRegistry.h"

#include <new>

namespace {

struct Entry {
    QMCString name;
    std::int32_t value = 0;
    std::int32_t count = 0;
    Entry* next = nullptr;
    Entry* prev = nullptr;
};

// Constant-initialised, so registering from other global objects' builders
// is safe.
Entry* g_Head = nullptr;

Entry* FindEntry(const QMCBaseString& name) {
    for (Entry* e = g_Head; e; e = e->next) {
        if (e->name.IsEqual(name)) return e;
    }
    return nullptr;
}

}  // namespace

void QMCNameRegistry::Register(const QMCBaseString& name, std::int32_t value) {
    if (Entry* e = FindEntry(name)) {
        ++e->count;
        return;
    }
    // When the allocation fails, the name is simply not registered: Find then answers null and a
    // later Unregister answers 0.
    Entry* e = new (std::nothrow) Entry;
    if (!e) return;
    e->name.Assign(name);
    e->value = value;
    e->count = 1;
    e->next = g_Head;
    if (g_Head) g_Head->prev = e;
    g_Head = e;
}

// The pointer stays usable only until the last Unregister deletes the entry. Writing through it
// changes the value every holder of the name sees.
std::int32_t* QMCNameRegistry::Find(const QMCBaseString& name) {
    Entry* e = FindEntry(name);
    return e ? &e->value : nullptr;
}

QMCFlag QMCNameRegistry::Unregister(const QMCBaseString& name) {
    Entry* e = FindEntry(name);
    if (!e) return 0;
    if (--e->count <= 0) {
        if (e->prev) e->prev->next = e->next; else g_Head = e->next;
        if (e->next) e->next->prev = e->prev;
        delete e;
    }
    return 1;
}

std::int32_t QMCNameRegistry::GetCount(const QMCBaseString& name) {
    Entry* e = FindEntry(name);
    return e ? e->count : 0;
}

std::int32_t QMCNameRegistry::GetEntryCount() {
    std::int32_t n = 0;
    for (Entry* e = g_Head; e; e = e->next) ++n;
    return n;
}

// A second object with an equal name only adds a count, so the first value stays. For example,
// objects ("x", 5) then ("x", 9) give Find 5 and GetCount 2.
QMCRegisteredName::QMCRegisteredName(const QMCBaseString& name, std::int32_t value) : m_Name(name), m_Value(value) {
    QMCNameRegistry::Register(m_Name, m_Value);
}

QMCRegisteredName::QMCRegisteredName(const QMCBaseString& name) : QMCRegisteredName(name, 0) {}

QMCRegisteredName::~QMCRegisteredName() { QMCNameRegistry::Unregister(m_Name); }
