// Libraries by name and the version calls over the program's version block.
//
// LoadLibraryA knows the libraries the program loads by name: "VERSION.DLL"
// is always there (its entry points GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA are the functions below). Any
// other name is a program path (platform/paths.h; a bare name is in the
// current directory) of a shared library of this machine, loaded with its
// entry points found by their exported names; a missing file or one that is
// no loadable library answers null.
//
// The version block is a resource made at build time (RT_VERSION 1,
// tools/gen/res_version.py); it belongs to the program's own file
// (GetModuleFileNameA). Its form (little-endian): "PWVB", the block's size
// (32-bit), a 16-bit count, then
// per value a 16-bit key length, the key ("\VarFileInfo\Translation",
// "\StringFileInfo\040904e4\ProductName" ...), a 16-bit value length and
// the value (texts include their NUL).
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

using FARPROC = void (*)();

HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Null for an unknown name or module.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Size of the version block of the file (0: none).
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle);
// Copies the block (up to `size` bytes); FALSE when the file has none or
// the buffer is too small to hold it whole.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Finds a value of a block that GetFileVersionInfoA filled: `*value` points
// into the block, `*length` is its length (characters for texts, without
// the NUL; bytes otherwise). "\" answers the block itself. FALSE when the
// key is missing or the block is malformed.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length);

// Test hooks: take the version library away (LoadLibraryA of it answers
// null), or give the program another version block (null: the built one;
// an empty block: none at all).
void SetVersionLibraryAvailable(bool available);
void SetVersionBlockOverride(const std::vector<BYTE>* block);
// Builds a block of the form above; texts are given without their NUL
// (one is added), binary values as they are.
struct VersionValue {
    std::string key;
    std::string data;
    bool text = true;
};
std::vector<BYTE> BuildVersionBlock(const std::vector<VersionValue>& values);

}  // namespace plat
