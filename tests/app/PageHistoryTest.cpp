// The page history: pushes of the newest page add nothing, the limit keeps
// the newest 32, going back shows the older page and needs more records
// than steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/QMCMainFrame.h"
#include "app/QMCPageHistory.h"
#include "tests/support/FakeServices.h"

namespace {

class PageHistoryTest : public ::testing::Test {
protected:
    // The history shows pages without a transition.
    void TearDown() override {
        for (std::int32_t transition : pages_.shownTransitions) EXPECT_EQ(transition, 0);
    }
    pwtest::FakePageWindows pages_;
    QMCServiceScope<QMCPageWindowService> pagesScope_{pages_};
    const std::vector<std::uint32_t>& shown_ = pages_.shownPages;
    std::uint32_t& first_ = pages_.firstPageId;
};

std::vector<std::uint32_t> Ids(const QMCPageHistory& h) {
    std::vector<std::uint32_t> ids;
    for (std::int32_t i = 0; i < h.GetCount(); ++i) ids.push_back(h.GetAt(i)->m_PageId);
    return ids;
}

TEST_F(PageHistoryTest, PushingTheNewestPageAgainAddsNothing) {
    QMCPageHistory h;
    EXPECT_EQ(h.Push(new QMCPageRecord(4)), 1);
    auto* again = new QMCPageRecord(4);
    EXPECT_EQ(h.Push(again), 0);  // the caller still owns it
    delete again;
    first_ = 7;
    EXPECT_EQ(h.PushCurrentPage(), 1);
    EXPECT_EQ(h.PushCurrentPage(), 0);
    EXPECT_EQ(Ids(h), (std::vector<std::uint32_t>{4, 7}));
    EXPECT_EQ(h.GetAt(2), nullptr);
    EXPECT_EQ(h.GetAt(-1), nullptr);
}

TEST_F(PageHistoryTest, TheLimitKeepsTheNewest32) {
    QMCPageHistory h;
    for (std::uint32_t id = 1; id <= 40; ++id) EXPECT_EQ(h.Push(new QMCPageRecord(id)), 1);
    ASSERT_EQ(h.GetCount(), kPageHistoryLimit);
    EXPECT_EQ(h.GetAt(0)->m_PageId, 9u);
    EXPECT_EQ(h.GetLast()->m_PageId, 40u);
}

TEST_F(PageHistoryTest, GoingBackShowsTheOlderPageOnlyWithMoreRecordsThanSteps) {
    QMCMainFrame frame;
    QMCMainFrame::Set(&frame);
    QMCPageHistory h;
    h.Push(new QMCPageRecord(1));
    frame.SetBusy();
    EXPECT_EQ(h.GoBack(1), 0);  // one record: nowhere to go, busy ends
    EXPECT_EQ(frame.IsBusy(), 0);
    EXPECT_TRUE(shown_.empty());
    h.Push(new QMCPageRecord(2));
    EXPECT_EQ(h.GoBack(2), 0);  // exactly n records
    EXPECT_EQ(h.GoBack(1), 1);
    EXPECT_EQ(shown_, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(h.GetCount(), 0);  // the older page is pushed again when it opens
    for (std::uint32_t id = 1; id <= 5; ++id) h.Push(new QMCPageRecord(id));
    EXPECT_EQ(h.GoBack(3), 1);
    EXPECT_EQ(shown_.back(), 2u);
    EXPECT_EQ(Ids(h), (std::vector<std::uint32_t>{1}));
    QMCMainFrame::Set(nullptr);
}

}  // namespace
