// The main window procedure's answers, on a bare main frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCCursorTable.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCMenuCommandService.h"
#include "core/QMCMemoryGuard.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/app/FakeAction.h"
#include "tests/app/StartupSupport.h"
#include "tests/support/FakeServices.h"

using namespace plat;

namespace {

// Drives MainWindowProc through headless windows and checks how it answers keyboard, mouse, timer,
// palette, memory, drag, activation and close messages, and what it passes on to the frame and to
// the faked page, script, caret and menu services. Each test gets a main window of a recording
// class and a popup owned by that main window of a plain class. The frame is installed as the main
// frame and the main window is registered. The recording procedure logs each WM_SYSCOMMAND here
// before passing it on, which shows when a popup's request reached the main window. TwoPagesTest
// gives each window a page of its own, so activation can move between them.
std::vector<WPARAM> g_MainSysCommands;
// Gives the page token set in SetUp something to point at; the tests use nothing else of it.
int g_PageStorage = 0;

// Logs only WM_SYSCOMMAND, then hands every message to MainWindowProc, so the main window answers
// just as an unwrapped one would.
LRESULT RecordingMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) g_MainSysCommands.push_back(wParam);
    return MainWindowProc(hwnd, message, wParam, lParam);
}

class MainWindowProcTest : public pwtest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // The vector is global and outlives each fixture, so the commands recorded by an earlier
        // test are cleared first.
        g_MainSysCommands.clear();
        WNDCLASSA wc;
        wc.lpfnWndProc = MainWindowProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = "QMZuvav";
        RegisterClassA(&wc);
        WNDCLASSA mc;
        mc.lpfnWndProc = RecordingMainProc;
        mc.cbWndExtra = 4;
        mc.lpszClassName = "MainTest";
        RegisterClassA(&mc);
        main = CreateWindowExA(0, "MainTest", "main", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        // The popup's owner is main, and the Alt+F4, drag and close tests rely on this when they
        // expect the popup's requests to arrive at the main window.
        popup = CreateWindowExA(0, "QMZuvav", "popup", WS_POPUP, 10, 10, 100, 100, main, nullptr, nullptr, nullptr);
        QMCMainFrame::SetMainWindow(main);
        QMCMainFrame::Set(&frame);
        pages.page = pwtest::PageToken(g_PageStorage);
    }
    void TearDown() override {
        // Unregisters the frame and the window before the fixture's frame member is destroyed, so
        // a later message cannot reach a destroyed frame.
        QMCMainFrame::Set(nullptr);
        QMCMainFrame::SetMainWindow(nullptr);
        StartupTest::TearDown();
    }
    QMCTitleFrame frame;
    HWND main = nullptr;
    HWND popup = nullptr;
};

TEST_F(MainWindowProcTest, AltF4OnAPopupAsksTheMainWindowToClose) {
    // 0x73 is the F4 key code and bit 29 of lParam is the Alt context bit; the popup answers 0 and
    // sends SC_CLOSE to the main window instead of closing itself.
    EXPECT_EQ(SendMessageA(popup, WM_SYSKEYDOWN, 0x73, 1 << 29), 0);
    ASSERT_EQ(g_MainSysCommands.size(), 1u);
    EXPECT_EQ(g_MainSysCommands[0], SC_CLOSE);
}

TEST_F(MainWindowProcTest, ClicksWhileBusyAreDroppedAndOpeningAPostedPageClearsTheBusyState) {
    frame.SetBusy();
    SendMessageA(main, WM_LBUTTONDOWN, 0, 0);
    SendMessageA(main, WM_LBUTTONUP, 0, 0);
    SendMessageA(main, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(pages.mouse.empty());
    // WM_USER+1 drops waiting mouse messages, clears the busy state and opens.
    PostMessageA(main, WM_LBUTTONDOWN, 0, 0);
    SendMessageA(main, kWmOpenPosted, 0, 5);
    EXPECT_EQ(frame.IsBusy(), 0);
    EXPECT_EQ(pages.openedPosts, std::vector<LPARAM>{5});
    // Pumping would deliver the posted press if it were still queued; pages.mouse staying empty
    // shows that it was removed.
    headless::PumpMessages();
    EXPECT_TRUE(pages.mouse.empty());
    // With the busy state cleared, a sent move reaches the page again.
    SendMessageA(main, WM_MOUSEMOVE, 0, 0);
    ASSERT_EQ(pages.mouse.size(), 1u);
    EXPECT_EQ(pages.mouse[0].message, static_cast<UINT>(WM_MOUSEMOVE));
}

// WM_USER runs the queue its lParam names, whichever queue it is; a value
// that names no queue alive, or a queue that went, runs nothing.
TEST_F(MainWindowProcTest, ARunRequestRunsTheQueueItNamesWhileThatQueueIsAlive) {
    pwtest::Log log;
    pwtest::FakeEventScripts scripts;
    const QMCServiceScope<QMCEventScriptService> scriptsScope{scripts};
    QMCDeferredQueue first;
    auto* second = new QMCDeferredQueue();
    const auto queued = [&log](QMCDeferredQueue& queue, const char* name) {
        auto* action = new pwtest::FakeAction(log, name);
        action->SetQueueOwned(1);
        queue.Enqueue(action);
    };
    queued(*second, "second");
    queued(first, "first");
    // Each run request below answers 1, whether it names a live queue, a stray value or a deleted
    // queue, so only the log shows what actually ran.
    EXPECT_EQ(SendMessageA(main, WM_USER, 0, reinterpret_cast<LPARAM>(second)), 1);
    EXPECT_EQ(log.Joined(), "second");
    // 12345 names no queue, so nothing runs and the log still holds only "second".
    EXPECT_EQ(SendMessageA(main, WM_USER, 0, 12345), 1);
    const LPARAM gone = reinterpret_cast<LPARAM>(second);
    delete second;
    // The address was a live queue a moment ago, but once that queue is deleted a request naming
    // it runs nothing.
    EXPECT_EQ(SendMessageA(main, WM_USER, 0, gone), 1);
    EXPECT_EQ(log.Joined(), "second");
    EXPECT_EQ(SendMessageA(main, WM_USER, 0, reinterpret_cast<LPARAM>(&first)), 1);
    EXPECT_EQ(log.Joined(), "second first");
}

TEST_F(MainWindowProcTest, OwnPaletteChangesAreIgnoredAndTimersReachTheFrame) {
    // A palette change from main itself and one from its popup both answer 0.
    EXPECT_EQ(SendMessageA(main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(main), 0), 0);
    EXPECT_EQ(SendMessageA(main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(popup), 0), 0);
    // A timer message reaches the frame and answers 1.
    EXPECT_EQ(SendMessageA(main, WM_TIMER, 3, 0), 1);
    // A non-client double click sets swallowNextUp, so the next non-client release is absorbed
    // once and the flag clears again.
    EXPECT_EQ(SendMessageA(main, WM_NCLBUTTONDBLCLK, 0, 0), 1);
    EXPECT_EQ(GetMainWindowState().swallowNextUp, 1);
    EXPECT_EQ(SendMessageA(main, WM_NCLBUTTONUP, 0, 0), 1);  // swallowed
    EXPECT_EQ(GetMainWindowState().swallowNextUp, 0);
}

TEST_F(MainWindowProcTest, LowMemoryCleanUpRunsAtMostEveryThirtySeconds) {
    InstallMemoryGuard();
    headless::SetClock(40000);
    SendMessageA(main, 65, 0, 0);
    EXPECT_EQ(GetMessageBoxLog().size(), 1u);
    // 10000 ms after the first box is inside the thirty-second window, so no second box appears.
    headless::AdvanceClock(10000);
    SendMessageA(main, 65, 0, 0);
    EXPECT_EQ(GetMessageBoxLog().size(), 1u);
    // 21000 ms more makes 31000 ms since the first box, past the window; with the guard installed
    // again, the next request shows a second box.
    headless::AdvanceClock(21000);
    InstallMemoryGuard();
    SendMessageA(main, 65, 0, 0);
    EXPECT_EQ(GetMessageBoxLog().size(), 2u);
    RemoveMemoryGuard();
}

TEST_F(MainWindowProcTest, DestroyingTheMainWindowEndsTheLoop) {
    // Destroying the main window posts WM_QUIT and clears the registered main window, which
    // together end the message loop.
    DestroyWindow(main);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(QMCMainFrame::GetMainWindow(), nullptr);
}

}  // namespace

namespace {

TEST_F(MainWindowProcTest, DraggingAPopupByItsCaptionMovesItOnceOnRelease) {
    pages.dragInset = 4;
    RECT before{};
    GetWindowRect(popup, &before);
    // The injected moves and release wait for the drag loop that the caption press starts; the
    // popup moves by the release point minus the press point, (60,35) minus (20,5), which gives
    // the 40 and 30 checked below.
    headless::InjectMouseMove(before.left + 40, before.top + 25);
    headless::InjectMouseMove(before.left + 60, before.top + 35);
    headless::InjectMouseRelease(before.left + 60, before.top + 35);
    const LPARAM press = MAKELPARAM(before.left + 20, before.top + 5);
    EXPECT_EQ(SendMessageA(popup, WM_NCLBUTTONDOWN, HTCAPTION, press), 0);
    RECT after{};
    GetWindowRect(popup, &after);
    EXPECT_EQ(pages.beginDrags, 1);
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 30);
    // Width unchanged: the drag moved the popup without resizing it.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

// Taken past the screen's edge and let go there, the caption stays under
// the screen's last point, where the user can take it again.
TEST_F(MainWindowProcTest, APopupDraggedByItsCaptionPastTheScreenKeepsItOnTheScreen) {
    pages.dragInset = 4;
    RECT before{};
    GetWindowRect(popup, &before);
    const POINT press{before.left + 20, before.top + 5};
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Released beyond the bottom-right corner, the drop point is held at (width-1, height-1), the
    // screen's last pixel, so the popup moves by that point minus the press point.
    headless::InjectMouseMove(width + 60, height + 50);
    headless::InjectMouseRelease(width + 60, height + 50);
    EXPECT_EQ(SendMessageA(popup, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(press.x, press.y)), 0);
    RECT after{};
    GetWindowRect(popup, &after);
    EXPECT_EQ(after.left, before.left + (width - 1 - press.x));
    EXPECT_EQ(after.top, before.top + (height - 1 - press.y));
    // Released above and left of the screen, the drop is held at (0,0), so the caption point ends
    // at the origin: with press.x being before.left + 20, the left edge becomes before.left -
    // press.x, which is -20.
    headless::InjectMouseMove(-40, -30);
    headless::InjectMouseRelease(-40, -30);
    const POINT again{after.left + 20, after.top + 5};
    EXPECT_EQ(SendMessageA(popup, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(again.x, again.y)), 0);
    GetWindowRect(popup, &after);
    EXPECT_EQ(after.left, before.left - press.x);
    EXPECT_EQ(after.top, before.top - press.y);
}

TEST_F(MainWindowProcTest, ReleasingOverTheSystemMenuBoxClosesThePopup) {
    // The faked page reports the system menu box under the release point, so releasing there
    // counts as clicking that box.
    pages.hitTest = HTSYSMENU;
    HWND box = CreateWindowExA(0, "MainTest", "box", WS_POPUP | WS_VISIBLE, 200, 200, 100, 100, main, nullptr, nullptr,
                               nullptr);
    // (203,203) lies inside the box window, which is created at (200,200) with a size of 100.
    headless::InjectMouseRelease(203, 203);
    EXPECT_EQ(SendMessageA(box, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(203, 203)), 0);
    ASSERT_EQ(g_MainSysCommands.size(), 1u);
    EXPECT_EQ(g_MainSysCommands[0], SC_CLOSE);
    // The box no longer holds the mouse capture once the close request has gone out.
    EXPECT_NE(GetCapture(), box);
}

}  // namespace

namespace {

int g_MainPage = 0;
int g_PopupPage = 0;

TEST_F(MainWindowProcTest, EnablingAndMovingTheMainWindowReachTheOtherPages) {
    pages.open = {pwtest::PageToken(g_MainPage), pwtest::PageToken(g_PopupPage)};
    pages.windows = {main, popup};
    // Disabling the main window disables the other page window with it, and enabling the main
    // window enables it again.
    EnableWindow(main, FALSE);
    EXPECT_FALSE(IsWindowEnabled(popup));
    EnableWindow(main, TRUE);
    EXPECT_TRUE(IsWindowEnabled(popup));
    pages.moves.clear();
    // With two pages open, one WM_MOVE records the main window twice.
    SendMessageA(main, WM_MOVE, 0, 0);
    EXPECT_EQ(pages.moves, (std::vector<HWND>{main, main}));
}

// The menu commands, the keyboard focus, closing windows and the
// application's activation reach the services of the layers above.
TEST_F(MainWindowProcTest, MenuCommandsFocusClosingAndActivationReachTheirServices) {
    struct Commands : QMCMenuCommandService {
        std::vector<std::int32_t> ids;
        void Run(std::int32_t id) override { ids.push_back(id); }
    } commands;
    struct FocusCaret : QMCCaretService {
        QMCFlag takes = 1;
        std::vector<HWND> focused, forgotten;
        void HideForPaint(QMCPageWindow*, const QMCRect*) override {}
        void RestoreAfterPaint(QMCPageWindow*) override {}
        QMCFlag Focus(HWND window, QMCFlag) override {
            focused.push_back(window);
            return takes;
        }
        void Forget(HWND window) override { forgotten.push_back(window); }
    } caret;
    QMCServiceScope<QMCMenuCommandService> commandScope(commands);
    QMCServiceScope<QMCCaretService> caretScope(caret);

    // The print and copy commands and the printer setup system command reach the menu command
    // service in that order; id 1999 does not.
    SendMessageA(main, WM_COMMAND, kCmdPrint, 0);
    SendMessageA(main, WM_COMMAND, kCmdCopyToClipboard, 0);
    SendMessageA(main, WM_COMMAND, 1999, 0);  // not a menu command of the layers above
    SendMessageA(main, WM_SYSCOMMAND, kSysCmdPrinterSetup, 0);
    EXPECT_EQ(commands.ids, (std::vector<std::int32_t>{kCmdPrint, kCmdCopyToClipboard, kSysCmdPrinterSetup}));

    // Activating a popup asks the caret service to focus it; the answer is 1 whether the service
    // takes the focus or refuses it.
    EXPECT_EQ(HandleMainWindowActivation(popup, 3, 1, 0, 0), 1);
    caret.takes = 0;  // refused: the default procedure has it
    EXPECT_EQ(HandleMainWindowActivation(popup, 3, 0, 0, 0), 1);
    EXPECT_EQ(caret.focused, (std::vector<HWND>{popup, popup}));

    // This call asks the script service to stop media with 0 and fires on_deactivateapp;
    // destroying the popup then adds on_close.
    HandleMainWindowActivation(main, 0, 0, 0, 1);  // the application deactivates
    EXPECT_EQ(scripts.mediaStops, (std::vector<QMCFlag>{0}));
    DestroyWindow(popup);
    // The caret service is told to forget the destroyed popup.
    EXPECT_EQ(caret.forgotten, (std::vector<HWND>{popup}));
    EXPECT_EQ(scripts.frameEvents, (std::vector<std::string>{"on_deactivateapp", "on_close"}));
    // Cleared so that nothing later uses the destroyed handle.
    popup = nullptr;
}

// The main window and the pop-up each show a page of their own.
class TwoPagesTest : public MainWindowProcTest {
protected:
    void SetUp() override {
        MainWindowProcTest::SetUp();
        // Resets any state an earlier test left in the main window procedure, such as
        // swallowNextUp.
        ResetMainWindowState();
        // No single page: each window shows its own page of the two below.
        pages.page = nullptr;
        pages.open = {mainPage, popupPage};
        pages.windows = {main, popup};
    }
    int mainStorage = 0, popupStorage = 0;
    // Two separate storage members give two distinct page tokens.
    QMCPageWindow* mainPage = pwtest::PageToken(mainStorage);
    QMCPageWindow* popupPage = pwtest::PageToken(popupStorage);
};

TEST_F(TwoPagesTest, ActivationGivesTheActivePageTheKeyboardAndPassesOnAClickThePageRefuses) {

    // Activated by other means: the open active page of another window keeps
    // the activation and its window takes the keyboard.
    frame.m_ActivePage = mainPage;
    // Focus starts on the popup so the test can see it move to main.
    SetFocus(popup);
    SendMessageA(popup, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(frame.m_ActivePage, mainPage);
    EXPECT_EQ(frame.m_CurrentPage, popupPage);
    // The keyboard goes to main, the window of the active page, not to the popup that was
    // activated.
    EXPECT_EQ(GetFocus(), main);

    // Activated by a click at a point its page refuses: the window gets the
    // press at the cursor, and the active page keeps the keyboard.
    pages.acceptsActivation = 0;
    pages.mouse.clear();
    SetFocus(popup);
    // The refused click reaches the popup's page as a button press, while the active page stays
    // unchanged.
    SendMessageA(popup, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    ASSERT_EQ(pages.mouse.size(), 1u);
    EXPECT_EQ(pages.mouse[0].page, popupPage);
    EXPECT_EQ(pages.mouse[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(frame.m_ActivePage, mainPage);
    EXPECT_EQ(GetFocus(), main);

    // The application losing the activation shows the arrow.
    ShowBusyCursor();
    HandleMainWindowActivation(main, 0, 0, 0, 0);
    ASSERT_NE(GetNamedCursorTable().GetCurrent(), nullptr);
    EXPECT_STREQ(GetNamedCursorTable().GetCurrent()->GetName().CStr(), "Arrow");
}

TEST_F(TwoPagesTest, AClosingPopupMakesItsOwnersPageCurrentBeforeOnCloseIsHeard) {
    struct Events : pwtest::FakeScriptEngine {
        QMCTitleFrame* frame = nullptr;
        std::vector<QMCPageWindow*> currentAtClose;
        void FireFrameEvent(const char* eventName) override {
            // Records the current page at the moment on_close fires, then passes the event on, so
            // the test sees the order of the two steps.
            if (std::string(eventName) == "on_close") currentAtClose.push_back(frame->m_CurrentPage);
            FakeScriptEngine::FireFrameEvent(eventName);
        }
    } events;
    events.frame = &frame;
    QMCServiceScope<QMCScriptEngineService> eventsScope(events);
    frame.m_CurrentPage = popupPage;
    DestroyWindow(popup);
    popup = nullptr;
    // The page current at on_close is the main window's page, not the popup page that was made
    // current above.
    EXPECT_EQ(events.currentAtClose, (std::vector<QMCPageWindow*>{mainPage}));
}

}  // namespace
