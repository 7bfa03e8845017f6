// The .ani reader: the writer's files read back exactly, every size taken
// from the file is refused when it is out of bounds, and frames compose
// opaque and transparent.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/QMCByteOrder.h"
#include "media/QMCAniFile.h"
#include "tools/lib/AniWriter.h"

namespace pwtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file as the player does; the first status that is not 0,
// with the frames and sounds read so far.
struct ReadBack {
    // status starts at kAniOk and holds the first failure; the vectors hold whatever was read
    // before it.
    int status = kAniOk;
    QMCAniHeader header;
    Bytes setup;
    std::vector<Bytes> preroll;
    std::vector<QMCAniChunkHeader> chunks;
    std::vector<Bytes> sounds;
    std::vector<Bytes> pixels;
};

// Reads in the order the format needs: the header, the set-up block, PrerollCount chunks carrying
// only sound, then frameCount chunks each holding sound and, when imageSize is nonzero, a picture.
// It returns at the first failure, turning a false from ReadAniSound or ReadAniImage into
// kAniReadError. It also checks that the last frame ends exactly at the end of the file.
ReadBack ReadAll(const Bytes& file) {
    ReadBack r;
    QMCAniMemorySource source(file.data(), file.size());
    if ((r.status = ReadAniHeader(source, r.header)) != kAniOk) return r;
    if ((r.status = ReadAniSetup(source, r.setup)) != kAniOk) return r;
    QMCAniChunkHeader chunk;
    Bytes bytes;
    for (std::uint32_t i = 0; i < r.header.PrerollCount(); ++i) {
        if ((r.status = ReadAniChunkHeader(source, chunk)) != kAniOk) return r;
        if (!ReadAniSound(source, chunk, bytes)) return r.status = kAniReadError, r;
        r.preroll.push_back(bytes);
    }
    for (std::uint32_t i = 0; i < r.header.frameCount; ++i) {
        if ((r.status = ReadAniChunkHeader(source, chunk)) != kAniOk) return r;
        if (!ReadAniSound(source, chunk, bytes)) return r.status = kAniReadError, r;
        r.chunks.push_back(chunk);
        r.sounds.push_back(bytes);
        // The buffer is cleared so that a frame without a picture stores an empty vector rather
        // than its sound bytes.
        bytes.clear();
        if (chunk.imageSize != 0 && !ReadAniImage(source, chunk, bytes)) return r.status = kAniReadError, r;
        r.pixels.push_back(bytes);
    }
    EXPECT_EQ(source.GetPosition(), file.size()) << "bytes left after the last frame";
    return r;
}

// The stored rows without their padding.
Bytes Unpadded(const Bytes& stored, int width, int height) {
    Bytes out;
    // Stored rows are padded to an even byte count, so width 5 takes 6 bytes and width 4 takes 4.
    // Only the first width bytes of each row are kept.
    const int rowBytes = (width + 1) & ~1;
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), stored.begin() + y * rowBytes, stored.begin() + y * rowBytes + width);
    return out;
}

TEST(AniFile, SampleAnimationRoundTrips) {
    const pwtools::AniFile written = pwtools::SampleAnimation();
    const ReadBack r = ReadAll(pwtools::AniFileBytes(written));
    ASSERT_EQ(r.status, kAniOk);
    EXPECT_EQ(r.header.frameCount, static_cast<std::uint32_t>(pwtools::kSampleAniFrames));
    EXPECT_EQ(r.header.PrerollCount(), 2u);
    EXPECT_EQ(r.setup, written.waveFormat);
    // The set-up block is the writer's wave format, and its little-endian 32-bit value at offset 4
    // is the sample rate.
    EXPECT_EQ(QMCByteOrder::ReadLE32(r.setup, 4), pwtools::kSampleAniRate);
    EXPECT_EQ(r.preroll, written.preroll);
    ASSERT_EQ(r.chunks.size(), written.frames.size());
    for (std::size_t i = 0; i < r.chunks.size(); ++i) {
        const pwtools::AniFrame& f = written.frames[i];
        EXPECT_EQ(r.chunks[i].Width(), f.right - f.left);
        EXPECT_EQ(r.chunks[i].Height(), f.bottom - f.top);
        EXPECT_EQ(r.sounds[i], f.sound) << "frame " << i;
        EXPECT_EQ(Unpadded(r.pixels[i], f.right - f.left, f.bottom - f.top), f.pixels) << "frame " << i;
    }
    // The ball moves: no two consecutive frames are the same picture.
    for (std::size_t i = 1; i < r.pixels.size(); ++i) EXPECT_NE(r.pixels[i], r.pixels[i - 1]) << "frame " << i;
}

TEST(AniFile, OddWidthsNegativeOriginsAndFramesWithoutPictureRoundTrip) {
    pwtools::AniFile file;
    file.waveFormat = pwtools::PcmWaveFormat(2, 22050, 16);
    pwtools::AniFrame odd;
    // The width is 2 - (-3) = 5, padded to 6, so the image size is 6 × 3 = 18 bytes.
    odd.left = -3, odd.top = -2, odd.right = 2, odd.bottom = 1;  // 5 x 3
    for (int i = 0; i < 15; ++i) odd.pixels.push_back(static_cast<std::uint8_t>(i * 17));
    odd.sound = {1, 2, 3, 4};
    pwtools::AniFrame empty;  // keeps the previous picture, carries no sound
    file.frames = {odd, empty, odd};
    const Bytes bytes = pwtools::AniFileBytes(file);
    const ReadBack r = ReadAll(bytes);
    ASSERT_EQ(r.status, kAniOk);
    ASSERT_EQ(r.chunks.size(), 3u);
    EXPECT_EQ(r.chunks[0].left, -3);
    EXPECT_EQ(r.chunks[0].RowBytes(), 6);
    EXPECT_EQ(r.chunks[0].imageSize, 18u);
    EXPECT_EQ(Unpadded(r.pixels[0], 5, 3), odd.pixels);
    // The empty frame is written with no picture and no sound bytes, and it reads back as empty
    // pixels.
    EXPECT_EQ(r.chunks[1].imageSize, 0u);
    EXPECT_EQ(r.chunks[1].soundBytes, 0u);
    EXPECT_TRUE(r.pixels[1].empty());
    EXPECT_EQ(r.sounds[2], odd.sound);
}

// Patches a valid one-frame file: header at 0, set-up size at 10, the
// 18-byte format at 14, the frame's chunk header at 32.
Bytes OneFrame() {
    // The file is 78 bytes: 32 before the chunk, a 28-byte chunk header, then 10 sound bytes, then
    // 8 picture bytes, since a width of 4 needs no padding.
    pwtools::AniFile file;
    file.waveFormat = pwtools::PcmWaveFormat(1, 11025, 8);
    pwtools::AniFrame frame;
    frame.right = 4, frame.bottom = 2;
    frame.pixels.assign(8, 7);
    frame.sound.assign(10, 128);
    file.frames = {frame};
    return pwtools::AniFileBytes(file);
}

// Each case patches one field of OneFrame. The words at 6 and 8 multiply to the pre-roll count, so
// 300 × 300 = 90000 overflows 16 bits, while 2 × 2 = 4 asks for chunks the file lacks. In the
// chunk header, 38 and 42 bound the rectangle: 10 against a right edge of 4 inverts it, and -32768
// to 32767 is 65535 wide. Offsets 46 and 50 hold the image size and the stored size.
TEST(AniFile, SizesFromTheFileAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        void (*patch)(Bytes&);
        int status;
    };
    const Case cases[] = {
        {"valid", [](Bytes&) {}, kAniOk},
        {"header cut short", [](Bytes& b) { b.resize(9); }, kAniCannotOpen},
        {"format word 0", [](Bytes& b) { QMCByteOrder::WriteLE16(b, 0, 0); }, kAniBadFormat},
        {"format word 2", [](Bytes& b) { QMCByteOrder::WriteLE16(b, 0, 2); }, kAniBadFormat},
        {"pre-roll product past 16 bits",
         [](Bytes& b) { QMCByteOrder::WriteLE16(b, 6, 300), QMCByteOrder::WriteLE16(b, 8, 300); }, kAniReadError},
        {"pre-roll chunks missing", [](Bytes& b) { QMCByteOrder::WriteLE16(b, 6, 2), QMCByteOrder::WriteLE16(b, 8, 2); },
         kAniReadError},
        {"set-up block of 4 GB", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 10, 0xFFFFFFF0u); }, kAniReadError},
        {"set-up block of 8 bytes", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 10, 8); }, kAniReadError},
        {"format's extra bytes past the block", [](Bytes& b) { QMCByteOrder::WriteLE16(b, 14 + 16, 40); },
         kAniReadError},
        {"chunk type 2", [](Bytes& b) { QMCByteOrder::WriteLE16(b, 32, 2); }, kAniBadChunk},
        {"sound count of 4 GB", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 34, 0xFFFFFFFFu); }, kAniBadChunk},
        {"sound count past the end", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 34, 5000); }, kAniReadError},
        {"inverted rectangle", [](Bytes& b) { QMCByteOrder::WriteLE16(b, 38, 10); }, kAniBadChunk},
        {"rectangle wider than 4096",
         [](Bytes& b) { QMCByteOrder::WriteLE16(b, 38, 0x8000), QMCByteOrder::WriteLE16(b, 42, 0x7FFF); },
         kAniBadChunk},
        {"image size not the rectangle's", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 46, 0x40000000u); },
         kAniBadChunk},
        {"stored size not the image size", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 50, 0x7FFFFFFFu); },
         kAniBadChunk},
        {"picture stored in no bytes", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 50, 0); }, kAniBadChunk},
        {"stored size past the image size", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 50, 9); }, kAniBadChunk},
        {"no picture but stored bytes",
         [](Bytes& b) { QMCByteOrder::WriteLE32(b, 46, 0), QMCByteOrder::WriteLE32(b, 50, 8); }, kAniBadChunk},
        {"picture cut short", [](Bytes& b) { b.pop_back(); }, kAniReadError},
        {"more frames than the file holds", [](Bytes& b) { QMCByteOrder::WriteLE32(b, 2, 0xFFFFFFFFu); },
         kAniReadError},
    };
    for (const Case& c : cases) {
        Bytes file = OneFrame();
        // This assertion pins the layout that the patch offsets depend on.
        ASSERT_EQ(file.size(), 32u + 28 + 10 + 8);
        c.patch(file);
        EXPECT_EQ(ReadAll(file).status, c.status) << c.name;
    }
}

TEST(AniFile, FramesComposeOpaqueAndTransparent) {
    // A 3 x 2 frame stored with 4-byte rows (3 rounded to even is 4).
    const Bytes frame = {1, 255, 3, 0, 255, 5, 6, 0};
    struct Case {
        bool transparent;
        int stride;
        Bytes expected;
    };
    // With a stride of 4, equal to the stored row size, rows are copied padding included, as the 0
    // in the fourth byte shows. A stride of 5 writes only 3 bytes per row. When transparent,
    // pixels equal to 255 are skipped and keep the fill value 9.
    const Case cases[] = {
        {false, 4, {1, 255, 3, 0, 255, 5, 6, 0}},
        {false, 5, {1, 255, 3, 9, 9, 255, 5, 6, 9, 9}},
        {true, 4, {1, 9, 3, 9, 9, 5, 6, 9}},
        {true, 3, {1, 9, 3, 9, 5, 6}},
    };
    for (const Case& c : cases) {
        Bytes out(static_cast<std::size_t>(c.stride) * 2, 9);
        // The arguments are the source, width 3, height 2, the stored row size 4, the target, its
        // stride, the transparency flag and the transparent value.
        ComposeAniFrame(frame.data(), 3, 2, 4, out.data(), c.stride, c.transparent, 255);
        EXPECT_EQ(out, c.expected) << "transparent " << c.transparent << " stride " << c.stride;
    }
}

}  // namespace
}  // namespace pwtest
