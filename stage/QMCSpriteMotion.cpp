// Sprite motion: stepping along the paths, the boundary, dragging and
// throwing.
#include "stage/QMCSprite.h"

#include "platform/clock.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCSpriteShared.h"

// ---------------------------------------------------------------------------
// Stepping and moving

std::int32_t QMCSprite::GetPathInterval() const {
    // The interval is the time in ms the faster axis takes to move one pixel, so no step is
    // wasted: at 40 px/s it is 1000 / 40 = 25 ms. Above 1000 px/s the division gives 0, and an
    // axis at rest gives 1, which wins the minimum; in both cases the floor of kMinFrameMs
    // decides.
    const std::int32_t ix = m_SpeedX != 0 ? Magnitude(1000 / m_SpeedX) : 1;
    const std::int32_t iy = m_SpeedY != 0 ? Magnitude(1000 / m_SpeedY) : 1;
    std::int32_t interval = ix < iy ? ix : iy;
    if (interval < kMinFrameMs) interval = kMinFrameMs;
    return interval;
}

// Returns 1 when the frame or the position changed, and 0 when the sprite is not live, its frame
// run ended, or a move stopped its run.
QMCFlag QMCSprite::Step(std::uint32_t now) {
    if (!IsLive()) return 0;
    QMCFlag changed = 0;
    if ((m_Options & kSpriteFramed) != 0 && m_MsPerFrame != 0 && Reached(now, m_NextFrameTime)) {
        // When NextFrame gives 0 the run is over. The sprite repaints and ends without raising the
        // time event.
        if (NextFrame() == 0) {
            RepaintSelf();
            EndRun();
            return 0;
        }
        m_NextFrameTime = now + static_cast<std::uint32_t>(m_MsPerFrame);
        changed = 1;
    }
    if ((m_Options & kSpritePathed) != 0 && m_PathType == 1 && Reached(now, m_NextStepTime)) {
        // A zero time means no move has been timed yet, so the first step measures from now and
        // moves nothing.
        if (m_LastMoveX == 0) m_LastMoveX = now;
        if (m_LastMoveY == 0) m_LastMoveY = now;
        // The distance is the elapsed ms times the speed, divided by 1000 and truncated. Each
        // axis's time advances only when that axis moved, so a slow speed builds up: at 20 px/s,
        // 25 ms gives 0 and the clock is kept, and 50 ms then gives 1.
        const std::int64_t dx = static_cast<std::int64_t>(now - m_LastMoveX) * m_SpeedX / 1000;
        const std::int64_t dy = static_cast<std::int64_t>(now - m_LastMoveY) * m_SpeedY / 1000;
        if (!(dx == 1 && dy == 1)) {
            SetPosition(m_X + static_cast<std::int32_t>(dx), m_Y + static_cast<std::int32_t>(dy), 1);
            if (dx != 0) m_LastMoveX = now;
            if (dy != 0) m_LastMoveY = now;
            m_NextStepTime = now + static_cast<std::uint32_t>(GetPathInterval());
            // SetPosition can stop the sprite (boundary action 4); the step then reports no change
            // and raises no time event.
            if ((m_RunState & kSpriteRunning) == 0) return 0;
            changed = 1;
        }
    }
    // Every live step that gets here raises the time event, whether or not it moved.
    RaiseEvent(kSpriteEvtTime);
    return changed;
}

// Each axis is tested left or top first, so a sprite wider than its boundary ends at the left
// edge, not the right.
void QMCSprite::ClampInto(std::int32_t& nx, std::int32_t& ny, std::int32_t width, std::int32_t height) const {
    if (nx < m_Boundary.left) nx = m_Boundary.left;
    else if (nx + width > m_Boundary.right) nx = m_Boundary.right - width;
    if (ny < m_Boundary.top) ny = m_Boundary.top;
    else if (ny + height > m_Boundary.bottom) ny = m_Boundary.bottom - height;
}

void QMCSprite::SetPosition(std::int32_t x, std::int32_t y, QMCFlag runEvents) {
    if (!IsLive()) return;
    const QMCRect oldRect = m_Rect;
    m_X = x;
    m_Y = y;
    PlaceRect();
    const QMCRect placed = m_Rect;
    const std::int32_t width = placed.Width();
    const std::int32_t height = placed.Height();
    std::int32_t nx = placed.left;
    std::int32_t ny = placed.top;
    // The asked corner is kept so that action 2 can tell which axes ClampInto moved and reverse
    // only those speeds.
    const std::int32_t askedX = nx;
    const std::int32_t askedY = ny;
    // No overlap at all: the sprite is wholly outside its boundary, and m_AtBoundary chooses what
    // happens.
    if (placed.Intersects(m_Boundary) == 0) {
        switch (m_AtBoundary) {
            case 4:
                Stop();
                // The picture left behind must go from the screen too.
                Report(kReportOld, &oldRect, nullptr);
                return;
            case 5:
                // Only a pathed, moving sprite that is not being dragged wraps to the other side.
                if ((m_Options & kSpritePathed) != 0 && (m_RunState & kSpriteCaptured) == 0 &&
                    (m_SpeedX != 0 || m_SpeedY != 0)) {
                    // A wrap leaves 2 px showing at the opposite edge. With the boundary at 0..640
                    // and width 32, a corner at 650 becomes 0 + 2 - 32 = -30.
                    if (nx > m_Boundary.right) nx = m_Boundary.left + 2 - width;
                    else if (nx + width < m_Boundary.left) nx = m_Boundary.right - 2;
                    if (ny > m_Boundary.bottom) ny = m_Boundary.top + 2 - height;
                    else if (ny + height < m_Boundary.top) ny = m_Boundary.bottom - 2;
                }
                break;
            case 2:
            case 3:
                // Actions 2 and 3 both pull the sprite back inside; only 2 also reverses the speed
                // on each axis that was clamped.
                ClampInto(nx, ny, width, height);
                if (m_AtBoundary == 2) {
                    if (nx != askedX) m_SpeedX = -m_SpeedX;
                    if (ny != askedY) m_SpeedY = -m_SpeedY;
                }
                break;
            default: break;
        }
    } else if ((m_RunState & kSpriteCaptured) != 0) {
        // While dragging, ConstrainDrag has already kept the sprite in bounds and recorded the
        // sides it hit, so only the event is raised.
        if (m_HitSides != 0) RaiseEvent(kSpriteEvtBoundary, m_HitSides);
    } else if (m_PolyBoundary == nullptr || (m_HotPoint.x == -1 && m_HotPoint.y == -1)) {
        // Only one side is reported, the first of left, top, right, bottom that the rectangle
        // crosses.
        std::int32_t side = 0;
        if (nx < m_Boundary.left) side = kSideLeft;
        else if (ny < m_Boundary.top) side = kSideTop;
        else if (nx + width > m_Boundary.right) side = kSideRight;
        else if (ny + height > m_Boundary.bottom) side = kSideBottom;
        if (side != 0) {
            RaiseEvent(kSpriteEvtBoundary, side);
            if (m_AtBoundary == 2 || m_AtBoundary == 3) {
                const bool bounce = m_AtBoundary == 2;
                switch (side) {
                    case kSideLeft:
                        nx = m_Boundary.left;
                        if (bounce) m_SpeedX = -m_SpeedX;
                        break;
                    case kSideTop:
                        ny = m_Boundary.top;
                        if (bounce) m_SpeedY = -m_SpeedY;
                        break;
                    case kSideRight:
                        nx = m_Boundary.right - width;
                        if (bounce) m_SpeedX = -m_SpeedX;
                        break;
                    default:
                        ny = m_Boundary.bottom - height;
                        if (bounce) m_SpeedY = -m_SpeedY;
                        break;
                }
            }
        }
    } else if (m_AtBoundary == 2 || m_AtBoundary == 3) {
        // With a polygon, only the hot point must stay inside. It is followed from where it was in
        // the old rectangle.
        const QMCPoint from(oldRect.left + m_HotPoint.x, oldRect.top + m_HotPoint.y);
        const QMCPoint wanted(nx + m_HotPoint.x, ny + m_HotPoint.y);
        if (m_PolyBoundary->Contains(wanted) == 0) {
            // The point FindEdge returns replaces the hot point, and the sides between the wanted
            // point and that point choose which speeds reverse.
            const QMCPoint held = m_PolyBoundary->FindEdge(wanted, from);
            const std::int32_t sides = SidesBetween(wanted, held);
            nx = held.x - m_HotPoint.x;
            ny = held.y - m_HotPoint.y;
            if (m_AtBoundary == 2) {
                if ((sides & (kSideLeft | kSideRight)) != 0) m_SpeedX = -m_SpeedX;
                if ((sides & (kSideTop | kSideBottom)) != 0) m_SpeedY = -m_SpeedY;
            }
            RaiseEvent(kSpriteEvtBoundary, sides);
        }
    }
    // With anchor bit 4 the x position is measured from the right edge: a corner at 100 with width
    // 32 gives m_X = 132. Bit 8 does the same for y with the height.
    m_X = nx + ((m_Anchor & 4) != 0 ? width : 0);
    m_Y = ny + ((m_Anchor & 8) != 0 ? height : 0);
    PlaceRect();
    if (runEvents != 0) {
        RaiseEvent(kSpriteEvtEnterRegion);
        RaiseEvent(kSpriteEvtExitRegion);
    }
    const QMCRect newRect = m_Rect;
    // Both rectangles are reported, so the old place is erased and the new one drawn.
    Report(kReportBoth, &oldRect, &newRect);
}


// ---------------------------------------------------------------------------
// Mouse

void QMCSprite::ConstrainDrag(QMCPoint& point) {
    // Taking the grab offset from the mouse gives the sprite's anchor position. With a hot point,
    // that point is what gets constrained.
    QMCPoint p(point.x - m_GrabOffset.x, point.y - m_GrabOffset.y);
    const bool hasHot = !(m_HotPoint.x == -1 && m_HotPoint.y == -1);
    auto clamp = [this](QMCPoint& at, std::int32_t width, std::int32_t height, std::int32_t grabX,
                        std::int32_t grabY) {
        // Two tests an axis on the wanted place, the right or bottom edge
        // last: a sprite larger than its boundary ends against that edge.
        const std::int32_t wantX = at.x - grabX;
        const std::int32_t wantY = at.y - grabY;
        // The x sides assign m_HitSides while the y sides OR into it, so this call's sides replace
        // whatever was left there. Example: left 0, grab 10, mouse at 5 gives want -5, and the
        // mouse is held at 10 so the sprite's left lies on 0.
        if (wantX < m_Boundary.left) {
            at.x = static_cast<std::int16_t>(m_Boundary.left + grabX);
            m_HitSides = kSideLeft;
        }
        if (wantX + width > m_Boundary.right) {
            at.x = static_cast<std::int16_t>(grabX + m_Boundary.right - width);
            m_HitSides = kSideRight;
        }
        if (wantY < m_Boundary.top) {
            at.y = static_cast<std::int16_t>(m_Boundary.top + grabY);
            m_HitSides |= kSideTop;
        }
        if (wantY + height > m_Boundary.bottom) {
            at.y = static_cast<std::int16_t>(grabY + m_Boundary.bottom - height);
            m_HitSides |= kSideBottom;
        }
    };
    if (!hasHot) {
        // Without a hot point the whole rectangle is kept inside, and the mouse point itself is
        // moved.
        clamp(point, m_Rect.Width(), m_Rect.Height(), m_GrabOffset.x, m_GrabOffset.y);
        return;
    }
    p = QMCPoint(p.x + m_HotPoint.x, p.y + m_HotPoint.y);
    if (m_PolyBoundary != nullptr) {
        // Each position inside the polygon is remembered, so an outside point can be pulled back
        // along the line from the last good one.
        if (m_PolyBoundary->Contains(p) != 0) {
            m_LastDragPoint = p;
            return;
        }
        const QMCPoint held = m_PolyBoundary->FindEdge(p, m_LastDragPoint);
        m_HitSides = SidesBetween(p, held);
        m_LastDragPoint = held;
        point = QMCPoint(held.x + m_GrabOffset.x - m_HotPoint.x, held.y + m_GrabOffset.y - m_HotPoint.y);
        return;
    }
    if (m_Boundary.PtInRect(p) != 0) {
        m_LastDragPoint = p;
        return;
    }
    // The hot point is clamped as a zero-sized rectangle, then shifted back into mouse coordinates
    // by the hot point and grab offset.
    clamp(p, 0, 0, 0, 0);
    m_LastDragPoint = p;
    point = QMCPoint(p.x + m_GrabOffset.x - m_HotPoint.x, p.y + m_GrabOffset.y - m_HotPoint.y);
}

QMCFlag QMCSprite::OnMouseDown(const QMCPoint& point) {
    if (!HasRunState(kSpriteActive | kSpriteRunning)) return 0;
    if ((m_Options & kSpriteDraggable) != 0) {
        m_PrevMousePoint = point;
        // The press point is kept for the throw speed worked out at release.
        m_LastDragPoint = point;
        SetRunState(kSpriteCaptured, 1);
        m_GrabOffset = QMCPoint(point.x - m_X, point.y - m_Y);
        // The last drag point starts where ConstrainDrag's test point will be: the anchor, plus
        // the hot point when there is one.
        m_LastDragPoint = QMCPoint(point.x - m_GrabOffset.x, point.y - m_GrabOffset.y);
        if (!(m_HotPoint.x == -1 && m_HotPoint.y == -1)) {
            m_LastDragPoint = QMCPoint(m_LastDragPoint.x + m_HotPoint.x, m_LastDragPoint.y + m_HotPoint.y);
        }
    }
    // The button-down event is raised even for a sprite that cannot be dragged.
    RaiseEvent(kSpriteEvtButtonDown);
    return 1;
}

QMCFlag QMCSprite::OnMouseMove(const QMCPoint& point) {
    if (!HasRunState(kSpriteActive | kSpriteRunning)) return 1;
    if ((m_RunState & kSpriteCaptured) != 0) {
        QMCPoint at = point;
        ConstrainDrag(at);
        const QMCRect before = m_Rect;
        SetPosition(at.x - m_GrabOffset.x, at.y - m_GrabOffset.y, 1);
        // The sides are cleared after the move, so SetPosition's boundary event saw only the sides
        // of this move.
        m_HitSides = 0;
        RaiseEvent(kSpriteEvtMouseMove);
        // If placing the sprite changed its size, the grab moves to the new centre and the sprite
        // is placed again around the mouse.
        if (before.Width() != m_Rect.Width() || before.Height() != m_Rect.Height()) {
            m_GrabOffset = QMCPoint(m_Rect.Width() / 2, m_Rect.Height() / 2);
            SetPosition(at.x - m_GrabOffset.x, at.y - m_GrabOffset.y, 1);
        }
        // Stepping with the current time keeps frames and the path running during a drag, and the
        // panel repaints at once.
        Step(plat::GetTickCount());
        RepaintPanelNow();
    }
    QMCDisplayObject::OnMouseMove(point);
    return 1;
}

QMCFlag QMCSprite::OnClick(const QMCPoint& point, std::int32_t flags) {
    if (!HasRunState(kSpriteActive | kSpriteRunning)) return 0;
    if ((m_RunState & kSpriteCaptured) != 0) {
        SetRunState(kSpriteCaptured, 0);
        RaiseEvent(kSpriteEvtButtonUp);
        if ((m_Options & (kSpritePathed | kSpriteThrow)) == (kSpritePathed | kSpriteThrow)) {
            // The throw speed is the release point minus the press point, in pixels per second for
            // Step: pressed at x 100 and released at 160 gives 60 px/s.
            m_SpeedX = point.x - m_PrevMousePoint.x;
            m_SpeedY = point.y - m_PrevMousePoint.y;
            // The path's last-move times did not advance while the sprite
            // was held still (a step that moves nothing keeps them), so the
            // first step would move it for the whole hold at the new speed:
            // a jump. The throw is timed from the release instead.
            const std::uint32_t now = plat::GetTickCount();
            m_LastMoveX = now;
            m_LastMoveY = now;
            m_NextStepTime = now;
        }
        return 1;
    }
    // Without a capture, the button-up scripts come first; the base class handles the click only
    // when no script took it.
    if (m_Scripts.Dispatch(kSpriteEvtButtonUp, this, 0, nullptr) == 0) return QMCDisplayObject::OnClick(point, flags);
    return 1;
}

QMCFlag QMCSprite::OnRollOn() {
    RaiseEvent(kSpriteEvtRollOn);
    return 1;
}

QMCFlag QMCSprite::OnRollOff() {
    RaiseEvent(kSpriteEvtRollOff);
    return 1;
}
