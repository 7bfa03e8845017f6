// The title's media control strips: QMCVideoControl (keyword videocontrol)
// drives a movie shown at a place-holder object of the page, QMCAnimControl
// (AnimControl) a PICS animation. Both load the strip's pictures from the
// program's bitmap resources and make their play, pause and rewind actions
// from the media name (the definition's, or the File property); the movie
// pauses through STOPVIDEO, the animation through its player's pause.
//
// videocontrol stores after the strip's fields: place-holder object id and
// place-holder panel id (32 each).
#pragma once

#include <cstdint>

#include "stage/QMCControlStrip.h"

class QMCMediaControl : public QMCControlStrip {
public:
    // Loads the pictures and, with a media name, makes the actions.
    QMCFlag Create() override;
    // File: a non-empty name makes the actions again and redraws.
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override;
    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    QMCPoint GetDefaultPlayPosition() override { return QMCPoint(20, 0); }
    QMCPoint GetDefaultRewindPosition() override { return QMCPoint(77, 0); }
    QMCPoint GetDefaultMeterPosition() override { return QMCPoint(1, 35); }

    const QMCString& GetFileName() const { return m_FileName; }

protected:
    // Makes the three actions for the file; false when the play action
    // cannot be made (nothing is kept then).
    virtual bool BuildActions(const QMCString& file) = 0;

private:
    QMCString m_FileName;
};

class QMCVideoControl : public QMCMediaControl {
public:
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    // The strip's mouse move while the movie does not play; always the
    // let-go of pressed buttons, and a pass for a playing movie.
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    // The end-reached word is cleared at every tick and set when the tick
    // found the movie at its end.
    void HandleMessage(const QMCWindowMessage& message) override;
    std::int32_t GetPlaceHolderObject() const { return m_PlaceHolderObject; }
    std::int32_t GetPlaceHolderPanel() const { return m_PlaceHolderPanel; }
    QMCFlag IsEndReached() const { return m_EndReached; }

protected:
    bool BuildActions(const QMCString& file) override;
    // The movie's player answers that it is at its end (a paused movie
    // does, having stopped).
    bool MediaEnded() override;
    void AfterEnd() override { m_EndReached = 1; }

private:
    std::int32_t m_PlaceHolderObject = -1;
    std::int32_t m_PlaceHolderPanel = -1;
    QMCFlag m_EndReached = 0;
};

class QMCAnimControl : public QMCMediaControl {
public:
    ~QMCAnimControl() override;
    // The animation's frames come through the main frame's message hook
    // while it plays.
    void StartPolling(QMCReceiver* callback) override;
    void StopPolling(QMCReceiver* callback) override;

protected:
    bool BuildActions(const QMCString& file) override;
    // The actions of the play that ended go; new ones for the same file
    // take their place, so that the strip plays again.
    void AfterEnd() override;

private:
    QMCFlag m_Hooked = 0;
};

// Registers videocontrol and AnimControl with the display-object factory.
void RegisterMediaControls();
