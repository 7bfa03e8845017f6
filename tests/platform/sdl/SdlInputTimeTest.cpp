// The time of the input in an SDL window on a private X server (Xvfb),
// clicked by xdotool: a click's message carries the moment the click was
// made, also when the program looked at its queue only later (busy with a
// page), so that the engine can tell clicks made while it was busy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/windows.h"
#include "tests/support/PrintTools.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/Concat.h"

using namespace plat;

namespace {

LONG g_pressedAt = -1;
LRESULT NotePress(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        g_pressedAt = GetMessageTime();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Looks at the window's events for a while (the backend looks a few ms apart).
void LookAWhile(int times) {
    MSG m;
    for (int i = 0; i < times; ++i) {
        Sleep(10);
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageA(&m);
    }
}

bool Xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

// In the window: the pointer goes over it and is looked at at once; then a
// click, made while nobody looks at the queue, is looked at 400 ms later.
// Exits 0 when the press's time lies between the moments before and after
// xdotool made the click, 1 when not (the times on stdout), 2 when no window
// opens.
int ClickWhileBusy() {
    RegisterSdlBackend();
    BackendOptions options;
    options.scale = 1;
    std::string why;
    if (StartBackend(options, &why) != BackendKind::Sdl) return 2;
    WNDCLASSA wc;
    wc.lpfnWndProc = NotePress;
    wc.lpszClassName = "SdlPressTime";
    if (RegisterClassA(&wc) == 0) return 1;
    HWND w = CreateWindowExA(0, "SdlPressTime", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    if (w == nullptr) return 1;
    LookAWhile(20);
    const std::string window = pwtest::Concat("$(xdotool search --sync --onlyvisible --pid ", ::getpid(), " | head -1)");
    // (The server's pointer starts at the middle of its screen, the middle of the window.)
    if (!Xdotool("mousemove --sync --window " + window + " 100 100")) return 1;
    LookAWhile(20);
    const DWORD before = GetTickCount();
    if (!Xdotool("click 1")) return 1;
    const DWORD after = GetTickCount();
    Sleep(400);
    LookAWhile(20);
    const DWORD looked = GetTickCount();
    std::printf("made between %lu and %lu, looked at by %lu, its message's time %ld\n", static_cast<unsigned long>(before),
                static_cast<unsigned long>(after), static_cast<unsigned long>(looked), static_cast<long>(g_pressedAt));
    std::fflush(stdout);
    // (The server's clock and this one may round a few milliseconds apart;
    // the program looked 400 ms later.)
    const auto at = static_cast<DWORD>(g_pressedAt);
    return g_pressedAt != -1 && at + 5 - before <= after + 10 - before ? 0 : 1;
}

TEST(SdlInputTime, OnXAClickCarriesTheTimeItWasMadeNotTheTimeItWasLookedAt) {
    headless::Reset(0);
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    if (!pwtest::XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb";
    pwtest::PrintFolder logs;
    pwtest::XvfbServer server;
    ASSERT_TRUE(server.Start(1024, 768, logs.File("xvfb.log"))) << "Xvfb did not start";
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display != nullptr ? display : "";
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // The window's libraries (X, D-Bus) keep memory to the end of the
    // process: the window lives in a child that ends without exit handlers.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::_exit(ClickWhileBusy());
    }
    ::close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::unsetenv("SDL_VIDEODRIVER");
    if (savedDisplay.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no SDL window on Xvfb";
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    headless::Reset(0);
}

}  // namespace
