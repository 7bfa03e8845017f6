// The window manager's calls: system metrics and colours of the 640x480
// display, class words, the non-client area of captioned windows (caption,
// system menu, minimise and close boxes), cursors, icons and bitmap
// resources, and application activation.
//
// Captioned windows (WS_CAPTION) get a caption bar of SM_CYCAPTION pixels on
// top; dialog frames (DS_MODALFRAME, WS_DLGFRAME without a caption) a frame
// of SM_CXDLGFRAME pixels; WS_BORDER alone one pixel. The frame is drawn in a
// plain style and hit-tested by the default procedure: the system-menu box at
// the caption's left (HTSYSMENU), the minimise and close boxes at its right
// (HTMINBUTTON, HTCLOSE), the rest of the caption (HTCAPTION). A press on the
// caption drags the window, except a top-level window that covers the whole
// screen, which stays where it is; Alt+F4 sends SC_CLOSE, which a class with
// CS_NOCLOSE ignores.
//
// Windows draw onto the one screen; a window's DC is clipped to the part of
// it that no window above covers, and what a window uncovers is repainted.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

// ---- system metrics and colours ----
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;
int GetSystemMetrics(int index);

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
// Colours of the static palette entries, so they draw exactly on the screen.
COLORREF GetSysColor(int index);
// A stock brush of the colour (never deleted).
HBRUSH GetSysColorBrush(int index);

// ---- class words ----
constexpr int GCL_MENUNAME = -8;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCL_HCURSOR = -12;
constexpr int GCL_HICON = -14;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
// GetClassLongA (windows.h) answers these indexes too.
LONG_PTR SetClassLongA(HWND hwnd, int index, LONG_PTR value);

// ---- hit-test codes beyond windows.h ----
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTCLOSE = 20;

// ---- system commands beyond SC_CLOSE ----
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_KEYMENU = 0xF100;

// ---- menus (the system menu and small popup menus) ----
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
// The window's system menu (made on first use: Move, Minimize, Close);
// `revert` puts the standard items back and answers null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0 for a separator, -1 for none
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferMax, UINT flags);
// Tracking the system menu (a press on HTSYSMENU, or Alt+Space) shows the
// menu; a chosen item becomes WM_SYSCOMMAND with its id to the window.
// Headless: the menu answers the script (PushMenuChoice), else nothing.
void PushMenuChoice(UINT id);  // 0: dismiss without a choice
void ClearMenuChoices();

// ---- cursors ----
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline LPCSTR const IDC_NO = MAKEINTRESOURCEA(32648);
// A null instance loads a system cursor (IDC_...); otherwise a cursor
// resource of the program. Null when there is none. Loading the same cursor
// twice answers the same handle.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Makes the cursor the one shown (null hides it); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);  // the display count (shown while >= 0)
// A cursor's picture: `pixels` has width x height values, 0 transparent,
// 1 black, 2 white; the hot spot is where the point is. False for an
// unknown handle.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<BYTE> pixels;
    std::string name;  // the resource it came from ("#4004", "IDC_WAIT" ...)
};
bool GetCursorImage(HCURSOR cursor, CursorImage* image);
// Bumped every time the shown cursor changes (backends follow it).
unsigned CursorGeneration();

// ---- icons and bitmap resources ----
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCEA(32512);
// Any icon id answers a handle (the program's icon is drawn as a small
// emblem); null only for a null name.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// A bitmap resource (RT_BITMAP; a .bmp file with or without its file
// header) as a DIB section; null when absent or malformed.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);

// ---- activation ----
// The application becomes active (WM_ACTIVATEAPP TRUE to every top-level
// window, then the last active window is activated again) or inactive (the
// active window is deactivated, then WM_ACTIVATEAPP FALSE to every
// top-level window). Backends call it when the real window gains or loses
// the focus; tests call it to switch applications.
void SetApplicationActive(bool active);
bool IsApplicationActive();
// SC_MINIMIZE hides a top-level window (WS_MINIMIZE set) and asks the
// backend to iconify the program's real window; the next activation of the
// application restores the minimised windows.
void SetProgramMinimizer(void (*minimize)());
BOOL IsIconic(HWND hwnd);
// Restores every minimised top-level window (SC_RESTORE).
void RestoreMinimizedWindows();
// Activates a top-level window as a click would (WA_CLICKACTIVE).
HWND ActivateWindowByClick(HWND hwnd);

// ---- composition ----
// The parts of the screen where the window (its client area, or the whole
// window with `whole`) is visible: inside its ancestors' client areas and
// not under a window above it. Screen coordinates; empty when hidden.
std::vector<RECT> VisibleRects(HWND hwnd, bool whole);
// Draws the non-client area now (also what WM_NCPAINT does by default).
void DrawWindowFrame(HWND hwnd);

}  // namespace plat
