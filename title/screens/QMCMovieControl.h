// QMCMovieControl (keyword MovieControl) plays a PICS animation through its
// own play, stop and seek actions; a click starts it. QMCStashedBitmap
// (StashedBitmap) draws the picture the option panel kept.
//
// MovieControl stores after the display object's fields: the animation name
// (string), its position (point), a spare value (32), the seek-at-end flag
// (16) and a spare flag (16).
#pragma once

#include <cstdint>
#include <memory>

#include "media/QMCPicsActions.h"
#include "stage/QMCDisplayObject.h"

class QMCMovieControl : public QMCDisplayObject {
public:
    QMCMovieControl();
    ~QMCMovieControl() override;
    QMCMovieControl(const QMCMovieControl&) = delete;
    QMCMovieControl& operator=(const QMCMovieControl&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // Opens the animation's player; 0 when it cannot be opened.
    QMCFlag Create() override;
    // A click plays the animation from where it stands.
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    // The animation's frames while it plays; its end stops it and rewinds.
    void HandleMessage(const QMCWindowMessage& message) override;
    void OnWatchStart(QMCWatch* watch, std::intptr_t value) override;
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;

    const QMCString& GetAnimationName() const { return m_Name; }
    std::int32_t GetLength() const { return m_Length; }
    QMCFlag GetSeekAtEnd() const { return m_SeekAtEnd; }
    QMCMoviePlayPicsAction* GetPlayAction() const { return m_Play.get(); }

private:
    void Unhook();

    std::unique_ptr<QMCMoviePlayPicsAction> m_Play;
    std::unique_ptr<QMCStopPicsAction> m_Stop;
    std::unique_ptr<QMCSeekPicsAction> m_Seek;
    QMCString m_Name;
    QMCPoint m_Position;
    std::int32_t m_Spare = 0;
    QMCFlag m_SeekAtEnd = 0;
    std::int16_t m_SpareFlag = 0;
    std::int32_t m_Length = 0;
    QMCFlag m_Hooked = 0;
};

// Draws the option state's kept picture into its rectangle; as it goes, it
// frees that picture in the option state.
class QMCStashedBitmap : public QMCDisplayObject {
public:
    QMCStashedBitmap() = default;
    ~QMCStashedBitmap() override;
    QMCStashedBitmap(const QMCStashedBitmap&) = delete;
    QMCStashedBitmap& operator=(const QMCStashedBitmap&) = delete;

    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
};

// Registers MovieControl and StashedBitmap with the display-object factory.
void RegisterMovieControls();
