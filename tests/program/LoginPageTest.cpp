// The atlas's passport page through the real pw32, headless, on the sample
// title (started at the passport: /start=2). With no users the form is
// blank and the greeting stamp plays; LOG IN on a form it cannot take (a
// box empty, the age in words) shows a note of what is missing and logs
// nobody in; typed details show in their boxes, a
// click on the photo changes it and LOG IN writes the user and goes to the
// bedroom, the strip of buttons under the card bared first. Started again, the passport shows that user; once a second user
// has logged in, it shows the second. The passport of the user logged in
// is read-only, its photo too. The user's folders are temporary ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "tests/dbase/DbfTestSupport.h"
#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"
#include "tests/program/WaveChunks.h"
#include "title/data/QMCUsersTable.h"
#include "tools/lib/SampleAtlasLogin.h"

namespace fs = std::filesystem;
using pwtest::ReadAll;

namespace {

class LoginPage : public pwtest::SampleUserTest {
protected:
    void Run(const fs::path& replay) { ASSERT_EQ(RunSample(replay, "", "/start=2"), 0) << Out(); }
    std::vector<unsigned char> Shot(const std::string& name) {
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
        return ReadAll(dir_ / name);
    }
    // Users made in the test's tables, as earlier runs would have left them.
    ::testing::AssertionResult MakeUsers(const std::vector<std::string>& names) const {
        plat::SetUserDataDirectory((dir_ / "data" / "pw32").c_str());
        plat::SetUserConfigDirectory((dir_ / "config" / "pw32").c_str());
        bool made = false;
        {
            QMCUsersTable users;
            made = users.Open() == 1;
            for (const std::string& name : names) {
                QMCUserRow row;
                row.name = name.c_str();
                row.age = "9";
                row.address1 = "1 High St";
                row.trekNum = 1;  // as a new user's first trek
                made = made && users.AddUser(row) >= 0;
            }
            users.Close();
        }
        plat::SetUserDataDirectory(nullptr);
        plat::SetUserConfigDirectory(nullptr);
        return made ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "users not made";
    }
};

TEST_F(LoginPage, ANewUserLogsInAndIsFoundAgainAfterARestart) {
    ASSERT_EQ(RunSample(SampleReplay("login.replay"), "--debug=script", "/start=2"), 0) << Out();
    const auto blank = Shot("login-blank.png");
    const auto typed = Shot("login-typed.png");
    const auto photo = Shot("login-photo.png");
    EXPECT_NE(blank, typed);
    EXPECT_NE(typed, photo);
    EXPECT_NE(Shot("login-bedroom.png"), photo);
    // LOG IN on a blank form, and on one whose age is in words, shows the
    // red note over the page's foot (whether or not a sound is heard) and
    // runs no log-in; the form put right logs in once.
    const pwtools::LoginControl& n = pwtools::kLoginNote;
    const auto noteArea = [&](const char* shot) {
        return pwtest::Rgb(dir_ / shot, n.left, pwtest::kShotCaption + n.top, n.right - n.left, n.bottom - n.top);
    };
    const std::size_t note = pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "passnote.dib", 0, 0,
                                         n.right - n.left, n.bottom - n.top);
    ASSERT_NE(note, 0u);
    EXPECT_NE(noteArea("login-blank.png"), note);
    EXPECT_EQ(noteArea("login-empty.png"), note);
    EXPECT_EQ(noteArea("login-age-words.png"), note);
    const std::string out = Out();
    const std::size_t logIn = out.find("navigation command 6");
    ASSERT_NE(logIn, std::string::npos) << out;
    EXPECT_EQ(out.find("navigation command 6", logIn + 1), std::string::npos) << out;
    // The row is in the users table of the user data folder.
    const auto users = ReadAll(dir_ / "data" / "pw32" / "users.dbf");
    const std::string text(users.begin(), users.end());
    EXPECT_NE(text.find("Tom "), std::string::npos);
    EXPECT_NE(text.find("1 High St"), std::string::npos);
    EXPECT_NE(text.find("Shire"), std::string::npos);
    EXPECT_EQ(text.find("nine"), std::string::npos);
    // Started again, the passport shows the user instead of a blank form.
    Run(Replay("again.replay", "wait 1500\nshot again.png\nquit\n"));
    EXPECT_NE(Shot("again.png"), blank);
}

// From the bedroom's PASSPORT, NEW USER blanks the form for somebody else;
// the passport's BACK (navigation command 23) goes back to the bedroom,
// where the user is still the one logged in, and nobody new was written.
TEST_F(LoginPage, BackLeavesANewUsersFormForThePageBefore) {
    const std::string login = "wait 1500\ntype Tom\nclick 210 204\ntype 9\nclick 300 254\ntype 1 High St\n"
                              "click 300 326\ntype Shire\nclick 520 425\nwait 4000\n";
    ASSERT_EQ(RunSample(Replay("back.replay", login + "click 45 440\nwait 2000\nclick 320 425\nwait 500\n"
                                                      "type Sam\nshot new.png\nclick 545 78\nwait 2000\n"
                                                      "shot back.png\nquit\n"),
                        "--debug=script,pages", "/start=2"),
              0)
        << Out();
    const std::string out = Out();
    const std::size_t fresh = out.find("navigation command 5");
    ASSERT_NE(fresh, std::string::npos) << out;
    const std::size_t back = out.find("navigation command 23", fresh);
    ASSERT_NE(back, std::string::npos) << out;
    EXPECT_NE(out.find("change to page 201 asked for", back), std::string::npos) << out;
    const auto users = ReadAll(dir_ / "data" / "pw32" / "users.dbf");
    const std::string text(users.begin(), users.end());
    EXPECT_NE(text.find("Tom "), std::string::npos);
    EXPECT_EQ(text.find("Sam "), std::string::npos);
}

// Once somebody has logged in the passport the bar shows is read-only, its
// photo too (tools/sample/passport-photo.replay): a click leaves the photo
// as it was, so that <BACK loses nothing and PASSPORT shows it again, and
// the call to click it is covered. NEW USER makes a new form, whose photo
// changes with a click and whose call shows.
TEST_F(LoginPage, TheReadOnlyPassportsPhotoTakesNoClick) {
    Run(SampleReplay("passport-photo.replay"));
    const auto readOnly = Shot("photo-read-only.png");
    EXPECT_EQ(Shot("photo-clicked.png"), readOnly);
    EXPECT_EQ(Shot("photo-again.png"), readOnly);
    const auto fresh = Shot("photo-new-user.png");
    EXPECT_NE(Shot("photo-new-clicked.png"), fresh);
    // The call under the photo (452, 302 of the page, 114 x 15).
    const auto call = [this](const char* shot) {
        return pwtest::Rgb(dir_ / shot, 452, 302 + pwtest::kShotCaption, 114, 15);
    };
    EXPECT_NE(call("photo-read-only.png"), call("photo-new-user.png"));
}

// A second user (tools/sample/login-second.replay): after Jon has logged
// in, the bar's PASSPORT shows Jon's passport, not Bob's, and LOG IN on it
// logs Jon in again, so it is Jon's row that is written anew (a user's row
// is rewritten at the end of the table).
TEST_F(LoginPage, ThePassportShowsTheSecondUserOnceLoggedIn) {
    Run(SampleReplay("login-second.replay"));
    const std::vector<std::uint8_t> bob = pwtest::ShotPixels(dir_ / "second-bob.png");
    const std::vector<std::uint8_t> jon = pwtest::ShotPixels(dir_ / "second-jon.png");
    ASSERT_EQ(jon.size(), 640u * 480u * 3u);
    EXPECT_NE(jon, bob);
    EXPECT_EQ(pwtest::Fnv(jon), 0x9e2abc91u) << std::hex << pwtest::Fnv(jon);
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    const std::string names = pwtest::Output(
        "/usr/bin/python3 -c \"import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" " +
        (dir_ / "data" / "pw32" / "users.dbf").string());
    EXPECT_EQ(names, "Bob\nJon\n");
}

// With more users than the passport's list shows (fourteen, its rows ten),
// the list's scroll bar reaches the last: its thumb dragged to the foot of
// the bar shows the names below, and one of them picked (the last but one;
// the form shows the last) fills the form, which logs that user in.
TEST_F(LoginPage, TheUsersListScrollsToUsersBelowItsRows) {
    std::vector<std::string> names;
    for (char c = 'A'; c < 'A' + 14; ++c) names.push_back(std::string(1, c) + "user");
    ASSERT_TRUE(MakeUsers(names));
    const pwtools::LoginControl& popup = pwtools::kUserListPopup;
    const pwtools::LoginControl& list = pwtools::kUserList;
    const int barX = popup.left + list.right - pwtools::kUserListBarWidth / 2;
    const int top = pwtest::kShotCaption + popup.top + list.top;
    const int bottom = pwtest::kShotCaption + popup.top + list.bottom;
    const int rowX = popup.left + (list.left + list.right) / 2;
    const std::string replay = "wait 1500\nclick 120 405\nwait 1500\nshot users-top.png\npress " +
                               std::to_string(barX) + " " + std::to_string(top + 28) + "\nmove " +
                               std::to_string(barX) + " " + std::to_string(top + 100) + "\nmove " +
                               std::to_string(barX) + " " + std::to_string(bottom - 4) + "\nrelease " +
                               std::to_string(barX) + " " + std::to_string(bottom - 4) +
                               "\nwait 500\nshot users-end.png\nclick " + std::to_string(rowX) + " " +
                               std::to_string(bottom - pwtools::kUserListLineHeight * 3 / 2) +
                               "\nwait 300\ndblclick " + std::to_string(rowX) + " " +
                               std::to_string(bottom - pwtools::kUserListLineHeight * 3 / 2) +
                               "\nwait 1500\nshot users-picked.png\nclick 520 425\nwait 4000\nquit\n";
    ASSERT_EQ(RunSample(Replay("users-scroll.replay", replay), "--debug=userdata", "/start=2"), 0) << Out();
    EXPECT_NE(Shot("users-end.png"), Shot("users-top.png"));
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    // The user logged in is written anew, at the table's end.
    const std::string rows = pwtest::Output(
        "/usr/bin/python3 -c \"import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" " +
        (dir_ / "data" / "pw32" / "users.dbf").string());
    EXPECT_EQ(rows.substr(rows.rfind('\n', rows.size() - 2) + 1), "Muser\n") << rows;
}

// Two children in one sitting: Bob logs in; the bedroom bar's PASSPORT
// shows his, read-only, whose USERS is greyed; its CHANGE USER opens the
// list, where Ann is picked and logged in: it is Ann's row that is written
// anew.
TEST_F(LoginPage, AnotherUserIsPickedFromUsersAfterALogIn) {
    ASSERT_TRUE(MakeUsers({"Ann", "Bob"}));
    const std::string replay = "wait 3500\nclick 520 425\nwait 4000\nclick 45 440\nwait 2000\n"
                               "shot users-passport.png\nclick 320 110\n"
                               "wait 1500\nshot users-after.png\nclick 300 160\nwait 300\ndblclick 300 160\n"
                               "wait 1000\nclick 520 425\nwait 4000\nquit\n";
    ASSERT_EQ(RunSample(Replay("switch.replay", replay), "--debug=pages", "/start=2"), 0) << Out();
    const std::string out = Out();
    const std::size_t second = out.find("change to page 210 asked for");
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.find("open page " + std::to_string(pwtools::kUserListPageId) + " asked for", second),
              std::string::npos)
        << out;
    // CHANGE USER shows as a button to press.
    const pwtools::LoginControl& c = pwtools::kLoginChangeUser;
    EXPECT_EQ(pwtest::Rgb(dir_ / "users-passport.png", c.left, pwtest::kShotCaption + c.top, c.right - c.left,
                          c.bottom - c.top),
              pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "passchangeup.dib", 0, 0, c.right - c.left,
                          c.bottom - c.top));
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    const std::string rows = pwtest::Output(
        "/usr/bin/python3 -c \"import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'])\" " +
        (dir_ / "data" / "pw32" / "users.dbf").string());
    EXPECT_EQ(rows, "Bob\nAnn\n");
}

// NEW USER's form, where other users are, says that their names are taken
// (LOG IN on one of them only buzzes, and a machine without sound says
// nothing): with Ann's name typed, LOG IN logs nobody in and the line
// stays. The form before NEW USER (Bob's own) shows no such line, nor does
// the form once USERS has been opened to pick Ann.
TEST_F(LoginPage, ANewUsersFormSaysTheNamesInUsersAreTaken) {
    ASSERT_TRUE(MakeUsers({"Ann", "Bob"}));
    const std::string replay = "wait 3500\nshot taken-before.png\nclick 320 425\nwait 500\ntype Ann\n"
                               "click 210 204\ntype 9\nclick 300 254\ntype 1 Low Rd\nshot taken-form.png\n"
                               "click 520 425\nwait 2500\nshot taken.png\nclick 120 405\nwait 1500\n"
                               "click 300 160\nwait 300\ndblclick 300 160\nwait 1000\nshot picked.png\nquit\n";
    ASSERT_EQ(RunSample(Replay("taken.replay", replay), "--debug=pages,script", "/start=2"), 0) << Out();
    EXPECT_NE(Out().find("navigation command 6"), std::string::npos) << Out();
    EXPECT_EQ(Out().find("change to page 201 asked for"), std::string::npos) << Out();
    const pwtools::LoginControl& n = pwtools::kLoginNote;
    const auto noteArea = [&](const char* shot) {
        return pwtest::Rgb(dir_ / shot, n.left, pwtest::kShotCaption + n.top, n.right - n.left, n.bottom - n.top);
    };
    const std::size_t line = pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "passtaken.dib", 0, 0,
                                         n.right - n.left, n.bottom - n.top);
    ASSERT_NE(line, 0u);
    EXPECT_NE(noteArea("taken-before.png"), line);
    EXPECT_EQ(noteArea("taken-form.png"), line);
    EXPECT_EQ(noteArea("taken.png"), line);
    EXPECT_EQ(noteArea("picked.png"), noteArea("taken-before.png"));
}

// LOG IN bares the strip under the card (its buttons) before the log-in
// runs: the change to the bedroom opens the room first and the bar under it
// after, and the room then stands over the bare strip, not over the
// passport's buttons. Seen where the log-in does not take the form (Ann's
// name taken on a new user's form): the strip stands bare while the buzz
// plays and the buttons come back after it, as they were.
TEST_F(LoginPage, LogInBaresTheButtonsStripBeforeTheLogInRuns) {
    ASSERT_TRUE(MakeUsers({"Ann", "Bob"}));
    const std::string replay = "wait 3500\nclick 320 425\nwait 500\ntype Ann\nclick 210 204\ntype 9\n"
                               "click 300 254\ntype 1 Low Rd\nwait 300\nshot strip-form.png\nclick 520 425\n"
                               "wait 100\nshot strip-buzz.png\nwait 2500\nshot strip-after.png\nquit\n";
    ASSERT_EQ(RunSample(Replay("strip.replay", replay), "--debug=pages,script", "/start=2"), 0) << Out();
    EXPECT_NE(Out().find("navigation command 6"), std::string::npos) << Out();
    EXPECT_EQ(Out().find("change to page 201 asked for"), std::string::npos) << Out();
    const pwtools::LoginControl& strip = pwtools::kLoginButtonStrip;
    const auto stripArea = [&](const char* shot) {
        return pwtest::Rgb(dir_ / shot, strip.left, pwtest::kShotCaption + strip.top, strip.right - strip.left,
                           strip.bottom - strip.top);
    };
    const std::size_t bare = pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "passstrip.dib", 0, 0,
                                         strip.right - strip.left, strip.bottom - strip.top);
    ASSERT_NE(bare, 0u);
    EXPECT_NE(stripArea("strip-form.png"), bare);
    EXPECT_EQ(stripArea("strip-buzz.png"), bare);
    EXPECT_EQ(stripArea("strip-after.png"), stripArea("strip-form.png"));
}

// The passport after a log-in is for looking: Bob logged in, the bar's
// PASSPORT shows his details as printed on the page, no box to type into
// (typed letters go nowhere, as no caret shows). The form before, Bob's
// (his name locked), shows AGE and ADDRESS as white boxes to type into.
TEST_F(LoginPage, ThePassportOfTheUserLoggedInIsForLookingAndTheFormBeforeIsAForm) {
    ASSERT_TRUE(MakeUsers({"Ann", "Bob"}));
    const std::string replay = "wait 3500\nshot form.png\nclick 520 425\nwait 4000\nclick 45 440\nwait 2000\n"
                               "shot looking.png\ntype zz\nwait 300\nshot typed.png\nquit\n";
    ASSERT_EQ(RunSample(Replay("looking.replay", replay), "", "/start=2"), 0) << Out();
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const auto area = [](const fs::path& file, const pwtools::LoginControl& at, int top) {
        return pwtest::Rgb(file, at.left, top + at.top, at.right - at.left, at.bottom - at.top);
    };
    for (const auto& [id, at] : pwtools::kLoginBoxes) {
        SCOPED_TRACE(id);
        // The page under the box, with the box's text over it: the rows
        // above and below the text are the page's.
        const pwtools::LoginControl above{at.left, at.top, at.right, at.top + 3};
        const pwtools::LoginControl below{at.left, at.bottom - 3, at.right, at.bottom};
        for (const pwtools::LoginControl& band : {above, below}) {
            EXPECT_EQ(area(dir_ / "looking.png", band, pwtest::kShotCaption), area(data / "passport.dib", band, 0));
        }
        EXPECT_EQ(area(dir_ / "typed.png", at, pwtest::kShotCaption), area(dir_ / "looking.png", at, pwtest::kShotCaption));
        if (id != pwtools::kLoginNameBoxId && id != pwtools::kLoginAgeBoxId) {
            // On the form before, an address box is a white box with its frame.
            const pwtools::LoginControl frame{at.left, at.top, at.right, at.top + 1};
            EXPECT_EQ(area(dir_ / "form.png", frame, pwtest::kShotCaption),
                      pwtest::Rgb(data / "passboxoff.dib", 0, 0, at.right - at.left, 1));
            EXPECT_NE(area(dir_ / "form.png", frame, pwtest::kShotCaption), area(data / "passport.dib", frame, 0));
        }
    }
}

}  // namespace
