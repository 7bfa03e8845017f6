// The animated hotspot: its record, the click that starts the animation,
// the forwarded messages up to its end and on_finish, the idle loop, and
// the busy cursor, which must go again on every path that starts nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCMediaService.h"
#include "script/QMCAction.h"
#include "stage/QMCAnimHotspot.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"
#include "tests/support/StubMediaPlayer.h"

using namespace pwtest;

namespace {

// A player whose playing, stopped and end states the test sets.
class ScriptedPlayer : public pwtest::StubMediaPlayer {
public:
    ScriptedPlayer() : StubMediaPlayer("walk.ani", 2) {}
    QMCFlag Stop() override {
        calls.emplace_back("stop");
        return StubMediaPlayer::Stop();
    }
    QMCFlag Seek(std::int32_t position) override {
        calls.push_back("seek:" + std::to_string(position));
        atEnd = 0;
        return 1;
    }
    std::vector<std::string> calls;
};

// The play action: Execute starts the player unless told to fail.
class ScriptedPlay : public QMCAction {
public:
    explicit ScriptedPlay(ScriptedPlayer& player) : m_Player(player) {}
    QMCFlag Execute() override {
        m_Player.calls.emplace_back("execute");
        if (fail != 0) return 0;
        m_Player.playing = 1;
        return 1;
    }
    QMCFlag HandleMediaMessage(const QMCWindowMessage&) override {
        m_Player.calls.emplace_back("message");
        return 1;
    }
    QMCMediaPlayerBase* GetPlayer() override { return &m_Player; }
    QMCFlag fail = 0;

private:
    ScriptedPlayer& m_Player;
};

// The stop action: Execute stops the player.
class ScriptedStop : public QMCAction {
public:
    explicit ScriptedStop(ScriptedPlayer& player) : m_Player(player) {}
    QMCFlag Execute() override { return m_Player.Stop(); }
    QMCMediaPlayerBase* GetPlayer() override { return &m_Player; }

private:
    ScriptedPlayer& m_Player;
};

class FakeAnimations : public QMCMediaService {
public:
    QMCFlag InitSound() override { return 1; }
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t) override { return nullptr; }
    std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString&, QMCEventTarget*) override { return nullptr; }
    std::unique_ptr<QMCActionBase> OpenHotspotAnimation(const QMCString& name, QMCEventTarget* owner, std::int16_t x,
                                                        std::int16_t y, QMCFlag transparent,
                                                        std::int32_t& length) override {
        opened.push_back(std::string(name.CStr()) + "@" + std::to_string(x) + "," + std::to_string(y) +
                         (transparent != 0 ? " transparent" : ""));
        openedFor = owner;
        if (refuse != 0) return nullptr;
        auto action = std::make_unique<ScriptedPlay>(player);
        action->fail = executeFails;
        play = action.get();
        length = 12;
        return action;
    }
    std::unique_ptr<QMCActionBase> MakeAnimationStop(const QMCString& name, QMCEventTarget* owner,
                                                     QMCFlag bind) override {
        stops.push_back(std::string(name.CStr()) + (bind != 0 ? " bound" : ""));
        stopFor = owner;
        if (refuseStop != 0) return nullptr;
        return std::make_unique<ScriptedStop>(player);
    }
    ScriptedPlayer player;
    ScriptedPlay* play = nullptr;
    std::vector<std::string> opened;
    std::vector<std::string> stops;
    QMCEventTarget* stopFor = nullptr;
    QMCFlag refuseStop = 0;
    QMCEventTarget* openedFor = nullptr;
    QMCFlag refuse = 0;
    QMCFlag executeFails = 0;
};

struct Def {
    std::uint32_t style = 0;
    std::int32_t name = 2;  // string index: "walk.ani"; 0 = none
    std::int32_t target = 0;
    std::int16_t transparent = 0;
    std::int16_t busy = 1;
    std::int32_t messageId = 9;
};

class AnimHotspotTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        SetStrings({"Hand", "walk.ani"});
    }

    static Common CommonFields(std::uint32_t style) {
        Common c;
        c.style = style;
        c.rect = QMCRect(10, 10, 30, 30);
        c.cursor = 1;
        c.handlers = Handlers({{KwEvt::on_click, {1}}, {KwEvt::on_finish, {2}}});
        return c;
    }
    static Rec Record(const Def& d) {
        Rec r = CommonRecord(CommonFields(d.style));
        r.I32(d.name).I32(1234).I16(5).I16(-3).I32(d.target).I16(d.transparent).I16(d.busy).I32(d.messageId);
        return r;
    }
    QMCAnimHotspot* Add(const Def& d) {
        return static_cast<QMCAnimHotspot*>(ReadInto(new QMCAnimHotspot(), Record(d), g_Obj_AnimHotspot));
    }
    // Messages forwarded until the player reaches its end.
    void RunToEnd(QMCAnimHotspot* h) {
        QMCWindowMessage m{};
        h->HandleMessage(m);
        media.player.atEnd = 1;
        h->HandleMessage(m);
    }
    std::vector<std::string> Runs() {
        PumpQueue();
        std::vector<std::string> runs = Log();
        Log().clear();
        return runs;
    }

    pwtest::TimerFrame frame;
    pwtest::MainFrameScope frameScope{frame};
    pwtest::FakePageWindows pages;
    QMCServiceScope<QMCPageWindowService> pagesScope{pages};
    FakeAnimations media;
    QMCServiceScope<QMCMediaService> mediaScope{media};
};

TEST_F(AnimHotspotTest, RecordIsReadAndTheAnimationOpensAtOnceWithoutLeavingTheFrameBusy) {
    QMCAnimHotspot* h = Add({.transparent = 1});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetAnimName(), QMCString("walk.ani"));
    EXPECT_EQ(h->GetPlayPos(), QMCPoint(5, -3));
    EXPECT_EQ(h->IsLoaded(), 1);
    EXPECT_EQ(h->GetFrameCount(), 12);
    EXPECT_EQ(h->GetCursorName(), QMCString("Hand"));
    EXPECT_EQ(media.opened, (std::vector<std::string>{"walk.ani@5,-3 transparent"}));
    EXPECT_EQ(media.openedFor, h);
    EXPECT_EQ(frame.IsBusy(), 0);

    // On demand: nothing opens until the first click.
    media.opened.clear();
    QMCAnimHotspot* later = Add({.style = kStyleLoadOnDemand});
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->IsLoaded(), 0);
    EXPECT_TRUE(media.opened.empty());
}

TEST_F(AnimHotspotTest, ClickPlaysTheAnimationBusyUntilItsEndThenFiresOnFinish) {
    QMCAnimHotspot* h = Add({});
    ASSERT_NE(h, nullptr);
    media.player.calls.clear();
    EXPECT_EQ(h->OnClick(QMCPoint(15, 15), 0), 1);
    EXPECT_EQ(h->IsPlaying(), 1);
    EXPECT_EQ(frame.GetMessageHook(), h);
    EXPECT_EQ(frame.IsBusy(), 1);

    // A second click while it plays starts nothing more.
    EXPECT_EQ(h->OnClick(QMCPoint(15, 15), 0), 1);
    EXPECT_EQ(media.player.calls, (std::vector<std::string>{"execute"}));

    QMCWindowMessage m{};
    h->HandleMessage(m);
    EXPECT_EQ(frame.IsBusy(), 1);
    EXPECT_TRUE(Runs().empty());
    media.player.atEnd = 1;
    h->HandleMessage(m);
    EXPECT_EQ(h->IsPlaying(), 0);
    EXPECT_EQ(frame.GetMessageHook(), nullptr);
    EXPECT_EQ(frame.IsBusy(), 0);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"run:2"}));
}

TEST_F(AnimHotspotTest, BusyCursorGoesOnEveryPathThatStartsNoPlayback) {
    struct Case {
        const char* name;
        Def def;
        QMCPoint at;
        std::int32_t flags;
        QMCFlag refuse;
        QMCFlag executeFails;
        QMCFlag answer;
    };
    const Case cases[] = {
        {"click outside", {}, QMCPoint(2, 2), 0, 0, 0, 1},
        {"flagged click", {}, QMCPoint(15, 15), 1, 0, 0, 1},
        {"load on demand fails", {.style = kStyleLoadOnDemand}, QMCPoint(15, 15), 0, 1, 0, 0},
        {"execute fails", {}, QMCPoint(15, 15), 0, 0, 1, 1},
        {"execute fails, rewound and stopped",
         {.style = kStyleLoadOnDemand | kStyleAutoRewind},
         QMCPoint(15, 15),
         0,
         0,
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.refuse = c.refuse;
        media.executeFails = c.executeFails;
        media.player = ScriptedPlayer();
        QMCAnimHotspot* h = Add(c.def);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->OnClick(c.at, c.flags), c.answer);
        EXPECT_EQ(h->IsPlaying(), 0);
        EXPECT_EQ(frame.GetMessageHook(), nullptr);
        EXPECT_EQ(frame.IsBusy(), 0);
        EXPECT_TRUE(Runs().empty());
    }
    // The failed start was rewound and stopped.
    EXPECT_EQ(media.player.calls, (std::vector<std::string>{"execute", "seek:0", "stop"}));
}

TEST_F(AnimHotspotTest, IdleLoopRepeatsAndClicksOnlyFireOnClick) {
    QMCAnimHotspot* h = Add({.style = kStyleAutoPlay, .target = QMCAnimHotspot::kIdleLoopTarget});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->OnOpen(), 1);
    EXPECT_EQ(h->IsPlaying(), 1);
    RunToEnd(h);
    EXPECT_EQ(h->IsPlaying(), 1);
    EXPECT_EQ(media.player.calls, (std::vector<std::string>{"execute", "message", "message", "seek:0", "execute"}));
    EXPECT_TRUE(Runs().empty());

    media.player.calls.clear();
    EXPECT_EQ(h->OnClick(QMCPoint(0, 0), 0), 1);
    EXPECT_TRUE(media.player.calls.empty());
    EXPECT_EQ(Runs(), (std::vector<std::string>{"run:1"}));
}

TEST_F(AnimHotspotTest, SendMessageWithItsIdClicksAtTheTopLeft) {
    QMCAnimHotspot* h = Add({.messageId = 41});
    ASSERT_NE(h, nullptr);
    const std::int32_t other = 40;
    const std::int32_t mine = 41;
    h->OnSendMessage(other);
    EXPECT_EQ(h->IsPlaying(), 0);
    h->OnSendMessage(mine);
    EXPECT_EQ(h->IsPlaying(), 1);
    RunToEnd(h);
    EXPECT_EQ(frame.IsBusy(), 0);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"run:2"}));
}

TEST_F(AnimHotspotTest, CutOrUnopenableRecordsAreRefused) {
    const Bytes whole = Record({}).Get();
    const Bytes common = CommonRecord(CommonFields(0)).Get();
    for (std::size_t cut = common.size(); cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        Rec r;
        for (std::size_t i = 0; i < cut; ++i) r.Raw({whole[i]});
        EXPECT_EQ(ReadInto(new QMCAnimHotspot(), r, g_Obj_AnimHotspot), nullptr);
    }
    // Loading at definition time that fails refuses the record; on demand
    // it waits for the click, which then answers 0.
    media.refuse = 1;
    EXPECT_EQ(Add({}), nullptr);
    QMCAnimHotspot* later = Add({.style = kStyleLoadOnDemand});
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->OnClick(QMCPoint(15, 15), 0), 0);
    EXPECT_EQ(frame.IsBusy(), 0);
}

// An empty animation name is left to the set-up, as a name that cannot be
// opened is: when the set-up makes the animation (its play will say that
// nothing opened) the hotspot loads with its page; when it refuses, the
// record is refused.
TEST_F(AnimHotspotTest, AnEmptyAnimationNameIsLeftToTheSetUp) {
    for (const QMCFlag refuse : {QMCFlag{0}, QMCFlag{1}}) {
        SCOPED_TRACE(refuse);
        media.refuse = refuse;
        media.opened.clear();
        QMCAnimHotspot* h = Add({.name = 0});
        EXPECT_EQ(media.opened, (std::vector<std::string>{"@5,-3"}));
        if (refuse != 0) {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetAnimName().IsEmpty(), 1);
        EXPECT_EQ(h->IsLoaded(), 1);
        EXPECT_EQ(frame.IsBusy(), 0);
    }
}

// A panel with an id, for the parent page of a child page.
class IdPanel : public TestPanel {
public:
    explicit IdPanel(std::int32_t id) { m_Id = id; }
};

TEST_F(AnimHotspotTest, OnAChildPageTheAnimationPlaysInTheParentsPanelThroughAStandIn) {
    // The panel stands on a child page whose parent shows panel 3.
    QMCPage childPage;
    childPage.SetPageType(QMCPageTypeId(KwPage::CHILD_PAGE));
    panel->SetPageObject(&childPage);
    QMCPage parentPage;
    auto* target = new IdPanel(3);
    parentPage.GetPanels().AddTail(target);
    FakePageWindow parent;
    parent.ShowPage(&parentPage);
    window->SetParentPage(&parent);

    QMCAnimHotspot* h = Add({.target = 3});
    ASSERT_NE(h, nullptr);
    auto* standIn = dynamic_cast<QMCDisplayObject*>(h->GetAnimationOwner());
    ASSERT_NE(standIn, nullptr);
    EXPECT_NE(standIn, h);
    EXPECT_EQ(media.openedFor, standIn);
    EXPECT_EQ(standIn->GetOwnerPanel(), target);
    EXPECT_EQ(standIn->GetTypeId(), g_Obj_NULL_OBJ);
    // It counts as open while the parent's panel is, though no panel lists it.
    SetOpenPages({&parent});
    EXPECT_EQ(QMCFramePages::IsObjectOpen(standIn), 1);
    SetOpenPages({});
    EXPECT_EQ(QMCFramePages::IsObjectOpen(standIn), 0);
    // The stop action is the hotspot's, bound to the open animation.
    EXPECT_EQ(media.stops, (std::vector<std::string>{"walk.ani bound"}));
    EXPECT_EQ(media.stopFor, h);
    ASSERT_NE(h->GetStopAction(), nullptr);
    EXPECT_EQ(h->OnClick(QMCPoint(15, 15), 0), 1);
    EXPECT_EQ(media.player.playing, 1);
    EXPECT_EQ(h->GetStopAction()->Execute(), 1);
    EXPECT_EQ(media.player.playing, 0);
    RunToEnd(h);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"run:2"}));

    // PlayInChild keeps it on the child page.
    QMCAnimHotspot* own = Add({.style = kStylePlayInChild, .target = 3});
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetAnimationOwner(), own);
    EXPECT_EQ(media.openedFor, own);

    // No such panel on the parent: the definition is refused, and on
    // demand the click answers 0 without leaving the frame busy.
    media.opened.clear();
    EXPECT_EQ(Add({.target = 4}), nullptr);
    QMCAnimHotspot* later = Add({.style = kStyleLoadOnDemand, .target = 4});
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->OnClick(QMCPoint(15, 15), 0), 0);
    EXPECT_EQ(frame.IsBusy(), 0);
    EXPECT_TRUE(media.opened.empty());
    // Without a parent page it cannot play either.
    window->SetParentPage(nullptr);
    EXPECT_EQ(Add({.target = 3}), nullptr);

    // The stand-ins go with their hotspots, before the parent's panel.
    panel->GetObjectList().RemoveAll();
    panel->SetPageObject(nullptr);
    parent.ShowPage(nullptr);
}

TEST_F(AnimHotspotTest, AStopActionThatCannotBeMadeFailsTheLoad) {
    media.refuseStop = 1;
    EXPECT_EQ(Add({}), nullptr);
    QMCAnimHotspot* later = Add({.style = kStyleLoadOnDemand});
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->OnClick(QMCPoint(15, 15), 0), 0);
    EXPECT_EQ(later->IsLoaded(), 0);
    EXPECT_EQ(later->GetPlayAction(), nullptr);
    EXPECT_EQ(frame.IsBusy(), 0);
}

}  // namespace
