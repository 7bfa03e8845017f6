// The places screens on the headless engine over the sample title: the
// places switch's three clicks (positions, sounds, places modes and the
// pages they lead to), a switch with a missing position picture, the
// places panel's object block (skipped whole for a single place, damaged
// blocks refused), the places page's child window in the main window's
// client area (placed, dragged, reopened where it was left) and the title
// hotspot's gating by PageCloseIfClicked.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCMainFrame.h"
#include "app/QMCWatch.h"
#include "core/QMCArrayArchive.h"
#include "media/QMCMediaServices.h"
#include "media/QMCWaveActions.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/wave_capture.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCGenericActions.h"
#include "stage/QMCPageActions.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCPlaces.h"
#include "title/screens/QMCRandomMediaActions.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasPlaces.h"

namespace pwtest {
namespace {

using pwtools::kAtlasPlaceFactsPageId;
using pwtools::kAtlasPlacePageId;
using pwtools::kAtlasPlacesPageId;

std::vector<std::string> g_Sounds;

void RecordSound(QMCWatch*, std::intptr_t sender) {
    g_Sounds.emplace_back(reinterpret_cast<const QMCWaveAction*>(sender)->GetWaveName().CStr());
}

class PlacesTest : public TitleSampleTest {
protected:
    void SetUp() override {
        TitleSampleTest::SetUp();
        soundWatch_ = AddActionStartCallback(RecordSound, g_Act_PlayNavSound.GetValue(), 0, 0);
        g_Sounds.clear();
    }
    void TearDown() override {
        RemoveWatch(soundWatch_);
        TitleSampleTest::TearDown();
    }
    std::uint32_t StartPage() const override { return kAtlasPlacePageId; }

    // The switch of the page in front.
    static QMCPlacesSwitch* Switch() {
        QMCPageWindow* front = QMCFramePages::GetFirstPage();
        if (front == nullptr || front->GetPage() == nullptr) return nullptr;
        QMCPanel* panel = front->GetPage()->GetPanels().GetHead();
        QMCDisplayObject* object = panel != nullptr ? panel->FindObjectById(2) : nullptr;
        return dynamic_cast<QMCPlacesSwitch*>(object);
    }
    static void Click(QMCPlacesSwitch* placesSwitch) {
        ASSERT_NE(placesSwitch, nullptr);
        placesSwitch->OnClick(QMCPoint(placesSwitch->GetRect().left + 4, placesSwitch->GetRect().top + 4), 0);
        // The sound plays out before the page actions queued after it run.
        plat::headless::RunFor(1000);
        Pump();
    }

    QMCWatch* soundWatch_ = nullptr;
    // The switch's sounds play through the program's media players.
    QMCServiceScope<QMCMediaService> players_{GetMediaPlayers()};
};

int g_Clicks = 0;

TEST_F(PlacesTest, ThreeClicksCycleTheSwitchWithItsSoundsAndPlacesModes) {
    // The switch's clicks move it and nothing else: no on_click of its own.
    g_Clicks = 0;
    QMCWatch* clicks =
        AddEventStartCallback([](QMCWatch*, std::intptr_t) { ++g_Clicks; }, g_Evt_on_click.GetValue(), 0, 0);
    QMCPlacesSwitch* first = Switch();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPosition(), 0);
    EXPECT_EQ(state_->GetPlacesSwitch(), first);
    for (int p = 0; p < QMCPlacesSwitch::kPositionCount; ++p) EXPECT_EQ(first->HasPicture(p), 1) << p;

    // To the first side: the places page opens over the place.
    Click(first);
    EXPECT_EQ(first->GetPosition(), 2);
    EXPECT_EQ(state_->GetPlacesMode(), 1);
    EXPECT_EQ(FrontId(), kAtlasPlacePageId);
    QMCPageWindow* places = QMCFramePages::FindPageById(kAtlasPlacesPageId);
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(state_->GetPlacesWindow(), places);
    EXPECT_NE(state_->GetPlacesPanel(), nullptr);
    EXPECT_EQ(g_Sounds, (std::vector<std::string>{"@nsplac1s"}));

    // To the second side: the facts page, whose switch stands on the side.
    Click(first);
    EXPECT_EQ(state_->GetPlacesMode(), 2);
    EXPECT_EQ(FrontId(), kAtlasPlaceFactsPageId);
    EXPECT_EQ(QMCFramePages::FindPageById(kAtlasPlacesPageId), nullptr);
    EXPECT_EQ(state_->GetPlacesWindow(), nullptr);
    QMCPlacesSwitch* second = Switch();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPosition(), 4);
    EXPECT_EQ(state_->GetPlacesSwitch(), second);
    EXPECT_EQ(g_Sounds, (std::vector<std::string>{"@nsplac1s", "@nsplac1s"}));

    // Back to the place.
    Click(second);
    EXPECT_EQ(state_->GetPlacesMode(), 0);
    EXPECT_EQ(FrontId(), kAtlasPlacePageId);
    ASSERT_NE(Switch(), nullptr);
    EXPECT_EQ(Switch()->GetPosition(), 0);
    EXPECT_EQ(g_Sounds, (std::vector<std::string>{"@nsplac1s", "@nsplac1s", "@nsplac2s"}));
    // The sounds are the program's own: each one reached the wave output.
    EXPECT_EQ(plat::headless::CapturedWaves().size(), 3u);
    RemoveWatch(clicks);
    EXPECT_EQ(g_Clicks, 0);
}

std::vector<std::uint32_t> g_Changes;

void RecordChange(QMCWatch*, std::intptr_t sender) {
    g_Changes.push_back(reinterpret_cast<const QMCChangePageAction*>(sender)->GetPageId());
}

// The second side is the place's second page whatever the places-open flag
// says: the first page, which the flag chooses while it is clear, is the
// one the first side already shows over the place.
TEST_F(PlacesTest, TheSecondSideIsThePlacesSecondPageWhateverThePlacesOpenFlag) {
    const struct {
        QMCFlag placesOpen;
        std::uint32_t page;
    } cases[] = {{0, kAtlasPlaceFactsPageId}, {1, kAtlasPlaceFactsPageId}};
    for (const auto& c : cases) {
        QMCChangePageAction home;
        home.SetTarget(kAtlasPlacePageId, -1);
        home.Execute();
        Pump();
        QMCPlacesSwitch* placesSwitch = Switch();
        ASSERT_NE(placesSwitch, nullptr);
        placesSwitch->SetSide(0, 0);
        Click(placesSwitch);
        ASSERT_EQ(placesSwitch->GetPosition(), 2);
        state_->SetPlacesOpen(c.placesOpen);
        QMCWatch* watch = AddActionStartCallback(RecordChange, g_Act_CHANGEPAGE.GetValue(), 0, 0);
        g_Changes.clear();
        placesSwitch->OnClick(QMCPoint(placesSwitch->GetRect().left + 4, placesSwitch->GetRect().top + 4), 0);
        plat::headless::RunFor(1000);
        Pump();
        RemoveWatch(watch);
        EXPECT_EQ(state_->GetPlacesMode(), 2) << c.placesOpen;
        ASSERT_FALSE(g_Changes.empty()) << c.placesOpen;
        EXPECT_EQ(g_Changes.front(), c.page) << c.placesOpen;
        EXPECT_EQ(FrontId(), c.page) << c.placesOpen;
        EXPECT_EQ(QMCFramePages::FindPageById(kAtlasPlacesPageId), nullptr) << c.placesOpen;
    }
}

TEST_F(PlacesTest, SetSideMovesTheSwitchAndOnlyAChangeIsHeard) {
    QMCPlacesSwitch* placesSwitch = Switch();
    ASSERT_NE(placesSwitch, nullptr);
    const struct {
        std::int32_t side;
        QMCFlag sound;
        std::int32_t position;
        std::size_t sounds;
    } cases[] = {{1, 1, 2, 1}, {1, 1, 2, 1}, {2, 0, 4, 1}, {0, 1, 0, 2}, {7, 1, 0, 2}};
    for (const auto& c : cases) {
        placesSwitch->SetSide(c.side, c.sound);
        plat::headless::RunFor(1000);
        Pump();
        EXPECT_EQ(placesSwitch->GetPosition(), c.position) << c.side;
        EXPECT_EQ(g_Sounds.size(), c.sounds) << c.side;
    }
}

// A place reached another way than by the switch (the index, the flag
// list) finds the places mode as the last place left it: the switch stands
// at the side its page shows all the same, and the mode is left as it was
// (only the switch's clicks and the navigation commands set it).
TEST_F(PlacesTest, TheSwitchStandsAtTheSideItsPageShowsAndLeavesTheModeAsItWas) {
    const struct {
        std::int32_t modeBefore;
        std::uint32_t page;
        std::int32_t position;
    } cases[] = {{2, kAtlasPlacePageId, 0},      {1, kAtlasPlacePageId, 0},      {0, kAtlasPlacePageId, 0},
                 {0, kAtlasPlaceFactsPageId, 4}, {1, kAtlasPlaceFactsPageId, 4}, {2, kAtlasPlaceFactsPageId, 4}};
    for (const auto& c : cases) {
        QMCChangePageAction away;
        away.SetTarget(c.page == kAtlasPlacePageId ? kAtlasPlaceFactsPageId : kAtlasPlacePageId, -1);
        away.Execute();
        Pump();
        state_->SetPlacesMode(c.modeBefore);
        QMCChangePageAction change;
        change.SetTarget(c.page, -1);
        change.Execute();
        Pump();
        ASSERT_EQ(FrontId(), c.page) << c.modeBefore;
        ASSERT_NE(Switch(), nullptr) << c.page;
        EXPECT_EQ(Switch()->GetPosition(), c.position) << c.page << " after mode " << c.modeBefore;
        EXPECT_EQ(state_->GetPlacesMode(), c.modeBefore) << c.page;
    }
    // Nothing heard: the switch takes its side as the page opens.
    EXPECT_TRUE(g_Sounds.empty());
}

// The places page stands over the place with the switch at the list
// however it opened (here by a page action, as the places page's own row
// opens it); closed beside it (a click on another button of the place
// closes it so), the switch turns back to the place, silently. Neither
// sets the places mode: it stays what it was before.
TEST_F(PlacesTest, ThePlacesPageTurnsTheSwitchToTheListAndBackAndLeavesTheMode) {
    QMCPlacesSwitch* placesSwitch = Switch();
    ASSERT_NE(placesSwitch, nullptr);
    ASSERT_EQ(placesSwitch->GetPosition(), 0);
    for (const std::int32_t mode : {0, 1, 2}) {
        state_->SetPlacesMode(mode);
        QMCOpenPageAction open;
        open.SetTarget(kAtlasPlacesPageId, 0);
        open.Execute();
        Pump();
        ASSERT_NE(state_->GetPlacesWindow(), nullptr) << mode;
        EXPECT_EQ(placesSwitch->GetPosition(), 2) << mode;
        EXPECT_EQ(state_->GetPlacesMode(), mode);
        QMCClosePageAction close;
        close.SetTarget(kAtlasPlacesPageId);
        close.Execute();
        Pump();
        EXPECT_EQ(state_->GetPlacesWindow(), nullptr) << mode;
        EXPECT_EQ(FrontId(), kAtlasPlacePageId) << mode;
        EXPECT_EQ(placesSwitch->GetPosition(), 0) << mode;
        EXPECT_EQ(state_->GetPlacesMode(), mode);
    }
    EXPECT_TRUE(g_Sounds.empty());
    // The switch's own way: the list in places mode 1, then the facts in
    // places mode 2, which closes the places page.
    Click(placesSwitch);
    ASSERT_EQ(state_->GetPlacesMode(), 1);
    Click(placesSwitch);
    EXPECT_EQ(FrontId(), kAtlasPlaceFactsPageId);
    EXPECT_EQ(state_->GetPlacesMode(), 2);
    ASSERT_NE(Switch(), nullptr);
    EXPECT_EQ(Switch()->GetPosition(), 4);
}

// A place whose place page is the place's own first side (the facts side
// is here a place of its own, whose first page is the picture side):
// command 22 from the facts sets places mode 2 and changes to the picture
// side, whose switch shows the picture; the mode stays 2.
class PlaceOfThePlaceTest : public PlacesTest {
protected:
    void ConfigureBlock(pwtools::TitleStateBlock& block) override {
        PlacesTest::ConfigureBlock(block);
        block.places.push_back(pwtools::PlaceRecord{static_cast<std::int32_t>(kAtlasPlaceFactsPageId),
                                                    kAtlasPlacePageId, kAtlasPlaceFactsPageId});
    }
    void Run(std::int32_t command) {
        QMCNavControlAction action;
        action.SetParameters(command, QMCString(), 0, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFEu);
        action.SetOwner(Front()->GetPage()->GetPanels().GetHead());
        action.Execute();
        plat::headless::RunFor(1000);
        Pump();
    }
};

TEST_F(PlaceOfThePlaceTest, CommandTwentyTwoLeavesPlacesModeTwoOnASideWithASwitch) {
    QMCChangePageAction facts;
    facts.SetTarget(kAtlasPlaceFactsPageId, -1);
    facts.Execute();
    Pump();
    ASSERT_EQ(FrontId(), kAtlasPlaceFactsPageId);
    state_->SetPlacesMode(0);
    state_->SetPlacesOpen(0);
    Run(22);
    ASSERT_EQ(FrontId(), kAtlasPlacePageId);
    ASSERT_NE(Switch(), nullptr);
    EXPECT_EQ(Switch()->GetPosition(), 0);
    EXPECT_EQ(state_->GetPlacesMode(), 2);
    EXPECT_EQ(state_->GetSwitchSide(), 1);
}

TEST_F(PlacesTest, AMissingPositionPictureLeavesItUndrawnAndTheSwitchWorks) {
    QMCPlacesSwitch* placesSwitch = Switch();
    ASSERT_NE(placesSwitch, nullptr);
    ASSERT_EQ(placesSwitch->SetSource(QMCString("plnone"), 0), 1);
    ASSERT_EQ(placesSwitch->Create(), 1);
    for (int p = 0; p < QMCPlacesSwitch::kPositionCount; ++p) EXPECT_EQ(placesSwitch->HasPicture(p), 0) << p;
    EXPECT_EQ(placesSwitch->Draw(nullptr, nullptr), 1);
    Click(placesSwitch);
    EXPECT_EQ(placesSwitch->GetPosition(), 2);
    EXPECT_EQ(state_->GetPlacesMode(), 1);
}

TEST(PlacesSwitchNameTest, PictureNamesAreBoundedByTheNameLength) {
    QMCString name;
    EXPECT_EQ(QMCPlacesSwitch::PictureName(QMCBaseString("plswitch"), 3, name), 1);
    EXPECT_STREQ(name.CStr(), "plswitch3");
    const std::string longest(QMCPlacesSwitch::kMaxBaseName, 'x');
    EXPECT_EQ(QMCPlacesSwitch::PictureName(QMCBaseString(longest.c_str()), 4, name), 1);
    EXPECT_EQ(name.GetLength(), QMCPlacesSwitch::kMaxBaseName + 1);
    const std::string tooLong(QMCPlacesSwitch::kMaxBaseName + 1, 'x');
    EXPECT_EQ(QMCPlacesSwitch::PictureName(QMCBaseString(tooLong.c_str()), 0, name), 0);
    EXPECT_EQ(name.GetLength(), 0);
    EXPECT_EQ(QMCPlacesSwitch::PictureName(QMCBaseString("a"), 5, name), 0);
    QMCPlacesSwitch placesSwitch;
    EXPECT_EQ(placesSwitch.SetSource(QMCString(tooLong.c_str()), 0), 0);
}

// The places panel's record read on its own, with the title having one
// place or several.
class PlacesPanelTest : public PlacesTest {
protected:
    void SetUp() override {
        PlacesTest::SetUp();
        page_ = Front()->GetPage();
        ASSERT_NE(page_, nullptr);
    }

    // The panel's record: the common part with no objects, then the object
    // block (its count, the hotspots) under the given byte length, and
    // the name; `count` replaces the block's count when given.
    static constexpr std::int32_t kNoCount = std::numeric_limits<std::int32_t>::min();
    std::vector<std::uint8_t> Record(int hotspots, std::int32_t lengthChange = 0, std::int32_t count = kNoCount) {
        std::vector<pwtools::PanelObjectRecord> objects;
        for (int i = 0; i < hotspots; ++i) {
            pwtools::HotspotRecord h;
            h.common.id = 10 + i;
            h.common.rect = QMCRect(0, 40 * i, 100, 40 * i + 30);
            objects.push_back(pwtools::HotspotObject(h, KwObj::NoCloseHotspot));
        }
        const std::vector<std::uint8_t> block = pwtools::CaptureBytes([&](QMCOutArchive& out) {
            out.WriteInt32(count == kNoCount ? hotspots : count);
            for (const auto& o : objects) pwtools::WritePanelObject(out, o);
        });
        pwtools::PanelInstanceRecord panel;
        panel.id = 1;
        return pwtools::CaptureBytes([&](QMCOutArchive& out) {
            pwtools::WritePanelInstance(out, panel);
            out.WriteInt32(static_cast<std::int32_t>(block.size()) + lengthChange);
            out.Write(block.data(), static_cast<std::int32_t>(block.size()));
            out.WriteString("places");
        });
    }

    QMCPage* page_ = nullptr;
};

class SinglePlacePanelTest : public PlacesPanelTest {
protected:
    void ConfigureBlock(pwtools::TitleStateBlock& block) override {
        block.places = {pwtools::PlaceRecord{static_cast<std::int32_t>(kAtlasPlacePageId), kAtlasPlacesPageId,
                                             kAtlasPlaceFactsPageId}};
    }
};

TEST_F(PlacesPanelTest, ThePanelListsTheObjectsOfItsBlockAndGrowsToThem) {
    ASSERT_EQ(state_->IsSinglePlace(), 0);
    const std::vector<std::uint8_t> bytes = Record(3);
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCPlaces panel;
    ASSERT_EQ(panel.ReadDefinition(archive, page_), 1);
    EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(panel.GetObjectList().GetCount(), 3);
    EXPECT_EQ(panel.GetExtent().y, 110);
    EXPECT_EQ(panel.GetExtent().x, 100);
}

TEST_F(SinglePlacePanelTest, ASinglePlaceSkipsExactlyTheObjectBlock) {
    ASSERT_EQ(state_->IsSinglePlace(), 1);
    for (int hotspots : {0, 1, 4}) {
        std::vector<std::uint8_t> bytes = Record(hotspots);
        // A marker after the record shows where the read stopped.
        bytes.push_back(0x5A);
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        QMCPlaces panel;
        ASSERT_EQ(panel.ReadDefinition(archive, page_), 1) << hotspots;
        EXPECT_EQ(archive.Tell(), static_cast<std::int32_t>(bytes.size()) - 1) << hotspots;
        EXPECT_EQ(panel.GetObjectList().GetCount(), 0) << hotspots;
    }
}

TEST_F(PlacesPanelTest, DamagedBlocksAreRefused) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a block longer than the data", Record(2, 1000)},
        {"a negative block length", Record(2, -1000)},
        {"a block shorter than its objects", Record(2, -4)},
        {"a block longer than its objects", Record(2, 4)},
        {"a count past the data", Record(2, 0, 100000)},
        {"a negative count", Record(2, 0, -1)},
        {"a count of more objects than there are", Record(2, 0, 3)},
    };
    for (const auto& c : cases) {
        QMCArchive archive(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        QMCPlaces panel;
        EXPECT_EQ(panel.ReadDefinition(archive, page_), 0) << c.what;
    }
    // Cut anywhere, the record is refused, and what was read goes with the panel.
    const std::vector<std::uint8_t> whole = Record(2);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        QMCArchive archive(whole.data(), static_cast<std::uint32_t>(cut));
        QMCPlaces panel;
        EXPECT_EQ(panel.ReadDefinition(archive, page_), 0) << cut;
    }
}

// The places page's window lives in the main window's client area: it is
// placed, reports the cursor, is dragged, keeps its position and opens
// again there, all in main-window client coordinates.
TEST_F(PlacesTest, ThePlacesPageIsAChildWindowPlacedAndDraggedInTheMainClientArea) {
    QMCPlacesSwitch* placesSwitch = Switch();
    Click(placesSwitch);
    auto* page = dynamic_cast<QMCPlacesPage*>(QMCFramePages::FindPageById(kAtlasPlacesPageId));
    ASSERT_NE(page, nullptr);
    const plat::HWND window = page->GetHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(plat::GetWindowLongA(window, plat::GWL_STYLE) & plat::WS_CHILD, 0);
    EXPECT_EQ(plat::GetParent(window), main_);

    plat::POINT main{0, 0};
    plat::ClientToScreen(main_, &main);
    const auto inMain = [&] {
        plat::RECT r{};
        plat::GetWindowRect(window, &r);
        return QMCPoint(r.left - main.x, r.top - main.y);
    };
    // The page's coordinates leave out the caption of the first page.
    const std::int32_t caption = QMCFramePages::GetCaptionHeight();
    const auto less = [&](QMCPoint p) { return QMCPoint(p.x, p.y - caption); };
    const QMCPoint box(pwtools::kPlacesPageBox.left, pwtools::kPlacesPageBox.top);
    EXPECT_EQ(inMain(), box);
    QMCPoint origin;
    page->GetCursorOrigin(origin);
    EXPECT_EQ(origin, less(box));
    EXPECT_EQ(page->GetDragOffset(), less(box));

    // The coordinate rule, with and without a main window.
    EXPECT_EQ(QMCPlacesPage::ToMainClient(plat::POINT{main.x + 5, main.y + 7}), QMCPoint(5, 7 - caption));
    QMCMainFrame::SetMainWindow(nullptr);
    EXPECT_EQ(QMCPlacesPage::ToMainClient(plat::POINT{main.x + 5, main.y + 7}), QMCPoint(main.x + 5, main.y + 7));
    QMCMainFrame::SetMainWindow(main_);

    // The cursor in the main window's client coordinates.
    const QMCPoint grab(box.x + 20, box.y + 10);
    plat::headless::InjectMouseMove(main.x + grab.x, main.y + grab.y);
    Pump();
    QMCPoint cursor;
    page->GetCursorClientPoint(cursor);
    EXPECT_EQ(cursor, less(grab));

    // A drag by the header band moves the window by the cursor's way, and
    // the title state keeps where it was left.
    // (The fixture's main window is not shown: the page gets its mouse
    // messages directly, the cursor moves on the screen.)
    const QMCPoint onPage(grab.x - box.x, grab.y - box.y);
    ASSERT_EQ(page->OnLButtonDown(onPage), 1);
    EXPECT_EQ(page->IsDragging(), 1);
    for (const QMCPoint& step : {QMCPoint(-15, 10), QMCPoint(-30, 30)}) {
        plat::headless::InjectMouseMove(main.x + grab.x + step.x, main.y + grab.y + step.y);
        page->OnMouseMove(onPage);
    }
    page->OnLButtonUp(onPage);
    Pump();
    EXPECT_EQ(page->IsDragging(), 0);
    const QMCPoint moved(box.x - 30, box.y + 30);
    EXPECT_EQ(inMain(), moved);
    EXPECT_EQ(page->GetSavedPosition(), less(moved));
    QMCPoint kept;
    ASSERT_NE(state_->GetPlacesPosition(kept), 0);
    EXPECT_EQ(kept, less(moved));

    // Round the switch again: the places page opens where it was left.
    Click(placesSwitch);
    Click(Switch());
    ASSERT_EQ(Switch()->GetPosition(), 0);
    Click(Switch());
    page = dynamic_cast<QMCPlacesPage*>(QMCFramePages::FindPageById(kAtlasPlacesPageId));
    ASSERT_NE(page, nullptr);
    plat::RECT again{};
    plat::GetWindowRect(page->GetHwnd(), &again);
    EXPECT_EQ(QMCPoint(again.left - main.x, again.top - main.y), moved);
}

// The places page's header band, where it is dragged, shows the hand
// before and after a drag and the grab during it; the rest of the page
// shows what its list shows. (The header showed the arrow throughout.)
TEST_F(PlacesTest, ThePlacesHeaderShowsTheHandAndADragTheGrab) {
    Click(Switch());
    auto* page = dynamic_cast<QMCPlacesPage*>(QMCFramePages::FindPageById(kAtlasPlacesPageId));
    ASSERT_NE(page, nullptr);
    // The busy cursor the switch began (its narration is not played here)
    // would stand for every other.
    frame_->SetBusyCount(0);
    frame_->ClearBusy();
    ASSERT_EQ(frame_->IsBusy(), 0);
    plat::POINT main{0, 0};
    plat::ClientToScreen(main_, &main);
    const QMCPoint box(pwtools::kPlacesPageBox.left, pwtools::kPlacesPageBox.top);
    const auto cursor = [] {
        const QMCNamedCursor* current = GetNamedCursorTable().GetCurrent();
        return current != nullptr ? std::string(current->GetName().GetData()) : std::string();
    };
    // The cursor goes to a point of the page (its client coordinates) and
    // the page hears of it.
    const auto moveTo = [&](const QMCPoint& onPage) {
        plat::headless::InjectMouseMove(main.x + box.x + onPage.x, main.y + box.y + onPage.y);
        page->OnMouseMove(onPage);
    };
    const QMCPoint header(20, 10);
    const QMCPoint belowHeader(4, 60);
    moveTo(belowHeader);
    EXPECT_EQ(cursor(), "Arrow");
    moveTo(header);
    EXPECT_EQ(cursor(), "Hand");
    ASSERT_EQ(page->OnLButtonDown(header), 1);
    ASSERT_EQ(page->IsDragging(), 1);
    EXPECT_EQ(cursor(), "Grab");
    moveTo(QMCPoint(header.x - 10, header.y + 5));
    EXPECT_EQ(cursor(), "Grab");
    page->OnLButtonUp(header);
    Pump();
    EXPECT_EQ(page->IsDragging(), 0);
    EXPECT_EQ(cursor(), "Hand");
    moveTo(belowHeader);
    EXPECT_EQ(cursor(), "Arrow");
}

// The places page opened with the zoom, which runs the messages that wait
// meanwhile: the program's closing among them (the user closing the window
// while the page zooms open) closes every page, the places page being made
// too. Its opening fails and writes nothing into the page that is gone.
TEST_F(PlacesTest, TheProgramClosedDuringThePlacesPagesZoomLeavesNoPageBehind) {
    plat::PostMessageA(main_, plat::WM_CLOSE, 0, 0);
    QMCOpenPageAction open;
    open.SetTarget(kAtlasPlacesPageId, 1);
    open.Execute();
    EXPECT_EQ(QMCFramePages::GetPageCount(), 0);
    EXPECT_EQ(plat::IsWindow(main_), 0);
    EXPECT_EQ(QMCFramePages::GetCurrentPage(), nullptr);
    EXPECT_EQ(state_->GetPlacesWindow(), nullptr);
    Pump();
    frame_->SetBusyCount(0);
}

// A row of the places page whose handler closes the page and then plays a
// random sound: the sound's copy waits on the queue behind the closing,
// which frees the row. Its owner is looked for among what is open by
// address before anything of it is read, and the sound is not played.
TEST_F(PlacesTest, ARandomSoundQueuedBehindItsPagesClosingPlaysNothing) {
    Click(Switch());
    QMCPageWindow* page = QMCFramePages::FindPageById(kAtlasPlacesPageId);
    ASSERT_NE(page, nullptr);
    frame_->SetBusyCount(0);
    frame_->ClearBusy();
    QMCPanel* list = nullptr;
    QMCPanelList& panels = page->GetPage()->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
        if (dynamic_cast<QMCPlaces*>(p) != nullptr) list = p;
    }
    ASSERT_NE(list, nullptr);
    QMCDisplayObject* row = list->GetObjectList().GetHead();
    ASSERT_NE(row, nullptr);
    QMCClosePageAction close;
    close.SetPageId(kAtlasPlacesPageId);
    close.SetOwner(row);
    RegisterRandomMediaActions();
    QMCPlayRandomWaveAction sound;
    sound.SetOwner(row);
    const std::int32_t playersBefore = GetMediaPlayerList().GetCount();
    ASSERT_EQ(close.Trigger(), 1);
    ASSERT_EQ(sound.Trigger(), 1);
    Pump();
    EXPECT_EQ(QMCFramePages::FindPageById(kAtlasPlacesPageId), nullptr);
    EXPECT_EQ(GetMediaPlayerList().GetCount(), playersBefore);
}

// A sticker narration made from the page data carries its own type, and
// the copy its trigger queues keeps it: the watches on the narration's start
// and end (the places switch's among them) hear the copy that plays, and
// the watches on the plain wave action do not.
std::vector<std::string> g_Heard;

TEST_F(PlacesTest, AQueuedStickerNarrationIsHeardByTheNarrationsWatches) {
    std::unique_ptr<QMCAction> narration(CreateActionById(g_Act_PlayStickerNarration));
    ASSERT_NE(narration, nullptr);
    auto* wave = dynamic_cast<QMCPlayWaveAction*>(narration.get());
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->SetupWave(QMCString("@nsplac1s"), -1, -1, 1, 1, 0, nullptr), 1);
    g_Heard.clear();
    QMCWatch* const watches[] = {
        AddActionStartCallback([](QMCWatch*, std::intptr_t) { g_Heard.emplace_back("narration starts"); },
                               g_Act_PlayStickerNarration.GetValue(), 0, 0),
        AddActionEndCallback([](QMCWatch*, std::intptr_t) { g_Heard.emplace_back("narration ends"); },
                             g_Act_PlayStickerNarration.GetValue(), 0, 0),
        AddActionStartCallback([](QMCWatch*, std::intptr_t) { g_Heard.emplace_back("wave starts"); },
                               g_Act_PLAYWAVE.GetValue(), 0, 0),
    };
    ASSERT_EQ(narration->Trigger(), 1);
    plat::headless::RunFor(2000);
    Pump();
    for (QMCWatch* w : watches) RemoveWatch(w);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"narration starts", "narration ends"}));
}

// The places page's data may close it after a wait that ends while the
// user drags it by its header: the drag's message loop runs the closing, and
// the page's own part of the move reads nothing of the page that is gone.
TEST_F(PlacesTest, ThePlacesPageClosedByAWaitsEndDuringItsDragEndsTheDrag) {
    Click(Switch());
    auto* page = dynamic_cast<QMCPlacesPage*>(QMCFramePages::FindPageById(kAtlasPlacesPageId));
    ASSERT_NE(page, nullptr);
    frame_->SetBusyCount(0);
    frame_->ClearBusy();
    QMCTimedAction wait;
    wait.SetDuration(1);
    QMCClosePageAction close;
    close.SetPageId(kAtlasPlacesPageId);
    ASSERT_EQ(wait.Trigger(), 1);
    ASSERT_EQ(close.Trigger(), 1);
    Pump();  // the wait starts
    ASSERT_EQ(QMCFramePages::IsPageOpen(page), 1);
    plat::POINT main{0, 0};
    plat::ClientToScreen(main_, &main);
    const QMCPoint box(pwtools::kPlacesPageBox.left, pwtools::kPlacesPageBox.top);
    const QMCPoint header(20, 10);
    plat::headless::InjectMouseMove(main.x + box.x + header.x, main.y + box.y + header.y);
    ASSERT_EQ(page->OnLButtonDown(header), 1);
    ASSERT_EQ(page->IsDragging(), 1);
    plat::headless::InjectMouseMove(main.x + box.x + header.x - 10, main.y + box.y + header.y + 5);
    plat::headless::AdvanceClock(1100);
    page->OnMouseMove(QMCPoint(header.x - 10, header.y + 5));  // the loop meets the wait's end
    EXPECT_EQ(QMCFramePages::FindPageById(kAtlasPlacesPageId), nullptr);
    EXPECT_EQ(QMCFramePages::GetCaptureObject(), nullptr);
    Pump();
}

TEST_F(PlacesTest, TheHotspotActsOnlyWhileItsClickMayClosePages) {
    QMCPanel* panel = Front()->GetPage()->GetPanels().GetHead();
    auto* back = dynamic_cast<QMCHotspot*>(panel->FindObjectById(3));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TestStyleFlags(kStyleAlwaysActive), 1);
    QMCFlag flag = 0;
    EXPECT_EQ(back->GetLogicalProperty(kPropPageCloseIfClicked, flag), 0);
    EXPECT_EQ(flag, 1);
    g_Clicks = 0;
    QMCWatch* watch =
        AddEventStartCallback([](QMCWatch*, std::intptr_t) { ++g_Clicks; }, g_Evt_on_click.GetValue(), 0, 0);
    const QMCPoint inside(back->GetRect().left + 2, back->GetRect().top + 2);
    for (QMCFlag closes : {0, 1, 0}) {
        ASSERT_EQ(back->SetLogicalProperty(kPropPageCloseIfClicked, closes), 0);
        g_Clicks = 0;
        back->OnMouseDown(inside);
        back->OnClick(inside, 0);
        EXPECT_EQ(g_Clicks, closes) << closes;
    }
    RemoveWatch(watch);
}

}  // namespace
}  // namespace pwtest
