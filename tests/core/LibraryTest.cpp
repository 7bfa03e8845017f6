// The packed data library against fixtures written from its layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/QMCBuffer.h"
#include "core/QMCByteOrder.h"
#include "core/QMCLibrary.h"
#include "core/QMCProfileSettings.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "tests/support/FakeCoreServices.h"
#include "tests/support/PackedLibrary.h"

namespace fs = std::filesystem;
using pwtest::PackedEntry;

namespace {

// Each test gets a fresh temporary directory shown as CD-ROM drive D; the profile's packing root
// and data path decide which prefix the library strips from names, so both are saved here and put
// back in TearDown.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_library_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        plat::ResetDrives();
        plat::SetDrive('D', dir_.string(), plat::DRIVE_CDROM, "QMVRPLW");
        savedRoot_ = GetProfileSettings().m_MungeListPath;
        savedDataPath_ = GetProfileSettings().m_DataPath;
        GetProfileSettings().m_MungeListPath = "D:\\DATA";
        GetProfileSettings().m_DataPath = "";
        // The sound entry holds 100 digits cycling 0 to 9, so the byte at position i is the digit
        // i % 10: position 90 starts "0123456789" and position 42 is '2'.
        sounds_.assign(100, 's');
        for (int i = 0; i < 100; ++i) sounds_[static_cast<size_t>(i)] = static_cast<char>('0' + i % 10);
        // Each entry gives a name, its data and two values kept in the index; the mixed-case names
        // test case-blind lookup and empty.txt gives a zero-length entry.
        entries_ = {
            {"pics\\a.ani", "ANIMATION", 7, 8},
            {"Sounds\\b.wav", sounds_, 0, 0},
            {"empty.txt", "", 0, 0},
            {"Z.DIB", "zz", 0, 0},
        };
    }
    void TearDown() override {
        GetProfileSettings().m_MungeListPath = savedRoot_;
        GetProfileSettings().m_DataPath = savedDataPath_;
        plat::ResetDrives();
        // Leftover scripted answers are dropped so they cannot answer the next test's boxes; the
        // error_code keeps remove_all from throwing.
        plat::ClearMessageBoxAnswers();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes the bytes into the temporary directory and returns the same file's name as seen
    // through drive D, which is what QMCLibrary opens.
    std::string Write(const std::vector<std::uint8_t>& bytes, const char* name = "pw2.mng") {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return std::string("D:\\") + name;
    }
    fs::path dir_;
    // The core's services: QuitProgram only counts; the data disc is the right one.
    pwtest::FakeCoreServices core_;
    QMCString savedRoot_, savedDataPath_;
    std::string sounds_;
    std::vector<PackedEntry> entries_;
};

TEST_F(LibraryTest, ReadsTheIndexAndFindsEntriesWithoutRegardToCase) {
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_)).c_str());
    ASSERT_TRUE(library.IsOpen());
    EXPECT_EQ(library.GetEntryCount(), 4);
    EXPECT_EQ(library.GetTotalLength(), 9u + 100u + 0u + 2u);
    const QMCLibraryEntry* a = library.FindEntry("PICS\\A.ANI");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Offset, 0u);
    EXPECT_EQ(a->m_Length, 9u);
    EXPECT_EQ(a->m_Kept1, 7u);
    EXPECT_EQ(a->m_Kept2, 8u);
    for (const char* name : {"sounds\\B.WAV", "EMPTY.txt", "z.dib"}) EXPECT_NE(library.FindEntry(name), nullptr) << name;
    // Lookup ignores case but needs the whole stored name: a prefix, a longer name, an empty name
    // or the name without its directory all fail.
    for (const char* name : {"pics\\a", "pics\\a.ani2", "", "a.ani"}) EXPECT_EQ(library.FindEntry(name), nullptr) << name;
    EXPECT_NE(library.GetMmioHandle(), nullptr);
}

TEST_F(LibraryTest, EntryStreamsReadWithinTheirEntry) {
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_)).c_str());
    // The packing root D:\DATA and one backslash are dropped from the name.
    QMCLibraryEntryStream stream("d:\\data\\sounds\\b.wav", &library);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_TRUE(stream.IsOk());
    // Lower-case d:\data still matches the D:\DATA root, and the remaining sounds\b.wav finds the
    // Sounds\b.wav entry, 100 bytes long.
    EXPECT_EQ(stream.GetLength(), 100u);
    EXPECT_EQ(library.GetOpenStreamCount(), 1);

    char buf[200] = {};
    EXPECT_EQ(stream.Seek(90, 0), 90);
    EXPECT_EQ(stream.Read(buf, 100), 10);  // cut at the entry's end
    EXPECT_TRUE(stream.IsOk());            // the shortened count was met
    EXPECT_EQ(std::string(buf, 10), sounds_.substr(90));
    EXPECT_EQ(stream.Read(buf, 5), 0);
    // A seek past the length fails with -1 and leaves the stream not Ok; a seek to exactly the
    // length, 100, is allowed.
    EXPECT_EQ(stream.Seek(101, 0), -1);
    EXPECT_FALSE(stream.IsOk());
    // Origin 2 counts from the end and 1 from the current position: 100 - 4 = 96, 96 + 2 = 98, and
    // 98 - 99 would be before the start, so -1.
    EXPECT_EQ(stream.Seek(-4, 2), 96);
    EXPECT_EQ(stream.Seek(2, 1), 98);
    EXPECT_EQ(stream.Seek(-99, 1), -1);
    EXPECT_EQ(stream.Seek(100, 0), 100);
    EXPECT_EQ(stream.Seek(0, 0), 0);
    EXPECT_EQ(stream.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");

    // A name outside the root is looked up as it stands.
    QMCLibraryEntryStream direct("Z.dib", &library);
    EXPECT_TRUE(direct.IsOpen());
    EXPECT_EQ(direct.Read(buf, 10), 2);
    QMCLibraryEntryStream missing("d:\\data\\nothing.wav", &library);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Read(buf, 10), 0);
    EXPECT_EQ(missing.Seek(0, 0), -1);
    // Only stream and direct are counted: the stream whose entry was missing never joined the open
    // list.
    EXPECT_EQ(library.GetOpenStreamCount(), 2);
}

TEST_F(LibraryTest, AStreamBufferOnAnEntrySeeksAndAnswersWhereTheEntryStarts) {
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_)).c_str());
    QMCLibraryEntryStream stream("d:\\data\\sounds\\b.wav", &library);
    ASSERT_TRUE(stream.IsOpen());
    QMCStreamBuffer buffer;
    ASSERT_TRUE(buffer.SetStream(&stream));
    // The entry follows the 9 bytes of pics\a.ani in the library file.
    EXPECT_EQ(buffer.Seek(42, 0), 9);
    // The buffer's Seek answers the entry's start in the library file, 9, rather than the new
    // position, yet the next byte comes from entry position 42, the digit '2'.
    EXPECT_EQ(buffer.GetByte(), '2');  // the seek itself was made
    EXPECT_EQ(buffer.Seek(0, 0), 9);
    EXPECT_EQ(buffer.GetByte(), '0');
}

TEST_F(LibraryTest, HandlesAreNumberedAndNeverReused) {
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_)).c_str());
    std::int32_t h1 = library.Open("D:\\DATA\\PICS\\A.ANI");
    std::int32_t h2 = library.Open("d:\\data\\z.dib");
    ASSERT_GT(h1, 0);
    // Handles count up from the first one given; a failed Open gives 0 and uses up no number, as
    // the h2 + 1 below shows.
    EXPECT_EQ(h2, h1 + 1);
    EXPECT_EQ(library.Open("d:\\data\\none"), 0);
    char buf[16] = {};
    EXPECT_EQ(library.Read(h1, buf, 16), 9);
    EXPECT_EQ(std::string(buf, 9), "ANIMATION");
    EXPECT_EQ(library.Seek(h1, 3, 0), 3);
    EXPECT_EQ(library.Read(h1, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "MAT");
    EXPECT_EQ(library.Close(h1), 1);
    // Once closed, h1 is unknown to every call: a second Close gives 0, Read 0, Seek -1 and
    // FindStream null, and the next Open gets h2 + 1 rather than h1.
    EXPECT_EQ(library.Close(h1), 0);
    EXPECT_EQ(library.Read(h1, buf, 1), 0);
    EXPECT_EQ(library.Seek(h1, 0, 0), -1);
    EXPECT_EQ(library.FindStream(h1), nullptr);
    EXPECT_NE(library.FindStream(h2), nullptr);
    EXPECT_EQ(library.Open("d:\\data\\pics\\a.ani"), h2 + 1);
    // Open streams are deleted with the library; a stream deleted by its
    // owner leaves the open list.
    auto* own = new QMCLibraryEntryStream("z.dib", &library);
    // The count is 3: h2, the handle opened just above, and the stream built directly, which
    // registers itself with the library.
    EXPECT_EQ(library.GetOpenStreamCount(), 3);
    delete own;
    EXPECT_EQ(library.GetOpenStreamCount(), 2);
}

TEST_F(LibraryTest, DataPathIsTheRootWhenNoPackingRootIsSet) {
    GetProfileSettings().m_MungeListPath = "";
    GetProfileSettings().m_DataPath = "D:\\CD";
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_)).c_str());
    // With no packing root the data path D:\CD is stripped instead, so the D:\DATA name no longer
    // reaches pics\a.ani.
    EXPECT_NE(library.Open("d:\\cd\\pics\\a.ani"), 0);
    EXPECT_EQ(library.Open("d:\\data\\pics\\a.ani"), 0);
}

TEST_F(LibraryTest, EmptyIndexStillOpens) {
    QMCLibrary library(Write(pwtest::BuildPackedLibrary({})).c_str());
    EXPECT_TRUE(library.IsOpen());
    EXPECT_EQ(library.GetEntryCount(), 0);
    EXPECT_EQ(library.Open("d:\\data\\pics\\a.ani"), 0);
}

TEST_F(LibraryTest, UnsortedIndexIsStillFound) {
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_, false)).c_str());
    for (const PackedEntry& e : entries_) EXPECT_NE(library.FindEntry(e.name.c_str()), nullptr) << e.name;
}

// Hostile or damaged index data: never a read outside the file or an entry.
TEST_F(LibraryTest, DamagedIndexes) {
    const std::vector<std::uint8_t> good = pwtest::BuildPackedLibrary(entries_);
    // The index follows the 111 data bytes; it starts with a 4-byte count, each entry then has a
    // 2-byte name length, the name and 16 more bytes with its length at 8 and offset at 12, and
    // the file ends with a big-endian index offset.
    const std::uint32_t indexOffset = 9 + 100 + 0 + 2;
    auto set32 = [](std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
        QMCByteOrder::WriteBE32(b, at, v);
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int entries;
    };
    std::vector<Case> cases;
    {
        auto b = good;
        set32(b, b.size() - 4, 0xFFFFFFF0u);
        cases.push_back({"index offset beyond the file", b, 0});
    }
    {
        auto b = good;
        set32(b, b.size() - 4, static_cast<std::uint32_t>(b.size() - 6));
        cases.push_back({"index offset inside the trailer", b, 0});
    }
    {
        auto b = good;
        // Counts far too large or negative as signed 32-bit values are bounded by the entries
        // actually present, so all four are kept.
        set32(b, indexOffset, 0xFFFFFFFFu);
        cases.push_back({"count far above the entries present", b, 4});
    }
    {
        auto b = good;
        set32(b, indexOffset, 0x80000000u);
        cases.push_back({"negative count", b, 4});
    }
    {
        // The first entry in the index ("empty.txt", sorted first) claims data past the index.
        auto b = good;
        size_t lengthAt = indexOffset + 4 + 2 + 9 + 8;
        set32(b, lengthAt, 0x7FFFFFFFu);
        cases.push_back({"entry length past the data", b, 3});
    }
    {
        auto b = good;
        size_t offsetAt = indexOffset + 4 + 2 + 9 + 12;
        set32(b, offsetAt, 0xFFFFFFFFu);
        cases.push_back({"entry offset past the file", b, 3});
    }
    {
        // Cut inside the third entry, with a fresh trailer.
        std::vector<std::uint8_t> b(good.begin(), good.begin() + indexOffset + 4 + (2 + 9 + 16) + (2 + 9 + 16) + 5);
        QMCByteOrder::AppendBE32(b, indexOffset);
        cases.push_back({"index cut short", b, 2});
    }
    {
        auto b = good;
        b[indexOffset + 4] = 0x7F;  // first name length 32767+
        cases.push_back({"name length past the index", b, 0});
    }
    cases.push_back({"file of three bytes", {1, 2, 3}, 0});
    cases.push_back({"empty file", {}, 0});

    for (const Case& c : cases) {
        QMCLibrary library(Write(c.bytes, "bad.mng").c_str());
        EXPECT_EQ(library.GetEntryCount(), c.entries) << c.what;
        // Whatever was kept can be read whole, and only its own bytes.
        for (std::int32_t i = 0; i < library.GetEntryCount(); ++i) {
            const QMCLibraryEntry* e = library.GetEntry(i);
            ASSERT_NE(e, nullptr);
            // Summed in 64 bits so that a large offset plus length cannot wrap around and pass the
            // check.
            EXPECT_LE(static_cast<std::uint64_t>(e->m_Offset) + e->m_Length, c.bytes.size()) << c.what;
            QMCLibraryEntryStream s(e->m_Name.CStr(), &library);
            // The buffer is ten bytes longer than the entry, so a read that ran on past the entry
            // would show in the count.
            std::vector<char> buf(e->m_Length + 10);
            EXPECT_EQ(s.Read(buf.data(), static_cast<std::int32_t>(buf.size())), static_cast<std::int32_t>(e->m_Length))
                << c.what;
        }
    }
}

TEST_F(LibraryTest, MissingFileLeavesAnEmptyLibrary) {
    plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE, plat::IDIGNORE});
    QMCLibrary library("D:\\none.mng");
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.GetEntryCount(), 0);
    EXPECT_EQ(library.Open("d:\\data\\pics\\a.ani"), 0);
}

TEST_F(LibraryTest, PicsSourceReadsThroughTheMainLibrary) {
    // A static local can be returned by the captureless lambda given as the accessor; a kind 2
    // QMCPicsSource reads through whatever library it returns.
    static QMCLibrary* current = nullptr;
    QMCLibrary library(Write(pwtest::BuildPackedLibrary(entries_)).c_str());
    current = &library;
    QMCLibrary::SetResourceFileAccessor([] { return current; });
    {
        QMCPicsSource source(2, "d:\\data\\pics\\a.ani");
        ASSERT_TRUE(source.IsOpen());
        EXPECT_EQ(library.GetOpenStreamCount(), 1);
        char buf[16] = {};
        // Seek is absolute within the entry: from position 4 of "ANIMATION" five bytes give
        // "ATION", leaving the source at the entry's end.
        EXPECT_TRUE(source.Seek(4));
        EXPECT_TRUE(source.Read(buf, 5));
        EXPECT_EQ(std::string(buf, 5), "ATION");
        EXPECT_FALSE(source.Read(buf, 1));  // past the entry's end
        EXPECT_FALSE(source.Seek(10));
    }
    EXPECT_EQ(library.GetOpenStreamCount(), 0);  // closed with the source
    QMCPicsSource missing(2, "d:\\data\\none.ani");
    EXPECT_FALSE(missing.IsOpen());
    QMCLibrary::SetResourceFileAccessor(nullptr);
    // With the accessor cleared there is no library to read from, so a kind 2 source stays closed
    // even for an existing entry.
    QMCPicsSource noLibrary(2, "d:\\data\\pics\\a.ani");
    EXPECT_FALSE(noLibrary.IsOpen());

    // Kind 0: a data file.
    std::ofstream(dir_ / "anim.ani", std::ios::binary) << "0123456789";
    QMCPicsSource file(0, "D:\\ANIM.ANI");
    ASSERT_TRUE(file.IsOpen());
    char buf[16] = {};
    // Kind 0 reads the file through drive D: from position 6 of the ten digits four bytes remain,
    // and the next read fails.
    EXPECT_TRUE(file.Seek(6));
    EXPECT_TRUE(file.Read(buf, 4));
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_FALSE(file.Read(buf, 1));
    // Kind 1: no such program resource.
    QMCPicsSource resource(1, "NOSUCHPICS");
    EXPECT_FALSE(resource.IsOpen());
    EXPECT_FALSE(resource.Read(buf, 1));
}

}  // namespace
