// Movie playing speed: a 320x240 and a 640x480 clip in a period codec played headless,
// every frame decoded, reduced to the screen's palette and drawn into a
// window, beside FFmpeg decoding the same file to raw RGB frames
// (movie_speed_vs_ffmpeg: the fraction of FFmpeg's frame rate reached).
// The clip is made by ffmpeg when the benchmark runs.
//
// The clock is set to the first millisecond at or after each frame's time,
// so every one of the 60 frames is decoded and drawn (frames_drawn).
//
// Recorded (Release, 8 shared cores under heavy load, --benchmark_repetitions=5,
// medians): our player about 6200 frames a second beside FFmpeg's 10600,
// movie_speed_vs_ffmpeg 0.59 (target 0.5). Before, 2300 beside 11500, 0.21:
// every frame went through a 32-bit RGB conversion and a copy, the 8-bit
// rows through a colour table of the screen's own colours, and every pixel
// through the nearest-colour look-up. Now packed RGB frames are reduced as
// the decoder gives them, only the runs that differ from the last frame are
// reduced again, and rows in the screen's own colours are copied as they are.
// (Earlier records of 0.27 set the clock to the millisecond before a third
// of the frames and so skipped drawing them.)
#include <benchmark/benchmark.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "bench/smallest.h"
#include "platform/movie/movies.h"
#include "platform/screen.h"
#include "platform/windows.h"

namespace {

// The clip of the size being measured (320x240 or 640x480), made once.
int g_Width = 320;
int g_Height = 240;

const std::string& Clip() {
    static std::string paths[2];
    std::string& path = paths[g_Width > 320 ? 1 : 0];
    if (path.empty()) {
        const std::string size = std::to_string(g_Width) + "x" + std::to_string(g_Height);
        std::string p = std::string(PW_BENCH_DIR) + "/bench_movie_" + size + ".mov";
        // The start check plays a few frames: the codec's encoder takes most
        // of a minute over the full clips.
        const char* duration = pwbench::Smallest() ? "0.4" : "4";
        const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + size +
                                ":rate=15:duration=" + duration + " -c:v cinepak '" + p + "'";
        if (std::system(cmd.c_str()) == 0) path = p;
    }
    return path;
}

// A colour cube on the screen, as a title's palette would have.
void CubePalette() {
    auto& pal = plat::GetScreen().palette;
    int i = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                pal[i++] = plat::PALETTEENTRY{static_cast<plat::BYTE>(r * 51), static_cast<plat::BYTE>(g * 51),
                                              static_cast<plat::BYTE>(b * 51), 0};
            }
}

plat::HWND g_Window = nullptr;

plat::LRESULT PlainProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    return plat::DefWindowProcA(h, m, w, l);
}

// Frames per second of our player over the whole clip.
long g_Drawn = 0;  // frames whose drawing changed the movie's area

double PlayOnce(long* frames) {
    using namespace plat;
    std::vector<unsigned char> name(Clip().size() + 1);
    name[0] = static_cast<unsigned char>(Clip().size());
    std::copy(Clip().begin(), Clip().end(), name.begin() + 1);
    FSSpec spec;
    FSMakeFSSpec(0, 0, name.data(), &spec);
    std::int16_t ref = 0;
    OpenMovieFile(&spec, &ref, fsRdPerm);
    Movie m = nullptr;
    NewMovieFromFile(&m, ref, nullptr, nullptr, newMovieActive, nullptr);
    CloseMovieFile(ref);
    if (m == nullptr) return 0;
    SetMovieGWorld(m, GetNativeWindowPort(g_Window), nullptr);
    Rect place{0, 0, static_cast<std::int16_t>(g_Height), static_cast<std::int16_t>(g_Width)};
    MovieController mc = NewMovieController(m, &place, 0);
    *frames = GetMovieFrameCount(m);
    const TimeValue step = GetMovieDuration(m) / *frames;
    // Every run starts the movie at time 0 on the clock.
    headless::SetClock(0);
    Fixed rate = fixed1;
    MCDoAction(mc, mcActionPlay, &rate);
    // A frame counts as drawn when the movie's area on the screen changed.
    auto area = [] {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < g_Height; ++y) {
            const BYTE* row = GetScreen().Row(y);
            for (int x = 0; x < g_Width; ++x) h = (h ^ row[x]) * 1099511628211ull;
        }
        return h;
    };
    // Only the player's work is timed, not the check of the screen.
    long changed = 0;
    double seconds = 0;
    for (long k = 0; k < *frames; ++k) {
        // The first millisecond at or after frame k's time: frame k is due then.
        const TimeScale scale = GetMovieTimeScale(m);
        headless::SetClock(static_cast<DWORD>((k * step * 1000 + scale - 1) / scale));
        const std::uint64_t before = area();
        const auto start = std::chrono::steady_clock::now();
        MoviesTask(m, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (area() != before) ++changed;
    }
    g_Drawn = changed;
    DisposeMovieController(mc);
    DisposeMovie(m);
    return static_cast<double>(*frames) / seconds;
}

// Frames per second of FFmpeg decoding to raw RGB.
double FfmpegOnce() {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, Clip().c_str(), nullptr, nullptr) < 0) return 0;
    avformat_find_stream_info(fmt, nullptr);
    const int vs = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[vs]->codecpar->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[vs]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(dec->width) * dec->height * 3);
    long frames = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                                       nullptr);
            std::uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
            int stride[4] = {frame->width * 3, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            benchmark::DoNotOptimize(rgb.data());
            ++frames;
            av_frame_unref(frame);
        }
    };
    const auto start = std::chrono::steady_clock::now();
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == vs) avcodec_send_packet(dec, pkt);
        av_packet_unref(pkt);
        drain();
    }
    avcodec_send_packet(dec, nullptr);
    drain();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return static_cast<double>(frames) / seconds;
}

void BM_MovieHeadlessVsFfmpeg(benchmark::State& state) {
    g_Width = static_cast<int>(state.range(0));
    g_Height = g_Width * 3 / 4;
    if (Clip().empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    plat::headless::Reset(0);
    CubePalette();
    plat::WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "MovieBench";
    plat::RegisterClassA(&wc);
    g_Window = plat::CreateWindowA("MovieBench", "", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, g_Width, g_Height, nullptr,
                                       nullptr, nullptr, nullptr);
    plat::CreatePortAssociation(g_Window, nullptr, 0);
    plat::InitializeQTML(plat::kInitializeQTMLUseGDIFlag);
    plat::EnterMovies();
    double ours = 0;
    double theirs = 0;
    long frames = 0;
    for (auto _ : state) {
        ours += PlayOnce(&frames);
        theirs += FfmpegOnce();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames_drawn"] = static_cast<double>(g_Drawn);
    state.counters["movie_fps"] = ours / static_cast<double>(state.iterations());
    state.counters["ffmpeg_fps"] = theirs / static_cast<double>(state.iterations());
    state.counters["movie_speed_vs_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
    plat::TerminateQTML();
    plat::headless::Reset(0);
}
// Argument: the clip's width (320x240 and 640x480).
BENCHMARK(BM_MovieHeadlessVsFfmpeg)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(320);
        if (!pwbench::Smallest()) b->Arg(640);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(pwbench::Size(5));

}  // namespace

BENCHMARK_MAIN();
