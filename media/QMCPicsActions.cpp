/*
 * Script actions that play, stop and seek an animation through a player opened by name for the
 * animation kind, and the registration of that player and those actions. MOVIEPLAYPICS opens its
 * player as soon as its parameters are read or set up, and plays it either directly or through a
 * new media monitor. The QMCPlayPicsBase forms only read parameters, then open or reload the
 * player when they run and release it when the media ends or finishes. Copies share the source's
 * player and register with it through AddAction. Owner checks through ScriptStage keep the actions
 * from drawing on or notifying an owner that a page change has closed.
 */
#include "media/QMCPicsActions.h"

#include <cstdio>

#include "app/QMCMediaMonitor.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"
#include "stage/QMCPanel.h"

namespace {

// A null target counts as closed, so callers can pass GetOwner() without checking it first.
bool IsTargetOpen(QMCEventTarget* target) {
    return target != nullptr && ScriptStage().IsTargetOpen(target) != 0;
}

}  // namespace

// ---- MOVIEPLAYPICS ----

QMCMoviePlayPicsAction::QMCMoviePlayPicsAction() {
    SetTypeId(g_Act_MOVIEPLAYPICS);
    SetCategory(g_Cat_Animation);
}

QMCMoviePlayPicsAction::~QMCMoviePlayPicsAction() {
    if (m_Player != nullptr) ReleaseMediaPlayer(m_Player);
}

QMCFlag QMCMoviePlayPicsAction::OpenPlayer() {
    // m_P3 is passed as the fourth argument, where the stop and seek actions pass 1. A null player
    // leaves every later call on this action a no-op.
    m_Player = OpenMediaPlayer(g_Cat_Animation, m_Name, 0, m_P3);
    if (m_Player == nullptr) PW_DEBUG(Media, "animation action: no player for %s", m_Name.CStr());
    return m_Player != nullptr ? 1 : 0;
}

QMCFlag QMCMoviePlayPicsAction::ReadRecord(QMCArchive& archive, QMCEventTarget* owner) {
    // The owner is set before reading, so it stays set even when the record turns out to be short.
    SetOwner(owner);
    archive.ReadString(m_Name);
    // The reads are chained and a single Fail check after them covers all of them. The order is
    // name, five values, flag, option, then offset.
    archive.ReadInt16(m_P1).ReadInt16(m_P2).ReadInt16(m_P3).ReadInt16(m_P4).ReadInt16(m_P5);
    archive.ReadInt16(m_PicsFlag).ReadInt16(m_PlayOption).ReadPoint(m_Offset);
    if (archive.Fail() != 0) {
        PW_DEBUG(Media, "animation action: parameters cut short");
        return 0;
    }
    return 1;
}

QMCFlag QMCMoviePlayPicsAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    // The player is opened only after a complete record has been read.
    return ReadRecord(archive, owner) != 0 ? OpenPlayer() : 0;
}

QMCFlag QMCMoviePlayPicsAction::Setup(const QMCString& name, std::int16_t p1, std::int16_t p2, std::int16_t p3,
                                      std::int16_t p4, std::int16_t p5, QMCEventTarget* owner, std::int16_t extra1,
                                      std::int16_t extra2) {
    m_Name = name;
    m_P1 = p1, m_P2 = p2, m_P3 = p3, m_P5 = p5;
    // A p4 of 0 or -1 is stored as 1; for example, p4 = -1 gives m_P4 = 1. The flag, play option
    // and offset are left as they were.
    m_P4 = (p4 == 0 || p4 == -1) ? std::int16_t{1} : p4;
    m_Extra1 = extra1, m_Extra2 = extra2;
    SetOwner(owner);
    return 1;
}

QMCFlag QMCMoviePlayPicsAction::SetupAndOpen(const QMCString& name, std::int16_t p1, std::int16_t p2,
                                             std::int16_t p3, std::int16_t p4, std::int16_t p5,
                                             QMCEventTarget* owner, std::int16_t extra1, std::int16_t extra2) {
    Setup(name, p1, p2, p3, p4, p5, owner, extra1, extra2);
    if (OpenPlayer() == 0) return 0;
    // The animation's owner is set only after OpenPlayer succeeds, so Animation() is reached only
    // with a player present.
    Animation()->SetOwner(this);
    return 1;
}

void QMCMoviePlayPicsAction::CopyFrom(const QMCMoviePlayPicsAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Name = source.m_Name;
    m_P1 = source.m_P1, m_P2 = source.m_P2, m_P3 = source.m_P3, m_P4 = source.m_P4, m_P5 = source.m_P5;
    m_PlayOption = source.m_PlayOption;
    m_PicsFlag = source.m_PicsFlag;
    m_Reserved = source.m_Reserved;
    m_Offset = source.m_Offset;
    m_Extra1 = source.m_Extra1, m_Extra2 = source.m_Extra2;
    // The player is shared rather than reopened. Its destructor releases it, just as the source's
    // does.
    m_Player = source.m_Player;
    if (m_Player != nullptr) m_Player->AddAction(this);
}

QMCFlag QMCMoviePlayPicsAction::Execute() {
    // With no player the action reports success and plays nothing.
    if (m_Player == nullptr) return 1;
    return m_Player->Play(this);
}

QMCFlag QMCMoviePlayPicsAction::PlayThroughMonitor() {
    auto* monitor = new QMCMediaMonitor();
    SetMediaMonitor(monitor);
    return monitor->Start(this);
}

QMCFlag QMCMoviePlayPicsAction::HandleMediaMessage(const QMCWindowMessage& message) {
    // The player's answer is reduced to 0 or 1. With no player the answer is 1.
    return m_Player != nullptr ? (m_Player->HandlePlayerMessage(message, this) != 0 ? 1 : 0) : 1;
}

// With no player, position and length read 0 and the state queries read 0. Position, resume,
// length and pause go through Animation(), while running, seek and notify go to the player itself.
std::int32_t QMCMoviePlayPicsAction::GetPosition() { return m_Player != nullptr ? Animation()->GetPosition() : 0; }
QMCFlag QMCMoviePlayPicsAction::Resume() { return m_Player != nullptr ? Animation()->Resume() : 1; }
std::int32_t QMCMoviePlayPicsAction::GetLength() { return m_Player != nullptr ? Animation()->GetLength() : 0; }
QMCFlag QMCMoviePlayPicsAction::IsRunning() { return m_Player != nullptr ? m_Player->IsPlaying() : 0; }
QMCFlag QMCMoviePlayPicsAction::IsPaused() { return m_Player != nullptr ? Animation()->IsPaused() : 0; }
QMCFlag QMCMoviePlayPicsAction::SeekMedia(std::int32_t position) {
    return m_Player != nullptr ? m_Player->Seek(position) : 1;
}
QMCFlag QMCMoviePlayPicsAction::StartMediaNotify(QMCReceiver* target) {
    return m_Player != nullptr ? m_Player->StartNotify(target) : 1;
}
QMCFlag QMCMoviePlayPicsAction::StopMediaNotify(QMCReceiver* target) {
    return m_Player != nullptr ? m_Player->StopNotify(target) : 1;
}

QMCFlag QMCMoviePlayPicsAction::MatchesCategory(std::int32_t, std::int32_t category) {
    // The first argument is ignored. Both the animation and the wave category match.
    return category == g_Cat_Animation.GetValue() || category == g_Cat_Wave.GetValue() ? 1 : 0;
}

std::int32_t QMCMoviePlayPicsAction::GetParameterText(QMCString& text) {
    char numbers[96];
    // The name is followed by the seven numbers; for example, "intro" with 1,2,3,4,5,0,0 gives
    // "intro, 1,2,3,4,5,0,0". Seven 16-bit values fit the 96 bytes easily.
    std::snprintf(numbers, sizeof numbers, ", %d,%d,%d,%d,%d,%d,%d", m_P1, m_P2, m_P3, m_P4, m_P5, m_Extra1,
                  m_Extra2);
    text = m_Name;
    text.Append(numbers);
    return 0;
}

// The text is not read; any input gives the same result.
std::int32_t QMCMoviePlayPicsAction::SetParameterText(const QMCString&) { return 5; }

bool QMCMoviePlayPicsAction::OwnerStillOpen() const { return IsTargetOpen(GetOwner()); }

void QMCMoviePlayPicsAction::RestoreOwnerPanel() {
    // The panel is redrawn at most once: the restored flag, a missing player or a closed owner all
    // stop it, and so does an owner panel that is not a QMCPanel or is closed.
    if (m_Player == nullptr || Animation()->IsRestored() != 0 || !OwnerStillOpen()) return;
    auto* panel = dynamic_cast<QMCPanel*>(GetOwner()->GetPanel());
    if (panel == nullptr || panel->IsClosed() != 0) return;
    panel->Draw(nullptr, nullptr, 1);
    Animation()->SetRestored(1);
}

QMCFlag QMCMoviePlayPicsAction::OnMediaEnd() {
    if (m_Player == nullptr) return 0;
    // The panel is restored before the owner hears of the end. The player is kept, so the action
    // can play again.
    RestoreOwnerPanel();
    // A page change may have freed the owner: only an open one is told.
    if (OwnerStillOpen()) GetOwner()->OnMediaEnd();
    return 1;
}

QMCFlag QMCMoviePlayPicsAction::Finish() {
    if (m_Player == nullptr) return 0;
    QMCFlag result = 0;
    // A non-zero play option rewinds with Seek(0). Otherwise the player is stopped and, only if
    // that succeeds, loaded again for this action.
    if (GetPlayOption() != 0) {
        result = m_Player->Seek(0);
    } else {
        result = m_Player->Stop();
        if (result != 0) result = m_Player->Load(this);
    }
    // The action is marked done even when the rewind, stop or load fails.
    SetDone(1);
    return result;
}

// ---- the monitored forms ----

QMCFlag QMCMonitoredPicsAction::Execute() {
    // Unlike the base Execute, a missing player gives 0 here.
    if (m_Player == nullptr) return 0;
    return PlayThroughMonitor();
}

QMCPlayPreloadPicsAction::QMCPlayPreloadPicsAction() {
    // These defaults hold only for actions that never read a record, because ReadRecord overwrites
    // both.
    m_PlayOption = 0;
    m_PicsFlag = 1;
}

// The player is taken when the action runs.
QMCFlag QMCPlayPicsBase::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    // Unlike MOVIEPLAYPICS, no player is opened here; Execute takes it.
    return ReadRecord(archive, owner);
}

QMCFlag QMCPlayPicsBase::Execute() {
    // Fault mended: a copy queued by an object (a sticker's slap-on) whose
    // page a page change closed before the queue ran it loaded its player
    // for the freed owner, reading its data path. It plays nothing instead.
    if (GetOwner() != nullptr && ScriptStage().IsTargetHeld(GetOwner()) == 0) {
        PW_DEBUG(Media, "animation action: %s dropped: its owner's page has closed", m_Name.CStr());
        return 1;
    }
    if (m_Player == nullptr || m_Player->IsOpen() == 0) {
        // A player that is not open is released and cleared. If the release returns 0, the same
        // player is kept and loaded below.
        if (m_Player != nullptr && ReleaseMediaPlayer(m_Player) != 0) m_Player = nullptr;
        if (m_Player == nullptr && OpenPlayer() == 0) return 1;
        // The player found may be open for another action naming the same
        // animation, with that action's offset and folder: it is loaded for
        // this one. Not while it plays for the other: loading would cut that
        // animation off, and the monitor refuses a playing player anyway.
        if (m_Player->IsPlaying() == 0 && m_Player->Load(this) == 0) return 1;
    }
    // The animation's owner is pointed at this action before the monitor starts.
    Animation()->SetOwner(this);
    return PlayThroughMonitor();
}

QMCFlag QMCPlayPicsBase::OnMediaEnd() {
    if (!OwnerStillOpen() || m_Player == nullptr) return 0;
    RestoreOwnerPanel();
    // The pointer is cleared only when the release succeeds, and the release result is returned.
    const QMCFlag released = ReleaseMediaPlayer(m_Player);
    if (released != 0) m_Player = nullptr;
    return released;
}

QMCFlag QMCPlayPicsBase::Finish() {
    if (m_Player == nullptr) return 0;
    QMCFlag result = 0;
    if (GetPlayOption() != 0) {
        result = m_Player->Seek(0);
    } else {
        // This matches MOVIEPLAYPICS's Finish, except that the non-rewinding path releases the
        // player instead of reloading it.
        result = ReleaseMediaPlayer(m_Player);
        if (result != 0) m_Player = nullptr;
    }
    SetDone(1);
    return result;
}

QMCPlayPicsAction::QMCPlayPicsAction() {
    SetTypeId(g_Act_PLAYPICS);
    m_PlayOption = 0;
    m_PicsFlag = 1;
}

// ---- STOPPICS and SEEKPICS ----

QMCStopPicsAction::QMCStopPicsAction() {
    SetTypeId(g_Act_STOPPICS);
    SetCategory(g_Cat_Wave);
}

QMCStopPicsAction::~QMCStopPicsAction() {
    if (m_Player != nullptr) ReleaseMediaPlayer(m_Player);
}

QMCFlag QMCStopPicsAction::SetTarget(const QMCString& name, QMCEventTarget* owner) {
    m_Name = name;
    SetOwner(owner);
    // Stop and seek both open with a fourth argument of 1.
    m_Player = OpenMediaPlayer(g_Cat_Animation, m_Name, 0, 1);
    return m_Player != nullptr ? 1 : 0;
}

QMCFlag QMCStopPicsAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    QMCString name;
    archive.ReadString(name);
    // A name that fails to read returns before any owner or player is set.
    if (archive.Fail() != 0) return 0;
    return SetTarget(name, owner);
}

QMCFlag QMCStopPicsAction::Execute() { return m_Player != nullptr ? m_Player->Stop() : 1; }

void QMCStopPicsAction::CopyFrom(const QMCStopPicsAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Name = source.m_Name;
    m_Player = source.m_Player;
    if (m_Player != nullptr) m_Player->AddAction(this);
}

QMCSeekPicsAction::QMCSeekPicsAction() {
    SetTypeId(g_Act_SEEKPICS);
    SetCategory(g_Cat_Animation);
}

QMCSeekPicsAction::~QMCSeekPicsAction() {
    if (m_Player != nullptr) ReleaseMediaPlayer(m_Player);
}

QMCFlag QMCSeekPicsAction::Setup(const QMCString& name, std::int32_t position, QMCEventTarget* owner) {
    m_Name = name;
    m_Position = position;
    // The open mode is fixed at 1 and carried across by CopyFrom.
    m_OpenMode = 1;
    SetOwner(owner);
    m_Player = OpenMediaPlayer(g_Cat_Animation, m_Name, 0, m_OpenMode);
    return m_Player != nullptr ? 1 : 0;
}

QMCFlag QMCSeekPicsAction::Execute() { return m_Player != nullptr ? m_Player->Seek(m_Position) : 1; }

void QMCSeekPicsAction::CopyFrom(const QMCSeekPicsAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Name = source.m_Name;
    m_Position = source.m_Position;
    m_OpenMode = source.m_OpenMode;
    m_Player = source.m_Player;
    if (m_Player != nullptr) m_Player->AddAction(this);
}

void RegisterPicsActions() {
    // The animation player's factory is registered together with the five action classes that open
    // it.
    RegisterMediaPlayerClass(KwCat::Animation, []() -> QMCMediaPlayer* { return new QMCAnimationPlayer(); });
    RegisterActionClass(KwAct::MOVIEPLAYPICS, MakeActionClass<QMCMoviePlayPicsAction>());
    RegisterActionClass(KwAct::PLAYPRELOADPICS, MakeActionClass<QMCPlayPreloadPicsAction>());
    RegisterActionClass(KwAct::PLAYPICS, MakeActionClass<QMCPlayPicsAction>());
    RegisterActionClass(KwAct::STOPPICS, MakeActionClass<QMCStopPicsAction>());
    RegisterActionClass(KwAct::SEEKPICS, MakeActionClass<QMCSeekPicsAction>());
}
