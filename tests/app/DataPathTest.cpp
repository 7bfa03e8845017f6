// The data path and CD-ROM locator, and the version records it reads.
#include <gtest/gtest.h>

#include "app/QMCDataPath.h"
#include "app/QMCVersionRecord.h"
#include "core/QMCLanguage.h"
#include "core/QMCProfileSettings.h"
#include "platform/drives.h"
#include "platform/msgbox.h"
#include "tests/app/StartupSupport.h"

using namespace plat;

namespace {

// Tests the data-path check and the CD-ROM locator against a scripted drive table, ini file,
// message-box answers and dialog callback. Each test writes a version file and an ini, reads the
// profile settings, then calls one check and compares its returned flag with the logged boxes, the
// dialogs shown and the ini text. The fixture's dialog lambda answers each dialog, and its return
// value is the button or drive picked. Version records and version files are checked for
// product-code length, field parsing and matching against the program's version and country.
class DataPathTest : public pwtest::StartupTest {
protected:
    // A CD-ROM drive D: on the folder "cd", labelled as given; the data
    // path D:\DATA with a data version file.
    void SetUpCd(const std::string& label, const std::string& extraDirectory = "") {
        // The version file always names product QMVRPLW, so the drive label given is what makes
        // the volume check pass or fail.
        WriteFile("cd/DATA/QMMMDAT.VER",
                  pwtest::VersionFileBytes({"QMVRPLW", "10", "Windows", "", "UK", "World Atlas", "Disc 1"}));
        // The second text makes D: a CD-ROM drive with the given label on the folder "cd".
        // ReadProfileSettings must follow, or the settings keep the previous ini.
        WriteIni("Data=D:\\DATA\r\n" + extraDirectory, "D=cdrom," + label + ",cd");
        ReadProfileSettings();
    }
    // Collects the text of each logged message box, in order.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> out;
        for (const auto& b : GetMessageBoxLog()) out.push_back(b.text);
        return out;
    }
};

TEST_F(DataPathTest, TheRightCdPassesWithoutAWord) {
    SetUpCd("QMVRPLW");
    EXPECT_EQ(CheckCdData(), 1);
    EXPECT_TRUE(GetMessageBoxLog().empty());
    EXPECT_TRUE(dialogsShown.empty());
}

TEST_F(DataPathTest, AWrongLabelShowsTheCdErrorDialogUntilAbort) {
    // "QMVRPLW2" differs within its first eight characters.
    SetUpCd("QMVRPLW2");
    int shown = 0;
    // Answers Retry on the first and second showing and Abort on the third, so the check loops
    // exactly three times before failing.
    dialog = [&](int id, long param) -> long {
        EXPECT_EQ(id, kDlgCdError);
        const auto* description = reinterpret_cast<const QMCString*>(param);
        EXPECT_STREQ(description->CStr(), "World Atlas\nDisc 1");
        return ++shown < 3 ? kIdCdRetry : kIdCdAbort;
    };
    EXPECT_EQ(CheckCdData(), 0);
    EXPECT_EQ(shown, 3);
}

TEST_F(DataPathTest, RetryAfterTheRightDiscGoesIn) {
    SetUpCd("OTHER");
    // Changing the label inside the dialog shows that Retry reads the label again rather than
    // reusing the first reading.
    dialog = [&](int, long) -> long {
        SetDriveLabel('D', "qmvrplw");  // lower case matches too
        return kIdCdRetry;
    };
    EXPECT_EQ(CheckCdData(), 1);
    EXPECT_EQ(dialogsShown.size(), 1u);
}

TEST_F(DataPathTest, ACdErrorDialogThatCannotOpenEndsTheCheck) {
    SetUpCd("WRONG");
    // With no dialog runner the CD error dialog cannot open, and the volume check returns 0
    // instead of asking again.
    SetDialogRunner(nullptr);  // no dialog can open
    EXPECT_EQ(CheckCdVolume(), 0);
}

TEST_F(DataPathTest, DataOnAFixedDiskAsksForACdOrNetworkDrive) {
    WriteFile("data/A.DIB", "x");
    WriteIni("Data=C:" + (dir / "data").string());
    // The drive table's C: holds "/": a Linux path below it is C:\...
    GetProfileSettings().m_DataPath = ("C:" + (dir / "data").string()).c_str();
    // Clearing the table removes the fixture's D:, so only the fixed C: remains.
    ClearDrives();
    SetDrive('C', "/", DRIVE_FIXED);
    // No CD-ROM or labelled network drive at all.
    EXPECT_EQ(CheckCdData(), 0);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("cannot find any CD-ROM drives"), std::string::npos);
    // MB_TYPEMASK isolates the button bits: the box offers only OK, with no choice to retry.
    EXPECT_EQ(GetMessageBoxLog()[0].style & MB_TYPEMASK, MB_OK);
    // In network mode the same path is good.
    EXPECT_EQ(CheckDataPath(), 1);
}

TEST_F(DataPathTest, AnInvalidPathAsksAndTheChooserWritesTheNewPath) {
    SetUpCd("QMVRPLW");
    WriteDataPath("D:\\NOWHERE");
    // Drops boxes logged during setup, so only the data-path question is counted.
    ClearMessageBoxLog();
    SetMessageBoxAnswers({IDYES});
    dialog = [&](int id, long mode) -> long {
        EXPECT_EQ(id, kDlgDriveChooser);
        EXPECT_EQ(mode, kDriveModeRemoteOrCdRom);
        WriteDataPath("D:\\DATA");
        return 4;  // drive D
    };
    EXPECT_EQ(CheckCdData(), 1);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("Your Data Path (D:\\NOWHERE) may be invalid"), std::string::npos);
    EXPECT_NE(ReadIni().find("Data=D:\\DATA"), std::string::npos);
}

TEST_F(DataPathTest, NoToTheDataPathQuestionFailsTheCheck) {
    // An empty "Data" setting is the program's drive, so the question names
    // that path rather than saying that none is set.
    WriteIni("", "D=cdrom,QMVRPLW,cd");
    ReadProfileSettings();
    const std::string path = GetDataPath().CStr();
    // A two-character path ending in a colon is a bare drive such as "C:".
    ASSERT_EQ(path.size(), 2u) << path;
    EXPECT_EQ(path[1], ':');
    SetMessageBoxAnswers({IDNO});
    EXPECT_EQ(CheckCdData(), 0);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("[1069]: Your Data Path (" + path + ") may be invalid"),
              std::string::npos)
        << GetMessageBoxLog()[0].text;
    EXPECT_TRUE(dialogsShown.empty());
}

TEST_F(DataPathTest, BareDriveIsValidWithoutSearchAndEmptyCdAsksToRetry) {
    SetUpCd("QMVRPLW");
    // A bare drive is accepted without looking for data files, while a letter missing from the
    // drive table is rejected.
    EXPECT_EQ(IsDataPathValid(QMCString("D:")), 1);
    EXPECT_EQ(IsDataPathValid(QMCString("Q:\\DATA")), 0);  // no such drive
    SetDriveReady('D', false);
    // Ignore on the not-ready box gives up, so the path counts as invalid.
    SetMessageBoxAnswers({IDIGNORE});
    EXPECT_EQ(IsDataPathValid(QMCString("D:\\DATA")), 0);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("CD-ROM not ready."), std::string::npos);
}

TEST_F(DataPathTest, ReadingTheLabelOfAnEmptyDriveRetriesUntilTheDiscIsIn) {
    SetUpCd("QMVRPLW");
    SetDriveReady('D', false);
    int boxes = 0;
    // The box puts the disc in and answers Retry, so the second label read succeeds after exactly
    // one box.
    SetMessageBoxBackend([](LPCSTR, LPCSTR, UINT) -> int {
        SetDriveReady('D', true);
        return IDRETRY;
    });
    QMCString label;
    EXPECT_EQ(ReadVolumeLabel('d', label), 1);
    EXPECT_STREQ(label.CStr(), "QMVRPLW");
    // Restores the scripted answers for the later tests.
    SetMessageBoxBackend(nullptr);
    boxes = static_cast<int>(GetMessageBoxLog().size());
    EXPECT_EQ(boxes, 1);
}

TEST_F(DataPathTest, FindDrivesByMode) {
    ClearDrives();
    SetDrive('C', dir.string(), DRIVE_FIXED);
    SetDrive('E', dir.string(), DRIVE_CDROM, "X");
    SetDrive('F', dir.string(), DRIVE_REMOTE, "NET");
    SetDrive('G', dir.string(), DRIVE_CDROM, "Y");
    char first = 0;
    // Any mode counts all four drives and reports the lowest letter. CD-ROM finds E: and G:,
    // remote-or-CD-ROM finds E:, F: and G:, and remote finds only F:.
    EXPECT_EQ(FindDrives(&first, kDriveModeAny), 4);
    EXPECT_EQ(first, 'C');
    EXPECT_EQ(FindCdRomDrives(&first), 2);
    EXPECT_EQ(first, 'E');
    EXPECT_EQ(FindDrives(&first, kDriveModeRemoteOrCdRom), 3);
    EXPECT_EQ(FindDrives(&first, kDriveModeRemote), 1);
    EXPECT_EQ(first, 'F');
}

TEST_F(DataPathTest, RepairIsOfferedOnceAndTheChooserWritesTheIni) {
    SetUpCd("QMVRPLW");
    pages.pageDirectory = "PICS";
    // The derived path is refused; the chooser is then offered.
    SetMessageBoxAnswers({IDNO, IDYES});
    dialog = [&](int id, long mode) -> long {
        EXPECT_EQ(id, kDlgDirectoryChooser);
        EXPECT_EQ(mode, kDriveModeDirectory);
        WriteDataPath("D:\\OTHER\\");
        return 4;
    };
    // With page folder PICS, "D:\TITLE\PICS\A.DIB" derives "D:\TITLE\", which the first box names.
    EXPECT_EQ(OfferDataPathRepair("D:\\TITLE\\PICS\\A.DIB"), 1);
    ASSERT_EQ(GetMessageBoxLog().size(), 2u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("Your data path is now set as D:\\TITLE\\.  Is this correct?"),
              std::string::npos);
    EXPECT_NE(GetMessageBoxLog()[1].text.find("may be incorrect"), std::string::npos);
    // The chooser wrote "D:\OTHER\", but the ini holds it without the trailing backslash.
    EXPECT_NE(ReadIni().find("Data=D:\\OTHER\r\n"), std::string::npos);
    // A second time in the run: nothing is asked.
    EXPECT_EQ(OfferDataPathRepair("D:\\X\\PICS\\B.DIB"), 0);
    EXPECT_EQ(GetMessageBoxLog().size(), 2u);
}

// The page folder's name is searched in the upper-cased path; the path
// becomes what lies before its last occurrence. A name found only at the
// path's last character cuts nothing from the search copy: no path, as for
// a name found nowhere.
TEST_F(DataPathTest, DerivedPathIsEverythingBeforeTheLastOccurrence) {
    const struct {
        const char* folder;
        const char* path;
        QMCFlag derived;
        const char* result;
    } cases[] = {
        {"PICS", "d:\\pics\\title\\pics\\a.dib", 1, "d:\\pics\\title\\"},
        {"PICS", "d:\\sounds\\a.wav", 0, "d:\\sounds\\a.wav"},
        {"B", "D:\\X\\A.DIB", 0, "D:\\X\\A.DIB"},
        {"A", "D:\\A\\XA", 1, "D:\\A\\X"},
        {"\\", "d:\\sounds\\a.wav", 1, "d:\\sounds\\a.wav"},
        {"", "d:\\pics\\a.dib", 0, "d:\\pics\\a.dib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " in " + c.path);
        pages.pageDirectory = c.folder;
        QMCString path(c.path);
        // Example: in "d:\pics\title\pics\a.dib" the last PICS starts at index 14, so the first 14
        // characters, "d:\pics\title\", are kept in their original case.
        EXPECT_EQ(DeriveDataPath(path), c.derived);
        EXPECT_STREQ(path.CStr(), c.result);
    }
}

TEST_F(DataPathTest, VersionRecordsAndFiles) {
    const QMCVersionRecord shortLabel("ABC");
    EXPECT_STREQ(shortLabel.GetProductCode().CStr(), "ABC");
    const QMCVersionRecord longLabel("QMVRPLWXYZ");
    // Product codes are cut to eight characters.
    EXPECT_STREQ(longLabel.GetProductCode().CStr(), "QMVRPLWX");
    // The product check ignores case, and the cut code "QMVRPLWX" does not match.
    EXPECT_EQ(QMCVersionRecord("qmvrplw").CheckProduct(), 1);
    EXPECT_EQ(longLabel.CheckProduct(), 0);

    WriteFile("v/GOOD.VER", pwtest::VersionFileBytes({"QMVRPLW", "11", "Windows", "", "UK", "One", "Two"}));
    // A file too short for a full record leaves the product code empty.
    WriteFile("v/SHORT.VER", std::string("\x00\x07QMV", 5));
    const QMCVersionFile good((dir / "v/GOOD.VER").string().c_str());
    EXPECT_EQ(good.IsRead(), 1);
    EXPECT_STREQ(good.GetVersion().CStr(), "11");
    EXPECT_STREQ(good.GetCountryCode().CStr(), "UK");
    EXPECT_STREQ(good.GetDescription().CStr(), "One\nTwo");
    const QMCVersionFile shortFile((dir / "v/SHORT.VER").string().c_str());
    EXPECT_STREQ(shortFile.GetProductCode().CStr(), "");
    const QMCVersionFile missing((dir / "v/NONE.VER").string().c_str());
    EXPECT_EQ(missing.IsRead(), 0);
    // A missing file is not read, yet its description still joins two empty lines with a newline.
    EXPECT_STREQ(missing.GetDescription().CStr(), "\n");
}

TEST_F(DataPathTest, VersionMismatchAsksRetryCancelUntilCancel) {
    SetVersionTexts("PW32", "1.0", "");
    // Sets the program's country so that the record's country matches it.
    SetupLanguage(0, LanguageTable[0].country);
    const char* country = GetCountryCode();
    ASSERT_NE(country, nullptr);
    QMCVersionRecord record;
    record.m_CountryCode = country;
    record.m_Version = "10";
    // Record version "10" matches program version "1.0". "11" is shown to the user as 1.1.
    EXPECT_EQ(record.CheckAgainstProgram(), 1);
    record.m_Version = "11";
    // Retry repeats the question and Cancel fails the check, so two boxes are logged.
    SetMessageBoxAnswers({IDRETRY, IDCANCEL});
    EXPECT_EQ(record.CheckAgainstProgram(), 0);
    ASSERT_EQ(GetMessageBoxLog().size(), 2u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("The version number of this product is 1.0.\nThe CD in the drive is for 1.1."),
              std::string::npos);
    record.m_Version = "10";
    // A matching version with a wrong country also fails the check.
    record.m_CountryCode = "ZZ";
    ClearMessageBoxLog();
    SetMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(record.CheckAgainstProgram(), 0);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("The CD in the drive is for ZZ."), std::string::npos);
    // Resets the version texts and the language for the tests that follow.
    SetVersionTexts("", "", "");
    SetupLanguage(0, "");
}

}  // namespace
