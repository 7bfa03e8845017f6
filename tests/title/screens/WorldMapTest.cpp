// The world map, the locator and GoTo on the sample title's map pages
// (220-225): where a click on each edge goes and with which slide, the
// pages that scroll only up, the no-transition switch, the direction
// cursors, the idle request on the virtual clock, the marked locator
// hotspot, and GoTo with and without a name.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/QMCMainWindowProc.h"
#include "app/QMCMediaService.h"
#include "media/QMCMediaServices.h"
#include "platform/messages.h"
#include "stage/QMCFramedPage.h"
#include "stage/QMCTransition.h"
#include "stage/QMCPageActions.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/screens/QMCLocator.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "title/screens/QMCWorldMap.h"
#include "tools/lib/SampleAtlasMap.h"

namespace pwtest {
namespace {

using pwtools::kAtlasDetailMap;
using pwtools::kAtlasLocatorPage;
using pwtools::kAtlasMapBottomLeft;
using pwtools::kAtlasMapBottomRight;
using pwtools::kAtlasMapTopLeft;
using pwtools::kAtlasMapTopRight;

// A point inside each edge zone of a map page (up, down, left, right).
const std::array<QMCPoint, 4> kEdgePoints = {QMCPoint(320, 10), QMCPoint(320, 370), QMCPoint(10, 220),
                                                 QMCPoint(630, 220)};
constexpr std::array<std::int32_t, 4> kSlides = {kEffectSlideUp, kEffectSlideDown, kEffectSlideLeft,
                                                 kEffectSlideRight};

class CursorRecorder : public QMCObjectEnvironment {
public:
    void SetCursorByName(const char* name) override { last = name; }
    std::string last;
};

constexpr std::uint32_t kStart = 1;
constexpr std::uint32_t kChild = pwtools::kSampleChildPageId;

// A page change that started: its page and its effect.
struct PageChange {
    std::uint32_t page;
    std::int32_t effect;
};
std::vector<PageChange> g_Changes;

void RecordChange(QMCWatch*, std::intptr_t sender) {
    const auto* change = reinterpret_cast<const QMCChangePageAction*>(sender);
    g_Changes.push_back({change->GetPageId(), PageTransitionValue(change->GetTransitionIndex())});
}

class WorldMapTest : public TitleSampleTest {
protected:
    void SetUp() override {
        TitleSampleTest::SetUp();
        RegisterWorldMapClasses();
        // Pages read their links record from here on.
        RegisterTitlePageClass();
        changeWatch_ = AddActionStartCallback(RecordChange, g_Act_CHANGEPAGE.GetValue(), 0, 0);
        g_Changes.clear();
    }

    void TearDown() override {
        RemoveWatch(changeWatch_);
        TitleSampleTest::TearDown();
    }

    static void OpenChild() {
        QMCOpenPageAction open;
        open.SetTarget(kChild, 0);
        ASSERT_EQ(open.Execute(), 1);
    }

    QMCWatch* changeWatch_ = nullptr;
    // The players of the direction sounds, as the program has them.
    QMCServiceScope<QMCMediaService> media_{GetMediaPlayers()};

    // Changes to the map page without an effect and answers its world map.
    QMCWorldMap* ShowMap(std::uint32_t page) {
        QMCChangePageAction change;
        change.SetTarget(page, -1);
        change.Execute();
        Pump();
        g_Changes.clear();
        if (FrontId() != page || Front()->GetPage() == nullptr) return nullptr;
        return dynamic_cast<QMCWorldMap*>(FirstPanel(Front()));
    }

    // The page's first panel (by id 1, whatever the order they were made).
    static QMCPanel* FirstPanel(QMCPageWindow* window) { return window != nullptr ? window->FindPanelById(1) : nullptr; }

    // Clicks the point and answers the page change that followed (page 0
    // for none).
    PageChange Click(QMCWorldMap& map, QMCPoint point) {
        map.OnClick(point);
        Pump();
        // The change waits for the direction sound (a second) to end.
        for (int step = 0; step < 30 && g_Changes.empty() && IsAnyMediaPlaying() != 0; ++step) {
            plat::headless::AdvanceClock(100);
            Pump();
        }
        // A scroll switches the mouse off until the next map opens.
        EXPECT_EQ(frame_->IsMouseDisabled(), 0);
        return g_Changes.empty() ? PageChange{0, -1} : g_Changes.front();
    }

    static QMCLocatorHotspot* SpotFor(QMCPanel& locator, int section) {
        return dynamic_cast<QMCLocatorHotspot*>(locator.FindObjectById(10 + section));
    }
};

TEST_F(WorldMapTest, EveryEdgeOfEverySectionGoesToItsNeighbourWithItsSlide) {
    for (std::uint32_t page : {kAtlasMapTopLeft, kAtlasMapTopRight, kAtlasMapBottomLeft, kAtlasMapBottomRight}) {
        const std::array<std::uint32_t, 4> to = pwtools::AtlasMapLinks(page);
        for (std::size_t edge = 0; edge < 4; ++edge) {
            state_->ClearWorldMapReturn();
            QMCWorldMap* map = ShowMap(page);
            ASSERT_NE(map, nullptr) << page;
            const PageChange change = Click(*map, kEdgePoints[edge]);
            if (to[edge] == 0) {
                EXPECT_EQ(change.page, 0u) << page << " edge " << edge << ": a closed edge does not scroll";
                EXPECT_EQ(FrontId(), page);
                continue;
            }
            EXPECT_EQ(change.page, to[edge]) << page << " edge " << edge;
            EXPECT_EQ(change.effect, kSlides[edge]) << page << " edge " << edge;
            EXPECT_EQ(FrontId(), to[edge]);
            // The section left is kept for the way back.
            EXPECT_EQ(state_->GetWorldMapReturn(), 1);
            EXPECT_EQ(state_->GetWorldMapPage(), page);
        }
    }
}

TEST_F(WorldMapTest, AnEdgeScrollsOnlyWhileItsFlagIsSet) {
    QMCWorldMap* map = ShowMap(kAtlasMapTopLeft);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(QMCTitlePage::LinksOf(Front()), nullptr);
    QMCPageLinks links = *QMCTitlePage::LinksOf(Front());
    links.up = kAtlasMapBottomRight;  // a neighbour named, its edge closed
    links.rightEnabled = 0;
    map->ApplyLinks(&links);
    EXPECT_EQ(Click(*map, kEdgePoints[0]).page, 0u);
    EXPECT_EQ(Click(*map, kEdgePoints[3]).page, 0u);
    // A neighbour the page data lacks: no scroll, the mouse stays on.
    links.rightEnabled = 1;
    links.right = 239;
    map->ApplyLinks(&links);
    EXPECT_EQ(Click(*map, kEdgePoints[3]).page, 0u);
    EXPECT_EQ(FrontId(), kAtlasMapTopLeft);
    EXPECT_EQ(Click(*map, kEdgePoints[1]).page, kAtlasMapBottomLeft);
}

TEST_F(WorldMapTest, WithTheEffectsOffEveryScrollChangesWithoutASlide) {
    QMCFramePages::SuppressEffects();
    for (std::size_t edge : {1u, 3u}) {
        QMCWorldMap* map = ShowMap(kAtlasMapTopLeft);
        ASSERT_NE(map, nullptr);
        const PageChange change = Click(*map, kEdgePoints[edge]);
        EXPECT_NE(change.page, 0u);
        EXPECT_EQ(change.effect, 0) << edge;
    }
    QMCFramePages::AllowEffects();
}

// The detail map scrolls only up: back to the section the last scroll came
// from, or to its up neighbour when there is none or it is the map itself.
TEST_F(WorldMapTest, AMapThatScrollsOnlyUpLeadsBackToTheSectionLeft) {
    const struct {
        const char* what;
        bool returnSet;
        std::uint32_t left;
        std::uint32_t expected;
    } cases[] = {
        {"came from the south-east", true, kAtlasMapBottomRight, kAtlasMapBottomRight},
        {"came from the south-west", true, kAtlasMapBottomLeft, kAtlasMapBottomLeft},
        {"no scroll to come back to", false, kAtlasMapBottomRight, kAtlasMapBottomLeft},
        {"the stored page is the map itself", true, kAtlasDetailMap, kAtlasMapBottomLeft},
    };
    for (const auto& c : cases) {
        QMCWorldMap* map = ShowMap(kAtlasDetailMap);
        ASSERT_NE(map, nullptr);
        state_->SetWorldMapReturn(c.left);
        if (!c.returnSet) state_->ClearWorldMapReturn();
        const PageChange change = Click(*map, kEdgePoints[0]);
        EXPECT_EQ(change.page, c.expected) << c.what;
        EXPECT_EQ(change.effect, kEffectSlideUp) << c.what;
    }
    // Reached by its own down edge, the section's way back is the scroll.
    QMCWorldMap* section = ShowMap(kAtlasMapBottomRight);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(Click(*section, kEdgePoints[1]).page, kAtlasDetailMap);
    QMCWorldMap* detail = dynamic_cast<QMCWorldMap*>(FirstPanel(Front()));
    ASSERT_NE(detail, nullptr);
    g_Changes.clear();
    EXPECT_EQ(Click(*detail, kEdgePoints[0]).page, kAtlasMapBottomRight);
}

// A direction sound that cannot be set up (here no player takes waves)
// keeps the map from being made: its page does not open and the page shown
// before stays in front.
TEST_F(WorldMapTest, AMapWhoseDirectionSoundCannotBeSetUpDoesNotOpen) {
    ASSERT_EQ(FrontId(), kStart);
    RegisterMediaPlayerClass(KwCat::Wave, []() -> QMCMediaPlayer* { return nullptr; });
    EXPECT_EQ(ShowMap(kAtlasMapTopRight), nullptr);
    EXPECT_EQ(FrontId(), kStart);
    EXPECT_EQ(QMCFramePages::FindPageById(kAtlasMapTopRight), nullptr);
    // With players for its sounds the same map opens.
    RegisterWaveClasses();
    EXPECT_NE(ShowMap(kAtlasMapTopRight), nullptr);
}

TEST_F(WorldMapTest, APageWithoutALinksRecordNeitherScrollsNorShowsDirections) {
    QMCWorldMap* map = ShowMap(kAtlasMapBottomLeft);
    ASSERT_NE(map, nullptr);
    map->ApplyLinks(nullptr);
    CursorRecorder cursors;
    QMCObjectEnvironmentScope scope(cursors);
    for (QMCPoint point : kEdgePoints) {
        EXPECT_EQ(Click(*map, point).page, 0u);
        map->OnMouseMove(point);
        EXPECT_EQ(cursors.last, "Arrow");
    }
    EXPECT_EQ(FrontId(), kAtlasMapBottomLeft);
}

TEST_F(WorldMapTest, TheCursorShowsTheDirectionOfAnOpenEdgeOnly) {
    QMCWorldMap* map = ShowMap(kAtlasMapTopRight);  // down and left scroll
    ASSERT_NE(map, nullptr);
    CursorRecorder cursors;
    QMCObjectEnvironmentScope scope(cursors);
    const char* expected[] = {"Arrow", "Down", "Left", "Arrow"};
    for (std::size_t edge = 0; edge < 4; ++edge) {
        QMCPoint point = kEdgePoints[edge];
        map->OnMouseMove(point);
        EXPECT_EQ(cursors.last, expected[edge]) << edge;
    }
    QMCPoint middle(320, 220);
    map->OnMouseMove(middle);
    EXPECT_EQ(cursors.last, "Arrow");
    // Over the LOCATOR button the button's own cursor answers.
    QMCPoint button(pwtools::kAtlasLocatorButton.CentreX(), pwtools::kAtlasLocatorButton.CentreY());
    map->OnMouseMove(button);
    EXPECT_EQ(cursors.last, "Hand");
}

// A pop-up over the map (the locator) leaves the edges working: they show
// their directions and scroll to the neighbour.
TEST_F(WorldMapTest, WithAPopupOverTheMapTheEdgesShowTheirDirectionsAndScroll) {
    const std::array<std::uint32_t, 4> to = pwtools::AtlasMapLinks(kAtlasMapTopRight);
    for (std::size_t edge : {1u, 2u}) {  // down and left scroll
        QMCWorldMap* map = ShowMap(kAtlasMapTopRight);
        ASSERT_NE(map, nullptr);
        QMCOpenPageAction open;
        open.SetTarget(kAtlasLocatorPage, 0);
        ASSERT_EQ(open.Execute(), 1);
        Pump();
        ASSERT_NE(QMCFramePages::FindPageById(kAtlasLocatorPage), nullptr);
        ASSERT_EQ(FrontId(), kAtlasMapTopRight);
        CursorRecorder cursors;
        QMCObjectEnvironmentScope scope(cursors);
        QMCPoint point = kEdgePoints[edge];
        map->OnMouseMove(point);
        EXPECT_EQ(cursors.last, edge == 1 ? "Down" : "Left") << edge;
        const PageChange change = Click(*map, kEdgePoints[edge]);
        EXPECT_EQ(change.page, to[edge]) << edge;
        EXPECT_EQ(change.effect, kSlides[edge]) << edge;
        EXPECT_EQ(FrontId(), to[edge]) << edge;
    }
}

TEST_F(WorldMapTest, OnlyTheOpenMapsStayInTheFramesList) {
    QMCWorldMap* first = ShowMap(kAtlasMapTopLeft);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frame_->HasWorldMap(first), 1);
    EXPECT_EQ(frame_->GetWorldMapCount(), 1);
    QMCWorldMap* second = ShowMap(kAtlasMapTopRight);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frame_->GetWorldMapCount(), 1);
    EXPECT_EQ(frame_->HasWorldMap(second), 1);
    ShowMap(kStart);
    EXPECT_EQ(frame_->GetWorldMapCount(), 0);
}

// The open request needs a wave's end 10001 ms back and 20001 ms without a
// draw or a click, on the current page without child pages.
TEST_F(WorldMapTest, TheIdleRequestWaitsForAllThreeQuietTimes) {
    const struct {
        const char* what;
        plat::DWORD start;      // the clock when the map opens
        plat::DWORD clickAfter;  // ms after the open; 0: no click
        plat::DWORD waveAfter;  // ms after the open the wave ends
        plat::DWORD idleAfter;  // ms after the open the idle time comes
        bool child;
        bool posted;
    } cases[] = {
        {"all quiet", 1000, 0, 20001, 30002, false, true},
        {"the wave ended 10000 ms back", 1000, 0, 20001, 30001, false, false},
        {"drawn 20000 ms back", 1000, 0, 5000, 20000, false, false},
        {"drawn 20001 ms back", 1000, 0, 5000, 20001, false, true},
        {"clicked 20000 ms back", 1000, 10000, 5000, 30000, false, false},
        {"clicked 20001 ms back", 1000, 10000, 5000, 30001, false, true},
        {"a child page open", 1000, 0, 20001, 40000, true, false},
        {"no wave ended", 1000, 0, 0, 40000, false, false},
        {"the clock wraps meanwhile", 0xFFFFF000u, 0, 20001, 30002, false, true},
        {"the clock wraps, too early", 0xFFFFF000u, 0, 20001, 30000, false, false},
    };
    for (const auto& c : cases) {
        plat::headless::SetClock(c.start);
        ShowMap(kStart);
        QMCWorldMap* map = ShowMap(kAtlasMapTopLeft);
        ASSERT_NE(map, nullptr) << c.what;
        // The map is drawn and opened now.
        map->OnOpen();
        if (c.child) OpenChild();
        if (c.clickAfter != 0) {
            plat::headless::SetClock(c.start + c.clickAfter);
            QMCPoint middle(320, 220);
            map->OnClick(middle);
        }
        if (c.waveAfter != 0) {
            plat::headless::SetClock(c.start + c.waveAfter);
            QMCReceiver::NotifyActionEndWatches(g_Act_PLAYWAVE.GetValue(), 0, 0);
            EXPECT_EQ(map->IsIdlePending(), 1) << c.what;
        }
        plat::headless::SetClock(c.start + c.idleAfter);
        map->OnIdle(1);
        plat::MSG message{};
        const bool posted = plat::PeekMessageA(&message, main_, kWmOpenPosted, kWmOpenPosted, plat::PM_REMOVE) != 0;
        EXPECT_EQ(posted, c.posted) << c.what;
        if (posted) {
            EXPECT_EQ(message.lParam, reinterpret_cast<plat::LPARAM>(Front())) << c.what;
            EXPECT_EQ(map->IsIdlePending(), 0) << c.what;
        }
        if (c.child) {
            QMCClosePageAction close;
            close.SetTarget(kChild);
            close.Execute();
            Pump();
        }
    }
}

TEST_F(WorldMapTest, TheLocatorMarksTheSectionItOpenedOverAndRollOversComeBack) {
    ASSERT_NE(ShowMap(kAtlasMapTopRight), nullptr);
    QMCOpenPageAction open;
    open.SetTarget(kAtlasLocatorPage, 0);
    ASSERT_EQ(open.Execute(), 1);
    Pump();
    QMCPageWindow* popup = QMCFramePages::FindPageById(kAtlasLocatorPage);
    ASSERT_NE(popup, nullptr);
    auto* locator = dynamic_cast<QMCLocatorPanel*>(FirstPanel(popup));
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->GetFrontPageId(), kAtlasMapTopRight);
    QMCLocatorHotspot* marked = SpotFor(*locator, 1);
    QMCLocatorHotspot* other = SpotFor(*locator, 2);
    ASSERT_NE(marked, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(locator->GetMarkedObject(), marked);
    EXPECT_EQ(marked->GetHighlight(), QMCLocatorHotspot::kCurrent);
    EXPECT_EQ(other->GetHighlight(), QMCLocatorHotspot::kNone);
    for (QMCLocatorHotspot* spot : {marked, other}) {
        spot->OnRollOn();
        EXPECT_EQ(spot->GetHighlight(), QMCLocatorHotspot::kRollOver);
        spot->OnRollOff();
    }
    EXPECT_EQ(marked->GetHighlight(), QMCLocatorHotspot::kCurrent);
    EXPECT_EQ(other->GetHighlight(), QMCLocatorHotspot::kNone);
    // The dragger's grip band is where the pop-up is dragged from.
    auto* movable = dynamic_cast<QMCMovablePage*>(popup);
    ASSERT_NE(movable, nullptr);
    const pwtools::SampleControl& grip = pwtools::kAtlasLocatorGrip;
    EXPECT_EQ(movable->IsInGrabArea(QMCPoint(grip.left + 1, grip.top + 1)), 1);
    EXPECT_EQ(movable->IsInGrabArea(QMCPoint(grip.right - 1, grip.bottom - 1)), 1);
    EXPECT_EQ(movable->IsInGrabArea(QMCPoint(grip.right + 1, grip.top + 1)), 0);
    EXPECT_EQ(movable->IsInGrabArea(QMCPoint(grip.left + 1, grip.bottom + 1)), 0);

    // A hotspot's GoTo goes to its section and the locator closes.
    state_->SetWorldMapReturn(kAtlasMapTopLeft);
    QMCPoint centre(other->GetRect().left + 4, other->GetRect().top + 4);
    other->OnClick(centre, 0);
    Pump();
    EXPECT_EQ(state_->GetWorldMapReturn(), 0);
    EXPECT_EQ(FrontId(), kAtlasMapBottomLeft);
    EXPECT_EQ(QMCFramePages::FindPageById(kAtlasLocatorPage), nullptr);
    EXPECT_EQ(frame_->IsBusy(), 0);
}

TEST_F(WorldMapTest, AGoToToTheMapInFrontEndsTheBusyStateOfItsClick) {
    ASSERT_NE(ShowMap(kAtlasMapTopLeft), nullptr);
    frame_->SetBusy();
    QMCGoToAction go;
    go.SetTarget(kAtlasMapTopLeft, QMCString());
    EXPECT_EQ(go.Execute(), 1);
    Pump();
    EXPECT_EQ(FrontId(), kAtlasMapTopLeft);
    EXPECT_EQ(frame_->IsBusy(), 0);
}

TEST_F(WorldMapTest, AGoToWithoutANameLeavesTheStoredNameAndItsFlag) {
    state_->SetGoToPending(QMCBaseString("earlier"));
    state_->SetWorldMapReturn(kAtlasMapTopLeft);
    QMCGoToAction go;
    go.SetTarget(kAtlasMapTopRight, QMCString());
    EXPECT_EQ(go.Execute(), 1);
    EXPECT_EQ(state_->IsGoToPending(), 1);
    EXPECT_EQ(state_->GetWorldMapReturn(), 0);
    QMCString name;
    EXPECT_EQ(state_->TakeArrivalSound(0, name), 1);
    EXPECT_STREQ(name.CStr(), "earlier");
    Pump();
    EXPECT_EQ(FrontId(), kAtlasMapTopRight);

    // With a name, the name follows the name of the owner's page.
    QMCGoToAction named;
    named.SetTarget(kAtlasMapTopLeft, QMCString("chime"));
    EXPECT_EQ(named.Execute(), 1);
    EXPECT_EQ(state_->IsGoToPending(), 1);
    EXPECT_EQ(state_->TakeArrivalSound(0, name), 1);
    EXPECT_STREQ(name.CStr(), "chime");
}

// The map's BACK goes back the way the user came: to the page before the
// map, from whichever section it stands on (the sections gone to from the
// first keep out of the history, where the first stands for the map).
TEST_F(WorldMapTest, TheMapsBackLeavesTheMapForThePageBeforeItFromAnySection) {
    for (const std::uint32_t section :
         {kAtlasMapTopLeft, kAtlasMapTopRight, kAtlasMapBottomLeft, kAtlasMapBottomRight, pwtools::kAtlasDetailMap}) {
        // As the pages' links go there: queued changes, which the state's
        // watch records in the history.
        for (const std::uint32_t page : {2u, kAtlasMapTopLeft, section}) {
            QMCChangePageAction change;
            change.SetTarget(page, -1);
            change.Trigger();
            Pump();
            ASSERT_EQ(FrontId(), page);
        }
        QMCDisplayObject* back = FirstPanel(Front())->FindObjectById(3);
        ASSERT_NE(back, nullptr);
        back->OnClick(QMCPoint(back->GetRect().left + 4, back->GetRect().top + 4), 0);
        Pump();
        EXPECT_EQ(FrontId(), 2u) << section;
    }
}

// The journey panel forgets the world map's way back as it opens, and
// keeps the map page that was left.
TEST_F(WorldMapTest, TheJourneyPanelForgetsTheWayBackToTheMap) {
    state_->SetWorldMapReturn(kAtlasMapTopRight);
    QMCJourneyPanel panel;
    EXPECT_EQ(panel.OnOpen(), 1);
    EXPECT_EQ(state_->GetWorldMapReturn(), 0);
    EXPECT_EQ(state_->GetWorldMapPage(), kAtlasMapTopRight);
}

}  // namespace
}  // namespace pwtest
