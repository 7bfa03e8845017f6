// The transition keyword table and the step rules of the panel player.
#include "stage/QMCTransition.h"

#include "core/QMCString.h"
#include "graphics/QMCCanvasEffects.h"

namespace {

// Pairs a CHANGEPAGE keyword with the effect code it selects; a keyword's position in the table is
// the index the lookup functions answer.
struct TransitionEntry {
    const char* keyword;
    std::int32_t code;
};

// Several keywords share one code, as the four sound-only entries do, so a lookup by code finds
// only the first of them: kEffectSoundOnly gives index 8.
constexpr TransitionEntry kTransitions[] = {
    {"none", kEffectNone},         {"zoom", kEffectZoom},          {"dissolve", kEffectDissolve},
    {"slidedown", kEffectSlideDown}, {"slideup", kEffectSlideUp},    {"slideright", kEffectSlideRight},
    {"barndooropen", kEffectBarnDoor}, {"slideleft", kEffectSlideLeft}, {"@nswhsh1s", kEffectSoundOnly},
    {"@nswhsh2s", kEffectSoundOnly}, {"@nsbdrm1s", kEffectSoundOnly}, {"@nspgtn1s", kEffectSoundOnly},
};
// Keeps the header's count in step with the table, since every index check and loop bound uses
// that count.
static_assert(sizeof(kTransitions) / sizeof(kTransitions[0]) == kTransitionKeywordCount);

std::uint32_t g_TransitionPace = 256;
std::int32_t g_PendingTransition = -1;
QMCTransitionSoundHook g_SoundHook = nullptr;

}  // namespace

const char* TransitionKeywordAt(std::int32_t index) {
    return index >= 0 && index < kTransitionKeywordCount ? kTransitions[index].keyword : nullptr;
}

std::int32_t TransitionValueAt(std::int32_t index) {
    return index >= 0 && index < kTransitionKeywordCount ? kTransitions[index].code : 0;
}

std::int32_t FindTransition(const char* name) {
    if (name == nullptr) return -1;
    for (std::int32_t i = 0; i < kTransitionKeywordCount; ++i) {
        const char* keyword = kTransitions[i].keyword;
        // The '@' is skipped on the keyword side only, so a name matches such an entry when it is
        // written without the '@'.
        if (keyword[0] == '@') ++keyword;
        if (StrCompareNoCase(keyword, name) == 0) return i;
    }
    return -1;
}

std::int32_t FindTransition(const QMCBaseString& name) {
    const QMCString text(name);
    return FindTransition(text.GetText());
}

std::int32_t TransitionIndexOf(std::int32_t code) {
    for (std::int32_t i = 0; i < kTransitionKeywordCount; ++i)
        if (kTransitions[i].code == code) return i;
    return -1;
}

// An unknown name gives index -1, which TransitionValueAt turns into 0, kEffectNone.
std::int32_t TransitionValueOfName(const QMCBaseString& name) { return TransitionValueAt(FindTransition(name)); }

void SetPendingTransition(std::int32_t value) { g_PendingTransition = value; }

std::int32_t TransitionStep(std::int32_t width, std::int32_t height, std::int32_t n, QMCFlag vertical) {
    return BandStep(vertical ? height : width, n, vertical ? 460 : 640);
}

std::int32_t AdaptiveStep(std::int32_t width, std::int32_t height, std::int32_t speed, std::uint32_t pace,
                          QMCFlag vertical) {
    // With pace 256 on 640 x 480, t = 78,643,200 and q = t >> 20 = 75, the estimated cost of one
    // frame in the same units as speed.
    const std::uint32_t t = pace * static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
    const std::uint32_t q = t >> 20;
    std::int32_t frames;
    // With speed 1500 and q = 75, 1500 / 75 = 20 frames, so a 640-wide slide moves 32 pixels a
    // step.
    if (speed > 0) {
        // No estimate yet: one frame per 25 ms of the requested time.
        frames = q == 0 ? speed / 25 : static_cast<std::int32_t>(static_cast<std::uint32_t>(speed) / q);
        if (frames < 1) frames = 1;
    } else {
        frames = 1;
        if (t > 0xFFFFF) {
            // Without a speed, 750 is shared over frames of q each: q = 75 gives 10 frames, a
            // 64-pixel step on a 640-wide slide.
            frames = static_cast<std::int32_t>(750 / q);
            if (frames < 1) frames = 1;
        }
        // A q above 200 leaves at most 3 frames here, and they are replaced by one single step.
        if (frames < 10 && q * 10 > 2000) frames = 1;
    }
    // More frames than rows or columns gives step 0: no frame, the new
    // picture is shown at once by the player's last copy.
    const std::int32_t size = vertical ? height : width;
    return size / frames;
}

std::uint32_t GetTransitionPace() { return g_TransitionPace; }
void SetTransitionPace(std::uint32_t pace) { g_TransitionPace = pace; }

void SetTransitionSoundHook(QMCTransitionSoundHook hook) { g_SoundHook = hook; }
QMCTransitionSoundHook GetTransitionSoundHook() { return g_SoundHook; }
