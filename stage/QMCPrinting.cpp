// Printing pictures and texts on the chosen printer.
#include "stage/QMCPrinting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCVersionReader.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCString.h"
#include "graphics/QMCCaptionedPicture.h"
#include "platform/commdlg.h"
#include "platform/debug.h"
#include "platform/dialogs.h"
#include "platform/gdi_text.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wm.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPagePicture.h"
#include "stage/QMCPageWindow.h"

using namespace plat;

namespace {

constexpr UINT kStrNotice = 6000;           // the line printed under pictures and texts
constexpr UINT kStrPercentDone = 1062;      // "%3d%% done"
constexpr std::int32_t kMsgPrinterSetupError = 1092;
constexpr int kProgressText = 1100;

// The printer choice kept between jobs.
PRINTDLGA& PrinterChoice() {
    // One record serves the whole process and is zero-initialised as a static, so its device
    // handles last between jobs until ForgetPrinterChoice frees them.
    static PRINTDLGA record;
    return record;
}

// The job now running (one at a time).
struct PrintJob {
    HWND dialog = nullptr;
    std::int32_t cancelled = 0;
    HBRUSH brush = nullptr;
};
// Shared by the dialog procedure, the abort procedure and the job helpers: BeginJob resets the
// cancel flag, and EndJob or PrintText clears the dialog.
PrintJob g_Job;

std::string LoadText(UINT id, const char* fallback) {
    char buffer[256] = {};
    // Answers the string resource when it loads with at least one character, else the fallback.
    if (LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer) > 0) return buffer;
    return fallback;
}

LRESULT ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        SetFocus(dialog);
        CentreOnFirstPage(dialog);
        // The brush lives as long as the dialog and is deleted on WM_DESTROY.
        g_Job.brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        return 1;
    // Any command, the Cancel button among them, cancels the job; AbortProc and the printing loops
    // watch the flag.
    case WM_COMMAND: g_Job.cancelled = 1; return 1;
    case WM_DESTROY:
        if (g_Job.brush != nullptr) DeleteObject(g_Job.brush);
        g_Job.brush = nullptr;
        return 0;
    // Sent by Progress with the percent in wParam.
    case kPrintProgressMessage: {
        const std::string format = LoadText(kStrPercentDone, "%3d%% done");
        char text[64];
        // The loaded format is used only if it contains "%d" as written; otherwise the built-in
        // "%3d%% done" is used, so wParam 42 shows " 42% done".
        std::snprintf(text, sizeof text, format.find("%d") != std::string::npos ? format.c_str() : "%3d%% done",
                      static_cast<int>(wParam));
        SetDlgItemTextA(dialog, kProgressText, text);
        return 1;
    }
    default: return 0;
    }
}

// Keeps the user interface alive while the printer works; 0 stops the job.
BOOL AbortProc(HDC /*dc*/, int error) {
    // A spooler error also cancels the job.
    if (error != 0) g_Job.cancelled = 1;
    MSG msg;
    // Pending messages are pumped so that Cancel can be clicked, stopping as soon as the flag is
    // set; the progress dialog sees each message first.
    while (g_Job.cancelled == 0 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (g_Job.dialog == nullptr || IsDialogMessageA(g_Job.dialog, &msg) == 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Nonzero lets GDI go on with the job.
    return g_Job.cancelled == 0 ? 1 : 0;
}

// The progress dialog and the abort procedure of a new job; the error bits.
std::uint32_t BeginJob(HDC dc) {
    // Reset first so that a previous job's cancel does not stop this one.
    g_Job.cancelled = 0;
    g_Job.dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "PrintDLG", GetFocus(), ProgressDialogProc, 0);
    // A missing dialog is only logged: the job still prints, without progress or Cancel.
    if (g_Job.dialog == nullptr) PW_DEBUG(App, "print: the progress dialog cannot open");
    if (SetAbortProc(dc, AbortProc) <= 0) {
        PW_DEBUG(App, "print: SetAbortProc failed");
        return kPrintErrSetAbortProc;
    }
    return 0;
}

// StartDoc with the document name; the error bit when it fails.
std::uint32_t StartDocument(HDC dc, const char* name, bool* started) {
    DOCINFOA doc;
    // A null name becomes an empty document name.
    doc.lpszDocName = name != nullptr ? name : "";
    doc.lpszDatatype = "";
    *started = StartDocA(dc, &doc) > 0;
    if (*started) return 0;
    PW_DEBUG(App, "print: StartDoc failed");
    return kPrintErrStartDoc;
}

void Progress(std::int32_t percent) {
    if (g_Job.dialog != nullptr) SendMessageA(g_Job.dialog, kPrintProgressMessage, static_cast<WPARAM>(percent), 0);
}

// EndDoc, or AbortDoc when the job was cancelled (bit 0x1 either way).
std::uint32_t FinishJob(HDC dc) {
    // A cancelled job is aborted instead of ended and reports the shared no-picture-or-cancelled
    // bit.
    if (g_Job.cancelled != 0) {
        AbortDoc(dc);
        return kPrintErrNoPictureOrCancelled;
    }
    if (EndDoc(dc) <= 0) {
        PW_DEBUG(App, "print: EndDoc failed");
        return kPrintErrEndDoc;
    }
    return 0;
}

void EndJob(HDC dc) {
    if (g_Job.dialog != nullptr) DestroyWindow(g_Job.dialog);
    g_Job.dialog = nullptr;
    // The printer DC is deleted here, so the caller must not use it afterwards.
    DeleteDC(dc);
}

// The close box of the main window is off while a picture prints.
void AllowClosing(bool allow) {
    HWND main = QMCMainFrame::GetMainWindow();
    if (main == nullptr) return;
    // CS_NOCLOSE is a class style, so the change holds for every window of the main window's
    // class.
    const auto style = static_cast<UINT>(GetClassLongA(main, GCL_STYLE));
    const UINT wanted = allow ? (style & ~CS_NOCLOSE) : (style | CS_NOCLOSE);
    if (wanted != style) SetClassLongA(main, GCL_STYLE, static_cast<LONG_PTR>(wanted));
    // Re-activating the non-client area redraws the caption so the close box shows its new state.
    SendMessageA(main, WM_NCACTIVATE, 1, 0);
}

std::uint32_t PrintBand(HDC dc, const RECT& destination, const RECT& band, BOOL graphics, const BITMAPINFO* info,
                        const BYTE* bits) {
    // A band the driver marks as text only draws nothing.
    if (graphics == 0) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A top-down DIB has a negative height; only its magnitude is planned with.
    const std::int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const QMCBandCopy copy = PlanBand(destination, band, h.biWidth, height);
    if (!copy.draw) return 0;
    std::uint32_t errors = 0;
    const RECT& k = copy.target;
    // Equal sizes copy pixels straight across; otherwise the band is stretched.
    if (copy.oneToOne) {
        if (SetDIBitsToDevice(dc, k.left, k.top, static_cast<DWORD>(k.right - k.left),
                              static_cast<DWORD>(k.bottom - k.top), copy.srcX, copy.srcY, 0,
                              static_cast<UINT>(height), bits, info, DIB_RGB_COLORS) == 0) {
            PW_DEBUG(App, "print: SetDIBitsToDevice failed");
            errors |= kPrintErrSetDIBitsToDevice;
        }
    } else if (StretchDIBits(dc, k.left, k.top, k.right - k.left, k.bottom - k.top, copy.srcX, copy.srcY,
                             copy.srcWidth, copy.srcHeight, bits, info, DIB_RGB_COLORS, SRCCOPY) == 0) {
        PW_DEBUG(App, "print: StretchDIBits failed");
        errors |= kPrintErrStretchDIBits;
    }
    // Progress is reported after each planned band, even when the copy failed.
    Progress(copy.percent);
    return errors;
}

std::uint32_t PrintInBands(HDC dc, const RECT& destination, const BITMAPINFO* info, const BYTE* bits) {
    int query = NEXTBAND;
    // Without NEXTBAND the driver cannot band at all, which has its own error bit.
    if (Escape(dc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), nullptr) <= 0) {
        return kPrintErrNoNextBand;
    }
    query = BANDINFO;
    // BANDINFO is optional; without it every band keeps fGraphics 1 and is drawn.
    const bool bandInfo = Escape(dc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), nullptr) > 0;
    BANDINFOSTRUCT record;
    record.fGraphics = 1;
    record.fText = 1;
    record.rcGraphics = destination;
    std::uint32_t errors = 0;
    RECT band{};
    int answer = 0;
    for (;;) {
        answer = Escape(dc, NEXTBAND, 0, nullptr, &band);
        // The driver marks the end of the page with an empty band; a nonpositive answer is a
        // failure.
        if (answer <= 0 || IsRectEmpty(&band) != 0) break;
        if (bandInfo) {
            BANDINFOSTRUCT out = record;
            // The driver's answer replaces the record only on success, so a failed call keeps the
            // previous band's flags.
            if (Escape(dc, BANDINFO, sizeof record, reinterpret_cast<LPCSTR>(&record), &out) == 0) {
                errors |= kPrintErrBandInfo;
            } else {
                record = out;
            }
        }
        errors |= PrintBand(dc, destination, band, record.fGraphics, info, bits);
        if (g_Job.cancelled != 0) break;
    }
    // Only a loop that left on a failed NEXTBAND gets here; the empty band and a cancel do not.
    if (answer <= 0 && g_Job.cancelled == 0) {
        PW_DEBUG(App, "print: NEXTBAND failed");
        errors |= kPrintErrNextBand;
    }
    return errors;
}

std::int32_t TextWidth(HDC dc, const char* text, std::size_t count) {
    SIZE size{};
    // A failed measurement counts as zero width.
    if (GetTextExtentPoint32A(dc, text, static_cast<int>(count), &size) == 0) return 0;
    return size.cx;
}

bool IsBlank(char c) { return c == ' ' || c == '\r'; }
// Blanks are only spaces and CRs, so a newline ends a word but is handled apart as a line end.
bool EndsWord(char c) { return c == '\0' || c == '\r' || c == ' ' || c == '\n'; }

}  // namespace

// ---- layout -------------------------------------------------------------------

RECT PlacePicture(const RECT& given, int mode, const QMCPrintArea& area, std::int32_t pictureWidth,
                  std::int32_t pictureHeight, const QMCSize& pageSize) {
    RECT r = given;
    const bool sized = pictureWidth > 0 && pictureHeight > 0;
    switch (mode) {
    case 0:
        // Mode 0 reads the rectangle in inches: (1,1,3,2) at 600 dots per inch becomes
        // (600,600,1800,1200).
        r.left = given.left * area.logPixelsX;
        r.right = given.right * area.logPixelsX;
        r.top = given.top * area.logPixelsY;
        r.bottom = given.bottom * area.logPixelsY;
        break;
    // Mode 1 fills the whole printable area.
    case 1: r = RECT{0, 0, area.horzRes, area.vertRes}; break;
    case 2: {
        // Mode 2 keeps the given corner and fills to the right edge at the picture's aspect; a
        // 640x480 picture from left 0 on a 4800-dot page gets width 4800 and height 3600, and a
        // page too short narrows it to fit. A picture with no size keeps the given rectangle.
        if (!sized) break;
        std::int64_t width = area.horzRes - r.left;
        std::int64_t height = width * pictureHeight / pictureWidth;
        if (height > area.vertRes - r.top) {
            height = area.vertRes - r.top;
            width = height * pictureWidth / pictureHeight;
        }
        r.right = r.left + static_cast<LONG>(width);
        r.bottom = r.top + static_cast<LONG>(height);
        break;
    }
    case 3:
    case 5: {
        // Mode 3 starts from the page's corner, while mode 5 keeps the given top.
        if (mode == 3) r.left = r.top = 0;
        if (!sized || pageSize.width <= 0 || pageSize.height + 40 <= 0) break;
        // The width is the picture's share of the stored page width, so a picture as wide as the
        // page fills the printable width.
        std::int64_t width = static_cast<std::int64_t>(area.horzRes - r.left) * pictureWidth / pageSize.width;
        std::int64_t height = width * pictureHeight / pictureWidth;
        if (height > area.vertRes - r.top) {
            height = static_cast<std::int64_t>(area.vertRes - r.top) * pictureHeight / (pageSize.height + 40);
            width = height * pictureWidth / pictureHeight;
        }
        // The picture is centred across the paper, and its left edge is never below 0.
        r.left = std::max<LONG>(0, static_cast<LONG>((area.horzRes - width) / 2));
        r.right = r.left + static_cast<LONG>(width);
        r.bottom = r.top + static_cast<LONG>(height);
        break;
    }
    default: break;
    }
    return r;
}

QMCBandCopy PlanBand(const RECT& destination, const RECT& band, std::int32_t dibWidth, std::int32_t dibHeight) {
    QMCBandCopy copy;
    const RECT& d = destination;
    // With an empty DIB or destination the plan is returned as constructed, with nothing set to
    // draw.
    if (dibWidth <= 0 || dibHeight <= 0 || d.right <= d.left || d.bottom <= d.top) return copy;
    // Device dots per DIB pixel along each axis.
    const double sx = static_cast<double>(d.right - d.left) / dibWidth;
    const double sy = static_cast<double>(d.bottom - d.top) / dibHeight;
    RECT k{};
    if (IntersectRect(&k, &d, &band) == 0) return copy;
    // Half up (the values are never negative).
    const auto round = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    // Band offsets inside the destination are divided by the scale: a 2000-dot destination over a
    // 500-pixel DIB is scale 4, so a band starting at dot 800 starts at column 200.
    const std::int32_t left = round((k.left - d.left) / sx);
    const std::int32_t top = round((k.top - d.top) / sy);
    const std::int32_t right = left + round((k.right - k.left) / sx);
    const std::int32_t bottom = top + round((k.bottom - k.top) / sy);
    copy.target = k;
    copy.srcX = left;
    // DIB rows count up from the bottom: with height 400 and a band ending at row 100, srcY is
    // 300.
    copy.srcY = dibHeight - bottom;
    copy.srcWidth = right - left;
    copy.srcHeight = bottom - top;
    if (copy.srcWidth <= 0 || copy.srcHeight <= 0) return copy;
    copy.draw = true;
    copy.oneToOne = k.right - k.left == copy.srcWidth && k.bottom - k.top == copy.srcHeight;
    // Rounded to the nearest percent, as the progress dialog is told it.
    copy.percent = d.bottom > 0 ? MulDivRound(k.bottom, 100, d.bottom) : 100;
    return copy;
}

std::size_t FitLine(HDC dc, std::int32_t widthMm, const char* text, std::size_t position, std::size_t* lineStart,
                    std::size_t* lineEnd) {
    std::size_t p = position;
    while (IsBlank(text[p])) ++p;
    if (text[p] == '\n') ++p;
    const std::size_t start = p;
    // MM_LOMETRIC measures in tenths of a millimetre, so widths are divided by 10 to compare with
    // the width in millimetres.
    const int oldMode = SetMapMode(dc, MM_LOMETRIC);
    std::size_t wordStart = p;
    std::int32_t width = 0;
    for (;;) {
        wordStart = p;
        while (!EndsWord(text[p])) ++p;
        // The width runs from the line's start to the end of the current word, without its
        // trailing blanks.
        width = TextWidth(dc, text + start, p - start) / 10;
        while (IsBlank(text[p])) ++p;
        // The scan stops once the line is at least as wide as allowed, or at the text's end or a
        // newline.
        if (width >= widthMm || text[p] == '\0' || text[p] == '\n') break;
    }
    std::size_t end = p;
    std::size_t next = p;
    // A line exactly as wide as the limit stays whole; only a wider one gives up its last word.
    if (width > widthMm) {
        if (wordStart > start) {
            // The word that did not fit starts the next line.
            end = next = wordStart;
        } else {
            // A word wider than the whole line is broken where it stops fitting.
            std::size_t cut = start + 1;
            while (!EndsWord(text[cut]) && TextWidth(dc, text + start, cut + 1 - start) / 10 <= widthMm) ++cut;
            end = next = cut;
        }
    } else if (text[p] == '\n' && p > start && text[p - 1] == '\r') {
        end = p - 1;
    }
    // Restores the old mapping mode, or MM_TEXT when SetMapMode had failed.
    SetMapMode(dc, oldMode != 0 ? oldMode : MM_TEXT);
    if (lineStart != nullptr) *lineStart = start;
    // The end is kept no lower than the start, so the printed count cannot be negative.
    if (lineEnd != nullptr) *lineEnd = std::max(start, end);
    // The answer is where the next call begins scanning.
    return next;
}

// ---- jobs -----------------------------------------------------------------------

HDC GetPrinterDC() {
    PRINTDLGA& record = PrinterChoice();
    record.lStructSize = kPrintDlgRecordSize;
    record.Flags = PD_RETURNDC;
    record.hDC = nullptr;
    // Without a complete saved choice, any half is freed and the default printer is asked for.
    if (record.hDevMode == nullptr || record.hDevNames == nullptr) {
        if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
        if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
        record.hDevMode = record.hDevNames = nullptr;
        record.Flags |= PD_RETURNDEFAULT;
        if (PrintDlgA(&record) == 0) {
            PW_DEBUG(App, "print: no default printer (error 0x%x)", CommDlgExtendedError());
            return nullptr;
        }
        return record.hDC;
    }
    // Otherwise the DC is made from the saved DEVNAMES and DEVMODE blocks.
    const auto* names = static_cast<const char*>(GlobalLock(record.hDevNames));
    const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(record.hDevMode));
    HDC dc = nullptr;
    const std::size_t size = GlobalSize(record.hDevNames);
    DEVNAMES head{};
    if (names != nullptr && size > sizeof(head)) std::memcpy(&head, names, sizeof(head));
    const auto nameAt = [&](WORD offset) -> std::string {
        // Each offset must fall inside the block and past its header, and strnlen keeps each name
        // within the block.
        if (names == nullptr || offset < sizeof(head) || offset >= size) return {};
        return std::string(names + offset, strnlen(names + offset, size - offset));
    };
    const std::string driver = nameAt(head.wDriverOffset);
    const std::string device = nameAt(head.wDeviceOffset);
    const std::string output = nameAt(head.wOutputOffset);
    // With no device name no DC is made.
    if (!device.empty()) dc = CreateDCA(driver.c_str(), device.c_str(), output.c_str(), mode);
    if (names != nullptr) GlobalUnlock(record.hDevNames);
    if (mode != nullptr) GlobalUnlock(record.hDevMode);
    if (dc == nullptr) PW_DEBUG(App, "print: printer \"%s\" cannot be reached", device.c_str());
    return dc;
}

void ForgetPrinterChoice() {
    PRINTDLGA& record = PrinterChoice();
    if (record.hDevMode != nullptr) GlobalFree(record.hDevMode);
    if (record.hDevNames != nullptr) GlobalFree(record.hDevNames);
    record = PRINTDLGA{};
}

QMCFlag PrinterSetup() {
    PRINTDLGA& record = PrinterChoice();
    record.lStructSize = kPrintDlgRecordSize;
    // PD_PRINTSETUP shows the setup dialog, and the choice stays in the shared record for later
    // GetPrinterDC calls.
    record.Flags = PD_PRINTSETUP;
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    record.hwndOwner = first != nullptr ? first->GetHwnd() : nullptr;
    if (PrintDlgA(&record) != 0) return 1;
    const DWORD error = CommDlgExtendedError();
    // Only this range of common-dialog errors shows the message box; a dialog closed without a
    // choice reports 0 and shows nothing.
    if (error >= 0x1001 && error <= 0x100C) {
        PW_DEBUG(App, "printer set-up failed (error 0x%x)", error);
        ErrorBoxOk(kMsgPrinterSetupError);
    }
    return 0;
}

std::uint32_t PrintDib(HGLOBAL packedDib, RECT* rect, int mode, QMCFlag banding, const char* documentName) {
    // The close box is off for the whole job, and every path reaches AllowClosing(true) at the
    // end.
    AllowClosing(false);
    std::uint32_t errors = 0;
    const auto* info = packedDib != nullptr ? static_cast<const BITMAPINFO*>(GlobalLock(packedDib)) : nullptr;
    HDC dc = nullptr;
    if (info == nullptr) {
        PW_DEBUG(App, "print: no picture");
        errors |= kPrintErrNoPictureOrCancelled;
    } else if ((dc = GetPrinterDC()) == nullptr) {
        errors |= kPrintErrNoPrinterDC;
    }
    if (dc != nullptr) {
        const BYTE* bits = DibBits(&info->bmiHeader);
        SetStretchBltMode(dc, COLORONCOLOR);
        QMCPrintArea area;
        area.horzRes = GetDeviceCaps(dc, HORZRES);
        area.vertRes = GetDeviceCaps(dc, VERTRES);
        area.logPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
        area.logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
        QMCTemplateStore* store = PageTemplateStore();
        const QMCSize pageSize = store != nullptr ? store->GetSize() : QMCSize();
        // A null rectangle counts as all zeros, which matters only to the modes that use the given
        // corner.
        RECT given = rect != nullptr ? *rect : RECT{};
        const RECT destination =
            PlacePicture(given, mode, area, DibWidth(&info->bmiHeader), DibHeight(&info->bmiHeader), pageSize);
        // The caller gets the placed rectangle back.
        if (rect != nullptr) *rect = destination;
        errors |= BeginJob(dc);
        bool started = false;
        // A failed SetAbortProc skips StartDoc, so the job never starts.
        if (errors == 0) errors |= StartDocument(dc, documentName, &started);
        if (errors == 0) {
            bool bands = banding != 0;
            // Banding needs both the caller's request and BANDINFO, and NEXTBAND is checked
            // separately; without either, the picture goes out on one page as one band covering
            // the whole destination.
            if (bands) {
                int query = BANDINFO;
                bands = Escape(dc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), nullptr) > 0;
            }
            int next = NEXTBAND;
            const bool nextBand = Escape(dc, QUERYESCSUPPORT, sizeof next, reinterpret_cast<LPCSTR>(&next), nullptr) > 0;
            if (!bands || !nextBand) {
                if (StartPage(dc) <= 0) {
                    errors |= kPrintErrStartPage;
                } else {
                    errors |= PrintBand(dc, destination, destination, 1, info, bits);
                    // The page is ended cancelled or not; on a cancelled job
                    // EndPage fails and its bit joins the cancel's.
                    if (EndPage(dc) <= 0) {
                        PW_DEBUG(App, "print: EndPage failed");
                        errors |= kPrintErrEndPage;
                    }
                }
            } else {
                errors |= PrintInBands(dc, destination, info, bits);
            }
        }
        // A job that never started has nothing to end.
        if (started) errors |= FinishJob(dc);
        // The printer DC is deleted here, and the progress dialog closes here.
        EndJob(dc);
    }
    if (info != nullptr) GlobalUnlock(packedDib);
    AllowClosing(true);
    return errors;
}

std::uint32_t PrintText(const char* text, std::int32_t widthMm, HFONT font, std::int32_t headingLines) {
    // Negative heading counts mean no heading lines.
    if (headingLines < 0) headingLines = 0;
    HDC dc = GetPrinterDC();
    // Without a printer nothing is printed: answering no error bits would
    // tell the caller the text went out, so the job answers as a picture job does.
    if (dc == nullptr) {
        PW_DEBUG(App, "print: no printer for the text");
        return kPrintErrNoPrinterDC;
    }
    if (text == nullptr) text = "";
    const std::string footer = LoadText(kStrNotice, "");
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    std::uint32_t errors = BeginJob(dc);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // A font taller than the page still gets one line a page.
    const std::int32_t lineHeight = std::max<std::int32_t>(1, metrics.tmHeight + metrics.tmExternalLeading);
    // Three lines of each page are kept back: VERTRES 6600 with a 100-dot line gives 63 lines.
    const std::int32_t linesPerPage = std::max<std::int32_t>(1, GetDeviceCaps(dc, VERTRES) / lineHeight - 3);
    const std::int32_t paperMm = std::max(1, GetDeviceCaps(dc, HORZSIZE));
    // A width that is negative or wider than the paper becomes the paper's width, and 0 becomes 1.
    const std::int32_t width = (widthMm > paperMm || widthMm < 0) ? paperMm : std::max(1, widthMm);
    // The margin is half the unused millimetres, in dots: paper 210 mm, width 150 and HORZRES 4960
    // give 30 × 23 = 690.
    const std::int32_t margin = ((paperMm - width) / 2) * (GetDeviceCaps(dc, HORZRES) / paperMm);
    SetTextJustification(dc, 0, 0);
    const std::size_t length = std::strlen(text);
    // The document starts even without the abort procedure: the text then
    // prints without a working Cancel, and the job still answers 0x80.
    bool started = false;
    errors |= StartDocument(dc, LoadText(kMsgTitleName, "").c_str(), &started);
    // A failed StartDoc, StartPage or EndPage stops the job.
    bool stopped = !started;
    std::size_t position = 0;
    // Prints one fitted line at y and moves position past it.
    const auto printLine = [&](std::int32_t y) {
        std::size_t from = 0;
        std::size_t to = 0;
        position = FitLine(dc, width, text, position, &from, &to);
        TextOutA(dc, margin, y, text + from, static_cast<int>(to - from));
    };
    // True while anything other than blanks and newlines is left.
    const auto remains = [&]() {
        std::size_t p = position;
        while (IsBlank(text[p]) || text[p] == '\n') ++p;
        return text[p] != '\0';
    };
    std::int32_t y = 0;
    bool pageOpen = false;
    // Heading lines open the first page in a bold copy of the font; without a font they use the
    // DC's current one.
    if (!stopped && headingLines > 0) {
        HFONT bold = nullptr;
        if (font != nullptr) {
            LOGFONTA lf{};
            if (GetObjectA(font, sizeof lf, &lf) != 0) {
                lf.lfWeight = FW_BOLD;
                bold = CreateFontIndirectA(&lf);
            }
            if (bold != nullptr) SelectObject(dc, bold);
        }
        if (StartPage(dc) <= 0) {
            PW_DEBUG(App, "print: StartPage failed");
            errors |= kPrintErrStartPage;
            stopped = true;
        } else {
            pageOpen = true;
            // At most one page of heading lines is printed.
            for (std::int32_t i = 0; i < headingLines && i < linesPerPage && remains(); ++i) {
                printLine(y);
                y += lineHeight;
            }
        }
        // The caller's font is selected again before the bold copy is deleted, so the deleted font
        // is not left in the DC.
        if (font != nullptr) SelectObject(dc, font);
        if (bold != nullptr) DeleteObject(bold);
    }
    // Body lines on the first page continue below the headings on the page the headings opened.
    std::int32_t firstLine = headingLines;
    // A page left open by the headings is finished even when no text remains.
    while (!stopped && g_Job.cancelled == 0 && (remains() || pageOpen)) {
        if (!pageOpen) {
            if (StartPage(dc) <= 0) {
                PW_DEBUG(App, "print: StartPage failed");
                errors |= kPrintErrStartPage;
                break;
            }
            pageOpen = true;
        }
        if (font != nullptr) SelectObject(dc, font);
        for (std::int32_t line = firstLine; line < linesPerPage && remains(); ++line) {
            printLine(y);
            y += lineHeight;
        }
        // One blank line separates the body from the footer.
        y += lineHeight;
        TextOutA(dc, margin, y, footer.c_str(), static_cast<int>(footer.size()));
        y = 0;
        firstLine = 0;
        pageOpen = false;
        if (EndPage(dc) <= 0) {
            PW_DEBUG(App, "print: EndPage failed");
            errors |= kPrintErrEndPage;
            break;
        }
        // The percent of bytes consumed: position 1500 of 6000 reports 25.
        Progress(length > 0 ? static_cast<std::int32_t>(static_cast<std::uint64_t>(position) * 100 / length) : 100);
    }
    if (started) errors |= FinishJob(dc);
    if (g_Job.dialog != nullptr) DestroyWindow(g_Job.dialog);
    g_Job.dialog = nullptr;
    // The DC's original font goes back in before the DC is deleted.
    if (font != nullptr) SelectObject(dc, oldFont);
    DeleteDC(dc);
    return errors;
}

QMCFlag PrintBitmap(const QMCDibSection& picture, QMCFlag /*flag*/) {
    const std::string caption = LoadText(kStrNotice, "");
    // A captioned copy is printed, not the picture itself.
    QMCDibSection copy = MakeCaptionedPrint(picture, caption.c_str(), "", 0);
    if (copy.IsNull()) {
        PW_DEBUG(App, "print: no print copy of the picture");
        return 0;
    }
    HGLOBAL packed = PackDibSection(copy, nullptr, nullptr);
    // The size is read before the copy is deleted.
    const std::int32_t width = BitmapWidth(copy);
    const std::int32_t height = BitmapHeight(copy);
    copy.Delete();
    if (packed == nullptr) return 0;
    const std::string title = LoadText(kMsgTitleName, "");
    RECT rect{0, 0, width, height};
    // Mode 2 places the picture from the corner (0,0) at the copy's aspect, with banding asked
    // for.
    const std::uint32_t errors = PrintDib(packed, &rect, 2, 1, title.c_str());
    GlobalUnlock(packed);
    GlobalFree(packed);
    if (errors != 0) PW_DEBUG(App, "print: the picture did not print (errors 0x%x)", errors);
    // The answer says nothing of the job: 0 whether or not it printed.
    return 0;
}

QMCFlag PrintPage(QMCPageWindow* pageWindow) { return WithPagePicture(pageWindow, PrintBitmap); }

namespace {

class StageMenuCommands final : public QMCMenuCommandService {
public:
    // Print, printer set-up (from the menu or the system menu) and copy act on the active page;
    // any other id is only logged.
    void Run(std::int32_t id) override {
        switch (id) {
        case kCmdPrint: PrintPage(QMCFramePages::GetActivePage()); break;
        case kCmdPrinterSetup:
        case kSysCmdPrinterSetup: PrinterSetup(); break;
        case kCmdCopyToClipboard: CopyPageToClipboard(QMCFramePages::GetActivePage()); break;
        default: PW_DEBUG(App, "menu command %d: not a print or copy command", static_cast<int>(id)); break;
        }
    }
};

}  // namespace

QMCMenuCommandService& GetStageMenuCommands() {
    // One service for the process, made on first use.
    static StageMenuCommands service;
    return service;
}
