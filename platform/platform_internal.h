// What the files of the platform layer share among themselves: the backend
// interface, the raw input queue and the timer table. Not for engine code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/win_types.h"

namespace plat {
struct WindowRecord;
}

namespace plat::detail {

constexpr DWORD kInfinite = 0xFFFFFFFFu;

// One backend: where time comes from, how input arrives and how the screen
// is shown.
class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind Kind() const = 0;
    // The clock that GetTickCount, timeGetTime and the timers read.
    virtual DWORD Now() = 0;
    virtual void Sleep(DWORD ms) = 0;
    // Gathers pending input into the input queue and shows screen changes.
    // Called on every look at the queue, so it must be cheap.
    virtual void Pump() {}
    // GetMessageA found nothing: block until input may have arrived or
    // `timeoutMs` passed (kInfinite: no timer pending). Answers false when
    // nothing can ever arrive and the stall handler returned.
    virtual bool Wait(DWORD timeoutMs) = 0;
    // PeekMessageA found nothing.
    virtual void EmptyPeek() {}
    // A message was taken; `run` counts those taken since the queue was last
    // found empty (a program that never lets it empty never waits).
    virtual void Taken(const struct ::plat::MSG&, std::uint64_t run) { (void)run; }
    // Shows a real message box and answers the button chosen; 0 when the
    // backend has no box of its own (the scripted answer is then used).
    virtual int ShowMessageBox(LPCSTR text, LPCSTR caption, UINT style) {
        (void)text;
        (void)caption;
        (void)style;
        return 0;
    }
};

// A box's or dialog's text as a reader of the terminal wants it: its own
// line breaks, the lines after the first indented under the report's first
// line (msgbox.cpp).
std::string ReadableText(const std::string& text);
// A text's lines as its own line breaks give them ("\r\n" counts as one);
// an empty text is one empty line (msgbox.cpp).
std::vector<std::string> TextParagraphs(const std::string& text);

Backend& ActiveBackend();
Backend& HeadlessBackend();

// Opens the windowed backend; null (with the reason in `error`) when it
// cannot open its window. The windowed backend lives in its own library,
// which registers its factory here (RegisterSdlBackend), so programs and
// tests that never open a window do not link it.
using WindowedBackendFactory = std::unique_ptr<Backend> (*)(const BackendOptions& options, std::string* error);
void SetWindowedBackendFactory(WindowedBackendFactory factory);

// Raw input, turned into window messages when the queue is read (so the
// window under the point, capture and focus are those of that moment).
struct InputEvent {
    enum Kind { MouseMove, ButtonDown, ButtonUp, DoubleClick, KeyDown, KeyUp, Char };
    Kind kind = MouseMove;
    int x = 0;       // screen point (mouse kinds)
    int y = 0;
    int button = 0;  // 0 left, 1 right, 2 middle
    UINT vk = 0;     // key kinds
    UINT ch = 0;     // Char
    DWORD time = 0;
};
void QueueInput(InputEvent event);
// Empties every queue (posted, input, quit) and forgets key and mouse state.
void ResetQueues();
// A message box that waited for an answer takes the input made meanwhile on
// the windows beneath it: the presses, keys and characters waiting in the
// queue are dropped (with their releases); releases of buttons and keys held
// since before the box, and moves, stay.
void DropInputTakenByBox();
// Whether the backend gives typed text apart from the keys (as Char input):
// a key then makes only its control character (TranslateMessage). Off by
// default and after ResetQueues.
void SetTypedTextApart(bool apart);
// The window that WM_CLOSE goes to when the user closes the program: the
// first top-level window still alive (null for none).
HWND MainWindow();

// Empty peeks since a message was last found.
std::uint64_t EmptyPeekCount();

// Timers (timers.cpp).
// The earliest due time of any timer; false when there is none.
bool NextTimerDue(DWORD* due);
// Finds a due timer for `filter` (null: any window) and builds its message;
// with `remove` the timer starts its next period.
bool TakeDueTimer(HWND filter, bool remove, struct ::plat::MSG* msg);
void KillWindowTimers(HWND hwnd);
void ResetTimers();

// Windows (windows.cpp).
void DestroyAllWindows();
void ResetWindowClasses();
// A window needing paint that matches the filter (null: any).
HWND FindWindowToPaint(HWND filter);
// Paints now every shown window that waits to be painted (parents before
// children, each once), so that the screen holds what the windows show
// before something stops the program from painting (a box of the window
// system's own, the program's windows hidden).
void PaintWaitingWindows();
// True when `hwnd` is `filter` or one of its descendants.
bool MatchesWindowFilter(HWND hwnd, HWND filter);

// The window manager (wm_*.cpp).
// Sets the non-client widths of a new window from its style.
void InitWindowFrame(WindowRecord* w);
// A top-level window left this screen area (hidden, moved or destroyed):
// what lies under it is drawn again.
void ScreenAreaUncovered(const RECT& screenRect);
// A window was shown, moved or sized: its frame is drawn again.
void WindowFrameChanged(HWND hwnd);
// A mouse button went down on a window (the message as read): activation by click.
void MouseActivate(HWND hwnd, UINT message, LRESULT hit);
// Back to no menus, cursors, dialog scripts (headless::Reset).
void ResetWindowManager();
// Activates a top-level window (or none) with the WM_ACTIVATE state given (windows.cpp).
HWND ActivateWindow(HWND hwnd, WPARAM state);

// The caret (caret.cpp): hidden while its window paints, gone with its
// window, forgotten by a reset.
void CaretBeginPaint(HWND hwnd);
void CaretEndPaint(HWND hwnd);
void CaretWindowDestroyed(HWND hwnd);
void ResetCaret();

// The headless clock (clock.cpp).
DWORD VirtualNow();
void SetVirtualNow(DWORD ms);
DWORD RealNow();
void RealSleep(DWORD ms);

// Maps the time stamps a window system puts on its input (a millisecond
// counter of its own) onto the clock, so that an input's message carries
// the moment it was made, not the moment it was collected. A stamp comes
// before its collection, so the smallest lag seen between the two is taken
// for the counters' offset: a stamp never maps later than its input was
// collected. The offset may rise by a millisecond a second (a counter that
// runs slow against this clock).
class StampClock {
public:
    DWORD ToClock(DWORD stamp, DWORD collectedAt);

private:
    bool known_ = false;
    DWORD offset_ = 0;
    DWORD setAt_ = 0;  // when the offset last moved
};

// Ending on a signal (signal_quit.cpp): starts the close asked for by
// SIGINT or SIGTERM, once, when no modal dialog is open; called on every
// look at the queue.
void ActOnQuitSignal();
// A quit signal came and has not yet closed the program (a modal dialog is
// open): loops that wait for messages end.
bool QuitSignalWaiting();
// While one lives, a box shown by a process of its own (the window
// system's) is up: a quit signal is passed on to it so that it ends.
class BoxOfItsOwn {
public:
    BoxOfItsOwn();
    ~BoxOfItsOwn();
    BoxOfItsOwn(const BoxOfItsOwn&) = delete;
    BoxOfItsOwn& operator=(const BoxOfItsOwn&) = delete;
};
// Whether a modal dialog's loop runs (dialogs.cpp).
bool ModalDialogOpen();
// The modal dialogs open, each as a headless run reports it (its template,
// caption and texts), separated by "; "; empty for none.
std::string OpenModalDialogs();

// Replay/test feeding of the headless backend (backend_headless.cpp).
void ReportFatal(const std::string& message);

}  // namespace plat::detail
