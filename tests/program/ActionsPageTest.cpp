// The ambient page through a headless run of pw32 on tools/sample/actions.replay:
// the page as its picture shows it wherever nothing moves, idle birds in the
// sky after some of the clicks, the frame's animations never the same twice
// running, the ambient sounds (never the same twice running) and the bell's
// navigation sound heard whether it is clicked or sent a message. Pictures
// are read by ImageMagick, sounds by sox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

using pwtest::Rgb;
using pwtest::Samples;
constexpr int kCaption = pwtest::kShotCaption;

TEST(ActionsPage, TheAmbientPagesRandomSoundsAnimationsAndTheBell) {
    if (std::system("command -v convert >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ImageMagick and sox are needed";
    }
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_actions");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " + PW_SOURCE_DIR + "/tools/sample/actions.replay --shots " +
                            dir.string() + " --sound run.wav > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const fs::path picture = data / "ambient.dib";

    // Where nothing moves (the pond and the bell) every shot is the page's
    // picture.
    const std::size_t still = Rgb(picture, 0, 240, 420, 120);
    ASSERT_NE(still, 0u);
    for (const char* shot : {"actions-ambient.png", "actions-frame1.png", "actions-frame2.png", "actions-end.png"})
        EXPECT_EQ(Rgb(dir / shot, 0, 240 + kCaption, 420, 120), still) << shot;
    // Some clicks on the sky bring a bird, not every one.
    const std::size_t sky = Rgb(picture, 20, 60, 360, 160);
    int birds = 0;
    for (int n = 1; n <= 16; ++n) {
        const fs::path shot = dir / ("actions-sky" + std::to_string(n) + ".png");
        ASSERT_TRUE(fs::exists(shot)) << shot;
        if (Rgb(shot, 20, 60 + kCaption, 360, 160) != sky) ++birds;
    }
    EXPECT_GT(birds, 0);
    EXPECT_LT(birds, 16);
    // The frame shows an animation at each click, a different one the
    // second time.
    const std::size_t frame = Rgb(picture, 420, 60, 180, 140);
    const std::size_t first = Rgb(dir / "actions-frame1.png", 420, 60 + kCaption, 180, 140);
    const std::size_t second = Rgb(dir / "actions-frame2.png", 420, 60 + kCaption, 180, 140);
    EXPECT_NE(first, frame);
    EXPECT_NE(second, frame);
    EXPECT_NE(first, second);

    // The sounds heard, by file (animation sounds have none): the hum of
    // the sound page, an ambient sound as the page opens and at each click on
    // the pond, the bell at RING and at a click, the whoosh of BACK, and
    // the hum again.
    const std::vector<std::string> known = {"hum", "chime", "nswhsh1s", "amb/birds", "amb/wind", "amb/water"};
    std::vector<std::string> knownSamples;
    for (const std::string& name : known) knownSamples.push_back(Samples(data / (name + ".wav")));
    std::vector<std::string> heard;
    for (int n = 1; fs::exists(dir / ("run-" + std::to_string(n) + ".wav")); ++n) {
        const std::string samples = Samples(dir / ("run-" + std::to_string(n) + ".wav"));
        for (std::size_t k = 0; k < known.size(); ++k) {
            // The last hum is cut short by the end of the run.
            const bool whole = samples == knownSamples[k];
            const bool start = k == 0 && !samples.empty() && knownSamples[k].compare(0, samples.size(), samples) == 0;
            if (whole || start) heard.push_back(known[k]);
        }
    }
    ASSERT_EQ(heard.size(), 8u) << testing::PrintToString(heard);
    const std::vector<std::string> fixed = {"hum", "", "", "chime", "", "chime", "nswhsh1s", "hum"};
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (!fixed[i].empty()) {
            EXPECT_EQ(heard[i], fixed[i]) << i;
        } else {
            EXPECT_EQ(heard[i].rfind("amb/", 0), 0u) << heard[i];
        }
    }
    EXPECT_NE(heard[1], heard[2]);
    EXPECT_NE(heard[2], heard[4]);
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
