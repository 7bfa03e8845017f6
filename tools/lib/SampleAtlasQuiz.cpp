/*
 * Builds the atlas's flag quiz page, its win page and the flag list page into a PageDataWriter,
 * and draws the pictures and sounds those pages name. AddSampleAtlasQuiz adds both templates and
 * then the pages. The quiz page holds a question picture, three answer pictures with hotspots, a
 * flag sprite, the quiz object, a hidden wrong-answer note and three hidden level badges. Scripts
 * on the answer hotspots, on the page's opening and on PLAY AGAIN read and write the quiz's score
 * property and the title's quiz score and level variables. WriteSampleAtlasQuizFiles writes every
 * file under the data directory, using the same names and numbering the pages use.
 */
#include "tools/lib/SampleAtlasQuiz.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/WaveWriter.h"

namespace pwtools {

namespace {

// The quiz's client area is the whole page area; every background and the flag sprite's boundary
// are sized to it.
constexpr int kClientWidth = kPageAreaWidth;
constexpr int kClientHeight = kPageAreaHeight;
constexpr std::uint32_t kBedroomPageId = 201;
constexpr std::uint32_t kPlacePageId = kAtlasPlacePageId;
// These ids must match the objects AddQuizPage creates, because the quiz object writes
// kQuestionId, 12 to 14 and kFlagSpriteId as references to them.
constexpr std::int32_t kQuizId = 10;
constexpr std::int32_t kQuestionId = 11;
constexpr std::int32_t kFlagSpriteId = 15;
constexpr std::int32_t kPropQuizAnswer = 113;
constexpr std::int32_t kPropQuizScore = 116;
constexpr std::int32_t kPropVisible = 30;
constexpr std::int32_t kWrongNoteId = 40;
constexpr std::int32_t kFirstLevelBadgeId = 41;  // 41, 42, 43: levels 1 to 3
constexpr std::int32_t kTopLevel = 3;
// kOpIfFalse and kOpStatement are codes of a script's code list, each followed by an index.
// kOpEqual to kOpAdd are operators inside expression tokens, so kOpIfFalse and kOpLess can both be
// 2.
constexpr std::int32_t kOpIfFalse = 2;
constexpr std::int32_t kOpStatement = 4;
constexpr std::int32_t kTokOperand = 18;
constexpr std::int32_t kOpEqual = 1;
constexpr std::int32_t kOpLess = 2;
constexpr std::int32_t kOpLessEqual = 5;
constexpr std::int32_t kOpAdd = 7;
// The page's name without its first character starts the quiz's sound names.
constexpr const char* kQuizPageName = "\\quiz\\";
// Under this folder, TOQU holds one tone for each question and TOAN one tone for each answer.
constexpr const char* kQuizSoundFolder = "quiz";

// Keeps the four edges unchanged, so page coordinates pass straight into records.
QMCRect RectOf(const SampleControl& c) { return QMCRect(c.left, c.top, c.right, c.bottom); }

// CubeIndex takes three colour levels; this file uses levels from 0 to 5.
std::uint8_t White() { return CubeIndex(5, 5, 5); }
std::uint8_t Ink() { return CubeIndex(0, 0, 1); }

// A bitmap object with no cursor whose picture is named through the writer's string table. The
// wrong note and the level badges pass visible false so that scripts can show them later.
PanelObjectRecord Picture(PageDataWriter& w, std::int32_t id, const QMCRect& rect, const std::string& name,
                          std::int32_t z, bool visible = true) {
    BitmapRecord picture;
    picture.common = Common(w, id, rect, z, nullptr);
    picture.common.visible = visible ? 1 : 0;
    picture.image = w.AddString(name);
    return BitmapObject(picture);
}

// A hotspot at z 5 with the Hand cursor whose click handler holds the given actions in the order
// passed. The win page relies on that order when it raises the level before it changes page.
PanelObjectRecord Link(PageDataWriter& w, std::int32_t id, const SampleControl& box,
                       std::vector<ActionRecord> actions) {
    HotspotRecord link;
    link.common = Common(w, id, RectOf(box), 5, "Hand");
    link.common.handlers = {HandlerRecord{KwEvt::on_click, std::move(actions)}};
    return HotspotObject(link);
}

// Two operands and the operator between them.
ExpressionRecord Binary(const ValueRecord& a, const ValueRecord& b, std::int32_t op) {
    ExpressionRecord e;
    e.tokens = {kTokOperand, kTokOperand, op};
    e.operands = {a, b};
    return e;
}

// Property 116 of the quiz object is read as its score, and property 30 of any object as its
// visibility.
ValueRecord QuizScore() { return ValueRecord::Object(kQuizId, kPropQuizScore, 1); }
ValueRecord Visible(std::int32_t id) { return ValueRecord::Object(id, kPropVisible, 2); }

// A click on answer flag p tells the quiz (its number property 113 = p).
// An answer that raised no point was wrong: the note over the page's line
// shows until a right one, so that a wrong answer shows when no sound
// plays its buzz.
ActionRecord Answer(int position) {
    ScriptRecord script;
    // Saving the score after setting the answer would compare the new score with itself and always
    // show the note.
    script.code = {kOpStatement, 0, kOpStatement, 1, kOpStatement, 2};
    script.assignments = {
        {ExpressionRecord::Of(ValueRecord::Variable(kSampleQuizScoreVariable, 1)), ExpressionRecord::Of(QuizScore())},
        {ExpressionRecord::Of(ValueRecord::Object(kQuizId, kPropQuizAnswer, 1)),
         ExpressionRecord::Of(ValueRecord::Number(position))},
        {ExpressionRecord::Of(Visible(kWrongNoteId)),
         Binary(QuizScore(), ValueRecord::Variable(kSampleQuizScoreVariable, 1), kOpLessEqual)}};
    return CommandAction(script);
}

// The level badge of the player's level shows, the others not.
ActionRecord ShowLevel() {
    ScriptRecord script;
    for (std::int32_t level = 1; level <= kTopLevel; ++level) {
        // Statement n-1 refers to the assignment pushed for level n, so the code and the
        // assignment lists must grow together.
        script.code.insert(script.code.end(), {kOpStatement, level - 1});
        script.assignments.push_back(
            {ExpressionRecord::Of(Visible(kFirstLevelBadgeId + level - 1)),
             Binary(ValueRecord::Variable(kSampleQuizLevelVariable, 1), ValueRecord::Number(level), kOpEqual)});
    }
    return CommandAction(script);
}

// PLAY AGAIN after a win: the next level, up to the top one.
ActionRecord NextLevel() {
    ScriptRecord script;
    script.conditions = {ConditionRecord{
        1, Binary(ValueRecord::Variable(kSampleQuizLevelVariable, 1), ValueRecord::Number(kTopLevel), kOpLess)}};
    script.assignments = {
        {ExpressionRecord::Of(ValueRecord::Variable(kSampleQuizLevelVariable, 1)),
         Binary(ValueRecord::Variable(kSampleQuizLevelVariable, 1), ValueRecord::Number(1), kOpAdd)}};
    // If condition 0 is false, control jumps to 5, which is the code's length and so lies past the
    // one assignment; otherwise statement 0 adds 1 to the level.
    script.code = {kOpIfFalse, 0, 5, kOpStatement, 0};
    return CommandAction(script);
}

// The win page's STICKER: the four stickers of the level just won (the
// level goes up only with PLAY AGAIN).
PanelObjectRecord LevelStickers(PageDataWriter& w) {
    std::vector<AtlasStickerSet> sets;
    for (std::int32_t level = 1; level <= kTopLevel; ++level) {
        AtlasStickerSet set;
        set.when = Binary(ValueRecord::Variable(kSampleQuizLevelVariable, 1), ValueRecord::Number(level), kOpEqual);
        for (std::int32_t i = 0; i < kQuizStickersPerLevel; ++i)
            set.stickers.push_back(kQuizLevelStickers + (level - 1) * kQuizStickersPerLevel + i);
        // The book's second page (where they all are) under its other id.
        set.thenPage = kAtlasStickerTurnedPageId;
        sets.push_back(std::move(set));
    }
    return AtlasStickerSetButton(w, 4, kQuizStickerBox, std::move(sets));
}

// The answer numbers: group g (1..9) holds g001..g003.
std::int32_t AnswerNumber(int group, int item) { return group * 1000 + item; }

// Question q (1..30) asks for the flag of answer ((q - 1) % 27): groups in
// turn, then the next item of each group; levels by tens.
std::int32_t QuestionAnswer(int q) {
    const int n = (q - 1) % (kQuizGroupCount * kQuizGroupSize);
    return AnswerNumber(n % kQuizGroupCount + 1, n / kQuizGroupCount + 1);
}

// The quiz object sits on a 1 by 1 rect with no cursor. The archive layout below is a fixed order
// of fields, so any change must keep each field's position and width.
PanelObjectRecord Quiz(PageDataWriter& w) {
    const DisplayObjectRecord common = Common(w, kQuizId, QMCRect(0, 0, 1, 1), 0, nullptr);
    return PanelObjectRecord{KwObj::FlyTheFlag, [common](QMCOutArchive& out) {
                                 WriteDisplayObject(out, common);
                                 out.WriteInt32(kQuestionId);
                                 // These are the answer pictures' ids, 11 + p for p = 1 to 3 in
                                 // AddQuizPage.
                                 for (std::int32_t id : {12, 13, 14}) out.WriteInt32(id);
                                 out.WriteInt32(kFlagSpriteId);
                                 // Ten group sizes are always written: slot 0 and any slot past
                                 // kQuizGroupCount get 0, and slots 1 to kQuizGroupCount get
                                 // kQuizGroupSize.
                                 for (int g = 0; g < 10; ++g) {
                                     out.WriteInt32(g >= 1 && g <= kQuizGroupCount ? kQuizGroupSize : 0);
                                 }
                                 // Each question writes its number, its answer, its level and this
                                 // page's id. Levels come from 1 + (q - 1) / 10: q 1 to 10 is
                                 // level 1, 11 to 20 level 2, 21 to 30 level 3. Answers up to 9003
                                 // fit in the int16.
                                 out.WriteInt16(kQuizQuestionCount);
                                 for (int q = 1; q <= kQuizQuestionCount; ++q) {
                                     out.WriteInt16(static_cast<std::int16_t>(q));
                                     out.WriteInt16(static_cast<std::int16_t>(QuestionAnswer(q)));
                                     out.WriteInt16(static_cast<std::int16_t>(1 + (q - 1) / 10));
                                     out.WriteUInt32(kAtlasQuizPageId);
                                 }
                                 // After the question list comes the id of the win page.
                                 out.WriteUInt32(kAtlasQuizWinPageId);
                             }};
}

// Its two frames come from the files qflag0001 and qflag0002. The sprite starts with its foot at
// kQuizFlagBottom, on the lowest step drawn beside the pole, and may move anywhere in the client
// area.
PanelObjectRecord FlagSprite(PageDataWriter& w) {
    SpriteRecord flag;
    flag.common.id = kFlagSpriteId;
    flag.common.cursor = w.AddString("Arrow");
    flag.common.style = 0x20;  // started with the page
    flag.common.zOrder = 4;
    flag.frames = 2;
    flag.file = "qflag";
    flag.start = QMCPoint(kQuizFlagLeft, kQuizFlagBottom - kQuizFlagHeight);
    flag.boundary = QMCRect(0, 0, kClientWidth, kClientHeight);
    flag.options = 0;
    flag.runState = 1 | 2 | 16 | 64;
    return SpriteObject(flag);
}

// The question picture starts on qdib0000, the READY card, and the answers start on adib0000, a
// blank card. Both files are written as index 0 by WriteSampleAtlasQuizFiles. The answer hotspots
// take ids 21 to 23.
void AddQuizPage(PageDataWriter& w) {
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects.push_back(Picture(w, 1, QMCRect(0, 0, kClientWidth, kClientHeight), "quizback", 0));
    panel.objects.push_back(Picture(w, kQuestionId, RectOf(kQuizQuestion), "TOQU\\qdib0000", 1));
    for (int p = 1; p <= 3; ++p) {
        panel.objects.push_back(Picture(w, 11 + p, RectOf(QuizAnswerRect(p)), "TOAN\\adib0000", 1));
        panel.objects.push_back(Link(w, 20 + p, QuizAnswerRect(p), {Answer(p)}));
    }
    panel.objects.push_back(FlagSprite(w));
    panel.objects.push_back(Link(w, 30, kQuizBackBox, {ChangePageAction(kBedroomPageId, 2)}));
    panel.objects.push_back(Quiz(w));
    // The note and badges start hidden; only the Answer and ShowLevel scripts make them visible.
    panel.objects.push_back(Picture(w, kWrongNoteId, RectOf(kQuizWrongNote), "qwrong", 2, false));
    for (int level = 1; level <= kTopLevel; ++level)
        panel.objects.push_back(Picture(w, kFirstLevelBadgeId + level - 1, RectOf(kQuizLevelBadge),
                                        "qlevel" + std::to_string(level), 2, false));
    panel.handlers = {HandlerRecord{KwEvt::on_open, {ShowLevel()}}};
    PageRecord page;
    page.templateId = kAtlasQuizTemplate;
    page.name = w.AddString(kQuizPageName);
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    // The lambda copies the page, so the block can be written after this function returns.
    w.SetBlock(static_cast<std::int32_t>(kAtlasQuizPageId), [page](QMCOutArchive& out) { WritePage(out, page); });

    // The win page reuses the quiz template and the same BEDROOM box, and adds PLAY AGAIN and the
    // level's stickers.
    PanelInstanceRecord win;
    win.id = 1;
    win.objects = {Picture(w, 1, QMCRect(0, 0, kClientWidth, kClientHeight), "quizwin", 0),
                   Link(w, 2, kQuizBackBox, {ChangePageAction(kBedroomPageId, 2)}),
                   // The level goes up first, then the quiz opens at it.
                   Link(w, 3, kQuizAgainBox, {NextLevel(), ChangePageAction(kAtlasQuizPageId, 2)}),
                   LevelStickers(w)};
    PageRecord winPage;
    winPage.templateId = kAtlasQuizTemplate;
    winPage.name = w.AddString("quizwin");
    winPage.panels = {PagePanelRecord{KwPanel::Display, win}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasQuizWinPageId),
               [winPage](QMCOutArchive& out) { WritePage(out, winPage); });
}

// n counts from 0, so flag 0 is flag01. The same names are listed in the collage and used for the
// FLAGS files.
std::string FlagName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "flag%02d", n + 1);
    return name;
}

// The collage's fields are: the flag count; for each flag its name, three page ids and a 1 only
// for the flag that can be chosen; then two int16 values; then the highlight picture, the picture
// folder and the sound.
void AddFlagListPage(PageDataWriter& w) {
    CollageRecord list;
    list.common = Common(w, 20, RectOf(kFlagList), 2, "Hand");
    list.background = QMCColour(255, 255, 204);
    list.dataSource = "FlagData";
    list.listStyle = "FourColumns";
    list.sourceFields = [](QMCOutArchive& out) {
        auto text = [&out](const std::string& s) {
            out.WriteInt16(static_cast<std::int16_t>(s.size()));
            out.Write(s.data(), static_cast<std::int32_t>(s.size()));
        };
        out.WriteInt32(kFlagCount);
        // The first flag is Riverton's: it leads to the place, whose facts
        // side shows (the flag list turns the places switch to the facts).
        // The page opened on arrival is the facts side itself, open
        // already: the places page belongs with the switch's other side.
        // The atlas has no place of the other countries: their flags
        // cannot be chosen.
        for (int n = 0; n < kFlagCount; ++n) {
            text(FlagName(n));
            out.WriteUInt32(kPlacePageId).WriteUInt32(kAtlasPlaceFactsPageId).WriteUInt32(kAtlasPlaceFactsPageId);
            // Only kFlagPlace writes 1, so every other entry still carries the place's pages but
            // is marked 0.
            out.WriteInt16(n == kFlagPlace ? 1 : 0);
        }
        out.WriteInt16(0).WriteInt16(kFlagRowHeight - 1);
        text("flaghi");
        text("FLAGS\\");
        text("\\chime");
    };
    PanelInstanceRecord panel;
    panel.id = 1;
    panel.objects = {Picture(w, 1, QMCRect(0, 0, kClientWidth, kClientHeight), "flaglist", 0), CollageObject(list),
                     Link(w, 30, kQuizBackBox, {ChangePageAction(kBedroomPageId, 2)})};
    PageRecord page;
    page.templateId = kAtlasFlagListTemplate;
    page.name = w.AddString("flaglist");
    page.panels = {PagePanelRecord{KwPanel::Display, panel}};
    w.SetBlock(static_cast<std::int32_t>(kAtlasFlagListPageId), [page](QMCOutArchive& out) { WritePage(out, page); });
}

// ---- pictures --------------------------------------------------------------------------------

// Flag n's look: stripes across or down in two or three colours, and
// sometimes a disc; the same n always gives the same flag, and no two n of
// the atlas's countries (4..30) the same look.
void DrawFlag(TitleBitmap& b, int left, int top, int width, int height, int n) {
    const std::array<std::uint8_t, 8> colours = {CubeIndex(5, 0, 0), CubeIndex(0, 1, 4), White(),
                                                 CubeIndex(0, 3, 1), CubeIndex(5, 4, 0), CubeIndex(0, 0, 0),
                                                 CubeIndex(0, 3, 5), CubeIndex(4, 0, 2)};
    const int stripes = 2 + n % 2;
    const bool down = (n / 2) % 2 == 1;
    for (int s = 0; s < stripes; ++s) {
        // The step between stripe colours is 5 for n below 8 and grows by 2 for each further 8 of
        // n, so neighbouring looks do not repeat the same colour sequence.
        const std::uint8_t c = colours[static_cast<std::size_t>((n * 3 + s * (5 + 2 * (n / 8))) % 8)];
        if (down) {
            b.FillRect(left + s * width / stripes, top, left + (s + 1) * width / stripes, top + height, c);
        } else {
            b.FillRect(left, top + s * height / stripes, left + width, top + (s + 1) * height / stripes, c);
        }
    }
    // The disc's radius is a fifth of the height. The block covers the top-left third of the width
    // and half of the height, and the frame is drawn last so it edges every flag.
    if (n % 3 == 0) b.FillCircle(left + width / 2, top + height / 2, height / 5, colours[(n + 4) % 8]);
    if (n % 4 == 1) b.FillRect(left, top, left + width / 3, top + height / 2, colours[(n + 1) % 8]);
    b.FrameRect(left, top, left + width, top + height, 1, Ink());
}

// The look of a country's flag, the same in the quiz and the list.
int FlagLook(std::int32_t answer) { return (answer / 1000) * 3 + answer % 1000; }

// The countries' names, one for each answer flag.
std::string CountryName(std::int32_t answer) {
    static const char* const first[] = {"NOR", "SAL", "VER", "KAL", "MAR", "TOR", "BEL", "ORA", "DUN"};
    static const char* const last[] = {"LAND", "ANIA", "OVIA"};
    const int group = answer / 1000;
    const int item = answer % 1000;
    return std::string(first[group - 1]) + last[item - 1];
}

// q 0 is the READY card that the page opens on; every other q names the country of
// QuestionAnswer(q) in red.
TitleBitmap QuestionCard(int q) {
    const int width = kQuizQuestion.right - kQuizQuestion.left;
    const int height = kQuizQuestion.bottom - kQuizQuestion.top;
    TitleBitmap b(width, height, CubeIndex(5, 5, 4));
    b.FrameRect(0, 0, width, height, 3, Ink());
    if (q == 0) {
        b.DrawText(20, 50, "READY", 4, Ink());
        return b;
    }
    b.DrawText(16, 14, "WHICH IS THE FLAG OF", 2, Ink());
    b.DrawText(16, 50, CountryName(QuestionAnswer(q)), 5, CubeIndex(4, 0, 0));
    return b;
}

// The player's level, on a gold plate where the win page has PLAY AGAIN.
TitleBitmap LevelBadge(int level) {
    const SampleControl& c = kQuizLevelBadge;
    TitleBitmap b(c.right - c.left, c.bottom - c.top, CubeIndex(5, 4, 1));
    const std::string text = "LEVEL " + std::to_string(level);
    b.DrawText((b.Width() - TitleBitmap::TextWidth(text, 3)) / 2, (b.Height() - 21) / 2, text, 3, Ink());
    return b;
}

// What a wrong answer shows over the line that asks for the right flag.
TitleBitmap WrongNote() {
    const SampleControl& c = kQuizWrongNote;
    TitleBitmap b(c.right - c.left, c.bottom - c.top, CubeIndex(4, 0, 0));
    b.FrameRect(0, 0, b.Width(), b.Height(), 2, White());
    const char* text = "NOT THAT ONE - TRY AGAIN";
    b.DrawText((b.Width() - TitleBitmap::TextWidth(text, 2)) / 2, (b.Height() - 14) / 2, text, 2, White());
    return b;
}

// Answer 0 draws only the cream card, which is the picture the answers show before the first
// question.
TitleBitmap AnswerFlag(std::int32_t answer) {
    TitleBitmap b(kQuizAnswerWidth, kQuizAnswerHeight, CubeIndex(5, 5, 4));
    if (answer != 0) DrawFlag(b, 0, 0, kQuizAnswerWidth, kQuizAnswerHeight, FlagLook(answer));
    return b;
}

// One drawing serves both pages. The pole rises 280 rows above kQuizFlagBottom, which is ten steps
// of 28. The 11 marks run from step 0 to step 10, and steps 0, 5 and 10 are numbered. When won,
// the flag is drawn at the top step.
TitleBitmap QuizBackground(bool won) {
    TitleBitmap b(kClientWidth, kClientHeight, CubeIndex(2, 4, 5));
    for (int band = 0; band < 5; ++band)
        b.FillRect(0, band * 40, kClientWidth, band * 40 + 40, CubeIndex(band / 2, 3 + band / 3, 5));
    b.FillCircle(590, 90, 22, CubeIndex(5, 5, 1));  // the sun, below BEDROOM
    b.FillRect(0, 390, kClientWidth, kClientHeight, CubeIndex(1, 3, 0));
    // The pole and its base.
    b.FillRect(kQuizFlagLeft - 6, kQuizFlagBottom - 28 * 10 - 4, kQuizFlagLeft, 430, CubeIndex(3, 3, 3));
    b.FillCircle(kQuizFlagLeft - 3, kQuizFlagBottom - 28 * 10 - 6, 6, CubeIndex(5, 4, 0));
    b.FillRect(kQuizFlagLeft - 26, 424, kQuizFlagLeft + 20, 436, CubeIndex(2, 1, 0));
    // The ten steps beside the pole.
    for (int s = 0; s <= 10; ++s) {
        const int y = kQuizFlagBottom - 28 * s;
        b.FillRect(kQuizFlagLeft - 20, y, kQuizFlagLeft - 8, y + 2, White());
        if (s % 5 == 0) b.DrawText(kQuizFlagLeft - 50, y - 6, std::to_string(s), 2, Ink());
    }
    b.DrawText(24, 16, won ? "YOU WIN" : "FLY THE FLAG", 5, Ink());
    // Draws a filled, framed button with its label centred on the control, so the drawn button
    // matches the hotspot that uses the same box.
    auto box = [&b](const SampleControl& c, const char* label) {
        b.FillRect(c.left, c.top, c.right, c.bottom, CubeIndex(0, 1, 3));
        b.FrameRect(c.left, c.top, c.right, c.bottom, 2, White());
        b.DrawText(c.CentreX() - TitleBitmap::TextWidth(label, 2) / 2, c.CentreY() - 7, label, 2, White());
    };
    box(kQuizBackBox, "BEDROOM");
    if (won) {
        DrawFlag(b, kQuizFlagLeft, kQuizFlagBottom - 28 * 10, kQuizFlagWidth, kQuizFlagHeight, 4);
        // The score, not a count of right answers: a wrong one takes a
        // point off.
        b.DrawText(40, 120, "YOU SCORED TEN", 3, Ink());
        b.DrawText(40, 170, "YOUR FLAG FLIES", 3, Ink());
        b.DrawText(40, 220, "AT THE TOP", 3, Ink());
        box(kQuizAgainBox, "PLAY AGAIN");
    } else {
        b.DrawText(40, 330, "CLICK THE RIGHT FLAG", 2, Ink());
    }
    return b;
}

// The frame sits 6 pixels outside the collage's rect, so it stays visible around the list.
TitleBitmap FlagListBackground() {
    TitleBitmap b(kClientWidth, kClientHeight, CubeIndex(1, 1, 3));
    b.DrawText(24, 24, "FLAGS OF THE WORLD", 4, White());  // clear of BEDROOM
    b.FrameRect(kFlagList.left - 6, kFlagList.top - 6, kFlagList.right + 6, kFlagList.bottom + 6, 3, White());
    b.DrawText(kFlagList.left, kFlagList.bottom + 14, "DOUBLE CLICK A FLAG TO GO THERE", 2, White());
    b.FillRect(kQuizBackBox.left, kQuizBackBox.top, kQuizBackBox.right, kQuizBackBox.bottom, CubeIndex(0, 1, 2));
    b.FrameRect(kQuizBackBox.left, kQuizBackBox.top, kQuizBackBox.right, kQuizBackBox.bottom, 2, White());
    b.DrawText(kQuizBackBox.CentreX() - TitleBitmap::TextWidth("BEDROOM", 2) / 2, kQuizBackBox.CentreY() - 7,
               "BEDROOM", 2, White());
    return b;
}

// A flag of the list with its name under it: Riverton's, then the
// countries' ones, greyed: the flag shaded, the name in a dark grey that
// still reads on the cream.
TitleBitmap ListFlag(int n) {
    TitleBitmap b(kFlagWidth, kFlagHeight, CubeIndex(5, 5, 4));
    if (n == kFlagPlace) {
        DrawRivertonFlag(b, 6, 4, kFlagWidth - 12, 60);
        b.DrawText((kFlagWidth - TitleBitmap::TextWidth("RIVERTON", 1)) / 2, 70, "RIVERTON", 1, Ink());
        return b;
    }
    const std::int32_t country = AnswerNumber(n % kQuizGroupCount + 1, n / kQuizGroupCount + 1);
    DrawFlag(b, 6, 4, kFlagWidth - 12, 60, FlagLook(country));
    // Starting the checkerboard at x 6 + (y % 2) shifts each row by one pixel, so every other
    // pixel is greyed in a chequered pattern.
    for (int y = 4; y < 64; ++y)
        for (int x = 6 + (y % 2); x < kFlagWidth - 6; x += 2) b.Set(x, y, CubeIndex(3, 3, 3));
    const std::string name = CountryName(country);
    b.DrawText((kFlagWidth - TitleBitmap::TextWidth(name, 1)) / 2, 70, name, 1, CubeIndex(2, 2, 2));
    return b;
}

// The mark over a chosen flag: a gold star badge at its top-left corner.
TitleBitmap FlagHighlight() {
    TitleBitmap b(22, 22, CubeIndex(5, 5, 4));
    b.FillCircle(11, 11, 10, CubeIndex(5, 4, 0));
    b.FillCircle(11, 11, 5, CubeIndex(5, 5, 2));
    return b;
}

// The flag sprite: limp and shaded before the first point (frame 1),
// flying once the child scores (frame 2).
TitleBitmap PoleFlag(bool flying) {
    TitleBitmap b(kQuizFlagWidth, kQuizFlagHeight, CubeIndex(2, 4, 5));
    DrawFlag(b, 0, 0, kQuizFlagWidth, kQuizFlagHeight, 4);
    if (!flying) {
        for (int y = 0; y < kQuizFlagHeight; ++y)
            for (int x = y % 2; x < kQuizFlagWidth; x += 2) b.Set(x, y, CubeIndex(2, 2, 2));
    }
    return b;
}

// The windsock: a striped cone that fills and swings over eight frames.
AniFile Windsock() {
    constexpr int width = 120;
    constexpr int height = 60;
    AniFile file;
    file.waveFormat = PcmWaveFormat(1, kSampleAniRate, 8);
    file.prerollFactor1 = 1;
    file.prerollFactor2 = 1;
    // The value 128 is silence for 8-bit unsigned PCM, so the preroll and every frame's sound stay
    // silent.
    file.preroll = {std::vector<std::uint8_t>(kSampleAniSoundPerFrame, 128)};
    for (int f = 0; f < 8; ++f) {
        AniFrame frame;
        frame.right = width;
        frame.bottom = height;
        frame.pixels.assign(static_cast<std::size_t>(width) * height, 255);
        const int lift = (f % 4) * 4;
        for (int x = 0; x < width; ++x) {
            const int half = 24 - x / 6;
            const int centre = height / 2 + (x * (12 - lift)) / width;
            const std::uint8_t colour = (x / 20) % 2 == 0 ? CubeIndex(5, 0, 0) : White();
            for (int y = centre - half; y <= centre + half; ++y) {
                if (y >= 0 && y < height) frame.pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = colour;
            }
        }
        frame.sound.assign(kSampleAniSoundPerFrame, 128);
        file.frames.push_back(std::move(frame));
    }
    return file;
}

// A short tone (16-bit mono), fading out.
// The wrong answer's sound: two falling buzzing notes, a clear "no" even
// on a small speaker (a soft low tone alone is not heard there).
Samples WrongBuzz(std::uint32_t rate) {
    Samples samples;
    for (const double frequency : {392.0, 262.0}) {
        const std::size_t count = rate / 5;
        for (std::size_t i = 0; i < count; ++i) {
            const double phase = frequency * static_cast<double>(i) / rate;
            const double fade = i + rate / 50 > count ? static_cast<double>(count - i) / (rate / 50.0) : 1.0;
            samples.push_back(static_cast<std::int16_t>((phase - static_cast<int>(phase) < 0.5 ? 7000 : -7000) * fade));
        }
    }
    return samples;
}

// At 11025 and 120 ms, count is 1323. The sine's amplitude of 9000 falls linearly to 0 by the last
// sample.
Samples Tone(std::uint32_t rate, int milliseconds, double frequency) {
    const std::size_t count = rate * static_cast<std::uint32_t>(milliseconds) / 1000u;
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(count);
        samples[i] = static_cast<std::int16_t>(9000.0 * fade * std::sin(6.283185307 * frequency * t));
    }
    return samples;
}

}  // namespace

// Positions 1 to 3 sit side by side with 20 pixels between them, starting at x 40 and y 230.
SampleControl QuizAnswerRect(int position) {
    const int left = 40 + (position - 1) * (kQuizAnswerWidth + 20);
    return SampleControl{left, 230, left + kQuizAnswerWidth, 230 + kQuizAnswerHeight};
}

// The templates are added before the pages that name them by id.
void AddSampleAtlasQuiz(PageDataWriter& w) {
    w.templates.push_back(
        OnePanelTemplate(KwPage::BASE_PAGE, kAtlasQuizTemplate, QMCSize(kClientWidth, kClientHeight)));
    w.templates.push_back(
        OnePanelTemplate(KwPage::BASE_PAGE, kAtlasFlagListTemplate, QMCSize(kClientWidth, kClientHeight)));
    AddQuizPage(w);
    AddFlagListPage(w);
}

// Directory errors land in the error code and are not checked; a missing folder shows up as a
// failed write instead. Each write is evaluated before && ok, so every file is attempted even
// after a failure.
bool WriteSampleAtlasQuizFiles(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const char* folder : {"TOQU", "TOAN", "FLAGS", kQuizSoundFolder}) fs::create_directories(fs::path(dir) / folder, error);
    fs::create_directories(fs::path(dir) / kQuizSoundFolder / "TOQU", error);
    fs::create_directories(fs::path(dir) / kQuizSoundFolder / "TOAN", error);
    char name[64];
    bool ok = QuizBackground(false).Write(dir + "/quizback.dib");
    ok = QuizBackground(true).Write(dir + "/quizwin.dib") && ok;
    ok = PoleFlag(false).Write(dir + "/qflag0001.dib") && ok;
    ok = PoleFlag(true).Write(dir + "/qflag0002.dib") && ok;
    ok = WrongNote().Write(dir + "/qwrong.dib") && ok;
    for (int level = 1; level <= kTopLevel; ++level)
        ok = LevelBadge(level).Write(dir + "/qlevel" + std::to_string(level) + ".dib") && ok;
    const std::uint32_t rate = 11025;
    // The loop includes q 0 so that the READY card and its tone exist. The pitch rises 10 Hz per
    // question, reaching 630 Hz at q 30.
    for (int q = 0; q <= kQuizQuestionCount; ++q) {
        std::snprintf(name, sizeof name, "/TOQU/qdib%04d.dib", q);
        ok = QuestionCard(q).Write(dir + name) && ok;
        std::snprintf(name, sizeof name, "/%s/TOQU/qwav%04d.wav", kQuizSoundFolder, q);
        ok = WriteBytes(dir + name, PcmWaveFile(1, rate, 16, Tone(rate, 120, 330.0 + 10 * q))) && ok;
    }
    // The blank card goes under answer number 0.
    ok = AnswerFlag(0).Write(dir + "/TOAN/adib0000.dib") && ok;
    for (int g = 1; g <= kQuizGroupCount; ++g) {
        for (int i = 1; i <= kQuizGroupSize; ++i) {
            const std::int32_t answer = AnswerNumber(g, i);
            // Answer files are named by the four-digit answer number, for example adib1001.dib and
            // awav1001.wav. Each answer's tone rises 30 Hz per item.
            std::snprintf(name, sizeof name, "/TOAN/adib%04d.dib", static_cast<int>(answer));
            ok = AnswerFlag(answer).Write(dir + name) && ok;
            std::snprintf(name, sizeof name, "/%s/TOAN/awav%04d.wav", kQuizSoundFolder, static_cast<int>(answer));
            ok = WriteBytes(dir + name, PcmWaveFile(1, rate, 16, Tone(rate, 80, 440.0 + 30 * i))) && ok;
        }
    }
    // The right-answer sound is a 250 ms tone at 880 Hz; the wrong-answer sound is the two-note
    // buzz.
    ok = WriteBytes(dir + "/" + kQuizSoundFolder + "/ftfright.wav", PcmWaveFile(1, rate, 16, Tone(rate, 250, 880.0))) &&
         ok;
    ok = WriteBytes(dir + "/" + kQuizSoundFolder + "/ftfwrong.wav", PcmWaveFile(1, rate, 16, WrongBuzz(rate))) && ok;
    ok = WriteAniFile(Windsock(), dir + "/windsock.ani") && ok;
    ok = FlagListBackground().Write(dir + "/flaglist.dib") && ok;
    ok = FlagHighlight().Write(dir + "/FLAGS/flaghi.dib") && ok;
    // One picture for each flag, kFlagCount in all, named exactly as the collage lists them under
    // the FLAGS folder.
    for (int n = 0; n < kFlagCount; ++n) ok = ListFlag(n).Write(dir + "/FLAGS/" + FlagName(n) + ".dib") && ok;
    return ok;
}

}  // namespace pwtools
