// The movie calls on a clip made by ffmpeg, checked against ffprobe's
// figures and ffmpeg's own decode of the same frames.
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/movie/frame_reducer.h"
#include "platform/movie/movies.h"
#include "platform/movie/nearest_cache.h"
#include "platform/screen.h"
#include "platform/wave_capture.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/SharedObjects.h"

using namespace plat;

namespace pwtest {
namespace {

const std::string kClip = std::string(PW_MOVIE_DIR) + "/clip.mov";

// Runs the command through a shell and collects all of its standard output as raw bytes, so binary
// frame and sample data survive intact. An empty string comes back if the pipe cannot be opened.
// The exit status from pclose is not looked at, so a failing command shows only as short or empty
// output.
std::string Capture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Asks ffprobe for one field of the first video stream, printed with no section wrappers and no
// key. The output is then just the number and a newline, and std::stol parses up to the newline.
// Output that does not begin with a number makes std::stol throw.
long ProbeValue(const std::string& entry) {
    const std::string out = Capture("ffprobe -v error -select_streams v:0 -show_entries stream=" + entry +
                                    " -of default=noprint_wrappers=1:nokey=1 '" + kClip + "'");
    return std::stol(out);
}

// ffmpeg's decode of frame k as 0xRRGGBB values.
std::vector<std::uint32_t> FfmpegFrame(int k, int pixels) {
    // The select filter picks the frame whose decode index equals k; the comma inside eq() is
    // escaped because a bare comma would separate filters. The one frame is written as packed
    // rgb24 to standard output.
    const std::string raw = Capture("ffmpeg -v error -i '" + kClip + "' -vf 'select=eq(n\\," + std::to_string(k) +
                                    ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    std::vector<std::uint32_t> rgb;
    // Anything but exactly three bytes per pixel (57600 bytes for 160 by 120) yields an empty
    // vector, which the callers' size assertions turn into a failure.
    if (raw.size() != static_cast<std::size_t>(pixels) * 3) return rgb;
    for (int i = 0; i < pixels; ++i) {
        // The bytes come in R, G, B order; for example R 0x12, G 0x34, B 0x56 packs to 0x123456.
        const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + i * 3;
        rgb.push_back((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
    }
    return rgb;
}

// ffmpeg's decode of every frame, each as 0xRRGGBB values.
std::vector<std::vector<std::uint32_t>> FfmpegFrames(int pixels) {
    // The same decode as FfmpegFrame but of the whole clip, with all frames concatenated in decode
    // order.
    const std::string raw = Capture("ffmpeg -v error -i '" + kClip + "' -f rawvideo -pix_fmt rgb24 -");
    std::vector<std::vector<std::uint32_t>> frames;
    const std::size_t size = static_cast<std::size_t>(pixels) * 3;
    // Only whole frames are taken: the loop runs while another full frame of pixels*3 bytes
    // remains, so any trailing partial bytes are dropped.
    for (std::size_t at = 0; at + size <= raw.size(); at += size) {
        const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + at;
        std::vector<std::uint32_t>& rgb = frames.emplace_back();
        for (int i = 0; i < pixels; ++i, p += 3) rgb.push_back((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
    }
    return frames;
}

// Hands every message to the default handler, so a test window has no behaviour of its own.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

bool Loaded(const char* part) { return pwtest::SharedObjectLoaded(part); }

// The video library is not part of the program: it is loaded when movies
// start (in a child process, so that the check sees this process as a
// program that has not played a movie yet).
TEST(MovieLibrary, IsLoadedWhenMoviesStartAndNotBefore) {
    // A library already mapped here would also be mapped in the forked child, so the child's first
    // check could not pass.
    if (Loaded("libavformat")) GTEST_SKIP() << "a movie test of this process ran first";
    // The child gets its own copy of the process, so the libraries it loads leave this process as
    // it was.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each failed check sets its own bit and the bits are ORed, so several failures show
        // together; for example, loaded before and not loaded after gives 5.
        int code = 0;
        if (Loaded("libavformat") || Loaded("libavcodec")) code |= 1;
        if (InitializeQTML(kInitializeQTMLUseGDIFlag) != noErr || EnterMovies() != noErr) code |= 2;
        // The child leaves through _exit, which runs no atexit handlers and no static destructors
        // of the framework state it copied.
        if (!Loaded("libavformat") || !Loaded("libavcodec")) code |= 4;
        ::_exit(code);
    }
    int status = 0;
    // Waits for that child alone. A child that died on a signal fails WIFEXITED instead of giving
    // an exit code.
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: loaded before, 2: movies did not start, 4: not loaded after";
}

// Each test starts QTML and then movies on top of the headless set-up, and tears them down in the
// reverse order.
class MoviesTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_EQ(InitializeQTML(kInitializeQTMLUseGDIFlag), noErr);
        ASSERT_EQ(EnterMovies(), noErr);
    }
    void TearDown() override {
        TerminateQTML();
        HeadlessTest::TearDown();
    }

    // Turns the path into a Pascal string with the length byte first, so "a.mov" becomes
    // {5,'a','.','m','o','v'}. Each later step runs only while the earlier ones returned noErr, so
    // the first error is the one reported.
    static Movie Open(const std::string& path, OSErr* error = nullptr) {
        std::string name = path;
        std::vector<unsigned char> pascal(name.size() + 1);
        pascal[0] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), pascal.begin() + 1);
        FSSpec spec;
        Movie movie = nullptr;
        OSErr e = FSMakeFSSpec(0, 0, pascal.data(), &spec);
        std::int16_t ref = 0;
        if (e == noErr) e = OpenMovieFile(&spec, &ref, fsRdPerm);
        // Once the file is open, it is closed straight after NewMovieFromFile returns, whatever
        // that returned.
        if (e == noErr) {
            e = NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr);
            CloseMovieFile(ref);
        }
        // The movie stays nullptr when any step fails, and the caller may leave out the error
        // pointer.
        if (error != nullptr) *error = e;
        return movie;
    }

    // The RegisterClassA result is not checked. The window is a visible 640 by 480 popup at the
    // origin, large enough for every placement the tests use.
    static HWND MakeWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "MovieTestWindow";
        RegisterClassA(&wc);
        return CreateWindowA("MovieTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    }

    // A colour cube and a grey ramp on the screen, so reductions are telling.
    static void CubePalette() {
        // Fills entries 10 to 225 with a 6 by 6 by 6 cube whose levels run 0, 51, …, 255. Entries
        // 226 to 245 become a 20-step grey ramp. Entries 0 to 9 and 246 to 255 are left as they
        // were.
        auto& pal = GetScreen().palette;
        int i = 10;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) {
                    pal[i++] = PALETTEENTRY{static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                            static_cast<BYTE>(b * 51), 0};
                }
        for (int g = 0; i < 246; ++i, ++g) {
            // Grey step g maps to g*255/19, so g 0 gives 0, g 1 gives 13 and g 19 gives 255.
            const auto v = static_cast<BYTE>(g * 255 / 19);
            pal[i] = PALETTEENTRY{v, v, v, 0};
        }
    }

    // The screen pixels of a 160 x 120 frame drawn at (left, top) that are not
    // the drawing layer's nearest palette colour of ffmpeg's pixel.
    static int WrongPixels(const std::vector<std::uint32_t>& rgb, int top, int left) {
        // Compares each of the 160 by 120 screen bytes at (left+x, top+y) with the index
        // NearestIndex picks over all 256 entries for ffmpeg's pixel; rgb must be row-major with
        // width 160. A result of 0 means an exact match.
        const Screen& s = GetScreen();
        int wrong = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const std::uint32_t c = rgb[static_cast<std::size_t>(y) * 160 + x];
                const int want = detail::NearestIndex(s.palette.data(), 256, static_cast<BYTE>(c >> 16),
                                                      static_cast<BYTE>(c >> 8), static_cast<BYTE>(c));
                if (s.Row(top + y)[left + x] != want) ++wrong;
            }
        }
        return wrong;
    }

    // Builds a time record at t in the movie's own scale and time base, so t counts the same units
    // that GetMovieTime returns.
    static TimeRecord At(Movie m, TimeValue t) {
        return TimeRecord{static_cast<std::uint32_t>(t), 0, GetMovieTimeScale(m), GetMovieTimeBase(m)};
    }
};

TEST_F(MoviesTest, OpensWithTheFiguresFfprobeReports) {
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    // ffprobe prints the time base as a fraction such as 1/N, and cut keeps the part after the
    // slash, N, which must equal the movie's time scale.
    const long den = std::stol(Capture("ffprobe -v error -select_streams v:0 -show_entries stream=time_base "
                                       "-of default=noprint_wrappers=1:nokey=1 '" + kClip + "' | cut -d/ -f2"));
    EXPECT_EQ(GetMovieTimeScale(m), den);
    EXPECT_EQ(GetMovieDuration(m), ProbeValue("duration_ts"));
    EXPECT_EQ(GetMovieFrameCount(m), ProbeValue("nb_frames"));
    Rect box;
    GetMovieBox(m, &box);
    EXPECT_EQ(box.right - box.left, ProbeValue("width"));
    EXPECT_EQ(box.bottom - box.top, ProbeValue("height"));
    // fixed1 is 1.0 in Fixed, playing at normal speed.
    EXPECT_EQ(GetMoviePreferredRate(m), fixed1);
    // A video track and a sound track.
    ASSERT_EQ(GetMovieTrackCount(m), 2);
    OSType types[2] = {};
    // Tracks are numbered from 1: track 1 fills types[0] and track 2 fills types[1].
    for (long i = 1; i <= 2; ++i) {
        GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(m, i)), &types[i - 1], nullptr, nullptr);
    }
    EXPECT_EQ(types[0], VideoMediaType);
    EXPECT_EQ(types[1], SoundMediaType);
    // An index one past the track count gives no track.
    EXPECT_EQ(GetMovieIndTrack(m, 3), nullptr);
    DisposeMovie(m);
}

TEST_F(MoviesTest, PicturesEqualFfmpegsDecodeInAnyOrder) {
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    // One frame's length in movie time units, assuming every frame lasts the same and the duration
    // divides evenly.
    const TimeValue frame = GetMovieDuration(m) / GetMovieFrameCount(m);
    // Forwards, backwards and a jump across key frames all land on the frame.
    for (int k : {0, 3, 19, 1, 12, 11}) {
        SCOPED_TRACE(k);
        // Asks for the middle of frame k so that rounding at a frame boundary cannot pick a
        // neighbour; with a frame of 60 units, k 3 asks at 210.
        PicHandle pic = GetMoviePict(m, k * frame + frame / 2);
        ASSERT_NE(pic, nullptr);
        int w = 0;
        int h = 0;
        ASSERT_TRUE(GetPictureSize(pic, &w, &h));
        const std::vector<std::uint32_t> expected = FfmpegFrame(k, w * h);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(w) * h);
        const std::uint32_t* got = GetPicturePixels(pic);
        // std::equal reads w*h values from got, the size the picture itself reported.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got));
        KillPicture(pic);
    }
    // Times outside the movie are clamped to it.
    PicHandle before = GetMoviePict(m, -500);
    PicHandle after = GetMoviePict(m, GetMovieDuration(m) * 4);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const auto first = FfmpegFrame(0, 160 * 120);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), GetPicturePixels(before)));
    const auto last = FfmpegFrame(19, 160 * 120);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), GetPicturePixels(after)));
    KillPicture(before);
    KillPicture(after);
    DisposeMovie(m);
}

TEST_F(MoviesTest, PlayingDrawsEachFrameReducedToTheScreenPalette) {
    CubePalette();
    HWND w = MakeWindow();
    CGrafPtr port = CreatePortAssociation(w, nullptr, 0);
    ASSERT_NE(port, nullptr);
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    SetMovieGWorld(m, port, nullptr);
    // With fields in the order top, left, bottom, right, the movie covers rows 40 to 159 and
    // columns 30 to 189, exactly 160 by 120.
    Rect place{40, 30, 160, 190};  // top, left, bottom, right
    MovieController mc = NewMovieController(m, &place, mcTopLeftMovie);
    ASSERT_NE(mc, nullptr);
    Fixed rate = fixed1;
    ASSERT_EQ(MCDoAction(mc, mcActionPlay, &rate), noErr);
    // 10 frames a second: at 750 ms frame 7 is up.
    headless::RunFor(750);
    // The clock has moved 750 ms; MoviesTask then draws the frame that is due. With a scale of
    // 600, the expected time is 750*600/1000 = 450.
    MoviesTask(nullptr, 0);
    EXPECT_EQ(GetMovieTime(m, nullptr), 750 * GetMovieTimeScale(m) / 1000);
    // At 100 ms per frame, 750 ms lies inside frame 7, which is 700 to 800 ms.
    const std::vector<std::uint32_t> rgb = FfmpegFrame(7, 160 * 120);
    ASSERT_EQ(rgb.size(), 160u * 120u);
    EXPECT_EQ(WrongPixels(rgb, 40, 30), 0);
    const Screen& s = GetScreen();
    // Nothing outside the movie's place was touched.
    EXPECT_EQ(s.Row(39)[100], 0);
    EXPECT_EQ(s.Row(100)[29], 0);
    DisposeMovieController(mc);
    DisposeMovie(m);
    DestroyPortAssociation(port);
}

// Every frame of a movie played through, each drawn over the last, equals
// ffmpeg's decode reduced by the drawing layer's rule; so do frames drawn
// again after a change of palette and after stepping back.
TEST_F(MoviesTest, EveryFramePlayedEqualsFfmpegsDecodeReduced) {
    CubePalette();
    HWND w = MakeWindow();
    CGrafPtr port = CreatePortAssociation(w, nullptr, 0);
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    SetMovieGWorld(m, port, nullptr);
    // The movie is placed at the top-left corner, so WrongPixels checks it at offset (0, 0).
    Rect place{0, 0, 120, 160};
    MovieController mc = NewMovieController(m, &place, mcTopLeftMovie);
    const auto frames = FfmpegFrames(160 * 120);
    // The count ffmpeg decoded must match the frame count the movie claims, or the indexing below
    // would pair the wrong frames.
    ASSERT_EQ(static_cast<long>(frames.size()), GetMovieFrameCount(m));
    const TimeValue frame = GetMovieDuration(m) / GetMovieFrameCount(m);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Goes to the exact start time of each frame in turn, so each frame is drawn over the one
        // before it.
        TimeRecord at = At(m, static_cast<TimeValue>(k) * frame);
        ASSERT_EQ(MCDoAction(mc, mcActionGoToTime, &at), noErr);
        // ASSERT stops at the first frame that differs and names it, since later frames would
        // differ as well.
        ASSERT_EQ(WrongPixels(frames[k], 0, 0), 0) << "frame " << k;
    }
    // Another palette: the same frame drawn again follows it.
    auto& pal = GetScreen().palette;
    // Entries 10 to 245 get red i, green 255-i and blue 128; for example, entry 10 becomes (10,
    // 245, 128). UpdateMovie must then redraw the last frame against this palette.
    for (int i = 10; i < 246; ++i) pal[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 128, 0};
    ASSERT_EQ(UpdateMovie(m), noErr);
    EXPECT_EQ(WrongPixels(frames.back(), 0, 0), 0);
    // Stepping back 7 from the last frame, index size-1, lands on size-8; with 20 frames that is
    // 19-7 = 12.
    long back = -7;
    ASSERT_EQ(MCDoAction(mc, mcActionStep, &back), noErr);
    EXPECT_EQ(WrongPixels(frames[frames.size() - 8], 0, 0), 0);
    DisposeMovieController(mc);
    DisposeMovie(m);
    DestroyPortAssociation(port);
}

TEST_F(MoviesTest, EndsLoopsAndTurnsAtTheEndsOfTheSelection) {
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    MovieController mc = NewMovieController(m, nullptr, 0);
    const TimeScale scale = GetMovieTimeScale(m);
    // One frame is a tenth of a second. The selection begins at frame 5 and lasts 5 frames, so it
    // ends at frame 10.
    const TimeValue frame = scale / 10;
    TimeRecord begin = At(m, 5 * frame);
    TimeRecord span = At(m, 5 * frame);
    bool on = true;
    MCDoAction(mc, mcActionSetSelectionBegin, &begin);
    MCDoAction(mc, mcActionSetSelectionDuration, &span);
    MCDoAction(mc, mcActionSetPlaySelection, &on);
    TimeRecord from = At(m, 5 * frame);
    MCDoAction(mc, mcActionGoToTime, &from);
    Fixed rate = fixed1;
    MCDoAction(mc, mcActionPlay, &rate);
    // At 10 frames a second, 300 ms moves 3 frames, from 5 to 8, still inside the selection and
    // still playing.
    headless::AdvanceClock(300);
    Fixed now = -1;
    MCDoAction(mc, mcActionGetPlayRate, &now);
    EXPECT_EQ(now, fixed1);
    EXPECT_EQ(GetMovieTime(m, nullptr), 8 * frame);
    // Past the selection's end: stopped at its end.
    headless::AdvanceClock(400);
    MCDoAction(mc, mcActionGetPlayRate, &now);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(GetMovieTime(m, nullptr), 10 * frame);

    // Looping: 700 ms from frame 5 of a 5-frame span is frame 7 again.
    bool looping = true;
    MCDoAction(mc, mcActionSetLooping, &looping);
    bool read = false;
    MCDoAction(mc, mcActionGetLooping, &read);
    EXPECT_TRUE(read);
    MCDoAction(mc, mcActionGoToTime, &from);
    MCDoAction(mc, mcActionPlay, &rate);
    // Going on from frame 5, 5 frames reach the end at 10, play wraps to 5, and 2 more frames
    // reach 7.
    headless::AdvanceClock(700);
    MCDoAction(mc, mcActionGetPlayRate, &now);
    EXPECT_EQ(now, fixed1);
    EXPECT_EQ(GetMovieTime(m, nullptr), 7 * frame);

    // Palindrome: 700 ms from frame 5 runs to frame 10 and back to frame 8.
    MCDoAction(mc, mcActionSetLoopIsPalindrome, &looping);
    MCDoAction(mc, mcActionGoToTime, &from);
    MCDoAction(mc, mcActionPlay, &rate);
    headless::AdvanceClock(700);
    MCDoAction(mc, mcActionGetPlayRate, &now);
    // Of the 7 frames in 700 ms, 5 run forwards to frame 10 and 2 run backwards to 8, so the rate
    // is now -1.0.
    EXPECT_EQ(now, -fixed1);
    EXPECT_EQ(GetMovieTime(m, nullptr), 8 * frame);

    // Stopping is a rate of 0, and it holds.
    Fixed zero = 0;
    MCDoAction(mc, mcActionPlay, &zero);
    headless::AdvanceClock(500);
    EXPECT_EQ(GetMovieTime(m, nullptr), 8 * frame);
    DisposeMovieController(mc);
    DisposeMovie(m);
}

TEST_F(MoviesTest, StepMovesOneFrameAndBackwardsPlayEndsAtTheStart) {
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    MovieController mc = NewMovieController(m, nullptr, 0);
    long one = 1;
    ASSERT_EQ(MCDoAction(mc, mcActionStep, &one), noErr);
    // One step forward from time 0 lands on one frame's length, worked out independently as
    // ffprobe's duration_ts divided by nb_frames.
    EXPECT_EQ(GetMovieTime(m, nullptr), ProbeValue("duration_ts") / ProbeValue("nb_frames"));
    long back = -5;
    // From frame 1, a step of -5 would go to -4, so it clamps at the start.
    MCDoAction(mc, mcActionStep, &back);
    EXPECT_EQ(GetMovieTime(m, nullptr), 0);

    // The time of one whole second, the movie's time scale in its own units.
    TimeRecord t = At(m, GetMovieTimeScale(m));
    MCDoAction(mc, mcActionGoToTime, &t);
    Fixed rate = -fixed1;
    MCDoAction(mc, mcActionPlay, &rate);
    // Backwards at normal speed, play reaches the start after 1000 ms. The extra 500 ms shows that
    // it stops at 0 rather than running past it.
    headless::AdvanceClock(1500);
    Fixed now = -1;
    MCDoAction(mc, mcActionGetPlayRate, &now);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(GetMovieTime(m, nullptr), 0);
    DisposeMovieController(mc);
    DisposeMovie(m);
}

TEST_F(MoviesTest, AClickOnTheMovieGoesToTheFilterFirst) {
    HWND w = MakeWindow();
    CGrafPtr port = CreatePortAssociation(w, nullptr, 0);
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    SetMovieGWorld(m, port, nullptr);
    Rect place{0, 0, 120, 160};
    MovieController mc = NewMovieController(m, &place, 0);
    // These are static so that the lambda, which captures nothing, can reach them; a lambda
    // without captures converts to a plain function pointer.
    static std::vector<std::int16_t> seen;
    static bool handle = false;
    seen.clear();
    // Records every action it is offered. It claims only the two click actions, and only once
    // handle is set; returning false lets the controller go on.
    auto filter = [](MovieController, std::int16_t action, void*, void*) {
        seen.push_back(action);
        return handle && (action == mcActionMouseDown || action == mcActionMovieClick);
    };
    MCSetActionFilterWithRefCon(mc, filter, nullptr);
    EventRecord e;
    // MAKELPARAM puts x in the low word, so this is a press at (20, 20), inside the movie's 160 by
    // 120 place.
    WinEventToMacEvent(w, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20), &e);
    // Unhandled: the click starts the movie.
    EXPECT_EQ(MCIsPlayerEvent(mc, &e), 1);
    EXPECT_EQ(seen, (std::vector<std::int16_t>{mcActionMouseDown, mcActionMovieClick, mcActionPlay}));
    EXPECT_EQ(GetMovieRate(m), fixed1);
    // Handled by the filter: nothing changes.
    handle = true;
    Fixed zero = 0;
    // The movie is stopped before seen is cleared, so the actions this call offers the filter are
    // not counted below.
    MCDoAction(mc, mcActionPlay, &zero);
    seen.clear();
    MCIsPlayerEvent(mc, &e);
    // Once the filter claims mouse down, nothing after it is offered, and the movie stays stopped.
    EXPECT_EQ(seen, (std::vector<std::int16_t>{mcActionMouseDown}));
    EXPECT_EQ(GetMovieRate(m), 0);
    // Outside the movie: not its event.
    WinEventToMacEvent(w, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 300), &e);
    seen.clear();
    EXPECT_EQ(MCIsPlayerEvent(mc, &e), 0);
    EXPECT_TRUE(seen.empty());
    DisposeMovieController(mc);
    DisposeMovie(m);
}

TEST_F(MoviesTest, BadFilesAreRefusedWithAnError) {
    const std::string dir = std::string(PW_BINARY_DIR) + "/movies";
    std::ifstream in(kClip, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clip must be over 1000 bytes so that the 40-byte head and the half-length cut below are
    // strict prefixes of it.
    ASSERT_GT(bytes.size(), 1000u);
    struct Case {
        const char* name;
        std::string content;
    };
    std::string flipped = bytes;
    // Inverting every bit of the first 64 bytes spoils the start of the file and leaves the rest
    // as it was.
    for (std::size_t i = 0; i < 64 && i < flipped.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
    const std::vector<Case> cases = {
        {"empty.mov", ""},
        {"text.mov", "this is not a movie at all\n"},
        {"head.mov", bytes.substr(0, 40)},
        {"flipped.mov", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before Open reads it.
        std::ofstream(path, std::ios::binary) << c.content;
        OSErr e = noErr;
        Movie m = Open(path, &e);
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(e, invalidMovie);
    }
    OSErr e = noErr;
    // The reused error must now be fnfErr, since no file of that name was written.
    EXPECT_EQ(Open(dir + "/missing.mov", &e), nullptr);
    EXPECT_EQ(e, fnfErr);
    // A file cut short still opens what it holds, or is refused; either way
    // every frame it claims can be asked for.
    const std::string cut = dir + "/cut.mov";
    // Writes the first half of the clip's bytes, so the file ends partway through its data.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    Movie m = Open(cut, &e);
    if (m != nullptr) {
        // Only that each request returns is checked here; the pictures are not compared with
        // ffmpeg's decode.
        for (long k = 0; k < GetMovieFrameCount(m); ++k) KillPicture(GetMoviePict(m, k * 1024));
        DisposeMovie(m);
    }
    // Unknown handles are answered, not followed.
    EXPECT_EQ(GetMovieDuration(reinterpret_cast<Movie>(&e)), 0);
    EXPECT_EQ(MCDoAction(nullptr, mcActionIdle, nullptr), paramErr);
}

TEST_F(MoviesTest, TheSoundTrackIsHeardFromWherePlayingStarts) {
    headless::ClearCapturedWaves();
    Movie m = Open(kClip);
    ASSERT_NE(m, nullptr);
    MovieController mc = NewMovieController(m, nullptr, 0);
    // Half a second in, played for 600 ms.
    TimeRecord from = At(m, GetMovieTimeScale(m) / 2);
    MCDoAction(mc, mcActionGoToTime, &from);
    Fixed rate = fixed1;
    MCDoAction(mc, mcActionPlay, &rate);
    headless::RunFor(600);
    Fixed zero = 0;
    MCDoAction(mc, mcActionPlay, &zero);
    const auto& waves = headless::CapturedWaves();
    // Exactly one captured buffer must exist for the whole play.
    ASSERT_EQ(waves.size(), 1u);
    const headless::WaveCapture& heard = waves[0];
    EXPECT_EQ(heard.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(heard.format.nChannels, 1);
    EXPECT_EQ(heard.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(heard.format.wBitsPerSample, 16);
    // At least the 600 ms played, and every sample is ffmpeg's own decode
    // of the track from 0.5 s on.
    ASSERT_GE(heard.data.size(), 22050u * 2 * 600 / 1000);
    // With -ss after -i, ffmpeg decodes from the start and discards audio up to 0.5 s. No rate or
    // channel options are given, so it keeps the track's own format, and the byte comparison
    // relies on the format checked above.
    const std::string pcm = Capture("ffmpeg -v error -i '" + kClip + "' -vn -ss 0.5 -f s16le -acodec pcm_s16le -");
    ASSERT_GE(pcm.size(), heard.data.size());
    // The captured bytes must equal the start of ffmpeg's output; pcm may run longer.
    EXPECT_TRUE(std::equal(heard.data.begin(), heard.data.end(), reinterpret_cast<const std::uint8_t*>(pcm.data())));
    DisposeMovieController(mc);
    DisposeMovie(m);
}

// The reduction of frame colours answers exactly what the drawing layer's
// search over the whole palette answers, ties to the lowest index included:
// over a colour cube, a palette with repeated and clustered entries, and a
// palette all of one colour.
TEST(NearestColour, TheCellSearchAgreesWithTheWholePaletteSearch) {
    // Palette 0 is a 216-colour cube whose entries 216 to 255 all repeat entry 215, (255, 255,
    // 255), so ties must go to index 215. Palette 1 keeps red within 96 to 159, green within 0 to
    // 240 and blue within 0 to 255. Palette 2 is one colour throughout, so every answer must be 0.
    std::vector<std::array<plat::PALETTEENTRY, 256>> palettes(3);
    for (int i = 0; i < 256; ++i) {
        const int c = i < 216 ? i : 215;
        palettes[0][static_cast<std::size_t>(i)] = plat::PALETTEENTRY{
            static_cast<plat::BYTE>(c / 36 * 51), static_cast<plat::BYTE>(c / 6 % 6 * 51), static_cast<plat::BYTE>(c % 6 * 51), 0};
        palettes[1][static_cast<std::size_t>(i)] = plat::PALETTEENTRY{static_cast<plat::BYTE>((i * 37) % 64 + 96),
                                                                      static_cast<plat::BYTE>(i % 7 * 40),
                                                                      static_cast<plat::BYTE>(i / 16 * 17), 0};
        palettes[2][static_cast<std::size_t>(i)] = plat::PALETTEENTRY{200, 10, 90, 0};
    }
    // A linear congruential generator with a fixed seed gives the same colours on every run, so a
    // failure repeats.
    std::uint32_t seed = 12345;
    for (const auto& palette : palettes) {
        plat::NearestCache cache;
        cache.Use(palette);
        for (int n = 0; n < 40000; ++n) {
            seed = seed * 1664525u + 1013904223u;
            // The first eight inputs are fixed: even n gives n*0x1F1F1F and odd n gives its
            // inverse. So n 0 is black, n 1 is 0xE0E0E0 and n 2 is 0x3E3E3E. Later inputs take the
            // top 24 bits of the seed.
            const std::uint32_t rgb = n < 8 ? (n & 1 ? 0xFFFFFFu : 0u) ^ (0x1F1F1Fu * static_cast<std::uint32_t>(n))
                                            : seed >> 8;
            const auto r = static_cast<plat::BYTE>(rgb >> 16), g = static_cast<plat::BYTE>(rgb >> 8),
                       b = static_cast<plat::BYTE>(rgb);
            const int expected = plat::detail::NearestIndex(palette.data(), 256, r, g, b);
            // The mask changes nothing, because both sources are already below 2^24; the largest
            // fixed value is 7*0x1F1F1F = 0xD9D9D9.
            ASSERT_EQ(cache.Lookup(rgb & 0xFFFFFFu), expected) << std::hex << rgb;
            ASSERT_EQ(cache.Lookup(rgb & 0xFFFFFFu), expected) << std::hex << rgb;  // from the cache
        }
    }
}

// The frame reducer keeps the last frame and reduces only what changed:
// frames of either layout (rows with padding, a width that is no multiple
// of the run length) that change in places, in whole, in size and in
// palette all come out as the whole-palette search answers.
TEST(FrameReducer, EachFrameEqualsTheWholeSearchWhateverChanged) {
    std::array<plat::PALETTEENTRY, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        // For i from 216 on, i/36*51 is 306, which the %256 wraps to 50. So entry 216 is (50, 0,
        // 0) rather than a repeat of the cube.
        palette[static_cast<std::size_t>(i)] = plat::PALETTEENTRY{static_cast<plat::BYTE>(i / 36 * 51 % 256),
                                                                  static_cast<plat::BYTE>(i / 6 % 6 * 51),
                                                                  static_cast<plat::BYTE>(i % 6 * 51), 0};
    }
    std::array<plat::PALETTEENTRY, 256> other = palette;
    // The other palette mirrors green only, so the two palettes agree in red and blue.
    for (auto& e : other) e.peGreen = static_cast<plat::BYTE>(255 - e.peGreen);
    struct Step {
        const char* what;
        int width;
        int height;
        plat::FrameReducer::Layout layout;
        bool otherPalette;
        int changeEvery;  // pixels changed: every n-th (1 = all, 0 = none)
    };
    using L = plat::FrameReducer::Layout;
    // One reducer runs through these steps in order, so each step starts from the state the step
    // before left: same size, then a new palette, a new layout, and finally a smaller frame.
    const Step steps[] = {
        {"first", 37, 9, L::Rgb24, false, 1},     {"a few pixels", 37, 9, L::Rgb24, false, 53},
        {"nothing", 37, 9, L::Rgb24, false, 0},   {"every other", 37, 9, L::Rgb24, false, 2},
        {"new palette", 37, 9, L::Rgb24, true, 0}, {"words", 37, 9, L::Xrgb32, true, 0},
        {"some words", 37, 9, L::Xrgb32, true, 7}, {"smaller", 20, 4, L::Xrgb32, true, 5},
        {"bytes again", 20, 4, L::Rgb24, true, 3},
    };
    plat::FrameReducer reducer;
    // Sized for the largest frame, 37 by 9 = 333. The 20 by 4 steps use its first 80 entries read
    // with their own width, so the pixels fall in new places.
    std::vector<std::uint32_t> colours(37 * 9);
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (auto& c : colours) c = next() & 0xFFFFFFu;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int n = step.width * step.height;
        // Every changeEvery-th pixel from index 0 gets a new colour; with 53 over 333 pixels, that
        // is 0, 53, …, 318, seven pixels.
        if (step.changeEvery > 0) {
            for (int i = 0; i < n; i += step.changeEvery) colours[static_cast<std::size_t>(i)] = next() & 0xFFFFFFu;
        }
        const int bytes = step.layout == L::Rgb24 ? 3 : 4;
        // Five extra bytes end each row, so rows are not packed; for example, 37*3+5 = 116. The
        // 0xEE fill would show as wrong answers if the padding were read as pixels.
        const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(step.width) * bytes + 5;
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch) * step.height, 0xEE);
        for (int y = 0; y < step.height; ++y) {
            for (int x = 0; x < step.width; ++x) {
                const std::uint32_t c = colours[static_cast<std::size_t>(y) * step.width + x];
                std::uint8_t* p = bits.data() + y * pitch + x * bytes;
                if (step.layout == L::Rgb24) {
                    p[0] = static_cast<std::uint8_t>(c >> 16);
                    p[1] = static_cast<std::uint8_t>(c >> 8);
                    p[2] = static_cast<std::uint8_t>(c);
                } else {
                    const std::uint32_t word = c | 0xAB000000u;  // the top byte is not a colour
                    // memcpy stores the word in host byte order.
                    std::memcpy(p, &word, 4);
                }
            }
        }
        const auto& use = step.otherPalette ? other : palette;
        const std::vector<plat::BYTE>& rows = reducer.Reduce(use, step.layout, bits.data(), pitch, step.width, step.height);
        // Output rows are rounded up to a multiple of 4 bytes: width 37 gives 40 and width 20
        // stays 20, so 37 by 9 gives 360 bytes.
        const int stride = (step.width + 3) & ~3;
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(stride) * step.height);
        for (int y = 0; y < step.height; ++y) {
            for (int x = 0; x < step.width; ++x) {
                const std::uint32_t c = colours[static_cast<std::size_t>(y) * step.width + x];
                const int want = plat::detail::NearestIndex(use.data(), 256, static_cast<plat::BYTE>(c >> 16),
                                                            static_cast<plat::BYTE>(c >> 8), static_cast<plat::BYTE>(c));
                // Only the first width bytes of each output row are checked here.
                ASSERT_EQ(rows[static_cast<std::size_t>(y) * stride + x], want) << x << "," << y;
            }
        }
    }
    // Nothing to reduce: no rows.
    EXPECT_TRUE(reducer.Reduce(palette, L::Rgb24, nullptr, 0, 10, 10).empty());
    EXPECT_TRUE(reducer.Reduce(palette, L::Rgb24, reinterpret_cast<const std::uint8_t*>(colours.data()), 0, 0, 3).empty());
}

// Reducers share one colour look-up and hand their buffers on: a reducer
// whose palette another reducer replaced in between reduces its next frame
// afresh, and one made from a closed reducer's buffers answers every pixel
// and leaves the rows' padding 0.
TEST(FrameReducer, ReducersSharingTheLookUpAnswerForTheirOwnPalette) {
    using L = plat::FrameReducer::Layout;
    std::array<plat::PALETTEENTRY, 256> first{}, second{};
    for (int i = 0; i < 256; ++i) {
        first[static_cast<std::size_t>(i)] = plat::PALETTEENTRY{static_cast<plat::BYTE>(i), static_cast<plat::BYTE>(255 - i),
                                                                static_cast<plat::BYTE>(i / 2), 0};
        second[static_cast<std::size_t>(i)] = plat::PALETTEENTRY{static_cast<plat::BYTE>(255 - i),
                                                                 static_cast<plat::BYTE>(i / 3), static_cast<plat::BYTE>(i), 0};
    }
    constexpr int kWidth = 37, kHeight = 5;
    // The pixels are packed rgb24 with no row padding, so the pitch is 37*3 = 111 bytes; each byte
    // is the top byte of the next seed.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t seed = 99;
    for (auto& b : bits) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    auto check = [&](const std::vector<plat::BYTE>& rows, const std::array<plat::PALETTEENTRY, 256>& palette,
                     const char* what) {
        SCOPED_TRACE(what);
        // Columns 37 to 39 are padding and must hold 0; the pixels are checked against the palette
        // given to that Reduce call.
        constexpr int stride = (kWidth + 3) & ~3;
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(stride) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < stride; ++x) {
                const std::uint8_t* p = bits.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
                const int want = x < kWidth ? plat::detail::NearestIndex(palette.data(), 256, p[0], p[1], p[2]) : 0;
                ASSERT_EQ(rows[static_cast<std::size_t>(y) * stride + x], want) << x << "," << y;
            }
        }
    };
    // a lives on the heap so that it can be closed partway through with reset.
    auto a = std::make_unique<plat::FrameReducer>();
    plat::FrameReducer b;
    check(a->Reduce(first, L::Rgb24, bits.data(), kWidth * 3, kWidth, kHeight), first, "a, first palette");
    check(b.Reduce(second, L::Rgb24, bits.data(), kWidth * 3, kWidth, kHeight), second, "b, second palette");
    // The same pixels again: a's last answer was for the other palette.
    check(a->Reduce(second, L::Rgb24, bits.data(), kWidth * 3, kWidth, kHeight), second, "a, second palette");
    check(b.Reduce(first, L::Rgb24, bits.data(), kWidth * 3, kWidth, kHeight), first, "b, first palette");
    // A reducer made from the buffers a closed one left, full of its answers
    // (where the new rows pad, the old ones had pixels).
    ASSERT_EQ(a->Reduce(first, L::Rgb24, bits.data(), 40 * 3, 40, 4).size(), 160u);
    a.reset();
    plat::FrameReducer c;
    // c's frame is 37 wide again, so columns 37 to 39, which held a's answers, must now read 0.
    check(c.Reduce(first, L::Rgb24, bits.data(), kWidth * 3, kWidth, kHeight), first, "c");
}

}  // namespace
}  // namespace pwtest
