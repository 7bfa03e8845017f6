#include "media/QMCPlayVideoAction.h"

#include <vector>

#include "app/QMCMediaMonitor.h"
#include "app/QMCPageWindowService.h"
#include "core/QMCArchive.h"
#include "core/QMCService.h"
#include "media/QMCMoviePlayer.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

QMCPlayVideoAction::QMCPlayVideoAction() {
    SetTypeId(g_Act_PLAYVIDEO);
    SetCategory(g_Cat_Movie);
}

QMCPlayVideoAction::~QMCPlayVideoAction() {
    if (m_Player == nullptr) return;
    // Taken off the page where it stands; a movie left at its end plays
    // again from a strip once the strip's REWIND has taken it back.
    if (m_RewindOnClose) m_Player->Rewind();
    ReleaseMediaPlayer(m_Player);
}

void QMCPlayVideoAction::StoreSpan(const QMCString& name, std::int32_t startFrame, std::int32_t endFrame,
                                   std::int16_t repeat, std::int16_t openMode, std::int16_t rewindOnClose) {
    m_MovieName = name;
    m_StartFrame = startFrame;
    m_EndFrame = endFrame;
    m_Repeat = (repeat == 0 || repeat == -1) ? 1 : repeat;  // 0 and -1 mean once
    m_OpenMode = openMode;
    m_RewindOnClose = rewindOnClose;
}

QMCFlag QMCPlayVideoAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    archive.ReadString(m_MovieName);
    archive.ReadInt32(m_StartFrame).ReadInt32(m_EndFrame);
    archive.ReadInt16(m_Repeat).ReadInt16(m_RewindOnClose).ReadInt16(m_OpenMode);
    archive.ReadInt16(m_Unused1).ReadInt16(m_Unused2);
    archive.ReadPoint(m_Position);
    archive.ReadInt16(m_Value1).ReadInt32(m_PlaceHolderObject).ReadInt16(m_Value3).ReadInt16(m_Value2);
    archive.ReadInt32(m_PlaceHolderPanel);
    if (archive.Fail() != 0) {
        PW_DEBUG(Media, "PLAYVIDEO: parameters cut short");
        return 0;
    }
    return Prepare(owner);
}

QMCFlag QMCPlayVideoAction::OpenPlayer() {
    m_Player = static_cast<QMCMoviePlayer*>(OpenMediaPlayer(g_Cat_Movie, m_MovieName, 0, m_OpenMode));
    if (m_Player == nullptr) PW_DEBUG(Media, "PLAYVIDEO: no player for %s", m_MovieName.CStr());
    return m_Player != nullptr ? 1 : 0;
}

// The page argument is the target told at the media's end: the action's
// owner, so setting the owner is all the follow-on needs.
QMCFlag QMCPlayVideoAction::Prepare(QMCEventTarget* owner) {
    SetOwner(owner);
    if (m_OpenMode != 0 && m_Player == nullptr) OpenPlayer();
    return 1;
}

QMCFlag QMCPlayVideoAction::EnsurePlayer() {
    if (m_Player == nullptr) OpenPlayer();
    if (m_Player == nullptr) return 0;
    m_Player->SetPlaceHolder(m_PlaceHolderObject);
    m_Player->SetStartFrame(m_StartFrame);
    m_Player->SetEndFrame(m_EndFrame);
    m_Player->SetRepeat(m_Repeat);
    m_Player->MoveTo(m_Position);
    return 1;
}

namespace {

// The monitor a PLAYVIDEO plays through. A paused movie answers that it is at
// its end (it has stopped), but, as with the player's own tick, a pause
// before the end time is not the end: the action goes on waiting, and what
// is queued behind it with it, until the movie plays on to its end or all
// media are stopped (which empties the queue).
class QMCMovieMonitor : public QMCMediaMonitor {
public:
    explicit QMCMovieMonitor(QMCMoviePlayer& player) : m_Movie(player) {}
    void HandleMessage(const QMCWindowMessage& message) override {
        if (GetPlayer() != nullptr && m_Movie.IsPausedBeforeEnd() != 0) return;
        QMCMediaMonitor::HandleMessage(message);
    }

private:
    QMCMoviePlayer& m_Movie;
};

}  // namespace

QMCFlag QMCPlayVideoAction::Execute() {
    if (!EnsurePlayer()) return 0;
    if (m_Player->IsPlaying()) return m_Player->Play(this);
    // Through a media monitor, as the other media actions play. The player's
    // Play alone asks for no timer tick, so the end of the movie would never
    // be found: the action would never finish, and what waits for it (its
    // done watches, the actions queued behind it, a control strip) would
    // wait for ever. With the monitor the main frame's tick finds the end
    // and finishes the action.
    auto* monitor = new QMCMovieMonitor(*m_Player);
    SetMediaMonitor(monitor);
    if (monitor->Start(this) == 0) {
        PW_DEBUG(Media, "PLAYVIDEO: %s did not start", m_MovieName.CStr());
        return 0;
    }
    return 1;
}

std::int32_t QMCPlayVideoAction::GetPosition() { return m_Player != nullptr ? m_Player->GetCurrentFrame() : 0; }

QMCFlag QMCPlayVideoAction::Resume() {
    if (m_Player == nullptr) return 0;
    m_Player->SetRepeat(m_Repeat);
    return m_Player->Resume();
}

QMCFlag QMCPlayVideoAction::OnMediaEnd() {
    if (m_Player == nullptr || GetOwner() == nullptr) return 1;
    if (QMCPanel* panel = IsOwnerOpen() ? FindOpenPanelOf(GetOwner()) : nullptr) panel->Draw(nullptr, nullptr, 1);
    // The owner (a control strip, an animated hotspot) is told the movie
    // ended; a page change may have freed it, so only an open one is.
    QMCEventTarget* owner = GetOwner();
    if (owner != nullptr && ScriptStage().IsTargetOpen(owner) != 0) owner->OnMediaEnd();
    return 1;
}

std::int32_t QMCPlayVideoAction::GetLength() { return m_Player != nullptr ? m_Player->GetLengthInFrames() : 0; }
QMCFlag QMCPlayVideoAction::IsRunning() { return m_Player != nullptr ? m_Player->IsPlaying() : 0; }
QMCFlag QMCPlayVideoAction::IsPaused() { return m_Player != nullptr ? m_Player->IsPaused() : 0; }
QMCFlag QMCPlayVideoAction::SeekMedia(std::int32_t frame) { return m_Player != nullptr ? m_Player->Seek(frame) : 0; }
QMCFlag QMCPlayVideoAction::StartMediaNotify(QMCReceiver* target) {
    return m_Player != nullptr ? m_Player->StartNotify(target) : 0;
}
QMCFlag QMCPlayVideoAction::StopMediaNotify(QMCReceiver* target) {
    return m_Player != nullptr ? m_Player->StopNotify(target) : 0;
}
QMCMediaPlayerBase* QMCPlayVideoAction::GetPlayer() { return m_Player; }

void QMCPlayVideoAction::HandleMessage(const QMCWindowMessage& message) {
    if (m_Player != nullptr) m_Player->HandlePlayerMessage(message, this);
}

QMCFlag QMCPlayVideoAction::Update() {
    if (m_Player == nullptr) return 0;
    m_Player->Update();
    return 1;
}

QMCFlag QMCPlayVideoAction::IsAtEnd() { return m_Player != nullptr ? m_Player->IsAtEnd() : 0; }

QMCFlag QMCPlayVideoAction::Equals(const QMCPlayVideoAction& o) const {
    return m_MovieName.IsEqual(o.m_MovieName) && m_StartFrame == o.m_StartFrame && m_EndFrame == o.m_EndFrame &&
                   m_Repeat == o.m_Repeat && m_RewindOnClose == o.m_RewindOnClose && m_OpenMode == o.m_OpenMode &&
                   m_Unused1 == o.m_Unused1 && m_Unused2 == o.m_Unused2 && m_Position.x == o.m_Position.x &&
                   m_Position.y == o.m_Position.y && m_Value1 == o.m_Value1 && m_Value2 == o.m_Value2 &&
                   m_Value3 == o.m_Value3 && GetOwner() == o.GetOwner() &&
                   m_PlaceHolderObject == o.m_PlaceHolderObject && m_PlaceHolderPanel == o.m_PlaceHolderPanel
               ? 1
               : 0;
}

// The page position of the place-holder object: in the current page
// window, else the last open page window whose panel holds it; (-1, -1)
// when none does.
static QMCPoint PlaceHolderPosition(std::int32_t panelId, std::int32_t objectId) {
    auto find = [&](QMCPageWindow* page, QMCPoint* out) {
        QMCPanel* panel = page != nullptr ? page->FindPanelById(panelId) : nullptr;
        QMCDisplayObject* object = panel != nullptr ? panel->FindObjectById(objectId) : nullptr;
        if (object == nullptr) return false;
        const QMCRect& area = panel->GetRect();
        const QMCRect r = object->GetRect();
        *out = QMCPoint(area.left + r.left, area.top + r.top - panel->GetScrollPosition().y);
        return true;
    };
    QMCPoint at(-1, -1);
    if (find(QMCFramePages::GetCurrentPage(), &at)) return at;
    const std::vector<QMCPageWindow*> pages = QMCService<QMCPageWindowService>::Get().OpenPages();
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        if (find(*it, &at)) return at;
    }
    return at;
}

QMCFlag QMCPlayVideoAction::Setup(const QMCString& name, std::int32_t startFrame, std::int32_t endFrame,
                                  std::int16_t openMode, std::int16_t repeat, std::int16_t rewindOnClose,
                                  std::int32_t panelId, std::int32_t objectId, std::int16_t value2,
                                  std::int16_t value3, QMCEventTarget* owner) {
    StoreSpan(name, startFrame, endFrame, repeat, openMode, rewindOnClose);
    m_PlaceHolderPanel = panelId;
    m_PlaceHolderObject = objectId;
    m_Value2 = value2;
    m_Value3 = value3;
    m_Position = PlaceHolderPosition(panelId, objectId);
    return Prepare(owner);
}

QMCFlag QMCPlayVideoAction::SetupAndOpen(QMCEventTarget* owner, const QMCString& name, std::int32_t startFrame,
                                         std::int32_t endFrame, std::int16_t repeat, std::int16_t openMode,
                                         std::int16_t unused1, std::int16_t unused2, std::int16_t rewindOnClose,
                                         const QMCPoint& position, std::int16_t value1, std::int16_t value2) {
    StoreSpan(name, startFrame, endFrame, repeat, openMode, rewindOnClose);
    m_Unused1 = unused1;
    m_Unused2 = unused2;
    m_Position = position;
    m_Value1 = value1;
    m_Value2 = value2;
    return Prepare(owner);
}

void QMCPlayVideoAction::CopyFrom(const QMCPlayVideoAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_MovieName = source.m_MovieName;
    m_StartFrame = source.m_StartFrame;
    m_EndFrame = source.m_EndFrame;
    m_Repeat = source.m_Repeat;
    m_RewindOnClose = source.m_RewindOnClose;
    m_OpenMode = source.m_OpenMode;
    m_Unused1 = source.m_Unused1;
    m_Unused2 = source.m_Unused2;
    m_Position = source.m_Position;
    m_Value1 = source.m_Value1;
    m_Value2 = source.m_Value2;
    m_Value3 = source.m_Value3;
    m_PlaceHolderObject = source.m_PlaceHolderObject;
    m_PlaceHolderPanel = source.m_PlaceHolderPanel;
    m_Player = source.m_Player;
    if (m_Player != nullptr) m_Player->AddAction(this);
}

// ---- STOPVIDEO and seekVIDEO ----

QMCMovieTargetAction::~QMCMovieTargetAction() {
    if (m_Player != nullptr) ReleaseMediaPlayer(m_Player);
}

QMCMediaPlayerBase* QMCMovieTargetAction::GetPlayer() { return m_Player; }

QMCFlag QMCMovieTargetAction::OpenPlayer(const QMCString& name, QMCEventTarget* owner) {
    m_MovieName = name;
    SetOwner(owner);
    if (m_Player != nullptr) ReleaseMediaPlayer(m_Player);
    m_Player = static_cast<QMCMoviePlayer*>(OpenMediaPlayer(g_Cat_Movie, m_MovieName, 0, 1));
    if (m_Player == nullptr) PW_DEBUG(Media, "movie action: no player for %s", m_MovieName.CStr());
    return m_Player != nullptr ? 1 : 0;
}

void QMCMovieTargetAction::CopyFrom(const QMCMovieTargetAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_MovieName = source.m_MovieName;
    m_Player = source.m_Player;
    if (m_Player != nullptr) m_Player->AddAction(this);
}

QMCStopVideoAction::QMCStopVideoAction() {
    SetTypeId(g_Act_STOPVIDEO);
    SetCategory(g_Cat_Movie);
}

QMCFlag QMCStopVideoAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    QMCString name;
    archive.ReadString(name);
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "STOPVIDEO: record cut short");
        return 0;
    }
    return OpenPlayer(name, owner);
}

QMCFlag QMCStopVideoAction::Execute() { return m_Player != nullptr ? m_Player->Pause() : 0; }

QMCSeekVideoAction::QMCSeekVideoAction() {
    SetTypeId(g_Act_seekVIDEO);
    SetCategory(g_Cat_Movie);
}

QMCFlag QMCSeekVideoAction::Setup(const QMCString& name, std::int32_t frame, QMCEventTarget* owner) {
    m_Frame = frame;
    return OpenPlayer(name, owner);
}

QMCFlag QMCSeekVideoAction::Execute() {
    if (m_Player == nullptr) return 0;
    const std::int32_t frame = m_Frame < 0 ? 0 : m_Frame;
    m_Player->SetStartFrame(frame);
    m_Player->SetEndFrame(-1);
    m_Player->Stop();
    m_Player->Seek(frame);
    return 1;
}

void QMCSeekVideoAction::CopyFrom(const QMCSeekVideoAction& source) {
    if (&source == this) return;
    QMCMovieTargetAction::CopyFrom(source);
    m_Frame = source.m_Frame;
}

void RegisterMovieActions() {
    RegisterMoviePlayer();
    RegisterActionClass(KwAct::PLAYVIDEO, MakeActionClass<QMCPlayVideoAction>());
    RegisterActionClass(KwAct::STOPVIDEO, MakeActionClass<QMCStopVideoAction>());
    RegisterActionClass(KwAct::seekVIDEO, MakeActionClass<QMCSeekVideoAction>());
}
