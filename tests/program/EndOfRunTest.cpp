// What a user did is in the user tables by the time the run ends: the
// window closed (the caption's and the system menu's Close, Alt+F4, and
// SIGINT and SIGTERM all close it so). The run is
// tools/sample/movies.replay: a new user logs in and watches the movie to
// its end, which marks it seen in a script variable only; nothing writes
// the user after it but the end of the run. (The user was written as the program's frame went, after the page
// data and its script variables: the movie seen was lost.)
#include <gtest/gtest.h>

#include <string>

#include "tests/program/SampleUserTest.h"
#include "title/data/QMCUsersTable.h"

namespace {

class EndOfRun : public pwtest::SampleUserTest {
protected:
    // Tom's MOVIESEEN as the run left it, "<no Tom>" when he has no row.
    std::string TomsMoviesSeen() const {
        QMCUsersTable users;
        if (users.OpenIn((dir_ / "data" / "pw32").string()) != 1) return "<no users table>";
        const std::int32_t id = users.FindUserByName("Tom");
        QMCUserRow row;
        if (id < 0 || users.ReadUser(id, row) != 1) return "<no Tom>";
        return std::to_string(row.movieSeen);
    }
};

TEST_F(EndOfRun, TheMovieSeenIsWrittenWhenTheWindowCloses) {
    ASSERT_EQ(RunSample(SampleReplay("movies.replay")), 0) << Out();
    EXPECT_EQ(TomsMoviesSeen(), "1") << Out();
}

}  // namespace
