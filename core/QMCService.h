// Upward services. When a lower layer needs something of a layer built on
// top of it, it declares a small abstract interface for it (one class per
// service, named by its kServiceName) and calls it through
// QMCService<Interface>::Get(). The layer above implements the interface
// once; the program registers every implementation in one place before the
// title starts (InstallProgramServices in title/services.cpp) and refuses to
// start while one is missing, so call sites never test for null.
//
// A service that may legitimately be absent (a device, a subsystem not built
// yet) says so in its interface and still gets an implementation registered:
// one that answers "not available".
#pragma once

// Reports a call to a service that was never registered (a fault of the
// program's installation) on standard error and ends the process.
[[noreturn]] void QMCMissingService(const char* name);

template <class Interface>
class QMCService {
public:
    // The registered implementation.
    static Interface& Get() {
        if (s_Current == nullptr) QMCMissingService(Interface::kServiceName);
        return *s_Current;
    }
    static bool IsRegistered() { return s_Current != nullptr; }
    static const char* Name() { return Interface::kServiceName; }
    // Registers the implementation (not owned; it outlives its registration)
    // and answers the one it replaces.
    static Interface* Register(Interface* implementation) {
        Interface* previous = s_Current;
        s_Current = implementation;
        return previous;
    }

private:
    static inline Interface* s_Current = nullptr;
};

// Registers an implementation for the life of the scope and puts the one it
// replaced back at its end (tests register their fakes this way).
template <class Interface>
class QMCServiceScope {
public:
    explicit QMCServiceScope(Interface& implementation)
        : m_Previous(QMCService<Interface>::Register(&implementation)) {}
    ~QMCServiceScope() { QMCService<Interface>::Register(m_Previous); }
    QMCServiceScope(const QMCServiceScope&) = delete;
    QMCServiceScope& operator=(const QMCServiceScope&) = delete;

private:
    Interface* m_Previous;
};
