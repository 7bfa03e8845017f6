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
