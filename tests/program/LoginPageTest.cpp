// The atlas's passport page through the real pw32, headless, on the sample
// title (started at the passport: /start=2). With no users the form is
// blank and the greeting stamp plays; typed details show in their boxes, a
// click on the photo changes it and LOG IN writes the user and goes to the
// bedroom. Started again, the passport shows that user. The user's folders
// are temporary ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program/WaveChunks.h"

namespace fs = std::filesystem;
using pwtest::ReadAll;

namespace {

class LoginPage : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_login");
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config" / "pw32");
        fs::create_directories(dir_ / "data" / "pw32");
    }
    void TearDown() override {
        if (std::getenv("PW_KEEP_TEST_DIR") == nullptr) fs::remove_all(dir_);
    }

    void Run(const fs::path& replay) {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR XDG_CONFIG_HOME=" +
                                (dir_ / "config").string() + " XDG_DATA_HOME=" + (dir_ / "data").string() + " " +
                                PW_BINARY_DIR "/pw32 --headless --data " + PW_SAMPLE_DIR + " --replay " +
                                replay.string() + " --shots " + dir_.string() + " /start=2 >> " +
                                (dir_ / "out.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    fs::path Replay(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    std::vector<unsigned char> Shot(const std::string& name) {
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
        return ReadAll(dir_ / name);
    }
    fs::path dir_;
};

TEST_F(LoginPage, ANewUserLogsInAndIsFoundAgainAfterARestart) {
    Run(fs::path(PW_SOURCE_DIR) / "tools" / "sample" / "login.replay");
    const auto blank = Shot("login-blank.png");
    const auto typed = Shot("login-typed.png");
    const auto photo = Shot("login-photo.png");
    EXPECT_NE(blank, typed);
    EXPECT_NE(typed, photo);
    EXPECT_NE(Shot("login-bedroom.png"), photo);
    // The row is in the users table of the user data folder.
    const auto users = ReadAll(dir_ / "data" / "pw32" / "users.dbf");
    const std::string text(users.begin(), users.end());
    EXPECT_NE(text.find("Tom "), std::string::npos);
    EXPECT_NE(text.find("1 High St"), std::string::npos);
    EXPECT_NE(text.find("Shire"), std::string::npos);
    // Started again, the passport shows the user instead of a blank form.
    Run(Replay("again.replay", "wait 1500\nshot again.png\nquit\n"));
    EXPECT_NE(Shot("again.png"), blank);
}

}  // namespace
