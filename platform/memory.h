// Global memory blocks on the ordinary heap, and the machine's memory status.
//
// A fixed block's handle is its pointer (GlobalLock answers the handle
// itself); a movable block's handle is a separate token whose memory may move
// on GlobalReAlloc while the handle stays. Unknown handles and pointers are
// answered with null or 0, never followed.
#pragma once

#include "platform/win_types.h"

namespace plat {

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Grows or shrinks a block; with GMEM_ZEROINIT the new bytes are zero. A
// movable block keeps its handle. A fixed block grows in place only, unless
// GMEM_MOVEABLE is given (then the handle, being the pointer, may change).
// Null on failure, the old block unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
// Answers null on success, the handle on failure.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's memory (counting the lock for a movable block).
LPVOID GlobalLock(HGLOBAL block);
// Answers nonzero while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
// The handle of the block whose memory starts at `pointer`.
HGLOBAL GlobalHandle(LPCVOID pointer);
// The size asked for, 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL block);
// The lock count in the low byte (GMEM_DISCARDABLE, GMEM_DDESHARE kept above).
UINT GlobalFlags(HGLOBAL block);
// The number of blocks currently allocated (for leak checks in tests).
std::size_t GlobalBlockCount();

struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;
    DWORD dwTotalPhys = 0;
    DWORD dwAvailPhys = 0;
    DWORD dwTotalPageFile = 0;
    DWORD dwAvailPageFile = 0;
    DWORD dwTotalVirtual = 0;
    DWORD dwAvailVirtual = 0;
};

// Fills the record from the machine (sizes above 4 GB answer 0xFFFFFFFF),
// or from the override that tests set.
void GlobalMemoryStatus(MEMORYSTATUS* status);
// Tests: answer this record instead of the machine's (null: the machine again).
void SetMemoryStatusOverride(const MEMORYSTATUS* status);

}  // namespace plat
