// Panel base: reading, object list, input routing, properties, scrolling.
#include "stage/QMCPanel.h"

#include <algorithm>
#include <memory>

#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEventHandlerRecords.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"

using namespace plat;

// ---- construction ------------------------------------------------------------

QMCPanel::QMCPanel() : m_Objects(new QMCDisplayObjectList) {}

// The object list is emptied and deleted first; the capture, roll-over and focus pointers are
// cleared only afterwards, so the panel keeps no pointer to the removed objects.
QMCPanel::~QMCPanel() {
    // The objects go first: their destructors still ask the panel about its
    // capture and roll-over objects.
    if (m_Objects != nullptr) {
        m_Objects->RemoveAll();
        delete m_Objects;
        m_Objects = nullptr;
    }
    m_CaptureObject = nullptr;
    m_RollOverObject = nullptr;
    m_FocusObject = nullptr;
}

// ---- look-ups -------------------------------------------------------------------

std::int32_t QMCPanel::TemplateId() const {
    // The template id comes from the bound page, and is 0 while the panel has no page, for example
    // before InitFromDefinition has run.
    return m_Page != nullptr ? m_Page->GetTemplateIdValue() : 0;
}

// Looks up this panel's definition in the current template store by the page's template id and
// this panel's id. The answer is null when no store is current; the store itself reports a missing
// definition.
QMCPanelDef* QMCPanel::FindDefinition() const {
    QMCTemplateStore* store = GetCurrentTemplateStore();
    if (store == nullptr) return nullptr;
    return store->FindPanelDef(TemplateId(), m_Id, 1);
}

// Only grows the content extent to reach the rectangle's right and bottom edges, never shrinks it:
// an extent of (300,200) and a rectangle with right 350 and bottom 150 give (350,200).
void QMCPanel::RaiseExtent(const QMCRect& rect) {
    if (rect.right > m_Extent.x) m_Extent.x = rect.right;
    if (rect.bottom > m_Extent.y) m_Extent.y = rect.bottom;
}

// Null objects are ignored. Objects are kept in z-order, and FindObjectAt walks from the tail, so
// objects placed later in that order win a hit test.
void QMCPanel::AddObject(QMCDisplayObject* object) {
    if (object == nullptr) return;
    m_Objects->InsertByZOrder(object);
    RaiseExtent(object->GetRect());
}

// Turns a page-window client point into panel content coordinates: add the scroll position,
// subtract the panel's top-left and the window's top inset. Point (120,90) with left 100, top 50,
// scroll (0,30) and inset 20 gives (20,50).
QMCPoint QMCPanel::ToContent(const QMCPoint& p) const {
    const std::int32_t offset = m_PageWindow != nullptr ? m_PageWindow->GetTopInset() : 0;
    return QMCPoint(p.x + m_ScrollPos.x - m_Rect.left, p.y + m_ScrollPos.y - m_Rect.top - offset);
}

// Tests in page-window coordinates, not content coordinates, unlike the object hit tests.
QMCFlag QMCPanel::HitTest(const QMCPoint& pagePoint) const { return m_Rect.PtInRect(pagePoint) ? 1 : 0; }

QMCDisplayObject* QMCPanel::FindObjectById(std::int32_t id) {
    // An id of -1 never matches; otherwise the first object in list order with that id is
    // returned.
    if (id == -1) return nullptr;
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o))
        if (o->GetId() == id) return o;
    return nullptr;
}

// The first object in list order with the key wins; unlike FindObjectById, no key value is
// excluded.
QMCDisplayObject* QMCPanel::FindObjectByKey(std::int32_t key) {
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o))
        if (o->GetKey() == key) return o;
    return nullptr;
}

// Expects content coordinates. It walks from tail to head so the last object in z-order under the
// point is found, and it skips objects whose type is disabled.
QMCDisplayObject* QMCPanel::FindObjectAt(const QMCPoint& contentPoint) {
    for (QMCDisplayObject* o = m_Objects->GetTail(); o != nullptr; o = m_Objects->GetPrev(o)) {
        if (IsObjectTypeDisabled(o->GetTypeId())) continue;
        if (o->HitTest(contentPoint)) return o;
    }
    return nullptr;
}

// The screen cursor position is converted to the client coordinates of whichever window is under
// it, which need not be this panel's window, and then through ToContent. With no window under the
// cursor, screen coordinates go through ToContent unchanged.
void QMCPanel::GetMousePoint(QMCPoint& out) const {
    POINT p{};
    GetCursorPos(&p);
    if (HWND under = WindowFromPoint(p)) ScreenToClient(under, &p);
    out = ToContent(QMCPoint(p.x, p.y));
}

// Hands every object the current scroll position as its fixed-position offset; ScrollToFraction
// does not call this.
void QMCPanel::NotifyScroll() {
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o))
        o->OffsetFixed(m_ScrollPos);
}

// Only the first object of the type gets the new source, and the answer is 0 when no object has
// that type. The extent is then rebuilt from the panel's own size and every object's active
// rectangle, so here it can shrink.
QMCFlag QMCPanel::SetObjectSource(const QMCString& name, QMCObjectTypeId type) {
    QMCFlag result = 0;
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o)) {
        if (o->GetTypeId() == type) {
            result = o->SetSource(name, 0);
            break;
        }
    }
    m_Extent = QMCPoint(m_Rect.Width(), m_Rect.Height());
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o))
        RaiseExtent(o->GetActiveRect());
    return result;
}

// ---- binding ----------------------------------------------------------------------

void QMCPanel::BindPage(QMCPageWindow* window) {
    // The panel takes the window's current page; a null window clears both pointers.
    m_PageWindow = window;
    m_Page = window != nullptr ? window->GetPage() : nullptr;
}

// Only the page pointer changes; the page window stays bound. The caller gets the previous page.
QMCPage* QMCPanel::SetPageObject(QMCPage* page) {
    QMCPage* previous = m_Page;
    m_Page = page;
    return previous;
}

// Besides recording the object, this makes the panel the window's capture panel, so the window
// routes later input here. The previous capture object is answered.
QMCDisplayObject* QMCPanel::SetCaptureObject(QMCDisplayObject* object) {
    QMCDisplayObject* previous = m_CaptureObject;
    m_CaptureObject = object;
    if (m_PageWindow != nullptr) m_PageWindow->SetCapturePanel(this);
    return previous;
}

// Only the panel records the focus object; the window is not told. The answer is this panel.
QMCPanel* QMCPanel::SetFocusObject(QMCDisplayObject* object) {
    m_FocusObject = object;
    return this;
}

// ---- event-target slots ---------------------------------------------------------

void QMCPanel::GetDataPath(QMCString& path) {
    // The path is cleared first, so a panel without a page answers an empty path.
    path = QMCString();
    if (m_Page != nullptr) m_Page->GetDataPath(path);
}

// Shifts the window DC's origin by the scroll position minus the panel's top-left, so content
// coordinates land in place. Each DC must go back through ReleaseDC, which removes the clip set
// here.
HDC QMCPanel::GetDC() {
    if (m_PageWindow == nullptr) return nullptr;
    HDC dc = m_PageWindow->GetDC();
    if (dc == nullptr) return nullptr;
    POINT previous{};
    OffsetWindowOrgEx(dc, m_ScrollPos.x - m_Rect.left, m_ScrollPos.y - m_Rect.top, &previous);
    // The clip is the panel rectangle in the device's own pixels.
    HRGN region = CreateRectRgn(m_Rect.left - previous.x, m_Rect.top - previous.y, m_Rect.right - previous.x,
                                m_Rect.bottom - previous.y);
    // SelectClipRgn keeps its own copy of the region, so the region can be deleted at once.
    if (region != nullptr) {
        SelectClipRgn(dc, region);
        DeleteObject(region);
    }
    return dc;
}

QMCFlag QMCPanel::ReleaseDC(HDC dc) {
    // Answers 0 and hands nothing back without a window or a DC; otherwise it drops the clip
    // before returning the DC to the window.
    if (m_PageWindow == nullptr || dc == nullptr) return 0;
    SelectClipRgn(dc, nullptr);
    m_PageWindow->ReleaseDC(dc);
    return 1;
}

// Moves the window canvas's origin to the panel's top-left; unlike GetDC, the scroll position is
// not applied. ReleaseCanvas undoes exactly this offset, so every canvas taken here must be
// released through it.
QMCCanvas* QMCPanel::GetCanvas() {
    if (m_PageWindow == nullptr) return nullptr;
    QMCCanvas* canvas = m_PageWindow->GetCanvas();
    if (canvas != nullptr) canvas->OffsetOrigin(-m_Rect.left, -m_Rect.top);
    return canvas;
}

QMCFlag QMCPanel::ReleaseCanvas(QMCCanvas* canvas) {
    if (canvas == nullptr) return 0;
    // The offset is reversed before the window gets the canvas back, so the window sees its own
    // origin again.
    canvas->OffsetOrigin(m_Rect.left, m_Rect.top);
    if (m_PageWindow != nullptr) m_PageWindow->ReleaseCanvas(canvas);
    return 1;
}

QMCEventTarget* QMCPanel::GetPageTarget() {
    // Events and properties the panel does not handle go on to its page.
    return m_Page;
}

// ---- reading ----------------------------------------------------------------------

QMCFlag QMCPanel::InitFromDefinition(std::int32_t panelId, QMCPage* page) {
    // Resets the panel for a fresh read; the page window is bound later through BindPage.
    m_Page = page;
    m_CaptureObject = nullptr;
    m_PageWindow = nullptr;
    m_ScrollPos = QMCPoint();
    m_Extent = QMCPoint();
    m_TransitionArmed = 1;
    m_Id = panelId;
    QMCPanelDef* def = FindDefinition();
    if (def == nullptr) return 0;  // reported by the store
    // The panel flag is set when the definition's value flag is zero, and cleared otherwise.
    m_DefFlag = def->m_ValueFlag == 0 ? 1 : 0;
    // The rectangle comes from the definition's position and size. A zero width or height gives an
    // empty rectangle, which Create later replaces with the content extent.
    m_Rect.Set(def->m_Position.x, def->m_Position.y, def->m_Position.x + def->m_Size.width,
               def->m_Position.y + def->m_Size.height);
    m_TypeId = def->m_PanelType;
    return 1;
}

// The archive holds the panel id, an object count, and then each object as its type id followed by
// its own definition. After those come the event handlers and then the variables. Any failure
// stops the read with 0.
QMCFlag QMCPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    std::int32_t id = 0;
    archive.ReadInt32(id);
    if (!archive) return 0;
    // A panel whose definition the template lacks has no place on the page:
    // the store has reported it, and the read fails.
    if (InitFromDefinition(id, page) == 0) return 0;

    std::int32_t count = 0;
    archive.ReadInt32(count);
    // The count is bounded by half the remaining bytes, since each object starts with a two-byte
    // type id: 10 bytes left allow at most 5 objects. Negative counts are refused.
    if (!archive || count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / 2) return 0;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int16_t type = 0;
        archive.ReadObjectTypeId(type);
        if (!archive) return 0;
        // The unique_ptr deletes an object whose read fails; the list takes ownership only through
        // AddObject after success.
        std::unique_ptr<QMCDisplayObject> object(CreateDisplayObjectById(QMCObjectTypeId(type)));
        if (object == nullptr || object->ReadDefinition(archive, this, QMCObjectTypeId(type)) == 0) return 0;
        AddObject(object.release());
    }
    if (ReadEventHandlerList(GetHandlers(), archive, this) == 0) return 0;
    return ReadVariables(archive);
}

QMCFlag QMCPanel::Create() {
    // The first object that cannot be made (a picture missing or unreadable,
    // which its loader has told the user) fails the panel, and with it the
    // page; the objects after it are not made.
    QMCFlag result = 1;
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o)) {
        if (o->Create() == 0) {
            PW_DEBUG(Pages, "panel %d: object %d not created", static_cast<int>(m_Id), static_cast<int>(o->GetId()));
            result = 0;
            break;
        }
        // The extent grows from each object's rectangle as it is created.
        RaiseExtent(o->GetRect());
    }
    // A panel whose definition has zero width or height takes its size from the content extent:
    // left 10 with extent.x 200 gives right 210. This also happens when an object failed to
    // create.
    if (QMCPanelDef* def = FindDefinition()) {
        if (def->m_Size.width == 0 || def->m_Size.height == 0) {
            m_Rect.right = static_cast<std::int16_t>(m_Rect.left + m_Extent.x);
            m_Rect.bottom = static_cast<std::int16_t>(m_Rect.top + m_Extent.y);
        }
    }
    return result;
}

QMCFlag QMCPanel::Destroy() {
    // Every object is destroyed without stopping on any answer, and the answer is always 1.
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o)) o->Destroy();
    return 1;
}

// Objects of disabled types are skipped, and the first object whose OnOpen fails stops the loop
// and fails the panel.
QMCFlag QMCPanel::OnOpen() {
    for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o)) {
        if (IsObjectTypeDisabled(o->GetTypeId())) continue;
        if (o->OnOpen() == 0) return 0;
    }
    return 1;
}

// ---- child pages ----------------------------------------------------------------

QMCFlag QMCPanel::CloseChildPages(QMCFlag& closedAny, QMCFlag flag) {
    // The frame's closing-pages bracket wraps the close. closedAny comes from the drop in the
    // frame's page count (5 before and 3 after give 1). The answer is always 1.
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame) frame->EnterClosePages();
    closedAny = 0;
    if (m_PageWindow != nullptr) {
        const std::int32_t before = QMCFramePages::GetPageCount();
        m_PageWindow->CloseChildPages(flag);
        closedAny = QMCFramePages::GetPageCount() < before ? 1 : 0;
    }
    if (frame) frame->LeaveClosePages();
    return 1;
}

QMCFlag QMCPanel::RefreshPageCloseIfClicked() {
    // Caches whether the window has a child that closes on a parent click; scripts read this
    // through the close-if-clicked logical property.
    m_PageCloseIfClicked = m_PageWindow != nullptr ? m_PageWindow->HasClosableChild() : 0;
    return 1;
}

// ---- input ------------------------------------------------------------------------

QMCFlag QMCPanel::OnMouseDown(QMCPoint& point) {
    // Answers 0 only when no object is under the point. A press held back from a collage still
    // answers 1.
    const QMCPoint content = ToContent(point);
    QMCDisplayObject* object = FindObjectAt(content);
    if (object == nullptr) return 0;
    // A list does not take the press while a page over its page would close
    // on this click (the click closes it); a page that stays open, such as
    // a movable list of places, leaves the list its press.
    const bool collageWithChild = object->GetTypeId() == g_Obj_Collage && m_PageWindow != nullptr &&
                                  m_PageWindow->HasClosableChild() != 0;
    if (!collageWithChild) {
        // Objects with the own-capture style handle capture themselves. Any other object becomes
        // the capture object, which also makes this panel the window's capture panel.
        if (!object->TestStyleFlags(kStyleOwnCapture)) SetCaptureObject(object);
        object->OnMouseDown(content);
    }
    return 1;
}

QMCFlag QMCPanel::OnClick(QMCPoint& point) {
    const QMCPoint content = ToContent(point);
    // A capturing own-capture object gets the click alone. Otherwise the frame releases the
    // capture, and the click goes to the object under the point, which need not be the one
    // pressed.
    if (m_CaptureObject != nullptr) {
        if (m_CaptureObject->TestStyleFlags(kStyleOwnCapture)) return m_CaptureObject->OnClick(content, 0);
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
    }
    if (!m_Objects->IsEmpty()) {
        if (QMCDisplayObject* o = FindObjectAt(content)) o->OnClick(content, 0);
    }
    return 1;
}

QMCFlag QMCPanel::OnDoubleClick(QMCPoint& point) {
    const QMCPoint content = ToContent(point);
    // Double clicks ignore capture and go straight to the object under the point.
    if (QMCDisplayObject* o = FindObjectAt(content)) o->OnDoubleClick(content);
    return 1;
}

QMCFlag QMCPanel::OnMouseMove(QMCPoint& point) {
    const QMCPoint content = ToContent(point);
    // While an object holds the capture, moves go only to it and roll-over is not updated.
    if (m_CaptureObject != nullptr) {
        m_CaptureObject->OnMouseMove(content);
        return 1;
    }
    QMCDisplayObject* object = FindObjectAt(content);
    // Over empty space the cursor becomes the arrow, but the current roll-over object is neither
    // rolled off nor forgotten.
    if (object == nullptr) {
        SetCursorByName("Arrow");
        return 1;
    }
    // When the mouse reaches a new object, the old one rolls off first (its OverButton state
    // cleared), then the new one becomes the roll-over object.
    if (object != m_RollOverObject) {
        RollOff();
        m_RollOverObject = object;
        // The panel keeps the OverButton state, so an object that overrides
        // OnRollOn still shows the mouse over it.
        object->SetStateFlags(kStateOverButton);
        object->OnRollOn();
    }
    object->OnMouseMove(content);
    return 1;
}

QMCFlag QMCPanel::OnKey(QMCKeyMessage& key) {
    // Keys go to the focus object, else to the capture object, else to every object in list order.
    if (m_FocusObject != nullptr) {
        m_FocusObject->OnKey(key);
    } else if (m_CaptureObject != nullptr) {
        m_CaptureObject->OnKey(key);
    } else {
        for (QMCDisplayObject* o = m_Objects->GetHead(); o != nullptr; o = m_Objects->GetNext(o)) o->OnKey(key);
    }
    return 1;
}

// Clears the old object's OverButton state but keeps the pointer; ResetRollOver also forgets the
// object.
void QMCPanel::RollOff() {
    if (m_RollOverObject == nullptr) return;
    m_RollOverObject->ClearStateFlags(kStateOverButton);
    m_RollOverObject->OnRollOff();
}

QMCFlag QMCPanel::ResetRollOver() {
    RollOff();
    m_RollOverObject = nullptr;
    return 1;
}

// ---- background and overlay -----------------------------------------------------

QMCFlag QMCPanel::DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag /*flag*/) {
    // The flag is not used. The answer is 0 without a canvas, a definition or a brush; with no
    // canvas DC nothing is filled, but the answer is still 1.
    if (canvas == nullptr) return 0;
    QMCPanelDef* def = FindDefinition();
    if (def == nullptr) return 0;
    // The rectangle in the canvas's device pixels.
    const QMCRect r = canvas->ToDevice(rect);
    HBRUSH brush = CreateSolidBrush(def->m_Colour.GetPaletteRGB());
    if (brush == nullptr) return 0;
    if (HDC dc = canvas->GetDC()) {
        const RECT rr = r.ToRECT();
        FillRect(dc, &rr, brush);
    }
    DeleteObject(brush);
    return 1;
}

QMCFlag QMCPanel::DrawOverlay(QMCCanvas*, const QMCRect&) { return 1; }

// ---- properties ---------------------------------------------------------------------

std::int32_t QMCPanel::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    // Answers the property's type, 1 for number, 2 for logical and 3 for string (the code the
    // string accessors check). The name string id is 1299 plus the property id, so id 1 would give
    // 1300.
    switch (id) {
    case kPanelPropLeft:
    case kPanelPropTop:
    case kPanelPropWidth:
    case kPanelPropHeight:
    case kPanelPropScrollWidth:
    case kPanelPropScrollHeight: nameStringId = 1299 + id; return 1;
    case kPanelPropPageCloseIfClicked: nameStringId = 1299 + id; return 2;
    case kPanelPropName: nameStringId = 1299 + id; return 3;
    default: return QMCEventTarget::GetPropertyInfo(id, nameStringId);
    }
}

std::int32_t QMCPanel::GetNumberProperty(std::int32_t id, std::int32_t& value) {
    switch (id) {
    case kPanelPropLeft: value = m_Rect.left; return 0;
    case kPanelPropTop: value = m_Rect.top; return 0;
    case kPanelPropWidth: value = m_Rect.Width(); return 0;
    case kPanelPropHeight: value = m_Rect.Height(); return 0;
    // The scroll width and height properties report the scroll position, not the content extent.
    case kPanelPropScrollWidth: value = m_ScrollPos.x; return 0;
    case kPanelPropScrollHeight: value = m_ScrollPos.y; return 0;
    default: return QMCEventTarget::GetNumberProperty(id, value);
    }
}

std::int32_t QMCPanel::SetNumberProperty(std::int32_t id, std::int32_t value) {
    std::int32_t current = 0;
    // Answers 0 when applied or unchanged, and 3 for a negative value or one past the bound. A
    // move keeps the size; a width or height change keeps the left or top. Only the edge on the
    // changed axis is checked: with a bound 640 wide and width 200, left 500 gives right 700 and
    // is refused.
    if (id >= kPanelPropLeft && id <= kPanelPropHeight) {
        GetNumberProperty(id, current);
        if (value == current) return 0;
        if (value < 0) return 3;
        // The bound is the page window's client area (its size), or the
        // page's 640 x 480 when the panel has no window.
        QMCRect bound(0, 0, 640, 480);
        if (m_PageWindow != nullptr) {
            const QMCRect w = m_PageWindow->GetRectInParent();
            if (!w.IsEmpty()) bound.Set(0, 0, w.Width(), w.Height());
        }
        QMCRect r = m_Rect;
        switch (id) {
        case kPanelPropLeft: r.Set(value, r.top, value + m_Rect.Width(), r.bottom); break;
        case kPanelPropTop: r.Set(r.left, value, r.right, value + m_Rect.Height()); break;
        case kPanelPropWidth: r.right = static_cast<std::int16_t>(r.left + value); break;
        default: r.bottom = static_cast<std::int16_t>(r.top + value); break;
        }
        const bool horizontal = id == kPanelPropLeft || id == kPanelPropWidth;
        if (horizontal ? r.right > bound.right : r.bottom > bound.bottom) return 3;
        // The union of the old and new rectangles is redrawn, so both the uncovered spot and the
        // new place are painted.
        QMCRect both = m_Rect;
        both.Union(r);
        m_Rect = r;
        // Redraw in content coordinates of the new rectangle.
        both.Offset(-m_Rect.left + m_ScrollPos.x, -m_Rect.top + m_ScrollPos.y);
        Draw(nullptr, &both, 1);
        return 0;
    }
    if (id == kPanelPropScrollWidth || id == kPanelPropScrollHeight) {
        GetNumberProperty(id, current);
        if (value == current) return 0;
        // Scroll values are cut to 16 bits and not clamped to the extent, and the whole panel is
        // redrawn.
        if (id == kPanelPropScrollWidth) m_ScrollPos.x = static_cast<std::int16_t>(value);
        else m_ScrollPos.y = static_cast<std::int16_t>(value);
        Draw(nullptr, nullptr, 1);
        return 0;
    }
    return QMCEventTarget::SetNumberProperty(id, value);
}

std::int32_t QMCPanel::GetLogicalProperty(std::int32_t id, QMCFlag& value) {
    if (id == kPanelPropPageCloseIfClicked) {
        value = m_PageCloseIfClicked;
        return 0;
    }
    return QMCEventTarget::GetLogicalProperty(id, value);
}

std::int32_t QMCPanel::SetLogicalProperty(std::int32_t id, QMCFlag value) {
    if (id == kPanelPropPageCloseIfClicked) {
        // Only exactly 1 stores true; any other value stores 0.
        m_PageCloseIfClicked = value == 1 ? 1 : 0;
        return 0;
    }
    return QMCEventTarget::SetLogicalProperty(id, value);
}

std::int32_t QMCPanel::GetStringProperty(std::int32_t id, QMCString& value) {
    // A nonzero code from the type check is passed straight back before the id is looked at.
    const std::int32_t check = CheckPropertyType(id, 3);
    if (check != 0) return check;
    if (id == kPanelPropName) {
        value = QMCString("m_Name");
        return 0;
    }
    return QMCEventTarget::GetStringProperty(id, value);
}

std::int32_t QMCPanel::SetStringProperty(std::int32_t id, const QMCString& value) {
    const std::int32_t check = CheckPropertyType(id, 3);
    if (check != 0) return check;
    // The name is read-only and answers code 5.
    if (id == kPanelPropName) return 5;
    return QMCEventTarget::SetStringProperty(id, value);
}

// ---- scrolling ------------------------------------------------------------------------

void QMCPanel::ScrollToFraction(std::int32_t x, std::int32_t y) {
    // x and y are thousandths of the scrollable range. With extent.x 1400, width 400 and x 500, nx
    // is 500; dx and dy are the old position minus the new one.
    const std::int32_t nx = x * (m_Extent.x - m_Rect.Width()) / 1000;
    const std::int32_t ny = y * (m_Extent.y - m_Rect.Height()) / 1000;
    const std::int32_t dx = m_ScrollPos.x - nx, dy = m_ScrollPos.y - ny;
    if (dx == 0 && dy == 0) return;
    // Only the view moves: the objects are not told (fixed-position objects
    // follow the scroll operations of the scrolly panel, not this one).
    m_ScrollPos = QMCPoint(nx, ny);
    // The content moves with the scroll; what it uncovers is composed again.
    QMCRect visible(nx, ny, nx + m_Rect.Width(), ny + m_Rect.Height());
    QMCRect uncovered = visible;
    bool scrolled = false;
    if (HDC dc = GetDC()) {
        RECT area = visible.ToRECT();
        RECT update{};
        // ScrollDC works in content coordinates through GetDC's shifted origin. It moves the
        // visible pixels and reports what was uncovered. Without a DC, or when the scroll fails,
        // the whole visible area is redrawn.
        scrolled = ScrollDC(dc, dx, dy, &area, &area, nullptr, &update) != 0;
        if (scrolled) uncovered = update;
        ReleaseDC(dc);
    }
    if (!scrolled) uncovered = visible;
    Draw(nullptr, &uncovered, 1);
}

// ---- panel list -----------------------------------------------------------------------

void QMCPanel::Close() {
    // A second call does nothing. OnClosing runs before the frame releases any capture, and the
    // window forgets the panel last.
    if (m_Closing != 0) return;
    m_Closing = 1;
    OnClosing();
    if (m_CaptureObject != nullptr) {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
    }
    if (m_PageWindow != nullptr) m_PageWindow->ForgetPanel(this);
}

QMCFlag QMCPanelList::RemovePanel(QMCPanel* panel) {
    // Answers 0 for null or for a panel not in this list; the panel is closed before it leaves the
    // list.
    if (panel == nullptr || FindNode(panel) == nullptr) return 0;
    panel->Close();
    // A panel closed before (its page changed) may have been taken up again.
    if (QMCPageWindow* window = panel->GetPage()) window->ForgetPanel(panel);
    return QMCObList::Remove(panel);
}

void QMCPanelList::RemoveAllPanels() {
    while (QMCPanel* panel = GetHead()) RemovePanel(panel);
}

// ---- object keywords --------------------------------------------------------------------

QMCObjectTypeId FindObjectTypeByName(const QMCBaseString& name) { return FindObjectType(name); }

QMCDisplayObject* CreateDisplayObjectByName(const QMCBaseString& name) {
    // An unknown name is reported with its text and answers null; the caller owns any object made.
    QMCDisplayObject* object = CreateDisplayObject(FindObjectTypeByName(name));
    if (object == nullptr) {
        QMCString text(name);
        OhNoItsAnError(kMsgNoDisplayObjectName, text.GetText());
    }
    return object;
}

QMCDisplayObject* CreateDisplayObjectById(QMCObjectTypeId id) {
    // An id with no factory is reported with its value and answers null.
    QMCDisplayObject* object = CreateDisplayObject(id);
    if (object == nullptr) OhNoItsAnError(kMsgNoDisplayObjectId, static_cast<int>(id.GetValue()));
    return object;
}
