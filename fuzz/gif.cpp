// The GIF parser and LZW decoder on arbitrary data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/QMCGifDecoder.h"
#include "graphics/QMCImageSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);  // exact size, so over-reads are caught
    {
        QMCGifMemoryInput in(file.data(), file.size());
        QMCBufferSurfaceMaker maker;
        int status = 0;
        DecodeGifImage(in, maker, status);
    }
    {
        QMCGifMemoryInput in(file.data(), file.size());
        QMCGifInfo info;
        int status = 0;
        ReadGifHeader(in, info, status);
    }
    return 0;
}
