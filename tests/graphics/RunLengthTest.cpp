// Frame run-length decoding, RLE8, row copies and the dissolve step.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/QMCRunLength.h"
#include "tests/graphics/ImageTools.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

const Bytes kFrame = {0x05, 0x07, 0x82, 0x01, 0x02};

TEST(FrameRunLength, PlainKeyedAndRowVariantsGolden) {
    Bytes out(7, 0xEE);
    EXPECT_EQ(DecodeRun(kFrame.data(), kFrame.size(), 7, out.data()), 7u);
    EXPECT_EQ(out, (Bytes{7, 7, 7, 7, 7, 1, 2}));

    Bytes keyed(7, 0xEE);
    EXPECT_EQ(DecodeRunKeyed(kFrame.data(), kFrame.size(), 7, keyed.data(), 0x07), 7u);
    EXPECT_EQ(keyed, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2}));

    // Two rows of 6 pixels, each followed by 2 padding bytes: a 7-run, a
    // 3-literal and a 2-run make 12 pixels.
    const Bytes rows = {0x07, 0x09, 0x83, 0x01, 0x02, 0x03, 0x02, 0x04};
    Bytes padded(16, 0xEE);
    EXPECT_EQ(DecodeRunRows(rows.data(), rows.size(), 16, padded.data(), 6), 16u);
    EXPECT_EQ(padded, (Bytes{9, 9, 9, 9, 9, 9, 0xEE, 0xEE, 9, 1, 2, 3, 4, 4, 0xEE, 0xEE}));

    // Keyed rows: the key run is skipped across the row end, padding included.
    Bytes paddedKeyed(16, 0xEE);
    EXPECT_EQ(DecodeRunRowsKeyed(rows.data(), rows.size(), 16, paddedKeyed.data(), 6, 0x09), 16u);
    EXPECT_EQ(paddedKeyed, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 4, 4, 0xEE, 0xEE}));
}

TEST(FrameRunLength, OverrunsAndShortStreamsStayInBounds) {
    struct Case {
        const char* what;
        Bytes stream;
        std::size_t length;
        std::size_t reached;
        Bytes expect;  // the first `length` bytes
    };
    const Case cases[] = {
        {"run crossing the end is cut", {0x7F, 0x05}, 4, 4, {5, 5, 5, 5}},
        {"literal crossing the end is cut", {0x85, 1, 2, 3, 4, 5}, 3, 3, {1, 2, 3}},
        {"literal longer than the source", {0x90, 1, 2}, 6, 2, {1, 2, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"run without its value", {0x03}, 3, 0, {0xEE, 0xEE, 0xEE}},
        {"stream shorter than the frame", {0x02, 9}, 5, 2, {9, 9, 0xEE, 0xEE, 0xEE}},
        {"zero-length packets are passed over", {0x00, 1, 0x80, 0x02, 3}, 2, 2, {3, 3}},
        {"empty stream", {}, 2, 0, {0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly sized heap buffers, so ASan sees any write past the end.
        std::vector<std::uint8_t> dst(c.length, 0xEE);
        std::vector<std::uint8_t> src(c.stream);
        EXPECT_EQ(DecodeRun(src.data(), src.size(), dst.size(), dst.data()), c.reached);
        EXPECT_EQ(dst, c.expect);
        std::vector<std::uint8_t> dst2(c.length, 0xEE);
        DecodeRunRowsKeyed(src.data(), src.size(), dst2.size(), dst2.data(), 3, 0x42);
    }
}

TEST(FrameRunLength, RandomStreamsNeverLeaveTheirBuffers) {
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        Bytes src(rng() % 64);
        for (auto& b : src) b = static_cast<std::uint8_t>(rng());
        const std::size_t length = rng() % 50;
        Bytes dst(length);
        const std::uint32_t w = rng() % 9;
        EXPECT_LE(DecodeRun(src.data(), src.size(), length, dst.data()), length);
        EXPECT_LE(DecodeRunRows(src.data(), src.size(), length, dst.data(), w), length);
        EXPECT_LE(DecodeRunKeyed(src.data(), src.size(), length, dst.data(), 3), length);
        EXPECT_LE(DecodeRunRowsKeyed(src.data(), src.size(), length, dst.data(), w, 3), length);
    }
}

// A 5 x 3 picture coded with every kind of RLE8 item.
const Bytes kRle = {
    3, 0x11, 2, 0x12,             // line 0: 11 11 11 12 12
    0, 0,                         // end of line
    0, 3, 0x21, 0x22, 0x23, 0,    // line 1: literal of 3 (padded)
    0, 2, 1, 1,                   // delta: one right, one down
    2, 0x31,                      // line 2 from x = 4: 31 (one cut at the width)
    0, 1,                         // end of bitmap
};

TEST(Rle8, BottomUpAndTopDownGolden) {
    // Stride 8; rows in memory.
    Bytes bottomUp(24, 0);
    EXPECT_EQ(DecodeRle8(bottomUp.data(), 5, 3, kRle.data(), kRle.size(), 24, 0), 1);
    EXPECT_EQ(bottomUp, (Bytes{0x11, 0x11, 0x11, 0x12, 0x12, 0, 0, 0,  //
                               0x21, 0x22, 0x23, 0, 0, 0, 0, 0,        //
                               0, 0, 0, 0, 0x31, 0, 0, 0}));
    Bytes topDown(24, 0);
    EXPECT_EQ(DecodeRle8(topDown.data(), 5, 3, kRle.data(), kRle.size(), 24, 1), 1);
    EXPECT_EQ(topDown, (Bytes{0, 0, 0, 0, 0x31, 0, 0, 0,  //
                              0x21, 0x22, 0x23, 0, 0, 0, 0, 0,  //
                              0x11, 0x11, 0x11, 0x12, 0x12, 0, 0, 0}));
}

// How a stream ends tells a whole picture from a short one: writers end
// every row, the last one too, before the end of bitmap (ImageMagick does);
// some leave out the last end of line or the end of bitmap.
TEST(Rle8, WholePicturesEndingsAndShortOnes) {
    struct Case {
        const char* what;
        Bytes data;
        int whole;
    };
    const Case cases[] = {
        {"every row ended, then end of bitmap", {3, 1, 0, 0, 3, 2, 0, 0, 0, 1}, 1},
        {"last end of line left out", {3, 1, 0, 0, 3, 2, 0, 1}, 1},
        {"last row ended, no end of bitmap", {3, 1, 0, 0, 3, 2, 0, 0}, 1},
        {"last row filled, nothing after it", {3, 1, 0, 0, 3, 2}, 1},
        {"end of bitmap early", {3, 1, 0, 1}, 1},
        {"last row short", {3, 1, 0, 0, 2, 2}, 0},
        {"second row missing", {3, 1, 0, 0}, 0},
        {"pixels after the last row", {3, 1, 0, 0, 3, 2, 0, 0, 3, 9, 0, 1}, 0},
        {"end of line past the last row", {3, 1, 0, 0, 3, 2, 0, 0, 0, 0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int topDown = 0; topDown < 2; ++topDown) {
            Bytes dst(4 * 2, 0);
            EXPECT_EQ(DecodeRle8(dst.data(), 3, 2, c.data.data(), c.data.size(), 8, topDown), c.whole);
        }
    }
    // All rows ended, but the image size given holds only the first.
    const Bytes two = {3, 1, 0, 0, 3, 2, 0, 0, 0, 1};
    Bytes one(4, 0);
    EXPECT_EQ(DecodeRle8(one.data(), 3, 2, two.data(), two.size(), 4, 0), 0);
}

TEST(Rle8, HostileItemsAreClippedToTheImage) {
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"run past the width", {200, 7, 0, 1}},
        {"literal past the width", {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {"delta far right then a run", {0, 2, 255, 0, 4, 1}},
        {"delta below the image", {0, 2, 0, 200, 4, 1}},
        {"too many end-of-lines", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5}},
        {"literal cut by the end of data", {0, 50, 1, 2}},
        {"lone count byte", {5}},
        {"delta cut short", {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int topDown = 0; topDown < 2; ++topDown) {
            Bytes dst(4 * 3, 0);
            Bytes src(c.data);
            DecodeRle8(dst.data(), 3, 3, src.data(), src.size(), static_cast<std::uint32_t>(dst.size()), topDown);
        }
    }
    // An image size smaller than the header promises bounds the rows.
    Bytes small(8, 0);
    const Bytes lines = {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1};
    EXPECT_EQ(DecodeRle8(small.data(), 2, 3, lines.data(), lines.size(), 8, 0), 0);
    EXPECT_EQ(small, (Bytes{1, 1, 0, 0, 2, 2, 0, 0}));
}

TEST(RowCopies, OpaqueKeyedAndFlipped) {
    const Bytes src = {1, 2, 3, 0, 4, 5, 6, 0};  // two rows, stride 4
    Bytes dst(10, 9);                            // two rows, stride 5
    CopyRectBytes(dst.data(), 5, src.data(), 4, 3, 2, 0);
    EXPECT_EQ(dst, (Bytes{1, 2, 3, 9, 9, 4, 5, 6, 9, 9}));
    Bytes flipped(10, 9);
    CopyRectBytes(flipped.data(), 5, src.data(), 4, 3, 2, 1);
    EXPECT_EQ(flipped, (Bytes{4, 5, 6, 9, 9, 1, 2, 3, 9, 9}));
    Bytes keyed(10, 9);
    CopyRectBytesKeyed(keyed.data(), 5, src.data(), 4, 3, 2, 0, 5);
    EXPECT_EQ(keyed, (Bytes{1, 2, 3, 9, 9, 4, 9, 6, 9, 9}));
    Bytes none(10, 9);
    CopyRectBytes(none.data(), 5, src.data(), 4, 0, 2, 0);
    EXPECT_EQ(none, Bytes(10, 9));
}

TEST(Dissolve, VisitsEveryOffsetOnceAndStopsAtOne) {
    // Mask 0x12 gives a maximal 5-bit sequence: 31 states, 1..31.
    Bytes src(32);
    for (int i = 0; i < 32; ++i) src[i] = static_cast<std::uint8_t>(i + 100);
    Bytes dst(32, 0);
    EXPECT_EQ(DissolveStep(src.data(), dst.data(), 20, 1, 0x12, 1000, 4), 1u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(dst[i], (i >= 1 && i <= 20) ? i + 100 : 0) << i;

    // Chunks of 5 continue the sequence where the last left off.
    Bytes chunked(32, 0);
    std::uint32_t state = 1;
    int passes = 0;
    do {
        state = DissolveStep(src.data(), chunked.data(), 31, state, 0x12, 5, 4);
        ++passes;
    } while (state != 1 && passes < 100);
    EXPECT_EQ(passes, 7);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(chunked[i], i + 100);
    EXPECT_EQ(chunked[0], 0);

    // Degenerate registers end instead of spinning.
    EXPECT_EQ(DissolveStep(src.data(), dst.data(), 31, 0, 0x12, 5, 4), 0u);
    DissolveStep(src.data(), dst.data(), 31, 6, 0x0, 100, 4);
    DissolveStep(src.data(), dst.data(), 31, 3, 0x3, 100, 4);
}

TEST(RowCopies, WordRowsReversed) {
    const Bytes src = {1, 2, 3, 4, 5, 6};  // three rows of 2
    Bytes dst2(12, 0);
    CopyWordRowsReversed(dst2.data(), src.data(), 2, 3, 6, 0);
    EXPECT_EQ(dst2, (Bytes{0, 0, 0, 0, 0, 0, 5, 6, 3, 4, 1, 2}));
}

}  // namespace
