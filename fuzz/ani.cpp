// The .ani reader on arbitrary data: header, set-up block, pre-roll and
// frame chunks, each frame composed opaque and transparent into a buffer
// of exactly its size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/QMCAniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);  // exact size, so over-reads are caught
    QMCAniMemorySource source(file.data(), file.size());
    QMCAniHeader header;
    if (ReadAniHeader(source, header) != kAniOk) return 0;
    std::vector<uint8_t> setup;
    if (ReadAniSetup(source, setup) != kAniOk) return 0;
    QMCAniChunkHeader chunk;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < header.PrerollCount(); ++i) {
        uint32_t soundBytes = 0;
        if (ReadAniPrerollHeader(source, soundBytes) != kAniOk) return 0;
        chunk.soundBytes = soundBytes;
        if (!ReadAniSound(source, chunk, bytes)) return 0;
    }
    for (uint32_t i = 0; i < header.frameCount; ++i) {
        if (ReadAniChunkHeader(source, chunk) != kAniOk || !ReadAniSound(source, chunk, bytes)) return 0;
        if (chunk.imageSize == 0) continue;
        if (!ReadAniImage(source, chunk, bytes)) return 0;
        const int32_t stride = (chunk.Width() + 3) & ~3;
        std::vector<uint8_t> frame(static_cast<size_t>(stride) * chunk.Height());
        ComposeAniFrame(bytes.data(), chunk.Width(), chunk.Height(), chunk.RowBytes(), frame.data(), stride, false, 0);
        ComposeAniFrame(bytes.data(), chunk.Width(), chunk.Height(), chunk.RowBytes(), frame.data(), stride, true,
                        255);
    }
    return 0;
}
