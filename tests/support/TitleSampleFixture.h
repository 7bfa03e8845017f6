// A test fixture on the headless engine over the sample title's page data:
// the script engine, the stage's and the title's classes, a main frame with
// its deferred queue and main window (MainFrameTest), the sample's pages and
// templates, and a title state that reads the sample's title-state block
// (which a test may change first, ConfigureBlock) and watches the page
// changes; the start page (StartPage) is open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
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
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "graphics/QMCTextServices.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/MainFrameFixture.h"
#include "tests/support/PageDataReading.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCNonEditBox.h"
#include "title/screens/QMCPlaces.h"
#include "title/screens/QMCStickers.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {

// The script, stage, media and title classes that the title's screen tests
// build their pages from.
inline void RegisterTitleTestClasses() {
    InstallScriptActions();
    InstallScriptEngine();
    AssignScriptTypeIds();
    RegisterStageDisplayObjects();
    RegisterTitleDisplayObjects();
    RegisterNonEditBoxes();  // the bedroom's UserName
    RegisterPlacesScreens();
    // The places award stickers.
    RegisterStickerScreens();
    RegisterNavSoundAction();
    // The sample's linked pages go back with the navigation action.
    RegisterNavControlAction();
    RegisterWaveClasses();
    RegisterPicsActions();
    InstallStagePanels();
    InstallStagePages();
}

// Reads the sample's title state (without its postcard lines and trek
// names), changed by `adjust`, into a new state that `frame` owns, and
// installs its watches.
inline void InstallSampleTitleState(QMCMainFrame& frame, const std::function<void(pwtools::TitleStateBlock&)>& adjust,
                                    QMCTitleState*& out) {
    auto state = std::make_unique<QMCTitleState>();
    out = state.get();
    pwtools::PageDataWriter scratch;
    pwtools::TitleStateBlock block = pwtools::BuildSampleTitleState(scratch);
    for (pwtools::PostcardRecord& card : block.postcards) card.lines = {0, 0};
    for (pwtools::TrekRecordData& trek : block.treks) trek.name = 0;
    adjust(block);
    const std::vector<std::uint8_t> bytes =
        pwtools::CaptureBytes([&](QMCOutArchive& o) { pwtools::WriteTitleStateBlock(o, block); });
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_EQ(out->ReadBlock(archive), 1);
    SetDefaultStyleSheet(out->GetStyleSheet());  // as loading the title does
    frame.SetAppState(state.release());
    ASSERT_EQ(out->InstallWatches(), 1);
}

class TitleSampleTest : public MainFrameTest<HeadlessTest> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenMainFrame("navigation", true));
        {
            const QMCServiceScope<QMCTitleStateService> noState(GetNoTitleState());
            ASSERT_NO_FATAL_FAILURE(LoadSamplePageData());
        }
        // The state, its block (hub template 1, places template 3) and its watches.
        ASSERT_NO_FATAL_FAILURE(
            InstallSampleTitleState(*frame_, [this](pwtools::TitleStateBlock& block) { ConfigureBlock(block); }, state_));

        if (std::getenv("NAV_DEBUG") != nullptr) plat::debug::EnableList("all", nullptr);
        ASSERT_EQ(QMCFramePages::OpenPage(StartPage(), 0, 0), 1);
        Pump();
        frame_->SetBusyCount(0);  // the opening's busy state, which start-up would end
    }

    void TearDown() override {
        CloseMainFrame();
        HeadlessTest::TearDown();
    }

    void RegisterClasses() override { RegisterTitleTestClasses(); }
    virtual void ConfigureBlock(pwtools::TitleStateBlock& block) { (void)block; }
    // The page that opens first.
    virtual std::uint32_t StartPage() const { return 1; }

    static void Pump() {
        for (int i = 0; i < 20; ++i) plat::headless::PumpMessages();
    }
    static QMCPageWindow* Front() { return QMCFramePages::GetFirstPage(); }
    static std::uint32_t FrontId() { return Front() != nullptr ? Front()->GetPageId() : 0; }
    QMCTitleState* state_ = nullptr;
    QMCServiceScope<QMCTitleStateService> titleState_{GetTitleStateService()};
};

}  // namespace pwtest
