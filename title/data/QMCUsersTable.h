// The users table (users.dbf): one row per user with name, photo, age,
// address and progress; new ids come from the "NewID" counter of the
// program's settings file.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "title/data/QMCUserTable.h"

// One row of the users table.
struct QMCUserRow {
    std::string name;
    std::int32_t photoId = 0;
    std::string age;
    std::string address1;
    std::string address2;
    std::string address3;
    std::int32_t seenRosette = 0;
    std::int32_t newPost = 0;
    std::string journeyDate;
    // The movies seen as a bit set (bit n-1: movie n); the bits the two-digit
    // field cannot hold are kept in the settings file beside it.
    std::int32_t movieSeen = 0;
    std::int32_t trekNum = 0;
    std::int32_t trekPart = 0;
    std::int32_t trekSkill = 0;

    bool operator==(const QMCUserRow&) const = default;
};

class QMCUsersTable : public QMCUserTable {
public:
    static constexpr const char* kFileName = "users.dbf";
    static constexpr const char* kSpec =
        "USERID:N3|NAME:C20|PHOTOID:N2|AGE:C20|ADDRESS1:C20|ADDRESS2:C20|ADDRESS3:C20|SEENROSETTE:N1|"
        "NEWPOST:N1|JOURNEYDATE:C40|MOVIESEEN:N2|TREKNUM:N2|TREKPART:N2|TREKSKILL:N2";
    enum Field : int {
        kUserId,
        kName,
        kPhotoId,
        kAge,
        kAddress1,
        kAddress2,
        kAddress3,
        kSeenRosette,
        kNewPost,
        kJourneyDate,
        kMovieSeen,
        kTrekNum,
        kTrekPart,
        kTrekSkill,
    };
    // The movie bits MOVIESEEN holds (its two digits reach 99).
    static constexpr std::int32_t kMovieSeenFieldMask = 0x3F;

    // The last row is the user saved last (the log-in panel offers that name).
    QMCUsersTable() : QMCUserTable(kFileName, kSpec, -1, true, true) {}

    // The next id from the settings file's counter, which goes up by one;
    // when the counter's id is past what USERID holds or taken (TakenIDs),
    // the lowest id not taken. -1 (the counter unchanged) when every id
    // is in use.
    std::int32_t NewID();
    // A new user with the next id; the id, or -1 when no user was made.
    // `rest` (when given) writes the rest of the user (their rows in the
    // other tables); the users row and the rest are one change
    // (QMCChangeUserTables), and the counter moves on only once it is made,
    // so a refused user uses up no id. A users table that is not open is
    // told, with what is wrong with it.
    std::int32_t AddUser(const QMCUserRow& row, const std::function<QMCFlag(std::int32_t)>& rest = nullptr);
    // Writes the user's row as the table's last, replacing the one with
    // that id; 1 when written.
    QMCFlag WriteUser(std::int32_t id, const QMCUserRow& row);
    // Positions on the user's row (the record buffer holds it); 1 when found.
    QMCFlag FindUser(std::int32_t id);
    // The id of the user with that name (any case), or -1.
    std::int32_t FindUserByName(const char* name);
    // The user's row; 1 when found.
    QMCFlag ReadUser(std::int32_t id, QMCUserRow& row);
    QMCFlag DeleteUserRecord(std::int32_t id);
    // The user's users row and every row of theirs in the other tables
    // given (any of which may be null), in one change, then their bits of
    // MOVIESEEN kept aside; 0 when the change is refused (the user stays
    // whole), the user has no row or their movie bits stay (the user is
    // gone), else 1.
    QMCFlag DeleteUser(std::int32_t id, QMCUserTable* postcards, QMCUserTable* stickers, QMCUserTable* journeys,
                       QMCUserTable* treks);

    // The names of every user, sorted without regard to case.
    std::vector<std::string> GetUserNames();
    // For each id USERID can hold, whether a user has it or rows of that id
    // remain in one of the row tables.
    std::vector<bool> TakenIDs();
    // The tables whose rows keep an id from new users (the postcards,
    // stickers, journeys and treks of the same session).
    void SetRowTables(std::vector<const QMCUserTable*> tables) { m_RowTables = std::move(tables); }
    std::string GetFirstName();
    std::string GetLastName();

    // Fields of the row the last FindUser left in the record buffer.
    std::string GetName() const { return GetFieldText(kName); }
    std::string GetAge() const { return GetFieldText(kAge); }
    std::string GetAddress1() const { return GetFieldText(kAddress1); }
    std::string GetAddress2() const { return GetFieldText(kAddress2); }
    std::string GetAddress3() const { return GetFieldText(kAddress3); }
    std::string GetJourneyDate() const { return GetFieldText(kJourneyDate); }
    std::int32_t GetPhotoId() const { return GetNumber(kPhotoId); }
    std::int32_t GetSeenRosette() const { return GetNumber(kSeenRosette); }
    std::int32_t GetNewPost() const { return GetNumber(kNewPost); }
    // The whole bit set: the field's bits and those kept aside.
    std::int32_t GetMovieSeen() const;
    std::int32_t GetTrekNum() const { return GetNumber(kTrekNum); }
    std::int32_t GetTrekPart() const { return GetNumber(kTrekPart); }
    std::int32_t GetTrekSkill() const { return GetNumber(kTrekSkill); }

    // Setters of one field of the user's row, written back in place; 1, or
    // 0 when the user is missing or the write failed.
    QMCFlag SetNewPost(std::int32_t id, std::int32_t value) { return SetNumber(id, kNewPost, value); }
    QMCFlag SetSeenRosette(std::int32_t id, std::int32_t value) { return SetNumber(id, kSeenRosette, value); }
    QMCFlag SetPhotoId(std::int32_t id, std::int32_t value) { return SetNumber(id, kPhotoId, value); }
    QMCFlag SetTrekNum(std::int32_t id, std::int32_t value) { return SetNumber(id, kTrekNum, value); }
    QMCFlag SetTrekPart(std::int32_t id, std::int32_t value) { return SetNumber(id, kTrekPart, value); }
    QMCFlag SetTrekSkill(std::int32_t id, std::int32_t value) { return SetNumber(id, kTrekSkill, value); }
    QMCFlag SetMovieSeen(std::int32_t id, std::int32_t value);
    QMCFlag SetName(std::int32_t id, const char* value) { return SetText(id, kName, value); }
    QMCFlag SetAge(std::int32_t id, const char* value) { return SetText(id, kAge, value); }
    QMCFlag SetAddress1(std::int32_t id, const char* value) { return SetText(id, kAddress1, value); }
    QMCFlag SetAddress2(std::int32_t id, const char* value) { return SetText(id, kAddress2, value); }
    QMCFlag SetAddress3(std::int32_t id, const char* value) { return SetText(id, kAddress3, value); }
    QMCFlag SetJourneyDate(std::int32_t id, const char* value) { return SetText(id, kJourneyDate, value); }

private:
    // The id NewID gives, the counter left as it is; -1 when none is free.
    std::int32_t NextID();
    // Moves the counter past `id`; 1 when it is kept.
    QMCFlag CountID(std::int32_t id);
    std::int32_t GetNumber(int field) const;
    QMCFlag SetNumber(std::int32_t id, int field, std::int32_t value);
    QMCFlag SetText(std::int32_t id, int field, const char* value);
    // Writes the record buffer back over the user's row; 1 when written.
    QMCFlag WriteBack(std::int32_t id);
    // Fills the record buffer with a whole row.
    QMCFlag FillRow(std::int32_t id, const QMCUserRow& row);

    std::vector<const QMCUserTable*> m_RowTables;
};

// The movie bits of a user that MOVIESEEN cannot hold, kept in section
// "MoviesSeen" of the program's settings file under the user's id.
std::int32_t QMCReadExtraMovieBits(std::int32_t id);
QMCFlag QMCWriteExtraMovieBits(std::int32_t id, std::int32_t bits);
