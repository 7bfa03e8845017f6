// A process killed (SIGKILL) at random moments while it saves a user leaves
// every table readable, with each user's rows as they were before or after
// one save, and the other users' rows untouched.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "UserTablesFixture.h"
#include "tests/dbase/DbfFaultRun.h"
#include "tests/support/FakeUserRecordHost.h"
#include "title/data/QMCUserSession.h"

using namespace pwtest;

namespace {

constexpr std::int32_t kSaved = 1;
constexpr std::int32_t kBystander = 2;

using Tables = FiveUserTables;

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

namespace {

// A change of the user tables under I/O faults: run once in a fresh data
// and settings folder made by `setup` to count its file steps, then once
// with each step failing in turn and once with the process ending at each;
// `check` reads the folder after each, with whether the change answered
// done. The change installs the fault (its session may be opened first).
struct StepRun {
    std::function<void(const std::string& dir)> setup;
    std::function<bool(const std::string& dir, StepFault& fault)> change;
    std::function<void(const std::string& dir, bool answer, bool end, const std::string& failed)> check;
};

// The number of steps the change took (its fault-free run is checked as
// well), or 0 when that run failed.
std::size_t RunEveryStep(const StepRun& run) {
    std::size_t steps = 0;
    {
        TempDir data, config;
        plat::SetUserConfigDirectory(config.Path().c_str());
        run.setup(data.Path());
        {
            StepFault count(0, false);
            if (!run.change(data.Path(), count)) return 0;
            steps = count.Count();
        }
        run.check(data.Path(), true, false, "no fault");
    }
    for (const bool end : {false, true}) {
        for (std::size_t step = 1; step <= steps; ++step) {
            SCOPED_TRACE((end ? "ended at step " : "failed step ") + std::to_string(step));
            TempDir data, config;
            plat::SetUserConfigDirectory(config.Path().c_str());
            run.setup(data.Path());
            bool answer = false;
            std::string failed;
            {
                StepFault fault(step, end);
                answer = run.change(data.Path(), fault);
                failed = fault.Failed();
            }
            run.check(data.Path(), answer, end, failed);
        }
    }
    plat::SetUserConfigDirectory(nullptr);
    return steps;
}

// What is left of a user in the tables of the folder: "whole" (every row
// the set-up gave them and their movie bits), "gone" (no users row),
// "gone, rows left" or how they are damaged.
std::string UserLeft(const std::string& dir, std::int32_t id) {
    Tables t;
    if (!t.users.OpenIn(dir) || !t.postcards.OpenIn(dir) || !t.stickers.OpenIn(dir) || !t.journeys.OpenIn(dir) ||
        !t.treks.OpenIn(dir))
        return "tables do not open";
    const std::int32_t rows = t.postcards.CountUserRows(id) + t.stickers.CountUserRows(id) +
                              t.journeys.CountUserRows(id) + t.treks.CountUserRows(id);
    QMCUserRow row;
    if (!t.users.ReadUser(id, row)) return rows == 0 && QMCReadExtraMovieBits(id) == 0 ? "gone" : "gone, rows left";
    if (row.movieSeen != 0x1FF) return "movies seen lost: " + std::to_string(row.movieSeen);
    if (t.postcards.CountUserRows(id) != 2 || t.stickers.CountUserRows(id) != 3 || t.journeys.CountUserRows(id) != 4 ||
        t.treks.CountUserRows(id) != QMCTreksTable::kTreks)
        return "rows lost";
    return "whole";
}

}  // namespace

// A user deleted under I/O faults: every file step of the delete fails in
// turn, or ends the process; the user is left whole or gone, a delete
// answered as done leaves nothing of theirs, and the other user stays whole.
TEST(UserTablesFaults, EveryStepOfADeleteLeavesTheUserWholeOrGone) {
    const auto setup = [](const std::string& dir) {
        Tables t;
        ASSERT_TRUE(t.users.OpenIn(dir) && t.postcards.OpenIn(dir) && t.stickers.OpenIn(dir) &&
                    t.journeys.OpenIn(dir) && t.treks.OpenIn(dir));
        for (std::int32_t id : {1, 2}) {
            QMCUserRow row;
            row.name = id == 1 ? "Ann" : "Bob";
            row.movieSeen = 0x1FF;  // movies past the sixth are kept beside the table
            ASSERT_TRUE(t.users.WriteUser(id, row));
            QMCPostcardRow card;
            card.messages[0] = "hello";
            ASSERT_TRUE(t.postcards.SavePostcards(id, {card, card}));
            ASSERT_TRUE(t.stickers.SaveStickers(id, {{1, 0}, {2, 1}, {3, 0}}));
            ASSERT_TRUE(t.journeys.SaveJourneys(id, {1, 2, 3, 4}));
            ASSERT_TRUE(t.treks.CreateTreks(id, 60));
        }
    };
    const auto remove = [](const std::string& dir, StepFault&) {
        Tables t;
        return t.users.OpenIn(dir) && t.postcards.OpenIn(dir) && t.stickers.OpenIn(dir) && t.journeys.OpenIn(dir) &&
               t.treks.OpenIn(dir) && t.users.DeleteUser(1, &t.postcards, &t.stickers, &t.journeys, &t.treks);
    };
    const auto check = [](const std::string& dir, bool answer, bool end, const std::string& failed) {
        const std::string left = UserLeft(dir, 1);
        if (answer && !end) {
            EXPECT_EQ(left, "gone") << failed;
        } else {
            EXPECT_TRUE(left == "whole" || left == "gone" || left == "gone, rows left") << left << " " << failed;
        }
        EXPECT_EQ(UserLeft(dir, 2), "whole") << failed;
    };
    const std::size_t steps = RunEveryStep({setup, remove, check});
    EXPECT_GT(steps, 4u);
}

// A user's rows rewritten under I/O faults (each file step failing in
// turn): the date goes with the rows, so a rewrite answered as done has its
// rows and today's date, and one answered as failed has neither.
TEST(UserTablesFaults, EveryStepOfARewriteDatesTheTableWithItsRows) {
    const auto setup = [](const std::string& dir) {
        {
            QMCUsersTable users;
            ASSERT_TRUE(users.OpenIn(dir));
            QMCUserRow row;
            row.name = "Ann";
            ASSERT_TRUE(users.WriteUser(0, row));
            ASSERT_TRUE(users.WriteUser(1, row));
        }
        Bytes file = ReadFile(dir + "/users.dbf");
        file[1] = 99;  // 1999-05-07
        file[2] = 4;
        file[3] = 7;
        WriteFile(dir + "/users.dbf", file);
    };
    const auto rewrite = [](const std::string& dir) {
        QMCUsersTable users;
        return users.OpenIn(dir) && users.DeleteUserRows(0);
    };
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::string today = std::to_string(tm.tm_year) + "-" + std::to_string(tm.tm_mon) + "-" +
                              std::to_string(tm.tm_mday);
    const auto dateAndRows = [](const std::string& dir) {
        const Bytes file = ReadFile(dir + "/users.dbf");
        if (file.size() < 8) return std::string("short");
        return std::to_string(file[1]) + "-" + std::to_string(file[2]) + "-" + std::to_string(file[3]) + " " +
               std::to_string(EngineRows(dir + "/users.dbf").size());
    };
    TempDir config;
    plat::SetUserConfigDirectory(config.Path().c_str());
    std::size_t steps = 0;
    {
        TempDir data;
        setup(data.Path());
        StepFault count(0, false);
        ASSERT_TRUE(rewrite(data.Path()));
        steps = count.Count();
    }
    for (std::size_t step = 1; step <= steps; ++step) {
        SCOPED_TRACE("failed step " + std::to_string(step));
        TempDir data;
        setup(data.Path());
        bool answer = false;
        bool folderSync = false;
        std::string failed;
        {
            StepFault fault(step, false);
            answer = rewrite(data.Path());
            failed = fault.Failed();
            folderSync = fault.FailedFolderSync();
        }
        const std::string left = dateAndRows(data.Path());
        // A failed sync of the folder comes after the rename: the new file
        // may stand, though the rewrite is answered as failed.
        if (!answer && folderSync && left == today + " 1") continue;
        EXPECT_EQ(left, answer ? today + " 1" : std::string("99-4-7 2")) << failed;
    }
    plat::SetUserConfigDirectory(nullptr);
}

// A new user made under I/O faults: each file step of the making (their
// treks, their row, the id counter) fails in turn, or the process ends
// there, then the next run starts. A user answered as made is whole at
// once; otherwise the user is whole or not made at all, and a user not made
// uses up no id. (A process that ended between their treks and their row
// left treks of nobody, and one that ended after the id counter used up an
// id.)
TEST(UserTablesFaults, ANewUserCutShortAtAnyStepIsWholeOrNotMade) {
    FakeUserRecordHost host;
    host.placeCount = 60;
    const auto named = [](const char* name) {
        QMCUserRow row;
        row.name = name;
        row.trekNum = 1;
        return row;
    };
    const auto setup = [&](const std::string& dir) {
        QMCUserSession s;
        ASSERT_EQ(s.Open(host, dir.c_str()), 1);
        ASSERT_EQ(s.AddUser(named("Ann")), 0);
    };
    // Makes Dan in a session opened before the faults begin (the steps of
    // its close count too); the answer.
    const auto make = [&](const std::string& dir, StepFault& fault) {
        plat::SetFileStepHook(nullptr);
        QMCUserSession s;
        if (s.Open(host, dir.c_str()) == 0) return false;
        plat::SetFileStepHook(&fault);
        return s.AddUser(named("Dan")) >= 0;
    };
    // "whole", "none" (no Dan anywhere), "treks without a user" or what is
    // wrong.
    const auto left = [&](const std::string& dir) -> std::string {
        QMCUserSession s;
        if (s.Open(host, dir.c_str()) == 0) return "tables do not open";
        std::vector<bool> users(1000, false);
        std::vector<bool> treks(1000, false);
        s.GetUsersTable().MarkUserIds(users);
        s.GetTreksTable().MarkUserIds(treks);
        for (std::size_t id = 0; id < users.size(); ++id)
            if (treks[id] && !users[id]) return "treks without a user";
        const std::int32_t id = s.GetUsersTable().FindUserByName("Dan");
        if (id < 0) return "none";
        const std::int32_t count = s.GetTreksTable().CountUserRows(id);
        return count == QMCTreksTable::kTreks ? "whole" : std::to_string(count) + " treks";
    };
    std::set<std::string> seen;
    const auto check = [&](const std::string& dir, bool answer, bool end, const std::string& failed) {
        // The start of the next run finishes or removes what the change
        // left: Dan is whole or not made, never his treks without him.
        const std::string before = left(dir);
        seen.insert(before);
        if (answer && !end) {
            EXPECT_EQ(before, "whole") << failed;
        } else {
            EXPECT_TRUE(before == "whole" || before == "none") << before << " " << failed;
        }
        // A Dan not made used up no id: the next new user takes it.
        {
            QMCUserSession s;
            ASSERT_EQ(s.Open(host, dir.c_str()), 1);
            EXPECT_EQ(s.AddUser(named("Eve")), before == "whole" ? 2 : 1) << failed;
        }
        const std::string after = left(dir);
        EXPECT_EQ(after, before) << failed;
    };
    const std::size_t steps = RunEveryStep({setup, make, check});
    EXPECT_GT(steps, 4u);
    // The process ended before the change was made at some step, and after
    // it at another.
    EXPECT_EQ(seen.count("none"), 1u);
    EXPECT_EQ(seen.count("whole"), 1u);
}