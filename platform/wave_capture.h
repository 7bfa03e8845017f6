// What the headless wave devices played: every sample of every device, with
// the times on the virtual clock at which it was heard and the volume changes;
// a mix of them all as one wave file; and a script that makes the device
// refuse opens or never finish a buffer, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/waveout.h"

namespace plat::headless {

struct WaveCapture {
    // PCM as played: the device's format, or 16-bit for ADPCM.
    WAVEFORMATEX format;
    DWORD openedMs = 0;
    bool open = true;
    // The samples heard, in order.
    std::vector<std::uint8_t> data;
    // Each stretch played without a break: when it began and where in data.
    struct Segment {
        DWORD startMs = 0;
        std::size_t offset = 0;
    };
    std::vector<Segment> segments;
    // Volume settings of the device (left low word, right high word).
    struct VolumeChange {
        DWORD atMs = 0;
        DWORD volume = 0;
    };
    std::vector<VolumeChange> volumes;
};

// Whether devices opened from now on record what they play (on at the start
// and after a reset). With it off nothing is kept: a long run that writes no
// sound would otherwise hold every sample it played.
void RecordWaves(bool on);

// Every device opened while recording since the last reset, in the order opened.
const std::vector<WaveCapture>& CapturedWaves();
void ClearCapturedWaves();

// The captures mixed at their times into one 16-bit stereo wave file at the
// rate given (volumes applied); empty when nothing played.
std::vector<std::uint8_t> MixCapturedWaves(DWORD samplesPerSec = 44100);
// Writes the mix, and beside it each capture that heard something (PATH
// without its extension, "-1.wav", "-2.wav" ... in the order opened); false when a file
// cannot be written, with the first file that was not and why in `error`
// ("PATH: REASON"; nothing played writes an empty mix).
bool WriteCapturedWaves(const std::string& path, DWORD samplesPerSec = 44100, std::string* error = nullptr);
// A PCM wave file of the samples in the format.
std::vector<std::uint8_t> PcmWaveBytes(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& data);

// The answers of the next opens (WAVE_FORMAT_QUERY included), in order; an
// open with no answer left goes ahead. `neverAnswers` keeps every buffer in
// the device for ever (no MM_WOM_DONE).
struct WaveDeviceScript {
    std::vector<MMRESULT> openResults;
    bool neverAnswers = false;
};
void ScriptWaveDevice(WaveDeviceScript script);

}  // namespace plat::headless
