// The places of the atlas through a headless run of pw32 on
// tools/sample/places.replay: the place and its facts as their pictures
// show them, the places page floating over the place as its picture shows
// it, the switch at the position of each click (its pictures are the
// program's bitmap resources), and the switch's sounds (a
// move to a side, and the different one back). Pictures are read by
// ImageMagick, sounds by sox.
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
// The switch (window client coordinates) and the places page.
constexpr int kSwitchX = 500, kSwitchY = 396, kSwitchW = 120, kSwitchH = 40;
constexpr int kListX = 380, kListY = 40, kListW = 220, kListH = 280;

TEST(PlacesPage, TheSwitchTurnsBetweenThePlaceItsListAndItsFactsWithItsSounds) {
    if (std::system("command -v convert >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ImageMagick and sox are needed";
    }
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_places");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " + PW_SOURCE_DIR + "/tools/sample/places.replay --shots " +
                            dir.string() + " --sound run.wav > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";

    // The place above its bottom band, in every shot of it; the places page
    // over it where it floats.
    const std::size_t place = Rgb(data / "place1.dib", 0, 0, kListX, 390);
    ASSERT_NE(place, 0u);
    for (const char* shot : {"places-place.png", "places-list.png", "places-back.png"})
        EXPECT_EQ(Rgb(dir / shot, 0, kCaption, kListX, 390), place) << shot;
    EXPECT_EQ(Rgb(dir / "places-list.png", kListX, kListY + kCaption, kListW, kListH),
              Rgb(data / "placelist.dib", 0, 0, kListW, kListH));
    EXPECT_EQ(Rgb(dir / "places-place.png", kListX, kListY + kCaption, kListW, kListH),
              Rgb(data / "place1.dib", kListX, kListY, kListW, kListH));
    // The facts side, reached by the switch and by the list's FACTS row.
    const std::size_t facts = Rgb(data / "place2.dib", 0, 0, 640, 390);
    EXPECT_EQ(Rgb(dir / "places-facts.png", 0, kCaption, 640, 390), facts);
    EXPECT_EQ(Rgb(dir / "places-row.png", 0, kCaption, 640, 390), facts);
    // <MAP goes to the atlas's world map, its first quarter, whose town is
    // the place.
    EXPECT_EQ(Rgb(dir / "places-map.png", 0, kCaption, 640, 460), Rgb(data / "map0.dib", 0, 0, 640, 460));
    EXPECT_EQ(Rgb(dir / "places-town.png", 0, kCaption, kListX, 390), place);

    // The switch's position in each shot: the program's own pictures.
    const struct {
        const char* shot;
        int position;
    } switches[] = {{"places-place.png", 0}, {"places-list.png", 2}, {"places-facts.png", 4}, {"places-back.png", 0},
                    {"places-town.png", 0}};
    for (const auto& s : switches) {
        const fs::path picture =
            fs::path(PW_BINARY_DIR) / "resources" / ("plswitch" + std::to_string(s.position) + ".bmp");
        EXPECT_EQ(Rgb(dir / s.shot, kSwitchX, kSwitchY + kCaption, kSwitchW, kSwitchH),
                  Rgb(picture, 0, 0, kSwitchW, kSwitchH))
            << s.shot;
    }

    // Four moves heard: to the list, to the facts, back, to the list again.
    std::vector<std::string> heard;
    for (int n = 1; fs::exists(dir / ("run-" + std::to_string(n) + ".wav")); ++n)
        heard.push_back(Samples(dir / ("run-" + std::to_string(n) + ".wav")));
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_FALSE(heard[0].empty());
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_NE(heard[2], heard[0]);
    EXPECT_FALSE(heard[2].empty());
    EXPECT_EQ(heard[3], heard[0]);
    if (!HasFailure()) fs::remove_all(dir);
}

// tools/sample/places-list.replay: from the places page over the bedroom,
// the RIVERTON row shows the place's first side, and the switch stands at
// that side (position 2), not at the facts.
TEST(PlacesPage, APlaceReachedFromThePlacesListShowsItsFirstSideOnTheSwitch) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_placeslist");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR ") +
                            "XDG_CONFIG_HOME=" + (dir / "config").string() + " XDG_DATA_HOME=" + (dir / "data").string() +
                            " " + PW_BINARY_DIR "/pw32 --headless --data " + PW_SAMPLE_DIR + " --replay " +
                            PW_SOURCE_DIR + "/tools/sample/places-list.replay --shots " + dir.string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    EXPECT_EQ(Rgb(dir / "placeslist-bedroom.png", kListX, kListY + kCaption, kListW, kListH),
              Rgb(data / "placelist.dib", 0, 0, kListW, kListH));
    EXPECT_EQ(Rgb(dir / "placeslist-riverton.png", 0, kCaption, 640, 390), Rgb(data / "place1.dib", 0, 0, 640, 390));
    EXPECT_EQ(Rgb(dir / "placeslist-riverton.png", kSwitchX, kSwitchY + kCaption, kSwitchW, kSwitchH),
              Rgb(fs::path(PW_BINARY_DIR) / "resources" / "plswitch2.bmp", 0, 0, kSwitchW, kSwitchH));
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
