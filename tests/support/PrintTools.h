// Reading printed PDF files back with tools nobody here wrote (poppler's
// pdfinfo, pdftotext and pdftoppm), and a temporary folder for the jobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace pwtest {

// "Save as PDF" on A4 at 300 dots per inch, whatever the locale says.
plat::DEVMODEA A4Mode();

// A fresh folder under the system's temporary folder, removed at the end.
class PrintFolder {
public:
    PrintFolder();
    ~PrintFolder();
    PrintFolder(const PrintFolder&) = delete;
    PrintFolder& operator=(const PrintFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs a shell command; its standard output, and whether it ended with 0.
bool RunCapture(const std::string& command, std::string* output);

// pdfinfo's page count and page size in points; false when it cannot read the file.
bool PdfInfo(const std::string& pdf, int* pages, double* widthPt, double* heightPt);
// pdfinfo's page count; -1 when it cannot read the file.
int PdfPageCount(const std::string& pdf);
// pdftotext of one page (1-based), layout kept.
std::string PdfPageText(const std::string& pdf, int page);

// One page rasterised by pdftoppm at `dpi`: RGB bytes, rows top first.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};
bool RasterisePdfPage(const std::string& pdf, int page, int dpi, Raster* out);
// Where anything is printed on a page: the smallest box holding every pixel
// that is not white (right and bottom outside); all -1 on a blank page.
struct InkBox {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};
InkBox InkBounds(const Raster& page);
// Whether two 0xRRGGBB colours are alike but for the level or two of a
// channel that a rasteriser's scaling may round off.
bool NearColour(std::uint32_t a, std::uint32_t b);
// Reads a binary PPM (P6, maxval 255).
bool ReadPpm(const std::string& path, Raster* out);

}  // namespace pwtest
