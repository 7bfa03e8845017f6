// A change of the user tables that writes more than one of them is made
// whole, by one rule for every such change (a new user, a delete, a card
// sent, the rosette with its flag, a trek step, the treks restarted, the
// sticker book cleared):
// 1. every table the change writes is asked first whether it can be written
//    now; one that cannot is told (Retry asks again once the user has made
//    it writable) and, answered Ignore, refuses the whole change: nothing of
//    it is written;
// 2. the tables are mended: rows of users that users.dbf does not hold are
//    dropped, and users without treks are given theirs, in every table that
//    can be written now;
// 3. the change writes its tables in an order that leaves every user in
//    users.dbf whole at any moment the program may end: a new user's rows
//    before their users row, a deleted user's users row before their rows.
//    What such an end leaves behind is rows of nobody, which step 2 of the
//    next change drops.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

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

// Makes `change`, which writes the tables `written` (nulls and tables that
// are not open are passed over: the title goes on without them), by the
// rule above; the change's answer, or 0 when a table refused it.
// `placeCount`: the places of the title that missing treks are drawn from.
QMCFlag QMCChangeTablesWhole(const QMCUserTables& tables, std::int32_t placeCount,
                             std::initializer_list<QMCUserTable*> written, const std::function<QMCFlag()>& change);

// Step 2 alone (a save of the user, which writes each table on its own):
// 1 when no table holds rows of nobody or a user without treks afterwards.
QMCFlag QMCMendUserTables(const QMCUserTables& tables, std::int32_t placeCount);
