// Choosing the backend: headless unless a windowed backend is registered and
// opens, the reason when none does, and the running backend's own message box.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "platform/platform_internal.h"

using namespace plat;

namespace {

// A windowed backend that opens no window: real-time calls are never made
// by these tests, it only answers its kind and its message box.
class FakeWindowed final : public detail::Backend {
public:
    BackendKind Kind() const override { return BackendKind::Sdl; }
    DWORD Now() override { return 0; }
    void Sleep(DWORD) override {}
    bool Wait(DWORD) override { return false; }
    int ShowMessageBox(LPCSTR text, LPCSTR, UINT style) override {
        lastText = text;
        return (style & MB_TYPEMASK) == MB_YESNO ? IDNO : 0;  // shows only yes/no boxes
    }
    static inline std::string lastText;
};

int g_opened = 0;
std::unique_ptr<detail::Backend> OpenFake(const BackendOptions& options, std::string* error) {
    ++g_opened;
    if (options.title == "no window") {
        *error = "the display refused";
        return nullptr;
    }
    return std::make_unique<FakeWindowed>();
}

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset(0);
        SetMessageBoxBackend(nullptr);
        ClearMessageBoxAnswers();
        ClearMessageBoxLog();
        g_opened = 0;
        FakeWindowed::lastText.clear();
    }
    void TearDown() override {
        detail::SetWindowedBackendFactory(nullptr);
        SetUp();
    }
};

TEST_F(BackendTest, WithoutAWindowedBackendStaysHeadlessAndSaysWhy) {
    detail::SetWindowedBackendFactory(nullptr);
    debug::Capture capture({debug::Channel::Platform});
    std::string why;
    EXPECT_EQ(StartBackend(BackendOptions{}, &why), BackendKind::Headless);
    EXPECT_EQ(why, "no windowed backend is registered");
    EXPECT_TRUE(capture.Contains("staying headless: no windowed backend is registered"));
    EXPECT_TRUE(IsHeadless());
}

TEST_F(BackendTest, RegisteredBackendStartsUnlessHeadlessIsAsked) {
    detail::SetWindowedBackendFactory(&OpenFake);
    BackendOptions headlessOptions;
    headlessOptions.headless = true;
    EXPECT_EQ(StartBackend(headlessOptions), BackendKind::Headless);
    EXPECT_EQ(g_opened, 0);

    // A backend that cannot open its window leaves the program headless with its reason.
    BackendOptions refused;
    refused.title = "no window";
    std::string why;
    EXPECT_EQ(StartBackend(refused, &why), BackendKind::Headless);
    EXPECT_EQ(why, "the display refused");
    EXPECT_TRUE(IsHeadless());

    EXPECT_EQ(StartBackend(BackendOptions{}), BackendKind::Sdl);
    EXPECT_EQ(CurrentBackend(), BackendKind::Sdl);
    // Starting again keeps the open backend.
    EXPECT_EQ(StartBackend(BackendOptions{}), BackendKind::Sdl);
    EXPECT_EQ(g_opened, 2);

    StopBackend();
    EXPECT_TRUE(IsHeadless());
}

TEST_F(BackendTest, MessageBoxesGoToTheRunningBackendsBox) {
    detail::SetWindowedBackendFactory(&OpenFake);
    PushMessageBoxAnswer(IDCANCEL);
    // Headless has no box of its own: the script answers.
    EXPECT_EQ(MessageBoxA(nullptr, "headless", "c", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(FakeWindowed::lastText, "");

    ASSERT_EQ(StartBackend(BackendOptions{}), BackendKind::Sdl);
    EXPECT_EQ(MessageBoxA(nullptr, "shown", "c", MB_YESNO), IDNO);
    EXPECT_EQ(FakeWindowed::lastText, "shown");
    // The backend could not show this one: the first button, as headless.
    EXPECT_EQ(MessageBoxA(nullptr, "not shown", "c", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(FakeWindowed::lastText, "not shown");

    // An installed box comes before the backend's.
    SetMessageBoxBackend([](LPCSTR, LPCSTR, UINT) { return IDYES; });
    EXPECT_EQ(MessageBoxA(nullptr, "installed", "c", MB_YESNO), IDYES);
    EXPECT_EQ(FakeWindowed::lastText, "not shown");
    ASSERT_EQ(GetMessageBoxLog().size(), 4u);
    EXPECT_EQ(GetMessageBoxLog()[1].answer, IDNO);
}

}  // namespace

// A window system's stamps on its input, mapped onto the clock: the input
// collected soonest after it was made sets the offset, so a stamp never
// maps later than its collection, and input collected late keeps the
// moment it was made; the counters may wrap; the offset rises by at most a
// millisecond a second (a counter running slow against the clock).
TEST(StampClock, MapsAStampToTheMomentItsInputWasMade) {
    struct Step {
        DWORD stamp;
        DWORD collectedAt;
        DWORD made;
    };
    const Step steps[] = {
        {1000, 5300, 5300},  // the first one, collected late: nothing better known yet
        {1500, 5520, 5520},  // collected sooner after it was made: the offset is 4020
        {2000, 6400, 6020},  // made while the program was busy, collected 380 ms late
        {2100, 6121, 6120},  // collected a millisecond late, 0.6 s on: no rise yet
        {4100, 8300, 8122},  // 2.8 s on, 180 ms late: the offset has risen by 2
    };
    plat::detail::StampClock clock;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.stamp);
        EXPECT_EQ(clock.ToClock(s.stamp, s.collectedAt), s.made);
    }
    // The server's counter wraps round 320 ms after the first stamp.
    plat::detail::StampClock wrapping;
    EXPECT_EQ(wrapping.ToClock(0xFFFFFF00u, 1000), 1000u);
    EXPECT_EQ(wrapping.ToClock(0x40u, 1330), 1320u);
}
