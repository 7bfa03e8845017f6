// Movie frames reduced to the screen palette's indexes. A frame of a period
// codec repeats most of the last one exactly (unchanged blocks are not
// coded), so the reducer keeps the last frame's pixels and reduces only the
// runs that differ; the rest of the last answer stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/nearest_cache.h"

namespace plat {

class FrameReducer {
public:
    enum class Layout {
        Rgb24,  // 3 bytes a pixel: red, green, blue
        Xrgb32  // a native 32-bit word a pixel: 0xRRGGBB (the top byte ignored)
    };

    // Reduces width x height pixels (rows `pitch` bytes apart) to the
    // palette's indexes: the nearest colour, lowest index on a tie. Returns
    // the rows of an 8-bit DIB ((width + 3) & ~3 bytes each), top-down.
    const std::vector<BYTE>& Reduce(const std::array<PALETTEENTRY, 256>& palette, Layout layout, const std::uint8_t* bits,
                                    std::ptrdiff_t pitch, int width, int height);

    FrameReducer() = default;
    FrameReducer(const FrameReducer&) = delete;
    FrameReducer& operator=(const FrameReducer&) = delete;
    // Leaves its buffers to the next reducer made.
    ~FrameReducer();

    // The next frame is reduced whole.
    void Forget() { valid_ = false; }

    // The colour look-up all reducers share: every movie on the screen
    // reduces to the screen's one palette, so a movie opened after another
    // finds its colours already searched.
    static NearestCache& SharedNearest();

private:
    template <Layout L>
    void ReduceAll(const std::uint8_t* bits, std::ptrdiff_t pitch, bool reuse);

    std::uint64_t generation_ = 0;  // the shared look-up's palette the indexes were made with
    std::vector<BYTE> indexes_;
    std::vector<std::uint8_t> previous_;  // the last frame's pixels, rows packed
    int width_ = 0;
    int height_ = 0;
    Layout layout_ = Layout::Rgb24;
    bool valid_ = false;  // previous_ and indexes_ hold the last frame and its reduction
};

}  // namespace plat
