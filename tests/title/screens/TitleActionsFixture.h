// A headless fixture for the title's small actions: a main frame with its
// window and deferred queue (so that triggered actions run as in the
// program), the stage's pages, panels and objects, the wave and animation
// classes and the title's actions registered, and a scratch folder for the
// sounds a test writes. A test may load page data of its own and open its
// pages.
#pragma once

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
#include "app/QMCWindowClass.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCService.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCTextServices.h"
#include "media/QMCMediaServices.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "platform/config_dir.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/paths.h"
#include "platform/wave_capture.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "tests/media/WaveFiles.h"
#include "tests/media/WaveFolderTest.h"
#include "tests/support/MainFrameFixture.h"
#include "tests/support/PageDataReading.h"
#include "tests/support/FakeUserRecordHost.h"
#include "tests/support/TitleSampleFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCNavSoundAction.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtest {

class TitleActionsTest : public MainFrameTest<WaveFolderTest> {
protected:
    TitleActionsTest() : MainFrameTest<WaveFolderTest>(GetMediaPlayers()) {}

    void SetUp() override {
        WaveFolderTest::SetUp();
        OpenFolderAndWindow("pw_title_actions", "TitleActionsTest", plat::DefWindowProcA);
        // The settings file (the next user id among them) lives in the
        // scratch folder, not in the user's own settings.
        std::filesystem::create_directories(dir_ / "config");
        plat::SetUserConfigDirectory((dir_ / "config").c_str());
        ASSERT_NO_FATAL_FAILURE(OpenMainFrame("actions", true));
        plat::headless::ClearCapturedWaves();
    }
    void TearDown() override {
        StopAllMedia(0);
        CloseMainFrame();
        plat::SetUserConfigDirectory(nullptr);
        WaveFolderTest::TearDown();
    }
    void RegisterClasses() override { RegisterTitleTestClasses(); }

    using MainFrameTest::LoadPageData;
    // Writes the page data, loads it as the current one and points its data
    // directory at the scratch folder.
    void LoadPageData(const pwtools::PageDataWriter& writer) {
        const std::string path = (dir_ / "title.png").string();
        ASSERT_TRUE(writer.Write(path));
        MainFrameTest::LoadPageData(path, dir_.string());
    }
    // A 640 x 480 template with one display panel (id 1, 640 x 440).
    static pwtools::TemplateRecord PlainTemplate(std::int32_t id) {
        pwtools::TemplateRecord t;
        t.id = id;
        t.size = QMCSize(640, 480);
        t.panelIds = {1};
        pwtools::PanelRecord def;
        def.type = KwPanel::Display;
        def.id = 1;
        def.size = QMCSize(640, 440);
        t.panels = {def};
        return t;
    }
    // The sample's title state (without its postcard lines and trek names),
    // changed by `adjust`, read into a new state that the main frame owns,
    // with its watches and the user session in the scratch folder.
    void InstallTitleState(const std::function<void(pwtools::TitleStateBlock&)>& adjust, QMCUserRecordHost& host,
                           QMCTitleState*& out) {
        ASSERT_NO_FATAL_FAILURE(InstallSampleTitleState(*frame_, adjust, out));
        ASSERT_EQ(out->GetUserSession().Open(host, dir_.string().c_str()), 1);
    }
    static void Pump() {
        for (int i = 0; i < 20; ++i) plat::headless::PumpMessages();
    }
    // Changes to the page as a CHANGEPAGE does, and lets it open.
    static void GoTo(std::uint32_t page) {
        QMCChangePageAction change;
        change.SetTarget(page, -1);
        change.Execute();
        Pump();
    }
    // The front page's id (0 when none) and its first panel (null when none).
    static std::uint32_t FrontId() {
        QMCPageWindow* front = QMCFramePages::GetFirstPage();
        return front != nullptr ? front->GetPageId() : 0;
    }
    static QMCPanel* FrontPanel() {
        QMCPageWindow* front = QMCFramePages::GetFirstPage();
        QMCPage* page = front != nullptr ? front->GetPage() : nullptr;
        return page != nullptr ? page->GetPanels().GetHead() : nullptr;
    }

    // A sound of `bytes` bytes at 8 kHz, 8-bit mono in the scratch folder
    // (the stem may name a folder under it); answers its path without the
    // extension.
    std::string WriteSound(const std::string& stem, std::size_t bytes, int seed = 0) {
        const std::filesystem::path file = dir_ / (stem + ".wav");
        std::filesystem::create_directories(file.parent_path());
        Write(stem + ".wav", PcmWave(1, 8000, 8, Ramp(bytes, seed)));
        return (dir_ / stem).string();
    }
    static std::vector<std::uint8_t> Samples(std::size_t bytes, int seed = 0) {
        const std::vector<char> r = Ramp(bytes, seed);
        return {r.begin(), r.end()};
    }
    // The samples each wave device heard, in the order opened.
    static std::vector<std::vector<std::uint8_t>> Heard() {
        std::vector<std::vector<std::uint8_t>> heard;
        for (const auto& w : plat::headless::CapturedWaves())
            if (!w.data.empty()) heard.push_back(w.data);
        return heard;
    }
    using ActionPtr = std::unique_ptr<QMCAction, void (*)(QMCAction*)>;
    // Reads action records as the page data loader does, one after another
    // from one stream (null for a record refused).
    static std::vector<ActionPtr> ReadRecords(const std::vector<pwtools::ActionRecord>& records,
                                              QMCEventTarget* owner = nullptr) {
        const std::vector<std::uint8_t> bytes = pwtools::CaptureBytes([&](QMCOutArchive& out) {
            for (const pwtools::ActionRecord& r : records) pwtools::PageDataWriter::WriteAction(out, r);
        });
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        std::vector<ActionPtr> actions;
        for (std::size_t i = 0; i < records.size(); ++i)
            actions.emplace_back(ReadActionRecord(archive, owner), [](QMCAction* a) { DeleteAction(a); });
        return actions;
    }
    static ActionPtr ReadRecord(const pwtools::ActionRecord& record, QMCEventTarget* owner = nullptr) {
        return std::move(ReadRecords({record}, owner).front());
    }
};

}  // namespace pwtest
