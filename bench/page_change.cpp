// A page change of a 50-object page with transitions off: CHANGEPAGE reads
// the page from the page data, creates its panel and objects, composes the
// panel's slate and blits it to the main window. Beside it, one full-screen
// 640x480 blit from an off-screen canvas to the window. The counter
// blits_per_change is the page change's time in full-screen blits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/page_world.h"
#include "stage/QMCPageActions.h"

namespace {

void BM_PageChange50Objects(benchmark::State& state) {
    pwbench::GetPageWorld();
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

void BM_FullScreenBlit(benchmark::State& state) { pwbench::FullScreenBlit(state); }
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
