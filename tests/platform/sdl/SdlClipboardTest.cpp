// The clipboard in the SDL window on a private X server (Xvfb): a picture
// put on the clipboard is handed to the desktop's clipboard, and another
// program (xclip) gets it back as a PNG with the same pixels.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/gdi_types.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/shell.h"
#include "tests/support/Concat.h"
#include "tests/support/PrintTools.h"

using namespace plat;

namespace {

namespace fs = std::filesystem;

// An X server of its own on a free display number; stopped at the end.
class PrivateXServer {
public:
    ~PrivateXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // The display name, empty when no server could start.
    std::string Start() {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) return {};
        for (int n = 90 + ::getpid() % 50; n < 190; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string display = pwtest::Concat(":", n);
            pid_ = ::fork();
            if (pid_ == 0) {
                std::freopen("/dev/null", "w", stderr);
                ::execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fs::exists(socket)) return display;
            return {};
        }
        return {};
    }

private:
    pid_t pid_ = -1;
};

constexpr std::uint32_t kColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};

// A 3 x 2 picture (kColours, top row first) on the clipboard of an SDL
// window; 0 when done, 2 when no window opens, 1 on other failures.
int PutPictureOnTheDesktopClipboard() {
    RegisterSdlBackend();
    BackendOptions options;
    options.scale = 1;
    std::string why;
    if (StartBackend(options, &why) != BackendKind::Sdl) return 2;
    // Red, green, blue over white, black, yellow.
    const int stride = 4;
    const std::size_t size = 40 + 6 * 4 + stride * 2;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(block));
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = 6;
    std::memcpy(p, &h, sizeof h);
    for (int i = 0; i < 6; ++i) {
        p[40 + i * 4 + 2] = static_cast<std::uint8_t>(kColours[i] >> 16);
        p[40 + i * 4 + 1] = static_cast<std::uint8_t>(kColours[i] >> 8);
        p[40 + i * 4] = static_cast<std::uint8_t>(kColours[i]);
    }
    const std::uint8_t rows[2][3] = {{3, 4, 5}, {0, 1, 2}};  // bottom row first
    std::memcpy(p + 64, rows[0], 3);
    std::memcpy(p + 64 + stride, rows[1], 3);
    GlobalUnlock(block);
    if (OpenClipboard(nullptr) == 0) return 1;
    EmptyClipboard();
    if (SetClipboardData(CF_DIB, block) != block || CloseClipboard() == 0) return 1;
    StopBackend();
    return 0;
}

TEST(SdlClipboard, ThePictureReachesTheDesktopClipboardAsPng) {
    headless::Reset(0);
    if (::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    PrivateXServer server;
    const std::string display = server.Start();
    if (display.empty()) GTEST_SKIP() << "no Xvfb could start";
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // The window's libraries (X, D-Bus) keep memory to the end of the
    // process: the window lives in a child that ends without exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(PutPictureOnTheDesktopClipboard());
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no SDL window on Xvfb";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    pwtest::PrintFolder dir;
    ASSERT_TRUE(pwtest::RunCapture("xclip -o -selection clipboard -t image/png > '" + dir.File("clip.png") + "'", nullptr));
    ASSERT_TRUE(pwtest::RunCapture("convert '" + dir.File("clip.png") + "' -depth 8 ppm:'" + dir.File("clip.ppm") + "'", nullptr));
    pwtest::Raster r;
    ASSERT_TRUE(pwtest::ReadPpm(dir.File("clip.ppm"), &r));
    ASSERT_EQ(r.width, 3);
    ASSERT_EQ(r.height, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(r.At(x, y), kColours[y * 3 + x]) << x << "," << y;
    }
    headless::Reset(0);
}

}  // namespace
