// The drawing layer: DIB sections, blits and their raster operations,
// palettes, regions and clipping, pens, brushes and shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "platform/wing.h"

using namespace plat;

namespace {

// Holds the header and a full 256-entry table next to each other, so a pointer to it can be passed
// as a BITMAPINFO.
struct Info256 {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
};

// A 256-colour table: index i is (i, 255 - i, i / 2), so every entry differs.
Info256 MakeInfo(int w, int h) {
    // biSize 40 is the size of BITMAPINFOHEADER. Value-initialisation leaves biCompression 0,
    // which is BI_RGB. Callers pass a negative height for a top-down section.
    Info256 info{};
    info.h.biSize = 40;
    info.h.biWidth = w;
    info.h.biHeight = h;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    for (int i = 0; i < 256; ++i) {
        // RGBQUAD's fields are in blue, green, red order, so i / 2 lands in blue and i in red.
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
    }
    return info;
}

// The colour of entry i of that table.
COLORREF E(int i) { return RGB(static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2)); }

// A memory DC holding a new 8-bit section; rows read back in image order.
struct Canvas8 {
    // The fixture keeps the DC, the section, the bitmap it replaced in the DC, the pixel pointer
    // and the size and orientation, so Row can find image rows.
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int w = 0, h = 0;
    bool topDown = false;
    // The height is made negative for a top-down section. Each row is filled across its w bytes,
    // and the padding bytes are left alone.
    Canvas8(int width, int height, bool td, BYTE fill = 0) : w(width), h(height), topDown(td) {
        Info256 info = MakeInfo(w, td ? -h : h);
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bm = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        // The bitmap the DC held before is kept, so the destructor can select it back before
        // deleting the section.
        old = SelectObject(dc, bm);
        for (int y = 0; y < h; ++y) std::memset(Row(y), fill, w);
    }
    // The destructor selects the old bitmap back, deletes the section and only then deletes the
    // DC.
    ~Canvas8() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    // Rows are padded to a multiple of 4 bytes, so a width of 5 gives a stride of 8.
    int Stride() const { return (w + 3) & ~3; }
    // A top-down row y sits y strides into the memory, and a bottom-up row y sits h - 1 - y
    // strides in. For example, with h = 3 the bottom-up image row 0 is the third row in memory.
    BYTE* Row(int y) { return bits + (topDown ? y : h - 1 - y) * Stride(); }
    BYTE At(int x, int y) { return Row(y)[x]; }
    std::string Rows() {
        std::string s;
        for (int y = 0; y < h; ++y) {
            // 0 prints as '.', and any other value prints as its last decimal digit, so 12 prints
            // '2'. A '/' closes each row.
            for (int x = 0; x < w; ++x) s += static_cast<char>(At(x, y) == 0 ? '.' : ('0' + At(x, y) % 10));
            s += '/';
        }
        return s;
    }
};

class Gdi : public ::testing::Test {
protected:
    // headless::Reset runs before each test. The screen checks below expect pixels that were not
    // painted to read 0.
    void SetUp() override { headless::Reset(); }
};

TEST_F(Gdi, DibSectionsHaveTheirOrientationAndTable) {
    for (bool td : {false, true}) {
        Canvas8 c(5, 3, td);
        ASSERT_NE(c.bm, nullptr);
        DIBSECTION ds{};
        // Given a DIBSECTION-sized buffer, GetObjectA is expected to fill it all and answer its
        // size.
        ASSERT_EQ(GetObjectA(c.bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidth, 5);
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        // A width of 5 gives 8 bytes per row. The BITMAP height is positive, while the header
        // keeps the sign of biHeight.
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 8);
        EXPECT_EQ(ds.dsBmih.biHeight, td ? -3 : 3);
        EXPECT_EQ(ds.dsBm.bmBits, c.bits);
        RGBQUAD q[2];
        // The reading starts at entry 200: its red is 200, and entry 201's green is 255 - 201 =
        // 54.
        ASSERT_EQ(GetDIBColorTable(c.dc, 200, 2, q), 2u);
        EXPECT_EQ(q[0].rgbRed, 200);
        EXPECT_EQ(q[1].rgbGreen, 255 - 201);
        // SetPixel lands in the right memory row.
        SetPixel(c.dc, 1, 0, E(7));
        // In the bottom-up 3-row section, image row 0 is memory row 2, so x = 1 sits at byte 2 * 8
        // + 1 = 17.
        EXPECT_EQ(c.bits[(td ? 0 : 2) * 8 + 1], 7);
    }
}

TEST_F(Gdi, CreateDibSectionRejectsBadHeaders) {
    // Each case spoils one field of an otherwise valid 4x4 8-bit header.
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    } cases[] = {
        {"small header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = 30000, h.biHeight = 30000; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"16 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
        {"7 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
    };
    for (const auto& c : cases) {
        Info256 info = MakeInfo(4, 4);
        c.spoil(info.h);
        // The bits pointer starts out non-null, so the later check proves that a failure writes
        // nullptr into it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0),
                  nullptr)
            << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    // A colour count beyond the depth is cut to the depth.
    Info256 info = MakeInfo(4, 4);
    // One bit a pixel allows 2 colours, so a count of 5000 must come back as 2.
    info.h.biBitCount = 1;
    info.h.biClrUsed = 5000;
    // A null pointer for the bits is accepted here.
    HBITMAP b = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(b, nullptr);
    DIBSECTION ds{};
    GetObjectA(b, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBmih.biClrUsed, 2u);
    DeleteObject(b);
}

TEST_F(Gdi, BlitCopiesIndexesWithOverhangAndBothOrientations) {
    for (bool srcTd : {false, true}) {
        for (bool dstTd : {false, true}) {
            Canvas8 src(4, 3, srcTd);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x) src.Row(y)[x] = static_cast<BYTE>(1 + y * 4 + x);
            Canvas8 dst(5, 4, dstTd);
            // Starting left of and above the destination: only the part inside lands.
            ASSERT_TRUE(BitBlt(dst.dc, -1, -1, 4, 3, src.dc, 0, 0, SRCCOPY));
            EXPECT_EQ(dst.Rows(), "678../012../...../...../") << srcTd << dstTd;
            // Beyond the source's right and bottom edges nothing is copied.
            ASSERT_TRUE(BitBlt(dst.dc, 2, 2, 4, 4, src.dc, 2, 1, SRCCOPY));
            EXPECT_EQ(dst.Rows(), "678../012../..78./..12./") << srcTd << dstTd;
        }
    }
}

// Whole rows of a section whose rows follow each other without padding
// (width a multiple of four): a band of them lands row for row, in every
// pair of orientations, and nothing outside the band changes.
TEST_F(Gdi, BlitOfWholeRowsLandsRowForRowInBothOrientations) {
    for (bool srcTd : {false, true}) {
        for (bool dstTd : {false, true}) {
            // A width of 8 is a multiple of 4, so rows are exactly 8 bytes apart with no padding.
            Canvas8 src(8, 6, srcTd);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) src.Row(y)[x] = static_cast<BYTE>(1 + y);
            Canvas8 dst(8, 6, dstTd);
            // Source rows 2 to 4, holding the values 3, 4 and 5, land on destination rows 1 to 3.
            ASSERT_TRUE(BitBlt(dst.dc, 0, 1, 8, 3, src.dc, 0, 2, SRCCOPY));
            EXPECT_EQ(dst.Rows(), "......../33333333/44444444/55555555/......../......../") << srcTd << dstTd;
            // The whole of it.
            ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 6, src.dc, 0, 0, SRCCOPY));
            EXPECT_EQ(dst.Rows(), "11111111/22222222/33333333/44444444/55555555/66666666/") << srcTd << dstTd;
        }
    }
}

// A large bitmap made after others were deleted (whose pixels are kept for
// it) starts all 0, whatever size and orientation they had.
TEST_F(Gdi, ABitmapMadeAfterOthersWentStartsZeroed) {
    for (int round = 0; round < 3; ++round) {
        {
            // Both sections are filled with non-zero bytes and destroyed at the end of the block,
            // before fresh is made. Their orientation alternates from round to round.
            Canvas8 used(640, 480, round % 2 == 0, static_cast<BYTE>(0xA0 + round));
            Canvas8 smaller(600, 400, true, 0x5A);
        }
        Canvas8 fresh(640, 480, round % 2 != 0);
        const std::vector<BYTE> zero(640, 0);
        // Every byte of every row of the new section has to be 0.
        for (int y = 0; y < 480; ++y) ASSERT_EQ(0, std::memcmp(fresh.Row(y), zero.data(), 640)) << round << ", row " << y;
    }
}

TEST_F(Gdi, RasterOperationsOnIndexes) {
    Canvas8 src(2, 1, true);
    // The source holds 0x0F and 0xF0, and every destination starts at 0x3C. SRCAND gives 0x0C and
    // 0x30, SRCPAINT gives 0x3F and 0xFC, SRCINVERT gives 0x33 and 0xCC, and DSTINVERT gives ~0x3C
    // = 0xC3.
    src.Row(0)[0] = 0x0F;
    src.Row(0)[1] = 0xF0;
    struct Case {
        DWORD rop;
        BYTE expect0, expect1;
    } cases[] = {
        {SRCCOPY, 0x0F, 0xF0},  {NOTSRCCOPY, 0xF0, 0x0F}, {SRCAND, 0x0C, 0x30},
        {SRCPAINT, 0x3F, 0xFC}, {SRCINVERT, 0x33, 0xCC},   {DSTINVERT, 0xC3, 0xC3},
        {BLACKNESS, 0, 0},      {WHITENESS, 0xFF, 0xFF},
    };
    for (const auto& c : cases) {
        Canvas8 dst(2, 1, true, 0x3C);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, c.rop));
        // The raster code is printed in hex when a check fails.
        EXPECT_EQ(dst.At(0, 0), c.expect0) << std::hex << c.rop;
        EXPECT_EQ(dst.At(1, 0), c.expect1) << std::hex << c.rop;
    }
}

// The masked copy: colour to mono by the source background colour, mono to
// colour by the destination's text and background colours, then AND and OR.
TEST_F(Gdi, TransparentMaskChain) {
    Canvas8 image(4, 2, false);
    const BYTE pic[2][4] = {{9, 5, 9, 6}, {7, 9, 9, 8}};  // 9 is the key
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) image.Row(y)[x] = pic[y][x];
    Canvas8 back(4, 2, true, 2);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(4, 2, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // Key colour as the source background: key pixels become 1.
    SetBkColor(image.dc, E(9));  // entry 9 of the table
    // Pixels equal to the source background colour become 1 bits. Row 0 is 9 5 9 6, giving 1010,
    // which is 0xA0. Row 1 is 7 9 9 8, giving 0110, which is 0x60.
    ASSERT_TRUE(BitBlt(maskDc, 0, 0, 4, 2, image.dc, 0, 0, SRCCOPY));
    BYTE maskBits[4] = {};
    // Each mono row takes two bytes here, so bytes 0 and 2 start the two rows.
    ASSERT_EQ(GetBitmapBits(mask, 4, maskBits), 4);
    EXPECT_EQ(maskBits[0], 0xA0);  // 1010 on the first row
    EXPECT_EQ(maskBits[2], 0x60);  // 0110 on the second
    // Mono to colour: 0 bits take the text colour, 1 bits the background colour.
    SetTextColor(back.dc, E(0));     // entry 0
    SetBkColor(back.dc, E(255));     // entry 255
    // 0 bits become entry 0 and 1 bits entry 255, that is 0xFF. ANDed with the background's 2,
    // this clears the non-key pixels and keeps 2 under the key: row 0 prints "2.2." and row 1
    // prints ".22.".
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 2, maskDc, 0, 0, SRCAND));  // keep the background under the key
    EXPECT_EQ(back.Rows(), "2.2./.22./");
    // The image with its key pixels cleared, ORed over.
    Canvas8 object(4, 2, true);
    ASSERT_TRUE(BitBlt(object.dc, 0, 0, 4, 2, image.dc, 0, 0, SRCCOPY));
    // The colours are now swapped: non-key pixels become 0xFF and keep the image, and key pixels
    // become 0 and are cleared.
    SetTextColor(object.dc, E(255));
    SetBkColor(object.dc, E(0));
    ASSERT_TRUE(BitBlt(object.dc, 0, 0, 4, 2, maskDc, 0, 0, SRCAND));
    // ORing gives 2|0, 0|5, 2|0, 0|6 on row 0 and 0|7, 2|0, 2|0, 0|8 on row 1. That is "2526" and
    // "7228".
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 2, object.dc, 0, 0, SRCPAINT));
    EXPECT_EQ(back.Rows(), "2526/7228/");
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST_F(Gdi, StretchBltNearestPixel) {
    Canvas8 src(2, 2, true);
    src.Row(0)[0] = 1;
    src.Row(0)[1] = 2;
    src.Row(1)[0] = 3;
    src.Row(1)[1] = 4;
    Canvas8 dst(4, 4, false);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    // Doubling in both directions makes each source pixel cover a 2x2 block.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.Rows(), "1122/1122/3344/3344/");
    Canvas8 small(1, 1, true);
    // Shrinking 4x4 to one pixel takes the top-left value, 1.
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(small.At(0, 0), 1);
    // Wild coordinates fail instead of overflowing.
    EXPECT_FALSE(StretchBlt(small.dc, 0x7FFFFFF0, 0, 100, 1, dst.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(BitBlt(small.dc, 0, 0, 1, 1, dst.dc, -0x7FFFFFF0, 0, SRCCOPY));
}

TEST_F(Gdi, DibBitsRoundTripBothDirections) {
    Canvas8 c(3, 2, false);
    const BYTE top[4] = {1, 2, 3, 0}, bottom[4] = {4, 5, 6, 0};
    Info256 info = MakeInfo(3, 2);  // bottom-up: bottom row first in memory
    // Each 3-byte row is padded to 4 bytes, so the two rows take 8.
    BYTE bits[8];
    std::memcpy(bits, bottom, 4);
    std::memcpy(bits + 4, top, 4);
    // The memory holds the bottom row first, so the image reads 1 2 3 over 4 5 6.
    ASSERT_EQ(SetDIBits(c.dc, c.bm, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.Rows(), "123/456/");
    // Read back top-down, colour table as palette indexes.
    Info256 out{};
    out.h.biSize = 40;
    out.h.biWidth = 3;
    out.h.biHeight = -2;
    out.h.biPlanes = 1;
    out.h.biBitCount = 8;
    BYTE back[8] = {};
    // The negative height asks for the top row first. With DIB_PAL_COLORS the table comes back as
    // WORD indexes, expected to be 0, 1, 2 and so on.
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, 2, back, reinterpret_cast<BITMAPINFO*>(&out), DIB_PAL_COLORS), 2);
    EXPECT_EQ(std::memcmp(back, top, 3), 0);
    EXPECT_EQ(std::memcmp(back + 4, bottom, 3), 0);
    const WORD* words = reinterpret_cast<const WORD*>(out.colours);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[37], 37);
    // 24-bit output goes through the colour table.
    BITMAPINFOHEADER h24{};
    h24.biSize = 40;
    h24.biWidth = 3;
    h24.biHeight = 2;
    h24.biPlanes = 1;
    h24.biBitCount = 24;
    BYTE rgb[24] = {};
    // Each 24-bit row of 3 pixels takes 9 bytes padded to 12, so two bottom-up rows fill the 24
    // bytes.
    ASSERT_EQ(GetDIBits(c.dc, c.bm, 0, 2, rgb, reinterpret_cast<BITMAPINFO*>(&h24), DIB_RGB_COLORS), 2);
    // Bottom row first: pixel value 4 is (blue 2, green 251, red 4).
    EXPECT_EQ(rgb[0], 2);
    EXPECT_EQ(rgb[1], 251);
    EXPECT_EQ(rgb[2], 4);
    // Header only.
    BITMAPINFOHEADER q{};
    q.biSize = 40;
    // With no bits and no lines, only the header is filled: 8 bits, and a size of 8 bytes, two
    // rows of stride 4.
    ASSERT_NE(GetDIBits(c.dc, c.bm, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&q), DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.biBitCount, 8);
    EXPECT_EQ(q.biSizeImage, 8u);
}

TEST_F(Gdi, SetDibitsToDeviceAndStretchDibitsPlaceBottomUpRows) {
    Canvas8 dst(4, 3, true);
    Info256 info = MakeInfo(2, 2);
    const BYTE bits[8] = {3, 4, 0, 0, 1, 2, 0, 0};  // image rows: 1 2 / 3 4
    ASSERT_EQ(SetDIBitsToDevice(dst.dc, 1, 1, 2, 2, 0, 0, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS),
              2);
    EXPECT_EQ(dst.Rows(), "..../.12./.34./");
    Canvas8 big(4, 4, true);
    // The 2x2 image is stretched to 4x4 by the nearest pixel, the same as StretchBlt above.
    ASSERT_NE(StretchDIBits(big.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(big.Rows(), "1122/1122/3344/3344/");
}

TEST_F(Gdi, SelectObjectAnswersThePreviousAndSaveRestore) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ first = SelectObject(dc, red);
    // A new DC starts with the stock black pen, and SaveDC then answers level 1.
    EXPECT_EQ(first, GetStockObject(BLACK_PEN));
    const int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    // The origin is changed after the state was saved, and the restore must undo it back to 0.
    SetWindowOrgEx(dc, 5, 6, nullptr);
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), red);
    // Deleting a pen still held by the saved state keeps it alive until restored.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), OBJ_PEN);
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    POINT o;
    GetWindowOrgEx(dc, &o);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);  // the pen died when it left the DC
    EXPECT_EQ(GetObjectType(red), 0u);
    // The only saved level has been restored, so there is nothing left to restore.
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_TRUE(DeleteDC(dc));
    // A DC can be deleted only once.
    EXPECT_FALSE(DeleteDC(dc));
    // A bitmap lives in one DC at a time.
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
    EXPECT_NE(SelectObject(a, bm), nullptr);
    // b cannot select bm while a holds it. Once a is deleted, b can.
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    DeleteDC(a);
    EXPECT_NE(SelectObject(b, bm), nullptr);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bm));
    // Deleting a stock object answers TRUE, yet the object stays.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
}

TEST_F(Gdi, RectanglesFramesAndLines) {
    Canvas8 c(8, 6, true);
    HPALETTE old = nullptr;
    (void)old;
    HBRUSH b5 = CreateSolidBrush(E(5));  // entry 5
    HPEN p7 = CreatePen(PS_SOLID, 1, E(7));
    // Null pen: the fill stops one pixel short right and bottom.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(c.dc, b5);
    // With the null pen, (1,1,5,4) fills x 1 to 3 and y 1 to 2.
    Rectangle(c.dc, 1, 1, 5, 4);
    EXPECT_EQ(c.Rows(), "......../.555..../.555..../......../......../......../");
    // With a pen: outline on the edge pixels, inside filled.
    Canvas8 d(8, 6, true);
    SelectObject(d.dc, p7);
    SelectObject(d.dc, b5);
    // (1,1,6,5) puts the outline on x 1 to 5 and y 1 to 4, and fills x 2 to 4 on rows 2 and 3.
    Rectangle(d.dc, 1, 1, 6, 5);
    EXPECT_EQ(d.Rows(), "......../.77777../.75557../.75557../.77777../......../");
    // FrameRect with a brush, FillRect covering right - left pixels.
    Canvas8 e(6, 4, true);
    RECT r{0, 0, 4, 3};
    // FrameRect draws a border one pixel wide around x 0 to 3 and y 0 to 2. FillRect of (1,1,3,2)
    // then covers x 1 and 2 on row 1.
    FrameRect(e.dc, &r, b5);
    RECT f{1, 1, 3, 2};
    HBRUSH b3 = CreateSolidBrush(E(3));
    FillRect(e.dc, &f, b3);
    DeleteObject(b3);
    EXPECT_EQ(e.Rows(), "5555../5335../5555../....../");
    // Lines leave out their end point.
    Canvas8 g(6, 4, true);
    SelectObject(g.dc, p7);
    MoveToEx(g.dc, 0, 0, nullptr);
    // The first line covers x 0 to 3. The second runs from (4,0) and covers y 0 to 2, so (4,0) is
    // drawn by the second line.
    LineTo(g.dc, 4, 0);
    LineTo(g.dc, 4, 3);
    EXPECT_EQ(g.Rows(), "77777./....7./....7./....../");
    POINT pos;
    GetCurrentPositionEx(g.dc, &pos);
    EXPECT_EQ(pos.x, 4);
    EXPECT_EQ(pos.y, 3);
    // R2_NOT inverts what is under the pen.
    SetROP2(g.dc, R2_NOT);
    MoveToEx(g.dc, 0, 0, nullptr);
    // The line from (0,0) to (2,0) inverts x 0 and 1: 7 becomes 0xF8. Its end point, x 2, keeps 7.
    LineTo(g.dc, 2, 0);
    EXPECT_EQ(g.At(0, 0), 0xFF - 7);
    EXPECT_EQ(g.At(2, 0), 7);
    // The earlier brush is selected back into each DC before b5 and p7 are deleted.
    SelectObject(c.dc, oldBrush);
    SelectObject(d.dc, oldBrush);
    SelectObject(g.dc, GetStockObject(BLACK_PEN));
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    DeleteObject(b5);
    DeleteObject(p7);
}

TEST_F(Gdi, DashedLinesAndPatternBrushesHonourTheBackgroundMode) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        // The canvas starts filled with 1.
        Canvas8 c(30, 1, true, 1);
        HPEN dash = CreatePen(PS_DASH, 1, E(7));
        SelectObject(c.dc, dash);
        SetBkMode(c.dc, mode);
        SetBkColor(c.dc, E(2));  // entry 2
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 30, 0);
        // On 30 pixels the dash pattern is 18 on, 6 off and 6 on. The gap takes background colour
        // 2 when OPAQUE and keeps the fill 1 when TRANSPARENT.
        std::string want(18, '7');
        want += std::string(6, mode == OPAQUE ? '2' : '1');
        want += std::string(6, '7');
        EXPECT_EQ(c.Rows(), want + "/") << mode;
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        DeleteObject(dash);
    }
    // A checkerboard pattern brush: 0 bits in the text colour, 1 bits in the
    // background colour, which TRANSPARENT leaves unpainted.
    const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pat);
    // The pattern bitmap is deleted straight away, and the brush is still expected to draw.
    DeleteObject(pat);
    for (int mode : {TRANSPARENT, OPAQUE}) {
        Canvas8 c(4, 2, true, 1);
        SelectObject(c.dc, brush);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SetBkMode(c.dc, mode);
        SetTextColor(c.dc, E(7));
        SetBkColor(c.dc, E(2));
        // With the null pen, (0,0,5,3) fills x 0 to 3 and y 0 to 1, the whole 4x2 canvas.
        Rectangle(c.dc, 0, 0, 5, 3);
        EXPECT_EQ(c.Rows(), mode == OPAQUE ? "7272/2727/" : "7171/1717/") << mode;
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(brush);
}

TEST_F(Gdi, RegionsAndClipping) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    // (0,0,10,10) AND (5,5,15,15) is the single rectangle (5,5,10,10).
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    // The union is not a rectangle. (12,2) lies outside both squares, while (12,12) lies inside b.
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.right, 15);
    EXPECT_FALSE(PtInRegion(r, 12, 2));
    EXPECT_TRUE(PtInRegion(r, 12, 12));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_XOR), COMPLEXREGION);
    // XOR leaves out the overlap, and (7,7) lies in both.
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_COPY), SIMPLEREGION);
    // Moving (0,0,10,10) by (3,4) gives (3,4,13,14).
    EXPECT_EQ(OffsetRgn(r, 3, 4), SIMPLEREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right, 13);
    // A pen handle passed as a region makes the call give ERROR.
    EXPECT_EQ(CombineRgn(r, a, reinterpret_cast<HRGN>(GetStockObject(BLACK_PEN)), RGN_AND), ERROR);

    Canvas8 c(6, 4, true);
    HRGN clip = CreateRectRgn(1, 1, 4, 3);
    SelectClipRgn(c.dc, clip);
    SetRectRgn(clip, 0, 0, 1, 1);  // the DC kept a copy
    RECT all{0, 0, 6, 4};
    HBRUSH b6 = CreateSolidBrush(E(6));  // entry 6
    // The fill is clipped to (1,1,4,3), so x 1 to 3 on rows 1 and 2 get entry 6.
    FillRect(c.dc, &all, b6);
    DeleteObject(b6);
    EXPECT_EQ(c.Rows(), "....../.666../.666../....../");
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 3);
    // The window origin moves the logical clip box.
    SetWindowOrgEx(c.dc, 10, 20, nullptr);
    // With the window origin at (10,20), device (1,1) is logical (11,21).
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, 11);
    EXPECT_EQ(box.top, 21);
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    // With no clip, the box is the whole 6x4 surface in logical units, so right is 6 + 10 = 16.
    EXPECT_EQ(box.right, 16);
    for (HRGN h : {a, b, r, clip}) DeleteObject(h);
}

TEST_F(Gdi, ScrollDcMovesPixelsAndReportsTheUncoveredStrip) {
    Canvas8 c(4, 4, true);
    for (int y = 0; y < 4; ++y) std::memset(c.Row(y), y + 1, 4);
    RECT update;
    RECT area{0, 0, 4, 4};
    // Moving up by one shifts rows 2 to 4 to the top, and the bottom row keeps its 4s. The update
    // rectangle is that uncovered bottom row, y 3 to 4.
    ASSERT_TRUE(ScrollDC(c.dc, 0, -1, &area, &area, nullptr, &update));
    EXPECT_EQ(c.Rows(), "2222/3333/4444/4444/");
    EXPECT_EQ(update.top, 3);
    EXPECT_EQ(update.bottom, 4);
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 4);
}

TEST_F(Gdi, PaletteRealisationAnimationAndNearest) {
    // LOGPALETTE already holds one entry, so room for 255 more is added.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& e = lp->palPalEntry[i];
        // Entries 0 to 9 and 246 to 255 are PC_EXPLICIT. Entries 10 to 19 are PC_RESERVED, and 20
        // to 245 are PC_NOCOLLAPSE. Each non-explicit entry i is (i, 100, 255 - i).
        if (i < 10 || i >= 246) {
            e = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};
        } else {
            e = PALETTEENTRY{static_cast<BYTE>(i), 100, static_cast<BYTE>(255 - i), i < 20 ? PC_RESERVED : PC_NOCOLLAPSE};
        }
    }
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    WORD count = 0;
    // GetObjectA on a palette writes its entry count as a WORD.
    GetObjectA(pal, sizeof count, &count);
    EXPECT_EQ(count, 256);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(SelectPalette(screen, pal, FALSE), GetStockObject(DEFAULT_PALETTE));
    // More than 200 entries are expected to be mapped onto the screen.
    EXPECT_GT(RealizePalette(screen), 200u);
    const Screen& s = GetScreen();
    // Entry 50, which is (50, 100, 205), is expected at screen index 50.
    EXPECT_EQ(s.palette[50].peRed, 50);
    EXPECT_EQ(s.palette[50].peBlue, 205);
    EXPECT_EQ(s.palette[255].peRed, 255);  // the static white stays
    EXPECT_EQ(s.palette[255].peGreen, 255);
    PALETTEENTRY sys[2];
    ASSERT_EQ(GetSystemPaletteEntries(screen, 11, 2, sys), 2u);
    EXPECT_EQ(sys[0].peRed, 11);
    // Only PC_RESERVED entries animate; the screen follows without a pixel change.
    const std::uint64_t gen = s.generation;
    PALETTEENTRY bright[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // Entries 19 and 20 are animated, but only 19 is PC_RESERVED, so 20 keeps red 20.
    ASSERT_TRUE(AnimatePalette(pal, 19, 2, bright));
    EXPECT_EQ(s.palette[19].peRed, 1);
    EXPECT_EQ(s.palette[20].peRed, 20);
    EXPECT_GT(s.generation, gen);
    // Palette-relative colours draw their palette's index on the screen.
    SetPixel(screen, 3, 3, PALETTERGB(60, 100, 195));
    EXPECT_EQ(s.Row(3)[3], 60);
    SetPixel(screen, 4, 3, PALETTEINDEX(70));
    EXPECT_EQ(s.Row(3)[4], 70);
    // Plain RGB on the palette device takes a static colour.
    SetPixel(screen, 5, 3, RGB(250, 250, 250));
    EXPECT_EQ(s.Row(3)[5], 255);
    // Nearest: squared distance, lowest index on a tie.
    lp->palNumEntries = 3;
    // The block is reused with 3 entries, and entries 0 and 2 are the same.
    lp->palPalEntry[0] = PALETTEENTRY{10, 10, 10, 0};
    lp->palPalEntry[1] = PALETTEENTRY{30, 10, 10, 0};
    lp->palPalEntry[2] = PALETTEENTRY{10, 10, 10, 0};
    HPALETTE small = CreatePalette(lp);
    // For (20,10,10) the squared distance to entry 0 is 100 and to entry 1 is also 100, a tie, so
    // 0 wins. For (21,10,10) the distances are 121 and 81, so 1 wins. (10,10,10) matches both 0
    // and 2 exactly, so 0 wins.
    EXPECT_EQ(GetNearestPaletteIndex(small, RGB(20, 10, 10)), 0u);
    EXPECT_EQ(GetNearestPaletteIndex(small, RGB(21, 10, 10)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(small, RGB(10, 10, 10)), 0u);
    PALETTEENTRY two[4];
    // Starting at 1, only entries 1 and 2 exist. Starting at 3 is past the end and gives 0.
    EXPECT_EQ(GetPaletteEntries(small, 1, 4, two), 2u);
    EXPECT_EQ(GetPaletteEntries(small, 3, 1, two), 0u);
    SelectPalette(screen, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
    DeleteObject(small);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(nullptr, NUMRESERVED), 20);
    EXPECT_TRUE(GetDeviceCaps(nullptr, RASTERCAPS) & RC_PALETTE);
}

// Hands every message to DefWindowProcA.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(Gdi, WindowDcDrawsAtTheClientAreaOnTheScreen) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiTestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The popup sits at screen (100,50) with a client area of 20x10.
    HWND w = CreateWindowA("GdiTestWindow", "", WS_POPUP | WS_VISIBLE, 100, 50, 20, 10, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(w, nullptr);
    HDC dc = GetDC(w);
    RECT all{-5, -5, 100, 100};
    // The oversized fill is clipped to the client area: x 100 to 119 and y 50 to 59.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const Screen& s = GetScreen();
    EXPECT_EQ(s.Row(50)[100], 255);
    EXPECT_EQ(s.Row(59)[119], 255);
    EXPECT_EQ(s.Row(60)[119], 0);
    EXPECT_EQ(s.Row(59)[120], 0);
    EXPECT_EQ(s.Row(49)[100], 0);
    RECT box;
    GetClipBox(dc, &box);
    // The clip box is in client coordinates, 20 by 10.
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 10);
    // A blit from the window reads the screen there.
    Canvas8 c(2, 1, true);
    // Column 19 is inside the window and reads white. Column 20 is outside, so the destination
    // keeps its 0.
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 2, 1, dc, 19, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), 255);
    EXPECT_EQ(c.At(1, 0), 0);  // outside the window: not read
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

TEST_F(Gdi, WinGCallsWorkOnTopDownSections) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } info{};
    // The recommended format is top-down, marked by a height of -1.
    ASSERT_TRUE(WinGRecommendDIBFormat(reinterpret_cast<BITMAPINFO*>(&info)));
    EXPECT_EQ(info.h.biHeight, -1);
    info.h.biWidth = 3;
    info.h.biHeight = -2;
    HDC dc = WinGCreateDC();
    void* bits = nullptr;
    HBITMAP bm = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &bits);
    ASSERT_NE(bm, nullptr);
    BITMAPINFOHEADER h{};
    // The call fills the header and answers the section's pixel pointer.
    EXPECT_EQ(WinGGetDIBPointer(bm, reinterpret_cast<BITMAPINFO*>(&h)), bits);
    EXPECT_EQ(h.biHeight, -2);
    HGDIOBJ old = SelectObject(dc, bm);
    RGBQUAD q{1, 2, 3, 0};
    // Starting at 255, only one of the 5 entries fits.
    EXPECT_EQ(WinGSetDIBColorTable(dc, 255, 5, &q), 1u);
    RGBQUAD back{};
    EXPECT_EQ(WinGGetDIBColorTable(dc, 255, 1, &back), 1u);
    // RGBQUAD {1,2,3} means blue 1, green 2, red 3, so rgbRed reads 3.
    EXPECT_EQ(back.rgbRed, 3);
    static_cast<BYTE*>(bits)[0] = 42;
    HDC dc2 = WinGCreateDC();
    void* bits2 = nullptr;
    HBITMAP bm2 = WinGCreateBitmap(dc2, reinterpret_cast<BITMAPINFO*>(&info), &bits2);
    HGDIOBJ old2 = SelectObject(dc2, bm2);
    // The first byte, 42, has to arrive in the second section.
    EXPECT_TRUE(WinGBitBlt(dc2, 0, 0, 3, 2, dc, 0, 0));
    EXPECT_EQ(static_cast<BYTE*>(bits2)[0], 42);
    SelectObject(dc, old);
    SelectObject(dc2, old2);
    DeleteObject(bm);
    DeleteObject(bm2);
    DeleteDC(dc);
    DeleteDC(dc2);
}

TEST_F(Gdi, BeginPaintClipsToTheUpdateAreaAndValidates) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiPaintWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowA("GdiPaintWindow", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, nullptr, nullptr, nullptr,
                           nullptr);
    // The whole window is validated first, so only (5,5,15,10) is left to paint.
    ValidateRect(w, nullptr);
    RECT part{5, 5, 15, 10};
    InvalidateRect(w, &part, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.rcPaint.left, 5);
    EXPECT_EQ(ps.rcPaint.bottom, 10);
    RECT all{0, 0, 50, 40};
    // The fill is clipped to the update area. The window's client area starts at (10,10), so this
    // is screen x 15 to 24 and y 15 to 19.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(w, &ps);
    const Screen& s = GetScreen();
    EXPECT_EQ(s.Row(15)[15], 255);  // client (5, 5)
    EXPECT_EQ(s.Row(19)[24], 255);
    EXPECT_EQ(s.Row(20)[15], 0);
    EXPECT_EQ(s.Row(15)[25], 0);
    RECT left;
    // EndPaint leaves nothing to update.
    EXPECT_FALSE(GetUpdateRect(w, &left, FALSE));
    // Hidden windows draw nothing.
    ShowWindow(w, SW_HIDE);
    // The hidden window's DC draws nothing, so the pixel keeps its 255.
    HDC hidden = GetDC(w);
    FillRect(hidden, &all, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(s.Row(15)[15], 255);
    ReleaseDC(w, hidden);
    DestroyWindow(w);
    // A DC of a window that is gone draws nothing and fails quietly.
    EXPECT_EQ(GetDC(w), nullptr);
}

TEST_F(Gdi, CompatibleBitmapsAndPaletteIndexTables) {
    // A new memory DC holds a 1x1 monochrome bitmap, so its compatible bitmaps are monochrome.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP bm;
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP dev = CreateCompatibleBitmap(screen, 8, 8);
    GetObjectA(dev, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    // A bitmap compatible with the screen has 8 bits but no pixel pointer.
    EXPECT_EQ(bm.bmBits, nullptr);  // not a DIB section
    // DIB_PAL_COLORS: the table names entries of the DC's palette.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 4;
    // Entry i has red 10 * i, so entries 0 to 3 run 0, 10, 20, 30.
    for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(10 * i), 1, 2, 0};
    HPALETTE pal = CreatePalette(lp);
    SelectPalette(mem, pal, TRUE);
    struct {
        BITMAPINFOHEADER h;
        WORD idx[2];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 2;
    info.h.biHeight = 2;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.idx[0] = 3;
    info.idx[1] = 9;  // past the palette: entry 0
    HBITMAP sec = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(sec, nullptr);
    RGBQUAD t[2];
    // Index 3 gives red 30, and index 9 falls back to entry 0 with red 0.
    ASSERT_EQ(GetDibSectionColorTable(sec, 0, 2, t), 2u);
    EXPECT_EQ(t[0].rgbRed, 30);
    EXPECT_EQ(t[1].rgbRed, 0);
    // A colour close to white on the screen maps to the static white.
    EXPECT_EQ(GetNearestColor(screen, RGB(250, 250, 250)), RGB(255, 255, 255));
    SelectPalette(mem, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
    // The default palette was selected back first, so all four objects delete with TRUE.
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(mono), static_cast<HGDIOBJ>(dev), static_cast<HGDIOBJ>(sec),
                      static_cast<HGDIOBJ>(pal)}) {
        EXPECT_TRUE(DeleteObject(o));
    }
    ReleaseDC(nullptr, screen);
    DeleteDC(mem);
}

TEST_F(Gdi, EllipsesAndPolygonsStayInTheirBox) {
    Canvas8 c(12, 9, true);
    HBRUSH b3 = CreateSolidBrush(E(3));
    SelectObject(c.dc, b3);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // With the null pen, the box (1,1,12,9) covers x 1 to 10 and y 1 to 7.
    Ellipse(c.dc, 1, 1, 12, 9);
    // Filled inside its box (one short with the null pen), symmetric left to right.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            if (x < 1 || y < 1 || x >= 11 || y >= 8) {
                EXPECT_EQ(c.At(x, y), 0) << x << "," << y;
            }
        }
        // x and 11 - x mirror each other across the filled columns 1 to 10.
        for (int x = 1; x < 11; ++x) EXPECT_EQ(c.At(x, y), c.At(11 - x, y)) << x << "," << y;
    }
    EXPECT_EQ(c.At(6, 4), 3);
    // The corner of the box lies outside the curve.
    EXPECT_EQ(c.At(1, 1), 0);
    Canvas8 d(8, 8, true);
    SelectObject(d.dc, b3);
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    // The fill includes (0,0), (6,0) on the top edge and (0,6) on the left edge. (7,7) lies past
    // the long side.
    const POINT tri[3] = {{0, 0}, {8, 0}, {0, 8}};
    Polygon(d.dc, tri, 3);
    EXPECT_EQ(d.At(0, 0), 3);
    EXPECT_EQ(d.At(6, 0), 3);
    EXPECT_EQ(d.At(7, 7), 0);
    EXPECT_EQ(d.At(0, 6), 3);
    // Huge shapes and lines only cost what lands on the surface.
    Ellipse(d.dc, -30000, -30000, 30000, 30000);
    EXPECT_EQ(d.At(7, 7), 3);
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    MoveToEx(d.dc, -2000000000, 0, nullptr);
    // A line from -2000000000 to 2000000000 has to succeed and draw only the part that lies on the
    // surface.
    EXPECT_TRUE(LineTo(d.dc, 2000000000, 5));
    const POINT far[3] = {{-30000, -30000}, {30000, -30000}, {0, 30000}};
    Polygon(d.dc, far, 3);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b3);
}

TEST_F(Gdi, InvertFocusAndPatternBlits) {
    Canvas8 c(6, 4, true, 0x0F);
    RECT r{1, 1, 3, 3};
    // (1,1,3,3) inverts x 1 to 2, so 0x0F becomes 0xF0, and x 3 is left alone.
    InvertRect(c.dc, &r);
    EXPECT_EQ(c.At(1, 1), 0xF0);
    EXPECT_EQ(c.At(3, 1), 0x0F);
    // The focus rectangle inverts every other pixel of its edge; twice is nothing.
    RECT f{0, 0, 6, 4};
    // On the top edge, x 0 is inverted and x 1 is not.
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.At(0, 0), 0xF0);
    EXPECT_EQ(c.At(1, 0), 0x0F);
    EXPECT_EQ(c.At(3, 2), 0x0F);  // inside: untouched
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.At(0, 0), 0x0F);
    RECT huge{-2000000000, 0, 2000000000, 2};
    // A focus rectangle far wider than the surface succeeds, and drawing it twice leaves the
    // pixels as before.
    EXPECT_TRUE(DrawFocusRect(c.dc, &huge));
    EXPECT_TRUE(DrawFocusRect(c.dc, &huge));  // twice: back as it was
    // PatBlt with the selected brush; a saved clip comes back with RestoreDC.
    HBRUSH b = CreateSolidBrush(E(9));
    SelectObject(c.dc, b);
    const int level = SaveDC(c.dc);
    // The clip now allows only x 0 to 1.
    IntersectClipRect(c.dc, 0, 0, 2, 4);
    PatBlt(c.dc, 0, 0, 6, 1, PATCOPY);
    EXPECT_EQ(c.At(1, 0), 9);
    EXPECT_EQ(c.At(2, 0), 0x0F);
    // The restore takes the clip away, so the whole row, x 5 included, is painted.
    RestoreDC(c.dc, level);
    PatBlt(c.dc, 0, 0, 6, 1, PATCOPY);
    EXPECT_EQ(c.At(5, 0), 9);
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY));  // needs a source
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}

TEST_F(Gdi, WindowDcsLeaveWindowsAboveAlone) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiStackWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // low lies at (0,0) with size 100x100 and WS_CLIPCHILDREN. high lies at (50,50) and is brought
    // on top. child lies at (10,10) with size 20x20 inside low.
    HWND low = CreateWindowA("GdiStackWindow", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    HWND high = CreateWindowA("GdiStackWindow", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
    HWND child = CreateWindowA("GdiStackWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, low, nullptr, nullptr,
                               nullptr);
    BringWindowToTop(high);
    HDC dc = GetDC(low);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(low, dc);
    const Screen& s = GetScreen();
    // (40,40) lies in low only. (60,60) lies under high. (15,15) is the child's area. (40,60),
    // read as x 40 and y 60, lies in low and left of high.
    EXPECT_EQ(s.Row(40)[40], 255);
    EXPECT_EQ(s.Row(60)[60], 0);  // under the window above
    EXPECT_EQ(s.Row(15)[15], 0);  // a child of a WS_CLIPCHILDREN parent
    EXPECT_EQ(s.Row(60)[40], 255);
    // The child draws inside its parent only, and not under the window above.
    HDC cdc = GetDC(child);
    RECT big{-50, -50, 200, 200};
    // The child's oversized fill lands only on its own area, screen x 10 to 29 and y 10 to 29.
    // (5,5) in low stays white.
    FillRect(cdc, &big, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(child, cdc);
    EXPECT_NE(s.Row(15)[15], 0);
    EXPECT_EQ(s.Row(5)[5], 255);
    DestroyWindow(child);
    DestroyWindow(high);
    DestroyWindow(low);
}

TEST_F(Gdi, BlitBetweenOverlappingWindowAreasOfTheScreen) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiOverlapWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The window reaches x 639 and y 479, the last pixels the loop writes.
    HWND w = CreateWindowA("GdiOverlapWindow", "", WS_POPUP | WS_VISIBLE, 600, 440, 40, 40, nullptr, nullptr, nullptr,
                           nullptr);
    Screen& s = GetScreen();
    // Each column gets its offset plus 1, so column 600 holds 1 and column 639 holds 40.
    for (int y = 440; y < 480; ++y)
        for (int x = 600; x < 640; ++x) s.Row(y)[x] = static_cast<BYTE>(x - 600 + 1);
    HDC dc = GetDC(w);
    // Copy the window's area onto itself moved right by one: read before written.
    ASSERT_TRUE(BitBlt(dc, 1, 0, 39, 40, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(s.Row(479)[601], 1);
    EXPECT_EQ(s.Row(479)[639], 39);
    EXPECT_EQ(s.Row(440)[600], 1);
    ReleaseDC(w, dc);
    DestroyWindow(w);
}

TEST_F(Gdi, PlainPalettesKeepTheirMiddleEntriesInPlace) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    // Every entry has flags 0 and the colour (i, 7, 77).
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), 7, 77, 0};
    lp->palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};  // the static black: collapses onto it
    HPALETTE pal = CreatePalette(lp);
    HDC screen = GetDC(nullptr);
    SelectPalette(screen, pal, FALSE);
    RealizePalette(screen);
    const Screen& s = GetScreen();
    EXPECT_EQ(s.palette[100].peRed, 100);
    EXPECT_EQ(s.palette[100].peBlue, 77);
    // Entry 10 keeps index 10.
    EXPECT_EQ(s.palette[10].peRed, 10);
    // Index 250 keeps static colour 14.
    EXPECT_EQ(s.palette[250].peRed, StaticColours()[14].peRed);  // static colours stay
    SetPixel(screen, 0, 0, PALETTEINDEX(100));
    EXPECT_EQ(s.Row(0)[0], 100);
    SetPixel(screen, 1, 0, PALETTEINDEX(0));
    // PALETTEINDEX(0) draws index 0, the static black that entry 0 collapses onto.
    EXPECT_EQ(s.Row(0)[1], 0);
    SelectPalette(screen, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, screen);
    DeleteObject(pal);
}

}  // namespace
