// Allocation failures injected at a chosen allocation: the memory guard's
// retry box, an allocation the program checks answering failure to its
// caller, and one nobody checks ending the program with the out-of-memory
// message through WinMain, never through an uncaught exception.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/QMCApp.h"
#include "app/QMCStartupInfo.h"
#include "app/QMCWatch.h"
#include "app/QMCWinMain.h"
#include "core/QMCMemoryGuard.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/replay.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

namespace {

// Counts down the allocations; the one that finds it at 0 fails once.
std::atomic<long> g_FailIn{-1};

bool InjectedFailure() {
    long left = g_FailIn.load();
    while (left >= 0) {
        if (g_FailIn.compare_exchange_weak(left, left - 1)) return left == 0;
    }
    return false;
}

void* Allocate(std::size_t size) {
    for (;;) {
        if (!InjectedFailure()) {
            if (void* p = std::malloc(size != 0 ? size : 1)) return p;
        }
        // As the standard allocator does: the handler retries by returning,
        // or lets the allocation fail by throwing.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace plat;

int OutOfMemoryBoxes() {
    int n = 0;
    for (const MessageBoxRecord& box : GetMessageBoxLog())
        if (box.text.find("The system is out of memory.") != std::string::npos) ++n;
    return n;
}

class OutOfMemoryTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        InstallMemoryGuard();
        ClearMessageBoxLog();
        AllocateWatchRegistries(11, 41);
    }
    void TearDown() override {
        g_FailIn = -1;
        FreeWatchRegistries();
        ClearMessageBoxAnswers();
        HeadlessTest::TearDown();
    }
};

class Watcher : public QMCReceiver {};

// A checked allocation: making a watch. Cancel lets it fail and the caller
// hears it; Retry makes it again.
TEST_F(OutOfMemoryTest, ACheckedAllocationAnswersFailureToItsCaller) {
    Watcher watcher;
    SetMessageBoxAnswers({IDCANCEL});
    g_FailIn = 0;
    EXPECT_EQ(watcher.AddEventStartWatch(3, 0, 0), nullptr);
    EXPECT_EQ(OutOfMemoryBoxes(), 1);
    EXPECT_EQ(CountEventStartWatches(3), 0);

    ClearMessageBoxLog();
    SetMessageBoxAnswers({IDRETRY});
    g_FailIn = 0;
    EXPECT_NE(watcher.AddEventStartWatch(3, 0, 0), nullptr);
    EXPECT_EQ(OutOfMemoryBoxes(), 1);
    EXPECT_EQ(CountEventStartWatches(3), 1);
}

// An application whose message pass makes a container grow: an allocation
// nothing checks.
class GrowingApp : public QMCApp {
public:
    GrowingApp() : QMCApp(1000) {}
    QMCFlag Init(QMCStartupInfo&) override { return 1; }
    void Exit() override { ++exits; }
    QMCFlag RunPass() override {
        g_FailIn = 0;
        names.emplace_back(200, 'x');
        return 1;
    }
    std::vector<std::string> names;
    int exits = 0;
};

TEST_F(OutOfMemoryTest, AnUncheckedAllocationEndsTheProgramWithTheMessage) {
    QMCApp* saved = QMCApp::GetApp();
    // With the guard the user cancels its retry box, which is the message;
    // without a handler the allocation fails outright and the end shows it.
    for (const bool guarded : {true, false}) {
        SCOPED_TRACE(guarded ? "the retry box cancelled" : "no handler");
        ClearMessageBoxLog();
        if (guarded) {
            InstallMemoryGuard();
            SetMessageBoxAnswers({IDCANCEL});
        } else {
            std::set_new_handler(nullptr);
        }
        GrowingApp app;
        QMCApp::SetApp(&app);
        char text[] = "";
        int code = 0;
        EXPECT_NO_THROW(code = WinMain(nullptr, nullptr, text, SW_SHOWNORMAL));
        EXPECT_EQ(code, kOutOfMemoryExitCode);
        EXPECT_EQ(app.exits, 1) << "shut-down still runs";
        EXPECT_EQ(OutOfMemoryBoxes(), 1);
        QMCApp::SetApp(saved);
    }
}

}  // namespace
