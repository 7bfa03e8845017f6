// Memory, file and stream byte buffers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/QMCArchive.h"
#include "core/QMCBuffer.h"
#include "core/QMCLibrary.h"
#include "core/QMCProfileSettings.h"
#include "core/QMCStream.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "tests/support/FakeCoreServices.h"
#include "tests/support/PackedLibrary.h"

namespace fs = std::filesystem;

namespace {

// Each test runs with drive D mapped to a fresh directory holding hundred.bin, the 100 bytes 0 to
// 99. The munge list path is saved here and restored in TearDown.
class BufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_buffers_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Drive mappings from earlier tests are cleared before D is set.
        plat::ResetDrives();
        plat::SetDrive('D', dir_.string(), plat::DRIVE_FIXED, "");
        savedRoot_ = GetProfileSettings().m_MungeListPath;
        for (int i = 0; i < 100; ++i) hundred_ += static_cast<char>(i);
        std::ofstream(dir_ / "hundred.bin", std::ios::binary) << hundred_;
    }
    void TearDown() override {
        plat::ResetDrives();
        // Message box answers are cleared so that none carries over to the next test.
        plat::ClearMessageBoxAnswers();
        GetProfileSettings().m_MungeListPath = savedRoot_;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    // The core's services: QuitProgram only counts; the data disc is the right one.
    pwtest::FakeCoreServices core_;
    QMCString savedRoot_;
    std::string hundred_;
};

TEST_F(BufferTest, MemoryBufferLoadsTheWholeFile) {
    QMCMemoryBuffer buffer;
    // Open loads the whole file into memory, and the name matches without regard to case.
    ASSERT_TRUE(buffer.Open("D:\\HUNDRED.BIN"));
    EXPECT_EQ(buffer.GetSize(), 100u);
    EXPECT_EQ(plat::GetOpenFileCount(), 0);  // the file was closed after loading
    EXPECT_EQ(buffer.GetByte(), 0);
    EXPECT_EQ(buffer.GetByte(), 1);
    // Whence 2 counts from the end, so -4 lands on 96; whence 0 counts from the start and 1 from
    // the current position.
    EXPECT_EQ(buffer.Seek(-4, 2), 0);
    EXPECT_EQ(buffer.GetPosition(), 96u);
    EXPECT_EQ(buffer.GetByte(), 96);
    buffer.Seek(10, 0);
    buffer.Seek(5, 1);
    char out[8];
    // The position is 10 + 5 = 15, so Read gives bytes 15 and 16, and ReadBlock then gives 17 and
    // 18.
    EXPECT_EQ(buffer.Read(out, 2), 2);
    EXPECT_EQ(out[0], 15);
    EXPECT_EQ(buffer.ReadBlock(out, 2), 2);
    EXPECT_EQ(out[1], 18);
}

// Reads past the end of a memory buffer stop at its end.
TEST_F(BufferTest, MemoryBufferNeverReadsPastItsEnd) {
    QMCMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Open("D:\\hundred.bin"));
    // Two bytes remain, 98 and 99.
    buffer.Seek(-2, 2);
    char out[10];
    std::memset(out, 0x55, sizeof out);
    EXPECT_EQ(buffer.ReadBlock(out, 10), 10);  // the block read answers the count asked
    EXPECT_EQ(out[0], 98);
    EXPECT_EQ(out[1], 99);
    EXPECT_EQ(out[2], 0);  // what was not there reads as zero
    EXPECT_EQ(out[9], 0);
    EXPECT_EQ(buffer.GetByte(), -1);
    // Read reports the bytes it delivered, which is 0 at the end.
    EXPECT_EQ(buffer.Read(out, 10), 0);
    buffer.Seek(1000, 0);  // seeks stay inside the block
    EXPECT_EQ(buffer.GetPosition(), 100u);
    buffer.Seek(-1000, 1);
    EXPECT_EQ(buffer.GetPosition(), 0u);

    // A buffer with nothing loaded reads nothing.
    QMCMemoryBuffer empty;
    EXPECT_EQ(empty.GetByte(), -1);
    EXPECT_EQ(empty.Read(out, 4), 0);
    EXPECT_EQ(empty.Seek(4, 0), 0);
}

TEST_F(BufferTest, MemoryBufferFailures) {
    // IDIGNORE is set as the message box answer for this test before the missing file is opened.
    plat::SetMessageBoxAnswers({plat::IDIGNORE});
    QMCMemoryBuffer buffer;
    EXPECT_FALSE(buffer.Open("D:\\missing.bin"));
    EXPECT_EQ(buffer.GetSize(), 0u);

    // A handle that cannot be read is still closed when asked.
    plat::OFSTRUCT ofs;
    plat::HFILE h = plat::OpenFile("D:\\hundred.bin", &ofs, plat::OF_WRITE);
    ASSERT_NE(h, plat::HFILE_ERROR);
    // The second argument asks LoadFromFile to close the handle, and it does so even though the
    // read fails.
    EXPECT_FALSE(buffer.LoadFromFile(h, 1));  // write-only: the read fails
    EXPECT_EQ(plat::GetOpenFileCount(), 0);
    EXPECT_EQ(buffer.GetByte(), -1);
}

TEST_F(BufferTest, MemoryBufferFromALibraryEntry) {
    GetProfileSettings().m_MungeListPath = "D:\\DATA";
    // The packed library holds two entries, a.dib and b.dib.
    pwtest::WritePackedLibrary((dir_ / "pw2.mng").string(), {{"a.dib", "first"}, {"b.dib", "second!"}});
    QMCLibrary library("D:\\pw2.mng");
    // The entry is named by its path under the munge list root, D:\DATA, and matches without
    // regard to case.
    QMCLibraryEntryStream stream("D:\\DATA\\B.DIB", &library);
    ASSERT_TRUE(stream.IsOpen());
    char skip[3];
    stream.Read(skip, 3);
    QMCMemoryBuffer buffer;
    // The 3 bytes already read do not matter: the buffer loads the entry from its start.
    ASSERT_TRUE(buffer.LoadFromStream(&stream));  // from the entry's start
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()), "second!");
    // A null stream loads nothing.
    EXPECT_FALSE(buffer.LoadFromStream(nullptr));
}

TEST_F(BufferTest, FileBuffer) {
    QMCFileBuffer buffer;
    EXPECT_FALSE(buffer.Open("D:\\missing.bin"));
    ASSERT_TRUE(buffer.Open("d:\\Hundred.BIN"));
    EXPECT_EQ(buffer.GetByte(), 0);
    // Unlike the memory buffer, the file buffer's Seek returns the new position.
    EXPECT_EQ(buffer.Seek(-4, 2), 96);
    char out[10];
    EXPECT_EQ(buffer.ReadBlock(out, 10), 10);  // answers the count asked for
    EXPECT_EQ(out[3], 99);
    EXPECT_EQ(buffer.GetByte(), -1);
    // After the end was reached, a seek still works.
    EXPECT_EQ(buffer.Seek(-4, 2), 96);
    // Read answers the 4 bytes it got, not the 10 asked for.
    EXPECT_EQ(buffer.Read(out, 10), 4);  // answers what came
    EXPECT_EQ(buffer.Seek(50, 0), 50);
    EXPECT_EQ(buffer.Seek(2, 1), 52);
    EXPECT_EQ(buffer.GetByte(), 52);
}

TEST_F(BufferTest, StreamBufferForwardsToItsStream) {
    QMCStreamBuffer buffer;
    // A null stream is refused.
    EXPECT_FALSE(buffer.SetStream(nullptr));
    // With no stream set, Open fails and GetByte gives 0.
    EXPECT_FALSE(buffer.Open("D:\\hundred.bin"));
    EXPECT_EQ(buffer.GetByte(), 0);
    QMCFileStream stream("D:\\hundred.bin", plat::OF_READ);
    ASSERT_TRUE(buffer.SetStream(&stream));
    // Seeks and reads are forwarded to the file stream.
    EXPECT_EQ(buffer.Seek(98, 0), 98);
    EXPECT_EQ(buffer.GetByte(), 98);
    char out[4];
    // From position 99 only one byte is left.
    EXPECT_EQ(buffer.Read(out, 4), 1);
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(buffer.GetByte(), 0);  // nothing came
    EXPECT_EQ(buffer.ReadBlock(out, 4), 0);
}

TEST(StringHelpers, MakeStringAndElementEquality) {
    // MakeString returns a new string, which the caller deletes.
    QMCString* s = MakeString("Hello");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->CStr(), "Hello");
    QMCString other("HELLO"), third("world");
    EXPECT_TRUE(StringElementsEqual(s, s));
    // Equality ignores case, and a null element never equals a string.
    EXPECT_TRUE(StringElementsEqual(s, &other));
    EXPECT_FALSE(StringElementsEqual(s, &third));
    EXPECT_FALSE(StringElementsEqual(s, nullptr));
    delete s;

    // The bytes hold "hi", an empty string, then a length of 5 with only one byte behind it.
    const std::uint8_t data[] = {0x00, 0x02, 'h', 'i', 0x00, 0x00, 0x00, 0x05, 'x'};
    QMCArchive archive(data, sizeof data);
    QMCStringArray array;
    array.SetOwnsElements(1);
    EXPECT_TRUE(ReadStringElement(archive, array));
    EXPECT_TRUE(ReadStringElement(archive, array));
    // The cut string is not added to the array.
    EXPECT_FALSE(ReadStringElement(archive, array));  // cut short
    ASSERT_EQ(array.GetCount(), 2);
    EXPECT_STREQ(array[0]->CStr(), "hi");
    EXPECT_TRUE(array[1]->IsEmpty());
}

}  // namespace
