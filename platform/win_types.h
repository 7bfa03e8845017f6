// Basic types of the platform layer: the integer kinds, handles and records
// that the engine's code passes to the platform calls. All of it lives in
// namespace plat; only the sizes and the meaning of the values matter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = std::int32_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
// Pointer-sized message parameters, so that an object pointer fits in lParam.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// Pointer-sized window words and timer ids.
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are opaque pointers to structures that only the layer defines.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument is a type name.
#define PLAT_DECLARE_HANDLE(name) \
    struct name##__;              \
    using name = name##__*
PLAT_DECLARE_HANDLE(HWND);
PLAT_DECLARE_HANDLE(HINSTANCE);
PLAT_DECLARE_HANDLE(HDC);
// Drawing objects convert to HGDIOBJ without a cast, as SelectObject and
// DeleteObject callers expect; the way back needs a static_cast.
struct HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
#define PLAT_DECLARE_GDI_HANDLE(name)    \
    struct name##__ : HGDIOBJ__ {}; \
    using name = name##__*
// NOLINTEND(bugprone-macro-parentheses)
PLAT_DECLARE_GDI_HANDLE(HBITMAP);
PLAT_DECLARE_GDI_HANDLE(HPALETTE);
PLAT_DECLARE_GDI_HANDLE(HPEN);
PLAT_DECLARE_GDI_HANDLE(HBRUSH);
PLAT_DECLARE_GDI_HANDLE(HFONT);
PLAT_DECLARE_GDI_HANDLE(HRGN);
#undef PLAT_DECLARE_GDI_HANDLE
PLAT_DECLARE_HANDLE(HCURSOR);
PLAT_DECLARE_HANDLE(HICON);
PLAT_DECLARE_HANDLE(HMENU);
PLAT_DECLARE_HANDLE(HGLOBAL);
PLAT_DECLARE_HANDLE(HRSRC);
PLAT_DECLARE_HANDLE(HKEY);
PLAT_DECLARE_HANDLE(HMMIO);
PLAT_DECLARE_HANDLE(HWAVEOUT);
PLAT_DECLARE_HANDLE(HMODULE_);
#undef PLAT_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HFILE = std::int32_t;
constexpr HFILE HFILE_ERROR = -1;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }

// The id of a resource given by number where a name is expected.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

}  // namespace plat
