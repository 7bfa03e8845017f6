// The memory guard: the start-up check of the machine's memory against the
// configured minimum, a reserve block given back at the first shortage, and
// the allocator's new-handler that asks whether to retry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/QMCObject.h"

// The size of the reserve block.
constexpr std::size_t kMemoryReserveBytes = 20480;

// Allocates the reserve and installs the new-handler (the one installed
// before is not kept).
void InstallMemoryGuard();
// Frees the reserve if it is still held; the new-handler stays.
void RemoveMemoryGuard();
// Frees the reserve, asks Retry/Cancel (message 1063); 1 on Retry, else 0.
// A shortage while its own box is up answers 0 at once.
std::int32_t MemoryNewHandler(std::size_t size);
// The policy for a shortage: an allocation the program checks (a nothrow
// new, a table or picture load) answers failure to its caller once the
// user cancelled the retry box; any other one (a plain new, a container)
// reaches the message loop as std::bad_alloc, and the program ends there
// with EndForLackOfMemory, never through an uncaught exception.
//
// Shows message 1063 unless the user has just refused a retry in its box,
// and writes why the program ends on standard error.
void EndForLackOfMemory();
// Frees the reserve and shows message 1063 in an OK box, answering 1; while
// that box is up a second call answers 0 at once.
std::int32_t LowMemoryHandler();
// The start-up check: while the machine's physical memory (in kilobytes) is
// below the minimum, asks Abort/Retry/Ignore with message 1093. Answers the
// last answer, 0 when the machine has enough.
std::int32_t CheckFreeMemory();
// The machine's free memory in kilobytes (the figure the out-of-memory
// messages show); asks nothing.
std::int32_t FreeMemoryKilobytes();
// The minimum in kilobytes ("MinimumkRAM", 2500 until the settings are read).
std::int32_t GetMinimumKRam();
void SetMinimumKRam(std::int32_t kilobytes);
// Whether the reserve is held (for tests).
bool IsMemoryReserveHeld();
