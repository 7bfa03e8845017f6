// The GIF parser and LZW decoder. Reads the first image of a GIF stream into
// 8-bit rows; pixel values are kept as they stand (they are indexes of the
// application palette), the file's colour tables are only read past (and
// kept in the information record for the palette maker).
//
// This is the engine-independent part: the byte source is a small interface
// and the destination rows come from a surface maker (graphics/QMCImageSurface.h),
// so the same decoder fills a DIB section or a plain buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/QMCImageSurface.h"
#include "platform/win_types.h"

// Status codes of a decode.
enum : int {
    kGifOk = 0,          // decoded, or no image found
    kGifReadError = 1,   // read error or short read
    kGifNotGif = 2,      // the first three bytes are not "GIF"
};

// The GIF information record shared by the decoder and the palette maker.
struct QMCGifInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;  // colour table size exponent + 1
    plat::BYTE packed = 0;          // packed byte of the last descriptor read
    plat::BYTE colours[768] = {};   // red, green, blue; unread entries black
    std::int32_t colourCount = 0;   // entries actually read
    std::int32_t interlaced = 0;
};

// Byte source of the parser.
class QMCGifInput {
public:
    virtual ~QMCGifInput();
    // The next byte, or a negative value at the end or on error.
    virtual int GetByte() = 0;
    // Reads up to `count` bytes; answers the number read (negative on error).
    virtual std::int32_t ReadBlock(plat::BYTE* buffer, std::int32_t count) = 0;
    // Back to the first byte; 0 on success.
    virtual int Rewind() = 0;
};

// A source over bytes in memory (not copied).
class QMCGifMemoryInput : public QMCGifInput {
public:
    QMCGifMemoryInput(const plat::BYTE* data, std::size_t size) : m_Data(data), m_Size(size) {}
    int GetByte() override { return m_Pos < m_Size ? m_Data[m_Pos++] : -1; }
    std::int32_t ReadBlock(plat::BYTE* buffer, std::int32_t count) override;
    int Rewind() override {
        m_Pos = 0;
        return 0;
    }

private:
    const plat::BYTE* m_Data;
    std::size_t m_Size;
    std::size_t m_Pos = 0;
};

// Parses the stream and decodes its first image through `maker`. Answers 1
// when an image was decoded into the surface, else 0; `status` receives the
// status code. Rows are stored in the order they arrive (an interlaced
// image keeps its stream order); rows beyond the image height are dropped;
// a truncated image keeps the rows decoded so far.
int DecodeGifImage(QMCGifInput& input, QMCImageSurfaceMaker& maker, int& status, QMCGifInfo* info = nullptr);

// Reads the stream up to the first image descriptor (with its local colour
// table) into `info`; answers 1 when an image descriptor was found.
int ReadGifHeader(QMCGifInput& input, QMCGifInfo& info, int& status);
