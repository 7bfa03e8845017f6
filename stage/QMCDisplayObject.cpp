/*
 * Holds the shared behaviour of every display object on a panel. ObjectEnvironment returns either
 * a swappable global environment installed by QMCObjectEnvironmentScope or a static default, and
 * cursor selection and data directories go through it. A QMCDisplayObject reads its common fields
 * from the archive, answers number, logical and string properties, and redraws the affected area
 * through its panel when geometry or visibility changes. It hit-tests against its rectangle and an
 * optional cell-grid mask, draws and loads pictures by resolving file paths against the stage or
 * page directory, and keeps its panel's object list in Z order.
 */
#include "stage/QMCDisplayObject.h"

#include <memory>
#include <new>

#include "app/QMCCursorTable.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCMemoryGuard.h"
#include "core/QMCProfileSettings.h"
#include "graphics/QMCDibImages.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsEnv.h"
#include "platform/debug.h"
#include "platform/gdi.h"
#include "script/QMCAction.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCEventHandlerRecords.h"
#include "stage/QMCPanel.h"

namespace {

// The style bit of each logical property 11-21.
std::uint32_t StyleBitOf(std::int32_t id) { return 1u << (id - kPropAlwaysActive); }

// The fallback cursor that the default OnMouseMove selects when the object's own cursor does not
// apply.
const char* const kArrow = "Arrow";

}  // namespace

namespace {

// While this is null, ObjectEnvironment hands out its function-local default environment.
QMCObjectEnvironment* g_Environment = nullptr;

}  // namespace

QMCObjectEnvironment& ObjectEnvironment() {
    // Built on the first call and shared by every later call that finds no scope installed.
    static QMCObjectEnvironment stage;
    return g_Environment != nullptr ? *g_Environment : stage;
}

QMCObjectEnvironmentScope::QMCObjectEnvironmentScope(QMCObjectEnvironment& environment)
    : m_Previous(g_Environment) {
    g_Environment = &environment;
}

// Puts back whatever was installed before, which is the null default for the outermost scope.
QMCObjectEnvironmentScope::~QMCObjectEnvironmentScope() { g_Environment = m_Previous; }

void GetStageDataDirectory(QMCString& directory) { ObjectEnvironment().GetDataDirectory(directory); }

void QMCObjectEnvironment::GetDataDirectory(QMCString& directory) {
    QMCTemplateStore* store = GetCurrentTemplateStore();
    // Without a current template store the directory comes back empty, so any paths built from it
    // start with the separator.
    if (store != nullptr) {
        store->GetDataDirectory(directory);
    } else {
        directory = "";
    }
}

namespace {

// The named cursors, loaded on first use.
QMCCursorTable& Cursors() {
    QMCCursorTable& table = GetNamedCursorTable();
    // An empty table triggers loading. If loading adds nothing, the next call tries again.
    if (table.GetCount() == 0) LoadNamedCursors(table);
    return table;
}

}  // namespace

// The default environment never uses page directories and names no page, so paths always resolve
// against the stage data directory.
QMCFlag QMCObjectEnvironment::UsesPageDirectory(QMCPanel*) { return 0; }
void QMCObjectEnvironment::GetPageName(QMCPanel*, QMCString& name) { name = QMCString(); }

void SetCursorByName(const char* name) { ObjectEnvironment().SetCursorByName(name); }

void QMCObjectEnvironment::SetCursorByName(const char* name) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    // Both a busy frame and a null or empty name leave the current cursor unchanged.
    if (frame != nullptr && frame->IsBusy()) return;  // the busy cursor stays
    if (name == nullptr || name[0] == '\0') return;
    Cursors().Select(name);
}

QMCFlag StartObjectTimer(QMCReceiver* receiver, std::int32_t periodMs) {
    // The period is passed straight to the main frame's timer for this receiver.
    return SetFrameTimer(receiver, nullptr, periodMs);
}

void StopObjectTimer(QMCReceiver* receiver) { KillFrameTimer(receiver, -1); }

QMCFlag QMCObjectEnvironment::FindCursorName(const char* name, QMCString& spelling) {
    QMCCursorTable& table = Cursors();
    const QMCBaseString wanted(name);
    // A linear walk of the table in which the first entry whose name compares equal wins.
    for (QMCNamedCursor* entry = table.GetFirst(); entry != nullptr; entry = table.GetNext(entry)) {
        if (entry->GetName().IsEqual(wanted)) {
            // The table's own spelling is returned rather than the caller's, so a stored cursor
            // name always matches a table entry.
            spelling = entry->GetName();
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------

QMCDisplayObject::QMCDisplayObject() = default;

QMCDisplayObject::~QMCDisplayObject() {
    // The object owns its hit mask.
    delete m_HitMask;
    m_HitMask = nullptr;
    // The panel forgets its capture and rollover pointers to this object, so it does not keep
    // pointing at a destroyed object.
    if (m_Panel != nullptr) {
        if (m_Panel->GetCaptureObject() == this) m_Panel->ClearCaptureObject();
        if (m_Panel->GetRollOverObject() == this) m_Panel->ForgetRollOver();
    }
}

void QMCDisplayObject::GetDataPath(QMCString& path) {
    // With page directories, the panel supplies the whole path. Otherwise a separator is appended
    // to the stage data directory so a file name can follow directly.
    if (m_Panel != nullptr && ObjectEnvironment().UsesPageDirectory(m_Panel) != 0) {
        m_Panel->GetDataPath(path);
        return;
    }
    GetStageDataDirectory(path);
    path.Append("\\");
}

plat::HDC QMCDisplayObject::GetDC() {
    // A closed panel gives no device context, and callers must treat null as "cannot draw now".
    if (m_Panel == nullptr || m_Panel->IsClosed()) return nullptr;
    return m_Panel->GetDC();
}

// Without a panel nothing is released and 0 is returned.
QMCFlag QMCDisplayObject::ReleaseDC(plat::HDC dc) { return m_Panel != nullptr ? m_Panel->ReleaseDC(dc) : 0; }

QMCCanvas* QMCDisplayObject::GetCanvas() {
    // The same rule as GetDC: no panel or a closed panel means no canvas.
    if (m_Panel == nullptr || m_Panel->IsClosed()) return nullptr;
    return m_Panel->GetCanvas();
}

QMCFlag QMCDisplayObject::ReleaseCanvas(QMCCanvas* canvas) {
    return m_Panel != nullptr ? m_Panel->ReleaseCanvas(canvas) : 0;
}

QMCEventTarget* QMCDisplayObject::GetPanel() { return m_Panel; }

std::int32_t QMCDisplayObject::GetKind() { return kDisplayObjectKind; }

// ---- properties -------------------------------------------------------------

std::int32_t QMCDisplayObject::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    switch (id) {
        case kPropLeft:
        case kPropTop:
        case kPropWidth:
        case kPropHeight:
        case kPropZOrder:
            // Most property names are found at kPropNameBase plus the property id, while the
            // cursor has its own name string.
            nameStringId = kPropNameBase + id;
            return kPropTypeNumber;
        case kPropDisabled:
        case kPropOverButton:
        case kPropSelected:
        case kPropVisible:
        case kPropPageCloseIfClicked:
            nameStringId = kPropNameBase + id;
            return kPropTypeLogical;
        case kPropName:
            nameStringId = kPropNameBase + id;
            return kPropTypeString;
        case kPropCursor:
            nameStringId = kPropCursorName;
            return kPropTypeString;
        default:
            // Each id in this range is a style bit, read and written through StyleBitOf.
            if (id >= kPropAlwaysActive && id <= kPropNoRefresh) {
                nameStringId = kPropNameBase + id;
                return kPropTypeLogical;
            }
            return QMCEventTarget::GetPropertyInfo(id, nameStringId);
    }
}

std::int32_t QMCDisplayObject::GetNumberProperty(std::int32_t id, std::int32_t& value) {
    switch (id) {
        // Width and height are derived from the rectangle and are not stored separately.
        case kPropLeft: value = m_Rect.left; return kPropOk;
        case kPropTop: value = m_Rect.top; return kPropOk;
        case kPropWidth: value = m_Rect.Width(); return kPropOk;
        case kPropHeight: value = m_Rect.Height(); return kPropOk;
        case kPropZOrder: value = m_ZOrder; return kPropOk;
        default: return QMCEventTarget::GetNumberProperty(id, value);
    }
}

QMCRect QMCDisplayObject::GetPanelRect() {
    return m_Panel != nullptr ? m_Panel->GetRect() : QMCRect();
}

// Without a panel nothing is drawn and 0 is returned.
QMCFlag QMCDisplayObject::RedrawThroughPanel(const QMCRect& rect, QMCFlag useSlate) {
    if (m_Panel == nullptr) return 0;
    return m_Panel->Draw(nullptr, &rect, useSlate);
}

std::int32_t QMCDisplayObject::SetNumberProperty(std::int32_t id, std::int32_t value) {
    if (id == kPropZOrder) {
        if (value == m_ZOrder) return kPropOk;
        // Z order is limited to -30000 .. 30000. After a change, the panel's list re-sorts this
        // object so drawing order follows the new value.
        if (value < -30000 || value > 30000) return kPropInvalidParameter;
        m_ZOrder = value;
        if (m_Panel != nullptr) m_Panel->GetObjectList().ReSort(this);
        return kPropOk;
    }
    // Only left, top, width and height are handled below; any other id goes to the base class.
    if (id < kPropLeft || id > kPropHeight) return QMCEventTarget::SetNumberProperty(id, value);
    const std::int32_t width = m_Rect.Width();
    const std::int32_t height = m_Rect.Height();
    std::int32_t current = 0;
    GetNumberProperty(id, current);
    // Setting the current value is accepted without a redraw.
    if (value == current) return kPropOk;
    const QMCRect bound = GetPanelRect();
    QMCRect next = m_Rect;
    switch (id) {
        case kPropLeft:
            // A move keeps the size and must fit the panel. For example, width 40 on an 80-wide
            // panel accepts a left of 0 .. 40, and a left of 50 fails because 50 + 40 > 80.
            if (value < 0 || value + width > bound.Width()) return kPropInvalidCoordinate;
            next.Set(value, m_Rect.top, value + width, m_Rect.bottom);
            break;
        case kPropTop:
            if (value < 0 || value + height > bound.Height()) return kPropInvalidCoordinate;
            next.Set(m_Rect.left, value, m_Rect.right, value + height);
            break;
        case kPropWidth:
            // A width or height change keeps the left or top edge and must still end inside the
            // panel.
            if (value < 0 || m_Rect.left + value > bound.Width()) return kPropInvalidCoordinate;
            next.Set(m_Rect.left, m_Rect.top, m_Rect.left + value, m_Rect.bottom);
            break;
        default:
            if (value < 0 || m_Rect.top + value > bound.Height()) return kPropInvalidCoordinate;
            next.Set(m_Rect.left, m_Rect.top, m_Rect.right, m_Rect.top + value);
            break;
    }
    QMCRect area = m_Rect;
    m_Rect = next;
    // The old and new rectangles are joined so that the redraw covers both the area left behind
    // and the newly covered area.
    area.Union(next);
    RedrawThroughPanel(area, 1);
    return kPropOk;
}

std::int32_t QMCDisplayObject::GetLogicalProperty(std::int32_t id, QMCFlag& value) {
    switch (id) {
        case kPropDisabled: value = TestStateFlags(kStateDisabled); return kPropOk;
        case kPropOverButton: value = TestStateFlags(kStateOverButton); return kPropOk;
        case kPropSelected: value = TestStateFlags(kStateSelected); return kPropOk;
        case kPropTransparent: value = m_Transparent; return kPropOk;
        case kPropPolyRegion: value = TestStyleFlags(kStylePolyRegion); return kPropOk;
        case kPropVisible: value = m_Visible; return kPropOk;
        case kPropPageCloseIfClicked: value = m_PageCloseIfClicked; return kPropOk;
        default:
            if (id >= kPropAlwaysActive && id <= kPropNoRefresh) {
                value = TestStyleFlags(StyleBitOf(id));
                return kPropOk;
            }
            return QMCEventTarget::GetLogicalProperty(id, value);
    }
}

std::int32_t QMCDisplayObject::SetLogicalProperty(std::int32_t id, QMCFlag value) {
    // Only exactly 1 counts as on, and any other value, including other non-zero ones, clears the
    // flag.
    const bool on = value == 1;
    auto state = [&](std::uint32_t bit) {
        if (on) {
            SetStateFlags(bit);
        } else {
            ClearStateFlags(bit);
        }
    };
    switch (id) {
        case kPropDisabled: state(kStateDisabled); return kPropOk;
        case kPropOverButton: state(kStateOverButton); return kPropOk;
        case kPropSelected: state(kStateSelected); return kPropOk;
        case kPropPolyRegion:
            // The bit stands only for a mask the object has.
            if (on && m_HitMask != nullptr) {
                SetStyleFlags(kStylePolyRegion);
            } else {
                ClearStyleFlags(kStylePolyRegion);
            }
            return kPropOk;
        case kPropTransparent:
            m_Transparent = on ? 1 : 0;
            // Transparency and visibility change the look, so the object's rectangle is redrawn at
            // once. The other flags change no pixels here.
            RedrawThroughPanel(GetRect(), 1);
            return kPropOk;
        case kPropVisible:
            m_Visible = on ? 1 : 0;
            RedrawThroughPanel(GetRect(), 1);
            return kPropOk;
        case kPropPageCloseIfClicked: m_PageCloseIfClicked = on ? 1 : 0; return kPropOk;
        default:
            if (id >= kPropAlwaysActive && id <= kPropNoRefresh) {
                if (on) {
                    SetStyleFlags(StyleBitOf(id));
                } else {
                    ClearStyleFlags(StyleBitOf(id));
                }
                return kPropOk;
            }
            return QMCEventTarget::SetLogicalProperty(id, value);
    }
}

std::int32_t QMCDisplayObject::GetStringProperty(std::int32_t id, QMCString& value) {
    // A property that is not a string is rejected before the switch.
    const std::int32_t check = CheckPropertyType(id, kPropTypeString);
    if (check != kPropOk) return check;
    switch (id) {
        case kPropName: value = "m_Name"; return kPropOk;
        case kPropCursor: value = m_Cursor; return kPropOk;
        default: return QMCEventTarget::GetStringProperty(id, value);
    }
}

std::int32_t QMCDisplayObject::SetStringProperty(std::int32_t id, const QMCString& value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeString);
    if (check != kPropOk) return check;
    switch (id) {
        // The name cannot be changed while running.
        case kPropName: return kPropReadOnlyInRunMode;
        case kPropCursor: {
            // Only a name the cursor table knows is taken, in its spelling.
            QMCString spelling;
            // An unknown cursor name is ignored yet still reported as success, so the previous
            // cursor stays.
            if (ObjectEnvironment().FindCursorName(value.GetData(), spelling) != 0) m_Cursor = spelling;
            return kPropOk;
        }
        default: return QMCEventTarget::SetStringProperty(id, value);
    }
}

// ---- definition ---------------------------------------------------------------

QMCFlag QMCDisplayObject::Reset() {
    // Style and state are cleared before each read so that flags from an earlier definition do not
    // carry over.
    m_Style = 0;
    m_State = 0;
    return 1;
}

QMCFlag QMCDisplayObject::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // Type and panel are set first, because later steps such as geometry and handlers may need the
    // panel.
    SetTypeAndPanel(typeId, panel);
    if (Reset() == 0) return 0;
    std::int32_t id = 0;
    std::int32_t key = 0;
    std::uint32_t style = 0;
    // The three reads are chained and the fail state is checked once, so a short record leaves id,
    // key and style untouched.
    archive.ReadInt32(id).ReadInt32(key).ReadUInt32(style);
    if (archive.Fail() != 0) return 0;
    m_Id = id;
    m_Key = key;
    m_Style = style;
    // With the NoRectScrunge style no rectangle is stored, and m_Rect keeps its current value.
    if (TestStyleFlags(kStyleNoRectScrunge) == 0) {
        if (archive.ReadRect(m_Rect).Fail() != 0) return 0;
    }
    // The fixed rectangle is the base that OffsetFixed later shifts from.
    if (TestStyleFlags(kStyleFixedPosition) != 0) m_FixedRect = m_Rect;
    QMCBaseString cursor;
    if (ReadTableString(archive, cursor).Fail() != 0) return 0;
    m_Cursor = cursor;
    // The defaults only matter if a read fails, and in that case the function returns before using
    // them.
    std::int16_t visible = 1;
    std::int32_t zOrder = 0;
    archive.ReadInt16(visible).ReadInt32(zOrder);
    if (archive.Fail() != 0) return 0;
    m_Visible = visible;
    m_ZOrder = zOrder;
    if (TestStyleFlags(kStylePolyRegion) != 0) {
        // The grid is held by unique_ptr so that every early return frees it.
        std::unique_ptr<QMCCellGrid> grid(new (std::nothrow) QMCCellGrid());
        if (grid == nullptr) return 0;
        archive.ReadGrid(*grid);
        if (archive.Fail() != 0) return 0;
        delete m_HitMask;
        // A grid with no cells is dropped, leaving m_HitMask null so HitTest uses the plain
        // rectangle.
        m_HitMask = grid->m_CellCount == 0 ? nullptr : grid.release();
    }
    std::int16_t transparent = 0;
    if (archive.ReadInt16(transparent).Fail() != 0) return 0;
    m_Transparent = transparent;
    // Event handlers and then the object's variables follow the transparency flag, in that order.
    if (ReadEventHandlerList(GetHandlers(), archive, this) == 0) return 0;
    return ReadVariables(archive);
}

// ---- geometry and hit test ------------------------------------------------------

QMCRect QMCDisplayObject::GetRect() { return m_Rect; }

// Fixed-position objects report their stored fixed rectangle, not their current offset one.
QMCRect QMCDisplayObject::GetActiveRect() { return TestStyleFlags(kStyleFixedPosition) != 0 ? m_FixedRect : m_Rect; }

QMCFlag QMCDisplayObject::HitTest(const QMCPoint& point) {
    // The order of checks is rectangle, then disabled state, then mask. A disabled object never
    // hits, even over mask cells.
    if (GetRect().PtInRect(point) == 0) return 0;
    if (TestStateFlags(kStateDisabled) != 0) return 0;
    if (m_HitMask != nullptr) return m_HitMask->Contains(point);
    return 1;
}

void QMCDisplayObject::OffsetFixed(const QMCPoint& point) {
    if (TestStyleFlags(kStyleFixedPosition) == 0) return;
    // The object always restarts from the fixed rectangle, so offsets do not accumulate. A fixed
    // left of 10 offset by (5, 0) twice is 15 both times.
    m_Rect = m_FixedRect;
    m_Rect.Offset(point.x, point.y);
}

// ---- default input --------------------------------------------------------------

QMCFlag QMCDisplayObject::Draw(QMCCanvas*, const QMCRect*) { return 1; }
QMCFlag QMCDisplayObject::OnMouseDown(const QMCPoint&) { return 1; }

QMCFlag QMCDisplayObject::OnClick(const QMCPoint&, std::int32_t) {
    // A click on a plain object stops any media that is playing and reports success.
    StopAllMedia(0);
    return 1;
}

QMCFlag QMCDisplayObject::OnDoubleClick(const QMCPoint&) { return 1; }

QMCFlag QMCDisplayObject::OnMouseMove(const QMCPoint&) {
    // The object's own cursor shows only on a panel that stays open and while no media plays,
    // unless the object has the always-active style. In every other case the arrow shows.
    const bool closesPage = m_Panel != nullptr && m_Panel->GetPageCloseIfClicked() != 0;
    if (!closesPage && (IsAnyMediaPlaying() == 0 || TestStyleFlags(kStyleAlwaysActive) != 0)) {
        SetCursorByName(m_Cursor.GetData());
    } else {
        SetCursorByName(kArrow);
    }
    return 1;
}

// The panel's mouse routing sets and clears the OverButton state.
QMCFlag QMCDisplayObject::OnRollOn() { return 1; }
QMCFlag QMCDisplayObject::OnRollOff() { return 1; }
QMCFlag QMCDisplayObject::OnOpen() { return 1; }
QMCFlag QMCDisplayObject::OnKey(const QMCKeyMessage&) { return 1; }

QMCFlag QMCDisplayObject::OnObjectMessage(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }

void QMCDisplayObject::SetEventHandler(QMCEventHandler* handler) {
    if (handler == nullptr) return;
    QMCEventHandlerList& list = GetHandlers();
    // Only one handler is kept per event id, so an existing handler for the same event is unlinked
    // before the new one is added.
    for (QMCEventHandler* h = list.GetHead(); h != nullptr; h = list.GetNext(h)) {
        if (h->GetEventId() == handler->GetEventId()) {
            list.Remove(h);
            break;
        }
    }
    // If the list cannot take the handler it is deleted here, so the caller hands over the handler
    // in either case.
    if (list.AddTail(handler) == 0) delete handler;
}

// By default the object takes no source and reports 0.
QMCFlag QMCDisplayObject::SetSource(const QMCString&, std::int32_t) { return 0; }

const QMCString& QMCDisplayObject::GetObjectText() {
    // Objects without text share one static empty string, so the returned reference stays valid.
    static const QMCString empty;
    return empty;
}

QMCFlag QMCDisplayObject::HasCapture() {
    // Capture belongs to the panel, which records at most one object.
    return (m_Panel != nullptr && m_Panel->GetCaptureObject() == this) ? 1 : 0;
}

// ---- pictures -----------------------------------------------------------------

QMCFlag QMCDisplayObject::DrawDibSection(QMCCanvas* canvas, const QMCRect* rect, const QMCDibSection& dib,
                                         std::int32_t flags) {
    const QMCRect dest = rect != nullptr ? *rect : m_Rect;
    // The source point is the destination's offset inside the object. An object at (100, 50)
    // drawing into (110, 60, ...) reads the picture from (10, 10).
    return DrawDibSectionFrom(canvas, dest, dib, QMCPoint(dest.left - m_Rect.left, dest.top - m_Rect.top), flags);
}

QMCFlag QMCDisplayObject::DrawDibSectionFrom(QMCCanvas* canvas, const QMCRect& dest, const QMCDibSection& dib,
                                             const QMCPoint& from, std::int32_t flags) {
    if (dib.IsNull()) return 0;
    QMCCanvas* target = canvas;
    // A canvas fetched here is released at the end, while a canvas passed in by the caller is not.
    if (target == nullptr) target = GetCanvas();
    if (target == nullptr) return 0;
    const std::int32_t sx = from.x;
    const std::int32_t sy = from.y;
    QMCFlag result = 0;
    {
        // The offscreen source is scoped so that it goes away before the fetched canvas is
        // released.
        QMCOffscreenCanvas source(dib);
        if (source.GetDC() != nullptr && source.HasBitmap() != 0) {
            const QMCRect area(sx, sy, sx + dest.Width(), sy + dest.Height());
            // The app palette is selected only for the blit and the previous one is restored
            // afterwards.
            plat::HPALETTE previous = target->ExchangePalette(gfx::AppPalette(), 0);
            // Any non-zero flag value is passed on as 1.
            result = target->Blit(&source, &area, &dest, flags != 0 ? 1 : 0);
            target->ExchangePalette(previous, 0);
        }
    }
    if (canvas == nullptr) ReleaseCanvas(target);
    return result;
}

QMCFlag QMCDisplayObject::IsTransparentAt(const QMCDibSection& dib, const QMCPoint& point) {
    plat::BITMAPINFOHEADER header{};
    const plat::BYTE* bits = GetDibBits(dib, &header);
    if (bits == nullptr) return 0;
    const std::int32_t x = point.x - m_Rect.left;
    const std::int32_t y = point.y - m_Rect.top;
    const std::int32_t width = header.biWidth;
    const std::int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // A point outside the picture counts as transparent.
    if (x < 0 || y < 0 || x >= width || y >= height) return 1;
    // Rows are padded to 4 bytes. A width of 10 at 8 bits per pixel gives ((80 + 31) / 32) * 4 =
    // 12 bytes per row.
    const std::int32_t rowLength = ((width * header.biBitCount + 31) / 32) * 4;
    // A positive height means the rows are stored bottom-up, so y = 0 is the last stored row. A
    // negative height means top-down.
    std::int32_t row = header.biHeight < 0 ? y : height - y - 1;
    if (row < 0) row = 0;
    // Only 8-bit pictures can report transparency. Any other depth is treated as opaque inside the
    // picture.
    if (header.biBitCount != 8) return 0;
    const plat::BYTE pixel = bits[static_cast<std::size_t>(row) * rowLength + x];
    // A pixel is transparent when its palette index equals the transparent colour's index.
    return pixel == static_cast<plat::BYTE>(gfx::TransparentColour()) ? 1 : 0;
}

void QMCDisplayObject::MakeFilePath(QMCString& path, const QMCString& name, QMCFlag asIs) {
    // An as-is name is used unchanged, with no directory added.
    if (asIs != 0) {
        path = name;
        return;
    }
    GetStageDataDirectory(path);
    QMCObjectEnvironment& environment = ObjectEnvironment();
    if (m_Panel != nullptr && environment.UsesPageDirectory(m_Panel) != 0) {
        QMCString page;
        environment.GetPageName(m_Panel, page);
        // With page directories, the path is the stage directory, a separator, the page name, a
        // separator and then the name.
        path.Append("\\");
        path.Append(page);
        path.Append("\\");
    } else {
        path.Append("\\");
    }
    path.Append(name);
}

void QMCDisplayObject::FindImageFile(QMCString& path, const QMCString& name, QMCFlag asIs, QMCFlag& found,
                                     QMCFlag pngFirst) {
    QMCString base;
    MakeFilePath(base, name, asIs);
    const char* first = pngFirst != 0 ? ".png" : ".dib";
    const char* second = pngFirst != 0 ? ".dib" : ".png";
    // The preferred extension is tried first and then the other one. The first existing file wins.
    for (const char* extension : {first, second}) {
        QMCString candidate = base;
        candidate.Append(extension);
        if (FileExists(candidate) != 0) {
            path = candidate;
            found = 1;
            return;
        }
    }
    // When neither file exists, found is 0 and the path still names the preferred extension, so
    // LoadImage can try to open it.
    found = 0;
    path = base;
    path.Append(first);
}

QMCFlag QMCDisplayObject::LoadImage(QMCDibSection& dib, const QMCString& name, QMCFlag asIs, QMCFlag report) {
    // The picture is cleared first, so every failure path leaves it null.
    dib = QMCDibSection();
    if (name.IsEmpty() != 0) {
        // No name is no picture, not a missing file.
        PW_DEBUG(Graphics, "display object %d: no picture named", static_cast<int>(m_Id));
    } else {
        QMCString path;
        QMCFlag found = 0;
        FindImageFile(path, name, asIs, found, 0);
        // Read even when neither extension exists: opening the first one
        // asks the user about the missing file (the disc may be out), as for
        // every data file.
        dib = LoadImageFile(path.GetData());
    }
    // A failed load shows an error only when report is exactly 1. The message carries the name and
    // the free memory.
    if (dib.IsNull() && report == 1) OhNoItsAnError(kMsgBitmapLoadFailed, name.GetData(), FreeMemoryKilobytes());
    return dib.IsNull() ? 0 : 1;
}

QMCFlag QMCDisplayObject::LoadBitmap(QMCDibSection& dib, const QMCString& name) {
    dib = QMCDibSection();
    // A name starting with '@' names a bitmap resource, and the rest of the name is the resource
    // name.
    if (name.GetLength() > 0 && name.GetAt(0) == '@') {
        dib = LoadBitmapResourceByName(name.From(1).GetData(), 1);
        return dib.IsNull() ? 0 : 1;
    }
    // A name starting with '~' is tried as a PNG and then a DIB file, but only with the munged
    // sprites setting. If both fail, the full name including '~' goes on to LoadImage.
    if (name.GetLength() > 0 && name.GetAt(0) == '~' && GetMungedSpritesSetting() != 0) {
        QMCString base;
        MakeFilePath(base, name.From(1), 0);
        for (const char* extension : {".png", ".dib"}) {
            QMCString candidate = base;
            candidate.Append(extension);
            dib = LoadImageFile(candidate.GetData());
            if (!dib.IsNull()) return 1;
        }
    }
    // This fallback never reports an error to the user.
    return LoadImage(dib, name, 0, 0);
}

// ---------------------------------------------------------------------------
// QMCDisplayObjectList

QMCFlag QMCDisplayObjectList::InsertByZOrder(QMCDisplayObject* object) {
    if (object == nullptr) return 0;
    auto zOf = [](QMCDisplayObject* o) {
        std::int32_t z = 0;
        // An object that cannot report its Z order is placed as Z 0.
        if (o->GetNumberProperty(kPropZOrder, z) != kPropOk) z = 0;
        return z;
    };
    const std::int32_t z = zOf(object);
    // The list stays in Z order (a Z order change re-sorts its object), so the
    // place is after the last member whose Z order is not greater: walked
    // from the tail, a page read in Z order appends in one step.
    QMCObListNode* after = m_Tail;
    while (after != nullptr && zOf(static_cast<QMCDisplayObject*>(after->m_Object)) > z) after = after->m_Prev;
    // Three cases: appended when nothing after it has a greater Z, put at the head when everything
    // does, or inserted after the found node. For Z orders 1, 3, 3, 5, a new Z of 3 goes between
    // the second 3 and the 5.
    if (after == m_Tail) return AddTail(object);
    if (after == nullptr) return AddHead(object);
    return InsertBeforeNode(after->m_Next, object);
}

QMCFlag QMCDisplayObjectList::ReSort(QMCDisplayObject* object) {
    // Only a member of this list is re-sorted, and 0 is returned otherwise.
    if (FindNode(object) == nullptr) return 0;
    const QMCFlag owns = GetOwnsObjects();
    // Ownership is switched off during the removal so the list does not delete the object it is
    // about to reinsert.
    SetOwnsObjects(0);
    Remove(object);
    SetOwnsObjects(owns);
    return InsertByZOrder(object);
}

// ---------------------------------------------------------------------------

void DrawFrameRect(plat::HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // The pen moves to the top-left corner without drawing, and the four lines then return to that
    // corner to close the outline.
    plat::MoveToEx(dc, left, top, nullptr);
    plat::LineTo(dc, right, top);
    plat::LineTo(dc, right, bottom);
    plat::LineTo(dc, left, bottom);
    plat::LineTo(dc, left, top);
}

void InvertFrameRect(plat::HDC dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const plat::RECT r{left, top, right, bottom};
    // The inner area is inverted, so inverting it a second time restores it.
    plat::InvertRect(dc, &r);
}
