// The animation sound queue: chunks read from a byte source into reusable
// blocks, written to the device in order, given back, stopped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/QMCLibrary.h"
#include "media/QMCWaveQueue.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/wave_capture.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "tests/media/WaveFiles.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;
using namespace plat;

// Holds the dwUser of each header that comes back, in arrival order. SetUp clears it, and the
// tests expect the queue to number its chunks from 1.
std::vector<DWORD> g_Done;

LRESULT QueueProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MM_WOM_DONE) {
        g_Done.push_back(static_cast<DWORD>(reinterpret_cast<WAVEHDR*>(l)->dwUser));
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// The fixture provides a 1000-byte ramp file read as a byte source and a window whose procedure
// records done buffers. Its format is 8 kHz 8-bit mono, so one byte is one sample and lasts 1/8
// ms.
class WaveQueueTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_Done.clear();
        char tmpl[] = "/tmp/pw_queue_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        bytes_ = Ramp(1000);
        path_ = (dir_ / "chunks.bin").string();
        std::ofstream(path_, std::ios::binary).write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        WNDCLASSA wc{};
        wc.lpfnWndProc = QueueProc;
        wc.lpszClassName = "WaveQueueTest";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "WaveQueueTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
        format_.wFormatTag = WAVE_FORMAT_PCM;
        format_.nChannels = 1;
        format_.nSamplesPerSec = 8000;
        // At 8000 bytes a second, a 200-byte chunk lasts 25 ms and a 100-byte chunk lasts 12.5 ms.
        format_.nAvgBytesPerSec = 8000;
        format_.nBlockAlign = 1;
        format_.wBitsPerSample = 8;
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::string path_;
    std::vector<char> bytes_;
    HWND window_ = nullptr;
    WAVEFORMATEX format_;
};

TEST_F(WaveQueueTest, MemoryBlockIsReusedWhenLargeEnough) {
    QMCPicsSource source(0, path_.c_str());
    ASSERT_EQ(source.IsOpen(), 1);
    QMCMemoryBlock block;
    EXPECT_EQ(block.GetFlags(), QMCMemoryBlock::kMoveable);
    // A size of zero is refused while the block is still empty, and no memory is taken.
    EXPECT_EQ(block.ReadFrom(source, 0), kChunkBadSize);
    EXPECT_EQ(block.GetData(), nullptr);
    ASSERT_EQ(block.ReadFrom(source, 400), kChunkOk);
    const char* first = block.GetData();
    EXPECT_EQ(std::vector<char>(first, first + 400), std::vector<char>(bytes_.begin(), bytes_.begin() + 400));
    EXPECT_EQ(block.ReadFrom(source, 0), kChunkBadSize);  // keeps the old block
    EXPECT_EQ(block.GetData(), first);
    // A later read no larger than the block keeps the same memory, and the block's size stays at
    // the 400 bytes it first took.
    ASSERT_EQ(block.ReadFrom(source, 100), kChunkOk);
    EXPECT_EQ(block.GetData(), first);
    EXPECT_EQ(block.GetSize(), 400u);
    // Reads go on from where the last one stopped: 1000 - 400 - 100 leaves 500 bytes, too few for
    // 600.
    EXPECT_EQ(block.ReadFrom(source, 600), kChunkShortRead);  // 500 bytes are left
}

TEST_F(WaveQueueTest, ChunksPlayInOrderAndBuffersInTheDeviceAreNotReloaded) {
    QMCPicsSource source(0, path_.c_str());
    // The queue has three slots, and a slot can be loaded again only once the device has given its
    // buffer back.
    QMCWaveQueue queue(3);
    ASSERT_EQ(queue.Load(source, 200), kChunkOk);
    ASSERT_EQ(queue.Load(source, 200), kChunkOk);
    ASSERT_EQ(queue.Start(window_, &format_), 0);
    EXPECT_TRUE(queue.IsPlaying());
    ASSERT_EQ(queue.Load(source, 200), kChunkOk);
    ASSERT_EQ(queue.Play(), 0);
    // The ring is full: the first buffer is still in the device.
    EXPECT_EQ(queue.Load(source, 200), kChunkBadSize);
    // The first 200-byte chunk lasts 25 ms, so after 30 ms only the buffer numbered 1 has come
    // back.
    ASSERT_TRUE(headless::RunFor(30));
    EXPECT_EQ(g_Done, (std::vector<DWORD>{1}));
    ASSERT_EQ(queue.Load(source, 200), kChunkOk);  // the done buffer takes the next chunk
    ASSERT_EQ(queue.Play(), 0);
    ASSERT_TRUE(headless::RunFor(200));
    // Four chunks of 25 ms each finish by 100 ms, well within the 200 ms run, and each comes back
    // in load order.
    EXPECT_EQ(g_Done, (std::vector<DWORD>{1, 2, 3, 4}));
    EXPECT_FALSE(queue.IsPlaying());
    // The first 800 bytes of the file are heard in file order, and everything from one Start lands
    // in a single capture.
    EXPECT_EQ(headless::CapturedWaves()[0].data,
              std::vector<std::uint8_t>(bytes_.begin(), bytes_.begin() + 800));
    EXPECT_TRUE(queue.Stop());
    // Stop still succeeds after the sound has ended and leaves the queue without a device.
    EXPECT_EQ(queue.GetDevice(), nullptr);
}

TEST_F(WaveQueueTest, StopThenStartPlaysOnlyWhatIsLoadedAfterwards) {
    QMCPicsSource source(0, path_.c_str());
    QMCWaveQueue queue(4);
    ASSERT_EQ(queue.Load(source, 100), kChunkOk);
    ASSERT_EQ(queue.Start(window_, &format_), 0);
    // The 100-byte chunk lasts 12.5 ms, so stopping at 5 ms cuts it off while it is still in the
    // device.
    ASSERT_TRUE(headless::RunFor(5));
    EXPECT_TRUE(queue.Stop());
    EXPECT_FALSE(queue.IsPlaying());
    headless::PumpMessages();
    EXPECT_TRUE(g_Done.empty());  // the reset's done messages went with the stop
    ASSERT_EQ(queue.Load(source, 100), kChunkOk);
    ASSERT_EQ(queue.Start(window_, &format_), 0);
    ASSERT_TRUE(headless::RunFor(100));
    // The new chunk is numbered 2 and holds bytes 100 to 200, so the source went on after the
    // stopped chunk. It is in capture 1 because the second Start opened a new device.
    EXPECT_EQ(g_Done, (std::vector<DWORD>{2}));
    EXPECT_EQ(headless::CapturedWaves()[1].data,
              std::vector<std::uint8_t>(bytes_.begin() + 100, bytes_.begin() + 200));
    queue.Stop();
    // The next open of the device fails with WAVERR_BADFORMAT, which Start reports as
    // kChunkDeviceRefused; a null format gives kChunkNoMemory.
    headless::ScriptWaveDevice({{WAVERR_BADFORMAT}, false});
    EXPECT_EQ(queue.Start(window_, &format_), kChunkDeviceRefused);
    EXPECT_EQ(queue.Start(window_, nullptr), kChunkNoMemory);
}

}  // namespace
}  // namespace pwtest
