/*
 * Builds the atlas sample's sticker book and writes the media files its records name.
 * AddSampleAtlasStickers registers the book templates, the two sticker sheets (the second twice,
 * under a plain and a turned template), the rosette page, the tips child page and the page a
 * passport log-in returns through. WriteSampleAtlasStickersMedia draws the bitmaps, slap-on
 * animations and sounds under the same names the records use (stkbook1, stkempty, stkNN,
 * SBOOK\slapNN and so on). AtlasStickerPlace is the one source of sticker positions, shared by the
 * page records, the drawn sheets and the animation frames so they line up. The exported button
 * helpers build STICKER buttons for other pages, each awarding stickers through a script.
 */
#include "tools/lib/SampleAtlasStickers.h"

#include "tools/lib/SampleAtlasLogin.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleScriptCodes.h"
#include "tools/lib/StickerRecords.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

constexpr int kClientWidth = kPageAreaWidth;
constexpr int kClientHeight = kPageAreaHeight;
// Sticker id of the rosette: ids at or above it go to the rosette page, use the 160-pixel place
// and the "stkrose" pictures; lower ids are ordinary 80-pixel stickers.
constexpr std::int32_t kRosette = 30;
constexpr int kStickerSize = 80;
constexpr int kRosetteSize = 160;
constexpr std::int32_t kNameBoxId = 40;
constexpr std::uint8_t kClear = 255;  // the title's transparent index
// Sample rate for every sound here; one tenth of it, 1102 samples, is the sound chunk of each
// animation frame.
constexpr std::uint32_t kRate = 11025;
// The slap-on animation's frame count; the last frame carries the loud burst.
constexpr int kSlapFrames = 6;

// Colours as CubeIndex levels; this file uses levels from 0 to 5 for each of the three arguments.
std::uint8_t White() { return CubeIndex(5, 5, 5); }
std::uint8_t Ink() { return CubeIndex(0, 0, 1); }
std::uint8_t Cream() { return CubeIndex(5, 5, 4); }

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

// Zero-pads to two digits, so id 3 gives "03" and id 30 gives "30"; these digits build both the
// picture and animation file names.
std::string Two(std::int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(n));
    return text;
}
// Id 7 gives "stk07"; the media writer saves the same name plus ".dib", so the record and the file
// agree.
std::string StickerPicture(std::int32_t id) { return id == kRosette ? "stkrose" : "stk" + Two(id); }
// The record names the animation with a backslash path; WriteSampleAtlasStickersMedia saves it as
// dir/SBOOK/slapNN.ani.
std::string SlapAnimation(std::int32_t id) { return "SBOOK\\slap" + Two(id); }

// What each sticker shows: the places have their own, the others a number.
const char* StickerLabel(std::int32_t id) {
    // Only ids 0 and 1 get a label; every other id yields null, and Sticker then draws no label.
    switch (id) {
        case 0: return "TOWN";
        case 1: return "FLAG";
        default: return nullptr;
    }
}

// A hotspot at z 2 with the Hand cursor whose only handler runs the one given action on a click.
PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const SampleControl& at, ActionRecord action) {
    HotspotRecord link;
    link.common = Common(w, id, RectOf(at), 2, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(action)}}};
    return HotspotObject(link);
}

// transparent defaults to 0; only the tips bee passes 1 so its clear index shows the glass
// beneath.
PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, const std::string& name, const QMCRect& rect,
                          std::int32_t z, std::int16_t transparent = 0) {
    BitmapRecord picture;
    picture.common = Common(w, id, rect, z, nullptr);
    picture.common.transparent = transparent;
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

// The place's box comes from AtlasStickerPlace at z 1; the rosette gets its own larger empty
// picture, since its place is 160 pixels square, not 80.
PanelObjectRecord StickerPlace(PageDataWriter& w, std::int32_t id, std::int32_t stickerId) {
    StickerRecord r;
    r.common = Common(w, id, RectOf(AtlasStickerPlace(stickerId)), 1, "Arrow");
    r.animation = SlapAnimation(stickerId);
    r.emptyPicture = w.AddString(stickerId == kRosette ? "stkroseno" : "stkempty");
    r.stickerPicture = w.AddString(StickerPicture(stickerId));
    r.stickerId = stickerId;
    return StickerObject(r);
}

// A sticker-book page: its sheet, the stickers, the name box and the links.
void AddBookPage(PageDataWriter& w, std::uint32_t pageId, std::int32_t templateId, const char* sheet,
                 std::int32_t first, std::int32_t count, std::vector<PanelObjectRecord> links) {
    // Object ids: the sheet 1, the sticker places 10 upward, the name box 40, and the caller's
    // links their own ids (2 to 5); these ranges must not meet.
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, sheet, QMCRect(0, 0, kClientWidth, kClientHeight), 0)};
    for (std::int32_t i = 0; i < count; ++i) panel.objects.push_back(StickerPlace(w, 10 + i, first + i));
    EditBoxRecord name;
    name.common = Common(w, kNameBoxId, RectOf(kStickerNameBox), 2, nullptr);
    // The name box uses the same empty frame picture whether unfocused or disabled.
    name.unfocused = w.AddString("stkname");
    name.disabled = w.AddString("stkname");
    panel.objects.push_back(EditBoxObject(name));
    for (PanelObjectRecord& link : links) panel.objects.push_back(std::move(link));
    PageRecord page;
    page.templateId = templateId;
    page.name = w.AddString(sheet);
    // The sticker panel is told which object is its name box through kNameBoxId.
    page.panels = {PagePanelRecord{KwPanel::StickerPanel, StickerPanelInstance(panel, kNameBoxId)}};
    // The lambda holds its own copy of the page record, so it does not depend on this function's
    // locals.
    w.SetBlock(static_cast<std::int32_t>(pageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// The tips sheet: the glass with its bubble first (the transparent
// backdrop), the bee, the bubble's X.
void AddTipsPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    // The bee is drawn with transparency on, so the clear areas of its bitmap let the glass show
    // through.
    PanelObjectRecord bee = Picture(w, 2, "stkbee", RectOf(kStickerTipsBee), 1, 1);
    panel.objects = {Picture(w, 1, "stktips", QMCRect(0, 0, kClientWidth, kClientHeight), 0), std::move(bee),
                     Link(w, 3, kStickerTipsClose, ClosePageAction(kAtlasStickerTipsPageId))};
    PageRecord page;
    // A child page, matching the tips template, so it opens over the book rather than replacing
    // it.
    page.pageType = KwPage::CHILD_PAGE;
    page.templateId = kAtlasStickerTipsTemplate;
    page.name = w.AddString("stktips");
    page.panels = {PagePanelRecord{KwPanel::TransSpritePanel, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasStickerTipsPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// ---- pictures ------------------------------------------------------------------------------

void DrawBox(TitleBitmap& b, const SampleControl& c, std::uint8_t fill, const char* label) {
    // Filled box with a 2-pixel white frame and its label centred across, 7 pixels above the
    // centre line.
    b.FillRect(c.left, c.top, c.right, c.bottom, fill);
    b.FrameRect(c.left, c.top, c.right, c.bottom, 2, White());
    b.DrawText(c.CentreX() - TitleBitmap::TextWidth(label, 2) / 2, c.CentreY() - 7, label, 2, White());
}

// A page of the book: leather cover, cream sheet with a faint grid of
// places, the title and the name label.
TitleBitmap Sheet(const char* title, std::int32_t first, std::int32_t count, const char* turn) {
    // Brown leather with a darker one-pixel stripe every 6 rows, then the cream sheet inset 16
    // pixels at the sides, from y 48 to 392.
    TitleBitmap b(kClientWidth, kClientHeight, CubeIndex(2, 1, 0));
    for (int y = 0; y < kClientHeight; y += 6) b.FillRect(0, y, kClientWidth, y + 1, CubeIndex(3, 1, 0));
    b.FillRect(16, 48, kClientWidth - 16, 392, Cream());
    b.FrameRect(16, 48, kClientWidth - 16, 392, 3, CubeIndex(4, 3, 1));
    // A dashed line along the top of the sheet, inside its frame: 25 dashes
    // of 12 with gaps of 12, centred.
    constexpr int kDashes = 25;
    // The dashes span 25*24-12 = 588 pixels (no gap after the last); dashLeft splits the rest of
    // the width evenly on both sides.
    const int dashLeft = (kClientWidth - (kDashes * 24 - 12)) / 2;
    for (int i = 0; i < kDashes; ++i) b.FillRect(dashLeft + i * 24, 52, dashLeft + i * 24 + 12, 53, CubeIndex(4, 4, 3));
    // The title, and the name box right of it; on the pages with <BACK,
    // right of that.
    const bool hasBack = first != kRosette;
    b.DrawText(hasBack ? kStickerHistoryBackBox.right + 10 : 20, 20, title, 2, CubeIndex(5, 5, 2));
    for (std::int32_t id = first; id < first + count; ++id) {
        const SampleControl p = AtlasStickerPlace(id);
        // Each place gets a backing 4 pixels wider on every side, and below it the sticker's
        // number counted from 1 (id 0 shows "1") or the word ROSETTE.
        b.FillRect(p.left - 4, p.top - 4, p.right + 4, p.bottom + 4, CubeIndex(4, 4, 3));
        const std::string number = id == kRosette ? "ROSETTE" : std::to_string(id + 1);
        b.DrawText(p.CentreX() - TitleBitmap::TextWidth(number, 1) / 2, p.bottom + 8, number, 1, CubeIndex(2, 2, 1));
    }
    if (hasBack) {
        DrawBox(b, kStickerHistoryBackBox, CubeIndex(4, 0, 0), "<BACK");
        DrawBox(b, kStickerBedroomBox, CubeIndex(0, 1, 3), "<BEDROOM");
    } else {
        DrawBox(b, kStickerBackBox, CubeIndex(0, 1, 3), "<BOOK");
    }
    // The first sheet's NEXT> sits at the turn box; the second sheet's <PREV sits in the box the
    // rosette page uses for <BOOK, where the page records put their link 3.
    if (turn != nullptr) DrawBox(b, first == 0 ? kStickerTurnBox : kStickerBackBox, CubeIndex(0, 3, 1), turn);
    // TIPS is drawn only on the first sheet, the only page with a link to the tips sheet.
    if (first == 0) DrawBox(b, kStickerTipsBox, CubeIndex(4, 2, 0), "TIPS");
    return b;
}

// An empty sticker place: a dashed outline and a question mark.
TitleBitmap EmptyPlace(int size) {
    TitleBitmap b(size, size, Cream());
    const std::uint8_t dash = CubeIndex(3, 3, 2);
    // Dashes 5 pixels long every 10 pixels and 2 pixels thick, along all four edges.
    for (int i = 0; i < size; i += 10) {
        b.FillRect(i, 0, i + 5, 2, dash);
        b.FillRect(i, size - 2, i + 5, size, dash);
        b.FillRect(0, i, 2, i + 5, dash);
        b.FillRect(size - 2, i, size, i + 5, dash);
    }
    // scale is 2 for the 80-pixel place and 4 for the 160-pixel rosette place, so the question
    // mark grows with the place.
    const int scale = size / 40;
    b.DrawText((size - TitleBitmap::TextWidth("?", 3 * scale)) / 2, size / 2 - 10 * scale, "?", 3 * scale, dash);
    return b;
}

// An ordinary sticker: a round badge of its colour with a picture of what
// earned it (a town's towers, a flag) or its number.
TitleBitmap Sticker(std::int32_t id) {
    TitleBitmap b(kStickerSize, kStickerSize, Cream());
    const int c = kStickerSize / 2;
    // Each level is 1 plus a residue mod 5, so it runs 1 to 5; id 2 gives CubeIndex(3, 5, 2).
    const std::uint8_t colour = CubeIndex(1 + id % 5, 1 + (id * 2) % 5, 1 + (id * 3) % 5);
    b.FillCircle(c, c, c - 1, White());
    // The colour disc is 4 pixels smaller in radius than the white one, leaving a white ring.
    b.FillCircle(c, c, c - 5, colour);
    switch (id) {
        case 0:  // towers
            // Three towers 11 pixels wide, 14 apart; the middle one (t odd) starts 12 pixels
            // lower, and each has windows every 8 pixels.
            for (int t = 0; t < 3; ++t) {
                const int left = 20 + t * 14;
                const int top = 24 + (t % 2) * 12;
                b.FillRect(left, top, left + 11, 58, CubeIndex(3, 2, 2));
                for (int y = top + 4; y < 54; y += 8) b.FillRect(left + 3, y, left + 8, y + 4, CubeIndex(5, 5, 3));
            }
            break;
        case 1:  // the flag
            b.FillRect(22, 18, 25, 62, Ink());
            b.FillRect(25, 20, 60, 30, CubeIndex(0, 2, 4));
            b.FillRect(25, 30, 60, 40, White());
            b.FillRect(25, 40, 60, 50, CubeIndex(0, 3, 1));
            b.FillCircle(42, 35, 4, CubeIndex(5, 4, 0));
            break;
        default: {
            // Stickers without a picture show their number counted from 1, so id 5 shows "6".
            const std::string n = std::to_string(id + 1);
            b.DrawText(c - TitleBitmap::TextWidth(n, 3) / 2, c - 12, n, 3, White());
        }
    }
    if (const char* label = StickerLabel(id))
        b.DrawText(c - TitleBitmap::TextWidth(label, 1) / 2, kStickerSize - 16, label, 1, White());
    return b;
}

// The rosette: ribbons below a pleated disc with "30".
TitleBitmap Rosette() {
    TitleBitmap b(kRosetteSize, kRosetteSize, Cream());
    const int c = kRosetteSize / 2;
    b.FillRect(c - 34, c, c - 10, kRosetteSize - 4, CubeIndex(4, 0, 0));
    b.FillRect(c + 10, c, c + 34, kRosetteSize - 4, CubeIndex(4, 0, 0));
    // Sixteen circles of radius 16, spaced evenly on a ring of radius 48 round the disc's centre,
    // make the pleated edge behind the gold and white discs.
    for (int k = 0; k < 16; ++k) {
        const double a = 2 * M_PI * k / 16;
        b.FillCircle(c + static_cast<int>(48 * std::cos(a)), c - 12 + static_cast<int>(48 * std::sin(a)), 16,
                     CubeIndex(5, 1, 1));
    }
    b.FillCircle(c, c - 12, 44, CubeIndex(5, 4, 0));
    b.FillCircle(c, c - 12, 36, White());
    b.DrawText(c - TitleBitmap::TextWidth("30", 5) / 2, c - 32, "30", 5, CubeIndex(4, 0, 0));
    return b;
}

// The tips glass: clear everywhere but a speech bubble with its X.
TitleBitmap Tips() {
    // Filled with the clear index, so only the bubble and its X are opaque on the transparent
    // sprite panel.
    TitleBitmap b(kClientWidth, kClientHeight, kClear);
    const SampleControl& s = kStickerTipsBubble;
    b.FillRect(s.left, s.top, s.right, s.bottom, White());
    b.FrameRect(s.left, s.top, s.right, s.bottom, 3, Ink());
    // The bubble's tail: strip i starts i pixels further right and reaches i/2 pixels further
    // down, giving a wedge under the bubble's bottom edge.
    for (int i = 0; i < 24; ++i) b.FillRect(s.right - 40 + i, s.bottom, s.right - 24, s.bottom + 1 + i / 2, Ink());
    // Where the STICKER buttons are: the places, the fact cards, the log
    // book of a trek done, the quiz's win page.
    const char* const lines[] = {"CLICK STICKER ON", "PLACES, FACTS,", "TREKS DONE AND", "QUIZ LEVELS WON!"};
    // Four lines, 26 pixels apart, starting 18 pixels below the bubble's top.
    int y = s.top + 18;
    for (const char* line : lines) {
        b.DrawText(s.left + 20, y, line, 2, Ink());
        y += 26;
    }
    const SampleControl& x = kStickerTipsClose;
    b.FillRect(x.left, x.top, x.right, x.bottom, CubeIndex(4, 0, 0));
    b.DrawText(x.CentreX() - TitleBitmap::TextWidth("X", 2) / 2, x.CentreY() - 7, "X", 2, White());
    return b;
}

// The bee of the tips sheet, on clear glass.
TitleBitmap Bee() {
    // Sized from kStickerTipsBee's box, where the page puts the bee; the drawing inside uses fixed
    // coordinates.
    const int w = kStickerTipsBee.right - kStickerTipsBee.left;
    const int h = kStickerTipsBee.bottom - kStickerTipsBee.top;
    TitleBitmap b(w, h, kClear);
    b.FillCircle(18, 10, 9, CubeIndex(4, 5, 5));
    b.FillCircle(34, 10, 9, CubeIndex(4, 5, 5));
    b.FillCircle(26, 26, 14, CubeIndex(5, 4, 0));
    for (int x = 18; x < 36; x += 7) b.FillRect(x, 14, x + 3, 39, Ink());
    b.FillCircle(44, 24, 8, Ink());
    return b;
}

// The sticker button of a place: a sticker with a star, peeling at its
// corner, and the word STICKER.
TitleBitmap StickerButton(bool down) {
    const int w = kStickerButtonBox.right - kStickerButtonBox.left;
    const int h = kStickerButtonBox.bottom - kStickerButtonBox.top;
    // The down state darkens the fill and turns the sticker's disc cream, so the pressed button
    // differs from the up picture.
    TitleBitmap b(w, h, down ? CubeIndex(4, 3, 0) : CubeIndex(5, 4, 0));
    b.FrameRect(0, 0, w, h, 2, White());
    b.FillCircle(19, h / 2, 14, down ? CubeIndex(5, 5, 3) : White());
    b.FillCircle(19, h / 2, 6, CubeIndex(4, 0, 0));
    // Eight strips, each one pixel higher and starting one pixel further right, shade the
    // lower-right corner as the peel.
    for (int i = 0; i < 8; ++i) b.FillRect(w - 10 + i, h - 2 - i, w - 2, h - 1 - i, CubeIndex(3, 2, 0));
    b.DrawText(w - TitleBitmap::TextWidth("STICKER", 2) - 4, h / 2 - 7, "STICKER", 2, Ink());
    return b;
}

// The slap-on: the sticker grows from its middle onto the page with a
// slapping sound on each frame.
AniFile SlapOn(std::int32_t id, const TitleBitmap& sticker) {
    // Every frame covers the whole place at full size; only a centred square grows, and the pixels
    // outside it are clear.
    const SampleControl at = AtlasStickerPlace(id);
    const int size = sticker.Width();
    AniFile file;
    file.waveFormat = PcmWaveFormat(1, kRate, 8);
    file.prerollFactor1 = 1;
    file.prerollFactor2 = 1;
    // 11025 / 10 = 1102 samples of 8-bit mono per frame.
    const std::uint32_t chunk = kRate / 10;
    // Each frame's sound is silence (128) with a noise burst at its start fading linearly to
    // nothing; the burst is chunk/16 = 68 samples, but chunk/2 = 551 on the last frame. The
    // generator is seeded by frame number, so the output is the same on every run.
    const auto noise = [](int k) {
        std::vector<std::uint8_t> sound(chunk, 128);
        std::uint32_t seed = 12345U + static_cast<std::uint32_t>(k);
        const std::uint32_t burst = k == kSlapFrames - 1 ? chunk / 2 : chunk / 16;
        for (std::uint32_t i = 0; i < burst; ++i) {
            seed = seed * 1103515245U + 12345U;
            const int level = static_cast<int>((seed >> 16) % 96) - 48;
            sound[i] = static_cast<std::uint8_t>(128 + level * static_cast<int>(burst - i) / static_cast<int>(burst));
        }
        return sound;
    };
    // One chunk of silence before the first frame.
    file.preroll.push_back(std::vector<std::uint8_t>(chunk, 128));
    for (int k = 0; k < kSlapFrames; ++k) {
        // For an 80-pixel sticker the sides are 13, 26, 40, 53, 66 and 80, and the first frame's
        // offset is (80 - 13) / 2 = 33.
        const int side = size * (k + 1) / kSlapFrames;
        const int offset = (size - side) / 2;
        AniFrame frame;
        frame.left = static_cast<std::int16_t>(at.left);
        frame.top = static_cast<std::int16_t>(at.top);
        frame.right = static_cast<std::int16_t>(at.left + size);
        frame.bottom = static_cast<std::int16_t>(at.top + size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const bool in = x >= offset && x < offset + side && y >= offset && y < offset + side;
                // Nearest-neighbour scaling: a pixel inside the square reads the sticker at its
                // position times size/side, so the last frame copies the sticker unchanged.
                frame.pixels.push_back(in ? sticker.At((x - offset) * size / side, (y - offset) * size / side)
                                          : kClear);
            }
        }
        frame.sound = noise(k);
        file.frames.push_back(std::move(frame));
    }
    return file;
}

// The book's two rosette sounds: a rising fanfare and a cheer-like swell.
Samples Fanfare(bool rising) {
    Samples out;
    const double notes[] = {523.0, 659.0, 784.0, 1047.0};
    // Four notes of kRate/6 = 1837 samples each, at amplitude 9000 decaying as exp(-6t); rising
    // false plays the same notes highest first.
    for (int n = 0; n < 4; ++n) {
        const double f = rising ? notes[n] : notes[3 - n];
        for (std::uint32_t i = 0; i < kRate / 6; ++i) {
            const double t = static_cast<double>(i) / kRate;
            out.push_back(static_cast<std::int16_t>(9000 * std::exp(-t * 6) * std::sin(2 * M_PI * f * t)));
        }
    }
    return out;
}

}  // namespace

std::uint32_t AtlasStickerPage(std::int32_t stickerId) {
    // Ids 30 and up go to the rosette page; ids below kAtlasStickersPerPage to the first sheet;
    // the rest, from kAtlasStickersPerPage itself, to the second.
    if (stickerId >= kRosette) return kAtlasStickerRosettePageId;
    return stickerId < kAtlasStickersPerPage ? kAtlasStickerBookPageId : kAtlasStickerSecondPageId;
}

SampleControl AtlasStickerPlace(std::int32_t stickerId) {
    if (stickerId >= kRosette) {
        const int left = (kClientWidth - kRosetteSize) / 2;
        return SampleControl{left, 120, left + kRosetteSize, 120 + kRosetteSize};
    }
    // Five columns 116 apart from x 50 and rows 106 apart from y 70; n = 7 is column 2, row 1, so
    // the place runs from (282, 176) to (362, 256). The same n on the second sheet lands in the
    // same spot.
    const int n = stickerId % kAtlasStickersPerPage;
    const int left = 50 + (n % 5) * 116;
    const int top = 70 + (n / 5) * 106;
    return SampleControl{left, top, left + kStickerSize, top + kStickerSize};
}

namespace {

using namespace script_codes;

// Z 3 puts the button above hotspots at z 2; its up and down pictures are the stkbtn and stkbtndn
// files the media writer saves.
PanelObjectRecord StickerButton(PageDataWriter& w, std::int32_t id, const SampleControl& at, ActionRecord action) {
    ButtonRecord b;
    b.common = Common(w, id, RectOf(at), 3, "Hand");
    b.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(action)}}};
    b.up = w.AddString("stkbtn");
    b.down = w.AddString("stkbtndn");
    return ButtonObject(b);
}

}  // namespace

PanelObjectRecord AtlasStickerButton(PageDataWriter& w, std::int32_t id, std::int32_t stickerId,
                                     const SampleControl& at) {
    // Built with WhenLoggedIn from two action lists: awarding the sticker, and changing to
    // kLoginBackPageId.
    return StickerButton(w, id, at,
                         WhenLoggedIn({StickerbookRecord(stickerId)}, {ChangePageAction(kLoginBackPageId, 0)}));
}

PanelObjectRecord AtlasStickerSetButton(PageDataWriter& w, std::int32_t id, const SampleControl& at,
                                        std::vector<AtlasStickerSet> sets) {
    // For each set: unless its condition holds, on to the next set; else
    // award its stickers and stop.
    ScriptRecord script;
    // Each set takes 3 words for its jump, 2 per trigger and 1 for the stop. Next is the index
    // just past its stop, so a first set with two stickers and a page has 3 triggers and jumps to
    // 0 + 3 + 6 + 1 = 10. If no condition holds, the last jump lands at the end of the code.
    for (AtlasStickerSet& set : sets) {
        const auto condition = static_cast<std::int32_t>(script.conditions.size());
        script.conditions.push_back(ConditionRecord{1, std::move(set.when)});
        const std::size_t triggers = set.stickers.size() + (set.thenPage != 0 ? 1 : 0);
        const auto next = static_cast<std::int32_t>(script.code.size() + 3 + 2 * triggers + 1);
        script.code.insert(script.code.end(), {kOpIfFalse, condition, next});
        for (std::int32_t sticker : set.stickers) {
            // The trigger's index is the actions count before the push, so it points at the action
            // appended on the next line.
            script.code.insert(script.code.end(), {kOpTrigger, static_cast<std::int32_t>(script.actions.size())});
            script.actions.push_back(StickerbookRecord(sticker));
        }
        if (set.thenPage != 0) {
            script.code.insert(script.code.end(), {kOpTrigger, static_cast<std::int32_t>(script.actions.size())});
            script.actions.push_back(ChangePageAction(set.thenPage, 0));
        }
        script.code.push_back(kOpStop);
    }
    return StickerButton(w, id, at, CommandAction(script));
}

ActionRecord ShowStickerButtonWhen(std::int32_t id, ExpressionRecord shown) {
    ScriptRecord script;
    // Copied before shown is moved; appending the not token negates the copy, so the button is
    // disabled exactly when it is hidden.
    ExpressionRecord hidden = shown;
    hidden.tokens.push_back(kTokNot);
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(id, kPropVisible, kLogical)), std::move(shown)},
                          {ExpressionRecord::Of(ValueRecord::Object(id, kPropDisabled, kLogical)), std::move(hidden)}};
    // Runs assignment 0 (visible) and then assignment 1 (disabled).
    script.code = {kOpStatement, 0, kOpStatement, 1};
    return CommandAction(script);
}

void AddSampleAtlasStickers(PageDataWriter& w) {
    TemplateRecord book =
        OnePanelTemplate(KwPage::BASE_PAGE, kAtlasStickerBookTemplate, QMCSize(kClientWidth, kClientHeight));
    book.panels[0].type = KwPanel::StickerPanel;
    w.templates.push_back(book);
    // The pages a turn or the rosette's <BOOK leads from: out of the page
    // history, so that <BACK leaves the book the way the user came into it.
    TemplateRecord turned = book;
    turned.id = kAtlasStickerTurnedTemplate;
    turned.miscWord1 = 1;
    w.templates.push_back(turned);
    // The tips sheet lies over the whole book, a child page of it.
    TemplateRecord tips =
        OnePanelTemplate(KwPage::CHILD_PAGE, kAtlasStickerTipsTemplate, QMCSize(kClientWidth, kClientHeight));
    // Placed at (0, 0) over the full client area, with only one instance open at a time.
    tips.panels[0].type = KwPanel::TransSpritePanel;
    tips.positionFlag = 1;
    tips.position = QMCPoint(0, 0);
    tips.singleInstance = 1;
    w.templates.push_back(tips);

    // Link 5 runs navigation command 23, the same command the log-in return page runs on opening
    // to go back.
    AddBookPage(w, kAtlasStickerBookPageId, kAtlasStickerBookTemplate, "stkbook1", 0, kAtlasStickersPerPage,
                {Link(w, 2, kStickerBedroomBox, ChangePageAction(201, 0)),
                 Link(w, 3, kStickerTurnBox, ChangePageAction(kAtlasStickerTurnedPageId, 0)),
                 Link(w, 4, kStickerTipsBox, OpenPageAction(kAtlasStickerTipsPageId, 0)),
                 Link(w, 5, kStickerHistoryBackBox, NavControlRecord(w, 23))});
    // The second sheet is written twice with the same content: under the plain template for
    // AtlasStickerPage's id, and under the turned template for the id the first sheet's NEXT>
    // opens.
    for (const auto& [pageId, templateId] : {std::pair{kAtlasStickerSecondPageId, kAtlasStickerBookTemplate},
                                             std::pair{kAtlasStickerTurnedPageId, kAtlasStickerTurnedTemplate}}) {
        AddBookPage(w, pageId, templateId, "stkbook2", kAtlasStickersPerPage, kAtlasStickersPerPage,
                    {Link(w, 2, kStickerBedroomBox, ChangePageAction(201, 0)),
                     Link(w, 3, kStickerBackBox, ChangePageAction(kAtlasStickerBookPageId, 0)),
                     Link(w, 5, kStickerHistoryBackBox, NavControlRecord(w, 23))});
    }
    // The rosette page holds one place and only the <BOOK link, under the turned template.
    AddBookPage(w, kAtlasStickerRosettePageId, kAtlasStickerTurnedTemplate, "stkbook3", kRosette, 1,
                {Link(w, 2, kStickerBackBox, ChangePageAction(kAtlasStickerBookPageId, 0))});
    AddTipsPage(w);

    // Where the passport a STICKER opened leads after the log-in: the
    // passport's picture, out of the page history, going back as it opens
    // (navigation command 23) to the page before the passport, the
    // sticker's place.
    TemplateRecord back =
        OnePanelTemplate(KwPage::BASE_PAGE, kAtlasStickerLoginBackTemplate, QMCSize(kClientWidth, kClientHeight));
    back.miscWord1 = 1;
    w.templates.push_back(back);
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, "passport", QMCRect(0, 0, kClientWidth, kClientHeight), 0)};
    // The command runs as soon as the page opens, so this page passes straight on to the page
    // before the passport.
    panel.handlers = {HandlerRecord{KwEvt::on_open, {NavControlRecord(w, 23)}}};
    PageRecord page;
    page.templateId = kAtlasStickerLoginBackTemplate;
    page.name = w.AddString("passback");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(kLoginBackTargetPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

bool WriteSampleAtlasStickersMedia(const std::string& dir) {
    std::error_code ec;
    // The SBOOK folder holds the animations and sounds; if it cannot be made, nothing is written.
    std::filesystem::create_directories(dir + "/SBOOK", ec);
    if (ec) return false;
    // Each later line calls Write before testing ok, so one failed file does not stop the rest
    // from being attempted; the result is false if any failed.
    bool ok = Sheet("MY STICKER BOOK", 0, kAtlasStickersPerPage, "NEXT>").Write(dir + "/stkbook1.dib");
    ok = Sheet("MORE STICKERS", kAtlasStickersPerPage, kAtlasStickersPerPage, "<PREV").Write(dir + "/stkbook2.dib") &&
         ok;
    ok = Sheet("THE ROSETTE", kRosette, 1, nullptr).Write(dir + "/stkbook3.dib") && ok;
    ok = EmptyPlace(kStickerSize).Write(dir + "/stkempty.dib") && ok;
    ok = EmptyPlace(kRosetteSize).Write(dir + "/stkroseno.dib") && ok;
    TitleBitmap name(kStickerNameBox.right - kStickerNameBox.left, kStickerNameBox.bottom - kStickerNameBox.top,
                     Cream());
    name.FrameRect(0, 0, name.Width(), name.Height(), 2, CubeIndex(4, 3, 1));
    ok = name.Write(dir + "/stkname.dib") && ok;
    ok = Tips().Write(dir + "/stktips.dib") && ok;
    ok = Bee().Write(dir + "/stkbee.dib") && ok;
    ok = StickerButton(false).Write(dir + "/stkbtn.dib") && ok;
    ok = StickerButton(true).Write(dir + "/stkbtndn.dib") && ok;
    // Ids 0 through kRosette inclusive, each with its picture and slap-on animation built from
    // that same picture.
    for (std::int32_t id = 0; id <= kRosette; ++id) {
        const TitleBitmap picture = id == kRosette ? Rosette() : Sticker(id);
        ok = picture.Write(dir + "/" + StickerPicture(id) + ".dib") && ok;
        ok = WriteAniFile(SlapOn(id, picture), dir + "/SBOOK/slap" + Two(id) + ".ani") && ok;
    }
    // The two fanfares as 16-bit mono files, rising for sb021n and falling for sb011s.
    ok = WriteBytes(dir + "/SBOOK/sb021n.wav", PcmWaveFile(1, kRate, 16, Fanfare(true))) && ok;
    ok = WriteBytes(dir + "/SBOOK/sb011s.wav", PcmWaveFile(1, kRate, 16, Fanfare(false))) && ok;
    return ok;
}

}  // namespace pwtools
