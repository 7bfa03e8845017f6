// Pictures from DIB, GIF and PNG files and the packed library, checked
// against files made by ImageMagick; hostile DIB files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/QMCByteOrder.h"
#include "core/QMCErrorReport.h"
#include "core/QMCLibrary.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCGifLoader.h"
#include "graphics/QMCPngLoader.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/graphics/ImageTools.h"
#include "tests/support/DibRows.h"

using pwtest::Bytes;
using namespace plat;
using namespace QMCByteOrder;

namespace {

// A packed bottom-up 5 x 3 picture of 8 bits (zeroed colour table) whose
// pixel at (x, y), top row first, is base + y * 10 + x.
Bytes PackedFiveByThree(int base) {
    Bytes packed(40 + 4 * 256 + 8 * 3, 0);
    WriteLE32(packed, 0, 40);
    WriteLE32(packed, 4, 5);
    WriteLE32(packed, 8, 3);
    WriteLE16(packed, 12, 1);
    WriteLE16(packed, 14, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) packed[40 + 1024 + y * 8 + x] = static_cast<BYTE>(base + (2 - y) * 10 + x);
    return packed;
}

// The picture's rows, top row first, width bytes each.
Bytes Pixels(const QMCDibSection& bitmap) { return pwtest::DibRows(bitmap); }

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i) {
            BYTE c[3];
            pwtest::IndexColour(i, c);
            lp->palPalEntry[i].peRed = c[0];
            lp->palPalEntry[i].peGreen = c[1];
            lp->palPalEntry[i].peBlue = c[2];
        }
        palette = CreatePalette(lp);
        gfx::SetDefaultAppPalette(palette);
        SetStartedFlag(1);  // reports are formatted (and recorded) only once started
    }
    void TearDown() override {
        SetStartedFlag(0);
        gfx::SetDefaultAppPalette(nullptr);
        DeleteObject(palette);
    }

    // A picture of `colours` distinct colours as a PPM, and its colours.
    std::string WritePicture(int w, int h, int colours) {
        rgb.clear();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE c[3];
                pwtest::IndexColour(((x / 3) * 7 + y * 11 + (x * y) % 5) % colours, c);
                rgb.insert(rgb.end(), c, c + 3);
            }
        const std::string path = dir.File("in.ppm");
        pwtest::WritePpm(path, w, h, rgb);
        return path;
    }

    // Every pixel's index, looked up in the file's own colour table, must be
    // the colour written.
    int WrongPixels(const Bytes& pixels, const Bytes& bmp) {
        const std::size_t table = 14 + ReadLE32(bmp, 14);
        int wrong = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::size_t e = table + pixels[i] * 4;
            if (bmp[e + 2] != rgb[i * 3] || bmp[e + 1] != rgb[i * 3 + 1] || bmp[e] != rgb[i * 3 + 2]) ++wrong;
        }
        return wrong;
    }

    pwtest::TempDir dir;
    HPALETTE palette = nullptr;
    Bytes rgb;
};

TEST_F(Pictures, FilesAreKnownByTheirFirstBytes) {
    const BYTE png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    struct Case {
        Bytes bytes;
        int kind;
    };
    const Case cases[] = {
        {{'B', 'M', 0, 0, 0, 0, 0, 0}, kImageDib},
        {{'B', 'M', 'x', 'y', 'z', 1, 2, 3, 4}, kImageDib},
        {{'G', 'I', 'F', '8', '7', 'a', 0, 0}, kImageGif},
        {{'G', 'I', 'F', 'z', 'z', 'z', 0, 0}, kImageGif},
        {Bytes(png, png + 8), kImagePng},
        {{'B', 'M', 0, 0, 0, 0, 0}, kImageUnknown},  // fewer than 8 bytes
        {{'b', 'm', 0, 0, 0, 0, 0, 0}, kImageUnknown},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, kImageUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageKindOfBytes(c.bytes.data(), c.bytes.size()), c.kind);
        const std::string path = dir.File("sniff.bin");
        pwtest::WriteFile(path, c.bytes);
        HFILE file = HFILE_ERROR;
        EXPECT_EQ(ImageFileKind(path.c_str(), file), c.kind);
        ASSERT_NE(file, HFILE_ERROR);
        _lclose(file);
    }
}

TEST_F(Pictures, BmpFilesMatchImageMagick) {
    PW_REQUIRE_TOOL("convert");
    struct Case {
        const char* name;
        const char* options;
        std::uint32_t compression;
    };
    const Case cases[] = {
        {"uncompressed", "-type Palette -compress None", BI_RGB},
        {"RLE8", "-type Palette -compress RLE", BI_RLE8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int checked = 0;
        for (auto [w, h] : {std::pair{37, 23}, std::pair{64, 5}, std::pair{1, 1}, std::pair{301, 17}}) {
            const std::string in = WritePicture(w, h, w * h > 200 ? 200 : w * h);
            const std::string out = dir.File("out.bmp");
            ASSERT_TRUE(pwtest::Run("convert '" + in + "' " + c.options + " BMP3:'" + out + "'"));
            const Bytes file = pwtest::ReadFile(out);
            ASSERT_GT(file.size(), 54u);
            if (ReadLE16(file, 28) != 8) continue;  // ImageMagick chose another depth for tiny pictures
            EXPECT_EQ(ReadLE32(file, 30), c.compression);
            QMCDibSection bitmap = LoadImageFile(out.c_str());
            ASSERT_FALSE(bitmap.IsNull()) << w << "x" << h;
            EXPECT_EQ(BitmapWidth(bitmap), w);
            EXPECT_EQ(BitmapHeight(bitmap), h);
            const Bytes pixels = Pixels(bitmap);
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
            EXPECT_EQ(WrongPixels(pixels, file), 0) << w << "x" << h;
            bitmap.Delete();
            ++checked;
        }
        EXPECT_GE(checked, 3);
    }
}

TEST_F(Pictures, TopDownDibsStayUprightAndChecksAreReported) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(29, 13, 180);
    const std::string out = dir.File("u.bmp");
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' -type Palette -compress None BMP3:'" + out + "'"));
    const Bytes file = pwtest::ReadFile(out);
    ASSERT_EQ(ReadLE16(file, 28), 8u);
    // The same picture stored top row first.
    Bytes topDown = file;
    const std::size_t bits = ReadLE32(file, 10);
    const int stride = (29 + 3) & ~3;
    for (int y = 0; y < 13; ++y)
        std::memcpy(topDown.data() + bits + y * stride, file.data() + bits + (12 - y) * stride, stride);
    WriteLE32(topDown, 22, static_cast<std::uint32_t>(-13));
    const std::string tdPath = dir.File("td.bmp");
    pwtest::WriteFile(tdPath, topDown);
    QMCDibSection a = LoadImageFile(out.c_str());
    QMCDibSection b = LoadImageFile(tdPath.c_str());
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_EQ(WrongPixels(Pixels(b), file), 0);
    a.Delete();
    b.Delete();

    // The checking loader: 8 bits uncompressed is made (message 1036 with
    // UncompressedDibs off); other depths and a zero image size are refused.
    auto block = [&](const Bytes& f) {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, f.size() - 14);
        std::memcpy(GlobalLock(g), f.data() + 14, f.size() - 14);
        GlobalUnlock(g);
        return g;
    };
    HGLOBAL g = block(file);
    QMCDibSection c = LoadCheckedDib(g, palette, "u.bmp");
    EXPECT_FALSE(c.IsNull());
    EXPECT_EQ(GetLastReportedId(), 1036);
    c.Delete();
    GlobalFree(g);
    Bytes zero = file;
    WriteLE32(zero, 34, 0);
    g = block(zero);
    EXPECT_TRUE(LoadCheckedDib(g, palette, "z.bmp").IsNull());
    EXPECT_EQ(GetLastReportedId(), 1091);
    GlobalFree(g);
    const std::string in4 = WritePicture(20, 10, 12);
    ASSERT_TRUE(pwtest::Run("convert '" + in4 + "' -type Palette -compress None BMP3:'" + dir.File("4.bmp") + "'"));
    const Bytes four = pwtest::ReadFile(dir.File("4.bmp"));
    if (ReadLE16(four, 28) != 8) {
        g = block(four);
        EXPECT_TRUE(LoadCheckedDib(g, palette, "4.bmp").IsNull());
        EXPECT_EQ(GetLastReportedId(), 1035);
        // Without the check the depth still refuses: one byte per pixel only.
        EXPECT_TRUE(DibHandleToBitmap(g, palette).IsNull());
        GlobalFree(g);
    }
}

TEST_F(Pictures, GifAndPngFilesLoadThroughTheSameEntry) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(33, 21, 150);
    for (const char* format : {"GIF:", "PNG8:"}) {
        SCOPED_TRACE(format);
        const std::string out = dir.File("pic.img");  // the extension does not matter
        ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither " + format + "'" + out + "'"));
        QMCDibSection bitmap = LoadImageFile(out.c_str());
        ASSERT_FALSE(bitmap.IsNull());
        EXPECT_EQ(BitmapWidth(bitmap), 33);
        EXPECT_EQ(BitmapHeight(bitmap), 21);
        EXPECT_TRUE(bitmap.IsTopDown());
        bitmap.Delete();
    }
    // The GIF's palette comes from its colour table.
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither GIF:'" + dir.File("p.gif") + "'"));
    HPALETTE gifPalette = LoadGifPalette(dir.File("p.gif").c_str());
    ASSERT_NE(gifPalette, nullptr);
    PALETTEENTRY e[256];
    EXPECT_EQ(GetPaletteEntries(gifPalette, 0, 256, e), 256u);
    DeleteObject(gifPalette);
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither PNG8:'" + dir.File("p.png") + "'"));
    HPALETTE pngPalette = LoadPngPalette(dir.File("p.png").c_str());
    ASSERT_NE(pngPalette, nullptr);
    DeleteObject(pngPalette);
}

TEST_F(Pictures, CopyDibRectCropsAndKeepsPicturesUpright) {
    // A 4 x 3 bottom-up source and a 6 x 4 top-down destination.
    BITMAPINFOHEADER sh{};
    sh.biWidth = 4;
    sh.biHeight = 3;
    BITMAPINFOHEADER dh{};
    dh.biWidth = 6;
    dh.biHeight = -4;
    // Image rows 0..2 are 10.., 20.., 30..; stored bottom row first.
    Bytes src = {30, 31, 32, 33, 20, 21, 22, 23, 10, 11, 12, 13};
    Bytes dst(8 * 4, 0);
    EXPECT_EQ(CopyDibRect(dst.data(), &dh, RECT{1, 1, 5, 4}, src.data(), &sh, RECT{0, 0, 4, 3}), 1);
    EXPECT_EQ(Bytes(dst.begin() + 8, dst.begin() + 14), (Bytes{0, 10, 11, 12, 13, 0}));
    EXPECT_EQ(Bytes(dst.begin() + 24, dst.begin() + 30), (Bytes{0, 30, 31, 32, 33, 0}));
    // A negative destination origin crops the source's left and top.
    Bytes cropped(8 * 4, 0);
    CopyDibRect(cropped.data(), &dh, RECT{-1, -1, 3, 2}, src.data(), &sh, RECT{0, 0, 4, 3});
    EXPECT_EQ(Bytes(cropped.begin(), cropped.begin() + 4), (Bytes{21, 22, 23, 0}));
    EXPECT_EQ(Bytes(cropped.begin() + 8, cropped.begin() + 12), (Bytes{31, 32, 33, 0}));
    // Rectangles reaching past either picture are cut to it.
    Bytes cut(8 * 4, 0);
    EXPECT_EQ(CopyDibRect(cut.data(), &dh, RECT{4, 2, 40, 40}, src.data(), &sh, RECT{2, 1, 90, 90}), 1);
    EXPECT_EQ(Bytes(cut.begin() + 16, cut.begin() + 24), (Bytes{0, 0, 0, 0, 22, 23, 0, 0}));
    EXPECT_EQ(Bytes(cut.begin() + 24, cut.begin() + 32), (Bytes{0, 0, 0, 0, 32, 33, 0, 0}));
    EXPECT_EQ(CopyDibRect(nullptr, &dh, RECT{0, 0, 1, 1}, src.data(), &sh, RECT{0, 0, 1, 1}), 0);
    EXPECT_EQ(CopyDibRect(cut.data(), &dh, RECT{3, 3, 3, 9}, src.data(), &sh, RECT{0, 0, 4, 3}), 1);
}

TEST_F(Pictures, HostileDibFilesAreRefused) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(40, 30, 200);
    for (const char* options : {"-type Palette -compress None", "-type Palette -compress RLE"}) {
        SCOPED_TRACE(options);
        ASSERT_TRUE(pwtest::Run("convert '" + in + "' " + options + " BMP3:'" + dir.File("h.bmp") + "'"));
        const Bytes file = pwtest::ReadFile(dir.File("h.bmp"));
        ASSERT_EQ(ReadLE16(file, 28), 8u);
        const std::string path = dir.File("hostile.bmp");
        auto load = [&](const Bytes& b) {
            pwtest::WriteFile(path, b);
            QMCDibSection bitmap = LoadImageFile(path.c_str());
            const bool ok = !bitmap.IsNull();
            bitmap.Delete();
            return ok;
        };
        // Header fields that lie.
        struct Field {
            std::size_t at;
            std::uint32_t value;
            int bytes = 4;
        };
        const Field fields[] = {
            {14, 0xFFFFFF},      // header size past the file
            {14, 12},            // header too small
            {18, 100000},        // width
            {18, 0x80000000u},   // negative width
            {22, 5000},          // height past the data
            {22, 0},             // no rows
            {28, 4, 2},          // 4 bits per pixel
            {28, 24, 2},
            {28, 7, 2},
            {28, 0, 2},
            {26, 3, 2},          // planes
            {30, 2},             // RLE4
            {30, 9},             // unknown compression
            {46, 100000},        // colours used
        };
        const bool rle = ReadLE32(file, 30) == BI_RLE8;
        for (const Field& f : fields) {
            // Compressed data that ends early is a picture with blank rows.
            if (rle && f.at == 22 && f.value == 5000) continue;
            Bytes b = file;
            if (f.bytes == 2) {
                WriteLE16(b, f.at, static_cast<std::uint16_t>(f.value));
            } else {
                WriteLE32(b, f.at, f.value);
            }
            EXPECT_FALSE(load(b)) << "field at " << f.at << " = " << f.value;
        }
        // Cut anywhere: refused or loaded, never outside the data.
        for (std::size_t n = 0; n < file.size(); n += (n < 60 ? 3 : 157)) load(Bytes(file.begin(), file.begin() + n));
        // Damaged pixel data (RLE8 items above all).
        std::mt19937 rng(3);
        for (int i = 0; i < 60; ++i) {
            Bytes b = file;
            const std::size_t bits = ReadLE32(file, 10);
            for (int k = 0; k < 6; ++k) b[bits + rng() % (b.size() - bits)] = static_cast<BYTE>(rng());
            load(b);
        }
    }
    // Not a DIB at all: 1003 from the reader.
    pwtest::WriteFile(dir.File("short.bmp"), Bytes{'B', 'M', 1, 2, 3, 4, 5, 6});
    HFILE file = HFILE_ERROR;
    ASSERT_EQ(ImageFileKind(dir.File("short.bmp").c_str(), file), kImageDib);
    int status = 0;
    EXPECT_EQ(ReadDibFile(file, "short.bmp", status), nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(GetLastReportedId(), 1003);
    _lclose(file);
}

// A packed library holding the given entries.
Bytes MakeLibrary(const std::vector<std::pair<std::string, Bytes>>& entries) {
    Bytes lib;
    std::vector<std::uint32_t> offsets;
    for (const auto& e : entries) {
        offsets.push_back(static_cast<std::uint32_t>(lib.size()));
        lib.insert(lib.end(), e.second.begin(), e.second.end());
    }
    auto be32 = [&](std::uint32_t v) { AppendBE32(lib, v); };
    const std::uint32_t index = static_cast<std::uint32_t>(lib.size());
    be32(static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].first;
        AppendBE16(lib, static_cast<std::uint16_t>(name.size()));
        lib.insert(lib.end(), name.begin(), name.end());
        be32(0);
        be32(0);
        be32(static_cast<std::uint32_t>(entries[i].second.size()));
        be32(offsets[i]);
    }
    be32(index);
    return lib;
}

QMCLibrary* g_Library = nullptr;
QMCLibrary* TestLibrary() { return g_Library; }

TEST_F(Pictures, LibraryEntriesByKind) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(17, 9, 100);
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' -type Palette -compress RLE BMP3:'" + dir.File("a.bmp") + "'"));
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither GIF:'" + dir.File("b.gif") + "'"));
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither PNG8:'" + dir.File("c.png") + "'"));
    const Bytes bmp = pwtest::ReadFile(dir.File("a.bmp"));
    const Bytes lib = MakeLibrary({{"A.BMP", bmp},
                                   {"B.GIF", pwtest::ReadFile(dir.File("b.gif"))},
                                   {"C.PNG", pwtest::ReadFile(dir.File("c.png"))}});
    const std::string libPath = dir.File("pics.lib");
    pwtest::WriteFile(libPath, lib);
    QMCLibrary library(libPath.c_str());
    ASSERT_EQ(library.GetEntryCount(), 3);
    g_Library = &library;
    QMCLibrary::SetResourceFileAccessor(&TestLibrary);

    QMCDibSection a = LoadBitmapByName("a.bmp");
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(WrongPixels(Pixels(a), bmp), 0);
    QMCDibSection b = LoadBitmapByName("b.gif");
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(BitmapWidth(b), 17);
    EXPECT_TRUE(LoadBitmapByName("c.png").IsNull());  // PNG entries are not pictures here
    EXPECT_TRUE(LoadBitmapByName("missing.bmp").IsNull());
    EXPECT_EQ(library.GetOpenStreamCount(), 0);  // every stream closed
    a.Delete();
    b.Delete();
    QMCLibrary::SetResourceFileAccessor(nullptr);
    g_Library = nullptr;
}

// A picture's own colour table is not used: ImageMagick's table of its own
// colours is named on the graphics channel; one that is the palette is not.
TEST_F(Pictures, AnOwnColourTableIsNamedOnTheGraphicsChannel) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(20, 10, 40);
    const std::string own = dir.File("own.bmp");
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' -type Palette -compress RLE BMP3:'" + own + "'"));
    Bytes file = pwtest::ReadFile(own);
    ASSERT_EQ(ReadLE16(file, 28), 8u);
    const std::uint32_t used = ReadLE32(file, 46) == 0 ? 256 : ReadLE32(file, 46);
    {
        plat::debug::Capture debug({plat::debug::Channel::Graphics});
        QMCDibSection bitmap = LoadImageFile(own.c_str());
        ASSERT_FALSE(bitmap.IsNull());
        EXPECT_TRUE(debug.Contains("own.bmp: ")) << ::testing::PrintToString(debug.Lines());
        EXPECT_TRUE(debug.Contains("of the " + std::to_string(used) + " colours of its own table are not the palette's"));
        bitmap.Delete();
    }
    // The same pixels with the palette's colours in the table: nothing said.
    const std::size_t table = 14 + ReadLE32(file, 14);
    for (std::uint32_t i = 0; i < used; ++i) {
        BYTE c[3];
        pwtest::IndexColour(static_cast<int>(i), c);
        file[table + i * 4] = c[2];
        file[table + i * 4 + 1] = c[1];
        file[table + i * 4 + 2] = c[0];
    }
    const std::string mapped = dir.File("mapped.bmp");
    pwtest::WriteFile(mapped, file);
    plat::debug::Capture debug({plat::debug::Channel::Graphics});
    QMCDibSection bitmap = LoadImageFile(mapped.c_str());
    ASSERT_FALSE(bitmap.IsNull());
    EXPECT_TRUE(debug.Lines().empty()) << ::testing::PrintToString(debug.Lines());
    bitmap.Delete();
}

TEST_F(Pictures, Rle8PicturesDecodeWhateverTheirHeaderSaysTheirSizeIs) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(37, 23, 200);
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' -type Palette -compress RLE BMP3:'" + dir.File("r.bmp") + "'"));
    const Bytes file = pwtest::ReadFile(dir.File("r.bmp"));
    ASSERT_EQ(ReadLE16(file, 28), 8u);
    ASSERT_EQ(ReadLE32(file, 30), BI_RLE8);
    const std::uint32_t data = static_cast<std::uint32_t>(file.size() - ReadLE32(file, 10));
    {
        // ImageMagick's rows all end, the last one too, before its end of
        // bitmap: the picture is whole and nothing is said about it.
        plat::debug::Capture debug({plat::debug::Channel::Graphics});
        QMCDibSection whole = LoadImageFile(dir.File("r.bmp").c_str());
        ASSERT_FALSE(whole.IsNull());
        EXPECT_EQ(WrongPixels(Pixels(whole), file), 0);
        EXPECT_FALSE(debug.Contains("RLE8")) << debug.Lines().front();
        whole.Delete();
    }
    // Writers leave the image size 0 or get it wrong: the decode is bounded
    // by the picture and by the bytes the file has, never by that field.
    for (std::uint32_t declared : {0u, 2u, 10u, data / 2, data - 1, data + 4000, 0xFFFFFFFFu}) {
        SCOPED_TRACE(declared);
        Bytes b = file;
        WriteLE32(b, 34, declared);
        pwtest::WriteFile(dir.File("sized.bmp"), b);
        QMCDibSection bitmap = LoadImageFile(dir.File("sized.bmp").c_str());
        ASSERT_FALSE(bitmap.IsNull());
        EXPECT_EQ(WrongPixels(Pixels(bitmap), file), 0);
        bitmap.Delete();
    }
    // A file cut in its data keeps the rows it has; the others stay blank.
    Bytes cut(file.begin(), file.begin() + ReadLE32(file, 10) + data / 2);
    pwtest::WriteFile(dir.File("cut.bmp"), cut);
    plat::debug::Capture debug({plat::debug::Channel::Graphics});
    QMCDibSection half = LoadImageFile(dir.File("cut.bmp").c_str());
    EXPECT_TRUE(debug.Contains("RLE8 data of a 37x23 picture ran out"));
    ASSERT_FALSE(half.IsNull());
    const Bytes pixels = Pixels(half);
    EXPECT_GT(WrongPixels(pixels, file), 0);
    EXPECT_LT(WrongPixels(pixels, file), 37 * 23);
    half.Delete();
}

TEST_F(Pictures, PicturesOfOtherDepthsAreRefusedWithTheBadPictureMessage) {
    PW_REQUIRE_TOOL("convert");
    // ImageMagick writes few-colour pictures with fewer bits per pixel.
    struct Case {
        int colours;
        std::uint32_t depth;
    };
    for (const Case c : {Case{12, 4}, Case{2, 1}}) {
        SCOPED_TRACE(c.depth);
        const std::string in = WritePicture(20, 10, c.colours);
        const std::string out = dir.File("few.bmp");
        ASSERT_TRUE(pwtest::Run("convert '" + in + "' -type Palette BMP3:'" + out + "'"));
        const Bytes file = pwtest::ReadFile(out);
        ASSERT_EQ(ReadLE16(file, 28), c.depth);
        OhNoItsAnError(1002);  // any other message first
        plat::ClearMessageBoxLog();
        EXPECT_TRUE(LoadImageFile(out.c_str()).IsNull());
        EXPECT_EQ(GetLastReportedId(), 1035);
        EXPECT_NE(std::string(GetLastReportedText()).find("few.bmp"), std::string::npos) << GetLastReportedText();
        // The file is then named in a box as a picture that could not be made.
        ASSERT_FALSE(plat::GetMessageBoxLog().empty());
        const std::string box = plat::GetMessageBoxLog().back().text;
        EXPECT_EQ(box.rfind("[1094]: Unable to load a bitmap from file", 0), 0u) << box;
        EXPECT_NE(box.find("few.bmp"), std::string::npos) << box;
        // The same from the packed library.
        const std::string libPath = dir.File("few.lib");
        pwtest::WriteFile(libPath, MakeLibrary({{"FEW.BMP", file}}));
        QMCLibrary library(libPath.c_str());
        g_Library = &library;
        QMCLibrary::SetResourceFileAccessor(&TestLibrary);
        OhNoItsAnError(1002);  // any other message first
        EXPECT_TRUE(LoadBitmapByName("few.bmp").IsNull());
        EXPECT_EQ(GetLastReportedId(), 1035);
        QMCLibrary::SetResourceFileAccessor(nullptr);
        g_Library = nullptr;
    }
}

}  // namespace

#include "core/QMCGeometry.h"
#include "graphics/QMCCanvas.h"

namespace {

TEST_F(Pictures, BitmapResourcesAndDrawingAtAPoint) {
    // The application palette's resource is a 1 x 1 picture.
    QMCDibSection one = LoadBitmapResource(1907, 1);
    ASSERT_FALSE(one.IsNull());
    EXPECT_EQ(BitmapWidth(one), 1);
    EXPECT_EQ(BitmapHeight(one), 1);
    one.Delete();
    EXPECT_TRUE(LoadBitmapResource(4242).IsNull());
    EXPECT_EQ(GetLastReportedId(), 1045);
    EXPECT_TRUE(LoadBitmapResourceByName("NO SUCH PICTURE", 1).IsNull());
    QMCWaveResource wave("NO SUCH SOUND");
    EXPECT_EQ(wave.m_IsLoaded, 0);

    // A 5 x 3 picture drawn at (4, 2) of a 20 x 10 canvas.
    const Bytes packed = PackedFiveByThree(100);
    QMCDibSection picture = MakeDibSection(packed.data(), packed.size(), palette);
    ASSERT_FALSE(picture.IsNull());
    GetDCPool().Create(4);
    {
        QMCOffscreenCanvas target(20, 10, 0, 0, 1);
        ASSERT_TRUE(target.HasBitmap());
        EXPECT_EQ(BlitDibAt(&target, picture, QMCPoint(4, 2), palette, 0), 1);
        const Bytes pixels = Pixels(target.GetBitmap());
        ASSERT_EQ(pixels.size(), 200u);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 4 && x < 9 && y >= 2 && y < 5;
                EXPECT_EQ(pixels[y * 20 + x], inside ? 100 + (y - 2) * 10 + (x - 4) : 0) << x << "," << y;
            }
        EXPECT_EQ(BlitDibAt(&target, QMCDibSection(), QMCPoint(0, 0), palette, 0), 0);
        EXPECT_EQ(BlitDibAt(nullptr, picture, QMCPoint(0, 0), palette, 0), 0);
    }
    EXPECT_EQ(GetDCPool().InUse(), 0);
    picture.Delete();
}

}  // namespace

namespace {

TEST_F(Pictures, GifAndPngLoadersReportTheirStatus) {
    PW_REQUIRE_TOOL("convert");
    const std::string in = WritePicture(19, 11, 90);
    const std::string gif = dir.File("s.gif");
    const std::string png = dir.File("s.png");
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither GIF:'" + gif + "'"));
    ASSERT_TRUE(pwtest::Run("convert '" + in + "' +dither PNG8:'" + png + "'"));
    // GIF by name (mode 1), and mode 0 without an open file falling back to the name.
    for (int mode : {0, 1}) {
        int status = -1;
        QMCDibSection b = LoadGifDib(HFILE_ERROR, gif.c_str(), status, mode);
        ASSERT_FALSE(b.IsNull()) << mode;
        EXPECT_EQ(status, kGifOk);
        EXPECT_EQ(BitmapWidth(b), 19);
        b.Delete();
    }
    // A GIF cut after 10 bytes: read error, no picture.
    const Bytes full = pwtest::ReadFile(gif);
    pwtest::WriteFile(dir.File("cut.gif"), Bytes(full.begin(), full.begin() + 10));
    int status = -1;
    EXPECT_TRUE(LoadGifDib(HFILE_ERROR, dir.File("cut.gif").c_str(), status, 1).IsNull());
    EXPECT_EQ(status, kGifReadError);
    // PNG: success, then a truncated file gives a status and no picture.
    HFILE file = HFILE_ERROR;
    ASSERT_EQ(ImageFileKind(png.c_str(), file), kImagePng);
    QMCDibSection p;
    EXPECT_EQ(LoadPngDib(file, p), 0);
    ASSERT_FALSE(p.IsNull());
    EXPECT_TRUE(p.IsTopDown());
    p.Delete();
    _lclose(file);
    const Bytes whole = pwtest::ReadFile(png);
    pwtest::WriteFile(dir.File("cut.png"), Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    ASSERT_EQ(ImageFileKind(dir.File("cut.png").c_str(), file), kImagePng);
    EXPECT_NE(LoadPngDib(file, p), 0);
    EXPECT_TRUE(p.IsNull());
    _lclose(file);
    EXPECT_TRUE(LoadImageFile(dir.File("cut.png").c_str()).IsNull());
}

TEST_F(Pictures, PicturesNotLoadedTellWhyOnTheGraphicsChannel) {
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    pwtest::WriteFile(dir.File("text.bmp"), text);
    const Bytes cutPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'};
    pwtest::WriteFile(dir.File("cut.png"), cutPng);
    const Bytes cutGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    pwtest::WriteFile(dir.File("cut.gif"), cutGif);
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {dir.File("missing.bmp"), "cannot open"},
        {dir.File("text.bmp"), "neither a DIB, a GIF nor a PNG"},
        {dir.File("cut.png"), "PNG: not decoded (status 2"},
        {dir.File("cut.gif"), "GIF: no image decoded (status 1)"},
    };
    for (const Case& c : cases) {
        plat::debug::Capture log({plat::debug::Channel::Graphics});
        EXPECT_TRUE(LoadImageFile(c.file.c_str()).IsNull()) << c.file;
        EXPECT_TRUE(log.Contains(c.reason)) << c.file;
        EXPECT_TRUE(log.Contains("picture " + c.file)) << c.file;
    }
}

}  // namespace

#include "graphics/QMCCaptionedPicture.h"

namespace {

TEST_F(Pictures, CaptionedCopiesForPrintingAndTheClipboard) {
    const Bytes packed = PackedFiveByThree(50);
    QMCDibSection picture = MakeDibSection(packed.data(), packed.size(), palette);
    ASSERT_FALSE(picture.IsNull());
    GetDCPool().Create(4);

    auto check = [&](const QMCDibSection& out, int lines, const char* what) -> Bytes {
        SCOPED_TRACE(what);
        EXPECT_FALSE(out.IsNull());
        if (out.IsNull()) return Bytes();
        const int w = BitmapWidth(out);
        EXPECT_GE(w, 5);
        EXPECT_EQ(BitmapHeight(out), 3 + 40 * lines);
        const Bytes px = Pixels(out);
        if (px.size() < static_cast<std::size_t>(w) * 3) return Bytes();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(px[y * w + x], 50 + y * 10 + x);
        return px;
    };
    QMCDibSection copy = MakeCaptionedCopy(picture);
    check(copy, 1, "copy");
    copy.Delete();
    GetScratchCanvas();
    const int poolInUse = GetDCPool().InUse();

    QMCDibSection print = MakeCaptionedPrint(picture, "Hello world", "Second line", 0);
    const Bytes px = check(print, 2, "two lines");
    const int w = BitmapWidth(print);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * 83);
    EXPECT_GT(w, 5);  // the text is wider than the picture
    // Each band is white (its corner) with some text in it.
    for (int band = 0; band < 2; ++band) {
        const int top = 3 + 40 * band;
        const BYTE white = px[top * w];
        int ink = 0;
        for (int y = top; y < top + 40; ++y)
            for (int x = 0; x < w; ++x) ink += px[y * w + x] != white;
        EXPECT_GT(ink, 10) << "band " << band;
    }
    print.Delete();
    QMCDibSection one = MakeCaptionedPrint(picture, "Hi", "", 0);
    check(one, 1, "one line");
    one.Delete();
    EXPECT_FALSE(picture.IsNull());
    EXPECT_EQ(BitmapWidth(picture), 5);  // the source stays
    QMCDibSection gone = MakeCaptionedPrint(picture, "x", nullptr, 1);
    check(gone, 1, "deleting");
    EXPECT_EQ(BitmapWidth(picture.m_Handle), 0);  // the source was deleted
    gone.Delete();
    EXPECT_TRUE(MakeCaptionedCopy(QMCDibSection()).IsNull());
    EXPECT_EQ(GetDCPool().InUse(), poolInUse);
}

// The text measuring canvas lives for the whole run: it must not keep one of
// the pool's DCs, or a copy or print of a page (the first caption measured)
// leaves a redraw that needs all of them short, whose failure stops all media.
TEST_F(Pictures, TheTextMeasuringCanvasKeepsNoPoolDC) {
    GetDCPool().Create(4);
    ASSERT_EQ(GetDCPool().InUse(), 0);
    const Bytes packed = PackedFiveByThree(100);
    QMCDibSection picture = MakeDibSection(packed.data(), packed.size(), palette);
    ASSERT_FALSE(picture.IsNull());
    QMCDibSection copy = MakeCaptionedCopy(picture);
    EXPECT_FALSE(copy.IsNull());
    copy.Delete();
    picture.Delete();
    QMCOffscreenCanvas* scratch = GetScratchCanvas();
    ASSERT_NE(scratch, nullptr);
    EXPECT_NE(scratch->GetDC(), nullptr);
    EXPECT_GT(scratch->GetTextWidth("Wide", -1), 0);
    EXPECT_EQ(GetDCPool().InUse(), 0);
    {
        // Four canvases at once (a slate, a picture, a strip part, a frame).
        std::vector<std::unique_ptr<QMCOffscreenCanvas>> canvases;
        for (int i = 0; i < 4; ++i) {
            canvases.push_back(std::make_unique<QMCOffscreenCanvas>(8, 8));
            EXPECT_NE(canvases.back()->GetDC(), nullptr) << "canvas " << i;
            EXPECT_NE(canvases.back()->GetDC(), scratch->GetDC()) << "canvas " << i;
        }
    }
    EXPECT_EQ(GetDCPool().InUse(), 0);
}

}  // namespace
