// The media control calls for wave files: the "WaveAudio" device opens a
// wave file, plays a span of it (positions in milliseconds) through the wave
// output, stops, seeks and reports its length, position and mode; and the
// command string "close all".
#pragma once

#include "platform/win_types.h"

namespace plat {

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_STATUS = 0x0814;

constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
constexpr DWORD MCI_WAVE_OPEN_BUFFER = 0x00010000;
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;
constexpr DWORD MCI_STATUS_MODE = 0x00000004;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = 263;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;
constexpr MCIERROR MCIERR_WAVE_OUTPUTSUNSUITABLE = 320;

struct MCI_GENERIC_PARMS {
    std::uintptr_t dwCallback = 0;
};
struct MCI_WAVE_OPEN_PARMSA {
    std::uintptr_t dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;
    LPCSTR lpstrDeviceType = nullptr;
    LPCSTR lpstrElementName = nullptr;
    LPCSTR lpstrAlias = nullptr;
    DWORD dwBufferSeconds = 0;
};
struct MCI_PLAY_PARMS {
    std::uintptr_t dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};
struct MCI_SEEK_PARMS {
    std::uintptr_t dwCallback = 0;
    DWORD dwTo = 0;
};
struct MCI_STATUS_PARMS {
    std::uintptr_t dwCallback = 0;
    std::uintptr_t dwReturn = 0;
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

// `params` points at the record of the command (MCI_WAVE_OPEN_PARMSA for
// MCI_OPEN, MCI_PLAY_PARMS, MCI_SEEK_PARMS, MCI_STATUS_PARMS, else
// MCI_GENERIC_PARMS). 0 on success.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, std::uintptr_t flags, std::uintptr_t params);
// Only "close all" is understood.
MCIERROR mciSendStringA(LPCSTR command, LPSTR returnText, UINT returnLength, HWND callback);
BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length);

}  // namespace plat
