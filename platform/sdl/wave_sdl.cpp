// The wave sink of the SDL backend: an SDL audio device per open wave
// device. The audio thread only copies samples out of the queued buffers
// and moves each consumed buffer to a finished list; the main thread takes
// that list when it reads its message queue and posts the done messages, in
// order. Without a sound card the device plays silently on the clock.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/waveout_internal.h"

namespace plat {

namespace {

// While one lives, what the sound libraries write on standard error (the
// ALSA library's lines for a card it cannot find, the sound server's
// client's) is held back, and then goes to the debug channel: the program
// says in a line of its own when sound is off.
class SoundLibrariesQuiet {
public:
    SoundLibrariesQuiet() {
        std::fflush(stderr);
        held_ = std::tmpfile();
        if (held_ == nullptr) return;
        saved_ = ::dup(2);
        if (saved_ >= 0 && ::dup2(::fileno(held_), 2) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
    }
    ~SoundLibrariesQuiet() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            std::rewind(held_);
            char line[512];
            while (std::fgets(line, sizeof line, held_) != nullptr) {
                line[std::strcspn(line, "\n")] = 0;
                PW_DEBUG(Media, "the sound library said: %s", line);
            }
        }
        if (held_ != nullptr) std::fclose(held_);
    }
    SoundLibrariesQuiet(const SoundLibrariesQuiet&) = delete;
    SoundLibrariesQuiet& operator=(const SoundLibrariesQuiet&) = delete;

private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

class SdlWaveSink final : public detail::WaveSink {
public:
    ~SdlWaveSink() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const WAVEFORMATEX& played, std::string* error) {
        const SoundLibrariesQuiet quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(played.nSamplesPerSec);
        want.format = played.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(played.nChannels);
        want.samples = 1024;
        want.callback = &SdlWaveSink::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            *error = SDL_GetError();
            return false;
        }
        eightBit_ = played.wBitsPerSample == 8;
        stereo_ = played.nChannels == 2;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Queue(WAVEHDR* header, std::vector<std::uint8_t> pcm) override {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(Buffer{header, std::move(pcm), 0});
    }
    void Pause() override { SDL_PauseAudioDevice(device_, 1); }
    void Restart() override { SDL_PauseAudioDevice(device_, 0); }
    void Reset() override {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
        finished_.clear();
    }
    void SetVolume(DWORD volume) override {
        std::lock_guard<std::mutex> lock(mutex_);
        volume_ = volume;
    }
    void TakeFinished(std::vector<WAVEHDR*>& finished) override {
        std::lock_guard<std::mutex> lock(mutex_);
        finished.insert(finished.end(), finished_.begin(), finished_.end());
        finished_.clear();
    }
    bool NextDue(DWORD*) override { return false; }
    bool Busy() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !pending_.empty() || !finished_.empty();
    }

private:
    struct Buffer {
        WAVEHDR* header;
        std::vector<std::uint8_t> pcm;
        std::size_t used;
    };

    static void Callback(void* self, Uint8* stream, int length) {
        static_cast<SdlWaveSink*>(self)->Fill(stream, static_cast<std::size_t>(length));
    }

    // On the audio thread: copies queued samples at the volume, silence
    // when nothing is queued.
    void Fill(Uint8* stream, std::size_t length) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t at = 0;
        while (at < length && !pending_.empty()) {
            Buffer& b = pending_.front();
            const std::size_t n = std::min(length - at, b.pcm.size() - b.used);
            Scale(stream + at, b.pcm.data() + b.used, n, at);
            at += n;
            b.used += n;
            if (b.used == b.pcm.size()) {
                finished_.push_back(b.header);
                pending_.pop_front();
            }
        }
        std::memset(stream + at, eightBit_ ? 0x80 : 0, length - at);
    }

    void Scale(Uint8* out, const std::uint8_t* in, std::size_t n, std::size_t streamOffset) {
        const std::int32_t left = static_cast<std::int32_t>(volume_ & 0xFFFFU);
        const std::int32_t right = static_cast<std::int32_t>(volume_ >> 16U);
        if (eightBit_) {
            for (std::size_t i = 0; i < n; ++i) {
                const bool isRight = stereo_ && ((streamOffset + i) & 1U) != 0;
                const std::int32_t v = (static_cast<std::int32_t>(in[i]) - 128) * (isRight ? right : left) / 0xFFFF;
                out[i] = static_cast<Uint8>(v + 128);
            }
            return;
        }
        // 16-bit samples; the stream offset keeps the byte pairs and channels aligned.
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const bool isRight = stereo_ && (((streamOffset + i) / 2) & 1U) != 0;
            const auto s = static_cast<std::int16_t>(in[i] | (in[i + 1] << 8U));
            const std::int32_t v = s * (isRight ? right : left) / 0xFFFF;
            out[i] = static_cast<Uint8>(v & 0xFF);
            out[i + 1] = static_cast<Uint8>((v >> 8) & 0xFF);
        }
    }

    SDL_AudioDeviceID device_ = 0;
    bool eightBit_ = false;
    bool stereo_ = false;
    std::mutex mutex_;
    std::deque<Buffer> pending_;
    std::vector<WAVEHDR*> finished_;
    DWORD volume_ = 0xFFFFFFFFu;
};

// Whether the run's sound device ever opened, and why it did not when it
// never did: a device that is not there is tried once a run, and every sound
// after that is timed on the clock unheard. A device that opened before and
// is busy now (one sound at a time) fails that sound only.
struct SoundDevice {
    bool opened = false;
    std::string offBecause;
};
SoundDevice& Device() {
    static SoundDevice device;
    return device;
}

std::unique_ptr<detail::WaveSink> MakeSdlWaveSink(const detail::WaveSinkFormat& format, std::string* error) {
    SoundDevice& device = Device();
    std::string why = device.offBecause;
    if (why.empty()) {
        auto sink = std::make_unique<SdlWaveSink>();
        if (sink->Open(format.played, &why)) {
            device.opened = true;
            return sink;
        }
        if (why.empty()) why = "no device";
        if (!device.opened) {
            device.offBecause = why;
            std::fprintf(stderr, "pw32: no sound device (%s): sound is off, sounds play silently\n", why.c_str());
            std::fflush(stderr);
        }
    }
    PW_DEBUG(Media, "no sound card (%s): sounds play silently", why.c_str());
    if (error != nullptr) *error = why;
    return detail::MakeHeadlessWaveSink(format, false);
}

}  // namespace

void UseSdlWaveOutput(bool on) { detail::SetWaveSinkFactory(on ? &MakeSdlWaveSink : nullptr); }

}  // namespace plat
