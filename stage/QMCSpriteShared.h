// What the sprite's source files share: the timing limits and the small
// sums of stepping, dragging and collisions.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "stage/QMCSprite.h"

inline constexpr std::int32_t kMinFrameMs = 25;
inline constexpr std::int32_t kMaxFramesPerSecond = 40;

inline std::int32_t Magnitude(std::int32_t v) { return v < 0 ? -v : v; }

// Whether now has reached the tick (32-bit wrap-around safe).
inline bool Reached(std::uint32_t now, std::uint32_t tick) { return static_cast<std::int32_t>(now - tick) >= 0; }

// The sides a wanted point lies beyond the point it was held at.
inline std::int32_t SidesBetween(const QMCPoint& wanted, const QMCPoint& held) {
    std::int32_t sides = 0;
    if (wanted.x < held.x) sides |= kSideLeft;
    if (wanted.x > held.x) sides |= kSideRight;
    if (wanted.y < held.y) sides |= kSideTop;
    if (wanted.y > held.y) sides |= kSideBottom;
    return sides;
}
