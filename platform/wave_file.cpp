// Reading the header of RIFF WAVE files.
#include "platform/wave_file.h"

#include <algorithm>
#include <vector>

#include "platform/byte_order.h"
#include "platform/debug.h"

namespace plat {

namespace {

// Chunk identifiers as mmioFOURCC packs them, compared against the ckid and fccType fields that
// mmioDescend fills.
constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr FOURCC kFact = mmioFOURCC('f', 'a', 'c', 't');
// A format chunk is a few dozen bytes; a larger one is not a wave's.
constexpr DWORD kMaxFormatChunk = 1024;

}  // namespace

// Reads the WAVEFORMATEX fields at their fixed little-endian offsets. The first 14 bytes cover
// everything up to nBlockAlign; wBitsPerSample and cbSize are read only when the chunk reaches
// offsets 14 and 16.
bool ParseWaveFormat(const BYTE* data, DWORD size, ADPCMWAVEFORMAT* out) {
    if (size < 14) return debug::Fail(debug::Channel::Media, "wave: format chunk of %u bytes", size);
    const std::span<const std::uint8_t> bytes(data, size);
    ADPCMWAVEFORMAT f;
    f.wfx.wFormatTag = byte_order::ReadLE16(bytes, 0);
    f.wfx.nChannels = byte_order::ReadLE16(bytes, 2);
    f.wfx.nSamplesPerSec = byte_order::ReadLE32(bytes, 4);
    f.wfx.nAvgBytesPerSec = byte_order::ReadLE32(bytes, 8);
    f.wfx.nBlockAlign = byte_order::ReadLE16(bytes, 12);
    if (size >= 16) f.wfx.wBitsPerSample = byte_order::ReadLE16(bytes, 14);
    if (size >= 18) f.wfx.cbSize = byte_order::ReadLE16(bytes, 16);
    // These checks come before anything is stored, so `*out` is left untouched on every false
    // return.
    if (f.wfx.nSamplesPerSec == 0 || f.wfx.nAvgBytesPerSec == 0 || f.wfx.nBlockAlign == 0) {
        return debug::Fail(debug::Channel::Media, "wave: format with rate %u, average %u, block %u refused",
                           f.wfx.nSamplesPerSec, f.wfx.nAvgBytesPerSec, f.wfx.nBlockAlign);
    }
    // For ADPCM with at least 22 bytes, reads wSamplesPerBlock, wNumCoef and as many of the seven
    // coefficient pairs as the chunk holds whole. A 30-byte chunk gives pairs 0 and 1, since 22 +
    // 1 * 4 + 4 = 30.
    if (f.wfx.wFormatTag == WAVE_FORMAT_ADPCM && size >= 22) {
        f.wSamplesPerBlock = byte_order::ReadLE16(bytes, 18);
        f.wNumCoef = byte_order::ReadLE16(bytes, 20);
        for (std::size_t i = 0; i < 7 && 22 + i * 4 + 4 <= size; ++i) {
            f.aCoef[i].iCoef1 = static_cast<SHORT>(byte_order::ReadLE16(bytes, 22 + i * 4));
            f.aCoef[i].iCoef2 = static_cast<SHORT>(byte_order::ReadLE16(bytes, 24 + i * 4));
        }
    } else {
        // Any other format keeps cbSize at 0, so bytes after the PCM fields are not read as an
        // extension.
        f.wfx.cbSize = 0;
    }
    *out = f;
    return true;
}

// Rewinds, finds the RIFF WAVE form, then walks its direct sub-chunks once, keeping only the first
// fmt, data and fact chunk. The errors are decided after the walk, so chunk order does not matter.
WaveFileError ReadWaveFileInfo(HMMIO file, WaveFileInfo* info) {
    *info = WaveFileInfo{};
    if (mmioSeek(file, 0, 0) != 0) return WaveFileError::ReadFailed;
    MMCKINFO riff;
    riff.fccType = kWave;
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        PW_DEBUG(Media, "wave: not a RIFF WAVE file");
        return WaveFileError::NotWave;
    }
    info->riffDataStart = riff.dwDataOffset;
    bool haveFormat = false;
    bool badFormat = false;
    bool haveData = false;
    MMCKINFO chunk;
    // Each mmioAscend moves past the current chunk so that the next descent finds its sibling. A
    // failed ascend ends the walk with what was found so far.
    while (mmioDescend(file, &chunk, &riff, 0) == MMSYSERR_NOERROR) {
        if (chunk.ckid == kFmt && !haveFormat) {
            haveFormat = true;
            // An oversized format is marked bad without being read, but it still counts as found,
            // so the result is BadFormat rather than NoFormat.
            if (chunk.cksize > kMaxFormatChunk) {
                PW_DEBUG(Media, "wave: format chunk of %u bytes refused", chunk.cksize);
                badFormat = true;
            } else {
                std::vector<BYTE> bytes(chunk.cksize);
                if (mmioRead(file, reinterpret_cast<char*>(bytes.data()), static_cast<LONG>(chunk.cksize)) !=
                    static_cast<LONG>(chunk.cksize)) {
                    PW_DEBUG(Media, "wave: the format chunk is cut short");
                    return WaveFileError::ReadFailed;
                }
                badFormat = !ParseWaveFormat(bytes.data(), chunk.cksize, &info->format);
            }
        } else if (chunk.ckid == kData && !haveData) {
            haveData = true;
            info->dataOffset = chunk.dwDataOffset;
            info->dataSize = chunk.cksize;
        } else if (chunk.ckid == kFact && !info->haveFact && chunk.cksize >= 4) {
            std::uint8_t count[4];
            if (mmioRead(file, reinterpret_cast<char*>(count), 4) != 4) return WaveFileError::ReadFailed;
            info->factSamples = byte_order::ReadLE32(count);
            info->haveFact = true;
        }
        if (mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR) break;
    }
    if (!haveFormat) {
        PW_DEBUG(Media, "wave: no format chunk");
        return WaveFileError::NoFormat;
    }
    if (badFormat) return WaveFileError::BadFormat;
    if (!haveData) {
        PW_DEBUG(Media, "wave: no data chunk");
        return WaveFileError::NoData;
    }
    // A data size beyond the end of the file stands for what the file holds.
    const LONG fileSize = mmioSeek(file, 0, 2);
    if (fileSize < 0) return WaveFileError::ReadFailed;
    const DWORD end = static_cast<DWORD>(fileSize);
    // Example: a dataOffset of 44 and a declared size of 100000 in a 10044-byte file gives 10000.
    // An offset at or past the end gives 0.
    info->dataSize = std::min(info->dataSize, end > info->dataOffset ? end - info->dataOffset : 0);
    return WaveFileError::None;
}

}  // namespace plat
