// Every change of the title that writes more than one user table, with each
// table refused in turn (read-only, for a user without root; Ignore, and
// Retry once the user has made it writable) and with the run cut after each
// file step it takes: the user is whole in every table or in none, and no
// row of a user who is not in users.dbf outlives the next change that can
// be written. (A delete answered Ignore took the users row and left the
// user's rows in the refusing table for good; a run ended after a card was
// sent kept the recipient's card and lost the sender's copy.)
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "UserTablesFixture.h"
#include "platform/msgbox.h"
#include "tests/dbase/DbfFaultRun.h"
#include "tests/support/FakeUserRecordHost.h"
#include "title/data/QMCUserRecord.h"
#include "title/data/QMCUserSession.h"

using namespace pwtest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTables[] = {"users.dbf", "pcards.dbf", "stickers.dbf", "journeys.dbf", "treks.dbf"};
enum Table { kUsers, kCards, kStickers, kJourneys, kTreks };

void TitleHost(FakeUserRecordHost& host) {
    host.elementCounts = {{QMCUserRecordHost::kMoviesSeen, 21},
                          {QMCUserRecordHost::kJourneyDone, 21},
                          {QMCUserRecordHost::kJourneyList, 21}};
    host.placeCount = 60;
}

QMCUserRow Named(const char* name) {
    QMCUserRow row;
    row.name = name;
    row.age = "nine";
    row.trekNum = 1;
    return row;
}

// The ids that have rows in each table of the folder.
struct Holders {
    std::vector<bool> ids[5];
};

Holders HoldersIn(const std::string& dir) {
    Holders h;
    FiveUserTables t;
    QMCUserTable* tables[] = {&t.users, &t.postcards, &t.stickers, &t.journeys, &t.treks};
    for (int i = 0; i < 5; ++i) {
        h.ids[i].assign(1000, false);
        if (tables[i]->OpenIn(dir)) tables[i]->MarkUserIds(h.ids[i]);
    }
    return h;
}

// What breaks the rule in the folder: rows of nobody (outside `mayKeep`, a
// table or kAnyTable), users without treks (outside `mayLack`); "" when
// nothing does.
constexpr int kAnyTable = 5;
std::string Broken(const std::string& dir, int mayKeep, const std::set<std::int32_t>& mayLack) {
    const Holders h = HoldersIn(dir);
    std::string broken;
    for (int t = kCards; t <= kTreks; ++t)
        for (std::size_t id = 0; id < 1000; ++id)
            if (h.ids[t][id] && !h.ids[kUsers][id] && t != mayKeep && mayKeep != kAnyTable)
                broken += std::string(" rows of nobody (") + std::to_string(id) + ") in " + kTables[t];
    for (std::size_t id = 0; id < 1000; ++id) {
        if (!h.ids[kUsers][id] || h.ids[kTreks][id] || mayLack.count(static_cast<std::int32_t>(id)) != 0) continue;
        broken += " user " + std::to_string(id) + " without treks";
    }
    FiveUserTables t;
    if (!t.users.OpenIn(dir) || !t.treks.OpenIn(dir)) return broken + " tables do not open";
    for (std::size_t id = 0; id < 1000; ++id)
        if (h.ids[kTreks][id] && t.treks.CountUserRows(static_cast<std::int32_t>(id)) != QMCTreksTable::kTreks)
            broken += " treks of " + std::to_string(id) + " half made";
    return broken;
}

// The bytes of the five tables and of the settings file.
std::vector<Bytes> Files(const fs::path& root) {
    std::vector<Bytes> files;
    for (const char* table : kTables) files.push_back(ReadFile((root / "data" / table).string()));
    files.push_back(ReadFile((root / "config" / "pw32.ini").string()));
    return files;
}

// The folder is removed by the fixture; the box below makes `g_Mended`
// writable and answers Retry.
std::string g_Mended;
int MendAndRetry(plat::LPCSTR, plat::LPCSTR, plat::UINT) {
    ::chmod(g_Mended.c_str(), 0644);
    return plat::IDRETRY;
}

constexpr std::int32_t kAnn = 0;
constexpr std::int32_t kBob = 1;
constexpr std::int32_t kCy = 2;      // a user from an older run, without treks
constexpr std::int32_t kNobody = 7;  // rows left by a run that ended inside a delete

// What a case may leave that is the case's own fault; "" when nothing.
std::string CardAndCopy(const std::string& dir) {
    FiveUserTables t;
    if (!t.postcards.OpenIn(dir) || !t.users.OpenIn(dir)) return "tables do not open";
    const auto has = [&](std::int32_t id) {
        std::vector<QMCPostcardRow> cards;
        t.postcards.LoadPostcards(id, cards);
        for (const QMCPostcardRow& c : cards)
            if (c.messages[0] == "hi there") return true;
        return false;
    };
    if (t.users.FindUser(kAnn) && has(kBob) && !has(kAnn)) return " the card without the sender's copy";
    if (has(kAnn) && !has(kBob) && t.users.FindUser(kBob)) return " the sender's copy of a card not sent";
    return "";
}

std::string RosetteAndFlag(const std::string& dir) {
    FiveUserTables t;
    if (!t.stickers.OpenIn(dir) || !t.users.OpenIn(dir)) return "tables do not open";
    QMCUserRow row;
    std::vector<QMCStickerRow> stickers;
    if (!t.users.ReadUser(kAnn, row) || !t.stickers.LoadStickers(kAnn, stickers)) return " Ann unreadable";
    const bool rosette = std::any_of(stickers.begin(), stickers.end(), [](const QMCStickerRow& s) {
        return s.stickerId == QMCUserRecord::kRosetteSticker;
    });
    return row.seenRosette != 0 && !rosette ? " SEENROSETTE without the rosette" : "";
}

struct Case {
    const char* what;
    std::int32_t load;  // the user logged in, -1 for none
    std::function<QMCFlag(QMCUserSession&, QMCUserRecord&)> change;
    std::set<int> written;
    std::function<std::string(const std::string& dir)> check;
    // The changes it makes (each refusal is told at its change).
    int changes = 1;
};

}  // namespace

TEST_F(UserTablesTest, EveryChangeAcrossTablesIsWholeUnderRefusalsAndCuts) {
    {
        FakeUserRecordHost host;
        TitleHost(host);
        QMCUserSession s;
        ASSERT_EQ(s.Open(host), 1);
        QMCUserRow ann = Named("Ann");
        ann.trekNum = 2;
        ann.trekPart = 3;
        ASSERT_EQ(s.AddUser(ann), kAnn);
        ASSERT_EQ(s.AddUser(Named("Bob")), kBob);
        // Thirty stickers: the rosette is Ann's to win.
        std::vector<QMCStickerRow> thirty;
        for (std::int32_t id = 0; id < 30; ++id) thirty.push_back({id, 1});
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kAnn, thirty), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kAnn, {4, 5}), 1);
        QMCPostcardRow card;
        card.messages[0] = "hello";
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kAnn, {card, card}), 1);
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kBob, {{2, 0}}), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kBob, {1}), 1);
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kBob, {card}), 1);
        // Written past the rule, as an older run left them.
        ASSERT_EQ(s.GetUsersTable().AddUser(Named("Cy")), kCy);
        ASSERT_EQ(s.GetTreksTable().CreateTreks(kNobody, 60), 1);
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kNobody, {{1, 0}}), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kNobody, {2}), 1);
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kNobody, {card}), 1);
    }
    const fs::path pristine = m_Dir / "pristine";
    fs::create_directories(pristine);
    for (const char* folder : {"data", "config"}) fs::copy(m_Dir / folder, pristine / folder, fs::copy_options::recursive);
    const auto restore = [&] {
        for (const char* folder : {"data", "config"}) {
            fs::remove_all(m_Dir / folder);
            fs::copy(pristine / folder, m_Dir / folder, fs::copy_options::recursive);
        }
    };
    const std::string dir = (m_Dir / "data").string();
    ASSERT_NE(Broken(dir, -1, {}), "") << "the set-up leaves something to mend";

    const Case cases[] = {
        {"a new user", -1,
         [](QMCUserSession& s, QMCUserRecord&) { return QMCFlag(s.AddUser(Named("Dan")) >= 0 ? 1 : 0); },
         {kUsers, kTreks}, nullptr},
        {"the log-in of a user without treks", -1,
         [](QMCUserSession& s, QMCUserRecord& u) {
             return QMCFlag(u.Load(kCy) && s.GetTreksTable().CountUserRows(kCy) == QMCTreksTable::kTreks ? 1 : 0);
         },
         {kTreks}, nullptr},
        {"a delete", kAnn, [](QMCUserSession& s, QMCUserRecord&) { return s.DeleteUser(kBob); },
         {kUsers, kCards, kStickers, kJourneys, kTreks}, nullptr},
        {"every other user deleted (options)", kAnn,
         [](QMCUserSession& s, QMCUserRecord&) {
             QMCFlag all = 1;
             for (const std::string& name : s.GetUsersTable().GetUserNames())
                 if (name != "Ann") all = s.DeleteUser(s.GetUsersTable().FindUserByName(name.c_str())) ? all : 0;
             return all;
         },
         {kUsers, kCards, kStickers, kJourneys, kTreks}, nullptr, 2},
        {"a card sent", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) {
             return u.SendPostcard(kBob, "Bob", 3, {"hi there", "", "", "", ""}, "Ann", {"", "", ""});
         },
         {kCards, kUsers}, CardAndCopy},
        {"the rosette with its flag", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) {
             u.SetSeenRosette(1);
             return u.AddSticker(QMCUserRecord::kRosetteSticker);
         },
         {kStickers, kUsers}, RosetteAndFlag},
        {"a trek step", kAnn, [](QMCUserSession&, QMCUserRecord& u) { return u.NextTrekPart(); }, {kUsers}, nullptr},
        {"the treks restarted (options)", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) { return u.RestartTreks(60); }, {kTreks, kUsers}, nullptr},
        {"the sticker book cleared (options)", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) { return u.ClearStickerBook(); }, {kUsers, kStickers},
         RosetteAndFlag},
    };

    // Runs the case in a session over the folder, `fault` (when given)
    // taking the file steps from the change on, the session's close
    // included; "answer" and, with `same`, whether the files stayed as they
    // were right after the change.
    const auto run = [&](const Case& c, std::string* same, StepFault* fault) -> std::string {
        plat::SetFileStepHook(nullptr);
        std::string answer;
        {
            FakeUserRecordHost host;
            TitleHost(host);
            QMCUserSession s;
            if (s.Open(host) == 0) return "<tables do not open>";
            QMCUserRecord& user = *s.GetCurrentUser();
            if (c.load >= 0 && user.Load(c.load) != 1) return "<not loaded>";
            const std::vector<Bytes> before = Files(m_Dir);
            plat::SetFileStepHook(fault);
            answer = std::to_string(c.change(s, user));
            if (same != nullptr) *same = Files(m_Dir) == before ? "unchanged" : "changed";
        }
        plat::SetFileStepHook(nullptr);
        return answer;
    };

    for (const Case& c : cases) {
        // Each table read-only: refused (Ignore) by a table it writes, the
        // change writes nothing at all; otherwise it is made. Retry once
        // the table can be written makes it.
        for (int t = kUsers; t <= kTreks; ++t) {
            for (const bool retry : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", " + kTables[t] + " read-only" + (retry ? ", Retry" : ", Ignore"));
                restore();
                const std::string path = DataPath(kTables[t]);
                ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
                g_Mended = path;
                const std::string outcome = InChild(m_Dir, [&]() -> std::string {
                    plat::ClearMessageBoxLog();
                    if (retry)
                        plat::SetMessageBoxBackend(MendAndRetry);
                    else
                        plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
                    std::string same;
                    std::string out = run(c, &same, nullptr);
                    if (out.rfind('<', 0) == 0) return out;
                    return out + " " + same + " boxes " + std::to_string(plat::GetMessageBoxLog().size());
                });
                const bool refuses = c.written.count(t) != 0;
                if (!retry && refuses) {
                    EXPECT_EQ(outcome, "0 unchanged boxes " + std::to_string(c.changes));
                } else {
                    EXPECT_EQ(outcome, std::string("1 changed boxes ") + (retry && refuses ? "1" : "0"));
                }
                // After the change and the close: rows of nobody are gone
                // with the change (or the close's save) where it was made,
                // except from a table that still refuses, and Cy (from an
                // older run) has the treks a table that takes them gave
                // him. A refused change made nothing: a run without another
                // change may keep what it found.
                const bool stillRefuses = !(retry && refuses);
                const bool made = !(refuses && !retry);
                const bool noSave = c.load < 0;
                EXPECT_EQ(Broken(dir, !made && noSave ? kAnyTable : stillRefuses ? t : -1,
                                 (stillRefuses && t == kTreks) || (!made && noSave) ? std::set<std::int32_t>{kCy}
                                                                                    : std::set<std::int32_t>{}),
                          "");
                EXPECT_EQ(c.check ? c.check(dir) : std::string(), "");
                ::chmod(path.c_str(), 0644);
            }
        }

        // The run cut at each file step of the change (and of the close
        // after it): every user in users.dbf is whole at once (Cy, from an
        // older run, gets his treks with the first change made whole), and
        // the next change leaves nothing to mend.
        std::size_t steps = 0;
        {
            SCOPED_TRACE(std::string(c.what) + ", counting its steps");
            restore();
            StepFault count(0, false);
            EXPECT_EQ(run(c, nullptr, &count), "1");
            steps = count.Count();
        }
        EXPECT_GT(steps, 0u) << c.what;
        for (std::size_t step = 1; step <= steps; ++step) {
            SCOPED_TRACE(std::string(c.what) + ", cut at step " + std::to_string(step));
            restore();
            {
                plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
                StepFault cut(step, true);
                run(c, nullptr, &cut);
            }
            EXPECT_EQ(Broken(dir, -1, {kCy}).find("without treks"), std::string::npos) << Broken(dir, -1, {kCy});
            EXPECT_EQ(Broken(dir, -1, {kCy}).find("half made"), std::string::npos) << Broken(dir, -1, {kCy});
            EXPECT_EQ(c.check ? c.check(dir) : std::string(), "");
            {
                FakeUserRecordHost host;
                TitleHost(host);
                QMCUserSession s;
                ASSERT_EQ(s.Open(host), 1);
                EXPECT_GE(s.AddUser(Named("Eve")), 0);
            }
            EXPECT_EQ(Broken(dir, -1, {}), "");
            EXPECT_EQ(c.check ? c.check(dir) : std::string(), "");
        }
    }
}

// A change refused and ignored (its table read-only) stays in the run, told
// once; once the user makes the file writable, the next save or change
// writes it, without a word. (It was never sent again in the run: a movie
// seen, the post announced, a journey made or a card kept was lost at the
// close although the table would take it, and treks refused at a log-in
// waited for the next log-in.)
TEST_F(UserTablesTest, ARefusedChangeIsWrittenOnceItsFileCanBe) {
    {
        FakeUserRecordHost host;
        TitleHost(host);
        QMCUserSession s;
        ASSERT_EQ(s.Open(host), 1);
        QMCUserRow ann = Named("Ann");
        ann.newPost = 1;
        ASSERT_EQ(s.AddUser(ann), kAnn);
        ASSERT_EQ(s.GetUsersTable().AddUser(Named("Cy")), 1);
    }
    const fs::path pristine = m_Dir / "pristine";
    fs::create_directories(pristine);
    for (const char* folder : {"data", "config"}) fs::copy(m_Dir / folder, pristine / folder, fs::copy_options::recursive);
    using Step = std::function<void(QMCUserSession&, FakeUserRecordHost&)>;
    const struct {
        const char* what;
        int table;  // read-only until after the first step
        std::int32_t load;
        Step first;  // refused
        Step then;   // a save or change once the file can be written
        std::function<std::string(QMCUserSession&)> onDisk;
    } cases[] = {
        {"the post announced", kUsers, kAnn,
         [](QMCUserSession& s, FakeUserRecordHost&) {
             s.GetCurrentUser()->SetNewPost(0);
             s.GetCurrentUser()->SaveRow();
         },
         [](QMCUserSession& s, FakeUserRecordHost&) { s.GetCurrentUser()->Save(); },
         [](QMCUserSession& s) {
             QMCUserRow row;
             s.GetUsersTable().ReadUser(kAnn, row);
             return "NEWPOST " + std::to_string(row.newPost);
         }},
        {"a movie seen", kUsers, kAnn,
         [](QMCUserSession& s, FakeUserRecordHost& host) {
             host.SetElement(QMCUserRecordHost::kMoviesSeen, 3, 1);
             s.GetCurrentUser()->Save();
         },
         [](QMCUserSession& s, FakeUserRecordHost&) { s.GetCurrentUser()->Save(); },
         [](QMCUserSession& s) {
             QMCUserRow row;
             s.GetUsersTable().ReadUser(kAnn, row);
             return "MOVIESEEN " + std::to_string(row.movieSeen);
         }},
        {"a journey made", kJourneys, kAnn,
         [](QMCUserSession& s, FakeUserRecordHost& host) {
             host.SetElement(QMCUserRecordHost::kJourneyList, 1, 6);
             host.SetNumber(QMCUserRecordHost::kJourneyCount, 1);
             s.GetCurrentUser()->Save();
         },
         [](QMCUserSession& s, FakeUserRecordHost&) { s.GetCurrentUser()->Save(); },
         [](QMCUserSession& s) { return "journeys " + std::to_string(s.GetJourneysTable().CountUserRows(kAnn)); }},
        {"a card kept", kCards, kAnn,
         [](QMCUserSession& s, FakeUserRecordHost&) {
             s.GetCurrentUser()->AddPostcard(2, "Ann", {"kept", "", "", "", ""}, "Ann", {"", "", ""});
             s.GetCurrentUser()->Save();
         },
         [](QMCUserSession& s, FakeUserRecordHost&) { s.GetCurrentUser()->Save(); },
         [](QMCUserSession& s) { return "cards " + std::to_string(s.GetPostcardsTable().CountUserRows(kAnn)); }},
        {"the treks of a log-in", kTreks, -1,
         [](QMCUserSession& s, FakeUserRecordHost&) { s.GetCurrentUser()->Load(1); },
         [](QMCUserSession& s, FakeUserRecordHost&) { s.GetCurrentUser()->AddSticker(3); },
         [](QMCUserSession& s) { return "treks " + std::to_string(s.GetTreksTable().CountUserRows(1)); }},
    };
    const char* const expected[] = {"NEWPOST 0", "MOVIESEEN 4", "journeys 1", "cards 1", "treks 5"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        for (const char* folder : {"data", "config"}) {
            fs::remove_all(m_Dir / folder);
            fs::copy(pristine / folder, m_Dir / folder, fs::copy_options::recursive);
        }
        const std::string path = DataPath(kTables[c.table]);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string outcome = InChild(m_Dir, [&]() -> std::string {
            plat::ClearMessageBoxLog();
            plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
            FakeUserRecordHost host;
            TitleHost(host);
            QMCUserSession s;
            if (s.Open(host) == 0) return "<tables do not open>";
            if (c.load >= 0 && s.GetCurrentUser()->Load(c.load) != 1) return "<not loaded>";
            c.first(s, host);
            const std::size_t told = plat::GetMessageBoxLog().size();
            if (::chmod(path.c_str(), 0644) != 0) return "<not made writable>";
            c.then(s, host);
            const std::string disk = c.onDisk(s);
            return disk + " boxes " + std::to_string(told) + " then " +
                   std::to_string(plat::GetMessageBoxLog().size() - told);
        });
        EXPECT_EQ(outcome, std::string(expected[i]) + " boxes 1 then 0");
        ::chmod(path.c_str(), 0644);
    }
}
