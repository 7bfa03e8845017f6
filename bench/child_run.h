// pw32 run as a child process by the whole-program benchmarks: headless, on
// the sample title the build makes, with the pages debug channel on so that
// every page window opened and page change done is seen (and timed) as it
// happens. Header-only:
// each benchmark program is one source.
#pragma once

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pwbench {

struct ChildRun {
    int exitCode = -1;           // -1 when it did not exit by itself
    double seconds = 0;          // start to exit, wall clock
    double firstPageSeconds = -1;  // start to the first page window open
    int pagesShown = 0;          // page windows opened and page changes done
    int changesDone = 0;         // page changes done alone
    long peakRssKb = 0;          // the child's peak resident size
    std::string lastLines;       // its last lines besides the debug channel's, for errors
};

// The build's pw32 and sample title folder, and the source tree's replays.
inline std::filesystem::path Pw32Path() { return std::filesystem::path(PW_BENCH_DIR) / "pw32"; }
inline std::filesystem::path SampleDir() { return std::filesystem::path(PW_BENCH_DIR) / "sample"; }
inline std::filesystem::path ReplayDir() { return std::filesystem::path(PW_SOURCE_DIR) / "tools" / "sample"; }

// The resident size of a running process in kB (VmRSS), 0 when it cannot
// be read.
inline long ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Called with the run so far and the child's process id after each page
// change the child reports, while it runs on.
using OnPageChange = std::function<void(const ChildRun&, pid_t)>;

// Runs `pw32 --headless --debug=pages --data SAMPLE --shots ... ARGS...` with
// its user data, settings and shots in a fresh folder under `scratch`.
inline ChildRun RunPw32(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                        const OnPageChange& onChange = {}) {
    namespace fs = std::filesystem;
    ChildRun run;
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch / "data", ec);
    fs::create_directories(scratch / "config", ec);
    fs::create_directories(scratch / "shots", ec);

    std::vector<std::string> words = {Pw32Path().string(), "--headless", "--debug=pages", "--data",
                                      SampleDir().string(), "--shots", (scratch / "shots").string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        run.lastLines = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    const std::string dataDir = (scratch / "data").string();
    const std::string configDir = (scratch / "config").string();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        run.lastLines = std::string("fork: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return run;
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("PW_DATA_DIR", dataDir.c_str(), 1);
        setenv("PW_CONFIG_DIR", configDir.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);

    // Line by line: the first page window open is the first page shown.
    FILE* in = fdopen(pipeFds[0], "r");
    char* line = nullptr;
    std::size_t cap = 0;
    std::vector<std::string> others;
    while (in != nullptr && getline(&line, &cap, in) >= 0) {
        const std::string text(line);
        const bool page = text.find("pw32[pages]: page ") == 0;
        if (page && text.find(": window open") != std::string::npos) {
            if (run.firstPageSeconds < 0) {
                run.firstPageSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
            ++run.pagesShown;
        } else if (page && text.find(": change done") != std::string::npos) {
            ++run.pagesShown;
            ++run.changesDone;
            if (onChange) onChange(run, pid);
        } else if (text.find("pw32[") != 0) {
            others.push_back(text);
            if (others.size() > 20) others.erase(others.begin());
        }
    }
    std::free(line);
    if (in != nullptr) std::fclose(in);

    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.peakRssKb = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const std::string& l : others) run.lastLines += l;
    return run;
}

}  // namespace pwbench
