// Releasing locked global blocks by pointer or handle.
#include <gtest/gtest.h>

#include "core/QMCGlobalMemory.h"
#include "platform/memory.h"

namespace {

TEST(GlobalMemory, FreeGlobalPointerReleasesTheLockedBlock) {
    const std::size_t before = plat::GlobalBlockCount();
    plat::HGLOBAL h = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 64);
    ASSERT_NE(h, nullptr);
    void* p = plat::GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(plat::GlobalBlockCount(), before + 1);
    FreeGlobalPointer(p);
    EXPECT_EQ(plat::GlobalBlockCount(), before);

    FreeGlobalPointer(nullptr);  // ignored
    EXPECT_EQ(GlobalFreeHandle(nullptr), nullptr);
    EXPECT_EQ(GlobalUnlockHandle(nullptr), 0);

    // The results are GlobalUnlock's and GlobalFree's.
    plat::HGLOBAL g = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 8);
    ASSERT_NE(plat::GlobalLock(g), nullptr);
    ASSERT_NE(plat::GlobalLock(g), nullptr);
    EXPECT_NE(GlobalUnlockHandle(g), 0);  // still locked once
    EXPECT_EQ(GlobalUnlockHandle(g), 0);
    EXPECT_EQ(plat::GlobalFlags(g) & 0xFF, 0u);
    EXPECT_EQ(GlobalFreeHandle(g), nullptr);
    EXPECT_EQ(plat::GlobalBlockCount(), before);
    int notABlock = 0;
    const auto stray = reinterpret_cast<plat::HGLOBAL>(&notABlock);
    EXPECT_EQ(GlobalFreeHandle(stray), stray);  // refused: the handle comes back
}

}  // namespace
