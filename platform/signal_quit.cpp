// Ending on SIGINT and SIGTERM: the handler notes the signal (and ends a box
// shown by a process of its own); the program's own thread closes the
// program when it next looks at its queue.
#include "platform/signal_quit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"

namespace plat {

namespace {

// How long the close may take before the program is ended at once.
constexpr unsigned kGraceSeconds = 10;

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_inBox = 0;
volatile pid_t g_pid = 0;
bool g_acted = false;

// Writes `n` in decimal at `out`; answers the end.
char* PutNumber(char* out, long n) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < 24);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// Sends the signal to the processes this one started: the box of the window
// system that is up (calls safe in a signal handler only).
void ForwardToChildren(int signal) {
    char path[64] = "/proc/self/task/";
    char* end = PutNumber(path + std::strlen(path), static_cast<long>(g_pid));
    std::memcpy(end, "/children", 10);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    long pid = 0;
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] >= '0' && buffer[i] <= '9') {
            pid = pid * 10 + (buffer[i] - '0');
        } else {
            if (pid > 0) ::kill(static_cast<pid_t>(pid), signal);
            pid = 0;
        }
    }
    if (pid > 0) ::kill(static_cast<pid_t>(pid), signal);
}

void OnQuitSignal(int signal) {
    // A copy of the program made by fork (the window system's box) ends at once.
    if (::getpid() != g_pid) ::_exit(128 + signal);
    if (g_signal != 0) ::_exit(128 + g_signal);
    g_signal = signal;
    if (g_inBox != 0) ForwardToChildren(signal);
    ::alarm(kGraceSeconds);
}

void OnGraceOver(int) { ::_exit(128 + (g_signal != 0 ? g_signal : SIGALRM)); }

}  // namespace

void EndOnQuitSignals() {
    g_pid = ::getpid();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on: a table's write is never cut short by one.
    action.sa_flags = SA_RESTART;
    action.sa_handler = &OnQuitSignal;
    for (const int signal : {SIGINT, SIGTERM})
        if (sigaction(signal, &action, nullptr) != 0)
            PW_DEBUG(Platform, "cannot catch signal %d: %s", signal, std::strerror(errno));
    action.sa_handler = &OnGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

int QuitSignal() { return g_signal; }

namespace detail {

void ActOnQuitSignal() {
    if (g_signal == 0 || g_acted || ModalDialogOpen()) return;
    g_acted = true;
    PW_DEBUG(Platform, "signal %d: closing the program", static_cast<int>(g_signal));
    if (HWND main = MainWindow()) {
        PostMessageA(main, WM_CLOSE, 0, 0);
    } else {
        PostQuitMessage(0);
    }
}

bool QuitSignalWaiting() { return g_signal != 0 && !g_acted; }

BoxOfItsOwn::BoxOfItsOwn() { g_inBox = 1; }
BoxOfItsOwn::~BoxOfItsOwn() { g_inBox = 0; }

}  // namespace detail

}  // namespace plat
