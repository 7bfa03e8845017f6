// The wave sound actions: QMCWaveAction plays a wave through the shared
// wave player of its name, through a media monitor, and forwards the media
// operations to the player; PLAYWAVE (also made for PlayStickerNarration)
// adds a flag that lets its next trigger pass without playing.
#pragma once

#include <cstdint>

#include "script/QMCAction.h"

class QMCWavePlayer;

class QMCWaveAction : public QMCAction {
public:
    QMCWaveAction();
    ~QMCWaveAction() override;
    QMCWaveAction(const QMCWaveAction&) = delete;
    QMCWaveAction& operator=(const QMCWaveAction&) = delete;

    // The record: name, play values 1 and 2, open mode, repeat mode (32-bit),
    // narration flag and waits-for-end flag (16-bit). The player is opened at
    // once unless the open mode is -1.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    void WriteParameters(QMCOutArchive& archive) override;
    QMCFlag Execute() override;
    std::int32_t GetPosition() override;
    QMCFlag Resume() override;
    QMCFlag OnMediaEnd() override;
    QMCFlag Finish() override;
    std::int32_t GetLength() override;
    QMCFlag IsRunning() override;
    QMCFlag IsPaused() override;
    QMCFlag MatchesCategory(std::int32_t typeId, std::int32_t category) override;
    QMCFlag StartMediaNotify(QMCReceiver* target) override;
    QMCFlag StopMediaNotify(QMCReceiver* target) override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;
    QMCFlag NeedsOwner() override { return 1; }
    QMCMediaPlayerBase* GetPlayer() override { return m_Player; }

    // Stores the values and opens the player as reading does; 1 when ready.
    virtual QMCFlag SetupWave(const QMCString& name, std::int32_t play1, std::int32_t play2, std::int32_t openMode,
                              std::int32_t repeatMode, QMCFlag narration, QMCEventTarget* owner);
    void CopyFrom(const QMCWaveAction& source);

    const QMCString& GetWaveName() const { return m_Name; }
    std::int32_t GetOpenMode() const { return m_OpenMode; }
    std::int32_t GetRepeatMode() const { return m_RepeatMode; }

protected:
    QMCFlag OpenPlayer();
    // Plays through a new media monitor; 1 when playing.
    QMCFlag PlayThroughMonitor();
    QMCWavePlayer* WavePlayer() const;
    void ForgetPlayer();

    QMCMediaPlayerBase* m_Player = nullptr;
    QMCString m_Name;
    std::int32_t m_Play1 = 0;
    std::int32_t m_Play2 = 0;
    std::int32_t m_RepeatMode = 0;
    std::int32_t m_OpenMode = 0;
    QMCFlag m_Narration = 0;
};

class QMCPlayWaveAction : public QMCWaveAction {
public:
    QMCPlayWaveAction();
    // With the skip-once flag set, clears it and queues nothing.
    QMCFlag Trigger() override;
    void SetSkipOnce() { m_SkipOnce = 1; }
    QMCFlag GetSkipOnce() const { return m_SkipOnce; }
    void CopyFrom(const QMCPlayWaveAction& source);

private:
    QMCFlag m_SkipOnce = 0;
};

// Registers PLAYWAVE and PlayStickerNarration with the action factory and
// the wave player with the media-player factory.
void RegisterWaveClasses();
