// The five user tables: their layout as outside readers see it, the id
// counter, per-user rows and deleting a user.
#include <algorithm>
#include <ctime>
#include <set>

#include "UserTablesFixture.h"

using namespace pwtest;

namespace {

// dbfread's view: "header record" lengths, the field list, then one line a
// record with the values as Python shows them.
const char* kDbfReadScript =
    "import sys, dbfread\n"
    "t = dbfread.DBF(sys.argv[1])\n"
    "print(t.header.headerlen, t.header.recordlen)\n"
    "print('|'.join('%s:%s%d' % (f.name, f.type, f.length) for f in t.fields))\n"
    "for r in t:\n"
    "    print('|'.join(repr(v) for v in r.values()))\n";

QMCUserRow Ann() {
    QMCUserRow row;
    row.name = "Ann";
    row.photoId = 7;
    row.age = "nine";
    row.address1 = "1 High St";
    row.address2 = "Town";
    row.address3 = "Shire";
    row.seenRosette = 1;
    row.newPost = 0;
    row.journeyDate = "Monday";
    row.movieSeen = 5;
    row.trekNum = 2;
    row.trekPart = 10;
    row.trekSkill = 1;
    return row;
}

// A new users table with Ann added twice (ids 0 and 1).
void AddAnnTwice() {
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    ASSERT_EQ(users.AddUser(Ann()), 0);
    ASSERT_EQ(users.AddUser(Ann()), 1);
}

}  // namespace

// Each table is created with its spec; outside readers see the lengths and
// fields the stored files have always had.
TEST_F(UserTablesTest, TablesHaveTheirLayoutForOutsideReaders) {
    if (!HavePythonModule("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCStickersTable stickers;
    QMCJourneysTable journeys;
    QMCTreksTable treks;
    const struct {
        QMCUserTable* table;
        const char* lengths;
    } cases[] = {{&users, "481 156"},
                 {&postcards, "513 213"},
                 {&stickers, "129 7"},
                 {&journeys, "97 6"},
                 {&treks, "737 46"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table->GetFileName());
        ASSERT_EQ(c.table->Open(), 1);
        EXPECT_EQ(c.table->GetRecordCount(), 0);
        const std::vector<std::string> out = Python(kDbfReadScript, {DataPath(c.table->GetFileName())});
        ASSERT_GE(out.size(), 2u) << (out.empty() ? "" : out[0]);
        EXPECT_EQ(out[0], c.lengths);
        std::string spec = c.table->GetSpec();
        EXPECT_EQ(out[1], spec);
    }
}

TEST_F(UserTablesTest, RowsReadBackByDbfReadAndDbfDump) {
    if (!HavePythonModule("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCTreksTable treks;
    ASSERT_EQ(users.Open() && postcards.Open() && treks.Open(), 1);
    ASSERT_EQ(users.WriteUser(12, Ann()), 1);
    QMCPostcardRow card;
    card.cardId = 3;
    card.fromId = 12;
    card.messages = {"Hello", "from", "the", "sea", "!"};
    card.attitude = -1;
    card.position = -1;
    card.fromName = "Ann";
    card.addresses = {"a", "b", "c"};
    card.destName = "Bob";
    ASSERT_EQ(postcards.WritePostcard(40, card), 1);
    QMCTreksTable::Route places {0, 1, 2, 3, 4, 5, 6, 7, 8, 99};
    QMCTreksTable::Route faces {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(treks.WriteTrek(12, 4, places, faces), 1);

    std::vector<std::string> out = Python(kDbfReadScript, {DataPath("users.dbf")});
    ASSERT_EQ(out.size(), 3u) << out[0];
    EXPECT_EQ(out[2], "12|'Ann'|7|'nine'|'1 High St'|'Town'|'Shire'|1|0|'Monday'|5|2|10|1");
    out = Python(kDbfReadScript, {DataPath("pcards.dbf")});
    ASSERT_EQ(out.size(), 3u) << out[0];
    EXPECT_EQ(out[2], "40|3|12|'Hello'|'from'|'the'|'sea'|'!'|-1|-1|'Ann'|'a'|'b'|'c'|'Bob'");
    out = Python(kDbfReadScript, {DataPath("treks.dbf")});
    ASSERT_EQ(out.size(), 3u) << out[0];
    EXPECT_EQ(out[2], "12|4|0|1|2|3|4|5|6|7|8|99|10|9|8|7|6|5|4|3|2|1");

    if (::access("/usr/bin/dbfdump", X_OK) != 0) GTEST_SKIP() << "dbfdump (shapelib) is not installed";
    std::string dump;
    ASSERT_EQ(RunCommand("/usr/bin/dbfdump -m " + Quote(DataPath("users.dbf")), &dump), 0) << dump;
    EXPECT_NE(dump.find("Ann"), std::string::npos) << dump;
    EXPECT_NE(dump.find("1 High St"), std::string::npos) << dump;
}

// Tables written by shapelib's tools and by Python's dbf package open in the
// title with their rows.
TEST_F(UserTablesTest, TablesMadeByOtherToolsAreRead) {
    std::filesystem::create_directories(m_Dir / "data");
    bool any = false;
    if (::access("/usr/bin/dbfcreate", X_OK) == 0 && ::access("/usr/bin/dbfadd", X_OK) == 0) {
        any = true;
        const std::string path = DataPath("stickers");
        ASSERT_EQ(RunCommand("/usr/bin/dbfcreate " + Quote(path) + " -n USERID 3 0 -n STICKERID 2 0 -n SLAPPEDON 1 0"), 0);
        ASSERT_EQ(RunCommand("/usr/bin/dbfadd " + Quote(path + ".dbf") + " 5 12 1"), 0);
        ASSERT_EQ(RunCommand("/usr/bin/dbfadd " + Quote(path + ".dbf") + " 6 3 0"), 0);
        ASSERT_EQ(RunCommand("/usr/bin/dbfadd " + Quote(path + ".dbf") + " 5 29 0"), 0);
        QMCStickersTable stickers;
        ASSERT_EQ(stickers.Open(), 1);
        std::vector<QMCStickerRow> rows;
        ASSERT_TRUE(stickers.LoadStickers(5, rows));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].stickerId, 12);
        EXPECT_EQ(rows[0].slappedOn, 1);
        EXPECT_EQ(rows[1].stickerId, 29);
    }
    if (HavePythonModule("dbf")) {
        any = true;
        const std::vector<std::string> out = Python(
            "import sys, dbf\n"
            "t = dbf.Table(sys.argv[1], 'USERID N(3,0); JOURNEYID N(2,0)', dbf_type='db3')\n"
            "t.open(dbf.READ_WRITE)\n"
            "for j in (4, 9, 17):\n"
            "    t.append((8, j))\n"
            "t.append((9, 1))\n"
            "t.close()\n"
            "print('made')\n",
            {DataPath("journeys.dbf")});
        ASSERT_EQ(out, std::vector<std::string>{"made"});
        QMCJourneysTable journeys;
        ASSERT_EQ(journeys.Open(), 1);
        std::vector<std::int32_t> ids;
        ASSERT_TRUE(journeys.LoadJourneys(8, ids));
        EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 9, 17}));
    }
    if (!any) GTEST_SKIP() << "neither shapelib's tools nor python3-dbf is installed";
}

TEST_F(UserTablesTest, NewIdCountsFromTheSettingsFileThenReusesFreeIds) {
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    EXPECT_EQ(users.NewID(), 0);
    EXPECT_NE(SettingsText().find("NewID=1"), std::string::npos) << SettingsText();
    EXPECT_EQ(users.AddUser(Ann()), 1);
    EXPECT_EQ(users.GetRecordCount(), 1);

    ASSERT_TRUE(plat::WritePrivateProfileStringA("Directory", "NewID", "999", "pw32.ini"));
    EXPECT_EQ(users.AddUser(Ann()), 999);
    // The counter has passed the last id USERID holds: the lowest id no
    // user has is taken, and after it the next free one.
    EXPECT_NE(SettingsText().find("NewID=1000"), std::string::npos);
    EXPECT_EQ(users.AddUser(Ann()), 0);
    EXPECT_EQ(users.AddUser(Ann()), 2);
    // A counter set back (a lost settings file) never hands out an id in use.
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Directory", "NewID", "0", "pw32.ini"));
    EXPECT_EQ(users.AddUser(Ann()), 3);
    EXPECT_EQ(users.GetRecordCount(), 5);
    // An id past the field is never written as some other user's.
    EXPECT_EQ(users.WriteUser(1000, Ann()), 0);
    EXPECT_EQ(users.WriteUser(-3, Ann()), 0);
    EXPECT_EQ(users.GetRecordCount(), 5);
}

// A table whose rows are rewritten whole (a user's rows replaced or
// deleted) is dated today like any other change.
TEST_F(UserTablesTest, RewritingAUsersRowsDatesTheTable) {
    ASSERT_NO_FATAL_FAILURE(AddAnnTwice());
    std::string file;
    ASSERT_EQ(plat::ReadWholeFile(DataPath("users.dbf"), &file, 1u << 20), 1);
    file[1] = 99;  // 1999-05-07
    file[2] = 4;
    file[3] = 7;
    ASSERT_TRUE(plat::ReplaceFileAtomically(DataPath("users.dbf"), file));
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    ASSERT_EQ(users.DeleteUserRows(0), 1);
    EXPECT_EQ(users.GetRecordCount(), 1);
    ASSERT_EQ(plat::ReadWholeFile(DataPath("users.dbf"), &file, 1u << 20), 1);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(static_cast<std::uint8_t>(file[1]), tm.tm_year);
    EXPECT_EQ(static_cast<std::uint8_t>(file[2]), tm.tm_mon);
    EXPECT_EQ(static_cast<std::uint8_t>(file[3]), tm.tm_mday);
}

TEST_F(UserTablesTest, NoNewIdWhenEveryIdIsAUsers) {
    {
        QMCUsersTable users;
        ASSERT_EQ(users.Open(), 1);
        ASSERT_EQ(users.AddUser(Ann()), 0);
    }
    // A table of 1000 users, ids 0 to 999, made from the one row.
    std::string file;
    ASSERT_EQ(plat::ReadWholeFile(DataPath("users.dbf"), &file, 1u << 20), 1);
    const std::size_t header = 481, length = 156;
    ASSERT_EQ(file.size(), header + length + 1);
    const std::string row = file.substr(header, length);
    std::string table = file.substr(0, header);
    for (int id = 0; id <= 999; ++id) {
        std::string r = row;
        char digits[4];
        std::snprintf(digits, sizeof digits, "%3d", id);
        r.replace(1, 3, digits);
        table += r;
    }
    table += '\x1A';
    for (int b = 0; b < 4; ++b) table[4 + b] = static_cast<char>((1000 >> (8 * b)) & 0xFF);
    ASSERT_TRUE(plat::ReplaceFileAtomically(DataPath("users.dbf"), table));
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Directory", "NewID", "17", "pw32.ini"));
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    ASSERT_EQ(users.GetRecordCount(), 1000);
    EXPECT_EQ(users.NewID(), -1);
    EXPECT_EQ(users.AddUser(Ann()), -1);
    EXPECT_EQ(users.GetRecordCount(), 1000);
    EXPECT_NE(SettingsText().find("NewID=17"), std::string::npos) << "the counter left where it is";
}

TEST_F(UserTablesTest, WriteUserReplacesAndFieldsReadBack) {
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    ASSERT_EQ(users.WriteUser(3, Ann()), 1);
    QMCUserRow bob = Ann();
    bob.name = "bob";
    ASSERT_EQ(users.WriteUser(4, bob), 1);
    QMCUserRow changed = Ann();
    changed.age = "ten";
    ASSERT_EQ(users.WriteUser(3, changed), 1);
    EXPECT_EQ(users.GetRecordCount(), 2);
    ASSERT_EQ(users.FindUser(3), 1);
    EXPECT_EQ(users.GetAge(), "ten");
    EXPECT_EQ(users.GetTrekPart(), 10);
    EXPECT_EQ(users.FindUserByName("BOB"), 4);
    EXPECT_EQ(users.FindUserByName("Carol"), -1);
    EXPECT_EQ(users.SetNewPost(4, 1), 1);
    EXPECT_EQ(users.SetNewPost(5, 1), 0);
    ASSERT_EQ(users.FindUser(4), 1);
    EXPECT_EQ(users.GetNewPost(), 1);
    EXPECT_EQ(users.GetUserNames(), (std::vector<std::string>{"Ann", "bob"}));
    // A rewritten user's row is deleted and appended: the last row is the
    // user saved last.
    EXPECT_EQ(users.GetFirstName(), "bob");
    EXPECT_EQ(users.GetLastName(), "Ann");
    ASSERT_EQ(users.WriteUser(4, bob), 1);
    EXPECT_EQ(users.GetFirstName(), "Ann");
    EXPECT_EQ(users.GetLastName(), "bob");
    EXPECT_EQ(users.GetRecordCount(), 2);
}

// MOVIESEEN holds two digits; the bits beyond them are kept beside the
// table and read back with it.
TEST_F(UserTablesTest, MovieBitsPastTheFieldAreKept) {
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    for (std::int32_t bits : {0, 5, 63, 64, 0x5A5, 0x3FFFF}) {
        SCOPED_TRACE(bits);
        QMCUserRow row = Ann();
        row.movieSeen = bits;
        ASSERT_EQ(users.WriteUser(2, row), 1);
        QMCUsersTable reopened;
        ASSERT_EQ(reopened.Open(), 1);
        QMCUserRow back;
        ASSERT_EQ(reopened.ReadUser(2, back), 1);
        EXPECT_EQ(back.movieSeen, bits);
        std::int32_t field = -1;
        reopened.GetRecord()->GetInt(QMCUsersTable::kMovieSeen, field);
        EXPECT_LE(field, 99);
    }
    ASSERT_EQ(users.SetMovieSeen(2, 0x100), 1);
    ASSERT_EQ(users.FindUser(2), 1);
    EXPECT_EQ(users.GetMovieSeen(), 0x100);
}

// Deleting a user removes every row of theirs from all five tables (the
// journeys too), even when some table holds none, and leaves the others.
TEST_F(UserTablesTest, DeleteUserLeavesNoRowInAnyTable) {
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCStickersTable stickers;
    QMCJourneysTable journeys;
    QMCTreksTable treks;
    ASSERT_EQ(users.Open() && postcards.Open() && stickers.Open() && journeys.Open() && treks.Open(), 1);
    for (std::int32_t id : {1, 2}) {
        ASSERT_EQ(users.WriteUser(id, Ann()), 1);
        ASSERT_EQ(stickers.SaveStickers(id, {{1, 0}, {2, 1}}), 1);
        ASSERT_EQ(journeys.SaveJourneys(id, {3, 4, 5}), 1);
        ASSERT_EQ(treks.CreateTreks(id, 60), 1);
    }
    QMCPostcardRow card;
    ASSERT_EQ(postcards.WritePostcard(2, card), 1);
    // A user with no users row answers 0, and the steps stop there.
    ASSERT_EQ(users.DeleteUserRecord(1), 1);
    EXPECT_EQ(users.DeleteUser(1, &postcards, &stickers, &journeys, &treks), 0);
    EXPECT_EQ(stickers.CountUserRows(1), 2);
    // User 1 has no postcards: the other steps still run.
    ASSERT_EQ(users.WriteUser(1, Ann()), 1);
    EXPECT_EQ(users.DeleteUser(1, &postcards, &stickers, &journeys, &treks), 1);
    for (QMCUserTable* table : std::initializer_list<QMCUserTable*>{&users, &postcards, &stickers, &journeys, &treks}) {
        SCOPED_TRACE(table->GetFileName());
        EXPECT_EQ(table->CountUserRows(1), 0);
    }
    EXPECT_EQ(users.CountUserRows(2), 1);
    EXPECT_EQ(postcards.CountUserRows(2), 1);
    EXPECT_EQ(stickers.CountUserRows(2), 2);
    EXPECT_EQ(journeys.CountUserRows(2), 3);
    EXPECT_EQ(treks.CountUserRows(2), 5);
}

// A delete a table cannot take (here one that is not open) answers 0 and
// leaves the user whole. Rows that no users row owns (left by an older run,
// or by a users table lost) keep their id from new users, so nobody is
// given another's postcards or treks.
TEST_F(UserTablesTest, NoNewUserTakesAnIdThatStillHasRows) {
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCStickersTable stickers;
    QMCJourneysTable journeys;
    QMCTreksTable treks;
    ASSERT_EQ(users.Open() && postcards.Open() && stickers.Open() && journeys.Open() && treks.Open(), 1);
    users.SetRowTables({&postcards, &stickers, &journeys, &treks});
    ASSERT_EQ(users.AddUser(Ann()), 0);
    QMCPostcardRow card;
    ASSERT_EQ(postcards.WritePostcard(0, card), 1);
    ASSERT_EQ(stickers.SaveStickers(0, {{1, 0}}), 1);
    ASSERT_EQ(treks.CreateTreks(0, 60), 1);
    stickers.Close();
    EXPECT_EQ(users.DeleteUser(0, &postcards, &stickers, &journeys, &treks), 0);
    EXPECT_EQ(users.FindUser(0), 1) << "the user stays whole";
    EXPECT_EQ(postcards.CountUserRows(0), 1);
    EXPECT_EQ(treks.CountUserRows(0), 5);
    ASSERT_EQ(stickers.Open(), 1);
    EXPECT_EQ(users.DeleteUser(0, &postcards, &stickers, &journeys, &treks), 1);
    EXPECT_EQ(users.DeleteUser(0, &postcards, &stickers, &journeys, &treks), 0) << "no users row: nothing touched";
    EXPECT_EQ(users.AddUser(Ann()), 1);

    // Treks of id 2 and a postcard of id 3 with no users row.
    ASSERT_EQ(treks.CreateTreks(2, 60), 1);
    ASSERT_EQ(postcards.WritePostcard(3, card), 1);
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Directory", "NewID", "2", "pw32.ini"));
    EXPECT_EQ(users.AddUser(Ann()), 0) << "the lowest id with no rows anywhere";
    EXPECT_EQ(users.AddUser(Ann()), 4);
    EXPECT_EQ(users.GetRecordCount(), 3);
}

// A user keeps at most ten postcards, oldest dropped first, also when a
// damaged table holds more.
TEST_F(UserTablesTest, PostcardsAreTrimmedToTen) {
    QMCPostcardsTable postcards;
    ASSERT_EQ(postcards.Open(), 1);
    auto cardOf = [](int n) {
        QMCPostcardRow card;
        card.cardId = n;
        card.messages[0] = "card " + std::to_string(n);
        return card;
    };
    for (int n = 1; n <= 11; ++n) ASSERT_EQ(postcards.WritePostcard(6, cardOf(n)), 1);
    ASSERT_EQ(postcards.WritePostcard(7, cardOf(50)), 1);
    std::vector<QMCPostcardRow> cards;
    ASSERT_TRUE(postcards.LoadPostcards(6, cards));
    ASSERT_EQ(cards.size(), 10u);
    EXPECT_EQ(cards.front().cardId, 2);
    EXPECT_EQ(cards.back().cardId, 11);
    EXPECT_EQ(cards.back().messages[0], "card 11");

    // Twelve rows of one user, as another tool may leave them.
    std::vector<QMCTableRow> rows;
    ASSERT_TRUE(postcards.ReadUserRows(6, rows));
    rows.push_back(rows.front());
    rows.push_back(rows.front());
    ASSERT_EQ(postcards.ReplaceUserRows(6, rows), 1);
    EXPECT_EQ(postcards.CountUserRows(6), 12);
    ASSERT_EQ(postcards.WritePostcard(6, cardOf(12)), 1);
    ASSERT_TRUE(postcards.LoadPostcards(6, cards));
    ASSERT_EQ(cards.size(), 10u);
    EXPECT_EQ(cards.back().cardId, 12);
    EXPECT_EQ(postcards.CountUserRows(7), 1);
}

TEST_F(UserTablesTest, JourneyCountKeepsItsNineteenQuirk) {
    const struct {
        std::size_t rows;
        std::int32_t count;
    } cases[] = {{0, 0}, {1, 1}, {18, 18}, {19, 20}};
    for (const auto& c : cases) EXPECT_EQ(QMCJourneysTable::JourneyCount(c.rows), c.count) << c.rows;

    QMCJourneysTable journeys;
    ASSERT_EQ(journeys.Open(), 1);
    std::vector<std::int32_t> many;
    for (int j = 1; j <= 25; ++j) many.push_back(j);
    ASSERT_EQ(journeys.SaveJourneys(3, many), 1);
    std::vector<std::int32_t> back;
    ASSERT_TRUE(journeys.LoadJourneys(3, back));
    EXPECT_EQ(back.size(), 19u);
    EXPECT_EQ(back.front(), 1);
}

TEST_F(UserTablesTest, CreateTreksDrawsDistinctPlacesAndFacePermutations) {
    QMCTreksTable treks;
    ASSERT_EQ(treks.Open(), 1);
    ASSERT_EQ(treks.CreateTreks(9, 50), 1);
    EXPECT_EQ(treks.CountUserRows(9), 5);
    std::set<std::int32_t> places;
    for (int t = 1; t <= 5; ++t) {
        std::set<std::int32_t> faces;
        for (int n = 1; n <= 10; ++n) {
            const std::int32_t place = treks.GetPlace(9, t, n);
            EXPECT_GE(place, 0);
            EXPECT_LT(place, 50);
            places.insert(place);
            faces.insert(treks.GetFace(9, t, n));
        }
        EXPECT_EQ(faces, (std::set<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
    EXPECT_EQ(places.size(), 50u);
    EXPECT_EQ(treks.GetPlace(9, 6, 1), -1);
    EXPECT_EQ(treks.GetPlace(9, 1, 11), -1);
    EXPECT_EQ(treks.GetFace(8, 1, 1), -1);
    // A title with few places repeats them; one with none makes no treks.
    EXPECT_EQ(treks.CreateTreks(9, 7), 1);
    EXPECT_EQ(treks.CountUserRows(9), 5);
    EXPECT_EQ(treks.CreateTreks(9, 0), 0);
    EXPECT_EQ(treks.CountUserRows(9), 5);
}

// A damaged table file gives a clear failure, never a crash, and a table
// with a foreign layout never writes rows under a wrong key.
TEST_F(UserTablesTest, DamagedTablesFailCleanly) {
    std::filesystem::create_directories(m_Dir / "data");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"truncated header", std::string("\x03\x7e\x01\x01", 4)},
                 {"garbage", std::string(600, '\xff')},
                 {"empty", std::string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::ReplaceFileAtomically(DataPath("users.dbf"), c.bytes));
        QMCUsersTable users;
        if (users.Open()) {
            // Whatever opened must still answer sanely.
            QMCUserRow row;
            users.ReadUser(1, row);
            users.GetUserNames();
        } else {
            EXPECT_FALSE(users.IsOpen());
            EXPECT_EQ(users.WriteUser(1, Ann()), 0);
            EXPECT_EQ(users.AddUser(Ann()), -1);
            EXPECT_EQ(users.DeleteUserRows(1), 0);
        }
    }
}

// A table that does not match its own header (the file ends before the
// records the header counts) is not opened: it is named with the reason
// and left byte for byte as it is, like one whose header is damaged, so the
// rows it lost the end of are not dropped by the next save.
TEST_F(UserTablesTest, TableShorterThanItsHeaderIsRefusedAndLeftAsItIs) {
    ASSERT_NO_FATAL_FAILURE(AddAnnTwice());
    std::string whole;
    ASSERT_EQ(plat::ReadWholeFile(DataPath("users.dbf"), &whole, 1u << 20), 1);
    const std::string path = DataPath("users.dbf");
    const struct {
        const char* what;
        std::size_t cut;  // bytes taken off the end
        const char* reason;
    } cases[] = {
        {"last row cut", 20, ": the file is shorter than its header says"},
        {"last row gone", 157, ": the file is shorter than its header says"},
        {"header cut", whole.size() - 10, ": the file is 10 bytes long, too short for a table's header"},
        {"descriptors cut", whole.size() - 100, ": the file is 100 bytes long and ends inside its field descriptors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cut = whole.substr(0, whole.size() - c.cut);
        ASSERT_TRUE(plat::ReplaceFileAtomically(path, cut));
        {
            QMCUsersTable users;
            EXPECT_EQ(users.Open(), 0);
            EXPECT_FALSE(users.IsOpen());
            EXPECT_EQ(users.GetPathAndProblem(), path + c.reason);
            EXPECT_EQ(users.WriteUser(2, Ann()), 0);
        }
        std::string after;
        ASSERT_EQ(plat::ReadWholeFile(path, &after, 1u << 20), 1);
        EXPECT_TRUE(after == cut) << "the file is left as it is";
    }
    // A row cut behind the header's count (an append that never finished)
    // is left out, and the table opens.
    std::string appended = whole.substr(0, whole.size() - 1) + whole.substr(whole.size() - 157, 40);
    ASSERT_TRUE(plat::ReplaceFileAtomically(path, appended));
    QMCUsersTable users;
    ASSERT_EQ(users.Open(), 1);
    EXPECT_EQ(users.GetRecordCount(), 2);
}

// A table whose key fields cannot be read would give one user another's
// rows (a USERID of "abc" reads as user 0): it is not opened, and it is
// named with the reason and left byte for byte as it is.
TEST_F(UserTablesTest, TableWithUnreadableKeysIsRefusedAndLeftAsItIs) {
    {
        QMCUsersTable users;
        ASSERT_EQ(users.Open(), 1);
        ASSERT_EQ(users.WriteUser(1, Ann()), 1);
        ASSERT_EQ(users.WriteUser(0, Ann()), 1);
        QMCTreksTable treks;
        ASSERT_EQ(treks.Open(), 1);
        ASSERT_EQ(treks.CreateTreks(1, 60), 1);
        QMCStickersTable stickers;
        ASSERT_EQ(stickers.Open(), 1);
        ASSERT_EQ(stickers.SaveStickers(1, {{2, 0}, {3, 1}}), 1);
    }
    const struct {
        const char* what;
        const char* file;
        std::size_t row;     // from 0
        std::size_t offset;  // in the row
        const char* bytes;
        const char* reason;
    } cases[] = {
        {"letters", "users.dbf", 0, 1, "abc", "the USERID of row 1 is not a number"},
        {"blank", "users.dbf", 1, 1, "   ", "the USERID of row 2 is not a number"},
        {"sign", "users.dbf", 1, 1, " -1", "the USERID of row 2 is not a number"},
        {"one id twice", "users.dbf", 1, 1, "  1", "rows 1 and 2 have the same USERID"},
        // Read as user 1, but never found by the row finders, which compare
        // the field as the table writes it ("  1").
        {"a leading zero", "users.dbf", 0, 1, " 01", "the USERID of row 1 has a leading zero"},
        {"zeros", "users.dbf", 1, 1, "000", "the USERID of row 2 has a leading zero"},
        {"a sticker's user with a leading zero", "stickers.dbf", 0, 1, "001",
         "the USERID of row 1 has a leading zero"},
        {"a sticker's user", "stickers.dbf", 1, 1, "1x ", "the USERID of row 2 is not a number"},
        {"a trek's number", "treks.dbf", 2, 4, "?5", "the TREKNUM of row 3 is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = DataPath(c.file);
        const Bytes whole = ReadFile(path);
        Bytes spoiled = whole;
        const std::size_t header = spoiled[8] | (spoiled[9] << 8);
        const std::size_t length = spoiled[10] | (spoiled[11] << 8);
        for (std::size_t i = 0; c.bytes[i] != 0; ++i)
            spoiled.at(header + c.row * length + c.offset + i) = static_cast<std::uint8_t>(c.bytes[i]);
        WriteFile(path, spoiled);
        QMCUsersTable users;
        QMCStickersTable stickers;
        QMCTreksTable treks;
        QMCUserTable& table = std::string(c.file) == "users.dbf"      ? static_cast<QMCUserTable&>(users)
                              : std::string(c.file) == "stickers.dbf" ? static_cast<QMCUserTable&>(stickers)
                                                                      : static_cast<QMCUserTable&>(treks);
        EXPECT_EQ(table.Open(), 0);
        EXPECT_FALSE(table.IsOpen());
        EXPECT_EQ(table.GetPathAndProblem(), path + ": " + c.reason);
        EXPECT_EQ(users.WriteUser(2, Ann()), 0);
        EXPECT_TRUE(ReadFile(path) == spoiled) << "the file is left as it is";
        WriteFile(path, whole);
    }
}

// A table whose field descriptors are not its own (a type byte, a width, a
// name or the decimals damaged, or fields more or fewer) would be read and
// searched at the wrong places: with USERID read as text, picking Ann logged
// in Bob and a card went to the wrong user. It is not opened; it is named
// with the field that differs and left byte for byte as it is. Each of the
// five tables holds rows of Ann (1) and Bob (0).
TEST_F(UserTablesTest, TableWhoseFieldsAreNotItsOwnIsRefusedAndLeftAsItIs) {
    {
        FiveUserTables t;
        ASSERT_TRUE(t.Open());
        ASSERT_EQ(t.users.WriteUser(1, Ann()), 1);
        ASSERT_EQ(t.users.WriteUser(0, Ann()), 1);
        for (const std::int32_t id : {1, 0}) {
            ASSERT_EQ(t.treks.CreateTreks(id, 60), 1);
            ASSERT_EQ(t.stickers.SaveStickers(id, {{2, 0}, {3, 1}}), 1);
            ASSERT_EQ(t.journeys.SaveJourneys(id, {4, 5}), 1);
            QMCPostcardRow card;
            card.messages[0] = "hello";
            ASSERT_EQ(t.postcards.WritePostcard(id, card), 1);
        }
    }
    // The descriptor of field n (from 1) starts at 32 n; its name is bytes
    // 0-10, the type byte 11, the width 16, the decimals 17.
    using Edit = std::pair<std::size_t, std::string>;
    const struct {
        const char* what;
        const char* file;
        std::vector<Edit> edits;  // bytes written at offsets of the file
        const char* reason;
    } cases[] = {
        {"USERID as text", "users.dbf", {{32 + 11, "C"}},
         "its field 1 is USERID (type C, width 3), not USERID (type N, width 3)"},
        {"USERID of type Z", "users.dbf", {{32 + 11, "Z"}},
         "its field 1 is USERID (type Z, width 3), not USERID (type N, width 3)"},
        {"USERID of type byte 0", "users.dbf", {{32 + 11, std::string(1, '\0')}},
         "its field 1 is USERID (type byte 0, width 3), not USERID (type N, width 3)"},
        {"USERID logical", "users.dbf", {{32 + 11, "L"}},
         "its field 1 is USERID (type L, width 3), not USERID (type N, width 3)"},
        // Nor is a record count the header lacks mended on the way.
        {"USERID as text, one row not counted", "users.dbf", {{32 + 11, "C"}, {4, "\x01"}},
         "its field 1 is USERID (type C, width 3), not USERID (type N, width 3)"},
        {"a card's USERID as text", "pcards.dbf", {{32 + 11, "C"}},
         "its field 1 is USERID (type C, width 3), not USERID (type N, width 3)"},
        {"two widths traded", "pcards.dbf", {{4 * 32 + 16, "\x13"}, {5 * 32 + 16, "\x15"}},
         "its field 4 is MESSAGE1 (type C, width 19), not MESSAGE1 (type C, width 20)"},
        {"decimals", "stickers.dbf", {{3 * 32 + 17, "\x01"}},
         "its field 3 is SLAPPEDON (type N, width 1, 1 decimal), not SLAPPEDON (type N, width 1)"},
        {"a name", "journeys.dbf", {{2 * 32, "JOURNEYNO"}},
         "its field 2 is JOURNEYNO (type N, width 2), not JOURNEYID (type N, width 2)"},
        {"a name with a control character", "treks.dbf", {{2 * 32 + 4, "\x07"}},
         "its field 2 is TREK?UM (type N, width 2), not TREKNUM (type N, width 2)"},
        {"a trek's USERID as text", "treks.dbf", {{32 + 11, "C"}},
         "its field 1 is USERID (type C, width 3), not USERID (type N, width 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = DataPath(c.file);
        const Bytes whole = ReadFile(path);
        Bytes spoiled = whole;
        for (const Edit& edit : c.edits)
            std::copy(edit.second.begin(), edit.second.end(), spoiled.begin() + std::ptrdiff_t(edit.first));
        WriteFile(path, spoiled);
        {
            FiveUserTables t;
            QMCUserTable* tables[] = {&t.users, &t.postcards, &t.stickers, &t.journeys, &t.treks};
            QMCUserTable* table = *std::find_if(std::begin(tables), std::end(tables),
                                                [&](QMCUserTable* u) { return std::string(u->GetFileName()) == c.file; });
            EXPECT_EQ(table->Open(), 0);
            EXPECT_FALSE(table->IsOpen());
            EXPECT_EQ(table->GetPathAndProblem(), path + ": " + c.reason);
            EXPECT_EQ(table->DeleteUserRows(1), 0);
        }
        EXPECT_TRUE(ReadFile(path) == spoiled) << "the file is left as it is";
        WriteFile(path, whole);
    }
    // A table with a field more, or one fewer, than its own.
    const struct {
        const char* spec;
        const char* reason;
    } counts[] = {
        {"USERID:N3|STICKERID:N2|SLAPPEDON:N1|EXTRA:N2", "it has 4 fields, not 3"},
        {"USERID:N3|STICKERID:N2", "it has 2 fields, not 3"},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.spec);
        const std::string path = DataPath("stickers.dbf");
        { QMCDbfTable other(path.c_str(), c.spec, 4096, 0); }
        const Bytes made = ReadFile(path);
        QMCStickersTable stickers;
        EXPECT_EQ(stickers.Open(), 0);
        EXPECT_EQ(stickers.GetPathAndProblem(), path + ": " + c.reason);
        EXPECT_TRUE(ReadFile(path) == made);
    }
}

// Where the tables live: the settings file's "UserData", else the data
// folder of the environment, in its order.
TEST_F(UserTablesTest, DataFolderFollowsSettingsThenEnvironment) {
    plat::SetUserDataDirectory(nullptr);
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"PW_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
    }
    const struct {
        const char* dataDir;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {{"/srv/pw", "/x", "/h", "/srv/pw"},
                 {"relative", "/x", "/h", "/x/pw32"},
                 {nullptr, "/x/", "/h", "/x//pw32"},
                 {nullptr, nullptr, "/h", "/h/.local/share/pw32"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto put = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        put("PW_DATA_DIR", c.dataDir);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(plat::GetUserDataDirectory(), c.expected);
    }
    for (const Saved& s : saved) {
        if (s.set)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
    // The settings file's folder comes first, and is made when missing.
    const std::string chosen = (m_Dir / "chosen" / "tables").string();
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Directory", "UserData", (chosen + "/").c_str(), "pw32.ini"));
    EXPECT_EQ(QMCUserDataDirectory(), chosen);
    QMCStickersTable stickers;
    ASSERT_EQ(stickers.Open(), 1);
    EXPECT_EQ(stickers.GetPath(), chosen + "/stickers.dbf");
    EXPECT_TRUE(std::filesystem::exists(chosen + "/stickers.dbf"));
}
