// The movie page's objects on the headless engine with real players: the
// videocontrol strip over a movie made by ffmpeg and the AnimControl strip
// over a generated animation (play, pause, play on, rewind, the meter, the
// end), MovieControl (its record, a click that plays its animation through
// the main frame's message hook, the end that stops and rewinds it, an
// animation that does not open), and StashedBitmap (draws the option
// state's kept picture and leaves it to the option state).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "media/QMCMovie.h"
#include "media/QMCPlayVideoAction.h"
#include "stage/QMCPageActions.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCTitleStateServices.h"
#include "title/screens/QMCMediaControls.h"
#include "title/screens/QMCMovieControl.h"
#include "tools/lib/AniWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageRecordWriter.h"

namespace pwtest {
namespace {

constexpr std::uint32_t kPage = 1;
constexpr std::uint32_t kOtherPage = 7;
constexpr std::int32_t kScreen = 2;  // the movie's place-holder
constexpr std::int32_t kVideoStrip = 3;
constexpr std::int32_t kAnimStrip = 4;
constexpr std::int32_t kMovieControl = 5;
constexpr std::int32_t kStashed = 6;
const QMCRect kStashedRect(400, 300, 440, 330);

// Waits for an action's end: counts the ends it is told of.
class EndWatcher : public QMCReceiver {
public:
    void OnWatchEnd(QMCWatch*, std::intptr_t) override { ++ends; }
    int ends = 0;
};

class MovieControlsTest : public TitleActionsTest {
protected:
    // Opens the spinner page and starts its video strip playing.
    void PlayStripOnSpinnerPage(QMCVideoControl** strip) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
        *strip = Find<QMCVideoControl>(kVideoStrip);
        ASSERT_NE(*strip, nullptr);
        Press(**strip, (*strip)->GetPlayRect());
        Run(600);
        ASSERT_EQ((*strip)->IsShowingPause(), 1);
    }
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterMovieActions();
        RegisterMediaControls();
        RegisterMovieControls();
        std::filesystem::copy_file(std::string(PW_MOVIE_DIR) + "/clip.mov", dir_ / "clip.mov");
        ASSERT_TRUE(pwtools::WriteAniFile(pwtools::SampleAnimation(), (dir_ / "bounce.ani").string()));
    }
    void TearDown() override {
        QMCFramePages::Reset();
        titleState_.reset();
        TitleActionsTest::TearDown();
        for (int i = GetMovieWindowList().GetCount(); i > 0; --i) PruneMovieWindows();
    }

    // One page: the movie's screen, its strip, the animation's strip, a
    // MovieControl (of `movieControl`) and a StashedBitmap.
    void OpenPage(const pwtools::MovieControlRecord& movieControl) {
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        w.startPageIds = {kPage};
        pwtools::HotspotRecord screen;
        screen.common.id = kScreen;
        screen.common.rect = QMCRect(20, 20, 180, 140);
        const auto strip = [&w](std::int32_t id, const QMCRect& rect, const char* media) {
            pwtools::ControlStripRecord s;
            s.common.id = id;
            s.common.rect = rect;
            s.rect = rect;
            s.style = 2;
            s.mediaName = media;
            s.cursor = w.AddString("Hand");
            s.rewindAtEnd = 1;
            return s;
        };
        pwtools::ControlStripRecord video = strip(kVideoStrip, QMCRect(200, 20, 360, 68), "\\clip");
        video.placeHolderObject = kScreen;
        video.placeHolderPanel = 1;
        pwtools::DisplayObjectRecord stashed;
        stashed.id = kStashed;
        stashed.rect = kStashedRect;
        pwtools::PanelInstanceRecord panel;
        panel.id = 1;
        panel.objects = {pwtools::HotspotObject(screen), pwtools::VideoControlObject(video),
                         pwtools::AnimControlObject(strip(kAnimStrip, QMCRect(200, 100, 360, 148), "\\bounce")),
                         pwtools::MovieControlObject(movieControl), pwtools::StashedBitmapObject(stashed)};
        pwtools::PageRecord page;
        page.templateId = 1;
        page.name = w.AddString("movies");
        page.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
        ASSERT_TRUE(w.SetBlock(kPage, [page](QMCOutArchive& out) { pwtools::WritePage(out, page); }));
        // A plain page to change to.
        pwtools::PageRecord other;
        other.templateId = 1;
        other.name = w.AddString("elsewhere");
        pwtools::PanelInstanceRecord empty;
        empty.id = 1;
        other.panels = {pwtools::PagePanelRecord{KwPanel::Display, empty}};
        ASSERT_TRUE(w.SetBlock(kOtherPage, [other](QMCOutArchive& out) { pwtools::WritePage(out, other); }));
        ASSERT_NO_FATAL_FAILURE(LoadPageData(w));
        titleState_.emplace(GetTitleStateService());
        ASSERT_NO_FATAL_FAILURE(InstallTitleState([](pwtools::TitleStateBlock&) {}, host_, state_));
        ASSERT_EQ(QMCFramePages::OpenPage(kPage, 0, 0), 1);
        Pump();
    }
    static pwtools::MovieControlRecord Spinner(const char* animation = "\\bounce", std::int16_t seekAtEnd = 1) {
        pwtools::MovieControlRecord r;
        r.common.id = kMovieControl;
        r.common.rect = QMCRect(400, 200, 560, 300);
        r.animation = animation;
        r.position = QMCPoint(400, 200);
        r.seekAtEnd = seekAtEnd;
        return r;
    }

    static QMCPanel* Panel() {
        QMCPageWindow* front = QMCFramePages::GetFirstPage();
        QMCPage* page = front != nullptr ? front->GetPage() : nullptr;
        return page != nullptr ? page->GetPanels().GetHead() : nullptr;
    }
    template <class T>
    static T* Find(std::int32_t id) {
        QMCPanel* panel = Panel();
        return panel != nullptr ? dynamic_cast<T*>(panel->FindObjectById(id)) : nullptr;
    }
    // A press and release on the strip's button (its rectangle in strip
    // coordinates).
    static void Press(QMCMediaControl& strip, const QMCRect& button) {
        const QMCRect at = strip.GetRect();
        const QMCPoint point(static_cast<std::int16_t>(at.left + (button.left + button.right) / 2),
                             static_cast<std::int16_t>(at.top + (button.top + button.bottom) / 2));
        strip.OnMouseDown(point);
        strip.OnClick(point, 0);
        Pump();
    }
    static void Run(plat::DWORD ms) {
        plat::headless::RunFor(ms);
        Pump();
    }
    // The meter drawn now.
    std::int32_t Meter(QMCMediaControl& strip) {
        QMCOffscreenCanvas canvas(640, 440);
        strip.Draw(&canvas, nullptr);
        return strip.GetShownMeterWidth();
    }

    // How the page of a playing movie goes: changed, changed and all media
    // stopped then (as a click on the new page does), or all pages closed.
    enum class Leave { kChange, kChangeAndStop, kCloseAll };
    // A PLAYVIDEO of the page's movie, queued, played to its end, queued
    // again and, while it plays, its page left.
    void PlayTwiceAndLeave(Leave leave) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
        QMCPlayVideoAction queued;
        ASSERT_EQ(queued.Setup(QMCString("\\clip"), -1, -1, 1, 1, 0, 1, kScreen, 0, 1, Panel()), 1);
        ASSERT_EQ(queued.Post(0), 1);
        Run(5000);
        ASSERT_EQ(queued.IsDone(), 1);
        ASSERT_EQ(queued.Post(0), 1);
        Run(500);
        ASSERT_EQ(queued.IsRunning(), 1);
        const bool change = leave != Leave::kCloseAll;
        if (change) {
            // Straight away, as an event's own change does (a queued one
            // would wait behind the playing movie).
            QMCChangePageAction to;
            to.SetTargetByEffect(kOtherPage, 0);
            to.Execute();
        } else {
            QMCFramePages::Reset();
        }
        Pump();
        if (change) {
            ASSERT_NE(Panel(), nullptr);
            ASSERT_EQ(Panel()->FindObjectById(kScreen), nullptr) << "the page changed";
        }
        if (leave == Leave::kChangeAndStop) {
            // The movie played on; the rewind tells the play its end.
            ASSERT_EQ(queued.IsRunning(), 1);
            EXPECT_EQ(StopAllMedia(0), 1);
            EXPECT_EQ(queued.IsRunning(), 0);
            Run(1000);
            return;
        }
        Run(5000);
        EXPECT_EQ(queued.IsRunning(), 0);
        EXPECT_EQ(queued.IsDone(), 1);
    }

    QMCTitleState* state_ = nullptr;
    FakeUserRecordHost host_;
    std::optional<QMCServiceScope<QMCTitleStateService>> titleState_;
};

// The strips' pictures come from the program's resources, so their
// buttons have the sizes of those pictures and the meter its width.
TEST_F(MovieControlsTest, TheStripsLoadTheirPicturesAndMakeTheirActions) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    for (std::int32_t id : {kVideoStrip, kAnimStrip}) {
        auto* strip = Find<QMCMediaControl>(id);
        ASSERT_NE(strip, nullptr) << id;
        EXPECT_EQ(strip->GetPlayRect().IsEmpty(), 0) << id;
        EXPECT_EQ(strip->GetRewindRect().IsEmpty(), 0) << id;
        EXPECT_EQ(strip->GetMeterPosition(), QMCPoint(1, 35)) << id;
        ASSERT_NE(strip->GetPlayAction(), nullptr) << id;
        EXPECT_NE(strip->GetPlayAction()->GetPlayer(), nullptr) << id;
        EXPECT_GT(strip->GetPlayAction()->GetLength(), 0) << id;
    }
    EXPECT_EQ(Find<QMCVideoControl>(kVideoStrip)->GetPlaceHolderObject(), kScreen);
    EXPECT_EQ(Find<QMCVideoControl>(kVideoStrip)->GetPlaceHolderPanel(), 1);
}

// Play, pause, play on and rewind drive the real player; the meter follows
// the position; at the end the strip stops, rewinds (rewind at end) and
// shows play again.
TEST_F(MovieControlsTest, TheStripsDriveTheMovieAndTheAnimation) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    struct Case {
        std::int32_t id;
        plat::DWORD toEnd;  // long enough for the rest of the media
    };
    for (const Case& c : {Case{kVideoStrip, 4000}, Case{kAnimStrip, 4000}}) {
        SCOPED_TRACE(c.id);
        auto* strip = Find<QMCMediaControl>(c.id);
        ASSERT_NE(strip, nullptr);
        QMCAction* play = strip->GetPlayAction();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->GetPosition(), 0);
        EXPECT_EQ(Meter(*strip), 0);

        Press(*strip, strip->GetPlayRect());
        Run(600);
        EXPECT_EQ(strip->IsShowingPause(), 1);
        EXPECT_EQ(play->IsRunning(), 1);
        const std::int32_t early = play->GetPosition();
        EXPECT_GT(early, 0);
        const std::int32_t earlyMeter = Meter(*strip);
        EXPECT_GT(earlyMeter, 0);

        // Pause: the position holds however long it waits.
        Press(*strip, strip->GetPlayRect());
        EXPECT_EQ(strip->IsShowingPause(), 0);
        const std::int32_t paused = play->GetPosition();
        Run(2000);
        EXPECT_EQ(play->GetPosition(), paused);
        EXPECT_EQ(play->IsRunning(), 0);

        // Play on: it moves again from where it stood, the meter with it.
        Press(*strip, strip->GetPlayRect());
        Run(500);
        EXPECT_EQ(strip->IsShowingPause(), 1);
        EXPECT_GT(play->GetPosition(), paused);
        EXPECT_GT(Meter(*strip), earlyMeter);

        // Rewind: back to the start.
        Press(*strip, strip->GetRewindRect());
        Run(200);
        EXPECT_EQ(strip->IsShowingPause(), 0);
        EXPECT_EQ(play->IsRunning(), 0);
        EXPECT_EQ(play->GetPosition(), 0);
        EXPECT_EQ(Meter(*strip), 0);

        // Played to its end: stopped, rewound, play shown (greyed) again.
        Press(*strip, strip->GetPlayRect());
        Run(c.toEnd);
        // The tick that found the movie at its end says so.
        if (auto* video = dynamic_cast<QMCVideoControl*>(strip)) {
            EXPECT_EQ(video->IsEndReached(), 1);
        }
        EXPECT_EQ(strip->IsShowingPause(), 0);
        EXPECT_EQ(strip->IsRewound(), 1);
        ASSERT_NE(strip->GetPlayAction(), nullptr);
        EXPECT_EQ(strip->GetPlayAction()->IsRunning(), 0);
        EXPECT_EQ(strip->GetPlayAction()->GetPosition(), 0);
        Meter(*strip);
        EXPECT_EQ(strip->GetShownPlay(), QMCControlStrip::kPlayAlternate);

        // And it plays again from the start: the strip is not dead after
        // one play.
        Press(*strip, strip->GetPlayRect());
        Run(600);
        ASSERT_NE(strip->GetPlayAction(), nullptr);
        EXPECT_EQ(strip->IsShowingPause(), 1);
        EXPECT_EQ(strip->GetPlayAction()->IsRunning(), 1);
        EXPECT_GT(strip->GetPlayAction()->GetPosition(), 0);
        EXPECT_GT(Meter(*strip), 0);
        Press(*strip, strip->GetRewindRect());
        Run(200);
    }
}

// The end of the strip's movie, told to its PLAYVIDEO, reaches the strip:
// it shows play again.
TEST_F(MovieControlsTest, TheEndOfTheStripsMovieIsToldToTheStrip) {
    QMCVideoControl* strip = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayStripOnSpinnerPage(&strip));
    EXPECT_EQ(strip->GetPlayAction()->OnMediaEnd(), 1);
    EXPECT_EQ(strip->IsShowingPause(), 0);
    Run(4000);
}

// A PLAYVIDEO of the strip's movie queued by the page's script plays it;
// the strip's pause holds the movie and the queued play with it: the play
// is not finished, and the strip's play goes on with both. What waits for
// the play's end is told once, at the movie's end.
TEST_F(MovieControlsTest, PausingTheMovieWithItsStripLeavesAQueuedPlayOfItUnfinished) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    auto* strip = Find<QMCVideoControl>(kVideoStrip);
    ASSERT_NE(strip, nullptr);
    QMCPlayVideoAction queued;
    ASSERT_EQ(queued.Setup(QMCString("\\clip"), -1, -1, 1, 1, 0, 1, kScreen, 0, 1, Panel()), 1);
    EndWatcher waiting;
    ASSERT_EQ(queued.AddDoneWatch(&waiting), 1);
    ASSERT_EQ(queued.GetPlayer(), strip->GetPlayAction()->GetPlayer());
    ASSERT_EQ(queued.Post(0), 1);
    Run(600);
    ASSERT_EQ(queued.IsRunning(), 1);
    ASSERT_EQ(queued.IsDone(), 0);

    Press(*strip, strip->GetPlayRect());
    const std::int32_t paused = queued.GetPosition();
    Run(1000);
    EXPECT_EQ(queued.IsDone(), 0);
    EXPECT_EQ(queued.IsPaused(), 1);
    EXPECT_EQ(queued.GetPosition(), paused);
    EXPECT_EQ(waiting.ends, 0);

    Press(*strip, strip->GetPlayRect());
    Run(300);
    EXPECT_EQ(queued.IsRunning(), 1);
    EXPECT_EQ(queued.IsDone(), 0);
    EXPECT_GT(queued.GetPosition(), paused);
    Run(4000);
    EXPECT_EQ(queued.IsDone(), 1) << "finished at the movie's end";
    EXPECT_EQ(queued.IsRunning(), 0);
    EXPECT_EQ(waiting.ends, 1);
}

// The strip plays first and a PLAYVIDEO of its movie waits in the queue
// behind it: the strip's pause does not finish the waiting play.
TEST_F(MovieControlsTest, PausingTheStripsPlayDoesNotFinishAPlayOfItsMovieWaitingBehindIt) {
    QMCVideoControl* strip = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayStripOnSpinnerPage(&strip));
    QMCPlayVideoAction queued;
    ASSERT_EQ(queued.Setup(QMCString("\\clip"), -1, -1, 1, 1, 0, 1, kScreen, 0, 1, Panel()), 1);
    ASSERT_EQ(queued.Post(0), 1);
    Run(300);
    Press(*strip, strip->GetPlayRect());
    Run(1000);
    EXPECT_EQ(strip->IsShowingPause(), 0);
    EXPECT_EQ(queued.IsDone(), 0);
    // Played on to its end, the strip's play makes way for the waiting one,
    // which plays the movie again and is finished at its end.
    Press(*strip, strip->GetPlayRect());
    Run(8000);
    EXPECT_EQ(queued.IsRunning(), 0);
    EXPECT_EQ(queued.IsDone(), 1);
}

// A queued PLAYVIDEO played to its end and played again; the page changes
// (or all pages close) during the second play: the end is still found and
// the play finished.
TEST_F(MovieControlsTest, TheEndOfASecondPlayIsFoundAfterAPageChange) {
    ASSERT_NO_FATAL_FAILURE(PlayTwiceAndLeave(Leave::kChange));
}
TEST_F(MovieControlsTest, TheEndOfASecondPlayIsFoundAfterItsPageWent) {
    ASSERT_NO_FATAL_FAILURE(PlayTwiceAndLeave(Leave::kCloseAll));
}
// All media stopped after the page changed: the play is told its movie
// ended, and its owner, gone with the old page, is asked nothing.
TEST_F(MovieControlsTest, MediaStoppedAfterAPageChangeAskNothingOfThePlaysGoneOwner) {
    ASSERT_NO_FATAL_FAILURE(PlayTwiceAndLeave(Leave::kChangeAndStop));
}

// A movie standing at its very end (not rewound): play does nothing until
// the rewind button has taken it back; then it plays from its start.
TEST_F(MovieControlsTest, PlayAtTheVeryEndOfTheMovieWaitsForARewind) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    auto* strip = Find<QMCVideoControl>(kVideoStrip);
    ASSERT_NE(strip, nullptr);
    QMCAction* play = strip->GetPlayAction();
    ASSERT_NE(play, nullptr);
    const std::int32_t length = play->GetLength();
    ASSERT_GT(length, 0);
    play->SeekMedia(length);
    ASSERT_EQ(play->GetPosition(), length);
    Press(*strip, strip->GetPlayRect());
    Run(500);
    EXPECT_EQ(strip->IsShowingPause(), 0);
    EXPECT_EQ(play->IsRunning(), 0);
    EXPECT_EQ(play->GetPosition(), length);

    Press(*strip, strip->GetRewindRect());
    Run(200);
    EXPECT_EQ(play->GetPosition(), 0);
    Press(*strip, strip->GetPlayRect());
    Run(500);
    EXPECT_EQ(strip->IsShowingPause(), 1);
    EXPECT_EQ(play->IsRunning(), 1);
    EXPECT_GT(play->GetPosition(), 0);
    EXPECT_LT(play->GetPosition(), length);
}

// One strip's PLAY while the other's media plays: the click stops that
// media, whose strip shows PLAY again, and starts nothing; a second click
// plays. The movie stopped so is back at its start.
TEST_F(MovieControlsTest, PlayWhileTheOtherStripPlaysStopsItAndItsStripShowsPlay) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    struct Case {
        std::int32_t playing, clicked;
    };
    for (const Case& c : {Case{kVideoStrip, kAnimStrip}, Case{kAnimStrip, kVideoStrip}}) {
        SCOPED_TRACE(c.playing);
        auto* playing = Find<QMCMediaControl>(c.playing);
        auto* clicked = Find<QMCMediaControl>(c.clicked);
        ASSERT_NE(playing, nullptr);
        ASSERT_NE(clicked, nullptr);
        Press(*playing, playing->GetPlayRect());
        Run(600);
        ASSERT_EQ(playing->IsShowingPause(), 1);
        ASSERT_EQ(playing->GetPlayAction()->IsRunning(), 1);

        Press(*clicked, clicked->GetPlayRect());
        Run(300);
        ASSERT_NE(playing->GetPlayAction(), nullptr);
        EXPECT_EQ(playing->GetPlayAction()->IsRunning(), 0);
        EXPECT_EQ(playing->IsShowingPause(), 0);
        Meter(*playing);
        EXPECT_NE(playing->GetShownPlay(), QMCControlStrip::kPauseNormal);
        EXPECT_EQ(clicked->GetPlayAction()->IsRunning(), 0);
        EXPECT_EQ(clicked->IsShowingPause(), 0);
        if (c.playing == kVideoStrip) {
            EXPECT_EQ(playing->GetPlayAction()->GetPosition(), 0);
        }

        Press(*clicked, clicked->GetPlayRect());
        Run(300);
        EXPECT_EQ(clicked->GetPlayAction()->IsRunning(), 1);
        EXPECT_EQ(clicked->IsShowingPause(), 1);
        Press(*clicked, clicked->GetRewindRect());
        Run(200);
    }
}

// A press on a button of the movie strip, then a move off both buttons:
// the press and the panel's capture are let go.
TEST_F(MovieControlsTest, LeavingThePressedButtonsOfTheMovieStripLetsTheCaptureGo) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    auto* strip = Find<QMCVideoControl>(kVideoStrip);
    ASSERT_NE(strip, nullptr);
    QMCPanel* panel = Panel();
    const QMCRect at = strip->GetRect();
    const QMCRect play = strip->GetPlayRect();
    const QMCPoint on(static_cast<std::int16_t>(at.left + (play.left + play.right) / 2),
                      static_cast<std::int16_t>(at.top + (play.top + play.bottom) / 2));
    panel->SetCaptureObject(strip);
    strip->OnMouseDown(on);
    strip->OnMouseMove(on);
    EXPECT_EQ(panel->GetCaptureObject(), strip) << "still over the button";
    strip->OnMouseMove(QMCPoint(static_cast<std::int16_t>(at.right - 1), static_cast<std::int16_t>(at.bottom - 1)));
    EXPECT_EQ(panel->GetCaptureObject(), nullptr);
}

// A move over a strip's button while its media plays: the movie's strip
// leaves the cursor as it is, the animation's shows its own; while nothing
// plays both show their own.
TEST_F(MovieControlsTest, WhileTheMoviePlaysAMoveOverItsStripLeavesTheCursor) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    const auto cursorAfterMove = [](QMCMediaControl& strip) {
        GetNamedCursorTable().Select("Arrow");
        const QMCRect at = strip.GetRect();
        const QMCRect play = strip.GetPlayRect();
        strip.OnMouseMove(QMCPoint(static_cast<std::int16_t>(at.left + (play.left + play.right) / 2),
                                   static_cast<std::int16_t>(at.top + (play.top + play.bottom) / 2)));
        const QMCNamedCursor* cursor = GetNamedCursorTable().GetCurrent();
        return std::string(cursor != nullptr ? cursor->GetName().GetData() : "");
    };
    struct Case {
        std::int32_t id;
        const char* playing;  // the cursor after a move while the media plays
    };
    for (const Case& c : {Case{kVideoStrip, "Arrow"}, Case{kAnimStrip, "Hand"}}) {
        SCOPED_TRACE(c.id);
        auto* strip = Find<QMCMediaControl>(c.id);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(cursorAfterMove(*strip), "Hand");
        Press(*strip, strip->GetPlayRect());
        Run(300);
        ASSERT_EQ(strip->GetPlayAction()->IsRunning(), 1);
        EXPECT_EQ(cursorAfterMove(*strip), c.playing);
        Press(*strip, strip->GetRewindRect());
        Run(200);
    }
}

// The File property names new media: the actions are made again for it;
// a name that cannot be played leaves the strip without actions.
TEST_F(MovieControlsTest, TheFilePropertyMakesTheActionsAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    auto* strip = Find<QMCMediaControl>(kAnimStrip);
    ASSERT_NE(strip, nullptr);
    std::int32_t nameString = 0;
    EXPECT_EQ(strip->GetPropertyInfo(kPropFile, nameString), kPropTypeString);
    EXPECT_EQ(nameString, 1323);
    EXPECT_EQ(strip->SetStringProperty(kPropFile, QMCString("\\nothing")), kPropOk);
    EXPECT_EQ(strip->GetPlayAction(), nullptr);
    Press(*strip, strip->GetPlayRect());  // nothing to play: no harm
    EXPECT_EQ(strip->IsShowingPause(), 0);
    EXPECT_EQ(strip->SetStringProperty(kPropFile, QMCString("\\bounce")), kPropOk);
    ASSERT_NE(strip->GetPlayAction(), nullptr);
    QMCString name;
    strip->GetStringProperty(kPropFile, name);
    EXPECT_STREQ(name.CStr(), "\\bounce");
    Press(*strip, strip->GetPlayRect());
    Run(500);
    EXPECT_GT(strip->GetPlayAction()->GetPosition(), 0);
}

TEST_F(MovieControlsTest, MovieControlReadsItsRecordAndRefusesACutOne) {
    pwtools::MovieControlRecord r = Spinner("\\bounce", 1);
    r.spare = 77;
    r.spareFlag = 3;
    const std::vector<std::uint8_t> bytes = pwtools::CaptureBytes([&](QMCOutArchive& out) {
        pwtools::WritePanelObject(out, pwtools::MovieControlObject(r));
    });
    ASSERT_GT(bytes.size(), 10u);
    // (after the 16-bit type id)
    {
        QMCArchive archive(bytes.data() + 2, static_cast<std::uint32_t>(bytes.size() - 2));
        QMCMovieControl control;
        ASSERT_EQ(control.ReadDefinition(archive, nullptr, QMCObjectTypeId(KwObj::MovieControl)), 1);
        EXPECT_EQ(archive.Remaining(), 0u);
        EXPECT_STREQ(control.GetAnimationName().CStr(), "\\bounce");
        EXPECT_EQ(control.GetSeekAtEnd(), 1);
        EXPECT_EQ(control.GetLength(), 0);  // until Create
        EXPECT_EQ(control.GetCursorName(), QMCString("Normal"));
    }
    for (std::size_t cut : {bytes.size() - 1, bytes.size() - 3, bytes.size() - 8, bytes.size() - 16}) {
        QMCArchive archive(bytes.data() + 2, static_cast<std::uint32_t>(cut - 2));
        QMCMovieControl control;
        EXPECT_EQ(control.ReadDefinition(archive, nullptr, QMCObjectTypeId(KwObj::MovieControl)), 0) << cut;
    }
}

// A click plays the animation; while it plays the main frame hands its
// messages to the object; at the end the hook is gone, the play is done
// and, with seek at end, the animation is back at its start.
TEST_F(MovieControlsTest, MovieControlPlaysOnAClickAndRewindsAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner("\\bounce", 1)));
    auto* control = Find<QMCMovieControl>(kMovieControl);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetPlayAction(), nullptr);
    EXPECT_EQ(control->GetLength(), pwtools::kSampleAniFrames);
    EXPECT_EQ(frame_->GetMessageHook(), nullptr);

    control->OnClick(QMCPoint(450, 250), 0);
    Run(500);
    EXPECT_EQ(control->GetPlayAction()->IsRunning(), 1);
    EXPECT_EQ(frame_->GetMessageHook(), control);
    const std::int32_t at = control->GetPlayAction()->GetPosition();
    EXPECT_GT(at, 0);
    // A second click while it plays changes nothing.
    control->OnClick(QMCPoint(450, 250), 0);
    Run(100);
    EXPECT_GE(control->GetPlayAction()->GetPosition(), at);

    Run(4000);
    EXPECT_EQ(control->GetPlayAction()->IsRunning(), 0);
    EXPECT_EQ(frame_->GetMessageHook(), nullptr);
    EXPECT_EQ(control->GetPlayAction()->GetPosition(), 0);
    // And it plays again.
    control->OnClick(QMCPoint(450, 250), 0);
    Run(500);
    EXPECT_GT(control->GetPlayAction()->GetPosition(), 0);
}

// Without seek at end the end stops the animation, and a click plays it
// again; the page closing while it plays leaves no hook behind.
TEST_F(MovieControlsTest, MovieControlWithoutSeekPlaysAgainAndLeavesNoHook) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner("\\bounce", 0)));
    auto* control = Find<QMCMovieControl>(kMovieControl);
    ASSERT_NE(control, nullptr);
    control->OnClick(QMCPoint(450, 250), 0);
    Run(4000);
    EXPECT_EQ(control->GetPlayAction()->IsRunning(), 0);
    EXPECT_EQ(frame_->GetMessageHook(), nullptr);

    control->OnClick(QMCPoint(450, 250), 0);
    Run(500);
    EXPECT_EQ(control->GetPlayAction()->IsRunning(), 1);
    EXPECT_GT(control->GetPlayAction()->GetPosition(), 0);
    EXPECT_EQ(frame_->GetMessageHook(), control);
    QMCFramePages::Reset();
    Pump();
    EXPECT_EQ(frame_->GetMessageHook(), nullptr);
}

// An animation that cannot be opened: Create fails and the page reads on
// without it.
TEST_F(MovieControlsTest, MovieControlWithAMissingAnimationFailsItsCreate) {
    QMCMovieControl control;
    const std::vector<std::uint8_t> bytes = pwtools::CaptureBytes(
        [&](QMCOutArchive& out) { pwtools::WritePanelObject(out, pwtools::MovieControlObject(Spinner("\\gone"))); });
    QMCArchive archive(bytes.data() + 2, static_cast<std::uint32_t>(bytes.size() - 2));
    ASSERT_EQ(control.ReadDefinition(archive, nullptr, QMCObjectTypeId(KwObj::MovieControl)), 1);
    EXPECT_EQ(control.Create(), 0);
    EXPECT_EQ(control.GetPlayAction(), nullptr);
    EXPECT_EQ(control.OnClick(QMCPoint(0, 0), 0), 1);
    control.HandleMessage(QMCWindowMessage{});
}

// StashedBitmap draws the kept picture into its rectangle, nothing when
// there is none, and frees it in the option state as it goes.
TEST_F(MovieControlsTest, StashedBitmapDrawsTheKeptPictureAndFreesItAsItGoes) {
    ASSERT_NO_FATAL_FAILURE(OpenPage(Spinner()));
    auto* stashed = Find<QMCStashedBitmap>(kStashed);
    ASSERT_NE(stashed, nullptr);
    QMCOffscreenCanvas screen(640, 440);
    screen.FillRectangle(QMCRect(0, 0, 640, 440), QMCColour(0, 0, 0));
    const auto at = [&screen](int x, int y) { return plat::GetPixel(screen.GetDC(), x, y); };
    // Nothing kept: nothing drawn.
    EXPECT_EQ(stashed->Draw(&screen, nullptr), 1);
    EXPECT_EQ(at(kStashedRect.left + 5, kStashedRect.top + 5), at(0, 0));

    QMCOptionState& options = state_->GetOptionState();
    {
        QMCOffscreenCanvas kept(40, 30);
        kept.FillRectangle(QMCRect(0, 0, 40, 30), QMCColour(255, 255, 255));
        const QMCDibSection bitmap = kept.GetBitmap();
        kept.SetBitmap(bitmap);  // the bitmap outlives the canvas
        options.SetStashedBitmap(bitmap);
    }
    const QMCDibSection kept = options.GetStashedBitmap();
    ASSERT_FALSE(kept.IsNull());
    EXPECT_EQ(stashed->Draw(&screen, nullptr), 1);
    EXPECT_NE(at(kStashedRect.left + 5, kStashedRect.top + 5), at(0, 0));
    EXPECT_EQ(at(kStashedRect.right + 2, kStashedRect.top + 5), at(0, 0));

    // The page closes: the picture is freed and its slot left empty.
    QMCFramePages::Reset();
    Pump();
    EXPECT_TRUE(options.GetStashedBitmap().IsNull());
    plat::BITMAP info{};
    EXPECT_EQ(plat::GetObjectA(kept.GetHandle(), sizeof info, &info), 0);
    EXPECT_EQ(options.FreeStashedBitmap(), 0);
}

}  // namespace
}  // namespace pwtest
