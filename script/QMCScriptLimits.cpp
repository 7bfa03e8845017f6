/*
 * Keeps one process-wide memory budget for script data and one work counter for script runs. Every
 * charge goes through Charge, which admits an amount only when it fits in what remains. Anything
 * that does not fit goes to Refuse, which writes the debug line, counts the refusal and shows the
 * box once. The work counter is module state shared by nested QMCScriptWorkScope objects, which
 * track their depth so that only the outermost one resets the count and the exceeded flag.
 */
#include "script/QMCScriptLimits.h"

#include <algorithm>
#include <cinttypes>

#include "core/QMCErrorReport.h"
#include "platform/debug.h"

// ---- the budget -------------------------------------------------------------

namespace {

constexpr std::int32_t kMsgInsufficientMemory = 1708;  // "Insufficient memory"

}  // namespace

QMCScriptBudget& GetScriptBudget() {
    static QMCScriptBudget budget;
    return budget;
}

void QMCScriptBudget::Refuse(const char* what, const char* kind, std::int64_t asked, std::int64_t used,
                             std::int64_t limit) {
    ++m_Refusals;
    PW_DEBUG(Script, "%s refused: %" PRId64 " more %s with %" PRId64 " of %" PRId64 " in use",
             what != nullptr ? what : "script data", asked, kind, used, limit);
    // One box for a title: a script that keeps asking would otherwise
    // show it on every step.
    if (!m_BoxShown) {
        m_BoxShown = true;
        ErrorBoxOk(kMsgInsufficientMemory);
    }
}

bool QMCScriptBudget::Charge(std::int64_t& used, std::int64_t limit, std::int64_t amount, const char* what,
                             const char* kind) {
    // Comparing with limit - used rather than computing used + amount keeps the test from
    // overflowing on a huge request, and a negative amount is refused as well; example: limit
    // 2097152, used 2097000, amount 200 fails because 200 > 152, and used stays 2097000.
    if (amount < 0 || amount > limit - used) {
        Refuse(what, kind, amount, used, limit);
        return false;
    }
    used += amount;
    return true;
}

bool QMCScriptBudget::ChargeElements(std::int64_t count, const char* what) {
    return Charge(m_Elements, kMaxElements, count, what, "elements");
}

bool QMCScriptBudget::ChargeStringBytes(std::int64_t bytes, const char* what) {
    return Charge(m_StringBytes, kMaxStringBytes, bytes, what, "string bytes");
}

bool QMCScriptBudget::AdmitString(std::int64_t bytes, const char* what) {
    // The string is measured against the whole limit on its own, not against the bytes already in
    // use, so nothing is taken from the budget here.
    if (bytes <= kMaxStringBytes) return true;
    Refuse(what, "string bytes", bytes, 0, kMaxStringBytes);
    return false;
}

// ---- the work counter -------------------------------------------------------

namespace {

std::int32_t g_WorkScopes = 0;
std::int64_t g_Work = 0;
std::int64_t g_WorkLimit = kMaxScriptWork;
bool g_Exceeded = false;

}  // namespace

QMCScriptWorkScope::QMCScriptWorkScope() {
    if (g_WorkScopes++ == 0) {
        g_Work = 0;
        g_Exceeded = false;
    }
}

QMCScriptWorkScope::~QMCScriptWorkScope() { --g_WorkScopes; }

bool SpendScriptWork(std::int64_t units) {
    // Once the limit is passed, every further call fails without adding units, so the debug line
    // below is written once per outermost run.
    if (g_Exceeded) return false;
    g_Work += units;
    if (g_Work <= g_WorkLimit) return true;
    g_Exceeded = true;
    PW_DEBUG(Script, "script stopped: %" PRId64 " work units done, the limit is %" PRId64, g_Work, g_WorkLimit);
    return false;
}

std::int64_t SetScriptWorkLimit(std::int64_t units) {
    const std::int64_t previous = g_WorkLimit;
    // The limit is clamped rather than rejected: 0 becomes 1, and 30000000 becomes 20000000.
    g_WorkLimit = std::clamp<std::int64_t>(units, 1, kMaxScriptWork);
    return previous;
}

std::int64_t GetScriptWorkDone() { return g_Work; }

QMCFlag WasScriptWorkExceeded() { return g_Exceeded ? 1 : 0; }
