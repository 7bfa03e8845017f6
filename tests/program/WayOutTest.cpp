// The ways out of the sample's pages while their media play, through a
// headless run of tools/sample/wayout.replay: each click right after a
// page's media started leads where it says at once, the silent animation
// (which never ends) included. Each shot shows the page the click leads
// to.
#include <gtest/gtest.h>

#include <string>

#include "tests/program/ProgramShots.h"
#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"

namespace pwtest {
namespace {

class WayOut : public SampleUserTest {
protected:
    // Whether the shot shows the page of the data folder's picture: the
    // picture's top band (the page's title, which no object covers) at the
    // top of the client area.
    bool Shows(const std::string& shot, const std::string& picture) const {
        const std::size_t expected = Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / picture, 0, 0, 640, kTitleBand);
        EXPECT_NE(expected, 0u) << picture;
        return Rgb(dir_ / shot, 0, kShotCaption, 640, kTitleBand) == expected;
    }
    static constexpr int kTitleBand = 60;
};

TEST_F(WayOut, EveryWayOutLeadsOnAtOnceWhileThePagesMediaPlay) {
    ASSERT_EQ(RunSample(SampleReplay("wayout.replay")), 0) << Out();
    const struct {
        const char* shot;
        const char* page;
    } ways[] = {
        {"wayout-anim-back.png", "page1.dib"},        // BACK while the animation bounces
        {"wayout-silent-index.png", "listpage.dib"},  // INDEX while the silent animation holds the page
        {"wayout-coded-atlas.png", "atlas.dib"},      // ATLAS> while the coded one plays
        {"wayout-sounds-back.png", "page1.dib"},      // BACK while the hum plays
        {"wayout-movie-back.png", "page1.dib"},       // BACK while the movie plays
    };
    for (const auto& way : ways) EXPECT_TRUE(Shows(way.shot, way.page)) << way.shot;
    // CODED, clicked while the silent animation holds the page, plays in
    // its place.
    EXPECT_NE(ShotHash(dir_ / "wayout-silent-coded.png"), ShotHash(dir_ / "wayout-silent.png"));
    EXPECT_NE(ShotHash(dir_ / "wayout-silent.png"), 0u);
}

}  // namespace
}  // namespace pwtest
