// Driving the headless backend from tests (and from the replay runner):
// the virtual clock, injected input, pumping, and a reset between tests.
//
// Injected input is queued as the hardware would deliver it and becomes
// window messages when the program reads its queue: points are screen
// coordinates; the window under the point (or the capture window) gets
// mouse messages, the focus window (else the active one) gets keys.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

namespace plat::headless {

// Back to a known state: every window destroyed (with their messages),
// classes unregistered, queues and timers emptied, key and mouse state
// cleared, the clock set to `clockMs`, the screen black on the default
// system palette, no feeder, the default stall handler, headless backend.
void Reset(DWORD clockMs = 0);

DWORD Clock();
void SetClock(DWORD ms);
// Moves the clock on; due timers then show in the queue.
void AdvanceClock(DWORD ms);

void InjectMouseMove(int x, int y);
void InjectMousePress(int x, int y, int button = 0);  // 0 left, 1 right, 2 middle
void InjectMouseRelease(int x, int y, int button = 0);
// Move, press, release.
void InjectClick(int x, int y, int button = 0);
// Move, press, release, double click, release (a class without CS_DBLCLKS
// sees the double click as a second press).
void InjectDoubleClick(int x, int y, int button = 0);
// A left click made at `time` on the clock (now or later), whatever the
// program is doing then: it joins the queue once the clock has reached its
// time (at the program's next look at its queue, when it is busy then),
// its messages carrying that time, as a window system stamps what the user
// did while the program was working. With `doubleClick` its press is a
// double click. GetMessageA, waiting, moves the clock on no further than the
// next click to come.
void InjectClickAt(DWORD time, int x, int y, bool doubleClick = false);
// Whether clicks made later (InjectClickAt) are still to come.
bool ClicksToCome();
void InjectKeyDown(UINT vk);
void InjectKeyUp(UINT vk);
// Down and up.
void InjectKey(UINT vk);
// One WM_CHAR per byte of the text.
void InjectText(const std::string& text);

// Reads and dispatches (with TranslateMessage) every message waiting now,
// without waiting; stops at WM_QUIT (left in the queue unless `takeQuit`).
// Answers the number of messages dispatched.
int PumpMessages(int maxMessages = 100000, bool takeQuit = false);
// Runs the clock on by `ms`, stopping at each timer due on the way to
// dispatch what is waiting. Answers false if WM_QUIT was seen.
bool RunFor(DWORD ms);

// Called when GetMessageA finds nothing: answer true when something was
// produced (input queued, a message posted or the clock moved); false lets
// the backend move the clock to the next timer, or stall.
using Feeder = std::function<bool()>;
void SetFeeder(Feeder feeder);
// Whether a feeder is set (a modal loop may then wait for its input).
bool HasFeeder();
// Set by a feeder that will produce no more input (a replay that has run
// its last command): a modal dialog waiting for an answer then has none to
// wait for, as without a feeder.
void SetInputEnded(bool ended);
// Whether a modal loop can still get an answer from the user: false without
// a feeder, or once its input has ended.
bool CanAnswer();
// With a feeder set, a program that only peeks (busy idle work) also gets
// it called after this many empty peeks in a row (default 2000).
void SetPeekPatience(std::uint64_t emptyPeeks);
// With a feeder set, taking this many messages in a row without the queue
// ever being empty ends the run as stalled (default 1000000): a window that
// never validates its WM_PAINT would otherwise keep the program from waiting.
void SetBusyLimit(std::uint64_t messages);

// Called when a headless run can never get another message: by default it
// prints the reason on stderr and ends the process with exit code 3. A
// handler that returns (a test recording the stall) makes GetMessageA answer
// 0 with a WM_QUIT whose wParam is 3, so the program's loop ends.
using StallHandler = std::function<void(const std::string& reason)>;
void SetStallHandler(StallHandler handler);
void DefaultStallHandler(const std::string& reason);

// The earliest due time of any timer; false when there is none.
bool NextTimerDue(DWORD* due);

}  // namespace plat::headless
