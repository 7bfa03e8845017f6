// The action base (triggering copies, running, done notices, watches, the
// open media players) and the generic actions Wait, SendMessage, BLEND and
// Quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCEventScriptService.h"
#include "app/QMCPageWindowService.h"
#include "script/QMCScriptEngine.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCGenericActions.h"
#include "script/QMCWebActions.h"
#include "core/QMCArchive.h"
#include "tests/script/ScriptBytes.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"

namespace {

std::vector<std::string> g_Log;

class LogAction : public QMCAction {
public:
    LogAction() { m_TypeId = g_Act_CHANGEPAGE; }
    QMCFlag Execute() override {
        g_Log.push_back("run:" + std::string(m_Name.GetData()));
        return answer;
    }
    void CopyFrom(const LogAction& source) {
        QMCAction::CopyFrom(source);
        m_Name = source.m_Name;
        answer = source.answer;
    }
    QMCString m_Name;
    QMCFlag answer = 1;
};

class Watcher : public QMCReceiver {
public:
    explicit Watcher(std::string name) : m_Name(std::move(name)) {}
    void OnWatchStart(QMCWatch*, std::intptr_t) override { g_Log.push_back(m_Name + ":start"); }
    void OnWatchEnd(QMCWatch*, std::intptr_t) override { g_Log.push_back(m_Name + ":end"); }
    std::string m_Name;
};

class ActionTest : public pwtest::HeadlessTest {
protected:
    // The event road's view of the scripts, as the program registers it.
    QMCServiceScope<QMCEventScriptService> eventScripts_{GetScriptEvents()};
    pwtest::FakePageWindows noPages_;
    QMCServiceScope<QMCPageWindowService> pages_{noPages_};
    void SetUp() override {
        HeadlessTest::SetUp();
        g_Log.clear();
        InstallScriptActions();
        AssignScriptTypeIds();  // the suppression flags and the watch lists
        RegisterActionClass(KwAct::CHANGEPAGE, MakeActionClass<LogAction>());
        RegisterGenericActions();
        queue = new QMCDeferredQueue();
    }
    void TearDown() override {
        delete queue;
        FreeScriptTypeTables();
        HeadlessTest::TearDown();
    }
    QMCDeferredQueue* queue = nullptr;
    // No media players and no open pages unless a test registers its own.
    pwtest::FakeMedia media;
    QMCServiceScope<QMCMediaService> mediaScope{media};
    pwtest::NoScriptStage stage;
    QMCServiceScope<QMCScriptStageService> stageScope{stage};
};

TEST_F(ActionTest, TriggerQueuesACopyWithTheWatchesAndOnlyTheCopyRuns) {
    LogAction handlerAction;
    handlerAction.m_Name = "a";
    Watcher one("one"), two("two");
    ASSERT_EQ(handlerAction.AddDoneWatch(&one), 1);
    ASSERT_EQ(handlerAction.AddDoneWatch(&one), 1);  // once per receiver
    ASSERT_EQ(handlerAction.AddDoneWatch(&two), 1);
    ASSERT_EQ(handlerAction.AddRunWatch(&one), 1);
    EXPECT_EQ(handlerAction.GetDoneWatches().GetCount(), 2);

    EXPECT_EQ(handlerAction.Trigger(), 1);
    EXPECT_TRUE(g_Log.empty());  // nothing runs before the queue does
    ASSERT_EQ(queue->GetPendingCount(), 1);
    auto* copy = static_cast<LogAction*>(queue->GetLevels().GetHead()->GetHead());
    EXPECT_NE(copy, &handlerAction);
    EXPECT_EQ(copy->GetQueueOwned(), 1);
    EXPECT_EQ(copy->GetDoneWatches().GetCount(), 2);
    EXPECT_EQ(copy->GetRunWatches().GetCount(), 1);

    queue->Run();
    // The copy's watches heard it; the handler's own were not told.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"one:start", "run:a", "one:end", "two:end"}));
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EXPECT_EQ(handlerAction.IsDone(), 0);
    // The copy's watches went with it.
    EXPECT_EQ(CountActionEndWatches(KwAct::CHANGEPAGE), 2);
    handlerAction.RemoveDoneWatch(&one);
    handlerAction.RemoveDoneWatch(&two);
    handlerAction.RemoveRunWatch(&one);
    EXPECT_EQ(CountActionEndWatches(KwAct::CHANGEPAGE), 0);
}

TEST_F(ActionTest, ATriggerWithNoQueueToRunItAnswersFailure) {
    delete queue;
    queue = nullptr;
    ASSERT_EQ(QMCDeferredQueue::GetInstance(), nullptr);
    LogAction action;
    Watcher one("one");
    ASSERT_EQ(action.AddDoneWatch(&one), 1);
    EXPECT_EQ(action.Trigger(), 0);
    EXPECT_TRUE(g_Log.empty());
    // The dropped copy took its watches with it.
    action.RemoveDoneWatch(&one);
    EXPECT_EQ(CountActionEndWatches(KwAct::CHANGEPAGE), 0);
}

TEST_F(ActionTest, SuppressedTypesQueueNothingAndPostWithoutCopyKeepsTheAction) {
    LogAction action;
    DisableActionType(g_Act_CHANGEPAGE);
    EXPECT_EQ(action.Trigger(), 1);
    EXPECT_EQ(action.Post(0), 1);
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EnableActionType(g_Act_CHANGEPAGE);
    EXPECT_EQ(action.Post(0), 1);
    EXPECT_EQ(queue->GetLevels().GetHead()->GetHead(), &action);
    queue->Run();
    EXPECT_EQ(action.IsDone(), 1);  // run in place, not deleted
}

TEST_F(ActionTest, FailedRunEndsDoneAndTellsTheEndWatchersOnce) {
    LogAction action;
    action.answer = 0;
    Watcher w("w");
    action.AddDoneWatch(&w);
    EXPECT_EQ(action.Run(), 0);
    EXPECT_EQ(action.HasFailed(), 1);
    EXPECT_EQ(action.IsDone(), 1);
    action.SetDone(1);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"run:", "w:end"}));
    action.SetDone(0);
    EXPECT_EQ(action.IsDone(), 0);
}

// A player double that counts what is asked of it.
class FakePlayer : public QMCMediaPlayerBase {
public:
    QMCFlag Open(const QMCString& n, std::int32_t, QMCActionBase*) override {
        name = n;
        return openAnswer;
    }
    QMCFlag Load(QMCActionBase*) override {
        open = true;
        return 1;
    }
    QMCFlag Play(QMCActionBase*) override { return 1; }
    QMCFlag Stop() override {
        playing = false;
        stopped = true;
        return 1;
    }
    QMCFlag Seek(std::int32_t p) override {
        seeks.push_back(p);
        return 1;
    }
    std::int32_t HandlePlayerMessage(const QMCWindowMessage&, QMCActionBase*) override { return 1; }
    QMCFlag StartNotify(QMCReceiver*) override { return 1; }
    QMCFlag StopNotify(QMCReceiver*) override { return 1; }
    QMCFlag IsPlaying() override { return playing ? 1 : 0; }
    QMCFlag IsStopped() override { return stopped ? 1 : 0; }
    QMCFlag IsAtEnd() override { return 0; }
    QMCFlag IsOpen() override { return open ? 1 : 0; }
    void GetName(QMCString& n) const override { n = name; }
    std::int32_t GetCategory() const override { return category; }
    void AddAction(QMCActionBase* a) override { actions.push_back(a); }
    void RemoveAction(QMCActionBase* a) override { std::erase(actions, a); }
    QMCFlag HasActions() override { return actions.empty() ? 0 : 1; }
    QMCFlag NotifyActions() override { return 1; }

    QMCString name;
    std::int32_t category = 1;
    QMCFlag openAnswer = 1;
    bool open = false, playing = false, stopped = false;
    std::vector<std::int32_t> seeks;
    std::vector<QMCActionBase*> actions;
};

TEST_F(ActionTest, MediaPlayersAreSharedByNameAndCategory) {
    // Media whose players are fakes of the category asked for.
    struct MakingMedia : pwtest::FakeMedia {
        int made = 0;
        std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t c) override {
            ++made;
            auto p = std::make_unique<FakePlayer>();
            p->category = c;
            return p;
        }
    } making;
    auto scope = std::make_unique<QMCServiceScope<QMCMediaService>>(making);
    const int& s_Made = making.made;
    LogAction a, b, c;
    QMCMediaPlayerBase* pa = a.OpenMediaPlayer(g_Cat_Wave, "Hello.wav", 0, 0);
    QMCMediaPlayerBase* pb = b.OpenMediaPlayer(g_Cat_Wave, "HELLO.WAV", 0, 0);
    QMCMediaPlayerBase* pc = c.OpenMediaPlayer(g_Cat_Animation, "hello.wav", 0, 0);
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(pa, pb);
    EXPECT_NE(pa, pc);
    EXPECT_EQ(s_Made, 2);
    EXPECT_EQ(a.ReleaseMediaPlayer(pa), 0);  // b still uses it
    EXPECT_EQ(GetMediaPlayerList().GetCount(), 2);
    EXPECT_EQ(b.ReleaseMediaPlayer(pb), 1);
    EXPECT_EQ(c.ReleaseMediaPlayer(pc), 1);
    EXPECT_EQ(GetMediaPlayerList().GetCount(), 0);

    // No player class: message 1125 and nothing opened.
    scope.reset();
    EXPECT_EQ(a.OpenMediaPlayer(g_Cat_Movie, "x.mov", 0, 0), nullptr);
}

TEST_F(ActionTest, StopAllMediaStopsAndRewindsAsTheFlagSays) {
    auto* playing = new FakePlayer();
    auto* paused = new FakePlayer();
    auto* stopped = new FakePlayer();
    for (FakePlayer* p : {playing, paused, stopped}) {
        p->open = true;
        GetMediaPlayerList().AddTail(p);
    }
    playing->playing = true;
    stopped->stopped = true;
    EXPECT_EQ(StopAllMedia(0), 1);
    EXPECT_TRUE(playing->stopped);
    EXPECT_TRUE(playing->seeks.empty());  // no actions use it
    EXPECT_EQ(paused->seeks, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(stopped->seeks.empty());
    EXPECT_EQ(StopAllMedia(1), 0);
    EXPECT_EQ(stopped->seeks, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(IsAnyMediaPlaying(), 0);
    GetMediaPlayerList().RemoveAll();
}

// At the end of the title the open-player list goes, with the players left
// in it, once: a second call finds nothing to do.
TEST_F(ActionTest, TheOpenPlayerListIsDestroyedOnceAtTheEnd) {
    struct CountedPlayer : FakePlayer {
        explicit CountedPlayer(int& deleted) : m_Deleted(deleted) {}
        ~CountedPlayer() override { ++m_Deleted; }
        int& m_Deleted;
    };
    int deleted = 0;
    GetMediaPlayerList().AddTail(new CountedPlayer(deleted));
    GetMediaPlayerList().AddTail(new CountedPlayer(deleted));
    EXPECT_EQ(DestroyMediaPlayerList(), 1);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(DestroyMediaPlayerList(), 0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(GetMediaPlayerList().GetCount(), 0);  // asked again, an empty list
    // An action kept beyond the end gives back nothing of a player that went.
    LogAction kept;
    QMCMediaPlayerBase* gone = new CountedPlayer(deleted);
    volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(gone);
    delete gone;
    // Only its address is left: the release must not touch what was there.
    EXPECT_EQ(kept.ReleaseMediaPlayer(reinterpret_cast<QMCMediaPlayerBase*>(address)), 0);
}

// Stopping what plays for a page that goes: the queue is emptied, players
// that play are stopped and the others are left where they are.
TEST_F(ActionTest, StopPlayingMediaStopsOnlyWhatPlaysAndEmptiesTheQueue) {
    auto* playing = new FakePlayer();
    auto* paused = new FakePlayer();
    for (FakePlayer* p : {playing, paused}) {
        p->open = true;
        GetMediaPlayerList().AddTail(p);
    }
    playing->playing = true;
    LogAction queued;
    ASSERT_EQ(queued.Trigger(), 1);
    ASSERT_EQ(queue->GetPendingCount(), 1);
    EXPECT_EQ(StopPlayingMedia(), 1);
    EXPECT_TRUE(playing->stopped);
    EXPECT_FALSE(paused->stopped);
    EXPECT_TRUE(paused->seeks.empty());
    EXPECT_EQ(queue->GetPendingCount(), 0);
    EXPECT_EQ(StopPlayingMedia(), 0);
    GetMediaPlayerList().RemoveAll();
}

// ---- Wait ----

// A queue that ends while an action it runs (and watches) is not its own:
// the action outlives the queue's watch without touching it, and a watch
// made later at the same address is not taken for it.
TEST_F(ActionTest, AnActionOutlivesTheQueueThatWatchedIt) {
    pwtest::TimerFrame frame;
    pwtest::MainFrameScope frameScope(frame);
    QMCTimedAction wait;  // not queue-owned: its handler keeps it
    wait.SetDuration(5);
    queue->Enqueue(&wait);
    queue->Run();
    ASSERT_EQ(wait.IsRunning(), 1);
    EXPECT_EQ(wait.GetDoneWatches().GetCount(), 1);  // the queue's
    delete queue;
    queue = nullptr;
    EXPECT_EQ(wait.GetDoneWatches().GetCount(), 0);
    Watcher later("later");
    ASSERT_NE(later.AddEventStartWatch(KwEvt::on_close, 0, 0), nullptr);
    wait.HandleMessage(QMCWindowMessage());
    // Nothing of the later receiver's went with the wait.
    EXPECT_EQ(CountEventStartWatches(KwEvt::on_close), 1);
    RemoveReceiverWatches(&later);
}

TEST_F(ActionTest, WaitCountsTicksAcrossTheWrapAndEndsWithoutATimer) {
    pwtest::TimerFrame frame;
    pwtest::MainFrameScope frameScope(frame);
    auto kills = [&frame] {
        return std::count_if(frame.timers.begin(), frame.timers.end(),
                             [](const std::string& t) { return t.rfind("kill:", 0) == 0; });
    };
    QMCWindowMessage tick;

    // 0 seconds: finished at the first tick.
    QMCTimedAction zero;
    zero.SetDuration(0);
    EXPECT_EQ(zero.Run(), 1);
    EXPECT_EQ(zero.IsDone(), 0);
    zero.HandleMessage(tick);
    EXPECT_EQ(zero.IsDone(), 1);
    EXPECT_EQ(kills(), 1);

    // Two seconds starting 500 ms before the tick counter wraps.
    plat::headless::SetClock(0xFFFFFFFFu - 499u);
    QMCTimedAction wait;
    wait.SetDuration(2);
    wait.Run();
    EXPECT_EQ(wait.IsRunning(), 1);
    plat::headless::SetClock(1000);  // 1500 ms later, across the wrap
    wait.HandleMessage(tick);
    EXPECT_EQ(wait.IsDone(), 0);
    EXPECT_EQ(wait.GetRemaining(), 500u);
    plat::headless::SetClock(1500);
    wait.HandleMessage(tick);
    EXPECT_EQ(wait.IsDone(), 1);
    EXPECT_EQ(wait.IsRunning(), 0);

    // No free timer slot: the wait ends at once instead of never.
    frame.setAnswer = 0;
    QMCTimedAction starved;
    starved.SetDuration(5);
    EXPECT_EQ(starved.Run(), 0);
    EXPECT_EQ(starved.IsDone(), 1);

    QMCString text;
    wait.GetParameterText(text);
    EXPECT_STREQ(text.GetData(), " 2");
    EXPECT_EQ(wait.SetParameterText(text), 5);
}

// ---- SendMessage ----

class NamedObject : public QMCReceiver {
public:
    QMCFlag OnSendMessage(const std::int32_t& message) override {
        g_Log.push_back("message:" + std::to_string(message));
        return 7;
    }
};

class Panel : public QMCEventTarget {};
class ObjectOnPanel : public QMCEventTarget {
public:
    QMCEventTarget* GetPanel() override { return panel; }
    QMCEventTarget* panel = nullptr;
};
// A stage where name index 12 is the named object.
struct NamingStage : pwtest::NoScriptStage {
    NamedObject* named = nullptr;
    QMCEventTarget* searchedPanel = reinterpret_cast<QMCEventTarget*>(1);
    QMCReceiver* FindNamedObject(QMCEventTarget* panel, std::int32_t index) override {
        searchedPanel = panel;
        return index == 12 ? named : nullptr;
    }
};

TEST_F(ActionTest, SendMessageRunsAtTriggerTimeBeforeQueuedActions) {
    NamedObject named;
    NamingStage naming;
    naming.named = &named;
    QMCServiceScope<QMCScriptStageService> registered(naming);
    LogAction earlier;
    earlier.m_Name = "earlier";
    earlier.Trigger();

    Panel panel;
    ObjectOnPanel owner;
    owner.panel = &panel;
    QMCSendMessageAction send;
    send.Setup(12, 99, &owner);
    EXPECT_EQ(send.Trigger(), 1);
    EXPECT_EQ(naming.searchedPanel, &panel);
    EXPECT_EQ(send.Execute(), 7);  // the object's answer
    queue->Run();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"message:99", "message:99", "run:earlier"}));

    // No such name: 1 and nothing sent; without an owner all pages are searched.
    QMCSendMessageAction nobody;
    nobody.Setup(13, 1, nullptr);
    EXPECT_EQ(nobody.Execute(), 1);
    EXPECT_EQ(naming.searchedPanel, nullptr);
}

// ---- BLEND ----

// A stage whose panels hold Bitmap 4 at (100, 50, 199, 149); it records
// the remapped area and two entries of the table.
struct BlendStage : pwtest::NoScriptStage {
    QMCRect area;
    std::uint16_t table0 = 0;
    std::uint16_t table5 = 0;
    QMCFlag FindBitmapRect(QMCEventTarget*, std::int32_t id, QMCRect& rect) override {
        if (id != 4) return 0;
        rect = QMCRect(100, 50, 199, 149);
        return 1;
    }
    QMCFlag RemapPanelArea(QMCEventTarget*, const QMCRect& remapped, const std::uint16_t* table) override {
        area = remapped;
        table0 = table[0];
        table5 = table[5];
        return 1;
    }
};

TEST_F(ActionTest, BlendRemapsTheAreaOfTheTargetBitmap) {
    BlendStage blendStage;
    QMCServiceScope<QMCScriptStageService> stageRegistered(blendStage);
    pwtest::FakePalettes tables;  // every entry holds the effect number
    QMCServiceScope<QMCPaletteService> registered(tables);
    Panel panel;
    ObjectOnPanel owner;
    owner.panel = &panel;
    QMCBlendAction blend;
    const std::int32_t target = 4;
    blend.Setup(QMCRect(10, 20, 30, 25), 0, target, &owner);
    EXPECT_EQ(blend.Execute(), 1);
    EXPECT_EQ(blendStage.area.left, 110);
    EXPECT_EQ(blendStage.area.top, 70);
    EXPECT_EQ(blendStage.area.right, 130);
    EXPECT_EQ(blendStage.area.bottom, 75);
    EXPECT_EQ(blendStage.table5, 6);  // effect 6

    // Another mode keeps the table it holds (identity before any build).
    QMCBlendAction other;
    other.Setup(QMCRect(0, 0, 1, 1), 3, target, &owner);
    EXPECT_EQ(other.Execute(), 1);
    EXPECT_EQ(blendStage.table0, 0);
    EXPECT_EQ(blendStage.table5, 5);

    // No owner, no panel or no bitmap: nothing drawn.
    QMCBlendAction orphan;
    EXPECT_EQ(orphan.Execute(), 0);
    ObjectOnPanel loose;
    orphan.Setup(QMCRect(), 0, target, &loose);
    EXPECT_EQ(orphan.Execute(), 0);
    const std::int32_t missing = 9;
    orphan.Setup(QMCRect(), 0, missing, &owner);
    EXPECT_EQ(orphan.Execute(), 0);
}

// ---- Quit ----

TEST_F(ActionTest, QuitQueuesAFreshActionThatClosesTheMainWindow) {
    static plat::HWND s_Window;
    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = "QuitTestMain";
    plat::RegisterClassA(&wc);
    s_Window = plat::CreateWindowA("QuitTestMain", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    QMCMainFrame::SetMainWindow(s_Window);
    QMCQuitAction quit;
    EXPECT_EQ(quit.Trigger(), 1);
    EXPECT_EQ(queue->GetPendingCount(), 1);
    plat::MSG msg{};
    // The queue posted its run request; running it posts WM_CLOSE.
    while (plat::PeekMessageA(&msg, nullptr, plat::WM_USER, plat::WM_USER, plat::PM_REMOVE) != 0) {
    }
    queue->Run();
    ASSERT_NE(plat::PeekMessageA(&msg, s_Window, plat::WM_CLOSE, plat::WM_CLOSE, plat::PM_REMOVE), 0);
    QMCMainFrame::SetMainWindow(nullptr);
}

// ---- an event's road to the queue ----

plat::LRESULT QueueWindowProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (msg == plat::WM_USER) {
        reinterpret_cast<QMCDeferredQueue*>(lParam)->Run();
        return 1;
    }
    return plat::DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(ActionTest, HandlersReadFromThePageDataRunOnlyWhenTheQueueMessageIsHandled) {
    static plat::HWND s_Window;
    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = QueueWindowProc;
    wc.lpszClassName = "ActionQueueMain";
    plat::RegisterClassA(&wc);
    s_Window = plat::CreateWindowA("ActionQueueMain", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    QMCMainFrame::SetMainWindow(s_Window);

    // on_click (7) with two CHANGEPAGE records (no parameters), then a
    // record whose action type has no class: the list is refused.
    pwtest::Bytes bytes;
    pwtest::Put16(bytes, KwEvt::on_click);
    pwtest::Put32(bytes, 2);
    pwtest::Put16(bytes, KwAct::CHANGEPAGE);
    pwtest::Put16(bytes, KwAct::CHANGEPAGE);
    QMCEventTarget target;
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCEventHandler* handler = ReadEventHandler(archive, &target);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetEventId(), KwEvt::on_click);
    ASSERT_EQ(handler->GetActions()->GetCount(), 2);
    target.GetHandlers().AddTail(handler);

    target.FireEvent(KwEvt::on_click, 0);
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(queue->GetPendingCount(), 2);
    plat::headless::PumpMessages();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"run:", "run:"}));
    EXPECT_EQ(queue->GetPendingCount(), 0);

    pwtest::Bytes bad;
    pwtest::Put16(bad, KwEvt::on_click);
    pwtest::Put32(bad, 1);
    pwtest::Put16(bad, KwAct::LAST_ACT);
    QMCArchive badArchive(bad.data(), static_cast<std::uint32_t>(bad.size()));
    EXPECT_EQ(ReadEventHandler(badArchive, &target), nullptr);
    QMCMainFrame::SetMainWindow(nullptr);
}

// ---- parameter records ----

TEST_F(ActionTest, ParameterRecordsReadInTheirOrderAndRefuseTruncation) {
    using namespace pwtest;
    RegisterWebActions();
    QMCEventTarget owner;
    struct Case {
        std::int16_t type;
        Bytes params;
    };
    Bytes blend, wait, send, url;
    Put16(blend, 1); Put16(blend, 2); Put16(blend, 3); Put16(blend, 4); Put32(blend, 0); Put32(blend, 77);
    Put32(wait, 3);
    Put32(send, 12); Put32(send, -5);
    PutText(url, "\\links\\site.url"); PutText(url, "");
    const Case cases[] = {{KwAct::BLEND, blend}, {KwAct::Wait, wait}, {KwAct::SendMessage, send}, {KwAct::GO_URL, url}};
    for (const Case& c : cases) {
        Bytes record;
        Put16(record, c.type);
        Append(record, c.params);
        QMCArchive archive(record.data(), static_cast<std::uint32_t>(record.size()));
        QMCAction* action = ReadActionRecord(archive, &owner);
        ASSERT_NE(action, nullptr) << c.type;
        EXPECT_EQ(action->GetTypeNumber(), c.type);
        EXPECT_EQ(archive.Remaining(), 0u);
        switch (c.type) {
        case KwAct::BLEND: {
            auto* b = static_cast<QMCBlendAction*>(action);
            EXPECT_EQ(b->GetRect().left, 1);
            EXPECT_EQ(b->GetRect().bottom, 4);
            EXPECT_EQ(b->GetMode(), 0);
            EXPECT_EQ(b->GetTargetId(), 77);
            EXPECT_EQ(b->GetOwner(), &owner);
            break;
        }
        case KwAct::Wait:
            EXPECT_EQ(static_cast<QMCTimedAction*>(action)->GetDuration(), 3u);
            break;
        case KwAct::SendMessage:
            EXPECT_EQ(static_cast<QMCSendMessageAction*>(action)->GetNameIndex(), 12);
            EXPECT_EQ(static_cast<QMCSendMessageAction*>(action)->GetMessage(), -5);
            break;
        default:
            EXPECT_STREQ(static_cast<QMCGoUrlAction*>(action)->GetDocument().GetData(), "\\links\\site.url");
            break;
        }
        // A copy made for the queue carries the parameters.
        QMCAction* copy = CopyAction(*action);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetTypeNumber(), c.type);
        DeleteAction(copy);
        DeleteAction(action);

        // Cut short: refused.
        Bytes cut(record.begin(), record.end() - 1);
        QMCArchive shortArchive(cut.data(), static_cast<std::uint32_t>(cut.size()));
        EXPECT_EQ(ReadActionRecord(shortArchive, &owner), nullptr) << c.type;
    }
}

// ---- the script engine's service to the framework ----

TEST_F(ActionTest, TheScriptEngineServiceFiresFrameEventsAndTheQueueRuns) {
    Watcher closing("closing");
    ASSERT_NE(closing.AddEventStartWatch(KwEvt::on_close, 0, 0), nullptr);
    GetScriptEngine().FireFrameEvent("on_close");
    GetScriptEngine().FireFrameEvent("no_such_event");
    EXPECT_EQ(g_Log, (std::vector<std::string>{"closing:start"}));
    RemoveReceiverWatches(&closing);

    // With a main frame, the frame itself sends its events.
    struct SenderSeen : QMCReceiver {
        std::vector<std::intptr_t> senders;
        void OnWatchStart(QMCWatch*, std::intptr_t sender) override { senders.push_back(sender); }
    } seen;
    pwtest::TimerFrame frame;
    {
        pwtest::MainFrameScope frameScope(frame);
        ASSERT_NE(seen.AddEventStartWatch(KwEvt::on_activateapp, 0, 0), nullptr);
        GetScriptEngine().FireFrameEvent("on_activateapp");
    }
    EXPECT_EQ(seen.senders, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(static_cast<QMCEventTarget*>(&frame))}));
    RemoveReceiverWatches(&seen);

    LogAction a;
    a.m_Name = "via-hook";
    a.Trigger();
    queue->Run();
    EXPECT_EQ(g_Log.back(), "run:via-hook");
    a.Trigger();
    queue->Clear(0);
    EXPECT_EQ(queue->GetPendingCount(), 0);
}

}  // namespace
