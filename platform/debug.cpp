// Debug channels: the enabled set, the line writer and the test capture.
#include "platform/debug.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plat::debug {

namespace detail {
// Bit mask of the enabled channels, bit i for the Channel whose value is i. Enabled reads it with
// relaxed loads, and EnableList, Enable, DisableAll and Capture write it.
std::atomic<unsigned> g_enabled{0};
}

namespace {

// Indexed by Channel value, so the order must match the enum. EnableList sets bit i for the name
// at kNames[i], and Name looks names up by the same index.
constexpr const char* kNames[] = {"pagedata", "script", "pages", "media", "userdata",
                                  "platform", "dbase",  "graphics", "app", "installer"};
static_assert(std::size(kNames) == static_cast<size_t>(Channel::Count));

// One bit for each channel below Count. With the ten channels listed, this is (1 << 10) - 1 =
// 0x3FF.
constexpr unsigned kAll = (1u << static_cast<unsigned>(Channel::Count)) - 1;

// The open capture's lines; lines may come from the sound thread too.
std::mutex g_captureLock;
// g_capturing, g_quiet and g_captureLines are read and written only while g_captureLock is held.
bool g_capturing = false;
bool g_quiet = false;
std::vector<std::string> g_captureLines;

unsigned Bit(Channel channel) { return 1u << static_cast<unsigned>(channel); }

}  // namespace

// A value at or past Count, such as Channel::Count itself, gives "?" rather than reading past the
// table.
const char* Name(Channel channel) {
    const auto i = static_cast<size_t>(channel);
    return i < std::size(kNames) ? kNames[i] : "?";
}

std::string Names() {
    std::string out;
    for (const char* name : kNames) {
        if (!out.empty()) out += ',';
        out += name;
    }
    return out;
}

namespace {

// Formats into the 1024-byte buffer first. When vsnprintf reports a longer result, it formats
// again from a copy of the arguments, because the first call consumed args. For a 1500-character
// message, n is 1500, big holds 1501 bytes, and the resize drops the terminator.
void PrintList(Channel channel, const char* format, va_list args) {
    // Callers may read errno after their debug line: keep it as it was.
    const int savedErrno = errno;
    char body[1024];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(body, sizeof body, format, args);
    std::string line = std::string("pw32[") + Name(channel) + "]: ";
    if (n < 0) {
        line += "(bad debug format)";
    } else if (static_cast<size_t>(n) < sizeof body) {
        line.append(body, static_cast<size_t>(n));
    } else {
        // Longer than the buffer: format again at full size.
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        big.resize(static_cast<size_t>(n));
        line += big;
    }
    va_end(again);
    // Quiet applies only while a capture is open. Without one, every line goes to standard error.
    bool quiet = false;
    {
        std::lock_guard<std::mutex> lock(g_captureLock);
        // The line is stored before the newline is added, so captured lines never end in '\n'.
        if (g_capturing) {
            g_captureLines.push_back(line);
            quiet = g_quiet;
        }
    }
    if (!quiet) {
        line += '\n';
        // One write per line, so lines from two threads do not mix.
        std::fputs(line.c_str(), stderr);
    }
    errno = savedErrno;
}

}  // namespace

// Writes whether or not the channel is on; the Enabled test belongs to PW_DEBUG.
void Print(Channel channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintList(channel, format, args);
    va_end(args);
}

// Answers false on every path, whether or not it wrote.
bool Fail(Channel channel, const char* format, ...) {
    if (!Enabled(channel)) return false;
    va_list args;
    va_start(args, format);
    PrintList(channel, format, args);
    va_end(args);
    return false;
}

// Bits are collected locally and merged into g_enabled only after every name has been checked, so
// an unknown name leaves the set unchanged. Channels are only ever added here, never cleared.
// Empty pieces, as in "pages,,media" or a trailing comma, are skipped.
bool EnableList(std::string_view list, std::string* error) {
    unsigned bits = 0;
    size_t start = 0;
    // The loop runs while start <= size, so the piece after the last comma is read. For "a,b":
    // end=1 and start=2, then end=3 and start=4, which ends the loop. An empty list yields one
    // empty piece, which is skipped.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (name == "all") {
            bits |= kAll;
            continue;
        }
        bool found = false;
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (name == kNames[i]) {
                bits |= 1u << i;
                found = true;
            }
        }
        if (!found) {
            if (error != nullptr)
                *error = "unknown debug channel \"" + std::string(name) + "\" (channels: all," + Names() + ")";
            return false;
        }
    }
    detail::g_enabled.fetch_or(bits, std::memory_order_relaxed);
    return true;
}

void Enable(Channel channel, bool on) {
    if (on)
        detail::g_enabled.fetch_or(Bit(channel), std::memory_order_relaxed);
    else
        detail::g_enabled.fetch_and(~Bit(channel), std::memory_order_relaxed);
}

void DisableAll() { detail::g_enabled.store(0, std::memory_order_relaxed); }

// The constructor saves the mask before opening the capture, and clears lines left from an earlier
// capture.
Capture::Capture(std::vector<Channel> channels, bool quiet) : saved_(detail::g_enabled.load()) {
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_captureLines.clear();
    g_capturing = true;
    g_quiet = quiet;
    for (Channel channel : channels) detail::g_enabled.fetch_or(Bit(channel));
}

// Stores the saved mask whole, which also undoes any Enable or EnableList calls made while the
// capture lived.
Capture::~Capture() {
    detail::g_enabled.store(saved_);
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_capturing = false;
    g_captureLines.clear();
    g_quiet = false;
}

// Returns a copy, so the caller reads it without holding the lock.
std::vector<std::string> Capture::Lines() const {
    std::lock_guard<std::mutex> lock(g_captureLock);
    return g_captureLines;
}

bool Capture::Contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(g_captureLock);
    for (const std::string& line : g_captureLines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void Capture::Clear() {
    std::lock_guard<std::mutex> lock(g_captureLock);
    g_captureLines.clear();
}

}  // namespace plat::debug
