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
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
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
    // The facts side, reached by the switch.
    const std::size_t facts = Rgb(data / "place2.dib", 0, 0, 640, 390);
    EXPECT_EQ(Rgb(dir / "places-facts.png", 0, kCaption, 640, 390), facts);
    // The list's RIVERTON row: the place, with the places page still over it.
    EXPECT_EQ(Rgb(dir / "places-row.png", 0, kCaption, kListX, 390), place);
    EXPECT_EQ(Rgb(dir / "places-row.png", kListX, kListY + kCaption, kListW, kListH),
              Rgb(data / "placelist.dib", 0, 0, kListW, kListH));
    // <MAP goes to the atlas's world map, its first quarter, whose town is
    // the place.
    EXPECT_EQ(Rgb(dir / "places-map.png", 0, kCaption, 640, 460), Rgb(data / "map0.dib", 0, 0, 640, 460));
    EXPECT_EQ(Rgb(dir / "places-town.png", 0, kCaption, kListX, 390), place);

    // The switch's position in each shot: the program's own pictures.
    const struct {
        const char* shot;
        int position;
    } switches[] = {{"places-place.png", 0}, {"places-list.png", 2}, {"places-facts.png", 4}, {"places-back.png", 0},
                    {"places-row.png", 2},   {"places-town.png", 0}};
    for (const auto& s : switches) {
        const fs::path picture =
            fs::path(PW_BINARY_DIR) / "resources" / ("plswitch" + std::to_string(s.position) + ".bmp");
        EXPECT_EQ(Rgb(dir / s.shot, kSwitchX, kSwitchY + kCaption, kSwitchW, kSwitchH),
                  Rgb(picture, 0, 0, kSwitchW, kSwitchH))
            << s.shot;
    }

    // Five moves heard: to the list, to the facts, back, to the list and to
    // the facts again.
    std::vector<std::string> heard;
    for (int n = 1; fs::exists(dir / ("run-" + std::to_string(n) + ".wav")); ++n)
        heard.push_back(Samples(dir / ("run-" + std::to_string(n) + ".wav")));
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_FALSE(heard[0].empty());
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_NE(heard[2], heard[0]);
    EXPECT_FALSE(heard[2].empty());
    EXPECT_EQ(heard[3], heard[0]);
    EXPECT_EQ(heard[4], heard[0]);
    if (!HasFailure()) fs::remove_all(dir);
}

// The switch stands at the side that is shown, and the places page is open
// only with its side (the list, position 2). tools/sample/places-list.replay:
// from the places page over the bedroom, the RIVERTON row shows the place
// with the places page over it. tools/sample/places-flags.replay: Riverton's
// flag in the flag list shows the facts side with no places page, and the
// switch turned back shows the place, again with none.
// tools/sample/places-sides.replay: the places page over the place closed
// by a click on STICKER beside it leaves the switch at the place, and the
// bar's next PLACES opens the places page over the bedroom; the place left
// from its facts side and opened from the INDEX shows its picture side with
// the switch there.
struct SideShot {
    const char* shot;
    const char* picture;  // the side's picture
    int position;         // the switch's
    bool listOpen;
};

void RunPlacesReplay(const char* name, const fs::path& dir, const std::string& options = "") {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR ") +
                            "XDG_CONFIG_HOME=" + (dir / "config").string() + " XDG_DATA_HOME=" + (dir / "data").string() +
                            " " + PW_BINARY_DIR "/pw32 --headless --data " + PW_SAMPLE_DIR + " --replay " +
                            PW_SOURCE_DIR + "/tools/sample/" + name + " --shots " + dir.string() + " " + options + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(PlacesPage, TheSwitchStandsAtTheSideShownAndTheListIsOpenOnlyWithItsSide) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_placeslist");
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("places-list.replay", dir / "list"));
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("places-flags.replay", dir / "flags"));
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("places-sides.replay", dir / "sides"));
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    for (const char* overBedroom : {"list/placeslist-bedroom.png", "sides/sides-bar-places.png"}) {
        EXPECT_EQ(Rgb(dir / overBedroom, kListX, kListY + kCaption, kListW, kListH),
                  Rgb(data / "placelist.dib", 0, 0, kListW, kListH))
            << overBedroom;
    }
    const SideShot shots[] = {{"list/placeslist-riverton.png", "place1.dib", 2, true},
                              {"flags/placesflags-facts.png", "place2.dib", 4, false},
                              {"flags/placesflags-place.png", "place1.dib", 0, false},
                              {"sides/sides-list.png", "place1.dib", 2, true},
                              {"sides/sides-closed.png", "place1.dib", 0, false},
                              {"sides/sides-facts.png", "place2.dib", 4, false},
                              {"sides/sides-index.png", "place1.dib", 0, false}};
    for (const SideShot& s : shots) {
        const fs::path shot = dir / s.shot;
        EXPECT_EQ(Rgb(shot, 0, kCaption, kListX, 390), Rgb(data / s.picture, 0, 0, kListX, 390)) << s.shot;
        const fs::path over = s.listOpen ? data / "placelist.dib" : data / s.picture;
        const int x = s.listOpen ? 0 : kListX;
        const int y = s.listOpen ? 0 : kListY;
        EXPECT_EQ(Rgb(shot, kListX, kListY + kCaption, kListW, kListH), Rgb(over, x, y, kListW, kListH)) << s.shot;
        const fs::path position =
            fs::path(PW_BINARY_DIR) / "resources" / ("plswitch" + std::to_string(s.position) + ".bmp");
        EXPECT_EQ(Rgb(shot, kSwitchX, kSwitchY + kCaption, kSwitchW, kSwitchH),
                  Rgb(position, 0, 0, kSwitchW, kSwitchH))
            << s.shot;
    }
    if (!HasFailure()) fs::remove_all(dir);
}

// The places page's BEDROOM row (tools/sample/places-bedroom.replay): over
// the bedroom, the page already shown, the list closes and the bedroom is
// painted whole again where it was; the next click, on the floor's FLAGS,
// is the flag list's, not the list's closing; back home the bar's PLACES
// floats the list again; and over the place the row goes home with no list.
TEST(PlacesPage, TheBedroomRowClosesTheListAndTheNextClicksAreAnswered) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_bedrow");
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("places-bedroom.replay", dir));
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const std::size_t list = Rgb(data / "placelist.dib", 0, 0, kListW, kListH);
    const std::size_t room = Rgb(data / "bedroom.dib", 0, 0, 640, 380);
    ASSERT_NE(room, 0u);
    for (const char* shot : {"bedrow-list.png", "bedrow-again.png"})
        EXPECT_EQ(Rgb(dir / shot, kListX, kListY + kCaption, kListW, kListH), list) << shot;
    for (const char* shot : {"bedrow-closed.png", "bedrow-home.png"})
        EXPECT_EQ(Rgb(dir / shot, 0, kCaption, 640, 380), room) << shot;
    // The flag list's heading band, above its flags.
    EXPECT_EQ(Rgb(dir / "bedrow-flags.png", 0, kCaption, 640, 90), Rgb(data / "flaglist.dib", 0, 0, 640, 90));
    if (!HasFailure()) fs::remove_all(dir);
}

// The bedroom bar's PLACES and DIPLOMA close their own pop-up
// (tools/sample/bar-toggles.replay): a second click on either leaves the
// bedroom bare, rather than the pop-up open again; DIPLOMA over the options
// shows the certificate in their place.
TEST(PlacesPage, TheBedroomBarsPlacesAndDiplomaCloseTheirOwnPopUp) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_bartoggles");
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("bar-toggles.replay", dir));
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const std::size_t room = Rgb(data / "bedroom.dib", 0, 0, 640, 380);
    ASSERT_NE(room, 0u);
    EXPECT_EQ(Rgb(dir / "toggle-places-open.png", kListX, kListY + kCaption, kListW, kListH),
              Rgb(data / "placelist.dib", 0, 0, kListW, kListH));
    // The certificate, its pop-up at 120, 118 over the room, alike in both
    // shots of it.
    const std::size_t certificate = Rgb(dir / "toggle-diploma-open.png", 120, 118 + kCaption, 400, 260);
    EXPECT_NE(certificate, Rgb(data / "bedroom.dib", 120, 118, 400, 260));
    EXPECT_EQ(Rgb(dir / "toggle-diploma-options.png", 120, 118 + kCaption, 400, 260), certificate);
    for (const char* shot : {"toggle-places-closed.png", "toggle-diploma-closed.png", "toggle-bare.png"})
        EXPECT_EQ(Rgb(dir / shot, 0, kCaption, 640, 380), room) << shot;
    if (!HasFailure()) fs::remove_all(dir);
}

// BACK goes back the way the user came (tools/sample/back-ways.replay):
// the fact file opened from the INDEX goes back to the index, with nobody
// logged in; the world map reached from Riverton's places page and scrolled
// to the north-east goes back to Riverton, the page before the map.
TEST(PlacesPage, BackFromTheFactFileAndTheMapGoesBackTheWayTheUserCame) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_backways");
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("back-ways.replay", dir));
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    // Kenya's card, as tools/sample/index.replay shows it (its golden
    // there), and the index page again (its INDEX band; the caret blinks in
    // its edit box).
    EXPECT_EQ(pwtest::ShotHash(dir / "back-facts.png"), 0xb127e506u);
    EXPECT_EQ(Rgb(dir / "back-index.png", 0, kCaption, 640, 50), Rgb(data / "listpage.dib", 0, 0, 640, 50));
    EXPECT_EQ(Rgb(dir / "back-map.png", 0, kCaption, 640, 460), Rgb(data / "map0.dib", 0, 0, 640, 460));
    EXPECT_EQ(Rgb(dir / "back-map-ne.png", 0, kCaption, 640, 460), Rgb(data / "map1.dib", 0, 0, 640, 460));
    EXPECT_EQ(Rgb(dir / "back-riverton.png", 0, kCaption, 640, 390), Rgb(data / "place1.dib", 0, 0, 640, 390));
    EXPECT_EQ(Rgb(dir / "back-riverton.png", kSwitchX, kSwitchY + kCaption, kSwitchW, kSwitchH),
              Rgb(fs::path(PW_BINARY_DIR) / "resources" / "plswitch0.bmp", 0, 0, kSwitchW, kSwitchH));
    if (!HasFailure()) fs::remove_all(dir);
}

// Riverton with nobody logged in (tools/sample/places-nouser.replay): its
// STICKER and the places page's BEDROOM row lead to the passport, which
// asks who you are, never into the sticker book or the bedroom; its <BACK
// goes back the way the user came, to the INDEX and to the map page.
TEST(PlacesPage, WithNobodyLoggedInThePlaceAsksWhoYouAreAndGoesBackTheWayItCame) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_nouser");
    ASSERT_NO_FATAL_FAILURE(RunPlacesReplay("places-nouser.replay", dir, "--debug=pages"));
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const std::size_t place = Rgb(data / "place1.dib", 0, 0, kListX, 390);
    // The passport's labels (left of its boxes, below the greeting stamp).
    const std::size_t passport = Rgb(data / "passport.dib", 24, 116, 106, 144);
    for (const char* shot : {"nouser-riverton.png", "nouser-back.png"})
        EXPECT_EQ(Rgb(dir / shot, 0, kCaption, kListX, 390), place) << shot;
    for (const char* shot : {"nouser-sticker.png", "nouser-bedroom.png"})
        EXPECT_EQ(Rgb(dir / shot, 24, 116 + kCaption, 106, 144), passport) << shot;
    EXPECT_EQ(Rgb(dir / "nouser-index.png", 0, kCaption, 640, 50), Rgb(data / "listpage.dib", 0, 0, 640, 50));
    std::ifstream in(dir / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> pages;
    for (std::size_t at = out.find("pw32[pages]: change to page "); at != std::string::npos;
         at = out.find("pw32[pages]: change to page ", at + 1))
        pages.push_back(out.substr(at + 28, out.find(' ', at + 28) - at - 28));
    // The STICKER's passport is the one whose log-in comes back to the
    // place (212); the BEDROOM row's, the one whose log-in leads home.
    EXPECT_EQ(pages, (std::vector<std::string>{"10", "240", "212", "240", "210", "240", "10", "16", "240", "16"})) << out;
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
