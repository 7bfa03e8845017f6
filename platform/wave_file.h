// The header of a RIFF WAVE file read through the mmio calls: its format,
// where its data lies and the sample count of its "fact" chunk. Chunks may
// come in any order (the first of each kind counts); sizes are checked
// against the file.
#pragma once

#include "platform/mmio.h"
#include "platform/waveout.h"

namespace plat {

struct WaveFileInfo {
    ADPCMWAVEFORMAT format;
    DWORD riffDataStart = 0;
    DWORD dataOffset = 0;
    DWORD dataSize = 0;  // cut to what the file holds
    bool haveFact = false;
    DWORD factSamples = 0;
};

enum class WaveFileError {
    None,
    NotWave,     // no RIFF "WAVE" form
    NoFormat,    // no "fmt " chunk
    BadFormat,   // a format that cannot be played from (zero rate, average or block size; oversized)
    NoData,      // no "data" chunk
    ReadFailed,  // the file ended inside a chunk that had to be read
};

// Reads from the start of the file; the position afterwards is anywhere.
WaveFileError ReadWaveFileInfo(HMMIO file, WaveFileInfo* info);

// The format of a "fmt " chunk's bytes; false when it cannot be played from.
bool ParseWaveFormat(const BYTE* bytes, DWORD size, ADPCMWAVEFORMAT* format);

}  // namespace plat
