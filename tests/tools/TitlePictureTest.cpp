// Pictures made elsewhere put into the title's palette: ImageMagick's files
// of every depth it writes read back as the palette's nearest colours, the
// .dib written shows those colours to ImageMagick too, damaged files are
// refused with their reason, and the command line that does it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/graphics/ImageTools.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TitlePicture.h"

namespace {

using pwtest::Bytes;
using pwtools::PaletteEntry;

// A picture of title colours (each must come back as itself) and colours
// the palette lacks (each must come back as its nearest), `colours` of them.
Bytes Colours(int colours) {
    const PaletteEntry all[] = {
        {0, 0, 0},       {255, 255, 255}, {204, 51, 0},    {0, 102, 255},  {128, 128, 128}, {200, 100, 50},
        {10, 10, 10},    {250, 250, 250}, {255, 0, 255},   {30, 200, 90},  {92, 92, 92},    {0, 0, 128},
        {166, 202, 240}, {255, 251, 240}, {140, 20, 230},  {51, 153, 51},  {77, 160, 210},  {240, 240, 16},
    };
    Bytes rgb;
    for (int i = 0; i < colours; ++i) {
        const PaletteEntry& c = all[i % std::size(all)];
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

class TitlePicture : public testing::Test {
protected:
    // A w x h PPM whose pixel i is colour (i * 7 + i / w) of `colours`.
    std::string WritePicture(int w, int h, int colours) {
        const Bytes palette = Colours(colours);
        rgb.clear();
        for (int i = 0; i < w * h; ++i) {
            const std::size_t c = static_cast<std::size_t>((i * 7 + i / w) % colours) * 3;
            rgb.insert(rgb.end(), palette.begin() + static_cast<std::ptrdiff_t>(c),
                       palette.begin() + static_cast<std::ptrdiff_t>(c) + 3);
        }
        const std::string path = dir.File("in.ppm");
        pwtest::WritePpm(path, w, h, rgb);
        return path;
    }

    pwtest::TempDir dir;
    Bytes rgb;  // the picture's colours, top row first
};

TEST(TitlePaletteNearest, ExactColoursKeepTheirPlaceAndTheSeeThroughIndexIsNeverChosen) {
    const std::vector<PaletteEntry>& palette = pwtools::TitlePalette();
    // Every colour of the palette comes back as an index of that colour
    // (the lowest where the palette holds it twice), never 255.
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t got = pwtools::NearestTitleIndex(palette[static_cast<std::size_t>(i)]);
        EXPECT_NE(got, 255);
        EXPECT_LE(got, i == 255 ? 255 : i) << i;
        EXPECT_EQ(palette[got].r, palette[static_cast<std::size_t>(i)].r) << i;
        EXPECT_EQ(palette[got].g, palette[static_cast<std::size_t>(i)].g) << i;
        EXPECT_EQ(palette[got].b, palette[static_cast<std::size_t>(i)].b) << i;
    }
    EXPECT_EQ(pwtools::NearestTitleIndex({255, 255, 255}), pwtools::CubeIndex(5, 5, 5));
    EXPECT_EQ(pwtools::NearestTitleIndex({200, 100, 50}), pwtools::CubeIndex(4, 2, 1));
    EXPECT_EQ(pwtools::NearestTitleIndex({0, 0, 0}, 0), pwtools::CubeIndex(0, 0, 0));  // another index kept out
}

TEST_F(TitlePicture, ImageMagicksFilesOfEveryDepthComeOutInThePalettesNearestColours) {
    PW_REQUIRE_TOOL("convert");
    struct Case {
        const char* what;
        const char* options;  // ImageMagick's, before the output
        int colours;
        int bits;  // what ImageMagick is expected to write
        int compression;
    };
    const Case cases[] = {
        {"8 bits, its own table", "-type Palette -compress None BMP3:", 18, 8, 0},
        {"8 bits, RLE8", "-type Palette -compress RLE BMP3:", 18, 8, 1},
        {"8 bits, RLE8, version 5 header", "-type Palette BMP:", 18, 8, 1},
        {"4 bits", "-type Palette BMP3:", 12, 4, 0},
        {"1 bit", "-type Palette BMP3:", 2, 1, 0},
        {"24 bits", "-type TrueColor BMP3:", 18, 24, 0},
        {"32 bits, bit fields", "-type TrueColorAlpha BMP:", 18, 32, 3},
    };
    const std::vector<PaletteEntry>& palette = pwtools::TitlePalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [w, h] : {std::pair{37, 23}, std::pair{8, 3}}) {
            const std::string in = WritePicture(w, h, c.colours);
            const std::string made = dir.File("made.bmp");
            ASSERT_TRUE(pwtest::Run("convert '" + in + "' " + c.options + "'" + made + "'"));
            const Bytes file = pwtest::ReadFile(made);
            ASSERT_GT(file.size(), 54u);
            if (w == 37) {  // a few pixels may use too few colours for the depth
                ASSERT_EQ(file[28], c.bits);
                ASSERT_EQ(file[30], c.compression);
            }

            pwtools::TitleBitmap picture(1, 1);
            std::string error;
            ASSERT_TRUE(pwtools::ReadTitlePicture(made, picture, &error)) << error;
            ASSERT_EQ(picture.Width(), w);
            ASSERT_EQ(picture.Height(), h);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
                    const PaletteEntry source{rgb[at], rgb[at + 1], rgb[at + 2]};
                    if (picture.At(x, y) != pwtools::NearestTitleIndex(source)) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << w << "x" << h;

            // The .dib written: ImageMagick sees the palette's colours in it.
            const std::string dib = dir.File("out.dib");
            ASSERT_TRUE(picture.Write(dib));
            ASSERT_TRUE(pwtest::Run("convert '" + dib + "' -depth 8 'rgb:" + dir.File("out.rgb") + "'"));
            const Bytes seen = pwtest::ReadFile(dir.File("out.rgb"));
            ASSERT_EQ(seen.size(), rgb.size());
            int off = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
                    const PaletteEntry& e = palette[picture.At(x, y)];
                    if (seen[at] != e.r || seen[at + 1] != e.g || seen[at + 2] != e.b) ++off;
                }
            EXPECT_EQ(off, 0) << w << "x" << h;
        }
    }
}

TEST_F(TitlePicture, OneColourMayTakeTheSeeThroughIndex) {
    // Magenta marks the see-through pixels; white stays white (the cube's).
    Bytes file = pwtools::TitleBitmap(4, 1).FileBytes();
    const Bytes row = {pwtools::CubeIndex(5, 0, 5), pwtools::CubeIndex(5, 5, 5), 255, pwtools::CubeIndex(0, 0, 0)};
    std::copy(row.begin(), row.end(), file.end() - 4);
    pwtools::PictureMapping mapping;
    mapping.transparentColour = PaletteEntry{255, 0, 255};
    pwtools::TitleBitmap picture(1, 1);
    ASSERT_TRUE(pwtools::ReadTitlePicture(file, picture, nullptr, mapping));
    EXPECT_EQ(picture.At(0, 0), 255);
    EXPECT_EQ(picture.At(1, 0), pwtools::CubeIndex(5, 5, 5));
    EXPECT_EQ(picture.At(2, 0), pwtools::CubeIndex(5, 5, 5));  // the file's own 255 is white too
    EXPECT_EQ(picture.At(3, 0), 0);
    // Another see-through index: black keeps out of 0.
    mapping = pwtools::PictureMapping{};
    mapping.transparentIndex = 0;
    ASSERT_TRUE(pwtools::ReadTitlePicture(file, picture, nullptr, mapping));
    EXPECT_EQ(picture.At(3, 0), pwtools::CubeIndex(0, 0, 0));
    EXPECT_EQ(picture.At(0, 0), pwtools::CubeIndex(5, 0, 5));
    EXPECT_EQ(picture.At(2, 0), pwtools::CubeIndex(5, 5, 5));
}

TEST_F(TitlePicture, DamagedFilesAreRefusedWithTheirReason) {
    const Bytes good = pwtools::TitleBitmap(5, 3, 7).FileBytes();  // 8 bits, 256 colours, bits at 1078
    const auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The same picture, its pixels in RLE8 items.
    const auto rle = [&](const Bytes& items) {
        Bytes b = with(30, {1, 0, 0, 0});
        b.resize(1078);
        b.insert(b.end(), items.begin(), items.end());
        return b;
    };
    // Whole, it reads.
    pwtools::TitleBitmap whole(1, 1);
    std::string reason;
    EXPECT_TRUE(pwtools::ReadTitlePicture(rle({5, 7, 0, 0, 5, 7, 0, 0, 5, 7, 0, 0, 0, 1}), whole, &reason)) << reason;
    EXPECT_EQ(whole.At(4, 2), 7);
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "not a Windows bitmap file"},
        {"a PNG", with(0, {0x89, 'P', 'N', 'G'}), "not a Windows bitmap file"},
        {"a core header", with(14, {12, 0, 0, 0}), "an info header of 12 bytes"},
        {"a header past the file", with(14, {0, 0, 1, 0}), "an info header of 65536 bytes"},
        {"16 bits", with(28, {16, 0}), "16 bits per pixel with compression 0"},
        {"RLE4", with(28, {4, 0, 2, 0}), "4 bits per pixel with compression 2"},
        {"no width", with(18, {0, 0, 0, 0}), "a picture of 0x3 pixels"},
        {"too wide", with(18, {0, 0, 1, 0}), "a picture of 65536x3 pixels"},
        {"too large", with(18, {1, 16, 0, 0, 0, 16, 0, 0}), "a picture of 4097x4096 pixels"},
        {"a table cut short", Bytes(good.begin(), good.begin() + 500), "its colour table is cut short"},
        {"pixel rows cut short", Bytes(good.begin(), good.end() - 10), "its pixel data is cut short (14 of 24 bytes)"},
        {"bits past the end", with(10, {0, 0, 1, 0}), "no pixel data"},
        {"a pixel past a short table", with(46, {4, 0, 0, 0}), "is colour 7 of a table of 4"},
        {"RLE8 cut short", rle({5, 7, 0, 0, 5, 7}), "its RLE8 data ends before the picture does"},
        {"RLE8 past the last row", rle({5, 7, 0, 0, 5, 7, 0, 0, 5, 7, 0, 0, 5, 7, 0, 1}), "or runs past it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pwtools::TitleBitmap picture(2, 2);
        std::string error;
        EXPECT_FALSE(pwtools::ReadTitlePicture(c.file, picture, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(picture.Width(), 2);  // left as it was
    }
}

// A builder reading a picture by its path is told which file it could not
// take and why: a missing file, a folder and a damaged file each say so
// after the path. (A missing file and one that may not be read both said
// only "cannot be opened", and no path.)
TEST_F(TitlePicture, AFileThatCannotBeTakenIsNamedWithTheReason) {
    pwtest::WriteFile(dir.File("png.bmp"), Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.File("missing.bmp"), dir.File("missing.bmp") + ": cannot be opened: No such file or directory"},
        {dir.File("missing/in.bmp"), dir.File("missing/in.bmp") + ": cannot be opened: No such file or directory"},
        {dir.File(""), dir.File("") + ": cannot be read: Is a directory"},
        {dir.File("png.bmp"), dir.File("png.bmp") + ": not a Windows bitmap file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        pwtools::TitleBitmap picture(2, 2);
        std::string error;
        EXPECT_FALSE(pwtools::ReadTitlePicture(c.path, picture, &error));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

TEST_F(TitlePicture, TheCommandWritesTheDibOrSaysWhyNot) {
    const std::string tool = PW_BINARY_DIR "/tools/make_title_picture";
    const auto run = [](const std::string& command) {
        std::string out;
        if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
            const int status = pclose(p);
            return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
        }
        return std::pair{-1, out};
    };
    pwtools::TitleBitmap source(3, 2, pwtools::CubeIndex(5, 0, 5));
    source.Set(1, 1, pwtools::CubeIndex(1, 2, 3));
    ASSERT_TRUE(source.Write(dir.File("in.bmp")));

    auto [code, out] = run(tool + " '" + dir.File("in.bmp") + "' '" + dir.File("out.dib") + "'");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(pwtest::ReadFile(dir.File("out.dib")), source.FileBytes());

    std::tie(code, out) = run(tool + " --transparent=FF00ff '" + dir.File("in.bmp") + "' '" + dir.File("see.dib") + "'");
    EXPECT_EQ(code, 0);
    const Bytes see = pwtest::ReadFile(dir.File("see.dib"));
    ASSERT_EQ(see.size(), 1078u + 8u);
    EXPECT_EQ(see[1078 + 4], 255);  // top left, in the second row of the file
    EXPECT_EQ(see[1078 + 1], pwtools::CubeIndex(1, 2, 3));

    const struct {
        const char* arguments;
        int code;
        const char* says;
    } refused[] = {
        {"", 2, "usage: make_title_picture"},
        {"a.bmp", 2, "usage: make_title_picture"},
        {"a.bmp b.dib c.dib", 2, "usage: make_title_picture"},
        {"--colours a.bmp b.dib", 2, "usage: make_title_picture"},
        {"--transparent=red a.bmp b.dib", 2, "--transparent=red: a colour is six hex digits"},
        {"--transparent-index=256 a.bmp b.dib", 2, "an index is 0 to 255"},
        {"missing.bmp b.dib", 1, "make_title_picture: missing.bmp: cannot be opened: No such file or directory\n"},
        {". b.dib", 1, "make_title_picture: .: cannot be read: Is a directory\n"},
        {"in.bmp no/such/folder/b.dib", 1, "make_title_picture: cannot write no/such/folder/b.dib: "},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.arguments);
        std::tie(code, out) = run("cd '" + dir.File("") + "' && " + tool + " " + r.arguments);
        EXPECT_EQ(code, r.code);
        EXPECT_NE(out.find(r.says), std::string::npos) << out;
    }
    // A picture that may not be read is told apart from a missing one. As
    // root the command runs as nobody, whom the file's mode binds.
    std::string runAs;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed as root";
        runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + dir.File("") + "'").c_str()), 0);
    }
    ASSERT_EQ(::chmod(dir.File("in.bmp").c_str(), 0200), 0);
    std::tie(code, out) = run("cd '" + dir.File("") + "' && " + runAs + tool + " in.bmp b.dib");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "make_title_picture: in.bmp: cannot be opened: Permission denied\n");
}

}  // namespace
