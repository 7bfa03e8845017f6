// Helpers of the picture tests: a temporary folder, running the image tools
// (ImageMagick, giflib's tools) as subprocesses, and file bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pwtest {

using Bytes = std::vector<std::uint8_t>;

inline bool HaveTool(const std::string& name) {
    const std::string cmd = "command -v " + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Skips the test with a clear message when a tool is not installed.
#define PW_REQUIRE_TOOL(name)                                                              \
    do {                                                                                   \
        if (!pwtest::HaveTool(name))                                                   \
            GTEST_SKIP() << "the image tool '" << (name) << "' is not installed; "         \
                         << "install imagemagick / giflib-tools to run this test";         \
    } while (0)

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pwimgXXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (char* p = mkdtemp(buf.data())) m_Path = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    std::string File(const std::string& name) const { return (m_Path / name).string(); }

private:
    std::filesystem::path m_Path;
};

// Runs a shell command line; answers true when it exits with 0.
inline bool Run(const std::string& command) {
    const std::string cmd = "( " + command + " ) >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A binary PPM (P6) of the given RGB pixels.
inline void WritePpm(const std::string& path, int width, int height, const Bytes& rgb) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

// A colour for each index, all 256 different, so a picture's indexes can be
// recovered from its colours.
inline void IndexColour(int i, std::uint8_t* rgb) {
    rgb[0] = static_cast<std::uint8_t>(i);
    rgb[1] = static_cast<std::uint8_t>(255 - i);
    rgb[2] = static_cast<std::uint8_t>((i * 37) & 0xFF);
}

// Row y of the picture as an interlaced GIF stores it: passes of every 8th
// row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
inline std::vector<int> InterlaceOrder(int height) {
    std::vector<int> order;
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < height; y += step[p]) order.push_back(y);
    return order;
}

}  // namespace pwtest
