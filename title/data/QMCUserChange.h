// Every change of the user tables (a new user, a delete, a card sent, the
// rosette with its flag, a trek step, the treks restarted, the sticker book
// cleared, journeys, a save) is made by one rule:
// 1. the change works out what each table it touches would hold: a table
//    whose file would change gets its new file written in full beside it
//    ("users.new.dbf") and flushed, and is read from there for the rest of
//    the change; a table that would stay as it is is neither asked nor
//    written;
// 2. a table whose file cannot be written now is told (Retry asks again
//    once the user has made it writable) and, answered Ignore, refuses the
//    whole change: its new files are removed and nothing of it is written;
// 3. the new files take their tables' places together: a small commit
//    record naming them is written and flushed, the new files are renamed
//    over their tables, and the record is removed. (One table alone is
//    simply renamed.) At the session's start, before any table is read, a
//    record left by a run that ended inside its renames is finished, and
//    new files with no record are removed, so a change is whole or not made
//    whatever moment the program ends at.
// Rows of an id users.dbf does not hold are left as they are: a users.dbf
// that is missing or damaged for a run costs nobody their rows.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/QMCObject.h"

class QMCUsersTable;
class QMCPostcardsTable;
class QMCStickersTable;
class QMCJourneysTable;
class QMCTreksTable;
class QMCUserTable;

// The five tables of a session (owned by it).
struct QMCUserTables {
    QMCUsersTable* users = nullptr;
    QMCPostcardsTable* postcards = nullptr;
    QMCStickersTable* stickers = nullptr;
    QMCJourneysTable* journeys = nullptr;
    QMCTreksTable* treks = nullptr;
};

// The file name of the commit record in the tables' folder.
constexpr const char* kUserTablesCommitRecord = "usertables.commit";

// Makes `change` by the rule above: every table write it makes is one
// commit; the change's answer, or 0 when it was refused (nothing of it
// written). A change made inside another joins it. `tell`: a table that
// cannot be written is told (false: it refuses untold, for content the user
// was told of before and that is tried again).
QMCFlag QMCChangeUserTables(const std::function<QMCFlag()>& change, bool tell = true);

// Makes `change` as QMCChangeUserTables does; once it is made, users
// without treks get theirs (drawn from `placeCount` places) where treks.dbf
// can be written now, untold.
QMCFlag QMCChangeTablesWhole(const QMCUserTables& tables, std::int32_t placeCount,
                             const std::function<QMCFlag()>& change);

// Gives users without treks (an older run's tables, or treks refused) theirs
// where treks.dbf can be written now, untold; 1 when none lacks them.
QMCFlag QMCMendUserTables(const QMCUserTables& tables, std::int32_t placeCount);

// At the start, before any table of the folder is read: finishes the commit
// a run that ended inside its renames left, and removes new files of the
// tables named (file names) that no record names (also those named as
// earlier runs named them, and the empty table such a run left beside its
// table).
void QMCFinishUserTableCommit(const std::string& directory, std::initializer_list<const char*> tableFiles);

// For the tables' own writes (QMCUserTable).
namespace QMCUserTableCommit {
// Whether a table that cannot be written is told.
bool Tells();
// A table refused its write: the change is not made.
void Refuse();
// Writes `data` as the table's new file (NewFileOf) in full and flushes it, and counts the table into the change
// (or, outside a change, puts it in place at once). 0, or the engine's code
// (errno in `error`) of the failed step; the new file is then removed.
std::uint16_t Stage(QMCUserTable& table, const std::string& data);
// The path of the new file of a table's file: its path, a link followed,
// with ".new" before its extension ("users.new.dbf"), a name the table
// engine opens as it stands.
std::string NewFileOf(const std::string& path);
}  // namespace QMCUserTableCommit
