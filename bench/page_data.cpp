// Loading a page data file of 2,000 templates and 20,000 handlers (written
// by the page data writer) and building the template store, against
// reading the file's bytes. The ratio counter is load time / read time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/QMCPageData.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "tools/lib/PageDataWriter.h"
#include "app/QMCPageDataService.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCService.h"
#include "script/QMCPageDataLoading.h"
#include "tests/support/FakeCoreServices.h"

namespace {

// Builds the benchmark file on the first call only, through the static's initializer, and hands
// every later call the same path. The file is rewritten in each run of the program, and its fixed
// name in the temp directory means each run overwrites the last one.
const std::string& BenchFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "pw_bench_page_data.png").string();
        pwtools::PageDataWriter w;
        w.titleName = w.AddString("Bench");
        w.startPageIds = {1};
        // Template ids run from 1 to 2,000. Each template is a 640x480 page cut into three 640x160
        // panels.
        for (int t = 0; t < 2000; ++t) {
            pwtools::TemplateRecord r;
            r.id = t + 1;
            r.size = QMCSize(640, 480);
            r.ids = {t, t + 1};
            r.panelIds = {1, 2, 3};
            for (int p = 1; p <= 3; ++p) {
                pwtools::PanelRecord panel;
                panel.id = p;
                panel.size = QMCSize(640, 160);
                // The panels stack down the page. For example, p = 3 gives y = 160 * 2 = 320, so
                // the last panel ends at 480, the template's height.
                panel.position = QMCPoint(0, 160 * (p - 1));
                r.panels.push_back(panel);
            }
            // Ten handlers per template: 20,000 in all.
            for (int h = 0; h < 10; ++h) r.handlers.push_back({static_cast<std::int16_t>(1 + h % 10), {}});
            w.AddString("template " + std::to_string(t));
            w.templates.push_back(std::move(r));
        }
        w.Write(p);
        return p;
    }();
    return path;
}

// Must run before any Load, because loading looks up the page data and title state through the
// registered services. The static fake core is built once and lives until the program ends.
void Setup() {
    AssignScriptTypeIds();
    // The core's services answer through the quiet stand-ins of the tests.
    static pwtest::FakeCoreServices core;
    // Lets the written file load whatever version the writer stamps on it.
    SetPageDataVersionCheck(AcceptAnyPageDataVersion);
    QMCService<QMCPageDataService>::Register(&GetScriptPageData());
    QMCService<QMCTitleStateService>::Register(&GetNoTitleState());
}

void BM_ReadFileBytes(benchmark::State& state) {
    const std::string& path = BenchFile();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep the line a vector definition rather
        // than a function declaration. The file is reopened and read whole in each iteration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

void BM_LoadPageData(benchmark::State& state) {
    Setup();
    const std::string& path = BenchFile();
    // The baseline: reading the bytes alone, timed the same way.
    double readSeconds = 0;
    {
        // Averages 20 reads so that a single slow read does not skew the baseline. For example, 20
        // reads taking 40 ms in all give readSeconds = 0.002.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            std::ifstream in(path, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            benchmark::DoNotOptimize(bytes.data());
        }
        readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 20;
    }
    double loadSeconds = 0;
    std::int64_t loads = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QMCPageData data;
        // A result of 0 means the load failed. Breaking out can leave loads at 0, and then the
        // timing counters below are not set.
        if (data.Load(path.c_str()) == 0) {
            state.SkipWithError("the page data did not load");
            break;
        }
        benchmark::DoNotOptimize(data.GetTemplateStore());
        // The time covers building the object and loading the file, but not destroying it. `data`
        // leaves scope after `now()` is taken.
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++loads;
    }
    if (loads > 0) {
        // For example, 120 ms over 40 loads is 3 ms a load. Against a 2 ms read, load_per_read =
        // 1.5.
        const double perLoad = loadSeconds / static_cast<double>(loads);
        state.counters["load_ms"] = perLoad * 1000.0;
        state.counters["read_ms"] = readSeconds * 1000.0;
        // Keeps a zero read time from dividing by zero.
        state.counters["load_per_read"] = readSeconds > 0 ? perLoad / readSeconds : 0;
        state.counters["target_ms"] = 50;
    }
    // The error_code overload of file_size reports failure through `ec` instead of throwing.
    std::error_code ec;
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path, ec)) / 1024.0;
}
BENCHMARK(BM_LoadPageData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
