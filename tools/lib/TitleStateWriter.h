// Writer of the title-state block: what the title state reads after the
// template block (see PageDataWriter::appState). Strings of the catalogues
// and trek names are string-block references (PageDataWriter::AddString);
// the style sheet and bitmap fonts are written by callbacks (empty lists by
// default).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

struct PostcardRecord {
    std::vector<std::uint32_t> lines;  // string references, lines-per-card of them
    std::int32_t value1 = 0;
    std::uint32_t pageId = 0;
    std::int32_t value3 = 0;
    std::string name;
    std::int16_t flag = 0;
    std::int32_t pinX = 0;
    std::int32_t pinY = 0;
    std::int32_t slotLine = 0;
};

struct ToggleRecord {
    std::int32_t id = 0;
    std::int16_t value = 1;
    std::int16_t command = -1;
};

// Keys, then values: numbers or strings by the table (see kOptionTableKinds).
struct OptionTableRecord {
    std::vector<std::uint32_t> keys;
    std::vector<std::int32_t> numbers;
    std::vector<std::string> strings;
};
// Whether table n holds strings: narration, print pictures and closing
// sounds do; the print and copy page maps hold numbers.
constexpr std::array<bool, 5> kOptionTableHoldsStrings = {true, false, false, true, true};

struct PlaceRecord {
    std::int32_t placeId = 0;
    std::uint32_t firstPage = 0;
    std::uint32_t secondPage = 0;
};

// A place's trek record. The trek objects read its pages: value is the
// place's clue page, skillValues the pages of skill levels 0-2, lastValue
// the page a trek ending there changes to.
struct TrekRecordData {
    std::int16_t x = 0;  // the place on the log book's map
    std::int16_t y = 0;
    std::int32_t value = 0;
    std::int32_t skillValues[3] = {};
    std::uint32_t photoPage = 0;
    std::uint32_t name = 0;  // string reference: the mini photo's picture
    std::int32_t lastValue = 0;
};

// A text style of the style sheet (sizes in twips; colours red, green, blue).
struct TextStyleRecord {
    std::int32_t id = 0;
    std::int32_t secondId = 0;
    QMCColour back = QMCColour(255, 255, 255);
    QMCColour text;
    QMCColour highlightBack;
    QMCColour highlightText;
    std::int32_t size = 200;
    std::int16_t bold = 0;
    std::int16_t italic = 0;
    std::int16_t underline = 0;
    std::int16_t transparentBack = 1;
    std::string face = "Arial";
    std::int32_t weight = 0;
};
// A paragraph style of the style sheet (spacing and indents in pixels).
struct ParagraphStyleRecord {
    std::int32_t id = 0;
    std::int32_t secondValue = 0;
    std::int32_t textStyleId = 0;
    char alignment = 'L';  // 'L', 'C' or 'R'
    std::int32_t spaceBefore = 0;
    std::int32_t spaceAfter = 0;
    std::int32_t firstIndent = 0;
    std::int32_t indent = 0;
};
// A style sheet of these text styles and paragraph styles.
RecordWriter StyleSheetWriter(std::vector<TextStyleRecord> styles, std::vector<ParagraphStyleRecord> paragraphs = {});

struct TitleStateBlock {
    std::int32_t titleValues[8] = {};   // title values 1..8
    std::int32_t placesTemplate = 0;
    std::int32_t variableIds[11] = {};
    std::int32_t extraValues[3] = {};   // values 9, 10, 11
    std::int32_t hubTemplates[4] = {};
    std::uint32_t reopenPage = 0;
    std::string stickerSound1;
    std::string stickerSound2;
    std::array<CellGridRecord, 4> grids;
    std::int32_t postcardLines = 0;     // lines per card (0..5)
    std::int32_t postcardsKept = 0;
    std::vector<PostcardRecord> postcards;
    std::vector<std::uint32_t> stickerPages;
    RecordWriter styleSheet;            // default: no text or paragraph styles
    RecordWriter bitmapFonts;           // default: no fonts
    std::vector<ToggleRecord> toggles;
    std::array<OptionTableRecord, 5> optionTables;
    std::vector<PlaceRecord> places;
    std::vector<TrekRecordData> treks;
};

// Writes the block in the order the title state reads it.
void WriteTitleStateBlock(QMCOutArchive& out, const TitleStateBlock& block);
void WriteOptionTable(QMCOutArchive& out, const OptionTableRecord& table, bool strings);

}  // namespace pwtools
