// A whole composed screen against a golden hash (indexes and palette), and
// the packed-DIB output read back by ImageMagick.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ImageTools.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCPalette.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "tests/support/Concat.h"

using namespace plat;

namespace {

std::uint64_t Fnv(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

class CanvasGolden : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        GetDCPool().Create(4);
        palette_ = LoadBitmapResourcePalette(1907);
        ASSERT_NE(palette_, nullptr);
        gfx::SetDefaultAppPalette(palette_);
        gfx::SetDefaultTransparentColour(255);
    }
    void TearDown() override {
        gfx::SetDefaultAppPalette(nullptr);
        DeleteObject(palette_);
    }
    HPALETTE palette_ = nullptr;
};

// A colour of the title palette's cube: levels 0-5 of red, green and blue.
QMCColour Cube(int r, int g, int b) {
    return QMCColour(static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                     static_cast<std::uint8_t>(51 * b));
}

TEST_F(CanvasGolden, ComposedScreen) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GoldenWindow";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("GoldenWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    {
        QMCWindowCanvas win(w);
        HDC wdc = win.GetDC();
        SelectPalette(wdc, palette_, FALSE);
        RealizePalette(wdc);
        QMCOffscreenCanvas slate(640, 480);
        // Bands of the colour cube.
        for (int i = 0; i < 6; ++i) {
            slate.FillRectangle(QMCRect(i * 106, 0, i * 106 + 107, 160), Cube(i, 5 - i, 2));
            slate.FillRectangle(QMCRect(i * 106, 160, i * 106 + 107, 320), Cube(5 - i, 1, i));
        }
        slate.FillRectangle(QMCRect(0, 320, 641, 481), Cube(0, 0, 1));
        // Frames, lines, a dashed line on an opaque background.
        slate.FrameRectangle(QMCRect(20, 20, 300, 140), Cube(5, 5, 5));
        slate.DrawLine(20, 200, 620, 300, Cube(5, 5, 0));
        QMCGraphicsPort& port = slate.GetPort();
        port.SetPenStyle(QMCPenStyle(1, Cube(0, 0, 0), 1));
        port.SetBackColour(Cube(5, 0, 0));
        port.SetTransparentBack(0);
        slate.DrawLine(20, 340, 620, 340);
        port.SetTransparentBack(1);
        // A pattern fill, an ellipse and a polygon.
        const std::uint8_t bars[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0};
        port.SetBrushStyle(QMCBrushStyle(Cube(5, 5, 5), bars));
        slate.FillRect(QMCRect(40, 360, 200, 460));
        port.SetBrushStyle(QMCBrushStyle());
        slate.FillEllipse(QMCRect(260, 360, 400, 460), Cube(0, 5, 5));
        const QMCPoint tri[3] = {QMCPoint(450, 460), QMCPoint(540, 360), QMCPoint(620, 460)};
        slate.DrawPolygon(tri, 3, Cube(5, 3, 0));
        // A sprite with see-through corners, keyed onto the slate twice.
        QMCOffscreenCanvas sprite(32, 32);
        BITMAPINFOHEADER sh{};
        std::memset(GetDibBits(sprite.GetBitmap(), &sh), 255, 32 * 32);  // the key index
        sprite.FillEllipse(QMCRect(0, 0, 32, 32), Cube(5, 0, 5));
        QMCRect at(500, 40, 532, 72);
        slate.Blit(&sprite, nullptr, &at, 1);
        at.Offset(-520, 0);  // half off the left edge
        slate.Blit(&sprite, nullptr, &at, 1);
        ASSERT_EQ(win.Blit(&slate, nullptr, nullptr, 0), 1);
    }
    const Screen& s = GetScreen();
    const std::string png = std::string(PW_BINARY_DIR) + "/golden_canvas_scene.png";
    SaveScreenPng(s, png.c_str());  // for looking at
    std::uint64_t h = Fnv(s.pixels.data(), s.pixels.size());
    for (const auto& e : s.palette) {
        const std::uint8_t rgb[3] = {e.peRed, e.peGreen, e.peBlue};
        h = Fnv(rgb, 3, h);
    }
    // Spot checks that hold whatever the hash: the sprite's key left the band alone.
    EXPECT_EQ(s.Row(40)[500], s.Row(40)[499]);
    EXPECT_NE(s.Row(56)[516], s.Row(56)[499]);
    // Checked by eye once: colour bands, a white frame, a yellow line, red gaps of a
    // dashed black line, a see-through bar pattern, a cyan ellipse, an orange
    // triangle and two keyed magenta discs, the left one cut by the edge.
    EXPECT_EQ(h, 0x2ba8c95f93c70b77ull) << std::hex << "hash 0x" << h << " (see " << png << ")";
    DestroyWindow(w);
}

// Our packed DIB written as a .bmp file and read by ImageMagick: the rows
// and colours come back as they were drawn.
TEST_F(CanvasGolden, PackedDibReadsBackInImageMagick) {
    PW_REQUIRE_TOOL("convert");
    pwtest::TempDir dir;
    for (int topDown : {0, 1}) {
        gfx::Providers p;
        p.winGEnabled = [] { return false; };
        gfx::SetProviders(p);
        HDC dc = GetDCPool().Acquire();
        void* bits = nullptr;
        QMCDibSection bm = CreatePaletteDibSection(dc, palette_, 3, topDown ? -2 : 2, &bits, nullptr);
        GetDCPool().Release(dc);
        gfx::SetProviders(gfx::Providers{});
        ASSERT_FALSE(bm.IsNull());
        // Picture rows: 11 12 13 / 40 41 255.
        auto* b = static_cast<BYTE*>(bits);
        const BYTE top[3] = {11, 12, 13}, bottom[3] = {40, 41, 255};
        std::memcpy(b + (topDown ? 0 : 4), top, 3);
        std::memcpy(b + (topDown ? 4 : 0), bottom, 3);
        HGLOBAL block = DibSectionToPackedDib(bm, palette_);
        ASSERT_NE(block, nullptr);
        const std::size_t size = GlobalSize(block);
        std::vector<std::uint8_t> file(14 + size);
        BITMAPFILEHEADER fh;
        fh.bfType = 0x4D42;
        fh.bfSize = static_cast<DWORD>(file.size());
        fh.bfOffBits = 14 + 40 + 1024;
        std::memcpy(file.data(), &fh, 14);
        std::memcpy(file.data() + 14, GlobalLock(block), size);
        GlobalUnlock(block);
        GlobalFree(block);
        const std::string in = dir.File(pwtest::Concat("p", topDown, ".bmp"));
        const std::string out = dir.File(pwtest::Concat("p", topDown, ".rgb"));
        pwtest::WriteFile(in, file);
        ASSERT_TRUE(pwtest::Run("convert '" + in + "' -depth 8 'rgb:" + out + "'"));
        const pwtest::Bytes rgb = pwtest::ReadFile(out);
        ASSERT_EQ(rgb.size(), 18u);
        RGBQUAD table[256];
        GetDibColorTable(bm, 0, 256, table);
        const BYTE picture[6] = {11, 12, 13, 40, 41, 255};
        for (int i = 0; i < 6; ++i) {
            const RGBQUAD q = table[picture[i]];
            EXPECT_EQ(rgb[i * 3], q.rgbRed) << topDown << " pixel " << i;
            EXPECT_EQ(rgb[i * 3 + 1], q.rgbGreen) << topDown << " pixel " << i;
            EXPECT_EQ(rgb[i * 3 + 2], q.rgbBlue) << topDown << " pixel " << i;
        }
        bm.Delete();
    }
}

}  // namespace
