// Quitting while media play: the run ends cleanly (exit code 0, no
// sanitizer report) whatever kind of media is playing, and whether or not
// a media monitor waits for its end. Each case proves that its media still
// played when the quit came: the sound output heard that media's sound cut
// short.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"
#include "tests/support/Concat.h"
#include "tools/lib/AniWriter.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/WaveWriter.h"

namespace fs = std::filesystem;

namespace {

// A sound as the sound output plays it, and its whole length.
struct Sound {
    int channels = 0;
    int bits = 0;
    std::uint32_t rate = 0;
    std::uint32_t wholeMs = 0;
};

std::uint32_t Le16(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | static_cast<std::uint32_t>(b[at + 1]) << 8U;
}

// A PCM wave file as written by the tools (and by the --sound capture): its
// "fmt " chunk first. `wholeMs` is the length of its samples.
Sound WaveSound(const fs::path& file) {
    const std::vector<unsigned char> bytes = pwtest::ReadAll(file);
    if (bytes.size() < 44) return {};
    Sound s{static_cast<int>(Le16(bytes, 22)), static_cast<int>(Le16(bytes, 34)), pwtest::Le32(bytes, 24), 0};
    const std::size_t frame = static_cast<std::size_t>(s.channels) * static_cast<std::size_t>(s.bits) / 8;
    if (frame == 0 || s.rate == 0) return {};
    s.wholeMs = static_cast<std::uint32_t>(pwtest::DataChunk(bytes).size() / frame * 1000 / s.rate);
    return s;
}

// Some sound of `sound`'s form was heard for a while, but not to its end:
// the run's captures (heard-1.wav, heard-2.wav... in `dir`) hold one of that
// form shorter than the whole.
::testing::AssertionResult HeardCutShort(const fs::path& dir, const Sound& sound) {
    std::string heard;
    for (int n = 1;; ++n) {
        const fs::path file = dir / ("heard-" + std::to_string(n) + ".wav");
        if (!fs::exists(file)) break;
        const Sound s = WaveSound(file);
        heard += pwtest::Concat(" ", s.channels, "x", s.bits, "@", s.rate, ":", s.wholeMs, "ms");
        if (s.channels == sound.channels && s.bits == sound.bits && s.rate == sound.rate && s.wholeMs > 0 &&
            s.wholeMs < sound.wholeMs)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no sound of " << sound.channels << "x" << sound.bits << "@" << sound.rate
                                         << " heard for less than " << sound.wholeMs << " ms; heard:" << heard;
}

template <typename Control>
std::string Click(const Control& c) {
    return "click " + std::to_string((c.left + c.right) / 2) + " " +
           std::to_string((c.top + c.bottom) / 2 + pwtest::kShotCaption) + "\n";
}

// From the start page Next to page 7, whose Next changes the page with the
// barn door.
std::string ToBarnDoorPage() {
    std::string replay = "wait 800\n";
    for (int page = 1; page < 7; ++page) replay += Click(pwtools::kSampleNextButton) + "wait 2500\n";
    return replay;
}

// On the passport page (/start=2) a new user is written in and LOG IN goes
// to the bedroom with the barn door, where the welcome animation plays.
std::string LogIn() {
    return "wait 1500\ntype Tom\n" + Click(pwtools::kLoginAgeBox) + "type 9\n" +
           Click(pwtools::kLoginAddressBoxes[0]) + "type 1 High St\n" + Click(pwtools::kLoginLogIn);
}

class QuitWhilePlaying : public pwtest::SampleUserTest {};

TEST_F(QuitWhilePlaying, EndsCleanlyWhateverPlays) {
    // The barn door plays its whoosh at once through a wave action the media
    // service keeps (and monitors) past the page change. The sample's whoosh
    // (0.4 s) ends inside the transition (a frame every 25 ms, some 0.85 s),
    // whose frames pass the sound's end to its monitor; so this copy of the
    // sample carries a whoosh that outlasts the transition, as a title of
    // one's own may, and the quit comes while it is heard.
    const fs::path longWhoosh = dir_ / "long-whoosh";
    fs::copy(PW_SAMPLE_DIR, longWhoosh, fs::copy_options::recursive);
    pwtools::Samples whoosh;
    for (int i = 0; i < 8; ++i) {
        const pwtools::Samples once = pwtools::SampleWhoosh(22050);
        whoosh.insert(whoosh.end(), once.begin(), once.end());
    }
    const fs::path whooshFile = longWhoosh / "cd" / "DATA" / "nswhsh1s.wav";
    ASSERT_TRUE(pwtools::WriteBytes(whooshFile.string(), pwtools::PcmWaveFile(1, 22050, 16, whoosh)));
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    // The sample's animations: a tenth of a second of 8-bit 11025 Hz mono
    // sound a frame; its movie: three seconds of 16-bit 22050 Hz mono.
    const Sound bounce{1, 8, pwtools::kSampleAniRate, pwtools::kSampleAniFrames * 100};
    const Sound movie{1, 16, 22050, 3000};

    const struct {
        const char* what;
        fs::path title;
        std::string args;
        std::string replay;
        Sound cut;
    } cases[] = {
        {"wave of the barn door into the bedroom after a log-in, held by the media service, monitored (the "
         "welcome animation plays too)",
         longWhoosh, "/start=2", LogIn() + "wait 100\nquit\n", WaveSound(whooshFile)},
        {"wave of page 7's barn door, held by the media service, monitored", longWhoosh, "",
         ToBarnDoorPage() + Click(pwtools::kSampleNextButton) + "wait 100\nquit\n", WaveSound(whooshFile)},
        {"wave queued by a sound-only page change, monitored", PW_SAMPLE_DIR, "",
         "wait 800\n" + Click(pwtools::kSampleSoundLink) + "wait 3500\n" + Click(pwtools::kSampleBackButton) +
             "wait 100\nquit\n",
         WaveSound(data / "nswhsh1s.wav")},
        {"wave of a page's sound box, monitored", PW_SAMPLE_DIR, "",
         "wait 800\n" + Click(pwtools::kSampleSoundLink) + "wait 3500\n" + Click(pwtools::kSampleChimeBox) +
             "wait 200\nquit\n",
         WaveSound(data / "chime.wav")},
        {"animation with its sound as its page opens, monitored", PW_SAMPLE_DIR, "",
         "wait 800\n" + Click(pwtools::kSampleAnimationLink) + "wait 400\nquit\n", bounce},
        {"animation of an animated hotspot, without a monitor", PW_SAMPLE_DIR, "",
         "wait 800\n" + Click(pwtools::kSampleSpritesHotspot) + "wait 1500\n" + Click(pwtools::kSampleAnimHotspot) +
             "wait 300\nquit\n",
         bounce},
        {"movie as its page opens, monitored", PW_SAMPLE_DIR, "",
         "wait 800\n" + Click(pwtools::kSampleMovieLink) + "wait 600\nquit\n", movie},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        const fs::path heard = dir_ / ("case" + std::to_string(++n));
        fs::create_directories(heard);
        const int status = RunSample(Replay("quit.replay", c.replay), "--sound " + (heard / "heard.wav").string(),
                                     c.args, c.title);
        const std::string out = Out();
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
        EXPECT_TRUE(HeardCutShort(heard, c.cut));
    }
}

}  // namespace
