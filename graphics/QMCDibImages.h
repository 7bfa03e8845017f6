// Pictures from DIB files (.bmp/.dib), the packed library and bitmap
// resources, turned into 8-bit DIB sections in the application palette;
// image files recognised by their first bytes.
//
// A packed DIB read from outside is checked before it is used
// (CheckPackedDib: header size, dimensions, planes, depth, compression,
// colour count, every row or the compressed data inside the block); only
// 8-bit pictures are converted, since pixel values are taken as palette
// indexes one byte each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/QMCObject.h"
#include "graphics/QMCDibSection.h"
#include "platform/debug.h"
#include "platform/gdi.h"

class QMCCanvas;
class QMCPoint;
class QMCStream;

// Kinds of image file.
enum : int {
    kImageUnknown = -1,
    kImageDib = 0,  // "BM"
    kImageGif = 1,  // "GIF"
    kImagePng = 2,  // the 8-byte PNG signature
};

// The kind of the first bytes of a file (at least 8 needed; fewer: unknown).
int ImageKindOfBytes(const plat::BYTE* first, std::size_t count);
// Opens the file for reading (OpenDataFile); -1 when it cannot be opened.
// Otherwise the kind of its first 8 bytes, the file left open at 0 in `file`
// for the caller to read and close.
int ImageFileKind(const char* name, plat::HFILE& file);
// The same test on a stream, which is sought back to 0.
int ImageStreamKind(QMCStream* stream);

// The packed DIB of a DIB file (the file less its 14-byte header) in a new
// movable block, or 0. Reports 1094 when the block cannot be allocated.
plat::HGLOBAL ReadDibFromFile(plat::HFILE file, const char* name);
// ReadDibFromFile; on failure reports 1003 with the name and sets status 2.
plat::HGLOBAL ReadDibFile(plat::HFILE file, const char* name, int& status);
plat::HGLOBAL ReadDibFromStream(QMCStream* stream);

// A DIB section in the palette made from a packed DIB of `size` bytes, with
// the palette realised on the screen. Null when the DIB fails its checks or
// is not 8 bits per pixel.
QMCDibSection MakeDibSection(const void* packed, std::size_t size, plat::HPALETTE palette);
// Locks the block (its size bounds the DIB), MakeDibSection, unlocks. The
// caller frees the block.
QMCDibSection DibHandleToBitmap(plat::HGLOBAL block, plat::HPALETTE palette);
// DibHandleToBitmap with the picture checks reported: 1035 not 8 bits per
// pixel, 1091 image size 0 (both give a null bitmap), 1036 uncompressed
// while the "UncompressedDibs" setting is 0 (the bitmap is still made).
QMCDibSection LoadCheckedDib(plat::HGLOBAL block, plat::HPALETTE palette, const char* name);
// The section for the palette: RLE8 decoded straight into its bits,
// uncompressed rows copied; `bits` receives the section's pixel pointer.
QMCDibSection ConvertPackedDib(const void* packed, std::size_t size, plat::HPALETTE palette, void** bits);
// 8-bit rectangle copy between two DIBs (bits and header each; a negative
// header height means top-down). A negative destination left or top crops
// the source by the same amount. The common width and height are copied,
// cut to both pictures. 0 when a pointer is missing, else 1.
int CopyDibRect(plat::BYTE* destinationBits, const plat::BITMAPINFOHEADER* destinationHeader,
                const plat::RECT& destinationRect, const plat::BYTE* sourceBits,
                const plat::BITMAPINFOHEADER* sourceHeader, const plat::RECT& sourceRect);

// Bitmap resources of the program (RT_BITMAP) in the application palette.
// Without `quiet`, a resource that gave no bitmap reports 1045 with the id
// (0 for a named resource).
QMCDibSection LoadBitmapResource(plat::WORD id, int quiet = 0);
QMCDibSection LoadBitmapResourceByName(const char* name, int quiet);
QMCDibSection BitmapFromResource(plat::HRSRC resource, int quiet, int id = 0);

// The library-bitmaps flag: the "Munge" setting.
int IsLibraryBitmapMode();
// A picture entry (DIB or GIF) of the main frame's packed library; null when
// there is no library or entry, or for other kinds (PNG). A DIB that is not
// 8 bits per pixel is refused with message 1035 naming it.
QMCDibSection LoadBitmapByName(const char* name);
// A picture file of any kind, recognised by its first bytes: DIB (reported
// failures as ReadDibFile, and 1035 for a depth other than 8), GIF or PNG;
// null on failure. A missing file is asked about by OpenDataFile; a file
// that opens but gives no picture (cut short, damaged, not a picture) is
// reported once with message 1094 naming it and the free memory.
QMCDibSection LoadImageFile(const char* name);

// The pictures of a list's items, each loaded from its file on first use
// and kept until the list is reset or goes: one slot an item. A file that
// does not load is reported once and its slot stays empty.
class QMCKeptPictures {
public:
    // Files that do not load are reported on the channel.
    explicit QMCKeptPictures(plat::debug::Channel channel = plat::debug::Channel::Graphics) : m_Channel(channel) {}
    ~QMCKeptPictures() { Reset(0); }
    QMCKeptPictures(const QMCKeptPictures&) = delete;
    QMCKeptPictures& operator=(const QMCKeptPictures&) = delete;

    // Deletes every picture; `count` empty slots follow.
    void Reset(std::size_t count);
    // The slot's picture, loaded from `path` the first time it is asked for;
    // null for a slot outside the list or a file that did not load.
    const QMCDibSection* Get(std::size_t index, const char* path);
    std::int32_t GetLoadedCount() const;

private:
    struct Slot {
        QMCDibSection picture;
        bool tried = false;
    };
    std::vector<Slot> m_Slots;
    plat::debug::Channel m_Channel;
};

// Draws the whole bitmap with its top-left at the position, through a
// temporary off-screen canvas, the palette exchanged into the canvas around
// the blit (`flag`: force it into the background). 0 for a null bitmap or
// canvas or when the temporary canvas cannot be made, 1 for an empty
// bitmap, else the blit's result. `transparent` leaves the bitmap's
// transparent colour out.
int BlitDibAt(QMCCanvas* canvas, const QMCDibSection& bitmap, const QMCPoint& position, plat::HPALETTE palette,
              std::int16_t flag, int transparent = 0);
// As BlitDibAt with its top-left at the rectangle's, cut to the rectangle:
// nothing of a larger bitmap is drawn past it. 1 for an empty rectangle.
int BlitDibInRect(QMCCanvas* canvas, const QMCDibSection& bitmap, const QMCRect& rect, plat::HPALETTE palette,
                  std::int16_t flag, int transparent = 0);

// A found, loaded and locked resource of the program.
class QMCResource : public QMCObject {
public:
    QMCResource();
    // Finds the resource of the type (RT_RCDATA when null).
    QMCResource(const char* name, const char* type);
    ~QMCResource() override;
    // SizeofResource, LoadResource, LockResource; loaded = pointer non-null.
    QMCFlag Load();

    plat::HRSRC m_Found = nullptr;
    plat::HGLOBAL m_Loaded = nullptr;
    const void* m_Data = nullptr;
    plat::DWORD m_Size = 0;
    const char* m_Type = nullptr;
    QMCFlag m_IsLoaded = 0;

protected:
    void Find(const char* name, const char* type);
};

// A "WAVE" resource, found and loaded at construction.
class QMCWaveResource : public QMCResource {
public:
    explicit QMCWaveResource(const char* name);
    explicit QMCWaveResource(plat::WORD id);
    ~QMCWaveResource() override;
};
