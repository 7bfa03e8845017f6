/*
 * Turns picture data from files, the packed library and executable resources into palette-based
 * DIB sections, and draws them onto canvases. The kind of a file or stream is judged from its
 * first 8 bytes. A DIB loses its 14-byte file header and is read into a global memory block, which
 * is then checked and converted by ConvertPackedDib, either by RLE8 decoding or by a row copy
 * through CopyDibRect. Failures are told to the user through numbered message boxes, and details
 * go to the Graphics debug channel. QMCResource wraps resource lookup and loading, and
 * QMCKeptPictures loads list pictures lazily, once per slot.
 */
#include "graphics/QMCDibImages.h"

#include <algorithm>
#include <cstring>

#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCLibrary.h"
#include "core/QMCMemoryGuard.h"
#include "core/QMCProfileSettings.h"
#include "core/QMCStream.h"
#include "graphics/QMCDibSurface.h"
#include "graphics/QMCGifLoader.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCPngLoader.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCRunLength.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/resources.h"

using namespace plat;

namespace {

// Message numbers passed to OhNoItsAnError and ErrorBoxOk, plus the profile key read by
// LoadCheckedDib.
enum : std::int32_t {
    kMsgReadError = 1003,
    kMsgNot8Bits = 1035,
    kMsgNotCompressed = 1036,
    kMsgNoResource = 1045,
    kMsgZeroSize = 1091,
    kMsgNoMemoryForFile = 1094,
    kKeyUncompressedDibs = 1268,
};

// Compared whole, all 8 bytes, by ImageKindOfBytes.
constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A DIB file's header: 14 bytes, "BM" first.
bool IsDibFileHeader(const BYTE* h) { return h[0] == 'B' && h[1] == 'M'; }

// Never asks for zero bytes, and the zeroed block leaves any part a short read did not fill as
// zeros. On failure it shows message 1094 with the name and the free memory in kilobytes, and
// returns null.
HGLOBAL AllocateBody(std::size_t size, const char* name) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!block) ErrorBoxOk(kMsgNoMemoryForFile, name ? name : "", FreeMemoryKilobytes());
    return block;
}

// Rows of one-byte pixels are padded to a multiple of 4 bytes, so width 5 gives 8, width 8 gives 8
// and width 9 gives 12.
int Stride8(int width) { return (width + 3) & ~3; }

// The packed DIB's header as far as the block holds one (zero otherwise).
BITMAPINFOHEADER HeaderOf(const void* packed, std::size_t size) {
    // A block too short for a header yields all zeros, so biBitCount 0 fails the 8-bit check that
    // follows.
    BITMAPINFOHEADER h{};
    if (packed && size >= sizeof h) std::memcpy(&h, packed, sizeof h);
    return h;
}

// Pixels are taken one byte each as palette indexes: a picture of any other
// depth (a 1- or 4-bit file a paint program wrote for few colours) is
// refused with message 1035 naming it, so the author knows why it is blank.
bool IsEightBitOrReported(const BITMAPINFOHEADER& h, const char* name) {
    if (h.biBitCount == 8) return true;
    PW_DEBUG(Graphics, "picture %s: %d bits per pixel refused", name ? name : "", h.biBitCount);
    OhNoItsAnError(kMsgNot8Bits, name ? name : "");
    return false;
}

// A picture's own colour table is not used: its pixels are indexes of the
// palette. One made elsewhere with a table of its own comes out in other
// colours, so the graphics channel says how many of its colours differ.
void ReportOwnColourTable(const void* packed, std::size_t size, const BITMAPINFOHEADER& h, HPALETTE palette,
                          const char* name) {
    // Returns at once unless the Graphics channel is on, there is a palette and the picture is
    // 8-bit, so the comparison costs nothing in normal runs.
    if (!plat::debug::Enabled(plat::debug::Channel::Graphics) || !palette || h.biBitCount != 8) return;
    // A biClrUsed of 0 or above 256 counts as 256; 16 stays 16.
    const std::size_t used = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : h.biClrUsed;
    // The table sits right after biSize bytes of header, at 4 bytes an entry. For example, a block
    // of 1064 bytes with biSize 40 has room for (1064 - 40) / 4 = 256 entries; a shorter block
    // skips the report.
    if (h.biSize < sizeof h || h.biSize > size || (size - h.biSize) / 4 < used) return;
    PALETTEENTRY entries[256] = {};
    // GetPaletteEntries may return fewer entries than asked for, and every index at or past that
    // count is counted as differing.
    const UINT known = GetPaletteEntries(palette, 0, static_cast<UINT>(used), entries);
    const auto* table = static_cast<const BYTE*>(packed) + h.biSize;  // blue, green, red, reserved
    std::size_t differ = 0;
    for (std::size_t i = 0; i < used; ++i) {
        const BYTE* e = table + i * 4;
        if (i >= known || e[2] != entries[i].peRed || e[1] != entries[i].peGreen || e[0] != entries[i].peBlue)
            ++differ;
    }
    if (differ > 0)
        PW_DEBUG(Graphics,
                 "picture %s: %zu of the %zu colours of its own table are not the palette's; its pixels are "
                 "drawn as the palette's colours of the same index",
                 name ? name : "", differ, used);
}

// A picture from a DIB block read from a file or library entry.
QMCDibSection PictureFromBlock(HGLOBAL block, const char* name) {
    // The block is locked only to read the header and report on it, and is unlocked before
    // DibHandleToBitmap locks it again. The caller still owns and frees the block.
    const void* p = GlobalLock(block);
    if (!p) {
        OhNoItsAnError(kMsgLowMemory);
        return QMCDibSection();
    }
    const BITMAPINFOHEADER h = HeaderOf(p, GlobalSize(block));
    ReportOwnColourTable(p, GlobalSize(block), h, gfx::AppPalette(), name);
    GlobalUnlock(block);
    if (!IsEightBitOrReported(h, name)) return QMCDibSection();
    return DibHandleToBitmap(block, gfx::AppPalette());
}

}  // namespace

// At least 8 bytes are required even for the DIB and GIF checks. The tests run in order: DIB, then
// GIF, then PNG.
int ImageKindOfBytes(const BYTE* b, std::size_t n) {
    if (!b || n < 8) return kImageUnknown;
    if (b[0] == 'B' && b[1] == 'M') return kImageDib;
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return kImageGif;
    if (std::memcmp(b, kPngSignature, 8) == 0) return kImagePng;
    return kImageUnknown;
}

// Returns -1 when the file cannot be opened. Otherwise the file is left open at position 0 for the
// caller, who must close it. A read shorter than 8 bytes passes a length of 0 and so gives
// kImageUnknown.
int ImageFileKind(const char* name, HFILE& file) {
    file = OpenDataFile(name, OF_READ, nullptr);
    if (file == HFILE_ERROR) return -1;
    SeekFile(file, 0, 0);
    BYTE first[8] = {};
    const UINT got = ReadFileLong(file, first, 8);
    SeekFile(file, 0, 0);
    return ImageKindOfBytes(first, got == 8 ? 8 : 0);
}

// The stream is rewound to 0 whatever was read, so the loaders that follow start at the beginning.
int ImageStreamKind(QMCStream* stream) {
    if (!stream) return kImageUnknown;
    BYTE first[8] = {};
    const std::int32_t got = stream->Read(first, 8);
    const int kind = got < 8 ? kImageUnknown : ImageKindOfBytes(first, 8);
    stream->Seek(0, 0);
    return kind;
}

// The file size comes from seeking to the end. The block then holds everything after the 14-byte
// file header, so a file of 1000 bytes gives a body of 986 bytes.
HGLOBAL ReadDibFromFile(HFILE file, const char* name) {
    if (file == HFILE_ERROR) return nullptr;
    const LONG size = SeekFile(file, 0, 2);
    SeekFile(file, 0, 0);
    BYTE header[14];
    if (size < 14 || ReadFileLong(file, header, 14) != 14 || !IsDibFileHeader(header)) {
        PW_DEBUG(Graphics, "picture %s: no DIB file header (file of %ld bytes)", name ? name : "",
                 static_cast<long>(size));
        return nullptr;
    }
    const std::size_t body = static_cast<std::size_t>(size) - 14;
    HGLOBAL block = AllocateBody(body, name);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        OhNoItsAnError(kMsgLowMemory);
        GlobalFree(block);
        return nullptr;
    }
    // A partial read is kept. A body of 0 bytes reads nothing, so got is 0 and that file is
    // refused below.
    const LONG got = body ? ReadFileHuge(file, p, static_cast<LONG>(body)) : 0;
    GlobalUnlock(block);
    if (got <= 0) {  // a short body is kept, its missing tail zero
        PW_DEBUG(Graphics, "picture %s: DIB body unreadable", name ? name : "");
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Adds message 1003 and sets status to 2 on failure; on success status is left as the caller set
// it.
HGLOBAL ReadDibFile(HFILE file, const char* name, int& status) {
    HGLOBAL block = ReadDibFromFile(file, name);
    if (!block) {
        OhNoItsAnError(kMsgReadError, name ? name : "");
        status = 2;
    }
    return block;
}

HGLOBAL ReadDibFromStream(QMCStream* stream) {
    if (!stream) return nullptr;
    stream->Seek(0, 0);
    BYTE header[14];
    if (stream->Read(header, 14) != 14 || !IsDibFileHeader(header)) {
        PW_DEBUG(Graphics, "picture %s: no DIB file header", stream->GetName().CStr());
        return nullptr;
    }
    // Seek's result is taken as the new position: the end gives the size, and the stream must
    // return exactly to 14 before the body is read.
    const std::int32_t end = stream->Seek(0, 2);
    if (end < 14 || stream->Seek(14, 0) != 14) {
        PW_DEBUG(Graphics, "picture %s: cannot seek past the DIB header", stream->GetName().CStr());
        return nullptr;
    }
    const std::size_t body = static_cast<std::size_t>(end) - 14;
    HGLOBAL block = AllocateBody(body, stream->GetName().CStr());
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        OhNoItsAnError(kMsgLowMemory);
        GlobalFree(block);
        return nullptr;
    }
    // As with files, a partial read is kept with its missing tail zero, and only a read of nothing
    // is refused.
    const std::int32_t got = body ? stream->Read(p, static_cast<std::int32_t>(body)) : 0;
    GlobalUnlock(block);
    if (got <= 0) {
        PW_DEBUG(Graphics, "picture %s: DIB body unreadable", stream->GetName().CStr());
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Returns 0 only for a null argument; every other case returns 1, even when clipping leaves
// nothing to copy. Both pictures are taken as one byte per pixel, with rows padded by Stride8.
int CopyDibRect(BYTE* dBits, const BITMAPINFOHEADER* dH, const RECT& destinationRect, const BYTE* sBits,
                const BITMAPINFOHEADER* sH, const RECT& sourceRect) {
    if (!dBits || !dH || !sBits || !sH) return 0;
    RECT d = destinationRect;
    RECT s = sourceRect;
    // A destination starting left of or above the picture crops the source.
    if (d.left < 0) {
        // The source moves by the amount the destination overhangs. For example, d.left -3 with
        // s.left 0 becomes d.left 0 and s.left 3, and the unchanged right edges then shrink the
        // width by 3.
        s.left -= d.left;
        d.left = 0;
    }
    if (d.top < 0) {
        s.top -= d.top;
        d.top = 0;
    }
    if (s.left < 0) {
        d.left -= s.left;
        s.left = 0;
    }
    if (s.top < 0) {
        d.top -= s.top;
        s.top = 0;
    }
    if (d.right <= d.left || d.bottom <= d.top || s.right <= s.left || s.bottom <= s.top) return 1;
    const int dW = dH->biWidth, sW = sH->biWidth;
    const int dHeight = dH->biHeight < 0 ? -dH->biHeight : dH->biHeight;
    const int sHeight = sH->biHeight < 0 ? -sH->biHeight : sH->biHeight;
    if (dW <= 0 || sW <= 0) return 1;
    // The copy size is the smaller of the two rectangles, then cut to what remains of each
    // picture. For example, a destination 50 wide at d.left 40 with a 20-wide rectangle copies 10
    // columns.
    int width = std::min<LONG>(d.right - d.left, s.right - s.left);
    int rows = std::min<LONG>(d.bottom - d.top, s.bottom - s.top);
    width = std::min({width, dW - static_cast<int>(d.left), sW - static_cast<int>(s.left)});
    rows = std::min({rows, dHeight - static_cast<int>(d.top), sHeight - static_cast<int>(s.top)});
    if (width <= 0 || rows <= 0) return 1;
    const bool dTopDown = dH->biHeight < 0;
    const bool sTopDown = sH->biHeight < 0;
    const int dStride = Stride8(dW), sStride = Stride8(sW);
    // Bottom-up pictures store their last row first: the rectangle's rows
    // start at row (height - top - rows) in memory.
    const int dRow = dTopDown ? d.top : std::max(0, dHeight - static_cast<int>(d.top) - rows);
    const int sRow = sTopDown ? s.top : std::max(0, sHeight - static_cast<int>(s.top) - rows);
    // The last argument is 1 when the two pictures store their rows in opposite orders, so
    // CopyRectBytes reverses the row order.
    CopyRectBytes(dBits + static_cast<std::size_t>(dRow) * dStride + d.left, dStride,
                  sBits + static_cast<std::size_t>(sRow) * sStride + s.left, sStride, width, rows,
                  dTopDown != sTopDown ? 1 : 0);
    return 1;
}

// Only a packed DIB that passes CheckPackedDib and has 8 bits per pixel is converted. The
// section's header block is freed before returning, and bitsOut, when given, receives the
// section's pixel memory.
QMCDibSection ConvertPackedDib(const void* packed, std::size_t size, HPALETTE palette, void** bitsOut) {
    const DibCheck check = CheckPackedDib(packed, size);
    if (check != DibCheck::Ok) {
        PW_DEBUG(Graphics, "packed DIB of %zu bytes refused: check %d", size, static_cast<int>(check));
        return QMCDibSection();
    }
    const auto* h = static_cast<const BITMAPINFOHEADER*>(packed);
    if (h->biBitCount != 8) {  // one byte per pixel only
        PW_DEBUG(Graphics, "packed DIB of %d bits per pixel not converted", h->biBitCount);
        return QMCDibSection();
    }
    const int width = DibWidth(h);
    const int height = DibHeight(h);
    bool pooled = false;
    // The DC is released as soon as the section exists; the pooled flag tells ReleaseSectionDC how
    // it was obtained.
    HDC dc = AcquireSectionDC(pooled);
    void* bits = nullptr;
    HGLOBAL headerBlock = nullptr;
    QMCDibSection section = CreatePaletteDibSection(dc, palette, width, height, &bits, &headerBlock);
    ReleaseSectionDC(dc, pooled);
    // Any missing piece makes the whole conversion fail, and both the section and the header block
    // are released.
    if (section.IsNull() || !headerBlock || !bits) {
        section.Delete();
        if (headerBlock) GlobalFree(headerBlock);
        return QMCDibSection();
    }
    const auto* sectionHeader = static_cast<const BITMAPINFOHEADER*>(GlobalLock(headerBlock));
    const BYTE* source = DibBits(h);
    // The bytes left after the pixel offset bound the RLE8 decoder, however large the header says
    // the image is.
    const std::size_t sourceOffset = static_cast<std::size_t>(source - static_cast<const BYTE*>(packed));
    if (h->biCompression == BI_RLE8) {
        // Bounded by the section and by the bytes the block holds, whatever
        // the header's image size says.
        if (!DecodeRle8(static_cast<BYTE*>(bits), width, height, source, size - sourceOffset,
                        static_cast<std::uint32_t>(Stride8(width)) * static_cast<std::uint32_t>(height),
                        section.m_TopDown))
            PW_DEBUG(Graphics, "RLE8 data of a %dx%d picture ran out or left it before its end", width, height);
    } else if (sectionHeader) {
        // A copy of the section's header, given a signed height that matches the section's row
        // order, so CopyDibRect can compare the two orientations.
        BITMAPINFOHEADER target = *sectionHeader;
        target.biWidth = width;
        target.biHeight = section.m_TopDown ? -height : height;
        const RECT all{0, 0, width, height};
        CopyDibRect(static_cast<BYTE*>(bits), &target, all, source, h, all);
    }
    GlobalUnlock(headerBlock);
    GlobalFree(headerBlock);
    if (bitsOut) *bitsOut = bits;
    return section;
}

// The palette is selected as a background palette and realized in the screen DC for the length of
// the conversion, then the previous palette is put back.
QMCDibSection MakeDibSection(const void* packed, std::size_t size, HPALETTE palette) {
    HDC dc = GetDC(nullptr);
    HPALETTE previous = nullptr;
    if (dc && palette) {
        previous = SelectPalette(dc, palette, TRUE);
        RealizePalette(dc);
    }
    QMCDibSection bitmap = ConvertPackedDib(packed, size, palette, nullptr);
    if (dc) {
        if (previous) SelectPalette(dc, previous, TRUE);
        ReleaseDC(nullptr, dc);
    }
    return bitmap;
}

// The caller keeps ownership of the block; it is only locked for the conversion.
QMCDibSection DibHandleToBitmap(HGLOBAL block, HPALETTE palette) {
    if (!block) return QMCDibSection();
    const void* p = GlobalLock(block);
    if (!p) {
        OhNoItsAnError(kMsgLowMemory);
        return QMCDibSection();
    }
    QMCDibSection bitmap = MakeDibSection(p, GlobalSize(block), palette);
    GlobalUnlock(block);
    return bitmap;
}

// Refuses non-8-bit pictures, and refuses an image size of 0 with message 1094's sibling 1091. An
// uncompressed picture gets message 1036 unless the profile key is non-zero, but it is still
// converted.
QMCDibSection LoadCheckedDib(HGLOBAL block, HPALETTE palette, const char* name) {
    if (!block) return QMCDibSection();
    const void* p = GlobalLock(block);
    if (!p) {
        OhNoItsAnError(kMsgLowMemory);
        return QMCDibSection();
    }
    const std::size_t size = GlobalSize(block);
    const BITMAPINFOHEADER h = HeaderOf(p, size);
    QMCDibSection bitmap;
    const bool eightBit = IsEightBitOrReported(h, name);
    if (eightBit && h.biSizeImage == 0) {
        PW_DEBUG(Graphics, "picture %s: image size 0 refused", name ? name : "");
        OhNoItsAnError(kMsgZeroSize, name ? name : "");
    } else if (eightBit) {
        if (h.biCompression != BI_RLE8 && GetProfileIntSetting(kKeyUncompressedDibs, 0) == 0)
            OhNoItsAnError(kMsgNotCompressed, name ? name : "");
        bitmap = MakeDibSection(p, size, palette);
    }
    GlobalUnlock(block);
    return bitmap;
}

// The resource is freed after MakeDibSection has made its own section. The debug line is always
// written on failure, and the error box is shown only when quiet is 0.
QMCDibSection BitmapFromResource(HRSRC resource, int quiet, int id) {
    QMCDibSection bitmap;
    HMODULE module = GetModuleHandleA(nullptr);
    if (resource) {
        if (HGLOBAL loaded = LoadResource(module, resource)) {
            const void* data = LockResource(loaded);
            std::size_t packedSize = 0;
            if (const BITMAPINFOHEADER* packed = PackedDibFromResource(data, SizeofResource(module, resource), &packedSize))
                bitmap = MakeDibSection(packed, packedSize, gfx::AppPalette());
            FreeResource(loaded);
        }
    }
    if (bitmap.IsNull()) PW_DEBUG(Graphics, "bitmap resource %d: %s", id, resource ? "unreadable" : "not found");
    if (bitmap.IsNull() && !quiet) OhNoItsAnError(kMsgNoResource, id);
    return bitmap;
}

QMCDibSection LoadBitmapResource(WORD id, int quiet) {
    HRSRC r = FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), RT_BITMAP);
    return BitmapFromResource(r, quiet, id);
}

QMCDibSection LoadBitmapResourceByName(const char* name, int quiet) {
    HRSRC r = name ? FindResourceA(GetModuleHandleA(nullptr), name, RT_BITMAP) : nullptr;
    // Named resources report id 0 in their messages.
    return BitmapFromResource(r, quiet, 0);
}

int IsLibraryBitmapMode() { return GetMungeSetting() ? 1 : 0; }

QMCDibSection LoadBitmapByName(const char* name) {
    QMCLibrary* library = QMCLibrary::GetResourceFile();
    if (!library || !name) return QMCDibSection();
    // A handle of 0 counts as not found. Only DIBs and GIFs are decoded from the library; any
    // other kind gives a null picture.
    const std::int32_t handle = library->Open(name);
    QMCLibraryStream* stream = handle ? library->FindStream(handle) : nullptr;
    if (!stream) {
        PW_DEBUG(Graphics, "picture %s: not in the packed library", name);
        return QMCDibSection();
    }
    QMCDibSection bitmap;
    const int kind = ImageStreamKind(stream);
    switch (kind) {
    case kImageDib:
        if (HGLOBAL block = ReadDibFromStream(stream)) {
            bitmap = PictureFromBlock(block, name);
            GlobalFree(block);
        }
        break;
    case kImageGif:
        bitmap = LoadGifDibFromStream(stream);
        break;
    default:
        PW_DEBUG(Graphics, "picture %s: in the packed library but neither a DIB nor a GIF", name);
        break;
    }
    library->Close(handle);
    // The "not decoded" line is logged only for a recognised kind, since other kinds were already
    // logged in the switch.
    if (bitmap.IsNull() && (kind == kImageDib || kind == kImageGif))
        PW_DEBUG(Graphics, "picture %s: not decoded from the packed library", name);
    return bitmap;
}

namespace {

// One attempt at a picture file; `opened` tells whether the file was there.
QMCDibSection ReadImageFileOnce(const char* name, bool& opened) {
    // ImageFileKind opens the file, and this function closes it for every kind, including unknown
    // ones.
    HFILE file = HFILE_ERROR;
    const int kind = ImageFileKind(name, file);
    QMCDibSection bitmap;
    int status = 0;
    switch (kind) {
    case kImageDib:
        if (HGLOBAL block = ReadDibFile(file, name, status)) {
            bitmap = PictureFromBlock(block, name);
            GlobalFree(block);
        }
        break;
    case kImageGif:
        bitmap = LoadGifDib(file, name, status, 0);
        break;
    case kImagePng:
        // LoadPngDib fills the bitmap and returns the status, which is logged when no picture
        // results.
        status = LoadPngDib(file, bitmap);
        break;
    default:
        break;
    }
    opened = file != HFILE_ERROR;
    if (opened) CloseFile(file);
    if (!opened)
        PW_DEBUG(Graphics, "picture %s: cannot open", name ? name : "");
    else if (kind == kImageUnknown)
        PW_DEBUG(Graphics, "picture %s: neither a DIB, a GIF nor a PNG", name ? name : "");
    else if (bitmap.IsNull())
        PW_DEBUG(Graphics, "picture %s: not decoded (status %d)", name ? name : "", status);
    return bitmap;
}

}  // namespace

QMCDibSection LoadImageFile(const char* name) {
    bool opened = false;
    // The opened flag separates a missing file from a file that was there but gave no picture.
    QMCDibSection bitmap = ReadImageFileOnce(name, opened);
    // A missing file has had its question from OpenDataFile; a file that is
    // there but gives no picture (cut short, damaged, not a picture) is named
    // with the machine's free memory, as a picture that could not be made.
    // Fault mended: only a DIB that gave no bitmap was named; a damaged GIF
    // or PNG, or a file that is no picture at all, gave an empty picture
    // and told the user nothing. Every file that is there and gives no
    // picture is named in the same box.
    if (bitmap.IsNull() && opened) ErrorBoxOk(kMsgNoMemoryForFile, name ? name : "", FreeMemoryKilobytes());
    return bitmap;
}

namespace {

// The bitmap drawn with its top-left at the rectangle's, cut to it.
int BlitDibCut(QMCCanvas* canvas, const QMCDibSection& bitmap, const QMCRect& cut, HPALETTE palette, std::int16_t flag,
               int transparent) {
    // The drawn area is the bitmap's own extent placed at the cut's top-left and then intersected
    // with the cut. For example, a cut of 10,10-60,40 with a bitmap 100 by 20 draws 10,10-60,30
    // from the source area 0,0-50,20. The canvas palette is swapped in only for the Blit.
    if (!canvas || bitmap.IsNull()) return 0;
    QMCRect rect(cut.left, cut.top, cut.left + BitmapWidth(bitmap), cut.top + BitmapHeight(bitmap));
    rect.IntersectWith(cut);
    if (rect.IsEmpty()) return 1;
    QMCOffscreenCanvas source(bitmap);
    if (!source.GetDC() || !source.HasBitmap()) return 0;
    const QMCRect area(0, 0, rect.Width(), rect.Height());
    HPALETTE previous = canvas->ExchangePalette(palette, flag);
    const int result = canvas->Blit(&source, &area, &rect, transparent);
    canvas->ExchangePalette(previous, flag);
    return result;
}

}  // namespace

int BlitDibAt(QMCCanvas* canvas, const QMCDibSection& bitmap, const QMCPoint& position, HPALETTE palette,
              std::int16_t flag, int transparent) {
    // The rectangle is exactly the bitmap's size, so nothing is cut.
    const QMCRect whole(position.x, position.y, position.x + BitmapWidth(bitmap), position.y + BitmapHeight(bitmap));
    return BlitDibCut(canvas, bitmap, whole, palette, flag, transparent);
}

int BlitDibInRect(QMCCanvas* canvas, const QMCDibSection& bitmap, const QMCRect& rect, HPALETTE palette,
                  std::int16_t flag, int transparent) {
    return BlitDibCut(canvas, bitmap, rect, palette, flag, transparent);
}

// ---- resources ------------------------------------------------------------

QMCResource::QMCResource() : m_Type(RT_RCDATA) {}

// Only finds the resource; Load must be called before its data is used.
QMCResource::QMCResource(const char* name, const char* type) { Find(name, type); }

// The loaded resource is freed only when Load got as far as loading it.
QMCResource::~QMCResource() {
    if (m_Loaded) FreeResource(m_Loaded);
}

// A null type means RT_RCDATA, and a null name leaves the resource not found.
void QMCResource::Find(const char* name, const char* type) {
    m_Type = type ? type : RT_RCDATA;
    m_Found = name ? FindResourceA(GetModuleHandleA(nullptr), name, m_Type) : nullptr;
}

// Returns 0 when nothing was found. LoadResource is called once per object, while the size is
// refreshed and the data locked on every call.
QMCFlag QMCResource::Load() {
    if (!m_Found) return 0;
    HMODULE module = GetModuleHandleA(nullptr);
    m_Size = SizeofResource(module, m_Found);
    if (!m_Loaded) m_Loaded = LoadResource(module, m_Found);
    m_Data = m_Loaded ? LockResource(m_Loaded) : nullptr;
    m_IsLoaded = m_Data ? 1 : 0;
    return m_IsLoaded;
}

// Finds and loads the WAVE resource at construction, so the data is ready once the object exists.
QMCWaveResource::QMCWaveResource(const char* name) {
    Find(name, "WAVE");
    Load();
}

QMCWaveResource::QMCWaveResource(WORD id) {
    Find(MAKEINTRESOURCEA(id), "WAVE");
    Load();
}

QMCWaveResource::~QMCWaveResource() = default;

// Each picture is deleted before the slots are dropped, and the new slots start untried.
void QMCKeptPictures::Reset(std::size_t count) {
    for (Slot& slot : m_Slots) slot.picture.Delete();
    m_Slots.clear();
    m_Slots.resize(count);
}

// A slot loads once. A failure is remembered and reported through the channel, and later calls
// return null without trying again. The path is used only on the first call for that index, and an
// index out of range gives null.
const QMCDibSection* QMCKeptPictures::Get(std::size_t index, const char* path) {
    if (index >= m_Slots.size()) return nullptr;
    Slot& slot = m_Slots[index];
    if (!slot.tried) {
        slot.tried = true;
        slot.picture = LoadImageFile(path);
        if (slot.picture.IsNull()) plat::debug::Fail(m_Channel, "list picture %s does not load", path);
    }
    return slot.picture.IsNull() ? nullptr : &slot.picture;
}

// Counts the slots holding a picture; slots never tried and slots whose load failed are not
// counted.
std::int32_t QMCKeptPictures::GetLoadedCount() const {
    return static_cast<std::int32_t>(
        std::count_if(m_Slots.begin(), m_Slots.end(), [](const Slot& slot) { return !slot.picture.IsNull(); }));
}
