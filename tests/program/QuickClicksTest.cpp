// Quick clicks (tools/sample/quick-clicks.replay): four 150 ms apart, each
// made at its own time as a user's are, also while the program works. On
// the bedroom's TREKS the later ones land on the treks page beside its
// buttons; on each way back to the bedroom (the map's and the treks page's,
// the quiz's, the flag list's, the fact file's, the noticeboard's, the
// sticker book's, the movies page's, the help's and the places page's
// BEDROOM row) the way is taken once and the later ones land on the
// bedroom where it has nothing to click; so do they between the treks page
// and its log book, and between the help and the options page, whose HELP
// and BACK both go back to the help.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
#include "tests/program/SampleUserTest.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasTreks.h"

namespace fs = std::filesystem;

namespace {

class QuickClicks : public pwtest::SampleUserTest {};

// Every "change to page N" and "open page N" after `from` in the output.
std::vector<std::string> PagesAfter(const std::string& out, const std::string& from) {
    std::vector<std::string> pages;
    std::size_t at = out.find(from);
    if (at == std::string::npos) return pages;
    for (at = out.find("pw32[pages]: ", at + from.size()); at != std::string::npos; at = out.find("pw32[pages]: ", at + 1)) {
        const std::size_t text = at + 13;
        for (const char* kind : {"change to page ", "open page "}) {
            if (out.compare(text, std::string(kind).size(), kind) == 0)
                pages.push_back(out.substr(text, out.find(" asked for", text) - text));
        }
    }
    return pages;
}

TEST_F(QuickClicks, TheLaterClicksLandOnNothing) {
    // Nothing on the treks page answers where the bedroom's TREKS box is.
    const pwtools::SampleControl treks = pwtools::BedroomActivityRect(5);
    for (const pwtools::SampleControl& b : {pwtools::kTrekSkillButtons[0], pwtools::kTrekSkillButtons[1],
                                            pwtools::kTrekSkillButtons[2], pwtools::kTrekPhotosButton}) {
        EXPECT_TRUE(b.right <= treks.left || b.left >= treks.right || b.bottom <= treks.top || b.top >= treks.bottom)
            << b.left << "," << b.top;
    }
    // Nor on the bedroom where the map's <BACK is.
    const pwtools::SampleControl back = pwtools::kAtlasBackButton;
    std::vector<pwtools::SampleControl> room = {pwtools::kBedroomGlobe, pwtools::kBedroomShelf, pwtools::kBedroomPoster,
                                                pwtools::kBedroomDoor};
    for (int i = 0; i < pwtools::kBedroomActivities; ++i) room.push_back(pwtools::BedroomActivityRect(i));
    for (const pwtools::SampleControl& b : room) {
        EXPECT_TRUE(b.right <= back.left || b.left >= back.right || b.bottom <= back.top || b.top >= back.bottom)
            << b.left << "," << b.top;
    }

    ASSERT_EQ(RunSample(SampleReplay("quick-clicks.replay"), "--debug=pages,app", "/start=2"), 0) << Out();
    const std::string out = Out();
    // From the bedroom on, each way once: TREKS (no album, no trek begun),
    // its BEDROOM, the bar's WORLD MAP and the map's <BACK (not on to the
    // atlas start page); the quiz, the flag list, the fact file (no options
    // pop-up), the noticeboard, the sticker book and the movies page, each
    // and back; the treks page, its log book, back, and home; the help, the
    // options page, the help (the options page's HELP), the options page,
    // the help (the options page's BACK) and home (the help's BACK, no
    // certificate); the places page and its BEDROOM row home.
    const std::vector<std::string> pages = PagesAfter(out, "change to page 201 asked for");
    const std::vector<std::string> expected = {
        "change to page 380", "change to page 201", "change to page 220", "change to page 201", "change to page 300",
        "change to page 201", "change to page 310", "change to page 201", "change to page 320", "change to page 201",
        "change to page 340", "change to page 201", "change to page 360", "change to page 201", "change to page 400",
        "change to page 201", "change to page 380", "change to page 395", "change to page 380", "change to page 201",
        "change to page 260", "change to page 261", "change to page 260", "change to page 261", "change to page 260",
        "change to page 201", "open page 242",      "change to page 201"};
    EXPECT_EQ(pages, expected) << out;
    EXPECT_EQ(pwtest::ShotHash(dir_ / "quick-treks.png"), 0x94669395u) << std::hex << pwtest::ShotHash(dir_ / "quick-treks.png");
    // The bedroom as its pictures show it, with nothing opened over it.
    const pwtest::Picture home = pwtest::ReadShot(dir_ / "quick-home.png");
    for (const char* shot : {"quick-mapback.png", "quick-facts.png"})
        EXPECT_EQ(pwtest::ReadShot(dir_ / shot).indexes, home.indexes) << shot;
}

}  // namespace
