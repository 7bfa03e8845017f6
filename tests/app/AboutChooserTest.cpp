// The version reader and the about box, the missing-file prompt and the
// file chooser, and the data-path chooser dialog with its INI write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/QMCDataPath.h"
#include "app/QMCDataPathDialog.h"
#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "platform/msgbox.h"
#include "app/QMCFileDialogs.h"
#include "app/QMCVersionReader.h"
#include "core/QMCLanguage.h"
#include "core/QMCProfileSettings.h"
#include "platform/caret.h"
#include "platform/commdlg.h"
#include "platform/current_drive.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/version.h"
#include "platform/windows.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

// Reads a dialog control's text into a zeroed buffer, so a control that gives no text yields an
// empty string.
std::string Text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Saves the headless screen as a PNG in the temporary folder and answers its path; the tests only
// take the picture and never check it.
std::string Shot(const char* name) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    SaveScreenPng(GetScreen(), path.c_str());
    return path;
}

// The version overrides set by a test would leak into the next one, so TearDown clears the block,
// brings the library back and drops the stored version texts.
class AboutBox : public pwtest::HeadlessTest {
protected:
    // No page windows unless a test opens some.
    pwtest::FakePageWindows pages;
    QMCServiceScope<QMCPageWindowService> pagesScope{pages};

    void TearDown() override {
        SetVersionBlockOverride(nullptr);
        SetVersionLibraryAvailable(true);
        ResetVersionInfo();
        HeadlessTest::TearDown();
    }
};

TEST_F(AboutBox, TheReaderStoresTheBuiltVersionTexts) {
    // Clears the stored texts first, so the values checked below come from this reader and not
    // from an earlier test.
    ResetVersionInfo();
    { QMCVersionReader reader; EXPECT_TRUE(reader.HasLibrary()); }
    EXPECT_STREQ(GetProductName().CStr(), "PW32 World Atlas");
    EXPECT_STREQ(GetFileVersion().CStr(), "1.20.014");
    EXPECT_EQ(GetVersionLanguage(), 0x0409);
    EXPECT_EQ(GetVersionCodePage(), 0x04E4);
    EXPECT_EQ(GetVersionDigits().first, '1');
    EXPECT_EQ(GetVersionDigits().second, '2');
}

TEST_F(AboutBox, StringsOfAnotherLanguageFallBackToUsEnglish) {
    // The block's translation names German, but its strings are US English.
    const std::string translation("\x07\x04\xe4\x04", 4);
    // Only the translation entry is built with the flag false; the three strings sit under the US
    // English path that the reader falls back to.
    auto block = BuildVersionBlock({{"\\VarFileInfo\\Translation", translation, false},
                                    {"\\StringFileInfo\\040904e4\\ProductName", "Atlas", true},
                                    {"\\StringFileInfo\\040904e4\\FileVersion", "2.5", true},
                                    {"\\StringFileInfo\\040904e4\\LegalCopyright", "Maker & Sons", true}});
    SetVersionBlockOverride(&block);
    { QMCVersionReader reader; }
    EXPECT_STREQ(GetProductName().CStr(), "Atlas");
    EXPECT_STREQ(GetFileVersion().CStr(), "2.5");
    // The language still reports the translation's value even though the strings came from the
    // fallback block.
    EXPECT_EQ(GetVersionLanguage(), 0x0407);
    // One ampersand between two words: two lines, the second beginning with it (doubled for the static).
    EXPECT_STREQ(MakeAboutText().CStr(), "Atlas\nVersion  2.5\n(32 bit)\n\nMaker \n&& Sons");
}

TEST_F(AboutBox, WithoutTheVersionLibraryTheBoxShowsEmptyParts) {
    ResetVersionInfo();
    SetVersionLibraryAvailable(false);
    { QMCVersionReader reader; EXPECT_FALSE(reader.HasLibrary()); }
    // With no library every version part is empty, but the fixed words and line breaks of the text
    // stay.
    EXPECT_STREQ(MakeAboutText().CStr(), "\nVersion  \n(32 bit)\n\n");
    // A block without strings leaves them empty too, without a failure.
    SetVersionLibraryAvailable(true);
    std::vector<BYTE> empty;
    // An empty block, rather than a missing library, is the second way to get no strings.
    SetVersionBlockOverride(&empty);
    { QMCVersionReader reader; }
    EXPECT_STREQ(GetFileVersion().CStr(), "");
    EXPECT_EQ(GetVersionDigits().first, 0);
}

TEST_F(AboutBox, TheDialogShowsTheTextAndEndsWithOk) {
    std::string title, text;
    // The queued call runs once the dialog is up, so it can read the title, the static text and
    // the colour answers before OK is pressed.
    PushDialogCall([&](HWND dialog) {
        char buffer[128];
        GetWindowTextA(dialog, buffer, sizeof buffer);
        title = buffer;
        text = Text(dialog, kAboutTextId);
        // The button, dialog and static colours are the button face.
        HDC dc = GetDC(dialog);
        // A static control gets a brush and the grey background of RGB(192, 192, 192); an edit
        // control gets 0, the default handling.
        const LRESULT brush = SendMessageA(dialog, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), MAKELPARAM(0, CTLCOLOR_STATIC));
        EXPECT_NE(brush, 0);
        EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
        EXPECT_EQ(SendMessageA(dialog, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), MAKELPARAM(0, CTLCOLOR_EDIT)), 0);
        ReleaseDC(dialog, dc);
        headless::PumpMessages();
        Shot("pw_about_box.png");
    });
    PushDialogPress(IDOK);
    // OK ends the dialog with 1 and Cancel with 0.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAboutDialogId), nullptr, AboutDialogProc, 0), 1);
    EXPECT_EQ(title, "PW32 World Atlas");
    EXPECT_EQ(text.rfind("PW32 World Atlas\nVersion  1.20.014\n(32 bit)\n\nCopyright", 0), 0u) << text;
    EXPECT_NE(text.find("\n&& its licensors"), std::string::npos);
    PushDialogPress(IDCANCEL);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAboutDialogId), nullptr, AboutDialogProc, 0), 0);
}

TEST_F(AboutBox, WithoutAMainWindowTheBoxIsCentredOnTheFirstPage) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FirstPage";
    RegisterClassA(&wc);
    // A window at 100, 60 of 400 x 300 has its centre at 100 + 200 = 300 and 60 + 150 = 210, the
    // point the dialog's centre is checked against.
    HWND first = CreateWindowExA(0, "FirstPage", "", WS_POPUP | WS_VISIBLE, 100, 60, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    int token = 0;
    // One open page token with its window makes this window the first page the service reports.
    pages.open = {pwtest::PageToken(token)};
    pages.windows = {first};
    RECT placed{};
    PushDialogCall([&](HWND dialog) { GetWindowRect(dialog, &placed); });
    PushDialogPress(IDOK);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAboutDialogId), nullptr, AboutDialogProc, 0), 1);
    EXPECT_EQ((placed.left + placed.right) / 2, 300);
    EXPECT_EQ((placed.top + placed.bottom) / 2, 210);
    DestroyWindow(first);
}

// ---- files and the data path ----

class FolderTest : public pwtest::HeadlessTest {
protected:
    // Builds data\pics, data\sounds and else under a folder named by process id, then maps drive E
    // onto it as a fixed drive with label "ABCDEFGH.IJK".
    void SetUp() override {
        HeadlessTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("pw_chooser_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data" / "pics");
        std::filesystem::create_directories(dir_ / "data" / "sounds");
        std::filesystem::create_directories(dir_ / "else");
        // Two index files of different names in "else" let the prompt test accept one name and
        // refuse the other.
        std::ofstream(dir_ / "else" / "MAP.IND") << "x";
        std::ofstream(dir_ / "else" / "other.ind") << "x";
        SetDrive('E', dir_.string(), DRIVE_FIXED, "ABCDEFGH.IJK");
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(sizeof cwd, cwd);
        cwd_ = cwd;
        // The settings are pointed at an INI in the test folder, and "C:\OLD" is written first, so
        // any change of the data path shows in both GetDataPath and the file.
        GetProfileSettings().m_FileName = (dir_ / "pw32.ini").string().c_str();
        WriteDataPath("C:\\OLD");
    }
    void TearDown() override {
        // The working directory is put back before the drive mapping and the folder go, since
        // tests move it onto the mapped E drive.
        SetCurrentDirectoryA(cwd_.c_str());
        ResetDriveDirectories();
        ResetDrives();
        GetProfileSettings().Reset();
        std::filesystem::remove_all(dir_);
        HeadlessTest::TearDown();
    }
    // Reads the whole INI so a test can search it for the written Data line.
    std::string Ini() {
        std::ifstream in(dir_ / "pw32.ini");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir_;
    std::string cwd_;
};

using FileDialogs = FolderTest;

TEST_F(FileDialogs, PathHelpersSplitLikeTheRuntime) {
    struct Case {
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    } cases[] = {
        {"D:\\DATA\\PICS\\MAP.IND", "D:\\DATA\\PICS\\", "MAP.IND", ".IND"},
        {"MAP.IND", "", "MAP.IND", ".IND"},
        {"D:NOEXT", "D:", "NOEXT", ""},
        {"\\a.b\\c", "\\a.b\\", "c", ""},
        {"", "", "", ""},
    };
    // A drive-only prefix such as "D:" counts as the directory, and a dot inside a directory name
    // ("\a.b\") gives no extension.
    for (const auto& c : cases) {
        QMCString out;
        GetPathDirectory(c.path, out);
        EXPECT_STREQ(out.CStr(), c.dir) << c.path;
        GetPathFileName(c.path, out);
        EXPECT_STREQ(out.CStr(), c.file) << c.path;
        GetPathExtension(c.path, out);
        EXPECT_STREQ(out.CStr(), c.ext) << c.path;
    }
}

TEST_F(FileDialogs, TheMissingFilePromptAcceptsOnlyTheSameName) {
    std::string title, types;
    PushDialogCall([&](HWND dialog) {
        char buffer[128];
        GetWindowTextA(dialog, buffer, sizeof buffer);
        title = buffer;
        SendDlgItemMessageA(dialog, kOpenTypeCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer));
        types = buffer;
        // The file name box has the focus and its caret, after what is typed.
        headless::PumpMessages();
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kOpenFileNameEdit));
        POINT empty{}, typed{};
        EXPECT_TRUE(GetCaretPos(&empty));
        headless::InjectText("map");
        headless::PumpMessages();
        EXPECT_TRUE(GetCaretPos(&typed));
        EXPECT_GT(typed.x, empty.x);
        Shot("pw_open_file_caret.png");
    });
    // The file of the same name in other letter case, in another folder.
    PushDialogSetText(kOpenFileNameEdit, "E:\\else\\map.ind");
    PushDialogPress(IDOK);
    QMCString path("E:\\DATA\\MAP.IND");
    // The chosen file differs in folder and letter case but has the same name, so the prompt
    // answers 1 and takes the chosen folder and name with the extension as first given:
    // "E:\else\map.IND".
    EXPECT_EQ(PromptForMissingFile(path), 1);
    EXPECT_EQ(title, "File MAP.IND not found");
    EXPECT_EQ(types, "Data Files(*.IND)");
    EXPECT_STREQ(path.CStr(), "E:\\else\\map.IND");
    // Another name is refused and the path stays.
    PushDialogSetText(kOpenFileNameEdit, "E:\\else\\other.ind");
    PushDialogPress(IDOK);
    path = "E:\\DATA\\MAP.IND";
    EXPECT_EQ(PromptForMissingFile(path), 0);
    EXPECT_STREQ(path.CStr(), "E:\\DATA\\MAP.IND");
    // Cancel.
    PushDialogPress(IDCANCEL);
    EXPECT_EQ(PromptForMissingFile(path), 0);
    EXPECT_STREQ(path.CStr(), "E:\\DATA\\MAP.IND");
    // The plain chooser answers the full path.
    PushDialogSetText(kOpenFileNameEdit, "other.ind");
    PushDialogPress(IDOK);
    QMCString chosen;
    // The filter is pairs split by '|', and the answer joins the starting folder with the typed
    // name.
    EXPECT_EQ(ChooseFile(chosen, "E:\\else", "Browser", "Programs (*.ind)|*.ind|"), 1);
    EXPECT_STREQ(chosen.CStr(), "E:\\else\\other.ind");
}

using DataPathChooser = FolderTest;

// Writes each list or combo item as "text|low word|high word" of its item data, so whole lists can
// be compared as strings.
std::vector<std::string> ListItems(HWND list, bool combo) {
    std::vector<std::string> out;
    const LRESULT n = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[128];
        SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const auto data = static_cast<std::uintptr_t>(
            SendMessageA(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        out.push_back(std::string(text) + "|" + std::to_string(LOWORD(data)) + "|" + std::to_string(HIWORD(data)));
    }
    return out;
}

TEST_F(DataPathChooser, ChoosingADirectoryWritesItAsTheDataPath) {
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\data"));
    std::vector<std::string> drives, before, after;
    PushDialogCall([&](HWND dialog) {
        drives = ListItems(GetDlgItem(dialog, kChooserDriveCombo), true);
        before = ListItems(GetDlgItem(dialog, kChooserDirectoryList), false);
        headless::PumpMessages();
        Shot("pw_datapath_chooser.png");
    });
    PushDialogSelect(kChooserDirectoryList, 2);  // "pics"
    PushDialogCall([&](HWND dialog) { after = ListItems(GetDlgItem(dialog, kChooserDirectoryList), false); });
    PushDialogPress(IDOK);
    // The answer 5 is the number _getdrive uses for drive E.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kDirectoryChooserDialog), nullptr, DataPathDialogProc, 7), 5);
    // Fixed drives show their label: eight characters, and what follows a dot.
    EXPECT_EQ(drives, (std::vector<std::string>{"c:  |2|3", "e:  abcdefghijk|4|3"}));
    // The low word is the depth below the root; the high word is 1011 for an ancestor, 1012 for
    // the current directory and 1010 for a subdirectory.
    EXPECT_EQ(before, (std::vector<std::string>{"e:\\|0|1011", "data|1|1012", "pics|2|1010", "sounds|2|1010"}));
    // After moving into "pics" its sibling "sounds" leaves the list, since only the path down to
    // the current directory and its subdirectories show.
    EXPECT_EQ(after, (std::vector<std::string>{"e:\\|0|1011", "data|1|1011", "pics|2|1012"}));
    EXPECT_STREQ(GetDataPath().CStr(), "E:\\data\\pics");
    EXPECT_NE(Ini().find("Data=E:\\data\\pics"), std::string::npos) << Ini();
}

TEST_F(DataPathChooser, AnAncestorAndTheRootCanBeChosenAndTheRootShowsOneItem) {
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\data\\pics"));
    std::vector<std::string> atRoot;
    // Choosing an ancestor makes it the working directory while the dialog stays open, as the
    // following call checks.
    PushDialogSelect(kChooserDirectoryList, 1);  // "data", an ancestor
    PushDialogCall([&](HWND) {
        char path[MAX_PATH];
        GetCurrentDirectoryA(sizeof path, path);
        EXPECT_STREQ(path, "E:\\data");
    });
    PushDialogSelect(kChooserDirectoryList, 0);  // the root
    PushDialogCall([&](HWND dialog) { atRoot = ListItems(GetDlgItem(dialog, kChooserDirectoryList), false); });
    PushDialogPress(IDCANCEL);
    // Cancel answers -1 even after the directory was changed inside the dialog.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kDirectoryChooserDialog), nullptr, DataPathDialogProc, 7), -1);
    ASSERT_FALSE(atRoot.empty());
    EXPECT_EQ(atRoot[0], "e:\\|0|1012");  // the root is the current directory
    EXPECT_EQ(atRoot.size(), 3u);         // and its subdirectories "data" and "else"; files do not show
    // Cancel left the data path as it was.
    EXPECT_STREQ(GetDataPath().CStr(), "C:\\OLD");
}

TEST_F(DataPathChooser, TheDriveComboChoosesByKeyboard) {
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\data"));
    std::vector<LRESULT> selections;
    std::vector<BOOL> dropped;
    PushDialogCall([&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, kChooserDriveCombo);
        SetFocus(combo);
        auto key = [&](UINT vk) {
            SendMessageA(combo, WM_KEYDOWN, vk, 0);
            selections.push_back(SendMessageA(combo, CB_GETCURSEL, 0, 0));
            dropped.push_back(static_cast<BOOL>(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)));
        };
        // Dropped: Up moves in the list, Escape closes it as it was; then
        // Up and Enter choose the drive above.
        for (UINT vk : {VK_F4, VK_UP, VK_ESCAPE, VK_F4, VK_UP, VK_RETURN}) key(vk);
    });
    PushDialogPress(IDOK);
    // The answer 3 is the drive number of C, and only the drive, "c:", becomes the data path.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kDriveChooserDialog), nullptr, DataPathDialogProc, 1), 3);
    EXPECT_EQ(selections, (std::vector<LRESULT>{1, 0, 1, 1, 0, 0}));
    EXPECT_EQ(dropped, (std::vector<BOOL>{TRUE, TRUE, FALSE, TRUE, TRUE, FALSE}));
    EXPECT_STREQ(GetDataPath().CStr(), "c:");
}

TEST_F(DataPathChooser, TheDriveDialogStoresOnlyTheDriveAndKeepsTheOldDriveWhenANewOneHasNoDisc) {
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\data"));
    // D is an empty CD-ROM drive, so the test can check what happens when the chosen drive has no
    // disc.
    SetDrive('D', "", DRIVE_CDROM, "", false);  // an empty CD-ROM drive
    std::string kept;
    PushDialogSelectText(kChooserDriveCombo, "d:");
    PushDialogCall([&](HWND dialog) {
        char text[64] = {};
        HWND combo = GetDlgItem(dialog, kChooserDriveCombo);
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageA(combo, CB_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(text));
        kept = text;
    });
    PushDialogPress(IDOK);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kDriveChooserDialog), nullptr, DataPathDialogProc, 1), 5);
    // Picking the empty drive leaves the combo on the old drive e:, and OK then stores that drive.
    EXPECT_EQ(kept.substr(0, 2), "e:");
    EXPECT_STREQ(GetDataPath().CStr(), "e:");
    // Cancel: -1, the data path and the current drive as they were.
    SetDriveReady('D', true);
    PushDialogSelectText(kChooserDriveCombo, "d:");
    PushDialogPress(IDCANCEL);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kDriveChooserDialog), nullptr, DataPathDialogProc, 1), -1);
    EXPECT_STREQ(GetDataPath().CStr(), "e:");
    EXPECT_EQ(_getdrive(), 5);
}

TEST_F(DataPathChooser, TheRepairConversationAsksThenTheChooserSetsTheNewPath) {
    const QMCFlag started = GetStartedFlag();
    // The check's questions are only asked with the started flag at 1; its old value is saved and
    // put back at the end.
    SetStartedFlag(1);
    ClearMessageBoxLog();
    WriteDataPath("E:\\NOWHERE");
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\data"));
    // "Your Data Path (...) may be invalid": Yes; the chooser: "sounds", OK.
    SetMessageBoxAnswers({IDYES});
    // The second argument names the dialog template "#1010" the queued action goes to, the
    // directory chooser the check opens.
    PushDialogSelectText(kChooserDirectoryList, "sounds", "#1010");
    PushDialogPress(IDOK, "#1010");
    // Yes at the "may be invalid" question opens the chooser; choosing "sounds" makes the check
    // answer 1 and write the new path to the INI.
    EXPECT_EQ(CheckDataPath(), 1);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("Your Data Path (E:\\NOWHERE) may be invalid"), std::string::npos);
    EXPECT_STREQ(GetDataPath().CStr(), "E:\\data\\sounds");
    EXPECT_NE(Ini().find("Data=E:\\data\\sounds"), std::string::npos) << Ini();
    // A cancelled chooser asks again; No ends the check without a change.
    ClearMessageBoxLog();
    WriteDataPath("E:\\NOWHERE");
    // Cancel in the chooser brings the question back a second time, and No then ends the check
    // with 0, so two message boxes are logged and the old path stays.
    SetMessageBoxAnswers({IDYES, IDNO});
    PushDialogPress(IDCANCEL, "#1010");
    EXPECT_EQ(CheckDataPath(), 0);
    EXPECT_EQ(GetMessageBoxLog().size(), 2u);
    EXPECT_STREQ(GetDataPath().CStr(), "E:\\NOWHERE");
    SetStartedFlag(started);
}

}  // namespace
