// The headless wave sink: buffers are heard one after the other on the
// virtual clock, each finishing when its samples' play time has passed since
// the device started (or last started again); what was heard is recorded
// while recording is on (tests, pw32 --sound).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/wave_capture.h"
#include "platform/waveout_internal.h"

namespace plat {

namespace {

// Every capture lives in this one vector. Sinks refer to their entry by index rather than by
// pointer, because later push_backs may move the elements.
std::vector<headless::WaveCapture>& Captures() {
    static std::vector<headless::WaveCapture> captures;
    return captures;
}

// On unless turned off: a run that writes no sound keeps none, or every sound
// played would stay in memory for as long as the program runs.
bool& Recording() {
    static bool recording = true;
    return recording;
}

// The script that waveOutOpen consumes through NextScriptedOpenResult and ScriptedNeverAnswers;
// ResetWaveCaptures restores the empty one.
headless::WaveDeviceScript& Script() {
    static headless::WaveDeviceScript script;
    return script;
}

// Plays on the virtual clock. A run begins at m_RunStart with no frames done, and the frames due
// at any moment are the milliseconds since then times the rate over 1000. Pending buffers are
// heard in order against that count and are moved to m_Finished once fully heard.
class HeadlessSink : public detail::WaveSink {
public:
    // The index is the size before the push below, so it names the entry this constructor adds.
    // With recording off it is kNotRecorded and nothing is added.
    HeadlessSink(const detail::WaveSinkFormat& format, bool neverAnswers)
        : m_Capture(Recording() ? Captures().size() : kNotRecorded), m_Frame(format.played.nBlockAlign),
          m_Rate(format.played.nSamplesPerSec), m_NeverAnswers(neverAnswers) {
        if (m_Capture != kNotRecorded) {
            headless::WaveCapture c;
            c.format = format.played;
            c.openedMs = GetTickCount();
            Captures().push_back(std::move(c));
        }
        m_RunStart = GetTickCount();
    }
    // Hears what was due up to now before marking the capture closed, so a device closed
    // mid-buffer keeps the samples already played.
    ~HeadlessSink() override {
        Advance();
        if (headless::WaveCapture* c = Capture()) c->open = false;
    }
    HeadlessSink(const HeadlessSink&) = delete;
    HeadlessSink& operator=(const HeadlessSink&) = delete;

    void Queue(WAVEHDR* header, std::vector<std::uint8_t> pcm) override {
        Advance();
        // A buffer queued to an idle, unpaused device starts a fresh run now, so the silence
        // before it is not counted as play time.
        if (m_Pending.empty() && !m_Paused) StartRun();
        m_Pending.push_back(Buffer{header, std::move(pcm), 0});
    }
    void Pause() override {
        Advance();
        m_Paused = true;
    }
    // Only a paused device restarts. The new run starts now, so the time spent paused is not
    // played through.
    void Restart() override {
        if (!m_Paused) return;
        m_Paused = false;
        StartRun();
    }
    // Drops pending and finished buffers alike. waveOutReset collects the finished ones before
    // this call and gives back its whole queue after it.
    void Reset() override {
        Advance();
        m_Pending.clear();
        m_Finished.clear();
        m_Paused = false;
        StartRun();
    }
    void SetVolume(DWORD volume) override {
        if (headless::WaveCapture* c = Capture()) c->volumes.push_back({GetTickCount(), volume});
    }
    void TakeFinished(std::vector<WAVEHDR*>& finished) override {
        Advance();
        finished.insert(finished.end(), m_Finished.begin(), m_Finished.end());
        m_Finished.clear();
    }
    // Example: at rate 22050, with nothing done in the run and a front buffer of 1000 frames, the
    // due time is (1000000 + 22049) / 22050 = 46 ms after the run start. Rounding up means Advance
    // at that time reaches 46 * 22050 / 1000 = 1014 frames, enough to finish the buffer. Paused,
    // empty or never-answering devices have nothing due.
    bool NextDue(DWORD* due) override {
        if (m_Paused || m_Pending.empty() || m_NeverAnswers) return false;
        // The frame at which the first pending buffer ends, counted from the run's start.
        std::uint64_t end = m_RunFramesDone;
        end += (m_Pending.front().pcm.size() - m_Pending.front().heard) / m_Frame;
        *due = m_RunStart + static_cast<DWORD>((end * 1000 + m_Rate - 1) / m_Rate);
        return true;
    }

private:
    // A queued buffer: the header given back when it finishes, its samples as played, and how many
    // bytes of them have been heard.
    struct Buffer {
        WAVEHDR* header;
        std::vector<std::uint8_t> pcm;
        std::size_t heard;
    };

    // Index meaning no capture entry; Capture() treats it, like any index past the end, as none.
    static constexpr std::size_t kNotRecorded = static_cast<std::size_t>(-1);

    // The device's entry in the captures; null when it was opened while
    // recording was off.
    headless::WaveCapture* Capture() { return m_Capture < Captures().size() ? &Captures()[m_Capture] : nullptr; }

    // Begins a new run at the current time and marks that the next samples heard open a new
    // capture segment.
    void StartRun() {
        m_RunStart = GetTickCount();
        m_RunFramesDone = 0;
        m_NewSegment = true;
    }

    // Hears what the clock has played since the last look.
    void Advance() {
        // Paused and never-answering devices hear nothing, so their buffers stay pending.
        if (m_Paused || m_NeverAnswers) return;
        const DWORD now = GetTickCount();
        // The unsigned 32-bit difference keeps the elapsed time right across a tick count
        // wraparound.
        const std::uint64_t elapsed = static_cast<std::uint32_t>(now - m_RunStart);
        const std::uint64_t target = elapsed * m_Rate / 1000;
        while (!m_Pending.empty() && m_RunFramesDone < target) {
            Buffer& b = m_Pending.front();
            const std::uint64_t left = (b.pcm.size() - b.heard) / m_Frame;
            const std::uint64_t take = std::min<std::uint64_t>(left, target - m_RunFramesDone);
            Hear(b.pcm.data() + b.heard, static_cast<std::size_t>(take * m_Frame));
            b.heard += static_cast<std::size_t>(take * m_Frame);
            m_RunFramesDone += take;
            // A trailing part smaller than one frame is never heard; the buffer finishes once less
            // than a frame remains.
            if ((b.pcm.size() - b.heard) / m_Frame == 0) {
                m_Finished.push_back(b.header);
                m_Pending.pop_front();
            }
        }
        // Empty buffers finish as soon as they are reached.
        while (!m_Pending.empty() && m_Pending.front().pcm.size() / m_Frame == 0) {
            m_Finished.push_back(m_Pending.front().header);
            m_Pending.pop_front();
        }
        // With nothing left, the run restarts now, so a later buffer is timed from when it is
        // queued.
        if (m_Pending.empty()) StartRun();
    }

    void Hear(const std::uint8_t* data, std::size_t bytes) {
        headless::WaveCapture* c = Capture();
        if (bytes == 0 || c == nullptr) return;
        // The segment's start is the time its first frame was due, not the time Advance runs. For
        // example, 441 frames into a 44100 Hz run that started at 2000 ms gives 2010.
        if (m_NewSegment) {
            const DWORD at = m_RunStart + static_cast<DWORD>(m_RunFramesDone * 1000 / m_Rate);
            c->segments.push_back({at, c->data.size()});
            m_NewSegment = false;
        }
        c->data.insert(c->data.end(), data, data + bytes);
    }

    std::size_t m_Capture;
    std::size_t m_Frame;
    std::uint64_t m_Rate;
    bool m_NeverAnswers;
    bool m_Paused = false;
    bool m_NewSegment = true;
    DWORD m_RunStart = 0;
    std::uint64_t m_RunFramesDone = 0;
    std::deque<Buffer> m_Pending;
    std::vector<WAVEHDR*> m_Finished;
};

// One sample of channel `ch` at frame `i` of a capture, as 16 bits.
std::int32_t SampleAt(const headless::WaveCapture& c, std::size_t frame, int ch) {
    // Mono captures give channel 0 for both sides. 8-bit samples are unsigned, so they are centred
    // and scaled: 0 becomes -32768 and 255 becomes 32512.
    const std::size_t channel = c.format.nChannels == 1 ? 0 : static_cast<std::size_t>(ch);
    const std::size_t at = frame * c.format.nBlockAlign + channel * (c.format.wBitsPerSample / 8);
    if (c.format.wBitsPerSample == 8) return (static_cast<std::int32_t>(c.data[at]) - 128) * 256;
    return static_cast<std::int16_t>(byte_order::ReadLE16(c.data, at));
}

// The volume of the capture at a time, per channel.
DWORD VolumeAt(const headless::WaveCapture& c, DWORD atMs) {
    // Starts at full volume on both sides and takes the last change at or before the time. Changes
    // are stored in the order they were set, and the signed difference keeps the comparison right
    // across a tick wraparound.
    DWORD v = 0xFFFFFFFFu;
    for (const auto& change : c.volumes) {
        if (static_cast<std::int32_t>(change.atMs - atMs) > 0) break;
        v = change.volume;
    }
    return v;
}

// Writes the file; false with "PATH: REASON" in `error` when it cannot be.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    // Puts the failure into `error` when one is given and returns the debug::Fail result.
    const auto failed = [&](int code) {
        if (error != nullptr) *error = path + ": " + std::strerror(code);
        return debug::Fail(debug::Channel::Media, "cannot write the sound to %s: %s", path.c_str(), std::strerror(code));
    };
    errno = 0;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return failed(errno);
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The write's errno is kept before fclose can change it; EIO is reported when the failing call
    // set no code.
    const int writeError = ok ? 0 : errno;
    errno = 0;
    const bool closed = std::fclose(out) == 0;
    if (!ok) return failed(writeError != 0 ? writeError : EIO);
    if (!closed) return failed(errno != 0 ? errno : EIO);
    return true;
}

}  // namespace

namespace detail {

std::unique_ptr<WaveSink> MakeHeadlessWaveSink(const WaveSinkFormat& format, bool neverAnswers) {
    return std::make_unique<HeadlessSink>(format, neverAnswers);
}

// Empties the captures, turns recording back on and clears the script, undoing whatever
// RecordWaves and ScriptWaveDevice set.
void ResetWaveCaptures() {
    Captures().clear();
    Recording() = true;
    Script() = headless::WaveDeviceScript{};
}

// Takes the front answer off the list, so each scripted answer is used by exactly one open; an
// empty list lets the open go ahead.
MMRESULT NextScriptedOpenResult() {
    auto& results = Script().openResults;
    if (results.empty()) return MMSYSERR_NOERROR;
    const MMRESULT r = results.front();
    results.erase(results.begin());
    return r;
}

bool ScriptedNeverAnswers() { return Script().neverAnswers; }

}  // namespace detail

namespace headless {

const std::vector<WaveCapture>& CapturedWaves() { return Captures(); }

void ClearCapturedWaves() {
    // Devices still open keep recording into their own entries.
    for (auto& c : Captures()) {
        c.data.clear();
        c.segments.clear();
        c.volumes.clear();
    }
}

void RecordWaves(bool on) { Recording() = on; }

void ScriptWaveDevice(WaveDeviceScript script) { Script() = std::move(script); }

// Mixes in two passes. The first finds the earliest segment start and the latest end over all
// captures. The second adds each segment at its offset from that start into a 32-bit stereo
// buffer, whose samples are then clamped to 16 bits.
std::vector<std::uint8_t> MixCapturedWaves(DWORD samplesPerSec) {
    if (samplesPerSec == 0) samplesPerSec = 44100;
    // Where the mix starts and ends on the clock.
    bool any = false;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    for (const auto& c : Captures()) {
        for (std::size_t s = 0; s < c.segments.size(); ++s) {
            const std::size_t end = s + 1 < c.segments.size() ? c.segments[s + 1].offset : c.data.size();
            const std::uint64_t frames = (end - c.segments[s].offset) / c.format.nBlockAlign;
            const std::uint64_t start = c.segments[s].startMs;
            // The end is rounded down to whole milliseconds, plus one: 22050 frames at 22050 Hz
            // starting at 1000 ms stop at 2001.
            const std::uint64_t stop = start + frames * 1000 / c.format.nSamplesPerSec + 1;
            if (!any || start < first) first = start;
            if (!any || stop > last) last = stop;
            any = true;
        }
    }
    // Length of the output: 1001 ms at 44100 Hz gives 44144 frames.
    const std::uint64_t outFrames = any ? (last - first) * samplesPerSec / 1000 : 0;
    std::vector<std::int32_t> mix(static_cast<std::size_t>(outFrames) * 2, 0);
    for (const auto& c : Captures()) {
        for (std::size_t s = 0; s < c.segments.size(); ++s) {
            const std::size_t end = s + 1 < c.segments.size() ? c.segments[s + 1].offset : c.data.size();
            const std::size_t base = c.segments[s].offset / c.format.nBlockAlign;
            const std::uint64_t frames = (end - c.segments[s].offset) / c.format.nBlockAlign;
            const std::uint64_t startOut = (c.segments[s].startMs - first) * samplesPerSec / 1000;
            // Rate conversion picks, for each output frame, the source frame at or before its
            // time, with no interpolation; 1000 frames at 22050 Hz become 2000 at 44100 Hz.
            const std::uint64_t count = frames * samplesPerSec / c.format.nSamplesPerSec;
            for (std::uint64_t i = 0; i < count && startOut + i < outFrames; ++i) {
                const std::size_t src = base + static_cast<std::size_t>(i * c.format.nSamplesPerSec / samplesPerSec);
                const DWORD atMs = c.segments[s].startMs + static_cast<DWORD>(i * 1000 / samplesPerSec);
                const DWORD volume = VolumeAt(c, atMs);
                for (int ch = 0; ch < 2; ++ch) {
                    // The left volume is the low word and the right the high word; 0xFFFF leaves a
                    // sample unchanged and 0x8000 roughly halves it.
                    const std::int64_t level = ch == 0 ? (volume & 0xFFFFu) : (volume >> 16U);
                    mix[static_cast<std::size_t>(startOut + i) * 2 + ch] +=
                        static_cast<std::int32_t>(SampleAt(c, src, ch) * level / 0xFFFF);
                }
            }
        }
    }
    std::vector<std::uint8_t> samples(mix.size() * 2);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const auto v = static_cast<std::int16_t>(std::clamp(mix[i], -32768, 32767));
        byte_order::WriteLE16(samples, i * 2, static_cast<std::uint16_t>(v));
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = samplesPerSec;
    format.nAvgBytesPerSec = samplesPerSec * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    return PcmWaveBytes(format, samples);
}

std::vector<std::uint8_t> PcmWaveBytes(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& data) {
    // The file is a 44-byte header, then the samples, then one pad byte when their count is odd.
    // Three data bytes make a 48-byte file whose RIFF size field is 36 + 3 + 1 = 40.
    const auto dataBytes = static_cast<std::uint32_t>(data.size());
    // Made at its whole size (header, samples, pad byte) and filled in place.
    std::vector<std::uint8_t> file(44 + data.size() + (dataBytes & 1U), 0);
    auto put4 = [&](std::size_t at, const char* text) {
        std::copy(text, text + 4, file.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put4(0, "RIFF");
    byte_order::WriteLE32(file, 4, 36 + dataBytes + (dataBytes & 1U));
    put4(8, "WAVE");
    put4(12, "fmt ");
    // The fmt chunk is 16 bytes and always tagged PCM; the data chunk's size field holds the
    // unpadded count.
    byte_order::WriteLE32(file, 16, 16);
    byte_order::WriteLE16(file, 20, WAVE_FORMAT_PCM);
    byte_order::WriteLE16(file, 22, format.nChannels);
    byte_order::WriteLE32(file, 24, format.nSamplesPerSec);
    byte_order::WriteLE32(file, 28, format.nAvgBytesPerSec);
    byte_order::WriteLE16(file, 32, format.nBlockAlign);
    byte_order::WriteLE16(file, 34, format.wBitsPerSample);
    put4(36, "data");
    byte_order::WriteLE32(file, 40, dataBytes);
    std::copy(data.begin(), data.end(), file.begin() + 44);
    return file;
}

bool WriteCapturedWaves(const std::string& path, DWORD samplesPerSec, std::string* error) {
    // The mix is written first; if that fails, no capture file is tried.
    if (!WriteFile(path, MixCapturedWaves(samplesPerSec), error)) return false;
    // Each sound heard, beside the mix: NAME-1.wav, NAME-2.wav ...
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot counts as the extension only after the last slash: out/mix.wav gives out/mix, while
    // a.dir/mix keeps the whole path.
    const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
    bool ok = true;
    // Numbers count only captures that heard something, so the file names run on without gaps.
    int number = 0;
    for (const WaveCapture& c : Captures()) {
        if (c.data.empty()) continue;  // opened and closed without a sound (the start-up test)
        // The first file that is not written is the one told.
        std::string* told = ok ? error : nullptr;
        if (!WriteFile(stem + "-" + std::to_string(++number) + ".wav", PcmWaveBytes(c.format, c.data), told)) ok = false;
    }
    return ok;
}

}  // namespace headless
}  // namespace plat
