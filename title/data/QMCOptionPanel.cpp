/*
 * Builds the options-screen panel around the title's option state, which it reaches through the
 * title state and skips when there is none. Construction captures the two pictures, snapshots the
 * toggles and records the newest page window, and OnOpen records the panel's own page. Destruction
 * frees both pictures, then closes. OnClosing fires the close events at most once until Reopen
 * clears its flag. VisiblePart clips a window's client area to the screen for both captures.
 */
#include "title/data/QMCOptionPanel.h"

#include <memory>
#include <new>

#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/windows.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCSprite.h"
#include "title/data/QMCOptionState.h"
#include "title/data/QMCTitleState.h"

using plat::debug::Channel;

namespace {

constexpr std::int32_t kLinkedSpriteEvent = 5;

// Null when no title state exists, so each caller tests the result before use.
QMCOptionState* OptionState() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? &state->GetOptionState() : nullptr;
}

// The newest page window: the tail of the page stack, else of the page list.
QMCPageWindow* NewestPage() {
    if (QMCPageWindow* page = QMCFramePages::GetPageStack().GetTail()) return page;
    return QMCFramePages::GetPageList().GetTail();
}

// Detaches the canvas's bitmap so that it outlives the canvas.
QMCDibSection KeepBitmap(QMCOffscreenCanvas& canvas) {
    const QMCDibSection bitmap = canvas.GetBitmap();
    canvas.SetBitmap(bitmap);
    return bitmap;
}

}  // namespace

QMCOptionPanel::QMCOptionPanel() {
    QMCOptionState* state = OptionState();
    if (state == nullptr) {
        PW_DEBUG(Pages, "option panel: no title state");
        return;
    }
    // The stashed picture comes from the first page window and the second from the newest, which
    // can be two different windows.
    CaptureStashedPicture(*state);
    CaptureSecondPicture(*state);
    state->RememberToggles();
    if (QMCPageWindow* page = NewestPage()) state->SetOptionPage(page);
}

QMCOptionPanel::~QMCOptionPanel() {
    if (QMCOptionState* state = OptionState()) {
        // Each free does nothing when no picture is held.
        state->FreeStashedBitmap();
        state->FreeSecondBitmap();
    }
    // The flag stops the close events from firing again when the panel already closed, while
    // QMCDisplay::OnClosing runs on every call.
    QMCOptionPanel::OnClosing();
}

void QMCOptionPanel::OnClosing() {
    if (!m_CloseEventsFired) {
        // The flag is set before firing, so an OnClosing reached while the events run does not
        // fire them again.
        m_CloseEventsFired = true;
        FireCloseEvents();
    }
    // The panel's own close event comes last, as the display panel's end.
    QMCDisplay::OnClosing();
}

void QMCOptionPanel::FireCloseEvents() {
    // The linked sprite, on every open page: the first match of each panel.
    QMCPageList& pages = QMCFramePages::GetPageList();
    for (QMCPageWindow* w = pages.GetHead(); w != nullptr; w = pages.GetNext(w)) {
        if (w->GetPage() == nullptr) continue;
        QMCPanelList& panels = w->GetPage()->GetPanels();
        for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
            QMCDisplayObjectList& objects = panel->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                // Matching is by id only, and the break ends this panel's scan at the first match,
                // whether or not it is a sprite.
                if (o->GetId() != m_LinkedObjectId) continue;
                if (auto* sprite = dynamic_cast<QMCSprite*>(o)) {
                    sprite->RaiseEvent(kLinkedSpriteEvent);
                } else {
                    PW_DEBUG(Pages, "option panel: linked object %d is not a sprite", m_LinkedObjectId);
                }
                break;
            }
        }
    }
    // on_close goes out with the display panel's type code as its second argument.
    FireEvent(static_cast<std::int16_t>(g_Evt_on_close.GetValue()),
              static_cast<std::int16_t>(g_Panel_Display.GetValue()));
}

void QMCOptionPanel::Reopen() {
    QMCDisplay::Reopen();
    // Clearing the flag lets the next close fire its events again.
    m_CloseEventsFired = false;
}

QMCFlag QMCOptionPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    // A short archive is logged through Fail, and its result is returned; the base record has
    // already been read by then.
    if (archive.ReadInt32(m_LinkedObjectId).Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "option panel %d: linked object id cut short", GetId());
    return 1;
}

QMCFlag QMCOptionPanel::OnOpen() {
    if (QMCDisplay::OnOpen() == 0) return 0;
    if (QMCOptionState* state = OptionState()) state->SetPanelPage(GetPage());
    return 1;
}

QMCRect QMCOptionPanel::VisiblePart(QMCPageWindow& window, std::int32_t inset) {
    // The screen's size as the window's device answers it.
    const plat::HDC dc = plat::GetDC(window.GetHwnd());
    const std::int32_t screenWidth = plat::GetDeviceCaps(dc, plat::HORZRES);
    const std::int32_t screenHeight = plat::GetDeviceCaps(dc, plat::VERTRES);
    plat::ReleaseDC(window.GetHwnd(), dc);
    plat::RECT client{};
    plat::GetClientRect(window.GetHwnd(), &client);
    plat::RECT screenRect{};
    plat::GetWindowRect(window.GetHwnd(), &screenRect);
    // b is the client box in client coordinates and w the window in screen coordinates. Both take
    // the same insets, then b is cut by however far w lies off screen. A 640-wide client with
    // inset 4 and a window right edge of 850 on an 800-wide screen gives br = 636 and wr = 846,
    // then br = 590.
    std::int32_t bl = 0, bt = client.top, br = client.right - client.left, bb = client.bottom - client.top;
    std::int32_t wl = screenRect.left, wt = screenRect.top, wr = screenRect.right, wb = screenRect.bottom;
    const std::int32_t top = window.GetTopInset();
    bt += top;
    wt += top;
    br -= inset;
    bb -= inset;
    wr -= inset;
    wb -= inset;
    // A window pushed off the left or top moves the box's start in by the hidden amount: a left
    // edge at -30 gives bl = 30.
    if (wl < 0) bl += -wl;
    if (wt < 0) bt += -wt;
    if (wr > screenWidth) br -= wr - screenWidth;
    if (wb > screenHeight) bb -= wb - screenHeight;
    return QMCRect(static_cast<std::int16_t>(bl), static_cast<std::int16_t>(bt), static_cast<std::int16_t>(br),
                   static_cast<std::int16_t>(bb));
}

void QMCOptionPanel::CaptureStashedPicture(QMCOptionState& state) {
    QMCPageWindow* page = QMCFramePages::GetFirstPage();
    if (page == nullptr || page->GetHwnd() == nullptr) return;
    QMCWindowCanvas window(page->GetHwnd(), 0, 0);
    const QMCRect visible = VisiblePart(*page, 0);
    const std::int32_t width = visible.right - visible.left;
    const std::int32_t height = visible.bottom - visible.top;
    // An empty or wholly off-screen part returns early, and the picture already held stays.
    if (width <= 0 || height <= 0) return;
    QMCOffscreenCanvas picture(width, height);
    if (picture.HasBitmap() == 0) {
        PW_DEBUG(Graphics, "option panel: no %dx%d canvas for the screen copy", width, height);
        return;
    }
    const QMCRect to(0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
    // Copies the visible part of the window to the picture's origin.
    picture.Blit(&window, &visible, &to, 0);
    state.SetStashedBitmap(KeepBitmap(picture));
}

void QMCOptionPanel::CaptureSecondPicture(QMCOptionState& state) {
    QMCPageWindow* page = NewestPage();
    if (page == nullptr || page->GetHwnd() == nullptr || page->GetPage() == nullptr) return;
    // The frame inset of the page's template; a missing template has none.
    std::int32_t inset = 0;
    if (QMCTemplateStore* store = PageTemplateStore()) {
        if (QMCTemplateDef* def = store->FindTemplate(page->GetPage()->GetTemplateIdValue(), 0))
            inset = def->m_EdgeValue;
    }
    const QMCRect visible = VisiblePart(*page, inset);
    const std::int32_t width = visible.right - visible.left;
    const std::int32_t height = visible.bottom - visible.top;
    if (width <= 0 || height <= 0) return;
    QMCOffscreenCanvas picture(width, height);
    if (picture.HasBitmap() == 0) {
        PW_DEBUG(Graphics, "option panel: no %dx%d canvas for the page picture", width, height);
        return;
    }
    // The rectangle runs one past the picture's width and height, and the white fill is the
    // background wherever the page leaves pixels unpainted.
    const QMCRect all(0, 0, static_cast<std::int16_t>(width + 1), static_cast<std::int16_t>(height + 1));
    picture.FillRectangle(all, QMCColour(255, 255, 255));
    page->PaintRect(&picture, all, 0);
    state.SetSecondBitmap(KeepBitmap(picture));
}

void RegisterOptionPanel() {
    // nothrow makes a failed allocation hand the factory null rather than throw.
    RegisterPanelClass(KwPanel::OptionPanel, []() -> QMCPanel* { return new (std::nothrow) QMCOptionPanel; });
}
