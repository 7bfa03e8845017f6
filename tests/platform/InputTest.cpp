// Injected input becomes messages for the right window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

// One input message as InputProc saw it; x and y are the low and high words of lParam read as
// signed shorts, so a point left of or above the client origin stays negative.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    int x;
    int y;
};
// Shared by InputProc and every test; SetUp clears it after the creation pump, so a test sees only
// the input it injects.
std::vector<Seen> g_seen;

// Records mouse, keyboard and non-client mouse messages and handles them with 0; all other
// messages, such as those from window creation, go to DefWindowProcA unrecorded.
LRESULT InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
        (message >= WM_NCMOUSEMOVE && message <= WM_NCLBUTTONDBLCLK)) {
        g_seen.push_back({hwnd, message, wParam, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                          static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class InputTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_seen.clear();
        // Both classes are registered from this one struct with only style and name changed, so
        // both route to InputProc.
        WNDCLASSA wc;
        wc.lpfnWndProc = InputProc;
        // Only "Dbl" asks for double clicks; "Single" is the contrasting class in
        // DoubleClickOnlyForClassesThatAskForIt.
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "Dbl";
        ASSERT_NE(RegisterClassA(&wc), 0);
        wc.style = 0;
        wc.lpszClassName = "Single";
        ASSERT_NE(RegisterClassA(&wc), 0);
        main_ = CreateWindowExA(0, "Dbl", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        // The child covers screen 100..149 in both axes of main, which sits at 0,0, so screen
        // (110,120) is child client (10,20).
        child_ = CreateWindowExA(0, "Single", "", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, main_, nullptr, nullptr, nullptr);
        ASSERT_NE(child_, nullptr);
        headless::PumpMessages();
        g_seen.clear();
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> out;
        for (const auto& s : g_seen) out.push_back(s.message);
        return out;
    }
    HWND main_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(InputTest, ClickGoesToTheWindowUnderThePointInClientCoordinates) {
    // Each click yields move, down and up, hence six records: three for the child at client
    // (10,20), then three for main, whose client coordinates equal screen ones.
    headless::InjectClick(110, 120);
    headless::InjectClick(10, 20);
    headless::PumpMessages();
    ASSERT_EQ(g_seen.size(), 6u);
    EXPECT_EQ(g_seen[0].hwnd, child_);
    EXPECT_EQ(g_seen[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(g_seen[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(g_seen[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(g_seen[1].x, 10);
    EXPECT_EQ(g_seen[1].y, 20);
    EXPECT_EQ(g_seen[2].message, WM_LBUTTONUP);
    EXPECT_EQ(g_seen[2].wParam & MK_LBUTTON, 0u);
    // Record 4 is the second click's button-down; x stays 10 because main's client origin is the
    // screen origin.
    EXPECT_EQ(g_seen[4].hwnd, main_);
    EXPECT_EQ(g_seen[4].x, 10);
    POINT p;
    // The cursor is left at the last injected point.
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
}

TEST_F(InputTest, DoubleClickOnlyForClassesThatAskForIt) {
    headless::InjectDoubleClick(300, 300);  // main: CS_DBLCLKS
    headless::PumpMessages();
    // The second press becomes WM_LBUTTONDBLCLK; there is only one move because the point never
    // changes.
    const std::vector<UINT> dbl{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    EXPECT_EQ(Messages(), dbl);
    g_seen.clear();
    headless::InjectDoubleClick(120, 120);  // child: no CS_DBLCLKS
    headless::PumpMessages();
    const std::vector<UINT> single{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(Messages(), single);
}

TEST_F(InputTest, CaptureTakesMouseInputAnywhere) {
    // With capture, a point outside the child still goes to it, in the child's client coordinates:
    // 10 - 100 = -90.
    SetCapture(child_);
    headless::InjectMouseMove(10, 10);
    headless::PumpMessages();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].hwnd, child_);
    EXPECT_EQ(g_seen[0].x, -90);
    EXPECT_EQ(g_seen[0].y, -90);
    ReleaseCapture();
    g_seen.clear();
    // After release, routing is by point again and (10,12) lies in main.
    headless::InjectMouseMove(10, 12);
    headless::PumpMessages();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].hwnd, main_);
}

TEST_F(InputTest, MovesFoldTogetherAndNothingUnderThePointIsDropped) {
    headless::InjectMouseMove(1, 1);
    headless::InjectMouseMove(2, 2);
    headless::InjectMouseMove(3, 3);
    ShowWindow(main_, SW_HIDE);
    headless::InjectClick(5, 5);  // no window there now
    ShowWindow(main_, SW_SHOW);
    // Routing happens when the queue is read: main is shown again by then.
    headless::PumpMessages();
    const std::vector<UINT> expected{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(Messages(), expected);
    // The three moves and the click's own move fold into one move at the last point, (5,5).
    EXPECT_EQ(g_seen[0].x, 5);
    g_seen.clear();
    ShowWindow(main_, SW_HIDE);
    headless::InjectClick(5, 5);
    headless::PumpMessages();
    // With main hidden when the queue is read, no window is under (5,5) and the click is dropped.
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(InputTest, KeysGoToTheFocusElseTheActiveWindow) {
    // No focus has been set, so the key goes to main.
    headless::InjectKey('Q');
    headless::PumpMessages();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].hwnd, main_);
    EXPECT_EQ(g_seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>('Q'));
    g_seen.clear();
    SetFocus(child_);
    headless::InjectKeyDown(VK_ESCAPE);
    headless::InjectText("hi");
    headless::InjectKeyUp(VK_ESCAPE);
    // The async state follows injection at once, so the key already reads as released before any
    // message is read.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);  // delivered and released
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child_);
    // GetKeyState follows the messages read so far: the key-down has been removed, the key-up has
    // not.
    EXPECT_NE(GetKeyState(VK_ESCAPE) & 0x8000, 0);
    DispatchMessageA(&m);
    headless::PumpMessages();
    // The two characters of "hi" arrive as WM_CHAR between the Escape down and up.
    const std::vector<UINT> expected{WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_KEYUP};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(g_seen[1].wParam, static_cast<WPARAM>('h'));
    EXPECT_EQ(GetKeyState(VK_ESCAPE) & 0x8000, 0);
}

TEST(KeyNames, NamesAndCharacters) {
    // Names are matched regardless of case and with or without a VK_ prefix; a letter gives its
    // upper-case code, and unknown, empty or out-of-range names such as F13 give 0.
    EXPECT_EQ(KeyCodeFromName("return"), VK_RETURN);
    EXPECT_EQ(KeyCodeFromName("VK_ESCAPE"), VK_ESCAPE);
    EXPECT_EQ(KeyCodeFromName("a"), static_cast<UINT>('A'));
    EXPECT_EQ(KeyCodeFromName("7"), static_cast<UINT>('7'));
    EXPECT_EQ(KeyCodeFromName("F12"), VK_F12);
    EXPECT_EQ(KeyCodeFromName("F13"), 0u);
    EXPECT_EQ(KeyCodeFromName("PageDown"), VK_NEXT);
    EXPECT_EQ(KeyCodeFromName("nonsense"), 0u);
    EXPECT_EQ(KeyCodeFromName(""), 0u);
    // The flag arguments change the result: the second alone turns VK_OEM_2 into '?', the second
    // with the fourth leaves 'a' lower-case, the third gives control code 3 for 'C'; keys with no
    // character give 0.
    EXPECT_EQ(CharFromKey('A', false, false, false), static_cast<UINT>('a'));
    EXPECT_EQ(CharFromKey('A', true, false, true), static_cast<UINT>('a'));
    EXPECT_EQ(CharFromKey('C', false, true, false), 3u);
    EXPECT_EQ(CharFromKey(VK_OEM_2, true, false, false), static_cast<UINT>('?'));
    EXPECT_EQ(CharFromKey(VK_LEFT, false, false, false), 0u);
}

}  // namespace
