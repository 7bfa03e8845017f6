// The script actions that play, stop and seek PICS animations: MOVIEPLAYPICS
// (its player opened when the page data is read; plays directly), the
// monitored form behind PLAYPRELOADPICS, PLAYPICS (its player taken when it
// runs and given back at the end), STOPPICS and SEEKPICS. Each finds its
// player by name in the open-player list and forwards the media slots to it.
#pragma once

#include <cstdint>

#include "media/QMCAnimationPlayer.h"
#include "script/QMCAction.h"

class QMCMoviePlayPicsAction : public QMCAction, public QMCAnimationPlayOptions {
public:
    QMCMoviePlayPicsAction();
    ~QMCMoviePlayPicsAction() override;

    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCFlag HandleMediaMessage(const QMCWindowMessage& message) override;
    std::int32_t GetPosition() override;
    QMCFlag Resume() override;
    QMCFlag OnMediaEnd() override;
    QMCFlag Finish() override;
    std::int32_t GetLength() override;
    QMCFlag IsRunning() override;
    QMCFlag IsPaused() override;
    QMCFlag MatchesCategory(std::int32_t typeId, std::int32_t category) override;
    QMCFlag SeekMedia(std::int32_t position) override;
    QMCFlag StartMediaNotify(QMCReceiver* target) override;
    QMCFlag StopMediaNotify(QMCReceiver* target) override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;
    QMCFlag NeedsOwner() override { return 1; }
    QMCMediaPlayerBase* GetPlayer() override { return m_Player; }
    // The play option: non-zero makes Finish rewind instead of stopping.
    virtual QMCFlag GetPlayOption() const { return m_PlayOption; }

    QMCPoint GetAnimationOffset() const override { return m_Offset; }
    QMCFlag IsTransparentPlay() const override { return m_PicsFlag; }
    QMCFlag IsNoPainterPlay() const override { return m_Reserved; }

    // Stores the values (a parameter 4 of 0 or -1 becomes 1), opens the
    // player and makes this action its owner; whether a player was found.
    QMCFlag SetupAndOpen(const QMCString& name, std::int16_t p1, std::int16_t p2, std::int16_t p3, std::int16_t p4,
                         std::int16_t p5, QMCEventTarget* owner, std::int16_t extra1, std::int16_t extra2);
    QMCFlag Setup(const QMCString& name, std::int16_t p1, std::int16_t p2, std::int16_t p3, std::int16_t p4,
                  std::int16_t p5, QMCEventTarget* owner, std::int16_t extra1, std::int16_t extra2);
    void SetPlayPicsFlag(QMCFlag on = 1) { m_PicsFlag = on; }
    void SetOffset(const QMCPoint& offset) { m_Offset = offset; }
    void CopyFrom(const QMCMoviePlayPicsAction& source);
    const QMCString& GetName() const { return m_Name; }

protected:
    // The page-data record: name, play values, flags and offset; the owner
    // is kept. 0 when the record is cut short.
    QMCFlag ReadRecord(QMCArchive& archive, QMCEventTarget* owner);
    // Opens (or finds) the player under the animation kind.
    QMCFlag OpenPlayer();
    // Plays through a new media monitor; 1 when playing.
    QMCFlag PlayThroughMonitor();
    QMCAnimationPlayer* Animation() const { return static_cast<QMCAnimationPlayer*>(m_Player); }
    // Redraws the owner's panel once after the animation (when still open).
    void RestoreOwnerPanel();
    bool OwnerStillOpen() const;

    QMCMediaPlayerBase* m_Player = nullptr;
    QMCString m_Name;
    std::int16_t m_P1 = 0, m_P2 = 0, m_P4 = 0, m_P3 = 0, m_P5 = 0;
    QMCFlag m_PlayOption = 1;
    QMCFlag m_PicsFlag = 0;
    QMCFlag m_Reserved = 0;
    QMCPoint m_Offset;
    std::int16_t m_Extra1 = 0, m_Extra2 = 0;
};

// Plays through a media monitor (PLAYPRELOADPICS).
class QMCMonitoredPicsAction : public QMCMoviePlayPicsAction {
public:
    QMCFlag Execute() override;
};

class QMCPlayPreloadPicsAction : public QMCMonitoredPicsAction {
public:
    QMCPlayPreloadPicsAction();
};

// Opens its player when it runs and gives it back at the end (PLAYPICS).
class QMCPlayPicsBase : public QMCMonitoredPicsAction {
public:
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCFlag OnMediaEnd() override;
    QMCFlag Finish() override;
};

class QMCPlayPicsAction : public QMCPlayPicsBase {
public:
    QMCPlayPicsAction();
};

class QMCStopPicsAction : public QMCAction {
public:
    QMCStopPicsAction();
    ~QMCStopPicsAction() override;
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCMediaPlayerBase* GetPlayer() override { return m_Player; }
    QMCFlag SetTarget(const QMCString& name, QMCEventTarget* owner);
    void CopyFrom(const QMCStopPicsAction& source);

private:
    QMCString m_Name;
    QMCMediaPlayerBase* m_Player = nullptr;
};

class QMCSeekPicsAction : public QMCAction {
public:
    QMCSeekPicsAction();
    ~QMCSeekPicsAction() override;
    QMCFlag Execute() override;
    QMCMediaPlayerBase* GetPlayer() override { return m_Player; }
    QMCFlag Setup(const QMCString& name, std::int32_t position, QMCEventTarget* owner);
    void CopyFrom(const QMCSeekPicsAction& source);

private:
    QMCMediaPlayerBase* m_Player = nullptr;
    QMCString m_Name;
    std::int32_t m_Position = 0;
    std::int32_t m_OpenMode = 1;
};

// Registers the animation actions and the animation player.
void RegisterPicsActions();
