// A full-screen 640x480 8-bit blit between two off-screen DIB sections beside
// a memcpy of the same bytes, and the blit pw32 makes most: a page's
// off-screen canvas (a top-down section, the format the off-screen calls
// recommend) copied to the main window. The counter speed_vs_memcpy is
// memcpy time over blit time (1.0 = as fast as memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/page_world.h"
#include "platform/gdi.h"
#include "platform/screen.h"

using namespace plat;

namespace {

struct Surface {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    explicit Surface(bool topDown) {
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD c[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = kScreenWidth;
        info.h.biHeight = topDown ? -kScreenHeight : kScreenHeight;
        info.h.biPlanes = 1;
        info.h.biBitCount = 8;
        for (int i = 0; i < 256; ++i) info.c[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bm = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(dc, bm);
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) bits[i] = static_cast<BYTE>(i * 7);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

// Times blit() against a memcpy of the same bytes on every iteration; the
// blit's time is the iteration's, and speed_vs_memcpy is memcpy time over
// blit time (1.0 = as fast as memcpy).
template <typename Blit>
void TimeAgainstMemcpy(benchmark::State& state, Blit blit, BYTE* to, const BYTE* from, std::size_t bytes) {
    double blitSeconds = 0, copySeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        blit();
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        std::memcpy(to, from, bytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        blitSeconds += seconds;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(to);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["speed_vs_memcpy"] = blitSeconds > 0 ? copySeconds / blitSeconds : 0;
}

void BM_Blit640x480(benchmark::State& state) {
    Surface src(true), dst(state.range(0) != 0);
    const std::size_t bytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
    TimeAgainstMemcpy(
        state, [&] { BitBlt(dst.dc, 0, 0, kScreenWidth, kScreenHeight, src.dc, 0, 0, SRCCOPY); }, dst.bits, src.bits,
        bytes);
    // The blit must have copied every row (the last row of a bottom-up
    // destination is its first in memory).
    BitBlt(dst.dc, 0, 0, kScreenWidth, kScreenHeight, src.dc, 0, 0, SRCCOPY);
    const BYTE* lastRow = dst.bits + (state.range(0) ? (kScreenHeight - 1) * kScreenWidth : 0);
    if (std::memcmp(lastRow, src.bits + (kScreenHeight - 1) * kScreenWidth, kScreenWidth) != 0) {
        state.SkipWithError("blit did not copy the pixels");
    }
}
// Argument: 1 top-down destination, 0 bottom-up (rows walked the other way).
BENCHMARK(BM_Blit640x480)->Arg(1)->Arg(0)->UseManualTime();

// The main window's canvas from a 640x480 canvas through the canvas layer,
// as a page is shown; memcpy copies the window's pixels on the screen.
void BM_CanvasToMainWindow(benchmark::State& state) {
    pwbench::GetPageWorld();
    pwbench::detail::BlitPair pair;
    if (!pair.Blit()) {
        state.SkipWithError("the blit drew nothing");
        return;
    }
    plat::RECT client{};
    plat::GetClientRect(pwbench::GetPageWorld().main, &client);
    const std::size_t bytes = static_cast<std::size_t>(client.right - client.left) * (client.bottom - client.top);
    std::vector<BYTE> from(bytes, 7);
    BYTE* to = plat::GetScreen().pixels.data();
    TimeAgainstMemcpy(state, [&] { pair.Blit(); }, to, from.data(), bytes);
}
BENCHMARK(BM_CanvasToMainWindow)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
