// Sounds made by sox and ffmpeg (PCM of 8 and 16 bits, Microsoft ADPCM in
// mono and stereo) play to exactly the samples that ffmpeg's own decoder
// gives, less a last piece of one block, which the player does not play.
// sox's decoder rounds the ADPCM prediction down where the format's encoder
// (and ffmpeg, and this player) round toward zero, so it agrees with ffmpeg
// on ffmpeg's files and differs by that rounding on its own; its PCM decode
// is compared exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/QMCWaveSound.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/wave_capture.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;
using namespace plat;

QMCLoadedWave* g_Playing = nullptr;

LRESULT CrossProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MM_WOM_DONE) {
        OnWaveDone(g_Playing, reinterpret_cast<WAVEHDR*>(l));
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

bool Have(const char* tool) {
    const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WaveCrossCheckTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (!Have("sox") || !Have("ffmpeg")) GTEST_SKIP() << "sox and ffmpeg are needed";
        char tmpl[] = "/tmp/pw_xcheck_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        WNDCLASSA wc{};
        wc.lpfnWndProc = CrossProc;
        wc.lpszClassName = "WaveCrossCheck";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "WaveCrossCheck", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    }
    void TearDown() override {
        g_Playing = nullptr;
        HeadlessTest::TearDown();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    void Run(const std::string& command) {
        const std::string full = "cd '" + dir_.string() + "' && " + command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(full.c_str()), 0) << command;
    }
    // What the headless device heard of the whole file.
    std::vector<std::uint8_t> Played(const std::string& name) {
        std::int16_t status = -1;
        auto wave = LoadWave((dir_ / name).string().c_str(), &status, 0, nullptr);
        EXPECT_TRUE(wave) << name << " status " << status;
        if (!wave) return {};
        g_Playing = wave.get();
        const std::size_t before = headless::CapturedWaves().size();
        EXPECT_EQ(PlayWave(wave.get(), window_, 0, nullptr), 1);
        EXPECT_TRUE(headless::RunFor(20000));
        EXPECT_EQ(wave->state, kWaveFinished) << name;
        g_Playing = nullptr;
        return headless::CapturedWaves().at(before).data;
    }
    std::vector<std::uint8_t> FfmpegDecode(const std::string& name, const char* sampleFormat) {
        Run("ffmpeg -loglevel error -y -i " + name + " -f " + sampleFormat + " " + name + ".ff.raw");
        return ReadAll(dir_ / (name + ".ff.raw"));
    }
    std::vector<std::uint8_t> SoxDecode(const std::string& name, const char* encoding) {
        Run("sox " + name + " -t raw " + encoding + " " + name + ".sox.raw");
        return ReadAll(dir_ / (name + ".sox.raw"));
    }
    fs::path dir_;
    HWND window_ = nullptr;
};

TEST_F(WaveCrossCheckTest, PcmMadeBySoxPlaysExactlyItsSamples) {
    Run("sox -n -r 22050 -c 1 -b 16 -e signed mono16.wav synth 1.3 sine 440 sine 2000 gain -2");
    Run("sox -n -r 11025 -c 2 -b 8 -e unsigned stereo8.wav synth 0.9 sine 300 sine 900");
    Run("ffmpeg -loglevel error -y -i mono16.wav -ar 44100 -ac 2 -c:a pcm_s16le ffstereo16.wav");
    EXPECT_EQ(Played("mono16.wav"), SoxDecode("mono16.wav", "-e signed -b 16"));
    EXPECT_EQ(Played("stereo8.wav"), SoxDecode("stereo8.wav", "-e unsigned -b 8"));
    EXPECT_EQ(Played("stereo8.wav"), FfmpegDecode("stereo8.wav", "u8"));
    EXPECT_EQ(Played("ffstereo16.wav"), FfmpegDecode("ffstereo16.wav", "s16le"));
}

TEST_F(WaveCrossCheckTest, AdpcmMadeByFfmpegAndSoxDecodesAsFfmpegDoes) {
    Run("sox -n -r 22050 -c 1 -b 16 mono.wav synth 1.7 sine 440 sine 1000 gain -3");
    Run("sox -n -r 22050 -c 2 -b 16 stereo.wav synth 0.8 sine 300 sine 1200 gain -1");
    Run("ffmpeg -loglevel error -y -i mono.wav -c:a adpcm_ms ff_mono.wav");
    Run("ffmpeg -loglevel error -y -i stereo.wav -c:a adpcm_ms ff_stereo.wav");
    Run("sox mono.wav -e ms-adpcm sox_mono.wav");
    Run("sox stereo.wav -e ms-adpcm sox_stereo.wav");
    for (const char* name : {"ff_mono.wav", "ff_stereo.wav", "sox_mono.wav", "sox_stereo.wav"}) {
        const std::vector<std::uint8_t> ours = Played(name);
        const std::vector<std::uint8_t> ffmpeg = FfmpegDecode(name, "s16le");
        ASSERT_FALSE(ffmpeg.empty()) << name;
        // A last piece of one block is not played: at most that block of
        // ffmpeg's decode is missing at the end.
        const std::vector<std::uint8_t> file = ReadAll(dir_ / name);
        ASSERT_GE(file.size(), 40u);
        const std::size_t channels = file[22] | (file[23] << 8);
        const std::size_t samplesPerBlock = file[38] | (file[39] << 8);
        ASSERT_LE(ours.size(), ffmpeg.size()) << name;
        const std::size_t dropped = ffmpeg.size() - ours.size();
        EXPECT_TRUE(dropped == 0 || dropped == samplesPerBlock * channels * 2) << name << " lost " << dropped;
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), ffmpeg.begin()))
            << name << ": the decoded samples differ from ffmpeg's";
    }
    // sox reads ffmpeg's files as ffmpeg does.
    const std::vector<std::uint8_t> ours = Played("ff_mono.wav");
    const std::vector<std::uint8_t> sox = SoxDecode("ff_mono.wav", "-e signed -b 16");
    ASSERT_LE(ours.size(), sox.size());
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), sox.begin()));
}

}  // namespace
}  // namespace pwtest
