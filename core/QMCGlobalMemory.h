// Release helpers for blocks of global memory (GlobalAlloc), which the
// loaders of large data keep locked while in use. Null pointers and handles
// are ignored.
#pragma once

#include "platform/win_types.h"

// Finds the block that holds the locked pointer, unlocks it and frees it.
void FreeGlobalPointer(const void* pointer);
// Frees a block by its handle: null when it was freed, else the handle
// (null for a null handle, without a call).
plat::HGLOBAL GlobalFreeHandle(plat::HGLOBAL handle);
// Unlocks a block by its handle: nonzero while it stays locked (0 for a null
// handle, without a call).
plat::BOOL GlobalUnlockHandle(plat::HGLOBAL handle);
