/*
 * Builds the journey part of the sample title's page data and the files it names.
 * AddSampleAtlasJourney first adds one base template and two pop-up templates, then the north and
 * south side pages and the two pop-ups. Each page is put together from pictures and hotspot links,
 * and SetBlock stores it under its page id. The picture names the pages pass to AddString
 * ("journey1", "journey2", "jwindow", "jdelete", "jbox", "jboxon") are the same names
 * WriteSampleAtlasJourneyPictures gives its .dib files. AddJourneyPlaceEntries fills the place
 * table separately.
 */
#include "tools/lib/SampleAtlasJourney.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

// Page size in pixels, shared by the base template, the side pictures and the side pages'
// full-size background.
constexpr int kWidth = 640;
constexpr int kHeight = 460;
// Object ids of the north side's extra objects, chosen apart from the ids AddSide uses (1 to 3,
// and 10 upwards for buttons).
constexpr std::int32_t kTextBoxId = 5;
constexpr std::int32_t kUserListId = 6;
// Written into the user list's source fields as its first page number, just before the delete
// pop-up's page id.
constexpr std::uint32_t kUserDataOpensPage = 1;

// SampleControl and QMCRect both take left, top, right, bottom, so the corners carry over
// unchanged.
QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }
int WidthOf(const SampleControl& c) { return c.right - c.left; }
int HeightOf(const SampleControl& c) { return c.bottom - c.top; }

// A bitmap object showing the named picture over the given rectangle; the name goes into the
// writer's string table.
PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, const QMCRect& at, const char* name) {
    BitmapRecord picture;
    picture.common = Common(w, id, at, 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

// A hotspot with the hand cursor whose click handler runs the given actions in order.
PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const SampleControl& at, std::vector<ActionRecord> actions) {
    HotspotRecord link;
    link.common = Common(w, id, RectOf(at), 2, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    return HotspotObject(link);
}

// Command 0 is BACK and becomes a page change to the commands page rather than a navigation
// command. Command 3 (postcard) carries the transition sound, and every other command gets an
// empty sound.
ActionRecord ButtonAction(PageDataWriter& w, std::int32_t command) {
    if (command == 0) return ChangePageAction(kAtlasCommandsPageId, 0);
    return NavControlRecord(w, command, command == 3 ? kJourneyPostcardSound : "");
}

// OnePanelTemplate gives the panel a default type, so the caller's panel type is set on panel 0
// afterwards.
TemplateRecord Template(std::int16_t pageType, std::int16_t panelType, std::int32_t id, const QMCSize& size) {
    TemplateRecord t = OnePanelTemplate(pageType, id, size);
    t.panels[0].type = panelType;
    return t;
}

// The pop-up takes its size and its fixed position from the control. For example, kJourneyWindow
// {200,120,440,300} gives a 240 x 180 pop-up at (200,120). singleInstance is set on every pop-up
// built here.
TemplateRecord Popup(std::int32_t id, const SampleControl& at) {
    TemplateRecord t = Template(KwPage::POPUP_PAGE, KwPanel::Display, id, QMCSize(WidthOf(at), HeightOf(at)));
    t.positionFlag = 1;
    t.position = QMCPoint(at.left, at.top);
    t.singleInstance = 1;
    t.edgeValue = 8;  // drop shadow
    return t;
}

// The lambda keeps its own copy of the page, so writing it later does not depend on the caller's
// record. A taken block id is only reported on stderr; the build carries on and returns nothing.
void SetBlock(PageDataWriter& w, std::uint32_t id, const PageRecord& page) {
    if (!w.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", id);
}

// A side of the journey: its picture, its buttons, the city button under
// its command (101 down on the north side, 100 up on the south side).
template <std::size_t N>
void AddSide(PageDataWriter& w, std::uint32_t pageId, const char* picture, const JourneyButton (&buttons)[N],
             std::int32_t cityCommand, std::vector<PanelObjectRecord> more) {
    // Object ids: 1 is the full-page background, kJourneyCityButtonId (3) the city picture, 2 the
    // hotspot over that same rectangle, then 10, 11, … for the buttons in array order (10 to 16 on
    // the north side), then the extra objects.
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {
        Picture(w, 1, QMCRect(0, 0, kWidth, kHeight), picture),
        Picture(w, kJourneyCityButtonId, RectOf(kJourneyCityButton), cityCommand == 101 ? "@cityup" : "@citydown"),
        Link(w, 2, kJourneyCityButton, {NavControlRecord(w, cityCommand)})};
    // Each button's hotspot runs a single action chosen by ButtonAction from its command.
    for (std::size_t i = 0; i < N; ++i)
        panel.objects.push_back(
            Link(w, 10 + static_cast<std::int32_t>(i), buttons[i].at, {ButtonAction(w, buttons[i].command)}));
    // The extra objects are moved in after the buttons, so they come last in the panel's object
    // list.
    for (PanelObjectRecord& object : more) panel.objects.push_back(std::move(object));
    panel.displayBased = true;
    PageRecord page;
    page.templateId = kJourneyTemplate;
    // The page's name is the same string as its background picture's name.
    page.name = w.AddString(picture);
    page.panels = {PagePanelRecord{KwPanel::JourneyPanel, panel}};
    // The two sides are the place's pair: 7 turns from one to the other,
    // 100 and 101 too.
    PageLinksRecord links;
    // Both side pages get the same pair, north first and south second, whichever side is being
    // built.
    links.first = kJourneyNorthPageId;
    links.second = kJourneySouthPageId;
    page.links = links;
    SetBlock(w, pageId, page);
}

// A NonEditBox whose focused and disabled pictures are both "jboxon" and whose unfocused picture
// is "jbox".
PanelObjectRecord TextBox(PageDataWriter& w) {
    EditBoxRecord box;
    box.common = Common(w, kTextBoxId, RectOf(kJourneyTextBox), 2, "IBeam");
    box.focused = w.AddString("jboxon");
    box.unfocused = w.AddString("jbox");
    box.disabled = w.AddString("jboxon");
    // The writer emits the edit box record and then one extra int32, which the existing comment
    // marks as centring.
    return PanelObjectRecord{KwObj::NonEditBox, [box](QMCOutArchive& out) {
                                 WriteEditBox(out, box);
                                 out.WriteInt32(1);  // centred
                             }};
}

// A list fed from the "UserData" source on a pale yellow (255,255,224) background. Its source
// fields end with the delete pop-up's page id, the page that choosing a user opens.
PanelObjectRecord UserList(PageDataWriter& w) {
    CollageRecord names;
    names.common = Common(w, kUserListId, RectOf(kJourneyUserList), 1, "Hand");
    names.background = QMCColour(255, 255, 224);
    names.dataSource = "UserData";
    names.sourceFields = [](QMCOutArchive& out) {
        out.WriteInt32(0);  // text style: the plain look
        out.WriteUInt32(kUserDataOpensPage);
        out.WriteString("");
        out.WriteString("");
        out.WriteUInt32(kJourneyDeletePageId);
    };
    return CollageObject(names);
}

// Every pop-up starts with a background picture of the pop-up's own size at (0,0). The links
// passed in use pop-up coordinates.
void AddPopup(PageDataWriter& w, std::uint32_t pageId, const SampleControl& at, const char* picture,
              std::vector<PanelObjectRecord> objects) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, QMCRect(0, 0, WidthOf(at), HeightOf(at)), picture)};
    for (PanelObjectRecord& object : objects) panel.objects.push_back(std::move(object));
    panel.displayBased = true;
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    // Only the window page gets the window template; any other page id gets the delete template.
    page.templateId = pageId == kJourneyWindowPageId ? kJourneyWindowTemplate : kJourneyDeleteTemplate;
    page.name = w.AddString(picture);
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    SetBlock(w, pageId, page);
}

// ---- pictures ------------------------------------------------------------------------------

std::uint8_t White() { return CubeIndex(5, 5, 5); }

// The label is centred across the button. The fixed 3-pixel lift puts scale-1 text near the
// middle; for BACK {460,400,620,444} the text starts at y = 422 - 3 = 419.
void DrawButton(TitleBitmap& b, const SampleControl& c, const char* label, std::uint8_t fill) {
    b.FillRect(c.left, c.top, c.right, c.bottom, fill);
    b.FrameRect(c.left, c.top, c.right, c.bottom, 2, White());
    b.DrawText((c.left + c.right - TitleBitmap::TextWidth(label, 1)) / 2, (c.top + c.bottom) / 2 - 3, label, 1,
               White());
}

template <std::size_t N>
TitleBitmap Side(const char* title, const JourneyButton (&buttons)[N], std::uint8_t ground, const char* cityLabel) {
    // The road is drawn in 4-pixel strips from y 300 to the bottom, each strip shifted right by a
    // third of its depth. At y 300 it spans x 300 to 340; at y 456 the shift is 52, so it spans
    // 352 to 392.
    TitleBitmap b(kWidth, kHeight, ground);
    // A road winding down the page between the buttons.
    for (int y = 300; y < kHeight; y += 4)
        b.FillRect(300 + (y - 300) / 3, y, 340 + (y - 300) / 3, y + 4, CubeIndex(2, 2, 2));
    // The title is centred at scale 3, 14 pixels from the top.
    b.DrawText((kWidth - TitleBitmap::TextWidth(title, 3)) / 2, 14, title, 3, CubeIndex(5, 5, 2));
    for (const JourneyButton& button : buttons) DrawButton(b, button.at, button.label, CubeIndex(1, 2, 4));
    const SampleControl& c = kJourneyCityButton;
    // The city label sits 8 pixels under the city button, at y 348.
    b.DrawText(c.left, c.bottom + 8, cityLabel, 1, White());
    return b;
}

// The places narration (nav\nsplac1w, played as a place opens while
// narration is on): two voiced syllables, "pla-ces", of a 150 Hz buzz
// through a soft vowel colour, 11025 Hz mono.
Samples PlacesNarration() {
    // Each syllable is 0.22 s, 2425 samples at 11025 Hz, under a half-sine envelope so it starts
    // and ends at zero. After each syllable come 661 samples of silence, 6172 samples in all.
    constexpr std::uint32_t kRate = 11025;
    Samples s;
    for (const double vowel : {700.0, 500.0}) {
        const auto n = static_cast<std::size_t>(0.22 * kRate);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double envelope = std::sin(M_PI * static_cast<double>(i) / static_cast<double>(n));
            double v = 0;
            // Harmonics of 150 Hz up to 1200 Hz, each weighted by 1/h and made louder the nearer
            // it lies to the vowel frequency. The weights sum to at most about 2.72, so 9000 times
            // the sum stays under 24500 and fits an int16.
            for (int h = 1; h <= 8; ++h) {
                const double f = 150.0 * h;
                const double colour = 1.0 / (1.0 + std::fabs(f - vowel) / 200.0);
                v += colour * std::sin(2 * M_PI * f * t) / h;
            }
            s.push_back(static_cast<std::int16_t>(9000 * envelope * v));
        }
        s.insert(s.end(), static_cast<std::size_t>(0.06 * kRate), 0);
    }
    return s;
}

}  // namespace

// The templates are added before the pages that use them. The text box and user list are built and
// passed as extra objects for the north side only.
void AddSampleAtlasJourney(PageDataWriter& w) {
    w.templates.push_back(
        Template(KwPage::BASE_PAGE, KwPanel::JourneyPanel, kJourneyTemplate, QMCSize(kWidth, kHeight)));
    w.templates.push_back(Popup(kJourneyWindowTemplate, kJourneyWindow));
    w.templates.push_back(Popup(kJourneyDeleteTemplate, kJourneyDelete));

    // The north side's city button runs 101, the south side's 100.
    AddSide(w, kJourneyNorthPageId, "journey1", kJourneyNorthButtons, 101, {TextBox(w), UserList(w)});
    AddSide(w, kJourneySouthPageId, "journey2", kJourneySouthButtons, 100, {});
    // Both pop-ups use link ids 2 and 3 after their background. Command 32 is the close action on
    // both.
    AddPopup(w, kJourneyWindowPageId, kJourneyWindow, "jwindow",
             {Link(w, 2, kJourneyWindowPing, {NavControlRecord(w, 25)}),
              Link(w, 3, kJourneyWindowClose, {NavControlRecord(w, 32)})});
    AddPopup(w, kJourneyDeletePageId, kJourneyDelete, "jdelete",
             {Link(w, 2, kJourneyDeleteYes, {NavControlRecord(w, 34)}),
              Link(w, 3, kJourneyDeleteNo, {NavControlRecord(w, 32)})});
}

void AddJourneyPlaceEntries(TitleStateBlock& block) {
    // The south side's entry comes first, so that the south side's page
    // finds it (command 20 goes to its first page, the north side).
    block.places.push_back(PlaceRecord{kJourneySouthPlace, kJourneyNorthPageId, kJourneySouthPageId});
    // Unlike the south entry, the north place's record carries the window page where the south one
    // carries the north page.
    block.places.push_back(PlaceRecord{kJourneyNorthPlace, kJourneyWindowPageId, kJourneySouthPageId});
}

// Each write is done before `&& ok`, so a failed file does not stop the later files from being
// written; the result is false if any one failed.
bool WriteSampleAtlasJourneyPictures(const std::string& dir) {
    bool ok = true;
    TitleBitmap north = Side("JOURNEY - NORTH SIDE", kJourneyNorthButtons, CubeIndex(0, 2, 1), "101 CITY DOWN");
    const SampleControl& l = kJourneyUserList;
    // The heading sits 26 pixels above the user list, and the frame is drawn 4 pixels outside the
    // list on every side.
    north.DrawText(l.left, l.top - 26, "DELETE A USER", 2, White());
    north.FrameRect(l.left - 4, l.top - 4, l.right + 4, l.bottom + 4, 2, White());
    ok = north.Write(dir + "/journey1.dib") && ok;
    ok = Side("JOURNEY - SOUTH SIDE", kJourneySouthButtons, CubeIndex(2, 1, 0), "100 CITY UP")
             .Write(dir + "/journey2.dib") &&
         ok;

    // The NonEditBox: a pale strip; its focus picture (never shown) red.
    TitleBitmap box(WidthOf(kJourneyTextBox), HeightOf(kJourneyTextBox), CubeIndex(5, 5, 4));
    // A 2-pixel dark line along the bottom of the pale strip.
    box.FillRect(0, HeightOf(kJourneyTextBox) - 2, WidthOf(kJourneyTextBox), HeightOf(kJourneyTextBox),
                 CubeIndex(1, 1, 2));
    ok = box.Write(dir + "/jbox.dib") && ok;
    TitleBitmap focus(WidthOf(kJourneyTextBox), HeightOf(kJourneyTextBox), CubeIndex(5, 0, 0));
    ok = focus.Write(dir + "/jboxon.dib") && ok;

    TitleBitmap window(WidthOf(kJourneyWindow), HeightOf(kJourneyWindow), CubeIndex(1, 1, 3));
    window.FrameRect(0, 0, WidthOf(kJourneyWindow), HeightOf(kJourneyWindow), 3, White());
    window.DrawText(16, 14, "PLACE WINDOW", 2, White());
    // The "X" is drawn at x = 240 - 28 = 212, inside the close hotspot {200,0,240,40}.
    window.DrawText(WidthOf(kJourneyWindow) - 28, 14, "X", 2, White());
    // The ping button is drawn in pop-up coordinates, matching its hotspot in AddPopup.
    DrawButton(window, kJourneyWindowPing, "25 PING", CubeIndex(0, 3, 1));
    ok = window.Write(dir + "/jwindow.dib") && ok;

    TitleBitmap del(WidthOf(kJourneyDelete), HeightOf(kJourneyDelete), CubeIndex(3, 0, 0));
    del.FrameRect(0, 0, WidthOf(kJourneyDelete), HeightOf(kJourneyDelete), 3, White());
    del.DrawText(16, 20, "DELETE THIS USER", 2, White());
    DrawButton(del, kJourneyDeleteYes, "34 YES", CubeIndex(4, 1, 0));
    DrawButton(del, kJourneyDeleteNo, "NO", CubeIndex(1, 1, 1));
    ok = del.Write(dir + "/jdelete.dib") && ok;

    // create_directories reports into ec instead of throwing. If it fails, ok turns false and the
    // narration write is skipped by the short-circuit.
    std::error_code ec;
    std::filesystem::create_directories(dir + "/nav", ec);
    // Mono, 11025 Hz, 16-bit PCM, matching the rate PlacesNarration is built at.
    ok = !ec && WriteBytes(dir + "/nav/nsplac1w.wav", PcmWaveFile(1, 11025, 16, PlacesNarration())) && ok;
    return ok;
}

}  // namespace pwtools
