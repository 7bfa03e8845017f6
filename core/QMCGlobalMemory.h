// Release helpers for blocks of global memory (GlobalAlloc), which the
// loaders of large data keep locked while in use. Null pointers and handles
// are ignored.
#pragma once

#include "platform/win_types.h"

// Finds the block that holds the locked pointer, unlocks it and frees it.
void FreeGlobalPointer(const void* pointer);
// Frees / unlocks a block by its handle.
void GlobalFreeHandle(plat::HGLOBAL handle);
void GlobalUnlockHandle(plat::HGLOBAL handle);
