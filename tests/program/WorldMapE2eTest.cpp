// The world map end to end: pw32 headless on the sample title with
// tools/sample/worldmap.replay. Every map page it reaches is on the screen
// exactly as its picture (so no pop-up is left over it), the edges scroll
// to the right neighbours, the detail map leads back to the section it was
// reached from, the direction cursors are selected, and the locator wears
// its blue frame over the current section and a red one under the mouse
// and names the town in letters one reads; all of it also on a copy of the
// title whose up and down sounds are gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtest {
namespace {

// Pixels of the shot whose colour is the given one.
int CountColour(const Picture& shot, std::array<std::uint8_t, 3> colour) {
    int count = 0;
    for (std::uint8_t index : shot.indexes) count += shot.palette[index] == colour ? 1 : 0;
    return count;
}

// Whether the shot shows the word in the sample's block letters, one pixel
// a cell: somewhere every pixel of its letters has one colour and every
// other pixel of the word's box another.
bool ShowsWord(const Picture& shot, const std::string& word) {
    const int width = pwtools::TitleBitmap::TextWidth(word, 1);
    pwtools::TitleBitmap letters(width, 7, 0);
    letters.DrawText(0, 0, word, 1, 1);
    int firstX = 0;
    while (firstX < width && letters.At(firstX, 0) != 1) ++firstX;
    for (int y = 0; y + 7 <= shot.height; ++y)
        for (int x = 0; x + width <= shot.width; ++x) {
            const std::uint8_t ink = shot.At(x + firstX, y);
            int ground = -1;
            bool found = firstX < width;
            for (int ly = 0; ly < 7 && found; ++ly)
                for (int lx = 0; lx < width && found; ++lx) {
                    const std::uint8_t pixel = shot.At(x + lx, y + ly);
                    if (letters.At(lx, ly) == 1) {
                        found = pixel == ink;
                    } else {
                        if (ground < 0) ground = pixel;
                        found = pixel == ground && pixel != ink;
                    }
                }
            if (found) return true;
        }
    return false;
}

// The title the replay runs on: the sample as built, or a copy of it
// without some of its map sounds (a sound that cannot be had plays as
// silence, and the scroll it goes with still happens).
struct MapRun {
    const char* name;
    std::vector<const char*> removedSounds;
};

void PrintTo(const MapRun& run, std::ostream* out) { *out << run.name; }

class WorldMapEndToEnd : public ::testing::TestWithParam<MapRun> {};

TEST_P(WorldMapEndToEnd, TheEdgesTheDetailMapAndTheLocatorWorkAsAUserSeesThem) {
    const MapRun& run = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("pw_worldmap_e2e_" + std::to_string(::getpid()) + "_" + run.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    fs::path title = PW_SAMPLE_DIR;
    if (!run.removedSounds.empty()) {
        title = dir / "title";
        fs::copy(PW_SAMPLE_DIR, title, fs::copy_options::recursive);
        for (const char* sound : run.removedSounds) ASSERT_TRUE(fs::remove(title / "cd" / "DATA" / sound)) << sound;
    }
    std::string output;
    const int code = RunPw32("--headless --debug=app --data " + title.string() + " --replay " + PW_SOURCE_DIR +
                                 "/tools/sample/worldmap.replay --shots " + (dir / "shots").string(),
                             output);
    ASSERT_EQ(code, 0) << output;

    const fs::path data = title / "cd" / "DATA";
    const struct {
        const char* shot;
        const char* picture;
    } pages[] = {
        {"worldmap-nw.png", "map0.dib"},     {"worldmap-ne.png", "map1.dib"},
        {"worldmap-se.png", "map3.dib"},     {"worldmap-sw.png", "map2.dib"},
        {"worldmap-detail.png", "mapdetail.dib"}, {"worldmap-back.png", "map3.dib"},
        {"worldmap-goto.png", "map1.dib"},
    };
    int contentTop = -1;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.shot);
        const Picture shot = ReadShot(dir / "shots" / page.shot);
        const Picture expected = ReadDib(data / page.picture);
        ASSERT_GT(expected.width, 0);
        ASSERT_EQ(shot.width, 640);
        const int top = FindContentTop(shot, expected);
        ASSERT_GE(top, 0) << "the map page's picture is not on the screen whole";
        if (contentTop < 0) contentTop = top;
        EXPECT_EQ(top, contentTop);
    }

    // The locator over the south-east section: its quarter framed blue; the
    // quarter under the mouse framed red, the blue frame staying.
    const std::array<std::uint8_t, 3> blue = {0, 0, 255};
    const std::array<std::uint8_t, 3> red = {255, 0, 0};
    const Picture opened = ReadShot(dir / "shots" / "worldmap-locator.png");
    const Picture rolled = ReadShot(dir / "shots" / "worldmap-locator-roll.png");
    ASSERT_FALSE(opened.indexes.empty());
    ASSERT_FALSE(rolled.indexes.empty());
    // Two one-pixel frames around a 128 x 76 quarter.
    const int frame = 2 * (2 * (128 + 76) - 4) - 8;
    EXPECT_EQ(CountColour(opened, blue), frame);
    EXPECT_EQ(CountColour(opened, red), 0);
    EXPECT_EQ(CountColour(rolled, blue), frame);
    EXPECT_EQ(CountColour(rolled, red), frame);
    // The town on the miniature carries its name.
    EXPECT_TRUE(ShowsWord(opened, "RIVERTON")) << "the locator names no town";

    // The direction cursors were selected over the open edges.
    for (const char* cursor : {"cursor Right", "cursor Down", "cursor Left", "cursor Up"})
        EXPECT_NE(output.find(cursor), std::string::npos) << cursor;
    fs::remove_all(dir);
}

// Four quick clicks on the bar's WORLD MAP (tools/sample/worldmap-clicks.replay):
// the first opens the north-west section; the three after it land at the
// same point of the map page, on its footer, and the section stays. The
// map on the screen is the section's picture whole, as looked at once.
TEST(WorldMapQuickClicks, FourClicksOnTheBarsWorldMapLeaveTheMapAtTheNorthWest) {
    const fs::path dir = fs::temp_directory_path() / ("pw_worldmap_clicks_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    std::string output;
    const int code = RunPw32("--headless --debug=pages --data " + std::string(PW_SAMPLE_DIR) + " --replay " +
                                 PW_SOURCE_DIR + "/tools/sample/worldmap-clicks.replay --shots " +
                                 (dir / "shots").string(),
                             output, {"-u PW_CONFIG_DIR", "-u PW_DATA_DIR", "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                      "XDG_DATA_HOME=" + (dir / "data").string()});
    ASSERT_EQ(code, 0) << output;
    // One change of page from the bedroom on, to the north-west section.
    const std::string bedroom = "change to page 201 asked for";
    const std::size_t from = output.find(bedroom);
    ASSERT_NE(from, std::string::npos) << output;
    std::vector<std::string> changes;
    for (std::size_t at = output.find("change to page ", from + bedroom.size()); at != std::string::npos;
         at = output.find("change to page ", at + 1))
        changes.push_back(output.substr(at, output.find(" asked for", at) - at));
    EXPECT_EQ(changes, std::vector<std::string>{"change to page 220"}) << output;

    const fs::path shot = dir / "shots" / "worldmap-clicks.png";
    EXPECT_GE(FindContentTop(ReadShot(shot), ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "map0.dib")), 0)
        << "the north-west section is not on the screen whole";
    EXPECT_EQ(ShotHash(shot), 0xc967bc94u) << std::hex << ShotHash(shot);
    fs::remove_all(dir);
}

// The locator dragged by its caption down past the program's screen and
// let go there: the drag ends with the release, and the locator stays where
// it was left when the mouse moves on with no button held.
TEST(WorldMapLocator, ADragLetGoPastTheScreenEnds) {
    const fs::path dir = fs::temp_directory_path() / ("pw_worldmap_locator_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    // The way to the locator is the map replay's.
    std::ifstream in(std::string(PW_SOURCE_DIR) + "/tools/sample/worldmap.replay");
    std::string replay;
    for (std::string line; std::getline(in, line);) {
        replay += line + "\n";
        if (line == "shot worldmap-locator.png") break;
    }
    replay += "press 250 155\nmove 260 200\nmove 270 300\nmove 270 470\nmove 270 600\nrelease 270 600\nwait 300\n"
              "shot released.png\nmove 420 250\nwait 300\nshot after.png\nquit\n";
    {
        std::ofstream out(dir / "drag.replay");
        out << replay;
    }
    std::string output;
    const int code = RunPw32("--headless --data " + std::string(PW_SAMPLE_DIR) + " --replay " +
                                 (dir / "drag.replay").string() + " --shots " + (dir / "shots").string(),
                             output, {"-u PW_CONFIG_DIR", "-u PW_DATA_DIR", "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                      "XDG_DATA_HOME=" + (dir / "data").string()});
    ASSERT_EQ(code, 0) << output;
    const Picture opened = ReadShot(dir / "shots" / "worldmap-locator.png");
    const Picture released = ReadShot(dir / "shots" / "released.png");
    ASSERT_FALSE(released.indexes.empty());
    EXPECT_NE(released.indexes, opened.indexes) << "the drag moved nothing";
    EXPECT_EQ(ReadShot(dir / "shots" / "after.png").indexes, released.indexes)
        << "the locator follows the mouse with no button held";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sounds, WorldMapEndToEnd,
                         ::testing::Values(MapRun{"AllSounds", {}},
                                           MapRun{"WithoutUpAndDownSounds", {"mapup.wav", "mapdown.wav"}}),
                         [](const ::testing::TestParamInfo<MapRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pwtest
