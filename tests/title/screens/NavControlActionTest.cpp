// The navigation control action on the headless engine, over page data
// made here: the places mode cycle, the user-count branches, the
// certificate's name and date, the trend animation by trek number, which
// commands run at once and which are queued, and commands whose page,
// record or object is missing doing nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCPageData.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCStartupInfo.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "core/QMCService.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "tests/support/Concat.h"
#include "tests/support/FakeCoreServices.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/data/QMCUserRecord.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "tools/lib/AniWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {
namespace {


// The pages: 1 (links: first 2, second 3) holds the certificate's edit
// boxes and a hotspot; 2 and 3 are the two sides of a place (page 2's links
// point at 4 and 5); 4 and 5 plain; 6 the page of nothing. The place table
// of the state: the place of page 4 (its own page), on pages 2 and 3.
// Block 0 is no page: it holds the panel of a template (3) of its own.
constexpr std::uint32_t kLinked = 1;
constexpr std::uint32_t kSideOne = 2;
constexpr std::uint32_t kSideTwo = 3;
constexpr std::uint32_t kPlain = 4;
constexpr std::uint32_t kPlainToo = 5;
constexpr std::uint32_t kBare = 6;
constexpr std::uint32_t kNote = 7;  // a child page (template 2)
// The values 9 and 10 of the state (the certificate's boxes) and 11 (the
// city button); the title values 1-3 name other objects.
constexpr std::int32_t kNameBox = 100;
constexpr std::int32_t kDateBox = 101;
constexpr std::int32_t kCityButton = 102;

struct Asked {
    bool open;
    std::uint32_t page;
    bool operator==(const Asked& o) const { return open == o.open && page == o.page; }
};
std::vector<Asked> g_Asked;

void RecordChange(QMCWatch*, std::intptr_t sender) {
    g_Asked.push_back({false, reinterpret_cast<const QMCChangePageAction*>(sender)->GetPageId()});
}
void RecordOpen(QMCWatch*, std::intptr_t sender) {
    g_Asked.push_back({true, reinterpret_cast<const QMCOpenPageAction*>(sender)->GetPageId()});
}

std::vector<std::string> g_Sounds;
std::vector<std::string> g_Sources;

void RecordSound(QMCWatch*, std::intptr_t sender) {
    g_Sounds.emplace_back(reinterpret_cast<const QMCWaveAction*>(sender)->GetWaveName().CStr());
}

// The city button: a picture that records the sources it is given (the
// page it is on goes with the page change that follows).
class CityButton : public QMCBitmap {
public:
    QMCFlag SetSource(const QMCString& name, std::int32_t redraw) override {
        g_Sources.emplace_back(name.CStr());
        return QMCBitmap::SetSource(name, redraw);
    }
};

class NavControlTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterNavControlAction();
        RegisterTitlePanels();
        RegisterTitlePageClass();
        ASSERT_NO_FATAL_FAILURE(WritePageData());
        titleState_.emplace(GetTitleStateService());

        ASSERT_NO_FATAL_FAILURE(InstallTitleState(
            [](pwtools::TitleStateBlock& block) {
                block.extraValues[0] = kNameBox;
                block.extraValues[1] = kDateBox;
                block.extraValues[2] = kCityButton;
                // Read in their place, the boxes would swap and the city
                // button would not be found.
                block.titleValues[0] = kDateBox;
                block.titleValues[1] = kNameBox;
                block.titleValues[2] = kCityButton + 1;
                block.places = {pwtools::PlaceRecord{kPlain, kSideOne, kSideTwo}};
            },
            host_, state_));
        changeWatch_ = AddActionStartCallback(RecordChange, g_Act_CHANGEPAGE.GetValue(), 0, 0);
        openWatch_ = AddActionStartCallback(RecordOpen, g_Act_OPENPAGE.GetValue(), 0, 0);
        soundWatch_ = AddActionStartCallback(RecordSound, g_Act_PlayNavSound.GetValue(), 0, 0);
        ASSERT_EQ(QMCFramePages::OpenPage(kLinked, 0, 0), 1);
        Pump();
        frame_->SetBusyCount(0);
        g_Asked.clear();
        g_Sounds.clear();
    }

    void TearDown() override {
        RemoveWatch(changeWatch_);
        RemoveWatch(openWatch_);
        RemoveWatch(soundWatch_);
        QMCFramePages::Reset();
        titleState_.reset();
        TitleActionsTest::TearDown();
    }

    void WritePageData() {
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        w.startPageIds = {kLinked};
        const auto page = [&w](std::uint32_t id, std::optional<pwtools::PageLinksRecord> links,
                               std::vector<pwtools::PanelObjectRecord> objects) {
            pwtools::PanelInstanceRecord panel;
            panel.id = 1;
            panel.objects = std::move(objects);
            pwtools::PageRecord record;
            record.templateId = 1;
            record.name = w.AddString(pwtest::Concat("p", id));
            record.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
            record.links = links;
            ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(id), [record](QMCOutArchive& out) { pwtools::WritePage(out, record); }));
        };
        const auto box = [](std::int32_t id, int top) {
            pwtools::EditBoxRecord r;
            r.common.id = id;
            r.common.rect = QMCRect(100, top, 340, top + 26);
            return pwtools::EditBoxObject(r);
        };
        pwtools::HotspotRecord spot;
        spot.common.id = 1;
        spot.common.rect = QMCRect(0, 0, 50, 50);
        pwtools::PageLinksRecord linked;
        linked.first = kSideOne;
        linked.second = kSideTwo;
        pwtools::PageLinksRecord sides;
        sides.first = kPlain;
        sides.second = kPlainToo;
        page(kLinked, linked, {pwtools::HotspotObject(spot), box(kNameBox, 100), box(kDateBox, 150)});
        page(kSideOne, sides, {});
        page(kSideTwo, sides, {});
        page(kPlain, std::nullopt, {});
        page(kPlainToo, std::nullopt, {});
        page(kBare, std::nullopt, {});
        pwtools::TemplateRecord child = PlainTemplate(2);
        child.pageType = KwPage::CHILD_PAGE;
        child.size = QMCSize(200, 100);
        child.panels.front().size = QMCSize(200, 100);
        w.templates.push_back(child);
        pwtools::PanelInstanceRecord notePanel;
        notePanel.id = 1;
        pwtools::PageRecord note;
        note.pageType = KwPage::CHILD_PAGE;
        note.templateId = 2;
        note.name = w.AddString("note");
        note.panels = {pwtools::PagePanelRecord{KwPanel::Display, notePanel}};
        ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(kNote), [note](QMCOutArchive& out) { pwtools::WritePage(out, note); }));
        pwtools::TemplateRecord barred = PlainTemplate(3);
        barred.panels.front().valueFlag = 1;
        barred.panels.front().value = 0;
        w.templates.push_back(barred);
        pwtools::PanelInstanceRecord bar;
        bar.id = 1;
        ASSERT_TRUE(w.SetBlock(0, [bar](QMCOutArchive& out) { pwtools::WritePanelBlock(out, KwPanel::Display, bar); }));
        LoadPageData(w);
    }

    static void Run(std::int32_t command, std::uint32_t limit = 0, std::uint32_t a = 0xFFFFFFFEu,
                    std::uint32_t b = 0xFFFFFFFEu, std::uint32_t c = 0xFFFFFFFEu) {
        QMCNavControlAction action;
        action.SetParameters(command, QMCString(), limit, a, b, c);
        action.SetOwner(FrontPanel());
        EXPECT_EQ(action.Trigger(), 1);
        Pump();
    }
    void GoBackTo(std::uint32_t page) {
        QMCChangePageAction change;
        change.SetTarget(page, -1);
        change.Execute();
        Pump();
        frame_->SetBusyCount(0);
        g_Asked.clear();
    }
    void AddUsers(int count) {
        for (int i = 0; i < count; ++i) {
            QMCUserRow row;
            row.name = "user" + std::to_string(i);
            ASSERT_GE(state_->GetUserSession().GetUsersTable().AddUser(row), 0);
        }
    }

    QMCTitleState* state_ = nullptr;
    FakeUserRecordHost host_;
    QMCWatch* changeWatch_ = nullptr;
    QMCWatch* openWatch_ = nullptr;
    QMCWatch* soundWatch_ = nullptr;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

// Command 1 three times from the linked page: mode 0 opens the first side
// and records the page, mode 1 changes to the side the places-open flag
// names, mode 2 changes back to the recorded page and then (command 8) opens
// the side again.
TEST_F(NavControlTest, ThePlacesCommandCyclesThroughTheThreeModes) {
    for (const QMCFlag placesOpen : {0, 1}) {
        GoBackTo(kLinked);
        QMCFramePages::GetFirstPage()->CloseChildPages(1);
        state_->SetPlacesMode(0);
        state_->SetPlacesOpen(placesOpen);
        const std::uint32_t side = placesOpen != 0 ? kSideTwo : kSideOne;

        Run(1);
        EXPECT_EQ(g_Asked, (std::vector<Asked>{{true, kSideOne}})) << placesOpen;
        EXPECT_EQ(state_->GetPlacesMode(), 1);
        EXPECT_EQ(state_->GetPlacesPage(), kLinked);
        EXPECT_EQ(state_->GetSwitchSide(), 0);

        GoBackTo(kLinked);
        Run(1);
        EXPECT_EQ(g_Asked, (std::vector<Asked>{{false, side}})) << placesOpen;
        EXPECT_EQ(state_->GetPlacesMode(), 2);
        EXPECT_EQ(state_->GetSwitchSide(), 1);
        EXPECT_EQ(FrontId(), side);

        // From the place's side (whose links are pages 4 and 5).
        g_Asked.clear();
        Run(1);
        const std::uint32_t opened = placesOpen != 0 ? kSideTwo : kSideOne;
        EXPECT_EQ(g_Asked, (std::vector<Asked>{{false, kLinked}, {true, opened}})) << placesOpen;
        EXPECT_EQ(state_->GetPlacesMode(), 1);
        EXPECT_EQ(state_->GetSwitchSide(), 0);
    }
}

// Commands 30 and 31 by the number of users, with a limit of 2: fewer than
// the limit open pageA, the limit or more pageB; 31 opens pageC for exactly
// one user.
TEST_F(NavControlTest, TheUserCountChoosesThePage) {
    struct Case {
        int users;
        std::uint32_t by30;
        std::uint32_t by31;
    };
    const Case cases[] = {{0, kSideOne, kSideOne}, {1, kSideOne, kBare}, {2, kSideTwo, kSideTwo}, {3, kSideTwo, kSideTwo}};
    int users = 0;
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(AddUsers(c.users - users));
        users = c.users;
        ASSERT_EQ(state_->GetUserSession().GetUsersTable().GetRecordCount(), c.users);
        for (const std::int32_t command : {30, 31}) {
            GoBackTo(kLinked);
            QMCFramePages::GetFirstPage()->CloseChildPages(1);
            g_Asked.clear();
            Run(command, 2, kSideOne, kSideTwo, kBare);
            const std::uint32_t expected = command == 30 ? c.by30 : c.by31;
            EXPECT_EQ(g_Asked, (std::vector<Asked>{{true, expected}})) << c.users << " users, command " << command;
        }
    }
}

TEST_F(NavControlTest, TheDateIsWrittenInTheLanguagesOrder) {
    const std::time_t may4 = 1777896000;  // 2026-05-04 12:00 UTC
    struct Case {
        std::uint16_t language;
        const char* text;
    };
    const Case cases[] = {{0x0407, "4May 2026"},
                          {0x0411, "2026\x94\x4e" "5\x8c\x8e" "4\x93\xfa"},
                          {0x0409, "May 4, 2026"},
                          {0x040C, "May 4, 2026"}};
    for (const Case& c : cases)
        EXPECT_STREQ(QMCNavControlAction::DateText(may4, c.language).CStr(), c.text) << std::hex << c.language;
    // A clock before 1970 counts as the largest 32-bit time.
    EXPECT_STREQ(QMCNavControlAction::DateText(-5, 0x0409).CStr(), "January 19, 2038");
}

TEST_F(NavControlTest, TheCertificateGetsTheNameAndDateAndIsLocked) {
    QMCUserRecord* user = state_->GetCurrentUser();
    ASSERT_NE(user, nullptr);
    user->SetName("Alice");
    Run(50);
    auto* name = dynamic_cast<QMCEditBox*>(FrontPanel()->FindObjectById(kNameBox));
    auto* date = dynamic_cast<QMCEditBox*>(FrontPanel()->FindObjectById(kDateBox));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(date, nullptr);
    EXPECT_STREQ(name->GetText().CStr(), "Alice");
    EXPECT_STREQ(date->GetText().CStr(), "May 4, 2026");  // the headless day
    EXPECT_NE(name->TestStateFlags(kStateDisabled), 0);
    EXPECT_NE(date->TestStateFlags(kStateDisabled), 0);
    // An empty name gives the first address line.
    user->SetName("");
    user->SetAddress1("A. Smith");
    Run(50);
    EXPECT_STREQ(name->GetText().CStr(), "A. Smith");
    // On a page without the boxes nothing is touched.
    GoBackTo(kBare);
    Run(50);
    EXPECT_EQ(FrontId(), kBare);
}

TEST_F(NavControlTest, TheTrendAnimationFollowsTheTrekNumber) {
    const std::map<std::int32_t, const char*> cases = {{-1, "trend01"}, {0, "trend01"}, {1, "trend02"}, {2, "trend03"},
                                                       {3, "trend04"},  {4, "trend05"}, {5, "trend01"}, {99, "trend01"}};
    for (const auto& [trek, name] : cases)
        EXPECT_STREQ(QMCNavControlAction::TrendAnimationName(trek).CStr(), name) << trek;
    // No animation file and a panel whose first object is no picture: the
    // command gives up without a crash.
    Run(668);
    GoBackTo(kBare);
    Run(668);
}

int g_AnimationsDone = 0;
void CountAnimationDone(QMCWatch*, std::intptr_t) { ++g_AnimationsDone; }

// The trend animation runs to its end: its frames are stepped on the sound
// device's messages, and once the last is shown the animation is done.
TEST_F(NavControlTest, TheTrendAnimationPlaysToItsEnd) {
    ASSERT_TRUE(pwtools::WriteAniFile(pwtools::TrendAnimation(2), (dir_ / "trend02.ani").string()));
    QMCUserRecord* user = state_->GetCurrentUser();
    ASSERT_NE(user, nullptr);
    user->SetTrekNum(1);
    g_AnimationsDone = 0;
    QMCWatch* watches[] = {AddActionEndCallback(CountAnimationDone, g_Act_MOVIEPLAYPICS.GetValue(), 0, 0),
                           AddActionEndCallback(CountAnimationDone, g_Act_PLAYPICS.GetValue(), 0, 0)};
    Run(668);
    EXPECT_EQ(g_AnimationsDone, 0) << "it plays";
    for (int i = 0; i < 30 && g_AnimationsDone == 0; ++i) {
        plat::headless::RunFor(100);
        Pump();
    }
    for (QMCWatch* watch : watches) RemoveWatch(watch);
    EXPECT_EQ(g_AnimationsDone, 1);
}

// Only 666 runs inside Trigger; every other command waits for the queue.
TEST_F(NavControlTest, OnlyStopAllMediaRunsAtOnce) {
    for (const std::int32_t command : {26, 9, 1, 666}) {
        frame_->SetBusyCount(3);
        QMCNavControlAction action;
        action.SetParameters(command, QMCString(), 0, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFEu);
        action.SetOwner(FrontPanel());
        const std::int32_t before = frame_->GetDeferredQueue()->GetPendingCount();
        ASSERT_EQ(action.Trigger(), 1);
        EXPECT_EQ(frame_->GetDeferredQueue()->GetPendingCount(), before + (command == 666 ? 0 : 1)) << command;
        Pump();
        GoBackTo(kLinked);
    }
    // Command 26 ends the busy state once the queue runs.
    frame_->SetBusyCount(3);
    QMCNavControlAction endBusy;
    endBusy.SetParameters(26, QMCString(), 0, 0, 0, 0);
    endBusy.Trigger();
    EXPECT_NE(frame_->IsBusy(), 0);
    Pump();
    EXPECT_EQ(frame_->IsBusy(), 0);
}

// Commands that look something up do nothing when it is not there: no
// page links, a postcard index unset or past the catalogue, no place for
// the page, no list of users, no city button.
TEST_F(NavControlTest, MissingRecordsIndexesAndObjectsChangeNothing) {
    QMCUserRecord* user = state_->GetCurrentUser();
    ASSERT_NE(user, nullptr);
    for (const std::int32_t index : {-1, state_->GetPostcardCatalogue().GetEntryCount(), 1000}) {
        user->SetCurrentPostcard(index);
        for (const std::int32_t command : {3, 33}) {
            g_Asked.clear();
            g_Sounds.clear();
            Run(command);
            EXPECT_TRUE(g_Asked.empty()) << "command " << command << ", index " << index;
            // No page turns: no page-turn sound either.
            EXPECT_TRUE(g_Sounds.empty()) << "command " << command << ", index " << index;
        }
    }
    GoBackTo(kBare);
    for (const std::int32_t command : {1, 7, 8, 20, 21, 22, 100, 101, 34}) {
        state_->SetPlacesMode(0);
        state_->SetPlacesOpen(command == 100 ? 1 : 0);
        g_Asked.clear();
        Run(command);
        EXPECT_TRUE(g_Asked.empty()) << command;
        EXPECT_EQ(state_->GetPlacesMode(), 0) << command;
        EXPECT_EQ(FrontId(), kBare) << command;
        // No busy state is left to keep the mouse from the title.
        EXPECT_EQ(frame_->IsBusy(), 0) << command;
        EXPECT_EQ(state_->IsBusyPending(), 0) << command;
    }
    // An unknown command does nothing and still answers 1.
    Run(12345);
    EXPECT_EQ(FrontId(), kBare);
}

// Back to the map page left (2) before any map page was left: the title
// state keeps page 0, whose block here is a template's panel. That is no
// page, not damage of the page data: no box, the page shown stays, with no
// busy state left behind; what is reported is that there is no data for
// the page (1039).
TEST_F(NavControlTest, BackToAMapPageThatIsNoPageIsNotDamage) {
    ASSERT_EQ(state_->GetWorldMapPage(), 0u);
    plat::ClearMessageBoxLog();
    Run(2);
    EXPECT_TRUE(plat::GetMessageBoxLog().empty()) << plat::GetMessageBoxLog().front().text;
    EXPECT_EQ(GetLastReportedId(), kMsgNoPageData);
    EXPECT_EQ(FrontId(), kLinked);
    EXPECT_EQ(frame_->IsBusy(), 0);
}

// With no user list on the page below, nothing is deleted and the delete
// command does nothing further: its pop-up stays for its other way out.
TEST_F(NavControlTest, TheDeleteCommandWithNoUserToDeleteLeavesItsPageOpen) {
    ASSERT_EQ(QMCFramePages::OpenPage(kNote, 0, 0), 1);
    Pump();
    QMCPageWindow* note = QMCFramePages::FindPageById(kNote);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(note, QMCFramePages::GetFirstPage());
    const std::int32_t users = state_->GetUserSession().GetUsersTable().GetRecordCount();
    QMCNavControlAction action;
    action.SetParameters(34, QMCString(), 0, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFEu);
    action.SetOwner(note->GetPage()->GetPanels().GetHead());
    EXPECT_EQ(action.Trigger(), 1);
    Pump();
    EXPECT_EQ(QMCFramePages::FindPageById(kNote), note);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 2);
    EXPECT_EQ(state_->GetUserSession().GetUsersTable().GetRecordCount(), users);
}

// The city buttons (100, 101) show their own pictures and play their own
// sounds, and the places ping (25) plays its sound: none of the names may
// come out empty.
TEST_F(NavControlTest, TheCityButtonsAndThePlacesPingNameTheirPictureAndSound) {
    struct Case {
        std::int32_t command;
        QMCFlag placesOpen;  // before the command
        const char* picture;
        const char* sound;
        std::uint32_t page;
    };
    const Case cases[] = {{100, 1, "@cityup", "@nsplac2s", kSideOne}, {101, 0, "@citydown", "@nsplac1s", kSideTwo}};
    for (const Case& c : cases) {
        GoBackTo(kLinked);
        auto* city = new CityButton();
        city->SetTypeAndPanel(QMCObjectTypeId(KwObj::Bitmap), FrontPanel());
        city->SetId(kCityButton);
        city->SetRect(QMCRect(400, 0, 440, 40));
        FrontPanel()->AddObject(city);
        state_->SetPlacesOpen(c.placesOpen);
        g_Sounds.clear();
        g_Sources.clear();
        Run(c.command);
        // The page change waits behind the switch's sound.
        plat::headless::RunFor(3000);
        EXPECT_EQ(g_Sources, (std::vector<std::string>{c.picture})) << c.command;
        EXPECT_EQ(g_Sounds, (std::vector<std::string>{c.sound})) << c.command;
        EXPECT_EQ(g_Asked, (std::vector<Asked>{{false, c.page}})) << c.command;
        EXPECT_EQ(state_->GetPlacesOpen(), c.placesOpen != 0 ? 0 : 1) << c.command;
    }
    GoBackTo(kLinked);
    state_->SetPlacesMode(1);
    g_Sounds.clear();
    Run(25);
    EXPECT_EQ(g_Sounds, (std::vector<std::string>{"@nsping1s"}));
}

std::vector<std::int32_t> g_Commands;

// The program's own frame service as the error reports reach it: a report
// stops all media (and with them the queue) and ends the busy state.
class ReportingFrame final : public FakeMainFrameService {
public:
    void ClearBusy() override { QMCMainFrame::ClearBusyOfCurrent(); }
    void StopAllMedia(QMCFlag rewind) override { ::StopAllMedia(rewind); }
};

void RecordCommand(QMCWatch*, std::intptr_t sender) {
    g_Commands.push_back(reinterpret_cast<const QMCNavControlAction*>(sender)->GetCommand());
}

// The places ping (25) queues the end of the busy state (26) behind its
// sounds. A sound file that is missing is reported as it is loaded; its play
// is silence, so 26 still runs, with narration on or off, and nothing stays
// busy.
TEST_F(NavControlTest, AMissingPlacesNarrationIsSilenceAndTheQueuedEndBusyRuns) {
    struct Case {
        QMCFlag narration;
        std::vector<std::int32_t> commands;
    };
    const Case cases[] = {{0, {25, 26}}, {1, {25, 26}}};
    ReportingFrame reporting;
    const QMCServiceScope<QMCMainFrameService> scope(reporting);
    for (const Case& c : cases) {
        GoBackTo(kLinked);
        QMCWatch* watch = AddActionStartCallback(RecordCommand, g_Act_navcontrol.GetValue(), 0, 0);
        state_->SetPlacesMode(1);
        state_->SetNarration(c.narration);
        g_Commands.clear();
        Run(25);
        plat::headless::RunFor(3000);
        RemoveWatch(watch);
        EXPECT_EQ(g_Commands, c.commands) << c.narration;
        EXPECT_EQ(frame_->IsBusy(), 0) << c.narration;
        EXPECT_EQ(frame_->GetDeferredQueue()->GetPendingCount(), 0) << c.narration;
    }
}

// The place commands on a place's page: 20 changes to the place's first
// page with places mode 0, 22 to the page of the place for the front page's
// id (none here: nothing).
TEST_F(NavControlTest, ThePlaceCommandsFindThePlaceOfThePage) {
    GoBackTo(kSideTwo);
    state_->SetPlacesMode(2);
    Run(20);
    EXPECT_EQ(g_Asked, (std::vector<Asked>{{false, kSideOne}}));
    EXPECT_EQ(state_->GetPlacesMode(), 0);
}

// 21 on a page that is not a place's own: a change to the place's own page
// (as the places switch goes there), then its place page opens over it.
TEST_F(NavControlTest, OpeningThePlacePageFromAnotherPageOfThePlaceGoesToThePlaceFirst) {
    GoBackTo(kSideTwo);
    Run(21);
    EXPECT_EQ(g_Asked, (std::vector<Asked>{{false, kPlain}, {true, kSideOne}}));
    EXPECT_EQ(state_->GetPlacesMode(), 1);
    EXPECT_EQ(state_->GetSwitchSide(), 0);
    EXPECT_EQ(FrontId(), kPlain);
}

}  // namespace
}  // namespace pwtest
