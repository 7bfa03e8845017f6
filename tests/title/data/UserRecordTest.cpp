// The logged-in user's record: a whole life of a user (create, play, save,
// start again, delete) and the record's own rules.
#include <algorithm>
#include <map>
#include <vector>

#include "UserTablesFixture.h"
#include "tests/support/FakeUserRecordHost.h"
#include "title/data/QMCUserRecord.h"

using namespace pwtest;

namespace {

// Script variables as plain maps; arrays of 21 elements (0..20); four pin
// slots, slot s showing line s % 5 + 1.
FakeUserRecordHost MakeHost() {
    FakeUserRecordHost host;
    host.elementCounts = {{QMCUserRecordHost::kMoviesSeen, 21},
                          {QMCUserRecordHost::kJourneyDone, 21},
                          {QMCUserRecordHost::kJourneyList, 21}};
    host.slotCount = 4;
    host.slotLine = [](std::int32_t slot) { return slot % 5 + 1; };
    return host;
}

struct Session {
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCStickersTable stickers;
    QMCJourneysTable journeys;
    QMCTreksTable treks;
    FakeUserRecordHost host = MakeHost();
    QMCUserRecord record{QMCUserTables{&users, &postcards, &stickers, &journeys, &treks}, host};
    bool Open() { return users.Open() && postcards.Open() && stickers.Open() && journeys.Open() && treks.Open(); }
};

std::int32_t NewUser(Session& s, const char* name) {
    QMCUserRow row;
    row.name = name;
    row.trekNum = 1;
    const std::int32_t id = s.users.AddUser(row);
    if (id >= 0) s.treks.CreateTreks(id, 60);
    return id;
}

}  // namespace

TEST_F(UserTablesTest, AUsersWholeLifeSurvivesARestartAndDeleteLeavesNothing) {
    std::int32_t ann = -1;
    std::int32_t bob = -1;
    {
        Session s;
        ASSERT_TRUE(s.Open());
        ann = NewUser(s, "Ann");
        bob = NewUser(s, "Bob");
        ASSERT_GE(bob, 0);
        ASSERT_EQ(s.record.Load(ann), 1);
        EXPECT_EQ(s.host.currentPlace, -1);  // part 0: no place yet
        s.record.AddSticker(4);
        s.record.AddSticker(30);
        s.record.SlapSticker(4);
        s.host.arrays[QMCUserRecordHost::kMoviesSeen][2] = 1;
        s.host.arrays[QMCUserRecordHost::kMoviesSeen][9] = 1;  // past the two-digit field
        s.host.arrays[QMCUserRecordHost::kJourneyList][1] = 7;
        s.host.arrays[QMCUserRecordHost::kJourneyList][2] = 3;
        s.host.numbers[QMCUserRecordHost::kJourneyCount] = 2;
        s.record.NextTrekPart();
        s.record.SetAge("nine");
        ASSERT_EQ(s.record.SendPostcard(bob, "Bob", 12, {"hi", "", "", "", ""}, "Ann", {"1 Lane", "", ""}), 1);
        ASSERT_EQ(s.record.Save(), 1);
    }
    {
        // Started again: everything is there.
        Session s;
        ASSERT_TRUE(s.Open());
        ASSERT_EQ(s.record.Load(ann), 1);
        EXPECT_EQ(s.record.GetRow().age, "nine");
        EXPECT_EQ(s.record.GetTrekPart(), 1);
        EXPECT_EQ(s.record.IsStickerSlappedOn(4), 1);
        EXPECT_EQ(s.record.HasSticker(30), 1);
        EXPECT_EQ(s.record.HasSticker(5), 0);
        EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kMoviesSeen][2], 1);
        EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kMoviesSeen][9], 1);
        EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kMoviesSeen][1], 0);
        EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kJourneyDone][7], 1);
        EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kJourneyList][2], 3);
        EXPECT_EQ(s.host.numbers[QMCUserRecordHost::kJourneyCount], 2);
        ASSERT_EQ(s.record.GetPostcardList().size(), 1u);
        EXPECT_EQ(s.record.GetPostcardList()[0].card.destName, "Bob");

        // The card Bob was sent waits with his new-post flag and gets a
        // slot when he logs in.
        ASSERT_EQ(s.users.FindUser(bob), 1);
        EXPECT_EQ(s.users.GetNewPost(), 1);
        ASSERT_EQ(s.record.Load(bob), 1);
        ASSERT_EQ(s.record.GetPostcardList().size(), 1u);
        const QMCPostcardRow& got = s.record.GetPostcardList()[0].card;
        EXPECT_GE(got.position, 0);
        EXPECT_LT(got.position, 4);
        EXPECT_EQ(got.attitude, got.position % 5 + 1);
        EXPECT_EQ(got.fromId, ann);
        // Loading Bob saved Ann; Ann's journeys stay hers.
        EXPECT_EQ(s.host.numbers[QMCUserRecordHost::kJourneyCount], 0);

        ASSERT_EQ(s.users.DeleteUser(ann, &s.postcards, &s.stickers, &s.journeys, &s.treks), 1);
        for (QMCUserTable* t : std::initializer_list<QMCUserTable*>{&s.users, &s.postcards, &s.stickers, &s.journeys,
                                                                     &s.treks})
            EXPECT_EQ(t->CountUserRows(ann), 0) << t->GetFileName();
        EXPECT_EQ(s.treks.CountUserRows(bob), 5);
    }
    // Read by a tool nobody here wrote: no row of Ann's in any table.
    if (!HavePythonModule("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
    const char* script =
        "import sys, dbfread\n"
        "print(sum(1 for r in dbfread.DBF(sys.argv[1]) if r.get('USERID') == int(sys.argv[2])))\n";
    for (const char* file : {QMCUsersTable::kFileName, QMCPostcardsTable::kFileName, QMCStickersTable::kFileName,
                             QMCJourneysTable::kFileName, QMCTreksTable::kFileName}) {
        EXPECT_EQ(Python(script, {DataPath(file), std::to_string(ann)}), std::vector<std::string>{"0"}) << file;
    }
}

TEST_F(UserTablesTest, RecordRules) {
    Session s;
    ASSERT_TRUE(s.Open());
    // Nothing loaded: nothing saved; a missing user is not loaded.
    EXPECT_EQ(s.record.Save(), 0);
    EXPECT_EQ(s.record.Load(77), 0);
    EXPECT_EQ(s.users.GetRecordCount(), 0);

    const std::int32_t id = NewUser(s, "Cy");
    ASSERT_EQ(s.users.SetMovieSeen(id, 5), 1);
    ASSERT_EQ(s.record.Load(id), 1);
    for (std::int32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kMoviesSeen][n], n == 1 || n == 3 ? 1 : 0) << n;

    // Parts 0..9 go on and flag the part done; part 10 goes to the next trek.
    s.record.SetTrekPart(9);
    s.host.numbers[QMCUserRecordHost::kTrekPartDone] = 0;
    s.record.NextTrekPart();
    EXPECT_EQ(s.record.GetTrekPart(), 10);
    EXPECT_EQ(s.host.numbers[QMCUserRecordHost::kTrekPartDone], 1);
    s.host.numbers[QMCUserRecordHost::kTrekPartDone] = 0;
    s.record.NextTrekPart();
    EXPECT_EQ(s.record.GetTrekPart(), 0);
    EXPECT_EQ(s.record.GetTrekNum(), 2);
    EXPECT_EQ(s.host.numbers[QMCUserRecordHost::kTrekPartDone], 0);
    EXPECT_EQ(s.host.numbers[QMCUserRecordHost::kTrekNumber], 2);
    EXPECT_EQ(s.record.GetPreviousPlace(), s.record.GetCurrentPlace());

    // A card to oneself writes no recipient row but is kept, and the copy
    // is written at once.
    ASSERT_EQ(s.record.SendPostcard(id, "Cy", 1, {}, "Cy", {}), 1);
    EXPECT_EQ(s.postcards.CountUserRows(id), 1);
    EXPECT_EQ(s.record.GetPostcardList().size(), 1u);
    // With every slot taken a card goes on the oldest card's slot; the list
    // keeps ten.
    for (int n = 2; n <= 12; ++n) ASSERT_EQ(s.record.AddPostcard(n, "x", {}, "Cy", {}), 1);
    ASSERT_EQ(s.record.GetPostcardList().size(), 10u);
    EXPECT_EQ(s.record.GetPostcardList().front().card.cardId, 3);
    // A card added to a full list takes the place of the oldest card; the
    // places of the cards that stay do not move.
    std::vector<std::int32_t> places;
    for (const QMCPostcardRecord& r : s.record.GetPostcardList()) places.push_back(r.position);
    EXPECT_EQ(places, (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    ASSERT_EQ(s.record.Save(), 1);
    EXPECT_EQ(s.postcards.CountUserRows(id), 10);
    EXPECT_EQ(s.record.AddSticker(3), 1);
    EXPECT_EQ(s.record.AddSticker(3), 1);
    EXPECT_EQ(s.record.GetStickers().size(), 1u);
}

// Every movie bit the saved field holds comes back after a restart, the
// highest one (movie 32) included; movies past 32 are not kept.
TEST_F(UserTablesTest, EveryMovieSeenThatFitsSurvivesARestart) {
    struct Case {
        std::int32_t count;
        std::vector<std::int32_t> seen;
        std::vector<std::int32_t> kept;
    };
    const Case cases[] = {
        {32, {1, 7, 31, 32}, {1, 7, 31, 32}},
        {32, {32}, {32}},
        {40, {2, 32, 33, 40}, {2, 32}},
    };
    for (const Case& c : cases) {
        std::int32_t id = -1;
        {
            Session s;
            ASSERT_TRUE(s.Open());
            s.host.elementCounts[QMCUserRecordHost::kMoviesSeen] = c.count;
            id = NewUser(s, "Di");
            ASSERT_EQ(s.record.Load(id), 1);
            for (std::int32_t n : c.seen) s.host.arrays[QMCUserRecordHost::kMoviesSeen][n] = 1;
            ASSERT_EQ(s.record.Save(), 1);
        }
        Session s;
        ASSERT_TRUE(s.Open());
        s.host.elementCounts[QMCUserRecordHost::kMoviesSeen] = c.count;
        for (std::int32_t n = 1; n <= c.count; ++n) s.host.arrays[QMCUserRecordHost::kMoviesSeen][n] = 7;
        ASSERT_EQ(s.record.Load(id), 1);
        for (std::int32_t n = 1; n <= c.count; ++n) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), n) != c.kept.end();
            EXPECT_EQ(s.host.arrays[QMCUserRecordHost::kMoviesSeen][n], kept ? 1 : 0)
                << "count " << c.count << ", movie " << n;
        }
    }
}

// Each trek part reached is written at once: a program that ends without
// saving the user (it was stopped) still finds the part next time, and the
// users table holds it for any reader.
TEST_F(UserTablesTest, ATrekPartIsKeptWithoutASave) {
    std::int32_t id = -1;
    {
        Session s;
        ASSERT_TRUE(s.Open());
        id = NewUser(s, "Di");
        ASSERT_EQ(s.record.Load(id), 1);
        s.record.SetTrekSkill(2);
        s.record.NextTrekPart();
        s.record.NextTrekPart();
        EXPECT_EQ(s.record.GetTrekPart(), 2);
        EXPECT_GE(s.record.GetCurrentPlace(), 0);
    }
    {
        Session s;
        ASSERT_TRUE(s.Open());
        ASSERT_EQ(s.record.Load(id), 1);
        EXPECT_EQ(s.record.GetTrekPart(), 2);
        EXPECT_EQ(s.record.GetTrekNum(), 1);
        EXPECT_EQ(s.record.GetTrekSkill(), 2);
        EXPECT_EQ(s.host.currentPlace, s.treks.GetPlace(id, 1, 2));
        // Past part 10 the next trek starts, kept the same way.
        s.record.SetTrekPart(10);
        s.record.NextTrekPart();
    }
    {
        Session s;
        ASSERT_TRUE(s.Open());
        ASSERT_EQ(s.record.Load(id), 1);
        EXPECT_EQ(s.record.GetTrekPart(), 0);
        EXPECT_EQ(s.record.GetTrekNum(), 2);
    }
    if (!HavePythonModule("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
    const char* script =
        "import sys, dbfread\n"
        "r = [r for r in dbfread.DBF(sys.argv[1]) if r['USERID'] == int(sys.argv[2])][0]\n"
        "print(r['TREKNUM'], r['TREKPART'], r['TREKSKILL'])\n";
    EXPECT_EQ(Python(script, {DataPath(QMCUsersTable::kFileName), std::to_string(id)}),
              std::vector<std::string>{"2 0 2"});
}
