// A headless test fixture for the wave tests: a scratch folder for the wave
// files a test writes, and a window of the test's own class whose procedure
// sees the sound messages.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {

class WaveFolderTest : public HeadlessTest {
protected:
    // Makes the folder (named after `prefix`) and the window.
    void OpenFolderAndWindow(const char* prefix, const char* windowClass, plat::WNDPROC proc) {
        std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        plat::WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = windowClass;
        plat::RegisterClassA(&wc);
        window_ = plat::CreateWindowExA(0, windowClass, "", plat::WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::vector<char>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
    plat::HWND window_ = nullptr;
};

}  // namespace pwtest
