// The page data file: regions, the string block, string references and the
// block offsets, from files written out by hand from the layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCTableString.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "tests/script/ScriptBytes.h"
#include "tests/support/FakeServices.h"

namespace {

using pwtest::Bytes;
using pwtest::Put16;
using pwtest::Put32;
using pwtest::PutText;

struct FileParts {
    std::vector<std::string> strings = {"Atlas", "", "Map"};
    Bytes templateBlock = {0, 0, 0, 2, 0xAB};  // read by the test reader
    std::vector<std::uint32_t> offsets = {0, 3};
    Bytes data = {'a', 'b', 'c', 'd', 'e'};
};

// Version block, header, string block, template block, offsets, data.
Bytes BuildFile(const FileParts& parts) {
    Bytes version;
    for (const char* s : {"QMVRPLW", "10", "Windows", "", "UK", "line one", "line two"}) PutText(version, s);
    Bytes strings;
    Put32(strings, static_cast<std::int64_t>(parts.strings.size()));
    for (const std::string& s : parts.strings) PutText(strings, s);
    Bytes offsets;
    Put32(offsets, static_cast<std::int64_t>(parts.offsets.size()));
    for (std::uint32_t o : parts.offsets) Put32(offsets, o);
    const std::uint32_t p = static_cast<std::uint32_t>(version.size()) + 12;
    const std::uint32_t t = p + static_cast<std::uint32_t>(strings.size() + parts.templateBlock.size());
    const std::uint32_t d = t + static_cast<std::uint32_t>(offsets.size());
    Bytes file = version;
    Put32(file, d), Put32(file, static_cast<std::int64_t>(strings.size())), Put32(file, t);
    file.insert(file.end(), strings.begin(), strings.end());
    file.insert(file.end(), parts.templateBlock.begin(), parts.templateBlock.end());
    file.insert(file.end(), offsets.begin(), offsets.end());
    file.insert(file.end(), parts.data.begin(), parts.data.end());
    return file;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The template block of the test files: a string reference, then a byte
// that the application state reads.
class TestStore : public QMCObject {
public:
    QMCString m_Name;
};
int g_AppStateByte = -1;
QMCString g_LastVersion;

// Reads the test store (`readsStore` 0: no store can be read); block
// `panelBlock` holds panel 2 of template 5.
class TestPageData : public pwtest::FakePageData {
public:
    bool readsStore = true;
    std::uint32_t panelBlock = 0xFFFFFFFFu;
    bool FindPanelBlock(QMCObject&, std::uint32_t block, std::int32_t& panelId, std::int32_t& templateId) override {
        if (block != panelBlock) return false;
        panelId = 2;
        templateId = 5;
        return true;
    }
    std::unique_ptr<QMCObject> ReadTemplateStore(QMCArchive& archive) override {
        if (!readsStore) return nullptr;
        auto store = std::make_unique<TestStore>();
        ReadTableString(archive, store->m_Name);
        if (archive.Fail()) return nullptr;
        return store;
    }
};
// Reads the application state's byte.
class TestTitleState : public pwtest::FakeTitleState {
public:
    QMCFlag ReadPageDataBlock(QMCArchive& archive) override {
        std::uint8_t b = 0;
        archive.ReadByte(b);
        g_AppStateByte = b;
        return 1;
    }
};
QMCFlag AcceptVersion(const QMCVersionFile& block) {
    g_LastVersion = block.m_Version;
    return 1;
}

class PageData : public ::testing::Test {
protected:
    void SetUp() override {
        SetStartedFlag(1);
        g_AppStateByte = -1;
    }
    void TearDown() override {
        QMCPageData::ReleaseCurrent();
    }
    TestPageData pageData_;
    TestTitleState titleState_;
    QMCServiceScope<QMCPageDataService> pageDataScope_{pageData_};
    QMCServiceScope<QMCTitleStateService> titleStateScope_{titleState_};
    QMCVersionCheckScope versionScope_{AcceptVersion};
};

TEST_F(PageData, RegionsLoadAndBlockOffsetsAreRelativeToTheDataRegion) {
    const Bytes file = BuildFile(FileParts());
    QMCPageData data;
    ASSERT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    EXPECT_STREQ(g_LastVersion.CStr(), "10");
    EXPECT_STREQ(data.GetVersionBlock().m_Description2.CStr(), "line two");
    ASSERT_EQ(data.GetStringCount(), 3);
    EXPECT_EQ(std::string(data.GetTableString(0).GetData(), 5), "Atlas");
    // A string of length 0 is an entry of length 0.
    EXPECT_EQ(data.GetTableString(1).GetLength(), 0);
    EXPECT_EQ(data.GetTableString(3).GetLength(), 0);
    EXPECT_EQ(data.GetTableString(-1).GetLength(), 0);
    // The template store got the block and read string 2 ("" -> 0 would be
    // empty too; the test file refers to 2).
    auto* store = static_cast<TestStore*>(data.GetTemplateStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_Name.GetLength(), 0);
    EXPECT_EQ(g_AppStateByte, 0xAB);

    ASSERT_EQ(data.GetBlockCount(), 2);
    QMCArchive* archive = data.SeekPageData(0);
    ASSERT_NE(archive, nullptr);
    std::uint8_t byte = 0;
    archive->ReadByte(byte);
    EXPECT_EQ(byte, 'a');
    archive = data.SeekPageData(1);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->Tell(), 3);
    archive->ReadByte(byte);
    EXPECT_EQ(byte, 'd');
    // A block index past the table answers no archive.
    EXPECT_EQ(data.SeekPageData(2), nullptr);
    EXPECT_EQ(data.SeekPageData(-1), nullptr);
}

TEST_F(PageData, StringReferencesResolveAgainstTheCurrentPageData) {
    FileParts parts;
    parts.templateBlock = {0, 0, 0, 3};  // "Map"
    const Bytes file = BuildFile(parts);
    auto* data = new QMCPageData();
    ASSERT_EQ(data->LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    EXPECT_STREQ(static_cast<TestStore*>(data->GetTemplateStore())->m_Name.CStr(), "Map");
    QMCPageData::SetCurrent(data);

    const std::uint8_t refs[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 4};
    QMCArchive archive(refs, sizeof refs);
    QMCBaseString view("previous");
    ReadTableString(archive, view);
    EXPECT_EQ(view.GetLength(), 0);  // 0 is the empty string, never entry 0
    ReadTableString(archive, view);
    EXPECT_EQ(std::string(view.GetData(), static_cast<std::size_t>(view.GetLength())), "Atlas");
    EXPECT_EQ(view.GetBuffer(), data->GetTableString(0).GetBuffer());  // a view, not a copy
    QMCString owned;
    ReadTableString(archive, owned);
    EXPECT_STREQ(owned.CStr(), "Map");
    EXPECT_FALSE(archive.Fail());
    // Past the block: empty, and the archive fails from here on.
    ReadTableString(archive, owned);
    EXPECT_EQ(owned.GetLength(), 0);
    EXPECT_TRUE(archive.Fail());

    // The string table answers from the page data while it is current.
    EXPECT_EQ(QMCTableString::IsPackedMode(), 1);
    QMCPageData::SetCurrent(nullptr);
    EXPECT_EQ(QMCTableString::IsPackedMode(), 0);
    delete data;
}

TEST_F(PageData, StringsAddedAtRunTimeFollowTheBlock) {
    const Bytes file = BuildFile(FileParts());
    QMCPageData data;
    ASSERT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    OhNoItsAnError(kMsgTitleName);
    EXPECT_EQ(data.AddTableString(QMCBaseString("ATLAS")), 1);  // found, ignoring case
    EXPECT_EQ(GetLastReportedId(), kMsgTitleName);
    EXPECT_EQ(data.AddTableString(QMCBaseString("Globe")), 4);
    EXPECT_EQ(GetLastReportedId(), 1068);  // the block is read-only
    EXPECT_STREQ(data.GetTableString(3).CStr(), "Globe");
    EXPECT_EQ(data.AddTableString(QMCBaseString("globe")), 4);

    QMCBaseString interned;
    data.InternString(interned, QMCBaseString("Map"));
    EXPECT_EQ(interned.GetBuffer(), data.GetTableString(2).GetBuffer());
    data.InternString(interned, QMCBaseString("map"));  // bytes differ: added
    EXPECT_STREQ(interned.CStr(), "map");
    EXPECT_EQ(interned.GetBuffer(), data.GetTableString(4).GetBuffer());
    EXPECT_EQ(data.GetTableString(5).GetLength(), 0);
}

TEST_F(PageData, AnEmptyStringBlockLoadsAndRefusesEveryReference) {
    FileParts parts;
    parts.strings.clear();
    parts.templateBlock = {0, 0, 0, 0};
    Bytes file = BuildFile(parts);
    QMCPageData data;
    ASSERT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    EXPECT_EQ(data.GetStringCount(), 0);
    parts.templateBlock = {0, 0, 0, 1};
    file = BuildFile(parts);
    EXPECT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 0);
}

TEST_F(PageData, DamagedFilesAreRefusedWhole) {
    const Bytes good = BuildFile(FileParts());
    // Where the header and the string block lie in the test file.
    const std::size_t versionSize = 9 + 4 + 9 + 2 + 4 + 10 + 10;
    const std::size_t header = versionSize;
    const std::size_t strings = header + 12;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        const char* reason;  // told on the page data debug channel
    };
    const Case cases[] = {
        {"data offset past the end", header, 0x7F, "data offset"},
        {"string block past the end", header + 4, 0x7F, "past the end"},
        {"template end before the string block", header + 8 + 3, 0, "template block end"},
        {"template end past the data offset", header + 8, 0x7F, "template block end"},
        {"string count larger than the block", strings + 3, 9, "strings do not fit"},
        {"string count huge", strings, 0xFF, "strings do not fit"},
        {"string length past the block", strings + 4 + 1, 0x60, "past the block"},
        {"negative string length", strings + 4, 0x80, "length -"},
        {"string reference past the block", strings + 4 + 7 + 2 + 5 + 3, 4, "outside the string table"},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        ASSERT_LT(c.at, bad.size()) << c.what;
        bad[c.at] = c.value;
        QMCPageData data;
        plat::debug::Capture log({plat::debug::Channel::PageData});
        EXPECT_EQ(data.LoadFromMemory(bad.data(), static_cast<std::uint32_t>(bad.size())), 0) << c.what;
        EXPECT_EQ(data.GetStringCount(), 0) << c.what;
        EXPECT_EQ(data.GetTemplateStore(), nullptr) << c.what;
        EXPECT_TRUE(log.Contains(c.reason)) << c.what;
    }
    // An offsets count larger than its block.
    {
        Bytes bad = good;
        const std::size_t offsetsAt = bad.size() - 5 - 12;
        bad[offsetsAt + 3] = 3;
        QMCPageData data;
        EXPECT_EQ(data.LoadFromMemory(bad.data(), static_cast<std::uint32_t>(bad.size())), 0);
    }
    // Every truncation.
    for (std::size_t n = 0; n + 5 < good.size(); ++n) {
        QMCPageData data;
        EXPECT_EQ(data.LoadFromMemory(good.data(), static_cast<std::uint32_t>(n)), 0) << n;
    }
    // An offset past the data region (a file cut in its page definitions)
    // refuses the file at the start, not the page later. The block is named
    // as when it is asked for: by its index, the page id, or as a
    // template's panel.
    for (const std::uint32_t panelBlock : {0xFFFFFFFFu, 1u}) {
        FileParts parts;
        parts.offsets = {0, 6};
        const Bytes file = BuildFile(parts);
        pageData_.panelBlock = panelBlock;
        QMCPageData data;
        plat::debug::Capture log({plat::debug::Channel::PageData});
        EXPECT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 0);
        const std::string end = std::to_string(file.size() - 5 + 6) + ", past the end of the file of " +
                                std::to_string(file.size()) + " bytes";
        const std::string named = panelBlock == 1 ? "block 1, panel 2 of template 5, starts at byte " + end
                                                  : "page 1 starts at byte " + end;
        EXPECT_TRUE(log.Contains(named)) << named;
        pageData_.panelBlock = 0xFFFFFFFFu;
    }
    // An index with no block behind it (all ones) loads and is not sought.
    {
        FileParts parts;
        parts.offsets = {0, 0xFFFFFFFFu};
        const Bytes file = BuildFile(parts);
        QMCPageData data;
        ASSERT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
        EXPECT_EQ(data.SeekPageData(1), nullptr);
        EXPECT_NE(data.SeekPageData(0), nullptr);
    }
}

TEST_F(PageData, TheVersionCheckCanRefuseTheFile) {
    SetPageDataVersionCheck([](const QMCVersionFile&) -> QMCFlag { return 0; });
    const Bytes file = BuildFile(FileParts());
    QMCPageData data;
    EXPECT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 0);
    // Without a reader of the template block nothing can be loaded either.
    SetPageDataVersionCheck(AcceptVersion);
    pageData_.readsStore = false;
    EXPECT_EQ(data.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 0);
}

TEST_F(PageData, FilesAreReadWholeAndAMissingFileIsReported) {
    const Bytes file = BuildFile(FileParts());
    const std::string path = std::string(::testing::TempDir()) + "page_data_test.png";
    ASSERT_TRUE(WriteBytes(path, file));
    QMCPageData data;
    EXPECT_EQ(data.Load(path.c_str()), 1);
    EXPECT_EQ(data.GetStringCount(), 3);

    // A file that cannot be opened is named once, by its path on this
    // machine, with why, in the page data's own box (the title cannot go
    // on); no question about it comes first.
    const std::string folder = std::string(::testing::TempDir()) + "page_data_folder.png";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        std::string path;
        const char* why;
        bool noHandles;  // no more files may be open: the file is there but cannot be opened
    } cases[] = {
        {"missing", std::string(::testing::TempDir()) + "no_such_page_data.png", "is not there", false},
        {"a folder", folder, "is a folder, not a file", false},
        {"unopenable", path, "cannot be opened: too many files are open", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ClearMessageBoxLog();
        // One file held open, and no more allowed (a limit of 0 is none).
        const plat::HFILE held = c.noHandles ? plat::_lopen(path.c_str(), plat::OF_READ) : plat::HFILE_ERROR;
        if (c.noHandles) plat::SetFileHandleLimit(plat::GetOpenFileCount());
        EXPECT_EQ(data.Load(c.path.c_str()), 0);
        plat::SetFileHandleLimit(0);
        if (held != plat::HFILE_ERROR) plat::_lclose(held);
        std::vector<std::string> boxes;
        for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog()) boxes.push_back(box.text);
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind("[1134]: Unable to open " + c.path + ", which " + c.why + ".", 0), 0u) << boxes[0];
    }
    std::remove(path.c_str());
    std::filesystem::remove(folder);
}

}  // namespace
