// Writes .ani animation files: the header, the sound set-up block (a wave
// format), the pre-roll sound chunks and the frame chunks (sound, then the
// 8-bit picture with its rows padded to an even width). The sample title's
// animation is made here from generated frames and a generated tone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lib/PageDataWriter.h"

namespace pwtools {

struct AniFrame {
    // The frame rectangle, relative to the animation's origin.
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    // (right - left) x (bottom - top) palette indices, top-down, unpadded;
    // empty for a frame that keeps the previous picture.
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> sound;
    // Stored run-length coded (when that is smaller than the rows).
    bool coded = false;
};

struct AniFile {
    // A wave format description (WAVEFORMATEX with its extra bytes).
    std::vector<std::uint8_t> waveFormat;
    // The pre-roll factors; their product is the number of pre-roll chunks.
    std::uint16_t prerollFactor1 = 0, prerollFactor2 = 0;
    std::vector<std::vector<std::uint8_t>> preroll;
    std::vector<AniFrame> frames;
};

// The frame run-length coding of stored rows: runs of 2 to 127 equal bytes
// as (count, byte), other bytes as literals (0x80 + count, bytes), count 1
// to 127.
std::vector<std::uint8_t> EncodeAniRuns(const std::vector<std::uint8_t>& rows);

// An 18-byte PCM wave format.
std::vector<std::uint8_t> PcmWaveFormat(std::uint16_t channels, std::uint32_t samplesPerSecond,
                                        std::uint16_t bitsPerSample);
// The file's bytes (the pre-roll list must hold factor 1 x factor 2 chunks).
std::vector<std::uint8_t> AniFileBytes(const AniFile& file);
bool WriteAniFile(const AniFile& file, const std::string& path);

// The sample title's animation: a ball bouncing across a 160 x 100 field
// whose corners are transparent (index 255), 8-bit 11025 Hz mono sound of
// one tenth of a second per frame, a pre-roll of two chunks.
constexpr int kSampleAniWidth = 160;
constexpr int kSampleAniHeight = 100;
constexpr int kSampleAniFrames = 20;
constexpr std::uint32_t kSampleAniRate = 11025;
constexpr std::uint32_t kSampleAniSoundPerFrame = kSampleAniRate / 10;
AniFile SampleAnimation();
// Its other forms: frames run-length coded; no sound at all; the first
// frame's chunk unreadable (its type is not 1).
AniFile SampleCodedAnimation();
AniFile SampleSilentAnimation();
std::vector<std::uint8_t> SampleBrokenAnimationBytes();

class TitleBitmap;
// An animation of `frames` pictures, each `width` x `height` placed at
// (left, top) and painted by `draw` (frame index, picture filled with the
// see-through index 255), with a soft 8-bit 11025 Hz tone per frame (its
// pitch stepping a little frame by frame) and a pre-roll of two chunks.
AniFile ToneAnimation(int frames, int left, int top, int width, int height, double hertz,
                      const std::function<void(int, TitleBitmap&)>& draw);

// The record of an animation action (MOVIEPLAYPICS, PLAYPRELOADPICS,
// PLAYPICS): the name, five play values, the transparent flag, the play
// option (rewind at the end) and the offset in the owner's panel.
ActionRecord PicsActionRecord(std::int16_t keyword, const std::string& name, std::int16_t transparent,
                              std::int16_t playOption, std::int16_t x, std::int16_t y);

}  // namespace pwtools
