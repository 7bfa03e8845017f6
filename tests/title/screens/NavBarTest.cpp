// The bedroom's navigation bar over the sample title, clicked as a user
// clicks it: PLACES floats the places page over the bedroom whatever the
// places mode, a second press keeps it, and once the places page is closed
// the next press floats it again; a base page opened
// over the bedroom leaves the bar answering;
// the certificate pop-up clears its template's top pop-up mark and has the
// bedroom repaint where it stood as it closes, and a repaint asked for
// outside a paint message paints the whole pop-up at once; the locator over
// the map, whose only Display panel is a strip far smaller than it, is
// dragged by its grip within the map page.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "core/QMCGeometry.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "title/screens/QMCWorldMap.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasPlaces.h"

namespace pwtest {
namespace {

using pwtools::kAtlasBedroomPageId;
using pwtools::kAtlasCertificatePageId;
using pwtools::kAtlasCertificateTemplate;
using pwtools::kAtlasPlacePageId;
using pwtools::kAtlasPlacesPageId;
using pwtools::kAtlasStartPageId;

class NavBarTest : public TitleSampleTest {
protected:
    void SetUp() override {
        TitleSampleTest::SetUp();
        RegisterNavControlAction();
        RegisterTitlePanels();
        RegisterTitlePageClass();
        RegisterTitlePopupPages();
        RegisterWorldMapClasses();
        plat::ShowWindow(main_, plat::SW_SHOW);
        QMCChangePageAction change;
        ASSERT_NE(change.SetTarget(kAtlasBedroomPageId, -1), 0);
        change.Execute();
        Settle();
        ASSERT_EQ(FrontId(), kAtlasBedroomPageId);
    }

    // Queued actions run and the sounds they start play out.
    void Settle() {
        Pump();
        plat::headless::RunFor(1500);
        Pump();
        frame_->SetBusyCount(0);
        frame_->EnableMouse();
    }
    // A click on the bar's button, through the main window as a user's.
    void ClickBar(int button) {
        const pwtools::SampleControl r = pwtools::NavBarButtonRect(button);
        plat::POINT at{r.CentreX(), r.CentreY()};
        plat::ClientToScreen(main_, &at);
        plat::headless::InjectMouseMove(at.x, at.y);
        plat::headless::InjectClick(at.x, at.y);
        Settle();
    }

    void ChangeTo(std::uint32_t page) {
        QMCChangePageAction change;
        ASSERT_NE(change.SetTarget(page, -1), 0);
        change.Execute();
        Settle();
        ASSERT_EQ(FrontId(), page);
    }
    // The pages that a click on each object of the page's first panel
    // changes to or opens, the page shown again before each click.
    std::set<std::uint32_t> PagesReachedFrom(std::uint32_t page) {
        std::set<std::uint32_t> reached;
        ChangeTo(page);
        QMCPanel* panel = Front()->FindPanelById(1);
        if (panel == nullptr) {
            ADD_FAILURE() << "page " << page << " has no panel 1";
            return reached;
        }
        std::vector<QMCRect> rects;
        QMCDisplayObjectList& objects = panel->GetObjectList();
        for (std::int32_t i = 0; i < objects.GetCount(); ++i) rects.push_back(objects.GetAt(i)->GetRect());
        for (const QMCRect& r : rects) {
            ChangeTo(page);
            plat::POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            plat::ClientToScreen(main_, &at);
            plat::headless::InjectMouseMove(at.x, at.y);
            plat::headless::InjectClick(at.x, at.y);
            Settle();
            QMCPageList& pages = QMCFramePages::GetPageList();
            for (QMCPageWindow* p = pages.GetHead(); p != nullptr; p = pages.GetNext(p))
                if (p->GetPageId() != page) reached.insert(p->GetPageId());
        }
        return reached;
    }

    // The pop-ups' drop shadows read the palette.
    QMCServiceScope<QMCPaletteService> palettes_{GetGraphicsPalettes()};
};

// The atlas's start page leads back to the sample's start page, never
// straight to the bedroom (which is reached by logging in at the passport:
// nav.replay), nor to the developers' commands page (the sample's index
// page leads there: commands.replay).
TEST_F(NavBarTest, TheAtlasStartPageDoesNotLeadToTheCommandsPage) {
    const std::set<std::uint32_t> fromAtlas = PagesReachedFrom(kAtlasStartPageId);
    EXPECT_EQ(fromAtlas.count(kAtlasBedroomPageId), 0u);
    EXPECT_EQ(fromAtlas.count(1u), 1u);
    EXPECT_EQ(fromAtlas.count(pwtools::kAtlasCommandsPageId), 0u);
}

// PLACES floats the places page over the bedroom in places mode 1 whatever
// mode the last place left and whatever the places-open flag says; a press
// while it is open closes it, and the next floats it again.
TEST_F(NavBarTest, PlacesFloatsThePlacesPageAndTheBarKeepsAnswering) {
    for (const std::int32_t mode : {0, 1, 2}) {
        for (const QMCFlag placesOpen : {0, 1}) {
            state_->SetPlacesMode(mode);
            state_->SetPlacesOpen(placesOpen);
            for (int press = 0; press < 3; ++press) {
                ClickBar(pwtools::kNavPlaces);
                EXPECT_EQ(FrontId(), kAtlasBedroomPageId) << mode << placesOpen << press;
                QMCPageWindow* places = QMCFramePages::FindPageById(kAtlasPlacesPageId);
                if (press == 1) {
                    EXPECT_EQ(places, nullptr) << mode << placesOpen << press;
                    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
                    continue;
                }
                ASSERT_NE(places, nullptr) << mode << placesOpen << press;
                EXPECT_EQ(QMCFramePages::GetLastPage(), places);
                EXPECT_EQ(QMCFramePages::GetPageCount(), 2);
                EXPECT_EQ(state_->GetPlacesMode(), 1);
            }
            QMCClosePageAction close;
            ASSERT_NE(close.SetTarget(kAtlasPlacesPageId), 0);
            close.Execute();
            Settle();
        }
    }
}

// DIPLOMA opens the certificate over the bedroom, a press while it is open
// closes it, and the next opens it again (over the options:
// tools/sample/bar-toggles.replay).
TEST_F(NavBarTest, DiplomaOpensTheCertificateAndClosesItAtTheNextPress) {
    for (int press = 0; press < 3; ++press) {
        ClickBar(pwtools::kNavCertificate);
        EXPECT_EQ(FrontId(), kAtlasBedroomPageId) << press;
        QMCPageWindow* certificate = QMCFramePages::FindPageById(pwtools::kAtlasCertificatePageId);
        EXPECT_EQ(certificate != nullptr, press != 1) << press;
        EXPECT_EQ(QMCFramePages::GetPageCount(), press != 1 ? 2 : 1) << press;
    }
}

// The places page closed over the bedroom (a click beside it, or its
// BEDROOM row) leaves places mode 1, as the mode is the switch's and the
// navigation commands' to set; the bar's next PLACES floats it again.
TEST_F(NavBarTest, ThePlacesPageClosedOverTheBedroomOpensAgainAtTheNextPlaces) {
    for (int round = 0; round < 2; ++round) {
        ClickBar(pwtools::kNavPlaces);
        ASSERT_NE(QMCFramePages::FindPageById(kAtlasPlacesPageId), nullptr) << round;
        EXPECT_EQ(state_->GetPlacesMode(), 1) << round;
        QMCClosePageAction close;
        ASSERT_NE(close.SetTarget(kAtlasPlacesPageId), 0);
        close.Execute();
        Settle();
        EXPECT_EQ(QMCFramePages::FindPageById(kAtlasPlacesPageId), nullptr) << round;
        EXPECT_EQ(FrontId(), kAtlasBedroomPageId) << round;
        EXPECT_EQ(state_->GetPlacesMode(), 1) << round;
    }
}

// Links that name a place's own page first (a base page) open it as a
// window over the bedroom, as the bar's PLACES did: the bedroom keeps the
// main window's input and the bar answers.
TEST_F(NavBarTest, ABasePageOpenedOverTheBedroomLeavesTheBarAnswering) {
    QMCOpenPageAction open;
    ASSERT_NE(open.SetTarget(kAtlasPlacePageId, 0), 0);
    EXPECT_EQ(open.Execute(), 1);
    Settle();
    EXPECT_EQ(FrontId(), kAtlasBedroomPageId);
    EXPECT_EQ(QMCFramePages::FindPageByWindow(main_), QMCFramePages::GetFirstPage());
    ClickBar(pwtools::kNavStart);
    EXPECT_EQ(FrontId(), kAtlasStartPageId);
}

TEST_F(NavBarTest, TheCertificateClosingRepaintsTheBedroomAndClearsItsTopMark) {
    ClickBar(pwtools::kNavCertificate);
    auto* certificate = dynamic_cast<QMCTitlePopupPage*>(QMCFramePages::FindPageById(kAtlasCertificatePageId));
    ASSERT_NE(certificate, nullptr);
    const plat::HWND window = certificate->GetHwnd();
    ASSERT_NE(window, nullptr);

    // Its window, blotted and with nothing due to paint, paints whole at
    // a repaint.
    plat::InvalidateRect(window, nullptr, plat::FALSE);
    plat::UpdateWindow(window);
    plat::HDC dc = plat::GetDC(window);
    const plat::COLORREF painted = plat::GetPixel(dc, 100, 150);
    const plat::COLORREF white = plat::RGB(255, 255, 255);
    plat::SetPixel(dc, 100, 150, painted == white ? plat::RGB(0, 0, 0) : white);
    plat::ValidateRect(window, nullptr);
    ASSERT_NE(plat::GetPixel(dc, 100, 150), painted);
    EXPECT_EQ(certificate->Redraw(), 1);
    EXPECT_EQ(plat::GetPixel(dc, 100, 150), painted);
    plat::ReleaseDC(window, dc);
    plat::RECT due{};
    EXPECT_EQ(plat::GetUpdateRect(window, &due, plat::FALSE), plat::FALSE);

    QMCTemplateDef* def = GetCurrentTemplateStore()->FindTemplate(kAtlasCertificateTemplate, 0);
    ASSERT_NE(def, nullptr);
    def->m_MiscWord4 = QMCTitlePopupPage::kTopPopupMark;
    // A blot on the bedroom far from the certificate goes as it closes.
    plat::HDC room = plat::GetDC(main_);
    const plat::COLORREF wall = plat::GetPixel(room, 10, 10);
    plat::SetPixel(room, 10, 10, wall == white ? plat::RGB(0, 0, 0) : white);
    plat::ValidateRect(main_, nullptr);
    QMCClosePageAction close;
    ASSERT_NE(close.SetTarget(kAtlasCertificatePageId), 0);
    close.Execute();
    EXPECT_EQ(QMCFramePages::FindPageById(kAtlasCertificatePageId), nullptr);
    EXPECT_EQ(def->m_MiscWord4, 0);
    Settle();
    EXPECT_EQ(plat::GetPixel(room, 10, 10), wall);
    plat::ReleaseDC(main_, room);
    EXPECT_EQ(FrontId(), kAtlasBedroomPageId);
}

TEST_F(NavBarTest, TheLocatorIsDraggedByItsGripOverTheMap) {
    QMCChangePageAction change;
    ASSERT_NE(change.SetTarget(pwtools::kAtlasWorldMapPageId, -1), 0);
    change.Execute();
    Settle();
    QMCOpenPageAction open;
    ASSERT_NE(open.SetTarget(pwtools::kAtlasLocatorPage, 0), 0);
    open.Execute();
    Settle();
    QMCPageWindow* locator = QMCFramePages::FindPageById(pwtools::kAtlasLocatorPage);
    ASSERT_NE(locator, nullptr);
    plat::RECT start{};
    plat::GetWindowRect(locator->GetHwnd(), &start);
    // A press on the grip (the top band), two moves up and left, a release.
    const int x = start.left + 80;
    const int y = start.top + 15;
    plat::headless::InjectMouseMove(x, y);
    plat::headless::InjectMousePress(x, y);
    plat::headless::PumpMessages();
    for (const int step : {1, 2}) {
        plat::headless::InjectMouseMove(x - 50 * step, y - 20 * step);
        plat::headless::PumpMessages();
    }
    plat::headless::InjectMouseRelease(x - 100, y - 40);
    Settle();
    plat::RECT moved{};
    plat::GetWindowRect(locator->GetHwnd(), &moved);
    EXPECT_EQ(moved.left, start.left - 100);
    EXPECT_EQ(moved.top, start.top - 40);
}

}  // namespace
}  // namespace pwtest
