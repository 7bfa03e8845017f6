/*
 * Checks that what a try left in the user's folders survives a restart. In a try's process,
 * SaveKept pushes the user's record and toggles to disk, LookNow takes the state name, the
 * pointer, a hash of what the open pages show and a hash of the config and data files, and
 * ArmRestart holds that look. At the program's end, KeepForRestart copies the folders to the armed
 * dir and writes before.txt there. Restart then runs this executable again in look mode on that
 * dir, and its LookAndEnd writes look.txt, which Restart reads back for the caller to set against
 * LookKept's.
 */
#include "tests/program/crawl/CrawlRestart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/QMCPageWindowService.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "tests/program/crawl/CrawlStage.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"

namespace crawl {

namespace {

namespace fs = std::filesystem;
using plat::replay::Command;

constexpr std::uint64_t kPrime = 1099511628211ull;

// Each call folds one string's std::hash into the running value and multiplies, so the result
// depends on the order the strings are fed in; both hashes below feed them in a fixed order.
std::uint64_t Mix(std::uint64_t h, const std::string& text) { return (h ^ std::hash<std::string>()(text)) * kPrime; }

// The files of the user's folders below `work`, their names from there on
// ("config/...", "data/...") and bytes, as one hash.
std::uint64_t FilesHash(const fs::path& work) {
    // The map sorts files by their relative name, so the hash does not depend on the order the
    // directory iterator yields them.
    std::map<std::string, std::string> files;
    for (const char* sub : {"config", "data"}) {
        std::error_code ec;
        // With the error_code overload, a missing config or data folder yields no entries instead
        // of throwing.
        for (const auto& entry : fs::recursive_directory_iterator(work / sub, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // Keys run from `work` on with '/' separators ("data/..."), so the same files copied
            // below another folder, as KeepForRestart does, hash the same.
            files[fs::relative(entry.path(), work, ec).generic_string()] = bytes.str();
        }
    }
    std::uint64_t h = 1469598103934665603ull;
    // Each file's name is mixed in before its bytes, so renaming a file with unchanged bytes still
    // changes the hash.
    for (const auto& [name, bytes] : files) h = Mix(Mix(h, name), bytes);
    return h;
}

// What each open page shows that the user's things may decide: each
// object's visibility, state and text, in the pages' and panels' order.
std::uint64_t ViewHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (QMCPageWindow* window : PageWindows().OpenPages()) {
        QMCString name;
        window->GetPageName(name);
        h = Mix(h, name.GetData());
        QMCPage* page = window->GetPage();
        // A window without a page still counts by its name alone.
        if (page == nullptr) continue;
        QMCPanelList& panels = page->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
            h = Mix(h, "panel " + std::to_string(p->GetId()) + (p->IsClosed() ? " closed" : ""));
            QMCDisplayObjectList& objects = p->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                // A null text is hashed as empty rather than used to build a std::string.
                const std::string text = o->GetObjectText().GetData() != nullptr ? o->GetObjectText().GetData() : "";
                h = Mix(h, std::to_string(o->GetId()) + " " + std::to_string(o->IsVisible()) + " " +
                               std::to_string(o->GetStateFlags()) + " " + text);
            }
        }
    }
    return h;
}

// Four lines: state name, pointer x and y, view hash, files hash; Read expects this layout, and
// `seen` and `error` are not written.
void Write(const fs::path& file, const KeptLook& look) {
    std::ofstream out(file, std::ios::trunc);
    out << look.state << "\n" << look.x << " " << look.y << "\n" << look.view << "\n" << look.files << "\n";
}

KeptLook Read(const fs::path& file) {
    KeptLook look;
    std::ifstream in(file);
    // A missing or empty file leaves `seen` false, which callers take as no look.
    if (!std::getline(in, look.state)) return look;
    // `seen` is true only where all four numbers parse, so a cut-short file also counts as no
    // look.
    look.seen = static_cast<bool>(in >> look.x >> look.y >> look.view >> look.files);
    return look;
}

// A replay's text for the commands; false where one has no text here (a
// key this crawl does not press, a shot).
bool ReplayText(const std::vector<Command>& commands, std::string* text) {
    std::ostringstream out;
    for (const Command& c : commands) {
        const std::string at = " " + std::to_string(c.a) + " " + std::to_string(c.b);
        switch (c.kind) {
            case Command::Wait: out << "wait " << c.a; break;
            case Command::Move: out << "move" << at; break;
            case Command::Click: out << "click" << at; break;
            case Command::DoubleClick: out << "dblclick" << at; break;
            case Command::Clicks: out << "clicks " << c.count << " " << c.apart << at; break;
            case Command::Press: out << "press" << at; break;
            case Command::Release: out << "release" << at; break;
            case Command::Type: out << "type " << c.text; break;
            case Command::Key:
                // Only these three keys have a name here; any other key fails the whole conversion
                // rather than being dropped.
                if (c.vk == plat::VK_RETURN) out << "key RETURN";
                else if (c.vk == plat::VK_ESCAPE) out << "key ESCAPE";
                else if (c.vk == plat::VK_TAB) out << "key TAB";
                else return false;
                break;
            default: return false;
        }
        out << "\n";
    }
    *text = out.str();
    return true;
}

// Set by ArmRestart and cleared by KeepForRestart, so the folders are copied at most once for each
// arming.
bool g_Armed = false;
fs::path g_Dir;
KeptLook g_Look;

}  // namespace

void SaveKept() {
    QMCTitleState* state = QMCTitleState::Get();
    // Does nothing before a title state exists.
    if (state == nullptr) return;
    if (QMCUserRecord* user = state->GetCurrentUser()) user->Save();
    state->GetOptionState().SaveToggles();
}

KeptLook LookNow(const std::string& work) {
    KeptLook look;
    look.seen = true;
    look.state = StateName();
    plat::POINT at{};
    // Where the cursor position cannot be read, x and y stay 0.
    if (plat::GetCursorPos(&at) != 0) {
        look.x = at.x;
        look.y = at.y;
    }
    look.view = ViewHash();
    look.files = FilesHash(work);
    return look;
}

void ArmRestart(const std::string& dir, const KeptLook& look) {
    g_Armed = true;
    g_Dir = dir;
    g_Look = look;
}

void KeepForRestart(const std::string& work) {
    if (!g_Armed) return;
    g_Armed = false;
    std::error_code ec;
    for (const char* sub : {"config", "data"}) {
        // The target is emptied first, so files the try deleted do not linger from a copy kept
        // earlier.
        fs::remove_all(g_Dir / sub, ec);
        fs::create_directories(g_Dir / sub, ec);
        fs::copy(fs::path(work) / sub, g_Dir / sub, fs::copy_options::recursive, ec);
    }
    // The files hash is taken again from the copy, replacing the one from ArmRestart, since the
    // program's end may write to the folders after the look was taken.
    g_Look.files = FilesHash(g_Dir);
    Write(g_Dir / "before.txt", g_Look);
}

KeptLook LookKept(const std::string& dir) { return Read(fs::path(dir) / "before.txt"); }

KeptLook Restart(const Options& options, const std::string& dir, const std::vector<Command>& way, int x, int y) {
    KeptLook look;
    std::vector<Command> commands = way;
    Command move;
    move.kind = Command::Move;
    move.a = x;
    move.b = y;
    Command wait;
    wait.kind = Command::Wait;
    wait.a = 2000;
    // The way is followed by a move to the try's pointer position and a wait of 2000, so the
    // restarted look is taken with the pointer where the try's was.
    commands.push_back(move);
    commands.push_back(wait);
    std::string text;
    if (!ReplayText(commands, &text)) {
        look.error = "its way holds a command no replay gives";
        return look;
    }
    const fs::path folder(dir);
    std::error_code ec;
    // An old look.txt is removed, so Read can only find what this run writes.
    fs::remove(folder / "look.txt", ec);
    std::ofstream(folder / "look.replay", std::ios::trunc) << text;
    // The child runs with the current directory as the title's folder and `dir` as its work
    // folder; main, given --look, keeps that folder's config and data and clears only print.
    std::vector<std::string> args = {"pw32_crawl", "--name", options.name, "--data", fs::current_path(ec).string(),
                                     "--work", dir, "--look", (folder / "look.replay").string()};
    // The relogin replay, where given, takes the place of the log-in replay.
    const std::string& login = options.relogin.empty() ? options.login : options.relogin;
    if (!login.empty()) {
        args.push_back("--login");
        args.push_back(login);
    }
    for (const std::string& word : options.titleArgs) args.push_back(word);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child's stdout and stderr go to look.log, whose first line becomes the error where
        // no look is written.
        const int log = ::open((folder / "look.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::close(log);
        }
        // A program that never comes to look is ended, as a try that never
        // settles is (the alarm outlives the exec).
        ::alarm(static_cast<unsigned>(options.settleLimitMs / 1000 + 1));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    if (pid < 0) {
        look.error = "no process for it";
        return look;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    look = Read(folder / "look.txt");
    // With the default limit of 120000 ms the alarm is 121 s; a child killed by SIGALRM before
    // writing look.txt "never came to look".
    if (!look.seen && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
        look.error = "it never came to look";
    } else if (!look.seen) {
        std::ifstream in(folder / "look.log");
        std::string first;
        std::getline(in, first);
        look.error = "it ended before it looked" + (first.empty() ? std::string() : " (" + first + ")");
    }
    return look;
}

void LookAndEnd(const Options& options) {
    // options.work here is the `dir` that Restart passed, so the look lands where Restart reads
    // it; std::_Exit skips the program's own end, and the flush is needed because _Exit does not
    // flush stdio.
    Write(fs::path(options.work) / "look.txt", LookNow(options.work));
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace crawl
