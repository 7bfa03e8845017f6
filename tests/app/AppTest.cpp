// The application object, the message loop's idle rule and WinMain.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/QMCApp.h"
#include "app/QMCTitleApp.h"
#include "app/QMCWinMain.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/replay.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

// An application whose idle answers come from a script and whose start-up
// and shut-down are counted.
class ScriptedApp : public QMCApp {
public:
    explicit ScriptedApp(std::int32_t level) : QMCApp(level) {}
    QMCFlag Init(QMCStartupInfo& startup) override {
        ++inits;
        commandLine = startup.m_CommandLine;
        if (onInit) onInit();
        return initAnswer;
    }
    void Exit() override { ++exits; }
    QMCFlag OnIdle(std::uint32_t count) override {
        idleCounts.push_back(count);
        if (idleAnswers.empty()) return 0;
        const QMCFlag a = idleAnswers.front();
        idleAnswers.erase(idleAnswers.begin());
        return a;
    }
    void DispatchMessage(MSG* m) override {
        dispatched.push_back(m->message);
        QMCApp::DispatchMessage(m);
    }
    QMCFlag RunPass() override {
        ++passes;
        return QMCApp::RunPass();
    }

    int inits = 0;
    int exits = 0;
    int passes = 0;
    QMCFlag initAnswer = 1;
    const char* commandLine = nullptr;
    std::function<void()> onInit;
    std::vector<std::uint32_t> idleCounts;
    std::vector<QMCFlag> idleAnswers;
    std::vector<UINT> dispatched;
};

class AppTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        saved_ = QMCApp::GetApp();
        GetAppMessageRecord() = MSG{};
        SetIdleCount(0);
    }
    void TearDown() override {
        QMCApp::SetApp(saved_);
        replay::Stop();
        HeadlessTest::TearDown();
    }
    QMCApp* saved_ = nullptr;
};

TEST_F(AppTest, TheTitleAppIsTheGlobalObjectFromTheStart) {
    EXPECT_EQ(saved_, &TheTitleApp());
    EXPECT_EQ(TheTitleApp().GetLevel(), 0);
}

TEST_F(AppTest, LevelRuleForTheGlobalObject) {
    QMCApp::SetApp(nullptr);
    ScriptedApp first(0);
    EXPECT_EQ(QMCApp::GetApp(), &first);
    ScriptedApp equal(0);
    EXPECT_EQ(QMCApp::GetApp(), &first);  // an equal level keeps the first
    ScriptedApp lower(-5);
    EXPECT_EQ(QMCApp::GetApp(), &first);
    ScriptedApp higher(1);
    EXPECT_EQ(QMCApp::GetApp(), &higher);
    {
        ScriptedApp negative(-1);
    }
    EXPECT_EQ(QMCApp::GetApp(), &higher);
}

TEST_F(AppTest, IdleIsCalledWithRisingCountsUntilItAnswersZeroThenThePassWaits) {
    ScriptedApp app(1000);
    app.idleAnswers = {1, 1, 1, 0};
    std::size_t idleCallsWhenWaiting = 0;
    headless::SetFeeder([&] {
        idleCallsWhenWaiting = app.idleCounts.size();
        PostMessageA(nullptr, WM_USER + 9, 0, 0);
        return true;
    });
    EXPECT_EQ(RunMessagePass(), 1);
    const std::vector<std::uint32_t> expected{0, 1, 2, 3};
    EXPECT_EQ(app.idleCounts, expected);
    EXPECT_EQ(idleCallsWhenWaiting, 4u);  // GetMessageA waited after the fourth idle call
    ASSERT_EQ(app.dispatched.size(), 1u);
    EXPECT_EQ(app.dispatched[0], WM_USER + 9);
    // Idle work ended without a message: the record still held the old one,
    // not a wave-done, so the count went back to 0 before waiting.
    EXPECT_EQ(GetIdleCount(), 0u);
}

TEST_F(AppTest, WaveDoneKeepsTheIdleCountOtherMessagesResetIt) {
    ScriptedApp app(1000);
    SetIdleCount(5);
    PostMessageA(nullptr, MM_WOM_DONE, 0, 0);
    EXPECT_EQ(RunMessagePass(), 1);
    EXPECT_TRUE(app.idleCounts.empty());
    EXPECT_EQ(GetIdleCount(), 5u);
    PostMessageA(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(RunMessagePass(), 1);
    EXPECT_EQ(GetIdleCount(), 0u);

    // Idle work that ends while the record still holds the wave-done message
    // from before keeps counting on.
    SetIdleCount(7);
    GetAppMessageRecord().message = MM_WOM_DONE;
    app.idleAnswers = {0};
    headless::SetFeeder([] {
        PostMessageA(nullptr, WM_USER, 0, 0);
        return true;
    });
    EXPECT_EQ(RunMessagePass(), 1);
    ASSERT_EQ(app.idleCounts.size(), 1u);
    EXPECT_EQ(app.idleCounts[0], 7u);
    EXPECT_EQ(GetIdleCount(), 8u);
}

TEST_F(AppTest, FailedInitStillRunsExitAndAnswersZero) {
    ScriptedApp app(1000);
    app.initAnswer = 0;
    char text[] = "/start=3";
    EXPECT_EQ(WinMain(nullptr, nullptr, text, SW_SHOWNORMAL), 0);
    EXPECT_FALSE(WinMainStartedTitle());
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(app.passes, 0);
    EXPECT_STREQ(app.commandLine, "/start=3");
    EXPECT_EQ(GetAppStartedFlag(), 1);
}

TEST_F(AppTest, PostQuitMessageEndsTheLoopAfterThePassWithItsCode) {
    ScriptedApp app(1000);
    app.onInit = [] {
        PostMessageA(nullptr, WM_USER, 0, 0);
        PostMessageA(nullptr, WM_USER + 1, 0, 0);
    };
    char text[] = "";
    // Both posted messages are handled, then the loop waits and is asked to quit.
    int quitAfter = 0;
    headless::SetFeeder([&] {
        if (quitAfter++ == 0) PostQuitMessage(7);
        return true;
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, text, SW_SHOWNORMAL), 7);
    EXPECT_TRUE(WinMainStartedTitle());
    const std::vector<UINT> expected{WM_USER, WM_USER + 1};
    EXPECT_EQ(app.dispatched, expected);
    EXPECT_EQ(app.passes, 3);  // two messages, then WM_QUIT
    EXPECT_EQ(app.exits, 1);
}

}  // namespace
