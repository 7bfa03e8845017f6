// The about box and the system menu in the running program: a replay
// opens the main window's system menu, chooses About, and closes the box
// with Enter; the dialog log shows what was shown and how it ended, and
// standard error its text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AboutBoxProgram, TheSystemMenuOpensTheAboutBoxAndEnterClosesIt) {
    const fs::path dir = fs::temp_directory_path() / ("pw_about_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream r(dir / "about.replay");
        // The system-menu box, then "About ..." (the menu's last item).
        r << "wait 300\nclick 5 5\nwait 50\nclick 40 125\nwait 200\nshot about.png\nkey RETURN\nwait 100\nshot after.png\nquit\n";
    }
    const std::string log = (dir / "dialogs.log").string();
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY PW_DIALOG_LOG=") + log + " " + PW_BINARY_DIR +
                            "/pw32 --headless --data " + PW_SAMPLE_DIR + " --replay " + (dir / "about.replay").string() +
                            " --shots " + dir.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(log), "#3011\t1\n");  // the about box, ended with OK
    // On standard error, its text as the box shows it, in UTF-8.
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_NE(out.find("pw32: dialog #3011 ended with 1: \"PW32 World Atlas\": PW32 World Atlas\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    Copyright \xC2\xA9 1996 "), std::string::npos) << out;
    EXPECT_NE(out.find("\n    & its licensors\n"), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(dir / "about.png"));
    ASSERT_TRUE(fs::exists(dir / "after.png"));
    EXPECT_NE(ReadFile(dir / "about.png"), ReadFile(dir / "after.png"));
    fs::remove_all(dir);
}

}  // namespace
