// Palette remap tables against golden tables (tests/graphics/golden), and
// drawing through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/QMCPaletteRemap.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/gdi.h"
#include "platform/memory.h"

using namespace plat;

namespace {

// One expected table from the golden file: the mode, colour, second colour and reversed flag
// passed to BuildPaletteRemap, plus the 256 indexes it must return.
struct GoldenTable {
    int mode = 0;
    COLORREF colour = 0;
    COLORREF second = 0;
    bool reversed = false;
    std::vector<int> indexes;
};

// The palette that every table is built against, followed by all the expected tables in the order
// the file lists them.
struct Golden {
    std::vector<PALETTEENTRY> palette;
    std::vector<GoldenTable> tables;
};

// Reads the file line by line and skips blank lines and lines starting with '#'. A "palette" line
// gives an index and red, green and blue. The index is read but not used, so entries are appended
// in file order. A "table" line starts a new table. Any other line is a run of integers appended
// to the latest table's indexes, so index lines belong to the table line above them. If the file
// cannot be opened, no lines are read and SetUp's size assertions fail.
Golden LoadGolden() {
    Golden g;
    std::ifstream in(std::string(PW_SOURCE_DIR) + "/tests/graphics/golden/remap_tables.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string word;
        s >> word;
        if (word == "palette") {
            int i, r, gr, b;
            s >> i >> r >> gr >> b;
            PALETTEENTRY e;
            e.peRed = static_cast<BYTE>(r);
            e.peGreen = static_cast<BYTE>(gr);
            e.peBlue = static_cast<BYTE>(b);
            g.palette.push_back(e);
        } else if (word == "table") {
            GoldenTable t;
            std::string c, c2;
            int rev;
            s >> t.mode >> c >> c2 >> rev;
            // Both colours are written in hex, so "00FF0000" becomes 0x00FF0000.
            t.colour = static_cast<COLORREF>(std::stoul(c, nullptr, 16));
            t.second = static_cast<COLORREF>(std::stoul(c2, nullptr, 16));
            t.reversed = rev != 0;
            g.tables.push_back(t);
        } else {
            // The line is read again from its start because the first number was already taken
            // into `word`, and that number is itself an index.
            std::istringstream all(line);
            int v;
            while (all >> v) g.tables.back().indexes.push_back(v);
        }
    }
    return g;
}

// Lays out a variable-length LOGPALETTE in a byte buffer: the header followed by all the entries.
// palNumEntries tells CreatePalette how many entries to read.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
}

// A remap block holds a header of kRemapHeaderBytes, then 256 16-bit indexes. That is 256 × 2 =
// 512 bytes, copied while the block is locked.
std::vector<std::uint16_t> TableOf(HGLOBAL block) {
    std::vector<std::uint16_t> t(256);
    const auto* base = static_cast<const BYTE*>(GlobalLock(block));
    std::memcpy(t.data(), base + kRemapHeaderBytes, 512);
    GlobalUnlock(block);
    return t;
}

// Each test gets a freshly loaded golden file and a palette made from its 256 entries.
class PaletteRemap : public ::testing::Test {
protected:
    void SetUp() override {
        golden = LoadGolden();
        // The golden file holds 256 palette entries and 13 tables. A missing or short file stops
        // the test here, before any remap is checked.
        ASSERT_EQ(golden.palette.size(), 256u);
        ASSERT_EQ(golden.tables.size(), 13u);
        palette = MakePalette(golden.palette);
        ASSERT_NE(palette, nullptr);
    }
    void TearDown() override {
        // The stored tables and the default application palette are cleared before DeleteObject,
        // because both may refer to this palette.
        FreeRemapTables();
        gfx::SetDefaultAppPalette(nullptr);
        if (palette) DeleteObject(palette);
    }
    Golden golden;
    HPALETTE palette = nullptr;
};

TEST_F(PaletteRemap, EveryModeMatchesTheGoldenTables) {
    // The index list passed for reversed tables maps i to 255 - i, for example 0 → 255 and 200 →
    // 55.
    std::vector<std::uint16_t> reversed(256);
    for (int i = 0; i < 256; ++i) reversed[i] = static_cast<std::uint16_t>(255 - i);
    for (const GoldenTable& g : golden.tables) {
        SCOPED_TRACE("mode " + std::to_string(g.mode) + " colour " + std::to_string(g.colour));
        ASSERT_EQ(g.indexes.size(), 256u);
        // A null index list is passed when the golden table is not reversed.
        HGLOBAL block = BuildPaletteRemap(palette, g.reversed ? reversed.data() : nullptr, g.mode, g.colour, g.second);
        ASSERT_NE(block, nullptr);
        // Every mode yields a block of the same size, kRemapBlockBytes.
        EXPECT_EQ(GlobalSize(block), kRemapBlockBytes);
        const std::vector<std::uint16_t> t = TableOf(block);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], g.indexes[i]) << "entry " << i;
        GlobalFree(block);
    }
}

TEST_F(PaletteRemap, PropertiesOfTheModes) {
    // Mode 0: identity (the palette has no duplicate colours).
    HGLOBAL id = BuildPaletteRemap(palette, nullptr, 0, 0, 0);
    // Mode 0 maps each index to itself.
    const auto identity = TableOf(id);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);
    GlobalFree(id);
    // Mode 6: white keeps its index, everything else becomes the palette
    // colour nearest to its grey.
    std::uint16_t grey[256];
    // GetPaletteRemapTable fills a caller's array. It answers 1 here and 0 for a null palette, as
    // the last check of this test shows.
    ASSERT_EQ(GetPaletteRemapTable(palette, 6, 0, 0, grey), 1);
    EXPECT_EQ(grey[255], 255);
    for (int i = 0; i < 255; ++i) {
        const PALETTEENTRY& src = golden.palette[i];
        // Grey level with weights 30, 59 and 11, which sum to 100. Pure red (255, 0, 0) gives 7650
        // / 100 = 76.
        const int l = (src.peRed * 30 + src.peGreen * 59 + src.peBlue * 11) / 100;
        auto dist = [&](const PALETTEENTRY& e) {
            return (e.peRed - l) * (e.peRed - l) + (e.peGreen - l) * (e.peGreen - l) + (e.peBlue - l) * (e.peBlue - l);
        };
        // Larger than the greatest possible distance, 3 × 255² = 195075. Any entry at the smallest
        // distance is accepted, so ties between entries do not fail the test.
        int best = 1 << 30;
        for (const PALETTEENTRY& e : golden.palette) best = std::min(best, dist(e));
        EXPECT_EQ(dist(golden.palette[grey[i]]), best) << i;
    }
    // Mode 10 never asks for a colour brighter than (170, 170, 170).
    for (COLORREF c : {0x00FFFFFFu, 0x00E0E0E0u, 0x000000FFu, 0x00808080u}) {
        // Tried on white, light grey, pure red and mid grey. Each result must be a grey no
        // brighter than 170.
        const COLORREF d = RemapColour(10, c, 0, 0);
        EXPECT_LE(GetRValue(d), 170);
        EXPECT_TRUE(GetRValue(d) == GetGValue(d) && GetGValue(d) == GetBValue(d));
    }
    // White (255) gives 170 (0xAA) and mid grey 128 gives 96 (0x60).
    EXPECT_EQ(RemapColour(10, 0x00FFFFFFu, 0, 0), 0x00AAAAAAu);
    EXPECT_EQ(RemapColour(10, 0x00808080u, 0, 0), 0x00606060u);
    // Mode 7 with a white second colour uses threshold 254: every colour
    // but white becomes the tint colour itself.
    EXPECT_EQ(RemapColour(7, 0x00808080u, 0x000000FFu, 254), 0x000000FFu);
    // White stays white, because it is the only value here that reaches the threshold.
    EXPECT_EQ(RemapColour(7, 0x00FFFFFFu, 0x000000FFu, 254), 0x00FFFFFFu);
    // Refusals.
    EXPECT_EQ(BuildPaletteRemap(nullptr, nullptr, 0, 0, 0), nullptr);
    // Mode 11 is refused and gives a null block. A null palette is refused by both builders.
    EXPECT_EQ(BuildPaletteRemap(palette, nullptr, 11, 0, 0), nullptr);
    EXPECT_EQ(GetPaletteRemapTable(nullptr, 6, 0, 0, grey), 0);
}

TEST_F(PaletteRemap, StoredTablesAndBitmapRemapping) {
    // BuildRemapTables answers 0 until SetDefaultAppPalette has been called. After that it answers
    // 1 and stores tables 0 to 4; asking for 5 gives null.
    EXPECT_EQ(BuildRemapTables(), 0);  // no application palette yet
    gfx::SetDefaultAppPalette(palette);
    ASSERT_EQ(BuildRemapTables(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_NE(GetStoredRemapTable(i), nullptr) << i;
    EXPECT_EQ(GetStoredRemapTable(5), nullptr);
    // Table 3 is mode 6 with colour 0: the golden grey table.
    const auto t3 = TableOf(GetStoredRemapTable(3));
    for (const GoldenTable& g : golden.tables) {
        if (g.mode == 6 && !g.reversed) {
            for (int i = 0; i < 256; ++i) EXPECT_EQ(t3[i], g.indexes[i]);
        }
    }

    // A 5 x 3 section remapped through the grey table.
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    // The negative height asks for a top-down section. Rows of 5 one-byte pixels are padded to 8
    // bytes, so pixel (x, y) is at y * 8 + x.
    QMCDibSection dib = CreatePaletteDibSection(dc, palette, 5, -3, &bits, nullptr);
    ASSERT_FALSE(dib.IsNull());
    auto* p = static_cast<BYTE*>(bits);
    // Indexes y * 80 + x * 3, for example (4, 2) → 172. All of them stay below 256.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p[y * 8 + x] = static_cast<BYTE>(y * 80 + x * 3);
    // The section's pixels are rewritten in place, each index replaced by its table entry.
    RemapDibThroughTable(dib, GetStoredRemapTable(3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(p[y * 8 + x], t3[y * 80 + x * 3]);
    // An empty QMCDibSection is passed; the call must return without doing anything.
    RemapDibThroughTable(QMCDibSection(), GetStoredRemapTable(3));  // null bitmap: nothing
    dib.Delete();
    DeleteDC(dc);
    FreeRemapTables();
    // After FreeRemapTables every stored slot reads null.
    EXPECT_EQ(GetStoredRemapTable(0), nullptr);
}

}  // namespace

namespace {

// The palette is selected and realized on the screen DC before painting, so that PALETTERGB
// colours map to its entries.
TEST_F(PaletteRemap, CapturedScreenAreaDrawnThroughATable) {
    gfx::SetDefaultAppPalette(palette);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    HPALETTE old = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
    // Paint a 6 x 4 area with palette colours.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The 24 pixels use entries 40 to 63; pixel (5, 3) uses 40 + 18 + 5 = 63.
            const PALETTEENTRY& e = golden.palette[40 + y * 6 + x];
            SetPixel(screen, 100 + x, 50 + y, PALETTERGB(e.peRed, e.peGreen, e.peBlue));
        }
    // Columns 100 to 105 and rows 50 to 53, which is 6 × 4 pixels.
    RECT area{100, 50, 105, 53};  // inclusive right and bottom
    HGLOBAL captured = CaptureScreenArea(screen, area);
    ASSERT_NE(captured, nullptr);
    // Rows of 6 pixels are padded to 8 bytes, so the pixels take 8 × 4 bytes; the block must hold
    // at least 1072 bytes besides.
    EXPECT_GE(GlobalSize(captured), 8u * 4u + 1072u);
    // Right and bottom are exclusive here, so this covers the same 6 × 4 pixels as the inclusive
    // RECT.
    HRGN region = CreateRectRgn(100, 50, 106, 54);
    // Mode 6 through the captured area's own index table: each pixel becomes
    // the golden grey of its colour.
    ASSERT_EQ(ApplyRemapToRegion(screen, captured, region, 6, 0, 0), 1);
    const GoldenTable* grey = nullptr;
    for (const GoldenTable& g : golden.tables)
        if (g.mode == 6 && !g.reversed) grey = &g;
    ASSERT_NE(grey, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Each original index i is mapped to grey->indexes[i], and the colour of that entry is
            // expected. GetPixel is masked to its low 24 bits before the comparison.
            const PALETTEENTRY& want = golden.palette[grey->indexes[40 + y * 6 + x]];
            EXPECT_EQ(GetPixel(screen, 100 + x, 50 + y) & 0xFFFFFF, RGB(want.peRed, want.peGreen, want.peBlue))
                << x << "," << y;
        }
    // No table and no stored table: nothing drawn.
    EXPECT_EQ(DrawDibRemapped(screen, captured, region, nullptr, 2), 0);
    DeleteObject(region);
    GlobalFree(captured);
    // The original palette is selected back before the DC is released.
    SelectPalette(screen, old, FALSE);
    ReleaseDC(nullptr, screen);
}

}  // namespace
