// Reading what a headless run of pw32 left behind with tools nobody here
// wrote: a command's output, a rectangle of a picture (ImageMagick) and the
// samples of a wave file (sox).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace pwtest {

// What the command writes on its standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The RGB bytes of a rectangle of a picture; empty when the rectangle
// could not be read.
inline std::string RgbBytes(const std::filesystem::path& picture, int x, int y, int width, int height) {
    std::string bytes =
        Output("convert '" + picture.string() + "' -crop " + std::to_string(width) + "x" + std::to_string(height) +
               "+" + std::to_string(x) + "+" + std::to_string(y) + " +repage rgb:-");
    return bytes.size() == static_cast<std::size_t>(width) * height * 3 ? bytes : std::string();
}

// The same, as a hash (so that a failure prints something short); 0 when
// the rectangle could not be read.
inline std::size_t Rgb(const std::filesystem::path& picture, int x, int y, int width, int height) {
    const std::string bytes = RgbBytes(picture, x, y, width, height);
    return bytes.empty() ? 0 : std::hash<std::string>()(bytes);
}

// The share (0 to 1) of the pixels two rectangles' RGB bytes have alike; 0
// when they are empty or of different sizes.
inline double Likeness(const std::string& a, const std::string& b) {
    if (a.empty() || a.size() != b.size()) return 0.0;
    const std::size_t pixels = a.size() / 3;
    std::size_t alike = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) alike += a.compare(i, 3, b, i, 3) == 0 ? 1 : 0;
    return static_cast<double>(alike) / static_cast<double>(pixels);
}

// A shot's pixels as RGB rows (ImageMagick); empty when it cannot be read.
inline std::vector<std::uint8_t> ShotPixels(const std::filesystem::path& shot) {
    const std::filesystem::path raw = shot.string() + ".rgb";
    if (std::system(("convert '" + shot.string() + "' -depth 8 'rgb:" + raw.string() + "' 2>/dev/null").c_str()) != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The contrast ratio (1 to 21, as web pages rate text) between the
// lightest and the darkest pixel of a rectangle of a 640-pixel-wide shot's
// RGB rows: how well the ink there reads on its ground. Text wants 4.5.
inline double Contrast(const std::vector<std::uint8_t>& rgb, int x, int y, int width, int height) {
    auto linear = [](std::uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    double darkest = 1.0;
    double lightest = 0.0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const std::size_t at = (static_cast<std::size_t>(row) * 640 + static_cast<std::size_t>(column)) * 3;
            if (at + 2 >= rgb.size()) return 1.0;
            const double luminance =
                0.2126 * linear(rgb[at]) + 0.7152 * linear(rgb[at + 1]) + 0.0722 * linear(rgb[at + 2]);
            darkest = std::min(darkest, luminance);
            lightest = std::max(lightest, luminance);
        }
    return (lightest + 0.05) / (darkest + 0.05);
}

// FNV-1a over the bytes: the hash the shot goldens are kept as.
inline std::uint32_t Fnv(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t h = 2166136261u;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

// The samples of a wave file.
inline std::string Samples(const std::filesystem::path& wave) {
    return Output("sox '" + wave.string() + "' -t raw - 2>/dev/null");
}

// A shot holds the caption above the client area.
constexpr int kShotCaption = 20;

}  // namespace pwtest
