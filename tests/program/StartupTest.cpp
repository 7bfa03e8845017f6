// The program's start-up checks as a user meets them: each failing check
// shows the title's own message and the program ends cleanly.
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

namespace {

struct RunResult {
    int code = -1;
    std::string output;
    std::string boxes;  // the message box log
};

// Runs a shell command and answers what it wrote to standard output (the
// commands redirect what they want captured there); `code` gets the exit
// status, -1 when it did not exit normally.
std::string RunCommand(const std::string& cmd, int* code = nullptr) {
    std::string output;
    int status = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
        status = pclose(p);
    }
    if (code != nullptr) *code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// A copy of the sample title whose pw32.ini is replaced by `ini`.
fs::path TitleCopy(const char* name, const std::string& ini) {
    const fs::path dir = fs::temp_directory_path() / ("pw_startup_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::copy(PW_SAMPLE_DIR, dir, fs::copy_options::recursive);
    std::ofstream(dir / "pw32.ini", std::ios::binary) << ini;
    return dir;
}

RunResult RunTitle(const fs::path& dir, const std::string& answers = "", const std::string& args = "") {
    const fs::path log = dir / "boxes.log";
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_MSGBOX_LOG='" + log.string() + "'";
    if (!answers.empty()) cmd += " PW_MSGBOX_ANSWERS=" + answers;
    cmd += std::string(" ") + PW_BINARY_DIR "/pw32 --headless --data '" + dir.string() + "' " + args + " 2>&1";
    RunResult r;
    r.output = RunCommand(cmd, &r.code);
    std::ifstream f(log, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    r.boxes = s.str();
    return r;
}

TEST(Startup, TheSampleTitleStartsWithoutAQuestion) {
    const fs::path dir = TitleCopy("good", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n");
    const RunResult r = RunTitle(dir, "", "/start=3");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.boxes, "");
    fs::remove_all(dir);
}

TEST(Startup, NoCdRomDriveEndsCleanlyWithItsMessage) {
    const fs::path dir = TitleCopy("nocd", "[Directory]\r\nData=D:\\DATA\r\n");
    const RunResult r = RunTitle(dir);
    EXPECT_EQ(r.code, 1) << r.output;  // the title never ran
    EXPECT_NE(r.boxes.find("[1084]: The application cannot find any CD-ROM drives."), std::string::npos) << r.boxes;
    fs::remove_all(dir);
}

TEST(Startup, NoToTheDataPathQuestionEndsCleanly) {
    // The data path leads nowhere; the user declines to choose another.
    const fs::path dir = TitleCopy("wrongdisc", "[Directory]\r\nData=D:\\NOWHERE\r\n[Drives]\r\nD=cdrom,OTHER,cd\r\n");
    const RunResult r = RunTitle(dir, "no");
    EXPECT_EQ(r.code, 1) << r.output;  // the title never ran
    EXPECT_NE(r.boxes.find("[1069]: Your Data Path (D:\\\\NOWHERE) may be invalid ."), std::string::npos) << r.boxes;
    fs::remove_all(dir);
}

// A headless start-up that fails says why on standard error, without any log
// file: the box's caption, text (with its message id) and the answer taken,
// and that start-up failed where no box says so.
TEST(Startup, AFailedHeadlessStartUpSaysWhyOnStandardError) {
    const struct {
        const char* name;
        const char* ini;
        const char* pageData;  // replaces pw32.png when not null
        const char* expected;
    } cases[] = {
        {"errnocd", "[Directory]\r\nData=D:\\DATA\r\n", nullptr,
         "pw32: message box \"PW32 World Atlas\": [1084]: The application cannot find any CD-ROM drives."},
        {"errpages", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n", "not page data",
         "pw32: start-up failed"},
    };
    for (const auto& c : cases) {
        const fs::path dir = TitleCopy(c.name, c.ini);
        if (c.pageData != nullptr) std::ofstream(dir / "pw32.png", std::ios::binary) << c.pageData;
        const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u PW_MSGBOX_LOG ") + PW_BINARY_DIR +
                                "/pw32 --headless --data '" + dir.string() + "' 2>&1 >/dev/null";
        const std::string err = RunCommand(cmd);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err;
        fs::remove_all(dir);
    }
}

// A relative PW_CONFIG_DIR is the folder of that name below where pw32 was
// started (not below the title folder it moves to): its win.ini names the
// installation file that leads to the settings file used.
TEST(Startup, ARelativeConfigFolderIsTakenFromWherePw32Started) {
    const fs::path dir = TitleCopy("relcfg", "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n");
    const fs::path start = dir.string() + "_start";
    fs::remove_all(start);
    fs::create_directories(start / "cfg");
    fs::create_directories(start / "installed");
    std::ofstream(start / "installed" / "pw32.ini", std::ios::binary) << "[Directory]\r\nData=D:\\NOWHERE\r\n";
    std::ofstream(start / "install.ini", std::ios::binary)
        << "[InstalledApp]\r\nDeveloper=0\r\n[PW32 World Atlas]\r\npath=" << (start / "installed").string() << "\r\n";
    std::ofstream(start / "cfg" / "win.ini", std::ios::binary) << "[mmapp]\r\npath=" << (start / "install.ini").string()
                                                                 << "\r\n";
    const std::string cmd = "cd '" + start.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u PW_MSGBOX_LOG PW_CONFIG_DIR=cfg PW_MSGBOX_ANSWERS=no " +
                            PW_BINARY_DIR + "/pw32 --headless --data '" + dir.string() + "' 2>&1 >/dev/null";
    const std::string err = RunCommand(cmd);
    EXPECT_NE(err.find("[1069]: Your Data Path (D:\\\\NOWHERE) may be invalid"), std::string::npos) << err;
    fs::remove_all(dir);
    fs::remove_all(start);
}

}  // namespace
