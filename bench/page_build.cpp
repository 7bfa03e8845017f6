// Page building against the number of objects on the page: a page change
// with transitions off into a page of 200, 400 and 800 objects (reading
// the page, creating and Z-sorting its objects, composing and blitting
// its slate). Only the change into the page is timed; the change back to
// the 50-object page 1 is not. The counter us_per_object stays level when
// building grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/page_world.h"
#include "stage/QMCPageActions.h"

namespace {

bool ChangeTo(int page) {
    QMCChangePageAction change;
    change.SetTarget(static_cast<std::uint32_t>(page), -1);
    return change.Execute() != 0;
}

void BM_PageBuild(benchmark::State& state) {
    pwbench::GetPageWorld();
    const int objects = static_cast<int>(state.range(0));
    const int page = pwbench::detail::ManyObjectPageId(objects);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool built = ChangeTo(page);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(took);
        seconds += took;
        if (!built || !ChangeTo(1)) state.SkipWithError("page change failed");
    }
    const double changes = static_cast<double>(state.iterations());
    state.counters["us_per_object"] = benchmark::Counter(seconds * 1e6 / (changes * objects));
}
BENCHMARK(BM_PageBuild)->Arg(200)->Arg(400)->Arg(800)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
