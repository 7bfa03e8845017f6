/*
 * Reduces movie frames to palette indexes, keeping each frame's pixels so the next frame is
 * compared in runs of 16 and only runs that changed are looked up. Reduce decides whether the last
 * frame's state can serve (same palette generation, size and layout), sizes the buffers, and hands
 * the pixels to ReduceAll for the chosen layout. Colours go through one NearestCache shared by
 * every reducer, and a destroyed reducer's buffers are parked for the next one to take.
 */
#include "platform/movie/frame_reducer.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Pixels compared with the last frame at a time.
constexpr int kRun = 16;

template <FrameReducer::Layout L>
constexpr int kBytes = L == FrameReducer::Layout::Rgb24 ? 3 : 4;

template <FrameReducer::Layout L>
std::uint32_t ColourAt(const std::uint8_t* p) {
    // Both layouts yield 0xRRGGBB: three bytes in order, or a native word read by memcpy (no
    // alignment needed) with its top byte masked off.
    if constexpr (L == FrameReducer::Layout::Rgb24) {
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    } else {
        std::uint32_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return v & 0xFFFFFFu;
    }
}

// Buffers a reducer left behind, for the next one to take as they are.
struct SpareBuffers {
    std::vector<BYTE> indexes;
    std::vector<std::uint8_t> previous;
};

SpareBuffers& Spare() {
    static auto* spare = new SpareBuffers;  // outlives every reducer, at exit too
    return *spare;
}

}  // namespace

NearestCache& FrameReducer::SharedNearest() {
    static auto* nearest = new NearestCache;  // outlives every reducer, at exit too
    return *nearest;
}

FrameReducer::~FrameReducer() {
    SpareBuffers& spare = Spare();
    // Keeps whichever buffer is larger, so the spare holds the largest capacity seen.
    if (indexes_.capacity() > spare.indexes.capacity()) spare.indexes.swap(indexes_);
    if (previous_.capacity() > spare.previous.capacity()) spare.previous.swap(previous_);
}

template <FrameReducer::Layout L>
void FrameReducer::ReduceAll(const std::uint8_t* bits, std::ptrdiff_t pitch, bool reuse) {
    constexpr int bytes = kBytes<L>;
    // Index rows are padded to four bytes, so width 321 gives 324; the kept pixels are packed
    // without padding.
    const std::size_t stride = static_cast<std::size_t>((width_ + 3) & ~3);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * bytes;
    // Neighbouring pixels are often the same colour (the codecs draw in
    // blocks): the last answer serves again.
    std::uint32_t last = 0xFF000000u;
    // The start value of last has its top byte set, which no masked colour has, so the first pixel
    // is always looked up.
    BYTE lastIndex = 0;
    NearestCache& nearest = SharedNearest();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint8_t* before = previous_.data() + static_cast<std::size_t>(y) * rowBytes;
        BYTE* out = indexes_.data() + static_cast<std::size_t>(y) * stride;
        for (int x0 = 0; x0 < width_; x0 += kRun) {
            const int n = std::min(kRun, width_ - x0);
            const std::size_t at = static_cast<std::size_t>(x0) * bytes;
            const std::size_t len = static_cast<std::size_t>(n) * bytes;
            // A run equal to the stored one keeps its indexes from the last frame; without reuse
            // every run is reduced and every index written.
            if (reuse && std::memcmp(src + at, before + at, len) == 0) continue;
            for (int x = x0; x < x0 + n; ++x) {
                const std::uint32_t c = ColourAt<L>(src + static_cast<std::size_t>(x) * bytes);
                if (c != last) {
                    last = c;
                    lastIndex = nearest.Lookup(c);
                }
                out[x] = lastIndex;
            }
            // The run becomes the comparison for the next frame.
            std::memcpy(before + at, src + at, len);
        }
    }
}

const std::vector<BYTE>& FrameReducer::Reduce(const std::array<PALETTEENTRY, 256>& palette, Layout layout,
                                              const std::uint8_t* bits, std::ptrdiff_t pitch, int width, int height) {
    // Empty input clears the answer and marks it invalid, so the next frame is reduced whole.
    if (width <= 0 || height <= 0 || bits == nullptr) {
        indexes_.clear();
        valid_ = false;
        return indexes_;
    }
    NearestCache& nearest = SharedNearest();
    nearest.Use(palette);
    // Another generation means the indexes were made with another palette and must all be redone.
    const bool samePalette = nearest.Generation() == generation_;
    generation_ = nearest.Generation();
    const bool reuse = valid_ && samePalette && width == width_ && height == height_ && layout == layout_;
    if (!reuse) {
        width_ = width;
        height_ = height;
        layout_ = layout;
        // A whole reduction writes every pixel and every kept byte: only the
        // padding at the rows' ends is set here, and buffers a closed movie
        // left serve again.
        SpareBuffers& spare = Spare();
        // Only an empty buffer takes the spare, which then holds this reducer's empty one.
        if (indexes_.capacity() == 0) indexes_.swap(spare.indexes);
        if (previous_.capacity() == 0) previous_.swap(spare.previous);
        const std::size_t stride = static_cast<std::size_t>((width + 3) & ~3);
        indexes_.resize(stride * height);
        // ReduceAll writes just width indexes a row, so the padding is zeroed here.
        if (stride != static_cast<std::size_t>(width)) {
            for (int y = 0; y < height; ++y)
                std::fill(indexes_.begin() + static_cast<std::ptrdiff_t>(y * stride + width),
                          indexes_.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride), BYTE{0});
        }
        previous_.resize(static_cast<std::size_t>(width) * height * (layout == Layout::Rgb24 ? 3 : 4));
    }
    if (layout == Layout::Rgb24) {
        ReduceAll<Layout::Rgb24>(bits, pitch, reuse);
    } else {
        ReduceAll<Layout::Xrgb32>(bits, pitch, reuse);
    }
    valid_ = true;
    return indexes_;
}

}  // namespace plat
