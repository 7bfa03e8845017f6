// Reading a line of text off what pw32 showed: the text is drawn here by
// the program's own font layer, in a face and size of the title's text
// styles (one bit deep, as the program draws it), and looked for pixel for
// pixel in an area of a picture (a shot, a copied picture, the picture of a
// printed page), where it must stand whole, in the text's colour, with
// nothing else of that colour among its letters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_font.h"
#include "platform/gdi_text.h"
#include "tests/program/ShotTools.h"

namespace pwtest {

// The ink of a line of text: its pixels within their bounding box.
struct TextInk {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> on;  // 1 where the text inks, top-down
    bool At(int x, int y) const { return on[static_cast<std::size_t>(y) * width + x] != 0; }
};

// The text as the title's style of this face and size (twips, at the
// display's 72 dots an inch the styles are laid out at) draws it.
inline TextInk DrawnText(const std::string& text, const char* face, int twips) {
    struct Info {
        plat::BITMAPINFOHEADER h;
        plat::RGBQUAD colours[256];
    } info{};
    const int width = 16 * static_cast<int>(text.size()) + 64;
    const int height = twips / 10 + 32;
    info.h.biSize = 40;
    info.h.biWidth = width;
    info.h.biHeight = -height;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    info.colours[0] = plat::RGBQUAD{0, 0, 0, 0};
    info.colours[1] = plat::RGBQUAD{255, 255, 255, 0};
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    plat::HBITMAP bitmap =
        plat::CreateDIBSection(dc, reinterpret_cast<plat::BITMAPINFO*>(&info), plat::DIB_RGB_COLORS, &bits, nullptr, 0);
    TextInk ink;
    if (bitmap == nullptr || bits == nullptr) {
        plat::DeleteDC(dc);
        return ink;
    }
    const int stride = (width + 3) & ~3;
    std::memset(bits, 1, static_cast<std::size_t>(stride) * height);
    plat::HGDIOBJ oldBitmap = plat::SelectObject(dc, bitmap);
    plat::LOGFONTA lf;
    lf.lfHeight = -twips * 72 / 1440;
    lf.lfWeight = plat::FW_NORMAL;
    lf.lfCharSet = plat::DEFAULT_CHARSET;
    lf.lfQuality = plat::PROOF_QUALITY;
    std::strncpy(lf.lfFaceName, face, plat::LF_FACESIZE - 1);
    plat::HFONT font = plat::CreateFontIndirectA(&lf);
    plat::HGDIOBJ oldFont = plat::SelectObject(dc, font);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, plat::RGB(0, 0, 0));
    plat::TextOutA(dc, 8, 8, text.c_str(), static_cast<int>(text.size()));
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[y * stride + x] == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right >= 0) {
        ink.width = right - left + 1;
        ink.height = bottom - top + 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) ink.on.push_back(pixels[y * stride + x] == 0 ? 1 : 0);
    }
    plat::SelectObject(dc, oldFont);
    plat::DeleteObject(font);
    plat::SelectObject(dc, oldBitmap);
    plat::DeleteObject(bitmap);
    plat::DeleteDC(dc);
    return ink;
}

// A picture of any format ImageMagick reads, as RGB rows.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::string rgb;
    std::array<std::uint8_t, 3> At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {static_cast<std::uint8_t>(rgb[at]), static_cast<std::uint8_t>(rgb[at + 1]),
                static_cast<std::uint8_t>(rgb[at + 2])};
    }
};

inline RgbPicture ReadRgbPicture(const std::filesystem::path& path) {
    RgbPicture p;
    std::istringstream size(Output("identify -format '%w %h' '" + path.string() + "[0]' 2>/dev/null"));
    size >> p.width >> p.height;
    if (p.width <= 0 || p.height <= 0) return RgbPicture();
    p.rgb = Output("convert '" + path.string() + "[0]' -depth 8 rgb:- 2>/dev/null");
    if (p.rgb.size() != static_cast<std::size_t>(p.width) * p.height * 3) return RgbPicture();
    return p;
}

// A rectangle of a picture, and the text's colour there.
struct TextArea {
    int left, top, right, bottom;
    std::array<std::uint8_t, 3> colour;
};

// Where the text's ink stands in the area, exactly: every pixel of its box
// is the text's colour where the text inks and another colour where it does
// not, and nothing of that colour follows it on its rows within two spaces'
// width (a word more after it). False when it stands nowhere in the area.
inline bool FindInk(const RgbPicture& p, const TextArea& a, const TextInk& ink) {
    constexpr int kAfter = 8;
    if (ink.on.empty() || p.rgb.empty()) return false;
    const int right = std::min(a.right, p.width);
    const int bottom = std::min(a.bottom, p.height);
    for (int y = std::max(a.top, 0); y + ink.height <= bottom; ++y)
        for (int x = std::max(a.left, 0); x + ink.width <= right; ++x) {
            bool same = true;
            for (int j = 0; j < ink.height && same; ++j)
                for (int i = 0; i < ink.width && same; ++i) same = (p.At(x + i, y + j) == a.colour) == ink.At(i, j);
            for (int j = 0; j < ink.height && same; ++j)
                for (int i = ink.width; i < ink.width + kAfter && x + i < p.width && same; ++i)
                    same = p.At(x + i, y + j) != a.colour;
            if (same) return true;
        }
    return false;
}

// Whether the picture shows the text as given in the area, drawn in the
// style's face and size; when it does not, says whether it shows the text
// in capitals instead.
inline ::testing::AssertionResult ShowsText(const std::filesystem::path& picture, const TextArea& area,
                                            const std::string& text, const char* face, int twips) {
    const RgbPicture p = ReadRgbPicture(picture);
    if (p.rgb.empty()) return ::testing::AssertionFailure() << picture << " cannot be read";
    const TextInk ink = DrawnText(text, face, twips);
    if (ink.on.empty()) return ::testing::AssertionFailure() << "\"" << text << "\" draws nothing";
    if (FindInk(p, area, ink)) return ::testing::AssertionSuccess();
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool capitals = upper != text && FindInk(p, area, DrawnText(upper, face, twips));
    return ::testing::AssertionFailure() << picture.filename() << " does not show \"" << text << "\" within ("
                                         << area.left << ", " << area.top << ")-(" << area.right << ", " << area.bottom
                                         << ")" << (capitals ? ": it shows it in capitals" : "");
}

}  // namespace pwtest
