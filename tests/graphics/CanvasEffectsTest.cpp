// Canvas transition effects under the virtual clock: every id ends with the
// source's rectangle shown, the same frames come on every run, id 0 only
// copies the clipped rectangle, the pushes end fully shown; the step rule
// never divides by zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCCanvasEffects.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "tests/support/DibRows.h"

using namespace plat;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kW = 20;
constexpr int kH = 12;

// Reads the canvas's index bytes back as rows, so whole pictures can be compared with operator==.
Bytes Pixels(QMCOffscreenCanvas& c) { return pwtest::DibRows(c.GetBitmap()); }

// Fills every pixel with base + (x*3 + y*7) % 13, so values stay in base..base+12: base 30 gives
// 30..42 and base 100 gives 100..112, and destination and source never share a value. For example,
// x=2, y=1 gives 13 % 13 = 0, which is the base itself.
void Paint(QMCOffscreenCanvas& c, int base) {
    BITMAPINFOHEADER h{};
    BYTE* bits = GetDibBits(c.GetBitmap(), &h);
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int stride = (h.biWidth + 3) & ~3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < h.biWidth; ++x) {
            // The row is picked by the sign of biHeight, so y counts from the top whether the DIB
            // is top-down or bottom-up.
            const int row = h.biHeight < 0 ? y : height - 1 - y;
            bits[row * stride + x] = static_cast<BYTE>(base + (x * 3 + y * 7) % 13);
        }
}

// One entry per observed frame: the picture and the clock time at which it was shown, so two plays
// can be compared frame by frame.
struct Frames {
    std::vector<Bytes> pictures;
    std::vector<DWORD> times;
};

// The frame observer registered in SetUp; context is the fixture's Frames, and the canvas is read
// as an offscreen canvas.
void Record(QMCCanvas* c, void* context) {
    auto* f = static_cast<Frames*>(context);
    f->pictures.push_back(Pixels(*static_cast<QMCOffscreenCanvas*>(c)));
    f->times.push_back(timeGetTime());
}

class CanvasEffects : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        GetDCPool().Create(4);
        // LOGPALETTE already holds one PALETTEENTRY, so 255 more give room for 256.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 5), 0};
        palette = CreatePalette(lp);
        gfx::SetDefaultAppPalette(palette);
        SetEffectFrameObserver(Record, &frames);
    }
    void TearDown() override {
        SetEffectFrameObserver(nullptr, nullptr);
        // Each DC taken from the pool during an effect must have been given back.
        EXPECT_EQ(GetDCPool().InUse(), 0);
        gfx::SetDefaultAppPalette(nullptr);
        DeleteObject(palette);
    }

    // Plays the effect from a fresh destination (base 30) to the source
    // (base 100) at clock 0.
    Bytes Play(std::int32_t id, const QMCRect& rect, std::int32_t speed = 0) {
        // Clearing the frames and setting the clock to 0 lets two plays of one id record the same
        // times.
        frames = Frames{};
        headless::SetClock(0);
        QMCOffscreenCanvas dest(kW, kH, 0, 0, 1);
        QMCOffscreenCanvas source(kW, kH, 0, 0, 1);
        Paint(dest, 30);
        Paint(source, 100);
        dest.PlayEffect(rect, &source, id, speed, 0);
        expected = Pixels(dest);
        // What the destination should hold: the source inside the clip.
        QMCOffscreenCanvas reference(kW, kH, 0, 0, 1);
        Paint(reference, 30);
        // The clip is the rectangle cut to the canvas: (5,3,40,40) becomes (5,3,20,12), and a
        // rectangle wholly outside gives an empty clip, so the reference stays the plain
        // destination.
        QMCRect clip = rect;
        clip.IntersectWith(QMCRect(0, 0, kW, kH));
        reference.Blit(&source, &clip, &clip, 0);
        shouldBe = Pixels(reference);
        return expected;
    }

    HPALETTE palette = nullptr;
    Frames frames;
    Bytes expected, shouldBe;
};

TEST_F(CanvasEffects, EveryIdEndsWithTheSourceShownAndRepeatsItsFrames) {
    const QMCRect whole(0, 0, kW, kH);
    for (std::int32_t id = 0; id <= 19; ++id) {
        SCOPED_TRACE("id " + std::to_string(id));
        Play(id, whole);
        EXPECT_EQ(expected, shouldBe);
        const Frames first = frames;
        Play(id, whole);
        EXPECT_EQ(frames.pictures, first.pictures);
        EXPECT_EQ(frames.times, first.times);
        // Ids 1 to 14 must show at least two frames; ids 0 and 17 to 19 must show none.
        const bool moves = id >= 1 && id <= 14;
        if (moves) {
            EXPECT_GE(first.pictures.size(), 2u);
        }
        if (id == 0 || id == 17 || id == 18 || id == 19) {
            EXPECT_TRUE(first.pictures.empty());
        }
    }
}

TEST_F(CanvasEffects, TimedPushesEndFullyShown) {
    for (std::int32_t id : {6, 7, 8, 9, 13, 14}) {
        SCOPED_TRACE(id);
        Play(id, QMCRect(0, 0, kW, kH), 200);
        EXPECT_EQ(expected, shouldBe);
        // The last frame of the push itself already shows the whole source.
        if (id != 14) {
            ASSERT_FALSE(frames.pictures.empty());
            EXPECT_EQ(frames.pictures.back(), shouldBe);
        }
    }
}

TEST_F(CanvasEffects, PushDownEndsWithTheSourceFullyShownAsPushUpDoes) {
    for (std::int32_t id : {6, 7}) {
        Play(id, QMCRect(0, 0, kW, kH));
        ASSERT_FALSE(frames.pictures.empty());
        EXPECT_EQ(frames.pictures.back(), shouldBe) << id;
    }
}

TEST_F(CanvasEffects, IdZeroOnlyCopiesTheClippedRectangle) {
    Play(0, QMCRect(5, 3, 40, 40));
    EXPECT_TRUE(frames.pictures.empty());
    EXPECT_EQ(expected, shouldBe);
    // Wholly outside: nothing changes, and an empty clip is no fault.
    for (std::int32_t id : {0, 2, 6, 10, 13, 14}) {
        // (30,30,40,40) lies wholly outside the 20x12 canvas, and (4,4,4,9) has zero width.
        Play(id, QMCRect(30, 30, 40, 40));
        EXPECT_EQ(expected, shouldBe) << id;
        Play(id, QMCRect(4, 4, 4, 9));
        EXPECT_EQ(expected, shouldBe) << id;
    }
}

TEST_F(CanvasEffects, TheDissolveRevealsAPartOfTheCanvas) {
    Play(10, QMCRect(3, 2, 17, 11));
    EXPECT_EQ(expected, shouldBe);
    EXPECT_GE(frames.pictures.size(), 10u);
}

TEST(EffectStep, Rules) {
    // The expected values follow the formula in the expression; the last argument 1 uses the
    // height and 0 the width. Here 64*480/480 = 64 and 480/64 = 7.
    EXPECT_EQ(EffectStep(640, 480, 64, 1), 480 / ((64 * 480) / 480));
    EXPECT_EQ(EffectStep(640, 480, 20, 0), 640 / ((20 * 640) / 640));
    // 12 / (64*12/12) = 12/64 = 0, which is below 2, so the expected step is 1.
    EXPECT_EQ(EffectStep(20, 12, 64, 1), 1);  // below 2 gives 1
    EXPECT_EQ(EffectStep(20, 0, 64, 1), 1);   // empty clip
    EXPECT_EQ(EffectStep(0, 12, 64, 0), 1);
    // Speed 1 gives 30000/1, so the full extent comes back as the step.
    EXPECT_EQ(EffectStep(20, 30000, 1, 1), 30000);
}

}  // namespace
