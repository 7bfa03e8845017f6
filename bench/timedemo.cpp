// The title as a timedemo: pw32 plays the walkthrough replay (or, without
// one, the longest replays of the sample one after another) headless, where
// the replay's waits pass on the virtual clock at once, so the run is as fast
// as the program itself. Counters: the total time, the pages shown (windows
// opened and page changes), the time per page and the same in full-screen
// blits, and the peak resident size of the largest run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/child_run.h"
#include "bench/page_world.h"
#include "bench/smallest.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestReplays = 4;

// Commands in a replay file: its lines that are neither blank nor comments.
std::size_t CommandCount(const fs::path& path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find_first_not_of(" \t\r");
        if (at != std::string::npos && line[at] != '#') ++n;
    }
    return n;
}

std::vector<fs::path> TimedemoReplays() {
    const fs::path walkthrough = pwbench::ReplayDir() / "walkthrough.replay";
    if (fs::exists(walkthrough) && !pwbench::Smallest()) return {walkthrough};
    std::vector<std::pair<std::size_t, fs::path>> all;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(pwbench::ReplayDir(), ec)) {
        if (e.path().extension() == ".replay") all.emplace_back(CommandCount(e.path()), e.path());
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The start check plays the shortest replay alone.
    if (pwbench::Smallest() && !all.empty()) return {all.back().second};
    std::vector<fs::path> out;
    for (std::size_t i = 0; i < all.size() && i < kLongestReplays; ++i) out.push_back(all[i].second);
    return out;
}

void BM_Timedemo(benchmark::State& state) {
    const std::vector<fs::path> replays = TimedemoReplays();
    if (replays.empty()) {
        state.SkipWithError("no replay in the sample folder");
        return;
    }
    const fs::path scratch = fs::temp_directory_path() / "pw_bench_timedemo";
    double seconds = 0;
    double pages = 0;
    double peakKb = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (const fs::path& replay : replays) {
            const pwbench::ChildRun run = pwbench::RunPw32({"--replay", replay.string()}, scratch);
            if (run.exitCode != 0) {
                state.SkipWithError(("pw32 failed on " + replay.filename().string() + ": " + run.lastLines).c_str());
                return;
            }
            iteration += run.seconds;
            pages += run.pagesShown;
            peakKb = std::max(peakKb, static_cast<double>(run.peakRssKb));
        }
        state.SetIterationTime(iteration);
        seconds += iteration;
    }
    const double blit = pwbench::FullScreenBlitSeconds(200);
    const double runs = static_cast<double>(state.iterations());
    state.counters["replays"] = static_cast<double>(replays.size());
    state.counters["total_s"] = seconds / runs;
    state.counters["pages_shown"] = pages / runs;
    state.counters["ms_per_page"] = pages > 0 ? seconds * 1000.0 / pages : 0;
    state.counters["blits_per_page"] = pages > 0 && blit > 0 ? seconds / pages / blit : 0;
    state.counters["peak_rss_mb"] = peakKb / 1024.0;
}
BENCHMARK(BM_Timedemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_FullScreenBlit(benchmark::State& state) { pwbench::FullScreenBlit(state); }
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
