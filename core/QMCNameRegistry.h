// The named registry: one global list of reference-counted names with a
// 32-bit value each. Names compare ignoring case. A QMCRegisteredName keeps
// its name registered for as long as it lives.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"

class QMCNameRegistry {
public:
    // Registers the name: a new entry (count 1, the value) at the head of
    // the list, or one more count on the entry with an equal name (whose
    // value stays).
    static void Register(const QMCBaseString& name, std::int32_t value);
    // The address of the value of the entry with an equal name, or null.
    static std::int32_t* Find(const QMCBaseString& name);
    // One count less; at 0 the entry goes. 0 when no entry has the name.
    static QMCFlag Unregister(const QMCBaseString& name);
    // The entry's count (0 when absent) and the number of entries.
    static std::int32_t GetCount(const QMCBaseString& name);
    static std::int32_t GetEntryCount();
};

class QMCRegisteredName {
public:
    QMCRegisteredName(const QMCBaseString& name, std::int32_t value);
    explicit QMCRegisteredName(const QMCBaseString& name);
    QMCRegisteredName(const QMCRegisteredName&) = delete;
    QMCRegisteredName& operator=(const QMCRegisteredName&) = delete;
    ~QMCRegisteredName();

    const QMCString& GetName() const { return m_Name; }
    std::int32_t GetValue() const { return m_Value; }

    static QMCFlag IsRegistered(const QMCBaseString& name) { return QMCNameRegistry::Find(name) ? 1 : 0; }

private:
    QMCString m_Name;
    std::int32_t m_Value;
};
