// The growable arrays: the adaptive growth step, ownership, matching by
// element kind, checked indexes, and the string array's trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QMCArray.h"
#include "core/QMCBaseStringArray.h"
#include "core/QMCPtrArray.h"

namespace {

// Counts its own destruction through m_Deaths, so a test can tell whether an array deleted its
// elements.
struct Counted : QMCObject {
    explicit Counted(int* deaths) : m_Deaths(deaths) {}
    ~Counted() override { ++*m_Deaths; }
    int* m_Deaths;
};

TEST(PtrArray, GrowthStepDoublesAsTheArrayGrows) {
    // One slot first, then four growths by 16, five by 32, six by 64, ...
    QMCCellArray a;
    // Records the capacity only after each growth.
    std::vector<std::int32_t> capacities;
    std::uint32_t cell = 0;
    for (int i = 0; i < 1100; ++i) {
        std::int32_t before = a.GetCapacity();
        ASSERT_EQ(a.Add(&cell), i);
        if (a.GetCapacity() != before) capacities.push_back(a.GetCapacity());
    }
    // The list starts at 1, then takes four steps of 16 to 65 and five of 32 to 225; the loops add
    // six steps of 64 and three of 128.
    std::vector<std::int32_t> expected = {1, 17, 33, 49, 65, 97, 129, 161, 193, 225};
    for (int k = 0; k < 6; ++k) expected.push_back(expected.back() + 64);
    for (int k = 0; k < 3; ++k) expected.push_back(expected.back() + 128);
    // Only the first 18 growth points are compared. If fewer were recorded, resize pads the list
    // with zeros and the check fails.
    capacities.resize(expected.size());
    EXPECT_EQ(capacities, expected);
}

TEST(PtrArray, SetGrowByAndAdapt) {
    QMCCellArray a(0, 1);  // a step of 1 has exponent 0: it doubles at once
    EXPECT_EQ(a.GetGrowBy(), 1);
    a.AdaptGrowBy();
    EXPECT_EQ(a.GetGrowBy(), 2);
    // Four slots are reserved at construction, with a step of 16384.
    QMCCellArray big(4, 16384);
    EXPECT_EQ(big.GetCapacity(), 4);
    for (int k = 0; k < 40; ++k) big.AdaptGrowBy();
    EXPECT_EQ(big.GetGrowBy(), 16384);  // twice that is no 16-bit number
    QMCCellArray fixed;
    std::uint32_t c = 0;
    // SetSize here reserves 10 slots with a step of 3, and the ten Adds fill them exactly.
    fixed.SetSize(10, 3);
    for (int k = 0; k < 10; ++k) fixed.Add(&c);
    EXPECT_EQ(fixed.GetCapacity(), 10);
    // Asking for 11 rounds up to 13 (10 plus the step), while asking for 30 is taken exactly.
    fixed.SetSize(11, 3);
    EXPECT_EQ(fixed.GetCapacity(), 13);
    fixed.SetSize(30, 3);
    EXPECT_EQ(fixed.GetCapacity(), 30);
    EXPECT_EQ(fixed.GetCount(), 10);  // SetSize reserves; the count stays
}

TEST(PtrArray, RemoveAtFindAndBounds) {
    QMCIntCellArray a;
    EXPECT_EQ(a.Find(nullptr), -1);  // never allocated
    std::int32_t v[5] = {10, 11, 12, 13, 14};
    for (auto& x : v) a.Add(&x);
    std::int32_t probe = 12;
    EXPECT_EQ(a.Find(&probe), 2);  // signed cells match by value
    probe = 99;
    EXPECT_EQ(a.Find(&probe), -1);

    EXPECT_EQ(a.RemoveAt(3, 3), 1);  // past the count: nothing happens
    EXPECT_EQ(a.GetCount(), 5);
    a.RemoveAt(3, 2);  // exactly the tail
    EXPECT_EQ(a.GetCount(), 3);
    a.RemoveAt(0, 1);
    EXPECT_EQ(*a[0], 11);
    // Only 11 and 12 are left, so index 2 is past the count and, like index -1, reads as nullptr.
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(a[-1], nullptr);
    // A negative index removes nothing.
    a.RemoveAt(-1, 1);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetAt(-1), nullptr);
    EXPECT_EQ(a.GetAt(1000), nullptr);
    ASSERT_NE(a.GetAt(1), nullptr);
    EXPECT_EQ(**a.GetAt(1), 12);

    QMCCellArray u;
    std::uint32_t x = 5, y = 5;
    u.Add(&x);
    EXPECT_EQ(u.Find(&y), -1);  // unsigned cells match by pointer
    EXPECT_EQ(u.Find(&x), 0);

    // FreeExtra shrinks the capacity to the count and keeps the elements; on an empty array it
    // releases all storage.
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 2);
    EXPECT_EQ(*a[1], 12);
    a.RemoveAt(0, 2);
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), 0);
}

TEST(PtrArray, OwningStringsAndCopies) {
    QMCStringArray a;
    a.SetOwnsElements(1);
    QMCString abc("ABC");
    // AddCopy stores a new copy, which the array owns, and returns its index.
    EXPECT_EQ(a.AddCopy(&abc), 0);
    EXPECT_NE(a[0], &abc);
    // A null source is stored as a null slot.
    a.AddCopy(nullptr);
    QMCString probe("abc");
    // Strings match without regard to case.
    EXPECT_EQ(a.Find(&probe), 0);

    // Copying an owning array copies each string, and null slots stay null.
    QMCStringArray copy(a);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy[0], a[0]);
    EXPECT_STREQ(copy[0]->CStr(), "ABC");
    EXPECT_EQ(copy[1], nullptr);
    const QMCStringArray& same = copy;  // assigned to itself
    copy = same;
    EXPECT_EQ(copy.GetCount(), 2);

    QMCStringArray shared;
    shared.Add(&abc);
    QMCStringArray other;
    other = shared;  // not owning: the pointers are shared
    EXPECT_EQ(other[0], &abc);

    QMCStringViewArray views;
    QMCBaseString v("Key");
    views.Add(&v);
    QMCString key("KEY");
    // Views also match without regard to case across the two string types.
    EXPECT_EQ(views.Find(&key), 0);
}

TEST(PtrArray, SetSizeZeroDeletesOwnedElements) {
    int deaths = 0;
    QMCPtrArray<Counted> a;
    a.SetOwnsElements(1);
    a.Add(new Counted(&deaths));
    a.Add(new Counted(&deaths));
    // With ownership on, SetSize(0, -1) deletes both elements and frees the storage.
    a.SetSize(0, -1);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    a.Add(new Counted(&deaths));
    a.SetOwnsElements(0);
    Counted* kept = a[0];
    // Without ownership, RemoveAll only empties the slots, so the element has to be deleted by
    // hand.
    a.RemoveAll();
    EXPECT_EQ(deaths, 2);
    delete kept;

    QMCStringValueArray records;
    records.SetOwnsElements(1);
    records.Add(new QMCStringValue(QMCBaseString("name"), -1));
    QMCStringValue same(QMCBaseString("name"), -1);
    EXPECT_EQ(records.Find(&same), -1);  // records match by pointer
    EXPECT_EQ(records.Find(records[0]), 0);
}

TEST(PtrArray, CapacitySetBelowTheCountStaysSafe) {
    QMCCellArray a;
    std::uint32_t c[10] = {};
    a.SetSize(10, 1);
    for (auto& x : c) a.Add(&x);
    a.SetSize(2, 1);  // the capacity follows, the elements stay
    EXPECT_EQ(a.GetCapacity(), 2);
    EXPECT_EQ(a.GetCount(), 10);
    a.SetSize(5, 1);  // growing must keep room for all ten
    EXPECT_GE(a.GetCapacity(), 10);
    // Every pointer survives both resizes in its own slot, and the next Add goes to index 10.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(a[k], &c[k]);
    std::uint32_t extra = 0;
    EXPECT_EQ(a.Add(&extra), 10);
}

TEST(Array, SetSizeGrowth) {
    QMCArray<std::int32_t> a;
    // Unlike the pointer arrays, SetSize here sets the element count as well as the capacity.
    a.SetSize(8, 0);
    EXPECT_EQ(a.GetCapacity(), 8);
    // Growing from 8 to 10 with a step of 5 reserves 13 slots; 20 is then taken exactly.
    a.SetSize(10, 5);
    EXPECT_EQ(a.GetCapacity(), 13);
    EXPECT_EQ(a.GetSize(), 10);
    a.SetSize(20, 5);
    EXPECT_EQ(a.GetCapacity(), 20);
    // A step of -1 leaves the step at 5.
    a.SetSize(4, -1);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a.GetGrowBy(), 5);
    a.SetAt(3, 7);
    a.SetSize(6, -1);  // regrowing inside the block zero-fills
    EXPECT_EQ(a[3], 7);
    EXPECT_EQ(a[4], 0);
    EXPECT_EQ(a[5], 0);
    // A size of 0 frees the block, but the step is kept.
    a.SetSize(0, -1);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetGrowBy(), 5);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(Array, InsertRemoveAndChecks) {
    struct Case {
        std::vector<std::int32_t> start;
        std::int32_t index, value, count;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {{1, 2, 3}, 5, 9, 2, {1, 2, 3, 0, 0, 9, 9}},
        {{1, 2, 3}, 1, 9, 2, {1, 9, 9, 2, 3}},
        {{1, 2, 3}, 0, 9, 1, {9, 1, 2, 3}},
        {{1, 2, 3}, 3, 9, 1, {1, 2, 3, 9}},
        {{}, 0, 4, 3, {4, 4, 4}},
        {{1, 2}, -1, 9, 1, {1, 2}},
        {{1, 2}, 1, 9, 0, {1, 2}},
    };
    // Each case inserts count copies of value at index. An index past the end pads with zeros
    // first, while a negative index or a count of 0 changes nothing.
    for (const Case& c : cases) {
        QMCArray<std::int32_t> a;
        for (auto v : c.start) a.Add(v);
        a.InsertAt(c.index, c.value, c.count);
        std::vector<std::int32_t> got;
        for (std::int32_t k = 0; k < a.GetSize(); ++k) got.push_back(a[k]);
        EXPECT_EQ(got, c.expected) << "insert at " << c.index;
    }

    QMCArray<std::int32_t> a;
    for (int v : {1, 2, 3, 4, 5}) EXPECT_GT(a.Add(v), 0);
    // Removes 2 and 3, leaving 1, 4 and 5.
    a.RemoveAt(1, 2);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[1], 4);
    a.RemoveAt(2, 10);  // held to the end
    EXPECT_EQ(a.GetSize(), 2);
    // Removals that start outside 0..size-1 are ignored.
    a.RemoveAt(5, 1);
    a.RemoveAt(-1, 1);
    EXPECT_EQ(a.GetSize(), 2);
    a.SetAt(9, 1);  // outside: ignored
    a.SetAt(-1, 1);
    // Reads outside the array give 0, and ElementAt gives nullptr.
    EXPECT_EQ(a.GetAt(9), 0);
    EXPECT_EQ(a.ElementAt(2), nullptr);
    // SetAtGrow extends the array so that index 4 exists and returns 1; a negative index returns
    // 0.
    EXPECT_EQ(a.SetAtGrow(4, 8), 1);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[4], 8);
    EXPECT_EQ(a.SetAtGrow(-1, 8), 0);

    QMCArray<std::int32_t> b;
    b = a;
    EXPECT_EQ(b.GetCapacity(), 5);  // an exact-size copy
    // IsEqual compares the elements one by one and answers 1 or 0.
    EXPECT_EQ(b.IsEqual(a), 1);
    b.SetAt(0, 100);
    EXPECT_EQ(b.IsEqual(a), 0);
    a.FreeExtra();
    EXPECT_EQ(a.GetCapacity(), a.GetSize());
    QMCArray<double> d;
    d.Add(1.5);
    EXPECT_EQ(d.GetAt(0), 1.5);
}

TEST(BaseStringArray, RemoveAtNeedsFollowingStrings) {
    QMCBaseStringArray a;
    a.SetOwnsStrings(1);
    for (const char* t : {"a", "b", "c"}) a.Add(new QMCString(t));
    // Removing 2 strings starting at index 1 of three is refused: the call returns 0, keeps all
    // three strings and records the trace line below.
    EXPECT_EQ(a.removeAt(1, 2), 0);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_STREQ(a.GetTrace(), "\nQMCBaseStringArray::removeAt 1 elements from 2 failure");
    QMCBaseString* first = a[0];
    // A removal that leaves strings after it succeeds and returns 1.
    EXPECT_EQ(a.removeAt(0, 1), 1);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_STREQ(a[0]->GetData(), "b");
    delete first;  // taken out, not deleted
    // After the removal "b" and "c" remain, and "C" finds "c" at index 1 without regard to case.
    EXPECT_EQ(a.Find(QMCBaseString("C")), 1);
    EXPECT_EQ(a.Find(QMCBaseString("d")), -1);
    EXPECT_EQ(a[2], nullptr);
}

TEST(BaseStringArray, TraceLinesAndGrowth) {
    QMCBaseStringArray a;
    // Find on an array that was never allocated gives -1.
    EXPECT_EQ(a.Find(QMCBaseString("x")), -1);
    QMCString s("s");
    a.Add(&s);
    // The first Add allocates one slot, and as the trace shows, the resize factor is still -1.
    EXPECT_EQ(a.GetCapacity(), 1);
    EXPECT_STREQ(a.GetTrace(), "\nQMCBaseStringArray::ReSize() to 1, ResizeFactor -1");
    for (int k = 0; k < 64; ++k) a.Add(&s);  // four growths by 16
    // 65 is 1 + 4*16. After the fourth growth the factor doubles to 32, and the trace shows a
    // resize count of 5.
    EXPECT_EQ(a.GetCapacity(), 65);
    EXPECT_EQ(a.GetResizeFactor(), 32);
    EXPECT_STREQ(a.GetTrace(), "\nQMCBaseStringArray::UpdateResizeCount()\nResizeFactor = 32\nResizeCount = 5");

    // Constructing with capacity 4 and factor 8 logs the factor being set, with a resize count of
    // 3.
    QMCBaseStringArray b(4, 8);
    EXPECT_EQ(b.GetCapacity(), 4);
    EXPECT_STREQ(b.GetTrace(), "\nQMCBaseStringArray::SetResizeFactor()\nResizeFactor = 8\nResizeCount = 3");
    // ElementAt grows the storage far enough to reach index 10 and returns the empty slot; a
    // negative index gives nullptr.
    QMCBaseString** slot = b.ElementAt(10);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_GE(b.GetCapacity(), 11);
    EXPECT_EQ(b.ElementAt(-1), nullptr);
    // No strings were added, so FreeExtra drops the capacity to 0; the slot that ElementAt made
    // does not raise the count.
    b.FreeExtra();
    EXPECT_EQ(b.GetCapacity(), 0);
}

TEST(BaseStringArray, ReadStrings) {
    std::vector<std::string> source = {"one", "two"};
    std::size_t next = 0;
    QMCBaseStringArray a;
    a.SetOwnsStrings(1);
    // A count larger than the data stops at the end of the data.
    a.ReadStrings(1000000, [&](QMCOwnedString& s) {
        if (next >= source.size()) return false;
        s.Assign(source[next++].c_str());
        return true;
    });
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_STREQ(a[1]->GetData(), "two");
}

}  // namespace
