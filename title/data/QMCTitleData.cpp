/*
 * Reads the title's catalogues (postcards, stickers, places and treks) from an archive and answers
 * bounded lookups on them. Each Read clears its table first and checks counts against the bytes
 * left before allocating. It reads into local vectors and moves them in only when the archive has
 * not failed, so a failed read leaves the table empty. Lookups given an out-of-range index answer
 * null, 0, an empty point or kTitleNoneValue instead of reading past the vectors.
 */
#include "title/data/QMCTitleData.h"

#include "app/QMCPageData.h"
#include "platform/debug.h"

using plat::debug::Channel;

// Reads an item count and rejects one the archive cannot hold: with 10 bytes left and 4 bytes per
// item, a count above 2 fails the archive and answers -1. A minItemBytes of 0 skips the size
// check; a negative count always fails.
std::int32_t ReadCheckedCount(QMCArchive& archive, std::uint32_t minItemBytes, const char* what) {
    std::int32_t count = 0;
    if (archive.ReadInt32(count).Fail() != 0) {
        PW_DEBUG(PageData, "%s: count cut short", what);
        return -1;
    }
    const std::uint32_t left = archive.Remaining();
    if (count < 0 || (minItemBytes > 0 && static_cast<std::uint32_t>(count) > left / minItemBytes)) {
        PW_DEBUG(PageData, "%s: count %d does not fit the %u bytes left", what, count, left);
        FailArchive(archive);
        return -1;
    }
    return count;
}

// ---- postcard catalogue -----------------------------------------------------

QMCFlag QMCPostcardCatalogue::Read(QMCArchive& archive) {
    Clear();
    std::int32_t lines = 0;
    std::int32_t kept = 0;
    if (archive.ReadInt32(lines).Fail() != 0) return plat::debug::Fail(Channel::PageData, "postcards: cut short");
    // Later reads index entry.lines up to this count, so it is kept within 0..kMaxLines.
    if (lines < 0 || lines > QMCPostcardEntry::kMaxLines) {
        FailArchive(archive);
        return plat::debug::Fail(Channel::PageData, "postcards: %d message lines per card (0..5)", lines);
    }
    // Lines, three numbers, a name's length, a flag, a point and a line number.
    const std::uint32_t minEntry = 4u * static_cast<std::uint32_t>(lines) + 12 + 2 + 2 + 8 + 4;
    // The entry count comes before the kept count, so the check waits for both.
    std::int32_t count = 0;
    archive.ReadInt32(count).ReadInt32(kept);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "postcards: counts cut short");
    // With 5 lines an entry needs at least 4*5+12+2+2+8+4 = 48 bytes, so 100 bytes left allow at
    // most 2 cards; with 0 lines the minimum is 28. A negative kept count is rejected here too.
    if (count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / minEntry || kept < 0) {
        FailArchive(archive);
        return plat::debug::Fail(Channel::PageData, "postcards: %d cards (keeping %d) do not fit the %u bytes left",
                                 count, kept, archive.Remaining());
    }
    std::vector<QMCPostcardEntry> entries(static_cast<std::size_t>(count));
    std::vector<QMCPoint> pins(static_cast<std::size_t>(count));
    std::vector<std::int32_t> slotLines(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        QMCPostcardEntry& entry = entries[static_cast<std::size_t>(i)];
        for (std::int32_t line = 0; line < lines; ++line) ReadTableString(archive, entry.lines[line]);
        archive.ReadInt32(entry.value1).ReadUInt32(entry.pageId).ReadInt32(entry.value3);
        archive.ReadString(entry.name).ReadInt16(entry.flag);
        std::int32_t x = 0;
        std::int32_t y = 0;
        archive.ReadInt32(x).ReadInt32(y).ReadInt32(slotLines[static_cast<std::size_t>(i)]);
        // Pin coordinates are read as 32-bit values and cast to 16-bit to build the QMCPoint.
        pins[static_cast<std::size_t>(i)] = QMCPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        // Checked once per card, after all its fields, so a short card stops the read before later
        // cards are attempted, and the members stay the cleared ones.
        if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "postcards: card %d cut short", i);
    }
    // Only here do the members change, all together, so entries, pins and slot lines always have
    // the same length.
    m_Entries = std::move(entries);
    m_PinPositions = std::move(pins);
    m_SlotLines = std::move(slotLines);
    m_KeptCount = kept;
    m_LinesPerEntry = lines;
    return 1;
}

void QMCPostcardCatalogue::Clear() {
    m_Entries.clear();
    m_PinPositions.clear();
    m_SlotLines.clear();
    m_KeptCount = 0;
    m_LinesPerEntry = 0;
}

const QMCPostcardEntry* QMCPostcardCatalogue::GetEntry(std::int32_t index) const {
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &m_Entries[static_cast<std::size_t>(index)];
}

void QMCPostcardCatalogue::GetMessage(QMCString& text, std::int32_t index, std::int32_t line) const {
    const QMCPostcardEntry* entry = GetEntry(index);
    // An unknown card, or a line outside 0..kMaxLines-1, gives an empty string rather than an
    // error.
    if (entry == nullptr || line < 0 || line >= QMCPostcardEntry::kMaxLines) {
        text = QMCString();
        return;
    }
    text = entry->lines[line];
}

std::uint32_t QMCPostcardCatalogue::GetPageId(std::int32_t index) const {
    const QMCPostcardEntry* entry = GetEntry(index);
    // An unknown card answers kTitleNoneValue, so callers can test the page id alone.
    return entry != nullptr ? entry->pageId : static_cast<std::uint32_t>(kTitleNoneValue);
}

QMCPoint QMCPostcardCatalogue::GetPinPosition(std::int32_t slot) const {
    if (slot < 0 || slot >= GetSlotCount()) return QMCPoint{};
    return m_PinPositions[static_cast<std::size_t>(slot)];
}

std::int32_t QMCPostcardCatalogue::GetSlotLine(std::int32_t slot) const {
    if (slot < 0 || slot >= GetSlotCount()) return 0;
    return m_SlotLines[static_cast<std::size_t>(slot)];
}

// ---- sticker catalogue ------------------------------------------------------

QMCFlag QMCStickerCatalogue::Read(QMCArchive& archive) {
    Clear();
    // Each sticker is one 4-byte page id.
    const std::int32_t count = ReadCheckedCount(archive, 4, "stickers");
    if (count < 0) return 0;
    std::vector<std::uint32_t> pages(static_cast<std::size_t>(count));
    for (std::uint32_t& page : pages) archive.ReadUInt32(page);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "stickers: cut short");
    m_PageIds = std::move(pages);
    return 1;
}

std::uint32_t QMCStickerCatalogue::GetPageId(std::int32_t stickerId) const {
    // Sticker ids are positions in the list: id 2 answers the third page id read.
    if (stickerId < 0 || stickerId >= GetCount()) return static_cast<std::uint32_t>(kTitleNoneValue);
    return m_PageIds[static_cast<std::size_t>(stickerId)];
}

// ---- places -----------------------------------------------------------------

QMCFlag QMCPlaceTable::Read(QMCArchive& archive) {
    Clear();
    // A place is three 4-byte values: its id and its two pages.
    const std::int32_t count = ReadCheckedCount(archive, 12, "places");
    if (count < 0) return 0;
    std::vector<QMCPlaceEntry> places(static_cast<std::size_t>(count));
    for (QMCPlaceEntry& place : places) archive.ReadInt32(place.placeId).ReadUInt32(place.firstPage).ReadUInt32(place.secondPage);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "places: cut short");
    m_Places = std::move(places);
    return 1;
}

const QMCPlaceEntry* QMCPlaceTable::FindPlace(std::int32_t placeId) const {
    // Linear search; when ids repeat, the first entry read wins.
    for (const QMCPlaceEntry& place : m_Places) {
        if (place.placeId == placeId) return &place;
    }
    return nullptr;
}

const QMCPlaceEntry* QMCPlaceTable::FindByPage(std::uint32_t page) const {
    for (const QMCPlaceEntry& place : m_Places) {
        // Either page of a place matches, and the first place in file order holding that page is
        // answered.
        if (place.firstPage == page || place.secondPage == page) return &place;
    }
    return nullptr;
}

const QMCPlaceEntry* QMCPlaceTable::FindBySecondPage(std::uint32_t page) const {
    for (const QMCPlaceEntry& place : m_Places) {
        if (place.secondPage == page) return &place;
    }
    return nullptr;
}

// ---- treks ------------------------------------------------------------------

QMCFlag QMCTrekTable::Read(QMCArchive& archive) {
    Clear();
    const std::int32_t count = ReadCheckedCount(archive, kRecordBytes, "treks");
    if (count < 0) return 0;
    std::vector<QMCTrekRecord> treks(static_cast<std::size_t>(count));
    for (QMCTrekRecord& trek : treks) {
        archive.ReadInt16(trek.x).ReadInt16(trek.y).ReadInt32(trek.value);
        // Each trek's fields are read without a per-trek check, so failure is tested once after
        // the loop and a short archive discards every trek.
        for (std::int32_t& skill : trek.skillValues) archive.ReadInt32(skill);
        archive.ReadUInt32(trek.photoPage);
        ReadTableString(archive, trek.name);
        archive.ReadInt32(trek.lastValue);
    }
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "treks: cut short");
    m_Treks = std::move(treks);
    return 1;
}

const QMCTrekRecord* QMCTrekTable::Get(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &m_Treks[static_cast<std::size_t>(index)];
}
