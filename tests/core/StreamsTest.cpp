// File and mmio streams.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/QMCStream.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/mmio.h"
#include "platform/msgbox.h"
#include "tests/support/FakeCoreServices.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary directory mapped as fixed drive D, so paths such as
// "d:\\DATA.BIN" resolve into it. TearDown clears the drive table and any queued message box
// answers, so no test sees state left by another.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_streams_XXXXXX";
        // mkdtemp fills in the XXXXXX of the array in place and returns null on failure; the
        // ASSERT then ends SetUp before the drive is mapped.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        plat::ResetDrives();
        plat::SetDrive('D', dir_.string(), plat::DRIVE_FIXED, "");
    }
    void TearDown() override {
        plat::ResetDrives();
        plat::ClearMessageBoxAnswers();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void WriteFile(const char* name, const std::vector<char>& bytes) {
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir_;
    // The core's services: QuitProgram only counts; the data disc is the right one.
    pwtest::FakeCoreServices core_;
};

TEST_F(StreamTest, FileStreamReadsAndSeeks) {
    WriteFile("Data.bin", {'a', 'b', 'c', 'd', 'e', 'f'});
    // The file was written as "Data.bin" but is opened as "DATA.BIN" on a lower-case drive letter,
    // so the lookup has to ignore case.
    QMCFileStream stream("d:\\DATA.BIN", plat::OF_READ);
    ASSERT_TRUE(stream.IsOk());
    EXPECT_STREQ(stream.GetName().CStr(), "d:\\DATA.BIN");
    EXPECT_EQ(stream.GetError(), 0);
    char buf[8] = {};
    EXPECT_EQ(stream.Read(buf, 4), 4);
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(stream.Read(buf, 4), 2);  // only two were left
    EXPECT_FALSE(stream.IsOk());
    // Origin 2 counts from the end: 6 bytes minus 3 gives position 3, which Seek returns, and the
    // next byte read is 'd'.
    EXPECT_EQ(stream.Seek(-3, 2), 3);
    EXPECT_EQ(stream.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], 'd');
    // Origin 1 counts from the current position: reading 'd' left it at 4, and 4 + 1 = 5.
    EXPECT_EQ(stream.Seek(1, 1), 5);
    // The base operations of the stream family.
    plat::MMCKINFO chunk;
    EXPECT_EQ(stream.Descend(&chunk, nullptr, 0), 0u);
    EXPECT_EQ(stream.GetHandle(), nullptr);
}

TEST_F(StreamTest, MissingFileAfterIgnore) {
    // The queued IDIGNORE answers the box shown for the missing file, so the constructor returns
    // instead of waiting for a user.
    plat::SetMessageBoxAnswers({plat::IDIGNORE});
    QMCFileStream stream("D:\\missing.bin", plat::OF_READ);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetError(), 2);
    char buf[4];
    EXPECT_EQ(stream.Read(buf, 4), 0);
    EXPECT_EQ(stream.Seek(0, 0), -1);
}

TEST_F(StreamTest, MmioStreamWalksRiffChunks) {
    std::vector<char> riff = {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'P', 'I', 'C', 'S', 'h', 'e', 'a', 'd', 2, 0, 0, 0,
                              'h', 'i', 'b', 'o', 'd', 'y', 3, 0, 0, 0, 'x', 'y', 'z', 0};
    // The size field counts the bytes after itself: the vector holds 34 bytes, so 34 - 8 = 26
    // replaces the 22 in the literal.
    riff[4] = static_cast<char>(riff.size() - 8);
    WriteFile("anim.ani", riff);
    QMCMmioStream stream("D:\\ANIM.ANI", plat::MMIO_ALLOCBUF);
    ASSERT_TRUE(stream.IsOk());
    ASSERT_NE(stream.GetHandle(), nullptr);
    plat::MMCKINFO form;
    form.fccType = plat::mmioFOURCC('P', 'I', 'C', 'S');
    EXPECT_EQ(stream.Descend(&form, nullptr, plat::MMIO_FINDRIFF), 0u);
    EXPECT_TRUE(stream.IsOk());
    plat::MMCKINFO body;
    body.ckid = plat::mmioFOURCC('b', 'o', 'd', 'y');
    EXPECT_EQ(stream.Descend(&body, &form, plat::MMIO_FINDCHUNK), 0u);
    char buf[8] = {};
    EXPECT_EQ(stream.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    stream.Ascend(&body);
    EXPECT_TRUE(stream.IsOk());
    plat::MMCKINFO none;
    none.ckid = plat::mmioFOURCC('n', 'o', 'n', 'e');
    // Offset 12 is just past "RIFF", the size and "PICS", so the next chunk search starts again at
    // the first chunk.
    EXPECT_EQ(stream.Seek(12, 0), 12);
    EXPECT_TRUE(stream.IsOk());
    // A failed search sets IsOk to false and keeps its error code, which GetResult returns as a
    // signed value.
    EXPECT_EQ(stream.Descend(&none, &form, plat::MMIO_FINDCHUNK), plat::MMIOERR_CHUNKNOTFOUND);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetResult(), static_cast<std::int32_t>(plat::MMIOERR_CHUNKNOTFOUND));

    QMCMmioStream missing("D:\\none.ani", plat::MMIO_ALLOCBUF);
    EXPECT_FALSE(missing.IsOk());
    EXPECT_EQ(missing.Read(buf, 1), 0);
    EXPECT_EQ(missing.Seek(0, 0), -1);
}

}  // namespace
