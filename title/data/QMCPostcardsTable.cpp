/*
 * Turns postcard structs into user table rows and back, keeping each user's cards to the newest
 * kKept. MakeRow fills the shared record field by field and takes the row out. RowsWithCard and
 * RowsOfCards build whole row lists from it, and the public writers hand those lists to the base
 * table's replace calls, so nothing is replaced until every row has been built.
 */
#include "title/data/QMCPostcardsTable.h"

QMCFlag QMCPostcardsTable::MakeRow(std::int32_t id, const QMCPostcardRow& card, QMCTableRow& row) {
    // Each put runs only while rc is still 0, so the first failing field's code is the one passed
    // to Failed and later fields are skipped; the row is taken only when every field succeeded.
    if (!BeginRow(id)) return 0;
    QMCDbfRecord& r = *GetRecord();
    std::uint16_t rc = r.PutInt(kCardId, card.cardId);
    if (rc == 0) rc = r.PutInt(kFromId, card.fromId);
    for (int i = 0; rc == 0 && i < 5; ++i) rc = r.PutString(kMessage1 + i, card.messages[i].c_str());
    if (rc == 0) rc = r.PutInt(kAttitude, card.attitude);
    if (rc == 0) rc = r.PutInt(kPosition, card.position);
    if (rc == 0) rc = r.PutString(kFromName, card.fromName.c_str());
    for (int i = 0; rc == 0 && i < 3; ++i) rc = r.PutString(kAddress1 + i, card.addresses[i].c_str());
    if (rc == 0) rc = r.PutString(kDestName, card.destName.c_str());
    if (rc) return Failed("postcard field", rc);
    row = TakeRow();
    return 1;
}

QMCFlag QMCPostcardsTable::RowsWithCard(std::int32_t id, const QMCPostcardRow& card, std::vector<QMCTableRow>& rows) {
    QMCTableRow added;
    if (!MakeRow(id, card, added)) return 0;
    if (!ReadUserRows(id, rows)) return 0;
    // Drops just enough of the oldest rows that adding the new card leaves kKept: with 10 rows
    // held, 1 goes and the result is 10; with 12 (a damaged table), 3 go; with 4, none go and the
    // result is 5.
    const std::size_t drop = rows.size() >= kKept ? rows.size() - kKept + 1 : 0;
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(drop));
    rows.push_back(std::move(added));
    return 1;
}

QMCFlag QMCPostcardsTable::RowsOfCards(std::int32_t id, const std::vector<QMCPostcardRow>& cards,
                                       std::vector<QMCTableRow>& rows) {
    rows.clear();
    // Takes the tail of the list: 13 cards start at index 3, leaving the newest 10; ten or fewer
    // cards are all written.
    const std::size_t first = cards.size() > kKept ? cards.size() - kKept : 0;
    for (std::size_t i = first; i < cards.size(); ++i) {
        QMCTableRow row;
        if (!MakeRow(id, cards[i], row)) return 0;
        rows.push_back(std::move(row));
    }
    return 1;
}

QMCFlag QMCPostcardsTable::WritePostcard(std::int32_t id, const QMCPostcardRow& card) {
    std::vector<QMCTableRow> rows;
    if (!RowsWithCard(id, card, rows)) return 0;
    return ReplaceUserRows(id, rows);
}

QMCFlag QMCPostcardsTable::SendPostcard(std::int32_t recipient, const QMCPostcardRow& card, std::int32_t sender,
                                        const std::vector<QMCPostcardRow>& senderCards) {
    UserRows users(1);
    users[0].first = recipient;
    if (!RowsWithCard(recipient, card, users[0].second)) return 0;
    // A sender below 0, or one who is also the recipient, adds no second user, so only the
    // recipient's rows are written.
    if (sender >= 0 && sender != recipient) {
        users.emplace_back(sender, std::vector<QMCTableRow>());
        if (!RowsOfCards(sender, senderCards, users[1].second)) return 0;
    }
    return ReplaceRowsOfUsers(users);
}

bool QMCPostcardsTable::LoadPostcards(std::int32_t id, std::vector<QMCPostcardRow>& cards) {
    cards.clear();
    std::vector<QMCTableRow> rows;
    if (!ReadUserRows(id, rows)) return false;
    QMCDbfRecord& r = *GetRecord();
    for (const QMCTableRow& row : rows) {
        LoadRow(row);
        QMCPostcardRow card;
        r.GetInt(kCardId, card.cardId);
        r.GetInt(kFromId, card.fromId);
        for (int i = 0; i < 5; ++i) card.messages[i] = r.GetText(kMessage1 + i);
        r.GetInt(kAttitude, card.attitude);
        r.GetInt(kPosition, card.position);
        card.fromName = r.GetText(kFromName);
        for (int i = 0; i < 3; ++i) card.addresses[i] = r.GetText(kAddress1 + i);
        card.destName = r.GetText(kDestName);
        cards.push_back(std::move(card));
    }
    return true;
}

QMCFlag QMCPostcardsTable::SavePostcards(std::int32_t id, const std::vector<QMCPostcardRow>& cards) {
    std::vector<QMCTableRow> rows;
    if (!RowsOfCards(id, cards, rows)) return 0;
    return ReplaceUserRows(id, rows);
}
