// Which backend runs: headless unless the windowed backend was started.
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/debug.h"
#include "platform/platform_internal.h"

namespace plat {

namespace {
std::unique_ptr<detail::Backend> g_windowed;
detail::WindowedBackendFactory g_windowedFactory = nullptr;
bool g_reportOnStderr = false;
}  // namespace

namespace detail {
Backend& ActiveBackend() { return g_windowed ? *g_windowed : HeadlessBackend(); }
void SetWindowedBackendFactory(WindowedBackendFactory factory) { g_windowedFactory = factory; }
}  // namespace detail

bool DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != 0) || (w != nullptr && *w != 0);
}

BackendKind StartBackend(const BackendOptions& options, std::string* error) {
    if (options.headless) {
        StopBackend();
        g_reportOnStderr = true;
        return BackendKind::Headless;
    }
    if (!g_windowed) {
        std::string why = "no windowed backend is registered";
        if (g_windowedFactory != nullptr) g_windowed = g_windowedFactory(options, &why);
        if (!g_windowed) {
            PW_DEBUG(Platform, "staying headless: %s", why.c_str());
            if (error != nullptr) *error = why;
        }
    }
    // In a window too: a box cut off by the screen, or a start-up failure
    // that ends the program, can be read whole on the terminal.
    g_reportOnStderr = true;
    return g_windowed ? g_windowed->Kind() : BackendKind::Headless;
}

void StopBackend() {
    g_windowed.reset();
    g_reportOnStderr = false;
}

bool ReportsOnStandardError() { return g_reportOnStderr; }
void SetReportOnStandardError(bool on) { g_reportOnStderr = on; }

void ReportOnStandardError(const std::string& line) {
    if (!g_reportOnStderr) return;
    std::fprintf(stderr, "pw32: %s\n", line.c_str());
    std::fflush(stderr);
}

BackendKind CurrentBackend() { return detail::ActiveBackend().Kind(); }

}  // namespace plat
