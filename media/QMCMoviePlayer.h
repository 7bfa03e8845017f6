// QMCMoviePlayer: the media player of movies (".mov"). It plays a span of
// the movie (start to end time) at a place-holder object of its owner's
// panel, reports the end of the span to its owner from the main frame's
// timer tick, and pauses, resumes and seeks by frame. The movie work goes
// through its QMCMovieController.
#pragma once

#include <cstdint>

#include "media/QMCMediaPlayer.h"
#include "media/QMCMovie.h"

class QMCPanel;

// The movie as a player drives it: play a span, stop, loop, step by frames,
// pictures of frames, and the done test.
class QMCMovieController : public QMCMovie {
public:
    // 1 when the movie opened; then its time scale and time base are kept.
    QMCFlag Open(const QMCString& name) override;
    // A click on a played movie neither starts nor stops it.
    std::uint8_t OnMouseDownAction(plat::MovieController controller, void* params) override;
    std::uint8_t OnMovieClickAction(plat::MovieController controller, void* params) override;

    // Plays from `from` to `to` (-1: the end) in the window; backwards when
    // from > to. The toolbox's error.
    plat::OSErr Play(plat::HWND window, plat::TimeValue from, plat::TimeValue to);
    QMCFlag Stop();
    void SetLooping(QMCFlag looping);
    QMCFlag IsLooping();
    void SetPalindrome(QMCFlag palindrome);
    plat::TimeValue GetDuration() const;
    plat::TimeValue GetTime() const;
    // Time units of one frame, measured once by stepping a frame; never 0.
    plat::TimeValue GetFrameDuration();
    plat::TimeValue FrameToTime(std::int32_t frame);
    std::int32_t TimeToFrame(plat::TimeValue time);
    plat::OSErr GoToFrame(std::int32_t frame);
    plat::OSErr GoToTime(plat::TimeValue time);
    QMCFlag IsDone();
    plat::PicHandle GetPicture(plat::TimeValue time);
    plat::PicHandle GetPictureAtFrame(std::int32_t frame);
    plat::PicHandle GetCurrentPicture();
    void Update();
    QMCFlag IsActive() const { return m_Active; }

private:
    plat::TimeRecord Record(plat::TimeValue t) const;

    QMCFlag m_Active = 0;
    plat::TimeValue m_FrameDuration = 0;
    plat::TimeScale m_TimeScale = 0;
    plat::TimeBase m_TimeBase = nullptr;
};

class QMCMoviePlayer : public QMCMediaPlayer {
public:
    enum : std::int32_t {
        kMsgMovieFailed = 2805,  // the movie did not open
        kStopPauseMs = 500,      // a stopping movie waits this long
    };

    QMCMoviePlayer();
    QMCMoviePlayer(const QMCMoviePlayer&) = delete;
    QMCMoviePlayer& operator=(const QMCMoviePlayer&) = delete;
    ~QMCMoviePlayer() override;

    QMCFlag Open(const QMCString& name, std::int32_t mode, QMCActionBase* action) override;
    // Resolves the ".mov" file against the action's owner and opens it;
    // 0 after message 2805 when it does not open.
    QMCFlag Load(QMCActionBase* action) override;
    QMCFlag Play(QMCActionBase* action) override;
    QMCFlag Stop() override;
    // Frame 0 rewinds (Rewind) and tells the actions the media ended.
    QMCFlag Seek(std::int32_t frame) override;
    // The timer tick: a movie that is done stops and finishes its owner.
    std::int32_t HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase* action) override;
    QMCFlag StartNotify(QMCReceiver* target) override;
    QMCFlag StopNotify(QMCReceiver* target) override;
    QMCFlag IsPlaying() override;
    QMCFlag IsPaused() override;
    QMCFlag IsStopped() override;
    QMCFlag IsAtEnd() override;
    QMCFlag IsOpen() override;

    QMCFlag Pause();
    QMCFlag Resume();
    // Paused before its end time (a pause at the end time is the end).
    QMCFlag IsPausedBeforeEnd();
    void Update();
    std::int32_t GetLengthInFrames();
    std::int32_t GetCurrentFrame();
    void SetStartFrame(std::int32_t frame);
    void SetEndFrame(std::int32_t frame);
    void SetPlaceHolder(std::int32_t objectId) { m_PlaceHolder = objectId; }
    void SetRepeat(std::int32_t repeat) { m_Repeat = repeat; }
    void MoveTo(const QMCPoint& point);
    // Stops, takes the movie off its window and redraws the owner's panel.
    void Rewind();

    QMCMovieController& GetController() { return m_Controller; }
    plat::TimeValue GetStartTime() const { return m_StartTime; }
    plat::TimeValue GetEndTime() const { return m_EndTime; }

private:
    QMCFlag PlayFrom(plat::TimeValue time);
    // The owner action's panel while it is open; null otherwise.
    QMCPanel* OwnerPanel() const;

    QMCMovieController m_Controller;
    plat::TimeValue m_StartTime = 0;
    plat::TimeValue m_EndTime = -1;
    std::int32_t m_Repeat = 0;
    QMCString m_MovieName;
    QMCFlag m_Paused = 0;
    std::int32_t m_PlaceHolder = -1;
    QMCPoint m_Position;
    QMCFlag m_HasPosition = 0;
};

// The open panel that is the target or holds it, found by address alone (the
// target may have gone with its page); null when none.
QMCPanel* FindOpenPanelOf(QMCObject* target);
// Registers the player for the movie kind.
void RegisterMoviePlayer();
// The movie toolbox for the rest of the process (started on first use).
QMCQuickTimeSession& GetMovieSession();
