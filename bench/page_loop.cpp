// Ten thousand page changes with the leak checker on: pw32, built with
// LeakSanitizer (PW_LEAK_CHECK), plays a replay that presses the Next button
// of the sample's demo pages over and over, headless, where the replay's
// waits pass at once. Its resident size is read after 1,000 and after
// 10,000 page changes. The program exits with 1 when pw32 fails (the leak
// checker's report at its exit fails it), when it makes fewer changes than
// asked, or when its resident size grew between the two readings by more
// than a small margin: a page, panel or picture kept past its page would
// add up to many megabytes over 9,000 changes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/child_run.h"
#include "bench/smallest.h"

namespace {

namespace fs = std::filesystem;

const int kFirstReading = static_cast<int>(pwbench::Size(1000, 5));
const int kChanges = static_cast<int>(pwbench::Size(10000, 10));
// More changes than are read: the child runs ahead of the lines read from
// it, and must still be changing pages when the last reading is taken.
const int kSpareChanges = static_cast<int>(pwbench::Size(300, 5));
// The growth allowed from the first reading to the last.
constexpr long kMarginKb = 2048;

bool g_Failed = false;

// The demo pages' Next button, at the same place on every page of the
// cycle, each press a page change with its transition.
fs::path WriteLoopReplay() {
    const fs::path replay = fs::temp_directory_path() / "pw_bench_page_loop.replay";
    std::ofstream out(replay);
    out << "wait 800\n";
    for (int i = 0; i < kChanges + kSpareChanges; ++i) out << "click 575 405\nwait 500\n";
    out << "quit\n";
    return replay;
}

void Fail(benchmark::State& state, const std::string& why) {
    std::fprintf(stderr, "bench_page_loop: %s\n", why.c_str());
    state.SkipWithError(why.c_str());
    g_Failed = true;
}

void BM_TenThousandPageChanges(benchmark::State& state) {
    const fs::path replay = WriteLoopReplay();
    const fs::path scratch = fs::temp_directory_path() / "pw_bench_page_loop";
    for (auto _ : state) {
        long firstKb = 0;
        long lastKb = 0;
        const pwbench::ChildRun run =
            pwbench::RunPw32({"--replay", replay.string()}, scratch, [&](const pwbench::ChildRun& now, pid_t pid) {
                if (now.changesDone == kFirstReading) firstKb = pwbench::ResidentKb(pid);
                if (now.changesDone == kChanges) lastKb = pwbench::ResidentKb(pid);
            });
        state.SetIterationTime(run.seconds);
        std::printf("resident size after %d page changes: %.1f MB\n", kFirstReading, firstKb / 1024.0);
        std::printf("resident size after %d page changes: %.1f MB\n", kChanges, lastKb / 1024.0);
        state.counters["changes"] = run.changesDone;
        state.counters["ms_per_change"] = run.changesDone > 0 ? run.seconds * 1000.0 / run.changesDone : 0;
        state.counters["rss_1000_mb"] = firstKb / 1024.0;
        state.counters["rss_10000_mb"] = lastKb / 1024.0;
        if (run.exitCode != 0) {
            Fail(state, "pw32 ended with " + std::to_string(run.exitCode) + ":\n" + run.lastLines);
        } else if (run.changesDone < kChanges + kSpareChanges) {
            Fail(state, "pw32 made " + std::to_string(run.changesDone) + " page changes of " +
                            std::to_string(kChanges + kSpareChanges) + ":\n" + run.lastLines);
        } else if (firstKb == 0 || lastKb == 0) {
            Fail(state, "the resident size of pw32 could not be read");
        } else if (lastKb - firstKb > kMarginKb && !pwbench::Smallest()) {
            // (A start check's few changes say nothing of growth.)
            Fail(state, "the resident size grew by " + std::to_string(lastKb - firstKb) + " kB over " +
                            std::to_string(kChanges - kFirstReading) + " page changes");
        }
    }
}
BENCHMARK(BM_TenThousandPageChanges)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_Failed ? 1 : 0;
}
