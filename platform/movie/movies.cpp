// The movie calls over libavformat/libavcodec/libswscale. A movie keeps an
// index of its video frames (times and key frames, read once at open), one
// decoder positioned at the last frame it decoded, and the picture of the
// frame shown. Time moves on the one clock while the rate is not 0; the
// controller's selection, looping and palindrome bound it. A thread timer
// runs the task pass while any movie plays.
#include "platform/movie/movies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/timers.h"
#include "platform/win_messages.h"
#include "platform/windows.h"
#include "platform/movie/av_library.h"
#include "platform/movie/movie_sound.h"
#include "platform/movie/frame_reducer.h"

// Movie toolbox style calls (files, movies, pictures, ports, regions, controllers) are served from
// records held in one process-wide Toolbox. Each handle given out is the raw address of a record
// the Toolbox owns, and every call looks it up first, so an unknown handle is ignored or answered
// with paramErr. Opening a movie reads all its packets into a frame index and then seeks back to
// the first key frame. Drawing maps the movie time to a frame, decodes it, reduces it to screen
// palette indexes and blits it through GDI. Time is computed on demand: Advance derives it from
// the tick count whenever a query, task or controller action needs it, and SetRate re-anchors that
// clock.
#define MOVIE_FAIL(...) PW_DEBUG(Media, __VA_ARGS__)

namespace plat {

// Given out as a TimeBase; it is a member of its movie, so it lives exactly as long as that movie.
struct TimeBaseRecord {
    MovieRecord* movie = nullptr;
};
struct MediaRecord {
    // VideoMediaType or SoundMediaType, set when NewMovieFromFile builds the tracks;
    // GetMediaHandlerDescription reports it.
    OSType type = 0;
};
// Owned by its movie's tracks vector. The video track is always first, and a sound track follows
// only when MovieSound opened the file.
struct TrackRecord {
    MovieRecord* movie = nullptr;
    MediaRecord media;
};
// One per window, owned by the Toolbox's ports map under its HWND; a CGrafPtr is the address of
// this record and is checked with KnownPort before use.
struct GrafPortRecord {
    HWND window = nullptr;
    // When set, every draw into this window is limited to clip, on top of any clip the movie has.
    bool clipped = false;
    Rect clip;
};
// A region here is only ever a single rectangle; MCSetClip copies it into the movie.
struct RegionRecord {
    Rect rect;
};
// A frame copied out by GetMoviePict, independent of the movie's decoder; the Toolbox owns it
// until KillPicture or ExitMovies.
struct PictureRecord {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, top-down
};

// DisposeMovie sets movie to null, so controller calls check it before touching the movie.
struct ControllerRecord {
    MovieRecord* movie = nullptr;
    // Sees each action first; a true return means the action was handled and the default behaviour
    // is skipped.
    MCActionFilterWithRefCon filter = nullptr;
    void* refCon = nullptr;
};

// A movie's decoder state, frame index, clock, play range and drawing target. The Toolbox owns it,
// and the handle is its address.
struct MovieRecord {
    // The free calls accept members that are still null, so a movie that OpenVideo left half built
    // is destroyed the same way as a complete one.
    ~MovieRecord() {
        Av().avcodec_free_context(&decoder);
        Av().avformat_close_input(&format);
        Av().av_packet_free(&packet);
        Av().av_frame_free(&frame);
        Av().sws_freeContext(scaler);
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    // Index of the video stream in format->streams; packets of other streams are skipped during
    // decoding.
    int videoStream = -1;
    // Is 1 unless the stream time base num/den has a num that does not divide den. Example:
    // 1001/30000 gives scale 30000 and ptsUnit 1001, so pts 3 is time 3003.
    std::int64_t ptsUnit = 1;  // time units per stream pts unit
    bool drained = false;      // the demuxer reached the end and the decoder was flushed

    int width = 0;
    int height = 0;
    // Time units per second; it holds 600 only until OpenVideo sets it from the stream.
    TimeScale scale = 600;
    // At least one unit past the last frame's time, and no more than INT32_MAX.
    TimeValue duration = 0;
    std::vector<TimeValue> frameTimes;  // sorted
    // Parallel to frameTimes. OpenVideo forces entry 0 to true, so the backward search for a key
    // frame in DecodeFrame always stops at a frame that decoding can start from.
    std::vector<bool> keyFrames;

    std::vector<std::unique_ptr<TrackRecord>> tracks;
    TimeBaseRecord timeBase;
    // Null when MovieSound could not open sound for the file; every use checks it first.
    std::unique_ptr<MovieSound> sound;

    // Time and rate.
    TimeValue time = 0;
    // 16.16 fixed point, where fixed1 is normal speed forward, 0 is stopped and a negative value
    // plays backward.
    Fixed rate = 0;
    // With anchorTime, this is the tick count and movie time at the last rate change or jump.
    // Advance computes the time afresh from this pair rather than adding up steps, so uneven timer
    // calls do not make the clock drift.
    DWORD anchorTick = 0;
    TimeValue anchorTime = 0;
    // The played range and how its ends behave.
    bool playSelectionOnly = false;
    // Both in movie time units and used only while playSelectionOnly is set; RangeOf clamps them
    // into the movie, so the stored values may lie outside it.
    TimeValue selectionBegin = 0;
    TimeValue selectionDuration = 0;
    // Without looping, reaching an end of the range stops the movie; palindrome only takes effect
    // when looping is on.
    bool looping = false;
    bool palindrome = false;

    // Where it draws.
    CGrafPtr port = nullptr;
    // Set when the movie was made without newMovieActive, or by MCSetVisible(false). A hidden
    // movie keeps its time running but is never drawn. SetMovieGWorld with a known port clears it.
    bool hidden = false;
    // The destination in the window. It starts as the frame size at the origin and is replaced by
    // the controller's rectangle; any other size stretches the frame.
    Rect box;
    // Set from the movie region given to MCSetClip and applied on top of the port's own clip.
    bool clipped = false;
    Rect clip;

    // The frame the decoder reached, the frame held in `frame` (its index in
    // frameTimes, or -1) and the frame last drawn.
    int decodedFrame = -1;
    // heldFrame must go back to -1 whenever frame is unreferenced, because DecodeFrame and
    // PictureOf trust it to say what frame holds.
    int heldFrame = -1;
    std::vector<std::uint32_t> picture;  // the decoded frame as 0xRRGGBB, when asked for
    // When this equals heldFrame, PictureOf returns the picture without converting again.
    int pictureFrame = -1;               // the frame the picture holds
    // Setting this to -1 makes the next unforced DrawMovie draw; SetMovieGWorld and
    // MCPositionController do so after changing where the movie goes.
    int shownFrame = -1;
    FrameReducer reducer;  // the frames drawn, as screen palette indexes
};

namespace {

// All state of this layer. Each map owns its records under the same raw pointer that is handed out
// as the handle, so a lookup by handle validates it, and erasing the entry destroys the record.
struct Toolbox {
    bool layerStarted = false;
    bool moviesEntered = false;
    OSErr lastError = noErr;
    std::map<MovieRecord*, std::unique_ptr<MovieRecord>> movies;
    std::map<ControllerRecord*, std::unique_ptr<ControllerRecord>> controllers;
    std::map<PictureRecord*, std::unique_ptr<PictureRecord>> pictures;
    std::map<RegionRecord*, std::unique_ptr<RegionRecord>> regions;
    std::map<HWND, std::unique_ptr<GrafPortRecord>> ports;
    std::map<std::int16_t, std::string> files;  // open movie files: reference -> Linux path
    // The next reference number to hand out; OpenMovieFile skips numbers still in use and any that
    // are not positive.
    std::int16_t nextFile = 1;
    // The port chosen by SetGWorld; DrawPicture draws into it.
    CGrafPtr currentPort = nullptr;
    // The id SetTimer returned for the task timer, or 0 when no timer runs.
    UINT_PTR timer = 0;
};

// Created on first use and never deleted, so no static destructor order can leave it destroyed
// while still in use.
Toolbox& T() {
    static Toolbox* t = new Toolbox();
    return *t;
}

// Records e for GetMoviesError and passes it back, so calls can end with return SetError(x).
OSErr SetError(OSErr e) {
    T().lastError = e;
    return e;
}

// The record of a handle that the toolbox made and still holds; null otherwise.
template <class Record>
Record* FindIn(const std::map<Record*, std::unique_ptr<Record>>& records, Record* handle) {
    auto it = records.find(handle);
    return it == records.end() ? nullptr : it->second.get();
}
MovieRecord* FindMovie(Movie m) { return FindIn(T().movies, m); }
ControllerRecord* FindController(MovieController c) { return FindIn(T().controllers, c); }
PictureRecord* FindPicture(PicHandle p) { return FindIn(T().pictures, p); }
RegionRecord* FindRegion(RgnHandle r) { return FindIn(T().regions, r); }
// Searches by record address, because the map is keyed by window; null is never a known port.
bool KnownPort(CGrafPtr port) {
    if (port == nullptr) return false;
    for (const auto& [hwnd, p] : T().ports) {
        if (p.get() == port) return true;
    }
    return false;
}

// Takes only the low 32 bits of the value. The record's scale is not looked at, so the value is
// taken to be in the movie's own scale.
TimeValue TimeOf(const TimeRecord& r) { return static_cast<TimeValue>(r.valueLo); }

// ---- frames -------------------------------------------------------------------

// The index of the frame shown at time t (the last frame starting at or before t).
int FrameAt(const MovieRecord& m, TimeValue t) {
    // An empty index gives -1, which DecodeFrame refuses.
    if (m.frameTimes.empty()) return -1;
    auto it = std::upper_bound(m.frameTimes.begin(), m.frameTimes.end(), t);
    // A time before the first frame shows frame 0. Example: times {0, 50, 100} and t = 75:
    // upper_bound points at 100 (index 2), so frame 1 is returned.
    if (it == m.frameTimes.begin()) return 0;
    return static_cast<int>(it - m.frameTimes.begin()) - 1;
}

// Maps a decoded pts back to an index only when its time matches an indexed time exactly;
// otherwise it returns -1, which DecodeFrame reads as the frame after the last one decoded.
int FrameOfPts(const MovieRecord& m, std::int64_t pts) {
    const std::int64_t t = pts * m.ptsUnit;
    auto it = std::lower_bound(m.frameTimes.begin(), m.frameTimes.end(), t);
    if (it == m.frameTimes.end() || *it != t) return -1;
    return static_cast<int>(it - m.frameTimes.begin());
}

// The held frame as 0xRRGGBB rows in the picture, converted once per frame.
const std::uint32_t* PictureOf(MovieRecord& m) {
    // A repeat call for the same held frame returns the earlier conversion without running the
    // scaler again.
    if (m.pictureFrame == m.heldFrame && m.heldFrame >= 0) return m.picture.data();
    AVFrame* f = m.frame;
    // A null data[0] means the frame has been unreferenced since it was decoded.
    if (m.heldFrame < 0 || f->data[0] == nullptr) {
        debug::Fail(debug::Channel::Media, "movie: no frame held");
        return nullptr;
    }
    // sws_getCachedContext keeps the scaler while the source size and format stay the same and
    // replaces it when they change; the output is m.width by m.height in 0RGB32.
    m.scaler = Av().sws_getCachedContext(m.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), m.width,
                                    m.height, AV_PIX_FMT_0RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m.scaler == nullptr) {
        debug::Fail(debug::Channel::Media, "movie: no pixel conversion");
        return nullptr;
    }
    // A single packed plane, 4 bytes per pixel, with rows m.width * 4 bytes apart; the other three
    // plane pointers stay null.
    m.picture.resize(static_cast<std::size_t>(m.width) * m.height);
    std::array<std::uint8_t*, 4> dst{reinterpret_cast<std::uint8_t*>(m.picture.data()), nullptr, nullptr, nullptr};
    std::array<int, 4> stride{m.width * 4, 0, 0, 0};
    Av().sws_scale(m.scaler, f->data, f->linesize, 0, f->height, dst.data(), stride.data());
    // Clears the padding byte so each pixel is exactly 0xRRGGBB, as the picture's layout states.
    for (auto& p : m.picture) p &= 0xFFFFFFu;
    m.pictureFrame = m.heldFrame;
    return m.picture.data();
}

// Seeks the demuxer to index entry key: first to a key frame at or before it, then, if that fails,
// to any frame. On success it flushes the decoder and resets every decode position, so the next
// frame received comes from the seek point. key must be a valid index.
bool SeekToKey(MovieRecord& m, int key) {
    // Turns the index time back into stream pts; the division is exact because index times are pts
    // * ptsUnit.
    const std::int64_t pts = m.frameTimes[key] / m.ptsUnit;
    if (Av().av_seek_frame(m.format, m.videoStream, pts, AVSEEK_FLAG_BACKWARD) < 0 &&
        Av().av_seek_frame(m.format, m.videoStream, pts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
        return debug::Fail(debug::Channel::Media, "movie: seek to %lld failed", static_cast<long long>(pts));
    }
    Av().av_frame_unref(m.frame);
    m.heldFrame = -1;
    // Flushing drops frames queued before the seek, so none of them can be taken for a frame after
    // it.
    Av().avcodec_flush_buffers(m.decoder);
    m.decodedFrame = -1;
    m.drained = false;
    return true;
}

// Decodes frame k and holds it in m.frame until the next frame is decoded
// (the decoder may draw each frame over its last: holding it while decoding
// on would make it copy).
bool DecodeFrame(MovieRecord& m, int k) {
    // An out-of-range k, including the -1 that FrameAt gives for an empty index, fails without
    // touching the decoder.
    if (k < 0 || k >= static_cast<int>(m.frameTimes.size())) return false;
    // The frame is already held, so nothing is decoded.
    if (k == m.heldFrame) return true;
    // The held frame is released before any work, so after a failure further down no frame is
    // held.
    Av().av_frame_unref(m.frame);
    m.heldFrame = -1;
    int key = k;
    while (key > 0 && !m.keyFrames[key]) --key;
    // Decoding carries on from where it stands only when k lies after the last decoded frame and
    // no key frame lies between them; otherwise it seeks. Example with key frames 0 and 10 and
    // frame 7 decoded: k = 9 decodes on, k = 12 seeks to 10, and k = 5 seeks to 0.
    if (m.decodedFrame < 0 || k <= m.decodedFrame || key > m.decodedFrame) {
        if (!SeekToKey(m, key)) return false;
    }
    // A hostile file may never give the frame: bound the work by the frame count.
    int budget = static_cast<int>(m.frameTimes.size()) * 4 + 64;
    // Each pass receives one frame, reads one packet or starts draining. Example: a 100-frame
    // movie allows 464 passes.
    while (budget-- > 0) {
        const int r = Av().avcodec_receive_frame(m.decoder, m.frame);
        if (r == 0) {
            const int idx = FrameOfPts(m, m.frame->best_effort_timestamp);
            // A frame at or past k is taken as k. A frame with no index match is taken as k when
            // it is the next one after the last decoded.
            if (idx >= k || (idx < 0 && m.decodedFrame + 1 >= k)) {
                // The frame must keep the size found at open, because PictureOf, the reducer and
                // DrawIndexes all work in m.width by m.height.
                if (m.frame->width != m.width || m.frame->height != m.height) {
                    Av().av_frame_unref(m.frame);
                    // With no frame decoded, the next call has to seek.
                    m.decodedFrame = -1;
                    return debug::Fail(debug::Channel::Media, "movie: frame size changed");
                }
                m.decodedFrame = k;
                m.heldFrame = k;
                return true;
            }
            // An earlier frame only moves the position on and is released. An unmatched frame
            // counts as one step past the last decoded.
            m.decodedFrame = idx >= 0 ? idx : m.decodedFrame + 1;
            Av().av_frame_unref(m.frame);
            continue;
        }
        // The decoder has been drained and gave no frame at or past k.
        if (r == AVERROR_EOF) return debug::Fail(debug::Channel::Media, "movie: frame %d not in the file", k);
        if (r != AVERROR(EAGAIN)) return debug::Fail(debug::Channel::Media, "movie: decoding failed (%d)", r);
        // Once draining has started, more input cannot answer EAGAIN.
        if (m.drained) return debug::Fail(debug::Channel::Media, "movie: frame %d not decoded", k);
        const int rd = Av().av_read_frame(m.format, m.packet);
        // At the end of the file or on a read error, a null packet switches the decoder to
        // draining, so it hands out the frames it still holds.
        if (rd < 0) {
            Av().avcodec_send_packet(m.decoder, nullptr);
            m.drained = true;
            continue;
        }
        // Packets of other streams are read past and released. A refused packet is only logged,
        // and the loop goes on.
        if (m.packet->stream_index == m.videoStream) {
            const int s = Av().avcodec_send_packet(m.decoder, m.packet);
            if (s < 0 && s != AVERROR(EAGAIN)) PW_DEBUG(Media, "movie: a packet was refused (%d)", s);
        }
        Av().av_packet_unref(m.packet);
    }
    return debug::Fail(debug::Channel::Media, "movie: frame %d never came", k);
}

// ---- drawing --------------------------------------------------------------------

// Draws rows of screen palette indexes (a DIB of width x height) into the
// port's window at dest, clipped to the port's clip and to `clip` when given.
void DrawIndexes(const GrafPortRecord& port, const std::vector<BYTE>& rows, int width, int height, const Rect& dest,
                 const Rect* clip) {
    // Builds a top-down 8-bit DIB whose colour table is the screen palette, so each byte of rows
    // is drawn as that palette entry.
    HWND window = port.window;
    const Screen& screen = GetScreen();
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // A negative height makes the DIB top-down, which matches rows that start with the top row.
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    // All 256 entries are filled, so any index the reducer produces has a colour.
    info.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
        info.colours[i] = RGBQUAD{screen.palette[i].peBlue, screen.palette[i].peGreen, screen.palette[i].peRed, 0};
    }
    // A DC is fetched for each draw and released at the end; the clip rectangles below are set
    // only on this DC.
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        debug::Fail(debug::Channel::Media, "movie: no DC to draw in");
        return;
    }
    // The clips intersect, so drawing stays inside the port's clip and the given clip together.
    if (port.clipped) IntersectClipRect(dc, port.clip.left, port.clip.top, port.clip.right, port.clip.bottom);
    if (clip != nullptr) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    const int dw = dest.right - dest.left;
    const int dh = dest.bottom - dest.top;
    // At the same size, pixels are copied directly; any other destination stretches the frame.
    // Example: a 160x120 frame in a 320x240 box is drawn at twice the size.
    if (dw == width && dh == height) {
        SetDIBitsToDevice(dc, dest.left, dest.top, width, height, 0, 0, 0, height, rows.data(), bmi, DIB_RGB_COLORS);
    } else {
        StretchDIBits(dc, dest.left, dest.top, dw, dh, 0, 0, width, height, rows.data(), bmi, DIB_RGB_COLORS, SRCCOPY);
    }
    ReleaseDC(window, dc);
}

// Also refuses a window handle whose window has been destroyed since it was stored.
bool CanDraw(HWND window, int width, int height) {
    return window != nullptr && IsWindow(window) && width > 0 && height > 0;
}

// Draws the frame for the current time. Without force it draws only when that frame differs from
// the last one shown, so the task pass can call it every time at little cost.
void DrawMovie(MovieRecord& m, bool force) {
    // With no port, a hidden movie or an empty index, nothing is drawn and shownFrame is left as
    // it was.
    if (m.port == nullptr || m.hidden || m.frameTimes.empty()) return;
    const int k = FrameAt(m, m.time);
    if (!force && k == m.shownFrame) return;
    // A failed decode leaves shownFrame unchanged, so the next pass tries again.
    if (!CanDraw(m.port->window, m.width, m.height) || !DecodeFrame(m, k)) return;
    const AVFrame* f = m.frame;
    const std::vector<BYTE>* rows = nullptr;
    if (f->format == AV_PIX_FMT_RGB24) {
        // Packed RGB (the period codecs' own output) is read as it is.
        rows = &m.reducer.Reduce(GetScreen().palette, FrameReducer::Layout::Rgb24, f->data[0], f->linesize[0], m.width,
                                 m.height);
    } else {
        // Any other pixel format goes through the converted 0xRRGGBB picture first.
        const std::uint32_t* pixels = PictureOf(m);
        if (pixels == nullptr) return;
        rows = &m.reducer.Reduce(GetScreen().palette, FrameReducer::Layout::Xrgb32,
                                 reinterpret_cast<const std::uint8_t*>(pixels), std::ptrdiff_t{m.width} * 4, m.width,
                                 m.height);
    }
    DrawIndexes(*m.port, *rows, m.width, m.height, m.box, m.clipped ? &m.clip : nullptr);
    m.shownFrame = k;
}

// ---- time ---------------------------------------------------------------------------

void RangeOf(const MovieRecord& m, TimeValue* begin, TimeValue* end) {
    // With the selection on, begin is clamped into [0, duration] and end into [begin, duration],
    // so end is never before begin. Example: duration 1000 with a selection of 900 + 300 gives the
    // range 900..1000.
    if (m.playSelectionOnly) {
        *begin = std::clamp<TimeValue>(m.selectionBegin, 0, m.duration);
        *end = std::clamp<TimeValue>(m.selectionBegin + m.selectionDuration, *begin, m.duration);
    } else {
        *begin = 0;
        *end = m.duration;
    }
}

// Must follow every change to time or rate; otherwise the next Advance would compute from the old
// pair and jump.
void Anchor(MovieRecord& m) {
    m.anchorTick = GetTickCount();
    m.anchorTime = m.time;
}

// Runs a task pass for every movie.
void TimerProc(HWND, UINT, UINT, DWORD) { MoviesTask(nullptr, 0); }

// Keeps the task timer running exactly while some movie plays.
void UpdateTimer() {
    auto& t = T();
    bool playing = false;
    // 100 ms unless a playing movie's mean frame period is shorter, and never below
    // USER_TIMER_MINIMUM. Example: duration 6000 at scale 600 with 150 frames gives 6000 * 1000 /
    // (600 * 150) = 66 ms.
    long interval = 100;
    for (const auto& [h, m] : t.movies) {
        if (m->rate == 0) continue;
        playing = true;
        if (m->frameTimes.size() > 1 && m->scale > 0) {
            const std::int64_t frame = static_cast<std::int64_t>(m->duration) * 1000 /
                                       (static_cast<std::int64_t>(m->scale) * static_cast<std::int64_t>(m->frameTimes.size()));
            interval = std::min<long>(interval, std::max<long>(static_cast<long>(frame), USER_TIMER_MINIMUM));
        }
    }
    if (playing) {
        // Passing the current id re-times an existing timer. With a null window SetTimer returns
        // the id to keep, which can be a new one.
        t.timer = SetTimer(nullptr, t.timer, static_cast<UINT>(interval), TimerProc);
    } else if (t.timer != 0) {
        KillTimer(nullptr, t.timer);
        t.timer = 0;
    }
}

// Every rate change comes through here, so the clock is re-anchored at the current time. Sound
// starts only for forward play and stops for 0 or backward, and the timer is started, re-timed or
// killed.
void SetRate(MovieRecord& m, Fixed rate) {
    m.rate = rate;
    Anchor(m);
    if (m.sound) {
        if (rate > 0) {
            m.sound->Start(m.time, rate);
        } else {
            m.sound->Stop();
        }
    }
    UpdateTimer();
}

// Moves the time on by the clock; handles the ends of the range.
void Advance(MovieRecord& m) {
    if (m.rate == 0) return;
    const DWORD now = GetTickCount();
    // The unsigned difference, read as signed 32 bits, stays correct when GetTickCount wraps
    // around.
    const std::int64_t elapsed = static_cast<std::int32_t>(now - m.anchorTick);
    // elapsed ms * rate / fixed1 gives ms at the movie's speed, and * scale / 1000 turns that into
    // time units. Example: 500 ms at fixed1 and scale 600 adds 300.
    std::int64_t t = m.anchorTime + elapsed * m.rate / fixed1 * m.scale / 1000;
    TimeValue begin = 0;
    TimeValue end = 0;
    RangeOf(m, &begin, &end);
    const std::int64_t span = end - begin;
    // Forward play passes the end at or beyond end; backward play passes it at or before begin.
    const bool past = m.rate > 0 ? t >= end : t <= begin;
    if (!past) {
        m.time = static_cast<TimeValue>(t);
        return;
    }
    // Without looping, or with an empty range, the movie stops at the end it reached.
    if (!m.looping || span <= 0) {
        m.time = m.rate > 0 ? end : begin;
        SetRate(m, 0);
        return;
    }
    if (m.palindrome) {
        // Position within a there-and-back period from the anchor's end.
        std::int64_t over = m.rate > 0 ? t - end : begin - t;
        // over is the distance past the end, folded into one there-and-back period of 2 * span.
        // Example with range 0..100 playing forward: t = 130 gives over 30, so time 70 going
        // backward; t = 250 gives over 150, so time 50 still going forward.
        over %= 2 * span;
        if (over < span) {
            m.time = static_cast<TimeValue>(m.rate > 0 ? end - over : begin + over);
            // Only the direction flips; the rate stays non-zero, so the timer does not need
            // changing.
            m.rate = -m.rate;
        } else {
            m.time = static_cast<TimeValue>(m.rate > 0 ? begin + (over - span) : end - (over - span));
        }
    } else {
        // A plain loop wraps by the overshoot modulo span. Example with range 0..100 playing
        // forward: t = 130 gives time 30.
        std::int64_t over = m.rate > 0 ? t - end : begin - t;
        over %= span;
        m.time = static_cast<TimeValue>(m.rate > 0 ? begin + over : end - over);
    }
    // Re-anchors at the wrapped time, so the next Advance measures from here and not from before
    // the wrap.
    Anchor(m);
    if (m.sound && m.rate > 0) m.sound->Start(m.time, m.rate);
}

// One pass for one movie: move the time, give the sound more data, and draw if the frame changed.
void Task(MovieRecord& m) {
    Advance(m);
    if (m.sound) m.sound->Feed();
    DrawMovie(m, false);
}

// ---- opening ---------------------------------------------------------------------------

constexpr int kMaxSide = 4096;

// Fills in m's decoder, time scale, frame index, duration and box from the file. On an error it
// returns with m partly filled, and the MovieRecord destructor frees whatever was set.
OSErr OpenVideo(MovieRecord& m, const std::string& path) {
    if (Av().avformat_open_input(&m.format, path.c_str(), nullptr, nullptr) < 0) {
        MOVIE_FAIL("movie: %s is not a movie file", path.c_str());
        return invalidMovie;
    }
    if (Av().avformat_find_stream_info(m.format, nullptr) < 0) {
        MOVIE_FAIL("movie: %s: no stream information", path.c_str());
        return invalidMovie;
    }
    m.videoStream = Av().av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m.videoStream < 0) {
        MOVIE_FAIL("movie: %s has no video track", path.c_str());
        return invalidMovie;
    }
    AVStream* st = m.format->streams[m.videoStream];
    const AVCodec* codec = Av().avcodec_find_decoder(st->codecpar->codec_id);
    if (codec == nullptr) {
        MOVIE_FAIL("movie: %s: no decoder for its video", path.c_str());
        return invalidMovie;
    }
    m.width = st->codecpar->width;
    m.height = st->codecpar->height;
    // kMaxSide keeps the size inside the int16 box and bounds the picture buffer, whose size is
    // width * height pixels.
    if (m.width <= 0 || m.height <= 0 || m.width > kMaxSide || m.height > kMaxSide) {
        MOVIE_FAIL("movie: %s: frame size %dx%d refused", path.c_str(), m.width, m.height);
        return invalidMovie;
    }
    m.decoder = Av().avcodec_alloc_context3(codec);
    m.packet = Av().av_packet_alloc();
    m.frame = Av().av_frame_alloc();
    if (m.decoder == nullptr || m.packet == nullptr || m.frame == nullptr) return memFullErr;
    if (Av().avcodec_parameters_to_context(m.decoder, st->codecpar) < 0 || Av().avcodec_open2(m.decoder, codec, nullptr) < 0) {
        MOVIE_FAIL("movie: %s: the video decoder did not open", path.c_str());
        return invalidMovie;
    }
    // The time scale is the video track's: its pts unit when that is 1/N.
    if (st->time_base.num <= 0 || st->time_base.den <= 0) return invalidMovie;
    // Examples: time base 1/600 gives scale 600; 2/1200 gives scale 600; 1001/30000 gives scale
    // 30000 and ptsUnit 1001.
    if (st->time_base.num == 1) {
        m.scale = st->time_base.den;
        m.ptsUnit = 1;
    } else if (st->time_base.den % st->time_base.num == 0) {
        m.scale = st->time_base.den / st->time_base.num;
        m.ptsUnit = 1;
    } else {
        m.scale = st->time_base.den;
        m.ptsUnit = st->time_base.num;
    }
    // The frame index, from the packets (nothing decoded).
    std::vector<std::pair<std::int64_t, bool>> frames;
    // Reads every packet of the file once. The SeekToKey at the end returns the demuxer to the
    // start.
    while (Av().av_read_frame(m.format, m.packet) >= 0) {
        if (m.packet->stream_index == m.videoStream) {
            // A packet with no pts falls back to its dts. A packet is left out of the index when
            // it has neither, when the value is negative, or when its time does not fit below
            // INT32_MAX.
            const std::int64_t pts = m.packet->pts != AV_NOPTS_VALUE ? m.packet->pts : m.packet->dts;
            if (pts != AV_NOPTS_VALUE && pts >= 0 && pts * m.ptsUnit < INT32_MAX) {
                frames.emplace_back(pts * m.ptsUnit, (m.packet->flags & AV_PKT_FLAG_KEY) != 0);
            }
        }
        Av().av_packet_unref(m.packet);
    }
    // Sorting puts decode order into presentation order; after unique, each time has a single
    // entry.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 frames.end());
    if (frames.empty()) {
        MOVIE_FAIL("movie: %s has no video frames", path.c_str());
        return invalidMovie;
    }
    frames.front().second = true;  // decoding starts somewhere
    for (const auto& [t, key] : frames) {
        m.frameTimes.push_back(static_cast<TimeValue>(t));
        m.keyFrames.push_back(key);
    }
    std::int64_t duration = 0;
    // Uses the stream's duration when it has one; otherwise the container's, given in AV_TIME_BASE
    // units and rescaled to scale.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        duration = st->duration * m.ptsUnit;
    } else if (m.format->duration > 0) {
        duration = Av().av_rescale(m.format->duration, m.scale, AV_TIME_BASE);
    }
    // At least one unit past the last frame, so the last frame covers some time and FrameAt can
    // reach it. Example: last frame at 5940 and no duration in the file gives 5941.
    duration = std::clamp<std::int64_t>(duration, m.frameTimes.back() + 1, INT32_MAX);
    m.duration = static_cast<TimeValue>(duration);
    m.box = Rect{0, 0, static_cast<std::int16_t>(m.height), static_cast<std::int16_t>(m.width)};
    // Rewinds after the indexing pass; if the file cannot be sought, the movie cannot be opened.
    return SeekToKey(m, 0) ? noErr : invalidMovie;
}

}  // namespace

// ---- media layer and movie toolbox ---------------------------------------------------

OSErr InitializeQTML(long) {
    // The video library is loaded now, at the first movie, not with the
    // program.
    if (LoadAvLibrary() == nullptr) {
        MOVIE_FAIL("movies: the video library is missing; no movies");
        return SetError(movieToolboxUninitialized);
    }
    // Silences the library's own logging; failures are reported through MOVIE_FAIL and debug::Fail
    // instead.
    Av().av_log_set_level(AV_LOG_QUIET);
    T().layerStarted = true;
    return SetError(noErr);
}

// Every movie, controller and picture is destroyed before the layer is marked as stopped.
void TerminateQTML() {
    ExitMovies();
    T().layerStarted = false;
}

// Needs InitializeQTML first, and OpenMovieFile refuses to work until this has succeeded.
OSErr EnterMovies() {
    if (!T().layerStarted) return SetError(movieToolboxUninitialized);
    T().moviesEntered = true;
    return SetError(noErr);
}

// Controllers are cleared before movies, and every record is destroyed, so handles that callers
// still hold become unknown and are ignored. Ports and regions are kept. UpdateTimer then finds no
// playing movie and kills the timer.
void ExitMovies() {
    auto& t = T();
    t.controllers.clear();
    t.movies.clear();
    t.pictures.clear();
    t.files.clear();
    t.moviesEntered = false;
    UpdateTimer();
}

OSErr GetMoviesError() { return T().lastError; }

// name is a Pascal string with its length in the first byte. Only the name decides whether the
// file exists; vRefNum and dirID are stored but not used to find it.
OSErr FSMakeFSSpec(std::int16_t vRefNum, std::int32_t dirID, const unsigned char* name, FSSpec* spec) {
    if (name == nullptr || spec == nullptr) return SetError(paramErr);
    *spec = FSSpec{};
    spec->vRefNum = vRefNum;
    spec->parID = dirID;
    std::memcpy(spec->name, name, static_cast<std::size_t>(name[0]) + 1);
    const std::string path(reinterpret_cast<const char*>(name + 1), name[0]);
    return SetError(ResolvePath(path.c_str()).exists() ? noErr : fnfErr);
}

// Hands out a reference number for the resolved path; the file itself is only opened later by
// NewMovieFromFile.
OSErr OpenMovieFile(const FSSpec* spec, std::int16_t* refNum, std::int8_t) {
    if (spec == nullptr || refNum == nullptr) return SetError(paramErr);
    if (!T().moviesEntered) return SetError(movieToolboxUninitialized);
    const std::string name(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
    NativePath native = ResolvePath(name.c_str());
    if (!native.exists()) {
        MOVIE_FAIL("movie: %s not found", name.c_str());
        return SetError(fnfErr);
    }
    auto& t = T();
    while (t.files.count(t.nextFile) != 0 || t.nextFile <= 0) ++t.nextFile;
    *refNum = t.nextFile++;
    t.files[*refNum] = native.path;
    return SetError(noErr);
}

// Only forgets the reference; movies already made from it stay open.
OSErr CloseMovieFile(std::int16_t refNum) { return SetError(T().files.erase(refNum) != 0 ? noErr : paramErr); }

// Opens the video, adds the video track and, when MovieSound opens the same file, a sound track.
// The movie is registered only after all of this succeeds, so on failure the unique_ptr frees it.
OSErr NewMovieFromFile(Movie* movie, std::int16_t refNum, std::int16_t*, unsigned char*, std::int16_t flags,
                       bool* dataRefWasChanged) {
    if (movie == nullptr) return SetError(paramErr);
    *movie = nullptr;
    if (dataRefWasChanged != nullptr) *dataRefWasChanged = false;
    auto& t = T();
    auto file = t.files.find(refNum);
    if (file == t.files.end()) return SetError(paramErr);
    if (LoadAvLibrary() == nullptr) return SetError(movieToolboxUninitialized);
    auto m = std::make_unique<MovieRecord>();
    const OSErr e = OpenVideo(*m, file->second);
    if (e != noErr) return SetError(e);
    m->timeBase.movie = m.get();
    auto video = std::make_unique<TrackRecord>();
    video->movie = m.get();
    video->media.type = VideoMediaType;
    m->tracks.push_back(std::move(video));
    // The sound is given the movie's time scale, so both use the same time units.
    m->sound = MovieSound::Open(file->second, m->scale);
    if (m->sound) {
        auto sound = std::make_unique<TrackRecord>();
        sound->movie = m.get();
        sound->media.type = SoundMediaType;
        m->tracks.push_back(std::move(sound));
    }
    m->hidden = (flags & newMovieActive) == 0;
    MovieRecord* raw = m.get();
    t.movies.emplace(raw, std::move(m));
    *movie = raw;
    return SetError(noErr);
}

// The movie's controllers stay but lose their movie, so from then on their calls return paramErr
// or 0.
void DisposeMovie(Movie movie) {
    auto& t = T();
    if (FindMovie(movie) == nullptr) return;
    for (auto& [h, c] : t.controllers) {
        if (c->movie == movie) c->movie = nullptr;
    }
    t.movies.erase(movie);
    UpdateTimer();
}

// Reports the natural frame size at the origin, not the box a controller has set.
void GetMovieBox(Movie movie, Rect* box) {
    MovieRecord* m = FindMovie(movie);
    if (box == nullptr) return;
    *box = m != nullptr ? Rect{0, 0, static_cast<std::int16_t>(m->height), static_cast<std::int16_t>(m->width)} : Rect{};
    SetError(m != nullptr ? noErr : paramErr);
}

// An unknown port detaches the movie; a known one also makes it visible. shownFrame -1 makes the
// next pass draw into the new port.
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) {
        SetError(paramErr);
        return;
    }
    m->port = KnownPort(port) ? port : nullptr;
    if (m->port != nullptr) m->hidden = false;
    m->shownFrame = -1;
    SetError(noErr);
}

void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device) {
    MovieRecord* m = FindMovie(movie);
    if (port != nullptr) *port = m != nullptr ? m->port : nullptr;
    if (device != nullptr) *device = nullptr;
}

// Redraws the current frame even if it is already on screen.
OSErr UpdateMovie(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) return SetError(paramErr);
    DrawMovie(*m, true);
    return SetError(noErr);
}

// With a null movie, every movie gets a pass. The handles are copied first and each one is looked
// up again, so a movie disposed during another movie's pass is skipped.
void MoviesTask(Movie movie, long) {
    if (movie != nullptr) {
        if (MovieRecord* m = FindMovie(movie)) Task(*m);
        return;
    }
    std::vector<MovieRecord*> all;
    for (auto& [h, m] : T().movies) all.push_back(m.get());
    for (MovieRecord* m : all) {
        if (FindMovie(m) != nullptr) Task(*m);
    }
}

// Plays forward at normal speed from the current time, without the range checks that mcActionPlay
// makes.
void StartMovie(Movie movie) {
    if (MovieRecord* m = FindMovie(movie)) SetRate(*m, fixed1);
}

// Brings the time up to now before stopping, so the stopped time is where playback had reached.
void StopMovie(Movie movie) {
    if (MovieRecord* m = FindMovie(movie)) {
        Advance(*m);
        SetRate(*m, 0);
    }
}

Fixed GetMoviePreferredRate(Movie movie) { return FindMovie(movie) != nullptr ? fixed1 : 0; }

// Advancing first lets a movie that has reached its end report 0.
Fixed GetMovieRate(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) return 0;
    Advance(*m);
    return m->rate;
}

TimeValue GetMovieDuration(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    return m != nullptr ? m->duration : 0;
}

// The time record carries this time together with the movie's scale and its time base.
TimeValue GetMovieTime(Movie movie, TimeRecord* now) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) return 0;
    Advance(*m);
    if (now != nullptr) *now = TimeRecord{static_cast<std::uint32_t>(m->time), 0, m->scale, &m->timeBase};
    return m->time;
}

// Clamped to [0, duration] and re-anchored, so playing continues from here; forward sound restarts
// at the new time. Nothing is drawn until the next task or draw.
void SetMovieTimeValue(Movie movie, TimeValue value) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) return;
    m->time = std::clamp<TimeValue>(value, 0, m->duration);
    Anchor(*m);
    if (m->sound && m->rate > 0) m->sound->Start(m->time, m->rate);
}

TimeScale GetMovieTimeScale(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    return m != nullptr ? m->scale : 0;
}

TimeBase GetMovieTimeBase(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    return m != nullptr ? &m->timeBase : nullptr;
}

long GetMovieTrackCount(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    return m != nullptr ? static_cast<long>(m->tracks.size()) : 0;
}

// index starts at 1: 1 is the video track and 2 is the sound track, if there is one.
Track GetMovieIndTrack(Movie movie, long index) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr || index < 1 || index > static_cast<long>(m->tracks.size())) return nullptr;
    return m->tracks[static_cast<std::size_t>(index - 1)].get();
}

// The track is not checked against any movie.
Media GetTrackMedia(Track track) { return track != nullptr ? &track->media : nullptr; }

// Only the media type is known; the creator name comes back as an empty Pascal string and the
// manufacturer as 0.
void GetMediaHandlerDescription(Media media, OSType* mediaType, unsigned char* creatorName, OSType* creatorManufacturer) {
    if (mediaType != nullptr) *mediaType = media != nullptr ? media->type : 0;
    if (creatorName != nullptr) creatorName[0] = 0;
    if (creatorManufacturer != nullptr) *creatorManufacturer = 0;
}

long GetMovieFrameCount(Movie movie) {
    MovieRecord* m = FindMovie(movie);
    return m != nullptr ? static_cast<long>(m->frameTimes.size()) : 0;
}

// Decodes the frame at the given time, clamped into the movie, and copies its pixels into a new
// picture. This moves the movie's decoder, so the next draw of the movie may have to seek.
PicHandle GetMoviePict(Movie movie, TimeValue time) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) {
        SetError(paramErr);
        return nullptr;
    }
    const std::uint32_t* pixels = nullptr;
    if (DecodeFrame(*m, FrameAt(*m, std::clamp<TimeValue>(time, 0, m->duration)))) pixels = PictureOf(*m);
    if (pixels == nullptr) {
        SetError(invalidMovie);
        return nullptr;
    }
    auto p = std::make_unique<PictureRecord>();
    p->width = m->width;
    p->height = m->height;
    p->pixels.assign(pixels, pixels + static_cast<std::size_t>(m->width) * m->height);
    PictureRecord* raw = p.get();
    T().pictures.emplace(raw, std::move(p));
    SetError(noErr);
    return raw;
}

// Draws into the current port chosen by SetGWorld, stretched to destination. A new reducer is used
// for each call, so the movie's own reducer is not touched.
void DrawPicture(PicHandle picture, const Rect* destination) {
    PictureRecord* p = FindPicture(picture);
    CGrafPtr port = T().currentPort;
    if (p == nullptr || destination == nullptr || !KnownPort(port)) return;
    if (!CanDraw(port->window, p->width, p->height)) return;
    FrameReducer reducer;
    const std::vector<BYTE>& rows =
        reducer.Reduce(GetScreen().palette, FrameReducer::Layout::Xrgb32,
                       reinterpret_cast<const std::uint8_t*>(p->pixels.data()), std::ptrdiff_t{p->width} * 4, p->width,
                       p->height);
    DrawIndexes(*port, rows, p->width, p->height, *destination, nullptr);
}

void KillPicture(PicHandle picture) { T().pictures.erase(picture); }

bool GetPictureSize(PicHandle picture, int* width, int* height) {
    PictureRecord* p = FindPicture(picture);
    if (p == nullptr) return false;
    if (width != nullptr) *width = p->width;
    if (height != nullptr) *height = p->height;
    return true;
}

// The pointer stays valid until the picture is killed or ExitMovies runs.
const std::uint32_t* GetPicturePixels(PicHandle picture) {
    PictureRecord* p = FindPicture(picture);
    return p != nullptr ? p->pixels.data() : nullptr;
}

// ---- windows and graphics ---------------------------------------------------------------

CGrafPtr CreatePortAssociation(HWND window, void*, long) {
    if (window == nullptr || !IsWindow(window)) return nullptr;
    // One port per window: a second call returns the same record, with its clip kept.
    auto& slot = T().ports[window];
    if (!slot) {
        slot = std::make_unique<GrafPortRecord>();
        slot->window = window;
    }
    return slot.get();
}

// Before the port is freed, every movie drawing into it is detached and the current port is
// cleared if it is this one, so no record is left pointing at it.
void DestroyPortAssociation(CGrafPtr port) {
    auto& t = T();
    for (auto it = t.ports.begin(); it != t.ports.end(); ++it) {
        if (it->second.get() != port) continue;
        for (auto& [h, m] : t.movies) {
            if (m->port == port) m->port = nullptr;
        }
        if (t.currentPort == port) t.currentPort = nullptr;
        t.ports.erase(it);
        return;
    }
}

// A null rect removes the port's clip.
void SetPortClip(CGrafPtr port, const Rect* rect) {
    if (!KnownPort(port)) return;
    port->clipped = rect != nullptr;
    if (rect != nullptr) port->clip = *rect;
}

bool GetPortClip(CGrafPtr port, Rect* rect) {
    if (!KnownPort(port) || !port->clipped) return false;
    if (rect != nullptr) *rect = port->clip;
    return true;
}

CGrafPtr GetNativeWindowPort(HWND window) {
    auto& ports = T().ports;
    auto it = ports.find(window);
    return it == ports.end() ? nullptr : it->second.get();
}

// where is read as the signed low and high 16-bit words of lParam, the way mouse messages carry
// client coordinates. Any message other than the four below becomes a nullEvent.
void WinEventToMacEvent(HWND window, UINT message, WPARAM, LPARAM lParam, EventRecord* event) {
    if (event == nullptr) return;
    *event = EventRecord{};
    event->window = window;
    event->message = message;
    event->when = GetTickCount();
    event->where = POINT{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
    switch (message) {
        case WM_LBUTTONDOWN: event->what = mouseDown; break;
        case WM_LBUTTONUP: event->what = mouseUp; break;
        case WM_KEYDOWN: event->what = keyDown; break;
        case WM_PAINT: event->what = updateEvt; break;
        default: event->what = nullEvent; break;
    }
}

// A region lives until DisposeRgn; ExitMovies does not clear regions.
RgnHandle NewRgn() {
    auto r = std::make_unique<RegionRecord>();
    RegionRecord* raw = r.get();
    T().regions.emplace(raw, std::move(r));
    return raw;
}

void RectRgn(RgnHandle region, const Rect* rect) {
    RegionRecord* r = FindRegion(region);
    if (r != nullptr && rect != nullptr) r->rect = *rect;
}

void DisposeRgn(RgnHandle region) { T().regions.erase(region); }

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port != nullptr) *port = T().currentPort;
    if (device != nullptr) *device = nullptr;
}

// An unknown port clears the current port instead of leaving the old one.
void SetGWorld(CGrafPtr port, GDHandle) { T().currentPort = KnownPort(port) ? port : nullptr; }

// ---- movie controller -------------------------------------------------------------------------

MovieController NewMovieController(Movie movie, const Rect* movieRect, long) {
    MovieRecord* m = FindMovie(movie);
    if (m == nullptr) {
        SetError(paramErr);
        return nullptr;
    }
    auto c = std::make_unique<ControllerRecord>();
    c->movie = m;
    // A given movieRect becomes the movie's box at once.
    if (movieRect != nullptr) m->box = *movieRect;
    ControllerRecord* raw = c.get();
    T().controllers.emplace(raw, std::move(c));
    SetError(noErr);
    return raw;
}

// The movie is left as it is.
void DisposeMovieController(MovieController controller) { T().controllers.erase(controller); }

ComponentResult MCSetActionFilterWithRefCon(MovieController controller, MCActionFilterWithRefCon filter, void* refCon) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr) return paramErr;
    c->filter = filter;
    c->refCon = refCon;
    return noErr;
}

// Runs a task pass on every event and redraws on update events. A left click inside the box in the
// movie's window is play/pause: the filter may take it first as a mouse-down or as a movie click;
// otherwise the rate toggles through MCDoAction, where the filter is offered mcActionPlay too.
// Returns 1 for a click it handled, 0 for anything else.
ComponentResult MCIsPlayerEvent(MovieController controller, const EventRecord* event) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr || event == nullptr || c->movie == nullptr) return 0;
    MovieRecord& m = *c->movie;
    Task(m);
    if (event->what == updateEvt) {
        DrawMovie(m, true);
        return 0;
    }
    if (event->what != mouseDown || m.port == nullptr || m.port->window != event->window) return 0;
    const POINT p = event->where;
    // The box's right and bottom edges are exclusive.
    if (p.x < m.box.left || p.x >= m.box.right || p.y < m.box.top || p.y >= m.box.bottom) return 0;
    // The filter gets a copy, so it cannot change the caller's event.
    EventRecord copy = *event;
    if (c->filter != nullptr && c->filter(controller, mcActionMouseDown, &copy, c->refCon)) return 1;
    if (c->filter != nullptr && c->filter(controller, mcActionMovieClick, &copy, c->refCon)) return 1;
    Fixed rate = m.rate != 0 ? 0 : fixed1;
    MCDoAction(controller, mcActionPlay, &rate);
    return 1;
}

// Only the movie region is used; an unknown or null region removes the movie's clip.
ComponentResult MCSetClip(MovieController controller, RgnHandle, RgnHandle movieClip) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr || c->movie == nullptr) return paramErr;
    RegionRecord* r = FindRegion(movieClip);
    c->movie->clipped = r != nullptr;
    if (r != nullptr) c->movie->clip = r->rect;
    return noErr;
}

ComponentResult MCPositionController(MovieController controller, const Rect* movieRect, const Rect*, long) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr || c->movie == nullptr || movieRect == nullptr) return SetError(paramErr);
    c->movie->box = *movieRect;
    c->movie->shownFrame = -1;
    return SetError(noErr);
}

// Unlike SetMovieGWorld, this neither unhides the movie nor forces a redraw.
ComponentResult MCSetControllerPort(MovieController controller, CGrafPtr port) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr || c->movie == nullptr) return paramErr;
    c->movie->port = KnownPort(port) ? port : nullptr;
    return noErr;
}

ComponentResult MCSetVisible(MovieController controller, bool visible) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr || c->movie == nullptr) return paramErr;
    c->movie->hidden = !visible;
    return noErr;
}

// The filter sees each action before the movie is checked, so it can handle actions for a
// controller whose movie has been disposed.
ComponentResult MCDoAction(MovieController controller, std::int16_t action, void* params) {
    ControllerRecord* c = FindController(controller);
    if (c == nullptr) return SetError(paramErr);
    if (c->filter != nullptr && c->filter(controller, action, params, c->refCon)) return SetError(noErr);
    if (c->movie == nullptr) return SetError(paramErr);
    MovieRecord& m = *c->movie;
    switch (action) {
        case mcActionIdle:
            Task(m);
            return SetError(noErr);
        case mcActionDraw:
            DrawMovie(m, true);
            return SetError(noErr);
        // Accepted and ignored.
        case mcActionActivate:
        case mcActionDeactivate:
        case mcActionMouseDown:
        case mcActionKey:
        case mcActionMovieClick:
            return SetError(noErr);
        // params points to a Fixed rate.
        case mcActionPlay: {
            if (params == nullptr) return SetError(paramErr);
            const Fixed rate = *static_cast<const Fixed*>(params);
            Advance(m);
            TimeValue begin = 0;
            TimeValue end = 0;
            RangeOf(m, &begin, &end);
            // Playing from outside the range starts at its near end.
            if (rate > 0 && (m.time >= end || m.time < begin)) m.time = begin;
            // Example with range 100..500: playing forward from time 500 starts at 100, and
            // playing backward from time 100 starts at 500.
            if (rate < 0 && (m.time <= begin || m.time > end)) m.time = end;
            SetRate(m, rate);
            return SetError(noErr);
        }
        case mcActionGoToTime: {
            if (params == nullptr) return SetError(paramErr);
            // Draws only if the new time shows a different frame.
            SetMovieTimeValue(&m, TimeOf(*static_cast<const TimeRecord*>(params)));
            DrawMovie(m, false);
            return SetError(noErr);
        }
        // params points to a long frame count; a negative count steps back. The movie stops, and
        // the time snaps to the start of the target frame, held between the first and last frame.
        // Example: at frame 3 with n = -5, the target is frame 0.
        case mcActionStep: {
            if (params == nullptr || m.frameTimes.empty()) return SetError(paramErr);
            const long n = *static_cast<const long*>(params);
            Advance(m);
            SetRate(m, 0);
            const long k = std::clamp<long>(FrameAt(m, m.time) + n, 0, static_cast<long>(m.frameTimes.size()) - 1);
            m.time = m.frameTimes[static_cast<std::size_t>(k)];
            Anchor(m);
            DrawMovie(m, false);
            return SetError(noErr);
        }
        case mcActionSetLooping:
            if (params == nullptr) return SetError(paramErr);
            m.looping = *static_cast<const bool*>(params);
            return SetError(noErr);
        case mcActionGetLooping:
            if (params == nullptr) return SetError(paramErr);
            *static_cast<bool*>(params) = m.looping;
            return SetError(noErr);
        case mcActionSetLoopIsPalindrome:
            if (params == nullptr) return SetError(paramErr);
            m.palindrome = *static_cast<const bool*>(params);
            return SetError(noErr);
        // Not clamped here; RangeOf clamps it when the range is used.
        case mcActionSetSelectionBegin:
            if (params == nullptr) return SetError(paramErr);
            m.selectionBegin = TimeOf(*static_cast<const TimeRecord*>(params));
            return SetError(noErr);
        case mcActionSetSelectionDuration: {
            if (params == nullptr) return SetError(paramErr);
            const TimeValue d = TimeOf(*static_cast<const TimeRecord*>(params));
            // A backward span is the same selection seen from its other end.
            if (d < 0) {
                // Example: begin 600 with d = -200 becomes begin 400 and duration 200.
                m.selectionBegin += d;
                m.selectionDuration = -d;
            } else {
                m.selectionDuration = d;
            }
            return SetError(noErr);
        }
        case mcActionSetPlaySelection:
            if (params == nullptr) return SetError(paramErr);
            m.playSelectionOnly = *static_cast<const bool*>(params);
            return SetError(noErr);
        case mcActionGetPlayRate:
            if (params == nullptr) return SetError(paramErr);
            Advance(m);
            *static_cast<Fixed*>(params) = m.rate;
            return SetError(noErr);
        // Any action not listed above, and not taken by the filter, gives badControllerAction.
        default:
            return SetError(badControllerAction);
    }
}

}  // namespace plat
