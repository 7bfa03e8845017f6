// The program's resources: the string table and binary resources compiled
// into the resource pack (resources/), reached through the usual calls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

namespace plat {

// Copies string `id` into `buffer` (cut to bufferMax - 1 characters and
// terminated); answers the number of characters copied, 0 when there is no
// such string. A bufferMax of 0 answers 0.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// Resource types given by number.
inline LPCSTR const RT_CURSOR = MAKEINTRESOURCEA(1);
inline LPCSTR const RT_BITMAP = MAKEINTRESOURCEA(2);
inline LPCSTR const RT_ICON = MAKEINTRESOURCEA(3);
inline LPCSTR const RT_DIALOG = MAKEINTRESOURCEA(5);
inline LPCSTR const RT_STRING = MAKEINTRESOURCEA(6);
inline LPCSTR const RT_RCDATA = MAKEINTRESOURCEA(10);
inline LPCSTR const RT_GROUP_CURSOR = MAKEINTRESOURCEA(12);
inline LPCSTR const RT_VERSION = MAKEINTRESOURCEA(16);

// Names and types are texts (compared ignoring case, "#123" meaning 123) or
// numbers made with MAKEINTRESOURCEA. Null when absent.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource);

// The program's module handle (the same for every call; null name only).
HMODULE GetModuleHandleA(LPCSTR name);

// The text name of a numbered resource: "#123".
std::string ResourceNumberName(std::uintptr_t id);

}  // namespace plat
