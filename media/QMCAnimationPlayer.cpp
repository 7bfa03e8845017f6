/*
 * Plays a PICS animation as a media player. Load opens it with OpenPICS, Play draws it with
 * PlayPICS into the canvas of the acting owner's panel, and each MM_WOM_DONE for one of its
 * buffers calls StepPICS through HandlePlayerMessage. Play stores the action in m_Owner, which
 * Seek and HandlePlayerMessage rely on later. A failed open or read sets m_Broken, after which
 * Load no longer opens the file, and m_Reported makes sure the unreadable-animation box appears
 * only once.
 */
#include "media/QMCAnimationPlayer.h"

#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCGraphicsEnv.h"
#include "media/QMCWavePlayer.h"
#include "platform/debug.h"
#include "platform/waveout.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"
#include "script/QMCScriptServices.h"
#include "stage/QMCPanel.h"

namespace {

// These are message numbers passed to OhNoItsAnError and ErrorBoxOk.
constexpr std::int32_t kMsgLowMemoryQuit = 1002;
constexpr std::int32_t kMsgAnimationNotReady = 1042;
constexpr std::int32_t kMsgAnimationUnreadable = 1043;

// An action that does not implement QMCAnimationPlayOptions plays at offset 0,0.
QMCPoint OffsetOf(QMCActionBase* action) {
    auto* options = dynamic_cast<QMCAnimationPlayOptions*>(action);
    return options != nullptr ? options->GetAnimationOffset() : QMCPoint(0, 0);
}

void ClearFrameBusy() {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
}

}  // namespace

QMCAnimationPlayOptions::~QMCAnimationPlayOptions() = default;

QMCAnimationPlayer::QMCAnimationPlayer() : QMCMediaPlayer(g_Cat_Animation.GetValue()) {}

QMCAnimationPlayer::~QMCAnimationPlayer() { ClosePICS(m_Pics); }

QMCFlag QMCAnimationPlayer::Load(QMCActionBase* base) {
    auto* action = static_cast<QMCAction*>(base);
    // Any earlier animation is closed first, so loading again does not leave a second player open.
    ClosePICS(m_Pics);
    m_Pics = nullptr;
    m_FrameCount = 0;
    if (m_Broken != 0) {
        // Its file failed once: every later action naming it would try the
        // file (and report it) again.
        PW_DEBUG(Media, "animation player: %s failed before; not opened again", m_Name.CStr());
        return 1;
    }
    const QMCPoint offset = OffsetOf(base);
    int status = 0;
    QMCString source;
    // The '@' prefix applies only when something follows it. A bare "@" is resolved as a media
    // path like any other name.
    if (m_Name.GetLength() > 1 && m_Name.GetAt(0) == '@') {
        source = m_Name.From(1);
        // The argument true here (false in the other branch) is the only difference between the
        // two OpenPICS calls.
        m_Pics = OpenPICS(source.CStr(), QMCMainFrame::GetMainWindow(), gfx::AppPalette(), &status,
                          m_OpenMode != 0, true, offset.x, offset.y);
    } else {
        source = ResolveMediaItemPath(m_Name, ".ani", action);
        m_Pics = OpenPICS(source.CStr(), QMCMainFrame::GetMainWindow(), gfx::AppPalette(), &status,
                          m_OpenMode != 0, false, offset.x, offset.y);
    }
    if (m_Pics == nullptr) {
        // Play finds no player and says so.
        PW_DEBUG(Media, "animation player: %s not opened (status %d)", source.CStr(), status);
        // m_Reported is not set here, so the first Play still shows the box.
        m_Broken = 1;
        return 1;
    }
    // The frame count is read once per open and stays as read for GetLength until the next Load.
    GetPICSFrameCount(m_Pics, &m_FrameCount);
    m_Restored = 0;
    return 1;
}

// The caller must release the returned canvas through *panel.
QMCCanvas* QMCAnimationPlayer::OwnerCanvas(QMCAction* action, QMCEventTarget** panel) {
    *panel = nullptr;
    QMCEventTarget* owner = action != nullptr ? action->GetOwner() : nullptr;
    if (owner == nullptr) return nullptr;
    if (ScriptStage().IsTargetOpen(owner) == 0) return nullptr;
    *panel = owner->GetPanel();
    return *panel != nullptr ? (*panel)->GetCanvas() : nullptr;
}

QMCFlag QMCAnimationPlayer::Play(QMCActionBase* base) {
    auto* action = static_cast<QMCAction*>(base);
    // Recorded before any check, so Seek can reload for this action even when the play itself
    // fails.
    m_Owner = action;
    if (m_Pics == nullptr) {
        if (m_Broken != 0) {
            // Its file could not be opened or read: the first play says so
            // with the unreadable-animation box, later ones answer 0 quietly.
            // Reported as "not initialised", it stopped every medium at each
            // click and showed nothing (a mend).
            if (m_Reported == 0) {
                m_Reported = 1;
                ErrorBoxOk(kMsgAnimationUnreadable);
            }
            return 0;
        }
        OhNoItsAnError(kMsgAnimationNotReady);
        return 0;
    }
    QMCEventTarget* owner = action != nullptr ? action->GetOwner() : nullptr;
    if (owner == nullptr || ScriptStage().IsTargetOpen(owner) == 0) {
        PW_DEBUG(Media, "animation player: %s has no open owner to play in", m_Name.CStr());
        return 1;
    }
    QMCEventTarget* panel = owner->GetPanel();
    QMCCanvas* canvas = panel != nullptr ? panel->GetCanvas() : nullptr;
    if (canvas == nullptr) {
        PW_DEBUG(Media, "animation player: no canvas for %s", m_Name.CStr());
        OhNoItsAnError(kMsgLowMemoryQuit);
        return 0;
    }
    auto* options = dynamic_cast<QMCAnimationPlayOptions*>(base);
    const QMCPoint offset = OffsetOf(base);
    const int status = PlayPICS(m_Pics, canvas, dynamic_cast<QMCPanel*>(panel), 0,
                                options != nullptr && options->IsTransparentPlay() != 0,
                                options != nullptr && options->IsNoPainterPlay() != 0, offset.x, offset.y);
    // The canvas is released before the status is looked at, on every path after PlayPICS.
    panel->ReleaseCanvas(canvas);
    switch (status) {
    case 0:
        return 1;
    // A refused format only clears the busy state. Without m_Broken, a later Load and Play try the
    // file again.
    case kPicsFormatRefused:
        ClearFrameBusy();
        return 0;
    case 1:
    case kAniReadError:
    case kAniNoMemory:
    case kAniBadChunk:
        // Shown once: the item keeps no player and opens its file no more.
        PW_DEBUG(Media, "animation player: %s unreadable (status %d)", m_Name.CStr(), status);
        ClearFrameBusy();
        ClosePICS(m_Pics);
        m_Pics = nullptr;
        m_Broken = 1;
        m_Reported = 1;
        ErrorBoxOk(kMsgAnimationUnreadable);
        return 0;
    // Any other status is logged and treated as played.
    default:
        PW_DEBUG(Media, "animation player: %s answered status %d", m_Name.CStr(), status);
        return 1;
    }
}

QMCFlag QMCAnimationPlayer::Stop() {
    ClosePICS(m_Pics);
    m_Pics = nullptr;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->RefreshCursor();
    return 1;
}

QMCFlag QMCAnimationPlayer::Seek(std::int32_t position) {
    // Positions other than 0 and 1 answer 1 and change nothing.
    if (position != 0 && position != 1) return 1;
    QMCAction* owner = m_Owner;
    if (owner == nullptr) return 0;
    Stop();
    // After a stop the animation is reopened from the owner. When m_Broken is set, Load answers 1
    // without opening, and the actions are still told the medium ended.
    if (Load(owner) == 0) return 0;
    m_Restored = 0;
    return NotifyMediaEnd();
}

std::int32_t QMCAnimationPlayer::HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase* base) {
    // Only this animation's finished chunks, for the action playing it.
    if (message.message != plat::MM_WOM_DONE || m_Pics == nullptr ||
        !IsPICSBuffer(m_Pics, reinterpret_cast<const plat::WAVEHDR*>(message.lParam)))
        return 1;
    // A buffer of this animation counts only for the action that last played it.
    if (base != m_Owner) return 1;
    QMCEventTarget* panel = nullptr;
    QMCCanvas* canvas = OwnerCanvas(m_Owner, &panel);
    if (canvas == nullptr) {
        // The page it played on has gone: the animation ends here.
        PW_DEBUG(Media, "animation player: %s lost its panel", m_Name.CStr());
        StopPICS(m_Pics);
        return 0;
    }
    const QMCPoint offset = OffsetOf(base);
    const int status = StepPICS(m_Pics, canvas, offset.x, offset.y);
    panel->ReleaseCanvas(canvas);
    // Answers 1 only when StepPICS answers 0. When the panel has gone, the answer is 0 after
    // StopPICS.
    return status == 0 ? 1 : 0;
}

QMCFlag QMCAnimationPlayer::StartNotify(QMCReceiver* target) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->SetMessageHook(target) : 0;
}

QMCFlag QMCAnimationPlayer::StopNotify(QMCReceiver* target) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->ClearMessageHook(target) : 0;
}

std::int32_t QMCAnimationPlayer::GetLength() { return static_cast<std::int32_t>(m_FrameCount); }
std::int32_t QMCAnimationPlayer::GetPosition() { return GetPICSFramesShown(m_Pics); }
// IsPlaying and IsPaused pass m_Pics on as it is, even when it is null, while IsStopped and
// IsAtEnd answer 1 for a null m_Pics.
QMCFlag QMCAnimationPlayer::IsPlaying() { return GetPICSState(m_Pics) == kPicsPlaying ? 1 : 0; }
QMCFlag QMCAnimationPlayer::IsPaused() { return GetPICSState(m_Pics) == kPicsPaused ? 1 : 0; }
QMCFlag QMCAnimationPlayer::IsStopped() {
    return (m_Pics == nullptr || GetPICSState(m_Pics) == kPicsStopped) ? 1 : 0;
}
QMCFlag QMCAnimationPlayer::IsAtEnd() { return (m_Pics == nullptr || GetPICSState(m_Pics) == kPicsAtEnd) ? 1 : 0; }
QMCFlag QMCAnimationPlayer::IsOpen() { return m_Pics != nullptr ? 1 : 0; }

// Pausing is StopPICS. Pause and Resume answer 1 only when an animation is open and the call
// answers 0.
QMCFlag QMCAnimationPlayer::Pause() { return m_Pics != nullptr && StopPICS(m_Pics) == 0 ? 1 : 0; }
QMCFlag QMCAnimationPlayer::Resume() { return m_Pics != nullptr && ResumePICS(m_Pics) == 0 ? 1 : 0; }
