// The walkthrough (tools/sample/walkthrough.replay) in a real window: pw32
// on its SDL backend under Xvfb, driven by xdotool with the replay's
// clicks, keys and typing, its waits taken as real time. Its screen, saved
// on SIGUSR1, must come to equal the headless run's before every input and
// at every shot of the replay (palette indexes and palette alike), and the
// two runs leave the same user tables and settings. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/replay.h"
#include "platform/resources.h"
#include "platform/wm.h"
#include "tests/program/ProgramShots.h"
#include "tests/program/ShotTools.h"
#include "tests/support/Concat.h"
#include "tests/support/XvfbServer.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasHelp.h"
#include "tools/lib/SamplePageData.h"

extern char** environ;

namespace pwtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using plat::replay::Command;

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A child process with its output in a log file, ended (SIGTERM, then
// SIGKILL) when this goes, so that no exit path of a test leaves it behind.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Runs `argv` with the environment changed by `env` ("NAME=value" sets,
    // "NAME" alone removes); `passFd` (when not -1) becomes its fd 3.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log,
               int passFd = -1) {
        Stop();
        status_.reset();
        std::vector<std::string> vars;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string var = *e;
            bool replaced = false;
            for (const std::string& change : env)
                replaced = replaced || var.rfind(change.substr(0, change.find('=')) + "=", 0) == 0;
            if (!replaced) vars.push_back(var);
        }
        for (const std::string& change : env)
            if (change.find('=') != std::string::npos) vars.push_back(change);
        std::vector<char*> args;
        std::vector<char*> envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
        args.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (passFd != -1) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) pid_ = -1;
        return failed == 0;
    }

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const {
        if (pid_ > 0 && !status_) ::kill(pid_, signal);
    }
    // Its exit code (-1 when a signal ended it) once it has ended, waiting
    // up to `patience`; nothing while it still runs.
    std::optional<int> Exit(Clock::duration patience = 0s) {
        const Clock::time_point end = Clock::now() + patience;
        while (pid_ > 0 && !status_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else if (Clock::now() >= end) {
                break;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return status_;
    }
    void Stop() {
        if (pid_ <= 0 || status_) return;
        ::kill(pid_, SIGTERM);
        if (!Exit(5s)) {
            ::kill(pid_, SIGKILL);
            Exit(5s);
        }
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The X key name for a virtual key the SDL backend turns back into it.
std::string KeySym(plat::UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk >= plat::VK_F1 && vk < plat::VK_F1 + 12) return "F" + std::to_string(vk - plat::VK_F1 + 1);
    if (vk >= plat::VK_NUMPAD0 && vk <= plat::VK_NUMPAD0 + 9) return "KP_" + std::to_string(vk - plat::VK_NUMPAD0);
    static const std::map<plat::UINT, std::string> names = {
        {plat::VK_BACK, "BackSpace"},      {plat::VK_TAB, "Tab"},           {plat::VK_RETURN, "Return"},
        {plat::VK_SHIFT, "Shift_L"},       {plat::VK_CONTROL, "Control_L"}, {plat::VK_MENU, "Alt_L"},
        {plat::VK_PAUSE, "Pause"},         {plat::VK_CAPITAL, "Caps_Lock"}, {plat::VK_ESCAPE, "Escape"},
        {plat::VK_SPACE, "space"},         {plat::VK_PRIOR, "Prior"},       {plat::VK_NEXT, "Next"},
        {plat::VK_END, "End"},             {plat::VK_HOME, "Home"},         {plat::VK_LEFT, "Left"},
        {plat::VK_UP, "Up"},               {plat::VK_RIGHT, "Right"},       {plat::VK_DOWN, "Down"},
        {plat::VK_INSERT, "Insert"},       {plat::VK_DELETE, "Delete"},     {plat::VK_MULTIPLY, "KP_Multiply"},
        {plat::VK_ADD, "KP_Add"},          {plat::VK_SUBTRACT, "KP_Subtract"}, {plat::VK_DECIMAL, "KP_Decimal"},
        {plat::VK_DIVIDE, "KP_Divide"},    {plat::VK_OEM_1, "semicolon"},   {plat::VK_OEM_PLUS, "equal"},
        {plat::VK_OEM_COMMA, "comma"},     {plat::VK_OEM_MINUS, "minus"},   {plat::VK_OEM_PERIOD, "period"},
        {plat::VK_OEM_2, "slash"},         {plat::VK_OEM_3, "grave"},       {plat::VK_OEM_4, "bracketleft"},
        {plat::VK_OEM_5, "backslash"},     {plat::VK_OEM_6, "bracketright"}, {plat::VK_OEM_7, "apostrophe"},
    };
    const auto it = names.find(vk);
    return it == names.end() ? std::string() : it->second;
}

bool IsInput(const Command& c) {
    switch (c.kind) {
        case Command::Move:
        case Command::Click:
        case Command::DoubleClick:
        case Command::Clicks:
        case Command::Press:
        case Command::Release:
        case Command::Key:
        case Command::Type:
        case Command::MenuCommand:
            return true;
        default:
            return false;
    }
}

// The screen the headless run saved before the input on line `line`.
std::string StepShot(int line) { return "before-line-" + std::to_string(line) + ".png"; }

struct Box {
    int left, top, right, bottom;  // screen pixels, right and bottom outside
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool SameIn(const Picture& a, const Picture& b) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    }
};

// The certificate dates itself with the calendar: a window run shows the
// real day, a headless one its fixed day (4 May 2026). Where the headless
// shot shows the certificate's title and name as walk-certificate.png
// does, its date box may differ.
constexpr const char* kCertificate = "walk-certificate.png";
constexpr Box kCertificateTitle{130, 130, 510, 280};
constexpr Box kCertificateDate{221, 290, 459, 314};

// How two shots differ, "" when they are the same; `certificate` (when
// not empty) is the headless certificate, whose date box may differ.
std::string Difference(const Picture& got, const Picture& want, const Picture& certificate) {
    if (got.width != want.width || got.height != want.height || got.indexes.empty())
        return "a " + std::to_string(got.width) + "x" + std::to_string(got.height) + " shot";
    const bool dated = certificate.width == want.width && certificate.height == want.height &&
                       kCertificateTitle.SameIn(want, certificate);
    std::size_t pixels = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            pixels += got.At(x, y) != want.At(x, y) && !(dated && kCertificateDate.Holds(x, y)) ? 1 : 0;
    std::size_t colours = 0;
    for (std::size_t i = 0; i < got.palette.size(); ++i) colours += got.palette[i] != want.palette[i] ? 1 : 0;
    if (pixels == 0 && colours == 0) return "";
    return std::to_string(pixels) + " pixels and " + std::to_string(colours) + " palette entries differ";
}

// The X screen's pixels, 24-bit RGB, taken with ImageMagick's import.
struct RootPicture {
    int width = 0, height = 0;
    std::string rgb;
    std::uint32_t At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8) |
               static_cast<unsigned char>(rgb[i + 2]);
    }
};

// Both runs draw their random numbers (the new user's photo, the treks,
// the quiz) from the seed the replay was recorded on rather than from
// their clocks, one virtual, one real, so both win the quiz.
constexpr const char* kSeed = kWalkthroughSeed;
constexpr const char* kPw32 = PW_BINARY_DIR "/pw32";

class XvfbWalkthrough : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed (setup.sh installs it)";
        dir_ = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_xvfb");
        fs::remove_all(dir_);
        for (const char* sub : {"headless/data", "headless/config", "headless/shots", "window/data", "window/config",
                                "window/shots"})
            fs::create_directories(dir_ / sub);
    }
    void TearDown() override {
        pw32_.Stop();
        xvfb_.Stop();
        if (!HasFailure() && std::getenv("PW_KEEP_TEST_DIR") == nullptr) fs::remove_all(dir_);
    }

    // The environment of a pw32 run with the user folders of `run`.
    std::vector<std::string> UserEnv(const std::string& run) const {
        return {"PW_DATA_DIR=" + (dir_ / run / "data").string(), "PW_CONFIG_DIR=" + (dir_ / run / "config").string()};
    }

    // Starts Xvfb on a display number it finds free, its screen `width` by
    // `height`; false when it does not come up.
    bool StartXvfb(int width = 1600, int height = 1200) {
        screenWidth_ = width;
        screenHeight_ = height;
        if (!xvfb_.Start(width, height, (dir_ / "xvfb.log").string())) return false;
        display_ = xvfb_.Display();
        return true;
    }

    // xdotool on the display, given up after `seconds`; what it printed.
    std::string Xdotool(const std::string& args, int seconds = 20) const {
        return Output("DISPLAY=" + display_ + " timeout " + std::to_string(seconds) + " xdotool " + args + " 2>&1");
    }

    // The id of `pid`'s visible window, waited for up to 90 s: the first
    // line of xdotool's answer that is all digits (it may print a warning
    // first, or a line per window); empty when none comes.
    std::string WindowOf(pid_t pid) const {
        std::istringstream lines(Xdotool("search --sync --onlyvisible --pid " + std::to_string(pid), 90));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
        return "";
    }

    // An X window's place and size as xdotool gives them (X, Y, WIDTH, HEIGHT).
    std::map<std::string, int> Geometry(const std::string& window) const {
        std::map<std::string, int> g;
        std::istringstream in(Xdotool("getwindowgeometry --shell " + window));
        for (std::string line; std::getline(in, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return g;
    }

    // The window run's next shot, taken on a signal; empty when none comes.
    Picture Shot(fs::path* path) {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%03d.png", ++shots_);
        *path = dir_ / "window" / "shots" / name;
        pw32_.Signal(SIGUSR1);
        const Clock::time_point end = Clock::now() + 20s;
        while (!fs::exists(*path) && Clock::now() < end && !pw32_.Exit()) std::this_thread::sleep_for(10ms);
        return ReadShot(*path);
    }

    // Takes shots of the window run until one equals the headless run's
    // `name`, for up to `patience`. Answers how the last one differed, ""
    // when one was equal.
    std::string AwaitScreen(const std::string& name, Clock::duration patience) {
        const Picture want = ReadShot(dir_ / "headless" / "shots" / name);
        if (want.indexes.empty()) return "the headless run left no " + name;
        const Picture certificate = ReadShot(dir_ / "headless" / "shots" / kCertificate);
        const Clock::time_point end = Clock::now() + patience;
        fs::path path;
        std::string why;
        fs::path previous;
        while (true) {
            const Picture got = Shot(&path);
            why = Difference(got, want, certificate);
            // Only the last shot of a wait is kept, to be looked at.
            if (!previous.empty()) fs::remove(previous);
            previous = path;
            if (why.empty()) {
                fs::rename(path, dir_ / "window" / "shots" / name);
                return "";
            }
            if (got.indexes.empty() || Clock::now() >= end) break;
            std::this_thread::sleep_for(50ms);
        }
        return why + " (" + path.filename().string() + ")";
    }

    // A message box on screen: its window's place and size, and the screen.
    struct Shown {
        Box box{};
        RootPicture screen;
    };
    // The box of the program (captioned with the title's name) shown whose
    // place or size is not `notThis`'s (X hands a closed box's window id on
    // to the next); nothing when none shows.
    std::optional<Shown> AwaitBox(const Box& notThis, Clock::duration within = 60s) {
        const Clock::time_point end = Clock::now() + within;
        while (Clock::now() < end && !pw32_.Exit()) {
            // The box sets its caption where --name does not look: every
            // shown window, by the name it gives.
            std::istringstream ids(Xdotool("search --onlyvisible --class ''"));
            for (std::string id; ids >> id;) {
                if (Xdotool("getwindowname " + id) != "PW32 World Atlas\n") continue;
                std::map<std::string, int> g = Geometry(id);
                if (g["WIDTH"] <= 0 || g["HEIGHT"] <= 0) continue;
                if (g["X"] == notThis.left && g["Y"] == notThis.top && g["X"] + g["WIDTH"] == notThis.right &&
                    g["Y"] + g["HEIGHT"] == notThis.bottom)
                    continue;
                // The box draws itself once mapped: give it that moment.
                std::this_thread::sleep_for(500ms);
                Shown s;
                s.box = Box{g["X"], g["Y"], g["X"] + g["WIDTH"], g["Y"] + g["HEIGHT"]};
                s.screen = Screen("screen-" + id);
                if (s.screen.rgb.empty()) return std::nullopt;
                return s;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // The X screen as it is now (its pixels empty when it cannot be taken),
    // kept as NAME.rgb in the test's folder.
    RootPicture Screen(const std::string& name) const {
        const fs::path raw = dir_ / (name + ".rgb");
        Output("DISPLAY=" + display_ + " import -window root -depth 8 rgb:'" + raw.string() + "' 2>&1");
        RootPicture screen;
        screen.rgb = ReadText(raw);
        screen.width = screenWidth_;
        screen.height = screenHeight_;
        if (screen.rgb.size() != static_cast<std::size_t>(screenWidth_) * screenHeight_ * 3u) screen.rgb.clear();
        return screen;
    }

    // Shots of the window run until two in a row are alike (the program
    // waits for input and nothing on its screen moves), for up to a minute;
    // false when none come alike.
    bool AwaitStill() {
        fs::path path;
        Picture last = Shot(&path);
        const Clock::time_point end = Clock::now() + 60s;
        while (!last.indexes.empty() && Clock::now() < end) {
            std::this_thread::sleep_for(300ms);
            fs::remove(path);
            const Picture next = Shot(&path);
            if (next.indexes == last.indexes && next.palette == last.palette) return true;
            last = next;
        }
        return false;
    }

    // pw32 on the sample at scale 1 in a window of the display started
    // already, with the environment `env` (the window run's when empty),
    // waited for until its start page waits for input; the window's id,
    // empty when it does not come.
    // The rows of a shot that tell the demo's pages apart (the page's
    // heading: the start page's ball moves below it); empty for no shot.
    static std::vector<std::uint8_t> Heading(const Picture& p) {
        const std::size_t row = static_cast<std::size_t>(p.width);
        return p.indexes.size() < 130 * row ? std::vector<std::uint8_t>()
                                            : std::vector<std::uint8_t>(p.indexes.begin() + 30 * row,
                                                                        p.indexes.begin() + 130 * row);
    }

    // Shots of the window run until its heading is the start page's, as a
    // headless run shows it, for up to a minute: not the splash before it,
    // which a busy machine keeps up for seconds. The last shot in `shown`.
    bool AwaitStartPage(Picture* shown) {
        const fs::path shots = dir_ / "start-page";
        if (!fs::exists(shots / "start.png")) {
            std::ofstream(dir_ / "start.replay") << "shot start.png\nquit\n";
            Child run;
            std::vector<std::string> env = UserEnv("start-page");
            env.insert(env.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
            if (!run.Start({kPw32, "--headless", "--data", PW_SAMPLE_DIR, "--replay", (dir_ / "start.replay").string(),
                            "--shots", shots.string()},
                           env, dir_ / "start-page.log") ||
                run.Exit(120s) != std::optional<int>(0))
                return false;
        }
        const std::vector<std::uint8_t> want = Heading(ReadShot(shots / "start.png"));
        if (want.empty()) return false;
        fs::path path;
        *shown = Shot(&path);
        for (const Clock::time_point end = Clock::now() + 60s;
             Heading(*shown) != want && shown->width > 0 && Clock::now() < end;) {
            std::this_thread::sleep_for(300ms);
            *shown = Shot(&path);
        }
        return Heading(*shown) == want;
    }

    std::string StartAtTheStartPage(const std::vector<std::string>& env = {}, const std::vector<std::string>& more = {}) {
        const fs::path log = dir_ / "window" / "pw32.log";
        std::vector<std::string> argv{kPw32, "--scale", "1", "--data", PW_SAMPLE_DIR, "--shots",
                                      (dir_ / "window" / "shots").string()};
        argv.insert(argv.end(), more.begin(), more.end());
        if (!pw32_.Start(argv, env.empty() ? WindowEnv("window") : env, log)) return "";
        const std::string window = WindowOf(pw32_.Pid());
        Picture start;
        return !window.empty() && AwaitStartPage(&start) && AwaitStill() ? window : "";
    }

    // The cursor the X server shows, as the tests' tool prints it.
    std::string XCursor() const {
        return Output("DISPLAY=" + display_ + " ASAN_OPTIONS=detect_leaks=0 '" + std::string(PW_X_CURSOR_IMAGE) + "' 2>&1");
    }
    // Reads the X server's cursor until it is `want` (as the tool prints
    // it), for up to 10 s; what it last was.
    std::string AwaitCursor(const std::string& want) const {
        const Clock::time_point end = Clock::now() + 10s;
        std::string shown = XCursor();
        while (shown != want && Clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            shown = XCursor();
        }
        return shown;
    }

    // The environment of a window run with the user folders of `run`.
    std::vector<std::string> WindowEnv(const std::string& run) const {
        std::vector<std::string> env = UserEnv(run);
        env.insert(env.end(), {"DISPLAY=" + display_, "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"});
        // No leak check: the desktop bus library SDL opens keeps its state to the end.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr && *asan != 0 ? std::string(asan) + ":" : "") +
                      "detect_leaks=0");
        return env;
    }

    fs::path dir_;
    XvfbServer xvfb_;
    Child pw32_;
    std::string display_;
    int screenWidth_ = 1600;
    int screenHeight_ = 1200;
    int shots_ = 0;
};

TEST_F(XvfbWalkthrough, TheWindowShowsTheHeadlessScreensAndKeepsTheSameTables) {
    // The replay, with a shot before every input for the headless run.
    const fs::path replay = fs::path(PW_SOURCE_DIR) / "tools" / "sample" / "walkthrough.replay";
    std::vector<Command> commands;
    std::string error;
    ASSERT_TRUE(plat::replay::LoadFile(replay.string(), &commands, &error)) << error;
    std::vector<std::string> lines;
    {
        std::istringstream in(ReadText(replay));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::ostringstream stepped;
    std::size_t next = 0;
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
        for (; next < commands.size() && commands[next].line == n; ++next)
            if (IsInput(commands[next])) stepped << "shot " << StepShot(n) << "\n";
        stepped << lines[static_cast<std::size_t>(n) - 1] << "\n";
    }
    {
        std::ofstream(dir_ / "stepped.replay") << stepped.str();
    }
    Child run;
    std::vector<std::string> headlessEnv = UserEnv("headless");
    headlessEnv.insert(headlessEnv.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(run.Start({kPw32, "--headless", "--seed", kSeed, "--data", PW_SAMPLE_DIR, "--replay",
                           (dir_ / "stepped.replay").string(), "--shots", (dir_ / "headless" / "shots").string()},
                          headlessEnv, dir_ / "headless" / "pw32.log"));
    EXPECT_EQ(run.Exit(240s), std::optional<int>(0)) << ReadText(dir_ / "headless" / "pw32.log");
    ASSERT_FALSE(HasFailure());

    // pw32 in its window, at twice the size, on a display of its own.
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    Xdotool("mousemove 0 0");
    // A display that answers: run.sh opens the window on it.
    EXPECT_EQ(std::system(("DISPLAY=" + display_ + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                           std::string(kPw32) + " --check-display").c_str()),
              0);
    std::vector<std::string> env = UserEnv("window");
    env.push_back("DISPLAY=" + display_);
    env.push_back("WAYLAND_DISPLAY");
    env.push_back("SDL_AUDIODRIVER=dummy");
    // No leak check for this run: the desktop bus library SDL opens keeps
    // its state to the end, with allocations whose stacks cannot be read
    // (the headless runs of the other tests check the engine's own).
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr && *asan != 0 ? std::string(asan) + ":" : "") +
                  "detect_leaks=0");
    const fs::path log = dir_ / "window" / "pw32.log";
    // The replay's prints go to a folder of the test's (not the user's
    // documents folder, whose prints a box would name).
    ASSERT_TRUE(pw32_.Start({kPw32, "--seed", kSeed, "--data", PW_SAMPLE_DIR, "--scale", "2", "--shots",
                             (dir_ / "window" / "shots").string(), "--print-dir", (dir_ / "window" / "prints").string()},
                            env, log));
    const std::string window = WindowOf(pw32_.Pid());
    ASSERT_FALSE(window.empty()) << ReadText(log);
    Xdotool("windowfocus --sync " + window);
    std::map<std::string, int> geometry = Geometry(window);
    const int scale = geometry["WIDTH"] / 640;
    ASSERT_EQ(scale, 2) << "the window is " << geometry["WIDTH"] << "x" << geometry["HEIGHT"];
    ASSERT_EQ(geometry["HEIGHT"], 480 * scale);
    // A replay point, in the middle of its pixel on the window.
    auto at = [&](const Command& c) {
        return std::to_string(c.a * scale + scale / 2) + " " + std::to_string(c.b * scale + scale / 2);
    };

    for (const Command& c : commands) {
        const std::string where = "line " + std::to_string(c.line) + " of the replay";
        if (IsInput(c)) {
            const std::string why = AwaitScreen(StepShot(c.line), 60s);
            ASSERT_EQ(why, "") << "before " << where << "\n" << ReadText(log);
        }
        switch (c.kind) {
            case Command::Wait:
                std::this_thread::sleep_for(std::chrono::milliseconds(c.a));
                break;
            case Command::Move:
            case Command::Click:
            case Command::DoubleClick:
            case Command::Clicks:
            case Command::Press:
            case Command::Release: {
                // The pointer goes to the point first, as the headless run's does.
                static const std::map<Command::Kind, std::string> buttons = {
                    {Command::Move, ""},
                    {Command::Click, " click 1"},
                    {Command::DoubleClick, " click --repeat 2 --delay 80 1"},
                    {Command::Press, " mousedown 1"},
                    {Command::Release, " mouseup 1"},
                };
                const std::string run = Concat(" click --repeat ", c.count, " --delay ", c.apart, " 1");
                Xdotool("mousemove --window " + window + " " + at(c) + (c.kind == Command::Clicks ? run : buttons.at(c.kind)));
                break;
            }
            case Command::Key: {
                const std::string key = KeySym(c.vk);
                ASSERT_FALSE(key.empty()) << "the key " << c.text << " on " << where << " has no X name here";
                Xdotool("key --delay 40 " + key);
                break;
            }
            case Command::Type:
                Xdotool("type --delay 40 -- " + Quoted(c.text));
                break;
            case Command::Shot: {
                // A movie in mid-play shows whichever frame the window's real
                // clock has reached when the shot is taken: not compared.
                if (c.text == "walk-movie-playing.png") break;
                const std::string why = AwaitScreen(c.text, 60s);
                EXPECT_EQ(why, "") << c.text << " on " << where;
                break;
            }
            case Command::MenuCommand:
                FAIL() << "the menu command on " << where << " cannot be given through the window";
            case Command::Clip:
            case Command::Quit:
                break;
        }
        if (c.kind == Command::Quit) break;
    }
    // SIGTERM closes the program as the replay's end does, and it ends
    // with the shell's code for the signal.
    pw32_.Signal(SIGTERM);
    const std::optional<int> code = pw32_.Exit(30s);
    ASSERT_TRUE(code.has_value()) << "pw32 did not end once its window was closed\n" << ReadText(log);
    EXPECT_EQ(*code, 128 + SIGTERM) << ReadText(log);

    // The same tables and settings as the headless run's.
    for (const char* table : {"users.dbf", "stickers.dbf", "treks.dbf"})
        EXPECT_EQ(ReadText(dir_ / "window" / "data" / table), ReadText(dir_ / "headless" / "data" / table)) << table;
    EXPECT_EQ(ReadText(dir_ / "window" / "config" / "pw32.ini"), ReadText(dir_ / "headless" / "config" / "pw32.ini"));
}

// Two message boxes in a row in a window with no window manager: once the
// first is answered, the window under it is drawn again before the second
// opens, so that no text of the first is left around the second.
TEST_F(XvfbWalkthrough, ASecondMessageBoxOpensOverTheWindowNotOverTheFirstBox) {
    if (!Installed("import")) GTEST_SKIP() << "ImageMagick's import is not installed (setup.sh installs it)";
    // The sample title without its first page's picture: 1001 (Abort, Retry, Ignore), then, on Ignore,
    // 1063 (OK), as the first page cannot open.
    const fs::path title = dir_ / "title";
    fs::create_directories(title / "cd" / "DATA");
    for (const auto& e : fs::directory_iterator(PW_SAMPLE_DIR))
        if (e.path().filename() != "cd") fs::create_symlink(e.path(), title / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(PW_SAMPLE_DIR) / "cd" / "DATA"))
        if (e.path().filename() != "page1.dib") fs::create_symlink(e.path(), title / "cd" / "DATA" / e.path().filename());
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const fs::path log = dir_ / "window" / "pw32.log";
    ASSERT_TRUE(pw32_.Start({kPw32, "--data", title.string()}, WindowEnv("window"), log));

    const std::optional<Shown> first = AwaitBox(Box{});
    ASSERT_TRUE(first.has_value()) << ReadText(log);
    // Ignore is the rightmost button: the last pixel, from the right, of
    // the buttons' row that is not the box's own colour.
    const Box& b1 = first->box;
    const std::uint32_t boxColour = first->screen.At(b1.left + 2, b1.top + 2);
    const int row = b1.bottom - 40;
    int edge = b1.right - 3;
    while (edge > b1.left && first->screen.At(edge, row) == boxColour) --edge;
    ASSERT_GT(edge, b1.left + 40);
    Xdotool("mousemove " + std::to_string(edge - 15) + " " + std::to_string(row) + " click 1");
    const std::optional<Shown> second = AwaitBox(first->box);
    ASSERT_TRUE(second.has_value()) << ReadText(log);
    // Where the first box was and the second is not, nothing of the box is left.
    std::size_t left = 0;
    for (int y = b1.top; y < b1.bottom; ++y)
        for (int x = b1.left; x < b1.right; ++x)
            if (!second->box.Holds(x, y) && second->screen.At(x, y) == boxColour) ++left;
    EXPECT_EQ(left, 0u) << "pixels of the first box left beside the second";
    // Its one button, OK, in the middle of the buttons' row.
    const Box& b2 = second->box;
    Xdotool("mousemove " + std::to_string((b2.left + b2.right) / 2) + " " + std::to_string(b2.bottom - 40) + " click 1");
    EXPECT_TRUE(pw32_.Exit(30s).has_value()) << ReadText(log);
}

// A copy of the sample title with its own settings file; `pageData` (when
// given) writes its page data.
fs::path TitleCopy(const fs::path& dir, const std::string& ini,
                   const std::function<void(const fs::path&)>& pageData = nullptr) {
    fs::remove_all(dir);
    fs::copy(PW_SAMPLE_DIR, dir, fs::copy_options::recursive);
    std::ofstream(dir / "pw32.ini", std::ios::binary) << ini;
    if (pageData) pageData(dir / "pw32.png");
    return dir;
}

constexpr const char* kGoodIni = "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,QMVRPLW,cd\r\n";

// Whether every dBase table in `folder` holds the records its header counts.
std::string TornTables(const fs::path& folder) {
    std::string torn;
    if (!fs::exists(folder)) return torn;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".dbf") continue;
        const std::string bytes = ReadText(e.path());
        auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
        if (bytes.size() < 32) {
            torn += e.path().filename().string() + " ";
            continue;
        }
        const std::uint32_t records = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
        const std::uint32_t header = at(8) | at(9) << 8;
        const std::uint32_t length = at(10) | at(11) << 8;
        if (bytes.size() < header + static_cast<std::size_t>(records) * length) torn += e.path().filename().string() + " ";
    }
    return torn;
}

// INT and TERM end the program in a window at any time: at its start page,
// while a dialog of its own is open (the wrong-disc dialog at the start, the
// about box of the system menu), and while a message box (a window of the
// window system's own) is up, the start-up failure's too; it closes as
// closing its window does, at once (a dialog ends as cancelled, written on
// standard error), ends with the shell's code for the signal, leaves no box
// behind and its user tables whole.
TEST_F(XvfbWalkthrough, IntAndTermEndTheProgramInAWindowAtAnyTime) {
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const std::string wrongDisc = "[Directory]\r\nData=D:\\DATA\r\n[Drives]\r\nD=cdrom,MYTITLE,cd\r\n";
    const struct {
        const char* name;
        int signal;
        std::string ini;
        std::function<void(const fs::path&)> pageData;  // changes the title's page data
        bool box;    // the program waits in a message box
        bool about;  // the system menu's about box is opened first
        const char* said;  // on standard error
    } cases[] = {
        {"start-page", SIGTERM, kGoodIni, nullptr, false, false, ""},
        {"dialog", SIGINT, wrongDisc, nullptr, false, false,
         "pw32: dialog #1106 ended with 2: \"PW32 World Atlas\": The application was unable to find the correct CD."},
        {"about", SIGTERM, kGoodIni, nullptr, false, true,
         "pw32: dialog #3011 ended with 2: \"PW32 World Atlas\": PW32 World Atlas"},
        {"message-box", SIGTERM, kGoodIni, [](const fs::path& file) { fs::remove(file); }, true, false,
         "[answered "},
        {"failure-box", SIGTERM, kGoodIni, [](const fs::path& file) { fs::resize_file(file, 4000); }, true, false,
         "will now terminate. [answered "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path title = TitleCopy(dir_ / (std::string("title-") + c.name), c.ini, c.pageData);
        const std::string run = std::string("signal-") + c.name;
        for (const char* sub : {"data", "config", "shots"}) fs::create_directories(dir_ / run / sub);
        const fs::path log = dir_ / run / "pw32.log";
        Child& pw32 = pw32_;
        ASSERT_TRUE(pw32.Start({kPw32, "--data", title.string(), "--scale", "1", "--shots", (dir_ / run / "shots").string()},
                               WindowEnv(run), log));
        const std::string window = WindowOf(pw32.Pid());
        ASSERT_FALSE(window.empty()) << ReadText(log);
        // A shot is saved once the program waits for input (in the dialog's
        // own loop when one is open).
        int shots = 0;
        auto awaitWaiting = [&] {
            pw32.Signal(SIGUSR1);
            char name[32];
            std::snprintf(name, sizeof name, "shot-%03d.png", ++shots);
            const Clock::time_point end = Clock::now() + 60s;
            while (!fs::exists(dir_ / run / "shots" / name) && Clock::now() < end && !pw32.Exit())
                std::this_thread::sleep_for(20ms);
            return fs::exists(dir_ / run / "shots" / name);
        };
        if (c.box) {
            ASSERT_TRUE(AwaitBox(Box{}).has_value()) << ReadText(log);
        } else {
            ASSERT_TRUE(awaitWaiting()) << ReadText(log);
        }
        if (c.about) {
            // The system-menu box, then "About ..." (the menu's last item).
            Xdotool("mousemove --window " + window + " 8 10 click 1");
            Xdotool("mousemove --window " + window + " 40 127 click 1");
            ASSERT_TRUE(awaitWaiting()) << ReadText(log);
        }
        pw32.Signal(c.signal);
        const std::optional<int> code = pw32.Exit(30s);
        ASSERT_TRUE(code.has_value()) << "pw32 did not end on the signal\n" << ReadText(log);
        EXPECT_EQ(*code, 128 + c.signal) << ReadText(log);
        EXPECT_NE(ReadText(log).find(c.said), std::string::npos) << ReadText(log);
        EXPECT_EQ(Xdotool("search --onlyvisible --name 'PW32 World Atlas'"), "") << "a window is left";
        EXPECT_EQ(TornTables(dir_ / run / "data"), "");
    }
}

// A start-up box with a long reason, in a window on a screen 1024 pixels
// wide: its lines are broken to fit the screen, so that the whole box is
// on it, and its text is on standard error as well.
TEST_F(XvfbWalkthrough, ALongStartUpBoxFitsTheScreenAndIsOnStandardError) {
    if (!Installed("import")) GTEST_SKIP() << "ImageMagick's import is not installed (setup.sh installs it)";
    ASSERT_TRUE(StartXvfb(1024, 768)) << ReadText(dir_ / "xvfb.log");
    const struct {
        const char* name;
        std::function<void(const fs::path&)> pageData;
        const char* said;
    } cases[] = {
        {"cut-short", [](const fs::path& file) { fs::resize_file(file, 4000); }, "template block ends at byte "},
        {"no-title-state",
         [](const fs::path& file) {
             pwtools::PageDataWriter writer;
             pwtools::BuildSamplePageData(writer);
             writer.appState = nullptr;
             writer.Write(file.string());
         },
         "no title-state block after the global handlers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path title = TitleCopy(dir_ / (std::string("title-") + c.name), kGoodIni, c.pageData);
        const fs::path log = dir_ / "window" / (std::string(c.name) + ".log");
        ASSERT_TRUE(pw32_.Start({kPw32, "--data", title.string()}, WindowEnv("window"), log));
        const std::optional<Shown> shown = AwaitBox(Box{});
        ASSERT_TRUE(shown.has_value()) << ReadText(log);
        const Box& b = shown->box;
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right, 1024) << "the box is " << b.right - b.left << " pixels wide";
        // Its one button, OK, in the middle of the buttons' row.
        Xdotool("mousemove " + std::to_string((b.left + b.right) / 2) + " " + std::to_string(b.bottom - 40) + " click 1");
        const std::optional<int> code = pw32_.Exit(30s);
        EXPECT_EQ(code, std::optional<int>(1)) << ReadText(log);
        const std::string said = ReadText(log);
        EXPECT_NE(said.find("pw32: message box \"PW32 World Atlas\": [1134]: Unable to open " +
                            (title / "pw32.png").string() + ", which is damaged: " + c.said),
                  std::string::npos)
            << said;
        pw32_.Stop();
    }
}

// A box shown over the program's window on a wide screen is no wider than
// the window: message 1043 (the animation page's BROKEN) breaks its line
// to the window's width, not the screen's.
TEST_F(XvfbWalkthrough, ABoxOverTheWindowIsNoWiderThanTheWindow) {
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const fs::path log = dir_ / "window" / "pw32.log";
    ASSERT_TRUE(
        pw32_.Start({kPw32, "--scale", "1", "--data", PW_SAMPLE_DIR, "--shots", (dir_ / "window" / "shots").string()},
                    WindowEnv("window"), log));
    const std::string window = WindowOf(pw32_.Pid());
    ASSERT_FALSE(window.empty()) << ReadText(log);
    std::map<std::string, int> g = Geometry(window);
    ASSERT_EQ(g["WIDTH"], 640);
    // The start page's ANIMATION link once the program waits for input;
    // BROKEN once the page's own animation has played.
    // A click the program takes while busy is let go (a late click):
    // ANIMATION is clicked again until the page changes, and BROKEN, once
    // the screen has stayed the same for a second, until the box shows.
    // (The page's heading tells the pages apart: the start page's ball
    // moves below it.)
    fs::path shot;
    Picture start;
    ASSERT_TRUE(AwaitStartPage(&start)) << "the start page did not show. " << ReadText(log);
    Picture last = start;
    for (const Clock::time_point end = Clock::now() + 60s; Heading(last) == Heading(start) && Clock::now() < end;) {
        Xdotool("mousemove --window " + window + " 470 470 click 1");
        for (int i = 0; i < 10 && Heading(last) == Heading(start); ++i) {
            std::this_thread::sleep_for(500ms);
            last = Shot(&shot);
        }
    }
    ASSERT_NE(Heading(last), Heading(start)) << "ANIMATION took no click. " << ReadText(log);
    for (int alike = 0; alike < 2;) {
        std::this_thread::sleep_for(500ms);
        Picture now = Shot(&shot);
        ASSERT_GT(now.width, 0) << ReadText(log);
        alike = now.indexes == last.indexes ? alike + 1 : 0;
        last = std::move(now);
    }
    std::optional<Shown> shown;
    for (const Clock::time_point end = Clock::now() + 60s; !shown && Clock::now() < end && !pw32_.Exit();) {
        Xdotool("mousemove --window " + window + " 372 340 click 1");
        shown = AwaitBox(Box{g["X"], g["Y"], g["X"] + g["WIDTH"], g["Y"] + g["HEIGHT"]}, 10s);
    }
    ASSERT_TRUE(shown.has_value()) << ReadText(log);
    const Box& b = shown->box;
    EXPECT_GE(b.left, g["X"]) << "the box is " << b.right - b.left << " pixels wide";
    EXPECT_LE(b.right, g["X"] + g["WIDTH"]) << "the box is " << b.right - b.left << " pixels wide";
    pw32_.Signal(SIGTERM);
    EXPECT_TRUE(pw32_.Exit(30s).has_value()) << ReadText(log);
    EXPECT_NE(ReadText(log).find("[1043]"), std::string::npos) << ReadText(log);
}


// A cursor of the program's as the tests' tool prints it, shown at scale 1.
std::string AsShown(const plat::CursorImage& cursor) {
    std::string out = Concat(cursor.width, " ", cursor.height, " ", cursor.hotX, " ", cursor.hotY, "\n");
    for (int y = 0; y < cursor.height; ++y) {
        for (int x = 0; x < cursor.width; ++x)
            out += ".#o"[cursor.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(cursor.width) +
                                       static_cast<std::size_t>(x)]];
        out += '\n';
    }
    return out;
}

std::string ShownCursor(plat::HINSTANCE module, plat::LPCSTR name) {
    plat::CursorImage image;
    return plat::GetCursorImage(plat::LoadCursorA(module, name), &image) ? AsShown(image) : std::string();
}

// The hand marks what takes a click, as the help says, and only that: read
// from the X server's cursor over the start page's wall, its HOME link and
// the window's caption, in any order, and on the next page's wall.
TEST_F(XvfbWalkthrough, TheHandShowsOverWhatTakesAClickAndTheArrowElsewhere) {
    if (std::string(PW_X_CURSOR_IMAGE).empty() || !fs::exists(PW_X_CURSOR_IMAGE))
        GTEST_SKIP() << "the X cursor tool was not built (setup.sh installs the X libraries it needs)";
    const plat::HINSTANCE program = plat::GetModuleHandleA(nullptr);
    const std::string hand = ShownCursor(program, plat::MAKEINTRESOURCEA(4004));
    const std::string arrow = ShownCursor(program, plat::MAKEINTRESOURCEA(4008));
    const std::string frameArrow = ShownCursor(nullptr, plat::IDC_ARROW);
    ASSERT_FALSE(hand.empty());
    ASSERT_FALSE(arrow.empty());
    ASSERT_NE(hand, arrow);
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const fs::path log = dir_ / "window" / "pw32.log";
    const std::string window = StartAtTheStartPage();
    ASSERT_FALSE(window.empty()) << ReadText(log);
    // The page stands below the caption.
    const int top = plat::GetSystemMetrics(plat::SM_CYCAPTION);
    const pwtools::SampleControl home = pwtools::kSampleHomeHotspot;
    const pwtools::SampleControl next = pwtools::kSampleNextButton;
    const struct {
        const char* where;
        int x, y;
        const std::string& cursor;
    } steps[] = {
        {"the wall", 20, top + 130, arrow},
        {"HOME", home.CentreX(), top + home.CentreY(), hand},
        {"the wall under HOME", home.CentreX(), top + home.bottom + 20, arrow},
        {"HOME again", home.CentreX(), top + home.CentreY(), hand},
        {"the caption", 320, top / 2, frameArrow},
        {"NEXT", next.CentreX(), top + next.CentreY(), hand},
    };
    for (const auto& step : steps) {
        Xdotool("mousemove --window " + window + " " + std::to_string(step.x) + " " + std::to_string(step.y));
        EXPECT_EQ(AwaitCursor(step.cursor), step.cursor) << "over " << step.where;
    }
    // NEXT opens the second page under the pointer: its wall too.
    Xdotool("click 1");
    ASSERT_TRUE(AwaitStill()) << ReadText(log);
    EXPECT_EQ(AwaitCursor(hand), hand) << "over the second page's NEXT";
    Xdotool("mousemove --window " + window + " 600 " + std::to_string(top + 130));
    EXPECT_EQ(AwaitCursor(arrow), arrow) << "over the second page's wall";
    pw32_.Signal(SIGTERM);
    EXPECT_TRUE(pw32_.Exit(30s).has_value()) << ReadText(log);
}

// Minimize from the system menu with no window manager (nothing can
// iconify the window, which stays on the screen): what the menu covered is
// drawn again at once, and the window shows its page, not the menu.
TEST_F(XvfbWalkthrough, MinimizeWithNoWindowManagerLeavesNoPictureOfTheMenu) {
    if (!Installed("import")) GTEST_SKIP() << "ImageMagick's import is not installed (setup.sh installs it)";
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const fs::path log = dir_ / "window" / "pw32.log";
    const std::string window = StartAtTheStartPage();
    ASSERT_FALSE(window.empty()) << ReadText(log);
    std::map<std::string, int> g = Geometry(window);
    // Where the menu opens: under the system-menu box, over the page.
    const int top = plat::GetSystemMetrics(plat::SM_CYCAPTION);
    const Box menuArea{g["X"], g["Y"] + top, g["X"] + 200, g["Y"] + top + 130};
    const auto differing = [&menuArea](const RootPicture& a, const RootPicture& b) {
        std::size_t n = 0;
        for (int y = menuArea.top; y < menuArea.bottom; ++y)
            for (int x = menuArea.left; x < menuArea.right; ++x) n += a.At(x, y) != b.At(x, y) ? 1 : 0;
        return n;
    };
    const RootPicture before = Screen("before-menu");
    ASSERT_FALSE(before.rgb.empty());
    Xdotool("mousemove --window " + window + " 8 10 click 1");
    RootPicture menu;
    for (int i = 0; i < 100 && (menu.rgb.empty() || differing(before, menu) == 0); ++i) {
        std::this_thread::sleep_for(100ms);
        menu = Screen("menu");
    }
    ASSERT_GT(differing(before, menu), 0u) << "the menu did not open\n" << ReadText(log);
    // Minimize, the menu's second item.
    Xdotool("mousemove --window " + window + " 40 " + std::to_string(top + 2 + 18 + 9) + " click 1");
    std::this_thread::sleep_for(1500ms);
    const RootPicture after = Screen("after-minimize");
    ASSERT_FALSE(after.rgb.empty());
    EXPECT_EQ(differing(before, after), 0u) << "pixels of the menu left on the window";
    pw32_.Signal(SIGTERM);
    EXPECT_TRUE(pw32_.Exit(30s).has_value()) << ReadText(log);
}

// Another program's window takes the keyboard while the help is open, with
// no window manager to give it back. A click on the window makes the
// program active again (that click goes to no page, as a click into an
// inactive program does), and the help's scroll-bar thumb then drags as in
// a fresh run: the pane follows it while the button is still held.
TEST_F(XvfbWalkthrough, AThumbDragsAfterAnotherWindowTookTheKeyboard) {
    if (std::string(PW_X_TAKE_FOCUS).empty() || !fs::exists(PW_X_TAKE_FOCUS))
        GTEST_SKIP() << "the X focus tool was not built (setup.sh installs the X libraries it needs)";
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const fs::path log = dir_ / "window" / "pw32.log";
    const std::string window = StartAtTheStartPage({}, {"--debug=platform"});
    ASSERT_FALSE(window.empty()) << ReadText(log);
    // Points on the screen, as the replay gives them.
    const auto click = [&](int x, int y) {
        Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        return AwaitStill();
    };
    // INDEX, then its HELP link (as tools/sample/help.replay goes). The
    // INDEX's search box shows a blinking caret: its page is there once
    // two shots in a row differ in no more than the caret's pixels.
    fs::path path;
    const Picture start = Shot(&path);
    Xdotool("mousemove --window " + window + " 590 470 click 1");
    const auto pixelsApart = [](const Picture& a, const Picture& b) {
        if (a.indexes.size() != b.indexes.size()) return a.indexes.size() + b.indexes.size();
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.indexes.size(); ++i) n += a.indexes[i] != b.indexes[i] ? 1 : 0;
        return n;
    };
    Picture index = Shot(&path);
    for (const Clock::time_point end = Clock::now() + 60s; Clock::now() < end;) {
        std::this_thread::sleep_for(300ms);
        const Picture next = Shot(&path);
        const bool settled = !next.indexes.empty() && pixelsApart(next, index) <= 64 && pixelsApart(next, start) > 1000;
        index = next;
        if (settled) break;
    }
    ASSERT_GT(pixelsApart(index, start), 1000u) << "the INDEX did not open\n" << ReadText(log);
    ASSERT_TRUE(click(230, 425)) << ReadText(log);
    const auto said = [&log](const std::string& line) {
        const Clock::time_point end = Clock::now() + 60s;
        while (ReadText(log).find(line) == std::string::npos && Clock::now() < end) std::this_thread::sleep_for(50ms);
        return ReadText(log).find(line) != std::string::npos;
    };
    Child other;
    ASSERT_TRUE(other.Start({PW_X_TAKE_FOCUS}, {"DISPLAY=" + display_}, dir_ / "other.log"));
    ASSERT_TRUE(said("the window lost the keyboard")) << ReadText(dir_ / "other.log") << ReadText(log);
    // The click that makes the program active, on the pane.
    ASSERT_TRUE(click(300, 200)) << ReadText(log);
    // The bar's down arrow three times and its track twice, as the replay
    // does, which leave the thumb where the replay presses it.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(click(574, 414)) << ReadText(log);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(click(574, 320)) << ReadText(log);
    const Picture before = Shot(&path);
    ASSERT_FALSE(before.indexes.empty()) << ReadText(log);
    Xdotool("mousemove --window " + window + " 574 303 mousedown 1");
    Xdotool("mousemove --window " + window + " 574 350");
    Xdotool("mousemove --window " + window + " 574 419");
    // Still held: the pane has followed the thumb (a shot taken once the
    // screen stands still).
    ASSERT_TRUE(AwaitStill()) << ReadText(log);
    const Picture held = Shot(&path);
    Xdotool("mouseup 1");
    ASSERT_TRUE(AwaitStill()) << ReadText(log);
    const Picture after = Shot(&path);
    // The pane on the screen, below the caption.
    const int top = plat::GetSystemMetrics(plat::SM_CYCAPTION);
    const auto paneDiffers = [top](const Picture& a, const Picture& b) {
        if (a.indexes.empty() || a.width != b.width || a.height != b.height) return false;
        for (int y = pwtools::kSampleHelpPane.top + top; y < pwtools::kSampleHelpPane.bottom + top; ++y)
            for (int x = pwtools::kSampleHelpPane.left; x < pwtools::kSampleHelpPane.right; ++x)
                if (a.At(x, y) != b.At(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(paneDiffers(held, before)) << "the pane did not follow the thumb while it was held";
    EXPECT_TRUE(paneDiffers(after, before)) << "the drag scrolled nothing";
    pw32_.Signal(SIGTERM);
    EXPECT_TRUE(pw32_.Exit(30s).has_value()) << ReadText(log);
}

// A page printed with no folder named goes to the documents folder, and a
// box says where: the print's progress box is gone from under it, and the
// window under it shows what it shows once the box is answered.
TEST_F(XvfbWalkthrough, TheSavedPrintsBoxShowsOverThePageNotOverTheProgressBox) {
    if (!Installed("import")) GTEST_SKIP() << "ImageMagick's import is not installed (setup.sh installs it)";
    ASSERT_TRUE(StartXvfb()) << ReadText(dir_ / "xvfb.log");
    const fs::path home = dir_ / "home";
    fs::create_directories(home / "Documents");
    std::vector<std::string> env = WindowEnv("window");
    env.insert(env.end(), {"HOME=" + home.string(), "XDG_DOCUMENTS_DIR"});
    const fs::path log = dir_ / "window" / "pw32.log";
    const std::string window = StartAtTheStartPage(env);
    ASSERT_FALSE(window.empty()) << ReadText(log);
    std::map<std::string, int> g = Geometry(window);
    const Box frame{g["X"], g["Y"], g["X"] + g["WIDTH"], g["Y"] + g["HEIGHT"]};
    // FACTS on the bar, OPTIONS on the fact page, PRINT TEXT in the options
    // (as tools/sample/options.replay goes).
    for (const char* at : {"106 470", "565 425", "515 126"}) {
        Xdotool("mousemove --window " + window + " " + at + " click 1");
        if (std::string(at) != "515 126") {
            ASSERT_TRUE(AwaitStill()) << at << "\n" << ReadText(log);
        }
    }
    const std::optional<Shown> shown = AwaitBox(frame);
    ASSERT_TRUE(shown.has_value()) << ReadText(log);
    EXPECT_TRUE(fs::exists(home / "Documents" / "PW32 World Atlas.pdf"));
    const Box& b = shown->box;
    Xdotool("mousemove " + std::to_string((b.left + b.right) / 2) + " " + std::to_string(b.bottom - 40) + " click 1");
    ASSERT_TRUE(AwaitStill()) << ReadText(log);
    const RootPicture after = Screen("after-box");
    ASSERT_FALSE(after.rgb.empty());
    // Around the box the window showed what it shows now (a text box's
    // caret may blink; what the progress box left would be thousands).
    std::size_t differing = 0;
    for (int y = frame.top; y < frame.bottom; ++y)
        for (int x = frame.left; x < frame.right; ++x)
            differing += !b.Holds(x, y) && shown->screen.At(x, y) != after.At(x, y) ? 1 : 0;
    EXPECT_LT(differing, 50u) << "pixels around the box differ from the window's once it is answered";
    pw32_.Signal(SIGTERM);
    EXPECT_TRUE(pw32_.Exit(30s).has_value()) << ReadText(log);
}

}  // namespace
}  // namespace pwtest
