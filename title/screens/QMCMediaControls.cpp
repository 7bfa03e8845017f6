// The videocontrol and AnimControl strips.
#include "title/screens/QMCMediaControls.h"

#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCDibImages.h"
#include "media/QMCAnimationPlayer.h"
#include "media/QMCPicsActions.h"
#include "media/QMCPlayVideoAction.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"

namespace {

// The program's bitmap resources of the strip's pictures.
struct PictureName {
    QMCControlStrip::Picture which;
    const char* resource;
};
constexpr PictureName kPictures[] = {
    {QMCControlStrip::kPlayNormal, "TVPlyOut"},      {QMCControlStrip::kPlayPressed, "TVPlyIn"},
    {QMCControlStrip::kPlayAlternate, "TVPlyGr"},    {QMCControlStrip::kPlayAlternatePressed, "TVPlyGrI"},
    {QMCControlStrip::kPauseNormal, "TVPseOut"},     {QMCControlStrip::kPausePressed, "TVPseIn"},
    {QMCControlStrip::kRewindNormal, "TVRewOut"},    {QMCControlStrip::kRewindPressed, "TVRewIn"},
    {QMCControlStrip::kRewindAlternate, "TVRewGr"},  {QMCControlStrip::kRewindAlternatePressed, "TVRewGrI"},
    {QMCControlStrip::kMeter, "TVMeter"},            {QMCControlStrip::kBackground, "TVCtrl"},
};

constexpr std::int32_t kFileNameString = 1323;

// The AnimControl's pause button: the animation holds its frame and its
// place, so that play goes on from there. (Stopping an animation closes it
// and loses its place.) Nothing to do when it is not playing.
class PauseAnimationAction : public QMCAction {
public:
    explicit PauseAnimationAction(QMCMoviePlayPicsAction& play) : m_Play(play) {}
    QMCFlag Execute() override {
        auto* player = dynamic_cast<QMCAnimationPlayer*>(m_Play.GetPlayer());
        if (player == nullptr || player->IsPlaying() == 0) return 1;
        if (player->Pause() != 0) return 1;
        return plat::debug::Fail(plat::debug::Channel::Media, "AnimControl: %s cannot pause", m_Play.GetName().CStr());
    }

private:
    QMCMoviePlayPicsAction& m_Play;
};

}  // namespace

QMCFlag QMCMediaControl::Create() {
    for (const PictureName& p : kPictures) {
        const QMCDibSection picture = LoadBitmapResourceByName(p.resource, 1);
        if (picture.IsNull()) PW_DEBUG(Graphics, "media control %d: no picture %s", GetId(), p.resource);
        SetPicture(p.which, picture);
    }
    PlaceParts();
    if (m_Cursor.IsEmpty() != 0) m_Cursor = "Hand";
    if (GetMediaName().IsEmpty() == 0 && !BuildActions(GetMediaName()))
        PW_DEBUG(Media, "media control %d: %s cannot be played", GetId(), GetMediaName().CStr());
    return 1;
}

std::int32_t QMCMediaControl::SetStringProperty(std::int32_t id, const QMCString& value) {
    if (id != kPropFile) return QMCControlStrip::SetStringProperty(id, value);
    m_FileName = value;
    if (value.IsEmpty() == 0) {
        if (!BuildActions(value)) PW_DEBUG(Media, "media control %d: %s cannot be played", GetId(), value.CStr());
        SetShowingPause(0);
        Redraw();
    }
    return kPropOk;
}

std::int32_t QMCMediaControl::GetStringProperty(std::int32_t id, QMCString& value) {
    if (id != kPropFile) return QMCControlStrip::GetStringProperty(id, value);
    value = m_FileName;
    return kPropOk;
}

std::int32_t QMCMediaControl::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    if (id != kPropFile) return QMCControlStrip::GetPropertyInfo(id, nameStringId);
    nameStringId = kFileNameString;
    return kPropTypeString;
}

// ---- videocontrol ----

QMCFlag QMCVideoControl::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCControlStrip::ReadDefinition(archive, panel, typeId) == 0) return 0;
    if (archive.ReadInt32(m_PlaceHolderObject).ReadInt32(m_PlaceHolderPanel).Fail() != 0)
        return plat::debug::Fail(plat::debug::Channel::PageData, "videocontrol %d: place-holder cut short", GetId());
    return 1;
}

bool QMCVideoControl::BuildActions(const QMCString& file) {
    SetActions(nullptr, nullptr, nullptr);
    auto play = std::make_unique<QMCPlayVideoAction>();
    auto stop = std::make_unique<QMCStopVideoAction>();
    auto rewind = std::make_unique<QMCSeekVideoAction>();
    // The whole movie, opened now, at the place-holder.
    if (play->Setup(file, -1, -1, 1, 1, 0, m_PlaceHolderPanel, m_PlaceHolderObject, 0, 1, this) == 0 ||
        play->GetPlayer() == nullptr)
        return false;
    stop->SetTarget(file, this);
    rewind->Setup(file, 0, this);
    play->AddDoneWatch(this);
    SetActions(std::move(play), std::move(stop), std::move(rewind));
    return true;
}

QMCFlag QMCVideoControl::OnMouseMove(const QMCPoint& point) {
    auto* play = static_cast<QMCPlayVideoAction*>(GetPlayAction());
    const bool running = play != nullptr && play->IsRunning() != 0;
    // The strip's own mouse move (its cursor) only while the movie does not
    // play; while it plays the cursor stays as it is.
    const QMCFlag result = running ? 1 : QMCControlStrip::OnMouseMove(point);
    // A button pressed and left: the press and the capture go.
    LetGoOutsideButtons(point);
    // A move while the movie plays gives it a pass.
    if (running) play->Update();
    return result;
}

void QMCVideoControl::HandleMessage(const QMCWindowMessage& message) {
    m_EndReached = 0;
    QMCMediaControl::HandleMessage(message);
}

bool QMCVideoControl::MediaEnded() {
    QMCAction* play = GetPlayAction();
    QMCMediaPlayerBase* player = play != nullptr ? play->GetPlayer() : nullptr;
    return player != nullptr && player->IsAtEnd() != 0;
}

// ---- AnimControl ----

QMCAnimControl::~QMCAnimControl() { StopPolling(this); }

void QMCAnimControl::StartPolling(QMCReceiver* callback) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) {
        PW_DEBUG(App, "AnimControl %d: no main frame to forward its messages", GetId());
        return;
    }
    frame->SetMessageHook(callback);
    m_Hooked = 1;
}

void QMCAnimControl::StopPolling(QMCReceiver* callback) {
    if (m_Hooked == 0) return;
    m_Hooked = 0;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearMessageHook(callback);
}

bool QMCAnimControl::BuildActions(const QMCString& file) {
    SetActions(nullptr, nullptr, nullptr);
    // The frames are drawn where the animation file places them, over the
    // page (see-through), and the animation goes back to its start at the
    // end of each play.
    auto play = std::make_unique<QMCMoviePlayPicsAction>();
    play->SetPlayPicsFlag();
    if (play->SetupAndOpen(file, -1, -1, 1, 0, 0, this, 0, 0) == 0 || play->GetPlayer() == nullptr ||
        play->GetPlayer()->IsOpen() == 0)
        return false;
    auto stop = std::make_unique<PauseAnimationAction>(*play);
    auto rewind = std::make_unique<QMCSeekPicsAction>();
    rewind->Setup(file, 0, this);
    play->AddDoneWatch(this);
    SetActions(std::move(play), std::move(stop), std::move(rewind));
    return true;
}

void QMCAnimControl::AfterEnd() {
    DeleteActions();
    // Fault mended: with its actions only deleted here, the strip played once
    // and then was dead (its buttons had nothing to run until File was set
    // again). They are built again for the same file.
    const QMCString file = GetFileName().IsEmpty() == 0 ? GetFileName() : GetMediaName();
    if (file.IsEmpty() == 0 && !BuildActions(file))
        PW_DEBUG(Media, "AnimControl %d: %s cannot be played again", GetId(), file.CStr());
    Redraw();
}

void RegisterMediaControls() {
    RegisterDisplayObjectClass(KwObj::videocontrol,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCVideoControl(); });
    RegisterDisplayObjectClass(KwObj::AnimControl,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCAnimControl(); });
}
