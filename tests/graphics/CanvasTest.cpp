// Canvases, the off-screen DC pool, the graphics port and the primitives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPen.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/windows.h"

using namespace plat;

namespace {

// A 256-entry application palette: the static colours at the ends (explicit),
// entry i = (i, 255 - i, 7i mod 256) between them.
HPALETTE MakeAppPalette() {
    // LOGPALETTE already holds one PALETTEENTRY, so 255 more make room for all 256 entries that
    // palNumEntries declares.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        // Indexes 0-9 and 246-255 are the twenty static slots; under the Win32 meaning of
        // PC_EXPLICIT the red byte i is read as a hardware palette index, so these entries name
        // the system colours rather than carry RGB values of their own.
        if (i < 10 || i >= 246) {
            lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};
        } else {
            // Between the ends entry i is (i, 255 - i, 7i) cut to a byte, for example i = 100
            // gives (100, 155, 188); PC_NOCOLLAPSE keeps these entries apart even where they match
            // a colour already in the system palette.
            lp->palPalEntry[i] =
                PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), PC_NOCOLLAPSE};
        }
    }
    return CreatePalette(lp);
}

// Entry(i) is the colour of app palette slot i for i in 10..245, so drawing with Entry(15) should
// land as index 15 and Rows shows it as the digit 5.
QMCColour Entry(int i) { return QMCColour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)); }

class Canvas : public ::testing::Test {
protected:
    // Every test starts from a reset headless screen, a pool of four DCs (the pool test counts on
    // exactly four), key index 255 and no recorded report, and with the app palette realized on
    // the screen DC so screen indexes match palette slots.
    void SetUp() override {
        headless::Reset();
        GetDCPool().Create(4);
        palette_ = MakeAppPalette();
        gfx::SetDefaultAppPalette(palette_);
        gfx::SetDefaultTransparentColour(255);
        gfx::ClearLastReported();
        HDC screen = GetDC(nullptr);
        SelectPalette(screen, palette_, FALSE);
        RealizePalette(screen);
        ReleaseDC(nullptr, screen);
    }
    void TearDown() override {
        // Each test must hand back every pooled DC it took; a canvas or Acquire left over shows up
        // here as a nonzero count.
        EXPECT_EQ(GetDCPool().InUse(), 0);
        gfx::SetDefaultAppPalette(nullptr);
        DeleteObject(palette_);
    }
    HPALETTE palette_ = nullptr;
};

// Pixel rows of an off-screen canvas in picture order, '.' for 0.
std::string Rows(QMCOffscreenCanvas& c) {
    // Rows go from the top of the picture; a negative biHeight means the rows are stored top-down,
    // otherwise the last picture row comes first in memory.
    BITMAPINFOHEADER h{};
    const BYTE* bits = GetDibBits(c.GetBitmap(), &h);
    // DIB rows are padded to a multiple of four bytes, so width 5 gives a stride of 8 and width 3
    // a stride of 4.
    const int w = h.biWidth, ht = std::abs(h.biHeight), stride = (w + 3) & ~3;
    std::string s;
    for (int y = 0; y < ht; ++y) {
        const BYTE* row = bits + (h.biHeight < 0 ? y : ht - 1 - y) * stride;
        // Only the last decimal digit is shown, so 17 prints as 7 and the key 255 prints as 5,
        // with '/' closing each row.
        for (int x = 0; x < w; ++x) s += row[x] == 0 ? '.' : static_cast<char>('0' + row[x] % 10);
        s += '/';
    }
    return s;
}

// The inverse of Rows: each value(x, y) is written at picture position (x, y) whatever the
// section's orientation, cut to a byte.
void Fill(QMCOffscreenCanvas& c, int (*value)(int x, int y)) {
    BITMAPINFOHEADER h{};
    BYTE* bits = GetDibBits(c.GetBitmap(), &h);
    const int w = h.biWidth, ht = std::abs(h.biHeight), stride = (w + 3) & ~3;
    for (int y = 0; y < ht; ++y) {
        BYTE* row = bits + (h.biHeight < 0 ? y : ht - 1 - y) * stride;
        for (int x = 0; x < w; ++x) row[x] = static_cast<BYTE>(value(x, y));
    }
}

TEST_F(Canvas, TransformsMapAndTruncateTowardZero) {
    // The 100 x 50 source goes onto a 50 x 100 target, so x is scaled by 0.5 and y by 2 after
    // taking off the source origin (10, 20).
    const QMCRect src(10, 20, 110, 70), dst(0, 0, 50, 100);
    const QMCTransform t(src, dst);
    EXPECT_EQ(t.MapPoint(10, 20), QMCPoint(0, 0));
    EXPECT_EQ(t.MapPoint(110, 70), QMCPoint(50, 100));
    EXPECT_EQ(t.MapPoint(13, 20), QMCPoint(1, 0));  // 1.5 -> 1
    QMCTransform half;
    half.Set(0.5f, 0, 0, 0.5f, 0, 0);
    EXPECT_EQ(half.MapPoint(-1, -3), QMCPoint(0, -1));  // -0.5 -> 0, -1.5 -> -1
    QMCGraphicsPort port;
    // The test then reads the public transforms directly; the logical rectangle starts at (100,
    // 200), and after the (7, -9) offset its top-left (107, 191) must still reach device (0, 0).
    port.SetMapping(QMCRect(0, 0, 64, 48), QMCRect(100, 200, 164, 248));
    const QMCTransform to = port.m_ToDevice, from = port.m_FromDevice;
    port.OffsetOrigin(7, -9);
    EXPECT_EQ(port.m_LogicalRect, QMCRect(107, 191, 171, 239));
    EXPECT_EQ(port.m_ToDevice.MapPoint(107, 191), QMCPoint(0, 0));
    port.OffsetOrigin(-7, 9);
    // Offsetting back must restore the translation terms exactly, not just to within rounding.
    EXPECT_EQ(port.m_ToDevice.e, to.e);
    EXPECT_EQ(port.m_ToDevice.f, to.f);
    EXPECT_EQ(port.m_FromDevice.e, from.e);
    // MoveOrigin places the logical top-left at the given point, where OffsetOrigin moves it by a
    // delta.
    port.MoveOrigin(0, 0);
    EXPECT_EQ(port.m_LogicalRect, QMCRect(0, 0, 64, 48));
    QMCTransform inv = t;
    inv.Invert();
    // The inverse undoes both the scale and the offset: (50, 100) goes back to the source corner
    // (110, 70).
    EXPECT_EQ(inv.MapPoint(50, 100), QMCPoint(110, 70));
}

// The bitmap is 700 x 500, bigger than 640 x 480, so a refused region shows up as the full bitmap
// clip box.
TEST_F(Canvas, ClipRuleAndPortCopies) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(700, 500, 1, 8, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    struct Case {
        int right, bottom;
        bool clipped;
    } cases[] = {{640, 480, true}, {641, 10, false}, {10, 481, false}, {600, 400, true}};
    for (const auto& c : cases) {
        QMCRegion r(0, 0, static_cast<std::int16_t>(c.right), static_cast<std::int16_t>(c.bottom));
        r.SelectAsClip(dc);
        RECT box;
        GetClipBox(dc, &box);
        EXPECT_EQ(box.right, c.clipped ? c.right : 700) << c.right << "x" << c.bottom;
        EXPECT_EQ(box.bottom, c.clipped ? c.bottom : 500) << c.right << "x" << c.bottom;
    }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    // A new port has the huge clip; copies own their region; self-assignment keeps it.
    QMCGraphicsPort a;
    // 32767 is the largest 16-bit coordinate, which is what a new port clips to.
    EXPECT_EQ(a.GetBox(), QMCRect(0, 0, 32767, 32767));
    a.SetRect(1, 2, 3, 4);
    // Copy-constructing gives b its own region, so a's later SetRect leaves b's box at (1, 2, 3,
    // 4).
    QMCGraphicsPort b(a);
    a.SetRect(5, 6, 7, 8);
    EXPECT_EQ(b.GetBox(), QMCRect(1, 2, 3, 4));
    QMCGraphicsPort& self = a;
    // Assigning a port to itself must not release the region it is about to copy.
    a = self;
    EXPECT_EQ(a.GetBox(), QMCRect(5, 6, 7, 8));
    b = a;
    EXPECT_EQ(b.GetBox(), QMCRect(5, 6, 7, 8));
    // Even after assignment the two ports hold different region handles, so destroying one cannot
    // free the other's region.
    EXPECT_NE(a.GetHandle(), b.GetHandle());
    QMCBrushStyle plain;
    // A default brush style is not patterned but still carries the 0x55/0xAA checker rows.
    EXPECT_EQ(plain.m_Patterned, 0);
    EXPECT_EQ(plain.m_Pattern[0], 0x55);
    EXPECT_EQ(plain.m_Pattern[1], 0xAA);
}

TEST_F(Canvas, DrawStatesRestoreAndSurviveTheirCanvas) {
    auto canvas = std::make_unique<QMCOffscreenCanvas>(8, 8);
    canvas->GetPort().SetTextColour(Entry(20));
    {
        // Each draw state saves the port at construction and writes it back at destruction, so the
        // inner one restores 30 and the outer one 20.
        QMCDrawState outer(canvas.get());
        canvas->GetPort().SetTextColour(Entry(30));
        {
            QMCDrawState inner(canvas.get());
            canvas->GetPort().SetTextColour(Entry(40));
        }
        EXPECT_EQ(canvas->GetPort().GetTextColour(), Entry(30));
    }
    EXPECT_EQ(canvas->GetPort().GetTextColour(), Entry(20));
    // This state outlives its canvas; deleting it after the canvas is gone must not write into the
    // freed canvas, which only shows under a memory checker.
    auto* orphan = new QMCDrawState(canvas.get());
    canvas.reset();
    delete orphan;  // restores nothing, touches nothing
}

TEST_F(Canvas, PoolHandsOutFourDcsThenReports) {
    std::vector<std::unique_ptr<QMCOffscreenCanvas>> held;
    // Each off-screen canvas with a surface holds one pooled DC for its lifetime, so four canvases
    // drain the pool.
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<QMCOffscreenCanvas>(4, 4));
        EXPECT_NE(held.back()->GetDC(), nullptr);
    }
    EXPECT_EQ(gfx::LastReportedId(), 0);
    // With the pool empty the fifth canvas gets no DC and no bitmap, and a report is recorded with
    // id 1135 and the pool size 4.
    QMCOffscreenCanvas fifth(4, 4);
    EXPECT_EQ(fifth.GetDC(), nullptr);
    EXPECT_EQ(fifth.HasBitmap(), 0);
    EXPECT_EQ(gfx::LastReportedId(), 1135);
    EXPECT_EQ(gfx::LastReportedNumber(), 4);
    // Drawing on or blitting from the canvas without a surface fails with 0 instead of touching a
    // null DC.
    EXPECT_EQ(fifth.FillRect(QMCRect(0, 0, 2, 2)), 0);
    EXPECT_EQ(held[0]->Blit(&fifth, nullptr, nullptr, 0), 0);
    HDC first = held[0]->GetDC();
    // Destroying the first canvas returns its DC, and the next canvas gets that same DC back.
    held.erase(held.begin());
    QMCOffscreenCanvas again(4, 4);
    EXPECT_EQ(again.GetDC(), first);
    // Releasing a DC the pool never handed out changes nothing, so the TearDown count still ends
    // at zero.
    GetDCPool().Release(reinterpret_cast<HDC>(0x1234));  // unknown: ignored
    held.clear();
}

TEST_F(Canvas, BlitOverhangSizesAndOrientations) {
    for (QMCFlag srcTd : {0, 1}) {
        for (QMCFlag dstTd : {0, 1}) {
            // With the fast path off the section's own orientation is used.
            gfx::Providers p;
            p.winGEnabled = [] { return false; };
            gfx::SetProviders(p);
            // Arguments are width, height, logical left, logical top and the top-down flag; the
            // destination's logical origin is (10, 20).
            QMCOffscreenCanvas src(4, 3, 0, 0, srcTd);
            QMCOffscreenCanvas dst(5, 4, 10, 20, dstTd);
            EXPECT_EQ(src.GetBitmap().IsTopDown(), srcTd != 0);
            // The source holds 1..12 in reading order: rows 1 2 3 4, 5 6 7 8, 9 10 11 12.
            Fill(src, [](int x, int y) { return 1 + y * 4 + x; });
            // Starting left of and above the destination: the source edge moves with it.
            const QMCRect d(9, 19, 13, 22);
            ASSERT_EQ(dst.Blit(&src, nullptr, &d, 0), 1);
            EXPECT_EQ(Rows(dst), "678../012../...../...../") << srcTd << dstTd;
            // Different sizes: the common width and height.
            const QMCRect s2(0, 0, 2, 3), d2(12, 22, 15, 23);
            ASSERT_EQ(dst.Blit(&src, &s2, &d2, 0), 1);
            EXPECT_EQ(Rows(dst), "678../012../..12./...../") << srcTd << dstTd;
            // Providers are process-wide, so each loop pass puts the defaults back before the next
            // pass or test.
            gfx::SetProviders(gfx::Providers{});
        }
    }
}

TEST_F(Canvas, KeyedBlitLeavesTheKeyIndexAlone) {
    QMCOffscreenCanvas src(3, 1), dst(3, 1);
    // The middle source pixel is the default key 255; the last Blit argument selects keyed
    // copying.
    Fill(src, [](int x, int) { return x == 1 ? 255 : 4; });
    Fill(dst, [](int, int) { return 7; });
    ASSERT_EQ(dst.Blit(&src, nullptr, nullptr, 1), 1);
    EXPECT_EQ(Rows(dst), "474/");
    ASSERT_EQ(dst.Blit(&src, nullptr, nullptr, 0), 1);
    // The same copy without the key writes 255 into the middle, shown as digit 5.
    EXPECT_EQ(Rows(dst), "454/");  // 255 % 10
    EXPECT_EQ(dst.Blit(nullptr, nullptr, nullptr, 0), 0);
}

// Read by the source callback set below, so each case can change the program's answer without
// setting a new callback.
std::optional<int> g_SourceIndex;

// The key index comes from a provider, else from the program's source (the
// page data loaded: only its low byte counts), else the default.
TEST_F(Canvas, KeyIndexFromProviderThenProgramSourceThenDefault) {
    QMCOffscreenCanvas src(4, 1), dst(4, 1);
    // Source pixels are 255, 17, 4, 6 so that each candidate key leaves a different column
    // uncopied.
    Fill(src, [](int x, int) { return x == 0 ? 255 : x == 1 ? 17 : x == 2 ? 4 : 6; });
    gfx::SetTransparentColourSource([] { return g_SourceIndex; });
    struct Case {
        std::optional<int> source;
        bool provider;  // a provider answering 6
        int key;
        const char* rows;
    } cases[] = {{std::nullopt, false, 255, "7746/"},  // no page data loaded: the default
                 {17, false, 17, "5746/"},
                 {0x111, false, 17, "5746/"},
                 {17, true, 6, "5747/"}};
    for (const Case& c : cases) {
        g_SourceIndex = c.source;
        gfx::Providers p;
        if (c.provider) p.transparentColour = [] { return 6; };
        gfx::SetProviders(p);
        EXPECT_EQ(gfx::TransparentColour(), c.key);
        Fill(dst, [](int, int) { return 7; });
        ASSERT_EQ(dst.Blit(&src, nullptr, nullptr, 1), 1);
        EXPECT_EQ(Rows(dst), c.rows) << c.key;
    }
    gfx::SetProviders(gfx::Providers{});
    gfx::SetTransparentColourSource(nullptr);
    g_SourceIndex.reset();
    // With the provider and the source removed, the key falls back to the 255 set in SetUp.
    EXPECT_EQ(gfx::TransparentColour(), 255);
}

TEST_F(Canvas, CopyPixelsStaysInsideBothBitmaps) {
    // Both buffers are 8 x 4 with an exact 8-byte stride; ha is bottom-up and hb top-down, so both
    // orientations take part.
    std::vector<BYTE> a(8 * 4, 1), b(8 * 4, 2);
    BITMAPINFOHEADER ha{}, hb{};
    ha.biWidth = hb.biWidth = 8;
    ha.biHeight = 4;
    hb.biHeight = -4;
    ha.biBitCount = hb.biBitCount = 8;
    // Rectangles reaching far outside either bitmap copy only the overlap.
    EXPECT_EQ(CopyPixels(a.data(), ha, QMCRect(-100, -100, 300, 300), b.data(), hb, QMCRect(6, 3, 400, 400), 0, 0), 1);
    EXPECT_EQ(CopyPixels(a.data(), ha, QMCRect(6, 2, 30, 30), b.data(), hb, QMCRect(-5, -5, 3, 3), 0, 0), 1);
    // Null pixel memory fails with 0; a zero-width rectangle still returns 1, having nothing to
    // copy. The test checks only return values, so reads or writes outside the buffers would show
    // only under a memory checker.
    EXPECT_EQ(CopyPixels(nullptr, ha, QMCRect(0, 0, 1, 1), b.data(), hb, QMCRect(0, 0, 1, 1), 0, 0), 0);
    EXPECT_EQ(CopyPixels(a.data(), ha, QMCRect(0, 0, 0, 1), b.data(), hb, QMCRect(0, 0, 1, 1), 0, 0), 1);
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// The RegisterClassA result is not checked, so later calls rely on the class already being
// registered under the same name.
HWND MakeWindow(int x, int y, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "CanvasTestWindow";
    RegisterClassA(&wc);
    return CreateWindowA("CanvasTestWindow", "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(Canvas, WindowCanvasCopiesBothWaysAndComposesKeyedCopies) {
    // WS_POPUP has no frame or caption, so the client's top-left sits at screen (100, 50) and
    // screen rows and columns can be read directly.
    HWND w = MakeWindow(100, 50, 40, 30);
    ASSERT_NE(w, nullptr);
    {
        // The client's 40 x 30 pixels therefore cover logical (200, 300)-(240, 330).
        QMCWindowCanvas win(w, 200, 300);  // logical (200, 300) is the client's top-left
        EXPECT_EQ(win.GetRect(), QMCRect(200, 300, 240, 330));
        QMCOffscreenCanvas slate(4, 2, 200, 300);
        // Values are 20 + x + 4y, with the key 255 at (2, 0); an unkeyed copy puts 20 at screen
        // (100, 50) and 20 + 3 + 4 = 27 at (103, 51).
        Fill(slate, [](int x, int y) { return x == 2 && y == 0 ? 255 : 20 + x + y * 4; });
        ASSERT_EQ(win.Blit(&slate, nullptr, nullptr, 0), 1);
        const Screen& s = GetScreen();
        EXPECT_EQ(s.Row(50)[100], 20);
        EXPECT_EQ(s.Row(51)[103], 27);
        // Keyed onto the window: what was there shows through the key.
        QMCOffscreenCanvas back(4, 2, 200, 300);
        Fill(back, [](int, int) { return 99; });
        // First paint 99 everywhere unkeyed, so the keyed pass that follows has something to show
        // through.
        win.Blit(&back, nullptr, nullptr, 0);
        ASSERT_EQ(win.Blit(&slate, nullptr, nullptr, 1), 1);
        EXPECT_EQ(s.Row(50)[102], 99);
        EXPECT_EQ(s.Row(50)[101], 21);
        // Window to off-screen reads the screen.
        QMCOffscreenCanvas grab(4, 2, 0, 0);
        const QMCRect from(200, 300, 204, 302), to(0, 0, 4, 2);
        // Both rectangles are logical: from is in window units, to in the grab canvas's own units.
        ASSERT_EQ(grab.Blit(&win, &from, &to, 0), 1);
        EXPECT_EQ(Rows(grab), "0193/4567/");  // 20 21 99 23 / 24 25 26 27
        // Remapping through the window.
        std::uint16_t table[256];
        // Only 99 changes, to 30; every other index maps to itself.
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(i == 99 ? 30 : i);
        // The rectangle covers the first client row only, so the 99 at (102, 50) becomes 30.
        ASSERT_EQ(win.RemapColours(QMCRect(200, 300, 204, 301), table), 1);
        EXPECT_EQ(s.Row(50)[102], 30);
        EXPECT_EQ(win.Invalidate(nullptr, FALSE), 1);
        const QMCRect outside(0, 0, 10, 10);
        // (0, 0, 10, 10) is in logical units and lies wholly outside the window's 200..240 by
        // 300..330, so nothing is invalidated.
        EXPECT_EQ(win.Invalidate(&outside, FALSE), 0);
    }
    DestroyWindow(w);
}

TEST_F(Canvas, RemapColoursInPlaceBothOrientations) {
    for (QMCFlag td : {0, 1}) {
        gfx::Providers p;
        p.winGEnabled = [] { return false; };
        gfx::SetProviders(p);
        QMCOffscreenCanvas c(3, 2, 5, 5, td);
        // Values x + 3y give rows 0 1 2 and 3 4 5.
        Fill(c, [](int x, int y) { return x + 3 * y; });
        std::uint16_t table[256];
        // Each entry has 0x100 set as well as i + 1 in its low byte; the result shows only the low
        // byte reaching the pixels.
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(0x100 | ((i + 1) & 0xFF));
        // The rectangle starts at logical (6, 6) inside a canvas whose origin is (5, 5) and
        // reaches far past it, so only pixels (1, 1) and (2, 1) change, 4 to 5 and 5 to 6.
        ASSERT_EQ(c.RemapColours(QMCRect(6, 6, 100, 100), table), 1);
        EXPECT_EQ(Rows(c), ".12/356/") << td;  // only (1..2, 1) lies inside
        gfx::SetProviders(gfx::Providers{});
    }
}

TEST_F(Canvas, SetBitmapAttachesAndKeepsOwnership) {
    HDC dc = GetDCPool().Acquire();
    // The bits and header outputs may be null when the caller does not need them.
    QMCDibSection bm = CreatePaletteDibSection(dc, palette_, 6, 3, nullptr, nullptr);
    GetDCPool().Release(dc);
    ASSERT_FALSE(bm.IsNull());
    {
        QMCOffscreenCanvas c;
        EXPECT_EQ(c.GetDC(), nullptr);
        // Attaching takes a pooled DC and sizes the canvas to the bitmap, but the canvas does not
        // take ownership.
        c.SetBitmap(bm);
        EXPECT_NE(c.GetDC(), nullptr);
        EXPECT_EQ(c.GetRect(), QMCRect(0, 0, 6, 3));
        EXPECT_EQ(c.OwnsBitmap(), 0);
        const HDC held = c.GetDC();
        // Attaching the bitmap it already has keeps the same DC instead of taking a second one.
        c.SetBitmap(bm);
        EXPECT_EQ(c.GetDC(), held);
        // Another bitmap: the first surface is given up, not leaked.
        HDC dc2 = GetDCPool().Acquire();
        QMCDibSection other = CreatePaletteDibSection(dc2, palette_, 2, 2, nullptr, nullptr);
        GetDCPool().Release(dc2);
        c.SetBitmap(other);
        // Switching bitmaps keeps the single DC, so the pool count stays at 1.
        EXPECT_EQ(GetDCPool().InUse(), 1);
        EXPECT_EQ(c.GetRect(), QMCRect(0, 0, 2, 2));
        c.SetBitmap(bm);
        // other is deleted only after the canvas has moved back to bm, so it is no longer the
        // canvas's surface when it goes.
        other.Delete();
    }
    EXPECT_EQ(GetObjectType(bm.m_Handle), OBJ_BITMAP);  // not owned: still alive
    bm.Delete();
}

TEST_F(Canvas, PrimitivesFillFrameAndLine) {
    QMCOffscreenCanvas c(8, 6, 100, 100);
    QMCGraphicsPort& port = c.GetPort();
    port.SetBrushColour(Entry(15));
    // The brush fill stops one pixel short right and bottom.
    ASSERT_EQ(c.FillRect(QMCRect(101, 101, 105, 104)), 1);
    EXPECT_EQ(Rows(c), "......../.555..../.555..../......../......../......../");
    port.SetPenColour(Entry(17));
    // The frame covers all of columns 0..7 and rows 0..5, including the right and bottom edges
    // that the fill leaves out.
    c.FrameRect(QMCRect(100, 100, 108, 106));
    EXPECT_EQ(Rows(c), "77777777/7555...7/7555...7/7......7/7......7/77777777/");
    // The line covers x 101..105 on row 4 and leaves its end point 106 out; the substring skips
    // four 9-character rows to start row 4 at offset 36.
    c.DrawLine(101, 104, 106, 104, Entry(13));
    EXPECT_EQ(Rows(c).substr(36, 9), "733333.7/");
    EXPECT_EQ(port.GetPenStyle().m_Colour, Entry(17));  // the colour variant put it back
    QMCPoint one[1] = {QMCPoint(100, 100)};
    // One point is not a polyline and two points are not a polygon; both return 0 and draw
    // nothing.
    EXPECT_EQ(c.DrawPolyline(one, 1), 0);
    QMCPoint two[2] = {QMCPoint(100, 100), QMCPoint(103, 100)};
    EXPECT_EQ(c.DrawPolygon(two, 2), 0);
    // Standard stock pens for solid black and white, new pens otherwise.
    HDC dc = c.GetDC();
    {
        // Solid black of width 1 uses the stock BLACK_PEN, so no pen is created, and NULL_BRUSH is
        // selected while the pen is alive so outlines stay unfilled.
        QMCPen black(dc, QMCPenStyle(0, QMCColour(0, 0, 0), 1), QMCColour(), 1);
        EXPECT_EQ(black.GetCreatedPen(), nullptr);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    }
    {
        // A dashed style has no stock pen, so one is created.
        QMCPen dashed(dc, QMCPenStyle(1, QMCColour(0, 0, 0), 1), QMCColour(), 1);
        EXPECT_NE(dashed.GetCreatedPen(), nullptr);
    }
    // The pen style is made from the line style, the colour and the width.
    const QMCPenStyle dotted(2, QMCColour(1, 2, 3), 5);
    EXPECT_EQ(dotted.m_Style, 2);
    EXPECT_EQ(dotted.m_Width, 5);
    EXPECT_EQ(dotted.m_Colour, QMCColour(1, 2, 3));
    // After both pens have gone the DC has WHITE_BRUSH again, the brush a new DC starts with, so
    // each pen put back the brush it replaced.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

TEST_F(Canvas, PatternBrushGapsFollowTheBackgroundFlag) {
    for (int transparent : {1, 0}) {
        QMCOffscreenCanvas c(4, 2);
        Fill(c, [](int, int) { return 1; });
        QMCGraphicsPort& port = c.GetPort();
        const std::uint8_t checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        // Pixels the pattern sets take Entry(17), shown as 7; whether the other pixels keep the
        // old 1 or take the back colour Entry(12), shown as 2, depends on the transparent-back
        // flag.
        port.SetBrushStyle(QMCBrushStyle(Entry(17), checker));
        port.SetBackColour(Entry(12));
        port.SetTransparentBack(transparent);
        // The rectangle reaches past the 4 x 2 canvas, so even one pixel short on the right and
        // bottom it covers every pixel.
        c.FillRect(QMCRect(0, 0, 5, 3));
        EXPECT_EQ(Rows(c), transparent ? "7171/1717/" : "7272/2727/") << transparent;
    }
}

TEST_F(Canvas, ScrollMovesAndReportsTheUpdateInLogicalUnits) {
    QMCOffscreenCanvas c(4, 4, 50, 60);
    // Rows hold 1, 2, 3, 4 from the top.
    Fill(c, [](int, int y) { return y + 1; });
    QMCRect updated;
    // Moving down by one row copies rows 0..2 into rows 1..3, and the top row keeps its old 1s.
    EXPECT_NE(c.Scroll(0, 1, QMCRect(50, 60, 54, 64), &updated), 0);
    EXPECT_EQ(Rows(c), "1111/1111/2222/3333/");
    // The uncovered strip is reported in logical units: the canvas origin (50, 60) and one row
    // high.
    EXPECT_EQ(updated, QMCRect(50, 60, 54, 61));
}

TEST_F(Canvas, PaletteSectionsTakeTheStaticColoursAtTheEnds) {
    HDC dc = GetDCPool().Acquire();
    HGLOBAL header = nullptr;
    void* bits = nullptr;
    // The DC comes from the pool and stays acquired until the end, because the bottom-up section
    // below needs it too.
    QMCDibSection s = CreatePaletteDibSection(dc, palette_, 5, 3, &bits, &header);
    ASSERT_FALSE(s.IsNull());
    EXPECT_EQ(s.m_Bits, bits);
    EXPECT_TRUE(s.IsTopDown());  // the fast path asks for top-down rows
    ASSERT_NE(header, nullptr);
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(header));
    // The header block always describes a full 256-colour table.
    EXPECT_EQ(info->bmiHeader.biClrUsed, 256u);
    GlobalUnlock(header);
    GlobalFree(header);
    RGBQUAD t[256];
    ASSERT_EQ(GetDibColorTable(s, 0, 256, t), 256u);
    const auto& st = StaticColours();
    // Slots 0-9 take static colours 0-9, and 246-255 take static colours 10-19, so t[246] matches
    // st[10].
    EXPECT_EQ(t[7].rgbRed, st[7].peRed);
    EXPECT_EQ(t[255].rgbGreen, 255);
    EXPECT_EQ(t[246].rgbRed, st[10].peRed);
    // Middle slots keep the app palette: slot 100 is (100, 155, ...).
    EXPECT_EQ(t[100].rgbRed, 100);
    EXPECT_EQ(t[100].rgbGreen, 155);
    BITMAPINFOHEADER h{};
    EXPECT_EQ(GetDibBits(s, &h), bits);
    EXPECT_EQ(h.biHeight, -3);
    EXPECT_EQ(BitmapWidth(s), 5);
    EXPECT_EQ(GetBitmapSize(s), QMCSize(5, 3));
    // Without the fast path a positive height stays bottom-up.
    gfx::Providers p;
    p.winGEnabled = [] { return false; };
    gfx::SetProviders(p);
    QMCDibSection up = CreatePaletteDibSection(dc, palette_, 5, 3, nullptr, nullptr);
    EXPECT_FALSE(up.IsTopDown());
    EXPECT_EQ(GetDibBits(up, &h), up.m_Bits);
    EXPECT_EQ(h.biHeight, 3);
    gfx::SetProviders(gfx::Providers{});
    // With no DC there is no section.
    EXPECT_TRUE(CreatePaletteDibSection(nullptr, palette_, 5, 3, nullptr, nullptr).IsNull());
    // Remapping: every byte through the table; a null bitmap is left alone.
    std::memset(bits, 9, 8 * 3);
    std::uint16_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(255 - i);
    RemapDibPixels(s, table);
    // The table maps i to 255 - i, so each 9 becomes 246; byte 4 is the last real pixel of row 0.
    EXPECT_EQ(static_cast<BYTE*>(bits)[4], 246);
    RemapDibPixels(QMCDibSection(), table);
    // Transparency of a pixel and outside the bitmap.
    static_cast<BYTE*>(bits)[1] = 255;
    EXPECT_EQ(IsDibPixelTransparent(s, 1, 0), 1);
    EXPECT_EQ(IsDibPixelTransparent(s, 0, 0), 0);
    // Coordinates outside the bitmap count as transparent.
    EXPECT_EQ(IsDibPixelTransparent(s, 5, 0), 1);
    EXPECT_EQ(IsDibPixelTransparent(s, -1, 0), 1);
    s.Delete();
    up.Delete();
    GetDCPool().Release(dc);
}

TEST_F(Canvas, PackedDibChecks) {
    struct Dib {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
        BYTE bits[64];
    };
    // 40-byte header, 256-entry table of 1024 bytes, and 8 rows of width 5 padded to 8 bytes: 64
    // bytes, exactly the size of bits, so sizeof d is 1128.
    auto good = [] {
        Dib d{};
        d.h.biSize = 40;
        d.h.biWidth = 5;
        d.h.biHeight = 8;
        d.h.biPlanes = 1;
        d.h.biBitCount = 8;
        return d;
    };
    Dib d = good();
    EXPECT_EQ(CheckPackedDib(&d, sizeof d), DibCheck::Ok);
    // One byte short of 1128 fails as truncated pixels; below the 40-byte header, or given null,
    // it is too small.
    EXPECT_EQ(CheckPackedDib(&d, 40 + 1024 + 63), DibCheck::TruncatedBits);  // 8 rows of 8 bytes
    EXPECT_EQ(CheckPackedDib(&d, 20), DibCheck::TooSmall);
    EXPECT_EQ(CheckPackedDib(nullptr, 100), DibCheck::TooSmall);
    struct Case {
        void (*spoil)(Dib&);
        DibCheck expect;
    } cases[] = {
        {[](Dib& x) { x.h.biSize = 12; }, DibCheck::BadHeaderSize},
        {[](Dib& x) { x.h.biSize = 5000; }, DibCheck::BadHeaderSize},
        {[](Dib& x) { x.h.biWidth = -5; }, DibCheck::BadSize},
        {[](Dib& x) { x.h.biHeight = 0; }, DibCheck::BadSize},
        {[](Dib& x) { x.h.biHeight = 40000; }, DibCheck::BadSize},
        {[](Dib& x) { x.h.biPlanes = 3; }, DibCheck::BadPlanes},
        {[](Dib& x) { x.h.biBitCount = 16; }, DibCheck::BadBitCount},
        {[](Dib& x) { x.h.biCompression = 7; }, DibCheck::BadCompression},
        {[](Dib& x) { x.h.biBitCount = 4, x.h.biCompression = BI_RLE8; }, DibCheck::BadCompression},
        {[](Dib& x) { x.h.biClrUsed = 300; }, DibCheck::BadColourCount},
        // Compressed: the image size field is not trusted either way.
        {[](Dib& x) { x.h.biCompression = BI_RLE8, x.h.biSizeImage = 65; }, DibCheck::Ok},
        {[](Dib& x) { x.h.biCompression = BI_RLE8, x.h.biSizeImage = 0; }, DibCheck::Ok},
        {[](Dib& x) { x.h.biHeight = -8; }, DibCheck::Ok},
        {[](Dib& x) { x.h.biClrUsed = 16, x.h.biHeight = 30; }, DibCheck::Ok},  // smaller table, more rows fit
    };
    for (const auto& c : cases) {
        Dib x = good();
        c.spoil(x);
        EXPECT_EQ(CheckPackedDib(&x, sizeof x), c.expect) << static_cast<int>(c.expect);
    }
    // A compressed picture of a few bytes may declare any size: past the
    // stated limit it is refused before anything is allocated for it.
    struct Area {
        LONG width, height;
        DibCheck expect;
    } areas[] = {{16384, 16384, DibCheck::BadSize},
                 {4096, 4097, DibCheck::BadSize},
                 {32767, -1024, DibCheck::BadSize},
                 {4096, 4096, DibCheck::Ok},
                 {32767, 512, DibCheck::Ok}};
    for (const Area& a : areas) {
        Dib x = good();
        x.h.biCompression = BI_RLE8;
        x.h.biWidth = a.width;
        x.h.biHeight = a.height;
        EXPECT_EQ(CheckPackedDib(&x, sizeof x), a.expect) << a.width << "x" << a.height;
    }
    // Compressed data needs one whole item.
    Dib rle = good();
    rle.h.biCompression = BI_RLE8;
    // An RLE8 item is two bytes, so one byte after the table is truncated and two are enough.
    EXPECT_EQ(CheckPackedDib(&rle, 40 + 1024 + 1), DibCheck::TruncatedBits);
    EXPECT_EQ(CheckPackedDib(&rle, 40 + 1024 + 2), DibCheck::Ok);
    // A resource holding a whole file is read past its 14-byte file header.
    std::vector<BYTE> file(14 + sizeof d);
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(file.data() + 14, &d, sizeof d);
    std::size_t size = 0;
    // The bytes after a 14-byte file header need not sit on a 4-byte boundary, so an aligned
    // pointer is checked, with a size that leaves out the file header.
    const BITMAPINFOHEADER* aligned = PackedDibFromResource(file.data(), file.size(), &size);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 4, 0u);
    EXPECT_EQ(size, sizeof d);
    EXPECT_EQ(aligned->biWidth, 5);
    // Input that already starts with the info header comes back as the same pointer, with no copy.
    EXPECT_EQ(PackedDibFromResource(&d, sizeof d, nullptr), &d.h);
    // 30 bytes cannot hold a file header and a 40-byte info header, so null comes back.
    EXPECT_EQ(PackedDibFromResource(file.data(), 30, nullptr), nullptr);
    // One source read at other sizes and with other bytes keeps one copy,
    // refreshed, rather than a copy for every size.
    file.push_back(0);
    d.h.biWidth = 4;
    std::memcpy(file.data() + 14, &d, sizeof d);
    const BITMAPINFOHEADER* again = PackedDibFromResource(file.data(), file.size(), &size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(size, sizeof d + 1);
    EXPECT_EQ(again->biWidth, 4);
    file.pop_back();
    // Shrinking back to the first size returns the copy made for the larger read rather than a new
    // one.
    EXPECT_EQ(PackedDibFromResource(file.data(), file.size(), nullptr), again) << "the same copy";
    d.h.biWidth = 5;
    std::memcpy(file.data() + 14, &d, sizeof d);
    // The copy goes into its own global block: the DIB only, without the file header, for packed
    // input as well as file input.
    HGLOBAL block = CopyPackedDibFromResource(file.data(), file.size());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), sizeof d);
    EXPECT_EQ(std::memcmp(GlobalLock(block), &d, sizeof d), 0);
    GlobalUnlock(block);
    GlobalFree(block);
    block = CopyPackedDibFromResource(&d, sizeof d);
    EXPECT_NE(block, nullptr);
    GlobalFree(block);
    EXPECT_EQ(CopyPackedDibFromResource(file.data(), 30), nullptr);
    // With biClrUsed 0 an 8-bit DIB has 256 colours and its pixels start straight after the table;
    // a 24-bit DIB has no table, so 0.
    EXPECT_EQ(DibColourCount(&d.h), 256);
    EXPECT_EQ(static_cast<const void*>(DibBits(&d.h)), static_cast<const void*>(d.bits));
    d.h.biBitCount = 24;
    EXPECT_EQ(DibColourCount(&d.h), 0);
}

TEST_F(Canvas, TransparentBitmapAndCaptureThroughDcs) {
    QMCOffscreenCanvas target(4, 2);
    Fill(target, [](int, int) { return 50; });
    HDC dc = GetDCPool().Acquire();
    void* bits = nullptr;
    QMCDibSection pic = CreatePaletteDibSection(dc, palette_, 4, 2, &bits, nullptr);
    GetDCPool().Release(dc);
    const BYTE px[8] = {60, 61, 62, 60, 63, 60, 64, 65};  // top-down rows; key = pixel (0, 0) = 60
    std::memcpy(bits, px, 8);
    // Every pixel equal to the corner value 60 leaves the target's 50 in place; the raw compare
    // below assumes both sections are stored top-down.
    ASSERT_TRUE(DrawTransparentBitmap(target.GetDC(), pic.m_Handle, 0, 0, kKeyFromCorner));
    BITMAPINFOHEADER h{};
    const BYTE* t = GetDibBits(target.GetBitmap(), &h);
    const BYTE want[8] = {50, 61, 62, 50, 63, 50, 64, 65};
    EXPECT_EQ(std::memcmp(t, want, 8), 0);
    // The area as a packed DIB with palette-index colours.
    RECT r{1, 0, 4, 2};
    HGLOBAL block = CaptureDcToPackedDib(target.GetDC(), r, palette_, 8, BI_RGB, DIB_PAL_COLORS);
    ASSERT_NE(block, nullptr);
    auto* packed = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    EXPECT_EQ(packed->biWidth, 3);
    EXPECT_EQ(packed->biSizeImage, 8u);
    // Bottom-up: pb[0..2] is picture row 1, columns 1..3, which is 50, 64, 65; pb[4] starts row 0
    // with 61.
    const BYTE* pb = DibBits(packed);  // bottom-up: the second row first
    EXPECT_EQ(pb[0], 50);
    EXPECT_EQ(pb[2], 65);
    EXPECT_EQ(pb[4], 61);
    // With DIB_PAL_COLORS the table after the header holds 16-bit palette indexes, and entry i is
    // i.
    const auto* words = reinterpret_cast<const std::uint16_t*>(packed + 1);
    EXPECT_EQ(words[200], 200);
    GlobalUnlock(block);
    GlobalFree(block);
    // At any depth the header asks for 256 colours, used and important, and
    // keeps the depth asked for (GetDIBits cuts the count of a smaller
    // table); a depth GetDIBits cannot deliver gives no block.
    HGLOBAL deep = CaptureDcToPackedDib(target.GetDC(), r, palette_, 24, BI_RGB, DIB_RGB_COLORS);
    ASSERT_NE(deep, nullptr);
    auto* deepHeader = static_cast<BITMAPINFOHEADER*>(GlobalLock(deep));
    EXPECT_EQ(deepHeader->biBitCount, 24);
    EXPECT_EQ(deepHeader->biClrUsed, 256u);
    EXPECT_EQ(deepHeader->biClrImportant, 256u);
    GlobalUnlock(deep);
    GlobalFree(deep);
    EXPECT_EQ(CaptureDcToPackedDib(target.GetDC(), r, palette_, 4, BI_RGB, DIB_RGB_COLORS), nullptr);
    // And back to a packed DIB of the whole section with its colours.
    HGLOBAL whole = DibSectionToPackedDib(pic, palette_);
    ASSERT_NE(whole, nullptr);
    auto* w = static_cast<BITMAPINFOHEADER*>(GlobalLock(whole));
    EXPECT_EQ(w->biBitCount, 8);
    EXPECT_EQ(DibColourTable(w)[100].rgbRed, 100);
    // The packed copy is bottom-up, so it starts with picture row 1, whose first pixel is 63.
    EXPECT_EQ(DibBits(w)[0], 63);  // bottom row first
    GlobalUnlock(whole);
    GlobalFree(whole);
    pic.Delete();
}

TEST(DibSection, ComparesWithABitmapHandle) {
    HBITMAP a = CreateBitmap(2, 2, 1, 8, nullptr);
    HBITMAP b = CreateBitmap(2, 2, 1, 8, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A section compares by its bitmap handle alone; an empty section equals only the null handle.
    const QMCDibSection picture(a, nullptr);
    EXPECT_FALSE(picture != a);
    EXPECT_TRUE(picture != b);
    EXPECT_TRUE(QMCDibSection() != a);
    EXPECT_FALSE(QMCDibSection() != static_cast<HBITMAP>(nullptr));
    DeleteObject(a);
    DeleteObject(b);
}

}  // namespace

// A 46-byte RLE8 picture that declares 16384 x 16384 pixels (one colour,
// then the end of the picture): refused before anything is allocated for
// its pixels, so loading it costs what its bytes do.
TEST_F(Canvas, ATinyPictureDeclaringAHugeSizeIsRefusedBeforeItsPixelsAreMade) {
    const std::vector<BYTE> file = {0x28, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0,
                                    0,    0, 0, 0, 0, 0,    0, 0, 0, 1, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(file.size(), 46u);
    // Nothing may be allocated for the declared pixels: the global block count must be the same
    // after loading is refused.
    const std::size_t blocks = GlobalBlockCount();
    QMCDibSection section = MakeDibSection(file.data(), file.size(), nullptr);
    EXPECT_TRUE(section.IsNull());
    EXPECT_EQ(GlobalBlockCount(), blocks);
    section.Delete();
}
