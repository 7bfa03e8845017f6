// The atlas's movies page through a headless run of pw32 on
// tools/sample/movies.replay: reached from the atlas start page through the
// bedroom's MOVIES box, the page as its picture shows it where nothing
// moves; the movie moving on while its strip plays it, holding its frame
// while paused, moving again when played on and back at its first frame
// after a rewind; the cartoon likewise; the projector's reel spinning at a
// click and gone after; the snapshot showing the top left of the screen as
// it was when it opened (and staying open under quick clicks), the paused
// movie's frame in it and still on the page after it closed; the movie
// played whole from the screen and then again from its strip; BACK to the
// bedroom. And
// tools/sample/movies-paused-back.replay: BACK while the movie stands
// paused; tools/sample/movies-strips.replay: one strip's PLAY while the
// other plays. Pictures are read by ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/program/ProgramShots.h"
#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

using pwtest::Output;
using pwtest::Rgb;
constexpr int kCaption = pwtest::kShotCaption;

struct Area {
    int left, top, right, bottom;
};
// Page coordinates (the shots add the caption above).
constexpr Area kMovie{40, 70, 200, 190};
constexpr Area kCartoon{240, 70, 400, 190};
constexpr Area kReel{440, 70, 600, 190};
constexpr Area kTitle{0, 0, 640, 60};
constexpr Area kSeats{240, 310, 420, 450};
constexpr Area kSnapshot{410, 226, 630, 426};  // the snapshot's kept picture

std::size_t Shot(const fs::path& shot, const Area& a, int dx = 0, int dy = 0) {
    return Rgb(shot, a.left + dx, a.top + dy + kCaption, a.right - a.left, a.bottom - a.top);
}

// Each test runs pw32 headless on the sample with a replay (tools/sample),
// its shots and its output (out.txt) in a fresh folder of the test's own,
// removed afterwards unless the test failed.
class MoviesPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is needed";
        dir_ = fs::temp_directory_path() /
               ("pw_program_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }
    // Runs the replay; its output holds the steps in this order.
    void Run(const char* replay, std::initializer_list<const char*> steps = {}) const {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR XDG_CONFIG_HOME=" +
                                (dir_ / "config").string() + " XDG_DATA_HOME=" + (dir_ / "data").string() + " " +
                                PW_BINARY_DIR "/pw32 --headless --debug=pages,media --data " + PW_SAMPLE_DIR +
                                " --replay " PW_SOURCE_DIR "/tools/sample/" + replay + " --shots " + dir_.string() +
                                " > " + (dir_ / "out.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string out = Output("cat '" + (dir_ / "out.txt").string() + "'");
        std::size_t from = 0;
        for (const char* step : steps) {
            const std::size_t found = out.find(step, from);
            ASSERT_NE(found, std::string::npos) << step << "\n" << out;
            from = found + 1;
        }
    }
    fs::path At(const char* shot) const { return dir_ / shot; }

    fs::path dir_;
};

TEST_F(MoviesPage, TheStripsDriveTheMovieAndTheCartoonTheReelSpinsAndTheSnapshotKeepsTheScreen) {
    // The pages, in order: the atlas, the bedroom, the movies page, the
    // snapshot over it, the bedroom again.
    ASSERT_NO_FATAL_FAILURE(Run("movies.replay", {"change to page 200 asked for", "change to page 201 asked for",
                                                  "change to page 400 asked for", "open page 401 asked for",
                                                  "change to page 201 asked for"}));

    // Where nothing moves the page is its picture.
    const fs::path picture = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "movies.dib";
    for (const Area& still : {kTitle, kSeats}) {
        const std::size_t expected = Rgb(picture, still.left, still.top, still.right - still.left, still.bottom - still.top);
        ASSERT_NE(expected, 0u);
        for (const char* shot : {"movies-page.png", "movies-playing.png", "cartoon-paused.png", "projector-done.png"})
            EXPECT_EQ(Shot(At(shot), still), expected) << shot;
    }

    // The movie: it moves while it plays, holds while paused, moves when
    // played on, and the rewind brings back its first frame.
    EXPECT_NE(Shot(At("movies-page.png"), kMovie), Shot(At("movies-playing.png"), kMovie));
    EXPECT_NE(Shot(At("movies-playing.png"), kMovie), Shot(At("movies-playing-later.png"), kMovie));
    EXPECT_EQ(Shot(At("movies-paused.png"), kMovie), Shot(At("movies-paused-later.png"), kMovie));
    EXPECT_NE(Shot(At("movies-paused-later.png"), kMovie), Shot(At("movies-resumed.png"), kMovie));
    EXPECT_EQ(Shot(At("movies-rewound.png"), kMovie), Shot(At("movies-page.png"), kMovie));

    // The cartoon likewise, in its own frame; the movie stays as it was.
    EXPECT_NE(Shot(At("cartoon-playing.png"), kCartoon), Shot(At("movies-page.png"), kCartoon));
    EXPECT_EQ(Shot(At("cartoon-paused.png"), kCartoon), Shot(At("cartoon-paused-later.png"), kCartoon));
    EXPECT_NE(Shot(At("cartoon-paused-later.png"), kCartoon), Shot(At("cartoon-resumed.png"), kCartoon));
    EXPECT_EQ(Shot(At("cartoon-rewound.png"), kMovie), Shot(At("movies-rewound.png"), kMovie));

    // The reel turns at a click; at its end the projector is as before.
    EXPECT_NE(Shot(At("projector-spinning.png"), kReel), Shot(At("movies-page.png"), kReel));
    EXPECT_EQ(Shot(At("projector-done.png"), kReel), Shot(At("movies-page.png"), kReel));

    // SNAPSHOT stops all media, which leaves the movie paused half-way where
    // it stands, and opens the snapshot over the page, which shows the top
    // left of the screen as it was then (the paused frame in it): four
    // quick clicks on SNAPSHOT leave it open, the later ones on its picture.
    // Closed by four on its caption, the page under it is as before and the
    // paused frame still shows. The strip's PLAY then plays the movie on
    // from that frame.
    const Area topLeft{0, 0, kSnapshot.right - kSnapshot.left, kSnapshot.bottom - kSnapshot.top};
    const std::size_t pausedFrame = Shot(At("movies-before-snapshot.png"), kMovie);
    EXPECT_NE(pausedFrame, Shot(At("movies-page.png"), kMovie));
    EXPECT_EQ(Shot(At("snapshot.png"), kMovie), pausedFrame);
    EXPECT_EQ(Shot(At("snapshot.png"), kSnapshot), Shot(At("movies-before-snapshot.png"), topLeft));
    EXPECT_NE(Shot(At("snapshot.png"), kSnapshot), Shot(At("movies-page.png"), topLeft));
    EXPECT_EQ(Shot(At("snapshot-closed.png"), kSnapshot), Shot(At("movies-page.png"), kSnapshot));
    EXPECT_EQ(Shot(At("snapshot-closed.png"), kMovie), pausedFrame);
    EXPECT_NE(Shot(At("movies-after-snapshot.png"), kMovie), pausedFrame);
    EXPECT_NE(Shot(At("movies-after-snapshot.png"), kMovie), Shot(At("movies-playing.png"), kMovie));

    // Played whole by a click on the screen (to its last frame, not to the
    // very end, where a strip's PLAY would do nothing until a REWIND), the
    // movie is taken off the page; the strip's PLAY, looking as it does at
    // the page's start, plays it again from its start there.
    EXPECT_EQ(Shot(At("movies-screen-ended.png"), kMovie), Shot(At("movies-page.png"), kMovie));
    EXPECT_EQ(Shot(At("movies-played-again.png"), kMovie), Shot(At("movies-playing.png"), kMovie));
    EXPECT_TRUE(fs::exists(At("movies-back.png")));
}

// BACK while a movie stands paused leaves at once: after the strip's own
// play paused, and after the screen's play paused with the strip's PAUSE,
// which does not count the movie as seen (back on the movies page its hint
// shows, not the SEEN badge). Played to its end from the screen, it does.
// SNAPSHOT while the movie plays (tools/sample/movies-snapshot.replay): its
// click stops all media, which takes the playing movie off the screen, and
// the screen shows the film's title card, as before the movie played: the
// snapshot keeps that card, not a black screen, and so does the page after.
TEST_F(MoviesPage, ASnapshotWhileTheMoviePlaysKeepsTheScreensCardNotABlackScreen) {
    Run("movies-snapshot.replay");
    const std::size_t card = Shot(At("snapplay-page.png"), kMovie);
    EXPECT_NE(Shot(At("snapplay-playing.png"), kMovie), card);
    const Area kept{kSnapshot.left + kMovie.left, kSnapshot.top + kMovie.top, kSnapshot.left + kMovie.right,
                    kSnapshot.top + kMovie.bottom};
    EXPECT_EQ(Shot(At("snapplay-snapshot.png"), kept), card);
    EXPECT_EQ(Shot(At("snapplay-closed.png"), kMovie), card);
    const std::string screen = pwtest::RgbBytes(At("snapplay-snapshot.png"), kept.left, kept.top + kCaption,
                                                kept.right - kept.left, kept.bottom - kept.top);
    ASSERT_FALSE(screen.empty());
    EXPECT_NE(screen.find_first_not_of('\0'), std::string::npos) << "the snapshot keeps a black screen";
}

TEST_F(MoviesPage, BackLeavesAtOnceWhileAMovieStandsPausedAndAPausedPlayIsNotSeen) {
    ASSERT_NO_FATAL_FAILURE(Run("movies-paused-back.replay",
                                {"change to page 400 asked for", "change to page 201 asked for",
                                 "change to page 400 asked for", "change to page 201 asked for",
                                 "change to page 400 asked for"}));

    // The movie stood paused half-way when BACK was clicked.
    EXPECT_NE(Shot(At("paused-back-paused.png"), kMovie), Shot(At("paused-back-movies.png"), kMovie));
    EXPECT_NE(Shot(At("paused-back-screen-paused.png"), kMovie), Shot(At("paused-back-movies.png"), kMovie));
    // Each time the bedroom is shown, its picture whole.
    const pwtest::Picture room = pwtest::ReadDib(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "bedroom.dib");
    ASSERT_EQ(room.width, 640);
    for (const char* shot : {"paused-back-first-bedroom.png", "paused-back-bedroom.png", "paused-back-bedroom-again.png"})
        EXPECT_EQ(pwtest::FindContentTop(pwtest::ReadShot(At(shot)), room), kCaption) << shot;

    // The paused screen play did not count: the hint, as on the first visit;
    // the play to its end did: the badge.
    const Area badge{40, 256, 200, 288};
    EXPECT_EQ(Shot(At("paused-back-not-seen.png"), badge), Shot(At("paused-back-movies.png"), badge));
    EXPECT_NE(Shot(At("paused-back-seen.png"), badge), Shot(At("paused-back-movies.png"), badge));
}

// One strip's PLAY while the other one's media plays stops that media, whose
// strip shows PLAY again, and starts nothing; a second click plays. Both
// ways round; the movie stopped so plays again from its start.
TEST_F(MoviesPage, PlayWhileTheOtherStripPlaysStopsItAndASecondClickPlays) {
    ASSERT_NO_FATAL_FAILURE(Run("movies-strips.replay"));
    // The play buttons of the two strips.
    const Area moviePlay{62, 202, 108, 228};
    const Area cartoonPlay{262, 202, 308, 228};
    const std::size_t movieStill = Shot(At("strips-page.png"), kMovie);
    const std::size_t cartoonStill = Shot(At("strips-page.png"), kCartoon);

    // The movie plays; the cartoon's PLAY stops it and the movie's strip
    // shows PLAY as the cartoon's does; the cartoon holds its first frame.
    EXPECT_NE(Shot(At("strips-movie.png"), kMovie), movieStill);
    for (const char* shot : {"strips-movie-stopped.png", "strips-movie-stopped-later.png"}) {
        EXPECT_EQ(Shot(At(shot), kMovie), movieStill) << shot;
        EXPECT_EQ(Shot(At(shot), kCartoon), cartoonStill) << shot;
        EXPECT_NE(Shot(At(shot), moviePlay), Shot(At("strips-movie.png"), moviePlay)) << shot;
    }
    // The second click plays the cartoon.
    EXPECT_NE(Shot(At("strips-cartoon.png"), kCartoon), cartoonStill);
    // The movie's PLAY stops the cartoon, whose strip shows PLAY as the
    // movie's does; the movie stays off the screen.
    for (const char* shot : {"strips-cartoon-stopped.png", "strips-cartoon-stopped-later.png"}) {
        EXPECT_EQ(Shot(At(shot), kMovie), movieStill) << shot;
        EXPECT_EQ(Shot(At(shot), kCartoon), cartoonStill) << shot;
        EXPECT_EQ(Shot(At(shot), cartoonPlay), Shot(At(shot), moviePlay)) << shot;
    }
    EXPECT_EQ(Shot(At("strips-cartoon-stopped.png"), moviePlay), Shot(At("strips-movie-stopped.png"), moviePlay));
    // The second click plays the movie from its start.
    EXPECT_EQ(Shot(At("strips-movie-again.png"), kMovie), Shot(At("strips-movie.png"), kMovie));
}

}  // namespace
