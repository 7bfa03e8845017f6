// The wave sound actions.
#include "media/QMCWaveActions.h"

#include <cstdio>

#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaMonitor.h"
#include "core/QMCArchive.h"
#include "media/QMCWavePlayer.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"

// Every object of this class starts as PLAYWAVE, including those registered for
// PlayStickerNarration; CopyFrom is what carries another type id over.
QMCWaveAction::QMCWaveAction() {
    m_TypeId = g_Act_PLAYWAVE;
    m_Category = g_Cat_Wave;
}

// A copy made by CopyFrom holds the same player, so each holder gives it back here on its own.
QMCWaveAction::~QMCWaveAction() {
    if (m_Player != nullptr) ReleaseMediaPlayer(m_Player);
}

QMCWavePlayer* QMCWaveAction::WavePlayer() const { return dynamic_cast<QMCWavePlayer*>(m_Player); }

void QMCWaveAction::ForgetPlayer() { m_Player = nullptr; }

// With open mode -1 no player is opened here: Execute opens one when it runs and OnMediaEnd or
// Finish gives it back. That mode always answers 1; any other mode answers 1 only when a player
// was obtained.
QMCFlag QMCWaveAction::OpenPlayer() {
    // A second set-up gives back the player of the first.
    if (m_Player != nullptr) {
        ReleaseMediaPlayer(m_Player);
        ForgetPlayer();
    }
    if (m_OpenMode != -1) m_Player = OpenMediaPlayer(g_Cat_Wave, m_Name, 0, m_OpenMode);
    ClearOwnerCheckBypass();
    if (m_OpenMode == -1) return 1;
    if (m_Player == nullptr) PW_DEBUG(Media, "wave action: no player for %s", m_Name.CStr());
    return m_Player != nullptr ? 1 : 0;
}

// The fields are read in the order WriteParameters writes them, so the two must change together.
// On a short record the answer is 0, but fields read before the failure keep their new values.
QMCFlag QMCWaveAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    std::int16_t waits = 1;
    archive.ReadString(m_Name);
    archive.ReadInt32(m_Play1);
    archive.ReadInt32(m_Play2);
    archive.ReadInt32(m_OpenMode);
    archive.ReadInt32(m_RepeatMode);
    archive.ReadInt16(m_Narration);
    archive.ReadInt16(waits);
    if (!archive) {
        PW_DEBUG(Script, "wave action: record cut short");
        return 0;
    }
    // The flag goes through a 16-bit local because it is stored on disk as 16 bits.
    m_WaitsForEnd = waits;
    return OpenPlayer();
}

void QMCWaveAction::WriteParameters(QMCOutArchive& archive) {
    archive.WriteString(m_Name);
    archive.WriteInt32(m_Play1);
    archive.WriteInt32(m_Play2);
    archive.WriteInt32(m_OpenMode);
    archive.WriteInt32(m_RepeatMode);
    archive.WriteInt16(m_Narration);
    archive.WriteInt16(m_WaitsForEnd);
}

// The waits-for-end flag is left as it was; only reading and CopyFrom set it.
QMCFlag QMCWaveAction::SetupWave(const QMCString& name, std::int32_t play1, std::int32_t play2, std::int32_t openMode,
                                 std::int32_t repeatMode, QMCFlag narration, QMCEventTarget* owner) {
    m_Name = name;
    m_Play1 = play1;
    m_Play2 = play2;
    m_OpenMode = openMode;
    m_RepeatMode = repeatMode;
    m_Narration = narration;
    SetOwner(owner);
    return OpenPlayer();
}

// The copy shares the source's player and registers itself with it, so both actions hear the
// player's events.
void QMCWaveAction::CopyFrom(const QMCWaveAction& source) {
    if (&source == this) return;
    // The type id too: a PlayStickerNarration's copy would otherwise run as
    // PLAYWAVE, and the watches on the narration would never hear it.
    SetTypeId(source.GetTypeId());
    m_Owner = source.m_Owner;
    m_WaitsForEnd = source.m_WaitsForEnd;
    m_Name = source.m_Name;
    m_Play1 = source.m_Play1;
    m_Play2 = source.m_Play2;
    m_RepeatMode = source.m_RepeatMode;
    m_OpenMode = source.m_OpenMode;
    m_Narration = source.m_Narration;
    m_Player = source.m_Player;
    if (m_Player != nullptr) m_Player->AddAction(this);
}

// The answers are 1 when there is nothing to play (no player, or a narration while narration is
// off), 0 when the player is already playing or has no sound, and otherwise the monitor's start
// result. The lazy open for mode -1 uses open mode 1.
QMCFlag QMCWaveAction::Execute() {
    if (m_OpenMode == -1 && m_Player == nullptr) m_Player = OpenMediaPlayer(g_Cat_Wave, m_Name, 0, 1);
    if (m_Player == nullptr) return 1;
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && frame->IsNarrationOff() != 0 && m_Narration != 0) return 1;
    if (m_Player->IsPlaying() != 0) return 0;
    QMCWavePlayer* wave = WavePlayer();
    if (wave != nullptr && wave->GetWave() == nullptr) {
        // A sound that could not be loaded (reported when it was) is
        // silence: the player is not asked, since its report of the missing
        // sound would stop all media and empty the queue of what follows.
        PW_DEBUG(Media, "wave action: %s has no sound to play", m_Name.CStr());
        return 0;
    }
    // The player is shared by name, so this action's values are set just before it plays rather
    // than when it is set up.
    if (wave != nullptr) wave->SetPlayValues(m_Play1, m_Play2, m_RepeatMode);
    return PlayThroughMonitor();
}

// Each play gets a fresh monitor, handed to the action before it starts so that Finish can restart
// the same one.
QMCFlag QMCWaveAction::PlayThroughMonitor() {
    auto* monitor = new QMCMediaMonitor();
    SetMediaMonitor(monitor);
    return monitor->Start(this);
}

// When there is no player, or it is not a wave player, the answers are position 0, resume 1,
// length 0 and not paused.
std::int32_t QMCWaveAction::GetPosition() {
    QMCWavePlayer* wave = WavePlayer();
    return wave != nullptr ? wave->GetPosition() : 0;
}

QMCFlag QMCWaveAction::Resume() {
    QMCWavePlayer* wave = WavePlayer();
    return wave != nullptr ? wave->Restart() : 1;
}

std::int32_t QMCWaveAction::GetLength() {
    QMCWavePlayer* wave = WavePlayer();
    return wave != nullptr ? wave->GetLength() : 0;
}

QMCFlag QMCWaveAction::IsRunning() { return m_Player != nullptr ? m_Player->IsPlaying() : 0; }

QMCFlag QMCWaveAction::IsPaused() {
    QMCWavePlayer* wave = WavePlayer();
    return wave != nullptr ? wave->IsPaused() : 0;
}

// The type id is ignored; both the animation and wave categories match.
QMCFlag QMCWaveAction::MatchesCategory(std::int32_t, std::int32_t category) {
    return (category == g_Cat_Animation.GetValue() || category == g_Cat_Wave.GetValue()) ? 1 : 0;
}

QMCFlag QMCWaveAction::StartMediaNotify(QMCReceiver* target) {
    return m_Player != nullptr ? m_Player->StartNotify(target) : 1;
}

QMCFlag QMCWaveAction::StopMediaNotify(QMCReceiver* target) {
    return m_Player != nullptr ? m_Player->StopNotify(target) : 1;
}

// In mode -1 the end releases the player and the owner is not told; otherwise the owner hears of
// it.
QMCFlag QMCWaveAction::OnMediaEnd() {
    if (m_Player == nullptr) return 1;
    if (m_OpenMode == -1) {
        ReleaseMediaPlayer(m_Player);
        ForgetPlayer();
        return 1;
    }
    if (m_Owner != nullptr) m_Owner->OnMediaEnd();
    return 1;
}

// Repeat mode -1 or -2 replays through the existing monitor without marking the action done, and
// answers 0 when there is no monitor. Any other mode marks it done.
QMCFlag QMCWaveAction::Finish() {
    if (m_Player == nullptr) return 0;
    if (m_RepeatMode == -1 || m_RepeatMode == -2) {
        QMCMediaMonitor* monitor = GetMediaMonitor();
        return monitor != nullptr ? monitor->Start(this) : 0;
    }
    SetDone(1);
    if (m_OpenMode == -1) {
        ReleaseMediaPlayer(m_Player);
        ForgetPlayer();
    }
    return 1;
}

// For example, name "bell" with values 10, 20, 1, 0, 1 gives "bell, 10,20,1,0,1". Eighty
// characters hold five 32-bit numbers with their separators.
std::int32_t QMCWaveAction::GetParameterText(QMCString& text) {
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, ", %d,%d,%d,%d,%d", static_cast<int>(m_Play1), static_cast<int>(m_Play2),
                  static_cast<int>(m_OpenMode), static_cast<int>(m_RepeatMode), static_cast<int>(m_Narration));
    text = m_Name;
    text.Append(numbers);
    return 0;
}

std::int32_t QMCWaveAction::SetParameterText(const QMCString&) { return 5; }

QMCPlayWaveAction::QMCPlayWaveAction() = default;

// The skipped trigger still answers 1, as a queued one would.
QMCFlag QMCPlayWaveAction::Trigger() {
    if (m_SkipOnce != 0) {
        m_SkipOnce = 0;
        return 1;
    }
    return QMCAction::Trigger();
}

// The base copy runs first, so the type id, values and shared player come along with the flag.
void QMCPlayWaveAction::CopyFrom(const QMCPlayWaveAction& source) {
    QMCWaveAction::CopyFrom(source);
    m_SkipOnce = source.m_SkipOnce;
}

// Both keywords make the same class. A narration keeps its own type id only through CopyFrom or
// whatever the factory does.
void RegisterWaveClasses() {
    RegisterActionClass(KwAct::PLAYWAVE, MakeActionClass<QMCPlayWaveAction>());
    RegisterActionClass(KwAct::PlayStickerNarration, MakeActionClass<QMCPlayWaveAction>());
    RegisterMediaPlayerClass(KwCat::Wave, []() -> QMCMediaPlayer* { return new QMCWavePlayer(); });
}
