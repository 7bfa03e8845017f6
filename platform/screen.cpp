// The process's 640x480 8-bit screen, its system palette and PNG capture.
#include "platform/screen.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace plat {

namespace {

// The static colours in order: the first ten go to palette entries 0-9, the last ten to 246-255.
const std::array<PALETTEENTRY, 20> kStatic = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

Screen& MakeScreen() {
    // The function-local static runs this once, on the first call, so every caller gets the same
    // screen with its default palette already set.
    static Screen* screen = [] {
        auto* s = new Screen();  // lives for the whole process; never torn down under a backend
        ResetSystemPalette(*s);
        return s;
    }();
    return *screen;
}

}  // namespace

Screen& GetScreen() { return MakeScreen(); }

const std::array<PALETTEENTRY, 20>& StaticColours() { return kStatic; }

void ResetSystemPalette(Screen& s) {
    // Every entry goes black first, so entries 10-245 end up black.
    for (auto& e : s.palette) e = PALETTEENTRY{};
    for (int i = 0; i < 10; ++i) {
        s.palette[i] = kStatic[i];
        s.palette[246 + i] = kStatic[10 + i];
    }
    // Bumps the generation so the backends show the new palette.
    s.Touch();
}

bool SaveScreenPng(const Screen& s, const char* path) {
    if (path == nullptr) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Volatile so that the value written before a libpng longjmp is still read correctly after it.
    volatile bool ok = false;  // set after setjmp, read after a possible longjmp
    if (png != nullptr && info != nullptr) {
        // libpng reports an error by jumping back here with a nonzero answer, which skips the rest
        // and leaves ok false.
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, f);
            png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // All 256 entries are written, the unused black ones included, so every pixel value
            // 0-255 has a palette entry.
            png_color colours[256];
            for (int i = 0; i < 256; ++i) {
                colours[i].red = s.palette[i].peRed;
                colours[i].green = s.palette[i].peGreen;
                colours[i].blue = s.palette[i].peBlue;
            }
            png_set_PLTE(png, info, colours, 256);
            png_write_info(png, info);
            for (int y = 0; y < kScreenHeight; ++y) {
                // Rows are written top-down, one byte per pixel, 640 bytes each.
                png_write_row(png, const_cast<png_bytep>(s.Row(y)));
            }
            png_write_end(png, info);
            ok = true;
        }
    }
    // libpng's destroy call takes the null pointers left when creating either struct failed.
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) ok = false;
    // A failed write or close removes the partial file.
    if (!ok) std::remove(path);
    return ok;
}

}  // namespace plat
