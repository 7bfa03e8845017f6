// Loading, streaming and controlling wave sounds.
#include "media/QMCWaveSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "platform/adpcm.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/wave_file.h"
#include "platform/win_messages.h"

using namespace plat;

namespace {

// No buffer needs more than this (400 ms of the richest PCM is less).
constexpr DWORD kMaxBufferSize = 1U << 20U;

// Uses only this sound's inDevice flags, not the device's own view of the buffers.
bool AnyInDevice(const QMCLoadedWave& w) {
    return std::any_of(w.inDevice.begin(), w.inDevice.end(), [](bool b) { return b; });
}

// Reads the next piece of data into buffer i: its length, 0 when the data
// ends (a last piece no longer than one block is dropped and the data size
// cut by it), -1 when the file cannot be read.
std::int64_t ReadPiece(QMCLoadedWave& w, int i) {
    // Example: with a buffer size of 4096, bytesLeft 300 and nBlockAlign 512, piece is 300. That
    // is no longer than one block, so dataSize drops by 300 and the data counts as ended.
    const DWORD piece = std::min(w.bufferSize, w.bytesLeft);
    if (piece <= w.format.wfx.nBlockAlign || piece == 0) {
        w.dataSize -= piece;
        w.bytesLeft = 0;
        return 0;
    }
    QMCWaveBuffer& b = *w.buffers[static_cast<std::size_t>(i)];
    // A short read counts as failure, so a piece is either read whole or not used.
    if (w.file == nullptr || mmioRead(w.file, b.data.data(), static_cast<LONG>(piece)) != static_cast<LONG>(piece)) {
        PW_DEBUG(Media, "wave: reading %u bytes of sound failed", piece);
        return -1;
    }
    b.header.lpData = b.data.data();
    b.header.dwBufferLength = piece;
    // Flags are cleared so the next prepare starts from a fresh header.
    b.header.dwFlags = 0;
    w.bytesLeft -= piece;
    return piece;
}

// Fills the first buffers from the file's current position (the start of
// the data); false when the file cannot be read.
bool FillInitialBuffers(QMCLoadedWave& w) {
    // The loop refills from buffer 0, so the first pieces of the data always sit in the
    // lowest-indexed buffers, and OnWaveDone relies on this through initialBuffers.
    w.initialBuffers = 0;
    DWORD read = 0;
    for (int i = 0; i < kWaveInitialBuffers && w.bytesLeft > 0; ++i) {
        const std::int64_t n = ReadPiece(w, i);
        if (n < 0) return false;
        if (n == 0) break;
        read += static_cast<DWORD>(n);
        ++w.initialBuffers;
    }
    // mmioSeek with offset 0 from the current position returns where streaming goes on after the
    // initial buffers; a rewind that kept those buffers intact seeks back here.
    w.resumePosition = w.file != nullptr ? mmioSeek(w.file, 0, 1) : 0;
    w.bytesReadAtLoad = read;
    // The initial buffers now hold the start of the data again.
    w.startOverwritten = false;
    return true;
}

void CloseDevice(QMCLoadedWave& w) {
    if (w.device == nullptr) return;
    // The reset returns every buffer in the device, and RemoveDeviceMessages then drops their
    // MM_WOM_DONE messages, so OnWaveDone never sees them.
    waveOutReset(w.device);
    RemoveDeviceMessages(w.window, w.device);
    for (std::size_t i = 0; i < w.buffers.size(); ++i) {
        // Only buffers marked in the device were prepared, so only those are unprepared.
        if (w.buffers[i] && w.inDevice[i]) waveOutUnprepareHeader(w.device, &w.buffers[i]->header, sizeof(WAVEHDR));
        w.inDevice[i] = false;
    }
    if (waveOutClose(w.device) != MMSYSERR_NOERROR) PW_DEBUG(Media, "wave: closing the device failed");
    w.device = nullptr;
}

bool WriteBuffer(QMCLoadedWave& w, int i) {
    WAVEHDR& h = w.buffers[static_cast<std::size_t>(i)]->header;
    // The buffer is marked in the device only when both the prepare and the write succeed; after a
    // failed write it is unprepared again.
    if (waveOutPrepareHeader(w.device, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    if (waveOutWrite(w.device, &h, sizeof h) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(w.device, &h, sizeof h);
        return false;
    }
    w.inDevice[static_cast<std::size_t>(i)] = true;
    return true;
}

std::int16_t PlayStatusOf(MMRESULT r) {
    switch (r) {
    // Any result not listed, including WAVERR_BADFORMAT, is reported as a bad format.
    case MMSYSERR_NOTSUPPORTED: return kWaveBusy;
    case MMSYSERR_ALLOCATED: return kWaveAllocated;
    case MMSYSERR_NODRIVER: return kWaveNoDriver;
    case MMSYSERR_BADDEVICEID: return kWaveBadDevice;
    default: return kWaveBadFormat;
    }
}

}  // namespace

QMCLoadedWave::~QMCLoadedWave() {
    if (device != nullptr) {
        stopping = true;
        CloseDevice(*this);
    }
    // Without this close, the file stays open whenever streaming never reached the end of the
    // data.
    if (file != nullptr) mmioClose(file, 0);
}

std::unique_ptr<QMCLoadedWave> LoadWave(const char* name, std::int16_t* status, std::int32_t,
                                        const QMCWaveResource* resource) {
    std::int16_t ignored = 0;
    // Status writes always go somewhere, so callers may pass null.
    if (status == nullptr) status = &ignored;
    *status = kWaveOpenFailed;
    QuietErrorMode quiet;
    HMMIO file = nullptr;
    if (resource != nullptr && resource->m_Data != nullptr) {
        // The memory file only reads the resource's bytes.
        MMIOINFO info;
        // With FOURCC_MEM and pchBuffer set, mmio reads straight from the resource's bytes instead
        // of a file.
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = const_cast<char*>(static_cast<const char*>(resource->m_Data));
        info.cchBuffer = static_cast<LONG>(resource->m_Size);
        file = mmioOpenA(nullptr, &info, MMIO_READ);
    } else if (name != nullptr) {
        // mmioOpenA takes a non-const path, so a writable copy of the name is passed.
        std::vector<char> path(name, name + std::strlen(name) + 1);
        file = mmioOpenA(path.data(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    }
    if (file == nullptr) {
        PW_DEBUG(Media, "wave: cannot open %s", name != nullptr ? name : "(resource)");
        // A sound file that is there but cannot be opened plays as silence
        // with no box: the user is told of it on standard error.
        if (resource == nullptr) TellUnopenedFile(name);
        return nullptr;
    }
    auto wave = std::make_unique<QMCLoadedWave>();
    wave->file = file;
    WaveFileInfo info;
    const WaveFileError error = ReadWaveFileInfo(file, &info);
    // Other read errors leave the status at kWaveOpenFailed.
    if (error == WaveFileError::NoFormat || error == WaveFileError::BadFormat) *status = kWaveBadFormat;
    if (error != WaveFileError::None) {
        PW_DEBUG(Media, "wave: %s cannot be played", name != nullptr ? name : "(resource)");
        return nullptr;
    }
    wave->format = info.format;
    wave->riffDataStart = info.riffDataStart;
    wave->dataOffset = info.dataOffset;
    wave->dataSize = info.dataSize;
    wave->sampleCount = info.factSamples;
    const WAVEFORMATEX& f = wave->format.wfx;
    // Without a fact chunk, the sample count comes from the byte rate, which only PCM has in a
    // fixed ratio; for example, 88200 bytes at 44100 samples and 176400 bytes a second give 22050
    // samples.
    if (!info.haveFact) {
        if (f.wFormatTag != WAVE_FORMAT_PCM) {
            PW_DEBUG(Media, "wave: compressed sound without a fact chunk");
            return nullptr;
        }
        wave->sampleCount =
            static_cast<DWORD>(static_cast<std::uint64_t>(wave->dataSize) * f.nSamplesPerSec / f.nAvgBytesPerSec);
    }
    // 400 ms of sound in whole blocks.
    const std::uint64_t samples = 400ULL * f.nSamplesPerSec / 1000;
    // Example with the ADPCM test format (22050 Hz, 11025 bytes a second, 512-byte blocks):
    // samples is 8820, and 8820 × 11025 / 22050 = 4410, rounded down to whole blocks, gives 4096.
    // 16-bit stereo PCM at 44100 Hz gives 70560.
    std::uint64_t bufferSize = samples * f.nAvgBytesPerSec / f.nSamplesPerSec / f.nBlockAlign * f.nBlockAlign;
    // The cap is also rounded down to whole blocks, so a buffer never ends in part of a block.
    bufferSize = std::min<std::uint64_t>(bufferSize, kMaxBufferSize / f.nBlockAlign * f.nBlockAlign);
    wave->bufferSize = static_cast<DWORD>(bufferSize);
    if (mmioSeek(file, static_cast<LONG>(wave->dataOffset), 0) < 0) return nullptr;
    // All ten buffers get the same size, because streaming refills any of them with a piece of up
    // to bufferSize.
    for (auto& b : wave->buffers) {
        b = std::make_unique<QMCWaveBuffer>();
        b->data.assign(wave->bufferSize, 0);
    }
    wave->bytesLeft = wave->dataSize;
    if (!FillInitialBuffers(*wave)) return nullptr;
    // When the initial buffers hold all the data, the file is closed. A rewind then replays those
    // buffers as they are, since startOverwritten stays false and the seek is skipped for a null
    // file.
    if (wave->bytesLeft == 0) {
        mmioClose(wave->file, 0);
        wave->file = nullptr;
    }
    wave->state = kWaveLoaded;
    *status = kWaveOk;
    return wave;
}

MMRESULT OpenWaveDevice(HWND window, HWAVEOUT* device, const WAVEFORMATEX* format) {
    // With no window, as in InitSoundQueue, the device is opened without callbacks, and no
    // MM_WOM_DONE messages will arrive.
    const DWORD flags = window != nullptr ? CALLBACK_WINDOW : CALLBACK_NULL;
    MMRESULT r = waveOutOpen(device, WAVE_MAPPER, format, reinterpret_cast<std::uintptr_t>(window), 0, flags);
    // The second attempt asks for the same format and only adds WAVE_ALLOWSYNC.
    if (r == WAVERR_SYNC)
        r = waveOutOpen(device, WAVE_MAPPER, format, reinterpret_cast<std::uintptr_t>(window), 0, flags | WAVE_ALLOWSYNC);
    return r;
}

QMCFlag PlayWave(QMCLoadedWave* wave, HWND window, std::int32_t, std::int16_t* status) {
    std::int16_t ignored = 0;
    if (status == nullptr) status = &ignored;
    *status = kWaveBadFormat;
    if (wave == nullptr) return 0;
    // A sound that played before starts again from its beginning.
    if (wave->device != nullptr || wave->state != kWaveLoaded) {
        if (RewindWave(wave, 0) == 0) return 0;
    }
    wave->window = window;
    const MMRESULT r = OpenWaveDevice(window, &wave->device, &wave->format.wfx);
    if (r != MMSYSERR_NOERROR) {
        *status = PlayStatusOf(r);
        wave->device = nullptr;
        return debug::Fail(debug::Channel::Media, "wave: the device refused the sound (%u)", r) ? 1 : 0;
    }
    // Pausing before the writes lets all the initial buffers be queued before any sound starts;
    // the restart below lets them run.
    waveOutPause(wave->device);
    for (int i = 0; i < wave->initialBuffers; ++i) {
        const DWORD length = wave->buffers[static_cast<std::size_t>(i)]->header.dwBufferLength;
        // A length of one block or less means the buffer was never filled with a piece, because
        // ReadPiece drops such pieces.
        if (length <= wave->format.wfx.nBlockAlign || length == 0) break;
        if (!WriteBuffer(*wave, i)) {
            CloseDevice(*wave);
            *status = kWaveWriteFailed;
            return debug::Fail(debug::Channel::Media, "wave: writing a buffer failed") ? 1 : 0;
        }
        // A buffer shorter than bufferSize holds the last piece of the data, so the buffers after
        // it hold nothing to play.
        if (length < wave->bufferSize) break;
    }
    wave->bytesPlayed = 0;
    waveOutRestart(wave->device);
    wave->state = kWavePlaying;
    wave->stopping = false;
    *status = kWaveOk;
    return 1;
}

QMCFlag StopWave(QMCLoadedWave* wave) {
    if (wave == nullptr) return 1;
    // A sound that is only loaded or already finished is left as it is; the result is 1 in every
    // case.
    if (wave->state == kWavePlaying || wave->state == kWavePaused) {
        wave->stopping = true;
        CloseDevice(*wave);
        wave->state = kWaveFinished;
    }
    return 1;
}

QMCFlag PauseWave(QMCLoadedWave* wave) {
    // With no open device, nothing happens and the state is not changed.
    if (wave == nullptr || wave->device == nullptr) return 1;
    waveOutPause(wave->device);
    wave->state = kWavePaused;
    return 1;
}

QMCFlag RestartWave(QMCLoadedWave* wave) {
    if (wave == nullptr || wave->device == nullptr) return 1;
    waveOutRestart(wave->device);
    wave->state = kWavePlaying;
    return 1;
}

QMCFlag RewindWave(QMCLoadedWave* wave, QMCFlag keepPlaying) {
    if (wave == nullptr) return 0;
    // The window is saved before the close, because PlayWave needs it to reopen the device when
    // keepPlaying is set.
    const HWND window = wave->window;
    if (wave->device != nullptr) {
        wave->stopping = true;
        CloseDevice(*wave);
    }
    // Streaming refilled at least one initial buffer, so the start of the data must be read from
    // the file again.
    if (wave->startOverwritten) {
        // Streaming refilled the first buffers: read the start again.
        if (wave->file == nullptr || mmioSeek(wave->file, static_cast<LONG>(wave->dataOffset), 0) < 0)
            return debug::Fail(debug::Channel::Media, "wave: cannot go back to the start") ? 1 : 0;
        wave->bytesLeft = wave->dataSize;
        if (!FillInitialBuffers(*wave)) return 0;
    } else if (wave->file != nullptr && mmioSeek(wave->file, wave->resumePosition, 0) < 0) {
        return debug::Fail(debug::Channel::Media, "wave: cannot seek back") ? 1 : 0;
    }
    // Example: dataSize 100000 and bytesReadAtLoad 20480 leave 79520 bytes to stream. The min
    // keeps the value at zero rather than wrapping when bytesReadAtLoad exceeds dataSize.
    wave->bytesLeft = wave->dataSize - std::min(wave->dataSize, wave->bytesReadAtLoad);
    wave->bytesPlayed = 0;
    wave->state = kWaveLoaded;
    if (keepPlaying != 0) return PlayWave(wave, window, 0, nullptr);
    return 1;
}

// Destroying the wave closes its device and file through ~QMCLoadedWave.
void FreeWave(std::unique_ptr<QMCLoadedWave> wave) { wave.reset(); }

// A null wave reports 0, which is none of the QMCWaveState values.
std::int32_t GetWaveState(const QMCLoadedWave* wave) { return wave != nullptr ? wave->state : 0; }

void OnWaveDone(QMCLoadedWave* wave, WAVEHDR* header) {
    if (wave == nullptr || header == nullptr) return;
    int index = -1;
    // The header is matched by address, so the same handler can be given any MM_WOM_DONE message
    // and ignores headers that are not this sound's.
    for (int i = 0; i < kWaveBufferCount; ++i) {
        if (wave->buffers[static_cast<std::size_t>(i)] && &wave->buffers[static_cast<std::size_t>(i)]->header == header)
            index = i;
    }
    // Not one of this sound's buffers in the device (another sound's, or one
    // given back by a reset): nothing to do.
    if (index < 0 || !wave->inDevice[static_cast<std::size_t>(index)] || wave->device == nullptr) return;
    waveOutUnprepareHeader(wave->device, header, sizeof(WAVEHDR));
    // bytesPlayed counts each returned buffer's full length.
    wave->bytesPlayed += header->dwBufferLength;
    wave->inDevice[static_cast<std::size_t>(index)] = false;
    if (!wave->stopping && wave->bytesLeft > 0) {
        // Refilling one of the initial buffers means the start of the data is lost from memory, so
        // a rewind must read it again.
        if (index < wave->initialBuffers) wave->startOverwritten = true;
        const std::int64_t n = ReadPiece(*wave, index);
        // The same buffer is refilled and written back at once, so the device keeps a steady
        // queue. If the data has ended, the read fails, or the write fails, the code falls
        // through.
        if (n > 0 && WriteBuffer(*wave, index)) return;
    }
    // The device is closed only after the last outstanding buffer is back. No reset is needed,
    // because nothing remains queued.
    if (!AnyInDevice(*wave)) {
        if (waveOutClose(wave->device) != MMSYSERR_NOERROR) PW_DEBUG(Media, "wave: closing the device failed");
        wave->device = nullptr;
        wave->state = kWaveFinished;
    }
}

void RemoveDeviceMessages(HWND window, HWAVEOUT device) {
    std::vector<MSG> others;
    MSG m;
    // PM_REMOVE over the range from MM_WOM_OPEN to MM_WOM_DONE takes out every wave-out message
    // for the window; wParam carries the device handle.
    while (PeekMessageA(&m, window, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE)) {
        if (reinterpret_cast<HWAVEOUT>(m.wParam) != device) others.push_back(m);
    }
    // Messages for other devices are posted again in the order they were removed.
    for (const MSG& o : others) PostMessageA(o.hwnd, o.message, o.wParam, o.lParam);
}

QMCFlag SetWaveVolume(HWAVEOUT device, WORD left, WORD right) {
    // The left level goes in the low word and the right in the high word; for example, left 0xFFFF
    // and right 0x8000 give 0x8000FFFF.
    const DWORD v = static_cast<DWORD>(left) | (static_cast<DWORD>(right) << 16U);
    return waveOutSetVolume(device, v) == MMSYSERR_NOERROR ? 1 : 0;
}

QMCFlag GetWaveVolume(const QMCLoadedWave* wave, WORD* left, WORD* right) {
    if (wave == nullptr || wave->device == nullptr || left == nullptr || right == nullptr) return 0;
    DWORD v = 0;
    if (waveOutGetVolume(wave->device, &v) != MMSYSERR_NOERROR) return 0;
    *left = static_cast<WORD>(v & 0xFFFFU);
    *right = static_cast<WORD>(v >> 16U);
    return 1;
}

QMCFlag SetMapperVolume(WORD left, WORD right) { return SetWaveVolume(WaveMapperHandle(), left, right); }

QMCFlag GetMapperVolume(WORD* left, WORD* right) {
    DWORD v = 0;
    if (left == nullptr || right == nullptr || waveOutGetVolume(WaveMapperHandle(), &v) != MMSYSERR_NOERROR) return 0;
    *left = static_cast<WORD>(v & 0xFFFFU);
    *right = static_cast<WORD>(v >> 16U);
    return 1;
}

namespace {
// A failed capability query gives 0, so both Has functions then report no volume control.
DWORD MapperSupport() {
    WAVEOUTCAPSA caps;
    if (waveOutGetDevCapsA(WAVE_MAPPER, &caps, sizeof caps) != MMSYSERR_NOERROR) return 0;
    return caps.dwSupport;
}
}  // namespace

QMCFlag HasWaveVolume() { return (MapperSupport() & WAVECAPS_VOLUME) != 0 ? 1 : 0; }
QMCFlag HasWaveStereoVolume() { return (MapperSupport() & WAVECAPS_LRVOLUME) != 0 ? 1 : 0; }

void FadeOutWave(QMCLoadedWave* wave, std::int32_t durationMs) {
    WORD left = 0;
    WORD right = 0;
    // Fails for a null wave or a closed device, and then the volume is left as it is.
    if (GetWaveVolume(wave, &left, &right) == 0) return;
    const DWORD start = timeGetTime();
    while (durationMs > 0 && wave->device != nullptr) {
        const DWORD elapsed = timeGetTime() - start;
        if (elapsed >= static_cast<DWORD>(durationMs)) break;
        MSG m;
        // Only MM_WOM_DONE is dispatched, so the sound's buffers keep being refilled while this
        // loop blocks. That handling may close the device, which is checked just after.
        while (PeekMessageA(&m, nullptr, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (wave->device == nullptr) break;
        // 1.571 is about π/2, so the level falls from 1 to about 0; for example, at 500 ms of 1000
        // the level is about 0.707, and a left level of 40000 becomes about 28280.
        const double level = std::cos(static_cast<double>(elapsed) * 1.571 / durationMs);
        if (SetWaveVolume(wave->device, static_cast<WORD>(left * level), static_cast<WORD>(right * level)) == 0)
            return;
        // Let the clock move on between steps (headless it moves only so).
        Sleep(10);
    }
    // The sound always ends silent, even when durationMs is zero or less and the loop never ran.
    if (wave->device != nullptr) SetWaveVolume(wave->device, 0, 0);
}

ADPCMWAVEFORMAT SoundQueueTestFormat() {
    ADPCMWAVEFORMAT f;
    f.wfx.wFormatTag = WAVE_FORMAT_ADPCM;
    f.wfx.nChannels = 1;
    f.wfx.nSamplesPerSec = 22050;
    f.wfx.nAvgBytesPerSec = 11025;
    f.wfx.nBlockAlign = 512;
    f.wfx.wBitsPerSample = 4;
    f.wfx.cbSize = 32;
    // (512 − 7 × 1) × 8 / (4 × 1) + 2 = 505 × 2 + 2 = 1012 samples per block.
    f.wSamplesPerBlock = static_cast<WORD>((512 - 7 * 1) * 8 / (4 * 1) + 2);
    f.wNumCoef = adpcm::kCoefficientCount;
    // The coefficients written into the format are the same tables that DecodeBlock uses.
    for (int i = 0; i < adpcm::kCoefficientCount; ++i) {
        f.aCoef[i].iCoef1 = adpcm::kCoefficient1[i];
        f.aCoef[i].iCoef2 = adpcm::kCoefficient2[i];
    }
    return f;
}

QMCFlag InitSoundQueue() {
    const ADPCMWAVEFORMAT format = SoundQueueTestFormat();
    // The device is only opened and closed again at once. Retry and bad-format answers go on to
    // the next attempt, and running out of attempts gives 0.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        HWAVEOUT device = nullptr;
        const MMRESULT r = OpenWaveDevice(nullptr, &device, &format.wfx);
        if (r == MMSYSERR_NOERROR) {
            waveOutClose(device);
            return 1;
        }
        PW_DEBUG(Media, "sound test: the device answers %u (attempt %d)", r, attempt);
        switch (r) {
        case MMSYSERR_BADDEVICEID: ErrorBoxOk(1089); return 0;
        case MMSYSERR_ALLOCATED:
        case MMSYSERR_NOTSUPPORTED: {
            const std::int32_t answer = ErrorBoxAbortRetryIgnore(1087);
            if (answer == IDIGNORE) return 1;
            // This break leaves only the switch, so the loop makes the next attempt.
            if (answer == IDRETRY) break;
            return 0;
        }
        case MMSYSERR_NODRIVER: ErrorBoxOk(1088); return 0;
        // A bad format ends with the box only on the sixth attempt; before that the format is
        // simply tried again.
        case WAVERR_BADFORMAT:
            if (attempt == 6) {
                ErrorBoxOk(1058);
                return 0;
            }
            break;
        default: ErrorBoxOk(1090); return 0;
        }
    }
    return 0;
}

DWORD WaveSamplesToBytes(const QMCLoadedWave* wave, DWORD samples) {
    if (wave == nullptr || wave->format.wfx.nSamplesPerSec == 0 || wave->format.wfx.nBlockAlign == 0) return 0;
    const WAVEFORMATEX& f = wave->format.wfx;
    // Example with the ADPCM test format: 4410 samples give 4410 × 11025 / 22050 = 2205 bytes,
    // rounded down to 2048, which is whole 512-byte blocks.
    return static_cast<DWORD>(static_cast<std::uint64_t>(samples) * f.nAvgBytesPerSec / f.nSamplesPerSec /
                              f.nBlockAlign * f.nBlockAlign);
}

DWORD WaveMsToSamples(const QMCLoadedWave* wave, DWORD ms) {
    if (wave == nullptr) return 0;
    // Only a multiplication and a division by a constant, so no check on the rate is needed; 1000
    // ms at 22050 Hz gives 22050.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms) * wave->format.wfx.nSamplesPerSec / 1000);
}

DWORD WaveSamplesToMs(const QMCLoadedWave* wave, DWORD samples) {
    if (wave == nullptr || wave->format.wfx.nSamplesPerSec == 0) return 0;
    // The result rounds down: 1012 samples at 22050 Hz give 45 ms.
    return static_cast<DWORD>(static_cast<std::uint64_t>(samples) * 1000 / wave->format.wfx.nSamplesPerSec);
}

DWORD WavePcmBytesToSamples(const QMCLoadedWave* wave, DWORD bytes) {
    if (wave == nullptr || wave->format.wfx.nAvgBytesPerSec == 0) return 0;
    // The result is exact only where bytes and samples keep a fixed ratio; for example, 70560
    // bytes at 44100 Hz and 176400 bytes a second give 17640 samples.
    return static_cast<DWORD>(static_cast<std::uint64_t>(bytes) * wave->format.wfx.nSamplesPerSec /
                              wave->format.wfx.nAvgBytesPerSec);
}
