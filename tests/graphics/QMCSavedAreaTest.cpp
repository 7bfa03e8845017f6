// The animation frame buffer with a recording frame builder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/QMCSavedArea.h"
#include "platform/memory.h"

using namespace plat;

namespace {

// Blit records one BlitDibSection call: the destination rectangle and the bitmap handle drawn, so
// tests can check where each frame landed and which bitmap was used.
struct Blit {
    int x, y, width, height;
    HBITMAP bitmap;
};

// FakeBuilder replaces real decoding and drawing: setting `fail` makes every read report failure,
// `builds` counts BuildFrameBitmap calls, lastFrame and lastDepth keep what ReadFrameImage last
// received, and blits lists each draw in order.
class FakeBuilder : public QMCFrameBuilder {
public:
    // On failure it sets `failed` to 1 and returns a null bitmap; otherwise it makes a blank
    // bitmap sized from the header it receives, which lets the test see the header after
    // QMCSavedArea has offset it.
    QMCDibSection ReadFrameImage(const QMCFrameHeader& frame, int depth, HPALETTE, int& failed, int) override {
        lastFrame = frame;
        lastDepth = depth;
        failed = fail ? 1 : 0;
        return fail ? QMCDibSection() : MakeBitmap(frame);
    }
    // Returns a zeroed, locked movable block; a size of 0 is raised to 1 byte. BuildFrameBitmap
    // finds this block again through GlobalHandle and frees it.
    BYTE* ReadFrameBits(std::uint32_t size, std::uint32_t, int& failed) override {
        failed = fail ? 1 : 0;
        if (fail) return nullptr;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
        return static_cast<BYTE*>(GlobalLock(block));
    }
    // Unlocks and frees the raw block it is given, so QMCSavedArea must drop its pointer after a
    // build rather than free it again.
    QMCDibSection BuildFrameBitmap(const QMCFrameHeader& frame, BYTE* raw, QMCCanvas*, std::int32_t, HPALETTE, int,
                                   int) override {
        ++builds;
        // The builder owns the raw data now.
        if (HGLOBAL block = GlobalHandle(raw)) {
            GlobalUnlock(block);
            GlobalFree(block);
        }
        return MakeBitmap(frame);
    }
    // Every call is recorded, even with a null bitmap, which returns 0 instead of 1.
    int BlitDibSection(QMCCanvas*, const QMCDibSection& bitmap, HPALETTE, int x, int y, int w, int h) override {
        blits.push_back({x, y, w, h, bitmap.m_Handle});
        return bitmap.IsNull() ? 0 : 1;
    }
    // Width is right minus left, and the negative height gives a top-down bitmap; a header from
    // 110 to 150 and 220 to 245 gives 40 x 25.
    QMCDibSection MakeBitmap(const QMCFrameHeader& frame) {
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        QMCDibSection b = CreatePaletteDibSection(dc, nullptr, frame.right - frame.left, -(frame.bottom - frame.top),
                                                  &bits, nullptr);
        DeleteDC(dc);
        return b;
    }
    bool fail = false;
    int builds = 0;
    int lastDepth = -1;
    QMCFrameHeader lastFrame;
    std::vector<Blit> blits;
};

// Coordinates are narrowed to 16 bits, so arguments must fit in a signed 16-bit value.
QMCFrameHeader Frame(int l, int t, int r, int b, std::uint32_t size) {
    QMCFrameHeader f;
    f.left = static_cast<std::int16_t>(l);
    f.top = static_cast<std::int16_t>(t);
    f.right = static_cast<std::int16_t>(r);
    f.bottom = static_cast<std::int16_t>(b);
    f.dataSize = size;
    return f;
}

TEST(QMCSavedArea, FramesArePositionedReadAndDrawn) {
    FakeBuilder builder;
    QMCSavedArea area(nullptr, nullptr);
    EXPECT_EQ(area.GetColourDepth(), 8);
    // Nothing read yet: nothing drawn, still 1.
    EXPECT_EQ(area.Restore(builder, nullptr), 1);
    EXPECT_TRUE(builder.blits.empty());

    QMCFrameHeader f = Frame(10, 20, 50, 45, 1000);
    // The offset (100, 200) is added to each edge: left 10 becomes 110, top 20 becomes 220, right
    // 150 and bottom 245. That gives a 40 x 25 frame, and the header's data size becomes the
    // present size.
    area.ReadFrame(builder, f, 100, 200, 0);
    // The caller's header is moved to the animation's position.
    EXPECT_EQ(f.left, 110);
    EXPECT_EQ(f.top, 220);
    EXPECT_EQ(f.right, 150);
    EXPECT_EQ(f.bottom, 245);
    EXPECT_EQ(builder.lastFrame.left, 110);
    EXPECT_EQ(builder.lastDepth, 8);
    EXPECT_EQ(area.GetFramePresent(), 1000u);
    EXPECT_EQ(area.GetX(), 110);
    EXPECT_EQ(area.GetY(), 220);
    EXPECT_EQ(area.GetWidth(), 40);
    EXPECT_EQ(area.GetHeight(), 25);
    EXPECT_EQ(area.Restore(builder, nullptr), 1);
    ASSERT_EQ(builder.blits.size(), 1u);
    EXPECT_EQ(builder.blits[0].x, 110);
    EXPECT_EQ(builder.blits[0].width, 40);
    EXPECT_EQ(builder.blits[0].bitmap, area.GetBitmap().m_Handle);

    // A failed read leaves no frame: later restores draw nothing.
    builder.fail = true;
    QMCFrameHeader g = Frame(0, 0, 8, 8, 64);
    area.ReadFrame(builder, g, 0, 0, 0);
    EXPECT_EQ(area.GetFramePresent(), 0u);
    builder.blits.clear();
    EXPECT_EQ(area.Restore(builder, nullptr), 1);
    EXPECT_TRUE(builder.blits.empty());
}

// ReadFrameData keeps the undecoded bytes and the position without building. BuildAndRestore
// builds once, gives the raw block to the builder, and draws at x 5 with the header's 4-row
// height.
TEST(QMCSavedArea, RawFramesAreBuiltWhenDrawn) {
    FakeBuilder builder;
    QMCSavedArea area(nullptr, nullptr);
    QMCFrameHeader f = Frame(0, 0, 16, 4, 64);
    area.ReadFrameData(builder, f, 5, 6);
    ASSERT_NE(area.GetRawData(), nullptr);
    EXPECT_EQ(area.GetFramePresent(), 64u);
    EXPECT_EQ(area.BuildAndRestore(builder, nullptr, 0, 0), 1);
    EXPECT_EQ(builder.builds, 1);
    EXPECT_EQ(area.GetRawData(), nullptr);  // handed to the builder
    ASSERT_EQ(builder.blits.size(), 1u);
    EXPECT_EQ(builder.blits[0].x, 5);
    EXPECT_EQ(builder.blits[0].height, 4);
    // Reading again replaces the data; clearing frees everything.
    area.ReadFrameData(builder, f, 0, 0);
    area.ReadFrameData(builder, f, 0, 0);
    area.Clear();
    EXPECT_EQ(area.GetRawData(), nullptr);
    EXPECT_TRUE(area.GetBitmap().IsNull());
    builder.fail = true;
    area.ReadFrameData(builder, f, 0, 0);
    EXPECT_EQ(area.GetFramePresent(), 0u);
    // After a failed read nothing is present, so BuildAndRestore returns 1 without calling the
    // builder, and builds stays at 1.
    EXPECT_EQ(area.BuildAndRestore(builder, nullptr, 0, 0), 1);
    EXPECT_EQ(builder.builds, 1);
}

}  // namespace
