// The movie object, its windows, the controller and the movie player on a
// clip made by ffmpeg.
#include <gtest/gtest.h>

#include <string>

#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "media/QMCMovie.h"
#include "media/QMCMoviePlayer.h"
#include "media/QMCPlayVideoAction.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCScriptTypeIds.h"
#include "tests/support/HeadlessFixture.h"
#include "tools/lib/MovieActionRecords.h"

using namespace plat;

namespace pwtest {
namespace {

const QMCString kClip((std::string(PW_MOVIE_DIR) + "/clip.mov").c_str());

int g_OwnMessages = 0;
LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 5) ++g_OwnMessages;
    return DefWindowProcA(h, m, w, l);
}

class MovieTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_TRUE(GetMovieSession().IsStarted());
        g_OwnMessages = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "MovieTestWindow";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        // Every window is gone: the records go one by one.
        for (int i = GetMovieWindowList().GetCount(); i > 0; --i) PruneMovieWindows();
        EXPECT_EQ(GetMovieWindowList().GetCount(), 0);
    }
    static HWND MakeWindow() {
        return CreateWindowA("MovieTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                             nullptr);
    }
};

TEST_F(MovieTest, MoviesOnOneWindowShareItsRecord) {
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    QMCMovie first;
    QMCMovie second;
    ASSERT_EQ(first.Open(kClip), 1);
    ASSERT_EQ(second.Open(kClip), 1);
    EXPECT_EQ(first.GetNaturalRect().right, 160);
    EXPECT_EQ(first.GetNaturalRect().bottom, 120);
    first.Attach(a);
    second.Attach(a);
    ASSERT_NE(first.GetWindow(), nullptr);
    EXPECT_EQ(first.GetWindow(), second.GetWindow());
    EXPECT_EQ(first.GetWindow()->m_Users, 2);
    // Subclassed once: the window's own procedure still gets its messages.
    EXPECT_EQ(GetWindowLongA(a, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&MovieWindowProc));
    EXPECT_EQ(first.GetWindow()->m_PreviousProc, reinterpret_cast<LONG_PTR>(&CountingProc));
    SendMessageA(a, WM_USER + 5, 0, 0);
    EXPECT_EQ(g_OwnMessages, 1);
    EXPECT_EQ(GetAttachedMovieList().GetCount(), 2);

    // Attached elsewhere: detached from the first window before.
    first.Attach(b);
    EXPECT_EQ(first.GetWindow()->m_Window, b);
    EXPECT_EQ(FindMovieWindow(a)->m_Users, 1);
    first.Close();
    second.Close();
    EXPECT_EQ(GetAttachedMovieList().GetCount(), 0);
    // With nothing attached the procedure only forwards.
    SendMessageA(a, WM_USER + 5, 0, 0);
    EXPECT_EQ(g_OwnMessages, 2);

    // Pruning removes one dead window a call.
    DestroyWindow(a);
    DestroyWindow(b);
    EXPECT_EQ(GetMovieWindowList().GetCount(), 2);
    PruneMovieWindows();
    EXPECT_EQ(GetMovieWindowList().GetCount(), 1);
    PruneMovieWindows();
    EXPECT_EQ(GetMovieWindowList().GetCount(), 0);
}

TEST_F(MovieTest, TheEndOfAnOnFinishEventPrunesAClosedMovieWindowOnceAMovieWasLoaded) {
    AssignScriptTypeIds();
    // A load files the session's watch, whether its movie opens or not
    // (here it has no owner to find it by); one watch for any number.
    QMCMoviePlayer player;
    ASSERT_EQ(player.Open(QMCString("clip"), 0, nullptr), 1);
    EXPECT_EQ(player.Load(nullptr), 0);
    EXPECT_EQ(player.Load(nullptr), 0);
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    AcquireMovieWindow(a);
    AcquireMovieWindow(b);
    DestroyWindow(a);
    DestroyWindow(b);
    ASSERT_EQ(GetMovieWindowList().GetCount(), 2);
    const auto finish = static_cast<std::int32_t>(g_Evt_on_finish.GetValue());
    QMCReceiver::NotifyEventEndWatches(finish, 0, 0);  // no sender: nothing
    EXPECT_EQ(GetMovieWindowList().GetCount(), 2);
    QMCReceiver::NotifyEventEndWatches(static_cast<std::int32_t>(g_Evt_on_click.GetValue()), 0, 1);
    EXPECT_EQ(GetMovieWindowList().GetCount(), 2) << "another event";
    QMCReceiver::NotifyEventEndWatches(finish, 0, 1);
    EXPECT_EQ(GetMovieWindowList().GetCount(), 1) << "one record a finish";
    QMCReceiver::NotifyEventEndWatches(finish, 0, 1);
    EXPECT_EQ(GetMovieWindowList().GetCount(), 0);
    FreeScriptTypeTables();
}

TEST_F(MovieTest, ARemovedRecordGivesALiveWindowItsProcedureBack) {
    HWND w = MakeWindow();
    QMCMovieWindow* record = AcquireMovieWindow(w);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&MovieWindowProc));
    GetMovieWindowList().Remove(record);
    EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&CountingProc));
}

TEST_F(MovieTest, APathLongerThanItsLengthByteIsRefused) {
    QMCMovie movie;
    const std::string longPath = std::string(PW_MOVIE_DIR) + "/" + std::string(300, 'a') + ".mov";
    EXPECT_EQ(movie.Open(QMCString(longPath.c_str())), 0);
    EXPECT_EQ(movie.GetMovie(), nullptr);
}

TEST_F(MovieTest, TheControllerPlaysASpanAndReportsItsEnd) {
    HWND w = MakeWindow();
    QMCMovieController c;
    ASSERT_EQ(c.Open(kClip), 1);
    EXPECT_EQ(c.IsDone(), 1);  // not attached, not active
    // Measured from frame 5: one frame, and the movie is back at frame 5.
    ASSERT_EQ(c.CreateController(), 0);
    ASSERT_EQ(c.GoToTime(5 * 1024), 0);
    ASSERT_EQ(c.GetTime(), 5 * 1024);
    EXPECT_EQ(c.GetFrameDuration(), 1024);
    EXPECT_EQ(c.GetTime(), 5 * 1024);
    EXPECT_EQ(c.TimeToFrame(c.GetDuration()), 20);

    ASSERT_EQ(c.Play(w, 0, -1), 0);
    EXPECT_EQ(c.IsActive(), 1);
    EXPECT_EQ(c.IsDone(), 0);
    headless::AdvanceClock(1000);
    EXPECT_EQ(c.IsDone(), 0);
    headless::AdvanceClock(1100);
    EXPECT_EQ(c.IsDone(), 1);
    EXPECT_EQ(c.GetTime(), c.GetDuration());

    // A span backwards ends at its lower end.
    ASSERT_EQ(c.Play(w, 10 * 1024, 5 * 1024), 0);
    headless::AdvanceClock(400);
    EXPECT_EQ(c.IsDone(), 0);
    EXPECT_EQ(c.GetTime(), 6 * 1024);
    headless::AdvanceClock(200);
    EXPECT_EQ(c.IsDone(), 1);
    EXPECT_EQ(c.GetTime(), 5 * 1024);

    // Looping: never done.
    c.SetLooping(1);
    EXPECT_EQ(c.IsLooping(), 1);
    c.Play(w, 0, 4 * 1024);
    headless::AdvanceClock(5000);
    EXPECT_EQ(c.IsDone(), 0);
    c.Stop();
    EXPECT_EQ(c.IsDone(), 1);
}

// Play clips each movie to its own rectangle, wherever it was moved before
// it: two movies playing on one window both show, each inside its
// rectangle, and neither clips the window's port for the other.
TEST_F(MovieTest, MoviesOnOneWindowAreEachClippedToTheirOwnRectangle) {
    HWND w = MakeWindow();
    QMCMovieController first;
    QMCMovieController second;
    ASSERT_EQ(first.Open(kClip), 1);
    ASSERT_EQ(second.Open(kClip), 1);
    const QMCRect natural = first.GetNaturalRect();
    first.MoveTo(QMCPoint(0, 0));
    second.MoveTo(QMCPoint(160, 120));
    const QMCRect firstRect(0, 0, natural.Width(), natural.Height());
    const QMCRect secondRect(160, 120, 160 + natural.Width(), 120 + natural.Height());
    ASSERT_EQ(first.Play(w, 0, -1), 0);
    ASSERT_EQ(second.Play(w, 0, -1), 0);
    plat::Rect portClip{};
    EXPECT_FALSE(GetPortClip(GetNativeWindowPort(w), &portClip));
    // The frames Play showed are wiped: what follows is drawn while both play.
    HDC dc = GetDC(w);
    const RECT all{0, 0, 320, 240};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &all, black);
    DeleteObject(black);
    const COLORREF blank = GetPixel(dc, 0, 0);
    headless::AdvanceClock(300);
    first.Update();
    second.Update();
    // Pixels the movies drew, sampled every third pixel, in each rectangle
    // and outside both.
    int inFirst = 0;
    int inSecond = 0;
    int outside = 0;
    int samples = 0;
    for (int y = 0; y < 240; y += 3) {
        for (int x = 0; x < 320; x += 3) {
            const QMCPoint p(x, y);
            const bool drawn = GetPixel(dc, x, y) != blank;
            if (firstRect.PtInRect(p) != 0) {
                ++samples;
                inFirst += drawn ? 1 : 0;
            } else if (secondRect.PtInRect(p) != 0) {
                inSecond += drawn ? 1 : 0;
            } else {
                outside += drawn ? 1 : 0;
            }
        }
    }
    ReleaseDC(w, dc);
    EXPECT_GT(inFirst, samples / 2);
    EXPECT_GT(inSecond, samples / 2);
    EXPECT_EQ(outside, 0);
    first.Stop();
    second.Stop();
}

TEST_F(MovieTest, AClickOnAPlayedMovieLeavesItPlaying) {
    HWND w = MakeWindow();
    QMCMovieController c;
    ASSERT_EQ(c.Open(kClip), 1);
    ASSERT_EQ(c.Play(w, 0, -1), 0);
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    headless::AdvanceClock(100);
    EXPECT_EQ(c.IsDone(), 0);
    EXPECT_GT(c.GetTime(), 0);
}

TEST_F(MovieTest, APlayerWhoseMovieDoesNotOpenSaysSo) {
    SetStartedFlag(1);
    ClearMessageBoxLog();
    SetMessageBoxBackend(nullptr);
    QMCMoviePlayer player;
    ASSERT_EQ(player.Open(QMCString("nomovie"), 0, nullptr), 1);
    EXPECT_EQ(player.Load(nullptr), 0);
    EXPECT_EQ(player.IsOpen(), 0);
    ASSERT_EQ(GetMessageBoxLog().size(), 1u);
    EXPECT_EQ(GetMessageBoxLog()[0].text.rfind("[2805]: The video nomovie could not be played", 0), 0u)
        << GetMessageBoxLog()[0].text;
    SetStartedFlag(0);
}

TEST_F(MovieTest, PlayerFramesAndAnEndWithNoOwner) {
    QMCMoviePlayer player;
    ASSERT_EQ(player.GetController().Open(kClip), 1);
    EXPECT_EQ(player.GetLengthInFrames(), 20);
    player.SetStartFrame(-3);
    EXPECT_EQ(player.GetStartTime(), 0);
    player.SetStartFrame(4);
    EXPECT_EQ(player.GetStartTime(), 4 * 1024);
    player.SetEndFrame(-1);
    EXPECT_EQ(player.GetEndTime(), -1);
    player.SetEndFrame(12);
    EXPECT_EQ(player.GetEndTime(), 12 * 1024);
    // Done with nobody to tell: it stops (waiting its moment) and goes on.
    const DWORD before = headless::Clock();
    EXPECT_EQ(player.HandlePlayerMessage(QMCWindowMessage{}, nullptr), 1);
    EXPECT_EQ(headless::Clock() - before, static_cast<DWORD>(QMCMoviePlayer::kStopPauseMs));
    EXPECT_EQ(player.IsPlaying(), 0);
}

// A paused movie (as its control strip's pause leaves it) has stopped: it
// answers that it is at its end, and tells a pause before its end time from
// one at its end time (a strip stops its movie so at the end).
TEST_F(MovieTest, APausedMovieIsAtItsEndAndTellsAPauseBeforeTheEndApart) {
    HWND w = MakeWindow();
    QMCMoviePlayer player;
    ASSERT_EQ(player.GetController().Open(kClip), 1);
    player.SetEndFrame(10);
    ASSERT_EQ(player.GetController().Play(w, 0, player.GetEndTime()), 0);
    headless::AdvanceClock(300);
    EXPECT_EQ(player.IsAtEnd(), 0);
    EXPECT_EQ(player.IsPausedBeforeEnd(), 0);
    ASSERT_EQ(player.Pause(), 1);
    EXPECT_EQ(player.IsPlaying(), 0);
    EXPECT_EQ(player.IsAtEnd(), 1);
    EXPECT_EQ(player.IsPausedBeforeEnd(), 1);
    // Played on (as its strip's play does, from where it stands) to its end.
    player.Stop();
    EXPECT_EQ(player.IsPausedBeforeEnd(), 0);
    ASSERT_EQ(player.GetController().Play(w, player.GetController().GetTime(), player.GetEndTime()), 0);
    EXPECT_EQ(player.IsAtEnd(), 0);
    headless::AdvanceClock(1050);
    ASSERT_EQ(player.GetController().GetTime(), player.GetEndTime());
    ASSERT_EQ(player.Pause(), 1);
    EXPECT_EQ(player.IsAtEnd(), 1);
    EXPECT_EQ(player.IsPausedBeforeEnd(), 0);
}

// Stopping all media leaves a movie paused half-way where it stands: on its
// window, at its frame (neither stopped nor at its end, it would be rewound).
// Told to rewind everything, the walk takes it off the window and back to
// its first frame.
TEST_F(MovieTest, StoppingAllMediaLeavesAPausedMovieAtItsFrameUnlessToldToRewind) {
    HWND w = MakeWindow();
    auto* player = new QMCMoviePlayer();
    ASSERT_EQ(player->GetController().Open(kClip), 1);
    GetMediaPlayerList().AddTail(player);  // the list owns it
    EXPECT_EQ(player->IsStopped(), 1);
    ASSERT_EQ(player->GetController().Play(w, 0, -1), 0);
    headless::AdvanceClock(500);
    ASSERT_EQ(player->Pause(), 1);
    const TimeValue paused = player->GetController().GetTime();
    ASSERT_GT(paused, 0);
    EXPECT_EQ(player->IsStopped(), 0);
    EXPECT_EQ(StopAllMedia(0), 0);  // nothing was playing
    EXPECT_EQ(player->GetController().IsAttached(), 1);
    EXPECT_EQ(player->GetController().GetTime(), paused);
    EXPECT_EQ(player->IsPaused(), 1);
    EXPECT_EQ(StopAllMedia(1), 0);
    EXPECT_EQ(player->GetController().IsAttached(), 0);
    EXPECT_EQ(player->GetController().GetTime(), 0);
    EXPECT_EQ(player->IsStopped(), 1);
    GetMediaPlayerList().Remove(player);
}

// A PLAYVIDEO that rewinds on close takes its movie off the window and
// leaves it at the time it stands at (a strip's REWIND takes it back to its
// first frame).
TEST_F(MovieTest, APlayVideoThatRewindsOnCloseTakesItsMovieOffTheWindowWhereItStands) {
    HWND w = MakeWindow();
    auto* player = new QMCMoviePlayer();
    ASSERT_EQ(player->Open(QMCString("clip"), 0, nullptr), 1);
    ASSERT_EQ(player->GetController().Open(kClip), 1);
    GetMediaPlayerList().AddTail(player);  // the list owns it, until its last action lets go
    QMCPlayVideoAction strip;  // another action that shares the player (rewind flag clear)
    strip.SetupAndOpen(nullptr, QMCString("clip"), 0, -1, 1, 1, 0, 0, 0, QMCPoint(0, 0), 1, 0);
    ASSERT_EQ(strip.GetPlayer(), player);
    {
        QMCPlayVideoAction play;
        play.SetupAndOpen(nullptr, QMCString("clip"), 0, -1, 1, 1, 0, 0, 1, QMCPoint(0, 0), 1, 0);
        ASSERT_EQ(play.GetPlayer(), player);
        ASSERT_EQ(player->GetController().Play(w, 0, -1), 0);
        headless::AdvanceClock(500);
        ASSERT_GT(player->GetController().GetTime(), 0);
    }
    EXPECT_EQ(player->GetController().IsAttached(), 0);
    EXPECT_EQ(player->IsPlaying(), 0);
    EXPECT_GT(player->GetCurrentFrame(), 0);
}

TEST_F(MovieTest, PlayVideoReadsTheWritersRecordAndStoresARepeatOfOnce) {
    pwtools::PlayVideoParameters p;
    p.name = "\\globe";
    p.startFrame = 2;
    p.endFrame = 7;
    p.repeat = 3;
    p.rewindOnClose = 1;
    p.x = 10;
    p.y = 20;
    p.placeHolderObject = 2;
    p.placeHolderPanel = 1;
    const std::vector<std::uint8_t> bytes = pwtools::CaptureBytes(pwtools::PlayVideoRecord(p).parameters);
    QMCPlayVideoAction read;
    {
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(read.ReadParameters(archive, nullptr), 1);
        EXPECT_EQ(archive.Remaining(), 0u);
    }
    EXPECT_STREQ(read.GetMovieName().CStr(), "\\globe");
    EXPECT_EQ(read.GetRepeat(), 3);
    EXPECT_EQ(read.GetRewindOnClose(), 1);
    EXPECT_EQ(read.GetMoviePosition().x, 10);
    EXPECT_EQ(read.GetMoviePosition().y, 20);
    // No open mode: no player until it runs.
    EXPECT_EQ(read.GetPlayer(), nullptr);
    QMCPlayVideoAction copy;
    copy.CopyFrom(read);
    EXPECT_EQ(copy.Equals(read), 1);
    // Every record cut short is refused.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(cut));
        QMCPlayVideoAction a;
        EXPECT_EQ(a.ReadParameters(archive, nullptr), 0) << cut;
    }
    // Set up: a repeat value of 0 or -1 means once.
    const std::int16_t repeats[][2] = {{0, 1}, {-1, 1}, {4, 4}};
    for (const auto& r : repeats) {
        QMCPlayVideoAction a;
        a.SetupAndOpen(nullptr, QMCString("x"), 0, -1, r[0], 0, 0, 0, 0, QMCPoint(3, 4), 1, 0);
        EXPECT_EQ(a.GetRepeat(), r[1]);
        EXPECT_EQ(a.Equals(copy), 0);
    }
}

}  // namespace
}  // namespace pwtest
