// Wave output devices: the queue of written buffers, the format checks, the
// decoding of ADPCM, and the device messages to the callback window. The
// sink (headless or the sound card) plays what is queued.
#include "platform/waveout.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/adpcm.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/waveout_internal.h"
#include "platform/win_messages.h"
#include "platform/windows.h"

namespace plat {

// A device handle: the callback window, the input and played formats, the headers written and not
// yet given back (in write order), its sink and its own volume. Handles are heap objects listed in
// Live() from open until close or reset.
struct HWAVEOUT__ {
    HWND window = nullptr;  // null: no callback
    detail::WaveSinkFormat format;
    std::size_t samplesPerBlock = 0;  // ADPCM
    std::deque<WAVEHDR*> queue;
    std::unique_ptr<detail::WaveSink> sink;
    DWORD volume = 0xFFFFFFFFu;
};

namespace {

// Set by SetWaveSinkFactory; while it is null every open gets a headless sink.
detail::WaveSinkFactory g_factory = nullptr;
// Volume set through the mapper or a null handle. It is copied into each device at open and does
// not change devices already open.
DWORD g_mapperVolume = 0xFFFFFFFFu;

std::set<HWAVEOUT>& Live() {
    static std::set<HWAVEOUT> live;
    return live;
}

// A handle counts only while it is in the live set, so a closed or unknown pointer is refused
// before it is dereferenced.
bool Valid(HWAVEOUT h) { return h != nullptr && Live().count(h) != 0; }

// Posts rather than calls, so the window sees the message later, with the handle in wParam and the
// header (or null) in lParam.
void Notify(HWAVEOUT h, UINT message, WAVEHDR* header) {
    if (h->window != nullptr)
        PostMessageA(h->window, message, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(header));
}

// Whether the format can be played; the PCM format it plays as in `played`.
MMRESULT CheckFormat(const WAVEFORMATEX& f, WAVEFORMATEX* played, std::size_t* samplesPerBlock) {
    // The channel count, the rate range and a nonzero average and block size are checked for every
    // format before the tag is looked at.
    if (f.nChannels < 1 || f.nChannels > 2 || f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 192000 ||
        f.nAvgBytesPerSec == 0 || f.nBlockAlign == 0)
        return WAVERR_BADFORMAT;
    *played = f;
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
        if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return WAVERR_BADFORMAT;
        // A PCM block must be exactly one frame: 16-bit stereo needs an nBlockAlign of 4.
        if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return WAVERR_BADFORMAT;
        played->cbSize = 0;
        return MMSYSERR_NOERROR;
    }
    if (f.wFormatTag == WAVE_FORMAT_ADPCM) {
        // An ADPCM block must hold its header plus at least one byte. A wSamplesPerBlock given in
        // the extension (cbSize at least 2) must lie between 2 and what the block can hold, and it
        // then replaces the computed count.
        if (f.wBitsPerSample != 4 || f.nBlockAlign < adpcm::HeaderSize(f.nChannels) + 1) return WAVERR_BADFORMAT;
        std::size_t perBlock = adpcm::SamplesPerBlock(f.nBlockAlign, f.nChannels);
        if (f.cbSize >= 2) {
            const auto& a = reinterpret_cast<const ADPCMWAVEFORMAT&>(f);
            if (a.wSamplesPerBlock < 2 || a.wSamplesPerBlock > perBlock) return WAVERR_BADFORMAT;
            perBlock = a.wSamplesPerBlock;
        }
        *samplesPerBlock = perBlock;
        // ADPCM plays as 16-bit PCM at the same rate and channel count: 22050 Hz stereo plays with
        // a block of 4 and an average of 88200.
        played->wFormatTag = WAVE_FORMAT_PCM;
        played->wBitsPerSample = 16;
        played->nBlockAlign = static_cast<WORD>(2 * f.nChannels);
        played->nAvgBytesPerSec = f.nSamplesPerSec * played->nBlockAlign;
        played->cbSize = 0;
        return MMSYSERR_NOERROR;
    }
    return WAVERR_BADFORMAT;
}

// The buffer's samples as played: PCM is copied in whole blocks, ADPCM is
// decoded block by block (a block that cannot be decoded plays as silence).
std::vector<std::uint8_t> PlayedSamples(const HWAVEOUT__& h, const WAVEHDR& header) {
    const WAVEFORMATEX& f = h.format.input;
    const auto* data = reinterpret_cast<const std::uint8_t*>(header.lpData);
    std::size_t length = header.dwBufferLength;
    if (f.wFormatTag == WAVE_FORMAT_PCM) {
        // A trailing partial frame is dropped: 1001 bytes with a block of 4 copy 1000.
        length -= length % f.nBlockAlign;
        return {data, data + length};
    }
    std::vector<std::uint8_t> out;
    std::vector<std::int16_t> block(h.samplesPerBlock * f.nChannels);
    // Walks the buffer block by block; the last block may be short and is decoded from the bytes
    // it has.
    for (std::size_t at = 0; at < length; at += f.nBlockAlign) {
        const std::size_t n = std::min<std::size_t>(f.nBlockAlign, length - at);
        std::size_t samples = adpcm::DecodeBlock({data + at, n}, f.nChannels, h.samplesPerBlock, block.data());
        if (samples == 0) {
            PW_DEBUG(Media, "waveOutWrite: ADPCM block at %zu of %zu bytes played as silence", at, n);
            // A full block that fails still takes its place in time as silence; a short final
            // block that fails adds nothing.
            samples = n == f.nBlockAlign ? h.samplesPerBlock : 0;
            std::fill(block.begin(), block.end(), 0);
        }
        const std::size_t bytes = samples * f.nChannels * 2;
        const std::size_t old = out.size();
        out.resize(old + bytes);
        std::memcpy(out.data() + old, block.data(), bytes);
    }
    return out;
}

// Gives the finished buffers back, in order.
void Deliver(HWAVEOUT h, const std::vector<WAVEHDR*>& finished) {
    // Headers no longer in the queue are skipped, so a header reported twice is given back once.
    // Each header given back loses WHDR_INQUEUE, gains WHDR_DONE and posts MM_WOM_DONE.
    for (WAVEHDR* header : finished) {
        auto it = std::find(h->queue.begin(), h->queue.end(), header);
        if (it == h->queue.end()) continue;
        h->queue.erase(it);
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Notify(h, MM_WOM_DONE, header);
    }
}

}  // namespace

namespace detail {

void SetWaveSinkFactory(WaveSinkFactory factory) { g_factory = factory; }

void PumpWaveDevices() {
    if (Live().empty()) return;
    std::vector<WAVEHDR*> finished;
    // Walks a copy of the live set and checks each handle again, so the loop does not iterate the
    // set itself while buffers are given back.
    for (HWAVEOUT h : std::vector<HWAVEOUT>(Live().begin(), Live().end())) {
        if (!Valid(h)) continue;
        finished.clear();
        h->sink->TakeFinished(finished);
        Deliver(h, finished);
    }
    // When no wave device is open, the early return also skips pumping the MCI devices.
    PumpMciDevices();
}

// Finds the soonest due time over all devices. A sink with no due time that is still busy is
// looked at again 5 ms from now; sinks neither due nor busy are left out.
bool NextWaveDue(DWORD* due) {
    bool found = false;
    const DWORD now = GetTickCount();
    std::int32_t best = 0;
    for (HWAVEOUT h : Live()) {
        DWORD d = 0;
        if (h->sink->NextDue(&d)) {
        } else if (h->sink->Busy()) {
            d = now + 5;  // look again soon
        } else {
            continue;
        }
        // Signed differences rank times across a tick wraparound; a time already passed is
        // negative and wins.
        const std::int32_t left = static_cast<std::int32_t>(d - now);
        if (!found || left < best) best = left;
        found = true;
    }
    if (found) *due = now + static_cast<DWORD>(best);
    return found;
}

// Deletes every handle without posting MM_WOM_CLOSE or giving back queued headers, then restores
// the mapper volume and the capture state.
void ResetWaveDevices() {
    ResetMciDevices();
    for (HWAVEOUT h : Live()) delete h;
    Live().clear();
    g_mapperVolume = 0xFFFFFFFFu;
    ResetWaveCaptures();
}

}  // namespace detail

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT size) {
    if (caps == nullptr || size < sizeof(WAVEOUTCAPSA)) return MMSYSERR_INVALPARAM;
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    *caps = WAVEOUTCAPSA{};
    caps->wMid = 1;
    caps->wPid = 1;
    caps->vDriverVersion = 0x0100;
    // The structure was zeroed just above, so copying one byte less than the field's size always
    // leaves a NUL at the end.
    std::strncpy(caps->szPname, "pw32 wave output", sizeof(caps->szPname) - 1);
    caps->dwFormats = 0xFFF;  // 11, 22 and 44 kHz, mono and stereo, 8 and 16 bits
    caps->wChannels = 2;
    caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, std::uintptr_t callback,
                     std::uintptr_t, DWORD flags) {
    if (handle != nullptr) *handle = nullptr;
    if (deviceId != 0 && deviceId != WAVE_MAPPER) {
        PW_DEBUG(Media, "waveOutOpen: no device %u", deviceId);
        return MMSYSERR_BADDEVICEID;
    }
    if (format == nullptr) return MMSYSERR_INVALPARAM;
    // A scripted answer is taken before the format check, so it applies to format queries too, and
    // an open with a refused format still uses up one answer.
    if (const MMRESULT scripted = detail::NextScriptedOpenResult(); scripted != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "waveOutOpen: the device answers %u", scripted);
        return scripted;
    }
    detail::WaveSinkFormat f{*format, {}};
    std::size_t samplesPerBlock = 0;
    if (const MMRESULT r = CheckFormat(*format, &f.played, &samplesPerBlock); r != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "waveOutOpen: format %u, %u channels, %u Hz, %u bits, block %u refused", format->wFormatTag,
                 format->nChannels, format->nSamplesPerSec, format->wBitsPerSample, format->nBlockAlign);
        return r;
    }
    // A query stops after the checks; it needs no handle and creates nothing.
    if ((flags & WAVE_FORMAT_QUERY) != 0) return MMSYSERR_NOERROR;
    if (handle == nullptr) return MMSYSERR_INVALPARAM;
    HWND window = nullptr;
    // The callback is a window only with CALLBACK_WINDOW. A null window there means no messages,
    // but a non-null one must name a live window.
    if ((flags & CALLBACK_WINDOW) != 0) {
        window = reinterpret_cast<HWND>(callback);
        if (window != nullptr && !IsWindow(window)) return MMSYSERR_INVALPARAM;
    }
    std::unique_ptr<detail::WaveSink> sink;
    if (g_factory != nullptr) {
        std::string error;
        sink = g_factory(f, &error);
        // When a sound card sink cannot be made, the device is reported as allocated.
        if (!sink) {
            PW_DEBUG(Media, "waveOutOpen: sound card: %s", error.c_str());
            return MMSYSERR_ALLOCATED;
        }
    } else {
        sink = detail::MakeHeadlessWaveSink(f, detail::ScriptedNeverAnswers());
    }
    auto h = std::make_unique<HWAVEOUT__>();
    h->window = window;
    h->format = f;
    h->samplesPerBlock = samplesPerBlock;
    h->sink = std::move(sink);
    // The new device takes the mapper volume and passes it to its sink, so a recorded capture
    // starts with a volume entry at its open time.
    h->volume = g_mapperVolume;
    h->sink->SetVolume(h->volume);
    HWAVEOUT raw = h.release();
    Live().insert(raw);
    *handle = raw;
    Notify(raw, MM_WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    // Buffers that have finished by now are given back first, so only buffers still playing block
    // the close.
    detail::PumpWaveDevices();
    if (!handle->queue.empty()) {
        PW_DEBUG(Media, "waveOutClose: %zu buffers still playing", handle->queue.size());
        return WAVERR_STILLPLAYING;
    }
    // MM_WOM_CLOSE is posted before the delete, so the window receives only the handle's value.
    Notify(handle, MM_WOM_CLOSE, nullptr);
    Live().erase(handle);
    delete handle;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR) || (header->lpData == nullptr && header->dwBufferLength != 0))
        return MMSYSERR_INVALPARAM;
    // Preparing only sets the flag; the samples are read at write time.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // A header still in a queue cannot be unprepared.
    if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    // The samples are converted and copied here, so the buffer's bytes can change after the write
    // without changing what is heard.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    handle->queue.push_back(header);
    handle->sink->Queue(header, PlayedSamples(*handle, *header));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT handle) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    handle->sink->Pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    handle->sink->Restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    // Buffers already finished are given back first so they keep their order. Once the sink drops
    // the rest, every header still queued is given back in write order, each marked done.
    std::vector<WAVEHDR*> finished;
    handle->sink->TakeFinished(finished);
    Deliver(handle, finished);
    handle->sink->Reset();
    Deliver(handle, std::vector<WAVEHDR*>(handle->queue.begin(), handle->queue.end()));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT handle, DWORD volume) {
    // The mapper handle and null both set the mapper volume, which applies only to devices opened
    // later.
    if (handle == WaveMapperHandle() || handle == nullptr) {
        g_mapperVolume = volume;
        return MMSYSERR_NOERROR;
    }
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    handle->volume = volume;
    handle->sink->SetVolume(volume);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT handle, DWORD* volume) {
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    if (handle == WaveMapperHandle() || handle == nullptr) {
        *volume = g_mapperVolume;
        return MMSYSERR_NOERROR;
    }
    if (!Valid(handle)) return MMSYSERR_INVALHANDLE;
    *volume = handle->volume;
    return MMSYSERR_NOERROR;
}

}  // namespace plat
