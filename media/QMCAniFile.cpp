/*
 * Reads and checks the .ani animation file through an abstract byte source, with one source over
 * memory and one over the program's PICS source. A reader calls ReadAniHeader, then ReadAniSetup,
 * then ReadAniPrerollHeader with its sound bytes for each pre-roll chunk, then ReadAniChunkHeader,
 * ReadAniSound and ReadAniImage per frame, in file order, because each call reads on from where
 * the last one stopped. DecodeAniFrame then places a frame's picture into an 8-bit bitmap, either
 * copying raw rows through ComposeAniFrame or run-length decoding them. Each size from the file is
 * bounded by the header checks before it sizes a vector or a copy.
 */
#include "media/QMCAniFile.h"

#include <algorithm>
#include <cstring>

#include "core/QMCByteOrder.h"
#include "core/QMCLibrary.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCRunLength.h"
#include "platform/debug.h"

QMCAniSource::~QMCAniSource() = default;

// The base form reads into a 512-byte scratch buffer at a time, so it works on any source that can
// only Read. Example: 1300 bytes are read as 512, 512 and 276; any short read stops it with false.
bool QMCAniSource::Skip(std::uint32_t count) {
    std::uint8_t scratch[512];
    while (count > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(count, sizeof scratch);
        if (!Read(scratch, n)) return false;
        count -= n;
    }
    return true;
}

bool QMCAniMemorySource::Read(void* buffer, std::uint32_t count) {
    // m_Position never passes m_Size, because Seek, Read and Skip all check first, so this
    // subtraction cannot wrap. Example: size 100, position 90, count 20 gives 20 > 10 and is
    // refused, with nothing copied and the position left alone.
    if (count > m_Size - m_Position) return false;
    if (count > 0) std::memcpy(buffer, m_Data + m_Position, count);
    m_Position += count;
    return true;
}

bool QMCAniMemorySource::Seek(std::uint32_t offset) {
    if (offset > m_Size) return false;
    m_Position = offset;
    return true;
}

bool QMCAniMemorySource::Skip(std::uint32_t count) {
    if (count > m_Size - m_Position) return false;
    m_Position += count;
    return true;
}

bool QMCAniPicsSource::Read(void* buffer, std::uint32_t count) {
    // Counts above 0x7FFFFFFF are refused because the underlying source takes a signed 32-bit
    // count. A zero answer from it is taken as failure, and then the position is not advanced.
    if (m_Source == nullptr || count > 0x7FFFFFFFu) return false;
    if (count == 0) return true;
    if (m_Source->Read(buffer, static_cast<std::int32_t>(count)) == 0) return false;
    m_Position += count;
    return true;
}

bool QMCAniPicsSource::Seek(std::uint32_t offset) {
    if (m_Source == nullptr || offset > 0x7FFFFFFFu) return false;
    if (m_Source->Seek(static_cast<std::int32_t>(offset)) == 0) return false;
    m_Position = offset;
    return true;
}

bool QMCAniPicsSource::Skip(std::uint32_t count) {
    // Checked against the headroom first, so m_Position + count cannot pass the signed 32-bit
    // range that Seek accepts.
    if (count > 0x7FFFFFFFu - m_Position) return false;
    return Seek(m_Position + count);
}

int ReadAniHeader(QMCAniSource& source, QMCAniHeader& header) {
    std::uint8_t bytes[kAniHeaderSize];
    if (!source.Read(bytes, sizeof bytes)) {
        PW_DEBUG(Media, "animation: header unreadable");
        return kAniCannotOpen;
    }
    // Offsets 0, 2, 6 and 8 make up the 10-byte header: a 16-bit format, a 32-bit frame count and
    // two 16-bit pre-roll factors.
    header.format = QMCByteOrder::ReadLE16(bytes, 0);
    header.frameCount = QMCByteOrder::ReadLE32(bytes, 2);
    header.prerollFactor1 = QMCByteOrder::ReadLE16(bytes, 6);
    header.prerollFactor2 = QMCByteOrder::ReadLE16(bytes, 8);
    if (header.format != 1) {
        PW_DEBUG(Media, "animation: format word %u, not 1", header.format);
        return kAniBadFormat;
    }
    // The pre-roll count is a 16-bit product; one that overflows would
    // silently leave chunks unread, so it is refused.
    if (header.PrerollCount() > 0xFFFFu) {
        PW_DEBUG(Media, "animation: pre-roll %u x %u does not fit 16 bits", header.prerollFactor1,
                 header.prerollFactor2);
        return kAniReadError;
    }
    return kAniOk;
}

int ReadAniSetup(QMCAniSource& source, std::vector<std::uint8_t>& setup) {
    std::uint8_t sizeBytes[4];
    if (!source.Read(sizeBytes, sizeof sizeBytes)) {
        PW_DEBUG(Media, "animation: set-up block size unreadable");
        return kAniReadError;
    }
    const std::uint32_t size = QMCByteOrder::ReadLE32(sizeBytes, 0);
    // The size is bounded before setup.assign, so a hostile size cannot make the program allocate
    // large amounts of memory.
    if (size < kAniMinSetupSize || size > kAniMaxSetupSize) {
        PW_DEBUG(Media, "animation: set-up block of %u bytes refused", size);
        return kAniReadError;
    }
    setup.assign(size, 0);
    if (!source.Read(setup.data(), size)) {
        PW_DEBUG(Media, "animation: set-up block of %u bytes unreadable", size);
        return kAniReadError;
    }
    // A full wave format description names its extra bytes; they must lie
    // inside the block.
    if (size >= 18 && 18u + QMCByteOrder::ReadLE16(setup, 16) > size) {
        PW_DEBUG(Media, "animation: wave format's %u extra bytes run past its %u-byte block",
                 QMCByteOrder::ReadLE16(setup, 16), size);
        return kAniReadError;
    }
    return kAniOk;
}

QMCAniChunkHeader ParseAniChunkHeader(const std::uint8_t* bytes) {
    // The caller must supply at least 28 bytes. Offsets 0 to 21 are decoded here, and bytes 22 to
    // 27 are not read.
    const std::span<const std::uint8_t> b(bytes, kAniChunkHeaderSize);
    QMCAniChunkHeader c;
    c.type = QMCByteOrder::ReadLE16(b, 0);
    c.soundBytes = QMCByteOrder::ReadLE32(b, 2);
    // The coordinates are signed, so the stored 0xFFFF becomes -1.
    c.left = static_cast<std::int16_t>(QMCByteOrder::ReadLE16(b, 6));
    c.top = static_cast<std::int16_t>(QMCByteOrder::ReadLE16(b, 8));
    c.right = static_cast<std::int16_t>(QMCByteOrder::ReadLE16(b, 10));
    c.bottom = static_cast<std::int16_t>(QMCByteOrder::ReadLE16(b, 12));
    c.imageSize = QMCByteOrder::ReadLE32(b, 14);
    c.storedSize = QMCByteOrder::ReadLE32(b, 18);
    return c;
}

int ReadAniChunkHeader(QMCAniSource& source, QMCAniChunkHeader& chunk) {
    std::uint8_t bytes[kAniChunkHeaderSize];
    if (!source.Read(bytes, sizeof bytes)) {
        PW_DEBUG(Media, "animation: chunk header unreadable");
        return kAniReadError;
    }
    chunk = ParseAniChunkHeader(bytes);
    if (chunk.type != 1) {
        PW_DEBUG(Media, "animation: chunk type %u, not 1", chunk.type);
        return kAniBadChunk;
    }
    if (chunk.soundBytes > kAniMaxSoundBytes) {
        PW_DEBUG(Media, "animation: chunk of %u sound bytes refused", chunk.soundBytes);
        return kAniBadChunk;
    }
    // A chunk with sound only must have storedSize 0, so ReadAniImage reads nothing for it.
    if (chunk.imageSize == 0) {
        if (chunk.storedSize != 0) {
            PW_DEBUG(Media, "animation: frame without picture stores %u bytes", chunk.storedSize);
            return kAniBadChunk;
        }
        return kAniOk;
    }
    // Width and Height subtract in 32 bits from 16-bit values, so they cannot overflow. The
    // 4096-pixel bound keeps the expected size at or below 4096 × 4096, which fits in 32 bits.
    const std::int32_t w = chunk.Width();
    const std::int32_t h = chunk.Height();
    if (w <= 0 || h <= 0 || w > kAniMaxFrameSide || h > kAniMaxFrameSide) {
        PW_DEBUG(Media, "animation: frame rectangle %d,%d-%d,%d refused", chunk.left, chunk.top, chunk.right,
                 chunk.bottom);
        return kAniBadChunk;
    }
    // Stored as many bytes as the picture: its rows; fewer: run-length coded.
    const auto expected = static_cast<std::uint32_t>(chunk.RowBytes()) * static_cast<std::uint32_t>(h);
    if (chunk.imageSize != expected || chunk.storedSize == 0 || chunk.storedSize > expected) {
        PW_DEBUG(Media, "animation: frame %d x %d needs %u bytes; image %u, stored %u", w, h, expected,
                 chunk.imageSize, chunk.storedSize);
        return kAniBadChunk;
    }
    return kAniOk;
}

int ReadAniPrerollHeader(QMCAniSource& source, std::uint32_t& soundBytes) {
    std::uint8_t bytes[kAniChunkHeaderSize];
    if (!source.Read(bytes, sizeof bytes)) {
        PW_DEBUG(Media, "animation: pre-roll chunk header unreadable");
        return kAniReadError;
    }
    // Only the sound count is taken. The type, the rectangle and the picture sizes of a pre-roll
    // chunk are not checked.
    soundBytes = ParseAniChunkHeader(bytes).soundBytes;
    if (soundBytes > kAniMaxSoundBytes) {
        PW_DEBUG(Media, "animation: pre-roll chunk of %u sound bytes refused", soundBytes);
        return kAniReadError;
    }
    return kAniOk;
}

bool ReadAniSound(QMCAniSource& source, const QMCAniChunkHeader& chunk, std::vector<std::uint8_t>& sound) {
    sound.assign(chunk.soundBytes, 0);
    if (source.Read(sound.data(), chunk.soundBytes)) return true;
    PW_DEBUG(Media, "animation: %u sound bytes unreadable", chunk.soundBytes);
    // On a short read the vector is emptied, so the caller never gets a zero-filled partial
    // buffer.
    sound.clear();
    return false;
}

bool ReadAniImage(QMCAniSource& source, const QMCAniChunkHeader& chunk, std::vector<std::uint8_t>& pixels) {
    pixels.assign(chunk.storedSize, 0);
    if (source.Read(pixels.data(), chunk.storedSize)) return true;
    PW_DEBUG(Media, "animation: %u picture bytes unreadable", chunk.storedSize);
    pixels.clear();
    return false;
}

void ComposeAniFrame(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                     std::int32_t sourceRowBytes, std::uint8_t* destination, std::int32_t destinationStride,
                     bool transparent, std::uint8_t key) {
    if (width <= 0 || height <= 0) return;
    const auto w = static_cast<std::size_t>(width);
    // When no pixels are skipped and the row spacings match, one copy moves every row at once,
    // padding bytes included.
    if (!transparent && sourceRowBytes == destinationStride) {
        std::memcpy(destination, source, static_cast<std::size_t>(sourceRowBytes) * static_cast<std::size_t>(height));
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* s = source + static_cast<std::ptrdiff_t>(y) * sourceRowBytes;
        std::uint8_t* d = destination + static_cast<std::ptrdiff_t>(y) * destinationStride;
        if (!transparent) {
            std::memcpy(d, s, w);
            continue;
        }
        // Pixels equal to the key are skipped, which leaves whatever the destination already
        // holds.
        for (std::size_t x = 0; x < w; ++x)
            if (s[x] != key) d[x] = s[x];
    }
}

bool DecodeAniFrame(const std::uint8_t* data, std::uint32_t size, std::uint32_t imageSize, std::int32_t w,
                    std::int32_t h, std::uint8_t* bits, bool transparent, std::uint8_t key) {
    // Matches QMCAniChunkHeader::RowBytes: a width of 5 gives 6, and a width of 6 stays 6.
    const std::int32_t rowBytes = (w + 1) & ~1;
    const std::int32_t stride = DibStride(w, 8);
    // ReadAniChunkHeader keeps storedSize at or below imageSize, so equality marks raw rows and
    // anything smaller is coded.
    if (size >= imageSize) {
        ComposeAniFrame(data, w, h, rowBytes, bits, stride, transparent, key);
        return true;
    }
    const std::size_t length = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    const auto rows = static_cast<std::uint32_t>(rowBytes);
    std::size_t reached = 0;
    // When the stored row length equals the bitmap stride, the coded data fills the bitmap as one
    // run. Otherwise the row forms are also given the stored row length.
    if (rowBytes == stride)
        reached = transparent ? DecodeRunKeyed(data, size, length, bits, key) : DecodeRun(data, size, length, bits);
    else
        reached = transparent ? DecodeRunRowsKeyed(data, size, length, bits, rows, key)
                              : DecodeRunRows(data, size, length, bits, rows);
    // The frame counts as decoded only when the decoder reports that it reached exactly the
    // bitmap's length.
    if (reached == length) return true;
    PW_DEBUG(Media, "animation: coded frame of %u bytes fills %zu of its %zu bytes", size, reached, length);
    return false;
}
