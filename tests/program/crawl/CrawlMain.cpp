// pw32_crawl: runs the title headless, as pw32 does, and clicks through it.
// From the state the title starts in (after a replay, such as a user's
// log-in, when one is given) it clicks every object that takes a click,
// once and four times quickly, finds each page's way back and walks it back
// to the start, and goes on from every page that a click opens. Each try
// runs in a copy of the process (fork), so that every click starts from the
// same state, and the user's folders are put back as they were after each.
// A try whose click may be gone on from (to a page not yet explored, back
// the way the user came) waits once it has told what it saw, and goes on
// from there when asked, rather than a new copy making the same click again.
// What it finds is printed at once and compared with the title's list of
// known exceptions; the exit code is 0 when nothing else was found.
//
//   pw32_crawl --name NAME --data TITLE --work DIR [--login REPLAY] [--known FILE]
//              [--open-only] [--form PAGE=REPLAY] [--settle-limit SECONDS]
//              [--plant stuck|crashed|frame|dead=PAGE] [--area IDS] [--before REPLAY]... [--then REPLAY]...
//              [--stage REPLAY]... [--relogin REPLAY] [/start=N]
//
// --open-only: nobody is logged in, so only the pages the known list names
// "open" may be reached.
// --form: where the page (its id, or "ID:name") is open alone, the replay (a log-in form filled
// in and sent) is tried as one more click; it must log somebody in, and the
// crawl goes on from where it leads as that user.
// --area: the page ids explored ("380-399,470-485"): a click that leads out
// of them is checked where it lands, and not gone on from.
// --before: played in a run of the title of its own that ends (the replay
// ends with "quit") before the crawl starts, with the same user's folders:
// what the user did on an earlier day; one after another where given more
// than once.
// --then: played on after the log-in replay, before the crawl starts; one
// after another where given more than once.
// --stage: once the crawl from the start is done, the replay is played on
// from there and the crawl starts again where it leads (its states explored
// anew); one after another where given more than once. A stage "quiz N
// X,Y X,Y X,Y" answers the flag quiz on the screen right N times in a row,
// each at the point of its answer's position (1 to 3, left to right).
// --relogin: where a try changed what the user keeps, the program is
// started again on the folders it left (see CrawlRestart.h); this replay
// logs in again the user the log-in replay or the form made, in place of
// them, where the title keeps its users and they cannot be made again.
// (--look REPLAY is that restart's own: see Options::look.)
// --settle-limit: a try that has not settled in this many seconds (real
// time; 120 unless given) is stuck.
// --plant: for the crawl's own test only, a try whose click settles with
// the page ("ID:name") open never settles ("stuck") or ends by a signal
// ("crashed"), or where the page is open, a close by the window's frame
// (its close box, Alt+F4, the system menu's Close) never reaches the program
// ("frame"), or, once the pop-up (the page) over the start is closed, the
// start takes no click ("dead"), so that the test sees the crawl find these
// kinds, which its small titles cannot make the program do.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/QMCWinMain.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/replay.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "script/QMCConversions.h"
#include "tests/program/crawl/Crawler.h"
#include "title/services.h"

// Under AddressSanitizer: each try is a fork of the crawl, whose cost grows
// with the memory the process holds and writes: freed memory is kept back
// for checks only briefly, new memory is not filled, and allocations record
// a short stack. ASAN_OPTIONS set for a run (malloc_context_size=30, say, to
// look into a try that crashed) go over these.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=1:malloc_context_size=2:max_malloc_fill_size=0";
}

namespace {

// A run of the title of its own, in a copy of the process, that plays the
// replay (ending with "quit") and ends: what the user did on an earlier
// day, kept in the user's folders for the crawl. False, with the reason
// said, where the run did not end well.
bool PlayBefore(const std::string& replay, const plat::BackendOptions& backend, const std::string& commandLine) {
    std::vector<plat::replay::Command> commands;
    std::string error;
    if (!plat::replay::LoadFile(replay, &commands, &error)) {
        std::fprintf(stderr, "pw32_crawl: %s\n", error.c_str());
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        plat::StartBackend(backend);
        plat::replay::Start(std::move(commands), plat::replay::Options{});
        InstallProgramServices();
        std::vector<char> text(commandLine.begin(), commandLine.end());
        text.push_back(0);
        const int code = WinMain(plat::GetModuleHandleA(nullptr), nullptr, text.data(), plat::SW_SHOWNORMAL);
        std::fflush(nullptr);
        std::_Exit(code == 0 && plat::GetMessageBoxLog().empty() ? 0 : 1);
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::fprintf(stderr, "pw32_crawl: the run before the crawl (%s) did not end well (a message box, or its end)\n",
                 replay.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    crawl::Options options;
    std::string dataDir;
    std::string commandLine;
    std::vector<std::string> befores;
    std::error_code ec;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pw32_crawl: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data") {
            dataDir = value();
        } else if (arg == "--work") {
            options.work = value();
        } else if (arg == "--login") {
            options.login = value();
        } else if (arg == "--known") {
            options.known = value();
        } else if (arg == "--name") {
            options.name = value();
        } else if (arg == "--form") {
            const std::string form = value();
            const std::size_t eq = form.rfind('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "pw32_crawl: --form needs PAGE=REPLAY\n");
                return 2;
            }
            options.formPage = form.substr(0, eq);
            options.form = form.substr(eq + 1);
        } else if (arg == "--settle-limit") {
            const std::string text = value();
            char* end = nullptr;
            const long seconds = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || *end != 0 || seconds < 1 || seconds > 3600) {
                std::fprintf(stderr, "pw32_crawl: --settle-limit needs a number of seconds from 1 to 3600\n");
                return 2;
            }
            options.settleLimitMs = static_cast<int>(seconds * 1000);
        } else if (arg == "--plant") {
            const std::string plant = value();
            const std::size_t eq = plant.find('=');
            const std::string kind = plant.substr(0, eq);
            if (eq == std::string::npos || eq + 1 == plant.size() || (kind != "stuck" && kind != "crashed" && kind != "frame" && kind != "dead")) {
                std::fprintf(stderr, "pw32_crawl: --plant needs stuck=PAGE, crashed=PAGE, frame=PAGE or dead=PAGE\n");
                return 2;
            }
            options.plantKind = kind;
            options.plantPage = plant.substr(eq + 1);
        } else if (arg == "--area") {
            options.area = value();
        } else if (arg == "--stage") {
            options.stages.push_back(value());
        } else if (arg == "--before") {
            befores.push_back(fs::absolute(value(), ec).string());
        } else if (arg == "--then") {
            options.then.push_back(value());
        } else if (arg == "--relogin") {
            options.relogin = value();
        } else if (arg == "--look") {
            options.look = value();
        } else if (arg == "--open-only") {
            options.openOnly = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "pw32_crawl: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            if (!commandLine.empty()) commandLine += ' ';
            commandLine += arg;
            options.titleArgs.push_back(arg);
        }
    }
    if (dataDir.empty() || options.work.empty() || options.name.empty()) {
        std::fprintf(
            stderr,
            "usage: pw32_crawl --name NAME --data TITLE --work DIR [--login REPLAY] [--known FILE] "
            "[--open-only] [--form PAGE=REPLAY] [--settle-limit SECONDS] [--plant stuck|crashed|frame|dead=PAGE] "
            "[--area IDS] [--before REPLAY]... [--then REPLAY]... [--stage REPLAY]... "
            "[--relogin REPLAY]\n");
        return 2;
    }
    options.work = fs::absolute(options.work, ec).string();
    if (!options.login.empty()) options.login = fs::absolute(options.login, ec).string();
    if (!options.known.empty()) options.known = fs::absolute(options.known, ec).string();
    if (!options.form.empty()) options.form = fs::absolute(options.form, ec).string();
    for (std::string& stage : options.stages)
        if (stage.rfind("quiz ", 0) != 0) stage = fs::absolute(stage, ec).string();
    for (std::string& then : options.then) then = fs::absolute(then, ec).string();
    if (!options.look.empty()) options.look = fs::absolute(options.look, ec).string();
    if (!options.relogin.empty()) options.relogin = fs::absolute(options.relogin, ec).string();
    // Only what the crawl itself writes there is cleared: the folder named
    // may hold other things. A look keeps the user's folders it is given.
    fs::remove(fs::path(options.work) / "report.txt", ec);
    for (const char* sub : {"config", "data", "print"}) {
        if (!options.look.empty() && std::string(sub) != "print") continue;
        fs::remove_all(fs::path(options.work) / sub, ec);
        fs::create_directories(fs::path(options.work) / sub, ec);
    }
    // The user's folders are the crawl's own, empty at first.
    ::setenv("PW_CONFIG_DIR", (fs::path(options.work) / "config").c_str(), 1);
    ::setenv("PW_DATA_DIR", (fs::path(options.work) / "data").c_str(), 1);
    ::unsetenv("PW_MSGBOX_ANSWERS");
    ::unsetenv("PW_MSGBOX_LOG");
    const fs::path title = fs::absolute(dataDir, ec);
    fs::current_path(title, ec);
    if (ec) {
        std::fprintf(stderr, "pw32_crawl: cannot change to %s: %s\n", dataDir.c_str(), ec.message().c_str());
        return 2;
    }
    plat::SetModuleDirectory(title.string().c_str());
    plat::SetPrintFolder((fs::path(options.work) / "print").string());
    // As a replay runs: on the fixed date, with the same draws every time.
    plat::UseFixedDate(true);
    SetRandomSeed(1);

    plat::BackendOptions backend;
    backend.headless = true;
    for (const std::string& before : befores)
        if (!PlayBefore(before, backend, commandLine)) return 2;
    plat::StartBackend(backend);
    std::string error;
    if (!crawl::Start(options, &error)) {
        std::fprintf(stderr, "pw32_crawl: %s\n", error.c_str());
        return 2;
    }
    InstallProgramServices();
    std::vector<char> text(commandLine.begin(), commandLine.end());
    text.push_back(0);
    WinMain(plat::GetModuleHandleA(nullptr), nullptr, text.data(), plat::SW_SHOWNORMAL);
    // Here only when the program ended before the crawl did: a try whose
    // click closed the program, or a start-up that failed.
    return crawl::ProgramEnded();
}
