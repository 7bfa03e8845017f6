#include "tools/lib/SamplePageData.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/SampleAtlasHelp.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasMovies.h"
#include "tools/lib/SampleAtlasPostcards.h"
#include "tools/lib/SampleAtlasTreks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/IndexFileWriter.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SampleAtlasQuiz.h"
#include "tools/lib/MovieActionRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/SampleAtlasActions.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasOptions.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/TitleActionRecords.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

// A script's words: the edit box's Text property (a string), and the code
// that runs an assignment.
constexpr std::int32_t kEditBoxTextProperty = 31;
constexpr std::int32_t kStringType = 3;
constexpr std::int32_t kScriptStatement = 4;

// Transition indexes: none 0, zoom 1, dissolve 2, slidedown 3, slideup 4,
// slideright 5, barndooropen 6, slideleft 7.
constexpr int kTransitions[kSamplePageCount] = {1, 3, 4, 5, 7, 2, 6, 0};
const char* const kTransitionLabels[kSamplePageCount] = {"ZOOM",       "SLIDE DOWN", "SLIDE UP",  "SLIDE RIGHT",
                                                         "SLIDE LEFT", "DISSOLVE",   "BARN DOOR", "NONE"};
// Background and shape colours of the pages (cube levels r, g, b).
constexpr int kPageColours[kSamplePageCount][2][3] = {
    {{0, 1, 4}, {5, 5, 0}}, {{4, 0, 0}, {0, 5, 5}}, {{0, 3, 0}, {5, 0, 5}}, {{4, 2, 0}, {0, 0, 5}},
    {{3, 0, 4}, {5, 5, 5}}, {{0, 3, 3}, {5, 1, 0}}, {{2, 2, 2}, {0, 5, 0}}, {{5, 3, 4}, {0, 0, 2}},
};

// The relative luminance of a colour of the cube (levels 0..5 per channel).
double Luminance(const int (&levels)[3]) {
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double c = levels[i] / 5.0;
        sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The ink a label on the fill is written in: the usual one, unless it reads
// too faintly there (a contrast under 3 to 1), then the other.
std::uint8_t InkOn(const int (&fill)[3], bool usuallyWhite) {
    const double l = Luminance(fill);
    const double onWhite = 1.05 / (l + 0.05);
    const double onBlack = (l + 0.05) / 0.05;
    const bool white = usuallyWhite ? onWhite >= 3.0 || onBlack < 3.0 : onBlack < 3.0 && onWhite >= 3.0;
    return white ? CubeIndex(5, 5, 5) : CubeIndex(0, 0, 0);
}

// The animation page's BROKEN box (object 8 of its panel).
constexpr std::int32_t kBrokenFormId = 8;

// A script that disables an object of the same panel: a disabled object
// takes no clicks.
ActionRecord DisableObject(std::int32_t id) {
    constexpr std::int32_t kPropDisabled = 8;
    constexpr std::int32_t kLogical = 2;
    constexpr std::int32_t kOpStatement = 4;
    ScriptRecord script;
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(id, kPropDisabled, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(true))}};
    script.code = {kOpStatement, 0};
    return CommandAction(script);
}

QMCRect RectOf(const SampleControl& c, int panelTop = 0) {
    return QMCRect(c.left, c.top - panelTop, c.right, c.bottom - panelTop);
}

PanelObjectRecord ButtonTo(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* up,
                           const char* down, std::vector<ActionRecord> actions) {
    ButtonRecord b;
    b.common = Common(w, id, RectOf(at), 2, "Hand");
    b.common.style = kSampleWayOutStyle;
    b.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    b.up = w.AddString(up);
    b.down = w.AddString(down);
    return ButtonObject(b);
}

// A Back button: after the actions given, it goes where the user came from
// (the page history's back command), so that a page reached from several
// leads back to the one it was opened from.
PanelObjectRecord BackButton(PageDataWriter& w, std::int32_t id, const SampleControl& at,
                             std::vector<ActionRecord> first = {}) {
    first.push_back(NavControlRecord(w, 23));
    return ButtonTo(w, id, at, "backup", "backdn", std::move(first));
}

// The label of the second page's link to the commands page.
constexpr const char* kAuthorsCommandsPicture = "authcmds";

// The second page's link to the developers' commands page, for authors
// only: its label and its hotspot stand hidden and take no click unless
// the title's pw32.ini has the authors' switch on, which the page reads
// as it opens. With nobody logged in the link leads to the passport, as
// the atlas's other ways in do: the commands page's buttons delete users
// and open the atlas's pages for the one logged in.
void AddAuthorsCommandsLink(PageDataWriter& w, PanelInstanceRecord& content) {
    constexpr std::int32_t kLabelId = 7;
    constexpr std::int32_t kLinkId = 6;
    constexpr std::int32_t kTokOperand = 18;
    constexpr std::int32_t kTokCall = 23;
    constexpr std::int32_t kGreaterEqual = 6;
    constexpr std::int32_t kIfFalse = 2;
    constexpr std::int32_t kStatement = 4;
    constexpr std::int32_t kPropDisabled = 8;
    constexpr std::int32_t kPropVisible = 30;
    constexpr std::int32_t kLogical = 2;
    BitmapRecord label;
    label.common = Common(w, kLabelId, RectOf(kSampleCommandsLink), 1, "Arrow");
    label.common.visible = 0;
    label.image = w.AddString(kAuthorsCommandsPicture);
    HotspotRecord link;
    link.common = Common(w, kLinkId, RectOf(kSampleCommandsLink), 2, "Hand");
    link.disabled = 1;
    link.common.handlers = {HandlerRecord{
        KwEvt::on_click,
        {WhenLoggedIn({ChangePageAction(kAtlasCommandsPageId, 0)}, {ChangePageAction(kLoginPageId, 0)})}}};
    content.objects.push_back(BitmapObject(label));
    content.objects.push_back(HotspotObject(link));
    ScriptRecord script;
    ExpressionRecord on;
    on.tokens = {kTokOperand, kTokOperand, kTokOperand, kTokOperand, kTokCall, kTokOperand, kGreaterEqual};
    on.operands = {ValueRecord::Text(kSampleAuthorsSection), ValueRecord::Text(kSampleAuthorsCommandsKey),
                   ValueRecord::Number(0), ValueRecord::Text("pw32.ini"), ValueRecord::Number(1)};
    on.callIds = {kSampleReadProfileIntProcedure};
    script.conditions = {ConditionRecord{1, on}};
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(kLabelId, kPropVisible, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(true))},
                          {ExpressionRecord::Of(ValueRecord::Object(kLinkId, kPropDisabled, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(false))}};
    script.code = {kIfFalse, 0, 7, kStatement, 0, kStatement, 1};
    content.handlers.push_back(HandlerRecord{KwEvt::on_open, {CommandAction(script)}});
}

// The bitmaps of the index list's scroll bar, in the bar's order: arrows,
// thumb and track, then their pressed looks.
const char* const kScrollBarPictures[8] = {"sbup", "sbdown", "sbthumb", "sbtrack",
                                           "sbupdn", "sbdowndn", "sbthumbdn", "sbtrackdn"};
constexpr int kScrollBarWidth = 16;
constexpr int kScrollArrowHeight = 16;
constexpr int kScrollThumbHeight = 24;

}  // namespace

// A list's scroll bar: it moves the list through the group.
PanelObjectRecord SampleListScrollBar(PageDataWriter& w, std::int32_t id, const SampleControl& at) {
    ScrollBarRecord bar;
    bar.client.id = id;
    bar.client.rect = RectOf(at);
    bar.client.cursor = w.AddString("Hand");
    for (std::size_t i = 0; i < bar.bitmaps.size(); ++i) bar.bitmaps[i] = w.AddString(kScrollBarPictures[i]);
    bar.repeat = {1, 1, 1, 2};
    return ScrollBarObject(bar);
}

namespace {

bool WriteScrollBarPictures(const std::string& dir) {
    bool ok = true;
    for (int pressed = 0; pressed < 2; ++pressed) {
        const std::uint8_t face = pressed != 0 ? CubeIndex(1, 2, 4) : CubeIndex(3, 4, 5);
        const std::uint8_t ink = pressed != 0 ? CubeIndex(5, 5, 5) : CubeIndex(0, 0, 2);
        for (int down = 0; down < 2; ++down) {
            TitleBitmap arrow(kScrollBarWidth, kScrollArrowHeight, face);
            arrow.FrameRect(0, 0, kScrollBarWidth, kScrollArrowHeight, 1, ink);
            for (int row = 0; row < 5; ++row) {
                const int y = down != 0 ? 10 - row : 5 + row;  // the point toward its end of the bar
                arrow.FillRect(8 - row - 1, y, 8 + row + 1, y + 1, ink);
            }
            ok = arrow.Write(dir + "/" + kScrollBarPictures[down + 4 * pressed] + ".dib") && ok;
        }
        TitleBitmap thumb(kScrollBarWidth, kScrollThumbHeight, face);
        thumb.FrameRect(0, 0, kScrollBarWidth, kScrollThumbHeight, 2, ink);
        for (int y = 8; y <= 14; y += 3) thumb.FillRect(4, y, 12, y + 1, ink);
        ok = thumb.Write(dir + "/" + kScrollBarPictures[2 + 4 * pressed] + ".dib") && ok;
        TitleBitmap track(kScrollBarWidth, 8, pressed != 0 ? CubeIndex(2, 2, 3) : CubeIndex(4, 4, 4));
        track.FillRect(7, 0, 9, 8, CubeIndex(2, 2, 2));
        ok = track.Write(dir + "/" + kScrollBarPictures[3 + 4 * pressed] + ".dib") && ok;
    }
    return ok;
}


// The index page: a picture, the list of sample.ind, its group with the
// OPEN button, a word box and the Back button to the page it was opened
// from.
void AddSampleListPage(PageDataWriter& w) {
    PanelInstanceRecord content;
    content.id = 1;
    BitmapRecord picture;
    picture.common = Common(w, 1, QMCRect(0, 0, 640, 440), 0, nullptr);
    picture.image = w.AddString("listpage");
    CollageRecord list;
    list.common = Common(w, 2, RectOf(kSampleList), 1, nullptr);
    list.background = QMCColour(255, 255, 204);
    list.sourceFields = IndexDataWriter(IndexDataFields{kSampleIndexParagraphStyle, "sample", "", 100});
    CollageButtonRecord open;
    open.button.common = Common(w, 3, RectOf(kSampleOpenButton), 1, "Hand");
    open.button.up = w.AddString("openup");
    open.button.down = w.AddString("opendn");
    GroupCollageRecord group;
    group.common = Common(w, 4, QMCRect(kSampleList.left, kSampleList.top, kSampleOpenButton.right, kSampleList.bottom), 2,
                          nullptr);
    group.collage = 2;
    group.buttons = {3};
    group.editBox = kSampleEditBoxId;
    EditBoxRecord box;
    box.common = Common(w, kSampleEditBoxId, RectOf(kSampleEditBox), 1, nullptr);
    box.focused = w.AddString("editbox");
    box.unfocused = w.AddString("editboxoff");
    ParaTextRecord help;
    help.paragraphStyleId = kSampleTextParagraphStyle;
    help.common = Common(w, kSampleHelpTextId, RectOf(kSampleHelpText), 1, nullptr);
    // What typing does: the first entry not less than the text is selected,
    // so a text that no name begins with selects the name after it. A click
    // in the box empties it (the hotspot over it).
    help.text = "Type the first letters of a place or a page in the box above: the list selects the first name "
                "at or after them in A-Z order. A click in the box starts a new search. Enter, OPEN or a double "
                "click opens its page.";
    group.scrollBar = kSampleListScrollBarId;
    const DisplayObjectRecord word = Common(w, 5, QMCRect(600, 0, 640, 20), 1, nullptr);
    // The group chooses the list's first name as the page opens, which gives
    // the box the keyboard (the name in it marked whole, so that typing
    // takes its place): a click in the box, which the hotspot over it takes,
    // then leaves the keyboard with the box.
    content.objects = {BitmapObject(picture),
                       CollageObject(list),
                       CollageButtonObject(open),
                       PanelObjectRecord{KwObj::SetFirstGroupCollage,
                                         [group](QMCOutArchive& out) { WriteGroupCollage(out, group); }},
                       WordBoxObject(word),
                       BackButton(w, 6, kSampleBackButton)};
    content.objects.push_back(SampleListScrollBar(w));
    HotspotRecord toMap;
    toMap.common = Common(w, 8, RectOf(kSampleMapLink), 1, "Hand");
    toMap.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleMapPageId, 0)}}};
    content.objects.push_back(HotspotObject(toMap));
    content.objects.push_back(EditBoxObject(box));
    // Over the box, a click empties it: a name a click in the list put there
    // gives way to what is typed next, where the click would otherwise put
    // the caret into the name and the typing after it.
    HotspotRecord clear;
    clear.common = Common(w, kSampleEditBoxClearId, RectOf(kSampleEditBox), 3, "IBeam");
    ScriptRecord empty;
    empty.assignments = {{ExpressionRecord::Of(ValueRecord::Object(kSampleEditBoxId, kEditBoxTextProperty, kStringType)),
                          ExpressionRecord::Of(ValueRecord::Text(""))}};
    empty.code = {kScriptStatement, 0};
    clear.common.handlers = {HandlerRecord{KwEvt::on_click, {CommandAction(empty)}}};
    content.objects.push_back(HotspotObject(clear));
    content.objects.push_back(ParaTextObject(help));
    content.objects.push_back(SampleHelpLink(w));
    PageRecord page;
    page.templateId = 1;
    page.name = w.AddString("index");
    page.panels = {PagePanelRecord{KwPanel::Display, content}};
    w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
}

// The map page (block kSampleMapPageId): the large map in a scrolly panel,
// its miniature with the locator beside it, and Back to the page it was
// opened from (the index page).
void AddSampleMapPage(PageDataWriter& w) {
    PanelInstanceRecord view;
    view.id = 1;
    BitmapRecord map;
    map.common = Common(w, 1, QMCRect(0, 0, kSampleMapWidth, kSampleMapHeight), 0, nullptr);
    map.image = w.AddString("bigmap");
    view.objects = {BitmapObject(map)};
    PanelInstanceRecord side;
    side.id = 3;
    BitmapRecord backdrop;
    backdrop.common = Common(w, 1, QMCRect(0, 0, 640 - kSampleMapView, 440), 0, nullptr);
    backdrop.image = w.AddString("mapside");
    LocatorRecord locator;
    locator.common = Common(w, 2, RectOf(kSampleMapLocator), 1, "Hand");
    locator.common.rect.Offset(-kSampleMapView, 0);
    locator.image = w.AddString("minimap");
    locator.trackedPanel = 1;
    const SampleControl& b = kSampleMapBackButton;
    side.objects = {
        BitmapObject(backdrop), LocatorObject(locator),
        BackButton(w, 3, SampleControl{b.left - kSampleMapView, b.top, b.right - kSampleMapView, b.bottom})};
    side.objects.push_back(AtlasPlacesLink(w, 4, kSampleMapView));
    side.objects.push_back(AtlasMapEntryObject(w, 5, kSampleMapView));
    PageRecord page;
    page.templateId = 5;
    page.name = w.AddString("map");
    page.panels = {PagePanelRecord{KwPanel::ScrollyPanel, view}, PagePanelRecord{KwPanel::Display, side}};
    w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
}

bool WriteSampleMapPictures(const std::string& dir) {
    const std::uint8_t white = CubeIndex(5, 5, 5);
    TitleBitmap map(kSampleMapWidth, kSampleMapHeight, CubeIndex(0, 1, 4));
    // Land masses, a grid and a label in each cell, so every view differs.
    const int blobs[][3] = {{200, 180, 120}, {330, 260, 90}, {640, 200, 150}, {760, 330, 110}, {1050, 170, 130},
                            {300, 620, 140}, {700, 640, 170}, {1100, 600, 150}, {520, 420, 60}, {950, 430, 80}};
    for (const auto& b : blobs) map.FillCircle(b[0], b[1], b[2], CubeIndex(1, 3, 0));
    for (const auto& b : blobs) map.FillCircle(b[0] + 10, b[1] + 10, b[2] / 3, CubeIndex(3, 2, 0));
    for (int x = 0; x < kSampleMapWidth; x += 160) map.FillRect(x, 0, x + 2, kSampleMapHeight, white);
    for (int y = 0; y < kSampleMapHeight; y += 160) map.FillRect(0, y, kSampleMapWidth, y + 2, white);
    for (int row = 0; row * 160 < kSampleMapHeight; ++row) {
        for (int col = 0; col * 160 < kSampleMapWidth; ++col) {
            const std::string label = std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
            map.DrawText(col * 160 + 12, row * 160 + 12, label, 4, white);
        }
    }
    bool ok = map.Write(dir + "/bigmap.dib");
    TitleBitmap mini(kSampleMapWidth / 8, kSampleMapHeight / 8);
    for (int y = 0; y < mini.Height(); ++y)
        for (int x = 0; x < mini.Width(); ++x) mini.Set(x, y, map.At(x * 8 + 4, y * 8 + 4));
    ok = mini.Write(dir + "/minimap.dib") && ok;
    TitleBitmap side(640 - kSampleMapView, 440, CubeIndex(1, 1, 2));
    side.DrawText(20, 6, "WORLD MAP", 3, white);
    side.DrawText(20, 34, "DRAG THE FRAME", 2, white);
    const SampleControl& l = kSampleMapLocator;
    side.FrameRect(l.left - kSampleMapView - 4, l.top - 4, l.right - kSampleMapView + 4, l.bottom + 4, 2, white);
    DrawAtlasPlacesLink(side, kSampleMapView);
    DrawAtlasMapEntry(side, kSampleMapView);
    ok = side.Write(dir + "/mapside.dib") && ok;
    return ok;
}

// The sound page (block kSampleSoundPageId): a hum as it opens, a chime and
// a tune at a click on their boxes.
void AddSoundPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord picture;
    picture.common = Common(w, 1, QMCRect(0, 0, 640, 440), 0, nullptr);
    picture.image = w.AddString("sounds");
    HotspotRecord chime;
    chime.common = Common(w, 2, RectOf(kSampleChimeBox), 1, "Hand");
    chime.common.handlers = {HandlerRecord{KwEvt::on_click, {PlayWaveRecord("\\chime")}}};
    HotspotRecord tune;
    tune.common = Common(w, 3, RectOf(kSampleTuneBox), 1, "Hand");
    tune.common.handlers = {HandlerRecord{KwEvt::on_click, {PlayWaveRecord("\\tune")}}};
    // Back goes where the user came from (the page history's back, which
    // takes no transition) with the whoosh played as it goes.
    panel.objects = {BitmapObject(picture), HotspotObject(chime), HotspotObject(tune),
                     BackButton(w, 4, kSampleBackButton, {PlayNavSoundRecord("\\nswhsh1s")})};
    panel.objects.push_back(AtlasActionsLink(w, 5));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {PlayWaveRecord("\\hum")}}};
    PageRecord page;
    page.templateId = 1;
    page.name = w.AddString("sounds");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
}

// A page of one panel: the picture of the name and a 40 x 40 X hotspot at
// its top right that closes the page.
void AddClosablePage(PageDataWriter& w, std::int16_t pageType, std::int32_t templateId, std::uint32_t pageId,
                     const char* name, int width, int height) {
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord picture;
    picture.common = Common(w, 1, QMCRect(0, 0, width, height), 0, nullptr);
    picture.image = w.AddString(name);
    HotspotRecord close;
    close.common = Common(w, 2, QMCRect(width - 40, 0, width, 40), 1, "Hand");
    close.common.handlers = {HandlerRecord{KwEvt::on_click, {ClosePageAction(pageId)}}};
    panel.objects = {BitmapObject(picture), HotspotObject(close)};
    PageRecord page;
    page.pageType = pageType;
    page.templateId = templateId;
    page.name = w.AddString(name);
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
}

void AddSamplePages(PageDataWriter& w) {
    // Block 0 is page 0, written with the atlas's map; the navigation bar's
    // panel record follows the pages below (kSampleNavBarBlock).
    if (w.ReserveBlock() != 0) std::fprintf(stderr, "sample title: block 0 is taken\n");
    PanelInstanceRecord bar;
    bar.id = 2;
    BitmapRecord strip;
    strip.common = Common(w, 1, QMCRect(0, 0, 640, 20), 0, nullptr);
    strip.image = w.AddString("navbar");
    HotspotRecord index;
    index.common = Common(w, 2, RectOf(kSampleIndexHotspot, 440), 1, "Hand");
    index.common.style = kSampleWayOutStyle;
    index.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleListPageId, 0)}}};
    HotspotRecord toAnimation;
    toAnimation.common = Common(w, 3, RectOf(kSampleAnimationLink, 440), 1, "Hand");
    toAnimation.common.style = kSampleWayOutStyle;
    toAnimation.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleAnimationPageId, 2)}}};
    HotspotRecord toSounds;
    toSounds.common = Common(w, 4, RectOf(kSampleSoundLink, 440), 1, "Hand");
    toSounds.common.style = kSampleWayOutStyle;
    toSounds.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleSoundPageId, 2)}}};
    HotspotRecord toMovie;
    toMovie.common = Common(w, 6, RectOf(kSampleMovieLink, 440), 1, "Hand");
    toMovie.common.style = kSampleWayOutStyle;
    toMovie.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(kSampleMoviePageId, 2)}}};
    bar.objects = {BitmapObject(strip),         HotspotObject(index),       HotspotObject(toAnimation),
                   HotspotObject(toSounds),     SampleSpritesHotspot(w, 5), HotspotObject(toMovie)};
    bar.objects.push_back(SampleFactsLink(w, 7));
    bar.objects.push_back(AtlasLinkHotspot(w, 8));

    for (int n = 1; n <= kSamplePageCount; ++n) {
        const std::uint32_t next = n == kSamplePageCount ? 1u : static_cast<std::uint32_t>(n + 1);
        PanelInstanceRecord content;
        content.id = 1;
        BitmapRecord picture;
        picture.common = Common(w, 1, QMCRect(0, 0, 640, 440), 0, nullptr);
        picture.image = w.AddString("page" + std::to_string(n));
        HotspotRecord home;
        home.common = Common(w, 2, RectOf(kSampleHomeHotspot), 1, "Hand");
        // HOME goes back through the title state (from the hub template
        // of the pages: no fade).
        home.common.handlers = {HandlerRecord{KwEvt::on_click, {FadeToPageAction(1)}}};
        content.objects = {
            BitmapObject(picture), HotspotObject(home),
            ButtonTo(w, 3, kSampleNextButton, "nextup", "nextdn", {ChangePageAction(next, kTransitions[n - 1])}),
            BackButton(w, 4, kSampleBackButton)};
        if (n == 1) {
            // The start page's circle opens the pop-up page with the zoom.
            HotspotRecord opener;
            opener.common = Common(w, 5, RectOf(kSamplePopupOpener), 1, "Hand");
            opener.common.handlers = {HandlerRecord{KwEvt::on_click, {OpenPageAction(kSamplePopupPageId, 1)}}};
            content.objects.push_back(HotspotObject(opener));
        }
        if (n == kSampleCommandsLinkPage) AddAuthorsCommandsLink(w, content);
        PageRecord page;
        page.templateId = 1;
        page.name = w.AddString("page" + std::to_string(n));
        page.panels = {PagePanelRecord{KwPanel::Display, content}};
        w.AddBlock([page](QMCOutArchive& out) { WritePage(out, page); });
    }

    // The child page (block kSampleChildPageId): a picture and a button
    // that closes it.
    PanelInstanceRecord note;
    note.id = 1;
    BitmapRecord notePicture;
    const int width = kSampleChildPage.right - kSampleChildPage.left;
    const int height = kSampleChildPage.bottom - kSampleChildPage.top;
    notePicture.common = Common(w, 1, QMCRect(0, 0, width, height), 0, nullptr);
    notePicture.image = w.AddString("note");
    HotspotRecord close;
    close.common = Common(w, 2, QMCRect(width - 40, 0, width, 40), 1, "Hand");
    close.common.handlers = {HandlerRecord{KwEvt::on_click, {ClosePageAction(kSampleChildPageId)}}};
    // Its PLAY box plays the sample animation in the opening page's panel.
    note.objects = {BitmapObject(notePicture), HotspotObject(close), SampleNotePlayHotspot(w, 3)};
    PageRecord childPage;
    childPage.pageType = KwPage::CHILD_PAGE;
    childPage.templateId = 3;
    childPage.name = w.AddString("note");
    childPage.panels = {PagePanelRecord{KwPanel::Display, note}};
    w.AddBlock([childPage](QMCOutArchive& out) { WritePage(out, childPage); });

    AddSampleListPage(w);

    // The animation page (block kSampleAnimationPageId): the animation
    // plays with its sound as the page opens, and again at a click on it;
    // Back goes back to the page the user came from.
    PanelInstanceRecord stage;
    stage.id = 1;
    BitmapRecord stagePicture;
    stagePicture.common = Common(w, 1, QMCRect(0, 0, 640, 440), 0, nullptr);
    stagePicture.image = w.AddString("anim");
    const ActionRecord play =
        PicsActionRecord(KwAct::PLAYPICS, "\\bounce", 1, 0, kSampleAnimation.left, kSampleAnimation.top);
    HotspotRecord again;
    again.common = Common(w, 2, RectOf(kSampleAnimation), 1, "Hand");
    again.common.style = kSampleWayOutStyle;
    again.common.handlers = {HandlerRecord{KwEvt::on_click, {play}}};
    stage.objects = {BitmapObject(stagePicture), HotspotObject(again), BackButton(w, 3, kSampleBackButton),
                     AnimControlObject(MediaStrip(w, 4, kSampleAnimationStrip, "\\bouncectl"))};
    // The other forms of the animation, each played in its place by a box.
    const std::tuple<std::int32_t, SampleControl, const char*, std::int16_t> forms[] = {
        {5, kSampleCodedBox, "\\coded", 0},
        {6, kSampleSeeThroughBox, "\\coded", 1},
        {7, kSampleSilentBox, "\\silent", 0},
        {kBrokenFormId, kSampleBrokenBox, "\\broken", 0},
    };
    for (const auto& [id, box, name, seeThrough] : forms) {
        HotspotRecord form;
        form.common = Common(w, id, RectOf(box), 1, "Hand");
        form.common.style = kSampleWayOutStyle;
        std::vector<ActionRecord> onClick;
        // BROKEN says once that its animation cannot be read: its click
        // first disables it, so later clicks pass it by.
        if (id == kBrokenFormId) onClick.push_back(DisableObject(id));
        onClick.push_back(PicsActionRecord(KwAct::PLAYPICS, name, seeThrough, 0, kSampleAnimation.left, kSampleAnimation.top));
        form.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(onClick)}};
        stage.objects.push_back(HotspotObject(form));
    }
    stage.handlers = {HandlerRecord{KwEvt::on_open, {play}}};
    PageRecord animationPage;
    animationPage.templateId = 1;
    animationPage.name = w.AddString("anim");
    animationPage.panels = {PagePanelRecord{KwPanel::Display, stage}};
    w.AddBlock([animationPage](QMCOutArchive& out) { WritePage(out, animationPage); });

    AddSoundPage(w);
    if (!AddSampleSpritePage(w)) std::fprintf(stderr, "sample title: the sprite page is not block %u\n", kSampleSpritePageId);

    // The pop-up page (block kSamplePopupPageId): a picture with its grip
    // band and an X hotspot (top right) that closes it.
    AddClosablePage(w, KwPage::POPUP_PAGE, 4, kSamplePopupPageId, "popup", kSamplePopupWidth, kSamplePopupHeight);

    // The movie page (block kSampleMoviePageId): the movie plays as the page
    // opens, placed at the hotspot over its frame, and again at a click there.
    // It plays to its last frame, which stays shown, and not to the very
    // end, where the strip beside it would take it as played out (its PLAY
    // doing nothing until its REWIND).
    PanelInstanceRecord screen;
    screen.id = 1;
    BitmapRecord screenPicture;
    screenPicture.common = Common(w, 1, QMCRect(0, 0, 640, 440), 0, nullptr);
    screenPicture.image = w.AddString("movie");
    PlayVideoParameters video;
    video.name = "\\globe";
    video.placeHolderObject = 2;
    video.placeHolderPanel = 1;
    video.endFrame = kSampleMovieFrames - 1;
    const ActionRecord playVideo = PlayVideoRecord(video);
    HotspotRecord movieFrame;
    movieFrame.common = Common(w, 2, RectOf(kSampleMovie), 1, "Hand");
    movieFrame.common.handlers = {HandlerRecord{KwEvt::on_click, {playVideo}}};
    ControlStripRecord movieStrip = MediaStrip(w, 4, kSampleMovieStrip, "\\globe");
    movieStrip.placeHolderObject = 2;
    movieStrip.placeHolderPanel = 1;
    screen.objects = {BitmapObject(screenPicture), HotspotObject(movieFrame), BackButton(w, 3, kSampleBackButton),
                      VideoControlObject(movieStrip)};
    screen.handlers = {HandlerRecord{KwEvt::on_open, {playVideo}}};
    PageRecord moviePage;
    moviePage.templateId = 1;
    moviePage.name = w.AddString("movie");
    moviePage.panels = {PagePanelRecord{KwPanel::Display, screen}};
    w.AddBlock([moviePage](QMCOutArchive& out) { WritePage(out, moviePage); });

    AddSampleMapPage(w);
    if (w.AddBlock([bar](QMCOutArchive& out) { WritePanelBlock(out, KwPanel::Display, bar); }) != kSampleNavBarBlock)
        std::fprintf(stderr, "sample title: the navigation bar is not block %d\n", kSampleNavBarBlock);
}

}  // namespace

// A media control strip for the media, at the place; it rewinds by itself
// when the media ends.
ControlStripRecord MediaStrip(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* media) {
    ControlStripRecord strip;
    strip.common = Common(w, id, RectOf(at), 2, "Hand");
    strip.rect = RectOf(at);
    strip.style = strip.common.style;
    strip.mediaName = media;
    strip.cursor = w.AddString("Hand");
    strip.rewindAtEnd = 1;
    return strip;
}

DisplayObjectRecord Common(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::int32_t z,
                           const char* cursor) {
    DisplayObjectRecord r;
    r.id = id;
    r.rect = rect;
    r.zOrder = z;
    r.cursor = w.AddString(cursor != nullptr ? cursor : "Arrow");
    return r;
}

TemplateRecord OnePanelTemplate(std::int16_t pageType, std::int32_t id, const QMCSize& size) {
    TemplateRecord t;
    t.pageType = pageType;
    t.id = id;
    t.size = size;
    t.panelIds = {1};
    PanelRecord panel;
    panel.type = KwPanel::Display;
    panel.id = 1;
    panel.size = size;
    t.panels = {panel};
    return t;
}

int SampleTransitionAfter(int page) {
    return page >= 1 && page <= kSamplePageCount ? kTransitions[page - 1] : 0;
}

const std::vector<SampleIndexEntry>& SampleIndexEntries() {
    static const std::vector<SampleIndexEntry> entries = [] {
        std::vector<SampleIndexEntry> all;
        for (const AtlasPlaceIndexEntry& place : AtlasPlaceIndexEntries())
            all.push_back({place.text, kAtlasFactsPageId + static_cast<std::uint32_t>(place.card)});
        all.push_back({"Riverton", kAtlasPlacePageId});
        for (int n = 1; n <= kSamplePageCount; ++n)
            all.push_back({"Page " + std::to_string(n), static_cast<std::uint32_t>(n)});
        // The list searches its texts by the national order, which sets
        // case aside.
        std::sort(all.begin(), all.end(), [](const SampleIndexEntry& a, const SampleIndexEntry& b) {
            return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                                [](char x, char y) {
                                                    return std::tolower(static_cast<unsigned char>(x)) <
                                                           std::tolower(static_cast<unsigned char>(y));
                                                });
        });
        return all;
    }();
    return entries;
}

bool WriteSampleIndexFile(const std::string& path) {
    std::vector<IndexFileEntry> entries;
    // The pages are base pages: changed to through the title state.
    for (const SampleIndexEntry& entry : SampleIndexEntries())
        entries.push_back(IndexFileEntry{entry.text, 1, ListNavigationTarget(entry.page)});
    return WriteIndexFile(path, entries);
}

void DrawBarLink(TitleBitmap& bar, int left, int right, const std::string& label, std::uint8_t fill,
                 std::uint8_t ink) {
    bar.FillRect(left, 0, right, bar.Height(), fill);
    bar.DrawText((left + right - TitleBitmap::TextWidth(label, 2)) / 2, 3, label, 2, ink);
}

bool WriteSamplePictures(const std::string& dir) {
    const std::uint8_t white = CubeIndex(5, 5, 5);
    const std::uint8_t black = CubeIndex(0, 0, 0);
    bool ok = true;
    for (int n = 1; n <= kSamplePageCount; ++n) {
        const auto& c = kPageColours[n - 1];
        TitleBitmap pic(640, 440, CubeIndex(c[0][0], c[0][1], c[0][2]));
        const std::uint8_t shape = CubeIndex(c[1][0], c[1][1], c[1][2]);
        // A large label, the home box and a shape that differs per page.
        // Labels are white on the page and black on the shape, unless they
        // would read too faintly there.
        const std::uint8_t pageInk = InkOn(c[0], true);
        const std::uint8_t shapeInk = InkOn(c[1], false);
        const std::string title = "PAGE " + std::to_string(n);
        pic.DrawText((640 - TitleBitmap::TextWidth(title, 8)) / 2, 30, title, 8, pageInk);
        const SampleControl& h = kSampleHomeHotspot;
        pic.FillRect(h.left, h.top, h.right, h.bottom, shape);
        pic.FrameRect(h.left, h.top, h.right, h.bottom, 4, black);
        pic.DrawText(h.CentreX() - TitleBitmap::TextWidth("HOME", 4) / 2, h.CentreY() - 14, "HOME", 4, shapeInk);
        for (int i = 0; i < n; ++i) pic.FillCircle(60 + i * 74, 310, 28, shape);
        const std::string next = std::string("NEXT ") + kTransitionLabels[n - 1];
        pic.DrawText((640 - TitleBitmap::TextWidth(next, 3)) / 2, 395, next, 3, pageInk);
        if (n == kSampleCommandsLinkPage) {
            // The link's label, a picture of its own: shown only with the
            // authors' switch on.
            const SampleControl& c = kSampleCommandsLink;
            const char* label = "AUTHORS' COMMANDS";
            TitleBitmap link(c.right - c.left, c.bottom - c.top, CubeIndex(1, 1, 1));
            link.FrameRect(0, 0, link.Width(), link.Height(), 1, white);
            link.DrawText(link.Width() / 2 - TitleBitmap::TextWidth(label, 1) / 2, link.Height() / 2 - 3, label, 1,
                          white);
            ok = link.Write(dir + "/" + kAuthorsCommandsPicture + ".dib") && ok;
        }
        ok = pic.Write(dir + "/page" + std::to_string(n) + ".dib") && ok;
    }
    // The buttons: up and pressed pictures.
    struct ButtonPicture {
        const char* name;
        const char* label;
        std::uint8_t fill;
    };
    // A button's picture: its label in the middle of its colour, framed.
    auto writeButton = [&](const ButtonPicture& b, int width = 110, int height = 50) {
        TitleBitmap pic(width, height, b.fill);
        pic.FrameRect(0, 0, width, height, 3, white);
        pic.DrawText((width - TitleBitmap::TextWidth(b.label, 3)) / 2, (height - 22) / 2, b.label, 3, white);
        ok = pic.Write(dir + "/" + b.name + ".dib") && ok;
    };
    for (const ButtonPicture& b : {ButtonPicture{"nextup", "NEXT>", CubeIndex(0, 4, 0)},
                                   ButtonPicture{"nextdn", "NEXT>", CubeIndex(0, 2, 0)},
                                   ButtonPicture{"backup", "<BACK", CubeIndex(4, 0, 0)},
                                   ButtonPicture{"backdn", "<BACK", CubeIndex(2, 0, 0)}})
        writeButton(b);
    // The sprite page's <BACK, lower, to stand above its walker.
    for (const ButtonPicture& b : {ButtonPicture{"backlowup", "<BACK", CubeIndex(4, 0, 0)},
                                   ButtonPicture{"backlowdn", "<BACK", CubeIndex(2, 0, 0)}})
        writeButton(b, kSampleSpriteBack.right - kSampleSpriteBack.left, kSampleSpriteBack.bottom - kSampleSpriteBack.top);
    TitleBitmap note(kSampleChildPage.right - kSampleChildPage.left, kSampleChildPage.bottom - kSampleChildPage.top,
                     CubeIndex(5, 5, 4));
    note.FrameRect(0, 0, note.Width(), note.Height(), 3, black);
    note.DrawText(14, 16, "A NOTE", 3, black);
    note.FillRect(kSampleNotePlay.left, kSampleNotePlay.top, kSampleNotePlay.right, kSampleNotePlay.bottom,
                  CubeIndex(4, 2, 5));
    note.DrawText(kSampleNotePlay.left + 22, kSampleNotePlay.top + 18, "PLAY", 2, black);
    note.DrawText(note.Width() - 30, 12, "X", 2, black);
    ok = note.Write(dir + "/note.dib") && ok;
    // The bar fills the last 20 rows of the 460-row client area under the
    // caption: its links side by side, each label inside its own link.
    TitleBitmap bar(640, 20, CubeIndex(1, 1, 2));
    DrawBarLink(bar, kSampleIndexHotspot.left, kSampleIndexHotspot.right, "INDEX", CubeIndex(0, 2, 4),
                CubeIndex(5, 5, 5));
    DrawBarLink(bar, kSampleAnimationLink.left, kSampleAnimationLink.right, "ANIMATION>", CubeIndex(1, 1, 2),
                CubeIndex(5, 5, 3));
    DrawBarLink(bar, kSampleSoundLink.left, kSampleSoundLink.right, "SOUNDS>", CubeIndex(1, 1, 2), CubeIndex(5, 5, 3));
    DrawBarLink(bar, kSampleSpritesHotspot.left, kSampleSpritesHotspot.right, "SPRITES", CubeIndex(3, 1, 0),
                CubeIndex(5, 5, 5));
    DrawBarLink(bar, kSampleMovieLink.left, kSampleMovieLink.right, "MOVIE>", CubeIndex(1, 0, 1), CubeIndex(5, 5, 3));
    DrawSampleFactsLink(bar);
    DrawAtlasLink(bar);
    ok = bar.Write(dir + "/navbar.dib") && ok;
    // The index page: a frame around the list and the OPEN button.
    TitleBitmap listPage(640, 440, CubeIndex(0, 1, 3));
    listPage.DrawText((640 - TitleBitmap::TextWidth("INDEX", 6)) / 2, 14, "INDEX", 6, white);
    listPage.FrameRect(kSampleList.left - 6, kSampleList.top - 6, kSampleList.right + 6, kSampleList.bottom + 6, 3, white);
    const SampleControl& link = kSampleMapLink;
    listPage.FillRect(link.left, link.top, link.right, link.bottom, CubeIndex(0, 3, 1));
    listPage.FrameRect(link.left, link.top, link.right, link.bottom, 3, white);
    listPage.DrawText(link.CentreX() - TitleBitmap::TextWidth("MAP>", 3) / 2, link.top + 14, "MAP>", 3, white);
    const SampleControl& help = kSampleHelpText;
    listPage.FillRect(help.left - 4, help.top - 4, help.right + 4, help.bottom + 4, CubeIndex(5, 5, 4));
    ok = listPage.Write(dir + "/listpage.dib") && ok;
    ok = WriteScrollBarPictures(dir) && ok;
    ok = WriteSampleAtlasHelpFiles(dir) && ok;
    ok = WriteSampleMapPictures(dir) && ok;
    ok = WriteSampleAtlasMapFiles(dir) && ok;
    const int boxWidth = kSampleEditBox.right - kSampleEditBox.left;
    const int boxHeight = kSampleEditBox.bottom - kSampleEditBox.top;
    for (const auto& [name, fill] : {std::pair<const char*, std::uint8_t>{"editbox", white},
                                     std::pair<const char*, std::uint8_t>{"editboxoff", CubeIndex(4, 4, 4)}}) {
        TitleBitmap pic(boxWidth, boxHeight, fill);
        pic.FrameRect(0, 0, boxWidth, boxHeight, 2, black);
        ok = pic.Write(dir + "/" + name + ".dib") && ok;
    }
    for (const ButtonPicture& b : {ButtonPicture{"openup", "OPEN", CubeIndex(0, 3, 5)},
                                   ButtonPicture{"opendn", "OPEN", CubeIndex(0, 1, 3)}})
        writeButton(b);
    // The animation page: a stage for the animation, framed.
    TitleBitmap stage(640, 440, CubeIndex(0, 2, 1));
    stage.DrawText((640 - TitleBitmap::TextWidth("ANIMATION", 8)) / 2, 30, "ANIMATION", 8, white);
    const SampleControl& a = kSampleAnimation;
    stage.FrameRect(a.left - 8, a.top - 8, a.right + 8, a.bottom + 8, 4, white);
    stage.DrawText(60, 200, "WITH SOUND", 4, white);
    stage.DrawText(60, 250, "CLICK TO PLAY", 3, white);
    const std::pair<const SampleControl*, const char*> forms[] = {{&kSampleCodedBox, "CODED"},
                                                                  {&kSampleSeeThroughBox, "SEE-THRU"},
                                                                  {&kSampleSilentBox, "SILENT"},
                                                                  {&kSampleBrokenBox, "BROKEN"}};
    for (const auto& [box, label] : forms) {
        stage.FillRect(box->left, box->top, box->right, box->bottom, CubeIndex(0, 1, 3));
        stage.FrameRect(box->left, box->top, box->right, box->bottom, 2, white);
        // A label too wide for its box inside the frame takes the smaller letters.
        const int size = TitleBitmap::TextWidth(label, 2) + 8 <= box->right - box->left ? 2 : 1;
        stage.DrawText(box->CentreX() - TitleBitmap::TextWidth(label, size) / 2, box->CentreY() - 7 + (2 - size) * 3,
                       label, size, white);
    }
    ok = stage.Write(dir + "/anim.dib") && ok;
    // The sound page: a box for each sound.
    TitleBitmap sounds(640, 440, CubeIndex(1, 0, 2));
    sounds.DrawText((640 - TitleBitmap::TextWidth("SOUNDS", 8)) / 2, 30, "SOUNDS", 8, white);
    const std::pair<const SampleControl*, const char*> boxes[] = {{&kSampleChimeBox, "CHIME"}, {&kSampleTuneBox, "TUNE"}};
    for (const auto& [box, label] : boxes) {
        sounds.FillRect(box->left, box->top, box->right, box->bottom, CubeIndex(0, 3, 4));
        sounds.FrameRect(box->left, box->top, box->right, box->bottom, 4, white);
        sounds.DrawText(box->CentreX() - TitleBitmap::TextWidth(label, 4) / 2, box->CentreY() - 14, label, 4, white);
    }
    sounds.DrawText(60, 330, "CLICK A BOX TO HEAR IT", 3, white);
    ok = sounds.Write(dir + "/sounds.dib") && ok;
    ok = WriteSampleSpritePictures(dir) && ok;
    TitleBitmap card(kSamplePopupWidth, kSamplePopupHeight, CubeIndex(4, 5, 5));
    card.FillRect(0, 0, kSamplePopupWidth, kSamplePopupGripHeight, CubeIndex(1, 2, 4));
    card.DrawText(12, 12, "DRAG ME", 2, white);
    card.DrawText(kSamplePopupWidth - 28, 12, "X", 2, white);
    card.FrameRect(0, 0, kSamplePopupWidth, kSamplePopupHeight, 2, black);
    card.DrawText(20, 80, "A POP-UP PAGE", 3, black);
    ok = card.Write(dir + "/popup.dib") && ok;

    // The movie page: a dark screen with a frame around the movie's place.
    TitleBitmap screen(640, 440, CubeIndex(1, 0, 1));
    screen.DrawText((640 - TitleBitmap::TextWidth("MOVIE", 8)) / 2, 30, "MOVIE", 8, white);
    const SampleControl& m = kSampleMovie;
    screen.FrameRect(m.left - 8, m.top - 8, m.right + 8, m.bottom + 8, 4, white);
    screen.DrawText(60, 330, "CLICK THE MOVIE TO PLAY IT", 3, white);
    ok = screen.Write(dir + "/movie.dib") && ok;
    ok = WriteSampleOptionsPictures(dir) && ok;
    ok = WriteSampleAtlasNavPictures(dir) && ok;
    ok = WriteSampleAtlasFactsFiles(dir) && ok;
    ok = WriteAtlasLogbookPictures(dir) && ok;
    ok = WriteSampleAtlasTreksMedia(dir) && ok;
    ok = WriteSampleAtlasPostcardFiles(dir) && ok;
    ok = WriteSampleAtlasQuizFiles(dir) && ok;
    return ok;
}

void BuildSamplePageData(PageDataWriter& w) {
    w.version.description1 = "Sample world atlas";
    w.version.description2 = "Page data";
    w.titleName = w.AddString("PW32 World Atlas");
    w.titleText1 = w.AddString("Explore the world");
    w.titleText2 = w.AddString("Sample title");
    w.size = QMCSize(640, 480);
    w.colour = QMCColour(0, 0, 128);
    w.startPageIds = {1};

    TemplateRecord base;
    base.pageType = KwPage::BASE_PAGE;
    base.id = 1;
    base.size = PageAreaSize();
    base.edgeValue = 4;
    base.panelIds = {1, 2};
    PanelRecord display;
    display.type = KwPanel::Display;
    display.id = 1;
    display.colour = QMCColour(0, 0, 128);
    display.size = QMCSize(640, 440);
    PanelRecord nav;
    nav.type = KwPanel::Display;
    nav.id = 2;
    nav.valueFlag = 1;
    nav.value = static_cast<std::uint32_t>(kSampleNavBarBlock);  // its record's block
    nav.colour = QMCColour(192, 192, 192);
    nav.size = QMCSize(640, 20);
    nav.position = QMCPoint(0, 440);
    base.panels = {display, nav};
    base.handlers = {HandlerRecord{KwEvt::on_open, {}}};
    w.templates.push_back(base);

    TemplateRecord popup;
    popup.pageType = KwPage::POPUP_PAGE;
    popup.id = 2;
    popup.anchorFlag = 1;
    popup.anchorTemplateId = 1;
    popup.anchorPanelId = 1;
    popup.size = QMCSize(320, 240);
    popup.positionFlag = 1;
    popup.position = QMCPoint(160, 120);
    popup.singleInstance = 1;
    popup.panelIds = {1};
    PanelRecord popupPanel;
    popupPanel.type = KwPanel::TransparentPanel;
    popupPanel.id = 1;
    popupPanel.size = QMCSize(320, 240);
    popup.panels = {popupPanel};
    w.templates.push_back(popup);

    // A child page template: a small window placed inside the base page.
    TemplateRecord child;
    child.pageType = KwPage::CHILD_PAGE;
    child.id = 3;
    child.size = QMCSize(kSampleChildPage.right - kSampleChildPage.left, kSampleChildPage.bottom - kSampleChildPage.top);
    child.positionFlag = 1;
    child.position = QMCPoint(kSampleChildPage.left, kSampleChildPage.top);
    child.panelIds = {1};
    PanelRecord childPanel;
    childPanel.type = KwPanel::Display;
    childPanel.id = 1;
    childPanel.size = child.size;
    child.panels = {childPanel};
    w.templates.push_back(child);

    // The pop-up page's template: centred over the page that opens it, with
    // a title bar, a drop shadow and its grip band as the drag area.
    TemplateRecord card = OnePanelTemplate(KwPage::POPUP_PAGE, 4, QMCSize(kSamplePopupWidth, kSamplePopupHeight));
    card.miscValue = kSamplePopupTitleHeight;
    card.edgeValue = kSamplePopupShadow;
    card.rectFlag = 1;
    // (window client coordinates: the band under the title bar, short of the X)
    card.rect = QMCRect(0, kSamplePopupTitleHeight - 1, kSamplePopupWidth - 40,
                        kSamplePopupTitleHeight - 1 + kSamplePopupGripHeight);
    card.singleInstance = 1;
    w.templates.push_back(card);

    // The map page's template: a scrolly panel on the left, a panel beside
    // it, and the navigation bar.
    TemplateRecord mapTemplate = base;
    mapTemplate.id = 5;
    mapTemplate.panelIds = {1, 3, 2};
    PanelRecord scrolly = display;
    scrolly.type = KwPanel::ScrollyPanel;
    scrolly.size = QMCSize(kSampleMapView, 440);
    PanelRecord beside = display;
    beside.id = 3;
    beside.size = QMCSize(640 - kSampleMapView, 440);
    beside.position = QMCPoint(kSampleMapView, 0);
    mapTemplate.panels = {scrolly, beside, nav};
    w.templates.push_back(mapTemplate);

    w.globalHandlers = {HandlerRecord{KwEvt::on_activateapp, {}}, HandlerRecord{KwEvt::on_deactivateapp, {}}};

    AddSamplePages(w);
    AddAtlasActionsPages(w);
    AddSampleOptionsPages(w);
    AddAtlasPlaces(w);
    AddSampleAtlasMap(w);
    AddSampleTitleState(w);
    AddSampleAtlasHelp(w);
    AddSampleAtlasNav(w);
    AddSampleAtlasLogin(w);
    AddSampleAtlasFacts(w);
    AddSampleAtlasStickers(w);
    AddSampleAtlasMovies(w);
    AddAtlasLogbook(w);
    AddSampleAtlasTreks(w);
    AddSampleAtlasPostcards(w);
    AddSampleAtlasQuiz(w);
}

bool WriteSamplePageData(const std::string& path, std::string* error) {
    PageDataWriter writer;
    BuildSamplePageData(writer);
    return writer.Write(path, error);
}

}  // namespace pwtools
