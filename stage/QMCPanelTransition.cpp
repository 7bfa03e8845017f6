// The panel transition player: reveals the composed slate on the page
// window's canvas with the effect of a page change.
#include <algorithm>
#include <vector>

#include "app/QMCMainFrame.h"
#include "core/QMCFileHelpers.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCCanvasEffects.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPanel.h"
#include "stage/QMCTransition.h"

using namespace plat;

namespace {

constexpr DWORD kFrameSleep = 25;

std::int16_t S16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Where the part of the slate's previous picture shown at `dest` lies: the
// slate holds the two pictures at the size of the whole rectangle, of which
// `dest` may show only a part (a page larger than the window it is in).
QMCRect SlideWindow(const QMCRect& slate, const QMCRect& rect, const QMCRect& dest, std::int32_t effect) {
    QMCRect window(slate.left, slate.top, slate.left + dest.Width(), slate.top + dest.Height());
    window.Offset(dest.left - rect.left, dest.top - rect.top);
    if (effect == kEffectSlideUp) window.Offset(0, rect.Height());
    if (effect == kEffectSlideLeft) window.Offset(rect.Width(), 0);
    return window;
}

// Slides: the source window moves over the doubled slate from the previous
// picture to the new one; each position is shown at the destination.
void Slide(QMCCanvas* canvas, const QMCRect& rect, const QMCRect& dest, QMCCanvas* slate, std::int32_t effect,
           std::int32_t speed) {
    const std::int32_t w = dest.Width(), h = dest.Height();
    const bool vertical = effect == kEffectSlideDown || effect == kEffectSlideUp;
    // Start on the previous picture, end on the new one, a whole picture's
    // height or width further.
    QMCRect window = SlideWindow(slate->GetRect(), rect, dest, effect);
    std::int32_t dx = 0, dy = 0;
    switch (effect) {
    case kEffectSlideDown: dy = 1; break;
    case kEffectSlideUp: dy = -1; break;
    case kEffectSlideRight: dx = 1; break;
    default: dx = -1; break;
    }
    std::int32_t step = AdaptiveStep(w, h, speed, GetTransitionPace(), vertical ? 1 : 0);
    PumpWaveDone(0);
    canvas->Blit(slate, &window, &dest, 0);
    NotifyEffectFrame(canvas);
    PumpWaveDone(0);
    // The distance is the whole rectangle's: moved by the part shown only,
    // a page taller than the window stopped short and kept a strip of the
    // previous picture above the new one.
    std::int32_t left = vertical ? rect.Height() : rect.Width();
    DWORD previous = timeGetTime();
    std::uint32_t total = 0, frames = 0;
    while (left > 0 && step > 0) {
        step = std::min(step, left);
        window.Offset(dx * step, dy * step);
        left -= step;
        canvas->Blit(slate, &window, &dest, 0);
        NotifyEffectFrame(canvas);
        Sleep(kFrameSleep);
        const DWORD now = timeGetTime();
        total += now - previous;
        frames += 1;
        const std::uint32_t area = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h);
        if (area != 0) SetTransitionPace(((total / frames) << 20) / area);
        previous = now;
        PumpWaveDone(0);
    }
}

// Push upwards: the new picture is laid in band by band from the bottom
// while the old one is pushed out at the top.
void PushUp(QMCEffectSurface& surface, const QMCRect& dest, std::int32_t speed) {
    const std::int32_t w = dest.Width(), h = dest.Height();
    std::int32_t s = speed > 0 ? 1 : TransitionStep(w, h, 16, 1);
    QMCRect region = dest;
    std::int32_t done = 0;
    DWORD last = timeGetTime();
    while (done < h) {
        const std::int32_t n = std::min(s, h - done);
        if (n > 0) {
            surface.Scroll(0, -n, region);
            QMCRect band(dest.left, region.bottom - n, dest.right, region.bottom);
            surface.Copy(band, band);
            surface.Frame();
            Sleep(kFrameSleep);
            region.bottom = S16(region.bottom - n);
            done += n;
        }
        WaitMilliseconds(1);
        if (speed > 0) s = EffectTimedStep(last, h, speed);
    }
    (void)w;
}

void BarnDoor(QMCCanvas* canvas, const QMCRect& dest, QMCCanvas* slate, QMCPanel* panel) {
    if (QMCTransitionSoundHook hook = GetTransitionSoundHook()) hook("@nswhsh1s", panel);
    const std::int32_t w = dest.Width();
    std::int32_t left = w / 2, right = w / 2;
    for (;;) {
        left -= 10;
        right += 10;
        const bool last = left < 0 || right > w;
        if (last) {
            left = 0;
            right = w;
        }
        QMCRect strip(dest.left + left, dest.top, dest.left + right, dest.bottom);
        canvas->Blit(slate, &strip, &strip, 0);
        NotifyEffectFrame(canvas);
        Sleep(kFrameSleep);
        PumpWaveDone(0);
        WaitMilliseconds(1);
        if (last) break;
    }
}

struct PagesAbove {
    QMCPageWindow* mine;
};

// After each dissolve pass every page window after this panel's in the open
// list is told (AfterDissolvePass with 0).
void TellPagesAbove(void* context) {
    auto* c = static_cast<PagesAbove*>(context);
    if (c->mine == nullptr) return;
    QMCPageList& pages = QMCFramePages::GetPageList();
    bool above = false;
    for (QMCPageWindow* page = pages.GetHead(); page != nullptr; page = pages.GetNext(page)) {
        if (above) page->AfterDissolvePass(0);
        if (page == c->mine) above = true;
    }
}

}  // namespace

void QMCPanel::PlayTransition(QMCCanvas* canvas, const QMCRect& rect, QMCCanvas* slate, std::int32_t effect,
                              std::int32_t speed) {
    if (canvas == nullptr || slate == nullptr) return;
    if (speed < 0) speed = 1;
    QMCRect dest = rect;
    dest.IntersectWith(canvas->GetRect());
    const std::int32_t w = dest.Width(), h = dest.Height();
    bool slide = effect >= kEffectSlideDown && effect <= kEffectSlideLeft;
    if (slide) {
        // A slide needs the slate with both pictures; without it the new
        // picture simply shows.
        const QMCRect s = slate->GetRect();
        const bool vertical = effect == kEffectSlideDown || effect == kEffectSlideUp;
        const std::int32_t rw = rect.Width(), rh = rect.Height();
        if (vertical ? s.Height() < 2 * rh || s.Width() < rw : s.Width() < 2 * rw || s.Height() < rh) {
            slide = false;
            effect = kEffectNone;
        }
    }
    QMCRect source = dest;
    if (!slide) source.IntersectWith(slate->GetRect());

    PumpWaveDone(1);

    const bool suppressed = QMCFramePages::AreEffectsSuppressed() != 0;
    if (!suppressed && !dest.IsEmpty()) {
        m_InTransition = 1;
        switch (effect) {
        case kEffectZoom: EffectZoom(*canvas, dest, slate, kFrameSleep); break;
        case kEffectWipeUp: EffectWipe(*canvas, dest, slate, 0, TransitionStep(w, h, 64, 1), kFrameSleep, 1); break;
        case kEffectWipeDown: EffectWipe(*canvas, dest, slate, 1, TransitionStep(w, h, 64, 1), kFrameSleep, 1); break;
        case kEffectWipeLeft: EffectWipe(*canvas, dest, slate, 2, TransitionStep(w, h, 64, 0), kFrameSleep, 1); break;
        case kEffectWipeRight: EffectWipe(*canvas, dest, slate, 3, TransitionStep(w, h, 64, 0), kFrameSleep, 1); break;
        case kEffectSlideDown:
        case kEffectSlideUp:
        case kEffectSlideRight:
        case kEffectSlideLeft: Slide(canvas, rect, dest, slate, effect, speed); break;
        case kEffectDissolve:
        case kEffectDissolve2: {
            PagesAbove above{m_PageWindow};
            const std::int32_t bits =
                BitLength(static_cast<std::uint32_t>(w + 1)) + BitLength(static_cast<std::uint32_t>(h + 1));
            // The work canvas is the panel's dissolve canvas from the moment it is made.
            DissolveCanvases(*canvas, dest, slate, source, bits, &m_DissolveCanvas, TellPagesAbove, &above);
            m_DissolveCanvas = nullptr;
            break;
        }
        case kEffectCloseToWhite:
            EffectClosingToWhite(*canvas, dest);
            EffectZoom(*canvas, dest, slate, kFrameSleep);
            break;
        case kEffectPushUp: {
            QMCCanvasEffectSurface surface(*canvas, slate);
            PushUp(surface, dest, speed);
            break;
        }
        case kEffectWipeDownSlow:
            if (speed > 0) {
                DWORD clock = timeGetTime();
                std::int32_t step = 1;
                for (std::int32_t done = 0; done < h;) {
                    const std::int32_t n = std::min(step, h - done);
                    if (n > 0) {
                        QMCRect band(dest.left, dest.top + done, dest.right, dest.top + done + n);
                        canvas->Blit(slate, &band, &band, 0);
                        NotifyEffectFrame(canvas);
                        done += n;
                    }
                    Sleep(kFrameSleep);
                    step = EffectTimedStep(clock, h, speed);
                }
            } else {
                EffectWipe(*canvas, dest, slate, 1, TransitionStep(w, h, 16, 1), 0, 6);
            }
            break;
        case kEffectFadeWhite: EffectPaletteFade(*canvas, dest, slate, 0xFFFFFF); break;
        case kEffectFadeBlack: EffectPaletteFade(*canvas, dest, slate, 0); break;
        case kEffectBarnDoor: BarnDoor(canvas, dest, slate, this); break;
        default: break;
        }
        m_InTransition = 0;
    }

    HPALETTE current = QMCMainFrame::GetPalette();
    QMCMainFrame::SetPalette(current, 1);
    if (current != nullptr) {
        canvas->SelectPalette(current, 0);
        if (canvas->GetDC() != nullptr) RealizePalette(canvas->GetDC());
    }

    // The whole new picture ends on the screen.
    if (dest.IsEmpty()) return;
    if (slide) {
        // The new picture's half of the slate.
        QMCRect fresh = SlideWindow(slate->GetRect(), rect, dest, kEffectNone);
        if (effect == kEffectSlideDown) fresh.Offset(0, rect.Height());
        if (effect == kEffectSlideRight) fresh.Offset(rect.Width(), 0);
        canvas->Blit(slate, &fresh, &dest, 0);
    } else {
        canvas->Blit(slate, &source, &dest, 0);
    }
    NotifyEffectFrame(canvas);
}

// ---- the GDI form ------------------------------------------------------------

namespace {

// The size of the bitmap selected in a memory DC: an 8 x 8 monochrome bitmap
// takes its place for a moment so that it can be looked at. Empty when the
// DC holds none.
QMCSize SelectedBitmapSize(HDC dc) {
    QMCSize size(0, 0);
    HBITMAP probe = CreateBitmap(8, 8, 1, 1, nullptr);
    if (probe == nullptr) return size;
    if (HGDIOBJ held = SelectObject(dc, probe)) {
        BITMAP bm{};
        if (held != probe && GetObjectA(held, sizeof bm, &bm) != 0) size = QMCSize(bm.bmWidth, bm.bmHeight);
        SelectObject(dc, held);
    }
    DeleteObject(probe);
    return size;
}

// Two passes of 8 x 8 patterns; where a pattern bit is 1 the source shows.
constexpr WORD kDissolvePatterns[2][2][8] = {
    {{0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0}, {0, 0x55, 0, 0x55, 0, 0x55, 0, 0x55}},
    {{0x99, 0, 0, 0x99, 0x99, 0, 0, 0x99}, {0x66, 0x99, 0x99, 0x66, 0x66, 0x99, 0x99, 0x66}},
};
// Source where the pattern is 1, destination where it is 0.
constexpr DWORD kCopyWherePattern = 0xCA0749;

void PatternDissolve(HDC destination, const QMCRect& dest, HDC source, std::int32_t effect) {
    // The pattern's 1 bits draw in the background colour: white, all index
    // bits set; its 0 bits in the text colour: black, none set.
    const COLORREF text = SetTextColor(destination, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(destination, RGB(255, 255, 255));
    for (const WORD* rows : kDissolvePatterns[effect == kEffectDissolve ? 0 : 1]) {
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH brush = pattern != nullptr ? CreatePatternBrush(pattern) : nullptr;
        if (brush == nullptr) {
            PW_DEBUG(Pages, "GDI dissolve: no pattern brush");
        } else {
            HGDIOBJ previous = SelectObject(destination, brush);
            BitBlt(destination, dest.left, dest.top, dest.Width(), dest.Height(), source, dest.left, dest.top,
                   kCopyWherePattern);
            SelectObject(destination, previous);
            DeleteObject(brush);
        }
        if (pattern != nullptr) DeleteObject(pattern);
        NotifyEffectDcFrame(destination);
    }
    SetTextColor(destination, text);
    SetBkColor(destination, back);
}

// Slides over a source that holds both pictures: the destination scrolls
// and the uncovered strip comes from the new picture's half.
void SlideGdi(HDC destination, const QMCRect& dest, HDC source, QMCSize sourceSize, std::int32_t effect) {
    const std::int32_t w = dest.Width(), h = dest.Height();
    const bool vertical = effect == kEffectSlideDown || effect == kEffectSlideUp;
    if (vertical ? sourceSize.height < 2 * h : sourceSize.width < 2 * w) {
        PW_DEBUG(Pages, "GDI slide %d: the source does not hold both pictures", effect);
        return;
    }
    // Where the previous and the new picture lie in the source, relative
    // to the rectangle.
    QMCPoint previous(0, 0), fresh(0, 0);
    std::int32_t direction = 0;
    switch (effect) {
    case kEffectSlideDown: fresh = QMCPoint(0, h - dest.top); previous = QMCPoint(0, -dest.top); direction = 0; break;
    case kEffectSlideUp: fresh = QMCPoint(0, -dest.top); previous = QMCPoint(0, h - dest.top); direction = 1; break;
    case kEffectSlideRight: fresh = QMCPoint(w - dest.left, 0); previous = QMCPoint(-dest.left, 0); direction = 2; break;
    default: fresh = QMCPoint(-dest.left, 0); previous = QMCPoint(w - dest.left, 0); direction = 3; break;
    }
    QMCDcEffectSurface before(destination, source, previous);
    before.Copy(dest, dest);
    before.Frame();
    QMCDcEffectSurface after(destination, source, fresh);
    EffectPush(after, dest, direction, TransitionStep(w, h, 20, vertical ? 1 : 0), 0, kFrameSleep, 0);
}

}  // namespace

void PlayTransitionGdi(HDC destination, const RECT& rect, HDC source, std::int32_t effect) {
    if (destination == nullptr || source == nullptr) return;
    QMCRect dest;
    dest = rect;
    if (dest.IsEmpty()) return;
    const std::int32_t w = dest.Width(), h = dest.Height();
    const QMCSize sourceSize = SelectedBitmapSize(source);
    QMCDcEffectSurface surface(destination, source);
    switch (effect) {
    case kEffectZoom: EffectZoom(surface, dest, kFrameSleep); break;
    case kEffectWipeUp: EffectWipe(surface, dest, 0, TransitionStep(w, h, 64, 1), 0, 1); break;
    case kEffectWipeDown: EffectWipe(surface, dest, 1, TransitionStep(w, h, 64, 1), 0, 1); break;
    case kEffectWipeLeft: EffectWipe(surface, dest, 2, TransitionStep(w, h, 64, 0), 0, 1); break;
    case kEffectWipeRight: EffectWipe(surface, dest, 3, TransitionStep(w, h, 64, 0), 0, 1); break;
    case kEffectSlideDown:
    case kEffectSlideUp:
    case kEffectSlideRight:
    case kEffectSlideLeft: SlideGdi(destination, dest, source, sourceSize, effect); break;
    case kEffectDissolve:
    case kEffectDissolve2: PatternDissolve(destination, dest, source, effect); break;
    case kEffectCloseToWhite:
        EffectClosingToWhite(surface, dest);
        EffectZoom(surface, dest, kFrameSleep);
        break;
    case kEffectPushUp: PushUp(surface, dest, 0); break;
    case kEffectWipeDownSlow: EffectWipe(surface, dest, 1, TransitionStep(w, h, 16, 1), 0, 6); break;
    default: break;
    }
    // The whole new picture: for the slides down and right it lies in the
    // source's second half.
    const std::int32_t x = effect == kEffectSlideRight ? std::max<std::int32_t>(sourceSize.width - w, 0) : dest.left;
    const std::int32_t y = effect == kEffectSlideDown ? std::max<std::int32_t>(sourceSize.height - h, 0) : dest.top;
    BitBlt(destination, dest.left, dest.top, w, h, source, x, y, SRCCOPY);
    NotifyEffectDcFrame(destination);
}
