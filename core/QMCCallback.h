// Callbacks: a function with a context link (another callback, never null).
// Calling a callback with (a, b) calls its function with (a, b, link), so a
// function can consult the callback it was chained with. Three shared
// default callbacks exist for the whole run: the zero callback (answers 0;
// its link is itself), the minus-one and the one callbacks (answer -1 and 1;
// their link is the zero callback). Links to the defaults are shared; every
// other link is a private copy owned by the callback that holds it.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

class QMCCallback;

using QMCCallbackFn = std::int32_t (*)(std::intptr_t a, std::intptr_t b, const QMCCallback* link);

class QMCCallback {
public:
    // The function that answers 0, linked to the zero callback.
    QMCCallback();
    // The function, linked to the zero callback.
    explicit QMCCallback(QMCCallbackFn function);
    // The function with a copy of `link` (or the shared default itself).
    QMCCallback(QMCCallbackFn function, const QMCCallback& link);
    QMCCallback(const QMCCallback& other);
    QMCCallback& operator=(const QMCCallback& other);
    ~QMCCallback();

    std::int32_t Call(std::intptr_t a, std::intptr_t b) const { return m_Function(a, b, m_Link); }
    std::int32_t operator()(std::intptr_t a, std::intptr_t b) const { return Call(a, b); }

    QMCCallbackFn GetFunction() const { return m_Function; }
    const QMCCallback& GetLink() const { return *m_Link; }

    // 1 when the link is one of the three shared defaults.
    static QMCFlag IsDefault(const QMCCallback* link);

    // The shared defaults.
    static const QMCCallback& Zero();
    static const QMCCallback& MinusOne();
    static const QMCCallback& One();

    // Functions for use as callback functions.
    static std::int32_t ZeroFunction(std::intptr_t, std::intptr_t, const QMCCallback*);
    static std::int32_t MinusOneFunction(std::intptr_t, std::intptr_t, const QMCCallback*);
    static std::int32_t OneFunction(std::intptr_t, std::intptr_t, const QMCCallback*);
    // Answers its first argument.
    static std::int32_t IdentityFunction(std::intptr_t a, std::intptr_t, const QMCCallback*);
    // Does nothing (answers 0).
    static std::int32_t EmptyFunction(std::intptr_t, std::intptr_t, const QMCCallback*);

    // Number of private link copies alive (for checking that shared
    // defaults are never copied).
    static std::int32_t LiveLinkCopies();

private:
    struct DefaultTag {};
    constexpr QMCCallback(DefaultTag, QMCCallbackFn function, const QMCCallback* link)
        : m_Function(function), m_Link(link) {}

    // A private copy of `link` (down its chain), or the default itself.
    static const QMCCallback* CopyLink(const QMCCallback* link);
    static void FreeLink(const QMCCallback* link);

    QMCCallbackFn m_Function;
    const QMCCallback* m_Link;

    friend struct QMCCallbackDefaults;
};

// A callback that also keeps two argument words; calling it with
// (a, b, c, d) calls its function with (a, b, c, d, link).
using QMCBoundCallbackFn = std::int32_t (*)(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d,
                                            const QMCCallback* link);

class QMCBoundCallback {
public:
    // The link is shared when it is a default, else copied.
    QMCBoundCallback(std::int32_t word1, std::int32_t word2, QMCBoundCallbackFn function,
                     const QMCCallback& link = QMCCallback::Zero());
    QMCBoundCallback(QMCBoundCallbackFn function, const QMCCallback& link, std::int32_t word1, std::int32_t word2);
    // This form always makes a private copy of the link.
    QMCBoundCallback(QMCBoundCallbackFn function, std::int32_t word1, std::int32_t word2, const QMCCallback& link);
    QMCBoundCallback(const QMCBoundCallback& other);
    QMCBoundCallback& operator=(const QMCBoundCallback& other);
    ~QMCBoundCallback();

    std::int32_t Call(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) const {
        return m_Function(a, b, c, d, m_Link);
    }
    std::int32_t operator()(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) const {
        return Call(a, b, c, d);
    }

    std::int32_t GetWord1() const { return m_Word1; }
    std::int32_t GetWord2() const { return m_Word2; }
    const QMCCallback& GetLink() const { return *m_Link; }

private:
    QMCBoundCallbackFn m_Function;
    const QMCCallback* m_Link;
    std::int32_t m_Word1;
    std::int32_t m_Word2;
};

// Comparers of two-key records: compare the first keys and, when they tie,
// answer the callback called with the two second keys.
// First keys are texts compared with strcmp (null reads as "").
std::int32_t CompareTextKeys(const char* firstA, std::intptr_t secondA, const char* firstB, std::intptr_t secondB,
                             const QMCCallback& callback);
// First keys are 32-bit integers compared by their difference.
std::int32_t CompareIntKeys(std::int32_t firstA, std::intptr_t secondA, std::int32_t firstB, std::intptr_t secondB,
                            const QMCCallback& callback);
// Ignores the first keys: the callback called with the second keys.
std::int32_t CompareSecondKeys(std::intptr_t firstA, std::intptr_t secondA, std::intptr_t firstB,
                               std::intptr_t secondB, const QMCCallback& callback);
