// Wave output on the headless device: formats, the buffer queue on the
// virtual clock, the device messages, pause/restart/reset, volumes, the
// scripted device and what was captured.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/wave_capture.h"
#include "platform/waveout.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

namespace pwtest {
namespace {

using namespace plat;

// One waveOut device message as the window handled it: the message, the virtual clock at dispatch,
// and lParam, which for MM_WOM_DONE is the address of the finished WAVEHDR.
struct Seen {
    UINT message;
    DWORD at;
    LPARAM header;
};
// Cleared in SetUp; DoneTimes reads it.
std::vector<Seen> g_seen;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Only the device messages from open through done are recorded; everything else goes to the
    // default procedure.
    if (m >= MM_WOM_OPEN && m <= MM_WOM_DONE) {
        g_seen.push_back({m, headless::Clock(), l});
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Derives block alignment and byte rate from the rest: 2 channels of 16 bits at 44100 Hz give
// 4-byte frames and 176400 bytes a second; 1 channel of 8 bits at 1000 Hz gives 1000 bytes a
// second.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

class WaveOutTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_seen.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "WaveOutTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "WaveOutTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    // CALLBACK_WINDOW routes the device's messages to the test window, so the open shows up in
    // g_seen as MM_WOM_OPEN once messages run.
    HWAVEOUT Open(const WAVEFORMATEX& f) {
        HWAVEOUT h = nullptr;
        EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, reinterpret_cast<std::uintptr_t>(window), 0, CALLBACK_WINDOW),
                  MMSYSERR_NOERROR);
        return h;
    }
    // The header points straight into data, so the vector must outlive playback; a header has to
    // be prepared before it can be written.
    void Write(HWAVEOUT h, WAVEHDR& hdr, std::vector<char>& data) {
        hdr.lpData = data.data();
        hdr.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    }
    // The clock times at which MM_WOM_DONE messages were dispatched, in order of arrival.
    std::vector<DWORD> DoneTimes() const {
        std::vector<DWORD> t;
        for (const auto& s : g_seen)
            if (s.message == MM_WOM_DONE) t.push_back(s.at);
        return t;
    }
    HWND window = nullptr;
};

TEST_F(WaveOutTest, FormatQueryAcceptsPlayableFormatsAndRefusesZeroDivisors) {
    struct Case {
        WAVEFORMATEX f;
        MMRESULT expected;
    };
    // Each variant spoils one field of an otherwise valid format, so its refusal can only come
    // from that field.
    WAVEFORMATEX zeroRate = Pcm(1, 22050, 8);
    zeroRate.nSamplesPerSec = 0;
    WAVEFORMATEX zeroAvg = Pcm(1, 22050, 8);
    zeroAvg.nAvgBytesPerSec = 0;
    WAVEFORMATEX zeroAlign = Pcm(1, 22050, 16);
    zeroAlign.nBlockAlign = 0;
    WAVEFORMATEX oddAlign = Pcm(2, 22050, 16);
    // Two 16-bit channels need 4-byte frames, so an alignment of 3 is refused.
    oddAlign.nBlockAlign = 3;
    WAVEFORMATEX threeChannels = Pcm(3, 22050, 16);
    WAVEFORMATEX bits12 = Pcm(1, 22050, 12);
    WAVEFORMATEX unknownTag = Pcm(1, 22050, 16);
    unknownTag.wFormatTag = 0x55;
    ADPCMWAVEFORMAT adpcm;
    // Mono ADPCM at 22050 Hz in 512-byte blocks of 4-bit samples, with 32 extra bytes; 1012
    // samples per block is accepted and 1013 is refused, so the count is checked against the block
    // size.
    adpcm.wfx = {WAVE_FORMAT_ADPCM, 1, 22050, 11025, 512, 4, 32};
    adpcm.wSamplesPerBlock = 1012;
    ADPCMWAVEFORMAT adpcmTooMany = adpcm;
    adpcmTooMany.wSamplesPerBlock = 1013;
    const Case cases[] = {
        {Pcm(1, 11025, 8), MMSYSERR_NOERROR}, {Pcm(2, 44100, 16), MMSYSERR_NOERROR},
        {zeroRate, WAVERR_BADFORMAT},
        {zeroAvg, WAVERR_BADFORMAT},          {zeroAlign, WAVERR_BADFORMAT},
        {oddAlign, WAVERR_BADFORMAT},         {threeChannels, WAVERR_BADFORMAT},
        {bits12, WAVERR_BADFORMAT},           {unknownTag, WAVERR_BADFORMAT},
    };
    for (const auto& c : cases) {
        // WAVE_FORMAT_QUERY checks the format alone; no handle is needed or returned.
        EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.f, 0, 0, WAVE_FORMAT_QUERY), c.expected)
            << "tag " << c.f.wFormatTag << " bits " << c.f.wBitsPerSample;
    }
    // The ADPCM extra bytes follow the common header (the whole record is passed).
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &adpcm.wfx, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &adpcmTooMany.wfx, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    // Only the mapper and the single device exist, so id 7 is refused.
    EXPECT_EQ(waveOutOpen(nullptr, 7, &adpcm.wfx, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_BADDEVICEID);
    EXPECT_TRUE(headless::CapturedWaves().empty());  // a query opens nothing
}

TEST_F(WaveOutTest, BuffersFinishInTheirPlayTimeAndAreCapturedInOrder) {
    // 1000 frames a second, 8-bit mono: a buffer of n bytes lasts n ms.
    HWAVEOUT h = Open(Pcm(1, 1000, 8));
    // At 1000 one-byte frames a second the three buffers play back to back and finish at 250, 250
    // + 100 = 350 and 350 + 33 = 383.
    std::vector<char> a(250, 1), b(100, 2), c(33, 3);
    WAVEHDR ha, hb, hc;
    Write(h, ha, a);
    Write(h, hb, b);
    Write(h, hc, c);
    // A written header is marked in the queue until it is given back.
    EXPECT_NE(ha.dwFlags & WHDR_INQUEUE, 0u);
    ASSERT_TRUE(headless::RunFor(1000));
    // One MM_WOM_OPEN and one MM_WOM_DONE for each of the three buffers.
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0].message, MM_WOM_OPEN);
    EXPECT_EQ(DoneTimes(), (std::vector<DWORD>{250, 350, 383}));
    EXPECT_EQ(g_seen[1].header, reinterpret_cast<LPARAM>(&ha));
    EXPECT_EQ(g_seen[3].header, reinterpret_cast<LPARAM>(&hc));
    // A finished header loses WHDR_INQUEUE, gains WHDR_DONE and stays prepared, so it can be
    // written again or unprepared.
    EXPECT_EQ(hc.dwFlags & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
    const auto& cap = headless::CapturedWaves().at(0);
    std::vector<std::uint8_t> expected;
    for (auto* v : {&a, &b, &c}) expected.insert(expected.end(), v->begin(), v->end());
    EXPECT_EQ(cap.data, expected);
    // The three buffers played without a gap, so they form one segment starting at 0.
    ASSERT_EQ(cap.segments.size(), 1u);
    EXPECT_EQ(cap.segments[0].startMs, 0u);
    // A buffer written after the queue ran dry starts when written.
    std::vector<char> d(10, 4);
    WAVEHDR hd;
    Write(h, hd, d);
    ASSERT_TRUE(headless::RunFor(100));
    // RunFor(1000) left the clock at 1000; the 10-byte buffer starts there and finishes at 1010,
    // opening a second segment.
    EXPECT_EQ(DoneTimes().back(), 1010u);
    EXPECT_EQ(headless::CapturedWaves()[0].segments.back().startMs, 1000u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    headless::PumpMessages();
    // Closing posts MM_WOM_CLOSE, which arrives once messages are pumped.
    EXPECT_EQ(g_seen.back().message, MM_WOM_CLOSE);
}

TEST_F(WaveOutTest, PauseHoldsTheClockOfTheDeviceAndRestartGoesOn) {
    HWAVEOUT h = Open(Pcm(1, 1000, 8));
    // Paused before anything is written, so 500 ms pass with nothing played.
    waveOutPause(h);
    std::vector<char> a(100, 1);
    WAVEHDR ha;
    Write(h, ha, a);
    ASSERT_TRUE(headless::RunFor(500));
    EXPECT_TRUE(DoneTimes().empty());
    // Playing resumes at 500 for 40 ms, then holds at 540 with 40 bytes heard; after the 1000 ms
    // pause it resumes at 1540, and the remaining 60 bytes end at 1600 in a second segment.
    waveOutRestart(h);
    ASSERT_TRUE(headless::RunFor(40));
    waveOutPause(h);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_TRUE(DoneTimes().empty());
    EXPECT_EQ(headless::CapturedWaves()[0].data.size(), 40u);
    waveOutRestart(h);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(DoneTimes(), (std::vector<DWORD>{1600}));
    EXPECT_EQ(headless::CapturedWaves()[0].data.size(), 100u);
    EXPECT_EQ(headless::CapturedWaves()[0].segments.size(), 2u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, ResetGivesEveryBufferBackAndCloseWaitsForThem) {
    // Stereo 16-bit at 1000 Hz has 4-byte frames, so each 400-byte buffer lasts 100 ms.
    HWAVEOUT h = Open(Pcm(2, 1000, 16));
    std::vector<char> a(400, 1), b(400, 2);
    WAVEHDR ha, hb;
    Write(h, ha, a);
    Write(h, hb, b);
    // While buffers are queued, close, unprepare and writing a header again are all refused.
    EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(h, &ha, sizeof ha), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutWrite(h, &ha, sizeof ha), WAVERR_STILLPLAYING);
    headless::AdvanceClock(30);
    // Reset gives back every queued buffer at once, marked done, without playing the rest; their
    // MM_WOM_DONE messages are posted and only counted after the pump.
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    EXPECT_EQ(ha.dwFlags & WHDR_DONE, WHDR_DONE);
    EXPECT_EQ(hb.dwFlags & WHDR_INQUEUE, 0u);
    headless::PumpMessages();
    EXPECT_EQ(DoneTimes().size(), 2u);
    EXPECT_EQ(headless::CapturedWaves()[0].data.size(), 120u);  // 30 frames of 4 bytes were heard
    EXPECT_EQ(waveOutUnprepareHeader(h, &ha, sizeof ha), MMSYSERR_NOERROR);
    EXPECT_EQ(ha.dwFlags & WHDR_PREPARED, 0u);
    // A header that was never prepared is refused by waveOutWrite.
    WAVEHDR unprepared;
    unprepared.lpData = a.data();
    unprepared.dwBufferLength = 4;
    EXPECT_EQ(waveOutWrite(h, &unprepared, sizeof unprepared), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // After a close the handle is gone, so any further call on it is refused as invalid.
    EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPause(h), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, VolumesPerDeviceAndForTheMapper) {
    WAVEOUTCAPSA caps;
    ASSERT_EQ(waveOutGetDevCapsA(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    // The mapper reports both a volume control and separate left and right levels.
    EXPECT_EQ(caps.dwSupport & (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME), WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    DWORD v = 0;
    // The volume word holds the left level in its low 16 bits and the right in its high 16 bits.
    ASSERT_EQ(waveOutSetVolume(WaveMapperHandle(), 0x80004000u), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutGetVolume(WaveMapperHandle(), &v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0x80004000u);
    HWAVEOUT h = Open(Pcm(1, 8000, 8));
    ASSERT_EQ(waveOutGetVolume(h, &v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0x80004000u);  // a new device starts at the mapper's level
    headless::AdvanceClock(20);
    ASSERT_EQ(waveOutSetVolume(h, 0x0000FFFFu), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutGetVolume(h, &v), MMSYSERR_NOERROR);
    EXPECT_EQ(v, 0x0000FFFFu);
    // The capture keeps the level set at open and each later change with its time, here at 20 ms.
    const auto& volumes = headless::CapturedWaves()[0].volumes;
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1].atMs, 20u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, ScriptedDeviceRefusesOpensOrNeverFinishes) {
    // The listed results answer the next opens in turn, and the opens after them succeed; a
    // refused open leaves the handle null.
    headless::ScriptWaveDevice({{WAVERR_SYNC, MMSYSERR_ALLOCATED}, false});
    HWAVEOUT h = nullptr;
    const WAVEFORMATEX f = Pcm(1, 1000, 8);
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), WAVERR_SYNC);
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    EXPECT_EQ(h, nullptr);
    ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);

    // With the second field true, buffers never finish on their own: even 10 s later none is done
    // until a reset gives it back.
    headless::ScriptWaveDevice({{}, true});
    h = Open(f);
    std::vector<char> a(10, 1);
    WAVEHDR ha;
    Write(h, ha, a);
    ASSERT_TRUE(headless::RunFor(10000));
    EXPECT_TRUE(DoneTimes().empty());
    EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    headless::PumpMessages();
    EXPECT_EQ(DoneTimes().size(), 1u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

// A long run that writes no sound plays on for ever: with recording off its
// devices still finish their buffers on time, and nothing of what they
// played is held, however many sounds come and go.
TEST_F(WaveOutTest, WithRecordingOffDevicesPlayOnTimeAndNothingIsKept) {
    headless::RecordWaves(false);
    std::vector<char> a(100, 1);
    constexpr std::size_t kSounds = 200;
    DWORD expectedDone = 0;
    int late = 0;
    for (std::size_t i = 0; i < kSounds; ++i) {
        HWAVEOUT h = Open(Pcm(1, 1000, 8));
        EXPECT_EQ(waveOutSetVolume(h, 0x80008000u), MMSYSERR_NOERROR);
        WAVEHDR ha;
        Write(h, ha, a);
        // A 100-byte buffer at 1000 bytes a second must finish 100 ms after it is written, within
        // the 150 ms run.
        expectedDone = headless::Clock() + 100;
        ASSERT_TRUE(headless::RunFor(150));
        // Misses are counted and checked once at the end, so a drift shows up as a single failure
        // instead of 200.
        if (DoneTimes().size() != i + 1 || DoneTimes().back() != expectedDone) ++late;
        EXPECT_EQ(waveOutUnprepareHeader(h, &ha, sizeof ha), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(headless::CapturedWaves().empty());

    // A device opened while recording was off stays unrecorded; one opened
    // after it is turned on again is recorded from its first sample.
    HWAVEOUT unrecorded = Open(Pcm(1, 1000, 8));
    headless::RecordWaves(true);
    HWAVEOUT recorded = Open(Pcm(1, 1000, 8));
    WAVEHDR hu, hr;
    std::vector<char> b(40, 2);
    Write(unrecorded, hu, a);
    Write(recorded, hr, b);
    ASSERT_TRUE(headless::RunFor(150));
    // Only the device opened after recording was turned back on is captured, with exactly its own
    // bytes.
    ASSERT_EQ(headless::CapturedWaves().size(), 1u);
    EXPECT_EQ(headless::CapturedWaves()[0].data, std::vector<std::uint8_t>(b.begin(), b.end()));
    EXPECT_EQ(waveOutClose(unrecorded), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(recorded), MMSYSERR_NOERROR);
    // Closing the device marks its capture as no longer open.
    EXPECT_FALSE(headless::CapturedWaves()[0].open);
}

TEST_F(WaveOutTest, TwoDevicesMixIntoOneFile) {
    HWAVEOUT a = Open(Pcm(1, 1000, 16));
    std::vector<char> da(20);
    // Little-endian 16-bit samples: a low byte of 0 and a high byte of 0x10 give 0x1000 for each
    // of the 10 samples, which is 10 ms of sound.
    for (std::size_t i = 0; i < da.size(); i += 2) da[i + 1] = 0x10;  // 0x1000
    WAVEHDR ha;
    Write(a, ha, da);
    headless::AdvanceClock(5);
    HWAVEOUT b = Open(Pcm(1, 1000, 8));
    std::vector<char> db(10, static_cast<char>(0x90));  // +16 of 128 in 8 bits: 0x1000
    WAVEHDR hb;
    Write(b, hb, db);
    ASSERT_TRUE(headless::RunFor(100));
    // The mix is read as a 44-byte header followed by 4-byte frames, taking the first 16-bit
    // little-endian value of each frame.
    const std::vector<std::uint8_t> wav = headless::MixCapturedWaves(1000);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    auto left = [&](std::size_t frame) {
        const std::size_t at = 44 + frame * 4;
        return static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8));
    };
    // Device a covers frames 0 to 9 and b, opened at 5 ms, covers 5 to 14, so frame 0 hears only
    // a, frame 7 sums both to 0x2000, and frame 12 hears only b.
    EXPECT_EQ(left(0), 0x1000);
    EXPECT_EQ(left(7), 0x2000);  // both devices heard at once
    EXPECT_EQ(left(12), 0x1000);
    waveOutClose(a);
    waveOutClose(b);
}

}  // namespace
}  // namespace pwtest
