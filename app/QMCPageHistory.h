// The page history: the pages the user has visited, so that a "back"
// command can return to them. The title state owns one, pushes a record for
// each page opened and goes back from its navigation command. At most 32
// records are kept; pushing the page that is already the newest adds nothing.
#pragma once

#include <cstdint>

#include "core/QMCObList.h"
#include "core/QMCObject.h"

// One visited page: a 16-bit field and the page id.
class QMCPageRecord : public QMCObject {
public:
    QMCPageRecord() = default;
    QMCPageRecord(std::uint32_t pageId, std::int16_t field = 0) : m_Field(field), m_PageId(pageId) {}
    ~QMCPageRecord() override;
    // A record of the main frame's first open page (page id 0 when none).
    static QMCPageRecord* OfFirstPage();
    QMCFlag IsEqual(const QMCPageRecord& other) const { return m_PageId == other.m_PageId ? 1 : 0; }

    std::int16_t m_Field = 0;
    std::uint32_t m_PageId = 0;
};

enum : std::int32_t {
    kPageHistoryLimit = 32,
};

class QMCPageHistory : public QMCObList {
public:
    QMCPageHistory();
    ~QMCPageHistory() override;
    QMCPageHistory(const QMCPageHistory&) = delete;
    QMCPageHistory& operator=(const QMCPageHistory&) = delete;

    // 1 when the record was added (the history owns it now), 0 when it was
    // not (the caller still owns it).
    QMCFlag Push(QMCPageRecord* record);
    QMCFlag PushCurrentPage();
    // Shows the page n steps back; 1 when it went back, else 0 (and the
    // busy state the navigation command set ends).
    QMCFlag GoBack(std::int32_t n);
    QMCPageRecord* GetAt(std::int32_t n) const;
    QMCPageRecord* GetLast();
    QMCPageRecord* RemoveLast();
    QMCPageRecord* RemoveRecord(QMCPageRecord* record);

    // The history that records the pages shown (its owner, the title state,
    // registers it; null when none): the pages layer pushes the first open
    // page after each page it opens or changes there.
    static QMCPageHistory* GetRecording();
    static void SetRecording(QMCPageHistory* history);

private:
    QMCPageRecord* m_Extra = nullptr;
    QMCFlag m_ExtraOwned = 0;
};
