// The trek actions read from page data: the skill kept 0-based once and
// never converted again through the queue's copies, a refused skill or a
// cut-short record, the busy kinds of the popup action and the kinds that
// open nothing.
#include <gtest/gtest.h>

#include "tests/title/screens/TitleActionsFixture.h"
#include "title/screens/QMCTrekActions.h"

namespace pwtest {
namespace {

pwtools::ActionRecord Int32Record(std::int16_t type, std::int32_t value) {
    pwtools::ActionRecord r;
    r.type = type;
    r.parameters = [value](QMCOutArchive& out) { out.WriteInt32(value); };
    return r;
}

class TrekActionsTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterTrekClasses();
    }
};

// Page data 1, 2, 3 give skill levels 0, 1, 2; a copy of a copy (what a
// trigger through the deferred queue makes) keeps the level.
TEST_F(TrekActionsTest, SkillIsConvertedOnceAtRead) {
    for (std::int32_t skill : {1, 2, 3}) {
        auto action = ReadRecord(Int32Record(KwAct::SetTrekSkill, skill));
        ASSERT_NE(action, nullptr) << skill;
        auto& read = static_cast<QMCSetTrekSkillAction&>(*action);
        EXPECT_EQ(read.GetSkill(), skill - 1);
        QMCSetTrekSkillAction copy;
        copy.CopyFrom(read);
        QMCSetTrekSkillAction copyOfCopy;
        copyOfCopy.CopyFrom(copy);
        EXPECT_EQ(copyOfCopy.GetSkill(), skill - 1);
        EXPECT_TRUE(copyOfCopy.IsEqual(read));
    }
    // A level the trek record has no page for is refused with the record.
    for (std::int32_t skill : {0, 4, -1}) EXPECT_EQ(ReadRecord(Int32Record(KwAct::SetTrekSkill, skill)), nullptr);
}

// Without a logged-in user the skill action stores nothing and still
// answers 1; the popup opens nothing.
TEST_F(TrekActionsTest, WithoutAUserNothingHappens) {
    QMCSetTrekSkillAction skill;
    skill.SetSkill(1);
    EXPECT_EQ(skill.Execute(), 1);
    QMCOpenTrekPopupAction popup;
    for (std::int32_t kind : {1, 2, 3, 4, 7}) {
        popup.SetKind(kind);
        EXPECT_EQ(popup.Execute(), 0) << kind;
        EXPECT_EQ(popup.GetPageId(), 0u);
    }
}

// Kinds 5 and 6 switch the main frame's busy state; a kind outside 1..7
// becomes 0 and opens nothing.
TEST_F(TrekActionsTest, PopupKindsSwitchBusyOrOpenNothing) {
    auto begin = ReadRecord(Int32Record(KwAct::OpenTrekPopup, 5));
    auto end = ReadRecord(Int32Record(KwAct::OpenTrekPopup, 6));
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(begin->Execute(), 1);
    EXPECT_EQ(frame_->IsBusy(), 1);
    EXPECT_EQ(end->Execute(), 1);
    EXPECT_EQ(frame_->IsBusy(), 0);
    for (std::int32_t kind : {0, 8, -3}) {
        auto odd = ReadRecord(Int32Record(KwAct::OpenTrekPopup, kind));
        ASSERT_NE(odd, nullptr);
        auto& popup = static_cast<QMCOpenTrekPopupAction&>(*odd);
        EXPECT_EQ(popup.Execute(), 0) << kind;
        EXPECT_EQ(popup.GetKind(), 0);
        EXPECT_EQ(popup.GetPageId(), 0u);
    }
    EXPECT_EQ(ReadRecord(pwtools::ActionRecord{KwAct::OpenTrekPopup, {}}), nullptr);
}

}  // namespace
}  // namespace pwtest
