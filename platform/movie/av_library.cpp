/*
 * Loads the five video shared libraries by the major version each was built against, then looks up
 * every call PW_AV_CALLS names, searching the handles in order. The outcome is kept in g_State, so
 * only the first call tries; a missing library or call leaves the state at -1 and g_Library
 * unfilled.
 */
#include "platform/movie/av_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/debug.h"

namespace plat {

namespace {

// Two levels, so the version macro is expanded before it is made text: the name becomes
// "libavutil.so." followed by the digits of LIBAVUTIL_VERSION_MAJOR.
#define PW_AV_TEXT(x) #x
#define PW_AV_SONAME(base, major) "lib" base ".so." PW_AV_TEXT(major)

AvLibrary g_Library;
int g_State = 0;  // 0 not tried, 1 loaded, -1 missing

}  // namespace

const AvLibrary* LoadAvLibrary() {
    if (g_State != 0) return g_State > 0 ? &g_Library : nullptr;
    // Set before trying, so every early return below leaves the failure recorded.
    g_State = -1;
    // Each library by the major version the program was built against.
    const char* const names[] = {
        PW_AV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),         PW_AV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        PW_AV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),       PW_AV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        PW_AV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
    void* handles[sizeof names / sizeof names[0]] = {};
    for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        handles[i] = ::dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* why = ::dlerror();
            PW_DEBUG(Media, "movies: cannot load %s: %s", names[i], why != nullptr ? why : "?");
            return nullptr;
        }
    }
    // Filled apart and copied to g_Library only when every call was found.
    AvLibrary loaded;
    auto find = [&](const char* name) -> void* {
        for (void* h : handles) {
            if (void* p = ::dlsym(h, name)) return p;
        }
        PW_DEBUG(Media, "movies: the video library has no %s", name);
        return nullptr;
    };
#define PW_AV_FIND(name)                                                             \
    loaded.name = reinterpret_cast<decltype(&::name)>(find(#name));                  \
    if (loaded.name == nullptr) return nullptr;
    PW_AV_CALLS(PW_AV_FIND)
#undef PW_AV_FIND
    g_Library = loaded;
    g_State = 1;
    return &g_Library;
}

const AvLibrary& Av() { return g_Library; }

}  // namespace plat
