// The treks table (treks.dbf): each user's five treks, each a route of ten
// places with a face for each place.
#pragma once

#include <array>

#include "title/data/QMCUserTable.h"

class QMCTreksTable : public QMCUserTable {
public:
    static constexpr const char* kFileName = "treks.dbf";
    static constexpr const char* kSpec =
        "USERID:N3|TREKNUM:N2|PLACE1:N2|PLACE2:N2|PLACE3:N2|PLACE4:N2|PLACE5:N2|PLACE6:N2|PLACE7:N2|PLACE8:N2|"
        "PLACE9:N2|PLACE10:N2|FACE1:N2|FACE2:N2|FACE3:N2|FACE4:N2|FACE5:N2|FACE6:N2|FACE7:N2|FACE8:N2|FACE9:N2|"
        "FACE10:N2";
    enum Field : int { kUserId, kTrekNum, kPlace1, kFace1 = kPlace1 + 10 };
    static constexpr int kTreks = 5;
    static constexpr int kParts = 10;
    using Route = std::array<std::int32_t, kParts>;

    QMCTreksTable() : QMCUserTable(kFileName, kSpec, kTrekNum) {}

    // Draws the user's five treks: fifty different places out of the
    // title's placeCount (repeating only when it has fewer), each trek's
    // faces a random order of 1..10. 1 when written.
    QMCFlag CreateTreks(std::int32_t id, std::int32_t placeCount);
    // The user's treks, drawn (CreateTreks) when they have none: a user is
    // whole with their treks. 1 when they have them, or when the title has
    // no places to draw them from; 0 when they could not be written.
    QMCFlag MakeMissingTreks(std::int32_t id, std::int32_t placeCount);
    // Writes one trek of the user (replacing that trek's row); 1 when written.
    QMCFlag WriteTrek(std::int32_t id, std::int32_t trek, const Route& places, const Route& faces);
    // Place or face n (1..10) of the user's trek; -1 when there is none.
    std::int32_t GetPlace(std::int32_t id, std::int32_t trek, std::int32_t n) { return Get(id, trek, kPlace1, n); }
    std::int32_t GetFace(std::int32_t id, std::int32_t trek, std::int32_t n) { return Get(id, trek, kFace1, n); }
    QMCFlag DeleteTreks(std::int32_t id) { return DeleteUserRows(id); }

    // count values from low..high; all different while count <= the range.
    static void DrawDistinct(std::int32_t* out, std::int32_t count, std::int32_t low, std::int32_t high);

private:
    QMCFlag MakeRow(std::int32_t id, std::int32_t trek, const Route& places, const Route& faces, QMCTableRow& row);
    std::int32_t Get(std::int32_t id, std::int32_t trek, int first, std::int32_t n);
};
