// Canvas-level transition effects and the dissolve shared with the panel
// transition player.
#include "graphics/QMCCanvasEffects.h"

#include <algorithm>
#include <vector>

#include "app/QMCMainFrame.h"
#include "core/QMCFileHelpers.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCPalette.h"
#include "graphics/QMCRunLength.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace plat;

namespace {

// One observer for canvas frames and its context; each Set call replaces the previous pair, and a
// null observer means frames go unreported.
QMCEffectFrameObserver g_FrameObserver = nullptr;
void* g_FrameContext = nullptr;
// The device-context observer is kept apart from the canvas one, so the two kinds of surface can
// be watched independently.
QMCEffectDcFrameObserver g_DcFrameObserver = nullptr;
void* g_DcFrameContext = nullptr;

// The message id that PumpWaveDone passes as both the lower and upper filter bound, so no other
// queued message is removed while an effect runs.
constexpr UINT kWaveOutDone = 957;

// Lower terms of a primitive polynomial per register width; the register's
// feedback mask is the entry moved up against the width's top bit.
constexpr std::uint8_t kDissolveTaps[32] = {0,    0,    3, 3, 3,    5,    3,    3,    0x17, 0x11, 9,
                                            5,    0x65, 0x1B, 0x35, 3, 0x2D, 9, 0x81, 0x39, 9,    5,
                                            3,    0x21, 0x1B, 9,    0x71, 0x39, 9, 5,    0x65, 9};

}  // namespace

// Example: size 480, n 64, span 480 gives divisor 64 and step 7. Size 100, n 64, span 640 gives
// divisor 409, so step is 0 and is raised to 1. A size above n * span makes the divisor 0, so the
// whole size goes in one step.
std::int32_t BandStep(std::int32_t size, std::int32_t n, std::int32_t span) {
    if (size <= 0) return 1;
    const std::int32_t divisor = (n * span) / size;
    if (divisor <= 0) return size;
    const std::int32_t step = size / divisor;
    return step < 1 ? 1 : step;
}

std::int32_t EffectStep(std::int32_t width, std::int32_t height, std::int32_t n, QMCFlag vertical) {
    return BandStep(vertical ? height : width, n, vertical ? 480 : 640);
}

// Counts the shifts until the value is empty. For example, 5 (binary 101) gives 3 and 1 gives 1.
std::int32_t BitLength(std::uint32_t value) {
    std::int32_t n = 0;
    while (value != 0) {
        ++n;
        value >>= 1;
    }
    return n;
}

// Fault mended: the table's taps were first moved up against bit 27 and then
// shifted once more per bit, so a small rectangle's register ran far wider
// than its pixels: a 20x5 rectangle took up to 2.1e9 steps to come back to
// 1, a hang. The taps are moved up against the width's own top bit, so that
// the register's period is 2^bits - 1.
std::uint32_t DissolveMask(std::int32_t bits) {
    // Widths outside 2 .. 31 have no usable table entry, so they give 0 and callers stop.
    if (bits < 2 || bits > 31) return 0;
    const std::uint32_t taps = kDissolveTaps[bits];
    if (taps == 0) return 0;
    // Shifts the taps so that their highest bit lands on bit bits-1. For example, taps whose
    // BitLength is 3 at a width of 8 move up by 5.
    return taps << (bits - BitLength(taps));
}

std::int32_t DissolveBuffersWithBits(const BYTE* source, BYTE* destination, std::uint32_t size, std::int32_t bits,
                                     QMCDissolvePass pass, void* context) {
    // Null buffers or an empty size answer 0 passes, and no byte is touched.
    if (source == nullptr || destination == nullptr || size == 0) return 0;
    // The register must reach every offset below the size.
    bits = std::max({bits, BitLength(size - 1), std::int32_t{2}});
    const std::uint32_t mask = DissolveMask(bits);
    if (mask == 0) return 0;
    // A pass handles about a tenth of the bytes, for example 100 of 1000; tiny buffers still move
    // at least one byte per pass.
    const std::int32_t chunk = std::max<std::int32_t>(1, static_cast<std::int32_t>(size / 10));
    // The register never yields 0: that byte goes with the first pass.
    destination[0] = source[0];
    std::uint32_t state = 1;
    std::int32_t passes = 0;
    do {
        // Offset 0 was already copied, so the register covers 1 .. size-1. The returned state
        // resumes the next pass, and a one-byte buffer finishes at once with state 1.
        if (size > 1) state = DissolveStep(source, destination, size - 1, state, mask, chunk, 0);
        else state = 1;
        ++passes;
        if (pass != nullptr) pass(context);
    } while (state != 1 && state != 0);
    return passes;
}

std::int32_t DissolveBuffers(const BYTE* source, BYTE* destination, std::uint32_t size, QMCDissolvePass pass,
                             void* context) {
    // Width 0 lets DissolveBuffersWithBits pick the smallest register that reaches every byte.
    return DissolveBuffersWithBits(source, destination, size, 0, pass, context);
}

void SetEffectFrameObserver(QMCEffectFrameObserver observer, void* context) {
    g_FrameObserver = observer;
    g_FrameContext = context;
}

void NotifyEffectFrame(QMCCanvas* destination) {
    if (g_FrameObserver != nullptr) g_FrameObserver(destination, g_FrameContext);
}

void SetEffectDcFrameObserver(QMCEffectDcFrameObserver observer, void* context) {
    g_DcFrameObserver = observer;
    g_DcFrameContext = context;
}

void NotifyEffectDcFrame(HDC destination) {
    if (g_DcFrameObserver != nullptr) g_DcFrameObserver(destination, g_DcFrameContext);
}

// Transparency is off, so every pixel of the band is copied, and Blit clips both rectangles.
void QMCCanvasEffectSurface::Copy(const QMCRect& from, const QMCRect& to) { m_Destination.Blit(m_Source, &from, &to, 0); }

void QMCCanvasEffectSurface::Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect) {
    // No updated-rectangle output is wanted; the effect redraws the uncovered strip itself.
    m_Destination.Scroll(dx, dy, rect, nullptr);
}

void QMCCanvasEffectSurface::FillWhite(const QMCRect& rect) {
    // The whole band with the white stock brush on the canvas's DC (a
    // shape fill would leave its last row and column, and a band of one).
    HDC dc = m_Destination.GetDC();
    // An empty canvas without a DC has nothing to fill.
    if (dc == nullptr) return;
    // BeginDraw puts the port's clip on the DC, so the fill cannot spill outside the port. EndDraw
    // must follow on every path after it.
    m_Destination.BeginDraw();
    // GDI's FillRect works in device pixels, so the logical band is mapped first.
    const RECT r = m_Destination.ToDevice(rect).ToRECT();
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    m_Destination.EndDraw();
}

void QMCCanvasEffectSurface::Frame() { NotifyEffectFrame(&m_Destination); }

void QMCDcEffectSurface::Copy(const QMCRect& from, const QMCRect& to) {
    // Rectangles are used as device coordinates unchanged. Only the source read is moved by the
    // offset.
    BitBlt(m_Destination, to.left, to.top, to.Width(), to.Height(), m_Source, from.left + m_Offset.x,
           from.top + m_Offset.y, SRCCOPY);
}

void QMCDcEffectSurface::Scroll(std::int32_t dx, std::int32_t dy, const QMCRect& rect) {
    const RECT r = rect.ToRECT();
    // The same rectangle serves as scroll and clip area, so pixels scrolled out of it are dropped
    // rather than drawn outside.
    ScrollDC(m_Destination, dx, dy, &r, &r, nullptr, nullptr);
}

void QMCDcEffectSurface::FillWhite(const QMCRect& rect) {
    const RECT r = rect.ToRECT();
    FillRect(m_Destination, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void QMCDcEffectSurface::Frame() { NotifyEffectDcFrame(m_Destination); }

void PumpWaveDone(QMCFlag one) {
    MSG msg{};
    // PM_REMOVE takes each matching message off the queue before it is dispatched, so the loop
    // cannot see the same message twice.
    while (PeekMessageA(&msg, nullptr, kWaveOutDone, kWaveOutDone, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (one) break;
    }
}

// The zoom from the centre: 11 frames growing by 1 .. 11 parts of 78.
void EffectZoom(QMCEffectSurface& surface, const QMCRect& clip, DWORD sleepMs) {
    // Example: width 156 gives a half of 78. The first frame (a = 1) insets by 77, and the
    // eleventh (a = 66) insets by 12. The closing copy in PlayCanvasEffect reveals that last
    // border.
    const std::int32_t w = clip.Width(), h = clip.Height();
    std::int32_t a = 0;
    for (std::int32_t i = 1; i <= 11; ++i) {
        a += i;
        const std::int32_t dx = w / 2 - ((w / 2) * a) / 78;
        const std::int32_t dy = h / 2 - ((h / 2) * a) / 78;
        QMCRect r(clip.left + dx, clip.top + dy, clip.right - dx, clip.bottom - dy);
        // Near the start the inset rectangle can be empty on a thin clip, so only the frame is
        // reported.
        if (!r.IsEmpty()) surface.Copy(r, r);
        surface.Frame();
        if (sleepMs) Sleep(sleepMs);
    }
}

// Wipes: bands of `step` rows or columns revealed from one edge.
// direction: 0 up (from the bottom), 1 down, 2 left (from the right), 3 right.
void EffectWipe(QMCEffectSurface& surface, const QMCRect& clip, std::int32_t direction, std::int32_t step,
                DWORD sleepMs, DWORD waitMs) {
    // Directions 0 and 1 move rows and 2 and 3 move columns, so total is the height or the width.
    const bool vertical = direction < 2;
    const std::int32_t total = vertical ? clip.Height() : clip.Width();
    step = std::max(1, step);
    for (std::int32_t done = 0; done < total;) {
        // The last band is cut to what remains. For example, a height of 100 in steps of 7 ends
        // with a band of 2.
        const std::int32_t s = std::min(step, total - done);
        QMCRect band = clip;
        switch (direction) {
        case 0: band.top = static_cast<std::int16_t>(clip.bottom - done - s); band.bottom = static_cast<std::int16_t>(clip.bottom - done); break;
        case 1: band.top = static_cast<std::int16_t>(clip.top + done); band.bottom = static_cast<std::int16_t>(clip.top + done + s); break;
        case 2: band.left = static_cast<std::int16_t>(clip.right - done - s); band.right = static_cast<std::int16_t>(clip.right - done); break;
        default: band.left = static_cast<std::int16_t>(clip.left + done); band.right = static_cast<std::int16_t>(clip.left + done + s); break;
        }
        surface.Copy(band, band);
        surface.Frame();
        if (sleepMs) Sleep(sleepMs);
        done += s;
        if (waitMs) WaitMilliseconds(waitMs);
    }
}

// The next step of a timed effect: (elapsed ms x size) / speed, the clock
// restarting whenever the step is not 0.
std::int32_t EffectTimedStep(DWORD& last, std::int32_t size, std::int32_t speed) {
    const DWORD now = timeGetTime();
    // Example: 50 ms elapsed, size 480 and speed 1000 give a step of 24. The 64-bit product keeps
    // a long gap from overflowing, and callers only reach this with speed above 0.
    const std::int32_t step = static_cast<std::int32_t>((static_cast<std::int64_t>(now - last) * size) / speed);
    // A zero step leaves last alone, so elapsed time keeps building up until a whole pixel is due.
    if (step != 0) last = now;
    return step;
}

void EffectPush(QMCEffectSurface& surface, const QMCRect& clip, std::int32_t direction, std::int32_t fixedStep,
                std::int32_t speed, DWORD sleepMs, DWORD waitMs) {
    const bool vertical = direction < 2;
    const std::int32_t total = vertical ? clip.Height() : clip.Width();
    // A timed push starts with one pixel and then takes whatever EffectTimedStep allows. An
    // untimed push uses the fixed step throughout.
    std::int32_t step = speed > 0 ? 1 : std::max(1, fixedStep);
    DWORD last = timeGetTime();
    for (std::int32_t done = 0; done < total;) {
        const std::int32_t s = std::min(step, total - done);
        // A timed step of 0 draws nothing this round but still waits and re-measures.
        if (s > 0) {
            QMCRect strip = clip, from = clip;
            switch (direction) {
            case 0:
                // Direction 0 example: height 100, s 10, done 0. Contents move up 10, and source
                // rows top .. top+10 fill the bottom 10 rows. After ten such steps the clip shows
                // the whole source.
                surface.Scroll(0, -s, clip);
                strip.top = static_cast<std::int16_t>(clip.bottom - s);
                from.top = static_cast<std::int16_t>(clip.top + done);
                from.bottom = static_cast<std::int16_t>(from.top + s);
                break;
            case 1:
                surface.Scroll(0, s, clip);
                strip.bottom = static_cast<std::int16_t>(clip.top + s);
                // Going down, source rows are taken from the bottom of the source upward and enter
                // at the top strip.
                from.bottom = static_cast<std::int16_t>(clip.bottom - done);
                from.top = static_cast<std::int16_t>(from.bottom - s);
                break;
            case 2:
                surface.Scroll(-s, 0, clip);
                strip.left = static_cast<std::int16_t>(clip.right - s);
                from.left = static_cast<std::int16_t>(clip.left + done);
                from.right = static_cast<std::int16_t>(from.left + s);
                break;
            default:
                surface.Scroll(s, 0, clip);
                strip.right = static_cast<std::int16_t>(clip.left + s);
                from.right = static_cast<std::int16_t>(clip.right - done);
                from.left = static_cast<std::int16_t>(from.right - s);
                break;
            }
            surface.Copy(from, strip);
            surface.Frame();
            if (sleepMs) Sleep(sleepMs);
            done += s;
        }
        if (waitMs) WaitMilliseconds(waitMs);
        // The next step is measured against the whole size, so the push lasts about the speed in
        // milliseconds.
        if (speed > 0) step = EffectTimedStep(last, total, speed);
    }
}

void EffectClosingToWhite(QMCEffectSurface& surface, const QMCRect& clip) {
    const std::int32_t w = clip.Width(), h = clip.Height();
    // The 24 decrements sum to 300, so sum ends at 0 and the last frame's bands meet in the
    // middle. With width 200 the first frame is 8 pixels wide.
    std::int32_t sum = 300;
    for (std::int32_t i = 24; i >= 1; --i) {
        sum -= i;
        const std::int32_t dx = w / 2 - ((w / 2) * sum) / 300;
        const std::int32_t dy = h / 2 - ((h / 2) * sum) / 300;
        // An inset of 0, which happens early on small clips, would make empty fills, so it is
        // skipped.
        if (dy > 0) {
            surface.FillWhite(QMCRect(clip.left, clip.top, clip.right, clip.top + dy));
            surface.FillWhite(QMCRect(clip.left, clip.bottom - dy, clip.right, clip.bottom));
        }
        if (dx > 0) {
            surface.FillWhite(QMCRect(clip.left, clip.top, clip.left + dx, clip.bottom));
            surface.FillWhite(QMCRect(clip.right - dx, clip.top, clip.right, clip.bottom));
        }
        surface.Frame();
        WaitMilliseconds(1);
    }
}

namespace {

// What each dissolve pass needs to show the work canvas: where to copy it, and whether to pump one
// wave message.
struct DissolveContext {
    QMCCanvas* dest;
    QMCOffscreenCanvas* work;
    QMCRect clip;
    QMCFlag pumpOne;
};

void DissolvePassShow(void* context) {
    auto* c = static_cast<DissolveContext*>(context);
    QMCRect whole = c->work->GetRect();
    // The whole work canvas goes to the clip each pass, so the destination shows the partly
    // dissolved picture.
    c->dest->Blit(c->work, &whole, &c->clip, 0);
    NotifyEffectFrame(c->dest);
    PumpWaveDone(1);
}

}  // namespace

QMCFlag DissolveCanvases(QMCCanvas& dest, const QMCRect& clip, QMCCanvas* source, const QMCRect& sourceRect,
                         std::int32_t bits, QMCCanvas** workOut, void (*afterPass)(void*),
                         void* context) {
    const std::int32_t w = clip.Width(), h = clip.Height();
    // An empty clip or missing source does nothing and leaves workOut untouched.
    if (w <= 0 || h <= 0 || source == nullptr) return 0;
    const std::uint32_t stride = static_cast<std::uint32_t>(DibStride(w, 8));
    // The new picture's pixels, laid out as the work canvas's; the canvas
    // that brings them goes before the work canvas is made, so the dissolve
    // needs one pool DC at a time.
    std::vector<BYTE> to(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    {
        QMCOffscreenCanvas target(w, h);
        BYTE* bits = target.HasBitmap() ? GetDibBits(target.GetBitmap(), nullptr) : nullptr;
        // Without the pool DC's bitmap there are no pixels to dissolve to; this return also
        // happens before workOut is set.
        if (bits == nullptr) return 0;
        const QMCRect whole = target.GetRect();
        target.Blit(source, &sourceRect, &whole, 0);
        std::copy(bits, bits + to.size(), to.begin());
    }
    QMCOffscreenCanvas work(w, h);
    if (!work.HasBitmap()) return 0;
    // workOut points at this local canvas. Callers may use it only during the passes, and it is
    // cleared before each return that follows.
    if (workOut) *workOut = &work;
    PumpWaveDone(1);
    const QMCRect whole = work.GetRect();
    // The work canvas starts as a copy of what the destination shows now, so the dissolve begins
    // from the current picture.
    work.Blit(&dest, &clip, &whole, 0);
    BYTE* from = GetDibBits(work.GetBitmap(), nullptr);
    if (from == nullptr) {
        if (workOut) *workOut = nullptr;
        return 0;
    }
    // The register walks every offset of the rows as laid out, stride x h:
    // walking w x h offsets of rows padded to the stride would leave the
    // last rows' pixels undissolved, a mend of that fault.
    const std::uint32_t size = static_cast<std::uint32_t>(to.size());
    struct Both {
        DissolveContext show;
        void (*after)(void*);
        void* context;
    } both{{&dest, &work, clip, 1}, afterPass, context};
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->SetBusy();
    // The lambda has no captures, so it converts to the plain pass pointer. afterPass runs before
    // each show, so its drawing on the work canvas appears in the same frame.
    DissolveBuffersWithBits(
        to.data(), from, size, bits,
        [](void* p) {
            auto* b = static_cast<Both*>(p);
            if (b->after) b->after(b->context);
            DissolvePassShow(&b->show);
        },
        &both);
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
    if (workOut) *workOut = nullptr;
    return 1;
}

void EffectPaletteFade(QMCCanvas& dest, const QMCRect& clip, QMCCanvas* source, COLORREF target) {
    HDC dc = dest.GetDC();
    // The fade animates palette entries, which only a palette device shows, so other devices skip
    // straight to the caller's final copy.
    if (dc == nullptr || (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) == 0) return;
    HPALETTE current = QMCMainFrame::GetPalette();
    // The fade palette is a new object of 236 entries starting at index 10. This function deletes
    // it at the end.
    HPALETTE fade = CreateAnimatablePalette(dc, current, 10, 236);
    if (fade == nullptr) return;
    HPALETTE old = dest.ExchangePalette(fade, 0);
    RealizePalette(dc);
    // Fades toward the target colour until FadePaletteStep reports no more change, reporting a
    // frame after each step.
    while (FadePaletteStep(fade, nullptr, target, 5, 2)) {
        NotifyEffectFrame(&dest);
        WaitMilliseconds(1);
    }
    auto* offscreen = source->IsWindow() ? nullptr : static_cast<QMCOffscreenCanvas*>(source);
    // Before the copy, an off-screen source's DIB colour table is taken from the fade palette's
    // entries 10 onward, and it is taken again after the fade back.
    if (offscreen != nullptr) SetDibColorTableFromPalette(offscreen->GetBitmap().GetHandle(), fade, 10, 236);
    dest.Blit(source, &clip, &clip, 0);
    while (FadePaletteStep(fade, current, 0, 5, 1)) {
        NotifyEffectFrame(&dest);
        WaitMilliseconds(1);
    }
    if (offscreen != nullptr) SetDibColorTableFromPalette(offscreen->GetBitmap().GetHandle(), fade, 10, 236);
    QMCMainFrame::SetPalette(current, 1);
    // The canvas always gets its old palette back, not only when that is
    // the current one: this mends a canvas left holding the fade palette
    // that is deleted below.
    dest.ExchangePalette(old, 0);
    // The palette is realized again only when the restored one is the application palette.
    if (old == current) RealizePalette(dc);
    DeleteObject(fade);
}

void PlayCanvasEffect(QMCCanvas& dest, const QMCRect& rect, QMCCanvas* source, std::int32_t id,
                      std::int32_t speed, QMCFlag /*flag*/) {
    QMCRect clip = rect;
    // The clip is cut to the destination before the source check, so a null source returns with
    // nothing drawn and no palette work.
    clip.IntersectWith(dest.GetRect());
    if (source == nullptr) return;
    // A negative speed becomes 1 (timed). A speed of 0 keeps the fixed-step versions of the push
    // and case 14.
    if (speed < 0) speed = 1;
    const std::int32_t w = clip.Width(), h = clip.Height();
    const bool empty = clip.IsEmpty();
    QMCCanvasEffectSurface surface(dest, source);
    if (!empty) {
        switch (id) {
        case 1: EffectZoom(dest, clip, source, 0); break;
        case 2: EffectWipe(dest, clip, source, 0, EffectStep(w, h, 64, 1), 0, 1); break;
        case 3: EffectWipe(dest, clip, source, 1, EffectStep(w, h, 64, 1), 0, 1); break;
        case 4: EffectWipe(dest, clip, source, 2, EffectStep(w, h, 64, 0), 0, 1); break;
        case 5: EffectWipe(dest, clip, source, 3, EffectStep(w, h, 64, 0), 0, 1); break;
        case 6: EffectPush(surface, clip, 0, EffectStep(w, h, 20, 1), speed, 0, 1); break;
        case 7: EffectPush(surface, clip, 1, EffectStep(w, h, 20, 1), speed, 0, 1); break;
        case 8: EffectPush(surface, clip, 2, EffectStep(w, h, 20, 0), speed, 0, 1); break;
        case 9: EffectPush(surface, clip, 3, EffectStep(w, h, 20, 0), speed, 0, 1); break;
        case 10:
        case 11:
            // Example: a 20x5 clip gives BitLength(21) 5 plus BitLength(6) 3, a width of 8.
            // DissolveBuffersWithBits widens it when the buffer needs more.
            DissolveCanvases(dest, clip, source, clip, BitLength(static_cast<std::uint32_t>(w + 1)) +
                                                           BitLength(static_cast<std::uint32_t>(h + 1)),
                             nullptr, nullptr, nullptr);
            break;
        case 12:
            // The closing needs no source; the zoom then opens the source out of the white.
            EffectClosingToWhite(dest, clip);
            EffectZoom(dest, clip, source, 0);
            break;
        case 13: EffectPush(surface, clip, 0, EffectStep(w, h, 16, 1), speed, 0, 1); break;
        case 14:
            if (speed > 0) {
                // The band grows with the time gone by.
                DWORD last = timeGetTime();
                std::int32_t step = 1;
                for (std::int32_t done = 0; done < h;) {
                    const std::int32_t s = std::min(step, h - done);
                    if (s > 0) {
                        QMCRect band(clip.left, clip.top + done, clip.right, clip.top + done + s);
                        dest.Blit(source, &band, &band, 0);
                        NotifyEffectFrame(&dest);
                        done += s;
                    }
                    // Each round sleeps 25 ms, so the timed step has time gone by to grow from.
                    Sleep(25);
                    step = EffectTimedStep(last, h, speed);
                }
            } else {
                EffectWipe(dest, clip, source, 1, EffectStep(w, h, 16, 1), 0, 6);
            }
            break;
        case 15: EffectPaletteFade(dest, clip, source, 0xFFFFFF); break;
        case 16: EffectPaletteFade(dest, clip, source, 0); break;
        default: break;
        }
    }
    // Every nonzero id, even one with no effect or an empty clip, puts the application palette
    // back on the destination. This undoes palette changes such as the fade's.
    if (id != 0) {
        HPALETTE current = QMCMainFrame::GetPalette();
        QMCMainFrame::SetPalette(current, 1);
        if (current != nullptr) {
            dest.SelectPalette(current, 0);
            if (dest.GetDC() != nullptr) RealizePalette(dest.GetDC());
        }
    }
    // The full copy finishes every effect, covering whatever its last frame left, such as the
    // zoom's border, and also draws the picture for ids without an effect.
    if (!empty) dest.Blit(source, &clip, &clip, 0);
}

void QMCCanvas::PlayEffect(const QMCRect& rect, QMCCanvas* source, std::int32_t id, std::int32_t speed,
                           QMCFlag flag) {
    // PlayEffect forwards to the free function unchanged, so the flag is passed along but not used
    // there.
    PlayCanvasEffect(*this, rect, source, id, speed, flag);
}
