// The media control strip: its record, the pictures its buttons show as the
// media is started, paused, resumed, ends and is rewound, the clicks that
// only stop other media or do nothing at the end, polling, and the meter
// (never drawn past its picture).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"
#include "script/QMCAction.h"
#include "stage/QMCControlStrip.h"
#include "tests/stage/StageSupport.h"
#include "tests/support/FakeServices.h"
#include "tests/support/StubMediaPlayer.h"

using namespace pwtest;

namespace {

using Picture = QMCControlStrip::Picture;

// A media action whose position, length and states the test sets; what
// the strip asks of it is logged.
class StripAction : public QMCAction {
public:
    explicit StripAction(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    QMCFlag Execute() override {
        m_Log.push_back(m_Name + ":execute");
        return 1;
    }
    QMCFlag Post(QMCFlag) override {
        m_Log.push_back(m_Name + ":post");
        running = 1;
        return 1;
    }
    QMCFlag Resume() override {
        m_Log.push_back(m_Name + ":resume");
        paused = 0;
        running = 1;
        return 1;
    }
    QMCFlag HandleMediaMessage(const QMCWindowMessage&) override {
        m_Log.push_back(m_Name + ":message");
        return 1;
    }
    void SetDone(QMCFlag done) override {
        if (done != 0) m_Log.push_back(m_Name + ":done");
        QMCAction::SetDone(done);
    }
    std::int32_t GetPosition() override { return position; }
    std::int32_t GetLength() override { return length; }
    QMCFlag IsRunning() override { return running; }
    QMCFlag IsPaused() override { return paused; }

    std::int32_t position = 0;
    std::int32_t length = 100;
    QMCFlag running = 0;
    QMCFlag paused = 0;

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};


// Solid pictures: the index of each is 100 + its number; the background is
// 40 x 20, the buttons 8 x 8 at (10, 0) and (24, 0), the meter 20 x 4 at
// (2, 12).
class TestStrip : public QMCControlStrip {
public:
    TestStrip(plat::HDC dc, plat::HPALETTE palette, bool withAction, std::vector<std::string>& log)
        : m_Dc(dc), m_Palette(palette), m_WithAction(withAction), m_Log(log) {}
    QMCFlag Create() override {
        for (int p = 0; p < kPictureCount; ++p) {
            const auto which = static_cast<Picture>(p);
            const int w = which == kBackground ? 40 : which == kMeter ? 20 : 8;
            const int h = which == kBackground ? 20 : which == kMeter ? 4 : 8;
            SetPicture(which, Solid(w, h, static_cast<std::uint8_t>(100 + p)));
        }
        PlaceParts();
        if (m_WithAction) {
            auto play = std::make_unique<StripAction>(m_Log, "play");
            play_ = play.get();
            SetActions(std::move(play), std::make_unique<StripAction>(m_Log, "stop"),
                       std::make_unique<StripAction>(m_Log, "rewind"));
        }
        return 1;
    }
    QMCPoint GetDefaultPlayPosition() override { return QMCPoint(10, 0); }
    QMCPoint GetDefaultRewindPosition() override { return QMCPoint(24, 0); }
    QMCPoint GetDefaultMeterPosition() override { return QMCPoint(2, 12); }
    StripAction* play_ = nullptr;

private:
    QMCDibSection Solid(int w, int h, std::uint8_t index) {
        void* bits = nullptr;
        QMCDibSection dib = CreatePaletteDibSection(m_Dc, m_Palette, w, -h, &bits, nullptr);
        if (bits != nullptr) std::memset(bits, index, static_cast<std::size_t>((w + 3) & ~3) * h);
        return dib;
    }
    plat::HDC m_Dc;
    plat::HPALETTE m_Palette;
    bool m_WithAction;
    std::vector<std::string>& m_Log;
};

class ControlStripTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        SetStrings({"Hand"});
    }
    void TearDown() override {
        // The list of open players deletes what it holds.
        if (otherListed) {
            GetMediaPlayerList().Remove(other);
        } else {
            delete other;
        }
        StageTest::TearDown();
    }
    // The strip's record: at (4, 4) - (44, 24), media "globe", the flags.
    static Rec Record(std::int16_t autoPlay, std::int16_t rewindAtEnd) {
        Common c;
        c.rect = QMCRect(0, 0, 1, 1);
        Rec r = CommonRecord(c);
        r.I32(0x40).I16(4).I16(4).I16(44).I16(24);
        r.I16(5).Raw({'g', 'l', 'o', 'b', 'e'}).I32(1);
        r.I16(autoPlay).I16(rewindAtEnd);
        r.I16(1).I16(2).I16(3).I16(4).I16(5).I16(6);
        return r;
    }
    TestStrip* Add(bool withAction, std::int16_t rewindAtEnd = 0) {
        auto* strip = static_cast<TestStrip*>(ReadInto(new TestStrip(screen->GetDC(), palette, withAction, log),
                                                       Record(0, rewindAtEnd), g_Obj_AnimControl));
        if (strip != nullptr) strip->Create();
        return strip;
    }
    // The pictures shown after a draw.
    static std::pair<Picture, Picture> Shown(TestStrip* s) { return {s->GetShownPlay(), s->GetShownRewind()}; }
    // A click (press and release) at the strip point.
    QMCFlag Click(TestStrip* s, int x, int y) {
        const QMCPoint at(4 + x, 4 + y);
        s->OnMouseDown(at);
        return s->OnClick(at, 0);
    }
    QMCFlag ClickPlay(TestStrip* s) { return Click(s, 12, 2); }
    QMCFlag ClickRewind(TestStrip* s) { return Click(s, 26, 2); }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> taken = log;
        log.clear();
        return taken;
    }

    std::vector<std::string> log;
    // A player the list of open players holds while "other media" plays.
    pwtest::StubMediaPlayer* other = new pwtest::StubMediaPlayer("other.wav", 1, 1);
    bool otherListed = false;
    pwtest::TimerFrame frame;
    pwtest::MainFrameScope frameScope{frame};
};

TEST_F(ControlStripTest, RecordReplacesStyleAndBoundsAndACutRecordIsRefused) {
    TestStrip* s = Add(true, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRect(), QMCRect(4, 4, 44, 24));
    EXPECT_EQ(s->GetStyleFlags(), 0x40u);
    EXPECT_EQ(s->GetMediaName(), QMCString("globe"));
    EXPECT_EQ(s->GetCursorName(), QMCString("Hand"));
    EXPECT_EQ(s->GetAutoPlay(), 0);
    EXPECT_EQ(s->GetRewindAtEnd(), 1);
    // Create placed the parts at the class's positions with the buttons'
    // sizes.
    EXPECT_EQ(s->GetPlayRect(), QMCRect(10, 0, 18, 8));
    EXPECT_EQ(s->GetRewindRect(), QMCRect(24, 0, 32, 8));

    const Bytes full = Record(0, 0).Get();
    for (std::size_t cut : {full.size() - 1, full.size() - 12}) {
        Bytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        TestStrip strip(screen->GetDC(), palette, false, log);
        EXPECT_EQ(strip.ReadDefinition(archive, panel.get(), g_Obj_AnimControl), 0) << cut;
    }
}

TEST_F(ControlStripTest, WithoutAPlayActionBothButtonsAreGreyedAndClicksGoToTheDefaults) {
    TestStrip* s = Add(false);
    ASSERT_NE(s, nullptr);
    s->OnOpen();
    EXPECT_EQ(s->IsReady(), 1);
    ClearScreen(0);
    ASSERT_NE(s->Draw(screen.get(), nullptr), 0);
    EXPECT_EQ(Shown(s), std::make_pair(QMCControlStrip::kPlayAlternate, QMCControlStrip::kRewindAlternate));
    const Bytes pixels = Screen();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)]; };
    EXPECT_EQ(at(4 + 12, 4 + 2), 100 + QMCControlStrip::kPlayAlternate);
    EXPECT_EQ(at(4 + 26, 4 + 2), 100 + QMCControlStrip::kRewindAlternate);
    EXPECT_EQ(at(4 + 3, 4 + 13), 100 + QMCControlStrip::kBackground);  // no meter
    EXPECT_EQ(at(0, 0), 0);                                            // outside the strip
    ClickPlay(s);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlStripTest, PlayPauseResumeEndAndRewindShowTheirPictures) {
    TestStrip* s = Add(true, 1);
    ASSERT_NE(s, nullptr);
    s->OnOpen();
    StripAction& play = *s->play_;
    ASSERT_EQ(s->Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(Shown(s), std::make_pair(QMCControlStrip::kPlayAlternate, QMCControlStrip::kRewindAlternate));

    // Start: posted, polled every 100 ms; the play button shows pause.
    EXPECT_EQ(ClickPlay(s), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:post"}));
    EXPECT_EQ(frame.timers, (std::vector<std::string>{"set:0"}));
    EXPECT_EQ(frame.owner, s);
    EXPECT_FALSE(panel->redraws.empty());
    play.position = 30;
    s->Draw(screen.get(), nullptr);
    EXPECT_EQ(s->GetShownPlay(), QMCControlStrip::kPauseNormal);
    EXPECT_EQ(s->GetShownMeterWidth(), 6);  // 30 of 100 on 20 pixels

    // Pause: the stop action runs and polling ends.
    ClickPlay(s);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stop:execute"}));
    EXPECT_EQ(frame.timers.back(), "kill:-1");
    play.running = 0;
    play.paused = 1;
    s->Draw(screen.get(), nullptr);
    EXPECT_EQ(Shown(s), std::make_pair(QMCControlStrip::kPlayNormal, QMCControlStrip::kRewindNormal));

    // Resume, then the polling tick sees the end: stop, rewind (rewind at
    // end is set), polling ends, both buttons greyed again.
    ClickPlay(s);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:resume"}));
    EXPECT_EQ(frame.timers.back(), "set:0");
    QMCWindowMessage tick{};
    s->HandleMessage(tick);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:message"}));
    EXPECT_EQ(s->IsShowingPause(), 1);
    play.running = 0;
    play.position = 0;
    s->HandleMessage(tick);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:message", "play:done", "stop:execute", "rewind:execute"}));
    EXPECT_EQ(frame.timers.back(), "kill:-1");
    EXPECT_EQ(s->IsShowingPause(), 0);
    EXPECT_EQ(s->IsRewound(), 1);
    s->Draw(screen.get(), nullptr);
    EXPECT_EQ(s->GetShownRewind(), QMCControlStrip::kRewindAlternate);
    s->Draw(screen.get(), nullptr);
    EXPECT_EQ(s->GetShownPlay(), QMCControlStrip::kPlayAlternate);
    // Rewound at the start: the rewind button does nothing more.
    ClickRewind(s);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ControlStripTest, PlayOnlyStopsOtherMediaAndDoesNothingAtTheEnd) {
    TestStrip* s = Add(true);
    ASSERT_NE(s, nullptr);
    StripAction& play = *s->play_;
    GetMediaPlayerList().AddTail(other);
    otherListed = true;
    ClickPlay(s);
    EXPECT_EQ(other->playing, 0);  // stopped by the click
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(s->IsShowingPause(), 0);
    ClickPlay(s);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:post"}));

    // At its very end (position = length, not 0) a click starts nothing
    // until the media is rewound; the rewind button marks it done and
    // rewinds.
    play.running = 0;
    play.position = play.length;
    s->HandleMessage(QMCWindowMessage{});
    TakeLog();
    ClickPlay(s);
    EXPECT_TRUE(TakeLog().empty());
    ClickRewind(s);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:done", "rewind:execute"}));
}

// The play action's end comes through the strip's end watch before any
// tick sees it (the media's own monitor finished the action): the strip
// ends the play as the tick would, shows play again, and does so once.
// A pause or a rewind, which end nothing, leave the strip as they set it.
TEST_F(ControlStripTest, AnEndHeardThroughTheWatchEndsThePlay) {
    TestStrip* s = Add(true, 1);
    ASSERT_NE(s, nullptr);
    StripAction& play = *s->play_;
    ASSERT_EQ(play.AddDoneWatch(s), 1);
    ClickPlay(s);
    play.position = 50;
    TakeLog();
    // Paused, then marked done by the rewind button: no end steps.
    ClickPlay(s);
    play.running = 0;
    play.paused = 1;
    ClickPlay(s);
    play.running = 1;
    play.paused = 0;
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stop:execute", "play:resume"}));
    EXPECT_EQ(s->IsShowingPause(), 1);
    // Ended: the monitor stopped the media and finished the action.
    play.running = 0;
    play.position = play.length;
    play.SetDone(1);
    // (The second marking is the strip's own end step; on a done action it does nothing.)
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:done", "play:done", "stop:execute", "rewind:execute"}));
    EXPECT_EQ(s->IsShowingPause(), 0);
    EXPECT_EQ(s->IsRewound(), 1);
    EXPECT_EQ(frame.timers.back(), "kill:-1");
    s->Draw(screen.get(), nullptr);
    EXPECT_NE(s->GetShownPlay(), QMCControlStrip::kPauseNormal);
    // Started again and rewound while it runs: the rewind button's steps only.
    play.position = 0;
    play.SetDone(0);
    ClickPlay(s);
    play.position = 20;
    TakeLog();
    ClickRewind(s);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play:done", "rewind:execute"}));
}

TEST_F(ControlStripTest, MeterIsNeverDrawnPastItsPicture) {
    struct Case {
        std::int32_t position, length, width, fill;
    };
    for (const Case& c : std::vector<Case>{{30, 120, 100, 25},
                                           {0, 120, 100, 0},
                                           {120, 120, 100, 100},
                                           {500, 120, 100, 100},
                                           {-40, 120, 100, 0},
                                           {10, 0, 100, 0},
                                           {0x7FFFFFFF, 0x7FFFFFFE, 158, 158}}) {
        EXPECT_EQ(MeterFill(c.position, c.length, c.width), c.fill) << c.position << "/" << c.length;
    }
    // A player that overran its length: the meter stops at its own edge and
    // the strip's background shows beyond it.
    TestStrip* s = Add(true);
    ASSERT_NE(s, nullptr);
    s->play_->position = 250;
    ClearScreen(0);
    ASSERT_EQ(s->Draw(screen.get(), nullptr), 1);
    EXPECT_EQ(s->GetShownMeterWidth(), 20);
    const Bytes pixels = Screen();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)]; };
    EXPECT_EQ(at(4 + 2 + 19, 4 + 13), 100 + QMCControlStrip::kMeter);
    EXPECT_EQ(at(4 + 2 + 20, 4 + 13), 100 + QMCControlStrip::kBackground);
}

}  // namespace
