// Which backend runs: headless unless SDL was started.
#include "platform/backend.h"

#include <cstdlib>
#include <memory>

#include "platform/platform_internal.h"

namespace plat {

namespace {
std::unique_ptr<detail::Backend> g_sdl;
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
        return BackendKind::Headless;
    }
    if (g_sdl) return BackendKind::Sdl;
    std::string why;
    g_sdl = detail::MakeSdlBackend(options, &why);
    if (!g_sdl && error != nullptr) *error = why;
    return g_sdl ? BackendKind::Sdl : BackendKind::Headless;
}

void StopBackend() { g_sdl.reset(); }

BackendKind CurrentBackend() { return detail::ActiveBackend().Kind(); }

}  // namespace plat
