// Palettes from colour tables and resources, animatable palettes, DIB
// colour tables from palettes, and palette fades (entry dumps).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/screen.h"

using namespace plat;

namespace {

// A packed DIB of one 8-bit pixel: the header, then a full 256-colour table, then room for the
// pixel bits.
struct Dib {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
    BYTE bits[8];
};

// Colour i is blue i, green i / 2 and red 255 - i (RGBQUAD order is blue, green, red). Entry 100
// is therefore red 155 and blue 100.
Dib MakeDib(int colours) {
    Dib d{};
    d.h.biSize = 40;
    d.h.biWidth = 1;
    d.h.biHeight = 1;
    d.h.biPlanes = 1;
    d.h.biBitCount = 8;
    // 256 colours is written as 0, which means every colour the 8-bit depth allows.
    d.h.biClrUsed = static_cast<DWORD>(colours == 256 ? 0 : colours);
    for (int i = 0; i < 256; ++i) d.c[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), 0};
    return d;
}

std::vector<PALETTEENTRY> Entries(HPALETTE p) {
    // Reads every entry of the palette; a palette whose count is 0 gives an empty vector.
    std::vector<PALETTEENTRY> e(PaletteEntryCount(p));
    if (!e.empty()) GetPaletteEntries(p, 0, static_cast<UINT>(e.size()), e.data());
    return e;
}

HPALETTE MakePalette(const std::vector<PALETTEENTRY>& e) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + e.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(e.size());
    std::memcpy(lp->palPalEntry, e.data(), e.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
}

class Palette : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
};

// With 256 colours, the low and high entries (3 and 250 here) come back PC_EXPLICIT with peRed
// holding their own index. The middle entries keep their table colour with PC_NOCOLLAPSE: entry
// 100 has red 255 - 100 = 155.
TEST_F(Palette, FromDibColourTables) {
    Dib d = MakeDib(256);
    HPALETTE p = PaletteFromDib(&d.h);
    auto e = Entries(p);
    ASSERT_EQ(e.size(), 256u);
    EXPECT_EQ(e[3].peFlags, PC_EXPLICIT);
    EXPECT_EQ(e[3].peRed, 3);
    EXPECT_EQ(e[250].peFlags, PC_EXPLICIT);
    EXPECT_EQ(e[250].peRed, 250);
    EXPECT_EQ(e[100].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(e[100].peRed, 155);
    EXPECT_EQ(e[100].peBlue, 100);
    DeleteObject(p);
    // Sixteen colours: sixteen entries as they are.
    Dib sixteen = MakeDib(16);
    p = PaletteFromDib(&sixteen.h);
    e = Entries(p);
    ASSERT_EQ(e.size(), 16u);
    // With 16 colours, the flags are 0 and the colours are copied: entry 15 has red 255 - 15 =
    // 240.
    EXPECT_EQ(e[15].peFlags, 0);
    EXPECT_EQ(e[15].peRed, 240);
    DeleteObject(p);
    // A colour count beyond the depth is cut to it; no table, no palette.
    Dib wild = MakeDib(256);
    // A count of 5000 is cut to the 256 colours that 8 bits allow.
    wild.h.biClrUsed = 5000;
    p = PaletteFromDib(&wild.h);
    EXPECT_EQ(PaletteEntryCount(p), 256);
    DeleteObject(p);
    // A 24-bit DIB with a count of 0 has no colour table, so no palette is made.
    wild.h.biBitCount = 24;
    wild.h.biClrUsed = 0;
    EXPECT_EQ(PaletteFromDib(&wild.h), nullptr);
    // From a block: the table must lie inside it.
    HGLOBAL block = GlobalAlloc(GHND, 40 + 4 * 16);
    std::memcpy(GlobalLock(block), &sixteen, 40 + 4 * 16);
    GlobalUnlock(block);
    p = PaletteFromDibHandle(block);
    EXPECT_EQ(PaletteEntryCount(p), 16);
    DeleteObject(p);
    GlobalFree(block);
    block = GlobalAlloc(GHND, 40 + 4 * 16);
    // This header has a count of 0, which at 8 bits means 256 colours (1024 bytes). The block has
    // room for only 64 bytes of colours, so both functions refuse it.
    std::memcpy(GlobalLock(block), &d, 40 + 4 * 16);  // claims 256 colours
    GlobalUnlock(block);
    EXPECT_EQ(PaletteFromDibHandle(block), nullptr);
    EXPECT_EQ(CreateDibPalette256(block), nullptr);
    GlobalFree(block);
    // The id is cleared first, so the id checked next comes from the null-handle call.
    gfx::ClearLastReported();
    EXPECT_EQ(PaletteFromDibHandle(nullptr), nullptr);
    EXPECT_EQ(gfx::LastReportedId(), 1002);
}

TEST_F(Palette, ApplicationPaletteResource) {
    // The application palette is read from bitmap resource 1907.
    HPALETTE p = LoadBitmapResourcePalette(1907);
    ASSERT_NE(p, nullptr);
    auto e = Entries(p);
    ASSERT_EQ(e.size(), 256u);
    for (int i : {0, 9, 246, 255}) EXPECT_EQ(e[i].peFlags, PC_EXPLICIT) << i;
    // The title colours: a colour cube from entry 10, greys after it.
    EXPECT_EQ(e[10].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(e[10].peRed + e[10].peGreen + e[10].peBlue, 0);
    EXPECT_EQ(e[11].peBlue, 51);
    EXPECT_EQ(e[11].peRed, 0);
    EXPECT_EQ(e[225].peRed, 255);
    EXPECT_EQ(e[225].peGreen, 255);
    EXPECT_EQ(e[226].peRed, 8);
    EXPECT_EQ(e[226].peRed, e[226].peBlue);
    DeleteObject(p);
    // An unknown id and an unknown name both give null.
    EXPECT_EQ(LoadBitmapResourcePalette(31999), nullptr);
    EXPECT_EQ(LoadBitmapResourcePaletteByName("NoSuchBitmap"), nullptr);
}

TEST_F(Palette, DibFilePaletteAndHostileFiles) {
    const std::string dir = ::testing::TempDir();
    // Writes the bytes into gtest's temporary directory and returns the full path.
    auto write = [&](const std::string& name, const std::vector<BYTE>& bytes) {
        const std::string path = dir + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    };
    Dib d = MakeDib(256);
    // A 14-byte file header, of which only the 'B' 'M' signature is filled, followed by the packed
    // DIB.
    std::vector<BYTE> file(14 + sizeof d);
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(file.data() + 14, &d, sizeof d);
    HPALETTE p = LoadDibFilePalette(write("good.bmp", file).c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Entries(p)[100].peRed, 155);
    DeleteObject(p);
    p = LoadImagePalette(write("good2.bmp", file).c_str());
    EXPECT_NE(p, nullptr);
    DeleteObject(p);
    // Cut inside the colour table, a wild colour count, not a DIB at all.
    std::vector<BYTE> cut(file.begin(), file.begin() + 14 + 40 + 100);
    gfx::ClearLastReported();
    EXPECT_EQ(LoadDibFilePalette(write("cut.bmp", cut).c_str()), nullptr);
    EXPECT_EQ(gfx::LastReportedId(), 1003);
    std::vector<BYTE> wild = file;
    BITMAPINFOHEADER h = d.h;
    // 0xFFFFFFFF is cut to 256 colours, just as 5000 was.
    h.biClrUsed = 0xFFFFFFFF;
    std::memcpy(wild.data() + 14, &h, sizeof h);
    p = LoadDibFilePalette(write("wild.bmp", wild).c_str());
    EXPECT_EQ(PaletteEntryCount(p), 256);
    DeleteObject(p);
    std::vector<BYTE> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    // Text with no BM signature is refused, both as a DIB file and by LoadImagePalette.
    EXPECT_EQ(LoadDibFilePalette(write("text.bmp", text).c_str()), nullptr);
    EXPECT_EQ(LoadImagePalette(write("text.txt", text).c_str()), nullptr);
}

TEST_F(Palette, AnimatablePaletteMarksTheAnimatedRange) {
    std::vector<PALETTEENTRY> e(256);
    // Every base entry has red equal to its index, so a colour that moves would be visible.
    for (int i = 0; i < 256; ++i) e[i] = PALETTEENTRY{static_cast<BYTE>(i), 1, 2, PC_NOCOLLAPSE};
    HPALETTE base = MakePalette(e);
    HDC screen = GetDC(nullptr);
    // The marked range starts at 10, not at the first argument 50, and ends at 50 + 20 - 1 = 69.
    // Entries from 70 keep PC_NOCOLLAPSE, and the colours of the marked entries are kept.
    HPALETTE a = CreateAnimatablePalette(screen, base, 50, 20);
    auto r = Entries(a);
    ASSERT_EQ(r.size(), 256u);
    EXPECT_EQ(r[5].peFlags, PC_EXPLICIT);
    EXPECT_EQ(r[10].peFlags, PC_RESERVED);  // from 10, not from first
    EXPECT_EQ(r[49].peFlags, PC_RESERVED);
    EXPECT_EQ(r[69].peFlags, PC_RESERVED);
    EXPECT_EQ(r[69].peRed, 69);
    EXPECT_EQ(r[70].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(r[250].peFlags, PC_EXPLICIT);
    DeleteObject(a);
    // From the system palette.
    a = CreateAnimatablePalette(screen, nullptr, 10, 236);
    EXPECT_EQ(PaletteEntryCount(a), 256);
    DeleteObject(a);
    ReleaseDC(nullptr, screen);
    DeleteObject(base);
}

TEST_F(Palette, FadeStepsAsEntryDumps) {
    std::vector<PALETTEENTRY> e(12);
    // Entries 0 to 9 are PC_EXPLICIT and do not fade; only the two PC_RESERVED entries, 10 and 11,
    // move.
    for (int i = 0; i < 12; ++i) e[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};
    e[10] = PALETTEENTRY{200, 100, 0, PC_RESERVED};
    e[11] = PALETTEENTRY{0, 255, 30, PC_RESERVED};
    HPALETTE p = MakePalette(e);
    // To black in steps of |c - t| / 2 + 1 (steps = 255).
    const BYTE want[][6] = {
        {99, 49, 0, 0, 127, 14}, {49, 24, 0, 0, 63, 6}, {24, 11, 0, 0, 31, 2}, {11, 5, 0, 0, 15, 0},
        {5, 2, 0, 0, 7, 0},      {2, 0, 0, 0, 3, 0},    {0, 0, 0, 0, 1, 0},    {0, 0, 0, 0, 0, 0},
    };
    for (const auto& w : want) {
        ASSERT_EQ(FadePaletteStep(p, nullptr, RGB(0, 0, 0), 255, 0), 1);
        PALETTEENTRY got[2];
        GetPaletteEntries(p, 10, 2, got);
        const BYTE g[6] = {got[0].peRed, got[0].peGreen, got[0].peBlue, got[1].peRed, got[1].peGreen, got[1].peBlue};
        EXPECT_EQ(std::memcmp(g, w, 6), 0) << int(g[0]) << "," << int(g[1]) << " " << int(g[4]) << "," << int(g[5]);
    }
    // Once both entries have reached the target, the call answers 0.
    EXPECT_EQ(FadePaletteStep(p, nullptr, RGB(0, 0, 0), 255, 0), 0);
    // One step: one unit per call.
    ASSERT_EQ(FadePaletteStep(p, nullptr, RGB(3, 0, 0), 1, 0), 1);
    PALETTEENTRY one;
    GetPaletteEntries(p, 10, 1, &one);
    EXPECT_EQ(one.peRed, 1);
    // Steps of 0 count as 1 rather than dividing by zero.
    EXPECT_EQ(FadePaletteStep(p, nullptr, RGB(3, 0, 0), 0, 0), 1);
    // Toward a target palette.
    std::vector<PALETTEENTRY> t(12, PALETTEENTRY{10, 10, 10, 0});
    HPALETTE target = MakePalette(t);
    // The loop runs until the call answers 0. The last argument 1 makes it fade toward the target
    // palette's entries rather than toward the colour.
    while (FadePaletteStep(p, target, 0, 255, 1)) {
    }
    GetPaletteEntries(p, 10, 1, &one);
    EXPECT_EQ(one.peGreen, 10);
    // The static entries never move.
    PALETTEENTRY low;
    // Entry 9 lies below the faded range, so it keeps red 9.
    GetPaletteEntries(p, 9, 1, &low);
    EXPECT_EQ(low.peRed, 9);
    DeleteObject(target);
    DeleteObject(p);
}

TEST_F(Palette, FadeOfAShortPaletteStaysInsideIt) {
    // 100 entries: 10 .. 99 fade, nothing is read or written past the end.
    std::vector<PALETTEENTRY> e(100, PALETTEENTRY{50, 50, 50, PC_RESERVED});
    HPALETTE p = MakePalette(e);
    // Toward white with 255 steps: 50 + (205 / 2 + 1) = 153. Entry 9 stays at 50.
    ASSERT_EQ(FadePaletteStep(p, nullptr, RGB(255, 255, 255), 255, 0), 1);
    auto r = Entries(p);
    ASSERT_EQ(r.size(), 100u);
    EXPECT_EQ(r[9].peRed, 50);
    EXPECT_EQ(r[10].peRed, 153);
    EXPECT_EQ(r[99].peRed, 153);
    // A target palette shorter than the faded one moves only what it covers.
    std::vector<PALETTEENTRY> t(20, PALETTEENTRY{0, 0, 0, 0});
    HPALETTE target = MakePalette(t);
    // The target has 20 entries. Entry 19 moves 153 - (153 / 2 + 1) = 76, while entry 20 has no
    // target and stays at 153.
    ASSERT_EQ(FadePaletteStep(p, target, 0, 255, 1), 1);
    r = Entries(p);
    EXPECT_EQ(r[19].peRed, 76);
    EXPECT_EQ(r[20].peRed, 153);
    // Ten entries or fewer: nothing to fade.
    std::vector<PALETTEENTRY> tiny(5, PALETTEENTRY{1, 1, 1, PC_RESERVED});
    HPALETTE small = MakePalette(tiny);
    // Five entries leave nothing from index 10 on, so the call answers 0; a null palette answers 0
    // too.
    EXPECT_EQ(FadePaletteStep(small, nullptr, 0, 10, 0), 0);
    EXPECT_EQ(FadePaletteStep(nullptr, nullptr, 0, 10, 0), 0);
    DeleteObject(small);
    DeleteObject(target);
    DeleteObject(p);
}

TEST_F(Palette, FadeChangesTheScreenWithoutTouchingPixels) {
    std::vector<PALETTEENTRY> e(256);
    for (int i = 0; i < 256; ++i) {
        e[i] = (i < 10 || i >= 246) ? PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT}
                                    : PALETTEENTRY{static_cast<BYTE>(i), 80, 160, PC_NOCOLLAPSE};
    }
    HPALETTE app = MakePalette(e);
    HDC screen = GetDC(nullptr);
    // Entries 10 to 245 become animatable; the rest keep PC_EXPLICIT.
    HPALETTE fade = CreateAnimatablePalette(screen, app, 10, 236);
    SelectPalette(screen, fade, FALSE);
    RealizePalette(screen);
    Screen& s = GetScreen();
    // Pixel (0, 0) holds index 100. The fade must change only the screen palette's entry 100,
    // never this index.
    s.Row(0)[0] = 100;
    EXPECT_EQ(s.palette[100].peRed, 100);
    int steps = 0;
    while (FadePaletteStep(fade, nullptr, RGB(255, 255, 255), 16, 0)) ++steps;
    EXPECT_GT(steps, 10);
    EXPECT_LT(steps, 256);
    EXPECT_EQ(s.palette[100].peRed, 255);
    EXPECT_EQ(s.palette[100].peGreen, 255);
    EXPECT_EQ(s.palette[5].peRed, StaticColours()[5].peRed);  // static colours stay
    EXPECT_EQ(s.Row(0)[0], 100);
    // The stock palette is selected back before the fade palette is deleted.
    SelectPalette(screen, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(fade);
    DeleteObject(app);
}

TEST_F(Palette, DibColourTablesFromPalettes) {
    // The pool is created first so that Acquire can hand out a DC for making the section.
    GetDCPool().Create(4);
    std::vector<PALETTEENTRY> e(256);
    for (int i = 0; i < 256; ++i) e[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), 7, 0};
    HPALETTE p = MakePalette(e);
    HDC dc = GetDCPool().Acquire();
    QMCDibSection s = CreatePaletteDibSection(dc, p, 2, 2, nullptr, nullptr);
    GetDCPool().Release(dc);
    std::vector<PALETTEENTRY> other(256, PALETTEENTRY{1, 2, 3, 0});
    HPALETTE q = MakePalette(other);
    // Five entries from 20 are copied, 20 to 24, and the call answers 5. Entry 25 keeps its own
    // colour.
    EXPECT_EQ(SetDibColorTableFromPalette(s.m_Handle, q, 20, 5), 5u);
    RGBQUAD t[256];
    GetDibColorTable(s, 0, 256, t);
    EXPECT_EQ(t[20].rgbRed, 1);
    EXPECT_EQ(t[20].rgbBlue, 3);
    EXPECT_EQ(t[25].rgbRed, 25);
    EXPECT_EQ(SetDibColorTableFromPalette(nullptr, q, 0, 5), 0u);
    // An identity permutation with 30 and 40 swapped.
    std::uint16_t perm[256];
    for (int i = 0; i < 256; ++i) perm[i] = static_cast<std::uint16_t>(i);
    perm[30] = 40;
    perm[40] = 30;
    // Eleven entries from 30 cover 30 to 40, so both swapped ends are inside the range. Entry i
    // takes the colour of entry perm[i], and entry 35 maps to itself.
    EXPECT_NE(PermuteDibColorTable(s.m_Handle, 30, 11, perm), 0u);
    GetDibColorTable(s, 0, 256, t);
    EXPECT_EQ(t[30].rgbRed, 40);
    EXPECT_EQ(t[40].rgbRed, 30);
    EXPECT_EQ(t[35].rgbRed, 35);
    s.Delete();
    DeleteObject(p);
    DeleteObject(q);
}

}  // namespace
