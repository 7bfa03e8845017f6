// Microsoft ADPCM (format tag 2): 4-bit samples predicted from the two
// before them with one of seven coefficient pairs, in blocks that each start
// with a header of the predictor, step and two first samples per channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat::adpcm {

constexpr int kCoefficientCount = 7;
// The standard coefficient pairs, in 1/256 units.
extern const std::int16_t kCoefficient1[kCoefficientCount];
extern const std::int16_t kCoefficient2[kCoefficientCount];

// The size of a block's header for that many channels.
constexpr std::size_t HeaderSize(int channels) { return 7 * static_cast<std::size_t>(channels); }
// Samples per channel in a block of that many bytes (0 when it is shorter
// than its header).
std::size_t SamplesInBlock(std::size_t blockBytes, int channels);
// The usual samples per block written in the format's extra bytes.
std::size_t SamplesPerBlock(std::size_t blockAlign, int channels);

// Decodes one block (1 or 2 channels) into interleaved 16-bit samples: at
// most `maxSamples` per channel (the format's samples per block; 0 takes what
// the block holds). Answers the samples per channel written, or 0 for a block
// that cannot be decoded (too short, a predictor index out of range, a bad
// channel count); `out` must hold SamplesInBlock(...) x channels values.
std::size_t DecodeBlock(std::span<const std::uint8_t> block, int channels, std::size_t maxSamples,
                        std::int16_t* out);

}  // namespace plat::adpcm
