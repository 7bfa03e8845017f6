// Nearest palette colour of an RGB value, remembered: a movie frame holds far
// fewer colours than pixels, and each frame looks most of them up again.
// The rule is the drawing layer's (smallest squared distance, lowest index
// on a tie); a change of palette empties the cache.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/screen.h"

namespace plat {

class NearestCache {
public:
    // Uses this palette from now on.
    void Use(const std::array<PALETTEENTRY, 256>& palette) {
        if (valid_ && SamePalette(palette)) return;
        palette_ = palette;
        valid_ = true;
        keys_.assign(kSize, kEmpty);
        values_.assign(kSize, 0);
    }

    // The palette index nearest 0xRRGGBB.
    BYTE Lookup(std::uint32_t rgb) {
        const std::uint32_t slot = ((rgb * 2654435761u) >> 16) & (kSize - 1);
        if (keys_[slot] == rgb) return values_[slot];
        const auto index = static_cast<BYTE>(detail::NearestIndex(palette_.data(), 256, static_cast<BYTE>(rgb >> 16),
                                                                  static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb)));
        keys_[slot] = rgb;
        values_[slot] = index;
        return index;
    }

private:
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
    std::vector<std::uint32_t> keys_;
    std::vector<BYTE> values_;
};

}  // namespace plat
