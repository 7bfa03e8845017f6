// PNG decoding against files made by ImageMagick, every colour type.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "core/QMCByteOrder.h"
#include "graphics/QMCPngDecoder.h"
#include "tests/graphics/ImageTools.h"

using pwtest::Bytes;
using BYTE = std::uint8_t;

namespace {

// status stays -1 until DecodePng has run. pixels holds one byte per pixel, rows packed without
// stride padding.
struct Decoded {
    int status = -1;
    int width = 0;
    int height = 0;
    Bytes pixels;  // width x height
};

// Decodes from memory, with the source starting at offset 0. Rows are copied without their stride
// padding; when the maker holds no bits, width, height and pixels stay empty.
Decoded Decode(const Bytes& file, const plat::PALETTEENTRY* palette) {
    Decoded d;
    QMCPngMemorySource src{file.data(), file.size(), 0};
    QMCBufferSurfaceMaker maker;
    d.status = DecodePng(&QMCPngMemorySource::Read, &src, maker, palette);
    if (maker.Bits()) {
        d.width = maker.Width();
        d.height = maker.Height();
        for (int y = 0; y < d.height; ++y)
            d.pixels.insert(d.pixels.end(), maker.Bits() + y * maker.Stride(),
                            maker.Bits() + y * maker.Stride() + d.width);
    }
    return d;
}

// Parses only the header chunks and expects kPngOk.
QMCPngHeader Header(const Bytes& file) {
    QMCPngHeader h;
    QMCPngMemorySource src{file.data(), file.size(), 0};
    EXPECT_EQ(ReadPngHeader(&QMCPngMemorySource::Read, &src, h), kPngOk);
    return h;
}

plat::PALETTEENTRY Entry(int r, int g, int b) {
    plat::PALETTEENTRY e;
    e.peRed = static_cast<BYTE>(r);
    e.peGreen = static_cast<BYTE>(g);
    e.peBlue = static_cast<BYTE>(b);
    return e;
}

// An application palette of well separated colours: a 6 x 6 x 6 cube, then
// greys, then black.
std::vector<plat::PALETTEENTRY> CubePalette() {
    // The cube's 216 entries use steps of 51 and fill 0 to 215. Entries 216 to 255 are greys 8 to
    // 47.
    std::vector<plat::PALETTEENTRY> p(256);
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b, ++i) p[i] = Entry(r * 51, g * 51, b * 51);
    for (int k = 0; i < 256; ++i, ++k) p[i] = Entry(8 + k, 8 + k, 8 + k);
    return p;
}

// Neither 61 nor 37 is a multiple of 8, so interlace passes and packed rows below 8 bits end
// part-way.
const int W = 61, H = 37;

// A varied index in the range 0 to 255; (1, 2) gives 7 + 26 + (1 ^ 2) = 36.
int Idx(int x, int y) { return (x * 7 + y * 13 + (x ^ y)) & 0xFF; }

std::string Convert(const pwtest::TempDir& dir, const std::string& in, const std::string& options,
                    const std::string& name) {
    // Runs ImageMagick's convert with both paths quoted. A failure is reported with its options,
    // and the output path is returned anyway.
    const std::string out = dir.File(name);
    EXPECT_TRUE(pwtest::Run("convert '" + in + "' " + options + " '" + out + "'")) << options;
    return out;
}

TEST(PngDecoder, PaletteImagesKeepTheirIndexes) {
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    struct Case {
        const char* name;
        int colours;
        const char* options;
        int depth;
    };
    const Case cases[] = {
        {"256 colours", 256, "PNG8:", 8},
        {"interlaced", 256, "-interlace PNG PNG8:", 8},
        {"16 colours at depth 4", 16, "-define png:bit-depth=4 -define png:color-type=3 PNG8:", 4},
        {"4 colours at depth 2", 4, "-define png:bit-depth=2 -define png:color-type=3 PNG8:", 2},
        {"2 colours at depth 1", 2, "-define png:bit-depth=1 -define png:color-type=3 PNG8:", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes rgb;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                BYTE col[3];
                // Taking the index modulo the colour count keeps it within the count. The
                // 16-colour case uses indexes 0 to 15, each with its own colour.
                pwtest::IndexColour(Idx(x, y) % c.colours, col);
                rgb.insert(rgb.end(), col, col + 3);
            }
        pwtest::WritePpm(dir.File("in.ppm"), W, H, rgb);
        // The option string ends with the output format prefix.
        const std::string opts = c.options;
        // The prefix is the last space-separated word, such as "PNG8:", or the whole string when
        // there is no space. The defines keep their trailing space, and the prefix is written
        // directly before the quoted output path.
        const std::string prefix = opts.substr(opts.rfind(' ') == std::string::npos ? 0 : opts.rfind(' ') + 1);
        const std::string defines = opts.substr(0, opts.size() - prefix.size());
        const std::string out = dir.File("out.png");
        ASSERT_TRUE(pwtest::Run("convert '" + dir.File("in.ppm") + "' " + defines + prefix + "'" + out + "'"));
        const Bytes file = pwtest::ReadFile(out);
        const QMCPngHeader h = Header(file);
        ASSERT_EQ(h.colourType, 3);
        EXPECT_EQ(h.bitDepth, c.depth);
        const Decoded d = Decode(file, nullptr);
        ASSERT_EQ(d.status, kPngOk);
        ASSERT_EQ(d.width, W);
        ASSERT_EQ(d.height, H);
        int wrong = 0;
        for (int i = 0; i < W * H; ++i) {
            const int index = d.pixels[i];
            // Indexes are checked through the file's own palette, comparing colours, so the order
            // of convert's palette does not matter.
            ASSERT_LT(index, h.paletteCount);
            const plat::PALETTEENTRY& e = h.palette[index];
            if (e.peRed != rgb[i * 3] || e.peGreen != rgb[i * 3 + 1] || e.peBlue != rgb[i * 3 + 2]) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngDecoder, GreyLevelsBecomeIndexes) {
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    struct Case {
        const char* name;
        int depth;       // of the file
        bool alpha;
        const char* options;
    };
    const Case cases[] = {
        {"grey 8", 8, false, "-define png:color-type=0 -define png:bit-depth=8"},
        {"grey 16", 16, false, "-define png:color-type=0 -define png:bit-depth=16 -depth 16"},
        {"grey 4", 4, false, "-define png:color-type=0 -define png:bit-depth=4"},
        {"grey 1", 1, false, "-define png:color-type=0 -define png:bit-depth=1"},
        {"grey and alpha", 8, true, "-alpha set -channel A -evaluate set 50% +channel -define png:color-type=4"},
        {"grey interlaced", 8, false, "-interlace PNG -define png:color-type=0 -define png:bit-depth=8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Levels that the file's depth holds exactly.
        const int levels = 1 << (c.depth > 8 ? 8 : c.depth);
        const int scale = 255 / (levels - 1);
        std::string pgm = "P5\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
        Bytes expect;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int level = Idx(x, y) % levels;
                pgm.push_back(static_cast<char>(level * scale));
                // Below 8 bits the decoder yields the level number (0 to 15 at depth 4). At 8 and
                // 16 bits it yields the 8-bit grey value.
                expect.push_back(static_cast<BYTE>(c.depth >= 8 ? level * scale : level));
            }
        pwtest::WriteText(dir.File("in.pgm"), pgm);
        const std::string out = Convert(dir, dir.File("in.pgm"), c.options, "grey.png");
        const Bytes file = pwtest::ReadFile(out);
        const QMCPngHeader h = Header(file);
        EXPECT_EQ(h.colourType, c.alpha ? 4 : 0);
        EXPECT_EQ(h.bitDepth, c.depth);
        const Decoded d = Decode(file, nullptr);
        ASSERT_EQ(d.status, kPngOk);
        EXPECT_EQ(d.pixels, expect);
    }
}

TEST(PngDecoder, TrueColourIsReducedToTheApplicationPalette) {
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    const std::vector<plat::PALETTEENTRY> palette = CubePalette();
    Bytes rgb;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Only the 216 cube colours are used, so every pixel has an exact match in the
            // application palette.
            const plat::PALETTEENTRY& e = palette[Idx(x, y) % 216];
            rgb.insert(rgb.end(), {e.peRed, e.peGreen, e.peBlue});
        }
    pwtest::WritePpm(dir.File("in.ppm"), W, H, rgb);
    struct Case {
        const char* name;
        const char* options;
        int type;
    };
    const Case cases[] = {
        {"rgb", "-define png:color-type=2 PNG24:", 2},
        {"rgb 16", "-depth 16 -define png:color-type=2 PNG48:", 2},
        {"rgba", "-alpha set -define png:color-type=6 PNG32:", 6},
        {"rgb interlaced", "-interlace PNG -define png:color-type=2 PNG24:", 2},
        {"rgb with a suggested palette", "-define png:color-type=2 PNG24:", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.File("rgb.png");
        ASSERT_TRUE(pwtest::Run("convert '" + dir.File("in.ppm") + "' " + c.options + "'" + out + "'"));
        Bytes file = pwtest::ReadFile(out);
        if (std::string(c.name) == "rgb with a suggested palette") {
            // A palette chunk in a true-colour file does not make its rows
            // palette indexes: they are still reduced to the application palette.
            Bytes plte = {0, 0, 0, 12, 'P', 'L', 'T', 'E', 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 0, 0, 0, 0};
            // The chunk's length field is 12, four entries of 3 bytes, which the header check
            // confirms. Its CRC covers the 16 bytes of type and data and is stored at offset 20.
            const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, plte.data() + 4, 16));
            QMCByteOrder::WriteBE32(plte, 20, crc);
            // 33 = the 8-byte signature plus the 25-byte IHDR chunk (length 4, type 4, data 13,
            // CRC 4).
            file.insert(file.begin() + 33, plte.begin(), plte.end());  // after the signature and IHDR
            ASSERT_EQ(Header(file).paletteCount, 4);
        }
        EXPECT_EQ(Header(file).colourType, c.type);
        const Decoded d = Decode(file, palette.data());
        ASSERT_EQ(d.status, kPngOk);
        ASSERT_EQ(d.width, W);
        int wrong = 0;
        for (int i = 0; i < W * H; ++i) {
            // Each decoded byte is an index into the application palette, and that entry's colour
            // must equal the source pixel.
            const plat::PALETTEENTRY& e = palette[d.pixels[i]];
            if (e.peRed != rgb[i * 3] || e.peGreen != rgb[i * 3 + 1] || e.peBlue != rgb[i * 3 + 2]) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Rewrites a chunk's CRC after its data were changed.
void FixCrc(Bytes& file, std::size_t chunkStart) {
    // The CRC covers the type and data, len + 4 bytes from chunkStart + 4, and is stored after the
    // data. For IHDR at 8 with length 13, the CRC spans 17 bytes from 12 and is written at 29.
    const std::uint32_t len = QMCByteOrder::ReadBE32(file, chunkStart);
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, file.data() + chunkStart + 4, len + 4));
    const std::size_t at = chunkStart + 8 + len;
    QMCByteOrder::WriteBE32(file, at, crc);
}

// The largest single block allocated while `body` runs, seen through the
// sanitizers' allocation hooks; -1 in a build without them. The name is the
// sanitizer runtime's own entry point.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
// Allocations are recorded only while this is true, so only allocations made during body count.
std::atomic<bool> g_Watching{false};
std::atomic<std::size_t> g_Largest{0};
void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_Watching) return;
    // compare_exchange_weak reloads `seen` when it fails. The loop ends once the stored maximum is
    // at least size.
    std::size_t seen = g_Largest;
    while (size > seen && !g_Largest.compare_exchange_weak(seen, size)) {
    }
}
// The hook install call takes a free hook as well; nothing needs to happen on free.
void OnFree(const volatile void*) {}

template <class F>
long long LargestAllocation(F body) {
    // The runtime entry point is a weak symbol and is null when no sanitizer is linked. Because
    // hooked is static, the hooks are installed once, on the first call, and a nonzero answer
    // counts as installed.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                               __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    if (!hooked) {
        body();
        return -1;
    }
    // The maximum is reset before each body so earlier runs do not count.
    g_Largest = 0;
    g_Watching = true;
    body();
    g_Watching = false;
    return static_cast<long long>(g_Largest);
}

// A chunk of the type and data, with its length and CRC.
Bytes Chunk(const char* type, const Bytes& data) {
    // Writes the big-endian length, the type and the data, then four zero bytes that FixCrc fills
    // with the CRC.
    Bytes c;
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    QMCByteOrder::AppendBE32(c, n);
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    c.insert(c.end(), 4, 0);
    FixCrc(c, 0);
    return c;
}

TEST(PngDecoder, ChunksThatDeclareHugeSizesAreNotAllocated) {
    // 251-byte files whose text chunk declares 1.8 GB (the fuzz seeds).
    for (const char* seed : {"text_declares_1800mb.png", "ztxt_declares_1800mb.png", "itxt_declares_1800mb.png"}) {
        SCOPED_TRACE(seed);
        const Bytes file = pwtest::ReadFile(std::string(PW_SOURCE_DIR) + "/fuzz/corpus/png/" + seed);
        // Each seed must be refused, with no block of 4 MB (4 << 20) or more. Without sanitizer
        // hooks the measurement is -1, which passes the size check.
        ASSERT_EQ(file.size(), 251u);
        int status = kPngOk;
        const long long largest = LargestAllocation([&] { status = Decode(file, nullptr).status; });
        EXPECT_NE(status, kPngOk);
        EXPECT_LT(largest, 4 << 20);
    }

    // A good picture carrying a real 3 MB text chunk and a compressed text
    // that inflates to 16 MB decode as without them, in small blocks.
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    Bytes rgb;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            BYTE col[3];
            pwtest::IndexColour(Idx(x, y), col);
            rgb.insert(rgb.end(), col, col + 3);
        }
    pwtest::WritePpm(dir.File("in.ppm"), W, H, rgb);
    ASSERT_TRUE(pwtest::Run("convert '" + dir.File("in.ppm") + "' PNG8:'" + dir.File("plain.png") + "'"));
    const Bytes plain = pwtest::ReadFile(dir.File("plain.png"));
    const Decoded expected = Decode(plain, nullptr);
    ASSERT_EQ(expected.status, kPngOk);
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    // The tEXt payload is the keyword "Comment", a NUL, then 'x' up to 3 MB (3 << 20).
    text.resize(3 << 20, 'x');
    // zTXt data: keyword, NUL, compression method 0, then a zlib stream of 16 MB of zeros packed
    // at level 9.
    Bytes bomb = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    {
        const Bytes zeros(16 << 20, 0);
        uLongf n = compressBound(zeros.size());
        Bytes packed(n);
        ASSERT_EQ(compress2(packed.data(), &n, zeros.data(), zeros.size(), 9), Z_OK);
        bomb.insert(bomb.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // The two text chunks go straight after IHDR (byte 33), ahead of the rest of the plain file.
    // The result must match the plain decode with no block of 1 MB or more.
    Bytes file(plain.begin(), plain.begin() + 33);  // signature and header
    for (const Bytes& c : {Chunk("tEXt", text), Chunk("zTXt", bomb)}) file.insert(file.end(), c.begin(), c.end());
    file.insert(file.end(), plain.begin() + 33, plain.end());
    Decoded d;
    const long long largest = LargestAllocation([&] { d = Decode(file, nullptr); });
    EXPECT_EQ(d.status, kPngOk);
    EXPECT_EQ(d.pixels, expected.pixels);
    EXPECT_LT(largest, 1 << 20);
}

TEST(PngDecoder, TruncatedAndHostileFilesAreRefused) {
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    const std::vector<plat::PALETTEENTRY> palette = CubePalette();
    Bytes rgb;
    for (int i = 0; i < W * H; ++i) rgb.insert(rgb.end(), {BYTE(i), BYTE(i * 3), BYTE(i * 7)});
    pwtest::WritePpm(dir.File("in.ppm"), W, H, rgb);
    for (const char* format : {"PNG8:", "PNG24:", "PNG32:"}) {
        SCOPED_TRACE(format);
        const std::string out = dir.File("h.png");
        ASSERT_TRUE(pwtest::Run("convert '" + dir.File("in.ppm") + "' " + format + "'" + out + "'"));
        const Bytes file = pwtest::ReadFile(out);
        ASSERT_EQ(Decode(file, palette.data()).status, kPngOk);
        // Every cut shorter than 60 bytes is tried, then every 211 bytes. Each one must fail and
        // leave no pixels.
        for (std::size_t n = 0; n < file.size(); n += (n < 60 ? 1 : 211)) {
            const Decoded d = Decode(Bytes(file.begin(), file.begin() + n), palette.data());
            EXPECT_NE(d.status, kPngOk) << "cut at " << n;
            EXPECT_TRUE(d.pixels.empty());
        }
        // The fixed seed makes the corrupted bytes the same on every run. The offset skips the
        // 8-byte signature, and the decode results are not checked.
        std::mt19937 rng(5);
        const int rounds = std::string(format) == "PNG8:" ? 200 : 40;
        for (int i = 0; i < rounds; ++i) {
            Bytes b = file;
            b[8 + rng() % (b.size() - 8)] = static_cast<BYTE>(rng());
            Decode(b, palette.data());
        }
        // Oversized dimensions in a header with a valid CRC.
        for (std::uint32_t side : {0u, 100000u, 5000u}) {
            Bytes b = file;
            // Width sits at 16 and height at 20: the 8-byte signature, then IHDR's length (4) and
            // type (4).
            QMCByteOrder::WriteBE32(b, 16, side);  // IHDR width
            QMCByteOrder::WriteBE32(b, 20, side);  // IHDR height
            // The CRC is recomputed so that the refusal comes from the sizes 0, 100000 and 5000,
            // not from a bad checksum.
            FixCrc(b, 8);
            EXPECT_NE(Decode(b, palette.data()).status, kPngOk) << side;
        }
    }
    // Four bytes without the PNG signature must be refused.
    EXPECT_NE(Decode(Bytes{'G', 'I', 'F', '8'}, palette.data()).status, kPngOk);
}

}  // namespace
