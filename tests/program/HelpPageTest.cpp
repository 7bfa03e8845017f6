// The atlas's help and options pages through the real pw32, headless, on
// the sample title: the help replay scrolls the help pane by its bar's
// arrows, track and thumb, to the end of the help (each press and release
// heard as the bar's two click sounds), flips option switches (each heard as the switch click),
// and comes back to the help pane at its top; the sounds switch silences
// the clicks while it is off; a toggle changed on the
// options page is still as left after the program is started again, and the
// settings file holds it; the options page's list of places scrolls to its
// last place. The user's folders are temporary ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"
#include "tools/lib/SampleAtlasHelp.h"

namespace fs = std::filesystem;
using pwtest::DataChunk;
using pwtest::ReadAll;

namespace {

class HelpPage : public pwtest::SampleUserTest {
protected:
    void Run(const fs::path& replay, const std::string& extra = "") {
        ASSERT_EQ(RunSample(replay, extra), 0) << Out();
    }
    std::vector<unsigned char> Shot(const std::string& name) {
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
        return ReadAll(dir_ / name);
    }
    // The settings files under the config folder that have a toggles section.
    std::string TogglesSection() {
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / "config")) {
            if (!entry.is_regular_file()) continue;
            std::stringstream text;
            text << std::ifstream(entry.path()).rdbuf();
            const std::string all = text.str();
            const std::size_t at = all.find("[Toggles]");
            if (at != std::string::npos) return all.substr(at);
        }
        return {};
    }
};

TEST_F(HelpPage, TheBarScrollsThePaneWithItsSoundsAndTheSwitchesClick) {
    Run(SampleReplay("help.replay"), "--sound run.wav --debug=pages");
    const auto page = Shot("help-page.png");
    const auto arrows = Shot("help-arrows.png");
    const auto end = Shot("help-end.png");
    const auto track = Shot("help-track.png");
    // Each move shows another band of the help picture; back from the
    // options page the pane is at its top again.
    EXPECT_NE(page, end);
    EXPECT_NE(end, arrows);
    EXPECT_NE(arrows, track);
    EXPECT_EQ(Shot("options-help.png"), page);
    // Dragged to the end, the pane shows the help picture's last rows, its
    // last line ("- END OF HELP -") whole among them.
    const pwtools::SampleControl& pane = pwtools::kSampleHelpPane;
    const int width = pane.right - pane.left;
    const int tail = 40;
    const std::size_t lastRows = pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "helptext1.dib", 0,
                                             pwtools::kSampleHelpPictureHeight - tail, width, tail);
    ASSERT_NE(lastRows, 0u);
    EXPECT_EQ(pwtest::Rgb(dir_ / "help-end.png", pane.left, pwtest::kShotCaption + pane.bottom - tail, width, tail),
              lastRows);
    // The quick help is as tall as the pane: shown, it does not scroll;
    // the guide is shown again from its top.
    const auto quick = Shot("help-quick.png");
    EXPECT_NE(quick, page);
    EXPECT_EQ(Shot("help-quick-pressed.png"), quick);
    // The quick help fills the pane, with no band under its text, and its
    // scroll bar, with nothing to scroll, goes: the page shows there.
    const int paneHeight = pane.bottom - pane.top;
    EXPECT_EQ(pwtest::Rgb(dir_ / "help-quick.png", pane.left, pwtest::kShotCaption + pane.bottom - tail, width, tail),
              pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "helptext2.dib", 0, paneHeight - tail, width, tail));
    const pwtools::SampleControl& bar = pwtools::kSampleHelpBar;
    EXPECT_EQ(pwtest::Rgb(dir_ / "help-quick.png", bar.left, pwtest::kShotCaption + bar.top, bar.right - bar.left,
                          bar.bottom - bar.top),
              pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "helpbg.dib", bar.left, bar.top,
                          bar.right - bar.left, bar.bottom - bar.top));
    EXPECT_EQ(Shot("help-guide.png"), page);
    // The switches show what they were set to.
    EXPECT_NE(Shot("options-page.png"), Shot("options-sounds-off.png"));
    EXPECT_NE(Shot("options-sounds-off.png"), Shot("options-narration-off.png"));
    // The options page's BACK goes back through the page history to the
    // help page it was opened from (at its top), as its HELP does; the
    // help's BACK (navigation command 23) then leaves the help the same way,
    // for the index it was opened from, not round to the options page. The
    // options page's list is the atlas's index of places: Alexandria opens
    // Egypt's fact card.
    EXPECT_EQ(Shot("options-back.png"), page);
    EXPECT_EQ(Shot("help-back.png"), Shot("help-index.png"));
    const std::size_t back = Out().rfind("change to page 260 asked for");
    ASSERT_NE(back, std::string::npos) << Out();
    EXPECT_NE(Out().find("change to page 322 asked for", back), std::string::npos) << Out();
    EXPECT_EQ(Out().find("change to page 200 asked for"), std::string::npos) << Out();

    // Heard: press and release sounds of the bar for its six presses, then
    // the switches' clicks (at the press and after the release): none while
    // the navigation sounds are off, so the SOUNDS switch is heard once as
    // it goes off and once as it comes on again; then NARRATION and HELP
    // twice each; last the press on the quick help's bar.
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const auto press = DataChunk(ReadAll(data / "sbpress.wav"));
    const auto release = DataChunk(ReadAll(data / "sbrelease.wav"));
    const auto click = DataChunk(ReadAll(data / "tbclick.wav"));
    ASSERT_FALSE(press.empty());
    std::vector<std::vector<unsigned char>> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back(press);
        expected.push_back(release);
    }
    for (int i = 0; i < 6; ++i) expected.push_back(click);
    expected.push_back(press);
    expected.push_back(release);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const fs::path heard = dir_ / ("run-" + std::to_string(i + 1) + ".wav");
        ASSERT_TRUE(fs::exists(heard)) << heard;
        EXPECT_EQ(DataChunk(ReadAll(heard)), expected[i]) << heard;
    }
    EXPECT_FALSE(fs::exists(dir_ / ("run-" + std::to_string(expected.size() + 1) + ".wav")));
}

// The options page's list holds more places than it shows: its scroll bar
// moves it, an arrow a place at a time and the thumb down to the last
// place, Vancouver, whose double click opens its fact card (Canada's).
TEST_F(HelpPage, TheListOfPlacesScrollsDownToItsLastPlace) {
    Run(SampleReplay("options-places.replay"), "--debug=pages");
    const auto top = Shot("places-list-top.png");
    const auto down = Shot("places-list-down.png");
    EXPECT_NE(top, down);
    EXPECT_NE(down, Shot("places-list-end.png"));
    EXPECT_NE(Out().find("change to page 321 asked for"), std::string::npos) << Out();
}

// Enter opens the place chosen in the options page's list, as OPEN and a
// double click do: Canada's card.
TEST_F(HelpPage, EnterOrOpenOpensThePlaceChosenInTheList) {
    const std::string toOptions = "wait 800\nclick 590 470\nwait 1500\nclick 230 425\nwait 1500\nclick 120 450\nwait 1500\n";
    for (const char* choose : {"key RETURN", "click 235 55"}) {
        SCOPED_TRACE(choose);
        Run(Replay("choose.replay", toOptions + "click 80 198\nwait 300\n" + choose + "\nwait 2000\nquit\n"),
            "--debug=pages");
        EXPECT_NE(Out().find("change to page 321 asked for"), std::string::npos) << Out();
    }
}

TEST_F(HelpPage, AToggleLeftOffIsStillOffAfterARestart) {
    const std::string toOptions = "wait 800\nclick 590 470\nwait 1500\nclick 230 425\nwait 1500\nclick 120 450\nwait 1500\n";
    Run(Replay("first.replay", toOptions + "shot before.png\nclick 420 140\nwait 400\nshot after.png\nquit\n"));
    EXPECT_NE(Shot("before.png"), Shot("after.png"));
    const std::string section = TogglesSection();
    EXPECT_NE(section.find("1=0"), std::string::npos) << section;
    EXPECT_NE(section.find("2=1"), std::string::npos) << section;

    Run(Replay("second.replay", toOptions + "shot again.png\nquit\n"));
    EXPECT_EQ(Shot("again.png"), Shot("after.png"));
}

}  // namespace
