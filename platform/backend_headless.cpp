// The headless backend: a virtual clock, input injected by tests or the
// replay runner, and the screen kept in memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/waveout_internal.h"
#include "platform/screen.h"

namespace plat {

namespace {

// Asked for input when the queue would otherwise run dry: Wait takes a true answer as something
// having arrived, and EmptyPeek calls it on every g_peekPatience-th empty peek.
headless::Feeder g_feeder;
// Cleared by SetFeeder; CanAnswer is true only while a feeder is set and this is false.
bool g_inputEnded = false;
// When set, it replaces DefaultStallHandler, which ends the process with status 3.
headless::StallHandler g_stall;
// Empty peeks between two turns of the feeder or the timed clicks; SetPeekPatience turns 0 into 1,
// so the modulo in EmptyPeek never divides by zero.
std::uint64_t g_peekPatience = 2000;
// Messages taken in one run without the queue emptying before a replay is ended; only checked
// while a feeder is set.
std::uint64_t g_busyLimit = 1000000;

// Clicks made at a later time (InjectClickAt), in time order.
struct TimedClick {
    // Virtual-clock milliseconds, always compared by signed difference so that a clock wrapping
    // past 0xFFFFFFFF still orders correctly.
    DWORD time;
    int x;
    int y;
    bool doubleClick;
};
// Kept sorted by InjectClickAt; clicks with equal times stay in the order they were injected.
std::deque<TimedClick> g_timedClicks;

// Events not made from a timed click carry time 0.
void Mouse(detail::InputEvent::Kind kind, int x, int y, int button, DWORD time = 0) {
    detail::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.time = time;
    detail::QueueInput(e);
}

// The clicks whose time has come join the queue, each with its own time.
void QueueDueClicks() {
    const DWORD now = detail::VirtualNow();
    // Signed difference: now 5 and a click at 0xFFFFFFFE give 7, so the click counts as due across
    // the wrap. Every due click is drained in one call, each as move, press (or double click) and
    // release on button 0, all stamped with the click's own time.
    while (!g_timedClicks.empty() && static_cast<std::int32_t>(now - g_timedClicks.front().time) >= 0) {
        const TimedClick c = g_timedClicks.front();
        g_timedClicks.pop_front();
        Mouse(detail::InputEvent::MouseMove, c.x, c.y, 0, c.time);
        Mouse(c.doubleClick ? detail::InputEvent::DoubleClick : detail::InputEvent::ButtonDown, c.x, c.y, 0, c.time);
        Mouse(detail::InputEvent::ButtonUp, c.x, c.y, 0, c.time);
    }
}

// Moves the clock on to the next click to come, or by `timeoutMs` (a timer
// due) when that is sooner.
void ClockToNextClick(DWORD timeoutMs) {
    const DWORD now = detail::VirtualNow();
    // Callers check first that a click is waiting.
    DWORD until = g_timedClicks.front().time;
    // Example: now 1000, click at 1500, timeout 200: 1500 - 1200 > 0, so the clock stops at 1200
    // for the timer. An infinite or zero timeout is ignored.
    if (timeoutMs != detail::kInfinite && timeoutMs > 0 && static_cast<std::int32_t>(until - (now + timeoutMs)) > 0) {
        until = now + timeoutMs;
    }
    // The clock only moves forward; a click already due leaves it as it is, and the next Pump
    // queues that click.
    if (static_cast<std::int32_t>(until - now) > 0) detail::SetVirtualNow(until);
}

// Answers false in both branches; the default handler does not come back, while a custom one lets
// Wait report that nothing arrived.
bool Stall(const std::string& reason) {
    if (g_stall) {
        g_stall(reason);
        return false;
    }
    headless::DefaultStallHandler(reason);
    return false;
}

class HeadlessBackendImpl final : public detail::Backend {
public:
    BackendKind Kind() const override { return BackendKind::Headless; }
    DWORD Now() override { return detail::VirtualNow(); }
    // No real time passes; only the virtual clock moves on.
    void Sleep(DWORD ms) override { detail::SetVirtualNow(detail::VirtualNow() + ms); }
    void Pump() override { QueueDueClicks(); }
    // Tried in order: timed clicks, the feeder, time passing up to a timer, then a stall. True
    // means something may now be pending.
    bool Wait(DWORD timeoutMs) override {
        if (!g_timedClicks.empty()) {
            ClockToNextClick(timeoutMs);
            return true;
        }
        if (g_feeder && g_feeder()) return true;
        if (timeoutMs != detail::kInfinite && timeoutMs > 0) {
            // Time passes up to the next timer.
            detail::SetVirtualNow(detail::VirtualNow() + timeoutMs);
            return true;
        }
        if (timeoutMs == 0) {
            return Stall("GetMessageA waits for a message that can never come: a timer is due but the message filter excludes it");
        }
        return Stall("GetMessageA has nothing to wait for: no message is pending, no timer is set and no input remains");
    }
    // `run` is the caller's count of messages taken since the queue was last empty.
    void Taken(const MSG& m, std::uint64_t run) override {
        // Under a replay, a program that never lets its queue empty would run
        // for ever without the replay going on: fail it with what it was doing.
        if (g_feeder && run >= g_busyLimit) {
            // A longer message is cut to fit by snprintf.
            char what[160];
            std::snprintf(what, sizeof what,
                          "the program took %llu messages without its queue ever emptying (the last: 0x%04X for window %p);"
                          " a WM_PAINT that is never validated, or a message that posts itself?",
                          static_cast<unsigned long long>(run), m.message, static_cast<void*>(m.hwnd));
            detail::ReportFatal(what);
        }
    }
    void EmptyPeek() override {
        // A program busy with idle work never waits; hand the feeder (or
        // the clicks to come) its turn now and then.
        if (detail::EmptyPeekCount() % g_peekPatience != 0) return;
        if (!g_timedClicks.empty()) {
            // An infinite timeout lets the clock jump straight to the next click.
            ClockToNextClick(detail::kInfinite);
        } else if (g_feeder) {
            g_feeder();
        }
    }
};

}  // namespace

namespace detail {

Backend& HeadlessBackend() {
    // Created on first use and never deleted.
    static HeadlessBackendImpl* b = new HeadlessBackendImpl();
    return *b;
}

// Does not return: the process exits with status 3 after the line is flushed.
void ReportFatal(const std::string& message) {
    std::fprintf(stderr, "pw32: %s\n", message.c_str());
    std::fflush(stderr);
    std::exit(3);
}

}  // namespace detail

namespace headless {

void DefaultStallHandler(const std::string& reason) { detail::ReportFatal("headless run stalled: " + reason); }

// Puts the headless world back to its starting state: windowed backend stopped, hooks and limits
// at their defaults, windows destroyed before the window manager and classes are reset, then the
// clock set and the screen cleared to index 0 with the system palette restored.
void Reset(DWORD clockMs) {
    StopBackend();
    g_feeder = nullptr;
    g_timedClicks.clear();
    g_stall = nullptr;
    g_peekPatience = 2000;
    g_busyLimit = 1000000;
    detail::DestroyAllWindows();
    detail::ResetWindowManager();
    detail::ResetWindowClasses();
    detail::ResetWaveDevices();
    detail::ResetTimers();
    detail::ResetCaret();
    detail::ResetQueues();
    detail::SetVirtualNow(clockMs);
    Screen& s = GetScreen();
    s.pixels.fill(0);
    ResetSystemPalette(s);
}

DWORD Clock() { return detail::VirtualNow(); }
void SetClock(DWORD ms) { detail::SetVirtualNow(ms); }
void AdvanceClock(DWORD ms) { detail::SetVirtualNow(detail::VirtualNow() + ms); }

namespace {
void Key(detail::InputEvent::Kind kind, UINT vk) {
    detail::InputEvent e;
    e.kind = kind;
    // Only the low byte is kept: 0x1A5 is queued as 0xA5.
    e.vk = vk & 0xFF;
    detail::QueueInput(e);
}
}  // namespace

void InjectMouseMove(int x, int y) { Mouse(detail::InputEvent::MouseMove, x, y, 0); }
void InjectMousePress(int x, int y, int button) { Mouse(detail::InputEvent::ButtonDown, x, y, button); }
void InjectMouseRelease(int x, int y, int button) { Mouse(detail::InputEvent::ButtonUp, x, y, button); }
void InjectClick(int x, int y, int button) {
    InjectMouseMove(x, y);
    InjectMousePress(x, y, button);
    InjectMouseRelease(x, y, button);
}
// Gives move, press, release, double click, release, the order Windows delivers for a double
// click.
void InjectDoubleClick(int x, int y, int button) {
    InjectClick(x, y, button);
    Mouse(detail::InputEvent::DoubleClick, x, y, button);
    InjectMouseRelease(x, y, button);
}
void InjectClickAt(DWORD time, int x, int y, bool doubleClick) {
    auto at = g_timedClicks.end();
    while (at != g_timedClicks.begin() && static_cast<std::int32_t>(std::prev(at)->time - time) > 0) --at;
    g_timedClicks.insert(at, TimedClick{time, x, y, doubleClick});
}
bool ClicksToCome() { return !g_timedClicks.empty(); }
void InjectKeyDown(UINT vk) { Key(detail::InputEvent::KeyDown, vk); }
void InjectKeyUp(UINT vk) { Key(detail::InputEvent::KeyUp, vk); }
void InjectKey(UINT vk) {
    InjectKeyDown(vk);
    InjectKeyUp(vk);
}
void InjectText(const std::string& text) {
    // Each byte becomes one Char event, undecoded: a two-byte UTF-8 character queues two.
    for (unsigned char c : text) {
        detail::InputEvent e;
        e.kind = detail::InputEvent::Char;
        e.ch = c;
        detail::QueueInput(e);
    }
}

int PumpMessages(int maxMessages, bool takeQuit) {
    int n = 0;
    MSG m;
    // Peeked without removing first, so a WM_QUIT can be left in the queue; it is never counted in
    // the answer.
    while (n < maxMessages && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_QUIT) {
            if (takeQuit) PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
            break;
        }
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&m);
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

bool RunFor(DWORD ms) {
    const DWORD end = Clock() + ms;
    MSG m;
    while (true) {
        PumpMessages();
        // A quit left by PumpMessages ends the run early with false.
        if (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && m.message == WM_QUIT) return false;
        const DWORD now = Clock();
        // Signed difference, so an end past the clock's wrap still counts as later.
        if (static_cast<std::int32_t>(end - now) <= 0) return true;
        DWORD due = 0;
        // Example: now 100, end 600, timer due at 250: the clock goes to 250 and the loop pumps
        // again; with the timer at 700 it goes to 600, and the next pass answers true.
        if (detail::NextTimerDue(&due) && static_cast<std::int32_t>(due - now) > 0 &&
            static_cast<std::int32_t>(due - end) < 0) {
            SetClock(due);
        } else {
            // No timer before the end, or a due timer that pumping did not
            // take (filtered): move on to the end.
            SetClock(end);
        }
    }
}

void SetFeeder(Feeder feeder) {
    g_feeder = std::move(feeder);
    g_inputEnded = false;
}
bool HasFeeder() { return static_cast<bool>(g_feeder); }
void SetInputEnded(bool ended) { g_inputEnded = ended; }
bool CanAnswer() { return g_feeder && !g_inputEnded; }
void SetPeekPatience(std::uint64_t emptyPeeks) { g_peekPatience = emptyPeeks == 0 ? 1 : emptyPeeks; }
void SetBusyLimit(std::uint64_t messages) { g_busyLimit = messages == 0 ? 1 : messages; }
void SetStallHandler(StallHandler handler) { g_stall = std::move(handler); }
// A null `due` answers false without asking the timers.
bool NextTimerDue(DWORD* due) { return due != nullptr && detail::NextTimerDue(due); }

}  // namespace headless
}  // namespace plat
