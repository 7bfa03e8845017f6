#include "tools/lib/SampleAtlasLogin.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

ActionRecord WhenLoggedIn(std::vector<ActionRecord> forUser, std::vector<ActionRecord> otherwise) {
    constexpr std::int32_t kOperand = 18;
    constexpr std::int32_t kGreaterEqual = 6;
    ExpressionRecord loggedIn;
    loggedIn.tokens = {kOperand, kOperand, kGreaterEqual};
    loggedIn.operands = {ValueRecord::Variable(kSampleTrekNumberVariable, 1), ValueRecord::Number(1)};
    return WhenTrue(std::move(loggedIn), std::move(forUser), std::move(otherwise));
}

namespace {

// The passport page's folder of the data folder (its sounds and animations).
constexpr const char* kLoginFolder = "\\login\\";
constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 460;
constexpr std::int32_t kSpriteButtonUp = 5;
constexpr std::int32_t kPropCurrentFrame = 61;
constexpr std::int32_t kTokOperand = 18;
constexpr std::int32_t kTokNot = 14;
constexpr std::int32_t kTokAdd = 7;
constexpr std::int32_t kOpEqual = 1;
constexpr std::int32_t kGreaterEqual = 6;
constexpr std::int32_t kOpOr = 9;
constexpr std::int32_t kOpAnd = 13;
constexpr std::int32_t kOpContains = 16;
constexpr std::int32_t kOpIfFalse = 2;
constexpr std::int32_t kOpStatement = 4;
constexpr std::int32_t kOpStop = 5;
constexpr std::int32_t kOpTrigger = 6;
constexpr std::int32_t kPropVisible = 30;
constexpr std::int32_t kPropText = 31;
constexpr std::int32_t kString = 3;
constexpr std::int32_t kLogical = 2;
constexpr std::int32_t kUserDataPickForLogIn = 0;
constexpr std::int32_t kPropDisabled = 8;
constexpr std::int32_t kPropMouseInteractive = 60;

QMCRect RectOf(const LoginControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

PanelObjectRecord Button(PageDataWriter& w, std::int32_t id, const LoginControl& at, const char* picture,
                         std::vector<ActionRecord> actions) {
    ButtonRecord b;
    b.common = Common(w, id, RectOf(at), 2, "Hand");
    b.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    b.up = w.AddString(std::string(picture) + "up");
    b.down = w.AddString(std::string(picture) + "dn");
    b.disabled = w.AddString(std::string(picture) + "off");
    return ButtonObject(b);
}

// A box of the passport: white and framed where it takes typing (its frame
// bold while the caret is in it); locked (the name of a user already made,
// every box of the passport of the user logged in), its text stands on the
// passport's page as printed there, with nothing that looks like a box to
// click or type into.
PanelObjectRecord Box(PageDataWriter& w, std::int32_t id, const LoginControl& at) {
    EditBoxRecord box;
    box.common = Common(w, id, RectOf(at), 2, "IBeam");
    box.focused = w.AddString("passbox");
    box.unfocused = w.AddString("passboxoff");
    box.disabled = w.AddString(LockedBoxPicture(id));
    return EditBoxObject(box);
}

// The photo: 24 frames; a click shows the next (after the last, the first).
PanelObjectRecord Photo(PageDataWriter& w) {
    SpriteRecord photo = FramesSprite(w, kLoginPhotoId, kLoginPhoto, "photo", kLoginPhotoCount);
    photo.options = 128;  // interactive
    photo.common.cursor = w.AddString("Hand");
    photo.scripts = {SetOwnProperty(
        kSpriteButtonUp, kPropCurrentFrame,
        Tokens({kTokOperand, kTokOperand, kTokAdd},
               {ValueRecord::Object(-1, kPropCurrentFrame, 1), ValueRecord::Number(1)}))};
    return SpriteObject(photo);
}

// Whether the photo takes a click (and the call to click it shows). Once
// somebody has logged in the passport the bar opens is read-only: its boxes
// are disabled, the name and the age box among them (an existing user's
// name alone is locked on the log-in form), and a photo changed there
// would not be kept (only LOG IN writes the form), so it takes no click.
// NEW USER makes the form a new one, the photo free to choose again.
ActionRecord PhotoTakesClicks(bool always) {
    ScriptRecord script;
    const ExpressionRecord readOnly =
        Tokens({kTokOperand, kTokOperand, kOpAnd}, {ValueRecord::Object(kLoginNameBoxId, kPropDisabled, kLogical),
                                                     ValueRecord::Object(kLoginAgeBoxId, kPropDisabled, kLogical)});
    ExpressionRecord editable = readOnly;
    editable.tokens.push_back(kTokNot);
    script.assignments = {
        {ExpressionRecord::Of(ValueRecord::Object(kLoginPhotoId, kPropMouseInteractive, kLogical)),
         always ? ExpressionRecord::Of(ValueRecord::Logical(true)) : editable},
        {ExpressionRecord::Of(ValueRecord::Object(kLoginPhotoLockedId, kPropVisible, kLogical)),
         always ? ExpressionRecord::Of(ValueRecord::Logical(false)) : readOnly}};
    script.code = {kOpStatement, 0, kOpStatement, 1};
    return CommandAction(script);
}

// A box's text is empty.
void AppendEmpty(ExpressionRecord& e, std::int32_t box) {
    e.tokens.insert(e.tokens.end(), {kTokOperand, kTokOperand, kOpEqual});
    e.operands.push_back(ValueRecord::Object(box, kPropText, kString));
    e.operands.push_back(ValueRecord::Text(""));
}

// True when LOG IN cannot take the form: no name, an age that is not one
// of 1 to the oldest in figures (the list of them, each between commas,
// holds the box's text between commas), or no address line.
ExpressionRecord FormNotTaken() {
    std::string ages = ",";
    for (int age = 1; age <= kLoginOldestAge; ++age) ages += std::to_string(age) + ",";
    ExpressionRecord e;
    AppendEmpty(e, kLoginNameBoxId);
    e.tokens.insert(e.tokens.end(), {kTokOperand, kTokOperand, kTokOperand, kTokAdd, kTokOperand, kTokAdd, kOpContains,
                                     kTokNot, kOpOr});
    e.operands.push_back(ValueRecord::Text(ages));
    e.operands.push_back(ValueRecord::Text(","));
    e.operands.push_back(ValueRecord::Object(kLoginAgeBoxId, kPropText, kString));
    e.operands.push_back(ValueRecord::Text(","));
    AppendEmpty(e, kLoginAddress1BoxId);
    AppendEmpty(e, kLoginAddress2BoxId);
    e.tokens.push_back(kOpAnd);
    AppendEmpty(e, kLoginAddress3BoxId);
    e.tokens.insert(e.tokens.end(), {kOpAnd, kOpOr});
    return e;
}

ExpressionRecord Assign(const ValueRecord& value) { return ExpressionRecord::Of(value); }
ValueRecord TrekNumber() { return ValueRecord::Variable(kSampleTrekNumberVariable, 1); }

// LOG IN: a form it cannot take shows the note over the page's foot (a
// box still empty, or an age in words) with the passport's buzz, and logs
// nobody in; otherwise the note goes and the log-in runs (navigation
// command 6), which still buzzes at a name already taken. The log-in's
// change to the bedroom opens the room and then, under it, the bar, each
// from the middle out: the strip where the bar comes is covered first, so
// that the room does not stand over the passport's buttons meanwhile.
ActionRecord LogInAction(PageDataWriter& w) {
    ScriptRecord script;
    script.conditions = {ConditionRecord{1, FormNotTaken()}};
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(kLoginNoteId, kPropVisible, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(true))},
                          {ExpressionRecord::Of(ValueRecord::Object(kLoginNoteId, kPropVisible, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(false))},
                          {ExpressionRecord::Of(ValueRecord::Object(kLoginButtonsCoverId, kPropVisible, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(true))}};
    script.actions = {NavControlRecord(w, 6), PlayWaveRecord(std::string(kLoginFolder) + "passpt2n")};
    script.code = {kOpIfFalse,   0, 8, kOpStatement, 0, kOpTrigger, 1, kOpStop,
                   kOpStatement, 1, kOpStatement, 2, kOpTrigger, 0};
    return CommandAction(script);
}

// After LOG IN's own script: the buttons uncovered again. The queue runs it
// once what that script started has run (the log-in and what the log-in
// starts in turn), so it shows the buttons again where the log-in did not
// leave the passport (a name already taken: after its buzz); where it did,
// the passport has gone and the script with it.
ActionRecord ButtonsUncovered() {
    ScriptRecord script;
    script.assignments = {{ExpressionRecord::Of(ValueRecord::Object(kLoginButtonsCoverId, kPropVisible, kLogical)),
                           ExpressionRecord::Of(ValueRecord::Logical(false))}};
    script.code = {kOpStatement, 0};
    return CommandAction(script);
}

// NEW USER's form, where other users are (the USERS button shows): a line
// over the page's foot says that their names are taken, as LOG IN on one
// of them only buzzes (and a machine without sound says nothing).
ActionRecord TakenNamesHint() {
    ScriptRecord script;
    script.assignments = {{Assign(ValueRecord::Object(kLoginTakenNoteId, kPropVisible, kLogical)),
                           Assign(ValueRecord::Object(kLoginChooserId, kPropVisible, kLogical))}};
    script.code = {kOpStatement, 0};
    return CommandAction(script);
}

// The list of users opened (a user is picked there, whose name is no new
// one): the line on taken names goes.
ActionRecord TakenNamesHintGoes() {
    ScriptRecord script;
    script.assignments = {
        {Assign(ValueRecord::Object(kLoginTakenNoteId, kPropVisible, kLogical)), Assign(ValueRecord::Logical(false))}};
    script.code = {kOpStatement, 0};
    return CommandAction(script);
}

// Once somebody has logged in, the passport the bar shows is read-only and
// the log-in panel greys its USERS. CHANGE USER, at the passport's top
// (hidden and taking no click until then), opens the list of users in its
// stead, so that another user may be picked and logged in in the same
// sitting (as NEW USER makes a new one). It stands where the pop-up list
// opens, over nothing that the pages leading here have under their links.
ActionRecord ChangeUserShows() {
    ScriptRecord script;
    script.conditions = {ConditionRecord{
        1, Tokens({kTokOperand, kTokOperand, kGreaterEqual}, {TrekNumber(), ValueRecord::Number(1)})}};
    script.assignments = {
        {Assign(ValueRecord::Object(kLoginChangeUserId, kPropDisabled, kLogical)), Assign(ValueRecord::Logical(false))},
        {Assign(ValueRecord::Object(kLoginChangeUserId, kPropVisible, kLogical)), Assign(ValueRecord::Logical(true))}};
    script.code = {kOpIfFalse, 0, 7, kOpStatement, 0, kOpStatement, 1};
    return CommandAction(script);
}

TemplateRecord PageTemplate(std::int16_t pageType, std::int16_t panelType, std::int32_t id, const QMCSize& size) {
    TemplateRecord t;
    t.pageType = pageType;
    t.id = id;
    t.size = size;
    t.panelIds = {1};
    PanelRecord panel;
    panel.type = panelType;
    panel.id = 1;
    panel.size = size;
    panel.colour = QMCColour(0, 0, 64);
    t.panels = {panel};
    return t;
}

void AddPassportPage(PageDataWriter& w, std::uint32_t pageId, std::uint32_t targetPage) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.displayBased = true;
    panel.extra = [targetPage](QMCOutArchive& out) {
        for (std::int32_t id : {kLoginChooserId, kLoginUserNameId, kLoginNameBoxId, kLoginAgeBoxId,
                                kLoginAddress1BoxId, kLoginAddress2BoxId, kLoginAddress3BoxId, kLoginPhotoId})
            out.WriteInt32(id);
        out.WriteUInt32(targetPage);
        out.WriteInt32(0);  // no photo variable
    };
    BitmapRecord backdrop;
    backdrop.common = Common(w, kLoginBackdropId, QMCRect(0, 0, kPanelWidth, kPanelHeight), 0, nullptr);
    backdrop.image = w.AddString("passport");
    BitmapRecord locked;
    locked.common = Common(w, kLoginPhotoLockedId, RectOf(kLoginPhotoCall), 0, nullptr);
    locked.common.visible = 0;
    locked.image = w.AddString("passphotolocked");
    panel.handlers = {HandlerRecord{KwEvt::on_open, {PhotoTakesClicks(false), ChangeUserShows()}}};
    panel.objects = {BitmapObject(backdrop),
                     BitmapObject(locked),
                     Button(w, kLoginChooserId, kLoginChooser, "chooser",
                            {OpenPageAction(kUserListPageId, 0), TakenNamesHintGoes()}),
                     Box(w, kLoginNameBoxId, kLoginNameBox),
                     Box(w, kLoginAgeBoxId, kLoginAgeBox),
                     Box(w, kLoginAddress1BoxId, kLoginAddressBoxes[0]),
                     Box(w, kLoginAddress2BoxId, kLoginAddressBoxes[1]),
                     Box(w, kLoginAddress3BoxId, kLoginAddressBoxes[2]),
                     Photo(w),
                     // The navigation action's commands 5 (new user) and 6 (log in).
                     Button(w, kLoginNewUserId, kLoginNewUser, "newuser",
                            {NavControlRecord(w, 5), PhotoTakesClicks(true), TakenNamesHint()}),
                     Button(w, kLoginLogInId, kLoginLogIn, "login", {LogInAction(w), ButtonsUncovered()}),
                     // <BACK: navigation command 23, back to the page the passport was opened from.
                     Button(w, kLoginBackId, kLoginBack, "passback", {NavControlRecord(w, 23)})};
    ButtonRecord changeUser;
    changeUser.common = Common(w, kLoginChangeUserId, RectOf(kLoginChangeUser), 2, "Hand");
    changeUser.common.visible = 0;
    changeUser.common.handlers = {
        HandlerRecord{KwEvt::on_click, {OpenPageAction(kUserListPageId, 0), TakenNamesHintGoes()}}};
    changeUser.up = w.AddString("passchangeup");
    changeUser.down = w.AddString("passchangedn");
    changeUser.disabled = w.AddString("passchangeup");
    changeUser.startDisabled = 1;
    panel.objects.push_back(ButtonObject(changeUser));
    BitmapRecord note;
    note.common = Common(w, kLoginNoteId, RectOf(kLoginNote), 2, nullptr);
    note.common.visible = 0;
    note.image = w.AddString("passnote");
    panel.objects.push_back(BitmapObject(note));
    // Under it (the note covers it), the line on taken names.
    BitmapRecord taken = note;
    taken.common.id = kLoginTakenNoteId;
    taken.common.zOrder = 1;
    taken.image = w.AddString("passtaken");
    panel.objects.push_back(BitmapObject(taken));
    // The strip under the card, bare, over the buttons while LOG IN leaves:
    // a button that stays disabled, so that it takes no click, shown or not
    // (a hidden picture there would take the clicks meant for the buttons).
    ButtonRecord cover;
    cover.common = Common(w, kLoginButtonsCoverId, RectOf(kLoginButtonStrip), 3, nullptr);
    cover.common.visible = 0;
    cover.up = cover.down = cover.disabled = w.AddString("passstrip");
    cover.startDisabled = 1;
    panel.objects.push_back(ButtonObject(cover));
    PageRecord page;
    page.templateId = kLoginTemplateId;
    page.name = w.AddString(kLoginFolder);
    page.panels = {PagePanelRecord{KwPanel::LoginPanel, panel}};
    if (!w.SetBlock(static_cast<std::int32_t>(pageId), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", pageId);
}

// A face on a coloured ground: skin, hair and shirt vary with n.
TitleBitmap PhotoPicture(int n) {
    const int w = kLoginPhoto.right - kLoginPhoto.left;
    const int h = kLoginPhoto.bottom - kLoginPhoto.top;
    TitleBitmap pic(w, h, CubeIndex(n % 3 + 2, (n / 3) % 3 + 3, 5 - n % 2));
    const std::uint8_t skins[] = {CubeIndex(5, 4, 3), CubeIndex(4, 3, 2), CubeIndex(3, 2, 1), CubeIndex(5, 4, 4)};
    const std::uint8_t hairs[] = {CubeIndex(1, 0, 0), CubeIndex(5, 4, 1), CubeIndex(0, 0, 0), CubeIndex(4, 1, 0),
                                  CubeIndex(2, 1, 0), CubeIndex(3, 3, 3)};
    const std::uint8_t skin = skins[n % 4];
    const std::uint8_t hair = hairs[(n / 4) % 6];
    const std::uint8_t shirt = CubeIndex((n * 2) % 6, (n * 5) % 6, (n * 3) % 6);
    const std::uint8_t ink = CubeIndex(0, 0, 0);
    pic.FillCircle(w / 2, h + 20, 55, shirt);                     // shoulders
    pic.FillRect(w / 2 - 10, 88, w / 2 + 10, 110, skin);          // neck
    const int longHair = n % 2;
    pic.FillCircle(w / 2, 58, 38, hair);                          // hair
    if (longHair != 0) pic.FillRect(w / 2 - 38, 58, w / 2 + 38, 104, hair);
    pic.FillCircle(w / 2, 66, 30, skin);                          // face
    pic.FillRect(w / 2 - 30, 30, w / 2 + 30, 44, hair);           // fringe
    pic.FillCircle(w / 2 - 11, 62, 4, ink);                       // eyes
    pic.FillCircle(w / 2 + 11, 62, 4, ink);
    pic.FillRect(w / 2 - 10, 80, w / 2 + 10, 83, CubeIndex(4, 0, 0));  // mouth
    pic.FrameRect(0, 0, w, h, 2, CubeIndex(1, 1, 1));
    return pic;
}

bool ButtonPictures(const std::string& dir, const char* name, const char* label, int width, int height,
                    std::uint8_t fill, std::uint8_t pressed) {
    bool ok = true;
    const std::pair<const char*, std::uint8_t> looks[] = {
        {"up", fill}, {"dn", pressed}, {"off", CubeIndex(3, 3, 3)}};
    for (const auto& [suffix, colour] : looks) {
        TitleBitmap pic(width, height, colour);
        pic.FrameRect(0, 0, width, height, 3, CubeIndex(5, 5, 5));
        pic.DrawText((width - TitleBitmap::TextWidth(label, 3)) / 2, (height - 21) / 2, label, 3, CubeIndex(5, 5, 5));
        ok = pic.Write(dir + "/" + name + suffix + ".dib") && ok;
    }
    return ok;
}

// A stamp pressed onto the passport's page: a ring that grows to its size
// with the word in it, and a thump.
AniFile StampAnimation(const std::string& word) {
    constexpr int kSize = 96;
    constexpr int kFrames = 8;
    constexpr std::uint32_t kRate = 11025;
    AniFile file;
    file.waveFormat = PcmWaveFormat(1, kRate, 8);
    file.prerollFactor1 = 1;
    file.prerollFactor2 = 1;
    file.preroll = {std::vector<std::uint8_t>(kRate / 10, 128)};
    const std::uint8_t ink = CubeIndex(4, 0, 1);
    for (int f = 1; f <= kFrames; ++f) {
        TitleBitmap pic(kSize, kSize, 255);
        const int radius = kSize / 2 * f / kFrames;
        pic.FillCircle(kSize / 2, kSize / 2, radius, ink);
        pic.FillCircle(kSize / 2, kSize / 2, radius * 5 / 6, 255);
        if (f == kFrames) pic.DrawText((kSize - TitleBitmap::TextWidth(word, 1)) / 2, kSize / 2 - 4, word, 1, ink);
        AniFrame frame;
        frame.left = static_cast<std::int16_t>(kLoginStamp.left);
        frame.top = static_cast<std::int16_t>(kLoginStamp.top);
        frame.right = static_cast<std::int16_t>(kLoginStamp.left + kSize);
        frame.bottom = static_cast<std::int16_t>(kLoginStamp.top + kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) frame.pixels.push_back(pic.At(x, y));
        // Silence, then a thump as the stamp lands.
        frame.sound.assign(kRate / 10, 128);
        if (f == kFrames)
            for (std::size_t i = 0; i < frame.sound.size(); ++i)
                frame.sound[i] = static_cast<std::uint8_t>(128 + ((i / 20) % 2 == 0 ? 60 : -60) * (frame.sound.size() - i) /
                                                                      frame.sound.size());
        file.frames.push_back(std::move(frame));
    }
    return file;
}

// A buzz (the form is not complete) or a falling pair of tones (the name is
// taken).
Samples PassportSound(bool twoTones) {
    constexpr std::uint32_t kRate = 11025;
    Samples samples;
    for (std::uint32_t i = 0; i < kRate / 2; ++i) {
        const std::uint32_t period = twoTones ? (i < kRate / 4 ? 20 : 28) : 90;
        samples.push_back(static_cast<std::int16_t>((i / (period / 2)) % 2 == 0 ? 6000 : -6000));
    }
    return samples;
}

}  // namespace

SpriteRecord FramesSprite(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* file,
                          std::int32_t frames) {
    SpriteRecord sprite;
    sprite.common.id = id;
    sprite.common.cursor = w.AddString("Arrow");
    sprite.common.zOrder = 3;
    sprite.common.style = 0x20;  // started with the page
    sprite.frames = frames;
    sprite.file = file;
    sprite.loadLast = static_cast<std::int16_t>(frames - 1);
    sprite.start = QMCPoint(at.left, at.top);
    sprite.boundary = RectOf(at);
    sprite.options = 0;
    sprite.atEnd = 1;  // frames wrap round
    sprite.runState = 1 | 2 | 16 | 64;
    return sprite;
}

PanelObjectRecord UserNameObject(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* picture) {
    EditBoxRecord box;
    box.common = Common(w, id, RectOf(at), 2, nullptr);
    box.unfocused = w.AddString(picture);
    return PanelObjectRecord{KwObj::UserName, [box](QMCOutArchive& out) {
                                 WriteEditBox(out, box);
                                 out.WriteInt32(1);
                             }};
}

PanelObjectRecord PictureEditBox(PageDataWriter& w, std::int32_t id, const SampleControl& at, const std::string& stem) {
    EditBoxRecord box;
    box.common = Common(w, id, RectOf(at), 2, "IBeam");
    box.focused = w.AddString(stem);
    box.unfocused = w.AddString(stem + "off");
    box.disabled = w.AddString(stem + "dis");
    return EditBoxObject(box);
}

void AddUserListPopup(PageDataWriter& w, std::uint32_t pageId, std::int32_t templateId, const char* picture,
                      const LoginControl& popup, const LoginControl& list, std::uint32_t mode) {
    const int width = popup.right - popup.left;
    const int height = popup.bottom - popup.top;
    PanelInstanceRecord panel;
    panel.id = 1;
    BitmapRecord backdrop;
    backdrop.common = Common(w, 1, QMCRect(0, 0, width, height), 0, nullptr);
    backdrop.image = w.AddString(picture);
    // The names, with a scroll bar at the list's right that reaches those
    // below the rows it shows.
    const LoginControl bar{list.right - kUserListBarWidth, list.top, list.right, list.bottom};
    CollageRecord names;
    names.common = Common(w, 2, QMCRect(list.left, list.top, bar.left - 2, list.bottom), 1, "Hand");
    names.background = QMCColour(255, 255, 224);
    names.dataSource = "UserData";
    names.sourceFields = [mode](QMCOutArchive& out) {
        out.WriteInt32(kSampleListTextStyle);
        out.WriteUInt32(mode);
        out.WriteString("");
        out.WriteString("");
        out.WriteUInt32(static_cast<std::uint32_t>(-2));  // opens no page
    };
    HotspotRecord close;
    close.common = Common(w, 3, QMCRect(width - 40, 0, width, 40), 2, "Hand");
    close.common.handlers = {HandlerRecord{KwEvt::on_click, {ClosePageAction(pageId)}}};
    CollageButtonRecord ok;
    ok.button.common = Common(w, 6, RectOf(kUserListOk), 1, "Hand");
    ok.button.up = w.AddString("userokup");
    ok.button.down = w.AddString("userokdn");
    GroupCollageRecord group;
    group.common = Common(w, 4, QMCRect(list.left, list.top, bar.left - 2, list.bottom), 2, nullptr);
    group.collage = 2;
    group.scrollBar = 5;
    group.buttons = {6};
    panel.objects = {BitmapObject(backdrop), CollageObject(names), SampleListScrollBar(w, 5, bar),
                     CollageButtonObject(ok), GroupCollageObject(group), HotspotObject(close)};
    PageRecord page;
    page.pageType = KwPage::POPUP_PAGE;
    page.templateId = templateId;
    page.name = w.AddString(picture);
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    if (!w.SetBlock(static_cast<std::int32_t>(pageId), [page](QMCOutArchive& out) { WritePage(out, page); }))
        std::fprintf(stderr, "sample title: block %u is taken\n", pageId);
}

void AddSampleAtlasLogin(PageDataWriter& w) {
    w.templates.push_back(PageTemplate(KwPage::BASE_PAGE, KwPanel::LoginPanel, kLoginTemplateId,
                                       QMCSize(kPanelWidth, kPanelHeight)));
    TemplateRecord popup = PageTemplate(KwPage::POPUP_PAGE, KwPanel::Display, kUserListTemplateId,
                                        QMCSize(kUserListPopup.right - kUserListPopup.left,
                                                kUserListPopup.bottom - kUserListPopup.top));
    popup.anchorFlag = 1;
    popup.anchorTemplateId = kLoginTemplateId;
    popup.anchorPanelId = 1;
    popup.positionFlag = 1;
    popup.position = QMCPoint(kUserListPopup.left, kUserListPopup.top);
    popup.singleInstance = 1;
    w.templates.push_back(popup);
    AddPassportPage(w, kLoginPageId, kLoginTargetPageId);
    AddPassportPage(w, kLoginBackPageId, kLoginBackTargetPageId);
    AddUserListPopup(w, kUserListPageId, kUserListTemplateId, "userlist", kUserListPopup, kUserList,
                     kUserDataPickForLogIn);
    w.startPageIds.push_back(kLoginPageId);
}

bool WriteSampleAtlasLoginPictures(const std::string& dir) {
    const std::uint8_t cover = CubeIndex(0, 0, 2);
    const std::uint8_t paper = CubeIndex(5, 5, 4);
    const std::uint8_t line = CubeIndex(4, 4, 5);
    const std::uint8_t ink = CubeIndex(1, 1, 2);
    const std::uint8_t gold = CubeIndex(5, 4, 1);
    bool ok = true;

    // The open passport: a dark cover round a cream page with fine lines,
    // the title, the labels of the fields and the photo frame.
    TitleBitmap pass(kPanelWidth, kPanelHeight, cover);
    pass.FillRect(20, 20, kPanelWidth - 20, 360, paper);
    for (int y = 24; y < 356; y += 6) pass.FillRect(24, y, kPanelWidth - 24, y + 1, line);
    pass.FillRect(kPanelWidth / 2 - 1, 20, kPanelWidth / 2 + 1, 30, cover);
    pass.FrameRect(20, 20, kPanelWidth - 20, 360, 3, gold);
    pass.DrawText((kPanelWidth - TitleBitmap::TextWidth("PASSPORT", 5)) / 2, 28, "PASSPORT", 5, ink);
    pass.DrawText(40, kLoginNameBox.top + 6, "NAME", 2, ink);
    pass.DrawText(40, kLoginAgeBox.top + 6, "AGE", 2, ink);
    pass.DrawText(40, kLoginAddressBoxes[0].top + 6, "ADDRESS", 2, ink);
    const LoginControl& p = kLoginPhoto;
    pass.FillRect(p.left - 8, p.top - 8, p.right + 8, p.bottom + 8, CubeIndex(4, 4, 4));
    pass.FrameRect(p.left - 8, p.top - 8, p.right + 8, p.bottom + 8, 2, ink);
    pass.DrawText(p.left + 4, p.bottom + 14, "PHOTO", 2, ink);
    // The lined page where the call to click the photo stands, without it.
    const LoginControl& call = kLoginPhotoCall;
    TitleBitmap locked(call.right - call.left, call.bottom - call.top);
    for (int y = 0; y < locked.Height(); ++y)
        for (int x = 0; x < locked.Width(); ++x) locked.Set(x, y, pass.At(call.left + x, call.top + y));
    ok = locked.Write(dir + "/passphotolocked.dib") && ok;
    pass.DrawText(p.left - 10, p.bottom + 36, "CLICK TO CHANGE", 1, ink);
    // The machine-readable strip at the foot of the page.
    for (int row = 0; row < 2; ++row)
        pass.DrawText(40, 326 + row * 14, row == 0 ? "P<ATLAS<<<<<<<<<<<<<<<<<<<<<<<<<<<" : "0000000<0<<<<<<<<<<<<<<<<<<<<<<<<<",
                      1, ink);
    ok = pass.Write(dir + "/passport.dib") && ok;
    // The strip under the card, bare.
    const LoginControl& strip = kLoginButtonStrip;
    TitleBitmap bare(strip.right - strip.left, strip.bottom - strip.top);
    for (int y = 0; y < bare.Height(); ++y)
        for (int x = 0; x < bare.Width(); ++x) bare.Set(x, y, pass.At(strip.left + x, strip.top + y));
    ok = bare.Write(dir + "/passstrip.dib") && ok;

    // The note LOG IN shows on a form it does not take.
    const LoginControl& n = kLoginNote;
    TitleBitmap note(n.right - n.left, n.bottom - n.top, CubeIndex(4, 0, 0));
    const char* const noteLines[2] = {"TYPE YOUR NAME, YOUR AGE IN FIGURES", "AND AT LEAST ONE ADDRESS LINE"};
    for (int line = 0; line < 2; ++line) {
        const int x = (note.Width() - TitleBitmap::TextWidth(noteLines[line], 2)) / 2;
        note.DrawText(x, 2 + line * 16, noteLines[line], 2, CubeIndex(5, 5, 5));
    }
    ok = note.Write(dir + "/passnote.dib") && ok;
    // And the line on a new user's form: the names in USERS are taken.
    TitleBitmap taken(n.right - n.left, n.bottom - n.top, CubeIndex(0, 1, 3));
    const char* const takenLines[2] = {"A NEW USER NEEDS A NEW NAME:", "THE NAMES OF THE USERS ARE TAKEN"};
    for (int line = 0; line < 2; ++line) {
        const int x = (taken.Width() - TitleBitmap::TextWidth(takenLines[line], 2)) / 2;
        taken.DrawText(x, 2 + line * 16, takenLines[line], 2, CubeIndex(5, 5, 5));
    }
    ok = taken.Write(dir + "/passtaken.dib") && ok;

    // The boxes: white with a frame where they take typing, the frame bold
    // with the caret in the box; locked, each is the page under it.
    const int bw = kLoginNameBox.right - kLoginNameBox.left;
    const int bh = kLoginNameBox.bottom - kLoginNameBox.top;
    const std::pair<const char*, int> boxes[] = {{"passbox", 3}, {"passboxoff", 1}};
    for (const auto& [name, frame] : boxes) {
        TitleBitmap box(bw, bh, CubeIndex(5, 5, 5));
        box.FrameRect(0, 0, bw, bh, frame, frame > 1 ? CubeIndex(0, 2, 5) : CubeIndex(2, 2, 3));
        ok = box.Write(dir + "/" + name + ".dib") && ok;
    }
    for (const auto& [id, at] : kLoginBoxes) {
        TitleBitmap locked(at.right - at.left, at.bottom - at.top);
        for (int y = 0; y < locked.Height(); ++y)
            for (int x = 0; x < locked.Width(); ++x) locked.Set(x, y, pass.At(at.left + x, at.top + y));
        ok = locked.Write(dir + "/" + LockedBoxPicture(id) + ".dib") && ok;
    }

    char file[32];
    for (int n = 1; n <= kLoginPhotoCount; ++n) {
        std::snprintf(file, sizeof file, "/photo%04d.dib", n);
        ok = PhotoPicture(n).Write(dir + file) && ok;
    }

    ok = ButtonPictures(dir, "chooser", "USERS", 160, 50, CubeIndex(0, 3, 5), CubeIndex(0, 1, 3)) && ok;
    {
        const LoginControl& c = kLoginChangeUser;
        const int width = c.right - c.left;
        const int height = c.bottom - c.top;
        const std::pair<const char*, std::uint8_t> looks[] = {{"up", CubeIndex(0, 3, 5)}, {"dn", CubeIndex(0, 1, 3)}};
        for (const auto& [suffix, colour] : looks) {
            TitleBitmap pic(width, height, colour);
            pic.FrameRect(0, 0, width, height, 2, CubeIndex(5, 5, 5));
            pic.DrawText((width - TitleBitmap::TextWidth("CHANGE USER", 2)) / 2, (height - 14) / 2, "CHANGE USER", 2,
                         CubeIndex(5, 5, 5));
            ok = pic.Write(dir + "/passchange" + suffix + ".dib") && ok;
        }
    }
    // The lists' OK (the passport's and the postcards' pop-ups).
    ok = ButtonPictures(dir, "userok", "OK", kUserListOk.right - kUserListOk.left, kUserListOk.bottom - kUserListOk.top,
                        CubeIndex(0, 4, 0), CubeIndex(0, 2, 0)) && ok;
    ok = ButtonPictures(dir, "newuser", "NEW USER", 160, 50, CubeIndex(4, 2, 0), CubeIndex(2, 1, 0)) && ok;
    ok = ButtonPictures(dir, "login", "LOG IN", 160, 50, CubeIndex(0, 4, 0), CubeIndex(0, 2, 0)) && ok;
    ok = ButtonPictures(dir, "passback", "<BACK", kLoginBack.right - kLoginBack.left, kLoginBack.bottom - kLoginBack.top,
                        CubeIndex(4, 0, 0), CubeIndex(2, 0, 0)) && ok;

    // The pop-up: a card with its title and an X.
    const int width = kUserListPopup.right - kUserListPopup.left;
    const int height = kUserListPopup.bottom - kUserListPopup.top;
    TitleBitmap card(width, height, CubeIndex(1, 2, 4));
    card.FrameRect(0, 0, width, height, 3, CubeIndex(5, 5, 5));
    card.DrawText(20, 16, "CHOOSE A USER", 2, CubeIndex(5, 5, 5));
    card.DrawText(20, 36, kUserListCall, 2, CubeIndex(5, 5, 5));
    card.DrawText(width - 28, 14, "X", 2, CubeIndex(5, 5, 5));
    card.FrameRect(kUserList.left - 4, kUserList.top - 4, kUserList.right + 4, kUserList.bottom + 4, 2,
                   CubeIndex(5, 5, 5));
    ok = card.Write(dir + "/userlist.dib") && ok;

    // The page's own sounds and animations, in its folder.
    const std::string folder = dir + "/login";
    std::error_code ec;  // a folder not made shows as the failure of its first file
    std::filesystem::create_directories(folder, ec);
    ok = WriteBytes(folder + "/passpt2n.wav", PcmWaveFile(1, 11025, 16, PassportSound(false))) && ok;
    ok = WriteBytes(folder + "/passpt5n.wav", PcmWaveFile(1, 11025, 16, PassportSound(true))) && ok;
    const std::pair<const char*, const char*> stamps[] = {
        {"login1a", "WELCOME"}, {"login2a", "HELLO"}, {"login3a", "WHO ARE YOU"}};
    for (const auto& [name, word] : stamps) ok = WriteAniFile(StampAnimation(word), folder + "/" + name + ".ani") && ok;
    return ok;
}

}  // namespace pwtools
