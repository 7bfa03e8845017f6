#include "title/data/QMCUserChange.h"

#include <vector>

#include "platform/debug.h"
#include "title/data/QMCJourneysTable.h"
#include "title/data/QMCPostcardsTable.h"
#include "title/data/QMCStickersTable.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"

QMCFlag QMCMendUserTables(const QMCUserTables& tables, std::int32_t placeCount) {
    // Fault mended: rows a run left of a user it was deleting or making
    // stayed for good, and a user whose treks were refused got them only at
    // their next log-in.
    // Without a users table to go by, every row would look like nobody's.
    QMCUsersTable* users = tables.users;
    if (users == nullptr || !users->IsOpen()) return 0;
    std::vector<bool> held(std::size_t(QMCUserTable::kMaxUserId) + 1, false);
    if (!users->MarkUserIds(held)) {
        PW_DEBUG(UserData, "users.dbf: a row cannot be read; the other tables are not mended");
        return 0;
    }
    bool mended = true;
    for (QMCUserTable* table : std::initializer_list<QMCUserTable*>{tables.postcards, tables.stickers, tables.journeys,
                                                                    tables.treks})
        if (table != nullptr && table->IsOpen()) mended = table->DropRowsOfOthers(held) && mended;
    // Users left without treks (their treks refused when they were made or
    // at a log-in, or a table from an older run) get them once treks.dbf
    // takes them.
    QMCTreksTable* treks = tables.treks;
    if (treks == nullptr || !treks->IsOpen() || placeCount <= 0) return mended ? 1 : 0;
    std::vector<bool> withTreks(held.size(), false);
    treks->MarkUserIds(withTreks);
    for (std::size_t id = 0; id < held.size(); ++id) {
        if (!held[id] || withTreks[id]) continue;
        if (!treks->CanWriteNow()) return 0;
        mended = treks->MakeMissingTreks(static_cast<std::int32_t>(id), placeCount) && mended;
    }
    return mended ? 1 : 0;
}

QMCFlag QMCChangeTablesWhole(const QMCUserTables& tables, std::int32_t placeCount,
                             std::initializer_list<QMCUserTable*> written, const std::function<QMCFlag()>& change) {
    // Fault mended: each change asked a table only when it came to write it,
    // so a delete answered Ignore at a read-only table had taken the users
    // row already and left the user's rows there for good (nobody could
    // choose that user again to remove them, and new users skipped their
    // ids).
    for (QMCUserTable* table : written) {
        if (table == nullptr || !table->IsOpen()) continue;
        if (table->CheckWritable() == 0) {
            PW_DEBUG(UserData, "%s refuses the change: nothing of it is written", table->GetFileName());
            return 0;
        }
    }
    if (QMCMendUserTables(tables, placeCount) == 0)
        PW_DEBUG(UserData, "the user tables are not mended whole; the rest waits for a table that can be written");
    return change();
}
