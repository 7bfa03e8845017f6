// The stored form of the pointer and string arrays: a big-endian count and
// the elements, read back safely from short or hostile data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/QMCByteOrder.h"
#include "core/QMCArrayArchive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v as four bytes, most significant first, which is the encoding of an array count.
void Put32(Bytes& b, std::uint32_t v) { QMCByteOrder::AppendBE32(b, v); }

// Appends a string in the archive's form: a big-endian 16-bit length, then the bytes with no
// terminator.
void PutString(Bytes& b, const std::string& s) {
    QMCByteOrder::AppendBE16(b, static_cast<std::uint16_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

TEST(ArrayArchive, OwnedStringsRoundTrip) {
    char name[] = "/tmp/pw_core1_arrays_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    QMCStringArray out;
    // With ownership set, the array is responsible for the QMCStrings added with new.
    out.SetOwnsElements(1);
    for (const char* t : {"Paris", "", "Rome"}) out.Add(new QMCString(t));
    {
        QMCOutArchive ar(name);
        ASSERT_EQ(ar.IsOpen(), 1);
        // The array is written as a 32-bit count, then each string as its length and bytes; the
        // empty string is just two zero bytes.
        ar << out;
        EXPECT_EQ(ar.Close(), 1);
    }
    std::ifstream f(name, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The temporary file is removed once its bytes are in memory.
    std::remove(name);
    Bytes expected;
    Put32(expected, 3);
    PutString(expected, "Paris");
    PutString(expected, "");
    PutString(expected, "Rome");
    EXPECT_EQ(bytes, expected);

    QMCArchive in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCStringArray back;
    back.SetOwnsElements(1);
    in >> back;
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_STREQ(back[0]->GetData(), "Paris");
    EXPECT_TRUE(back[1]->IsEmpty());
    EXPECT_STREQ(back[2]->GetData(), "Rome");
}

TEST(ArrayArchive, CellsAndRecords) {
    Bytes b;
    Put32(b, 3);
    Put32(b, 0xFFFFFFFEu);
    Put32(b, 7);
    Put32(b, 0x80000000u);
    // The same 16 bytes are read twice: as signed cells, where 0xFFFFFFFE is -2 and 0x80000000 is
    // INT32_MIN, and as unsigned cells, which keep the raw values.
    QMCArchive a1(b.data(), static_cast<std::uint32_t>(b.size()));
    QMCIntCellArray ints;
    ints.SetOwnsElements(1);
    a1 >> ints;
    ASSERT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(*ints[0], -2);
    EXPECT_EQ(*ints[2], INT32_MIN);

    QMCArchive a2(b.data(), static_cast<std::uint32_t>(b.size()));
    QMCCellArray cells;
    cells.SetOwnsElements(1);
    a2 >> cells;
    ASSERT_EQ(cells.GetCount(), 3);
    EXPECT_EQ(*cells[0], 0xFFFFFFFEu);

    Bytes r;
    Put32(r, 2);
    PutString(r, "one");
    PutString(r, "two");
    QMCArchive a3(r.data(), static_cast<std::uint32_t>(r.size()));
    QMCStringValueArray records;
    records.SetOwnsElements(1);
    a3 >> records;
    ASSERT_EQ(records.GetCount(), 2);
    EXPECT_STREQ(records[1]->m_Name.GetData(), "two");
    // A record read from this data takes its name from the stored string, and its value is -1.
    EXPECT_EQ(records[1]->m_Value, -1);

    QMCArchive a4(r.data(), static_cast<std::uint32_t>(r.size()));
    QMCBaseStringArray strings;
    strings.SetOwnsStrings(1);
    a4 >> strings;
    ASSERT_EQ(strings.GetCount(), 2);
    EXPECT_STREQ(strings[0]->GetData(), "one");
}

TEST(ArrayArchive, CountsLargerThanTheData) {
    struct Case {
        std::uint32_t count;
        int elements;  // whole elements present after the count
        int expected;
    } cases[] = {{0xFFFFFFFFu, 2, 2}, {0x7FFFFFFFu, 0, 0}, {5, 1, 1}, {1, 3, 1}};
    for (const Case& c : cases) {
        Bytes b;
        Put32(b, c.count);
        for (int k = 0; k < c.elements; ++k) Put32(b, static_cast<std::uint32_t>(k));
        // One extra byte makes a last element that is cut short.
        b.push_back(0x12);  // a cut element
        QMCArchive ar(b.data(), static_cast<std::uint32_t>(b.size()));
        QMCIntCellArray cells;
        cells.SetOwnsElements(1);
        ar >> cells;
        EXPECT_EQ(cells.GetCount(), c.expected) << c.count;

        QMCArchive ar2(b.data(), static_cast<std::uint32_t>(b.size()));
        QMCStringArray strings;
        strings.SetOwnsElements(1);
        ar2 >> strings;  // the same bytes read as strings: no overrun
        // Read as strings, the same bytes parse differently, but the count stays within what the
        // bytes can hold: a 4-byte element holds at most two 2-byte lengths.
        EXPECT_LE(strings.GetCount(), c.elements * 2 + 1);
    }
    // A null, empty block yields an empty array.
    QMCArchive empty(nullptr, 0);
    QMCStringArray none;
    empty >> none;
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(ArrayArchive, StringViewsThroughAReferenceReader) {
    const char* block[] = {"alpha", "beta"};
    Bytes b;
    // A count of 3, then the three references 2, 0 and 1 that the callback reads.
    Put32(b, 3);
    Put32(b, 2);
    Put32(b, 0);
    Put32(b, 1);
    QMCArchive ar(b.data(), static_cast<std::uint32_t>(b.size()));
    QMCStringViewArray views;
    views.SetOwnsElements(1);
    // ReadStringViews reads the count and calls the lambda once per element. The lambda reads a
    // 32-bit reference and attaches the view to the block entry it names (only 1 and 2 are valid)
    // or to nothing.
    ReadStringViews(ar, views, [&](QMCArchive& a, QMCBaseString& out) {
        std::int32_t ref = 0;
        a.ReadInt32(ref);
        if (ref > 0 && ref <= 2) out.Attach(block[ref - 1]); else out.Attach(nullptr);
    });
    ASSERT_EQ(views.GetCount(), 3);
    EXPECT_STREQ(views[0]->GetData(), "beta");
    EXPECT_TRUE(views[1]->IsEmpty());
    EXPECT_EQ(views[2]->GetBuffer(), block[0]);  // a view, not a copy
}

}  // namespace
