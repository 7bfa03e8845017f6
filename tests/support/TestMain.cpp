// The main of every test program above the platform layer. What the core
// asks of the layers above it answers through quiet stand-ins (no main
// frame, the right data disc) for the whole run, so that a test of one
// layer can report an error or open a data file without a program around
// it; a test that looks at those calls registers its own for its length
// (FakeCoreServices, QMCServiceScope), and the stand-ins come back after it.
//
// Each run keeps its per-user settings and user tables in folders of its
// own, made afresh and removed at the end: the user id counter and the
// toggles never carry over from an earlier run or a run beside it, and a
// test binary started by hand never touches the real user's files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/FakeCoreServices.h"

namespace {

std::filesystem::path MakeRunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp") + "/pw_test_run_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    const std::filesystem::path run(pattern);
    std::error_code ec;
    std::filesystem::create_directories(run / "config", ec);
    std::filesystem::create_directories(run / "userdata", ec);
    ::setenv("PW_CONFIG_DIR", (run / "config").c_str(), 1);
    ::setenv("PW_DATA_DIR", (run / "userdata").c_str(), 1);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path run = MakeRunFolder();
    if (run.empty()) return 1;
    int code = 0;
    {
        pwtest::FakeCoreServices core;
        code = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(run, ec);
    return code;
}
