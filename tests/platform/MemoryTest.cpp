// Global memory blocks: fixed and movable handles, locking, resizing, and
// the machine's memory status with its test override.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory.h"

using namespace plat;

namespace {

TEST(GlobalMemory, FixedBlocksAreTheirOwnPointer) {
    const std::size_t before = GlobalBlockCount();
    HGLOBAL h = GlobalAlloc(GMEM_SHARE | GMEM_ZEROINIT, 64);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(static_cast<void*>(p), static_cast<void*>(h));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalSize(h), 64u);
    EXPECT_FALSE(GlobalUnlock(h));
    // A fixed block shrinks in place but grows only when allowed to move.
    EXPECT_EQ(GlobalReAlloc(h, 16, 0), h);
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
    HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(moved))[(1 << 20) - 1], 0);
    EXPECT_EQ(GlobalFree(moved), nullptr);
    EXPECT_EQ(GlobalBlockCount(), before);
}

TEST(GlobalMemory, MovableBlocksKeepTheirHandle) {
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, nullptr);
    char* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), static_cast<void*>(h));
    std::memcpy(p, "0123456789", 10);  // NOLINT(bugprone-not-null-terminated-result): ten bytes, no terminator
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 2u);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // was not locked
    EXPECT_EQ(GlobalReAlloc(h, 100000, GMEM_ZEROINIT), h);
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);
    EXPECT_EQ(p[99999], 0);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalSize(h), 100000u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // Freed and unknown handles are answered, not followed.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, std::size_t{1} << 40), nullptr);
}

TEST(GlobalMemory, StatusFromTheMachineOrTheOverride) {
    MEMORYSTATUS s;
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(s.dwTotalPhys, 16u << 20);
    MEMORYSTATUS fake;
    fake.dwTotalPhys = 2500u << 10;
    SetMemoryStatusOverride(&fake);
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwTotalPhys >> 10, 2500u);
    SetMemoryStatusOverride(nullptr);
    GlobalMemoryStatus(&s);
    EXPECT_GT(s.dwTotalPhys, 16u << 20);
}

}  // namespace
