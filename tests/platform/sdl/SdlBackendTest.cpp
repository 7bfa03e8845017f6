// The SDL backend on SDL's dummy video driver: it starts, keeps real time
// and runs a message loop with a timer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/timers.h"
#include "platform/windows.h"

using namespace plat;

namespace {

int g_ticks = 0;
LRESULT QuitOnThirdTick(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && ++g_ticks == 3) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(11);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(SdlBackend, RunsALoopOnRealTime) {
    headless::Reset(0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    RegisterSdlBackend();
    BackendOptions options;
    options.scale = 1;
    std::string why;
    if (StartBackend(options, &why) != BackendKind::Sdl) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    EXPECT_EQ(CurrentBackend(), BackendKind::Sdl);
    WNDCLASSA wc;
    wc.lpfnWndProc = QuitOnThirdTick;
    wc.lpszClassName = "SdlLoop";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "SdlLoop", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    GetScreen().Row(10)[10] = 250;
    GetScreen().Touch();
    g_ticks = 0;
    SetTimer(w, 1, 20, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) != 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(g_ticks, 3);
    StopBackend();
    EXPECT_EQ(CurrentBackend(), BackendKind::Headless);
    headless::Reset(0);
}

}  // namespace
