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
