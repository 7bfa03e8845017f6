// The trek's clue and answer on the headless engine, over page data made
// here: nothing live before a skill is chosen, the skill levels and the
// pages the clue opens in part 1 and later, a wrong and a right answer
// (the right one moves the trek on, closes its page and opens the next),
// the last part's pictures and closing page, the blink, the found-it
// sounds, a double click that must not advance twice, and records cut
// short or pictures missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/QMCTitleStateService.h"
#include "script/QMCConversions.h"
#include "platform/msgbox.h"
#include "stage/QMCPageActions.h"
#include "tests/support/RefuseWrites.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "title/screens/QMCTrekActions.h"
#include "title/screens/QMCTrekObjects.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TrekRecords.h"

namespace pwtest {
namespace {

// Page 1 holds the clue; 2 is the answer page (a popup) with the answers
// of places 0 and 1 and one that names a place the title lacks; 3 an
// answer whose pictures are missing. Every place's trek record opens clue
// page 10, skill pages 11-13, photo page 14 and closes the trek on 40;
// answers go on to page 30.
constexpr std::uint32_t kStart = 1;
constexpr std::uint32_t kAnswers = 2;
constexpr std::uint32_t kBroken = 3;
constexpr std::uint32_t kCluePage = 10;
constexpr std::uint32_t kSkillPages[] = {11, 12, 13};
constexpr std::uint32_t kNextPage = 30;
constexpr std::uint32_t kClosingPage = 40;
constexpr std::int32_t kClue = 1;
constexpr std::int32_t kAnswerOfPlace0 = 1;
constexpr std::int32_t kAnswerOfPlace1 = 2;
constexpr std::int32_t kAnswerOfNoPlace = 3;
// The answers' pictures: the parts 1..9 pair 24 x 16, the part 10 pair
// 40 x 30.
constexpr int kPairWidth = 24;
constexpr int kLastPairWidth = 40;
constexpr int kLastPairHeight = 30;

class TrekObjectsTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterTitlePanels();
        RegisterTitlePageClass();
        RegisterTrekClasses();
        ASSERT_NO_FATAL_FAILURE(WritePictures());
        ASSERT_NO_FATAL_FAILURE(WritePageData());
        titleState_.emplace(GetTitleStateService());
        ASSERT_NO_FATAL_FAILURE(InstallTitleState(
            [](pwtools::TitleStateBlock& block) {
                block.treks.clear();
                for (std::int16_t place = 0; place < 3; ++place) {
                    pwtools::TrekRecordData trek;
                    trek.value = static_cast<std::int32_t>(kCluePage);
                    for (int s = 0; s < 3; ++s) trek.skillValues[s] = static_cast<std::int32_t>(kSkillPages[s]);
                    trek.photoPage = 14;
                    trek.lastValue = static_cast<std::int32_t>(kClosingPage);
                    block.treks.push_back(trek);
                }
            },
            host_, state_));
        host_.state = state_;
        QMCUserRow row;
        row.name = "Alice";
        row.trekNum = 1;
        userId_ = state_->GetUserSession().GetUsersTable().AddUser(row);
        ASSERT_GE(userId_, 0);
        // Trek 1 alternates places 0 and 1; trek 2 is all place 2.
        QMCTreksTable::Route route{0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
        QMCTreksTable::Route faces{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QMCTreksTable& treks = state_->GetUserSession().GetTreksTable();
        ASSERT_EQ(treks.WriteTrek(userId_, 1, route, faces), 1);
        route.fill(2);
        ASSERT_EQ(treks.WriteTrek(userId_, 2, route, faces), 1);
        user_ = state_->GetCurrentUser();
        ASSERT_NE(user_, nullptr);
        ASSERT_EQ(user_->Load(userId_), 1);
        ASSERT_EQ(QMCFramePages::OpenPage(kStart, 0, 0), 1);
        Pump();
    }
    void TearDown() override {
        QMCFramePages::Reset();
        EnableObjectType(g_Obj_TrekClue);
        titleState_.reset();
        TitleActionsTest::TearDown();
    }

    void WritePictures() {
        std::filesystem::create_directories(dir_ / "trek");
        const auto write = [this](const std::string& name, int w, int h, std::uint8_t colour) {
            pwtools::TitleBitmap b(w, h, colour);
            ASSERT_TRUE(b.Write((dir_ / (name + ".dib")).string()));
        };
        for (int i = 0; i < 4; ++i) write("clue" + std::to_string(i), 30 + i, 20, static_cast<std::uint8_t>(10 + i));
        write("trek/ans1", kPairWidth, 16, 20);
        write("trek/ans2", kPairWidth, 16, 21);
        write("ans10a", kLastPairWidth, kLastPairHeight, 22);
        write("ans10b", kLastPairWidth, kLastPairHeight, 23);
    }

    void WritePageData() {
        pwtools::PageDataWriter w;
        const auto addTemplate = [&w](std::int32_t id, std::int16_t type) {
            pwtools::TemplateRecord t;
            t.pageType = type;
            t.id = id;
            t.size = id == 1 ? QMCSize(640, 480) : QMCSize(300, 200);
            t.panelIds = {1};
            pwtools::PanelRecord def;
            def.id = 1;
            def.size = t.size;
            t.panels = {def};
            if (type == KwPage::POPUP_PAGE) {
                t.positionFlag = 1;
                t.position = QMCPoint(100, 100);
            }
            w.templates.push_back(t);
        };
        addTemplate(1, KwPage::BASE_PAGE);
        addTemplate(2, KwPage::POPUP_PAGE);
        w.startPageIds = {kStart};
        const auto answer = [&w](std::int32_t id, std::int32_t number, int left) {
            pwtools::TrekAnswerRecord r;
            r.common.id = id;
            r.common.rect = QMCRect(left, 20, left, 20);
            r.pictures = {w.AddString("\\trek\\ans1"), w.AddString("\\trek\\ans2"), w.AddString("ans10a"),
                          w.AddString("ans10b")};
            r.answerNumber = number;
            r.nextPage = kNextPage;
            return pwtools::TrekAnswerObject(r);
        };
        pwtools::TrekClueRecord clue;
        clue.common.id = kClue;
        clue.common.rect = QMCRect(20, 20, 21, 21);
        for (int i = 0; i < 4; ++i) clue.pictures[static_cast<std::size_t>(i)] = w.AddString("clue" + std::to_string(i));
        pwtools::TrekAnswerRecord broken;
        broken.common.id = 1;
        broken.pictures = {w.AddString("nothing1"), w.AddString("nothing2"), 0, 0};
        broken.answerNumber = 1;
        const auto page = [&w](std::uint32_t id, std::int32_t templateId,
                               std::vector<pwtools::PanelObjectRecord> objects) {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            panel.objects = std::move(objects);
            pwtools::PageRecord record;
            record.templateId = templateId;
            record.name = w.AddString("p" + std::to_string(id));
            record.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(id),
                                   [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        };
        page(kStart, 1, {pwtools::TrekClueObject(clue)});
        page(kAnswers, 2,
             {answer(kAnswerOfPlace0, 1, 20), answer(kAnswerOfPlace1, 2, 120), answer(kAnswerOfNoPlace, 99, 200)});
        page(kBroken, 2, {pwtools::TrekAnswerObject(broken)});
        for (std::uint32_t id : {kCluePage, kSkillPages[0], kSkillPages[1], kSkillPages[2], kNextPage})
            page(id, 2, {});
        page(14, 2, {});
        page(kClosingPage, 1, {});
        LoadPageData(w);
    }

    static QMCDisplayObject* Object(std::uint32_t pageId, std::int32_t objectId) {
        QMCPageWindow* window = QMCFramePages::FindPageById(pageId);
        QMCPage* page = window != nullptr ? window->GetPage() : nullptr;
        QMCPanel* panel = page != nullptr ? page->GetPanels().GetHead() : nullptr;
        return panel != nullptr ? panel->FindObjectById(objectId) : nullptr;
    }
    static QMCTrekClue* Clue() { return dynamic_cast<QMCTrekClue*>(Object(kStart, kClue)); }
    static QMCTrekAnswer* Answer(std::int32_t id) { return dynamic_cast<QMCTrekAnswer*>(Object(kAnswers, id)); }
    static bool IsOpen(std::uint32_t pageId) { return QMCFramePages::FindPageById(pageId) != nullptr; }
    static std::uint32_t FrontId() {
        QMCPageWindow* front = QMCFramePages::GetFirstPage();
        return front != nullptr ? front->GetPageId() : 0;
    }
    void Open(std::uint32_t pageId) {
        QMCOpenPageAction open;
        open.SetTarget(pageId, 0);
        open.Execute();
        Pump();
        frame_->SetBusyCount(0);
    }
    static void Close(std::uint32_t pageId) {
        QMCClosePageAction close;
        close.SetTarget(pageId);
        close.Trigger();
        Pump();
    }
    static void ReopenStart() {
        QMCFramePages::Reset();
        ASSERT_EQ(QMCFramePages::OpenPage(kStart, 0, 0), 1);
        Pump();
    }
    // Chooses the skill (1-based, as the page data has it) as the page's
    // button would.
    void ChooseSkill(std::int32_t skill) {
        QMCSetTrekSkillAction action;
        action.SetSkill(skill - 1);
        ASSERT_EQ(action.Execute(), 1);
    }
    std::int32_t StoredPart() {
        QMCUserRow row;
        EXPECT_EQ(state_->GetUserSession().GetUsersTable().ReadUser(userId_, row), 1);
        return row.trekPart;
    }
    static void Click(QMCDisplayObject* object) {
        ASSERT_NE(object, nullptr);
        object->OnClick(QMCPoint(object->GetRect().left + 1, object->GetRect().top + 1), 0);
    }

    // The record's current place reaches the state, as the program's own
    // host passes it on.
    class PlaceHost : public FakeUserRecordHost {
    public:
        void SetCurrentPlace(std::int32_t place) override {
            if (state != nullptr) state->SetCurrentPlace(place);
        }
        QMCTitleState* state = nullptr;
    };
    PlaceHost host_;
    QMCTitleState* state_ = nullptr;
    QMCUserRecord* user_ = nullptr;
    std::int32_t userId_ = -1;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

// Before a skill is chosen (part 0) the clue shows nothing and takes no
// clicks (its type is left out of clicks), and no answer is live; clicking
// one changes nothing.
TEST_F(TrekObjectsTest, NothingIsLiveBeforeASkillIsChosen) {
    ASSERT_NE(Clue(), nullptr);
    EXPECT_EQ(Clue()->GetPageCloseIfClicked(), 0);
    EXPECT_EQ(IsObjectTypeDisabled(g_Obj_TrekClue), 1);
    EXPECT_EQ(Clue()->PictureToDraw(), -1);
    Click(Clue());
    Pump();
    EXPECT_FALSE(IsOpen(kCluePage));
    Open(kAnswers);
    for (std::int32_t id : {kAnswerOfPlace0, kAnswerOfPlace1, kAnswerOfNoPlace}) {
        ASSERT_NE(Answer(id), nullptr) << id;
        EXPECT_EQ(Answer(id)->IsLive(), 0) << id;
    }
    Click(Answer(kAnswerOfPlace0));
    Pump();
    EXPECT_EQ(user_->GetTrekPart(), 0);
    EXPECT_TRUE(IsOpen(kAnswers));
}

// Skills 1..3 of the page data are levels 0..2; the clue opens the clue
// page in part 1 and the level's skill page afterwards, shows itself
// opened while that page is open and closed again once it closes.
TEST_F(TrekObjectsTest, TheClueOpensTheCluePageThenTheSkillPage) {
    for (std::int32_t skill : {1, 2, 3}) {
        user_->SetTrekPart(0);
        ChooseSkill(skill);
        ASSERT_EQ(user_->GetTrekPart(), 1);
        EXPECT_EQ(user_->GetTrekSkill(), skill - 1);
        ASSERT_NO_FATAL_FAILURE(ReopenStart());
        QMCTrekClue* clue = Clue();
        ASSERT_NE(clue, nullptr);
        EXPECT_EQ(IsObjectTypeDisabled(g_Obj_TrekClue), 0);
        EXPECT_EQ(clue->PictureToDraw(), QMCTrekClue::kFirstClosed);
        EXPECT_EQ(clue->GetRect().Width(), 30);  // sized to its first picture
        Click(clue);
        Pump();
        frame_->SetBusyCount(0);
        EXPECT_TRUE(IsOpen(kCluePage)) << skill;
        EXPECT_EQ(clue->GetPopupPage(), kCluePage);
        EXPECT_EQ(clue->PictureToDraw(), QMCTrekClue::kFirstOpened);
        // A second click while it is open opens nothing more.
        Click(clue);
        Close(kCluePage);
        EXPECT_FALSE(IsOpen(kCluePage));
        EXPECT_EQ(clue->IsOpened(), 0);
        EXPECT_EQ(clue->PictureToDraw(), QMCTrekClue::kFirstClosed);

        user_->NextTrekPart();
        ASSERT_NO_FATAL_FAILURE(ReopenStart());
        clue = Clue();
        ASSERT_NE(clue, nullptr);
        EXPECT_EQ(clue->PictureToDraw(), QMCTrekClue::kLaterClosed);
        Click(clue);
        Pump();
        frame_->SetBusyCount(0);
        const std::uint32_t skillPage = kSkillPages[skill - 1];
        EXPECT_TRUE(IsOpen(skillPage)) << skill;
        EXPECT_FALSE(IsOpen(kCluePage));
        EXPECT_EQ(clue->PictureToDraw(), QMCTrekClue::kLaterOpened);
        Close(skillPage);
    }
    // Past the fifth trek the clue is not live.
    user_->SetTrekNum(QMCTreksTable::kTreks + 1);
    ASSERT_NO_FATAL_FAILURE(ReopenStart());
    EXPECT_EQ(Clue()->GetPageCloseIfClicked(), 0);
    EXPECT_EQ(Clue()->PictureToDraw(), -1);
}

// In part 1 (place 0) only place 0's answer is live: it blinks between its
// pair, sized to the first. A wrong answer does nothing; the right one
// moves the trek to part 2 (kept in the users table at once), closes the
// answer page and opens the next page, and answers only once.
TEST_F(TrekObjectsTest, AWrongAnswerDoesNothingAndTheRightOneMovesOn) {
    ChooseSkill(2);
    ASSERT_EQ(user_->GetCurrentPlace(), 0);
    Open(kAnswers);
    QMCTrekAnswer* right = Answer(kAnswerOfPlace0);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->IsLive(), 1);
    EXPECT_EQ(right->IsTransparent(), 1);
    EXPECT_EQ(right->GetRect().Width(), kPairWidth);
    EXPECT_EQ(right->GetClosingPage(), static_cast<std::int32_t>(kClosingPage));
    const QMCFlag before = right->GetBlink();
    right->HandleMessage(QMCWindowMessage());
    EXPECT_NE(right->GetBlink(), before);
    right->HandleMessage(QMCWindowMessage());
    EXPECT_EQ(right->GetBlink(), before);
    for (std::int32_t wrong : {kAnswerOfPlace1, kAnswerOfNoPlace}) {
        ASSERT_NE(Answer(wrong), nullptr);
        EXPECT_EQ(Answer(wrong)->IsLive(), 0);
        Click(Answer(wrong));
        Pump();
        EXPECT_EQ(user_->GetTrekPart(), 1);
        EXPECT_TRUE(IsOpen(kAnswers));
    }
    // Clicked twice before the queue runs: one part only, and the close
    // and the next page still come.
    Click(right);
    Click(right);
    EXPECT_EQ(user_->GetTrekPart(), 2);
    EXPECT_EQ(StoredPart(), 2);
    EXPECT_EQ(frame_->GetDeferredQueue()->GetPendingCount(), 2);
    Pump();
    EXPECT_FALSE(IsOpen(kAnswers));
    EXPECT_TRUE(IsOpen(kNextPage));
    EXPECT_EQ(user_->GetCurrentPlace(), 1);
    Close(kNextPage);
    // Part 2 is at place 1: now that answer is the live one.
    Open(kAnswers);
    EXPECT_EQ(Answer(kAnswerOfPlace0)->IsLive(), 0);
    EXPECT_EQ(Answer(kAnswerOfPlace1)->IsLive(), 1);
}

// A step the users table refuses (read-only, for a user without root) is
// told at its click and not taken: a skill chosen starts no trek, and the
// right answer leaves the trek at its part and the user on the answer's
// page, the answer still live, so a later click tries again; a save after
// it tells nothing more. (The step was taken in memory all the same, the
// page moved on, and every later save and the close told the table again.)
TEST_F(TrekObjectsTest, AStepTheUsersTableRefusesIsNotTaken) {
    const std::string users = state_->GetUserSession().GetUsersTable().GetPath();
    const auto told = [] {
        std::size_t n = 0;
        for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog())
            if (box.text.rfind("[1018]", 0) == 0 && box.text.find("users.dbf") != std::string::npos) ++n;
        return n;
    };
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE});
    {
        RefuseWrites refuse(users);
        ChooseSkill(2);
        EXPECT_EQ(told(), 1u);
        EXPECT_EQ(user_->GetTrekPart(), 0);
        EXPECT_EQ(user_->GetTrekSkill(), 0);
        EXPECT_EQ(host_.numbers[QMCUserRecordHost::kTrekPart], 0);
        EXPECT_EQ(user_->GetCurrentPlace(), -1);
    }
    ChooseSkill(2);
    ASSERT_EQ(user_->GetTrekPart(), 1);
    Open(kAnswers);
    QMCTrekAnswer* right = Answer(kAnswerOfPlace0);
    ASSERT_NE(right, nullptr);
    {
        RefuseWrites refuse(users);
        Click(right);
        Pump();
        EXPECT_EQ(told(), 2u);
        EXPECT_EQ(user_->GetTrekPart(), 1);
        EXPECT_EQ(StoredPart(), 1);
        EXPECT_EQ(host_.numbers[QMCUserRecordHost::kTrekPart], 1);
        EXPECT_EQ(user_->GetCurrentPlace(), 0);
        EXPECT_TRUE(IsOpen(kAnswers));
        EXPECT_FALSE(IsOpen(kNextPage));
        EXPECT_EQ(right->IsLive(), 1);
        EXPECT_EQ(user_->Save(), 1);
        EXPECT_EQ(told(), 2u);
    }
    // The table takes it now: the same answer moves on.
    Click(right);
    Pump();
    EXPECT_EQ(user_->GetTrekPart(), 2);
    EXPECT_EQ(StoredPart(), 2);
    EXPECT_FALSE(IsOpen(kAnswers));
    EXPECT_TRUE(IsOpen(kNextPage));
}

// Part 10 shows the last pair and its answer changes to the place's
// closing page; the trek ends (part 0 of trek 2).
TEST_F(TrekObjectsTest, TheLastPartEndsTheTrekOnTheClosingPage) {
    ChooseSkill(1);
    user_->SetTrekPart(10);
    user_->RefreshTrekPlaces();
    ASSERT_EQ(user_->GetCurrentPlace(), 1);
    Open(kAnswers);
    QMCTrekAnswer* right = Answer(kAnswerOfPlace1);
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(right->IsLive(), 1);
    EXPECT_EQ(right->GetRect().Width(), kLastPairWidth);
    EXPECT_EQ(right->GetRect().Height(), kLastPairHeight);
    Click(right);
    Pump();
    EXPECT_EQ(user_->GetTrekPart(), 0);
    EXPECT_EQ(user_->GetTrekNum(), 2);
    EXPECT_EQ(StoredPart(), 0);
    EXPECT_EQ(FrontId(), kClosingPage);
    EXPECT_FALSE(IsOpen(kNextPage));
}

// Found-it sounds: part 1 the first, part 10 the sixteenth, parts 2..9 one
// of the second to the fifteenth.
TEST_F(TrekObjectsTest, FoundSoundNames) {
    SetRandomSeed(12345);
    QMCString name;
    QMCTrekAnswer::FoundSoundName(name, 1);
    EXPECT_STREQ(name.CStr(), "trek\\answers\\fnd1w");
    QMCTrekAnswer::FoundSoundName(name, 10);
    EXPECT_STREQ(name.CStr(), "trek\\answers\\fnd16w");
    std::set<std::string> drawn;
    for (int i = 0; i < 400; ++i) {
        QMCTrekAnswer::FoundSoundName(name, 2 + i % 8);
        drawn.insert(name.CStr());
    }
    std::set<std::string> expected;
    for (int n = 2; n <= 15; ++n) expected.insert("trek\\answers\\fnd" + std::to_string(n) + "w");
    EXPECT_EQ(drawn, expected);
}

// A live answer whose pictures are missing is not made, and its page does
// not open: the page shown before stays current. Records cut short are
// refused.
TEST_F(TrekObjectsTest, MissingPicturesAndShortRecordsAreRefused) {
    ChooseSkill(1);
    QMCPageWindow* before = QMCFramePages::GetCurrentPage();
    const std::int32_t open = QMCFramePages::GetPageCount();
    Open(kBroken);
    EXPECT_FALSE(IsOpen(kBroken));
    EXPECT_EQ(Object(kBroken, 1), nullptr);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), before);
    EXPECT_EQ(QMCFramePages::GetPageCount(), open);
    for (const bool answer : {true, false}) {
        pwtools::PageDataWriter w;
        const std::vector<std::uint8_t> whole = pwtools::CaptureBytes([&](QMCOutArchive& out) {
            if (answer) {
                pwtools::TrekAnswerRecord r;
                r.answerNumber = 1;
                pwtools::WriteTrekAnswer(out, r);
            } else {
                pwtools::WriteTrekClue(out, pwtools::TrekClueRecord{});
            }
        });
        for (std::size_t cut : {std::size_t{2}, std::size_t{4}, std::size_t{6}}) {
            ASSERT_GT(whole.size(), cut);
            QMCArchive archive(whole.data(), static_cast<std::uint32_t>(whole.size() - cut));
            std::unique_ptr<QMCDisplayObject> object;
            if (answer) {
                object = std::make_unique<QMCTrekAnswer>();
            } else {
                object = std::make_unique<QMCTrekClue>();
            }
            EXPECT_EQ(object->ReadDefinition(archive, nullptr, answer ? g_Obj_TrekAnswer : g_Obj_TrekClue), 0)
                << answer << " " << cut;
        }
    }
}

}  // namespace
}  // namespace pwtest
