/*
 * Implements a scrollable list object that builds its data source and list style by name, then
 * routes mouse input and timer ticks into selection and scrolling. SelectItem and ScrollTo take
 * member-function callbacks, so each caller chooses whether a change scrolls the view and whether
 * it redraws. Every change of selection, scroll position or length is passed to the linked group
 * through Notify. A mouse down captures the mouse and starts a 100 ms timer; each tick in
 * HandleMessage scrolls toward the mouse while it is outside the rectangle, faster the longer it
 * stays out. Draw clips to the area, fills the background unless it is the see-through colour, and
 * leaves the items to the list style.
 */
#include "stage/QMCCollage.h"

#include <algorithm>
#include <new>

#include "core/QMCArchive.h"
#include "core/QMCFileHelpers.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "graphics/QMCGraphicsPort.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "script/QMCFactories.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCIndexData.h"
#include "stage/QMCPanel.h"

namespace {

// Milliseconds between auto-scroll ticks.
constexpr std::int32_t kAutoScrollPeriodMs = 100;
// Ticks between two increases of the auto-scroll speed.
constexpr std::int32_t kAutoScrollCountdown = 10;
// Upper bound for the auto-scroll speed, in list positions per tick.
constexpr std::int32_t kAutoScrollMaxSpeed = 4095;

// The colour that leaves the panel's background visible: the palette's
// entry of the transparent index, black when that entry is a special one.
QMCColour SeeThroughColour() {
    plat::PALETTEENTRY entry{};
    plat::HPALETTE palette = gfx::AppPalette();
    // Anything other than exactly one entry copied, or an entry with flags set, gives the default
    // colour.
    if (palette == nullptr || plat::GetPaletteEntries(palette, static_cast<plat::UINT>(gfx::TransparentColour()), 1, &entry) != 1 ||
        entry.peFlags != 0) {
        return QMCColour();
    }
    return QMCColour(entry.peRed, entry.peGreen, entry.peBlue);
}

}  // namespace

QMCCollage::QMCCollage() = default;

QMCCollage::~QMCCollage() {
    // The timer is stopped first, so no tick reaches the object while it is being destroyed;
    // LeaveGroup then sends notice 6 to the group and forgets it.
    StopAutoScroll();
    LeaveGroup(m_Group, kGroupCollageGone);
}

QMCFlag QMCCollage::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCOwnedString sourceName;
    QMCOwnedString styleName;
    // Fields are read in stored order: colour, the kept value, then the source name. The source is
    // made before the style name is read, so an unknown source name ends the read there.
    archive.ReadColour(m_Background).ReadInt32(m_SpareValue).ReadString(sourceName);
    if (archive.Fail() != 0) return 0;
    m_DataSourceName = sourceName.GetData();
    m_DataSource = GetDataSourceRegistry().Create(m_DataSourceName.GetData());
    if (m_DataSource == nullptr) {
        PW_DEBUG(Pages, "collage %d: no data source named \"%s\"", m_Id, m_DataSourceName.GetData());
        return 0;
    }
    archive.ReadString(styleName);
    if (archive.Fail() != 0) return 0;
    m_ListStyleName = styleName.GetData();
    m_ListStyle = GetListStyleRegistry().Create(m_ListStyleName.GetData());
    if (m_ListStyle == nullptr) {
        PW_DEBUG(Pages, "collage %d: no list style named \"%s\"", m_Id, m_ListStyleName.GetData());
        return 0;
    }
    // Each part reads its own fields in turn, source first and style second, and they share the
    // archive position. Any failure answers 0.
    if (m_DataSource->ReadDefinition(archive, this) == 0 || m_ListStyle->ReadDefinition(archive, this) == 0 ||
        archive.Fail() != 0) {
        PW_DEBUG(Pages, "collage %d: list fields unreadable", m_Id);
        return 0;
    }
    return 1;
}

QMCFlag QMCCollage::Create() {
    // The style flag is set even when creation then fails.
    SetStyleFlags(kStyleOwnCapture);
    if (m_DataSource == nullptr || m_ListStyle == nullptr) {
        PW_DEBUG(Pages, "collage %d: created without its list", m_Id);
        return 0;
    }
    // Owners are set before Load. Layout runs last, after both parts have loaded.
    m_DataSource->SetOwner(this);
    m_ListStyle->SetOwner(this);
    m_DataSource->Load(this);
    m_ListStyle->Load(this);
    Layout();
    return 1;
}

void QMCCollage::Layout() {
    const bool vertical = m_ListStyle != nullptr && m_ListStyle->IsVertical() != 0;
    const std::int32_t extent = vertical ? m_Rect.Height() : m_Rect.Width();
    const std::int32_t step = m_ListStyle != nullptr ? m_ListStyle->GetItemSize() : 1;
    // With an item size below 2, each unit of length counts as one visible position.
    if (step < 2) {
        m_VisibleCount = extent;
        return;
    }
    // The rectangle is shrunk to whole items and centred. Example: vertical, height 105, item size
    // 20: 5 visible, 100 used, shift 2, so top moves down 2 and bottom becomes top + 100. With an
    // odd remainder, the extra unit is cut at the end.
    m_VisibleCount = extent / step;
    const std::int32_t used = m_VisibleCount * step;
    if (used == extent) return;
    const auto shift = static_cast<std::int16_t>((extent - used) / 2);
    if (vertical) {
        m_Rect.top = static_cast<std::int16_t>(m_Rect.top + shift);
        m_Rect.bottom = static_cast<std::int16_t>(m_Rect.top + used);
    } else {
        m_Rect.left = static_cast<std::int16_t>(m_Rect.left + shift);
        m_Rect.right = static_cast<std::int16_t>(m_Rect.left + used);
    }
}

std::int32_t QMCCollage::LastVisible() {
    const std::int32_t extent = m_ListStyle->GetExtent();
    // When the whole extent fits, the extent itself is answered, whatever the first visible
    // position is.
    return extent <= m_VisibleCount ? extent : m_FirstVisible + m_VisibleCount;
}

void QMCCollage::Notify(std::int32_t code, std::int32_t b) {
    // The code goes out as the message and b as the third argument. Without a group nothing is
    // sent.
    if (m_Group != nullptr) m_Group->OnObjectMessage(code, 0, b, 0);
}

void QMCCollage::SelectItem(std::int32_t index, std::int32_t reason, ScrollCallback a, Callback b) {
    if (m_DataSource == nullptr) return;
    const std::int32_t old = m_Selected;
    // The data source decides the new index from the requested one, the reason and the old
    // selection.
    const std::int32_t now = m_DataSource->Identify(index, reason, old);
    if (now == old) {
        (this->*a)(b);
        return;
    }
    m_Selected = now;
    (this->*a)(&QMCCollage::DoNothing);
    (this->*b)();
    Notify(kGroupSelectionChanged, reason);
}

void QMCCollage::ScrollTo(std::int32_t first, Callback callback) {
    if (m_ListStyle == nullptr) return;
    const std::int32_t extent = m_ListStyle->GetExtent();
    // Nothing scrolls when every position already fits.
    if (extent <= m_VisibleCount) return;
    // Example: extent 30 and 10 visible keep first within 0..20. The callback and the notice
    // follow only a real move.
    first = std::clamp(first, 0, extent - m_VisibleCount);
    if (first == m_FirstVisible) return;
    m_FirstVisible = first;
    (this->*callback)();
    Notify(kGroupScrolled, 0);
}

void QMCCollage::ScrollSelectionIntoView(Callback callback) {
    if (m_Selected < 0 || m_ListStyle == nullptr) return;
    std::int32_t first = m_FirstVisible;
    // The check against the start runs last, so it wins when both apply. Example: first 0, 10
    // visible, end 14 and start 12: LastVisible 10 < 14 gives 4, and 12 is not below 4, so the
    // view scrolls to 4.
    const std::int32_t end = m_ListStyle->CallItemFunction2(m_Selected);
    if (LastVisible() < end) first = end - m_VisibleCount;
    const std::int32_t start = m_ListStyle->CallItemFunction1(m_Selected);
    if (start < first) first = start;
    ScrollTo(first, callback);
}

void QMCCollage::ScrollToSelection(Callback callback) {
    if (m_Selected < 0 || m_ListStyle == nullptr) return;
    ScrollTo(m_ListStyle->CallItemFunction1(m_Selected), callback);
}

void QMCCollage::ScrollSelectionToEnd(Callback callback) {
    if (m_Selected < 0 || m_ListStyle == nullptr) return;
    ScrollTo(m_ListStyle->CallItemFunction2(m_Selected) - m_VisibleCount, callback);
}

void QMCCollage::Redraw() { RedrawThroughPanel(GetRect(), 1); }

void QMCCollage::Disable(QMCFlag redraw) {
    SetStateFlags(kStateDisabled);
    if (redraw != 0) Redraw();
}

void QMCCollage::Enable(QMCFlag redraw) {
    ClearStateFlags(kStateDisabled);
    if (redraw != 0) Redraw();
}

QMCGroupCollage* QMCCollage::SetGroup(QMCGroupCollage* group) {
    // Only the pointer is swapped and the previous one answered. Neither group is told.
    QMCGroupCollage* previous = m_Group;
    m_Group = group;
    return previous;
}

void QMCCollage::Reload(std::int32_t index) {
    if (m_DataSource == nullptr || m_ListStyle == nullptr) return;
    m_DataSource->Refresh();
    m_ListStyle->Load(this);
    Notify(kGroupLengthChanged, 0);
    // The selection is made again with ScrollToSelection and DoNothing as its redraw.
    SelectItem(index, kSelectProgram, &QMCCollage::ScrollToSelection, &QMCCollage::DoNothing);
}

// ---- mouse -----------------------------------------------------------------------------------

std::int32_t QMCCollage::ItemAt(const QMCPoint& point) {
    return m_ListStyle != nullptr ? m_ListStyle->ItemAt(this, point) : -1;
}

void QMCCollage::SetCursorFor(std::int32_t item) {
    // No item or no data source shows the arrow cursor; otherwise the source handles the
    // roll-over.
    if (item == -1 || m_DataSource == nullptr) SetCursorByName("Arrow");
    else m_DataSource->RollOver(item);
}

void QMCCollage::StartAutoScroll() {
    // Speed 1 and no direction yet. m_TimerOn is set only when the timer really starts, so
    // StopAutoScroll stops only a running timer.
    m_ScrollSpeed = 1;
    m_ScrollCountdown = kAutoScrollCountdown;
    m_ScrollTick = 1;
    m_ScrollDirection = 0;
    if (StartObjectTimer(this, kAutoScrollPeriodMs) != 0) m_TimerOn = 1;
    else PW_DEBUG(Pages, "collage %d: no timer for the auto-scroll", m_Id);
}

void QMCCollage::StopAutoScroll() {
    if (m_TimerOn == 0) return;
    StopObjectTimer(this);
    m_TimerOn = 0;
}

QMCFlag QMCCollage::OnMouseDown(const QMCPoint& point) {
    // A point outside answers 0, leaving the event to others. A disabled collage still takes it
    // but does nothing.
    if (m_Rect.PtInRect(point) == 0) return 0;
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    const std::int32_t item = ItemAt(point);
    SetCursorFor(item);
    if (item == -1) return 0;
    if (m_Panel != nullptr) m_Panel->SetCaptureObject(this);
    SelectItem(item, kSelectMouseDown, &QMCCollage::ScrollSelectionIntoView, &QMCCollage::Redraw);
    // A timer already running is left as it is, keeping its current speed.
    if (m_TimerOn == 0) StartAutoScroll();
    return 1;
}

namespace {
QMCPoint ClampInto(const QMCRect& rect, const QMCPoint& point) {
    QMCPoint p = point;
    // The point is pulled onto the rectangle's last column and row. The max keeps the upper bound
    // from falling below the lower one for an empty rectangle, which std::clamp requires. Example:
    // left 10, right 50, x 70 gives 49.
    p.x = static_cast<std::int16_t>(std::clamp<std::int32_t>(p.x, rect.left, std::max<std::int32_t>(rect.left, rect.right - 1)));
    p.y = static_cast<std::int16_t>(std::clamp<std::int32_t>(p.y, rect.top, std::max<std::int32_t>(rect.top, rect.bottom - 1)));
    return p;
}
}  // namespace

QMCFlag QMCCollage::OnMouseMove(const QMCPoint& point) {
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    // Clamping lets a drag outside the rectangle keep selecting the edge item.
    const std::int32_t item = ItemAt(ClampInto(m_Rect, point));
    SetCursorFor(item);
    if (item == -1 || item == m_Selected || HasCapture() == 0 || m_Panel == nullptr) return 1;
    QMCPageWindow* page = m_Panel->GetPage();
    // Selection follows the drag only while this collage holds the capture and, when there is a
    // page, its capture panel is this panel.
    if (page != nullptr && page->GetCapturePanel() != m_Panel) return 1;
    SelectItem(item, kSelectDrag, &QMCCollage::ScrollSelectionIntoView, &QMCCollage::Redraw);
    return 1;
}

QMCFlag QMCCollage::OnClick(const QMCPoint& point, std::int32_t) {
    // Capture and timer end before the hit test, so releasing outside still ends the drag.
    QMCFramePages::ReleaseCaptureObject();
    StopAutoScroll();
    if (m_Rect.PtInRect(point) == 0) return 0;
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    const std::int32_t item = ItemAt(point);
    SetCursorFor(item);
    if (item != -1) SelectItem(item, kSelectMouseUp, &QMCCollage::ScrollSelectionIntoView, &QMCCollage::Redraw);
    return 1;
}

QMCFlag QMCCollage::OnDoubleClick(const QMCPoint& point) {
    if (m_Rect.PtInRect(point) == 0) return 0;
    // The current selection is chosen, not the item under the point.
    if (TestStateFlags(kStateDisabled) == 0 && m_DataSource != nullptr) m_DataSource->Choose(m_Selected, 0);
    return 1;
}

void QMCCollage::HandleMessage(const QMCWindowMessage&) {
    if (m_TimerOn == 0 || m_ListStyle == nullptr || m_Panel == nullptr) return;
    // m_ScrollTick is set back to 1 every tick, so the countdown drops on each tick, mouse inside
    // or not. Every 10 ticks (one second) the speed becomes (s*7+1)/4: 1, 2, 3, 5, 9, 16 and so
    // on, up to 4095.
    if (--m_ScrollTick <= 0) {
        if (--m_ScrollCountdown <= 0) {
            m_ScrollCountdown = kAutoScrollCountdown;
            m_ScrollSpeed = std::min((m_ScrollSpeed * 7 + 1) / 4, kAutoScrollMaxSpeed);
        }
        m_ScrollTick = 1;
    }
    QMCPoint mouse;
    m_Panel->GetMousePoint(mouse);
    if (m_Rect.PtInRect(mouse) != 0) return;
    const bool vertical = m_ListStyle->IsVertical() != 0;
    // The direction depends on which half of the rectangle, along the list's axis, the mouse lies
    // beyond.
    const std::int32_t direction = vertical ? (mouse.y < m_Rect.top + m_Rect.Height() / 2 ? -1 : 1)
                                            : (mouse.x < m_Rect.left + m_Rect.Width() / 2 ? -1 : 1);
    // Turning back resets the acceleration to its start.
    if (m_ScrollDirection != 0 && direction != m_ScrollDirection) {
        m_ScrollSpeed = 1;
        m_ScrollCountdown = kAutoScrollCountdown;
        m_ScrollTick = 1;
    }
    m_ScrollDirection = direction;
    if (direction < 0) {
        // At either end nothing scrolls, and nothing is selected or redrawn.
        if (m_FirstVisible == 0) return;
        ScrollTo(m_FirstVisible - m_ScrollSpeed, &QMCCollage::DoNothing);
    } else {
        if (LastVisible() == m_ListStyle->GetExtent()) return;
        ScrollTo(m_FirstVisible + m_ScrollSpeed, &QMCCollage::DoNothing);
    }
    const std::int32_t item = ItemAt(ClampInto(m_Rect, mouse));
    // NoScroll keeps the new selection from moving the view again. Redraw follows once for both
    // the scroll and the selection.
    if (item != -1) SelectItem(item, kSelectAutoScroll, &QMCCollage::NoScroll, &QMCCollage::DoNothing);
    Redraw();
}

QMCFlag QMCCollage::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_ListStyle == nullptr) return 1;
    QMCCanvas* own = nullptr;
    // Without a canvas given, the object's own canvas is borrowed and released after drawing.
    if (canvas == nullptr) {
        own = GetCanvas();
        canvas = own;
        if (canvas == nullptr) return 0;
    }
    const QMCRect area = clip != nullptr ? *clip : m_Rect;
    QMCFlag result = 1;
    {
        const QMCDrawState state(canvas);
        canvas->GetPort().SetClipRect(area);
        canvas->GetPort().SelectClip(canvas->GetDC());
        // With a pen of its own colour the fill reaches the rectangle's last
        // column and row, which a brush alone leaves out.
        if (m_Background != SeeThroughColour()) {
            FillRectColour(canvas->GetDC(), canvas->ToDevice(area), m_Background.GetRGB());
        }
        result = m_ListStyle->DrawItems(this, canvas, area);
    }
    if (own != nullptr) ReleaseCanvas(own);
    return result;
}

QMCWordBox::~QMCWordBox() = default;

void RegisterListDisplayObjects() {
    RegisterListClasses();
    // Nothrow allocation hands the factory null on failure instead of throwing.
    RegisterDisplayObjectClass(KwObj::Collage, []() -> QMCDisplayObject* { return new (std::nothrow) QMCCollage(); });
    RegisterDisplayObjectClass(KwObj::GroupCollage,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCGroupCollage(); });
    RegisterDisplayObjectClass(KwObj::CollageButton,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCCollageButton(); });
    RegisterDisplayObjectClass(KwObj::WordBox, []() -> QMCDisplayObject* { return new (std::nothrow) QMCWordBox(); });
}
