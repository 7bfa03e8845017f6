// Ending the program on SIGINT and SIGTERM. Once EndOnQuitSignals has put
// its handlers in place, either signal closes the program as closing its
// window does: the next time the program looks at its queue with no modal
// dialog open, its main window gets WM_CLOSE; open modal dialogs end as
// cancelled first, and message boxes asked for while it closes are not
// shown (they take their first button, as an unanswered headless box does).
// A box that the window system shows as a process of its own is ended with
// the signal, so that the close can go on. The program then exits with
// 128 + the signal. A second signal, or a program that has not ended a few
// seconds after the first, ends it at once: the user tables are written
// straight through, in an order that keeps them whole, so no end leaves
// them torn.
#pragma once

namespace plat {

// Installs the handlers (for the calling process).
void EndOnQuitSignals();

// The signal that asked for the end; 0 while none came.
int QuitSignal();

}  // namespace plat
