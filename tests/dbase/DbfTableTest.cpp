// The table file layout and the table operations: create, open, positioning,
// append, delete, header upkeep and the status codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "DbfTestSupport.h"
#include "core/QMCString.h"
#include "platform/resources.h"

using namespace pwtest;

// Opens in mode 0 from a '|'-separated field list and checks every header byte. With six fields
// the header is 32 fixed bytes, six 32-byte descriptors and one end byte: 32 + 192 + 1 = 225, and
// a table with no rows is exactly that long.
TEST(DbfTable, NewTableLayoutIsExact) {
    TempDir dir;
    QMCDbfTable table;
    ASSERT_EQ(0, table.Open((dir / "t.dbf").c_str(), "NAME:C20|age:N10.2|WHEN:D|OK:L|X:N10.9|LONGFIELDNAME1:C5", 4096, 0));
    ASSERT_EQ(0, table.Close());
    Bytes b = ReadFile(dir / "t.dbf");
    const int n = 6;
    ASSERT_EQ(std::size_t(32 + 32 * n + 1), b.size());
    // Version byte; bytes 1 to 3 then hold the write date as years since 1900, a 0-based month and
    // the day, so the expectations are read from the same local clock.
    EXPECT_EQ(3, b[0]);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(tm.tm_year, b[1]);
    EXPECT_EQ(tm.tm_mon, b[2]) << "month is stored 0-based";
    EXPECT_EQ(tm.tm_mday, b[3]);
    // Bytes 4 to 7 hold the record count, little-endian; zero for a new table.
    EXPECT_EQ(0u, ReadLE32(b, 4));
    // Bytes 8 and 9 hold the header length, so the first record starts right behind the end byte.
    EXPECT_EQ(32 + 32 * n + 1, ReadLE16(b, 8));
    // The record length adds one leading byte (the dBase deletion flag, written as a blank) to the
    // field widths: 1 + 54 = 55.
    EXPECT_EQ(1 + 20 + 10 + 8 + 1 + 10 + 5, ReadLE16(b, 10));
    for (int i = 12; i < 32; ++i) EXPECT_EQ(0, b[i]) << "reserved byte " << i;
    // Names are upper-cased ("age" becomes "AGE") and cut to 11 bytes, N10.9 keeps only 5
    // decimals, and each offset is the running sum of widths after the flag byte, e.g. AGE at 1 +
    // 20 = 21 and X at 39 + 1 = 40.
    struct Want {
        const char* name;
        char type;
        int width, decimals, offset;
    } want[n] = {{"NAME", 'C', 20, 0, 1},  {"AGE", 'N', 10, 2, 21}, {"WHEN", 'D', 8, 0, 31},
                 {"OK", 'L', 1, 0, 39},    {"X", 'N', 10, 5, 40},   {"LONGFIELDNA", 'C', 5, 0, 50}};
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* d = &b[32 + 32 * i];
        EXPECT_EQ(0, std::memcmp(d, want[i].name, std::strlen(want[i].name))) << i;
        // The rest of the 11-byte name area is zero-filled, not blank-filled.
        for (std::size_t k = std::strlen(want[i].name); k < 11; ++k) EXPECT_EQ(0, d[k]) << i;
        EXPECT_EQ(want[i].type, static_cast<char>(d[11])) << i;
        // Bytes 12 to 15 of a descriptor hold the field's offset inside the record.
        EXPECT_EQ(std::uint32_t(want[i].offset), ReadLE32(b, 32 + 32 * i + 12)) << i;
        EXPECT_EQ(want[i].width, d[16]) << i;
        EXPECT_EQ(want[i].decimals, d[17]) << i;
        for (int k = 18; k < 32; ++k) EXPECT_EQ(0, d[k]) << i;
    }
    // The descriptor list ends with 0x0D, the byte counted as the final 1 of the header length.
    EXPECT_EQ(0x0D, b[32 + 32 * n]);
}

// Only the letter and a number right behind it count: "C5 junk" is C5, D is 8 wide even as "D20",
// a letter the engine does not size (Q, or lower-case q and c) gets width 10, an empty string
// means C10, and C300 is held to 255, the most one descriptor byte can store.
TEST(DbfTable, TypeStringsGiveWidthsAndDecimals) {
    struct Case {
        const char* type;
        char letter;
        int width, decimals;
    } cases[] = {
        {"C20", 'C', 20, 0}, {"C", 'C', 1, 0},     {"C5 junk", 'C', 5, 0}, {"N10.2", 'N', 10, 2},
        {"N10.9", 'N', 10, 5}, {"N3", 'N', 3, 0},  {"D", 'D', 8, 0},       {"L", 'L', 1, 0},
        {"D20", 'D', 8, 0},   {"Q7", 'Q', 10, 0},  {"q7", 'q', 10, 0}, {"c5", 'c', 10, 0},  {"", 'C', 10, 0},       {"C300", 'C', 255, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const char* names[] = {"A", "B"};
        // The trailing "C1" field only gives each table a second column; the checks look at field
        // 0.
        const char* types[] = {c.type, "C1"};
        QMCDbfTable table;
        // The same path is created over in every round, so each case reads a table of its own.
        ASSERT_EQ(0, table.Create((dir / "t.dbf").c_str(), 2, names, types, 4096, 0)) << c.type;
        EXPECT_EQ(c.letter, table.GetFieldType(0)) << c.type;
        EXPECT_EQ(c.width, table.GetFieldWidth(0)) << c.type;
        EXPECT_EQ(c.decimals, table.GetFieldDecimals(0)) << c.type;
    }
}

// A field without a name is named by its position as a letter, A for field 0 and B for field 1,
// and an empty name counts as missing. A given name ends at its first blank and is upper-cased,
// and with no type list every field is C10.
TEST(DbfTable, MissingNamesGetLettersAndBlanksEndNames) {
    TempDir dir;
    const char* names[] = {nullptr, "", "my name"};
    QMCDbfTable table;
    ASSERT_EQ(0, table.Create((dir / "t.dbf").c_str(), 3, names, nullptr, 4096, 0));
    EXPECT_EQ("A", table.GetFieldName(0));
    EXPECT_EQ("B", table.GetFieldName(1));
    EXPECT_EQ("MY", table.GetFieldName(2));
    EXPECT_EQ('C', table.GetFieldType(2));
    EXPECT_EQ(10, table.GetFieldWidth(2));
    // FindField matches "my" against the stored "MY" and answers the 0-based field index, or -1
    // when no field has the name.
    EXPECT_EQ(2, table.FindField("my"));
    EXPECT_EQ(-1, table.FindField("nope"));
}

TEST(DbfTable, ModeOneOpensExistingAndOtherModesEmpty) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        // The constructor opens like Open and keeps the outcome for GetError; mode 1 on a path
        // with no file yet creates the table from the list.
        QMCDbfTable table(path.c_str(), "K:C4|V:N3", 4096, 1);
        ASSERT_EQ(0, table.GetError());
        ASSERT_EQ(0, AppendRow(table, {"a", "1"}));
    }
    Bytes before = ReadFile(path);
    {
        // Mode 1 on the existing file uses the file's own descriptors and ignores the list it is
        // given.
        QMCDbfTable table(path.c_str(), "OTHER:C9|Q:N2", 4096, 1);
        ASSERT_EQ(0, table.GetError());
        EXPECT_EQ(1u, table.GetRecordCount());
        EXPECT_EQ("K", table.GetFieldName(0)) << "the file's own fields, not the field list given";
    }
    Bytes after = ReadFile(path);
    ASSERT_EQ(before.size(), after.size());
    // Bytes 1 to 3 hold the date, which the open may restamp, so the comparison starts at byte 4;
    // the size and every later byte must be identical.
    EXPECT_TRUE(std::equal(before.begin() + 4, before.end(), after.begin() + 4)) << "only the date may change";
    {
        // Mode 0 rewrites the existing file as a new empty table from the list.
        QMCDbfTable table(path.c_str(), "K:C4|V:N3", 4096, 0);
        ASSERT_EQ(0, table.GetError());
        EXPECT_EQ(0u, table.GetRecordCount());
    }
    // 32 + 2 * 32 + 1 = 97: the row appended earlier is gone, and no end byte follows an empty
    // table.
    EXPECT_EQ(std::size_t(32 + 64 + 1), ReadFile(path).size());
}

TEST(DbfTable, AppendWritesRecordEndByteAndCount) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    QMCDbfTable table(path.c_str(), "NAME:C5|AGE:N3", 4096, 0);
    ASSERT_EQ(0, AppendRow(table, {"Ann", "7"}));
    EXPECT_EQ(1u, table.GetCurrentRecord());
    Bytes b = ReadFile(path);  // visible before Close: the header is kept current
    const std::size_t header = 32 + 64 + 1;
    // The record is 1 + 5 + 3 = 9 bytes and is followed by one 0x1A end-of-file byte.
    ASSERT_EQ(header + 9 + 1, b.size());
    EXPECT_EQ(1u, ReadLE32(b, 4));
    // The flag byte is a blank, character text is padded on the right ("Ann  ") and numbers are
    // right-aligned ("  7").
    EXPECT_EQ(std::string(" Ann    7"), std::string(b.begin() + header, b.begin() + header + 9));
    EXPECT_EQ(0x1A, b.back());
    ASSERT_EQ(0, AppendRow(table, {"Bo", "12"}));
    b = ReadFile(path);
    EXPECT_EQ(2u, ReadLE32(b, 4));
    // The second record overwrites the old 0x1A and a new one follows it: 97 + 18 + 1.
    EXPECT_EQ(header + 18 + 1, b.size());
    EXPECT_EQ(0x1A, b.back());
}

TEST(DbfTable, PositioningCodes) {
    TempDir dir;
    QMCDbfTable table((dir / "t.dbf").c_str(), "A:C2|B:N2", 4096, 0);
    // An empty table answers DBF_NO_RECORDS to every move, even to record 1.
    EXPECT_EQ(DBF_NO_RECORDS, table.GoTo(1));
    EXPECT_EQ(DBF_NO_RECORDS, table.Skip(1));
    ASSERT_EQ(0, AppendRow(table, {"x", "1"}));
    // With one row, moving either way fails, while Skip(0) stays on it and succeeds.
    EXPECT_EQ(DBF_PAST_LAST, table.Skip(1));
    EXPECT_EQ(DBF_BEFORE_FIRST, table.Skip(-1));
    EXPECT_EQ(0, table.Skip(0));
    ASSERT_EQ(0, AppendRow(table, {"y", "2"}));
    ASSERT_EQ(0, AppendRow(table, {"z", "3"}));
    // Record numbers are 1-based: 0 and one past the count, 4, are both out of range.
    EXPECT_EQ(DBF_OUT_OF_RANGE, table.GoTo(0));
    EXPECT_EQ(DBF_OUT_OF_RANGE, table.GoTo(4));
    EXPECT_EQ(0, table.GoTop());
    EXPECT_EQ(DBF_BEFORE_FIRST, table.Skip(-1));
    EXPECT_EQ(0, table.Skip(2));
    EXPECT_EQ(3u, table.GetCurrentRecord());
    EXPECT_EQ(DBF_PAST_LAST, table.Skip(1));
    // A failed skip leaves the position where it was: from record 3, Skip(1) and Skip(-3) (which
    // would reach 0) both fail, and Skip(-2) then lands on 3 - 2 = 1.
    EXPECT_EQ(DBF_BEFORE_FIRST, table.Skip(-3));
    EXPECT_EQ(0, table.Skip(-2));
    EXPECT_EQ(1u, table.GetCurrentRecord());
}

// A failing move answers its code without storing it as the table's error, so later appends, moves
// and reads go on normally.
TEST(DbfTable, FailedPositioningDoesNotBlockLaterWork) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 0);
        EXPECT_EQ(DBF_NO_RECORDS, table.GoTo(1));
        ASSERT_EQ(0, AppendRow(table, {"a", "1"}));
        EXPECT_EQ(DBF_OUT_OF_RANGE, table.GoTo(9));
        EXPECT_EQ(DBF_PAST_LAST, table.Skip(5));
        EXPECT_EQ(0, table.GetError());
        ASSERT_EQ(0, AppendRow(table, {"b", "2"}));
        EXPECT_EQ(0, table.GoTo(2));
        QMCDbfRecord record(&table);
        EXPECT_EQ(0, record.Read());
        // Only the first character of the C2 field's text is compared.
        EXPECT_EQ("b", record.GetText(0).substr(0, 1));
    }
    // RowsOf reopens the closed file in mode 1 to check what reached the disk, rows and count
    // alike.
    EXPECT_EQ((std::vector<std::string>{"a|1", "b|2"}), RowsOf(path));
    EXPECT_EQ(2u, ReadLE32(ReadFile(path), 4));
}

TEST(DbfTable, HeaderCountIsSavedEvenWhenStoredDateIsLater) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 0);
        ASSERT_EQ(0, AppendRow(table, {"a", "1"}));
    }
    Bytes b = ReadFile(path);
    b[1] = 250;  // a date far in the future (clock set back since)
    WriteFile(path, b);
    {
        // Reopened in mode 1 with year byte 250, later than any current date.
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 1);
        ASSERT_EQ(0, AppendRow(table, {"b", "2"}));
        EXPECT_EQ(2u, ReadLE32(ReadFile(path), 4)) << "the count is written with every append";
        ASSERT_EQ(0, AppendRow(table, {"c", "3"}));
    }
    // After the close the count has reached 3 through the appends alone, and the date bytes were
    // not restamped.
    b = ReadFile(path);
    EXPECT_EQ(3u, ReadLE32(b, 4));
    EXPECT_EQ(250, b[1]) << "a later stored date is left as it is";
}

TEST(DbfTable, AChangeInPlaceDatesTheTable) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), "A:C4|B:N2", 4096, 0);
        ASSERT_EQ(0, AppendRow(table, {"abcd", "1"}));
    }
    // The expected date is taken once, before the loop, from the local clock.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // One changed byte is written in place without the journal; a wider
    // change goes through it: both date the table.
    for (const char* text : {"abce", "wxyz"}) {
        Bytes b = ReadFile(path);
        b[1] = 99;  // 1999-05-07
        b[2] = 4;
        b[3] = 7;
        WriteFile(path, b);
        {
            // An unrelated field list shows that mode 1 reads the file's own fields; the change
            // goes to record 1, field 0.
            QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
            // The first round changes one byte (abcd to abce), the second all four (abce to wxyz),
            // covering both write paths named above.
            ASSERT_EQ(0, ChangeField(table, 1, 0, text));
        }
        b = ReadFile(path);
        EXPECT_EQ(tm.tm_year, b[1]) << text;
        EXPECT_EQ(tm.tm_mon, b[2]) << text;
        EXPECT_EQ(tm.tm_mday, b[3]) << text;
        // The other field is left as it was, so the row still ends in "|1".
        EXPECT_EQ(std::string(text) + "|1", RowsOf(path).at(0));
    }
}

TEST(DbfTable, CloseRewritesACountTheHeaderLost) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 0);
        // Three rows r|0, r|1 and r|2, closed with a count of 3.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(0, AppendRow(table, {"r", std::to_string(i)}));
    }
    Bytes b = ReadFile(path);
    // Only the low byte of the count changes, so the header now says 1 while three full 7-byte
    // records remain.
    b[4] = 1;  // a header that never got its count saved
    b[12] = 0x5A;  // reserved bytes are kept as found
    WriteFile(path, b);
    {
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 1);
        EXPECT_EQ(3u, table.GetRecordCount()) << "complete records in the file count";
        // A failed move on the way does not stop the close from writing the count back.
        EXPECT_EQ(DBF_OUT_OF_RANGE, table.GoTo(7));
    }
    b = ReadFile(path);
    // The close writes back the count it found, while byte 12, which creation zero-fills, keeps
    // the 0x5A put there.
    EXPECT_EQ(3u, ReadLE32(b, 4));
    EXPECT_EQ(0x5A, b[12]);
}

TEST(DbfTable, DeleteMovesFollowingRecordsAndCutsTheFile) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    QMCDbfTable table(path.c_str(), "A:C3|B:N3", 4096, 0);
    for (const char* name : {"r1", "r2", "r3", "r4"}) ASSERT_EQ(0, AppendRow(table, {name, "5"}));
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(0, table.GoTo(2));
    // Deleting record 2 of 4 moves records 3 and 4 up by one record length, 7 bytes, and shortens
    // the file.
    ASSERT_EQ(0, table.Delete());
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777) << "the rewritten file keeps the table's permissions";
    EXPECT_EQ(3u, table.GetRecordCount());
    EXPECT_EQ(3u, table.GetCurrentRecord()) << "the last record becomes current";
    EXPECT_EQ((std::vector<std::string>{"r1|5", "r3|5", "r4|5"}), Rows(table));
    // After a delete the file ends with the last record itself, with no 0x1A behind it as an
    // append leaves: 97 + 21 bytes.
    Bytes b = ReadFile(path);
    const std::size_t header = 32 + 64 + 1;
    EXPECT_EQ(header + 3 * 7, b.size()) << "cut behind the last record";
    EXPECT_EQ(3u, ReadLE32(b, 4));
    ASSERT_EQ(0, table.GoTo(3));
    // Deleting the last record moves nothing; the file only loses its 7 bytes.
    ASSERT_EQ(0, table.Delete());
    EXPECT_EQ((std::vector<std::string>{"r1|5", "r3|5"}), Rows(table));
    EXPECT_EQ(header + 2 * 7, ReadFile(path).size());
    // An append after deletes writes behind the last record, so the cut file takes new rows in
    // order.
    ASSERT_EQ(0, AppendRow(table, {"r5", "6"}));
    EXPECT_EQ((std::vector<std::string>{"r1|5", "r3|5", "r5|6"}), Rows(table));
    ASSERT_EQ(0, table.GoTop());
    // Each GoTop and Delete removes the first row; three rounds leave 0 rows and the bare 97-byte
    // header.
    ASSERT_EQ(0, table.Delete());
    ASSERT_EQ(0, table.GoTop());
    ASSERT_EQ(0, table.Delete());
    ASSERT_EQ(0, table.GoTop());
    ASSERT_EQ(0, table.Delete());
    EXPECT_EQ(0u, table.GetRecordCount());
    // Delete on an empty table answers DBF_NO_RECORDS, as the moves do.
    EXPECT_EQ(DBF_NO_RECORDS, table.Delete());
    EXPECT_FALSE(Exists(path + ".tmp"));
    EXPECT_EQ(header, ReadFile(path).size());
}

// Each record is 1 + 200 + 6 = 207 bytes, so deleting record 1 of 700 moves 699 × 207 = 144693
// bytes, more than 65535, and the remaining rows must keep their order.
TEST(DbfTable, DeleteManyRecordsBeyondOneMoveBuffer) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    QMCDbfTable table(path.c_str(), "A:C200|B:N6", 4096, 0);
    const int n = 700;  // over 65535 bytes behind the first record
    for (int i = 0; i < n; ++i) ASSERT_EQ(0, AppendRow(table, {"row", std::to_string(i)}));
    ASSERT_EQ(0, table.GoTo(1));
    ASSERT_EQ(0, table.Delete());
    std::vector<std::string> rows = Rows(table);
    ASSERT_EQ(std::size_t(n - 1), rows.size());
    for (int i = 1; i < n; ++i) ASSERT_EQ("row|" + std::to_string(i), rows[i - 1]);
}

// A read-only table is read but never changed, whether its file was
// read-only when it was opened or was made so afterwards: appends, changes
// in place and deletes are refused, and neither WriteHeader nor the close
// mends its header (here a count short of its rows). (A file made
// read-only after the open took every change.)
TEST(DbfTable, ReadOnlyTableReadsButRefusesWrites) {
    // Each round writes two rows, sets the header count to 1, and opens the table in a child
    // process so that file modes bind even under the super-user.
    for (const bool afterOpen : {false, true}) {
        SCOPED_TRACE(afterOpen ? "made read-only after the open" : "read-only at the open");
        TempDir dir;
        const std::string path = dir / "t.dbf";
        {
            QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 0);
            ASSERT_EQ(0, AppendRow(table, {"a", "1"}));
            ASSERT_EQ(0, AppendRow(table, {"b", "2"}));
        }
        Bytes before = ReadFile(path);
        before[4] = 1;  // the header counts one row of the two
        WriteFile(path, before);
        if (!afterOpen) {
            ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
        }
        // The body answers the rows read, then the codes of an append, an in-place change, a
        // delete and WriteHeader, in that order, all from one table object.
        const std::string outcome = InChild(dir.Path(), [&]() -> std::string {
            QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 1);
            if (table.GetError() != 0) return "<does not open>";
            if (afterOpen && ::chmod(path.c_str(), 0444) != 0) return "<cannot make it read-only>";
            std::string out;
            for (const std::string& row : Rows(table)) out += row + ",";
            out += " " + std::to_string(AppendRow(table, {"c", "3"}));
            out += " " + std::to_string(ChangeField(table, 1, 0, "z"));
            // -1 would mark a failed move to record 2, so a delete code in the answer means the
            // move worked.
            out += " " + std::to_string(table.GoTo(2) == 0 ? table.Delete() : -1);
            out += " " + std::to_string(table.WriteHeader());
            return out;
        });
        // Both rows are read though the header counts one; the append answers 9522, the change and
        // the delete 9619 (what EACCES maps to), and WriteHeader answers 0 while leaving the file
        // alone.
        EXPECT_EQ("a|1,b|2, 9522 9619 9619 0", outcome);
        // Compared byte for byte with the file as it stood before the open, short count and date
        // bytes included.
        EXPECT_EQ(before, ReadFile(path));
    }
}

// Whether the file may be written is asked once for a run of appends,
// where its lock is taken: a file made read-only between two runs (the
// program ends every run before it waits for the user) is not written by
// the next one.
TEST(DbfTable, AFileMadeReadOnlyBetweenRunsOfAppendsIsNotWritten) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    { QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 0); }
    const std::string outcome = InChild(dir.Path(), [&]() -> std::string {
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 1);
        std::string out = std::to_string(AppendRow(table, {"a", "1"}));
        out += " " + std::to_string(AppendRow(table, {"b", "2"}));
        // Ends the run in which the write permission was checked, so the next append starts a new
        // run and checks again.
        QMCDbfTable::EndAppendRuns();
        if (::chmod(path.c_str(), 0444) != 0) return "<cannot make it read-only>";
        out += " " + std::to_string(AppendRow(table, {"c", "3"}));
        out += " " + std::to_string(table.GetRecordCount());
        return out;
    });
    // The two appends before the chmod succeed; the third answers 9522 and the count stays at 2.
    EXPECT_EQ(outcome, "0 0 9522 2");
    EXPECT_EQ(RowsOf(path), (std::vector<std::string>{"a|1", "b|2"}));
}

TEST(DbfTable, NotOpenTableAnswersItsCode) {
    TempDir dir;
    QMCDbfTable table;
    EXPECT_EQ(DBF_NOT_OPEN, table.GoTo(1));
    QMCDbfRecord record(&table);
    // A record built on a table that is not open has length zero and reports DBF_NO_RECORDS.
    EXPECT_EQ(DBF_NO_RECORDS, record.GetError()) << "a record of no length";
    EXPECT_EQ(DBF_NOT_OPEN, record.Blank());
    EXPECT_EQ(DBF_NOT_OPEN, table.Append(record));
    // The folder "none" does not exist, so even mode 1 cannot make the file there.
    EXPECT_EQ(DBF_FILE_NOT_FOUND, table.Open((dir / "none/t.dbf").c_str(), "A:C1", 4096, 1));
    const auto openError = table.GetError();
    EXPECT_NE(0, openError);
    // The table's error read before the step that answers it.
    EXPECT_EQ(openError, table.GoTo(1));
    // A field count of 0 is refused as an invalid argument.
    EXPECT_EQ(DBF_INVALID_ARGUMENT, table.Create((dir / "t.dbf").c_str(), 0, nullptr, nullptr, 4096, 0));
}

// A new extension replaces an existing one in the old one's case (".dbf" with FPT gives ".fpt",
// ".DBF" gives ".FPT"); without one it is added in capitals, a dot in a folder name does not
// count, a trailing dot takes the extension, and a 300-character name gives an empty string.
TEST(DbfTable, FileNamesTakeTheTableExtensions) {
    EXPECT_EQ("dir/users.dbf", QMCDbfFileStream::BuildFileName("dir/users.dbf", "DBF"));
    EXPECT_EQ("dir/users.fpt", QMCDbfFileStream::BuildFileName("dir/users.dbf", "FPT"));
    EXPECT_EQ("dir/users.DBF", QMCDbfFileStream::BuildFileName("dir/users", "DBF"));
    EXPECT_EQ("a.b/users.DBF", QMCDbfFileStream::BuildFileName("a.b/users", "DBF"));
    EXPECT_EQ("USERS.FPT", QMCDbfFileStream::BuildFileName("USERS.DBF", "FPT"));
    EXPECT_EQ("x.DBF", QMCDbfFileStream::BuildFileName("x.", "DBF"));
    EXPECT_EQ("", QMCDbfFileStream::BuildFileName(std::string(300, 'a').c_str(), "DBF"));
}

TEST(DbfTable, ErrorTextsAndSystemErrors) {
    EXPECT_STREQ("OK", QMCDbfTable::ErrorText(0));
    // The string table holds no engine codes: every failure reads the same.
    EXPECT_STREQ("Unknown Error", QMCDbfTable::ErrorText(9605));
    EXPECT_STREQ("Unknown Error", QMCDbfTable::ErrorText(9629));
    EXPECT_STREQ("Unknown Error", QMCDbfTable::ErrorText(9500));
    // A code the string table has reads its string.
    char message[512] = {};
    // The expected text is loaded from the same string module, so the check holds whatever that
    // entry says.
    ASSERT_GT(plat::LoadStringA(QMCGetStringModule(), 1018, message, sizeof message), 0);
    EXPECT_STREQ(message, QMCDbfTable::ErrorText(1018));
    // The engine's own wording, which the user tables' messages give.
    EXPECT_STREQ("table has no records", QMCDbfErrorText(9605));
    EXPECT_STREQ("key search failed", QMCDbfErrorText(9629));
    EXPECT_STREQ("Unknown Error", QMCDbfErrorText(1));
    struct Case {
        std::uint32_t system;
        std::uint16_t code;
    } cases[] = {{2, 9505},   {3, 9502},   {267, 9502}, {4, 9570},   {5, 9619},   {6, 9533},
                 {254, 9533}, {8, 9540},   {1005, 9512}, {112, 9541}, {108, 9511}, {21, 9501},
                 {29, 9624},  {148, 9510}, {38, 9601},  {994, 9521}, {80, 9504},  {111, 9531},
                 {123, 9608}, {131, 9602}, {147, 9514}, {174, 9606}, {170, 9503}, {276, 9506},
                 {1001, 9627}, {0, 9626},  {7, 9626},   {99999, 9626}};
    // Several system numbers share a code (3 and 267 give 9502, 6 and 254 give 9533), and 0, 7 and
    // 99999 all fall to 9626.
    for (const Case& c : cases) EXPECT_EQ(c.code, QMCDbfTable::MapSystemError(c.system)) << c.system;
    // QMCDbfMapErrno does the same for errno values: EACCES gives 9619, the same as system number
    // 5.
    EXPECT_EQ(9505, QMCDbfMapErrno(ENOENT));
    EXPECT_EQ(9619, QMCDbfMapErrno(EACCES));
    EXPECT_EQ(9541, QMCDbfMapErrno(ENOSPC));
}

TEST(DbfTable, MemoryStreamStaysInsideItsBuffer) {
    QMCDbfFileStream stream;
    // With a null file name the stream works on a memory buffer, 16 bytes here, instead of a file.
    ASSERT_EQ(0, stream.Open(nullptr, "DBF", 2, 16));
    std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, stream.WriteAt(4, data, 8));
    std::uint8_t back[8] = {};
    EXPECT_EQ(0, stream.ReadAt(4, back, 8));
    EXPECT_EQ(0, std::memcmp(back, data, 8));
    // Bytes 12 to 19 run past the 16-byte end: the write still answers 0, but a read of the same
    // span fails.
    EXPECT_EQ(0, stream.WriteAt(12, data, 8)) << "a write past the end is dropped";
    EXPECT_EQ(DBF_FILE_ERROR, stream.ReadAt(12, back, 8));
    EXPECT_EQ(0, stream.ReadAt(8, back, 8));
    // The read at 8 sees the first write's bytes 8 to 11, so back[0] is data[4], 5.
    EXPECT_EQ(5, back[0]);
}

TEST(DbfTable, MonthZeroHeaderStillOpens) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 0);
        ASSERT_EQ(0, AppendRow(table, {"a", "1"}));
    }
    Bytes b = ReadFile(path);
    b[2] = 0;  // January
    WriteFile(path, b);
    QMCDbfTable table(path.c_str(), "A:C2|B:N2", 4096, 1);
    // GetMonth answers the stored byte as it is, and a 0 month stops neither the open nor the
    // reads.
    EXPECT_EQ(0, table.GetMonth());
    EXPECT_EQ((std::vector<std::string>{"a|1"}), Rows(table));
}

// The title names its tables by program paths: a drive letter, backslashes
// and any case reach the same file as the Linux path.
TEST(DbfTable, ProgramPathsReachTheSameFile) {
    TempDir dir;
    {
        QMCDbfTable table((dir / "USERS.DBF").c_str(), "NAME:C8", 4096, 0);
        ASSERT_EQ(0, table.GetError());
        ASSERT_EQ(0, AppendRow(table, {"Ann"}));
    }
    // "C:" plus the folder with every '/' turned into '\' and the file name in lower case names
    // the USERS.DBF written above.
    std::string program = "C:" + dir.Path() + "\\users.dbf";
    for (char& c : program)
        if (c == '/') c = '\\';
    QMCDbfTable table(program.c_str(), "NAME:C8", 4096, 1);
    ASSERT_EQ(0, table.GetError());
    EXPECT_EQ(1u, table.GetRecordCount());
    ASSERT_EQ(0, AppendRow(table, {"Bo"}));
    EXPECT_EQ(2u, table.GetRecordCount());
    // On a case-sensitive file system a lower-case users.dbf would be a different file, so its
    // absence shows the append reached USERS.DBF.
    EXPECT_FALSE(Exists(dir / "users.dbf")) << "no second file beside the first";
}

// Side files named t.dbf plus a suffix are left in the folder, and a mode-1 open removes only
// those the cases mark: a six-character suffix with an unlocked full copy of this table or no
// bytes at all.
TEST(DbfTable, OpeningForWritingRemovesWhatKilledSavesLeft) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), "A:C4|B:N2", 4096, 0);
        ASSERT_EQ(0, AppendRow(table, {"ab", "1"}));
    }
    const Bytes image = ReadFile(path);
    Bytes otherTable = image;
    // Only the record length in bytes 10 and 11 differs from the table's own header.
    WriteLE16(otherTable, 10, 99);  // another record length: not this table's
    struct Case {
        const char* name;
        Bytes bytes;
        bool held;
        bool removed;
    } cases[] = {
        {"t.dbf.Ab12Cd", image, false, true},                      // a whole save, never renamed
        {"t.dbf.zz90QQ", Bytes{}, false, true},                    // killed before it wrote
        // Cut before its lengths: it cannot be told from anyone else's file.
        {"t.dbf.Xy34Zw", Bytes(image.begin(), image.begin() + 8), false, false},
        {"t.dbf.runnin", image, true, false},                      // a save still running holds it
        {"t.dbf.backup", otherTable, false, false},                // not a save of this table
        {"t.dbf.abc", image, false, false},                        // not a save's name
        {"t.dbf.jnl1234", image, false, false},
    };
    std::vector<int> holders;
    for (const Case& c : cases) {
        WriteFile(dir / c.name, c.bytes);
        if (c.held) {
            // F_OFD_SETLK locks the open file description, so the lock conflicts with other
            // descriptions even inside this process; l_start and l_len of 0 cover the whole file.
            const int fd = ::open((dir / c.name).c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(0, ::fcntl(fd, F_OFD_SETLK, &lock));
            holders.push_back(fd);
        }
    }
    {
        // The table keeps its one row whatever is done with the side files.
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, table.GetError());
        EXPECT_EQ(1u, table.GetRecordCount());
    }
    for (const Case& c : cases) EXPECT_EQ(!c.removed, Exists(dir / c.name)) << c.name;
    // The locks are dropped only after the checks, so the held file stays held through the open.
    for (int fd : holders) ::close(fd);
}
