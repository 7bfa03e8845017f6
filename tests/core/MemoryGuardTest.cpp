// The memory guard: the start-up memory check, the reserve, the new-handler
// and the low-memory box that never shows twice at once.
#include <new>

#include "core/QMCMemoryGuard.h"
#include "platform/memory.h"
#include "ReportFixture.h"

using namespace plat;

namespace {

class MemoryGuardTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        m_SavedMinimum = GetMinimumKRam();
    }
    void TearDown() override {
        SetMemoryStatusOverride(nullptr);
        SetMinimumKRam(m_SavedMinimum);
        RemoveMemoryGuard();
        std::set_new_handler(nullptr);
        ReportFixture::TearDown();
    }
    void SetMachineKilobytes(DWORD kilobytes) {
        MEMORYSTATUS status;
        status.dwTotalPhys = kilobytes << 10 | 0x3FF;  // whole kilobytes, rounded down
        SetMemoryStatusOverride(&status);
    }
    std::int32_t m_SavedMinimum = 2500;
};

TEST_F(MemoryGuardTest, CheckComparesWholeKilobytesWithTheMinimum) {
    EXPECT_EQ(GetMinimumKRam(), 2500);
    SetMachineKilobytes(2500);
    EXPECT_EQ(CheckFreeMemory(), 0);  // exactly the minimum passes
    EXPECT_TRUE(Boxes().empty());

    SetMachineKilobytes(2499);
    SetMessageBoxAnswers({IDRETRY, IDIGNORE});
    EXPECT_EQ(CheckFreeMemory(), IDIGNORE);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text.rfind("[1093]: Your system has  2499k of free memory. This program needs at least  2500k.", 0),
              0u)
        << Boxes()[0].text;
    EXPECT_EQ(Boxes()[0].style & MB_TYPEMASK, MB_ABORTRETRYIGNORE);

    // Retry after memory was freed passes.
    ClearMessageBoxLog();
    PushMessageBoxAnswer(IDRETRY);
    struct Freed {
        static int Box(LPCSTR, LPCSTR, UINT) {
            MEMORYSTATUS status;
            status.dwTotalPhys = 8000u << 10;
            SetMemoryStatusOverride(&status);
            return 0;  // the script answers
        }
    };
    SetMessageBoxBackend(&Freed::Box);
    EXPECT_EQ(CheckFreeMemory(), 0);
    EXPECT_EQ(Boxes().size(), 1u);

    SetMinimumKRam(0);
    SetMachineKilobytes(0);
    EXPECT_EQ(CheckFreeMemory(), 0);
    EXPECT_EQ(Boxes().size(), 1u);
}

int g_InnerAnswer = -1;
int ReenteringBox(LPCSTR, LPCSTR, UINT) {
    g_InnerAnswer = LowMemoryHandler();  // a second shortage while the box is up
    return IDOK;
}

TEST_F(MemoryGuardTest, LowMemoryBoxShowsOnceAtATime) {
    InstallMemoryGuard();
    EXPECT_TRUE(IsMemoryReserveHeld());
    SetMessageBoxBackend(&ReenteringBox);
    g_InnerAnswer = -1;
    EXPECT_EQ(LowMemoryHandler(), IDOK);
    EXPECT_EQ(g_InnerAnswer, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(IsMemoryReserveHeld());
    EXPECT_EQ(Boxes()[0].text.rfind("[1063]: ", 0), 0u);
    EXPECT_EQ(Boxes()[0].style & MB_TYPEMASK, MB_OK);
}

TEST_F(MemoryGuardTest, NewHandlerRetriesOrLetsTheRequestFail) {
    InstallMemoryGuard();
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);

    PushMessageBoxAnswer(IDRETRY);
    EXPECT_NO_THROW(handler());  // Retry: the allocation is tried again
    EXPECT_FALSE(IsMemoryReserveHeld());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].style & MB_TYPEMASK, MB_RETRYCANCEL);

    PushMessageBoxAnswer(IDCANCEL);
    EXPECT_THROW(handler(), std::bad_alloc);  // Cancel: the request fails
    EXPECT_EQ(Boxes().size(), 2u);           // the reserve is gone, the box still asks

    EXPECT_EQ(MemoryNewHandler(100), 1);  // empty script: Retry is the first button
    RemoveMemoryGuard();
    EXPECT_FALSE(IsMemoryReserveHeld());
}

}  // namespace
