// The cursors of the sample title: the hand marks what takes a click and
// nothing else. Every object on every page of the sample names the cursor
// it shows (over an object that names none the cursor shown before stays:
// the hand of the link the pointer came from, over a bare wall or a picture
// that takes the whole page); on the start page, moving from a link onto
// the wall brings the arrow back; on the back of a postcard, moving from
// NOTICEBOARD onto the greyed SEND or CHOOSE WHO does too.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/QMCCursorTable.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/screens/QMCTitleClasses.h"
#include "tools/lib/SampleAtlasPostcards.h"
#include "tools/lib/SamplePageData.h"

namespace pwtest {
namespace {

class SampleCursorsTest : public TitleSampleTest {
protected:
    void RegisterClasses() override {
        TitleSampleTest::RegisterClasses();
        RegisterTitleClasses();
    }
    // The name of the cursor shown, as the table of named cursors knows it
    // ("" for one it does not hold).
    static std::string Shown() {
        QMCCursorTable& table = GetNamedCursorTable();
        for (QMCNamedCursor* e = table.GetFirst(); e != nullptr; e = table.GetNext(e)) {
            if (e->GetCursor() == plat::GetCursor()) return e->GetName().CStr();
        }
        return "";
    }
    // The pointer moved to a point of the main window's client area.
    void MoveTo(int x, int y) {
        plat::POINT at{x, y};
        plat::ClientToScreen(main_, &at);
        plat::headless::InjectMouseMove(at.x, at.y);
        Pump();
    }
};

TEST_F(SampleCursorsTest, EveryObjectOnTheSamplesPagesNamesItsCursor) {
    QMCPageData* data = QMCPageData::GetCurrent();
    ASSERT_NE(data, nullptr);
    int pages = 0;
    std::vector<std::string> unnamed;
    // Every block that reads as a page (the others are panels' blocks).
    for (std::int32_t block = 1; block < data->GetBlockCount(); ++block) {
        QMCPage page;
        if (page.Load(static_cast<std::uint32_t>(block)) == 0) continue;
        ++pages;
        QMCPanelList& panels = page.GetPanels();
        for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
            QMCDisplayObjectList& objects = panel->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                if (o->GetCursorName().GetLength() == 0) {
                    unnamed.push_back("page " + std::to_string(block) + " panel " + std::to_string(panel->GetId()) +
                                      " object " + std::to_string(o->GetId()));
                }
            }
        }
    }
    plat::ClearMessageBoxLog();
    EXPECT_GT(pages, 80);
    EXPECT_EQ(unnamed, std::vector<std::string>{});
}

TEST_F(SampleCursorsTest, OnTheStartPageTheHandStaysOnTheLinksAndTheArrowOnTheWall) {
    plat::ShowWindow(main_, plat::SW_SHOW);
    const pwtools::SampleControl home = pwtools::kSampleHomeHotspot;
    // The wall left of the title, the wall below HOME, HOME.
    MoveTo(20, 120);
    EXPECT_EQ(Shown(), "Arrow");
    MoveTo(home.CentreX(), home.CentreY());
    EXPECT_EQ(Shown(), "Hand");
    MoveTo(home.CentreX(), home.bottom + 30);
    EXPECT_EQ(Shown(), "Arrow");
    MoveTo(home.CentreX(), home.CentreY());
    EXPECT_EQ(Shown(), "Hand");
    MoveTo(600, 120);
    EXPECT_EQ(Shown(), "Arrow");
}

// The back of a postcard with nobody else to send it to (no user in the
// users table): SEND and CHOOSE WHO stand greyed and take no click, and
// the pointer over them shows the arrow, also when it comes from
// NOTICEBOARD's hand.
TEST_F(SampleCursorsTest, OnTheBackOfACardTheGreyedButtonsShowTheArrow) {
    plat::ShowWindow(main_, plat::SW_SHOW);
    QMCFramePages::GoToPage(pwtools::kPostcardRearPageId, 0);
    Pump();
    frame_->SetBusyCount(0);
    ASSERT_EQ(FrontId(), pwtools::kPostcardRearPageId);
    const pwtools::SampleControl back = pwtools::kPostcardRearBack;
    for (const pwtools::SampleControl& greyed : {pwtools::kPostcardSend, pwtools::kPostcardChooser}) {
        MoveTo(back.CentreX(), back.CentreY());
        EXPECT_EQ(Shown(), "Hand");
        MoveTo(greyed.CentreX(), greyed.CentreY());
        EXPECT_EQ(Shown(), "Arrow") << greyed.left << "," << greyed.top;
    }
}

}  // namespace
}  // namespace pwtest
