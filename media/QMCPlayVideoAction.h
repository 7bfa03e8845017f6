// QMCPlayVideoAction: the script action PLAYVIDEO. It plays a span of a
// movie through a shared QMCMoviePlayer, placed at a display object of the
// page; its media slots forward to the player.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "script/QMCAction.h"

class QMCMoviePlayer;

class QMCPlayVideoAction : public QMCAction {
public:
    QMCPlayVideoAction();
    QMCPlayVideoAction(const QMCPlayVideoAction&) = delete;
    QMCPlayVideoAction& operator=(const QMCPlayVideoAction&) = delete;
    // Rewinds the player (takes the movie off the page) when asked to, then
    // leaves it.
    ~QMCPlayVideoAction() override;

    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    std::int32_t GetPosition() override;
    QMCFlag Resume() override;
    QMCFlag OnMediaEnd() override;
    std::int32_t GetLength() override;
    QMCFlag IsRunning() override;
    QMCFlag IsPaused() override;
    QMCFlag SeekMedia(std::int32_t frame) override;
    QMCFlag StartMediaNotify(QMCReceiver* target) override;
    QMCFlag StopMediaNotify(QMCReceiver* target) override;
    QMCMediaPlayerBase* GetPlayer() override;
    // The movie plays in its owner's panel.
    QMCFlag NeedsOwner() override { return 1; }
    // The timer tick, forwarded to the player's done test.
    void HandleMessage(const QMCWindowMessage& message) override;

    QMCFlag Equals(const QMCPlayVideoAction& other) const;
    // The movie at the place-holder object of a panel of an open page.
    QMCFlag Setup(const QMCString& name, std::int32_t startFrame, std::int32_t endFrame, std::int16_t openMode,
                  std::int16_t repeat, std::int16_t rewindOnClose, std::int32_t panelId, std::int32_t objectId,
                  std::int16_t value2, std::int16_t value3, QMCEventTarget* owner);
    QMCFlag SetupAndOpen(QMCEventTarget* owner, const QMCString& name, std::int32_t startFrame, std::int32_t endFrame,
                         std::int16_t repeat, std::int16_t openMode, std::int16_t unused1, std::int16_t unused2,
                         std::int16_t rewindOnClose, const QMCPoint& position, std::int16_t value1,
                         std::int16_t value2);
    QMCFlag Update();
    QMCFlag IsAtEnd();
    QMCFlag GetRewindOnClose() const { return m_RewindOnClose; }

    void CopyFrom(const QMCPlayVideoAction& source);

    const QMCString& GetMovieName() const { return m_MovieName; }
    std::int16_t GetRepeat() const { return m_Repeat; }
    const QMCPoint& GetMoviePosition() const { return m_Position; }

private:
    QMCFlag Prepare(QMCEventTarget* owner);
    // The values both set-ups take; a repeat value of 0 or -1 is stored as 1.
    void StoreSpan(const QMCString& name, std::int32_t startFrame, std::int32_t endFrame, std::int16_t repeat,
                   std::int16_t openMode, std::int16_t rewindOnClose);
    QMCFlag OpenPlayer();
    QMCFlag EnsurePlayer();

    QMCMoviePlayer* m_Player = nullptr;
    QMCString m_MovieName;
    std::int32_t m_StartFrame = 0;
    std::int32_t m_EndFrame = -1;
    std::int16_t m_Repeat = 0;
    std::int16_t m_RewindOnClose = 0;
    std::int16_t m_OpenMode = 0;
    std::int16_t m_Unused1 = 0;
    std::int16_t m_Unused2 = 0;
    QMCPoint m_Position;
    std::int16_t m_Value1 = 1;
    std::int16_t m_Value2 = 0;
    std::int16_t m_Value3 = 1;
    std::int32_t m_PlaceHolderObject = -1;
    std::int32_t m_PlaceHolderPanel = -1;
};

// The movie's player by name, held for the action's life (STOPVIDEO and
// seekVIDEO share it).
class QMCMovieTargetAction : public QMCAction {
public:
    ~QMCMovieTargetAction() override;
    QMCMediaPlayerBase* GetPlayer() override;
    void CopyFrom(const QMCMovieTargetAction& source);

protected:
    QMCFlag OpenPlayer(const QMCString& name, QMCEventTarget* owner);
    QMCMoviePlayer* m_Player = nullptr;
    QMCString m_MovieName;
};

// STOPVIDEO: pauses the movie of its name (it resumes from there).
class QMCStopVideoAction : public QMCMovieTargetAction {
public:
    QMCStopVideoAction();
    // The record: the movie name.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCFlag SetTarget(const QMCString& name, QMCEventTarget* owner) { return OpenPlayer(name, owner); }
};

// seekVIDEO: stops the movie of its name and moves it to a frame, from
// which the next play starts.
class QMCSeekVideoAction : public QMCMovieTargetAction {
public:
    QMCSeekVideoAction();
    QMCFlag Execute() override;
    QMCFlag Setup(const QMCString& name, std::int32_t frame, QMCEventTarget* owner);
    void CopyFrom(const QMCSeekVideoAction& source);

private:
    std::int32_t m_Frame = 0;
};

// Registers PLAYVIDEO, STOPVIDEO, seekVIDEO and the movie player.
void RegisterMovieActions();
