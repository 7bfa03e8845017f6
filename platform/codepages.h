// The ANSI code page of the process and the character calls that depend on
// it: stepping through multi-byte text and changing its case in place.
//
// Known code pages: 1250, 1251, 1252, 1253, 1254 (single-byte) and 932, 949
// (double-byte). The current one is 1252 until SetACP changes it.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace plat {

// The current ANSI code page.
UINT GetACP();
// Makes `codePage` current; answers FALSE (and changes nothing) for a code
// page the layer does not know.
BOOL SetACP(UINT codePage);
// TRUE when the code page is one the layer knows.
BOOL IsValidCodePage(UINT codePage);

// TRUE when `byte` begins a double-byte character in the current code page
// (or in `codePage`).
BOOL IsDBCSLeadByte(BYTE byte);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

// The character after the one at `p`: p itself at the terminating NUL, p + 2
// after a lead byte followed by a non-NUL byte, else p + 1. Null for null.
LPSTR CharNextA(LPCSTR p);

// Change the case of `length` bytes at `text` in place, character by
// character; a double-byte character is never split (a lead byte in the last
// position is left alone). Answer the number of bytes processed.
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);

// Text of the current code page as UTF-8, for what takes Unicode: the
// desktop's boxes and clipboard, PDF text, standard error.
std::string AnsiToUtf8(const char* text, int count);
inline std::string AnsiToUtf8(const std::string& text) { return AnsiToUtf8(text.data(), static_cast<int>(text.size())); }

// UTF-8 text (what the desktop gives as typed) in the current code page:
// each character the code page holds becomes its byte (or its two bytes in
// a double-byte code page); a character it does not hold, and bytes that
// are no UTF-8, are left out.
std::string Utf8ToAnsi(const std::string& text);

}  // namespace plat
