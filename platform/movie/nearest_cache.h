// Nearest palette colour of an RGB value, remembered: a movie frame holds far
// fewer colours than pixels, and each frame looks most of them up again.
// The rule is the drawing layer's (smallest squared distance, lowest index
// on a tie); a change of palette empties the cache.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/screen.h"

namespace plat {

class NearestCache {
public:
    // Uses this palette from now on; false when it differs from the last.
    bool Use(const std::array<PALETTEENTRY, 256>& palette) {
        if (valid_ && SamePalette(palette)) return true;
        palette_ = palette;
        valid_ = true;
        ++generation_;
        keys_.assign(kSize, kEmpty);
        values_.resize(kSize);
        BuildCells();
        return false;
    }

    // Counts the palettes used: the same number, the same answers.
    std::uint64_t Generation() const { return generation_; }

    // The palette index nearest 0xRRGGBB.
    BYTE Lookup(std::uint32_t rgb) {
        const std::uint32_t slot = ((rgb * 2654435761u) >> 16) & (kSize - 1);
        if (keys_[slot] == rgb) return values_[slot];
        const BYTE index = Search(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                  static_cast<int>(rgb & 0xFF));
        keys_[slot] = rgb;
        values_[slot] = index;
        return index;
    }

    // The same answer as the drawing layer's search over all 256 entries,
    // found among the entries that can be nearest to anything in the
    // colour's cell (in index order, so a tie still goes to the lowest).
    BYTE Search(int r, int g, int b) const {
        const std::size_t cell = CellOf(r, g, b);
        std::int32_t bestD = INT32_MAX;
        BYTE best = 0;
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const BYTE i = candidates_[k];
            const PALETTEENTRY& e = palette_[i];
            const std::int32_t dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
            const std::int32_t d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
                if (d == 0) break;
            }
        }
        return best;
    }

private:
    // 8 x 8 x 8 cells of 32 levels a side.
    static constexpr int kCellShift = 5;
    static constexpr int kCells = 256 >> kCellShift;
    static std::size_t CellOf(int r, int g, int b) {
        return (static_cast<std::size_t>(r >> kCellShift) * kCells + static_cast<std::size_t>(g >> kCellShift)) * kCells +
               static_cast<std::size_t>(b >> kCellShift);
    }
    // Squared distances from a level to the span [low, high] of a cell side:
    // the least and the greatest.
    static std::int32_t Nearest1(int v, int low, int high) {
        const int d = v < low ? low - v : v > high ? v - high : 0;
        return d * d;
    }
    static std::int32_t Farthest1(int v, int low, int high) {
        const int d = std::max(v - low, high - v);
        return d * d;
    }
    // For each cell, the entries whose least distance to the cell is no
    // more than the smallest greatest distance of any entry: the nearest
    // entry of every colour in the cell is one of them.
    void BuildCells() {
        cellStart_.assign(static_cast<std::size_t>(kCells) * kCells * kCells + 1, 0);
        candidates_.clear();
        constexpr int side = 1 << kCellShift;
        std::array<std::int32_t, 256> least{};
        for (int cr = 0; cr < kCells; ++cr)
            for (int cg = 0; cg < kCells; ++cg)
                for (int cb = 0; cb < kCells; ++cb) {
                    const int r0 = cr * side, g0 = cg * side, b0 = cb * side;
                    std::int32_t bound = INT32_MAX;
                    for (int i = 0; i < 256; ++i) {
                        const PALETTEENTRY& e = palette_[static_cast<std::size_t>(i)];
                        least[static_cast<std::size_t>(i)] = Nearest1(e.peRed, r0, r0 + side - 1) +
                                                             Nearest1(e.peGreen, g0, g0 + side - 1) +
                                                             Nearest1(e.peBlue, b0, b0 + side - 1);
                        bound = std::min(bound, Farthest1(e.peRed, r0, r0 + side - 1) +
                                                    Farthest1(e.peGreen, g0, g0 + side - 1) +
                                                    Farthest1(e.peBlue, b0, b0 + side - 1));
                    }
                    for (int i = 0; i < 256; ++i) {
                        if (least[static_cast<std::size_t>(i)] <= bound) candidates_.push_back(static_cast<BYTE>(i));
                    }
                    cellStart_[CellOf(r0, g0, b0) + 1] = static_cast<std::uint32_t>(candidates_.size());
                }
    }

    static constexpr std::uint32_t kSize = 1u << 16;
    static constexpr std::uint32_t kEmpty = 0xFF000000u;  // never an 0xRRGGBB value

    bool SamePalette(const std::array<PALETTEENTRY, 256>& p) const {
        for (int i = 0; i < 256; ++i) {
            const auto& a = palette_[i];
            const auto& b = p[i];
            if (a.peRed != b.peRed || a.peGreen != b.peGreen || a.peBlue != b.peBlue) return false;
        }
        return true;
    }

    std::array<PALETTEENTRY, 256> palette_{};
    bool valid_ = false;
    std::uint64_t generation_ = 0;
    std::vector<std::uint32_t> keys_;
    std::vector<BYTE> values_;
    std::vector<std::uint32_t> cellStart_;  // candidates of cell c: [cellStart_[c], cellStart_[c + 1])
    std::vector<BYTE> candidates_;
};

}  // namespace plat
