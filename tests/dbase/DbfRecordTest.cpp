// Record buffers: typed puts and gets, blanks, key search and counters.
#include <gtest/gtest.h>

#include <cstring>

#include "DbfTestSupport.h"

using namespace pwtest;

namespace {

// Builds one seven-field table anew in a temporary directory for each test, so field numbers 0 to
// 6 always mean NAME, N3, PRICE, WHEN, OK, NOTE and ODD.
class DbfRecordFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Each field is written as name, type letter and width, with optional decimals, and fields
        // are separated by '|'; so PRICE:N10.2 is ten characters wide with two decimals.
        ASSERT_EQ(0, table.Open((dir / "t.dbf").c_str(),
                                "NAME:C5|N3:N3|PRICE:N10.2|WHEN:D|OK:L|NOTE:M|ODD:N1.4", 4096, 0));
    }
    // Copies exactly the field's width in bytes with no terminator, so trailing blanks and padding
    // stay visible in the comparisons.
    std::string Raw(QMCDbfRecord& record, int field) {
        std::uint8_t* data = nullptr;
        EXPECT_EQ(0, record.GetFieldData(field, data));
        return std::string(reinterpret_cast<char*>(data), record.GetWidth(field));
    }
    TempDir dir;
    QMCDbfTable table;
};

}  // namespace

// After Blank, byte 0 of the buffer is the blank deletion mark, and field 0 starts right after it.
TEST_F(DbfRecordFixture, BlankValuesPerType) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    EXPECT_EQ(' ', record.GetBuffer()[0]);
    EXPECT_EQ("     ", Raw(record, 0));
    EXPECT_EQ("  0", Raw(record, 1));
    EXPECT_EQ("      0.00", Raw(record, 2));
    // An empty date still fills all eight characters as a valid YYYYMMDD value.
    EXPECT_EQ("19000101", Raw(record, 3));
    EXPECT_EQ("F", Raw(record, 4));
    EXPECT_EQ("0000000000", Raw(record, 5));
    // ODD is declared N1.4, one character wide with four decimals, so the blank is a bare "0" with
    // no decimal part.
    EXPECT_EQ("0", Raw(record, 6)) << "a zero too wide for its field still fits";
    // Blank registers no key fields; only later puts do.
    EXPECT_EQ(0, record.GetKeyCount());
}

TEST_F(DbfRecordFixture, NumberPutsFitOrRefuse) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    EXPECT_EQ(0, record.PutInt(1, 5));
    EXPECT_EQ("  5", Raw(record, 1));
    // 1234 needs four characters but N3 has three, so the put is refused and the old "  5" stays.
    EXPECT_EQ(DBF_OUT_OF_RANGE, record.PutInt(1, 1234));
    EXPECT_EQ("  5", Raw(record, 1)) << "a refused number leaves the field";
    EXPECT_EQ(0, record.PutInt(1, -12));
    EXPECT_EQ("-12", Raw(record, 1));
    EXPECT_EQ(0, record.PutDouble(2, 1.5));
    EXPECT_EQ("      1.50", Raw(record, 2));
    EXPECT_EQ(0, record.PutDouble(1, 7.9));
    // N3 has no decimals, so 7.9 is cut to 7 rather than rounded to 8.
    EXPECT_EQ("  7", Raw(record, 1)) << "no decimals: truncated";
    // A numeric string is parsed and then written with the field's two decimals: "3.14159" becomes
    // "3.14".
    EXPECT_EQ(0, record.PutString(2, "3.14159"));
    EXPECT_EQ("      3.14", Raw(record, 2));
    EXPECT_EQ(DBF_OUT_OF_RANGE, record.PutString(2, "1e999"));
    // 1e20 cannot be written in the ten characters of PRICE, so it is refused rather than cut.
    EXPECT_EQ(DBF_OUT_OF_RANGE, record.PutDouble(2, 1e20));
    EXPECT_EQ(DBF_OUT_OF_RANGE, record.PutDouble(1, 1.0 / 0.0));
    EXPECT_EQ(0, record.PutDouble(2, 0.0));
    EXPECT_EQ("      0.00", Raw(record, 2));
    EXPECT_EQ(0, record.PutValue(2, 42));
    EXPECT_EQ("     42.00", Raw(record, 2));
    EXPECT_EQ(0, record.PutValue(1, 0));
    EXPECT_EQ("  0", Raw(record, 1));
    std::int32_t v = 0;
    // Reading an integer from a field with decimals gives its whole part: "42.00" reads 42.
    EXPECT_EQ(0, record.GetInt(2, v));
    EXPECT_EQ(42, v);
}

TEST_F(DbfRecordFixture, TextDateAndLogicalPuts) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    EXPECT_EQ(0, record.PutString(0, "Abcdefg"));
    EXPECT_EQ("Abcde", Raw(record, 0));
    EXPECT_EQ(0, record.PutString(0, "Hi"));
    EXPECT_EQ("Hi   ", Raw(record, 0));
    EXPECT_EQ(0, record.PutString(0, ""));
    EXPECT_EQ("     ", Raw(record, 0));
    EXPECT_EQ(0, record.PutString(0, nullptr));
    // The value packs the year above bit 16, the month in bits 8 to 15 and the day in bits 0 to 7;
    // it is written back out as "20261209".
    EXPECT_EQ(0, record.PutValue(3, (2026 << 16) | (12 << 8) | 9));
    EXPECT_EQ("20261209", Raw(record, 3));
    // Any nonzero value sets a logical field to 'T'.
    EXPECT_EQ(0, record.PutValue(4, 7));
    EXPECT_EQ("T", Raw(record, 4));
    EXPECT_EQ(0, record.PutDouble(4, 0.0));
    EXPECT_EQ("F", Raw(record, 4));
    EXPECT_EQ(0, record.PutDouble(4, 2.0));
    std::int32_t v = -1;
    EXPECT_EQ(0, record.GetInt(4, v));
    EXPECT_EQ(1, v);
    EXPECT_EQ(0, record.PutString(4, "F"));
    EXPECT_EQ(0, record.GetInt(4, v));
    EXPECT_EQ(0, v);
    // A logical field reads 0 for 'F' alone.
    for (const char* other : {"f", "N", "n", "?", "T"}) {
        EXPECT_EQ(0, record.PutString(4, other));
        EXPECT_EQ(0, record.GetInt(4, v));
        EXPECT_EQ(1, v) << other;
    }
    // PutMemo(0) is refused, while PutMemo naming "note" in lower case is accepted.
    EXPECT_EQ(DBF_NO_SUCH_FIELD, record.PutMemo(0));
    EXPECT_EQ(0, record.PutMemo("note"));
}

TEST_F(DbfRecordFixture, GetsByNumberNameAndField) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    ASSERT_EQ(0, record.PutString("name", "Zoe"));
    // Field names are matched without regard to case or spaces, so " N 3 " and "n3" both find N3.
    ASSERT_EQ(0, record.PutInt(" N 3 ", 9));
    char buf[16];
    EXPECT_EQ(0, record.GetString(0, buf, sizeof buf));
    EXPECT_STREQ("Zoe  ", buf);
    // The buffer size counts the terminator, so a size of 3 yields only two characters, "Zo".
    EXPECT_EQ(0, record.GetString("NAME", buf, 3));
    EXPECT_STREQ("Zo", buf);
    EXPECT_EQ(DBF_BUFFER_TOO_SMALL, record.GetString(0, buf, 0));
    std::int32_t v = 0;
    EXPECT_EQ(0, record.Field("n3").GetInt(v));
    EXPECT_EQ(9, v);
    EXPECT_EQ(DBF_NO_FIELD_NAME, record.GetInt("missing", v));
    EXPECT_EQ(DBF_NO_FIELD_NAME, record.Field("missing").PutInt(1));
    // There are seven fields, so 7 is one past the last; both 7 and -1 are refused.
    EXPECT_EQ(DBF_NO_SUCH_FIELD, record.GetInt(7, v));
    EXPECT_EQ(DBF_NO_SUCH_FIELD, record.PutInt(-1, 1));
    EXPECT_EQ(3, record.Field("N3").GetWidth());
    EXPECT_EQ(2, record.GetDecimals(2));
    // An unknown field number gives a width of 0, not an error code.
    EXPECT_EQ(0, record.GetWidth(99));
    // Each put adds its field to the key list in the order of the puts, so NAME then N3 are keys 0
    // and 1.
    EXPECT_EQ((std::vector<int>{0, 1}), (std::vector<int>{record.GetKeyField(0), record.GetKeyField(1)}));
    EXPECT_EQ(2, record.GetKeyCount());
}

TEST_F(DbfRecordFixture, ReadTakesAllFieldsAsKeysAndCopyChecksLength) {
    ASSERT_EQ(0, AppendRow(table, {"Ann", "3"}));
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, table.GoTop());
    ASSERT_EQ(0, record.Read());
    // Read marks all seven fields as keys, not only the fields that were put.
    EXPECT_EQ(7, record.GetKeyCount());
    QMCDbfRecord copy(record);
    EXPECT_EQ("Ann", copy.GetText(0));
    QMCDbfTable other;
    ASSERT_EQ(0, other.Open((dir / "o.dbf").c_str(), "A:C2|B:C2", 4096, 0));
    QMCDbfRecord foreign(&other);
    // Copy, Append and Read all refuse a record that belongs to a different table.
    EXPECT_EQ(DBF_FOREIGN_RECORD, foreign.Copy(record));
    EXPECT_EQ(DBF_FOREIGN_RECORD, table.Append(foreign));
    EXPECT_EQ(DBF_FOREIGN_RECORD, record.Read(&other));
}

class DbfFindFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, table.Open((dir / "u.dbf").c_str(), "USERID:N3|NAME:C10|NOTE:M", 4096, 0));
        // USERID 1 is in rows 1, 3 and 5, and the name "bob" appears as "BOB" in row 2 and "bob"
        // in row 4.
        const char* rows[][2] = {{"1", "Anna"}, {"2", "BOB"}, {"1", "Carl"}, {"3", "bob"}, {"1", "Dina"}};
        for (auto& r : rows) ASSERT_EQ(0, AppendRow(table, {r[0], r[1]}));
    }
    TempDir dir;
    QMCDbfTable table;
};

TEST_F(DbfFindFixture, FirstNextAndEnd) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    ASSERT_EQ(0, record.PutInt(0, 1));
    std::uint32_t count = 0;
    // The record is its own key here; a found row is read into the same buffer, and its key list
    // stays USERID.
    ASSERT_EQ(0, record.Find(record, DBF_FIND_FIRST, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(1u, table.GetCurrentRecord());
    EXPECT_EQ("Anna", record.GetText(1));
    ASSERT_EQ(0, record.Find(record, DBF_FIND_NEXT, &count));
    EXPECT_EQ(3u, table.GetCurrentRecord());
    EXPECT_EQ("Carl", record.GetText(1));
    ASSERT_EQ(0, record.Find(record, DBF_FIND_NEXT, &count));
    EXPECT_EQ("Dina", record.GetText(1));
    // When nothing more matches, count is set back to 0.
    EXPECT_EQ(DBF_NO_MATCH, record.Find(record, DBF_FIND_NEXT, &count));
    EXPECT_EQ(0u, count);
    // FIND_NEXT starts after the table's current record, so from row 2 the next match is row 3.
    ASSERT_EQ(0, table.GoTo(2));
    ASSERT_EQ(0, record.Find(record, DBF_FIND_NEXT, &count));
    EXPECT_EQ(3u, table.GetCurrentRecord());
}

TEST_F(DbfFindFixture, AllAndCountRestorePosition) {
    QMCDbfRecord key(&table);
    ASSERT_EQ(0, key.Blank());
    ASSERT_EQ(0, key.PutInt(0, 1));
    QMCDbfRecord found(&table);
    ASSERT_EQ(0, table.GoTo(4));
    std::uint32_t count = 0;
    ASSERT_EQ(0, found.Find(key, DBF_FIND_ALL, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(3u, found.GetCount());
    // ALL and COUNT put the table back on the record it was on before the search, here 4.
    EXPECT_EQ(4u, table.GetCurrentRecord());
    // In the buffer, byte 0 is the deletion mark and USERID fills bytes 1 to 3, so NAME starts at
    // byte 4; buffer 2 is the third match, Dina.
    EXPECT_EQ(0, std::memcmp(found.GetBufferRecord(2) + 4, "Dina", 4));
    EXPECT_EQ(nullptr, found.GetBufferRecord(3));
    count = 0;
    ASSERT_EQ(0, found.Find(key, DBF_FIND_COUNT, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(4u, table.GetCurrentRecord());
    // COUNT needs somewhere to put its result, and 3 is not a search mode.
    EXPECT_EQ(DBF_INVALID_ARGUMENT, found.Find(key, DBF_FIND_COUNT, nullptr));
    EXPECT_EQ(DBF_INVALID_ARGUMENT, found.Find(key, 3, &count));
}

TEST_F(DbfFindFixture, CaseOptionAndMultipleKeys) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    ASSERT_EQ(0, record.PutString(1, "bob"));
    std::uint32_t count = 0;
    ASSERT_EQ(0, record.Find(record, DBF_FIND_COUNT, &count));
    EXPECT_EQ(1u, count) << "exact case";
    ASSERT_EQ(0, record.Find(record, DBF_FIND_COUNT | DBF_FIND_NO_CASE, &count));
    EXPECT_EQ(2u, count);
    // GetSearchOptions returns the option bits of the last search without its mode bits.
    ASSERT_EQ(0, record.Find(record, DBF_FIND_FIRST | DBF_FIND_NO_CASE | DBF_FIND_FLAG_10, &count));
    EXPECT_EQ("BOB", record.GetText(1));
    EXPECT_EQ(DBF_FIND_NO_CASE | DBF_FIND_FLAG_10, record.GetSearchOptions());
    QMCDbfRecord two(&table);
    ASSERT_EQ(0, two.Blank());
    ASSERT_EQ(0, two.PutString(1, "bob"));
    ASSERT_EQ(0, two.PutInt(0, 3));
    ASSERT_EQ(0, two.Find(two, DBF_FIND_FIRST | DBF_FIND_NO_CASE, &count));
    EXPECT_EQ(4u, table.GetCurrentRecord());
    // Every key field must match: no row has USERID 9 together with name "bob".
    ASSERT_EQ(0, two.PutInt(0, 9));
    EXPECT_EQ(DBF_NO_MATCH, two.Find(two, DBF_FIND_FIRST | DBF_FIND_NO_CASE, &count));
}

// A key record from another table is matched against this table's fields by name; NAME is four
// characters wide there but ten here, and "Carl" still finds row 3.
TEST_F(DbfFindFixture, KeysFromAnotherTableMatchByName) {
    QMCDbfTable keys;
    ASSERT_EQ(0, keys.Open((dir / "k.dbf").c_str(), "NAME:C4|OTHER:C3", 4096, 0));
    QMCDbfRecord key(&keys);
    ASSERT_EQ(0, key.Blank());
    ASSERT_EQ(0, key.PutString(0, "Carl"));
    QMCDbfRecord found(&table);
    std::uint32_t count = 0;
    ASSERT_EQ(0, found.Find(key, DBF_FIND_FIRST, &count));
    EXPECT_EQ(3u, table.GetCurrentRecord());
    // Putting OTHER makes it a key field that this table lacks, so the search is refused.
    ASSERT_EQ(0, key.PutString(1, "x"));
    EXPECT_EQ(DBF_INVALID_ARGUMENT, found.Find(key, DBF_FIND_FIRST, &count))
        << "a key field the table lacks must not widen the search";
    QMCDbfRecord memoKey(&table);
    ASSERT_EQ(0, memoKey.Blank());
    ASSERT_EQ(0, memoKey.PutString(2, "1"));
    // A memo field cannot serve as a key, and a record with no key fields is refused as well.
    EXPECT_EQ(DBF_INVALID_ARGUMENT, found.Find(memoKey, DBF_FIND_FIRST, &count));
    QMCDbfRecord none(&table);
    ASSERT_EQ(0, none.Blank());
    EXPECT_EQ(DBF_INVALID_ARGUMENT, found.Find(none, DBF_FIND_FIRST, &count));
}

TEST_F(DbfFindFixture, WriteCurrentChangesOnlyTheFoundRecord) {
    QMCDbfRecord record(&table);
    ASSERT_EQ(0, record.Blank());
    ASSERT_EQ(0, record.PutString(1, "Carl"));
    std::uint32_t count = 0;
    ASSERT_EQ(0, record.Find(record, DBF_FIND_FIRST, &count));
    ASSERT_EQ(0, record.PutInt(0, 7));
    ASSERT_EQ(0, table.WriteCurrent(record));
    // Rows gives USERID, NAME and the memo field's ten-digit block number; only the row that was
    // found, row 3, changed.
    EXPECT_EQ((std::vector<std::string>{"1|Anna|0000000000", "2|BOB|0000000000", "7|Carl|0000000000",
                                        "3|bob|0000000000", "1|Dina|0000000000"}),
              Rows(table));
}

TEST(DbfFind, CollectingTooManyMatchesStopsWithItsCode) {
    TempDir dir;
    QMCDbfTable table;
    ASSERT_EQ(0, table.Open((dir / "many.dbf").c_str(), "A:N1|B:C1", 4096, 0));
    QMCDbfRecord record(&table);
    std::uint32_t count = 0;
    // On an empty table the result is DBF_NO_RECORDS even though the record has no keys yet, so
    // the emptiness check comes before the key check.
    EXPECT_EQ(DBF_NO_RECORDS, record.Find(record, DBF_FIND_FIRST, &count));
    ASSERT_EQ(0, record.Blank());
    ASSERT_EQ(0, record.PutInt(0, 1));
    const std::uint32_t n = QMCDbfRecord::kMaxMatches + 5;
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(0, table.Append(record));
    ASSERT_EQ(0, table.GoTo(7));
    // ALL stops after kMaxMatches matches with DBF_SEARCH_FAILED, reports how many it collected,
    // and still puts the table back on record 7.
    EXPECT_EQ(DBF_SEARCH_FAILED, record.Find(record, DBF_FIND_ALL, &count));
    EXPECT_EQ(QMCDbfRecord::kMaxMatches, count);
    EXPECT_EQ(7u, table.GetCurrentRecord());
    ASSERT_EQ(0, record.Find(record, DBF_FIND_COUNT, &count));
    EXPECT_EQ(n, count) << "counting has no limit";
    // A record with no table answers DBF_NOT_OPEN.
    QMCDbfRecord unbound(nullptr);
    EXPECT_EQ(DBF_NOT_OPEN, unbound.Find(record, DBF_FIND_FIRST, &count));
}

// Counter keys are stored in the PAGE field and looked up without regard to case unless the last
// argument asks for an exact match.
TEST(DbfCounter, SetGetAndAdd) {
    TempDir dir;
    QMCDbfTable table;
    ASSERT_EQ(0, table.Open((dir / "cov.dbf").c_str(), "PAGE:C8|ACCESSED:N10", 4096, 0));
    std::int32_t value = -1;
    ASSERT_EQ(0, table.GetCounter("p1", value));
    EXPECT_EQ(0, value);
    // GetCounter appends a record holding 0 for a key it does not find.
    EXPECT_EQ(1u, table.GetRecordCount()) << "a missing key gets its record";
    ASSERT_EQ(0, table.AddToCounter("P1", 5));
    ASSERT_EQ(0, table.AddToCounter("p1", 2));
    ASSERT_EQ(0, table.GetCounter("P1", value));
    EXPECT_EQ(7, value);
    ASSERT_EQ(0, table.SetCounter("p2", 40));
    // With an exact search, "P2" does not match "p2", so a third record is appended with the value
    // 1.
    ASSERT_EQ(0, table.AddToCounter("P2", 1, true));
    EXPECT_EQ(3u, table.GetRecordCount()) << "an exact search keeps P2 apart from p2";
    ASSERT_EQ(0, table.GetCounter("p2", value, true));
    EXPECT_EQ(40, value);
    // Each key is kept in the case of its first use.
    EXPECT_EQ((std::vector<std::string>{"p1|7", "p2|40", "P2|1"}), Rows(table));
}
