// Whole wave files played through the media control interface's wave
// device, beside the buffered wave path: open, play a span, stop, seek, the
// length and position (in milliseconds), close.
#pragma once

#include <cstdint>

#include "platform/mci.h"

enum : std::int32_t {
    kMsgMciOpenError = 1017,  // "MCI error opening file %s: %s."
};

// Opens the wave file as a device: its id, or 0 with `status` 1 (the file
// could not be opened) or 3 (a bad or empty wave, no memory, or another
// device error, which is also shown as message 1017). With `bufferSeconds`
// -1 the file is read first and the device gets a buffer of the sound's
// length in seconds plus one, at least 2.
plat::MCIDEVICEID MciOpenWave(const char* name, std::int32_t& status, std::int32_t bufferSeconds);
// Plays from `from` (0 for -1) to `to` (the end for -1); pending wave
// output messages are handled before it answers. True when playing.
bool MciPlayWave(plat::MCIDEVICEID device, std::int32_t from, std::int32_t to);
bool MciStopWave(plat::MCIDEVICEID device);
// Stops and closes; true when both succeeded.
bool MciCloseWave(plat::MCIDEVICEID device);
// -1 on error.
std::int32_t MciGetWaveLength(plat::MCIDEVICEID device);
std::int32_t MciGetWavePosition(plat::MCIDEVICEID device);
bool MciIsWavePlaying(plat::MCIDEVICEID device);
// To `to` (0 for -1); true when done.
bool MciSeekWave(plat::MCIDEVICEID device, std::int32_t to);
// Closes every device opened through the interface; true on success.
bool CloseAllMci();
