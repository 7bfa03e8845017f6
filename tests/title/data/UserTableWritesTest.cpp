// User tables that cannot be written: every change of every table is told
// in message 1018 with the file and the reason, and the file stays as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "UserTablesFixture.h"
#include "platform/msgbox.h"
#include "tests/support/FakeUserRecordHost.h"
#include "title/data/QMCUserRecord.h"
#include "title/data/QMCUserSession.h"

using namespace pwtest;
namespace fs = std::filesystem;

namespace {

// The tables with a user record over them.
struct Tables : FiveUserTables {
    FakeUserRecordHost host;
    QMCUserRecord record{QMCUserTables{&users, &postcards, &stickers, &journeys, &treks}, host};
};

QMCUserRow Named(const char* name) {
    QMCUserRow row;
    row.name = name;
    row.age = "nine";
    row.trekNum = 1;
    return row;
}

// The table the box below makes writable.
std::string g_Mended;

// A box answered Retry once its table was made writable.
int MendAndRetry(plat::LPCSTR /*text*/, plat::LPCSTR /*caption*/, plat::UINT /*style*/) {
    ::chmod(g_Mended.c_str(), 0644);
    return plat::IDRETRY;
}

}  // namespace

// A read-only table in a writable folder: rewrites (a rebuilt file renamed
// over it), appends, changes in place and deletes alike leave the file as
// it was and tell the user, once for each refused change, naming the file
// and the reason, whether the file was read-only when the tables were
// opened or was made so while they were open. (A rebuilt file renamed over
// a read-only one used to succeed, while the other changes failed without a
// word; a file made read-only after the open took every change, a rebuilt
// file keeping its mode.)
TEST_F(UserTablesTest, EveryChangeOfAReadOnlyTableIsToldAndChangesNothing) {
    std::int32_t ann = -1;
    std::int32_t bob = -1;
    {
        Tables t;
        ASSERT_TRUE(t.Open());
        ann = t.users.AddUser(Named("Ann"));
        bob = t.users.AddUser(Named("Bob"));
        ASSERT_GE(bob, 0);
        ASSERT_EQ(t.treks.CreateTreks(ann, 60), 1);
        ASSERT_EQ(t.stickers.SaveStickers(ann, {{3, 1}}), 1);
        ASSERT_EQ(t.journeys.SaveJourneys(ann, {4}), 1);
        QMCPostcardRow card;
        card.messages[0] = "hello";
        ASSERT_EQ(t.postcards.WritePostcard(ann, card), 1);
    }
    const QMCTreksTable::Route route{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const struct {
        const char* what;
        const char* file;  // made read-only
        std::function<QMCFlag(Tables&)> change;
    } cases[] = {
        {"rewrite a user", "users.dbf", [&](Tables& t) { return t.users.WriteUser(ann, Named("Ann")); }},
        {"add a user", "users.dbf", [&](Tables& t) { return QMCFlag(t.users.AddUser(Named("Cy")) >= 0 ? 1 : 0); }},
        {"set new post", "users.dbf", [&](Tables& t) { return t.users.SetNewPost(bob, 1); }},
        {"delete a user's row", "users.dbf", [&](Tables& t) { return t.users.DeleteUserRecord(bob); }},
        {"send a card", "pcards.dbf",
         [&](Tables& t) {
             QMCPostcardRow card;
             return t.postcards.WritePostcard(bob, card);
         }},
        {"save cards", "pcards.dbf", [&](Tables& t) { return t.postcards.SavePostcards(ann, {}); }},
        {"save stickers", "stickers.dbf",
         [&](Tables& t) {
             return t.stickers.SaveStickers(ann, {{5, 0}});
         }},
        {"save journeys", "journeys.dbf",
         [&](Tables& t) {
             return t.journeys.SaveJourneys(ann, {1, 2});
         }},
        {"create treks", "treks.dbf", [&](Tables& t) { return t.treks.CreateTreks(bob, 60); }},
        {"write a trek", "treks.dbf", [&](Tables& t) { return t.treks.WriteTrek(ann, 2, route, route); }},
        {"delete treks", "treks.dbf", [&](Tables& t) { return t.treks.DeleteTreks(ann); }},
        // A card and the new-post flag that announces it go together.
        {"post to a user", "users.dbf",
         [&](Tables& t) {
             if (t.record.Load(ann) == 0) return QMCFlag(9);
             t.record.SendPostcard(bob, "Bob", 3, {"hi", "", "", "", ""}, "Ann", {"", "", ""});
             t.record.Forget();
             return QMCFlag(0);
         }},
    };
    for (const bool afterOpen : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (afterOpen ? ", made read-only after the open" : ""));
        const std::string path = DataPath(c.file);
        const Bytes before = ReadFile(path);
        const Bytes cardsBefore = ReadFile(DataPath("pcards.dbf"));
        if (!afterOpen) {
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        }
        const std::string outcome = InChild(m_Dir, [&]() -> std::string {
            plat::ClearMessageBoxLog();
            plat::SetMessageBoxAnswers({plat::IDIGNORE, plat::IDIGNORE});
            Tables t;
            if (!t.Open()) return "<tables do not open>";
            if (afterOpen && ::chmod(path.c_str(), 0444) != 0) return "<cannot make the table read-only>";
            std::string out = std::to_string(c.change(t));
            for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog()) out += "\n" + box.text;
            return out;
        });
        EXPECT_EQ(outcome, "0\n[1018]: There was an error opening the file " + path +
                               ": access denied.\n\nChoose Ignore to continue without it.");
        EXPECT_TRUE(ReadFile(path) == before) << "the table is left as it was";
        EXPECT_TRUE(ReadFile(DataPath("pcards.dbf")) == cardsBefore) << "no card without its flag";
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    }
}

// A table opened read-only is changed once its file can be written: on
// Retry after the user made it writable while the box was up, and without
// a box when it was made writable before the change.
TEST_F(UserTablesTest, ATableIsWrittenOnceItsFileCanBeWritten) {
    {
        QMCUsersTable users;
        ASSERT_EQ(users.Open(), 1);
        ASSERT_EQ(users.AddUser(Named("Ann")), 0);
    }
    const std::string path = DataPath("users.dbf");
    g_Mended = path;
    for (const bool whileTheBoxIsUp : {true, false}) {
        SCOPED_TRACE(whileTheBoxIsUp ? "mended while the box is up" : "mended before the change");
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string outcome = InChild(m_Dir, [&]() -> std::string {
            plat::ClearMessageBoxLog();
            QMCUsersTable users;
            if (!users.Open()) return "<does not open>";
            if (!whileTheBoxIsUp) ::chmod(path.c_str(), 0644);
            plat::SetMessageBoxBackend(MendAndRetry);
            const QMCFlag written = users.SetNewPost(0, whileTheBoxIsUp ? 1 : 2);
            plat::SetMessageBoxBackend(nullptr);
            QMCUsersTable again;
            if (!again.Open() || !again.FindUser(0)) return "<not read back>";
            return std::to_string(written) + " " + std::to_string(again.GetNewPost()) + " boxes " +
                   std::to_string(plat::GetMessageBoxLog().size());
        });
        EXPECT_EQ(outcome, whileTheBoxIsUp ? "1 1 boxes 1" : "1 2 boxes 0");
    }
}

namespace {

// The host of a title with sixty places, whose journey and movie arrays
// hold 21 elements.
void TitleHost(FakeUserRecordHost& host) {
    host.elementCounts = {{QMCUserRecordHost::kMoviesSeen, 21},
                          {QMCUserRecordHost::kJourneyDone, 21},
                          {QMCUserRecordHost::kJourneyList, 21}};
    host.placeCount = 60;
}

// The tables the 1018 boxes shown so far name, in order ("treks.dbf ...").
std::string BoxedTables() {
    std::string named;
    for (const plat::MessageBoxRecord& box : plat::GetMessageBoxLog()) {
        const std::string& text = box.text;
        const std::size_t file = text.find("the file ");
        const std::size_t end = text.find(':', file == std::string::npos ? 0 : file);
        std::string path = file == std::string::npos || end == std::string::npos
                               ? "<" + text + ">"
                               : text.substr(file + 9, end - file - 9);
        if (!named.empty()) named += ' ';
        named += path.substr(path.find_last_of('/') + 1);
    }
    return named;
}

}  // namespace

// Each table read-only (a user without root) under each change of the
// title: a refused change is told when it is made, not at a later save, and
// only where its table would change; what a refused change would have made
// is not made at all (a user without treks, a card sent but never
// received, a sticker earned that is lost at the close, an id used up, a
// trek step or a restart kept in memory), so the close that follows tells
// nothing more. A change the user is not to lose sight of (the post
// announced, a movie seen, a journey made, a card pinned) stays in memory
// when it is refused, and is told once: at its change, or for a change
// that has no moment of its own at the first save after it. The rows of each table on disk after the
// change say what was made. (A new user refused by treks.dbf was left in
// users.dbf without treks, a card refused stayed on the sender's board, a
// sticker refused was told at the next save, every save told every
// read-only table, changed or not, and a trek step or a change kept in
// memory that a table refused was told again at every later save and at
// the close.)
TEST_F(UserTablesTest, ARefusedChangeIsToldAtItsChangeAndNothingOfItIsMade) {
    std::int32_t bob = -1;
    std::int32_t cy = -1;
    std::int32_t ann = -1;
    {
        FakeUserRecordHost host;
        TitleHost(host);
        QMCUserSession s;
        ASSERT_EQ(s.Open(host), 1);
        bob = s.AddUser(Named("Bob"));
        // Cy's treks were never written (a user the title used to leave so).
        cy = s.GetUsersTable().AddUser(Named("Cy"));
        // Ann is at part 3 of her second trek, has seen the rosette and has
        // post she has not been told of.
        QMCUserRow row = Named("Ann");
        row.trekNum = 2;
        row.trekPart = 3;
        row.trekSkill = 1;
        row.seenRosette = 1;
        row.newPost = 1;
        ann = s.AddUser(row);
        ASSERT_EQ(std::vector<std::int32_t>({bob, cy, ann}), std::vector<std::int32_t>({0, 1, 2}));
        ASSERT_EQ(s.GetStickersTable().SaveStickers(ann, {{3, 1}, {5, 0}}), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(ann, {4}), 1);
        QMCPostcardRow card;
        card.messages[0] = "hello";
        ASSERT_EQ(s.GetPostcardsTable().WritePostcard(ann, card), 1);
        // A card from Ann that Bob has not seen yet, to be pinned as he
        // logs in.
        card.fromId = ann;
        card.attitude = -1;
        card.position = -1;
        ASSERT_EQ(s.GetPostcardsTable().WritePostcard(bob, card), 1);
    }
    {
        // Cy was given treks by the changes after him; a table from an older
        // run holds none.
        QMCTreksTable treks;
        ASSERT_EQ(treks.Open(), 1);
        ASSERT_EQ(treks.DeleteTreks(cy), 1);
    }
    const fs::path data = m_Dir / "data";
    const fs::path pristine = m_Dir / "pristine";
    fs::create_directories(pristine);
    for (const char* folder : {"data", "config"})
        fs::copy(m_Dir / folder, pristine / folder, fs::copy_options::recursive);
    const char* const tables[] = {"users.dbf", "pcards.dbf", "stickers.dbf", "journeys.dbf", "treks.dbf"};
    // What a table holds, and the user id counter.
    const auto state = [&] {
        std::vector<std::vector<std::string>> rows;
        for (const char* table : tables) rows.push_back(RowsOf(DataPath(table)));
        const std::string settings = SettingsText();
        const std::size_t at = settings.find("NewID=");
        rows.push_back({settings.substr(at, settings.find('\n', at) - at)});
        return rows;
    };
    // Where the user's trek stands: the record's and the script variables'
    // trek, part and skill.
    const auto trek = [](QMCUserRecord& u) {
        QMCUserRecordHost& host = u.GetHost();
        return std::to_string(u.GetTrekNum()) + "/" + std::to_string(u.GetTrekPart()) + "/" +
               std::to_string(u.GetTrekSkill()) + " (" + std::to_string(host.GetNumber(QMCUserRecordHost::kTrekNumber)) +
               "/" + std::to_string(host.GetNumber(QMCUserRecordHost::kTrekPart)) + ")";
    };
    // The change, made with the user `load` logged in (none for -1).
    using Change = std::function<std::string(QMCUserSession&, QMCUserRecord&)>;
    const struct {
        const char* what;
        std::int32_t load;
        Change change;
        // When each table is the read-only one, in the order above: the
        // answer, the tables the boxes named, the tables (and counter)
        // changed on disk, and, only when the close that follows tells
        // something, "then at the close" and the tables it named.
        const char* outcomes[5];
    } cases[] = {
        {"a new user", -1, [](QMCUserSession& s, QMCUserRecord&) { return std::to_string(s.AddUser(Named("Dan"))); },
         {"-1 | users.dbf |", "3 |  | users.dbf treks.dbf NewID", "3 |  | users.dbf treks.dbf NewID",
          "3 |  | users.dbf treks.dbf NewID", "-1 | treks.dbf |"}},
        {"a trek step", ann,
         [&](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag stepped = u.NextTrekPart();
             return std::to_string(stepped) + " " + trek(u);
         },
         {"0 2/3/1 (2/3) | users.dbf |", "1 2/4/1 (2/4) |  | users.dbf treks.dbf", "1 2/4/1 (2/4) |  | users.dbf treks.dbf",
          "1 2/4/1 (2/4) |  | users.dbf treks.dbf", "1 2/4/1 (2/4) |  | users.dbf"}},
        // The last part's step ends the trek: part 0 of the next. (The part
        // is set here in memory only.)
        {"the last step of a trek", ann,
         [&](QMCUserSession&, QMCUserRecord& u) {
             u.SetTrekPart(10);
             const QMCFlag stepped = u.NextTrekPart();
             return std::to_string(stepped) + " " + trek(u);
         },
         {"0 2/10/1 (2/10) | users.dbf |", "1 3/0/1 (3/0) |  | users.dbf treks.dbf", "1 3/0/1 (3/0) |  | users.dbf treks.dbf",
          "1 3/0/1 (3/0) |  | users.dbf treks.dbf", "1 3/0/1 (3/0) |  | users.dbf"}},
        // A skill chosen starts the next part at that skill, or neither.
        {"a skill chosen", ann,
         [&](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag stepped = u.NextTrekPartAtSkill(2);
             return std::to_string(stepped) + " " + trek(u);
         },
         {"0 2/3/1 (2/3) | users.dbf |", "1 2/4/2 (2/4) |  | users.dbf treks.dbf", "1 2/4/2 (2/4) |  | users.dbf treks.dbf",
          "1 2/4/2 (2/4) |  | users.dbf treks.dbf", "1 2/4/2 (2/4) |  | users.dbf"}},
        // New treks and trek 1 part 0, both or neither: treks refused, the
        // trek stays; the trek refused, the new treks go again.
        {"the treks restarted", ann,
         [&](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag restarted = u.RestartTreks(60);
             return std::to_string(restarted) + " " + trek(u);
         },
         {"0 2/3/1 (2/3) | users.dbf |", "1 1/0/1 (1/0) |  | users.dbf treks.dbf",
          "1 1/0/1 (1/0) |  | users.dbf treks.dbf", "1 1/0/1 (1/0) |  | users.dbf treks.dbf",
          "0 2/3/1 (2/3) | treks.dbf |"}},
        // The stickers and the rosette's flag, both or neither.
        {"the sticker book cleared", ann,
         [](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag cleared = u.ClearStickerBook();
             return std::to_string(cleared) + " " + std::to_string(u.GetStickers().size()) + " " +
                    std::to_string(u.GetRow().seenRosette);
         },
         {"0 2 1 | users.dbf |", "1 0 0 |  | users.dbf stickers.dbf treks.dbf", "0 2 1 | stickers.dbf |",
          "1 0 0 |  | users.dbf stickers.dbf treks.dbf", "1 0 0 |  | users.dbf stickers.dbf"}},
        // The post is announced (the bedroom's sound): NEWPOST is cleared
        // and written at once; refused, it stays cleared for the run.
        {"the post announced", ann,
         [](QMCUserSession&, QMCUserRecord& u) {
             u.SetNewPost(0);
             const QMCFlag saved = u.SaveRow();
             return std::to_string(saved) + " " + std::to_string(u.GetRow().newPost);
         },
         {"0 0 | users.dbf |", "1 0 |  | users.dbf", "1 0 |  | users.dbf", "1 0 |  | users.dbf",
          "1 0 |  | users.dbf"}},
        // A page script marks a movie seen and makes a journey; the next save
        // (here a trek step) writes them, and the step goes with them.
        {"a movie seen and a journey made, then a trek step", ann,
         [&](QMCUserSession&, QMCUserRecord& u) {
             QMCUserRecordHost& host = u.GetHost();
             host.SetElement(QMCUserRecordHost::kMoviesSeen, 3, 1);
             host.SetElement(QMCUserRecordHost::kJourneyList, 2, 9);
             host.SetNumber(QMCUserRecordHost::kJourneyCount, 2);
             const QMCFlag stepped = u.NextTrekPart();
             return std::to_string(stepped) + " " + trek(u) + " " +
                    std::to_string(host.GetElement(QMCUserRecordHost::kMoviesSeen, 3)) + " " +
                    std::to_string(host.GetNumber(QMCUserRecordHost::kJourneyCount));
         },
         {"0 2/3/1 (2/3) 1 2 | users.dbf |", "1 2/4/1 (2/4) 1 2 |  | users.dbf journeys.dbf treks.dbf",
          "1 2/4/1 (2/4) 1 2 |  | users.dbf journeys.dbf treks.dbf", "1 2/4/1 (2/4) 1 2 | journeys.dbf | users.dbf treks.dbf",
          "1 2/4/1 (2/4) 1 2 |  | users.dbf journeys.dbf"}},
        {"a sticker earned", ann,
         [](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag earned = u.AddSticker(7);
             return std::to_string(earned) + " " + std::to_string(u.HasSticker(7));
         },
         {"1 1 |  | stickers.dbf treks.dbf", "1 1 |  | stickers.dbf treks.dbf", "0 0 | stickers.dbf |", "1 1 |  | stickers.dbf treks.dbf",
          "1 1 |  | stickers.dbf"}},
        {"a sticker slapped on", ann,
         [](QMCUserSession&, QMCUserRecord& u) {
             u.SlapSticker(5);
             return std::to_string(u.IsStickerSlappedOn(5));
         },
         {"1 |  | stickers.dbf treks.dbf", "1 |  | stickers.dbf treks.dbf", "0 | stickers.dbf |", "1 |  | stickers.dbf treks.dbf",
          "1 |  | stickers.dbf"}},
        {"a card sent", ann,
         [&](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag sent = u.SendPostcard(bob, "Bob", 3, {"hi", "", "", "", ""}, "Ann", {"", "", ""});
             return std::to_string(sent) + " " + std::to_string(u.GetPostcardList().size());
         },
         {"0 1 | users.dbf |", "0 1 | pcards.dbf |", "1 2 |  | users.dbf pcards.dbf treks.dbf",
          "1 2 |  | users.dbf pcards.dbf treks.dbf", "1 2 |  | users.dbf pcards.dbf"}},
        // The card Bob had not seen is pinned as he logs in, and written
        // with the next save; refused, it stays pinned for the run.
        {"the log-in of a user with a card to pin, then a save", bob,
         [](QMCUserSession&, QMCUserRecord& u) {
             const QMCFlag saved = u.Save();
             return std::to_string(saved) + " " + std::to_string(u.GetPostcardList().at(0).card.position);
         },
         {"1 0 |  | pcards.dbf treks.dbf", "0 0 | pcards.dbf | treks.dbf", "1 0 |  | pcards.dbf treks.dbf", "1 0 |  | pcards.dbf treks.dbf",
          "1 0 |  | pcards.dbf"}},
        {"a save with nothing changed", ann,
         [](QMCUserSession&, QMCUserRecord& u) { return std::to_string(u.Save()); },
         {"1 |  | treks.dbf", "1 |  | treks.dbf", "1 |  | treks.dbf", "1 |  | treks.dbf", "1 |  |"}},
        // Cy's log-in gives him the treks he lacks.
        {"the log-in of a user without treks", cy,
         [&](QMCUserSession& s, QMCUserRecord&) { return std::to_string(s.GetTreksTable().CountUserRows(cy)); },
         {"5 |  | treks.dbf", "5 |  | treks.dbf", "5 |  | treks.dbf", "5 |  | treks.dbf", "0 | treks.dbf |"}},
    };
    for (const auto& c : cases) {
        for (int t = 0; t < 5; ++t) {
            SCOPED_TRACE(std::string(c.what) + ", " + tables[t] + " read-only");
            fs::remove_all(data);
            fs::remove_all(m_Dir / "config");
            fs::copy(pristine / "data", data, fs::copy_options::recursive);
            fs::copy(pristine / "config", m_Dir / "config", fs::copy_options::recursive);
            const auto before = state();
            const std::string path = DataPath(tables[t]);
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
            const std::string outcome = InChild(m_Dir, [&]() -> std::string {
                plat::ClearMessageBoxLog();
                plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
                FakeUserRecordHost host;
                TitleHost(host);
                QMCUserSession s;
                if (s.Open(host) == 0) return "<tables do not open>";
                QMCUserRecord& user = *s.GetCurrentUser();
                if (c.load >= 0 && user.Load(c.load) != 1) return "<not loaded>";
                // The trek number variable, as the log-in sets it.
                host.SetNumber(QMCUserRecordHost::kTrekNumber, user.GetTrekNum());
                std::string out = c.change(s, user);
                if (out.rfind('<', 0) == 0) return out;
                out += " | " + BoxedTables() + " |";
                // What the change made, before the close saves the user.
                const auto after = state();
                for (std::size_t i = 0; i < before.size(); ++i)
                    if (before[i] != after[i]) out += std::string(" ") + (i < 5 ? tables[i] : "NewID");
                plat::ClearMessageBoxLog();
                s.Close();
                const std::string atClose = BoxedTables();
                return atClose.empty() ? out : out + " | then at the close " + atClose;
            });
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
            EXPECT_EQ(outcome, c.outcomes[t]);
        }
    }
}
