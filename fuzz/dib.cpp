// DIB pictures (a .bmp file, or a packed DIB without the file header) on
// arbitrary data: the header checks, the row copy and the RLE8 decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/QMCDibImages.h"
#include "platform/gdi.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::size_t skip = (size >= 14 && data[0] == 'B' && data[1] == 'M') ? 14 : 0;
    const std::vector<uint8_t> packed(data + skip, data + size);  // exact size, so over-reads are caught
    QMCDibSection bitmap = MakeDibSection(packed.data(), packed.size(), nullptr);
    bitmap.Delete();
    if (!packed.empty()) {
        plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE, packed.size());
        if (block) {
            std::memcpy(plat::GlobalLock(block), packed.data(), packed.size());
            plat::GlobalUnlock(block);
            QMCDibSection checked = LoadCheckedDib(block, nullptr, "fuzz");
            checked.Delete();
            plat::GlobalFree(block);
        }
    }
    return 0;
}
