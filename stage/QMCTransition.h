// Page transitions: the keyword table that CHANGEPAGE names its transition
// by, and the step rules of the panel transition player
// (QMCPanel::PlayTransition, QMCPanelTransition.cpp).
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "platform/win_types.h"

// Effect codes.
enum : std::int32_t {
    kEffectNone = 0,
    kEffectZoom = 1,
    kEffectWipeUp = 2,
    kEffectWipeDown = 3,
    kEffectWipeLeft = 4,
    kEffectWipeRight = 5,
    kEffectSlideDown = 6,
    kEffectSlideUp = 7,
    kEffectSlideRight = 8,
    kEffectSlideLeft = 9,
    kEffectDissolve = 10,
    kEffectDissolve2 = 11,
    kEffectCloseToWhite = 12,
    kEffectPushUp = 13,
    kEffectWipeDownSlow = 14,
    kEffectFadeWhite = 15,
    kEffectFadeBlack = 16,
    kEffectSoundOnly = 18,
    kEffectBarnDoor = 19,
    kTransitionTableEnd = 100,
};

// The number of keyword entries ("none" ... "@nspgtn1s").
constexpr std::int32_t kTransitionKeywordCount = 12;
// The keyword at an index (null outside the table).
const char* TransitionKeywordAt(std::int32_t index);
// The effect code at an index; 0 for a negative index or past the table.
std::int32_t TransitionValueAt(std::int32_t index);
// Index of the first keyword equal to the name, case ignored, a keyword's
// leading '@' skipped; -1 when none.
std::int32_t FindTransition(const QMCBaseString& name);
std::int32_t FindTransition(const char* name);
// Index of the first entry with the code; -1 when none.
std::int32_t TransitionIndexOf(std::int32_t code);
std::int32_t TransitionValueOfName(const QMCBaseString& name);
void SetPendingTransition(std::int32_t value);

// Band size of the wipes: vertical height / ((n * 460) / height),
// horizontal width / ((n * 640) / width); at least 1. A size too large for
// the quotient (the divisor would be 0) moves in one step.
std::int32_t TransitionStep(std::int32_t width, std::int32_t height, std::int32_t n, QMCFlag vertical);
// Slide step from the measured pace (ms per frame << 20 per pixel) so that
// a slide lasts about 750 ms, or `speed` ms when one is given.
std::int32_t AdaptiveStep(std::int32_t width, std::int32_t height, std::int32_t speed, std::uint32_t pace,
                          QMCFlag vertical);
// The measured pace; starts at 256 and persists for the run.
std::uint32_t GetTransitionPace();
void SetTransitionPace(std::uint32_t pace);

// The GDI form of the panel player: effects 1 .. 14 from the source DC to
// the destination DC with BitBlt and ScrollDC (the dissolve as two passes
// of 8 x 8 patterns), then the whole rectangle copied. The source's size is
// that of the bitmap selected in it; the slides read both pictures from it
// (doubled height or width), the new one second for slides down and right.
// No page change uses this form.
void PlayTransitionGdi(plat::HDC destination, const plat::RECT& rect, plat::HDC source, std::int32_t effect);

// The navigation sound of the barn door and of the sound-only entries is
// played through this hook (name, owner); nothing when unset.
using QMCTransitionSoundHook = void (*)(const char* name, void* owner);
void SetTransitionSoundHook(QMCTransitionSoundHook hook);
QMCTransitionSoundHook GetTransitionSoundHook();
