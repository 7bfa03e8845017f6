/*
 * Adapts an open file to the PNG decoder's read callback and uses it in two ways. LoadPngDib
 * decodes a whole picture into a DIB surface maker, passing the application palette's colours for
 * true-colour reduction. LoadPngPalette opens a file by name, reads only its header chunks, closes
 * the file and turns the palette chunk into a GDI palette. The two share no state; each works on
 * its own file handle.
 */
#include "graphics/QMCPngLoader.h"

#include <vector>

#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCDibSurface.h"
#include "graphics/QMCPngDecoder.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"

using namespace plat;

namespace {

// Reads in pieces of at most 0x40000000 bytes so each fits a LONG, and stops at the first read of
// zero or less. A short total makes the decoder end with a bad-data status.
std::size_t ReadFromFile(void* context, BYTE* buffer, std::size_t count) {
    const HFILE file = *static_cast<HFILE*>(context);
    std::size_t total = 0;
    while (total < count) {
        const std::size_t want = count - total > 0x40000000u ? 0x40000000u : count - total;
        const LONG got = ReadFileHuge(file, buffer + total, static_cast<LONG>(want));
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

int LoadPngDib(HFILE file, QMCDibSection& bitmap) {
    bitmap = QMCDibSection();
    if (file == HFILE_ERROR) return kPngBadData;
    PALETTEENTRY application[256] = {};
    if (HPALETTE palette = gfx::AppPalette()) GetPaletteEntries(palette, 0, 256, application);
    QMCDibSurfaceMaker maker;
    HFILE handle = file;
    const int status = DecodePng(&ReadFromFile, &handle, maker, application);
    if (status == kPngOk)
        bitmap = maker.Take();
    else
        PW_DEBUG(Graphics, "PNG: not decoded (status %d: 1 memory, 2 damaged data, 3 layout refused)", status);
    return status;
}

HPALETTE LoadPngPalette(const char* name) {
    HFILE file = HFILE_ERROR;
    const int kind = ImageFileKind(name, file);
    QMCPngHeader header;
    int status = kPngBadData;
    if (kind == kImagePng) status = ReadPngHeader(&ReadFromFile, &file, header);
    if (status != kPngOk)
        PW_DEBUG(Graphics, "PNG palette %s: %s (status %d)", name ? name : "",
                 kind == kImagePng ? "header unreadable" : "not a PNG", status);
    if (file != HFILE_ERROR) CloseFile(file);
    HPALETTE palette = nullptr;
    if (status == kPngOk) {
        std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        if (header.paletteCount > 0) {
            const int n = header.paletteCount;
            int reserved = 0;
            // Static colours are kept only for exactly 256 entries on an 8-bit display. With 20
            // reserved, `reserved` is 10, and entries 0..9 and 246..255 become PC_EXPLICIT
            // references to those system indexes, with peRed holding the index.
            if (n == 256) {
                if (HDC screen = GetDC(nullptr)) {
                    if (GetDeviceCaps(screen, BITSPIXEL) == 8) reserved = GetDeviceCaps(screen, NUMRESERVED) / 2;
                    ReleaseDC(nullptr, screen);
                }
            }
            lp->palNumEntries = static_cast<WORD>(n);
            for (int i = 0; i < n; ++i) {
                PALETTEENTRY e = header.palette[i];
                if (i < reserved || i >= 256 - reserved) {
                    e = PALETTEENTRY{};
                    e.peRed = static_cast<BYTE>(i);
                    e.peFlags = PC_EXPLICIT;
                } else {
                    e.peFlags = n == 256 ? PC_NOCOLLAPSE : 0;
                }
                lp->palPalEntry[i] = e;
            }
        } else {
            // Without a palette chunk the result is a copy of the application palette with its
            // flags cleared. Without an application palette the entries stay zero from the vector.
            lp->palNumEntries = 256;
            if (HPALETTE app = gfx::AppPalette()) GetPaletteEntries(app, 0, 256, lp->palPalEntry);
            for (int i = 0; i < 256; ++i) lp->palPalEntry[i].peFlags = 0;
        }
        palette = CreatePalette(lp);
    }
    // Any failure, including a file that is not a PNG, is reported as low memory.
    if (!palette) OhNoItsAnError(kMsgLowMemory);
    return palette;
}
