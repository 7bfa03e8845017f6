// Input in an SDL window on a private X server (Xvfb) with no window
// manager, made by xdotool: a message box takes its keys and the clicks
// made beneath it, typing brings the letters of the desktop's layout (and
// none with Alt or Ctrl held), and a window made smaller than the screen
// still shows all of it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/support/Concat.h"
#include "tests/support/PrintTools.h"
#include "tests/support/XvfbServer.h"

using namespace plat;

namespace {

// What the window was sent: presses (with their point) and characters.
std::vector<std::string> g_heard;
bool g_hearActivation = false;  // the application's activation too
LRESULT Hear(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATEAPP && g_hearActivation) g_heard.push_back(pwtest::Concat("app ", wParam));
    if (message == WM_LBUTTONDOWN) {
        g_heard.push_back(pwtest::Concat("press ", static_cast<short>(LOWORD(lParam)), ",",
                                         static_cast<short>(HIWORD(lParam))));
        return 0;
    }
    if (message == WM_CHAR) {
        g_heard.push_back(pwtest::Concat("char ", static_cast<unsigned>(wParam)));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Looks at the window's events for a while (the backend looks a few ms apart).
void LookAWhile(int times) {
    MSG m;
    for (int i = 0; i < times; ++i) {
        Sleep(10);
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) != 0) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

bool Xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

std::string Heard() {
    std::string all;
    for (const std::string& h : g_heard) all += h + "; ";
    return all;
}

// The window of the SDL backend, 640 by 480 at scale 1, with its main
// window over the whole screen; null when none opens.
HWND OpenWindow() {
    RegisterSdlBackend();
    BackendOptions options;
    options.scale = 1;
    std::string why;
    if (StartBackend(options, &why) != BackendKind::Sdl) return nullptr;
    WNDCLASSA wc;
    wc.lpfnWndProc = Hear;
    wc.lpszClassName = "SdlHear";
    if (RegisterClassA(&wc) == 0) return nullptr;
    HWND w = CreateWindowExA(0, "SdlHear", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    if (w != nullptr) SetFocus(w);
    LookAWhile(20);
    return w;
}

const std::string kWindow = "$(xdotool search --sync --onlyvisible --pid $PPID | head -1)";

// The box, OK and Cancel, answered by a key once it shows, after a click on
// the window beneath it. Exits 0 when each key gives its button and the
// click never reaches the window.
int BoxTakesKeysAndClicksBeneath() {
    HWND w = OpenWindow();
    if (w == nullptr) return 2;
    struct Case {
        const char* key;
        int answer;
    };
    const Case cases[] = {{"Return", IDOK}, {"Escape", IDCANCEL}, {"space", IDOK}};
    int failures = 0;
    for (const Case& c : cases) {
        g_heard.clear();
        // (The helper is a child of this process: $PPID names it.)
        const std::string helper = pwtest::Concat(
            "(for i in $(seq 300); do xwininfo -root -children | grep -q '\"Answer me\"' && break; sleep 0.1; done; ",
            "sleep 0.3; xdotool mousemove --window ",
            kWindow, " 600 440 click 1; sleep 0.3; xdotool key ", c.key, ") >/dev/null 2>&1 &");
        if (std::system(helper.c_str()) != 0) return 1;
        const int answer = MessageBoxA(w, "Go on?", "Answer me", MB_OKCANCEL);
        LookAWhile(30);
        std::printf("%s: answered %d, the window heard: %s\n", c.key, answer, Heard().c_str());
        if (answer != c.answer || !g_heard.empty()) ++failures;
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

// Typing in the window: a letter, letters with accents, Enter. Exits 0
// when each comes once as its character of the code page.
int TypingBringsTheLayoutsLetters() {
    HWND w = OpenWindow();
    if (w == nullptr) return 2;
    if (!Xdotool("mousemove --window " + kWindow + " 300 300")) return 1;
    LookAWhile(10);
    // xdotool gives a letter the keyboard lacks a key of its own for the
    // time it types it: the window looks at its events meanwhile, as it
    // does when a user types. A window that a busy machine keeps from
    // looking until xdotool has taken that key back reads it as nothing,
    // which no keyboard's own key does: the letters are typed again, up to
    // three times, until they come once each.
    const std::string want = "char 97; char 235; char 233; char 223; char 13; ";
    for (int attempt = 0; attempt < 3; ++attempt) {
        g_heard.clear();
        ::unlink("typed");
        if (std::system("(xdotool type --delay 120 'a\xC3\xAB\xC3\xA9\xC3\x9F'; xdotool key --delay 120 Return; "
                        "touch typed) >/dev/null 2>&1 &") != 0) {
            return 1;
        }
        for (int i = 0; i < 1000 && ::access("typed", F_OK) != 0; ++i) LookAWhile(1);
        LookAWhile(40);
        std::printf("the window heard: %s\n", Heard().c_str());
        std::fflush(stdout);
        if (Heard() == want) return 0;
    }
    return 1;
}

// Keys typed with Alt or Ctrl held: x, Alt+Y, z, Ctrl+1, w, AltGr+E (the
// level-3 shift), the right Alt with V, Ctrl+B, Enter. Alt with a key is a
// system key and Ctrl with one gives only its control character (Ctrl+B
// gives 2, Ctrl+1 none): the text the window system gives for them is no
// character; AltGr's is. Exits 0 when the window hears x, z, w, e, 2 and
// Enter, once each.
int TypingWithAltOrCtrlGivesOnlyTheirCharacters() {
    HWND w = OpenWindow();
    if (w == nullptr) return 2;
    if (!Xdotool("mousemove --window " + kWindow + " 300 300")) return 1;
    LookAWhile(10);
    g_heard.clear();
    ::unlink("typed");
    if (std::system("(xdotool key --delay 120 x alt+y z ctrl+1 w ISO_Level3_Shift+e Alt_R+v ctrl+b Return; "
                    "touch typed) >/dev/null 2>&1 &") != 0) {
        return 1;
    }
    for (int i = 0; i < 1000 && ::access("typed", F_OK) != 0; ++i) LookAWhile(1);
    LookAWhile(40);
    std::printf("the window heard: %s\n", Heard().c_str());
    std::fflush(stdout);
    return Heard() == "char 120; char 122; char 119; char 101; char 2; char 13; " ? 0 : 1;
}

// Another program's window takes the keyboard (no window manager gives it
// back), then the window is clicked: the application is active again before
// the press reaches the window, as a window manager's click makes it, and
// the keyboard is the window's again. Exits 0 when the window hears the
// activation before the press and then the key typed.
int AClickAfterAnotherWindowTookTheKeyboardTakesItBack() {
    HWND w = OpenWindow();
    if (w == nullptr) return 2;
    g_hearActivation = true;
    if (std::system(pwtest::Concat("'", PW_X_TAKE_FOCUS, "' > focus.txt 2>&1 &").c_str()) != 0) return 1;
    const auto focused = [] {
        FILE* f = std::fopen("focus.txt", "r");
        if (f == nullptr) return false;
        char line[32] = {};
        const bool said = std::fgets(line, sizeof line, f) != nullptr && std::string(line) == "focused\n";
        std::fclose(f);
        return said;
    };
    for (int i = 0; i < 2000 && (!focused() || IsApplicationActive()); ++i) LookAWhile(1);
    std::printf("the other window %s the keyboard; the application is %s\n", focused() ? "took" : "did not take",
                IsApplicationActive() ? "active" : "inactive");
    if (IsApplicationActive()) return 1;
    g_heard.clear();
    if (!Xdotool("mousemove --window " + kWindow + " 300 300 click 1")) return 1;
    for (int i = 0; i < 1000 && g_heard.size() < 2; ++i) LookAWhile(1);
    LookAWhile(20);
    std::printf("the click: the window heard: %s; active %d, active window %s\n", Heard().c_str(),
                IsApplicationActive() ? 1 : 0, GetActiveWindow() == w ? "the window" : "another");
    const bool activated = Heard() == "app 1; press 300,300; " && IsApplicationActive() && GetActiveWindow() == w;
    g_heard.clear();
    if (!Xdotool("key a")) return 1;
    for (int i = 0; i < 500 && g_heard.empty(); ++i) LookAWhile(1);
    LookAWhile(20);
    std::printf("a key: the window heard: %s\n", Heard().c_str());
    std::fflush(stdout);
    return activated && Heard() == "char 97; " ? 0 : 1;
}

// The window made 320 by 240 by another program: a click at its top-left
// corner reaches the screen's top-left corner (the whole screen shows, at
// half size). Exits 0 when the press lands there.
int ASmallWindowShowsTheWholeScreen() {
    HWND w = OpenWindow();
    if (w == nullptr) return 2;
    if (!Xdotool("windowsize --sync " + kWindow + " 320 240")) return 1;
    LookAWhile(30);
    g_heard.clear();
    if (!Xdotool("mousemove --window " + kWindow + " 10 10 click 1")) return 1;
    LookAWhile(30);
    std::printf("the window heard: %s\n", Heard().c_str());
    std::fflush(stdout);
    return Heard() == "press 20,20; " ? 0 : 1;
}

// Runs the scenario in a child on an X server of its own; its output and
// exit code. (The window's libraries keep memory to the end of the
// process: the window lives in a child that ends without exit handlers.)
struct Outcome {
    bool skipped = false;
    std::string why;
    int code = -1;
    std::string said;
};
Outcome RunOnXvfb(int (*scenario)()) {
    Outcome o;
    headless::Reset(0);
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0) {
        o.skipped = true;
        o.why = "no xdotool or no xwininfo";
        return o;
    }
    if (!pwtest::XvfbServer::Installed()) {
        o.skipped = true;
        o.why = "no Xvfb";
        return o;
    }
    pwtest::PrintFolder logs;
    pwtest::XvfbServer server;
    if (!server.Start(1024, 768, logs.File("xvfb.log"))) {
        o.why = "Xvfb did not start";
        return o;
    }
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display != nullptr ? display : "";
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // The child works in a folder of its own, its output in a file there.
    const std::string said = logs.File("said.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        // Its own process group, so that what it started (the box's own
        // process, xdotool) goes with it.
        ::setpgid(0, 0);
        if (::chdir(logs.Path().c_str()) != 0 || std::freopen(said.c_str(), "w", stdout) == nullptr) ::_exit(1);
        // A box that never takes its key would wait for ever: the child has
        // a minute (a bound, not a delay).
        ::alarm(60);
        ::_exit(scenario());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::kill(-child, SIGKILL);
    if (FILE* f = std::fopen(said.c_str(), "r")) {
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) o.said.append(buffer, n);
        std::fclose(f);
    }
    ::unsetenv("SDL_VIDEODRIVER");
    if (savedDisplay.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    headless::Reset(0);
    if (!WIFEXITED(status)) {
        o.said += "(the child did not end by itself: a box left waiting?)";
        return o;
    }
    o.code = WEXITSTATUS(status);
    if (o.code == 2) {
        o.skipped = true;
        o.why = "no SDL window on Xvfb";
    }
    return o;
}

TEST(SdlWindowInput, WithoutAWindowManagerAMessageBoxTakesItsKeysAndTheClicksMadeBeneathIt) {
    const Outcome o = RunOnXvfb(&BoxTakesKeysAndClicksBeneath);
    if (o.skipped) GTEST_SKIP() << o.why;
    EXPECT_EQ(o.code, 0) << o.why << o.said;
}

TEST(SdlWindowInput, TypingBringsAccentedLettersOnceEach) {
    const Outcome o = RunOnXvfb(&TypingBringsTheLayoutsLetters);
    if (o.skipped) GTEST_SKIP() << o.why;
    EXPECT_EQ(o.code, 0) << o.why << o.said;
}

TEST(SdlWindowInput, TextTypedWithAltOrCtrlHeldIsNoCharacterButAltGrsIs) {
    const Outcome o = RunOnXvfb(&TypingWithAltOrCtrlGivesOnlyTheirCharacters);
    if (o.skipped) GTEST_SKIP() << o.why;
    EXPECT_EQ(o.code, 0) << o.why << o.said;
}

TEST(SdlWindowInput, AClickAfterAnotherWindowTookTheKeyboardActivatesTheProgramAndTakesTheKeyboardBack) {
    if (std::string(PW_X_TAKE_FOCUS).empty())
        GTEST_SKIP() << "the X focus tool was not built (setup.sh installs the X libraries it needs)";
    const Outcome o = RunOnXvfb(&AClickAfterAnotherWindowTookTheKeyboardTakesItBack);
    if (o.skipped) GTEST_SKIP() << o.why;
    EXPECT_EQ(o.code, 0) << o.why << o.said;
}

TEST(SdlWindowInput, AWindowMadeSmallerThanTheScreenShowsAllOfIt) {
    const Outcome o = RunOnXvfb(&ASmallWindowShowsTheWholeScreen);
    if (o.skipped) GTEST_SKIP() << o.why;
    EXPECT_EQ(o.code, 0) << o.why << o.said;
}

}  // namespace
