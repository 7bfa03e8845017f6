// Printing: printer device contexts, print jobs and the printer dialog.
//
// A printer DC draws a document as PDF (pictures placed at the device's
// resolution, text as real PDF text in the Liberation fonts). Its
// destination is either "Save as PDF" (the file goes to the print folder)
// or a printer of the print system, which receives the finished PDF as one
// job. The page size and resolution come from the printer's default media,
// or A4 (Letter in US and Canadian locales) at 300 dots per inch. A DC
// draws as a printer prints: on its printable area, from the area's corner
// (its origin), with nothing beyond the area. The area is what the
// printer's margins leave of the paper ("Save as PDF": a quarter of an inch
// at each edge); HORZRES, VERTRES, HORZSIZE and VERTSIZE give the area,
// PHYSICALWIDTH and PHYSICALHEIGHT the paper, PHYSICALOFFSETX and
// PHYSICALOFFSETY the area's corner on it.
//
// A "Save as PDF" job in a window whose file went to the documents folder
// (nobody named a folder) is followed by a box that names the file, shown
// once the DC is deleted (or starts its next job), after the windows that
// wait to be drawn are drawn: a progress window the caller closes after
// EndDoc is not left under the box.
//
// The drawing layer's DC calls work on a printer DC where it makes sense:
// GetDeviceCaps, SelectObject (fonts), SetMapMode (MM_TEXT, MM_LOMETRIC),
// SetStretchBltMode, SetDIBitsToDevice, StretchDIBits, TextOutA,
// ExtTextOutA, GetTextExtentPoint32A, GetTextMetricsA, SetTextJustification
// and DeleteDC (which abandons an unfinished job). Other drawing does nothing.
//
// Headless runs never reach a printer on their own: the default printer is
// "Save as PDF", and each job is written into the print folder the run names
// (SetPrintFolder, pw32 --print-dir); without one a job fails to start.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"

namespace plat {

// ---- device caps of printers --------------------------------------------
constexpr int DT_RASPRINTER = 2;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// ---- jobs ----------------------------------------------------------------
constexpr int SP_ERROR = -1;

struct DOCINFOA {
    int cbSize = 20;
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr;    // a file for "Save as PDF" in place of the print folder's
    LPCSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};

// Called with the DC and 0 after each page and each picture drawn; FALSE
// cancels the job (later calls of the job answer SP_ERROR / 0).
using ABORTPROC = BOOL (*)(HDC, int);

// Answers a job id above 0, or SP_ERROR.
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
// Finishes the PDF and hands it on (the print folder's file, or a printer's
// job). Answers above 0 on success, SP_ERROR otherwise.
int EndDoc(HDC dc);
// Drops the job (its file is removed); answers above 0 when there was one.
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);
// Test hook: SetAbortProc answers SP_ERROR (a driver that refuses it, the
// procedure not taken) until turned off again.
void SetAbortProcRefused(bool refused);

// Escapes: QUERYESCSUPPORT answers 1 for NEXTBAND, BANDINFO and itself.
// NEXTBAND (out a RECT) answers the whole printable area as the one band of
// a page, starting the page, then an empty band, ending it. BANDINFO (in and
// out a BANDINFOSTRUCT) asks for graphics and text on the whole band.
constexpr int NEXTBAND = 3;
constexpr int QUERYESCSUPPORT = 8;
constexpr int BANDINFO = 24;
struct BANDINFOSTRUCT {
    BOOL fGraphics = 0;
    BOOL fText = 0;
    RECT rcGraphics;
};
static_assert(sizeof(BANDINFOSTRUCT) == 24);
int Escape(HDC dc, int escape, int inCount, LPCSTR in, LPVOID out);

// Extra space spread over the break characters (blanks) of the next text
// drawn: `extra` device units over `breaks` blanks; 0, 0 ends it.
BOOL SetTextJustification(HDC dc, int extra, int breaks);

// ---- printers --------------------------------------------------------------

// The printer's choice of page and resolution.
struct DEVMODEA {
    char dmDeviceName[32] = {};
    WORD dmSpecVersion = 0x0401;
    WORD dmDriverVersion = 0;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    short dmOrientation = 1;
    short dmPaperSize = 0;
    short dmPaperLength = 0;  // tenths of a millimetre
    short dmPaperWidth = 0;
    short dmScale = 100;
    short dmCopies = 1;
    short dmDefaultSource = 0;
    short dmPrintQuality = 0;  // dots per inch
    short dmColor = 2;
    short dmDuplex = 1;
    short dmYResolution = 0;
};
constexpr DWORD DM_PAPERSIZE = 0x0002;
constexpr DWORD DM_PAPERLENGTH = 0x0004;
constexpr DWORD DM_PAPERWIDTH = 0x0008;
constexpr DWORD DM_PRINTQUALITY = 0x0400;
constexpr DWORD DM_YRESOLUTION = 0x2000;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_A4 = 9;

// The names block: offsets (in characters from the block's start) of the
// driver, device and output names that follow it.
struct DEVNAMES {
    WORD wDriverOffset = 0;
    WORD wDeviceOffset = 0;
    WORD wOutputOffset = 0;
    WORD wDefault = 0;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

// The driver name of every printer, and the output names of the two kinds.
constexpr const char* kPrintDriverName = "pw32";
constexpr const char* kPdfOutputName = "PDF:";
constexpr const char* kPrinterOutputName = "CUPS:";
// The destination that is always there.
constexpr const char* kSaveAsPdfName = "Save as PDF";

// A device context for printing on the named device (a printer of the
// print system, or "Save as PDF"); the device mode may choose the page and
// resolution. Null when the device is unknown.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);

// ---- the printer dialog --------------------------------------------------

constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
// The size field the callers put in the record (the record's classic size).
constexpr DWORD kPrintDlgRecordSize = 66;

// Errors of CommDlgExtendedError after PrintDlgA.
constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
constexpr DWORD PDERR_INITFAILURE = 0x1006;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

struct PRINTDLGA {
    DWORD lStructSize = kPrintDlgRecordSize;
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;   // DEVMODEA block
    HGLOBAL hDevNames = nullptr;  // DEVNAMES block
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
    HINSTANCE hInstance = nullptr;
    LPARAM lCustData = 0;
};

// The printer dialog (template "PWPRINT": the printer list 1139, OK, Cancel;
// captioned "Print Setup" with PD_PRINTSETUP). The list holds the printers
// of the print system and "Save as PDF"; the chosen one comes back in new
// hDevMode / hDevNames blocks (the old ones freed). PD_RETURNDEFAULT takes
// the default printer without a dialog (it needs both handles null);
// PD_RETURNDC also makes its DC. Answers 0 on Cancel (CommDlgExtendedError
// 0) or on error (CommDlgExtendedError names it).
BOOL PrintDlgA(PRINTDLGA* record);

// ---- destinations and the print folder ------------------------------------

struct PrintDestination {
    std::string name;
    bool pdf = false;        // "Save as PDF"
    bool isDefault = false;  // the default printer
};
// The printers of the print system, then "Save as PDF".
std::vector<PrintDestination> ListPrintDestinations();
// The default printer: the print system's default in a window, otherwise
// (and headless always) "Save as PDF".
std::string DefaultPrintDestination();

// Where "Save as PDF" writes its files (headless: every job). Empty: the
// desktop's documents folder in a window; headless jobs then fail to start.
void SetPrintFolder(const std::string& folder);
const std::string& PrintFolder();

// The print server to ask (a host or a local socket path); empty: the
// system's. Tests point it at a private server.
void SetPrintServer(const std::string& server);

struct PrintJobRecord {
    std::string destination;
    std::string file;   // the PDF written ("Save as PDF"); empty for a printer
    int printerJob = 0; // the print system's job id
    int pages = 0;
};
// Every job finished so far (tests and replays read it).
const std::vector<PrintJobRecord>& FinishedPrintJobs();
void ClearFinishedPrintJobs();

}  // namespace plat
