#include "title/data/QMCUserRecord.h"

#include <algorithm>

#include "platform/debug.h"
#include "script/QMCConversions.h"

namespace {

// Writes `content` with `write`, unless its table refused that very content
// before: the user was told then and went on without it, so it is not told
// again at every later save. Content that has changed since is sent, and so
// is the same content once the table's file can be written again: a file
// that was read-only is written once it is writable, and a write that
// failed on a writable file (a full disk, an I/O error) is tried again,
// untold, at each save until it is made. 1 when written.
// Fault mended: content refused once was never sent again in the run, so a
// movie seen, NEWPOST cleared or a journey made was lost at the close
// although the table, made writable or given room, would have taken it.
template <class Refused, class Content>
QMCFlag SaveUnlessRefused(const QMCUserTable& table, const Content& content, std::optional<Refused>& refused,
                          const std::function<QMCFlag()>& write) {
    const bool again = refused && refused->content == content;
    if (again && refused->readOnly && !table.CanWriteNow()) return 0;
    if (QMCChangeUserTables(write, !(again && !refused->readOnly))) {
        refused.reset();
        return 1;
    }
    refused = Refused{content, !table.CanWriteNow()};
    return 0;
}

}  // namespace

QMCFlag QMCUserRecord::Load(std::int32_t id) {
    if (m_UserId != kNoUser) Save();
    QMCUserRow row;
    if (!m_Tables.users || !m_Tables.users->ReadUser(id, row)) {
        PW_DEBUG(UserData, "user %d has no row to load", int(id));
        return 0;
    }
    m_UserId = id;
    m_Row = row;
    m_StoredRow = row;
    m_RefusedRow.reset();
    m_RefusedCards.reset();
    m_RefusedJourneys.reset();
    SetTrekPart(row.trekPart);
    // Movies seen is a 32-bit set: movies past 32 have no bit, so they load
    // as not seen (and are not kept by Save).
    const std::int32_t movies = m_Host.GetElementCount(QMCUserRecordHost::kMoviesSeen);
    const auto seen = static_cast<std::uint32_t>(row.movieSeen);
    for (std::int32_t n = 1; n <= movies; ++n)
        m_Host.SetElement(QMCUserRecordHost::kMoviesSeen, n, n <= kMovieBits ? (seen >> (n - 1)) & 1u : 0);

    m_Postcards.clear();
    std::vector<QMCPostcardRow> cards;
    if (m_Tables.postcards && m_Tables.postcards->LoadPostcards(id, cards)) {
        for (QMCPostcardRow& card : cards) {
            QMCPostcardRecord record;
            record.card = std::move(card);
            // A card another user sent and this one never saw gets a free
            // pin slot now; so does one whose stored slot is not a slot of
            // the catalogue (a damaged row).
            const std::int32_t slots = m_Host.GetSlotCount();
            const bool outside = slots > 0 && (record.card.position < 0 || record.card.position >= slots);
            if (record.card.attitude == -1 || record.card.position == -1 || outside) {
                if (outside && record.card.position != -1)
                    PW_DEBUG(UserData, "user %d: postcard slot %d outside the %d slots", int(id),
                             int(record.card.position), int(slots));
                const std::int32_t slot = ChooseFreeSlot();
                record.card.position = slot < 0 ? 0 : slot;
                record.card.attitude = m_Host.GetSlotLine(record.card.position);
            }
            AppendPostcard(std::move(record));
        }
    }
    LoadJourneys();
    m_Stickers.clear();
    std::vector<QMCStickerRow> stickers;
    if (m_Tables.stickers && m_Tables.stickers->LoadStickers(id, stickers))
        for (const QMCStickerRow& s : stickers)
            m_Stickers.push_back({static_cast<std::int32_t>(m_Stickers.size()), s.stickerId,
                                  static_cast<QMCFlag>(s.slappedOn)});
    // A user left without treks (their making refused, or the program ended
    // between their row and their treks) gets them now.
    MakeMissingTreks();
    RefreshTrekPlaces();
    return 1;
}

QMCFlag QMCUserRecord::MakeMissingTreks() {
    if (!m_Tables.treks || m_Tables.treks->CountUserRows(m_UserId) > 0) return 1;
    // Refused once (the user was told), they are not asked for again while
    // treks.dbf still cannot be written; they are made at the first change
    // or save once it can. (Fault mended: they waited for the user's next
    // log-in.)
    if (m_TreksRefused && !m_Tables.treks->CanWriteNow()) return 0;
    const QMCFlag made = m_Tables.treks->MakeMissingTreks(m_UserId, m_Host.GetPlaceCount());
    m_TreksRefused = made == 0;
    // The trek places follow the treks made.
    if (m_Tables.treks->CountUserRows(m_UserId) > 0) RefreshTrekPlaces();
    return made;
}

void QMCUserRecord::LoadJourneys() {
    std::vector<std::int32_t> journeys;
    if (!m_Tables.journeys || !m_Tables.journeys->LoadJourneys(m_UserId, journeys)) journeys.clear();
    const std::int32_t done = m_Host.GetElementCount(QMCUserRecordHost::kJourneyDone);
    const std::int32_t list = m_Host.GetElementCount(QMCUserRecordHost::kJourneyList);
    // A new user starts from empty arrays, not from the user before.
    // Elements are numbered from 1.
    for (std::int32_t i = 1; i <= done; ++i) m_Host.SetElement(QMCUserRecordHost::kJourneyDone, i, 0);
    for (std::int32_t i = 1; i <= list; ++i) m_Host.SetElement(QMCUserRecordHost::kJourneyList, i, 0);
    std::int32_t next = 1;
    for (std::int32_t j : journeys) {
        if (j >= 1 && j <= done) m_Host.SetElement(QMCUserRecordHost::kJourneyDone, j, 1);
        if (next <= list) m_Host.SetElement(QMCUserRecordHost::kJourneyList, next, j);
        ++next;
    }
    m_Host.SetNumber(QMCUserRecordHost::kJourneyCount, QMCJourneysTable::JourneyCount(journeys.size()));
}

std::vector<std::int32_t> QMCUserRecord::JourneysToSave() {
    std::vector<std::int32_t> journeys;
    const std::int32_t count = m_Host.GetNumber(QMCUserRecordHost::kJourneyCount);
    const std::int32_t list = m_Host.GetElementCount(QMCUserRecordHost::kJourneyList);
    for (std::int32_t i = 1; i <= count && i <= list; ++i)
        journeys.push_back(m_Host.GetElement(QMCUserRecordHost::kJourneyList, i));
    return journeys;
}

void QMCUserRecord::TakeMoviesSeen() {
    const std::int32_t movies = m_Host.GetElementCount(QMCUserRecordHost::kMoviesSeen);
    if (movies <= 0) return;
    // Only the first 32 movies fit the 32-bit set; later ones are dropped.
    std::uint32_t bits = 0;
    for (std::int32_t n = 1; n <= movies && n <= kMovieBits; ++n)
        if (m_Host.GetElement(QMCUserRecordHost::kMoviesSeen, n)) bits |= std::uint32_t(1) << (n - 1);
    if (movies > kMovieBits)
        PW_DEBUG(UserData, "user %d: movies past %d are not kept", int(m_UserId), int(kMovieBits));
    m_Row.movieSeen = static_cast<std::int32_t>(bits);
}

QMCFlag QMCUserRecord::WriteRow() {
    if (m_Tables.users == nullptr || m_Tables.users->WriteUser(m_UserId, m_Row) == 0) return 0;
    m_StoredRow = m_Row;
    return 1;
}

QMCFlag QMCUserRecord::SaveRow() {
    if (m_UserId < 0 || !m_Tables.users) return 0;
    // A movie seen has no moment of its own to be written at (a page script
    // marks it): it goes with the row's next write.
    TakeMoviesSeen();
    // A row as the table holds it is not written again. (The user's row was
    // made the table's last at their log-in.)
    if (m_Row == m_StoredRow) return 1;
    if (SaveUnlessRefused(*m_Tables.users, m_Row, m_RefusedRow, [this] { return WriteRow(); })) return 1;
    PW_DEBUG(UserData, "user %d: the users row holds what the table does not", int(m_UserId));
    return 0;
}

QMCFlag QMCUserRecord::ChangeRow(const std::function<void(QMCUserRow&)>& change) {
    if (m_UserId < 0) {
        // Nobody is loaded: there is no row to write.
        change(m_Row);
        return 1;
    }
    TakeMoviesSeen();
    const QMCUserRow before = m_Row;
    change(m_Row);
    if (m_Row == before) return 1;
    if (WriteRow()) {
        m_RefusedRow.reset();
        return 1;
    }
    // Refused, the change is not made. The rest of the row went with it and
    // was told; it is not sent again until the row changes, or its file,
    // read-only then, can be written.
    m_Row = before;
    m_RefusedRow = QMCRefusal<QMCUserRow>{m_Row, !m_Tables.users->CanWriteNow()};
    return 0;
}

QMCFlag QMCUserRecord::Save() {
    if (m_UserId < 0 || !m_Tables.users) return 0;
    // Users without treks get them where treks.dbf can be written.
    QMCMendUserTables(m_Tables, m_Host.GetPlaceCount());
    bool ok = SaveRow() != 0;
    ok = SaveTables() && ok;
    if (!ok) PW_DEBUG(UserData, "user %d was not saved whole", int(m_UserId));
    return ok ? 1 : 0;
}

QMCFlag QMCUserRecord::SaveTables() {
    bool ok = true;
    if (m_Tables.postcards) {
        const std::vector<QMCPostcardRow> cards = OwnCards();
        ok = SaveUnlessRefused(*m_Tables.postcards, cards, m_RefusedCards,
                               [&] { return m_Tables.postcards->SavePostcards(m_UserId, cards); }) &&
             ok;
    }
    if (m_Tables.journeys) {
        const std::vector<std::int32_t> journeys = JourneysToSave();
        ok = SaveUnlessRefused(*m_Tables.journeys, journeys, m_RefusedJourneys,
                               [&] { return m_Tables.journeys->SaveJourneys(m_UserId, journeys); }) &&
             ok;
    }
    ok = SaveStickers() && ok;
    // Treks the user still lacks are made, unless they were refused and
    // treks.dbf still cannot be written.
    ok = MakeMissingTreks() && ok;
    return ok ? 1 : 0;
}

void QMCUserRecord::Forget() {
    m_UserId = kNoUser;
    m_Row = QMCUserRow();
    m_StoredRow = QMCUserRow();
    m_RefusedRow.reset();
    m_RefusedCards.reset();
    m_RefusedJourneys.reset();
    m_Postcards.clear();
    m_Stickers.clear();
    m_TreksRefused = false;
    m_CurrentPlace = m_PreviousPlace = -1;
}

QMCFlag QMCUserRecord::HasSticker(std::int32_t id) const {
    return std::any_of(m_Stickers.begin(), m_Stickers.end(), [id](const QMCStickerEntry& s) { return s.stickerId == id; })
               ? 1
               : 0;
}

QMCFlag QMCUserRecord::IsStickerSlappedOn(std::int32_t id) const {
    for (const QMCStickerEntry& s : m_Stickers)
        if (s.stickerId == id) return s.slappedOn;
    return 0;
}

QMCFlag QMCUserRecord::SaveStickers() {
    if (m_UserId < 0 || !m_Tables.stickers) return 1;
    std::vector<QMCStickerRow> stickers;
    for (const QMCStickerEntry& s : m_Stickers) stickers.push_back({s.stickerId, s.slappedOn});
    return m_Tables.stickers->SaveStickers(m_UserId, stickers);
}

QMCFlag QMCUserRecord::AddSticker(std::int32_t id) {
    if (HasSticker(id)) return 1;
    m_Stickers.push_back({static_cast<std::int32_t>(m_Stickers.size()), id, 0});
    // Written at once, so that a table that cannot take it is told now, at
    // the earning; a sticker refused is not earned. The rosette goes with
    // its flag (SEENROSETTE, set as the book offered it), in one change.
    const bool rosette = id == kRosetteSticker && m_UserId >= 0;
    const QMCFlag kept = Change([&] { return QMCFlag(SaveStickers() != 0 && (!rosette || SaveRow() != 0) ? 1 : 0); });
    if (kept) return 1;
    PW_DEBUG(UserData, "user %d: sticker %d not kept", int(m_UserId), int(id));
    m_Stickers.pop_back();
    // A rosette refused takes its flag back with it: a flag saved later
    // without the rosette would keep the rosette from being offered again.
    if (rosette) m_Row.seenRosette = m_StoredRow.seenRosette;
    return 0;
}

void QMCUserRecord::SlapSticker(std::int32_t id) {
    for (QMCStickerEntry& s : m_Stickers) {
        if (s.stickerId != id || s.slappedOn != 0) continue;
        s.slappedOn = 1;
        // Written at once like the earning; refused, the sticker stays to be
        // slapped on the next time its page opens.
        if (Change([this] { return SaveStickers(); }) == 0) {
            PW_DEBUG(UserData, "user %d: sticker %d not kept as slapped on", int(m_UserId), int(id));
            s.slappedOn = 0;
        }
    }
}

QMCFlag QMCUserRecord::ClearStickerBook() {
    if (m_UserId < 0 || !m_Tables.stickers) return 0;
    // The flag and the stickers go in one change.
    const QMCFlag cleared = Change([&] {
        if (ChangeRow([](QMCUserRow& row) { row.seenRosette = 0; }) == 0) return QMCFlag(0);
        return m_Tables.stickers->DeleteStickers(m_UserId);
    });
    if (cleared == 0) {
        PW_DEBUG(UserData, "user %d: the sticker book is not cleared", int(m_UserId));
        return 0;
    }
    m_Stickers.clear();
    return 1;
}

void QMCUserRecord::SetTrekPart(std::int32_t part) {
    m_Row.trekPart = part;
    m_Host.SetNumber(QMCUserRecordHost::kTrekPart, part);
}

QMCFlag QMCUserRecord::NextTrekPart() { return MoveTrekOn(m_Row.trekSkill); }

QMCFlag QMCUserRecord::NextTrekPartAtSkill(std::int32_t skill) { return MoveTrekOn(skill); }

QMCFlag QMCUserRecord::MoveTrekOn(std::int32_t skill) {
    std::int32_t trek = m_Row.trekNum;
    std::int32_t part = m_Row.trekPart + 1;
    const bool partDone = part < QMCTreksTable::kParts + 1;
    if (!partDone) {
        part = 0;
        ++trek;
    }
    // The part reached is written at once, so that it outlives the program;
    // a step the users table refuses (the user was told) is not taken.
    if (Change([&] {
            return ChangeRow([&](QMCUserRow& row) {
                row.trekSkill = skill;
                row.trekNum = trek;
                row.trekPart = part;
            });
        }) == 0) {
        PW_DEBUG(UserData, "user %d: trek %d part %d not kept; the trek stays at part %d", int(m_UserId), int(trek),
                 int(part), int(m_Row.trekPart));
        return 0;
    }
    if (partDone) m_Host.SetNumber(QMCUserRecordHost::kTrekPartDone, 1);
    RefreshTrekPlaces();
    m_Host.SetNumber(QMCUserRecordHost::kTrekPart, m_Row.trekPart);
    m_Host.SetNumber(QMCUserRecordHost::kTrekNumber, m_Row.trekNum);
    // The rest of the user is saved with it.
    if (m_UserId >= 0 && SaveTables() == 0) PW_DEBUG(UserData, "user %d was not saved whole", int(m_UserId));
    return 1;
}

QMCFlag QMCUserRecord::RestartTreks(std::int32_t placeCount) {
    if (m_UserId < 0 || !m_Tables.treks) return 0;
    QMCTreksTable& treks = *m_Tables.treks;
    // The new treks and the trek back at its start, in one change.
    const QMCFlag restarted = Change([&] {
        if (treks.CreateTreks(m_UserId, placeCount) == 0) return QMCFlag(0);
        return ChangeRow([](QMCUserRow& row) {
            row.trekNum = 1;
            row.trekPart = 0;
        });
    });
    if (restarted == 0) {
        PW_DEBUG(UserData, "user %d: the treks are not restarted", int(m_UserId));
        return 0;
    }
    SetTrekPart(0);
    m_Host.SetNumber(QMCUserRecordHost::kTrekNumber, m_Row.trekNum);
    RefreshTrekPlaces();
    return 1;
}

QMCFlag QMCUserRecord::RefreshTrekPlaces() {
    if (!m_Tables.treks) return 0;
    const std::int32_t part = m_Row.trekPart;
    m_CurrentPlace = m_Tables.treks->GetPlace(m_UserId, m_Row.trekNum, part);
    m_PreviousPlace = m_Tables.treks->GetPlace(m_UserId, m_Row.trekNum, part > 0 ? part - 1 : part);
    const std::int32_t face = m_Tables.treks->GetFace(m_UserId, m_Row.trekNum, part);
    m_Host.SetNumber(QMCUserRecordHost::kTrekFace, face);
    m_Host.SetCurrentPlace(m_CurrentPlace);
    return m_CurrentPlace >= 0 && face >= 0 ? 1 : 0;
}

std::int32_t QMCUserRecord::ChooseFreeSlot() const {
    const std::int32_t slots = m_Host.GetSlotCount();
    std::vector<std::int32_t> free;
    for (std::int32_t s = 0; s < slots; ++s)
        if (std::none_of(m_Postcards.begin(), m_Postcards.end(),
                         [s](const QMCPostcardRecord& r) { return r.card.position == s; }))
            free.push_back(s);
    if (free.empty()) return -1;
    return free[static_cast<std::size_t>(Random(static_cast<std::int32_t>(free.size())) - 1)];
}

void QMCUserRecord::AppendPostcard(QMCPostcardRecord record) {
    const std::int32_t kept = m_Host.GetKeptCount() > 0 ? m_Host.GetKeptCount()
                                                        : static_cast<std::int32_t>(QMCPostcardsTable::kKept);
    // A full list gives the new card the place of the oldest card, which
    // goes; otherwise the card takes the next place. The places of the cards
    // that stay never change.
    record.position = static_cast<std::int32_t>(m_Postcards.size());
    while (!m_Postcards.empty() && static_cast<std::int32_t>(m_Postcards.size()) >= kept) {
        record.position = m_Postcards.front().position;
        m_Postcards.erase(m_Postcards.begin());
    }
    m_Postcards.push_back(std::move(record));
}

QMCFlag QMCUserRecord::AddPostcard(std::int32_t cardId, const std::string& destName,
                                   const std::array<std::string, 5>& lines, const std::string& fromName,
                                   const std::array<std::string, 3>& addresses) {
    QMCPostcardRecord record;
    record.card.cardId = cardId;
    record.card.fromId = m_UserId;
    record.card.messages = lines;
    record.card.fromName = fromName;
    record.card.addresses = addresses;
    record.card.destName = destName;
    const std::int32_t slot = ChooseFreeSlot();
    if (slot >= 0) {
        record.card.position = slot;
        record.card.attitude = m_Host.GetSlotLine(slot);
    } else if (!m_Postcards.empty()) {
        record.card.position = m_Postcards.front().card.position;
        record.card.attitude = m_Postcards.front().card.attitude;
    }
    AppendPostcard(std::move(record));
    return 1;
}

QMCFlag QMCUserRecord::SendPostcard(std::int32_t recipient, const std::string& destName, std::int32_t cardId,
                                    const std::array<std::string, 5>& lines, const std::string& fromName,
                                    const std::array<std::string, 3>& addresses) {
    const bool toOther = recipient != m_UserId && recipient != -1 && m_Tables.postcards && m_Tables.users;
    QMCPostcardRow card;
    card.cardId = cardId;
    card.fromId = m_UserId;
    card.messages = lines;
    card.fromName = fromName;
    card.addresses = addresses;
    card.attitude = -1;
    card.position = -1;
    card.destName = destName;
    const std::vector<QMCPostcardRecord> listBefore = m_Postcards;
    const QMCFlag kept = AddPostcard(cardId, destName, lines, fromName, addresses);
    // Fault mended: the sender's copy reached the table only with the next
    // save, so a run that ended after the send lost it while the recipient
    // had the card; it is written now, in the one write of the recipient's
    // row. A send is one change: the recipient's row, the sender's copy and
    // the recipient's new-post flag, or none of them.
    const QMCFlag sent = Change([&] {
        if (toOther) return PostToRecipient(recipient, card);
        if (m_UserId < 0 || !m_Tables.postcards) return QMCFlag(1);
        return m_Tables.postcards->SavePostcards(m_UserId, OwnCards());
    });
    if (sent == 0) {
        PW_DEBUG(UserData, "user %d: the card to user %d was not sent", int(m_UserId), int(recipient));
        m_Postcards = listBefore;
        return 0;
    }
    if (m_UserId >= 0) m_RefusedCards.reset();
    return kept;
}

std::vector<QMCPostcardRow> QMCUserRecord::OwnCards() const {
    std::vector<QMCPostcardRow> cards;
    for (const QMCPostcardRecord& record : m_Postcards) cards.push_back(record.card);
    return cards;
}

QMCFlag QMCUserRecord::PostToRecipient(std::int32_t recipient, const QMCPostcardRow& card) {
    if (!m_Tables.postcards->SendPostcard(recipient, card, m_UserId, OwnCards())) return 0;
    return m_Tables.users->SetNewPost(recipient, 1);
}

QMCFlag QMCUserRecord::Change(const std::function<QMCFlag()>& change) {
    // A change not made wrote nothing: the record holds the row as before.
    const QMCUserRow row = m_Row;
    const QMCUserRow stored = m_StoredRow;
    const QMCFlag made = QMCChangeTablesWhole(m_Tables, m_Host.GetPlaceCount(), change);
    if (made != 0) return made;
    m_Row = row;
    m_StoredRow = stored;
    // A users table that refused the change refused the row as the record
    // holds it (the user was told): it is not sent again while the table
    // still refuses.
    if (m_UserId >= 0 && m_Tables.users != nullptr && !m_Tables.users->CanWriteNow()) {
        TakeMoviesSeen();
        if (m_Row != m_StoredRow) m_RefusedRow = QMCRefusal<QMCUserRow>{m_Row, true};
    }
    return made;
}
