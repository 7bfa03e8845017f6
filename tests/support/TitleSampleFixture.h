// A test fixture on the headless engine over the sample title's page data:
// the script engine, the stage's and the title's classes, a main frame with
// its deferred queue and main window, the sample's pages and templates, and
// a title state that reads the sample's title-state block (which a test may
// change first, ConfigureBlock) and watches the page changes; the start
// page (StartPage) is open.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
#include "tests/support/PageDataReading.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCPlaces.h"
#include "title/screens/QMCStickers.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {

// A grey default palette, the DC pool, and the script, stage, media and
// title classes that the title's screen tests build their pages from.
inline plat::HPALETTE InstallTitleTestClasses() {
    std::vector<std::uint8_t> logPalette(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
    auto* lp = reinterpret_cast<plat::LOGPALETTE*>(logPalette.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    const plat::HPALETTE palette = plat::CreatePalette(lp);
    gfx::SetDefaultAppPalette(palette);
    GetDCPool().Create(4);
    InstallScriptActions();
    InstallScriptEngine();
    AssignScriptTypeIds();
    RegisterStageDisplayObjects();
    RegisterTitleDisplayObjects();
    RegisterPlacesScreens();
    // The places award stickers.
    RegisterStickerScreens();
    RegisterNavSoundAction();
    RegisterWaveClasses();
    RegisterPicsActions();
    InstallStagePanels();
    InstallStagePages();
    return palette;
}

class TitleSampleTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SetStartedFlag(1);
        saver_ = std::make_unique<QMCFactoryRegistrationsSaver>();
        palette_ = InstallTitleTestClasses();

        frame_ = new QMCMainFrame();
        QMCMainFrame::Set(frame_);
        frame_->m_PageDataMode = 1;
        frame_->SetDeferredQueue(new QMCDeferredQueue());
        QMCStartupInfo startup(nullptr, nullptr, nullptr);
        RegisterTitleWindowClasses(startup);
        main_ = CreateMainWindow("navigation", 640, 480);
        ASSERT_NE(main_, nullptr);
        QMCMainFrame::SetMainWindow(main_);
        data_ = std::make_unique<QMCPageData>();
        {
            const QMCServiceScope<QMCTitleStateService> noState(GetNoTitleState());
            ASSERT_EQ(data_->Load((std::string(PW_SAMPLE_DIR) + "/pw32.png").c_str()), 1);
        }
        QMCPageData::SetCurrent(data_.get());
        GetCurrentTemplateStore()->SetDataDirectory(
            QMCString(plat::ToWindowsPath(std::string(PW_SAMPLE_DIR) + "/cd/DATA").c_str()));

        // The state, its block (hub template 1, places template 3) and its watches.
        auto state = std::make_unique<QMCTitleState>();
        state_ = state.get();
        pwtools::PageDataWriter scratch;
        pwtools::TitleStateBlock block = pwtools::BuildSampleTitleState(scratch);
        for (pwtools::PostcardRecord& card : block.postcards) card.lines = {0, 0};
        for (pwtools::TrekRecordData& trek : block.treks) trek.name = 0;
        ConfigureBlock(block);
        const std::vector<std::uint8_t> bytes =
            pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteTitleStateBlock(out, block); });
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(state_->ReadBlock(archive), 1);
        SetDefaultStyleSheet(state_->GetStyleSheet());  // as loading the title does
        frame_->SetAppState(state.release());
        ASSERT_EQ(state_->InstallWatches(), 1);

        if (std::getenv("NAV_DEBUG") != nullptr) plat::debug::EnableList("all", nullptr);
        ASSERT_EQ(QMCFramePages::OpenPage(StartPage(), 0, 0), 1);
        Pump();
        frame_->SetBusyCount(0);  // the opening's busy state, which start-up would end
    }

    void TearDown() override {
        QMCFramePages::Reset();
        if (main_ != nullptr && plat::IsWindow(main_)) plat::DestroyWindow(main_);
        QMCMainFrame::SetMainWindow(nullptr);
        QMCMainFrame::Set(nullptr);
        delete frame_;
        QMCPageData::SetCurrent(nullptr);
        data_.reset();
        saver_.reset();
        GetDCPool().Destroy();
        HeadlessTest::TearDown();
    }

    virtual void ConfigureBlock(pwtools::TitleStateBlock& block) { (void)block; }
    // The page that opens first.
    virtual std::uint32_t StartPage() const { return 1; }

    static void Pump() {
        for (int i = 0; i < 20; ++i) plat::headless::PumpMessages();
    }
    static QMCPageWindow* Front() { return QMCFramePages::GetFirstPage(); }
    static std::uint32_t FrontId() { return Front() != nullptr ? Front()->GetPageId() : 0; }
    QMCMainFrame* frame_ = nullptr;
    QMCTitleState* state_ = nullptr;
    plat::HWND main_ = nullptr;
    plat::HPALETTE palette_ = nullptr;
    std::unique_ptr<QMCPageData> data_;
    std::unique_ptr<QMCFactoryRegistrationsSaver> saver_;
    // The page data reads any version; its title-state block is skipped
    // (the state reads its own block below).
    pwtest::PageDataReading reading_;
    QMCServiceScope<QMCCaretService> caret_{GetNoCaret()};
    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
    QMCServiceScope<QMCEventScriptService> eventScripts_{GetScriptEvents()};
    QMCServiceScope<QMCScriptStageService> scriptStage_{GetStageScriptTargets()};
    QMCServiceScope<QMCSpriteService> sprites_{GetNoSprites()};
    QMCServiceScope<QMCScriptEngineService> scripts_{GetScriptEngine()};
    QMCServiceScope<QMCMediaService> media_{GetNoMedia()};
    QMCServiceScope<QMCTitleStateService> titleState_{GetTitleStateService()};
    QMCServiceScope<QMCMenuCommandService> menus_{GetNoMenuCommands()};
};

}  // namespace pwtest
