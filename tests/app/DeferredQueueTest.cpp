// The deferred action queue: nothing runs before its WM_USER is handled,
// levels keep handlers in order and depth first, conflicts wait, Clear keeps
// the running action, ownership decides deletion, and Run refuses to run
// re-entrantly. The modal media wait lets only what it must through.
#include <gtest/gtest.h>

#include "app/QMCDeferredQueue.h"
#include "app/QMCMainFrame.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "tests/app/FakeAction.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/StubMediaPlayer.h"

using pwtest::FakeAction;
using pwtest::Log;

namespace {

QMCDeferredQueue* g_Queue = nullptr;
QMCMediaWait* g_Wait = nullptr;
plat::HWND g_Main = nullptr;
std::vector<plat::UINT> g_Seen;

plat::LRESULT MainProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (msg == plat::WM_USER) {
        reinterpret_cast<QMCDeferredQueue*>(lParam)->Run();
        return 1;
    }
    if (msg == plat::MM_WOM_DONE || msg == plat::WM_TIMER || msg == plat::WM_LBUTTONDOWN || msg == plat::WM_PAINT) {
        g_Seen.push_back(msg);
        if (msg == plat::MM_WOM_DONE && g_Wait != nullptr) {
            QMCWindowMessage m;
            m.message = msg;
            m.wParam = static_cast<plat::WORD>(wParam);
            m.lParam = lParam;
            g_Wait->HandleMessage(m);
        }
        return 1;
    }
    return plat::DefWindowProcA(hwnd, msg, wParam, lParam);
}

class DeferredQueueTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AllocateWatchRegistries(11, 41);
        plat::WNDCLASSA wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "QueueTestMain";
        plat::RegisterClassA(&wc);
        g_Main = plat::CreateWindowA("QueueTestMain", "main", plat::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                     nullptr, nullptr, nullptr);
        QMCMainFrame::SetMainWindow(g_Main);
        queue = new QMCDeferredQueue();
        g_Queue = queue;
        g_Seen.clear();
    }
    void TearDown() override {
        delete queue;
        g_Queue = nullptr;
        g_Wait = nullptr;
        QMCMainFrame::SetMainWindow(nullptr);
        FreeWatchRegistries();
        HeadlessTest::TearDown();
    }
    // A queue-owned copy, as a trigger makes it.
    FakeAction* Queue(const std::string& name, std::int32_t type = 1) {
        auto* a = new FakeAction(log, name, type);
        a->SetQueueOwned(1);
        queue->Enqueue(a);
        return a;
    }
    int CountQueueMessages() {
        int n = 0;
        plat::MSG msg{};
        while (plat::PeekMessageA(&msg, nullptr, plat::WM_USER, plat::WM_USER, plat::PM_REMOVE) != 0) ++n;
        return n;
    }

    Log log;
    pwtest::FakeEventScripts scripts;
    QMCServiceScope<QMCEventScriptService> scriptsScope{scripts};
    QMCDeferredQueue* queue = nullptr;
};

TEST_F(DeferredQueueTest, NothingRunsBeforeItsMessageAndScheduleTwicePostsOnce) {
    Queue("a");
    Queue("b");
    queue->Schedule();
    queue->Schedule();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(queue->IsPosted(), 1);
    EXPECT_EQ(CountQueueMessages(), 1);
    queue->Schedule();  // still marked posted: nothing new
    EXPECT_EQ(CountQueueMessages(), 0);
    queue->Run();
    EXPECT_EQ(log.Joined(), "a b");
    EXPECT_EQ(queue->IsPosted(), 0);
    EXPECT_EQ(log.deleted, 2);  // queue-owned copies go when done
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EXPECT_EQ(queue->GetLevelCount(), 1);
}

TEST_F(DeferredQueueTest, TheMainFramesThinCallsWorkTheQueueAndDoNothingWithoutOne) {
    {
        // Without a queue every call does nothing and the count is -1.
        QMCTitleFrame frame;
        FakeAction loose(log, "loose");
        frame.PostDeferredAction(&loose);
        frame.ScheduleDeferredActions();
        frame.RemoveDeferredAction(&loose);
        frame.RunDeferredActions();
        frame.ClearDeferredActions(0);
        EXPECT_EQ(frame.GetDeferredCount(), -1);
        EXPECT_EQ(CountQueueMessages(), 0);
        EXPECT_TRUE(log.entries.empty());
    }
    {
        QMCTitleFrame frame;
        frame.SetDeferredQueue(queue);  // the frame owns it from here
        queue = nullptr;
        auto make = [this](const char* name) {
            auto* a = new FakeAction(log, name);
            a->SetQueueOwned(1);
            return a;
        };
        frame.PostDeferredAction(make("a"));
        FakeAction* b = make("b");
        frame.PostDeferredAction(b);
        frame.PostDeferredAction(make("c"));
        frame.PostDeferredAction(nullptr);
        EXPECT_EQ(frame.GetDeferredCount(), 3);
        const int deleted = log.deleted;
        frame.RemoveDeferredAction(b);  // queue-owned: deleted as it leaves
        EXPECT_EQ(log.deleted, deleted + 1);
        EXPECT_EQ(frame.GetDeferredCount(), 2);
        frame.ScheduleDeferredActions();
        EXPECT_EQ(CountQueueMessages(), 1);
        EXPECT_TRUE(log.entries.empty());  // nothing runs before it is asked to
        frame.RunDeferredActions();
        EXPECT_EQ(log.Joined(), "a c");
        EXPECT_EQ(frame.GetDeferredCount(), 0);
        frame.PostDeferredAction(make("d"));
        frame.ClearDeferredActions(0);
        EXPECT_EQ(frame.GetDeferredCount(), 0);
        frame.RunDeferredActions();
        EXPECT_EQ(log.Joined(), "a c");
    }
    g_Queue = nullptr;
}

TEST_F(DeferredQueueTest, EmptyQueueRunClearsPosted) {
    queue->Schedule();
    EXPECT_EQ(queue->IsPosted(), 1);
    plat::headless::PumpMessages();
    EXPECT_EQ(queue->IsPosted(), 0);
    EXPECT_EQ(queue->GetLevelCount(), 1);
}

TEST_F(DeferredQueueTest, WaitingMediaActionRunsWhatItTriggersBeforeTheNextOne) {
    FakeAction* a = Queue("a");
    a->media = true;
    a->onExecute = [this] { Queue("a-child"); };
    Queue("b");
    Queue("c");
    queue->Schedule();
    plat::headless::PumpMessages();
    EXPECT_EQ(log.Joined(), "a");
    EXPECT_EQ(queue->GetLevelCount(), 2);
    EXPECT_EQ(queue->GetPendingCount(), 4);  // the running one counts
    EXPECT_EQ(queue->GetWaitingCount(), 3);

    a->Finish();  // the media ended: the queue schedules itself again
    EXPECT_EQ(queue->IsPosted(), 1);
    plat::headless::PumpMessages();
    EXPECT_EQ(log.Joined(), "a a-child b c");
    EXPECT_EQ(log.deleted, 4);
    EXPECT_EQ(queue->GetLevelCount(), 1);
}

// A paused action that waits for its end holds its level as a playing one
// does: what is queued behind it (a page to open, say) runs only once it
// has ended, not while it stands paused.
TEST_F(DeferredQueueTest, PausedWaitingActionHoldsWhatIsQueuedBehindIt) {
    FakeAction* a = Queue("a");
    a->media = true;
    queue->Run();
    a->Pause();
    Queue("b");
    queue->Run();
    EXPECT_EQ(log.Joined(), "a");
    EXPECT_EQ(queue->GetPendingCount(), 2);  // the paused one counts
    a->Resume();
    queue->Run();
    EXPECT_EQ(log.Joined(), "a");
    a->Finish();
    plat::headless::PumpMessages();
    EXPECT_EQ(log.Joined(), "a b");
    EXPECT_EQ(log.deleted, 2);
}

TEST_F(DeferredQueueTest, ActionNotWaitingForItsEndLetsTheLevelGoOn) {
    FakeAction* a = Queue("a");
    a->media = true;
    a->waitsForEnd = 0;
    Queue("b");
    queue->Run();
    EXPECT_EQ(log.Joined(), "a b");
    EXPECT_EQ(queue->GetPendingCount(), 1);
    a->Finish();
    plat::headless::PumpMessages();
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EXPECT_EQ(log.deleted, 2);
}

TEST_F(DeferredQueueTest, ConflictingActionWaitsForThePlayingOne) {
    FakeAction* wave = Queue("wave1", 11);
    wave->media = true;
    wave->waitsForEnd = 0;
    FakeAction* second = Queue("wave2", 11);
    second->conflictsWithType = 11;
    queue->Run();
    EXPECT_EQ(log.Joined(), "wave1");
    wave->Finish();
    plat::headless::PumpMessages();
    EXPECT_EQ(log.Joined(), "wave1 wave2");
}

TEST_F(DeferredQueueTest, ClearDuringRunKeepsOnlyTheRunningAction) {
    FakeAction* a = Queue("a");
    a->media = true;
    a->onExecute = [this] {
        Queue("child");
        queue->Clear(0);
    };
    FakeAction* b = Queue("b");
    FakeAction* handlerOwned = new FakeAction(log, "handler");
    queue->Enqueue(handlerOwned);  // not queue-owned: unlinked, never deleted
    queue->Run();
    EXPECT_EQ(log.Joined(), "a");
    EXPECT_EQ(log.deleted, 2);  // b and the child
    (void)b;
    EXPECT_EQ(handlerOwned->IsDone(), 1);
    EXPECT_EQ(queue->GetLevelCount(), 1);
    EXPECT_EQ(queue->GetLevels().GetHead()->GetTail(), a);
    EXPECT_EQ(queue->GetPendingCount(), 1);
    a->Finish();
    plat::headless::PumpMessages();
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EXPECT_EQ(log.deleted, 3);
    delete handlerOwned;
}

// A watch of the running action's end clears the queue (an error box
// stops all media): the action, already done, outlives its own Run.
TEST_F(DeferredQueueTest, ClearFromTheRunningActionsEndKeepsItUntilItsRunIsOver) {
    struct Clearer : QMCReceiver {
        QMCDeferredQueue* queue = nullptr;
        Log* log = nullptr;
        int deletedThen = -1;
        void OnWatchEnd(QMCWatch*, std::intptr_t) override {
            queue->Clear(0);
            deletedThen = log->deleted;
        }
    } clearer;
    clearer.queue = queue;
    clearer.log = &log;
    FakeAction* a = Queue("a");
    Queue("b");
    QMCWatch* watch = clearer.AddActionEndWatch(1, 0, reinterpret_cast<std::intptr_t>(a));
    queue->Run();
    EXPECT_EQ(clearer.deletedThen, 1);  // b went; a was still running
    EXPECT_EQ(log.Joined(), "a");
    plat::headless::PumpMessages();
    EXPECT_EQ(log.deleted, 2);
    RemoveWatch(watch);
}

TEST_F(DeferredQueueTest, RunRefusesToRunReentrantly) {
    FakeAction* a = Queue("a");
    a->onExecute = [this] {
        Queue("nested");
        queue->Run();  // from a nested loop: returns at once
        EXPECT_EQ(log.Joined(), "a");
        EXPECT_EQ(queue->IsCurrent(queue->GetCurrentAction()), 1);
    };
    queue->Run();
    // The outer Run picks up what was queued meanwhile.
    EXPECT_EQ(log.Joined(), "a nested");
}

TEST_F(DeferredQueueTest, FailedAndSuppressedActionsEndDone) {
    FakeAction* bad = Queue("bad");
    bad->executeAnswer = 0;
    Queue("suppressed", 7);
    Queue("after");
    scripts.suppressed = {7};
    queue->Run();
    EXPECT_EQ(log.Joined(), "bad after");
    EXPECT_EQ(queue->GetPendingCount(), 0);
}

// An action suppressed after it was queued is not run and nobody is told
// that it ended, yet it leaves the queue, which goes on with the next and
// ends its run, whether the action waits for its end or not.
TEST_F(DeferredQueueTest, ASuppressedActionIsNotRunNorToldAsEndedAndLeavesTheQueue) {
    static int ended = 0;
    ended = 0;
    QMCWatch* watch = AddActionEndCallback([](QMCWatch*, std::intptr_t) { ++ended; }, 7, 0, 0);
    ASSERT_NE(watch, nullptr);
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits);
        log.entries.clear();
        log.deleted = 0;
        FakeAction* suppressed = Queue("suppressed", 7);
        suppressed->waitsForEnd = waits ? 1 : 0;
        Queue("after");
        scripts.suppressed = {7};
        queue->Run();
        EXPECT_EQ(log.Joined(), "after");
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(log.deleted, 2);
        EXPECT_EQ(queue->GetPendingCount(), 0);
        scripts.suppressed.clear();
    }
    RemoveWatch(watch);
}

TEST_F(DeferredQueueTest, QueueWatchesGoWithTheQueue) {
    FakeAction* a = Queue("a");
    a->media = true;
    queue->Run();
    EXPECT_EQ(CountActionEndWatches(1), 1);
    delete queue;
    queue = nullptr;
    EXPECT_EQ(CountActionEndWatches(1), 0);
    EXPECT_EQ(log.deleted, 1);
}

// ---- modal media wait ----

// An animation that plays until it is at its end.
class FakePlayer : public pwtest::StubMediaPlayer {
public:
    FakePlayer() : StubMediaPlayer("anim", 2) {}
    QMCFlag IsPlaying() override { return atEnd != 0 ? 0 : 1; }
    QMCFlag IsStopped() override { return 0; }
};

TEST_F(DeferredQueueTest, MediaWaitKeepsQuitPaintTimersAndTheQueueMessage) {
    FakePlayer player;
    QMCMediaWait wait;
    g_Wait = &wait;
    auto* anim = new FakeAction(log, "anim", 3, 2);
    anim->player = &player;
    wait.SetAction(anim);
    // The main frame holds the message hook and the busy state (its busy
    // cursor asks the page windows).
    QMCTitleFrame frame;
    pwtest::MainFrameScope frameScope(frame);
    pwtest::FakePageWindows pages;
    QMCServiceScope<QMCPageWindowService> pagesScope(pages);

    Queue("queued");
    queue->Schedule();  // a WM_USER waits
    plat::PostMessageA(g_Main, plat::WM_LBUTTONDOWN, 0, 0);
    plat::PostMessageA(g_Main, plat::WM_TIMER, 0, 0);
    plat::PostMessageA(g_Main, plat::WM_PAINT, 0, 0);
    // The sound-completion message that reports the end (the player is at
    // its end by the time it arrives).
    plat::PostMessageA(g_Main, plat::MM_WOM_DONE, 0, 0);
    player.atEnd = 1;

    EXPECT_EQ(wait.PlayAndWait(), 1);
    EXPECT_EQ(wait.IsWaiting(), 0);
    EXPECT_EQ(frame.GetMessageHook(), nullptr);  // the end cleared the frame's hook
    EXPECT_EQ(frame.IsBusy(), 0);
    // The click was dropped; the timer, painting and the media message went through.
    EXPECT_EQ(g_Seen, (std::vector<plat::UINT>{plat::WM_TIMER, plat::WM_PAINT, plat::MM_WOM_DONE}));
    // The queue's message was kept: the queue runs afterwards.
    EXPECT_EQ(log.Joined(), "anim");
    plat::headless::PumpMessages();
    EXPECT_EQ(log.Joined(), "anim queued");
    EXPECT_EQ(queue->IsPosted(), 0);
}

TEST_F(DeferredQueueTest, MediaWaitEndsOnQuitAndKeepsIt) {
    FakePlayer player;
    QMCMediaWait wait;
    g_Wait = &wait;
    auto* anim = new FakeAction(log, "anim", 3, 2);
    anim->player = &player;
    wait.SetAction(anim);
    plat::PostQuitMessage(5);
    EXPECT_EQ(wait.PlayAndWait(), 1);
    plat::MSG msg{};
    ASSERT_NE(plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE), 0);
    EXPECT_EQ(msg.message, plat::WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(DeferredQueueTest, MediaWaitWithoutPlayerOrFailedExecuteDoesNothing) {
    QMCMediaWait wait;
    EXPECT_EQ(wait.PlayAndWait(), 0);
    auto* anim = new FakeAction(log, "anim", 3, 2);
    wait.SetAction(anim);
    EXPECT_EQ(wait.PlayAndWait(), 0);
    EXPECT_TRUE(log.entries.empty());
    FakePlayer player;
    anim->player = &player;
    anim->executeAnswer = 0;
    EXPECT_EQ(wait.PlayAndWait(), 0);
    EXPECT_EQ(plat::GetCapture(), nullptr);
}

}  // namespace
