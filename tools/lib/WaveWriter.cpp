/*
 * Builds RIFF WAVE files in memory: 8- or 16-bit PCM, and Microsoft ADPCM from a block encoder
 * that tries every coefficient pair per channel and keeps the one with the least squared error.
 * Riff and Chunk give both formats their container, with a fact chunk for ADPCM only. The file
 * also builds the PLAYWAVE action record and synthesizes the sample title's sounds, which
 * WriteSampleSounds writes into a folder.
 */
#include "tools/lib/WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/QMCArchive.h"
#include "platform/adpcm.h"
#include "platform/byte_order.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

namespace {

using plat::byte_order::AppendLE16;
using plat::byte_order::AppendLE32;

// The step multiplier for each 4-bit code (0..7 positive, 8..15 negative), in 256ths: code 4 gives
// 307/256, about 1.2 times the step.
constexpr std::int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};

// The size field counts the body without its pad byte, but an odd body gets one zero byte so the
// next chunk starts even: a 3-byte body takes 4+4+3+1 = 12 bytes.
void Chunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    AppendLE32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if ((body.size() & 1U) != 0) out.push_back(0);
}

std::vector<std::uint8_t> Riff(const std::vector<std::uint8_t>& format, const std::vector<std::uint8_t>& data,
                               const std::vector<std::uint8_t>* fact) {
    // The RIFF size counts from "WAVE" onward, so it is the whole file less 8 bytes.
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", format);
    if (fact != nullptr) Chunk(body, "fact", *fact);
    Chunk(body, "data", data);
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
    AppendLE32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// One channel's encoding of a block with a coefficient pair: the nibbles
// and the squared error of what a decoder would make of them.
struct ChannelCode {
    // One 4-bit code per sample from the third on, in two's complement in the low bits.
    std::vector<std::uint8_t> nibbles;
    // The starting step, which goes into the block header.
    std::int32_t delta = 16;
    // The sum of squared errors, used to choose between the coefficient pairs.
    double error = 0;
};

ChannelCode EncodeChannel(const std::int16_t* s, std::size_t count, int channels, int pair) {
    ChannelCode code;
    const std::int32_t c1 = plat::adpcm::kCoefficient1[pair];
    const std::int32_t c2 = plat::adpcm::kCoefficient2[pair];
    // Reads the channel's i-th sample; `s` points at the channel's first sample and the stride is
    // the channel count.
    auto at = [&](std::size_t i) { return static_cast<std::int32_t>(s[i * static_cast<std::size_t>(channels)]); };
    // A starting step from the first differences.
    std::int32_t spread = 0;
    // Adds the four differences between samples 1 and 5. If each is 100, the spread is 400 and the
    // starting step is 50.
    for (std::size_t i = 2; i < std::min<std::size_t>(count, 6); ++i) spread += std::abs(at(i) - at(i - 1));
    code.delta = std::clamp(spread / 8, 16, 0x7FFF);
    std::int32_t delta = code.delta;
    // The first two samples go into the header unencoded, so prediction starts from them.
    std::int32_t s1 = at(1);
    std::int32_t s2 = at(0);
    for (std::size_t i = 2; i < count; ++i) {
        // The coefficients are scaled by 256.
        const std::int32_t predicted = (s1 * c1 + s2 * c2) / 256;
        const double want = static_cast<double>(at(i) - predicted) / delta;
        // A residual of 130 with a step of 50 gives 2.6, so the code is 3; the error is then
        // 130-150 = -20, adding 400.
        const auto nibble = static_cast<std::int32_t>(std::clamp(std::lround(want), -8L, 7L));
        // The clamped reconstruction is what a decoder would produce, and it feeds the next
        // prediction, so the encoder stays in step with the decoder.
        const std::int32_t sample = std::clamp(predicted + nibble * delta, -32768, 32767);
        const double e = at(i) - sample;
        code.error += e * e;
        code.nibbles.push_back(static_cast<std::uint8_t>(nibble & 0x0F));
        s2 = s1;
        s1 = sample;
        // The cap of max/768 keeps 768 times the step, the largest product with the table, inside
        // int32. The floor of 16 keeps the step from collapsing.
        delta = std::clamp((kAdaptation[nibble & 0x0F] * delta) >> 8, 16, std::numeric_limits<std::int32_t>::max() / 768);
    }
    return code;
}

}  // namespace

std::vector<std::uint8_t> PcmWaveFile(int channels, std::uint32_t rate, int bits, const Samples& samples) {
    // Two channels of 8 bits give a block align of 2; at 11025 Hz that is 22050 bytes a second.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    std::vector<std::uint8_t> format;
    AppendLE16(format, 1);
    AppendLE16(format, static_cast<std::uint16_t>(channels));
    AppendLE32(format, rate);
    AppendLE32(format, rate * align);
    AppendLE16(format, align);
    AppendLE16(format, static_cast<std::uint16_t>(bits));
    std::vector<std::uint8_t> data;
    for (std::int16_t v : samples) {
        // Unsigned 8-bit from the high byte: -32768 becomes 0 and 32767 becomes 255.
        if (bits == 8) data.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
        else AppendLE16(data, static_cast<std::uint16_t>(v));
    }
    return Riff(format, data, nullptr);
}

std::vector<std::uint8_t> EncodeAdpcmBlock(const std::int16_t* samples, std::size_t count, int channels,
                                           int blockAlign) {
    const std::size_t perBlock = plat::adpcm::SamplesInBlock(static_cast<std::size_t>(blockAlign), channels);
    // A short last block repeats its last sample to the block's length.
    std::vector<std::int16_t> padded(perBlock * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < perBlock; ++i) {
        // Frames past `count` repeat the last frame; with no samples at all the block is silent.
        const std::size_t from = std::min(i, count == 0 ? 0 : count - 1);
        for (int c = 0; c < channels; ++c)
            padded[i * channels + c] = count == 0 ? 0 : samples[from * channels + c];
    }
    std::vector<ChannelCode> best(static_cast<std::size_t>(channels));
    std::vector<int> pairs(static_cast<std::size_t>(channels), 0);
    for (int c = 0; c < channels; ++c) {
        for (int p = 0; p < plat::adpcm::kCoefficientCount; ++p) {
            ChannelCode code = EncodeChannel(padded.data() + c, perBlock, channels, p);
            // Pair 0 seeds the best result; a tie keeps the earlier pair.
            if (p == 0 || code.error < best[c].error) {
                best[c] = std::move(code);
                pairs[c] = p;
            }
        }
    }
    // The header groups are each interleaved across channels: predictor indexes, steps, then
    // sample 1 and then sample 0.
    std::vector<std::uint8_t> block;
    for (int c = 0; c < channels; ++c) block.push_back(static_cast<std::uint8_t>(pairs[c]));
    for (int c = 0; c < channels; ++c) AppendLE16(block, static_cast<std::uint16_t>(best[c].delta));
    for (int c = 0; c < channels; ++c) AppendLE16(block, static_cast<std::uint16_t>(padded[channels + c]));
    for (int c = 0; c < channels; ++c) AppendLE16(block, static_cast<std::uint16_t>(padded[c]));
    // The two header samples carry no code.
    const std::size_t nibbles = perBlock - 2;
    if (channels == 1) {
        // Mono packs two successive codes into a byte, the earlier one high; an odd count leaves
        // the last low nibble 0.
        for (std::size_t i = 0; i < nibbles; i += 2) {
            const std::uint8_t lo = i + 1 < nibbles ? best[0].nibbles[i + 1] : 0;
            block.push_back(static_cast<std::uint8_t>((best[0].nibbles[i] << 4U) | lo));
        }
    } else {
        // Stereo packs one frame into each byte, the first channel high and the second low.
        for (std::size_t i = 0; i < nibbles; ++i)
            block.push_back(static_cast<std::uint8_t>((best[0].nibbles[i] << 4U) | best[1].nibbles[i]));
    }
    // Fills out to exactly blockAlign bytes with zeros.
    block.resize(static_cast<std::size_t>(blockAlign), 0);
    return block;
}

std::vector<std::uint8_t> AdpcmWaveFile(int channels, std::uint32_t rate, int blockAlign, const Samples& samples) {
    const std::size_t perBlock = plat::adpcm::SamplesInBlock(static_cast<std::size_t>(blockAlign), channels);
    std::vector<std::uint8_t> format;
    // Format tag 2, with 4 bits per sample and a 32-byte extension. The 32 bytes hold the samples
    // per block, the pair count and 4 bytes per pair, which fits seven pairs.
    AppendLE16(format, 2);
    AppendLE16(format, static_cast<std::uint16_t>(channels));
    AppendLE32(format, rate);
    // The byte rate is whole blocks per second times the block size; 64-bit arithmetic keeps rate
    // times blockAlign from overflowing.
    AppendLE32(format, static_cast<std::uint32_t>(rate * static_cast<std::uint64_t>(blockAlign) / perBlock));
    AppendLE16(format, static_cast<std::uint16_t>(blockAlign));
    AppendLE16(format, 4);
    AppendLE16(format, 32);
    AppendLE16(format, static_cast<std::uint16_t>(perBlock));
    AppendLE16(format, plat::adpcm::kCoefficientCount);
    for (int i = 0; i < plat::adpcm::kCoefficientCount; ++i) {
        // Negative coefficients are stored as their 16-bit two's complement.
        AppendLE16(format, static_cast<std::uint16_t>(plat::adpcm::kCoefficient1[i]));
        AppendLE16(format, static_cast<std::uint16_t>(plat::adpcm::kCoefficient2[i]));
    }
    // A trailing partial frame is dropped.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> data;
    for (std::size_t at = 0; at < frames; at += perBlock) {
        const std::vector<std::uint8_t> block =
            EncodeAdpcmBlock(samples.data() + at * channels, std::min(perBlock, frames - at), channels, blockAlign);
        data.insert(data.end(), block.begin(), block.end());
    }
    std::vector<std::uint8_t> fact;
    // The fact chunk gives the true frame count, since padding of the last block makes the data
    // longer.
    AppendLE32(fact, static_cast<std::uint32_t>(frames));
    return Riff(format, data, &fact);
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) { return WriteFileBytes(path, bytes); }

ActionRecord PlayWaveRecord(const std::string& name, std::int32_t openMode, std::int32_t repeatMode,
                            std::int16_t narration, std::int16_t waitsForEnd) {
    ActionRecord r;
    r.type = KwAct::PLAYWAVE;
    // Captures the name by value. The field order, with two zero play values first, must match
    // what the reader expects.
    r.parameters = [=](QMCOutArchive& out) {
        out.WriteString(name.c_str());
        out.WriteInt32(0);
        out.WriteInt32(0);
        out.WriteInt32(openMode);
        out.WriteInt32(repeatMode);
        out.WriteInt16(narration);
        out.WriteInt16(waitsForEnd);
    };
    return r;
}

namespace {

// A tone with a soft attack and decay.
void AddNote(Samples& out, std::uint32_t rate, int channels, double frequency, double seconds, double level) {
    // The frame count truncates, so 0.35 s at 22050 Hz gives 7717 frames.
    const auto n = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The envelope rises to full over the first 20 ms and decays to about e^-3, roughly 5%, by
        // the end.
        const double envelope = std::min(1.0, t * 50) * std::exp(-3.0 * t / seconds);
        // The second harmonic at 30% lets the peak reach 1.3 times the level, so 12000 reaches
        // 15600, well inside the clamp.
        const double v = level * envelope * (std::sin(2 * M_PI * frequency * t) + 0.3 * std::sin(4 * M_PI * frequency * t));
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0)));
    }
}

}  // namespace

Samples SampleChime(std::uint32_t rate) {
    Samples s;
    AddNote(s, rate, 1, 880, 0.35, 12000);
    AddNote(s, rate, 1, 1318.5, 0.6, 12000);
    return s;
}

Samples SampleHum(std::uint32_t rate) {
    Samples s;
    const auto n = static_cast<std::size_t>(3.0 * rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Frames are interleaved: a 110 Hz left channel, then a 165 Hz right channel.
        s.push_back(static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 110 * t)));
        s.push_back(static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 165 * t)));
    }
    return s;
}

Samples SampleTune(std::uint32_t rate) {
    Samples s;
    // Six notes of 0.3 s each, 1.8 s in all.
    for (double f : {523.25, 659.25, 783.99, 1046.5, 783.99, 1046.5}) AddNote(s, rate, 1, f, 0.3, 14000);
    return s;
}

Samples SampleWhoosh(std::uint32_t rate) {
    // A falling sweep that swells and fades: 0.4 s.
    Samples s;
    const auto n = static_cast<std::size_t>(0.4 * rate);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        // Phase is accumulated so the frequency can fall smoothly from 1200 Hz to 300 Hz without
        // jumps.
        phase += 2 * M_PI * (1200 - 900 * t) / rate;
        // sin(pi t) swells from zero to a peak halfway through and back to zero.
        s.push_back(static_cast<std::int16_t>(9000 * std::sin(M_PI * t) * std::sin(phase)));
    }
    return s;
}

bool WriteSampleSounds(const std::string& dir) {
    bool ok = WriteBytes(dir + "/chime.wav", PcmWaveFile(1, 22050, 16, SampleChime(22050)));
    // WriteBytes runs before `&& ok`, so every file is attempted after a failure, and the result
    // is false if any write failed.
    ok = WriteBytes(dir + "/nswhsh1s.wav", PcmWaveFile(1, 22050, 16, SampleWhoosh(22050))) && ok;
    ok = WriteBytes(dir + "/hum.wav", PcmWaveFile(2, 11025, 8, SampleHum(11025))) && ok;
    ok = WriteBytes(dir + "/tune.wav", AdpcmWaveFile(1, 22050, 512, SampleTune(22050))) && ok;
    return ok;
}

}  // namespace pwtools
