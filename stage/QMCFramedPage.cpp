#include "stage/QMCFramedPage.h"

#include <algorithm>

#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "platform/gdi_text.h"
#include "script/QMCAction.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCBasePage.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPanel.h"
#include "stage/QMCPopupWindow.h"

namespace {

constexpr std::int32_t kHitClient = 1;
constexpr std::int32_t kHitCaption = 2;
constexpr std::int32_t kHitSysMenu = 3;

plat::RECT ClientOnScreen(plat::HWND window) {
    plat::RECT r{};
    if (window == nullptr || !plat::GetClientRect(window, &r)) return plat::RECT{};
    plat::POINT topLeft{0, 0};
    plat::ClientToScreen(window, &topLeft);
    plat::OffsetRect(&r, topLeft.x, topLeft.y);
    return r;
}

QMCRect ToRect(const plat::RECT& r) {
    QMCRect rect;
    rect = r;
    return rect;
}

// A solid rectangle in the colour, drawn as an opaque empty text.
void FillSolid(plat::HDC dc, plat::COLORREF colour, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    const plat::RECT box{l, t, r, b};
    plat::SetBkColor(dc, colour);
    plat::ExtTextOutA(dc, 0, 0, plat::ETO_OPAQUE, &box, "", 0, nullptr);
}

}  // namespace

// ---- framed page ----------------------------------------------------------------------

QMCFramedPage::~QMCFramedPage() {
    PW_DEBUG(Pages, "pop-up page %u closes", GetPageId());
    CloseChildPagesOfChildType(1);
    const QMCFlag wasClosing = QMCFramePages::IsClosingPages();
    if (wasClosing == 0) QMCFramePages::SetClosingPages();
    if (m_Page != nullptr) {
        if (QMCPanel* first = m_Page->GetPanels().GetHead()) {
            QMCFlag closed = 0;
            first->CloseChildPages(closed, 1);
        }
    }
    if (wasClosing == 0) QMCFramePages::ClearClosingPages();

    QMCPageWindow* parent = m_Parent;
    // The parent takes the page back only while it is still open.
    const bool parentOpen = QMCFramePages::IsValidPage(parent) != 0 && parent->IsClosing() == 0;
    if (parentOpen) {
        if (m_CountedInParent) parent->DecrementOpenPopupCount();
        if (CanActivate() != 0) {
            QMCFramePages::SetActivePage(parent);
            if (parent->GetHwnd() != nullptr) plat::SetFocus(parent->GetHwnd());
        }
    }
    if (m_Hwnd != nullptr && plat::IsWindow(m_Hwnd)) {
        QMCTemplateStore* store = PageTemplateStore();
        if (QMCFramePages::IsClosingPages() != 0 && store != nullptr && store->GetWord() != 0) {
            plat::DestroyWindow(m_Hwnd);
        } else {
            const std::int32_t style = m_Page != nullptr ? m_Page->GetOpenArgument() : 0;
            ClosePopupWindow(m_Hwnd, style, &m_ZoomPoint);
        }
    }
    m_Hwnd = nullptr;
    // Fault mended: the closing zoom runs the messages that wait meanwhile,
    // and one of them (the program's closing) may close the parent too; the
    // freed parent was then made the current page. Only a parent still open
    // becomes current.
    if (parentOpen && QMCFramePages::IsValidPage(parent) != 0) QMCFramePages::SetCurrentPage(parent);
}

QMCTemplateDef* QMCFramedPage::Template() {
    QMCTemplateStore* store = PageTemplateStore();
    if (store == nullptr || m_Page == nullptr) return nullptr;
    return store->FindTemplate(m_Page->GetTemplateIdValue());
}

std::int32_t QMCFramedPage::GetShadowWidth() {
    QMCTemplateDef* def = Template();
    // Bounded to 16-bit coordinates by the template store.
    return def != nullptr ? def->m_EdgeValue : 0;
}

plat::HDC QMCFramedPage::GetDC() {
    plat::HDC dc = QMCPageWindow::GetDC();
    if (dc != nullptr) plat::OffsetWindowOrgEx(dc, 0, -GetTopInset(), nullptr);
    return dc;
}

QMCFlag QMCFramedPage::BindPage(QMCPage* page) {
    m_Page = page;
    if (QMCTemplateDef* def = Template()) {
        m_FramedWord = def->m_FrameSettings[0];
        m_StayOpen = def->m_FrameSettings[1];
        m_Marked = def->m_FrameSettings[2] != 0 ? 1 : 0;
        m_Retained = def->m_FrameSettings[3] != 0 ? 1 : 0;
        m_TemplateWordA = def->m_FrameSettings[4];
        m_TemplateWordB = def->m_FrameSettings[5];
        if (m_Retained != 0) m_Marked = 1;
    }
    return 1;
}

QMCPoint QMCFramedPage::CentreIn(const QMCRect& area, const QMCSize& size) {
    const std::int32_t left = area.left + ((area.Width() - size.width) >> 1);
    const std::int32_t top = area.top + ((area.Height() - size.height) >> 1);
    return QMCPoint(left, top);
}

void QMCFramedPage::GetPlacement(const QMCSize& size, plat::RECT& rect) {
    rect = plat::RECT{};
    GetFirstPageClientRect(&rect);
    QMCTemplateDef* def = Template();
    // Without a template origin the page keeps its own, which the window's
    // place below is added to.
    if (def != nullptr && def->m_PositionFlag != 0) {
        if (m_Page != nullptr) m_Page->SetOrigin(def->m_Position);
        return;
    }
    // The reference window: with the placement word the open page of the
    // anchor template (searched from below the topmost towards the first),
    // else the parent while it is open; the first page when neither is.
    QMCPageWindow* reference = nullptr;
    QMCPageList& open = QMCFramePages::GetPageList();
    if (def != nullptr && def->m_AnchorFlag != 0) {
        QMCPageWindow* top = open.GetTail();
        for (QMCPageWindow* p = top != nullptr ? open.GetPrev(top) : nullptr; p != nullptr; p = open.GetPrev(p)) {
            if (p != this && p->GetTemplateIdValue() == def->m_AnchorTemplateId) {
                reference = p;
                break;
            }
        }
    } else if (QMCFramePages::IsPageOpen(m_Parent) != 0) {
        reference = m_Parent;
    }
    if (reference == nullptr) reference = QMCFramePages::GetFirstPage();
    if (reference == nullptr || reference == this) return;
    plat::RECT area = ClientOnScreen(reference->GetHwnd());
    area.top += reference->GetTopInset();
    QMCPoint at;
    QMCPanelDef* panel = nullptr;
    if (def != nullptr && def->m_AnchorFlag != 0) {
        if (QMCTemplateStore* store = PageTemplateStore()) {
            panel = store->FindPanelDef(def->m_AnchorTemplateId, def->m_AnchorPanelId, 0);
        }
    }
    QMCSize extent = size;
    if (panel != nullptr) {
        at = QMCPoint(area.left + panel->m_Position.x, area.top + panel->m_Position.y);
        extent = panel->m_Size;
        // A definition without a size takes it from the reference page's
        // panel of that id.
        if (extent.width <= 0 || extent.height <= 0) {
            if (QMCPanel* shown = reference->FindPanelById(panel->m_PanelId)) {
                extent = QMCSize(shown->GetRect().Width(), shown->GetRect().Height());
            }
        }
    } else {
        at = CentreIn(ToRect(area), size);
    }
    rect = plat::RECT{at.x, at.y, at.x + extent.width, at.y + extent.height};
}

QMCFlag QMCFramedPage::Create() {
    m_Creating = 1;
    if (CreatePanels() == 0) {
        m_Creating = 0;
        return 0;
    }
    QMCTemplateDef* def = Template();
    if (def != nullptr) {
        if (def->m_MiscValue != 0) {
            m_FrameFlag = 1;
            // Bounded to 16-bit coordinates by the template store; below 1
            // it gives no title bar.
            m_TitleHeight = def->m_MiscValue;
            m_BoxWidth = std::max<std::int32_t>(12, m_TitleHeight);
        }
        if (def->m_MiscWord2 == 1) m_FrameFlag = 1;
    }
    QMCPageWindow* parent = m_Parent;
    const bool parentOpen = QMCFramePages::IsPageOpen(parent) != 0;
    if (parentOpen) m_FrameRect = ToRect(ClientOnScreen(parent->GetHwnd()));
    m_MainRect = ToRect(ClientOnScreen(QMCMainFrame::GetMainWindow()));
    if (m_StayOpen <= 0 && m_Marked == 0 && parent != nullptr && parentOpen) {
        parent->IncrementOpenPopupCount();
        m_CountedInParent = true;
    }
    QMCSize size;
    GetSize(size);
    plat::RECT placement{};
    GetPlacement(size, placement);
    const QMCPoint origin = m_Page != nullptr ? m_Page->GetOrigin() : QMCPoint();
    const std::int32_t shadow = GetShadowWidth();
    QMCPageWindow* current = QMCFramePages::GetCurrentPage();
    plat::HWND owner = current != nullptr && current != this ? current->GetHwnd() : QMCMainFrame::GetMainWindow();
    // A child window lives in the main window, placed in its client area.
    if (IsChildWindow()) owner = QMCMainFrame::GetMainWindow();
    const std::int32_t style = m_Page != nullptr ? m_Page->GetOpenArgument() : 0;
    plat::POINT at{placement.left + origin.x, placement.top + origin.y};
    ToWindowCoordinates(at);
    // No start point goes to the opening: the zoom starts where the mouse
    // was last pressed, as for any pop-up opened without one. The page's own
    // zoom point is not set before this, and would start every zoom at the
    // screen's top-left corner; it is taken from that press below, for the
    // closing zoom.
    const plat::HWND made = OpenPopupWindow("", at.x, at.y, size.width + shadow,
                                            size.height + shadow + GetTopInset(), owner, style, nullptr, m_WindowStyle);
    // Fault mended: the opening zoom runs the messages that wait meanwhile,
    // and one of them (the program's closing) may close this page while it
    // is being made; the freed page was then written to. The window made
    // for it goes, and the opening fails without touching the page.
    if (QMCFramePages::IsValidPage(this) == 0) {
        PW_DEBUG(Pages, "a pop-up page was closed while its window opened");
        if (made != nullptr && plat::IsWindow(made)) plat::DestroyWindow(made);
        return 0;
    }
    m_Hwnd = made;
    // A zoom closing shrinks back to where the opening started.
    if (QMCMainFrame* frame = QMCMainFrame::Get()) {
        plat::POINT press{frame->GetMouseDownPoint().x, frame->GetMouseDownPoint().y};
        if (owner != nullptr) plat::ClientToScreen(owner, &press);
        m_ZoomPoint = QMCPoint(press.x, press.y);
    }
    if (m_Hwnd == nullptr) {
        if (m_CountedInParent) parent->DecrementOpenPopupCount();
        m_CountedInParent = false;
        m_Creating = 0;
        return 0;
    }
    QMCFramePages::SetCurrentPage(this);
    if (m_Retained == 0) AdoptPageStack();
    if (CanActivate() != 0) {
        QMCPageWindow* previous = QMCFramePages::GetActivePage();
        QMCFramePages::SetActivePage(this);
        if (previous != nullptr && previous != this && QMCFramePages::IsPageOpen(previous) != 0 &&
            previous->GetTopInset() > 0 && previous->GetHwnd() != nullptr) {
            const plat::RECT strip{0, 0, 32000, previous->GetTopInset() - 1};
            plat::InvalidateRect(previous->GetHwnd(), &strip, plat::FALSE);
        }
        plat::SetFocus(m_Hwnd);
    }
    plat::ShowWindow(m_Hwnd, plat::SW_SHOW);
    m_Creating = 0;
    return 1;
}

void QMCFramedPage::Reparent(QMCPageWindow* parent) {
    m_Parent = parent;
    const plat::HWND old = m_Hwnd;
    if (old == nullptr || !plat::IsWindow(old)) return;
    // A child window belongs to the main window whatever page owns it.
    if (IsChildWindow()) return;
    plat::RECT r{};
    plat::GetWindowRect(old, &r);
    plat::HWND owner = parent != nullptr && parent->GetHwnd() != nullptr ? parent->GetHwnd()
                                                                          : QMCMainFrame::GetMainWindow();
    // Moving house is no opening: no sound and no zoom.
    const QMCFlag wasSuppressed = QMCFramePages::AreEffectsSuppressed();
    QMCFramePages::SuppressEffects();
    const std::int32_t style = m_Page != nullptr ? m_Page->GetOpenArgument() : 0;
    plat::HWND made = OpenPopupWindow("", r.left, r.top, r.right - r.left, r.bottom - r.top, owner, style, nullptr,
                                      m_WindowStyle);
    if (wasSuppressed == 0) QMCFramePages::AllowEffects();
    if (made == nullptr) {
        PW_DEBUG(Pages, "pop-up page %u keeps its window: none made under the new parent", GetPageId());
        return;
    }
    m_Hwnd = made;
    plat::MoveWindow(made, r.left, r.top, r.right - r.left, r.bottom - r.top, plat::TRUE);
    // The windows of the child pages would go with the old one: pop-ups are
    // made again under the new window, child windows move into it.
    for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
        auto* child = static_cast<QMCPageWindow*>(o);
        plat::HWND theirs = child->GetHwnd();
        if (theirs == nullptr || plat::GetParent(theirs) != old) continue;
        if (dynamic_cast<QMCFramedPage*>(child) != nullptr) {
            child->Reparent(this);
        } else {
            plat::SetParent(theirs, made);
        }
    }
    plat::ShowWindow(made, plat::SW_SHOW);
    plat::DestroyWindow(old);
}

QMCFlag QMCFramedPage::SetGrabRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
    return 0;
}

QMCFlag QMCFramedPage::GetFrameCaptionHeight(std::int32_t& height) {
    height = QMCFramePages::GetCaptionHeight();
    return 1;
}

plat::COLORREF QMCFramedPage::GetActiveCaptionColour() { return plat::GetSysColor(plat::COLOR_ACTIVECAPTION); }

plat::COLORREF QMCFramedPage::GetInactiveCaptionColour() { return plat::GetSysColor(plat::COLOR_INACTIVECAPTION); }

QMCFlag QMCFramedPage::DrawFrame() {
    const std::int32_t inset = GetTopInset();
    if (inset <= 0 || m_Hwnd == nullptr || !plat::IsWindow(m_Hwnd)) return 0;
    // The bar lies above the page, so it is drawn in window coordinates.
    plat::HDC dc = plat::GetDC(m_Hwnd);
    if (dc == nullptr) return plat::debug::Fail(plat::debug::Channel::Pages, "title bar: no window DC");
    const bool active = QMCFramePages::GetActivePage() == this && plat::IsWindowEnabled(m_Hwnd);
    plat::HBRUSH brush = plat::CreateSolidBrush(active ? GetActiveCaptionColour() : GetInactiveCaptionColour());
    plat::HGDIOBJ oldBrush = plat::SelectObject(dc, brush);
    plat::RECT client{};
    plat::GetClientRect(m_Hwnd, &client);
    const QMCFlag drawn =
        plat::Rectangle(dc, m_BoxWidth - 1, 0, client.right - GetShadowWidth(), inset + 1) ? 1 : 0;
    if (drawn != 0) DrawControlBox(dc, inset, 0);
    plat::SelectObject(dc, oldBrush);
    plat::DeleteObject(brush);
    plat::ReleaseDC(m_Hwnd, dc);
    return drawn;
}

void QMCFramedPage::DrawControlBox(plat::HDC dc, std::int32_t h, QMCFlag pressed) {
    const std::int32_t right = h + 4;
    const std::int32_t bottom = h;
    const plat::COLORREF frame = plat::GetSysColor(plat::COLOR_WINDOWFRAME);
    FillSolid(dc, frame, 1, 1, right, 2);
    FillSolid(dc, frame, 1, bottom - 1, right, bottom);
    FillSolid(dc, frame, 1, 1, 2, bottom);
    FillSolid(dc, frame, right - 1, 1, right, bottom);
    FillSolid(dc, plat::GetNearestColor(dc, 0xC0C0C0), 2, 2, right - 1, bottom - 1);
    if (h > 4) {
        // A short bar in the middle: its shadow, the bar, its inner line.
        const std::int32_t midY = (1 + bottom) / 2;
        const std::int32_t barLeft = 1 + (right - 1) / 4;
        const std::int32_t barRight = right - (right - 1) / 4;
        FillSolid(dc, 0x808080, barLeft + 1, midY, barRight + 1, midY + 3);
        FillSolid(dc, 0x000000, barLeft, midY - 1, barRight, midY + 2);
        FillSolid(dc, 0xFFFFFF, barLeft + 1, midY, barRight - 1, midY + 1);
    }
    if (pressed != 0) {
        const plat::RECT box{1, 1, right, bottom};
        plat::InvertRect(dc, &box);
    }
}

std::int32_t QMCFramedPage::HitTestFrame(const plat::RECT& w, QMCPoint p, std::int32_t shadow,
                                         QMCFlag closesOnParentClick, std::int32_t topInset,
                                         std::int32_t boxWidth) {
    if (shadow != 0 && p.x <= w.right && p.y <= w.bottom &&
        (p.x >= w.right - shadow || p.y >= w.bottom - shadow) && closesOnParentClick != 0) {
        return kHitSysMenu;
    }
    if (topInset > 0 && p.x >= w.left && p.y >= w.top && p.y <= w.top + topInset) {
        return p.x < w.left + boxWidth ? kHitSysMenu : kHitCaption;
    }
    return kHitClient;
}

std::int32_t QMCFramedPage::NcHitTest(QMCPoint point) {
    QMCTemplateDef* def = Template();
    if (def == nullptr || m_Hwnd == nullptr) return 0;
    plat::RECT w{};
    plat::GetWindowRect(m_Hwnd, &w);
    return HitTestFrame(w, point, GetShadowWidth(), ClosesOnParentClick(), GetTopInset(), m_BoxWidth);
}

QMCFlag QMCFramedPage::RedrawRect(QMCCanvas* canvas) {
    plat::RECT update{};
    if (m_Hwnd != nullptr) plat::GetUpdateRect(m_Hwnd, &update, plat::FALSE);
    if (PostFirstRedrawOnce() == 0) return 0;
    if (QMCPageWindow::RedrawRect(canvas) == 0) return 0;
    if (GetTopInset() > 0 && DrawFrame() == 0) return 0;
    if (canvas == nullptr && GetShadowWidth() > 0) PaintShadow(update);
    return 1;
}

void QMCFramedPage::PaintShadow(const plat::RECT& update) {
    const std::int32_t s = GetShadowWidth();
    plat::RECT client{};
    if (s <= 0 || !plat::GetClientRect(m_Hwnd, &client)) return;
    const std::int32_t cw = client.right;
    const std::int32_t ch = client.bottom;
    QMCMainFrame* frame = QMCMainFrame::Get();
    const std::uint16_t* table = nullptr;
    if (frame != nullptr && frame->BuildPaletteTable() != 0) table = frame->GetPaletteIndexTable();
    struct Strip {
        QMCRect area;   // client coordinates
        QMCRect shade;  // what darkens: all but the first s pixels along the strip
    };
    const Strip strips[] = {
        {QMCRect(0, ch - s, cw - s, ch), QMCRect(s, ch - s, cw - s, ch)},
        {QMCRect(cw - s, 0, cw, ch), QMCRect(cw - s, s, cw, ch)},
    };
    const QMCRect touched = ToRect(update);
    const plat::RECT mine = ClientOnScreen(m_Hwnd);
    QMCWindowCanvas window(m_Hwnd, 0, 0);
    for (const Strip& strip : strips) {
        if (strip.area.IsEmpty() || strip.area.Intersects(touched) == 0) continue;
        QMCOffscreenCanvas canvas(strip.area.Width(), strip.area.Height(), strip.area.left, strip.area.top);
        QMCPageList& pages = QMCFramePages::GetPageList();
        for (QMCPageWindow* page = pages.GetHead(); page != nullptr && page != this; page = pages.GetNext(page)) {
            if (page->GetHwnd() == nullptr || page->GetHwnd() == m_Hwnd) continue;
            // The strip in that page's client coordinates.
            const plat::RECT theirs = ClientOnScreen(page->GetHwnd());
            QMCRect there = strip.area;
            there.Offset(mine.left - theirs.left, mine.top - theirs.top);
            canvas.SetPortRect(there.left, there.top, there.right, there.bottom);
            page->Paint(&canvas, 0);
        }
        canvas.SetPortRect(strip.area.left, strip.area.top, strip.area.right, strip.area.bottom);
        if (table != nullptr && strip.shade.IsEmpty() == 0) canvas.RemapColours(strip.shade, table);
        window.Blit(&canvas, &strip.area, &strip.area, 0);
    }
}

QMCFlag QMCFramedPage::PostFirstRedrawOnce() { return PostFirstRedraw(*this, m_FirstRedraw); }

void QMCFramedPage::MoveBy(std::int32_t dx, std::int32_t dy) {
    if (m_Hwnd == nullptr || (dx == 0 && dy == 0)) return;
    plat::RECT r{};
    plat::GetWindowRect(m_Hwnd, &r);
    plat::MoveWindow(m_Hwnd, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, plat::TRUE);
    for (QMCObject* o = m_Children.GetHead(); o != nullptr; o = m_Children.GetNext(o)) {
        auto* child = static_cast<QMCPageWindow*>(o);
        auto* framed = dynamic_cast<QMCFramedPage*>(child);
        if (framed == nullptr) continue;
        framed->MoveBy(dx, dy);
        // The child keeps this window's client rectangle as it now stands.
        framed->m_FrameRect.Offset(dx, dy);
    }
}

QMCFlag QMCFramedPage::OnMove(plat::HWND window) {
    // Every move of the main window is noted, whichever way this page
    // follows it now: a page whose parent's window is the main window moves
    // with its parent, and after a later adoption by another page it would
    // otherwise follow the main window from where it stood at its opening.
    const bool mainMoved = window == QMCMainFrame::GetMainWindow();
    const QMCRect mainWas = m_MainRect;
    if (mainMoved) m_MainRect = ToRect(ClientOnScreen(window));
    QMCTemplateDef* def = Template();
    if (def == nullptr || def->m_AnchorFlag == 0 || m_Hwnd == nullptr || window == m_Hwnd) return 1;
    if (QMCFramePages::IsPageOpen(m_Parent) != 0 && window == m_Parent->GetHwnd()) {
        const plat::RECT now = ClientOnScreen(window);
        MoveBy(now.left - m_FrameRect.left, now.top - m_FrameRect.top);
        m_FrameRect = ToRect(now);
    } else if (mainMoved) {
        // Kept where it was relative to the main window's client area: it
        // moves by the main window's own distance, whatever page opened it.
        const bool parentOpen = QMCFramePages::IsPageOpen(m_Parent) != 0;
        // A pop-up over another pop-up moves with that one, which carries it
        // along; moving it here as well would move it twice.
        if (parentOpen && dynamic_cast<QMCFramedPage*>(m_Parent) != nullptr) return 1;
        if (mainWas.IsEmpty() == 0) MoveBy(m_MainRect.left - mainWas.left, m_MainRect.top - mainWas.top);
        // A page in the main window (the parent) moved with it.
        if (parentOpen) m_FrameRect = ToRect(ClientOnScreen(m_Parent->GetHwnd()));
    } else {
        return 1;
    }
    // The shadow shows what now lies beneath it.
    if (GetShadowWidth() > 0) {
        plat::RECT all{};
        plat::GetClientRect(m_Hwnd, &all);
        PaintShadow(all);
    }
    return 1;
}

QMCFlag QMCFramedPage::Open() {
    FireEvent(KwEvt::on_open, static_cast<std::int32_t>(GetPageType().GetValue()));
    return QMCPageWindow::Open();
}

// ---- movable page ----------------------------------------------------------------------

QMCMovablePage::QMCMovablePage(QMCPanelTypeId dragPanelType, QMCPanelTypeId parentPanelType)
    : m_DragPanelType(dragPanelType), m_ParentPanelType(parentPanelType) {}

QMCMovablePage::~QMCMovablePage() {
    if (m_Dragging != 0 && QMCFramePages::GetCaptureObject() == this) QMCFramePages::ReleaseCaptureObject();
}

QMCFlag QMCMovablePage::Create() {
    if (QMCFramedPage::Create() == 0) return 0;
    // The drag stays inside the parent's panel of the parent panel type
    // (on the screen), else inside the parent's client area.
    QMCPageWindow* parent = m_Parent;
    if (QMCFramePages::IsPageOpen(parent) != 0 && parent->GetHwnd() != nullptr) {
        plat::RECT bounds = ClientOnScreen(parent->GetHwnd());
        if (QMCPage* page = parent->GetPage()) {
            QMCPanelList& panels = page->GetPanels();
            for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
                if (p->GetTypeId() != m_ParentPanelType) continue;
                const QMCRect& r = p->GetRect();
                // The panel's rectangle is the bound, not grown: a panel
                // smaller than this window could never hold it, and grown
                // around a panel far from the window (a bar along the page's
                // foot under a pop-up at its top) it would hold the window
                // nowhere near, so that it could never move. The parent's
                // client area bounds it then.
                plat::RECT mine{};
                if (m_Hwnd != nullptr) plat::GetWindowRect(m_Hwnd, &mine);
                if (r.Width() < mine.right - mine.left || r.Height() < mine.bottom - mine.top) {
                    PW_DEBUG(Pages, "pop-up page %u: panel %d of the page below cannot hold it; dragged within that page",
                             GetPageId(), static_cast<int>(p->GetId()));
                    break;
                }
                const std::int32_t top = bounds.top + parent->GetTopInset();
                bounds = plat::RECT{bounds.left + r.left, top + r.top, bounds.left + r.right, top + r.bottom};
                break;
            }
        }
        m_DragBounds = ToRect(bounds);
    } else {
        plat::RECT screen{0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN)};
        m_DragBounds = ToRect(screen);
    }
    if (m_Page != nullptr) {
        QMCPanelList& panels = m_Page->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
            if (p->GetTypeId() == m_DragPanelType) {
                m_DragPanel = p;
                break;
            }
        }
    }
    return 1;
}

QMCFlag QMCMovablePage::IsInGrabArea(const QMCPoint& point) const {
    if (m_GrabAreas == nullptr) return 1;
    for (const QMCRect& r : *m_GrabAreas) {
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return 1;
    }
    return 0;
}

void QMCMovablePage::SetCursorFor(const QMCPoint& point) {
    QMCFramePages::SetCursorByName(IsInGrabArea(point) != 0 ? m_HoverCursor.CStr() : m_NormalCursor.CStr());
}

void QMCMovablePage::GetCursorClientPoint(QMCPoint& point) {
    plat::POINT p{0, 0};
    plat::GetCursorPos(&p);
    if (m_Hwnd != nullptr) plat::ScreenToClient(m_Hwnd, &p);
    point = QMCPoint(p.x, p.y);
}

void QMCMovablePage::GrabByTemplateRect() {
    // The template's rectangle is where a drag may start; without one the
    // page moves only by its title bar.
    QMCTemplateDef* def = Template();
    if (def != nullptr && def->m_RectFlag != 0) {
        SetGrabAreas({def->m_Rect});
    } else {
        SetGrabAreas({});
    }
}

QMCPoint QMCMovablePage::CursorOnPage() {
    // The cursor query may answer in other coordinates than the window's
    // client area (a child window's answers in its parent's).
    QMCPoint point;
    GetCursorClientPoint(point);
    QMCPoint origin;
    GetCursorOrigin(origin);
    return QMCPoint(point.x - origin.x, point.y - origin.y);
}

QMCFlag QMCMovablePage::Open() {
    const QMCFlag opened = QMCFramedPage::Open();
    SetCursorFor(CursorOnPage());
    return opened;
}

bool QMCMovablePage::DragTarget(const plat::RECT& window, std::int32_t dx, std::int32_t dy, const QMCRect& bounds,
                                plat::POINT& topLeft) {
    plat::RECT next = window;
    plat::OffsetRect(&next, dx, dy);
    if (next.right <= bounds.left || next.left >= bounds.right || next.bottom <= bounds.top ||
        next.top >= bounds.bottom) {
        return false;
    }
    // The far edges first, so that a window larger than the bounds keeps
    // its top-left inside them.
    if (next.right > bounds.right) plat::OffsetRect(&next, bounds.right - next.right, 0);
    if (next.bottom > bounds.bottom) plat::OffsetRect(&next, 0, bounds.bottom - next.bottom);
    if (next.left < bounds.left) plat::OffsetRect(&next, bounds.left - next.left, 0);
    if (next.top < bounds.top) plat::OffsetRect(&next, 0, bounds.top - next.top);
    if (next.left == window.left && next.top == window.top) return false;
    topLeft = plat::POINT{next.left, next.top};
    return true;
}

void QMCMovablePage::RepaintUncovered(const plat::RECT& old) {
    QMCPageList& pages = QMCFramePages::GetPageList();
    for (QMCPageWindow* page = pages.GetHead(); page != nullptr; page = pages.GetNext(page)) {
        if (page == this || page->GetHwnd() == nullptr || page->GetHwnd() == m_Hwnd) continue;
        plat::POINT topLeft{old.left, old.top};
        plat::ScreenToClient(page->GetHwnd(), &topLeft);
        page->PaintRect(nullptr, QMCRect(topLeft.x, topLeft.y, topLeft.x + (old.right - old.left),
                                         topLeft.y + (old.bottom - old.top)),
                        1);
        plat::ValidateRect(page->GetHwnd(), nullptr);
    }
    if (m_Page != nullptr) {
        QMCPanelList& panels = m_Page->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
            if (p != m_DragPanel) p->Draw(nullptr, nullptr, 1);
        }
    }
    DrawFrame();
    if (GetShadowWidth() > 0 && m_Hwnd != nullptr) {
        plat::RECT all{};
        plat::GetClientRect(m_Hwnd, &all);
        PaintShadow(all);
    }
    if (m_Hwnd != nullptr) plat::ValidateRect(m_Hwnd, nullptr);
}

bool QMCMovablePage::DragTo(const QMCPoint& point) {
    if (m_Hwnd == nullptr) return false;
    plat::RECT window{};
    plat::GetWindowRect(m_Hwnd, &window);
    plat::POINT topLeft{};
    if (!DragTarget(window, point.x - m_GrabPoint.x, point.y - m_GrabPoint.y, m_DragBounds, topLeft)) {
        PW_DEBUG(Pages, "pop-up page %u: no move to %d,%d within %d,%d-%d,%d", GetPageId(), point.x, point.y,
                 m_DragBounds.left, m_DragBounds.top, m_DragBounds.right, m_DragBounds.bottom);
        return false;
    }
    // A child window is placed in its parent's client coordinates.
    if (IsChildWindow()) {
        if (const plat::HWND parent = plat::GetParent(m_Hwnd)) plat::ScreenToClient(parent, &topLeft);
    }
    plat::SetWindowPos(m_Hwnd, nullptr, topLeft.x, topLeft.y, 0, 0,
                       plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOREDRAW);
    RepaintUncovered(window);
    return true;
}

QMCFlag QMCMovablePage::OnLButtonDown(QMCPoint point) {
    PW_DEBUG(Pages, "pop-up page %u: press at %d,%d", GetPageId(), point.x, point.y);
    if (QMCFramePages::GetPageList().GetTail() != this || IsInGrabArea(point) == 0) {
        PW_DEBUG(Pages, "pop-up page %u: no drag (%s)", GetPageId(),
                 IsInGrabArea(point) == 0 ? "outside its grab areas" : "not the topmost page");
        return QMCFramedPage::OnLButtonDown(point);
    }
    m_Dragging = 1;
    m_GrabPoint = point;
    plat::GetCursorPos(&m_LastCursor);
    QMCFramePages::SetCaptureObject(this);
    QMCFramePages::SetCursorByName(m_DragCursor.CStr());
    if (m_DragPanel != nullptr) {
        SetCapturePanel(m_DragPanel);
    } else if (m_Hwnd != nullptr) {
        // SetCapturePanel takes the mouse for the window whatever the panel
        // it is given, so a page with no panel to drag by takes it for its
        // window all the same: the release that ends the drag reaches it
        // wherever it is made, past the program's window too.
        plat::SetCapture(m_Hwnd);
    }
    return 1;
}

QMCFlag QMCMovablePage::OnMouseMove(QMCPoint point) {
    if (m_Dragging == 0) return QMCFramedPage::OnMouseMove(point);
    // The moves queued meanwhile are one move: the queue is emptied (other
    // messages run) and the cursor read where it is now.
    plat::MSG msg{};
    while (m_Dragging != 0 && plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
        if (msg.message == plat::WM_QUIT) {
            // The program is ending: the drag ends and the quit goes on.
            PW_DEBUG(Pages, "page %u: drag ended by a quit message", GetPageId());
            OnLButtonUp(m_GrabPoint);
            plat::PostQuitMessage(static_cast<int>(msg.wParam));
            return 1;
        }
        if (msg.message == plat::WM_MOUSEMOVE) continue;
        plat::TranslateMessage(&msg);
        plat::DispatchMessageA(&msg);
        // Fault mended: what the message ran (a wait's end and the ClosePage
        // queued after it, a timer, the program's closing) may have closed
        // this page and deleted it under its own drag, and the loop went on
        // reading the freed page. A page no longer open ends the drag here;
        // its closing released the capture, and nothing of it is touched.
        if (QMCFramePages::IsValidPage(this) == 0) {
            PW_DEBUG(Pages, "a dragged page was closed during its drag");
            return 1;
        }
    }
    if (m_Dragging == 0) return 1;  // a release in the queue ended the drag
    // The cursor where it is now; unmoved on the screen means no step (its
    // client point changes with the window, so the screen point is kept).
    plat::POINT screen{0, 0};
    plat::GetCursorPos(&screen);
    if (screen.x == m_LastCursor.x && screen.y == m_LastCursor.y) return 1;
    m_LastCursor = screen;
    DragTo(CursorOnPage());
    return 1;
}

QMCFlag QMCMovablePage::OnLButtonUp(QMCPoint point) {
    if (m_Dragging == 0) return QMCFramedPage::OnLButtonUp(point);
    // The release may reach this page from another window: its own client
    // point is where the cursor is.
    point = CursorOnPage();
    SetCursorFor(point);
    m_Dragging = 0;
    if (QMCFramePages::GetCaptureObject() == this) QMCFramePages::ReleaseCaptureObject();
    ReleaseCapturePanel();
    StopAllMedia(0);
    // The last move. What it uncovers is painted again like every step's:
    // a move without a redraw and only an update would leave the window's
    // old picture standing on the page beneath.
    if (m_MoveOnRelease != 0 && (point.x != m_GrabPoint.x || point.y != m_GrabPoint.y) && DragTo(point)) {
        plat::UpdateWindow(m_Hwnd);
    }
    return 1;
}

// ---- pop-up page ------------------------------------------------------------------------

QMCPopupPage::QMCPopupPage()
    : QMCMovablePage(QMCPanelTypeId(KwPanel::Display), QMCPanelTypeId(KwPanel::Display)) {}

QMCPopupPage::~QMCPopupPage() = default;

QMCFlag QMCPopupPage::BindPage(QMCPage* page) {
    const QMCFlag bound = QMCMovablePage::BindPage(page);
    GrabByTemplateRect();
    return bound;
}

QMCFlag QMCPopupPage::SetGrabRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    SetGrabAreas({QMCRect(left, top, right, bottom)});
    return 1;
}
