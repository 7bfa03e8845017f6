// The program on a data folder with a file missing or cut short: each kind
// shows the title's own message (or none) and the run goes on where it can,
// later pages still shown, or ends cleanly where it cannot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace pwtest {
namespace {

struct SpoiledRun {
    int code = -1;
    std::string output;
    std::string boxes;  // the message box log
    fs::path shots;
};

std::string FileText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// How a file of the copy is spoiled.
enum class Spoil { kRemove, kTruncate };

// A copy of the sample title with `file` (below the title folder) removed or
// cut to its first 10 bytes, run headless on `replay` with its own user folder.
SpoiledRun RunSpoiled(const char* name, const char* file, Spoil spoil, const std::string& replay) {
    const fs::path dir = fs::temp_directory_path() / ("pw_missing_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::copy(PW_SAMPLE_DIR, dir, fs::copy_options::recursive);
    const fs::path victim = dir / file;
    EXPECT_TRUE(fs::exists(victim)) << victim;
    if (spoil == Spoil::kRemove) fs::remove(victim);
    else fs::resize_file(victim, 10);
    const fs::path script = dir / "run.replay";
    std::ofstream(script, std::ios::binary) << replay;
    SpoiledRun r;
    r.shots = dir / "shots";
    const fs::path log = dir / "boxes.log";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_MSGBOX_LOG='" + log.string() + "' PW_CONFIG_DIR='" +
                            (dir / "cfg").string() + "' PW_DATA_DIR='" + (dir / "user").string() + "' " PW_BINARY_DIR
                            "/pw32 --headless --data '" + dir.string() + "' --replay '" + script.string() +
                            "' --shots '" + r.shots.string() + "' 2>&1";
    int status = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
        status = pclose(p);
    }
    r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.boxes = FileText(log);
    return r;
}

// The sample walk, whose last shot is taken after every page, the sounds,
// the movie and the index.
std::string DemoReplay() {
    return FileText(fs::path(PW_SOURCE_DIR) / "tools/sample/demo.replay");
}

// A missing or unreadable sound, movie or index file does not stop the walk:
// the movie's own message is shown each time it is asked to play, a sound
// that cannot be had is silence, and every later page is still shown.
TEST(MissingData, TheWalkGoesOnPastAMissingSoundMovieOrIndex) {
    const struct {
        const char* name;
        const char* file;
        Spoil spoil;
        const char* message;  // in every box shown, or nullptr for no box
    } cases[] = {
        {"sound", "cd/DATA/tune.wav", Spoil::kRemove, nullptr},
        {"soundcut", "cd/DATA/chime.wav", Spoil::kTruncate, nullptr},
        {"movie", "cd/DATA/globe.mov", Spoil::kRemove, "[2805]: The video \\\\globe could not be played"},
        {"moviecut", "cd/DATA/globe.mov", Spoil::kTruncate, "[2805]: The video \\\\globe could not be played"},
        {"index", "sample.ind", Spoil::kRemove, nullptr},
        {"indexcut", "sample.ind", Spoil::kTruncate, nullptr},
    };
    const std::string demo = DemoReplay();
    ASSERT_FALSE(demo.empty());
    for (const auto& c : cases) {
        const SpoiledRun r = RunSpoiled(c.name, c.file, c.spoil, demo);
        EXPECT_EQ(r.code, 0) << c.name << ": " << r.output;
        EXPECT_TRUE(fs::exists(r.shots / "demo-page8.png")) << c.name;
        EXPECT_TRUE(fs::exists(r.shots / "demo-map-scrolled.png")) << c.name << ": " << r.output;
        if (c.message == nullptr) {
            EXPECT_EQ(r.boxes, "") << c.name;
        } else {
            EXPECT_NE(r.boxes.find(c.message), std::string::npos) << c.name << ": " << r.boxes;
            std::istringstream lines(r.boxes);
            for (std::string line; std::getline(lines, line);)
                EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line;
        }
        fs::remove_all(r.shots.parent_path());
    }
}

// A page whose picture is missing or cut short opens without that panel and
// the run goes on (no crash, no hang, a clean end); the first page missing its picture
// leaves the title nothing to show, and the start-up ends cleanly.
TEST(MissingData, APageWithoutItsPictureLeavesTheRunGoingOn) {
    const char* const replay = "wait 800\nshot page1.png\nclick 575 405\nwait 1500\nshot page2.png\n"
                               "click 575 405\nwait 1500\nshot page3.png\n";
    for (const Spoil spoil : {Spoil::kRemove, Spoil::kTruncate}) {
        const char* name = spoil == Spoil::kRemove ? "page2" : "page2cut";
        const SpoiledRun r = RunSpoiled(name, "cd/DATA/page2.dib", spoil, replay);
        EXPECT_EQ(r.code, 0) << name << ": " << r.output;
        ASSERT_TRUE(fs::exists(r.shots / "page3.png")) << name << ": " << r.output;
        fs::remove_all(r.shots.parent_path());
    }
    const SpoiledRun first = RunSpoiled("page1", "cd/DATA/page1.dib", Spoil::kRemove, replay);
    EXPECT_EQ(first.code, 1) << first.output;
    EXPECT_NE(first.output.find("pw32: start-up failed"), std::string::npos) << first.output;
    fs::remove_all(first.shots.parent_path());
}

// Page data cut short is refused whole at start-up: the run ends with a
// reason, never a crash.
TEST(MissingData, PageDataCutShortEndsTheStartUpCleanly) {
    const SpoiledRun r = RunSpoiled("pagedata", "pw32.png", Spoil::kTruncate, "wait 200\n");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("pw32: start-up failed"), std::string::npos) << r.output;
    fs::remove_all(r.shots.parent_path());
}

}  // namespace
}  // namespace pwtest
