// The postcards table (pcards.dbf): the cards each user keeps, oldest
// first, at most ten a user.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "title/data/QMCUserTable.h"

// One postcard row (without its USERID).
struct QMCPostcardRow {
    std::int32_t cardId = 0;
    std::int32_t fromId = 0;
    std::array<std::string, 5> messages;
    // -1 in both: a card another user sent that was never shown.
    std::int32_t attitude = 0;
    std::int32_t position = 0;
    std::string fromName;
    std::array<std::string, 3> addresses;
    std::string destName;

    bool operator==(const QMCPostcardRow&) const = default;
};

class QMCPostcardsTable : public QMCUserTable {
public:
    static constexpr const char* kFileName = "pcards.dbf";
    static constexpr const char* kSpec =
        "USERID:N3|PCARDID:N2|FROMID:N3|MESSAGE1:C20|MESSAGE2:C20|MESSAGE3:C20|MESSAGE4:C20|MESSAGE5:C20|"
        "ATTITUDE:N2|POSITION:N2|FROMNAME:C20|ADDRESS1:C20|ADDRESS2:C20|ADDRESS3:C20|DESTNAME:C20";
    enum Field : int {
        kUserId,
        kCardId,
        kFromId,
        kMessage1,
        kAttitude = kMessage1 + 5,
        kPosition,
        kFromName,
        kAddress1,
        kDestName = kAddress1 + 3,
    };
    // The most cards a user keeps.
    static constexpr std::size_t kKept = 10;

    QMCPostcardsTable() : QMCUserTable(kFileName, kSpec) {}

    // Adds a card to the user's rows; when the user already holds ten (or,
    // in a damaged table, more) the oldest go first. 1 when written.
    QMCFlag WritePostcard(std::int32_t id, const QMCPostcardRow& card);
    // A card sent: added to the recipient's rows as WritePostcard adds it,
    // and the sender's rows replaced with their cards as SavePostcards
    // does (none for a sender below 0), in one write. 1 when written.
    QMCFlag SendPostcard(std::int32_t recipient, const QMCPostcardRow& card, std::int32_t sender,
                         const std::vector<QMCPostcardRow>& senderCards);
    // The user's cards in file order (oldest first); false when unreadable.
    bool LoadPostcards(std::int32_t id, std::vector<QMCPostcardRow>& cards);
    // Replaces the user's rows with these cards (the newest ten); 1 when
    // written.
    QMCFlag SavePostcards(std::int32_t id, const std::vector<QMCPostcardRow>& cards);
    QMCFlag DeletePostcards(std::int32_t id) { return DeleteUserRows(id); }

private:
    // The user's rows with the card added (the oldest going past ten).
    QMCFlag RowsWithCard(std::int32_t id, const QMCPostcardRow& card, std::vector<QMCTableRow>& rows);
    // The rows of the newest ten cards.
    QMCFlag RowsOfCards(std::int32_t id, const std::vector<QMCPostcardRow>& cards, std::vector<QMCTableRow>& rows);
    QMCFlag MakeRow(std::int32_t id, const QMCPostcardRow& card, QMCTableRow& row);
};
