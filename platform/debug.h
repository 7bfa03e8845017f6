// Debug channels: short diagnostic lines on standard error, one channel per
// area of the program, all off until `pw32 --debug=CHANNEL,...` turns some on.
//
//   PW_DEBUG(Pages, "page %d: template %s found", id, name);
//
// writes "pw32[pages]: page 3: template Atlas found" when the pages channel
// is on. When it is off the macro costs one load and one test: the format
// and its arguments are not evaluated. The format is checked like printf's.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace plat::debug {

enum class Channel : unsigned {
    PageData,  // "pagedata": page data files, archives, the template store's reads
    Script,    // "script": script loading and running
    Pages,     // "pages": page changes, panels, drawing, transitions
    Media,     // "media": waves, animations, movies
    UserData,  // "userdata": settings, profiles, notes, the user's own files
    Platform,  // "platform": files, windows, the backend
    Dbase,     // "dbase": tables and memo files
    Graphics,  // "graphics": pictures, palettes, fonts
    App,       // "app": start-up, data paths, version files
    Installer, // "installer": the installer support library
    Count
};

namespace detail {
extern std::atomic<unsigned> g_enabled;
}

inline bool Enabled(Channel channel) {
    return (detail::g_enabled.load(std::memory_order_relaxed) & (1u << static_cast<unsigned>(channel))) != 0;
}

// Writes one line on the channel (a newline is added). Prefer PW_DEBUG,
// which skips the formatting when the channel is off.
void Print(Channel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// For failure paths: writes the line when the channel is on and answers
// false, so `if (bad) return plat::debug::Fail(Channel::PageData, "why");`
// logs the reason where it returns.
bool Fail(Channel channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The channel's name as `--debug` takes it ("pages").
const char* Name(Channel channel);
// Every channel's name, comma separated, for help and error texts.
std::string Names();

// Turns on the channels named in a comma-separated list ("pages,media" or
// "all"). On an unknown name answers false with a message in `error` and
// changes nothing.
bool EnableList(std::string_view list, std::string* error);
void Enable(Channel channel, bool on);
void DisableAll();

// Collects the lines written while it lives (they still go to standard
// error unless `quiet`), for tests. Turns on the given channels and restores
// the previous set when it ends.
class Capture {
public:
    explicit Capture(std::vector<Channel> channels, bool quiet = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The lines so far, each as written ("pw32[pages]: ..."), without newlines.
    std::vector<std::string> Lines() const;
    // True when some line contains `text`.
    bool Contains(std::string_view text) const;
    void Clear();

private:
    unsigned saved_;
};

}  // namespace plat::debug

#define PW_DEBUG(channel, ...)                                                                  \
    do {                                                                                        \
        if (::plat::debug::Enabled(::plat::debug::Channel::channel))                            \
            ::plat::debug::Print(::plat::debug::Channel::channel, __VA_ARGS__);                 \
    } while (0)
