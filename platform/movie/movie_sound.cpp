/*
 * Plays a movie's sound by decoding it with its own file reader and converting it to 16-bit PCM of
 * one or two channels at the track's own rate. Init opens the track and the converter; Start stops
 * any playing, opens the wave device on first use, seeks and queues buffers; Feed is then called
 * repeatedly and refills each buffer the device has handed back. Samples pass from Decode through
 * pending_ into the four buffers, and Stop resets the device and drops pending samples.
 */
#include "platform/movie/movie_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <vector>

#include "platform/debug.h"
#include "platform/movie/av_library.h"
#include "platform/waveout.h"

namespace plat {

namespace {

// Buffers of a tenth of a second, a few queued ahead.
constexpr int kBuffers = 4;
constexpr int kBufferMs = 100;

class DecodedTrack : public MovieSound {
public:
    // The device is closed before the decoder state it was fed from is freed.
    ~DecodedTrack() override {
        Close();
        Av().swr_free(&resampler_);
        Av().avcodec_free_context(&decoder_);
        Av().avformat_close_input(&format_);
        Av().av_packet_free(&packet_);
        Av().av_frame_free(&frame_);
    }

    bool Init(const std::string& path, TimeScale scale) {
        scale_ = scale;
        if (Av().avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
        if (Av().avformat_find_stream_info(format_, nullptr) < 0) return false;
        stream_ = Av().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream_ < 0) return false;
        AVStream* st = format_->streams[stream_];
        const AVCodec* codec = Av().avcodec_find_decoder(st->codecpar->codec_id);
        if (codec == nullptr) return debug::Fail(debug::Channel::Media, "movie sound: no decoder");
        decoder_ = Av().avcodec_alloc_context3(codec);
        packet_ = Av().av_packet_alloc();
        frame_ = Av().av_frame_alloc();
        if (decoder_ == nullptr || packet_ == nullptr || frame_ == nullptr) return false;
        if (Av().avcodec_parameters_to_context(decoder_, st->codecpar) < 0 || Av().avcodec_open2(decoder_, codec, nullptr) < 0) {
            return debug::Fail(debug::Channel::Media, "movie sound: the decoder did not open");
        }
        const int channels = decoder_->ch_layout.nb_channels;
        rate_ = decoder_->sample_rate;
        if (channels <= 0 || rate_ < 1000 || rate_ > 192000) {
            return debug::Fail(debug::Channel::Media, "movie sound: %d channels at %d Hz refused", channels, rate_);
        }
        // More than two channels are mixed down to stereo by the converter; one stays mono.
        channels_ = channels >= 2 ? 2 : 1;
        AVChannelLayout out;
        Av().av_channel_layout_default(&out, channels_);
        // Input and output rates are the same: only the sample format and channel layout change.
        if (Av().swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, rate_, &decoder_->ch_layout,
                                decoder_->sample_fmt, rate_, 0, nullptr) < 0 ||
            Av().swr_init(resampler_) < 0) {
            return debug::Fail(debug::Channel::Media, "movie sound: no sample conversion");
        }
        return true;
    }

    void Start(TimeValue time, Fixed rate) override {
        Stop();
        // Stop runs first, so any other rate leaves the sound silent rather than still playing.
        if (rate != fixed1) return;  // only the normal rate is heard
        if (!OpenDevice()) return;
        Seek(time);
        playing_ = true;
        Feed();
    }

    void Stop() override {
        playing_ = false;
        // Reset hands every queued buffer back, so Feed may fill them all again.
        if (device_ != nullptr) waveOutReset(device_);
        pending_.clear();
    }

    void Feed() override {
        if (!playing_ || device_ == nullptr) return;
        for (auto& b : buffers_) {
            // A buffer still queued is being played; the others, never sent or handed back, are
            // filled and sent.
            if ((b.header.dwFlags & WHDR_INQUEUE) != 0) continue;
            // When nothing is left to decode, the remaining buffers stay unsent.
            if (!Fill(b)) return;
            if (waveOutWrite(device_, &b.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                PW_DEBUG(Media, "movie sound: the device refused a buffer");
                playing_ = false;
                return;
            }
        }
    }

private:
    struct Buffer {
        std::vector<char> bytes;
        WAVEHDR header;
    };

    bool OpenDevice() {
        if (device_ != nullptr) return true;
        WAVEFORMATEX f;
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = static_cast<WORD>(channels_);
        f.nSamplesPerSec = static_cast<DWORD>(rate_);
        f.wBitsPerSample = 16;
        f.nBlockAlign = static_cast<WORD>(channels_ * 2);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        // A failed open leaves device_ null, so a later Start tries again.
        if (waveOutOpen(&device_, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            device_ = nullptr;
            return debug::Fail(debug::Channel::Media, "movie sound: no wave device for %d Hz", rate_);
        }
        // A tenth of a second: at 22050 Hz stereo, 22050 × 4 × 100 / 1000 = 8820 bytes.
        const std::size_t size = static_cast<std::size_t>(rate_) * f.nBlockAlign * kBufferMs / 1000;
        for (auto& b : buffers_) {
            b.bytes.assign(size, 0);
            b.header = WAVEHDR{};
            b.header.lpData = b.bytes.data();
            b.header.dwBufferLength = static_cast<DWORD>(size);
            // Headers are prepared once, for as long as the device is open, and unprepared in
            // Close.
            waveOutPrepareHeader(device_, &b.header, sizeof(WAVEHDR));
        }
        return true;
    }

    void Close() {
        if (device_ == nullptr) return;
        // Reset first returns the queued buffers, so their headers can be unprepared.
        waveOutReset(device_);
        for (auto& b : buffers_) waveOutUnprepareHeader(device_, &b.header, sizeof(WAVEHDR));
        waveOutClose(device_);
        device_ = nullptr;
    }

    // Positions the decoder so the next sample decoded is the one at movie time `time`.
    void Seek(TimeValue time) {
        // Samples to drop, in 64 bits so time × rate cannot overflow: time 600 at scale 600 and
        // 22050 Hz drops 22050 samples, one second.
        skip_ = scale_ > 0 ? static_cast<std::int64_t>(time) * rate_ / scale_ : 0;
        AVStream* st = format_->streams[stream_];
        // Seeks to the stream's start and counts forward from there, so skip_ is measured from the
        // start.
        Av().av_seek_frame(format_, stream_, st->start_time != AV_NOPTS_VALUE ? st->start_time : 0, AVSEEK_FLAG_BACKWARD);
        // Flushing drops frames of the old position; ended_ is cleared so a drained decoder reads
        // packets again.
        Av().avcodec_flush_buffers(decoder_);
        ended_ = false;
        // Whole packets before the time are skipped by counting their samples.
    }

    // Decodes more samples into pending_; false at the end of the track.
    bool Decode() {
        while (true) {
            const int r = Av().avcodec_receive_frame(decoder_, frame_);
            if (r == 0) {
                // Room for 64 samples more than the frame holds, for any the converter had
                // buffered.
                std::vector<std::uint8_t> out(static_cast<std::size_t>(frame_->nb_samples + 64) * channels_ * 2);
                std::uint8_t* dst = out.data();
                const int n = Av().swr_convert(resampler_, &dst, frame_->nb_samples + 64,
                                          const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
                Av().av_frame_unref(frame_);
                if (n <= 0) continue;
                std::size_t bytes = static_cast<std::size_t>(n) * channels_ * 2;
                std::size_t from = 0;
                // Frames before the start time are dropped, whole or in part: with skip_ 1000 and
                // a frame of 1152 samples, the last 152 are kept.
                if (skip_ > 0) {
                    const std::int64_t drop = std::min<std::int64_t>(skip_, n);
                    skip_ -= drop;
                    from = static_cast<std::size_t>(drop) * channels_ * 2;
                }
                pending_.insert(pending_.end(), out.begin() + static_cast<std::ptrdiff_t>(from),
                                out.begin() + static_cast<std::ptrdiff_t>(bytes));
                // A frame wholly dropped still returns true with nothing added; Fill then asks
                // again.
                return true;
            }
            // EOF comes once the drained decoder has handed out its last frame.
            if (r == AVERROR_EOF || ended_) return false;
            if (r != AVERROR(EAGAIN)) return debug::Fail(debug::Channel::Media, "movie sound: decoding failed");
            // EAGAIN means the decoder wants a packet. When the file has no more, a null packet
            // drains the decoder and ended_ stops further reads.
            if (Av().av_read_frame(format_, packet_) < 0) {
                Av().avcodec_send_packet(decoder_, nullptr);
                ended_ = true;
                continue;
            }
            // Packets of other streams, such as the video, are discarded.
            if (packet_->stream_index == stream_) Av().avcodec_send_packet(decoder_, packet_);
            Av().av_packet_unref(packet_);
        }
    }

    bool Fill(Buffer& b) {
        const std::size_t want = b.bytes.size();
        while (pending_.size() < want && Decode()) {
        }
        // Only an empty queue at the end of the track fails; the last buffer may be short.
        if (pending_.empty()) return false;
        const std::size_t n = std::min(want, pending_.size());
        std::copy(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n), b.bytes.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
        // The length shrinks for a short last buffer and is taken from the vector's size again on
        // the next fill.
        b.header.dwBufferLength = static_cast<DWORD>(n);
        return true;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 1;
    TimeScale scale_ = 0;
    HWAVEOUT device_ = nullptr;
    std::array<Buffer, kBuffers> buffers_;
    std::vector<std::uint8_t> pending_;
    std::int64_t skip_ = 0;
    bool ended_ = false;
    bool playing_ = false;
};

}  // namespace

std::unique_ptr<MovieSound> MovieSound::Open(const std::string& path, TimeScale scale) {
    auto track = std::make_unique<DecodedTrack>();
    // A failed Init returns null; the destructor frees what was made.
    if (!track->Init(path, scale)) return nullptr;
    return track;
}

}  // namespace plat
