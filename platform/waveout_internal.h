// What the wave output devices share with the backends that play their
// buffers: the sink of one open device, and the registration of the windowed
// backend's sink. Not for engine code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/waveout.h"

namespace plat::detail {

// Plays the buffers of one open device, in the order queued. The samples it
// gets are PCM in the device's played format (ADPCM is decoded before).
class WaveSink {
public:
    virtual ~WaveSink() = default;
    virtual void Queue(WAVEHDR* header, std::vector<std::uint8_t> pcm) = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Drops every queued buffer at once.
    virtual void Reset() = 0;
    virtual void SetVolume(DWORD volume) = 0;
    // Appends the buffers finished since the last call, in order.
    virtual void TakeFinished(std::vector<WAVEHDR*>& finished) = 0;
    // When the next buffer finishes on the clock; false when none will
    // (nothing queued, paused) or the time is not known in advance.
    virtual bool NextDue(DWORD* due) = 0;
    // Whether the sink wants the program to look again soon (a real device
    // finishing buffers on its own clock).
    virtual bool Busy() { return false; }
};

// The device's format and the PCM format it plays.
struct WaveSinkFormat {
    WAVEFORMATEX input;
    WAVEFORMATEX played;
};

// Makes the sink of a device being opened; null (with the reason) when the
// sound card cannot be opened.
using WaveSinkFactory = std::unique_ptr<WaveSink> (*)(const WaveSinkFormat& format, std::string* error);
// The windowed backend registers its sink while it runs; null goes back to
// the headless one.
void SetWaveSinkFactory(WaveSinkFactory factory);
std::unique_ptr<WaveSink> MakeHeadlessWaveSink(const WaveSinkFormat& format, bool neverAnswers);

// Posts the done messages of finished buffers (called on every look at the
// message queue).
void PumpWaveDevices();
// The earliest time a device will finish a buffer; false when none.
bool NextWaveDue(DWORD* due);
// Closes every device (headless::Reset) and forgets the captures and script.
void ResetWaveDevices();
void ResetWaveCaptures();
// The media control devices that play through wave outputs: the end of a
// play is seen (called from PumpWaveDevices), and every device is closed.
void PumpMciDevices();
void ResetMciDevices();

// Headless script of the device (wave_capture.h): the next scripted answer
// to an open, or MMSYSERR_NOERROR when none is left; whether devices answer.
MMRESULT NextScriptedOpenResult();
bool ScriptedNeverAnswers();

}  // namespace plat::detail
