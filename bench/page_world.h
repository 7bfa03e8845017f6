// What the page benchmarks share: the headless engine with two 50-object
// pages (transitions off, page 1 open) and one full-screen 640x480 blit from
// an off-screen canvas to the main window, the yardstick page changes are
// measured against. Header-only: each benchmark program is one source.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "platform/win_types.h"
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

namespace pwbench {

struct PageWorld {
    std::filesystem::path dir;
    QMCMainFrame* frame = nullptr;
    plat::HWND main = nullptr;
    std::unique_ptr<QMCPageData> data;
};

namespace detail {

// A page of `objects` objects: a full-panel picture and small pictures and
// hotspots over it, in rows of ten (rows past the panel's foot start again
// at its top). Its hotspots change to page `other`.
inline pwtools::PageRecord ObjectPage(pwtools::PageDataWriter& w, int back, int objects, int other) {
    using namespace pwtools;
    PanelInstanceRecord content;
    content.id = 1;
    BitmapRecord backdrop;
    backdrop.common.id = 1;
    backdrop.common.rect = QMCRect(0, 0, 640, 480);
    backdrop.image = w.AddString("back" + std::to_string(back));
    content.objects.push_back(BitmapObject(backdrop));
    for (int i = 0; i + 1 < objects; ++i) {
        const int column = i % 10;
        const int row = (i / 10) % 5;
        const QMCRect at(20 + column * 60, 20 + row * 80, 68 + column * 60, 68 + row * 80);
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
            h.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(other, -1)}}};
            content.objects.push_back(HotspotObject(h));
        }
    }
    PageRecord page;
    page.templateId = 1;
    page.panels = {PagePanelRecord{KwPanel::Display, content}};
    return page;
}

// The page ids of the pages of many objects, and their object counts.
constexpr int kManyObjectPages[] = {200, 400, 800};
constexpr int ManyObjectPageId(int objects) { return objects == 200 ? 3 : objects == 400 ? 4 : 5; }

// Two pages of 50 objects each (1 and 2, changing to each other), then pages
// 3 to 5 of 200, 400 and 800 objects (changing to page 1).
inline void WritePageData(const std::filesystem::path& dir) {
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
        const PageRecord page = ObjectPage(w, p, 50, 3 - p);
        w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
    }
    for (int objects : kManyObjectPages) {
        const PageRecord page = ObjectPage(w, 2, objects, 1);
        w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
    }
    w.Write((dir / "pw32.png").string());
}

}  // namespace detail

// Built on the first call and kept for the program's life.
inline PageWorld& GetPageWorld() {
    static PageWorld* world = [] {
        auto* w = new PageWorld;
        plat::headless::Reset(0);
        SetStartedFlag(1);
        w->dir = std::filesystem::temp_directory_path() / "pw_bench_page_change";
        std::filesystem::create_directories(w->dir);
        detail::WritePageData(w->dir);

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

namespace detail {

// The main window and an off-screen canvas of its size, to blit between.
struct BlitPair {
    QMCWindowCanvas window{GetPageWorld().main, 0, 0};
    QMCOffscreenCanvas source{640, 480, 0, 0, 1};
    const QMCRect all{0, 0, 640, 480};
    bool Blit() { return window.Blit(&source, &all, &all, 0) != 0; }
};

}  // namespace detail

// One full-screen blit an iteration.
inline void FullScreenBlit(benchmark::State& state) {
    detail::BlitPair pair;
    if (!pair.Blit()) state.SkipWithError("the blit drew nothing");
    for (auto _ : state) pair.Blit();
}

// The mean time of one full-screen blit over `count`, in seconds.
inline double FullScreenBlitSeconds(int count) {
    detail::BlitPair pair;
    if (!pair.Blit() || count <= 0) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) pair.Blit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / count;
}

}  // namespace pwbench
