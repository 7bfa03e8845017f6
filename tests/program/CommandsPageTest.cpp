// The developers' commands page, reached from the sample's second page and
// not from its index, which a child uses (tools/sample/commands.replay),
// and the journey pages behind its MORE>
// (tools/sample/journey.replay): each button runs its navigation command,
// and what the command did shows in the pages opened, closed and changed
// to, in the sounds heard, in the users left and in the shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"
#include "title/data/QMCUsersTable.h"
#include "tools/lib/SampleAtlasJourney.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasPostcards.h"
#include "tools/lib/SamplePageData.h"

namespace fs = std::filesystem;

namespace {

class CommandsPage : public pwtest::SampleUserTest {
protected:
    // Each step found in the output after the one before.
    void ExpectInOrder(const std::vector<std::string>& steps) {
        const std::string out = Out();
        std::size_t at = 0;
        for (const std::string& step : steps) {
            const std::size_t found = out.find(step, at);
            ASSERT_NE(found, std::string::npos) << "\"" << step << "\" after offset " << at << "\n" << out;
            at = found + step.size();
        }
    }
    // How many of the sounds heard (heard-N.wav) are the wave file's sound.
    int TimesHeard(const fs::path& wave) const {
        const std::vector<unsigned char> sound = pwtest::DataChunk(pwtest::ReadAll(wave));
        if (sound.empty()) return -1;
        int times = 0;
        for (int n = 1; n < 100; ++n) {
            const fs::path heard = dir_ / ("heard-" + std::to_string(n) + ".wav");
            if (fs::exists(heard) && pwtest::DataChunk(pwtest::ReadAll(heard)) == sound) ++times;
        }
        return times;
    }
    // The last sound heard.
    std::vector<unsigned char> LastHeard() const {
        std::vector<unsigned char> last;
        for (int n = 1; n < 100; ++n) {
            const fs::path heard = dir_ / ("heard-" + std::to_string(n) + ".wav");
            if (fs::exists(heard)) last = pwtest::DataChunk(pwtest::ReadAll(heard));
        }
        return last;
    }
};

TEST_F(CommandsPage, EachButtonRunsItsCommandAndTheCommandDoesItsPart) {
    ASSERT_EQ(RunSample(SampleReplay("commands.replay"), "--debug=script,pages --sound heard.wav", "/start=2",
                        AuthorsTitle()), 0)
        << Out();
    const std::string out = Out();
    // Every command of the page in the order clicked, each followed by what
    // it did: 30 and 31 open the certificate for the one user (below the
    // limit of two; 31's page for exactly one), 32 (the certificate's X)
    // closes it.
    const std::string certificate = std::to_string(pwtools::kAtlasCertificatePageId);
    const std::string first = "change to page " + std::to_string(pwtools::kSampleCommandsLinkPage) + " asked for";
    const std::vector<std::string> steps = {
        first,
        "change to page " + std::to_string(pwtools::kAtlasCommandsPageId) + " asked for",
        "navigation command 26",
        "navigation command 10",
        "navigation command 30",
        "open page " + certificate + " asked for",
        "navigation command 32",
        "pop-up page " + certificate + " closes",
        "navigation command 31",
        "open page " + certificate + " asked for",
        "navigation command 32",
        "pop-up page " + certificate + " closes",
        "navigation command 51",
        "navigation command 110",
        "navigation command 666",
        "navigation command 669",
        first};
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = out.find(step, at);
        ASSERT_NE(found, std::string::npos) << "\"" << step << "\" after offset " << at << "\n" << out;
        at = found + step.size();
    }
    EXPECT_EQ(out.find("no such command"), std::string::npos) << out;

    // 666 stopped the hum: it was heard, but not to its end.
    const std::vector<unsigned char> hum = pwtest::DataChunk(pwtest::ReadAll(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "hum.wav"));
    ASSERT_FALSE(hum.empty());
    bool cut = false;
    for (int n = 1; n < 100 && !cut; ++n) {
        const fs::path heard = dir_ / ("heard-" + std::to_string(n) + ".wav");
        if (!fs::exists(heard)) continue;
        const std::vector<unsigned char> data = pwtest::DataChunk(pwtest::ReadAll(heard));
        cut = !data.empty() && data.size() < hum.size() / 2 && std::equal(data.begin(), data.end(), hum.begin());
    }
    EXPECT_TRUE(cut) << "no sound heard was the start of the hum alone";
}

// The index page, which a child uses to find places, leads to no commands
// page: clicks along its bottom row between HELP and MAP>, where COMMANDS
// stood, open nothing.
TEST_F(CommandsPage, TheIndexLeadsToNoCommandsPage) {
    std::string replay = "wait 800\nclick 596 470\nwait 1500\n";
    for (int x = 310; x <= 430; x += 40) replay += "click " + std::to_string(x) + " 425\nwait 1500\n";
    ASSERT_EQ(RunSample(Replay("index-row.replay", replay + "quit\n"), "--debug=pages"), 0) << Out();
    const std::string out = Out();
    ASSERT_NE(out.find("change to page " + std::to_string(pwtools::kSampleListPageId) + " asked for"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("change to page " + std::to_string(pwtools::kAtlasCommandsPageId)), std::string::npos) << out;
}

// The second page's AUTHORS' COMMANDS is the authors': as the sample is
// built (its switch off) the link is not on the page and a click there
// opens nothing; with the switch on it shows, and with nobody logged in it
// leads to the passport, not to the commands page, whose buttons would
// delete any user or open the atlas for nobody.
TEST_F(CommandsPage, TheLinkIsTheAuthorsAndAsksForAUserFirst) {
    const std::string replay = "wait 800\nclick 575 425\nwait 1600\nshot page2.png\nclick 566 39\nwait 1500\nquit\n";
    const std::string commands = "change to page " + std::to_string(pwtools::kAtlasCommandsPageId) + " asked for";
    const std::string passport = "change to page " + std::to_string(pwtools::kLoginPageId) + " asked for";
    ASSERT_EQ(RunSample(Replay("page2.replay", replay), "--debug=pages"), 0) << Out();
    EXPECT_NE(Out().find("change to page " + std::to_string(pwtools::kSampleCommandsLinkPage) + " asked for"),
              std::string::npos)
        << Out();
    EXPECT_EQ(Out().find(commands), std::string::npos) << Out();
    EXPECT_EQ(Out().find(passport), std::string::npos) << Out();
    const pwtools::SampleControl& link = pwtools::kSampleCommandsLink;
    const auto linkArea = [&] {
        return pwtest::Rgb(dir_ / "page2.png", link.left, pwtest::kShotCaption + link.top, link.right - link.left,
                           link.bottom - link.top);
    };
    const std::size_t hidden = linkArea();
    EXPECT_EQ(hidden, pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "page2.dib", link.left, link.top,
                                  link.right - link.left, link.bottom - link.top));

    std::filesystem::remove(dir_ / "out.txt");
    ASSERT_EQ(RunSample(Replay("page2.replay", replay), "--debug=pages", "", AuthorsTitle()), 0) << Out();
    EXPECT_NE(linkArea(), hidden) << "the link does not show with the switch on";
    EXPECT_EQ(Out().find(commands), std::string::npos) << Out();
    EXPECT_NE(Out().find(passport), std::string::npos) << Out();
}

// The journey pages run the rest of the commands, each where it means
// something: 8 and 21 open the place window (places mode 1), whose 25
// pings, says the narration and ends the busy cursor (26); the city
// button (the object whose id is the title state's value 3) takes its
// down (101) and up (100) picture and goes between the two sides with
// the places sounds; 20 goes to the place's first page, 22 to its second; 7
// turns between them; 34 deletes the user chosen in the list; 2 goes back
// to the map page left, whose BACK goes back to the journey; 3 plays its whoosh and asks for the user's
// postcard page (a pop-up in the sample, which a page change does not
// take); 33 opens it. The bare NonEditBox takes typed text, centred, with
// no caret.
TEST_F(CommandsPage, TheJourneyPagesRunTheRestOfTheCommands) {
    ASSERT_EQ(RunSample(SampleReplay("journey.replay"), "--debug=script,pages --sound heard.wav", "/start=2",
                        AuthorsTitle()), 0)
        << Out();
    const auto page = [](std::uint32_t id) { return std::to_string(id); };
    const std::string window = page(pwtools::kJourneyWindowPageId);
    const std::string north = page(pwtools::kJourneyNorthPageId);
    const std::string south = page(pwtools::kJourneySouthPageId);
    // Dan has picked no card: his postcard page is the catalogue's first
    // entry, the board.
    const std::string board = page(pwtools::kPostcardBoardPageId);
    const std::vector<std::string> ping = {"navigation command 25", "navigation command 26", "navigation command 32",
                                           "pop-up page " + window + " closes"};
    std::vector<std::string> steps = {"change to page " + page(pwtools::kAtlasCommandsPageId) + " asked for",
                                      "navigation command 8", "open page " + window + " asked for"};
    steps.insert(steps.end(), ping.begin(), ping.end());
    for (const std::string& step :
         {"change to page " + north + " asked for", std::string("navigation command 21"),
          "open page " + window + " asked for"})
        steps.push_back(step);
    steps.insert(steps.end(), ping.begin(), ping.end());
    for (const auto& [command, to] : std::vector<std::pair<int, std::string>>{
             {101, south}, {20, north}, {22, south}, {100, north}, {7, south}, {7, north}}) {
        steps.push_back("navigation command " + std::to_string(command));
        if (command == 101 || command == 100)
            steps.push_back("city button " + std::to_string(pwtools::kJourneyCityButtonId) + " shows " +
                            (command == 101 ? "@citydown" : "@cityup"));
        steps.push_back("change to page " + to + " asked for");
    }
    for (const std::string& step :
         {"open page " + page(pwtools::kJourneyDeletePageId) + " asked for", std::string("navigation command 34"),
          "pop-up page " + page(pwtools::kJourneyDeletePageId) + " closes", std::string("navigation command 2"),
          "change to page " + page(pwtools::kAtlasMapTopLeft) + " asked for",
          // The map's BACK: back the way Dan came, to the journey.
          std::string("navigation command 23"), "change to page " + north + " asked for",
          std::string("navigation command 3"),
          "change to page " + board + " asked for", "page " + board + ": change done",
          std::string("navigation command 33"), "change to page " + board + " asked for",
          "page " + board + ": change done", "open page " + page(pwtools::kPostcardFrontPageId) + " asked for"})
        steps.push_back(step);
    ExpectInOrder(steps);
    EXPECT_EQ(Out().find("no such command"), std::string::npos);
    EXPECT_EQ(Out().find("of another page type"), std::string::npos);

    // 34 deleted Cleo, the user chosen; Dan, logged in, is left.
    QMCUsersTable users;
    ASSERT_EQ(users.OpenIn((dir_ / "data" / "pw32").string()), 1);
    EXPECT_LT(users.FindUserByName("Cleo"), 0);
    EXPECT_GE(users.FindUserByName("Dan"), 0);
    users.Close();

    // The sounds: the ping and the narration twice (25), the places sounds
    // of the city button (101, 100), 3's whoosh (the barn door's page
    // changes play it too) and, last of all, the flip of 33's arrival.
    const fs::path resources = fs::path(PW_BINARY_DIR) / "resources";
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    EXPECT_EQ(TimesHeard(resources / "nsping1s.wav"), 2);
    EXPECT_EQ(TimesHeard(data / "nav" / "nsplac1w.wav"), 2);
    EXPECT_EQ(TimesHeard(resources / "nsplac1s.wav"), 1);
    EXPECT_EQ(TimesHeard(resources / "nsplac2s.wav"), 1);
    EXPECT_GE(TimesHeard(data / "nswhsh1s.wav"), 1);
    EXPECT_EQ(LastHeard(), pwtest::DataChunk(pwtest::ReadAll(data / "pcflip.wav")));

    // 3 shows the board, 33 the board with the first card's front over it.
    const int caption = pwtest::kShotCaption;
    const pwtools::SampleControl& front = pwtools::kPostcardFront;
    const int frontWidth = front.right - front.left;
    const int frontHeight = front.bottom - front.top;
    const std::size_t boardTop = pwtest::Rgb(data / "pcboard.dib", 0, 0, 640, 40);
    const std::size_t frontPicture = pwtest::Rgb(data / "pcfront0.dib", 0, 0, frontWidth, frontHeight);
    ASSERT_NE(boardTop, 0u);
    ASSERT_NE(frontPicture, 0u);
    EXPECT_EQ(pwtest::Rgb(dir_ / "jny-3.png", 0, caption, 640, 40), boardTop);
    EXPECT_EQ(pwtest::Rgb(dir_ / "jny-33.png", 0, caption, 640, 40), boardTop);
    EXPECT_EQ(pwtest::Rgb(dir_ / "jny-33.png", front.left, front.top + caption, frontWidth, frontHeight), frontPicture);

    // The city buttons show the program's pictures: up on the north side,
    // down on the south side (the shot after 101).
    const pwtools::SampleControl& city = pwtools::kJourneyCityButton;
    for (const auto& [shotName, picture] :
         {std::pair{"jny-north.png", "cityup.bmp"}, std::pair{"jny-101.png", "citydown.bmp"}}) {
        const std::size_t shown = pwtest::Rgb(dir_ / shotName, city.left, city.top + 20, 120, 40);
        EXPECT_NE(shown, 0u) << shotName;
        EXPECT_EQ(shown, pwtest::Rgb(resources / picture, 0, 0, 120, 40)) << shotName;
    }

    // The NonEditBox with the focus and HELLO typed: its normal picture all
    // round the centred text, no caret and never its (red) focus picture.
    const std::vector<std::uint8_t> shot = pwtest::ShotPixels(dir_ / "jny-box.png");
    ASSERT_FALSE(shot.empty());
    const auto pixel = [&shot](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y + 20) * 640 + static_cast<std::size_t>(x)) * 3;
        return std::array<std::uint8_t, 3>{shot[at], shot[at + 1], shot[at + 2]};
    };
    const pwtools::SampleControl& box = pwtools::kJourneyTextBox;
    const auto ground = pixel(box.left + 1, box.top + 1);
    EXPECT_GT(ground[0], 200);
    EXPECT_GT(ground[1], 200);
    bool text = false;
    for (int y = box.top; y < box.bottom - 2; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const bool middle = x >= box.CentreX() - 40 && x < box.CentreX() + 40;
            if (middle && pixel(x, y) != ground) text = true;
            if (!middle) {
                ASSERT_EQ(pixel(x, y), ground) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(text);
}

// 2 for a user who has left no map page by its edges (the first user of a
// fresh run, straight to the journey): the map page kept is page 0, the
// sample's way onto the map, which stands aside for the map's first section
// at once. The user meets no message, and the map's BACK leads back to the
// journey.
TEST_F(CommandsPage, BackToTheMapWithNoMapPageLeftShowsTheMap) {
    const std::string replay =
        "wait 1500\ntype Cleo\nclick 210 204\ntype 8\nclick 300 254\ntype 3 Park Rd\nclick 300 326\n"
        "type Vale\nclick 520 425\nwait 4000\nclick 590 440\nwait 2000\nclick 495 340\nwait 1500\n"
        "click 575 425\nwait 1600\nclick 566 39\nwait 1500\nclick 400 442\nwait 1500\n"
        "click 540 152\nwait 2500\nshot fresh-2.png\nclick 540 46\nwait 1500\nquit\n";
    ASSERT_EQ(RunSample(Replay("fresh-2.replay", replay), "--debug=script,pages", "/start=2", AuthorsTitle()), 0) << Out();
    const auto page = [](std::uint32_t id) { return std::to_string(id); };
    ExpectInOrder({"change to page " + page(pwtools::kJourneyNorthPageId) + " asked for",
                   "navigation command 2", "change to page " + page(pwtools::kAtlasMapEntryPage) + " asked for",
                   "change to page " + page(pwtools::kAtlasMapTopLeft) + " asked for",
                   "page " + page(pwtools::kAtlasMapTopLeft) + ": change done", "navigation command 23",
                   "change to page " + page(pwtools::kJourneyNorthPageId) + " asked for"});
    EXPECT_EQ(Out().find("message box"), std::string::npos) << Out();
    EXPECT_EQ(Out().find("damaged"), std::string::npos) << Out();
    const std::size_t map = pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "map0.dib", 0, 0, 640, 460);
    ASSERT_NE(map, 0u);
    EXPECT_EQ(pwtest::Rgb(dir_ / "fresh-2.png", 0, pwtest::kShotCaption, 640, 460), map);
}

}  // namespace
