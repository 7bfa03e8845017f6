// Thousands of page changes between two of the sample title's pages: the
// heap in use stays flat (no page, panel, object or picture is kept past its
// page) and the leak checker finds nothing at exit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define PW_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(PW_HEAP_FROM_SANITIZER)
// The sanitizer runtime's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // NOLINT(bugprone-reserved-identifier)
#endif

#include "stage/QMCFramePages.h"
#include "stage/QMCPageActions.h"
#include "tests/support/TitleSampleFixture.h"

namespace pwtest {
namespace {

// Bytes the program holds from the heap now. Under the address sanitizer its
// own count (freed blocks wait in its quarantine, so the process size says
// nothing); otherwise the C library's.
std::size_t HeapInUse() {
#if defined(PW_HEAP_FROM_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

using PageChangeLoopTest = TitleSampleTest;

TEST_F(PageChangeLoopTest, ThousandsOfChangesKeepTheHeapFlat) {
    constexpr std::uint32_t kPages[] = {1, 2};
    // A change of these pages costs about 24 ms in the sanitized debug build:
    // 2,500 of them keep the test near a minute.
    constexpr int kChanges = 2500;
    constexpr int kWarmUp = 50;
    // Far above what one page holds, far below what a page kept per change
    // would add up to over the loop.
    constexpr std::size_t kBound = 4u << 20;

    std::size_t before = 0;
    int failed = 0;
    for (int i = 0; i < kChanges; ++i) {
        // The first changes fill the caches that live as long as the program.
        if (i == kWarmUp) before = HeapInUse();
        const std::uint32_t page = kPages[(i + 1) % 2];
        QMCChangePageAction change;
        change.SetTarget(page, -1);
        if (change.Execute() == 0) ++failed;
        plat::headless::PumpMessages();
        if (FrontId() != page) ++failed;
    }
    const std::size_t after = HeapInUse();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(QMCFramePages::GetPageCount(), 1);
    EXPECT_LT(after, before + kBound) << "heap in use grew from " << before << " to " << after << " bytes";
}

}  // namespace
}  // namespace pwtest
