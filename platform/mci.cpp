// The "WaveAudio" device of the media control interface. Opening reads the
// whole element (a RIFF WAVE file) into memory; playing writes the span in
// buffers of the device's buffer seconds to a wave output of its own and
// follows their completion on every look at the message queue.
#include "platform/mci.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/wave_file.h"
#include "platform/waveout.h"
#include "platform/waveout_internal.h"
#include "platform/win_messages.h"
#include "platform/windows.h"

namespace plat {

namespace {

// Buffer seconds of a device opened without MCI_WAVE_OPEN_BUFFER.
constexpr DWORD kDefaultBufferSeconds = 4;
// More than a few minutes of buffer is never meant.
constexpr DWORD kMaxBufferSeconds = 600;

// One open device. Fields from out down are meaningful only while a play holds a wave output.
struct MciWave {
    MCIDEVICEID id = 0;
    ADPCMWAVEFORMAT format;
    // The sample data, trimmed at open to a whole number of blocks.
    std::vector<char> data;
    DWORD bufferSeconds = kDefaultBufferSeconds;
    DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
    // The play position in bytes while stopped or paused.
    DWORD position = 0;
    // MCI_MODE_PLAY and MCI_MODE_PAUSE occur only while out is set; EndOutput puts it back to
    // MCI_MODE_STOP.
    DWORD mode = MCI_MODE_STOP;
    // While playing: the wave output, its buffers, the span and the clock.
    HWAVEOUT out = nullptr;
    // One header per buffer written; they stay here until EndOutput unprepares them, so the output
    // never holds a freed header.
    std::vector<std::unique_ptr<WAVEHDR>> headers;
    // The span of the current play in bytes, from inclusive and to exclusive.
    DWORD from = 0;
    DWORD to = 0;
    DWORD startTick = 0;  // when the play began, moved on by pauses
    // The tick at which the play was paused; PlayedTo reads it in place of the clock while paused.
    DWORD pauseTick = 0;
    // The window waiting for the end of the current play; null when no notification is pending.
    HWND notifyWindow = nullptr;
};

std::map<MCIDEVICEID, std::unique_ptr<MciWave>>& Devices() {
    static std::map<MCIDEVICEID, std::unique_ptr<MciWave>> devices;
    return devices;
}
// Ids start at 1 and are not reused until ResetMciDevices.
MCIDEVICEID g_NextId = 1;
// Set while pumping or resetting so PumpMciDevices returns at once if it is reached again, for
// example while an output closes.
bool g_Pumping = false;

MciWave* Find(MCIDEVICEID id) {
    auto it = Devices().find(id);
    return it == Devices().end() ? nullptr : it->second.get();
}

// Nothing is posted once the window is gone.
void Notify(HWND window, WPARAM code, MCIDEVICEID id) {
    if (window != nullptr && IsWindow(window)) PostMessageA(window, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

// Notifies a command that completes at once.
void NotifyDone(MCIDEVICEID id, std::uintptr_t flags, std::uintptr_t callback) {
    if ((flags & MCI_NOTIFY) != 0) Notify(reinterpret_cast<HWND>(callback), MCI_NOTIFY_SUCCESSFUL, id);
}

// At least 1, so a format with nBlockAlign 0 never divides by zero.
DWORD BlockAlign(const MciWave& d) { return std::max<DWORD>(1, d.format.wfx.nBlockAlign); }
DWORD DataSize(const MciWave& d) { return static_cast<DWORD>(d.data.size()); }

// Positions in the device's time format to bytes (whole blocks, at most the
// data size) and back.
DWORD ToBytes(const MciWave& d, DWORD value) {
    const WAVEFORMATEX& f = d.format.wfx;
    std::uint64_t bytes = value;
    if (d.timeFormat == MCI_FORMAT_MILLISECONDS) {
        bytes = bytes * f.nAvgBytesPerSec / 1000;
    } else if (d.timeFormat == MCI_FORMAT_SAMPLES) {
        bytes = bytes * f.nAvgBytesPerSec / f.nSamplesPerSec;
    }
    bytes -= bytes % BlockAlign(d);
    return static_cast<DWORD>(std::min<std::uint64_t>(bytes, DataSize(d)));
}
// The reverse, without rounding: 264600 bytes gives 1500 ms back.
DWORD FromBytes(const MciWave& d, DWORD bytes) {
    const WAVEFORMATEX& f = d.format.wfx;
    if (d.timeFormat == MCI_FORMAT_MILLISECONDS) return static_cast<DWORD>(std::uint64_t{bytes} * 1000 / f.nAvgBytesPerSec);
    if (d.timeFormat == MCI_FORMAT_SAMPLES)
        return static_cast<DWORD>(std::uint64_t{bytes} * f.nSamplesPerSec / f.nAvgBytesPerSec);
    return bytes;
}

// The byte reached by a play on the clock.
DWORD PlayedTo(const MciWave& d) {
    // While paused the clock stands at pauseTick, so the position does not move; unsigned
    // subtraction keeps the difference right across a wrap of the tick count.
    const DWORD now = d.mode == MCI_MODE_PAUSE ? d.pauseTick : GetTickCount();
    std::uint64_t bytes = std::uint64_t{now - d.startTick} * d.format.wfx.nAvgBytesPerSec / 1000;
    bytes -= bytes % BlockAlign(d);
    // Example: from 0 with 2000 ms played at 176400 bytes a second gives byte 352800, unless to is
    // lower.
    return static_cast<DWORD>(std::min<std::uint64_t>(d.from + bytes, d.to));
}

// While an output is open the position comes from the clock, not from which buffers have
// completed.
DWORD CurrentPosition(const MciWave& d) { return d.out != nullptr ? PlayedTo(d) : d.position; }

// Gives the wave output back; the position stays where the play got to.
void EndOutput(MciWave& d, DWORD position) {
    // The device is stopped before the output closes: closing looks at the
    // devices again.
    HWAVEOUT out = d.out;
    d.out = nullptr;
    d.position = position;
    d.mode = MCI_MODE_STOP;
    if (out != nullptr) {
        // Reset hands back every queued buffer, so each header can be unprepared and then freed by
        // headers.clear().
        waveOutReset(out);
        for (auto& h : d.headers) waveOutUnprepareHeader(out, h.get(), sizeof(WAVEHDR));
        if (waveOutClose(out) != MMSYSERR_NOERROR) PW_DEBUG(Media, "mci: device %u: the wave output would not close", d.id);
    }
    d.headers.clear();
}

// Stops a play; its notification, if any, is told it was aborted.
void StopPlay(MciWave& d) {
    if (d.out == nullptr) return;
    EndOutput(d, PlayedTo(d));
    if (d.notifyWindow != nullptr) Notify(d.notifyWindow, MCI_NOTIFY_ABORTED, d.id);
    d.notifyWindow = nullptr;
}

// Checks run in order: block, device type, element, buffer seconds, file read, playable format.
// Each failure returns before an id is taken, dropping the new device. On success the id is
// written to wDeviceID.
MCIERROR Open(std::uintptr_t flags, MCI_WAVE_OPEN_PARMSA* p) {
    if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_OPEN_TYPE) == 0 || p->lpstrDeviceType == nullptr ||
        strcasecmp(p->lpstrDeviceType, "waveaudio") != 0) {
        PW_DEBUG(Media, "mci: open of device type %s refused", p->lpstrDeviceType ? p->lpstrDeviceType : "(none)");
        return MCIERR_INVALID_DEVICE_NAME;
    }
    if ((flags & MCI_OPEN_ELEMENT) == 0 || p->lpstrElementName == nullptr) {
        PW_DEBUG(Media, "mci: a wave device without a file is not offered");
        return MCIERR_MISSING_PARAMETER;
    }
    auto d = std::make_unique<MciWave>();
    if ((flags & MCI_WAVE_OPEN_BUFFER) != 0) {
        // Zero seconds, or more than kMaxBufferSeconds, is refused.
        if (p->dwBufferSeconds == 0 || p->dwBufferSeconds > kMaxBufferSeconds) {
            PW_DEBUG(Media, "mci: %u buffer seconds refused", p->dwBufferSeconds);
            return MCIERR_OUTOFRANGE;
        }
        d->bufferSeconds = p->dwBufferSeconds;
    }
    std::string name = p->lpstrElementName;
    HMMIO file = mmioOpenA(name.data(), nullptr, MMIO_READ);
    if (file == nullptr) {
        PW_DEBUG(Media, "mci: %s not found", name.c_str());
        return MCIERR_FILE_NOT_FOUND;
    }
    WaveFileInfo info;
    const WaveFileError error = ReadWaveFileInfo(file, &info);
    bool read = error == WaveFileError::None;
    if (read) {
        d->data.resize(info.dataSize);
        // Exactly dataSize bytes must be read from dataOffset; a failed seek or a short read
        // counts as a file that cannot be read.
        read = mmioSeek(file, static_cast<LONG>(info.dataOffset), 0) == static_cast<LONG>(info.dataOffset) &&
               mmioRead(file, d->data.data(), static_cast<LONG>(info.dataSize)) == static_cast<LONG>(info.dataSize);
    }
    mmioClose(file, 0);
    if (!read) {
        PW_DEBUG(Media, "mci: %s is not a wave file that can be read", name.c_str());
        return MCIERR_INVALID_FILE;
    }
    d->format = info.format;
    // A query only: no output stays open, and each play opens its own.
    if (waveOutOpen(nullptr, WAVE_MAPPER, &d->format.wfx, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "mci: the wave output cannot play %s", name.c_str());
        return MCIERR_WAVE_OUTPUTSUNSUITABLE;
    }
    // Drops a trailing part block, so every position and buffer length is a whole number of
    // blocks.
    d->data.resize(d->data.size() - d->data.size() % BlockAlign(*d));
    d->id = g_NextId++;
    p->wDeviceID = d->id;
    const MCIDEVICEID id = d->id;
    Devices()[id] = std::move(d);
    NotifyDone(id, flags, p->dwCallback);
    return 0;
}

// Without MCI_FROM the play starts at the current position, even in the middle of a play; without
// MCI_TO it runs to the end of the data.
MCIERROR Play(MciWave& d, std::uintptr_t flags, const MCI_PLAY_PARMS* p) {
    if ((flags & (MCI_FROM | MCI_TO)) != 0 && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD start = CurrentPosition(d);
    const DWORD from = (flags & MCI_FROM) != 0 ? ToBytes(d, p->dwFrom) : start;
    const DWORD to = (flags & MCI_TO) != 0 ? ToBytes(d, p->dwTo) : DataSize(d);
    // The request is checked in the time format against the length, since ToBytes has already
    // capped the byte values; a span that runs backwards is refused too.
    if (((flags & MCI_FROM) != 0 && FromBytes(d, DataSize(d)) < p->dwFrom) ||
        ((flags & MCI_TO) != 0 && FromBytes(d, DataSize(d)) < p->dwTo) || from > to) {
        PW_DEBUG(Media, "mci: device %u: play span outside the wave", d.id);
        return MCIERR_OUTOFRANGE;
    }
    // A play asking to be notified supersedes the notification pending;
    // without, the pending one is told its play was aborted.
    if ((flags & MCI_NOTIFY) != 0 && d.notifyWindow != nullptr) {
        Notify(d.notifyWindow, MCI_NOTIFY_SUPERSEDED, d.id);
        d.notifyWindow = nullptr;
    }
    // start was taken before this stop, so a play without MCI_FROM carries on from where the
    // running one had got to.
    StopPlay(d);
    if ((flags & MCI_NOTIFY) != 0) d.notifyWindow = reinterpret_cast<HWND>(p != nullptr ? p->dwCallback : 0);
    d.from = from;
    d.to = to;
    d.position = from;
    // An empty span succeeds at once and opens no output.
    if (from == to) {
        if (d.notifyWindow != nullptr) Notify(d.notifyWindow, MCI_NOTIFY_SUCCESSFUL, d.id);
        d.notifyWindow = nullptr;
        return 0;
    }
    if (const MMRESULT r = waveOutOpen(&d.out, WAVE_MAPPER, &d.format.wfx, 0, 0, CALLBACK_NULL);
        r != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "mci: device %u: the wave output answers %u", d.id, r);
        d.out = nullptr;
        d.notifyWindow = nullptr;
        return MCIERR_WAVE_OUTPUTSUNSUITABLE;
    }
    // Each buffer holds bufferSeconds of sound, capped at 2^30 bytes and rounded down to whole
    // blocks, but never less than one block. Example: 4 seconds at 176400 bytes a second is
    // 705600; a span of 1764000 bytes goes as 705600, 705600 and 352800.
    DWORD chunk = static_cast<DWORD>(
        std::min<std::uint64_t>(std::uint64_t{d.bufferSeconds} * d.format.wfx.nAvgBytesPerSec, 1u << 30));
    chunk = std::max(BlockAlign(d), chunk - chunk % BlockAlign(d));
    for (DWORD at = from; at < to; at += chunk) {
        auto h = std::make_unique<WAVEHDR>();
        // Buffers point into data itself, so data must not change or move while a play is running.
        h->lpData = d.data.data() + at;
        h->dwBufferLength = std::min(chunk, to - at);
        waveOutPrepareHeader(d.out, h.get(), sizeof(WAVEHDR));
        waveOutWrite(d.out, h.get(), sizeof(WAVEHDR));
        d.headers.push_back(std::move(h));
    }
    d.startTick = GetTickCount();
    d.mode = MCI_MODE_PLAY;
    return 0;
}

// Pumps before answering, so a play whose buffers have all come back already reads as stopped.
MCIERROR Status(MciWave& d, std::uintptr_t flags, MCI_STATUS_PARMS* p) {
    if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
    detail::PumpWaveDevices();
    switch (p->dwItem) {
    case MCI_STATUS_LENGTH:
        p->dwReturn = FromBytes(d, DataSize(d));
        break;
    case MCI_STATUS_POSITION:
        p->dwReturn = FromBytes(d, CurrentPosition(d));
        break;
    case MCI_STATUS_MODE:
        p->dwReturn = d.mode;
        break;
    case MCI_STATUS_TIME_FORMAT:
        p->dwReturn = d.timeFormat;
        break;
    // The device is always reported ready.
    case MCI_STATUS_READY:
        p->dwReturn = 1;
        break;
    default:
        PW_DEBUG(Media, "mci: device %u: status item %u not offered", d.id, p->dwItem);
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    NotifyDone(d.id, flags, p->dwCallback);
    return 0;
}

MCIERROR Seek(MciWave& d, std::uintptr_t flags, const MCI_SEEK_PARMS* p) {
    // Exactly one of the three target flags must be given; none, or two together, is refused.
    const DWORD where = flags & (MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END);
    if (where != MCI_TO && where != MCI_SEEK_TO_START && where != MCI_SEEK_TO_END) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if ((flags & (MCI_TO | MCI_NOTIFY)) != 0 && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if (where == MCI_TO && FromBytes(d, DataSize(d)) < p->dwTo) return MCIERR_OUTOFRANGE;
    // A seek ends a running play, whose pending notification is told it was aborted; the device
    // then stays stopped at the target.
    StopPlay(d);
    d.position = where == MCI_SEEK_TO_START ? 0 : where == MCI_SEEK_TO_END ? DataSize(d) : ToBytes(d, p->dwTo);
    NotifyDone(d.id, flags, p != nullptr ? p->dwCallback : 0);
    return 0;
}

MCIERROR Command(MciWave& d, UINT message, std::uintptr_t flags, std::uintptr_t param) {
    // Every parameter block begins with dwCallback, so reading the generic block gives the
    // callback window whatever the command.
    auto* generic = reinterpret_cast<MCI_GENERIC_PARMS*>(param);
    const std::uintptr_t callback = generic != nullptr ? generic->dwCallback : 0;
    if ((flags & MCI_NOTIFY) != 0 && generic == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    switch (message) {
    case MCI_PLAY:
        return Play(d, flags, reinterpret_cast<MCI_PLAY_PARMS*>(param));
    case MCI_STATUS:
        return Status(d, flags, reinterpret_cast<MCI_STATUS_PARMS*>(param));
    case MCI_SEEK:
        return Seek(d, flags, reinterpret_cast<MCI_SEEK_PARMS*>(param));
    case MCI_STOP:
        StopPlay(d);
        NotifyDone(d.id, flags, callback);
        return 0;
    case MCI_PAUSE:
        // A pause with no play running changes nothing but still notifies success.
        if (d.mode == MCI_MODE_PLAY) {
            waveOutPause(d.out);
            d.pauseTick = GetTickCount();
            d.mode = MCI_MODE_PAUSE;
        }
        NotifyDone(d.id, flags, callback);
        return 0;
    case MCI_RESUME:
        if (d.mode == MCI_MODE_PAUSE) {
            waveOutRestart(d.out);
            // Moves the start on by the length of the pause. Example: start at 1000, paused at
            // 3000, resumed at 5000 gives startTick 3000, so at 6000 PlayedTo counts 3000 ms.
            d.startTick += GetTickCount() - d.pauseTick;
            d.mode = MCI_MODE_PLAY;
        }
        NotifyDone(d.id, flags, callback);
        return 0;
    case MCI_SET: {
        auto* p = reinterpret_cast<MCI_SET_PARMS*>(param);
        // Setting the time format is the only setting offered.
        if ((flags & MCI_SET_TIME_FORMAT) == 0) return MCIERR_UNSUPPORTED_FUNCTION;
        if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        if (p->dwTimeFormat != MCI_FORMAT_MILLISECONDS && p->dwTimeFormat != MCI_FORMAT_BYTES &&
            p->dwTimeFormat != MCI_FORMAT_SAMPLES)
            return MCIERR_OUTOFRANGE;
        d.timeFormat = p->dwTimeFormat;
        NotifyDone(d.id, flags, callback);
        return 0;
    }
    case MCI_CLOSE: {
        StopPlay(d);
        // The id is copied first because erasing destroys the device d refers to.
        const MCIDEVICEID id = d.id;
        Devices().erase(id);
        NotifyDone(id, flags, callback);
        return 0;
    }
    default:
        PW_DEBUG(Media, "mci: command 0x%x not offered", message);
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

}  // namespace

namespace detail {

// A play whose buffers have all come back has ended: the output is given
// back and a waiting notification is told of success.
void PumpMciDevices() {
    if (g_Pumping || Devices().empty()) return;
    g_Pumping = true;
    for (auto& [id, d] : Devices()) {
        // Paused plays are skipped even when their buffers have all come back.
        if (d->out == nullptr || d->mode != MCI_MODE_PLAY) continue;
        const bool done = std::all_of(d->headers.begin(), d->headers.end(),
                                      [](const auto& h) { return (h->dwFlags & WHDR_DONE) != 0; });
        if (!done) continue;
        // The position ends at the end of the span.
        EndOutput(*d, d->to);
        if (d->notifyWindow != nullptr) Notify(d->notifyWindow, MCI_NOTIFY_SUCCESSFUL, d->id);
        d->notifyWindow = nullptr;
    }
    g_Pumping = false;
}

// Closes every device without any notification, forgets them all and starts ids at 1 again.
void ResetMciDevices() {
    g_Pumping = true;
    for (auto& [id, d] : Devices()) {
        d->notifyWindow = nullptr;
        EndOutput(*d, 0);
    }
    Devices().clear();
    g_NextId = 1;
    g_Pumping = false;
}

}  // namespace detail

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, std::uintptr_t flags, std::uintptr_t param) {
    if (message == MCI_OPEN) return Open(flags, reinterpret_cast<MCI_WAVE_OPEN_PARMSA*>(param));
    if (device == MCI_ALL_DEVICE_ID) {
        if (message != MCI_CLOSE && message != MCI_STOP) return MCIERR_UNRECOGNIZED_COMMAND;
        std::vector<MCIDEVICEID> ids;
        for (const auto& [id, d] : Devices()) ids.push_back(id);
        // Ids are collected first because MCI_CLOSE erases map entries while they are visited;
        // MCI_NOTIFY is dropped and no block is passed, so no notification is posted.
        for (MCIDEVICEID id : ids) Command(*Find(id), message, flags & ~MCI_NOTIFY, 0);
        return 0;
    }
    MciWave* d = Find(device);
    if (d == nullptr) {
        PW_DEBUG(Media, "mci: no device %u", device);
        return MCIERR_INVALID_DEVICE_ID;
    }
    return Command(*d, message, flags, param);
}

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnText, UINT returnLength, HWND) {
    // The return text is emptied before anything else, for unrecognized commands too.
    if (returnText != nullptr && returnLength > 0) returnText[0] = '\0';
    if (command == nullptr) return MCIERR_MISSING_PARAMETER;
    // Only these exact strings are taken, without regard to case.
    if (strcasecmp(command, "close all") == 0) return mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);
    if (strcasecmp(command, "stop all") == 0) return mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_STOP, MCI_WAIT, 0);
    PW_DEBUG(Media, "mci: command string \"%s\" not offered", command);
    return MCIERR_UNRECOGNIZED_COMMAND;
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length) {
    static const std::map<MCIERROR, const char*> texts = {
        {MCIERR_INVALID_DEVICE_ID, "Invalid device ID. Use the ID given to the device when it was opened."},
        {MCIERR_UNRECOGNIZED_COMMAND, "The specified command is not recognized."},
        {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized."},
        {MCIERR_OUT_OF_MEMORY, "There is not enough memory available for this task."},
        {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
        {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot carry out the specified command."},
        {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file."},
        {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
        {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
        {MCIERR_INVALID_FILE, "The file is not a wave file that can be played."},
        {MCIERR_NULL_PARAMETER_BLOCK, "A parameter block was not given."},
        {MCIERR_WAVE_OUTPUTSUNSUITABLE, "The wave output cannot play this format."},
    };
    // Emptied first, so an unknown error leaves an empty text.
    if (text != nullptr && length > 0) text[0] = '\0';
    auto it = texts.find(error);
    if (it == texts.end()) return FALSE;
    if (text != nullptr && length > 0) {
        // Longer texts are cut to length - 1 characters and always end in a null.
        std::strncpy(text, it->second, length - 1);
        text[length - 1] = '\0';
    }
    return TRUE;
}

}  // namespace plat
