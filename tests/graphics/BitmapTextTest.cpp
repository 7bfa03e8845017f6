// Bitmap fonts and text blocks: reading font records, measuring, line
// breaking, alignment and drawing cells from glyph strips, the strips of
// one font at a time, and a golden layout (index bytes and palette).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCByteOrder.h"
#include "graphics/QMCBitmapFont.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"
#include "platform/screen.h"

using namespace plat;

namespace {

constexpr int kCellStep = 8;   // cells lie 8 pixels apart in the strips
const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-\t!";
constexpr int kCharCount = sizeof kChars - 1;

// Index of a character in the test strips (its cells are filled with
// 16 + index, highlighted 120 + index).
int IndexOf(char c) { return static_cast<int>(std::strchr(kChars, c) - kChars); }

int g_StripHeight = 10;
int g_Loads = 0;
std::vector<std::string> g_Loaded;

// Strips for the fonts "Mono" and "Tiny" (and anything else but "Missing").
QMCDibSection TestStrip(const char* name) {
    ++g_Loads;
    g_Loaded.push_back(name);
    const std::string n = name;
    if (n.rfind("Missing", 0) == 0) return QMCDibSection();
    const bool highlight = n.size() >= 2 && n.compare(n.size() - 2, 2, "2d") == 0;
    const int width = kCellStep * kCharCount;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    QMCDibSection strip = CreatePaletteDibSection(dc, gfx::AppPalette(), width, -g_StripHeight, &bits, nullptr);
    DeleteDC(dc);
    if (strip.IsNull()) return strip;
    const int stride = (width + 3) & ~3;
    for (int y = 0; y < g_StripHeight; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<BYTE*>(bits)[y * stride + x] = static_cast<BYTE>((highlight ? 120 : 16) + x / kCellStep);
    return strip;
}

// A font of every test character: width `w` each, or 3 + i % 4 when w is 0.
std::unique_ptr<QMCBitmapFont> MakeFont(const char* name, int w, int height) {
    auto f = std::make_unique<QMCBitmapFont>();
    f->SetName(name);
    f->SetHeight(height);
    for (int i = 0; i < kCharCount; ++i) {
        int width = w != 0 ? w : 3 + i % 4;
        if (kChars[i] == ' ') width = w != 0 ? w : 3;
        f->AddGlyph(static_cast<std::uint8_t>(kChars[i]), i * kCellStep, width);
    }
    return f;
}

class BitmapText : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        GetDCPool().Create(4);
        palette_ = LoadBitmapResourcePalette(1907);
        ASSERT_NE(palette_, nullptr);
        gfx::SetDefaultAppPalette(palette_);
        QMCFontStrips::SetLoader(TestStrip);
        CurrentFontStrips().LoadFontStrips("");  // forget strips of earlier tests
        g_Loads = 0;
        g_Loaded.clear();
        g_StripHeight = 10;
        fonts_.AddTail(MakeFont("Mono", 5, 10).release());
        fonts_.AddTail(MakeFont("Tiny", 0, 10).release());
        fonts_.AddTail(MakeFont("Missing", 5, 10).release());
        SetDefaultBitmapFonts(&fonts_);
        SetDefaultStyleSheet(&sheet_);
        mono_ = AddStyle(1, "mono");  // found without regard to case
        tiny_ = AddStyle(2, "Tiny");
    }
    void TearDown() override {
        SetDefaultBitmapFonts(nullptr);
        SetDefaultStyleSheet(nullptr);
        CurrentFontStrips().LoadFontStrips("");
        QMCFontStrips::SetLoader(nullptr);
        gfx::SetDefaultAppPalette(nullptr);
        DeleteObject(palette_);
    }
    QMCTextStyle* AddStyle(std::int32_t id, const char* face) {
        auto* s = new QMCTextStyle;
        s->m_Id = id;
        s->m_FaceName = face;
        sheet_.GetTextStyles().AddTail(s);
        return s;
    }
    QMCParagraphStyle* AddPara(std::int32_t id, std::int32_t textStyle, char align, int before = 0, int after = 0,
                               int first = 0, int indent = 0) {
        auto* p = new QMCParagraphStyle;
        p->m_Id = id;
        p->m_TextStyleId = textStyle;
        p->m_Alignment = align;
        p->m_SpaceBefore = before;
        p->m_SpaceAfter = after;
        p->m_FirstIndent = first;
        p->m_Indent = indent;
        sheet_.GetParagraphStyles().AddTail(p);
        return p;
    }

    // An off-screen canvas filled with index 255; pixels read top row first.
    struct Page {
        std::unique_ptr<QMCOffscreenCanvas> canvas;
        BYTE* bits = nullptr;
        int w, h, stride;
        bool topDown;
        Page(int width, int height) : w(width), h(height), stride((width + 3) & ~3) {
            canvas = std::make_unique<QMCOffscreenCanvas>(width, height);
            BITMAPINFOHEADER hdr{};
            bits = GetDibBits(canvas->GetBitmap(), &hdr);
            topDown = hdr.biHeight < 0;
            std::memset(bits, 255, static_cast<std::size_t>(stride) * h);
        }
        HDC dc() const { return canvas->GetDC(); }
        BYTE At(int x, int y) const { return bits[static_cast<std::size_t>(topDown ? y : h - 1 - y) * stride + x]; }
        // The characters of a row as (first column, cell value) runs.
        std::vector<std::pair<int, int>> Runs(int y) const {
            std::vector<std::pair<int, int>> runs;
            for (int x = 0; x < w; ++x) {
                const int v = At(x, y);
                if (v != 255 && (runs.empty() || runs.back().second != v || x == 0 || At(x - 1, y) != v))
                    runs.push_back({x, v});
            }
            return runs;
        }
        std::vector<BYTE> Rows() const {
            std::vector<BYTE> out;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) out.push_back(At(x, y));
            return out;
        }
    };

    HPALETTE palette_ = nullptr;
    QMCBitmapFontList fonts_;
    QMCStyleSheet sheet_;
    QMCTextStyle* mono_ = nullptr;
    QMCTextStyle* tiny_ = nullptr;
};

// Big-endian font records.
std::vector<std::uint8_t> FontRecord(const std::string& name, std::int32_t height,
                                     const std::vector<std::tuple<char, std::int32_t, std::int32_t>>& chars) {
    std::vector<std::uint8_t> b;
    auto i32 = [&b](std::int32_t v) {
        QMCByteOrder::AppendBE32(b, static_cast<std::uint32_t>(v));
    };
    QMCByteOrder::AppendBE16(b, static_cast<std::uint16_t>(name.size()));
    for (char c : name) b.push_back(static_cast<std::uint8_t>(c));
    i32(height);
    i32(static_cast<std::int32_t>(chars.size()));
    for (const auto& [c, x, w] : chars) {
        b.push_back(static_cast<std::uint8_t>(c));
        i32(x);
        i32(w);
    }
    return b;
}

TEST(BitmapFontRead, RecordsAndList) {
    std::vector<std::uint8_t> data = {0, 0, 0, 2};
    auto a = FontRecord("Alpha", 12, {{'a', 0, 5}, {'b', 5, 6}, {'a', 11, 9}});
    auto b = FontRecord("Beta", 20, {});
    data.insert(data.end(), a.begin(), a.end());
    data.insert(data.end(), b.begin(), b.end());
    QMCArchive ar(data.data(), static_cast<std::uint32_t>(data.size()));
    QMCBitmapFontList list;
    ASSERT_EQ(list.Read(ar), 1);
    ASSERT_EQ(list.GetCount(), 2);
    QMCBitmapFont* alpha = list.Find("ALPHA");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetHeight(), 12);
    EXPECT_EQ(alpha->GetGlyphCount(), 3);
    EXPECT_EQ(alpha->FindGlyph('a')->m_Width, 5);  // the first entry of a character
    EXPECT_EQ(alpha->GetMaxWidth(), 9);
    EXPECT_EQ(alpha->MeasureText("abz", 3), 11);    // 'z' has no entry
    EXPECT_EQ(alpha->MeasureText("ab\0a", 4), 11);  // stops at the NUL
    EXPECT_EQ(alpha->MeasureText("abab", 2), 11);
    EXPECT_EQ(list.Find("Gamma"), nullptr);

    // A cut record fails the list after the fonts before it.
    std::vector<std::uint8_t> cut = {0, 0, 0, 3};
    cut.insert(cut.end(), a.begin(), a.end());
    cut.insert(cut.end(), b.begin(), b.end() - 2);
    QMCArchive ar2(cut.data(), static_cast<std::uint32_t>(cut.size()));
    QMCBitmapFontList list2;
    EXPECT_EQ(list2.Read(ar2), 0);
    EXPECT_EQ(list2.GetCount(), 1);

    // Hostile counts and widths.
    auto neg = FontRecord("Neg", 10, {});
    neg[neg.size() - 4] = 0x80;  // count < 0
    QMCArchive ar3(neg.data(), static_cast<std::uint32_t>(neg.size()));
    QMCBitmapFont font;
    EXPECT_EQ(font.Read(ar3), 0);
    auto wide = FontRecord("Wide", 10, {{'x', 0, 0x7FFFFFFF}, {'y', -50, -7}});
    QMCArchive ar4(wide.data(), static_cast<std::uint32_t>(wide.size()));
    QMCBitmapFont w;
    ASSERT_EQ(w.Read(ar4), 1);
    EXPECT_EQ(w.MeasureText("xxxxy", 5), 4 * 32767);  // widths bounded, negative ones 0
}

TEST_F(BitmapText, LineBreaksAtSpacesHyphensAndTabs) {
    QMCTextBlock block(nullptr, mono_, QMCPoint(0, 0), nullptr);
    EXPECT_EQ(block.GetLineHeight(), 10);
    EXPECT_EQ(block.GetLineWidth(), 1000);
    // "aaa bbb ccc": 55 pixels; the first two words with their spaces 40.
    EXPECT_EQ(block.FindLineBreak("aaa bbb ccc", 45), 8);
    EXPECT_EQ(block.FindLineBreak("aaa bbb ccc", 40), 4);  // 40 is not less than 40
    EXPECT_EQ(block.FindLineBreak("aaa bbb ccc", 55), 0);  // the rest fits
    EXPECT_EQ(block.FindLineBreak("well-known words", 40), 5);
    EXPECT_EQ(block.FindLineBreak("ab\tcd ef", 35), 6);
    EXPECT_EQ(block.FindLineBreak("ab\tcd ef", 30), 3);
    EXPECT_EQ(block.FindLineBreak("unbreakableword", 20), 0);
    EXPECT_EQ(block.FindLineBreak("aaa bbb ccc", 0), 0);  // 0: the line width
    block.MeasureText("aaa bbb", -1, 4);
    EXPECT_EQ(block.GetLastWidth(), 15);
    EXPECT_EQ(block.MeasureText("aaa bbb", 2, 0), 10);
    // Lines and heights.
    QMCParagraphStyle* p = AddPara(30, 1, 'L', 5, 7, 0, 0);
    plat::RECT r{0, 0, 46, 100};  // line width 45
    QMCTextBlock para(nullptr, p, QMCPoint(0, 0), &r);
    EXPECT_EQ(para.CountLines("aaa bbb ccc ddd eee"), 3);
    EXPECT_EQ(para.CountLines(""), 0);
    EXPECT_EQ(para.GetHeight(3), 3 * 10 + 5 + 7);
    EXPECT_EQ(para.GetHighlightColour(), mono_->m_HighlightBackColour);
    // Caret placement from a width.
    Page page(10, 10);
    QMCTextBlock caret(page.dc(), mono_, QMCPoint(0, 0), nullptr);
    EXPECT_EQ(caret.CountCharsInWidth("abcdef", 12), 3);
    EXPECT_EQ(caret.CountCharsInWidth("abcdef", 10), 2);
    EXPECT_EQ(caret.CountCharsInWidth("abc", 100), 3);
    EXPECT_EQ(caret.CountCharsInWidth("abc", 0), 0);
    EXPECT_EQ(block.CountCharsInWidth("abc", 5), 0);  // no DC
}

TEST_F(BitmapText, GetHeightOfThreeLines) {
    AddPara(40, 1, 'L', 5, 7);
    g_StripHeight = 20;
    QMCBitmapFont* f = fonts_.Find("Mono");
    f->SetHeight(20);
    QMCTextBlock block(nullptr, sheet_.FindParagraphStyle(40), QMCPoint(0, 0), nullptr);
    EXPECT_EQ(block.GetHeight(3), 72);
}

TEST_F(BitmapText, DrawsCellsAtTheCursorAndWrapsWithIndents) {
    Page page(100, 60);
    QMCParagraphStyle* p = AddPara(50, 1, 'L', 2, 3, 10, 4);
    plat::RECT r{0, 0, 46, 60};  // line width 45
    QMCTextBlock block(page.dc(), p, QMCPoint(0, 0), &r);
    ASSERT_EQ(block.DrawText("abc def ghi", 0), 1);
    // First line at the first-line indent, below the space before: "abc "
    // (the second word would reach 40 >= 45 - 10).
    auto line1 = page.Runs(2);
    ASSERT_EQ(line1.size(), 4u);
    EXPECT_EQ(line1[0], std::make_pair(10, 16 + IndexOf('a')));
    EXPECT_EQ(line1[2], std::make_pair(20, 16 + IndexOf('c')));
    EXPECT_EQ(line1[3], std::make_pair(25, 16 + IndexOf(' ')));
    EXPECT_EQ(page.At(10, 1), 255);  // nothing above the space before
    // Second line at the indent: "def ghi" is 35 wide and fits in 41.
    auto line2 = page.Runs(12);
    ASSERT_FALSE(line2.empty());
    EXPECT_EQ(line2[0], std::make_pair(4, 16 + IndexOf('d')));
    EXPECT_EQ(line2.back(), std::make_pair(34, 16 + IndexOf('i')));
    // The cursor ends at the margin below the last line's top plus the space after.
    POINT pos;
    GetCurrentPositionEx(page.dc(), &pos);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 2 + 10 + 3);
}

TEST_F(BitmapText, CentredLineAndClippedLongWord) {
    Page page(140, 30);
    QMCParagraphStyle* c = AddPara(60, 1, 'C');
    plat::RECT r{10, 0, 111, 30};  // 101 wide: line width 100
    QMCTextBlock block(page.dc(), c, QMCPoint(10, 0), &r);
    block.DrawText("abcdefgh", 0);  // 40 pixels
    auto runs = page.Runs(0);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].first, 10 + 30);
    // The alignment byte is a character: 'c' is left alignment.
    Page lower(140, 30);
    QMCTextBlock leftish(lower.dc(), AddPara(61, 1, 'c'), QMCPoint(10, 0), &r);
    leftish.DrawText("abcdefgh", 0);
    ASSERT_FALSE(lower.Runs(0).empty());
    EXPECT_EQ(lower.Runs(0)[0].first, 10);
    // A word longer than the line stays on one line; cells reaching the
    // right edge are skipped while the cursor advances.
    Page wide(140, 30);
    plat::RECT narrow{0, 0, 21, 30};
    QMCTextBlock left(wide.dc(), mono_, QMCPoint(0, 0), &narrow);
    left.DrawText("abcdefgh", 0);
    auto cut = wide.Runs(0);
    ASSERT_EQ(cut.size(), 4u);  // a-d end left of 21; e would end at 25
    EXPECT_EQ(cut.back().first, 15);
    for (int y = 10; y < 30; ++y) EXPECT_EQ(wide.At(0, y), 255);
    POINT pos;
    GetCurrentPositionEx(wide.dc(), &pos);
    EXPECT_EQ(pos.y, 0);
}

TEST_F(BitmapText, EmptyTextAppliesSpacingAndMissingStylesDrawNothing) {
    Page page(40, 40);
    QMCParagraphStyle* p = AddPara(70, 1, 'L', 6, 9);
    QMCTextBlock block(page.dc(), p, QMCPoint(3, 4), nullptr);
    EXPECT_EQ(block.DrawText("", 0), 1);
    POINT pos;
    GetCurrentPositionEx(page.dc(), &pos);
    EXPECT_EQ(pos.x, 3);
    EXPECT_EQ(pos.y, 4 + 6 + 9);
    // A paragraph style whose text style is missing, and a face with no font.
    QMCParagraphStyle* orphan = AddPara(71, 999, 'L');
    QMCTextBlock none(page.dc(), orphan, QMCPoint(0, 0), nullptr);
    EXPECT_EQ(none.DrawText("abc", 0), 1);
    EXPECT_EQ(none.DrawRun(-1, "abc", 0), 1);
    QMCTextStyle* unknown = AddStyle(9, "NoSuchFont");
    QMCTextBlock nofont(page.dc(), unknown, QMCPoint(0, 0), nullptr);
    EXPECT_EQ(nofont.DrawText("abc", 0), 1);
    EXPECT_EQ(nofont.GetLineHeight(), 0);
    QMCTextBlock nodc(nullptr, mono_, QMCPoint(0, 0), nullptr);
    EXPECT_EQ(nodc.DrawRun(-1, "abc", 0), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(page.At(x, y), 255);
}

// A style the program makes for itself, whose face has no bitmap font, is
// measured and drawn in its GDI font: the run starts at the current
// position, top-aligned whatever the DC's alignment, and moves it on by its
// width; a read style with the same face still draws nothing.
TEST_F(BitmapText, AProgramStyleWithoutABitmapFontUsesItsGdiFont) {
    Page page(80, 30);
    QMCTextStyle* own = AddStyle(20, "Sans Serif");
    own->m_GdiFallback = 1;
    own->m_Size = 280;
    own->m_TextColour = QMCColour(0, 0, 0);
    SetTextAlign(page.dc(), TA_BASELINE);
    QMCTextBlock block(page.dc(), own, QMCPoint(2, 3), nullptr);
    const std::int32_t line = block.GetLineHeight();
    EXPECT_GT(line, 8);
    const std::int32_t one = block.MeasureText("a", -1, 0);
    EXPECT_GT(one, 0);
    EXPECT_GT(block.MeasureText("ab", -1, 0), one);
    EXPECT_EQ(block.DrawRun(1, "ab", 0), 1);
    POINT pos;
    GetCurrentPositionEx(page.dc(), &pos);
    EXPECT_EQ(pos.x, 2 + one);
    EXPECT_EQ(pos.y, 3);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            if (page.At(x, y) == 255) continue;
            ++ink;
            EXPECT_TRUE(x >= 2 && x < 2 + one + 1 && y >= 3 && y < 3 + line) << x << "," << y;
        }
    EXPECT_GT(ink, 0);
    QMCTextStyle* read = AddStyle(21, "Sans Serif");
    QMCTextBlock plain(page.dc(), read, QMCPoint(0, 0), nullptr);
    EXPECT_EQ(plain.GetLineHeight(), 0);
    EXPECT_EQ(plain.MeasureText("ab", -1, 0), 0);
}

TEST_F(BitmapText, HighlightedRunsUseTheHighlightStrip) {
    Page page(60, 12);
    QMCTextBlock block(page.dc(), mono_, QMCPoint(0, 0), nullptr);
    block.DrawRun(2, "abc", 1);
    auto runs = page.Runs(0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].second, 120 + IndexOf('a'));
    EXPECT_EQ(runs[1].second, 120 + IndexOf('b'));
    // Colours and background mode are put back.
    EXPECT_EQ(GetBkMode(page.dc()), OPAQUE);
    SetBkMode(page.dc(), TRANSPARENT);
    block.DrawRun(-1, "a", 1);
    EXPECT_EQ(GetBkMode(page.dc()), TRANSPARENT);
}

// Each font's draw uses its own strips even after another font loaded its
// pair (and so deleted the first pair's bitmaps).
TEST_F(BitmapText, StripsFollowTheFontThatDraws) {
    g_StripHeight = 10;
    Page page(120, 12);
    QMCTextBlock a(page.dc(), mono_, QMCPoint(0, 0), nullptr);
    a.DrawRun(-1, "a", 0);
    const int loadsAfterA = g_Loads;
    EXPECT_EQ(loadsAfterA, 2);
    a.DrawRun(-1, "b", 0);
    EXPECT_EQ(g_Loads, loadsAfterA);  // the held pair is reused
    QMCTextBlock b(page.dc(), tiny_, QMCPoint(20, 0), nullptr);
    b.DrawRun(-1, "c", 0);
    EXPECT_EQ(g_Loads, 4);
    EXPECT_EQ(g_Loaded[2], "Tiny1d");
    EXPECT_EQ(g_Loaded[3], "Tiny2d");
    QMCTextBlock again(page.dc(), mono_, QMCPoint(40, 0), nullptr);
    again.DrawRun(-1, "d", 0);
    EXPECT_EQ(g_Loads, 6);
    auto runs = page.Runs(0);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[3], std::make_pair(40, 16 + IndexOf('d')));
    // A font without strip resources draws nothing but still advances.
    QMCTextStyle* missing = AddStyle(12, "Missing");
    Page blank(60, 12);
    QMCTextBlock m(blank.dc(), missing, QMCPoint(0, 0), nullptr);
    m.DrawRun(-1, "abc", 0);
    POINT pos;
    GetCurrentPositionEx(blank.dc(), &pos);
    EXPECT_EQ(pos.x, 15);
    EXPECT_TRUE(blank.Runs(0).empty());
}

TEST_F(BitmapText, RangeAlignmentAndEmphasisHelpers) {
    Page page(120, 40);
    QMCParagraphStyle* p = AddPara(90, 1, 'R', 0, 0, 0, 0);
    plat::RECT r{0, 0, 101, 20};  // line width 100
    QMCTextBlock block(page.dc(), p, QMCPoint(0, 0), &r);
    // Characters 2..4 of a one-line paragraph, at their place in the line.
    block.DrawTextRange("abcdef", 2, 5);
    auto runs = page.Runs(0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], std::make_pair(10, 16 + IndexOf('c')));
    // Right alignment of a 30-pixel line.
    block.BeginAlignedParagraph();
    block.AlignLine(30);
    POINT pos;
    GetCurrentPositionEx(page.dc(), &pos);
    EXPECT_EQ(pos.x, 70);
    EXPECT_EQ(block.IsOutside(), 0);
    MoveToEx(page.dc(), 0, 25, nullptr);
    EXPECT_EQ(block.IsOutside(), 1);
    // The emphasised GDI font goes in and out of the DC.
    HGDIOBJ before = GetCurrentObject(page.dc(), OBJ_FONT);
    block.SelectEmphasis(1);
    EXPECT_NE(GetCurrentObject(page.dc(), OBJ_FONT), before);
    block.DeselectEmphasis();
    EXPECT_EQ(GetCurrentObject(page.dc(), OBJ_FONT), before);
    block.SelectEmphasis(0);  // left selected: the block puts it back when it ends
}

// One-bit strips take the style's colours: set bits in the background
// colour, clear bits in the text colour, as a monochrome copy does.
QMCDibSection MonoStrip(const char*) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[2];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 16;
    info.h.biHeight = -4;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.c[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Cell 0 (x 0-3): left half clear, right half set.
    for (int y = 0; y < 4; ++y) static_cast<BYTE*>(bits)[y * 4] = 0x30;
    return QMCDibSection(b, bits, 1);
}

TEST_F(BitmapText, OneBitStripsTakeTheStyleColours) {
    QMCFontStrips::SetLoader(MonoStrip);
    auto* font = new QMCBitmapFont;
    font->SetName("MonoBits");
    font->SetHeight(4);
    font->AddGlyph('x', 0, 4);
    fonts_.AddTail(font);
    QMCTextStyle* s = AddStyle(20, "MonoBits");
    s->m_TextColour = QMCColour(255, 0, 0);
    s->m_BackColour = QMCColour(0, 0, 255);
    Page page(8, 4);
    QMCTextBlock block(page.dc(), s, QMCPoint(0, 0), nullptr);
    block.DrawRun(-1, "x", 0);
    const int red = static_cast<int>(GetNearestPaletteIndex(palette_, RGB(255, 0, 0)));
    const int blue = static_cast<int>(GetNearestPaletteIndex(palette_, RGB(0, 0, 255)));
    EXPECT_EQ(page.At(0, 0), red);
    EXPECT_EQ(page.At(1, 3), red);
    EXPECT_EQ(page.At(2, 0), blue);
    EXPECT_EQ(page.At(3, 3), blue);
    EXPECT_EQ(page.At(4, 0), 255);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A page of paragraphs in the variable-width font: left with indents,
// centred, right-aligned and a highlighted run, against the stored index
// bytes and palette dump (PW_UPDATE_GOLDEN=1 writes them anew).
TEST_F(BitmapText, GoldenLayout) {
    const int w = 160, h = 100;
    Page page(w, h);
    QMCParagraphStyle* left = AddPara(80, 2, 'L', 2, 2, 12, 4);
    QMCParagraphStyle* centre = AddPara(81, 2, 'C', 3, 1);
    QMCParagraphStyle* right = AddPara(82, 2, 'R', 0, 4);
    plat::RECT r{4, 4, 156, 96};
    POINT pos;
    {
        QMCTextBlock b(page.dc(), left, QMCPoint(4, 4), &r);
        b.DrawText("The quick brown fox jumps over the lazy dog, then naps.", 0);
        GetCurrentPositionEx(page.dc(), &pos);
    }
    {
        QMCTextBlock b(page.dc(), centre, QMCPoint(4, pos.y + 10), &r);
        b.DrawText("Centred words in a box", 0);
        GetCurrentPositionEx(page.dc(), &pos);
    }
    {
        QMCTextBlock b(page.dc(), right, QMCPoint(4, pos.y + 10), &r);
        b.DrawText("Right-aligned text wraps onto lines", 0);
        GetCurrentPositionEx(page.dc(), &pos);
    }
    {
        QMCTextBlock b(page.dc(), tiny_, QMCPoint(4, pos.y + 10), &r);
        b.DrawRun(-1, "Picked", 1);
    }
    const std::vector<BYTE> pixels = page.Rows();
    std::ostringstream pal;
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette_, 0, 256, entries), 256u);
    for (const auto& e : entries) pal << int(e.peRed) << ' ' << int(e.peGreen) << ' ' << int(e.peBlue) << '\n';

    // For looking at: the page on a screen record saved as PNG.
    auto screen = std::make_unique<Screen>();
    for (int y = 0; y < h; ++y) std::memcpy(screen->Row(y), pixels.data() + y * w, w);
    for (int i = 0; i < 256; ++i) screen->palette[i] = entries[i];
    SaveScreenPng(*screen, (std::string(PW_BINARY_DIR) + "/golden_bitmap_text.png").c_str());

    const std::string dir = std::string(PW_SOURCE_DIR) + "/tests/graphics/golden/";
    const std::string idxPath = dir + "bitmap_text_layout.idx";
    const std::string palPath = dir + "bitmap_text_layout.pal";
    if (std::getenv("PW_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(idxPath, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                                       static_cast<std::streamsize>(pixels.size()));
        std::ofstream(palPath, std::ios::binary) << pal.str();
    }
    const std::vector<std::uint8_t> golden = ReadAll(idxPath);
    const std::vector<std::uint8_t> goldenPal = ReadAll(palPath);
    ASSERT_EQ(golden.size(), pixels.size()) << "missing golden file " << idxPath;
    EXPECT_EQ(std::string(goldenPal.begin(), goldenPal.end()), pal.str());
    int differ = 0, firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] != golden[i] && differ++ == 0) firstX = static_cast<int>(i % w), firstY = static_cast<int>(i / w);
    EXPECT_EQ(differ, 0) << "first difference at (" << firstX << ", " << firstY << ")";
}

}  // namespace
