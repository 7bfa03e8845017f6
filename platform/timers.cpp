// Window timers on the one clock.
#include "platform/timers.h"

#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/waveout_internal.h"
#include "platform/windows.h"

namespace plat {

namespace {

// `due` is the tick count at which the timer next fires, and `proc` is passed on in the message's
// lParam.
struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0;
};

// Ties in due time go to the earlier entry, because TakeDueTimer replaces its pick only on a
// strictly earlier due.
std::vector<Timer> g_timers;  // in the order they were set
// Ids for windowless timers count up from 0x7F00 and start there again if the counter wraps to 0.
UINT_PTR g_nextThreadTimerId = 0x7F00;

// The signed difference survives tick wrap: due 0xFFFFFFF0 and now 0x10 differ by +0x20, so the
// timer is due.
bool IsDue(DWORD due, DWORD now) { return static_cast<std::int32_t>(now - due) >= 0; }

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd != nullptr && !IsWindow(hwnd)) return 0;
    // Clamping elapse to 10..0x7FFFFFFF keeps each due less than half the tick range ahead, which
    // the signed comparisons need.
    if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
    if (elapse > 0x7FFFFFFFu) elapse = 0x7FFFFFFFu;
    const DWORD now = GetTickCount();
    if (hwnd == nullptr) {
        // Timers without a window get an id of their own, unless an existing one is named.
        for (auto& t : g_timers) {
            // Id 0 never matches here, so a windowless SetTimer with id 0 always makes a new
            // timer.
            if (t.hwnd == nullptr && t.id == id && id != 0) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = now + elapse;
                return id;
            }
        }
        // A new windowless timer ignores the id the caller passed and takes the next generated
        // one.
        id = g_nextThreadTimerId++;
        if (g_nextThreadTimerId == 0) g_nextThreadTimerId = 0x7F00;
    } else {
        for (auto& t : g_timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.proc = proc;
                t.due = now + elapse;
                // A window timer with id 0 is stored under 0 but answered as 1, so the caller sees
                // a nonzero result.
                return id == 0 ? 1 : id;
            }
        }
    }
    // A new timer first falls due `elapse` ms from now.
    g_timers.push_back(Timer{hwnd, id, elapse, proc, now + elapse});
    return (hwnd != nullptr && id == 0) ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    // Only the first match is erased, and the loop returns at once, so the invalidated iterator is
    // never used.
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            g_timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

namespace detail {

// Finds the earliest due among timers and the wave device as a signed offset from now, so an
// overdue one stays in the past. With now 1000 and dues 1050 and 990, best is -10 and *due is 990.
// Answers false when nothing is pending.
bool NextTimerDue(DWORD* due) {
    const DWORD now = GetTickCount();
    bool found = false;
    std::int32_t best = 0;
    for (const auto& t : g_timers) {
        const std::int32_t left = static_cast<std::int32_t>(t.due - now);
        if (!found || left < best) {
            best = left;
            found = true;
        }
    }
    // A wave device finishing a buffer wakes the program like a timer.
    DWORD waveDue = 0;
    if (NextWaveDue(&waveDue)) {
        const std::int32_t left = static_cast<std::int32_t>(waveDue - now);
        if (!found || left < best) best = left;
        found = true;
    }
    if (!found) return false;
    *due = now + static_cast<DWORD>(best);
    return true;
}

// A null filter takes any timer, HWND_MESSAGE_ONLY takes only windowless ones, and any other
// filter goes through MatchesWindowFilter.
bool TakeDueTimer(HWND filter, bool remove, MSG* msg) {
    const DWORD now = GetTickCount();
    Timer* pick = nullptr;
    for (auto& t : g_timers) {
        if (!IsDue(t.due, now)) continue;
        if (filter != nullptr) {
            if (filter == HWND_MESSAGE_ONLY) {
                if (t.hwnd != nullptr) continue;
            } else if (t.hwnd == nullptr || !MatchesWindowFilter(t.hwnd, filter)) {
                continue;
            }
        }
        // The timer that fell due first goes first.
        if (pick == nullptr || static_cast<std::int32_t>(t.due - pick->due) < 0) pick = &t;
    }
    if (pick == nullptr) return false;
    msg->hwnd = pick->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = pick->id;
    msg->lParam = reinterpret_cast<LPARAM>(pick->proc);
    msg->time = now;
    // Rearming counts from now, not from the old due, so missed periods give one WM_TIMER; a peek
    // without removal leaves the timer due.
    if (remove) pick->due = now + pick->elapse;
    return true;
}

void KillWindowTimers(HWND hwnd) {
    // Removes every timer of the window, whatever its id.
    std::erase_if(g_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void ResetTimers() {
    g_timers.clear();
    // Ids start again at 0x7F00, as in a fresh process.
    g_nextThreadTimerId = 0x7F00;
}

}  // namespace detail
}  // namespace plat
