// Reading printed PDF files back through poppler's tools.
#include "tests/support/PrintTools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pwtest {

// mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder; when it
// fails, path_ stays empty and the destructor removes nothing.
PrintFolder::PrintFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pw32-print-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PrintFolder::~PrintFolder() {
    std::error_code ec;
    // The error_code overload of remove_all reports failure through ec instead of throwing, so the
    // destructor cannot throw.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// Reads the command's whole standard output in 4096-byte chunks until fread returns 0, and returns
// true only when pclose reports exit status 0.
bool RunCapture(const std::string& command, std::string* output) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // The captured text is stored even when the command failed, so a caller may see partial output
    // alongside false.
    if (output != nullptr) *output = text;
    return status == 0;
}

bool PdfInfo(const std::string& pdf, int* pages, double* widthPt, double* heightPt) {
    std::string text;
    if (!RunCapture("pdfinfo '" + pdf + "' 2>/dev/null", &text)) return false;
    std::istringstream in(text);
    bool gotPages = false;
    bool gotSize = false;
    for (std::string line; std::getline(in, line);) {
        // rfind(prefix, 0) == 0 is a prefix test, and sscanf starts just past the label; for "Page
        // size: 595.28 x 841.89 pts" the pattern reads 595.28 and 841.89 and ignores the rest, and
        // the last matching line wins.
        if (line.rfind("Pages:", 0) == 0) gotPages = std::sscanf(line.c_str() + 6, "%d", pages) == 1;
        if (line.rfind("Page size:", 0) == 0) gotSize = std::sscanf(line.c_str() + 10, "%lf x %lf", widthPt, heightPt) == 2;
    }
    return gotPages && gotSize;
}

int PdfPageCount(const std::string& pdf) {
    int pages = 0;
    double w = 0;
    double h = 0;
    // Both "Pages:" and "Page size:" lines must parse, or the result is -1.
    return PdfInfo(pdf, &pages, &w, &h) ? pages : -1;
}

std::string PdfPageText(const std::string& pdf, int page) {
    std::string text;
    const std::string n = std::to_string(page);
    // -f and -l name the same page, and "-" sends the text to standard output; a failed run is
    // ignored, so the result may be empty.
    RunCapture("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null", &text);
    return text;
}

bool ReadPpm(const std::string& path, Raster* out) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    // The header must be P6 with maxval 255; any other magic or depth returns false before any
    // pixel is read.
    if (!(f >> magic >> out->width >> out->height >> maxval) || magic != "P6" || maxval != 255) return false;
    // Skips the single whitespace byte that ends the header, so the binary pixels start at the
    // next byte.
    f.get();
    // Three bytes per pixel, so a 100x50 page needs 15000 bytes.
    out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
    f.read(reinterpret_cast<char*>(out->rgb.data()), static_cast<std::streamsize>(out->rgb.size()));
    // False when the file holds fewer pixel bytes than the header promises.
    return static_cast<bool>(f);
}

bool RasterisePdfPage(const std::string& pdf, int page, int dpi, Raster* out) {
    const std::string n = std::to_string(page);
    const std::string base = pdf + ".page" + n;
    if (!RunCapture("pdftoppm -singlefile -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " '" + pdf + "' '" +
                        base + "' 2>/dev/null",
                    nullptr)) {
        return false;
    }
    const bool ok = ReadPpm(base + ".ppm", out);
    // The .ppm file is removed whether or not it was read.
    std::remove((base + ".ppm").c_str());
    return ok;
}

InkBox InkBounds(const Raster& page) {
    InkBox box;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // Only exactly 0xFFFFFF counts as white, so a near-white anti-aliased pixel widens the
            // box.
            if (page.At(x, y) == 0xFFFFFFu) continue;
            // For a single ink pixel at (3, 5) the box becomes left 3, top 5, right 4, bottom 6; a
            // page with no ink keeps all four at -1.
            if (box.left < 0 || x < box.left) box.left = x;
            if (box.top < 0) box.top = y;
            box.right = std::max(box.right, x + 1);
            box.bottom = y + 1;
        }
    }
    return box;
}

plat::DEVMODEA A4Mode() {
    plat::DEVMODEA mode;
    // dmFields marks the three members below as set; sizes are in tenths of a millimetre, so 2100
    // by 2970 is 210 by 297 mm.
    mode.dmFields = plat::DM_PAPERWIDTH | plat::DM_PAPERLENGTH | plat::DM_PRINTQUALITY;
    mode.dmPaperWidth = 2100;
    mode.dmPaperLength = 2970;
    mode.dmPrintQuality = 300;
    return mode;
}

// Compares the three low bytes one at a time and ignores the top byte; 0x808080 and 0x828180 are
// near, while 0x808080 and 0x838080 are not.
bool NearColour(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int x = static_cast<int>((a >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 2 || y - x > 2) return false;
    }
    return true;
}

}  // namespace pwtest
