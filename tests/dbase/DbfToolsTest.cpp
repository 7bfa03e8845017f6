// Cross-checks with dBase readers and writers nobody here wrote: shapelib's
// dbfdump, dbfcreate and dbfadd, and Python's dbfread.
#include <gtest/gtest.h>

#include <sstream>

#include "DbfTestSupport.h"

using namespace pwtest;

namespace {

// Paths of shapelib's command line tools; each test skips when the tools it needs are missing.
const char* kDbfDump = "/usr/bin/dbfdump";
const char* kDbfCreate = "/usr/bin/dbfcreate";
const char* kDbfAdd = "/usr/bin/dbfadd";

// Wraps s in single quotes for the shell and writes each quote inside as '\' followed by two
// quotes (close, escaped quote, reopen), so values with blanks, quotes or nothing at all pass as
// one argument each.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// dbfread's view of a table: one line per record, fields as Python's repr
// joined by '|'.
std::vector<std::string> DbfRead(const std::string& path) {
    // The script takes the table path as its first argument and prints each record's values with
    // repr, so strings show their quotes and dates show as datetime.date; bytes that do not decode
    // are replaced rather than stopping the read.
    std::string script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], char_decode_errors='replace')\n"
        "for r in t:\n"
        "    print('|'.join(repr(v) for v in r.values()))\n";
    std::string out;
    int rc = RunCommand("/usr/bin/python3 -c " + Quote(script) + " " + Quote(path), &out);
    // A nonzero exit becomes a single entry holding the tool's output, so the failure shows in the
    // test message.
    if (rc != 0) return {"<dbfread failed: " + out + ">"};
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// dbfdump's view: fields of each record, raw, one "NAME: value" per line.
std::vector<std::string> DbfDump(const std::string& path) {
    std::string out;
    if (RunCommand(std::string(kDbfDump) + " -m -r " + Quote(path), &out) != 0) return {"<dbfdump failed: " + out + ">"};
    std::vector<std::string> records;
    std::istringstream in(out);
    std::string current;
    bool any = false;
    for (std::string line; std::getline(in, line);) {
        // A "Record:" line starts a new record; the values gathered so far are stored only once a
        // following record begins or the output ends.
        if (line.rfind("Record:", 0) == 0) {
            if (any) records.push_back(current);
            current.clear();
            any = true;
            continue;
        }
        if (line.empty()) continue;
        // Keeps the text after the first ": " of each field line, trims blanks on both sides, and
        // joins one record's values with '|'.
        std::size_t colon = line.find(": ");
        std::string value = colon == std::string::npos ? line : line.substr(colon + 2);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        std::size_t lead = value.find_first_not_of(' ');
        value = lead == std::string::npos ? std::string() : value.substr(lead);
        current += (current.empty() ? "" : "|") + value;
    }
    if (any) records.push_back(current);
    return records;
}

// A users-like table written through the engine.
void WriteSample(const std::string& path) {
    QMCDbfTable table;
    // Mode 0 makes five fields; only the first row sets a date and a logical, and the third also
    // leaves the price blank.
    ASSERT_EQ(0, table.Open(path.c_str(), "USERID:N3|NAME:C20|PRICE:N10.2|BORN:D|OK:L", 4096, 0));
    QMCDbfRecord r(&table);
    ASSERT_EQ(0, r.Blank());
    ASSERT_EQ(0, r.PutInt(0, 1));
    ASSERT_EQ(0, r.PutString(1, "Anna Maria"));
    ASSERT_EQ(0, r.PutDouble(2, 12.5));
    // The date is packed as year << 16 | month << 8 | day: 2016, 2, 29 gives the 20160229 that
    // dbfdump shows.
    ASSERT_EQ(0, r.PutValue(3, (2016 << 16) | (2 << 8) | 29));
    // 1 in a logical field reads back as T in dbfdump and True in dbfread.
    ASSERT_EQ(0, r.PutValue(4, 1));
    ASSERT_EQ(0, table.Append(r));
    // Blank resets every field, so rows 2 and 3 carry no date or logical value.
    ASSERT_EQ(0, r.Blank());
    ASSERT_EQ(0, r.PutInt(0, 22));
    ASSERT_EQ(0, r.PutString(1, "Bob"));
    ASSERT_EQ(0, r.PutDouble(2, -0.25));
    ASSERT_EQ(0, table.Append(r));
    ASSERT_EQ(0, r.Blank());
    ASSERT_EQ(0, r.PutInt(0, 333));
    ASSERT_EQ(0, r.PutString(1, "Cleo"));
    ASSERT_EQ(0, table.Append(r));
}

}  // namespace

TEST(DbfTools, DbfDumpReadsWhatWeWrite) {
    if (!HaveProgram(kDbfDump)) GTEST_SKIP() << "dbfdump (Debian package shapelib) is not installed";
    TempDir dir;
    const std::string path = dir / "users.dbf";
    WriteSample(path);
    // Blank dates read as 19000101, blank logicals as F, and the blank N10.2 price of Cleo as
    // 0.00.
    EXPECT_EQ((std::vector<std::string>{"1|Anna Maria|12.50|20160229|T", "22|Bob|-0.25|19000101|F",
                                        "333|Cleo|0.00|19000101|F"}),
              DbfDump(path));
    std::string header;
    // The header listing is searched for the width and decimals of two descriptors.
    ASSERT_EQ(0, RunCommand(std::string(kDbfDump) + " -h " + Quote(path), &header));
    EXPECT_NE(std::string::npos, header.find("Title=`PRICE', Width=10, Decimals=2")) << header;
    EXPECT_NE(std::string::npos, header.find("Title=`NAME', Width=20, Decimals=0")) << header;
}

TEST(DbfTools, DbfReadReadsWhatWeWrite) {
    if (!HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread (Debian package python3-dbfread) is missing";
    TempDir dir;
    const std::string path = dir / "users.dbf";
    WriteSample(path);
    // The same values as Python types: 12.50 becomes 12.5, T becomes True and the date a
    // datetime.date.
    EXPECT_EQ((std::vector<std::string>{"1|'Anna Maria'|12.5|datetime.date(2016, 2, 29)|True",
                                        "22|'Bob'|-0.25|datetime.date(1900, 1, 1)|False",
                                        "333|'Cleo'|0.0|datetime.date(1900, 1, 1)|False"}),
              DbfRead(path));
}

TEST(DbfTools, ToolsReadTablesAfterDeleteUpdateAndInJanuary) {
    const bool dump = HaveProgram(kDbfDump), read = HaveDbfRead();
    if (!dump && !read) GTEST_SKIP() << "neither dbfdump (shapelib) nor python3 dbfread is installed";
    TempDir dir;
    const std::string path = dir / "users.dbf";
    WriteSample(path);
    {
        // Deleting record 1 makes Cleo record 2, whose NAME field (index 1) then grows to
        // "Cleopatra" inside its 20 bytes, a change wider than one byte.
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, table.GoTo(1));
        ASSERT_EQ(0, table.Delete());
        ASSERT_EQ(0, ChangeField(table, 2, 1, "Cleopatra"));
    }
    Bytes b = ReadFile(path);
    b[2] = 0;  // the month byte is 0-based: January
    WriteFile(path, b);
    if (dump) {
        EXPECT_EQ((std::vector<std::string>{"22|Bob|-0.25|19000101|F", "333|Cleopatra|0.00|19000101|F"}),
                  DbfDump(path));
    }
    if (read) {
        EXPECT_EQ((std::vector<std::string>{"22|'Bob'|-0.25|datetime.date(1900, 1, 1)|False",
                                            "333|'Cleopatra'|0.0|datetime.date(1900, 1, 1)|False"}),
                  DbfRead(path));
    }
}

TEST(DbfTools, WeReadWhatShapelibWrites) {
    if (!HaveProgram(kDbfCreate) || !HaveProgram(kDbfAdd))
        GTEST_SKIP() << "dbfcreate/dbfadd (Debian package shapelib) are not installed";
    TempDir dir;
    const std::string path = dir / "shp.dbf";
    std::string out;
    // The field list makes NAME C20, AGE N3, PRICE N10.2 and ADDRESS1 C20, matching the prices
    // read back with two decimals.
    ASSERT_EQ(0, RunCommand(std::string(kDbfCreate) + " " + Quote(path) +
                         " -s NAME 20 -n AGE 3 0 -n PRICE 10 2 -s ADDRESS1 20", &out)) << out;
    const std::vector<std::vector<std::string>> rows = {
        {"Anna Smith", "7", "1.5", "1 High St"}, {"Bob", "12", "-3.25", ""}, {"", "0", "0", "x"},
        {"Zed Longname Twenty!", "999", "1234567.89", "Last"}};
    // Each row is added by a dbfadd run of its own, every value quoted so empty ones still count
    // as arguments.
    for (const auto& row : rows) {
        std::string cmd = std::string(kDbfAdd) + " " + Quote(path);
        for (const std::string& v : row) {
            cmd += ' ';
            cmd += Quote(v);
        }
        ASSERT_EQ(0, RunCommand(cmd, &out)) << out;
    }
    QMCDbfTable table;
    // An unrelated field list in mode 1, so the four fields come from shapelib's header.
    ASSERT_EQ(0, table.Open(path.c_str(), "X:C1", 4096, 1));
    ASSERT_EQ(4u, table.GetRecordCount());
    ASSERT_EQ(4, table.GetFieldCount());
    EXPECT_EQ("ADDRESS1", table.GetFieldName(3));
    QMCDbfRecord r(&table);
    const char* names[] = {"Anna Smith", "Bob", "", "Zed Longname Twenty!"};
    const int ages[] = {7, 12, 0, 999};
    const char* prices[] = {"1.50", "-3.25", "0.00", "1234567.89"};
    const char* addresses[] = {"1 High St", "", "x", "Last"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(0, table.GoTo(i + 1));
        ASSERT_EQ(0, r.Read());
        // Text comes back without its trailing blanks: the empty name reads "", and "Zed Longname
        // Twenty!" fills all 20 bytes.
        EXPECT_EQ(names[i], r.GetText(0)) << i;
        std::int32_t age = -1;
        // GetInt finds the field by name and puts the number into its out argument.
        EXPECT_EQ(0, r.GetInt("AGE", age));
        EXPECT_EQ(ages[i], age) << i;
        std::string price = r.GetText(2);
        // GetText keeps a number's leading blanks, so they are stripped before comparing.
        EXPECT_EQ(prices[i], price.substr(price.find_first_not_of(' '))) << i;
        EXPECT_EQ(addresses[i], r.GetText(3)) << i;
    }
    // Our appends and key search work on their file, and they still read it.
    QMCDbfRecord key(&table);
    ASSERT_EQ(0, key.Blank());
    ASSERT_EQ(0, key.PutString("name", "bob"));
    std::uint32_t count = 0;
    // The key record serves as both the searching object and the key; "bob" matches "Bob" without
    // regard to case, and the found row 2 becomes current.
    ASSERT_EQ(0, key.Find(key, DBF_FIND_FIRST | DBF_FIND_NO_CASE, &count));
    EXPECT_EQ(2u, table.GetCurrentRecord());
    ASSERT_EQ(0, AppendRow(table, {"New", "5", "2.5", "Road"}));
    // The close lets dbfdump read the final header and count.
    table.Close();
    if (HaveProgram(kDbfDump)) {
        std::vector<std::string> dumped = DbfDump(path);
        ASSERT_EQ(5u, dumped.size());
        EXPECT_EQ("New|5|2.50|Road", dumped[4]);
        Bytes b = ReadFile(path);
        // Byte 29 still holds what shapelib wrote there after the engine's append and close.
        EXPECT_EQ(0x57, b[29]) << "the header's reserved bytes are kept as found";
    }
}

TEST(DbfTools, DbfReadAgreesOnMemoValues) {
    if (!HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread (Debian package python3-dbfread) is missing";
    TempDir dir;
    const std::string path = dir / "m.dbf";
    {
        QMCDbfTable table;
        // Creating a table with a memo field also makes the m.fpt file beside it, which is read
        // next.
        ASSERT_EQ(0, table.Open(path.c_str(), "NAME:C4|NOTE:M", 4096, 0));
    }
    // A text value of 2100 bytes at block 1 (spanning into block 2).
    Bytes memo = ReadFile(dir / "m.fpt");
    std::string text;
    for (int i = 0; i < 2100; ++i) text += static_cast<char>('A' + i % 26);
    // Zero padding to 2048 bytes places the entry written next at byte 2048, where block 1 begins
    // according to the comment above.
    memo.resize(2048, 0);
    // An 8-byte entry head, followed by the 2100 text bytes.
    const std::uint8_t head[8] = {0, 0, 0, 1, 0, 0, 0x08, 0x34};
    memo.insert(memo.end(), head, head + 8);
    memo.insert(memo.end(), text.begin(), text.end());
    WriteFile(dir / "m.fpt", memo);
    {
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        QMCDbfRecord r(&table);
        ASSERT_EQ(0, r.Blank());
        ASSERT_EQ(0, r.PutString(0, "memo"));
        // The memo field holds its block number as ten digits.
        ASSERT_EQ(0, r.PutString(1, "0000000001"));
        ASSERT_EQ(0, table.Append(r));
        const QMCDbfMemo* m = nullptr;
        // The handle's data starts with the 8-byte head, so its length is 8 + 2100 and the text
        // begins at offset 8.
        ASSERT_EQ(0, r.GetMemoHandle(1, m));
        ASSERT_EQ(8 + text.size(), m->GetLength());
        EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(m->GetData()) + 8, text.size()));
    }
    // dbfread reads the whole 2100-character text, not only what lies in the first block.
    EXPECT_EQ((std::vector<std::string>{"'memo'|'" + text + "'"}), DbfRead(path));
}
