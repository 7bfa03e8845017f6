#include "title/data/QMCUsersTable.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "core/QMCProfileSettings.h"
#include "core/QMCString.h"
#include "dbase/QMCDbfErrors.h"
#include "platform/debug.h"
#include "platform/profile.h"
#include "title/data/QMCUserChange.h"

namespace {

constexpr const char* kCounterSection = "Directory";
constexpr const char* kCounterKey = "NewID";
constexpr const char* kMovieSection = "MoviesSeen";

QMCString SettingsFile() { return QMCUserSettingsFile(); }

}  // namespace

std::int32_t QMCReadExtraMovieBits(std::int32_t id) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", int(id));
    const QMCString file = SettingsFile();
    return static_cast<std::int32_t>(plat::GetPrivateProfileIntA(kMovieSection, key, 0, file.CStr())) &
           ~QMCUsersTable::kMovieSeenFieldMask;
}

QMCFlag QMCWriteExtraMovieBits(std::int32_t id, std::int32_t bits) {
    char key[16];
    char value[16];
    std::snprintf(key, sizeof key, "%d", int(id));
    bits &= ~QMCUsersTable::kMovieSeenFieldMask;
    std::snprintf(value, sizeof value, "%d", int(bits));
    const QMCString file = SettingsFile();
    // Nothing to keep removes the key, so deleted users leave nothing behind.
    if (!plat::WritePrivateProfileStringA(kMovieSection, key, bits ? value : nullptr, file.CStr())) {
        PW_DEBUG(UserData, "movies seen of user %d cannot be written to %s", int(id), file.CStr());
        return 0;
    }
    return 1;
}

std::vector<bool> QMCUsersTable::TakenIDs() {
    std::vector<bool> taken(std::size_t(kMaxUserId) + 1, false);
    MarkUserIds(taken);
    for (const QMCUserTable* other : m_RowTables)
        if (other != nullptr) other->MarkUserIds(taken);
    return taken;
}

std::int32_t QMCUsersTable::NextID() {
    const QMCString file = SettingsFile();
    std::int32_t id = static_cast<std::int32_t>(plat::GetPrivateProfileIntA(kCounterSection, kCounterKey, 0, file.CStr()));
    // The counter's id when it is still free; once the counter has passed
    // the last id USERID holds (or a lost settings file set it back onto
    // ids in use), the lowest id no user has.
    const std::vector<bool> taken = TakenIDs();
    if (id < 0 || id > kMaxUserId || taken[std::size_t(id)]) {
        const auto free = std::find(taken.begin(), taken.end(), false);
        if (free == taken.end()) {
            Failed("new id", DBF_OUT_OF_RANGE, "every user id is in use");
            return -1;
        }
        id = static_cast<std::int32_t>(free - taken.begin());
    }
    return id;
}

QMCFlag QMCUsersTable::CountID(std::int32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(id + 1));
    const QMCString file = SettingsFile();
    if (plat::WritePrivateProfileStringA(kCounterSection, kCounterKey, text, file.CStr())) return 1;
    Failed("new id", DBF_ACCESS_DENIED, (std::string("the user id counter cannot be kept in ") + file.CStr()).c_str());
    return 0;
}

std::int32_t QMCUsersTable::NewID() {
    const std::int32_t id = NextID();
    return id >= 0 && CountID(id) ? id : -1;
}

std::int32_t QMCUsersTable::AddUser(const QMCUserRow& row, const std::function<QMCFlag(std::int32_t)>& rest) {
    for (;;) {
        // Fault mended: a users.dbf that did not open (damaged, and the user
        // went on without it) made NEW USER do nothing and say nothing; it
        // is named with what is wrong, and Retry opens it again.
        if (!IsOpen()) {
            PW_DEBUG(UserData, "a new user needs %s", GetPathAndProblem().c_str());
            if (!TellNotWritten()) return -1;
            if (!GetPath().empty()) OpenIn(GetPath().substr(0, GetPath().find_last_of('/')));
            continue;
        }
        const std::int32_t id = NextID();
        if (id < 0) {
            // No id is told like a table that cannot be written; Retry asks
            // again.
            if (!TellNotWritten()) return -1;
            continue;
        }
        // Fault mended: the counter moved on before the user was written,
        // so a run that ended in between used up an id.
        // The user's rows and their users row are one change, so a user is
        // whole or not made at any moment the program may end. The counter
        // moves on once the user is made, so a user not made uses up no id
        // (and ids taken by a user the counter missed are passed over).
        if (QMCChangeUserTables([&] { return QMCFlag((!rest || rest(id)) && WriteUser(id, row) ? 1 : 0); }) == 0) {
            PW_DEBUG(UserData, "new user %d was not made", int(id));
            return -1;
        }
        if (CountID(id) == 0) PW_DEBUG(UserData, "new user %d: the counter stays; the next new user passes over it", int(id));
        return id;
    }
}

QMCFlag QMCUsersTable::FillRow(std::int32_t id, const QMCUserRow& row) {
    if (!BeginRow(id)) return 0;
    QMCDbfRecord& r = *GetRecord();
    const struct {
        int field;
        const std::string* text;
    } texts[] = {{kName, &row.name},         {kAge, &row.age},           {kAddress1, &row.address1},
                 {kAddress2, &row.address2}, {kAddress3, &row.address3}, {kJourneyDate, &row.journeyDate}};
    for (const auto& t : texts)
        if (std::uint16_t rc = r.PutString(t.field, t.text->c_str())) return Failed("text field", rc);
    const struct {
        int field;
        std::int32_t value;
    } numbers[] = {{kPhotoId, row.photoId},
                   {kSeenRosette, row.seenRosette},
                   {kNewPost, row.newPost},
                   {kMovieSeen, row.movieSeen & kMovieSeenFieldMask},
                   {kTrekNum, row.trekNum},
                   {kTrekPart, row.trekPart},
                   {kTrekSkill, row.trekSkill}};
    for (const auto& n : numbers)
        if (std::uint16_t rc = r.PutInt(n.field, n.value)) return Failed("number field", rc);
    return 1;
}

QMCFlag QMCUsersTable::WriteUser(std::int32_t id, const QMCUserRow& row) {
    if (!IsOpen()) return 0;
    // An existing row is deleted and the user appended, so the last row is
    // the user saved last (the log-in panel offers that name). Both happen
    // in one rebuild of the table renamed over it, so the user is never
    // missing from the table, even when the program dies in between.
    const bool exists = FindUser(id) != 0;
    if (!FillRow(id, row)) return 0;
    if (exists) {
        if (!ReplaceUserRows(id, {TakeRow()})) return 0;
    } else if (!AppendRow()) {
        return 0;
    }
    if (QMCWriteExtraMovieBits(id, row.movieSeen)) return 1;
    Failed("movies seen", DBF_ACCESS_DENIED,
           (std::string("the movies seen cannot be kept in ") + SettingsFile().CStr()).c_str());
    TellNotWritten();
    return 0;
}

QMCFlag QMCUsersTable::FindUser(std::int32_t id) { return FindUserRow(id); }

std::int32_t QMCUsersTable::FindUserByName(const char* name) {
    if (!IsOpen() || GetTable()->GetRecordCount() == 0) return -1;
    QMCDbfRecord key(GetTable());
    if (key.Blank() != 0 || key.PutString(kName, name) != 0) return -1;
    std::uint32_t found = 0;
    if (GetRecord()->Find(key, DBF_FIND_FIRST | DBF_FIND_NO_CASE, &found) != 0 || found == 0) return -1;
    return GetNumber(kUserId);
}

QMCFlag QMCUsersTable::ReadUser(std::int32_t id, QMCUserRow& row) {
    if (!FindUser(id)) return 0;
    row.name = GetName();
    row.photoId = GetPhotoId();
    row.age = GetAge();
    row.address1 = GetAddress1();
    row.address2 = GetAddress2();
    row.address3 = GetAddress3();
    row.seenRosette = GetSeenRosette();
    row.newPost = GetNewPost();
    row.journeyDate = GetJourneyDate();
    row.movieSeen = GetMovieSeen();
    row.trekNum = GetTrekNum();
    row.trekPart = GetTrekPart();
    row.trekSkill = GetTrekSkill();
    return 1;
}

QMCFlag QMCUsersTable::DeleteUserRecord(std::int32_t id) {
    if (!FindUser(id)) return 0;
    return ReplaceUserRows(id, {});
}

QMCFlag QMCUsersTable::DeleteUser(std::int32_t id, QMCUserTable* postcards, QMCUserTable* stickers,
                                  QMCUserTable* journeys, QMCUserTable* treks) {
    // A user with no row answers 0 and nothing is touched. The users row
    // and every row of theirs go in one change (QMCChangeUserTables): a
    // table that refuses keeps the whole user. Their MOVIESEEN bits kept
    // beside the table go once they are gone (a new user's row writes its
    // own over any left behind).
    auto fail = [id](const char* what) {
        PW_DEBUG(UserData, "user %d: %s could not be deleted", int(id), what);
        return QMCFlag(0);
    };
    if (!FindUser(id)) return fail("the users row (there is none)");
    const QMCFlag deleted = QMCChangeUserTables([&] {
        if (!DeleteUserRecord(id)) return fail("the users row");
        const struct {
            QMCUserTable* table;
            const char* what;
        } rest[] = {{postcards, "the postcards"}, {stickers, "the stickers"}, {treks, "the treks"},
                    {journeys, "the journeys"}};
        for (const auto& r : rest)
            if (r.table && !r.table->DeleteUserRows(id)) return fail(r.what);
        return QMCFlag(1);
    });
    if (deleted == 0) return 0;
    if (!QMCWriteExtraMovieBits(id, 0)) return fail("the movies seen");
    return 1;
}

std::vector<std::string> QMCUsersTable::GetUserNames() {
    std::vector<std::string> names;
    if (!IsOpen()) return names;
    QMCDbfTable& table = *GetTable();
    QMCDbfRecord row(&table);
    for (std::uint32_t r = 1; r <= table.GetRecordCount(); ++r) {
        if (table.GoTo(r) != 0 || row.Read() != 0) {
            PW_DEBUG(UserData, "%s: row %u unreadable", kFileName, unsigned(r));
            continue;
        }
        names.push_back(row.GetText(kName));
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return StrCompareNoCase(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::string QMCUsersTable::GetFirstName() {
    if (!IsOpen() || GetTable()->GetRecordCount() == 0) return {};
    QMCDbfRecord row(GetTable());
    if (GetTable()->GoTop() != 0 || row.Read() != 0) return {};
    return row.GetText(kName);
}

std::string QMCUsersTable::GetLastName() {
    if (!IsOpen() || GetTable()->GetRecordCount() == 0) return {};
    QMCDbfRecord row(GetTable());
    if (GetTable()->GoTo(GetTable()->GetRecordCount()) != 0 || row.Read() != 0) return {};
    return row.GetText(kName);
}

std::int32_t QMCUsersTable::GetNumber(int field) const {
    if (!IsOpen()) return 0;
    std::int32_t value = 0;
    if (GetRecord()->GetInt(field, value) != 0) return 0;
    return value;
}

std::int32_t QMCUsersTable::GetMovieSeen() const {
    return GetNumber(kMovieSeen) | QMCReadExtraMovieBits(GetNumber(kUserId));
}

QMCFlag QMCUsersTable::WriteBack(std::int32_t id) {
    // The changed row is kept aside and written over the user's row; a
    // Retry finds the row again in the table opened afresh. A row that
    // holds the value already is no change a table could refuse.
    const QMCTableRow row = TakeRow();
    if (FindUser(id) && TakeRow() == row) return 1;
    return WriteRowInPlace(id, row);
}

QMCFlag QMCUsersTable::SetNumber(std::int32_t id, int field, std::int32_t value) {
    if (!FindUser(id)) return 0;
    if (std::uint16_t rc = GetRecord()->PutInt(field, value)) return Failed("number field", rc);
    return WriteBack(id);
}

QMCFlag QMCUsersTable::SetText(std::int32_t id, int field, const char* value) {
    if (!FindUser(id)) return 0;
    if (std::uint16_t rc = GetRecord()->PutString(field, value)) return Failed("text field", rc);
    return WriteBack(id);
}

QMCFlag QMCUsersTable::SetMovieSeen(std::int32_t id, std::int32_t value) {
    if (!SetNumber(id, kMovieSeen, value & kMovieSeenFieldMask)) return 0;
    return QMCWriteExtraMovieBits(id, value);
}
