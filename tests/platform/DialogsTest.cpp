// Dialogs: templates, the modal loop answered by script, the keyboard,
// list and combo controls with LB_DIR listings, and the open-file chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backend.h"
#include "platform/caret.h"
#include "platform/commdlg.h"
#include "platform/current_drive.h"
#include "platform/dialog_template.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/support/Concat.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

std::vector<std::string> g_events;

LRESULT DriveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            g_events.push_back("init " + std::to_string(lParam));
            for (const char* t : {"a:  floppy", "c:  disk", "d:  cd"}) {
                SendDlgItemMessageA(dialog, 1100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
            }
            return TRUE;
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam), code = HIWORD(wParam);
            g_events.push_back("command " + std::to_string(id) + " " + std::to_string(code));
            if (id == IDOK) EndDialog(dialog, 100 + SendDlgItemMessageA(dialog, 1100, CB_GETCURSEL, 0, 0));
            if (id == IDCANCEL) EndDialog(dialog, -1);
            return TRUE;
        }
        case WM_DRAWITEM: g_events.push_back("draw"); return TRUE;
        default: return FALSE;
    }
}

class Dialogs : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_events.clear();
        dir_ = std::filesystem::temp_directory_path() / ("pw_dialogs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "sub" / "deeper");
        std::filesystem::create_directories(dir_ / "other");
        for (const char* f : {"a.dat", "b.dat", "c.txt"}) std::ofstream(dir_ / f) << "x";
        SetDrive('E', dir_.string(), DRIVE_FIXED, "TESTDISK");
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(sizeof cwd, cwd);
        cwd_ = cwd;
    }
    void TearDown() override {
        SetCurrentDirectoryA(cwd_.c_str());
        ResetDriveDirectories();
        ResetDrives();
        std::filesystem::remove_all(dir_);
        HeadlessTest::TearDown();
    }
    HWND Owner() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DlgOwner";
        RegisterClassA(&wc);
        return CreateWindowA("DlgOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    }
    std::filesystem::path dir_;
    std::string cwd_;
};

TEST_F(Dialogs, TemplatesParseAndBadOnesAreRefusedWithTheirLine) {
    const char good[] =
        "# comment\n"
        "DIALOG 200 100 \"Title \\\"q\\\"\" caption sysmenu modalframe center\n"
        "STATIC 5 1 2 3 4 \"Line\\nTwo\" center\n"
        "ICON 6 0 0 32 32 1900\n"
        "BUTTON 1 10 10 50 20 \"OK\" default\n"
        "LISTBOX 7 0 0 10 10 ownerdraw notify hidden\n";
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(good, sizeof good - 1, &t, &error)) << error;
    EXPECT_EQ(t.caption, "Title \"q\"");
    EXPECT_EQ(t.width, 200);
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].text, "Line\nTwo");
    EXPECT_EQ(t.items[0].style & 0xF, SS_CENTER);
    EXPECT_EQ(t.items[1].style & 0xF, SS_ICON);
    EXPECT_EQ(t.items[2].style & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(t.items[3].style & WS_VISIBLE, 0u);
    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {
        {"", "line 0"},
        {"STATIC 1 0 0 1 1 \"x\"\n", "line 1"},
        {"DIALOG 10 10 \"x\n", "line 1"},
        {"DIALOG 10 10\nWIDGET 1 0 0 1 1\n", "line 2"},
        {"DIALOG 10 10\nBUTTON 1 0 zero 1 1\n", "line 2"},
        {"DIALOG 10 10\nBUTTON 1 0 0 -5 1\n", "line 2"},
        {"DIALOG 100000 10\n", "line 1"},
        {"DIALOG 10 10\nDIALOG 10 10\n", "line 2"},
        {"DIALOG 10 10\nBUTTON 1 0 0 1\n", "line 2"},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(ParseDialogTemplate(b.text, std::strlen(b.text), &t, &error)) << b.text;
        EXPECT_NE(error.find(b.why), std::string::npos) << b.text << " -> " << error;
    }
    EXPECT_EQ(DialogBoxParamA(nullptr, "NOSUCHDIALOG", nullptr, DriveDialogProc, 0), -1);
}

TEST_F(Dialogs, AModalDialogRunsItsScriptAndGivesTheOwnerBack) {
    HWND owner = Owner();
    PushDialogSelect(1100, 2, "#1107");
    PushDialogCall([owner](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(owner));  // disabled while the dialog runs
        EXPECT_EQ(GetParent(dialog), owner);
        EXPECT_EQ(GetActiveWindow(), dialog);
    });
    PushDialogPress(IDOK);
    const INT_PTR r = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), owner, DriveDialogProc, 42);
    EXPECT_EQ(r, 102);
    std::vector<std::string> expected{"init 42", "command 1100 1", "command 1100 9", "command 1 0"};
    std::vector<std::string> commands;
    for (const auto& e : g_events) {
        if (e != "draw") commands.push_back(e);
    }
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(PendingDialogActions(), 0u);
    ASSERT_EQ(GetDialogLog().size(), 1u);
    EXPECT_EQ(GetDialogLog()[0], "#1107");
    // The dialog is gone.
    EXPECT_EQ(FindWindowA("PwDialog", nullptr), nullptr);
}

TEST_F(Dialogs, AnUnscriptedDialogIsCancelledAndActionsForOtherDialogsWait) {
    PushDialogPress(IDOK, "#1010");
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0), -1);
    EXPECT_EQ(g_events.back(), "command 2 0");
    EXPECT_EQ(PendingDialogActions(), 1u);
}

LRESULT CdTextDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) SetWindowTextA(GetDlgItem(dialog, 4007), "Drive D:\\DATA on Volume MYTITLE\nSample title");
    return 0;
}

TEST_F(Dialogs, AHeadlessRunWritesEveryModalDialogToStandardError) {
    SetReportOnStandardError(true);
    testing::internal::CaptureStderr();
    PushDialogSelect(1100, 1, "#1107");
    PushDialogPress(IDOK);
    DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    // The wrong-disc dialog's texts, the one its procedure fills in too,
    // keep their line breaks.
    DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1106), nullptr, CdTextDialogProc, 0);
    SetReportOnStandardError(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pw32: dialog #1107 ended with 101: \"Choose a new drive\": Please select a new drive\n"
              "pw32: dialog #1107 ended with -1: \"Choose a new drive\": Please select a new drive\n"
              "pw32: dialog #1106 ended with 2: \"CD Error\": The application was unable to find the correct CD.\n"
              "\n"
              "    Please insert the right CD or choose another drive\n"
              "    Drive D:\\DATA on Volume MYTITLE\n"
              "    Sample title\n");
}

LRESULT AboutTextDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) SetWindowTextA(GetDlgItem(dialog, 6001), "Copyright \xA9 1996 QM\n&& its licensors");
    return 0;
}

// On standard error a dialog's texts read as the user sees them, in UTF-8:
// the code page's (c) sign as UTF-8, "&&" as one ampersand, the '&' that
// underlines a letter ("&Printer:") left out; a box's text alike.
TEST_F(Dialogs, TheReportOnStandardErrorIsTheTextAsShownInUtf8) {
    SetReportOnStandardError(true);
    testing::internal::CaptureStderr();
    DialogBoxParamA(nullptr, MAKEINTRESOURCEA(3011), nullptr, AboutTextDialogProc, 0);
    DialogBoxParamA(nullptr, "PWPRINT", nullptr, nullptr, 0);
    MessageBoxA(nullptr, "\xA9 1996 QM && co", "\xC0 propos", MB_OK);
    SetReportOnStandardError(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pw32: dialog #3011 ended with 2: \"About\": Copyright \xC2\xA9 1996 QM\n"
              "    & its licensors\n"
              "pw32: dialog PWPRINT ended with 2: \"Print\": Printer:\n"
              "pw32: message box \"\xC3\x80 propos\": \xC2\xA9 1996 QM && co [answered OK]\n");
}

TEST_F(Dialogs, TheEnvironmentScriptsWholeProgramRuns) {
    ::setenv("PW_DIALOG_ACTIONS", "bogus:1;pick:1100:D@#1107;press:1@#1107", 1);
    const INT_PTR r = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ::unsetenv("PW_DIALOG_ACTIONS");
    EXPECT_EQ(r, 102);  // "d:  cd"
    EXPECT_EQ(PendingDialogActions(), 0u);
}

TEST_F(Dialogs, AProgramThatAsksForEverWithoutAnswersFailsClearly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetUnansweredDialogLimit(5);
            for (int i = 0; i < 10; ++i) DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "cancelled 5 times");
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscapeCancels) {
    headless::InjectKey(VK_RETURN);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0), 99);  // no selection: 100 + -1
    g_events.clear();
    headless::InjectKey(VK_DOWN);  // the combo has the focus: the next item
    headless::InjectKey(VK_ESCAPE);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0), -1);
    std::vector<std::string> expected{"init 0", "command 1100 1", "command 1100 9", "command 2 0"};
    std::vector<std::string> commands;
    for (const auto& e : g_events) {
        if (e != "draw") commands.push_back(e);
    }
    EXPECT_EQ(commands, expected);
}

TEST_F(Dialogs, TheComboDropsDownItsListAndAClickChoosesAnItem) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, 1100);
    RECT r;
    GetWindowRect(combo, &r);
    g_events.clear();
    headless::InjectClick(r.left + 10, r.top + 5);
    headless::PumpMessages();
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(std::find(g_events.begin(), g_events.end(), "draw") != g_events.end());  // owner-drawn items
    const LRESULT h = SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);
    headless::InjectClick(r.left + 10, r.bottom + 1 + static_cast<int>(h) + 2);  // the second item
    headless::PumpMessages();
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(std::find(g_events.begin(), g_events.end(), "command 1100 9") != g_events.end());
    DestroyWindow(dialog);
}

TEST_F(Dialogs, TheComboKeyboardStepsDropsChoosesAndCancels) {
    // Closed, Down selects the first drive; F4 drops the list, Down moves
    // in it, Escape closes it with the selection it had; F4, two Downs and
    // Enter choose the third; closed, Up steps back; Enter is then the
    // dialog's OK.
    for (UINT vk : {VK_DOWN, VK_F4, VK_DOWN, VK_ESCAPE, VK_F4, VK_DOWN, VK_DOWN, VK_RETURN, VK_UP, VK_RETURN})
        headless::InjectKey(vk);
    g_events.clear();
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0), 101);
    std::vector<std::string> commands;
    for (const auto& e : g_events) {
        if (e != "draw") commands.push_back(e);
    }
    const std::vector<std::string> expected{
        "init 0",
        "command 1100 1", "command 1100 9",                     // Down, closed
        "command 1100 7", "command 1100 8", "command 1100 10",  // dropped, Escape: closed up, cancelled
        "command 1100 7", "command 1100 8", "command 1100 1", "command 1100 9",  // dropped, Enter: chosen
        "command 1100 1", "command 1100 9",                     // Up, closed
        "command 1 0"};
    EXPECT_EQ(commands, expected);
}

TEST_F(Dialogs, TheDroppedListScrollsWithTheSelection) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, 1100);
    for (int i = 0; i < 12; ++i) {
        const std::string t = pwtest::Concat("x", i);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    RECT r;
    GetWindowRect(combo, &r);
    HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo);
    const LRESULT rows = 8;  // the list shows eight of the fifteen items
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageA(combo, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 14);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 15 - rows);
    SendMessageA(combo, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);
    for (int i = 0; i < 9; ++i) SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 9);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 9 - rows + 1);
    SendMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, ListBoxesListDirectoriesFilesAndDrives) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1102);
    auto items = [&] {
        std::vector<std::string> out;
        const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64];
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    };
    SendMessageA(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("E:\\*.*"));
    std::vector<std::string> dirs = items();
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, (std::vector<std::string>{"[other]", "[sub]"}));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("E:\\*.dat"));
    std::vector<std::string> files = items();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.dat", "b.dat"}));
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*"));
    EXPECT_EQ(items(), (std::vector<std::string>{"[-c-]", "[-e-]"}));
    // Item data, search and out-of-range answers.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[-E")), 1);
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 1, 0x50003), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 0x50003);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(-3), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    DestroyWindow(dialog);
}

// The list messages of a sorted list box: answers, errors out of range, the
// selection following its item as items come and go, and the view.
TEST_F(Dialogs, ListBoxMessagesKeepTheSelectionOnItsItemAndRefuseIndexesOutOfRange) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = CreateWindowA("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 100, 80, dialog, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    auto send = [&](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(list, message, wParam, lParam);
    };
    auto text = [](const char* t) { return reinterpret_cast<LPARAM>(t); };
    auto items = [&] {
        std::string out;
        for (LRESULT i = 0; i < send(LB_GETCOUNT); ++i) {
            char buffer[64] = {};
            send(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out += out.empty() ? "" : " ";
            out += buffer;
        }
        return out;
    };
    constexpr WPARAM kFromStart = static_cast<WPARAM>(-1);

    // Added items sort without regard to case; inserted ones go where asked.
    for (const char* t : {"delta", "Bravo", "charlie", "alpha"}) send(LB_ADDSTRING, 0, text(t));
    EXPECT_EQ(items(), "alpha Bravo charlie delta");
    EXPECT_EQ(send(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(LB_INSERTSTRING, 1, text("zulu")), 1);
    EXPECT_EQ(send(LB_INSERTSTRING, kFromStart, text("echo")), 5);
    EXPECT_EQ(send(LB_INSERTSTRING, 9, text("x")), LB_ERR);
    EXPECT_EQ(items(), "alpha zulu Bravo charlie delta echo");
    EXPECT_EQ(send(LB_GETCURSEL), 3);
    // Deleting ahead of the selection moves it up; deleting it clears it.
    EXPECT_EQ(send(LB_DELETESTRING, 0), 5);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    EXPECT_EQ(send(LB_DELETESTRING, 7), LB_ERR);
    EXPECT_EQ(send(LB_DELETESTRING, 2), 4);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(items(), "zulu Bravo delta echo");
    EXPECT_EQ(send(LB_GETTEXTLEN, 1), 5);
    char untouched[4] = "abc";
    EXPECT_EQ(send(LB_GETTEXT, 4, reinterpret_cast<LPARAM>(untouched)), LB_ERR);
    EXPECT_STREQ(untouched, "abc");

    // Searches: a prefix or the whole text without regard to case, from the
    // item after the start round to the start itself.
    EXPECT_EQ(send(LB_FINDSTRING, kFromStart, text("E")), 3);
    EXPECT_EQ(send(LB_FINDSTRING, 3, text("bra")), 1);
    EXPECT_EQ(send(LB_FINDSTRING, 1, text("bra")), 1);
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, kFromStart, text("del")), LB_ERR);
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, kFromStart, text("DELTA")), 2);
    EXPECT_EQ(send(LB_FINDSTRING, kFromStart, 0), LB_ERR);
    EXPECT_EQ(send(LB_SELECTSTRING, 0, text("nothing")), LB_ERR);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(LB_SELECTSTRING, 0, text("Z")), 0);
    EXPECT_EQ(send(LB_GETCURSEL), 0);
    // A start that is no item searches the whole list from its first item.
    for (WPARAM start : {WPARAM{4}, WPARAM{0x7FFFFFFF}, WPARAM{0x80000000}, WPARAM{0xFFFFFFFF}}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(send(LB_FINDSTRING, start, text("zu")), 0);
        EXPECT_EQ(send(LB_FINDSTRINGEXACT, start, text("echo")), 3);
    }

    // Item data, and the view: item height, top index and item rectangles.
    EXPECT_EQ(send(LB_SETITEMDATA, 3, 77), 0);
    EXPECT_EQ(send(LB_GETITEMDATA, 3), 77);
    EXPECT_EQ(send(LB_SETITEMDATA, 4, 77), LB_ERR);
    EXPECT_EQ(send(LB_SETITEMHEIGHT, 0, 300), 0);
    EXPECT_EQ(send(LB_GETITEMHEIGHT), 16);
    EXPECT_EQ(send(LB_SETITEMHEIGHT, 0, 20), 0);
    EXPECT_EQ(send(LB_GETITEMHEIGHT), 20);
    EXPECT_EQ(send(LB_RESETCONTENT), 0);
    EXPECT_EQ(send(LB_GETCOUNT), 0);
    EXPECT_EQ(send(LB_SETTOPINDEX, 0), 0);
    for (const char* t : {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"}) send(LB_ADDSTRING, 0, text(t));
    // Four rows show: a selection below them scrolls it into the last row,
    // one above them into the first.
    EXPECT_EQ(send(LB_SETCURSEL, 6), 6);
    EXPECT_EQ(send(LB_GETTOPINDEX), 3);
    EXPECT_EQ(send(LB_SETCURSEL, 1), 1);
    EXPECT_EQ(send(LB_GETTOPINDEX), 1);
    EXPECT_EQ(send(LB_SETTOPINDEX, 8), LB_ERR);
    EXPECT_EQ(send(LB_SETTOPINDEX, 7), 0);
    RECT r{};
    EXPECT_EQ(send(LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(send(LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(r.top, -40);
    EXPECT_EQ(send(LB_GETITEMRECT, 8, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    EXPECT_EQ(send(LB_GETITEMRECT, 7, 0), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, kFromStart), LB_ERR);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(LB_RESETCONTENT), 0);
    EXPECT_EQ(send(LB_GETTOPINDEX), 0);
    DestroyWindow(dialog);
}

// A combo box answers the combo messages with its list's; list messages
// sent to it are not its own.
// A list box with WS_VSCROLL shows a scroll bar while its items do not all
// fit: the arrows move the view a row, the track a page, the thumb drags
// it; presses on the bar select nothing, and the bar is drawn over the
// items' right edge.
TEST_F(Dialogs, AListBoxScrollBarMovesTheViewByRowPageAndThumb) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = CreateWindowA("ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 80, dialog, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    auto send = [&](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(list, message, wParam, lParam);
    };
    for (int i = 0; i < 20; ++i) send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item" + std::to_string(i)).c_str()));
    RECT r;
    GetWindowRect(list, &r);
    RECT client;
    GetClientRect(list, &client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int rows = client.bottom / static_cast<int>(send(LB_GETITEMHEIGHT));
    const int x = r.left + client.right - bar / 2;
    auto click = [&](int cx, int cy) {
        headless::InjectClick(cx, cy);
        headless::PumpMessages();
    };
    click(x, r.top + client.bottom - 2);  // the down arrow
    EXPECT_EQ(send(LB_GETTOPINDEX), 1);
    click(x, r.top + 2);  // the up arrow
    EXPECT_EQ(send(LB_GETTOPINDEX), 0);
    click(x, r.top + 2);  // no further
    EXPECT_EQ(send(LB_GETTOPINDEX), 0);
    click(x, r.top + client.bottom - bar - 2);  // the track below the thumb
    EXPECT_EQ(send(LB_GETTOPINDEX), rows);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);  // nothing selected by the bar
    // The thumb dragged to the bottom shows the last rows; back to the top.
    send(LB_SETTOPINDEX, 0);
    headless::PumpMessages();
    headless::InjectMousePress(x, r.top + bar + 2);
    headless::InjectMouseMove(x, r.bottom + 40);
    headless::InjectMouseRelease(x, r.bottom + 40);
    headless::PumpMessages();
    EXPECT_EQ(send(LB_GETTOPINDEX), 20 - rows);
    // A press on an item still selects it.
    click(r.left + 10, r.top + 2);
    EXPECT_EQ(send(LB_GETCURSEL), 20 - rows);
    // With every item fitting there is no bar: the right edge selects.
    for (int i = 19; i >= rows; --i) send(LB_DELETESTRING, static_cast<WPARAM>(i));
    send(LB_SETTOPINDEX, 0);
    headless::PumpMessages();
    click(x, r.top + 2);
    EXPECT_EQ(send(LB_GETCURSEL), 0);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, AComboAnswersItsOwnMessagesWithTheListsAndNotTheListMessages) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, 1100);
    auto send = [&](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(combo, message, wParam, lParam);
    };
    auto text = [](const char* t) { return reinterpret_cast<LPARAM>(t); };
    EXPECT_EQ(send(CB_GETCOUNT), 3);
    EXPECT_EQ(send(LB_GETCOUNT), 0);
    EXPECT_EQ(send(LB_ADDSTRING, 0, text("z:  net")), 0);
    EXPECT_EQ(send(CB_GETCOUNT), 3);
    EXPECT_EQ(send(CB_ADDSTRING, 0, text("b:  floppy")), 3);  // unsorted: at the end
    EXPECT_EQ(send(CB_INSERTSTRING, 0, text("e:  disk")), 0);
    EXPECT_EQ(send(CB_FINDSTRING, static_cast<WPARAM>(-1), text("C:")), 2);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("d:  CD")), 3);
    EXPECT_EQ(send(CB_SELECTSTRING, static_cast<WPARAM>(-1), text("b")), 4);
    EXPECT_EQ(send(CB_GETCURSEL), 4);
    EXPECT_EQ(send(CB_DELETESTRING, 0), 4);
    EXPECT_EQ(send(CB_GETCURSEL), 3);
    char buffer[32] = {};
    EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 10);
    EXPECT_STREQ(buffer, "b:  floppy");
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 0), 10);
    EXPECT_EQ(send(CB_SETITEMDATA, 1, 42), 0);
    EXPECT_EQ(send(CB_GETITEMDATA, 1), 42);
    EXPECT_EQ(send(CB_SETITEMHEIGHT, 0, 24), 0);
    EXPECT_EQ(send(CB_GETITEMHEIGHT), 24);
    EXPECT_EQ(send(CB_SETCURSEL, 9), CB_ERR);
    EXPECT_EQ(send(CB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(CB_RESETCONTENT), 0);
    EXPECT_EQ(send(CB_GETCOUNT), 0);
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    DestroyWindow(dialog);
}

// Reads the queue as a modeless dialog's program does: the dialog's keys
// (Tab) first, then the window the message is for.
void PumpDialog(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

std::vector<BYTE> ScreenPixels(const RECT& r) {
    std::vector<BYTE> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(GetScreen().Row(y)[x]);
    return out;
}

// The screen rectangle inside a window that one blink of the caret changes
// (empty when nothing blinks there); the caret ends as it was.
RECT BlinkingBox(HWND dialog, HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    const std::vector<BYTE> before = ScreenPixels(r);
    headless::AdvanceClock(GetCaretBlinkTime());
    PumpDialog(dialog);
    const std::vector<BYTE> after = ScreenPixels(r);
    RECT box{r.right, r.bottom, r.left, r.top};
    std::size_t i = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x, ++i) {
            if (before[i] == after[i]) continue;
            box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
        }
    }
    headless::AdvanceClock(GetCaretBlinkTime());
    PumpDialog(dialog);
    EXPECT_EQ(ScreenPixels(r), before) << "the caret blinks back";
    return box.left < box.right ? box : RECT{};
}

TEST_F(Dialogs, AnEditShowsABlinkingCaretAtItsInsertionPointWhileItHasTheFocus) {
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(1107), nullptr, DriveDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    auto edit = [&](int id, int y, int width) {
        return CreateWindowA("Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 12, y, width, 22, dialog,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    };
    HWND a = edit(200, 4, 150);  // over the dialog's own text: the edits come last in the tab order
    HWND b = edit(201, 72, 60);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    SetWindowTextA(a, "abc");
    PumpDialog(dialog);
    EXPECT_EQ(BlinkingBox(dialog, a).right, 0) << "no caret without the focus";

    // The caret is where GetCaretPos says, one pixel wide, blinking; the text
    // the caret stands after decides its column.
    SetFocus(a);
    PumpDialog(dialog);
    auto caretX = [&](HWND hwnd) {
        POINT p{};
        EXPECT_TRUE(GetCaretPos(&p));
        RECT box = BlinkingBox(dialog, hwnd);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        EXPECT_EQ(box.left, origin.x + p.x);
        EXPECT_EQ(box.top, origin.y + p.y);
        EXPECT_EQ(box.right - box.left, 1);
        EXPECT_GE(box.bottom - box.top, 8);
        return static_cast<int>(p.x);
    };
    auto text = [](HWND hwnd) {
        char buffer[64];
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        return std::string(buffer);
    };
    const int end3 = caretX(a);
    EXPECT_GT(end3, 3);  // after "abc"
    headless::InjectKey(VK_HOME);
    PumpDialog(dialog);
    EXPECT_EQ(caretX(a), 3);
    headless::InjectText("X");
    PumpDialog(dialog);
    EXPECT_EQ(text(a), "Xabc");
    const int afterX = caretX(a);
    EXPECT_GT(afterX, 3);
    headless::InjectKey(VK_RIGHT);
    headless::InjectKey(VK_DELETE);  // the "b"
    PumpDialog(dialog);
    EXPECT_EQ(text(a), "Xac");
    EXPECT_GT(caretX(a), afterX);
    headless::InjectKey(VK_LEFT);
    headless::InjectKey(VK_LEFT);
    headless::InjectKey(VK_LEFT);  // stops at the start
    headless::InjectKey(VK_BACK);  // nothing before the caret
    headless::InjectKey(VK_END);
    headless::InjectKey(VK_BACK);
    PumpDialog(dialog);
    EXPECT_EQ(text(a), "Xa");
    const int endXa = caretX(a);

    // Tab hands the caret to the next edit; its old one is gone, and back.
    headless::InjectKey(VK_TAB);
    PumpDialog(dialog);
    ASSERT_EQ(GetFocus(), b);
    EXPECT_EQ(BlinkingBox(dialog, a).right, 0);
    EXPECT_EQ(caretX(b), 3);
    // Typing past the box scrolls the text so the caret stays inside it.
    headless::InjectText("a long name that does not fit");
    PumpDialog(dialog);
    RECT client;
    GetClientRect(b, &client);
    const int scrolled = caretX(b);
    EXPECT_GT(scrolled, 3);
    EXPECT_LT(scrolled, client.right);
    headless::InjectKey(VK_HOME);
    PumpDialog(dialog);
    EXPECT_EQ(caretX(b), 3);
    headless::InjectKeyDown(VK_SHIFT);
    headless::InjectKey(VK_TAB);
    headless::InjectKeyUp(VK_SHIFT);
    PumpDialog(dialog);
    ASSERT_EQ(GetFocus(), a);
    EXPECT_EQ(BlinkingBox(dialog, b).right, 0);
    EXPECT_EQ(caretX(a), endXa);

    // A click puts the insertion point at the nearest character boundary.
    RECT ra;
    GetWindowRect(a, &ra);
    headless::InjectClick(ra.left + 1, ra.top + 5);
    PumpDialog(dialog);
    EXPECT_EQ(caretX(a), 3);
    headless::InjectClick(ra.left + endXa + 1, ra.top + 5);
    PumpDialog(dialog);
    EXPECT_EQ(caretX(a), endXa);
    // Repainting while the caret is on leaves one caret, not a trace.
    InvalidateRect(a, nullptr, TRUE);
    UpdateWindow(a);
    EXPECT_EQ(caretX(a), endXa);
    // A click elsewhere takes the focus and the caret with it.
    RECT rb;
    GetWindowRect(b, &rb);
    headless::InjectClick(rb.right - 2, rb.top + 5);
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(BlinkingBox(dialog, a).right, 0);
    POINT gone{};
    SetFocus(GetDlgItem(dialog, 1100));  // a control without a caret
    EXPECT_FALSE(GetCaretPos(&gone));
    SetFocus(b);
    DestroyWindow(dialog);
    EXPECT_FALSE(GetCaretPos(&gone));
}

TEST_F(Dialogs, TheOpenFileChooserAnswersAPathAndCancel) {
    char file[512] = "";
    char title[512] = "";
    const char filter[] = "Data Files(*.dat)\0*.dat\0All\0*.*\0";
    OPENFILENAMEA ofn;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = "E:\\";
    ofn.lpstrTitle = "Pick";
    PushDialogCall([](HWND dialog) {
        char text[64];
        GetWindowTextA(dialog, text, sizeof text);
        EXPECT_STREQ(text, "Pick");
        // The filter lists only the data files.
        EXPECT_EQ(SendDlgItemMessageA(dialog, kOpenFileList, LB_GETCOUNT, 0, 0), 2);
    });
    PushDialogSelect(kOpenFileList, 1);  // b.dat into the name box
    PushDialogPress(IDOK);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "E:\\b.dat");
    EXPECT_STREQ(title, "b.dat");
    EXPECT_EQ(ofn.nFileOffset, 3);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // A folder typed into the name box is entered; then a file in it.
    std::ofstream(dir_ / "sub" / "x.dat") << "y";
    PushDialogSetText(kOpenFileNameEdit, "sub");
    PushDialogPress(IDOK);
    PushDialogSetText(kOpenFileNameEdit, "X.DAT");
    PushDialogPress(IDOK);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "E:\\sub\\X.DAT");
    // Cancel answers 0 without an error.
    PushDialogPress(IDCANCEL);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // A buffer too small for the path is an error, not an overrun.
    char tiny[6] = "";
    ofn.lpstrFile = tiny;
    ofn.nMaxFile = sizeof tiny;
    PushDialogSetText(kOpenFileNameEdit, "a.dat");
    PushDialogPress(IDOK);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(Dialogs, CurrentDrivesKeepTheirDirectories) {
    ASSERT_TRUE(SetCurrentDirectoryA("E:\\sub"));
    EXPECT_EQ(_getdrive(), 5);
    EXPECT_EQ(_chdrive(3), 0);
    EXPECT_EQ(_getdrive(), 3);
    char dir[MAX_PATH];
    ASSERT_NE(_getdcwd(5, dir, sizeof dir), nullptr);
    EXPECT_STREQ(dir, "E:\\sub");
    EXPECT_EQ(_chdrive(5), 0);
    GetCurrentDirectoryA(sizeof dir, dir);
    EXPECT_STREQ(dir, "E:\\sub");
    SetDrive('F', "", DRIVE_CDROM, "", false);
    EXPECT_EQ(_chdrive(6), -1);   // no disc
    EXPECT_EQ(_chdrive(17), -1);  // no drive
    EXPECT_EQ(_getdcwd(6, dir, sizeof dir), nullptr);
    EXPECT_EQ(_getdrive(), 5);
}

}  // namespace
