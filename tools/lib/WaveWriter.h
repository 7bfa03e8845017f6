// RIFF WAVE files for the sample title and the tests: PCM of 8 or 16 bits,
// and Microsoft ADPCM made by our own block encoder (each block tries the
// seven coefficient pairs and keeps the closest). The record of the PLAYWAVE
// action, and the sample title's sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/PageDataWriter.h"

namespace pwtools {

using Samples = std::vector<std::int16_t>;  // 16-bit, channels interleaved

std::vector<std::uint8_t> PcmWaveFile(int channels, std::uint32_t rate, int bits, const Samples& samples);
std::vector<std::uint8_t> AdpcmWaveFile(int channels, std::uint32_t rate, int blockAlign, const Samples& samples);
// Encodes one block of samples (at most the block's count per channel; a
// short last block is padded with its last sample).
std::vector<std::uint8_t> EncodeAdpcmBlock(const std::int16_t* samples, std::size_t count, int channels,
                                           int blockAlign);
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// PLAYWAVE: the name, play values 1 and 2, open mode, repeat mode, the
// narration flag and the waits-for-end flag.
ActionRecord PlayWaveRecord(const std::string& name, std::int32_t openMode = 0, std::int32_t repeatMode = 0,
                            std::int16_t narration = 0, std::int16_t waitsForEnd = 0);

// The sample title's sounds: a chime (16-bit PCM), a low hum of two tones
// (8-bit stereo PCM) and a short tune stored as ADPCM.
Samples SampleChime(std::uint32_t rate);
Samples SampleHum(std::uint32_t rate);
Samples SampleTune(std::uint32_t rate);
// The page-change whoosh of the barn door and the sound-only transitions.
Samples SampleWhoosh(std::uint32_t rate);
// Writes chime.wav, hum.wav, tune.wav and the whoosh nswhsh1s.wav into the
// data folder.
bool WriteSampleSounds(const std::string& dataDirectory);

}  // namespace pwtools
