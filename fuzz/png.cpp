// PNG decoding through libpng on arbitrary data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/QMCImageSurface.h"
#include "graphics/QMCPngDecoder.h"

// Each input is decoded twice, once in full and once for the header alone, and every piece of
// state the two passes use is rebuilt from the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy is exactly the input's size, so a read past the end is caught.
    const std::vector<uint8_t> file(data, data + size);
    // The palette gets distinct channels. The byte cast wraps the green value, so i = 40 gives
    // 280, which becomes 24.
    plat::PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i].peRed = static_cast<plat::BYTE>(i);
        palette[i].peGreen = static_cast<plat::BYTE>(i * 7);
        palette[i].peBlue = static_cast<plat::BYTE>(255 - i);
    }
    {
        QMCPngMemorySource src{file.data(), file.size(), 0};
        QMCBufferSurfaceMaker maker;
        DecodePng(&QMCPngMemorySource::Read, &src, maker, palette);
    }
    {
        // This is a fresh source at offset 0, so the header read starts at the first byte whatever
        // the full decode consumed.
        QMCPngMemorySource src{file.data(), file.size(), 0};
        QMCPngHeader header;
        ReadPngHeader(&QMCPngMemorySource::Read, &src, header);
    }
    return 0;
}
