#include "tools/lib/SampleAtlasPostcards.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

constexpr int kPageWidth = 640;
constexpr int kPageHeight = 460;
constexpr int kFrontWidth = kPostcardFront.right - kPostcardFront.left;
constexpr int kFrontHeight = kPostcardFront.bottom - kPostcardFront.top;
constexpr std::uint32_t kUserDataPickOthers = 2;
// The folder of the pinned pictures under the data folder.
constexpr const char* kPinnedFolder = "POST";
constexpr const char* kFlipSound = "pcflip";
constexpr const char* kCardNames[kPostcardCount] = {"MOUNTAINS", "SEASIDE", "CITY"};

// The objects of the back of the card.
enum RearObjectId : std::int32_t {
    kRearPictureId = 1,
    kRearSendId = 2,     // object A
    kRearChooserId = 3,  // object B
    kRearBackId = 4,
    kRearSendDeadId = 5,     // SEND greyed, over SEND
    kRearChooserDeadId = 6,  // CHOOSE WHO greyed, over CHOOSE WHO
    kRearNobodyNoteId = 7,   // nobody else to write to, under CHOOSE WHO
    kRearChooseNoteId = 8,   // choose who first, under CHOOSE WHO
    kRearSignNoteId = 9,     // sign the card first, under CHOOSE WHO
    kRearAddresseeId = 10,
    kRearMessage1Id = 11,
    kRearSenderId = 16,
    kRearAddress1Id = 17,
    kRearStampId = 20,
};

QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

TemplateRecord Template(std::int16_t pageType, std::int16_t panelType, std::int32_t id, const QMCSize& size) {
    TemplateRecord t = OnePanelTemplate(pageType, id, size);
    t.panels[0].type = panelType;
    return t;
}

// A pop-up over a page of the anchor template, at a fixed place on it.
TemplateRecord Popup(std::int16_t panelType, std::int32_t id, const SampleControl& at, std::int32_t anchor) {
    TemplateRecord t = Template(KwPage::POPUP_PAGE, panelType, id, QMCSize(at.right - at.left, at.bottom - at.top));
    t.anchorFlag = 1;
    t.anchorTemplateId = anchor;
    t.anchorPanelId = 1;
    t.positionFlag = 1;
    t.position = QMCPoint(at.left, at.top);
    t.singleInstance = 1;
    return t;
}

PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, int width, int height, const std::string& name) {
    BitmapRecord picture;
    picture.common = Common(w, id, QMCRect(0, 0, width, height), 0, nullptr);
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::vector<ActionRecord> actions) {
    HotspotRecord link;
    link.common = Common(w, id, rect, 1, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    return HotspotObject(link);
}

PanelObjectRecord Box(PageDataWriter& w, std::int32_t id, const SampleControl& at) {
    return PictureEditBox(w, id, at, "pcbox");
}

// The script's opcodes, tokens, operators and the properties it uses.
constexpr std::int32_t kOpEqual = 1;
constexpr std::int32_t kOpIfFalse = 2;
constexpr std::int32_t kOpStatement = 4;
constexpr std::int32_t kOpStop = 5;
constexpr std::int32_t kOpTrigger = 6;
constexpr std::int32_t kTokOperand = 18;
constexpr std::int32_t kTokNot = 14;
constexpr std::int32_t kOpAnd = 13;
constexpr std::int32_t kPropDisabled = 8;
constexpr std::int32_t kPropPageCloseIfClicked = 22;
constexpr std::int32_t kPropVisible = 30;
constexpr std::int32_t kLogical = 2;

ValueRecord Live(std::int32_t hotspot) { return ValueRecord::Object(hotspot, kPropPageCloseIfClicked, kLogical); }
ExpressionRecord Visible(std::int32_t object) {
    return ExpressionRecord::Of(ValueRecord::Object(object, kPropVisible, kLogical));
}

// SEND: a card goes to the user chosen with CHOOSE WHO, whose name the
// choice locks in TO (navigation command 4), and then the board shows
// again with the copy pinned. A card whose TO is empty, or holds a name
// typed there, is not sent: a note says to choose who it goes to. Nor is a
// card whose FROM is empty, which would come with no sender: a note says to
// sign it.
ActionRecord SendIfAddressed(PageDataWriter& w) {
    constexpr std::int32_t kPropText = 31;
    ScriptRecord script;
    script.conditions = {
        ConditionRecord{1, ExpressionRecord::Of(ValueRecord::Object(kRearAddresseeId, kPropDisabled, kLogical))},
        ConditionRecord{1, Tokens({kTokOperand, kTokOperand, kOpEqual},
                                  {ValueRecord::Object(kRearSenderId, kPropText, 3), ValueRecord::Text("")})}};
    script.actions = {NavControlRecord(w, 4), ChangePageAction(kPostcardBoardPageId, 0)};
    script.assignments = {{Visible(kRearChooseNoteId), ExpressionRecord::Of(ValueRecord::Logical(true))},
                          {Visible(kRearSignNoteId), ExpressionRecord::Of(ValueRecord::Logical(true))}};
    // Not addressed: the note to choose (14); not signed: the note to sign
    // (6); else sent (9).
    script.code = {kOpIfFalse, 0, 14, kOpIfFalse, 1, 9, kOpStatement, 1, kOpStop,
                   kOpTrigger,  0, kOpTrigger, 1, kOpStop, kOpStatement, 0};
    return CommandAction(script);
}

// CHOOSE WHO takes the note to choose away as it opens the list.
ActionRecord HideChooseNote() {
    ScriptRecord script;
    script.assignments = {{Visible(kRearChooseNoteId), ExpressionRecord::Of(ValueRecord::Logical(false))}};
    script.code = {kOpStatement, 0};
    return CommandAction(script);
}

ValueRecord Disabled(std::int32_t object) { return ValueRecord::Object(object, kPropDisabled, kLogical); }

// As the back opens: a button that the card does not let be clicked (SEND
// and CHOOSE WHO on a card read from the board, CHOOSE WHO with nobody else
// to write to) does not close the page when clicked, which keeps its
// hotspot from acting; it shows greyed, and its hotspot is disabled, so
// that the pointer over it meets the greyed picture and shows the arrow,
// not a hand. With nobody else to write to, SEND is dead too and a note
// says why: there is nobody to send the card to.
ActionRecord GreyDeadButtons() {
    ScriptRecord script;
    script.assignments.push_back({Visible(kRearNobodyNoteId),
                                  Tokens({kTokOperand, kTokOperand, kTokNot, kOpAnd},
                                         {Live(kRearSendId), Live(kRearChooserId)})});
    script.assignments.push_back({ExpressionRecord::Of(Live(kRearSendId)),
                                  Tokens({kTokOperand, kTokOperand, kOpAnd}, {Live(kRearSendId), Live(kRearChooserId)})});
    for (const auto& [cover, hotspot] : {std::pair{kRearSendDeadId, kRearSendId},
                                         std::pair{kRearChooserDeadId, kRearChooserId}})
        script.assignments.push_back({Visible(cover), Tokens({kTokOperand, kTokNot}, {Live(hotspot)})});
    for (const std::int32_t hotspot : {kRearSendId, kRearChooserId})
        script.assignments.push_back(
            {ExpressionRecord::Of(Disabled(hotspot)), Tokens({kTokOperand, kTokNot}, {Live(hotspot)})});
    script.code = {kOpStatement, 0, kOpStatement, 1, kOpStatement, 2, kOpStatement, 3, kOpStatement, 4, kOpStatement, 5};
    return CommandAction(script);
}

// A greyed picture of a button, hidden until the button is found dead.
PanelObjectRecord DeadButton(PageDataWriter& w, std::int32_t id, const SampleControl& at, const std::string& name) {
    BitmapRecord picture;
    // Beneath the hotspots (which draw nothing), so that the hidden picture
    // takes no click from them; a disabled hotspot lets the pointer through
    // to it, and its arrow.
    picture.common = Common(w, id, RectOf(at), 0, nullptr);
    picture.common.visible = 0;
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

// Postcard: the catalogue entry to write.
ActionRecord PostcardAction(std::int32_t card) {
    return ActionRecord{KwAct::Postcard, [card](QMCOutArchive& out) { out.WriteInt32(card); }};
}

void SetPage(PageDataWriter& w, std::uint32_t id, const PageRecord& page) {
    if (!w.SetBlock(static_cast<std::int32_t>(id), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", id);
}

void AddBoardPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    DisplayObjectRecord board = Common(w, 2, RectOf(kPostcardBoard), 1, "Hand");
    panel.objects = {Picture(w, 1, kPageWidth, kPageHeight, "pcboard"),
                     PanelObjectRecord{KwObj::Noticeboard,
                                       [board](QMCOutArchive& out) { WriteDisplayObject(out, board); }}};
    for (int i = 0; i < kPostcardCount; ++i)
        panel.objects.push_back(Link(w, 3 + i, RectOf(kPostcardRack[i]), {PostcardAction(CardEntry(i))}));
    panel.objects.push_back(Link(w, 6, RectOf(kPostcardBoardBack), {ChangePageAction(kAtlasBedroomPageId, 0)}));
    PageRecord page;
    page.templateId = kPostcardBoardTemplate;
    page.name = w.AddString("noticeboard");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    SetPage(w, kPostcardBoardPageId, page);
}

// The front: its picture; after a second it turns to the back (title
// value 3); the flip's sound plays as a card is picked to write.
void AddFrontPage(PageDataWriter& w, int card) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, kFrontWidth, kFrontHeight, "pcfront" + std::to_string(card))};
    panel.displayBased = true;
    panel.extra = [](QMCOutArchive& out) {
        out.WriteString(kFlipSound).WriteString("").WriteUInt32(kPostcardRearPageId);
        out.WriteInt32(-1).WriteInt32(-1);  // no guarded objects
    };
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = kPostcardFrontTemplate;
    page.name = w.AddString("pcfront" + std::to_string(card));
    page.panels = {PagePanelRecord{KwPanel::FrontPostcardPanel, panel}};
    SetPage(w, kPostcardFrontPageId + static_cast<std::uint32_t>(card), page);
}

void AddRearPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, kRearPictureId, kPageWidth, kPageHeight, "pcrear"),
                     Box(w, kRearAddresseeId, kPostcardAddresseeBox)};
    for (int i = 0; i < 5; ++i) panel.objects.push_back(Box(w, kRearMessage1Id + i, kPostcardMessageBoxes[i]));
    panel.objects.push_back(Box(w, kRearSenderId, kPostcardSenderBox));
    for (int i = 0; i < 3; ++i) panel.objects.push_back(Box(w, kRearAddress1Id + i, kPostcardAddressBoxes[i]));
    // The stamp's frame is the catalogue entry's number plus one.
    panel.objects.push_back(
        SpriteObject(FramesSprite(w, kRearStampId, kPostcardStamp, "pcstamp", kPostcardEntryCount)));
    // SEND (a card with an addressee: navigation command 4, then back to
    // the board, where the copy is pinned); CHOOSE WHO; NOTICEBOARD.
    panel.objects.push_back(Link(w, kRearSendId, RectOf(kPostcardSend), {SendIfAddressed(w)}));
    panel.objects.push_back(Link(w, kRearChooserId, RectOf(kPostcardChooser),
                                 {HideChooseNote(), OpenPageAction(kPostcardUsersPageId, 0)}));
    panel.objects.push_back(Link(w, kRearBackId, RectOf(kPostcardRearBack),
                                 {ChangePageAction(kPostcardBoardPageId, 0)}));
    panel.objects.push_back(DeadButton(w, kRearSendDeadId, kPostcardSend, "pcsendx"));
    panel.objects.push_back(DeadButton(w, kRearChooserDeadId, kPostcardChooser, "pcwhox"));
    panel.objects.push_back(DeadButton(w, kRearNobodyNoteId, kPostcardNote, "pcnobody"));
    panel.objects.push_back(DeadButton(w, kRearChooseNoteId, kPostcardNote, "pcchoose"));
    panel.objects.push_back(DeadButton(w, kRearSignNoteId, kPostcardNote, "pcsign"));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {GreyDeadButtons()}}};
    panel.displayBased = true;
    panel.extra = [](QMCOutArchive& out) {
        out.WriteInt32(kRearSendId).WriteInt32(kRearChooserId).WriteInt32(kRearAddresseeId);
        for (std::int32_t i = 0; i < 5; ++i) out.WriteInt32(kRearMessage1Id + i);
        out.WriteInt32(kRearSenderId);
        for (std::int32_t i = 0; i < 3; ++i) out.WriteInt32(kRearAddress1Id + i);
        out.WriteInt32(kRearStampId).WriteUInt32(kPostcardFrontPageId);
    };
    PageRecord page;
    page.templateId = kPostcardRearTemplate;
    page.name = w.AddString("pcrear");
    page.panels = {PagePanelRecord{KwPanel::RearPostcardPanel, panel}};
    SetPage(w, kPostcardRearPageId, page);
}

// ---- pictures -----------------------------------------------------------------------------

// The scene of a card's front, drawn into a picture of any size.
TitleBitmap Scene(int card, int width, int height, int textScale) {
    const std::uint8_t white = CubeIndex(5, 5, 5);
    TitleBitmap pic(width, height, CubeIndex(2, 4, 5));
    const int horizon = height * 3 / 5;
    const int nameTop = height - 9 * textScale - 4;
    switch (card) {
        case 0:  // mountains under a blue sky
            pic.FillRect(0, horizon, width, height, CubeIndex(1, 3, 0));
            for (int k = 0; k < 3; ++k) {
                const int cx = width * (1 + 2 * k) / 6;
                const int peak = height / 5 + (k % 2) * height / 10;
                for (int y = peak; y < horizon; ++y) {
                    const int half = (y - peak) * width / (3 * (horizon - peak)) + 1;
                    pic.FillRect(cx - half, y, cx + half, y + 1,
                                 y < peak + (horizon - peak) / 4 ? white : CubeIndex(2, 2, 2));
                }
            }
            break;
        case 1:  // the sea, the sand and the sun
            pic.FillCircle(width * 3 / 4, height / 4, height / 8, CubeIndex(5, 5, 0));
            pic.FillRect(0, horizon - height / 8, width, horizon + height / 10, CubeIndex(0, 1, 4));
            pic.FillRect(0, horizon + height / 10, width, height, CubeIndex(5, 4, 2));
            for (int x = 0; x < width; x += width / 8 + 1)
                pic.FillRect(x, horizon, x + width / 16, horizon + 2, white);
            break;
        default: {  // a city at night
            pic.FillRect(0, 0, width, height, CubeIndex(0, 0, 1));
            pic.FillCircle(width / 5, height / 5, height / 10, CubeIndex(5, 5, 4));
            // The buildings stand above the card's name, which reads on the
            // night sky below them rather than over a building.
            const int ground = nameTop - 4;
            for (int k = 0; k < 7; ++k) {
                const int left = k * width / 7;
                const int top = (height / 3 + ((k * 37) % 5) * height / 12) * ground / height;
                pic.FillRect(left + 2, top, left + width / 7 - 2, ground, CubeIndex(1, 1, 2));
                for (int y = top + 6; y + 5 < ground - 4; y += 12)
                    for (int x = left + 6; x < left + width / 7 - 8; x += 10)
                        if (((x + y + k) / 10) % 3 != 0) pic.FillRect(x, y, x + 4, y + 5, CubeIndex(5, 5, 2));
            }
            break;
        }
    }
    // The name is white on the grass and the night sky, navy on the sand.
    const std::string name = kCardNames[card];
    pic.DrawText((width - TitleBitmap::TextWidth(name, textScale)) / 2, nameTop, name, textScale,
                 card == 1 ? CubeIndex(0, 0, 2) : white);
    return pic;
}

// A pinned card. The board draws a pinned picture whole, none of its
// colours see-through, so the picture is the card itself: a white edge
// round the scene, a grey outline that parts it from a card beneath, and a
// red pin at the top. Straight (attitude 0) it lies across; turned
// (attitude 1) it stands on its side, the scene turned a quarter clockwise.
TitleBitmap Pinned(int card, int attitude) {
    const bool turned = attitude != 0;
    const int width = turned ? kPinnedHeight : kPinnedWidth;
    const int height = turned ? kPinnedWidth : kPinnedHeight;
    const TitleBitmap scene = Scene(card, kPinnedWidth - 8, kPinnedHeight - 8, 1);
    TitleBitmap pic(width, height, CubeIndex(5, 5, 5));
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            if (turned) {
                pic.Set(4 + scene.Height() - 1 - y, 4 + x, scene.At(x, y));
            } else {
                pic.Set(4 + x, 4 + y, scene.At(x, y));
            }
        }
    pic.FrameRect(0, 0, width, height, 1, CubeIndex(3, 3, 3));
    pic.FillCircle(width / 2, 12, 6, CubeIndex(4, 0, 0));
    pic.FillCircle(width / 2 - 2, 10, 2, CubeIndex(5, 3, 3));
    return pic;
}

bool WriteBoard(const std::string& dir) {
    const std::uint8_t wall = CubeIndex(4, 4, 3);
    const std::uint8_t wood = CubeIndex(2, 1, 0);
    const std::uint8_t ink = CubeIndex(1, 1, 1);
    TitleBitmap pic(kPageWidth, kPageHeight, wall);
    pic.DrawText(kPostcardBoard.left, 4, "NOTICEBOARD", 4, ink);  // clear of the frame
    const SampleControl& b = kPostcardBoard;
    pic.FillRect(b.left - 10, b.top - 10, b.right + 10, b.bottom + 10, wood);
    pic.FillRect(b.left, b.top, b.right, b.bottom, CubeIndex(4, 3, 1));
    // The cork's speckles.
    for (int y = b.top + 3; y < b.bottom; y += 7)
        for (int x = b.left + ((y / 7) % 2) * 4; x < b.right; x += 9) pic.FillRect(x, y, x + 2, y + 2, CubeIndex(3, 2, 1));
    // Under the rack, clear of BEDROOM above it.
    const SampleControl& last = kPostcardRack[kPostcardCount - 1];
    pic.DrawText(last.left, last.bottom + 10, "WRITE A CARD", 2, ink);
    for (int i = 0; i < kPostcardCount; ++i) {
        const SampleControl& r = kPostcardRack[i];
        const TitleBitmap scene = Scene(i, r.right - r.left - 8, r.bottom - r.top - 8, 1);
        pic.FillRect(r.left, r.top, r.right, r.bottom, CubeIndex(5, 5, 5));
        for (int y = 0; y < scene.Height(); ++y)
            for (int x = 0; x < scene.Width(); ++x) pic.Set(r.left + 4 + x, r.top + 4 + y, scene.At(x, y));
        pic.FrameRect(r.left, r.top, r.right, r.bottom, 1, ink);
    }
    const SampleControl& back = kPostcardBoardBack;
    pic.FillRect(back.left, back.top, back.right, back.bottom, CubeIndex(0, 2, 4));
    pic.FrameRect(back.left, back.top, back.right, back.bottom, 2, CubeIndex(5, 5, 5));
    pic.DrawText(back.CentreX() - TitleBitmap::TextWidth("BEDROOM", 2) / 2, back.CentreY() - 7, "BEDROOM", 2,
                 CubeIndex(5, 5, 5));
    return pic.Write(dir + "/pcboard.dib");
}

void Button(TitleBitmap& pic, const SampleControl& at, const char* label, std::uint8_t fill) {
    pic.FillRect(at.left, at.top, at.right, at.bottom, fill);
    pic.FrameRect(at.left, at.top, at.right, at.bottom, 2, CubeIndex(5, 5, 5));
    pic.DrawText(at.CentreX() - TitleBitmap::TextWidth(label, 2) / 2, at.CentreY() - 7, label, 2, CubeIndex(5, 5, 5));
}

bool WriteRear(const std::string& dir) {
    const std::uint8_t paper = CubeIndex(5, 5, 4);
    const std::uint8_t ink = CubeIndex(1, 1, 2);
    TitleBitmap pic(kPageWidth, kPageHeight, CubeIndex(2, 1, 0));
    pic.FillRect(20, 10, 620, 400, paper);
    pic.FrameRect(20, 10, 620, 400, 2, CubeIndex(3, 3, 3));
    pic.FillRect(319, 60, 321, 380, ink);  // the message and the address sides
    pic.DrawText(40, 30, "POSTCARD", 3, ink);
    pic.DrawText(kPostcardMessageBoxes[0].left, kPostcardMessageBoxes[0].top - 20, "MESSAGE", 2, ink);
    pic.DrawText(kPostcardSenderBox.left, kPostcardSenderBox.top - 20, "FROM", 2, ink);
    pic.DrawText(kPostcardAddresseeBox.left, kPostcardAddresseeBox.top - 20, "TO", 2, ink);
    const SampleControl& s = kPostcardStamp;
    pic.FrameRect(s.left - 4, s.top - 4, s.right + 4, s.bottom + 4, 1, ink);
    Button(pic, kPostcardChooser, "CHOOSE WHO", CubeIndex(0, 3, 5));
    Button(pic, kPostcardSend, "SEND", CubeIndex(0, 3, 0));
    Button(pic, kPostcardRearBack, "NOTICEBOARD", CubeIndex(0, 2, 4));
    bool ok = pic.Write(dir + "/pcrear.dib");
    // The two buttons greyed, for a card on which they do nothing.
    for (const auto& [at, label, name] : {std::tuple{kPostcardSend, "SEND", "pcsendx"},
                                          std::tuple{kPostcardChooser, "CHOOSE WHO", "pcwhox"}}) {
        const int w = at.right - at.left;
        const int h = at.bottom - at.top;
        TitleBitmap dead(w, h, CubeIndex(2, 1, 0));
        Button(dead, SampleControl{0, 0, w, h}, label, CubeIndex(3, 3, 3));
        ok = dead.Write(dir + "/" + name + ".dib") && ok;
    }
    // The notes under CHOOSE WHO: nobody else to write to; choose who first;
    // sign first.
    const std::pair<const char*, std::array<const char*, 2>> notes[] = {
        {"pcnobody", {"NOBODY ELSE HAS A PASSPORT YET:", "MAKE ONE TO HAVE SOMEBODY TO WRITE TO"}},
        {"pcchoose", {"CHOOSE WHO THE CARD GOES TO:", "CLICK CHOOSE WHO, THEN A NAME"}},
        {"pcsign", {"SIGN THE CARD: TYPE YOUR NAME", "IN FROM, THEN SEND"}}};
    for (const auto& [name, lines] : notes) {
        const SampleControl& at = kPostcardNote;
        TitleBitmap note(at.right - at.left, at.bottom - at.top, paper);
        note.FrameRect(0, 0, note.Width(), note.Height(), 1, CubeIndex(4, 0, 0));
        for (std::size_t i = 0; i < lines.size(); ++i)
            note.DrawText((note.Width() - TitleBitmap::TextWidth(lines[i], 1)) / 2, 8 + static_cast<int>(i) * 14,
                          lines[i], 1, CubeIndex(4, 0, 0));
        ok = note.Write(dir + "/" + name + ".dib") && ok;
    }
    const int bw = kPostcardSenderBox.right - kPostcardSenderBox.left;
    const int bh = kPostcardSenderBox.bottom - kPostcardSenderBox.top;
    const std::pair<const char*, std::uint8_t> boxes[] = {
        {"pcbox", CubeIndex(5, 5, 5)}, {"pcboxoff", paper}, {"pcboxdis", paper}};
    for (const auto& [name, fill] : boxes) {
        TitleBitmap box(bw, bh, fill);
        box.FillRect(0, bh - 2, bw, bh, CubeIndex(3, 3, 4));
        ok = box.Write(dir + "/" + name + ".dib") && ok;
    }
    return ok;
}

// A stamp a card: a serrated edge round the card's colour and its value.
bool WriteStamps(const std::string& dir) {
    const int w = kPostcardStamp.right - kPostcardStamp.left;
    const int h = kPostcardStamp.bottom - kPostcardStamp.top;
    const std::uint8_t colours[kPostcardCount] = {CubeIndex(0, 2, 4), CubeIndex(4, 1, 0), CubeIndex(2, 0, 3)};
    const char* values[kPostcardCount] = {"10", "20", "30"};
    bool ok = true;
    char file[32];
    for (int i = 0; i < kPostcardCount; ++i) {
        TitleBitmap pic(w, h, CubeIndex(5, 5, 5));
        pic.FillRect(6, 6, w - 6, h - 6, colours[i]);
        for (int x = 0; x < w; x += 8) {
            pic.FillCircle(x, 0, 3, CubeIndex(5, 5, 4));
            pic.FillCircle(x, h - 1, 3, CubeIndex(5, 5, 4));
        }
        pic.DrawText((w - TitleBitmap::TextWidth(values[i], 3)) / 2, h / 2 - 10, values[i], 3, CubeIndex(5, 5, 5));
        std::snprintf(file, sizeof file, "/pcstamp%04d.dib", CardEntry(i) + 1);
        ok = pic.Write(dir + file) && ok;
        // The board's entry is never written on; its frame is the first card's stamp.
        if (i == 0) ok = pic.Write(dir + "/pcstamp0001.dib") && ok;
    }
    return ok;
}

bool WriteUsersPopup(const std::string& dir) {
    const int width = kPostcardUsersPopup.right - kPostcardUsersPopup.left;
    const int height = kPostcardUsersPopup.bottom - kPostcardUsersPopup.top;
    TitleBitmap pic(width, height, CubeIndex(0, 3, 2));
    pic.FrameRect(0, 0, width, height, 3, CubeIndex(5, 5, 5));
    pic.DrawText(20, 16, "SEND TO", 2, CubeIndex(5, 5, 5));
    pic.DrawText(20, 36, kUserListCall, 2, CubeIndex(5, 5, 5));
    pic.DrawText(width - 28, 14, "X", 2, CubeIndex(5, 5, 5));
    const SampleControl& l = kPostcardUserList;
    pic.FrameRect(l.left - 4, l.top - 4, l.right + 4, l.bottom + 4, 2, CubeIndex(5, 5, 5));
    return pic.Write(dir + "/pcusers.dib");
}

// The flip of a card: a short rising swish.
Samples FlipSound() {
    constexpr std::uint32_t kRate = 11025;
    Samples samples;
    for (std::uint32_t i = 0; i < kRate / 4; ++i) {
        const std::uint32_t period = 40 - i * 30 / (kRate / 4);
        const int level = static_cast<int>(5000 * (kRate / 4 - i) / (kRate / 4));
        samples.push_back(static_cast<std::int16_t>((i / (period / 2)) % 2 == 0 ? level : -level));
    }
    return samples;
}

}  // namespace

void AddSamplePostcardCatalogue(PageDataWriter& w, TitleStateBlock& block) {
    block.titleValues[2] = static_cast<std::int32_t>(kPostcardRearPageId);
    block.postcardLines = 2;
    block.postcardsKept = 10;
    block.postcards.clear();
    const auto lines = [&w](int card) {
        return std::vector<std::uint32_t>{w.AddString("card" + std::to_string(card) + "a"),
                                          w.AddString("card" + std::to_string(card) + "b")};
    };
    // The user's postcard page: the board, a full page that navigation
    // command 3 can change to. Its trip (command 33) goes to the board,
    // plays the flip and opens the first card's front over it.
    PostcardRecord board;
    board.lines = lines(0);
    board.value1 = static_cast<std::int32_t>(kPostcardFrontPageId);
    board.pageId = kPostcardBoardPageId;
    board.name = std::string("\\") + kFlipSound;  // from the data folder, not the board's
    block.postcards.push_back(board);
    for (std::int32_t i = 0; i < kPostcardCount; ++i) {
        PostcardRecord card;
        card.lines = lines(i);
        card.value1 = i;
        card.pageId = kPostcardFrontPageId + static_cast<std::uint32_t>(i);
        card.value3 = 10 * i;
        card.name = "Postcard " + std::to_string(i + 1);
        card.flag = static_cast<std::int16_t>(i % 2);
        block.postcards.push_back(card);
    }
    // The entries that hold only a slot: the board's again, which no
    // POSTCARDS nor card on the board names (a card's entry is one of the
    // three).
    while (block.postcards.size() < static_cast<std::size_t>(kPostcardSlotCount)) block.postcards.push_back(board);
    for (std::size_t slot = 0; slot < block.postcards.size(); ++slot) {
        block.postcards[slot].pinX = kPinX[slot];
        block.postcards[slot].pinY = kPinY[slot];
        block.postcards[slot].slotLine = kPinLine[slot];
    }
}

void AddSampleAtlasPostcards(PageDataWriter& w) {
    w.templates.push_back(Template(KwPage::BASE_PAGE, KwPanel::Display, kPostcardBoardTemplate,
                                   QMCSize(kPageWidth, kPageHeight)));
    w.templates.push_back(Popup(KwPanel::FrontPostcardPanel, kPostcardFrontTemplate, kPostcardFront,
                                kPostcardBoardTemplate));
    w.templates.push_back(Template(KwPage::BASE_PAGE, KwPanel::RearPostcardPanel, kPostcardRearTemplate,
                                   QMCSize(kPageWidth, kPageHeight)));
    w.templates.push_back(Popup(KwPanel::Display, kPostcardUsersTemplate, kPostcardUsersPopup, kPostcardRearTemplate));
    AddBoardPage(w);
    for (int card = 0; card < kPostcardCount; ++card) AddFrontPage(w, card);
    AddRearPage(w);
    // The other users by name; a click addresses the card to one.
    AddUserListPopup(w, kPostcardUsersPageId, kPostcardUsersTemplate, "pcusers", kPostcardUsersPopup,
                     kPostcardUserList, kUserDataPickOthers);
}

bool WriteSampleAtlasPostcardFiles(const std::string& dir) {
    bool ok = WriteBoard(dir);
    ok = WriteRear(dir) && ok;
    ok = WriteStamps(dir) && ok;
    ok = WriteUsersPopup(dir) && ok;
    const std::string pinned = dir + "/" + kPinnedFolder;
    std::error_code ec;  // a folder not made shows as the failure of its first file
    std::filesystem::create_directories(pinned, ec);
    for (int card = 0; card < kPostcardCount; ++card) {
        TitleBitmap front = Scene(card, kFrontWidth, kFrontHeight, 3);
        front.FrameRect(0, 0, kFrontWidth, kFrontHeight, 6, CubeIndex(5, 5, 5));
        ok = front.Write(dir + "/pcfront" + std::to_string(card) + ".dib") && ok;
        for (int attitude = 0; attitude < 2; ++attitude) {
            const std::string name = "card" + std::to_string(card) + (attitude == 0 ? "a" : "b");
            ok = Pinned(card, attitude).Write(pinned + "/" + name + ".dib") && ok;
        }
    }
    ok = WriteBytes(dir + "/" + kFlipSound + ".wav", PcmWaveFile(1, 11025, 16, FlipSound())) && ok;
    return ok;
}

}  // namespace pwtools
