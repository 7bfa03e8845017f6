// The sticker book through the real pw32, headless, on the sample title
// (tools/sample/stickers.replay, started at the passport): a new user
// visits Riverton and earns its sticker there, the book opens on the page
// that shows it with the sticker in its place and the others empty (and
// so again from the bedroom's STICKERS box), the tips sheet lies over the
// book without hiding it, its bubble over TIPS, a click on its bubble
// keeps it while one on its clear glass reaches the book (which closes
// it), NEXT> turns the page, <BACK leaves the book the way the user came
// (to Riverton, to the bedroom) from either page, and the user's sticker
// row (read by Python's dbfread) holds the town sticker, slapped on.
// Pictures are read by ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

using pwtest::Output;
using pwtest::Rgb;
constexpr int kCaption = pwtest::kShotCaption;
constexpr int kSticker = 80;
// Where stickers 0 and 1 stand on the book's first page; the sticker button
// of the place; the tips bubble.
constexpr int kFirstX = 50, kFirstY = 70, kSecondX = 166;
constexpr int kButtonX = 280, kButtonY = 396, kButtonW = 120, kButtonH = 44;
constexpr int kBubbleX = 120, kBubbleY = 310, kBubbleW = 340, kBubbleH = 138;
// Right of the bubble, the book's bottom band: NEXT>.
constexpr int kBandRightX = 464, kBandRightW = 176;

class StickersPage : public pwtest::SampleUserTest {
protected:
    void SetUp() override {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is needed";
        pwtest::SampleUserTest::SetUp();
    }
};

TEST_F(StickersPage, AVisitEarnsAStickerThatTheBookShows) {
    ASSERT_EQ(RunSample(SampleReplay("stickers.replay"), "", "/start=2"), 0) << Out();
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";

    // Riverton with its sticker button; again after <BACK from the book,
    // with nothing over it.
    for (const char* shot : {"stickers-place.png", "stickers-back.png"})
        EXPECT_EQ(Rgb(dir_ / shot, 0, kCaption, 640, 390), Rgb(data / "place1.dib", 0, 0, 640, 390)) << shot;
    EXPECT_EQ(Rgb(dir_ / "stickers-place.png", kButtonX, kButtonY + kCaption, kButtonW, kButtonH),
              Rgb(data / "stkbtn.dib", 0, 0, kButtonW, kButtonH));

    // The book's first page: the town sticker in its place, the next place
    // still empty; the bottom band as the sheet draws it.
    const std::size_t town = Rgb(data / "stk00.dib", 0, 0, kSticker, kSticker);
    const std::size_t empty = Rgb(data / "stkempty.dib", 0, 0, kSticker, kSticker);
    ASSERT_NE(town, 0u);
    const std::size_t band = Rgb(data / "stkbook1.dib", 0, 396, 640, 50);
    for (const char* shot : {"stickers-book.png", "stickers-opened.png", "stickers-again.png"}) {
        EXPECT_EQ(Rgb(dir_ / shot, kFirstX, kFirstY + kCaption, kSticker, kSticker), town) << shot;
        EXPECT_EQ(Rgb(dir_ / shot, kSecondX, kFirstY + kCaption, kSticker, kSticker), empty) << shot;
        EXPECT_EQ(Rgb(dir_ / shot, 0, 396 + kCaption, 640, 50), band) << shot;
    }

    // The tips sheet: its bubble over the book (and over TIPS), the book
    // showing through its glass elsewhere.
    EXPECT_EQ(Rgb(dir_ / "stickers-tips.png", kBubbleX, kBubbleY + kCaption, kBubbleW, kBubbleH),
              Rgb(data / "stktips.dib", kBubbleX, kBubbleY, kBubbleW, kBubbleH));
    EXPECT_EQ(Rgb(dir_ / "stickers-tips.png", kFirstX, kFirstY + kCaption, kSticker, kSticker), town);
    EXPECT_EQ(Rgb(dir_ / "stickers-tips.png", kBandRightX, 396 + kCaption, kBandRightW, 50),
              Rgb(data / "stkbook1.dib", kBandRightX, 396, kBandRightW, 50));

    // A click on the bubble keeps the sheet; one on the glass reaches the
    // book beneath, which closes it.
    const std::size_t bubble = Rgb(data / "stktips.dib", kBubbleX, kBubbleY, kBubbleW, kBubbleH);
    EXPECT_EQ(Rgb(dir_ / "stickers-tips-kept.png", kBubbleX, kBubbleY + kCaption, kBubbleW, kBubbleH), bubble);
    EXPECT_EQ(Rgb(dir_ / "stickers-tips-gone.png", kBubbleX, kBubbleY + kCaption, kBubbleW, kBubbleH),
              Rgb(dir_ / "stickers-book.png", kBubbleX, kBubbleY + kCaption, kBubbleW, kBubbleH));
    EXPECT_NE(Rgb(dir_ / "stickers-tips-gone.png", kBubbleX, kBubbleY + kCaption, kBubbleW, kBubbleH), bubble);

    // NEXT> turned the book to its second page; <PREV turned it back.
    EXPECT_EQ(Rgb(dir_ / "stickers-second.png", 0, 396 + kCaption, 640, 50),
              Rgb(data / "stkbook2.dib", 0, 396, 640, 50));
    EXPECT_EQ(Rgb(dir_ / "stickers-second.png", kFirstX, kFirstY + kCaption, kSticker, kSticker), empty);
    // The book opened from the bedroom: <BACK from its second page went
    // home, not to the first page.
    EXPECT_EQ(Rgb(dir_ / "stickers-home.png", 0, kCaption, 640, 380), Rgb(data / "bedroom.dib", 0, 0, 640, 380));

    // The user's rows of the stickers table: the town sticker, slapped on.
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbfread is needed";
    const std::string rows = Output(
        "/usr/bin/python3 -c \"import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1]): print(int(r['USERID']), int(r['STICKERID']), int(r['SLAPPEDON']))\" " +
        (dir_ / "data" / "pw32" / "stickers.dbf").string());
    EXPECT_EQ(rows, "0 0 1\n");
}

// The user's sticker rows (read by Python's dbfread): "id slapped" lines.
std::string StickerRows(const fs::path& table) {
    return Output("/usr/bin/python3 -c \"import sys, dbfread\n"
                  "for r in dbfread.DBF(sys.argv[1]): print(int(r['STICKERID']), int(r['SLAPPEDON']))\" " +
                  table.string());
}

std::string SlappedRows(std::int32_t first, std::int32_t last) {
    std::string rows;
    for (std::int32_t id = first; id <= last; ++id) rows += std::to_string(id) + " 1\n";
    return rows;
}

// All thirty stickers are earned by play, in three runs of one user
// (tools/sample/stickers-places.replay, stickers-logbooks.replay and
// stickers-quiz.replay): Riverton's two sides, the six fact cards and the
// five places of the treks; the log books of the five treks done (the test
// puts the user past the fifth); the three levels of the flag quiz won,
// four stickers each. The thirtieth brings the rosette, which is slapped on
// its own page.
TEST_F(StickersPage, ThirtyStickersAreEarnedByPlayAndTheThirtiethBringsTheRosette) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbfread is needed";
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const fs::path table = dir_ / "data" / "pw32" / "stickers.dbf";
    ASSERT_EQ(RunSample(SampleReplay("stickers-places.replay"), "", "/start=2"), 0) << Out();
    // Found in the order they were earned.
    const auto sorted = [](const std::string& rows) {
        std::vector<std::pair<int, int>> pairs;
        std::istringstream in(rows);
        for (int id = 0, slapped = 0; in >> id >> slapped;) pairs.emplace_back(id, slapped);
        std::sort(pairs.begin(), pairs.end());
        std::string out;
        for (const auto& [id, slapped] : pairs) out += std::to_string(id) + " " + std::to_string(slapped) + "\n";
        return out;
    };
    EXPECT_EQ(sorted(StickerRows(table)), SlappedRows(0, 12)) << Out();
    // The book's first page with the thirteen in their places.
    const std::size_t empty = Rgb(data / "stkempty.dib", 0, 0, kSticker, kSticker);
    EXPECT_NE(Rgb(dir_ / "stickers-places.png", kFirstX, kFirstY + kCaption, kSticker, kSticker), empty);

    ASSERT_TRUE(SetUserTrek("Sam", 6, 0, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    ASSERT_EQ(RunSample(SampleReplay("stickers-logbooks.replay"), "", "/start=2"), 0) << Out();
    // The first trek's log book with its STICKER.
    EXPECT_EQ(Rgb(dir_ / "stickers-logbook.png", 24, 350 + kCaption, 120, 44), Rgb(data / "stkbtn.dib", 0, 0, 120, 44));
    EXPECT_EQ(sorted(StickerRows(table)), SlappedRows(0, 17)) << Out();

    ASSERT_EQ(RunSample(SampleReplay("stickers-quiz.replay"), "", "/start=2"), 0) << Out();
    EXPECT_EQ(sorted(StickerRows(table)), SlappedRows(0, 30)) << Out();
    // The rosette's page, its <BOOK band.
    EXPECT_EQ(Rgb(dir_ / "stickers-rosette.png", 0, 396 + kCaption, 640, 50),
              Rgb(data / "stkbook3.dib", 0, 396, 640, 50));
}

// A STICKER clicked with nobody logged in opens the passport; after the
// log-in the child is back at the sticker's place, Riverton, not in the
// bedroom, and its STICKER then earns the sticker
// (tools/sample/stickers-nouser.replay).
TEST_F(StickersPage, WithNobodyLoggedInTheStickerLogsInAndComesBackToThePlace) {
    ASSERT_EQ(RunSample(SampleReplay("stickers-nouser.replay"), "--debug=pages"), 0) << Out();
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const std::size_t place = Rgb(data / "place1.dib", 0, 0, 640, 390);
    EXPECT_EQ(Rgb(dir_ / "nouser-place.png", 0, kCaption, 640, 390), place);
    EXPECT_EQ(Rgb(dir_ / "nouser-passport.png", 24, 116 + kCaption, 106, 144), Rgb(data / "passport.dib", 24, 116, 106, 144));
    EXPECT_EQ(Rgb(dir_ / "nouser-back.png", 0, kCaption, 640, 390), place);
    EXPECT_EQ(Rgb(dir_ / "nouser-book.png", kFirstX, kFirstY + kCaption, kSticker, kSticker),
              Rgb(data / "stk00.dib", 0, 0, kSticker, kSticker));
    // The way: the place, the passport, the place again (through the page
    // that goes back), never the bedroom (201).
    const std::string out = Out();
    EXPECT_EQ(out.find("change to page 201 "), std::string::npos) << out;
}

}  // namespace
