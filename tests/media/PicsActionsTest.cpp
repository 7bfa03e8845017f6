// The animation actions over a scripted animation player: parameter set-up,
// shared players, Finish rewinding or stopping, and the end of the media
// when the owner has left the open pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/QMCEventTarget.h"
#include "core/QMCService.h"
#include "media/QMCMediaServices.h"
#include "media/QMCPicsActions.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

std::vector<std::string> g_Log;

// An animation player that opens nothing: it logs what the actions ask.
class ScriptedAnimation : public QMCAnimationPlayer {
public:
    QMCFlag Load(QMCActionBase*) override { return Note("load"); }
    QMCFlag Play(QMCActionBase*) override { return Note("play"); }
    QMCFlag Stop() override { return Note("stop"); }
    QMCFlag Seek(std::int32_t position) override {
        g_Log.push_back("seek:" + std::to_string(position));
        return NotifyMediaEnd();
    }
    QMCFlag IsOpen() override { return 1; }

private:
    static QMCFlag Note(const char* what) {
        g_Log.emplace_back(what);
        return 1;
    }
};

class AnimationMedia : public FakeMedia {
public:
    int made = 0;
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t category) override {
        if (category != g_Cat_Animation.GetValue()) return nullptr;
        ++made;
        return std::make_unique<ScriptedAnimation>();
    }
};

// A stage on which the owner is open or not, as the test says.
class OwnerStage : public NoScriptStage {
public:
    QMCFlag open = 1;
    QMCFlag IsTargetOpen(QMCEventTarget*) override { return open; }
};

class Owner : public QMCEventTarget {
public:
    QMCFlag OnMediaEnd() override {
        g_Log.emplace_back("owner:end");
        return 1;
    }
};

class PicsActionsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_Log.clear();
        AssignScriptTypeIds();
    }
    void TearDown() override {
        FreeScriptTypeTables();
        HeadlessTest::TearDown();
    }
    AnimationMedia media;
    QMCServiceScope<QMCMediaService> mediaScope{media};
    OwnerStage stage;
    QMCServiceScope<QMCScriptStageService> stageScope{stage};
    Owner owner;
};

TEST_F(PicsActionsTest, SetupStoresTheValuesAndMakesTheActionThePlayersOwner) {
    struct Case {
        std::int16_t p4;
        const char* text;
    };
    for (const Case& c : {Case{0, "bounce, 1,2,3,1,5,6,7"}, Case{-1, "bounce, 1,2,3,1,5,6,7"},
                          Case{4, "bounce, 1,2,3,4,5,6,7"}}) {
        QMCMoviePlayPicsAction action;
        ASSERT_EQ(action.SetupAndOpen("bounce", 1, 2, 3, c.p4, 5, &owner, 6, 7), 1);
        QMCString text;
        EXPECT_EQ(action.GetParameterText(text), 0);
        EXPECT_STREQ(text.CStr(), c.text);
        EXPECT_EQ(static_cast<QMCMediaPlayer*>(action.GetPlayer())->GetOwner(), &action);
        EXPECT_EQ(action.MatchesCategory(0, g_Cat_Animation.GetValue()), 1);
        EXPECT_EQ(action.MatchesCategory(0, g_Cat_Wave.GetValue()), 1);
        EXPECT_EQ(action.MatchesCategory(0, g_Cat_Movie.GetValue()), 0);
    }
}

TEST_F(PicsActionsTest, ActionsNamingTheSameAnimationShareOnePlayerUntilTheLastLeaves) {
    auto* first = new QMCMoviePlayPicsAction();
    auto* second = new QMCMoviePlayPicsAction();
    ASSERT_EQ(first->SetupAndOpen("bounce", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    ASSERT_EQ(second->SetupAndOpen("BOUNCE", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    EXPECT_EQ(first->GetPlayer(), second->GetPlayer());
    EXPECT_EQ(media.made, 1);
    delete first;
    EXPECT_EQ(GetMediaPlayerList().GetCount(), 1);
    delete second;
    EXPECT_EQ(GetMediaPlayerList().GetCount(), 0);
}

TEST_F(PicsActionsTest, FinishRewindsWithThePlayOptionElseStopsAndReloads) {
    QMCMoviePlayPicsAction rewinds;  // the play option is 1 after construction
    ASSERT_EQ(rewinds.SetupAndOpen("bounce", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    g_Log.clear();
    EXPECT_EQ(rewinds.Finish(), 1);
    EXPECT_EQ(rewinds.IsDone(), 1);
    // The rewind tells the owner action, which redraws nothing here (no
    // panel) and passes the end on to its open owner.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"seek:0", "owner:end"}));

    QMCPlayPreloadPicsAction stops;  // play option 0
    ASSERT_EQ(stops.SetupAndOpen("other", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    g_Log.clear();
    EXPECT_EQ(stops.Finish(), 1);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"stop", "load"}));
}

TEST_F(PicsActionsTest, TheEndOfTheMediaLeavesAnOwnerThatHasGoneAlone) {
    QMCMoviePlayPicsAction action;
    ASSERT_EQ(action.SetupAndOpen("bounce", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    stage.open = 0;  // a page change has closed the owner's page
    g_Log.clear();
    EXPECT_EQ(action.OnMediaEnd(), 1);
    EXPECT_TRUE(g_Log.empty());
    stage.open = 1;
    EXPECT_EQ(action.OnMediaEnd(), 1);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"owner:end"}));

    // PLAYPICS gives its player back at the end, but not once its owner has
    // gone (the end is ignored).
    QMCPlayPicsAction plays;
    plays.SetOwner(&owner);
    ASSERT_EQ(plays.SetupAndOpen("third", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    stage.open = 0;
    EXPECT_EQ(plays.OnMediaEnd(), 0);
    EXPECT_NE(plays.GetPlayer(), nullptr);
    stage.open = 1;
    EXPECT_EQ(plays.OnMediaEnd(), 1);
    EXPECT_EQ(plays.GetPlayer(), nullptr);
}

TEST_F(PicsActionsTest, PlayPicsLoadsASharedPlayerForItselfOnce) {
    // Another action holds the player of that name open.
    QMCMoviePlayPicsAction other;
    ASSERT_EQ(other.SetupAndOpen("bounce", 0, 0, 0, 0, 0, &owner, 0, 0), 1);
    QMCPlayPicsAction plays;
    plays.Setup("bounce", 0, 0, 0, 0, 0, &owner, 0, 0);
    g_Log.clear();
    plays.Execute();
    EXPECT_EQ(plays.GetPlayer(), other.GetPlayer());
    ASSERT_FALSE(g_Log.empty());
    EXPECT_EQ(g_Log.front(), "load");
    // Its own player, still open, is not loaded again.
    g_Log.clear();
    plays.Execute();
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "load"), 0);
}

TEST_F(PicsActionsTest, TheModalWaitsAnimationIsOpenedWithItsPlayValues) {
    std::unique_ptr<QMCActionBase> opened = GetMediaPlayers().OpenAnimation("zoom", &owner);
    auto* action = dynamic_cast<QMCMoviePlayPicsAction*>(opened.get());
    ASSERT_NE(action, nullptr);
    QMCString text;
    action->GetParameterText(text);
    EXPECT_STREQ(text.CStr(), "zoom, -1,-1,1,1,0,0,0");
    EXPECT_EQ(action->GetUseOwnerPath(), 0);
    auto* player = static_cast<QMCMediaPlayer*>(action->GetPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetOpenMode(), 1) << "opened preloaded";
    EXPECT_EQ(player->GetOwner(), action);
}

}  // namespace
}  // namespace pwtest
