// Start-up and shut-down of the title end to end on the headless backend,
// and the main window's answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/QMCApp.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCTitleApp.h"
#include "app/QMCTitleStartup.h"
#include "app/QMCWinMain.h"
#include "app/QMCWindowClass.h"
#include "core/QMCProfileSettings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/app/StartupSupport.h"

using namespace plat;

namespace {

// Installs TheTitleApp as the application for the real WinMain and puts the previous one back
// afterwards; the app's message record is cleared so a message left by an earlier test is not
// seen.
class TitleStartupTest : public pwtest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        saved_ = QMCApp::GetApp();
        QMCApp::SetApp(&TheTitleApp());
        GetAppMessageRecord() = MSG{};
    }
    void TearDown() override {
        QMCApp::SetApp(saved_);
        StartupTest::TearDown();
    }
    void GoodTitle() {
        WriteFile("cd/DATA/QMMMDAT.VER", pwtest::VersionFileBytes({"QMVRPLW", "10", "", "", "UK", "a", "b"}));
        WriteIni("Data=D:\\DATA", "D=cdrom,QMVRPLW,cd");
    }
    // Runs WinMain; `inside` is called once the loop waits, then the main
    // window is closed.
    int Run(const char* commandLine, std::function<void()> inside = nullptr) {
        // WinMain gets a writable, zero-terminated copy of the command line, since ReadStartIndex
        // lower-cases the line in place.
        std::string text(commandLine);
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back(0);
        int calls = 0;
        // The feeder is called when the loop waits; only the first call captures the main window,
        // frame and start index, runs `inside` and posts WM_CLOSE, returning true, while later
        // calls return false.
        headless::SetFeeder([&] {
            if (calls++ > 0) return false;
            mainSeen = QMCMainFrame::GetMainWindow();
            frameSeen = QMCMainFrame::Get();
            if (frameSeen != nullptr) startIndex = frameSeen->GetStartIndex();
            if (inside) inside();
            // When start-up ended before the main window existed nothing is posted.
            if (mainSeen != nullptr) PostMessageA(mainSeen, WM_CLOSE, 0, 0);
            return true;
        });
        return WinMain(nullptr, nullptr, buffer.data(), SW_SHOWNORMAL);
    }
    QMCApp* saved_ = nullptr;
    HWND mainSeen = nullptr;
    QMCMainFrame* frameSeen = nullptr;
    std::int32_t startIndex = 0;
};

TEST_F(TitleStartupTest, StartsShowsTheSplashRunsAndEndsWhenTheMainWindowCloses) {
    GoodTitle();
    // The actions the media keep go before the players they point at.
    std::vector<int> playerListsGoneAtRelease;
    // Records how many media player lists were already destroyed when the media layer is released;
    // {0} below shows the release came before the single destruction.
    media.onRelease = [&] { playerListsGoneAtRelease.push_back(scripts.mediaPlayerListDestructions); };
    const DWORD before = GetTickCount();
    EXPECT_EQ(Run(""), 0);
    ASSERT_NE(mainSeen, nullptr);
    EXPECT_FALSE(IsWindow(mainSeen));
    EXPECT_EQ(startIndex, 1);
    EXPECT_TRUE(GetMessageBoxLog().empty());
    // The splash was shown for a second (when the program has its bitmap).
    if (FindResourceA(nullptr, MAKEINTRESOURCEA(1908), RT_BITMAP) != nullptr) {
        EXPECT_GE(GetTickCount() - before, 1000u);
    }
    // Shut-down took the frame away, and then the open media players once.
    EXPECT_EQ(QMCMainFrame::Get(), nullptr);
    EXPECT_EQ(QMCMainFrame::GetSplashWindow(), nullptr);
    EXPECT_EQ(scripts.mediaPlayerListDestructions, 1);
    EXPECT_EQ(playerListsGoneAtRelease, std::vector<int>{0});
}

TEST_F(TitleStartupTest, AsksForFileHandlesOnceTheDataIsFoundAndClosesHelpWithTheMainWindow) {
    // A failing data check ends start-up before the handles are asked for.
    WriteIni("Data=D:\\DATA");
    // Clearing the handle count and the shell log first lets this run's 0 and empty log show that
    // no request and no help call were made.
    SetHandleCount(0);
    ClearShellLog();
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(GetRequestedHandleCount(), 0u);
    EXPECT_TRUE(GetShellLog().empty());  // no main window, no help to close

    GoodTitle();
    // The help file is set while the loop runs, so closing the main window sends exactly one help
    // quit for it.
    EXPECT_EQ(Run("", [] { QMCMainFrame::Get()->SetHelpFile("ATLAS.HLP"); }), 0);
    EXPECT_EQ(GetRequestedHandleCount(), 50u);
    ASSERT_EQ(GetShellLog().size(), 1u);
    EXPECT_EQ(GetShellLog()[0].operation, "help");
    EXPECT_EQ(GetShellLog()[0].file, "ATLAS.HLP");
    EXPECT_EQ(GetShellLog()[0].parameters, std::to_string(HELP_QUIT));
    // No help engine: quitting succeeds with nothing to close, showing help fails.
    EXPECT_TRUE(WinHelpA(nullptr, "ATLAS.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(WinHelpA(nullptr, "ATLAS.HLP", HELP_CONTENTS, 0));
    ClearShellLog();
}

TEST_F(TitleStartupTest, AStartIndexAboveOneShowsNoSplash) {
    GoodTitle();
    const DWORD before = GetTickCount();
    EXPECT_EQ(Run("/START=2"), 0);
    EXPECT_EQ(startIndex, 2);
    // Under a second elapsed shows the splash delay was skipped for index 2.
    EXPECT_LT(GetTickCount() - before, 1000u);
}

// Traced cases: blanks or tabs after "=" are skipped, the number stops at the first non-digit ("
// /other", "/x", "\z"), no digits or 0 give 1, a negative number is kept as -3, and a value past
// the int range clamps to 2147483647.
TEST_F(TitleStartupTest, TheStartSwitchCases) {
    struct Case {
        const char* line;
        std::int32_t index;
    } cases[] = {
        {"/start=12", 12}, {"/START=12", 12}, {"/start= 7 /other", 7}, {"/start=\t7/x", 7},
        {"/start=abc", 1}, {"", 1},           {"/start=0", 1},         {"x /start=-3", -3},
        {"/start=5\\z", 5},        {"/start=99999999999999999999", 2147483647},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.line, c.line + std::strlen(c.line) + 1);
        EXPECT_EQ(ReadStartIndex(buffer.data()), c.index) << c.line;
    }
    char line[] = "/Start=3 /OTHER";
    ReadStartIndex(line);
    EXPECT_STREQ(line, "/start=3 /other");  // lower-cased in place
}

// The ini gives no drives, so no main window or frame is made and exactly one message box appears,
// its text led by the error id in brackets.
TEST_F(TitleStartupTest, AFailingDataCheckShowsItsMessageAndEndsCleanly) {
    // No CD-ROM drive anywhere.
    WriteIni("Data=D:\\DATA");
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(mainSeen, nullptr);
    EXPECT_EQ(QMCMainFrame::Get(), nullptr);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_EQ(GetMessageBoxLog()[0].text,
              "[1084]: The application cannot find any CD-ROM drives. \nIf your CD is local, please make sure you "
              "have MSCDEX loaded.\nIf not, please check your network connections.");
}

// With NetWork=1 and drive N fixed, the run gets a main window and no box, although the folder
// holds no version file.
TEST_F(TitleStartupTest, NetworkModeSkipsTheCdCheck) {
    WriteFile("net/DATA/A.DIB", "x");
    WriteIni("NetWork=1\r\nData=N:\\DATA", "N=fixed,,net");
    EXPECT_EQ(Run(""), 0);
    EXPECT_NE(mainSeen, nullptr);
    EXPECT_TRUE(GetMessageBoxLog().empty());
}

TEST_F(TitleStartupTest, TooLittleMemoryAsksAndStartsAfterIgnore) {
    GoodTitle();
    MEMORYSTATUS small;
    small.dwTotalPhys = 1024 * 1024;  // 1024k, below the 2500k minimum
    small.dwAvailPhys = small.dwTotalPhys;
    SetMemoryStatusOverride(&small);
    // The queued IDIGNORE answers the memory box, which is the first in the log, and start-up goes
    // on to the main window.
    SetMessageBoxAnswers({IDIGNORE});
    EXPECT_EQ(Run(""), 0);
    ASSERT_GE(GetMessageBoxLog().size(), 1u);
    EXPECT_NE(GetMessageBoxLog()[0].text.find("This program needs at least"), std::string::npos);
    EXPECT_NE(mainSeen, nullptr);
}

TEST_F(TitleStartupTest, FailedSoundSetUpEndsBeforeTheMainWindowAndExitDeletesTheFrame) {
    GoodTitle();
    // With the fake's sound opens at zero the run ends without a main window, and no frame is left
    // afterwards.
    media.soundOpens = 0;
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(mainSeen, nullptr);
    EXPECT_EQ(QMCMainFrame::Get(), nullptr);
}

TEST_F(TitleStartupTest, AFailingFrameStartUpDeletesTheFrameAtOnce) {
    GoodTitle();
    // With the fake's page loads at zero, both the frame and the splash window are gone by the
    // time WinMain returns.
    pageData.loads = 0;
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(QMCMainFrame::Get(), nullptr);
    EXPECT_EQ(QMCMainFrame::GetSplashWindow(), nullptr);
}

// From the table, only 16 colours at 4 bits and 4 planes at 1 bit warn; 2 colours, 20 colours at 4
// bits, and -1 colours at 8, 16, 24 or 32 bits do not.
TEST_F(TitleStartupTest, DisplayColourRule) {
    struct Case {
        int numColours, planes, bits;
        bool warns;
    } cases[] = {
        {16, 1, 4, true},  {2, 1, 1, false},   {-1, 1, 8, false}, {20, 1, 4, false},
        {-1, 1, 32, false}, {-1, 1, 24, false}, {-1, 4, 1, true},  {-1, 1, 16, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayWarnsColours(c.numColours, c.planes, c.bits), c.warns)
            << c.numColours << " " << c.planes << " " << c.bits;
    }
}

TEST_F(TitleStartupTest, TheMainWindowsAnswers) {
    GoodTitle();
    std::vector<std::string> seen;
    // One page in every window: it records keys and mouse messages and lets
    // the main window close.
    struct OnePage : pwtest::FakePageWindows {
        // Answers 0 for every key, recording its code, function-key number and interim flag.
        QMCFlag Key(QMCPageWindow*, QMCKeyMessage& k) override {
            keys.push_back(k.m_KeyCode);
            functionKeys.push_back(k.m_FunctionKey);
            interims.push_back(k.m_Interim);
            return 0;
        }
        void Redraw(QMCPageWindow*) override {
            PAINTSTRUCT ps;
            BeginPaint(QMCMainFrame::GetMainWindow(), &ps);
            EndPaint(QMCMainFrame::GetMainWindow(), &ps);
        }
        // Only the main page's close destroys the main window, which lets the run end.
        void Close(QMCPageWindow*, QMCFlag isMain) override {
            if (isMain) DestroyWindow(QMCMainFrame::GetMainWindow());
        }
        std::vector<int> keys, functionKeys, interims;
    } onePage;
    int pageStorage = 0;
    onePage.page = pwtest::PageToken(pageStorage);
    QMCServiceScope<QMCPageWindowService> registered(onePage);
    // The frame's queue only counts its runs.
    struct CountingQueue : QMCDeferredQueue {
        int runs = 0;
        void Run() override { ++runs; }
    };
    // A static object whose address is not the frame's queue; WM_USER with it, or with the plain
    // value 12345, must leave the count at 0.
    static QMCObject queue;
    Run("", [&] {
        auto* counting = new CountingQueue();
        QMCMainFrame::Get()->SetDeferredQueue(counting);
        // Held as a reference so each check reads the count as it stands after the messages before
        // it.
        const int& runs = counting->runs;
        HWND w = QMCMainFrame::GetMainWindow();
        // Keys: F10 as a function key with the real code passed on; a
        // letter; the IME interim flag on the character after message 268.
        SendMessageA(w, WM_KEYDOWN, 121, 0);
        SendMessageA(w, WM_KEYDOWN, 'A', 0);
        SendMessageA(w, 268, 0x82, 0);
        SendMessageA(w, WM_CHAR, 'x', 0);
        SendMessageA(w, WM_CHAR, 'y', 0);
        // WM_KEYUP and WM_ERASEBKGND each answer 1.
        EXPECT_EQ(SendMessageA(w, WM_KEYUP, 'A', 0), 1);
        EXPECT_EQ(SendMessageA(w, WM_ERASEBKGND, 0, 0), 1);
        // WM_USER runs the frame's own queue only.
        SendMessageA(w, WM_USER, 0, reinterpret_cast<LPARAM>(&queue));
        SendMessageA(w, WM_USER, 0, 12345);
        EXPECT_EQ(runs, 0);
        // Only the frame's own queue pointer in lParam runs the queue, once.
        SendMessageA(w, WM_USER, 0, reinterpret_cast<LPARAM>(QMCMainFrame::Get()->GetDeferredQueue()));
        EXPECT_EQ(runs, 1);
        // A double click: down and double click reach the page, the up is swallowed.
        SendMessageA(w, WM_LBUTTONDOWN, 0, 0);
        SendMessageA(w, WM_LBUTTONDBLCLK, 0, 0);
        SendMessageA(w, WM_LBUTTONUP, 0, 0);
        // Clicking into the inactive application: not delivered.
        SendMessageA(w, WM_ACTIVATEAPP, 0, 0);
        SendMessageA(w, WM_ACTIVATEAPP, 1, 0);
        SendMessageA(w, WM_LBUTTONDOWN, 0, 0);
        SendMessageA(w, WM_LBUTTONUP, 0, 0);
        SendMessageA(w, WM_LBUTTONDOWN, 0, 0);
    });
    // Each of the five key messages reached the page once; the function-key number is set only for
    // the first, and the interim flag only on 'x'.
    EXPECT_EQ(onePage.keys, (std::vector<int>{121, 'A', 0x82, 'x', 'y'}));
    EXPECT_EQ(onePage.functionKeys, (std::vector<int>{10, 0, 0, 0, 0}));
    EXPECT_EQ(onePage.interims, (std::vector<int>{0, 0, 0, 1, 0}));
    std::vector<UINT> mouse;
    for (const auto& call : onePage.mouse) mouse.push_back(call.message);
    EXPECT_EQ(mouse, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

// m_KeyDown is set for WM_KEYDOWN, WM_SYSKEYDOWN and message 268 but not for WM_CHAR; the lParam
// is kept as given.
TEST_F(TitleStartupTest, KeyRecordFlags) {
    const QMCKeyMessage down(WM_KEYDOWN, 121, 5);
    EXPECT_EQ(down.m_KeyDown, 1);
    EXPECT_EQ(down.m_LParam, 5);
    EXPECT_EQ(QMCKeyMessage(WM_CHAR, 'a', 0).m_KeyDown, 0);
    EXPECT_EQ(QMCKeyMessage(268, 'a', 0).m_KeyDown, 1);
    EXPECT_EQ(QMCKeyMessage(WM_SYSKEYDOWN, 'a', 0).m_KeyDown, 1);
}

// With a busy period from 100 to 200, only a time inside it fails; after these calls m_BusyStart
// reads 0.
TEST_F(TitleStartupTest, BusyFilterDropsClicksMadeWhileBusy) {
    QMCTitleFrame frame;
    QMCMainFrame::Set(&frame);
    frame.m_BusyStart = 100;
    frame.m_BusyEnd = 200;
    EXPECT_FALSE(PassesBusyFilter(150));  // made while busy
    EXPECT_TRUE(PassesBusyFilter(250));   // after
    EXPECT_TRUE(PassesBusyFilter(50));    // before the busy period: passes
    EXPECT_EQ(frame.m_BusyStart, 0u);
    QMCMainFrame::Set(nullptr);
}

}  // namespace

namespace {

// Drives QMCTitleFrame::Startup directly, with the main window class registered by hand, then
// checks the splash window's size, place and drawn colour.
TEST_F(TitleStartupTest, TheFrameStartUpCentresTheSplashAndDrawsIt) {
    GoodTitle();
    WNDCLASSA wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "QMZuvav";
    RegisterClassA(&wc);
    auto* frame = new QMCTitleFrame();
    QMCMainFrame::Set(frame);
    const DWORD before = GetTickCount();
    ASSERT_EQ(frame->Startup(), 1);
    HWND splash = QMCMainFrame::GetSplashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_GE(GetTickCount() - before, 1000u);
    // Both windows are made through the class registry: each carries its
    // window object.
    EXPECT_NE(QMCWindowObject::FromWindow(splash), nullptr);
    EXPECT_NE(QMCWindowObject::FromWindow(QMCMainFrame::GetMainWindow()), nullptr);
    RECT r{};
    GetWindowRect(splash, &r);
    // The left edge centres the 320-wide splash on a 640-wide screen: (640 - 320) / 2 = 160.
    EXPECT_EQ(r.left, SplashOrigin(640, r.right - r.left));
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 200);
    // The picture is on the screen: its frame is not black.
    const Screen& screen = GetScreen();
    // Reads the palette index one pixel inside the splash's top-left corner and looks it up in the
    // screen palette; a black pixel (red plus green 0) fails the check.
    const BYTE frameIndex = screen.Row(r.top + 1)[r.left + 1];
    const PALETTEENTRY& colour = screen.palette[frameIndex];
    EXPECT_GT(colour.peRed + colour.peGreen, 200) << int(frameIndex);
    // Setting FW2_SPLASH_PNG saves the screen to that path for a look by eye.
    if (const char* out = std::getenv("FW2_SPLASH_PNG")) SaveScreenPng(screen, out);
    QMCMainFrame::DestroySplashWindow();
    EXPECT_FALSE(IsWindow(splash));
    // Odd and negative differences round toward minus infinity.
    EXPECT_EQ(SplashOrigin(640, 643), -2);
    EXPECT_EQ(SplashOrigin(640, 321), 159);
    // WindowOrigin gives 0 when the window is as tall as the screen or taller (500 gives 0, not
    // -10); 400 gives (480 - 400) / 2 = 40.
    EXPECT_EQ(WindowOrigin(480, 480), 0);
    EXPECT_EQ(WindowOrigin(480, 500), 0);
    EXPECT_EQ(WindowOrigin(480, 400), 40);
}

}  // namespace

namespace {

// With the window manager's services: window objects, the system menu and
// the about box.
TEST_F(TitleStartupTest, TheSystemMenuOpensTheAboutBoxWithTheVersionBlock) {
    // The platform's dialog runner replaces the scripted one so the about box is real; the
    // fixture's TearDown restores the runner saved in SetUp.
    SetDialogRunner(RunPlatformDialog);  // the real about box
    GoodTitle();
    std::string aboutText;
    int items = -1;
    char lastItem[64] = {};
    const int code = Run("", [&] {
        HWND main = QMCMainFrame::GetMainWindow();
        HMENU menu = GetSystemMenu(main, FALSE);
        items = GetMenuItemCount(menu);
        GetMenuStringA(menu, 1904, lastItem, sizeof lastItem, MF_BYCOMMAND);
        // The call reading item 6001's text and the press of button 1 are queued for template
        // "#3011" before WM_SYSCOMMAND 1904 opens the box.
        PushDialogCall(
            [&](HWND dialog) {
                char text[512] = {};
                GetWindowTextA(GetDlgItem(dialog, 6001), text, sizeof text);
                aboutText = text;
            },
            "#3011");
        PushDialogPress(1, "#3011");
        EXPECT_EQ(SendMessageA(main, WM_SYSCOMMAND, 1904, 0), 1);
    });
    EXPECT_EQ(code, 0);
    EXPECT_GE(items, 4);
    EXPECT_STREQ(lastItem, "&About ...");
    EXPECT_NE(aboutText.find("Version"), std::string::npos) << aboutText;
    EXPECT_NE(aboutText.find("(32 bit)"), std::string::npos) << aboutText;
    EXPECT_TRUE(GetMessageBoxLog().empty());
}

}  // namespace
