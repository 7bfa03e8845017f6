/*
 * Implements a vertical scroll bar drawn from up to eight bitmaps inside a panel. ReadDefinition
 * reads the stored record, and Create loads the bitmaps and lays out the parts; SetPosition then
 * moves the thumb and redraws the dirty area. A press captures the mouse and steps at once. The
 * repeat timer's ticks reach HandleMessage, and OnClick ends the press, while OnMouseMove turns a
 * thumb drag into positions. Each move is copied to the partner, and the notify target hears of
 * position changes and, from the destructor, of the bar's end.
 */
#include "stage/QMCScrollBar.h"

#include <algorithm>
#include <new>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPanel.h"

namespace {
constexpr const char* kArrowCursor = "Arrow";
}  // namespace

// The page size starts at 1 until ReadDefinition or SetPageSize sets it.
QMCBasicScrollBar::QMCBasicScrollBar() { m_PageSize = 1; }

QMCBasicScrollBar::~QMCBasicScrollBar() {
    // The scroll client's end stops the repeat timer.
    m_Repeating = 0;
    // A target that goes first takes itself off (SetNotifyTarget(null)), so
    // the one still set is there to be told.
    if (m_NotifyTarget != nullptr) {
        // The field is cleared before the message goes out, so nothing the target does in reply
        // can reach it again through Notify.
        QMCDisplayObject* target = m_NotifyTarget;
        m_NotifyTarget = nullptr;
        target->OnObjectMessage(kGroupScrollBarGone, 0, 0, 0);
    }
    // Frees the eight owned bitmaps.
    QMCBasicScrollBar::Destroy();
}

QMCScrollBar::~QMCScrollBar() = default;

QMCFlag QMCBasicScrollBar::Destroy() {
    // Create calls this before it loads, so a second Create frees the bitmaps of the first.
    for (QMCDibSection& bitmap : m_Bitmaps) bitmap.Delete();
    return 1;
}

QMCFlag QMCBasicScrollBar::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    const QMCFlag result = QMCScrollClient::ReadDefinition(archive, panel, typeId);
    if (result != 0) {
        // The bitmap names are read only when the scroll client's record was read.
        for (QMCString& name : m_BitmapNames) {
            QMCBaseString text;
            ReadTableString(archive, text);
            name = text;
        }
    }
    // The repeat parameters, drag flag and page size are read whatever the base result was. A
    // short record shows up in the one Fail check after all of these reads.
    for (std::int32_t& p : m_RepeatParams) archive.ReadInt32(p);
    std::int16_t dragNotify = 1;
    std::int32_t page = 1;
    archive.ReadInt16(dragNotify).ReadInt32(page);
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "scroll bar %d: its record is cut short", m_Id);
        return 0;
    }
    // Any nonzero stored value becomes 1.
    m_DragNotify = dragNotify != 0 ? 1 : 0;
    m_PageSize = page;
    return result;
}

QMCFlag QMCBasicScrollBar::SetRepeatParameters(std::int32_t p1, std::int32_t p2, std::int32_t p3, std::int32_t p4) {
    // For example, 4, 2, 1, 3 is stored, but 1, 2, 1, 1 is refused because p1 < p2. A refusal
    // leaves the old values in place.
    if (!(p1 >= p2 && p2 >= 1 && p3 >= 1 && p3 <= p4 && p4 <= kMaxRepeatParameter)) return 0;
    m_RepeatParams = {p1, p2, p3, p4};
    return 1;
}

QMCFlag QMCBasicScrollBar::Create() {
    // Checks the values ReadDefinition stored. When they are refused, the bar is not built and its
    // bitmaps are left alone.
    if (SetRepeatParameters(m_RepeatParams[0], m_RepeatParams[1], m_RepeatParams[2], m_RepeatParams[3]) == 0) {
        PW_DEBUG(Pages, "scroll bar %d: repeat parameters %d %d %d %d refused", m_Id, m_RepeatParams[0],
                 m_RepeatParams[1], m_RepeatParams[2], m_RepeatParams[3]);
        return 0;
    }
    Destroy();
    for (std::size_t i = 0; i < m_Bitmaps.size(); ++i) {
        const QMCString& name = m_BitmapNames[i];
        // An empty name leaves its slot null after Destroy, and Layout and Draw both cope with a
        // null bitmap.
        if (name.IsEmpty() != 0) continue;
        // A leading '@' names a bitmap resource, given by the text after the '@'; any other name
        // is loaded as an image.
        if (name.GetData()[0] == '@') m_Bitmaps[i] = LoadBitmapResourceByName(name.From(1).GetData(), 1);
        else LoadImage(m_Bitmaps[i], name, 0, 1);
        if (m_Bitmaps[i].IsNull()) PW_DEBUG(Pages, "scroll bar %d: bitmap \"%s\" not loaded", m_Id, name.GetData());
    }
    // Travel depends on the track and thumb that Layout has just set, so Layout must come first.
    Layout();
    UpdateTravel();
    SetStyleFlags(kStyleOwnCapture);
    return 1;
}

void QMCBasicScrollBar::SetBitmaps(const std::array<QMCDibSection, kBitmapCount>& bitmaps) {
    for (std::size_t i = 0; i < m_Bitmaps.size(); ++i) {
        // The old bitmap is deleted unless it is the very handle being handed over, which would
        // otherwise be freed as it is taken.
        if (!(m_Bitmaps[i] == bitmaps[i])) m_Bitmaps[i].Delete();
        m_Bitmaps[i] = bitmaps[i];
    }
    Layout();
}

void QMCBasicScrollBar::SetBitmap(std::int32_t index, const QMCDibSection& bitmap) {
    // Index 0, the up arrow, is refused along with the out-of-range indexes.
    if (index < 1 || index >= kBitmapCount) return;
    QMCDibSection& slot = m_Bitmaps[static_cast<std::size_t>(index)];
    if (!(slot == bitmap)) slot.Delete();
    slot = bitmap;
    Layout();
}

void QMCBasicScrollBar::SetRect(const QMCRect& rect) {
    // Layout may narrow m_Rect to the bitmaps' width, and the travel must then be measured again.
    QMCScrollClient::SetRect(rect);
    Layout();
    UpdateTravel();
}

void QMCBasicScrollBar::Layout() {
    auto width = [this](std::int32_t i) { return BitmapWidth(m_Bitmaps[static_cast<std::size_t>(i)]); };
    auto height = [this](std::int32_t i) { return BitmapHeight(m_Bitmaps[static_cast<std::size_t>(i)]); };
    auto has = [this](std::int32_t i) { return !m_Bitmaps[static_cast<std::size_t>(i)].IsNull(); };
    // The common width is taken from the first bitmap present among up arrow, down arrow, track
    // and thumb, in that order. Every part and finally the bar itself are fitted to it; with no
    // such bitmap, -1 leaves the widths alone.
    std::int32_t w = -1;
    auto fitWidth = [&w](QMCRect& r) {
        if (w >= 0 && r.Width() != w) r.right = static_cast<std::int16_t>(r.left + w);
    };
    QMCRect& up = Part(kPartUpArrow);
    up = m_Rect;
    if (has(kBitmapUp)) {
        up.bottom = static_cast<std::int16_t>(m_Rect.top + height(kBitmapUp));
        w = width(kBitmapUp);
    } else {
        // Without an up bitmap the up arrow has no height, so the track starts at the bar's top.
        up.bottom = m_Rect.top;
    }
    fitWidth(up);
    QMCRect& down = Part(kPartDownArrow);
    down = m_Rect;
    if (has(kBitmapDown)) {
        down.top = static_cast<std::int16_t>(m_Rect.bottom - height(kBitmapDown));
        if (w < 0) w = width(kBitmapDown);
    } else {
        down.top = m_Rect.bottom;
    }
    fitWidth(down);
    QMCRect& track = Part(kPartTrack);
    track = m_Rect;
    // For example, a bar from 0 to 100 with 12-pixel arrows gets a track from 12 to 88.
    track.top = up.bottom;
    track.bottom = down.top;
    if (has(kBitmapTrack) && w < 0) w = width(kBitmapTrack);
    fitWidth(track);
    QMCRect& thumb = Part(kPartThumb);
    // The thumb starts at the top of the track; SetPosition moves it later.
    thumb = track;
    if (has(kBitmapThumb)) {
        thumb.bottom = static_cast<std::int16_t>(thumb.top + height(kBitmapThumb));
        if (w < 0) w = width(kBitmapThumb);
    } else {
        // Without a thumb bitmap, the thumb is square, as tall as the track is wide.
        thumb.bottom = static_cast<std::int16_t>(thumb.top + track.Width());
    }
    fitWidth(thumb);
    QMCRect& upper = Part(kPartUpperTrack);
    // The upper track is empty until the thumb leaves the top, and the two halves follow the
    // thumb's edges from then on.
    upper = track;
    upper.bottom = thumb.top;
    QMCRect& lower = Part(kPartLowerTrack);
    lower = track;
    lower.top = thumb.bottom;
    // The lower track is no wider than the pressed down arrow's bitmap; a
    // bar without that bitmap keeps the track's width, so that the track
    // below the thumb still takes a press.
    if (w >= 0 && has(kBitmapDownPressed) && lower.Width() > width(kBitmapDownPressed)) {
        lower.right = static_cast<std::int16_t>(lower.left + width(kBitmapDownPressed));
    }
    // The bar's own rectangle is fitted last, after the parts were cut from its original height.
    if (w >= 0 && m_Rect.Width() != w) m_Rect.right = static_cast<std::int16_t>(m_Rect.left + w);
}

void QMCBasicScrollBar::UpdateTravel() {
    const QMCRect& track = GetPart(kPartTrack);
    const QMCRect& thumb = GetPart(kPartThumb);
    // For example, a track 76 high with a 16-pixel thumb gives 76 + 1 - 16 = 61.
    m_Travel = (track.bottom - track.top + 1) - (thumb.bottom - thumb.top);
    // A zero in either value sets both to 1, overwriting the range that SetRange stored.
    if (m_Travel == 0 || m_Range == 0) {
        m_Travel = 1;
        m_Range = 1;
    }
}

QMCFlag QMCBasicScrollBar::SetRange(std::int32_t minimum, std::int32_t maximum) {
    QMCScrollClient::SetRange(minimum, maximum);
    UpdateTravel();
    return 1;
}

QMCFlag QMCBasicScrollBar::SetPageSize(std::int32_t page) {
    if (page < 1) return 0;
    // For example, a page of 50 over a range of 20 is stored as 20.
    m_PageSize = std::min(page, m_Range);
    return 1;
}

void QMCBasicScrollBar::SetScrollParameters(std::int32_t minimum, std::int32_t maximum, std::int32_t page) {
    SetRange(minimum, maximum);
    SetPageSize(page);
    // Nothing here enables the bar again when the maximum is larger; Enable does that.
    if (maximum < 1) Disable();
}

QMCDisplayObject* QMCBasicScrollBar::SetNotifyTarget(QMCDisplayObject* target) {
    // Returning the old target lets a caller restore it; passing null is how a target takes itself
    // off.
    QMCDisplayObject* previous = m_NotifyTarget;
    m_NotifyTarget = target;
    return previous;
}

void QMCBasicScrollBar::Notify(std::int32_t code) {
    if (m_NotifyTarget != nullptr) m_NotifyTarget->OnObjectMessage(code, 0, 0, 0);
}

QMCFlag QMCBasicScrollBar::SetPosition(std::int32_t position) {
    // The clamped position is stored and announced even on a disabled bar, but the thumb only
    // moves on an enabled one.
    m_Position = Clamped(position);
    // During a drag this notice is held back. OnMouseMove sends it when the drag-notify flag is
    // set, and OnClick sends it when the drag ends.
    if (m_Dragging == 0) Notify(kGroupScrollPosition);
    if (m_Enabled == 0) return 1;
    QMCRect& thumb = Part(kPartThumb);
    const std::int32_t height = thumb.Height();
    // The thumb's offset is the position's distance from the range's
    // minimum, scaled to the travel and kept on the track. Scaled from the
    // position itself, a range that does not start at 0 put the thumb far
    // off its track, and a large position overflowed the sum (mends).
    const std::int32_t offset =
        std::clamp(ValueToPixels(std::int64_t(m_Position) - m_Min), 0, std::max<std::int32_t>(m_Travel, 0));
    thumb.top = static_cast<std::int16_t>(GetPart(kPartTrack).top + offset);
    // The thumb keeps its height, and the two track halves are cut again at its new edges.
    thumb.bottom = static_cast<std::int16_t>(thumb.top + height);
    Part(kPartUpperTrack).bottom = thumb.top;
    Part(kPartLowerTrack).top = thumb.bottom;
    // The whole track is marked for redrawing, because both halves and the thumb may have changed.
    m_Dirty.Union(GetPart(kPartTrack));
    return OnPositionChanged();
}

QMCFlag QMCBasicScrollBar::OnPositionChanged() {
    if (m_Panel == nullptr) return 0;
    // Only the marked area is redrawn, or the whole bar when nothing is marked. Draw empties the
    // mark afterwards.
    const QMCRect area = m_Dirty.IsEmpty() != 0 ? m_Rect : m_Dirty;
    return m_Panel->Draw(nullptr, &area, 1);
}

void QMCBasicScrollBar::Disable() {
    // The press ends before the flag drops, so no timer or capture outlives the enabled state.
    EndPress();
    m_Enabled = 0;
}

void QMCBasicScrollBar::EndPress() {
    // The capture is released only if this bar holds it.
    if (HasCapture() != 0) QMCFramePages::ReleaseCaptureObject();
    if (m_Repeating != 0) {
        StopObjectTimer(this);
        m_Repeating = 0;
    }
    // m_PressedPart is kept, so that OnClick can still redraw the released part in its normal
    // look.
    m_Dragging = 0;
}

// ---- the mouse -------------------------------------------------------------------------------

std::int32_t QMCBasicScrollBar::PartAt(const QMCPoint& point) const {
    // Parts are tested top to bottom by y alone; the whole track never answers, only its halves.
    if (m_Rect.PtInRect(point) == 0) return -1;
    // A point below the track's bottom but inside the bar falls through to the down arrow.
    if (point.y < GetPart(kPartUpArrow).bottom) return kPartUpArrow;
    if (point.y < GetPart(kPartThumb).top) return kPartUpperTrack;
    if (point.y < GetPart(kPartThumb).bottom) return kPartThumb;
    if (point.y < GetPart(kPartTrack).bottom) return kPartLowerTrack;
    return kPartDownArrow;
}

QMCFlag QMCBasicScrollBar::OnMouseDown(const QMCPoint& point) {
    // A disabled bar swallows the press without acting on it, while a press off the bar returns 0.
    if (m_Enabled == 0) return 1;
    const std::int32_t part = PartAt(point);
    if (part < 0) return 0;
    const std::int32_t page = m_PageSize;
    const std::int32_t line = m_RepeatParams[2];
    switch (part) {
        // A press on the thumb leaves the step unchanged.
        case kPartUpArrow: m_Step = -line; break;
        case kPartUpperTrack: m_Step = -page; break;
        case kPartLowerTrack: m_Step = page; break;
        case kPartDownArrow: m_Step = line; break;
        default: break;
    }
    m_PressedPart = part;
    if (part == kPartThumb) {
        if (m_Dragging == 0 && m_Panel != nullptr) {
            // The thumb only gets the capture and its dragged look; the position changes later, in
            // OnMouseMove.
            m_Panel->SetCaptureObject(this);
            m_Dragging = 1;
            m_Dirty.Union(GetPart(kPartThumb));
            OnPositionChanged();
        }
        return 1;
    }
    if (m_Panel != nullptr) m_Panel->SetCaptureObject(this);
    m_Dirty.Union(GetPart(part));
    if (m_Repeating == 0) {
        // The first repeat comes on the third tick (about 300 ms at a 100 ms period), and the step
        // may grow every tenth tick after that.
        m_AccelCountdown = 10;
        m_TickCountdown = 3;
        m_Repeating = StartObjectTimer(this, kRepeatPeriodMs);
        // Without a timer, m_Repeating stays 0. The pressed look then never shows, and
        // HandleMessage ignores ticks.
        if (m_Repeating == 0) PW_DEBUG(Pages, "scroll bar %d: no timer for the repeat", m_Id);
    }
    OnPositionChanged();
    switch (part) {
        case kPartUpArrow:
            // The partner takes the same step by its own method, not this bar's new position.
            LineUp();
            if (m_Partner != nullptr) m_Partner->LineUp();
            break;
        case kPartDownArrow:
            LineDown();
            if (m_Partner != nullptr) m_Partner->LineDown();
            break;
        case kPartUpperTrack:
            PageUp();
            if (m_Partner != nullptr) m_Partner->PageUp();
            break;
        // Only the lower track reaches here, because the thumb returned above.
        default:
            PageDown();
            if (m_Partner != nullptr) m_Partner->PageDown();
            break;
    }
    return 1;
}

void QMCBasicScrollBar::HandleMessage(const QMCWindowMessage&) {
    if (m_Repeating == 0) return;
    // After the first step, the countdown is set to 1 below, so every later tick steps.
    if (--m_TickCountdown > 0) return;
    if (m_RepeatParams[3] > 1 && --m_AccelCountdown <= 0) {
        m_AccelCountdown = 10;
        // The step grows by 7/4 and is rounded away from zero: 1 becomes 2, 3 becomes 5, and -3
        // becomes -5. It is then held within ±4095.
        const std::int32_t grown = m_Step > 0 ? (7 * m_Step + 1) / 4 : (7 * m_Step - 1) / 4;
        m_Step = std::clamp(grown, -kMaxStep, kMaxStep);
    }
    m_TickCountdown = 1;
    QMCPoint mouse;
    if (m_Panel != nullptr) m_Panel->GetMousePoint(mouse);
    // The track halves follow the thumb, so a paged repeat stops once the thumb has moved under
    // the pointer.
    const bool onPart = m_PressedPart >= 0 && m_PressedPart < kPartCount && GetPart(m_PressedPart).PtInRect(mouse) != 0;
    if (onPart && m_Panel != nullptr) {
        SetPosition(m_Position + m_Step);
        // Unlike a press, a repeat gives the partner this bar's resulting position.
        if (m_Partner != nullptr) m_Partner->SetPosition(m_Position);
        return;
    }
    // Leaving the pressed part ends the repeat for good.
    OnClick(mouse, 0);
}

QMCFlag QMCBasicScrollBar::OnClick(const QMCPoint&, std::int32_t) {
    if (m_Enabled == 0) {
        EndPress();
        SetCursorByName(kArrowCursor);
        return 1;
    }
    // Read before EndPress clears it, so that a finished drag can send the position notice it
    // withheld.
    const QMCFlag dragged = m_Dragging;
    EndPress();
    if (dragged != 0) Notify(kGroupScrollPosition);
    if (m_PressedPart >= 0 && m_PressedPart < kPartCount) {
        // Redraws the released part, which now takes its normal bitmap since the timer and drag
        // have ended.
        m_Dirty.Union(GetPart(m_PressedPart));
        OnPositionChanged();
    }
    return 1;
}

QMCFlag QMCBasicScrollBar::OnMouseMove(const QMCPoint& point) {
    if (m_Enabled == 0 || m_Visible == 0) {
        SetCursorByName(kArrowCursor);
        return 1;
    }
    // The arrow cursor is used while the disabled state flag is set; otherwise the object's own
    // cursor name.
    SetCursorByName(TestStateFlags(kStateDisabled) != 0 ? kArrowCursor : m_Cursor.GetData());
    if (m_Dragging != 0) {
        // The offset centres the thumb on the pointer. It is added to the range's minimum and held
        // within 32 bits, and SetPosition then clamps it to the range.
        const std::int32_t offset = (point.y - GetPart(kPartTrack).top) - GetPart(kPartThumb).Height() / 2;
        // From the range's minimum, as the thumb is placed.
        const std::int32_t value = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(std::int64_t(m_Min) + PixelsToValue(offset), INT32_MIN, INT32_MAX));
        SetPosition(value);
        if (m_DragNotify != 0) Notify(kGroupScrollPosition);
        if (m_Partner != nullptr) m_Partner->SetPosition(value);
    }
    // Returns 1 only while dragging, which claims the move.
    return m_Dragging;
}

// ---- drawing ---------------------------------------------------------------------------------

QMCDibSection QMCBasicScrollBar::GetPartBitmap(std::int32_t part) const {
    auto pick = [this](bool pressed, std::int32_t alternative, std::int32_t normal) {
        const QMCDibSection& other = GetBitmap(alternative);
        // The pressed look is used only when that bitmap exists; otherwise the normal one is
        // drawn.
        return pressed && !other.IsNull() ? other : GetBitmap(normal);
    };
    const bool repeating = m_Repeating != 0;
    switch (part) {
        case kPartUpArrow: return pick(repeating && m_PressedPart == kPartUpArrow, kBitmapUpPressed, kBitmapUp);
        case kPartDownArrow: return pick(repeating && m_PressedPart == kPartDownArrow, kBitmapDownPressed, kBitmapDown);
        case kPartThumb: return pick(m_Dragging != 0, kBitmapThumbDragged, kBitmapThumb);
        case kPartUpperTrack:
        // Each track half shows its pressed look only while it is the part being repeated.
        case kPartLowerTrack: return pick(repeating && m_PressedPart == part, kBitmapTrackPressed, kBitmapTrack);
        default: return QMCDibSection();
    }
}

QMCFlag QMCBasicScrollBar::TileVertically(QMCCanvas* canvas, const QMCRect& rect, const QMCDibSection& bitmap) {
    const std::int32_t h = BitmapHeight(bitmap);
    // A bitmap with no size draws nothing and still counts as success.
    if (h <= 0 || BitmapWidth(bitmap) <= 0) return 1;
    QMCFlag result = 1;
    for (std::int32_t y = rect.top; y < rect.bottom; y += h) {
        // The last copy is cut at the bottom. For example, h = 10 over 12..35 draws 12–22, 22–32
        // and 32–35.
        const QMCRect piece(rect.left, y, rect.right, std::min<std::int32_t>(y + h, rect.bottom));
        // A failed piece makes the result 0, but the rest are still drawn.
        if (DrawDibSectionFrom(canvas, piece, bitmap, QMCPoint(0, 0), 0) == 0) result = 0;
    }
    return result;
}

QMCFlag QMCBasicScrollBar::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_Visible == 0) return 0;
    const QMCRect area = clip != nullptr ? *clip : m_Rect;
    // The thumb is drawn between the two track halves; the whole track part itself is never drawn.
    constexpr std::int32_t order[] = {kPartUpArrow, kPartUpperTrack, kPartThumb, kPartLowerTrack, kPartDownArrow};
    for (std::int32_t part : order) {
        const QMCDibSection bitmap = GetPartBitmap(part);
        const QMCRect& rect = GetPart(part);
        if (bitmap.IsNull() || rect.Intersects(area) == 0 || rect.IsEmpty() != 0) continue;
        if (part == kPartUpperTrack || part == kPartLowerTrack) TileVertically(canvas, rect, bitmap);
        else DrawDibSectionFrom(canvas, rect, bitmap, QMCPoint(0, 0), 0);
    }
    // Emptying the mark makes the next OnPositionChanged without a new mark redraw the whole bar.
    m_Dirty.SetEmpty();
    return 1;
}

// ---- registration ----------------------------------------------------------------------------

void RegisterScrollDisplayObjects() {
    // With nothrow, a failed allocation gives the factory null instead of throwing.
    RegisterDisplayObjectClass(KwObj::ScrollBar, []() -> QMCDisplayObject* { return new (std::nothrow) QMCScrollBar(); });
}
