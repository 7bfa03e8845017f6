// Picture decoding speed, each as a ratio measured in the same run:
//  - GIF: our decoder beside giflib's DGifSlurp on the same files
//    (gif_speed_vs_giflib > 1 means ours is faster);
//  - RLE8: DecodeRle8 beside memcpy of the same decoded bytes
//    (rle8_speed_vs_memcpy: the fraction of memcpy's speed reached), and
//    beside FFmpeg's Microsoft RLE decoder (libavcodec) on the same frames
//    (rle8_speed_vs_ffmpeg > 1 means ours is faster).
// Pictures: 0 flat blocks 40 pixels wide, 1 a noisy gradient (short runs
// and literals of a few pixels, RLE8's worst case), 2 noise (literal runs),
// 3 a poster of long flat spans, 4 a title screen: a banded backdrop of
// full-width flat rows, a panel with three lines of lettering (runs of 2
// to 20 pixels), a round button and a small photograph inset (short runs
// and literals).
// Picture 4 is the realistic one for the RLE8 comparison; 1 is its worst
// case.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/QMCGifDecoder.h"
#include "graphics/QMCImageSurface.h"
#include "graphics/QMCRunLength.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A title screen: large flat areas with detail of mixed run lengths.
Bytes MakeTitlePicture() {
    Bytes p(kWidth * kHeight);
    std::mt19937 rng(7);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Backdrop: flat bands 16 lines high.
            auto v = static_cast<std::uint8_t>(16 + y / 16);
            // Photograph inset, top right: a noisy gradient.
            if (x >= 440 && x < 600 && y >= 40 && y < 160)
                v = static_cast<std::uint8_t>(64 + (x - 400) / 6 + (y - 40) / 8 + (rng() % 4 == 0 ? 1 : 0));
            // Round button, top left.
            const int bx = x - 140, by = y - 110;
            if (bx * bx + by * by < 70 * 70) v = static_cast<std::uint8_t>(bx * bx + by * by < 60 * 60 ? 200 : 201);
            // Panel with three lines of lettering, bottom.
            if (x >= 40 && x < 600 && y >= 330 && y < 430) {
                v = 230;
                const int line = (y - 344) / 26, inLine = (y - 344) % 26;
                if (y >= 344 && line < 3 && inLine < 14 && x >= 80 && x < 560 - 60 * line) {
                    // Letters 4 to 14 pixels wide, strokes varying per line.
                    const unsigned h = static_cast<unsigned>((x / 7) * 2654435761u ^ (inLine / 3) * 40503u ^ line);
                    if ((h >> 7) % 3 != 0 && (x % 7) < 2 + static_cast<int>((h >> 11) % 5)) v = 1;
                }
            }
            p[y * kWidth + x] = v;
        }
    return p;
}

// A picture with the mix the title's pictures have: flat areas, gradients
// and noisy detail.
Bytes MakePicture(int kind) {
    if (kind == 4) return MakeTitlePicture();
    Bytes p(kWidth * kHeight);
    std::mt19937 rng(42 + kind);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t v;
            if (kind == 0)
                v = static_cast<std::uint8_t>(((x / 40) + (y / 30)) * 9);  // flat blocks
            else if (kind == 1)
                v = static_cast<std::uint8_t>((x + y) / 5 + (rng() % 3));  // noisy gradient
            else if (kind == 3)
                v = static_cast<std::uint8_t>((y / 48) * 16 + ((x % 211) < 200 ? 1 : x % 7));  // poster: long spans
            else
                v = static_cast<std::uint8_t>(rng());  // noise
            p[y * kWidth + x] = v;
        }
    return p;
}

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Encodes the picture with giflib, so both decoders read a file neither wrote.
Bytes EncodeGif(const Bytes& pixels) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                                static_cast<GifByteType>(i * 3)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    Bytes line(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(line.data(), pixels.data() + y * kWidth, kWidth);
        EGifPutLine(gif, line.data(), kWidth);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

struct MemoryReader {
    const Bytes* data;
    std::size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(length, r->data->size() - r->pos);
    std::memcpy(buffer, r->data->data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

std::uint8_t DecodeWithGiflib(const Bytes& file) {
    MemoryReader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    std::uint8_t probe = 0;
    if (gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) probe = gif->SavedImages[0].RasterBits[kWidth + 1];
    if (gif) DGifCloseFile(gif, &error);
    return probe;
}

std::uint8_t DecodeWithOurs(const Bytes& file) {
    QMCGifMemoryInput in(file.data(), file.size());
    QMCBufferSurfaceMaker maker;
    int status = 0;
    DecodeGifImage(in, maker, status);
    return maker.Bits() ? maker.Bits()[maker.Stride() + 1] : 0;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_GifDecodeVsGiflib(benchmark::State& state) {
    const Bytes file = EncodeGif(MakePicture(static_cast<int>(state.range(0))));
    if (DecodeWithOurs(file) != DecodeWithGiflib(file)) state.SkipWithError("decoders disagree");
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeWithOurs(file));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeWithGiflib(file));
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    state.counters["ours_ms"] = benchmark::Counter(ours * 1000 / state.iterations());
    state.counters["giflib_ms"] = benchmark::Counter(theirs * 1000 / state.iterations());
    state.counters["gif_speed_vs_giflib"] = theirs / ours;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_GifDecodeVsGiflib)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// RLE8 encoding of the picture (runs of 3 or more, literals otherwise).
Bytes EncodeRle8(const Bytes& pixels) {
    Bytes out;
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = pixels.data() + y * kWidth;
        int x = 0;
        while (x < kWidth) {
            int run = 1;
            while (x + run < kWidth && run < 255 && row[x + run] == row[x]) ++run;
            if (run >= 3) {
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            int lit = 0;
            while (x + lit < kWidth && lit < 255) {
                if (x + lit + 2 < kWidth && row[x + lit] == row[x + lit + 1] && row[x + lit] == row[x + lit + 2])
                    break;
                ++lit;
            }
            if (lit < 3) {
                for (int i = 0; i < lit; ++i) {
                    out.push_back(1);
                    out.push_back(row[x + i]);
                }
            } else {
                out.push_back(0);
                out.push_back(static_cast<std::uint8_t>(lit));
                out.insert(out.end(), row + x, row + x + lit);
                if (lit & 1) out.push_back(0);
            }
            x += lit;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

void BM_Rle8VsMemcpy(benchmark::State& state) {
    const Bytes pixels = MakePicture(static_cast<int>(state.range(0)));
    const Bytes rle = EncodeRle8(pixels);
    const std::uint32_t imageSize = kWidth * kHeight;
    Bytes decoded(imageSize), copy(imageSize);
    DecodeRle8(decoded.data(), kWidth, kHeight, rle.data(), rle.size(), imageSize, 0);
    if (decoded != pixels) state.SkipWithError("RLE8 round trip differs");
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DecodeRle8(decoded.data(), kWidth, kHeight, rle.data(), rle.size(), imageSize, 0);
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), pixels.data(), imageSize);
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        plain += Seconds(t2 - t1);
    }
    state.counters["rle8_us"] = benchmark::Counter(ours * 1e6 / state.iterations());
    state.counters["memcpy_us"] = benchmark::Counter(plain * 1e6 / state.iterations());
    state.counters["rle8_speed_vs_memcpy"] = plain / ours;
    state.counters["rle_bytes"] = static_cast<double>(rle.size());
}
// 4: the realistic title screen; 1: the worst case.
BENCHMARK(BM_Rle8VsMemcpy)->Arg(4)->Arg(1)->Arg(0)->Arg(2)->Arg(3);

// FFmpeg's Microsoft RLE decoder, set up once for 8-bit frames of the
// picture's size; each Decode sends the packet and takes the frame back.
class FfmpegMsrle {
public:
    explicit FfmpegMsrle(const Bytes& rle) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MSRLE);
        m_Context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (m_Context == nullptr) return;
        m_Context->width = kWidth;
        m_Context->height = kHeight;
        m_Context->bits_per_coded_sample = 8;
        if (avcodec_open2(m_Context, codec, nullptr) < 0) return;
        m_Packet = av_packet_alloc();
        m_Frame = av_frame_alloc();
        if (m_Packet == nullptr || m_Frame == nullptr || av_new_packet(m_Packet, static_cast<int>(rle.size())) < 0)
            return;
        std::memcpy(m_Packet->data, rle.data(), rle.size());
        m_Packet->flags |= AV_PKT_FLAG_KEY;
        m_Ok = true;
    }
    ~FfmpegMsrle() {
        av_frame_free(&m_Frame);
        av_packet_free(&m_Packet);
        avcodec_free_context(&m_Context);
    }
    FfmpegMsrle(const FfmpegMsrle&) = delete;
    FfmpegMsrle& operator=(const FfmpegMsrle&) = delete;
    bool Ok() const { return m_Ok; }
    // Decodes the frame; false on failure. Its picture stays in Frame()
    // until the next call.
    bool Decode() {
        av_frame_unref(m_Frame);
        return avcodec_send_packet(m_Context, m_Packet) >= 0 && avcodec_receive_frame(m_Context, m_Frame) >= 0;
    }
    const AVFrame* Frame() const { return m_Frame; }

private:
    AVCodecContext* m_Context = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;
    bool m_Ok = false;
};

void BM_Rle8VsFfmpeg(benchmark::State& state) {
    const Bytes pixels = MakePicture(static_cast<int>(state.range(0)));
    const Bytes rle = EncodeRle8(pixels);
    const std::uint32_t imageSize = kWidth * kHeight;
    Bytes decoded(imageSize);
    FfmpegMsrle peer(rle);
    if (!peer.Ok() || !peer.Decode()) {
        state.SkipWithError("FFmpeg's Microsoft RLE decoder is not available");
        return;
    }
    // Both decode the same picture: FFmpeg's frame is top-down, ours (the
    // file's bottom-up order) has the first coded line first.
    DecodeRle8(decoded.data(), kWidth, kHeight, rle.data(), rle.size(), imageSize, 0);
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(decoded.data() + y * kWidth,
                        peer.Frame()->data[0] + static_cast<std::ptrdiff_t>(kHeight - 1 - y) * peer.Frame()->linesize[0],
                        kWidth) != 0) {
            state.SkipWithError("decoders disagree");
            return;
        }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DecodeRle8(decoded.data(), kWidth, kHeight, rle.data(), rle.size(), imageSize, 0);
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(peer.Decode());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    state.counters["rle8_us"] = benchmark::Counter(ours * 1e6 / state.iterations());
    state.counters["ffmpeg_us"] = benchmark::Counter(theirs * 1e6 / state.iterations());
    state.counters["rle8_speed_vs_ffmpeg"] = theirs / ours;
}
// 4: the realistic title screen; 0 and 3: the flat ones; 1: the worst case.
BENCHMARK(BM_Rle8VsFfmpeg)->Arg(4)->Arg(0)->Arg(3)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
