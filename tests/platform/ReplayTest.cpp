// The screen's palette and PNG capture, and replay files on the headless backend.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/replay.h"
#include "platform/screen.h"
#include "platform/signal_shots.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

struct PngImage {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = -1;
    int depth = 0;
    std::vector<png_color> palette;
    std::vector<png_byte> pixels;
};

// Reads a PNG with libpng as it is stored (no transformations).
PngImage ReadPng(const std::string& path) {
    PngImage img;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        img.width = png_get_image_width(png, info);
        img.height = png_get_image_height(png, info);
        img.colourType = png_get_color_type(png, info);
        img.depth = png_get_bit_depth(png, info);
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) != 0) img.palette.assign(pal, pal + n);
        img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
        for (png_uint_32 y = 0; y < img.height; ++y) png_read_row(png, img.pixels.data() + y * img.width, nullptr);
        png_read_end(png, nullptr);
        img.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return img;
}

fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pw_replay_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Screen, SystemPaletteHasTheStaticColoursAtBothEnds) {
    Screen s;
    ResetSystemPalette(s);
    EXPECT_EQ(s.palette[0].peRed, 0);
    EXPECT_EQ(s.palette[7].peRed, 192);
    EXPECT_EQ(s.palette[8].peGreen, 220);
    EXPECT_EQ(s.palette[9].peBlue, 240);
    EXPECT_EQ(s.palette[246].peRed, 255);
    EXPECT_EQ(s.palette[246].peGreen, 251);
    EXPECT_EQ(s.palette[255].peRed, 255);
    EXPECT_EQ(s.palette[255].peBlue, 255);
    EXPECT_EQ(s.palette[128].peRed, 0);
    EXPECT_EQ(StaticColours().size(), 20u);
}

TEST(Screen, PngKeepsIndexesAndPalette) {
    const fs::path dir = TempDir("png");
    Screen& s = GetScreen();
    ResetSystemPalette(s);
    s.pixels.fill(0);
    s.palette[100] = PALETTEENTRY{12, 34, 56, 0};
    s.Row(5)[7] = 100;
    s.Row(479)[639] = 255;
    const std::string path = (dir / "s.png").string();
    ASSERT_TRUE(SaveScreenPng(s, path.c_str()));
    const PngImage img = ReadPng(path);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 480u);
    EXPECT_EQ(img.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(img.depth, 8);
    ASSERT_EQ(img.palette.size(), 256u);
    EXPECT_EQ(img.palette[100].green, 34);
    EXPECT_EQ(img.pixels[5 * 640 + 7], 100);
    EXPECT_EQ(img.pixels[479 * 640 + 639], 255);
    EXPECT_EQ(img.pixels[0], 0);
    // An unwritable place answers false and leaves no file.
    EXPECT_FALSE(SaveScreenPng(s, (dir / "missing" / "s.png").string().c_str()));
    EXPECT_FALSE(SaveScreenPng(s, nullptr));
    fs::remove_all(dir);
}

// Shots asked for by SIGUSR1 are taken when the program next waits: one
// for each signal, numbered, each whole under its final name and showing
// the screen as it stood then; none without a signal.
TEST(Screen, EachSignalGetsAShotOfTheScreenWhenItIsNextSaved) {
    const fs::path dir = TempDir("signal");
    Screen& s = GetScreen();
    ResetSystemPalette(s);
    s.pixels.fill(0);
    std::string error;
    ASSERT_TRUE(SaveShotsOnSignal((dir / "shots").string(), &error)) << error;
    s.Row(3)[4] = 77;
    std::raise(SIGUSR1);
    std::raise(SIGUSR1);
    EXPECT_FALSE(fs::exists(dir / "shots" / "shot-001.png"));
    SaveSignalledShots();
    s.Row(3)[4] = 78;
    std::raise(SIGUSR1);
    SaveSignalledShots();
    SaveSignalledShots();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "shots")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot-001.png", "shot-002.png", "shot-003.png"}));
    const std::vector<std::pair<const char*, int>> expected = {{"shot-001.png", 77}, {"shot-002.png", 77}, {"shot-003.png", 78}};
    for (const auto& [name, index] : expected) {
        const PngImage img = ReadPng((dir / "shots" / name).string());
        ASSERT_TRUE(img.ok) << name;
        EXPECT_EQ(img.pixels[3 * 640 + 4], index) << name;
    }
    // A folder that cannot be made is refused with the reason.
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(SaveShotsOnSignal((dir / "file" / "shots").string(), &error));
    EXPECT_NE(error.find("file"), std::string::npos) << error;
    fs::remove_all(dir);
}

struct BadLine {
    const char* text;
    const char* error;
};

TEST(ReplayParse, GoodAndBadLines) {
    std::vector<replay::Command> cmds;
    std::string error;
    ASSERT_TRUE(replay::Parse("# comment\n\nwait 100\r\nmove 1 2\nCLICK 3 4\ndblclick -5 6\nkey return\n"
                              "type Hello world\nshot a/b.png\nquit\n",
                              &cmds, &error))
        << error;
    ASSERT_EQ(cmds.size(), 8u);
    EXPECT_EQ(cmds[0].kind, replay::Command::Wait);
    EXPECT_EQ(cmds[0].a, 100);
    EXPECT_EQ(cmds[2].kind, replay::Command::Click);
    EXPECT_EQ(cmds[3].a, -5);
    EXPECT_EQ(cmds[4].vk, 0x0Du);
    EXPECT_EQ(cmds[5].text, "Hello world");
    EXPECT_EQ(cmds[6].text, "a/b.png");
    EXPECT_EQ(cmds[7].kind, replay::Command::Quit);
    EXPECT_EQ(cmds[7].line, 10);

    const BadLine bad[] = {
        {"wait\n", "line 1: wait"},
        {"wait -1\n", "line 1: wait"},
        {"wait 10x\n", "line 1: wait"},
        {"move 1\n", "line 1: move"},
        {"\nclick 1 99999\n", "line 2: click"},
        {"key\n", "line 1: key"},
        {"key NOSUCHKEY\n", "line 1: key"},
        {"shot\n", "line 1: shot"},
        {"quit now\n", "line 1: quit"},
        {"clicks 4 150 1\n", "line 1: clicks"},
        {"clicks 0 150 1 2\n", "line 1: clicks"},
        {"clicks 4 -1 1 2\n", "line 1: clicks"},
        {"jump 1 2\n", "line 1: unknown command \"jump\""},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        error.clear();
        EXPECT_FALSE(replay::Parse(b.text, &cmds, &error));
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
    }
    EXPECT_FALSE(replay::LoadFile("/nonexistent/file.replay", &cmds, &error));
}

// A small program: a main window that quits when destroyed, counts clicks
// and paints a square where it was clicked; and a timer.
int g_clicks = 0;
int g_releases = 0;
int g_timerTicks = 0;
LRESULT ProgramProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            ++g_clicks;
            const int x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            const int y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            Screen& s = GetScreen();
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) s.Row(y + dy)[x + dx] = 249;
            }
            s.Touch();
            return 0;
        }
        case WM_LBUTTONUP: ++g_releases; return 0;
        case WM_TIMER: ++g_timerTicks; return 0;
        case WM_DESTROY: PostQuitMessage(4); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

class ReplayRun : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_clicks = 0;
        g_timerTicks = 0;
        WNDCLASSA wc;
        wc.lpfnWndProc = ProgramProc;
        wc.lpszClassName = "ReplayProgram";
        ASSERT_NE(RegisterClassA(&wc), 0);
        main_ = CreateWindowExA(0, "ReplayProgram", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        replay::Stop();
        HeadlessTest::TearDown();
    }
    // The program's message loop; answers the exit code.
    int Run() {
        MSG m;
        int guard = 0;
        while (GetMessageA(&m, nullptr, 0, 0) != 0) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            if (++guard > 100000) return -1;
        }
        return static_cast<int>(m.wParam);
    }
    HWND main_ = nullptr;
};

TEST_F(ReplayRun, ClicksWaitsAndShotsThenQuit) {
    const fs::path dir = TempDir("run");
    SetTimer(main_, 1, 100, nullptr);
    std::vector<replay::Command> cmds;
    std::string error;
    ASSERT_TRUE(replay::Parse("wait 250\nclick 20 30\nshot one.png\nwait 100\nquit\nclick 1 1\n", &cmds, &error));
    replay::Options options;
    options.shotsDir = dir.string();
    replay::Start(cmds, options);
    EXPECT_EQ(Run(), 4);
    EXPECT_EQ(g_clicks, 1);  // the click after quit never ran
    EXPECT_EQ(g_timerTicks, 3);  // at 100, 200, 300 of 350 ms
    EXPECT_EQ(headless::Clock(), 350u);
    ASSERT_EQ(replay::ShotsSaved().size(), 1u);
    const PngImage img = ReadPng((dir / "one.png").string());
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.pixels[30 * 640 + 20], 249);
    EXPECT_EQ(img.palette[249].red, 255);
    EXPECT_EQ(img.pixels[0], 0);
    fs::remove_all(dir);
}

TEST_F(ReplayRun, PressAndReleaseMakeADragApart) {
    std::vector<replay::Command> cmds;
    std::string error;
    ASSERT_TRUE(replay::Parse("press 20 30\nwait 100\nmove 30 30\nrelease 40 30\nquit\n", &cmds, &error)) << error;
    EXPECT_EQ(cmds[0].kind, replay::Command::Press);
    EXPECT_EQ(cmds[3].kind, replay::Command::Release);
    std::string bad;
    EXPECT_FALSE(replay::Parse("press 1\n", &cmds, &bad));
    EXPECT_EQ(bad.rfind("line 1: press", 0), 0u) << bad;
    ASSERT_TRUE(replay::Parse("press 20 30\nwait 100\nmove 30 30\nrelease 40 30\nquit\n", &cmds, &error));
    g_clicks = 0;
    g_releases = 0;
    replay::Start(cmds, replay::Options{});
    Run();
    EXPECT_EQ(g_clicks, 1);
    EXPECT_EQ(g_releases, 1);
    // The square of the press only: the button went down once, at 20, 30.
    EXPECT_EQ(GetScreen().Row(30)[20], 249);
    EXPECT_NE(GetScreen().Row(30)[40], 249);
}

// A drag on the caption of a main window that fills the screen: the window
// stays where it is, nothing else on the screen changes, and the replay goes
// on after the release (the shot is saved, the quit ends the run).
TEST_F(ReplayRun, ADragOnTheCaptionOfAWindowFillingTheScreenMovesNothingAndTheReplayGoesOn) {
    const fs::path dir = TempDir("caption");
    DestroyWindow(main_);
    headless::PumpMessages(1000, true);  // its quit
    HWND captioned = CreateWindowExA(0, "ReplayProgram", "main", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0,
                                     0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(captioned, nullptr);
    UpdateWindow(captioned);
    headless::PumpMessages();
    const std::vector<BYTE> before(GetScreen().pixels.begin(), GetScreen().pixels.end());
    SetTimer(captioned, 1, 100, nullptr);
    std::vector<replay::Command> cmds;
    std::string error;
    ASSERT_TRUE(replay::Parse("wait 150\npress 300 10\nwait 100\nmove 310 30\nwait 100\nrelease 310 30\nwait 100\n"
                              "shot b.png\nclick 20 60\nwait 100\nquit\n",
                              &cmds, &error))
        << error;
    replay::Options options;
    options.shotsDir = dir.string();
    replay::Start(cmds, options);
    EXPECT_EQ(Run(), 4);
    EXPECT_TRUE(fs::exists(dir / "b.png"));
    EXPECT_EQ(g_clicks, 1);  // the click after the drag
    const PngImage img = ReadPng((dir / "b.png").string());
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(img.pixels.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), img.pixels.begin()));
    fs::remove_all(dir);
}

// A program that works for 400 ms on its first press (a page that takes
// its time to change), noting each press, double click and release with
// the time it was made (its message's time).
std::vector<std::pair<UINT, LONG>> g_buttons;
LRESULT WorksOnTheFirstPress(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP) {
        g_buttons.emplace_back(message, GetMessageTime());
        if (g_buttons.size() == 1) Sleep(400);
        return 0;
    }
    return ProgramProc(hwnd, message, wParam, lParam);
}

// Quick clicks are made on the clock, as a user makes them, while the
// program works too: those made during its 400 ms come with the time they
// were made, and every second press of the run is a double click. The
// next command runs after the last click.
TEST_F(ReplayRun, QuickClicksAreMadeOnTheClockWhileTheProgramWorks) {
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WorksOnTheFirstPress;
    wc.lpszClassName = "QuickClicks";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The fixture's window goes, and the quit its going posts.
    DestroyWindow(main_);
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    main_ = CreateWindowExA(0, "QuickClicks", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    headless::SetClock(1000);
    std::vector<replay::Command> cmds;
    std::string error;
    ASSERT_TRUE(replay::Parse("clicks 4 150 20 30\nshot none.png\nquit\n", &cmds, &error)) << error;
    ASSERT_EQ(cmds[0].kind, replay::Command::Clicks);
    EXPECT_EQ(cmds[0].count, 4);
    EXPECT_EQ(cmds[0].apart, 150);
    g_buttons.clear();
    replay::Options options;
    options.shotsDir = TempDir("quick").string();
    replay::Start(cmds, options);
    Run();
    const std::vector<std::pair<UINT, LONG>> made = {
        {WM_LBUTTONDOWN, 1000}, {WM_LBUTTONUP, 1000},   {WM_LBUTTONDBLCLK, 1150}, {WM_LBUTTONUP, 1150},
        {WM_LBUTTONDOWN, 1300}, {WM_LBUTTONUP, 1300}, {WM_LBUTTONDBLCLK, 1450}, {WM_LBUTTONUP, 1450}};
    EXPECT_EQ(g_buttons, made);
    // The shot was taken after the last click was made.
    ASSERT_EQ(replay::ShotsSaved().size(), 1u);
    fs::remove_all(options.shotsDir);
}

TEST_F(ReplayRun, RunningOutOfLinesClosesTheMainWindow) {
    replay::Start({}, replay::Options{});
    EXPECT_EQ(Run(), 4);
    EXPECT_FALSE(IsWindow(main_));
}

// A window that will not close: the run stalls with a clear reason.
LRESULT StubbornProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(ReplayRun, AProgramThatDoesNotQuitFails) {
    SetWindowLongA(main_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(StubbornProc));
    replay::Start({}, replay::Options{});
    EXPECT_EXIT(Run(), ::testing::ExitedWithCode(3), "did not quit");
}

// A window that never validates its paint keeps the queue from emptying.
LRESULT NeverValidates(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(ReplayRun, AProgramThatNeverWaitsFailsInsteadOfHanging) {
    SetWindowLongA(main_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NeverValidates));
    InvalidateRect(main_, nullptr, FALSE);
    headless::SetBusyLimit(1000);
    replay::Start({}, replay::Options{});
    EXPECT_EXIT(Run(), ::testing::ExitedWithCode(3), "never validated");
}

}  // namespace
