// The big-endian archive against byte vectors written by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCByteOrder.h"
#include "platform/debug.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every reader below consumes the block in order, so each check sees the value at the offset the
// earlier reads reached; the last checks confirm that the reads used exactly the whole vector.
TEST(Archive, ReadsEveryEncodingFromMemory) {
    const Bytes data = {
        0x12, 0x34,                                      // 16-bit 0x1234
        0xFF, 0xFE,                                      // signed 16-bit -2
        0xFF, 0xFE,                                      // unsigned 16-bit 65534
        0x01, 0x02, 0x03, 0x04,                          // 32-bit 0x01020304
        0xFF, 0xFF, 0xFF, 0xFD,                          // signed 32-bit -3
        0x00, 0x00, 0x00, 0x07,                          // count 7
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 64-bit
        0x00, 0x03, 'a', 'b', 'c',                       // string "abc"
        0x00, 0x00,                                      // empty string
        0xFF, 0xFF,                                      // length -1: empty string
        0xFF, 0xF6, 0x00, 0x14, 0x01, 0x2C, 0x00, 0xC8,  // rect (-10, 20, 300, 200)
        0x00, 0x05, 0xFF, 0xFB,                          // point (5, -5)
        0x02, 0x80, 0x01, 0xE0,                          // size (640, 480)
        0xF2, 0x08, 0x85,                                // colour
        0x00, 0x2A,                                      // action type id 42
        0x9C,                                            // byte
    };
    QMCArchive ar(data.data(), static_cast<std::uint32_t>(data.size()));
    ASSERT_TRUE(ar.IsOpen());
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0, count = 0;
    std::int64_t i64 = 0;
    ar.ReadUInt16(u16);
    EXPECT_EQ(u16, 0x1234);
    // The same two bytes 0xFF 0xFE read as -2 when signed and 65534 when unsigned; each read
    // method returns the archive, so the calls chain.
    ar.ReadInt16(i16).ReadUInt16(u16);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 65534);
    ar.ReadUInt32(u32).ReadInt32(i32).ReadCount(count).ReadInt64(i64);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(i64, 0x0102030405060708ll);
    QMCString a("x"), b("x"), c("x");
    ar.ReadString(a);
    EXPECT_STREQ(a.CStr(), "abc");
    // The empty string and the length -1 string each move the position by exactly their two length
    // bytes and no more.
    std::int32_t before = ar.Tell();
    ar.ReadString(b);
    EXPECT_EQ(ar.Tell(), before + 2);
    ar.ReadString(c);
    EXPECT_EQ(ar.Tell(), before + 4);  // only the two length bytes
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(c.IsEmpty());
    std::int16_t l, t, r, bo, x, y, w, h;
    // Rect, point and size are read as signed 16-bit values, so 0xFFF6 gives left -10 and 0xFFFB
    // gives y -5.
    ar.ReadRect(l, t, r, bo).ReadPoint(x, y).ReadSize(w, h);
    EXPECT_EQ(l, -10);
    EXPECT_EQ(t, 20);
    EXPECT_EQ(r, 300);
    EXPECT_EQ(bo, 200);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -5);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::uint8_t red, green, blue, byte;
    ar.ReadColour(red, green, blue);
    EXPECT_EQ(red, 0xF2);
    EXPECT_EQ(green, 0x08);
    EXPECT_EQ(blue, 0x85);
    std::int16_t id = 0;
    ar.ReadActionTypeId(id);
    EXPECT_EQ(id, 42);
    // operator>> on a uint8_t reads a single byte, as ReadByte does.
    ar >> byte;
    EXPECT_EQ(byte, 0x9C);
    EXPECT_TRUE(ar.Good());
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(static_cast<size_t>(ar.Tell()), data.size());

    // The same geometry and colour into the value classes.
    QMCRect rect;
    QMCPoint point;
    QMCSize size;
    QMCColour colour;
    // Offset 35 is where the rect starts: 2+2+2+4+4+4+8 = 26 bytes of numbers, then 5 for "abc"
    // and 2 for each of the two empty strings. Seek returns the archive, so the reads chain after
    // it.
    ar.Seek(35).ReadRect(rect).ReadPoint(point).ReadSize(size);
    // operator>> into a QMCColour reads the same three bytes that ReadColour read.
    ar >> colour;
    EXPECT_EQ(rect.left, -10);
    EXPECT_EQ(rect.bottom, 200);
    EXPECT_EQ(point, QMCPoint(5, -5));
    EXPECT_EQ(size, QMCSize(640, 480));
    EXPECT_EQ(colour, QMCColour(std::uint8_t{0xF2}, std::uint8_t{0x08}, std::uint8_t{0x85}));
}

TEST(Archive, ReadingPastTheEndDeliversNothingAndStaysFailed) {
    const Bytes data = {0x00, 0x01, 0xAB};
    QMCArchive ar(data.data(), static_cast<std::uint32_t>(data.size()));
    std::int16_t v = 0;
    std::int32_t big = 77;
    ar.ReadInt16(v);
    EXPECT_EQ(v, 1);
    ar.ReadInt32(big);  // one byte left: no value
    EXPECT_EQ(big, 77);
    EXPECT_TRUE(ar.Fail());
    EXPECT_FALSE(static_cast<bool>(ar));
    // The fail state stays: even after a seek back, reads deliver nothing.
    ar.Seek(0);
    v = 5;
    ar.ReadInt16(v);
    EXPECT_EQ(v, 5);
    // In the tests shown, ClearState is the only step that lifts the fail state; once it is
    // lifted, the read at offset 0 yields 1 again.
    ar.ClearState();
    ar.ReadInt16(v);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(ar.Good());

    // A seek beyond the block: reads fail, Remaining is 0.
    ar.Seek(100);
    EXPECT_EQ(ar.Remaining(), 0u);
    std::uint8_t byte = 9;
    // The failed read leaves byte at 9.
    ar.ReadByte(byte);
    EXPECT_EQ(byte, 9);
    EXPECT_TRUE(ar.Fail());

    // Raw reads copy what is there and report how much.
    QMCArchive raw(data.data(), static_cast<std::uint32_t>(data.size()));
    std::uint8_t buf[8] = {};
    // From offset 1 only 2 of the 8 bytes asked for exist. Read copies those two into buf[0] and
    // buf[1], reports 2 through LastCount, and still sets the fail state because the read was
    // short.
    raw.Seek(1).Read(buf, 8);
    EXPECT_EQ(raw.LastCount(), 2);
    EXPECT_EQ(buf[1], 0xAB);
    EXPECT_TRUE(raw.Fail());

    // A null block is not open, whatever size is given, and any read on it fails.
    QMCArchive none(nullptr, 10);
    EXPECT_FALSE(none.IsOpen());
    none.ReadInt16(v);
    EXPECT_TRUE(none.Fail());
}

TEST(Archive, TheFirstShortReadIsToldWithItsOffset) {
    const Bytes data = {0x00, 0x01, 0xAB};
    // While it lives, Capture collects the lines written to the PageData debug channel, so the
    // exact text can be compared.
    plat::debug::Capture log({plat::debug::Channel::PageData});
    QMCArchive ar(data.data(), static_cast<std::uint32_t>(data.size()));
    std::int16_t v = 0;
    std::int32_t big = 0;
    // The first ReadInt32 is cut short and logs a line. The second reads nothing in the fail state
    // and logs nothing, so exactly one line appears.
    ar.ReadInt16(v).ReadInt32(big).ReadInt32(big);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "pw32[pagedata]: archive: read of 4 bytes cut short at offset 3");
    // Once cleared, the next failure is told again.
    log.Clear();
    ar.ClearState();
    // After ClearState, a 2-byte read from offset 2 finds only one byte and is logged again.
    ar.Seek(2);
    ar.ReadInt16(v);
    EXPECT_TRUE(log.Contains("read of 2 bytes cut short"));
    // The file form takes a base offset and a path. A path that cannot be opened puts the archive
    // in the fail state at once and logs the name.
    QMCArchive missing(0, "no/such/archive.dat");
    EXPECT_TRUE(missing.Fail());
    EXPECT_TRUE(log.Contains("cannot open no/such/archive.dat"));
}

// Strings longer than the format's 511 bytes are read whole, so nothing is
// overrun and the next field is read from the right place.
TEST(Archive, LongAndHostileStrings) {
    // 0x0258 is 600, past the format's 511-byte limit.
    Bytes data = {0x02, 0x58};  // 600
    for (int i = 0; i < 600; ++i) data.push_back(static_cast<std::uint8_t>('a' + i % 26));
    data.insert(data.end(), {0x00, 0x02, 'o', 'k'});
    data.insert(data.end(), {0x00, 0x05, 'a', 0x00, 'b', 'c', 'd'});  // a NUL ends the text
    data.insert(data.end(), {0x7F, 0xFF, 'x', 'y'});                  // 32767 bytes announced, 2 there
    QMCArchive ar(data.data(), static_cast<std::uint32_t>(data.size()));
    QMCString s;
    ar.ReadString(s);
    EXPECT_EQ(s.GetLength(), 600);
    EXPECT_EQ(s.GetAt(599), static_cast<char>('a' + 599 % 26));
    // 602 is the two length bytes plus all 600 text bytes, so the next string is read from the
    // right place.
    EXPECT_EQ(ar.Tell(), 602);
    ar.ReadString(s);
    EXPECT_STREQ(s.CStr(), "ok");
    ar.ReadString(s);
    // All five announced bytes are consumed, but the text stops at the NUL and leaves "a"; the
    // archive stays good.
    EXPECT_STREQ(s.CStr(), "a");
    EXPECT_TRUE(ar.Good());
    ar.ReadString(s);
    // The 32767 announced bytes are not there, so the string comes back empty and the fail state
    // is set.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(ar.Fail());
}

TEST(Archive, CellGrid) {
    const Bytes data = {
        0x00, 0x0A, 0x00, 0x14,  // origin (10, 20)
        0x00, 0x30, 0x00, 0x40,  // size (48, 64)
        0x00, 0x02,              // line count
        0x00, 0x04,              // cell size
        0x00, 0x02,              // cell count
        0x00, 0x00,              // order flag
        0x78, 0x56, 0x34, 0x12,  // cells, least significant byte first
        0x01, 0x00, 0x00, 0x80,
        0xEE,
    };
    QMCArchive ar(data.data(), static_cast<std::uint32_t>(data.size()));
    QMCCellGridData grid;
    // ReadGrid reads origin, size, line count, cell size, cell count and order as big-endian
    // 16-bit fields, then reads the cells as 32-bit values, least significant byte first.
    ar.ReadGrid(grid);
    ASSERT_TRUE(ar.Good());
    EXPECT_EQ(grid.m_Origin, QMCPoint(10, 20));
    EXPECT_EQ(grid.m_Size, QMCSize(48, 64));
    EXPECT_EQ(grid.m_LineCount, 2);
    EXPECT_EQ(grid.m_CellSize, 4);
    EXPECT_EQ(grid.m_Order, 0);
    ASSERT_EQ(grid.m_CellCount, 2);
    ASSERT_NE(grid.m_Cells, nullptr);
    EXPECT_EQ(grid.m_Cells[0], 0x12345678u);
    EXPECT_EQ(grid.m_Cells[1], 0x80000001u);
    // 24 is the 16-byte header plus two 4-byte cells; the trailing 0xEE is left unread.
    EXPECT_EQ(ar.Tell(), 24);

    // The copy holds the same cell values in a block of its own, so the two grids never share
    // m_Cells.
    QMCCellGridData copy(grid);
    EXPECT_EQ(copy.m_Cells[1], 0x80000001u);
    EXPECT_NE(copy.m_Cells, grid.m_Cells);

    // More cells announced than stored: no cells, count 0, fail state.
    Bytes cut(data.begin(), data.begin() + 20);
    cut[13] = 0x09;
    QMCArchive bad(cut.data(), static_cast<std::uint32_t>(cut.size()));
    QMCCellGridData g2;
    bad.ReadGrid(g2);
    EXPECT_TRUE(bad.Fail());
    EXPECT_EQ(g2.m_CellCount, 0);
    // After this failure ReadGrid leaves no cell block behind.
    EXPECT_EQ(g2.m_Cells, nullptr);
}

// Each test gets a fresh directory from mkdtemp, which is removed with everything in it
// afterwards; errors during removal are swallowed through the error_code.
class ArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_archive_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Builds a path inside the test directory without creating the file.
    std::string Path(const char* name) { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(ArchiveFileTest, BaseOffsetAndBufferedReads) {
    // 1000 filler bytes, then 10000 bytes counting 0, 1, 2, ... as 16-bit values.
    Bytes file(1000, 0xCC);
    // Value i sits at file byte 1000 + 2*i.
    for (int i = 0; i < 5000; ++i) QMCByteOrder::AppendBE16(file, static_cast<std::uint16_t>(i));
    std::ofstream(Path("data.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    // The base offset of 1000 makes archive offset 0 the first byte after the filler, so Seek(2*i)
    // lands on value i.
    QMCArchive ar(1000, Path("DATA.BIN").c_str());  // names match without regard to case
    ASSERT_TRUE(ar.IsOpen());
    ar.Seek(0);
    EXPECT_EQ(ar.Tell(), 0);
    std::uint16_t v = 0xFFFF;
    ar.ReadUInt16(v);
    EXPECT_EQ(v, 0);
    // Forward and backward seeks across the read-ahead window.
    for (int i : {4999, 3, 2048, 2047, 4096, 1}) {
        // Each pass checks the value and also that Tell has moved two bytes past the seek target.
        ar.Seek(2 * i).ReadUInt16(v);
        EXPECT_EQ(v, i);
        EXPECT_EQ(ar.Tell(), 2 * i + 2);
    }
    ar.Seek(0);
    bool ordered = true;
    // In this full sequential pass, ordered stays true only if every value matches its index.
    for (int i = 0; i < 5000; ++i) {
        ar.ReadUInt16(v);
        ordered = ordered && v == i;
    }
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(ar.Good());
    EXPECT_EQ(ar.Remaining(), 0u);
    // The 5000 values fill exactly 10000 bytes, so one more read must fail.
    ar.ReadUInt16(v);
    EXPECT_TRUE(ar.Fail());

    // The handle form reads the same and closes the handle.
    plat::OFSTRUCT ofs;
    plat::HFILE h = plat::OpenFile(Path("data.bin").c_str(), &ofs, plat::OF_READ);
    ASSERT_NE(h, plat::HFILE_ERROR);
    {
        // With the same base offset, archive offset 20 is file byte 1020, which holds value 10.
        QMCArchive fromHandle(h, 1000);
        fromHandle.Seek(20).ReadUInt16(v);
        EXPECT_EQ(v, 10);
    }
    // The archive closed the handle when it went out of scope, so closing it again reports
    // HFILE_ERROR.
    EXPECT_EQ(plat::_lclose(h), plat::HFILE_ERROR);

    QMCArchive missing(0, Path("missing.bin").c_str());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.Fail());
}

TEST_F(ArchiveFileTest, WriterProducesTheSameBytes) {
    {
        // The writer's output is compared byte for byte with the big-endian layout that the reader
        // tests use.
        QMCOutArchive out(Path("out.bin").c_str());
        ASSERT_TRUE(out.IsOpen());
        out.WriteInt16(0x1234).WriteInt16(-2).WriteUInt32(0x01020304u).WriteInt32(-3).WriteCount(7);
        out.WriteInt64(static_cast<std::int64_t>(0x0102030405060708ll));
        // An empty string is written as two zero length bytes and no text.
        out.WriteString("abc").WriteString("").WriteString(QMCString("hi"));
        out.WriteRect(QMCRect(-10, 20, 300, 200)).WritePoint(QMCPoint(5, -5)).WriteSize(640, 480);
        out << QMCColour(std::uint8_t{0xF2}, std::uint8_t{0x08}, std::uint8_t{0x85});
        out.WriteActionTypeId(42).WriteByte(0x9C);
        QMCCellGridData grid;
        grid.m_CellCount = 1;
        // AllocateCells makes room for m_CellCount cells, here one, and must run before the cell
        // is set.
        grid.AllocateCells();
        grid.m_Cells[0] = 0x12345678u;
        out.WriteGrid(grid);
        // Close reports whether the file was written and closed. The block scope ends the writer
        // before the file is read back.
        EXPECT_TRUE(out.Close());
    }
    std::ifstream in(Path("out.bin"), std::ios::binary);
    Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes want = {
        0x12, 0x34, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x07,
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x03, 'a',  'b',  'c',  0x00, 0x00, 0x00,
        0x02, 'h',  'i',  0xFF, 0xF6, 0x00, 0x14, 0x01, 0x2C, 0x00, 0xC8, 0x00, 0x05, 0xFF, 0xFB, 0x02,
        0x80, 0x01, 0xE0, 0xF2, 0x08, 0x85, 0x00, 0x2A, 0x9C,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01,
        0x78, 0x56, 0x34, 0x12,
    };
    // The expected bytes repeat the reader's encodings: 0xFFFE for -2, 0x0280 0x01E0 for the size,
    // and at the end the single grid cell, least significant byte first.
    EXPECT_EQ(got, want);

    // A file that cannot be created leaves an unusable writer.
    QMCOutArchive bad(Path("no/such/dir/x.bin").c_str());
    EXPECT_FALSE(bad.IsOpen());
    // Writes on a writer that is not open leave it not good, and Close answers false.
    bad.WriteInt32(1);
    EXPECT_FALSE(bad.Good());
    EXPECT_FALSE(bad.Close());
}

}  // namespace
