// Wave sound: a RIFF WAVE sound loaded from a file or a "WAVE" resource and
// streamed through a ring of buffers to the wave device, which reports each
// finished buffer to a window as MM_WOM_DONE; the owner of the sound hands
// that message to OnWaveDone. Also the device volume, a fade, the start-up
// test of the sound device and the time/size conversions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCObject.h"
#include "graphics/QMCDibImages.h"
#include "platform/mmio.h"
#include "platform/waveout.h"

// Statuses of the loaded-wave functions.
enum QMCWaveStatus : std::int16_t {
    kWaveOk = 0,
    kWaveBadFormat = 101,    // no usable "fmt " chunk (also the default of PlayWave)
    kWaveOpenFailed = 106,   // the file could not be opened or read
    kWaveNoMemory = 107,
    kWaveNoDriver = 109,
    kWaveAllocated = 111,    // another program holds the device
    kWaveBusy = 112,         // the device does not support the request
    kWaveWriteFailed = 113,  // a buffer could not be prepared or written
    kWaveBadDevice = 114,
};

// States of a loaded wave.
enum QMCWaveState : std::int32_t {
    kWaveLoaded = 1,  // loaded or rewound
    kWavePlaying = 2,
    kWavePaused = 3,
    kWaveFinished = 4,
};

constexpr int kWaveBufferCount = 10;
constexpr int kWaveInitialBuffers = 5;

struct QMCWaveBuffer {
    plat::WAVEHDR header;
    std::vector<char> data;
};

struct QMCLoadedWave {
    plat::HWAVEOUT device = nullptr;
    plat::HWND window = nullptr;  // the callback window while open
    plat::DWORD riffDataStart = 0;
    plat::HMMIO file = nullptr;  // open while data remains to be read
    plat::DWORD dataOffset = 0;
    plat::DWORD dataSize = 0;
    plat::DWORD sampleCount = 0;
    plat::DWORD bytesLeft = 0;
    plat::DWORD bufferSize = 0;
    plat::DWORD bytesPlayed = 0;
    plat::LONG resumePosition = 0;
    plat::DWORD bytesReadAtLoad = 0;
    std::array<std::unique_ptr<QMCWaveBuffer>, kWaveBufferCount> buffers;
    std::array<bool, kWaveBufferCount> inDevice{};
    int initialBuffers = 0;       // buffers filled from the start of the data
    bool startOverwritten = false;  // streaming refilled one of them
    std::int32_t state = kWaveLoaded;
    // Set when the device is reset: finished buffers of this sound are not
    // refilled (each sound has its own, so stopping one leaves the others).
    bool stopping = false;
    plat::ADPCMWAVEFORMAT format;

    QMCLoadedWave() = default;
    QMCLoadedWave(const QMCLoadedWave&) = delete;
    QMCLoadedWave& operator=(const QMCLoadedWave&) = delete;
    ~QMCLoadedWave();
};

// Loads the sound: from the resource when given (read in memory), else from
// the file. Null with the status on failure.
std::unique_ptr<QMCLoadedWave> LoadWave(const char* name, std::int16_t* status, std::int32_t unused,
                                        const QMCWaveResource* resource);
// Plays from the start with the window as the device's callback; 1 playing.
QMCFlag PlayWave(QMCLoadedWave* wave, plat::HWND window, std::int32_t unused, std::int16_t* status);
QMCFlag StopWave(QMCLoadedWave* wave);
QMCFlag PauseWave(QMCLoadedWave* wave);
QMCFlag RestartWave(QMCLoadedWave* wave);
// Back to the start (state loaded), playing on again with `keepPlaying`;
// 0 for no wave or a failed seek.
QMCFlag RewindWave(QMCLoadedWave* wave, QMCFlag keepPlaying);
void FreeWave(std::unique_ptr<QMCLoadedWave> wave);
std::int32_t GetWaveState(const QMCLoadedWave* wave);
// The MM_WOM_DONE of one of the sound's buffers: refills and writes it, or
// closes the device once the last buffer is back.
void OnWaveDone(QMCLoadedWave* wave, plat::WAVEHDR* header);

// waveOutOpen on the wave mapper with the window as callback, again with
// WAVE_ALLOWSYNC when the device answers WAVERR_SYNC.
plat::MMRESULT OpenWaveDevice(plat::HWND window, plat::HWAVEOUT* device, const plat::WAVEFORMATEX* format);

// Volumes (16-bit levels per channel, 0 silent).
QMCFlag SetWaveVolume(plat::HWAVEOUT device, plat::WORD left, plat::WORD right);
QMCFlag GetWaveVolume(const QMCLoadedWave* wave, plat::WORD* left, plat::WORD* right);
QMCFlag SetMapperVolume(plat::WORD left, plat::WORD right);
QMCFlag GetMapperVolume(plat::WORD* left, plat::WORD* right);
QMCFlag HasWaveVolume();
QMCFlag HasWaveStereoVolume();
// Lowers the volume along a quarter cosine over the duration, handling the
// sound's finished buffers meanwhile, and ends silent.
void FadeOutWave(QMCLoadedWave* wave, std::int32_t durationMs);

// The start-up test: 1 when the device can play the title's compressed
// sound (the user may also choose to go on), 0 when the title must stop.
QMCFlag InitSoundQueue();
// The test format: Microsoft ADPCM, mono, 22050 samples a second.
plat::ADPCMWAVEFORMAT SoundQueueTestFormat();

// Conversions on the wave's format (0 for a format without rate).
plat::DWORD WaveSamplesToBytes(const QMCLoadedWave* wave, plat::DWORD samples);
plat::DWORD WaveMsToSamples(const QMCLoadedWave* wave, plat::DWORD ms);
plat::DWORD WaveSamplesToMs(const QMCLoadedWave* wave, plat::DWORD samples);
plat::DWORD WavePcmBytesToSamples(const QMCLoadedWave* wave, plat::DWORD bytes);

// Removes the device messages waiting for the window that belong to the
// device; those of other devices stay, in order.
void RemoveDeviceMessages(plat::HWND window, plat::HWAVEOUT device);
