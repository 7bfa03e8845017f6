// Fuzz target: a RIFF WAVE sound in memory loaded as the title loads a
// "WAVE" resource (header, format, data size checks, the first buffers),
// then all of its data decoded as the wave device would play it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/QMCWaveSound.h"
#include "platform/adpcm.h"
#include "platform/mmio.h"
#include "platform/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> bytes(data, data + size);  // exact size, so over-reads are caught
    QMCWaveResource resource("");  // no such resource: the bytes stand in for it
    resource.m_Data = bytes.data();
    resource.m_Size = static_cast<plat::DWORD>(bytes.size());
    std::int16_t status = 0;
    std::unique_ptr<QMCLoadedWave> wave = LoadWave(nullptr, &status, 0, &resource);
    if (!wave) return 0;
    const plat::WAVEFORMATEX& f = wave->format.wfx;
    if (f.wFormatTag != plat::WAVE_FORMAT_ADPCM || f.nChannels < 1 || f.nChannels > 2) return 0;
    // Every block of the data, as the device decodes it.
    const std::size_t perBlock = plat::adpcm::SamplesInBlock(f.nBlockAlign, f.nChannels);
    std::vector<std::int16_t> out((perBlock + 2) * 2);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data()) + wave->dataOffset;
    for (std::size_t at = 0; at < wave->dataSize; at += f.nBlockAlign) {
        const std::size_t n = std::min<std::size_t>(f.nBlockAlign, wave->dataSize - at);
        plat::adpcm::DecodeBlock({begin + at, n}, f.nChannels, 0, out.data());
    }
    return 0;
}
