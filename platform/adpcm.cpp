// Microsoft ADPCM block decoding.
#include "platform/adpcm.h"

#include <algorithm>
#include <cstdint>

#include "platform/debug.h"

namespace plat::adpcm {

// The seven predictor coefficient pairs, in 1/256 units; each channel's first header byte in a
// block picks one pair by index.
const std::int16_t kCoefficient1[kCoefficientCount] = {256, 512, 0, 192, 240, 460, 392};
const std::int16_t kCoefficient2[kCoefficientCount] = {0, -256, 0, 64, 0, -208, -232};

namespace {

// Step scaling, indexed by the raw unsigned nibble and applied in 1/256 units; the table is
// symmetric, so n and its negative counterpart scale the step alike.
constexpr std::int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};

// The decoding state of one channel: the chosen coefficient pair, the current step, and the two
// latest samples, s1 newest.
struct Channel {
    std::int32_t c1 = 0;
    std::int32_t c2 = 0;
    std::int32_t delta = 0;
    std::int32_t s1 = 0;
    std::int32_t s2 = 0;
};

inline std::int16_t Expand(Channel& c, unsigned nibble) {
    // The prediction divides (rounding toward zero), as the format's encoder does.
    std::int32_t predicted = (c.s1 * c.c1 + c.s2 * c.c2) / 256;
    // Nibbles 8 to 15 map to −8 to −1; for example, 9 − 16 gives −7.
    const std::int32_t signedNibble = static_cast<std::int32_t>(nibble) - ((nibble & 8U) << 1U);
    predicted += signedNibble * c.delta;
    const std::int32_t sample = std::clamp(predicted, -32768, 32767);
    c.s2 = c.s1;
    c.s1 = sample;
    // Example: with delta 16 and nibble 0, 230 × 16 >> 8 = 14, which the clamp below raises back
    // to 16.
    c.delta = (kAdaptation[nibble] * c.delta) >> 8;
    // A hostile stream must not grow the step past what the products can hold.
    c.delta = std::clamp(c.delta, 16, INT32_MAX / 768);
    return static_cast<std::int16_t>(sample);
}

inline std::int16_t Signed16(const std::uint8_t* p) {
    // The two bytes are read little-endian, low byte first.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

std::size_t SamplesInBlock(std::size_t blockBytes, int channels) {
    if (channels < 1 || channels > 2 || blockBytes < HeaderSize(channels)) return 0;
    // A block holds its two header samples plus two samples per data byte, shared among the
    // channels; for example, 512 bytes with a 7-byte mono header give 1012.
    return 2 + (blockBytes - HeaderSize(channels)) * 2 / static_cast<std::size_t>(channels);
}

std::size_t SamplesPerBlock(std::size_t blockAlign, int channels) { return SamplesInBlock(blockAlign, channels); }

std::size_t DecodeBlock(std::span<const std::uint8_t> block, int channels, std::size_t maxSamples,
                        std::int16_t* out) {
    // out must hold samples × channels values, interleaved by channel. A maxSamples of 0 means no
    // limit.
    std::size_t samples = SamplesInBlock(block.size(), channels);
    if (samples == 0) {
        PW_DEBUG(Media, "adpcm: block of %zu bytes is too short for %d channels", block.size(), channels);
        return 0;
    }
    if (maxSamples != 0) samples = std::min(samples, maxSamples);
    Channel ch[2];
    const std::uint8_t* p = block.data();
    for (int c = 0; c < channels; ++c) {
        // The block header stores, per channel, first the predictor index, then the step, then s1,
        // then s2, each field repeated for every channel.
        const unsigned index = p[c];
        if (index >= kCoefficientCount) {
            PW_DEBUG(Media, "adpcm: predictor index %u out of range", index);
            return 0;
        }
        ch[c].c1 = kCoefficient1[index];
        ch[c].c2 = kCoefficient2[index];
    }
    p += channels;
    for (int c = 0; c < channels; ++c, p += 2) ch[c].delta = Signed16(p);
    for (int c = 0; c < channels; ++c, p += 2) ch[c].s1 = Signed16(p);
    for (int c = 0; c < channels; ++c, p += 2) ch[c].s2 = Signed16(p);
    // The header's samples come out oldest first.
    for (int c = 0; c < channels; ++c) out[c] = static_cast<std::int16_t>(ch[c].s2);
    // With maxSamples 1, only the oldest header sample is given out.
    if (samples < 2) return samples;
    for (int c = 0; c < channels; ++c) out[channels + c] = static_cast<std::int16_t>(ch[c].s1);
    std::int16_t* o = out + 2 * channels;
    // The two header samples are already written, so only the rest come from nibbles, one per
    // sample per channel.
    const std::size_t nibbles = (samples - 2) * static_cast<std::size_t>(channels);
    const std::uint8_t* end = block.data() + block.size();
    if (channels == 1) {
        Channel& c = ch[0];
        std::size_t i = 0;
        // Each byte holds two successive mono samples, high nibble first; the loop also stops at
        // the end of the block.
        for (; i + 1 < nibbles && p < end; i += 2, ++p) {
            *o++ = Expand(c, *p >> 4U);
            *o++ = Expand(c, *p & 0x0FU);
        }
        // An odd nibble count takes only the high nibble of the last byte.
        if (i < nibbles && p < end) *o++ = Expand(c, *p >> 4U);
    } else {
        // In stereo, each byte holds one sample pair: the high nibble goes to the first channel
        // and the low nibble to the second.
        for (std::size_t i = 0; i < nibbles && p < end; i += 2, ++p) {
            *o++ = Expand(ch[0], *p >> 4U);
            *o++ = Expand(ch[1], *p & 0x0FU);
        }
    }
    // The full sample count is returned even when the block's bytes ran out before that many
    // samples were written.
    return samples;
}

}  // namespace plat::adpcm
