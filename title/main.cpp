// The program's entry: reads the options, starts the backend, builds the
// command-line text and hands over to WinMain.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/QMCWinMain.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/replay.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/signal_quit.h"
#include "platform/signal_shots.h"
#include "platform/wave_capture.h"
#include "platform/windows.h"
#include "script/QMCConversions.h"
#include "title/services.h"

namespace {

void Usage(std::FILE* out) {
    // What a user needs first: which title runs and where each user's data
    // is kept; then the options, then what a title's author and a replay
    // need.
    std::fputs(
        "Usage: pw32 [options] [/start=N]\n"
        "\n"
        "pw32 runs a multimedia title made of pages (pictures, buttons, hotspots, animations,\n"
        "sounds, movies and text panels), read from the title's page data and its data folder.\n"
        "Without --data it runs the title of the working folder when that holds a pw32.ini,\n"
        "else the one in pw32's own folder when that does, else the sample world atlas\n"
        "installed with pw32 (share/pw32/sample beside the bin folder).\n"
        "\n"
        "Each user's data is kept apart from the title, in the user's own folders: the user\n"
        "tables (the users, what each has done) in ~/.local/share/pw32, and the users' settings\n"
        "(a pw32.ini of their own: option toggles, the user id counter) with the other per-user\n"
        "files in ~/.config/pw32. $PW_CONFIG_DIR, else $XDG_CONFIG_HOME/pw32, names the\n"
        "settings' folder; [Directory] UserData= of either pw32.ini, else $PW_DATA_DIR, else\n"
        "$XDG_DATA_HOME/pw32, the tables'.\n"
        "\n"
        "Options:\n"
        "  --help            show this text and exit\n"
        "  --headless        run without a window (the default when there is no display)\n"
        "  --check-display   exit 0 when a window can be opened on the display, else 1 and say why\n"
        "  --replay FILE     play a replay file on the headless backend (implies --headless)\n"
        "  --shots DIR       folder for the replay's screenshots given by relative names; in a\n"
        "                    window, each SIGUSR1 saves the screen there as shot-001.png, shot-002.png...\n"
        "  --sound FILE.wav  write the sound the run played, mixed, as a wave file (relative\n"
        "                    names go beside the shots; implies --headless), and each sound\n"
        "                    heard alone beside it as FILE-1.wav, FILE-2.wav... in the order heard\n"
        "  --print-dir DIR   folder for printed pages saved as PDF (headless: every print job;\n"
        "                    a replay's default is its shots folder)\n"
        "  --data DIR        the title's folder: working folder and where the program's own files are\n"
        "  --scale N         window scale on a display (default: the largest that fits)\n"
        "  --seed N          start the random draws (a new user's photo and treks...) at N\n"
        "                    rather than at the clock, so that two runs draw alike\n"
        "  --debug=LIST      write diagnostics to standard error for the comma-separated\n"
        "                    channels in LIST, or all of them with --debug=all\n",
        out);
    std::fprintf(out, "                    (channels: %s)\n", plat::debug::Names().c_str());
    std::fputs(
        "\n"
        "Besides the options, the title takes /start=N: start at the Nth entry of its\n"
        "start-page list (default 1). Any other argument is refused, start=N and -start=N\n"
        "among them.\n"
        "\n"
        "The title folder holds pw32.ini ([Directory] Data=, [Drives] LETTER=KIND,LABEL,FOLDER),\n"
        "the page data pw32.png and the folders of its drives. Headless runs write\n"
        "every message box and dialog to standard error; PW_MSGBOX_ANSWERS, PW_DIALOG_ACTIONS,\n"
        "PW_MSGBOX_LOG and PW_DIALOG_LOG script and log them (see docs/running.md of the\n"
        "documents installed in share/doc/pw32).\n"
        "\n"
        "Replay commands, one a line: wait MS, move X Y, click X Y, dblclick X Y, clicks N MS\n"
        "X Y (N quick clicks MS apart, each made at its own time, as a user's are, while the\n"
        "program works too; every second one a double click), press X Y\n"
        "and release X Y (the left button held down and let go there, to drag), key NAME,\n"
        "type TEXT, shot FILE.png, command ID (1901 print, 1903 copy), clip FILE.bmp (the\n"
        "clipboard's picture) or clip FILE.txt (its text), quit.\n"
        "A replay runs on a fixed date, 4 May 2026 at noon UTC, with its own clock from there,\n"
        "so that its shots and printed pages (a certificate's date...) are alike on every run;\n"
        "every other run has today's date.\n"
        "Without --replay a headless run closes its main\n"
        "window as soon as it is idle.\n",
        out);
}

// Says, before the title's own checks, what of the title folder is missing:
// its settings file, or the drives section that says where its data is.
void CheckTitleFolder(const std::filesystem::path& folder) {
    const plat::NativePath settings = plat::ResolvePath((folder.string() + "/pw32.ini").c_str());
    if (!settings.exists()) {
        std::fprintf(
            stderr,
            "pw32: no pw32.ini in %s, so no title is found there (--data names the title's folder; see pw32 --help)\n",
            folder.c_str());
        return;
    }
    std::ifstream in(settings.path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find_first_not_of(" \t");
        if (open == std::string::npos || line[open] != '[') continue;
        const std::size_t close = line.find(']', open);
        if (close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "drives") return;
    }
    std::fprintf(
        stderr,
        "pw32: %s has no [Drives] section, so the title's drives (its CD among them) are not there (see pw32 --help)\n",
        settings.path.c_str());
}

bool HoldsTitle(const std::filesystem::path& folder) {
    return !folder.empty() && plat::ResolvePath((folder.string() + "/pw32.ini").c_str()).exists();
}

// The title's folder of a run without --data, looked for where a user who
// starts pw32 expects it: the working folder (pw32 started in a title's
// folder), pw32's own folder (a title beside its program), then the sample
// installed with the program (pw32 started from a desktop's menu). An empty
// answer keeps pw32's own folder as the title's, as it is without a title.
std::string TitleFolderWithoutData() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path working = fs::current_path(ec);
    if (!ec && HoldsTitle(working)) {
        PW_DEBUG(App, "no --data: the title of the working folder %s", working.c_str());
        return working.string();
    }
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        PW_DEBUG(App, "no --data: pw32's own place is unknown (%s)", ec.message().c_str());
        return "";
    }
    if (HoldsTitle(program.parent_path())) {
        PW_DEBUG(App, "no --data: the title beside pw32 in %s", program.parent_path().c_str());
        return "";
    }
#ifdef PW_INSTALLED_SAMPLE
    // Where the install puts the sample, relative to the installed program.
    const fs::path sample = (program.parent_path() / PW_INSTALLED_SAMPLE).lexically_normal();
    if (HoldsTitle(sample)) {
        PW_DEBUG(App, "no --data: the installed sample in %s", sample.c_str());
        return sample.string();
    }
#endif
    PW_DEBUG(App, "no --data: no title in the working folder, beside pw32 or installed with it");
    return "";
}

// Whether the sound of the run goes into the shots folder, which the run
// makes when it is missing.
bool SoundInShotsFolder(const std::string& file, const std::string& shotsDir) {
    namespace fs = std::filesystem;
    return !shotsDir.empty() &&
           (fs::path(shotsDir) / "").lexically_normal() == (fs::path(file).parent_path() / "").lexically_normal();
}

// Why the sound of the run could not be written to `file`, known before the
// run: a folder by that name, or a folder for it that is not there or may
// not be written in; empty when none.
std::string SoundFileProblem(const std::string& file, const std::string& shotsDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(file, ec)) return std::strerror(EISDIR);
    if (SoundInShotsFolder(file, shotsDir)) return {};
    const fs::path folder = fs::path(file).parent_path();
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) return std::strerror(ec ? ec.value() : ENOENT);
    if (!fs::is_directory(status)) return std::strerror(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "pw32: %s\n", message.c_str());
    std::fprintf(stderr, "Try pw32 --help.\n");
    return 2;
}

// Windows-style quoting of one argument of the command-line text.
std::string Quote(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    std::string replayFile;
    std::string shotsDir;
    std::string soundFile;
    std::string printDir;
    std::string dataDir;
    int scale = 0;
    std::optional<std::uint32_t> seed;
    std::string commandLine;
    std::string startGiven;  // the /start= argument, when one was given

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg.rfind("--debug=", 0) == 0) {
            std::string error;
            if (!plat::debug::EnableList(std::string_view(arg).substr(8), &error)) return Fail(error);
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--check-display") {
            // Whether a window can be opened on the display named, without
            // showing one: scripts choose a window or a headless run by it.
            plat::RegisterSdlBackend();
            plat::BackendOptions probe;
            probe.probe = true;
            std::string why = "no display is named (DISPLAY, WAYLAND_DISPLAY)";
            const bool window = plat::DisplayPresent() && plat::StartBackend(probe, &why) == plat::BackendKind::Sdl;
            plat::StopBackend();
            if (!window) std::fprintf(stderr, "pw32: no window can be opened (%s)\n", why.c_str());
            return window ? 0 : 1;
        } else if (arg == "--replay" || arg == "--shots" || arg == "--sound" || arg == "--data" ||
                   arg == "--scale" || arg == "--print-dir" || arg == "--seed") {
            const char* v = value(arg.c_str());
            if (v == nullptr) return Fail(arg + " needs a value");
            if (arg == "--replay") replayFile = v;
            if (arg == "--shots") shotsDir = v;
            if (arg == "--sound") soundFile = v;
            if (arg == "--print-dir") printDir = v;
            if (arg == "--data") {
                // An empty name would quietly stand for no --data at all.
                if (*v == 0) return Fail("--data needs the title's folder, not an empty name");
                dataDir = v;
            }
            if (arg == "--scale") {
                char* end = nullptr;
                const long n = std::strtol(v, &end, 10);
                if (end == v || *end != 0 || n < 1 || n > 8) return Fail("--scale needs a whole number from 1 to 8");
                scale = static_cast<int>(n);
            }
            if (arg == "--seed") {
                char* end = nullptr;
                errno = 0;
                const unsigned long long n = std::strtoull(v, &end, 10);
                if (end == v || *end != 0 || *v == '-' || errno != 0 || n > 0xFFFFFFFFull) {
                    return Fail("--seed needs a whole number from 0 to 4294967295");
                }
                seed = static_cast<std::uint32_t>(n);
            }
        } else if (arg.rfind("--", 0) == 0) {
            return Fail("unknown option " + arg);
        } else {
            // The title's own start entry: a whole number from 1 (its list's
            // length is checked once the page data is read).
            std::string lower = arg;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The title reads nothing else from its command line: an argument
            // it would pass over unread (start=2, -start=2) is refused.
            if (lower.rfind("/start=", 0) != 0) {
                const std::size_t at = lower.find("start=");
                if (at != std::string::npos && at <= 2)
                    return Fail(arg + ": not taken: the start entry is given as /start=" + arg.substr(at + 6));
                return Fail(arg + ": not taken: besides the options, the title takes /start=N only");
            }
            {
                // The start-up reads the first one only: a second is refused
                // rather than left unread.
                if (!startGiven.empty())
                    return Fail(arg + ": /start= is given twice (" + startGiven +
                                " before it): the title starts at one entry of its start-page list");
                startGiven = arg;
                const std::string number = arg.substr(7);
                char* end = nullptr;
                errno = 0;
                const long n = std::strtol(number.c_str(), &end, 10);
                if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0])) || *end != 0 || errno != 0 ||
                    n < 1 || n > 0x7FFFFFFF)
                    return Fail(arg +
                                ": /start= needs a whole number from 1 (an entry of the title's start-page list)");
            }
            if (!commandLine.empty()) commandLine += ' ';
            commandLine += Quote(arg);
        }
    }

    namespace fs = std::filesystem;
    // Relative names given on the command line are taken before moving to the data folder.
    std::error_code ec;
    if (!replayFile.empty()) replayFile = fs::absolute(replayFile, ec).string();
    if (!shotsDir.empty()) shotsDir = fs::absolute(shotsDir, ec).string();
    if (!soundFile.empty()) {
        headless = true;
        if (fs::path(soundFile).is_relative() && !shotsDir.empty()) soundFile = (fs::path(shotsDir) / soundFile).string();
        soundFile = fs::absolute(soundFile, ec).string();
        if (const std::string why = SoundFileProblem(soundFile, shotsDir); !why.empty())
            return Fail("cannot write the sound to " + soundFile + ": " + why);
    }
    if (!printDir.empty()) printDir = fs::absolute(printDir, ec).string();
    // So are relative per-user folders and the box and dialog logs.
    for (const char* variable : {"PW_CONFIG_DIR", "PW_DATA_DIR", "PW_MSGBOX_LOG", "PW_DIALOG_LOG"}) {
        const char* folder = std::getenv(variable);
        if (folder == nullptr || folder[0] == 0 || folder[0] == '/') continue;
        const fs::path absolute = fs::absolute(folder, ec);
        if (ec) return Fail(std::string("cannot resolve ") + variable + " " + folder + ": " + ec.message());
        ::setenv(variable, absolute.c_str(), 1);
    }
    if (dataDir.empty()) dataDir = TitleFolderWithoutData();
    if (!dataDir.empty()) {
        const fs::path dir = fs::absolute(dataDir, ec);
        if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
            return Fail("the data folder " + dataDir + " is not a folder (--data names the title's folder)");
        if (!fs::is_directory(dir, ec)) return Fail("the data folder " + dataDir + " does not exist");
        fs::current_path(dir, ec);
        if (ec) return Fail("cannot change to the data folder " + dataDir + ": " + ec.message());
        plat::SetModuleDirectory(dir.string().c_str());
    }

    CheckTitleFolder(dataDir.empty() ? fs::read_symlink("/proc/self/exe", ec).parent_path() : fs::current_path(ec));

    // Print jobs saved as PDF: the folder named, else a replay's shots folder.
    if (printDir.empty() && !replayFile.empty()) printDir = shotsDir;
    plat::SetPrintFolder(printDir);

    std::vector<plat::replay::Command> commands;
    if (!replayFile.empty()) {
        std::string error;
        if (!plat::replay::LoadFile(replayFile, &commands, &error)) return Fail(error);
        headless = true;
    }
    // Only a replay runs on the fixed date: any other run, headless too,
    // has today's.
    plat::UseFixedDate(!replayFile.empty());

    plat::RegisterSdlBackend();
    plat::BackendOptions options;
    options.headless = headless || !plat::DisplayPresent();
    options.scale = scale;
    std::string why;
    // In a window, shots are asked for by signal: the handler is in place
    // before the window shows, so that a shot asked for as soon as it is seen
    // does not end the program.
    if (!options.headless && !shotsDir.empty() && !plat::SaveShotsOnSignal(shotsDir, &why))
        std::fprintf(stderr, "pw32: no shots on SIGUSR1: %s\n", why.c_str());
    if (plat::StartBackend(options, &why) == plat::BackendKind::Headless) {
        if (!options.headless) std::fprintf(stderr, "pw32: no window could be opened (%s); running headless\n", why.c_str());
        plat::replay::Options replayOptions;
        replayOptions.shotsDir = shotsDir;
        plat::replay::Start(std::move(commands), replayOptions);
    }

    if (seed) SetRandomSeed(*seed);
    // The sound played is kept only to be written out.
    plat::headless::RecordWaves(!soundFile.empty());
    InstallProgramServices();
    const std::vector<std::string> missing = MissingProgramServices();
    if (!missing.empty()) {
        for (const std::string& name : missing) std::fprintf(stderr, "pw32: the service \"%s\" is not registered\n", name.c_str());
        plat::replay::Stop();
        plat::StopBackend();
        return 3;
    }
    std::vector<char> text(commandLine.begin(), commandLine.end());
    text.push_back(0);
    // From here INT and TERM close the program as closing its window does.
    plat::EndOnQuitSignals();
    const int code = WinMain(plat::GetModuleHandleA(nullptr), nullptr, text.data(), plat::SW_SHOWNORMAL);
    PW_DEBUG(Graphics, "%zu bitmaps alive at the end", plat::CountBitmaps());
    std::string soundError;
    if (!soundFile.empty() && SoundInShotsFolder(soundFile, shotsDir)) fs::create_directories(shotsDir, ec);
    const bool soundLost = !soundFile.empty() && !plat::headless::WriteCapturedWaves(soundFile, 44100, &soundError);
    if (soundLost) std::fprintf(stderr, "pw32: cannot write the sound to %s\n", soundError.c_str());
    plat::replay::Stop();
    plat::StopBackend();
    // Ended by a signal: the shell's code for it.
    if (const int signal = plat::QuitSignal(); signal != 0) return 128 + signal;
    // A title that never ran (its start-up failed or the user declined a
    // start-up question) ends with 1 so that scripts can tell; so does a
    // run whose sound asked for was not written.
    return (WinMainStartedTitle() || code != 0) && !(soundLost && code == 0) ? code : 1;
}
