// Text entry and paragraph text: the text model's replacements and commands
// at their edges, the edit box's keys with Ctrl and Shift, its width limit,
// its link to a list's group, its pictures and mouse selection, the caret
// passing between two boxes, and paragraph text's layout, positions and
// records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/caret.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "stage/QMCCaret.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCParaText.h"
#include "tests/stage/StageSupport.h"

using namespace pwtest;

namespace {

// ---- the text model --------------------------------------------------------------------------

TEST(TextModel, ReplacingTheSelection) {
    struct Case {
        const char* text;
        std::int32_t anchor;
        std::int32_t caret;
        QMCFlag noGrowth;
        const char* with;
        QMCFlag keepCaret;
        QMCFlag answer;
        const char* result;
        std::int32_t newAnchor;
        std::int32_t newCaret;
        std::int32_t maxLength = 0;
    };
    for (const Case& c : {
             Case{"abcd", 1, 3, 0, "X", 0, 1, "aXd", 2, 2},
             Case{"abcd", 3, 1, 0, "XYZ", 0, 1, "aXYZd", 4, 4},
             Case{"abcd", 2, 2, 0, "", 0, 0, "abcd", 2, 2},  // nothing removed, nothing added
             Case{"abcd", 0, 4, 0, "", 0, 1, "", 0, 0},
             Case{"abcd", 1, 2, 1, "X", 0, 1, "aXcd", 2, 2},  // no growth: same length is taken
             Case{"abcd", 2, 2, 1, "X", 0, 0, "abcd", 2, 2},  // no growth: longer is refused
             Case{"abcd", 4, 4, 0, "e", 1, 1, "abcde", 4, 4},  // the caret kept
             Case{"", 0, 0, 0, "hi", 0, 1, "hi", 2, 2},
             Case{"abcd", 4, 4, 0, "e", 0, 0, "abcd", 4, 4, 4},    // at the longest length: refused
             Case{"abc", 3, 3, 0, "de", 0, 0, "abc", 3, 3, 4},     // past it: refused whole
             Case{"abc", 3, 3, 0, "d", 0, 1, "abcd", 4, 4, 4},     // up to it: taken
             Case{"abcd", 1, 2, 0, "X", 0, 1, "aXcd", 2, 2, 4},    // same length: taken
         }) {
        QMCTextModel model(c.text);
        model.SetMaxLength(c.maxLength);
        model.SetAnchor(c.anchor);
        model.SetCaret(c.caret);
        model.SetNoGrowth(c.noGrowth);
        EXPECT_EQ(model.ReplaceSelection(c.with, c.keepCaret), c.answer) << c.text << " " << c.with;
        EXPECT_STREQ(model.GetText().GetData(), c.result);
        EXPECT_EQ(model.GetLength(), static_cast<std::int32_t>(std::strlen(c.result)));
        EXPECT_EQ(model.GetAnchor(), c.newAnchor) << c.text << " " << c.with;
        EXPECT_EQ(model.GetCaret(), c.newCaret) << c.text << " " << c.with;
    }
}

TEST(TextModel, CommandsStopAtBothEnds) {
    struct Case {
        std::int32_t anchor;
        std::int32_t caret;
        std::int32_t code;
        std::int32_t newAnchor;
        std::int32_t newCaret;
    };
    // "abcde": length 5.
    for (const Case& c : {Case{4, 1, 1, 1, 1}, Case{4, 1, 2, 2, 2}, Case{5, 5, 2, 5, 5}, Case{0, 0, 3, 0, 0},
                          Case{2, 3, 3, 2, 2}, Case{5, 5, 4, 5, 5}, Case{1, 3, 5, 0, 0}, Case{1, 3, 6, 5, 5},
                          Case{2, 0, 7, 2, 0}, Case{2, 5, 8, 2, 5}, Case{2, 4, 9, 2, 0}, Case{2, 1, 10, 2, 5}}) {
        QMCTextModel model("abcde");
        model.SetAnchor(c.anchor);
        model.SetCaret(c.caret);
        EXPECT_EQ(model.Command(c.code), 1);
        EXPECT_EQ(model.GetAnchor(), c.newAnchor) << "code " << c.code;
        EXPECT_EQ(model.GetCaret(), c.newCaret) << "code " << c.code;
    }
    QMCTextModel model("abc");
    EXPECT_EQ(model.Command(0), 0);
    EXPECT_EQ(model.Command(11), 0);
    EXPECT_EQ(model.SetCaret(-5), 0);
    EXPECT_EQ(model.SetCaret(3 + 3), 3);
    EXPECT_EQ(model.SetAnchor(-1), 0);
    // A shorter text pulls both ends in.
    model.SetAnchor(3);
    model.SetText("a");
    EXPECT_EQ(model.GetAnchor(), 1);
    EXPECT_EQ(model.GetCaret(), 1);
}

// ---- the edit box ----------------------------------------------------------------------------

// An object linked to a box: consumes the keys it is told to, and records
// the notices it gets.
class LinkStub : public QMCDisplayObject {
public:
    QMCFlag consume = 0;
    std::vector<std::vector<std::int32_t>> notices;
    QMCFlag OnKey(const QMCKeyMessage&) override { return consume; }
    QMCFlag OnObjectMessage(std::int32_t m, std::int32_t a, std::int32_t b, std::int32_t c) override {
        notices.push_back({m, a, b, c});
        return 0;
    }
};

class EditBoxTest : public TypingTest {
protected:
    void TearDown() override {
        panel->GetObjectList().RemoveAll();
        TypingTest::TearDown();
    }

    // A box of the rectangle; pictures by string index (0 none).
    QMCEditBox* AddBox(std::int32_t id, const QMCRect& rect, std::uint32_t focused = 0, std::uint32_t unfocused = 0,
                       std::uint32_t disabled = 0) {
        Common c;
        c.id = id;
        c.rect = rect;
        Rec r = CommonRecord(c);
        r.I32(focused).I32(unfocused).I32(disabled).I32(5);
        auto* box = static_cast<QMCEditBox*>(ReadInto(new QMCEditBox(), r, QMCObjectTypeId(KwObj::EditBox)));
        if (box != nullptr) {
            EXPECT_EQ(box->Create(), 1);
            box->LayoutText();
        }
        return box;
    }

    static QMCKeyMessage Down(std::uint16_t vk) { return KeyDownMessage(vk); }
    static QMCKeyMessage Char(char c) { return CharMessage(c); }
    static void Type(QMCEditBox& box, const char* text) {
        for (const char* p = text; *p != 0; ++p) box.OnKey(Char(*p));
    }
};

TEST_F(EditBoxTest, KeysMoveAndExtendWithShiftAndCtrl) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 400, 20));
    ASSERT_NE(box, nullptr);
    struct Case {
        std::int32_t caret;
        std::int32_t anchor;
        std::uint16_t key;
        bool shift;
        bool control;
        std::int32_t newCaret;
        std::int32_t newAnchor;
        QMCFlag changed;
    };
    // "abcdefghi": 9 bytes.
    for (const Case& c : {Case{5, 5, plat::VK_HOME, true, false, 0, 5, 1}, Case{5, 5, plat::VK_END, false, false, 9, 9, 1},
                          Case{5, 5, plat::VK_LEFT, true, false, 4, 5, 1}, Case{5, 5, plat::VK_RIGHT, true, false, 6, 5, 1},
                          Case{5, 5, plat::VK_LEFT, false, true, 0, 0, 1}, Case{5, 5, plat::VK_RIGHT, false, true, 9, 9, 1},
                          Case{5, 2, plat::VK_LEFT, true, true, 0, 2, 1}, Case{5, 2, plat::VK_RIGHT, true, true, 9, 2, 1},
                          Case{0, 0, plat::VK_LEFT, false, false, 0, 0, 0}, Case{9, 9, plat::VK_RIGHT, true, false, 9, 9, 0},
                          Case{5, 5, plat::VK_UP, false, false, 5, 5, 0}}) {
        box->SetText("abcdefghi", 0, 0);
        box->GetModel().SetCaret(c.caret);
        box->GetModel().SetAnchor(c.anchor);
        if (c.shift) plat::headless::InjectKeyDown(plat::VK_SHIFT);
        if (c.control) plat::headless::InjectKeyDown(plat::VK_CONTROL);
        EXPECT_EQ(box->HandleEditKey(Down(c.key)), c.changed) << c.key;
        if (c.shift) plat::headless::InjectKeyUp(plat::VK_SHIFT);
        if (c.control) plat::headless::InjectKeyUp(plat::VK_CONTROL);
        EXPECT_EQ(box->GetModel().GetCaret(), c.newCaret) << c.key << (c.shift ? " shift" : "") << (c.control ? " ctrl" : "");
        EXPECT_EQ(box->GetModel().GetAnchor(), c.newAnchor) << c.key;
        EXPECT_STREQ(box->GetText().GetData(), "abcdefghi");
    }
}

TEST_F(EditBoxTest, DeletingAndTyping) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 400, 20));
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* text;
        std::int32_t caret;
        std::int32_t anchor;
        QMCKeyMessage key;
        QMCFlag changed;
        const char* result;
        std::int32_t newCaret;
    };
    for (const Case& c : {Case{"abc", 0, 0, Char(8), 0, "abc", 0}, Case{"abc", 2, 2, Char(8), 1, "ac", 1},
                          Case{"abc", 3, 1, Char(8), 1, "a", 1}, Case{"abc", 3, 3, Down(plat::VK_DELETE), 0, "abc", 3},
                          Case{"abc", 1, 1, Down(plat::VK_DELETE), 1, "ac", 1}, Case{"abc", 1, 1, Char('x'), 1, "axbc", 2},
                          Case{"abc", 0, 3, Char('z'), 1, "z", 1}, Case{"abc", 1, 1, Char(13), 0, "abc", 1},
                          Case{"abc", 1, 1, Char(27), 0, "abc", 1}, Case{"abc", 1, 1, Char(9), 0, "abc", 1},
                          // Control keys (Ctrl+B gives 2) are no text, over a selection too.
                          Case{"abc", 1, 1, Char(2), 0, "abc", 1}, Case{"abc", 1, 1, Char(1), 0, "abc", 1},
                          Case{"abc", 1, 1, Char(31), 0, "abc", 1}, Case{"abc", 1, 1, Char(127), 0, "abc", 1},
                          Case{"abc", 0, 3, Char(2), 0, "abc", 0}, Case{"abc", 1, 1, Char(' '), 1, "a bc", 2}}) {
        box->SetText(c.text, 0, 0);
        box->GetModel().SetCaret(c.caret);
        box->GetModel().SetAnchor(c.anchor);
        EXPECT_EQ(box->HandleEditKey(c.key), c.changed) << c.text << " key " << c.key.m_KeyCode;
        EXPECT_STREQ(box->GetText().GetData(), c.result);
        EXPECT_EQ(box->GetModel().GetCaret(), c.newCaret) << c.text << " key " << c.key.m_KeyCode;
    }
    // The interim message of a double-byte character replaces the byte after
    // the caret and keeps the caret before it; the final character then
    // takes the place of that byte.
    box->SetText("ab", 0, 0);
    box->GetModel().SetCaret(1);
    box->GetModel().SetAnchor(1);
    QMCKeyMessage interim(kWmImeInterimChar, 'K', 0);
    EXPECT_EQ(box->HandleEditKey(interim), 1);
    EXPECT_STREQ(box->GetText().GetData(), "aKb");
    EXPECT_EQ(box->GetModel().GetCaret(), 1);
    QMCKeyMessage final(plat::WM_CHAR, 'Q', 0);
    final.m_Interim = 1;
    EXPECT_EQ(box->HandleEditKey(final), 1);
    EXPECT_STREQ(box->GetText().GetData(), "aQb");
    // Nor does a control character come in as either message of a pair.
    QMCKeyMessage interimControl(kWmImeInterimChar, 2, 0);
    EXPECT_EQ(box->HandleEditKey(interimControl), 0);
    QMCKeyMessage finalControl(plat::WM_CHAR, 2, 0);
    finalControl.m_Interim = 1;
    EXPECT_EQ(box->HandleEditKey(finalControl), 0);
    EXPECT_STREQ(box->GetText().GetData(), "aQb");
}

TEST_F(EditBoxTest, TheBoxTakesCharactersUntilTheTextIsWiderThanIt) {
    const std::int32_t width = PlainWidth("abc");
    ASSERT_GT(width, 0);
    // The text rectangle is as wide as the box.
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, static_cast<std::int16_t>(width), 20));
    ASSERT_NE(box, nullptr);
    box->SetText("ab", 0, 1);
    ASSERT_EQ(box->GetTextRect().Width(), width);
    Type(*box, "c");  // exactly as wide: still grows
    EXPECT_STREQ(box->GetText().GetData(), "abc");
    EXPECT_EQ(box->WouldOverflow('d'), 1);
    Type(*box, "d");  // the first one past the edge is still taken...
    EXPECT_STREQ(box->GetText().GetData(), "abcd");
    EXPECT_EQ(box->HandleEditKey(Char('e')), 0);  // ...then no more
    Type(*box, "e");
    EXPECT_STREQ(box->GetText().GetData(), "abcd");
    // A one-byte selection may still be typed over.
    box->SetSelection(4, 3, 0);
    Type(*box, "x");
    EXPECT_STREQ(box->GetText().GetData(), "abcx");
    // Only the length counts: an overtype that widens the text is taken.
    ASSERT_GT(PlainWidth("W"), PlainWidth("x"));
    box->SetSelection(4, 3, 0);
    Type(*box, "W");
    EXPECT_STREQ(box->GetText().GetData(), "abcW");
    // A text set wider than the box puts both ends at 0.
    box->SetText("abcdefgh", 0, 1);
    EXPECT_EQ(box->GetModel().GetCaret(), 0);
    EXPECT_EQ(box->GetModel().GetAnchor(), 0);
}

TEST_F(EditBoxTest, ALinkedObjectSeesKeysFirstAndHearsOfChanges) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 400, 20));
    ASSERT_NE(box, nullptr);
    LinkStub link;
    EXPECT_EQ(box->SetLinkedObject(&link), nullptr);
    link.consume = 1;
    box->OnSetFocus();
    EXPECT_EQ(box->OnKey(Char('a')), 1);
    EXPECT_STREQ(box->GetText().GetData(), "");
    EXPECT_TRUE(link.notices.empty());
    link.consume = 0;
    EXPECT_EQ(box->OnKey(Char('a')), 1);
    EXPECT_EQ(box->OnKey(Down(plat::VK_UP)), 1);  // no change: no notice
    EXPECT_STREQ(box->GetText().GetData(), "a");
    ASSERT_EQ(link.notices.size(), 1u);
    EXPECT_EQ(link.notices[0], (std::vector<std::int32_t>{1, 0, 0, 0}));
    // Without the focus the box does not pass keys on: the panel gives
    // every key to each object then, the link included.
    box->OnKillFocus();
    link.consume = 1;
    box->OnKey(Char('z'));
    EXPECT_STREQ(box->GetText().GetData(), "za");  // the caret went to 0 with the focus
    link.consume = 0;
    link.notices.clear();
    // Without a link the box draws itself again.
    box->SetLinkedObject(nullptr);
    panel->redraws.clear();
    box->OnKey(Char('b'));
    ASSERT_FALSE(panel->redraws.empty());
    EXPECT_EQ(panel->redraws.back(), box->GetRect());
    // Its end is told to the link.
    box->SetLinkedObject(&link);
    panel->GetObjectList().Remove(box);
    ASSERT_EQ(link.notices.size(), 1u);
    EXPECT_EQ(link.notices[0], (std::vector<std::int32_t>{2, 0, 0, 0}));
}

// A locked box is read-only: a key that the panel hands to every object
// (no object has the focus) goes into the enabled box alone.
TEST_F(EditBoxTest, ADisabledBoxTakesNoKeys) {
    QMCEditBox* locked = AddBox(1, QMCRect(0, 0, 400, 20));
    QMCEditBox* open = AddBox(2, QMCRect(0, 30, 400, 50));
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(open, nullptr);
    locked->SetText("Ann", 0, 1);
    open->SetText("Bob", 0, 1);
    locked->Disable(0);
    ASSERT_EQ(panel->GetFocusObject(), nullptr);
    QMCKeyMessage q = Char('Q');
    panel->OnKey(q);
    QMCKeyMessage back = Char(8);
    panel->OnKey(back);
    QMCKeyMessage home = Down(plat::VK_HOME);
    panel->OnKey(home);
    q = Char('Q');
    panel->OnKey(q);
    EXPECT_STREQ(locked->GetText().GetData(), "Ann");
    EXPECT_STREQ(open->GetText().GetData(), "QBob");
    // Enabled again, it takes keys again.
    locked->Enable(0);
    EXPECT_EQ(locked->OnKey(Char('!')), 1);
    EXPECT_STREQ(locked->GetText().GetData(), "Ann!");
}

TEST_F(EditBoxTest, ABoxWithOnlyAFocusedPictureShowsItInEveryState) {
    SetStrings({"focus"});
    WritePicture("focus", 8, 4, std::vector<std::uint8_t>(32, 9));
    QMCEditBox* box = AddBox(1, QMCRect(2, 2, 10, 6), 1);
    ASSERT_NE(box, nullptr);
    auto drawn = [&]() {
        ClearScreen(0);
        box->Draw(screen.get(), nullptr);
        return Screen()[static_cast<std::size_t>(3 * 64 + 3)];
    };
    EXPECT_EQ(drawn(), 9);  // unfocused
    box->OnSetFocus();
    EXPECT_EQ(drawn(), 9);  // focused
    box->Disable(0);
    EXPECT_EQ(drawn(), 9);  // disabled
    // A name that does not load fails the creation.
    QMCEditBox* broken = nullptr;
    SetStrings({"focus", "missing"});
    {
        Common c;
        c.id = 2;
        c.rect = QMCRect(0, 10, 20, 20);
        Rec r = CommonRecord(c);
        r.I32(1).I32(2).I32(0).I32(5);
        broken = static_cast<QMCEditBox*>(ReadInto(new QMCEditBox(), r, QMCObjectTypeId(KwObj::EditBox)));
    }
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Create(), 0);
}

// The box takes the sheet's text style of its id. Without one (no sheet,
// an empty sheet, a sheet without that id) message 1068, in a box, names
// the box's class and the box is not made, nor is the panel that holds it.
TEST_F(EditBoxTest, AMissingTextStyleIsReportedAndTheBoxIsNotMade) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 30, 20));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTextStyle(), styles_->Get().FindTextStyle(5));
    QMCStyleSheet empty;
    QMCStyleSheet other;
    auto* six = new QMCTextStyle(PlainTextStyle());
    six->m_Id = 6;
    other.GetTextStyles().AddTail(six);
    struct Case {
        const char* name;
        QMCStyleSheet* sheet;
    };
    for (const Case& c : {Case{"no sheet", nullptr}, Case{"empty sheet", &empty}, Case{"another id", &other}}) {
        SetDefaultStyleSheet(c.sheet);
        plat::ClearMessageBoxLog();
        EXPECT_EQ(box->Create(), 0) << c.name;
        ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u) << c.name;
        EXPECT_EQ(plat::GetMessageBoxLog()[0].text,
                  "[1068]: Temporary Error QMCEditBox::Character style specified was not defined")
            << c.name;
        EXPECT_EQ(box->GetTextStyle(), nullptr) << c.name;
        EXPECT_EQ(panel->Create(), 0) << c.name;
    }
    SetDefaultStyleSheet(&styles_->Get());
    EXPECT_EQ(box->Create(), 1);
    EXPECT_EQ(panel->Create(), 1);
}

TEST_F(EditBoxTest, ARecordCutShortIsRefused) {
    Common c;
    c.rect = QMCRect(0, 0, 20, 20);
    Rec r = CommonRecord(c);
    r.I32(0).I32(0).I32(0);  // no style id
    EXPECT_EQ(ReadInto(new QMCEditBox(), r, QMCObjectTypeId(KwObj::EditBox)), nullptr);
}

TEST_F(EditBoxTest, ClickingGivesTheFocusAndADragSelects) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 400, 20));
    ASSERT_NE(box, nullptr);
    box->SetText("abcdefgh", 0, 0);
    box->GetModel().SetCaret(2);
    box->OnMouseDown(QMCPoint(5, 5));
    box->OnClick(QMCPoint(5, 5), 0);
    ASSERT_EQ(box->HasFocus(), 1);
    EXPECT_EQ(box->GetModel().GetCaret(), 8);
    EXPECT_EQ(box->GetModel().GetAnchor(), 8);
    EXPECT_EQ(GetStageCaret().GetOwner(), box);
    // Press after "ab", release after "abcde".
    const std::int32_t left = box->GetTextRect().left;
    box->OnMouseDown(QMCPoint(static_cast<std::int16_t>(left + PlainWidth("ab")), 5));
    box->OnMouseMove(QMCPoint(static_cast<std::int16_t>(left + PlainWidth("abcd") + 1), 5));
    box->OnClick(QMCPoint(static_cast<std::int16_t>(left + PlainWidth("abcd") + 1), 5), 0);
    EXPECT_EQ(box->GetModel().GetAnchor(), 2);
    EXPECT_EQ(box->GetModel().GetCaret(), 5);
    EXPECT_EQ(cursors.back(), "IBeam");
}

TEST_F(EditBoxTest, TheCaretPassesFromBoxToBox) {
    QMCEditBox* first = AddBox(1, QMCRect(0, 0, 30, 20));
    QMCEditBox* second = AddBox(2, QMCRect(0, 24, 30, 44));
    ASSERT_NE(second, nullptr);
    first->OnSetFocus();
    QMCCaret& caret = GetStageCaret();
    EXPECT_EQ(caret.GetOwner(), first);
    EXPECT_EQ(caret.IsShown(), 1);
    plat::POINT at;
    EXPECT_TRUE(plat::GetCaretPos(&at));
    EXPECT_EQ(at.y, first->GetTextRect().top);
    ASSERT_GT(first->GetCaretHeight(), 0);
    second->OnSetFocus();
    // The first box lost the focus and was told to lay out again before the
    // caret was made for the second one.
    EXPECT_EQ(caret.GetOwner(), second);
    EXPECT_EQ(first->HasFocus(), 0);
    EXPECT_EQ(first->GetCaretHeight(), -1);
    EXPECT_TRUE(plat::GetCaretPos(&at));
    EXPECT_EQ(at.y, 24 + second->GetTextRect().top);
    // Operations of a box that does not hold the caret do nothing.
    EXPECT_EQ(caret.Hide(first), 0);
    EXPECT_EQ(caret.IsShown(), 1);
    // Painting over the box hides and shows it; painting elsewhere leaves
    // it; the box's end releases it.
    struct Paint {
        std::optional<QMCRect> rect;
        QMCFlag hidden;
    };
    for (const Paint& p : {Paint{std::nullopt, 1}, Paint{QMCRect(10, 30, 20, 40), 1},
                           Paint{QMCRect(40, 0, 50, 10), 0}, Paint{QMCRect(0, 0, 30, 20), 0}}) {
        caret.HideForPaint(window.get(), p.rect.has_value() ? &*p.rect : nullptr);
        EXPECT_EQ(caret.IsHiddenForPaint(), p.hidden);
        caret.RestoreAfterPaint(window.get());
        EXPECT_EQ(caret.IsHiddenForPaint(), 0);
    }
    EXPECT_EQ(caret.IsShown(), 1);
    panel->GetObjectList().Remove(second);
    EXPECT_EQ(caret.GetOwner(), nullptr);
    EXPECT_EQ(panel->GetFocusObject(), nullptr);
}

// A text set through the box's Text property (a script's) moves the caret
// of the box that holds it to the text's end; a box that does not hold it
// leaves it where it is.
TEST_F(EditBoxTest, ATextSetFromOutsideTakesTheCaretToItsEnd) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 400, 20));
    QMCEditBox* other = AddBox(2, QMCRect(0, 24, 400, 44));
    ASSERT_NE(other, nullptr);
    box->OnSetFocus();
    box->SetText("Argentina", 1);
    plat::POINT at;
    ASSERT_TRUE(plat::GetCaretPos(&at));
    const std::int32_t left = box->GetTextRect().left;
    EXPECT_EQ(at.x, left + PlainWidth("Argentina"));
    EXPECT_EQ(box->SetStringProperty(31, ""), 0);
    EXPECT_EQ(box->GetModel().GetCaret(), 0);
    ASSERT_TRUE(plat::GetCaretPos(&at));
    EXPECT_EQ(at.x, left);
    EXPECT_EQ(box->SetStringProperty(31, "Ri"), 0);
    ASSERT_TRUE(plat::GetCaretPos(&at));
    EXPECT_EQ(at.x, left + PlainWidth("Ri"));
    other->SetText("Canada", 1);
    ASSERT_TRUE(plat::GetCaretPos(&at));
    EXPECT_EQ(at.x, left + PlainWidth("Ri"));
    EXPECT_EQ(at.y, box->GetTextRect().top);
}

// The caret is made in the current page window's window.
TEST_F(EditBoxTest, TheCaretGoesIntoTheCurrentPageWindow) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 30, 20));
    ASSERT_NE(box, nullptr);
    pwtest::FakePageWindow current;
    plat::HWND other = plat::CreateWindowA("StageTestMain", "other", plat::WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                           nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    current.SetHwnd(other);
    QMCFramePages::SetCurrentPage(&current);
    EXPECT_EQ(GetStageCaret().Attach(box, QMCPoint(0, 0), 10), 1);
    EXPECT_EQ(GetStageCaret().GetWindow(), other);
    QMCFramePages::SetCurrentPage(window.get());
    GetStageCaret().Release(box);
    plat::DestroyWindow(other);
}

// A page change removes the panel that holds the focused box: the page
// window forgets it, so the next page's boxes do not ask a panel that is gone.
TEST_F(EditBoxTest, ARemovedPanelIsForgottenAsTheFocusPanel) {
    QMCEditBox* box = AddBox(1, QMCRect(0, 0, 30, 20));
    ASSERT_NE(box, nullptr);
    box->OnSetFocus();
    ASSERT_EQ(window->GetFocusObject(), box);
    QMCPanelList list;
    list.SetOwnsObjects(0);
    list.AddTail(panel.get());
    EXPECT_EQ(list.RemovePanel(panel.get()), 1);
    EXPECT_EQ(window->GetFocusPanel(), nullptr);
    EXPECT_EQ(window->GetFocusObject(), nullptr);
}

// ---- paragraph text --------------------------------------------------------------------------

class ParaTextTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        auto* paragraph = new QMCParagraphStyle();
        paragraph->m_Id = 3;
        paragraph->m_SpaceBefore = 5;
        paragraph->m_SpaceAfter = 7;
        paragraph->m_Indent = 4;
        paragraph->SetTextStyle(&PlainTextStyle());
        sheet_.GetParagraphStyles().AddTail(paragraph);
        SetDefaultStyleSheet(&sheet_);
    }
    void TearDown() override {
        SetDefaultStyleSheet(nullptr);
        StageTest::TearDown();
    }

    static Rec Record(const QMCRect& rect, std::int32_t style, const std::string& text, std::int16_t autoHeight = 1) {
        Common c;
        c.rect = rect;
        Rec r = CommonRecord(c);
        r.I32(style).I32(0x1FF).I32(20).I32(static_cast<std::int64_t>(text.size()));
        for (char ch : text) r.Raw({static_cast<std::uint8_t>(ch)});
        r.I16(autoHeight);
        return r;
    }
    QMCParaText* Add(const QMCRect& rect, std::int32_t style, const std::string& text, std::int16_t autoHeight = 1) {
        return static_cast<QMCParaText*>(
            ReadInto(new QMCParaText(), Record(rect, style, text, autoHeight), QMCObjectTypeId(KwObj::ParaText)));
    }

    QMCStyleSheet sheet_;
};

TEST_F(ParaTextTest, LayoutBreaksLinesAndSetsTheHeight) {
    // Each word on a line of its own: the box is wider than one word and
    // narrower than two.
    const std::int32_t word = PlainWidth("mmm ");
    const QMCRect rect(10, 10, static_cast<std::int16_t>(10 + word + word / 2 + 4), 12);
    QMCParaText* text = Add(rect, 3, "mmm mmm mmm");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetFlag(), 0xFF);
    EXPECT_EQ(text->IsLaidOut(), 1);  // the stored geometry
    ASSERT_EQ(text->Create(), 1);
    ASSERT_EQ(text->Layout(), 1);
    const std::int32_t line = text->GetLineHeight();
    ASSERT_GT(line, 0);
    EXPECT_EQ(text->GetRect().Height(), 3 * line + 5 + 7);
    // Positions: the start ignores the breaks; the end is on the last line.
    QMCPoint p;
    text->GetCharPosition(p, 0);
    EXPECT_EQ(p, QMCPoint(10, 15));
    text->GetCharPosition(p, text->GetTextLength());
    EXPECT_EQ(p, QMCPoint(static_cast<std::int16_t>(10 + 4 + PlainWidth("mmm")), static_cast<std::int16_t>(15 + 2 * line)));
    text->GetCharPosition(p, 99);
    EXPECT_EQ(p, QMCPoint(10, 10));
    // A wider rectangle lays out again at once: one line.
    text->SetRect(QMCRect(10, 10, 400, 12));
    EXPECT_EQ(text->GetRect().Height(), line + 5 + 7);
    // Without auto height the rectangle stays.
    QMCParaText* fixed = Add(rect, 3, "mmm mmm mmm", 0);
    fixed->Create();
    fixed->Layout();
    EXPECT_EQ(fixed->GetRect(), rect);
}

TEST_F(ParaTextTest, TheTextIsDrawnInItsLinesOnly) {
    QMCParaText* text = Add(QMCRect(0, 0, 64, 2), 3, "mm mm mm mm mm mm mm");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Create(), 1);
    text->Layout();
    ClearScreen(200);  // the text is black
    ASSERT_EQ(text->Draw(screen.get(), nullptr), 1);
    const Bytes pixels = Screen();
    const std::int32_t bottom = text->GetRect().bottom - 7;
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool ink = pixels[(static_cast<std::size_t>(y) * 64) + static_cast<std::size_t>(x)] != 200;
            ((y >= 5 && y < bottom) ? inside : outside) += ink ? 1 : 0;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// A paragraph whose style the title lacks is not made, however the sheet
// lacks it (no sheet, a sheet without paragraph styles, one without that
// id), and neither is its panel; it lays nothing out and draws nothing.
TEST_F(ParaTextTest, AParagraphWithoutItsStyleIsNotMade) {
    QMCParaText* text = Add(QMCRect(0, 0, 40, 10), 3, "text");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Create(), 1);
    QMCStyleSheet empty;
    empty.GetTextStyles().AddTail(new QMCTextStyle(PlainTextStyle()));
    QMCStyleSheet other;
    auto* four = new QMCParagraphStyle();
    four->m_Id = 4;
    four->SetTextStyle(&PlainTextStyle());
    other.GetParagraphStyles().AddTail(four);
    struct Case {
        const char* name;
        QMCStyleSheet* sheet;
    };
    for (const Case& c : {Case{"no sheet", nullptr}, Case{"no paragraph styles", &empty}, Case{"another id", &other}}) {
        SetDefaultStyleSheet(c.sheet);
        EXPECT_EQ(text->Create(), 0) << c.name;
        EXPECT_EQ(text->GetParagraphStyle(), nullptr) << c.name;
        EXPECT_EQ(panel->Create(), 0) << c.name;
        EXPECT_EQ(text->Layout(), 0) << c.name;
        const Bytes before = Screen();
        EXPECT_EQ(text->Draw(screen.get(), nullptr), 1) << c.name;
        EXPECT_EQ(Screen(), before) << c.name;
    }
    SetDefaultStyleSheet(&sheet_);
    EXPECT_EQ(text->Create(), 1);
    EXPECT_EQ(panel->Create(), 1);
}

// A paragraph without its style or without text cannot be made, and fails
// its panel; it draws nothing and lays nothing out.
TEST_F(ParaTextTest, AMissingStyleOrAnEmptyTextFailsCreateAndThePanel) {
    QMCParaText* missing = Add(QMCRect(0, 0, 40, 10), 99, "text");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Create(), 0);
    panel->GetObjectList().Remove(missing);
    QMCParaText* after = Add(QMCRect(0, 20, 40, 30), 3, "after");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(panel->Create(), 1);
    EXPECT_NE(after->GetParagraphStyle(), nullptr);
    QMCParaText* empty = Add(QMCRect(0, 0, 40, 10), 3, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Create(), 0);
    EXPECT_EQ(panel->Create(), 0);
    EXPECT_EQ(empty->Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(empty->Layout(), 0);
}

// A stored text keeps its n bytes and its length n; drawing and measuring
// stop at a NUL. A text that begins with one is made, with its panel, and
// shows nothing.
TEST_F(ParaTextTest, ATextKeepsItsBytesAndStopsAtANul) {
    QMCParaText* leading = Add(QMCRect(0, 0, 64, 10), 3, std::string("\0hidden", 7));
    ASSERT_NE(leading, nullptr);
    EXPECT_EQ(leading->GetTextLength(), 7);
    EXPECT_STREQ(leading->GetText(), "");
    EXPECT_EQ(leading->Create(), 1);
    EXPECT_EQ(panel->Create(), 1);
    ClearScreen(200);
    const Bytes before = Screen();
    EXPECT_EQ(leading->Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(Screen(), before);

    QMCParaText* inner = Add(QMCRect(0, 20, 400, 30), 3, std::string("mm\0mmmm", 7));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->Create(), 1);
    EXPECT_EQ(inner->GetTextLength(), 7);
    EXPECT_STREQ(inner->GetText(), "mm");
    // Past the NUL a position is measured as far as the NUL.
    QMCPoint end;
    inner->GetCharPosition(end, 7);
    QMCPoint nul;
    inner->GetCharPosition(nul, 2);
    EXPECT_EQ(end, nul);
    EXPECT_EQ(nul.x, PlainWidth("mm"));
}

TEST_F(ParaTextTest, HostileRecordsAreRefused) {
    // A length past the data, a negative one, and a record without its
    // auto-height word.
    Rec past = Record(QMCRect(0, 0, 10, 10), 3, "abc");
    Common c;
    c.rect = QMCRect(0, 0, 10, 10);
    Rec longer = CommonRecord(c);
    longer.I32(3).I32(0).I32(0).I32(1000).Raw({'a', 'b', 0, 1});
    Rec negative = CommonRecord(c);
    negative.I32(3).I32(0).I32(0).I32(-1).I16(1);
    Rec shortened = CommonRecord(c);
    shortened.I32(3).I32(0).I32(0).I32(2).Raw({'a', 'b'});
    for (const Rec* r : {&longer, &negative, &shortened}) {
        EXPECT_EQ(ReadInto(new QMCParaText(), *r, QMCObjectTypeId(KwObj::ParaText)), nullptr);
    }
    EXPECT_NE(ReadInto(new QMCParaText(), past, QMCObjectTypeId(KwObj::ParaText)), nullptr);
}

}  // namespace
