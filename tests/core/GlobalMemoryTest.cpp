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
    GlobalFreeHandle(nullptr);
    GlobalUnlockHandle(nullptr);

    plat::HGLOBAL g = plat::GlobalAlloc(plat::GMEM_MOVEABLE, 8);
    ASSERT_NE(plat::GlobalLock(g), nullptr);
    GlobalUnlockHandle(g);
    EXPECT_EQ(plat::GlobalFlags(g) & 0xFF, 0u);
    GlobalFreeHandle(g);
    EXPECT_EQ(plat::GlobalBlockCount(), before);
}

}  // namespace
