#include "graphics/QMCRunLength.h"

#include <algorithm>
#include <cstring>

using plat::BYTE;

namespace {

// Writes `n` bytes of a run, or skips them when keyed and the value is the key.
template <bool Keyed>
inline void PutRun(BYTE* out, std::size_t n, BYTE value, BYTE key) {
    if (Keyed && value == key) return;
    std::memset(out, value, n);
}

template <bool Keyed>
inline void PutLiteral(BYTE* out, const BYTE* in, std::size_t n, BYTE key) {
    if (!Keyed) {
        std::memcpy(out, in, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (in[i] != key) out[i] = in[i];
}

// One decoder for the four variants. `rowWidth` 0 means no row padding.
template <bool Rows, bool Keyed>
std::size_t DecodeFrame(const BYTE* src, std::size_t srcSize, std::size_t length, BYTE* dst,
                        std::uint32_t rowWidth, BYTE key) {
    if (!dst || !src) return 0;
    const bool padded = Rows && rowWidth > 0;
    std::size_t pos = 0;
    std::size_t in = 0;
    std::size_t left = padded ? rowWidth : 0;  // pixels left in the row
    while (pos < length && in < srcSize) {
        const BYTE c = src[in++];
        std::size_t count = c & 0x7F;
        const bool literal = (c & 0x80) != 0;
        BYTE value = 0;
        if (!literal) {
            if (in >= srcSize) break;
            value = src[in++];
        } else {
            count = std::min(count, srcSize - in);
        }
        while (count > 0 && pos < length) {
            std::size_t n = std::min(count, length - pos);
            if (padded) n = std::min(n, left);
            if (literal) {
                PutLiteral<Keyed>(dst + pos, src + in, n, key);
                in += n;
            } else {
                PutRun<Keyed>(dst + pos, n, value, key);
            }
            pos += n;
            count -= n;
            if (padded) {
                left -= n;
                if (left == 0) {
                    pos = std::min(pos + 2, length);
                    left = rowWidth;
                }
            }
        }
        if (literal) in += count;  // the part cut at the destination's end
    }
    return pos;
}

}  // namespace

std::size_t DecodeRun(const BYTE* source, std::size_t sourceSize, std::size_t length, BYTE* destination) {
    return DecodeFrame<false, false>(source, sourceSize, length, destination, 0, 0);
}

std::size_t DecodeRunRows(const BYTE* source, std::size_t sourceSize, std::size_t length, BYTE* destination,
                          std::uint32_t rowWidth) {
    return DecodeFrame<true, false>(source, sourceSize, length, destination, rowWidth, 0);
}

std::size_t DecodeRunKeyed(const BYTE* source, std::size_t sourceSize, std::size_t length, BYTE* destination,
                           BYTE key) {
    return DecodeFrame<false, true>(source, sourceSize, length, destination, 0, key);
}

std::size_t DecodeRunRowsKeyed(const BYTE* source, std::size_t sourceSize, std::size_t length,
                               BYTE* destination, std::uint32_t rowWidth, BYTE key) {
    return DecodeFrame<true, true>(source, sourceSize, length, destination, rowWidth, key);
}

namespace {

// Unaligned loads and stores of 2, 4, 8 and 16 bytes (memcpy of a fixed
// size compiles to a single move).
template <std::size_t N>
struct Chunk {
    BYTE b[N];
};
template <std::size_t N>
inline Chunk<N> Load(const BYTE* p) {
    Chunk<N> c;
    std::memcpy(&c, p, N);
    return c;
}
template <std::size_t N>
inline void Store(BYTE* p, const Chunk<N>& c) {
    std::memcpy(p, &c, N);
}

// Writes `count` (1..255) copies of the value. Short runs use two stores of
// the size class that may overlap in the middle but never leave the run;
// longer ones go 16 bytes at a time with a last store that ends the run.
inline void FillRun(BYTE* p, BYTE value, std::size_t count) {
    const std::uint64_t half = 0x0101010101010101ull * value;
    if (count <= 16) {
        if (count >= 8) {
            std::memcpy(p, &half, 8);
            std::memcpy(p + count - 8, &half, 8);
        } else if (count >= 4) {
            const std::uint32_t q = static_cast<std::uint32_t>(half);
            std::memcpy(p, &q, 4);
            std::memcpy(p + count - 4, &q, 4);
        } else if (count >= 2) {
            const std::uint16_t d = static_cast<std::uint16_t>(half);
            std::memcpy(p, &d, 2);
            std::memcpy(p + count - 2, &d, 2);
        } else {
            p[0] = value;
        }
        return;
    }
    const std::uint64_t pattern[2] = {half, half};
    BYTE* const last = p + count - 16;
    for (; p < last; p += 16) std::memcpy(p, pattern, 16);
    std::memcpy(last, pattern, 16);
}

// Copies `count` (1..255) bytes the same way: two overlapping moves of the
// size class for short literals, 16-byte moves for longer ones.
inline void CopyLiteral(BYTE* d, const BYTE* s, std::size_t count) {
    if (count <= 16) {
        if (count >= 8) {
            const Chunk<8> a = Load<8>(s), b = Load<8>(s + count - 8);
            Store(d, a);
            Store(d + count - 8, b);
        } else if (count >= 4) {
            const Chunk<4> a = Load<4>(s), b = Load<4>(s + count - 4);
            Store(d, a);
            Store(d + count - 4, b);
        } else if (count >= 2) {
            const Chunk<2> a = Load<2>(s), b = Load<2>(s + count - 2);
            Store(d, a);
            Store(d + count - 2, b);
        } else {
            d[0] = s[0];
        }
        return;
    }
    const std::size_t lastAt = count - 16;
    for (std::size_t i = 0; i < lastAt; i += 16) Store(d + i, Load<16>(s + i));
    Store(d + lastAt, Load<16>(s + lastAt));
}

}  // namespace

int DecodeRle8(BYTE* destination, std::int32_t width, std::int32_t height, const BYTE* source,
               std::size_t sourceSize, std::uint32_t imageSize, int topDown) {
    if (!destination || !source || width <= 0 || height == 0) return 0;
    if (height < 0) height = -height;
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
    const std::size_t rows = std::min<std::size_t>(static_cast<std::size_t>(height), imageSize / stride);
    if (rows == 0) return 0;
    const std::size_t w = static_cast<std::size_t>(width);
    // Bottom-up: line 0 is the first row in memory; top-down: the last.
    const std::ptrdiff_t step = topDown ? -static_cast<std::ptrdiff_t>(stride) : static_cast<std::ptrdiff_t>(stride);
    BYTE* const first = topDown ? destination + (rows - 1) * stride : destination;

    std::size_t row = 0;  // line of the picture, 0 = first decoded
    std::size_t col = 0;  // may run past the width: such pixels are dropped
    BYTE* line = first;
    const BYTE* s = source;
    const BYTE* const end = source + sourceSize;
    while (end - s >= 2) {
        const std::size_t count = s[0];
        const BYTE value = s[1];
        s += 2;
        // Pixels of the row still to fill; 0 once past the width.
        const std::size_t room = col < w ? w - col : 0;
        if (count > 0) {
            // One bounds check per item: a run inside the row is written
            // whole, one crossing the width is cut there.
            if (count <= room) {
                if (count == 1)  // the commonest item of detailed pictures
                    line[col] = value;
                else
                    FillRun(line + col, value, count);
            } else if (room > 0) {
                std::memset(line + col, value, room);
            }
            col += count;
            continue;
        }
        switch (value) {
        case 0:  // end of line
            if (++row >= rows) {
                // After the last row only an end of bitmap may follow (writers
                // end every row, the last one too, before it) or nothing.
                return rows == static_cast<std::size_t>(height) && (end - s < 2 || (s[0] == 0 && s[1] == 1)) ? 1 : 0;
            }
            line += step;
            col = 0;
            break;
        case 1:  // end of bitmap
            return 1;
        case 2: {  // delta: dx right, dy lines on
            if (end - s < 2) return 0;
            const std::size_t dx = s[0];
            const std::size_t dy = s[1];
            s += 2;
            row += dy;
            if (row >= rows) return 0;
            line += step * static_cast<std::ptrdiff_t>(dy);
            col += dx;
            break;
        }
        default: {  // literal run, padded to an even count
            const std::size_t n = value;
            const std::size_t left = static_cast<std::size_t>(end - s);
            if (n < left && n <= room) {  // whole literal and its pad byte present, inside the row
                CopyLiteral(line + col, s, n);
                col += n;
                s += n + (n & 1);
                break;
            }
            const std::size_t avail = std::min(n, left);
            if (room > 0) std::memcpy(line + col, s, std::min(avail, room));
            col += n;
            if (avail < n) return 0;
            s += n + (n & 1);
            if (s > end) return 0;
            break;
        }
        }
    }
    // Data that ends with the last row filled is a whole picture, its end
    // of bitmap left out.
    return rows == static_cast<std::size_t>(height) && row + 1 == rows && col >= w ? 1 : 0;
}

void CopyRectBytes(BYTE* destination, std::int32_t destinationStride, const BYTE* source,
                   std::int32_t sourceStride, std::int32_t width, std::int32_t height, int flip) {
    if (!destination || !source || width <= 0 || height <= 0) return;
    std::ptrdiff_t dstStep = destinationStride;
    BYTE* d = destination;
    if (flip) {
        d = destination + static_cast<std::ptrdiff_t>(height - 1) * destinationStride;
        dstStep = -dstStep;
    }
    const BYTE* s = source;
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(d, s, static_cast<std::size_t>(width));
        d += dstStep;
        s += sourceStride;
    }
}

void CopyRectBytesKeyed(BYTE* destination, std::int32_t destinationStride, const BYTE* source,
                        std::int32_t sourceStride, std::int32_t width, std::int32_t height, int flip,
                        BYTE key) {
    if (!destination || !source || width <= 0 || height <= 0) return;
    std::ptrdiff_t dstStep = destinationStride;
    BYTE* d = destination;
    if (flip) {
        d = destination + static_cast<std::ptrdiff_t>(height - 1) * destinationStride;
        dstStep = -dstStep;
    }
    const BYTE* s = source;
    for (std::int32_t y = 0; y < height; ++y) {
        // Every byte is stored (the key keeps what was there): the loop has
        // no branch and runs many bytes a step.
        for (std::int32_t x = 0; x < width; ++x) {
            const BYTE v = s[x];
            d[x] = v != key ? v : d[x];
        }
        d += dstStep;
        s += sourceStride;
    }
}

std::uint32_t DissolveStep(const BYTE* source, BYTE* destination, std::uint32_t limit, std::uint32_t state,
                           std::uint32_t mask, std::int32_t count, std::int32_t width) {
    (void)width;  // offset = row * width + column is the state itself
    if (!source || !destination || state == 0) return state;
    // A register of b bits repeats within 2^b steps; past that the mask
    // cannot bring the state back to 1 and the pass ends.
    const std::uint32_t top = std::max(mask, state);
    int bits = 0;
    while (bits < 32 && (top >> bits) != 0) ++bits;
    const std::uint64_t maxSteps = (bits >= 32) ? (1ull << 32) : (1ull << bits) + 1;
    std::uint64_t steps = 0;
    do {
        const std::uint32_t out = state & 1u;
        state >>= 1;
        if (out) state ^= mask;
        if (state != 0 && state <= limit) {
            destination[state] = source[state];
            if (--count <= 0) break;
        }
        if (state == 0) break;
    } while (state != 1 && ++steps < maxSteps);
    return state;
}

void CopyWordRowsReversed(BYTE* destination, const BYTE* source, std::uint32_t rowBytes, std::uint32_t rows,
                          std::uint32_t offset, int flag) {
    (void)flag;
    if (!destination || !source || rowBytes == 0 || rows == 0) return;
    BYTE* d = destination + offset;
    const BYTE* s = source + offset - rowBytes;
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(d, s, rowBytes);
        d += rowBytes;
        s -= rowBytes;
    }
}
