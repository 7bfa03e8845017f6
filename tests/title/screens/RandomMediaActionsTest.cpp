// The random picture and sound actions: which entry each play chooses (the
// class-wide last choice, the first play, one entry, a generator that keeps
// answering the same), lists longer than the actions hold, empty lists,
// names with a folder, and the random-offset action's one trigger in four.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCEventTarget.h"
#include "script/QMCConversions.h"
#include "tests/support/Concat.h"
#include "tests/support/FakeServices.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/screens/QMCRandomMediaActions.h"
#include "tools/lib/GenericActionRecords.h"
#include "tools/lib/TitleActionRecords.h"

namespace pwtest {
namespace {

std::vector<std::string> Names(int n, const char* stem = "p") {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(pwtest::Concat(stem, i));
    return names;
}

// The index in "p0".."p6" of the name a play chose; -1 for none.
int IndexOf(const QMCString& name) {
    const std::string text = name.CStr();
    return text.size() > 1 ? std::stoi(text.substr(1)) : -1;
}

class RandomMediaActionsTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterRandomMediaActions();
        QMCPlayRandomPicsAction::ResetChoices();
        QMCPlayRandomWaveAction::ResetChoices();
        QMCPlayRandomOffsetPicsAction::ResetChoices();
    }
    static QMCPlayRandomPicsAction* Pics(const ActionPtr& a) { return dynamic_cast<QMCPlayRandomPicsAction*>(a.get()); }
    static QMCPlayRandomOffsetPicsAction* Offsets(const ActionPtr& a) {
        return dynamic_cast<QMCPlayRandomOffsetPicsAction*>(a.get());
    }
    // Plays the action and answers the index of the name it chose.
    static int Play(QMCPlayRandomPicsAction& a) {
        EXPECT_EQ(a.Execute(), 1);
        return a.GetInnerAction() != nullptr ? IndexOf(a.GetInnerAction()->GetName()) : -1;
    }
};

TEST_F(RandomMediaActionsTest, OneNameAlwaysPlaysEvenFromAGeneratorStuckOnOneAnswer) {
    for (std::uint32_t seed : {0u, 1u, 12345u}) {
        SetRandomSeed(seed);
        auto pics = ReadRecord(pwtools::PlayRandomPicsRecord({"p0"}));
        auto offsets = ReadRecord(pwtools::PlayRandomOffsetPicsRecord({"p0"}, {QMCPoint(30, 40)}));
        ASSERT_NE(Pics(pics), nullptr);
        ASSERT_NE(Offsets(offsets), nullptr);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Play(*Pics(pics)), 0);
            EXPECT_EQ(offsets->Execute(), 1);
            QMCPlayPicsAction& inner = Offsets(offsets)->GetInnerAction();
            EXPECT_STREQ(inner.GetName().CStr(), "p0");
            EXPECT_EQ(inner.GetAnimationOffset(), QMCPoint(30, 40));
            EXPECT_EQ(inner.IsTransparentPlay(), 1);
            EXPECT_EQ(inner.GetUseOwnerPath(), 0);
        }
        EXPECT_EQ(Pics(pics)->GetInnerAction()->IsTransparentPlay(), 0);
    }
}

// Two actions of one class share the last choice: after the class's first
// play no play repeats the one before it, whichever action made it, also
// while the generator keeps answering 1.
TEST_F(RandomMediaActionsTest, LaterPlaysNeverRepeatTheClasssLastChoice) {
    for (std::uint32_t n = 0; n < 40; ++n) {
        const std::uint32_t seed = n * 2654435761u;
        QMCPlayRandomPicsAction::ResetChoices();
        SetRandomSeed(seed);
        auto a = ReadRecord(pwtools::PlayRandomPicsRecord(Names(3)));
        auto b = ReadRecord(pwtools::PlayRandomPicsRecord(Names(2)));
        int last = Play(*Pics(a));
        for (int i = 0; i < 12; ++i) {
            const int now = Play(*Pics(i % 3 == 0 ? b : a));
            EXPECT_NE(now, last) << "seed " << seed << " play " << i;
            last = now;
        }
    }
    // A seed whose first ten draws all answer 1 for counts of 2 and 3.
    SetRandomSeed(1121);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Random(3), 1);
    SetRandomSeed(1121);
    QMCPlayRandomPicsAction::ResetChoices();
    auto a = ReadRecord(pwtools::PlayRandomPicsRecord(Names(3)));
    std::vector<int> chosen;
    for (int i = 0; i < 4; ++i) chosen.push_back(Play(*Pics(a)));
    // No seed stops the generator any more: draws that keep answering 1
    // take the first play to 0, and the plays after it still move on.
    EXPECT_EQ(chosen[0], 0);
    for (std::size_t i = 1; i < chosen.size(); ++i) EXPECT_NE(chosen[i], chosen[i - 1]) << i;
}

// The first play of a class may take the index the class starts with (0);
// the random-offset action's name and offset follow the same rule apart.
TEST_F(RandomMediaActionsTest, TheFirstPlayMayRepeatAndLaterOnesNeverDo) {
    int firstZero = 0;
    for (std::uint32_t n = 1; n < 60; ++n) {
        const std::uint32_t seed = n * 2654435761u;
        QMCPlayRandomPicsAction::ResetChoices();
        QMCPlayRandomOffsetPicsAction::ResetChoices();
        SetRandomSeed(seed);
        auto a = ReadRecord(pwtools::PlayRandomPicsRecord(Names(3)));
        if (Play(*Pics(a)) == 0) ++firstZero;
        auto o = ReadRecord(pwtools::PlayRandomOffsetPicsRecord(
            Names(3), {QMCPoint(1, 1), QMCPoint(2, 2), QMCPoint(3, 3), QMCPoint(4, 4)}));
        QMCPlayPicsAction& inner = Offsets(o)->GetInnerAction();
        ASSERT_EQ(o->Execute(), 1);
        int lastName = IndexOf(inner.GetName());
        int lastAt = inner.GetAnimationOffset().x;
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(o->Execute(), 1);
            EXPECT_NE(IndexOf(inner.GetName()), lastName) << seed;
            EXPECT_NE(inner.GetAnimationOffset().x, lastAt) << seed;
            lastName = IndexOf(inner.GetName());
            lastAt = inner.GetAnimationOffset().x;
        }
    }
    EXPECT_GT(firstZero, 0);
    EXPECT_LT(firstZero, 59);
}

// Lists longer than the action holds are cut to its capacity and the rest
// of the stream still reads; negative counts and counts the data cannot
// hold are refused.
TEST_F(RandomMediaActionsTest, ListsPastTheCapacityAreCutAndBadCountsRefused) {
    pwtools::PageDataWriter writer;
    std::vector<std::uint32_t> refs;
    for (const std::string& n : Names(8, "w")) refs.push_back(writer.AddString(n));
    LoadPageData(writer);

    auto read = ReadRecords({pwtools::PlayRandomPicsRecord(Names(9)), pwtools::WaitRecord(3),
                             pwtools::PlayRandomWaveRecord(refs), pwtools::WaitRecord(4),
                             pwtools::PlayRandomOffsetPicsRecord(
                                 Names(7), {QMCPoint(0, 1), QMCPoint(1, 2), QMCPoint(2, 3), QMCPoint(3, 4),
                                            QMCPoint(4, 5), QMCPoint(5, 6)}),
                             pwtools::WaitRecord(5)});
    for (const ActionPtr& a : read) ASSERT_NE(a, nullptr);
    auto* pics = Pics(read[0]);
    ASSERT_EQ(pics->GetCount(), QMCPlayRandomPicsAction::kCapacity);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(IndexOf(pics->GetName(i)), i);
    auto* wave = dynamic_cast<QMCPlayRandomWaveAction*>(read[2].get());
    ASSERT_EQ(wave->GetCount(), QMCPlayRandomWaveAction::kCapacity);
    EXPECT_STREQ(QMCString(wave->GetName(5)).CStr(), "w5");
    auto* offsets = Offsets(read[4]);
    EXPECT_EQ(offsets->GetNameCount(), 5);
    EXPECT_EQ(offsets->GetOffsetCount(), 5);
    EXPECT_EQ(IndexOf(offsets->GetName(4)), 4);
    EXPECT_EQ(offsets->GetOffset(4), QMCPoint(4, 5));
    for (int i : {1, 3, 5}) EXPECT_EQ(read[i]->GetTypeId(), g_Act_Wait);

    const struct {
        const char* what;
        pwtools::ActionRecord record;
    } refused[] = {
        {"negative picture count", pwtools::PlayRandomPicsRecord({}, -1 - 0x7FFF)},
        {"more pictures than the data", pwtools::PlayRandomPicsRecord(Names(2), 3)},
        {"a count past the capacity and the data", pwtools::PlayRandomPicsRecord(Names(2), 0x7FFFFFFF)},
        {"more sounds than the data", pwtools::PlayRandomWaveRecord({refs[0]}, 2)},
        {"negative offset count", pwtools::PlayRandomOffsetPicsRecord(Names(1), {}, 1, -4)},
        {"more offsets than the data", pwtools::PlayRandomOffsetPicsRecord(Names(1), {QMCPoint()}, 1, 6)},
    };
    for (const auto& c : refused) EXPECT_EQ(ReadRecord(c.record), nullptr) << c.what;
}

// Empty lists play nothing and say so; a random-offset action without
// offsets plays at the panel's origin.
// An empty list still makes a choice: index 0 with an empty name, left to
// the inner action's set-up. It counts as its class's play: the next play
// of the class does not take index 0 again.
TEST_F(RandomMediaActionsTest, EmptyListsChooseIndexZeroWithAnEmptyName) {
    auto pics = ReadRecord(pwtools::PlayRandomPicsRecord({}));
    ASSERT_NE(pics, nullptr);
    pics->Execute();
    ASSERT_NE(Pics(pics)->GetInnerAction(), nullptr);
    EXPECT_TRUE(Pics(pics)->GetInnerAction()->GetName().IsEmpty());
    auto two = ReadRecord(pwtools::PlayRandomPicsRecord(Names(2)));
    for (std::uint32_t seed : {0u, 1u, 12345u}) {
        SetRandomSeed(seed);
        pics->Execute();
        EXPECT_EQ(Play(*Pics(two)), 1) << seed;
    }

    auto wave = ReadRecord(pwtools::PlayRandomWaveRecord({}));
    ASSERT_NE(wave, nullptr);
    wave->Execute();
    auto* waves = dynamic_cast<QMCPlayRandomWaveAction*>(wave.get());
    ASSERT_NE(waves, nullptr);
    ASSERT_NE(waves->GetInnerAction(), nullptr);
    EXPECT_TRUE(waves->GetInnerAction()->GetWaveName().IsEmpty());
}

TEST_F(RandomMediaActionsTest, EmptyListsPlayNothingAndNoOffsetsMeansTheOrigin) {
    auto noNames = ReadRecord(pwtools::PlayRandomOffsetPicsRecord({}, {QMCPoint(5, 5)}));
    EXPECT_EQ(noNames->Execute(), 0);
    EXPECT_TRUE(Offsets(noNames)->GetInnerAction().GetName().IsEmpty());
    auto origin = ReadRecord(pwtools::PlayRandomOffsetPicsRecord({"p0", "p1"}, {}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(origin->Execute(), 1);
        EXPECT_EQ(Offsets(origin)->GetInnerAction().GetAnimationOffset(), QMCPoint(0, 0));
    }
}

// One trigger in four (Random(4) answering 1) queues a copy to play.
TEST_F(RandomMediaActionsTest, TheRandomOffsetActionPlaysOnOneTriggerInFour) {
    auto action = ReadRecord(pwtools::PlayRandomOffsetPicsRecord({"p0"}, {QMCPoint(1, 1)}));
    SetRandomSeed(4242);
    int expected = 0;
    for (int i = 0; i < 40; ++i) expected += Random(4) == 1 ? 1 : 0;
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, 40);
    SetRandomSeed(4242);
    QMCDeferredQueue* queue = frame_->GetDeferredQueue();
    const std::int32_t before = queue->GetPendingCount();
    for (int i = 0; i < 40; ++i) EXPECT_EQ(action->Trigger(), 1);
    EXPECT_EQ(queue->GetPendingCount() - before, expected);
}

// An owner with a data path of its own. The stage tells whether it is open.
class FolderOwner : public QMCEventTarget {
public:
    explicit FolderOwner(std::string path) : m_Path(std::move(path)) {}
    void GetDataPath(QMCString& path) override { path = m_Path.c_str(); }

private:
    std::string m_Path;
};
class OwnerStage : public NoScriptStage {
public:
    QMCFlag IsTargetOpen(QMCEventTarget* target) override { return target == open ? 1 : 0; }
    QMCEventTarget* open = nullptr;
};

// A name with a folder is found under the data directory for its own play
// only: the next plain name is the owner's again. A closed owner's plain
// names are not played.
TEST_F(RandomMediaActionsTest, AFolderNameLeavesTheOwnersPathForThatPlayOnly) {
    WriteSound("own/near", 800, 1);
    WriteSound("sub/far", 1200, 2);
    pwtools::PageDataWriter writer;
    const std::vector<std::uint32_t> refs = {writer.AddString("near"), writer.AddString("sub\\far")};
    LoadPageData(writer);
    FolderOwner owner(plat::ToWindowsPath((dir_ / "own").string()) + "\\");
    OwnerStage stage;
    stage.open = &owner;
    const QMCServiceScope<QMCScriptStageService> stageScope(stage);
    auto action = ReadRecord(pwtools::PlayRandomWaveRecord(refs), &owner);
    ASSERT_NE(action, nullptr);
    auto* wave = dynamic_cast<QMCPlayRandomWaveAction*>(action.get());

    std::vector<std::vector<std::uint8_t>> expected;
    std::vector<std::string> played;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(action->Execute(), 1) << i;
        const std::string name = wave->GetInnerAction()->GetWaveName().CStr();
        played.push_back(name);
        expected.push_back(name == "near" ? Samples(800, 1) : Samples(1200, 2));
        EXPECT_EQ(wave->GetInnerAction()->GetUseOwnerPath(), name == "near" ? 1 : 0);
        ASSERT_TRUE(plat::headless::RunFor(400));
    }
    EXPECT_NE(played[1], played[0]);
    EXPECT_EQ(action->GetUseOwnerPath(), 1);
    EXPECT_EQ(Heard(), expected);

    // Closed: the owner's own sound is not played; the data directory's is.
    stage.open = nullptr;
    plat::headless::ClearCapturedWaves();
    int refusals = 0;
    for (int i = 0; i < 4; ++i) {
        if (action->Execute() == 0) ++refusals;
        ASSERT_TRUE(plat::headless::RunFor(400));
    }
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(Heard(), (std::vector<std::vector<std::uint8_t>>(2, Samples(1200, 2))));
}

}  // namespace
}  // namespace pwtest
