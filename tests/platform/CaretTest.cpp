// The system caret: showing and hiding counts, blinking on the clock,
// painting, covering windows and the end of its window.
#include <gtest/gtest.h>

#include "platform/caret.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

// Default handling only, so every caret effect comes from the platform code.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The caret inverts by XOR 0xFF, so a shown caret pixel reads 0xDE against this ground.
constexpr BYTE kGround = 0x21;

class CaretTest : public pwtest::HeadlessTest {
protected:
    // Fill runs after Make, so the screen starts uniform whatever creating the window drew. After
    // that, only caret pixels count as Changed.
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "CaretTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd_ = Make(100, 100);
        Fill(kGround);
    }
    // With WS_POPUP the tests treat client coordinates as offset by (x, y): a caret at (5, 7) in
    // the window at (100, 100) lands at screen (105, 107).
    static HWND Make(int x, int y) {
        return CreateWindowExA(0, "CaretTest", "", WS_POPUP | WS_VISIBLE, x, y, 50, 50, nullptr, nullptr, nullptr,
                               nullptr);
    }
    static void Fill(BYTE value) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) GetScreen().Row(y)[x] = value;
    }
    static BYTE At(int x, int y) { return GetScreen().Row(y)[x]; }
    // Pixels of the screen rectangle that differ from the ground.
    static int Changed(int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += At(x, y) != kGround ? 1 : 0;
        return n;
    }
    // One full blink period followed by a pump delivers the blink timer, toggling a visible caret
    // once.
    static void Tick() {
        headless::AdvanceClock(GetCaretBlinkTime());
        headless::PumpMessages();
    }
    HWND hwnd_ = nullptr;
};

// A 2 by 10 caret covers 20 pixels, columns 105–106 and rows 107–116; (107, 107) lies just right
// of it.
TEST_F(CaretTest, ANewCaretIsHiddenAndShowingItInvertsItsRectangleAtOnce) {
    ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 2, 10));
    ASSERT_TRUE(SetCaretPos(5, 7));
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);
    ASSERT_TRUE(ShowCaret(hwnd_));
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 20);
    EXPECT_EQ(At(105, 107), static_cast<BYTE>(kGround ^ 0xFF));
    EXPECT_EQ(At(106, 116), static_cast<BYTE>(kGround ^ 0xFF));
    EXPECT_EQ(At(107, 107), kGround);
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
}

// One millisecond short of the blink time nothing changes; at exactly the blink time the caret
// goes off.
TEST_F(CaretTest, ItBlinksOnTheClockAndMovingItShowsItAtOnce) {
    CreateCaret(hwnd_, nullptr, 2, 10);
    ShowCaret(hwnd_);
    const int shown = Changed(0, 0, kScreenWidth, kScreenHeight);
    headless::AdvanceClock(GetCaretBlinkTime() - 1);
    headless::PumpMessages();
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), shown);
    headless::AdvanceClock(1);
    headless::PumpMessages();
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);
    Tick();
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), shown);
    Tick();
    // Moved while blinked off: on at the new place only.
    SetCaretPos(20, 0);
    EXPECT_EQ(Changed(100, 100, 110, 150), 0);
    EXPECT_EQ(Changed(120, 100, 122, 110), shown);
}

// The 1 by 4 caret covers 4 pixels. Two hides need two shows before it reappears, and blinking
// does not undo a hide.
TEST_F(CaretTest, HidingCountsAndOnlyTheOwnerOrNullMayShowOrHide) {
    const HWND other = Make(300, 300);
    EXPECT_FALSE(ShowCaret(hwnd_));  // no caret yet
    CreateCaret(hwnd_, nullptr, 1, 4);
    EXPECT_FALSE(ShowCaret(other));
    ASSERT_TRUE(ShowCaret(nullptr));
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 4);
    HideCaret(hwnd_);
    HideCaret(nullptr);
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);
    ShowCaret(hwnd_);
    Tick();
    Tick();
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);  // still hidden once
    ShowCaret(hwnd_);
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 4);
}

// While painting, blink ticks keep the caret off; EndPaint brings back all 20 pixels.
TEST_F(CaretTest, PaintingTheWindowHidesTheCaretUntilItEnds) {
    CreateCaret(hwnd_, nullptr, 2, 10);
    ShowCaret(hwnd_);
    InvalidateRect(hwnd_, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);
    Tick();
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);
    EndPaint(hwnd_, &ps);
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 20);
}

// The caret sits at the client origin (100, 100). Blinking off restores what it drew over rather
// than inverting again, so a pixel painted meanwhile keeps 0x55.
TEST_F(CaretTest, PixelsPaintedOverTheCaretStayAsPainted) {
    CreateCaret(hwnd_, nullptr, 2, 10);
    ShowCaret(hwnd_);
    GetScreen().Row(100)[100] = 0x55;  // painted over while the caret showed
    Tick();
    EXPECT_EQ(At(100, 100), 0x55);
    EXPECT_EQ(At(101, 100), kGround);
}

// Columns 148–151 are cut to 148–149 by the client's right edge at 150, and rows 100–109 to
// 100–104 by the window at 105, leaving 2 × 5 pixels. Fill clears what the new window drew.
TEST_F(CaretTest, OnlyTheVisiblePartOfTheWindowIsInverted) {
    // A window above covers the caret's lower half; the caret reaches past
    // the client area's right edge.
    Make(100, 105);
    CreateCaret(hwnd_, nullptr, 4, 10);
    SetCaretPos(48, 0);
    Fill(kGround);
    ShowCaret(hwnd_);
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 2 * 5);
    EXPECT_EQ(Changed(148, 100, 150, 105), 10);
}

// Destroying the owner removes the caret and its blink timer, so DestroyCaret then finds none. A
// new caret on b takes a's caret off screen and starts hidden, and a no longer owns one.
TEST_F(CaretTest, TheCaretGoesWithItsWindowAndTakesItsTimerAlong) {
    CreateCaret(hwnd_, nullptr, 2, 10);
    ShowCaret(hwnd_);
    DWORD due = 0;
    EXPECT_TRUE(headless::NextTimerDue(&due));
    DestroyWindow(hwnd_);
    POINT p;
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(headless::NextTimerDue(&due));
    EXPECT_FALSE(DestroyCaret());
    // A second caret replaces the first one, which is taken off the screen.
    const HWND a = Make(10, 10);
    const HWND b = Make(200, 10);
    Fill(kGround);
    CreateCaret(a, nullptr, 2, 10);
    ShowCaret(a);
    CreateCaret(b, nullptr, 2, 10);
    EXPECT_EQ(Changed(0, 0, kScreenWidth, kScreenHeight), 0);
    EXPECT_FALSE(ShowCaret(a));
}

}  // namespace
