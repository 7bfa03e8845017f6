// The atlas's navigation screens through the real pw32, headless, on the
// sample title (tools/sample/nav.replay): the ATLAS link of the sample's
// navigation bar opens the atlas start page, its BEDROOM box the passport,
// whose LOG IN (a new user, Tom) goes to the bedroom with the title's
// navigation bar, and the bar's DIPLOMA box the certificate, which shows the
// date of the headless day and the name of who logged in. Each shot is read through ImageMagick and compared with a
// hash of its pixels, looked at once. The bedroom's poster plays the
// animation of the user's trek number (tools/sample/poster.replay).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

// Whether the rectangle of the 640-wide picture holds a pixel of the colour.
bool HasColour(const std::vector<std::uint8_t>& rgb, int left, int top, int right, int bottom,
               std::array<std::uint8_t, 3> colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
            if (at + 2 < rgb.size() && rgb[at] == colour[0] && rgb[at + 1] == colour[1] && rgb[at + 2] == colour[2])
                return true;
        }
    return false;
}

TEST(NavPages, TheAtlasTheBedroomAndTheCertificateShowAsLookedAt) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_nav");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR XDG_CONFIG_HOME=" +
                            (dir / "config").string() + " XDG_DATA_HOME=" + (dir / "data").string() + " " +
                            PW_BINARY_DIR "/pw32 --headless --data " + PW_SAMPLE_DIR + " --replay " +
                            (fs::path(PW_SOURCE_DIR) / "tools" / "sample" / "nav.replay").string() + " --shots " +
                            dir.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    struct Shot {
        const char* name;
        std::uint32_t golden;
    };
    const Shot shots[] = {{"nav-atlas.png", 0x063e8d3du}, {"nav-bedroom.png", 0x7b5abdbdu}, {"nav-certificate.png", 0x18dfd7fau}};
    std::vector<std::vector<std::uint8_t>> pixels;
    for (const Shot& s : shots) {
        pixels.push_back(pwtest::ShotPixels(dir / s.name));
        ASSERT_EQ(pixels.back().size(), 640u * 480u * 3u) << s.name;
        EXPECT_EQ(pwtest::Fnv(pixels.back()), s.golden) << s.name << " " << std::hex << pwtest::Fnv(pixels.back());
    }
    // The certificate (its panel at 120, 118 of the screen, with no caption
    // bar): the date box and the name box hold black text.
    const std::array<std::uint8_t, 3> black = {0, 0, 0};
    EXPECT_TRUE(HasColour(pixels[2], 222, 291, 458, 313, black));
    EXPECT_TRUE(HasColour(pixels[2], 222, 241, 458, 263, black));
    fs::remove_all(dir);
}

// The poster on the bedroom wall (window coordinates of a shot, below the
// caption).
constexpr int kPosterLeft = 250;
constexpr int kPosterTop = 40 + pwtest::kShotCaption;
constexpr int kPosterWidth = 140;
constexpr int kPosterHeight = 100;

class BedroomPoster : public pwtest::SampleUserTest {
protected:
    std::size_t Poster(const std::string& shot) const {
        return pwtest::Rgb(dir_ / shot, kPosterLeft, kPosterTop, kPosterWidth, kPosterHeight);
    }
};

// A click on the poster plays the animation of the user's trek number, one
// for each of the five, with no message box: it moves while it plays, each
// looks unlike the others, and at its end the poster is as the room shows
// it. Tom is new (trek 1); the others are Tom again on treks 0, 2, 3 and 4.
TEST_F(BedroomPoster, EachTrekNumberPlaysItsOwnAnimation) {
    for (const char* name : {"trend01", "trend02", "trend03", "trend04", "trend05"})
        EXPECT_TRUE(fs::exists(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / (std::string(name) + ".ani"))) << name;
    ASSERT_EQ(RunSample(SampleReplay("poster.replay"), "", "/start=2"), 0) << Out();
    const std::size_t plain = Poster("poster-end.png");
    ASSERT_NE(plain, 0u);
    ASSERT_NE(Poster("poster-early.png"), 0u);
    EXPECT_NE(Poster("poster-early.png"), plain) << "the animation shows";
    EXPECT_NE(Poster("poster-late.png"), Poster("poster-early.png")) << "the animation moves on";
    std::vector<std::size_t> looks = {Poster("poster-late.png")};

    // Tom again, the only user: his passport shows filled in, LOG IN takes
    // him to the bedroom.
    const std::filesystem::path again = Replay("again.replay",
                                               "wait 1500\nclick 520 425\nwait 3000\nclick 320 110\nwait 1100\n"
                                               "shot poster-trek.png\nwait 2500\nshot poster-trek-end.png\nquit\n");
    for (const std::int32_t trek : {0, 2, 3, 4}) {
        SCOPED_TRACE(trek);
        ASSERT_TRUE(SetUserTrek("Tom", trek, 0, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
        ASSERT_EQ(RunSample(again, "", "/start=2"), 0) << Out();
        looks.push_back(Poster("poster-trek.png"));
        EXPECT_EQ(Poster("poster-trek-end.png"), plain);
    }
    EXPECT_EQ(Out().find("message box"), std::string::npos) << Out();
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_NE(looks[i], plain) << i;
        for (std::size_t j = i + 1; j < looks.size(); ++j) EXPECT_NE(looks[i], looks[j]) << i << " and " << j;
    }
}

}  // namespace

namespace {

class BedroomLeftAtOnce : public pwtest::SampleUserTest {};

// The bedroom queues its own script as it opens (the quiz level's user),
// behind the welcome it plays; a click on the floor's FACTS before the
// welcome ends changes the page first. The script queued by the bedroom,
// which has closed, is dropped: the run goes on to the fact file and ends
// as it should.
TEST_F(BedroomLeftAtOnce, TheBedroomsQueuedScriptIsDroppedOnceTheBedroomHasClosed) {
    const std::string replay = "wait 1500\ntype Fay\nclick 210 204\ntype 11\nclick 300 254\ntype 3 Oak Way\n"
                               "click 520 425\nwait 2500\nclick 209 364\nwait 2500\nquit\n";
    ASSERT_EQ(RunSample(Replay("left-at-once.replay", replay), "--debug=pages,script", "/start=2"), 0) << Out();
    const std::string out = Out();
    const std::size_t facts = out.find("change to page 320 asked for");
    ASSERT_NE(facts, std::string::npos) << out;
    EXPECT_NE(out.find("script dropped: the page that queued it has closed", facts), std::string::npos) << out;
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

}  // namespace
