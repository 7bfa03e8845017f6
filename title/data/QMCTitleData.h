// The fixed title data that the title state reads with the page data: the
// postcard catalogue, the sticker catalogue, the place table and the trek
// records. Each reader checks every count against the bytes left in the
// archive before it sizes anything, and answers 0 (after a line on the
// page data channel) when a count or a record does not fit; nothing of a
// refused list is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"

// The answer of every title-state lookup that finds nothing.
constexpr std::int32_t kTitleNoneValue = -2;

// One postcard of the catalogue: the picture names of its attitudes, the
// page that shows it and the values the navigation bar reads back.
struct QMCPostcardEntry {
    static constexpr std::int32_t kMaxLines = 5;
    QMCString lines[kMaxLines];
    std::int32_t value1 = 0;
    std::uint32_t pageId = 0;
    std::int32_t value3 = 0;
    QMCString name;
    std::int16_t flag = 0;
};

class QMCPostcardCatalogue : public QMCObject {
public:
    // L, N, M, then N entries (their message lines as string references,
    // three numbers, a name, a flag, the pin position and the line number
    // of slot i). L must lie in 0..5.
    QMCFlag Read(QMCArchive& archive);
    void Clear();

    std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    std::int32_t GetSlotCount() const { return GetEntryCount(); }
    std::int32_t GetKeptCount() const { return m_KeptCount; }
    std::int32_t GetLinesPerEntry() const { return m_LinesPerEntry; }
    // The entry at the index, null outside the catalogue.
    const QMCPostcardEntry* GetEntry(std::int32_t index) const;
    // Line `line` of the entry; empty outside the catalogue or 0..4.
    void GetMessage(QMCString& text, std::int32_t index, std::int32_t line) const;
    // The page that shows the entry; the none value outside the catalogue.
    std::uint32_t GetPageId(std::int32_t index) const;
    // A slot's pin position ((0, 0) outside) and message line (0 outside).
    QMCPoint GetPinPosition(std::int32_t slot) const;
    std::int32_t GetSlotLine(std::int32_t slot) const;

private:
    std::vector<QMCPostcardEntry> m_Entries;
    std::vector<QMCPoint> m_PinPositions;
    std::vector<std::int32_t> m_SlotLines;
    std::int32_t m_KeptCount = 0;
    std::int32_t m_LinesPerEntry = 0;
};

// Sticker n is shown on the page of entry n.
class QMCStickerCatalogue : public QMCObject {
public:
    QMCFlag Read(QMCArchive& archive);
    void Clear() { m_PageIds.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_PageIds.size()); }
    // The page of the sticker; the none value for an id outside the list.
    std::uint32_t GetPageId(std::int32_t stickerId) const;

private:
    std::vector<std::uint32_t> m_PageIds;
};

struct QMCPlaceEntry {
    std::int32_t placeId = 0;
    std::uint32_t firstPage = 0;
    std::uint32_t secondPage = 0;
};

class QMCPlaceTable : public QMCObject {
public:
    // A 32-bit count, then that many triples.
    QMCFlag Read(QMCArchive& archive);
    void Clear() { m_Places.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Places.size()); }
    // The first entry of the place id; null when none.
    const QMCPlaceEntry* FindPlace(std::int32_t placeId) const;
    // The first entry whose first or second page is the page; null when none.
    const QMCPlaceEntry* FindByPage(std::uint32_t page) const;
    // The first entry whose second page is the page; null when none.
    const QMCPlaceEntry* FindBySecondPage(std::uint32_t page) const;

private:
    std::vector<QMCPlaceEntry> m_Places;
};

struct QMCTrekRecord {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int32_t value = 0;
    std::int32_t skillValues[3] = {};
    std::uint32_t photoPage = 0;
    QMCString name;
    std::int32_t lastValue = 0;
};

class QMCTrekTable : public QMCObject {
public:
    // The stored size of one record.
    static constexpr std::uint32_t kRecordBytes = 32;
    // A 32-bit count, then that many records.
    QMCFlag Read(QMCArchive& archive);
    void Clear() { m_Treks.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Treks.size()); }
    // Null outside 0..count - 1.
    const QMCTrekRecord* Get(std::int32_t index) const;

private:
    std::vector<QMCTrekRecord> m_Treks;
};

// Reads a 32-bit count and checks that `count` items of at least
// `minItemBytes` each can follow in the archive; fails the archive and
// answers -1 when they cannot (the line names `what`).
std::int32_t ReadCheckedCount(QMCArchive& archive, std::uint32_t minItemBytes, const char* what);
