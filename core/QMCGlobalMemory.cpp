#include "core/QMCGlobalMemory.h"

#include "platform/memory.h"

void FreeGlobalPointer(const void* pointer) {
    if (!pointer) return;
    plat::HGLOBAL handle = plat::GlobalHandle(pointer);
    if (!handle) return;
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
}

void GlobalFreeHandle(plat::HGLOBAL handle) {
    if (handle) plat::GlobalFree(handle);
}

void GlobalUnlockHandle(plat::HGLOBAL handle) {
    if (handle) plat::GlobalUnlock(handle);
}
