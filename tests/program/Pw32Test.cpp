// The pw32 program as a user runs it: options, a headless replay with a
// screenshot, and clear failures.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/ProgramShots.h"
#include "tests/program/ShotTools.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// `env` holds NAME=VALUE settings for the run.
Result RunPw32(const std::string& args, const std::string& env = "") {
    const std::string cmd =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + env + " " + PW_BINARY_DIR "/pw32 " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pw_program_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// What a command prints (standard output and error).
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        std::array<char, 256> buf{};
        std::size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}

std::string Identify(const fs::path& png) { return Capture("identify -format '%w %h %m' '" + png.string() + "'"); }

TEST(Program, HelpListsTheOptions) {
    const Result r = RunPw32("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--headless", "--replay", "--data", "--shots", "--debug=", "pages", "/start="}) {
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
    }
    // What a user needs comes first, before the options: the title it runs
    // without --data and the user's own folders.
    const std::size_t options = r.output.find("Options:");
    ASSERT_NE(options, std::string::npos) << r.output;
    for (const char* first : {"Without --data", "the sample world atlas", "~/.local/share/pw32",
                              "~/.config/pw32"}) {
        EXPECT_LT(r.output.find(first), options) << first;
    }
    // How to run one's own title: the settings file, the per-user folder and
    // the headless answer and log variables.
    // --sound's files: the mix, and each sound heard alone beside it.
    EXPECT_NE(r.output.find("FILE-1.wav, FILE-2.wav"), std::string::npos) << r.output;
    for (const char* text : {"start-page list", "pw32.ini", "[Directory] Data=", "[Drives]", "PW_CONFIG_DIR",
                             "PW_MSGBOX_ANSWERS", "PW_MSGBOX_LOG", "PW_DIALOG_ACTIONS", "PW_DIALOG_LOG",
                             "A replay runs on a fixed date, 4 May 2026", "every other run has today's date"}) {
        EXPECT_NE(r.output.find(text), std::string::npos) << text;
    }
    // Every replay command, with what it takes.
    const std::size_t commands = r.output.find("Replay commands");
    ASSERT_NE(commands, std::string::npos) << r.output;
    std::string listed = r.output.substr(commands);
    for (char& c : listed) c = c == '\n' ? ' ' : c;
    for (const char* command : {"wait MS", "move X Y", "click X Y", "dblclick X Y", "press X Y", "release X Y",
                                "key NAME", "type TEXT", "shot FILE.png", "command ID", "clip FILE.bmp", "quit"}) {
        EXPECT_NE(listed.find(command), std::string::npos) << command << "\n" << r.output;
    }
}

// A socket that takes connections and never answers, as a stopped X server
// or a forwarded display whose other end is gone does: on 127.0.0.1 at a
// TCP port, or at a path of a folder of its own.
class SilentListener {
public:
    explicit SilentListener(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Listen(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    explicit SilentListener(const fs::path& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        Listen(reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~SilentListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    bool Listening() const { return listening_; }

private:
    void Listen(const sockaddr* address, socklen_t size) {
        listening_ = fd_ >= 0 && ::bind(fd_, address, size) == 0 && ::listen(fd_, 8) == 0;
    }
    int fd_ = -1;
    bool listening_ = false;
};

// A display named that does not answer opens no window: one with nothing
// behind it, or one that takes the connection and never answers. The
// display check gives up within a few seconds and says why (so run.sh goes
// headless), and a run on it says so and runs headless (here without a
// replay it ends once idle) rather than hanging or running with no word.
TEST(Program, ADisplayThatDoesNotAnswerRunsHeadlessAndSaysWhy) {
    const fs::path dir = TempDir("stale_display");
    // The desktop bus library keeps a buffer that SDL's failed try cannot free.
    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
    // A display number no server listens on, and one for the silent listener.
    int nothing = 4711;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(nothing))) ++nothing;
    int port = 6000 + 4800 + static_cast<int>(::getpid() % 1000);
    std::unique_ptr<SilentListener> tcp;
    for (int tries = 0; tries < 50 && (tcp == nullptr || !tcp->Listening()); ++tries)
        tcp = std::make_unique<SilentListener>(++port);
    ASSERT_TRUE(tcp->Listening());
    const std::string silentX = "127.0.0.1:" + std::to_string(port - 6000);
    const SilentListener wayland(dir / "wayland-stale");
    ASSERT_TRUE(wayland.Listening());
    const std::string silence = "the display took the connection but gave no answer in 5 seconds";
    const struct {
        const char* name;
        std::string display;  // the variable naming it
        std::string why;
    } cases[] = {
        {"nothing behind it", "DISPLAY=:" + std::to_string(nothing),
         "x11 on \":" + std::to_string(nothing) + "\": no X server answers there (nothing listens at /tmp/.X11-unix/X" +
             std::to_string(nothing) + ")"},
        {"x11 that never answers", "DISPLAY=" + silentX, "x11 on \"" + silentX + "\": " + silence},
        {"wayland that never answers", "WAYLAND_DISPLAY=" + (dir / "wayland-stale").string(),
         "wayland on \"" + (dir / "wayland-stale").string() + "\": " + silence},
    };
    const std::string env = "LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string() + " ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = RunPw32("--check-display", env + c.display + " timeout 60");
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("pw32: no window can be opened (" + c.why), std::string::npos) << r.output;
        r = RunPw32(std::string("--data ") + PW_SAMPLE_DIR, env + c.display + " timeout 120");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("pw32: no window could be opened (" + c.why), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("); running headless"), std::string::npos) << r.output;
    }
    fs::remove_all(dir);
}

// What each file below a folder holds, by its name relative to the folder.
std::map<std::string, std::string> FilesBelow(const fs::path& dir, const std::string& extension) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != extension) continue;
        std::ifstream f(e.path(), std::ios::binary);
        files[fs::relative(e.path(), dir).string()] = {std::istreambuf_iterator<char>(f), {}};
    }
    return files;
}

// `bash run.sh` without a display, in a tree of its own standing for a fresh
// clone (its set-up and build steps stand in by a no-op cmake and setup.sh,
// the program and sample built here): the walkthrough runs for a fresh user
// of its own in build/shots, twice alike, says where its shots are and
// leaves the home folder's own user data alone. The second run names a
// display with nothing behind it: it gets the same walkthrough.
TEST(Program, RunShGivesTheSameShotsTwiceAndLeavesTheHomeFolderAlone) {
    const fs::path dir = TempDir("run_sh");
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "build" / "release");
    fs::create_directories(tree / "tools");
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "home");
    fs::copy_file(PW_SOURCE_DIR "/run.sh", tree / "run.sh");
    std::ofstream(tree / "setup.sh") << "exit 0\n";
    std::ofstream(dir / "bin" / "cmake") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir / "bin" / "cmake", fs::perms::owner_all);
    fs::create_symlink(PW_BINARY_DIR "/pw32", tree / "build" / "release" / "pw32");
    fs::create_symlink(PW_SAMPLE_DIR, tree / "build" / "release" / "sample");
    fs::create_symlink(PW_SOURCE_DIR "/tools/sample", tree / "tools" / "sample");
    const std::string run = "cd '" + dir.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u PW_DATA_DIR -u PW_CONFIG_DIR -u XDG_DATA_HOME "
                            "-u XDG_CONFIG_HOME -u PW32_HEADLESS HOME='" +
                            (dir / "home").string() + "' PATH='" + (dir / "bin").string() +
                            "':\"$PATH\" bash tree/run.sh 2>&1";
    const std::string first = Capture(run);
    const fs::path shots = tree / "build" / "shots";
    EXPECT_NE(first.find("run.sh: the walkthrough's screenshots, print jobs and clipboard are in " + shots.string()),
              std::string::npos)
        << first;
    const auto firstShots = FilesBelow(shots, ".png");
    EXPECT_GE(firstShots.size(), 30u) << first;
    // The run's user tables are its own.
    EXPECT_TRUE(fs::exists(shots / "user-data" / "users.dbf")) << first;
    int number = 4711;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
    std::string stale = run;
    stale.replace(stale.find("bash tree/run.sh"), 0,
                  "DISPLAY=:" + std::to_string(number) + " LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string() + " ");
    const std::string second = Capture(stale);
    EXPECT_NE(second.find("pw32: no window can be opened (x11 on \":" + std::to_string(number)), std::string::npos)
        << second;
    const auto secondShots = FilesBelow(shots, ".png");
    ASSERT_EQ(secondShots.size(), firstShots.size()) << second;
    for (const auto& [name, bytes] : firstShots) {
        const auto again = secondShots.find(name);
        ASSERT_NE(again, secondShots.end()) << name;
        EXPECT_TRUE(again->second == bytes) << name << " differs between the runs";
    }
    for (const char* own : {".local/share/pw32", ".config/pw32"}) EXPECT_FALSE(fs::exists(dir / "home" / own)) << own;
    fs::remove_all(dir);
}

// A document of the tree, by its path from the top: the README or a page
// of docs/.
std::string ReadDoc(const std::string& name) {
    std::ifstream f(fs::path(PW_SOURCE_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The pages of docs/ name every replay of the sample, every option --help
// lists, and how a title's own page data is made and which drive the
// sample's names; the README gives the recipe for a title of one's own.
TEST(Program, TheDocsNameEveryReplayOptionAndHowATitleIsMade) {
    const std::string readme = ReadDoc("README.md");
    const std::string running = ReadDoc("docs/running.md");
    const std::string making = ReadDoc("docs/making-a-title.md");
    const std::string testing = ReadDoc("docs/testing.md");
    for (const std::string* page : {&readme, &running, &making, &testing}) ASSERT_FALSE(page->empty());
    // The replays that start at the passport are listed as run with /start=2, and only they.
    const std::size_t passport = running.find("run with `/start=2`");
    ASSERT_NE(passport, std::string::npos);
    const std::string startAt2 = running.substr(passport, running.find("the others start", passport) - passport);
    for (const auto& e : fs::directory_iterator(PW_SOURCE_DIR "/tools/sample")) {
        if (e.path().extension() != ".replay") continue;
        const std::string name = "`" + e.path().filename().string() + "`";
        // Each has its row in the table of replays.
        EXPECT_NE(running.find("| " + name), std::string::npos) << name;
        std::ifstream replay(e.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(replay), {}};
        EXPECT_EQ(startAt2.find(name) != std::string::npos, text.find("/start=2") != std::string::npos) << name;
    }
    // The size given of the sample's page data is the size built, give or
    // take a tenth (the sample grows by a few pages at a time).
    const std::string size = "sample's page data is ";
    const std::size_t sizeAt = testing.find(size);
    ASSERT_NE(sizeAt, std::string::npos);
    const auto built = static_cast<long>((fs::file_size(fs::path(PW_SAMPLE_DIR) / "pw32.png") + 500) / 1000);
    const long given = std::stol(testing.substr(sizeAt + size.size()));
    EXPECT_LE(std::labs(given - built) * 10, built) << "docs/testing.md gives " << given << " KB, the sample's is " << built;
    const std::string help = RunPw32("--help").output;
    for (std::size_t at = help.find("  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
        const std::size_t start = help.find("--", at);
        const std::size_t end = help.find_first_of(" =\n", start);
        const std::string option = help.substr(start, end - start);
        EXPECT_NE(running.find(option), std::string::npos) << option;
    }
    for (const char* text : {"PW_DATA_DIR", "UserData=", "A replay runs on a fixed date"})
        EXPECT_NE(running.find(text), std::string::npos) << text;
    for (const char* text : {"PW_TITLE_DIRS", "pw_toolslib", "make_my_title", "docs/making-a-title.md"})
        EXPECT_NE(readme.find(text), std::string::npos) << text;
    for (const char* text :
         {"tools/lib/", "PageDataWriter.h", "make_sample_title /path/to/new/title", "drive D:", "`D=`", "640x460",
          "VolumeLabel=", "WriteTitleStateBlock", "ButtonRecord", "BuildTitleFolder", "7 slide left", "small letters",
          "ReadTitlePicture", "TitlePicture.h", "`transparentColour`"})
        EXPECT_NE(making.find(text), std::string::npos) << text;
    // What a title of one's own shares with the atlas is where the page
    // says, with the texts it quotes.
    const auto sourceText = [](const char* file) {
        std::ifstream in(fs::path(PW_SOURCE_DIR) / file);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const struct {
        const char* file;
        const char* line;   // in the file
        const char* quote;  // in the page
        bool named;         // the page names the file
    } resources[] = {
        {"resources/strings/core.str", "1200 \"PW32 World Atlas\"", "string 1200 (\"PW32 World Atlas\")", true},
        {"resources/strings/stage_print.str", "6000 \"Printed from the PW32 World Atlas\"",
         "string 6000 (\"Printed from the PW32 World Atlas\")", true},
        {"resources/app.res", "\n2 1908 @resources/splash1908.bmp\n", "`2 1908 @resources/splash1908.bmp`", true},
        {"resources/strings/script.str", "1134 \"Unable to open %s.\\n'%s' will now terminate.\"",
         "'PW32 World Atlas' will now terminate", false},
    };
    for (const auto& r : resources) {
        EXPECT_NE(sourceText(r.file).find(r.line), std::string::npos) << r.file << ": " << r.line;
        EXPECT_NE(making.find(r.quote), std::string::npos) << r.quote;
        if (r.named) {
            EXPECT_NE(making.find(r.file), std::string::npos) << r.file;
        }
    }
    // The tools' commands name the programs where the build puts them.
    for (const char* builder : {"make_sample_title /path/to/new/title", "make_two_page_title /path/to/new/title",
                                "make_title_picture photo.bmp"}) {
        const std::size_t command = making.find(builder);
        ASSERT_NE(command, std::string::npos) << builder;
        const std::size_t tree = making.rfind("build/release/", command);
        ASSERT_NE(tree, std::string::npos) << builder;
        const std::string program = making.substr(tree + 14, making.find(' ', command) - tree - 14);
        EXPECT_TRUE(fs::is_regular_file(fs::path(PW_BINARY_DIR) / program)) << program;
    }
}

// A heading's anchor as the pages' links write it: small letters, its
// spaces as dashes, other punctuation left out.
std::string HeadingAnchor(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_') anchor += static_cast<char>(std::tolower(u));
        if (c == ' ') anchor += '-';
    }
    return anchor;
}

// The README is read in a few minutes: short, its two commands for a fresh
// machine on its first screen. Every link of the README and of the pages
// of docs/ leads to a file of the tree and, where it names one, a heading
// of that file.
TEST(Program, TheReadmeIsShortAndItsLinksAndThePagesLeadWhereTheySay) {
    const std::string readme = ReadDoc("README.md");
    ASSERT_FALSE(readme.empty());
    EXPECT_LE(std::count(readme.begin(), readme.end(), '\n'), 220) << "README.md: its detail belongs in docs/";
    const std::size_t firstScreen = [&] {
        std::size_t at = 0;
        for (int line = 0; line < 50 && at != std::string::npos; ++line) at = readme.find('\n', at + 1);
        return at;
    }();
    for (const char* command : {"\n    bash run.sh\n", "\n    bash test.sh\n"})
        EXPECT_LT(readme.find(command), firstScreen) << command;
    std::vector<std::string> docs = {"README.md"};
    for (const auto& e : fs::directory_iterator(PW_SOURCE_DIR "/docs"))
        if (e.path().extension() == ".md") docs.push_back("docs/" + e.path().filename().string());
    ASSERT_GE(docs.size(), 8u);
    const std::regex link(R"(\]\(([^)#\s]*)(#[^)\s]*)?\))");
    for (const std::string& doc : docs) {
        const std::string text = ReadDoc(doc);
        for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
            const std::string target = (*m)[1].str();
            if (target.find("://") != std::string::npos) continue;
            const fs::path file =
                target.empty() ? fs::path(PW_SOURCE_DIR) / doc : fs::path(PW_SOURCE_DIR) / fs::path(doc).parent_path() / target;
            ASSERT_TRUE(fs::exists(file)) << doc << ": " << (*m)[0];
            if (!(*m)[2].matched || file.extension() != ".md") continue;
            std::set<std::string> anchors;
            std::istringstream lines(ReadDoc(fs::relative(file, PW_SOURCE_DIR).string()));
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind('#', 0) == 0) anchors.insert(HeadingAnchor(line.substr(line.find_first_not_of("# "))));
            }
            EXPECT_EQ(anchors.count((*m)[2].str().substr(1)), 1u) << doc << ": " << (*m)[0];
        }
    }
}

// The README's two-page title, built with the tools library: each page
// shows whole in the page area below the caption (its bottom band too),
// and a click slides down to the other page, which lands whole.
TEST(Program, TheTwoPageTitleShowsItsPagesWholeAndSlidesBetweenThem) {
    const fs::path dir = TempDir("two_pages");
    const std::string built = Capture(std::string(PW_BINARY_DIR) + "/tools/make_two_page_title " + (dir / "title").string());
    ASSERT_EQ(built, "");
    std::ofstream(dir / "r.replay") << "wait 800\nshot one.png\nclick 320 240\nwait 3000\nshot two.png\nquit\n";
    const Result r = RunPw32("--headless --data " + (dir / "title").string() + " --replay " + (dir / "r.replay").string() +
                             " --shots " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // The RGB of a shot's pixel, as 0xRRGGBB.
    const auto colour = [](const std::vector<std::uint8_t>& pixels, int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return at + 2 < pixels.size() ? (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2] : -1;
    };
    const struct {
        const char* shot;
        int page;  // the page's own colour
    } shots[] = {{"one.png", 0x000099}, {"two.png", 0x009900}};
    for (const auto& s : shots) {
        SCOPED_TRACE(s.shot);
        const std::vector<std::uint8_t> pixels = pwtest::ShotPixels(dir / s.shot);
        ASSERT_EQ(pixels.size(), 640u * 480u * 3u);
        EXPECT_EQ(colour(pixels, 600, pwtest::kShotCaption), s.page);
        EXPECT_EQ(colour(pixels, 600, 459), s.page);
        EXPECT_EQ(colour(pixels, 600, 460), 0xFFFF00);  // the band along the page's bottom
        EXPECT_EQ(colour(pixels, 600, 479), 0xFFFF00);
    }
    fs::remove_all(dir);
}

// The two-page title's NEXT button: held down it shows its down picture,
// let go it changes to the other page, which has the button too.
TEST(Program, TheTwoPageTitlesButtonShowsItsDownPictureAndChangesThePage) {
    const fs::path dir = TempDir("two_pages_button");
    ASSERT_EQ(Capture(std::string(PW_BINARY_DIR) + "/tools/make_two_page_title " + (dir / "title").string()), "");
    std::ofstream(dir / "r.replay") << "wait 800\nshot up.png\nmove 80 420\npress 80 420\nwait 200\nshot down.png\n"
                                       "release 80 420\nwait 3000\nshot next.png\nquit\n";
    const Result r = RunPw32("--headless --data " + (dir / "title").string() + " --replay " + (dir / "r.replay").string() +
                             " --shots " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const struct {
        const char* shot;
        int page;    // the page's own colour
        int button;  // the button's
    } shots[] = {{"up.png", 0x000099, 0x990000}, {"down.png", 0x000099, 0xFF6600}, {"next.png", 0x009900, 0x990000}};
    for (const auto& s : shots) {
        SCOPED_TRACE(s.shot);
        const std::vector<std::uint8_t> pixels = pwtest::ShotPixels(dir / s.shot);
        ASSERT_EQ(pixels.size(), 640u * 480u * 3u);
        const auto colour = [&](int x, int y) {
            const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
            return (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
        };
        EXPECT_EQ(colour(600, 200), s.page);
        EXPECT_EQ(colour(30, 405), s.button);
    }
    fs::remove_all(dir);
}

TEST(Program, ReplayTakesAShotAndQuits) {
    const fs::path dir = TempDir("shot");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 200\nclick 100 100\nshot pics/first.png\nquit\n";
    }
    const Result r = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string() +
                             " --shots " + (dir / "out").string() + " /start=2");
    EXPECT_EQ(r.code, 0) << r.output;
    const fs::path shot = dir / "out" / "pics" / "first.png";
    ASSERT_TRUE(fs::exists(shot)) << r.output;
    EXPECT_EQ(Identify(shot), "640 480 PNG");
    fs::remove_all(dir);
}

TEST(Program, TheDemoReplayRunsOnTheSampleTitle) {
    const fs::path dir = TempDir("demo");
    const Result r = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " PW_SOURCE_DIR
                             "/tools/sample/demo.replay --shots " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    bool anyShot = false;
    for (const auto& e : fs::directory_iterator(dir)) anyShot = anyShot || e.path().extension() == ".png";
    EXPECT_TRUE(anyShot);
    fs::remove_all(dir);
}

// Quitting while sprites live (the sprite page's idle stars) tears the
// shared sprites down before the picture cache they draw from.
TEST(Program, QuittingOnTheSpritePageEndsCleanly) {
    const fs::path dir = TempDir("sprites_quit");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 270 470\nwait 7000\nquit\n";
    }
    const Result r = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string());
    EXPECT_EQ(r.code, 0) << r.output;
    fs::remove_all(dir);
}

// Each text must appear after the one before it.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
        const std::size_t found = output.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << text << "\n" << output;
        at = found + text.size();
    }
}

// The index page's edit box: clicked, it takes the keys; typing selects
// the first entry that begins with the text and Enter opens its page
// (Kenya opens the fact file at Kenya's card, page 324).
TEST(Program, TypingIntoTheIndexBoxOpensTheFirstMatchingEntry) {
    const fs::path dir = TempDir("index_typing");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 590 470\nwait 1000\nclick 520 105\ntype Ken\nwait 300\nshot typed.png\n"
             "key RETURN\nwait 1500\nquit\n";
    }
    const Result r = RunPw32(std::string("--headless --debug=pages --data ") + PW_SAMPLE_DIR + " --replay " +
                             (dir / "r.replay").string() + " --shots " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "typed.png"));
    ExpectInOrder(r.output, {"change to page 10 asked for", "change to page 324 asked for", "page 324: change done"});
    fs::remove_all(dir);
}

TEST(Program, DebugPagesShowsAPageChangeStepByStep) {
    const fs::path dir = TempDir("debug_pages");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 575 405\nwait 1500\nquit\n";
    }
    const std::string run = std::string("--data ") + PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string();
    Result r = RunPw32("--debug=pages " + run);
    EXPECT_EQ(r.code, 0) << r.output;
    ExpectInOrder(r.output, {
                                "pw32[pages]: open page 1 asked for",
                                "pw32[pages]: page 1: template 1 found",
                                "pw32[pages]: page 1: window open with 2 panels, current page set",
                                "pw32[pages]: change to page 2 asked for (transition zoom)",
                                "pw32[pages]: page 2: template 1 found",
                                "pw32[pages]: page 2: 1 new panels created",
                                "pw32[pages]: page 2: current page set",
                                "pw32[pages]: page 2: panel 1 drawn with transition zoom",
                                "pw32[pages]: page 2: change done",
                            });
    EXPECT_EQ(r.output.find("pw32[pagedata]"), std::string::npos) << "only the channels asked for";
    // Off by default.
    r = RunPw32(run);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("pw32["), std::string::npos) << r.output;
    fs::remove_all(dir);
}

TEST(Program, DebugPageDataTellsWhyAFileIsRefused) {
    const fs::path dir = TempDir("debug_pagedata");
    fs::copy(PW_SAMPLE_DIR, dir / "title", fs::copy_options::recursive);
    // The page data cut inside its string block.
    fs::resize_file(dir / "title" / "pw32.png", 100);
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 200\nquit\n";
    }
    const Result r =
        RunPw32("--debug=pagedata --data " + (dir / "title").string() + " --replay " + (dir / "r.replay").string());
    ExpectInOrder(r.output,
                  {"pw32[pagedata]: string block of", "past the end (file of 100 bytes)", "pw32.png: not loaded"});
    fs::remove_all(dir);
}

// Page data whose version block is not the program's (an author changed
// the About box's FileVersion, or the writer's version) is refused with
// box 1266, whose text is the system's own; the page data channel names
// the file and both versions, and the FileVersion they come from.
TEST(Program, DebugPageDataNamesTheFileAndBothVersionsOfARefusedVersion) {
    const fs::path dir = TempDir("debug_version");
    fs::copy(PW_SAMPLE_DIR, dir / "title", fs::copy_options::recursive);
    {
        // The version field, the second string of the block ("QMVRPLW").
        std::fstream f(dir / "title" / "pw32.png", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(11);
        f.write("20", 2);
    }
    std::ofstream(dir / "r.replay") << "wait 200\nquit\n";
    const Result r = RunPw32("--debug=pagedata --data " + (dir / "title").string() + " --replay " +
                                 (dir / "r.replay").string(),
                             "PW_MSGBOX_ANSWERS=cancel");
    EXPECT_EQ(r.code, 1) << r.output;
    ExpectInOrder(r.output, {"[1266]: The version number of this product is 1.2.", "The CD in the drive is for 2.0.",
                             "pw32[pagedata]: " + (dir / "title" / "pw32.png").string() +
                                 ": refused: its version block is for version \"20\" (country \"US\"), the "
                                 "program's FileVersion \"1.20.014\" gives \"12\""});
    fs::remove_all(dir);
}

// Without an installation file named in win.ini, the settings file is
// looked for without reading one: the user data channel says nothing of a
// file without a name (it did twice for every settings file looked for).
TEST(Program, DebugUserDataReadsNoFileWithoutAName) {
    const fs::path dir = TempDir("userdata_debug");
    const Result r = RunPw32(std::string("--headless --debug=userdata --data ") + PW_SAMPLE_DIR,
                             "PW_CONFIG_DIR=" + (dir / "cfg").string() + " PW_DATA_DIR=" + (dir / "data").string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("no file name"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

TEST(Program, WithoutAReplayAHeadlessRunEndsCleanly) {
    const Result r = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR);
    EXPECT_EQ(r.code, 0) << r.output;
    // Where no title can start (no data here), the run ends with a failure code.
    EXPECT_EQ(RunPw32("--headless").code, 1);
}

TEST(Program, BadInputFailsClearly) {
    const fs::path dir = TempDir("bad");
    {
        std::ofstream f(dir / "bad.replay");
        f << "wait 10\nfly 1 2\n";
    }
    Result r = RunPw32("--replay " + (dir / "bad.replay").string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    r = RunPw32("--replay " + (dir / "none.replay").string());
    EXPECT_NE(r.code, 0);
    r = RunPw32("--bogus");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("unknown option"), std::string::npos);
    r = RunPw32("--data " + (dir / "missing").string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("missing does not exist"), std::string::npos) << r.output;
    r = RunPw32("--data " + (dir / "bad.replay").string());
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("bad.replay is not a folder"), std::string::npos) << r.output;
    // An empty name is refused rather than taken for no --data at all.
    r = RunPw32(std::string("--headless --data '' "));
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("--data needs the title's folder, not an empty name"), std::string::npos) << r.output;
    r = RunPw32("--replay");
    EXPECT_NE(r.code, 0);
    for (const char* seed : {"--seed", "--seed -1", "--seed 4294967296", "--seed 12x", "--seed ''"}) {
        r = RunPw32(std::string("--headless ") + seed);
        EXPECT_EQ(r.code, 2) << seed;
        EXPECT_NE(r.output.find("--seed needs"), std::string::npos) << seed << "\n" << r.output;
    }
    r = RunPw32(std::string("--headless --seed 4294967295 --data ") + PW_SAMPLE_DIR);
    EXPECT_EQ(r.code, 0) << r.output;
    r = RunPw32("--debug=pages,bogus");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("unknown debug channel \"bogus\""), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// A sound that cannot be written is told once, with the file and the
// reason, and the run ends with a failure code: before the run when its
// folder is not there, its name is a folder's or its path runs through a
// file; after it when a file beside it (each sound heard, next to the mix)
// cannot be written. The shots folder it goes into is made by the run. (It
// was told twice, without a reason, and the run ended with 0.)
TEST(Program, ASoundThatCannotBeWrittenIsToldOnceWithTheReason) {
    const fs::path dir = TempDir("sound_unwritten");
    std::ofstream(dir / "file") << "a file";
    std::ofstream(dir / "r.replay") << "wait 800\nclick 187 470\nwait 1500\nquit\n";
    fs::create_directories(dir / "taken-1.wav");
    const struct {
        std::string options;
        int code;
        std::string told;  // after "cannot write the sound to "
    } cases[] = {
        {"--sound " + (dir / "missing" / "x.wav").string(), 2,
         (dir / "missing" / "x.wav").string() + ": No such file or directory"},
        {"--sound " + dir.string(), 2, dir.string() + ": Is a directory"},
        {"--sound " + (dir / "file" / "x.wav").string(), 2, (dir / "file" / "x.wav").string() + ": Not a directory"},
        {"--sound " + (dir / "taken.wav").string(), 1, (dir / "taken-1.wav").string() + ": Is a directory"},
        {"--shots " + (dir / "shots").string() + " --sound heard.wav", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r =
            RunPw32(std::string("--data ") + PW_SAMPLE_DIR + " --replay " + (dir / "r.replay").string() + " " + c.options);
        EXPECT_EQ(r.code, c.code) << r.output;
        const std::size_t at = r.output.find("cannot write the sound");
        if (c.told.empty()) {
            EXPECT_EQ(at, std::string::npos) << r.output;
            continue;
        }
        EXPECT_EQ(r.output.substr(at == std::string::npos ? 0 : at).substr(0, r.output.find('\n', at) - at),
                  "cannot write the sound to " + c.told)
            << r.output;
        EXPECT_EQ(r.output.find("cannot write the sound", at + 1), std::string::npos) << r.output;
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "shots" / "heard.wav"));
    fs::remove_all(dir);
}

TEST(Program, TheMoviePagePlaysItsMovieWithItsSound) {
    const fs::path dir = TempDir("movie");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 187 470\nwait 1500\nshot movie.png\nwait 2000\nquit\n";
    }
    const Result r = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " +
                             (dir / "r.replay").string() + " --shots " + dir.string() + " --sound " +
                             (dir / "heard.wav").string());
    EXPECT_EQ(r.code, 0) << r.output;
    // The frame area shows the test pattern's many colours (ImageMagick counts them).
    const std::string colours =
        Capture("convert '" + (dir / "movie.png").string() + "' -crop 160x120+240+180 -format %k info:");
    EXPECT_GE(std::atoi(colours.c_str()), 8) << colours;
    // The tone of its sound track was heard (sox measures it).
    const std::string stat = Capture("sox '" + (dir / "heard.wav").string() + "' -n stat");
    const std::size_t at = stat.find("RMS     amplitude:");
    ASSERT_NE(at, std::string::npos) << stat;
    EXPECT_GT(std::atof(stat.c_str() + at + 18), 0.05) << stat;
    fs::remove_all(dir);
}

// The movie paused by its control strip stays on its frame long past the
// movie's length; played on, it moves again and its end is found (the
// player says it is done and stops).
TEST(Program, AMoviePausedByItsStripPlaysOnToItsEnd) {
    const fs::path dir = TempDir("moviepause");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 187 470\nwait 500\nclick 486 236\nwait 300\nshot a.png\nwait 3500\nshot b.png\n"
             "click 486 236\nwait 700\nshot c.png\nwait 3000\nshot d.png\nquit\n";
    }
    const Result r = RunPw32(std::string("--headless --debug=media --data ") + PW_SAMPLE_DIR + " --replay " +
                             (dir / "r.replay").string() + " --shots " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    auto frame = [&dir](const char* shot) {
        return Capture("convert '" + (dir / shot).string() + "' -crop 160x120+240+180 -format %# info:");
    };
    EXPECT_EQ(frame("a.png"), frame("b.png"));
    EXPECT_NE(frame("b.png"), frame("c.png"));
    EXPECT_NE(frame("c.png"), frame("d.png"));
    // Done once: at the end after playing on (not at the pause).
    const std::string done = "movie player: \\globe is done";
    const std::size_t at = r.output.find(done);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(done, at + 1), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// Once the page's own play of the movie has ended (on its last frame,
// which stays shown), the strip beside it plays it again from its start.
TEST(Program, TheMovieStripPlaysTheMovieAgainAfterThePagesPlay) {
    const fs::path dir = TempDir("moviestrip");
    {
        std::ofstream f(dir / "r.replay");
        f << "wait 800\nclick 187 470\nwait 4500\nshot ended.png\nclick 486 236\nwait 700\nshot again.png\nquit\n";
    }
    const Result r = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " +
                             (dir / "r.replay").string() + " --shots " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    auto frame = [&dir](const char* shot) {
        return Capture("convert '" + (dir / shot).string() + "' -crop 160x120+240+180 -format %# info:");
    };
    EXPECT_GE(std::atoi(Capture("convert '" + (dir / "ended.png").string() +
                                "' -crop 160x120+240+180 -format %k info:").c_str()),
              8)
        << "the last frame is not shown";
    EXPECT_NE(frame("ended.png"), frame("again.png"));
    fs::remove_all(dir);
}

}  // namespace

// A user who logs in arrives in the bedroom as its welcome animation plays;
// the animation runs to its end, so the navigation bar answers after it, and
// leaves the bedroom as it shows when no animation played (atlas-home). The
// replay walks on: the map's way home, the places page over the bedroom, the
// place (with the places page kept over it) and its facts by the places switch, back to the bedroom and the same
// user logged in again. Each shot is compared with the hash of its content,
// looked at once; the users table holds the user once, and a second run of
// the program (at the passport) finds the user.
TEST(Program, TheAtlasReplayLogsInAndWalksTheMap) {
    const fs::path dir = TempDir("atlas");
    const std::string env = "-u PW_CONFIG_DIR -u PW_DATA_DIR XDG_DATA_HOME=" + (dir / "data").string() +
                            " XDG_CONFIG_HOME=" + (dir / "config").string();
    const Result r = RunPw32(std::string("--headless --debug=pages --data ") + PW_SAMPLE_DIR +
                                 " --replay " PW_SOURCE_DIR "/tools/sample/atlas.replay --shots " + dir.string(),
                             env);
    EXPECT_EQ(r.code, 0) << r.output;
    ExpectInOrder(r.output, {"change to page 210 asked for", "change to page 201 asked for",
                             "change to page 220 asked for", "change to page 221 asked for",
                             "change to page 201 asked for", "open page 242 asked for", "change to page 240 asked for",
                             "open page 242 asked for", "change to page 241 asked for", "change to page 240 asked for",
                             "open page 242 asked for", "change to page 201 asked for", "change to page 210 asked for",
                             "change to page 201 asked for"});
    EXPECT_EQ(r.output.find("does not open over"), std::string::npos) << r.output;
    const struct {
        const char* name;
        std::uint32_t golden;
    } shots[] = {{"atlas-passport.png", 0x9ea1d045u},       {"atlas-bedroom.png", 0x3e06897cu},
                 {"atlas-map.png", 0xc967bc94u},            {"atlas-map-ne.png", 0x69d55318u},
                 {"atlas-home.png", 0x3e06897cu},           {"atlas-places.png", 0x0031e42cu},
                 {"atlas-place.png", 0xf7b08285u},          {"atlas-facts.png", 0x2d8a599du},
                 {"atlas-place-again.png", 0xdbad981fu},    {"atlas-back.png", 0x3e06897cu},
                 {"atlas-passport-again.png", 0xb3e2dc1du}, {"atlas-bedroom-again.png", 0x3e06897cu}};
    for (const auto& shot : shots) {
        const std::uint32_t hash = pwtest::ShotHash(dir / shot.name);
        EXPECT_EQ(hash, shot.golden) << shot.name << " 0x" << std::hex << hash;
    }
    // The user is in the table once: the second log-in found the first.
    const std::string users = Capture("/usr/bin/python3 -c \"from dbfread import DBF; "
                                      "print([r['NAME'].strip() for r in DBF('" +
                                      (dir / "data" / "pw32" / "users.dbf").string() + "')])\"");
    EXPECT_EQ(users, "['Ann']\n");
    // Started again at the passport, the program shows the user.
    {
        std::ofstream again(dir / "again.replay");
        again << "wait 1500\nshot again.png\nquit\n";
    }
    const Result second = RunPw32(std::string("--headless --data ") + PW_SAMPLE_DIR + " --replay " +
                                      (dir / "again.replay").string() + " --shots " + dir.string() + " /start=2",
                                  env);
    EXPECT_EQ(second.code, 0) << second.output;
    const std::uint32_t again = pwtest::ShotHash(dir / "again.png");
    EXPECT_EQ(again, 0xbe67034fu) << "0x" << std::hex << again;
    fs::remove_all(dir);
}
