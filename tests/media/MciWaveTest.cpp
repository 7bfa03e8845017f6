// Whole wave files played through the media control device on the headless
// wave output: what is heard, spans, status, pause and seek, the end
// notifications, refused files; the arrival sound the media service sets up
// for a panel; and the reusable memory block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/QMCMainFrame.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCTitleStartup.h"
#include "core/QMCErrorReport.h"
#include "core/QMCLibrary.h"
#include "media/QMCMciWave.h"
#include "media/QMCMediaServices.h"
#include "media/QMCWaveActions.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "media/QMCMemoryBlock.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/wave_capture.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "tests/media/WaveFiles.h"
#include "tests/media/WaveFolderTest.h"
#include "tests/support/FakeCoreServices.h"
#include "tests/support/FakeServices.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;
using namespace plat;

struct Notice {
    WPARAM code;
    LPARAM device;
    DWORD at;
};
std::vector<Notice> g_Notices;

LRESULT NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MM_MCINOTIFY) {
        g_Notices.push_back({w, l, headless::Clock()});
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

class MciWaveTest : public WaveFolderTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_Notices.clear();
        OpenFolderAndWindow("pw_mci", "MciWaveTest", NotifyProc);
        SetStartedFlag(1);
        SetMessageBoxBackend(nullptr);
        ClearMessageBoxLog();
    }
    void TearDown() override {
        mciSendStringA("close all", nullptr, 0, nullptr);
        SetStartedFlag(0);
        WaveFolderTest::TearDown();
    }
    // A sound of `bytes` bytes at 8 kHz, 8-bit mono (8 bytes a millisecond).
    MCIDEVICEID OpenRamp(std::size_t bytes, std::int32_t bufferSeconds = -1) {
        samples_ = Ramp(bytes);
        std::int32_t status = -1;
        const MCIDEVICEID id = MciOpenWave(Write("s.wav", PcmWave(1, 8000, 8, samples_)).c_str(), status,
                                           bufferSeconds);
        EXPECT_EQ(status, 0);
        return id;
    }
    std::vector<std::uint8_t> Heard(std::size_t capture = 0) const {
        const auto& waves = headless::CapturedWaves();
        return capture < waves.size() ? waves[capture].data : std::vector<std::uint8_t>{};
    }
    std::vector<std::uint8_t> Samples(std::size_t from, std::size_t to) const {
        return {samples_.begin() + static_cast<std::ptrdiff_t>(from), samples_.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    std::vector<char> samples_;
};

TEST_F(MciWaveTest, PlaysExactlyTheFileAndReportsItsStatus) {
    // 12000 bytes: 1.5 s, played in 2-second buffers.
    const MCIDEVICEID id = OpenRamp(12000);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(MciGetWaveLength(id), 1500);
    EXPECT_EQ(MciGetWavePosition(id), 0);
    EXPECT_FALSE(MciIsWavePlaying(id));
    ASSERT_TRUE(MciPlayWave(id, -1, -1));
    EXPECT_TRUE(MciIsWavePlaying(id));
    ASSERT_TRUE(headless::RunFor(600));
    EXPECT_EQ(MciGetWavePosition(id), 600);
    EXPECT_TRUE(MciIsWavePlaying(id));
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_FALSE(MciIsWavePlaying(id));
    EXPECT_EQ(MciGetWavePosition(id), 1500);
    ASSERT_EQ(headless::CapturedWaves().size(), 1u);
    EXPECT_EQ(Heard(), Samples(0, 12000));
    EXPECT_TRUE(MciCloseWave(id));
    EXPECT_EQ(MciGetWaveLength(id), -1);  // gone
    EXPECT_FALSE(MciCloseWave(id));
}

TEST_F(MciWaveTest, SpansSeekPauseAndStop) {
    // Short buffers (1 s) over a 3-second sound.
    const MCIDEVICEID id = OpenRamp(24000, 1);
    ASSERT_NE(id, 0u);
    // A span: 250 .. 750 ms.
    ASSERT_TRUE(MciPlayWave(id, 250, 750));
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(Heard(0), Samples(2000, 6000));
    EXPECT_EQ(MciGetWavePosition(id), 750);

    // Seek, then play on to the end, pausing on the way.
    ASSERT_TRUE(MciSeekWave(id, 2000));
    EXPECT_EQ(MciGetWavePosition(id), 2000);
    MCI_PLAY_PARMS play;
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, 0, reinterpret_cast<std::uintptr_t>(&play)), 0u);
    ASSERT_TRUE(headless::RunFor(300));
    ASSERT_EQ(mciSendCommandA(id, MCI_PAUSE, 0, 0), 0u);
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_MODE;
    ASSERT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<std::uintptr_t>(&status)), 0u);
    EXPECT_EQ(status.dwReturn, MCI_MODE_PAUSE);
    ASSERT_TRUE(headless::RunFor(2000));
    EXPECT_EQ(MciGetWavePosition(id), 2300);
    ASSERT_EQ(mciSendCommandA(id, MCI_RESUME, 0, 0), 0u);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_FALSE(MciIsWavePlaying(id));
    EXPECT_EQ(Heard(1), Samples(16000, 24000));

    // A stop leaves the position where the play got to; -1 seeks to 0.
    ASSERT_TRUE(MciPlayWave(id, 0, -1));
    ASSERT_TRUE(headless::RunFor(400));
    EXPECT_TRUE(MciStopWave(id));
    EXPECT_EQ(MciGetWavePosition(id), 400);
    EXPECT_FALSE(MciIsWavePlaying(id));
    EXPECT_TRUE(MciSeekWave(id, -1));
    EXPECT_EQ(MciGetWavePosition(id), 0);
    // Out of range.
    EXPECT_FALSE(MciPlayWave(id, 0, 5000));
    EXPECT_FALSE(MciSeekWave(id, 3001));
}

TEST_F(MciWaveTest, EndsAreNotifiedToTheCallbackWindow) {
    const MCIDEVICEID id = OpenRamp(8000);  // 1 s
    ASSERT_NE(id, 0u);
    MCI_PLAY_PARMS play;
    play.dwCallback = reinterpret_cast<std::uintptr_t>(window_);
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<std::uintptr_t>(&play)), 0u);
    ASSERT_TRUE(headless::RunFor(1500));
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(g_Notices[0].device, static_cast<LPARAM>(id));
    EXPECT_EQ(g_Notices[0].at, 1000u);

    // A second play with its own notification supersedes the first; a stop
    // aborts the second.
    g_Notices.clear();
    play.dwFrom = 0;
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM, reinterpret_cast<std::uintptr_t>(&play)), 0u);
    ASSERT_TRUE(headless::RunFor(100));
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM, reinterpret_cast<std::uintptr_t>(&play)), 0u);
    ASSERT_TRUE(headless::RunFor(100));
    ASSERT_EQ(mciSendCommandA(id, MCI_STOP, 0, 0), 0u);
    ASSERT_TRUE(headless::RunFor(2000));
    ASSERT_EQ(g_Notices.size(), 2u);
    EXPECT_EQ(g_Notices[0].code, MCI_NOTIFY_SUPERSEDED);
    EXPECT_EQ(g_Notices[1].code, MCI_NOTIFY_ABORTED);

    // "close all" closes every device, playing or not.
    const MCIDEVICEID other = OpenRamp(8000);
    ASSERT_TRUE(MciPlayWave(other, -1, -1));
    EXPECT_TRUE(CloseAllMci());
    EXPECT_EQ(MciGetWaveLength(id), -1);
    EXPECT_EQ(MciGetWaveLength(other), -1);
    EXPECT_NE(mciSendStringA("play everything", nullptr, 0, nullptr), 0u);
}

// The wave actions as the program registers them, their players' notices
// going to the main frame's window.
class WaveActionsTest : public MciWaveTest {
protected:
    void SetUp() override {
        MciWaveTest::SetUp();
        AssignScriptTypeIds();
        RegisterWaveClasses();
        QMCMainFrame::SetMainWindow(window_);
    }
    void TearDown() override {
        QMCMainFrame::SetMainWindow(nullptr);
        MciWaveTest::TearDown();
    }
    const QMCFactoryRegistrationsSaver saver_;
    const QMCServiceScope<QMCMediaService> media_{GetMediaPlayers()};
    QMCMainFrame frame_;
    const MainFrameScope frameScope_{frame_};
};

TEST_F(WaveActionsTest, APanelsArrivalSoundPlaysTheWholeFile) {
    samples_ = Ramp(4000);
    // Named without the extension the player adds.
    Write("arrive.wav", PcmWave(1, 8000, 8, samples_));
    const std::string name = (dir_ / "arrive").string();
    std::unique_ptr<QMCActionBase> sound = GetMediaPlayers().MakeArrivalSound(QMCString(name.c_str()), nullptr);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->Execute(), 1);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(Heard(), Samples(0, 4000));
    sound.reset();
    // A file that is not there sets up nothing.
    EXPECT_EQ(GetMediaPlayers().MakeArrivalSound(QMCString((dir_ / "none").string().c_str()), nullptr), nullptr);
}

// Quitting while the navigation sound the media service plays at once is
// still heard through its monitor: the program's shut-down lets go of the
// sound before the players go, so that nothing the process ends with (its
// static objects) still points at a player.
TEST_F(WaveActionsTest, QuittingWhileTheNavigationSoundPlaysEndsCleanly) {
    Write("whoosh.wav", PcmWave(1, 8000, 8, Ramp(16000)));
    const std::string name = (dir_ / "whoosh").string();
    EXPECT_EXIT(
        {
            const QMCServiceScope<QMCScriptEngineService> scripts(GetScriptEngine());
            GetMediaPlayers().PlayNavigationSound(QMCString(name.c_str()), 1);
            headless::RunFor(200);
            if (IsAnyMediaPlaying() == 0) std::_Exit(2);
            CleanupTitle();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WaveActionsTest, AWaveActionSetUpTwiceGivesBackItsFirstPlayerAndAMissingFileWaitsForItsPlay) {
    Write("one.wav", PcmWave(1, 8000, 8, Ramp(800)));
    Write("two.wav", PcmWave(1, 8000, 8, Ramp(1600)));
    {
        QMCPlayWaveAction action;
        action.SetUseOwnerPath(0);
        ASSERT_EQ(action.SetupWave((dir_ / "one").c_str(), -1, -1, 1, 1, 0, nullptr), 1);
        ASSERT_EQ(action.SetupWave((dir_ / "two").c_str(), -1, -1, 1, 1, 0, nullptr), 1);
        ASSERT_EQ(GetMediaPlayerList().GetCount(), 1) << "the first sound's player is given back";
        EXPECT_EQ(action.GetLength(), 1600);
        // A sound missing when the action is made still makes it; the play
        // finds nothing and plays nothing. It is silence: nothing else is
        // stopped (a stop of all media would empty the queue of the actions
        // after it, such as the page change a scroll sound goes with).
        FakeMainFrameService frame;
        const QMCServiceScope<QMCMainFrameService> frameScope(frame);
        ASSERT_EQ(action.SetupWave((dir_ / "none").c_str(), -1, -1, 1, 1, 0, nullptr), 1);
        ASSERT_NE(action.GetPlayer(), nullptr);
        const std::size_t stopsAtLoad = frame.mediaStops.size();
        EXPECT_EQ(action.Execute(), 0);
        EXPECT_EQ(frame.mediaStops.size(), stopsAtLoad) << "the missing sound's play stopped all media";
        ASSERT_TRUE(headless::RunFor(500));
    }
    EXPECT_EQ(GetMediaPlayerList().GetCount(), 0);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(MciWaveTest, RefusedFilesAnswerTheirStatus) {
    struct Case {
        const char* what;
        std::vector<char> file;
        std::int32_t bufferSeconds;
        std::int32_t status;
        std::size_t boxes;
    };
    std::vector<char> zeroAverage = PcmFormat(1, 8000, 8);
    zeroAverage[8] = zeroAverage[9] = zeroAverage[10] = zeroAverage[11] = 0;
    const std::vector<Case> cases = {
        {"empty data, whole-sound buffer", PcmWave(1, 8000, 8, {}), -1, 3, 0},
        {"zero average byte rate", BuildWave(zeroAverage, Ramp(800), {}), -1, 3, 0},
        {"no format, device buffer", BuildWave({}, Ramp(800), {.order = {"data"}}), 4, 3, 1},
        {"not a wave at all", {'n', 'o', 'p', 'e'}, 0, 3, 1},
    };
    for (const Case& c : cases) {
        ClearMessageBoxLog();
        std::int32_t status = -1;
        EXPECT_EQ(MciOpenWave(Write("bad.wav", c.file).c_str(), status, c.bufferSeconds), 0u) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        ASSERT_EQ(GetMessageBoxLog().size(), c.boxes) << c.what;
        if (c.boxes != 0) {
            EXPECT_EQ(GetMessageBoxLog()[0].text.rfind("[1017]: MCI error opening file ", 0), 0u) << c.what;
        }
    }
    for (std::int32_t seconds : {-1, 0}) {
        ClearMessageBoxLog();
        std::int32_t status = -1;
        EXPECT_EQ(MciOpenWave((dir_ / "missing.wav").c_str(), status, seconds), 0u);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(GetMessageBoxLog().empty());
    }
    EXPECT_TRUE(headless::CapturedWaves().empty());
}

TEST_F(MciWaveTest, MemoryBlockIsReusedWhileLargeEnough) {
    std::ofstream(dir_ / "bytes.bin", std::ios::binary) << "0123456789abcdef";
    QMCPicsSource source(0, (dir_ / "bytes.bin").c_str());
    ASSERT_TRUE(source.IsOpen());
    const std::size_t blocks = GlobalBlockCount();
    {
        QMCMemoryBlock block;
        EXPECT_EQ(block.GetFlags(), GMEM_MOVEABLE);
        EXPECT_EQ(block.ReadFrom(source, 0), 1);
        EXPECT_EQ(block.GetData(), nullptr);
        ASSERT_EQ(block.ReadFrom(source, 8), 0);
        void* first = block.GetData();
        EXPECT_EQ(std::string(static_cast<char*>(first), 8), "01234567");
        EXPECT_EQ(block.ReadFrom(source, 0), 1);  // kept
        EXPECT_EQ(block.GetData(), first);
        ASSERT_EQ(block.ReadFrom(source, 4), 0);  // smaller: the same block
        EXPECT_EQ(block.GetData(), first);
        EXPECT_EQ(std::string(static_cast<char*>(first), 4), "89ab");
        EXPECT_EQ(block.ReadFrom(source, 8), 5);  // only 4 bytes left
        EXPECT_EQ(GlobalBlockCount(), blocks + 1);
        block.Free();
        EXPECT_EQ(block.GetData(), nullptr);
        EXPECT_EQ(GlobalBlockCount(), blocks);
        ASSERT_TRUE(source.Seek(0));
        ASSERT_EQ(block.ReadFrom(source, 16), 0);
    }
    EXPECT_EQ(GlobalBlockCount(), blocks);  // freed by the destructor
}

}  // namespace
}  // namespace pwtest
