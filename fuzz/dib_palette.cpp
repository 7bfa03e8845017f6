// Packed DIBs from arbitrary bytes through the checks, the palette makers,
// fades, and the device calls that read DIB memory (SetDIBits,
// SetDIBitsToDevice, StretchDIBits) once the checks pass.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/QMCDibSection.h"
#include "graphics/QMCPalette.h"
#include "platform/gdi.h"
#include "platform/memory.h"

using namespace plat;

namespace {

void Draw(const BITMAPINFOHEADER* h) {
    HDC dc = CreateCompatibleDC(nullptr);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 16;
    info.h.biHeight = -16;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    HBITMAP target = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, target);
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(h);
    const BYTE* bits = DibBits(h);
    const int w = DibWidth(h), ht = DibHeight(h);
    StretchDIBits(dc, -3, -2, 20, 19, 0, 0, w, ht, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, 0, 0, 16, 16, w / 2, ht / 2, w, ht, bits, bmi, DIB_PAL_COLORS, SRCINVERT);
    SetDIBitsToDevice(dc, 2, 3, static_cast<DWORD>(w), static_cast<DWORD>(ht), 0, 0, 0, static_cast<UINT>(ht), bits,
                      bmi, DIB_RGB_COLORS);
    HBITMAP copy = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (copy != nullptr) {
        SetDIBits(dc, copy, 0, static_cast<UINT>(ht), bits, bmi, DIB_RGB_COLORS);
        DeleteObject(copy);
    }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::size_t skip = (size >= 14 && data[0] == 'B' && data[1] == 'M') ? 14 : 0;
    const std::size_t n = size - skip;
    // Exactly sized blocks, so reads past the end are caught.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    if (block == nullptr) return 0;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (n > 0) std::memcpy(p, data + skip, n);
    GlobalUnlock(block);
    HPALETTE a = PaletteFromDibHandle(block);
    HPALETTE b = CreateDibPalette256(block);
    if (a != nullptr && b != nullptr) {
        for (int i = 0; i < 300 && FadePaletteStep(a, b, 0, (size % 7), 1); ++i) {
        }
        for (int i = 0; i < 300 && FadePaletteStep(b, nullptr, 0xFFFFFF, 255, 0); ++i) {
        }
    }
    DeleteObject(a);
    DeleteObject(b);
    p = static_cast<BYTE*>(GlobalLock(block));
    if (CheckPackedDib(p, n) == DibCheck::Ok) {
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(p);
        if (h->biCompression == BI_RGB && static_cast<long long>(DibWidth(h)) * DibHeight(h) <= 512 * 512) Draw(h);
        CheckDibPalette(h);
    }
    GlobalUnlock(block);
    GlobalFree(block);
    // One buffer for every input: the resource reader keeps an aligned copy
    // per source address, as a program's resources stay where they are.
    static std::vector<std::uint8_t> raw;
    raw.assign(data, data + size);
    if (HGLOBAL c = CopyPackedDibFromResource(raw.data(), raw.size())) GlobalFree(c);
    PackedDibFromResource(raw.data(), raw.size(), nullptr);
    return 0;
}
