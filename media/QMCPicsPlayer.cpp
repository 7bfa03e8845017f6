/*
 * Opens a .ani animation from a resource, the open resource library or a file, reads its header,
 * sound setup and pre-roll sound chunks, and builds the QMCPicsPlayer record that the free
 * functions then drive. PlayPICS draws the first frame, starts the wave queue and reads the next
 * chunk. Each StepPICS call then draws the frame read before it, pushes the finished sound and
 * reads one more chunk, whose sound joins the queue, until the frames and the sound run out and
 * StopPICS marks the end. ReadFrame is the only reader of chunks: it fills frameImage through a
 * PicsFrameBuilder, which reads picture bytes from the player's source and decodes them into
 * palette bitmaps, with transparent frames laid over what lies beneath them. ClosePICS stops the
 * sound and deletes the record.
 */
#include "media/QMCPicsPlayer.h"

#include <cstring>
#include <strings.h>

#include "core/QMCErrorReport.h"
#include "core/QMCLibrary.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/waveout.h"
#include "stage/QMCPanel.h"

using namespace plat;

namespace {

// Compares only the last four characters, ignoring case: "INTRO.ANI" passes, while a name shorter
// than four characters always fails.
bool HasAniExtension(const char* name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".ani") == 0;
}

// Asks the wave mapper with WAVE_FORMAT_QUERY whether the format could be opened, without opening
// a device; the copy is zero-padded to sizeof(WAVEFORMATEX) so a short stored format is never read
// past its end.
bool FormatPlayable(const std::vector<std::uint8_t>& setup) {
    std::vector<std::uint8_t> whole(setup);
    if (whole.size() < sizeof(WAVEFORMATEX)) whole.resize(sizeof(WAVEFORMATEX), 0);
    return waveOutOpen(nullptr, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(whole.data()), 0, 0,
                       WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

// The sound of one chunk into the queue. A chunk without sound queues
// nothing: its frame waits for the next finished chunk, so an animation
// with no sound at all shows its first frame and then waits.
int QueueChunkSound(QMCPicsPlayer& p, const QMCAniChunkHeader& chunk) {
    // 0 when there is nothing to queue, else the queue's Load status; ReadFrame aborts on any
    // non-zero value.
    if (chunk.soundBytes == 0) return 0;
    return p.soundQueue->Load(*p.source, chunk.soundBytes);
}

// Frees a block of raw frame data that ReadFrameBits made.
void FreeFrameBits(BYTE* raw) {
    if (raw == nullptr) return;
    // GlobalHandle recovers the moveable block from its locked pointer; both the unlock and the
    // free are needed because ReadFrameBits both allocated and locked it.
    if (HGLOBAL block = GlobalHandle(raw)) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// Reads and builds the player's frames for its frame holder. The header's
// data size is the stored image size, its data flag the decoded one.
class PicsFrameBuilder final : public QMCFrameBuilder {
public:
    PicsFrameBuilder(QMCPicsPlayer& player, QMCCanvas* canvas) : m_Player(player), m_Canvas(canvas) {}

    QMCDibSection ReadFrameImage(const QMCFrameHeader& frame, int, HPALETTE palette, int& failed,
                                 int transparent) override {
        // Reads the stored bytes into a temporary buffer; failed ends as 1 on a short read or when
        // Build yields a null bitmap.
        std::vector<std::uint8_t> data(frame.dataSize);
        if (!m_Player.source->Read(data.data(), frame.dataSize)) {
            PW_DEBUG(Media, "animation: %u picture bytes unreadable", frame.dataSize);
            failed = 1;
            return QMCDibSection();
        }
        QMCDibSection bitmap = Build(frame, data.data(), palette, transparent != 0);
        failed = bitmap.IsNull() ? 1 : 0;
        return bitmap;
    }
    BYTE* ReadFrameBits(std::uint32_t dataSize, std::uint32_t, int& failed) override {
        // failed starts at 1 so every early return reports failure. A zero size asks for one byte,
        // so a frame without data still gets a block that can be locked.
        failed = 1;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dataSize != 0 ? dataSize : 1);
        auto* raw = static_cast<BYTE*>(block != nullptr ? GlobalLock(block) : nullptr);
        if (raw == nullptr) {
            PW_DEBUG(Media, "animation: no memory for %u picture bytes", dataSize);
            // The lock failed, so only the block itself needs freeing.
            if (block != nullptr) GlobalFree(block);
            return nullptr;
        }
        if (!m_Player.source->Read(raw, dataSize)) {
            PW_DEBUG(Media, "animation: %u picture bytes unreadable", dataSize);
            FreeFrameBits(raw);
            return nullptr;
        }
        failed = 0;
        return raw;
    }
    QMCDibSection BuildFrameBitmap(const QMCFrameHeader& frame, BYTE* raw, QMCCanvas* target, std::int32_t,
                                   HPALETTE palette, int, int transparent) override {
        // A canvas given here replaces the builder's own, so PutUnder copies from the target
        // actually drawn on.
        if (target != nullptr) m_Canvas = target;
        QMCDibSection bitmap = Build(frame, raw, palette, transparent != 0);
        // The raw block is freed whether or not the build succeeded: ownership passes into this
        // call.
        FreeFrameBits(raw);
        return bitmap;
    }
    int BlitDibSection(QMCCanvas* target, const QMCDibSection& bitmap, HPALETTE, int x, int y, int width,
                       int height) override {
        // Returns 1 only when the blit succeeds; a null target or bitmap gives 0.
        if (target == nullptr || bitmap.IsNull()) return 0;
        // Scratch canvases over a frame take DCs of their own, so that a
        // playing animation never competes with the pages for the pool.
        QMCOffscreenCanvas on(bitmap, QMCOffscreenCanvas::OwnDC{});
        // Example: x 10, y 20 and a 50 x 30 frame copy the bitmap's (0, 0, 50, 30) to (10, 20, 60,
        // 50).
        const QMCRect source(0, 0, width, height);
        const QMCRect place(x, y, x + width, y + height);
        return target->Blit(&on, &source, &place, 0) != 0 ? 1 : 0;
    }

private:
    // The frame's bitmap: opaque frames from their pixels alone, transparent
    // ones over what lies under their rectangle.
    QMCDibSection Build(const QMCFrameHeader& frame, const std::uint8_t* data, HPALETTE palette, bool transparent) {
        // Width and height are the edge differences: left 10 and right 60 give w = 50.
        const QMCRect rect(frame.left, frame.top, frame.right, frame.bottom);
        const std::int32_t w = rect.Width();
        const std::int32_t h = rect.Height();
        void* bits = nullptr;
        // The DC serves only the creation call and is deleted as soon as the section exists.
        HDC dc = CreateCompatibleDC(nullptr);
        QMCDibSection bitmap =
            CreatePaletteDibSection(dc, palette != nullptr ? palette : gfx::AppPalette(), w, -h, &bits, nullptr);
        if (dc != nullptr) DeleteDC(dc);
        if (bitmap.IsNull() || bits == nullptr) {
            PW_DEBUG(Media, "animation: no bitmap of %d x %d for a frame", w, h);
            bitmap.Delete();
            return QMCDibSection();
        }
        // The background goes in before decoding; the decoder is given the transparent flag and
        // colour index, so those pixels are left showing it.
        if (transparent) PutUnder(bitmap, rect);
        if (!DecodeAniFrame(data, frame.dataSize, frame.dataFlag, w, h, static_cast<std::uint8_t*>(bits), transparent,
                            static_cast<std::uint8_t>(gfx::TransparentColour()))) {
            bitmap.Delete();
            return QMCDibSection();
        }
        return bitmap;
    }

    // What lies under the frame's rectangle now, into the frame's bitmap:
    // the painter draws that part of itself there; without one the canvas's
    // current picture is copied.
    void PutUnder(const QMCDibSection& bitmap, const QMCRect& rect) {
        QMCOffscreenCanvas into(bitmap, QMCOffscreenCanvas::OwnDC{});
        if (QMCPanel* painter = m_Player.backgroundPainter) {
            // The canvas shows the panel's top-left at (0, 0); the painter
            // draws in its content's coordinates, which add its scroll.
            QMCRect content = rect;
            // Example: a scroll of (0, 120) moves a frame top of 40 to content top 160.
            content.Offset(painter->GetScrollPosition().x, painter->GetScrollPosition().y);
            // Composed as its slate is, so that a see-through panel puts the
            // pages under it there too. Not through its Draw: that would
            // play (and use up) the page's pending transition into the frame
            // and pump the sound's finished chunks, stepping this player
            // again while it builds a frame.
            into.GetPort().MoveOrigin(content.left, content.top);
            painter->Compose(&into, content, 1);
        } else if (m_Canvas != nullptr) {
            // Without a painter, the canvas's pixels under the rectangle are copied to the
            // bitmap's (0, 0).
            const QMCRect local(0, 0, rect.Width(), rect.Height());
            into.Blit(m_Canvas, &rect, &local, 0);
        }
    }

    QMCPicsPlayer& m_Player;
    QMCCanvas* m_Canvas;
};

// Shows the current frame at its place (building a kept first frame);
// false when a kept frame could not be built.
bool DrawFrame(QMCPicsPlayer& p, QMCCanvas* canvas) {
    // A chunk without a picture, or no canvas, counts as success: the previous picture stays on
    // screen.
    if (!p.frameHasImage || canvas == nullptr || p.frameImage == nullptr) return true;
    PicsFrameBuilder builder(p, canvas);
    // No raw data means ReadFrame already built the bitmap, so it is only shown; otherwise it is
    // the kept first frame, built now.
    if (p.frameImage->GetRawData() == nullptr) {
        p.frameImage->Restore(builder, canvas);
        return true;
    }
    p.frameImage->BuildAndRestore(builder, canvas, 0, p.transparent ? 1 : 0);
    if (!p.frameImage->GetBitmap().IsNull()) return true;
    PW_DEBUG(Media, "animation: its first frame could not be built");
    // Clearing the flag makes later draws skip this frame instead of retrying the build.
    p.frameHasImage = false;
    return false;
}

}  // namespace

QMCPicsPlayer* OpenPICS(const char* name, HWND window, HPALETTE palette, int* status, bool preload, bool resource,
                        std::int32_t originX, std::int32_t originY) {
    // Resource names skip the extension check; any other name must end in .ani.
    if (name == nullptr || (!resource && !HasAniExtension(name))) {
        PW_DEBUG(Media, "animation: %s is not an .ani file", name ? name : "(none)");
        if (status) *status = kPicsNotAni;
        return nullptr;
    }
    // Kind 1 is a resource; otherwise kind 2 when a resource library is open, else 0.
    std::int32_t kind = 0;
    if (resource) {
        kind = 1;
    } else if (QMCLibrary* library = QMCLibrary::GetResourceFile(); library != nullptr && library->IsOpen() != 0) {
        kind = 2;
    }
    auto pics = std::make_unique<QMCPicsSource>(kind, name);
    if (pics->IsOpen() == 0) {
        PW_DEBUG(Media, "animation: %s could not be opened", name);
        if (status) *status = kAniCannotOpen;
        return nullptr;
    }
    // The source reads through pics, which moves into the player only on success; picsSource is
    // declared before source, so source is destroyed first.
    auto source = std::make_unique<QMCAniPicsSource>(pics.get());
    QMCPicsPlayer* player = OpenPICSFrom(std::move(source), window, palette, status, preload, originX, originY);
    if (player != nullptr) player->picsSource = std::move(pics);
    return player;
}

QMCPicsPlayer* OpenPICSFrom(std::unique_ptr<QMCAniSource> source, HWND window, HPALETTE palette, int* status,
                            bool preload, std::int32_t originX, std::int32_t originY) {
    // The status pointer is optional: without one, results go to a local.
    int dummy = 0;
    int& result = status != nullptr ? *status : dummy;
    QMCAniHeader header;
    // Each step stores its status in result, so a failing step leaves its own code; the unique_ptr
    // deletes a half-built player on every early return.
    if ((result = ReadAniHeader(*source, header)) != kAniOk) return nullptr;
    auto p = std::make_unique<QMCPicsPlayer>();
    p->source = std::move(source);
    p->frameCount = header.frameCount;
    p->window = window;
    p->palette = palette;
    p->frameImage = std::make_unique<QMCSavedArea>(window, palette);
    p->preloaded = preload;
    if ((result = ReadAniSetup(*p->source, p->soundSetup)) != kAniOk) return nullptr;
    if (!FormatPlayable(p->soundSetup)) {
        PW_DEBUG(Media, "animation: the wave device refuses its sound format");
        result = kPicsFormatRefused;
        return nullptr;
    }
    const std::uint32_t preroll = header.PrerollCount();
    // One buffer per pre-roll chunk plus two: 3 pre-roll chunks give a queue of 5.
    p->soundQueue = std::make_unique<QMCWaveQueue>(static_cast<int>(preroll) + 2);
    // A pre-roll chunk is its header and its sound: only the sound byte
    // count is used, whatever else the header holds.
    std::uint32_t lastPrerollSound = 0;
    for (std::uint32_t i = 0; i < preroll; ++i) {
        std::uint32_t soundBytes = 0;
        if ((result = ReadAniPrerollHeader(*p->source, soundBytes)) != kAniOk) return nullptr;
        // Any non-zero Load result counts as refusal and ends the open with kAniReadError.
        if (soundBytes != 0 && p->soundQueue->Load(*p->source, soundBytes) != 0) {
            PW_DEBUG(Media, "animation: pre-roll chunk %u refused by the wave queue", i);
            result = kAniReadError;
            return nullptr;
        }
        lastPrerollSound = soundBytes;
    }
    // Without a DC, displayDepth keeps its default of 8.
    if (HDC dc = GetDC(window)) {
        p->displayDepth = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(window, dc);
    }
    if (preload) {
        // Preloading reads the first chunk now with no canvas; first = true keeps its bytes raw
        // until DrawFrame builds them.
        if ((result = ReadFrame(p.get(), nullptr, true, originX, originY)) != kAniOk) return nullptr;
        p->framesRead = 1;
    }
    // Example: an 18-byte setup, 3 pre-roll chunks and a last pre-roll sound of 2205 bytes give 18
    // + 14 + 4 * 2205 = 8852.
    p->sizeEstimate = static_cast<std::uint32_t>(p->soundSetup.size()) + 14 + (preroll + 1) * lastPrerollSound;
    result = kAniOk;
    return p.release();
}

int ReadFrame(QMCPicsPlayer* p, QMCCanvas* canvas, bool first, std::int32_t originX, std::int32_t originY) {
    if (p == nullptr) return kPicsNullPlayer;
    QMCAniChunkHeader chunk;
    if (const int s = ReadAniChunkHeader(*p->source, chunk); s != kAniOk) return s;
    // The chunk's sound is queued before its picture is read, so a queue refusal leaves the
    // picture unread.
    if (const int s = QueueChunkSound(*p, chunk); s != 0) return s;
    if (chunk.imageSize == 0) {
        // The previous picture stays.
        p->frameHasImage = false;
        return kAniOk;
    }
    QMCFrameHeader frame;
    frame.left = chunk.left, frame.top = chunk.top, frame.right = chunk.right, frame.bottom = chunk.bottom;
    frame.dataSize = chunk.storedSize;
    // Stored size in dataSize and decoded size in dataFlag, as the builder's decoder expects.
    frame.dataFlag = chunk.imageSize;
    PicsFrameBuilder builder(*p, canvas);
    // The first frame is kept as read and built when drawn; the others are
    // built at once.
    if (first)
        p->frameImage->ReadFrameData(builder, frame, originX, originY);
    else
        p->frameImage->ReadFrame(builder, frame, originX, originY, p->transparent ? 1 : 0);
    p->frameHasImage = p->frameImage->GetFramePresent() != 0;
    // A failed first frame reports kAniReadError, any later one kAniBadChunk.
    if (!p->frameHasImage) return first ? kAniReadError : kAniBadChunk;
    return kAniOk;
}

int PlayPICS(QMCPicsPlayer* p, QMCCanvas* canvas, QMCPanel* painter, std::int16_t, bool transparent, bool noPainter,
             std::int32_t originX, std::int32_t originY) {
    if (p == nullptr) return kPicsNullPlayer;
    p->transparent = transparent;
    // noPainter drops the painter, so transparent frames copy from the canvas instead.
    p->backgroundPainter = noPainter ? nullptr : painter;
    // Without a preload, the first chunk is read now and kept raw.
    if (p->framesRead == 0 && !p->preloaded) {
        if (ReadFrame(p, canvas, true, originX, originY) != kAniOk) return kPicsNullPlayer;
        p->firstFramePending = true;
        p->framesRead = 1;
    }
    const bool drawn = DrawFrame(*p, canvas);
    // Cleared whether or not the draw succeeded.
    p->firstFramePending = false;
    if (!drawn) return kPicsNullPlayer;
    p->framesShown += 1;
    int status = p->soundQueue->Start(p->window, p->soundSetup);
    // On Yes the status becomes 0 and play goes on silently; on No, AskContinueWithoutSound has
    // set state 0 and 13 is returned.
    if (status == kPicsFormatRefused && AskContinueWithoutSound(p)) {
        // Without its sound nothing paces the frames: the first one stays.
        PW_DEBUG(Media, "animation: the wave device refused its sound; it goes on silently");
        status = 0;
    }
    if (status == 0) {
        p->state = kPicsPlaying;
        // The next chunk is read at once so that its sound is queued behind the first.
        if (static_cast<std::uint32_t>(p->framesRead) < p->frameCount) {
            status = ReadFrame(p, canvas, false, originX, originY);
            p->framesRead += 1;
        }
    }
    return status;
}

bool AskContinueWithoutSound(QMCPicsPlayer* p) {
    if (p == nullptr) return false;
    QMCString caption;
    caption.LoadString(kMsgTitleName);
    const int answer = MessageBoxA(p->window,
                                   "A Fault has occurred.\nCannot play animation sounds.\nYou can continue without "
                                   "sound or quit.\n\nContinue silently?",
                                   caption.CStr(), MB_YESNO | MB_ICONQUESTION);
    // Yes leaves state alone; PlayPICS sets playing afterwards.
    if (answer == IDYES) return true;
    p->state = 0;
    return false;
}

int StepPICS(QMCPicsPlayer* p, QMCCanvas* canvas, std::int32_t originX, std::int32_t originY) {
    if (p == nullptr) return kPicsNullPlayer;
    // Paused, stopped or ended players return 0 without drawing.
    if (p->state != kPicsPlaying) return 0;
    // Draws the frame the previous call read; the guard keeps framesShown from passing frameCount.
    if (static_cast<std::uint32_t>(p->framesShown) < p->frameCount) {
        DrawFrame(*p, canvas);
        p->framesShown += 1;
    }
    const bool framesLeft = static_cast<std::uint32_t>(p->framesRead) < p->frameCount;
    // Example: with frameCount 10 and framesRead 10, no more chunks are read, but Play keeps being
    // called until the sound finishes; then StopPICS marks the end.
    if (framesLeft || p->soundQueue->IsPlaying()) {
        const int pushed = p->soundQueue->Play();
        if (framesLeft && pushed == 0) {
            const int status = ReadFrame(p, canvas, false, originX, originY);
            p->framesRead += 1;
            return status;
        }
        return pushed;
    }
    StopPICS(p);
    return 0;
}

int StopPICS(QMCPicsPlayer* p) {
    if (p == nullptr) return kPicsNullPlayer;
    if (p->state != kPicsPlaying) return kPicsWrongState;
    const bool stopped = p->soundQueue->Stop();
    // Paused only while chunks remain unread, else at end; ResumePICS accepts only the former.
    p->state = static_cast<std::uint32_t>(p->framesRead) < p->frameCount ? kPicsPaused : kPicsAtEnd;
    return stopped ? 0 : 1;
}

int ResumePICS(QMCPicsPlayer* p) {
    if (p == nullptr) return kPicsNullPlayer;
    if (p->state != kPicsPaused) return kPicsWrongState;
    // When the sound will not restart, the player stays paused and 1 is returned.
    if (p->soundQueue->Start(p->window, p->soundSetup) != 0) return kPicsNullPlayer;
    p->state = kPicsPlaying;
    return 0;
}

int SeekPICS(QMCPicsPlayer* p, QMCCanvas* canvas, std::int32_t frameNumber, std::uint32_t byteOffset) {
    if (p == nullptr || !p->source->Seek(byteOffset)) return 0;
    // Counters are set one below frameNumber, then the chunk at the offset is read: frame 5 leaves
    // framesShown 4 and framesRead 5. The offset must be where that frame's chunk starts.
    p->framesRead = p->framesShown = frameNumber - 1;
    if (static_cast<std::uint32_t>(p->framesRead) < p->frameCount) {
        if (ReadFrame(p, canvas, false, 0, 0) != kAniOk) return 0;
        p->framesRead += 1;
    }
    return 1;
}

int ClosePICS(QMCPicsPlayer* p) {
    if (p == nullptr) return 0;
    // The sound is stopped before the record and its members are deleted.
    if (p->soundQueue) p->soundQueue->Stop();
    delete p;
    return 0;
}

std::int32_t GetPICSState(const QMCPicsPlayer* p) { return p != nullptr ? p->state : 0; }
std::int32_t GetPICSFramesShown(const QMCPicsPlayer* p) { return p != nullptr ? p->framesShown : 0; }

int GetPICSFrameCount(const QMCPicsPlayer* p, std::uint32_t* count) {
    if (count) *count = p != nullptr ? p->frameCount : 0;
    // 0 for a player, 1 for null, with count set to 0.
    return p != nullptr ? 0 : 1;
}

bool IsPICSBuffer(const QMCPicsPlayer* p, const WAVEHDR* header) {
    return p != nullptr && p->soundQueue && p->soundQueue->Owns(header);
}
