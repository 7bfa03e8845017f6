/*
 * Writes the title-state block into a QMCOutArchive. The order of the writes is the format itself:
 * moving any of them changes what the reader gets. Lists are written as a count followed by their
 * entries, while fixed arrays are written with no count. The style sheet and bitmap fonts come
 * from optional callbacks, with zero counts written in their place when a callback is empty. Each
 * option table is written with numbers or strings as kOptionTableHoldsStrings says.
 */
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

// Only one value list is written and the other is ignored. The key count and the value count are
// written separately, so nothing here makes them match.
void WriteOptionTable(QMCOutArchive& out, const OptionTableRecord& table, bool strings) {
    out.WriteCount(static_cast<std::uint32_t>(table.keys.size()));
    for (std::uint32_t key : table.keys) out.WriteUInt32(key);
    if (strings) {
        out.WriteCount(static_cast<std::uint32_t>(table.strings.size()));
        for (const std::string& text : table.strings) out.WriteString(text.c_str());
    } else {
        out.WriteCount(static_cast<std::uint32_t>(table.numbers.size()));
        for (std::int32_t number : table.numbers) out.WriteInt32(number);
    }
}

RecordWriter StyleSheetWriter(std::vector<TextStyleRecord> styles, std::vector<ParagraphStyleRecord> paragraphs) {
    // The vectors are captured by value, so the returned writer keeps its own copies and can run
    // after the caller's vectors are gone.
    return [styles, paragraphs](QMCOutArchive& out) {
        out.WriteCount(static_cast<std::uint32_t>(styles.size()));
        for (const TextStyleRecord& s : styles) {
            out.WriteInt32(s.id).WriteInt32(s.secondId);
            out.WriteColour(s.back).WriteColour(s.text).WriteColour(s.highlightBack).WriteColour(s.highlightText);
            out.WriteInt32(s.size);
            out.WriteInt16(s.bold).WriteInt16(s.italic).WriteInt16(s.underline).WriteInt16(s.transparentBack);
            out.WriteString(s.face.c_str()).WriteInt32(s.weight);
        }
        out.WriteCount(static_cast<std::uint32_t>(paragraphs.size()));
        for (const ParagraphStyleRecord& p : paragraphs) {
            out.WriteInt32(p.id).WriteInt32(p.secondValue).WriteInt32(p.textStyleId);
            // The alignment character ('L', 'C' or 'R') goes out as a single byte.
            out.WriteByte(static_cast<std::uint8_t>(p.alignment));
            out.WriteInt32(p.spaceBefore).WriteInt32(p.spaceAfter).WriteInt32(p.firstIndent).WriteInt32(p.indent);
        }
    };
}

void WriteTitleStateBlock(QMCOutArchive& out, const TitleStateBlock& block) {
    const std::int32_t* v = block.titleValues;
    out.WriteInt32(v[0]).WriteInt32(v[1]);
    // Title values are written out of index order: values 1 and 2, placesTemplate, values 5, 7 and
    // 6, then values 3 and 4. Value 8 follows reopenPage below.
    out.WriteInt32(block.placesTemplate).WriteInt32(v[4]).WriteInt32(v[6]).WriteInt32(v[5]);
    out.WriteInt32(v[2]).WriteInt32(v[3]);
    for (std::int32_t id : block.variableIds) out.WriteInt32(id);
    // The extra values go out as 11, 9, 10.
    out.WriteInt32(block.extraValues[2]).WriteInt32(block.extraValues[0]).WriteInt32(block.extraValues[1]);
    for (std::int32_t id : block.hubTemplates) out.WriteInt32(id);
    out.WriteUInt32(block.reopenPage).WriteInt32(v[7]);
    out.WriteString(block.stickerSound1.c_str()).WriteString(block.stickerSound2.c_str());
    for (const CellGridRecord& grid : block.grids) WriteCellGrid(out, grid);

    // The line count comes before the card count. Every card then writes exactly postcardLines
    // references: with 3 lines and `lines` = {7}, it writes 7, 0, 0, and any extra lines are
    // dropped.
    out.WriteInt32(block.postcardLines).WriteInt32(static_cast<std::int32_t>(block.postcards.size()));
    out.WriteInt32(block.postcardsKept);
    for (const PostcardRecord& card : block.postcards) {
        for (std::int32_t line = 0; line < block.postcardLines; ++line)
            out.WriteUInt32(static_cast<std::size_t>(line) < card.lines.size() ? card.lines[static_cast<std::size_t>(line)]
                                                                                 : 0);
        out.WriteInt32(card.value1).WriteUInt32(card.pageId).WriteInt32(card.value3);
        out.WriteString(card.name.c_str()).WriteInt16(card.flag);
        out.WriteInt32(card.pinX).WriteInt32(card.pinY).WriteInt32(card.slotLine);
    }
    out.WriteCount(static_cast<std::uint32_t>(block.stickerPages.size()));
    for (std::uint32_t page : block.stickerPages) out.WriteUInt32(page);

    if (block.styleSheet) {
        block.styleSheet(out);
    } else {
        // Two zero counts, one for text styles and one for paragraph styles, matching the two
        // counts StyleSheetWriter writes.
        out.WriteInt32(0).WriteInt32(0);
    }
    if (block.bitmapFonts) {
        block.bitmapFonts(out);
    } else {
        out.WriteInt32(0);
    }

    out.WriteCount(static_cast<std::uint32_t>(block.toggles.size()));
    for (const ToggleRecord& toggle : block.toggles) out.WriteInt32(toggle.id).WriteInt16(toggle.value).WriteInt16(toggle.command);
    // Both arrays hold five entries, so each table gets its kind.
    for (std::size_t n = 0; n < block.optionTables.size(); ++n)
        WriteOptionTable(out, block.optionTables[n], kOptionTableHoldsStrings[n]);

    out.WriteCount(static_cast<std::uint32_t>(block.places.size()));
    for (const PlaceRecord& place : block.places)
        out.WriteInt32(place.placeId).WriteUInt32(place.firstPage).WriteUInt32(place.secondPage);
    out.WriteCount(static_cast<std::uint32_t>(block.treks.size()));
    for (const TrekRecordData& trek : block.treks) {
        out.WriteInt16(trek.x).WriteInt16(trek.y).WriteInt32(trek.value);
        for (std::int32_t skill : trek.skillValues) out.WriteInt32(skill);
        out.WriteUInt32(trek.photoPage).WriteUInt32(trek.name).WriteInt32(trek.lastValue);
    }
}

}  // namespace pwtools
