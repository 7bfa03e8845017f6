// The flag quiz on a stage panel: definitions with bad counts and group
// sizes refused, answers outside their group read; questions chosen by
// level and never repeated while they are in the recently asked list (which
// starts again once every fitting question is in it); wrong answers drawn
// from the right answer's group, small groups included; every answer
// judged; the score raising and lowering the flag sprite; the end of a wave
// or a navigation sound bringing the next question; and ten right answers
// reaching the win page with the navigation sounds off, the windsock played
// and the busy state ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/QMCDeferredQueue.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "media/QMCMediaServices.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/msgbox.h"
#include "script/QMCConversions.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCSprite.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"
#include "title/screens/QMCFlyTheFlag.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCTrekActions.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/SpriteRecordWriter.h"

using namespace pwtest;

namespace {

constexpr std::int32_t kQuestionId = 11;
constexpr std::int32_t kFlagId = 15;
constexpr std::uint32_t kWinPage = 319;
constexpr std::int32_t kFlagStart = 200;  // the flag sprite's top when read

struct Entry {
    std::int16_t question, answer, level;
    std::uint32_t factPage;
};

struct Definition {
    std::vector<std::int32_t> groups = {0, 5, 2, 1, 0, 0, 0, 0, 0, 0};
    std::vector<Entry> entries;
    std::int32_t storedCount = -1;  // written in place of the entry count when not -1
    bool cutWinPage = false;
};

// Counts the page changes that start.
class ChangeWatcher : public QMCReceiver {
public:
    ChangeWatcher() { m_Watch = AddActionStartWatch(g_Act_CHANGEPAGE.GetValue(), 0, 0); }
    ~ChangeWatcher() override { RemoveWatch(m_Watch); }
    ChangeWatcher(const ChangeWatcher&) = delete;
    ChangeWatcher& operator=(const ChangeWatcher&) = delete;
    void OnWatchStart(QMCWatch*, std::intptr_t) override { ++changes; }
    int changes = 0;

private:
    QMCWatch* m_Watch = nullptr;
};

class FlyTheFlagTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        frame_ = new QMCMainFrame();
        QMCMainFrame::Set(frame_);
        QMCFlyTheFlag::ClearRecent();
        SetRandomSeed(12345);
        DisableActionType(g_Act_PlayNavSound);
        WritePicture("flag0001", 8, 8, std::vector<std::uint8_t>(64, 5));
        WritePicture("flag0002", 8, 8, std::vector<std::uint8_t>(64, 6));
        std::filesystem::create_directories(dataDir / "TOQU");
        std::filesystem::create_directories(dataDir / "TOAN");
        // The question and answer pictures are not made here: the quiz
        // goes on without them, as a user who answers Ignore would.
        plat::SetMessageBoxBackend([](plat::LPCSTR, plat::LPCSTR, plat::UINT) { return plat::IDIGNORE; });
    }
    void TearDown() override {
        plat::SetMessageBoxBackend(nullptr);
        EnableActionType(g_Act_PlayNavSound);
        QMCFlyTheFlag::ClearRecent();
        QMCMainFrame::Set(nullptr);
        delete frame_;
        StageTest::TearDown();
    }

    static std::vector<std::uint8_t> Bytes(const Definition& d) {
        return pwtools::CaptureBytes([&](QMCOutArchive& out) {
            pwtools::DisplayObjectRecord common;
            common.id = 10;
            common.rect = QMCRect(0, 0, 1, 1);
            pwtools::WriteDisplayObject(out, common);
            out.WriteInt32(kQuestionId);
            for (std::int32_t id : {12, 13, 14}) out.WriteInt32(id);
            out.WriteInt32(kFlagId);
            for (std::int32_t size : d.groups) out.WriteInt32(size);
            out.WriteInt16(static_cast<std::int16_t>(d.storedCount != -1 ? d.storedCount
                                                                         : static_cast<std::int32_t>(d.entries.size())));
            for (const Entry& e : d.entries) {
                out.WriteInt16(e.question).WriteInt16(e.answer).WriteInt16(e.level).WriteUInt32(e.factPage);
            }
            if (!d.cutWinPage) out.WriteUInt32(kWinPage);
        });
    }

    // Reads the quiz; null when refused.
    QMCFlyTheFlag* ReadQuiz(const Definition& d) {
        auto* quiz = new QMCFlyTheFlag();
        const std::vector<std::uint8_t> bytes = Bytes(d);
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (quiz->ReadDefinition(archive, panel.get(), QMCObjectTypeId(KwObj::FlyTheFlag)) == 0) {
            delete quiz;
            return nullptr;
        }
        EXPECT_EQ(archive.Remaining(), 0u);
        panel->AddObject(quiz);
        return quiz;
    }

    // The four pictures, the flag and the quiz on the panel, the quiz open
    // at the level.
    QMCFlyTheFlag* OpenQuiz(const Definition& d, std::int32_t level) {
        for (std::int32_t id : {kQuestionId, 12, 13, 14}) {
            pwtools::BitmapRecord r;
            r.common.id = id;
            r.common.rect = QMCRect(20 * (id - 10), 0, 20 * (id - 10) + 16, 16);
            const std::vector<std::uint8_t> bytes =
                pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteBitmap(out, r); });
            auto* bitmap = new QMCBitmap();
            QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            EXPECT_EQ(bitmap->ReadDefinition(archive, panel.get(), QMCObjectTypeId(KwObj::Bitmap)), 1);
            panel->AddObject(bitmap);
        }
        pwtools::SpriteRecord s;
        s.common.id = kFlagId;
        s.common.rect = QMCRect(100, kFlagStart, 108, kFlagStart + 8);
        s.frames = 2;
        s.file = "flag";
        s.start = QMCPoint(100, kFlagStart);
        s.boundary = QMCRect(0, -400, 640, 480);
        s.runState = kSpriteActive | kSpriteVisible | kSpriteForward;
        const std::vector<std::uint8_t> bytes =
            pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteSprite(out, s); });
        auto* sprite = new QMCSprite();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(sprite->ReadDefinition(archive, panel.get(), QMCObjectTypeId(KwObj::Sprite)), 1);
        panel->AddObject(sprite);
        sprite->Create();
        sprite->SetRunState(kSpriteEnabled, 1);  // as its sprite panel starts it
        flag_ = sprite;
        QMCFlyTheFlag* quiz = ReadQuiz(d);
        if (quiz == nullptr) return nullptr;
        quiz->SetLevel(level);
        quiz->OnOpen();
        quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, 0);  // judged wrong at 0: nothing changes
        return quiz;
    }

    // Ten questions of each level, answers in group 1 (size 5) and group 2.
    static Definition ThirtyQuestions() {
        Definition d;
        d.groups = {0, 5, 5, 5, 5, 5, 5, 0, 0, 0};
        for (std::int16_t i = 0; i < 30; ++i) {
            const std::int16_t level = static_cast<std::int16_t>(1 + i / 10);
            d.entries.push_back({static_cast<std::int16_t>(i + 1),
                                 static_cast<std::int16_t>(1000 * (1 + i % 6) + 1 + i % 5), level, 320});
        }
        return d;
    }

    QMCMainFrame* frame_ = nullptr;
    QMCSprite* flag_ = nullptr;
    QMCServiceScope<QMCMediaService> media_{GetMediaPlayers()};
    // The quiz's panel is no open page's; the windsock asks the stage
    // whether its owner is still there.
    NoScriptStage stage_;
    QMCServiceScope<QMCScriptStageService> stageScope_{stage_};
};

TEST_F(FlyTheFlagTest, DefinitionsWithBadCountsOrGroupsAreRefusedAndAnyAnswerIsRead) {
    struct Case {
        const char* name;
        Definition d;
        bool accepted;
    };
    Definition good;
    good.entries = {{1, 1003, 1, 320}, {2, 2001, 2, 321}};
    auto with = [&](auto change) {
        Definition d = good;
        change(d);
        return d;
    };
    const std::vector<Case> cases = {
        {"good", good, true},
        {"no questions", with([](Definition& d) { d.entries.clear(); }), false},
        {"negative count", with([](Definition& d) { d.storedCount = -3; }), false},
        {"count past the data", with([](Definition& d) { d.storedCount = 500; }), false},
        {"group size too large", with([](Definition& d) { d.groups[4] = 1000; }), false},
        {"negative group size", with([](Definition& d) { d.groups[4] = -1; }), false},
        {"answer past the groups", with([](Definition& d) { d.entries[0].answer = 12001; }), true},
        {"answer past its group", with([](Definition& d) { d.entries[0].answer = 1006; }), true},
        {"answer zero within its group", with([](Definition& d) { d.entries[0].answer = 2000; }), true},
        {"negative answer", with([](Definition& d) { d.entries[0].answer = -5; }), true},
        {"win page cut off", with([](Definition& d) { d.cutWinPage = true; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMCFlyTheFlag* quiz = ReadQuiz(c.d);
        EXPECT_EQ(quiz != nullptr, c.accepted);
        if (quiz != nullptr) {
            EXPECT_EQ(quiz->GetQuestions().size(), 2u);
            EXPECT_EQ(quiz->GetWinPage(), kWinPage);
        }
    }
}

TEST_F(FlyTheFlagTest, QuestionsFitTheLevelAndAreNotRepeatedWhileRecent) {
    for (std::int32_t level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        QMCFlyTheFlag* quiz = OpenQuiz(ThirtyQuestions(), level);
        ASSERT_NE(quiz, nullptr);
        // Level 1: the ten level-1 questions; 2: twenty; 3: levels 2 and 3.
        const std::size_t fitting = level == 1 ? 10u : 20u;
        std::vector<std::int32_t> asked;
        for (int round = 0; round < 60; ++round) {
            // A wrong answer keeps the question; the list and choice move on
            // through the number property's judging of a right answer.
            const std::int32_t index = quiz->GetCurrentQuestion();
            ASSERT_GE(index, 1);
            const std::int16_t questionLevel = quiz->GetQuestions()[static_cast<std::size_t>(index - 1)].level;
            EXPECT_LE(questionLevel, level);
            if (level == 3) {
                EXPECT_NE(questionLevel, 1);
            }
            asked.push_back(quiz->GetQuestions()[static_cast<std::size_t>(index - 1)].answer);
            ASSERT_EQ(quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition()), 0);
            if (quiz->GetScore() >= 9) {
                // Keep away from the win: a wrong answer lowers the score.
                const std::int32_t wrong = quiz->GetRightPosition() % 3 + 1;
                quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, wrong);
                quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, wrong);
            }
        }
        // Distinct answers within each run of fitting questions. (With the
        // level's questions sharing no answer, each run asks them all.)
        for (std::size_t start = 0; start + fitting <= asked.size(); start += fitting) {
            const std::set<std::int32_t> run(asked.begin() + static_cast<std::ptrdiff_t>(start),
                                             asked.begin() + static_cast<std::ptrdiff_t>(start + fitting));
            EXPECT_EQ(run.size(), fitting) << "run from " << start;
        }
        panel->GetObjectList().Remove(quiz);  // deletes it
        QMCFlyTheFlag::ClearRecent();
    }
}

TEST_F(FlyTheFlagTest, ClearingTheRecentListLetsAnAnswerBeAskedAgain) {
    Definition d;
    d.groups = {0, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    d.entries = {{1, 1001, 1, 320}, {2, 1002, 1, 320}};
    QMCFlyTheFlag* quiz = OpenQuiz(d, 1);
    ASSERT_NE(quiz, nullptr);
    const std::int32_t first = quiz->GetQuestions()[static_cast<std::size_t>(quiz->GetCurrentQuestion() - 1)].answer;
    EXPECT_TRUE(QMCFlyTheFlag::IsRecent(first));
    EXPECT_EQ(quiz->SetLogicalProperty(QMCFlyTheFlag::kPropClearRecent, 0), 0);
    EXPECT_FALSE(QMCFlyTheFlag::IsRecent(first));
}

TEST_F(FlyTheFlagTest, WrongAnswersComeFromTheRightAnswersGroupEvenWhenItIsSmall) {
    struct Case {
        std::int16_t answer;
        std::set<std::int32_t> others;  // the wrong answers that may show
        std::size_t blanks;             // answer pictures left blank
    };
    // Answers outside their group are asked as they stand: past the group's
    // size the whole group is wrong; in no group there is none.
    for (const Case& c : {Case{1003, {1001, 1002, 1004, 1005}, 0}, Case{2002, {2001}, 1}, Case{3001, {}, 2},
                          Case{1006, {1001, 1002, 1003, 1004, 1005}, 0}, Case{12001, {}, 2}, Case{-5, {}, 2}}) {
        SCOPED_TRACE(c.answer);
        Definition d;
        d.entries = {{7, c.answer, 1, 320}};
        QMCFlyTheFlag* quiz = OpenQuiz(d, 1);
        ASSERT_NE(quiz, nullptr);
        for (int round = 0; round < 20; ++round) {
            const auto& shown = quiz->GetShownAnswers();
            ASSERT_GE(quiz->GetRightPosition(), 1);
            ASSERT_LE(quiz->GetRightPosition(), 3);
            EXPECT_EQ(shown[static_cast<std::size_t>(quiz->GetRightPosition() - 1)], c.answer);
            std::set<std::int32_t> wrong;
            std::size_t blanks = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                if (static_cast<std::int32_t>(i) + 1 == quiz->GetRightPosition()) continue;
                if (shown[i] == 0) {
                    ++blanks;
                    continue;
                }
                EXPECT_TRUE(c.others.count(shown[i]) == 1) << shown[i];
                wrong.insert(shown[i]);
            }
            EXPECT_EQ(blanks, c.blanks);
            EXPECT_EQ(wrong.size() + blanks, 2u);  // the two wrong answers differ
            // The single question is asked again at once (the list starts
            // again): the choice ends.
            quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
            if (quiz->GetScore() >= 9) {
                quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition() % 3 + 1);
            }
        }
        panel->GetObjectList().Remove(quiz);  // deletes it
    }
}

TEST_F(FlyTheFlagTest, TheScoreMovesTheFlagTwentyEightPixelsAPoint) {
    QMCFlyTheFlag* quiz = OpenQuiz(ThirtyQuestions(), 2);
    ASSERT_NE(quiz, nullptr);
    const std::int32_t bottom = kFlagStart + 8;
    auto flagTop = [&] { return flag_->GetRect().top; };
    EXPECT_EQ(quiz->GetScore(), 0);
    EXPECT_EQ(flagTop(), bottom);
    // A wrong answer at 0 keeps 0.
    quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition() % 3 + 1);
    EXPECT_EQ(quiz->GetScore(), 0);
    EXPECT_EQ(flagTop(), bottom);
    quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
    EXPECT_EQ(quiz->GetScore(), 1);
    EXPECT_EQ(flag_->GetFrame(), 2);
    EXPECT_EQ(flagTop(), bottom - 28);
    quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
    quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
    EXPECT_EQ(flagTop(), bottom - 84);
    std::int32_t score = 0;
    EXPECT_EQ(quiz->GetNumberProperty(QMCFlyTheFlag::kPropScore, score), 0);
    EXPECT_EQ(score, 3);
    for (int i = 0; i < 3; ++i) quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition() % 3 + 1);
    EXPECT_EQ(quiz->GetScore(), 0);
    EXPECT_EQ(flag_->GetFrame(), 1);
    EXPECT_EQ(flagTop(), bottom);
    // Every position is judged: one outside 1..3 is a wrong answer.
    for (int i = 0; i < 4; ++i) quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
    EXPECT_EQ(quiz->GetScore(), 4);
    for (std::int32_t position : {-1, 0, 4, 1000}) {
        EXPECT_EQ(quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, position), 0);
    }
    EXPECT_EQ(quiz->GetScore(), 0);
    EXPECT_EQ(flagTop(), bottom);
}

// After a right answer the quiz waits for a sound to end: the end of any
// wave, or of its own navigation sounds, brings the next question. While it
// waits, each answer is still judged.
TEST_F(FlyTheFlagTest, TheEndOfAWaveOrANavigationSoundBringsTheNextQuestion) {
    EnableActionType(g_Act_PlayNavSound);
    RegisterWaveClasses();
    RegisterNavSoundAction();
    for (const QMCActionTypeId ended : {g_Act_PLAYWAVE, g_Act_PlayNavSound}) {
        SCOPED_TRACE(ended.GetValue());
        QMCFlyTheFlag* quiz = OpenQuiz(ThirtyQuestions(), 2);
        ASSERT_NE(quiz, nullptr);
        const std::int32_t first = quiz->GetCurrentQuestion();
        quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
        ASSERT_EQ(quiz->IsNextPending(), 1);
        EXPECT_EQ(quiz->GetCurrentQuestion(), first);
        quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition());
        EXPECT_EQ(quiz->GetScore(), 2);
        QMCReceiver::NotifyActionEndWatches(g_Act_STOPVIDEO.GetValue(), 0, 0);
        EXPECT_EQ(quiz->IsNextPending(), 1);
        QMCReceiver::NotifyActionEndWatches(ended.GetValue(), 0, 0);
        EXPECT_EQ(quiz->IsNextPending(), 0);
        EXPECT_NE(quiz->GetCurrentQuestion(), first);
        panel->GetObjectList().Remove(quiz);  // deletes it
        QMCFlyTheFlag::ClearRecent();
    }
    DisableActionType(g_Act_PlayNavSound);
}

// The tenth right answer makes the title busy; it stays busy while the
// windsock plays and the page changes (no click reaches the quiz's page
// meanwhile), and the quiz's own end, with its page, ends it.
TEST_F(FlyTheFlagTest, TenRightAnswersWinWithNavigationSoundsOffAndStayBusyUntilTheQuizEnds) {
    // The program's page change (the stage tests log a stand-in's).
    RegisterActionClass(KwAct::CHANGEPAGE, MakeActionClass<QMCChangePageAction>());
    RegisterPicsActions();
    RegisterTrekClasses();
    ChangeWatcher watcher;
    QMCFlyTheFlag* quiz = OpenQuiz(ThirtyQuestions(), 1);
    ASSERT_NE(quiz, nullptr);
    for (int i = 0; i < 10; ++i) {
        const std::int32_t before = quiz->GetCurrentQuestion();
        EXPECT_EQ(quiz->SetNumberProperty(QMCFlyTheFlag::kPropQuestion, quiz->GetRightPosition()), 0);
        // No sound plays, so no sound's end moves the quiz on: it goes on at
        // once.
        EXPECT_EQ(quiz->IsNextPending(), 0) << i;
        if (i < 9) {
            EXPECT_NE(quiz->GetCurrentQuestion(), before);
        }
    }
    EXPECT_EQ(quiz->GetScore(), 10);
    EXPECT_EQ(frame_->IsBusy(), 1);
    // The prize: the windsock animation, the end of the busy state after
    // it and the change to the win page, queued in that order.
    std::vector<std::string> queued;
    for (QMCActionBase* a : QueuedActions(*queue)) {
        if (auto* pics = dynamic_cast<QMCMoviePlayPicsAction*>(a)) {
            queued.push_back(std::string("pics:") + pics->GetName().GetData());
        } else if (auto* popup = dynamic_cast<QMCOpenTrekPopupAction*>(a)) {
            queued.push_back("popup:" + std::to_string(popup->GetKind()));
        } else if (auto* change = dynamic_cast<QMCChangePageAction*>(a)) {
            queued.push_back("change:" + std::to_string(change->GetPageId()));
        }
    }
    EXPECT_EQ(queued, (std::vector<std::string>{"pics:windsock", "popup:6", "change:" + std::to_string(kWinPage)}));
    PumpQueue();
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(flag_->GetRect().top, kFlagStart + 8 - 280);
    // The windsock has played and the change has run: still busy until the
    // page goes, and the quiz with it.
    EXPECT_EQ(frame_->IsBusy(), 1);
    panel->GetObjectList().Remove(quiz);  // deletes it
    EXPECT_EQ(frame_->IsBusy(), 0);
}

}  // namespace
