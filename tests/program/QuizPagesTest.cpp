// The flag quiz and the flag list through a headless run of pw32 on
// tools/sample/quiz.replay, started at the passport (/start=2) with
// temporary user folders: the pages in the order a user meets them, the
// questions of the new user's level with the question card and the flag
// on its pole as their pictures show them, the note a wrong answer shows
// and the level's badge, the win page after ten right answers and PLAY
// AGAIN at the next level, and on the flag list the flags, the mark over a chosen flag (not
// over the disabled one) and the place a double click goes to. Pictures
// are read by ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

using pwtest::Rgb;
constexpr int kCaption = pwtest::kShotCaption;
// The quiz page (window client coordinates): the question card, the three
// answer flags, the flag on its pole (its top at score 0, 28 pixels a point).
constexpr int kCardX = 40, kCardY = 70, kCardW = 360, kCardH = 120;
constexpr int kAnswerY = 230, kAnswerW = 110, kAnswerH = 74;
constexpr int kFlagX = 470, kFlagW = 70, kFlagH = 44, kFlagBottom = 340;
// The note a wrong answer shows; the level's badge.
constexpr int kNoteX = 36, kNoteY = 320, kNoteW = 374, kNoteH = 34;
constexpr int kLevelX = 240, kLevelY = 400, kLevelW = 160, kLevelH = 46;
// The flag list: four columns of 120 pixels, rows of 90, from (80, 90).
constexpr int kListX = 80, kListY = 90, kColumn = 120, kRow = 90, kItemW = 110, kItemH = 84;
constexpr int kPlacesX = 380, kPlacesY = 40, kPlacesW = 220, kPlacesH = 280;
// The places switch on the place's pages.
constexpr int kSwitchX = 500, kSwitchY = 396, kSwitchW = 120, kSwitchH = 40;

// The lines in the order given, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << line;
        at = found + line.size();
    }
}

// A rectangle of one of the sample's pictures, which must be readable (so
// that two unreadable rectangles never compare equal).
std::size_t Want(const fs::path& picture, int x, int y, int width, int height) {
    const std::size_t hash = Rgb(picture, x, y, width, height);
    EXPECT_NE(hash, 0u) << picture;
    return hash;
}

struct Asked {
    int question, answer, level, right;
};

class QuizPages : public pwtest::SampleUserTest {
protected:
    void SetUp() override {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is needed";
        pwtest::SampleUserTest::SetUp();
    }

    // quiz.replay up to BEDROOM from the win's PLAY AGAIN (Ann at level 2),
    // then `rest`, a new user Bob logged in from the bar's passport first.
    static std::string AfterAnnsWin(const std::string& rest) {
        std::ifstream in(SampleReplay("quiz.replay"));
        std::string replay;
        for (std::string line; std::getline(in, line);) {
            replay += line + "\n";
            if (line == "click 533 46") break;  // BEDROOM from the win's PLAY AGAIN
        }
        return replay +
               "wait 2500\nclick 45 440\nwait 2000\nclick 320 425\nwait 500\ntype Bob\nkey RETURN\ntype 11\n"
               "key RETURN\ntype 1 Hill Rd\nclick 520 425\nwait 4000\nclick 49 344\nwait 2000\n" +
               rest;
    }
    // The level of each question the run's output says was asked.
    static std::vector<int> LevelsAsked(const std::string& out) {
        const std::regex line("question (\\d+) \\(answer (\\d+)\\) at level (\\d+), the right answer at (\\d)");
        std::vector<int> levels;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
            levels.push_back(std::stoi((*it)[3]));
        return levels;
    }

    const fs::path data_ = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
};

TEST_F(QuizPages, TenRightAnswersWinAndTheFlagListGoesToItsPlace) {
    ASSERT_EQ(RunSample(SampleReplay("quiz.replay"), "--debug=pages", "/start=2"), 0) << Out();
    const std::string out = Out();

    // The pages: the bedroom, the quiz, its win page, the bedroom again, the
    // flag list and the place the flag leads to (its facts side, where the
    // flag list turns the places switch), which opens nothing over it, and
    // whose <BACK goes back to the flag list.
    ExpectInOrder(out, {"page 201: change done", "change to page 300 asked for", "page 300: change done",
                        "change to page 301 asked for", "page 301: change done", "page 201: change done",
                        "page 310: change done", "change to page 241 asked for", "page 241: change done",
                        "open page 241 asked for", "change to page 310 asked for", "page 310: change done"});

    // The questions asked: a new user's level is 1, so only level-1
    // questions (1..10), none asked twice; eleven of them, the first
    // answered wrong, right, wrong before ten right in a row. PLAY AGAIN
    // after the win asks the twelfth at level 2.
    const std::regex line("question (\\d+) \\(answer (\\d+)\\) at level (\\d+), the right answer at (\\d)");
    std::vector<Asked> asked;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        asked.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    }
    ASSERT_EQ(asked.size(), 12u) << out;
    EXPECT_EQ(asked.back().level, 2);
    EXPECT_LE(asked.back().question, 20);
    asked.pop_back();
    std::vector<int> questions;
    for (const Asked& a : asked) {
        EXPECT_EQ(a.level, 1);
        EXPECT_GE(a.question, 1);
        EXPECT_LE(a.question, 10);
        questions.push_back(a.question);
    }
    std::sort(questions.begin(), questions.end() - 1);
    EXPECT_EQ(std::unique(questions.begin(), questions.end() - 1), questions.end() - 1) << "a question repeated";

    // The first question's card and its right answer's flag where the
    // replay clicked; the flag furled at the foot of its pole.
    char name[32];
    std::snprintf(name, sizeof name, "TOQU/qdib%04d.dib", asked[0].question);
    EXPECT_EQ(Rgb(dir_ / "quiz-start.png", kCardX, kCardY + kCaption, kCardW, kCardH),
              Want(data_ / name, 0, 0, kCardW, kCardH));
    std::snprintf(name, sizeof name, "TOAN/adib%04d.dib", asked[0].answer);
    const int answerX = 40 + (asked[0].right - 1) * (kAnswerW + 20);
    EXPECT_EQ(Rgb(dir_ / "quiz-start.png", answerX, kAnswerY + kCaption, kAnswerW, kAnswerH),
              Want(data_ / name, 0, 0, kAnswerW, kAnswerH));
    const std::size_t furled = Want(data_ / "qflag0001.dib", 0, 0, kFlagW, kFlagH);
    const std::size_t flying = Want(data_ / "qflag0002.dib", 0, 0, kFlagW, kFlagH);
    ASSERT_NE(furled, flying);
    auto flagAt = [&](const char* shot, int score) {
        return Rgb(dir_ / shot, kFlagX, kFlagBottom - 28 * score + kCaption, kFlagW, kFlagH);
    };
    EXPECT_EQ(flagAt("quiz-start.png", 0), furled);
    EXPECT_EQ(flagAt("quiz-wrong0.png", 0), furled);  // a wrong answer at nought
    EXPECT_EQ(flagAt("quiz-right1.png", 1), flying);  // one point up, flying
    EXPECT_EQ(flagAt("quiz-wrong1.png", 0), furled);  // and down again
    EXPECT_EQ(flagAt("quiz-right5.png", 5), flying);
    // The win page above its bottom band; there, right of PLAY AGAIN, the
    // STICKER of the level won.
    EXPECT_EQ(Rgb(dir_ / "quiz-win.png", 0, kCaption, 640, 396), Want(data_ / "quizwin.dib", 0, 0, 640, 396));
    EXPECT_EQ(Rgb(dir_ / "quiz-win.png", 440, 400 + kCaption, 120, 44), Want(data_ / "stkbtn.dib", 0, 0, 120, 44));

    // A wrong answer shows its note over the page's last line (as no sound
    // may be heard), a right one takes it away.
    const std::size_t wrongNote = Want(data_ / "qwrong.dib", 0, 0, kNoteW, kNoteH);
    EXPECT_EQ(Rgb(dir_ / "quiz-wrong0.png", kNoteX, kNoteY + kCaption, kNoteW, kNoteH), wrongNote);
    EXPECT_EQ(Rgb(dir_ / "quiz-wrong1.png", kNoteX, kNoteY + kCaption, kNoteW, kNoteH), wrongNote);
    for (const char* right : {"quiz-right1.png", "quiz-right5.png"})
        EXPECT_EQ(Rgb(dir_ / right, kNoteX, kNoteY + kCaption, kNoteW, kNoteH),
                  Want(data_ / "quizback.dib", kNoteX, kNoteY, kNoteW, kNoteH))
            << right;
    // The page shows the player's level: 1 at first, 2 after PLAY AGAIN.
    EXPECT_EQ(Rgb(dir_ / "quiz-start.png", kLevelX, kLevelY + kCaption, kLevelW, kLevelH),
              Want(data_ / "qlevel1.dib", 0, 0, kLevelW, kLevelH));
    EXPECT_EQ(Rgb(dir_ / "quiz-again.png", kLevelX, kLevelY + kCaption, kLevelW, kLevelH),
              Want(data_ / "qlevel2.dib", 0, 0, kLevelW, kLevelH));

    // Every country has a flag of its own (the list shows several groups).
    std::set<std::size_t> looks;
    for (int group = 1; group <= 9; ++group)
        for (int item = 1; item <= 3; ++item) {
            std::snprintf(name, sizeof name, "TOAN/adib%04d.dib", group * 1000 + item);
            looks.insert(Want(data_ / name, 0, 0, kAnswerW, kAnswerH));
        }
    EXPECT_EQ(looks.size(), 27u);

    // The flag list: the ten flags in rows of four; the chosen flag carries
    // the mark at its corner, the disabled one never does.
    for (int n = 0; n < 10; ++n) {
        std::snprintf(name, sizeof name, "FLAGS/flag%02d.dib", n + 1);
        const int x = kListX + (n % 4) * kColumn;
        const int y = kListY + (n / 4) * kRow + kCaption;
        EXPECT_EQ(Rgb(dir_ / "flags-list.png", x, y, kItemW, kItemH), Want(data_ / name, 0, 0, kItemW, kItemH)) << n;
    }
    const std::size_t mark = Want(data_ / "FLAGS/flaghi.dib", 0, 0, 22, 22);
    EXPECT_EQ(Rgb(dir_ / "flags-marked.png", kListX, kListY + kCaption, 22, 22), mark);
    EXPECT_EQ(Rgb(dir_ / "flags-disabled.png", kListX + 2 * kColumn, kListY + kRow + kCaption, kItemW, kItemH),
              Want(data_ / "FLAGS/flag07.dib", 0, 0, kItemW, kItemH));
    // A disabled flag's name is greyed, yet reads on the list's cream (its
    // seven rows of letters, 70 rows down its picture).
    const std::vector<std::uint8_t> list = pwtest::ShotPixels(dir_ / "flags-disabled.png");
    EXPECT_GE(pwtest::Contrast(list, kListX + 2 * kColumn + 4, kListY + kRow + kCaption + 70, kItemW - 8, 7), 4.5);
    // The place, its facts side with the switch at the facts, and no
    // places page over it (that belongs with the list's side).
    EXPECT_EQ(Rgb(dir_ / "flags-place.png", 0, kCaption, kPlacesX, 390), Want(data_ / "place2.dib", 0, 0, kPlacesX, 390));
    EXPECT_EQ(Rgb(dir_ / "flags-place.png", kSwitchX, kSwitchY + kCaption, kSwitchW, kSwitchH),
              Want(fs::path(PW_BINARY_DIR) / "resources" / "plswitch4.bmp", 0, 0, kSwitchW, kSwitchH));
    EXPECT_EQ(Rgb(dir_ / "flags-place.png", kPlacesX, kPlacesY + kCaption, kPlacesW, kPlacesH),
              Want(data_ / "place2.dib", kPlacesX, kPlacesY, kPlacesW, kPlacesH));
    // Its <BACK: the flag list again, its heading band above the flags.
    EXPECT_EQ(Rgb(dir_ / "flags-back.png", 0, kCaption, 640, kListY - 6),
              Want(data_ / "flaglist.dib", 0, 0, 640, kListY - 6));
}

// The tenth right answer keeps the title busy while the windsock plays and
// the page changes to the win page: BEDROOM clicked meanwhile is not taken,
// and the win page is the only change (the click took the user to the
// bedroom once the windsock ended, and the win page replaced it at once).
TEST_F(QuizPages, AClickWhileTheWindsockPlaysIsNotTaken) {
    std::ifstream in(SampleReplay("quiz.replay"));
    std::string replay;
    bool fifthRight = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "shot quiz-right5.png") fifthRight = true;
        if (fifthRight && line == "wait 4000") break;  // after the tenth right answer
        replay += line + "\n";
    }
    ASSERT_TRUE(fifthRight);
    replay += "wait 300\nclick 533 46\nwait 6000\nquit\n";
    ASSERT_EQ(RunSample(Replay("quiz-busy.replay", replay), "--debug=pages", "/start=2"), 0) << Out();
    const std::string out = Out();
    const std::size_t quiz = out.find("page 300: change done");
    ASSERT_NE(quiz, std::string::npos) << out;
    const std::string after = out.substr(quiz);
    EXPECT_NE(after.find("page 301: change done"), std::string::npos) << out;
    EXPECT_EQ(after.find("change to page 201"), std::string::npos) << out;
}

// The win page's STICKER earns the level's stickers and opens the book,
// which slaps them on one after another; <BACK clicked while the first
// plays and the others wait on the queue leaves the book, freeing the
// stickers: the slap-ons left find no owner and play nothing, the win page
// shows again and the program goes on to its end.
TEST_F(QuizPages, TheBookLeftWhileItsStickersAreSlappedOnGoesBack) {
    std::ifstream in(SampleReplay("quiz.replay"));
    std::string replay;
    bool won = false;
    for (std::string line; std::getline(in, line);) {
        replay += line + "\n";
        if (line == "shot quiz-win.png") {
            won = true;
            break;
        }
    }
    ASSERT_TRUE(won);
    replay += "click 498 442\nwait 2000\nshot quiz-book.png\nclick 58 46\nwait 2500\nshot quiz-book-back.png\nquit\n";
    ASSERT_EQ(RunSample(Replay("quiz-book.replay", replay), "--debug=pages", "/start=2"), 0) << Out();
    const std::string out = Out();
    ExpectInOrder(out, {"change to page 364 ", "change to page 301 "});
    EXPECT_EQ(Rgb(dir_ / "quiz-book-back.png", 0, kCaption, 640, 396), Want(data_ / "quizwin.dib", 0, 0, 640, 396));
}

// The quiz's level is the user's: after Ann's win (PLAY AGAIN at level 2),
// Bob, a new user logged in from the bar's passport in the same sitting,
// starts at level 1.
TEST_F(QuizPages, ANewUserStartsAtTheFirstLevelAfterAnothersWin) {
    ASSERT_EQ(RunSample(Replay("quiz-bob.replay", AfterAnnsWin("quit\n")), "--debug=pages", "/start=2"), 0) << Out();
    const std::vector<int> levels = LevelsAsked(Out());
    ASSERT_EQ(levels.size(), 13u) << Out();
    EXPECT_EQ(levels[11], 2) << "Ann's PLAY AGAIN";
    EXPECT_EQ(levels[12], 1) << "Bob's first question";
}

// Each user keeps their own level: after Ann's win (PLAY AGAIN at level 2)
// Bob, a new user, starts at level 1; Ann, picked again with the
// passport's CHANGE USER and logged in, takes up her level 2 again.
TEST_F(QuizPages, EachUserKeepsTheirOwnLevelWhenAnotherHasPlayedInBetween) {
    const std::string rest = "click 533 46\nwait 2500\nclick 45 440\nwait 2000\nclick 320 110\nwait 1500\n"
                             "click 300 160\nwait 300\ndblclick 300 160\nwait 1000\nclick 520 425\nwait 4000\n"
                             "click 49 344\nwait 2000\nquit\n";
    ASSERT_EQ(RunSample(Replay("quiz-ann-again.replay", AfterAnnsWin(rest)), "--debug=pages", "/start=2"), 0) << Out();
    const std::vector<int> levels = LevelsAsked(Out());
    ASSERT_EQ(levels.size(), 14u) << Out();
    EXPECT_EQ(levels[11], 2) << "Ann's PLAY AGAIN";
    EXPECT_EQ(levels[12], 1) << "Bob's first question";
    EXPECT_EQ(levels[13], 2) << "Ann's first question once logged in again";
}
}  // namespace
