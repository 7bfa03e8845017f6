// Quitting while media play: the run ends cleanly (exit code 0, no
// sanitizer report) whatever kind of media is playing, and whether or not
// a media monitor waits for its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Goes from the start page to the sound page.
const char* kToSoundPage = "wait 800\nclick 363 470\nwait 3500\n";
// Goes to the bedroom, where the welcome animation plays.
const char* kToBedroom = "wait 800\nclick 30 470\nwait 1500\nclick 320 360\n";

std::string BarnDoorReplay() {
    // Back from the sound page, then Next to page 7, whose Next changes the
    // page with the barn door and its sound played at once.
    std::string replay = std::string(kToSoundPage) + "click 65 405\nwait 1500\n";
    for (int page = 1; page <= 6; ++page) replay += "click 575 405\nwait 2500\n";
    return replay + "click 575 405\nwait 150\nquit\n";
}

TEST(QuitWhilePlaying, EndsCleanlyWhateverPlays) {
    const struct {
        const char* what;
        std::string replay;
    } cases[] = {
        {"wave played at once by a barn-door page change, monitored", BarnDoorReplay()},
        {"wave queued by a sound-only page change", std::string(kToSoundPage) + "click 65 405\nwait 100\nquit\n"},
        {"wave of a sound button", std::string(kToSoundPage) + "click 180 225\nwait 200\nquit\n"},
        {"animation with its sound, as its page opens", "wait 800\nclick 470 470\nwait 400\nquit\n"},
        {"animation playing to its end, monitored", std::string(kToBedroom) + "wait 500\nquit\n"},
        {"movie", std::string(kToBedroom) + "wait 4500\nclick 529 364\nwait 1500\nclick 86 236\nwait 300\nquit\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir =
            fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_quit" + std::to_string(n++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            std::ofstream f(dir / "r.replay");
            f << c.replay;
        }
        const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PW_BINARY_DIR "/pw32 --data " +
                                PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string() + " --shots " +
                                dir.string() + " --sound run.wav > " + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(dir / "out.txt");
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        fs::remove_all(dir);
    }
}

}  // namespace
