/*
 * Implements the invisible hotspot. A click inside its rectangle, or a sent message, fires
 * on_click, shows the highlight and starts an object timer; a tick of that timer takes the
 * highlight off once on_click's actions are idle. The highlight copies the first Bitmap's picture
 * under the hotspot into an offscreen canvas, recolours it through a palette remap table and draws
 * it at the hotspot's rectangle; taking it off draws the copy back unrecoloured. The tables come
 * from an installed source or, without one, from the graphics layer's stored tables. The position
 * and size properties only move the rectangle, which is kept inside the panel.
 */
#include "stage/QMCBasicHotspot.h"

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCPaletteRemap.h"
#include "graphics/QMCCanvas.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "script/QMCAction.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCPanel.h"

namespace {

// The hotspot's own cursor.
const char* const kHotspotCursor = "hand";

// Set through SetHighlightTableSource; while it is null, GetHighlightTable falls back to the
// stored remap tables.
QMCHighlightTableSource g_TableSource = nullptr;

}  // namespace

void SetHighlightTableSource(QMCHighlightTableSource source) { g_TableSource = source; }

QMCBasicHotspot::QMCBasicHotspot() { m_Cursor = kHotspotCursor; }

QMCBasicHotspot::~QMCBasicHotspot() {
    // The timer is stopped only when this object started it.
    if (m_TimerRunning != 0) StopObjectTimer(this);
    m_TimerRunning = 0;
    if (m_Block != nullptr) plat::GlobalFree(m_Block);
    if (m_GdiObject != nullptr) plat::DeleteObject(m_GdiObject);
    m_Block = nullptr;
    m_GdiObject = nullptr;
}

QMCFlag QMCBasicHotspot::Reset() {
    if (QMCDisplayObject::Reset() == 0) return 0;
    // After the base reset the hotspot is back to its defaults: its own cursor, the style that
    // makes a click stop all media first, and no highlight.
    m_Cursor = kHotspotCursor;
    SetStyleFlags(kStyleResetResources);
    m_Highlight = 0;
    m_Block = nullptr;
    m_GdiObject = nullptr;
    return 1;
}

QMCFlag QMCBasicHotspot::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int32_t mode = 0;
    std::int32_t value = 0;
    // Both values are read before the failure check, so neither field changes when the archive
    // fails.
    archive.ReadInt32(mode).ReadInt32(value);
    if (archive.Fail() != 0) return 0;
    m_Highlight = mode;
    m_HotspotValue = value;
    return 1;
}

plat::HGLOBAL QMCBasicHotspot::GetHighlightTable(std::int32_t mode) {
    // Modes outside 0-4 have no table, and the highlight then draws nothing.
    if (mode < 0 || mode > 4) return nullptr;
    if (g_TableSource != nullptr) return g_TableSource(mode);
    // Nothing else builds the stored tables: the first highlight asks for
    // them once, against the application palette of that moment.
    static bool s_Built = false;
    // The flag makes BuildRemapTables run at most once, even when the requested table is still
    // missing afterwards.
    if (!s_Built && GetStoredRemapTable(mode) == nullptr) {
        s_Built = true;
        BuildRemapTables();
    }
    return GetStoredRemapTable(mode);
}

void QMCBasicHotspot::Activate() {
    ShowHighlight(1);
    FireEvent(static_cast<std::int16_t>(g_Evt_on_click.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
    // The running flag is set only when StartObjectTimer succeeds; a hotspot that is already
    // timing, or that has highlight 0, starts no timer.
    if (m_Highlight != 0 && m_TimerRunning == 0 && StartObjectTimer(this, 0) != 0) m_TimerRunning = 1;
}

QMCFlag QMCBasicHotspot::OnClick(const QMCPoint& point, std::int32_t flags) {
    QMCFlag stopped = 0;
    // With the reset-resources style, the click first stops all media.
    if (TestStyleFlags(kStyleResetResources) != 0) stopped = StopAllMedia(0);
    // Example: a click with flags 0 that stopped no media goes on to the hit test; nonzero flags,
    // or a click that stopped media, end here unless the AlwaysActive style is set.
    if ((flags != 0 || stopped != 0) && TestStyleFlags(kStyleAlwaysActive) == 0) return 1;
    if (m_Rect.PtInRect(point) != 0) Activate();
    return 1;
}

QMCFlag QMCBasicHotspot::OnSendMessage(const std::int32_t&) {
    Activate();
    return 1;
}

void QMCBasicHotspot::HandleMessage(const QMCWindowMessage&) {
    // Each tick leaves the highlight on while on_click's actions still run; the first tick that
    // finds them idle stops the timer and draws the plain picture back.
    if (IsEventIdle(static_cast<std::int16_t>(g_Evt_on_click.GetValue())) == 0) return;
    StopObjectTimer(this);
    m_TimerRunning = 0;
    ShowHighlight(0);
}

void QMCBasicHotspot::ShowHighlight(QMCFlag on) {
    if (m_Highlight == 0 || m_Panel == nullptr) return;
    QMCBitmap* picture = nullptr;
    QMCDisplayObjectList& objects = m_Panel->GetObjectList();
    // Only the first Bitmap in the panel's list is used; with none, nothing is drawn.
    for (std::int32_t i = 0; i < objects.GetCount(); ++i) {
        QMCDisplayObject* o = objects.GetAt(i);
        if (o->GetTypeId() == g_Obj_Bitmap) {
            picture = static_cast<QMCBitmap*>(o);
            break;
        }
    }
    if (picture == nullptr) return;
    const QMCDibSection image = picture->GetImage();
    if (image.IsNull()) return;
    const std::int32_t width = m_Rect.Width();
    const std::int32_t height = m_Rect.Height();
    if (width <= 0 || height <= 0) return;

    // The picture area under the hotspot, in a canvas of its own.
    QMCOffscreenCanvas saved(width, height);
    if (saved.GetDC() == nullptr || saved.HasBitmap() == 0) return;
    {
        QMCOffscreenCanvas source;
        source.SetBitmap(image);
        if (source.GetDC() == nullptr || source.HasBitmap() == 0) return;
        const QMCRect to(0, 0, width, height);
        // m_Rect is the source rectangle in the picture here and the target on the canvas below,
        // so both use the same coordinates.
        saved.Blit(&source, &m_Rect, &to, 0);
    }

    QMCCanvas* canvas = GetCanvas();
    // Taking the highlight off still asks for table 0; without that table the unrecoloured copy is
    // not drawn back.
    plat::HGLOBAL table = GetHighlightTable(on != 0 ? m_Highlight : 0);
    if (canvas != nullptr && table != nullptr) {
        auto* block = static_cast<const std::uint8_t*>(plat::GlobalLock(table));
        if (block != nullptr) {
            const QMCGraphicsPort port = canvas->GetPort();
            if (on != 0) {
                // The 256 colour entries follow the table's header bytes; only showing the
                // highlight recolours the copy and clips drawing to the hotspot.
                const auto* entries = reinterpret_cast<const std::uint16_t*>(block + kRemapHeaderBytes);
                saved.RemapColours(saved.GetRect(), entries);
                canvas->GetPort().SetClipRect(m_Rect);
            }
            canvas->Blit(&saved, nullptr, &m_Rect, 0);
            // The port saved before drawing is put back, which undoes the clip.
            canvas->GetPort() = port;
            plat::GlobalUnlock(table);
        }
    }
    if (canvas != nullptr) ReleaseCanvas(canvas);
}

std::int32_t QMCBasicHotspot::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    switch (id) {
        case kPropHighlight:
            nameStringId = kPropNameBase + id;
            return kPropTypeNumber;
        case kPropOnClick:
            nameStringId = kPropNameBase + id;
            return kPropTypeCall;
        default:
            return QMCDisplayObject::GetPropertyInfo(id, nameStringId);
    }
}

std::int32_t QMCBasicHotspot::GetNumberProperty(std::int32_t id, std::int32_t& value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeNumber);
    if (check != kPropOk) return check;
    if (id == kPropHighlight) {
        value = m_Highlight;
        return kPropOk;
    }
    return QMCDisplayObject::GetNumberProperty(id, value);
}

std::int32_t QMCBasicHotspot::SetNumberProperty(std::int32_t id, std::int32_t value) {
    const std::int32_t check = CheckPropertyType(id, kPropTypeNumber);
    if (check != kPropOk) return check;
    const QMCRect bound = GetPanelRect();
    const std::int32_t width = m_Rect.Width();
    const std::int32_t height = m_Rect.Height();
    // The hotspot draws nothing: these change the rectangle only.
    switch (id) {
        case kPropLeft:
            if (value == m_Rect.left) return kPropOk;
            // Example: in a panel 640 wide, a hotspot 50 wide can take left values from 0 to 590;
            // 600 would end at 650 and is refused.
            if (value < 0 || value + width > bound.Width()) return kPropInvalidCoordinate;
            m_Rect.Set(value, m_Rect.top, value + width, m_Rect.bottom);
            return kPropOk;
        case kPropTop:
            if (value == m_Rect.top) return kPropOk;
            if (value < 0 || value + height > bound.Height()) return kPropInvalidCoordinate;
            m_Rect.Set(m_Rect.left, value, m_Rect.right, value + height);
            return kPropOk;
        case kPropWidth:
            if (value == width) return kPropOk;
            if (value < 0 || m_Rect.left + value > bound.Width()) return kPropInvalidCoordinate;
            // Width and height move only the right or bottom edge, which is stored as a 16-bit
            // value.
            m_Rect.right = static_cast<std::int16_t>(m_Rect.left + value);
            return kPropOk;
        case kPropHeight:
            if (value == height) return kPropOk;
            if (value < 0 || m_Rect.top + value > bound.Height()) return kPropInvalidCoordinate;
            m_Rect.bottom = static_cast<std::int16_t>(m_Rect.top + value);
            return kPropOk;
        case kPropHighlight:
            // Only modes 0-4 are accepted here, matching the tables; SetHighlightMode takes any
            // value.
            if (value < 0 || value > 4) return kPropInvalidParameter;
            m_Highlight = value;
            return kPropOk;
        default:
            return QMCDisplayObject::SetNumberProperty(id, value);
    }
}
