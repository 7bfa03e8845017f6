// Character sets, font descriptions, the font cache, glyph elements and the
// canvas's GDI text operations.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCCharSet.h"
#include "graphics/QMCFont.h"
#include "graphics/QMCGlyph.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"

using namespace plat;

namespace {

// Each case pairs a Unicode value with the code Map should return; 0xFFFF means the set has no
// code for it, as for 0x20AC and 0x0100, while 0x2019 is found by searching the C1 codes and gives
// 0x92.
TEST(CharSet, AnsiMapsLatinOneToItselfAndSearchesTheC1Range) {
    const QMCCharSet& ansi = GetAnsiCharSet();
    struct Case {
        std::uint16_t unicode, code;
    } cases[] = {{0xE9, 0xE9}, {0x41, 0x41}, {0x2019, 0x92}, {0x20AC, 0xFFFF}, {0x017D, 0xFFFF},
                 {0x0178, 0x9F}, {0x0100, 0xFFFF},
                 {0xFFFF, 0x80}};  // searched like any value: the first code without a character
    // Streaming the Unicode value in hex labels whichever case fails.
    for (const Case& c : cases) EXPECT_EQ(ansi.Map(c.unicode), c.code) << std::hex << c.unicode;
    EXPECT_EQ(ansi.GetId(), 0);
    EXPECT_EQ(ansi.GetDefaultChar(), '?');
    // ToUnicode gives 0xFFFF for a code that holds no character, which is why a Map of 0xFFFF
    // lands on 0x80.
    EXPECT_EQ(ansi.ToUnicode(0x80), 0xFFFF);
    EXPECT_EQ(ansi.ToUnicode(0x92), 0x2019);
}

// The Symbol set has no identity range, so even a plain ASCII value such as 0x41 is only found if
// its table lists it.
TEST(CharSet, SymbolSearchesItsTable) {
    const QMCCharSet& sym = GetSymbolCharSet();
    EXPECT_EQ(sym.Map(0x3B1), 0x61);
    EXPECT_EQ(sym.Map(0x391), 0x41);
    EXPECT_EQ(sym.Map(0x41), 0xFFFF);  // the Latin letter A
    EXPECT_EQ(sym.Map(0x2200), 0x22);
    EXPECT_EQ(sym.Map(0x221E), 0xA5);
    EXPECT_EQ(sym.Map(0x2295), 0xC5);
    EXPECT_EQ(sym.Map(0x2211), 0xE5);
    EXPECT_EQ(sym.Map(0x222B), 0xF2);
    EXPECT_EQ(sym.Map(0xFFFF), 0xA0);  // the first code without a character
    EXPECT_EQ(sym.ToUnicode(0xA0), 0xFFFF);
    EXPECT_EQ(sym.ToUnicode(0xEA), 0xFFFF);
    // Codes 0xA0 and 0xEA have no character, while 0x85 comes back unchanged.
    EXPECT_EQ(sym.ToUnicode(0x85), 0x85);
    EXPECT_EQ(sym.GetId(), 1);
    EXPECT_EQ(sym.GetDefaultChar(), ' ');
}

// Encode writes nothing and returns 0 when the buffer holds fewer than two bytes; with two, it
// writes one code byte and a terminating zero and returns 1.
TEST(CharSet, EncodingNeedsTwoBytes) {
    char buffer[2] = {'x', 'y'};
    EXPECT_EQ(GetAnsiCharSet().Encode(buffer, 1, 'A'), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(buffer[1], 'y');
    EXPECT_EQ(GetAnsiCharSet().Encode(buffer, 2, 0xE9), 1);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xE9);
    EXPECT_EQ(buffer[1], '\0');
}

// The registry is a singly linked list: ANSI at the head, Symbol second, and nothing after it.
TEST(CharSet, RegistryHoldsAnsiThenSymbol) {
    const auto* n = GetCharSetRegistry().GetHead();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->set, &GetAnsiCharSet());
    ASSERT_NE(n->next, nullptr);
    EXPECT_EQ(n->next->set, &GetSymbolCharSet());
    EXPECT_EQ(n->next->next, nullptr);
}

// The constructor turns face 0 into Times, height 0 into 12 and weight 0 into 400.
TEST(FontDesc, SettersNormalise) {
    QMCFontDesc d(QMCFontDesc::kFaceByName, 0, 0, 1);
    EXPECT_EQ(d.GetFaceId(), QMCFontDesc::kFaceTimes);  // 0 stores 1
    EXPECT_EQ(d.GetHeight(), 12);
    EXPECT_EQ(d.GetWeight(), 400);
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.IsItalic(), 1);
    // Changing the face also changes the character set: Symbol uses set 1, Arial set 0.
    d.SetFaceId(QMCFontDesc::kFaceSymbol);
    EXPECT_EQ(d.GetCharSetId(), 1);
    d.SetFaceId(QMCFontDesc::kFaceArial);
    EXPECT_EQ(d.GetCharSetId(), 0);
    d.SetBold(1);
    EXPECT_EQ(d.GetWeight(), 700);
    // A negative width is clamped to 0.
    d.SetWidth(-3);
    EXPECT_EQ(d.GetWidth(), 0);
    // A face name makes the face by-name (id 0) and is cut to 31 characters, leaving room for the
    // terminator.
    d.SetFaceName("A very long face name that goes on past thirty-two characters");
    EXPECT_EQ(d.GetFaceId(), 0);
    EXPECT_EQ(std::strlen(d.GetFaceName()), 31u);
}

TEST(FontDesc, EqualityRules) {
    QMCFontDesc a("Arial", 14, 400, 0), b("Courier New", 14, 400, 0);
    EXPECT_NE(a, b);  // by-name faces compare their names
    QMCFontDesc c = a;
    EXPECT_EQ(a, c);
    // Giving t2 back its face id after naming it makes the stored name irrelevant to the
    // comparison.
    QMCFontDesc t1(QMCFontDesc::kFaceTimes, 14, 400, 0), t2 = t1;
    t2.SetFaceName("Other");
    t2.SetFaceId(QMCFontDesc::kFaceTimes);
    EXPECT_EQ(t1, t2);  // face id 1: names ignored
    // Zero height and weight are normalised at construction, so these two descriptions compare
    // equal.
    EXPECT_EQ(QMCFontDesc(QMCFontDesc::kFaceTimes, 0, 0, 0), QMCFontDesc(QMCFontDesc::kFaceTimes, 12, 400, 0));
    QMCFontDesc italic(QMCFontDesc::kFaceTimes, 12, 400, 1);
    EXPECT_NE(italic, t1);
}

// Each test gets a reset headless platform, a pool of four device contexts and a default
// application palette; TearDown clears the default before deleting the palette, so the default
// never refers to a deleted object.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        GetDCPool().Create(4);
        palette_ = LoadBitmapResourcePalette(1907);
        ASSERT_NE(palette_, nullptr);
        gfx::SetDefaultAppPalette(palette_);
    }
    void TearDown() override {
        gfx::SetDefaultAppPalette(nullptr);
        DeleteObject(palette_);
    }
    HPALETTE palette_ = nullptr;
};

// The cache hands out one font object per distinct description, so an equal description returns
// the same pointer.
TEST_F(FontFixture, CacheSharesEqualDescriptions) {
    QMCFontCache& cache = GetFontCache();
    QMCFont* a = cache.FindOrCreate(QMCFontDesc("Gfx3 Face One", 15, 400, 0));
    QMCFont* b = cache.FindOrCreate(QMCFontDesc("Gfx3 Face Two", 15, 400, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, cache.FindOrCreate(QMCFontDesc("Gfx3 Face One", 15, 400, 0)));
    // Times with zero height and weight normalises to 12 and 400, the description of the cache's
    // default font.
    QMCFont* times = cache.FindOrCreate(QMCFontDesc(QMCFontDesc::kFaceTimes, 0, 0, 0));
    EXPECT_EQ(times, cache.GetDefaultFont());
    // New ports take the default font.
    QMCGraphicsPort port;
    EXPECT_EQ(port.GetFont(), cache.GetDefaultFont());
    // The set id 1 always yields the Symbol face.
    QMCFontDesc sym("Arial", 15, 400, 0);
    sym.SetCharSetId(1);
    QMCFont* s = cache.FindOrCreate(sym);
    LOGFONTA lf;
    // GetObjectA returns the number of bytes it filled; a full LOGFONTA shows the handle is a
    // font.
    ASSERT_EQ(GetObjectA(s->GetHandle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, "Symbol");
    EXPECT_EQ(lf.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(s->GetCharSet(), &GetSymbolCharSet());
    ASSERT_EQ(GetObjectA(times->GetHandle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    EXPECT_EQ(lf.lfPitchAndFamily, 0x12);
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWeight, 400);
}

// Each setter builds a new description and fetches the font from the cache, so after these three
// calls the port's font is the very object a direct lookup of Arial, 20, weight 700 returns.
TEST_F(FontFixture, PortFontChangesGoThroughTheCache) {
    QMCGraphicsPort port;
    port.SetFontFace(QMCFontDesc::kFaceArial);
    port.SetFontHeight(20);
    port.SetFontBold(1);
    QMCFont* f = port.GetFont();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetDesc().GetFaceId(), QMCFontDesc::kFaceArial);
    EXPECT_EQ(f->GetDesc().GetHeight(), 20);
    EXPECT_EQ(f->GetDesc().GetWeight(), 700);
    EXPECT_EQ(f, GetFontCache().FindOrCreate(QMCFontDesc(QMCFontDesc::kFaceArial, 20, 700, 0)));
    port.SetFontItalic(1);
    EXPECT_EQ(port.GetFont()->GetDesc().IsItalic(), 1);
    port.SetFontName("Courier New");
    EXPECT_STREQ(port.GetFont()->GetDesc().GetFaceName(), "Courier New");
}

// GetGlyph accepts codes up to 255 and returns null above; repeated calls return the same glyph
// object.
TEST_F(FontFixture, GlyphsOfAFont) {
    QMCFont* f = GetFontCache().FindOrCreate(QMCFontDesc(QMCFontDesc::kFaceArial, 20, 400, 0));
    EXPECT_EQ(f->GetGlyph(256), nullptr);
    QMCGlyph* a = f->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, f->GetGlyph('A'));
    EXPECT_EQ(a->Self(), a);
    EXPECT_EQ(a->GetFontRef(), f);
    EXPECT_EQ(a->GetUnicode(), 'A');
    EXPECT_GT(a->GetWidth(), 0);
    EXPECT_GT(a->GetAscent(), a->GetDescent());
    EXPECT_GT(a->GetDescent(), 0);
    EXPECT_EQ(f->GetDefaultGlyph()->GetCode(), '?');
    // Break tests by Unicode value.
    EXPECT_EQ(f->GetGlyph(' ')->CanBreakBefore(), 1);
    EXPECT_EQ(f->GetGlyph('(')->CanBreakBefore(), 1);
    EXPECT_EQ(f->GetGlyph(')')->CanBreakBefore(), 0);
    EXPECT_EQ(f->GetGlyph(')')->CanBreakAfter(), 1);
    EXPECT_EQ(f->GetGlyph('-')->CanBreakAfter(), 1);
    EXPECT_EQ(f->GetGlyph(0xAD)->CanBreakAfter(), 1);
    EXPECT_EQ(a->CanBreakAfter(), 0);
    // A value the ANSI set lacks comes from the Symbol font of the same description.
    QMCGlyph* alpha = f->GetGlyphFor(0x3B1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetCode(), 0x61);
    EXPECT_EQ(alpha->GetFont()->GetCharSet(), &GetSymbolCharSet());
    EXPECT_EQ(alpha->GetFont()->GetDesc().GetHeight(), 20);
    EXPECT_EQ(f->GetGlyphFor(0xE9)->GetCode(), 0xE9);
    // A value neither set maps yields the font's default glyph.
    EXPECT_EQ(f->GetGlyphFor(0x4E00), f->GetDefaultGlyph());
}

TEST_F(FontFixture, CanvasTextDrawsAtTheBaseline) {
    QMCOffscreenCanvas canvas(120, 40);
    BITMAPINFOHEADER h{};
    BYTE* bits = GetDibBits(canvas.GetBitmap(), &h);
    ASSERT_NE(bits, nullptr);
    // DIB rows are padded to a multiple of four bytes; 120 already is one, so the stride is 120.
    const int stride = (120 + 3) & ~3;
    // Filling with 7 lets any drawn pixel be found by differing from it.
    std::memset(bits, 7, static_cast<std::size_t>(stride) * 40);
    QMCGraphicsPort& port = canvas.GetPort();
    port.SetFontDesc(QMCFontDesc(QMCFontDesc::kFaceArial, 20, 400, 0));
    port.SetTextColour(QMCColour(0, 0, 0));
    std::int16_t ascent, descent, leading, maxWidth;
    canvas.GetTextMetrics(ascent, descent, leading, maxWidth);
    // The line height equals the requested height of 20.
    EXPECT_EQ(ascent + descent, 20);
    EXPECT_GT(maxWidth, 0);
    const std::int32_t w = canvas.GetTextWidth("Hi", -1);
    EXPECT_GT(w, 0);
    // A length of -1 measures up to the terminator, so "Hi" and the first two characters of "Hix"
    // have the same width.
    EXPECT_EQ(w, canvas.GetTextWidth("Hix", 2));
    // The rectangle is 20 pixels high, exactly one line, so the baseline falls at its top plus the
    // ascent.
    ASSERT_EQ(canvas.DrawTextInRect(QMCRect(0, 10, 120, 30), "Hi", -1, 1, 1), 1);
    // Centred: ink inside the rectangle around its middle; the baseline at
    // top + above for a rectangle as high as the line.
    int minX = 999, maxX = -1, maxY = -1, minY = 999;
    for (int y = 0; y < 40; ++y) {
        // A positive biHeight means the DIB is stored bottom-up, so screen row y sits at stored
        // row 39 - y.
        const BYTE* row = bits + static_cast<std::size_t>(h.biHeight < 0 ? y : 39 - y) * stride;
        for (int x = 0; x < 120; ++x)
            if (row[x] != 7) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    // The rectangle spans 0 to 120, so centred ink has its middle near 60, with 3 pixels allowed
    // for glyph shapes.
    EXPECT_NEAR((minX + maxX) / 2.0, 60.0, 3.0);
    // With the rectangle top at 10, the baseline is row 10 + ascent.
    EXPECT_LT(maxY, 10 + ascent);  // "Hi" has no descender: ink ends above the baseline
    EXPECT_GE(minY, 10);
}

}  // namespace
