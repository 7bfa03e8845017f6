/*
 * Moves one user's journey ids between table rows and a vector. Loading reads each row's id
 * through the record. Saving builds up to kMaxJourneys rows and replaces the user's rows in one
 * call.
 */
#include "title/data/QMCJourneysTable.h"

bool QMCJourneysTable::LoadJourneys(std::int32_t id, std::vector<std::int32_t>& journeys) {
    journeys.clear();
    std::vector<QMCTableRow> rows;
    if (!ReadUserRows(id, rows)) return false;
    for (const QMCTableRow& row : rows) {
        LoadRow(row);
        std::int32_t journey = 0;
        GetRecord()->GetInt(kJourneyId, journey);
        journeys.push_back(journey);
    }
    return true;
}

QMCFlag QMCJourneysTable::SaveJourneys(std::int32_t id, const std::vector<std::int32_t>& journeys) {
    std::vector<QMCTableRow> rows;
    for (std::size_t i = 0; i < journeys.size() && i < kMaxJourneys; ++i) {
        // A failure while building a row returns before ReplaceUserRows, so the user's stored rows
        // are left untouched.
        if (!BeginRow(id)) return 0;
        if (std::uint16_t rc = GetRecord()->PutInt(kJourneyId, journeys[i])) return Failed("JOURNEYID", rc);
        rows.push_back(TakeRow());
    }
    return ReplaceUserRows(id, rows);
}
