#include "media/QMCPicsPlayer.h"

#include <cstring>
#include <strings.h>

#include "core/QMCLibrary.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "platform/waveout.h"
#include "stage/QMCPanel.h"

using namespace plat;

namespace {

bool Encloses(const QMCRect& outer, const QMCRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool HasAniExtension(const char* name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".ani") == 0;
}

WAVEFORMATEX SetupFormat(const QMCPicsPlayer& p) {
    WAVEFORMATEX f;
    std::memcpy(&f, p.soundSetup.data(), std::min(sizeof f, p.soundSetup.size()));
    return f;
}

bool FormatPlayable(const std::vector<std::uint8_t>& setup) {
    std::vector<std::uint8_t> whole(setup);
    if (whole.size() < sizeof(WAVEFORMATEX)) whole.resize(sizeof(WAVEFORMATEX), 0);
    return waveOutOpen(nullptr, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(whole.data()), 0, 0,
                       WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

// The sound of one chunk into the queue; a chunk without sound gets silence
// as long as the last chunk that had some (a tenth of a second before any),
// so that its frame is still paced by a finished buffer.
int QueueChunkSound(QMCPicsPlayer& p, const QMCAniChunkHeader& chunk) {
    if (chunk.soundBytes != 0) {
        p.chunkSoundBytes = chunk.soundBytes;
        return p.soundQueue->Load(*p.source, chunk.soundBytes);
    }
    const WAVEFORMATEX f = SetupFormat(p);
    std::uint32_t bytes = p.chunkSoundBytes;
    if (bytes == 0) {
        const std::uint32_t align = f.nBlockAlign != 0 ? f.nBlockAlign : 1;
        bytes = (f.nAvgBytesPerSec / 10 + align - 1) / align * align;
        if (bytes == 0) bytes = align;
    }
    return p.soundQueue->LoadSilence(bytes, f);
}

// Builds the frame's bitmap from its stored rows: opaque frames as they are,
// transparent ones over what lies under them.
void DecodeFrame(QMCPicsPlayer& p, QMCCanvas* canvas) {
    QMCPicsFrameImage& f = p.frame;
    const std::int32_t w = f.rect.Width();
    const std::int32_t h = f.rect.Height();
    // Kept while the animation plays: through a DC of its own, so that the
    // pool's few DCs stay free for the pages' drawing.
    auto bitmap = std::make_unique<QMCOffscreenCanvas>(w, h, 1, QMCOffscreenCanvas::OwnDC{});
    std::uint8_t* bits = bitmap->GetBitmap().GetBits();
    if (bits == nullptr) {
        PW_DEBUG(Media, "animation: no bitmap of %d x %d for a frame", w, h);
        f.raw.clear();
        return;
    }
    const std::int32_t stride = DibStride(w, 8);
    if (p.transparent) {
        const QMCRect local(0, 0, w, h);
        if (p.background != nullptr && Encloses(p.backgroundRect, f.rect)) {
            QMCRect under = f.rect;
            under.Offset(-p.backgroundRect.left, -p.backgroundRect.top);
            bitmap->Blit(p.background.get(), &under, &local, 0);
        } else if (canvas != nullptr) {
            bitmap->Blit(canvas, &f.rect, &local, 0);
        }
    }
    ComposeAniFrame(f.raw.data(), w, h, (w + 1) & ~1, bits, stride, p.transparent,
                    static_cast<std::uint8_t>(gfx::TransparentColour()));
    f.raw.clear();
    f.bitmap = std::move(bitmap);
}

// Shows the current frame at its place (decoding a kept first frame).
void DrawFrame(QMCPicsPlayer& p, QMCCanvas* canvas) {
    QMCPicsFrameImage& f = p.frame;
    if (!f.hasImage || canvas == nullptr) return;
    if (!f.raw.empty()) DecodeFrame(p, canvas);
    if (f.bitmap == nullptr) return;
    const QMCRect source(0, 0, f.rect.Width(), f.rect.Height());
    canvas->Blit(f.bitmap.get(), &source, &f.rect, 0);
}

// Keeps what the canvas shows before the animation starts (repainted by
// the painter first, so that a previous play leaves nothing behind):
// transparent frames are composed over it wherever they move.
void TakeBackground(QMCPicsPlayer& p, QMCCanvas* canvas) {
    p.background.reset();
    if (!p.transparent || canvas == nullptr) return;
    if (p.backgroundPainter != nullptr) p.backgroundPainter->Draw(canvas, nullptr, 1);
    p.backgroundRect = canvas->GetRect();
    auto under = std::make_unique<QMCOffscreenCanvas>(p.backgroundRect.Width(), p.backgroundRect.Height(), 1,
                                                      QMCOffscreenCanvas::OwnDC{});
    const QMCRect local(0, 0, p.backgroundRect.Width(), p.backgroundRect.Height());
    under->Blit(canvas, &p.backgroundRect, &local, 0);
    p.background = std::move(under);
}

}  // namespace

QMCPicsPlayer* OpenPICS(const char* name, HWND window, HPALETTE palette, int* status, bool preload, bool resource,
                        std::int32_t originX, std::int32_t originY) {
    if (name == nullptr || (!resource && !HasAniExtension(name))) {
        PW_DEBUG(Media, "animation: %s is not an .ani file", name ? name : "(none)");
        if (status) *status = kPicsNotAni;
        return nullptr;
    }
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
    auto source = std::make_unique<QMCAniPicsSource>(pics.get());
    QMCPicsPlayer* player = OpenPICSFrom(std::move(source), window, palette, status, preload, originX, originY);
    if (player != nullptr) player->picsSource = std::move(pics);
    return player;
}

QMCPicsPlayer* OpenPICSFrom(std::unique_ptr<QMCAniSource> source, HWND window, HPALETTE palette, int* status,
                            bool preload, std::int32_t originX, std::int32_t originY) {
    int dummy = 0;
    int& result = status != nullptr ? *status : dummy;
    QMCAniHeader header;
    if ((result = ReadAniHeader(*source, header)) != kAniOk) return nullptr;
    auto p = std::make_unique<QMCPicsPlayer>();
    p->source = std::move(source);
    p->frameCount = header.frameCount;
    p->window = window;
    p->palette = palette;
    p->preloaded = preload;
    if ((result = ReadAniSetup(*p->source, p->soundSetup)) != kAniOk) return nullptr;
    if (!FormatPlayable(p->soundSetup)) {
        PW_DEBUG(Media, "animation: the wave device refuses its sound format");
        result = kPicsFormatRefused;
        return nullptr;
    }
    const std::uint32_t preroll = header.PrerollCount();
    p->soundQueue = std::make_unique<QMCWaveQueue>(static_cast<int>(preroll) + 2);
    QMCAniChunkHeader chunk;
    for (std::uint32_t i = 0; i < preroll; ++i) {
        if ((result = ReadAniChunkHeader(*p->source, chunk)) != kAniOk) return nullptr;
        // A pre-roll chunk carries sound only.
        if (chunk.imageSize != 0) {
            PW_DEBUG(Media, "animation: a pre-roll chunk holds a picture");
            result = kAniBadChunk;
            return nullptr;
        }
        if (chunk.soundBytes != 0 && p->soundQueue->Load(*p->source, chunk.soundBytes) != 0) {
            result = kAniReadError;
            return nullptr;
        }
        if (chunk.soundBytes != 0) p->chunkSoundBytes = chunk.soundBytes;
    }
    if (HDC dc = GetDC(window)) {
        p->displayDepth = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(window, dc);
    }
    if (preload) {
        if ((result = ReadFrame(p.get(), nullptr, true, originX, originY)) != kAniOk) return nullptr;
        p->framesRead = 1;
    }
    p->sizeEstimate = static_cast<std::uint32_t>(p->soundSetup.size()) + 14 + (preroll + 1) * p->chunkSoundBytes;
    result = kAniOk;
    return p.release();
}

int ReadFrame(QMCPicsPlayer* p, QMCCanvas* canvas, bool first, std::int32_t originX, std::int32_t originY) {
    if (p == nullptr) return kPicsNullPlayer;
    QMCAniChunkHeader chunk;
    if (const int s = ReadAniChunkHeader(*p->source, chunk); s != kAniOk) return s;
    if (const int s = QueueChunkSound(*p, chunk); s != 0) return s;
    if (chunk.imageSize == 0) {
        // The previous picture stays.
        p->frame.hasImage = false;
        return kAniOk;
    }
    QMCPicsFrameImage& f = p->frame;
    f.bitmap.reset();
    if (!ReadAniImage(*p->source, chunk, f.raw)) return kAniReadError;
    f.rect = QMCRect(chunk.left + originX, chunk.top + originY, chunk.right + originX, chunk.bottom + originY);
    f.hasImage = true;
    // The first frame is decoded when drawn; the others at once.
    if (!first) DecodeFrame(*p, canvas);
    return kAniOk;
}

int PlayPICS(QMCPicsPlayer* p, QMCCanvas* canvas, QMCPanel* painter, std::int16_t, bool transparent, bool noPainter,
             std::int32_t originX, std::int32_t originY) {
    if (p == nullptr) return kPicsNullPlayer;
    p->transparent = transparent;
    p->backgroundPainter = noPainter ? nullptr : painter;
    if (p->framesRead == 0 && !p->preloaded) {
        if (ReadFrame(p, canvas, true, originX, originY) != kAniOk) return kPicsNullPlayer;
        p->firstFramePending = true;
        p->framesRead = 1;
    }
    if (p->firstFramePending) {
        TakeBackground(*p, canvas);
        p->firstFramePending = false;
    }
    DrawFrame(*p, canvas);
    p->framesShown += 1;
    int status = p->soundQueue->Start(p->window, p->soundSetup);
    if (status == 0) {
        p->state = kPicsPlaying;
        if (static_cast<std::uint32_t>(p->framesRead) < p->frameCount) {
            status = ReadFrame(p, canvas, false, originX, originY);
            p->framesRead += 1;
        }
    }
    return status;
}

int StepPICS(QMCPicsPlayer* p, QMCCanvas* canvas, std::int32_t originX, std::int32_t originY) {
    if (p == nullptr) return kPicsNullPlayer;
    if (p->state != kPicsPlaying) return 0;
    if (static_cast<std::uint32_t>(p->framesShown) < p->frameCount) {
        DrawFrame(*p, canvas);
        p->framesShown += 1;
    }
    const bool framesLeft = static_cast<std::uint32_t>(p->framesRead) < p->frameCount;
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
    p->state = static_cast<std::uint32_t>(p->framesRead) < p->frameCount ? kPicsPaused : kPicsAtEnd;
    return stopped ? 0 : 1;
}

int ResumePICS(QMCPicsPlayer* p) {
    if (p == nullptr) return kPicsNullPlayer;
    if (p->state != kPicsPaused) return kPicsWrongState;
    if (p->soundQueue->Start(p->window, p->soundSetup) != 0) return kPicsNullPlayer;
    p->state = kPicsPlaying;
    return 0;
}

int SeekPICS(QMCPicsPlayer* p, QMCCanvas* canvas, std::int32_t frameNumber, std::uint32_t byteOffset) {
    if (p == nullptr || !p->source->Seek(byteOffset)) return 0;
    p->framesRead = p->framesShown = frameNumber - 1;
    if (static_cast<std::uint32_t>(p->framesRead) < p->frameCount) {
        if (ReadFrame(p, canvas, false, 0, 0) != kAniOk) return 0;
        p->framesRead += 1;
    }
    return 1;
}

int ClosePICS(QMCPicsPlayer* p) {
    if (p == nullptr) return 0;
    if (p->soundQueue) p->soundQueue->Stop();
    delete p;
    return 0;
}

std::int32_t GetPICSState(const QMCPicsPlayer* p) { return p != nullptr ? p->state : 0; }
std::int32_t GetPICSFramesShown(const QMCPicsPlayer* p) { return p != nullptr ? p->framesShown : 0; }

int GetPICSFrameCount(const QMCPicsPlayer* p, std::uint32_t* count) {
    if (count) *count = p != nullptr ? p->frameCount : 0;
    return p != nullptr ? 0 : 1;
}

bool IsPICSBuffer(const QMCPicsPlayer* p, const WAVEHDR* header) {
    return p != nullptr && p->soundQueue && p->soundQueue->Owns(header);
}
