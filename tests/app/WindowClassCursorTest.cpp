// Window classes and window objects, and the named cursors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCTitleStartup.h"
#include "app/QMCWindowClass.h"
#include "core/QMCCoreServices.h"
#include "core/QMCErrorReport.h"
#include "core/QMCService.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"

namespace {

// Fixture shared by the window-class and cursor tests: it clears the registration-failed flag on
// both sides of each test, installs fake script-engine and page-window services and a main frame,
// and on teardown drops the main window and the message-box log a test may have filled.
class WindowClasses : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A failed registration leaves the failure flag at 1, so it is cleared before each test
        // rather than carried into the next.
        ResetWindowClassRegistrationFailed();
    }
    void TearDown() override {
        // A cursor test makes its own window the main window; clearing it here keeps that handle
        // from reaching later tests.
        QMCMainFrame::SetMainWindow(nullptr);
        ResetWindowClassRegistrationFailed();
        plat::ClearMessageBoxLog();
        HeadlessTest::TearDown();
    }
    // Media stops reach the script engine; the main frame's busy state
    // ends through the page windows' cursor refresh.
    pwtest::FakeScriptEngine scripts;
    pwtest::FakePageWindows pages;
    // Members are built in declaration order, so each fake exists before the scope that installs
    // it and is destroyed after that scope at teardown.
    QMCServiceScope<QMCScriptEngineService> scriptsScope{scripts};
    QMCServiceScope<QMCPageWindowService> pagesScope{pages};
    QMCMainFrame frame;
    pwtest::MainFrameScope frameScope{frame};
    // Declared last, so this scope is built after the frame scope and torn down before it.
    QMCServiceScope<QMCMainFrameService> coreFrameScope{GetAppMainFrame()};
};

// Counts CountingObject destructions; each test that checks it sets it to 0 first.
int g_Deleted = 0;
class CountingObject : public QMCWindowObject {
public:
    ~CountingObject() override { ++g_Deleted; }
};
// Factory for a window class; the object it returns is deleted together with its window, as the
// lifetime test counts.
QMCWindowObject* MakeCounting() { return new CountingObject(); }

// Registry order puts the newest entry first; Add returns 0 and changes nothing unless the new
// level is higher than the stored one.
TEST_F(WindowClasses, TheRegistryKeepsNewestFirstAndReplacesOnlyOnAHigherLevel) {
    QMCWindowClassRegistry& r = QMCWindowClassRegistry::Get();
    ASSERT_GE(r.GetCount(), 2);
    EXPECT_TRUE(r.GetAt(0)->m_Name.IsEqual(QMCBaseString("Video")));
    EXPECT_TRUE(r.GetAt(1)->m_Name.IsEqual(QMCBaseString("QMZuvav")));
    ASSERT_NE(r.Find("qmzuvav"), nullptr);  // names ignore case
    // Saved so the refused Add below can be shown to leave the stored procedure untouched.
    const plat::WNDPROC original = r.Find("Video")->m_Class.m_Proc;
    QMCWindowClass other;
    other.m_Name = "Video";
    other.m_Factory = MakeCounting;
    EXPECT_EQ(r.Add("Video", other, 0), 0);  // the same level keeps the first
    EXPECT_EQ(r.Find("Video")->m_Class.m_Proc, original);
    {
        QMCWindowClass test;
        test.m_Name = "TestClass";
        test.m_Factory = MakeCounting;
        test.m_Proc = VideoWindowProc;
        // The registration object adds the class at the front for its lifetime and removes it when
        // it goes out of scope.
        QMCWindowClassRegistration registration(test, 0);
        EXPECT_TRUE(r.GetAt(0)->m_Name.IsEqual(QMCBaseString("TestClass")));
        QMCWindowClass higher = test;
        higher.m_DoubleClicks = 1;
        // Found despite the different case, and level 1 beats the stored level 0, so Add returns 1
        // and the new fields win.
        EXPECT_EQ(r.Add("TESTCLASS", higher, 1), 1);  // a higher level replaces it
        EXPECT_EQ(r.Find("TestClass")->m_Class.m_DoubleClicks, 1);
    }
    EXPECT_EQ(r.Find("TestClass"), nullptr);  // the registration object removed it
}

TEST_F(WindowClasses, RegistrationSetsTheClassesUpAndUndoesThemAllOnFailure) {
    // A non-null previous-instance handle makes registration a no-op that still reports success,
    // so no platform class exists afterwards.
    QMCStartupInfo second(plat::GetModuleHandleA(nullptr), reinterpret_cast<plat::HINSTANCE>(1), nullptr);
    EXPECT_EQ(RegisterTitleWindowClasses(second), 1);  // a previous instance registers nothing
    plat::WNDCLASSA wc;
    EXPECT_FALSE(plat::GetClassInfoA(nullptr, "QMZuvav", &wc));
    QMCStartupInfo first(plat::GetModuleHandleA(nullptr), nullptr, nullptr);
    ASSERT_EQ(RegisterTitleWindowClasses(first), 1);
    ASSERT_TRUE(plat::GetClassInfoA(nullptr, "QMZuvav", &wc));
    // The main class asks for double clicks, four bytes of window extra and the standard arrow
    // cursor.
    EXPECT_EQ(wc.style, plat::CS_DBLCLKS);
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.lpfnWndProc, MainWindowProc);
    EXPECT_EQ(wc.hCursor, plat::LoadCursorA(nullptr, plat::IDC_ARROW));
    EXPECT_NE(wc.hIcon, nullptr);
    ASSERT_TRUE(plat::GetClassInfoA(nullptr, "Video", &wc));
    EXPECT_EQ(wc.lpfnWndProc, VideoWindowProc);
    // A second registration fails (the names are taken): everything goes.
    EXPECT_EQ(RegisterTitleWindowClasses(first), 0);
    // The failed second pass sets the failure flag and unregisters the classes it had already set
    // up, so neither name is known afterwards.
    EXPECT_EQ(WindowClassRegistrationFailed(), 1);
    EXPECT_FALSE(plat::GetClassInfoA(nullptr, "QMZuvav", &wc));
    EXPECT_FALSE(plat::GetClassInfoA(nullptr, "Video", &wc));
}

TEST_F(WindowClasses, WindowObjectsLiveExactlyAsLongAsTheirWindows) {
    QMCStartupInfo first(plat::GetModuleHandleA(nullptr), nullptr, nullptr);
    ASSERT_EQ(RegisterTitleWindowClasses(first), 1);
    QMCWindowParams params;
    params.m_Title = "video";
    params.m_Width = 100;
    params.m_Height = 80;
    params.m_Style = plat::WS_POPUP;
    // An unknown class name gives no window; the lowercase "video" below still finds "Video",
    // since names ignore case.
    EXPECT_EQ(CreateRegisteredWindow("NoSuchClass", params), nullptr);
    plat::HWND w = CreateRegisteredWindow("video", params);
    ASSERT_NE(w, nullptr);
    QMCWindowObject* object = QMCWindowObject::FromWindow(w);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetWindow(), w);
    // The window goes first: its object is deleted once (the sanitizer
    // would catch a second deletion).
    plat::DestroyWindow(w);
    EXPECT_FALSE(plat::IsWindow(w));
    // The object goes first: it takes its window with it.
    w = CreateRegisteredWindow("Video", params);
    object = QMCWindowObject::FromWindow(w);
    // Deleting the object destroys its window, the reverse of the case above.
    delete object;
    EXPECT_FALSE(plat::IsWindow(w));
    // Either way round a derived object is deleted exactly once.
    QMCWindowClass counting;
    counting.m_Name = "CountingClass";
    counting.m_Factory = MakeCounting;
    counting.m_Proc = VideoWindowProc;
    QMCWindowClassRegistration registration(counting, 0);
    // A registry entry alone does not make a platform class, so one is registered by hand with the
    // same procedure and four bytes of window extra.
    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = VideoWindowProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "CountingClass";
    ASSERT_NE(plat::RegisterClassA(&wc), 0);
    g_Deleted = 0;
    w = CreateRegisteredWindow("CountingClass", params);
    ASSERT_NE(w, nullptr);
    plat::DestroyWindow(w);
    // Destroying the window deleted the derived object once; deleting the object below brings the
    // count to 2 and also ends the window.
    EXPECT_EQ(g_Deleted, 1);
    w = CreateRegisteredWindow("CountingClass", params);
    delete QMCWindowObject::FromWindow(w);
    EXPECT_EQ(g_Deleted, 2);
    EXPECT_FALSE(plat::IsWindow(w));
}

TEST_F(WindowClasses, TheVideoClassStopsMediaOnAClickAndOnTheEndOfAMovie) {
    QMCStartupInfo first(plat::GetModuleHandleA(nullptr), nullptr, nullptr);
    ASSERT_EQ(RegisterTitleWindowClasses(first), 1);
    QMCWindowParams params;
    params.m_Width = 50;
    params.m_Height = 50;
    params.m_Style = plat::WS_POPUP;
    plat::HWND w = CreateRegisteredWindow("Video", params);
    ASSERT_NE(w, nullptr);
    // Background erase, click and MCI notifications are all handled, each returning 1.
    EXPECT_EQ(plat::SendMessageA(w, plat::WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(plat::SendMessageA(w, plat::WM_LBUTTONUP, 0, 0), 1);
    EXPECT_EQ(plat::SendMessageA(w, plat::MM_MCINOTIFY, 1, 0), 1);  // successful
    EXPECT_EQ(plat::SendMessageA(w, plat::MM_MCINOTIFY, 2, 0), 1);  // superseded: nothing
    EXPECT_EQ(plat::SendMessageA(w, plat::MM_MCINOTIFY, 4, 0), 1);  // aborted
    // Traced: the click stops media with 0, the successful and the aborted notifications each with
    // 1, and the superseded one adds nothing, giving {0, 1, 1}.
    EXPECT_EQ(scripts.mediaStops, (std::vector<QMCFlag>{0, 1, 1}));
}

TEST_F(WindowClasses, AMainWindowThatCannotBeMadeEndsBusyAndShows1019) {
    const QMCFlag started = GetStartedFlag();
    // The started flag is forced to 1 for this call and put back afterwards, leaving the other
    // tests as they were.
    SetStartedFlag(1);
    plat::ClearMessageBoxLog();
    EXPECT_EQ(CreateMainWindow("Title", 640, 480), nullptr);  // no class registered
    SetStartedFlag(started);
    // No class is registered here, so creation fails; the busy state still ends through a cursor
    // refresh, and exactly one box reports the resource shortage.
    EXPECT_GE(pages.cursorRefreshes, 1);
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("shortage of Windows resources"), std::string::npos);
}

// ---- named cursors ----

class NamedCursors : public WindowClasses {};

TEST_F(NamedCursors, NamesSelectIgnoringCaseAndTheMainWindowKeepsTheCursor) {
    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = "CursorMain";
    plat::RegisterClassA(&wc);
    const plat::HWND main = plat::CreateWindowA("CursorMain", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480,
                                                nullptr, nullptr, nullptr, nullptr);
    QMCMainFrame::SetMainWindow(main);
    QMCCursorTable table;
    // LoadNamedCursors returns 1 and fills the table with 16 entries, each of which the iteration
    // at the end meets once.
    EXPECT_EQ(LoadNamedCursors(table), 1);
    EXPECT_EQ(table.GetCount(), 16);
    const plat::HINSTANCE module = plat::GetModuleHandleA(nullptr);
    for (const char* name : {"arrow", "ARROW", "Arrow"}) {
        plat::SetCursor(nullptr);
        table.Select(name);
        // Every spelling selects the same entry, whose stored name stays "Arrow" whatever case was
        // asked for.
        EXPECT_EQ(plat::GetCursor(), plat::LoadCursorA(module, plat::MAKEINTRESOURCEA(4008))) << name;
        EXPECT_STREQ(table.GetCurrent()->GetName().CStr(), "Arrow");
    }
    table.Select("Normal");
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursorA(module, plat::MAKEINTRESOURCEA(4008)));
    table.Select("Hand");
    const plat::HCURSOR hand = plat::LoadCursorA(module, plat::MAKEINTRESOURCEA(4004));
    EXPECT_EQ(plat::GetCursor(), hand);
    // Selecting also writes the cursor into the main window's class, so that window keeps it.
    EXPECT_EQ(reinterpret_cast<plat::HCURSOR>(plat::GetClassLongA(main, plat::GCL_HCURSOR)), hand);
    // Unknown and empty names change nothing.
    table.Select("Null");
    table.Select("");
    EXPECT_EQ(plat::GetCursor(), hand);
    // The unknown and the empty name leave both the shown cursor and the current entry as they
    // were.
    EXPECT_STREQ(table.GetCurrent()->GetName().CStr(), "Hand");
    // The iteration meets every name in table order.
    int n = 0;
    for (QMCNamedCursor* e = table.GetFirst(); e != nullptr; e = table.GetNext(e)) ++n;
    EXPECT_EQ(n, 16);
}

TEST_F(NamedCursors, BusyAndRestore) {
    QMCCursorTable table;
    LoadNamedCursors(table);
    const plat::HINSTANCE module = plat::GetModuleHandleA(nullptr);
    plat::SetCursor(nullptr);
    // Restore with nothing saved by ShowBusy leaves the null cursor in place.
    table.Restore();  // before any ShowBusy: nothing
    EXPECT_EQ(plat::GetCursor(), nullptr);
    table.Select("Grab");
    table.ShowBusy();
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursorA(module, plat::MAKEINTRESOURCEA(4005)));  // "Watch"
    table.Restore();
    // ShowBusy shows the "Watch" entry without changing the selection, so Restore returns to the
    // cursor of "Grab".
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursorA(module, plat::MAKEINTRESOURCEA(4006)));
    // Without a "Watch" entry the system wait cursor stands in.
    QMCCursorTable small;
    AddNamedCursor(small, "Arrow", module, 4008);
    small.Select("Arrow");
    small.ShowBusy();
    // The small table has no "Watch" entry, so the system wait cursor is shown and "Arrow" stays
    // current.
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursorA(nullptr, plat::IDC_WAIT));
    EXPECT_STREQ(small.GetCurrent()->GetName().CStr(), "Arrow");
    // A cursor that fails to load leaves an entry that hides the cursor.
    AddNamedCursor(small, "Missing", module, 4999);
    small.Select("Missing");
    EXPECT_EQ(plat::GetCursor(), nullptr);
}

}  // namespace
