// Every change of the title that writes the user tables, with each table
// refused in turn (read-only, for a user without root; Ignore, and Retry
// once the user has made it writable) and with the run cut at each file
// step it takes, then started again: a table the change would leave as it
// is is never asked, and every change is whole or not made. Rows of an id
// users.dbf does not hold are left where they are. (A delete refused by a
// table that held none of the user's rows; a run ended between two tables
// left a card without its NEWPOST, a rosette without SEENROSETTE, new treks
// with the old TREKPART; the first change after a missing users.dbf dropped
// every earlier user's rows.)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "UserTablesFixture.h"
#include "platform/msgbox.h"
#include "tests/dbase/DbfFaultRun.h"
#include "tests/support/FakeUserRecordHost.h"
#include "title/data/QMCUserChange.h"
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

// What breaks the rule in the folder: rows of an id users.dbf does not
// hold other than `kept` (left by an older run, and left alone), such rows
// gone, users without treks (outside `mayLack`), treks half made; "" when
// nothing does.
std::string Broken(const std::string& dir, std::int32_t kept, const std::set<std::int32_t>& mayLack) {
    const Holders h = HoldersIn(dir);
    std::string broken;
    for (int t = kCards; t <= kTreks; ++t) {
        for (std::size_t id = 0; id < 1000; ++id)
            if (h.ids[t][id] && !h.ids[kUsers][id] && id != std::size_t(kept))
                broken += std::string(" rows of nobody (") + std::to_string(id) + ") in " + kTables[t];
        if (kept >= 0 && !h.ids[t][std::size_t(kept)]) broken += std::string(" the older run's rows gone from ") + kTables[t];
    }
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

// The tables whose files differ between two sets of Files().
std::set<int> Differing(const std::vector<Bytes>& a, const std::vector<Bytes>& b) {
    std::set<int> differ;
    for (int t = kUsers; t <= kTreks; ++t)
        if (a[std::size_t(t)] != b[std::size_t(t)]) differ.insert(t);
    return differ;
}

std::string Names(const std::set<int>& tables) {
    std::string names;
    for (int t : tables) names += std::string(" ") + kTables[t];
    return names;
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
constexpr std::int32_t kCy = 2;      // a user without cards, stickers or journeys
constexpr std::int32_t kNobody = 7;  // rows of an id users.dbf does not hold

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
    QMCUserRow bob;
    if (t.users.ReadUser(kBob, bob) && has(kBob) != (bob.newPost != 0)) return " a card and NEWPOST apart";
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
    if (row.seenRosette != 0 && !rosette) return " SEENROSETTE without the rosette";
    return row.seenRosette == 0 && rosette ? " the rosette without SEENROSETTE" : "";
}

// Ann's treks drawn anew only with her trek back at its start.
std::vector<QMCTableRow> g_AnnTreks;
std::string TreksAndPart(const std::string& dir) {
    FiveUserTables t;
    if (!t.treks.OpenIn(dir) || !t.users.OpenIn(dir)) return "tables do not open";
    QMCUserRow row;
    std::vector<QMCTableRow> treks;
    if (!t.users.ReadUser(kAnn, row) || !t.treks.ReadUserRows(kAnn, treks)) return " Ann unreadable";
    const bool restarted = row.trekNum == 1 && row.trekPart == 0;
    return restarted == (treks != g_AnnTreks) ? "" : " the treks and TREKNUM/TREKPART apart";
}

// Bob whole (every row he had) or gone from every table.
std::string BobWholeOrGone(const std::string& dir) {
    const Holders h = HoldersIn(dir);
    int held = 0;
    for (int t = kUsers; t <= kTreks; ++t) held += h.ids[t][kBob] ? 1 : 0;
    return held == 0 || held == 5 ? "" : " Bob in " + std::to_string(held) + " of his 5 tables";
}

// A session over the folder of the test, with the title's host.
struct TitleSession {
    TitleSession() { TitleHost(host); }
    bool Open() { return session.Open(host) == 1; }
    FakeUserRecordHost host;
    QMCUserSession session;
};

struct Case {
    const char* what;
    std::int32_t load;  // the user logged in, -1 for none
    std::function<QMCFlag(QMCUserSession&, QMCUserRecord&)> change;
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
        // Twenty-nine stickers: the rosette is Ann's to win.
        std::vector<QMCStickerRow> stickers;
        for (std::int32_t id = 0; id < 29; ++id) stickers.push_back({id, 1});
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kAnn, stickers), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kAnn, {4, 5}), 1);
        QMCPostcardRow card;
        card.messages[0] = "hello";
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kAnn, {card, card}), 1);
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kBob, {{2, 0}}), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kBob, {1}), 1);
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kBob, {card}), 1);
        ASSERT_EQ(s.AddUser(Named("Cy")), kCy);
        // Rows of an id users.dbf does not hold (a users.dbf lost once).
        ASSERT_EQ(s.GetTreksTable().CreateTreks(kNobody, 60), 1);
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kNobody, {{1, 0}}), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kNobody, {2}), 1);
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kNobody, {card}), 1);
        ASSERT_TRUE(s.GetTreksTable().ReadUserRows(kAnn, g_AnnTreks));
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
    const std::vector<Bytes> original = Files(m_Dir);
    ASSERT_EQ(Broken(dir, kNobody, {}), "");

    const Case cases[] = {
        {"a new user", -1,
         [](QMCUserSession& s, QMCUserRecord&) { return QMCFlag(s.AddUser(Named("Dan")) >= 0 ? 1 : 0); }, nullptr},
        {"a delete", kAnn, [](QMCUserSession& s, QMCUserRecord&) { return s.DeleteUser(kBob); }, BobWholeOrGone},
        {"a delete of a user with no cards, stickers or journeys", kAnn,
         [](QMCUserSession& s, QMCUserRecord&) { return s.DeleteUser(kCy); }, nullptr},
        {"every other user deleted (options)", kAnn,
         [](QMCUserSession& s, QMCUserRecord&) {
             QMCFlag all = 1;
             for (const std::string& name : s.GetUsersTable().GetUserNames())
                 if (name != "Ann") all = s.DeleteUser(s.GetUsersTable().FindUserByName(name.c_str())) ? all : 0;
             return all;
         },
         BobWholeOrGone, 2},
        {"a card sent", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) {
             return u.SendPostcard(kBob, "Bob", 3, {"hi there", "", "", "", ""}, "Ann", {"", "", ""});
         },
         CardAndCopy},
        {"the rosette with its flag", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) {
             u.SetSeenRosette(1);
             return u.AddSticker(QMCUserRecord::kRosetteSticker);
         },
         RosetteAndFlag},
        {"a sticker", kAnn, [](QMCUserSession&, QMCUserRecord& u) { return u.AddSticker(40); }, nullptr},
        {"a trek step", kAnn, [](QMCUserSession&, QMCUserRecord& u) { return u.NextTrekPart(); }, nullptr},
        {"the treks restarted (options)", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) { return u.RestartTreks(60); }, TreksAndPart},
        {"the sticker book cleared (options)", kAnn,
         [](QMCUserSession&, QMCUserRecord& u) { return u.ClearStickerBook(); }, RosetteAndFlag},
        {"a sticker book already clear cleared", kCy,
         [](QMCUserSession&, QMCUserRecord& u) { return u.ClearStickerBook(); }, nullptr},
        {"nobody logged in: a sticker, a card to nobody, a trek step", -1,
         [](QMCUserSession&, QMCUserRecord& u) {
             return QMCFlag(u.AddSticker(3) && u.SendPostcard(-1, "Zed", 3, {"hi", "", "", "", ""}, "", {"", "", ""}) &&
                                    u.NextTrekPart()
                                ? 1
                                : 0);
         },
         nullptr},
    };

    // Runs the case in a session over the folder, `fault` (when given)
    // taking the file steps from the change on, the session's close
    // included; the answer, with the tables the change changed in `changed`
    // and those changed by the close as well in `closed`.
    const auto run = [&](const Case& c, std::set<int>* changed, std::set<int>* closed,
                         StepFault* fault) -> std::string {
        plat::SetFileStepHook(nullptr);
        std::string answer;
        std::vector<Bytes> before;
        {
            FakeUserRecordHost host;
            TitleHost(host);
            QMCUserSession s;
            if (s.Open(host) == 0) return "<tables do not open>";
            QMCUserRecord& user = *s.GetCurrentUser();
            if (c.load >= 0 && user.Load(c.load) != 1) return "<not loaded>";
            before = Files(m_Dir);
            plat::SetFileStepHook(fault);
            answer = std::to_string(c.change(s, user));
            if (changed != nullptr) *changed = Differing(before, Files(m_Dir));
        }
        plat::SetFileStepHook(nullptr);
        if (closed != nullptr) *closed = Differing(before, Files(m_Dir));
        return answer;
    };

    for (const Case& c : cases) {
        // Made with every table writable: what it changes.
        std::set<int> made;
        std::set<int> madeAtClose;
        {
            SCOPED_TRACE(c.what);
            restore();
            EXPECT_EQ(run(c, &made, &madeAtClose, nullptr), "1");
            EXPECT_EQ(Broken(dir, kNobody, {}), "");
        }
        const bool nothing = std::string(c.what).rfind("nobody", 0) == 0 ||
                             std::string(c.what).find("already clear") != std::string::npos;
        EXPECT_EQ(made.empty(), nothing) << c.what << ":" << Names(made);

        // Each table read-only: one the change would change refuses it
        // (Ignore: nothing of it is written); one it would leave as it is
        // is not asked. Retry once the table can be written makes it.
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
                    std::set<int> changed;
                    std::string out = run(c, &changed, nullptr, nullptr);
                    if (out.rfind('<', 0) == 0) return out;
                    return out + " |" + Names(changed) + " | boxes " + std::to_string(plat::GetMessageBoxLog().size());
                });
                const bool refuses = made.count(t) != 0;
                if (!retry && refuses && c.changes == 1) {
                    EXPECT_EQ(outcome, "0 | | boxes 1");
                } else if (!retry && refuses) {
                    EXPECT_EQ(outcome.substr(0, 1), "0") << outcome;
                } else {
                    EXPECT_EQ(outcome, std::string("1 |") + Names(made) + " | boxes " + (retry && refuses ? "1" : "0"));
                }
                EXPECT_EQ(Broken(dir, kNobody, {}), "");
                EXPECT_EQ(c.check ? c.check(dir) : std::string(), "");
                ::chmod(path.c_str(), 0644);
            }
        }
        if (made.empty()) continue;

        // The run cut at each file step of the change (and of the close
        // after it), then started again: the change is whole or not made,
        // and the next change finds nothing to mend.
        std::size_t steps = 0;
        {
            SCOPED_TRACE(std::string(c.what) + ", counting its steps");
            restore();
            StepFault count(0, false);
            EXPECT_EQ(run(c, nullptr, nullptr, &count), "1");
            steps = count.Count();
        }
        EXPECT_GT(steps, 0u) << c.what;
        std::set<std::string> seen;
        for (std::size_t step = 1; step <= steps; ++step) {
            SCOPED_TRACE(std::string(c.what) + ", cut at step " + std::to_string(step));
            restore();
            {
                plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
                StepFault cut(step, true);
                run(c, nullptr, nullptr, &cut);
            }
            {
                FakeUserRecordHost host;
                TitleHost(host);
                QMCUserSession s;
                ASSERT_EQ(s.Open(host), 1);
            }
            const std::set<int> changed = Differing(original, Files(m_Dir));
            const bool whole = std::includes(changed.begin(), changed.end(), made.begin(), made.end()) &&
                               std::includes(madeAtClose.begin(), madeAtClose.end(), changed.begin(), changed.end());
            EXPECT_TRUE(changed.empty() || (c.changes == 1 && whole) || c.changes > 1)
                << "changed:" << Names(changed) << "; the change:" << Names(made);
            seen.insert(changed.empty() ? "not made" : whole ? "made" : "part");
            const fs::path left = m_Dir / "data";
            for (const auto& entry : fs::directory_iterator(left))
                EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
            EXPECT_FALSE(fs::exists(left / kUserTablesCommitRecord));
            EXPECT_EQ(Broken(dir, kNobody, {}), "");
            EXPECT_EQ(c.check ? c.check(dir) : std::string(), "");
            {
                FakeUserRecordHost host;
                TitleHost(host);
                QMCUserSession s;
                ASSERT_EQ(s.Open(host), 1);
                EXPECT_GE(s.AddUser(Named("Eve")), 0);
            }
            EXPECT_EQ(Broken(dir, kNobody, {}), "");
            EXPECT_EQ(c.check ? c.check(dir) : std::string(), "");
        }
        if (c.changes == 1) {
            EXPECT_EQ(seen.count("not made"), 1u) << c.what;
            EXPECT_EQ(seen.count("made"), 1u) << c.what;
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

// users.dbf moved away for a run (a folder restored without it): the run
// makes users.dbf afresh with a new user, and changes; every earlier user's
// rows stay where they are, so users.dbf put back finds its users whole,
// and the new user's rows are kept too. (The first change of that run
// dropped every earlier user's cards, stickers, journeys and treks.)
TEST_F(UserTablesTest, AUsersTableMissingForARunCostsNobodyTheirRows) {
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        ASSERT_EQ(s.AddUser(Named("Ann")), kAnn);
        ASSERT_EQ(s.AddUser(Named("Bob")), kBob);
        QMCPostcardRow card;
        card.messages[0] = "hello";
        ASSERT_EQ(s.GetPostcardsTable().SavePostcards(kAnn, {card}), 1);
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kAnn, {{3, 1}}), 1);
        ASSERT_EQ(s.GetJourneysTable().SaveJourneys(kBob, {4}), 1);
    }
    const Holders before = HoldersIn((m_Dir / "data").string());
    const fs::path away = m_Dir / "users.dbf.away";
    fs::rename(DataPath("users.dbf"), away);
    std::int32_t dan = -1;
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        dan = s.AddUser(Named("Dan"));
        ASSERT_GE(dan, 0);
        EXPECT_NE(dan, kAnn);
        EXPECT_NE(dan, kBob);
        QMCUserRecord& user = *s.GetCurrentUser();
        ASSERT_EQ(user.Load(dan), 1);
        EXPECT_EQ(user.AddSticker(5), 1);
        EXPECT_EQ(user.SendPostcard(dan, "Dan", 2, {"mine", "", "", "", ""}, "Dan", {"", "", ""}), 1);
        EXPECT_EQ(user.NextTrekPart(), 1);
    }
    const Holders during = HoldersIn((m_Dir / "data").string());
    for (int t = kCards; t <= kTreks; ++t)
        for (const std::int32_t id : {kAnn, kBob}) {
            SCOPED_TRACE(std::string(kTables[t]) + " user " + std::to_string(id));
            EXPECT_EQ(during.ids[t][std::size_t(id)], before.ids[t][std::size_t(id)]);
        }
    // Dan's users row is put aside with the users.dbf of that run; the one
    // put back holds Ann and Bob again.
    fs::rename(away, DataPath("users.dbf"));
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        QMCUserRecord& user = *s.GetCurrentUser();
        ASSERT_EQ(user.Load(kAnn), 1);
        EXPECT_EQ(user.GetPostcardList().size(), 1u);
        EXPECT_EQ(user.HasSticker(3), 1);
        EXPECT_EQ(s.GetTreksTable().CountUserRows(kAnn), QMCTreksTable::kTreks);
        ASSERT_EQ(user.Load(kBob), 1);
        std::vector<std::int32_t> journeys;
        ASSERT_EQ(s.GetJourneysTable().LoadJourneys(kBob, journeys), 1);
        EXPECT_EQ(journeys, std::vector<std::int32_t>{4});
        EXPECT_EQ(s.GetTreksTable().CountUserRows(kBob), QMCTreksTable::kTreks);
        // A change in this run leaves Dan's rows as they are as well.
        EXPECT_EQ(user.AddSticker(6), 1);
        EXPECT_EQ(s.GetStickersTable().CountUserRows(dan), 1);
        EXPECT_EQ(s.GetPostcardsTable().CountUserRows(dan), 1);
        EXPECT_EQ(s.GetTreksTable().CountUserRows(dan), QMCTreksTable::kTreks);
        // A new user passes over the id Dan's rows keep.
        const std::int32_t eve = s.AddUser(Named("Eve"));
        EXPECT_GE(eve, 0);
        EXPECT_NE(eve, dan);
    }
}

// A write that fails on a writable file (a full disk): told once, and the
// content is written at a later save once the disk has room, without a
// word. (Such content was not sent again until it changed: a movie seen
// while the disk was full was lost at the close.)
TEST_F(UserTablesTest, ContentAFullDiskRefusedIsWrittenOnceThereIsRoom) {
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        ASSERT_EQ(s.AddUser(Named("Ann")), kAnn);
    }
    // Every write of a table's file fails as a full disk does.
    class FullDisk : public plat::FileStepHook {
    public:
        int Before(plat::FileStep step, const char* path) override {
            const bool table = std::string(path).find(".dbf") != std::string::npos;
            return table && (step == plat::FileStep::Write || step == plat::FileStep::Truncate) ? ENOSPC : 0;
        }
    };
    const struct {
        const char* what;
        std::function<void(QMCUserRecord&, FakeUserRecordHost&)> change;
        std::function<std::string(QMCUserSession&)> onDisk;
    } cases[] = {
        {"a movie seen",
         [](QMCUserRecord& u, FakeUserRecordHost& host) {
             host.SetElement(QMCUserRecordHost::kMoviesSeen, 3, 1);
             u.Save();
         },
         [](QMCUserSession& s) {
             QMCUserRow row;
             s.GetUsersTable().ReadUser(kAnn, row);
             return "MOVIESEEN " + std::to_string(row.movieSeen);
         }},
        {"a journey made",
         [](QMCUserRecord& u, FakeUserRecordHost& host) {
             host.SetElement(QMCUserRecordHost::kJourneyList, 1, 6);
             host.SetNumber(QMCUserRecordHost::kJourneyCount, 1);
             u.Save();
         },
         [](QMCUserSession& s) { return "journeys " + std::to_string(s.GetJourneysTable().CountUserRows(kAnn)); }},
    };
    const char* const expected[] = {"MOVIESEEN 4", "journeys 1"};
    const fs::path pristine = m_Dir / "pristine";
    fs::create_directories(pristine);
    for (const char* folder : {"data", "config"}) fs::copy(m_Dir / folder, pristine / folder, fs::copy_options::recursive);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        for (const char* folder : {"data", "config"}) {
            fs::remove_all(m_Dir / folder);
            fs::copy(pristine / folder, m_Dir / folder, fs::copy_options::recursive);
        }
        plat::ClearMessageBoxLog();
        plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        QMCUserRecord& user = *s.GetCurrentUser();
        ASSERT_EQ(user.Load(kAnn), 1);
        {
            FullDisk full;
            plat::SetFileStepHook(&full);
            cases[i].change(user, title.host);
            user.Save();
            plat::SetFileStepHook(nullptr);
        }
        const std::size_t told = plat::GetMessageBoxLog().size();
        EXPECT_EQ(told, 1u);
        user.Save();
        EXPECT_EQ(cases[i].onDisk(s), expected[i]);
        EXPECT_EQ(plat::GetMessageBoxLog().size(), told) << "written without a word";
    }
}

// A new user in a title without places has no treks to write: a read-only
// treks.dbf is not asked (it refused the new user).
TEST_F(UserTablesTest, ANewUserWithoutTreksIsNotRefusedByTreks) {
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
    }
    const std::string treks = DataPath("treks.dbf");
    ASSERT_EQ(::chmod(treks.c_str(), 0444), 0);
    const std::string outcome = InChild(m_Dir, [&]() -> std::string {
        plat::ClearMessageBoxLog();
        plat::SetMessageBoxAnswers(std::vector<int>(8, plat::IDIGNORE));
        TitleSession title;
        title.host.placeCount = 0;
        if (!title.Open()) return "<tables do not open>";
        return std::to_string(title.session.AddUser(Named("Ann"))) + " boxes " +
               std::to_string(plat::GetMessageBoxLog().size());
    });
    ::chmod(treks.c_str(), 0644);
    EXPECT_EQ(outcome, "0 boxes 0");
}

// A change reads each table it wrote from the new file it wrote, and a
// table it writes twice keeps every other user's rows: a new user made
// while two users lack their treks (treks.dbf made afresh, say) gives both
// theirs in one change that writes treks.dbf twice. The folder holds the
// tables and nothing else afterwards. (The new file, "treks.dbf.new", was
// opened as "treks.dbf.dbf", an empty table made beside it: the second
// write dropped every other user's treks, a read after a write found no
// rows, and an empty "*.dbf.dbf" stayed for every table changed.)
TEST_F(UserTablesTest, AChangeReadsAndRewritesTheFilesItWrote) {
    std::vector<QMCTableRow> annTreks;
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        ASSERT_EQ(s.AddUser(Named("Ann")), kAnn);
        ASSERT_EQ(s.AddUser(Named("Bob")), kBob);
        ASSERT_EQ(s.AddUser(Named("Cy")), kCy);
        ASSERT_TRUE(s.GetTreksTable().ReadUserRows(kAnn, annTreks));
        ASSERT_EQ(annTreks.size(), std::size_t(QMCTreksTable::kTreks));
        // Bob and Cy lose their treks (each a change of its own).
        ASSERT_EQ(s.GetTreksTable().DeleteUserRows(kBob), 1);
        ASSERT_EQ(s.GetTreksTable().DeleteUserRows(kCy), 1);
        ASSERT_EQ(s.GetStickersTable().SaveStickers(kBob, {{2, 0}}), 1);
    }
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        QMCUserSession& s = title.session;
        // Dan's change writes treks.dbf and users.dbf; the mend after it
        // writes treks.dbf for Bob, then for Cy.
        const std::int32_t dan = s.AddUser(Named("Dan"));
        ASSERT_GE(dan, 0);
        QMCTreksTable& treks = s.GetTreksTable();
        std::vector<QMCTableRow> rows;
        ASSERT_TRUE(treks.ReadUserRows(kAnn, rows));
        EXPECT_TRUE(rows == annTreks) << "Ann's treks: " << rows.size() << " rows";
        for (const std::int32_t id : {kBob, kCy, dan})
            EXPECT_EQ(treks.CountUserRows(id), QMCTreksTable::kTreks) << "user " << id;

        // Within one change: a read after a write sees the rows written,
        // and a second write of the table keeps the first one's rows.
        QMCStickersTable& stickers = s.GetStickersTable();
        const QMCFlag made = QMCChangeUserTables([&] {
            if (stickers.SaveStickers(kAnn, {{5, 1}, {6, 0}}) == 0) return QMCFlag(0);
            std::vector<QMCStickerRow> read;
            EXPECT_EQ(stickers.LoadStickers(kAnn, read), 1);
            EXPECT_EQ(read.size(), 2u) << "Ann's stickers read back within the change";
            EXPECT_EQ(stickers.CountUserRows(kBob), 1) << "Bob's sticker within the change";
            EXPECT_TRUE(s.GetUsersTable().FindUser(kCy)) << "a table the change did not write";
            return stickers.SaveStickers(dan, {{7, 0}});
        });
        EXPECT_EQ(made, 1);
        EXPECT_EQ(stickers.CountUserRows(kAnn), 2);
        EXPECT_EQ(stickers.CountUserRows(kBob), 1);
        EXPECT_EQ(stickers.CountUserRows(dan), 1);
    }
    EXPECT_EQ(Broken((m_Dir / "data").string(), -1, {}), "");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_Dir / "data")) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>(std::begin(kTables), std::end(kTables)));
}

// What runs before the new files kept their tables' extension left: a
// commit record whose new files are "<table file>.new" is finished, their
// stray new files are removed, and so is an empty table of a table's own
// fields made beside it ("treks.dbf.dbf"); a "*.dbf.dbf" that holds rows or
// other fields is not certainly ours and stays.
TEST_F(UserTablesTest, AStartFinishesAndClearsWhatEarlierRunsLeft) {
    const fs::path data = m_Dir / "data";
    const auto copy = [](const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        ASSERT_EQ(title.session.AddUser(Named("Ann")), kAnn);
        ASSERT_EQ(title.session.GetJourneysTable().SaveJourneys(kAnn, {3}), 1);
    }
    const fs::path before = m_Dir / "before";
    fs::create_directories(before);
    for (const char* table : {"users.dbf", "stickers.dbf"}) copy(data / table, before / table);
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
        ASSERT_EQ(title.session.AddUser(Named("Bob")), kBob);
        ASSERT_EQ(title.session.GetStickersTable().SaveStickers(kBob, {{4, 0}}), 1);
    }
    const Bytes users = ReadFile((data / "users.dbf").string());
    const Bytes stickers = ReadFile((data / "stickers.dbf").string());
    // The run ended inside its renames, with the old names.
    for (const char* table : {"users.dbf", "stickers.dbf"}) {
        copy(data / table, data / (std::string(table) + ".new"));
        copy(before / table, data / table);
    }
    {
        std::FILE* record = std::fopen((data / kUserTablesCommitRecord).c_str(), "w");
        ASSERT_NE(record, nullptr);
        std::fprintf(record, "%s\n%s\nend\n", (data / "users.dbf").c_str(), (data / "stickers.dbf").c_str());
        std::fclose(record);
    }
    copy(data / "journeys.dbf", data / "journeys.dbf.new.part");
    // Empty tables of each table's fields, made in a folder of their own.
    const fs::path empty = m_Dir / "empty";
    fs::create_directories(empty);
    {
        FiveUserTables t;
        ASSERT_TRUE(t.treks.OpenIn(empty.string()));
        ASSERT_TRUE(t.postcards.OpenIn(empty.string()));
    }
    copy(empty / "treks.dbf", data / "treks.dbf.dbf");       // ours
    copy(empty / "treks.dbf", data / "pcards.dbf.dbf");      // other fields
    copy(data / "journeys.dbf", data / "journeys.dbf.dbf");  // rows
    {
        TitleSession title;
        ASSERT_TRUE(title.Open());
    }
    EXPECT_TRUE(ReadFile((data / "users.dbf").string()) == users);
    EXPECT_TRUE(ReadFile((data / "stickers.dbf").string()) == stickers);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(data)) left.insert(entry.path().filename().string());
    std::set<std::string> expected(std::begin(kTables), std::end(kTables));
    expected.insert({"pcards.dbf.dbf", "journeys.dbf.dbf"});
    EXPECT_EQ(left, expected);
}
