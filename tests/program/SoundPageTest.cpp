// The sample title's sound page heard through a headless run: pw32 --sound
// writes the mix and each sound as heard; each is exactly its file's
// samples (the ADPCM one as ffmpeg decodes the file), in the order played.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/program/WaveChunks.h"

namespace fs = std::filesystem;
using pwtest::DataChunk;
using pwtest::ReadAll;

namespace {

TEST(SoundPage, EachSoundIsHeardExactlyAndInOrder) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_sounds");
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 363 470\nwait 3500\nclick 180 225\nwait 1200\nclick 460 225\nwait 2200\nquit\n";
    }
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string() + " --shots " + dir.string() +
                            " --sound run.wav > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    ASSERT_TRUE(fs::exists(dir / "run.wav"));
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-1.wav")), DataChunk(ReadAll(data / "hum.wav")));
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-2.wav")), DataChunk(ReadAll(data / "chime.wav")));
    EXPECT_FALSE(fs::exists(dir / "run-4.wav"));
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) {
        const std::string decode = "ffmpeg -loglevel error -y -i " + (data / "tune.wav").string() + " -f s16le " +
                                   (dir / "tune.raw").string();
        ASSERT_EQ(std::system(decode.c_str()), 0);
        EXPECT_EQ(DataChunk(ReadAll(dir / "run-3.wav")), ReadAll(dir / "tune.raw"));
    }
    // The mix covers the hum and the two sounds after it.
    const std::vector<unsigned char> mix = ReadAll(dir / "run.wav");
    ASSERT_GT(mix.size(), 44u);
    EXPECT_GT(DataChunk(mix).size(), static_cast<std::size_t>(44100 * 4 * 4));
    fs::remove_all(dir);
}

// The page-change whoosh: played by the sound page's Back button as it goes
// back, and at once by the barn door of page 7's Next button; each time
// exactly the file's samples.
TEST(SoundPage, PageChangeSoundsAreHeard) {
    const fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_whoosh");
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 363 470\nwait 3500\nclick 65 405\nwait 1500\n";
        for (int page = 1; page <= 7; ++page) f << "click 575 405\nwait 2500\n";
        f << "quit\n";
    }
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PW_BINARY_DIR "/pw32 --data " +
                            PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string() + " --shots " + dir.string() +
                            " --sound run.wav > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path data = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";
    const std::vector<unsigned char> whoosh = DataChunk(ReadAll(data / "nswhsh1s.wav"));
    ASSERT_FALSE(whoosh.empty());
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-1.wav")), DataChunk(ReadAll(data / "hum.wav")));
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-2.wav")), whoosh);
    EXPECT_EQ(DataChunk(ReadAll(dir / "run-3.wav")), whoosh);
    EXPECT_FALSE(fs::exists(dir / "run-4.wav"));
    fs::remove_all(dir);
}

}  // namespace
