// The .ani animation file: a 10-byte header, the sound set-up block (the
// wave format the frames' sound is in), the pre-roll sound chunks, then one
// chunk per frame: a 28-byte header, its sound bytes and its 8-bit picture.
// All integers are little-endian. Every size read from the file is checked
// here before anything is allocated or copied with it.
#pragma once

#include <cstdint>
#include <vector>

class QMCPicsSource;

// Where the bytes come from: a data file, a resource or a library entry in
// the program, memory in the tests and the fuzz target.
class QMCAniSource {
public:
    virtual ~QMCAniSource();
    // True when exactly `count` bytes were delivered.
    virtual bool Read(void* buffer, std::uint32_t count) = 0;
    // From the start; true when reached.
    virtual bool Seek(std::uint32_t offset) = 0;
    // Steps over `count` bytes; true when they were there.
    virtual bool Skip(std::uint32_t count);
};

class QMCAniMemorySource : public QMCAniSource {
public:
    QMCAniMemorySource(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    bool Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::uint32_t offset) override;
    bool Skip(std::uint32_t count) override;
    std::size_t GetPosition() const { return m_Position; }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Position = 0;
};

// The program's animation source (file, "WINPICS" resource or library entry).
class QMCAniPicsSource : public QMCAniSource {
public:
    explicit QMCAniPicsSource(QMCPicsSource* source) : m_Source(source) {}
    bool Read(void* buffer, std::uint32_t count) override;
    bool Seek(std::uint32_t offset) override;
    bool Skip(std::uint32_t count) override;
    std::uint32_t GetPosition() const { return m_Position; }

private:
    QMCPicsSource* m_Source;  // not owned
    std::uint32_t m_Position = 0;
};

// The player's status codes for what this file reader finds.
enum QMCAniStatus : int {
    kAniOk = 0,
    kAniCannotOpen = 3,   // no source, or the header could not be read
    kAniBadFormat = 4,    // the format word is not 1
    kAniReadError = 5,    // a read of the set-up block or of a chunk failed, or its sizes are out of bounds
    kAniNoMemory = 6,
    kAniBadChunk = 12,    // a frame chunk's type or sizes are wrong
};

constexpr std::uint32_t kAniHeaderSize = 10;
constexpr std::uint32_t kAniChunkHeaderSize = 28;
// Bounds on what the file may ask for: a wave format description with its
// extra bytes; one chunk of sound (about six seconds of 44.1 kHz 16-bit
// stereo, far more than one frame's share); a frame up to 4096 pixels on a
// side.
constexpr std::uint32_t kAniMinSetupSize = 16;
constexpr std::uint32_t kAniMaxSetupSize = 1024;
constexpr std::uint32_t kAniMaxSoundBytes = 1u << 20;
constexpr std::int32_t kAniMaxFrameSide = 4096;

struct QMCAniHeader {
    std::uint16_t format = 0;
    std::uint32_t frameCount = 0;
    std::uint16_t prerollFactor1 = 0;
    std::uint16_t prerollFactor2 = 0;
    // The number of pre-roll chunks (the product of the factors; ReadAniHeader
    // refuses a product that does not fit 16 bits).
    std::uint32_t PrerollCount() const { return std::uint32_t{prerollFactor1} * prerollFactor2; }
};

struct QMCAniChunkHeader {
    std::uint16_t type = 0;
    std::uint32_t soundBytes = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    std::uint32_t imageSize = 0;   // pixel bytes once decoded; 0 = no picture
    std::uint32_t storedSize = 0;  // bytes of picture that follow the sound
    std::int32_t Width() const { return std::int32_t{right} - left; }
    std::int32_t Height() const { return std::int32_t{bottom} - top; }
    // Bytes of one stored row: the width rounded up to even.
    std::int32_t RowBytes() const { return (Width() + 1) & ~1; }
};

// The header: kAniCannotOpen when short, kAniBadFormat when the format word
// is not 1, kAniReadError when the pre-roll product does not fit 16 bits.
int ReadAniHeader(QMCAniSource& source, QMCAniHeader& header);
// The set-up block (its 32-bit size, then the wave format): kAniReadError
// when short, when the size is outside 16..1024 or when the format's own
// extra-byte count runs past the block.
int ReadAniSetup(QMCAniSource& source, std::vector<std::uint8_t>& setup);
// A chunk header: kAniReadError when short; kAniBadChunk when the type is not
// 1, the sound count is over the bound, or a picture's rectangle is empty or
// too large, its image size disagrees with the rectangle or it stores more
// than that (fewer bytes are a run-length coded picture). A chunk without a
// picture (image size 0) must store none.
int ReadAniChunkHeader(QMCAniSource& source, QMCAniChunkHeader& chunk);
// A pre-roll chunk's header: only its sound byte count is used (the rest
// of the header is not looked at). kAniReadError when short or when the
// count is over the bound.
int ReadAniPrerollHeader(QMCAniSource& source, std::uint32_t& soundBytes);
// Decodes the 28 header bytes (no checks; ReadAniChunkHeader checks).
QMCAniChunkHeader ParseAniChunkHeader(const std::uint8_t* bytes);
// Reads a chunk's sound bytes (already bounded by the header check).
bool ReadAniSound(QMCAniSource& source, const QMCAniChunkHeader& chunk, std::vector<std::uint8_t>& sound);
// Reads a chunk's stored picture: its stored size of bytes (RowBytes() x
// Height() bytes of rows top down, or fewer coded ones).
bool ReadAniImage(QMCAniSource& source, const QMCAniChunkHeader& chunk, std::vector<std::uint8_t>& pixels);

// Copies a frame's rows (width pixels each, `sourceRowBytes` apart) into a
// top-down destination `destinationStride` bytes a row. Opaque frames copy
// every pixel; transparent ones leave the destination where the frame has
// the key colour.
void ComposeAniFrame(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                     std::int32_t sourceRowBytes, std::uint8_t* destination, std::int32_t destinationStride,
                     bool transparent, std::uint8_t key);

// Puts a frame's stored picture (`size` bytes; `imageSize` once decoded)
// into a top-down 8-bit bitmap's rows, DibStride(w, 8) bytes apart: stored
// rows as they are, or (stored smaller than the picture) run-length coded;
// the transparent forms leave the pixels of the key colour alone. False
// when coded data does not fill the frame.
bool DecodeAniFrame(const std::uint8_t* data, std::uint32_t size, std::uint32_t imageSize, std::int32_t w,
                    std::int32_t h, std::uint8_t* bits, bool transparent, std::uint8_t key);
