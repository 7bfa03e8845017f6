// Printer DCs and jobs: PDF files read back by poppler's tools (page count,
// page size, text, the picture's pixels), the printer dialog and the
// default printer, banding escapes, text measured in MM_LOMETRIC, jobs that
// cannot start or are dropped, and a real print server: a private cupsd with
// its own configuration folder and socket whose queue writes jobs to a file.
#include <gtest/gtest.h>
#include <link.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/commdlg.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/PrintTools.h"
#include "tests/support/SharedObjects.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;
using namespace plat;

bool Loaded(const char* part) { return pwtest::SharedObjectLoaded(part); }

// The print system's library is not part of the program: setting the print
// server keeps it for later, and the first list of printers loads it (in a
// child process, which has not printed yet).
TEST(PrintLibrary, IsLoadedAtTheFirstUseAndNotBefore) {
    if (Loaded("libcups")) GTEST_SKIP() << "a print test of this process ran first";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 0;
        SetPrintServer("/nonexistent/pw-test-cups.sock");
        if (Loaded("libcups")) code |= 1;
        const std::vector<PrintDestination> list = ListPrintDestinations();
        if (list.empty() || !list.back().pdf) code |= 2;  // the PDF file is always there
        if (!Loaded("libcups")) code |= 4;
        SetPrintServer("");
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: loaded before, 2: no PDF destination, 4: not loaded after";
}

// A 4 x 2 picture of 8 bits: top row red, green, blue, white; bottom row
// black, yellow, cyan, magenta.
struct TestDib {
    std::vector<std::uint8_t> block;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
    const std::uint8_t* Bits() const { return block.data() + 40 + 8 * 4; }
};
TestDib MakeDib() {
    TestDib d;
    d.block.assign(40 + 8 * 4 + 2 * 4, 0);
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 2;  // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = 8;
    std::memcpy(d.block.data(), &h, sizeof h);
    const std::uint32_t colours[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    for (int i = 0; i < 8; ++i) {
        RGBQUAD q;
        q.rgbRed = static_cast<BYTE>(colours[i] >> 16);
        q.rgbGreen = static_cast<BYTE>(colours[i] >> 8);
        q.rgbBlue = static_cast<BYTE>(colours[i]);
        std::memcpy(d.block.data() + 40 + i * 4, &q, 4);
    }
    std::uint8_t* bits = d.block.data() + 40 + 32;
    // Bottom-up: the first stored row is the bottom one.
    const std::uint8_t bottom[4] = {4, 5, 6, 7};
    const std::uint8_t top[4] = {0, 1, 2, 3};
    std::memcpy(bits, bottom, 4);
    std::memcpy(bits + 4, top, 4);
    return d;
}

// When the printer dialog opens, the names its list shows go into `listed`.
void RecordPrinterList(std::vector<std::string>* listed) {
    PushDialogCall(
        [listed](HWND dialog) {
            const auto count = SendDlgItemMessageA(dialog, 1139, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char text[128] = {};
                SendDlgItemMessageA(dialog, 1139, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                listed->emplace_back(text);
            }
        },
        "PWPRINT");
}

class PrinterTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ClearFinishedPrintJobs();
        SetPrintFolder(folder_.Path());
    }
    void TearDown() override {
        SetPrintFolder("");
        ClearFinishedPrintJobs();
        HeadlessTest::TearDown();
    }
    HDC PdfDC() {
        const DEVMODEA mode = A4Mode();
        return CreateDCA(kPrintDriverName, kSaveAsPdfName, kPdfOutputName, &mode);
    }
    PrintFolder folder_;
};

// Prints the test picture (each pixel 300 x 300 dots at (300, 300)) and a
// heading on page 1, a line on page 2.
void PrintTwoPages(HDC dc, const char* name) {
    const TestDib dib = MakeDib();
    DOCINFOA doc;
    doc.lpszDocName = name;
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StretchDIBits(dc, 300, 300, 1200, 600, 0, 0, 4, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_TRUE(TextOutA(dc, 300, 1200, "Heading of the page", 19));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(TextOutA(dc, 300, 300, "Caf\xe9 on the second page", 23));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
}

// `margin`: the printer's margin at the left and top, in its dots.
void CheckTwoPagePdf(const std::string& pdf, int margin) {
    int pages = 0;
    double w = 0;
    double h = 0;
    ASSERT_TRUE(PdfInfo(pdf, &pages, &w, &h)) << pdf;
    EXPECT_EQ(pages, 2);
    EXPECT_NEAR(w, 595.3, 1.0);
    EXPECT_NEAR(h, 841.9, 1.0);
    EXPECT_NE(PdfPageText(pdf, 1).find("Heading of the page"), std::string::npos);
    EXPECT_NE(PdfPageText(pdf, 2).find("Caf\xc3\xa9 on the second page"), std::string::npos);
    // At 30 dpi a printer dot is a tenth of a pixel: each picture pixel is
    // 30 x 30, the picture's corner 30 pixels in from the margin.
    Raster r;
    ASSERT_TRUE(RasterisePdfPage(pdf, 1, 30, &r));
    const int m = margin / 10;
    const std::uint32_t expected[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(r.At(m + 30 + 30 * x + 15, m + 30 + 30 * y + 15), expected[y][x]) << x << "," << y;
    }
    EXPECT_EQ(r.At(m + 10, m + 10), 0xFFFFFFu);  // paper outside the picture
    EXPECT_EQ(r.At(m + 160, m + 60), 0xFFFFFFu);
    EXPECT_EQ(r.At(m + 28, m + 45), 0xFFFFFFu);
    EXPECT_EQ(r.At(m + 32, m + 45), 0xFF0000u);
}

TEST_F(PrinterTest, APdfJobHasItsPagesSizeTextAndPicture) {
    HDC dc = PdfDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    PrintTwoPages(dc, "Two pages");
    EXPECT_TRUE(DeleteDC(dc));
    ASSERT_EQ(FinishedPrintJobs().size(), 1u);
    const PrintJobRecord& job = FinishedPrintJobs()[0];
    EXPECT_EQ(job.pages, 2);
    EXPECT_EQ(job.file, folder_.File("Two pages.pdf"));
    CheckTwoPagePdf(job.file, 75);
}

// "Save as PDF" prints as a printer does: on its printable area, a quarter
// of an inch in from each edge of the paper, where its drawing starts;
// what falls outside the area is not printed. Margins that leave no area
// of a tiny paper are dropped.
TEST_F(PrinterTest, APdfPrintsOnItsPrintableAreaFromItsCorner) {
    HDC dc = PdfDC();
    ASSERT_NE(dc, nullptr);
    struct Cap {
        int index;
        int value;
        const char* name;
    } caps[] = {
        {PHYSICALWIDTH, 2480, "paper width"},     {PHYSICALHEIGHT, 3508, "paper height"},
        {PHYSICALOFFSETX, 75, "left margin"},     {PHYSICALOFFSETY, 75, "top margin"},
        {HORZRES, 2480 - 150, "printable width"}, {VERTRES, 3508 - 150, "printable height"},
        {HORZSIZE, 197, "printable width, mm"},   {VERTSIZE, 284, "printable height, mm"},
    };
    for (const Cap& c : caps) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.name;
    // The whole printable area in black, and a picture from far outside it.
    TestDib black = MakeDib();
    std::memset(black.block.data() + 40 + 32, 4, 8);  // colour 4, black, everywhere
    DOCINFOA doc;
    doc.lpszDocName = "area";
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2330, 3358, 0, 0, 4, 2, black.Bits(), black.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StretchDIBits(dc, -1000, -1000, 1300, 1300, 0, 0, 4, 2, black.Bits(), black.Info(), DIB_RGB_COLORS, SRCCOPY),
              2);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // At 100 dpi a margin is 25 pixels, the printable area 777 x 1119 of
    // the page's 827 x 1169 (a pixel either way at the far edges, which
    // fall inside pixels).
    for (int page = 1; page <= 2; ++page) {
        Raster r;
        ASSERT_TRUE(RasterisePdfPage(folder_.File("area.pdf"), page, 100, &r));
        const InkBox ink = InkBounds(r);
        EXPECT_EQ(ink.left, 25) << "page " << page;
        EXPECT_EQ(ink.top, 25) << "page " << page;
        EXPECT_NEAR(ink.right, page == 1 ? 25 + 777 : 25 + 100, 1) << "page " << page;
        EXPECT_NEAR(ink.bottom, page == 1 ? 25 + 1119 : 25 + 100, 1) << "page " << page;
    }
    // A paper a centimetre square keeps no margins.
    DEVMODEA tiny = A4Mode();
    tiny.dmPaperWidth = 100;
    tiny.dmPaperLength = 100;
    dc = CreateDCA(kPrintDriverName, kSaveAsPdfName, kPdfOutputName, &tiny);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, PHYSICALWIDTH));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 118);
    DeleteDC(dc);
}

TEST_F(PrinterTest, JobsThatCannotStartOrAreDroppedLeaveNoFile) {
    // Headless without a print folder: nowhere to write.
    SetPrintFolder("");
    HDC dc = PdfDC();
    DOCINFOA doc;
    doc.lpszDocName = "nowhere";
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // Aborted, and deleted in the middle of a job.
    SetPrintFolder(folder_.Path());
    ASSERT_GT(StartDocA(dc, &doc), 0);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);  // one job at a time
    EXPECT_TRUE(TextOutA(dc, 0, 0, "x", 1));
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
    ASSERT_GT(StartDocA(dc, &doc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
    EXPECT_TRUE(FinishedPrintJobs().empty());
    // A second file of the same name gets a number.
    for (int i = 0; i < 2; ++i) {
        dc = PdfDC();
        ASSERT_GT(StartDocA(dc, &doc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
    }
    EXPECT_TRUE(fs::exists(folder_.File("nowhere.pdf")));
    EXPECT_TRUE(fs::exists(folder_.File("nowhere (2).pdf")));
}

BOOL g_AbortAnswer = TRUE;
int g_AbortCalls = 0;
BOOL CountingAbort(HDC, int) {
    ++g_AbortCalls;
    return g_AbortAnswer;
}

TEST_F(PrinterTest, BandsEscapesAndTheAbortProcedure) {
    HDC dc = PdfDC();
    int asked = NEXTBAND;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), nullptr), 1);
    asked = BANDINFO;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), nullptr), 1);
    asked = 4242;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), nullptr), 0);
    g_AbortCalls = 0;
    g_AbortAnswer = TRUE;
    EXPECT_GT(SetAbortProc(dc, CountingAbort), 0);
    DOCINFOA doc;
    doc.lpszDocName = "bands";
    ASSERT_GT(StartDocA(dc, &doc), 0);
    RECT band{};
    ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
    // The one band is the printable area.
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.top, 0);
    EXPECT_EQ(band.right, 2330);
    EXPECT_EQ(band.bottom, 3358);
    BANDINFOSTRUCT info;
    EXPECT_GT(Escape(dc, BANDINFO, sizeof info, reinterpret_cast<LPCSTR>(&info), &info), 0);
    EXPECT_TRUE(info.fGraphics);
    ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
    EXPECT_TRUE(IsRectEmpty(&band));
    EXPECT_GE(g_AbortCalls, 1);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(PdfPageCount(folder_.File("bands.pdf")), 1);
    // An abort procedure answering FALSE cancels the job.
    g_AbortAnswer = FALSE;
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_FALSE(fs::exists(folder_.File("bands (2).pdf")));
}

TEST_F(PrinterTest, TextIsMeasuredInDotsOrTenthsOfAMillimetre) {
    HDC dc = PdfDC();
    LOGFONTA lf{};
    lf.lfHeight = -50;  // 12 points at 300 dpi
    std::strcpy(lf.lfFaceName, "Times New Roman");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_GT(tm.tmHeight, 50);
    EXPECT_LT(tm.tmHeight, 70);
    SIZE dots{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Atlas of the world", 18, &dots));
    EXPECT_EQ(SetMapMode(dc, MM_LOMETRIC), MM_TEXT);
    SIZE tenths{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Atlas of the world", 18, &tenths));
    EXPECT_NEAR(tenths.cx, dots.cx * 254.0 / 300.0, 2.0);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_LOMETRIC);
    // Bold is wider.
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectA(&lf);
    SelectObject(dc, bold);
    SIZE boldDots{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Atlas of the world", 18, &boldDots));
    EXPECT_GT(boldDots.cx, dots.cx);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteObject(bold);
    // The screen does not take MM_LOMETRIC.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(SetMapMode(screen, MM_LOMETRIC), 0);
    ReleaseDC(nullptr, screen);
    DeleteDC(dc);
}

TEST_F(PrinterTest, ThePrinterDialogAndTheDefaultPrinter) {
    // Headless, the default printer is always "Save as PDF".
    EXPECT_EQ(DefaultPrintDestination(), kSaveAsPdfName);
    const std::vector<PrintDestination> all = ListPrintDestinations();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().name, kSaveAsPdfName);

    PRINTDLGA record;
    record.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlgA(&record));
    ASSERT_NE(record.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(record.hDC, LOGPIXELSX), 300);
    // The device mode carries the paper's size (not the printable area's):
    // a DC made from it again has the same paper and area.
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(record.hDevMode));
    ASSERT_NE(mode, nullptr);
    HDC again = CreateDCA(kPrintDriverName, kSaveAsPdfName, kPdfOutputName, mode);
    GlobalUnlock(record.hDevMode);
    ASSERT_NE(again, nullptr);
    for (int cap : {PHYSICALWIDTH, PHYSICALHEIGHT, HORZRES, VERTRES, PHYSICALOFFSETX}) {
        EXPECT_NEAR(GetDeviceCaps(again, cap), GetDeviceCaps(record.hDC, cap), 1) << cap;
    }
    DeleteDC(again);
    DeleteDC(record.hDC);
    const auto* names = static_cast<const char*>(GlobalLock(record.hDevNames));
    ASSERT_NE(names, nullptr);
    DEVNAMES head;
    std::memcpy(&head, names, sizeof head);
    EXPECT_STREQ(names + head.wDriverOffset, kPrintDriverName);
    EXPECT_STREQ(names + head.wDeviceOffset, kSaveAsPdfName);
    EXPECT_STREQ(names + head.wOutputOffset, kPdfOutputName);
    GlobalUnlock(record.hDevNames);

    // PD_RETURNDEFAULT with handles already there, and a wrong size.
    record.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlgA(&record));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_INITFAILURE);
    PRINTDLGA wrong;
    wrong.lStructSize = 12;
    EXPECT_FALSE(PrintDlgA(&wrong));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);

    // The dialog: Cancel changes nothing and is no error; a choice replaces the blocks.
    record.Flags = PD_PRINTSETUP;
    PushDialogPress(IDCANCEL, "PWPRINT");
    HGLOBAL before = record.hDevNames;
    EXPECT_FALSE(PrintDlgA(&record));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(record.hDevNames, before);
    std::vector<std::string> listed;
    RecordPrinterList(&listed);
    PushDialogSelectText(1139, "Save as", "PWPRINT");
    PushDialogPress(IDOK, "PWPRINT");
    ASSERT_TRUE(PrintDlgA(&record));
    EXPECT_EQ(listed.size(), all.size());
    EXPECT_EQ(listed.back(), kSaveAsPdfName);
    EXPECT_NE(record.hDevNames, nullptr);
    GlobalFree(record.hDevNames);
    GlobalFree(record.hDevMode);

    // Unknown printers and drivers make no DC.
    EXPECT_EQ(CreateDCA(kPrintDriverName, "No such printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCA("other", kSaveAsPdfName, nullptr, nullptr), nullptr);
}

TEST_F(PrinterTest, PicturesOfEveryDepthAndOddSourceRectangles) {
    HDC dc = PdfDC();
    DOCINFOA doc;
    doc.lpszDocName = "depths";
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    const TestDib dib = MakeDib();
    // A source rectangle partly outside the picture keeps the inside part.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 600, 300, 2, 0, 4, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
    // Nothing inside, sizes of 0, compressed or odd depths: refused.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 600, 300, 10, 0, 4, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 300, 0, 0, 4, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    TestDib rle = MakeDib();
    reinterpret_cast<BITMAPINFOHEADER*>(rle.block.data())->biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, rle.Bits(), rle.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    TestDib odd = MakeDib();
    reinterpret_cast<BITMAPINFOHEADER*>(odd.block.data())->biBitCount = 16;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, odd.Bits(), odd.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    // One to one through SetDIBitsToDevice; a band from a later scan line is refused.
    EXPECT_EQ(SetDIBitsToDevice(dc, 900, 900, 4, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(SetDIBitsToDevice(dc, 900, 900, 4, 1, 0, 0, 1, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    Raster r;
    ASSERT_TRUE(RasterisePdfPage(folder_.File("depths.pdf"), 1, 30, &r));
    // The kept columns 2 and 3 fill the left half of the 600-dot box, from
    // the printable area's corner (75 dots in).
    const auto at = [&r](int x, int y) { return r.At(x + 8, y + 8); };
    EXPECT_EQ(at(7, 7), 0x0000FFu);
    EXPECT_EQ(at(22, 7), 0xFFFFFFu);
    EXPECT_EQ(at(7, 22), 0x00FFFFu);
    EXPECT_EQ(at(40, 7), 0xFFFFFFu);  // nothing was stretched over the rest
}

// ---- a private print server -------------------------------------------------

// A cupsd of its own: configuration, spool, logs and socket in a temporary
// folder; a queue "pwfile" whose jobs (through the PDF filter) land in out/.
class PrivateCupsd {
public:
    explicit PrivateCupsd(const std::string& root) : root_(root) {}
    ~PrivateCupsd() { Stop(); }
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Empty on success, else why it cannot run here.
    std::string Start() {
        const char* cupsd = "/usr/sbin/cupsd";
        if (::access(cupsd, X_OK) != 0) return "no cupsd installed";
        if (::geteuid() != 0) return "cupsd needs to start as root to keep its own spool folder";
        for (const char* d : {"spool", "tmp", "cache", "state", "log", "out", "ssl", "ppd"}) fs::create_directories(root_ + "/" + d);
        Write("cupsd.conf", "Listen " + Socket() +
                                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");
        Write("cups-files.conf", "ServerRoot " + root_ + "\nRequestRoot " + root_ + "/spool\nTempDir " + root_ +
                                     "/tmp\nCacheDir " + root_ + "/cache\nStateDir " + root_ + "/state\nErrorLog " +
                                     root_ + "/log/error_log\nAccessLog " + root_ + "/log/access_log\nPageLog " +
                                     root_ + "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\nServerKeychain " +
                                     root_ + "/ssl\n");
        Write("pwfile.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
              "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PWFILE.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
              "*ModelName: \"PDF to file\"\n*ShortNickName: \"PDF to file\"\n*NickName: \"PDF to file\"\n"
              "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
              "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
              "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 pdftopdf\"\n"
              "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
              "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
              "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n*DefaultPaperDimension: A4\n"
              "*PaperDimension A4/A4: \"595 842\"\n");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const std::string conf = root_ + "/cupsd.conf";
            const std::string files = root_ + "/cups-files.conf";
            std::freopen((root_ + "/log/stderr").c_str(), "w", stderr);
            ::execl(cupsd, "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) return "fork failed";
        // Waits for the socket, however busy the machine; a minute bounds a
        // server that never opens it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(Socket()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!fs::exists(Socket())) return "cupsd did not open its socket: " + Log();
        std::string out;
        if (!RunCapture("/usr/sbin/lpadmin -h '" + Socket() + "' -p pwfile -E -v 'file://" + root_ + "/out/job.pdf' -P '" +
                            root_ + "/pwfile.ppd' 2>&1",
                        &out)) {
            return "lpadmin failed: " + out;
        }
        return {};
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    std::string Socket() const { return root_ + "/cups.sock"; }
    std::string Output() const { return root_ + "/out/job.pdf"; }
    std::string Log() const {
        std::ifstream f(root_ + "/log/error_log");
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
    }

private:
    void Write(const std::string& name, const std::string& text) {
        std::ofstream f(root_ + "/" + name);
        f << text;
    }
    std::string root_;
    pid_t pid_ = -1;
};

TEST_F(PrinterTest, APrivatePrintServersQueueIsListedAndPrintsTheJob) {
    PrintFolder serverRoot;
    PrivateCupsd server(serverRoot.Path());
    const std::string why = server.Start();
    if (!why.empty()) GTEST_SKIP() << "cupsd cannot run in this sandbox: " << why;
    SetPrintServer(server.Socket());
    struct Restore {
        ~Restore() { SetPrintServer(""); }
    } restore;

    // The dialog lists the queue before "Save as PDF"; choosing it gives its DC.
    PRINTDLGA record;
    record.Flags = PD_PRINTSETUP | PD_RETURNDC;
    std::vector<std::string> listed;
    RecordPrinterList(&listed);
    PushDialogSelectText(1139, "pwfile", "PWPRINT");
    PushDialogPress(IDOK, "PWPRINT");
    ASSERT_TRUE(PrintDlgA(&record)) << CommDlgExtendedError();
    EXPECT_EQ(listed, (std::vector<std::string>{"pwfile", kSaveAsPdfName}));
    HDC dc = record.hDC;
    ASSERT_NE(dc, nullptr);
    // The queue's default media (A4 in its description, printable to its edges).
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    PrintTwoPages(dc, "Server job");
    DeleteDC(dc);
    GlobalFree(record.hDevNames);
    GlobalFree(record.hDevMode);
    ASSERT_EQ(FinishedPrintJobs().size(), 1u);
    EXPECT_GT(FinishedPrintJobs()[0].printerJob, 0);
    EXPECT_TRUE(FinishedPrintJobs()[0].file.empty());
    // The job reaches the queue's file, whole: its last "%%EOF" written. The
    // wait is for that, however busy the machine; two minutes bound a job
    // that never comes.
    auto whole = [&] {
        std::error_code ec;
        const auto size = fs::file_size(server.Output(), ec);
        if (ec || size < 6) return false;
        std::ifstream in(server.Output(), std::ios::binary);
        in.seekg(-std::min<std::streamoff>(static_cast<std::streamoff>(size), 16), std::ios::end);
        const std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return tail.find("%%EOF") != std::string::npos;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!whole() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(whole()) << server.Log();
    CheckTwoPagePdf(server.Output(), 0);
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

}  // namespace
}  // namespace pwtest
