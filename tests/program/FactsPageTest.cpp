// The atlas's fact file through the real pw32, headless, on the sample
// title (started at the passport: /start=2): tools/sample/facts.replay logs
// a new user in and opens the fact file from the bedroom. The card tabs
// show each place's card, the A-Z bar's letter pairs scroll the index
// (each change heard as one flick, a repeat click silent) and follow the
// index when its scroll bar moves it (its thumb dragged too), at the list's
// end lighting the letters it shows there as one; a click selects a place
// of the index (its row white on navy) and a double click opens its card,
// from which BACK goes back to the bedroom at once; the trek photo of a
// part not yet passed shows nothing and opens nothing. With the user's
// trek moved past that part in the tables, the photo shows and opens the
// trek photo page.
// The user's folders are temporary ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"
#include "tools/lib/SampleAtlasFacts.h"

namespace pwtest {
namespace {

using pwtools::SampleControl;

// A new user logs in at the passport and opens the fact file from the
// bedroom.
const std::string kLogIn =
    "wait 1500\ntype Fay\nclick 210 204\ntype 11\nclick 300 254\ntype 3 Oak Way\n"
    "click 300 326\ntype Vale\nclick 520 425\nwait 2500\nclick 209 364\nwait 1500\n";

class FactsPage : public SampleUserTest {
protected:
    void Run(const fs::path& replay) {
        ASSERT_EQ(RunSample(replay, "--sound " + (dir_ / "run.wav").string(), "/start=2"), 0) << Out();
    }
    Picture Shot(const std::string& name) {
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
        return ReadShot(dir_ / name);
    }
    static Picture Data(const std::string& name) { return ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / name); }

    // Whether the shot shows the picture's part at `from` (the whole picture
    // by default) at the client point `at`, below the caption's `top` rows.
    static bool Shows(const Picture& shot, int top, const Picture& picture, SampleControl at, int fromX = 0,
                      int fromY = 0) {
        if (picture.indexes.empty() || shot.indexes.empty()) return false;
        const int w = at.right - at.left;
        const int h = at.bottom - at.top;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (shot.At(at.left + x, top + at.top + y) != picture.At(fromX + x, fromY + y)) return false;
        return true;
    }
    static bool ShowsWhole(const Picture& shot, int top, const Picture& picture, int x, int y) {
        return Shows(shot, top, picture, SampleControl{x, y, x + picture.width, y + picture.height});
    }
    // The pixels of a client rectangle.
    static std::vector<std::uint8_t> Area(const Picture& shot, int top, SampleControl at) {
        std::vector<std::uint8_t> pixels;
        for (int y = at.top; y < at.bottom; ++y)
            for (int x = at.left; x < at.right; ++x) pixels.push_back(shot.At(x, top + y));
        return pixels;
    }
    // How many of the sounds heard are the picture flick.
    int FlicksHeard() {
        const auto flick = DataChunk(ReadAll(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "azflick.wav"));
        EXPECT_FALSE(flick.empty());
        int count = 0;
        for (int n = 1; fs::exists(dir_ / ("run-" + std::to_string(n) + ".wav")); ++n)
            count += DataChunk(ReadAll(dir_ / ("run-" + std::to_string(n) + ".wav"))) == flick ? 1 : 0;
        return count;
    }
};

TEST_F(FactsPage, TheCardsTheLetterBarAndTheIndexAsAUserSeesThem) {
    Run(SampleReplay("facts.replay"));
    const Picture open = Shot("facts-open.png");
    const Picture first = Data("factcard0.dib");
    int top = -1;
    for (int t = 0; t <= 40 && top < 0; ++t)
        if (ShowsWhole(open, t, first, pwtools::kFactsCard.left, pwtools::kFactsCard.top)) top = t;
    ASSERT_GE(top, 0) << "the first card is not on the fact file page";

    const auto tab = [](int pair) {
        const int left = pwtools::kFactsAZBar.left + pair * pwtools::kFactsAZTabWidth;
        return SampleControl{left, pwtools::kFactsAZBar.top, left + pwtools::kFactsAZTabWidth,
                             pwtools::kFactsAZBar.bottom};
    };
    const auto highlighted = [&](const Picture& shot, int pair) {
        return Shows(shot, top, Data("azhi" + std::to_string(pair) + ".dib"), tab(pair));
    };
    // Opened: AB highlighted, the trek photo's mount empty (its part is not
    // passed).
    EXPECT_TRUE(highlighted(open, 0));
    const Picture backdrop = Data("factsbg.dib");
    const SampleControl photo = pwtools::kFactsMiniPhoto;
    EXPECT_TRUE(Shows(open, top, backdrop, photo, photo.left, photo.top));

    // CD: highlighted, the list scrolled; again: nothing changes.
    const Picture cd = Shot("facts-cd.png");
    EXPECT_TRUE(highlighted(cd, 1));
    EXPECT_FALSE(highlighted(cd, 0));
    EXPECT_NE(Area(cd, top, pwtools::kFactsList), Area(open, top, pwtools::kFactsList));
    EXPECT_TRUE(ShowsWhole(cd, top, first, pwtools::kFactsCard.left, pwtools::kFactsCard.top));
    EXPECT_EQ(Shot("facts-cd-again.png").indexes, cd.indexes);

    // The tabs: Japan's card, then Norway's.
    EXPECT_TRUE(ShowsWhole(Shot("facts-japan.png"), top, Data("factcard3.dib"), pwtools::kFactsCard.left,
                           pwtools::kFactsCard.top));
    const Picture norway = Shot("facts-norway.png");
    EXPECT_TRUE(ShowsWhole(norway, top, Data("factcard5.dib"), pwtools::kFactsCard.left, pwtools::kFactsCard.top));
    EXPECT_TRUE(highlighted(norway, 1));

    // The list's up arrow takes it back a row, into the Bs: the bar follows.
    const Picture up = Shot("facts-up.png");
    EXPECT_TRUE(highlighted(up, 0));
    EXPECT_NE(Area(up, top, pwtools::kFactsList), Area(cd, top, pwtools::kFactsList));
    EXPECT_NE(Area(up, top, pwtools::kFactsList), Area(open, top, pwtools::kFactsList));
    // The photo of a part not passed opens nothing.
    EXPECT_EQ(Shot("facts-photo.png").indexes, up.indexes);
    // BACK leaves the fact file.
    EXPECT_FALSE(ShowsWhole(Shot("facts-back.png"), top, Data("factcard5.dib"), pwtools::kFactsCard.left,
                            pwtools::kFactsCard.top));
    // A flick for each change of pair by a click: CD's first, YZ's and
    // UV's (below); a repeat and the scrolling are silent.
    EXPECT_EQ(FlicksHeard(), 3);
    // The selected row of the index (Egypt's, under the click) reads white
    // on navy across the list: a navy band with the name in white and no
    // black behind the highlighted text.
    const SampleControl list = pwtools::kFactsList;
    EXPECT_TRUE(SelectedRowReadsWhiteOnNavy(Shot("facts-selected.png"), list.left, top + list.top, list.right,
                                            top + list.bottom));
    // The index of places opens a place's own card: Egypt's.
    const Picture egypt = Shot("facts-egypt.png");
    EXPECT_TRUE(ShowsWhole(egypt, top, Data("factcard2.dib"), pwtools::kFactsCard.left, pwtools::kFactsCard.top));
    // YZ and UV, whose places the list cannot bring to its top, take it to
    // its end, where the bar lights the span of letters it shows there (YZ
    // and UV in it), as a thumb dragged there does: neither the pair
    // clicked alone nor IJ, the pair of its top row.
    const auto endLit = [&](const Picture& shot) {
        const Picture end = Data(std::string(pwtools::kFactsAZEndHighlight) + ".dib");
        return ShowsWhole(shot, top, end, pwtools::kFactsAZBar.right - end.width, pwtools::kFactsAZBar.top);
    };
    const Picture yz = Shot("facts-yz.png");
    EXPECT_TRUE(endLit(yz));
    EXPECT_FALSE(highlighted(yz, 12));
    EXPECT_FALSE(highlighted(yz, 4));
    EXPECT_NE(Area(yz, top, pwtools::kFactsList), Area(egypt, top, pwtools::kFactsList));
    const Picture uv = Shot("facts-uv.png");
    EXPECT_TRUE(endLit(uv));
    EXPECT_FALSE(highlighted(uv, 10));
    EXPECT_FALSE(highlighted(uv, 4));
    EXPECT_EQ(Area(uv, top, pwtools::kFactsList), Area(yz, top, pwtools::kFactsList));
    // BACK from the card the index opened goes back to the bedroom at once,
    // as from the fact file first opened: the index's card added no step.
    EXPECT_EQ(Shot("facts-home.png").indexes, Shot("facts-back.png").indexes);
}

// Enter opens the place chosen in the index of places, as OPEN under it and
// a double click do: Egypt's card, then Japan's.
TEST_F(FactsPage, EnterOrOpenOpensThePlaceChosenInTheIndex) {
    const SampleControl open = pwtools::kFactsOpen;
    const std::string openClick =
        "click " + std::to_string((open.left + open.right) / 2) + " " + std::to_string((open.top + open.bottom) / 2 + 22);
    Run(Replay("choose.replay", kLogIn + "shot opened.png\nclick 390 235\nwait 300\nkey RETURN\nwait 1500\n"
                                        "shot entered.png\nclick 390 251\nwait 300\n" + openClick +
                                        "\nwait 1500\nshot open.png\nquit\n"));
    const Picture opened = Shot("opened.png");
    int top = -1;
    for (int t = 0; t <= 40 && top < 0; ++t)
        if (ShowsWhole(opened, t, Data("factcard0.dib"), pwtools::kFactsCard.left, pwtools::kFactsCard.top)) top = t;
    ASSERT_GE(top, 0) << "the first card is not on the fact file page";
    EXPECT_TRUE(ShowsWhole(Shot("entered.png"), top, Data("factcard2.dib"), pwtools::kFactsCard.left,
                           pwtools::kFactsCard.top))
        << "Enter did not open Egypt's card";
    EXPECT_TRUE(ShowsWhole(Shot("open.png"), top, Data("factcard3.dib"), pwtools::kFactsCard.left,
                           pwtools::kFactsCard.top))
        << "OPEN did not open Japan's card";
}

// The A-Z bar lights the pair of the index's top row while the list's thumb
// is dragged along its track, to wherever it is let go: down in steps, to
// the track's end, back to its top, and down to the end again in one move;
// and as the list's down arrow scrolls it. At the list's end (its last top
// row, Japan's) the bar lights the span of the letters the list shows
// there, GH to YZ, and no pair alone: neither the pair lit before, whose
// places are gone from view, nor IJ, which a click on a later pair would
// light too. The thumb stands 25 rows high at the top of its track (window
// rows 125 to 150), at its end 320 to 345; the down arrow is under it.
TEST_F(FactsPage, TheLetterBarFollowsTheThumbDraggedAlongTheTrack) {
    // The thumb pressed at `from` and moved to each point in turn, let go
    // at the last.
    const auto drag = [](int from, const std::vector<int>& moves) {
        std::string steps = "press 612 " + std::to_string(from) + "\nwait 100\n";
        for (const int y : moves) steps += "move 612 " + std::to_string(y) + "\nwait 100\n";
        return steps + "release 612 " + std::to_string(moves.back()) + "\n";
    };
    struct Step {
        const char* shot;
        std::string replay;
        const char* lit;  // the tab lit afterwards: a pair's picture or the end's
    };
    const std::string end = pwtools::kFactsAZEndHighlight;
    const std::vector<Step> steps = {
        {"down.png", drag(137, {170, 200, 230, 260}), "azhi1"},  // Canada's row: CD
        {"end.png", drag(248, {290, 330, 360}), end.c_str()},    // past the end
        {"top.png", drag(332, {250, 110}), "azhi0"},             // back to Alexandria: AB
        {"jump.png", drag(137, {360}), end.c_str()},             // straight to the end
        {"egypt.png", drag(332, {310}), "azhi2"},                // a row up: Egypt's EF
        {"arrow.png", "click 612 356\n", end.c_str()},           // the down arrow: the end
    };
    std::string replay = kLogIn + "shot opened.png\n";
    for (const Step& step : steps) replay += step.replay + "wait 400\nshot " + step.shot + "\n";
    Run(Replay("drag.replay", replay + "quit\n"));

    const Picture opened = Shot("opened.png");
    int top = -1;
    for (int t = 0; t <= 40 && top < 0; ++t)
        if (ShowsWhole(opened, t, Data("factcard0.dib"), pwtools::kFactsCard.left, pwtools::kFactsCard.top)) top = t;
    ASSERT_GE(top, 0) << "the first card is not on the fact file page";
    // The tabs lit: each pair's picture in its place, the end's at the
    // bar's right end.
    const auto lit = [&](const Picture& shot) {
        std::vector<std::string> tabs;
        for (int pair = 0; pair < 13; ++pair) {
            const int left = pwtools::kFactsAZBar.left + pair * pwtools::kFactsAZTabWidth;
            if (Shows(shot, top, Data("azhi" + std::to_string(pair) + ".dib"),
                      SampleControl{left, pwtools::kFactsAZBar.top, left + pwtools::kFactsAZTabWidth,
                                    pwtools::kFactsAZBar.bottom}))
                tabs.push_back("azhi" + std::to_string(pair));
        }
        const Picture span = Data(end + ".dib");
        if (ShowsWhole(shot, top, span, pwtools::kFactsAZBar.right - span.width, pwtools::kFactsAZBar.top))
            tabs.push_back(end);
        return tabs;
    };
    // The end's span: GH to YZ, ten pairs.
    EXPECT_EQ(Data(end + ".dib").width, 10 * pwtools::kFactsAZTabWidth);
    EXPECT_EQ(lit(opened), std::vector<std::string>{"azhi0"});
    Picture before = opened;
    for (const Step& step : steps) {
        const Picture shot = Shot(step.shot);
        EXPECT_EQ(lit(shot), std::vector<std::string>{step.lit}) << step.shot;
        // Back at the top the list is as it opened; elsewhere it has moved
        // from where it was.
        const bool atTop = std::string(step.lit) == "azhi0";
        EXPECT_EQ(Area(shot, top, pwtools::kFactsList) == Area(opened, top, pwtools::kFactsList), atTop) << step.shot;
        EXPECT_NE(Area(shot, top, pwtools::kFactsList), Area(before, top, pwtools::kFactsList)) << step.shot;
        before = shot;
    }
}

// Each letter pair whose places the list cannot bring to its top (GH, with
// none, points at Japan, the last top row's) takes the list to its end,
// clicked with the list at its top: there the bar lights the span of the
// list's end, which holds the pair clicked, never another pair alone (IJ,
// the top row's) nor the pair clicked over the places of the rows above.
TEST_F(FactsPage, APairTheListCannotBringToItsTopLightsTheListsEnd) {
    const int y = (pwtools::kFactsAZBar.top + pwtools::kFactsAZBar.bottom) / 2 + 22;  // under the caption
    const auto at = [&](int pair) {
        return "click " + std::to_string(pwtools::kFactsAZBar.left + pair * pwtools::kFactsAZTabWidth + 10) + " " +
               std::to_string(y) + "\nwait 400\n";
    };
    std::string replay = kLogIn + "shot opened.png\n";
    for (int pair = 3; pair < 13; ++pair)
        replay += at(0) + "shot ab" + std::to_string(pair) + ".png\n" + at(pair) + "shot pair" + std::to_string(pair) +
                  ".png\n";
    Run(Replay("pairs.replay", replay + "quit\n"));

    const Picture opened = Shot("opened.png");
    int top = -1;
    for (int t = 0; t <= 40 && top < 0; ++t)
        if (ShowsWhole(opened, t, Data("factcard0.dib"), pwtools::kFactsCard.left, pwtools::kFactsCard.top)) top = t;
    ASSERT_GE(top, 0) << "the first card is not on the fact file page";
    const Picture end = Data(std::string(pwtools::kFactsAZEndHighlight) + ".dib");
    const int endLeft = pwtools::kFactsAZBar.right - end.width;
    std::vector<std::uint8_t> listAtEnd;
    for (int pair = 3; pair < 13; ++pair) {
        const std::string name = "pair" + std::to_string(pair) + ".png";
        // AB took the list back to its top first.
        EXPECT_EQ(Shot("ab" + std::to_string(pair) + ".png").indexes, opened.indexes) << name;
        const Picture shot = Shot(name);
        const int left = pwtools::kFactsAZBar.left + pair * pwtools::kFactsAZTabWidth;
        EXPECT_TRUE(ShowsWhole(shot, top, end, endLeft, pwtools::kFactsAZBar.top)) << name;
        EXPECT_LE(endLeft, left) << name;
        for (int other = 0; other < 13; ++other) {
            const int otherLeft = pwtools::kFactsAZBar.left + other * pwtools::kFactsAZTabWidth;
            EXPECT_FALSE(Shows(shot, top, Data("azhi" + std::to_string(other) + ".dib"),
                               SampleControl{otherLeft, pwtools::kFactsAZBar.top, otherLeft + pwtools::kFactsAZTabWidth,
                                             pwtools::kFactsAZBar.bottom}))
                << name << " lights pair " << other;
        }
        // The list at its end, the same for every pair.
        const std::vector<std::uint8_t> list = Area(shot, top, pwtools::kFactsList);
        EXPECT_NE(list, Area(opened, top, pwtools::kFactsList)) << name;
        if (listAtEnd.empty()) listAtEnd = list;
        EXPECT_EQ(list, listAtEnd) << name;
    }
}

// The tab of the card open is marked: a red bar under the first tab as the
// fact file opens, under the third once that tab is clicked.
TEST_F(FactsPage, TheTabOfTheCardOpenIsMarked) {
    const pwtools::SampleControl third{pwtools::kFactsTab0.left + 2 * pwtools::kFactsTabStep, pwtools::kFactsTab0.top,
                                       pwtools::kFactsTab0.right + 2 * pwtools::kFactsTabStep, pwtools::kFactsTab0.bottom};
    Run(Replay("tabs.replay", kLogIn + "shot tab-first.png\nclick " + std::to_string((third.left + third.right) / 2) +
                                  " " + std::to_string(pwtest::kShotCaption + (third.top + third.bottom) / 2) +
                                  "\nwait 1500\nshot tab-third.png\nquit\n"));
    // The red under a tab, in the middle of the strip below it.
    const auto marked = [this](const char* shot, int tab) {
        const int x = pwtools::kFactsTab0.left + tab * pwtools::kFactsTabStep +
                      (pwtools::kFactsTab0.right - pwtools::kFactsTab0.left) / 2;
        const int y = pwtest::kShotCaption + pwtools::kFactsTab0.bottom + 5;
        const std::vector<std::uint8_t> pixels = pwtest::ShotPixels(dir_ / shot);
        const std::size_t at = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
        return pixels.size() == 640u * 480u * 3u && pixels[at] > 200 && pixels[at + 1] < 60 && pixels[at + 2] < 60;
    };
    EXPECT_TRUE(marked("tab-first.png", 0));
    EXPECT_FALSE(marked("tab-first.png", 2));
    EXPECT_TRUE(marked("tab-third.png", 2));
    EXPECT_FALSE(marked("tab-third.png", 0));
}

// The user's trek moved past trek 1's first part in the tables (its place
// the first trek record's): started again and logged in, the fact file
// shows the trek photo, and a click on it opens the trek photo page.
TEST_F(FactsPage, APassedTrekPartShowsItsPhotoWhichOpensThePhotoPage) {
    Run(SampleReplay("facts.replay"));
    const Picture before = Shot("facts-open.png");
    ASSERT_TRUE(SetUserTrek("Fay", 1, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    std::ofstream(dir_ / "again.replay") << "wait 1500\nclick 520 425\nwait 2500\nclick 209 364\nwait 1500\n"
                                            "shot passed.png\nclick 580 410\nwait 1500\nshot photo-page.png\nquit\n";
    Run(dir_ / "again.replay");
    int top = -1;
    for (int t = 0; t <= 40 && top < 0; ++t)
        if (ShowsWhole(before, t, Data("factcard0.dib"), pwtools::kFactsCard.left, pwtools::kFactsCard.top)) top = t;
    ASSERT_GE(top, 0);
    const Picture passed = Shot("passed.png");
    const SampleControl photo = pwtools::kFactsMiniPhoto;
    EXPECT_TRUE(ShowsWhole(passed, top, Data("factphoto.dib"), photo.left, photo.top));
    // Apart from the photo, the page is as before.
    EXPECT_EQ(Area(passed, top, pwtools::kFactsCard), Area(before, top, pwtools::kFactsCard));
    // The photo page opens over the fact file.
    EXPECT_NE(Shot("photo-page.png").indexes, passed.indexes);
}

}  // namespace
}  // namespace pwtest
