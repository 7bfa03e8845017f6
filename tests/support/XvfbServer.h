// An X server of a test's own: Xvfb on a display number it finds free,
// ended (SIGTERM, then SIGKILL) when this goes, so that no exit path of a
// test leaves it behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/Concat.h"

namespace pwtest {

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    // Starts the server with a screen `width` by `height`, its output in
    // `log`; false when it does not come up within a minute (a busy machine
    // can be slow to start it: the wait is a bound, not a delay).
    bool Start(int width, int height, const std::string& log) {
        Stop();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // -noreset: a server that resets when its last client leaves
        // refuses the next client's connection while it does.
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        const bool started = posix_spawnp(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (!started) pid_ = -1;
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pollfd p{fds[0], POLLIN, 0};
        while (started && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            if (::poll(&p, 1, 100) <= 0) continue;
            char c[16];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return false;
        }
        display_ = Concat(":", number.substr(0, number.find('\n')));
        return true;
    }

    // ":N" once started.
    const std::string& Display() const { return display_; }

    void Stop() {
        display_.clear();
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 250 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace pwtest
