#include "tools/lib/SampleAtlasTreks.h"

#include "tools/lib/SampleAtlasStickers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/FactsRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleScriptCodes.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TrekRecords.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

constexpr int kClientWidth = kPageAreaWidth;
constexpr int kClientHeight = kPageAreaHeight;
constexpr std::uint8_t kClear = 255;  // the title's transparent index
constexpr std::uint32_t kRate = 11025;
constexpr int kSkills = 3;
constexpr int kParts = 10;
constexpr int kSpot = 28;  // a place's spot on the trek map
constexpr int kBandTop = 392;  // a place page's bottom band, below its landscape
// The album's mini photo of a trek's part: 100 + 10 (trek - 1) + part.
constexpr std::int32_t AlbumPhotoId(int trek, int part) { return 100 + 10 * (trek - 1) + part; }
// The album's label of a trek ("TREK n", shown with the trek's photos).
constexpr std::int32_t AlbumLabelId(int trek) { return 60 + trek; }
// The cover over "START WITH A SKILL" while the skills are greyed.
constexpr std::int32_t kSkillLabelCoverId = 40;
// On a place's page: the call to find what the clue tells.
constexpr std::int32_t kClueCallId = 5;
// The pictures of the chest (the right answer) and of the clue.
constexpr int kChestWidth = kTrekAnswerBox.right - kTrekAnswerBox.left;
constexpr int kChestHeight = kTrekAnswerBox.bottom - kTrekAnswerBox.top;
constexpr int kClueWidth = kTrekClue.right - kTrekClue.left;
constexpr int kClueHeight = kTrekClue.bottom - kTrekClue.top;
const char* const kChestPictures[4] = {"trkchest", "trkchest2", "trkgold", "trkgold2"};
const char* const kCluePictures[4] = {"trkclue1", "trkclue1o", "trkclue", "trkclueo"};
const char* const kSkillNames[kSkills] = {"EXPLORER", "NAVIGATOR", "PATHFINDER"};
// The found-it sounds (fnd1w-fnd16w) and the shutter sounds (photo1w-photo5w).
constexpr int kFoundSounds = 16;
constexpr int kPhotoSounds = 5;

std::uint8_t Parchment() { return CubeIndex(5, 4, 3); }
std::uint8_t White() { return CubeIndex(5, 5, 5); }
std::uint8_t Ink() { return CubeIndex(0, 0, 1); }
std::uint8_t Paper() { return CubeIndex(5, 5, 4); }
std::uint8_t Sea() { return CubeIndex(1, 3, 5); }
std::uint8_t Land() { return CubeIndex(1, 3, 1); }
std::uint8_t Wood() { return CubeIndex(3, 1, 0); }
std::uint8_t Gold() { return CubeIndex(5, 4, 0); }
std::uint8_t Red() { return CubeIndex(4, 0, 0); }

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }
// A control of the window on a pop-up placed at `at`.
QMCRect RectIn(const SampleControl& c, const SampleControl& at) {
    return QMCRect(c.left - at.left, c.top - at.top, c.right - at.left, c.bottom - at.top);
}
SampleControl Inside(const SampleControl& c, const SampleControl& at) {
    return SampleControl{c.left - at.left, c.top - at.top, c.right - at.left, c.bottom - at.top};
}
int WidthOf(const SampleControl& c) { return c.right - c.left; }
int HeightOf(const SampleControl& c) { return c.bottom - c.top; }

PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::vector<ActionRecord> actions) {
    HotspotRecord link;
    link.common = Common(w, id, rect, 2, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    return HotspotObject(link);
}

PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, const std::string& name, const QMCRect& rect) {
    BitmapRecord picture;
    picture.common = Common(w, id, rect, 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

void SetPage(PageDataWriter& w, std::uint32_t id, const PageRecord& page) {
    if (!w.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", id);
}

PageRecord OnePanelPage(PageDataWriter& w, std::int16_t type, std::int32_t templateId, const std::string& name,
                        PanelInstanceRecord panel) {
    PageRecord page;
    page.pageType = type;
    page.templateId = templateId;
    page.name = w.AddString(name);
    page.panels = {PagePanelRecord{KwPanel::Display, std::move(panel)}};
    return page;
}

// A pop-up of the window's size at `at`, one of a kind at a time.
TemplateRecord PopupTemplate(std::int32_t id, const SampleControl& at) {
    TemplateRecord t = OnePanelTemplate(KwPage::POPUP_PAGE, id, QMCSize(WidthOf(at), HeightOf(at)));
    t.positionFlag = 1;
    t.position = QMCPoint(at.left, at.top);
    t.singleInstance = 1;
    return t;
}

std::string PlacePicture(int place) { return "trkplace" + std::to_string(place); }
std::string NotePicture(int place) { return "trknote" + std::to_string(place); }

using namespace script_codes;
constexpr std::int32_t kFirstSkillId = 3;  // the skill buttons' object ids: 3, 4, 5

// True while a skill may start a trek: no trek is under way (the trek-part
// variable is 0) and a trek is left (the trek-number variable below 6).
// Setting a skill always moves the trek on a part, so a skill chosen later
// would skip one; past the fifth trek there are no places to go to.
ExpressionRecord SkillMayStart() {
    constexpr std::int32_t kTokOperand = 18;
    constexpr std::int32_t kOpEqual = 1;
    constexpr std::int32_t kOpLess = 2;
    constexpr std::int32_t kOpAnd = 13;
    ExpressionRecord e;
    e.tokens = {kTokOperand, kTokOperand, kOpEqual, kTokOperand, kTokOperand, kOpLess, kOpAnd};
    e.operands = {ValueRecord::Variable(kSampleTrekPartVariable, 1), ValueRecord::Number(0),
                  ValueRecord::Variable(kSampleTrekNumberVariable, 1), ValueRecord::Number(kTrekCount + 1)};
    return e;
}

// A skill: while it may start a trek it sets the skill, starts the trek's
// first part and opens its clue on the treks page built anew.
ActionRecord ChooseSkill(int skill, std::uint32_t otherId) {
    ScriptRecord script;
    script.conditions = {ConditionRecord{1, SkillMayStart()}};
    script.actions = {SetTrekSkillRecord(skill + 1), ChangePageAction(otherId, 0), OpenTrekPopupRecord(4)};
    script.code = {kOpIfFalse, 0, 9, kOpTrigger, 0, kOpTrigger, 1, kOpTrigger, 2};
    return CommandAction(script);
}

// As the treks page opens: while no skill may start a trek, the skill
// buttons are disabled, showing their greyed pictures and taking no click,
// and the call to start with one is covered.
// A button's Disabled state does not redraw it; setting Visible does.
ActionRecord GreySkillsWhileNoneMayStart() {
    ExpressionRecord busy = SkillMayStart();
    busy.tokens.push_back(kTokNot);
    ScriptRecord script;
    script.conditions = {ConditionRecord{1, busy}};
    for (int s = 0; s < kSkills; ++s) {
        for (const std::int32_t property : {kPropDisabled, kPropVisible}) {
            script.assignments.push_back({ExpressionRecord::Of(ValueRecord::Object(kFirstSkillId + s, property, 2)),
                                          ExpressionRecord::Of(ValueRecord::Logical(true))});
        }
    }
    // The call to start with a skill goes with them.
    script.assignments.push_back({ExpressionRecord::Of(ValueRecord::Object(kSkillLabelCoverId, kPropVisible, 2)),
                                  ExpressionRecord::Of(ValueRecord::Logical(true))});
    const auto end = static_cast<std::int32_t>(3 + 2 * script.assignments.size());
    script.code = {kOpIfFalse, 0, end};
    for (std::size_t i = 0; i < script.assignments.size(); ++i) {
        script.code.push_back(kOpStatement);
        script.code.push_back(static_cast<std::int32_t>(i));
    }
    return CommandAction(script);
}

// PHOTOS: the album of the place the trek is at, with a shutter sound;
// between treks, when the trek is at no place, the album itself (of the
// last trek done).
ActionRecord OpenAlbum() {
    ScriptRecord script;
    script.conditions = {ConditionRecord{1, TrekUnderWay()}};
    script.actions = {OpenTrekPopupRecord(7), OpenPageAction(kTrekPhotoPageId, 0)};
    script.code = {kOpIfFalse, 0, 6, kOpTrigger, 0, kOpStop, kOpTrigger, 1};
    return CommandAction(script);
}

// As the album opens: the label and the photos of the trek shown appear
// (the others stay hidden); each photo still shows only once its part is
// done.
ActionRecord ShowTrekPhotos() {
    ScriptRecord script;
    for (int trek = 1; trek <= kTrekCount; ++trek) {
        script.conditions.push_back(ConditionRecord{1, TrekShown(trek)});
        const auto first = static_cast<std::int32_t>(script.assignments.size());
        script.assignments.push_back({ExpressionRecord::Of(ValueRecord::Object(AlbumLabelId(trek), kPropVisible, 2)),
                                      ExpressionRecord::Of(ValueRecord::Logical(true))});
        for (int part = 1; part <= kParts; ++part) {
            script.assignments.push_back(
                {ExpressionRecord::Of(ValueRecord::Object(AlbumPhotoId(trek, part), kPropVisible, 2)),
                 ExpressionRecord::Of(ValueRecord::Logical(true))});
        }
        const auto count = static_cast<std::int32_t>(script.assignments.size()) - first;
        const auto end = static_cast<std::int32_t>(script.code.size()) + 3 + 2 * count;
        script.code.insert(script.code.end(), {kOpIfFalse, trek - 1, end});
        for (int a = 0; a < count; ++a) script.code.insert(script.code.end(), {kOpStatement, first + a});
    }
    return CommandAction(script);
}

// As a place's page opens with no trek under way, the call to find what
// the clue tells is hidden: the page says that none is. (The call is shown
// from the start, not shown by the opening: a live answer's opening stops
// all media, and the page's queued opening actions with them.)
ActionRecord HideClueCallWithNoTrek() {
    ExpressionRecord none = TrekUnderWay();
    none.tokens.push_back(kTokNot);
    ScriptRecord script;
    script.conditions = {ConditionRecord{1, none}};
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(kClueCallId, kPropVisible, 2)),
                           ExpressionRecord::Of(ValueRecord::Logical(false))}};
    script.code = {kOpIfFalse, 0, 5, kOpStatement, 0};
    return CommandAction(script);
}

std::string SkillButtonPicture(int skill) { return "trkbtn" + std::to_string(skill); }
std::string CupPicture(int trek) { return "trkcup" + std::to_string(trek); }

// ---- pages ---------------------------------------------------------------------------------

// The treks page under one of its two ids; a skill changes to the other.
void AddStartPage(PageDataWriter& w, std::uint32_t pageId, std::int32_t templateId, std::uint32_t otherId) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, "trkstart", QMCRect(0, 0, kClientWidth, kClientHeight))};
    TrekClueRecord clue;
    clue.common = Common(w, 2, RectOf(kTrekClue), 3, "Hand");
    clue.common.transparent = 1;
    for (std::size_t i = 0; i < clue.pictures.size(); ++i) clue.pictures[i] = w.AddString(kCluePictures[i]);
    panel.objects.push_back(TrekClueObject(clue));
    // A skill starts the trek's first part and opens its clue on the page
    // built anew, where the clue, made after the part began, is live.
    for (int s = 0; s < kSkills; ++s) {
        ButtonRecord skill;
        skill.common = Common(w, kFirstSkillId + s, RectOf(kTrekSkillButtons[s]), 2, "Hand");
        skill.common.handlers = {HandlerRecord{KwEvt::on_click, {ChooseSkill(s, otherId)}}};
        skill.up = w.AddString(SkillButtonPicture(s) + "up");
        skill.down = w.AddString(SkillButtonPicture(s) + "dn");
        skill.disabled = w.AddString(SkillButtonPicture(s) + "off");
        panel.objects.push_back(ButtonObject(skill));
    }
    // A patch of the page's parchment over "START WITH A SKILL", shown with
    // the greyed skills.
    BitmapRecord cover;
    cover.common = Common(w, kSkillLabelCoverId, RectOf(kTrekSkillLabel), 1, nullptr);
    cover.common.visible = 0;
    cover.image = w.AddString("trkskillcover");
    panel.objects.push_back(BitmapObject(cover));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {GreySkillsWhileNoneMayStart()}}};
    panel.objects.push_back(Link(w, 6, RectOf(kTrekPhotosButton), {OpenAlbum()}));
    panel.objects.push_back(Link(w, 9, RectOf(kTrekBackButton), {NavControlRecord(w, 23)}));
    std::vector<ActionRecord> logbooks;
    for (int trek = 1; trek <= kTrekCount; ++trek) logbooks.push_back(ChangePageAction(LogbookPageId(trek), 0));
    panel.objects.push_back(Link(w, 7, RectOf(kTrekLogbookButton), {ForTrekShown(logbooks)}));
    panel.objects.push_back(Link(w, 8, RectOf(kTrekBedroomButton), {ChangePageAction(kAtlasBedroomPageId, 0)}));
    for (int p = 0; p < kTrekPlaceCount; ++p) {
        panel.objects.push_back(Link(w, 10 + p, RectOf(TrekMapSpot(p)),
                                     {ChangePageAction(kTrekPlacePageId + static_cast<std::uint32_t>(p), 0)}));
    }
    // A trek's cup: its picture shows once the trek's last part is passed
    // (the trek is done), and its link to the trek's log book stays behind
    // the page's picture until then.
    for (int trek = 1; trek <= kTrekCount; ++trek) {
        MiniPhotoRecord cup;
        cup.bitmap.common = Common(w, 30 + trek, RectOf(TrekCup(trek)), 1, "Hand");
        cup.bitmap.common.transparent = 1;
        cup.bitmap.image = w.AddString(CupPicture(trek));
        cup.trekNumber = trek;
        cup.trekPart = kParts;
        panel.objects.push_back(MiniPhotoObject(cup));
        TrekHotspotRecord link;
        link.common = Common(w, 20 + trek, RectOf(TrekCup(trek)), 2, "Hand");
        link.common.handlers = {HandlerRecord{KwEvt::on_click, {ChangePageAction(LogbookPageId(trek), 0)}}};
        link.trekNumber = trek;
        panel.objects.push_back(TrekHotspotObject(link));
    }
    SetPage(w, pageId, OnePanelPage(w, KwPage::BASE_PAGE, templateId, "TREKS", std::move(panel)));
}

void AddPlacePage(PageDataWriter& w, int place) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, PlacePicture(place), QMCRect(0, 0, kClientWidth, kClientHeight))};
    // The chest is the answer of this place; the crate answers no place.
    const auto answer = [&w](std::int32_t id, const SampleControl& at, std::int32_t number) {
        TrekAnswerRecord r;
        r.common = Common(w, id, RectOf(at), 3, "Hand");
        for (std::size_t i = 0; i < r.pictures.size(); ++i) r.pictures[i] = w.AddString(kChestPictures[i]);
        r.answerNumber = number;
        r.nextPage = kTrekFoundAlbumPageId;
        return TrekAnswerObject(r);
    };
    panel.objects.push_back(answer(2, kTrekAnswerBox, place + 1));
    panel.objects.push_back(answer(3, kTrekDecoyBox, 0));
    // The place is reached from the treks page (its map, a clue's GO THERE):
    // <TREKS goes back there through the page history, so that the treks
    // page's <BACK then leaves the treks as it would have before.
    panel.objects.push_back(Link(w, 4, RectOf(kTrekPlaceBackBox), {NavControlRecord(w, 23)}));
    BitmapRecord call;
    call.common = Common(w, kClueCallId, RectOf(kTrekClueCall), 1, nullptr);
    call.image = w.AddString("trkcluecall");
    panel.objects.push_back(BitmapObject(call));
    // The place's sticker, at the bottom left, left of the call.
    panel.objects.push_back(AtlasStickerButton(w, 6, kTrekPlaceStickers + place, kTrekPlaceStickerBox));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {HideClueCallWithNoTrek()}}};
    SetPage(w, kTrekPlacePageId + static_cast<std::uint32_t>(place),
            OnePanelPage(w, KwPage::BASE_PAGE, kTrekPlaceTemplate, PlacePicture(place), std::move(panel)));
}

// A note over the treks page: its picture, X, and the button with its
// actions.
void AddNotePage(PageDataWriter& w, std::uint32_t pageId, const std::string& picture, std::vector<ActionRecord> go) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, picture, QMCRect(0, 0, WidthOf(kTrekNote), HeightOf(kTrekNote))),
                     Link(w, 2, RectIn(kTrekNoteGoButton, kTrekNote), std::move(go)),
                     Link(w, 3, RectIn(kTrekNoteClose, kTrekNote), {ClosePageAction(pageId)})};
    SetPage(w, pageId, OnePanelPage(w, KwPage::POPUP_PAGE, kTrekNoteTemplate, picture, std::move(panel)));
}

// The album under its id, with what ON WITH THE TREK does; its <BACK
// closes it, back to the page it opened over.
void AddAlbumPage(PageDataWriter& w, std::uint32_t pageId, std::vector<ActionRecord> onWithTheTrek) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, "trkalbum", QMCRect(0, 0, WidthOf(kTrekAlbum), HeightOf(kTrekAlbum)))};
    // Each photo is its place's (the trek record's name), once its part is
    // done; the photos of every trek are there, hidden until the album
    // opens on their trek.
    for (int trek = 1; trek <= kTrekCount; ++trek) {
        for (int part = 1; part <= kParts; ++part) {
            MiniPhotoRecord photo;
            photo.bitmap.common = Common(w, AlbumPhotoId(trek, part), RectIn(TrekAlbumPhoto(part), kTrekAlbum), 2, "Hand");
            photo.bitmap.common.visible = 0;
            photo.trekNumber = trek;
            photo.trekPart = part;
            panel.objects.push_back(MiniPhotoObject(photo));
        }
    }
    for (int trek = 1; trek <= kTrekCount; ++trek) {
        BitmapRecord label;
        label.common = Common(w, AlbumLabelId(trek), RectIn(kTrekAlbumLabel, kTrekAlbum), 1, nullptr);
        label.common.visible = 0;
        label.image = w.AddString(AlbumLabelPicture(trek));
        panel.objects.push_back(BitmapObject(label));
    }
    panel.handlers = {HandlerRecord{KwEvt::on_open, {ShowTrekPhotos()}}};
    onWithTheTrek.insert(onWithTheTrek.begin(), ClosePageAction(pageId));
    panel.objects.push_back(Link(w, 20, RectIn(kTrekAlbumOnButton, kTrekAlbum), std::move(onWithTheTrek)));
    panel.objects.push_back(Link(w, 21, RectIn(kTrekAlbumBackButton, kTrekAlbum), {ClosePageAction(pageId)}));
    SetPage(w, pageId, OnePanelPage(w, KwPage::POPUP_PAGE, kTrekAlbumTemplate, "trkalbum", std::move(panel)));
}

// ---- pictures ------------------------------------------------------------------------------

void DrawBox(TitleBitmap& b, const SampleControl& c, std::uint8_t fill, const char* label, int scale = 2,
             std::uint8_t ink = White()) {
    b.FillRect(c.left, c.top, c.right, c.bottom, fill);
    b.FrameRect(c.left, c.top, c.right, c.bottom, 2, ink);
    b.DrawText(c.CentreX() - TitleBitmap::TextWidth(label, scale) / 2, c.CentreY() - 7 * scale / 2, label, scale,
               ink);
}

std::uint8_t SkillColour(int skill) {
    const std::uint8_t colours[kSkills] = {CubeIndex(0, 3, 1), CubeIndex(0, 2, 4), CubeIndex(4, 1, 0)};
    return colours[skill];
}

// A skill button's pictures: up (as the treks page's picture draws it),
// down (darker) and greyed (while no skill may start a trek).
enum class SkillState { Up, Down, Greyed };
TitleBitmap SkillButton(int skill, SkillState state) {
    const SampleControl& at = kTrekSkillButtons[skill];
    TitleBitmap b(WidthOf(at), HeightOf(at));
    const SampleControl box = Inside(at, at);
    const std::uint8_t pressed[kSkills] = {CubeIndex(0, 2, 0), CubeIndex(0, 1, 3), CubeIndex(3, 0, 0)};
    switch (state) {
        case SkillState::Up: DrawBox(b, box, SkillColour(skill), kSkillNames[skill]); break;
        case SkillState::Down: DrawBox(b, box, pressed[skill], kSkillNames[skill]); break;
        case SkillState::Greyed: DrawBox(b, box, CubeIndex(4, 4, 4), kSkillNames[skill], 2, CubeIndex(3, 3, 3)); break;
    }
    return b;
}

void DrawLines(TitleBitmap& b, int x, int y, const std::vector<std::string>& lines, int scale, std::uint8_t ink) {
    for (const std::string& line : lines) {
        b.DrawText(x, y, line, scale, ink);
        y += 10 * scale;
    }
}

// A dotted line, as the log book draws the route.
void DottedLine(TitleBitmap& b, int x0, int y0, int x1, int y1, std::uint8_t ink) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; i += 6) {
        const int x = x0 + (x1 - x0) * i / std::max(steps, 1);
        const int y = y0 + (y1 - y0) * i / std::max(steps, 1);
        b.FillRect(x - 1, y - 1, x + 2, y + 2, ink);
    }
}

// The treks page: a parchment with the trek map (sea, land about each
// place, the route between them), the skill board, the clue's pin and the
// links; the cups' shelf at the bottom.
TitleBitmap StartPicture() {
    TitleBitmap b(kClientWidth, kClientHeight, Parchment());
    b.DrawText(20, 14, "TREKS", 4, Ink());
    b.DrawText(148, 26, "FIND TEN TREASURES", 1, CubeIndex(4, 0, 0));  // left of BEDROOM
    const SampleControl& m = kTrekMap;
    b.FillRect(m.left, m.top, m.right, m.bottom, Sea());
    for (int x = m.left + 40; x < m.right; x += 50) b.FillRect(x, m.top, x + 1, m.bottom, CubeIndex(1, 2, 4));
    for (int y = m.top + 30; y < m.bottom; y += 50) b.FillRect(m.left, y, m.right, y + 1, CubeIndex(1, 2, 4));
    for (int p = 0; p < kTrekPlaceCount; ++p) {
        const SampleControl s = TrekMapSpot(p);
        b.FillCircle(s.CentreX(), s.CentreY(), 30, CubeIndex(4, 4, 2));
        b.FillCircle(s.CentreX(), s.CentreY(), 27, Land());
    }
    // A few islands where no trek goes, well inside the frame.
    for (const auto& [x, y, r] : {std::array<int, 3>{110, 100, 16}, {330, 105, 12}, {215, 300, 18}, {90, 300, 10},
                                  {300, 310, 8}}) {
        b.FillCircle(x, y, r + 2, CubeIndex(4, 4, 2));
        b.FillCircle(x, y, r, Land());
    }
    for (int p = 0; p + 1 < kTrekPlaceCount; ++p) {
        const SampleControl a = TrekMapSpot(p);
        const SampleControl c = TrekMapSpot(p + 1);
        DottedLine(b, a.CentreX(), a.CentreY(), c.CentreX(), c.CentreY(), Ink());
    }
    for (int p = 0; p < kTrekPlaceCount; ++p) {
        const SampleControl s = TrekMapSpot(p);
        b.FillCircle(s.CentreX(), s.CentreY(), kSpot / 2, Red());
        b.FillCircle(s.CentreX(), s.CentreY(), kSpot / 2 - 4, White());
        b.FillCircle(s.CentreX(), s.CentreY(), 4, Red());
    }
    for (int p = 0; p < kTrekPlaceCount; ++p) {
        const SampleControl s = TrekMapSpot(p);
        const std::string name = kTrekPlaceNames[p];
        const int width = TitleBitmap::TextWidth(name, 1);
        // Below the spot, inside the map.
        const int x = std::min(std::max(s.CentreX() - width / 2, m.left + 4), m.right - width - 4);
        const int y = s.bottom + 4;
        b.FillRect(x - 2, y - 2, x + width + 2, y + 9, White());
        b.DrawText(x, y, name, 1, Ink());
    }
    b.FrameRect(m.left, m.top, m.right, m.bottom, 4, Ink());
    // The clue's pin board.
    b.FillRect(kTrekClue.left - 10, kTrekClue.top - 10, kTrekClue.right + 10, kTrekClue.bottom + 10, Wood());
    b.FillRect(kTrekClue.left - 4, kTrekClue.top - 4, kTrekClue.right + 4, kTrekClue.bottom + 4, CubeIndex(4, 3, 1));
    b.DrawText(kTrekClue.left - 6, kTrekClue.bottom + 14, "YOUR CLUE", 2, Ink());
    b.DrawText(kTrekSkillLabel.left, kTrekSkillLabel.top + 1, "START WITH A SKILL", 1, Ink());
    for (int s = 0; s < kSkills; ++s) DrawBox(b, kTrekSkillButtons[s], SkillColour(s), kSkillNames[s]);
    DrawBox(b, kTrekPhotosButton, CubeIndex(2, 2, 2), "PHOTOS");
    DrawBox(b, kTrekBackButton, CubeIndex(4, 0, 0), "<BACK");
    DrawBox(b, kTrekLogbookButton, Wood(), "LOG BOOK", 3);
    DrawBox(b, kTrekBedroomButton, Wood(), "BEDROOM", 2);
    // The shelf the cups stand on.
    const SampleControl first = TrekCup(1);
    const SampleControl last = TrekCup(kTrekCount);
    b.FillRect(first.left - 6, first.bottom, last.right + 6, first.bottom + 6, Wood());
    return b;
}

// A trek's cup on clear glass, its number on the bowl.
TitleBitmap Cup(int trek) {
    const SampleControl at = TrekCup(trek);
    const int width = WidthOf(at);
    const int height = HeightOf(at);
    TitleBitmap b(width, height, kClear);
    b.FillCircle(width / 2, 16, 15, Gold());
    b.FillRect(5, 0, width - 5, 16, Gold());
    b.FillRect(width / 2 - 3, 30, width / 2 + 3, height - 8, Gold());
    b.FillRect(8, height - 8, width - 8, height, Wood());
    const std::string n = std::to_string(trek);
    b.DrawText(width / 2 - TitleBitmap::TextWidth(n, 2) / 2, 6, n, 2, Red());
    return b;
}

// What a place looks like: sky, its land and a landmark, the crate (the
// wrong answer) and the ground where the chest is hidden.
TitleBitmap Landscape(int place) {
    const std::uint8_t skies[kTrekPlaceCount] = {CubeIndex(3, 4, 5), CubeIndex(2, 4, 5), CubeIndex(5, 4, 2),
                                                 CubeIndex(3, 5, 4), CubeIndex(2, 3, 5)};
    const std::uint8_t grounds[kTrekPlaceCount] = {White(), CubeIndex(1, 3, 1), CubeIndex(5, 4, 1),
                                                   CubeIndex(0, 2, 0), CubeIndex(1, 3, 0)};
    const std::uint8_t ground = grounds[place];
    TitleBitmap b(kClientWidth, kClientHeight, skies[place]);
    b.FillRect(0, 280, kClientWidth, kBandTop, ground);
    switch (place) {
        case 0:  // snowy peaks, the highest with its flag right of the name
            for (const auto& [x, top] : {std::pair{160, 90}, {320, 110}, {480, 50}}) {
                for (int y = top; y < 290; ++y) {
                    const int half = (y - top) * 4 / 5;
                    b.FillRect(x - half, y, x + half + 1, y + 1, y < top + 60 ? White() : CubeIndex(2, 2, 3));
                }
            }
            b.FillRect(479, 24, 481, 52, Ink());
            b.FillRect(481, 24, 506, 38, Red());
            break;
        case 1:  // the lake with its reflection of the hills
            for (const auto& [x, r] : {std::pair{120, 110}, {360, 150}, {580, 120}})
                b.FillCircle(x, 290, r, CubeIndex(1, 2, 1));
            b.FillRect(0, 280, kClientWidth, 300, ground);
            b.FillRect(60, 300, 580, 380, CubeIndex(1, 4, 5));
            for (int x = 80; x < 560; x += 60) b.FillRect(x, 330 + (x / 60 % 2) * 20, x + 30, 332 + (x / 60 % 2) * 20, White());
            break;
        case 2:  // dunes under the sun
            b.FillCircle(520, 80, 40, CubeIndex(5, 5, 1));
            for (const auto& [x, r] : {std::pair{100, 120}, {330, 160}, {560, 130}}) b.FillCircle(x, 330, r, CubeIndex(5, 3, 1));
            b.FillRect(0, 330, kClientWidth, kBandTop, ground);
            b.FillRect(250, 230, 258, 330, CubeIndex(1, 3, 0));
            b.FillRect(230, 260, 250, 266, CubeIndex(1, 3, 0));
            b.FillRect(258, 250, 280, 256, CubeIndex(1, 3, 0));
            break;
        case 3:  // tall trees
            for (int x = 30; x < kClientWidth; x += 90) {
                b.FillRect(x + 30, 150, x + 44, 300, Wood());
                b.FillCircle(x + 37, 130, 50, CubeIndex(0, 3, 0));
                b.FillCircle(x + 37, 90, 36, CubeIndex(1, 4, 1));
            }
            break;
        default:  // the river town
            for (const auto& [x, width, height] : {std::array<int, 3>{90, 50, 140}, {160, 40, 100}, {220, 60, 170},
                                                   {320, 44, 120}, {400, 56, 150}, {490, 40, 90}}) {
                b.FillRect(x, 280 - height, x + width, 280, CubeIndex(3, 2, 2));
                for (int y = 290 - height; y + 8 < 280; y += 16)
                    for (int wx = x + 6; wx + 6 < x + width; wx += 12) b.FillRect(wx, y, wx + 5, y + 7, CubeIndex(5, 5, 3));
            }
            b.FillRect(0, 290, kClientWidth, 300, CubeIndex(0, 2, 4));
            break;
    }
    b.DrawText(kTrekPlaceBackBox.right + 16, 20, kTrekPlaceNames[place], 5, Ink());  // right of <TREKS
    // The crate (a wrong answer) stands on the ground.
    const SampleControl& d = kTrekDecoyBox;
    b.FillRect(d.left, d.top, d.right, d.bottom, CubeIndex(4, 3, 1));
    b.FrameRect(d.left, d.top, d.right, d.bottom, 3, Wood());
    for (int i = 0; i < HeightOf(d) - 6; ++i) b.FillRect(d.left + 3 + i * WidthOf(d) / HeightOf(d), d.top + 3 + i,
                                                       d.left + 7 + i * WidthOf(d) / HeightOf(d), d.top + 4 + i, Wood());
    b.FillRect(0, kBandTop, kClientWidth, kClientHeight, CubeIndex(1, 1, 2));
    DrawBox(b, kTrekPlaceBackBox, CubeIndex(0, 1, 3), "<TREKS");
    b.DrawText(kTrekClueCall.left + 4, kTrekClueCall.top + 10, "NO TREK UNDER WAY", 2, White());
    return b;
}

// The treasure chest, on clear glass: shut with a glint (first) or without
// it; open with its gold (the last part) with or without the sparkle. Its
// body (rows 20 on) is the same in both pictures of a pair.
TitleBitmap Chest(bool open, bool glint) {
    TitleBitmap b(kChestWidth, kChestHeight, kClear);
    if (open) {
        b.FillRect(8, 0, kChestWidth - 8, 12, CubeIndex(2, 1, 0));  // the lid, raised
        b.FrameRect(8, 0, kChestWidth - 8, 12, 2, Ink());
        for (int x = 12; x < kChestWidth - 12; x += 8) b.FillCircle(x + 4, 18, 5, Gold());
    } else {
        b.FillRect(4, 8, kChestWidth - 4, 20, CubeIndex(2, 1, 0));  // the lid, shut
        b.FillCircle(kChestWidth / 2, 14, 6, CubeIndex(2, 1, 0));
        b.FrameRect(4, 8, kChestWidth - 4, 20, 2, Ink());
    }
    b.FillRect(4, 20, kChestWidth - 4, kChestHeight - 2, Wood());
    b.FrameRect(4, 20, kChestWidth - 4, kChestHeight - 2, 2, Ink());
    b.FillRect(4, 24, kChestWidth - 4, 28, Gold());
    b.FillRect(kChestWidth / 2 - 5, 22, kChestWidth / 2 + 5, 34, Gold());
    b.FillRect(kChestWidth / 2 - 1, 27, kChestWidth / 2 + 1, 31, Ink());
    if (glint) {
        const int gx = kChestWidth - 12;
        const int gy = 8;
        b.FillRect(gx - 6, gy, gx + 7, gy + 1, White());
        b.FillRect(gx, gy - 6, gx + 1, gy + 7, White());
        b.FillCircle(gx, gy, 2, White());
    }
    return b;
}

// The clue: a rolled note tied with a ribbon and a tag (shut), or unrolled
// with its lines; the first part's says CLUE 1, later ones NEXT.
TitleBitmap Clue(bool first, bool opened) {
    TitleBitmap b(kClueWidth, kClueHeight, kClear);
    const char* label = first ? "CLUE 1" : "NEXT";
    if (!opened) {
        b.FillRect(20, 22, kClueWidth - 20, 68, Paper());
        for (const int x : {12, kClueWidth - 24}) {
            b.FillRect(x, 18, x + 12, 72, CubeIndex(5, 4, 3));
            b.FrameRect(x, 18, x + 12, 72, 1, CubeIndex(3, 2, 1));
        }
        b.FillRect(kClueWidth / 2 - 4, 20, kClueWidth / 2 + 4, 70, Red());
        b.FillRect(30, 68, kClueWidth - 30, 86, White());
        b.FrameRect(30, 68, kClueWidth - 30, 86, 1, Ink());
        b.DrawText(kClueWidth / 2 - TitleBitmap::TextWidth(label, 1) / 2, 74, label, 1, Ink());
    } else {
        b.FillRect(6, 4, kClueWidth - 6, kClueHeight - 4, Paper());
        b.FrameRect(6, 4, kClueWidth - 6, kClueHeight - 4, 2, CubeIndex(3, 2, 1));
        b.DrawText(kClueWidth / 2 - TitleBitmap::TextWidth(label, 1) / 2, 14, label, 1, Red());
        for (int y = 32; y < kClueHeight - 14; y += 10) b.FillRect(16, y, kClueWidth - 16, y + 2, CubeIndex(3, 3, 3));
    }
    return b;
}

// The clues, by place: where the trek goes next.
const std::vector<std::string>& ClueLines(int place) {
    static const std::vector<std::string> lines[kTrekPlaceCount] = {
        {"CLIMB WHERE THE SNOW", "NEVER MELTS A FLAG", "FLIES ON THE TOP"},
        {"LOOK FOR STILL WATER", "THAT SHOWS THE HILLS", "UPSIDE DOWN"},
        {"WALK ON HOT SAND", "PAST THE CACTUS", "UNDER THE SUN"},
        {"GO UNDER THE TALLEST", "TREES THE PATH IS", "GREEN AND DARK"},
        {"TOWERS STAND BY THE", "RIVER THEIR WINDOWS", "SHINE AT NIGHT"}};
    return lines[place];
}

// How much a note helps to find its place: the small map with the place
// marked and named, marked only, or the words alone.
enum class NoteHelp { MapAndName, Map, Words };

// A note pop-up: paper with a pin, its heading (CLUE) and whose clue it is
// (the trek's first, or a skill's), the clue's lines, a small picture of
// the place (as its help allows) and GO THERE; the close box at the top
// right.
TitleBitmap Note(const std::string& whose, int place, NoteHelp help, std::uint8_t buttonColour) {
    const std::vector<std::string>& lines = ClueLines(place);
    TitleBitmap b(WidthOf(kTrekNote), HeightOf(kTrekNote), Paper());
    b.FrameRect(0, 0, b.Width(), b.Height(), 4, CubeIndex(3, 2, 1));
    b.FillCircle(b.Width() / 2, 14, 7, Red());
    // Every note is a CLUE; the line under the heading says whose.
    b.DrawText(24, 34, "CLUE", 3, Red());
    b.DrawText(24, 62, whose, 2, CubeIndex(3, 2, 1));
    DrawLines(b, 24, 84, lines, 2, Ink());
    if (help == NoteHelp::Words) {
        DrawLines(b, 24, 170, {"NO MAP FOR A PATHFINDER:", "THE WORDS ALONE LEAD YOU"}, 2, CubeIndex(3, 2, 1));
    } else {
        // The trek map, small, with the place marked: where the route leads.
        const int left = 24;
        const int top = 150;
        const int w = WidthOf(kTrekMap) / 4;
        const int h = HeightOf(kTrekMap) / 4;
        b.FillRect(left, top, left + w, top + h, Sea());
        for (int p = 0; p < kTrekPlaceCount; ++p) {
            const SampleControl s = TrekMapSpot(p);
            const int x = left + (s.CentreX() - kTrekMap.left) / 4;
            const int y = top + (s.CentreY() - kTrekMap.top) / 4;
            b.FillCircle(x, y, 7, Land());
            if (p == place) b.FillCircle(x, y, 4, Red());
        }
        b.FrameRect(left, top, left + w, top + h, 2, Ink());
        if (help == NoteHelp::MapAndName)
            b.DrawText(left + w + 16, top + 24, kTrekPlaceNames[place], 2, CubeIndex(2, 1, 0));
    }
    DrawBox(b, Inside(kTrekNoteGoButton, kTrekNote), buttonColour, "GO THERE");
    const SampleControl x = Inside(kTrekNoteClose, kTrekNote);
    b.FillRect(x.left, x.top, x.right, x.bottom, Red());
    b.DrawText(x.CentreX() - TitleBitmap::TextWidth("X", 2) / 2, x.CentreY() - 7, "X", 2, White());
    return b;
}

// The album: dark pages with a mount for each part's photo.
TitleBitmap Album() {
    TitleBitmap b(WidthOf(kTrekAlbum), HeightOf(kTrekAlbum), CubeIndex(1, 1, 2));
    b.FrameRect(0, 0, b.Width(), b.Height(), 4, Gold());
    b.DrawText(24, 18, "MY TREK PHOTOS", 3, White());
    for (int part = 1; part <= kParts; ++part) {
        const SampleControl p = Inside(TrekAlbumPhoto(part), kTrekAlbum);
        b.FillRect(p.left - 4, p.top - 4, p.right + 4, p.bottom + 4, White());
        b.FillRect(p.left, p.top, p.right, p.bottom, CubeIndex(2, 2, 2));
        const std::string n = std::to_string(part);
        b.DrawText(p.CentreX() - TitleBitmap::TextWidth(n, 2) / 2, p.bottom + 10, n, 2, White());
    }
    DrawBox(b, Inside(kTrekAlbumOnButton, kTrekAlbum), CubeIndex(0, 3, 1), "ON WITH THE TREK");
    DrawBox(b, Inside(kTrekAlbumBackButton, kTrekAlbum), CubeIndex(0, 1, 3), "<BACK");
    return b;
}

// The album's label of a trek, on the album's page.
TitleBitmap AlbumLabel(int trek) {
    TitleBitmap b(WidthOf(kTrekAlbumLabel), HeightOf(kTrekAlbumLabel), CubeIndex(1, 1, 2));
    const std::string text = "TREK " + std::to_string(trek);
    b.DrawText(b.Width() - TitleBitmap::TextWidth(text, 3), 0, text, 3, Gold());
    return b;
}

// A place's photo: its landscape, small, in a white frame.
TitleBitmap Photo(const TitleBitmap& place) {
    TitleBitmap b(kTrekPhotoWidth, kTrekPhotoHeight, White());
    const int w = kTrekPhotoWidth - 4;
    const int h = kTrekPhotoHeight - 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Set(2 + x, 2 + y, place.At(x * kClientWidth / w, y * kBandTop / h));
    return b;
}

// A found-it chime (rising with n) and a shutter's click.
Samples FoundSound(int n) {
    Samples out;
    const double base = 440.0 * std::pow(2.0, n / 12.0);
    for (int note = 0; note < 3; ++note) {
        for (std::uint32_t i = 0; i < kRate / 8; ++i) {
            const double t = static_cast<double>(i) / kRate;
            out.push_back(static_cast<std::int16_t>(8000 * std::exp(-t * 10) *
                                                    std::sin(2 * M_PI * base * (1 + note * 0.25) * t)));
        }
    }
    return out;
}

Samples ShutterSound(int n) {
    Samples out(kRate / 5, 0);
    std::uint32_t seed = 777U + static_cast<std::uint32_t>(n);
    for (std::size_t i = 0; i < out.size(); ++i) {
        seed = seed * 1103515245U + 12345U;
        const bool burst = i < kRate / 40 || (i > kRate / 10 && i < kRate / 10 + kRate / 60);
        if (burst) out[i] = static_cast<std::int16_t>(static_cast<int>((seed >> 16) % 12000) - 6000);
    }
    return out;
}

}  // namespace

SampleControl TrekMapSpot(int place) {
    // The log book's map (600 x 340 from its corner) drawn at 400 x 300.
    const SampleControl& at = kLogbookPlaces[place % kLogbookPlaceCount];
    const int x = kTrekMap.left + (at.CentreX() - kLogbookMap.left) * WidthOf(kTrekMap) / WidthOf(kLogbookMap);
    const int y = kTrekMap.top + (at.CentreY() - kLogbookMap.top) * HeightOf(kTrekMap) / HeightOf(kLogbookMap);
    return SampleControl{x - kSpot / 2, y - kSpot / 2, x + kSpot / 2, y + kSpot / 2};
}

std::string TrekPlacePhotoName(int place) { return "trkphoto" + std::to_string(place); }

void SetTrekPages(PageDataWriter& w, TitleStateBlock& block) {
    for (std::size_t i = 0; i < block.treks.size(); ++i) {
        const int place = static_cast<int>(i) % kTrekPlaceCount;
        TrekRecordData& trek = block.treks[i];
        trek.value = static_cast<std::int32_t>(kTrekCluePageId) + place;
        for (int s = 0; s < kSkills; ++s) trek.skillValues[s] = static_cast<std::int32_t>(TrekSkillPageId(place, s));
        trek.photoPage = kTrekPhotoPageId;
        trek.name = w.AddString(TrekPlacePhotoName(place));
        trek.lastValue = static_cast<std::int32_t>(kTrekClosingPageId);
    }
}

void AddSampleAtlasTreks(PageDataWriter& w) {
    w.templates.push_back(
        OnePanelTemplate(KwPage::BASE_PAGE, kTrekStartTemplate, QMCSize(kClientWidth, kClientHeight)));
    w.templates.push_back(
        OnePanelTemplate(KwPage::BASE_PAGE, kTrekPlaceTemplate, QMCSize(kClientWidth, kClientHeight)));
    w.templates.push_back(PopupTemplate(kTrekNoteTemplate, kTrekNote));
    w.templates.push_back(PopupTemplate(kTrekAlbumTemplate, kTrekAlbum));

    // The treks page's second id keeps out of the history: both ids there
    // would make BACK from one land on the other, which looks the same.
    TemplateRecord begun = OnePanelTemplate(KwPage::BASE_PAGE, kTrekBegunTemplate, QMCSize(kClientWidth, kClientHeight));
    begun.miscWord1 = 1;
    w.templates.push_back(begun);

    AddStartPage(w, kAtlasTreksPageId, kTrekStartTemplate, kTrekBegunPageId);
    AddStartPage(w, kTrekBegunPageId, kTrekBegunTemplate, kAtlasTreksPageId);
    // Each place: its page, its clue note and its three skill pages, each
    // of which travels there.
    for (int p = 0; p < kTrekPlaceCount; ++p) {
        AddPlacePage(w, p);
        const std::uint32_t place = kTrekPlacePageId + static_cast<std::uint32_t>(p);
        const std::uint32_t note = kTrekCluePageId + static_cast<std::uint32_t>(p);
        AddNotePage(w, note, NotePicture(p), {ClosePageAction(note), ChangePageAction(place, 0)});
        for (int s = 0; s < kSkills; ++s) {
            const std::uint32_t page = TrekSkillPageId(p, s);
            AddNotePage(w, page, TrekSkillPicture(p, s), {ClosePageAction(page), ChangePageAction(place, 0)});
        }
    }
    // PHOTOS and a fact file's trek photo open the album over their page:
    // ON WITH THE TREK goes to the treks page. A right answer opens it over
    // the place, which the treks page led to: ON WITH THE TREK goes back
    // there through the page history.
    AddAlbumPage(w, kTrekPhotoPageId, {ChangePageAction(kAtlasTreksPageId, 0)});
    AddAlbumPage(w, kTrekFoundAlbumPageId, {NavControlRecord(w, 23)});
}

bool WriteSampleAtlasTreksMedia(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir + "/trek/answers", ec);
    std::filesystem::create_directories(dir + "/trek/photo", ec);
    if (ec) return false;
    bool ok = StartPicture().Write(dir + "/trkstart.dib");
    for (int p = 0; p < kTrekPlaceCount; ++p) {
        const TitleBitmap place = Landscape(p);
        ok = place.Write(dir + "/" + PlacePicture(p) + ".dib") && ok;
        ok = Photo(place).Write(dir + "/" + TrekPlacePhotoName(p) + ".dib") && ok;
        const TitleBitmap first = Note("YOUR FIRST CLUE", p, NoteHelp::MapAndName, CubeIndex(0, 3, 1));
        ok = first.Write(dir + "/" + NotePicture(p) + ".dib") && ok;
        // The skill pages: the clue at each skill, with less help the higher
        // the skill.
        const NoteHelp helps[kSkills] = {NoteHelp::MapAndName, NoteHelp::Map, NoteHelp::Words};
        for (int s = 0; s < kSkills; ++s) {
            const std::string whose = std::string(s == 0 ? "FOR AN " : "FOR A ") + kSkillNames[s];
            ok = Note(whose, p, helps[s], SkillColour(s)).Write(dir + "/" + TrekSkillPicture(p, s) + ".dib") &&
                 ok;
        }
    }
    for (int s = 0; s < kSkills; ++s) {
        const std::string name = dir + "/" + SkillButtonPicture(s);
        ok = SkillButton(s, SkillState::Up).Write(name + "up.dib") && ok;
        ok = SkillButton(s, SkillState::Down).Write(name + "dn.dib") && ok;
        ok = SkillButton(s, SkillState::Greyed).Write(name + "off.dib") && ok;
    }
    ok = Chest(false, true).Write(dir + "/" + kChestPictures[0] + ".dib") && ok;
    ok = Chest(false, false).Write(dir + "/" + kChestPictures[1] + ".dib") && ok;
    ok = Chest(true, true).Write(dir + "/" + kChestPictures[2] + ".dib") && ok;
    ok = Chest(true, false).Write(dir + "/" + kChestPictures[3] + ".dib") && ok;
    for (int i = 0; i < 4; ++i) ok = Clue(i < 2, i % 2 == 1).Write(dir + "/" + kCluePictures[i] + ".dib") && ok;
    ok = Album().Write(dir + "/trkalbum.dib") && ok;
    TitleBitmap call(WidthOf(kTrekClueCall), HeightOf(kTrekClueCall), CubeIndex(1, 1, 2));
    call.DrawText(4, 10, "FIND WHAT THE CLUE TELLS", 2, White());
    ok = call.Write(dir + "/trkcluecall.dib") && ok;
    ok = TitleBitmap(WidthOf(kTrekSkillLabel), HeightOf(kTrekSkillLabel), Parchment()).Write(dir + "/trkskillcover.dib") && ok;
    for (int trek = 1; trek <= kTrekCount; ++trek) {
        ok = Cup(trek).Write(dir + "/" + CupPicture(trek) + ".dib") && ok;
        ok = AlbumLabel(trek).Write(dir + "/" + AlbumLabelPicture(trek) + ".dib") && ok;
    }
    for (int n = 1; n <= kFoundSounds; ++n) {
        ok = WriteBytes(dir + "/trek/answers/fnd" + std::to_string(n) + "w.wav",
                        PcmWaveFile(1, kRate, 16, FoundSound(n))) &&
             ok;
    }
    for (int n = 1; n <= kPhotoSounds; ++n) {
        ok = WriteBytes(dir + "/trek/photo/photo" + std::to_string(n) + "w.wav",
                        PcmWaveFile(1, kRate, 16, ShutterSound(n))) &&
             ok;
    }
    return ok;
}

}  // namespace pwtools
