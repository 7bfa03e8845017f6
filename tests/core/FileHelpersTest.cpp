// File helpers: the data-file conversation of OpenDataFile, the file search,
// the read helpers and the small conversions.
#include <filesystem>
#include <fstream>

#include "core/QMCFileHelpers.h"
#include "core/QMCFindFile.h"
#include "core/QMCString.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "ReportFixture.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

class FileHelpersTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        fs::create_directories(m_Dir / "d");
        SetDrive('D', (m_Dir / "d").string());
        std::ofstream(m_Dir / "d" / "HERE.DAT") << "0123456789";
    }
    void TearDown() override {
        RemoveDrive('D');
        RemoveDrive('Q');
        SetFileHandleLimit(0);
        ReportFixture::TearDown();
    }
};

fs::path g_CreateOnBox;
int CreateFileAndRetry(LPCSTR, LPCSTR, UINT) {
    std::ofstream(g_CreateOnBox) << "x";
    return IDRETRY;
}

TEST_F(FileHelpersTest, OpensExistingAndTestsMissingQuietly) {
    std::int32_t error = -1;
    HFILE f = OpenDataFile("D:\\here.dat", OF_READ, &error);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(GetFileSizeOf(f), 10u);
    char buf[16];
    DWORD err = 7;
    EXPECT_EQ(SeekFile(f, 8, 0), 8);
    EXPECT_EQ(ReadFileHuge(f, buf, 16, &err), 2);
    EXPECT_EQ(ReadFileHuge(f, buf, 16, &err), 0);  // at the end: 0 bytes, no error
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(SeekFile(f, 0, 0), 0);
    EXPECT_EQ(ReadFileLong(f, buf, 4, &err), 4u);
    EXPECT_EQ(ReadFileBlock(f, buf, 4, &err), 4);
    EXPECT_EQ(std::string(buf, 4), "4567");
    CloseFile(f);

    EXPECT_EQ(OpenDataFile("D:\\MISSING.DAT", OF_EXIST, &error), HFILE_ERROR);
    EXPECT_EQ(error, 2);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(GetErrorMode(), 0u);  // the error mode is put back
}

TEST_F(FileHelpersTest, MissingFileAsksAndRetries) {
    std::int32_t error = 0;
    PushMessageBoxAnswer(IDIGNORE);
    EXPECT_EQ(OpenDataFile("D:\\MISSING.DAT", OF_READ, &error), HFILE_ERROR);
    EXPECT_EQ(error, 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1001]: Cannot find the file D:\\MISSING.DAT.", 0), 0u);
    EXPECT_EQ(Boxes()[0].style & MB_TYPEMASK, MB_ABORTRETRYIGNORE);

    // Retry after the file appeared opens it.
    ClearMessageBoxLog();
    g_CreateOnBox = m_Dir / "d" / "LATE.DAT";
    SetMessageBoxBackend(&CreateFileAndRetry);
    HFILE f = OpenDataFile("D:\\LATE.DAT", OF_READ, &error);
    EXPECT_NE(f, HFILE_ERROR);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    CloseFile(f);
}

TEST_F(FileHelpersTest, WrongDiscRunsTheCdCheckOnce) {
    m_Core->disc.volumeRight = 0;
    m_Core->disc.cdFound = 1;  // reports the right disc, yet the file stays missing
    PushMessageBoxAnswer(IDIGNORE);
    EXPECT_EQ(OpenDataFile("D:\\MISSING.DAT", OF_READ, nullptr), HFILE_ERROR);
    EXPECT_EQ(m_Core->disc.cdChecks, 1);  // retried once after the check, then asked
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1001]: ", 0), 0u);
    // LocateDataFile on its own answers Retry after a successful check.
    EXPECT_EQ(LocateDataFile("D:\\MISSING.DAT"), IDRETRY);
    m_Core->disc.cdFound = 0;
    PushMessageBoxAnswer(IDIGNORE);
    EXPECT_EQ(LocateDataFile("D:\\MISSING.DAT"), IDIGNORE);
}

TEST_F(FileHelpersTest, DriveErrorsAndOtherCodes) {
    // A CD-ROM drive with its door open: its message, then Ignore offers the
    // drive chooser.
    DriveInfo cd;
    cd.letter = 'Q';
    cd.directory = (m_Dir / "d").string();
    cd.type = DRIVE_CDROM;
    cd.ready = false;
    cd.notReadyError = 104;
    SetDrive(cd);
    SetMessageBoxAnswers({IDIGNORE, IDIGNORE});
    std::int32_t error = 0;
    EXPECT_EQ(OpenDataFile("Q:\\HERE.DAT", OF_READ, &error), HFILE_ERROR);
    EXPECT_EQ(error, 104);
    EXPECT_EQ(m_Core->disc.driveDialogModes, std::vector<std::int32_t>{2});
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1076]: ", 0), 0u);  // drive door open
    EXPECT_EQ(Boxes()[1].text.rfind("[1001]: ", 0), 0u);

    // Retry reads the drive's label again before the next try.
    ClearMessageBoxLog();
    SetMessageBoxAnswers({IDRETRY, IDIGNORE, IDIGNORE});
    EXPECT_EQ(OpenDataFile("Q:\\HERE.DAT", OF_READ, &error), HFILE_ERROR);
    EXPECT_EQ(m_Core->disc.labelsRead, std::vector<char>{'Q'});
    EXPECT_EQ(Boxes().size(), 3u);

    // Error 103 shows the general open error, not the ISO 9660 message.
    cd.notReadyError = 103;
    SetDrive(cd);
    ClearMessageBoxLog();
    PushMessageBoxAnswer(IDIGNORE);
    EXPECT_EQ(OpenDataFile("Q:\\HERE.DAT", OF_READ, &error), HFILE_ERROR);
    EXPECT_EQ(error, 103);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1018]: ", 0), 0u);

    // Too many open files.
    ClearMessageBoxLog();
    HFILE first = OpenDataFile("D:\\HERE.DAT", OF_READ, nullptr);
    SetFileHandleLimit(GetOpenFileCount());
    PushMessageBoxAnswer(IDIGNORE);
    EXPECT_EQ(OpenDataFile("D:\\HERE.DAT", OF_READ, &error), HFILE_ERROR);
    EXPECT_EQ(error, 4);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1060]: ", 0), 0u);
    CloseFile(first);
}

TEST_F(FileHelpersTest, FindFileSearches) {
    std::ofstream(m_Dir / "d" / "B.DAT") << "abc";
    QMCFindFile find("D:\\*.DAT");
    EXPECT_EQ(find.GetAttributeMask(), 0x21u);
    EXPECT_EQ(find.Count(), 2);
    EXPECT_EQ(find.Count(), 2);
    QMCFindFile one("D:\\b.dat", 0x10);
    EXPECT_EQ(one.GetSize(), 3u);  // starts the search itself
    EXPECT_STREQ(one.GetName().CStr(), "B.DAT");
    EXPECT_FALSE(one.FindNext());
    EXPECT_TRUE(FileExists("D:\\here.dat"));
    EXPECT_TRUE(FileExists(QMCString("D:\\*.dat")));
    EXPECT_FALSE(FileExists("D:\\NONE.*"));
    QMCFindFile none("D:\\NONE.*");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_STREQ(none.GetName().CStr(), "");
}

TEST_F(FileHelpersTest, SmallConversionsAndTime) {
    EXPECT_EQ(TwipsToDeviceUnits(1440, nullptr), 72);  // the 96-dpi screen counts as 72
    struct {
        std::int32_t a, b, c, r;
    } cases[] = {{1440, 300, 1440, 300}, {10, 1, 3, 3}, {-10, 1, 4, -3}, {5, 1, 2, 3}, {1, 1, 0, -1},
                 {0x7FFFFFFF, 4, 1, -1}};
    for (auto c : cases) EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;

    const DWORD start = GetTicks();
    WaitMilliseconds(250);
    EXPECT_GE(GetTicks() - start, 250u);

    EXPECT_EQ(NearestPaletteColour(nullptr, 0x123456), 0x123456u);  // no context: unchanged
    QuitProgram();
    EXPECT_EQ(Quits(), 1);
    // No page window: an empty rectangle at (0, 0).
    const RECT r = GetMainClientRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
}

}  // namespace

namespace {

HPALETTE g_AppPalette = nullptr;

TEST_F(FileHelpersTest, NearestColourComesFromTheApplicationPalette) {
    alignas(LOGPALETTE) unsigned char storage[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)] = {};
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage);
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    PALETTEENTRY* entries = lp->palPalEntry;
    entries[0] = PALETTEENTRY{200, 0, 0, 0};
    entries[1] = PALETTEENTRY{0, 0, 200, 0};
    g_AppPalette = CreatePalette(lp);
    ASSERT_NE(g_AppPalette, nullptr);
    HDC dc = GetScreenDC();
    ASSERT_NE(dc, nullptr);
    // Without a main frame (no palette) the colour comes back unchanged.
    EXPECT_EQ(NearestPaletteColour(dc, RGB(190, 10, 10)), RGB(190, 10, 10));
    m_Core->frame.palette = g_AppPalette;
    // Realised on the screen, the palette's colours are what the device shows.
    HPALETTE old = SelectPalette(dc, g_AppPalette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    EXPECT_EQ(NearestPaletteColour(dc, RGB(190, 10, 10)) & 0xFFFFFFu, RGB(200, 0, 0));
    EXPECT_EQ(NearestPaletteColour(dc, RGB(10, 10, 150)) & 0xFFFFFFu, RGB(0, 0, 200));
    RECT r;
    r.left = 10;
    r.top = 10;
    r.right = 20;
    r.bottom = 20;
    FillRectColour(dc, r, RGB(190, 10, 10));
    DrawRectStub(dc, r, 0);
    EXPECT_TRUE(ReleaseScreenDC(dc));
    m_Core->frame.palette = nullptr;
    DeleteObject(reinterpret_cast<HGDIOBJ>(g_AppPalette));
    ResetSystemPalette(GetScreen());
}

}  // namespace
