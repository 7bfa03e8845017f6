// Fonts and text of the drawing layer: the faces chosen for the faces titles
// ask for, metrics, extents, one-bit drawing with alignment, background
// modes and clipping, code-page decoding and the symbol encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/font_internal.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"
#include "platform/screen.h"

using namespace plat;

namespace {

// A header followed by a full 256-entry colour table, laid out so its address can be passed where
// a BITMAPINFO is expected.
struct Info256 {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
};

// An 8-bit top-down section in a memory DC; entry 0 black, 1 white, 2 red,
// 3 green, 4 blue, the rest a grey ramp.
struct Surface8 {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int w, h;
    // Builds the palette, then the section, then selects it. The negative biHeight makes row 0 the
    // top row, so At(x, y) indexes bits directly. RGBQUAD stores blue, green, red, so entry 2
    // {0,0,255} is red and entry 4 {255,0,0} is blue. Entries 0 to 4 overwrite the ramp, so greys
    // 1 to 4 are not in the table. Every pixel starts at fill, and most tests pass 1 for a white
    // page.
    Surface8(int width, int height, BYTE fill = 0) : w(width), h(height) {
        Info256 info{};
        // 40 is the size of BITMAPINFOHEADER.
        info.h.biSize = 40;
        info.h.biWidth = w;
        info.h.biHeight = -h;
        info.h.biPlanes = 1;
        info.h.biBitCount = 8;
        for (int i = 0; i < 256; ++i) {
            const BYTE g = static_cast<BYTE>(i);
            info.colours[i] = RGBQUAD{g, g, g, 0};
        }
        info.colours[0] = RGBQUAD{0, 0, 0, 0};
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
        info.colours[2] = RGBQUAD{0, 0, 255, 0};
        info.colours[3] = RGBQUAD{0, 255, 0, 0};
        info.colours[4] = RGBQUAD{255, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bm = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(dc, bm);
        std::memset(bits, fill, static_cast<std::size_t>(Stride()) * h);
    }
    // Puts the DC's original bitmap back before deleting the section, so the section is no longer
    // selected when it is deleted.
    ~Surface8() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    // Rows of an 8-bit DIB are padded to a multiple of four bytes, so a width of 10 gives a stride
    // of 12. Every width used in these tests is already a multiple of four.
    int Stride() const { return (w + 3) & ~3; }
    BYTE At(int x, int y) const { return bits[y * Stride() + x]; }
    // Counts only the visible width of each row, so padding bytes never count.
    int Count(BYTE v) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += At(x, y) == v;
        return n;
    }
    // Bounding box of the pixels equal to v (empty when none).
    RECT Box(BYTE v) const {
        // Starts inverted (left w, right 0), so a value that never occurs leaves left greater than
        // right. Right and bottom are one past the last match, so a single pixel at (3,5) gives
        // {3,5,4,6}.
        RECT r{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) == v) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    // Includes the row padding, so comparing two snapshots covers the whole buffer.
    std::vector<BYTE> Bytes() const { return std::vector<BYTE>(bits, bits + Stride() * h); }
};

// Sets only face, height, weight, italic flag and charset; the face is cut to LF_FACESIZE - 1
// characters.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, BYTE italic = 0, BYTE charset = ANSI_CHARSET) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = charset;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// Keeps the text after the last '/', or the whole path when there is none, so expected file names
// do not depend on where fonts are installed.
std::string Base(const char* path) {
    std::string s = path;
    const auto slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

class GdiText : public ::testing::Test {
protected:
    // Some tests switch the ANSI code page to 1251 or 932. Restoring 1252 keeps later tests
    // decoding bytes through the Latin page.
    void TearDown() override { SetACP(1252); }
};

// The face name matches regardless of case, since "arial" bold gives the bold Sans file. The
// symbol charset picks DejaVuSans even when the face is Arial, so the charset outranks the face. A
// null LOGFONT yields no font.
TEST_F(GdiText, FacesMapToMetricCompatibleFamilies) {
    struct Case {
        const char* face;
        int weight;
        BYTE italic;
        BYTE charset;
        const char* file;
    } cases[] = {
        {"Arial", FW_NORMAL, 0, ANSI_CHARSET, "LiberationSans-Regular.ttf"},
        {"arial", FW_BOLD, 0, ANSI_CHARSET, "LiberationSans-Bold.ttf"},
        {"Times New Roman", FW_NORMAL, 0, ANSI_CHARSET, "LiberationSerif-Regular.ttf"},
        {"Times New Roman", FW_NORMAL, 1, ANSI_CHARSET, "LiberationSerif-Italic.ttf"},
        {"Courier New", FW_BOLD, 1, ANSI_CHARSET, "LiberationMono-BoldItalic.ttf"},
        {"System", FW_NORMAL, 0, ANSI_CHARSET, "LiberationSans-Regular.ttf"},
        {"Symbol", FW_NORMAL, 0, SYMBOL_CHARSET, "DejaVuSans.ttf"},
        {"Arial", FW_NORMAL, 0, SYMBOL_CHARSET, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        HFONT f = Font(c.face, 16, c.weight, c.italic, c.charset);
        ASSERT_NE(f, nullptr);
        // The message names the failing case, since every case shares this one expectation.
        EXPECT_EQ(Base(GetFontFilePath(f)), c.file) << c.face << " " << c.weight << " " << int(c.italic);
        DeleteObject(f);
    }
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

// Our own families come from their packaged files without fontconfig's
// configuration being read (its caches mapped in, most of the start-up's
// font cost); a face outside them still asks fontconfig. In a fresh process,
// where nothing has read it yet.
bool FontconfigCachesMapped() {
    // Each line of /proc/self/maps is one mapping with its file path, and a path containing both
    // "fontconfig/" and ".cache-" counts as a fontconfig cache. If the file cannot be opened, the
    // result is false.
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return false;
    char line[4096];
    bool found = false;
    while (std::fgets(line, sizeof line, maps) != nullptr)
        if (std::strstr(line, "fontconfig/") != nullptr && std::strstr(line, ".cache-") != nullptr) found = true;
    std::fclose(maps);
    return found;
}

// Returns 0 on success, or 1, 2 or 3 for the failures spelled out in the test's message. Order
// matters: the unknown face is resolved only after the own-family check, because resolving it
// first would read fontconfig and report 1.
int ResolveOwnFamiliesThenAnother() {
    // Records graphics-channel debug output, so the text can be searched for "fontconfig".
    debug::Capture capture({debug::Channel::Graphics});
    // "Sans Serif": the window captions' face, drawn at every start.
    const char* const faces[] = {"Arial", "Times New Roman", "Courier New", "Arial Narrow",
                                 "System", "Symbol", "Sans Serif"};
    for (const char* face : faces) {
        for (const int weight : {FW_NORMAL, FW_BOLD}) {
            // Both weights of every face must resolve to a file, and an empty path is reported as
            // 3. Symbol is requested with the symbol charset, every other face with ANSI.
            HFONT f = Font(face, 16, weight, 0, std::strcmp(face, "Symbol") == 0 ? SYMBOL_CHARSET : ANSI_CHARSET);
            if (f == nullptr || GetFontFilePath(f)[0] == 0) return 3;
            DeleteObject(f);
        }
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // The stock fonts are measured too, so their resolution passes through the same fontconfig
    // check.
    for (const int stock : {DEFAULT_GUI_FONT, SYSTEM_FONT, ANSI_FIXED_FONT}) {
        SelectObject(dc, GetStockObject(stock));
        SIZE size{};
        GetTextExtentPoint32A(dc, "Atlas", 5, &size);
    }
    DeleteDC(dc);
    if (capture.Contains("fontconfig") || FontconfigCachesMapped()) return 1;
    // This face is outside the packaged families, so it must fall through to fontconfig and show
    // up in the capture.
    HFONT other = Font("Some Face Of The Title", 16);
    if (other == nullptr || GetFontFilePath(other)[0] == 0) return 3;
    DeleteObject(other);
    if (!capture.Contains("fontconfig")) return 2;
    return 0;
}

TEST_F(GdiText, OwnFamiliesAreFoundWithoutReadingFontconfig) {
    // The current style is saved and restored after the check, so later death tests keep their
    // configured style. The child re-runs the binary, so fonts resolved by earlier tests here
    // cannot already have read fontconfig.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a fork of this one
    // The child's exit code is the helper's result, so any code other than 0 fails with the legend
    // below.
    EXPECT_EXIT(std::exit(ResolveOwnFamiliesThenAnother()), ::testing::ExitedWithCode(0), "")
        << "1: fontconfig read for our own families; 2: not asked for another face; 3: a family without a file";
    GTEST_FLAG_SET(death_test_style, style);
}

// A positive height is the cell height (ascent plus descent). A negative height is the character
// height, the cell minus internal leading, so -20 gives a cell taller than 20.
TEST_F(GdiText, MetricsFollowTheHeightSign) {
    Surface8 s(8, 8);
    HFONT cell = Font("Arial", 20);
    HFONT em = Font("Arial", -20);
    TEXTMETRICA tm;
    HGDIOBJ old = SelectObject(s.dc, cell);
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
    EXPECT_GT(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // The high nibble of tmPitchAndFamily holds the family.
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 1);  // variable pitch
    SelectObject(s.dc, em);
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    EXPECT_GT(tm.tmHeight, 20);
    SelectObject(s.dc, old);
    DeleteObject(cell);
    DeleteObject(em);
}

TEST_F(GdiText, ExtentsAreSumsOfAdvances) {
    Surface8 s(8, 8);
    HFONT f = Font("Arial", 16);
    HFONT mono = Font("Courier New", 16);
    HGDIOBJ old = SelectObject(s.dc, f);
    SIZE a, b, ab, none;
    ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "a", 1, &a));
    ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "W", 1, &b));
    ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "aW", 2, &ab));
    // An empty string still reports the font's height, 16, with zero width.
    ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "", 0, &none));
    EXPECT_GT(a.cx, 0);
    EXPECT_GT(b.cx, a.cx);
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    EXPECT_EQ(ab.cy, 16);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 16);
    // Null text with a nonzero count is rejected, and so is a negative count on the next line.
    EXPECT_FALSE(GetTextExtentPoint32A(s.dc, nullptr, 3, &a));
    EXPECT_FALSE(GetTextExtentPoint32A(s.dc, "a", -1, &a));
    INT widths[2];
    // The range 'a' to 'b' is inclusive and fills two entries; the first must equal the one-letter
    // extent.
    ASSERT_TRUE(GetCharWidth32A(s.dc, 'a', 'b', widths));
    EXPECT_EQ(widths[0], a.cx);
    SelectObject(s.dc, mono);
    SIZE i, m;
    // In a fixed-pitch face narrow and wide letters share one advance, so four of each measure the
    // same.
    GetTextExtentPoint32A(s.dc, "iiii", 4, &i);
    GetTextExtentPoint32A(s.dc, "mmmm", 4, &m);
    EXPECT_EQ(i.cx, m.cx);
    SelectObject(s.dc, old);
    DeleteObject(f);
    DeleteObject(mono);
}

TEST_F(GdiText, DrawsOneBitGlyphsInTheTextColour) {
    // A white page (entry 1); the red text colour maps to entry 2.
    Surface8 s(120, 40, 1);
    HFONT f = Font("Arial", 24);
    SelectObject(s.dc, f);
    SetTextColor(s.dc, RGB(255, 0, 0));
    SetBkMode(s.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(s.dc, 4, 4, "Hello", 5));
    // Only the text colour and the untouched white: no anti-aliasing greys.
    EXPECT_GT(s.Count(2), 50);
    // Any third value would be an intermediate shade, so white and red together must cover all 120
    // by 40 pixels.
    EXPECT_EQ(s.Count(1) + s.Count(2), s.w * s.h);
    // Top-left alignment: the ink starts at or right of x and below y.
    const RECT ink = s.Box(2);
    SIZE ext;
    GetTextExtentPoint32A(s.dc, "Hello", 5, &ext);
    EXPECT_GE(ink.left, 4);
    EXPECT_GE(ink.top, 4);
    // One pixel of ink past the advance is allowed on the right, and the bottom stays within y
    // plus the 24-pixel cell.
    EXPECT_LE(ink.right, 4 + ext.cx + 1);
    EXPECT_LE(ink.bottom, 4 + 24);
    // The same text gives the same pixels.
    const std::vector<BYTE> first = s.Bytes();
    // Repaints white and redraws to show the output is deterministic.
    std::memset(s.bits, 1, static_cast<std::size_t>(s.Stride()) * s.h);
    TextOutA(s.dc, 4, 4, "Hello", 5);
    EXPECT_EQ(s.Bytes(), first);
    // Deselects the font before deleting it.
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, OpaqueBackgroundFillsTheCell) {
    // Black text lands in entry 0 and the green background in entry 3.
    Surface8 s(100, 40, 1);
    HFONT f = Font("Times New Roman", 20);
    SelectObject(s.dc, f);
    SetTextColor(s.dc, RGB(0, 0, 0));
    SetBkColor(s.dc, RGB(0, 255, 0));
    SetBkMode(s.dc, OPAQUE);
    TextOutA(s.dc, 10, 5, "Ab", 2);
    SIZE ext;
    GetTextExtentPoint32A(s.dc, "Ab", 2, &ext);
    // Every pixel of the cell is text or background; nothing outside changed.
    EXPECT_GT(s.Count(0), 0);
    // With a 20-pixel cell, a cell ext.cx wide holds ext.cx * 20 pixels, and black plus green must
    // equal exactly that, so the background fills the whole advance box.
    EXPECT_EQ(s.Count(3) + s.Count(0), ext.cx * 20);
    const RECT bg = s.Box(3);
    EXPECT_EQ(bg.left, 10);
    EXPECT_EQ(bg.top, 5);
    EXPECT_EQ(bg.right, 10 + ext.cx);
    // 5 plus the 20-pixel height.
    EXPECT_EQ(bg.bottom, 25);
    int outside = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if ((x < 10 || x >= 10 + ext.cx || y < 5 || y >= 25) && s.At(x, y) != 1) ++outside;
    EXPECT_EQ(outside, 0);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

// Draws the same two letters with three alignments whose reference points name the same cell.
// Top-left is at (20,10), the baseline at 10 plus the ascent, and right-bottom at 20 plus the
// width and 10 plus the height. All three must give identical pixels.
TEST_F(GdiText, AlignmentAndCurrentPosition) {
    HFONT f = Font("Arial", 20);
    TEXTMETRICA tm;
    std::vector<BYTE> topAligned, baseAligned, rightAligned;
    SIZE ext;
    {
        Surface8 s(100, 60, 1);
        SelectObject(s.dc, f);
        SetBkMode(s.dc, TRANSPARENT);
        // Metrics and width are read once with the font selected, before any alignment changes.
        GetTextMetricsA(s.dc, &tm);
        GetTextExtentPoint32A(s.dc, "Tg", 2, &ext);
        TextOutA(s.dc, 20, 10, "Tg", 2);
        topAligned = s.Bytes();
        std::memset(s.bits, 1, static_cast<std::size_t>(s.Stride()) * s.h);
        SetTextAlign(s.dc, TA_BASELINE);
        TextOutA(s.dc, 20, 10 + tm.tmAscent, "Tg", 2);
        baseAligned = s.Bytes();
        std::memset(s.bits, 1, static_cast<std::size_t>(s.Stride()) * s.h);
        SetTextAlign(s.dc, TA_RIGHT | TA_BOTTOM);
        TextOutA(s.dc, 20 + ext.cx, 10 + tm.tmHeight, "Tg", 2);
        rightAligned = s.Bytes();
        // TA_UPDATECP: drawn at the current position, which moves past the text.
        SetTextAlign(s.dc, TA_UPDATECP);
        MoveToEx(s.dc, 3, 30, nullptr);
        // In current-position mode the x and y arguments are ignored and drawing starts at (3,30).
        TextOutA(s.dc, 0, 0, "Tg", 2);
        POINT p;
        GetCurrentPositionEx(s.dc, &p);
        // x moves on by the text width and y is unchanged.
        EXPECT_EQ(p.x, 3 + ext.cx);
        EXPECT_EQ(p.y, 30);
        // The surface is destroyed at the end of this block, so the font is deselected here and
        // deleted after the block.
        SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    }
    EXPECT_EQ(topAligned, baseAligned);
    EXPECT_EQ(topAligned, rightAligned);
    DeleteObject(f);
}

TEST_F(GdiText, ClipRegionAndClippedRectangle) {
    HFONT f = Font("Arial", 30, FW_BOLD);
    Surface8 s(100, 40, 1);
    SelectObject(s.dc, f);
    SetBkMode(s.dc, OPAQUE);
    SetBkColor(s.dc, RGB(0, 0, 0));
    // A clip region 30 pixels wide over bold 30-pixel "WWWW". With an opaque black background,
    // text and background are both entry 0, so Box(0) covers everything drawn.
    HRGN clip = CreateRectRgn(0, 0, 30, 40);
    SelectClipRgn(s.dc, clip);
    TextOutA(s.dc, 0, 0, "WWWW", 4);
    EXPECT_LE(s.Box(0).right, 30);
    SelectClipRgn(s.dc, nullptr);
    DeleteObject(clip);
    std::memset(s.bits, 1, static_cast<std::size_t>(s.Stride()) * s.h);
    // ETO_OPAQUE fills the rectangle even in TRANSPARENT mode; ETO_CLIPPED keeps the text inside it.
    SetBkMode(s.dc, TRANSPARENT);
    SetBkColor(s.dc, RGB(0, 255, 0));
    RECT r{10, 10, 50, 30};
    ASSERT_TRUE(ExtTextOutA(s.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr));
    const RECT ink = s.Box(0);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 50);
    EXPECT_LE(ink.bottom, 30);
    // Ink plus green must equal the rectangle's 40 by 20 = 800 pixels.
    EXPECT_EQ(s.Count(0) + s.Count(3), 40 * 20);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, ExplicitAdvancesPlaceEachCharacter) {
    HFONT f = Font("Courier New", 16);
    Surface8 s(100, 20, 1);
    SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    // Each character advances 30 pixels, whatever the face's own widths are.
    const INT dx[3] = {30, 30, 30};
    ExtTextOutA(s.dc, 0, 0, 0, nullptr, "|||", 3, dx);
    // Three bars 30 pixels apart.
    std::vector<int> columns;
    // Scans columns left to right and records only the first column of each run of inked columns,
    // so a bar several pixels wide counts once.
    for (int x = 0; x < s.w; ++x) {
        bool ink = false;
        for (int y = 0; y < s.h; ++y) ink = ink || s.At(x, y) == 0;
        if (ink && (columns.empty() || columns.back() != x - 1)) columns.push_back(x);
    }
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[1] - columns[0], 30);
    EXPECT_EQ(columns[2] - columns[1], 30);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, BytesDecodeThroughTheCodePage) {
    using detail::DecodeText;
    // Keeps only the code points of the decoded characters.
    auto one = [](UINT cp, const char* t, int n) {
        std::vector<std::uint32_t> u;
        for (auto c : DecodeText(cp, t, n)) u.push_back(c.unicode);
        return u;
    };
    EXPECT_EQ(one(1252, "\x80\xE9\x92", 3), (std::vector<std::uint32_t>{0x20AC, 0xE9, 0x2019}));
    EXPECT_EQ(one(1251, "\xC0\xFF", 2), (std::vector<std::uint32_t>{0x410, 0x44F}));
    EXPECT_EQ(one(1253, "\xE1", 1), (std::vector<std::uint32_t>{0x3B1}));
    // A double-byte character is one character; a lead byte at the end stays single.
    auto sj = DecodeText(932, "\x82\xA0" "a\x82", 4);
    ASSERT_EQ(sj.size(), 3u);
    EXPECT_EQ(sj[0].unicode, 0x3042u);
    EXPECT_EQ(sj[0].bytes, 2);
    EXPECT_EQ(sj[1].unicode, static_cast<std::uint32_t>('a'));
    EXPECT_EQ(sj[2].bytes, 1);
    // The symbol encoding.
    EXPECT_EQ(one(0, "a\x41\xA5\xF2", 4), (std::vector<std::uint32_t>{0x3B1, 0x391, 0x221E, 0x222B}));
    EXPECT_EQ(SymbolCodeToUnicode(0x22), 0x2200);
    // Codes with no symbol mapping return 0xFFFF.
    EXPECT_EQ(SymbolCodeToUnicode(0xA0), 0xFFFF);
    EXPECT_EQ(SymbolCodeToUnicode(0xF0), 0xFFFF);

    // The same byte draws a different letter in another code page.
    HFONT f = Font("Arial", 20, FW_NORMAL, 0, DEFAULT_CHARSET);
    Surface8 s(40, 30, 1);
    SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    TextOutA(s.dc, 2, 2, "\xC6", 1);  // Æ in 1252
    const std::vector<BYTE> latin = s.Bytes();
    std::memset(s.bits, 1, static_cast<std::size_t>(s.Stride()) * s.h);
    // TearDown restores 1252 once this test ends.
    ASSERT_TRUE(SetACP(1251));
    TextOutA(s.dc, 2, 2, "\xC6", 1);  // Ж in 1251
    EXPECT_NE(s.Bytes(), latin);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

// A character the chosen face lacks is drawn from another installed face
// that has it, not as the missing-glyph box.
TEST_F(GdiText, MissingCharactersComeFromAnotherFace) {
    ASSERT_TRUE(SetACP(932));
    HFONT f = Font("Arial", 20, FW_NORMAL, 0, DEFAULT_CHARSET);
    Surface8 s(40, 30, 1);
    SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    auto draw = [&s](const char* text) {
        std::memset(s.bits, 1, static_cast<std::size_t>(s.Stride()) * s.h);
        TextOutA(s.dc, 4, 4, text, static_cast<int>(std::strlen(text)));
        return s.Bytes();
    };
    // The missing-glyph reference is a byte pair the code page does not map. Both symbols must
    // differ from it and from each other.
    const std::vector<BYTE> forAll = draw("\x81\xCD");  // U+2200 in 932
    const std::vector<BYTE> exists = draw("\x81\xCE");  // U+2203
    const std::vector<BYTE> box = draw("\x85\x40");     // no character
    EXPECT_NE(forAll, box);
    EXPECT_NE(exists, box);
    EXPECT_NE(forAll, exists);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, FontRecordsAndSystemParameters) {
    HFONT f = Font("Courier New", -13, FW_BOLD, 1);
    LOGFONTA lf;
    // With no buffer, the call returns the size a LOGFONTA needs.
    EXPECT_EQ(GetObjectA(f, 0, nullptr), static_cast<int>(sizeof(LOGFONTA)));
    ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(GetObjectType(f), OBJ_FONT);

    Surface8 s(8, 8);
    SelectObject(s.dc, f);
    char name[8];
    // The 8-byte buffer holds seven characters and the terminator, so "Courier New" comes back as
    // "Courier" with a count of 7.
    EXPECT_EQ(GetTextFaceA(s.dc, sizeof name, name), 7);
    EXPECT_STREQ(name, "Courier");
    // The stock system font reports a 16-pixel cell and bold weight.
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    DeleteObject(f);

    LOGFONTA icon;
    // The icon title font uses a negative, character height and a face that resolves to the Sans
    // regular file. A 4-byte buffer, too small for a LOGFONTA, is refused.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
    EXPECT_LT(icon.lfHeight, 0);
    EXPECT_GT(std::strlen(icon.lfFaceName), 0u);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, 4, &icon, 0));
    EXPECT_FALSE(SystemParametersInfoA(0x0030, 0, &icon, 0));
    HFONT iconFont = CreateFontIndirectA(&icon);
    EXPECT_EQ(Base(GetFontFilePath(iconFont)), "LiberationSans-Regular.ttf");
    DeleteObject(iconFont);
}

TEST_F(GdiText, PaletteRelativeColoursUseTheNearestEntry) {
    Surface8 s(60, 30, 1);
    HFONT f = Font("Arial", 24, FW_BOLD);
    SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    // Nearly blue: the nearest entry of the section's table is entry 4.
    SetTextColor(s.dc, RGB(10, 5, 240));
    TextOutA(s.dc, 0, 0, "X", 1);
    EXPECT_GT(s.Count(4), 0);
    EXPECT_EQ(s.Count(4) + s.Count(1), s.w * s.h);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, BadCallsFailCleanly) {
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
    Surface8 s(8, 8);
    EXPECT_FALSE(TextOutA(s.dc, 0, 0, nullptr, 2));
    // Zero characters with no text succeeds and draws nothing.
    EXPECT_TRUE(TextOutA(s.dc, 0, 0, nullptr, 0));
    EXPECT_FALSE(TextOutA(s.dc, 0, 0, "a", -1));
    TEXTMETRICA tm;
    EXPECT_FALSE(GetTextMetricsA(s.dc, nullptr));
    EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
    // Positions and advances at the ends of the range draw nothing and do not wrap.
    HFONT arial = Font("Arial", 16);
    SelectObject(s.dc, arial);
    SetBkMode(s.dc, OPAQUE);
    // Positions near INT_MAX and its negative lie far off the 8 by 8 surface; the calls must still
    // succeed.
    EXPECT_TRUE(TextOutA(s.dc, 0x7FFFFFF0, 0x7FFFFFF0, "WWW", 3));
    EXPECT_TRUE(TextOutA(s.dc, -0x7FFFFFF0, 0, "WWW", 3));
    // Three advances of 0x7FFFFFFF add up to nearly three times the largest int.
    const INT far[3] = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    EXPECT_TRUE(ExtTextOutA(s.dc, 0, 0, 0, nullptr, "WWW", 3, far));
    SIZE ext;
    SetTextAlign(s.dc, TA_UPDATECP);
    EXPECT_TRUE(TextOutA(s.dc, 0, 0, "W", 1));
    // TA_TOP is zero, so this also clears TA_UPDATECP for the calls below.
    SetTextAlign(s.dc, TA_TOP);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(arial);
    // Measuring still works once the drawing font is deleted and the stock font is selected again.
    EXPECT_TRUE(GetTextExtentPoint32A(s.dc, "", 0, &ext));
    // Huge heights are bounded.
    HFONT huge = Font("Arial", 100000);
    SelectObject(s.dc, huge);
    EXPECT_TRUE(TextOutA(s.dc, 0, 0, "a", 1));
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    EXPECT_LE(tm.tmHeight, 2000);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(huge);
}

// A sheet of sample text on the screen, saved as a PNG for looking at.
TEST_F(GdiText, SampleSheetOnTheScreen) {
    headless::Reset();
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    struct Line {
        const char* face;
        int height, weight;
        BYTE italic, charset;
        const char* text;
    } lines[] = {
        {"Arial", 16, FW_NORMAL, 0, ANSI_CHARSET, "Arial 16: The quick brown fox jumps over the lazy dog. \xC9t\xE9 \x80 \x93quoted\x94"},
        {"Arial", -24, FW_BOLD, 0, ANSI_CHARSET, "Arial bold -24: Welcome to the Atlas"},
        {"Times New Roman", 20, FW_NORMAL, 1, ANSI_CHARSET, "Times italic 20: Paris, London, Tokyo"},
        {"Courier New", 14, FW_NORMAL, 0, ANSI_CHARSET, "Courier 14: 0123456789 {}[]()<>"},
        {"Symbol", 20, FW_NORMAL, 0, SYMBOL_CHARSET, "abgdpqw ABGDSW \xA5 \xC5 \xE5 \xF2 \xAE"},
        {"System", 0, FW_BOLD, 0, ANSI_CHARSET, "System default height"},
    };
    int y = 10;
    SetBkMode(screen, TRANSPARENT);
    SetTextColor(screen, RGB(255, 255, 255));
    for (const Line& l : lines) {
        // A height of 0, as in the System line, asks for the face's default size.
        HFONT f = Font(l.face, l.height, l.weight, l.italic, l.charset);
        HGDIOBJ old = SelectObject(screen, f);
        ASSERT_TRUE(TextOutA(screen, 10, y, l.text, static_cast<int>(std::strlen(l.text))));
        TEXTMETRICA tm;
        GetTextMetricsA(screen, &tm);
        // Each line goes below the previous one by that font's cell height plus 6 pixels, so y
        // ends just below the sheet.
        y += tm.tmHeight + 6;
        SelectObject(screen, old);
        DeleteObject(f);
    }
    ReleaseDC(nullptr, screen);
    const Screen& s = GetScreen();
    int lit = 0;
    // Pixel (0,0) is taken as the background, and every pixel in rows 0 to y that differs from it
    // counts as lit.
    for (int yy = 0; yy < y; ++yy)
        for (int x = 0; x < kScreenWidth; ++x) lit += s.Row(yy)[x] != s.Row(0)[0];
    EXPECT_GT(lit, 2000);
    SaveScreenPng(s, (std::string(PW_BINARY_DIR) + "/sample_text.png").c_str());
}

}  // namespace
