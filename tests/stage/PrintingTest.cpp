// Printing: where a picture lands on the paper (placement modes), how it is
// cut into bands, how text is cut into lines, and whole jobs written as PDF
// and read back with poppler's tools (pages, size, text, pixels).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QMCPageWindowService.h"
#include "core/QMCErrorReport.h"
#include "core/QMCService.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPrinting.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/PrintTools.h"

namespace pwtest {
namespace {

using plat::RECT;

TEST(PrintPlacement, ModesPlaceThePictureOnThePaper) {
    const QMCPrintArea area{4800, 6600, 600, 600};
    const QMCSize page(640, 480);
    struct Case {
        int mode;
        RECT given;
        std::int32_t w, h;
        RECT expected;
    } cases[] = {
        {0, {1, 1, 3, 2}, 640, 480, {600, 600, 1800, 1200}},           // inches
        {1, {5, 5, 6, 6}, 640, 480, {0, 0, 4800, 6600}},                // the printable area
        {2, {0, 0, 640, 480}, 640, 480, {0, 0, 4800, 3600}},            // full width
        {2, {0, 6000, 0, 0}, 640, 480, {0, 6000, 800, 6600}},           // the height limits
        {2, {100, 0, 0, 0}, 480, 640, {100, 0, 4800, 6266}},
        {5, {0, 0, 0, 0}, 640, 480, {0, 0, 4800, 3600}},                // screen-proportional
        {5, {0, 0, 0, 0}, 320, 240, {1200, 0, 3600, 1800}},             // half the screen, centred
        {3, {700, 700, 0, 0}, 640, 480, {0, 0, 4800, 3600}},            // mode 5 from the corner
        {4, {1, 2, 3, 4}, 640, 480, {1, 2, 3, 4}},
        {6, {1, 2, 3, 4}, 640, 480, {1, 2, 3, 4}},
        {2, {1, 2, 3, 4}, 0, 480, {1, 2, 3, 4}},                        // no picture size: unchanged
        {5, {1, 2, 3, 4}, 640, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const RECT r = PlacePicture(c.given, c.mode, area, c.w, c.h, page);
        EXPECT_EQ(r.left, c.expected.left) << "mode " << c.mode;
        EXPECT_EQ(r.top, c.expected.top) << "mode " << c.mode;
        EXPECT_EQ(r.right, c.expected.right) << "mode " << c.mode;
        EXPECT_EQ(r.bottom, c.expected.bottom) << "mode " << c.mode;
    }
    // Mode 5 on a page of no size leaves the rectangle alone.
    const RECT r = PlacePicture(RECT{1, 2, 3, 4}, 5, area, 640, 480, QMCSize(0, 0));
    EXPECT_EQ(r.right, 3);
}

TEST(PrintBands, BandsCutTheDestinationAndFindTheirSource) {
    const RECT destination{0, 0, 4800, 3600};  // 640 x 480 at 7.5 dots a pixel
    // A band of the upper half: rows 0 to 240 from the top, counted from the bottom for the DIB call.
    QMCBandCopy top = PlanBand(destination, RECT{0, 0, 4800, 1800}, 640, 480);
    ASSERT_TRUE(top.draw);
    EXPECT_FALSE(top.oneToOne);
    EXPECT_EQ(top.srcX, 0);
    EXPECT_EQ(top.srcY, 240);
    EXPECT_EQ(top.srcWidth, 640);
    EXPECT_EQ(top.srcHeight, 240);
    EXPECT_EQ(top.percent, 50);
    // Two thirds of the way down is 67 percent, rounded.
    EXPECT_EQ(PlanBand(destination, RECT{0, 0, 4800, 2400}, 640, 480).percent, 67);
    // A band below the picture prints nothing.
    EXPECT_FALSE(PlanBand(destination, RECT{0, 4000, 4800, 6600}, 640, 480).draw);
    // The same size on both sides copies one to one.
    const QMCBandCopy same = PlanBand(RECT{10, 10, 650, 490}, RECT{0, 0, 4800, 6600}, 640, 480);
    ASSERT_TRUE(same.draw);
    EXPECT_TRUE(same.oneToOne);
    EXPECT_EQ(same.target.left, 10);
    EXPECT_EQ(same.percent, 100);
    // Sizes of 0 divide nothing.
    EXPECT_FALSE(PlanBand(destination, destination, 0, 480).draw);
    EXPECT_FALSE(PlanBand(destination, destination, 640, 0).draw);
    EXPECT_FALSE(PlanBand(RECT{0, 0, 0, 100}, destination, 640, 480).draw);
}

class PrintJobTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SetStartedFlag(1);
        plat::ClearFinishedPrintJobs();
        plat::SetPrintFolder(folder_.Path());
        ForgetPrinterChoice();
    }
    void TearDown() override {
        plat::SetAbortProcRefused(false);
        plat::SetPrintFolder("");
        plat::ClearFinishedPrintJobs();
        ForgetPrinterChoice();
        HeadlessTest::TearDown();
    }
    // The default printer's printable area and margins, in its dots.
    struct Area {
        int width = 0, height = 0, left = 0, top = 0, paperWidth = 0, dpi = 0;
    };
    static Area DefaultArea() {
        plat::PRINTDLGA record;
        record.Flags = plat::PD_RETURNDEFAULT | plat::PD_RETURNDC;
        Area a;
        if (!plat::PrintDlgA(&record)) return a;
        a.width = plat::GetDeviceCaps(record.hDC, plat::HORZRES);
        a.height = plat::GetDeviceCaps(record.hDC, plat::VERTRES);
        a.left = plat::GetDeviceCaps(record.hDC, plat::PHYSICALOFFSETX);
        a.top = plat::GetDeviceCaps(record.hDC, plat::PHYSICALOFFSETY);
        a.paperWidth = plat::GetDeviceCaps(record.hDC, plat::PHYSICALWIDTH);
        a.dpi = plat::GetDeviceCaps(record.hDC, plat::LOGPIXELSX);
        plat::DeleteDC(record.hDC);
        plat::GlobalFree(record.hDevNames);
        plat::GlobalFree(record.hDevMode);
        return a;
    }
    std::string OnlyPdf() {
        EXPECT_EQ(plat::FinishedPrintJobs().size(), 1u);
        return plat::FinishedPrintJobs().empty() ? std::string() : plat::FinishedPrintJobs()[0].file;
    }
    PrintFolder folder_;
    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
};

// A packed 8-bit DIB of w x h whose left half is colour 1 (red) and right
// half colour 2 (blue), the top quarter colour 3 (green).
plat::HGLOBAL MakePackedDib(int w, int h) {
    const int stride = (w + 3) & ~3;
    const std::size_t size = 40 + 256 * 4 + static_cast<std::size_t>(stride) * h;
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_ZEROINIT, size);
    auto* p = static_cast<std::uint8_t*>(plat::GlobalLock(block));
    plat::BITMAPINFOHEADER head;
    head.biSize = 40;
    head.biWidth = w;
    head.biHeight = h;
    head.biPlanes = 1;
    head.biBitCount = 8;
    std::memcpy(p, &head, sizeof head);
    plat::RGBQUAD* table = reinterpret_cast<plat::RGBQUAD*>(p + 40);
    table[1].rgbRed = 255;
    table[2].rgbBlue = 255;
    table[3].rgbGreen = 255;
    std::uint8_t* bits = p + 40 + 1024;
    for (int y = 0; y < h; ++y) {
        const int fromTop = h - 1 - y;
        for (int x = 0; x < w; ++x) bits[y * stride + x] = fromTop < h / 4 ? 3 : (x < w / 2 ? 1 : 2);
    }
    plat::GlobalUnlock(block);
    return block;
}

TEST_F(PrintJobTest, APictureFillsThePrintableWidthInBandsOrInOne) {
    const Area area = DefaultArea();
    ASSERT_GT(area.left, 0);
    for (QMCFlag banding : {QMCFlag(1), QMCFlag(0)}) {
        plat::ClearFinishedPrintJobs();
        plat::HGLOBAL dib = MakePackedDib(64, 48);
        RECT rect{0, 0, 64, 48};
        EXPECT_EQ(PrintDib(dib, &rect, 2, banding, banding != 0 ? "banded" : "whole"), 0u);
        plat::GlobalFree(dib);
        // The printable area's width, the picture's proportions.
        EXPECT_EQ(rect.right, area.width);
        EXPECT_EQ(rect.bottom, area.width * 48 / 64);
        const std::string pdf = OnlyPdf();
        EXPECT_EQ(PdfPageCount(pdf), 1);
        Raster r;
        ASSERT_TRUE(RasterisePdfPage(pdf, 1, 20, &r));
        // At 20 dpi the picture spans the page's width but its margins,
        // from the printable area's corner; sample inside each area.
        const InkBox ink = InkBounds(r);
        const int margin = area.left * 20 / area.dpi;
        const int top = area.top * 20 / area.dpi;
        EXPECT_NEAR(ink.left, margin, 1);
        EXPECT_NEAR(ink.top, top, 1);
        EXPECT_NEAR(ink.right, r.width - margin, 1);
        const int pw = ink.right - ink.left;
        const int ph = pw * 48 / 64;
        const auto at = [&](int x, int y) { return r.At(ink.left + x, ink.top + y); };
        EXPECT_EQ(at(pw / 4, ph / 8), 0x00FF00u);
        EXPECT_EQ(at(pw / 4, ph * 5 / 8), 0xFF0000u);
        EXPECT_EQ(at(pw * 3 / 4, ph * 5 / 8), 0x0000FFu);
        EXPECT_EQ(at(pw / 2, ph + 10), 0xFFFFFFu);
    }
}

TEST_F(PrintJobTest, PictureJobsThatFailSetTheirBitsOnly) {
    RECT rect{0, 0, 10, 10};
    EXPECT_EQ(PrintDib(nullptr, &rect, 2, 1, "none"), kPrintErrNoPictureOrCancelled);
    // Nowhere to write: StartDoc fails, and no EndDoc follows.
    plat::SetPrintFolder("");
    plat::HGLOBAL dib = MakePackedDib(8, 8);
    EXPECT_EQ(PrintDib(dib, &rect, 2, 1, "nowhere"), kPrintErrStartDoc);
    plat::GlobalFree(dib);
    EXPECT_TRUE(plat::FinishedPrintJobs().empty());
}

TEST_F(PrintJobTest, ACancelledPictureStillEndsItsPageThenTheJobIsDropped) {
    // Escape reaches the progress dialog when the abort procedure reads the
    // queue, as the picture is drawn; the page is ended all the same (and
    // EndPage fails on the cancelled job) before the document is aborted.
    plat::HGLOBAL dib = MakePackedDib(16, 16);
    RECT rect{0, 0, 16, 16};
    plat::headless::InjectKey(plat::VK_ESCAPE);
    EXPECT_EQ(PrintDib(dib, &rect, 2, 0, "cancelled"), kPrintErrNoPictureOrCancelled | kPrintErrEndPage);
    plat::GlobalFree(dib);
    EXPECT_TRUE(plat::FinishedPrintJobs().empty());
}

TEST_F(PrintJobTest, WithoutAnAbortProcedureAPictureStopsButATextPrints) {
    plat::SetAbortProcRefused(true);
    plat::HGLOBAL dib = MakePackedDib(8, 8);
    RECT rect{0, 0, 8, 8};
    EXPECT_EQ(PrintDib(dib, &rect, 2, 1, "picture"), kPrintErrSetAbortProc);
    plat::GlobalFree(dib);
    EXPECT_TRUE(plat::FinishedPrintJobs().empty());
    EXPECT_EQ(PrintText("A text without a Cancel button", -1, nullptr, 0), kPrintErrSetAbortProc);
    const std::string pdf = OnlyPdf();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_NE(PdfPageText(pdf, 1).find("A text without a Cancel button"), std::string::npos);
}

TEST_F(PrintJobTest, LinesKeepWordsWholeBreakOnlyWordsWiderThanTheLine) {
    plat::PRINTDLGA record;
    record.Flags = plat::PD_RETURNDEFAULT | plat::PD_RETURNDC;
    ASSERT_TRUE(plat::PrintDlgA(&record));
    plat::HDC dc = record.hDC;
    plat::GlobalFree(record.hDevNames);
    plat::GlobalFree(record.hDevMode);
    // Measure a word so that widths can be chosen around it.
    plat::SetMapMode(dc, plat::MM_LOMETRIC);
    plat::SIZE one{};
    plat::GetTextExtentPoint32A(dc, "alpha beta", 10, &one);
    plat::SetMapMode(dc, plat::MM_TEXT);
    const std::int32_t fits = one.cx / 10;  // "alpha beta" ends at about this many mm
    const auto lines = [&](const char* text, std::int32_t width) {
        std::vector<std::string> out;
        std::size_t at = 0;
        for (int guard = 0; guard < 100 && text[at] != '\0'; ++guard) {
            std::size_t from = 0;
            std::size_t to = 0;
            at = FitLine(dc, width, text, at, &from, &to);
            out.emplace_back(text + from, to - from);
        }
        return out;
    };
    // A word that ends exactly at the width stays on the line.
    EXPECT_EQ(lines("alpha beta gamma", fits), (std::vector<std::string>{"alpha beta ", "gamma"}));
    EXPECT_EQ(lines("alpha beta gamma", fits + 1), (std::vector<std::string>{"alpha beta ", "gamma"}));
    EXPECT_EQ(lines("one\r\ntwo\r\n\r\nthree", 200), (std::vector<std::string>{"one", "two", "", "three"}));
    // A word wider than the line is broken, never dropped.
    const std::vector<std::string> broken = lines("a wwwwwwwwwwwwwwwwwwwwwwww b", 10);
    std::string joined;
    for (const std::string& l : broken) joined += l;
    EXPECT_EQ(joined, "a wwwwwwwwwwwwwwwwwwwwwwww b");
    EXPECT_GT(broken.size(), 3u);
    plat::DeleteDC(dc);
}

TEST_F(PrintJobTest, ATextOfSeveralPagesHasItsHeadingAndTheNoticeOnEveryPage) {
    std::string text = "Countries of the World\r\nA survey\r\n";
    for (int i = 0; i < 160; ++i) text += "Line " + std::to_string(i) + " of the long text about rivers and mountains.\r\n";
    plat::LOGFONTA lf{};
    lf.lfHeight = -50;
    std::strcpy(lf.lfFaceName, "Arial");
    plat::HFONT font = plat::CreateFontIndirectA(&lf);
    EXPECT_EQ(PrintText(text.c_str(), 150, font, 2), 0u);
    plat::DeleteObject(font);
    const std::string pdf = OnlyPdf();
    const int pages = PdfPageCount(pdf);
    EXPECT_GE(pages, 3);
    const std::string first = PdfPageText(pdf, 1);
    EXPECT_NE(first.find("Countries of the World"), std::string::npos);
    for (int p = 1; p <= pages; ++p) {
        EXPECT_NE(PdfPageText(pdf, p).find("Printed from the PW32 World Atlas"), std::string::npos) << "page " << p;
    }
    EXPECT_NE(PdfPageText(pdf, pages).find("Line 159 of the long text"), std::string::npos);
}

// A text's first line starts at the printable area's corner (its full
// width asked for: no margin of the text's own), not at the paper's.
TEST_F(PrintJobTest, ATextStartsAtThePrintableAreasCorner) {
    const Area area = DefaultArea();
    ASSERT_GT(area.left, 0);
    EXPECT_EQ(PrintText("Kenya lies on the equator", -1, nullptr, 0), 0u);
    Raster r;
    ASSERT_TRUE(RasterisePdfPage(OnlyPdf(), 1, 100, &r));
    const InkBox ink = InkBounds(r);
    // The "K" stands on the left edge, its top below the line's ascent.
    const int left = area.left * 100 / area.dpi;
    const int top = area.top * 100 / area.dpi;
    EXPECT_NEAR(ink.left, left, 2);
    EXPECT_GE(ink.top, top);
    EXPECT_LT(ink.top, top + 10);
}

TEST_F(PrintJobTest, AHeadingThatTakesTheWholeTextStillEndsItsPage) {
    EXPECT_EQ(PrintText("Only a heading", -1, nullptr, 3), 0u);
    const std::string pdf = OnlyPdf();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_NE(PdfPageText(pdf, 1).find("Only a heading"), std::string::npos);
    // A font taller than a page still prints (one line a page) and ends.
    plat::LOGFONTA lf{};
    lf.lfHeight = -1000;
    plat::HFONT huge = plat::CreateFontIndirectA(&lf);
    plat::ClearFinishedPrintJobs();
    EXPECT_EQ(PrintText("big\r\nmap", 400, huge, 1), 0u);
    plat::DeleteObject(huge);
    EXPECT_EQ(PdfPageCount(OnlyPdf()), 2);
}

}  // namespace
}  // namespace pwtest
