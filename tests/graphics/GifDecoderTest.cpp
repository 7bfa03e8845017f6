// The GIF decoder against files made by giflib's gifbuild and ImageMagick.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/QMCByteOrder.h"
#include "graphics/QMCGifDecoder.h"
#include "tests/graphics/ImageTools.h"

using pwtest::Bytes;

namespace {

struct Decoded {
    int ok = 0;
    int status = -1;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    Bytes pixels;  // width x height, rows as stored
    QMCGifInfo info;
};

Decoded Decode(const Bytes& file) {
    Decoded d;
    QMCGifMemoryInput in(file.data(), file.size());
    QMCBufferSurfaceMaker maker;
    d.ok = DecodeGifImage(in, maker, d.status, &d.info);
    if (d.ok) {
        d.width = maker.Width();
        d.height = maker.Height();
        d.stride = maker.Stride();
        for (int y = 0; y < d.height; ++y)
            d.pixels.insert(d.pixels.end(), maker.Bits() + y * d.stride, maker.Bits() + y * d.stride + d.width);
    }
    return d;
}

const char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@$";

// A gifbuild description of a picture with `colours` entries (at most 64),
// pixel (x, y) = index(x, y).
std::string Description(int width, int height, int colours, bool interlaced, const std::string& extensions,
                        int (*index)(int, int), int images = 1) {
    // gifbuild wants a power-of-two table.
    int tableSize = 2;
    while (tableSize < colours) tableSize *= 2;
    std::ostringstream s;
    s << "screen width " << width << "\nscreen height " << height << "\nscreen colors " << tableSize
      << "\nscreen background 0\npixel aspect byte 0\n\nscreen map\n";
    for (int i = 0; i < tableSize; ++i) {
        std::uint8_t c[3];
        pwtest::IndexColour(i, c);
        s << "\trgb " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]) << " is " << kSymbols[i] << "\n";
    }
    s << "end\n\n" << extensions;
    for (int n = 0; n < images; ++n) {
        s << "image # " << n + 1 << "\nimage left 0\nimage top 0\n";
        if (interlaced) s << "image interlaced\n";
        s << "image bits " << width << " by " << height << "\n";
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) s << kSymbols[(index(x, y) + n) % colours];
            s << "\n";
        }
    }
    return s.str();
}

int Pattern(int x, int y) { return (x * 3 + y * 5 + (x * y) % 7) % 62; }

Bytes Expected(int width, int height, int colours, int (*index)(int, int)) {
    Bytes b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.push_back(static_cast<std::uint8_t>(index(x, y) % colours));
    return b;
}

Bytes Build(const pwtest::TempDir& dir, const std::string& description, const std::string& name) {
    const std::string txt = dir.File(name + ".txt");
    const std::string gif = dir.File(name + ".gif");
    pwtest::WriteText(txt, description);
    EXPECT_TRUE(pwtest::Run("gifbuild '" + txt + "' > '" + gif + "'")) << name;
    return pwtest::ReadFile(gif);
}

const std::string kExtensions =
    "comment\nmade for the decoder test\nend\n\n"
    "graphics control\n\tdisposal mode 1\n\tuser input flag off\n\tdelay 7\n\ttransparent index 3\nend\n\n"
    "extension 01\n\\000\\000\\000\\000\\010\\000\\010\\000\\010\\010\\001\\000\nplain text\nend\n\n";

TEST(GifDecoder, MatchesGifbuildIndexes) {
    PW_REQUIRE_TOOL("gifbuild");
    pwtest::TempDir dir;
    struct Case {
        const char* name;
        int width, height, colours;
        bool interlaced;
        std::string extensions;
    };
    const Case cases[] = {
        {"plain", 37, 23, 62, false, ""},
        {"two colours", 9, 5, 2, false, ""},
        {"width multiple of four", 16, 8, 16, false, ""},
        {"with extensions", 37, 23, 62, false, kExtensions},
        {"netscape loop", 11, 4, 4, false, "netscape loop 0\n\n"},
        {"interlaced", 13, 19, 30, true, ""},
    };
    Bytes plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Build(dir, Description(c.width, c.height, c.colours, c.interlaced, c.extensions, Pattern),
                                 "case");
        ASSERT_FALSE(file.empty());
        const Decoded d = Decode(file);
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.status, kGifOk);
        ASSERT_EQ(d.width, c.width);
        ASSERT_EQ(d.height, c.height);
        EXPECT_EQ(d.stride % 4, 0u);
        Bytes expect = Expected(c.width, c.height, c.colours, Pattern);
        if (c.interlaced) {
            // Rows come out in the order the file stores them.
            Bytes stream;
            for (int y : pwtest::InterlaceOrder(c.height))
                stream.insert(stream.end(), expect.begin() + y * c.width, expect.begin() + (y + 1) * c.width);
            expect = stream;
        }
        EXPECT_EQ(d.pixels, expect);
        if (std::string(c.name) == "plain") {
            plain = d.pixels;
        } else if (std::string(c.name) == "with extensions") {
            EXPECT_EQ(d.pixels, plain);
        }
    }
}

TEST(GifDecoder, SecondImageIsIgnored) {
    PW_REQUIRE_TOOL("gifbuild");
    pwtest::TempDir dir;
    const Bytes file = Build(dir, Description(10, 6, 20, false, "", Pattern, 2), "two");
    ASSERT_FALSE(file.empty());
    const Decoded d = Decode(file);
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.pixels, Expected(10, 6, 20, Pattern));
}

int Noise(int x, int y) {
    unsigned v = static_cast<unsigned>(x * 73856093u ^ y * 19349663u);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<int>((v >> 7) & 0xFF);
}

// Full 256-colour pictures from ImageMagick (87a and 89a, plain and
// interlaced, large enough to fill the 4096-entry table): the colour of each
// decoded index in the file's own table must be the colour written.
TEST(GifDecoder, MatchesImageMagickPictures) {
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    const int w = 173, h = 97;
    Bytes rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t c[3];
            pwtest::IndexColour((x / 9 + y / 5) % 3 == 0 ? Noise(x, y) : (x + y) & 0xFF, c);
            rgb.insert(rgb.end(), c, c + 3);
        }
    pwtest::WritePpm(dir.File("in.ppm"), w, h, rgb);
    struct Case {
        const char* name;
        const char* options;
        const char* output;
        const char* version;
        bool interlaced;
    };
    const Case cases[] = {
        {"89a", "", "GIF:", "GIF89a", false},
        {"87a", "", "GIF87:", "GIF87a", false},
        {"interlaced", "-interlace GIF", "GIF:", "GIF89a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.File("out.gif");
        ASSERT_TRUE(pwtest::Run(std::string("convert '") + dir.File("in.ppm") + "' " + c.options +
                                    " +dither " + c.output + "'" + out + "'"));
        const Bytes file = pwtest::ReadFile(out);
        ASSERT_GE(file.size(), 6u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 6), c.version);
        const Decoded d = Decode(file);
        ASSERT_EQ(d.ok, 1);
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        const std::vector<int> order =
            c.interlaced ? pwtest::InterlaceOrder(h) : [&] {
                std::vector<int> o(h);
                for (int y = 0; y < h; ++y) o[y] = y;
                return o;
            }();
        int wrong = 0;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                const int index = d.pixels[r * w + x];
                const std::uint8_t* colour = d.info.colours + index * 3;
                const std::uint8_t* want = rgb.data() + (order[r] * w + x) * 3;
                if (colour[0] != want[0] || colour[1] != want[1] || colour[2] != want[2]) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GifDecoder, TruncatedAndHostileFiles) {
    PW_REQUIRE_TOOL("gifbuild");
    pwtest::TempDir dir;
    const Bytes file = Build(dir, Description(37, 23, 62, false, kExtensions, Pattern), "base");
    const Bytes expect = Expected(37, 23, 62, Pattern);
    ASSERT_GT(file.size(), 100u);

    // Cut after 10 bytes: a read error and no picture.
    {
        const Decoded d = Decode(Bytes(file.begin(), file.begin() + 10));
        EXPECT_EQ(d.ok, 0);
        EXPECT_EQ(d.status, kGifReadError);
    }
    {
        Bytes notGif = file;
        notGif[1] = 'X';
        const Decoded d = Decode(notGif);
        EXPECT_EQ(d.ok, 0);
        EXPECT_EQ(d.status, kGifNotGif);
    }
    // Every shorter file: never more than the rows the data holds, each
    // decoded pixel equal to the full picture's.
    for (std::size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + n);
        const Decoded d = Decode(cut);
        if (!d.ok) continue;
        for (std::size_t i = 0; i < d.pixels.size(); ++i) {
            if (d.pixels[i] != 0) {
                ASSERT_EQ(d.pixels[i], expect[i]) << "cut at " << n;
            }
        }
    }

    // Find the image descriptor to patch its fields.
    std::size_t desc = 0;
    for (std::size_t i = 13 + 62 * 3; i + 10 < file.size(); ++i)
        if (file[i] == 0x2C && file[i + 5] == 37 && file[i + 7] == 23) {
            desc = i;
            break;
        }
    ASSERT_NE(desc, 0u);
    const std::size_t minSizeAt = desc + 10;
    for (int bad : {0, 1, 10, 12, 255}) {
        Bytes b = file;
        b[minSizeAt] = static_cast<std::uint8_t>(bad);
        EXPECT_EQ(Decode(b).ok, 0) << "minimum code size " << bad;
    }
    // A descriptor claiming fewer rows than the data holds: the extra rows
    // are dropped, not written past the picture.
    {
        Bytes b = file;
        b[desc + 7] = 5;
        const Decoded d = Decode(b);
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.height, 5);
        EXPECT_EQ(d.pixels, Bytes(expect.begin(), expect.begin() + 37 * 5));
    }
    // A narrower descriptor re-wraps the same pixels into more rows, still
    // bounded by the height.
    {
        Bytes b = file;
        b[desc + 5] = 3;
        b[desc + 7] = 2;
        const Decoded d = Decode(b);
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.pixels, Bytes(expect.begin(), expect.begin() + 6));
    }
    // Zero and oversized dimensions are refused.
    for (auto [w, h] : {std::pair{0, 23}, std::pair{37, 0}, std::pair{0xFFFF, 0xFFFF}}) {
        Bytes b = file;
        QMCByteOrder::WriteLE16(b, desc + 5, static_cast<std::uint16_t>(w));
        QMCByteOrder::WriteLE16(b, desc + 7, static_cast<std::uint16_t>(h));
        EXPECT_EQ(Decode(b).ok, 0);
    }
    // Random damage anywhere.
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        Bytes b = file;
        const int flips = 1 + rng() % 4;
        for (int f = 0; f < flips; ++f) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        Decode(b);
    }
}

// A GIF of 2 colours, one image of width x height, whose image data holds
// the given (code, bits) pairs, packed least significant bit first. With
// `complete` the data ends with its terminator and the trailer; without, the
// file stops after the codes.
Bytes HandMadeGif(int width, int height, const std::vector<std::pair<int, int>>& codes, bool complete) {
    Bytes data;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (auto [code, size] : codes) {
        buffer |= static_cast<std::uint32_t>(code) << bits;
        bits += size;
        while (bits >= 8) {
            data.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) data.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
    Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
    const auto le16 = [&f](int v) {
        f.push_back(static_cast<std::uint8_t>(v & 0xFF));
        f.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    le16(width);
    le16(height);
    f.insert(f.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // global table of 2 colours
    f.push_back(0x2C);
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    f.push_back(0);
    f.push_back(2);  // minimum code size: clear 4, end 5, first free 6
    f.push_back(static_cast<std::uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    if (complete) f.insert(f.end(), {0, 0x3B});
    return f;
}

TEST(GifDecoder, ARowLeftPartlyFilledByAReadErrorIsDropped) {
    // Six pixels of colour 1 in rows of four: the code size grows to 4 bits
    // after the third code.
    const std::vector<std::pair<int, int>> codes = {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}};
    std::vector<std::pair<int, int>> ended = codes;
    ended.emplace_back(5, 4);
    const Decoded whole = Decode(HandMadeGif(4, 2, ended, true));
    ASSERT_EQ(whole.ok, 1);
    EXPECT_EQ(whole.status, kGifOk);
    EXPECT_EQ(whole.pixels, (Bytes{1, 1, 1, 1, 1, 1, 0, 0}));  // ended by its end code: the row is written
    const Decoded cut = Decode(HandMadeGif(4, 2, codes, false));
    ASSERT_EQ(cut.ok, 1);
    EXPECT_EQ(cut.status, kGifOk);
    EXPECT_EQ(cut.pixels, (Bytes{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(GifDecoder, ACodePastTheNextFreeOneBecomesTheOldCodeAsRead) {
    // 7 comes while 6 is the next free code: it is decoded as the old code
    // and its first pixel (2 2), and 7 itself is the old code for the entry
    // that 3 then makes: entry 7 = entry 7 followed by 3, a loop. Using 7
    // afterwards ends the decoding with the whole row it had made.
    const std::vector<std::pair<int, int>> codes = {{4, 3}, {2, 3}, {7, 3}, {3, 3}, {7, 4}, {5, 4}};
    const Decoded d = Decode(HandMadeGif(4, 2, codes, true));
    ASSERT_EQ(d.ok, 1);
    EXPECT_EQ(d.pixels, (Bytes{2, 2, 2, 3, 0, 0, 0, 0}));
}

TEST(GifDecoder, HeaderReaderKeepsTheLocalTable) {
    PW_REQUIRE_TOOL("gifbuild");
    pwtest::TempDir dir;
    const Bytes file = Build(dir, Description(5, 4, 8, false, kExtensions, Pattern), "hdr");
    ASSERT_FALSE(file.empty());
    QMCGifMemoryInput in(file.data(), file.size());
    QMCGifInfo info;
    int status = -1;
    ASSERT_EQ(ReadGifHeader(in, info, status), 1);
    EXPECT_EQ(status, kGifOk);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.colourCount, 8);
    EXPECT_EQ(info.bitsPerPixel, 3);
    std::uint8_t c[3];
    pwtest::IndexColour(7, c);
    EXPECT_EQ(info.colours[21], c[0]);
    EXPECT_EQ(info.colours[22], c[1]);
    EXPECT_EQ(info.colours[23], c[2]);
    EXPECT_EQ(info.colours[24], 0);  // beyond the table: black
}

}  // namespace
