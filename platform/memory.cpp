/*
 * Global memory handles kept over the C heap. GlobalAlloc gives a fixed block its data pointer as
 * its handle and a moveable block the address of its Block record. byHandle and byData map in both
 * directions, and every read or change of them happens under the heap's one mutex. Only moveable
 * blocks keep a lock count. GlobalMemoryStatus reports sysinfo figures clamped to 32 bits, unless
 * SetMemoryStatusOverride has set values to return instead.
 */
#include "platform/memory.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace plat {

namespace {

// Requests above what a 32-bit program could ever get fail at once.
constexpr std::size_t kLargestBlock = 0x7FFFFFFFu;

// size is the size asked for and may be zero while data still holds one byte; flags keeps the GMEM
// flags given; locks counts locks of moveable blocks only.
struct Block {
    void* data = nullptr;
    std::size_t size = 0;
    UINT flags = 0;
    UINT locks = 0;
    bool moveable = false;
};

struct Heap {
    std::mutex lock;
    std::unordered_map<HGLOBAL, Block*> byHandle;
    std::unordered_map<const void*, HGLOBAL> byData;
    // When set, GlobalMemoryStatus returns this in place of the system figures.
    std::optional<MEMORYSTATUS> statusOverride;
};

Heap& GetHeap() {
    static Heap* heap = new Heap;  // lives to the end, so late frees still work
    return *heap;
}

Block* Find(Heap& h, HGLOBAL handle) {
    auto it = h.byHandle.find(handle);
    return it == h.byHandle.end() ? nullptr : it->second;
}

// Caps at 4 GiB less one byte: 6 GiB reads as 0xFFFFFFFF.
DWORD Clamp32(unsigned long long v) {
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    if (bytes > kLargestBlock) return nullptr;
    // At least one byte is allocated, so a zero-byte request still gets a distinct pointer and
    // handle.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(std::max<std::size_t>(bytes, 1), 1)
                                         : std::malloc(std::max<std::size_t>(bytes, 1));
    if (!data) return nullptr;
    auto* b = new Block;
    b->data = data;
    b->size = bytes;
    b->flags = flags;
    b->moveable = (flags & GMEM_MOVEABLE) != 0;
    HGLOBAL handle = b->moveable ? reinterpret_cast<HGLOBAL>(b) : static_cast<HGLOBAL>(data);
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    h.byHandle[handle] = b;
    h.byData[data] = handle;
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, UINT flags) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    Block* b = Find(h, handle);
    if (!b) return nullptr;
    // GMEM_MODIFY changes only the discardable bit and ignores bytes.
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        return handle;
    }
    if (bytes > kLargestBlock) return nullptr;
    const std::size_t old = b->size;
    // A fixed block's handle is its pointer, so it can grow only with GMEM_MOVEABLE, which lets
    // the handle change.
    if (!b->moveable && bytes > old && !(flags & GMEM_MOVEABLE)) return nullptr;  // cannot grow in place
    // Shrinking a fixed block keeps its buffer and changes only the recorded size.
    if (!b->moveable && bytes <= old) {
        b->size = bytes;
        return handle;
    }
    void* data = std::realloc(b->data, std::max<std::size_t>(bytes, 1));
    // When realloc fails, the old data and handle stay as they were.
    if (!data) return nullptr;
    if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(static_cast<char*>(data) + old, 0, bytes - old);
    h.byData.erase(b->data);
    b->data = data;
    b->size = bytes;
    // A fixed block is filed again under its new pointer, so the handle returned differs from the
    // one passed in.
    if (!b->moveable) {
        h.byHandle.erase(handle);
        handle = static_cast<HGLOBAL>(data);
        h.byHandle[handle] = b;
    }
    h.byData[data] = handle;
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    Heap& h = GetHeap();
    Block* b = nullptr;
    {
        std::lock_guard<std::mutex> g(h.lock);
        b = Find(h, handle);
        // An unknown handle is handed back to signal failure; success returns null.
        if (!b) return handle;
        h.byHandle.erase(handle);
        h.byData.erase(b->data);
    }
    // The memory is freed after the maps have forgotten the block and the lock is released.
    std::free(b->data);
    delete b;
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL handle) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    Block* b = Find(h, handle);
    if (!b) return nullptr;
    // Fixed blocks keep no count, and the count stops at 0xFF.
    if (b->moveable && b->locks < 0xFF) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    Block* b = Find(h, handle);
    if (!b || !b->moveable || b->locks == 0) return FALSE;
    --b->locks;
    // TRUE while still locked; FALSE once the count reaches zero, and for fixed, unknown or
    // unlocked blocks.
    return b->locks != 0 ? TRUE : FALSE;
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    auto it = h.byData.find(pointer);
    return it == h.byData.end() ? nullptr : it->second;
}

std::size_t GlobalSize(HGLOBAL handle) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    Block* b = Find(h, handle);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL handle) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    Block* b = Find(h, handle);
    if (!b) return 0x8000;  // GMEM_INVALID_HANDLE
    // The low byte holds the lock count.
    return (b->locks & 0xFF) | (b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE));
}

std::size_t GlobalBlockCount() {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    return h.byHandle.size();
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    Heap& h = GetHeap();
    {
        std::lock_guard<std::mutex> g(h.lock);
        if (h.statusOverride) {
            *status = *h.statusOverride;
            status->dwLength = sizeof(MEMORYSTATUS);
            return;
        }
    }
    MEMORYSTATUS s;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
        const unsigned long long total = info.totalram * unit;
        // Buffer memory is counted as available.
        const unsigned long long avail = (info.freeram + info.bufferram) * unit;
        s.dwTotalPhys = Clamp32(total);
        s.dwAvailPhys = Clamp32(avail);
        s.dwTotalPageFile = Clamp32(total + info.totalswap * unit);
        s.dwAvailPageFile = Clamp32(avail + info.freeswap * unit);
        // Example: 8 GiB total with 2 GiB available gives 100 - 25 = 75.
        s.dwMemoryLoad = total ? static_cast<DWORD>(100 - std::min(avail, total) * 100 / total) : 0;
    }
    // The address space a 32-bit program had.
    s.dwTotalVirtual = 0x7FFE0000u;
    s.dwAvailVirtual = 0x7FFE0000u;
    *status = s;
}

void SetMemoryStatusOverride(const MEMORYSTATUS* status) {
    Heap& h = GetHeap();
    std::lock_guard<std::mutex> g(h.lock);
    // A null status removes the override.
    if (status)
        h.statusOverride = *status;
    else
        h.statusOverride.reset();
}

}  // namespace plat
