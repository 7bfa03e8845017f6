// The clock behind GetTickCount, timeGetTime, Sleep and the timers.
#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "platform/platform_internal.h"

namespace plat {
namespace detail {

namespace {
// The virtual clock in milliseconds. It starts at 0 and changes only through SetVirtualNow.
DWORD g_virtualNow = 0;
}

DWORD VirtualNow() { return g_virtualNow; }
void SetVirtualNow(DWORD ms) { g_virtualNow = ms; }

DWORD RealNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds are summed in 64 bits and then cut to 32. For example, tv_sec 5 and
    // tv_nsec 250000000 give 5250 ms.
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps like the tick count does
}

void RealSleep(DWORD ms) {
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // When the wait is interrupted, nanosleep writes the time still left into ts, so the next pass
    // waits only for the rest and not the whole span again.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

DWORD StampClock::ToClock(DWORD stamp, DWORD collectedAt) {
    const DWORD lag = collectedAt - stamp;  // the offset, and how long the input waited
    const DWORD over = lag - offset_;
    // The cast to int32 makes a lag below the offset count as negative even across wrap. Such a
    // lag, or the first stamp, resets the offset.
    if (!known_ || static_cast<std::int32_t>(over) < 0) {
        known_ = true;
        offset_ = lag;
        setAt_ = collectedAt;
    } else if (const DWORD rise = (collectedAt - setAt_) / 1000; rise > 0) {
        offset_ += std::min(over, rise);
        setAt_ = collectedAt;
    }
    return stamp + offset_;
}

}  // namespace detail

// Both calls read the backend's Now, so they always agree.
DWORD GetTickCount() { return detail::ActiveBackend().Now(); }
DWORD timeGetTime() { return detail::ActiveBackend().Now(); }
void Sleep(DWORD ms) { detail::ActiveBackend().Sleep(ms); }

namespace {
bool g_FixedDate = true;
}  // namespace

void UseFixedDate(bool fixed) { g_FixedDate = fixed; }

std::time_t time(std::time_t* out) {
    constexpr std::time_t kHeadlessDay = 1777896000;  // 2026-05-04 12:00 UTC
    // Headless with the fixed date, the virtual clock adds whole seconds; for example, 65000 ms
    // adds 65. Otherwise the C library's time decides.
    const std::time_t now = IsHeadless() && g_FixedDate ? kHeadlessDay + static_cast<std::time_t>(detail::ActiveBackend().Now() / 1000u) : ::time(nullptr);
    if (out != nullptr) *out = now;
    return now;
}

}  // namespace plat
