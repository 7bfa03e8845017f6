// Slate drawing of a panel: the part to be shown is composed off screen
// (background, objects in ascending Z order, overlay) and shown in one
// copy, or revealed with the panel's pending transition.
#include <memory>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "core/QMCProfileSettings.h"
#include "graphics/QMCCanvas.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPanel.h"
#include "stage/QMCTransition.h"

using namespace plat;

namespace {

bool IsSlide(std::int32_t effect) { return effect >= kEffectSlideDown && effect <= kEffectSlideLeft; }

// Where the two pictures lie in a slate (device offsets): the previous
// panel's picture and the new one.
void SlideLayout(std::int32_t effect, std::int32_t w, std::int32_t h, QMCPoint& previous, QMCPoint& fresh) {
    previous = QMCPoint(0, 0);
    fresh = QMCPoint(0, 0);
    switch (effect) {
    case kEffectSlideDown: fresh = QMCPoint(0, h); break;
    case kEffectSlideUp: previous = QMCPoint(0, h); break;
    case kEffectSlideRight: fresh = QMCPoint(w, 0); break;
    case kEffectSlideLeft: previous = QMCPoint(w, 0); break;
    default: break;
    }
}

// Logical (x, y) of the canvas shows at device (dx, dy).
void PlaceOrigin(QMCCanvas& canvas, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
    canvas.GetPort().MoveOrigin(x - dx, y - dy);
}

}  // namespace

QMCFlag QMCPanel::Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) {
    if (GetForceScreenPaint()) useSlate = 0;
    const bool caret = m_PageWindow != nullptr;
    if (caret) {
        // The caret is hidden only when the rectangle (in the window's client
        // coordinates) meets its box.
        QMCRect inWindow;
        if (rect != nullptr) {
            inWindow = *rect;
            inWindow.Offset(m_Rect.left - m_ScrollPos.x, m_Rect.top - m_ScrollPos.y + m_PageWindow->GetTopInset());
        }
        Caret().HideForPaint(m_PageWindow, rect != nullptr ? &inWindow : nullptr);
    }

    QMCRect area(m_ScrollPos.x, m_ScrollPos.y, m_ScrollPos.x + m_Rect.Width(), m_ScrollPos.y + m_Rect.Height());
    QMCRect dr = rect != nullptr ? *rect : area;
    dr.IntersectWith(area);
    const std::int32_t w = dr.Width(), h = dr.Height();
    if (dr.IsEmpty()) {
        if (caret) Caret().RestoreAfterPaint(m_PageWindow);
        return 1;
    }

    bool fetched = false;
    if (canvas == nullptr) {
        canvas = GetCanvas();
        if (canvas == nullptr) {
            if (caret) Caret().RestoreAfterPaint(m_PageWindow);
            return 1;
        }
        fetched = true;
        // The fetched canvas shows the panel's top-left at logical (0, 0);
        // content coordinates add the scroll offset.
        canvas->OffsetOrigin(m_ScrollPos.x, m_ScrollPos.y);
    }
    const HPALETTE canvasPalette = canvas->ExchangePalette(QMCMainFrame::GetPalette(), 1);

    std::int32_t effect = m_Transition;
    if (m_PreviousPanel == nullptr && IsSlide(effect)) effect = kEffectNone;
    if (m_PreviousPanel != nullptr) m_PreviousPanel->SetPageObject(m_Page);
    const bool suppressed = QMCFramePages::AreEffectsSuppressed() != 0;
    const bool armed = m_TransitionArmed != 0 && !suppressed;

    std::unique_ptr<QMCOffscreenCanvas> slate;
    HPALETTE slatePalette = nullptr;
    bool doubled = false;
    if (useSlate) {
        if (armed && IsSlide(effect)) {
            const bool tall = effect == kEffectSlideDown || effect == kEffectSlideUp;
            slate = std::make_unique<QMCOffscreenCanvas>(canvas, tall ? w : 2 * w, tall ? 2 * h : h);
            if (slate->HasBitmap() && slate->GetDC() != nullptr) {
                doubled = true;
            } else {
                ErrorBoxOk(kMsgCannotCreateSlate);
                slate.reset();
            }
        }
        if (!slate) slate = std::make_unique<QMCOffscreenCanvas>(canvas, w, h);
        QMCPoint previousAt, freshAt;
        SlideLayout(doubled ? effect : kEffectNone, w, h, previousAt, freshAt);
        if (doubled) {
            // The picture being left fills its half.
            PlaceOrigin(*slate, dr.left, dr.top, previousAt.x, previousAt.y);
            m_PreviousPanel->Draw(slate.get(), &dr, 0);
        }
        PlaceOrigin(*slate, dr.left, dr.top, freshAt.x, freshAt.y);
        if (slate->HasBitmap() && slate->GetDC() != nullptr) {
            slatePalette = slate->ExchangePalette(QMCMainFrame::GetPalette(), 1);
        } else {
            slate.reset();
            useSlate = 0;
        }
    }
    QMCCanvas* target = useSlate ? static_cast<QMCCanvas*>(slate.get()) : canvas;

    const bool clipped = !useSlate && fetched;
    std::unique_ptr<QMCGraphicsPort> savedPort;
    if (clipped) {
        savedPort = std::make_unique<QMCGraphicsPort>(canvas->GetPort());
        canvas->GetPort().SetClipRect(dr);
    }

    Compose(target, dr, useSlate);

    if (savedPort) canvas->GetPort() = *savedPort;

    if (useSlate) {
        const std::int32_t played = m_TransitionArmed == 1 ? effect : kEffectNone;
        if (doubled && (effect == kEffectSlideDown || effect == kEffectSlideRight)) slate->GetPort().MoveOrigin(0, 0);
        PlayTransition(canvas, dr, slate.get(), suppressed ? kEffectNone : played, 0);
        m_TransitionArmed = 0;
    }

    if (slate) {
        slate->ExchangePalette(slatePalette, 1);
        slate.reset();
    }
    canvas->ExchangePalette(canvasPalette, 1);
    if (fetched) {
        canvas->OffsetOrigin(-m_ScrollPos.x, -m_ScrollPos.y);
        ReleaseCanvas(canvas);
    }
    if (caret) Caret().RestoreAfterPaint(m_PageWindow);
    return 1;
}

void QMCPanel::Compose(QMCCanvas* canvas, const QMCRect& rect, QMCFlag useSlate) {
    DrawBackground(canvas, rect, useSlate);
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o)) {
        QMCRect r = o->GetRect();
        if (!r.Intersects(rect)) continue;
        r.IntersectWith(rect);
        if (r.IsEmpty()) continue;
        o->Draw(canvas, &r);
    }
    DrawOverlay(canvas, rect);
}

QMCFlag QMCPanel::DrawUnderlay(QMCCanvas* canvas, const QMCRect& rect) {
    if (canvas == nullptr) return 1;
    if (QMCFramePages::GetPageState() != 0) {
        canvas->FillRectangle(canvas->GetRect(), QMCColour(7));
        return 1;
    }
    const QMCRect bounds = canvas->GetRect();
    if (m_PageWindow == nullptr) return 1;
    // The rectangle's corner in this page window's client coordinates. The
    // panels stand below the window's title bar: without its inset the
    // pages beneath would show shifted up by the bar's height.
    const QMCPoint corner(rect.left + m_Rect.left - m_ScrollPos.x,
                          rect.top + m_Rect.top - m_ScrollPos.y + m_PageWindow->GetTopInset());
    QMCPageList& pages = QMCFramePages::GetPageList();
    for (QMCPageWindow* page = pages.GetHead(); page != nullptr; page = pages.GetNext(page)) {
        if (page == m_PageWindow) break;
        // Through the screen into that window's client coordinates (its
        // window rectangle would count the main window's caption).
        const QMCPoint there = m_PageWindow->MapClientPointTo(corner, *page);
        canvas->SetPortRect(there.x, there.y, there.x + bounds.Width(), there.y + bounds.Height());
        page->Paint(canvas, 0);
    }
    canvas->SetPortRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    return 1;
}
