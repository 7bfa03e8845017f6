// Sound decoding speed:
//  - BM_AdpcmVsFfmpeg: our Microsoft ADPCM block decoder beside FFmpeg's own
//    (libavcodec's adpcm_ms) on the same blocks, made by FFmpeg's encoder from
//    ten seconds of a mixed tone and noise, mono (arg 1) and stereo (arg 2).
//    adpcm_speed_vs_ffmpeg > 1 means ours is faster. The two decodes are
//    compared first; a difference skips the benchmark.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/smallest.h"
#include "platform/adpcm.h"

namespace {

// The encoder and both decoders use this same sample rate.
constexpr int kRate = 22050;
// Bytes per block, shared by the encoder and both decoders. In the Microsoft ADPCM layout that
// makes 2 + (1024 - 7) * 2 = 2036 samples a block in mono, and 2 + (1024 - 14) = 1012 a channel in
// stereo.
constexpr int kBlockAlign = 1024;
// Ten seconds for a timing, one for the start check.
const int kSeconds = static_cast<int>(pwbench::Size(10));

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Newer libavutil describes channels with ch_layout; older ones use the channels and
// channel_layout fields. The preprocessor test picks between the two.
void SetChannels(AVCodecContext* c, int channels) {
#if LIBAVUTIL_VERSION_MAJOR >= 57 && defined(AV_CHANNEL_LAYOUT_MONO)
    av_channel_layout_default(&c->ch_layout, channels);
#else
    c->channels = channels;
    c->channel_layout = channels == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO;
#endif
}

// Blocks of FFmpeg's encoder for the signal; empty when it is not there.
std::vector<std::vector<std::uint8_t>> EncodeBlocks(int channels) {
    std::vector<std::vector<std::uint8_t>> blocks;
    // The encoder may be missing from the FFmpeg build. An empty result then tells the benchmark
    // to skip.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_MS);
    AVCodecContext* c = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (c == nullptr) return blocks;
    c->sample_rate = kRate;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    SetChannels(c, channels);
    c->block_align = kBlockAlign;
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return blocks;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // A fixed seed makes the noise, and so the blocks, the same in every run and for both the mono
    // and the stereo case.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-2000, 2000);
    // t counts samples per channel across frames, so the sine waves continue without a jump from
    // one frame to the next.
    long t = 0;
    // Steps by whole frames until the ten seconds are covered. For example, with 2036-sample mono
    // frames, 220,500 samples take 109 frames, since 108 frames hold only 219,888.
    for (long done = 0; done < static_cast<long>(kRate) * kSeconds; done += c->frame_size) {
        frame->nb_samples = c->frame_size;
        frame->format = AV_SAMPLE_FMT_S16;
#if LIBAVUTIL_VERSION_MAJOR >= 57 && defined(AV_CHANNEL_LAYOUT_MONO)
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
#else
        frame->channels = channels;
        frame->channel_layout = c->channel_layout;
#endif
        if (av_frame_get_buffer(frame, 0) < 0) break;
        auto* s = reinterpret_cast<std::int16_t*>(frame->data[0]);
        for (int i = 0; i < c->frame_size; ++i, ++t) {
            // The two tones peak at 9000 + 5000 = 14000, and the noise adds at most 2000. The
            // result stays well inside the int16 range before the cast.
            const double tone = 9000 * std::sin(t * 2 * M_PI * 440 / kRate) + 5000 * std::sin(t * 2 * M_PI * 1750 / kRate);
            // Writes the same sample to every channel, interleaved as S16 expects.
            for (int ch = 0; ch < channels; ++ch) s[i * channels + ch] = static_cast<std::int16_t>(tone + noise(random));
        }
        if (avcodec_send_frame(c, frame) < 0) break;
        while (avcodec_receive_packet(c, packet) >= 0) {
            // FFmpeg's decoder may read a little past the end: the padding is zero.
            const std::size_t size = packet->size > 0 ? static_cast<std::size_t>(packet->size) : 0;
            // The buffer is allocated with zeroed padding and then shrunk to the packet's size.
            // resize keeps the zeroed bytes in the allocation, so the FFmpeg decoder can read past
            // size() into them.
            std::vector<std::uint8_t> block(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            if (size > 0) std::memcpy(block.data(), packet->data, size);
            block.resize(size);
            blocks.push_back(std::move(block));
            av_packet_unref(packet);
        }
        // Releases the frame's buffer so the next av_frame_get_buffer allocates a fresh one.
        av_frame_unref(frame);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return blocks;
}

// FFmpeg's decoder, one packet a block; the samples interleaved.
class FfmpegAdpcm {
public:
    // m_Ok stays false if any step fails. Callers must check Ok() before Decode, which uses
    // m_Packet and m_Frame unguarded.
    explicit FfmpegAdpcm(int channels) : m_Channels(channels) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_MS);
        m_Context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (m_Context == nullptr) return;
        m_Context->sample_rate = kRate;
        SetChannels(m_Context, channels);
        m_Context->block_align = kBlockAlign;
        if (avcodec_open2(m_Context, codec, nullptr) < 0) return;
        m_Packet = av_packet_alloc();
        m_Frame = av_frame_alloc();
        m_Ok = m_Packet != nullptr && m_Frame != nullptr;
    }
    // FFmpeg's free functions take the pointer's address and accept null, so this also works after
    // a constructor that stopped partway.
    ~FfmpegAdpcm() {
        av_frame_free(&m_Frame);
        av_packet_free(&m_Packet);
        avcodec_free_context(&m_Context);
    }
    FfmpegAdpcm(const FfmpegAdpcm&) = delete;
    FfmpegAdpcm& operator=(const FfmpegAdpcm&) = delete;
    bool Ok() const { return m_Ok; }
    // Decodes one block into out (interleaved); the samples per channel, 0 on failure.
    int Decode(std::vector<std::uint8_t>& block, std::int16_t* out) {
        // The packet points straight at the block's bytes. The zero padding past size() comes from
        // EncodeBlocks.
        m_Packet->data = block.data();
        m_Packet->size = static_cast<int>(block.size());
        if (avcodec_send_packet(m_Context, m_Packet) < 0 || avcodec_receive_frame(m_Context, m_Frame) < 0) return 0;
        const int n = m_Frame->nb_samples;
        if (out != nullptr) {
            // The decoder may output planar stereo, which is interleaved here by hand. Every other
            // case is copied as it is, for example 2036 * 1 * 2 = 4072 bytes for a mono block.
            if (m_Frame->format == AV_SAMPLE_FMT_S16P && m_Channels == 2) {
                const auto* l = reinterpret_cast<const std::int16_t*>(m_Frame->data[0]);
                const auto* r = reinterpret_cast<const std::int16_t*>(m_Frame->data[1]);
                for (int i = 0; i < n; ++i) {
                    out[2 * i] = l[i];
                    out[2 * i + 1] = r[i];
                }
            } else {
                std::memcpy(out, m_Frame->data[0], static_cast<std::size_t>(n) * m_Channels * 2);
            }
        }
        av_frame_unref(m_Frame);
        return n;
    }

private:
    int m_Channels;
    AVCodecContext* m_Context = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;
    bool m_Ok = false;
};

void BM_AdpcmVsFfmpeg(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    std::vector<std::vector<std::uint8_t>> blocks = EncodeBlocks(channels);
    FfmpegAdpcm peer(channels);
    if (blocks.empty() || !peer.Ok()) {
        state.SkipWithError("FFmpeg's Microsoft ADPCM codec is not available");
        return;
    }
    // The output buffers get twice the samples of one block as headroom for both decoders.
    const std::size_t perBlock = plat::adpcm::SamplesInBlock(kBlockAlign, channels);
    std::vector<std::int16_t> ours(perBlock * 2);
    std::vector<std::int16_t> theirs(perBlock * 2);
    // Checks that the two decoders agree before anything is timed. A different sample count or
    // differing bytes skips the benchmark.
    for (auto& b : blocks) {
        const std::size_t n = plat::adpcm::DecodeBlock(b, channels, 0, ours.data());
        if (static_cast<int>(n) != peer.Decode(b, theirs.data()) ||
            std::memcmp(ours.data(), theirs.data(), n * channels * 2) != 0) {
            state.SkipWithError("decoders disagree");
            return;
        }
    }
    double oursTime = 0;
    double theirTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // ClobberMemory makes the decoded samples count as written before t1 is taken.
        for (auto& b : blocks) benchmark::DoNotOptimize(plat::adpcm::DecodeBlock(b, channels, 0, ours.data()));
        benchmark::ClobberMemory();
        auto t1 = std::chrono::steady_clock::now();
        // A null output skips the copy into the caller's buffer, so only FFmpeg's own decoding is
        // timed.
        for (auto& b : blocks) benchmark::DoNotOptimize(peer.Decode(b, nullptr));
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        oursTime += Seconds(t1 - t0);
        theirTime += Seconds(t2 - t1);
    }
    state.counters["adpcm_ms"] = benchmark::Counter(oursTime * 1e3 / state.iterations());
    state.counters["ffmpeg_ms"] = benchmark::Counter(theirTime * 1e3 / state.iterations());
    // For example, 12 ms for FFmpeg against 8 ms for ours gives 1.5.
    state.counters["adpcm_speed_vs_ffmpeg"] = theirTime / oursTime;
    state.counters["seconds_of_sound"] = kSeconds;
}
BENCHMARK(BM_AdpcmVsFfmpeg)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
