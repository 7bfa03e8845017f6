/*
 * Writes display-object records to a QMCOutArchive, and the order of the writes is the byte
 * layout, so moving any write shifts every later field. Most writers start with
 * WriteDisplayObject, whose style bits decide whether the rectangle and the cell-grid hit mask are
 * present, and then add their own fields. The scroll writers start with WriteScrollClient instead,
 * and CollageButton starts with the whole button record. The factory functions copy a record into
 * a lambda and pair it with its type id, so WritePanelObject can later write the type id and then
 * the record.
 */
#include "tools/lib/DisplayObjectWriter.h"

#include "core/QMCByteOrder.h"

namespace pwtools {

// Start goes in the top 10 bits, length in the next 10 and offset in the low 12, and higher bits
// of each are masked off. Example: Cell(3, 5, 0) is (3 << 22) | (5 << 12) = 0x00C05000, and a
// start of 1024 would be masked to 0.
std::uint32_t CellGridRecord::Cell(std::uint32_t start, std::uint32_t length, std::uint32_t offset) {
    return ((start & 0x3FF) << 22) | ((length & 0x3FF) << 12) | (offset & 0xFFF);
}

void WriteCellGrid(QMCOutArchive& out, const CellGridRecord& r) {
    out.WritePoint(r.origin);
    out.WriteSize(r.size);
    out.WriteUInt16(r.lineCount);
    out.WriteInt16(r.cellSize);
    // The count comes from storedCellCount when that is zero or more, otherwise from cells.size(),
    // and it is cut to 16 bits. The cells below are written whatever this count says, so a set
    // storedCellCount can disagree with the data that follows.
    out.WriteUInt16(static_cast<std::uint16_t>(r.storedCellCount >= 0 ? r.storedCellCount
                                                                      : static_cast<std::int32_t>(r.cells.size())));
    out.WriteInt16(r.order);
    // Each cell takes four bytes, so the grid's cell data is 4 x cells.size() bytes after the six
    // header fields.
    for (std::uint32_t cell : r.cells) {
        // Least significant byte first.
        std::uint8_t b[4];
        QMCByteOrder::WriteLE32(b, 0, cell);
        out.Write(b, 4);
    }
}

// Style bits change the layout. With 0x100 set, the rectangle is skipped. With 0x800 set, the cell
// grid is added after the Z order. So a style of 0x900 writes a grid but no rectangle.
void WriteDisplayObject(QMCOutArchive& out, const DisplayObjectRecord& r) {
    out.WriteInt32(r.id);
    out.WriteInt32(r.key);
    out.WriteUInt32(r.style);
    if ((r.style & 0x100) == 0) out.WriteRect(r.rect);
    out.WriteUInt32(r.cursor);
    out.WriteInt16(r.visible);
    out.WriteInt32(r.zOrder);
    if ((r.style & 0x800) != 0) WriteCellGrid(out, r.hitMask);
    out.WriteInt16(r.transparent);
    PageDataWriter::WriteHandlers(out, r.handlers);
    // The scope goes last, so each type's own fields start right after it.
    WriteScope(out, r.scope);
}

void WriteBitmap(QMCOutArchive& out, const BitmapRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteUInt32(r.image);
}

void WriteHotspot(QMCOutArchive& out, const HotspotRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteInt32(r.highlight);
    out.WriteInt32(r.value);
    out.WriteInt16(r.disabled);
}

void WriteAnimHotspot(QMCOutArchive& out, const AnimHotspotRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteUInt32(r.animation);
    out.WriteInt32(r.spare);
    out.WriteInt16(r.x);
    out.WriteInt16(r.y);
    out.WriteInt32(r.target);
    out.WriteInt16(r.transparent);
    out.WriteInt16(r.busy);
    out.WriteInt32(r.messageId);
}

// The strip writes its own style and rectangle after the common record, which still carries its
// own pair. The two place-holder ids are written only when placeHolder is true: VideoControlObject
// passes true and AnimControlObject passes false.
void WriteControlStrip(QMCOutArchive& out, const ControlStripRecord& r, bool placeHolder) {
    WriteDisplayObject(out, r.common);
    out.WriteUInt32(r.style);
    out.WriteRect(r.rect);
    out.WriteString(r.mediaName.c_str());
    out.WriteUInt32(r.cursor);
    out.WriteInt16(r.autoPlay);
    out.WriteInt16(r.rewindAtEnd);
    out.WritePoint(r.playPosition);
    out.WritePoint(r.rewindPosition);
    out.WritePoint(r.meterPosition);
    if (placeHolder) {
        out.WriteInt32(r.placeHolderObject);
        out.WriteInt32(r.placeHolderPanel);
    }
}

void WriteButton(QMCOutArchive& out, const ButtonRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteUInt32(r.up);
    out.WriteUInt32(r.down);
    out.WriteUInt32(r.disabled);
    out.WriteInt16(r.startDisabled);
    out.WriteInt16(r.transparent);
}

// The fields are captured by value, so the returned writer stays usable after the caller's
// IndexDataFields is gone.
RecordWriter IndexDataWriter(IndexDataFields f) {
    return [f](QMCOutArchive& out) {
        out.WriteInt32(f.paragraphStyleId);
        out.WriteString(f.fileName.c_str());
        out.WriteString(f.secondName.c_str());
        out.WriteUInt32(f.maximumCount);
    };
}

// The source and style writers run only when they are set, so an empty RecordWriter adds no bytes.
void WriteCollage(QMCOutArchive& out, const CollageRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteColour(r.background.red, r.background.green, r.background.blue);
    out.WriteInt32(r.spare);
    out.WriteString(r.dataSource.c_str());
    out.WriteString(r.listStyle.c_str());
    if (r.sourceFields) r.sourceFields(out);
    if (r.styleFields) r.styleFields(out);
}

void WriteGroupCollage(QMCOutArchive& out, const GroupCollageRecord& r) {
    WriteDisplayObject(out, r.common);
    // Each optional id is a 16-bit flag, 1 or 0, followed by the id only when it is present. A
    // collage id of 7 gives flag 1 and then the 32-bit value 7; an unset editBox gives flag 0
    // alone.
    auto optionalId = [&out](const std::optional<std::int32_t>& id) {
        out.WriteInt16(id.has_value() ? 1 : 0);
        if (id.has_value()) out.WriteInt32(*id);
    };
    optionalId(r.collage);
    optionalId(r.editBox);
    optionalId(r.scrollBar);
    // Buttons have no presence flag. They are written as a count and that many ids, and indexBar
    // comes after them.
    out.WriteCount(static_cast<std::uint32_t>(r.buttons.size()));
    for (std::int32_t id : r.buttons) out.WriteInt32(id);
    optionalId(r.indexBar);
}

// The common record comes from r.button.common, inside the button record, and shown and the
// callback argument follow the button's transparent word.
void WriteCollageButton(QMCOutArchive& out, const CollageButtonRecord& r) {
    WriteButton(out, r.button);
    out.WriteInt16(r.shown);
    out.WriteInt32(r.callbackArgument);
}

// The scroll writers use this in place of WriteDisplayObject, so their records have no style bits,
// handlers or scope.
void WriteScrollClient(QMCOutArchive& out, const ScrollClientRecord& r) {
    out.WriteInt32(r.id);
    out.WriteRect(r.rect);
    out.WriteUInt32(r.cursor);
    out.WriteInt16(r.linked);
    out.WriteInt32(r.partnerId);
    out.WriteInt32(r.minimum);
    out.WriteInt32(r.maximum);
    out.WriteInt32(r.start);
}

void WriteScrollBar(QMCOutArchive& out, const ScrollBarRecord& r) {
    WriteScrollClient(out, r.client);
    // Both arrays have a fixed size, eight names and four repeat values, so no count is written
    // for either.
    for (std::uint32_t name : r.bitmaps) out.WriteUInt32(name);
    for (std::int32_t p : r.repeat) out.WriteInt32(p);
    out.WriteInt16(r.dragNotify);
    out.WriteInt32(r.pageSize);
}

// The two sound strings come after the plain scroll bar record, and ScrollBarObject uses this
// longer form.
void WriteTitleScrollBar(QMCOutArchive& out, const ScrollBarRecord& r) {
    WriteScrollBar(out, r);
    out.WriteString(r.pressSound.c_str());
    out.WriteString(r.releaseSound.c_str());
}

// The pane is the scroll record followed by one picture string index.
void WriteScrollPane(QMCOutArchive& out, const ScrollPaneRecord& r) {
    WriteScrollClient(out, r.client);
    out.WriteUInt32(r.image);
}

void WriteLocator(QMCOutArchive& out, const LocatorRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteUInt32(r.image);
    out.WriteInt32(r.trackedPanel);
}

// Each factory copies its record into the lambda, so later changes to the caller's record do not
// reach the written bytes.
PanelObjectRecord LocatorObject(LocatorRecord record) {
    return {KwObj::Locator, [record](QMCOutArchive& out) { WriteLocator(out, record); }};
}

PanelObjectRecord ScrollBarObject(ScrollBarRecord record) {
    return {KwObj::ScrollBar, [record](QMCOutArchive& out) { WriteTitleScrollBar(out, record); }};
}

void WriteEditBox(QMCOutArchive& out, const EditBoxRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteUInt32(r.focused);
    out.WriteUInt32(r.unfocused);
    out.WriteUInt32(r.disabled);
    out.WriteInt32(r.textStyleId);
}

void WriteParaText(QMCOutArchive& out, const ParaTextRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteInt32(r.paragraphStyleId);
    out.WriteInt32(r.flag);
    out.WriteInt32(r.lineHeight);
    // The text length is a full 32 bits here, unlike the archive strings, and the text bytes
    // follow it as they are.
    out.WriteUInt32(static_cast<std::uint32_t>(r.text.size()));
    out.Write(r.text.data(), static_cast<std::int32_t>(r.text.size()));
    out.WriteInt16(r.autoHeight);
}

PanelObjectRecord EditBoxObject(EditBoxRecord record) {
    return {KwObj::EditBox, [record](QMCOutArchive& out) { WriteEditBox(out, record); }};
}

PanelObjectRecord ParaTextObject(ParaTextRecord record) {
    return {KwObj::ParaText, [record](QMCOutArchive& out) { WriteParaText(out, record); }};
}

PanelObjectRecord CollageObject(CollageRecord record) {
    return {KwObj::Collage, [record](QMCOutArchive& out) { WriteCollage(out, record); }};
}

PanelObjectRecord GroupCollageObject(GroupCollageRecord record) {
    return {KwObj::GroupCollage, [record](QMCOutArchive& out) { WriteGroupCollage(out, record); }};
}

PanelObjectRecord CollageButtonObject(CollageButtonRecord record) {
    return {KwObj::CollageButton, [record](QMCOutArchive& out) { WriteCollageButton(out, record); }};
}

PanelObjectRecord WordBoxObject(DisplayObjectRecord record) {
    return {KwObj::WordBox, [record](QMCOutArchive& out) { WriteDisplayObject(out, record); }};
}

PanelObjectRecord BitmapObject(BitmapRecord record) {
    return {KwObj::Bitmap, [record](QMCOutArchive& out) { WriteBitmap(out, record); }};
}

// The type id comes from the caller, so this one writer serves each hotspot keyword given to it.
PanelObjectRecord HotspotObject(HotspotRecord record, std::int16_t type) {
    return {type, [record](QMCOutArchive& out) { WriteHotspot(out, record); }};
}

PanelObjectRecord ButtonObject(ButtonRecord record) {
    return {KwObj::Button, [record](QMCOutArchive& out) { WriteButton(out, record); }};
}

PanelObjectRecord AnimHotspotObject(AnimHotspotRecord record) {
    return {KwObj::AnimHotspot, [record](QMCOutArchive& out) { WriteAnimHotspot(out, record); }};
}

PanelObjectRecord VideoControlObject(ControlStripRecord record) {
    return {KwObj::videocontrol, [record](QMCOutArchive& out) { WriteControlStrip(out, record, true); }};
}

PanelObjectRecord AnimControlObject(ControlStripRecord record) {
    return {KwObj::AnimControl, [record](QMCOutArchive& out) { WriteControlStrip(out, record, false); }};
}

// The MovieControl fields are written inside this lambda, not in a named Write function.
PanelObjectRecord MovieControlObject(MovieControlRecord record) {
    return {KwObj::MovieControl, [record](QMCOutArchive& out) {
                WriteDisplayObject(out, record.common);
                out.WriteString(record.animation.c_str());
                out.WritePoint(record.position);
                out.WriteInt32(record.spare);
                out.WriteInt16(record.seekAtEnd);
                out.WriteInt16(record.spareFlag);
            }};
}

// This writes the same bytes as WordBoxObject; only the type id tells the two apart.
PanelObjectRecord StashedBitmapObject(DisplayObjectRecord record) {
    return {KwObj::StashedBitmap, [record](QMCOutArchive& out) { WriteDisplayObject(out, record); }};
}

// The type id is always written. A PanelObjectRecord with no record writer gives the type id
// alone.
void WritePanelObject(QMCOutArchive& out, const PanelObjectRecord& r) {
    out.WriteObjectTypeId(r.type);
    if (r.record) r.record(out);
}

}  // namespace pwtools
