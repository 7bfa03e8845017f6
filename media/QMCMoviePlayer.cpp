#include "media/QMCMoviePlayer.h"

#include <algorithm>

#include "app/QMCMainFrame.h"
#include "app/QMCPageWindowService.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

using namespace plat;

// ---- controller -------------------------------------------------------------------------------

QMCFlag QMCMovieController::Open(const QMCString& name) {
    if (!QMCMovie::Open(name)) return 0;
    m_TimeScale = GetMovieTimeScale(m_Movie);
    m_TimeBase = GetMovieTimeBase(m_Movie);
    m_FrameDuration = 0;
    return 1;
}

std::uint8_t QMCMovieController::OnMouseDownAction(MovieController, void*) { return 1; }
std::uint8_t QMCMovieController::OnMovieClickAction(MovieController, void*) { return 1; }

TimeRecord QMCMovieController::Record(TimeValue t) const {
    return TimeRecord{static_cast<std::uint32_t>(t), 0, m_TimeScale, m_TimeBase};
}

OSErr QMCMovieController::Play(HWND window, TimeValue from, TimeValue to) {
    if (m_Movie == nullptr) return paramErr;
    // A movie with sound: the main frame's message hook stands aside.
    const long tracks = GetMovieTrackCount(m_Movie);
    for (long i = 1; i <= tracks; ++i) {
        OSType type = 0;
        GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(m_Movie, i)), &type, nullptr, nullptr);
        if (type == SoundMediaType) {
            if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearMessageHook(nullptr);
        }
    }
    const TimeValue duration = GetMovieDuration(m_Movie);
    const bool toEnd = to == -1;
    if (toEnd) to = duration;
    Attach(window);
    if (!m_Attached) return paramErr;
    m_Active = 1;
    ClipToMovie();
    GoToTime(from);
    const bool backwards = from > to;
    TimeRecord begin = Record(from);
    TimeRecord span = Record(to - from);
    bool on = true;
    MCDoAction(m_Controller, mcActionSetSelectionBegin, &begin);
    MCDoAction(m_Controller, mcActionSetSelectionDuration, &span);
    MCDoAction(m_Controller, mcActionSetPlaySelection, &on);
    Fixed rate = GetMoviePreferredRate(m_Movie);
    if (backwards) rate = -rate;
    MCDoAction(m_Controller, mcActionIdle, nullptr);
    if (!backwards && from == 0 && toEnd) {
        StartMovie(m_Movie);
    } else {
        MCDoAction(m_Controller, mcActionPlay, &rate);
    }
    m_EventRouting = 1;
    return GetMoviesError();
}

QMCFlag QMCMovieController::Stop() {
    Fixed rate = 0;
    if (m_Controller != nullptr) MCDoAction(m_Controller, mcActionPlay, &rate);
    m_EventRouting = 0;
    m_Active = 0;
    return 1;
}

void QMCMovieController::SetLooping(QMCFlag looping) {
    bool flag = looping != 0;
    MCDoAction(m_Controller, mcActionSetLooping, &flag);
}

QMCFlag QMCMovieController::IsLooping() {
    bool flag = false;
    MCDoAction(m_Controller, mcActionGetLooping, &flag);
    return flag ? 1 : 0;
}

void QMCMovieController::SetPalindrome(QMCFlag palindrome) {
    bool flag = palindrome != 0;
    MCDoAction(m_Controller, mcActionSetLoopIsPalindrome, &flag);
}

TimeValue QMCMovieController::GetDuration() const { return GetMovieDuration(m_Movie); }
TimeValue QMCMovieController::GetTime() const { return GetMovieTime(m_Movie, nullptr); }

TimeValue QMCMovieController::GetFrameDuration() {
    if (m_FrameDuration > 0 || m_Movie == nullptr) return m_FrameDuration > 0 ? m_FrameDuration : 1;
    if (m_Controller == nullptr) CreateController();
    // Step one frame from where the movie is and measure the difference;
    // then put it back.
    const TimeValue before = GetMovieTime(m_Movie, nullptr);
    long one = 1;
    MCDoAction(m_Controller, mcActionStep, &one);
    TimeValue step = GetMovieTime(m_Movie, nullptr) - before;
    TimeRecord back = Record(before);
    MCDoAction(m_Controller, mcActionGoToTime, &back);
    if (step <= 0) {
        // At the last frame there is no next one: the mean frame.
        const long frames = GetMovieFrameCount(m_Movie);
        step = frames > 0 ? GetMovieDuration(m_Movie) / frames : 0;
        PW_DEBUG(Media, "movie: stepping measured no frame; taking %d", step);
    }
    m_FrameDuration = step > 0 ? step : 1;
    return m_FrameDuration;
}

TimeValue QMCMovieController::FrameToTime(std::int32_t frame) { return frame * GetFrameDuration(); }
std::int32_t QMCMovieController::TimeToFrame(TimeValue time) { return time / GetFrameDuration(); }
OSErr QMCMovieController::GoToFrame(std::int32_t frame) { return GoToTime(FrameToTime(frame)); }

OSErr QMCMovieController::GoToTime(TimeValue time) {
    m_EventRouting = 1;
    TimeRecord at = Record(time);
    MCDoAction(m_Controller, mcActionGoToTime, &at);
    UpdateMovie(m_Movie);
    return GetMoviesError();
}

QMCFlag QMCMovieController::IsDone() {
    if (m_Movie == nullptr || !m_Attached || m_Controller == nullptr || !m_Active) return 1;
    if (IsLooping()) return 0;
    Fixed rate = 0;
    MCDoAction(m_Controller, mcActionGetPlayRate, &rate);
    return rate == 0 ? 1 : 0;
}

PicHandle QMCMovieController::GetPicture(TimeValue time) {
    if (m_Movie == nullptr) return nullptr;
    const TimeValue t = std::clamp<TimeValue>(time, 0, GetMovieDuration(m_Movie));
    return GetMoviePict(m_Movie, t);
}

PicHandle QMCMovieController::GetPictureAtFrame(std::int32_t frame) { return GetPicture(FrameToTime(frame)); }
PicHandle QMCMovieController::GetCurrentPicture() { return GetPicture(GetTime()); }

void QMCMovieController::Update() {
    if (m_Movie == nullptr) return;
    UpdateMovie(m_Movie);
    MoviesTask(m_Movie, 0);
}

// ---- player ------------------------------------------------------------------------------------

QMCQuickTimeSession& GetMovieSession() {
    static QMCQuickTimeSession* session = new QMCQuickTimeSession();
    return *session;
}

QMCMoviePlayer::QMCMoviePlayer() : QMCMediaPlayer(g_Cat_Movie.GetValue()) {}

QMCMoviePlayer::~QMCMoviePlayer() = default;

QMCFlag QMCMoviePlayer::Open(const QMCString& name, std::int32_t mode, QMCActionBase* action) {
    m_MovieName = name;
    return QMCMediaPlayer::Open(name, mode, action);
}

QMCFlag QMCMoviePlayer::Load(QMCActionBase* base) {
    // Records of closed movie windows go at the ends of on_finish events.
    GetMovieSession().WatchFinishes();
    auto* action = static_cast<QMCAction*>(base);
    const QMCString path = ResolveMediaPath(m_MovieName, ".mov", action);
    if (path.IsEmpty() || !m_Controller.Open(path)) {
        const OSErr error = GetMoviesError();
        PW_DEBUG(Media, "movie player: %s did not open (%d)", path.CStr(), error);
        // The box names the movie as the page data does; a file that is
        // there but cannot be opened is named on standard error with why.
        if (!path.IsEmpty()) TellUnopenedFile(path.CStr());
        ErrorBoxWithId(kMsgMovieFailed, m_MovieName.CStr(), error);
        return 0;
    }
    return 1;
}

QMCPanel* FindOpenPanelOf(QMCObject* target) {
    if (target == nullptr) return nullptr;
    for (QMCPageWindow* page : PageWindows().OpenPages()) {
        if (page->GetPage() == nullptr) continue;
        QMCPanelList& panels = page->GetPage()->GetPanels();
        for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
            if (panel->IsClosed()) continue;
            if (panel == target || panel->GetObjectList().FindNode(target) != nullptr) return panel;
        }
    }
    return nullptr;
}

QMCPanel* QMCMoviePlayer::OwnerPanel() const {
    if (m_Owner == nullptr || !m_Owner->IsOwnerOpen()) return nullptr;
    return FindOpenPanelOf(m_Owner->GetOwner());
}

QMCFlag QMCMoviePlayer::Play(QMCActionBase* action) {
    m_Owner = static_cast<QMCAction*>(action);
    if (m_StartTime == -1) m_StartTime = 0;
    if (m_EndTime == -1) m_EndTime = m_Controller.GetDuration();
    return PlayFrom(m_StartTime);
}

QMCFlag QMCMoviePlayer::PlayFrom(TimeValue time) {
    QMCPanel* panel = OwnerPanel();
    if (panel == nullptr || panel->GetPage() == nullptr) {
        PW_DEBUG(Media, "movie player: %s has no open panel to play in", m_MovieName.CStr());
        return 0;
    }
    // The movie's top-left: the panel's origin on its page window, then the
    // place-holder object's corner in the panel (else the stored position).
    const QMCRect& area = panel->GetRect();
    const QMCPoint& scroll = panel->GetScrollPosition();
    QMCPoint at(area.left + m_Position.x, area.top + m_Position.y);
    if (QMCDisplayObject* holder = m_PlaceHolder != -1 ? panel->FindObjectById(m_PlaceHolder) : nullptr) {
        const QMCRect r = holder->GetRect();
        at = QMCPoint(area.left + r.left - scroll.x, area.top + r.top - scroll.y);
    }
    m_Controller.MoveTo(at);
    if (time < 0 || time > m_EndTime) return 0;
    const OSErr error = m_Controller.Play(panel->GetPage()->GetHwnd(), time, m_EndTime);
    m_Paused = 0;
    if (error != noErr) PW_DEBUG(Media, "movie player: %s did not play (%d)", m_MovieName.CStr(), error);
    return error == noErr ? 1 : 0;
}

QMCFlag QMCMoviePlayer::Stop() {
    m_Paused = 0;
    m_Controller.Stop();
    // A stopping movie waits a moment (the sound device settles).
    plat::Sleep(kStopPauseMs);
    return QMCMediaPlayer::Stop();
}

void QMCMoviePlayer::Rewind() {
    m_Controller.Stop();
    m_Controller.Detach();
    if (QMCPanel* panel = OwnerPanel()) panel->Draw(nullptr, nullptr, 1);
}

QMCFlag QMCMoviePlayer::Seek(std::int32_t frame) {
    m_Controller.GoToFrame(frame);
    if (frame == 0) {
        Rewind();
        // Fault mended: a rewound movie told its actions nothing (the other
        // players' rewinds do), so a control strip whose movie was stopped
        // and rewound by a click elsewhere went on showing PAUSE over the
        // empty screen. The actions are told the media ended.
        NotifyMediaEnd();
    }
    return 1;
}

std::int32_t QMCMoviePlayer::HandlePlayerMessage(const QMCWindowMessage&, QMCActionBase*) {
    if (!m_Paused && m_Controller.IsDone()) {
        PW_DEBUG(Media, "movie player: %s is done", m_MovieName.CStr());
        // The owner may be gone with its page: finish it only while it is known.
        QMCAction* owner = m_Owner;
        Stop();
        if (owner != nullptr && owner == m_Owner) {
            owner->Finish();
        } else {
            PW_DEBUG(Media, "movie player: %s ended with no owner to tell", m_MovieName.CStr());
        }
    }
    return 1;
}

QMCFlag QMCMoviePlayer::StartNotify(QMCReceiver* target) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->SetTimer(target, nullptr, 0) : 0;
}

QMCFlag QMCMoviePlayer::StopNotify(QMCReceiver* target) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) return 0;
    // At the end of the program the main window has gone, and its timers with it.
    if (!plat::IsWindow(QMCMainFrame::GetMainWindow())) {
        PW_DEBUG(Media, "movie player: no main window; its timer went with it");
        return 1;
    }
    return frame->KillTimerFor(target, -1);
}

QMCFlag QMCMoviePlayer::IsPlaying() { return m_Controller.IsActive(); }
QMCFlag QMCMoviePlayer::IsPaused() { return m_Paused; }
// A movie past its start time has not stopped.
QMCFlag QMCMoviePlayer::IsStopped() {
    if (m_Controller.GetTime() > m_StartTime) return 0;
    return IsPlaying() ? 0 : 1;
}
// A paused movie has stopped, so it answers that it is at its end: stopping
// all media leaves it where it stands, its frame on the page. What plays it
// asks IsPausedBeforeEnd to tell a pause from the end.
QMCFlag QMCMoviePlayer::IsAtEnd() { return m_Controller.IsDone(); }
QMCFlag QMCMoviePlayer::IsPausedBeforeEnd() { return m_Paused != 0 && m_Controller.GetTime() != m_EndTime ? 1 : 0; }
QMCFlag QMCMoviePlayer::IsOpen() { return m_Controller.GetMovie() != nullptr ? 1 : 0; }

QMCFlag QMCMoviePlayer::Pause() {
    m_Paused = 1;
    m_Controller.Stop();
    return 1;
}

QMCFlag QMCMoviePlayer::Resume() {
    m_Paused = 0;
    const TimeValue now = m_Controller.GetTime();
    if (now > m_EndTime) m_EndTime = now;
    return PlayFrom(now);
}

void QMCMoviePlayer::Update() { m_Controller.Update(); }

std::int32_t QMCMoviePlayer::GetLengthInFrames() { return m_Controller.GetDuration() / m_Controller.GetFrameDuration(); }
std::int32_t QMCMoviePlayer::GetCurrentFrame() { return m_Controller.GetTime() / m_Controller.GetFrameDuration(); }

void QMCMoviePlayer::SetStartFrame(std::int32_t frame) {
    m_StartTime = frame < 0 ? 0 : frame * m_Controller.GetFrameDuration();
}

void QMCMoviePlayer::SetEndFrame(std::int32_t frame) {
    m_EndTime = frame < 0 ? frame : frame * m_Controller.GetFrameDuration();
}

void QMCMoviePlayer::MoveTo(const QMCPoint& point) {
    m_Position = point;
    m_HasPosition = 1;
    m_Controller.MoveTo(point);
}

void RegisterMoviePlayer() {
    RegisterMediaPlayerClass(KwCat::Movie, []() -> QMCMediaPlayer* { return new QMCMoviePlayer(); });
}
