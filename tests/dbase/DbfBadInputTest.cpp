// Hostile and damaged files: headers, descriptors and memo files that lie.
// Each must give the engine's code, never a read out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DbfTestSupport.h"
#include "tests/support/Concat.h"

using namespace pwtest;

namespace {

// One field descriptor for MakeDbf. The name is copied without its terminator into the zero-filled
// descriptor; type, width and decimals each go into a single byte.
struct FieldDef {
    const char* name;
    char type;
    int width;
    int decimals;
};

// A table file built byte by byte.
Bytes MakeDbf(const std::vector<FieldDef>& fields, const std::vector<std::string>& rows) {
    // Each record starts with one byte, the dBase deletion mark (a blank for a live row, as the
    // rows passed in show), followed by the fields in order. For kFields this gives 1 + 4 + 3 = 8.
    std::size_t recordLength = 1;
    for (const FieldDef& f : fields) recordLength += f.width;
    // The 32-byte table header, one 32-byte descriptor per field and the 0x0D end mark. For
    // kFields this is 32 + 64 + 1 = 97, so one row makes a file of 97 + 8 + 1 = 106 bytes.
    const std::size_t headerLength = 32 + 32 * fields.size() + 1;
    Bytes b(headerLength, 0);
    b[0] = 3;
    b[1] = 126;
    b[2] = 5;
    b[3] = 17;
    // Only the low byte of the row count at offset 4 is set; the rest stays zero from the fill,
    // which is enough for fewer than 256 rows.
    b[4] = static_cast<std::uint8_t>(rows.size());
    // Header length and record length are little-endian 16-bit values at offsets 8 and 10.
    WriteLE16(b, 8, static_cast<std::uint16_t>(headerLength));
    WriteLE16(b, 10, static_cast<std::uint16_t>(recordLength));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Descriptor i sits at 32 + 32 * i: the name from byte 0, padded by the zero fill, the
        // type at 11, the width at 16 and the decimals at 17.
        std::uint8_t* d = &b[32 + 32 * i];
        std::memcpy(d, fields[i].name, std::strlen(fields[i].name));
        d[11] = static_cast<std::uint8_t>(fields[i].type);
        d[16] = static_cast<std::uint8_t>(fields[i].width);
        d[17] = static_cast<std::uint8_t>(fields[i].decimals);
    }
    b[headerLength - 1] = 0x0D;
    for (const std::string& row : rows) {
        std::string r = row;
        // Rows are padded with blanks to the record length, or cut to it.
        r.resize(recordLength, ' ');
        b.insert(b.end(), r.begin(), r.end());
    }
    // The 0x1A end-of-file mark follows the last record.
    b.push_back(0x1A);
    return b;
}

const std::vector<FieldDef> kFields = {{"NAME", 'C', 4, 0}, {"AGE", 'N', 3, 0}};

}  // namespace

// Each refusal says what of the header is wrong (the file is 106 bytes:
// a header length of 97, records of 8 bytes).
TEST(DbfBadInput, DamagedHeadersAreRefused) {
    // Each case damages the sound 106-byte file in one way and gives the exact problem text.
    // Setting bytes 8-9 to 0x1000 claims a 4096-byte header in a 106-byte file. A header length of
    // 96 = 32 + 64 leaves the 0x0D at byte 96 outside it. Byte 32 + 32 + 16 is the width of the
    // second field. A record length of 9 disagrees with 1 + 4 + 3 = 8. The file is grown to 9000
    // bytes for the 8192 case, so only the range check can refuse it.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* problem;
    } cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "the file is 0 bytes long, too short for a table's header"},
        {"truncated header", [](Bytes& b) { b.resize(20); },
         "the file is 20 bytes long, too short for a table's header"},
        {"header only", [](Bytes& b) { b.resize(32); },
         "the file is 32 bytes long and ends inside its field descriptors"},
        {"header length past the file", [](Bytes& b) { b[8] = 0x00; b[9] = 0x10; },
         "the file is 106 bytes long and ends inside its field descriptors"},
        {"header length 0", [](Bytes& b) { b[8] = 0; b[9] = 0; },
         "its header gives a header length of 0 (33 to 8191 can be read)"},
        {"header length 32", [](Bytes& b) { b[8] = 32; b[9] = 0; },
         "its header gives a header length of 32 (33 to 8191 can be read)"},
        {"header length 8192", [](Bytes& b) { b[8] = 0; b[9] = 0x20; b.resize(9000, 0); },
         "its header gives a header length of 8192 (33 to 8191 can be read)"},
        {"field width 0", [](Bytes& b) { b[32 + 32 + 16] = 0; }, "its field 2 has width 0"},
        {"record length disagrees", [](Bytes& b) { b[10] = 9; },
         "its header gives a record length of 9, its fields make 8"},
        {"no terminator", [](Bytes& b) { b[8] = 32 + 64; },
         "its field descriptors have no end mark within its header length"},
        {"no field", [](Bytes& b) { b[32] = 0x0D; }, "it has no field descriptors"},
        {"descriptors cut short", [](Bytes& b) { b.resize(32 + 40); },
         "the file is 72 bytes long and ends inside its field descriptors"},
    };
    TempDir dir;
    const std::string path = dir / "t.dbf";
    // Every case starts again from a fresh one-row file, so the damages do not add up.
    for (const Case& c : cases) {
        Bytes b = MakeDbf(kFields, {" ann  7"});
        c.damage(b);
        WriteFile(path, b);
        QMCDbfTable table;
        // The final argument 1 opens the existing file and reads its own fields, as the
        // field-count checks further down show, so "X:C1" plays no part here.
        EXPECT_EQ(DBF_BAD_HEADER, table.Open(path.c_str(), "X:C1", 4096, 1)) << c.what;
        // GetProblem turns the code into the sentence naming which header value failed.
        EXPECT_EQ(c.problem, table.GetProblem(DBF_BAD_HEADER)) << c.what;
        // The refusal sticks: the table keeps returning the code from GetError and GoTo, and a
        // record built on it carries the code too, while Blank on that record answers
        // DBF_NOT_OPEN.
        EXPECT_EQ(DBF_BAD_HEADER, table.GetError()) << c.what;
        EXPECT_EQ(DBF_BAD_HEADER, table.GoTo(1)) << c.what;
        QMCDbfRecord record(&table);
        EXPECT_EQ(DBF_BAD_HEADER, record.GetError()) << c.what;
        EXPECT_EQ(DBF_NOT_OPEN, record.Blank()) << c.what;
        table.Close();
        // Comparing the bytes after Close shows that a refused file is neither mended nor
        // rewritten.
        EXPECT_EQ(b, ReadFile(path)) << c.what << ": a refused file is left untouched";
    }
}

TEST(DbfBadInput, ForeignButSoundFilesOpen) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    // A zero byte ends the descriptors too; a longer header (as some writers
    // make) puts the records behind it; unknown types read as text.
    Bytes b = MakeDbf({{"NAME", 'C', 4, 0}, {"F", 'F', 5, 1}}, {" ann  1.5"});
    // Byte 32 + 64 is where MakeDbf put the 0x0D after the two descriptors. The row's F field
    // holds " 1.5 " and comes back as that text, trimmed.
    b[32 + 64] = 0;
    WriteFile(path, b);
    EXPECT_EQ((std::vector<std::string>{"ann|1.5"}), RowsOf(path));
    // The file is rebuilt with no rows and no 0x1A. Then 263 zero bytes stretch the header to 97 +
    // 263 = 360 bytes, and that length is written at offset 8. The one row follows directly while
    // the row count at offset 4 stays 0, yet the row is read, so a whole record behind the counted
    // ones is taken as a row.
    Bytes longer = MakeDbf(kFields, {});
    longer.pop_back();
    longer.insert(longer.end(), 263, 0);
    WriteLE16(longer, 8, static_cast<std::uint16_t>(longer.size()));
    std::string row = " bob  12";
    longer.insert(longer.end(), row.begin(), row.end());
    WriteFile(path, longer);
    EXPECT_EQ((std::vector<std::string>{"bob|12"}), RowsOf(path));
}

TEST(DbfBadInput, MostFieldsACreatedTableCanHold) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    std::vector<std::string> names(255);
    std::vector<const char*> ptrs;
    for (int i = 0; i < 255; ++i) {
        names[i] = pwtest::Concat("F", i);
        ptrs.push_back(names[i].c_str());
    }
    {
        QMCDbfTable table;
        // Of 255 names only 254 are kept. A header of 32 + 32 * 254 + 1 = 8161 bytes fits the
        // 8191-byte limit seen in the damaged-header cases, while 255 fields would need 8193.
        ASSERT_EQ(0, table.Create(path.c_str(), 255, ptrs.data(), nullptr, 4096, 0));
        EXPECT_EQ(254, table.GetFieldCount());
    }
    QMCDbfTable table;
    ASSERT_EQ(0, table.Open(path.c_str(), "X:C1", 4096, 1)) << "every created table opens again";
    EXPECT_EQ(254, table.GetFieldCount());
    // Field indexes start at 0, so index 253 is the last kept name, "F253".
    EXPECT_EQ("F253", table.GetFieldName(253));
}

namespace {

// Each test starts from a new empty table m.dbf with a text memo field NOTE and a G field PIC. It
// edits the bytes of the memo file m.fpt in memory, then appends rows that point into it.
class DbfMemoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir / "m.dbf";
        {
            QMCDbfTable table;
            // A last argument of 0 creates the table from the spec, and m.fpt is made alongside
            // it.
            ASSERT_EQ(0, table.Open(path.c_str(), "NAME:C4|NOTE:M|PIC:G", 4096, 0));
            EXPECT_TRUE(table.HasMemo());
            EXPECT_EQ(2048u, table.GetMemoBlockSize());
            EXPECT_EQ(1u, table.GetMemoNextBlock());
        }
        memo = ReadFile(dir / "m.fpt");
        ASSERT_EQ(2024u, memo.size());
        // The memo header holds the next free block as a big-endian 32-bit value at 0 and the
        // block size at 4. So 1 puts its low byte at index 3, and 2048 = 0x00000800 puts 0x08 at
        // index 6.
        EXPECT_EQ(1, memo[3]);
        EXPECT_EQ(0x08, memo[6]);
    }
    // Puts a memo value (kind, payload) at a block of the memo file.
    void PutValue(std::uint32_t block, std::uint32_t kind, const Bytes& payload, std::uint32_t length) {
        // A value fills its block from the start: big-endian kind, big-endian length, then the
        // payload. The length is passed apart from the payload so that a test can make them
        // disagree. The memo image is zero-extended when the value reaches past its end.
        std::size_t at = std::size_t(block) * 2048;
        if (memo.size() < at + 8 + payload.size()) memo.resize(at + 8 + payload.size(), 0);
        QMCByteOrder::WriteBE32(memo, at, kind);
        QMCByteOrder::WriteBE32(memo, at + 4, length);
        std::copy(payload.begin(), payload.end(), memo.begin() + at + 8);
    }
    // A row whose NOTE and PIC fields hold the given field texts.
    void Finish(const std::string& note, const std::string& pic) {
        // The memo image is written before reopening, so the table reads these bytes. Each call
        // appends one more row; the first call makes row 1.
        WriteFile(dir / "m.fpt", memo);
        QMCDbfTable table;
        ASSERT_EQ(0, table.Open(path.c_str(), "X:C1", 4096, 1));
        QMCDbfRecord record(&table);
        ASSERT_EQ(0, record.Blank());
        std::uint8_t* data = nullptr;
        // Field 1 is NOTE and field 2 is PIC. Up to ten bytes of each text go into the field,
        // which is how the row names its block, either as digits or as four binary bytes.
        ASSERT_EQ(0, record.GetFieldData(1, data));
        std::memcpy(data, note.data(), std::min<std::size_t>(10, note.size()));  // NOLINT(bugprone-not-null-terminated-result)
        ASSERT_EQ(0, record.GetFieldData(2, data));
        std::memcpy(data, pic.data(), std::min<std::size_t>(10, pic.size()));  // NOLINT(bugprone-not-null-terminated-result)
        ASSERT_EQ(0, table.Append(record));
    }
    // Reads the first row afresh and asks for the field's memo. out receives the value handle and
    // is null on the failures the tests check.
    std::uint16_t Load(int field, const QMCDbfMemo*& out, QMCDbfTable& table, QMCDbfRecord& record) {
        EXPECT_EQ(0, table.GoTop());
        EXPECT_EQ(0, record.Read());
        return record.GetMemoHandle(field, out);
    }
    TempDir dir;
    std::string path;
    Bytes memo;
};

}  // namespace

TEST_F(DbfMemoFixture, TextSpanningBlocksIsReadWholeFromItsFirstByte) {
    Bytes text(3000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>('a' + i % 26);
    PutValue(2, 1, text, 3000);
    Finish("0000000002", "0000000000");
    QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
    QMCDbfRecord record(&table);
    const QMCDbfMemo* m = nullptr;
    ASSERT_EQ(0, Load(1, m, table, record));
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, m->GetKind());
    // Block 2 starts at byte 4096. The value is 8 header bytes plus 3000 text bytes, so GetLength
    // gives 3008 and counts the header, and GetData starts with it. The size is whole blocks
    // covering the length, and byte 7 is the low byte of the big-endian length 0x0BB8. Field 0,
    // NAME, has no memo, so it answers DBF_NO_SUCH_FIELD.
    ASSERT_EQ(3008u, m->GetLength());
    EXPECT_EQ(0u, m->GetSize() % 2048);
    EXPECT_GE(m->GetSize(), m->GetLength());
    EXPECT_EQ(0, std::memcmp(m->GetData() + 8, text.data(), text.size()));
    EXPECT_EQ(0xB8, m->GetData()[7]) << "the value header: length 3000 = 0x0BB8";
    EXPECT_EQ(DBF_NO_SUCH_FIELD, record.GetMemoHandle(0, m));
}

TEST_F(DbfMemoFixture, BinaryBlockNumberAndPictureMark) {
    Bytes pic = {1, 2, 3, 0xD0, 0xCF, 9, 8, 7};
    PutValue(3, 2, pic, static_cast<std::uint32_t>(pic.size()));
    // PIC names block 3 as a little-endian 32-bit number in its first four bytes, followed by
    // filler.
    Finish("0000000000", std::string("\x03\x00\x00\x00", 4) + "xxxxxx");
    QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
    QMCDbfRecord record(&table);
    const QMCDbfMemo* m = nullptr;
    ASSERT_EQ(0, Load(2, m, table, record));
    EXPECT_EQ(2, m->GetKind());
    // Unlike text, a picture value is handed back from its mark on, without the 8-byte header.
    // Three payload bytes precede the mark, leaving 8 - 3 = 5.
    ASSERT_EQ(5u, m->GetLength());
    EXPECT_EQ(0, std::memcmp(m->GetData(), "\xD0\xCF\x09\x08\x07", 5));
    // Block 0 (a blank memo field) holds no value.
    EXPECT_EQ(DBF_INVALID_ARGUMENT, Load(1, m, table, record)) << "block 0";
    EXPECT_EQ(nullptr, m);
}

TEST_F(DbfMemoFixture, TheMemoryHoldsTheValuesBlocksAsTheFileHasThem) {
    // A text of 2044 bytes, other bytes of its last block behind it: with
    // its header it needs a second block beyond length / block size + 1.
    Bytes text(2044, 't');
    for (char c : {'X', 'Y', 'Z'}) text.push_back(static_cast<std::uint8_t>(c));
    PutValue(1, 1, text, 2044);
    // A picture of 2040 bytes whose mark is at byte 12 of its block.
    Bytes pic(2040, 0x55);
    pic[4] = 0xD0;
    pic[5] = 0xCF;
    PutValue(3, 2, pic, static_cast<std::uint32_t>(pic.size()));
    Finish("0000000001", "0000000003");
    QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
    QMCDbfRecord record(&table);
    const QMCDbfMemo* m = nullptr;
    // The text at block 1 counts 2044 + 8 = 2052 bytes, and 2052 / 2048 + 1 = 2 blocks give a size
    // of 4096. The bytes after the value, "XYZ", appear in memory exactly as they are in the file.
    ASSERT_EQ(0, Load(1, m, table, record));
    EXPECT_EQ(2052u, m->GetLength());
    EXPECT_EQ(4096u, m->GetSize());
    EXPECT_EQ('t', m->GetData()[2051]);
    EXPECT_EQ("XYZ", std::string(reinterpret_cast<const char*>(m->GetData()) + 2052, 3)) << "the block as the file has it";
    ASSERT_EQ(0, Load(2, m, table, record));
    EXPECT_EQ(2, m->GetKind());
    // The mark is 4 payload bytes in, so 2040 - 4 = 2036 bytes remain, and 2036 / 2048 + 1 = 1
    // block gives 2048. The window starts at 3 * 2048 + 12 = 6156 and the file ends at 6144 + 8 +
    // 2040 = 8192, which is byte 2036 of the window, so from there on the memory holds zeros.
    EXPECT_EQ(2036u, m->GetLength());
    EXPECT_EQ(2048u, m->GetSize()) << "length / block size + 1 blocks";
    EXPECT_EQ(0xD0, m->GetData()[0]);
    EXPECT_EQ(0x55, m->GetData()[2035]);
    EXPECT_EQ(0, m->GetData()[2036]) << "zeros past the file's end";
}

TEST_F(DbfMemoFixture, LyingMemoValuesAreRefused) {
    PutValue(1, 2, {1, 2, 3, 4}, 4);             // a picture without its mark
    PutValue(2, 1, {'a', 'b'}, 0x7FFFFFF0);      // a length past the file
    PutValue(3, 7, {'a'}, 1);                    // an unknown kind
    PutValue(4, 1, {'o', 'k'}, 2);
    PutValue(5, 2, {0, 0xD0, 0xCF}, 0);          // a picture's mark past its value
    PutValue(6, 2, {0xD0, 0xCF}, 1);             // a mark that runs out of its value
    // Rows are appended in the order of these cases, so row r is checked against cases[r - 1].
    // Each faulty reference is refused with DBF_INVALID_ARGUMENT: the blocks written above, block
    // 99 past the file, the two binary block numbers, a length of 0 with the mark after it, and a
    // length of 1 that cuts the two-byte mark. Only block 4 yields a value.
    struct Case {
        const char* field;
        std::uint16_t code;
    } cases[] = {{"0000000001", DBF_INVALID_ARGUMENT}, {"0000000002", DBF_INVALID_ARGUMENT},
                 {"0000000003", DBF_INVALID_ARGUMENT}, {"0000000099", DBF_INVALID_ARGUMENT},
                 {"\xff\xff\xff\x7f      ", DBF_INVALID_ARGUMENT}, {"\xff\xff\xff\xff      ", DBF_INVALID_ARGUMENT},
                 {"0000000005", DBF_INVALID_ARGUMENT}, {"0000000006", DBF_INVALID_ARGUMENT},
                 {"0000000004", 0}};
    WriteFile(dir / "m.fpt", memo);
    for (const Case& c : cases) {
        Finish(c.field, "0000000000");
    }
    QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
    QMCDbfRecord record(&table);
    for (std::uint32_t r = 1; r <= table.GetRecordCount(); ++r) {
        ASSERT_EQ(0, table.GoTo(r));
        ASSERT_EQ(0, record.Read());
        const QMCDbfMemo* m = nullptr;
        EXPECT_EQ(cases[r - 1].code, record.GetMemoHandle(1, m)) << r;
        // A handle comes back exactly when the code is 0.
        EXPECT_EQ(cases[r - 1].code == 0, m != nullptr) << r;
    }
}

TEST_F(DbfMemoFixture, BlockSizesTooSmallForAValueHeaderAreRefused) {
    Finish("0000000000", "0000000000");
    // Each of these sizes is below 8 and so cannot hold the 4-byte kind and 4-byte length of a
    // value header. The table still opens without error, but treats the memo file as absent.
    for (std::uint8_t size : {1, 3, 4, 7}) {
        Bytes bad = memo;
        QMCByteOrder::WriteBE32(bad, 4, size);
        WriteFile(dir / "m.fpt", bad);
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, table.GetError()) << int(size);
        EXPECT_FALSE(table.HasMemo()) << int(size);
        QMCDbfRecord record(&table);
        const QMCDbfMemo* m = nullptr;
        // Without its memo file a field loads nothing.
        EXPECT_EQ(DBF_MEMO_NOT_LOADED, Load(1, m, table, record)) << int(size);
        EXPECT_EQ(nullptr, m);
    }
    // Eight bytes is the smallest block a value fits in.
    QMCByteOrder::WriteBE32(memo, 4, 8);
    WriteFile(dir / "m.fpt", memo);
    QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
    EXPECT_TRUE(table.HasMemo());
    EXPECT_EQ(8u, table.GetMemoBlockSize());
}

TEST_F(DbfMemoFixture, UnusableMemoFileLeavesTheTableWorking) {
    Finish("0000000001", "0000000000");
    // The memo file is made unusable in three ways, and in each the table still opens with error 0
    // and simply has no memo.
    for (int variant = 0; variant < 3; ++variant) {
        if (variant == 0) {
            Bytes bad = memo;
            std::memset(&bad[4], 0, 4);  // block size 0
            WriteFile(dir / "m.fpt", bad);
        } else if (variant == 1) {
            WriteFile(dir / "m.fpt", Bytes{0, 0});  // cut short
        } else {
            std::filesystem::remove(dir / "m.fpt");
        }
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, table.GetError()) << variant;
        EXPECT_FALSE(table.HasMemo()) << variant;
        QMCDbfRecord record(&table);
        const QMCDbfMemo* m = nullptr;
        EXPECT_EQ(DBF_MEMO_NOT_LOADED, Load(1, m, table, record)) << variant;
        // The row's other fields still read: NAME was left blank, so its text is empty.
        EXPECT_EQ("", record.GetText(0));
    }
}
