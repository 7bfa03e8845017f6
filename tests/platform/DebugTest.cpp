// Debug channels: the --debug list, the off-by-default cost, the line format.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/debug.h"

using namespace plat;
using debug::Channel;

namespace {

// Channel state is global, so it is cleared both before and after each test.
class DebugTest : public ::testing::Test {
protected:
    void SetUp() override { debug::DisableAll(); }
    void TearDown() override { debug::DisableAll(); }
};

TEST_F(DebugTest, ChannelsAreOffUntilNamed) {
    // Channel::Count only bounds the loop; 0 to Count−1 are the real channels.
    for (unsigned i = 0; i < static_cast<unsigned>(Channel::Count); ++i) EXPECT_FALSE(debug::Enabled(Channel(i)));
    std::string error;
    ASSERT_TRUE(debug::EnableList("pages,media", &error)) << error;
    EXPECT_TRUE(debug::Enabled(Channel::Pages));
    EXPECT_TRUE(debug::Enabled(Channel::Media));
    EXPECT_FALSE(debug::Enabled(Channel::Script));
    ASSERT_TRUE(debug::EnableList("all", &error));
    for (unsigned i = 0; i < static_cast<unsigned>(Channel::Count); ++i) EXPECT_TRUE(debug::Enabled(Channel(i)));
}

TEST_F(DebugTest, ListsAreCheckedWhole) {
    struct Case {
        const char* list;
        bool ok;
    };
    // Empty lists and empty items are accepted. Names are case-sensitive, spaces are not trimmed
    // and prefixes do not match. "pagedata" is a channel of its own.
    const Case cases[] = {
        {"", true},          {"pagedata", true}, {"script,,pages,", true}, {"all,pages", true},
        {"Pages", false},    {"pages,nope", false}, {" pages", false},     {"pagesx", false},
    };
    for (const Case& c : cases) {
        debug::DisableAll();
        std::string error;
        EXPECT_EQ(debug::EnableList(c.list, &error), c.ok) << c.list;
        if (!c.ok) {
            EXPECT_NE(error.find("unknown debug channel"), std::string::npos) << c.list;
            // A bad list turns nothing on, not even its good names.
            EXPECT_FALSE(debug::Enabled(Channel::Pages)) << c.list;
        }
    }
}

// Enabling a channel by its name must turn on exactly that one channel, with i == j, and its name
// must appear in Names().
TEST_F(DebugTest, EveryChannelHasAUniqueName) {
    const std::string names = debug::Names();
    for (unsigned i = 0; i < static_cast<unsigned>(Channel::Count); ++i) {
        const std::string name = debug::Name(Channel(i));
        EXPECT_NE(names.find(name), std::string::npos);
        debug::DisableAll();
        // A null error pointer is accepted when the list is good.
        ASSERT_TRUE(debug::EnableList(name, nullptr)) << name;
        for (unsigned j = 0; j < static_cast<unsigned>(Channel::Count); ++j)
            EXPECT_EQ(debug::Enabled(Channel(j)), i == j) << name;
    }
}

// Counts how often the macro's arguments are evaluated.
int g_evaluated = 0;
int Counted() { return ++g_evaluated; }

// The capture turns on only Script, so the Pages line must not even evaluate its arguments. Lines
// read "pw32[name]: text".
TEST_F(DebugTest, AnOffChannelFormatsNothing) {
    debug::Capture capture({Channel::Script});
    g_evaluated = 0;
    PW_DEBUG(Pages, "skipped %d", Counted());
    EXPECT_EQ(g_evaluated, 0);
    EXPECT_TRUE(capture.Lines().empty());
    PW_DEBUG(Script, "page %d: %s", Counted(), "loaded");
    EXPECT_EQ(g_evaluated, 1);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "pw32[script]: page 1: loaded");
}

// A 5000-character argument checks that the line is neither cut short nor split into several
// captured lines.
TEST_F(DebugTest, LongLinesAreWrittenWhole) {
    debug::Capture capture({Channel::Dbase});
    const std::string longText(5000, 'x');
    PW_DEBUG(Dbase, "%s|end", longText.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "pw32[dbase]: " + longText + "|end");
}

// Fail returns false whether its channel is on or off; a line is logged only when it is on.
TEST_F(DebugTest, FailLogsOnlyWhenOnAndAnswersFalse) {
    debug::Capture capture({Channel::PageData});
    EXPECT_FALSE(debug::Fail(Channel::PageData, "block %u of %u", 7u, 3u));
    EXPECT_FALSE(debug::Fail(Channel::Media, "not shown"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "pw32[pagedata]: block 7 of 3");
}

TEST_F(DebugTest, ALineLeavesErrnoAsItWas) {
    debug::Enable(Channel::Platform, true);
    errno = ENOENT;
    PW_DEBUG(Platform, "%s", "a line");
    EXPECT_EQ(errno, ENOENT);
    // A standard error that fails every write (ENOSPC).
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    std::setvbuf(full, nullptr, _IONBF, 0);
    // stderr is restored before the check so a failing expectation prints to the real stream.
    std::FILE* saved = stderr;
    stderr = full;
    errno = EACCES;
    PW_DEBUG(Platform, "%s", "not written");
    const int after = errno;
    stderr = saved;
    std::fclose(full);
    EXPECT_EQ(after, EACCES);
}

// A capture adds its channels to those already on and, when it ends, restores the set it found.
TEST_F(DebugTest, ACaptureRestoresTheChannelsItFound) {
    debug::Enable(Channel::Media, true);
    {
        debug::Capture capture({Channel::Pages});
        EXPECT_TRUE(debug::Enabled(Channel::Pages));
        EXPECT_TRUE(debug::Enabled(Channel::Media));
    }
    EXPECT_FALSE(debug::Enabled(Channel::Pages));
    EXPECT_TRUE(debug::Enabled(Channel::Media));
}

}  // namespace
