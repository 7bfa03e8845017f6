// The locator's marked hotspot: the GoTo whose page is the page in front
// when the locator opened marks its owner, page 0 as well as any other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/title/screens/TitleActionsFixture.h"
#include "title/screens/QMCLocator.h"
#include "tools/lib/PageRecordWriter.h"

namespace pwtest {
namespace {

// The second page beside page 0, so the cases compare a zero and a nonzero front page.
constexpr std::uint32_t kOther = 5;

class LocatorTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        w.startPageIds = {0};
        // Both pages use template 1 with one Display panel; each block is keyed by its page id.
        for (const std::uint32_t id : {0u, kOther}) {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            pwtools::PageRecord record;
            record.templateId = 1;
            record.name = w.AddString(std::string("p").append(std::to_string(id)));
            record.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
            // A failed ASSERT here returns from SetUp, so LoadPageData is skipped.
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(id),
                                   [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        }
        ASSERT_NO_FATAL_FAILURE(LoadPageData(w));
    }
    void TearDown() override {
        // Frame pages are reset before the base fixture tears down.
        QMCFramePages::Reset();
        TitleActionsTest::TearDown();
    }
};

// (A locator opened over page 0 marked nothing: 0 stood for no page.)
TEST_F(LocatorTest, TheGoToOfThePageInFrontIsMarkedPageZeroToo) {
    struct Case {
        bool front;
        std::uint32_t frontPage;
        std::uint32_t goTo;
        bool marked;
    };
    // Only a page in front whose id equals the GoTo's marks the spot; with no page in front, GoTo
    // 0 marks nothing.
    const Case cases[] = {{true, 0, 0, true},       {true, 0, kOther, false}, {true, kOther, kOther, true},
                          {true, kOther, 0, false}, {false, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.front ? "page " + std::to_string(c.frontPage) : std::string("no page")) + " in front, GoTo " +
                     std::to_string(c.goTo));
        // Each case starts with no page in front, so an earlier case's page cannot carry over.
        QMCFramePages::Reset();
        if (c.front) {
            ASSERT_EQ(QMCFramePages::OpenPage(c.frontPage, 0, 0), 1);
            // Pump lets the opened page come to the front before it is checked.
            Pump();
            ASSERT_EQ(FrontId(), c.frontPage);
        }
        // The locator is made after the front page is settled, which is the page its GoTos are
        // compared with.
        QMCLocatorPanel locator;
        QMCLocatorHotspot spot;
        locator.RegisterGoTo(c.goTo, &spot);
        EXPECT_EQ(locator.GetMarkedObject(), c.marked ? &spot : nullptr);
    }
}

}  // namespace
}  // namespace pwtest
