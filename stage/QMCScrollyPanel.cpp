/*
 * Implements a panel whose content can be larger than its view and scrolls by pixel, by view or by
 * an amount. It also implements a locator: an object that shows a small picture of that content
 * with a marker framing the visible part. The locator finds its panel by id among the open pages
 * in Create and registers itself with SetLocator. After that each holds a pointer to the other and
 * clears it when it closes or is destroyed. Scrolling the panel moves the marker through
 * SetScrollPosition; dragging the marker maps the marker's offset back to a content position and
 * calls the panel's ScrollTo. In both, a fits flag turns scrolling and dragging off while the
 * content fits in the view.
 */
#include "stage/QMCScrollyPanel.h"

#include <algorithm>
#include <new>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"

// ---- scrolly panel ---------------------------------------------------------------------------

QMCScrollyPanel::~QMCScrollyPanel() { QMCScrollyPanel::OnClosing(); }

void QMCScrollyPanel::OnClosing() {
    // The destructor also comes here, so the locator never keeps a pointer to a panel that is
    // gone.
    if (m_Locator != nullptr) m_Locator->ForgetTrackedPanel(this);
    m_Locator = nullptr;
}

QMCFlag QMCScrollyPanel::Create() {
    if (m_View.IsEmpty() != 0) m_View = m_Rect;
    const QMCFlag result = QMCPanel::Create();
    // The fits flag is recomputed only after the base panel's Create has run.
    UpdateFits();
    return result;
}

QMCFlag QMCScrollyPanel::UpdateFits() {
    if (m_View.IsEmpty() != 0) m_View = m_Rect;
    // The content fits only when both axes fit: a 400x300 view over 400x900 content gives 0.
    m_Fits = m_Extent.x <= m_View.Width() && m_View.Height() >= m_Extent.y ? 1 : 0;
    return m_Fits;
}

void QMCScrollyPanel::ApplyScroll(const QMCPoint& position, QMCFlag redraw) {
    m_ScrollPos = position;
    // The new position is stored before listeners are told and the marker moves; the marker
    // redraws itself, and the panel draws last when asked to.
    NotifyScroll();
    if (m_Locator != nullptr) m_Locator->SetScrollPosition(position.x, position.y, 1);
    if (redraw != 0) Draw(nullptr, nullptr, 1);
}

void QMCScrollyPanel::ScrollTo(std::int32_t x, std::int32_t y, QMCFlag redraw) {
    if (m_Fits != 0) return;
    // Only the far edge limits x and y: with an extent of 1000 and a view of 300, y = 900 becomes
    // 700.
    if (x + m_View.Width() > m_Extent.x) x = m_Extent.x - m_View.Width();
    if (y + m_View.Height() > m_Extent.y) y = m_Extent.y - m_View.Height();
    ApplyScroll(QMCPoint(x, y), redraw);
}

namespace {
// One step back along an axis: a pixel while above 0, a view or an amount
// limited at 0.
std::int32_t StepBack(std::int32_t at, std::int32_t mode, std::int32_t view, std::int32_t amount) {
    switch (mode) {
        case QMCScrollyPanel::kByPixel: return at > 0 ? at - 1 : at;
        case QMCScrollyPanel::kByView: return std::max(0, at - view);
        // In the view mode, 250 with a view of 300 goes to 0; in the amount mode, 120 less 200
        // also stops at 0.
        default: return std::max(0, at - amount);
    }
}
// One step on: a pixel while the view still fits, a view or an amount
// limited at the content's far edge.
std::int32_t StepOn(std::int32_t at, std::int32_t mode, std::int32_t view, std::int32_t amount, std::int32_t extent) {
    switch (mode) {
        // With a view of 300 over 1000, a pixel step moves 699 to 700 and leaves 700 where it is.
        case QMCScrollyPanel::kByPixel: return at + 1 + view <= extent ? at + 1 : at;
        // A view step from 500 would leave 500+600 > 1000, so it ends at 700; from 100 it goes to
        // 400.
        case QMCScrollyPanel::kByView: return at + 2 * view > extent ? extent - view : at + view;
        // An amount of 200 from 600 would pass the edge (600+300+200 > 1000), so it ends at 700.
        default: return at + view + amount > extent ? extent - view : at + amount;
    }
}
}  // namespace

void QMCScrollyPanel::ScrollLeft(std::int32_t mode, std::int32_t amount) {
    // Each of the four scroll methods does nothing while the content fits, and each redraws after
    // moving.
    if (m_Fits != 0) return;
    ApplyScroll(QMCPoint(StepBack(m_ScrollPos.x, mode, m_View.Width(), amount), m_ScrollPos.y), 1);
}

void QMCScrollyPanel::ScrollRight(std::int32_t mode, std::int32_t amount) {
    if (m_Fits != 0) return;
    ApplyScroll(QMCPoint(StepOn(m_ScrollPos.x, mode, m_View.Width(), amount, m_Extent.x), m_ScrollPos.y), 1);
}

void QMCScrollyPanel::ScrollUp(std::int32_t mode, std::int32_t amount) {
    if (m_Fits != 0) return;
    ApplyScroll(QMCPoint(m_ScrollPos.x, StepBack(m_ScrollPos.y, mode, m_View.Height(), amount)), 1);
}

void QMCScrollyPanel::ScrollDown(std::int32_t mode, std::int32_t amount) {
    if (m_Fits != 0) return;
    ApplyScroll(QMCPoint(m_ScrollPos.x, StepOn(m_ScrollPos.y, mode, m_View.Height(), amount, m_Extent.y)), 1);
}

QMCFlag QMCScrollyPanel::SetSource(const QMCString& name, QMCFlag keep, QMCObjectTypeId type) {
    const QMCFlag result = SetObjectSource(name, type);
    // Fits is recomputed before the locator lays out again, so the locator measures the new
    // content; keep is passed on to the locator's Relayout.
    UpdateFits();
    if (m_Locator != nullptr) m_Locator->Relayout(keep);
    return result;
}

void QMCScrollyPanel::SetLocator(QMCLocator* locator, QMCFlag redraw) {
    m_Locator = locator;
    // The marker moves to the current position at once; a null locator only unlinks.
    if (locator != nullptr) locator->SetScrollPosition(m_ScrollPos.x, m_ScrollPos.y, redraw);
}

// ---- locator ---------------------------------------------------------------------------------

namespace {
// Outer and inner frame colours for the marker, idle and while the mouse is captured.
constexpr plat::COLORREF kIdleOuter = plat::PALETTERGB(165, 13, 13);
constexpr plat::COLORREF kIdleInner = plat::PALETTERGB(213, 12, 11);
constexpr plat::COLORREF kDragOuter = plat::PALETTERGB(0, 0, 132);
constexpr plat::COLORREF kDragInner = plat::PALETTERGB(161, 212, 241);
}  // namespace

QMCLocator::QMCLocator() { m_Cursor = "Hand"; }

QMCLocator::~QMCLocator() {
    // The panel's pointer is cleared before the picture goes, so the panel cannot reach a dead
    // locator.
    if (m_TrackedPanel != nullptr) m_TrackedPanel->ForgetLocator(this);
    m_TrackedPanel = nullptr;
    QMCLocator::Destroy();
}

QMCFlag QMCLocator::Destroy() {
    m_Image.Delete();
    return 1;
}

QMCFlag QMCLocator::Reset() {
    if (QMCDisplayObject::Reset() == 0) return 0;
    SetStyleFlags(kStyleOwnCapture);
    m_Dragging = 0;
    return 1;
}

QMCFlag QMCLocator::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // A drag is ended before anything else is read, also when the read fails.
    m_Dragging = 0;
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCBaseString name;
    ReadTableString(archive, name).ReadInt32(m_TrackedPanelId);
    if (archive.Fail() != 0) {
        PW_DEBUG(Pages, "locator %d: its record is cut short", m_Id);
        return 0;
    }
    m_ImageName = name;
    // The record's style replaced what Reset set. Without OwnCapture a
    // marker drag released off the little picture never reaches the
    // locator: the drag is not ended and, with NoRefresh, the panel never
    // scrolls to where the marker was left. So the locator keeps the mouse
    // through a drag, wherever the button is released.
    SetStyleFlags(kStyleOwnCapture);
    return 1;
}

std::int32_t QMCLocator::Scale(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    if (denominator == 0) return 0;
    // The product is taken in 64 bits and the quotient truncates toward zero: 300*99/1000 gives
    // 29. A zero denominator gives 0.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * numerator / denominator);
}

QMCScrollyPanel* QMCLocator::FindTrackedPanel() {
    QMCPageList& pages = QMCFramePages::GetPageList();
    for (QMCPageWindow* page = pages.GetHead(); page != nullptr; page = pages.GetNext(page)) {
        // The first page holding the id decides: a panel that does not scroll ends the search with
        // null.
        if (QMCPanel* panel = page->FindPanelById(m_TrackedPanelId)) {
            auto* scrolly = dynamic_cast<QMCScrollyPanel*>(panel);
            if (scrolly == nullptr) PW_DEBUG(Pages, "locator %d: panel %d does not scroll", m_Id, m_TrackedPanelId);
            return scrolly;
        }
    }
    PW_DEBUG(Pages, "locator %d: no open panel %d to track", m_Id, m_TrackedPanelId);
    return nullptr;
}

bool QMCLocator::MeasurePanel() {
    m_PanelRect = m_TrackedPanel->GetRect();
    const QMCPoint extent = m_TrackedPanel->GetExtent();
    const std::int32_t viewWidth = m_PanelRect.Width();
    const std::int32_t viewHeight = m_PanelRect.Height();
    // When both axes fit, false is returned and the stored sizes keep their earlier values.
    if (viewWidth >= extent.x && viewHeight >= extent.y) return false;
    m_ContentRect = m_PanelRect;
    // The content rectangle starts at the panel's corner and spans the extent, cut to 16 bits.
    m_ContentRect.right = static_cast<std::int16_t>(m_ContentRect.left + extent.x);
    m_ContentRect.bottom = static_cast<std::int16_t>(m_ContentRect.top + extent.y);
    m_ViewWidth = viewWidth;
    m_ViewHeight = viewHeight;
    m_ContentWidth = extent.x;
    m_ContentHeight = extent.y;
    return true;
}

QMCFlag QMCLocator::Create() {
    Destroy();
    LoadImage(m_Image, m_ImageName, 0, 1);
    if (!m_Image.IsNull()) {
        // The locator takes the picture's size; without a picture the record's rectangle stays.
        m_Rect.right = static_cast<std::int16_t>(m_Rect.left + BitmapWidth(m_Image));
        m_Rect.bottom = static_cast<std::int16_t>(m_Rect.top + BitmapHeight(m_Image));
    }
    m_Dragging = 0;
    // Any earlier panel is unlinked before a new one is looked up.
    if (m_TrackedPanel != nullptr) m_TrackedPanel->ForgetLocator(this);
    m_TrackedPanel = FindTrackedPanel();
    if (m_TrackedPanel == nullptr) {
        // Ending Create here would leave the marker an empty rectangle at the
        // panel's corner and fits 0, so a press would start dragging a marker
        // that is not on the picture, for a locator that tracks nothing: the
        // marker frames the whole picture and presses do nothing instead.
        m_Marker = m_Rect;
        m_Marker.right = static_cast<std::int16_t>(m_Marker.right - 1);
        m_MarkerSize = QMCSize(m_Rect.Width(), m_Rect.Height());
        m_Fits = 1;
        return 1;
    }
    const std::int32_t width = m_Rect.Width();
    const std::int32_t height = m_Rect.Height();
    if (MeasurePanel()) {
        m_Fits = 0;
        m_Marker = m_Rect;
        // For a 100x80 picture, a 400x300 view and 1000x900 content, the right edge is left +
        // 400*99/1000 = left + 39, and the bottom is top + 300*80/900 - 1 = top + 25.
        m_Marker.right = static_cast<std::int16_t>(m_Rect.left + Scale(m_ViewWidth, width - 1, m_ContentWidth));
        m_Marker.bottom = static_cast<std::int16_t>(m_Rect.top + Scale(m_ViewHeight, height, m_ContentHeight) - 1);
        m_MarkerSize = QMCSize(m_Marker.Width(), m_Marker.Height());
        // The page is still being built: it is drawn whole right after.
        m_TrackedPanel->SetLocator(this, 0);
    } else {
        // Linked all the same, so that each forgets the other when it goes.
        m_TrackedPanel->SetLocator(this, 0);
        m_Marker = m_Rect;
        m_Marker.right = static_cast<std::int16_t>(m_Marker.right - 1);
        m_MarkerSize = QMCSize(width, height);
        m_Fits = 1;
    }
    return 1;
}

QMCFlag QMCLocator::Redraw() { return RedrawThroughPanel(GetRect(), 1); }

QMCFlag QMCLocator::SetScrollPosition(std::int32_t x, std::int32_t y, QMCFlag redraw) {
    if (x != m_Last.x) {
        // Only an axis whose position changed is mapped again: x = 600 with a width of 100 and
        // content of 1000 gives left + 59. The far edges are always rebuilt from the stored marker
        // size.
        m_Marker.left = static_cast<std::int16_t>(m_Rect.left + Scale(x, m_Rect.Width() - 1, m_ContentWidth));
        m_Last.x = static_cast<std::int16_t>(x);
    }
    m_Marker.right = static_cast<std::int16_t>(m_Marker.left + m_MarkerSize.width);
    if (y != m_Last.y) {
        m_Marker.top = static_cast<std::int16_t>(m_Rect.top + Scale(y, m_Rect.Height(), m_ContentHeight));
        m_Last.y = static_cast<std::int16_t>(y);
    }
    m_Marker.bottom = static_cast<std::int16_t>(m_Marker.top + m_MarkerSize.height);
    if (redraw != 0) return Redraw();
    return 1;
}

QMCFlag QMCLocator::ScrollTrackedPanel() {
    if (m_Dragging != 0) {
        // The drag maps back: a marker 59 pixels in gives 1000*59/99 = 595, so truncation can land
        // a few pixels short of where the panel was.
        m_Last.x = static_cast<std::int16_t>(Scale(m_ContentWidth, m_Marker.left - m_Rect.left, m_Rect.Width() - 1));
        m_Last.y = static_cast<std::int16_t>(Scale(m_ContentHeight, m_Marker.top - m_Rect.top, m_Rect.Height()));
        // With NoRefresh a drag only records the position; the panel scrolls when the button is
        // released, through OnClick.
        if (TestStyleFlags(kStyleNoRefresh) != 0) return 1;
    }
    if (m_TrackedPanel != nullptr) m_TrackedPanel->ScrollTo(m_Last.x, m_Last.y, 1);
    return 1;
}

QMCFlag QMCLocator::Relayout(QMCFlag keep) {
    // While the content fits there is no marker to keep centred.
    if (m_Fits != 0) keep = 1;
    const QMCPoint centre(m_Marker.left + m_Marker.Width() / 2, m_Marker.top + m_Marker.Height() / 2);
    const std::int32_t width = m_Rect.Width();
    const std::int32_t height = m_Rect.Height();
    if (m_TrackedPanel != nullptr && MeasurePanel()) {
        m_Marker = m_Rect;
        // Unlike Create, the full width and height are used here without the one-pixel trims.
        m_Marker.right = static_cast<std::int16_t>(m_Rect.left + Scale(m_ViewWidth, width, m_ContentWidth));
        m_Marker.bottom = static_cast<std::int16_t>(m_Rect.top + Scale(m_ViewHeight, height, m_ContentHeight));
        m_MarkerSize = QMCSize(m_Marker.Width(), m_Marker.Height());
        m_Fits = 0;
    } else {
        m_Marker = m_Rect;
        m_MarkerSize = QMCSize(width, height);
        m_Fits = 1;
    }
    if (keep == 0 && m_Fits == 0) {
        // The marker stays centred where it was, limited only at the picture's left and top, and
        // m_Last is mapped back from that spot.
        std::int32_t left = std::max<std::int32_t>(centre.x - m_MarkerSize.width / 2, m_Rect.left);
        std::int32_t top = std::max<std::int32_t>(centre.y - m_MarkerSize.height / 2, m_Rect.top);
        m_Marker.Set(left, top, left + m_MarkerSize.width, top + m_MarkerSize.height);
        m_Last.x = static_cast<std::int16_t>(Scale(m_ContentWidth, left - m_Rect.left, width));
        m_Last.y = static_cast<std::int16_t>(Scale(m_ContentHeight, top - m_Rect.top, height));
    } else {
        // Otherwise the panel returns to its origin.
        m_Last = QMCPoint(0, 0);
    }
    ScrollTrackedPanel();
    return Redraw();
}

QMCFlag QMCLocator::OnMouseDown(const QMCPoint& point) {
    // Presses are ignored while hidden or while the content fits.
    if (m_Visible == 0 || m_Fits != 0) return 1;
    StopAllMedia(0);
    m_Dragging = 0;
    // The locator takes the mouse so that later moves and the release come to it.
    if (m_Panel != nullptr) m_Panel->SetCaptureObject(this);
    if (m_Marker.PtInRect(point) != 0) {
        m_Dragging = 1;
        // The offset keeps the marker under the same point of the cursor while it is dragged.
        m_DragOffset = QMCPoint(point.x - m_Marker.left, point.y - m_Marker.top);
    } else {
        m_DragOffset = QMCPoint(0, 0);
    }
    return 1;
}

QMCFlag QMCLocator::OnMouseMove(const QMCPoint& point) {
    if (m_Visible == 0) return 1;
    if (m_Fits != 0) return QMCDisplayObject::OnMouseMove(point);
    SetCursorByName(m_Cursor.GetData());
    if (HasCapture() == 0 || m_Dragging == 0) return 1;
    std::int32_t top = point.y - m_DragOffset.y;
    std::int32_t left = point.x - m_DragOffset.x;
    // With the picture from 0 to 80 and a marker 25 tall, a point at 78 with an offset of 10 gives
    // 68, which is limited to 55.
    top = std::max<std::int32_t>(std::min<std::int32_t>(top, m_Rect.bottom - m_MarkerSize.height), m_Rect.top);
    left = std::max<std::int32_t>(std::min<std::int32_t>(left, m_Rect.right - m_MarkerSize.width), m_Rect.left);
    // A move that leaves the marker where it is costs no redraw and no scroll.
    if (top == m_Marker.top && left == m_Marker.left) return 1;
    m_Marker.Set(left, top, left + m_MarkerSize.width, top + m_MarkerSize.height);
    if (Redraw() == 0) return 0;
    ScrollTrackedPanel();
    return 1;
}

QMCFlag QMCLocator::OnClick(const QMCPoint&, std::int32_t flags) {
    if (m_Visible == 0) return 1;
    // The mouse is given back before anything else, also for clicks with flags.
    if (HasCapture() != 0) QMCFramePages::ReleaseCaptureObject();
    if (flags != 0) return 1;
    // Release ends the drag; with NoRefresh this is where the panel finally scrolls.
    if (m_Fits == 0 && (m_Dragging != 0 || TestStyleFlags(kStyleNoRefresh) != 0)) {
        m_Dragging = 0;
        if (Redraw() == 0) return 0;
        ScrollTrackedPanel();
    }
    return 1;
}

QMCFlag QMCLocator::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_Visible == 0) return 1;
    // The picture is drawn first; without one nothing more is drawn and the call fails.
    if (m_Image.IsNull() || DrawDibSection(canvas, clip, m_Image, 0) == 0) return 0;
    QMCCanvas* target = canvas != nullptr ? canvas : GetCanvas();
    if (target == nullptr) return 0;
    plat::HDC dc = target->GetDC();
    QMCPoint origin;
    target->GetOrigin(origin);
    // Holding the capture picks the drag colours, so the marker changes colour while the mouse is
    // held.
    const bool dragging = HasCapture() != 0;
    plat::HPEN outer = plat::CreatePen(plat::PS_INSIDEFRAME, 1, dragging ? kDragOuter : kIdleOuter);
    plat::HPEN inner = plat::CreatePen(plat::PS_INSIDEFRAME, 1, dragging ? kDragInner : kIdleInner);
    QMCFlag result = 0;
    if (dc != nullptr && outer != nullptr && inner != nullptr) {
        QMCRect frame = m_Marker;
        frame.Offset(-origin.x, -origin.y);
        plat::HGDIOBJ previous = plat::SelectObject(dc, outer);
        // The outer pen draws the edge and a frame two pixels in; the inner pen fills the frame
        // one pixel in between them.
        DrawFrameRect(dc, frame.left, frame.top, frame.right, frame.bottom);
        QMCRect in2 = frame;
        in2.Inflate(-2, -2);
        DrawFrameRect(dc, in2.left, in2.top, in2.right, in2.bottom);
        if (plat::SelectObject(dc, inner) != nullptr) {
            QMCRect in1 = frame;
            in1.Inflate(-1, -1);
            DrawFrameRect(dc, in1.left, in1.top, in1.right, in1.bottom);
            result = 1;
        }
        // The earlier pen is selected back before the pens are deleted below.
        plat::SelectObject(dc, previous);
    } else {
        PW_DEBUG(Graphics, "locator %d: no pen for the marker", m_Id);
    }
    if (outer != nullptr) plat::DeleteObject(outer);
    if (inner != nullptr) plat::DeleteObject(inner);
    // A canvas fetched here is released; one passed in belongs to the caller.
    if (canvas == nullptr) ReleaseCanvas(target);
    return result;
}

// ---- registration ----------------------------------------------------------------------------

void InstallScrollyPanel() {
    // The factories allocate without throwing, so a failed allocation yields null.
    RegisterPanelClass(KwPanel::ScrollyPanel, []() -> QMCPanel* { return new (std::nothrow) QMCScrollyPanel; });
    RegisterDisplayObjectClass(KwObj::Locator, []() -> QMCDisplayObject* { return new (std::nothrow) QMCLocator(); });
}
