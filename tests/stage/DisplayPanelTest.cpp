// The display panel's edit-field chain (Tab and Enter, Backspace back into a
// flowing field, a word wrapping into the next field without overflowing
// it) and its arrival sound (played once per marked arrival, owned by the
// on_open actions alone).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/QMCEventHandler.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCTitleStateService.h"
#include "platform/keys.h"
#include "platform/win_messages.h"
#include "script/QMCFactories.h"
#include "stage/QMCCaret.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"

using namespace pwtest;

namespace {

class DisplayPanelTest : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        display = std::make_unique<QMCDisplay>();
        display->SetRect(QMCRect(0, 0, 64, 48));
        display->BindPage(window.get());
    }
    void TearDown() override {
        display.reset();
        TypingTest::TearDown();
    }

    QMCEditBox* AddField(std::int32_t id, std::int32_t width, QMCFlag flowsOn) {
        Common c;
        c.id = id;
        c.rect = QMCRect(0, static_cast<std::int16_t>(id * 20), static_cast<std::int16_t>(width),
                         static_cast<std::int16_t>(id * 20 + 18));
        Rec r = CommonRecord(c);
        r.I32(0).I32(0).I32(0).I32(5);
        const Bytes& bytes = r.Get();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        auto* box = new QMCEditBox();
        if (box->ReadDefinition(archive, display.get(), QMCObjectTypeId(KwObj::EditBox)) == 0) {
            delete box;
            return nullptr;
        }
        display->AddObject(box);
        box->Create();
        box->LayoutText();
        display->AddEditField(box, flowsOn);
        return box;
    }
    void Focus(QMCEditBox* box) {
        display->SetFocusObject(box);
        box->OnSetFocus();
    }
    void Type(const char* text) {
        for (const char* p = text; *p != 0; ++p) {
            QMCKeyMessage key = CharMessage(*p);
            display->OnKey(key);
        }
    }
    QMCFlag Key(QMCKeyMessage key) { return display->OnKey(key); }
    static std::string Text(QMCEditBox* box) { return box->GetText().GetData(); }

    std::unique_ptr<QMCDisplay> display;
};

TEST_F(DisplayPanelTest, TabAndEnterMoveToTheNextEnabledFieldCyclically) {
    QMCEditBox* a = AddField(0, 200, 0);
    QMCEditBox* b = AddField(1, 200, 0);
    QMCEditBox* c = AddField(2, 200, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ(display->NextEditField(c), a);
    EXPECT_EQ(display->PrevEditField(a), c);
    QMCEditBox stray;
    EXPECT_EQ(display->NextEditField(&stray), nullptr);
    EXPECT_EQ(display->IsFieldEnabled(&stray), 0);

    display->EnableEditField(b, 0, 0);
    EXPECT_EQ(display->IsFieldEnabled(b), 0);
    Focus(a);
    Type("hi");
    EXPECT_EQ(Text(a), "hi");
    EXPECT_EQ(Key(KeyDownMessage(plat::VK_TAB)), 1);  // b is disabled: straight to c
    EXPECT_EQ(display->GetFocusObject(), c);
    EXPECT_EQ(Key(CharMessage(9)), 1);  // the character message of the same key does nothing more
    EXPECT_EQ(display->GetFocusObject(), c);
    EXPECT_EQ(Key(KeyDownMessage(plat::VK_RETURN)), 1);  // from the last to the first
    EXPECT_EQ(display->GetFocusObject(), a);
    EXPECT_EQ(Text(a), "hi");  // the keys did not reach the text
    EXPECT_EQ(Text(c), "");
}

TEST_F(DisplayPanelTest, BackspaceAtTheStartGoesBackOnlyIntoAFlowingField) {
    QMCEditBox* a = AddField(0, 200, 1);
    QMCEditBox* b = AddField(1, 200, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    Focus(b);
    Type("xy");
    EXPECT_EQ(Key(KeyDownMessage(plat::VK_BACK)), 1);  // the key-down is consumed without effect
    EXPECT_EQ(Text(b), "xy");
    Key(CharMessage(8));
    EXPECT_EQ(Text(b), "x");  // inside the text: ordinary Backspace
    Key(CharMessage(8));
    EXPECT_EQ(display->GetFocusObject(), b);
    Key(CharMessage(8));  // at the start: back into a, which flows on; b is disabled
    EXPECT_EQ(display->GetFocusObject(), a);
    EXPECT_EQ(display->IsFieldEnabled(b), 0);

    // b does not flow on: from a's start Backspace stays in a.
    display->SetFocusObject(a);
    Key(CharMessage(8));
    EXPECT_EQ(display->GetFocusObject(), a);
}

TEST_F(DisplayPanelTest, AFullFlowingFieldWrapsItsLastWordWithTheCharacter) {
    const std::int32_t width = PlainWidth("one two");
    ASSERT_GT(width, 0);
    QMCEditBox* a = AddField(0, width, 1);
    QMCEditBox* b = AddField(1, 400, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    b->SetText("end", 0, 0);
    Focus(a);
    Type("one two");
    EXPECT_EQ(Text(a), "one two");
    Type("s");
    EXPECT_EQ(Text(a), "one");
    EXPECT_EQ(Text(b), "twosend");
    EXPECT_EQ(display->GetFocusObject(), b);
    std::int32_t caret = 0;
    std::int32_t anchor = 0;
    b->GetSelection(caret, anchor);
    EXPECT_EQ(caret, 4);  // after the moved word and the character
    Type("!");
    EXPECT_EQ(Text(b), "twos!end");

    // One word without a blank: the character is dropped.
    a->SetText("abcdefg", 0, 1);
    Focus(a);
    ASSERT_EQ(a->WouldOverflow('h'), 1);
    Type("h");
    EXPECT_EQ(Text(a), "abcdefg");
    EXPECT_EQ(display->GetFocusObject(), a);
}

// A control key typed into a full field that flows on (Ctrl+B gives 2) is
// no character: nothing wraps, and neither field takes it.
TEST_F(DisplayPanelTest, AControlCharacterInAFullFlowingFieldWrapsNothing) {
    const std::int32_t width = PlainWidth("one two");
    ASSERT_GT(width, 0);
    QMCEditBox* a = AddField(0, width, 1);
    QMCEditBox* b = AddField(1, 400, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    b->SetText("end", 0, 0);
    Focus(a);
    Type("one two");
    for (const char control : {'\x02', '\x1f', '\x7f'}) {
        ASSERT_EQ(a->WouldOverflow(control), 1) << static_cast<int>(control);
        EXPECT_EQ(Key(CharMessage(control)), 1);
        EXPECT_EQ(Text(a), "one two") << static_cast<int>(control);
        EXPECT_EQ(Text(b), "end") << static_cast<int>(control);
        EXPECT_EQ(display->GetFocusObject(), a);
    }
}

TEST_F(DisplayPanelTest, AWrapThatWouldOverflowTheNextFieldDropsTheCharacter) {
    const std::int32_t width = PlainWidth("one two");
    QMCEditBox* a = AddField(0, width, 1);
    QMCEditBox* b = AddField(1, width, 0);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    b->SetText("xxxxx", 0, 0);
    Focus(a);
    Type("one two");
    Type("s");  // "twos" + "xxxxx" is wider than b
    EXPECT_EQ(Text(a), "one two");
    EXPECT_EQ(Text(b), "xxxxx");
    EXPECT_EQ(display->GetFocusObject(), a);
}

// ---- the arrival sound -------------------------------------------------------------------------

// The title state's arrival mark: set for one page by the test.
class MarkedArrival : public FakeTitleState {
public:
    QMCFlag TakeArrivalSound(std::uint32_t pageId, QMCString& name) override {
        if (marked == 0 || pageId == recorded) return 0;
        marked = 0;
        name = "arrive";
        return 1;
    }
    QMCFlag marked = 0;
    std::uint32_t recorded = 99;
};

// Sounds are logged actions; set-up fails while `fail` is set.
class LoggedSounds : public QMCMediaService {
public:
    QMCFlag InitSound() override { return 1; }
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t) override { return nullptr; }
    std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString&, QMCEventTarget*) override { return nullptr; }
    std::unique_ptr<QMCActionBase> MakeArrivalSound(const QMCString& name, QMCEventTarget* owner) override {
        names.emplace_back(name.CStr());
        if (fail) return nullptr;
        auto sound = std::make_unique<LogAction>();
        sound->m_Number = 77;
        sound->SetOwner(owner);
        return sound;
    }
    bool fail = false;
    std::vector<std::string> names;
};

TEST_F(DisplayPanelTest, TheArrivalSoundPlaysOncePerMarkedArrival) {
    MarkedArrival arrival;
    LoggedSounds sounds;
    const QMCServiceScope<QMCTitleStateService> stateScope(arrival);
    const QMCServiceScope<QMCMediaService> mediaScope(sounds);
    auto* handler = new QMCEventHandler();
    handler->SetEventId(static_cast<std::int16_t>(g_Evt_on_open.GetValue()));
    auto* actions = new QMCObList();
    auto* own = new LogAction();
    own->m_Number = 1;
    actions->AddTail(own);
    handler->SetActions(actions);
    display->GetHandlers().AddTail(handler);

    // An unmarked arrival: only the panel's own action runs.
    display->OnOpen();
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1"}));
    EXPECT_EQ(display->GetArrivalSound(), nullptr);

    // A marked arrival: the sound joins the on_open actions, plays once and
    // leaves them.
    Log().clear();
    arrival.marked = 1;
    display->OnOpen();
    EXPECT_EQ(actions->GetCount(), 2);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1", "run:77"}));
    EXPECT_EQ(display->GetArrivalSound(), nullptr);
    EXPECT_EQ(actions->GetCount(), 1);
    Log().clear();
    display->OnOpen();
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1"}));

    // The recorded page is no arrival.
    arrival.marked = 1;
    arrival.recorded = window->GetPageId();
    Log().clear();
    display->OnOpen();
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:1"}));
}

TEST_F(DisplayPanelTest, AFailedSetUpLeavesNoSoundAndTheNextArrivalTriesAgain) {
    LoggedSounds sounds;
    const QMCServiceScope<QMCMediaService> mediaScope(sounds);
    // Without an on_open handler nothing is made.
    EXPECT_EQ(display->PlayArrivalSound("arrive"), 0);
    EXPECT_TRUE(sounds.names.empty());

    auto* handler = new QMCEventHandler();
    handler->SetEventId(static_cast<std::int16_t>(g_Evt_on_open.GetValue()));
    handler->SetActions(new QMCObList());
    display->GetHandlers().AddTail(handler);
    sounds.fail = true;
    EXPECT_EQ(display->PlayArrivalSound("arrive"), 0);
    EXPECT_EQ(display->GetArrivalSound(), nullptr);
    EXPECT_EQ(handler->GetActions()->GetCount(), 0);
    sounds.fail = false;
    EXPECT_EQ(display->PlayArrivalSound("arrive"), 1);
    EXPECT_EQ(handler->GetActions()->GetCount(), 1);
    // A second sound before the first played replaces it.
    EXPECT_EQ(display->PlayArrivalSound("again"), 1);
    EXPECT_EQ(handler->GetActions()->GetCount(), 1);
    // Closing the panel with the sound still waiting frees it once (the
    // sanitizer would see a second delete).
    display.reset();
}

}  // namespace
