// The object list (ownership, cursor walk, indexes, sorting) and the string
// table with its name stepping and packed-string mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/QMCErrorReport.h"
#include "core/QMCObList.h"
#include "core/QMCTableString.h"

namespace {

// An item that counts its deaths and sorts by its number.
struct Item : QMCSortable {
    // The deaths pointer is optional; with null the item is simply not counted.
    Item(int v, int* deaths = nullptr) : value(v), m_Deaths(deaths) {}
    ~Item() override {
        if (m_Deaths) ++*m_Deaths;
    }
    // Both comparisons cast the other operand to Item, so a list sorted with them must hold only
    // Items; equal values are neither greater nor less.
    QMCFlag IsGreater(const QMCSortable& o) const override { return value > static_cast<const Item&>(o).value; }
    QMCFlag IsLess(const QMCSortable& o) const override { return value < static_cast<const Item&>(o).value; }
    int value;
    int* m_Deaths;
};

// Steps with GetNext, which takes the current object rather than a node, and casts each object to
// Item, so it suits only lists of Items.
std::vector<int> Values(QMCObList& list) {
    std::vector<int> v;
    for (QMCObject* o = list.GetHead(); o; o = list.GetNext(o)) v.push_back(static_cast<Item*>(o)->value);
    return v;
}

// The list's links agree with its count, forwards and backwards.
void CheckLinks(QMCObList& list) {
    // Starting from null, each node's m_Prev must equal the node walked before it, so the head
    // must have a null m_Prev; the forward count must then match GetCount and IsEmpty.
    int forward = 0;
    const QMCObListNode* last = nullptr;
    for (const QMCObListNode* n = list.GetNodeAt(0); n; n = n->m_Next) {
        EXPECT_EQ(n->m_Prev, last);
        last = n;
        ++forward;
    }
    EXPECT_EQ(forward, list.GetCount());
    EXPECT_EQ(list.IsEmpty(), forward == 0 ? 1 : 0);
}

// The list owns its objects by default: Remove deletes what it unlinks and the destructor deletes
// the rest. Deaths trace: 1 from Remove, 2 more when the list dies, 1 when the stranger leaves
// scope, 4 in all.
TEST(ObList, OwnsAndDeletesItsObjects) {
    int deaths = 0;
    {
        QMCObList list;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(list.AddTail(new Item(i, &deaths)), 1);
        QMCObject* middle = list.GetAt(1);
        EXPECT_EQ(list.Remove(middle), 1);
        EXPECT_EQ(deaths, 1);
        // The stranger lives on the stack and is not in the list, so Remove must return 0 and
        // leave it alone.
        Item stranger(9, &deaths);
        EXPECT_EQ(list.Remove(&stranger), 0);  // not in the list: nothing deleted
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(list.GetCount(), 2);
        CheckLinks(list);
    }
    EXPECT_EQ(deaths, 4);  // two by the destructor, the stranger on its own

    deaths = 0;
    Item a(1, &deaths), b(2, &deaths);
    {
        QMCObList list;
        // With ownership off, RemoveAll and the destructor only unlink, so the stack items a and b
        // are never deleted and deaths stays 0.
        list.SetOwnsObjects(0);
        list.AddTail(&a);
        list.AddTail(&b);
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        list.AddTail(&a);
    }
    EXPECT_EQ(deaths, 0);
}

// GetNext and GetPrev step from the object given, not from a node; after the walk runs off the
// end, a later GetNext from items[1] must still work.
TEST(ObList, CursorWalk) {
    QMCObList list;
    Item* items[3];
    for (int i = 0; i < 3; ++i) list.AddTail(items[i] = new Item(i));
    EXPECT_EQ(list.GetHead(), items[0]);
    EXPECT_EQ(list.GetNext(items[0]), items[1]);
    EXPECT_EQ(list.GetNext(items[1]), items[2]);
    EXPECT_EQ(list.GetNext(items[2]), nullptr);  // the cursor is now null
    EXPECT_EQ(list.GetNext(items[1]), items[2]);  // found again by search
    EXPECT_EQ(list.GetPrev(items[2]), items[1]);
    EXPECT_EQ(list.GetPrev(items[0]), nullptr);
    EXPECT_EQ(list.GetTail(), items[2]);
    Item stranger(7);
    // An object that is not in the list gives null in both directions.
    EXPECT_EQ(list.GetNext(&stranger), nullptr);
    EXPECT_EQ(list.GetPrev(&stranger), nullptr);
    // Removing the cursor's item clears the cursor.
    EXPECT_EQ(list.GetHead(), items[0]);
    // The list owns items[0], so Remove deletes it; the pointer left in items must not be used
    // again.
    list.Remove(items[0]);
    EXPECT_EQ(list.GetNext(items[1]), items[2]);
    EXPECT_EQ(list.FindNode(&stranger), nullptr);
    // HasNode takes a node as FindNode returns it and gives 1 only for a node of this list; null
    // gives 0, as does a node of another list.
    EXPECT_EQ(list.HasNode(list.FindNode(items[2])), 1);
    EXPECT_EQ(list.HasNode(nullptr), 0);
    QMCObList empty;
    EXPECT_EQ(empty.GetHead(), nullptr);
    EXPECT_EQ(empty.GetTail(), nullptr);
    EXPECT_EQ(empty.FindNode(items[1]), nullptr);
    EXPECT_EQ(empty.HasNode(list.FindNode(items[2])), 0);
}

// Each index outside 0 to count minus 1 gives null: 0 and -1 on an empty list, then 1 and -1 with
// one item.
TEST(ObList, IndexesAreChecked) {
    QMCObList list;
    EXPECT_EQ(list.GetAt(0), nullptr);  // empty list
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetNodeAt(0), nullptr);
    Item* one = new Item(1);
    list.AddTail(one);
    EXPECT_EQ(list.GetAt(0), one);
    EXPECT_EQ(list.GetAt(1), nullptr);  // index count
    EXPECT_EQ(list.GetAt(-1), nullptr);
    // An index past the end makes SwapAt do nothing, so the single item stays at 0.
    list.SwapAt(0, 5);  // outside: nothing
    EXPECT_EQ(list.GetAt(0), one);
}

TEST(ObList, AddHeadInsertSetAtReplace) {
    int deaths = 0;
    QMCObList list;
    Item* b = new Item(2, &deaths);
    // Build trace: AddHead 2, AddHead 1 gives 1 2, InsertBefore 2 gives 1 15 2, InsertBefore the
    // head gives 0 1 15 2, and a stranger as anchor appends 3.
    list.AddHead(b);                           // empty: becomes the tail too
    list.AddHead(new Item(1, &deaths));
    list.InsertBefore(b, new Item(15, &deaths));
    list.InsertBefore(list.GetAt(0), new Item(0, &deaths));
    Item stranger(99);
    list.InsertBefore(&stranger, new Item(3, &deaths));  // not present: appended
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 15, 2, 3}));
    CheckLinks(list);

    // SetAt deletes the item it replaces: the 2 at index 3 makes deaths 1, appending 30 at index 5
    // deletes nothing, replacing the head 0 makes deaths 2.
    EXPECT_EQ(list.SetAt(new Item(20, &deaths), 3), 1);  // replaces the item at 3
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.SetAt(new Item(30, &deaths), 5), 1);  // index count: appends
    EXPECT_EQ(list.SetAt(new Item(-1, &deaths), 0), 1);  // the head
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Values(list), (std::vector<int>{-1, 1, 15, 20, 3, 30}));
    CheckLinks(list);

    // Replace puts fresh where the 15 was and deletes the 15, so deaths is 3; with an old object
    // not in the list it returns 0 and leaves the stack item other unowned.
    Item* fresh = new Item(16, &deaths);
    EXPECT_EQ(list.Replace(list.GetAt(2), fresh), 1);
    EXPECT_EQ(deaths, 3);
    Item other(5);
    EXPECT_EQ(list.Replace(&stranger, &other), 0);
    EXPECT_EQ(Values(list), (std::vector<int>{-1, 1, 16, 20, 3, 30}));
}

// On three items, index 2 replaces the last, index 3 appends, and index -1 appends as well.
TEST(ObList, SetAtOnThreeItems) {
    QMCObList list;
    for (int i = 0; i < 3; ++i) list.AddTail(new Item(i));
    list.SetAt(new Item(7), 2);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 7}));
    list.SetAt(new Item(8), 3);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 7, 8}));
    list.SetAt(new Item(9), -1);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 7, 8, 9}));
}

// Each input goes through both sorts: empty (last index -1), one item, reversed, sorted,
// duplicates and an even count; results are compared with std::sort, and the links are checked
// because sorting must keep m_Prev and m_Next consistent.
TEST(ObList, Sorting) {
    const std::vector<std::vector<int>> inputs = {
        {}, {1}, {2, 1}, {3, 1, 2}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, {4, 4, 1, 4, 0, 9, 4}, {7, 3, 9, 3, 1, 8, 2, 6},
    };
    for (int quick = 0; quick < 2; ++quick) {
        for (const auto& in : inputs) {
            QMCObList list;
            for (int v : in) list.AddTail(new Item(v));
            if (quick) list.Sort(0, list.GetCount() - 1);
            else list.BubbleSort(0, list.GetCount() - 1);
            std::vector<int> expected = in;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Values(list), expected) << (quick ? "Sort" : "BubbleSort");
            CheckLinks(list);
        }
    }
    // A long sorted run keeps the quick sort shallow.
    {
        QMCObList longList;
        // Every seventh value is replaced by 400 minus v, so v 0 gives 400 and v 7 gives 393: a
        // mostly ascending list with scattered large values, all 400 of which must come back in
        // order.
        for (int v = 0; v < 400; ++v) longList.AddTail(new Item(v % 7 == 0 ? 400 - v : v));
        longList.Sort(0, longList.GetCount() - 1);
        std::vector<int> got = Values(longList);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        EXPECT_EQ(got.size(), 400u);
    }
    // A part of the list only.
    QMCObList list;
    for (int v : {9, 5, 3, 1, 0}) list.AddTail(new Item(v));
    // Only indexes 1 to 3 are sorted: 5 3 1 becomes 1 3 5, while 9 and 0 stay put.
    list.Sort(1, 3);
    EXPECT_EQ(Values(list), (std::vector<int>{9, 1, 3, 5, 0}));
    list.BubbleSort(0, 99);  // a last past the end is held to the list
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 3, 5, 9}));
}

TEST(ObList, ItemsThatCannotCompareAreKept) {
    // Plain is a QMCObject but not a QMCSortable; BubbleSort must keep a before b, and after Sort
    // only that both items remain is checked.
    struct Plain : QMCObject {};
    QMCObList list;
    Plain* a = new Plain;
    Plain* b = new Plain;
    list.AddTail(a);
    list.AddTail(b);
    list.BubbleSort(0, 1);
    EXPECT_EQ(list.GetAt(0), a);
    EXPECT_EQ(list.GetAt(1), b);
    list.Sort(0, 1);  // equal items: the quick sort may exchange them
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE((list.GetAt(0) == a && list.GetAt(1) == b) || (list.GetAt(0) == b && list.GetAt(1) == a));
}

// Copies GetLength bytes rather than reading up to a terminator, because entries can be views into
// a larger block, like the packed ones below; null data gives "".
std::string Text(const QMCBaseString& s) {
    return s.GetData() ? std::string(s.GetData(), static_cast<std::size_t>(s.GetLength())) : std::string();
}

// Names keep insertion order, not alphabetical; lookups ignore case, so "paris" finds "Paris", and
// stepping past the last name or from an unknown one gives an empty string.
TEST(TableString, NameStepping) {
    QMCTableString table;
    EXPECT_TRUE(table.GetFirst().IsEmpty());
    for (const char* t : {"Paris", "ABC", "Rome"}) EXPECT_EQ(table.add(QMCBaseString(t)), 1);
    EXPECT_EQ(Text(table.GetFirst()), "Paris");
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("paris"))), "ABC");
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("abc"))), "Rome");
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("Rome"))), "");    // the last name
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("Oslo"))), "");    // not in the table
    EXPECT_EQ(Text(table.GetPrevName(QMCBaseString("ROME"))), "ABC");
    EXPECT_EQ(Text(table.GetPrevName(QMCBaseString("Paris"))), "");
    EXPECT_EQ(Text(table.GetPrevName(QMCBaseString("Oslo"))), "");

    // Stepping with the views the table hands out.
    std::vector<std::string> walk;
    // Each step feeds the string just returned back in, ending when the empty string after "Rome"
    // comes back.
    for (QMCBaseString s = table.GetFirst(); !s.IsEmpty(); s = table.GetNextName(s)) walk.push_back(Text(s));
    EXPECT_EQ(walk, (std::vector<std::string>{"Paris", "ABC", "Rome"}));

    // Find returns the stored text and writes its position, 1 for ABC; on a miss, even with an
    // empty name, index keeps its -7 sentinel.
    std::int32_t index = -7;
    EXPECT_EQ(Text(table.Find(QMCBaseString("Abc"), index)), "ABC");
    EXPECT_EQ(index, 1);
    index = -7;
    EXPECT_TRUE(table.Find(QMCBaseString("Oslo"), index).IsEmpty());
    EXPECT_TRUE(table.Find(QMCBaseString(""), index).IsEmpty());
    EXPECT_EQ(index, -7);

    EXPECT_EQ(Text(table.GetAt(2)), "Rome");
    EXPECT_TRUE(table.GetAt(3).IsEmpty());
    EXPECT_TRUE(table.GetAt(-1).IsEmpty());

    // Removing the string under the name cursor.
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("Paris"))), "ABC");
    // Remove takes the object, so the node's m_Object is passed; with ABC gone, the name after
    // Paris is Rome and two strings remain.
    QMCObListNode* n = table.GetNodeAt(1);
    EXPECT_EQ(table.Remove(n->m_Object), 1);
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("Paris"))), "Rome");
    EXPECT_EQ(table.GetCount(), 2);
}

TEST(TableString, PackedMode) {
    // The counter is static so the capture-free lambda can reach it; only id 1068 with argument
    // "QMCTableString::add" is counted, and the previous reporter is put back at the end.
    static QMCFlag reported = 0;
    auto previous = QMCTableString::SetReporter([](std::int32_t id, const char* arg) -> QMCFlag {
        if (id == 1068 && std::string(arg) == "QMCTableString::add") ++reported;
        return 0;
    });

    const char block[] = "oneTWOthree";
    // Three views into one block with no terminators: lengths 3, 3 and 5 pick "one", "TWO" and
    // "three".
    QMCBaseString entries[3] = {QMCBaseString(block, 3), QMCBaseString(block + 3, 3), QMCBaseString(block + 6, 5)};
    QMCTableString table;
    table.add(QMCBaseString("listed"));
    // Packed mode is set for the whole class, not one table; while it is on, reads go to the
    // packed entries, so GetFirst gives "one" instead of "listed".
    QMCTableString::SetPackedStrings(entries, 3);
    EXPECT_EQ(QMCTableString::IsPackedMode(), 1);

    EXPECT_EQ(Text(table.GetFirst()), "one");
    EXPECT_EQ(Text(table.GetNextName(entries[0])), "TWO");
    EXPECT_EQ(Text(table.GetNextName(entries[2])), "");
    EXPECT_EQ(Text(table.GetPrevName(entries[1])), "one");
    EXPECT_EQ(Text(table.GetPrevName(entries[0])), "");
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("two"))), "three");  // an equal text
    EXPECT_EQ(Text(table.GetNextName(QMCBaseString("four"))), "");
    EXPECT_EQ(Text(table.GetAt(2)), "three");
    EXPECT_TRUE(table.GetAt(3).IsEmpty());

    EXPECT_EQ(reported, 0);
    // In packed mode both add and Find report id 1068 with the argument "QMCTableString::add",
    // taking the count from 0 to 2.
    table.add(QMCBaseString("x"));
    std::int32_t index = -1;
    table.Find(QMCBaseString("one"), index);
    EXPECT_EQ(index, -1);  // the packed entries are not searched
    EXPECT_EQ(reported, 2);

    // Null and zero switch packed mode off, and the listed strings are read again.
    QMCTableString::SetPackedStrings(nullptr, 0);
    EXPECT_EQ(QMCTableString::IsPackedMode(), 0);
    EXPECT_EQ(Text(table.GetFirst()), "listed");
    QMCTableString::SetReporter(previous);
}

}  // namespace

namespace {

// With the started flag set, a table change in packed mode is reported to the error reporter as
// "Temporary Error" plus the method name; the flag and packed mode are restored before the checks.
TEST(TableString, ReadOnlyReportGoesToTheErrorReporter) {
    const char block[] = "x";
    QMCBaseString entries[1] = {QMCBaseString(block, 1)};
    const QMCFlag started = GetStartedFlag();
    SetStartedFlag(1);
    QMCTableString::SetPackedStrings(entries, 1);
    QMCTableString table;
    table.add(QMCBaseString("y"));
    QMCTableString::SetPackedStrings(nullptr, 0);
    SetStartedFlag(started);
    EXPECT_EQ(GetLastReportedId(), 1068);
    EXPECT_STREQ(GetLastReportedText(), "Temporary Error QMCTableString::add");
}

}  // namespace
