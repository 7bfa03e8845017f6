// The .ani reader on arbitrary data: header, set-up block, pre-roll and
// frame chunks, each frame decoded as the player decodes it, opaque and
// transparent, into a buffer of exactly its size.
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
        // Decoded as the player decodes it: stored rows, or run-length coded
        // when stored in fewer bytes than the picture.
        const int32_t stride = (chunk.Width() + 3) & ~3;
        std::vector<uint8_t> frame(static_cast<size_t>(stride) * chunk.Height());
        const auto stored = static_cast<uint32_t>(bytes.size());
        DecodeAniFrame(bytes.data(), stored, chunk.imageSize, chunk.Width(), chunk.Height(), frame.data(), false, 0);
        DecodeAniFrame(bytes.data(), stored, chunk.imageSize, chunk.Width(), chunk.Height(), frame.data(), true, 255);
    }
    return 0;
}
