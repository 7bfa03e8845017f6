// The GIF parser and LZW decoder. Reads the first image of a GIF stream into
// 8-bit rows; pixel values are kept as they stand (they are indexes of the
// application palette), the file's colour tables are only read past (and
// kept in the information record for the palette maker).
//
// This is the engine-independent part: the byte source is a small interface
// and the destination rows come from a caller-given surface maker, so the
// same decoder fills a DIB section (QMCGifLoader) or a plain buffer (tests,
// fuzzing, benchmarks).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

// Status codes of a decode.
enum : int {
    kGifOk = 0,          // decoded, or no image found
    kGifReadError = 1,   // read error or short read
    kGifNotGif = 2,      // the first three bytes are not "GIF"
};

// Largest picture the decoder makes a surface for (pixels); larger images
// are refused as hostile rather than allocated.
constexpr std::uint64_t kGifMaxPixels = 4096ull * 4096ull;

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

// Makes the destination of the image: rows of `stride` bytes, the first row
// at the answer (top-down). Null refuses the image. Discard is called when
// the decode fails after Create succeeded.
class QMCGifSurfaceMaker {
public:
    virtual ~QMCGifSurfaceMaker();
    virtual plat::BYTE* Create(std::int32_t width, std::int32_t height, std::size_t stride) = 0;
    virtual void Discard() = 0;
};

// Parses the stream and decodes its first image through `maker`. Answers 1
// when an image was decoded into the surface, else 0; `status` receives the
// status code. Rows are stored in the order they arrive (an interlaced
// image keeps its stream order); rows beyond the image height are dropped;
// a truncated image keeps the rows decoded so far.
int DecodeGifImage(QMCGifInput& input, QMCGifSurfaceMaker& maker, int& status, QMCGifInfo* info = nullptr);

// Reads the stream up to the first image descriptor (with its local colour
// table) into `info`; answers 1 when an image descriptor was found.
int ReadGifHeader(QMCGifInput& input, QMCGifInfo& info, int& status);

// A surface maker over a heap buffer, for tests and tools.
class QMCGifBufferMaker : public QMCGifSurfaceMaker {
public:
    ~QMCGifBufferMaker() override;
    plat::BYTE* Create(std::int32_t width, std::int32_t height, std::size_t stride) override;
    void Discard() override;
    plat::BYTE* Bits() const { return m_Bits; }
    std::int32_t Width() const { return m_Width; }
    std::int32_t Height() const { return m_Height; }
    std::size_t Stride() const { return m_Stride; }

private:
    plat::BYTE* m_Bits = nullptr;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::size_t m_Stride = 0;
};
