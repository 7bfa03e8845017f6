#include "core/QMCMemoryGuard.h"

#include <cstdlib>
#include <new>

#include "core/QMCErrorReport.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/msgbox.h"

namespace {

void* g_Reserve = nullptr;
std::int32_t g_MinimumKRam = 2500;
QMCFlag g_ShowingLowMemory = 0;
QMCFlag g_InNewHandler = 0;
// The user answered Cancel in the retry box of the last shortage.
bool g_RetryRefused = false;

void FreeReserve() {
    std::free(g_Reserve);
    g_Reserve = nullptr;
}

// The allocator's handler: returning retries the allocation, throwing
// std::bad_alloc lets it fail (a nothrow new then answers null).
void NewHandlerThunk() {
    if (MemoryNewHandler(0) == 0) throw std::bad_alloc();
}

}  // namespace

void InstallMemoryGuard() {
    if (!g_Reserve) g_Reserve = std::malloc(kMemoryReserveBytes);
    std::set_new_handler(&NewHandlerThunk);
}

void RemoveMemoryGuard() { FreeReserve(); }

std::int32_t MemoryNewHandler(std::size_t /*size*/) {
    FreeReserve();
    // An allocation that fails while the box is being built fails at once
    // instead of asking again from inside the box.
    if (g_InNewHandler) return 0;
    g_InNewHandler = 1;
    const std::int32_t answer = ErrorBoxRetryCancel(kMsgOutOfMemoryRetry, 1024, -1);
    g_InNewHandler = 0;
    g_RetryRefused = answer != plat::IDRETRY;
    return answer == plat::IDRETRY ? 1 : 0;
}

void EndForLackOfMemory() {
    PW_DEBUG(App, "out of memory: the program ends");
    if (!g_RetryRefused) {
        FreeReserve();
        ErrorBoxOk(kMsgOutOfMemoryRetry);
    }
    g_RetryRefused = false;
    plat::ReportOnStandardError("out of memory: the program ends");
}

std::int32_t LowMemoryHandler() {
    FreeReserve();
    if (g_ShowingLowMemory) return 0;
    g_ShowingLowMemory = 1;
    const std::int32_t answer = ErrorBoxOk(kMsgOutOfMemoryRetry);
    g_ShowingLowMemory = 0;
    return answer;
}

std::int32_t CheckFreeMemory() {
    std::int32_t answer = 0;
    do {
        answer = 0;
        plat::MEMORYSTATUS status;
        status.dwLength = 32;
        plat::GlobalMemoryStatus(&status);
        const std::int64_t kilobytes = status.dwTotalPhys >> 10;
        if (kilobytes < g_MinimumKRam)
            answer = ErrorBoxAbortRetryIgnore(1093, static_cast<int>(kilobytes), static_cast<int>(g_MinimumKRam));
    } while (answer == plat::IDRETRY);
    return answer;
}

std::int32_t FreeMemoryKilobytes() {
    plat::MEMORYSTATUS status;
    plat::GlobalMemoryStatus(&status);
    return static_cast<std::int32_t>(status.dwAvailPhys >> 10);
}

std::int32_t GetMinimumKRam() { return g_MinimumKRam; }
void SetMinimumKRam(std::int32_t kilobytes) { g_MinimumKRam = kilobytes; }
bool IsMemoryReserveHeld() { return g_Reserve != nullptr; }
