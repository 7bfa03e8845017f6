// The record of the user who is logged in: a copy of their users row with
// their postcards, stickers and trek progress, loaded at log-in and saved
// back to the five tables.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/QMCObject.h"
#include "title/data/QMCJourneysTable.h"
#include "title/data/QMCPostcardsTable.h"
#include "title/data/QMCStickersTable.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUserChange.h"
#include "title/data/QMCUsersTable.h"

// What the record asks of the title around it: the script variables the
// progress is mirrored in, the postcard slots of the noticeboard and where
// the trek accessors point.
class QMCUserRecordHost {
public:
    enum Variable : int {
        kMoviesSeen,   // logical array: element n, movie n seen
        kTrekFace,     // number: the face of the current trek part
        kTrekPartDone, // number: set to 1 when a trek part is passed
        kTrekPart,     // number
        kTrekNumber,   // number
        kJourneyDone,  // logical array: element j, journey j made
        kJourneyList,  // number array: the journeys in the order made, from 1
        kJourneyCount, // number
    };
    virtual ~QMCUserRecordHost() = default;
    virtual void SetNumber(Variable variable, std::int32_t value) = 0;
    virtual std::int32_t GetNumber(Variable variable) = 0;
    // Arrays: the number of elements (0 when there is no such variable) and
    // element access (logical arrays answer 0 or 1).
    virtual std::int32_t GetElementCount(Variable variable) = 0;
    virtual std::int32_t GetElement(Variable variable, std::int32_t index) = 0;
    virtual void SetElement(Variable variable, std::int32_t index, std::int32_t value) = 0;
    // The noticeboard: number of pin slots, the picture line of a slot and
    // how many cards a user keeps.
    virtual std::int32_t GetSlotCount() = 0;
    virtual std::int32_t GetSlotLine(std::int32_t slot) = 0;
    virtual std::int32_t GetKeptCount() = 0;
    // The current user's current trek place changed (-1: none).
    virtual void SetCurrentPlace(std::int32_t place) = 0;
    // The number of places of the title, which a user's treks are drawn
    // from (0: the title has none, and its users no treks).
    virtual std::int32_t GetPlaceCount() = 0;
};

// One postcard of the user's list.
struct QMCPostcardRecord {
    std::int32_t position = 0;
    QMCPostcardRow card;
};

struct QMCStickerEntry {
    std::int32_t position = 0;
    std::int32_t stickerId = 0;
    QMCFlag slappedOn = 0;
};

// Content a table refused, and whether its table's file could not be
// written then (a file made writable since takes the content at the next
// save; a write that failed on a writable file is not tried again until the
// content changes).
template <class Content>
struct QMCRefusal {
    Content content;
    bool readOnly = false;
};

class QMCUserRecord : public QMCObject {
public:
    static constexpr std::int32_t kNoUser = -1;
    // Movies seen is one 32-bit set: bit n-1 for movie n.
    static constexpr std::int32_t kMovieBits = 32;
    // The rosette: the sticker awarded beside thirty others, with its flag
    // SEENROSETTE.
    static constexpr std::int32_t kRosetteSticker = 30;

    QMCUserRecord(const QMCUserTables& tables, QMCUserRecordHost& host) : m_Tables(tables), m_Host(host) {}

    // Saves the user loaded before, then loads the user; 0 (nothing else
    // changed) when the user has no row.
    QMCFlag Load(std::int32_t id);
    // Writes the user back to every table; 0 when no user is loaded or a
    // table does not hold what the record does (it could not be written, or
    // refused it before: see SaveRow).
    QMCFlag Save();
    // Writes the users row now, so that a change of it is told when it is
    // made. A row the table refused (the user was told, and went on without
    // it) is not sent again at every later save: the row is sent again once
    // it changes. 1 when the table holds the row.
    QMCFlag SaveRow();
    // Drops the loaded user without saving (the user is being deleted).
    void Forget();

    std::int32_t GetUserId() const { return m_UserId; }
    QMCUserRecordHost& GetHost() const { return m_Host; }
    // Empties the sticker list.
    void ClearStickers() { m_Stickers.clear(); }
    // Clears the sticker book: the user's stickers go from the stickers
    // table and the list, and SEENROSETTE becomes 0 (a rosette may be won
    // again). Both or neither: refused (the user was told), the book keeps
    // its stickers and the flag stays. 1 when cleared.
    QMCFlag ClearStickerBook();
    const QMCUserRow& GetRow() const { return m_Row; }
    const std::string& GetName() const { return m_Row.name; }
    const std::string& GetJourneyDate() const { return m_Row.journeyDate; }
    void SetName(const std::string& v) { m_Row.name = v; }
    void SetAge(const std::string& v) { m_Row.age = v; }
    void SetAddress1(const std::string& v) { m_Row.address1 = v; }
    void SetAddress2(const std::string& v) { m_Row.address2 = v; }
    void SetAddress3(const std::string& v) { m_Row.address3 = v; }
    void SetPhotoId(std::int32_t v) { m_Row.photoId = v; }
    void SetSeenRosette(QMCFlag v) { m_Row.seenRosette = v; }
    void SetNewPost(QMCFlag v) { m_Row.newPost = v; }
    void SetJourneyDate(const std::string& v) { m_Row.journeyDate = v; }
    void SetTrekNum(std::int32_t v) { m_Row.trekNum = v; }
    void SetTrekSkill(std::int32_t v) { m_Row.trekSkill = v; }

    // Stickers.
    QMCFlag HasSticker(std::int32_t id) const;
    QMCFlag IsStickerSlappedOn(std::int32_t id) const;
    // A sticker earned, and one slapped on, are written to the stickers
    // table at once; refused, the change is not made (AddSticker answers 0).
    // The rosette is written with the row's SEENROSETTE, both or neither.
    QMCFlag AddSticker(std::int32_t id);
    void SlapSticker(std::int32_t id);
    const std::vector<QMCStickerEntry>& GetStickers() const { return m_Stickers; }

    // Treks.
    std::int32_t GetTrekNum() const { return m_Row.trekNum; }
    std::int32_t GetTrekPart() const { return m_Row.trekPart; }
    std::int32_t GetTrekSkill() const { return m_Row.trekSkill; }
    std::int32_t GetCurrentPlace() const { return m_CurrentPlace; }
    std::int32_t GetPreviousPlace() const { return m_PreviousPlace; }
    // Whether part 1..10 of trek `trek` is behind the user: a later trek, or
    // a later part of this one.
    QMCFlag HasPassedTrekPart(std::int32_t trek, std::int32_t part) const {
        return m_UserId >= 0 && (m_Row.trekNum > trek || (m_Row.trekNum == trek && m_Row.trekPart > part)) ? 1 : 0;
    }
    // Moves on to the next trek part (past part 10: part 0 of the next
    // trek), updates the trek variables and saves the user. The step is
    // written at once; refused by the users table (the user was told), it
    // is not taken: the trek, its variables and places stay as they were,
    // and the answer is 0.
    QMCFlag NextTrekPart();
    // Sets the skill level and moves on as NextTrekPart: both are kept, or
    // neither.
    QMCFlag NextTrekPartAtSkill(std::int32_t skill);
    // Starts the treks again: new treks drawn from `placeCount` places,
    // trek 1, part 0. The treks and the users row are written at once, both
    // or neither: refused (the user was told), the user's treks and trek
    // stay as they were. 1 when restarted.
    QMCFlag RestartTreks(std::int32_t placeCount);
    void SetTrekPart(std::int32_t part);
    QMCFlag RefreshTrekPlaces();

    // Postcards, oldest first.
    const std::vector<QMCPostcardRecord>& GetPostcardList() const { return m_Postcards; }
    void SetCurrentPostcard(std::int32_t index) { m_CurrentPostcard = index; }
    std::int32_t GetCurrentPostcard() const { return m_CurrentPostcard; }
    // Sends a card: a row for the recipient (unless it is this user or -1)
    // with their new-post flag set, and a copy in this user's own list,
    // written at once with the recipient's row. 0 (nothing kept, nothing
    // written) when the recipient's row, the copy or the flag is refused.
    QMCFlag SendPostcard(std::int32_t recipient, const std::string& destName, std::int32_t cardId,
                         const std::array<std::string, 5>& lines, const std::string& fromName,
                         const std::array<std::string, 3>& addresses);
    QMCFlag AddPostcard(std::int32_t cardId, const std::string& destName, const std::array<std::string, 5>& lines,
                        const std::string& fromName, const std::array<std::string, 3>& addresses);

private:
    // Makes `change` whole (QMCChangeTablesWhole); a change not made leaves
    // the record's row as it was.
    QMCFlag Change(const std::function<QMCFlag()>& change);
    void LoadJourneys();
    // The movies-seen set of the row, from the script array.
    void TakeMoviesSeen();
    // Writes the row as it is; 1 when written.
    QMCFlag WriteRow();
    // Makes `change` to the row and writes it at once. Refused, the change
    // is taken back; what else the row held was refused with it and is not
    // sent again until the row changes.
    QMCFlag ChangeRow(const std::function<void(QMCUserRow&)>& change);
    // Moves on a trek part, with the skill level `skill`.
    QMCFlag MoveTrekOn(std::int32_t skill);
    // The user's postcards, journeys and stickers written back, and treks
    // they lack made (the rest of Save after the users row).
    QMCFlag SaveTables();
    // Writes the sticker list; 1 when written or nobody is loaded.
    QMCFlag SaveStickers();
    // Makes the user's treks when they have none (QMCTreksTable); refused
    // once, not again until the user's next Load.
    QMCFlag MakeMissingTreks();
    // The recipient's row of a card with the sender's own list (one write of
    // the postcards table), then the recipient's new-post flag; all or none.
    QMCFlag PostToRecipient(std::int32_t recipient, const QMCPostcardRow& card);
    // The rows of the user's postcard list.
    std::vector<QMCPostcardRow> OwnCards() const;
    std::vector<std::int32_t> JourneysToSave();
    // A free noticeboard slot chosen at random; -1 when every slot is taken.
    std::int32_t ChooseFreeSlot() const;
    void AppendPostcard(QMCPostcardRecord record);

    QMCUserTables m_Tables;
    QMCUserRecordHost& m_Host;
    std::int32_t m_UserId = kNoUser;
    QMCUserRow m_Row;
    // The row as the users table holds it (read at Load, and each write).
    QMCUserRow m_StoredRow;
    // What a table refused last of this user's row, postcards and journeys,
    // while the record still holds it: told once, it is not sent again
    // while the table still refuses it.
    std::optional<QMCRefusal<QMCUserRow>> m_RefusedRow;
    std::optional<QMCRefusal<std::vector<QMCPostcardRow>>> m_RefusedCards;
    std::optional<QMCRefusal<std::vector<std::int32_t>>> m_RefusedJourneys;
    // The user's missing treks were refused, and are not asked for again
    // while treks.dbf cannot be written.
    bool m_TreksRefused = false;
    std::int32_t m_CurrentPlace = -1;
    std::int32_t m_PreviousPlace = -1;
    std::int32_t m_CurrentPostcard = 0;
    std::vector<QMCPostcardRecord> m_Postcards;
    std::vector<QMCStickerEntry> m_Stickers;
};
