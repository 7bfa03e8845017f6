// The typed layer over the title's five user tables (users, postcards,
// stickers, journeys, treks). Each table is a dBase file in the user data
// folder, created with its field spec when missing; USERID ties the tables
// together, and every table except users holds any number of rows per user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "dbase/QMCDbfRecord.h"
#include "dbase/QMCDbfTable.h"

// One row of a table as its record bytes (deletion byte and fields).
using QMCTableRow = std::vector<std::uint8_t>;

// The settings file the title keeps its users' settings in (the user id
// counter, movies seen, the option toggles): the program's settings file
// name without a folder, which the profile layer places in the user's
// configuration folder, since the title's own folder may not be writable.
QMCString QMCUserSettingsFile();

// The folder of the user tables (a Linux path, no trailing slash): the
// "UserData" setting of section "Directory" in the user settings file, else
// in the program's settings file, when set, else the user's data folder for the program
// (plat::GetUserDataDirectory). Created when missing.
std::string QMCUserDataDirectory();

class QMCUserTable : public QMCObject {
public:
    // "There was an error opening the file %s. ..." with the file and why:
    // a table that does not open or cannot be written.
    static constexpr std::int32_t kMsgTableError = 1018;
    // The USERID field is the first field of every table.
    static constexpr int kUserIdField = 0;
    // The largest id a USERID field (three digits) holds.
    static constexpr std::int32_t kMaxUserId = 999;

    // keyField: a number field that picks among a user's rows (-1: none);
    // oneRowPerUser: no two rows may carry the same USERID; savedLast: the
    // rows saved last stand last (their place in the table tells something).
    QMCUserTable(const char* fileName, const char* spec, int keyField = -1, bool oneRowPerUser = false,
                 bool savedLast = false)
        : m_FileName(fileName), m_Spec(spec), m_KeyField(keyField), m_OneRowPerUser(oneRowPerUser),
          m_SavedLast(savedLast) {}
    ~QMCUserTable() override;
    QMCUserTable(const QMCUserTable&) = delete;
    QMCUserTable& operator=(const QMCUserTable&) = delete;

    // Opens the table in the user data folder, creating it with the field
    // spec when missing; 1 when the table and its record buffer are ready.
    QMCFlag Open();
    // Opens the table in the given folder (a Linux path).
    QMCFlag OpenIn(const std::string& directory);
    QMCFlag Close();
    // Closes the table and removes its file; whether the removal succeeded.
    QMCFlag Delete();
    bool IsOpen() const { return m_Record != nullptr; }
    // While a change is made (QMCChangeUserTables): the table's new file,
    // written beside it, is read in place of its file until the change is
    // made or given up.
    void BeginStaged(const std::string& newFile);
    void EndStaged();

    std::int32_t GetRecordCount() const;
    // The field of the record buffer as text, trailing blanks removed.
    std::string GetFieldText(int field) const;

    // The width of field `field` (from 0) of a field spec ("NAME:C20" gives
    // 20); 0 when the spec has no such field.
    static std::int32_t FieldWidth(const char* spec, int field);

    const char* GetFileName() const { return m_FileName; }
    const char* GetSpec() const { return m_Spec; }
    const std::string& GetPath() const { return m_Path; }
    // The file as a message names it: its path, with why the last step on it
    // failed when one did ("/x/users.dbf: access denied").
    std::string GetPathAndProblem() const;
    QMCDbfTable* GetTable() const { return m_Table.get(); }
    QMCDbfRecord* GetRecord() const { return m_Record.get(); }

    // Positions the table on the first (next: the next after the current)
    // row of the user; the record buffer then holds it. 1 when found.
    QMCFlag FindUserRow(std::int32_t id, bool next = false) const;
    // Number of the user's rows.
    std::int32_t CountUserRows(std::int32_t id) const;
    // Sets taken[id] for the USERID of every row (ids outside it skipped);
    // false when a row could not be read.
    bool MarkUserIds(std::vector<bool>& taken) const;
    // Removes every row of the user; 1 when the table holds none of them
    // afterwards (also when it held none before), 0 when a step failed.
    QMCFlag DeleteUserRows(std::int32_t id);

    // The user's rows in file order; false when the table cannot be read.
    bool ReadUserRows(std::int32_t id, std::vector<QMCTableRow>& rows) const;
    // Replaces every row of the user with the given rows (appended after the
    // other users' rows, which keep their order). The table file is rebuilt
    // beside the old one and renamed over it, so a crash at any moment
    // leaves the user's rows as they were or as they are meant to be. A
    // table that holds those rows already (in a table that keeps the save
    // order, as its last) is not changed: it is not written, and one that
    // cannot be written is not told.
    QMCFlag ReplaceUserRows(std::int32_t id, const std::vector<QMCTableRow>& rows);
    // The rows of several users replaced as ReplaceUserRows does, in one
    // rebuild: a crash leaves every one of them as they were, or every one
    // as they are meant to be.
    using UserRows = std::vector<std::pair<std::int32_t, std::vector<QMCTableRow>>>;
    QMCFlag ReplaceRowsOfUsers(const UserRows& users);
    // Whether the table's file can be written now (opened for writing, or
    // made writable since); nothing is told.
    bool CanWriteNow() const;
    // Loads a row into the record buffer (for the field getters).
    QMCFlag LoadRow(const QMCTableRow& row);

protected:
    // One rebuild of the file: the rows `keep` answers true for (it may
    // change the row it keeps), in their order, then `added`, written as the
    // table's new file (QMCChangeUserTables); the engine's code (the table
    // is open again afterwards).
    std::uint16_t Rebuild(const std::function<bool(QMCTableRow&)>& keep, const std::vector<QMCTableRow>& added);
    // Blanks the record buffer and puts the user id into USERID.
    QMCFlag BeginRow(std::int32_t id);
    // The record buffer's bytes as a row.
    QMCTableRow TakeRow() const;
    // Appends the record buffer as a new row; 1 when it was written.
    QMCFlag AppendRow();
    // Writes `row` over the user's rows where they stand; 1 when written.
    QMCFlag WriteRowInPlace(std::int32_t id, const QMCTableRow& row);
    // Every change of the table file goes through here; `change` makes it
    // and answers the engine's code. Whether it may be made is decided by
    // the file as it is at the change: a file that cannot be written now is
    // never changed (nor replaced), whatever it was when the table was
    // opened, and one made writable since is opened afresh and changed. A
    // change that fails, or is refused, is told
    // in message 1018, naming the file and the reason, and the file stays
    // as it was; Retry opens the table afresh (the file may have been made
    // writable) and runs the change again, and Ignore refuses the change it
    // belongs to (QMCChangeUserTables; refused untold where that change
    // tells nothing). 1 when it was made; 0, untold, when the table is not
    // open (the user was told when it did not open).
    QMCFlag Write(const char* what, const std::function<std::uint16_t()>& change);
    // Tells the user that the table was not changed, with the reason of the
    // last failed step; answers whether they chose Retry.
    bool TellNotWritten() const;
    // Reports a failed table step on the debug channel; answers 0. The
    // reason, when given (else the engine's own account of the failure, when
    // it has one), is what a message says in place of the code's text.
    QMCFlag Failed(const char* what, std::uint16_t code, const char* reason = nullptr) const;

private:
    // Whether the table's file may be written now (the asking step of a
    // change); nothing is told.
    bool MayWrite() const;
    bool RowIsUsers(const std::uint8_t* row, const QMCTableRow& key) const;
    // The table holds the user's rows as given (see ReplaceUserRows).
    bool HoldsUserRows(std::int32_t id, const std::vector<QMCTableRow>& rows) const;
    // The USERID field's bytes of a row of the user.
    QMCTableRow UserKey(std::int32_t id) const;
    bool ReadAllRows(std::vector<QMCTableRow>& rows) const;
    // Opens the table's file (its new file while one stands) again.
    QMCFlag Reopen();
    QMCFlag OpenFile(const std::string& path);
    // Why the open table cannot be trusted (it is shorter than its header
    // says, its fields are not the spec's, or its keys cannot be read), with
    // the engine's code for it in `code`; empty when it can.
    std::string Damage(std::uint16_t& code) const;
    // Why the key fields of the open table cannot be trusted (a USERID that
    // is no number, or one id on two rows of a table of one row a user);
    // empty when every row's keys read.
    std::string DamagedKeys() const;

    std::string m_Path;
    std::string m_Staged;  // the new file read in place of the table's, "" for none
    mutable std::uint16_t m_LastError = 0;  // the engine's code of the last failed step, 0 for none
    mutable std::string m_LastReason;       // why the last step failed, when the code does not say it
    const char* m_FileName;
    const char* m_Spec;
    int m_KeyField;
    bool m_OneRowPerUser;
    bool m_SavedLast;
    std::unique_ptr<QMCDbfTable> m_Table;
    std::unique_ptr<QMCDbfRecord> m_Record;
};
