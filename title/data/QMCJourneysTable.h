// The journeys table (journeys.dbf): the journeys each user has made, in
// the order made.
#pragma once

#include <vector>

#include "title/data/QMCUserTable.h"

class QMCJourneysTable : public QMCUserTable {
public:
    static constexpr const char* kFileName = "journeys.dbf";
    static constexpr const char* kSpec = "USERID:N3|JOURNEYID:N2";
    enum Field : int { kUserId, kJourneyId };
    // The most journey rows a user keeps.
    static constexpr std::size_t kMaxJourneys = 19;

    QMCJourneysTable() : QMCUserTable(kFileName, kSpec) {}

    // The user's journey ids in file order; false when unreadable.
    bool LoadJourneys(std::int32_t id, std::vector<std::int32_t>& journeys);
    // The journey count the title shows for that many rows: the rows, except
    // that a full list of 19 counts as 20.
    static std::int32_t JourneyCount(std::size_t rows) {
        return rows == kMaxJourneys ? std::int32_t(kMaxJourneys + 1) : static_cast<std::int32_t>(rows);
    }
    // Replaces the user's rows with the first 19 journeys; 1 when written.
    QMCFlag SaveJourneys(std::int32_t id, const std::vector<std::int32_t>& journeys);
    QMCFlag DeleteJourneys(std::int32_t id) { return DeleteUserRows(id); }
};
