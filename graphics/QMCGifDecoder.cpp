#include "graphics/QMCGifDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/QMCByteOrder.h"
#include "core/QMCErrorReport.h"

using plat::BYTE;

QMCGifInput::~QMCGifInput() = default;

std::int32_t QMCGifMemoryInput::ReadBlock(BYTE* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), m_Size - m_Pos);
    if (n) std::memcpy(buffer, m_Data + m_Pos, n);
    m_Pos += n;
    return static_cast<std::int32_t>(n);
}

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeSize = 12;

bool ReadExact(QMCGifInput& in, BYTE* buffer, std::int32_t count) {
    return in.ReadBlock(buffer, count) == count;
}

// Skips data sub-blocks up to and including the zero-length terminator.
bool SkipSubBlocks(QMCGifInput& in) {
    BYTE buffer[256];
    for (;;) {
        const int n = in.GetByte();
        if (n < 0) return false;
        if (n == 0) return true;
        if (!ReadExact(in, buffer, n)) return false;
    }
}

bool HandleExtension(QMCGifInput& in) {
    const int label = in.GetByte();
    if (label < 0) return false;
    BYTE fixed[13];
    switch (label) {
    case 0x01:  // plain text: size byte and 12 bytes, then its text
        if (!ReadExact(in, fixed, 13)) return false;
        return SkipSubBlocks(in);
    case 0xF9:  // graphic control: read and ignored
        return ReadExact(in, fixed, 6);
    case 0xFF:  // application: size byte and 11 bytes, then its data
        if (!ReadExact(in, fixed, 12)) return false;
        return SkipSubBlocks(in);
    default:  // comment and anything else
        return SkipSubBlocks(in);
    }
}

// Reads a colour table of 2^(bits) entries into the record.
bool ReadColourTable(QMCGifInput& in, QMCGifInfo& info, int sizeBits) {
    const int entries = 1 << ((sizeBits & 7) + 1);
    if (!ReadExact(in, info.colours, entries * 3)) return false;
    info.colourCount = entries;
    info.bitsPerPixel = (sizeBits & 7) + 1;
    return true;
}

// Reads the signature, screen descriptor and global colour table.
bool ReadPreamble(QMCGifInput& in, QMCGifInfo& info, int& status) {
    BYTE head[13];
    if (in.Rewind() != 0 || !ReadExact(in, head, 13)) {
        status = kGifReadError;
        return false;
    }
    if (head[0] != 'G' || head[1] != 'I' || head[2] != 'F') {
        status = kGifNotGif;
        return false;
    }
    info.packed = head[10];
    if ((head[10] & 0x80) && !ReadColourTable(in, info, head[10] & 7)) {
        status = kGifReadError;
        return false;
    }
    return true;
}

// Reads an image descriptor (after 0x2C) and its local colour table.
bool ReadDescriptor(QMCGifInput& in, QMCGifInfo& info, int& status) {
    BYTE d[9];
    if (!ReadExact(in, d, 9)) {
        status = kGifReadError;
        return false;
    }
    info.width = QMCByteOrder::ReadLE16(d, 4);
    info.height = QMCByteOrder::ReadLE16(d, 6);
    info.packed = d[8];
    info.interlaced = (d[8] & 0x40) ? 1 : 0;
    if ((d[8] & 0x80) && !ReadColourTable(in, info, d[8] & 7)) {
        status = kGifReadError;
        return false;
    }
    return true;
}

// LZW decoding state for one image.
struct LzwDecoder {
    QMCGifInput& in;
    BYTE block[256];
    int blockPos = 0;
    int blockLeft = 0;
    bool dataEnded = false;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;

    // Zeroed, so a damaged code that reaches an entry never defined reads
    // a known value.
    BYTE suffix[kMaxCodes] = {};
    std::uint16_t prefix[kMaxCodes] = {};
    BYTE stack[kMaxCodes + 2] = {};

    explicit LzwDecoder(QMCGifInput& input) : in(input) {}

    // Next byte of the image data, reading a new sub-block when the current
    // one is used up; -1 at the end of the data or on a read error.
    int NextByte() {
        if (blockPos < blockLeft) return block[blockPos++];
        if (dataEnded) return -1;
        const int n = in.GetByte();
        if (n <= 0) {  // error, or the terminator: no more data
            dataEnded = true;
            return -1;
        }
        const std::int32_t got = in.ReadBlock(block, n);
        if (got <= 0) {
            dataEnded = true;
            return -1;
        }
        if (got < n) dataEnded = true;
        blockLeft = got;
        blockPos = 1;
        return block[0];
    }

    // Codes are packed least significant bit first.
    int ReadCode(int codeSize) {
        while (bitCount < codeSize) {
            const int b = NextByte();
            if (b < 0) return -1;
            bitBuffer |= static_cast<std::uint32_t>(b) << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;
        return code;
    }
};

// Decodes the image data into rows of `stride` bytes. Answers a negative
// value when the minimum code size is unreadable or out of range (the image
// is refused), else 0. When the data ends early the whole rows decoded so
// far stay and a partly filled row is dropped.
int DecodeLzwImage(QMCGifInput& in, BYTE* bits, std::size_t stride, std::int32_t width, std::int32_t height) {
    const int minSize = in.GetByte();
    if (minSize < 0) return minSize;
    if (minSize < 2 || minSize > 9) return -20;

    std::unique_ptr<LzwDecoder> lzw(new (std::nothrow) LzwDecoder(in));
    if (!lzw) {
        OhNoItsAnError(kMsgLowMemory);
        return 0;
    }
    LzwDecoder& d = *lzw;

    const int clear = 1 << minSize;
    const int end = clear + 1;
    const int firstFree = end + 1;
    int codeSize = minSize + 1;
    int limit = 1 << codeSize;
    int nextFree = firstFree;
    for (int i = 0; i < clear; ++i) {
        d.suffix[i] = static_cast<BYTE>(i);
        d.prefix[i] = 0;
    }

    // Output position.
    std::int32_t x = 0;
    std::int32_t y = 0;
    BYTE* row = bits;
    auto emit = [&](const BYTE* top, int count) {
        // `top` points one past the last pushed byte; pixels pop from there.
        while (count > 0) {
            const int n = std::min<int>(count, width - x);
            BYTE* out = row + x;
            for (int i = 0; i < n; ++i) out[i] = *--top;
            count -= n;
            x += n;
            if (x == width) {
                x = 0;
                ++y;
                if (y >= height) return false;  // extra rows are dropped
                row += stride;
            }
        }
        return true;
    };

    int oldCode = -1;
    int firstChar = 0;
    bool broken = false;  // the data ran out, or a code chain is damaged
    for (;;) {
        int code = d.ReadCode(codeSize);
        if (code < 0) broken = true;
        if (code < 0 || code == end) break;
        if (code == clear) {
            codeSize = minSize + 1;
            limit = 1 << codeSize;
            nextFree = firstFree;
            do {
                code = d.ReadCode(codeSize);
            } while (code == clear);
            if (code < 0) broken = true;
            if (code < 0 || code == end) break;
            if (code >= nextFree) code = 0;
            oldCode = firstChar = code;
            const BYTE pixel = static_cast<BYTE>(code);
            if (!emit(&pixel + 1, 1)) break;
            continue;
        }
        if (oldCode < 0) {
            // Data that does not start with a clear code: a root code starts
            // the string table as a clear would.
            if (code >= nextFree) code = 0;
            oldCode = firstChar = code;
            const BYTE pixel = static_cast<BYTE>(code);
            if (!emit(&pixel + 1, 1)) break;
            continue;
        }
        int sp = 0;
        int c = code;
        if (c >= nextFree) {  // the string not yet in the table: old + its first byte
            c = oldCode;
            d.stack[sp++] = static_cast<BYTE>(firstChar);
        }
        // A code past the next free one becomes the old code as read, so
        // damaged data can chain entries into a loop: a chain longer than
        // the table ends the decoding.
        while (c >= firstFree && sp < kMaxCodes) {
            d.stack[sp++] = d.suffix[c];
            c = d.prefix[c];
        }
        if (c >= firstFree) {
            broken = true;
            break;
        }
        d.stack[sp++] = static_cast<BYTE>(c);
        if (nextFree < limit) {
            firstChar = c;
            d.suffix[nextFree] = static_cast<BYTE>(c);
            d.prefix[nextFree] = static_cast<std::uint16_t>(oldCode);
            ++nextFree;
            oldCode = code;
        }
        if (nextFree >= limit && codeSize < kMaxCodeSize) {
            limit <<= 1;
            ++codeSize;
        }
        if (!emit(d.stack + sp, sp)) break;
    }
    // After a read error the row in progress is not written: what it holds
    // so far goes.
    if (broken && x > 0 && y < height) std::memset(row, 0, static_cast<std::size_t>(x));
    return 0;
}

}  // namespace

int ReadGifHeader(QMCGifInput& input, QMCGifInfo& info, int& status) {
    status = kGifOk;
    info = QMCGifInfo{};
    if (!ReadPreamble(input, info, status)) return 0;
    for (;;) {
        const int b = input.GetByte();
        if (b < 1) return 0;
        if (b == 0x21) {
            if (!HandleExtension(input)) {
                status = kGifReadError;
                return 0;
            }
        } else if (b == 0x2C) {
            return ReadDescriptor(input, info, status) ? 1 : 0;
        }
        // The trailer and stray bytes are passed over.
    }
}

int DecodeGifImage(QMCGifInput& input, QMCImageSurfaceMaker& maker, int& status, QMCGifInfo* infoOut) {
    QMCGifInfo local;
    QMCGifInfo& info = infoOut ? *infoOut : local;
    // The first image only: its header, then its pixels.
    if (!ReadGifHeader(input, info, status)) return 0;
    if (info.width <= 0 || info.height <= 0 ||
        static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) > kMaxImagePixels)
        return 0;
    const std::size_t stride = ImageStride(info.width);
    BYTE* bits = maker.Create(info.width, info.height, stride);
    if (!bits) return 0;
    if (DecodeLzwImage(input, bits, stride, info.width, info.height) < 0) {
        maker.Discard();
        return 0;
    }
    return 1;
}
