// Shots on SIGUSR1: the handler only counts; the program's own thread saves
// the screen when it next waits.
#include "platform/signal_shots.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/debug.h"
#include "platform/screen.h"

namespace plat {

namespace {

// Signals received, counted only by the handler; it is lock-free so the handler may touch it.
std::atomic<unsigned> g_asked{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handler needs a lock-free counter");
// Signals already answered, touched only by the program's thread; the difference from g_asked is
// the number of shots owed.
unsigned g_saved = 0;
std::string g_folder;

// The handler only increments a counter; all file work waits for SaveSignalledShots.
void OnSignal(int) { g_asked.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

bool SaveShotsOnSignal(const std::string& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error != nullptr) *error = "cannot make the shots folder " + folder + ": " + ec.message();
        return debug::Fail(debug::Channel::Platform, "shots on signal: cannot make %s: %s", folder.c_str(), ec.message().c_str());
    }
    g_folder = folder;
    // Signals counted before this call count as answered, so calling it again does not save a
    // backlog.
    g_saved = g_asked.load();
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls cut by SIGUSR1 go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGUSR1, &action, nullptr) != 0) {
        const int why = errno;
        if (error != nullptr) *error = std::string("cannot catch SIGUSR1: ") + std::strerror(why);
        return debug::Fail(debug::Channel::Platform, "shots on signal: sigaction: %s", std::strerror(why));
    }
    return true;
}

void SaveSignalledShots() {
    // The count is taken once; signals arriving during the loop wait for the next call.
    const unsigned asked = g_asked.load(std::memory_order_relaxed);
    while (g_saved != asked) {
        ++g_saved;
        char name[32];
        // Names follow g_saved, so numbering runs on across calls: the third signal gives
        // shot-003.png, and past 999 the number simply grows wider.
        std::snprintf(name, sizeof name, "shot-%03u.png", g_saved);
        const std::filesystem::path path = std::filesystem::path(g_folder) / name;
        const std::string part = path.string() + ".part";
        std::error_code ec;
        // A failed write still uses up its number, so a later shot never takes the name of a
        // failed one.
        if (!SaveScreenPng(GetScreen(), part.c_str())) {
            PW_DEBUG(Platform, "shots on signal: cannot write %s", part.c_str());
            std::fprintf(stderr, "pw32: cannot write the shot %s\n", path.c_str());
            continue;
        }
        // Renaming the finished ".part" file makes the shot appear whole under its final name.
        std::filesystem::rename(part, path, ec);
        if (ec) {
            PW_DEBUG(Platform, "shots on signal: cannot rename %s: %s", part.c_str(), ec.message().c_str());
            std::fprintf(stderr, "pw32: cannot write the shot %s: %s\n", path.c_str(), ec.message().c_str());
        }
    }
}

}  // namespace plat
