// The animation media item over real .ani files: a failed open answers 1
// and is not tried again, an animation that cannot be opened or read shows
// 1043 once, an owner that is not shown plays nothing, and Stop refreshes
// the cursor.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "core/QMCService.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"
#include "media/QMCAnimationPlayer.h"
#include "media/QMCMediaServices.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCScriptServices.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"
#include "tools/lib/AniWriter.h"

namespace pwtest {
namespace {

using namespace plat;
namespace fs = std::filesystem;

constexpr int kSide = 16;

class Panel : public QMCEventTarget {
public:
    QMCOffscreenCanvas canvas{kSide, kSide, 0, 0, 1};
    QMCCanvas* GetCanvas() override { return &canvas; }
    QMCFlag ReleaseCanvas(QMCCanvas*) override { return 1; }
};

class Owner : public QMCEventTarget {
public:
    std::string path;
    Panel panel;
    void GetDataPath(QMCString& out) override { out = path.c_str(); }
    QMCEventTarget* GetPanel() override { return &panel; }
};

class Stage : public NoScriptStage {
public:
    QMCFlag open = 1;
    QMCFlag IsTargetOpen(QMCEventTarget*) override { return open; }
};

class PlayAction : public QMCAction {
public:
    QMCFlag Execute() override { return 1; }
};

pwtools::AniFrame Frame(std::uint8_t colour) {
    pwtools::AniFrame f;
    f.right = 4, f.bottom = 4;
    f.pixels.assign(16, colour);
    f.sound.assign(1102, 0x90);
    return f;
}

class AnimationItemTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        dir_ = fs::temp_directory_path() / ("pw-anim-item-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        owner_.path = dir_.string() + "/";
        action_.SetOwner(&owner_);
        action_.SetUseOwnerPath(1);
        window_ = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        QMCMainFrame::SetMainWindow(window_);
        ClearMessageBoxLog();
    }
    void TearDown() override {
        QMCMainFrame::SetMainWindow(nullptr);
        fs::remove_all(dir_);
        HeadlessTest::TearDown();
    }
    void Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::vector<std::uint8_t> Bytes(std::vector<pwtools::AniFrame> frames) {
        pwtools::AniFile file;
        file.waveFormat = pwtools::PcmWaveFormat(1, 11025, 8);
        file.frames = std::move(frames);
        return pwtools::AniFileBytes(file);
    }
    std::size_t BoxesWith(const char* text) const {
        std::size_t n = 0;
        for (const auto& box : GetMessageBoxLog()) n += box.text.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    fs::path dir_;
    HWND window_ = nullptr;
    QMCMainFrame frame_;
    MainFrameScope frameScope_{frame_};
    FakePageWindows pages_;
    QMCServiceScope<QMCPageWindowService> pagesScope_{pages_};
    Stage stage_;
    QMCServiceScope<QMCScriptStageService> stageScope_{stage_};
    Owner owner_;
    PlayAction action_;
};

TEST_F(AnimationItemTest, AFailedOpenAnswersOneAndTheFileIsNotTriedAgain) {
    QMCAnimationPlayer item;
    ASSERT_EQ(item.Open("later", 0, nullptr), 1);
    EXPECT_EQ(item.Load(&action_), 1);
    EXPECT_EQ(item.IsOpen(), 0);
    // The file turns up: the item that failed keeps away from it; a new
    // item (the next page) opens it.
    Write("later.ani", Bytes({Frame(1), Frame(2)}));
    EXPECT_EQ(item.Load(&action_), 1);
    EXPECT_EQ(item.IsOpen(), 0);
    // Its first play says the animation cannot be played, once.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(item.Play(&action_), 0);
    EXPECT_EQ(BoxesWith("[1043]"), 1u);
    EXPECT_EQ(item.Play(&action_), 0);
    EXPECT_EQ(BoxesWith("[1043]"), 1u);
    QMCAnimationPlayer fresh;
    ASSERT_EQ(fresh.Open("later", 0, nullptr), 1);
    EXPECT_EQ(fresh.Load(&action_), 1);
    EXPECT_EQ(fresh.IsOpen(), 1);
    EXPECT_EQ(fresh.GetLength(), 2);
    EXPECT_EQ(BoxesWith("[1043]"), 1u);
}

TEST_F(AnimationItemTest, AnUnreadableAnimationShows1043OnceForAllItsActions) {
    // The first frame chunk's type is wrong: the open (no preload) passes,
    // the play reads the frame and fails with status 1.
    std::vector<std::uint8_t> bytes = Bytes({Frame(1), Frame(2)});
    bytes[32] = 9;
    Write("broken.ani", bytes);
    QMCAnimationPlayer item;
    ASSERT_EQ(item.Open("broken", 0, nullptr), 1);
    ASSERT_EQ(item.Load(&action_), 1);
    ASSERT_EQ(item.IsOpen(), 1);
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(item.Play(&action_), 0);
    ASSERT_EQ(BoxesWith("[1043]: Cannot play animation - there is an error reading the animation file."), 1u);
    EXPECT_EQ(item.IsOpen(), 0);
    // Every later action naming it loads and plays again: no second box.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(item.Load(&action_), 1);
        EXPECT_EQ(item.Play(&action_), 0);
    }
    EXPECT_EQ(BoxesWith("[1043]"), 1u);
}

// Media whose animation players are the real ones.
class AnimationPlayers : public FakeMedia {
public:
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t) override {
        return std::make_unique<QMCAnimationPlayer>();
    }
};

// An animated hotspot's animation that cannot be opened still makes its
// play action: the missing file is asked for once, and the hotspot loads
// instead of asking again at every click.
TEST_F(AnimationItemTest, AHotspotAnimationThatCannotBeOpenedStillMakesItsAction) {
    AnimationPlayers media;
    QMCServiceScope<QMCMediaService> scope{media};
    std::int32_t length = -1;
    PushMessageBoxAnswer(IDIGNORE);
    std::unique_ptr<QMCActionBase> action = GetMediaPlayers().OpenHotspotAnimation("gone", &owner_, 4, 6, 0, length);
    ASSERT_NE(action, nullptr);
    ASSERT_NE(action->GetPlayer(), nullptr);
    EXPECT_EQ(action->GetPlayer()->IsOpen(), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(BoxesWith("[1001]"), 1u);
    // Its play opens nothing again and says once that the animation
    // cannot be played.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(action->Execute(), 0);
    EXPECT_EQ(action->Execute(), 0);
    EXPECT_EQ(BoxesWith("[1001]"), 1u);
    EXPECT_EQ(BoxesWith("[1043]"), 1u);
    // One that opens gives its length.
    Write("here.ani", Bytes({Frame(1), Frame(2), Frame(3)}));
    std::unique_ptr<QMCActionBase> here = GetMediaPlayers().OpenHotspotAnimation("here", &owner_, 0, 0, 0, length);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(here->GetPlayer()->IsOpen(), 1);
    EXPECT_EQ(length, 3);
}

TEST_F(AnimationItemTest, AnOwnerNotShownPlaysNothingAndStopRefreshesTheCursor) {
    Write("fine.ani", Bytes({Frame(3), Frame(4)}));
    QMCAnimationPlayer item;
    ASSERT_EQ(item.Open("fine", 0, nullptr), 1);
    ASSERT_EQ(item.Load(&action_), 1);
    stage_.open = 0;
    EXPECT_EQ(item.Play(&action_), 1);
    EXPECT_EQ(item.IsPlaying(), 0);
    stage_.open = 1;
    EXPECT_EQ(item.Play(&action_), 1);
    EXPECT_EQ(item.IsPlaying(), 1);
    EXPECT_EQ(owner_.panel.canvas.GetBitmap().GetBits()[0], 3);
    const int before = pages_.cursorRefreshes;
    EXPECT_EQ(item.Stop(), 1);
    EXPECT_EQ(item.IsOpen(), 0);
    EXPECT_EQ(pages_.cursorRefreshes, before + 1);
    EXPECT_TRUE(GetMessageBoxLog().empty());
}

}  // namespace
}  // namespace pwtest
