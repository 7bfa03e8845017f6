// The media control strip: drawing its buttons and meter, turning clicks
// into the play, pause, resume and rewind of its media action, and polling
// the action while it plays.
#include "stage/QMCControlStrip.h"

#include <algorithm>

#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "stage/QMCPanel.h"

namespace {

// OnMouseMove selects this cursor whenever the strip's own cursor does not apply.
const char* const kArrowCursor = "Arrow";

}  // namespace

std::int32_t MeterFill(std::int32_t position, std::int32_t length, std::int32_t meterWidth) {
    // A length or meter width of zero or less gives an empty meter, and the check also keeps the
    // division below from dividing by zero.
    if (length <= 0 || meterWidth <= 0) return 0;
    // A position outside 0 .. length (a player that overran or a length
    // that shrank) fills the meter no further than its ends.
    const std::int64_t p = std::clamp<std::int64_t>(position, 0, length);
    // The product is formed in 64 bits so that position times width cannot overflow. Position 30
    // of length 120 on an 80-column meter fills 30 * 80 / 120 = 20 columns, and only position ==
    // length fills the whole width.
    return static_cast<std::int32_t>(p * meterWidth / length);
}

QMCControlStrip::QMCControlStrip() = default;

QMCControlStrip::~QMCControlStrip() {
    // The frame timer set for this strip is killed before anything else is torn down.
    StopPolling(this);
    // The strip owns every picture given to SetPicture, so each one is deleted here.
    for (QMCDibSection& picture : m_Pictures) picture.Delete();
    // A play still under way is marked done before DeleteActions removes the done watch and the
    // actions.
    if (m_PlayAction != nullptr && m_PlayAction->IsDone() == 0) m_PlayAction->SetDone(1);
    DeleteActions();
}

void QMCControlStrip::SetPicture(Picture which, const QMCDibSection& picture) {
    // The enum value indexes the array directly, so kNoPicture or kPictureCount must not be
    // passed.
    QMCDibSection& slot = m_Pictures[static_cast<std::size_t>(which)];
    // Storing the same picture again keeps it, and only a different picture causes the old one to
    // be deleted first.
    if (!(slot == picture)) slot.Delete();
    slot = picture;
}

void QMCControlStrip::SetActions(std::unique_ptr<QMCAction> play, std::unique_ptr<QMCAction> stop,
                                 std::unique_ptr<QMCAction> rewind) {
    // Polling and the done watch on the old play action end before the new actions are taken.
    DeleteActions();
    m_PlayAction = std::move(play);
    m_StopAction = std::move(stop);
    m_RewindAction = std::move(rewind);
}

void QMCControlStrip::DeleteActions() {
    if (m_PlayAction != nullptr) {
        // Polling and the done watch belong to the play action, so they are removed while the
        // action still exists.
        StopPolling(this);
        m_PlayAction->RemoveDoneWatch(this);
    }
    // The actions are reset in the order rewind, stop, play, and any of them may already be null.
    m_RewindAction.reset();
    m_StopAction.reset();
    m_PlayAction.reset();
}

void QMCControlStrip::PlaceParts() {
    // The virtual default positions overwrite any positions that ReadDefinition stored.
    m_PlayPosition = GetDefaultPlayPosition();
    m_RewindPosition = GetDefaultRewindPosition();
    m_MeterPosition = GetDefaultMeterPosition();
    const QMCDibSection& play = GetPicture(kPlayNormal);
    const QMCDibSection& rewind = GetPicture(kRewindNormal);
    // Button rectangles are in strip coordinates. With the default play position (15, 0), a 12 x
    // 10 normal picture covers x 15 .. 27 and y 0 .. 10.
    m_PlayRect = QMCRect(m_PlayPosition.x, m_PlayPosition.y, m_PlayPosition.x + BitmapWidth(play),
                         m_PlayPosition.y + BitmapHeight(play));
    m_RewindRect = QMCRect(m_RewindPosition.x, m_RewindPosition.y, m_RewindPosition.x + BitmapWidth(rewind),
                           m_RewindPosition.y + BitmapHeight(rewind));
}

void QMCControlStrip::StartPolling(QMCReceiver* callback) {
    // A zero return means no timer was set. m_Polling then stays 0, so StopPolling will not kill a
    // timer that was never started.
    if (SetFrameTimer(callback, nullptr, 0) == 0) {
        PW_DEBUG(Media, "control strip %d: no timer to follow its media", static_cast<int>(m_Id));
        return;
    }
    m_Polling = 1;
}

void QMCControlStrip::StopPolling(QMCReceiver* callback) {
    // Many paths call StopPolling, and the flag makes sure the timer is killed once per start.
    if (m_Polling == 0) return;
    m_Polling = 0;
    KillFrameTimer(callback, -1);
}

// The whole strip rectangle is redrawn, because buttons and meter change together.
QMCFlag QMCControlStrip::Redraw() { return RedrawThroughPanel(m_Rect); }

// A missing action counts as success, so a strip without a stop or rewind action still updates its
// own state.
QMCFlag QMCControlStrip::RunAction(QMCAction* action) { return action != nullptr ? action->Execute() : 1; }

void QMCControlStrip::OnWatchStart(QMCWatch* watch, std::intptr_t value) {
    // Only a start reported by an action watch with a non-zero value counts.
    if (watch == nullptr || value == 0 || watch->IsActionWatch() == 0) return;
    // m_Playing is set before the redraw so the play button is drawn as pause.
    m_Playing = 1;
    Redraw();
    StartPolling(this);
}

void QMCControlStrip::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    if (watch == nullptr || value == 0 || watch->IsActionWatch() == 0) return;
    // Polling stops for every action end, whether the end was a pause or a real end.
    StopPolling(this);
    // The play action ended before a tick saw it (its media monitor found the
    // end first): the strip ends the play as the tick would, or it would show
    // its pause button for ever.
    if (m_Playing != 0 && m_PlayAction != nullptr && m_PlayAction->IsRunning() == 0 && m_PlayAction->IsPaused() == 0) {
        EndPlay();
        Redraw();
    }
}

void QMCControlStrip::EndPlay() {
    // Not playing first: marking the play action done tells the end watch.
    m_Playing = 0;
    StopPolling(this);
    m_PlayAction->SetDone(1);
    // The stop action runs even when the media ended on its own.
    RunAction(m_StopAction.get());
    if (m_RewindAtEnd != 0) {
        RunAction(m_RewindAction.get());
        // m_Rewound makes the rewind button take its alternate look once the position is back at
        // 0.
        m_Rewound = 1;
    }
}

QMCFlag QMCControlStrip::OnMediaEnd() {
    // Unlike EndPlay, this neither stops polling nor runs the stop or rewind actions.
    m_Playing = 0;
    Redraw();
    return 1;
}

QMCFlag QMCControlStrip::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // The common fields come first, and a failure there stops the read before any strip field is
    // touched.
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::uint32_t style = 0;
    QMCRect rect;
    QMCOwnedString name;
    QMCBaseString cursor;
    std::int16_t autoPlay = 0;
    std::int16_t rewindAtEnd = 0;
    // The reads are chained and checked once below. Style, rectangle, name and flags stay
    // unchanged on a short record, but the three positions are read straight into the members.
    archive.ReadUInt32(style).ReadRect(rect).ReadString(name);
    ReadTableString(archive, cursor);
    archive.ReadInt16(autoPlay).ReadInt16(rewindAtEnd);
    archive.ReadPoint(m_PlayPosition).ReadPoint(m_RewindPosition).ReadPoint(m_MeterPosition);
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "control strip %d: its record is cut short", static_cast<int>(m_Id));
        return 0;
    }
    m_Style = style;
    m_Rect = rect;
    m_MediaName = name;
    // An empty cursor name keeps the cursor that the base class read.
    if (cursor.IsEmpty() == 0) m_Cursor = cursor;
    // Any non-zero stored value becomes 1.
    m_AutoPlay = autoPlay != 0 ? 1 : 0;
    m_RewindAtEnd = rewindAtEnd != 0 ? 1 : 0;
    return 1;
}

QMCFlag QMCControlStrip::OnOpen() {
    // The strip is ready only when all three pressed pictures exist, and OnMouseDown ignores
    // presses until then.
    m_Ready = (!GetPicture(kPlayPressed).IsNull() && !GetPicture(kPausePressed).IsNull() &&
               !GetPicture(kRewindPressed).IsNull())
                  ? 1
                  : 0;
    if (m_PlayAction == nullptr || m_AutoPlay == 0) return 1;
    // Other media is stopped first. The done watch is added before Post so that this play's start
    // and end reach OnWatchStart and OnWatchEnd.
    StopAllMedia(1);
    m_PlayAction->AddDoneWatch(this);
    return m_PlayAction->Post(0);
}

QMCControlStrip::Part QMCControlStrip::PartAt(const QMCPoint& point) const {
    // The point is shifted by the strip's top-left corner. With the strip at (100, 50), the point
    // (118, 55) becomes (18, 5), which lies inside the default play rectangle.
    const QMCPoint at = Relative(point);
    // Play is tested first, so a point where the two rectangles overlap counts as play.
    if (m_PlayRect.PtInRect(at) != 0) return kPartPlay;
    if (m_RewindRect.PtInRect(at) != 0) return kPartRewind;
    return kNoPart;
}

QMCFlag QMCControlStrip::OnMouseDown(const QMCPoint& point) {
    if (m_Ready == 0 || m_PlayAction == nullptr) return QMCDisplayObject::OnMouseDown(point);
    const Part part = PartAt(point);
    // A press anywhere in the strip records the position and redraws, even when it lands on
    // neither button.
    m_LastPosition = m_PlayAction->GetPosition();
    if (part == kPartPlay) {
        m_PlayPressed = 1;
        m_AnyPressed = 1;
    } else if (part == kPartRewind) {
        m_RewindPressed = 1;
        m_AnyPressed = 1;
    }
    return Redraw();
}

QMCFlag QMCControlStrip::OnClick(const QMCPoint& point, std::int32_t flags) {
    if (m_PlayAction == nullptr) return QMCDisplayObject::OnClick(point, flags);
    QMCAction& play = *m_PlayAction;
    // Position and length are read once, so every branch decides on the state at the moment of the
    // click.
    const std::int32_t position = play.GetPosition();
    m_LastPosition = position;
    const std::int32_t length = play.GetLength();
    const Part part = PartAt(point);
    QMCFlag result = 1;
    bool acted = false;
    if (part == kPartPlay) {
        // A play that is running but has reached its length cannot be paused, and the click falls
        // through to the later branches.
        if (play.IsRunning() != 0 && position < length) {
            // Pause.
            StopPolling(this);
            result = RunAction(m_StopAction.get());
            m_Playing = 0;
            acted = true;
        } else if (play.IsPaused() != 0) {
            StartPolling(this);
            result = play.Resume();
            m_Playing = 1;
            acted = true;
        } else if ((length == 0 || position != length) && StopAllMedia(0) == 0) {
            // Nothing else was playing: start. (Other media playing is only
            // stopped by this click.)
            result = play.Post(0);
            StartPolling(this);
            m_Playing = 1;
            acted = true;
        }
    } else if (part == kPartRewind) {
        // At rest at position 0, rewind runs only once: m_Rewound stays set until a tick or a play
        // press clears it.
        if (play.IsRunning() == 0 && play.IsPaused() == 0 && position == 0) {
            if (m_Rewound == 0) {
                result = RunAction(m_RewindAction.get());
                m_Rewound = 1;
                acted = true;
            }
        } else {
            StopPolling(this);
            // The play is marked done before the rewind action runs.
            play.SetDone(1);
            result = RunAction(m_RewindAction.get());
            m_Playing = 0;
            acted = true;
        }
    }
    // All presses are cleared whichever part was clicked. A redraw happens if the click did
    // something or a button was showing as pressed.
    const bool held = m_AnyPressed != 0 || m_PlayPressed != 0 || m_RewindPressed != 0;
    m_AnyPressed = 0;
    m_PlayPressed = 0;
    m_RewindPressed = 0;
    if (acted || held) Redraw();
    return result;
}

QMCFlag QMCControlStrip::OnMouseMove(const QMCPoint& point) {
    if (m_PlayAction == nullptr) return QMCDisplayObject::OnMouseMove(point);
    const bool overButton = PartAt(point) != kNoPart;
    // The own cursor over a button while the media runs; while it does not,
    // only on a panel that stays open and when no other media plays (or the
    // strip is always active).
    const bool running = m_PlayAction->IsRunning() != 0;
    const bool closesPage = m_Panel != nullptr && m_Panel->GetPageCloseIfClicked() != 0;
    const bool free = IsAnyMediaPlaying() == 0 || TestStyleFlags(kStyleAlwaysActive) != 0;
    // Over a button, a running play always shows the strip's cursor. Otherwise the same open-panel
    // and no-media test as the base class applies.
    const bool own = overButton && (running || (!closesPage && free));
    SetCursorByName(own ? m_Cursor.GetData() : kArrowCursor);
    return 1;
}

bool QMCControlStrip::MediaEnded() { return m_PlayAction != nullptr && m_PlayAction->IsRunning() == 0; }

void QMCControlStrip::HandleMessage(const QMCWindowMessage& message) {
    if (m_PlayAction == nullptr) return;
    m_PlayAction->HandleMediaMessage(message);
    // Every tick clears m_Rewound, so the rewind button leaves its alternate look once playing
    // moves on.
    m_Rewound = 0;
    if (MediaEnded()) {
        EndPlay();
        // AfterEnd runs after EndPlay, while the play is already marked done and the stop and
        // rewind actions have run.
        AfterEnd();
    }
    // Each tick redraws the strip, which moves the meter along with the position.
    Redraw();
}

void QMCControlStrip::LetGoOutsideButtons(const QMCPoint& point) {
    // Nothing happens unless this strip holds the panel's capture, and a pointer still over a
    // button keeps the presses.
    if (HasCapture() == 0) return;
    if (PartAt(point) != kNoPart) return;
    m_PlayPressed = 0;
    m_RewindPressed = 0;
    Redraw();
    // The capture is given up only after the redraw.
    if (m_Panel != nullptr) m_Panel->ClearCaptureObject();
}

QMCControlStrip::Picture QMCControlStrip::ChoosePlayPicture() {
    // The greyed look while nothing has played yet: no action, nothing shown
    // yet, or the rewind button last drawn greyed.
    const bool greyed = m_PlayAction == nullptr || m_ShownPlay == kNoPicture ||
                        (m_PlayPressed != 0 && m_ShownPlay == kPlayAlternate) || m_ShownRewind == kNoPicture ||
                        m_ShownRewind == kRewindAlternate;
    Picture chosen = kPlayNormal;
    // While playing, the pause pictures win over the greyed look.
    if (m_PlayAction != nullptr && m_Playing != 0) {
        chosen = m_PlayPressed != 0 ? kPausePressed : kPauseNormal;
    } else if (greyed) {
        chosen = kPlayAlternate;
    } else if (m_PlayPressed != 0) {
        chosen = kPlayPressed;
    }
    // Drawing a pressed play button clears m_Rewound. The choice has this side effect, so each
    // draw can change the state.
    if (m_PlayPressed != 0) m_Rewound = 0;
    return chosen;
}

QMCControlStrip::Picture QMCControlStrip::ChooseRewindPicture() {
    if (m_PlayAction == nullptr) return kRewindAlternate;
    // At position 0 after a rewind, the pressed alternate look is used only if the button last
    // showed a normal picture.
    if (m_LastPosition <= 0 && m_Rewound != 0) {
        return (m_RewindPressed != 0 && m_ShownRewind != kRewindAlternate && m_ShownRewind != kNoPicture)
                   ? kRewindAlternatePressed
                   : kRewindAlternate;
    }
    Picture chosen = kRewindNormal;
    // The rewind button is greyed whenever the play button was greyed, or whenever nothing has
    // been drawn yet.
    if (m_ShownPlay == kNoPicture || m_ShownPlay == kPlayAlternate || m_ShownRewind == kNoPicture ||
        (m_RewindPressed != 0 && m_ShownRewind == kRewindAlternate)) {
        chosen = kRewindAlternate;
    } else if (m_RewindPressed != 0) {
        chosen = kRewindPressed;
    }
    // Drawing a pressed rewind button sets m_Rewound.
    if (m_RewindPressed != 0) m_Rewound = 1;
    return chosen;
}

QMCFlag QMCControlStrip::CopyPicture(QMCCanvas& target, Picture which, const QMCPoint& at, std::int32_t width) {
    const QMCDibSection& picture = GetPicture(which);
    // A missing picture is reported on the graphics channel, and Fail's return value becomes the
    // result.
    if (picture.IsNull())
        return plat::debug::Fail(plat::debug::Channel::Graphics, "control strip %d: picture %d missing", GetId(), which);
    QMCOffscreenCanvas source(picture);
    if (source.GetDC() == nullptr || source.HasBitmap() == 0)
        return plat::debug::Fail(plat::debug::Channel::Graphics, "control strip %d: no canvas for picture %d", GetId(),
                                 which);
    // A width of -1 copies the full picture, while the meter passes its fill width so that only
    // its left columns are copied.
    const QMCRect from(0, 0, width < 0 ? BitmapWidth(picture) : width, BitmapHeight(picture));
    // The destination is the strip's top-left corner plus the part's position. For a strip at
    // (100, 50), the play part at (15, 0) is drawn from (115, 50).
    const QMCRect to(m_Rect.left + at.x, m_Rect.top + at.y, m_Rect.left + at.x + from.right,
                     m_Rect.top + at.y + from.bottom);
    return target.Blit(&source, &from, &to, 0);
}

// The parts are drawn one over the other straight onto the canvas (the
// panel's slate when it redraws), each through one picture canvas at a time.
QMCFlag QMCControlStrip::Draw(QMCCanvas* canvas, const QMCRect*) {
    std::int32_t length = 0;
    if (m_PlayAction != nullptr) {
        // Draw refreshes m_LastPosition each time, so the rewind choice sees the current position.
        m_LastPosition = m_PlayAction->GetPosition();
        length = m_PlayAction->GetLength();
    } else {
        m_LastPosition = 0;
    }
    QMCCanvas* target = canvas != nullptr ? canvas : GetCanvas();
    if (target == nullptr) return 0;
    // The app palette is selected for every copy and restored before the canvas is released.
    plat::HPALETTE previous = target->ExchangePalette(gfx::AppPalette(), 0);
    // The background is drawn first, then the buttons over it, then the meter. Each part is drawn
    // only if everything before it succeeded.
    QMCFlag result = CopyPicture(*target, kBackground, QMCPoint(0, 0));
    if (result != 0) {
        const Picture play = ChoosePlayPicture();
        result = CopyPicture(*target, play, m_PlayPosition);
        // The shown picture is recorded only after a successful copy, so the next choice reasons
        // from what is actually on screen.
        if (result != 0) m_ShownPlay = play;
    }
    if (result != 0) {
        const Picture rewind = ChooseRewindPicture();
        result = CopyPicture(*target, rewind, m_RewindPosition);
        if (result != 0) m_ShownRewind = rewind;
    }
    const QMCDibSection& meter = GetPicture(kMeter);
    // The shown width is reset to 0 so that it reads 0 whenever no meter was drawn.
    m_ShownMeterWidth = 0;
    if (result != 0 && m_PlayAction != nullptr && !meter.IsNull() && length != 0) {
        m_ShownMeterWidth = MeterFill(m_LastPosition, length, BitmapWidth(meter));
        // A fill of 0 columns copies nothing.
        if (m_ShownMeterWidth > 0) result = CopyPicture(*target, kMeter, m_MeterPosition, m_ShownMeterWidth);
    }
    target->ExchangePalette(previous, 0);
    // Only a canvas fetched here is released, and a canvas passed in belongs to the caller.
    if (canvas == nullptr) ReleaseCanvas(target);
    return result;
}
