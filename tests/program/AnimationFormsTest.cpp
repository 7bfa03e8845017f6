// The animation page's other forms of its animation through a headless run
// (tools/sample/animations.replay): the coded animation sounds and ends as
// the raw one does, the silent one shows its first frame and waits, and the
// broken one is reported once as message 1043: BROKEN stands disabled
// after its first click, and a second click on it changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"

namespace fs = std::filesystem;
using pwtest::DataChunk;
using pwtest::ReadAll;
using pwtest::Rgb;

namespace {

constexpr int kCaption = pwtest::kShotCaption;
// The animation's place on the page (kSampleAnimation) and its middle,
// clear of the see-through corners.
constexpr int kLeft = 440, kTop = 200, kWidth = 160, kHeight = 100;

TEST(AnimationForms, CodedSilentAndBrokenAnimationsPlayAsTheyShould) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_aniforms");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_MSGBOX_LOG=" + (dir / "boxes.txt").string() + " " +
                            PW_BINARY_DIR "/pw32 --data " + PW_SAMPLE_DIR + " --replay " + PW_SOURCE_DIR +
                            "/tools/sample/animations.replay --shots " + dir.string() + " --sound run.wav > " +
                            (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    // Heard: the opening play, then the coded one twice, each the same
    // sound; the silent and the broken ones nothing.
    const auto opening = DataChunk(ReadAll(dir / "run-1.wav"));
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-2.wav")), opening);
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-3.wav")), opening);
    EXPECT_FALSE(fs::exists(dir / "run-4.wav"));

    const auto at = [&](const char* shot, int inset) {
        return Rgb(dir / shot, kLeft + inset, kTop + kCaption + inset, kWidth - 2 * inset, kHeight - 2 * inset);
    };
    ASSERT_NE(at("anim-bounce-end.png", 0), 0u);
    // Coded frames drawn over the page end as the raw ones did; drawn
    // opaque, they differ only in the see-through corners.
    EXPECT_EQ(at("anim-seethru-end.png", 0), at("anim-bounce-end.png", 0));
    EXPECT_EQ(at("anim-coded-end.png", 12), at("anim-bounce-end.png", 12));
    EXPECT_NE(at("anim-coded-end.png", 0), at("anim-bounce-end.png", 0));
    // The silent animation shows its first frame and stays there.
    EXPECT_EQ(at("anim-silent-1.png", 0), at("anim-silent-2.png", 0));
    EXPECT_NE(at("anim-silent-1.png", 0), at("anim-seethru-end.png", 0));

    // A second click on BROKEN leaves the page as the first one did.
    EXPECT_EQ(Rgb(dir / "anim-broken-again.png", 0, kCaption, 640, 440), Rgb(dir / "anim-broken.png", 0, kCaption, 640, 440));

    std::ifstream boxes(dir / "boxes.txt");
    const std::string log{std::istreambuf_iterator<char>(boxes), {}};
    const std::string text = "[1043]: Cannot play animation - there is an error reading the animation file.";
    const std::size_t first = log.find(text);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(text, first + 1), std::string::npos) << "shown once";
    fs::remove_all(dir);
}

}  // namespace
