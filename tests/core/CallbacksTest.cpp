// Callbacks with their link chains, counted handles and the named registry.
#include <gtest/gtest.h>

#include "core/QMCCallback.h"
#include "core/QMCNameRegistry.h"
#include "core/QMCRef.h"

namespace {

// Answers a - b, or its link's answer when they tie (a two-level chain).
std::int32_t Difference(std::intptr_t a, std::intptr_t b, const QMCCallback* link) {
    // Only a tie reaches the link; a two-level chain such as tieBreak ends at MinusOne, so (3, 3)
    // answers -1 while (7, 3) answers 4.
    if (a != b) return static_cast<std::int32_t>(a - b);
    return link->Call(a, b);
}

// Ignores b and calls its link with (0, 0), so only the outermost callback's a counts. For
// outer(1, 0) that gives 1 + 10 + (10 + (10 + 1)) = 32, the value checked at the end of the copy
// test.
std::int32_t AddTen(std::intptr_t a, std::intptr_t, const QMCCallback* link) {
    return static_cast<std::int32_t>(a + 10 + link->Call(0, 0));
}

TEST(Callback, DefaultsAndCalls) {
    EXPECT_EQ(QMCCallback().Call(5, 6), 0);
    EXPECT_EQ(QMCCallback::Zero()(1, 2), 0);
    EXPECT_EQ(QMCCallback::MinusOne()(1, 2), -1);
    EXPECT_EQ(QMCCallback::One()(1, 2), 1);
    // Both default callbacks link to Zero, so walking a chain of defaults ends there.
    EXPECT_EQ(&QMCCallback::Zero().GetLink(), &QMCCallback::Zero());
    EXPECT_EQ(&QMCCallback::One().GetLink(), &QMCCallback::Zero());
    EXPECT_EQ(QMCCallback(&QMCCallback::IdentityFunction)(42, 0), 42);
    EXPECT_EQ(QMCCallback(&QMCCallback::EmptyFunction)(42, 0), 0);

    QMCCallback tieBreak(&Difference, QMCCallback::MinusOne());
    EXPECT_EQ(tieBreak(7, 3), 4);
    EXPECT_EQ(tieBreak(3, 3), -1);  // the link decides a tie
    // MinusOne counts as a default, while a callback built on a private function does not.
    EXPECT_EQ(QMCCallback::IsDefault(&tieBreak.GetLink()), 1);
    EXPECT_EQ(QMCCallback::IsDefault(&tieBreak), 0);
}

TEST(Callback, DefaultLinksAreSharedPrivateChainsAreCopied) {
    const std::int32_t before = QMCCallback::LiveLinkCopies();
    {
        QMCCallback a(&Difference, QMCCallback::One());
        QMCCallback b(a);
        QMCCallback c;
        c = a;
        EXPECT_EQ(QMCCallback::LiveLinkCopies(), before);  // nothing allocated
        EXPECT_EQ(&b.GetLink(), &QMCCallback::One());

        QMCCallback inner(&AddTen, QMCCallback::One());      // 10 + 1
        // Each callback built on a non-default link holds its own copy of that link's whole chain.
        // Middle copies inner (+1); outer copies middle and middle's copy of inner (+2, total +3);
        // copying outer adds two more (+5).
        QMCCallback middle(&AddTen, inner);                  // copies inner
        EXPECT_EQ(QMCCallback::LiveLinkCopies(), before + 1);
        QMCCallback outer(&AddTen, middle);                  // copies middle and its copy of inner
        EXPECT_EQ(QMCCallback::LiveLinkCopies(), before + 3);
        EXPECT_EQ(outer(0, 0), 10 + (10 + (10 + 1)));
        EXPECT_NE(&outer.GetLink(), &middle);
        EXPECT_NE(&outer.GetLink().GetLink(), &inner);

        QMCCallback copy(outer);
        EXPECT_EQ(QMCCallback::LiveLinkCopies(), before + 5);
        // Assigning a, whose link is the shared One, frees copy's two private links (+5 back to
        // +3) and allocates nothing.
        copy = a;  // the old chain goes, the new link is shared
        EXPECT_EQ(QMCCallback::LiveLinkCopies(), before + 3);
        copy = outer;
        const QMCCallback& same = copy;  // assigned to itself
        // Self-assignment must keep the chain intact; the call still answers 32.
        copy = same;
        EXPECT_EQ(copy(1, 0), 32);
    }
    // Leaving the scope frees every private link copy made inside it.
    EXPECT_EQ(QMCCallback::LiveLinkCopies(), before);
}

std::int32_t SumAll(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d, const QMCCallback* link) {
    return static_cast<std::int32_t>(a + b + c + d + link->Call(0, 0));
}

TEST(Callback, BoundCallbacks) {
    // SumAll adds the four call words and its link's answer. Here the link answers 0, so a(1, 2,
    // 3, 4) is 10; the bound words 1 and 2 do not enter the sum.
    QMCBoundCallback a(1, 2, &SumAll);
    EXPECT_EQ(a(1, 2, 3, 4), 10);
    EXPECT_EQ(a.GetWord1(), 1);
    EXPECT_EQ(a.GetWord2(), 2);
    QMCBoundCallback b(&SumAll, QMCCallback::One(), 3, 4);
    EXPECT_EQ(&b.GetLink(), &QMCCallback::One());
    EXPECT_EQ(b(0, 0, 0, 0), 1);
    QMCBoundCallback c(&SumAll, 5, 6, QMCCallback::One());
    EXPECT_NE(&c.GetLink(), &QMCCallback::One());  // this form always copies
    // 0 + 0 + 0 + 1 plus the copied One link gives 2.
    EXPECT_EQ(c(0, 0, 0, 1), 2);
    QMCBoundCallback d(c);
    d = b;
    d = c;
    EXPECT_EQ(d.GetWord1(), 5);
    // After two assignments d holds c's words and its own copy of c's link, so 4 + 1 = 5.
    EXPECT_EQ(d(1, 1, 1, 1), 5);
}

TEST(Callback, TwoKeyComparers) {
    QMCCallback byDifference(&Difference);
    struct Case {
        const char* a;
        const char* b;
        int secondA, secondB;
        int sign;
    } cases[] = {
        {"abc", "abd", 9, 0, -1}, {"b", "a", 0, 9, 1}, {"same", "same", 2, 5, -1}, {"same", "same", 5, 5, 0},
        {nullptr, "", 7, 1, 1},
    };
    auto sign = [](std::int32_t v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(CompareTextKeys(c.a, c.secondA, c.b, c.secondB, byDifference)), c.sign);
    }
    // The first keys differ (3 against 5), so the comparer's answer on them, -2, is returned and
    // the second keys are not looked at.
    EXPECT_EQ(CompareIntKeys(3, 100, 5, 0, byDifference), -2);
    // The first keys tie at 5, so the comparer runs on the second keys: 1 - 4 = -3.
    EXPECT_EQ(CompareIntKeys(5, 1, 5, 4, byDifference), -3);
    // INT32_MAX - (-5) does not fit in 32 bits; the result must still be positive.
    EXPECT_GT(CompareIntKeys(INT32_MAX, 0, -5, 0, byDifference), 0);  // no wrap to negative
    EXPECT_LT(CompareIntKeys(INT32_MIN, 0, 5, 0, byDifference), 0);
    // Only the second keys are compared: 8 - 3 = 5.
    EXPECT_EQ(CompareSecondKeys(1, 8, 2, 3, byDifference), 5);
}

// Counts its own destructions through m_Deaths. Clone marks the copy heap-owned so that handles
// may delete it.
struct Shared : QMCRefObject {
    explicit Shared(int* deaths) : m_Deaths(deaths) {}
    Shared(const Shared& o) : QMCRefObject(o), m_Deaths(o.m_Deaths) {}
    ~Shared() override { ++*m_Deaths; }
    QMCRefObject* Clone() const override {
        Shared* copy = new Shared(*this);
        copy->SetHeapOwned(1);
        return copy;
    }
    int* m_Deaths;
};

TEST(Ref, CountedHandlesDeleteHeapOwnedObjects) {
    int deaths = 0;
    Shared* s = new Shared(&deaths);
    s->SetHeapOwned(1);
    EXPECT_EQ(s->GetRefCount(), 0);
    EXPECT_EQ(s->IsShareable(), 1);
    QMCRef origin;
    // Attach stores the pointer without counting it. The two copies below do count, and when both
    // go the count reaches zero and s is deleted (deaths becomes 1).
    origin.Attach(s);  // not counted
    {
        QMCRef a(origin);
        QMCRef b(origin);
        EXPECT_EQ(s->GetRefCount(), 2);
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.Get(), s);
    }
    EXPECT_EQ(deaths, 1);
    // The object is already deleted, so origin drops its pointer without a release.
    origin.Detach();

    // Assignment releases the old object; the last release deletes it.
    Shared* t = new Shared(&deaths);
    t->SetHeapOwned(1);
    Shared* u = new Shared(&deaths);
    u->SetHeapOwned(1);
    QMCRef ht, hu;
    // A shareable, heap-owned object goes into the handle itself and is counted, so the count
    // starts at 1.
    t->ShareInto(ht);
    u->ShareInto(hu);
    EXPECT_EQ(t->GetRefCount(), 1);
    QMCRef h(ht);
    EXPECT_EQ(t->GetRefCount(), 2);
    h = hu;
    EXPECT_EQ(t->GetRefCount(), 1);
    EXPECT_EQ(u->GetRefCount(), 2);
    const QMCRef& same = h;  // assigned to itself
    h = same;
    EXPECT_EQ(u->GetRefCount(), 2);
    ht = hu;  // t's last handle: t is deleted, not leaked
    EXPECT_EQ(deaths, 2);
    // Releasing ht and h leaves hu as u's only counted handle; releasing it deletes u.
    ht = QMCRef();
    h = QMCRef();
    EXPECT_EQ(u->GetRefCount(), 1);
    hu = QMCRef();
    EXPECT_EQ(deaths, 3);
}

TEST(Ref, ObjectsThatAreNotHeapOwned) {
    int deaths = 0;
    {
        Shared local(&deaths);
        {
            QMCRef a;
            // The object came in by Attach, so its copies never delete the stack object.
            a.Attach(&local);
            QMCRef b(a);
            QMCRef c(b);
        }
        EXPECT_EQ(deaths, 0);  // never deleted through a handle

        // Shareable but not heap-owned: the handle gets a counted clone.
        QMCRef h;
        // The object is not heap-owned, so the handle receives a heap-owned clone with a count of
        // 1. That clone is deleted when h leaves the scope, which accounts for one of the two
        // deaths.
        local.ShareInto(h);
        ASSERT_NE(h.Get(), nullptr);
        EXPECT_NE(h.Get(), &local);
        EXPECT_EQ(h.Get()->GetRefCount(), 1);
        EXPECT_EQ(h.Get()->IsHeapOwned(), 1);

        // Not shareable: the handle gets the object itself, uncounted.
        local.SetShareable(0);
        std::int32_t before = local.GetRefCount();
        QMCRef k;
        local.ShareInto(k);
        EXPECT_EQ(k.Get(), &local);
        EXPECT_EQ(local.GetRefCount(), before);
    }
    EXPECT_EQ(deaths, 2);  // the clone and the local object

    // The base class cannot clone, so ShareInto on a shareable, non-heap-owned base object leaves
    // the handle empty.
    QMCRefObject plain;
    EXPECT_EQ(plain.Clone(), nullptr);
    EXPECT_EQ(plain.RefOperation1(1, 2), 0);
    EXPECT_EQ(plain.ReleaseLast(), 0);
    QMCRef none;
    plain.ShareInto(none);  // cannot be cloned: the handle stays empty
    EXPECT_EQ(none.Get(), nullptr);
}

TEST(NameRegistry, CountsNamesIgnoringCase) {
    const std::int32_t entries = QMCNameRegistry::GetEntryCount();
    QMCNameRegistry::Register(QMCBaseString("Sticker"), 5);
    // A name that differs only in case raises the entry's count; the first value, 5, is kept.
    QMCNameRegistry::Register(QMCBaseString("STICKER"), 9);
    ASSERT_NE(QMCNameRegistry::Find(QMCBaseString("sticker")), nullptr);
    EXPECT_EQ(*QMCNameRegistry::Find(QMCBaseString("sticker")), 5);  // the value stays
    EXPECT_EQ(QMCNameRegistry::GetCount(QMCBaseString("Sticker")), 2);
    // Each Unregister lowers the count by one; it answers 1 while an entry exists and 0 once it is
    // gone.
    EXPECT_EQ(QMCNameRegistry::Unregister(QMCBaseString("sTICKER")), 1);
    EXPECT_EQ(QMCNameRegistry::GetCount(QMCBaseString("Sticker")), 1);
    EXPECT_EQ(QMCNameRegistry::Unregister(QMCBaseString("Sticker")), 1);
    EXPECT_EQ(QMCNameRegistry::Find(QMCBaseString("Sticker")), nullptr);
    EXPECT_EQ(QMCNameRegistry::Unregister(QMCBaseString("Sticker")), 0);
    // Balanced registrations restore the original number of entries.
    EXPECT_EQ(QMCNameRegistry::GetEntryCount(), entries);

    {
        // A registered name registers in its constructor and unregisters in its destructor;
        // without a value it stores 0.
        QMCRegisteredName a(QMCBaseString("Map"), 3);
        QMCRegisteredName b(QMCBaseString("Globe"));
        EXPECT_EQ(QMCRegisteredName::IsRegistered(QMCBaseString("MAP")), 1);
        EXPECT_EQ(*QMCNameRegistry::Find(QMCBaseString("globe")), 0);
        {
            QMCRegisteredName again(QMCBaseString("map"), 4);
            EXPECT_EQ(QMCNameRegistry::GetCount(QMCBaseString("Map")), 2);
        }
        EXPECT_EQ(QMCRegisteredName::IsRegistered(QMCBaseString("Map")), 1);
        // Entries in the middle of the list unlink cleanly.
        QMCNameRegistry::Register(QMCBaseString("Third"), 1);
        QMCNameRegistry::Unregister(QMCBaseString("Globe"));
        QMCNameRegistry::Register(QMCBaseString("Globe"), 0);
        EXPECT_EQ(QMCNameRegistry::Unregister(QMCBaseString("Third")), 1);
    }
    // Both destructors ran at scope exit, removing the entries.
    EXPECT_EQ(QMCRegisteredName::IsRegistered(QMCBaseString("Map")), 0);
    EXPECT_EQ(QMCRegisteredName::IsRegistered(QMCBaseString("Globe")), 0);
    EXPECT_EQ(QMCNameRegistry::GetEntryCount(), entries);
}

}  // namespace
