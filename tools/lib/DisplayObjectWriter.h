// Writer of the display-object records of the page data: the common
// definition every object starts with (id, key, style bits, bounds unless
// NoRectScrunge, cursor name, visible, Z order, the hit mask with
// PolyRegion, transparent, handler records, local scope), the stored cell
// grid (the format's only little-endian field: its cells), and the fields
// of the Bitmap, hotspot, Button, list and scroll classes after the common
// record (the scroll objects have a record of their own in its place).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCGeometry.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/ScriptRecordWriter.h"

namespace pwtools {

struct CellGridRecord {
    QMCPoint origin;
    QMCSize size;
    std::uint16_t lineCount = 0;
    std::int16_t cellSize = 2;
    std::int16_t order = 1;
    std::vector<std::uint32_t> cells;  // the cell count is their number
    // The stored cell count instead, when not -1 (damaged-data tests).
    std::int32_t storedCellCount = -1;

    // One run packed into a cell: start and length in cells, offset to the
    // next run of the line (0 = last).
    static std::uint32_t Cell(std::uint32_t start, std::uint32_t length, std::uint32_t offset);
};

struct DisplayObjectRecord {
    std::int32_t id = 0;
    std::int32_t key = 0;
    std::uint32_t style = 0;
    QMCRect rect;                          // written unless style has 0x100
    std::uint32_t cursor = 0;              // string index
    std::int16_t visible = 1;
    std::int32_t zOrder = 0;
    CellGridRecord hitMask;                // written when style has 0x800
    std::int16_t transparent = 0;
    std::vector<HandlerRecord> handlers;
    std::optional<ScopeRecord> scope;      // written behind a 16-bit flag
};

struct BitmapRecord {
    DisplayObjectRecord common;
    std::uint32_t image = 0;               // string index
};

// The title's hotspot (Hotspot, NoCloseHotspot, NavBarHotspot): the
// generic hotspot's two values, then its disabled word.
struct HotspotRecord {
    DisplayObjectRecord common;
    std::int32_t highlight = 0;
    std::int32_t value = 0;
    std::int16_t disabled = 0;
};

struct ButtonRecord {
    DisplayObjectRecord common;
    std::uint32_t up = 0;                  // string indexes
    std::uint32_t down = 0;
    std::uint32_t disabled = 0;
    std::int16_t startDisabled = 0;
    std::int16_t transparent = 0;
};

// AnimHotspot: animation name (string index), a kept value, the play
// position (16-bit x, y), target panel id (-2: idle loop), transparent,
// busy cursor, message id.
struct AnimHotspotRecord {
    DisplayObjectRecord common;
    std::uint32_t animation = 0;
    std::int32_t spare = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int32_t target = 0;
    std::int16_t transparent = 0;
    std::int16_t busy = 0;
    std::int32_t messageId = 0;
};

// The media control strips (videocontrol, AnimControl): style and rectangle
// (replacing the common ones), media name (16-bit length and bytes), cursor
// (string index), autoplay, rewind at end, then the play, rewind and meter
// positions; videocontrol adds the place-holder object and panel ids.
struct ControlStripRecord {
    DisplayObjectRecord common;
    std::uint32_t style = 0;
    QMCRect rect;
    std::string mediaName;
    std::uint32_t cursor = 0;
    std::int16_t autoPlay = 0;
    std::int16_t rewindAtEnd = 0;
    QMCPoint playPosition;
    QMCPoint rewindPosition;
    QMCPoint meterPosition;
    std::int32_t placeHolderObject = -1;  // videocontrol only
    std::int32_t placeHolderPanel = -1;
};

// MovieControl: the common record, then the animation name (16-bit length
// and bytes), its position on the panel, a spare 32-bit value, the
// seek-at-end flag and a spare flag (16 each).
struct MovieControlRecord {
    DisplayObjectRecord common;
    std::string animation;
    QMCPoint position;
    std::int32_t spare = 0;
    std::int16_t seekAtEnd = 0;
    std::int16_t spareFlag = 0;
};

// The list data source IndexData's fields: paragraph style id, index file
// name and a second name (16-bit length and bytes each), maximum count.
struct IndexDataFields {
    std::int32_t paragraphStyleId = 0;
    std::string fileName;
    std::string secondName;
    std::uint32_t maximumCount = 0;
};
RecordWriter IndexDataWriter(IndexDataFields fields);

// Collage: background colour, a kept value, the data source and list style
// names inline (16-bit length and bytes), then the source's and the
// style's own fields (Linear has none).
struct CollageRecord {
    DisplayObjectRecord common;
    QMCColour background;
    std::int32_t spare = 0;
    std::string dataSource = "IndexData";
    std::string listStyle = "Linear";
    RecordWriter sourceFields;
    RecordWriter styleFields;
};

// GroupCollage: member ids, each optional one behind a 16-bit flag.
struct GroupCollageRecord {
    DisplayObjectRecord common;
    std::optional<std::int32_t> collage;
    std::optional<std::int32_t> editBox;
    std::optional<std::int32_t> scrollBar;
    std::vector<std::int32_t> buttons;
    std::optional<std::int32_t> indexBar;
};

// CollageButton: the button's record, then shown and the callback argument.
struct CollageButtonRecord {
    ButtonRecord button;
    std::int16_t shown = 1;
    std::int32_t callbackArgument = 0;
};

// The scroll objects' own record (in place of the common one): id, bounds,
// cursor, link flag, partner id, minimum, maximum, start position.
struct ScrollClientRecord {
    std::int32_t id = 0;
    QMCRect rect;
    std::uint32_t cursor = 0;              // string index
    std::int16_t linked = 0;
    std::int32_t partnerId = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t start = 0;
};

// ScrollBar: the scroll record, eight bitmap names (string indexes: up,
// down, thumb, track, then their pressed looks), the repeat parameters
// p1..p4, the drag-notify flag and the page size.
struct ScrollBarRecord {
    ScrollClientRecord client;
    std::array<std::uint32_t, 8> bitmaps{};
    std::array<std::int32_t, 4> repeat{1, 1, 1, 1};
    std::int16_t dragNotify = 1;
    std::int32_t pageSize = 1;
    // The title's ScrollBar adds its press and release sounds (archive
    // strings; empty for none). WriteScrollBar writes the stage's record
    // without them; WriteTitleScrollBar and ScrollBarObject with them.
    std::string pressSound;
    std::string releaseSound;
};

// A scroll pane: the scroll record and the picture's name.
struct ScrollPaneRecord {
    ScrollClientRecord client;
    std::uint32_t image = 0;               // string index
};

// Locator: the common record, the miniature's name (string index) and the
// id of the scrolly panel it tracks.
struct LocatorRecord {
    DisplayObjectRecord common;
    std::uint32_t image = 0;
    std::int32_t trackedPanel = 0;
};

// EditBox: the focused, unfocused and disabled picture names (string
// indexes, 0 none), then the text style id.
struct EditBoxRecord {
    DisplayObjectRecord common;
    std::uint32_t focused = 0;
    std::uint32_t unfocused = 0;
    std::uint32_t disabled = 0;
    std::int32_t textStyleId = 0;
};

// ParaText: paragraph style id, a flag (its low byte kept), the line
// height, the text behind a 32-bit length, then the auto-height flag.
struct ParaTextRecord {
    DisplayObjectRecord common;
    std::int32_t paragraphStyleId = 0;
    std::int32_t flag = 0;
    std::int32_t lineHeight = 0;
    std::string text;
    std::int16_t autoHeight = 1;
};

void WriteCellGrid(QMCOutArchive& out, const CellGridRecord& record);
void WriteDisplayObject(QMCOutArchive& out, const DisplayObjectRecord& record);
void WriteBitmap(QMCOutArchive& out, const BitmapRecord& record);
void WriteHotspot(QMCOutArchive& out, const HotspotRecord& record);
void WriteButton(QMCOutArchive& out, const ButtonRecord& record);
void WriteAnimHotspot(QMCOutArchive& out, const AnimHotspotRecord& record);
void WriteCollage(QMCOutArchive& out, const CollageRecord& record);
void WriteGroupCollage(QMCOutArchive& out, const GroupCollageRecord& record);
void WriteCollageButton(QMCOutArchive& out, const CollageButtonRecord& record);
void WriteScrollClient(QMCOutArchive& out, const ScrollClientRecord& record);
void WriteScrollBar(QMCOutArchive& out, const ScrollBarRecord& record);
void WriteTitleScrollBar(QMCOutArchive& out, const ScrollBarRecord& record);
void WriteScrollPane(QMCOutArchive& out, const ScrollPaneRecord& record);
void WriteLocator(QMCOutArchive& out, const LocatorRecord& record);
void WriteEditBox(QMCOutArchive& out, const EditBoxRecord& record);
void WriteParaText(QMCOutArchive& out, const ParaTextRecord& record);

// An object of a panel's object list: its 16-bit type id, then its record.
struct PanelObjectRecord {
    std::int16_t type = 0;
    RecordWriter record;
};
PanelObjectRecord BitmapObject(BitmapRecord record);
PanelObjectRecord HotspotObject(HotspotRecord record, std::int16_t type = KwObj::Hotspot);
PanelObjectRecord ButtonObject(ButtonRecord record);
PanelObjectRecord AnimHotspotObject(AnimHotspotRecord record);
PanelObjectRecord VideoControlObject(ControlStripRecord record);
PanelObjectRecord AnimControlObject(ControlStripRecord record);
PanelObjectRecord MovieControlObject(MovieControlRecord record);
// A StashedBitmap is the common record alone.
PanelObjectRecord StashedBitmapObject(DisplayObjectRecord record);
PanelObjectRecord CollageObject(CollageRecord record);
PanelObjectRecord GroupCollageObject(GroupCollageRecord record);
PanelObjectRecord CollageButtonObject(CollageButtonRecord record);
PanelObjectRecord ScrollBarObject(ScrollBarRecord record);
PanelObjectRecord LocatorObject(LocatorRecord record);
PanelObjectRecord EditBoxObject(EditBoxRecord record);
PanelObjectRecord ParaTextObject(ParaTextRecord record);
// A WordBox is the common record alone.
PanelObjectRecord WordBoxObject(DisplayObjectRecord record);
void WritePanelObject(QMCOutArchive& out, const PanelObjectRecord& record);

}  // namespace pwtools
