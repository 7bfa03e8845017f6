/*
 * Builds the log book pages: one page for each trek on a LogBookMapPanel template, plus a bare log
 * book page that jumps to the right trek page as it opens. Each trek page carries the trek's
 * picture, BACK and BEDROOM links, the user's name, ten marker sprites and a sticker button. Its
 * on-open handler first spreads markers that share a place, then hides and gathers the markers of
 * parts not yet done, then shows the sticker once part 10 is done. The trek state tests
 * (TrekPartDone, TrekShown and the others) are built as postfix token lists whose operand tokens
 * take their operands in order. Scripts are ScriptRecords whose code words point by index at their
 * conditions, assignments and actions. WriteAtlasLogbookPictures writes the pictures these pages
 * name.
 */
#include "tools/lib/SampleAtlasLogbook.h"

#include "tools/lib/SampleAtlasStickers.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

namespace {

// The marker pictures start filled with this value, so everything outside the pole, pennant and
// plate is see-through.
constexpr std::uint8_t kClear = 255;  // the page data's transparent colour
constexpr std::int32_t kAutoPlay = 0x20;
constexpr std::int32_t kEnabledRun = 1 | 2 | 16 | 64;  // Enabled, Active, Visible, Forward
constexpr std::int32_t kTransparentInteractive = 128 | 1;

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

// Dark brown used for text, the pole, the compass and the map frame.
std::uint8_t Ink() { return CubeIndex(2, 1, 0); }

// Like the journey's link, but with a single action per click.
PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const SampleControl& at, ActionRecord action) {
    HotspotRecord link;
    link.common = Common(w, id, RectOf(at), 1, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(action)}}};
    return HotspotObject(link);
}

// Each marker is laid out at (0,0) with the marker's size and can move anywhere within the 640 x
// kLogbookHeight panel. Its ten frames come from kLogbookMarkerFile, the name under which
// WriteAtlasLogbookPictures writes ten numbered pictures.
PanelObjectRecord Marker(PageDataWriter& w, std::int32_t id) {
    SpriteRecord s;
    s.common = Common(w, id, QMCRect(0, 0, kLogbookMarkerWidth, kLogbookMarkerHeight), 5, nullptr);
    s.common.style = kAutoPlay;
    s.frames = 10;
    s.file = kLogbookMarkerFile;
    s.boundary = QMCRect(0, 0, 640, kLogbookHeight);
    s.options = kTransparentInteractive;
    s.runState = kEnabledRun;
    return SpriteObject(s);
}

// A pole with a red pennant, the pin where the route meets it, and below
// the pin a plate with the part number in white, clear of the route.
TitleBitmap MarkerPicture(int part) {
    // Pole from the top down to the plate, two red rectangles at its top, then the plate with the
    // number centred across it, 2 pixels below its top edge.
    TitleBitmap marker(kLogbookMarkerWidth, kLogbookMarkerHeight, kClear);
    const SampleControl& plate = kLogbookMarkerPlate;
    marker.FillRect(1, 0, 3, plate.top, Ink());
    marker.FillRect(3, 0, 12, 6, CubeIndex(5, 0, 0));
    marker.FillRect(0, 6, 5, 11, CubeIndex(5, 0, 0));
    marker.FillRect(plate.left, plate.top, plate.right, plate.bottom, CubeIndex(4, 0, 0));
    const std::string number = std::to_string(part);
    const int width = TitleBitmap::TextWidth(number, 1);
    marker.DrawText(plate.left + (plate.right - plate.left - width) / 2, plate.top + 2, number, 1, CubeIndex(5, 5, 5));
    return marker;
}

// A log book's page: parchment, its title and the trek's number (none on
// the bare page), the map of the treks' world (sea with a grid, land round
// the places, a compass) and the two links.
TitleBitmap LogbookPicture(int trek) {
    // Trek 0 is the bare page, which gets no "TREK n" heading.
    const std::uint8_t parchment = CubeIndex(5, 4, 3);
    TitleBitmap page(640, kLogbookHeight, parchment);
    page.DrawText(40, 14, "MY LOG BOOK", 4, Ink());
    if (trek > 0) {
        // After the title, clear of BEDROOM.
        page.DrawText(320, 20, "TREK " + std::to_string(trek), 3, CubeIndex(4, 0, 0));
    }

    const SampleControl& m = kLogbookMap;
    page.FillRect(m.left, m.top, m.right, m.bottom, CubeIndex(1, 3, 5));
    // One-pixel grid lines every 60 pixels, starting 50 in from the left and 40 down from the top.
    for (int x = m.left + 50; x < m.right; x += 60) page.FillRect(x, m.top, x + 1, m.bottom, CubeIndex(1, 2, 4));
    for (int y = m.top + 40; y < m.bottom; y += 60) page.FillRect(m.left, y, m.right, y + 1, CubeIndex(1, 2, 4));
    // Land: overlapping round shores about each place, and a few islands.
    const int land[][3] = {{88, 190, 52},  {140, 215, 34}, {205, 228, 48}, {262, 200, 30}, {322, 186, 50},
                           {380, 205, 30}, {442, 226, 46}, {500, 205, 30}, {556, 192, 44}, {150, 100, 24},
                           {480, 110, 18}, {300, 330, 26}, {110, 330, 16}, {420, 340, 12}};
    // Each entry is x, y, radius. All beaches (radius + 3) are drawn before any land, so a shore's
    // beach never covers a neighbouring shore's land.
    for (const auto& l : land) page.FillCircle(l[0], l[1], l[2] + 3, CubeIndex(4, 4, 2));  // beaches
    for (const auto& l : land) page.FillCircle(l[0], l[1], l[2], CubeIndex(1, 3, 1));
    // Hills.
    const int hills[][3] = {{60, 215, 12}, {225, 260, 10}, {345, 215, 12}, {470, 250, 9}, {575, 215, 8}};
    for (const auto& h : hills) page.FillCircle(h[0], h[1], h[2], CubeIndex(3, 2, 1));
    // The compass in the sea at the bottom right.
    page.FillCircle(575, 350, 26, CubeIndex(5, 5, 4));
    page.FillRect(574, 328, 577, 373, Ink());
    page.FillRect(553, 349, 598, 352, Ink());
    page.DrawText(572, 312, "N", 1, Ink());
    // The 4-pixel frame is drawn last so it covers the edges of the sea and land.
    page.FrameRect(m.left, m.top, m.right, m.bottom, 4, Ink());

    // Whose log book: the label before the name box, written on a line.
    const SampleControl& n = kLogbookNameBox;
    // The label is lifted 7 pixels, the 7*scale/2 the buttons use at scale 2.
    page.DrawText(24, n.CentreY() - 7, "KEPT BY", 2, Ink());

    const struct {
        const SampleControl& box;
        const char* label;
        int scale;
    } buttons[] = {{kLogbookBackButton, "<BACK", 3}, {kLogbookBedroomButton, "BEDROOM", 2}};
    for (const auto& b : buttons) {
        page.FillRect(b.box.left, b.box.top, b.box.right, b.box.bottom, CubeIndex(3, 1, 0));
        page.FrameRect(b.box.left, b.box.top, b.box.right, b.box.bottom, 3, parchment);
        // The label is centred on the button; at scale 3 it is lifted 10 pixels from the centre,
        // at scale 2 by 7.
        page.DrawText(b.box.CentreX() - TitleBitmap::TextWidth(b.label, b.scale) / 2,
                      b.box.CentreY() - 7 * b.scale / 2, b.label, b.scale, CubeIndex(5, 5, 5));
    }
    return page;
}

}  // namespace

// Marks the panel display-based and writes 11 int32s into its extra data: the trek number, then
// the ten marker ids in array order.
PanelInstanceRecord LogBookMapPanelInstance(PanelInstanceRecord panel, std::int32_t trek,
                                            const std::array<std::int32_t, 10>& markers) {
    panel.displayBased = true;
    panel.extra = [trek, markers](QMCOutArchive& out) {
        out.WriteInt32(trek);
        for (std::int32_t id : markers) out.WriteInt32(id);
    };
    return panel;
}

// Gives each place a trek record, appending a copy of the last one (or a default when there is
// none) whenever the list is short. Because it grows one record at a time, i never passes the
// list's size. Place i takes the top-left of spot i modulo kLogbookPlaceCount, so places beyond
// the spot count reuse spots from the start; trek records past the number of places are left as
// they are.
void PlaceTreksOnLogbookMap(TitleStateBlock& block) {
    for (std::size_t i = 0; i < block.places.size(); ++i) {
        if (i >= block.treks.size()) block.treks.push_back(block.treks.empty() ? TrekRecordData() : block.treks.back());
        const SampleControl& at = kLogbookPlaces[i % kLogbookPlaceCount];
        block.treks[i].x = static_cast<std::int16_t>(at.left);
        block.treks[i].y = static_cast<std::int16_t>(at.top);
    }
}

namespace {

// Postfix expressions over the trek variables.
constexpr std::int32_t kTokOperand = 18;
// Token and operator codes as the expressions and scripts below use them. kTokOperand takes the
// next entry of the operand list.
constexpr std::int32_t kTokNot = 14;
constexpr std::int32_t kOpEqual = 1;
constexpr std::int32_t kOpGreater = 3;
constexpr std::int32_t kOpLessEqual = 5;
constexpr std::int32_t kOpGreaterEqual = 6;
constexpr std::int32_t kOpOr = 9;
constexpr std::int32_t kOpAnd = 13;
constexpr std::int32_t kOpIfFalse = 2;
constexpr std::int32_t kOpStatement = 4;
constexpr std::int32_t kOpTrigger = 6;
constexpr std::int32_t kPropTop = 2;
constexpr std::int32_t kPropVisible = 30;
constexpr std::int32_t kPropPosition = 57;
constexpr std::int32_t kNumber = 1;
constexpr std::int32_t kOpAdd = 7;
constexpr std::int32_t kLogical = 2;
constexpr std::int32_t kString = 3;
constexpr std::int32_t kLogbookPictureId = 1;

// variable `op` number
ExpressionRecord Compare(std::int32_t variable, std::int32_t op, std::int32_t number) {
    // Postfix form: variable, number, op. For example, Trek(kOpGreater, 2) reads trek > 2.
    ExpressionRecord e;
    e.tokens = {kTokOperand, kTokOperand, op};
    e.operands = {ValueRecord::Variable(variable, 1), ValueRecord::Number(number)};
    return e;
}
ExpressionRecord Trek(std::int32_t op, std::int32_t number) { return Compare(kSampleTrekNumberVariable, op, number); }
ExpressionRecord Part(std::int32_t op, std::int32_t number) { return Compare(kSampleTrekPartVariable, op, number); }

// Joining a and b with op gives the postfix "a b op". The operands are appended in the same order,
// so each operand token still meets its own operand.
ExpressionRecord Join(ExpressionRecord a, const ExpressionRecord& b, std::int32_t op) {
    a.tokens.insert(a.tokens.end(), b.tokens.begin(), b.tokens.end());
    a.tokens.push_back(op);
    a.operands.insert(a.operands.end(), b.operands.begin(), b.operands.end());
    return a;
}

// A trek may come back to a place: each visit keeps its flag there, the
// later visits' markers standing a marker's height below the one before
// (the route, which leaves the pins sideways, passes above the flags under
// a pin). Last part first, each marker moves down once for each earlier
// part on its place (the earlier ones still standing where the panel put
// them), so the route joins each visit's own pin.
ActionRecord SpreadVisitsOfAPlace() {
    // For each part from 10 down to 2, the script first copies the marker's position into the
    // place variable. Then, for each earlier part whose marker stands at that same position, it
    // runs the one shared move, which adds a marker height to the top. With parts 1, 3 and 5 at
    // one place, marker 5 moves down twice, marker 3 once and marker 1 not at all.
    ScriptRecord script;
    const auto position = [](std::int32_t marker) {
        return ExpressionRecord::Of(ValueRecord::Object(marker, kPropPosition, kString));
    };
    const ExpressionRecord place = ExpressionRecord::Of(ValueRecord::Variable(kSampleLogbookPlaceVariable, kString));
    for (std::int32_t part = 10; part >= 2; --part) {
        const std::int32_t marker = kLogbookFirstMarkerId + part - 1;
        const ExpressionRecord top = ExpressionRecord::Of(ValueRecord::Object(marker, kPropTop, kNumber));
        ExpressionRecord moved = top;
        moved.tokens.insert(moved.tokens.end(), {kTokOperand, kOpAdd});
        moved.operands.push_back(ValueRecord::Number(kLogbookMarkerHeight));
        script.assignments.push_back({place, position(marker)});
        // A statement is two code words: the opcode and the assignment's index.
        script.code.insert(script.code.end(), {kOpStatement, static_cast<std::int32_t>(script.assignments.size()) - 1});
        script.assignments.push_back({top, moved});
        const auto move = static_cast<std::int32_t>(script.assignments.size()) - 1;
        for (std::int32_t earlier = 1; earlier < part; ++earlier) {
            ExpressionRecord same = position(kLogbookFirstMarkerId + earlier - 1);
            same.tokens.insert(same.tokens.end(), {kTokOperand, kOpEqual});
            same.operands.push_back(place.operands.front());
            script.conditions.push_back(ConditionRecord{1, same});
            // Each test is five code words: IfFalse, the condition's index, the jump target (just
            // past the move) and then the two words of the move statement.
            const auto end = static_cast<std::int32_t>(script.code.size()) + 5;
            script.code.insert(script.code.end(), {kOpIfFalse, static_cast<std::int32_t>(script.conditions.size()) - 1,
                                                   end, kOpStatement, move});
        }
    }
    return CommandAction(script);
}

// The markers of the parts not done are hidden, and each stands where the
// one before it stands, so that the route ends at the last part done (at
// the first part's place, where it draws nothing, before any is done).
ActionRecord HideMarkersNotDone(std::int32_t trek) {
    // Parts run from 1 to 10, and each one pushes exactly one condition, so condition part - 1
    // belongs to that part.
    ScriptRecord script;
    for (std::int32_t part = 1; part <= 10; ++part) {
        ExpressionRecord notDone = TrekPartDone(trek, part);
        notDone.tokens.push_back(kTokNot);
        script.conditions.push_back(ConditionRecord{1, notDone});
        const std::int32_t marker = kLogbookFirstMarkerId + part - 1;
        const auto first = static_cast<std::int32_t>(script.assignments.size());
        script.assignments.push_back({ExpressionRecord::Of(ValueRecord::Object(marker, kPropVisible, kLogical)),
                                      ExpressionRecord::Of(ValueRecord::Logical(false))});
        // A hidden marker takes the position of the marker before it. Because parts are handled in
        // order, every hidden marker ends up where the last done marker stands.
        if (part > 1) {
            script.assignments.push_back({ExpressionRecord::Of(ValueRecord::Object(marker, kPropPosition, kString)),
                                          ExpressionRecord::Of(ValueRecord::Object(marker - 1, kPropPosition, kString))});
        }
        // The jump skips the three IfFalse words plus two words for each assignment of this part:
        // 5 for part 1, 7 for the rest.
        const auto end = static_cast<std::int32_t>(script.code.size()) + 3 +
                         2 * (static_cast<std::int32_t>(script.assignments.size()) - first);
        script.code.insert(script.code.end(), {kOpIfFalse, part - 1, end});
        for (auto a = first; a < static_cast<std::int32_t>(script.assignments.size()); ++a)
            script.code.insert(script.code.end(), {kOpStatement, a});
    }
    // The page may be on the screen already: setting its picture visible
    // draws it whole again, with the route as it now runs.
    script.assignments.push_back({ExpressionRecord::Of(ValueRecord::Object(kLogbookPictureId, kPropVisible, kLogical)),
                                  ExpressionRecord::Of(ValueRecord::Logical(true))});
    script.code.insert(script.code.end(), {kOpStatement, static_cast<std::int32_t>(script.assignments.size()) - 1});
    return CommandAction(script);
}

// Object 1 is the background that HideMarkersNotDone makes visible again to redraw the page. BACK
// runs navigation command 23 and BEDROOM changes to the bedroom page.
PanelInstanceRecord LogbookPanel(PageDataWriter& w, const std::string& picture) {
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord back;
    back.common = Common(w, kLogbookPictureId, QMCRect(0, 0, 640, kLogbookHeight), 0, nullptr);
    back.image = w.AddString(picture);
    panel.objects = {BitmapObject(back), Link(w, 2, kLogbookBackButton, NavControlRecord(w, 23)),
                     Link(w, 3, kLogbookBedroomButton, ChangePageAction(kAtlasBedroomPageId, 0)),
                     UserNameObject(w, kLogbookNameId, kLogbookNameBox, "logname")};
    return panel;
}

// Stores the page under its id; a taken id is only reported on stderr.
void SetPage(PageDataWriter& w, std::uint32_t id, const PageRecord& page) {
    if (!w.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", id);
}

// Trek 0 gives "logbook" and trek n gives "logbookn", the same base names
// WriteAtlasLogbookPictures writes.
std::string LogbookPictureName(int trek) { return "logbook" + (trek > 0 ? std::to_string(trek) : std::string()); }

}  // namespace

// A part is done once the trek variable has passed this trek, or is on this trek with the part
// variable above the part. Since part > p holds for a run of parts starting at 1, the done parts
// are always 1 up to part - 1. For example, trek 2 with part 4 has parts 1 to 3 done.
ExpressionRecord TrekPartDone(std::int32_t trek, std::int32_t part) {
    return Join(Trek(kOpGreater, trek), Join(Trek(kOpEqual, trek), Part(kOpGreater, part), kOpAnd), kOpOr);
}

// Part 0 stands for a trek that is not yet under way.
ExpressionRecord TrekUnderWay() { return Part(kOpGreater, 0); }

ExpressionRecord TrekShown(std::int32_t trek) {
    // Trek t shows while it is under way, or when the next trek has not started yet. Trek 1 also
    // covers a trek variable of 1 or less, and the last trek covers anything past it. For any part
    // variable of 0 or more, exactly one trek from 1 to kLogbookTreks is shown; trek 3 at part 0,
    // for example, shows trek 2.
    ExpressionRecord shown = Join(Join(Trek(kOpEqual, trek), Part(kOpGreater, 0), kOpAnd),
                                  Join(Trek(kOpEqual, trek + 1), Part(kOpEqual, 0), kOpAnd), kOpOr);
    if (trek == 1) shown = Join(shown, Trek(kOpLessEqual, 1), kOpOr);
    if (trek == kLogbookTreks) shown = Join(shown, Trek(kOpGreaterEqual, trek + 1), kOpOr);
    return shown;
}

// Condition t and action t are pushed together, so the loop index serves as the index of both.
// Each step is IfFalse, condition, jump past the step, Trigger, action: five words.
ActionRecord ForTrekShown(const std::vector<ActionRecord>& perTrek) {
    ScriptRecord script;
    for (std::size_t t = 0; t < perTrek.size(); ++t) {
        const auto trek = static_cast<std::int32_t>(t);
        script.conditions.push_back(ConditionRecord{1, TrekShown(trek + 1)});
        script.actions.push_back(perTrek[t]);
        const auto end = static_cast<std::int32_t>(script.code.size()) + 5;
        script.code.insert(script.code.end(), {kOpIfFalse, trek, end, kOpTrigger, trek});
    }
    return CommandAction(script);
}

void AddAtlasLogbook(PageDataWriter& w) {
    // The trek template uses PageAreaSize for the page and 640 x kLogbookHeight for its
    // LogBookMapPanel.
    TemplateRecord book = OnePanelTemplate(KwPage::BASE_PAGE, kAtlasLogbookTemplate, PageAreaSize());
    book.panels[0].type = KwPanel::LogBookMapPanel;
    book.panels[0].size = QMCSize(640, kLogbookHeight);
    w.templates.push_back(book);
    TemplateRecord underWay = OnePanelTemplate(KwPage::BASE_PAGE, kLogbookUnderWayTemplate, PageAreaSize());
    underWay.miscWord1 = 1;
    w.templates.push_back(underWay);

    // The same ten marker ids go both into the panel's objects and into the extra data written by
    // LogBookMapPanelInstance.
    for (int trek = 1; trek <= kLogbookTreks; ++trek) {
        PanelInstanceRecord panel = LogbookPanel(w, LogbookPictureName(trek));
        std::array<std::int32_t, 10> markers{};
        for (std::int32_t i = 0; i < 10; ++i) {
            markers[static_cast<std::size_t>(i)] = kLogbookFirstMarkerId + i;
            panel.objects.push_back(Marker(w, kLogbookFirstMarkerId + i));
        }
        // The trek's sticker, once the trek is done.
        panel.objects.push_back(AtlasStickerButton(w, kLogbookStickerId, kTrekDoneStickers + trek - 1,
                                                   kLogbookStickerBox));
        // The handler spreads visits before hiding, so the hidden markers copy positions that have
        // already been spread. The sticker button shows only once part 10 of this trek is done.
        panel.handlers = {HandlerRecord{KwEvt::on_open,
                                        {SpreadVisitsOfAPlace(), HideMarkersNotDone(trek),
                                         ShowStickerButtonWhen(kLogbookStickerId, TrekPartDone(trek, 10))}}};
        PageRecord page;
        page.templateId = kAtlasLogbookTemplate;
        page.name = w.AddString("LOG_BOOK" + std::to_string(trek));
        page.panels = {PagePanelRecord{KwPanel::LogBookMapPanel, LogBookMapPanelInstance(panel, trek, markers)}};
        SetPage(w, LogbookPageId(trek), page);
    }

    // The bare page has no markers; opening it changes to the trek page that TrekShown picks.
    PanelInstanceRecord panel = LogbookPanel(w, LogbookPictureName(0));
    std::vector<ActionRecord> go;
    for (int trek = 1; trek <= kLogbookTreks; ++trek) go.push_back(ChangePageAction(LogbookPageId(trek), 0));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {ForTrekShown(go)}}};
    PageRecord page;
    page.templateId = kLogbookUnderWayTemplate;
    page.name = w.AddString("LOG_BOOK");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    SetPage(w, kAtlasLogbookPageId, page);
}

// Writes the pictures for treks 0 to kLogbookTreks. Each write comes before `&& ok`, so a failure
// does not stop the later writes.
bool WriteAtlasLogbookPictures(const std::string& dir) {
    bool ok = true;
    for (int trek = 0; trek <= kLogbookTreks; ++trek)
        ok = LogbookPicture(trek).Write(dir + "/" + LogbookPictureName(trek) + ".dib") && ok;
    for (int part = 1; part <= 10; ++part) {
        char name[32];
        // Four-digit part numbers: part 7 becomes kLogbookMarkerFile followed by 0007.dib.
        std::snprintf(name, sizeof name, "/%s%04d.dib", kLogbookMarkerFile, part);
        ok = MarkerPicture(part).Write(dir + name) && ok;
    }
    // The name box's picture: the parchment with the line the name stands on.
    const SampleControl& n = kLogbookNameBox;
    TitleBitmap line(n.right - n.left, n.bottom - n.top, CubeIndex(5, 4, 3));
    line.FillRect(0, n.bottom - n.top - 3, n.right - n.left, n.bottom - n.top - 1, Ink());
    ok = line.Write(dir + "/logname.dib") && ok;
    return ok;
}

}  // namespace pwtools
