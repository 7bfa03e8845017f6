// The "QMscrollbar" window class: a vertical scroll bar as a child window
// drawn from bitmaps, telling its parent of presses, repeats and thumb
// drags with WM_VSCROLL and the usual SB_ codes, the way a system scroll bar
// does. The parent answers by setting the position (message 1027). Its
// state lives in a zero-filled block attached to the window (window word 0).
//
// Creation parameters (CreateWindow's last argument, may be null): eight
// bitmap handles (up, up pressed, down, down pressed, track, track pressed,
// thumb, thumb dragged) and a "hot" cursor shown over the arrows and the
// thumb. The window does not own the bitmaps or the cursor.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win_messages.h"
#include "platform/win_types.h"

constexpr const char* kScrollBarClassName = "QMscrollbar";

// The window's own messages.
enum : plat::UINT {
    kScrollBarSetRange = plat::WM_USER + 1,     // lParam: minimum (low word), maximum (high word)
    kScrollBarGetRange = plat::WM_USER + 2,     // answers them packed the same way
    kScrollBarSetPosition = plat::WM_USER + 3,  // wParam: the position (signed)
    kScrollBarSetBitmaps = plat::WM_USER + 5,   // lParam: eight bitmap handles
};

// Rectangles of the window's parts, by notification code where it has one.
enum : int {
    kScrollRectUp = 0,
    kScrollRectDown = 1,
    kScrollRectAbove = 2,
    kScrollRectBelow = 3,
    kScrollRectThumb = 4,
    kScrollRectTrack = 5,
};

// Bitmaps, in the order of the creation parameters.
enum : int {
    kScrollBmpUp = 0,
    kScrollBmpUpPressed = 1,
    kScrollBmpDown = 2,
    kScrollBmpDownPressed = 3,
    kScrollBmpTrack = 4,
    kScrollBmpTrackPressed = 5,
    kScrollBmpThumb = 6,
    kScrollBmpThumbDragged = 7,
};

struct ScrollBarCreateParams {
    std::array<plat::HBITMAP, 8> bitmaps{};
    plat::HCURSOR hotCursor = nullptr;
};

struct ScrollBarWindowData {
    std::array<plat::RECT, 6> rects;
    std::array<plat::HBITMAP, 8> bitmaps;
    plat::HCURSOR hotCursor;
    plat::HCURSOR arrowCursor;
    std::int32_t timerId;  // pressed code + 1 while a repeat runs, else 0
    std::int32_t dragging;
    std::int32_t pressedCode;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t position;
    float scale;  // thumb pixels per unit of the range; 0 for an empty range
    plat::HGLOBAL block;  // the block holding this, locked for the window's life
};

// Registers the class once (an existing class is kept); non-zero on success.
plat::BOOL RegisterScrollBarClass(plat::HINSTANCE instance);
// The window's block; null for another window or one whose block is gone.
ScrollBarWindowData* GetScrollBarData(plat::HWND hwnd);
plat::LRESULT ScrollBarWndProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
