// Script panel, display panel and transparent panel.
#include "stage/QMCScriptPanel.h"

#include <vector>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCAnimHotspot.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCScrollBarWindow.h"
#include "stage/QMCScrollyPanel.h"

using namespace plat;

namespace {

// The active page window, when it is still open, draws its frame again
// after a click (framed pages redraw their title bar).
void NotifyActivePage(bool checkWindow) {
    QMCPageWindow* active = QMCFramePages::GetActivePage();
    if (active == nullptr || QMCFramePages::IsPageOpen(active) == 0) return;
    if (checkWindow) {
        HWND hwnd = active->GetHwnd();
        if (hwnd == nullptr || !IsWindow(hwnd)) return;
    }
    active->DrawFrame();
}

}  // namespace

// ---- script panel ----------------------------------------------------------------

QMCScriptPanel::~QMCScriptPanel() {
    SetClosing();
    QMCFlag closed = 0;
    CloseChildPages(closed, 1);
    NotifyActivePage(true);
}

QMCFlag QMCScriptPanel::OnOpen() {
    FireEvent(static_cast<std::int16_t>(g_Evt_on_open.GetValue()), static_cast<std::int16_t>(g_Panel_Display.GetValue()));
    return QMCPanel::OnOpen();
}

QMCFlag QMCScriptPanel::OnClick(QMCPoint& point) {
    // The caller's point takes the scroll offset.
    point.x = static_cast<std::int16_t>(point.x + m_ScrollPos.x);
    point.y = static_cast<std::int16_t>(point.y + m_ScrollPos.y);
    const std::int32_t offset = m_PageWindow != nullptr ? m_PageWindow->GetTopInset() : 0;
    const QMCPoint content(point.x - m_Rect.left, point.y - m_Rect.top - offset);

    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame) frame->SetBusy();
    QMCFlag result = 1;
    QMCFlag closed = 0;
    if (m_CaptureObject == nullptr) {
        result = CloseChildPages(closed, 0) ? 1 : 0;
    } else {
        QMCDisplayObject* captured = m_CaptureObject;
        m_CaptureObject = nullptr;
        if (frame) frame->ReleaseCaptureObject();
        if (m_PageCloseIfClicked) StopAllMedia(0);
        if (CloseChildPages(closed, 0) == 0) {
            result = 0;
        } else if (!closed) {
            if (captured->TestStyleFlags(kStyleOwnCapture) || captured->HitTest(content)) {
                captured->OnClick(content, 0);
            } else {
                StopAllMedia(0);
            }
        }
    }
    NotifyActivePage(false);
    if (frame) frame->ClearBusy();
    return result;
}

void QMCScriptPanel::FirePanelCloseOnce() {
    if (m_CloseFired) return;
    m_CloseFired = true;
    FireEvent(static_cast<std::int16_t>(g_Evt_on_panelclose.GetValue()),
              static_cast<std::int16_t>(g_Panel_Display.GetValue()));
}

void QMCScriptPanel::Reopen() {
    QMCPanel::Reopen();
    m_CloseFired = false;
}

// ---- transparent panel ----------------------------------------------------------------

QMCTransparentPanel::~QMCTransparentPanel() { m_Handle.Delete(); }

QMCFlag QMCTransparentPanel::Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) {
    return QMCPanel::Draw(canvas, rect, useSlate);
}

QMCFlag QMCTransparentPanel::DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag useSlate) {
    if (m_Transparent) {
        if (useSlate) DrawUnderlay(canvas, rect);
        return 1;
    }
    return QMCPanel::DrawBackground(canvas, rect, 0);
}

QMCFlag QMCTransparentPanel::OnOpen() {
    if (QMCDisplayObject* first = m_Objects->GetHead()) first->SetTransparent();
    // The whole panel is drawn again, with or without a first object.
    Draw(nullptr, nullptr, 1);
    return QMCScriptPanel::OnOpen();
}

QMCFlag QMCTransparentPanel::OnClick(QMCPoint& point) {
    if (IsBackdropTransparentAt(ToContent(point)) != 0) return PassClickBelow(point);
    return QMCScriptPanel::OnClick(point);
}

// ---- clicks through to the page below -------------------------------------------------

QMCFlag QMCScriptPanel::IsBackdropTransparentAt(const QMCPoint& content) {
    // Only a picture has pixels to look through: a Bitmap or any of its
    // kinds (a title's picture objects derive from it under types of
    // their own).
    auto* first = dynamic_cast<QMCBitmap*>(m_Objects->GetHead());
    if (first == nullptr) return 0;
    return IsBitmapClearAt(*first, content);
}

QMCFlag QMCScriptPanel::IsBitmapClearAt(QMCDisplayObject& bitmap, const QMCPoint& content) {
    const QMCDibSection image = static_cast<QMCBitmap&>(bitmap).GetImage();
    // Outside the picture counts as clear: the page below shows there.
    return bitmap.IsTransparentAt(image, content);
}

QMCPageWindow* QMCScriptPanel::FindPageBelow(const QMCPoint& point) {
    const QMCRect mine = m_PageWindow != nullptr ? m_PageWindow->GetRectInParent() : QMCRect();
    const QMCPoint moved(point.x + mine.left, point.y + mine.top);
    QMCPageWindow* below = nullptr;
    QMCPageList& pages = QMCFramePages::GetPageList();
    for (QMCPageWindow* page = pages.GetHead(); page != nullptr; page = pages.GetNext(page)) {
        if (page == m_PageWindow) break;
        if (page->GetRectInParent().PtInRect(moved)) below = page;
    }
    return below;
}

QMCFlag QMCScriptPanel::PassClickBelow(QMCPoint& point, bool stopMedia) {
    if (m_CaptureObject != nullptr) {
        if (m_CaptureObject->TestStyleFlags(kStyleOwnCapture)) {
            // Objects take clicks in content coordinates, as the panel's own
            // click gives them; the page point would put the click in the
            // wrong place on any panel not at the page's top-left.
            const QMCFlag answer = m_CaptureObject->OnClick(ToContent(point), 0);
            // Fault mended: an object that lets go of the panel at its
            // release (a dragged sprite) left the page window and the frame
            // holding the mouse with the button up, so that the next click,
            // wherever it was made, came here and was lost. The mouse goes
            // with the panel's capture, as on a release over the panel.
            if (m_CaptureObject == nullptr && m_PageWindow != nullptr && m_PageWindow->GetCapturePanel() == this &&
                QMCFramePages::GetCaptureObject() == m_PageWindow) {
                m_PageWindow->ReleaseCapturePanel();
                QMCFramePages::ReleaseCaptureObject();
            }
            return answer;
        }
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
    }
    QMCPageWindow* below = FindPageBelow(point);
    if (below == nullptr || m_PageWindow == nullptr) return 0;
    const QMCPoint theirs = m_PageWindow->MapClientPointTo(point, *below);
    // Only the Display panel stops what plays before the page below takes
    // the click: narration under a see-through pop-up plays on.
    if (stopMedia) StopAllMedia(0);
    below->OnLButtonUp(theirs);
    return 1;
}

// ---- registration ------------------------------------------------------------------------

void InstallStagePanels() {
    InstallDisplayPanel();
    InstallSpritePanels();
    RegisterAnimHotspot();
    RegisterPanelClass(KwPanel::TransparentPanel, []() -> QMCPanel* { return new QMCTransparentPanel; });
    InstallScrollyPanel();
    // The bitmap scroll-bar window class, for windows that want one.
    RegisterScrollBarClass(nullptr);
}
