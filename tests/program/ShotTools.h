// Reading what a headless run of pw32 left behind with tools nobody here
// wrote: a command's output, a rectangle of a picture (ImageMagick) and the
// samples of a wave file (sox).
#pragma once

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

// The RGB bytes of a rectangle of a picture, as a hash (so that a failure
// prints something short); 0 when the rectangle could not be read.
inline std::size_t Rgb(const std::filesystem::path& picture, int x, int y, int width, int height) {
    const std::string bytes =
        Output("convert '" + picture.string() + "' -crop " + std::to_string(width) + "x" + std::to_string(height) +
               "+" + std::to_string(x) + "+" + std::to_string(y) + " +repage rgb:-");
    return bytes.size() == static_cast<std::size_t>(width) * height * 3 ? std::hash<std::string>()(bytes) : 0;
}

// A shot's pixels as RGB rows (ImageMagick); empty when it cannot be read.
inline std::vector<std::uint8_t> ShotPixels(const std::filesystem::path& shot) {
    const std::filesystem::path raw = shot.string() + ".rgb";
    if (std::system(("convert '" + shot.string() + "' -depth 8 'rgb:" + raw.string() + "' 2>/dev/null").c_str()) != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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

// The command that runs pw32 headless on the sample title with the replay:
// its user folders under `dir` (config, data), its shots into `dir`, the
// sounds it plays into dir/run.wav, its output appended to dir/out.txt;
// `arguments` follow (a start page, say).
inline std::string ReplayCommand(const std::filesystem::path& dir, const std::filesystem::path& replay,
                                 const std::string& arguments) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR XDG_CONFIG_HOME=" +
           (dir / "config").string() + " XDG_DATA_HOME=" + (dir / "data").string() + " " + PW_BINARY_DIR +
           "/pw32 --headless --data " + PW_SAMPLE_DIR + " --replay " + replay.string() + " --shots " + dir.string() +
           " --sound " + (dir / "run.wav").string() + " " + arguments + " >> " + (dir / "out.txt").string() + " 2>&1";
}

// A shot holds the caption above the client area.
constexpr int kShotCaption = 20;

}  // namespace pwtest
