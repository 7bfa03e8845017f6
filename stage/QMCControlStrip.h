// QMCControlStrip: a small bitmap control panel for one piece of media: a
// background, a play button that shows pause while the media plays, a
// rewind button and a meter filled from the left with the playing position.
// It drives a media action and follows it on a 100 ms main-frame timer while
// it plays. Subclasses load the bitmaps and make the three actions (play,
// stop to pause, rewind) in Create.
//
// Stored after the common fields (big-endian): style (32, replaces the
// common one), rectangle (4 x 16, replaces the bounds), media name (16-bit
// length and bytes), cursor name (32-bit string index), autoplay (16),
// rewind at end (16), then the play, rewind and meter positions (2 x 16
// each; strip coordinates).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayObject.h"

class QMCAction;

class QMCControlStrip : public QMCDisplayObject {
public:
    // The strip's pictures. The "alternate" looks are shown until the media
    // has played once and after a rewind to its start.
    enum Picture : int {
        kPlayNormal,
        kPlayPressed,
        kPlayAlternate,
        kPlayAlternatePressed,  // loaded, never drawn
        kPauseNormal,
        kPausePressed,
        kRewindNormal,
        kRewindPressed,
        kRewindAlternate,
        kRewindAlternatePressed,
        kMeter,
        kBackground,
        kPictureCount,
        kNoPicture = -1,
    };

    QMCControlStrip();
    ~QMCControlStrip() override;

    void OnWatchStart(QMCWatch* watch, std::intptr_t value) override;
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;
    // The polling tick: the play action hears it; its end stops the strip.
    void HandleMessage(const QMCWindowMessage& message) override;
    QMCFlag OnMediaEnd() override;
    QMCFlag Create() override = 0;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag OnOpen() override;

    // The main frame's timer for the callback (100 ms), and its end.
    virtual void StartPolling(QMCReceiver* callback);
    virtual void StopPolling(QMCReceiver* callback);
    virtual QMCPoint GetDefaultPlayPosition() { return QMCPoint(15, 0); }
    virtual QMCPoint GetDefaultRewindPosition() { return QMCPoint(0, 0); }
    virtual QMCPoint GetDefaultMeterPosition() { return QMCPoint(4, 3); }

    // Draws the strip's bounds again through its panel.
    QMCFlag Redraw();

    const QMCString& GetMediaName() const { return m_MediaName; }
    QMCFlag GetAutoPlay() const { return m_AutoPlay; }
    QMCFlag GetRewindAtEnd() const { return m_RewindAtEnd; }
    QMCFlag IsShowingPause() const { return m_Playing; }
    QMCFlag IsRewound() const { return m_Rewound; }
    QMCFlag IsReady() const { return m_Ready; }
    QMCAction* GetPlayAction() const { return m_PlayAction.get(); }
    QMCRect GetPlayRect() const { return m_PlayRect; }
    QMCRect GetRewindRect() const { return m_RewindRect; }
    // The button under the point (the strip's panel's coordinates), as a
    // press or a click there picks it: kPartPlay, kPartRewind, or kNoPart
    // off both.
    enum Part : int { kNoPart = -1, kPartPlay = 0, kPartRewind = 1 };
    Part PartAt(const QMCPoint& point) const;
    QMCPoint GetMeterPosition() const { return m_MeterPosition; }
    // The pictures last drawn on the buttons (kNoPicture before the first
    // draw), and the meter's width last drawn.
    Picture GetShownPlay() const { return m_ShownPlay; }
    Picture GetShownRewind() const { return m_ShownRewind; }
    std::int32_t GetShownMeterWidth() const { return m_ShownMeterWidth; }

protected:
    // Takes the picture (owned from now on; a previous one is deleted).
    void SetPicture(Picture which, const QMCDibSection& picture);
    const QMCDibSection& GetPicture(Picture which) const { return m_Pictures[static_cast<std::size_t>(which)]; }
    // Takes the three actions (any may be null), deleting the previous ones.
    void SetActions(std::unique_ptr<QMCAction> play, std::unique_ptr<QMCAction> stop,
                    std::unique_ptr<QMCAction> rewind);
    void DeleteActions();
    // Places the parts at the subclass's positions; the button rectangles
    // take the sizes of the normal play and rewind pictures.
    void PlaceParts();
    void SetShowingPause(QMCFlag playing) { m_Playing = playing; }
    // Whether the media of the play action has ended: by default when the
    // action no longer runs.
    virtual bool MediaEnded();
    // After the strip has ended a play (the message's handling goes on).
    virtual void AfterEnd() {}
    // With the panel's capture held and the pointer off both buttons: the
    // presses are let go, the strip is redrawn and the capture given up.
    void LetGoOutsideButtons(const QMCPoint& point);

private:
    // Copies the picture (its left `width` columns; all for -1) onto the
    // canvas at the point of the strip.
    QMCFlag CopyPicture(QMCCanvas& target, Picture which, const QMCPoint& at, std::int32_t width = -1);
    Picture ChoosePlayPicture();
    Picture ChooseRewindPicture();
    QMCFlag RunAction(QMCAction* action);
    // The end of the play: polling ends, the play action is done, the stop
    // action runs and, with rewind at the end, the rewind action.
    void EndPlay();
    QMCPoint Relative(const QMCPoint& point) const { return QMCPoint(point.x - m_Rect.left, point.y - m_Rect.top); }

    std::array<QMCDibSection, kPictureCount> m_Pictures{};
    QMCPoint m_PlayPosition;
    QMCRect m_PlayRect;
    QMCPoint m_RewindPosition;
    QMCRect m_RewindRect;
    QMCPoint m_MeterPosition;
    QMCFlag m_Ready = 0;
    QMCFlag m_AnyPressed = 0;
    Picture m_ShownPlay = kNoPicture;
    Picture m_ShownRewind = kNoPicture;
    std::int32_t m_ShownMeterWidth = 0;
    std::unique_ptr<QMCAction> m_PlayAction;
    std::unique_ptr<QMCAction> m_StopAction;
    std::unique_ptr<QMCAction> m_RewindAction;
    QMCString m_MediaName;
    QMCFlag m_AutoPlay = 0;
    QMCFlag m_RewindAtEnd = 0;
    std::int32_t m_LastPosition = 0;
    QMCFlag m_Playing = 0;
    QMCFlag m_Rewound = 1;
    QMCFlag m_PlayPressed = 0;
    QMCFlag m_RewindPressed = 0;
    QMCFlag m_Polling = 0;
};

// The width of the meter's filled part: the position's share of the length
// (the position held within 0 .. length); 0 for a length of 0.
std::int32_t MeterFill(std::int32_t position, std::int32_t length, std::int32_t meterWidth);
