// The PICS animation player on the headless wave device: frames paced by the
// sound's finished buffers, the sound heard whole and in order, transparent
// frames composed over the picture, frames without sound queueing nothing,
// pre-roll chunks, the question when the device will not start, stop and
// resume, and the refusals of OpenPICS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "media/QMCPicsPlayer.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/wave_capture.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "stage/QMCPanel.h"
#include "stage/QMCTransition.h"
#include "tests/support/HeadlessFixture.h"
#include "tools/lib/AniWriter.h"

namespace pwtest {
namespace {

using namespace plat;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 40;
constexpr int kHeight = 20;
constexpr std::uint8_t kPage = 7;
// 100 ms of 11025 Hz 8-bit mono.
constexpr std::uint32_t kChunk = 1102;

QMCPicsPlayer* g_Player = nullptr;
QMCCanvas* g_Canvas = nullptr;
std::vector<DWORD> g_DoneAt;
std::vector<std::uint8_t> g_Seen;  // the pixel at (1, 1) after each step
std::vector<int> g_Steps;
std::vector<std::vector<std::uint8_t>> g_Shots;  // the whole canvas after each step

std::uint8_t PixelAt(int x, int y) {
    auto* canvas = static_cast<QMCOffscreenCanvas*>(g_Canvas);
    return canvas->GetBitmap().GetBits()[y * DibStride(kWidth, 8) + x];
}

LRESULT PlayerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MM_WOM_DONE && IsPICSBuffer(g_Player, reinterpret_cast<const WAVEHDR*>(l))) {
        g_DoneAt.push_back(headless::Clock());
        g_Steps.push_back(StepPICS(g_Player, g_Canvas, 0, 0));
        g_Seen.push_back(PixelAt(1, 1));
        const std::uint8_t* bits = static_cast<QMCOffscreenCanvas*>(g_Canvas)->GetBitmap().GetBits();
        g_Shots.emplace_back(bits, bits + DibStride(kWidth, 8) * kHeight);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// A frame of one colour over the rectangle, with see-through pixels where
// `holes` says.
pwtools::AniFrame Frame(std::uint8_t colour, int left, int top, int right, int bottom, bool withSound = true,
                        bool holes = false) {
    pwtools::AniFrame f;
    f.left = static_cast<std::int16_t>(left), f.top = static_cast<std::int16_t>(top);
    f.right = static_cast<std::int16_t>(right), f.bottom = static_cast<std::int16_t>(bottom);
    const int w = right - left, h = bottom - top;
    f.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour);
    if (holes)
        for (int y = 0; y < h; ++y) f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)] = 255;  // left column
    if (withSound) f.sound.assign(kChunk, static_cast<std::uint8_t>(colour * 10));
    return f;
}

class PicsPlayerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_DoneAt.clear();
        g_Seen.clear();
        g_Steps.clear();
        g_Shots.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlayerProc;
        wc.lpszClassName = "PicsPlayerTest";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "PicsPlayerTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
        canvas_ = std::make_unique<QMCOffscreenCanvas>(kWidth, kHeight, 0, 0, 1);
        g_Canvas = canvas_.get();
        auto* bits = canvas_->GetBitmap().GetBits();
        std::fill(bits, bits + DibStride(kWidth, 8) * kHeight, kPage);
    }
    void TearDown() override {
        ClosePICS(g_Player);
        g_Player = nullptr;
        g_Canvas = nullptr;
        canvas_.reset();
        HeadlessTest::TearDown();
    }
    QMCPicsPlayer* Open(const pwtools::AniFile& file, int* status = nullptr) {
        bytes_ = pwtools::AniFileBytes(file);
        int s = -1;
        g_Player = OpenPICSFrom(std::make_unique<QMCAniMemorySource>(bytes_.data(), bytes_.size()), window_, nullptr,
                                &s, false, 0, 0);
        if (status != nullptr) *status = s;
        return g_Player;
    }
    static pwtools::AniFile File(std::vector<pwtools::AniFrame> frames, int preroll = 0) {
        pwtools::AniFile file;
        file.waveFormat = pwtools::PcmWaveFormat(1, 11025, 8);
        file.prerollFactor1 = 1;
        file.prerollFactor2 = static_cast<std::uint16_t>(preroll);
        for (int i = 0; i < preroll; ++i) file.preroll.emplace_back(kChunk, 100);
        file.frames = std::move(frames);
        return file;
    }
    HWND window_ = nullptr;
    std::unique_ptr<QMCOffscreenCanvas> canvas_;
    Bytes bytes_;
};

TEST_F(PicsPlayerTest, FramesFollowTheSoundsFinishedBuffersAndTheSoundIsHeardWhole) {
    const pwtools::AniFile file =
        File({Frame(1, 0, 0, 8, 8), Frame(2, 0, 0, 8, 8), Frame(3, 0, 0, 8, 8), Frame(4, 0, 0, 8, 8)}, 2);
    ASSERT_NE(Open(file), nullptr);
    EXPECT_EQ(GetPICSState(g_Player), kPicsStopped);
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0), 0);
    EXPECT_EQ(GetPICSState(g_Player), kPicsPlaying);
    EXPECT_EQ(PixelAt(1, 1), 1) << "the first frame shows at once";
    ASSERT_TRUE(headless::RunFor(2000));
    // Two pre-roll chunks and four frame chunks of 100 ms each: a frame
    // steps in at each finished chunk until all four are shown, then the
    // sound plays out and the player stops at its end.
    ASSERT_EQ(g_DoneAt.size(), 6u);
    for (std::size_t i = 0; i < g_DoneAt.size(); ++i) EXPECT_NEAR(g_DoneAt[i], 100.0 * (i + 1), 1.0) << i;
    EXPECT_EQ(g_Seen, (std::vector<std::uint8_t>{2, 3, 4, 4, 4, 4}));
    EXPECT_EQ(g_Steps, (std::vector<int>(6, 0)));
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    EXPECT_EQ(GetPICSFramesShown(g_Player), 4);
    Bytes heard;
    for (const auto& p : file.preroll) heard.insert(heard.end(), p.begin(), p.end());
    for (const auto& f : file.frames) heard.insert(heard.end(), f.sound.begin(), f.sound.end());
    ASSERT_EQ(headless::CapturedWaves().size(), 1u);
    EXPECT_EQ(headless::CapturedWaves()[0].data, heard);
}

// A panel whose background at content x is the colour shade + x, so that a
// pixel tells when and from where it was painted.
class PaintingPanel : public QMCPanel {
public:
    PaintingPanel() {
        SetRect(QMCRect(0, 0, kWidth, kHeight));
        // A page just made: its reveal is still to come.
        m_Transition = kEffectWipeDown;
        m_TransitionArmed = 1;
    }
    QMCFlag DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag) override {
        auto* surface = dynamic_cast<QMCOffscreenCanvas*>(canvas);
        if (surface == nullptr) return 0;
        const QMCDibSection bitmap = surface->GetBitmap();
        const int width = BitmapWidth(bitmap), height = BitmapHeight(bitmap);
        const QMCRect device = canvas->ToDevice(rect);
        for (int y = std::max<int>(device.top, 0); y < std::min<int>(device.bottom, height); ++y) {
            const int row = bitmap.IsTopDown() ? y : height - 1 - y;
            for (int x = std::max<int>(device.left, 0); x < std::min<int>(device.right, width); ++x)
                bitmap.GetBits()[row * DibStride(width, 8) + x] =
                    static_cast<std::uint8_t>(shade + rect.left + (x - device.left));
        }
        return 1;
    }
    std::uint8_t shade = 100;
};

// A transparent frame is composed over what its painter shows under its
// rectangle when the frame is made (one ahead of its showing): a painter
// changed during the play shows through the frames made after, and a frame
// that moves on leaves no trail of the one before. The rest of the picture
// is left as it was, and the painter's pending transition is neither played
// into the frames nor used up.
TEST_F(PicsPlayerTest, TransparentFramesAreComposedOverTheirPainterAtTheirTime) {
    const pwtools::AniFile file = File(
        {Frame(1, 0, 0, 8, 8, true, true), Frame(2, 2, 0, 10, 8, true, true), Frame(3, 4, 0, 12, 8, true, true)});
    ASSERT_NE(Open(file), nullptr);
    PaintingPanel painter;
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, &painter, 0, true, false, 0, 0), 0);
    EXPECT_EQ(PixelAt(0, 3), 100) << "key colour: the painter shows";
    EXPECT_EQ(PixelAt(1, 3), 1);
    // The second frame is made already; the third is made after this.
    painter.shade = 50;
    ASSERT_TRUE(headless::RunFor(150));
    ASSERT_EQ(GetPICSFramesShown(g_Player), 2);
    EXPECT_EQ(PixelAt(2, 3), 102) << "the second frame over the painter as it was";
    EXPECT_EQ(PixelAt(3, 3), 2);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    EXPECT_EQ(PixelAt(4, 3), 54) << "the third frame over the painter as it is now, not the second frame";
    EXPECT_EQ(PixelAt(5, 3), 3);
    EXPECT_EQ(PixelAt(20, 3), kPage) << "outside the frames nothing is painted";
    EXPECT_EQ(painter.IsTransitionArmed(), 1) << "composing the frames left the page's reveal to the page";
}

// Without a painter a transparent frame is composed over the picture the
// canvas shows under its rectangle when the frame is made: the frame before
// it included.
TEST_F(PicsPlayerTest, WithoutAPainterTransparentFramesAreComposedOverTheCurrentPicture) {
    const pwtools::AniFile file = File({Frame(1, 0, 0, 8, 8, true, true), Frame(2, 2, 0, 10, 8, true, true)});
    ASSERT_NE(Open(file), nullptr);
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, true, true, 0, 0), 0);
    EXPECT_EQ(PixelAt(0, 3), kPage) << "key colour: the page shows";
    EXPECT_EQ(PixelAt(1, 3), 1);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    EXPECT_EQ(PixelAt(2, 3), 1) << "the first frame under the second's key colour";
    EXPECT_EQ(PixelAt(3, 3), 2);
    EXPECT_EQ(PixelAt(1, 3), 1) << "outside the second frame the first one stays";
}

// A playing transparent animation keeps its frame and what lies under it
// for its whole play: through DCs of its own, so that the pages' drawing
// may still take every DC of the pool at once while it plays.
TEST_F(PicsPlayerTest, APlayingTransparentAnimationLeavesThePoolToThePages) {
    const pwtools::AniFile file = File({Frame(1, 0, 0, 8, 8, true, true), Frame(2, 2, 0, 10, 8, true, true)});
    ASSERT_NE(Open(file), nullptr);
    gfx::ClearLastReported();
    const int before = GetDCPool().InUse();
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, true, true, 0, 0), 0);
    EXPECT_EQ(GetDCPool().InUse(), before);
    // The worst case: every other DC of the pool held by drawing at once,
    // while the animation goes on repainting.
    std::vector<std::unique_ptr<QMCOffscreenCanvas>> held;
    while (GetDCPool().InUse() < GetDCPool().GetCount()) {
        held.push_back(std::make_unique<QMCOffscreenCanvas>(4, 4));
        ASSERT_NE(held.back()->GetDC(), nullptr);
    }
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    EXPECT_EQ(PixelAt(3, 3), 2) << "the second frame was drawn";
    EXPECT_EQ(PixelAt(2, 3), 1) << "over the first";
    EXPECT_EQ(gfx::LastReportedId(), 0) << "no pool shortage was reported";
    held.clear();
    EXPECT_EQ(GetDCPool().InUse(), before);
}

TEST_F(PicsPlayerTest, ASilentAnimationShowsItsFirstFrameAndWaits) {
    // No sound at all: nothing is queued, so nothing finishes and nothing
    // paces the second frame; no silence is heard either.
    const pwtools::AniFile file = File({Frame(1, 0, 0, 4, 4, false), Frame(2, 0, 0, 4, 4, false)});
    ASSERT_NE(Open(file), nullptr);
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0), 0);
    ASSERT_TRUE(headless::RunFor(2000));
    EXPECT_EQ(GetPICSState(g_Player), kPicsPlaying);
    EXPECT_EQ(GetPICSFramesShown(g_Player), 1);
    EXPECT_EQ(PixelAt(1, 1), 1) << "the first frame stays";
    EXPECT_TRUE(g_DoneAt.empty());
    for (const auto& capture : headless::CapturedWaves()) EXPECT_TRUE(capture.data.empty()) << "nothing heard";
}

TEST_F(PicsPlayerTest, AFrameWithoutSoundQueuesNothingAndTheNextChunkShowsIt) {
    // Frame 2 has no sound: each finished chunk (two pre-roll, then frame
    // 1's and frame 3's) steps on; only real sound is heard.
    const pwtools::AniFile file =
        File({Frame(1, 0, 0, 4, 4), Frame(2, 0, 0, 4, 4, false), Frame(3, 0, 0, 4, 4)}, 2);
    ASSERT_NE(Open(file), nullptr);
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0), 0);
    ASSERT_TRUE(headless::RunFor(2000));
    EXPECT_EQ(g_Seen, (std::vector<std::uint8_t>{2, 3, 3, 3}));
    EXPECT_EQ(GetPICSFramesShown(g_Player), 3);
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    Bytes heard;
    for (const auto& p : file.preroll) heard.insert(heard.end(), p.begin(), p.end());
    heard.insert(heard.end(), file.frames[0].sound.begin(), file.frames[0].sound.end());
    heard.insert(heard.end(), file.frames[2].sound.begin(), file.frames[2].sound.end());
    ASSERT_EQ(headless::CapturedWaves().size(), 1u);
    EXPECT_EQ(headless::CapturedWaves()[0].data, heard);
}

TEST_F(PicsPlayerTest, APreRollChunkIsReadForItsSoundWhateverElseItsHeaderHolds) {
    // Hand-made bytes: the pre-roll chunk's header carries a type of 0, a
    // rectangle and image sizes; only its sound count is used and no image
    // bytes follow it.
    const pwtools::AniFile file = File({Frame(1, 0, 0, 4, 4)}, 1);
    bytes_ = pwtools::AniFileBytes(file);
    const std::size_t chunk = 10 + 4 + file.waveFormat.size();
    const std::uint8_t header[28] = {0, 0, 0x4E, 0x04, 0, 0, 1, 0, 2, 0, 9, 0, 9, 0, 64, 0, 0, 0, 64, 0, 0, 0};
    ASSERT_EQ(bytes_[chunk + 2] | (bytes_[chunk + 3] << 8), static_cast<int>(kChunk));
    std::copy(std::begin(header), std::end(header), bytes_.begin() + static_cast<std::ptrdiff_t>(chunk));
    int status = -1;
    g_Player = OpenPICSFrom(std::make_unique<QMCAniMemorySource>(bytes_.data(), bytes_.size()), window_, nullptr,
                            &status, true, 0, 0);
    ASSERT_NE(g_Player, nullptr) << status;
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0), 0);
    EXPECT_EQ(PixelAt(1, 1), 1);
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    Bytes heard = file.preroll[0];
    heard.insert(heard.end(), file.frames[0].sound.begin(), file.frames[0].sound.end());
    ASSERT_EQ(headless::CapturedWaves().size(), 1u);
    EXPECT_EQ(headless::CapturedWaves()[0].data, heard);
}

TEST_F(PicsPlayerTest, ASoundDeviceThatWillNotStartAsksWhetherToGoOnSilently) {
    struct Case {
        int answer;
        int status;
        std::int32_t state;
    };
    for (const Case c : {Case{IDYES, 0, kPicsPlaying}, Case{IDNO, kPicsFormatRefused, 0}}) {
        SCOPED_TRACE(c.answer);
        ClosePICS(g_Player);
        ClearMessageBoxLog();
        ASSERT_NE(Open(File({Frame(1, 0, 0, 4, 4), Frame(2, 0, 0, 4, 4)})), nullptr);
        // The format is accepted at open; the device is taken when it starts.
        headless::ScriptWaveDevice({{MMSYSERR_ALLOCATED}, false});
        PushMessageBoxAnswer(c.answer);
        EXPECT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0), c.status);
        EXPECT_EQ(GetPICSState(g_Player), c.state);
        ASSERT_EQ(GetMessageBoxLog().size(), 1u);
        EXPECT_EQ(GetMessageBoxLog()[0].text,
                  "A Fault has occurred.\nCannot play animation sounds.\nYou can continue without sound or quit.\n\n"
                  "Continue silently?");
        EXPECT_EQ(GetMessageBoxLog()[0].style & (MB_YESNO | MB_ICONQUESTION), MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(PixelAt(1, 1), 1) << "the first frame shows";
        ASSERT_TRUE(headless::RunFor(500));
        EXPECT_EQ(GetPICSFramesShown(g_Player), 1) << "nothing paces the frames";
    }
}

TEST_F(PicsPlayerTest, StopPausesWithFramesLeftAndResumeGoesOnToTheEnd) {
    std::vector<pwtools::AniFrame> frames;
    for (int i = 1; i <= 6; ++i) frames.push_back(Frame(static_cast<std::uint8_t>(i), 0, 0, 4, 4));
    ASSERT_NE(Open(File(frames)), nullptr);
    EXPECT_EQ(StopPICS(g_Player), kPicsWrongState) << "not playing yet";
    EXPECT_EQ(ResumePICS(g_Player), kPicsWrongState) << "not paused";
    ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0), 0);
    ASSERT_TRUE(headless::RunFor(250));
    EXPECT_EQ(StopPICS(g_Player), 0);
    EXPECT_EQ(GetPICSState(g_Player), kPicsPaused);
    const std::size_t stepsWhenStopped = g_Steps.size();
    ASSERT_TRUE(headless::RunFor(1000));
    EXPECT_EQ(g_Steps.size(), stepsWhenStopped) << "nothing steps while paused";
    EXPECT_EQ(ResumePICS(g_Player), 0);
    EXPECT_EQ(GetPICSState(g_Player), kPicsPlaying);
    ASSERT_TRUE(headless::RunFor(2000));
    EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
    EXPECT_EQ(GetPICSFramesShown(g_Player), 6);
    EXPECT_EQ(PixelAt(1, 1), 6);
}

TEST_F(PicsPlayerTest, OpenRefusesOtherNamesBadFilesAndUnplayableSound) {
    int status = -1;
    EXPECT_EQ(OpenPICS("picture.bmp", window_, nullptr, &status, false, false, 0, 0), nullptr);
    EXPECT_EQ(status, kPicsNotAni);
    EXPECT_EQ(OpenPICS("missing.ani", window_, nullptr, &status, false, false, 0, 0), nullptr);
    EXPECT_EQ(status, kAniCannotOpen);
    pwtools::AniFile file = File({Frame(1, 0, 0, 4, 4)});
    headless::ScriptWaveDevice({{WAVERR_BADFORMAT}, false});
    EXPECT_EQ(Open(file, &status), nullptr);
    EXPECT_EQ(status, kPicsFormatRefused);
    Bytes broken = pwtools::AniFileBytes(file);
    broken[0] = 2;
    file.frames.clear();
    bytes_ = broken;
    EXPECT_EQ(OpenPICSFrom(std::make_unique<QMCAniMemorySource>(bytes_.data(), bytes_.size()), window_, nullptr,
                           &status, false, 0, 0),
              nullptr);
    EXPECT_EQ(status, kAniBadFormat);
    // A preloaded open reads the first frame; a bad frame is its status.
    file = File({Frame(1, 0, 0, 4, 4)});
    bytes_ = pwtools::AniFileBytes(file);
    bytes_[32] = 9;  // the frame chunk's type
    EXPECT_EQ(OpenPICSFrom(std::make_unique<QMCAniMemorySource>(bytes_.data(), bytes_.size()), window_, nullptr,
                           &status, true, 0, 0),
              nullptr);
    EXPECT_EQ(status, kAniBadChunk);
}

// A frame of stripes and a see-through corner, so that runs, literals and
// the key colour all occur; `coded` asks the writer to code it.
pwtools::AniFrame Striped(int seed, int left, int top, int right, int bottom, bool coded) {
    pwtools::AniFrame f = Frame(1, left, top, right, bottom);
    const int w = right - left;
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        f.pixels[i] = static_cast<std::uint8_t>(x < 3 && y < 2 ? 255 : (x / 3 + seed) % 5 == 0 ? 40 + x : 20 + seed);
    }
    f.coded = coded;
    return f;
}

TEST_F(PicsPlayerTest, ACodedAnimationShowsTheSameFramesAsItsRawTwin) {
    // Widths whose even row is a multiple of 4 (plain decoding) and not
    // (rows padded by 2), opaque and transparent.
    struct Case {
        int width;
        bool transparent;
    };
    for (const Case c : {Case{12, false}, Case{11, false}, Case{13, false}, Case{12, true}, Case{9, true}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " transparent " << c.transparent);
        std::vector<std::vector<std::uint8_t>> shots[2];
        for (const bool coded : {false, true}) {
            auto* bits = canvas_->GetBitmap().GetBits();
            std::fill(bits, bits + DibStride(kWidth, 8) * kHeight, kPage);
            g_Shots.clear();
            const pwtools::AniFile file = File({Striped(0, 1, 1, 1 + c.width, 7, coded),
                                                Striped(1, 3, 2, 3 + c.width, 9, coded),
                                                Striped(2, 2, 4, 2 + c.width, 11, coded)},
                                               2);
            if (coded) {
                // The first frame (after two pre-roll chunks) is stored coded.
                const Bytes bytes = pwtools::AniFileBytes(file);
                const QMCAniChunkHeader first = ParseAniChunkHeader(bytes.data() + 32 + 2 * (28 + kChunk));
                ASSERT_LT(first.storedSize, first.imageSize);
            }
            ASSERT_NE(Open(file), nullptr);
            ASSERT_EQ(PlayPICS(g_Player, g_Canvas, nullptr, 0, c.transparent, true, 0, 0), 0);
            ASSERT_TRUE(headless::RunFor(1000));
            EXPECT_EQ(GetPICSState(g_Player), kPicsAtEnd);
            shots[coded ? 1 : 0] = g_Shots;
            ClosePICS(g_Player);
            g_Player = nullptr;
        }
        // Two pre-roll chunks, then the three frames' chunks.
        ASSERT_EQ(shots[0].size(), 5u);
        EXPECT_EQ(shots[1], shots[0]);
        EXPECT_NE(shots[0][0], shots[0][1]) << "the frames differ";
    }
}

TEST_F(PicsPlayerTest, CodedFramesAreReadAsLaidOutAndAShortCodingIsRefused) {
    // A 6 x 2 frame at (0, 0), stored rows of 6 bytes in 8-byte bitmap rows:
    // run of 4 x 9, literal 1 2, run of 3 x 5, literal 6 7 8 (12 pixels).
    const Bytes coded = {0x04, 9, 0x82, 1, 2, 0x03, 5, 0x83, 6, 7, 8};
    const Bytes expected[2] = {{9, 9, 9, 9, 1, 2}, {5, 5, 5, 6, 7, 8}};
    const pwtools::AniFile file = File({Frame(1, 0, 0, 6, 2)});
    Bytes bytes = pwtools::AniFileBytes(file);
    const std::size_t picture = 32 + 28 + kChunk;
    ASSERT_EQ(bytes.size(), picture + 12);
    bytes.resize(picture);
    bytes.insert(bytes.end(), coded.begin(), coded.end());
    bytes[32 + 18] = static_cast<std::uint8_t>(coded.size());  // stored size
    for (const bool shortened : {false, true}) {
        SCOPED_TRACE(shortened);
        bytes_ = bytes;
        if (shortened) {
            bytes_.resize(bytes_.size() - 1);
            bytes_[32 + 18] = static_cast<std::uint8_t>(coded.size() - 1);
        }
        int status = -1;
        g_Player = OpenPICSFrom(std::make_unique<QMCAniMemorySource>(bytes_.data(), bytes_.size()), window_, nullptr,
                                &status, false, 0, 0);
        ASSERT_NE(g_Player, nullptr) << status;
        const int played = PlayPICS(g_Player, g_Canvas, nullptr, 0, false, true, 0, 0);
        if (shortened) {
            EXPECT_NE(played, 0) << "a coding that does not fill its frame";
        } else {
            ASSERT_EQ(played, 0);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(x, y), expected[y][x]) << x << "," << y;
            EXPECT_EQ(PixelAt(6, 0), kPage);
        }
        ClosePICS(g_Player);
        g_Player = nullptr;
    }
}

}  // namespace
}  // namespace pwtest
