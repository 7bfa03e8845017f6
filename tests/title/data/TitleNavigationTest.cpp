// The title state's navigation on the headless engine, over the sample
// title's pages: which page change each entry point asks for (the fade or
// none, by the front page's template), what the end of the change does
// (marks cleared, pages opened and closed, targets reset), GoTo to the page
// in front, FadeToPage and its action.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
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
#include "graphics/QMCCanvas.h"
#include "graphics/QMCCaptionedPicture.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/shell.h"
#include "platform/wave_capture.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScript.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCIndexData.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/PageDataReading.h"
#include "tests/support/PrintTools.h"
#include "media/QMCMediaPlayer.h"
#include "media/QMCMediaServices.h"
#include "app/QMCPaletteService.h"
#include "tests/support/TitleSampleFixture.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "title/data/QMCOptionPanel.h"
#include "title/data/QMCPrintData.h"
#include "title/data/QMCUserData.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleOptionContext.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCTitleClasses.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCOptionAction.h"
#include "title/screens/QMCWorldMap.h"
#include "tools/lib/IndexFileWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {
namespace {


constexpr std::uint32_t kStart = 1;                            // template 1
constexpr std::uint32_t kChild = pwtools::kSampleChildPageId;  // template 3
constexpr std::int32_t kFade = 10;

struct PageChange {
    std::uint32_t page;
    std::int32_t effect;
};
std::vector<PageChange> g_Changes;

void RecordChange(QMCWatch*, std::intptr_t sender) {
    const auto* change = reinterpret_cast<const QMCChangePageAction*>(sender);
    g_Changes.push_back({change->GetPageId(), PageTransitionValue(change->GetTransitionIndex())});
}

class TitleNavigationTest : public TitleSampleTest {
protected:
    // Runs a page change to `page` as the queue does (its watchers told),
    // and lets it finish.
    static void RunChangeTo(std::uint32_t page) {
        QMCChangePageAction change;
        change.SetTarget(page, -1);
        change.Run();
        Pump();
    }
    void SetUp() override {
        TitleSampleTest::SetUp();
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
};

// The start page's template (1) is no hub here.
class NoHubNavigationTest : public TitleNavigationTest {
protected:
    void ConfigureBlock(pwtools::TitleStateBlock& block) override { block.hubTemplates[0] = 99; }
};

// Which change each entry point asks for, from the start page.
TEST_F(TitleNavigationTest, FromAHubTemplateEveryNavigationFadesAndGoToDoesNot) {
    ASSERT_EQ(state_->IsHubTemplate(), 1);
    state_->NavigateAndOpen(2, kChild, 0);
    Pump();
    ASSERT_EQ(g_Changes.size(), 1u);
    EXPECT_EQ(g_Changes[0].page, 2u);
    EXPECT_EQ(g_Changes[0].effect, kFade);
    EXPECT_EQ(FrontId(), 2u);
}

TEST_F(NoHubNavigationTest, TheFadeIsLeftOutOnlyForThePageAlreadyInFront) {
    struct Case {
        const char* what;
        void (*navigate)(QMCTitleState&);
        std::uint32_t page;
        std::int32_t effect;
    };
    const Case cases[] = {
        {"to another page", [](QMCTitleState& s) { s.NavigateAndOpen(3, kChild, 0); }, 3, kFade},
        {"to the page in front", [](QMCTitleState& s) { s.NavigateAndOpen(kStart, kChild, 0); }, kStart, 0},
        {"a sound navigation", [](QMCTitleState& s) { s.NavigateWithSound(4, kChild, QMCBaseString("x"), 0); }, 4,
         kFade},
        {"a list navigation", [](QMCTitleState& s) { s.NavigateAndOpenList(5, 0, 0, {kChild}); }, 5, kFade},
        {"GoTo from a page with no hub template", [](QMCTitleState& s) { s.GoTo(6); }, 6, kFade},
    };
    for (const Case& c : cases) {
        // Back on the start page, with nothing else open.
        QMCChangePageAction home;
        home.SetTarget(kStart, -1);
        home.Execute();
        Pump();
        g_Changes.clear();
        c.navigate(*state_);
        Pump();
        ASSERT_EQ(g_Changes.size(), 1u) << c.what;
        EXPECT_EQ(g_Changes[0].page, c.page) << c.what;
        EXPECT_EQ(g_Changes[0].effect, c.effect) << c.what;
        EXPECT_EQ(FrontId(), c.page) << c.what;
        EXPECT_EQ(state_->GetPendingStep(), QMCTitleState::kNoStep) << c.what;
    }
}

// A navigation holds the random ambient actions back past the end of its
// page change; the user's next click on a panel lets them run again.
TEST_F(TitleNavigationTest, TheRandomAmbienceStaysHeldBackAfterANavigationUntilTheNextClick) {
    struct Case {
        const char* what;
        void (*navigate)(QMCTitleState&);
    };
    const Case cases[] = {
        {"an open navigation", [](QMCTitleState& s) { s.NavigateAndOpen(3, kChild, 0); }},
        {"a sound navigation", [](QMCTitleState& s) { s.NavigateWithSound(4, kChild, QMCBaseString("x"), 0); }},
        {"a list navigation", [](QMCTitleState& s) { s.NavigateAndOpenList(5, 0, 0, {kChild}); }},
    };
    const auto heldBack = [] {
        return IsActionTypeSuppressed(g_Act_PlayRandomWave) != 0 &&
               IsActionTypeSuppressed(g_Act_PlayRandomOffsetPics) != 0;
    };
    for (const Case& c : cases) {
        RunChangeTo(kStart);
        EnableActionType(g_Act_PlayRandomWave);
        EnableActionType(g_Act_PlayRandomOffsetPics);
        c.navigate(*state_);
        Pump();
        ASSERT_EQ(state_->GetPendingStep(), QMCTitleState::kNoStep) << c.what;
        EXPECT_TRUE(heldBack()) << c.what;
        // A click that closes a pop-up is no click on the page: the page
        // opened over it goes first.
        Front()->CloseChildPages(1);
        Pump();
        auto* panel = dynamic_cast<QMCDisplay*>(Front()->GetPage()->GetPanels().GetHead());
        ASSERT_NE(panel, nullptr) << c.what;
        QMCPoint point(5, 5);
        panel->OnClick(point);
        EXPECT_FALSE(heldBack()) << c.what;
    }
}

TEST_F(TitleNavigationTest, GoToFromAHubChangesWithoutTheFade) {
    state_->GoTo(7);
    Pump();
    ASSERT_EQ(g_Changes.size(), 1u);
    EXPECT_EQ(g_Changes[0].effect, 0);
    EXPECT_EQ(FrontId(), 7u);
}

TEST_F(TitleNavigationTest, GoToThePageInFrontChangesNothingAndClosesItsChildren) {
    OpenChild();
    Pump();
    ASSERT_EQ(QMCFramePages::GetPageCount(), 2);
    state_->GoTo(kStart);
    Pump();
    EXPECT_TRUE(g_Changes.empty());
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_EQ(FrontId(), kStart);
}

TEST_F(TitleNavigationTest, TheEndOfTheChangeOpensTheOpenPageAndResetsTheTargets) {
    state_->NavigateAndOpen(2, kChild, 0);
    EXPECT_EQ(state_->GetPendingStep(), QMCTitleState::kStepOpen);
    Pump();
    EXPECT_EQ(state_->GetPendingStep(), QMCTitleState::kNoStep);
    EXPECT_EQ(FrontId(), 2u);
    EXPECT_NE(QMCFramePages::FindPageById(kChild), nullptr);
    EXPECT_EQ(state_->GetTargetPage(), static_cast<std::uint32_t>(kTitleNoneValue));
    EXPECT_EQ(state_->GetOpenPage(), static_cast<std::uint32_t>(kTitleNoneValue));
    for (QMCPageWindow* w = QMCFramePages::GetPageList().GetHead(); w != nullptr;
         w = QMCFramePages::GetPageList().GetNext(w))
        EXPECT_EQ(w->IsMarked(), 0);
}

TEST_F(TitleNavigationTest, AListNavigationOpensEveryListedPage) {
    state_->NavigateAndOpenList(3, 0, 0, {kChild});
    Pump();
    EXPECT_EQ(FrontId(), 3u);
    EXPECT_NE(QMCFramePages::FindPageById(kChild), nullptr);
}

TEST_F(TitleNavigationTest, ArrivalMediaThatCannotPlayOpensThePageAtOnce) {
    state_->NavigateTo(2, kChild, 0, QMCBaseString("no such sound"));
    Pump();
    EXPECT_EQ(state_->IsMediaPending(), 0);
    EXPECT_NE(QMCFramePages::FindPageById(kChild), nullptr);
}

// With the animation flag set the arrival media is a PICS animation on the
// front page; the open page waits for its end.
TEST_F(TitleNavigationTest, AnArrivalAnimationPlaysBeforeThePageOpens) {
    const QMCServiceScope<QMCMediaService> media(GetMediaPlayers());
    std::vector<std::int32_t> picsStarted;
    static std::vector<std::int32_t>* s_Started = nullptr;
    s_Started = &picsStarted;
    QMCWatch* watch = AddActionStartCallback(
        [](QMCWatch*, std::intptr_t) { s_Started->push_back(1); }, g_Act_PLAYPICS.GetValue(), 0, 0);
    state_->NavigateTo(2, kChild, 1, QMCBaseString("bounce"));
    for (int i = 0; i < 3; ++i) plat::headless::PumpMessages();
    EXPECT_EQ(picsStarted.size(), 1u);
    EXPECT_EQ(state_->IsMediaPending(), 1);
    EXPECT_EQ(QMCFramePages::FindPageById(kChild), nullptr);
    for (int i = 0; i < 400 && state_->IsMediaPending() != 0; ++i) {
        plat::headless::AdvanceClock(50);
        plat::headless::PumpMessages();
    }
    EXPECT_EQ(state_->IsMediaPending(), 0);
    Pump();
    EXPECT_NE(QMCFramePages::FindPageById(kChild), nullptr);
    RemoveWatch(watch);
    s_Started = nullptr;
}

TEST_F(NoHubNavigationTest, FadeToPageFadesAndClearsTheMarksAfterwards) {
    EXPECT_EQ(state_->FadeToPage(kStart), 0);  // already in front
    Pump();
    EXPECT_TRUE(g_Changes.empty());
    QMCFadeToPageAction fade;
    std::uint8_t record[4] = {0, 0, 0, 5};
    QMCArchive archive(record, sizeof record);
    ASSERT_EQ(fade.ReadParameters(archive, nullptr), 1);
    EXPECT_EQ(fade.Execute(), 1);
    EXPECT_EQ(state_->GetPendingStep(), QMCTitleState::kStepReturn);
    Pump();
    ASSERT_EQ(g_Changes.size(), 1u);
    EXPECT_EQ(g_Changes[0].page, 5u);
    EXPECT_EQ(g_Changes[0].effect, kFade);
    EXPECT_EQ(FrontId(), 5u);
    EXPECT_EQ(Front()->IsMarked(), 0);
}

TEST_F(TitleNavigationTest, FadeToPageFromAHubGoesWithoutTheFade) {
    EXPECT_EQ(state_->FadeToPage(4), 1);
    Pump();
    ASSERT_EQ(g_Changes.size(), 1u);
    EXPECT_EQ(g_Changes[0].effect, 0);
}

TEST_F(TitleNavigationTest, TheFirstPlacesPageAnswersUntilThePlacesAreOpen) {
    EXPECT_EQ(state_->GetPlacePage(1), 3u);
    state_->SetPlacesOpen(1);
    EXPECT_EQ(state_->GetPlacePage(1), 4u);
    EXPECT_EQ(state_->GetPlacesSwitchSide(), 1);
    state_->SetPlacesMode(1);
    EXPECT_EQ(state_->GetPlacesSwitchSide(), 2);
}

// The closing sound of a page holds the close back while it plays, and a
// sound whose device never answers is cut at its length and the margin.
TEST_F(TitleNavigationTest, TheClosingSoundIsWaitedForNoLongerThanItsBound) {
    const QMCServiceScope<QMCMediaService> media(GetMediaPlayers());
    OpenChild();
    QMCPageWindow* child = QMCFramePages::FindPageById(kChild);
    ASSERT_NE(child, nullptr);
    plat::DWORD start = plat::headless::Clock();
    ASSERT_EQ(state_->PlaySoundAndWait(child), 1);
    const plat::DWORD played = plat::headless::Clock() - start;
    ASSERT_GT(played, 0u);

    plat::headless::ScriptWaveDevice({{}, true});
    plat::debug::Capture capture({plat::debug::Channel::Media});
    start = plat::headless::Clock();
    ASSERT_EQ(state_->PlaySoundAndWait(child), 1);
    const plat::DWORD waited = plat::headless::Clock() - start;
    plat::headless::ScriptWaveDevice({});
    // The sound's length and half a second, not the ten-second cap.
    EXPECT_GE(waited, played + 400);
    EXPECT_LE(waited, played + 600);
    int cut = 0;
    for (const std::string& line : capture.Lines()) cut += line.find("still playing") != std::string::npos;
    EXPECT_EQ(cut, 1);
    // Without a page or with the navigation sounds off nothing waits.
    EXPECT_EQ(state_->PlaySoundAndWait(nullptr), 0);
    DisableActionType(g_Act_PlayNavSound);
    start = plat::headless::Clock();
    EXPECT_EQ(state_->PlaySoundAndWait(child), 0);
    EXPECT_EQ(plat::headless::Clock(), start);
    EnableActionType(g_Act_PlayNavSound);
}

// The options page of the title value for rendering prints and copies the
// page its tables name, filled in and painted while open for a moment.
class RenderingOptionsTest : public TitleNavigationTest {
protected:
    void SetUp() override {
        TitleNavigationTest::SetUp();
        plat::ClearFinishedPrintJobs();
        plat::SetPrintFolder(folder_.Path());
        QMCOptionContext::SetCurrent(&GetTitleOptionContext());
        state_->GetOptionState().SetOptionPage(Front());
        previousPalette_ = QMCMainFrame::SetPalette(palette_, 0);
    }
    void TearDown() override {
        QMCMainFrame::SetPalette(previousPalette_, 0);
        QMCOptionContext::SetCurrent(nullptr);
        plat::SetPrintFolder("");
        plat::ClearFinishedPrintJobs();
        TitleNavigationTest::TearDown();
    }
    void ConfigureBlock(pwtools::TitleStateBlock& block) override {
        block.titleValues[7] = static_cast<std::int32_t>(kStart);
    }
    static void Run(std::int32_t command) {
        QMCOptionAction action;
        action.SetCommand(command);
        EXPECT_EQ(action.Execute(), 1);
        Pump();
    }
    static bool ClipboardHolds(plat::UINT format) {
        if (!plat::OpenClipboard(nullptr)) return false;
        const bool held = plat::GetClipboardData(format) != nullptr;
        plat::EmptyClipboard();
        plat::CloseClipboard();
        return held;
    }
    PrintFolder folder_;
    plat::HPALETTE previousPalette_ = nullptr;
};

TEST_F(RenderingOptionsTest, TheRenderPagePrintsAndCopiesThePageItNamesAndClosesIt) {
    constexpr plat::UINT kDib = 8;  // CF_DIB
    ASSERT_EQ(state_->GetRenderPageId(), static_cast<std::int32_t>(kStart));
    ASSERT_EQ(state_->GetOptionTable(QMCTitleState::kCopyPages).LookupNumber(kStart), 2);
    ASSERT_FALSE(ClipboardHolds(kDib));
    Run(QMCOptionAction::kCopyOptionsPage);
    EXPECT_TRUE(ClipboardHolds(kDib));
    EXPECT_EQ(QMCFramePages::FindPageById(2), nullptr);
    EXPECT_EQ(FrontId(), kStart);

    Run(QMCOptionAction::kPrintOptionsPage);
    ASSERT_EQ(plat::FinishedPrintJobs().size(), 1u);
    EXPECT_EQ(PdfPageCount(plat::FinishedPrintJobs()[0].file), 1);
    EXPECT_EQ(QMCFramePages::FindPageById(2), nullptr);
    EXPECT_EQ(FrontId(), kStart);
}

// The rendered page is painted whole, at its own size, by its window: the
// map page's panels leave a strip of it uncovered, and the copy still has
// the page's full height above the notice line.
class RenderingMapOptionsTest : public RenderingOptionsTest {
protected:
    void ConfigureBlock(pwtools::TitleStateBlock& block) override {
        RenderingOptionsTest::ConfigureBlock(block);
        block.optionTables[2].numbers = {static_cast<std::int32_t>(pwtools::kAtlasMapTopLeft)};
    }
};

TEST_F(RenderingMapOptionsTest, TheRenderedPageIsPaintedWholeAtItsOwnSize) {
    constexpr plat::UINT kDib = 8;  // CF_DIB
    const QMCServiceScope<QMCMediaService> media(GetMediaPlayers());
    RegisterWorldMapClasses();
    ASSERT_EQ(state_->GetOptionTable(QMCTitleState::kCopyPages).LookupNumber(kStart),
              static_cast<std::int32_t>(pwtools::kAtlasMapTopLeft));
    Run(QMCOptionAction::kCopyOptionsPage);
    EXPECT_EQ(QMCFramePages::FindPageById(pwtools::kAtlasMapTopLeft), nullptr);
    // The height of the notice line under a copied picture.
    QMCOffscreenCanvas probe(8, 8);
    QMCDibSection captioned = MakeCaptionedCopy(probe.GetBitmap());
    ASSERT_FALSE(captioned.IsNull());
    const int notice = BitmapHeight(captioned) - 8;
    captioned.Delete();
    ASSERT_TRUE(plat::OpenClipboard(nullptr));
    plat::HGLOBAL data = plat::GetClipboardData(kDib);
    ASSERT_NE(data, nullptr);
    const auto* header = static_cast<const plat::BITMAPINFOHEADER*>(plat::GlobalLock(data));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 640);
    // The page area, without the caption's rows.
    EXPECT_EQ(std::abs(header->biHeight), pwtools::kPageAreaHeight + notice);
    plat::GlobalUnlock(data);
    plat::EmptyClipboard();
    plat::CloseClipboard();
}

// The text commands take the first panel's text as it is: an empty one is
// copied with the two returns and the notice line, and printed.
TEST_F(RenderingOptionsTest, AnEmptyPanelTextIsCopiedAndPrintedAsAnyOther) {
    constexpr plat::UINT kText = 1;  // CF_TEXT
    ASSERT_NE(Front()->GetPage(), nullptr);
    auto* first = dynamic_cast<QMCDisplay*>(Front()->GetPage()->GetPanels().GetHead());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetPanelText().GetLength(), 0);
    ASSERT_EQ(QMCFramePages::GetLastPage(), Front());
    QMCString notice;
    notice.LoadString(6000);
    std::string expected = "\r\n\r\n";
    for (const char* p = notice.GetData(); *p != 0; ++p) expected += *p == '\r' ? std::string("\r\n") : std::string(1, *p);

    Run(QMCOptionAction::kCopyText);
    ASSERT_TRUE(plat::OpenClipboard(nullptr));
    plat::HGLOBAL data = plat::GetClipboardData(kText);
    const char* copied = data != nullptr ? static_cast<const char*>(plat::GlobalLock(data)) : nullptr;
    EXPECT_EQ(copied != nullptr ? std::string(copied) : std::string("(nothing)"), expected);
    if (copied != nullptr) plat::GlobalUnlock(data);
    plat::EmptyClipboard();
    plat::CloseClipboard();

    Run(QMCOptionAction::kPrintText);
    EXPECT_EQ(plat::FinishedPrintJobs().size(), 1u);
    Run(QMCOptionAction::kPrintNewestText);
    EXPECT_EQ(plat::FinishedPrintJobs().size(), 2u);
}

TEST_F(RenderingOptionsTest, APageThatCannotBeRenderedPrintsNothing) {
    // The options page named by the title value maps to no page at all.
    state_->GetOptionState().SetOptionPage(nullptr);
    Run(QMCOptionAction::kPrintOptionsPage);
    OpenChild();
    Pump();
    state_->GetOptionState().SetOptionPage(QMCFramePages::FindPageById(kChild));
    Run(QMCOptionAction::kPrintOptionsPage);
    EXPECT_TRUE(plat::FinishedPrintJobs().empty());
}

// Any other options page opens the page that offers its own print.
TEST_F(TitleNavigationTest, PrintOfAnOrdinaryOptionsPageOpensThePageThatPrintsIt) {
    PrintFolder folder;
    plat::ClearFinishedPrintJobs();
    plat::SetPrintFolder(folder.Path());
    QMCOptionContext::SetCurrent(&GetTitleOptionContext());
    state_->GetOptionState().SetOptionPage(Front());
    QMCOptionAction action;
    action.SetCommand(QMCOptionAction::kPrintOptionsPage);
    EXPECT_EQ(action.Execute(), 1);
    Pump();
    EXPECT_NE(QMCFramePages::FindPageById(2), nullptr);
    EXPECT_TRUE(plat::FinishedPrintJobs().empty());
    QMCOptionContext::SetCurrent(nullptr);
    plat::SetPrintFolder("");
}

// The picture list's choice sound is a navigation sound from the title's
// data folder (not its page's), silent while navigation sounds are off.
TEST_F(TitleNavigationTest, ThePictureListsChoiceSoundIsANavigationSoundOfTheDataFolder) {
    const QMCServiceScope<QMCMediaService> media(GetMediaPlayers());
    const std::vector<std::uint8_t> definition = pwtools::CaptureBytes([](QMCOutArchive& out) {
        for (int list = 0; list < 2; ++list) out.WriteCount(1).WriteString("pic");
        out.WriteInt16(10).WriteInt16(40).WriteString("pics").WriteString("").WriteString("chime");
    });
    QMCPrintData list;
    QMCArchive archive(definition.data(), static_cast<std::uint32_t>(definition.size()));
    ASSERT_EQ(list.ReadDefinition(archive, nullptr), 1);
    std::unique_ptr<QMCPlayWaveAction> sound = list.MakeChoiceSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetTypeId(), g_Act_PlayNavSound);
    EXPECT_EQ(sound->GetOwner(), nullptr);
    EXPECT_EQ(sound->GetUseOwnerPath(), 0);
    QMCString expected;
    GetCurrentTemplateStore()->GetDataDirectory(expected);
    expected.Append("\\chime.wav");
    EXPECT_STREQ(ResolveMediaPath(QMCBaseString("chime"), ".wav", sound.get()).CStr(), expected.CStr());
    sound.reset();

    plat::headless::ClearCapturedWaves();
    EXPECT_EQ(list.ItemEvent(0, 1), 0);
    Pump();
    EXPECT_TRUE(plat::headless::CapturedWaves().empty());
    // The choice queues the sound: it plays when the queue runs, not within
    // the choice.
    EXPECT_EQ(list.ItemEvent(0, 3), 0);
    EXPECT_TRUE(plat::headless::CapturedWaves().empty());
    Pump();
    EXPECT_EQ(plat::headless::CapturedWaves().size(), 1u);
    DisableActionType(g_Act_PlayNavSound);
    EXPECT_EQ(list.ItemEvent(0, 3), 0);
    Pump();
    EXPECT_EQ(plat::headless::CapturedWaves().size(), 1u);
    EnableActionType(g_Act_PlayNavSound);
}

// The user list's click sound has no owner either: the name is found in
// the title's data folder, not the folder of the page showing the list.
TEST_F(TitleNavigationTest, TheUserListsClickSoundHasNoOwner) {
    const QMCServiceScope<QMCMediaService> media(GetMediaPlayers());
    const std::vector<std::uint8_t> definition = pwtools::CaptureBytes([](QMCOutArchive& out) {
        out.WriteInt32(0).WriteUInt32(0).WriteString("").WriteString("chime").WriteUInt32(0);
    });
    QMCUserData list;
    QMCArchive archive(definition.data(), static_cast<std::uint32_t>(definition.size()));
    ASSERT_EQ(list.ReadDefinition(archive, nullptr), 1);
    std::unique_ptr<QMCPlayWaveAction> sound = list.MakeClickSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetOwner(), nullptr);
    QMCString expected;
    GetCurrentTemplateStore()->GetDataDirectory(expected);
    expected.Append("\\chime.wav");
    EXPECT_STREQ(ResolveMediaPath(QMCBaseString("chime"), ".wav", sound.get()).CStr(), expected.CStr());
    plat::headless::ClearCapturedWaves();
    EXPECT_EQ(list.ActivateItem(0, 3), 0);
    Pump();
    EXPECT_EQ(plat::headless::CapturedWaves().size(), 1u);
}

TEST_F(TitleNavigationTest, NamePicturesAreTheBitmapResourcesOfTheBaseName) {
    EXPECT_STREQ(state_->GetNameBitmapBase().CStr(), kNameBitmapBase);
    plat::debug::Capture capture({plat::debug::Channel::UserData});
    state_->LoadNameBitmaps(QMCBaseString("nosuch"));
    EXPECT_STREQ(state_->GetNameBitmapBase().CStr(), "nosuch");
    EXPECT_TRUE(state_->GetNameBitmap(0).IsNull());
    EXPECT_TRUE(state_->GetNameBitmap(1).IsNull());
    EXPECT_TRUE(state_->GetNameBitmap(2).IsNull());
    EXPECT_TRUE(capture.Contains("nosuch1d"));
    EXPECT_TRUE(capture.Contains("nosuch2d"));
}

// The size of a picture and its pixels through a canvas on it.
struct Picture {
    explicit Picture(const QMCDibSection& bitmap) : canvas(bitmap) {
        plat::BITMAP info{};
        plat::GetObjectA(bitmap.GetHandle(), sizeof info, &info);
        width = info.bmWidth;
        height = info.bmHeight;
    }
    plat::COLORREF At(int x, int y) const { return plat::GetPixel(canvas.GetDC(), x, y); }
    QMCOffscreenCanvas canvas;
    int width = 0;
    int height = 0;
};

TEST_F(TitleNavigationTest, TheOptionPanelCapturesTheScreenAndThePagePaintedOffScreen) {
    plat::ShowWindow(main_, plat::SW_SHOWNORMAL);
    plat::InvalidateRect(main_, nullptr, 1);
    plat::UpdateWindow(main_);
    Pump();
    state_->GetOptionState().FreeStashedBitmap();
    plat::RECT client{};
    plat::GetClientRect(main_, &client);
    const int inset = GetCurrentTemplateStore()->FindTemplate(1, 0)->m_EdgeValue;

    ASSERT_GT(inset, 0);
    {
        QMCOptionPanel panel;
        QMCOptionState& options = state_->GetOptionState();
        EXPECT_EQ(options.GetOptionPage(), Front());
        const Picture stashed(options.GetStashedBitmap());
        const Picture second(options.GetSecondBitmap());
        // The window wholly on the screen: the whole client area; the
        // page painted off-screen: less the frame inset each way.
        ASSERT_EQ(stashed.width, client.right);
        ASSERT_EQ(stashed.height, client.bottom);
        ASSERT_EQ(second.width, client.right - inset);
        ASSERT_EQ(second.height, client.bottom - inset);
        // What the screen shows is what the page paints, pixel for pixel.
        int differing = 0;
        for (int y = 0; y < second.height; ++y) {
            for (int x = 0; x < second.width; ++x) differing += stashed.At(x, y) != second.At(x, y) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
        // (and the page is there, not the white the capture starts from)
        EXPECT_NE(second.At(100, 100), 0xFFFFFFu);
    }
    // The panel's end frees both pictures.
    EXPECT_EQ(state_->GetOptionState().FreeStashedBitmap(), 0);
    EXPECT_EQ(state_->GetOptionState().FreeSecondBitmap(), 0);
}

TEST_F(TitleNavigationTest, APageWindowPartlyOffTheScreenIsCapturedFromItsFirstVisiblePixel) {
    plat::RECT before{};
    plat::GetWindowRect(main_, &before);
    plat::MoveWindow(main_, -30, -20, before.right - before.left, before.bottom - before.top, 1);
    plat::RECT client{};
    plat::GetClientRect(main_, &client);
    plat::RECT window{};
    plat::GetWindowRect(main_, &window);
    const QMCRect visible = QMCOptionPanel::VisiblePart(*Front(), 0);
    EXPECT_EQ(visible.left, -window.left);
    EXPECT_EQ(visible.top, -window.top);
    EXPECT_EQ(visible.right, client.right);
    EXPECT_EQ(visible.bottom, client.bottom);
}

// A page whose template keeps it out of the history adds no entry; the
// same page twice adds one.
TEST_F(TitleNavigationTest, APageKeptOutOfTheHistoryAddsNoEntry) {
    QMCPageHistory& history = state_->GetPageHistory();
    const auto go = RunChangeTo;
    go(2);
    const std::int32_t before = history.GetCount();
    constexpr std::uint32_t kMap = pwtools::kSampleMapPageId;  // template 5
    go(kMap);
    EXPECT_EQ(history.GetCount(), before + 1);
    QMCTemplateDef* map = GetCurrentTemplateStore()->FindTemplate(5, 0);
    ASSERT_NE(map, nullptr);
    map->m_MiscWord1 = 1;
    go(2);
    EXPECT_EQ(history.GetCount(), before + 2);
    go(kMap);
    EXPECT_EQ(FrontId(), kMap);
    EXPECT_EQ(history.GetCount(), before + 2);
    EXPECT_EQ(history.GetLast()->m_PageId, 2u);
    map->m_MiscWord1 = 0;
    go(2);
    go(kMap);
    go(kMap);
    EXPECT_EQ(history.GetCount(), before + 3);
}

// Each page change that ends puts the front page into the history, and the
// back command returns to the page before, which is the newest entry again;
// a page change in a pop-up of a template kept out of the history records
// nothing, even with a front page the history does not hold.
TEST_F(TitleNavigationTest, TheEndOfEachPageChangeRecordsTheFrontPageAndBackReturnsToIt) {
    QMCPageHistory& history = state_->GetPageHistory();
    const auto go = RunChangeTo;
    go(2);
    go(3);
    go(3);
    const std::int32_t count = history.GetCount();
    ASSERT_GE(count, 2);
    EXPECT_EQ(history.GetLast()->m_PageId, 3u);
    EXPECT_EQ(history.GetAt(count - 2)->m_PageId, 2u);
    state_->GoBack();
    Pump();
    EXPECT_EQ(FrontId(), 2u);
    EXPECT_EQ(history.GetCount(), count - 1);
    EXPECT_EQ(history.GetLast()->m_PageId, 2u);

    // The sample's pop-up (template 4) is current while its own page
    // changes: with its template kept out, the front page is not recorded.
    const QMCServiceScope<QMCPaletteService> palettes(GetGraphicsPalettes());
    delete history.RemoveLast();
    const std::int32_t without = history.GetCount();
    QMCOpenPageAction open;
    open.SetTarget(pwtools::kSamplePopupPageId, 0);
    ASSERT_EQ(open.Execute(), 1);
    Pump();
    QMCPageWindow* popup = QMCFramePages::FindPageById(pwtools::kSamplePopupPageId);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(QMCFramePages::GetCurrentPage(), popup);
    QMCTemplateDef* popupTemplate = GetCurrentTemplateStore()->FindTemplate(4, 0);
    ASSERT_NE(popupTemplate, nullptr);
    popupTemplate->m_MiscWord1 = 1;
    go(pwtools::kSamplePopupPageId);
    EXPECT_EQ(history.GetCount(), without);
    popupTemplate->m_MiscWord1 = 0;
    go(pwtools::kSamplePopupPageId);
    EXPECT_EQ(history.GetCount(), without + 1);
    EXPECT_EQ(history.GetLast()->m_PageId, 2u);
}

// Switching to the places remembers the second open page as the page to
// close, as every navigation does; with no second page, none.
TEST_F(TitleNavigationTest, SwitchingToThePlacesRemembersTheSecondOpenPageToClose) {
    OpenChild();
    state_->SwitchPlacesAndNavigate(2, kChild, 2);
    EXPECT_EQ(state_->GetPageToClose(), kChild);
    Pump();
    QMCFramePages::GetFirstPage()->CloseChildPages(1);
    ASSERT_EQ(QMCFramePages::GetPageCount(), 1);
    state_->SwitchPlacesAndNavigate(2, kChild, 2);
    EXPECT_EQ(state_->GetPageToClose(), static_cast<std::uint32_t>(kTitleNoneValue));
    Pump();
}

// The page that the fourth title value names is closed after a switch to
// the places; when it is the page in front, nothing closes (the front page
// never does) and the navigation still ends.
class FrontPageToCloseTest : public TitleNavigationTest {
protected:
    void ConfigureBlock(pwtools::TitleStateBlock& block) override {
        block.titleValues[3] = static_cast<std::int32_t>(kStart);
    }
};

TEST_F(FrontPageToCloseTest, ClosingThePageInFrontLeavesItAndTheNavigationEnds) {
    state_->SwitchPlacesAndNavigate(2, kChild, kStart);
    Pump();
    EXPECT_EQ(state_->GetPendingStep(), QMCTitleState::kNoStep);
    EXPECT_EQ(FrontId(), kStart);
    EXPECT_NE(QMCFramePages::FindPageById(kChild), nullptr);
}

// An options panel that goes with its page in a page change: the linked
// sprite's event 5 and on_close, then the panel's on_panelclose.
std::vector<std::string> g_CloseEvents;
const void* g_ClosingPanel = nullptr;

class RecordingAction : public QMCAction {
public:
    explicit RecordingAction(const char* what) : m_What(what) {}
    QMCFlag Trigger() override {
        g_CloseEvents.emplace_back(m_What);
        return 1;
    }
    QMCFlag Execute() override { return 1; }

private:
    const char* m_What;
};

void RecordPanelEvent(QMCWatch* watch, std::intptr_t sender) {
    if (reinterpret_cast<const void*>(sender) != g_ClosingPanel) return;
    g_CloseEvents.emplace_back(watch->GetId() == g_Evt_on_close.GetValue() ? "on_close" : "on_panelclose");
}

TEST_F(TitleNavigationTest, AnOptionsPanelClosedByAPageChangeRunsItsSpriteAndOnCloseBeforeOnPanelClose) {
    constexpr std::int32_t kLinked = 77;
    // The linked sprite on the front page, with a script for its event 5.
    QMCPanel* frontPanel = Front()->GetPage()->GetPanels().GetHead();
    ASSERT_NE(frontPanel, nullptr);
    auto* sprite = new QMCSprite();
    sprite->SetId(kLinked);
    auto* script = new QMCScript();
    script->m_EventCode = 5;
    script->m_Code.Add(OpTriggerAction);
    script->m_Code.Add(0);
    script->m_Actions.AddTail(new RecordingAction("sprite 5"));
    ASSERT_EQ(sprite->GetScripts().Add(script), 1);
    frontPanel->GetObjectList().AddTail(sprite);

    // The options panel on a child page of the front page.
    OpenChild();
    Pump();
    QMCPageWindow* child = QMCFramePages::FindPageById(kChild);
    ASSERT_NE(child, nullptr);
    pwtools::PanelInstanceRecord record;
    record.id = 1;
    record.displayBased = true;
    record.extra = [](QMCOutArchive& out) { out.WriteInt32(kLinked); };
    const std::vector<std::uint8_t> bytes = pwtools::CaptureBytes(
        [&record](QMCOutArchive& out) { pwtools::WritePanelRecordOfType(out, KwPanel::OptionPanel, record); });
    auto panel = std::make_unique<QMCOptionPanel>();
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_EQ(panel->ReadDefinition(archive, child->GetPage()), 1);
    ASSERT_EQ(panel->GetLinkedObjectId(), kLinked);
    panel->BindPage(child);
    g_ClosingPanel = panel.get();
    child->GetPage()->GetPanels().AddTail(panel.release());

    g_CloseEvents.clear();
    QMCWatch* onClose = AddEventStartCallback(RecordPanelEvent, g_Evt_on_close.GetValue(), 0, 0);
    QMCWatch* onPanelClose = AddEventStartCallback(RecordPanelEvent, g_Evt_on_panelclose.GetValue(), 0, 0);
    // The front page changes: its child pages close, and the panel with them.
    RunChangeTo(2);
    RemoveWatch(onClose);
    RemoveWatch(onPanelClose);
    g_ClosingPanel = nullptr;
    EXPECT_EQ(FrontId(), 2u);
    EXPECT_EQ(QMCFramePages::FindPageById(kChild), nullptr);
    EXPECT_EQ(g_CloseEvents, (std::vector<std::string>{"sprite 5", "on_close", "on_panelclose"}));
}

// ---- list index targets ----------------------------------------------------------------

// Target records laid out by hand: the kind, then its fields, big-endian.
struct TargetBytes {
    std::vector<std::uint8_t> b;
    TargetBytes& I16(std::int32_t v) {
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TargetBytes& I32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    TargetBytes& Str(const std::string& s) {
        I16(static_cast<std::int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// The list's file beside a program file in a folder of its own.
class IndexTargetTest : public TitleNavigationTest {
protected:
    // The sample's index leads to the atlas's screens too.
    void RegisterClasses() override {
        TitleNavigationTest::RegisterClasses();
        RegisterTitleClasses();
    }
    void TearDown() override {
        plat::SetModuleFileName(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        TitleNavigationTest::TearDown();
    }
    void Load(const std::vector<std::vector<std::uint8_t>>& targets) {
        std::vector<pwtools::IndexFileEntry> entries;
        for (std::size_t i = 0; i < targets.size(); ++i) entries.push_back({"entry" + std::to_string(i), 1, targets[i]});
        LoadWritten([&entries](const std::string& path) { return pwtools::WriteIndexFile(path, entries); });
    }
    // Writes the file with the writer given, then reads it as the list does.
    void LoadWritten(const std::function<bool(const std::string&)>& write) {
        const std::filesystem::path path = folder_ / "targets.ind";
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(write(path.string()));
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        plat::SetModuleDirectory(folder_.string().c_str());
        const std::uint8_t fields[] = {0, 0, 0, 1, 0, 7, 't', 'a', 'r', 'g', 'e', 't', 's', 0, 0, 0, 0, 0, 100};
        QMCArchive definition(fields, sizeof fields);
        ASSERT_EQ(data_.ReadDefinition(definition, nullptr), 1);
        QMCArchive archive(file.data(), static_cast<std::uint32_t>(file.size()));
        ASSERT_EQ(data_.LoadTable(archive), 1);
    }
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("pw-index-targets-" + std::to_string(::getpid()));
    QMCIndexData data_;
};

TEST_F(IndexTargetTest, EveryTargetKindRunsThroughTheTitleState) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> target;
        std::uint32_t front;        // the page in front afterwards
        std::uint32_t opened;       // a page open over it (0: none)
    };
    const Case cases[] = {
        {"1: a list navigation", TargetBytes().I16(1).I32(2).I16(0).I32(0).I32(1).I32(kChild).b, 2, kChild},
        {"2: a sound navigation", TargetBytes().I16(2).I32(3).I32(kChild).Str("no sound").I32(0).b, 3, kChild},
        {"3: NavigateTo", TargetBytes().I16(3).I32(4).I16(0).Str("no sound").I32(kChild).b, 4, kChild},
        {"4: a list navigation", TargetBytes().I16(4).I32(5).I16(0).I32(0).I32(0).b, 5, 0},
        {"5: a list navigation", TargetBytes().I16(5).I32(6).I16(0).I32(0).I32(2).I32(kChild).I32(kChild).b, 6,
         kChild},
        {"6: NavigateTo", TargetBytes().I16(6).I32(7).I16(0).Str("").I32(kChild).b, 7, kChild},
        {"7: change and open", TargetBytes().I16(7).I32(2).I32(kChild).I32(0).b, 2, kChild},
        {"8: open the page", TargetBytes().I16(8).I32(kChild).b, kStart, kChild},
    };
    std::vector<std::vector<std::uint8_t>> targets;
    for (const Case& c : cases) targets.push_back(c.target);
    Load(targets);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        QMCChangePageAction home;
        home.SetTarget(kStart, -1);
        home.Execute();
        Pump();
        frame_->SetBusyCount(0);
        state_->SetWorldMapReturn(kStart);
        ASSERT_EQ(data_.ChooseEntry(static_cast<std::int32_t>(i)), 1) << c.what;
        EXPECT_EQ(state_->GetWorldMapReturn(), 0) << c.what;
        EXPECT_EQ(frame_->IsBusy(), 1) << c.what;
        Pump();
        EXPECT_EQ(FrontId(), c.front) << c.what;
        if (c.opened != 0) EXPECT_NE(QMCFramePages::FindPageById(c.opened), nullptr) << c.what;
        else EXPECT_EQ(QMCFramePages::GetPageCount(), 1) << c.what;
        EXPECT_EQ(state_->GetPendingStep(), QMCTitleState::kNoStep) << c.what;
    }
}

// The sample's own index: each text is found where it stands (the file
// keeps the order the list searches by), and a name leads to its own page:
// a country or a town to the fact card of its country, Riverton to its
// place, "Page n" to page n; countries without a page of the atlas are not
// listed.
TEST_F(IndexTargetTest, TheSampleIndexLeadsEachNameToItsOwnPage) {
    LoadWritten(pwtools::WriteSampleIndexFile);
    const std::int32_t count = data_.GetTable().GetCount();
    ASSERT_EQ(count, static_cast<std::int32_t>(pwtools::SampleIndexEntries().size()));
    for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(data_.FindEntry(data_.GetTable().GetText(i)), i) << i;
    struct Case {
        const char* typed;
        const char* entry;  // the entry the text selects
        std::uint32_t page;
    };
    // The fact cards: 0 Argentina, 1 Canada, 2 Egypt, 3 Japan, 4 Kenya, 5 Norway.
    const Case cases[] = {
        {"Ken", "Kenya", pwtools::kAtlasFactsPageId + 4},
        {"arg", "Argentina", pwtools::kAtlasFactsPageId},
        {"Nai", "Nairobi", pwtools::kAtlasFactsPageId + 4},
        {"Cai", "Cairo", pwtools::kAtlasFactsPageId + 2},
        {"Oslo", "Oslo", pwtools::kAtlasFactsPageId + 5},
        {"Riv", "Riverton", pwtools::kAtlasPlacePageId},
        {"Page 1", "Page 1", 1},
        {"page 5", "Page 5", 5},
    };
    for (const Case& c : cases) {
        const std::int32_t found = data_.FindEntry(c.typed);
        ASSERT_GE(found, 0) << c.typed;
        EXPECT_STREQ(data_.GetTable().GetText(found), c.entry) << c.typed;
        QMCChangePageAction home;
        home.SetTarget(kStart, -1);
        home.Execute();
        Pump();
        ASSERT_EQ(data_.ChooseEntry(found), 1) << c.typed;
        Pump();
        EXPECT_EQ(FrontId(), c.page) << c.typed;
    }
    // A country the atlas has no page of selects another name.
    EXPECT_STRNE(data_.GetTable().GetText(data_.FindEntry("Germany")), "Germany");
}

TEST_F(IndexTargetTest, AnUnknownKindOrACutShortRecordDoesNothing) {
    Load({TargetBytes().I16(9).I32(2).b, TargetBytes().I16(1).I32(2).I16(0).I32(0).I32(1000).I32(kChild).b,
          TargetBytes().I16(3).I32(2).I16(0).Str("cut").b});
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(data_.ChooseEntry(i), 0) << i;
        Pump();
        EXPECT_EQ(FrontId(), kStart) << i;
        EXPECT_EQ(QMCFramePages::GetPageCount(), 1) << i;
    }
}

}  // namespace
}  // namespace pwtest
