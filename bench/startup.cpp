// Start-up: the time from pw32's process start to its first page shown (the
// first page window open, headless, on the sample title), beside the time to
// read the sample's page data file alone in this process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/QMCPageData.h"
#include "app/QMCTitleStateService.h"
#include "bench/child_run.h"
#include "bench/smallest.h"
#include "core/QMCService.h"
#include "tests/support/FakeCoreServices.h"
#include "title/services.h"

namespace {

namespace fs = std::filesystem;

void BM_StartupToFirstPage(benchmark::State& state) {
    const fs::path scratch = fs::temp_directory_path() / "pw_bench_startup";
    const fs::path replay = fs::temp_directory_path() / "pw_bench_startup.replay";
    {
        std::ofstream out(replay);
        out << "quit\n";
    }
    double exitSeconds = 0;
    for (auto _ : state) {
        const pwbench::ChildRun run = pwbench::RunPw32({"--replay", replay.string()}, scratch);
        if (run.exitCode != 0 || run.firstPageSeconds < 0) {
            state.SkipWithError(("pw32 showed no page: " + run.lastLines).c_str());
            return;
        }
        state.SetIterationTime(run.firstPageSeconds);
        exitSeconds += run.seconds;
    }
    state.counters["start_to_exit_ms"] = exitSeconds * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartupToFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(pwbench::Size(10));

// The page data as pw32 reads it at start-up, with every class of the
// program registered; the title state's block is skipped.
void BM_ReadSamplePageData(benchmark::State& state) {
    static pwtest::FakeCoreServices core;
    static const bool installed = [] {
        InstallProgramServices();
        return true;
    }();
    (void)installed;
    const QMCServiceScope<QMCTitleStateService> noState(GetNoTitleState());
    const QMCVersionCheckScope anyVersion(AcceptAnyPageDataVersion);
    const std::string file = (pwbench::SampleDir() / "pw32.png").string();
    for (auto _ : state) {
        QMCPageData data;
        if (data.Load(file.c_str()) != 1) {
            state.SkipWithError(("cannot read " + file).c_str());
            return;
        }
    }
    state.counters["file_kb"] = static_cast<double>(fs::file_size(file)) / 1024.0;
}
BENCHMARK(BM_ReadSamplePageData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
