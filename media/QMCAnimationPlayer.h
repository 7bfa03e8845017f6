// QMCAnimationPlayer: the media player of PICS animations. It opens the
// animation named by its media name (a file, or a "WINPICS" resource for a
// name beginning with '@') and plays it in the panel of the action's owner,
// at the action's offset; the sound device's MM_WOM_DONE reaches it through
// the main frame's message hook (its media monitor) and steps the frames.
#pragma once

#include "media/QMCMediaPlayer.h"
#include "media/QMCPicsPlayer.h"

class QMCCanvas;

// What the animation player needs of the action that plays it: where the
// animation stands in the owner's panel and how its frames are drawn.
class QMCAnimationPlayOptions {
public:
    virtual ~QMCAnimationPlayOptions();
    virtual QMCPoint GetAnimationOffset() const = 0;
    // Frames composed over the panel (their key colour shows what is under).
    virtual QMCFlag IsTransparentPlay() const = 0;
    // What lies under transparent frames is not repainted from the panel.
    virtual QMCFlag IsNoPainterPlay() const = 0;
};

class QMCAnimationPlayer : public QMCMediaPlayer {
public:
    QMCAnimationPlayer();
    ~QMCAnimationPlayer() override;
    QMCAnimationPlayer(const QMCAnimationPlayer&) = delete;
    QMCAnimationPlayer& operator=(const QMCAnimationPlayer&) = delete;

    // Opens the animation for the action; answers 1 even when it could not
    // be opened (Play then finds no player). An item whose file failed once
    // does not try it again.
    QMCFlag Load(QMCActionBase* action) override;
    QMCFlag Play(QMCActionBase* action) override;
    QMCFlag Stop() override;
    // 0 and 1 rewind and tell the actions; others do nothing.
    QMCFlag Seek(std::int32_t position) override;
    // The finished sound chunk of this animation: the next frame.
    std::int32_t HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase* action) override;
    QMCFlag StartNotify(QMCReceiver* target) override;
    QMCFlag StopNotify(QMCReceiver* target) override;
    std::int32_t GetLength() override;
    std::int32_t GetPosition() override;
    QMCFlag IsPlaying() override;
    QMCFlag IsPaused() override;
    QMCFlag IsStopped() override;
    QMCFlag IsAtEnd() override;
    QMCFlag IsOpen() override;

    QMCFlag Pause();
    QMCFlag Resume();
    // Whether the owner's panel was redrawn after the animation ended.
    QMCFlag IsRestored() const { return m_Restored; }
    void SetRestored(QMCFlag restored) { m_Restored = restored; }
    QMCPicsPlayer* GetPics() const { return m_Pics; }

private:
    // The canvas of the owner's panel when the owner is open; null else.
    QMCCanvas* OwnerCanvas(QMCAction* action, QMCEventTarget** panel);

    QMCPicsPlayer* m_Pics = nullptr;
    std::uint32_t m_FrameCount = 0;
    QMCFlag m_Restored = 0;
    // Its file could not be opened or read: 1043 has been shown (or the
    // open failed) and the file is not tried again by this item.
    QMCFlag m_Broken = 0;
    // 1043 has been shown for it.
    QMCFlag m_Reported = 0;
};
