// Puts a picture made elsewhere into the title's palette and writes it as
// a .dib that pw32 draws in its own colours.
//
//     make_title_picture [--transparent=RRGGBB] [--transparent-index=N] IN.bmp OUT.dib
//
// IN is a Windows bitmap file: 1, 4, 8 (also RLE8), 24 or 32 bits per pixel,
// as ImageMagick writes any picture with `convert photo.jpg BMP3:photo.bmp`.
// Every pixel becomes the nearest colour of the title's palette. Index N
// (255, the title's see-through index, unless given) is left to the pixels
// of exactly the colour RRGGBB, and to none without it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/TitlePicture.h"

namespace {

constexpr const char* kUsage =
    "usage: make_title_picture [--transparent=RRGGBB] [--transparent-index=N] IN.bmp OUT.dib\n";

bool ParseColour(std::string_view text, pwtools::PaletteEntry& colour) {
    if (text.size() == 7 && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return false;
    unsigned value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    colour = pwtools::PaletteEntry{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value)};
    return true;
}

bool ParseIndex(std::string_view text, int& index) {
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    index = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    pwtools::PictureMapping mapping;
    std::string files[2];
    int named = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--transparent=")) {
            pwtools::PaletteEntry colour{};
            if (!ParseColour(arg.substr(14), colour)) {
                std::fprintf(stderr, "make_title_picture: %s: a colour is six hex digits, RRGGBB\n", argv[i]);
                return 2;
            }
            mapping.transparentColour = colour;
        } else if (arg.starts_with("--transparent-index=")) {
            if (!ParseIndex(arg.substr(20), mapping.transparentIndex)) {
                std::fprintf(stderr, "make_title_picture: %s: an index is 0 to 255\n", argv[i]);
                return 2;
            }
        } else if (arg.starts_with("-") || named == 2) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            files[named++] = argv[i];
        }
    }
    if (named != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    pwtools::TitleBitmap picture(1, 1);
    std::string error;
    if (!pwtools::ReadTitlePicture(files[0], picture, &error, mapping)) {
        std::fprintf(stderr, "make_title_picture: %s\n", error.c_str());
        return 1;
    }
    if (!pwtools::WriteFileBytes(files[1], picture.FileBytes(), &error)) {
        std::fprintf(stderr, "make_title_picture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
