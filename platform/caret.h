// The system caret: one per program, owned by a window. It is drawn by
// inverting a solid rectangle of the screen inside the window's visible
// client area and blinks on the clock (GetCaretBlinkTime). A new caret is
// hidden; ShowCaret and HideCaret count, so each HideCaret needs its own
// ShowCaret. BeginPaint of the caret's window hides it until EndPaint. The
// caret goes with its window.
#pragma once

#include "platform/win_types.h"

namespace plat {

// Destroys any caret there is and makes a hidden one for the window, of the
// size given (0 gives the border width or height). The bitmap is not drawn:
// every caret is solid.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// With the caret's window or null; FALSE when the caret belongs to another
// window or there is none.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// Client coordinates of the caret's window.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();

}  // namespace plat
