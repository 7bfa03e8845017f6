// Panel transitions under the virtual clock: every effect's frames are the
// same on every run, its last frame is the new page, the dissolve copies
// every pixel exactly once; the keyword table and the step rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCCanvasEffects.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCTransition.h"
#include "tests/stage/StageSupport.h"

namespace {

using pwtest::Bytes;

constexpr int kW = 24;
constexpr int kH = 16;

// The pixels of an off-screen canvas, rows top first.
Bytes Pixels(QMCCanvas* canvas) { return pwtest::CanvasPixels(*static_cast<QMCOffscreenCanvas*>(canvas)); }

// Sets the pixel (x, y) (top row first) of an off-screen canvas.
void Fill(QMCOffscreenCanvas& canvas, int ox, int oy, int w, int h, std::uint8_t (*colour)(int, int)) {
    plat::BITMAPINFOHEADER hdr{};
    plat::BYTE* bits = GetDibBits(canvas.GetBitmap(), &hdr);
    const int height = hdr.biHeight < 0 ? -hdr.biHeight : hdr.biHeight;
    const int stride = (hdr.biWidth + 3) & ~3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = hdr.biHeight < 0 ? oy + y : height - 1 - (oy + y);
            bits[row * stride + ox + x] = colour(x, y);
        }
}

std::uint8_t NewColour(int x, int y) { return static_cast<std::uint8_t>(100 + (x * 3 + y * 5) % 17); }
std::uint8_t OldColour(int x, int y) { return static_cast<std::uint8_t>(30 + (x + 2 * y) % 5); }

Bytes Picture(std::uint8_t (*colour)(int, int)) {
    Bytes b;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) b.push_back(colour(x, y));
    return b;
}

struct Recorder {
    std::vector<Bytes> frames;
    std::vector<plat::DWORD> times;
    QMCPanel* panel = nullptr;
    int dissolveFrames = 0;
    int inTransitionFrames = 0;
};

void Record(QMCCanvas* destination, void* context) {
    auto* r = static_cast<Recorder*>(context);
    r->frames.push_back(Pixels(destination));
    r->times.push_back(plat::timeGetTime());
    if (r->panel && r->panel->GetDissolveCanvas() != nullptr) ++r->dissolveFrames;
    if (r->panel && r->panel->IsInTransition()) ++r->inTransitionFrames;
}

class TransitionTest : public pwtest::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        dest = std::make_unique<QMCOffscreenCanvas>(kW, kH, 0, 0, 1);
        SetEffectFrameObserver(Record, &recorder);
        recorder.panel = &player;
    }
    void TearDown() override {
        SetEffectFrameObserver(nullptr, nullptr);
        SetTransitionSoundHook(nullptr);
        SetTransitionPace(256);
        dest.reset();
        StageTest::TearDown();
    }

    // Runs the effect from the old picture to the new one, from clock 0 and
    // the initial pace, with the slate laid out as the panel's Draw lays it.
    // A pace at which slides of these small panels take many steps: 15
    // frames, fewer than their rows (more frames than rows would show the
    // new picture at once).
    static constexpr std::uint32_t kFastPace = 130000;

    void Run(std::int32_t effect, std::int32_t speed = 0, std::uint32_t pace = kFastPace) {
        recorder.frames.clear();
        recorder.times.clear();
        recorder.dissolveFrames = recorder.inTransitionFrames = 0;
        plat::headless::SetClock(0);
        SetTransitionPace(pace);
        const std::unique_ptr<QMCOffscreenCanvas> slate = Prepare(effect);
        const QMCRect rect(0, 0, kW, kH);
        player.PlayTransition(dest.get(), rect, slate.get(), effect, speed);
    }

    // The old picture on the destination and the slate for the effect, laid
    // out as the panel's Draw lays it (both pictures for the slides).
    std::unique_ptr<QMCOffscreenCanvas> Prepare(std::int32_t effect) {
        Fill(*dest, 0, 0, kW, kH, OldColour);
        const bool tall = effect == kEffectSlideDown || effect == kEffectSlideUp;
        const bool wide = effect == kEffectSlideRight || effect == kEffectSlideLeft;
        auto slate = std::make_unique<QMCOffscreenCanvas>(wide ? 2 * kW : kW, tall ? 2 * kH : kH, 0, 0, 1);
        int px = 0, py = 0, nx = 0, ny = 0;
        if (effect == kEffectSlideDown) ny = kH;
        if (effect == kEffectSlideUp) py = kH;
        if (effect == kEffectSlideRight) nx = kW;
        if (effect == kEffectSlideLeft) px = kW;
        if (tall || wide) Fill(*slate, px, py, kW, kH, OldColour);
        Fill(*slate, nx, ny, kW, kH, NewColour);
        return slate;
    }

    std::unique_ptr<QMCOffscreenCanvas> dest;
    QMCScriptPanel player;
    Recorder recorder;
};

const std::int32_t kAllEffects[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

TEST_F(TransitionTest, EveryEffectEndsOnTheNewPageWithTheSameFramesOnEveryRun) {
    const Bytes fresh = Picture(NewColour);
    const Bytes old = Picture(OldColour);
    for (std::int32_t effect : kAllEffects) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        Run(effect);
        const std::vector<Bytes> first = recorder.frames;
        const std::vector<plat::DWORD> firstTimes = recorder.times;
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.back(), fresh);
        EXPECT_EQ(Pixels(dest.get()), fresh);
        Run(effect);
        EXPECT_EQ(recorder.frames, first);
        EXPECT_EQ(recorder.times, firstTimes);
        EXPECT_FALSE(player.IsInTransition());
        EXPECT_EQ(player.GetDissolveCanvas(), nullptr);
        // The effects that move show pictures between the old and the new.
        const bool moves = (effect >= 1 && effect <= 14) || effect == 19;
        const bool fades = effect == 15 || effect == 16;
        if (fades) continue;  // the palette moves, the pixels do not
        if (moves) {
            EXPECT_GE(first.size(), 3u);
            bool between = false;
            for (std::size_t i = 0; i + 1 < first.size(); ++i)
                if (first[i] != fresh && first[i] != old) between = true;
            EXPECT_TRUE(between);
        } else {
            EXPECT_EQ(first.size(), 1u);  // only the final copy
        }
    }
}

TEST_F(TransitionTest, TimedEffectsEndOnTheNewPage) {
    const Bytes fresh = Picture(NewColour);
    for (std::int32_t effect : {6, 7, 8, 9, 13, 14}) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        Run(effect, 300);
        EXPECT_EQ(Pixels(dest.get()), fresh);
        const auto frames = recorder.frames;
        Run(effect, 300);
        EXPECT_EQ(recorder.frames, frames);
        Run(effect, -5);  // a negative speed counts as 1
        EXPECT_EQ(Pixels(dest.get()), fresh);
    }
}

TEST_F(TransitionTest, SlidesPushThePreviousPictureOutRowByRow) {
    Run(kEffectSlideDown);
    // The first frame is the previous picture; a middle frame shows the
    // bottom of the previous picture above the top of the new one.
    ASSERT_GE(recorder.frames.size(), 3u);
    EXPECT_EQ(recorder.frames.front(), Picture(OldColour));
    const Bytes& mid = recorder.frames[recorder.frames.size() / 2];
    EXPECT_NE(mid, Picture(OldColour));
    EXPECT_NE(mid, Picture(NewColour));
    // The last row of a middle frame belongs to the new picture's top part.
    const Bytes fresh = Picture(NewColour);
    const Bytes row(mid.begin() + (kH - 1) * kW, mid.begin() + kH * kW);
    bool found = false;
    for (int r = 0; r < kH - 1 && !found; ++r) found = row == Bytes(fresh.begin() + r * kW, fresh.begin() + (r + 1) * kW);
    EXPECT_TRUE(found);
}

TEST_F(TransitionTest, TheDissolveHoldsItsWorkCanvasAndTheBusyStateOnlyWhileItRuns) {
    Run(kEffectDissolve);
    EXPECT_GT(recorder.dissolveFrames, 5);
    EXPECT_EQ(recorder.inTransitionFrames, static_cast<int>(recorder.frames.size()) - 1);
    EXPECT_EQ(player.GetDissolveCanvas(), nullptr);
    // Each pass adds pixels of the new picture and never takes one back.
    const Bytes fresh = Picture(NewColour);
    std::size_t previous = 0;
    for (const Bytes& frame : recorder.frames) {
        std::size_t same = 0;
        for (std::size_t i = 0; i < frame.size(); ++i) same += frame[i] == fresh[i];
        EXPECT_GE(same, previous);
        previous = same;
    }
}

TEST_F(TransitionTest, SuppressedEffectsOnlyCopyTheSlate) {
    QMCFramePages::SuppressEffects();
    for (std::int32_t effect : kAllEffects) {
        Run(effect);
        EXPECT_EQ(recorder.frames.size(), 1u) << effect;
        EXPECT_EQ(Pixels(dest.get()), Picture(NewColour)) << effect;
    }
}

TEST_F(TransitionTest, TheBarnDoorPlaysTheNavigationSound) {
    static std::vector<std::string> sounds;
    sounds.clear();
    SetTransitionSoundHook([](const char* name, void*) { sounds.push_back(name); });
    Run(kEffectBarnDoor);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], "@nswhsh1s");
    // The strip grows by 10 pixels a side: 24 wide gives two frames and the
    // final copy.
    EXPECT_EQ(recorder.frames.size(), 3u);
}

TEST_F(TransitionTest, ASmallPanelOnASlowMachineSlidesInOneStep) {
    Run(kEffectSlideUp, 0, 256);
    // The previous picture, the one step, the final copy.
    EXPECT_EQ(recorder.frames.size(), 3u);
    EXPECT_EQ(recorder.frames.front(), Picture(OldColour));
    EXPECT_EQ(Pixels(dest.get()), Picture(NewColour));
}

// A panel larger than the window it shows in (a page taller or wider than
// the client area): the slate holds both pictures at the panel's size, and
// each slide ends on the new picture's shown part, with no strip of the
// previous one.
TEST_F(TransitionTest, APanelLargerThanTheWindowSlidesWhollyOntoTheNewPicture) {
    constexpr int kMore = 4;
    const int w = kW + kMore, h = kH + kMore;
    for (const std::int32_t effect : {kEffectSlideDown, kEffectSlideUp, kEffectSlideRight, kEffectSlideLeft}) {
        SCOPED_TRACE(effect);
        recorder.frames.clear();
        plat::headless::SetClock(0);
        SetTransitionPace(kFastPace);
        Fill(*dest, 0, 0, kW, kH, OldColour);
        const bool tall = effect == kEffectSlideDown || effect == kEffectSlideUp;
        QMCOffscreenCanvas slate(tall ? w : 2 * w, tall ? 2 * h : h, 0, 0, 1);
        const int px = effect == kEffectSlideLeft ? w : 0, py = effect == kEffectSlideUp ? h : 0;
        const int nx = effect == kEffectSlideRight ? w : 0, ny = effect == kEffectSlideDown ? h : 0;
        Fill(slate, px, py, w, h, OldColour);
        Fill(slate, nx, ny, w, h, NewColour);
        player.PlayTransition(dest.get(), QMCRect(0, 0, w, h), &slate, effect, 0);
        ASSERT_GE(recorder.frames.size(), 3u);
        EXPECT_EQ(recorder.frames.front(), Picture(OldColour));
        // The slide's own last step, and the final copy.
        EXPECT_EQ(recorder.frames[recorder.frames.size() - 2], Picture(NewColour));
        EXPECT_EQ(Pixels(dest.get()), Picture(NewColour));
    }
}

TEST_F(TransitionTest, ASlideWithoutThePreviousPictureShowsTheNewPage) {
    // A single-size slate (the doubled one could not be made).
    Fill(*dest, 0, 0, kW, kH, OldColour);
    QMCOffscreenCanvas slate(kW, kH, 0, 0, 1);
    Fill(slate, 0, 0, kW, kH, NewColour);
    player.PlayTransition(dest.get(), QMCRect(0, 0, kW, kH), &slate, kEffectSlideDown, 0);
    EXPECT_EQ(Pixels(dest.get()), Picture(NewColour));
    EXPECT_EQ(recorder.frames.size(), 1u);
}

// ---- the GDI form ---------------------------------------------------------------

struct DcRecorder {
    QMCOffscreenCanvas* canvas = nullptr;
    std::vector<Bytes> frames;
    int otherDcs = 0;
};

void RecordDc(plat::HDC dc, void* context) {
    auto* r = static_cast<DcRecorder*>(context);
    if (dc != r->canvas->GetDC()) ++r->otherDcs;
    r->frames.push_back(Pixels(r->canvas));
}

// The picture a slide shows when its source window has moved `moved`
// pixels: down or right from the previous picture towards the new one
// below or beside it; up or left from the previous picture towards the new
// one above or before it.
Bytes SlideWindow(std::int32_t effect, int moved) {
    const bool vertical = effect == kEffectSlideDown || effect == kEffectSlideUp;
    const bool forward = effect == kEffectSlideDown || effect == kEffectSlideRight;
    const int size = vertical ? kH : kW;
    Bytes b;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int at = (vertical ? y : x) + (forward ? moved : -moved);
            const bool fresh = at >= size || at < 0;
            const int along = (at + size) % size;
            const int px = vertical ? x : along, py = vertical ? along : y;
            b.push_back(fresh ? NewColour(px, py) : OldColour(px, py));
        }
    return b;
}

class TransitionGdiTest : public TransitionTest {
protected:
    void SetUp() override {
        TransitionTest::SetUp();
        dcRecorder.canvas = dest.get();
        SetEffectDcFrameObserver(RecordDc, &dcRecorder);
    }
    void TearDown() override {
        SetEffectDcFrameObserver(nullptr, nullptr);
        TransitionTest::TearDown();
    }

    // The GDI form from the old picture to the new one, the source laid out
    // as the panel player's slate.
    void RunGdi(std::int32_t effect) {
        dcRecorder.frames.clear();
        dcRecorder.otherDcs = 0;
        plat::headless::SetClock(0);
        const std::unique_ptr<QMCOffscreenCanvas> source = Prepare(effect);
        PlayTransitionGdi(dest->GetDC(), plat::RECT{0, 0, kW, kH}, source->GetDC(), effect);
        EXPECT_EQ(dcRecorder.otherDcs, 0);
    }

    DcRecorder dcRecorder;
};

TEST_F(TransitionGdiTest, ZoomWipesClosingAndPushShowThePanelPlayersFrames) {
    for (std::int32_t effect : {1, 2, 3, 4, 5, 12, 13, 14}) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        Run(effect);
        const std::vector<Bytes> dib = recorder.frames;
        RunGdi(effect);
        EXPECT_GE(dcRecorder.frames.size(), 3u);
        EXPECT_TRUE(dcRecorder.frames == dib);
    }
    // Closing to white fills its bands whole: the last of its 24 frames is
    // all white, in both forms.
    Run(kEffectCloseToWhite);
    ASSERT_EQ(recorder.frames.size(), 24u + 11u + 1u);
    EXPECT_EQ(recorder.frames[23], Bytes(kW * kH, 255));
}

TEST_F(TransitionGdiTest, SlidesScrollTheDestinationOverBothPictures) {
    for (std::int32_t effect : {6, 7, 8, 9}) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        RunGdi(effect);
        const bool vertical = effect == kEffectSlideDown || effect == kEffectSlideUp;
        const int size = vertical ? kH : kW;
        const int step = TransitionStep(kW, kH, 20, vertical ? 1 : 0);
        // The previous picture, each step of the window, the final copy.
        const std::size_t steps = static_cast<std::size_t>((size + step - 1) / step);
        ASSERT_EQ(dcRecorder.frames.size(), steps + 2);
        for (std::size_t k = 0; k <= steps; ++k) {
            const int moved = std::min(size, static_cast<int>(k) * step);
            EXPECT_TRUE(dcRecorder.frames[k] == SlideWindow(effect, moved)) << "frame " << k;
        }
        EXPECT_EQ(dcRecorder.frames.back(), Picture(NewColour));
    }
    // A source with one picture only: no slide, the new picture at once.
    dcRecorder.frames.clear();
    Fill(*dest, 0, 0, kW, kH, OldColour);
    QMCOffscreenCanvas single(kW, kH, 0, 0, 1);
    Fill(single, 0, 0, kW, kH, NewColour);
    PlayTransitionGdi(dest->GetDC(), plat::RECT{0, 0, kW, kH}, single.GetDC(), kEffectSlideDown);
    EXPECT_EQ(dcRecorder.frames.size(), 1u);
    EXPECT_EQ(Pixels(dest.get()), Picture(NewColour));
}

TEST_F(TransitionGdiTest, TheDissolveLaysInTwoPatternsThenTheWholePicture) {
    // Code 10: the even pixels of the even rows, then the odd pixels of the
    // odd rows (a checkerboard); code 11: its own two patterns.
    struct Case {
        std::int32_t effect;
        bool (*first)(int x, int y);
        bool (*second)(int x, int y);
    };
    const Case cases[] = {
        {kEffectDissolve, [](int x, int y) { return y % 2 == 0 && x % 2 == 0; },
         [](int x, int y) { return (x + y) % 2 == 0; }},
        {kEffectDissolve2, [](int x, int y) { return (y % 4 == 0 || y % 4 == 3) && (x % 4 == 0 || x % 4 == 3); },
         [](int x, int y) { return y % 4 == 0 || y % 4 == 3 || x % 4 == 0 || x % 4 == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("effect " + std::to_string(c.effect));
        RunGdi(c.effect);
        ASSERT_EQ(dcRecorder.frames.size(), 3u);
        for (int pass = 0; pass < 2; ++pass) {
            Bytes expected;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    expected.push_back((pass == 0 ? c.first : c.second)(x, y) ? NewColour(x, y) : OldColour(x, y));
            EXPECT_TRUE(dcRecorder.frames[static_cast<std::size_t>(pass)] == expected) << "pass " << pass;
        }
        EXPECT_EQ(dcRecorder.frames[2], Picture(NewColour));
    }
}

TEST_F(TransitionGdiTest, OtherCodesOnlyCopyAndNothingRunsWithoutDcs) {
    for (std::int32_t effect : {0, 15, 16, 17, 18, 19, 99}) {
        RunGdi(effect);
        EXPECT_EQ(dcRecorder.frames.size(), 1u) << effect;
        EXPECT_EQ(Pixels(dest.get()), Picture(NewColour)) << effect;
    }
    dcRecorder.frames.clear();
    PlayTransitionGdi(nullptr, plat::RECT{0, 0, kW, kH}, dest->GetDC(), kEffectZoom);
    PlayTransitionGdi(dest->GetDC(), plat::RECT{0, 0, 0, kH}, dest->GetDC(), kEffectZoom);
    EXPECT_TRUE(dcRecorder.frames.empty());
}

// ---- the dissolve's register ------------------------------------------------

TEST(DissolveRegister, EveryWidthRunsThroughAllItsValuesBeforeComingBack) {
    for (std::int32_t bits = 2; bits <= 20; ++bits) {
        SCOPED_TRACE(bits);
        const std::uint32_t mask = DissolveMask(bits);
        ASSERT_NE(mask, 0u);
        const std::uint32_t period = (1u << bits) - 1;
        std::vector<bool> seen(period + 1, false);
        std::uint32_t state = 1;
        std::uint32_t steps = 0;
        do {
            const std::uint32_t out = state & 1u;
            state >>= 1;
            if (out) state ^= mask;
            ASSERT_GE(state, 1u);
            ASSERT_LE(state, period);
            ASSERT_FALSE(seen[state]) << state;
            seen[state] = true;
            ++steps;
        } while (state != 1 && steps <= period);
        EXPECT_EQ(steps, period);
    }
    EXPECT_EQ(DissolveMask(0), 0u);
    EXPECT_EQ(DissolveMask(1), 0u);
    EXPECT_EQ(DissolveMask(32), 0u);
}

struct PassLog {
    std::vector<std::uint8_t>* source;
    int passes = 0;
};

TEST(DissolveRegister, EveryPixelIsCopiedExactlyOnceAndNothingPastTheBuffer) {
    // Sizes of panels from one pixel up, odd strides included.
    for (std::uint32_t size : {1u, 2u, 3u, 7u, 10u, 64u, 100u, 24u * 16u, 28u * 13u, 1000u, 4096u}) {
        SCOPED_TRACE(size);
        // The source's bytes carry the number of the pass they are copied
        // in; a byte copied twice would show a later pass than its first.
        std::vector<std::uint8_t> source(size, 1);
        std::vector<std::uint8_t> destination(size + 1, 0);
        destination[size] = 0xEE;  // guard
        PassLog log{&source};
        const std::int32_t passes = DissolveBuffers(
            source.data(), destination.data(), size,
            [](void* p) {
                auto* l = static_cast<PassLog*>(p);
                ++l->passes;
                for (auto& b : *l->source) b = static_cast<std::uint8_t>(l->passes + 1);
            },
            &log);
        EXPECT_EQ(passes, log.passes);
        EXPECT_EQ(destination[size], 0xEE);
        // Every byte copied, each in exactly one pass, a tenth at a time.
        const std::uint32_t chunk = std::max<std::uint32_t>(1, size / 10);
        std::vector<std::uint32_t> perPass(static_cast<std::size_t>(passes) + 2, 0);
        for (std::uint32_t i = 0; i < size; ++i) {
            ASSERT_GE(destination[i], 1) << i;
            ASSERT_LE(destination[i], passes) << i;
            ++perPass[destination[i]];
        }
        std::uint32_t total = 0;
        for (std::int32_t p = 1; p <= passes; ++p) {
            const std::uint32_t expected = p == 1 ? std::min(chunk + 1, size) : std::min(chunk, size - total);
            EXPECT_EQ(perPass[static_cast<std::size_t>(p)], expected) << "pass " << p;
            total += perPass[static_cast<std::size_t>(p)];
        }
        EXPECT_EQ(total, size);
    }
}

// ---- keyword table and step rules -----------------------------------------------

TEST(TransitionTable, KeywordsAndCodes) {
    EXPECT_EQ(FindTransition("nswhsh1s"), 8);
    EXPECT_EQ(FindTransition("NSWHSH1S"), 8);
    EXPECT_EQ(FindTransition("@nswhsh1s"), -1);
    EXPECT_EQ(FindTransition("Dissolve"), 2);
    EXPECT_EQ(FindTransition("nonesuch"), -1);
    EXPECT_EQ(TransitionIndexOf(18), 8);
    EXPECT_EQ(TransitionIndexOf(2), -1);
    EXPECT_EQ(TransitionIndexOf(19), 6);
    EXPECT_EQ(TransitionValueAt(-1), 0);
    EXPECT_EQ(TransitionValueAt(12), 0);
    EXPECT_EQ(TransitionValueAt(7), 9);
    EXPECT_EQ(TransitionValueOfName(QMCBaseString("slideup")), 7);
    EXPECT_EQ(TransitionValueOfName(QMCBaseString("nothing")), 0);
}

TEST(TransitionTable, StepRules) {
    struct Case {
        std::int32_t w, h, n;
        QMCFlag vertical;
        std::int32_t step;
    } cases[] = {
        {640, 460, 64, 1, 7},   // 460 / (64 * 460 / 460) = 7
        {640, 480, 64, 0, 10},  // 640 / 64
        {24, 16, 64, 1, 1},     // at least 1
        {24, 0, 64, 1, 1},      // empty: no division by zero
        {0, 16, 64, 0, 1},
        {24, 30000, 1, 1, 30000},  // larger than n x 460 rows: one step
    };
    for (const Case& c : cases) EXPECT_EQ(TransitionStep(c.w, c.h, c.n, c.vertical), c.step) << c.w << "x" << c.h;
    // Effect steps use 480 rows and give 1 below 2.
    EXPECT_EQ(EffectStep(640, 480, 64, 1), 7);
    EXPECT_EQ(EffectStep(10, 0, 20, 1), 1);
    EXPECT_EQ(EffectStep(0, 0, 20, 0), 1);
    // Adaptive steps: a slow machine takes one step, a fast one about 750 ms.
    EXPECT_EQ(AdaptiveStep(640, 480, 0, 256, 1), 480 / (750 / ((256u * 640 * 480) >> 20)));
    EXPECT_EQ(AdaptiveStep(640, 480, 0, 20000, 1), 480);
    EXPECT_EQ(AdaptiveStep(8, 8, 0, 256, 1), 8);          // tiny: one frame
    EXPECT_EQ(AdaptiveStep(8, 8, 300, 256, 1), 0);        // no estimate: 12 frames, no division by zero
    // More frames than rows: step 0, the new picture at once (not a
    // 50-frame slide of 1.25 s).
    EXPECT_EQ(AdaptiveStep(100, 50, 0, 256, 1), 0);
    EXPECT_EQ(AdaptiveStep(100, 50, 0, 256, 0), 100 / 750);
}

}  // namespace
