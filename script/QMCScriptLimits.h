// What the script data of one page data file may hold, and how much work one
// run may do. Page data comes from outside the program, so neither its
// declarations nor its code may take unbounded memory or time.
//
// The budget counts the elements that script variables declare (a scalar
// is one) and the bytes of the strings they hold, across every variable
// alive (the program has one page data file loaded at a time). A variable
// read that would exceed it fails the read; a string assignment or
// concatenation that would exceed it fails the statement. Either shows the
// "Insufficient memory" box once and writes a line on the script debug
// channel.
//
// The work counter counts the units one outermost run (or one evaluation
// outside any run) has done: an opcode, an expression token, a list lookup
// of a call, and one unit per kStringBytesPerUnit bytes a string operation
// makes. Past kMaxScriptWork the run stops with result 0 and a debug line.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCScriptBudget {
public:
    enum : std::int64_t {
        kMaxElements = std::int64_t{1} << 21,
        kMaxStringBytes = std::int64_t{16} << 20,
    };

    // Takes `count` elements or string bytes from the budget; false (and
    // nothing taken, after the refusal's message) when they do not fit.
    bool ChargeElements(std::int64_t count, const char* what);
    bool ChargeStringBytes(std::int64_t bytes, const char* what);
    // Takes them whatever the total (copies of data already admitted).
    void ForceElements(std::int64_t count) { m_Elements += count; }
    void ForceStringBytes(std::int64_t bytes) { m_StringBytes += bytes; }
    void ReleaseElements(std::int64_t count) { m_Elements -= count; }
    void ReleaseStringBytes(std::int64_t bytes) { m_StringBytes -= bytes; }
    // Whether a string of `bytes` may be made at all (a concatenation's
    // result); false after the refusal's message.
    bool AdmitString(std::int64_t bytes, const char* what);

    std::int64_t GetElements() const { return m_Elements; }
    std::int64_t GetStringBytes() const { return m_StringBytes; }
    // A new page data file may show the box again.
    void AllowBoxAgain() { m_BoxShown = false; }
    // Counts of refusals since start (tests and diagnostics).
    std::int32_t GetRefusals() const { return m_Refusals; }

private:
    bool Charge(std::int64_t& used, std::int64_t limit, std::int64_t amount, const char* what, const char* kind);
    void Refuse(const char* what, const char* kind, std::int64_t asked, std::int64_t used, std::int64_t limit);

    std::int64_t m_Elements = 0;
    std::int64_t m_StringBytes = 0;
    std::int32_t m_Refusals = 0;
    bool m_BoxShown = false;
};
QMCScriptBudget& GetScriptBudget();

enum : std::int64_t {
    kMaxScriptWork = 20000000,
    kStringBytesPerUnit = 4,
};

// Opened by every outermost run and by an evaluation outside any run; the
// outermost one starts the count afresh.
class QMCScriptWorkScope {
public:
    QMCScriptWorkScope();
    ~QMCScriptWorkScope();
    QMCScriptWorkScope(const QMCScriptWorkScope&) = delete;
    QMCScriptWorkScope& operator=(const QMCScriptWorkScope&) = delete;
};

// Adds units to the current count; false once the count is past the limit
// (the first time with a script channel line naming the work done).
bool SpendScriptWork(std::int64_t units);
// Lowers the work a run may do (at most kMaxScriptWork, at least 1) and
// answers the limit before: a harness that runs many scripts under slow
// instrumentation keeps each short.
std::int64_t SetScriptWorkLimit(std::int64_t units);
// Units for a string operation that makes `bytes` bytes.
inline std::int64_t StringWork(std::int64_t bytes) { return 1 + bytes / kStringBytesPerUnit; }
// The units the current (or last) outermost run did, and whether the limit
// stopped it.
std::int64_t GetScriptWorkDone();
QMCFlag WasScriptWorkExceeded();
