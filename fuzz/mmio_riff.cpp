// Fuzz target: RIFF chunk walking through the mmio calls over arbitrary
// bytes held in memory, the way the wave and animation loaders walk files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mmio.h"

namespace {

void Walk(plat::HMMIO h, const plat::MMCKINFO* parent, int depth, int& budget) {
    while (budget-- > 0) {
        plat::MMCKINFO chunk;
        if (plat::mmioDescend(h, &chunk, parent, 0) != 0) return;
        if ((chunk.ckid == plat::FOURCC_RIFF || chunk.ckid == plat::FOURCC_LIST) && depth < 8) {
            Walk(h, &chunk, depth + 1, budget);
        } else {
            char buffer[64];
            plat::mmioRead(h, buffer, sizeof buffer);
        }
        if (plat::mmioAscend(h, &chunk, 0) != 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> bytes(data, data + size);
    plat::MMIOINFO info;
    info.fccIOProc = plat::FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = static_cast<plat::LONG>(bytes.size());
    plat::HMMIO h = plat::mmioOpenA(nullptr, &info, plat::MMIO_READ);
    if (!h) return 0;
    int budget = 1000;
    Walk(h, nullptr, 0, budget);
    // The loaders' searches: a WAVE form, then its "fmt " and "data" chunks.
    plat::mmioSeek(h, 0, 0);
    plat::MMCKINFO form;
    form.fccType = plat::mmioFOURCC('W', 'A', 'V', 'E');
    if (plat::mmioDescend(h, &form, nullptr, plat::MMIO_FINDRIFF) == 0) {
        plat::MMCKINFO fmt;
        fmt.ckid = plat::mmioFOURCC('f', 'm', 't', ' ');
        if (plat::mmioDescend(h, &fmt, &form, plat::MMIO_FINDCHUNK) == 0) {
            char format[18];
            plat::mmioRead(h, format, sizeof format);
            plat::mmioAscend(h, &fmt, 0);
        }
        plat::MMCKINFO chunk;
        chunk.ckid = plat::mmioFOURCC('d', 'a', 't', 'a');
        plat::mmioDescend(h, &chunk, &form, plat::MMIO_FINDCHUNK);
    }
    plat::mmioSeek(h, -4, 2);
    char tail[8];
    plat::mmioRead(h, tail, sizeof tail);
    plat::mmioClose(h, 0);
    return 0;
}
