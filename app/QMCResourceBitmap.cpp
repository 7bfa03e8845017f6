/*
 * Reads a bitmap resource of the running module into an aligned copy of its info header, colour
 * table and bits, checking every size against the resource first. Any failed check leaves no
 * bitmap: the height is then 0, no palette is made and Draw answers false.
 */
#include "app/QMCResourceBitmap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/resources.h"

QMCResourceBitmap::QMCResourceBitmap(int id) {
    plat::HMODULE module = plat::GetModuleHandleA(nullptr);
    plat::HRSRC res = plat::FindResourceA(module, plat::MAKEINTRESOURCEA(static_cast<plat::WORD>(id)), plat::RT_BITMAP);
    if (res == nullptr) return;
    plat::HGLOBAL data = plat::LoadResource(module, res);
    const auto* bytes = static_cast<const std::uint8_t*>(plat::LockResource(data));
    std::uint32_t size = plat::SizeofResource(module, res);
    if (bytes == nullptr) return;
    // A leading file header, known by its 'BM' mark, is skipped, so that bytes starts at the info
    // header.
    if (size >= sizeof(plat::BITMAPFILEHEADER) && bytes[0] == 'B' && bytes[1] == 'M') {
        bytes += sizeof(plat::BITMAPFILEHEADER);
        size -= sizeof(plat::BITMAPFILEHEADER);
    }
    if (size < sizeof(plat::BITMAPINFOHEADER)) return;
    plat::BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    // Accepted are a width of 1 to 4096, a nonzero height of up to 4096 either way (a negative
    // height runs top-down), no compression and one plane.
    if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biWidth > 4096 || h.biHeight == 0 ||
        std::abs(h.biHeight) > 4096 || h.biCompression != plat::BI_RGB || h.biPlanes != 1) {
        return;
    }
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return;
    std::uint32_t colours = h.biClrUsed;
    // A paletted image keeps its used-colour count, or gets the full 2^bits when that count is 0
    // or too large; 8 bits with 0 gives 256 entries.
    if (h.biBitCount <= 8 && (colours == 0 || colours > (1u << h.biBitCount))) colours = 1u << h.biBitCount;
    if (h.biBitCount == 24) colours = 0;
    // Rows are padded to 32 bits: 10 pixels at 4 bits give (40 + 31) / 32 = 2 words, or 8 bytes.
    // The 64-bit sums keep width times height from wrapping.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    const std::uint64_t need = h.biSize + 4ull * colours + stride * static_cast<std::uint64_t>(std::abs(h.biHeight));
    if (need > size) return;
    // The header is read in place: the colour table must follow a 40-byte header.
    if (h.biSize != sizeof h) return;
    // An aligned copy: a file header in front leaves the resource's header
    // on an odd address.
    m_Copy.assign(bytes, bytes + need);
    m_Info = reinterpret_cast<const plat::BITMAPINFO*>(m_Copy.data());
    m_Colours = colours;
    m_Bits = m_Copy.data() + h.biSize + 4u * colours;
}

std::int32_t QMCResourceBitmap::GetHeight() const {
    return m_Info ? std::abs(static_cast<std::int32_t>(m_Info->bmiHeader.biHeight)) : 0;
}

plat::HPALETTE QMCResourceBitmap::MakePalette() const {
    // A 24-bit image has no colour table, and so it gives no palette.
    if (m_Info == nullptr || m_Colours == 0) return nullptr;
    std::vector<std::uint8_t> block(sizeof(plat::LOGPALETTE) + m_Colours * sizeof(plat::PALETTEENTRY));
    auto* pal = reinterpret_cast<plat::LOGPALETTE*>(block.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = static_cast<plat::WORD>(m_Colours);
    // The colour table starts at byte 40, the only header size the constructor accepts.
    const auto* table = reinterpret_cast<const plat::RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(m_Info) + 40);
    for (std::uint32_t i = 0; i < m_Colours; ++i) {
        plat::PALETTEENTRY& e = pal->palPalEntry[i];
        e.peRed = table[i].rgbRed;
        e.peGreen = table[i].rgbGreen;
        e.peBlue = table[i].rgbBlue;
        e.peFlags = 0;
    }
    return plat::CreatePalette(pal);
}

bool QMCResourceBitmap::Draw(plat::HDC dc, int x, int y) const {
    if (m_Info == nullptr || dc == nullptr) return false;
    const int w = GetWidth();
    const int h = GetHeight();
    // Draws every scan line, starting from the first, at x, y and at the bitmap's full size.
    return plat::SetDIBitsToDevice(dc, x, y, static_cast<plat::DWORD>(w), static_cast<plat::DWORD>(h), 0, 0, 0,
                                   static_cast<plat::UINT>(h), m_Bits, m_Info, plat::DIB_RGB_COLORS) != 0;
}
