/*
 * Stands in for the Windows shell calls on a POSIX desktop. ShellExecuteA starts a program
 * directly, and sends a document or URL to the desktop opener: the path set by SetDesktopOpener,
 * else xdg-open found on the PATH. Headless, it only records the request. One process-wide
 * ShellState, built on first use, holds the request log, the opener override and the started
 * children, which Spawn reaps before each new start. FindExecutableA reports the same opener,
 * GetFileTitleA cuts a path to its last part, and WinHelpA records its call.
 */
#include "platform/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/memory.h"

extern char** environ;

namespace plat {

namespace {

// The log grows with each recorded request until ClearShellLog; an empty opener means the PATH is
// searched on each use.
struct ShellState {
    std::vector<ShellRecord> log;
    std::string opener;
    // Programs started and not yet seen to end (reaped on later calls).
    std::vector<pid_t> children;
};

// A function-local static, so the state is built on the first call.
ShellState& S() {
    static ShellState state;
    return state;
}

// Result codes travel in the handle type: 32 or less is an error, and 42 is this file's success
// value.
HINSTANCE Answer(UINT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

bool FileExists(const std::string& path) {
    struct stat st {};
    // An empty path is refused before stat is called; a directory also counts as existing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Answers the first "dir/name" on PATH that this process may execute, or empty when PATH is unset
// or nothing matches. Empty entries are skipped, so "/usr/bin::/bin" tests two directories.
std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string all(path);
    std::size_t start = 0;
    // The `<=` lets the part after the last colon be read. For "/a:/b" (size 5), end is first 2;
    // then start 3 finds no colon, so end is 5 and dir is "/b"; start 6 ends the loop.
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// An override is used as given; only FindExecutableA checks that it exists.
std::string Opener() { return S().opener.empty() ? FindOnPath("xdg-open") : S().opener; }

// Starts the program with its arguments, without a shell, and does not
// wait for it.
bool Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Programs started earlier that have ended are reaped now, without
    // waiting for those that still run.
    auto& children = S().children;
    for (std::size_t i = 0; i < children.size();) {
        int status = 0;
        // waitpid answers the pid when the child has ended, 0 while it runs and -1 on error; a
        // nonzero answer drops the entry either way.
        if (::waitpid(children[i], &status, WNOHANG) != 0) {
            // `i` is not advanced, because the next child moves into slot i.
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    pid_t pid = 0;
    // posix_spawnp searches PATH when the program has no slash, and argv[0] is the program string
    // itself.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    children.push_back(pid);
    return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR, int show) {
    // A missing file name fails before anything is recorded.
    if (file == nullptr || *file == '\0') return Answer(SE_ERR_FNF);
    ShellRecord record{operation != nullptr ? operation : "open", file, parameters != nullptr ? parameters : "", show};
    // Headless runs record the request and report success without checking that the file exists.
    if (IsHeadless()) {
        S().log.push_back(record);
        return Answer(42);
    }
    std::vector<std::string> args;
    // The whole parameter string becomes one argument and is never split at blanks.
    if (!record.parameters.empty()) args.push_back(record.parameters);
    std::string program = file;
    // A document (not a program) opens with the desktop opener.
    if (::access(file, X_OK) != 0) {
        // A name containing "://" is taken as a URL and need not exist as a file.
        if (!FileExists(file) && std::strstr(file, "://") == nullptr) return Answer(SE_ERR_FNF);
        program = Opener();
        if (program.empty()) return Answer(SE_ERR_NOASSOC);
        // The document goes before the parameters, giving "opener file parameters".
        args.insert(args.begin(), file);
    }
    // The request is logged before the spawn, so a start that fails is still recorded.
    S().log.push_back(record);
    return Spawn(program, args) ? Answer(42) : Answer(SE_ERR_FNF);
}

HINSTANCE FindExecutableA(LPCSTR file, LPCSTR, LPSTR result) {
    // The result is cleared first, so any failure leaves an empty string.
    if (result != nullptr) result[0] = '\0';
    if (file == nullptr || !FileExists(file)) return Answer(SE_ERR_FNF);
    const std::string opener = Opener();
    if (opener.empty() || !FileExists(opener)) return Answer(SE_ERR_NOASSOC);
    if (result != nullptr) {
        // A longer opener path is cut to MAX_PATH-1 bytes and always terminated.
        std::strncpy(result, opener.c_str(), MAX_PATH - 1);
        result[MAX_PATH - 1] = '\0';
    }
    return Answer(42);
}

short GetFileTitleA(LPCSTR file, LPSTR title, WORD size) {
    if (file == nullptr) return -1;
    const char* name = file;
    for (const char* p = file; *p != '\0'; ++p) {
        // `name` moves past each separator, so "C:\\dir\\a.txt" gives "a.txt"; a trailing
        // separator leaves an empty name and the answer -1.
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    }
    const std::size_t length = std::strlen(name);
    if (length == 0) return -1;
    // The size needed counts the terminating NUL: "a.txt" needs 6, so a size of 5 answers 6 and
    // writes nothing.
    if (title == nullptr || size < length + 1) return static_cast<short>(length + 1);
    std::memcpy(title, name, length + 1);
    return 0;
}

const std::vector<ShellRecord>& GetShellLog() { return S().log; }
void ClearShellLog() { S().log.clear(); }
void SetDesktopOpener(const std::string& path) { S().opener = path; }

BOOL WinHelpA(HWND /*window*/, LPCSTR helpFile, UINT command, UINT_PTR /*data*/) {
    S().log.push_back(ShellRecord{"help", helpFile != nullptr ? helpFile : "", std::to_string(command), 0});
    return command == HELP_QUIT ? TRUE : FALSE;
}

}  // namespace plat
