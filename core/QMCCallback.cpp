/*
 * Builds callbacks as a function pointer plus a chain of link callbacks that ends at one of three
 * constant-initialised defaults. Copying a callback copies its chain link by link through
 * CopyLink, which stops at a default and shares it; FreeLink deletes only non-defaults, so
 * deleting one link frees the rest of its chain through the destructor. A counter tracks how many
 * CopyLink copies are alive. QMCBoundCallback holds its link the same way through its own helpers,
 * and one of its constructors copies even a default. The comparers order two-key records and pass
 * ties on the first key to a callback.
 */
#include "core/QMCCallback.h"

#include <cstring>
#include <new>

namespace {

// Goes up for each heap copy CopyLink makes and down for each FreeLink delete; the outer copies
// CopyAlways makes pass through neither, only the links they copy in turn.
std::int32_t g_LiveLinkCopies = 0;

}  // namespace

// The three shared defaults are constant-initialised, so they are ready
// before any other global object of the program is built.
struct QMCCallbackDefaults {
    static const QMCCallback zero;
    static const QMCCallback minusOne;
    static const QMCCallback one;
};

// The zero callback links to its own address, so every chain ends at a default and the recursion
// in CopyLink stops there.
constinit const QMCCallback QMCCallbackDefaults::zero{QMCCallback::DefaultTag{}, &QMCCallback::ZeroFunction,
                                                      &QMCCallbackDefaults::zero};
constinit const QMCCallback QMCCallbackDefaults::minusOne{QMCCallback::DefaultTag{}, &QMCCallback::MinusOneFunction,
                                                          &QMCCallbackDefaults::zero};
constinit const QMCCallback QMCCallbackDefaults::one{QMCCallback::DefaultTag{}, &QMCCallback::OneFunction,
                                                     &QMCCallbackDefaults::zero};

std::int32_t QMCCallback::ZeroFunction(std::intptr_t, std::intptr_t, const QMCCallback*) { return 0; }
std::int32_t QMCCallback::MinusOneFunction(std::intptr_t, std::intptr_t, const QMCCallback*) { return -1; }
std::int32_t QMCCallback::OneFunction(std::intptr_t, std::intptr_t, const QMCCallback*) { return 1; }
// The pointer-sized argument is cut to 32 bits.
std::int32_t QMCCallback::IdentityFunction(std::intptr_t a, std::intptr_t, const QMCCallback*) {
    return static_cast<std::int32_t>(a);
}
std::int32_t QMCCallback::EmptyFunction(std::intptr_t, std::intptr_t, const QMCCallback*) { return 0; }

const QMCCallback& QMCCallback::Zero() { return QMCCallbackDefaults::zero; }
const QMCCallback& QMCCallback::MinusOne() { return QMCCallbackDefaults::minusOne; }
const QMCCallback& QMCCallback::One() { return QMCCallbackDefaults::one; }

QMCFlag QMCCallback::IsDefault(const QMCCallback* link) {
    // Only the three addresses count: a heap copy of the zero callback is not a default.
    return (link == &QMCCallbackDefaults::zero || link == &QMCCallbackDefaults::minusOne ||
            link == &QMCCallbackDefaults::one)
               ? 1
               : 0;
}

std::int32_t QMCCallback::LiveLinkCopies() { return g_LiveLinkCopies; }

const QMCCallback* QMCCallback::CopyLink(const QMCCallback* link) {
    // Null and failed allocations both give the zero callback, so m_Link is never null and Call
    // can always pass it on.
    if (!link) return &QMCCallbackDefaults::zero;
    if (IsDefault(link)) return link;
    // The copy constructor copies the link's own link the same way, down
    // the chain.
    const QMCCallback* copy = new (std::nothrow) QMCCallback(*link);
    if (!copy) return &QMCCallbackDefaults::zero;
    ++g_LiveLinkCopies;
    return copy;
}

void QMCCallback::FreeLink(const QMCCallback* link) {
    if (!link || IsDefault(link)) return;
    --g_LiveLinkCopies;
    // The destructor frees this link's own link, so the whole private chain goes with it.
    delete link;
}

QMCCallback::QMCCallback() : m_Function(&ZeroFunction), m_Link(&QMCCallbackDefaults::zero) {}

QMCCallback::QMCCallback(QMCCallbackFn function)
    : m_Function(function ? function : &ZeroFunction), m_Link(&QMCCallbackDefaults::zero) {}

QMCCallback::QMCCallback(QMCCallbackFn function, const QMCCallback& link)
    : m_Function(function ? function : &ZeroFunction), m_Link(CopyLink(&link)) {}

QMCCallback::QMCCallback(const QMCCallback& other) : m_Function(other.m_Function), m_Link(CopyLink(other.m_Link)) {}

QMCCallback& QMCCallback::operator=(const QMCCallback& other) {
    if (this == &other) return *this;
    const QMCCallback* old = m_Link;
    m_Function = other.m_Function;
    // The new link is copied before the old one is freed, because other may itself sit inside the
    // old chain, as in a = a.GetLink().
    m_Link = CopyLink(other.m_Link);
    FreeLink(old);
    return *this;
}

QMCCallback::~QMCCallback() { FreeLink(m_Link); }

// ---------------------------------------------------------------------------

namespace {

// A private copy of a link whatever it is (defaults included).
const QMCCallback* CopyAlways(const QMCCallback& link) {
    const QMCCallback* copy = new (std::nothrow) QMCCallback(link);
    // A failed allocation falls back to the shared zero callback, which FreeBoundLink then leaves
    // alone.
    return copy ? copy : &QMCCallback::Zero();
}

const QMCCallback* CopyUnlessDefault(const QMCCallback& link) {
    if (QMCCallback::IsDefault(&link)) return &link;
    return CopyAlways(link);
}

// Deletes directly, without touching the FreeLink counter.
void FreeBoundLink(const QMCCallback* link) {
    if (link && !QMCCallback::IsDefault(link)) delete link;
}

}  // namespace

QMCBoundCallback::QMCBoundCallback(std::int32_t word1, std::int32_t word2, QMCBoundCallbackFn function,
                                   const QMCCallback& link)
    : m_Function(function), m_Link(CopyUnlessDefault(link)), m_Word1(word1), m_Word2(word2) {}

QMCBoundCallback::QMCBoundCallback(QMCBoundCallbackFn function, const QMCCallback& link, std::int32_t word1,
                                   std::int32_t word2)
    : m_Function(function), m_Link(CopyUnlessDefault(link)), m_Word1(word1), m_Word2(word2) {}

QMCBoundCallback::QMCBoundCallback(QMCBoundCallbackFn function, std::int32_t word1, std::int32_t word2,
                                   const QMCCallback& link)
    : m_Function(function), m_Link(CopyAlways(link)), m_Word1(word1), m_Word2(word2) {}

QMCBoundCallback::QMCBoundCallback(const QMCBoundCallback& other)
    : m_Function(other.m_Function),
      m_Link(CopyUnlessDefault(*other.m_Link)),
      m_Word1(other.m_Word1),
      m_Word2(other.m_Word2) {}

QMCBoundCallback& QMCBoundCallback::operator=(const QMCBoundCallback& other) {
    if (this == &other) return *this;
    const QMCCallback* old = m_Link;
    m_Function = other.m_Function;
    // Copied before the old link is freed, for the same reason as in QMCCallback's assignment.
    m_Link = CopyUnlessDefault(*other.m_Link);
    m_Word1 = other.m_Word1;
    m_Word2 = other.m_Word2;
    FreeBoundLink(old);
    return *this;
}

QMCBoundCallback::~QMCBoundCallback() { FreeBoundLink(m_Link); }

// ---------------------------------------------------------------------------

std::int32_t CompareTextKeys(const char* firstA, std::intptr_t secondA, const char* firstB, std::intptr_t secondB,
                             const QMCCallback& callback) {
    // "abc" against "abd" answers a negative strcmp result; only equal texts reach the callback.
    int c = std::strcmp(firstA ? firstA : "", firstB ? firstB : "");
    if (c != 0) return c;
    return callback(secondA, secondB);
}

std::int32_t CompareIntKeys(std::int32_t firstA, std::intptr_t secondA, std::int32_t firstB, std::intptr_t secondB,
                            const QMCCallback& callback) {
    // The difference, held to 32 bits without changing its sign.
    std::int64_t d = static_cast<std::int64_t>(firstA) - firstB;
    if (d != 0) {
        // With firstA 2000000000 and firstB -2000000000, d is 4000000000, which would wrap to a
        // negative in 32 bits; it is answered as INT32_MAX instead.
        if (d > INT32_MAX) return INT32_MAX;
        if (d < INT32_MIN) return INT32_MIN;
        return static_cast<std::int32_t>(d);
    }
    return callback(secondA, secondB);
}

std::int32_t CompareSecondKeys(std::intptr_t, std::intptr_t secondA, std::intptr_t, std::intptr_t secondB,
                               const QMCCallback& callback) {
    return callback(secondA, secondB);
}
