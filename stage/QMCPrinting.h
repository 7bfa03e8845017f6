// Printing: the page picture (or any picture) scaled onto the paper, in
// bands when the driver asks for them, and plain text of several pages with
// a bold heading and a notice line at the foot of each page. Both jobs show
// the modeless progress dialog "PrintDLG" and keep the user interface alive
// while the printer works. The printer is the one chosen in printer set-up,
// else the default printer.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "graphics/QMCDibSection.h"
#include "platform/gdi_font.h"
#include "platform/printer.h"

class QMCPageWindow;

// Print error bits (0 is success), OR-ed together over a job.
enum : std::uint32_t {
    kPrintErrNoPictureOrCancelled = 0x1,
    kPrintErrNoPrinterDC = 0x2,
    kPrintErrNoNextBand = 0x4,
    kPrintErrBandInfo = 0x8,
    kPrintErrSetDIBitsToDevice = 0x10,
    kPrintErrStretchDIBits = 0x20,
    kPrintErrStartDoc = 0x40,
    kPrintErrSetAbortProc = 0x80,
    kPrintErrStartPage = 0x100,
    kPrintErrEndPage = 0x200,
    kPrintErrEndDoc = 0x400,
    kPrintErrNextBand = 0x800,
};

// The progress message to the "PrintDLG" dialog (wParam: percent done).
constexpr plat::UINT kPrintProgressMessage = 2024;

// ---- layout, as pure functions ----------------------------------------------

// What the printer offers: printable size in dots, dots per inch.
struct QMCPrintArea {
    std::int32_t horzRes = 0;
    std::int32_t vertRes = 0;
    std::int32_t logPixelsX = 0;
    std::int32_t logPixelsY = 0;
};

// The destination rectangle of a picture for a placement mode: 0 the given
// rectangle in inches; 1 the whole printable area; 2 the largest rectangle
// of the picture's proportions from the given left-top; 3 as 5 from (0, 0);
// 5 screen-proportional (`pageSize`, the title's page size) and centred;
// other modes the rectangle unchanged. A picture, page or area of no size
// leaves the rectangle unchanged.
plat::RECT PlacePicture(const plat::RECT& given, int mode, const QMCPrintArea& area, std::int32_t pictureWidth,
                        std::int32_t pictureHeight, const QMCSize& pageSize);

// One band of a picture: the part of destination D inside band B, and the
// source rectangle it comes from (origin left, DIB height - bottom, as the
// DIB calls count). `draw` is false when they do not meet or a size is 0.
struct QMCBandCopy {
    bool draw = false;
    bool oneToOne = false;  // same size: SetDIBitsToDevice, else StretchDIBits
    plat::RECT target{};
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;
    std::int32_t srcWidth = 0;
    std::int32_t srcHeight = 0;
    std::int32_t percent = 0;  // progress after this band
};
QMCBandCopy PlanBand(const plat::RECT& destination, const plat::RECT& band, std::int32_t dibWidth,
                     std::int32_t dibHeight);

// The next printed line of `text` from `position`, words measured on the DC
// in tenths of a millimetre against `widthMm`: skips blanks, carriage
// returns and one line feed, then takes whole words while they fit; a word
// wider than the whole line is broken where it no longer fits. `lineStart`
// and `lineEnd` receive the line (end exclusive, a CR before an LF left
// out); answers the position where the next line starts.
std::size_t FitLine(plat::HDC dc, std::int32_t widthMm, const char* text, std::size_t position,
                    std::size_t* lineStart, std::size_t* lineEnd);

// ---- jobs ---------------------------------------------------------------------

// The printer's DC: the printer chosen in set-up, else the default one; null
// when there is none.
plat::HDC GetPrinterDC();

// Prints a packed DIB into the rectangle placed by `mode`; `rect` receives
// the destination. Answers the error bits.
std::uint32_t PrintDib(plat::HGLOBAL packedDib, plat::RECT* rect, int mode, QMCFlag banding, const char* documentName);

// Prints the text over as many pages as it needs: `headingLines` bold lines
// first (with a font), the notice line (string 6000) at the foot of every
// page, lines at most `widthMm` wide (the paper's width when larger or
// negative). Answers the error bits; without a printer 0x2 and nothing printed.
std::uint32_t PrintText(const char* text, std::int32_t widthMm, plat::HFONT font, std::int32_t headingLines);

// The picture with the notice line below it, on the paper's full width.
// Answers 0 whether or not it printed; a failed job leaves a debug line.
QMCFlag PrintBitmap(const QMCDibSection& picture, QMCFlag flag);
// The page picture of the page window printed; answers as PrintBitmap.
QMCFlag PrintPage(QMCPageWindow* pageWindow);
// The printer set-up dialog; 1 when a printer was chosen. Errors show 1092.
QMCFlag PrinterSetup();
// Frees the printer choice (at shut-down, and in tests).
void ForgetPrinterChoice();

// The main window's print, printer set-up and copy commands: print the
// active page, open printer set-up, copy the active page to the clipboard.
class QMCMenuCommandService;
QMCMenuCommandService& GetStageMenuCommands();
