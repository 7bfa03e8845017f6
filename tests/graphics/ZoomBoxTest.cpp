// The zoom box: its cells, the outlines on the screen at each step, the
// pace of the steps and the messages it handles while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "graphics/QMCZoomBox.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace pwtest {
namespace {

struct Cell {
    int left, top, right, bottom;
};

// Growing from the centre point of a 640 x 480 screen to the whole screen.
constexpr Cell kGrowCells[kZoomCellCount] = {
    {320, 240, 320, 240}, {316, 237, 322, 241}, {310, 232, 329, 246}, {288, 216, 352, 264},
    {265, 199, 373, 280}, {240, 180, 400, 300}, {214, 160, 425, 318}, {160, 120, 480, 360},
    {96, 72, 544, 408},   {0, 0, 640, 480},
};

void ExpectCell(const QMCRect& r, const Cell& c) {
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.bottom, c.bottom);
}

TEST(ZoomBoxCells, GrowingFromAPointFollowsTheProgressTable) {
    const QMCZoomBox box(QMCRect(320, 240, 320, 240), QMCRect(0, 0, 640, 480), 1);
    for (int i = 0; i < kZoomCellCount; ++i) {
        SCOPED_TRACE(i);
        ExpectCell(box.GetCell(i), kGrowCells[i]);
    }
}

TEST(ZoomBoxCells, ShrinkingToAPointIsTheGrowthBackwards) {
    // Closing starts fast and ends slowly: the same cells in reverse order.
    const QMCZoomBox box(QMCRect(0, 0, 640, 480), QMCRect(320, 240, 320, 240), 0);
    for (int i = 0; i < kZoomCellCount; ++i) {
        SCOPED_TRACE(i);
        ExpectCell(box.GetCell(i), kGrowCells[kZoomCellCount - 1 - i]);
    }
    // Each term is truncated on its own, also below zero.
    const QMCZoomBox negative(QMCRect(-3, -3, -3, -3), QMCRect(-100, 7, 5, 9), 1);
    ExpectCell(negative.GetCell(1), Cell{-3, -2, -2, -2});
}

// The screen as the outlines of the shown cells leave it: every pixel of an
// outline inverted once per outline that covers it.
std::vector<BYTE> ExpectedScreen(const std::vector<BYTE>& original, const QMCZoomBox& box) {
    std::vector<BYTE> out = original;
    auto flip = [&out](int x, int y) {
        if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
        out[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] ^= 0xFF;
    };
    for (int i = box.FirstShownCell(); i <= box.LastShownCell(); ++i) {
        const QMCRect& c = box.GetCell(i);
        // MoveTo (l, t), LineTo (r, t), (r, b), (l, b), (l, t): each line
        // leaves out its end point.
        auto line = [&flip](int x0, int y0, int x1, int y1) {
            const int dx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
            const int dy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
            for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) flip(x, y);
        };
        line(c.left, c.top, c.right, c.top);
        line(c.right, c.top, c.right, c.bottom);
        line(c.right, c.bottom, c.left, c.bottom);
        line(c.left, c.bottom, c.left, c.top);
    }
    return out;
}

std::vector<BYTE> ScreenPixels() {
    const Screen& s = GetScreen();
    return std::vector<BYTE>(s.pixels.begin(), s.pixels.end());
}

// A zoom box that checks the screen and records the clock after each step.
class WatchedZoomBox : public QMCZoomBox {
public:
    WatchedZoomBox(const QMCRect& from, const QMCRect& to, QMCFlag grow, const std::vector<BYTE>& original)
        : QMCZoomBox(from, to, grow), m_Original(original) {}
    std::vector<DWORD> stepTimes;
    int mostShown = 0;
    int screenMismatches = 0;
    std::function<void(int)> onStep;

protected:
    void OnStep() override {
        stepTimes.push_back(timeGetTime());
        mostShown = std::max(mostShown, LastShownCell() - FirstShownCell() + 1);
        if (ScreenPixels() != ExpectedScreen(m_Original, *this)) ++screenMismatches;
        if (onStep) onStep(GetStep());
    }

private:
    std::vector<BYTE> m_Original;
};

class ZoomBoxRun : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Screen& s = GetScreen();
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) s.Row(y)[x] = static_cast<BYTE>((x * 7 + y * 13) & 0xFF);
        }
        s.Touch();
        original_ = ScreenPixels();
    }
    std::vector<BYTE> original_;
};

struct RunCase {
    const char* name;
    QMCRect from;
    QMCRect to;
    QMCFlag grow;
};

TEST_F(ZoomBoxRun, AtMostThreeOutlinesAndTheScreenIsRestored) {
    const RunCase cases[] = {
        {"open from a point", QMCRect(320, 240, 320, 240), QMCRect(0, 0, 640, 480), 1},
        {"close to a point", QMCRect(100, 80, 420, 330), QMCRect(50, 60, 50, 60), 0},
        {"equal rectangles", QMCRect(10, 10, 200, 100), QMCRect(10, 10, 200, 100), 1},
        {"partly off the screen", QMCRect(600, 450, 600, 450), QMCRect(500, 400, 900, 700), 1},
        {"a flat line", QMCRect(20, 30, 20, 30), QMCRect(20, 30, 300, 30), 1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedZoomBox box(c.from, c.to, c.grow, original_);
        box.Run();
        EXPECT_EQ(box.GetStep(), kZoomStepCount);
        EXPECT_EQ(box.mostShown, 3);
        EXPECT_EQ(box.screenMismatches, 0);
        EXPECT_TRUE(ScreenPixels() == original_);
    }
}

TEST_F(ZoomBoxRun, StepsFallDueEveryFiftyMillisecondsAndOverdueOnesCatchUp) {
    const DWORD start = timeGetTime();
    WatchedZoomBox box(QMCRect(0, 0, 0, 0), QMCRect(0, 0, 100, 100), 1, original_);
    // A long message handled after the second step holds the box up for 120 ms.
    box.onStep = [](int step) {
        if (step == 2) headless::AdvanceClock(120);
    };
    box.Run();
    ASSERT_EQ(box.stepTimes.size(), static_cast<std::size_t>(kZoomStepCount));
    const DWORD expected[kZoomStepCount] = {0, 50, 170, 170, 200, 250, 300, 350, 400, 450, 500, 550};
    for (int i = 0; i < kZoomStepCount; ++i) EXPECT_EQ(box.stepTimes[static_cast<std::size_t>(i)] - start, expected[i]) << i;
    EXPECT_EQ(timeGetTime() - start, 550u);
}

// A window that counts what reaches it.
int g_presses = 0;
int g_paints = 0;
int g_others = 0;
int g_ticks = 0;
LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: ++g_presses; return 0;
        case WM_PAINT: {
            ++g_paints;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_USER + 5: ++g_others; return 0;
        case WM_TIMER: ++g_ticks; return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

TEST_F(ZoomBoxRun, MouseInputIsDroppedAndPaintsTimersAndOtherMessagesRunMeanwhile) {
    g_presses = g_paints = g_others = g_ticks = 0;
    WNDCLASSA wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "ZoomCounting";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "ZoomCounting", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    original_ = ScreenPixels();
    g_paints = 0;
    WatchedZoomBox box(QMCRect(320, 240, 320, 240), QMCRect(100, 100, 500, 400), 1, original_);
    box.onStep = [&](int step) {
        if (step == 1) {
            headless::InjectClick(200, 200);
            InvalidateRect(w, nullptr, FALSE);
            PostMessageA(w, WM_USER + 5, 0, 0);
            SetTimer(w, 7, 10, nullptr);
        }
    };
    box.Run();
    EXPECT_EQ(box.screenMismatches, 0);
    EXPECT_EQ(g_presses, 0);
    EXPECT_EQ(g_others, 1);  // other messages run meanwhile
    EXPECT_EQ(g_paints, 1);  // and so does the paint, while the box runs
    EXPECT_GE(g_ticks, 1);   // and the timer
    KillTimer(w, 7);
}

TEST_F(ZoomBoxRun, AQuitMessageEndsTheBoxAndIsPostedAgain) {
    WatchedZoomBox box(QMCRect(320, 240, 320, 240), QMCRect(0, 0, 640, 480), 1, original_);
    box.onStep = [](int step) {
        if (step == 2) PostQuitMessage(7);
    };
    box.Run();
    EXPECT_EQ(box.GetStep(), 2);
    EXPECT_TRUE(ScreenPixels() == original_);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
}

}  // namespace
}  // namespace pwtest
