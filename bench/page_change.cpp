// A page change of a 50-object page with transitions off: CHANGEPAGE reads
// the page from the page data, creates its panel and objects, composes the
// panel's slate and blits it to the main window. Beside it, one full-screen
// 640x480 blit from an off-screen canvas to the window. The counter
// blits_per_change is the page change's time in full-screen blits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCStartupInfo.h"
#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/paths.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCButton.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCScriptPanel.h"
#include "title/screens/QMCHotspot.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "app/QMCPageDataService.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCEventScriptService.h"
#include "script/QMCScriptEngine.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCService.h"
#include "script/QMCPageDataLoading.h"
#include "tests/support/FakeCoreServices.h"

namespace {

struct World {
    std::filesystem::path dir;
    QMCMainFrame* frame = nullptr;
    plat::HWND main = nullptr;
    std::unique_ptr<QMCPageData> data;
};

// Two pages of 50 objects each: a full-panel picture and 49 small pictures
// and hotspots over it.
void WritePageData(const std::filesystem::path& dir) {
    using namespace pwtools;
    for (int p = 1; p <= 2; ++p) {
        TitleBitmap back(640, 480, CubeIndex(p, 1, 3));
        back.Write((dir / ("back" + std::to_string(p) + ".dib")).string());
    }
    TitleBitmap icon(48, 48, CubeIndex(5, 5, 0));
    icon.FillCircle(24, 24, 20, CubeIndex(5, 0, 0));
    icon.Write((dir / "icon.dib").string());

    PageDataWriter w;
    w.startPageIds = {1};
    TemplateRecord t;
    t.id = 1;
    t.size = QMCSize(640, 480);
    t.panelIds = {1};
    PanelRecord panel;
    panel.id = 1;
    panel.size = QMCSize(640, 480);
    t.panels = {panel};
    w.templates.push_back(t);
    w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(0); });
    for (int p = 1; p <= 2; ++p) {
        PanelInstanceRecord content;
        content.id = 1;
        BitmapRecord back;
        back.common.id = 1;
        back.common.rect = QMCRect(0, 0, 640, 480);
        back.image = w.AddString("back" + std::to_string(p));
        content.objects.push_back(BitmapObject(back));
        for (int i = 0; i < 49; ++i) {
            const QMCRect at(20 + (i % 10) * 60, 20 + (i / 10) * 80, 68 + (i % 10) * 60, 68 + (i / 10) * 80);
            if (i % 2 == 0) {
                BitmapRecord b;
                b.common.id = 10 + i;
                b.common.rect = at;
                b.common.zOrder = 1;
                b.image = w.AddString("icon");
                content.objects.push_back(BitmapObject(b));
            } else {
                HotspotRecord h;
                h.common.id = 10 + i;
                h.common.rect = at;
                h.common.zOrder = 2;
                h.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(3 - p, -1)}}};
                content.objects.push_back(HotspotObject(h));
            }
        }
        PageRecord page;
        page.templateId = 1;
        page.panels = {PagePanelRecord{KwPanel::Display, content}};
        w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
    }
    w.Write((dir / "pw32.png").string());
}

World& GetWorld() {
    static World* world = [] {
        auto* w = new World;
        plat::headless::Reset(0);
        SetStartedFlag(1);
        w->dir = std::filesystem::temp_directory_path() / "pw_bench_page_change";
        std::filesystem::create_directories(w->dir);
        WritePageData(w->dir);

        std::vector<std::uint8_t> block(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
        auto* lp = reinterpret_cast<plat::LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        const auto& title = pwtools::TitlePalette();
        for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = {title[i].r, title[i].g, title[i].b, 0};
        gfx::SetDefaultAppPalette(plat::CreatePalette(lp));
        GetDCPool().Create(4);

        InstallScriptActions();
        AssignScriptTypeIds();
        RegisterStageDisplayObjects();
        RegisterTitleDisplayObjects();
        InstallStagePanels();
        InstallStagePages();
        QMCService<QMCCaretService>::Register(&GetNoCaret());
        QMCService<QMCScriptStageService>::Register(&GetStageScriptTargets());
        QMCService<QMCSpriteService>::Register(&GetNoSprites());
        QMCService<QMCPageWindowService>::Register(&GetStagePageWindows());
        QMCService<QMCEventScriptService>::Register(&GetScriptEvents());
        // The core's services answer through the quiet stand-ins of the tests.
        static pwtest::FakeCoreServices core;
        SetPageDataVersionCheck(AcceptAnyPageDataVersion);
        QMCService<QMCPageDataService>::Register(&GetScriptPageData());
        QMCService<QMCTitleStateService>::Register(&GetNoTitleState());

        w->frame = new QMCMainFrame();
        QMCMainFrame::Set(w->frame);
        w->frame->m_PageDataMode = 1;
        QMCStartupInfo startup(nullptr, nullptr, nullptr);
        RegisterTitleWindowClasses(startup);
        w->main = CreateMainWindow("bench", 640, 480);
        QMCMainFrame::SetMainWindow(w->main);
        plat::ShowWindow(w->main, plat::SW_SHOWNORMAL);
        plat::UpdateWindow(w->main);
        w->data = std::make_unique<QMCPageData>();
        w->data->Load((w->dir / "pw32.png").string().c_str());
        QMCPageData::SetCurrent(w->data.get());
        GetCurrentTemplateStore()->SetDataDirectory(QMCString(plat::ToWindowsPath(w->dir.string()).c_str()));
        QMCFramePages::SuppressEffects();
        QMCFramePages::OpenPage(1, 0, 0);
        return w;
    }();
    return *world;
}

void BM_PageChange50Objects(benchmark::State& state) {
    GetWorld();
    std::uint32_t page = 1;
    double seconds = 0;
    for (auto _ : state) {
        page = 3 - page;
        QMCChangePageAction change;
        change.SetTarget(page, -1);
        const auto t0 = std::chrono::steady_clock::now();
        if (change.Execute() == 0) state.SkipWithError("page change failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_change"] = benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PageChange50Objects)->Unit(benchmark::kMillisecond);

void BM_FullScreenBlit(benchmark::State& state) {
    World& w = GetWorld();
    QMCWindowCanvas window(w.main, 0, 0);
    QMCOffscreenCanvas source(640, 480, 0, 0, 1);
    const QMCRect all(0, 0, 640, 480);
    if (window.Blit(&source, &all, &all, 0) == 0) state.SkipWithError("the blit drew nothing");
    for (auto _ : state) window.Blit(&source, &all, &all, 0);
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
