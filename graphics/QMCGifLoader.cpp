/*
 * Turns a GIF from an open file, a named file or a stream into a DIB section, and builds GDI
 * palettes from a GIF's colour table. Each loader puts its source in a heap buffer and passes it
 * to DecodeGif, which takes ownership of it. DecodeGif wraps the buffer in BufferInput, the
 * decoder's byte-source interface, and lets a DIB surface maker receive the rows. The palette path
 * reads only up to the first image descriptor, so no pixels are decoded there.
 */
#include "graphics/QMCGifLoader.h"

#include <memory>
#include <new>
#include <vector>

#include "core/QMCBuffer.h"
#include "core/QMCErrorReport.h"
#include "core/QMCStream.h"
#include "graphics/QMCDibSurface.h"
#include "platform/debug.h"

using namespace plat;

namespace {

// The decoder's byte source over a core buffer.
class BufferInput : public QMCGifInput {
public:
    explicit BufferInput(QMCBuffer* buffer) : m_Buffer(buffer) {}
    int GetByte() override { return m_Buffer->GetByte(); }
    std::int32_t ReadBlock(BYTE* out, std::int32_t count) override { return m_Buffer->Read(out, count); }
    // A negative Seek result becomes -1, so ReadPreamble sees a nonzero Rewind and reports
    // kGifReadError.
    int Rewind() override { return m_Buffer->Seek(0, 0) < 0 ? -1 : 0; }

private:
    QMCBuffer* m_Buffer;
};

}  // namespace

QMCDibSection DecodeGif(QMCBuffer* buffer, int& status) {
    status = kGifOk;
    if (!buffer) return QMCDibSection();
    // The buffer is owned from here, so every return below, a failed decode included, deletes it.
    std::unique_ptr<QMCBuffer> owned(buffer);
    // The input is declared after the owner, so it is destroyed first and never holds a pointer to
    // a deleted buffer.
    BufferInput input(buffer);
    QMCDibSurfaceMaker maker;
    if (!DecodeGifImage(input, maker, status)) {
        PW_DEBUG(Graphics, "GIF: no image decoded (status %d)", status);
        return QMCDibSection();
    }
    return maker.Take();
}

QMCDibSection LoadGifDib(HFILE file, const char* name, int& status, int mode) {
    status = kGifOk;
    // In mode 0 a failed LoadFromFile frees the memory buffer and falls through to opening by
    // name.
    if (mode == 0 && file != HFILE_ERROR) {
        auto* memory = new (std::nothrow) QMCMemoryBuffer;
        if (!memory) return QMCDibSection();
        if (memory->LoadFromFile(file, 0)) return DecodeGif(memory, status);
        delete memory;
    }
    auto* byName = new (std::nothrow) QMCFileBuffer;
    if (!byName) return QMCDibSection();
    // Without a name, or when Open fails, the buffer is freed here because DecodeGif, which would
    // own it, is not reached.
    if (!name || !byName->Open(name)) {
        PW_DEBUG(Graphics, "GIF %s: cannot open", name ? name : "(no name)");
        delete byName;
        return QMCDibSection();
    }
    return DecodeGif(byName, status);
}

QMCDibSection LoadGifDibFromStream(QMCStream* stream) {
    auto* buffer = new (std::nothrow) QMCStreamBuffer;
    if (!buffer) return QMCDibSection();
    // The status is local and dropped, so callers of this path learn of a failure only from an
    // empty section.
    if (!buffer->SetStream(stream)) {
        delete buffer;
        return QMCDibSection();
    }
    int status = 0;
    return DecodeGif(buffer, status);
}

HPALETTE CreateGifPalette(const QMCGifInfo& info) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    int reserved = 0;
    if (HDC screen = GetDC(nullptr)) {
        // Entries are reserved only on an 8-bit display, half of NUMRESERVED at each end: with
        // NUMRESERVED 20, reserved is 10, so entries 0–9 and 246–255 are PC_EXPLICIT.
        if (GetDeviceCaps(screen, BITSPIXEL) == 8) reserved = GetDeviceCaps(screen, NUMRESERVED) / 2;
        ReleaseDC(nullptr, screen);
    }
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& e = lp->palPalEntry[i];
        if (i < reserved || i >= 256 - reserved) {
            // With PC_EXPLICIT the entry's low word is a hardware palette index, so entry i refers
            // to system entry i.
            e.peRed = static_cast<BYTE>(i);
            e.peGreen = 0;
            e.peBlue = 0;
            e.peFlags = PC_EXPLICIT;
        } else {
            // Entries at or past colourCount are black; i below 256 keeps i * 3 + 2 inside the
            // 768-byte colours array.
            const bool read = i < info.colourCount;
            e.peRed = read ? info.colours[i * 3] : 0;
            e.peGreen = read ? info.colours[i * 3 + 1] : 0;
            e.peBlue = read ? info.colours[i * 3 + 2] : 0;
            e.peFlags = PC_NOCOLLAPSE;
        }
    }
    HPALETTE palette = CreatePalette(lp);
    if (!palette) OhNoItsAnError(kMsgLowMemory);
    return palette;
}

// The file handle is ignored; the palette is always read by name.
HPALETTE ReadGifPalette(HFILE, const char* name) { return LoadGifPalette(name); }

HPALETTE LoadGifPalette(const char* name) {
    QMCFileBuffer buffer;
    // This buffer lives on the stack and never reaches DecodeGif, so nothing else deletes it.
    if (!name || !buffer.Open(name)) {
        PW_DEBUG(Graphics, "GIF palette %s: cannot open", name ? name : "(no name)");
        return nullptr;
    }
    BufferInput input(&buffer);
    QMCGifInfo info;
    int status = 0;
    if (!ReadGifHeader(input, info, status)) {
        PW_DEBUG(Graphics, "GIF palette %s: no image descriptor (status %d)", name, status);
        return nullptr;
    }
    return CreateGifPalette(info);
}
