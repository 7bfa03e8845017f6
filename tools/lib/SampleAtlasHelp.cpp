/*
 * Builds the sample title's help page and its options page into the page data, and writes every
 * picture and sound those pages name. AddSampleAtlasHelp adds one template whose single display
 * panel (id 1, 640 by kPanelHeight) both pages use, then adds the two pages;
 * WriteSampleAtlasHelpFiles writes the .dib and .wav files. Pages name their pictures by stem, and
 * the writers produce files with the same stems (helptext1, helpbackup, toggleon and so on), so a
 * stem changed on one side must change on the other. SampleHelpLink gives another page a button
 * that opens the help page.
 */
#include "tools/lib/SampleAtlasHelp.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/HelpObjectRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleActionRecords.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

// Height of the panel, of both backdrops and of the template's panel size, so a backdrop covers
// exactly the panel it sits on.
constexpr int kPanelHeight = 460;
// The sample's scroll bar pictures (written with the index page's).
const char* const kBarPictures[8] = {"sbup", "sbdown", "sbthumb", "sbtrack", "sbupdn", "sbdowndn", "sbthumbdn",
                                     "sbtrackdn"};
// The toggles, top to bottom, with their labels.
const std::pair<std::int32_t, const char*> kToggles[] = {
    {kSampleSoundsToggle, "SOUNDS"}, {kSampleNarrationToggle, "NARRATION"}, {kSampleEffectsToggle, "PAGE EFFECTS"}};

// Copies left, top, right and bottom in that order; every object rectangle on these pages goes
// through here.
QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

// The shared header of an object: id, rectangle, z order and cursor name; backdrops and the list
// pass a null cursor.
DisplayObjectRecord Object(PageDataWriter& w, std::int32_t id, const SampleControl& at, std::int32_t z,
                           const char* cursor) {
    return Common(w, id, RectOf(at), z, cursor);
}

// A full-panel picture at z 0, so the list (z 1) and the buttons (z 2) draw over it.
PanelObjectRecord Backdrop(PageDataWriter& w, std::int32_t id, const char* picture) {
    BitmapRecord b;
    b.common = Object(w, id, SampleControl{0, 0, 640, kPanelHeight}, 0, nullptr);
    b.image = w.AddString(picture);
    return BitmapObject(b);
}

// A button named by its picture stem (stem + "up", stem + "dn").
PanelObjectRecord LabelButton(PageDataWriter& w, std::int32_t id, const SampleControl& at, const std::string& stem,
                              ActionRecord action, std::optional<ActionRecord> then = std::nullopt) {
    // Exactly one on_click handler; an optional second action is appended to that same handler's
    // action list, after the first.
    ButtonRecord b;
    b.common = Object(w, id, at, 2, "Hand");
    b.common.style = kSampleWayOutStyle;
    b.common.handlers = {HandlerRecord{KwEvt::on_click, {std::move(action)}}};
    if (then) b.common.handlers.front().actions.push_back(std::move(*then));
    // WriteLabel writes these two files for a stem, e.g. "helpback" gives helpbackup.dib and
    // helpbackdn.dib.
    b.up = w.AddString(stem + "up");
    b.down = w.AddString(stem + "dn");
    return ButtonObject(b);
}

// The help pane's scroll bar shown (the guide, which scrolls) or not (the
// quick help, as tall as the pane: nothing to scroll).
ActionRecord ShowBar(std::int32_t bar, bool shown) {
    // Builds a command that assigns the logical value shown to property 30 of object bar; the help
    // page passes the id of its own scroll bar.
    constexpr std::int32_t kPropVisible = 30;
    ScriptRecord script;
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(bar, kPropVisible, 2)),
                           ExpressionRecord::Of(ValueRecord::Logical(shown))}};
    script.code = {4, 0};
    return CommandAction(script);
}

// The page record is copied into the block callback, so it outlives this local until the writer
// emits block id.
void AddPage(PageDataWriter& w, std::uint32_t id, const char* name, PanelInstanceRecord content) {
    PageRecord page;
    page.templateId = kSampleHelpTemplate;
    page.name = w.AddString(name);
    page.panels = {PagePanelRecord{KwPanel::Display, std::move(content)}};
    w.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// The pane (id 2) names its scroll bar by id 3, and the bar object and both ShowBar calls use the
// same 3; all four must change together.
void AddHelpPage(PageDataWriter& w) {
    PanelInstanceRecord content;
    content.id = 1;
    TechHelpRecord pane;
    pane.client.id = 2;
    pane.client.rect = RectOf(kSampleHelpPane);
    pane.client.cursor = w.AddString("Arrow");
    // First picture is the scrolling guide, second the quick help; WriteHelpText writes helptext1
    // and helptext2.
    pane.pictures = {w.AddString("helptext1"), w.AddString("helptext2")};
    pane.scrollBarId = 3;
    ScrollBarRecord bar;
    bar.client.id = 3;
    bar.client.rect = RectOf(kSampleHelpBar);
    bar.client.cursor = w.AddString("Hand");
    // Reads one name from kBarPictures for each slot of bar.bitmaps, so bar.bitmaps may hold no
    // more than the array's eight names.
    for (std::size_t i = 0; i < bar.bitmaps.size(); ++i) bar.bitmaps[i] = w.AddString(kBarPictures[i]);
    bar.repeat = {1, 1, 1, 2};
    bar.pressSound = kSampleHelpPressSound;
    bar.releaseSound = kSampleHelpReleaseSound;
    // GUIDE and QUICK each send the help page an integer message (0 or 1) and then set the bar's
    // visibility, since the quick help is as tall as the pane.
    content.objects = {Backdrop(w, 1, "helpbg"), TechHelpObject(pane), ScrollBarObject(bar),
                       LabelButton(w, 4, kSampleHelpTogglesButton, "helptog", ChangePageAction(kSampleTogglesPageId, 0)),
                       // BACK: navigation command 23, back to the page help was opened from.
                       LabelButton(w, 5, kSampleHelpBackButton, "helpback", NavControlRecord(w, 23)),
                       LabelButton(w, 6, kSampleHelpGuideButton, "helpguide",
                                   SendMessageIntRecord(kSampleHelpPageId, 1, 2, 0), ShowBar(3, true)),
                       LabelButton(w, 7, kSampleHelpQuickButton, "helpquick",
                                   SendMessageIntRecord(kSampleHelpPageId, 1, 2, 1), ShowBar(3, false))};
    // The page name "help" is stored as a string in the page record.
    AddPage(w, kSampleHelpPageId, "help", std::move(content));
}

// Each toggle's object id is its entry in kToggles, and rows go down from kSampleToggleButton0 at
// kSampleToggleStep apart.
void AddTogglesPage(PageDataWriter& w) {
    PanelInstanceRecord content;
    content.id = 1;
    content.objects = {Backdrop(w, 10, "togglesbg")};
    int row = 0;
    for (const auto& [toggle, label] : kToggles) {
        (void)label;
        ToggleButtonRecord button;
        // For row 2 the top is kSampleToggleButton0.top plus twice the step; each button is 60
        // tall from there, the same band WriteBackdrops fills for its label.
        const int top = kSampleToggleButton0.top + row * kSampleToggleStep;
        button.button.button.common = Object(
            w, toggle, SampleControl{kSampleToggleButton0.left, top, kSampleToggleButton0.right, top + 60}, 2, "Hand");
        // WriteToggleFaces writes toggleon.dib and toggleoff.dib for these two faces.
        button.button.button.up = w.AddString("toggleon");
        button.button.button.down = w.AddString("toggleoff");
        button.mode = 2;
        button.clickSound = kSampleToggleClickSound;
        content.objects.push_back(ToggleButtonObject(button));
        ++row;
    }
    // A momentary toggle button: it springs back and goes back to the help
    // page this page was opened from (the history's back, as BACK does: a
    // change to the help would stand after this page in the history, so
    // that the help's BACK would come back here).
    ToggleButtonRecord help;
    // Object id 11 is taken by no other object on this page; its only handler is the history's
    // back.
    help.button.button.common = Object(w, 11, kSampleTogglesHelpButton, 2, "Hand");
    help.button.button.common.handlers = {HandlerRecord{KwEvt::on_click, {NavControlRecord(w, 23)}}};
    help.button.button.up = w.AddString("togglehelpup");
    help.button.button.down = w.AddString("togglehelpdn");
    help.clickSound = kSampleToggleClickSound;
    content.objects.push_back(ToggleButtonObject(help));
    // The atlas's index of places (each opens its fact card), the first
    // chosen as the page opens; its scroll bar reaches the places below.
    CollageRecord list;
    // The list itself at z 1, under the group record that covers the same rectangle at z 2.
    list.common = Object(w, 12, kSampleTogglesList, 1, nullptr);
    list.background = QMCColour(255, 255, 204);
    // Reads the places index (places.ind, beside sample.ind), whose entries each open a fact card.
    list.sourceFields = IndexDataWriter(IndexDataFields{kSampleIndexParagraphStyle, kFactsIndexName, "", 100});
    CollageButtonRecord open;
    open.button.common = Object(w, 16, kSampleTogglesOpenButton, 1, "Hand");
    open.button.up = w.AddString("openup");
    open.button.down = w.AddString("opendn");
    // The group ties together the collage (12), its scroll bar (15) and OPEN (16) by object id, so
    // those ids must match the objects pushed below.
    GroupCollageRecord group;
    group.common = Object(w, 13, kSampleTogglesList, 2, nullptr);
    group.collage = 12;
    group.scrollBar = 15;
    group.buttons = {16};
    content.objects.push_back(CollageObject(list));
    content.objects.push_back(CollageButtonObject(open));
    content.objects.push_back(SampleListScrollBar(w, 15, kSampleTogglesListBar));
    content.objects.push_back(
        PanelObjectRecord{KwObj::SetFirstGroupCollage, [group](QMCOutArchive& out) { WriteGroupCollage(out, group); }});
    content.objects.push_back(
        // BACK: navigation command 23, back to the page before (the help).
        LabelButton(w, 14, kSampleTogglesBackButton, "helpback", NavControlRecord(w, 23)));
    // Stored under the name "options"; the toggles page id is the one the help page's OPTIONS
    // button changes to.
    AddPage(w, kSampleTogglesPageId, "options", std::move(content));
}

// ---- pictures and sounds ------------------------------------------------------------------

constexpr std::uint8_t Ink() { return 0; }

// What the help says: nine lines a section, and the quick help.
constexpr const char* kHelpLines[5][9] = {
    {
        "THE BEDROOM IS YOUR HOME IN THE ATLAS - EVERY ACTIVITY STARTS THERE",
        "CLICK A BOX ON THE FLOOR TO PLAY - QUIZ FLAGS FACTS POSTCARDS STICKERS",
        "TREKS AND MOVIES EACH OPEN A PAGE OF THEIR OWN",
        "THE BAR AT THE FOOT OF THE BEDROOM LEADS TO THE MAIN PAGES",
        "PASSPORT SHOWS WHO YOU ARE - WORLD MAP AND PLACES TAKE YOU TRAVELLING",
        "HELP OPENS THIS PAGE AND BACK RETURNS TO WHERE YOU OPENED IT",
        "OPTIONS PRINTS AND COPIES PICTURES - DIPLOMA SHOWS YOUR CERTIFICATE",
        "START GOES TO THE ATLAS COVER - SAMPLE THERE OPENS THE SAMPLE PAGES",
        "THE HAND CURSOR MARKS WHAT YOU CAN CLICK"},
    {
        "THE WORLD MAP COMES IN FOUR QUARTERS - NORTH-WEST NORTH-EAST",
        "SOUTH-WEST AND SOUTH-EAST - MOVE THE POINTER TO AN EDGE OF THE MAP",
        "AND CLICK TO SLIDE TO THE QUARTER NEXT TO IT",
        "LOCATOR OPENS A SMALL MAP OF THE WHOLE WORLD - THE BOX ON IT SHOWS",
        "WHERE YOU ARE - CLICK ANOTHER QUARTER OF IT TO GO THERE AT ONCE",
        "DRAG THE LOCATOR BY ITS TOP BAND AND CLOSE IT WITH X",
        "A TOWN ON THE MAP IS A PLACE - CLICK IT TO VISIT",
        "THE DETAIL MAP SHOWS THE SOUTH AT TWICE THE SIZE",
        "BACK LEAVES THE MAP"},
    {
        "A PLACE HAS TWO SIDES - ITS PICTURE P AND ITS FACTS F",
        "THE SWITCH IN THE CORNER MOVES ONE STOP A CLICK - FROM P TO L",
        "WHERE THE LIST OF PLACES OPENS OVER THE PLACE - ON TO F AND BACK TO P",
        "PLACES ON THE BEDROOM BAR OPENS THE LIST OF PLACES OVER THE ROOM",
        "SOME PLACES GIVE A STICKER FOR YOUR STICKER BOOK - CLICK STICKER",
        "TREKS SEND YOU FROM PLACE TO PLACE WITH A CLUE - READ THE CLUE",
        "GO THERE AND CLICK THE TREASURE THAT BLINKS",
        "YOUR LOG BOOK MARKS EVERY PLACE A TREK HAS TAKEN YOU",
        "BEDROOM TAKES YOU HOME"},
    {
        "YOUR PASSPORT HOLDS YOUR NAME AGE ADDRESS AND PHOTO",
        "A NEW USER TYPES A NAME AN AGE IN FIGURES AND AT LEAST ONE ADDRESS LINE",
        "THEN CLICKS LOG IN - A RED NOTE AND A BUZZ SAY WHAT IS STILL MISSING",
        "CLICK THE PHOTO TO CHOOSE ANOTHER FACE",
        "USERS LISTS EVERYONE WHO HAS A PASSPORT - PICK YOUR NAME TO GO ON",
        "FROM WHERE YOU STOPPED - NEW USER GIVES AN EMPTY PASSPORT",
        "FOR SOMEBODY ELSE AND BACK LEAVES THE PASSPORT AS IT WAS",
        "THE ATLAS REMEMBERS WHAT EACH USER HAS DONE",
        "POSTCARDS GO FROM ONE USER TO ANOTHER"},
    {
        "OPTIONS ON THE BEDROOM BAR OPENS OVER THE PAGE YOU ARE ON",
        "CHOOSE A PICTURE IN THE LIST AND CLICK PRINT TO PRINT IT",
        "PRINT TEXT AND COPY TEXT TAKE THE TEXT OF THE PAGE BEHIND",
        "PRINT PAGE AND COPY PAGE TAKE ITS WHOLE PICTURE",
        "THE SOUNDS SWITCH TURNS THE SOUNDS OF THE BUTTONS ON OR OFF",
        "THE OPTIONS BUTTON ON THIS PAGE HAS MORE SWITCHES - NARRATION",
        "SOUNDS AND PAGE EFFECTS - ONE CLICK FLIPS A SWITCH",
        "THE USERS LIST SHOWS WHO ELSE USES THE ATLAS",
        "X CLOSES THE OPTIONS"}};
// Twelve lines, drawn by WriteHelpText at 16-pixel steps from y 60, so the last starts at y 236 on
// the quick help picture.
constexpr const char* kQuickHelpLines[12] = {
    "CLICK ANYTHING UNDER THE HAND CURSOR",
    "BEDROOM - CLICK A BOX ON THE FLOOR TO PLAY",
    "PASSPORT - TYPE YOUR DETAILS AND LOG IN",
    "WORLD MAP - POINT AT AN EDGE AND CLICK TO SLIDE",
    "LOCATOR - JUMP TO ANY QUARTER OF THE WORLD",
    "PLACES - THE SWITCH GOES FROM PICTURE TO LIST TO FACTS",
    "QUIZ - CLICK THE FLAG THAT MATCHES THE COUNTRY",
    "TREKS - PICK A SKILL AND FOLLOW THE CLUES",
    "POSTCARDS - WRITE A CARD AND SEND IT TO A FRIEND",
    "STICKERS - SOME PLACES GIVE ONE: CLICK STICKER",
    "OPTIONS - PRINT OR COPY WHAT YOU SEE",
    "BACK - RETURN TO WHERE YOU WERE"};

// One help line: text size 1 in a single fixed colour.
void TextLine(TitleBitmap& b, int x, int y, const char* line) { b.DrawText(x, y, line, 1, CubeIndex(1, 1, 1)); }

// A band 26 tall inset 16 from both sides, with the heading text 6 below its top; WriteHelpText
// moves down 40 after it.
void Heading(TitleBitmap& b, int y, const std::string& text) {
    b.FillRect(16, y, b.Width() - 16, y + 26, CubeIndex(1, 2, 4));
    b.DrawText(24, y + 6, text, 2, CubeIndex(5, 5, 5));
}

// The small diagrams, each under the section it shows.
enum class Diagram { kNone, kMap, kPlacesSwitch, kToggles };
// One entry per help section, in the order of kHelpLines; kNone adds neither a drawing nor height.
constexpr Diagram kSectionDiagrams[5] = {Diagram::kNone, Diagram::kMap, Diagram::kPlacesSwitch, Diagram::kNone,
                                         Diagram::kToggles};

// A diagram: a map with land, a marker and an arrow; the places switch at
// its three stops; or a row of switches.
void DrawDiagram(TitleBitmap& b, int y, Diagram kind) {
    // Every diagram starts with a 200 by 110 framed box at x 40, with its caption drawn to the
    // right of the box from left + 240.
    const int left = 40;
    b.FillRect(left, y, left + 200, y + 110, CubeIndex(0, 1, 4));
    b.FrameRect(left, y, left + 200, y + 110, 2, Ink());
    // Three copies of the switch, 62 apart, each lighting stop at and centring its knob under that
    // letter. For at 1: x is 112, L is drawn from 136 and the knob is centred at 139.
    if (kind == Diagram::kPlacesSwitch) {
        const char* const stops[3] = {"P", "L", "F"};
        for (int at = 0; at < 3; ++at) {
            const int x = left + 10 + at * 62;
            b.FillRect(x, y + 30, x + 54, y + 80, CubeIndex(1, 1, 2));
            b.FrameRect(x, y + 30, x + 54, y + 80, 1, CubeIndex(5, 5, 5));
            for (int stop = 0; stop < 3; ++stop)
                b.DrawText(x + 6 + stop * 18, y + 38, stops[stop], 1,
                           stop == at ? CubeIndex(5, 5, 0) : CubeIndex(3, 3, 3));
            b.FillRect(x + 8, y + 62, x + 46, y + 64, CubeIndex(3, 3, 3));
            b.FillCircle(x + 9 + at * 18, y + 63, 4, CubeIndex(5, 0, 0));
        }
        b.DrawText(left + 240, y + 30, ">", 3, Ink());
        b.DrawText(left + 270, y + 46, "ONE CLICK MOVES IT ONE STOP", 1, Ink());
    } else if (kind == Diagram::kMap) {
        b.FillCircle(left + 60, y + 50, 30, CubeIndex(1, 3, 0));
        b.FillCircle(left + 140, y + 65, 24, CubeIndex(1, 3, 0));
        b.FillCircle(left + 140, y + 60, 5, CubeIndex(5, 0, 0));
        b.FillRect(left + 240, y + 52, left + 300, y + 58, Ink());
        b.DrawText(left + 240, y + 30, "<", 3, Ink());
        b.DrawText(left + 310, y + 46, "CLICK A PLACE", 1, Ink());
    } else {
        // Any kind other than the two above draws this row of three switches, labelled ON, OFF,
        // ON.
        for (int i = 0; i < 3; ++i) {
            b.FillRect(left + 14 + i * 62, y + 36, left + 66 + i * 62, y + 74, CubeIndex(4, 4, 2));
            b.FrameRect(left + 14 + i * 62, y + 36, left + 66 + i * 62, y + 74, 1, Ink());
        }
        b.DrawText(left + 24, y + 50, "ON", 1, Ink());
        b.DrawText(left + 84, y + 50, "OFF", 1, Ink());
        b.DrawText(left + 146, y + 50, "ON", 1, Ink());
        b.DrawText(left + 230, y + 50, "ONE CLICK FLIPS A SWITCH", 1, Ink());
    }
}

// The guide is as wide as the pane. Each section takes 40 for its heading, 9 × 14 for its lines
// and 10 after, plus 124 with a diagram. With three diagrams the content ends at 12 + 5 × 176 + 3
// × 124 = 1264, so kSampleHelpPictureHeight must leave room below that for the closing line drawn
// 24 above its foot.
bool WriteHelpText(const std::string& dir) {
    const int width = kSampleHelpPane.right - kSampleHelpPane.left;
    TitleBitmap page(width, kSampleHelpPictureHeight, CubeIndex(5, 5, 4));
    const char* const kHeadings[] = {"GETTING ABOUT", "THE WORLD MAP", "PLACES", "YOUR PASSPORT", "OPTIONS"};
    int y = 12;
    for (int section = 0; section < 5; ++section) {
        Heading(page, y, std::to_string(section + 1) + " " + kHeadings[section]);
        y += 40;
        for (const char* line : kHelpLines[section]) {
            TextLine(page, 24, y, line);
            y += 14;
        }
        y += 10;
        if (kSectionDiagrams[section] != Diagram::kNone) {
            DrawDiagram(page, y, kSectionDiagrams[section]);
            y += 124;
        }
    }
    page.DrawText(24, kSampleHelpPictureHeight - 24, "- END OF HELP -", 2, CubeIndex(3, 0, 0));
    // The second picture: as tall as the pane, so it does not scroll (its
    // scroll bar goes while it shows).
    TitleBitmap brief(width, kSampleHelpPane.bottom - kSampleHelpPane.top, CubeIndex(5, 5, 4));
    Heading(brief, 12, "QUICK HELP");
    for (int line = 0; line < 12; ++line) TextLine(brief, 24, 60 + line * 16, kQuickHelpLines[line]);
    // Here && short-circuits: if the guide fails, the quick help is not written.
    return page.Write(dir + "/helptext1.dib") && brief.Write(dir + "/helptext2.dib");
}

// Writes the up face and the pressed face, whose colour is fixed. Text is centred and moves one
// pixel right and down when pressed. For 160 by 40 the text top is (40 − 14) / 2 = 13 up and 14
// down. Writing `&& ok` after the call still writes the second face when the first fails.
bool WriteLabel(const std::string& dir, const std::string& stem, int width, int height, const std::string& text,
                std::uint8_t face) {
    bool ok = true;
    for (int pressed = 0; pressed < 2; ++pressed) {
        TitleBitmap b(width, height, pressed != 0 ? CubeIndex(1, 1, 2) : face);
        b.FrameRect(0, 0, width, height, 2, CubeIndex(5, 5, 5));
        const int textWidth = TitleBitmap::TextWidth(text, 2);
        b.DrawText((width - textWidth) / 2 + pressed, (height - 14) / 2 + pressed, text, 2, CubeIndex(5, 5, 5));
        ok = b.Write(dir + "/" + stem + (pressed != 0 ? "dn" : "up") + ".dib") && ok;
    }
    return ok;
}

// The help backdrop draws its title left of BACK and frames the pane and its bar together with a
// 4-pixel margin.
bool WriteBackdrops(const std::string& dir) {
    TitleBitmap help(640, kPanelHeight, CubeIndex(0, 0, 2));
    // Left of BACK; the hint under the pane's frame, ending under the bar.
    help.DrawText(16, 16, "HELP", 3, CubeIndex(5, 5, 3));
    // The hint is right-aligned to end at the bar's right edge, 12 below the pane.
    const char* const hint = "SCROLL WITH THE BAR";
    help.DrawText(kSampleHelpBar.right - TitleBitmap::TextWidth(hint, 1), kSampleHelpPane.bottom + 12, hint, 1,
                  CubeIndex(4, 4, 5));
    help.FrameRect(kSampleHelpPane.left - 4, kSampleHelpPane.top - 4, kSampleHelpBar.right + 4,
                   kSampleHelpPane.bottom + 4, 2, CubeIndex(3, 3, 5));
    TitleBitmap options(640, kPanelHeight, CubeIndex(0, 1, 1));
    options.DrawText(40, 16, "OPTIONS", 3, CubeIndex(5, 5, 3));
    int row = 0;
    // Each label strip uses the same row tops as the buttons in AddTogglesPage, running from
    // kSampleToggleLabelLeft to x 340, with the label 23 below the strip's top.
    for (const auto& [toggle, label] : kToggles) {
        (void)toggle;
        const int top = kSampleToggleButton0.top + row * kSampleToggleStep;
        options.FillRect(kSampleToggleLabelLeft, top, 340, top + 60, CubeIndex(0, 2, 2));
        options.DrawText(kSampleToggleLabelLeft + 10, top + 23, label, 2, CubeIndex(5, 5, 5));
        ++row;
    }
    options.DrawText(kSampleTogglesList.left, kSampleTogglesList.top - 20, "PLACES", 2, CubeIndex(5, 5, 3));
    // Under the list, what OPEN needs first.
    options.DrawText(kSampleTogglesList.left, kSampleTogglesList.bottom + 12, "CLICK A PLACE,", 2, CubeIndex(5, 5, 3));
    options.DrawText(kSampleTogglesList.left, kSampleTogglesList.bottom + 30, "THEN OPEN", 2, CubeIndex(5, 5, 3));
    // Short-circuits: togglesbg.dib is not written when helpbg.dib fails.
    return help.Write(dir + "/helpbg.dib") && options.Write(dir + "/togglesbg.dib");
}

// The face size comes from kSampleToggleButton0. The knob sits 20 from the right edge when on and
// 20 from the left when off, with the text on the other side.
bool WriteToggleFaces(const std::string& dir) {
    const int w = kSampleToggleButton0.right - kSampleToggleButton0.left;
    const int h = kSampleToggleButton0.bottom - kSampleToggleButton0.top;
    bool ok = true;
    for (int on = 0; on < 2; ++on) {
        TitleBitmap b(w, h, on != 0 ? CubeIndex(0, 4, 0) : CubeIndex(4, 0, 0));
        b.FrameRect(0, 0, w, h, 3, CubeIndex(5, 5, 5));
        b.FillCircle(on != 0 ? w - 20 : 20, h / 2, 12, CubeIndex(5, 5, 5));
        const std::string text = on != 0 ? "ON" : "OFF";
        b.DrawText(on != 0 ? 16 : w - 16 - TitleBitmap::TextWidth(text, 2), (h - 14) / 2, text, 2, CubeIndex(5, 5, 5));
        ok = b.Write(dir + (on != 0 ? "/toggleon.dib" : "/toggleoff.dib")) && ok;
    }
    return ok;
}

// A short click: a falling tone of a few hundredths of a second.
Samples Click(std::uint32_t rate, double frequency, double seconds) {
    // For 0.06 s at 22050 Hz this gives 1323 samples. The envelope falls to e^−6 of full by the
    // end. The phase f·(1 − t)·t makes the pitch f·(1 − 2t) drop, about 12% by t = 0.06. The peak
    // of 10000 fits in 16 bits.
    Samples s;
    const auto n = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-6.0 * t / seconds);
        s.push_back(static_cast<std::int16_t>(10000 * envelope * std::sin(2 * M_PI * frequency * (1 - t) * t)));
    }
    return s;
}

}  // namespace

// Object id 20 on the caller's panel. WriteSampleAtlasHelpFiles sizes the helplink pictures from
// kSampleHelpLink to fit this button.
PanelObjectRecord SampleHelpLink(PageDataWriter& w) {
    return LabelButton(w, 20, kSampleHelpLink, "helplink", ChangePageAction(kSampleHelpPageId, 0));
}

// The template's panel id 1 is the content id both pages give their display panel; its on_open
// handler carries no actions.
void AddSampleAtlasHelp(PageDataWriter& w) {
    TemplateRecord t;
    t.pageType = KwPage::BASE_PAGE;
    t.id = kSampleHelpTemplate;
    t.size = PageAreaSize();
    t.panelIds = {1};
    PanelRecord panel;
    panel.type = KwPanel::Display;
    panel.id = 1;
    panel.colour = QMCColour(0, 0, 64);
    panel.size = QMCSize(640, kPanelHeight);
    t.panels = {panel};
    t.handlers = {HandlerRecord{KwEvt::on_open, {}}};
    w.templates.push_back(t);
    AddHelpPage(w);
    AddTogglesPage(w);
}

// Each step is written as `X && ok`, so every file is still attempted after a failure, and the
// result is false if any one failed.
bool WriteSampleAtlasHelpFiles(const std::string& dir) {
    bool ok = WriteHelpText(dir);
    ok = WriteBackdrops(dir) && ok;
    ok = WriteToggleFaces(dir) && ok;
    ok = WriteLabel(dir, "helptog", 160, 40, "OPTIONS", CubeIndex(0, 2, 4)) && ok;
    ok = WriteLabel(dir, "helpback", 160, 40, "BACK", CubeIndex(0, 2, 4)) && ok;
    ok = WriteLabel(dir, "helpguide", 120, 36, "GUIDE", CubeIndex(0, 3, 2)) && ok;
    ok = WriteLabel(dir, "helpquick", 120, 36, "QUICK", CubeIndex(0, 3, 2)) && ok;
    ok = WriteLabel(dir, "togglehelp", 160, 40, "HELP", CubeIndex(2, 0, 3)) && ok;
    ok = WriteLabel(dir, "helplink", kSampleHelpLink.right - kSampleHelpLink.left,
                    kSampleHelpLink.bottom - kSampleHelpLink.top, "HELP", CubeIndex(2, 0, 3)) && ok;
    // The three clicks are mono 16-bit at 22050 Hz, named by their sound constants. Press is 1800
    // Hz for 0.06 s, release 1200 Hz for 0.05 s, and the toggle click 2400 Hz for 0.04 s.
    ok = WriteBytes(dir + "/" + kSampleHelpPressSound + ".wav", PcmWaveFile(1, 22050, 16, Click(22050, 1800, 0.06))) && ok;
    ok = WriteBytes(dir + "/" + kSampleHelpReleaseSound + ".wav", PcmWaveFile(1, 22050, 16, Click(22050, 1200, 0.05))) &&
         ok;
    ok = WriteBytes(dir + "/" + kSampleToggleClickSound + ".wav", PcmWaveFile(1, 22050, 16, Click(22050, 2400, 0.04))) &&
         ok;
    return ok;
}

}  // namespace pwtools
