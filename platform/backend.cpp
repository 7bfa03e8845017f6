// Which backend runs: headless unless SDL was started.
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/platform_internal.h"

namespace plat {

namespace {
std::unique_ptr<detail::Backend> g_sdl;
bool g_reportOnStderr = false;
}

namespace detail {
Backend& ActiveBackend() { return g_sdl ? *g_sdl : HeadlessBackend(); }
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
    if (!g_sdl) {
        std::string why;
        g_sdl = detail::MakeSdlBackend(options, &why);
        if (!g_sdl && error != nullptr) *error = why;
    }
    g_reportOnStderr = !g_sdl;
    return g_sdl ? BackendKind::Sdl : BackendKind::Headless;
}

void StopBackend() {
    g_sdl.reset();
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
