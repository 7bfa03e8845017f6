/*
 * Releases global memory blocks: a locked pointer is mapped back to its handle, unlocked once and
 * freed, and null pointers or handles make no call.
 */
#include "core/QMCGlobalMemory.h"

#include "platform/memory.h"

void FreeGlobalPointer(const void* pointer) {
    if (!pointer) return;
    plat::HGLOBAL handle = plat::GlobalHandle(pointer);
    if (!handle) return;
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
}

plat::HGLOBAL GlobalFreeHandle(plat::HGLOBAL handle) { return handle ? plat::GlobalFree(handle) : nullptr; }

plat::BOOL GlobalUnlockHandle(plat::HGLOBAL handle) { return handle ? plat::GlobalUnlock(handle) : 0; }
