// BACK leaves a page the way the user came: on the sample's pages that the
// navigation bar opens from any other (the animation, sound, movie, fact
// and index pages, the map page the index opens, the ambient page the sound
// page opens) and on the atlas's cover, which both the bar's ATLAS and the
// bedroom lead to, BACK goes back through the page history to the page the
// user left, never to a fixed page. Each case walks from the sample's
// second page (or from the bedroom) and back, and the pages asked for are
// read from pw32's page log.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"

namespace {

class WaysBack : public pwtest::SampleUserTest {
protected:
    // Every page a change was asked for, in order, from the first change
    // to `from` on ("" for all of them).
    std::vector<std::string> PagesChangedTo(const std::string& from) const {
        std::ifstream in(dir_ / "out.txt");
        const std::string out{std::istreambuf_iterator<char>(in), {}};
        const std::string mark = "pw32[pages]: change to page ";
        std::size_t at = from.empty() ? out.find(mark) : out.find(mark + from + " ");
        std::vector<std::string> pages;
        for (; at != std::string::npos; at = out.find(mark, at + 1))
            pages.push_back(out.substr(at + mark.size(), out.find(' ', at + mark.size()) - at - mark.size()));
        return pages;
    }
};

// Clicks (screen coordinates, the client area 20 rows down).
constexpr const char* kToSecondPage = "wait 800\nclick 575 405\nwait 1500\n";
constexpr const char* kLogIn =
    "wait 1500\ntype Ann\nclick 210 204\ntype 9\nclick 300 254\ntype 1 High St\nclick 300 326\ntype Shire\n"
    "click 520 425\nwait 2500\n";
constexpr const char* kBack = "click 65 425\nwait 1500\n";      // a sample page's BACK
constexpr const char* kCoverBack = "click 80 42\nwait 1500\n";  // the cover's <BACK, top left
constexpr const char* kMapBack = "click 535 229\nwait 1500\n";  // the map page's BACK, under its miniature

TEST_F(WaysBack, BackGoesToThePageTheUserCameFrom) {
    const struct {
        const char* name;
        std::string clicks;
        const char* args;
        const char* from;  // the first page of the walk
        std::vector<std::string> pages;
    } cases[] = {
        {"the animation, movie and fact pages from the second page",
         std::string(kToSecondPage) + "click 486 470\nwait 2500\n" + kBack + "click 198 470\nwait 2500\n" + kBack +
             "click 118 470\nwait 1500\n" + kBack,
         "",
         "2",
         {"2", "11", "2", "15", "2", "281", "2"}},
        // The ambient page's BACK goes back to the sound page, whose BACK
        // then leaves it, not round to the ambient page again.
        {"the sound page and the ambient page it opens",
         std::string(kToSecondPage) + "click 363 470\nwait 2500\nclick 320 425\nwait 1500\n" + kBack + kBack,
         "",
         "2",
         {"2", "12", "270", "12", "2"}},
        {"the index and the map page it opens",
         std::string(kToSecondPage) + "click 594 470\nwait 1500\nclick 520 426\nwait 1500\n" + kMapBack + kBack,
         "",
         "2",
         {"2", "10", "16", "10", "2"}},
        {"the cover from the sample's bar",
         std::string(kToSecondPage) + "click 38 470\nwait 1500\n" + kCoverBack,
         "",
         "2",
         {"2", "200", "2"}},
        // From the bedroom: its door and its bar's START lead to the cover,
        // whose BACK goes home again; its SAMPLE opens the sample's start
        // page, whose BACK goes back to the cover.
        {"the cover from the bedroom",
         std::string(kLogIn) + "click 605 230\nwait 1500\n" + kCoverBack + "click 590 440\nwait 1500\n" +
             "click 483 358\nwait 1500\n" + kBack + kCoverBack,
         "/start=2",
         "201",
         {"201", "200", "201", "200", "1", "200", "201"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        ASSERT_EQ(RunSample(Replay("ways.replay", c.clicks + "quit\n"), "--debug=pages", c.args), 0);
        EXPECT_EQ(PagesChangedTo(c.from), c.pages);
    }
}

}  // namespace
