// The message queue of the program's one thread.
//
// Retrieval order: messages sent with SendMessageA are delivered at once
// (there is one thread, so none ever wait), then posted messages in the order
// they were posted, then WM_QUIT once the posted messages are gone, then
// input (mouse and keyboard, turned into messages for the window under the
// point, or the capture or focus window, when read), then WM_PAINT for a
// visible window with an update area, then WM_TIMER for a due timer.
#pragma once

#include "platform/win_messages.h"
#include "platform/win_types.h"

namespace plat {

// A window filter that asks for thread messages only (posted to no window).
inline HWND const HWND_MESSAGE_ONLY = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0xFFFF));

// Looks for a message for `hwnd` (and its child windows; null for any) whose
// id lies in [filterMin, filterMax] (both 0: any id); WM_QUIT passes every
// filter. PM_REMOVE takes it off the queue. Answers FALSE when none waits
// and leaves `msg` untouched then.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message and takes it: 0 for WM_QUIT, else non-zero.
// Headless: with nothing to wait for (no message, no timer, no replay
// input) the run fails with a message on stderr and a non-zero exit.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Blocks until a message is waiting.
BOOL WaitMessage();
// Appends to the posted queue; a null window posts to the thread. FALSE for
// a window that does not exist.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure now and answers its result (0 for no window).
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with `exitCode` in wParam will be read once the posted queue is empty.
void PostQuitMessage(int exitCode);
// WM_KEYDOWN (WM_SYSKEYDOWN) of a key that gives a character posts WM_CHAR
// (WM_SYSCHAR) for the same window. Answers TRUE for key messages.
BOOL TranslateMessage(const MSG* msg);
// Hands the message to its window procedure (WM_TIMER with a timer
// procedure in lParam calls that instead).
LRESULT DispatchMessageA(const MSG* msg);
// Time and cursor position (screen, packed like lParam) of the last message read.
LONG GetMessageTime();
DWORD GetMessagePos();
// Kept for the callers; the queue has no fixed size.
BOOL SetMessageQueue(int size);
// Whether the message being handled came from another thread's send:
// never, with one thread.
BOOL InSendMessage();

// Cursor position on the screen as the input so far left it.
BOOL GetCursorPos(POINT* point);

}  // namespace plat
