// Wave sounds loaded from RIFF files and streamed through the headless wave
// device: what is heard, when the buffers come back, stop, pause, rewind,
// two sounds at once, the fade, hostile headers and the start-up test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/QMCErrorReport.h"
#include "media/QMCWaveSound.h"
#include "platform/byte_order.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/wave_capture.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "tests/media/WaveFiles.h"
#include "tests/media/WaveFolderTest.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;
using namespace plat;

// The window procedure forwards every done buffer to these sounds. TearDown empties the list so
// that no pointer to a wave freed at the end of the test body stays behind.
std::vector<QMCLoadedWave*> g_Waves;
// Holds the headless clock, in milliseconds, at each MM_WOM_DONE.
std::vector<DWORD> g_DoneAt;

// The callback window hands each finished buffer to every sound (each takes
// only its own).
LRESULT SoundProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MM_WOM_DONE) {
        g_DoneAt.push_back(headless::Clock());
        for (QMCLoadedWave* wave : g_Waves) OnWaveDone(wave, reinterpret_cast<WAVEHDR*>(l));
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

class WaveSoundTest : public WaveFolderTest {
protected:
    void SetUp() override {
        // The globals are cleared before the window is made, so no message can reach the last
        // test's leftovers.
        HeadlessTest::SetUp();
        g_Waves.clear();
        g_DoneAt.clear();
        OpenFolderAndWindow("pw_wave", "WaveSoundTest", SoundProc);
    }
    void TearDown() override {
        g_Waves.clear();
        WaveFolderTest::TearDown();
    }
    // Every file is written as s.wav, replacing the previous one. The status stays -1 if LoadWave
    // does not set it.
    std::unique_ptr<QMCLoadedWave> Load(const std::vector<char>& bytes, std::int16_t* status = nullptr) {
        std::int16_t s = -1;
        auto w = LoadWave(Write("s.wav", bytes).c_str(), &s, 0, nullptr);
        if (status != nullptr) *status = s;
        return w;
    }
};

// Copies n bytes starting at `from` and clamps them to the end of v; `from` must not exceed
// v.size().
std::vector<std::uint8_t> Bytes(const std::vector<char>& v, std::size_t from = 0, std::size_t n = SIZE_MAX) {
    n = std::min(n, v.size() - from);
    return {v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

TEST_F(WaveSoundTest, StreamsTheWholeSoundInOrderWithDonesAtBufferTimes) {
    // 8 kHz 8-bit mono: a 400 ms buffer is 3200 bytes; 20000 bytes need five
    // buffers at load and two more streamed from the file.
    const std::vector<char> samples = Ramp(20000);
    auto wave = Load(PcmWave(1, 8000, 8, samples));
    ASSERT_TRUE(wave);
    // A 400 ms buffer at 8000 bytes a second is 3200 bytes.
    EXPECT_EQ(wave->bufferSize, 3200u);
    EXPECT_EQ(wave->sampleCount, 20000u);
    // Five buffers hold 16000 of the 20000 bytes, so the file stays open for the rest.
    EXPECT_NE(wave->file, nullptr);  // more to read
    g_Waves.push_back(wave.get());
    std::int16_t status = -1;
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, &status), 1);
    EXPECT_EQ(status, kWaveOk);
    EXPECT_EQ(wave->state, kWavePlaying);
    ASSERT_TRUE(headless::RunFor(4000));
    // A buffer comes back every 400 ms. The last of the seven holds 20000 - 6 * 3200 = 800 bytes,
    // or 100 ms, so it ends at 2500.
    EXPECT_EQ(g_DoneAt, (std::vector<DWORD>{400, 800, 1200, 1600, 2000, 2400, 2500}));
    EXPECT_EQ(wave->state, kWaveFinished);
    EXPECT_EQ(wave->device, nullptr);
    EXPECT_EQ(wave->bytesPlayed, 20000u);
    ASSERT_EQ(headless::CapturedWaves().size(), 1u);
    EXPECT_EQ(headless::CapturedWaves()[0].data, Bytes(samples));
    // The capture is closed once the last buffer is done.
    EXPECT_FALSE(headless::CapturedWaves()[0].open);
}

TEST_F(WaveSoundTest, ShortSoundIsReadWholeAndItsFileClosed) {
    const std::vector<char> samples = Ramp(1000);
    auto wave = Load(PcmWave(2, 11025, 16, samples));
    ASSERT_TRUE(wave);
    // The 1000 bytes fit one buffer, so the whole sound is read at load and no file is left open.
    EXPECT_EQ(wave->file, nullptr);
    EXPECT_EQ(wave->initialBuffers, 1);
    g_Waves.push_back(wave.get());
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(g_DoneAt, (std::vector<DWORD>{23}));  // 250 frames at 11025 Hz
    EXPECT_EQ(headless::CapturedWaves()[0].data, Bytes(samples));
}

TEST_F(WaveSoundTest, ChunksInAnyOrderAndTheFirstOfEachKindCount) {
    const std::vector<char> samples = Ramp(300);
    WaveParts parts;
    // The data chunk before "fmt " is accepted, and the trailing second data chunk is ignored.
    parts.order = {"data", "fact", "fmt ", "data"};
    parts.fact = 123;
    auto wave = Load(BuildWave(PcmFormat(1, 8000, 8), samples, parts));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->dataSize, 300u);
    EXPECT_EQ(wave->sampleCount, 123u);  // the fact chunk's count
}

TEST_F(WaveSoundTest, HostileHeadersAreRefusedWithTheirStatus) {
    struct Case {
        const char* what;
        std::vector<char> bytes;
        std::int16_t status;
    };
    // Zeroes the format field at the given offset: rate at 4 and average at 8 (4 bytes each), and
    // block align at 12 (2 bytes).
    auto zero = [](int field) {
        std::vector<char> f = PcmFormat(1, 8000, 8);
        std::fill(f.begin() + field, f.begin() + field + (field == 12 ? 2 : 4), 0);
        return f;
    };
    WaveParts noFormat;
    noFormat.order = {"data"};
    WaveParts noData;
    noData.order = {"fmt "};
    WaveParts hugeFormat;
    // A format size near 2 GB runs past the file and is refused as a bad format.
    hugeFormat.formatSize = 0x7FFFFFF0u;
    // ADPCM with 256-byte blocks and default parts has no fact chunk, and the load fails.
    std::vector<char> adpcmNoFact = AdpcmFormat(1, 8000, 256);
    std::vector<char> notRiff = PcmWave(1, 8000, 8, Ramp(10));
    notRiff[0] = 'X';
    const Case cases[] = {
        {"no fmt", BuildWave(PcmFormat(1, 8000, 8), Ramp(10), noFormat), kWaveBadFormat},
        {"zero rate", BuildWave(zero(4), Ramp(10), {}), kWaveBadFormat},
        {"zero average", BuildWave(zero(8), Ramp(10), {}), kWaveBadFormat},
        {"zero block", BuildWave(zero(12), Ramp(10), {}), kWaveBadFormat},
        {"huge fmt", BuildWave(PcmFormat(1, 8000, 8), Ramp(10), hugeFormat), kWaveBadFormat},
        {"no data", BuildWave(PcmFormat(1, 8000, 8), Ramp(10), noData), kWaveOpenFailed},
        {"adpcm without fact", BuildWave(adpcmNoFact, Ramp(512), {}), kWaveOpenFailed},
        {"not riff", notRiff, kWaveOpenFailed},
        {"empty", {}, kWaveOpenFailed},
    };
    for (const Case& c : cases) {
        std::int16_t status = -1;
        EXPECT_FALSE(Load(c.bytes, &status)) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
    }
    std::int16_t status = -1;
    EXPECT_FALSE(LoadWave((dir_ / "missing.wav").string().c_str(), &status, 0, nullptr));
    EXPECT_EQ(status, kWaveOpenFailed);
}

// The data size field claims almost 2 GB, but dataSize is cut down to the 5000 bytes present.
TEST_F(WaveSoundTest, DataSizeBeyondTheFilePlaysWhatTheFileHolds) {
    const std::vector<char> samples = Ramp(5000);
    WaveParts parts;
    parts.dataSize = 0x7FFFFFF0u;
    auto wave = Load(BuildWave(PcmFormat(1, 8000, 8), samples, parts));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->dataSize, 5000u);
    g_Waves.push_back(wave.get());
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(2000));
    EXPECT_EQ(wave->state, kWaveFinished);
    EXPECT_EQ(headless::CapturedWaves()[0].data, Bytes(samples));
}

TEST_F(WaveSoundTest, ALastPieceNoLongerThanOneBlockEndsTheData) {
    // 16-bit stereo: blocks of 4 bytes, buffers of 17640 bytes. A last
    // piece of 2 bytes or of exactly one block is dropped; one of two
    // blocks plays.
    struct Case {
        std::size_t extra;
        std::uint32_t dataSize;
    };
    for (const Case c : {Case{2, 17640}, Case{4, 17640}, Case{8, 17648}}) {
        SCOPED_TRACE(c.extra);
        const std::size_t captures = headless::CapturedWaves().size();
        const std::vector<char> samples = Ramp(17640 + c.extra);
        auto wave = Load(PcmWave(2, 11025, 16, samples));
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->bufferSize, 17640u);
        EXPECT_EQ(wave->dataSize, c.dataSize);
        g_Waves.push_back(wave.get());
        ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
        ASSERT_TRUE(headless::RunFor(1000));
        EXPECT_EQ(wave->state, kWaveFinished);
        ASSERT_EQ(headless::CapturedWaves().size(), captures + 1);
        EXPECT_EQ(headless::CapturedWaves().back().data, Bytes(samples, 0, c.dataSize));
        // The wave leaves the list before the next case replaces it at the end of this loop pass.
        g_Waves.pop_back();
    }
    // A sound of one block holds nothing to play.
    auto tiny = Load(PcmWave(2, 11025, 16, Ramp(4)));
    ASSERT_TRUE(tiny);
    // The load still succeeds even though nothing is left to play.
    EXPECT_EQ(tiny->dataSize, 0u);
}

TEST_F(WaveSoundTest, PauseRestartAndStop) {
    const std::vector<char> samples = Ramp(20000);
    auto wave = Load(PcmWave(1, 8000, 8, samples));
    ASSERT_TRUE(wave);
    g_Waves.push_back(wave.get());
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(500));
    // The pause comes at 500 ms. The first buffer came back at 400 ms, and the second has played
    // 100 of its 400 ms.
    PauseWave(wave.get());
    EXPECT_EQ(wave->state, kWavePaused);
    ASSERT_TRUE(headless::RunFor(3000));
    EXPECT_EQ(g_DoneAt, (std::vector<DWORD>{400}));
    RestartWave(wave.get());
    ASSERT_TRUE(headless::RunFor(400));
    // Restarted at 3500, the second buffer's remaining 300 ms end at 3800.
    EXPECT_EQ(g_DoneAt, (std::vector<DWORD>{400, 3800}));
    StopWave(wave.get());
    EXPECT_EQ(wave->state, kWaveFinished);
    EXPECT_EQ(wave->device, nullptr);
    const std::size_t heard = headless::CapturedWaves()[0].data.size();
    EXPECT_EQ(heard, 7200u);  // 500 ms + 400 ms at 8000 bytes a second
    // Nothing is refilled or heard after the stop.
    ASSERT_TRUE(headless::RunFor(3000));
    EXPECT_EQ(headless::CapturedWaves()[0].data.size(), heard);
    EXPECT_EQ(g_DoneAt.size(), 2u);
}

TEST_F(WaveSoundTest, RewindAfterStreamingPlaysTheStartAgain) {
    const std::vector<char> samples = Ramp(20000);
    auto wave = Load(PcmWave(1, 8000, 8, samples));
    ASSERT_TRUE(wave);
    g_Waves.push_back(wave.get());
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(3000));
    ASSERT_EQ(wave->state, kWaveFinished);
    ASSERT_EQ(RewindWave(wave.get(), 1), 1);
    ASSERT_TRUE(headless::RunFor(3000));
    ASSERT_EQ(headless::CapturedWaves().size(), 2u);
    EXPECT_EQ(headless::CapturedWaves()[1].data, Bytes(samples));
    // Playing again without a rewind also starts from the beginning.
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(3000));
    EXPECT_EQ(headless::CapturedWaves()[2].data, Bytes(samples));
}

TEST_F(WaveSoundTest, StoppingOneSoundLeavesTheOtherPlaying) {
    const std::vector<char> ambient = Ramp(24000);
    const std::vector<char> narration = Ramp(20000, 7);
    auto a = LoadWave(Write("a.wav", PcmWave(1, 8000, 8, ambient)).c_str(), nullptr, 0, nullptr);
    auto n = LoadWave(Write("n.wav", PcmWave(1, 8000, 8, narration)).c_str(), nullptr, 0, nullptr);
    ASSERT_TRUE(a && n);
    // Both sounds see every done buffer, and OnWaveDone leaves a header alone unless it belongs to
    // that sound.
    g_Waves = {a.get(), n.get()};
    ASSERT_EQ(PlayWave(a.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(100));
    ASSERT_EQ(PlayWave(n.get(), window_, 0, nullptr), 1);
    ASSERT_TRUE(headless::RunFor(1000));
    StopWave(n.get());
    ASSERT_TRUE(headless::RunFor(4000));
    EXPECT_EQ(a->state, kWaveFinished);
    EXPECT_EQ(headless::CapturedWaves()[0].data, Bytes(ambient));
    // The narration starts at 100 ms and is stopped at 1100, so it plays 1000 ms, or 8000 bytes.
    // The ambient's 3000 ms all play in its own capture.
    EXPECT_EQ(headless::CapturedWaves()[1].data.size(), 8000u);
}

TEST_F(WaveSoundTest, FadeLowersTheVolumeAlongACosineAndEndsSilent) {
    // 40000 bytes last 5 s, so the 1000 ms fade ends well before the sound does.
    auto wave = Load(PcmWave(1, 8000, 8, Ramp(40000)));
    ASSERT_TRUE(wave);
    g_Waves.push_back(wave.get());
    ASSERT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
    // The left volume sits in the low 16 bits and the right volume in the high 16 bits.
    ASSERT_EQ(SetWaveVolume(wave->device, 0x8000, 0xFFFF), 1);
    FadeOutWave(wave.get(), 1000);
    // FadeOutWave returns only after the fade, with its volume steps already recorded and the
    // meanwhile done buffers handled.
    const auto& volumes = headless::CapturedWaves()[0].volumes;
    ASSERT_GT(volumes.size(), 50u);
    EXPECT_EQ(volumes.back().volume, 0u);
    DWORD lastLeft = 0x8000;
    for (std::size_t i = 2; i < volumes.size(); ++i) {
        const DWORD left = volumes[i].volume & 0xFFFFu;
        EXPECT_LE(left, lastLeft);
        lastLeft = left;
    }
    // Half way the level is cos(pi/4) of the start.
    for (const auto& v : volumes) {
        if (v.atMs == 500) {
            EXPECT_NEAR(static_cast<double>(v.volume >> 16U), 0.707 * 0xFFFF, 200.0);
        }
    }
    // The finished buffers were handled meanwhile.
    EXPECT_FALSE(g_DoneAt.empty());
    StopWave(wave.get());
}

TEST_F(WaveSoundTest, StartUpSoundTest) {
    SetStartedFlag(1);
    // With no scripted results, the device opens at the first try.
    EXPECT_EQ(InitSoundQueue(), 1);
    struct Case {
        std::vector<MMRESULT> opens;
        std::vector<int> answers;
        QMCFlag result;
        std::size_t boxes;
    };
    // Each case gives the scripted open results, the message box answers, the value InitSoundQueue
    // returns and the number of boxes shown. For example, NOTSUPPORTED and then ALLOCATED, each
    // answered with retry, lead to a successful third open after two boxes. Two bad-format
    // refusals pass with no box, while six end in failure with one box.
    const Case cases[] = {
        {{MMSYSERR_BADDEVICEID}, {}, 0, 1},
        {{MMSYSERR_NODRIVER}, {}, 0, 1},
        {{MMSYSERR_ALLOCATED}, {IDIGNORE}, 1, 1},
        {{MMSYSERR_NOTSUPPORTED, MMSYSERR_ALLOCATED}, {IDRETRY, IDRETRY}, 1, 2},
        {{WAVERR_BADFORMAT, WAVERR_BADFORMAT}, {}, 1, 0},
        {std::vector<MMRESULT>(6, WAVERR_BADFORMAT), {}, 0, 1},
        {{MMSYSERR_ERROR}, {}, 0, 1},
        {{WAVERR_SYNC}, {}, 1, 0},  // opened again with WAVE_ALLOWSYNC
    };
    for (const Case& c : cases) {
        headless::ScriptWaveDevice({c.opens, false});
        SetMessageBoxAnswers(c.answers);
        ClearMessageBoxLog();
        EXPECT_EQ(InitSoundQueue(), c.result) << c.opens.front();
        EXPECT_EQ(GetMessageBoxLog().size(), c.boxes) << c.opens.front();
    }
    // The flag is reset so that later tests do not run with it set.
    SetStartedFlag(0);
}

TEST_F(WaveSoundTest, PlayReportsTheDeviceRefusal) {
    auto wave = Load(PcmWave(1, 8000, 8, Ramp(100)));
    ASSERT_TRUE(wave);
    // Each refusal of the device at open maps to its own status. PlayWave returns 0 and leaves the
    // wave without a device, so the same wave can be tried again.
    const std::pair<MMRESULT, std::int16_t> cases[] = {
        {MMSYSERR_NOTSUPPORTED, kWaveBusy},   {MMSYSERR_ALLOCATED, kWaveAllocated},
        {MMSYSERR_NODRIVER, kWaveNoDriver},   {MMSYSERR_BADDEVICEID, kWaveBadDevice},
        {WAVERR_BADFORMAT, kWaveBadFormat},
    };
    for (const auto& [result, status] : cases) {
        headless::ScriptWaveDevice({{result}, false});
        std::int16_t s = -1;
        EXPECT_EQ(PlayWave(wave.get(), window_, 0, &s), 0);
        EXPECT_EQ(s, status);
        EXPECT_EQ(wave->device, nullptr);
    }
}

}  // namespace
}  // namespace pwtest
