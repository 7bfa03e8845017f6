// Wave files played whole through the media control interface.
#include "media/QMCMciWave.h"

#include <algorithm>
#include <string>

#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/mmio.h"
#include "platform/wave_file.h"
#include "platform/win_messages.h"

namespace {

// The buffer seconds for the whole sound: its length in seconds plus one, at
// least 2; -1 when the file does not open, 0 when it is not a wave with
// sound in it (a format whose average byte rate is 0 is refused with it).
std::int32_t WholeSoundSeconds(const char* name) {
    // The name is copied into a std::string so mmioOpenA gets a writable character buffer.
    std::string path = name;
    plat::HMMIO file = plat::mmioOpenA(path.data(), nullptr, plat::MMIO_READ);
    if (file == nullptr) {
        PW_DEBUG(Media, "mci: %s does not open", name);
        return -1;
    }
    plat::WaveFileInfo info;
    const plat::WaveFileError error = plat::ReadWaveFileInfo(file, &info);
    // The file is closed before the result is examined, so every path after a successful open
    // releases it.
    plat::mmioClose(file, 0);
    const plat::DWORD average = info.format.wfx.nAvgBytesPerSec;
    // A failed header read, an empty data chunk and a zero byte rate all give 0; the byte-rate
    // check also keeps the division below from dividing by zero.
    if (error != plat::WaveFileError::None || info.dataSize == 0 || average == 0) {
        PW_DEBUG(Media, "mci: %s holds no sound to play", name);
        return 0;
    }
    // Integer division drops the partial second and the +1 covers it: 220500 bytes at 44100 per
    // second gives 5 + 1 = 6; a half-second sound of 22050 bytes gives 0 + 1 = 1, raised to 2.
    return std::max<std::int32_t>(2, static_cast<std::int32_t>(info.dataSize / average + 1));
}

// Sends one status request and waits; any command failure comes back as -1, otherwise dwReturn
// narrowed to 32 bits.
std::int32_t Status(plat::MCIDEVICEID device, plat::DWORD item) {
    plat::MCI_STATUS_PARMS status;
    status.dwItem = item;
    if (plat::mciSendCommandA(device, plat::MCI_STATUS, plat::MCI_STATUS_ITEM | plat::MCI_WAIT,
                              reinterpret_cast<std::uintptr_t>(&status)) != 0)
        return -1;
    return static_cast<std::int32_t>(status.dwReturn);
}

}  // namespace

plat::MCIDEVICEID MciOpenWave(const char* name, std::int32_t& status, std::int32_t bufferSeconds) {
    status = 0;
    plat::DWORD flags = plat::MCI_OPEN_TYPE | plat::MCI_OPEN_ELEMENT | plat::MCI_WAIT;
    plat::MCI_WAVE_OPEN_PARMSA open;
    open.lpstrDeviceType = "WaveAudio";
    open.lpstrElementName = name;
    // With -1 the file is read first; a file that does not open gives status 1, a file without
    // sound gives status 3, and no device is opened in either case.
    if (bufferSeconds == -1) {
        bufferSeconds = WholeSoundSeconds(name);
        if (bufferSeconds <= 0) {
            status = bufferSeconds < 0 ? 1 : 3;
            return 0;
        }
    }
    // A caller's 0 leaves the buffer flag off, so the device keeps its own buffer size.
    if (bufferSeconds > 0) {
        open.dwBufferSeconds = static_cast<plat::DWORD>(bufferSeconds);
        flags |= plat::MCI_WAVE_OPEN_BUFFER;
    }
    const plat::MCIERROR error =
        plat::mciSendCommandA(0, plat::MCI_OPEN, flags, reinterpret_cast<std::uintptr_t>(&open));
    if (error == 0) return open.wDeviceID;
    // A missing file is reported only through status 1, without the error box the other failures
    // raise.
    if (error == plat::MCIERR_FILE_NOT_FOUND) {
        status = 1;
        return 0;
    }
    status = 3;
    char text[256];
    plat::mciGetErrorStringA(error, text, sizeof text);
    PW_DEBUG(Media, "mci: %s did not open: %s", name, text);
    ErrorBoxOk(kMsgMciOpenError, name, text);
    return 0;
}

bool MciPlayWave(plat::MCIDEVICEID device, std::int32_t from, std::int32_t to) {
    plat::MCI_PLAY_PARMS play;
    plat::DWORD flags = plat::MCI_FROM;
    // MCI_FROM is always set, so every play restarts at dwFrom (0 when from is -1) rather than at
    // the current position.
    play.dwFrom = from == -1 ? 0 : static_cast<plat::DWORD>(from);
    // Without MCI_TO the device plays to the end; no MCI_WAIT is passed, so the call returns while
    // the sound plays.
    if (to != -1) {
        play.dwTo = static_cast<plat::DWORD>(to);
        flags |= plat::MCI_TO;
    }
    if (plat::mciSendCommandA(device, plat::MCI_PLAY, flags, reinterpret_cast<std::uintptr_t>(&play)) != 0) {
        PW_DEBUG(Media, "mci: device %u does not play %d..%d", device, static_cast<int>(from), static_cast<int>(to));
        return false;
    }
    // Hands out the wave output messages already waiting.
    plat::MSG msg;
    // Only messages from MM_WOM_OPEN to MM_WOM_DONE are taken off the queue; all others stay for
    // the normal loop.
    while (plat::PeekMessageA(&msg, nullptr, plat::MM_WOM_OPEN, plat::MM_WOM_DONE, plat::PM_REMOVE)) {
        plat::TranslateMessage(&msg);
        plat::DispatchMessageA(&msg);
    }
    return true;
}

bool MciStopWave(plat::MCIDEVICEID device) {
    plat::MCI_GENERIC_PARMS generic;
    return plat::mciSendCommandA(device, plat::MCI_STOP, plat::MCI_WAIT, reinterpret_cast<std::uintptr_t>(&generic)) ==
           0;
}

bool MciCloseWave(plat::MCIDEVICEID device) {
    plat::MCI_GENERIC_PARMS generic;
    // The close is attempted even when the stop fails, and the result is true only when both
    // succeeded.
    const bool stopped = MciStopWave(device);
    const bool closed = plat::mciSendCommandA(device, plat::MCI_CLOSE, plat::MCI_WAIT,
                                              reinterpret_cast<std::uintptr_t>(&generic)) == 0;
    if (!closed) PW_DEBUG(Media, "mci: device %u did not close", device);
    return stopped && closed;
}

std::int32_t MciGetWaveLength(plat::MCIDEVICEID device) { return Status(device, plat::MCI_STATUS_LENGTH); }
std::int32_t MciGetWavePosition(plat::MCIDEVICEID device) { return Status(device, plat::MCI_STATUS_POSITION); }
// A failed status query reads as -1 and so counts as not playing.
bool MciIsWavePlaying(plat::MCIDEVICEID device) {
    return Status(device, plat::MCI_STATUS_MODE) == static_cast<std::int32_t>(plat::MCI_MODE_PLAY);
}

bool MciSeekWave(plat::MCIDEVICEID device, std::int32_t to) {
    plat::MCI_SEEK_PARMS seek;
    seek.dwTo = to == -1 ? 0 : static_cast<plat::DWORD>(to);
    return plat::mciSendCommandA(device, plat::MCI_SEEK, plat::MCI_TO | plat::MCI_WAIT,
                                 reinterpret_cast<std::uintptr_t>(&seek)) == 0;
}

bool CloseAllMci() {
    // The string command closes every device the process opened through the interface, not only
    // those from MciOpenWave.
    if (plat::mciSendStringA("close all", nullptr, 0, nullptr) == 0) return true;
    PW_DEBUG(Media, "mci: close all failed");
    return false;
}
