// What the whole-program tests share: pw32 run headless on the sample
// title, its screenshots (8-bit PNG) and the sample's pictures (8-bit DIB)
// read as palette indexes, and where a picture stands on a shot.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/QMCByteOrder.h"
#include "graphics/QMCImageSurface.h"
#include "graphics/QMCPngDecoder.h"

namespace pwtest {

namespace fs = std::filesystem;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indexes;            // top-down
    std::vector<std::array<std::uint8_t, 3>> palette;  // r, g, b
    std::uint8_t At(int x, int y) const { return indexes[static_cast<std::size_t>(y) * width + x]; }
};

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// An 8-bit bottom-up Windows bitmap file as the sample builder writes them.
inline Picture ReadDib(const fs::path& path) {
    const std::vector<std::uint8_t> b = ReadBytes(path);
    Picture p;
    if (b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M') return p;
    const std::uint32_t offset = QMCByteOrder::ReadLE32(b, 10);
    p.width = static_cast<int>(QMCByteOrder::ReadLE32(b, 18));
    p.height = static_cast<int>(QMCByteOrder::ReadLE32(b, 22));
    const std::size_t stride = (static_cast<std::size_t>(p.width) + 3) & ~std::size_t(3);
    if (b.size() < offset + stride * p.height) return Picture();
    for (int i = 0; i < 256; ++i) p.palette.push_back({b[54 + i * 4 + 2], b[54 + i * 4 + 1], b[54 + i * 4]});
    p.indexes.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = &b[offset + stride * (p.height - 1 - y)];
        std::copy(row, row + p.width, &p.indexes[static_cast<std::size_t>(y) * p.width]);
    }
    return p;
}

inline Picture ReadShot(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    Picture p;
    QMCPngMemorySource header{bytes.data(), bytes.size(), 0};
    QMCPngHeader h;
    if (ReadPngHeader(&QMCPngMemorySource::Read, &header, h) != kPngOk || h.bitDepth != 8 || h.paletteCount != 256) {
        return p;
    }
    for (int i = 0; i < 256; ++i) p.palette.push_back({h.palette[i].peRed, h.palette[i].peGreen, h.palette[i].peBlue});
    QMCPngMemorySource source{bytes.data(), bytes.size(), 0};
    QMCBufferSurfaceMaker maker;
    if (DecodePng(&QMCPngMemorySource::Read, &source, maker, h.palette) != kPngOk) return Picture();
    p.width = maker.Width();
    p.height = maker.Height();
    p.indexes.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        std::copy(maker.Bits() + maker.Stride() * y, maker.Bits() + maker.Stride() * y + p.width,
                  &p.indexes[static_cast<std::size_t>(y) * p.width]);
    }
    return p;
}

// The row of the shot where the page's client area starts (below the main
// window's caption), for a picture at the left edge; -1 when it is not
// found at any offset.
inline int FindContentTop(const Picture& shot, const Picture& expected) {
    if (expected.width > shot.width) return -1;
    for (int top = 0; top + expected.height <= shot.height && top <= 40; ++top) {
        bool same = true;
        for (int y = 0; y < expected.height && same; ++y)
            for (int x = 0; x < expected.width && same; ++x) same = shot.At(x, top + y) == expected.At(x, y);
        if (same) return top;
    }
    return -1;
}

// FNV-1a over a shot's palette indexes: its content, for comparing with a
// hash taken once the shot was looked at. 0 when the shot cannot be read.
inline std::uint32_t ShotHash(const fs::path& path) {
    const Picture shot = ReadShot(path);
    if (shot.indexes.empty()) return 0;
    std::uint32_t h = 2166136261u;
    for (const std::uint8_t index : shot.indexes) h = (h ^ index) * 16777619u;
    return h;
}

inline int RunPw32(const std::string& args, std::string& output, const std::vector<std::string>& environment = {}) {
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    for (const std::string& setting : environment) cmd += setting + " ";
    cmd += PW_BINARY_DIR "/pw32 " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The seed a headless run of tools/sample/walkthrough.replay draws from
// when given none: its clock reads 3300 ms at the first draw (the new
// user's photo), and the seed is that times 16807, made odd. The replay's
// quiz clicks were recorded on those draws, so a run given this seed draws
// the same numbers and wins the quiz too.
constexpr const char* kWalkthroughSeed = "55463101";

// A list's selected row reads white on navy across the list: within the
// list's rectangle (shot coordinates), at least `rows` rows are mostly
// navy, with white letters and no black among them (a row filled black
// round a highlighted name fails).
inline ::testing::AssertionResult SelectedRowReadsWhiteOnNavy(const Picture& shot, int left, int top, int right,
                                                             int bottom, int rows = 8) {
    const std::array<std::uint8_t, 3> black{0, 0, 0};
    const std::array<std::uint8_t, 3> navy{0, 0, 128};
    const std::array<std::uint8_t, 3> white{255, 255, 255};
    int bandRows = 0;
    int blacks = 0;
    int whites = 0;
    for (int y = top; y < bottom && y < shot.height; ++y) {
        int navies = 0;
        int rowBlacks = 0;
        int rowWhites = 0;
        for (int x = left + 2; x < right - 2 && x < shot.width; ++x) {
            const auto& seen = shot.palette[shot.At(x, y)];
            navies += seen == navy ? 1 : 0;
            rowBlacks += seen == black ? 1 : 0;
            rowWhites += seen == white ? 1 : 0;
        }
        if (navies < (right - left) / 2) continue;
        ++bandRows;
        blacks += rowBlacks;
        whites += rowWhites;
    }
    if (bandRows >= rows && blacks == 0 && whites > 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bandRows << " navy rows (" << rows << " wanted), " << blacks
                                         << " black and " << whites << " white pixels in them";
}

}  // namespace pwtest
