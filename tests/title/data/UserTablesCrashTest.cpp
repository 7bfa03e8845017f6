// A process killed (SIGKILL) at random moments while it saves a user leaves
// every table readable, with each user's rows as they were before or after
// one save, and the other users' rows untouched.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "UserTablesFixture.h"
#include "tests/dbase/DbfFaultRun.h"

using namespace pwtest;

namespace {

constexpr std::int32_t kSaved = 1;
constexpr std::int32_t kBystander = 2;

struct Tables {
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCStickersTable stickers;
    QMCJourneysTable journeys;
    QMCTreksTable treks;
    bool Open() { return users.Open() && postcards.Open() && stickers.Open() && journeys.Open() && treks.Open(); }
};

QMCUserRow RowOf(const char* name, int generation) {
    QMCUserRow row;
    row.name = name;
    row.age = "gen " + std::to_string(generation);
    row.trekPart = generation % 11;
    row.movieSeen = generation % 2 ? 0x1FF : 0x3;
    return row;
}

// One save of the user, every table derived from the generation so that a
// reader can tell a whole save from a mixed one.
bool SaveGeneration(Tables& t, std::int32_t id, int g) {
    bool ok = t.users.WriteUser(id, RowOf(id == kSaved ? "Saved" : "Bystander", g)) != 0;
    std::vector<QMCStickerRow> stickers(std::size_t(g % 30 % 5 + 1), QMCStickerRow{g % 30, g % 2});
    ok = t.stickers.SaveStickers(id, stickers) && ok;
    std::vector<std::int32_t> journeys(std::size_t(g % 50 % 19 + 1), g % 50);
    ok = t.journeys.SaveJourneys(id, journeys) && ok;
    QMCPostcardRow card;
    card.cardId = g % 50;
    card.messages[0] = "generation";
    ok = t.postcards.SavePostcards(id, std::vector<QMCPostcardRow>(std::size_t(card.cardId % 10 + 1), card)) && ok;
    ok = t.treks.CreateTreks(id, 60) && ok;
    return ok;
}

// Checks that the user's rows are those of one whole save; "" when they are.
std::string CheckUser(Tables& t, std::int32_t id, bool mustBeFirst) {
    QMCUserRow row;
    if (!t.users.ReadUser(id, row)) return "users row missing";
    if (row.age.rfind("gen ", 0) != 0) return "users row damaged: " + row.age;
    const int g = std::stoi(row.age.substr(4));
    if (mustBeFirst && g != 0) return "bystander changed";
    if (row.trekPart != g % 11) return "users row mixed";

    std::vector<QMCStickerRow> stickers;
    if (!t.stickers.LoadStickers(id, stickers) || stickers.empty()) return "stickers missing";
    for (const QMCStickerRow& s : stickers)
        if (s.stickerId != stickers[0].stickerId) return "stickers mixed";
    if (int(stickers.size()) != stickers[0].stickerId % 5 + 1) return "sticker rows half saved";

    std::vector<std::int32_t> journeys;
    if (!t.journeys.LoadJourneys(id, journeys) || journeys.empty()) return "journeys missing";
    for (std::int32_t j : journeys)
        if (j != journeys[0]) return "journeys mixed";
    if (int(journeys.size()) != journeys[0] % 19 + 1) return "journey rows half saved";

    std::vector<QMCPostcardRow> cards;
    if (!t.postcards.LoadPostcards(id, cards) || cards.empty()) return "postcards missing";
    for (const QMCPostcardRow& c : cards)
        if (c.cardId != cards[0].cardId || c.messages[0] != "generation") return "postcards mixed";
    if (int(cards.size()) != cards[0].cardId % 10 + 1) return "postcard rows half saved";

    if (t.treks.CountUserRows(id) != QMCTreksTable::kTreks) return "trek rows half saved";
    for (int trek = 1; trek <= QMCTreksTable::kTreks; ++trek) {
        std::set<std::int32_t> faces;
        for (int n = 1; n <= QMCTreksTable::kParts; ++n) faces.insert(t.treks.GetFace(id, trek, n));
        if (faces.size() != std::size_t(QMCTreksTable::kParts) || *faces.begin() != 1) return "trek faces mixed";
    }
    return "";
}

}  // namespace

TEST_F(UserTablesTest, KilledWhileSavingLeavesWholeSaves) {
    {
        Tables t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(SaveGeneration(t, kBystander, 0));
        ASSERT_TRUE(SaveGeneration(t, kSaved, 0));
    }
    std::mt19937 random(20261210);
    std::set<int> generationsSeen;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // The child says when its first save is done, so that every kill
        // lands among saves however slowly a loaded machine starts it.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            Tables t;
            if (!t.Open()) ::_exit(2);
            for (int g = 1 + round * 1000;; ++g) {
                if (!SaveGeneration(t, kSaved, g)) ::_exit(3);
                if (g == 1 + round * 1000 && (::write(ready[1], "s", 1) != 1 || ::close(ready[1]) != 0)) ::_exit(4);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (!started) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            FAIL() << "the saving process ended before its first save";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000 + 1000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself: " << status;

        Tables t;
        ASSERT_TRUE(t.Open());
        EXPECT_EQ(CheckUser(t, kSaved, false), "");
        EXPECT_EQ(CheckUser(t, kBystander, true), "");
        QMCUserRow row;
        if (t.users.ReadUser(kSaved, row)) generationsSeen.insert(std::stoi(row.age.substr(4)));
    }
    // The kills came at different moments of the saving.
    EXPECT_GT(generationsSeen.size(), 10u);
}

// The user-row-set replace under I/O faults: every file step of a save of
// one user's rows (the table's opening included) fails in turn, or ends the
// process; the answer and the table afterwards agree.
TEST(UserTablesFaults, EveryStepOfAReplace) {
    auto stickers = [](std::int32_t first, int count) {
        std::vector<QMCStickerRow> rows;
        for (int i = 0; i < count; ++i) rows.push_back(QMCStickerRow{first + i, i % 2});
        return rows;
    };
    FaultRun run;
    run.setup = [&](const std::string& dir) {
        QMCStickersTable table;
        if (!table.OpenIn(dir)) return;
        table.SaveStickers(1, stickers(1, 3));
        table.SaveStickers(2, stickers(10, 2));
    };
    run.change = [&](const std::string& dir) {
        QMCStickersTable table;
        return table.OpenIn(dir) && table.SaveStickers(1, stickers(20, 4));
    };
    run.tables = {"stickers.dbf"};
    FaultRunner runner;
    runner.Run(run, "replace");

    // A user saved again: their row deleted and appended as the last in one
    // replace, so no step leaves the table without them. (The movie bits
    // go to a settings file in a folder of its own.)
    TempDir config;
    plat::SetUserConfigDirectory(config.Path().c_str());
    auto user = [](const char* name, const char* age) {
        QMCUserRow row;
        row.name = name;
        row.age = age;
        row.movieSeen = 3;
        return row;
    };
    FaultRun rewrite;
    rewrite.setup = [&](const std::string& dir) {
        QMCUsersTable table;
        if (!table.OpenIn(dir)) return;
        table.WriteUser(1, user("Ann", "9"));
        table.WriteUser(2, user("Bob", "12"));
    };
    rewrite.change = [&](const std::string& dir) {
        QMCUsersTable table;
        return table.OpenIn(dir) && table.WriteUser(1, user("Ann", "10"));
    };
    rewrite.tables = {"users.dbf"};
    runner.Run(rewrite, "user saved again");
    plat::SetUserConfigDirectory(nullptr);
    runner.CrossRead();
}
