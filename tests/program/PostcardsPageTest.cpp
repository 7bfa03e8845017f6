// The atlas's postcards through the real pw32, headless, on the sample title
// (tools/sample/postcards.replay, then postcards-read.replay in the same
// user folders): Bob and Ann are made, Ann writes the seaside card to Bob
// and sends it; started again, Bob logs in and reads it, or Ann opens her
// own copy (postcards-own.replay), which is read-only, or fills her board
// (postcards-pinned.replay), where the cards lie over each other, and is
// sent a card with her board full (postcards-received.replay); a card
// goes only to a user chosen with CHOOSE WHO, and with one user a note says
// there is nobody to send to. The pages follow each other as the debug
// lines tell, the pcards.dbf rows are read by python's dbfread, the shots of
// the fixed pages match hashes of their pixels (looked at once) and each
// board shows its card's pin in the slot its row names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dbase/DbfTestSupport.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasPostcards.h"

#include "tests/program/SampleUserTest.h"
#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

std::array<std::uint8_t, 3> PixelAt(const std::vector<std::uint8_t>& rgb, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
    if (at + 2 >= rgb.size()) return {0, 0, 0};
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// One pcards.dbf row as dbfread gives it.
struct CardRow {
    int user = -1, card = -1, from = -1, attitude = -9, position = -9;
    std::string message1, fromName, address1, address3, destName;
};

class PostcardsPage : public pwtest::SampleUserTest {
protected:
    // Runs the replay of tools/sample; answers what pw32 wrote.
    std::string Run(const std::string& replay) {
        const std::size_t before = Out().size();
        EXPECT_EQ(RunSample(SampleReplay(replay), "--debug=pages,script", "/start=2"), 0) << Out();
        return Out().substr(before);
    }
    // Whether the lines come in this order in the output.
    static ::testing::AssertionResult InOrder(const std::string& output, const std::vector<std::string>& lines) {
        std::size_t at = 0;
        for (const std::string& line : lines) {
            const std::size_t found = output.find(line, at);
            if (found == std::string::npos) return ::testing::AssertionFailure() << "\"" << line << "\" missing or early";
            at = found + line.size();
        }
        return ::testing::AssertionSuccess();
    }
    // The table's rows as dbfread reads them, one line each, fields by '|'.
    std::vector<std::vector<std::string>> ReadTable(const std::string& table, const std::string& fields) {
        const std::string script = "import sys, dbfread\n"
                                   "for r in dbfread.DBF(sys.argv[1]):\n"
                                   "    print('|'.join(str(r[f]) for f in sys.argv[2].split(',')))\n";
        std::string out;
        EXPECT_EQ(pwtest::RunCommand("/usr/bin/python3 -c \"" + script + "\" " +
                                         (dir_ / "data" / "pw32" / table).string() + " " + fields,
                                     &out),
                  0)
            << out;
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> row;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '|');) row.push_back(cell);
            rows.push_back(row);
        }
        return rows;
    }
    std::map<std::string, int> UserIds() {
        std::map<std::string, int> ids;
        for (const auto& row : ReadTable("users.dbf", "NAME,USERID"))
            if (row.size() == 2) ids[row[0]] = std::stoi(row[1]);
        return ids;
    }
    std::vector<CardRow> Cards() {
        std::vector<CardRow> cards;
        for (const auto& r : ReadTable("pcards.dbf",
                                       "USERID,PCARDID,FROMID,ATTITUDE,POSITION,MESSAGE1,FROMNAME,ADDRESS1,ADDRESS3,"
                                       "DESTNAME")) {
            if (r.size() != 10) continue;
            cards.push_back(CardRow{std::stoi(r[0]), std::stoi(r[1]), std::stoi(r[2]), std::stoi(r[3]), std::stoi(r[4]),
                                    r[5], r[6], r[7], r[8], r[9]});
        }
        return cards;
    }
    // The red pin of a card pinned in the slot (board coordinates of the
    // pin point plus the pin's place on the picture, the middle of its top
    // edge, straight or on its side).
    static bool ShowsPinAt(const std::vector<std::uint8_t>& shot, int slot) {
        const int across = pwtools::kPinLine[slot] == 0 ? pwtools::kPinnedWidth : pwtools::kPinnedHeight;
        const int x = pwtools::kPostcardBoard.left + pwtools::kPinX[slot] + across / 2;
        const int y = pwtest::kShotCaption + pwtools::kPostcardBoard.top + pwtools::kPinY[slot] + 12;
        return PixelAt(shot, x, y) == std::array<std::uint8_t, 3>{204, 0, 0};
    }
    void CheckShot(const char* name, std::uint32_t golden) {
        const std::vector<std::uint8_t> pixels = pwtest::ShotPixels(dir_ / name);
        ASSERT_EQ(pixels.size(), 640u * 480u * 3u) << name;
        EXPECT_EQ(pwtest::Fnv(pixels), golden) << name << " " << std::hex << pwtest::Fnv(pixels);
    }
};

TEST_F(PostcardsPage, AnnWritesToBobWhoReadsBothSidesOfTheCard) {
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    // The writing: the board, the seaside card's front, its back (title
    // value 3), the list of the other users, sending, the board again.
    const std::string written = Run("postcards.replay");
    EXPECT_TRUE(InOrder(written, {"change to page 340", "open page 342", "change to page 344", "open page 345",
                                  "navigation command 4", "change to page 340"}))
        << written;
    std::map<std::string, int> ids = UserIds();
    ASSERT_EQ(ids.size(), 2u);
    const int ann = ids["Ann"];
    const int bob = ids["Bob"];
    std::vector<CardRow> cards = Cards();
    ASSERT_EQ(cards.size(), 2u);
    const CardRow* sent = nullptr;
    const CardRow* copy = nullptr;
    for (const CardRow& c : cards) (c.user == bob ? sent : copy) = &c;
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(copy, nullptr);
    // Bob's card is not pinned yet; Ann's copy is, in a slot whose line
    // gives its attitude.
    EXPECT_EQ(sent->from, ann);
    EXPECT_EQ(sent->card, pwtools::CardEntry(1));
    EXPECT_EQ(sent->attitude, -1);
    EXPECT_EQ(sent->position, -1);
    EXPECT_EQ(sent->message1, "Hello from the sea");
    EXPECT_EQ(sent->fromName, "Ann");
    EXPECT_EQ(sent->destName, "Bob");
    EXPECT_EQ(sent->address1, "2 Sea Lane");
    EXPECT_EQ(sent->address3, "Bay");
    EXPECT_EQ(copy->user, ann);
    EXPECT_EQ(copy->from, ann);
    EXPECT_EQ(copy->message1, "Hello from the sea");
    ASSERT_GE(copy->position, 0);
    ASSERT_LT(copy->position, pwtools::kPostcardSlotCount);
    EXPECT_EQ(copy->attitude, pwtools::kPinLine[copy->position]);
    for (const auto& row : ReadTable("users.dbf", "NAME,NEWPOST"))
        if (row.size() == 2 && row[0] == "Bob") {
            EXPECT_EQ(row[1], "1");
        }

    CheckShot("pc-board-empty.png", 0x6ca031adu);
    CheckShot("pc-write-front.png", 0x06812aa8u);
    CheckShot("pc-write-rear.png", 0x19b5022au);
    CheckShot("pc-users.png", 0x94860ab4u);
    CheckShot("pc-written.png", 0x0321c66cu);
    const std::vector<std::uint8_t> annBoard = pwtest::ShotPixels(dir_ / "pc-board-ann.png");
    EXPECT_TRUE(ShowsPinAt(annBoard, copy->position));
    EXPECT_NE(annBoard, pwtest::ShotPixels(dir_ / "pc-board-empty.png"));

    // The reading: Bob picked in the user list; the card from his board.
    const std::string read = Run("postcards-read.replay");
    EXPECT_TRUE(InOrder(read, {"open page 211", "navigation command 6", "change to page 340", "open page 342",
                               "change to page 344", "change to page 340"}))
        << read;
    cards = Cards();
    ASSERT_EQ(cards.size(), 2u);
    for (const CardRow& c : cards) {
        if (c.user != bob) continue;
        // Pinned at last, and kept so.
        ASSERT_GE(c.position, 0);
        ASSERT_LT(c.position, pwtools::kPostcardSlotCount);
        EXPECT_EQ(c.attitude, pwtools::kPinLine[c.position]);
        EXPECT_TRUE(ShowsPinAt(pwtest::ShotPixels(dir_ / "pc-board-bob.png"), c.position));
    }
    CheckShot("pc-read-rear.png", 0x720330a4u);
    // The back read is the back written, locked, with the sender's mark.
    const std::vector<std::uint8_t> rear = pwtest::ShotPixels(dir_ / "pc-read-rear.png");
    EXPECT_NE(rear, pwtest::ShotPixels(dir_ / "pc-written.png"));
    EXPECT_EQ(PixelAt(rear, 280, pwtest::kShotCaption + 20), (std::array<std::uint8_t, 3>{153, 153, 204}));
}

// Ann opens her own copy of the card she sent (tools/sample/postcards-own.
// replay after postcards.replay): its back is read-only, so a key typed
// changes no box, SEND and CHOOSE WHO show greyed and neither sends nor
// opens the list, and the card opened again is the card as it was sent.
TEST_F(PostcardsPage, TheSendersOwnCopyIsReadOnly) {
    Run("postcards.replay");
    const std::string read = Run("postcards-own.replay");
    EXPECT_TRUE(InOrder(read, {"change to page 340", "open page 342", "change to page 344", "change to page 340",
                               "open page 342", "change to page 344"}))
        << read;
    EXPECT_EQ(read.find("navigation command 4"), std::string::npos) << read;
    EXPECT_EQ(read.find("open page 345"), std::string::npos) << read;
    CheckShot("own-rear.png", 0x720330a4u);  // as Bob reads the card
    const std::vector<std::uint8_t> rear = pwtest::ShotPixels(dir_ / "own-rear.png");
    for (const char* shot : {"own-typed.png", "own-clicked.png", "own-again.png"})
        EXPECT_EQ(pwtest::ShotPixels(dir_ / shot), rear) << shot;
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    const std::vector<CardRow> cards = Cards();
    ASSERT_EQ(cards.size(), 2u);
    for (const CardRow& c : cards) {
        EXPECT_EQ(c.message1, "Hello from the sea");
        EXPECT_EQ(c.fromName, "Ann");
        EXPECT_EQ(c.destName, "Bob");
        EXPECT_EQ(c.address1, "2 Sea Lane");
    }
}

// Ann's board with all ten slots taken (tools/sample/postcards-pinned.replay
// after postcards.replay, the slots drawn from a fixed seed): the cards
// spread over the board's four quarters, each in a slot of its own; each
// pinned picture is the card itself, drawn whole. Beside the cards the
// cork shows, and each card's grey outline shows wherever no later card
// lies over it: no box of any colour stands round a card, nor over the
// card beneath. Each card's pin shows, whatever lies over it.
TEST_F(PostcardsPage, PinnedCardsAreWholeCardsThatLieOverEachOther) {
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    ASSERT_EQ(RunSample(SampleReplay("postcards.replay"), "--seed 1", "/start=2"), 0) << Out();
    ASSERT_EQ(RunSample(SampleReplay("postcards-pinned.replay"), "--seed 1 --debug=pages", "/start=2"), 0) << Out();
    const int ann = UserIds()["Ann"];
    // Ann's cards in the order the board draws them, each where its slot
    // pins it, straight or on its side as the slot's line gives.
    struct Placed {
        int left, top, right, bottom;  // screen pixels, right and bottom outside
        bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    };
    std::vector<Placed> placed;
    std::vector<int> slots;
    std::vector<bool> slotTaken(pwtools::kPostcardSlotCount, false);
    for (const CardRow& c : Cards()) {
        if (c.user != ann) continue;
        ASSERT_GE(c.position, 0);
        ASSERT_LT(c.position, pwtools::kPostcardSlotCount);
        EXPECT_FALSE(slotTaken[static_cast<std::size_t>(c.position)]) << c.position;
        slotTaken[static_cast<std::size_t>(c.position)] = true;
        EXPECT_EQ(c.attitude, pwtools::kPinLine[c.position]);
        const bool turned = c.attitude == 1;
        const int left = pwtools::kPostcardBoard.left + pwtools::kPinX[c.position];
        const int top = pwtest::kShotCaption + pwtools::kPostcardBoard.top + pwtools::kPinY[c.position];
        placed.push_back(Placed{left, top, left + (turned ? pwtools::kPinnedHeight : pwtools::kPinnedWidth),
                                top + (turned ? pwtools::kPinnedWidth : pwtools::kPinnedHeight)});
        slots.push_back(c.position);
    }
    ASSERT_EQ(placed.size(), static_cast<std::size_t>(pwtools::kPostcardSlotCount));
    // The cards spread over the board: each quarter of it holds the middle
    // of a card.
    std::set<int> quarters;
    const pwtools::SampleControl& b = pwtools::kPostcardBoard;
    const int middleX = b.left + (b.right - b.left) / 2;
    const int middleY = pwtest::kShotCaption + b.top + (b.bottom - b.top) / 2;
    for (const Placed& p : placed) {
        quarters.insert(((p.left + p.right) / 2 < middleX ? 0 : 1) + ((p.top + p.bottom) / 2 < middleY ? 0 : 2));
        // Nothing off the board.
        EXPECT_GE(p.left, b.left);
        EXPECT_LE(p.right, b.right);
        EXPECT_GE(p.top, pwtest::kShotCaption + b.top);
        EXPECT_LE(p.bottom, pwtest::kShotCaption + b.bottom);
    }
    EXPECT_EQ(quarters.size(), 4u) << "the cards are not spread over the board";

    const std::vector<std::uint8_t> board = pwtest::ShotPixels(dir_ / "pin-board-10.png");
    ASSERT_EQ(board.size(), 640u * 480u * 3u);
    const std::array<std::uint8_t, 3> cork{204, 153, 51};
    const std::array<std::uint8_t, 3> speckle{153, 102, 51};
    const std::array<std::uint8_t, 3> outline{153, 153, 153};
    int notCork = 0;
    int notOutline = 0;
    int overlapping = 0;
    for (int y = pwtest::kShotCaption + b.top; y < pwtest::kShotCaption + b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            // The card drawn last of those here lies on top.
            const Placed* top = nullptr;
            int here = 0;
            for (const Placed& p : placed)
                if (p.Holds(x, y)) {
                    top = &p;
                    ++here;
                }
            if (here > 1) ++overlapping;
            const std::array<std::uint8_t, 3> pixel = PixelAt(board, x, y);
            if (top == nullptr) {
                if (pixel != cork && pixel != speckle) ++notCork;
            } else if ((x == top->left || x == top->right - 1 || y == top->top || y == top->bottom - 1) &&
                       pixel != outline) {
                ++notOutline;
            }
        }
    }
    EXPECT_GT(overlapping, 0) << "no card lies over another";
    EXPECT_EQ(notCork, 0) << "board pixels beside the cards that are not cork";
    EXPECT_EQ(notOutline, 0) << "pixels of a card's edge on top that are not its outline";
    for (const int slot : slots) EXPECT_TRUE(ShowsPinAt(board, slot)) << "the pin of the card in slot " << slot;
    CheckShot("pin-board-10.png", 0x13c5a61du);
    // A click where the top row's first two cards lie over each other
    // opens the one on top, the later of the two ("Snow on the peaks").
    CheckShot("pin-top-rear.png", 0x8b5c45bbu);
}

// A card sent to a user whose own copies fill her board
// (tools/sample/postcards-received.replay after postcards-pinned.replay):
// it takes the slot of her oldest copy, which goes to make room for it, so
// it shows on her board in a slot of its own and opens with a click there;
// the card she writes next takes the slot of her oldest copy in turn and
// leaves the received card where it is.
TEST_F(PostcardsPage, ACardSentToAFullBoardShowsInASlotOfItsOwn) {
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    ASSERT_EQ(RunSample(SampleReplay("postcards.replay"), "--seed 1", "/start=2"), 0) << Out();
    ASSERT_EQ(RunSample(SampleReplay("postcards-pinned.replay"), "--seed 1", "/start=2"), 0) << Out();
    ASSERT_EQ(RunSample(SampleReplay("postcards-received.replay"), "--seed 1 --debug=pages", "/start=2"), 0) << Out();
    std::map<std::string, int> ids = UserIds();
    const int ann = ids["Ann"];
    const int bob = ids["Bob"];
    const std::string login =
        "wait 3500\nclick 120 425\nwait 800\ndblclick 300 150\nwait 800\nclick 520 425\nwait 4000\n"
        "click 289 364\nwait 2000\n";
    // Ann's cards: each in a slot of its own, Bob's among them; the slot
    // that Bob's holds.
    const auto slotOfBobs = [&]() {
        int received = -1;
        int cards = 0;
        std::set<int> slots;
        for (const CardRow& c : Cards()) {
            if (c.user != ann) continue;
            ++cards;
            EXPECT_TRUE(slots.insert(c.position).second) << "two cards in slot " << c.position;
            EXPECT_GE(c.position, 0);
            EXPECT_LT(c.position, pwtools::kPostcardSlotCount);
            if (c.from == bob) received = c.position;
        }
        EXPECT_EQ(cards, pwtools::kPostcardSlotCount);
        return received;
    };
    // Ann logs in and looks at her board, where the card is pinned.
    ASSERT_EQ(RunSample(Replay("received-look.replay", login + "shot recv-board.png\nquit\n"), "--seed 1",
                        "/start=2"),
              0);
    const int slot = slotOfBobs();
    ASSERT_GE(slot, 0) << "Bob's card is not on Ann's board";
    ASSERT_LT(slot, pwtools::kPostcardSlotCount);
    EXPECT_TRUE(ShowsPinAt(pwtest::ShotPixels(dir_ / "recv-board.png"), slot));
    // Again: a click on the middle of its slot opens it; then Ann writes
    // one more card.
    const bool turned = pwtools::kPinLine[slot] == 1;
    const int x = pwtools::kPostcardBoard.left + pwtools::kPinX[slot] +
                  (turned ? pwtools::kPinnedHeight : pwtools::kPinnedWidth) / 2;
    const int y = pwtest::kShotCaption + pwtools::kPostcardBoard.top + pwtools::kPinY[slot] +
                  (turned ? pwtools::kPinnedWidth : pwtools::kPinnedHeight) / 2;
    const std::size_t before = Out().size();
    ASSERT_EQ(RunSample(Replay("received-read.replay",
                               login + "shot recv-board-again.png\nclick " + std::to_string(x) + " " +
                                   std::to_string(y) +
                                   "\nwait 2500\nshot recv-rear.png\nclick 500 452\nwait 1500\nclick 540 125\n"
                                   "wait 2500\nclick 395 370\nwait 800\ndblclick 300 160\nwait 500\ntype One more\n"
                                   "click 170 364\ntype Ann\nclick 140 452\nwait 2000\nshot recv-board-after.png\nquit\n"),
                        "--seed 1 --debug=pages", "/start=2"),
              0);
    const std::string out = Out().substr(before);
    // The click opened Bob's card, the city's.
    EXPECT_TRUE(InOrder(out, {"change to page 340", "open page 343", "change to page 344", "change to page 340"}))
        << out;
    EXPECT_EQ(slotOfBobs(), slot);
    EXPECT_TRUE(ShowsPinAt(pwtest::ShotPixels(dir_ / "recv-board-after.png"), slot));
    // The card on top in its slot is Bob's, before and after Ann's next
    // card: the board shows it there as the click opened it.
    const auto card = [this, x, y](const char* shot) {
        return pwtest::Rgb(dir_ / shot, x - 40, y - 40, 80, 80);
    };
    EXPECT_NE(card("recv-board-again.png"), 0u);
    EXPECT_EQ(card("recv-board-again.png"), card("recv-board-after.png"));
    CheckShot("recv-rear.png", 0x4f3275c2u);  // "From Bob", from Bob to Ann
}

// A card whose TO is empty is not sent: SEND leaves it on the screen to be
// addressed, and nothing is written or pinned.
TEST_F(PostcardsPage, ACardWithoutAnAddresseeIsNotSent) {
    Run("postcards.replay");
    const std::size_t before = Out().size();
    ASSERT_EQ(RunSample(Replay("unaddressed.replay",
                               "wait 3500\nclick 120 425\nwait 800\ndblclick 300 150\nwait 800\nclick 520 425\n"
                               "wait 4000\nclick 289 364\nwait 2000\nclick 540 235\nwait 2500\nclick 170 144\n"
                               "type Hi\nclick 140 452\nwait 2000\nquit\n"),
                        "--debug=pages,script", "/start=2"),
              0);
    const std::string out = Out().substr(before);
    const std::size_t rear = out.find("change to page 344");
    ASSERT_NE(rear, std::string::npos) << out;
    EXPECT_EQ(out.find("navigation command 4", rear), std::string::npos) << out;
    EXPECT_EQ(out.find("change to page 340", rear), std::string::npos) << out;
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    EXPECT_EQ(Cards().size(), 2u);
}

// A card with an empty FROM is not sent, as it would come with no sender:
// SEND shows a note to sign it; FROM typed, SEND sends it.
TEST_F(PostcardsPage, ACardWithoutASenderIsNotSentAndANoteSaysToSignIt) {
    Run("postcards.replay");
    const std::size_t before = Out().size();
    ASSERT_EQ(RunSample(Replay("unsigned.replay",
                               "wait 3500\nclick 120 425\nwait 800\ndblclick 300 150\nwait 800\nclick 520 425\n"
                               "wait 4000\nclick 289 364\nwait 2000\nclick 540 235\nwait 2500\nclick 395 370\n"
                               "wait 800\ndblclick 300 160\nwait 500\ntype Hi\nclick 140 452\nwait 1500\n"
                               "shot unsigned.png\nclick 170 364\ntype Ann\nclick 140 452\nwait 2000\nquit\n"),
                        "--debug=pages,script", "/start=2"),
              0);
    const std::string out = Out().substr(before);
    const std::size_t list = out.find("open page 345");
    ASSERT_NE(list, std::string::npos) << out;
    const std::size_t sent = out.find("navigation command 4", list);
    ASSERT_NE(sent, std::string::npos) << out;
    EXPECT_EQ(out.find("navigation command 4", sent + 1), std::string::npos) << "sent twice: " << out;
    const pwtools::SampleControl& n = pwtools::kPostcardNote;
    EXPECT_EQ(pwtest::Rgb(dir_ / "unsigned.png", n.left, pwtest::kShotCaption + n.top, n.right - n.left, n.bottom - n.top),
              pwtest::Rgb(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA" / "pcsign.dib", 0, 0, n.right - n.left,
                          n.bottom - n.top));
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    for (const CardRow& c : Cards()) EXPECT_FALSE(c.fromName.empty()) << c.message1;
}

// A card goes to the user chosen with CHOOSE WHO (tools/sample/postcards-
// addressee.replay after postcards.replay): a name typed into TO (Zed, who
// is nobody) is not sent to, SEND shows a note to choose who instead; CHOOSE
// WHO takes the note away, and the card goes to Bob, whom it chose.
TEST_F(PostcardsPage, ACardGoesOnlyToAUserChosenWithChooseWho) {
    Run("postcards.replay");
    const std::string out = Run("postcards-addressee.replay");
    const std::size_t rear = out.find("change to page 344");
    ASSERT_NE(rear, std::string::npos) << out;
    const std::size_t list = out.find("open page 345", rear);
    ASSERT_NE(list, std::string::npos) << out;
    EXPECT_EQ(out.substr(rear, list - rear).find("navigation command 4"), std::string::npos) << out;
    EXPECT_TRUE(InOrder(out.substr(list), {"navigation command 4", "change to page 340"})) << out;
    // The note under CHOOSE WHO: shown after SEND, gone once a user is chosen.
    const auto note = [this](const char* shot) {
        return pwtest::Rgb(dir_ / shot, pwtools::kPostcardNote.left, pwtest::kShotCaption + pwtools::kPostcardNote.top,
                           pwtools::kPostcardNote.right - pwtools::kPostcardNote.left,
                           pwtools::kPostcardNote.bottom - pwtools::kPostcardNote.top);
    };
    EXPECT_NE(note("to-typed.png"), note("to-chosen.png"));
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    const std::vector<CardRow> cards = Cards();
    EXPECT_EQ(cards.size(), 4u);  // the seaside card and the city card, each Bob's and Ann's copy
    for (const CardRow& c : cards) EXPECT_EQ(c.destName, "Bob");
}

// The lists of users take Enter and have an OK, as a double click chooses
// (postcards-addressee.replay's way, after postcards.replay): Ann is picked
// in the passport's list with a click and OK, Bob in SEND TO's with a click
// and Enter, and the card goes to Bob.
TEST_F(PostcardsPage, EnterOrOkChoosesTheNameClickedInTheListsOfUsers) {
    Run("postcards.replay");
    const pwtools::LoginControl& ok = pwtools::kUserListOk;
    const std::string okClick = "click " + std::to_string(pwtools::kUserListPopup.left + (ok.left + ok.right) / 2) +
                                " " +
                                std::to_string(pwtest::kShotCaption + pwtools::kUserListPopup.top + (ok.top + ok.bottom) / 2);
    const std::size_t before = Out().size();
    ASSERT_EQ(RunSample(Replay("choose.replay", "wait 3500\nclick 120 425\nwait 800\nclick 300 150\nwait 300\n" +
                                                    okClick +
                                                    "\nwait 800\nclick 520 425\nwait 4000\nclick 289 364\n"
                                                    "wait 2000\nclick 540 300\nwait 2500\nclick 395 370\nwait 800\n"
                                                    "click 300 160\nwait 300\nkey RETURN\nwait 500\ntype See you\n"
                                                    "click 170 364\ntype Ann\nwait 300\nclick 140 452\nwait 2000\nquit\n"),
                        "--debug=pages,script", "/start=2"),
              0)
        << Out();
    const std::string out = Out().substr(before);
    EXPECT_TRUE(InOrder(out, {"open page 210", "change to page 344", "open page 345", "navigation command 4",
                              "change to page 340"}))
        << out;
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    const std::vector<CardRow> cards = Cards();
    EXPECT_EQ(cards.size(), 4u);  // the seaside card and the city card, each Bob's and Ann's copy
    for (const CardRow& c : cards) EXPECT_EQ(c.destName, "Bob");
}

// With one user there is nobody to send a card to (tools/sample/postcards-
// alone.replay): CHOOSE WHO and SEND are greyed, a note says why, and a
// name typed into TO sends nothing.
TEST_F(PostcardsPage, WithNobodyElseACardCannotBeSentAndANoteSaysSo) {
    const std::string out = Run("postcards-alone.replay");
    EXPECT_TRUE(InOrder(out, {"change to page 340", "open page 341", "change to page 344"})) << out;
    EXPECT_EQ(out.find("navigation command 4"), std::string::npos) << out;
    const std::vector<std::uint8_t> rear = pwtest::ShotPixels(dir_ / "alone-rear.png");
    ASSERT_EQ(rear.size(), 640u * 480u * 3u);
    const std::array<std::uint8_t, 3> grey{153, 153, 153};
    const std::array<std::uint8_t, 3> noteInk{204, 0, 0};
    const int caption = pwtest::kShotCaption;
    EXPECT_EQ(PixelAt(rear, pwtools::kPostcardSend.left + 10, caption + pwtools::kPostcardSend.top + 10), grey);
    EXPECT_EQ(PixelAt(rear, pwtools::kPostcardChooser.left + 3, caption + pwtools::kPostcardChooser.top + 3), grey);
    EXPECT_EQ(PixelAt(rear, pwtools::kPostcardNote.left, caption + pwtools::kPostcardNote.top), noteInk);
    if (!pwtest::HaveDbfRead()) GTEST_SKIP() << "/usr/bin/python3 with dbfread is missing";
    EXPECT_TRUE(Cards().empty());
}

// Bob reads his card and goes back to his board once, then three times:
// the pinned cards' pictures and the sender's mark are given back each time,
// so both runs end holding no bitmap.
TEST_F(PostcardsPage, ReadingACardAgainAndAgainLeavesNoPictureBehind) {
    Run("postcards.replay");
    auto bitmapsLeft = [this](int readings) {
        std::string text =
            "wait 3500\nclick 120 425\nwait 800\ndblclick 300 170\nwait 800\nclick 520 425\nwait 4000\n"
            "click 289 364\nwait 2000\n";
        for (int i = 0; i < readings; ++i) text += "click 230 400\nwait 2000\nclick 500 452\nwait 1500\n";
        text += "quit\n";
        const std::size_t before = Out().size();
        EXPECT_EQ(RunSample(Replay("read" + std::to_string(readings) + ".replay", text), "--debug=pages,graphics",
                            "/start=2"),
                  0);
        const std::string out = Out().substr(before);
        std::size_t boards = 0;
        for (std::size_t at = out.find("change to page 340"); at != std::string::npos;
             at = out.find("change to page 340", at + 1))
            ++boards;
        EXPECT_EQ(boards, static_cast<std::size_t>(readings) + 1) << out;
        const std::string tag = " bitmaps alive at the end";
        const std::size_t end = out.find(tag);
        if (end == std::string::npos) {
            ADD_FAILURE() << out;
            return -1;
        }
        const std::size_t start = out.rfind(' ', end - 1) + 1;
        return std::stoi(out.substr(start, end - start));
    };
    const int once = bitmapsLeft(1);
    const int thrice = bitmapsLeft(3);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(thrice, 0);
}

}  // namespace
