// The help and option screens' objects on a stage panel: the help pane's
// scroll range (pictures shorter than, as tall as and a little taller than
// the pane never scroll), the pane following its bar, picture switching by
// message with its index checked, definitions with too many pictures or
// counts past the data; the toggle button's three modes, its messages, the
// option toggle it flips (and the Option command that runs), the top-page
// and enabled guards; the title scroll bar's sound names; and the group
// that selects its first item when it opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "core/QMCArchive.h"
#include "core/QMCService.h"
#include "media/QMCMediaServices.h"
#include "media/QMCWaveActions.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCScriptVariable.h"
#include "stage/QMCScrollBar.h"
#include "tests/stage/StageSupport.h"
#include "title/data/QMCOptionState.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCTechHelp.h"
#include "title/screens/QMCTitleScrollBar.h"
#include "title/screens/QMCToggleButton.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/HelpObjectRecords.h"
#include "tools/lib/WaveWriter.h"

using namespace pwtest;

namespace {

// Option in these tests: logs its command with the value of its toggle.
class LoggedOption : public QMCAction {
public:
    LoggedOption() { m_TypeId = g_Act_Option; }
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget*) override {
        return archive.ReadInt32(m_Command).Fail() != 0 ? 0 : 1;
    }
    QMCFlag Execute() override {
        QMCTitleState* state = QMCTitleState::Get();
        const int value = state != nullptr ? state->GetOptionState().GetToggleForCommand(m_Command) : -1;
        Log().push_back("option:" + std::to_string(m_Command) + "=" + std::to_string(value));
        return 1;
    }
    void CopyFrom(const LoggedOption& source) {
        QMCAction::CopyFrom(source);
        m_Command = source.m_Command;
    }
    std::int32_t m_Command = 0;
};

constexpr std::int32_t kToggleId = 5;
constexpr std::int32_t kToggleCommand = 7;
constexpr std::uint8_t kUp = 1;
constexpr std::uint8_t kDown = 2;

class HelpTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        RegisterActionClass(KwAct::Option, MakeActionClass<LoggedOption>());
        frame_ = new QMCMainFrame();
        QMCMainFrame::Set(frame_);
        auto state = std::make_unique<QMCTitleState>();
        const std::vector<std::uint8_t> toggles = pwtools::CaptureBytes([](QMCOutArchive& out) {
            out.WriteCount(1);
            out.WriteInt32(kToggleId).WriteInt16(1).WriteInt16(kToggleCommand);
        });
        QMCArchive archive(toggles.data(), static_cast<std::uint32_t>(toggles.size()));
        ASSERT_EQ(state->GetOptionState().ReadToggles(archive), 1);
        state->GetOptionState().SetSettingsFile(QMCBaseString((dataDir / "pw32.ini").string().c_str()));
        state_ = state.get();
        frame_->SetAppState(state.release());
        SetOpenPages({window.get()});
        // Strings 1..4 the bar's pictures, 5..12 the help pictures, 13, 14
        // the button's.
        SetStrings({"up", "down", "thumb", "track", "help0", "help1", "help2", "help3", "help4", "help5", "help6",
                    "help7", "tbup", "tbdown"});
        WritePicture("up", 4, 4, std::vector<std::uint8_t>(16, 1));
        WritePicture("down", 4, 4, std::vector<std::uint8_t>(16, 2));
        WritePicture("thumb", 4, 6, std::vector<std::uint8_t>(24, 3));
        WritePicture("track", 4, 2, std::vector<std::uint8_t>(8, 4));
        WritePicture("tbup", 8, 8, std::vector<std::uint8_t>(64, kUp));
        WritePicture("tbdown", 8, 8, std::vector<std::uint8_t>(64, kDown));
    }
    void TearDown() override {
        QMCMainFrame::Set(nullptr);
        delete frame_;
        StageTest::TearDown();
    }

    // A help picture 20 wide whose row y holds the value 1 + y % 250.
    void WriteHelpPicture(const std::string& name, int height) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(20 * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 20; ++x) pixels[static_cast<std::size_t>(y) * 20 + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(1 + y % 250);
        WritePicture(name, 20, height, pixels);
    }

    template <class T>
    T* Read(T* object, const std::vector<std::uint8_t>& bytes, std::int16_t type, bool add = true) {
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (object->ReadDefinition(archive, panel.get(), QMCObjectTypeId(type)) == 0) {
            delete object;
            return nullptr;
        }
        EXPECT_EQ(archive.Remaining(), 0u);
        if (add) panel->AddObject(object);
        return object;
    }

    // The bar (id 2) at the pane's right, its line step given.
    QMCTitleScrollBar* AddBar(std::int32_t step = 1, const std::string& press = "", const std::string& release = "") {
        pwtools::ScrollBarRecord r;
        r.client.id = 2;
        r.client.rect = QMCRect(30, 0, 34, 20);
        r.bitmaps = {1, 2, 3, 4, 0, 0, 0, 0};
        r.repeat = {1, 1, step, step};
        r.pressSound = press;
        r.releaseSound = release;
        auto* bar = Read(new QMCTitleScrollBar(),
                         pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteTitleScrollBar(out, r); }),
                         KwObj::ScrollBar);
        if (bar != nullptr) {
            EXPECT_EQ(bar->Create(), 1);
        }
        return bar;
    }

    static pwtools::TechHelpRecord PaneRecord(std::vector<std::uint32_t> pictures, std::int32_t bar = 2) {
        pwtools::TechHelpRecord r;
        r.client.id = 1;
        r.client.rect = QMCRect(0, 0, 20, 20);
        r.pictures = std::move(pictures);
        r.scrollBarId = bar;
        return r;
    }
    QMCTechHelp* AddPane(const pwtools::TechHelpRecord& r, bool add = true) {
        return Read(new QMCTechHelp(),
                    pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteTechHelp(out, r); }), KwObj::TechHelp,
                    add);
    }

    // The value at the pane's top-left on the screen.
    std::uint8_t PaneTop() { return Screen()[0]; }

    QMCMainFrame* frame_ = nullptr;
    QMCTitleState* state_ = nullptr;
};

// ---- the help pane ----------------------------------------------------------------------

TEST_F(HelpTest, ScrollRangeIsInSeventeenRowStepsAndNeverNegative) {
    struct Case {
        int height;
        std::int32_t highest, page;
    };
    // Pane 20 high: shorter, as tall, 16 and 17 rows taller, and taller.
    for (const Case& k : {Case{10, 0, 20}, Case{20, 0, 20}, Case{36, 0, 20}, Case{37, 1, 1}, Case{108, 5, 1},
                          Case{400, 22, 1}}) {
        SCOPED_TRACE(k.height);
        WriteHelpPicture("help0", k.height);
        QMCTitleScrollBar* bar = AddBar();
        QMCTechHelp* pane = AddPane(PaneRecord({5}));
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->Create(), 1);
        std::int32_t low = -1;
        std::int32_t high = -1;
        pane->GetRange(low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, k.highest);
        EXPECT_EQ(pane->GetScrollPageSize(), k.page);
        // The bar took the pane's range and page and moves it.
        bar->GetRange(low, high);
        EXPECT_EQ(high, k.highest);
        EXPECT_EQ(bar->GetScrollPageSize(), k.page);
        EXPECT_EQ(bar->GetPartner(), pane);
        EXPECT_EQ(bar->GetNotifyTarget(), pane);
        // At the far end the pane's bottom row is the picture's last row (or
        // the top row when there is nothing to scroll).
        bar->SetPosition(1000);
        EXPECT_EQ(pane->GetCurrentPosition(), k.highest);
        ClearScreen(0);
        panel->redraws.clear();
        ASSERT_EQ(pane->Refresh(), 1);
        if (k.height < 20) {
            // Shorter than the pane: the panel draws it with its ground.
            EXPECT_EQ(panel->redraws, (std::vector<QMCRect>{QMCRect(0, 0, 20, 20)}));
            ASSERT_EQ(pane->Draw(screen.get(), nullptr), 1);
        }
        const int row = k.highest == 0 ? 0 : pane->ValueToPixels(k.highest);
        EXPECT_EQ(PaneTop(), 1 + row % 250);
        EXPECT_GE(row, 0);
        EXPECT_LE(row + 20, std::max(20, k.height));
        panel = std::make_unique<TestPanel>();
        panel->SetRect(QMCRect(0, 0, 64, 48));
        panel->BindPage(window.get());
    }
}

TEST_F(HelpTest, ThePaneFollowsTheBarWithoutMovingTwice) {
    WriteHelpPicture("help0", 20 + 17 * 10);
    QMCTitleScrollBar* bar = AddBar(2);
    QMCTechHelp* pane = AddPane(PaneRecord({5}));
    ASSERT_EQ(pane->Create(), 1);
    // A press on the down arrow steps the bar by two; the pane is told and
    // is also stepped as the bar's partner: it ends where the bar is.
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(31, 18)), 1);
    bar->OnClick(QMCPoint(31, 18), 0);
    EXPECT_EQ(bar->GetCurrentPosition(), 2);
    EXPECT_EQ(pane->GetCurrentPosition(), 2);
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(31, 1)), 1);  // the up arrow
    bar->OnClick(QMCPoint(31, 1), 0);
    EXPECT_EQ(pane->GetCurrentPosition(), 0);
    // Without a bar the pane steps by itself.
    pane->OnObjectMessage(kGroupScrollBarGone, 0, 0, 0);
    EXPECT_EQ(pane->GetScrollBar(), nullptr);
    pane->LineDown();
    EXPECT_EQ(pane->GetCurrentPosition(), 1);
}

TEST_F(HelpTest, PicturesSwitchByMessageAndBadIndexesChangeNothing) {
    WriteHelpPicture("help0", 20 + 17 * 5);
    WritePicture("help1", 20, 37, std::vector<std::uint8_t>(20 * 37, 200));
    AddBar();
    QMCTechHelp* pane = AddPane(PaneRecord({5, 6}));
    ASSERT_EQ(pane->Create(), 1);
    for (std::int32_t bad : {-1, 2, 6, 1000, INT32_MIN}) {
        EXPECT_EQ(pane->OnSendMessageInt(bad), 0) << bad;
        EXPECT_STREQ(pane->GetImageName().CStr(), "help0");
    }
    std::int32_t low = 0;
    std::int32_t high = 0;
    pane->GetRange(low, high);
    EXPECT_EQ(high, 5);
    ClearScreen(0);
    EXPECT_EQ(pane->OnSendMessageInt(1), 1);  // loaded, ranged and drawn at once
    EXPECT_STREQ(pane->GetImageName().CStr(), "help1");
    pane->GetRange(low, high);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(PaneTop(), 200);
    EXPECT_EQ(pane->GetScrollBar()->GetCurrentPosition(), 0);  // the bar went home
}

TEST_F(HelpTest, DefinitionsKeepSixPicturesAndRefuseCountsPastTheData) {
    WriteHelpPicture("help0", 40);
    AddBar();
    // Eight names: six kept, the bar id after all eight still read.
    QMCTechHelp* pane = AddPane(PaneRecord({5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetPictureCount(), 6);
    EXPECT_STREQ(pane->GetPictureName(5).CStr(), "help5");
    EXPECT_STREQ(pane->GetPictureName(6).CStr(), "");
    EXPECT_EQ(pane->GetScrollBarId(), 2);
    EXPECT_EQ(pane->OnSendMessageInt(6), 0);
    for (std::uint32_t stored : {1000u, 0xFFFFFFFFu, 3u}) {
        pwtools::TechHelpRecord r = PaneRecord({5, 6});
        r.storedCount = stored;
        EXPECT_EQ(AddPane(r), nullptr) << stored;
    }
    EXPECT_EQ(AddPane(PaneRecord({})) != nullptr, true);  // no picture: read, then nothing loads
}

TEST_F(HelpTest, MissingBarOrPictureFailsCreateAndEitherSideMayGoFirst) {
    WriteHelpPicture("help0", 60);
    QMCTechHelp* lonely = AddPane(PaneRecord({5}, 9));
    EXPECT_EQ(lonely->Create(), 0);  // no object 9
    QMCTechHelp* notABar = AddPane(PaneRecord({5}, 1));
    EXPECT_EQ(notABar->Create(), 0);  // object 1 is a pane
    QMCTitleScrollBar* bar = AddBar();
    QMCTechHelp* unnamed = AddPane(PaneRecord({7}));
    EXPECT_EQ(unnamed->Create(), 0);  // its picture is not there
    // A pane outside the panel's list goes first: the bar forgets it and
    // its presses move nothing that is gone.
    QMCTechHelp* pane = AddPane(PaneRecord({5}), false);
    ASSERT_EQ(pane->Create(), 1);
    delete pane;
    EXPECT_EQ(bar->GetPartner(), nullptr);
    EXPECT_EQ(bar->GetNotifyTarget(), nullptr);
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(31, 18)), 1);
    bar->OnClick(QMCPoint(31, 18), 0);
}

// ---- the toggle button ------------------------------------------------------------------

class ToggleTest : public HelpTest {
protected:
    // Messages 101 up, 102 down, 103 enable, 104 disable, 105 journeys.
    QMCToggleButton* AddToggle(std::int16_t mode, std::int32_t id = 3, const char* sound = "") {
        Common c;
        c.id = id;
        c.rect = QMCRect(40, 20, 48, 28);
        c.handlers = Handlers({{static_cast<std::int16_t>(KwEvt::on_click), {1}},
                               {static_cast<std::int16_t>(KwEvt::on_clickdown), {2}}});
        Rec r = CommonRecord(c);
        r.I32(13).I32(14).I32(0).I16(0).I16(0);  // pictures, start disabled, transparent
        r.I16(1).I32(0);                          // shown, callback argument
        r.I32(101).I32(102).I32(103).I32(104).I32(105).I16(mode);
        const std::string name(sound);
        r.I16(static_cast<std::int32_t>(name.size()));
        for (char ch : name) r.Raw({static_cast<std::uint8_t>(ch)});
        auto* button = static_cast<QMCToggleButton*>(ReadInto(new QMCToggleButton(), r, QMCObjectTypeId(KwObj::ToggleButton)));
        if (button != nullptr && name.empty()) {
            EXPECT_EQ(button->Create(), 1);
        }
        return button;
    }
    std::uint8_t Shown() { return Screen()[static_cast<std::size_t>(20 * 64 + 40)]; }
    void Press(QMCToggleButton* b) {
        b->OnMouseDown(QMCPoint(44, 24));
        b->OnClick(QMCPoint(44, 24), 0);
        PumpQueue();
    }
};

TEST_F(ToggleTest, MomentaryAndLatchedButtons) {
    QMCToggleButton* spring = AddToggle(0);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->GetPictureRect(), QMCRect(40, 20, 48, 28));
    EXPECT_EQ(spring->TestStyleFlags(kStyleAlwaysActive), 1);
    ClearScreen(0);
    spring->OnMouseDown(QMCPoint(44, 24));
    EXPECT_EQ(spring->GetToggleState(), QMCToggleButton::kPressed);
    EXPECT_EQ(Shown(), kDown);
    spring->OnClick(QMCPoint(44, 24), 0);
    EXPECT_EQ(spring->GetToggleState(), QMCToggleButton::kUp);
    EXPECT_EQ(Shown(), kUp);
    PumpQueue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:2", "run:1"}));  // on_clickdown, then on_click

    // A release outside springs back without a click.
    Log().clear();
    spring->OnMouseDown(QMCPoint(44, 24));
    spring->OnClick(QMCPoint(60, 40), 0);
    PumpQueue();
    EXPECT_EQ(spring->GetToggleState(), QMCToggleButton::kPressed);
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:2"}));

    QMCToggleButton* latch = AddToggle(1, 4);
    Press(latch);
    EXPECT_EQ(latch->GetToggleState(), QMCToggleButton::kLatched);
    ClearScreen(0);
    latch->Draw(screen.get(), nullptr);
    EXPECT_EQ(Shown(), kDown);
    Log().clear();
    Press(latch);  // latched: ignored until the up message
    EXPECT_EQ(latch->GetToggleState(), QMCToggleButton::kLatched);
    EXPECT_TRUE(Log().empty());
    latch->OnSendMessage(101);
    EXPECT_EQ(latch->GetToggleState(), QMCToggleButton::kUp);
    latch->OnSendMessage(102);
    EXPECT_EQ(latch->GetToggleState(), QMCToggleButton::kLatched);
    latch->OnSendMessage(999);  // no message of its own: nothing
    EXPECT_EQ(latch->GetToggleState(), QMCToggleButton::kLatched);
}

TEST_F(ToggleTest, OptionToggleFlipsTheToggleRunsItsCommandAndShowsIt) {
    QMCToggleButton* toggle = AddToggle(2, kToggleId);
    ClearScreen(0);
    toggle->Draw(screen.get(), nullptr);
    EXPECT_EQ(Shown(), kUp);  // toggle on: the first picture
    Press(toggle);
    EXPECT_EQ(state_->GetOptionState().GetToggle(kToggleId), 0);
    EXPECT_EQ(toggle->GetToggleState(), QMCToggleButton::kUp);
    EXPECT_EQ(Shown(), kDown);
    EXPECT_EQ(Log(), (std::vector<std::string>{"option:7=0", "run:2", "run:1"}));
    Log().clear();
    Press(toggle);
    EXPECT_EQ(state_->GetOptionState().GetToggle(kToggleId), 1);
    EXPECT_EQ(Shown(), kUp);
    EXPECT_EQ(Log().front(), "option:7=1");
    // A toggle button with no toggle of its id shows the first picture and
    // flips nothing.
    QMCToggleButton* stray = AddToggle(2, 77);
    Log().clear();
    Press(stray);
    EXPECT_EQ(Log(), (std::vector<std::string>{"run:2", "run:1"}));
}

TEST_F(ToggleTest, DisabledOrNotOnTheTopPageTheButtonIsQuiet) {
    QMCToggleButton* button = AddToggle(0);
    button->OnSendMessage(104);
    EXPECT_EQ(button->GetPageCloseIfClicked(), 0);
    ClearScreen(0);
    EXPECT_EQ(button->Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(Shown(), 0);  // not drawn
    Press(button);
    EXPECT_TRUE(Log().empty());
    button->OnSendMessage(103);
    Press(button);
    EXPECT_EQ(Log().size(), 2u);

    // The journey message: no journey count disables and asks the panel to
    // redraw the button; then 18 journeys disable, 19 and more enable.
    panel->redraws.clear();
    button->OnSendMessage(105);
    EXPECT_EQ(button->GetPageCloseIfClicked(), 0);
    EXPECT_FALSE(panel->redraws.empty());
    auto* journeys = new QMCScriptVariable(state_->GetJourneyCountVarId(), ValueNumber);
    QMCArray<std::int32_t> scalar;
    scalar.Add(1);
    journeys->SetDimensions(scalar);
    GetScopeRegistry().GetGlobalScope(0)->GetVariables().AddTail(journeys);
    for (const auto& [count, enabled] : {std::pair{18, 0}, std::pair{19, 1}, std::pair{25, 1}, std::pair{-1, 0}}) {
        journeys->SetNumber(count);
        button->OnSendMessage(105);
        EXPECT_EQ(button->GetPageCloseIfClicked(), enabled) << count;
    }
    GetScopeRegistry().RemoveGlobalScopes();
    button->OnSendMessage(103);

    // Not the top page: the press and click do nothing, the click ends the
    // busy state with the arrow.
    FakePageWindow other;
    SetOpenPages({window.get(), &other});
    Log().clear();
    cursors.clear();
    Press(button);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(cursors, (std::vector<std::string>{"Arrow"}));
    SetOpenPages({window.get()});
}

TEST_F(ToggleTest, TheClickSoundNameIsSharedAndTakenAtCreate) {
    AddToggle(0, 3, "first");
    EXPECT_STREQ(QMCToggleButton::GetSharedClickSound().CStr(), "first");
    AddToggle(0, 4, "second");
    EXPECT_STREQ(QMCToggleButton::GetSharedClickSound().CStr(), "second");
    // A record cut inside its sound name is refused.
    Rec r;
    r.I32(1);
    EXPECT_EQ(ReadInto(new QMCToggleButton(), r, QMCObjectTypeId(KwObj::ToggleButton)), nullptr);
}

// ---- the title's scroll bar ----------------------------------------------------------------

TEST_F(HelpTest, TheTitleScrollBarReadsItsSoundsAfterTheBarsRecord) {
    QMCTitleScrollBar* bar = AddBar(1, "press", "release");
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->GetPressSound().CStr(), "press");
    EXPECT_STREQ(bar->GetReleaseSound().CStr(), "release");
    // The stage's record alone (no sounds) is cut short for the title's bar.
    pwtools::ScrollBarRecord r;
    r.client.id = 3;
    const auto bytes = pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteScrollBar(out, r); });
    QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCTitleScrollBar plain;
    EXPECT_EQ(plain.ReadDefinition(archive, panel.get(), QMCObjectTypeId(KwObj::ScrollBar)), 0);
}

// The bar's two sounds play at once, not queued, so the navigation-sounds
// toggle, which holds queued ones back, does not silence them.
TEST_F(HelpTest, TheTitleScrollBarsSoundsPlayAtOnceWithTheNavigationSoundsOff) {
    const QMCServiceScope<QMCMediaService> media(GetMediaPlayers());
    RegisterWaveClasses();
    RegisterNavSoundAction();
    for (const char* name : {"press", "release"})
        pwtools::WriteBytes((dataDir / (std::string(name) + ".wav")).string(),
                            pwtools::PcmWaveFile(1, 11025, 8, pwtools::Samples(64, 0)));
    QMCTitleScrollBar* bar = AddBar(1, "press", "release");
    ASSERT_NE(bar, nullptr);
    DisableActionType(g_Act_PlayNavSound);
    ASSERT_EQ(bar->OnMouseDown(QMCPoint(31, 18)), 1);
    EXPECT_NE(IsAnyMediaPlaying(), 0) << "press";
    StopAllMedia(0);
    bar->OnClick(QMCPoint(31, 18), 0);
    EXPECT_NE(IsAnyMediaPlaying(), 0) << "release";
    StopAllMedia(0);
    EnableActionType(g_Act_PlayNavSound);
    EXPECT_FALSE(QueuePosted());
}

}  // namespace
