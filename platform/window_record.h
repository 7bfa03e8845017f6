// The records behind window handles, for the other files of the platform
// layer (drawing, window manager, dialogs). Engine code uses windows.h.
//
// Extending: add fields to WindowRecord (or keep your own table keyed by
// HWND and drop entries from a destroy observer); add default handling
// with AddDefWindowProcHook; the non-client area comes from the record's
// `frame` insets, which a window manager sets (SetWindowFrame).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

struct WindowClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<LONG_PTR> classWords;  // one slot per 4 bytes of clsExtra
    int windowCount = 0;
    ATOM atom = 0;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<WindowClassRecord> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;          // null for top-level windows
    HWND owner = nullptr;           // top-level windows: the owner given at creation
    std::vector<HWND> children;     // z-order, topmost first
    RECT rect;                      // window rectangle: parent client coordinates, screen for top-level
    RECT frame;                     // non-client widths (left, top, right, bottom); zero by default
    LONG_PTR id = 0;                // child windows: the control id
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> words;    // one slot per 4 bytes of the class's cbWndExtra
    std::uint64_t serial = 0;       // creation order
    bool destroying = false;
    bool created = false;           // WM_CREATE answered
    // Update area (client coordinates) and whether WM_ERASEBKGND is owed.
    bool needsPaint = false;
    bool needsErase = false;
    RECT update;
    // Room for the layers above: menus, dialog state, drawing state.
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    void* dialog = nullptr;
    void* drawing = nullptr;
    void* manager = nullptr;
};

// The record of a live window (also while it is being destroyed); null for
// null, stale or foreign handles.
WindowRecord* FindWindowRecord(HWND hwnd);
// Top-level windows, topmost first.
const std::vector<HWND>& TopLevelWindows();
// The top-left corner of the window's client area on the screen.
POINT ClientOriginOnScreen(HWND hwnd);
// Sets the non-client widths of a window (client area = rect minus frame).
void SetWindowFrame(HWND hwnd, const RECT& frame);

// A default-procedure hook answers true (and sets *result) when it handled
// the message; hooks run before the built-in defaults, last added first.
using DefWindowProcHook = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT* result);
void AddDefWindowProcHook(DefWindowProcHook hook);
void RemoveDefWindowProcHook(DefWindowProcHook hook);

// Called for every window just before its record goes away (after WM_NCDESTROY).
using WindowDestroyObserver = void (*)(HWND);
void AddWindowDestroyObserver(WindowDestroyObserver observer);
void RemoveWindowDestroyObserver(WindowDestroyObserver observer);

}  // namespace plat
