// A whole-program test that runs pw32 headless on the sample title as one
// user's machine would: the test's own folder below the temp directory holds
// the user's settings and data (so a second run finds the title as the first
// left it), the shots and what pw32 wrote. The folder is removed afterwards
// unless the test failed or PW_KEEP_TEST_DIR is set.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"

namespace pwtest {

class SampleUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        for (char& c : suite) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        dir_ = std::filesystem::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_" + suite);
        std::filesystem::remove_all(dir_);
        StartAfresh();
    }
    // A machine on which the title never ran: the user's settings and data
    // folders empty, and nothing written to out.txt yet.
    void StartAfresh() const {
        std::filesystem::remove_all(dir_ / "config");
        std::filesystem::remove_all(dir_ / "data");
        std::filesystem::remove(dir_ / "out.txt");
        std::filesystem::create_directories(dir_ / "config" / "pw32");
        std::filesystem::create_directories(dir_ / "data" / "pw32");
    }
    void TearDown() override {
        if (!dir_.empty() && !HasFailure() && std::getenv("PW_KEEP_TEST_DIR") == nullptr)
            std::filesystem::remove_all(dir_);
    }

    // A replay of the sample title's own (tools/sample).
    static std::filesystem::path SampleReplay(const std::string& name) {
        return std::filesystem::path(PW_SOURCE_DIR) / "tools" / "sample" / name;
    }
    // A replay written for the test into its folder.
    std::filesystem::path Replay(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }

    // Runs pw32 headless on the sample title (or on the title in `title`)
    // with the replay, its shots in the test's folder; `options` go before
    // the title's own arguments (`args`, such as /start=2). What it writes
    // is added to out.txt. Answers the exit code (-1 when it did not end by
    // itself).
    int RunSample(const std::filesystem::path& replay, const std::string& options = "", const std::string& args = "",
                  const std::filesystem::path& title = PW_SAMPLE_DIR) const {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u PW_CONFIG_DIR -u PW_DATA_DIR XDG_CONFIG_HOME=" +
                                (dir_ / "config").string() + " XDG_DATA_HOME=" + (dir_ / "data").string() + " " +
                                PW_BINARY_DIR "/pw32 --headless --data " + title.string() + " --replay " +
                                replay.string() + " --shots " + dir_.string() + " " + options + " " + args + " >> " +
                                (dir_ / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The sample title with the authors' switch on ([Authors] Commands=1 in
    // its pw32.ini), whose second page shows the link to the developers'
    // commands page: a folder in the test's own of links to the sample's
    // files beside that pw32.ini.
    std::filesystem::path AuthorsTitle() const {
        const std::filesystem::path title = dir_ / "authors-title";
        std::filesystem::remove_all(title);
        std::filesystem::create_directories(title);
        for (const auto& entry : std::filesystem::directory_iterator(PW_SAMPLE_DIR))
            if (entry.path().filename() != "pw32.ini")
                std::filesystem::create_symlink(entry.path(), title / entry.path().filename());
        std::ifstream in(std::filesystem::path(PW_SAMPLE_DIR) / "pw32.ini", std::ios::binary);
        std::string ini{std::istreambuf_iterator<char>(in), {}};
        const std::size_t off = ini.find("Commands=0");
        if (off != std::string::npos) ini.replace(off, 10, "Commands=1");
        else ini += "\r\n[Authors]\r\nCommands=1\r\n";
        std::ofstream(title / "pw32.ini", std::ios::binary) << ini;
        return title;
    }
    // Puts the named user, in the tables the runs left, on `part` of trek
    // `trekNum`, whose route is `places` (faces 1..10), as a user who had
    // played that far would stand.
    ::testing::AssertionResult SetUserTrek(const std::string& name, std::int32_t trekNum, std::int32_t part,
                                           const QMCTreksTable::Route& places) const {
        const std::string folder = (dir_ / "data" / "pw32").string();
        QMCUsersTable users;
        if (users.OpenIn(folder) != 1) return ::testing::AssertionFailure() << "no users table in " << folder;
        const std::int32_t id = users.FindUserByName(name.c_str());
        QMCUserRow row;
        if (id < 0 || users.ReadUser(id, row) != 1) return ::testing::AssertionFailure() << "no user " << name;
        row.trekNum = trekNum;
        row.trekPart = part;
        if (users.WriteUser(id, row) != 1) return ::testing::AssertionFailure() << "user row not written";
        users.Close();
        QMCTreksTable treks;
        if (treks.OpenIn(folder) != 1 || treks.WriteTrek(id, trekNum, places, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) != 1)
            return ::testing::AssertionFailure() << "trek " << trekNum << " not written";
        treks.Close();
        return ::testing::AssertionSuccess();
    }
    // All that pw32 wrote so far in this test.
    std::string Out() const {
        std::ifstream in(dir_ / "out.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
};

}  // namespace pwtest
