// Window classes, creation and destruction, geometry, window words and
// subclassing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/window_record.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

std::vector<std::string> g_log;
LPVOID g_createParam = nullptr;

// Reads the window's text into a zero-filled 64-byte buffer, so the result is always terminated
// and at most 63 characters long.
std::string Name(HWND hwnd) {
    char buf[64] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

// Logs WM_CREATE, WM_DESTROY and WM_NCDESTROY with the window's name, and records the create
// parameter. Returning -1 from WM_CREATE for a window named "refuse" makes its creation fail.
// Everything else goes to DefWindowProcA, which the tests rely on for WM_CLOSE and the hit tests.
LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            g_createParam = cs->lpCreateParams;
            g_log.push_back("create " + std::string(cs->lpszName));
            if (std::string(cs->lpszName) == "refuse") return -1;
            return 0;
        }
        // These entries use the window's text, so the expected names show that the text can still
        // be read during WM_DESTROY and WM_NCDESTROY.
        case WM_DESTROY: g_log.push_back("destroy " + Name(hwnd)); return 0;
        case WM_NCDESTROY: g_log.push_back("ncdestroy " + Name(hwnd)); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Each test starts with an empty log and the "WinTest" class registered. The class has 8 extra
// window bytes, which gives the two 4-byte words used at offsets 0 and 4.
class WindowsTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_log.clear();
        g_createParam = nullptr;
        WNDCLASSA wc;
        wc.lpfnWndProc = LoggingProc;
        wc.cbWndExtra = 8;
        wc.lpszClassName = "WinTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    // The last argument reaches LoggingProc as the CREATESTRUCTA's lpCreateParams.
    HWND Make(const char* name, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, void* param = nullptr) {
        return CreateWindowExA(0, "WinTest", name, style, x, y, w, h, parent, nullptr, nullptr, param);
    }
};

TEST_F(WindowsTest, ClassRegistryIgnoresCaseAndRefusesDuplicates) {
    WNDCLASSA wc;
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = "WINTEST";
    // "WINTEST" matches the registered "WinTest" regardless of case, so a second registration is
    // refused and returns 0.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    WNDCLASSA info;
    ASSERT_TRUE(GetClassInfoA(nullptr, "wintest", &info));
    EXPECT_EQ(info.cbWndExtra, 8);
    HWND w = Make("a", WS_POPUP, 0, 0, 1, 1);
    EXPECT_FALSE(UnregisterClassA("WinTest", nullptr));  // a window of it lives
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("WinTest", nullptr));
    // Once the class is unregistered, no window of it can be created.
    EXPECT_EQ(Make("b", WS_POPUP, 0, 0, 1, 1), nullptr);
}

TEST_F(WindowsTest, CreateDeliversTheParameterAndMinusOneFails) {
    int marker = 0;
    HWND w = Make("first", WS_POPUP, 0, 0, 10, 10, nullptr, &marker);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_createParam, &marker);
    // The -1 from WM_CREATE makes CreateWindowExA answer nullptr, and the log shows the window
    // still got its full destroy sequence.
    EXPECT_EQ(Make("refuse", WS_POPUP, 0, 0, 10, 10), nullptr);
    // The refused window was destroyed again.
    EXPECT_EQ(g_log.back(), "ncdestroy refuse");
    // A child needs a parent that exists.
    EXPECT_EQ(Make("orphan", WS_CHILD, 0, 0, 1, 1, reinterpret_cast<HWND>(0x4321)), nullptr);
}

TEST_F(WindowsTest, DestroyTellsParentThenChildrenAndNcDestroyChildrenFirst) {
    HWND top = Make("top", WS_POPUP, 0, 0, 100, 100);
    HWND kid = Make("kid", WS_CHILD, 0, 0, 10, 10, top);
    Make("grandkid", WS_CHILD, 0, 0, 5, 5, kid);
    HWND owned = Make("owned", WS_POPUP, 0, 0, 5, 5, top);
    g_log.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // The owned popup is destroyed completely first. After that, WM_DESTROY goes from the parent
    // down to its children, and WM_NCDESTROY goes from the children up to the parent.
    const std::vector<std::string> expected{"destroy owned",  "ncdestroy owned", "destroy top",      "destroy kid",
                                            "destroy grandkid", "ncdestroy grandkid", "ncdestroy kid", "ncdestroy top"};
    EXPECT_EQ(g_log, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(kid));
    EXPECT_FALSE(IsWindow(owned));
    // A handle that is already destroyed is refused.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowsTest, RectanglesOfParentAndChild) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, 20, 30, 200, 100);
    HWND kid = Make("kid", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top);
    RECT r;
    ASSERT_TRUE(GetWindowRect(kid, &r));
    // The child's origin (5,6) is added to the parent's (20,30), giving (25,36). Its right and
    // bottom are 25+50=75 and 36+40=76. The point (1,2) becomes (26,38) on the screen and (6,8) in
    // the parent's client area.
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.top, 36);
    EXPECT_EQ(r.right, 75);
    EXPECT_EQ(r.bottom, 76);
    ASSERT_TRUE(GetClientRect(kid, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 40);
    POINT p{1, 2};
    ClientToScreen(kid, &p);
    EXPECT_EQ(p.x, 26);
    EXPECT_EQ(p.y, 38);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
    // A frame set by a window manager shrinks the client area.
    SetWindowFrame(top, RECT{2, 10, 2, 2});
    // The frame {2,10,2,2} takes its left and right from the width, 200-2-2=196, and its top and
    // bottom from the height, 100-10-2=88. Children move by the frame's left and top: 25+2=27 and
    // 36+10=46.
    ASSERT_TRUE(GetClientRect(top, &r));
    EXPECT_EQ(r.right, 196);
    EXPECT_EQ(r.bottom, 88);
    ASSERT_TRUE(GetWindowRect(kid, &r));
    EXPECT_EQ(r.left, 27);
    EXPECT_EQ(r.top, 46);
    MoveWindow(kid, 0, 0, 10, 10, TRUE);
    ASSERT_TRUE(GetWindowRect(kid, &r));
    EXPECT_EQ(r.right - r.left, 10);
    EXPECT_EQ(GetParent(kid), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), kid);
    EXPECT_TRUE(IsChild(top, kid));
}

TEST_F(WindowsTest, ShowHideAndVisibilityFollowTheParent) {
    HWND top = Make("top", WS_POPUP, 0, 0, 100, 100);
    HWND kid = Make("kid", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
    EXPECT_FALSE(IsWindowVisible(kid));  // the parent is hidden
    // ShowWindow answers whether the window was visible before the call. Showing it also makes it
    // the active window.
    EXPECT_FALSE(ShowWindow(top, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(kid));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(IsWindowVisible(kid));
}

TEST_F(WindowsTest, WindowWordsHoldPointers) {
    HWND w = Make("w", WS_POPUP, 0, 0, 1, 1);
    int object = 0;
    const auto ptr = reinterpret_cast<LONG_PTR>(&object);
    // Setting a word answers the value it held before, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongA(w, 0, ptr), 0);
    EXPECT_EQ(GetWindowLongA(w, 0), ptr);
    EXPECT_EQ(SetWindowLongA(w, 4, -7), 0);
    EXPECT_EQ(GetWindowLongA(w, 4), -7);
    EXPECT_EQ(GetWindowLongA(w, 0), ptr);  // the neighbour slot is untouched
    // Outside the class's extra bytes, or not on a slot boundary: nothing.
    EXPECT_EQ(SetWindowLongA(w, 8, 1), 0);
    EXPECT_EQ(GetWindowLongA(w, 8), 0);
    EXPECT_EQ(GetWindowLongA(w, 2), 0);
    EXPECT_EQ(GetWindowLongA(w, -100), 0);
    EXPECT_EQ(GetWindowLongA(reinterpret_cast<HWND>(0x99), 0), 0);
    SetWindowLongA(w, GWL_USERDATA, 77);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 77);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)) & WS_POPUP, WS_POPUP);
}

// Holds the procedure SubclassProc replaced, so it can pass on the messages it does not handle.
WNDPROC g_previous = nullptr;
int g_subclassCalls = 0;
// Answers WM_USER itself with 42 and counts each call. Every other message reaches the previous
// procedure through CallWindowProcA.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        ++g_subclassCalls;
        return 42;
    }
    return CallWindowProcA(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowsTest, SubclassingThroughTheProcedureWord) {
    HWND w = Make("sub", WS_POPUP, 0, 0, 1, 1);
    g_subclassCalls = 0;
    // Setting GWL_WNDPROC answers the procedure it replaces, here the class's LoggingProc.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_previous, LoggingProc);
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 42);
    EXPECT_EQ(g_subclassCalls, 1);
    g_log.clear();
    DestroyWindow(w);  // passes on to the original procedure
    EXPECT_EQ(g_log.front(), "destroy sub");
}

TEST_F(WindowsTest, DefaultProcedureTextAndClose) {
    HWND w = Make("old", WS_POPUP, 0, 0, 100, 100);
    EXPECT_TRUE(SetWindowTextA(w, "new title"));
    EXPECT_EQ(Name(w), "new title");
    EXPECT_EQ(GetWindowTextLengthA(w), 9);
    char small[4];
    // The 4-byte buffer takes three characters and the terminator, and the answer counts only the
    // characters copied.
    EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 3);
    EXPECT_STREQ(small, "new");
    // An unframed popup at (0,0) sized 100 by 100 has (50,50) in its client area and (500,50)
    // outside it. WM_CLOSE then reaches DefWindowProcA, which destroys the window.
    EXPECT_EQ(DefWindowProcA(w, WM_NCHITTEST, 0, MAKELPARAM(50, 50)), HTCLIENT);
    EXPECT_EQ(DefWindowProcA(w, WM_NCHITTEST, 0, MAKELPARAM(500, 50)), HTNOWHERE);
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowsTest, PaintingFollowsTheUpdateArea) {
    HWND w = Make("p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    MSG m;
    // Creating a visible window leaves its whole client area to be painted. ValidateRect empties
    // that area, so no further WM_PAINT is queued.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_EQ(r.right, 100);
    ValidateRect(w, nullptr);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    RECT a{10, 10, 20, 20};
    RECT b{50, 60, 70, 80};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    // The update rectangle bounds both areas, from (10,10) to (70,80).
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 80);
    // Hidden windows get no WM_PAINT.
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, ResetDestroysEverything) {
    HWND w = Make("gone", WS_POPUP, 0, 0, 1, 1);
    // Reset destroys every window, forgets every class and sets the clock to the given value.
    headless::Reset(500);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(headless::Clock(), 500u);
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(nullptr, "WinTest", &info));
}

}  // namespace
