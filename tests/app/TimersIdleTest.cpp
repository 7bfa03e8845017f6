// The main frame's timer slots, idle pass and message hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "core/QMCErrorReport.h"
#include "core/QMCService.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "tests/app/StartupSupport.h"
#include "tests/support/FakeCoreServices.h"

using namespace plat;

namespace {

class Recorder : public QMCReceiver {
public:
    void HandleMessage(const QMCWindowMessage& m) override { messages.push_back(m.wParam); }
    QMCFlag OnIdle(std::int32_t count) override {
        idleCounts.push_back(count);
        if (cost != 0) headless::AdvanceClock(cost);
        return answer;
    }
    std::vector<int> messages;
    std::vector<int> idleCounts;
    DWORD cost = 0;
    QMCFlag answer = 0;
};

class TimersTest : public pwtest::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        WNDCLASSA wc;
        wc.lpfnWndProc = MainWindowProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = "QMZuvav";
        RegisterClassA(&wc);
        main = CreateWindowExA(0, "QMZuvav", "main", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        QMCMainFrame::SetMainWindow(main);
        QMCMainFrame::Set(&frame);
    }
    void TearDown() override {
        frame.KillAllTimers();
        QMCMainFrame::Set(nullptr);
        QMCMainFrame::SetMainWindow(nullptr);
        StartupTest::TearDown();
    }
    QMCTitleFrame frame;
    HWND main = nullptr;
};

TEST_F(TimersTest, FifteenSlotsThenTheSixteenthFailsSilently) {
    Recorder r;
    for (int i = 0; i < kTimerSlotCount; ++i) {
        std::int32_t slot = -1;
        ASSERT_EQ(frame.SetTimer(&r, &slot, 50), 1);
        EXPECT_EQ(slot, i);
    }
    std::int32_t slot = 99;
    EXPECT_EQ(frame.SetTimer(&r, &slot, 50), 0);
    EXPECT_EQ(slot, 99);
    EXPECT_TRUE(GetMessageBoxLog().empty());
    // A freed slot is the next one taken.
    EXPECT_EQ(frame.KillTimer(7), 1);
    EXPECT_EQ(frame.SetTimer(&r, &slot, 50), 1);
    EXPECT_EQ(slot, 7);
}

TEST_F(TimersTest, PeriodZeroIsAHundredMillisecondsAndTicksReachTheCallback) {
    Recorder r;
    std::int32_t slot = -1;
    ASSERT_EQ(frame.SetTimer(&r, &slot, 0), 1);
    headless::RunFor(99);
    EXPECT_TRUE(r.messages.empty());
    headless::RunFor(1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], slot);
    // After the kill no tick comes, and a timer id outside the slots is ignored.
    EXPECT_EQ(frame.KillTimer(slot), 1);
    headless::RunFor(300);
    EXPECT_EQ(r.messages.size(), 1u);
    SendMessageA(main, WM_TIMER, 15, 0);
    SendMessageA(main, WM_TIMER, 0xFFFF, 0);
    EXPECT_EQ(r.messages.size(), 1u);
}

// Timers are killed while the deferred queue runs: a kill that fails is
// reported without stopping the media, which would empty the queue under
// its own run, and without a box: its text is kept as the last reported.
// The slot stays in use.
TEST_F(TimersTest, AFailedKillIsRecordedWithoutABoxOrStoppingTheMedia) {
    pwtest::FakeMainFrameService frameService;
    QMCServiceScope<QMCMainFrameService> scope{frameService};
    Recorder r;
    std::int32_t slot = -1;
    ASSERT_EQ(frame.SetTimer(&r, &slot, 50), 1);
    ASSERT_NE(plat::KillTimer(main, static_cast<UINT_PTR>(slot)), 0);  // gone behind the frame's back
    ClearMessageBoxLog();
    const QMCFlag started = GetStartedFlag();
    SetStartedFlag(1);  // the title runs
    EXPECT_EQ(frame.KillTimer(slot), 0);
    EXPECT_TRUE(frameService.mediaStops.empty());
    EXPECT_TRUE(GetMessageBoxLog().empty());
    EXPECT_EQ(GetLastReportedId(), 1025);
    EXPECT_NE(std::string(GetLastReportedText()).find("Couldn't kill timer."), std::string::npos)
        << GetLastReportedText();
    SetStartedFlag(started);
    std::int32_t next = -1;
    ASSERT_EQ(frame.SetTimer(&r, &next, 50), 1);
    EXPECT_NE(next, slot);
    EXPECT_EQ(frame.KillTimer(next), 1);
}

TEST_F(TimersTest, KillTimerForTheLowestMatchingSlotAndKillAll) {
    Recorder a, b;
    std::int32_t s0 = -1, s1 = -1, s2 = -1;
    frame.SetTimer(&b, &s0, 10);
    frame.SetTimer(&a, &s1, 10);
    frame.SetTimer(&a, &s2, 10);
    EXPECT_EQ(frame.KillTimerFor(&a, -1), 1);
    EXPECT_EQ(frame.GetTimerSlot(s1).m_InUse, 0);
    EXPECT_EQ(frame.GetTimerSlot(s2).m_InUse, 1);
    EXPECT_EQ(frame.KillTimerFor(&a, s0), 0);  // slot of another object
    EXPECT_EQ(frame.GetTimerSlot(s0).m_InUse, 1);
    EXPECT_EQ(frame.KillTimerFor(&b, 55), 0);
    EXPECT_EQ(frame.KillAllTimers(), 1);
    EXPECT_EQ(frame.KillAllTimers(), 1);  // nothing running
    EXPECT_EQ(frame.KillTimerFor(&a, -1), 0);
}

TEST_F(TimersTest, IdleBudgetStopsThePassAfterASlowHandler) {
    Recorder slow, next;
    slow.cost = 600;
    slow.answer = 1;
    next.answer = 0;
    frame.AddIdleHandler(&slow);
    frame.AddIdleHandler(&next);
    EXPECT_EQ(frame.OnIdle(3), 1);
    EXPECT_EQ(slow.idleCounts, std::vector<int>{3});
    EXPECT_TRUE(next.idleCounts.empty());
    // Within the budget every handler runs; any non-zero answer wins.
    slow.cost = 0;
    slow.answer = 0;
    next.answer = 1;
    EXPECT_EQ(frame.OnIdle(4), 1);
    EXPECT_EQ(next.idleCounts, std::vector<int>{4});
    // While the application is inactive no handler runs.
    SetIdleEnabled(0);
    EXPECT_EQ(frame.OnIdle(5), 0);
    EXPECT_EQ(next.idleCounts.size(), 1u);
    SetIdleEnabled(1);
    frame.RemoveIdleHandler(&slow);
    frame.RemoveIdleHandler(&next);
    EXPECT_EQ(frame.OnIdle(6), 0);
}

TEST_F(TimersTest, MessageHookIsClearedOnlyByItsHolder) {
    Recorder a, b;
    EXPECT_EQ(frame.SetMessageHook(&a), 1);
    EXPECT_EQ(frame.ClearMessageHook(&b), 0);
    EXPECT_EQ(frame.GetMessageHook(), &a);
    // A wave-done message reaches the hook.
    SendMessageA(main, MM_WOM_DONE, 12, 0);
    EXPECT_EQ(a.messages, std::vector<int>{12});
    EXPECT_EQ(frame.ClearMessageHook(nullptr), 1);
    EXPECT_EQ(frame.GetMessageHook(), nullptr);
    SendMessageA(main, MM_WOM_DONE, 13, 0);
    EXPECT_EQ(a.messages.size(), 1u);
}

}  // namespace

namespace {

LOGPALETTE* TwoColours(std::vector<unsigned char>& block) {
    block.assign(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY), 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    return lp;
}

TEST(MainFramePalettes, ShutDownDeletesTheCurrentAndADifferentRememberedPaletteOnce) {
    std::vector<unsigned char> block;
    HPALETTE a = CreatePalette(TwoColours(block));
    HPALETTE b = CreatePalette(TwoColours(block));
    {
        QMCTitleFrame frame;
        QMCMainFrame::SetPalette(a, 1);
        EXPECT_EQ(QMCMainFrame::SetPalette(b, 0), a);
    }
    EXPECT_EQ(GetObjectType(a), 0u);
    EXPECT_EQ(GetObjectType(b), 0u);
    EXPECT_EQ(QMCMainFrame::GetPalette(), nullptr);
    HPALETTE c = CreatePalette(TwoColours(block));
    {
        QMCTitleFrame frame;
        QMCMainFrame::SetPalette(c, 1);  // current and remembered: the same object
    }
    EXPECT_EQ(GetObjectType(c), 0u);
    // No palette resource of that id: no palette.
    EXPECT_EQ(QMCMainFrame::LoadPalette(4321), nullptr);
}

}  // namespace
