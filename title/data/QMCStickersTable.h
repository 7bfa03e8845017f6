// The stickers table (stickers.dbf): the stickers each user holds and
// whether each is stuck into the sticker book.
#pragma once

#include <vector>

#include "title/data/QMCUserTable.h"

struct QMCStickerRow {
    std::int32_t stickerId = 0;
    std::int32_t slappedOn = 0;
};

class QMCStickersTable : public QMCUserTable {
public:
    static constexpr const char* kFileName = "stickers.dbf";
    static constexpr const char* kSpec = "USERID:N3|STICKERID:N2|SLAPPEDON:N1";
    enum Field : int { kUserId, kStickerId, kSlappedOn };

    QMCStickersTable() : QMCUserTable(kFileName, kSpec) {}

    // The user's stickers in file order; false when unreadable.
    bool LoadStickers(std::int32_t id, std::vector<QMCStickerRow>& stickers);
    // Replaces the user's rows with one row a sticker; 1 when written.
    QMCFlag SaveStickers(std::int32_t id, const std::vector<QMCStickerRow>& stickers);
    QMCFlag DeleteStickers(std::int32_t id) { return DeleteUserRows(id); }
};
