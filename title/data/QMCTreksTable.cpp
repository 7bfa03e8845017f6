/*
 * Makes and reads each user's trek rows. A user gets kTreks treks of kParts places each, drawn
 * from the title's places, with a shuffled face order for each trek. CreateTreks replaces all of a
 * user's rows, and MakeMissingTreks calls it only for a user who has none. WriteTrek replaces one
 * trek's row, and Get reads one part of a trek.
 */
#include "title/data/QMCTreksTable.h"

#include <vector>

#include "platform/debug.h"
#include "script/QMCConversions.h"

void QMCTreksTable::DrawDistinct(std::int32_t* out, std::int32_t count, std::int32_t low, std::int32_t high) {
    const std::int32_t range = high - low + 1;
    if (count <= 0 || range <= 0) return;
    // The pool has max(count, range) slots, and slot % range maps them to values. With count 6 and
    // range 4, slots 0..5 give 0,1,2,3,0,1 (plus low), so values repeat only when count exceeds
    // range.
    std::vector<bool> taken(static_cast<std::size_t>(count > range ? count : range), false);
    const auto pool = static_cast<std::int32_t>(taken.size());
    for (std::int32_t drawn = 0; drawn < count; ++drawn) {
        std::int32_t r = Random(pool - drawn);
        std::int32_t slot = 0;
        for (;; ++slot) {
            // Counts r down over the free slots and stops on the r-th one, counting from 1, so no
            // slot is drawn twice.
            if (!taken[static_cast<std::size_t>(slot)] && --r == 0) break;
        }
        taken[static_cast<std::size_t>(slot)] = true;
        out[drawn] = slot % range + low;
    }
}

QMCFlag QMCTreksTable::MakeRow(std::int32_t id, std::int32_t trek, const Route& places, const Route& faces,
                               QMCTableRow& row) {
    if (!BeginRow(id)) return 0;
    std::uint16_t rc = GetRecord()->PutInt(kTrekNum, trek);
    for (int i = 0; rc == 0 && i < kParts; ++i) rc = GetRecord()->PutInt(kPlace1 + i, places[i]);
    for (int i = 0; rc == 0 && i < kParts; ++i) rc = GetRecord()->PutInt(kFace1 + i, faces[i]);
    if (rc) return Failed("trek field", rc);
    row = TakeRow();
    return 1;
}

QMCFlag QMCTreksTable::CreateTreks(std::int32_t id, std::int32_t placeCount) {
    if (placeCount <= 0) {
        PW_DEBUG(UserData, "treks of user %d: the title has no places", int(id));
        return 0;
    }
    std::int32_t places[kTreks * kParts];
    // All kTreks*kParts places are drawn at once, so places do not repeat across treks, provided
    // the title has that many places.
    DrawDistinct(places, kTreks * kParts, 0, placeCount - 1);
    std::vector<QMCTableRow> rows;
    for (int t = 0; t < kTreks; ++t) {
        Route route {};
        Route faces {};
        for (int i = 0; i < kParts; ++i) route[i] = places[t * kParts + i];
        DrawDistinct(faces.data(), kParts, 1, kParts);
        QMCTableRow row;
        if (!MakeRow(id, t + 1, route, faces, row)) return 0;
        rows.push_back(std::move(row));
    }
    return ReplaceUserRows(id, rows);
}

QMCFlag QMCTreksTable::MakeMissingTreks(std::int32_t id, std::int32_t placeCount) {
    // No places, a closed table or a user who already has rows each count as success.
    if (placeCount <= 0 || !IsOpen() || CountUserRows(id) > 0) return 1;
    PW_DEBUG(UserData, "user %d has no treks; they are made", int(id));
    return CreateTreks(id, placeCount);
}

QMCFlag QMCTreksTable::WriteTrek(std::int32_t id, std::int32_t trek, const Route& places, const Route& faces) {
    QMCTableRow added;
    if (!MakeRow(id, trek, places, faces, added)) return 0;
    std::vector<QMCTableRow> rows;
    if (!ReadUserRows(id, rows)) return 0;
    std::vector<QMCTableRow> kept;
    for (QMCTableRow& row : rows) {
        LoadRow(row);
        std::int32_t number = 0;
        GetRecord()->GetInt(kTrekNum, number);
        // Every old row with this trek number is dropped and the new row is appended, leaving the
        // user one row for the trek.
        if (number != trek) kept.push_back(std::move(row));
    }
    kept.push_back(std::move(added));
    return ReplaceUserRows(id, kept);
}

std::int32_t QMCTreksTable::Get(std::int32_t id, std::int32_t trek, int first, std::int32_t n) {
    if (n < 1 || n > kParts || !IsOpen()) return -1;
    QMCDbfRecord key(GetTable());
    if (key.Blank() != 0 || key.PutInt(kUserId, id) != 0 || key.PutInt(kTrekNum, trek) != 0) return -1;
    std::uint32_t found = 0;
    if (GetTable()->GetRecordCount() == 0 || GetRecord()->Find(key, DBF_FIND_FIRST, &found) != 0 || found == 0)
        return -1;
    std::int32_t value = -1;
    // Reads part n counted from field `first`; for example, first = kPlace1 and n = 2 reads field
    // kPlace1 + 1.
    if (GetRecord()->GetInt(first + n - 1, value) != 0) return -1;
    return value;
}
