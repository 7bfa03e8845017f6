// Printer DCs: documents drawn with cairo's PDF surface, handed to the
// print system (CUPS) or kept as PDF files. Both libraries are loaded at the
// first use.
#include "platform/printer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/font_internal.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_text.h"
#include "platform/msgbox.h"
#include "platform/platform_internal.h"

namespace plat {

namespace {

constexpr int kDefaultDpi = 300;
// What "Save as PDF" cannot print on at each edge of the paper, as a
// printer's own margins: a quarter of an inch.
constexpr double kPdfMarginMm = 6.35;

// The print system's calls, loaded at the first use (a print, a list of
// printers): its library brings a score of shared objects that a title
// which never prints does not load.
// Opens a library the printing code loads at first use; null, with a debug
// line saying what is missing and what follows from it, when it cannot be had.
void* OpenOnFirstUse(const char* file, const char* what, const char* consequence) {
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        PW_DEBUG(Platform, "printing: %s is missing (%s); %s", what, why != nullptr ? why : "?", consequence);
    }
    return handle;
}

// Takes one call of an opened library into its table; false, with a debug
// line, when the library has no such call.
template <class Call>
bool FindCall(void* handle, Call& call, const char* name, const char* what) {
    call = reinterpret_cast<Call>(::dlsym(handle, name));
    if (call == nullptr) PW_DEBUG(Platform, "printing: %s has no %s", what, name);
    return call != nullptr;
}

struct CupsLibrary {
#define PW_CUPS_CALLS(X)  \
    X(cupsAddOption)      \
    X(cupsCopyDestInfo)   \
    X(cupsFreeDestInfo)   \
    X(cupsFreeDests)      \
    X(cupsFreeOptions)    \
    X(cupsGetDest)        \
    X(cupsGetDestMediaDefault) \
    X(cupsGetDests2)      \
    X(cupsLastErrorString) \
    X(cupsPrintFile2)     \
    X(cupsSetServer)
#define PW_CUPS_FIELD(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): a declaration
    PW_CUPS_CALLS(PW_CUPS_FIELD)
#undef PW_CUPS_FIELD
};

std::string& PrintServerSetting() {
    static std::string server;
    return server;
}

bool g_CupsTried = false;

// The loaded library; null (with a debug line) when it cannot be had, and
// then the only destination is the PDF file.
const CupsLibrary* Cups() {
    g_CupsTried = true;
    static const CupsLibrary* loaded = []() -> const CupsLibrary* {
        constexpr const char* kWhat = "the print system's library";
        void* handle = OpenOnFirstUse("libcups.so.2", kWhat, "PDF files only");
        if (handle == nullptr) return nullptr;
        static CupsLibrary library;
#define PW_CUPS_FIND(name) \
    if (!FindCall(handle, library.name, #name, kWhat)) return nullptr;
        PW_CUPS_CALLS(PW_CUPS_FIND)
#undef PW_CUPS_FIND
        const std::string& server = PrintServerSetting();
        library.cupsSetServer(server.empty() ? nullptr : server.c_str());
        return &library;
    }();
    return loaded;
}

// Whether the library was loaded already (without loading it).
bool CupsLoaded() { return g_CupsTried && Cups() != nullptr; }

// The drawing library of printed pages, loaded with the first printer DC:
// it and what it brings are shared objects that a title which never prints
// does not load at start-up. Every drawing call below runs on a printer DC,
// so the library is there whenever one is made.
struct CairoLibrary {
#define PW_CAIRO_CALLS(X) \
    X(cairo_clip) \
    X(cairo_create) \
    X(cairo_debug_reset_static_data) \
    X(cairo_destroy) \
    X(cairo_font_extents) \
    X(cairo_font_face_get_type) \
    X(cairo_font_options_create) \
    X(cairo_font_options_destroy) \
    X(cairo_font_options_set_hint_metrics) \
    X(cairo_font_options_set_hint_style) \
    X(cairo_get_font_face) \
    X(cairo_get_source) \
    X(cairo_image_surface_create) \
    X(cairo_image_surface_get_data) \
    X(cairo_image_surface_get_stride) \
    X(cairo_move_to) \
    X(cairo_paint) \
    X(cairo_pattern_set_filter) \
    X(cairo_pdf_surface_create) \
    X(cairo_pdf_surface_set_metadata) \
    X(cairo_rectangle) \
    X(cairo_restore) \
    X(cairo_save) \
    X(cairo_scale) \
    X(cairo_select_font_face) \
    X(cairo_set_font_options) \
    X(cairo_set_font_size) \
    X(cairo_set_source_rgb) \
    X(cairo_set_source_surface) \
    X(cairo_show_page) \
    X(cairo_show_text) \
    X(cairo_status) \
    X(cairo_surface_destroy) \
    X(cairo_surface_finish) \
    X(cairo_surface_flush) \
    X(cairo_surface_mark_dirty) \
    X(cairo_surface_status) \
    X(cairo_text_extents) \
    X(cairo_toy_font_face_get_weight) \
    X(cairo_translate)
#define PW_CAIRO_FIELD(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): a declaration
    PW_CAIRO_CALLS(PW_CAIRO_FIELD)
#undef PW_CAIRO_FIELD
};

const CairoLibrary* g_Cairo = nullptr;

// Loads the library once; false (with a debug line) when it cannot be had.
bool LoadCairo() {
    static const bool loaded = [] {
        constexpr const char* kWhat = "the library that draws printed pages";
        void* handle = OpenOnFirstUse("libcairo.so.2", kWhat, "nothing can be printed");
        if (handle == nullptr) return false;
        static CairoLibrary library;
#define PW_CAIRO_FIND(name) \
    if (!FindCall(handle, library.name, #name, kWhat)) return false;
        PW_CAIRO_CALLS(PW_CAIRO_FIND)
#undef PW_CAIRO_FIND
        g_Cairo = &library;
        return true;
    }();
    return loaded;
}

// The calls below keep the library's names: each name here is an object
// that calls through the loaded library (an object, so that the library's
// own declaration is not found beside it by argument lookup).
#define PW_CAIRO_THROUGH(name)                                                  \
    struct name##_call {                                                        \
        template <class... Args>                                                \
        auto operator()(Args... args) const {                                   \
            return g_Cairo->name(args...);                                      \
        }                                                                       \
    };                                                                          \
    constexpr name##_call name{};
PW_CAIRO_CALLS(PW_CAIRO_THROUGH)
#undef PW_CAIRO_THROUGH

struct CairoDelete {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDelete>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDelete>;

struct PaperChoice {
    double widthMm = 210.0;
    double heightMm = 297.0;
    // The margins the printer cannot print on; its printable area is the
    // rest, and its drawing starts at the area's top-left corner.
    double leftMm = kPdfMarginMm;
    double topMm = kPdfMarginMm;
    double rightMm = kPdfMarginMm;
    double bottomMm = kPdfMarginMm;
    int dpi = kDefaultDpi;
};

struct PrinterDevice {
    std::string destination;
    bool pdf = true;
    PaperChoice paper;
    // The paper, and the printable area on it (where the DC's origin is).
    int paperWidthPx = 0;
    int paperHeightPx = 0;
    int offsetXPx = 0;
    int offsetYPx = 0;
    int widthPx = 0;
    int heightPx = 0;
    ABORTPROC abortProc = nullptr;
    // Text is measured on a context of its own so that it works before a job.
    SurfacePtr measureSurface;
    CairoPtr measure;
    // The job.
    SurfacePtr pdfSurface;
    CairoPtr page;
    std::string file;
    bool fileIsTemporary = false;
    // The PDF goes to the documents folder: nobody named where.
    bool inDocuments = false;
    // The box that tells where such a PDF went, shown once the caller is
    // done with the job (see ShowSavedNotice); empty when none waits.
    std::string savedNotice;
    std::string docName;
    bool inJob = false;
    bool inPage = false;
    bool pageDrawn = false;
    bool cancelled = false;
    bool inBand = false;
    int pages = 0;
    int justifyExtra = 0;
    int justifyBreaks = 0;
};

struct PrintState {
    std::unordered_map<HDC, std::unique_ptr<PrinterDevice>> devices;
    std::string folder;
    std::string server;
    std::vector<PrintJobRecord> finished;
    int nextJob = 1;
    bool abortProcRefused = false;
};

PrintState& S() {
    static auto* s = new PrintState();
    return *s;
}

PrinterDevice* DeviceOf(HDC dc) {
    auto it = S().devices.find(dc);
    return it == S().devices.end() ? nullptr : it->second.get();
}

// A4, or Letter where the locale's paper is Letter (US, Canada).
PaperChoice DefaultPaper() {
    PaperChoice p;
    const char* names[] = {"LC_PAPER", "LC_ALL", "LANG"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v == nullptr || *v == '\0') continue;
        const std::string locale = v;
        if (locale.find("_US") != std::string::npos || locale.find("_CA") != std::string::npos) {
            p.widthMm = 215.9;
            p.heightMm = 279.4;
        }
        break;
    }
    return p;
}

// The default media of a printer, when the print system tells it.
PaperChoice PrinterPaper(const std::string& name) {
    PaperChoice p = DefaultPaper();
    const CupsLibrary* cups = Cups();
    if (cups == nullptr) return p;
    cups_dest_t* dests = nullptr;
    const int count = cups->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* dest = cups->cupsGetDest(name.c_str(), nullptr, count, dests);
    if (dest != nullptr) {
        cups_dinfo_t* info = cups->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
        cups_size_t size{};
        if (info != nullptr && cups->cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0 &&
            size.width > 0 && size.length > 0) {
            p.widthMm = size.width / 100.0;
            p.heightMm = size.length / 100.0;
            p.leftMm = size.left / 100.0;
            p.topMm = size.top / 100.0;
            p.rightMm = size.right / 100.0;
            p.bottomMm = size.bottom / 100.0;
        } else {
            PW_DEBUG(Platform, "printer %s: no default media, using %.0fx%.0f mm", name.c_str(), p.widthMm, p.heightMm);
        }
        if (info != nullptr) cups->cupsFreeDestInfo(info);
    }
    cups->cupsFreeDests(count, dests);
    return p;
}

// The paper's size and the printable area in dots at the paper's resolution.
// Margins that leave no area (on a tiny paper) are not kept: the whole paper
// is printed on.
void SetPrintableArea(PrinterDevice& d) {
    const PaperChoice& p = d.paper;
    const auto dots = [&p](double mm) { return static_cast<int>(std::lround(std::max(mm, 0.0) * p.dpi / 25.4)); };
    d.paperWidthPx = std::max(1, dots(p.widthMm));
    d.paperHeightPx = std::max(1, dots(p.heightMm));
    d.offsetXPx = dots(p.leftMm);
    d.offsetYPx = dots(p.topMm);
    d.widthPx = d.paperWidthPx - d.offsetXPx - dots(p.rightMm);
    d.heightPx = d.paperHeightPx - d.offsetYPx - dots(p.bottomMm);
    if (d.widthPx <= 0 || d.heightPx <= 0) {
        PW_DEBUG(Platform, "printer %s: its margins leave nothing of the paper, printing on all of it",
                 d.destination.c_str());
        d.offsetXPx = d.offsetYPx = 0;
        d.widthPx = d.paperWidthPx;
        d.heightPx = d.paperHeightPx;
    }
}

void SetUpMeasuring(cairo_t* cr) {
    // Cairo's font caches hold fontconfig's patterns: free both at exit.
    static const bool cleanUp = [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)cleanUp;
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// ---- fonts ------------------------------------------------------------------

const char* FamilyFor(const LOGFONTA& lf) {
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    for (char& c : face) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((lf.lfPitchAndFamily & 0x3) == 1 || face.find("courier") != std::string::npos ||
        face.find("mono") != std::string::npos || face.find("fixed") != std::string::npos) {
        return "Liberation Mono";
    }
    if (face.find("times") != std::string::npos || face.find("serif") != std::string::npos ||
        face.find("roman") != std::string::npos || (lf.lfPitchAndFamily & 0xF0) == 0x10) {
        return "Liberation Serif";
    }
    return "Liberation Sans";
}

// Selects the DC's font on a context (heights in device units whatever the
// mapping mode, so that text measures as it prints): the stock fonts print
// as 12 point Liberation Sans.
void ApplyFont(HDC dc, PrinterDevice* d, cairo_t* cr) {
    const detail::DcObj* obj = detail::FindDC(dc);
    LOGFONTA lf{};
    bool stock = true;
    if (obj != nullptr) {
        const auto* font = detail::Find<detail::FontObj>(obj->st.font, detail::GdiKind::Font);
        if (font != nullptr && font->stockId < 0 &&
            detail::FontGetObject(obj->st.font, sizeof(lf), &lf) == static_cast<int>(sizeof(lf))) {
            stock = false;
        }
    }
    const double defaultEm = d->paper.dpi / 6.0;  // 12 points
    if (stock) {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, defaultEm);
        return;
    }
    cairo_select_font_face(cr, FamilyFor(lf), lf.lfItalic != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           lf.lfWeight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    double em = defaultEm;
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A cell height: the em is the part of it that ascent and descent leave.
        cairo_set_font_size(cr, 1000.0);
        cairo_font_extents_t fe{};
        cairo_font_extents(cr, &fe);
        const double cell = fe.ascent + fe.descent;
        em = cell > 0 ? lf.lfHeight * 1000.0 / cell : lf.lfHeight;
    }
    cairo_set_font_size(cr, em);
}

double ToDevice(const detail::DcObj* obj, const PrinterDevice& d, int v) {
    return obj != nullptr && obj->st.mapMode == MM_LOMETRIC ? v * d.paper.dpi / 254.0 : static_cast<double>(v);
}
int FromDevice(const detail::DcObj* obj, const PrinterDevice& d, double v) {
    return static_cast<int>(std::lround(obj != nullptr && obj->st.mapMode == MM_LOMETRIC ? v * 254.0 / d.paper.dpi : v));
}

// ---- jobs ---------------------------------------------------------------------

std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        out += (std::isalnum(u) != 0 || c == ' ' || c == '-' || c == '_' || c == '.') ? c : '_';
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    return out.empty() ? std::string("print") : out;
}

std::string DocumentsFolder() {
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg != nullptr && *xdg != '\0') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    std::error_code ec;
    const std::filesystem::path docs = std::filesystem::path(home) / "Documents";
    if (std::filesystem::is_directory(docs, ec)) return docs.string();
    return home;
}

// A file name in the folder not yet taken: "NAME.pdf", "NAME (2).pdf", ...
std::string FreeFileIn(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string file = n == 1 ? name + ".pdf" : name + " (" + std::to_string(n) + ").pdf";
        const std::filesystem::path p = std::filesystem::path(folder) / file;
        if (!std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}

// Where the job's PDF goes; empty when nowhere.
std::string JobFile(PrinterDevice* d, const DOCINFOA* info) {
    if (!d->pdf) {
        char tmpl[] = "/tmp/pw32-print-XXXXXX";
        const int fd = mkstemp(tmpl);
        if (fd < 0) return {};
        close(fd);
        d->fileIsTemporary = true;
        return tmpl;
    }
    if (info->lpszOutput != nullptr && *info->lpszOutput != '\0') return info->lpszOutput;
    std::string folder = S().folder;
    if (folder.empty()) {
        if (IsHeadless()) {
            PW_DEBUG(Platform, "print job \"%s\": no print folder named for a run without a window", d->docName.c_str());
            ReportOnStandardError("print job \"" + d->docName + "\" not saved: no print folder (--print-dir) for a run without a window");
            return {};
        }
        folder = DocumentsFolder();
        d->inDocuments = true;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return FreeFileIn(folder, SafeName(d->docName));
}

// The box that says where the last job's PDF went. It waits until the DC is
// deleted (or starts its next job): the caller's progress window, closed
// after EndDoc, is gone by then, and the windows it covered are drawn again
// first, so that the box does not show over what is left of it.
void ShowSavedNotice(PrinterDevice* d) {
    if (d->savedNotice.empty()) return;
    const std::string text = std::move(d->savedNotice);
    d->savedNotice.clear();
    detail::PaintWaitingWindows();
    MessageBoxA(nullptr, text.c_str(), d->docName.empty() ? "Print" : d->docName.c_str(), MB_OK | MB_ICONINFORMATION);
}

void DropJob(PrinterDevice* d) {
    d->page.reset();
    d->pdfSurface.reset();
    if (!d->file.empty()) std::remove(d->file.c_str());
    d->file.clear();
    d->inJob = d->inPage = d->inBand = false;
}

bool Continue(HDC dc, PrinterDevice* d) {
    if (d->abortProc != nullptr && d->abortProc(dc, 0) == 0) d->cancelled = true;
    return !d->cancelled;
}

void BeginPage(PrinterDevice* d) {
    d->inPage = true;
    d->pageDrawn = false;
}

bool FinishPage(PrinterDevice* d) {
    if (d->page == nullptr) return false;
    cairo_show_page(d->page.get());
    d->inPage = false;
    ++d->pages;
    return cairo_status(d->page.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

// ---- the device --------------------------------------------------------------

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR /*output*/, const DEVMODEA* mode) {
    if (device == nullptr || (driver != nullptr && *driver != '\0' && std::strcmp(driver, kPrintDriverName) != 0)) {
        PW_DEBUG(Platform, "CreateDCA: not a printer driver (%s)", driver != nullptr ? driver : "null");
        return nullptr;
    }
    if (!LoadCairo()) {
        PW_DEBUG(Platform, "CreateDCA: printed pages cannot be drawn");
        return nullptr;
    }
    auto d = std::make_unique<PrinterDevice>();
    d->destination = device;
    d->pdf = d->destination == kSaveAsPdfName;
    if (d->pdf) {
        d->paper = DefaultPaper();
    } else {
        bool known = false;
        for (const PrintDestination& p : ListPrintDestinations()) known = known || (!p.pdf && p.name == device);
        if (!known) {
            PW_DEBUG(Platform, "CreateDCA: no printer \"%s\"", device);
            return nullptr;
        }
        d->paper = PrinterPaper(device);
    }
    if (mode != nullptr) {
        if ((mode->dmFields & DM_PAPERWIDTH) != 0 && mode->dmPaperWidth > 0) d->paper.widthMm = mode->dmPaperWidth / 10.0;
        if ((mode->dmFields & DM_PAPERLENGTH) != 0 && mode->dmPaperLength > 0) {
            d->paper.heightMm = mode->dmPaperLength / 10.0;
        }
        if ((mode->dmFields & DM_PRINTQUALITY) != 0 && mode->dmPrintQuality >= 72 && mode->dmPrintQuality <= 1200) {
            d->paper.dpi = mode->dmPrintQuality;
        }
    }
    SetPrintableArea(*d);
    d->measureSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    d->measure.reset(cairo_create(d->measureSurface.get()));
    SetUpMeasuring(d->measure.get());
    HDC dc = detail::NewPrinterDC();
    S().devices[dc] = std::move(d);
    return dc;
}

namespace detail {

void PrinterDCDeleted(HDC dc) {
    auto it = S().devices.find(dc);
    if (it == S().devices.end()) return;
    if (it->second->inJob) {
        PW_DEBUG(Platform, "printer DC deleted in the middle of job \"%s\": dropped", it->second->docName.c_str());
        DropJob(it->second.get());
    }
    const std::unique_ptr<PrinterDevice> device = std::move(it->second);
    S().devices.erase(it);
    ShowSavedNotice(device.get());
}

int PrinterDeviceCaps(HDC dc, int index) {
    const PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr) return 0;
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASPRINTER;
    // The printable area's size in millimetres and in dots; the paper's
    // size and the area's offset on it in dots.
    case HORZSIZE: return static_cast<int>(std::lround(d->widthPx * 25.4 / d->paper.dpi));
    case VERTSIZE: return static_cast<int>(std::lround(d->heightPx * 25.4 / d->paper.dpi));
    case HORZRES: return d->widthPx;
    case VERTRES: return d->heightPx;
    case PHYSICALWIDTH: return d->paperWidthPx;
    case PHYSICALHEIGHT: return d->paperHeightPx;
    case PHYSICALOFFSETX: return d->offsetXPx;
    case PHYSICALOFFSETY: return d->offsetYPx;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return d->paper.dpi;
    default: return 0;
    }
}

int PrinterDrawDib(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, const void* bits, const BITMAPINFO* info) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->inJob || d->page == nullptr || d->cancelled || bits == nullptr || info == nullptr) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != BI_RGB ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
        PW_DEBUG(Platform, "printer: unsupported picture (%d bits per pixel)", bitCount);
        return 0;
    }
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool topDown = h.biHeight < 0;
    // The source rectangle in rows counted from the top, cut to the picture.
    const int top = topDown ? ySrc : height - ySrc - srcHeight;
    const int left = std::max(xSrc, 0);
    const int right = std::min(xSrc + srcWidth, width);
    const int first = std::max(top, 0);
    const int last = std::min(top + srcHeight, height);
    if (right <= left || last <= first) return 0;
    const int w = right - left;
    const int rows = last - first;
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, rows));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return 0;
    cairo_surface_flush(image.get());
    auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image.get()));
    const int outStride = cairo_image_surface_get_stride(image.get()) / 4;
    if (!DibToRgb(info, bits, left, first, w, rows, out, outStride)) return 0;
    cairo_surface_mark_dirty(image.get());
    // Where the kept part of the source lands.
    const double sx = static_cast<double>(destWidth) / srcWidth;
    const double sy = static_cast<double>(destHeight) / srcHeight;
    const double dx = xDest + (left - xSrc) * sx;
    const double dy = yDest + (first - top) * sy;
    cairo_t* cr = d->page.get();
    if (!d->inPage) BeginPage(d);
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, w * sx, rows * sy);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    d->pageDrawn = true;
    Continue(dc, d);
    return rows;
}

BOOL PrinterTextOut(HDC dc, int x, int y, const char* text, int count) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || count < 0 || (text == nullptr && count != 0)) return FALSE;
    if (!d->inJob || d->page == nullptr || d->cancelled) return FALSE;
    const DcObj* obj = FindDC(dc);
    cairo_t* cr = d->page.get();
    if (!d->inPage) BeginPage(d);
    ApplyFont(dc, d, cr);
    cairo_font_extents_t fe{};
    cairo_font_extents(cr, &fe);
    const COLORREF rgb = ResolveRgb(obj, obj->st.text);
    cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
    double px = ToDevice(obj, *d, x);
    double py = obj->st.mapMode == MM_LOMETRIC ? -ToDevice(obj, *d, y) : static_cast<double>(y);
    if ((obj->st.textAlign & TA_BASELINE) != TA_BASELINE) py += fe.ascent;
    const std::string all(text, static_cast<std::size_t>(count));
    // Justification spreads its extra space over the blanks.
    const int breaks = d->justifyBreaks;
    const double extra = breaks > 0 ? static_cast<double>(d->justifyExtra) / breaks : 0.0;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = extra != 0.0 ? all.find(' ', start) : std::string::npos;
        if (end == std::string::npos) end = all.size();
        const std::string piece = AnsiToUtf8(all.data() + start, static_cast<int>(end - start + (end < all.size() ? 1 : 0)));
        cairo_text_extents_t te{};
        cairo_text_extents(cr, piece.c_str(), &te);
        cairo_move_to(cr, px, py);
        cairo_show_text(cr, piece.c_str());
        px += te.x_advance + (end < all.size() ? extra : 0.0);
        if (end >= all.size()) break;
        start = end + 1;
    }
    d->pageDrawn = true;
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}

namespace {

// The DC's font on the measuring context, and the width of a text in it.
cairo_font_extents_t MeasureFont(HDC dc, PrinterDevice* d, const std::string& utf8, cairo_text_extents_t* te) {
    cairo_t* cr = d->measure.get();
    ApplyFont(dc, d, cr);
    cairo_font_extents_t fe{};
    cairo_font_extents(cr, &fe);
    cairo_text_extents(cr, utf8.c_str(), te);
    return fe;
}

}  // namespace

BOOL PrinterTextExtent(HDC dc, const char* text, int count, SIZE* size) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || size == nullptr || count < 0 || (text == nullptr && count != 0)) return FALSE;
    const DcObj* obj = FindDC(dc);
    cairo_text_extents_t te{};
    const cairo_font_extents_t fe = MeasureFont(dc, d, AnsiToUtf8(text, count), &te);
    double width = te.x_advance;
    if (d->justifyBreaks > 0) width += static_cast<double>(std::count(text, text + count, ' ')) * d->justifyExtra / d->justifyBreaks;
    size->cx = FromDevice(obj, *d, width);
    size->cy = FromDevice(obj, *d, std::ceil(fe.ascent) + std::ceil(fe.descent));
    return TRUE;
}

BOOL PrinterTextMetrics(HDC dc, TEXTMETRICA* metrics) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || metrics == nullptr) return FALSE;
    const DcObj* obj = FindDC(dc);
    cairo_t* cr = d->measure.get();
    cairo_text_extents_t te{};
    const cairo_font_extents_t fe = MeasureFont(dc, d, "x", &te);
    *metrics = TEXTMETRICA{};
    const int ascent = static_cast<int>(std::ceil(fe.ascent));
    const int descent = static_cast<int>(std::ceil(fe.descent));
    metrics->tmAscent = FromDevice(obj, *d, ascent);
    metrics->tmDescent = FromDevice(obj, *d, descent);
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmExternalLeading = std::max(0, FromDevice(obj, *d, fe.height) - metrics->tmHeight);
    metrics->tmAveCharWidth = FromDevice(obj, *d, te.x_advance);
    metrics->tmMaxCharWidth = FromDevice(obj, *d, fe.max_x_advance);
    metrics->tmWeight = cairo_font_face_get_type(cairo_get_font_face(cr)) == CAIRO_FONT_TYPE_TOY &&
                                cairo_toy_font_face_get_weight(cairo_get_font_face(cr)) == CAIRO_FONT_WEIGHT_BOLD
                            ? FW_BOLD
                            : FW_NORMAL;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = d->paper.dpi;
    return TRUE;
}

}  // namespace detail

BOOL SetTextJustification(HDC dc, int extra, int breaks) {
    if (detail::FindDC(dc) == nullptr) return FALSE;
    if (PrinterDevice* d = DeviceOf(dc); d != nullptr) {
        d->justifyExtra = breaks > 0 ? extra : 0;
        d->justifyBreaks = breaks > 0 ? breaks : 0;
    }
    return TRUE;
}

// ---- jobs ----------------------------------------------------------------------

int StartDocA(HDC dc, const DOCINFOA* info) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || info == nullptr) return SP_ERROR;
    if (d->inJob) {
        PW_DEBUG(Platform, "StartDoc: a job is already running on this DC");
        return SP_ERROR;
    }
    ShowSavedNotice(d);
    d->docName = info->lpszDocName != nullptr ? info->lpszDocName : "";
    d->cancelled = false;
    d->pages = 0;
    d->fileIsTemporary = false;
    d->inDocuments = false;
    d->file = JobFile(d, info);
    if (d->file.empty()) return SP_ERROR;
    const double widthPt = d->paper.widthMm * 72.0 / 25.4;
    const double heightPt = d->paper.heightMm * 72.0 / 25.4;
    d->pdfSurface.reset(cairo_pdf_surface_create(d->file.c_str(), widthPt, heightPt));
    if (cairo_surface_status(d->pdfSurface.get()) != CAIRO_STATUS_SUCCESS) {
        PW_DEBUG(Platform, "StartDoc: cannot write %s", d->file.c_str());
        d->pdfSurface.reset();
        d->file.clear();
        return SP_ERROR;
    }
    cairo_pdf_surface_set_metadata(d->pdfSurface.get(), CAIRO_PDF_METADATA_TITLE, AnsiToUtf8(d->docName.data(), static_cast<int>(d->docName.size())).c_str());
    cairo_pdf_surface_set_metadata(d->pdfSurface.get(), CAIRO_PDF_METADATA_CREATOR, "pw32");
    d->page.reset(cairo_create(d->pdfSurface.get()));
    SetUpMeasuring(d->page.get());
    cairo_scale(d->page.get(), 72.0 / d->paper.dpi, 72.0 / d->paper.dpi);
    // The DC draws where the printer prints: from the printable area's
    // corner, and nothing beyond the area.
    cairo_translate(d->page.get(), d->offsetXPx, d->offsetYPx);
    cairo_rectangle(d->page.get(), 0, 0, d->widthPx, d->heightPx);
    cairo_clip(d->page.get());
    d->inJob = true;
    d->inPage = false;
    return S().nextJob++;
}

int StartPage(HDC dc) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->inJob || d->cancelled) return SP_ERROR;
    if (d->inPage && d->pageDrawn && !FinishPage(d)) return SP_ERROR;
    BeginPage(d);
    return 1;
}

int EndPage(HDC dc) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->inJob || d->cancelled) return SP_ERROR;
    if (!FinishPage(d)) return SP_ERROR;
    return Continue(dc, d) ? 1 : SP_ERROR;
}

int EndDoc(HDC dc) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->inJob) return SP_ERROR;
    if (d->cancelled) {
        DropJob(d);
        return SP_ERROR;
    }
    if (d->inPage && d->pageDrawn && !FinishPage(d)) {
        DropJob(d);
        return SP_ERROR;
    }
    d->page.reset();
    cairo_surface_finish(d->pdfSurface.get());
    const bool written = cairo_surface_status(d->pdfSurface.get()) == CAIRO_STATUS_SUCCESS;
    d->pdfSurface.reset();
    d->inJob = d->inPage = false;
    if (!written) {
        PW_DEBUG(Platform, "EndDoc: writing %s failed", d->file.c_str());
        DropJob(d);
        return SP_ERROR;
    }
    PrintJobRecord record;
    record.destination = d->destination;
    record.pages = d->pages;
    if (d->pdf) {
        record.file = d->file;
    } else {
        const std::string title = AnsiToUtf8(d->docName.data(), static_cast<int>(d->docName.size()));
        const CupsLibrary* cups = Cups();
        if (cups != nullptr) {
            cups_option_t* options = nullptr;
            const int optionCount = cups->cupsAddOption("document-format", "application/pdf", 0, &options);
            record.printerJob = cups->cupsPrintFile2(CUPS_HTTP_DEFAULT, d->destination.c_str(), d->file.c_str(),
                                                     title.empty() ? "pw32" : title.c_str(), optionCount, options);
            cups->cupsFreeOptions(optionCount, options);
        }
        std::remove(d->file.c_str());
        if (record.printerJob == 0) {
            PW_DEBUG(Platform, "EndDoc: printer %s refused the job: %s", d->destination.c_str(),
                     cups != nullptr ? cups->cupsLastErrorString() : "no print system");
            d->file.clear();
            return SP_ERROR;
        }
    }
    d->file.clear();
    S().finished.push_back(record);
    // In a window nothing else says where the file went (a headless run's
    // folder is the one it was given): a line on standard error, and a box
    // for the user when the file went to the documents folder, which nobody
    // named (a run given --print-dir knows where its prints go).
    if (!record.file.empty() && !IsHeadless()) {
        std::fprintf(stderr, "pw32: print job \"%s\" saved as %s\n", d->docName.c_str(), record.file.c_str());
        std::fflush(stderr);
        if (d->inDocuments) d->savedNotice = "The print was saved as a PDF file:\n" + record.file;
    }
    return 1;
}

int AbortDoc(HDC dc) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr || !d->inJob) return SP_ERROR;
    DropJob(d);
    return 1;
}

void SetAbortProcRefused(bool refused) { S().abortProcRefused = refused; }

int SetAbortProc(HDC dc, ABORTPROC proc) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr) return SP_ERROR;
    if (S().abortProcRefused) {
        PW_DEBUG(Platform, "SetAbortProc: refused");
        return SP_ERROR;
    }
    d->abortProc = proc;
    return 1;
}

int Escape(HDC dc, int escape, int inCount, LPCSTR in, LPVOID out) {
    PrinterDevice* d = DeviceOf(dc);
    if (d == nullptr) return 0;
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (in == nullptr || inCount < static_cast<int>(sizeof(int))) return 0;
        int asked = 0;
        std::memcpy(&asked, in, sizeof(asked));
        return asked == NEXTBAND || asked == BANDINFO || asked == QUERYESCSUPPORT ? 1 : 0;
    }
    case NEXTBAND: {
        if (out == nullptr || !d->inJob || d->cancelled) return SP_ERROR;
        RECT band{};
        if (!d->inBand) {
            BeginPage(d);
            band = RECT{0, 0, d->widthPx, d->heightPx};
            d->inBand = true;
        } else {
            d->inBand = false;
            if (!FinishPage(d)) return SP_ERROR;
            if (!Continue(dc, d)) return SP_ERROR;
        }
        std::memcpy(out, &band, sizeof(band));
        return 1;
    }
    case BANDINFO: {
        BANDINFOSTRUCT result;
        result.fGraphics = TRUE;
        result.fText = TRUE;
        result.rcGraphics = RECT{0, 0, d->widthPx, d->heightPx};
        if (out != nullptr) std::memcpy(out, &result, sizeof(result));
        return 1;
    }
    default: return 0;
    }
}

// ---- destinations ------------------------------------------------------------------

std::vector<PrintDestination> ListPrintDestinations() {
    std::vector<PrintDestination> out;
    if (const CupsLibrary* cups = Cups()) {
        cups_dest_t* dests = nullptr;
        const int count = cups->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i) {
            if (dests[i].instance != nullptr) continue;
            PrintDestination p;
            p.name = dests[i].name;
            p.isDefault = dests[i].is_default != 0 && !IsHeadless();
            out.push_back(p);
        }
        cups->cupsFreeDests(count, dests);
    }
    PrintDestination pdf;
    pdf.name = kSaveAsPdfName;
    pdf.pdf = true;
    pdf.isDefault = std::none_of(out.begin(), out.end(), [](const PrintDestination& p) { return p.isDefault; });
    out.push_back(pdf);
    return out;
}

std::string DefaultPrintDestination() {
    for (const PrintDestination& p : ListPrintDestinations()) {
        if (p.isDefault) return p.name;
    }
    return kSaveAsPdfName;
}

void SetPrintFolder(const std::string& folder) { S().folder = folder; }
const std::string& PrintFolder() { return S().folder; }

void SetPrintServer(const std::string& server) {
    S().server = server;
    // Taken by the print system's library when it is loaded, or now when it
    // is already.
    PrintServerSetting() = server;
    if (CupsLoaded()) Cups()->cupsSetServer(server.empty() ? nullptr : server.c_str());
}

const std::vector<PrintJobRecord>& FinishedPrintJobs() { return S().finished; }
void ClearFinishedPrintJobs() { S().finished.clear(); }

}  // namespace plat
