// QMCWavePlayer: the media player of wave sounds. It loads the sound named
// by its media name (a file, or a "WAVE" resource for a name beginning with
// '@') and streams it through the wave device with the main window as the
// device's callback window; the device's MM_WOM_DONE reaches it through the
// main frame's message hook (its media monitor).
#pragma once

#include <memory>

#include "media/QMCMediaPlayer.h"
#include "media/QMCWaveSound.h"

class QMCWavePlayer : public QMCMediaPlayer {
public:
    QMCWavePlayer();
    ~QMCWavePlayer() override;
    QMCWavePlayer(const QMCWavePlayer&) = delete;
    QMCWavePlayer& operator=(const QMCWavePlayer&) = delete;

    // Loads the sound for the action; answers 1 even when there is none
    // (after the message naming the file; Play names it again).
    QMCFlag Load(QMCActionBase* action) override;
    QMCFlag Play(QMCActionBase* action) override;
    QMCFlag Stop() override;
    // 0 rewinds (without playing on) and tells the actions; others do nothing.
    QMCFlag Seek(std::int32_t position) override;
    // MM_WOM_DONE with its buffer: the sound goes on; answers 1.
    std::int32_t HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase* action) override;
    QMCFlag StartNotify(QMCReceiver* target) override;
    QMCFlag StopNotify(QMCReceiver* target) override;
    std::int32_t GetLength() override;
    std::int32_t GetPosition() override;
    QMCFlag IsPlaying() override;
    QMCFlag IsPaused() override;
    QMCFlag IsStopped() override;
    QMCFlag IsAtEnd() override;

    QMCFlag Pause();
    QMCFlag Restart();
    // The wave action's play values, set before each play.
    void SetPlayValues(std::int32_t first, std::int32_t second, std::int32_t repeat) {
        m_PlayValues[0] = first;
        m_PlayValues[1] = second;
        m_PlayValues[2] = repeat;
    }
    QMCLoadedWave* GetWave() const { return m_Wave.get(); }
    // The file the sound was loaded from, or the resource name ("@name").
    const QMCString& GetSource() const { return m_Source; }

private:
    std::unique_ptr<QMCLoadedWave> m_Wave;
    std::unique_ptr<QMCWaveResource> m_Resource;
    QMCString m_Source;
    std::int32_t m_PlayValues[3] = {0, 0, 0};
};

// The file of a wave or animation name for an action, by the name's first
// character: '&' the program's directory (when the file is there), '\' the
// data directory, else the action owner's data path or the data directory.
// A name beginning with '@' names a resource; when there is none, this is
// used with the '@' taken off.
QMCString ResolveMediaItemPath(const QMCBaseString& name, const char* extension, QMCAction* action);
