// Timers on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

// One WM_TIMER as TimerProcWindow saw it: the window it came to, the timer id carried in wParam,
// and GetTickCount at the moment it was handled, so tests can check on which virtual millisecond
// each tick landed.
struct Tick {
    HWND hwnd;
    WPARAM id;
    DWORD time;
};
// Appended to by TimerProcWindow and cleared in SetUp, so each test sees only its own ticks.
std::vector<Tick> g_ticks;

LRESULT TimerProcWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        g_ticks.push_back({hwnd, wParam, GetTickCount()});
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<DWORD> g_procTicks;
// Timer procedure for SetTimer; it keeps only the time argument it is called with, which lets a
// test tell procedure calls from window ticks in g_ticks.
void CALLBACKTimer(HWND, UINT, UINT, DWORD time) { g_procTicks.push_back(time); }

class TimersTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_ticks.clear();
        g_procTicks.clear();
        WNDCLASSA wc;
        wc.lpfnWndProc = TimerProcWindow;
        wc.lpszClassName = "TimerTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        // The window is never shown (WS_POPUP without WS_VISIBLE); its timers still run.
        hwnd_ = CreateWindowExA(0, "TimerTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
    }
    HWND hwnd_ = nullptr;
};

TEST_F(TimersTest, DueOnlyAfterItsPeriodAndOncePending) {
    ASSERT_EQ(SetTimer(hwnd_, 5, 100, nullptr), 5u);
    MSG m;
    headless::AdvanceClock(99);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // The clock now stands exactly on the period, so the timer is due; the 1000 ms added next, ten
    // periods late, must still leave a single WM_TIMER rather than one per missed period.
    headless::AdvanceClock(1);
    // Several periods late: still one WM_TIMER waiting.
    headless::AdvanceClock(1000);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(m.hwnd, hwnd_);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // The next period counts from when it was taken.
    headless::AdvanceClock(99);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // Taken at 1100, so the next tick is due at 1200, not at the old schedule's 200.
    headless::AdvanceClock(1);
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TimersTest, NoRemoveKeepsItDue) {
    SetTimer(hwnd_, 1, 50, nullptr);
    headless::AdvanceClock(50);
    MSG m;
    // PM_NOREMOVE leaves the tick pending, so it is seen again by every peek until a PM_REMOVE
    // takes it.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(TimersTest, GetMessageMovesTheClockToTheNextTimer) {
    headless::SetClock(1000);
    SetTimer(hwnd_, 1, 300, nullptr);
    SetTimer(hwnd_, 2, 120, nullptr);
    MSG m;
    std::vector<std::pair<WPARAM, DWORD>> got;
    for (int i = 0; i < 4; ++i) {
        // With nothing queued, GetMessageA jumps the clock to the earliest due timer instead of
        // blocking: from 1000, id 2 falls at 1120 and 1240, id 1 at 1300, then id 2 at 1360.
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        got.emplace_back(m.wParam, GetTickCount());
    }
    const std::vector<std::pair<WPARAM, DWORD>> expected{{2, 1120}, {2, 1240}, {1, 1300}, {2, 1360}};
    EXPECT_EQ(got, expected);
}

TEST_F(TimersTest, KillStopsItAndResetRestartsThePeriod) {
    SetTimer(hwnd_, 1, 100, nullptr);
    headless::AdvanceClock(80);
    SetTimer(hwnd_, 1, 100, nullptr);  // restarted: due at 180
    headless::AdvanceClock(80);
    MSG m;
    // The clock stands at 160, short of the restarted due time of 180.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    headless::AdvanceClock(20);
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(KillTimer(hwnd_, 1));
    // KillTimer also drops the tick that was already due, and a second kill of the same id answers
    // false.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(KillTimer(hwnd_, 1));
}

TEST_F(TimersTest, TimerProcedureIsCalledByDispatch) {
    SetTimer(hwnd_, 3, 40, CALLBACKTimer);
    headless::AdvanceClock(40);
    // PumpMessages answers how many messages it dispatched; dispatching the tick calls
    // CALLBACKTimer with the clock's 40 instead of the window procedure, so g_ticks stays empty.
    EXPECT_EQ(headless::PumpMessages(), 1);
    ASSERT_EQ(g_procTicks.size(), 1u);
    EXPECT_EQ(g_procTicks[0], 40u);
    EXPECT_TRUE(g_ticks.empty());
}

TEST_F(TimersTest, ThreadTimersGetTheirOwnIdsAndWindowTimersDieWithTheWindow) {
    // With no window and id 0, SetTimer picks a fresh nonzero id on each call, so a and b differ.
    const UINT_PTR a = SetTimer(nullptr, 0, 10, CALLBACKTimer);
    const UINT_PTR b = SetTimer(nullptr, 0, 10, CALLBACKTimer);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    SetTimer(hwnd_, 9, 10, nullptr);
    DestroyWindow(hwnd_);
    headless::AdvanceClock(10);
    EXPECT_EQ(headless::PumpMessages(), 2);  // the two thread timers only
    // A destroyed window can take no timer: SetTimer answers 0.
    EXPECT_EQ(SetTimer(hwnd_, 1, 10, nullptr), 0u);
}

TEST_F(TimersTest, RunForFiresEachTimerAtItsTime) {
    SetTimer(hwnd_, 1, 100, nullptr);
    // RunFor dispatches each tick at its due time, 100, 200 and 300, and leaves the clock at the
    // full 350; it answers true here.
    EXPECT_TRUE(headless::RunFor(350));
    ASSERT_EQ(g_ticks.size(), 3u);
    EXPECT_EQ(g_ticks[0].time, 100u);
    EXPECT_EQ(g_ticks[1].time, 200u);
    EXPECT_EQ(g_ticks[2].time, 300u);
    EXPECT_EQ(headless::Clock(), 350u);
}

TEST_F(TimersTest, SleepMovesTheVirtualClock) {
    headless::SetClock(10);
    // Sleep only moves the virtual clock, by its argument: 10 + 25 gives 35.
    Sleep(25);
    EXPECT_EQ(GetTickCount(), 35u);
}

// A headless run has the fixed day and its virtual clock; with the fixed
// date turned off (any run of the program but a replay), today's date.
TEST_F(TimersTest, TheFixedDateCanBeTurnedOffForToday) {
    headless::SetClock(5000);
    // The fixed date counts the virtual clock's whole seconds on top of its base: 5000 ms adds 5.
    EXPECT_EQ(plat::time(nullptr), std::time_t{1777896000 + 5});
    UseFixedDate(false);
    // plat::time is bounded between two readings of the real clock, and the value written through
    // its argument is checked against the later reading as well.
    const std::time_t today = ::time(nullptr);
    std::time_t given = 0;
    EXPECT_GE(plat::time(&given), today);
    EXPECT_LE(given, ::time(nullptr));
    UseFixedDate(true);
    EXPECT_EQ(plat::time(nullptr), std::time_t{1777896000 + 5});
}

}  // namespace
