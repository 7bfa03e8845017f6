// A test fixture for pages on the headless engine, on a fixture `Base`
// derived from HeadlessTest: the factory registrations saved and restored,
// a default palette (PaletteEntry) and the DC pool, the classes the pages
// are built from (RegisterClasses), a main frame in page-data mode with its
// main window, page data made the current one, and the services the stage's
// pages call (the media service is the fixture's choice).
//
// A fixture's SetUp runs Base::SetUp first, then OpenMainFrame and, where it
// has pages, LoadPageData; its TearDown runs CloseMainFrame, then
// Base::TearDown.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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
#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "core/QMCService.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCSprite.h"
#include "tests/support/PageDataReading.h"

namespace pwtest {

template <class Base>
class MainFrameTest : public Base {
protected:
    explicit MainFrameTest(QMCMediaService& media = GetNoMedia()) : media_(media) {}

    // The classes the test's pages are built from (script actions and
    // engine, type ids, display objects, panels, pages).
    virtual void RegisterClasses() = 0;
    // Entry i of the default palette: a grey ramp unless the fixture says.
    virtual plat::PALETTEENTRY PaletteEntry(int i) const {
        return {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    }

    // The program started, the palette, the DC pool and the classes, and a
    // main frame (with a deferred queue when `deferredQueue`) whose 640 x 480
    // main window is called `windowName`.
    void OpenMainFrame(const char* windowName, bool deferredQueue) {
        SetStartedFlag(1);
        saver_ = std::make_unique<QMCFactoryRegistrationsSaver>();
        std::vector<std::uint8_t> block(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
        auto* lp = reinterpret_cast<plat::LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PaletteEntry(i);
        palette_ = plat::CreatePalette(lp);
        gfx::SetDefaultAppPalette(palette_);
        GetDCPool().Create(4);
        RegisterClasses();

        frame_ = new QMCMainFrame();
        QMCMainFrame::Set(frame_);
        frame_->m_PageDataMode = 1;
        if (deferredQueue) frame_->SetDeferredQueue(new QMCDeferredQueue());
        QMCStartupInfo startup(nullptr, nullptr, nullptr);
        RegisterTitleWindowClasses(startup);
        main_ = CreateMainWindow(windowName, 640, 480);
        ASSERT_NE(main_, nullptr);
        QMCMainFrame::SetMainWindow(main_);
    }

    // Loads the page data at `path` as the current one (in place of any
    // loaded before), its pictures and sounds read from `dataDirectory`.
    void LoadPageData(const std::string& path, const std::string& dataDirectory) {
        QMCPageData::SetCurrent(nullptr);
        data_ = std::make_unique<QMCPageData>();
        ASSERT_EQ(data_->Load(path.c_str()), 1);
        QMCPageData::SetCurrent(data_.get());
        store_ = GetCurrentTemplateStore();
        ASSERT_NE(store_, nullptr);
        store_->SetDataDirectory(QMCString(plat::ToWindowsPath(dataDirectory).c_str()));
    }
    // The sample title's page data and pictures.
    void LoadSamplePageData() {
        LoadPageData(std::string(PW_SAMPLE_DIR) + "/pw32.png", std::string(PW_SAMPLE_DIR) + "/cd/DATA");
    }

    // Closes the pages, the main window and the frame, and undoes the rest.
    void CloseMainFrame() {
        QMCFramePages::Reset();
        if (main_ != nullptr && plat::IsWindow(main_)) plat::DestroyWindow(main_);
        QMCMainFrame::SetMainWindow(nullptr);
        QMCMainFrame::Set(nullptr);
        delete frame_;
        frame_ = nullptr;
        QMCPageData::SetCurrent(nullptr);
        data_.reset();
        saver_.reset();
        GetDCPool().Destroy();
        SetStartedFlag(0);
    }

    QMCMainFrame* frame_ = nullptr;
    plat::HWND main_ = nullptr;
    plat::HPALETTE palette_ = nullptr;
    std::unique_ptr<QMCPageData> data_;
    QMCTemplateStore* store_ = nullptr;
    std::unique_ptr<QMCFactoryRegistrationsSaver> saver_;
    // The page data reads any version; its title-state block is skipped.
    PageDataReading reading_;
    QMCServiceScope<QMCCaretService> caret_{GetNoCaret()};
    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
    QMCServiceScope<QMCEventScriptService> eventScripts_{GetScriptEvents()};
    QMCServiceScope<QMCScriptStageService> scriptStage_{GetStageScriptTargets()};
    QMCServiceScope<QMCSpriteService> sprites_{GetNoSprites()};
    QMCServiceScope<QMCScriptEngineService> scripts_{GetScriptEngine()};
    QMCServiceScope<QMCMediaService> media_;
    QMCServiceScope<QMCMenuCommandService> menus_{GetNoMenuCommands()};
};

}  // namespace pwtest
