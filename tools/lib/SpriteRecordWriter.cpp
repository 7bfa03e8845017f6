/*
 * Builds and serialises the sprite page of the sample title and draws its pictures. WriteSprite
 * and WriteClipRect write a record's fields in a fixed order after the common display object
 * record. SpriteObject and ClipRectObject wrap a record, by value, in a PanelObjectRecord whose
 * callback runs that writer later. AddSampleSpritePage fills sprite, ClipRect, hotspot and button
 * records, registers their strings with the PageDataWriter, and adds the page as one block whose
 * index must come out as kSampleSpritePageId. WriteSampleSpritePictures draws the background and
 * every sprite frame that the page's records name, as 8-bit bitmaps.
 */
#include "tools/lib/SpriteRecordWriter.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "tools/lib/GenericActionRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

// The reader depends on this exact field order and these widths, so a field cannot be moved, added
// or widened here alone.
void WriteSprite(QMCOutArchive& out, const SpriteRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteInt32(r.frames);
    // The file name goes out as a 16-bit length followed by its raw bytes, with no terminator.
    out.WriteInt16(static_cast<std::int16_t>(r.file.size()));
    out.Write(r.file.data(), static_cast<std::int32_t>(r.file.size()));
    out.WriteInt16(r.loadFirst);
    out.WriteInt16(r.loadLast);
    out.WritePoint(r.start);
    out.WriteRect(r.clip);
    out.WriteRect(r.spare);
    out.WriteRect(r.boundary);
    // Fifteen 32-bit values follow in a fixed order; the initializer list copies them so that one
    // loop writes them all.
    for (std::int32_t v : {r.startFrame, r.msPerFrame, r.options, r.fileType, r.pathType, r.linkType, r.atEnd,
                           r.atBoundary, r.whenHit, r.runState, r.anchor, r.speedX, r.speedY, r.loops, r.placement}) {
        out.WriteInt32(v);
    }
    out.WritePoint(r.hotPoint);
    // The region goes out only behind a 16-bit flag: 0 for an empty grid, or 1 followed by the
    // grid. A sprite with no cells in its region writes the flag and nothing more.
    const bool hasRegion = !r.region.cells.empty();
    out.WriteInt16(hasRegion ? 1 : 0);
    if (hasRegion) WriteCellGrid(out, r.region);
    // Points and scripts each go out as a 32-bit count followed by that many entries.
    out.WriteInt32(static_cast<std::int32_t>(r.points.size()));
    for (const QMCPoint& p : r.points) out.WritePoint(p);
    out.WriteInt32(static_cast<std::int32_t>(r.scripts.size()));
    for (const ScriptRecord& script : r.scripts) WriteScript(out, script);
}

// The common record, the two timing values, then the member ids and the points, each list behind
// its 32-bit count.
void WriteClipRect(QMCOutArchive& out, const ClipRectRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteInt32(r.baseSeconds);
    out.WriteInt32(r.extraSeconds);
    out.WriteInt32(static_cast<std::int32_t>(r.members.size()));
    for (std::int32_t id : r.members) out.WriteInt32(id);
    out.WriteInt32(static_cast<std::int32_t>(r.points.size()));
    for (const QMCPoint& p : r.points) out.WritePoint(p);
}

// The lambda captures its own copy of the record, so the caller's record may go away before the
// panel is written.
PanelObjectRecord SpriteObject(SpriteRecord record) {
    return {KwObj::Sprite, [record](QMCOutArchive& out) { WriteSprite(out, record); }};
}

PanelObjectRecord ClipRectObject(ClipRectRecord record) {
    return {KwObj::ClipRect, [record](QMCOutArchive& out) { WriteClipRect(out, record); }};
}

namespace {

// Passed as the style of each moving sprite's common record; the stars pass 0.
constexpr std::int32_t kAutoPlay = 0x20;
constexpr std::int32_t kEnabledRun = 1 | 2 | 16 | 64;  // Enabled, Active, Visible, Forward
constexpr std::uint8_t kClear = 255;                   // the page data's transparent colour

// A sprite's common record; `cursor` names the cursor over it (the hand
// only over a sprite that a click or a drag does something with).
DisplayObjectRecord SpriteCommon(PageDataWriter& w, std::int32_t id, std::int32_t z, std::uint32_t style,
                                 const char* cursor) {
    // Only the id, style, z order and cursor are set. The cursor is stored as the string index
    // that AddString returns, not as text.
    DisplayObjectRecord c;
    c.id = id;
    c.style = style;
    c.zOrder = z;
    c.cursor = w.AddString(cursor);
    return c;
}

constexpr std::int32_t kSpriteButtonUp = 5;
constexpr std::int32_t kSpriteCollision = 11;
constexpr std::int32_t kPropSpeedX = 44;
constexpr std::int32_t kPropCurrentFrame = 61;
constexpr std::int32_t kTokOperand = 18;
constexpr std::int32_t kTokSubtract = 8;
constexpr std::int32_t kTokNegate = 15;
constexpr std::int32_t kOpStatement = 4;
constexpr std::int32_t kOctagonCell = 4;
constexpr int kOctagonCut = 20;
constexpr std::int32_t kAllSides = 1 | 2 | 4 | 8;  // a collision script runs for a hit on any side

// Half the octagon's width on line y (page coordinates), -1 off it: a
// diamond with its four tips cut, so that no corner is narrower than the
// ball's step.
int OctagonHalfWidth(int y) {
    // For kSampleOctagon {260, 80, 400, 220}: cy = 150 and r = 70.
    const int cy = (kSampleOctagon.top + kSampleOctagon.bottom) / 2;
    const int r = (kSampleOctagon.bottom - kSampleOctagon.top) / 2;
    const int dy = y > cy ? y - cy : cy - y;
    // Lines more than 50 from the centre fall outside, which cuts the top and bottom tips. The min
    // caps the half width at 50, which cuts the side tips. So y = 150 gives 50, y = 180 gives 40
    // and y = 200 gives 20, the flat top and bottom being 40 wide.
    if (dy > r - kOctagonCut) return -1;
    return std::min(r - dy, r - kOctagonCut);
}

// Appends the frame number as four digits, so ("walk", 1) becomes "walk0001". The eight-byte
// buffer holds any number of up to seven characters.
std::string FrameName(const std::string& file, int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return file + digits;
}

}  // namespace

// A single statement whose one assignment has the target on the left and the given expression on
// the right.
ScriptRecord SetOwnProperty(std::int32_t eventCode, std::int32_t property, ExpressionRecord value) {
    ScriptRecord script;
    script.eventCode = eventCode;
    script.code = {kOpStatement, 0};
    // The target is the same Object(-1, property, 1) value that the scripts below use as an
    // operand to read the sprite's own property.
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(-1, property, 1)), std::move(value)}};
    return script;
}

// Moves both vectors in. How many operands the tokens consume is left to the caller to match.
ExpressionRecord Tokens(std::vector<std::int32_t> tokens, std::vector<ValueRecord> operands) {
    ExpressionRecord e;
    e.tokens = std::move(tokens);
    e.operands = std::move(operands);
    return e;
}

// The block index that AddBlock returns depends on how many blocks were added before, so this has
// to be called at the point where the next index is kSampleSpritePageId (13).
bool AddSampleSpritePage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord back;
    back.common.id = 1;
    // Covers the whole 640 by 440 page, the size of the spriteback picture that
    // WriteSampleSpritePictures draws.
    back.common.rect = QMCRect(0, 0, 640, 440);
    back.common.cursor = w.AddString("Arrow");
    back.image = w.AddString("spriteback");

    // A walker: four frames, 12 frames a second, 60 pixels a second to the
    // right, wrapping round at the edge of the page.
    SpriteRecord walker;
    walker.common = SpriteCommon(w, kSampleWalkerId, 5, kAutoPlay, "Hand");
    walker.frames = 4;
    walker.file = "walk";
    walker.start = QMCPoint(0, 40);
    walker.boundary = QMCRect(0, 0, 640, 440);
    // 1000 ms divided by 12 frames is about 83 ms per frame.
    walker.msPerFrame = 83;
    walker.options = 128 | 1 | 2 | 8;  // interactive, transparent, pathed, framed
    walker.pathType = 1;
    walker.atEnd = 1;
    walker.loops = 0;
    walker.atBoundary = 5;
    walker.speedX = 60;
    walker.runState = kEnabledRun;
    // A click turns it round.
    walker.scripts = {SetOwnProperty(kSpriteButtonUp, kPropSpeedX,
                                     Tokens({kTokOperand, kTokNegate}, {ValueRecord::Object(-1, kPropSpeedX, 1)}))};

    // A ball to drag and throw, kept in its pen.
    SpriteRecord dragged;
    dragged.common = SpriteCommon(w, 3, 6, kAutoPlay, "Hand");
    dragged.file = "grab";
    // kSampleDraggable is 32 by 32, the size of the "grab" ball picture, and its top left corner
    // is where the ball starts.
    dragged.start = QMCPoint(kSampleDraggable.left, kSampleDraggable.top);
    // The pen used as the boundary is the rectangle framed in yellow on the background picture.
    dragged.boundary = QMCRect(kSampleSpritePen.left, kSampleSpritePen.top, kSampleSpritePen.right, kSampleSpritePen.bottom);
    dragged.options = 128 | 1 | 2 | 16 | 64;  // interactive, transparent, pathed, draggable, throw
    dragged.pathType = 1;
    dragged.atBoundary = 2;
    dragged.runState = kEnabledRun;

    // Two balls that bounce off the walls of their court and each other;
    // each meeting switches them between their plain and ringed pictures.
    SpriteRecord red;
    red.common = SpriteCommon(w, kSampleRedBallId, 4, kAutoPlay, "Arrow");
    red.frames = 2;
    red.file = "red";
    // The expression combines the number 3 and the ball's own current frame, and the result is
    // assigned back to the current frame.
    red.scripts = {SetOwnProperty(kSpriteCollision, kPropCurrentFrame,
                                  Tokens({kTokOperand, kTokOperand, kTokSubtract},
                                         {ValueRecord::Number(3), ValueRecord::Object(-1, kPropCurrentFrame, 1)}))};
    // The script's flags select the collision sides it runs for; kAllSides sets all four bits.
    red.scripts[0].flags = kAllSides;
    red.start = QMCPoint(340, 250);
    // The court is the dark green rectangle that WriteSampleSpritePictures fills at the same
    // coordinates.
    red.boundary = QMCRect(320, 230, 620, 420);
    red.options = 128 | 1 | 2;
    red.pathType = 1;
    red.atBoundary = 2;
    red.speedX = 90;
    red.speedY = 50;
    red.runState = kEnabledRun;
    // The copy carries the frames, boundary, options, run state and the collision script with its
    // flags, so both balls share that script. Only the id, the picture, the start and the speeds
    // are changed below.
    SpriteRecord blue = red;
    blue.common = SpriteCommon(w, kSampleBlueBallId, 4, kAutoPlay, "Arrow");
    blue.file = "blue";
    blue.start = QMCPoint(560, 360);
    blue.speedX = -70;
    blue.speedY = -60;

    // A ball that bounces inside an octagon: its centre stays in the region.
    SpriteRecord octagon;
    octagon.common = SpriteCommon(w, kSampleOctagonBallId, 3, kAutoPlay, "Arrow");
    octagon.file = "green";
    // Adding the hot point (16, 16) to this start gives (330, 150), which is the centre of the
    // octagon as computed in OctagonHalfWidth.
    octagon.start = QMCPoint(314, 134);
    octagon.boundary = QMCRect(kSampleOctagon.left, kSampleOctagon.top, kSampleOctagon.right, kSampleOctagon.bottom);
    octagon.options = 128 | 1 | 2;
    octagon.pathType = 1;
    octagon.atBoundary = 2;
    octagon.speedX = 70;
    octagon.speedY = 45;
    octagon.runState = kEnabledRun;
    // (16, 16) is the centre of the 32 by 32 ball picture.
    octagon.hotPoint = QMCPoint(16, 16);
    // The grid has one cell run for each of its lines, so it is never empty and WriteSprite always
    // writes it.
    octagon.region = SampleOctagonRegion();

    // Idle animations: two spinning stars that the ClipRect brings out in
    // turn, the first after half a second of quiet.
    SpriteRecord star;
    star.common = SpriteCommon(w, 20, 7, 0, "Arrow");
    star.frames = 4;
    star.file = "star";
    star.msPerFrame = 100;
    star.options = 128 | 1 | 8 | 32;  // interactive, transparent, framed, idler
    star.atEnd = 1;
    star.loops = 6;
    star.runState = 2 | 16 | 64;
    // The copy keeps every timing, loop and option field; only the id and the picture change.
    SpriteRecord star2 = star;
    star2.common = SpriteCommon(w, 21, 7, 0, "Arrow");
    star2.file = "spin";
    ClipRectRecord corner;
    corner.common.id = 6;
    corner.common.rect = QMCRect(420, 60, 620, 180);
    corner.common.cursor = w.AddString("Arrow");
    corner.baseSeconds = 1;
    corner.extraSeconds = 2;
    // The members are the ids of the two star sprites, 20 and 21.
    corner.members = {20, 21};
    corner.points = {QMCPoint(20, 30), QMCPoint(120, 40)};

    // An animated hotspot: a click plays the sample animation in its frame,
    // with the busy cursor while it plays.
    AnimHotspotRecord anim;
    anim.common.id = 7;
    anim.common.style = 0x10 | 0x40;  // load on demand, rewind at the end
    anim.common.rect = QMCRect(kSampleAnimHotspot.left, kSampleAnimHotspot.top, kSampleAnimHotspot.right,
                               kSampleAnimHotspot.bottom);
    anim.common.cursor = w.AddString("Hand");
    anim.common.zOrder = 1;
    anim.animation = w.AddString("bounce");
    // The 32-bit page coordinates are narrowed to the record's 16-bit position fields.
    anim.x = static_cast<std::int16_t>(kSampleAnimHotspot.left);
    anim.y = static_cast<std::int16_t>(kSampleAnimHotspot.top);
    anim.busy = 1;

    // The NOTE box opens the child page over this one.
    HotspotRecord note;
    note.common.id = 9;
    note.common.rect = QMCRect(kSampleNoteOpener.left, kSampleNoteOpener.top, kSampleNoteOpener.right,
                               kSampleNoteOpener.bottom);
    note.common.cursor = w.AddString("Hand");
    note.common.zOrder = 1;
    note.common.handlers = {HandlerRecord{KwEvt::on_click, {OpenPageAction(kSampleChildPageId, 0)}}};

    // <BACK goes back where the user came from (the page history's back
    // command); it stands above the walker's way, where the pages it leads
    // back to have nothing to click.
    ButtonRecord toBack;
    toBack.common.id = 12;
    toBack.common.rect = QMCRect(kSampleSpriteBack.left, kSampleSpriteBack.top, kSampleSpriteBack.right,
                                 kSampleSpriteBack.bottom);
    toBack.common.zOrder = 2;
    toBack.common.cursor = w.AddString("Hand");
    toBack.common.style = kSampleWayOutStyle;
    toBack.common.handlers = {HandlerRecord{KwEvt::on_click, {NavControlRecord(w, 23)}}};
    toBack.up = w.AddString("backlowup");
    toBack.down = w.AddString("backlowdn");

    // The panel stores only the callbacks; each record is written when WritePage runs inside the
    // block.
    panel.objects = {BitmapObject(back),    SpriteObject(walker),   SpriteObject(dragged),
                     SpriteObject(red),     SpriteObject(blue),     ClipRectObject(corner),
                     SpriteObject(star),    SpriteObject(star2),    AnimHotspotObject(anim),
                     SpriteObject(octagon), HotspotObject(note),    ButtonObject(toBack)};
    PageRecord page;
    page.templateId = 1;
    page.name = w.AddString("sprites");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    // The page is captured by value, and the result is true only when the block landed at index
    // kSampleSpritePageId.
    return w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); }) ==
           static_cast<std::int32_t>(kSampleSpritePageId);
}

PanelObjectRecord SampleSpritesHotspot(PageDataWriter& w, std::int32_t id) {
    HotspotRecord link;
    link.common.id = id;
    // Only the constant's left and right are used; the rectangle runs from 0 to 20 vertically
    // instead of 440 to 460.
    link.common.rect = QMCRect(kSampleSpritesHotspot.left, 0, kSampleSpritesHotspot.right, 20);
    link.common.zOrder = 1;
    link.common.cursor = w.AddString("Hand");
    link.common.style = kSampleWayOutStyle;
    link.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleSpritePageId, 0)}}};
    return HotspotObject(link);
}

PanelObjectRecord SampleNotePlayHotspot(PageDataWriter& w, std::int32_t id) {
    AnimHotspotRecord play;
    play.common.id = id;
    play.common.style = 0x10 | 0x40;  // load on demand, rewind at the end
    play.common.rect = QMCRect(kSampleNotePlay.left, kSampleNotePlay.top, kSampleNotePlay.right, kSampleNotePlay.bottom);
    play.common.cursor = w.AddString("Hand");
    play.common.zOrder = 1;
    play.animation = w.AddString("bounce");
    // The target is 1, unlike the sprite page's own animated hotspot, which keeps the default
    // target.
    play.target = 1;
    // This is the same position as the sprite page's animated hotspot, so both play the animation
    // in the same frame.
    play.x = static_cast<std::int16_t>(kSampleAnimHotspot.left);
    play.y = static_cast<std::int16_t>(kSampleAnimHotspot.top);
    return AnimHotspotObject(play);
}

CellGridRecord SampleOctagonRegion() {
    CellGridRecord grid;
    // The grid spans kSampleOctagon: 140 by 140 pixels, starting at its top left corner.
    grid.origin = QMCPoint(kSampleOctagon.left, kSampleOctagon.top);
    grid.size = QMCSize(kSampleOctagon.right - kSampleOctagon.left, kSampleOctagon.bottom - kSampleOctagon.top);
    grid.cellSize = kOctagonCell;
    grid.order = 1;  // lines are rows
    // 140 / 4 gives 35 lines of 4-pixel cells.
    const int lines = grid.size.height / kOctagonCell;
    grid.lineCount = static_cast<std::uint16_t>(lines);
    const int cx = (kSampleOctagon.left + kSampleOctagon.right) / 2;
    for (int line = 0; line < lines; ++line) {
        const int half = OctagonHalfWidth(kSampleOctagon.top + line * kOctagonCell + kOctagonCell / 2);
        const int start = (cx - half - kSampleOctagon.left) / kOctagonCell;
        // Lines off the octagon still get a cell entry, but with length 0, so that cells and
        // lineCount stay in step.
        const int length = half > 0 ? (2 * half) / kOctagonCell : 0;
        grid.cells.push_back(CellGridRecord::Cell(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length), 0));
    }
    return grid;
}

bool WriteSampleSpritePictures(const std::string& dir) {
    // Each Write is evaluated before "&& ok", so a failed file does not stop the files after it
    // from being written; the result is false if any one of them failed.
    bool ok = true;
    TitleBitmap back(640, 440, CubeIndex(1, 3, 1));
    back.DrawText(20, 8, "SPRITES", 4, CubeIndex(5, 5, 5));
    back.FrameRect(kSampleSpritePen.left, kSampleSpritePen.top, kSampleSpritePen.right, kSampleSpritePen.bottom, 3,
                   CubeIndex(5, 5, 0));
    back.DrawText(kSampleSpritePen.left + 6, kSampleSpritePen.top - 18, "DRAG ME", 2, CubeIndex(5, 5, 0));
    back.FillRect(320, 230, 620, 420, CubeIndex(0, 2, 0));
    back.FrameRect(kSampleAnimHotspot.left - 2, kSampleAnimHotspot.top - 2, kSampleAnimHotspot.right + 2,
                   kSampleAnimHotspot.bottom + 2, 2, CubeIndex(4, 2, 5));
    back.DrawText(kSampleAnimHotspot.left + 4, kSampleAnimHotspot.top + 40, "CLICK", 2, CubeIndex(4, 2, 5));
    back.FrameRect(420, 60, 620, 180, 2, CubeIndex(2, 4, 2));
    // The octagon's outline and the NOTE box.
    const int cx = (kSampleOctagon.left + kSampleOctagon.right) / 2;
    // Each row of the octagon gets a 3-pixel mark at its left and right edges, so the diagonals
    // and the upright sides come out as a continuous outline.
    for (int y = kSampleOctagon.top; y < kSampleOctagon.bottom; ++y) {
        const int half = OctagonHalfWidth(y);
        if (half < 0) continue;
        back.FillRect(cx - half - 2, y, cx - half + 1, y + 1, CubeIndex(5, 3, 0));
        back.FillRect(cx + half - 1, y, cx + half + 2, y + 1, CubeIndex(5, 3, 0));
        // The flat top and bottom sides.
        if (OctagonHalfWidth(y - 1) < 0 || OctagonHalfWidth(y + 1) < 0) {
            back.FillRect(cx - half, y - 1, cx + half, y + 2, CubeIndex(5, 3, 0));
        }
    }
    back.FillRect(kSampleNoteOpener.left, kSampleNoteOpener.top, kSampleNoteOpener.right, kSampleNoteOpener.bottom,
                  CubeIndex(4, 4, 1));
    back.DrawText(kSampleNoteOpener.left + 14, kSampleNoteOpener.top + 9, "NOTE", 2, CubeIndex(0, 0, 1));
    // Once drawn, the background is written as "spriteback.dib", the name given to the page's
    // bitmap.
    ok = back.Write(dir + "/spriteback.dib") && ok;
    // The walker: a figure whose legs swing.
    for (int f = 1; f <= 4; ++f) {
        TitleBitmap pic(24, 40, kClear);
        pic.FillCircle(12, 6, 5, CubeIndex(5, 4, 3));
        pic.FillRect(8, 12, 16, 26, CubeIndex(0, 0, 5));
        // Frames 1 and 3 stand with the legs together; frame 2 offsets each leg by 2 pixels one
        // way and frame 4 the other way.
        const int swing = (f == 1 || f == 3) ? 0 : (f == 2 ? 4 : -4);
        pic.FillRect(8 + swing / 2, 26, 11 + swing / 2, 40, CubeIndex(1, 1, 1));
        pic.FillRect(13 - swing / 2, 26, 16 - swing / 2, 40, CubeIndex(1, 1, 1));
        ok = pic.Write(dir + "/" + FrameName("walk", f) + ".dib") && ok;
    }
    struct Ball {
        const char* file;
        std::uint8_t colour;
    };
    // Every ball gets both a plain frame 1 and a ringed frame 2, even the grab and green sprites,
    // whose records keep the default of one frame.
    for (const Ball& b : {Ball{"grab", CubeIndex(5, 5, 0)}, Ball{"red", CubeIndex(5, 0, 0)}, Ball{"blue", CubeIndex(0, 0, 5)},
                          Ball{"green", CubeIndex(0, 5, 1)}}) {
        TitleBitmap pic(32, 32, kClear);
        pic.FillCircle(16, 16, 15, b.colour);
        pic.FillCircle(11, 11, 4, CubeIndex(5, 5, 5));
        ok = pic.Write(dir + "/" + FrameName(b.file, 1) + ".dib") && ok;
        // The second picture: the ball in a white ring.
        TitleBitmap ringed(32, 32, kClear);
        ringed.FillCircle(16, 16, 15, CubeIndex(5, 5, 5));
        ringed.FillCircle(16, 16, 12, b.colour);
        ok = ringed.Write(dir + "/" + FrameName(b.file, 2) + ".dib") && ok;
    }
    // Two idle stars: a bar that turns.
    for (const char* file : {"star", "spin"}) {
        // The second character tells the two apart: 't' in "star" and 'p' in "spin".
        const std::uint8_t colour = file[1] == 't' ? CubeIndex(5, 5, 2) : CubeIndex(5, 2, 5);
        for (int f = 1; f <= 4; ++f) {
            TitleBitmap pic(40, 40, kClear);
            pic.FillCircle(20, 20, 6, colour);
            // Frame by frame: level, one diagonal, upright, the other diagonal.
            const int dx[4] = {1, 1, 0, -1};
            const int dy[4] = {0, 1, 1, 1};
            // Thirty-three 3 by 3 squares along the direction give a bar about 35 pixels long,
            // centred on (20, 20) in the 40 by 40 picture.
            for (int i = -16; i <= 16; ++i) {
                const int x = i * dx[f - 1];
                const int y = i * dy[f - 1];
                pic.FillRect(20 + x - 1, 20 + y - 1, 20 + x + 2, 20 + y + 2, colour);
            }
            ok = pic.Write(dir + "/" + FrameName(file, f) + ".dib") && ok;
        }
    }
    return ok;
}

}  // namespace pwtools
