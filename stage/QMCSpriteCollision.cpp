// Sprite collisions: who may collide and how a hit turns the sprites.
#include "stage/QMCSprite.h"

#include "platform/clock.h"
#include "stage/QMCSpriteShared.h"

// ---------------------------------------------------------------------------
// Collisions

QMCFlag QMCSprite::CanCollide(QMCSprite* other) {
    // When Hit 1 on either sprite keeps it out of collisions, and a null or self partner is
    // refused before the partner is read.
    if (other == nullptr || other == this || m_WhenHit == 1) return 0;
    if (other->m_WhenHit == 1) return 0;
    if (other->GetZOrder() != GetZOrder()) return 0;
    // Shared edges count as overlap, so sprites that only touch side by side already collide.
    return m_Rect.Intersects(other->m_Rect);
}

QMCFlag QMCSprite::OnCollision(QMCSprite* other) {
    if (other == nullptr) return 0;
    // a: this sprite may have its speed turned (active and not being dragged). b: the other may
    // too, which also needs it enabled; only then is its speed read.
    const bool a = (m_RunState & kSpriteActive) != 0 && (m_RunState & kSpriteCaptured) == 0;
    const bool b = other->HasRunState(kSpriteActive | kSpriteEnabled) && (other->m_RunState & kSpriteCaptured) == 0;
    std::int32_t sx = 0;
    std::int32_t sy = 0;
    if (b) other->GetSpeed(sx, sy);
    const std::uint32_t now = plat::GetTickCount();
    const QMCRect& me = m_Rect;
    const QMCRect& it = other->m_Rect;
    std::int32_t side = 0;
    std::int32_t depth = 0;
    // Left is chosen when the other reaches in from the left, with depth as the horizontal
    // overlap. A vertical side replaces it only when its overlap is smaller than depth, e.g. x me
    // 10..30, it 0..15 gives Left with depth 5, and y me 0..20, it 18..40 gives 2 < 5, so Bottom
    // wins; with no horizontal side depth stays 0 and side stays 0.
    if (me.left <= it.right && it.left < me.left) {
        side = kSideLeft;
        depth = it.right - me.left;
    } else if (me.right >= it.left && me.left < it.left) {
        side = kSideRight;
        depth = me.right - it.left;
    }
    if (me.top <= it.bottom && it.top < me.top && depth > it.bottom - me.top) {
        side = kSideTop;
    } else if (me.bottom >= it.top && me.top < it.top && depth > me.bottom - it.top) {
        side = kSideBottom;
    }
    // This sprite turns away from the side it was hit on; the other turns
    // back when it was heading into this one.
    auto turn = [&](bool xAxis, std::int32_t away) {
        const std::int32_t given = xAxis ? sx : sy;
        if (a) {
            std::int32_t& mine = xAxis ? m_SpeedX : m_SpeedY;
            // away is +1 or -1, so the speed keeps its Magnitude but points away, and that axis's
            // move time restarts at now.
            mine = away * Magnitude(mine);
            (xAxis ? m_LastMoveX : m_LastMoveY) = now;
        }
        // The other reverses only when its speed has the sign of away, i.e. it was moving toward
        // this sprite; a zero speed stays.
        if (b && given != 0 && (given > 0) == (away > 0)) (xAxis ? other->m_SpeedX : other->m_SpeedY) = -given;
    };
    switch (side) {
        case kSideLeft: turn(true, 1); break;
        case kSideRight: turn(true, -1); break;
        case kSideTop: turn(false, 1); break;
        case kSideBottom: turn(false, -1); break;
        default: break;
    }
    // The event fires even for side 0, with the side as argument and the other sprite.
    RaiseEvent(kSpriteEvtCollision, side, other);
    return 1;
}
