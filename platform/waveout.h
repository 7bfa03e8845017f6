// Wave output: a device per open handle that plays the buffers written to it
// in order and gives each back to the program as MM_WOM_DONE, posted to the
// callback window (wParam the handle, lParam the WAVEHDR). PCM of 8 and 16
// bits, mono or stereo, and Microsoft ADPCM (decoded here) are played.
//
// Headless, a device consumes each buffer in its play time on the virtual
// clock and records every sample it played (platform/wave_capture.h); with
// the SDL backend a real audio device plays them.
#pragma once

#include "platform/mmio.h"
#include "platform/win_types.h"

namespace plat {

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_ADPCM = 2;

// The format of a wave: the common header; ADPCM adds its samples per block
// and coefficient pairs after cbSize (ADPCMWAVEFORMAT).
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;

struct ADPCMCOEFSET {
    SHORT iCoef1 = 0;
    SHORT iCoef2 = 0;
};
struct ADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wSamplesPerBlock = 0;
    WORD wNumCoef = 0;
    ADPCMCOEFSET aCoef[7];
};

// A buffer of wave data: the program's memory, its length and flags.
struct WAVEHDR {
    LPSTR lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    std::uintptr_t reserved = 0;
};
using LPWAVEHDR = WAVEHDR*;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

// Open flags.
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD WAVE_ALLOWSYNC = 0x0002;

// Results.
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT WAVERR_SYNC = 35;

// Device capabilities.
constexpr DWORD WAVECAPS_PITCH = 0x0001;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x0002;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
constexpr DWORD WAVECAPS_SYNC = 0x0010;
constexpr DWORD WAVECAPS_SAMPLEACCURATE = 0x0020;
struct WAVEOUTCAPSA {
    WORD wMid = 0;
    WORD wPid = 0;
    DWORD vDriverVersion = 0;
    char szPname[32] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
    DWORD dwSupport = 0;
};

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT size);
// Opens the device for the format. With WAVE_FORMAT_QUERY only answers
// whether the format can be played (no handle). With CALLBACK_WINDOW the
// device messages go to the window `callback` (a HWND).
MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, std::uintptr_t callback,
                     std::uintptr_t instance, DWORD flags);
// Refuses while buffers are still queued (WAVERR_STILLPLAYING).
MMRESULT waveOutClose(HWAVEOUT handle);
MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
// Refuses a buffer still queued (WAVERR_STILLPLAYING).
MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size);
// Queues a prepared buffer; it plays after those before it.
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size);
MMRESULT waveOutPause(HWAVEOUT handle);
MMRESULT waveOutRestart(HWAVEOUT handle);
// Stops at once; every queued buffer is marked done and given back.
MMRESULT waveOutReset(HWAVEOUT handle);
// Volumes: left in the low word, right in the high word (0 silent, 0xFFFF
// full). A handle, or the device id WAVE_MAPPER cast to a handle for the
// level new devices start with.
MMRESULT waveOutSetVolume(HWAVEOUT handle, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT handle, DWORD* volume);
// The handle that stands for the wave mapper in the volume calls.
inline HWAVEOUT WaveMapperHandle() { return reinterpret_cast<HWAVEOUT>(static_cast<std::uintptr_t>(WAVE_MAPPER)); }

}  // namespace plat
