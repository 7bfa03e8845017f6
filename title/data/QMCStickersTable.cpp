/*
 * Reads and writes a user's sticker rows through the shared record, one row per sticker.
 */
#include "title/data/QMCStickersTable.h"

bool QMCStickersTable::LoadStickers(std::int32_t id, std::vector<QMCStickerRow>& stickers) {
    stickers.clear();
    std::vector<QMCTableRow> rows;
    if (!ReadUserRows(id, rows)) return false;
    for (const QMCTableRow& row : rows) {
        // Each row is loaded into the shared record before its two fields are read back from it.
        LoadRow(row);
        QMCStickerRow sticker;
        GetRecord()->GetInt(kStickerId, sticker.stickerId);
        GetRecord()->GetInt(kSlappedOn, sticker.slappedOn);
        stickers.push_back(sticker);
    }
    return true;
}

QMCFlag QMCStickersTable::SaveStickers(std::int32_t id, const std::vector<QMCStickerRow>& stickers) {
    std::vector<QMCTableRow> rows;
    for (const QMCStickerRow& sticker : stickers) {
        if (!BeginRow(id)) return 0;
        std::uint16_t rc = GetRecord()->PutInt(kStickerId, sticker.stickerId);
        if (rc == 0) rc = GetRecord()->PutInt(kSlappedOn, sticker.slappedOn);
        if (rc) return Failed("sticker field", rc);
        rows.push_back(TakeRow());
    }
    // Every row is built before this call, so a failing field returns early without replacing
    // anything; an empty list replaces the user's rows with none.
    return ReplaceUserRows(id, rows);
}
