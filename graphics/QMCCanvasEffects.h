// Canvas transition effects: QMCCanvas::PlayEffect reveals a source canvas
// on a destination canvas with one of eighteen effects, and the pieces the
// panel transition player shares with it: the step rule, the dissolve's
// register and its pass over two pixel buffers, and a frame observer.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "platform/win_types.h"

class QMCCanvas;
class QMCOffscreenCanvas;

// Band size across `size` pixels for a full span of `span`:
// size / ((n * span) / size), at least 1. An empty size gives 1; a size too
// large for the quotient moves in one step (the whole size).
std::int32_t BandStep(std::int32_t size, std::int32_t n, std::int32_t span);

// Band size: vertical height / ((n * 480) / height), horizontal
// width / ((n * 640) / width); below 2 gives 1. An empty clip, or a size too
// large for the quotient, moves in one step (the whole size, at least 1).
std::int32_t EffectStep(std::int32_t width, std::int32_t height, std::int32_t n, QMCFlag vertical);

// Position of the highest set bit (0 for 0).
std::int32_t BitLength(std::uint32_t value);
// The feedback mask of a right-shifting Galois register of `bits` bits whose
// sequence runs through every value 1 .. 2^bits - 1 before it comes back to
// 1; 0 for fewer than 2 or more than 31 bits.
std::uint32_t DissolveMask(std::int32_t bits);

// The dissolve between two pixel buffers of `size` bytes (same layout):
// `pass` is called after each pass of about a tenth of the pixels (passes
// copy in the register's order; the first pass also copies byte 0). Every
// byte 0 .. size - 1 is copied exactly once. Answers the number of passes;
// 0 when there was nothing to do (no mask, no buffers or size 0).
using QMCDissolvePass = void (*)(void* context);
std::int32_t DissolveBuffers(const plat::BYTE* source, plat::BYTE* destination, std::uint32_t size,
                             QMCDissolvePass pass, void* context);

// The same with the register at least `bits` wide (the panel player sizes
// it from the rectangle); 0 picks the smallest that reaches every byte.
std::int32_t DissolveBuffersWithBits(const plat::BYTE* source, plat::BYTE* destination, std::uint32_t size,
                                     std::int32_t bits, QMCDissolvePass pass, void* context);

// The dissolve of a canvas rectangle: a work canvas of the clip's size takes
// the destination's picture, the source rectangle dissolves into it pass by
// pass, and after each pass `afterPass` runs and the work canvas is copied
// to the clip. `workOut` (when given) holds the work canvas from the moment
// it is made until the dissolve ends.
// The main frame is busy meanwhile. 0 when nothing could be done.
QMCFlag DissolveCanvases(QMCCanvas& destination, const QMCRect& clip, QMCCanvas* source, const QMCRect& sourceRect,
                         std::int32_t bits, QMCCanvas** workOut, void (*afterPass)(void*), void* context);

// Called with the destination canvas after each frame an effect shows (the
// panel player's too); tests record the frames with it.
using QMCEffectFrameObserver = void (*)(QMCCanvas* destination, void* context);
void SetEffectFrameObserver(QMCEffectFrameObserver observer, void* context);
void NotifyEffectFrame(QMCCanvas* destination);
// The same for the effects drawn between two device contexts.
using QMCEffectDcFrameObserver = void (*)(plat::HDC destination, void* context);
void SetEffectDcFrameObserver(QMCEffectDcFrameObserver observer, void* context);
void NotifyEffectDcFrame(plat::HDC destination);

// What the zoom, wipe, push and closing effects draw on: a destination and
// a source, between two canvases or between two device contexts.
class QMCEffectSurface {
public:
    virtual ~QMCEffectSurface() = default;
    // Copies the source's rectangle `from` to `to` of the destination.
    virtual void Copy(const QMCRect& from, const QMCRect& to) = 0;
    // Moves the destination's pixels inside the rectangle by (dx, dy).
    virtual void Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect) = 0;
    virtual void FillWhite(const QMCRect& rect) = 0;
    // One frame is drawn.
    virtual void Frame() = 0;
};

// Between canvases, with QMCCanvas::Blit, Scroll and FillRectangle.
class QMCCanvasEffectSurface final : public QMCEffectSurface {
public:
    QMCCanvasEffectSurface(QMCCanvas& destination, QMCCanvas* source) : m_Destination(destination), m_Source(source) {}
    void Copy(const QMCRect& from, const QMCRect& to) override;
    void Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect) override;
    void FillWhite(const QMCRect& rect) override;
    void Frame() override;

private:
    QMCCanvas& m_Destination;
    QMCCanvas* m_Source;
};

// Between device contexts, with BitBlt (SRCCOPY), ScrollDC and the white
// stock brush. The source is read `sourceOffset` away from the rectangle
// asked for.
class QMCDcEffectSurface final : public QMCEffectSurface {
public:
    QMCDcEffectSurface(plat::HDC destination, plat::HDC source, QMCPoint sourceOffset = QMCPoint(0, 0))
        : m_Destination(destination), m_Source(source), m_Offset(sourceOffset) {}
    void Copy(const QMCRect& from, const QMCRect& to) override;
    void Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect) override;
    void FillWhite(const QMCRect& rect) override;
    void Frame() override;

private:
    plat::HDC m_Destination;
    plat::HDC m_Source;
    QMCPoint m_Offset;
};

// Takes and dispatches the waiting wave-out-done messages (957) only: all of
// them, or one when `one` is set.
void PumpWaveDone(QMCFlag one);

// The pieces of the effects, for the panel player too. The source is read
// at the same logical rectangle as the destination.
// Zoom from the centre in 11 frames, sleeping after each.
void EffectZoom(QMCEffectSurface& surface, const QMCRect& clip, plat::DWORD sleepMs);
// Bands of `step` revealed from one edge: direction 0 up (from the bottom),
// 1 down, 2 left (from the right), 3 right; sleep after each copy, wait
// after each move.
void EffectWipe(QMCEffectSurface& surface, const QMCRect& clip, std::int32_t direction, std::int32_t step,
                plat::DWORD sleepMs, plat::DWORD waitMs);
// Pushes: the destination scrolls by the step and the uncovered strip shows
// the next part of the source (direction 0 up, 1 down, 2 left, 3 right);
// with a speed the step grows with the time gone by. Sleep after each
// frame, wait after each step.
void EffectPush(QMCEffectSurface& surface, const QMCRect& clip, std::int32_t direction, std::int32_t fixedStep,
                std::int32_t speed, plat::DWORD sleepMs, plat::DWORD waitMs);
// Closing to white in 24 frames (1 ms waits).
void EffectClosingToWhite(QMCEffectSurface& surface, const QMCRect& clip);
// The same between two canvases.
inline void EffectZoom(QMCCanvas& destination, const QMCRect& clip, QMCCanvas* source, plat::DWORD sleepMs) {
    QMCCanvasEffectSurface surface(destination, source);
    EffectZoom(surface, clip, sleepMs);
}
inline void EffectWipe(QMCCanvas& destination, const QMCRect& clip, QMCCanvas* source, std::int32_t direction,
                       std::int32_t step, plat::DWORD sleepMs, plat::DWORD waitMs) {
    QMCCanvasEffectSurface surface(destination, source);
    EffectWipe(surface, clip, direction, step, sleepMs, waitMs);
}
inline void EffectClosingToWhite(QMCCanvas& destination, const QMCRect& clip) {
    QMCCanvasEffectSurface surface(destination, nullptr);
    EffectClosingToWhite(surface, clip);
}
// Fade of palette entries 10 .. 245 to the colour and back, the source
// copied at the turn; only on a palette device.
void EffectPaletteFade(QMCCanvas& destination, const QMCRect& clip, QMCCanvas* source, plat::COLORREF target);
// The step of a timed effect: (ms since `last` x size) / speed; `last`
// restarts whenever the step is not 0.
std::int32_t EffectTimedStep(plat::DWORD& last, std::int32_t size, std::int32_t speed);

// PlayEffect of QMCCanvas: the clip rectangle is `rect` intersected with the
// destination's bounds; ids 1 .. 18 run their effect, any other runs none;
// after an effect the application palette is remembered and realized again
// on the destination, and in every case the clip rectangle is then copied
// from the source.
void PlayCanvasEffect(QMCCanvas& destination, const QMCRect& rect, QMCCanvas* source, std::int32_t id,
                      std::int32_t speed, QMCFlag flag);
