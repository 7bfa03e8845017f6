#include "title/screens/QMCLogBook.h"

#include <new>

#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCGraphicsPort.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCPropertyStatus.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCSprite.h"
#include "title/data/QMCTitleState.h"
#include "title/data/QMCUserRecord.h"

using plat::debug::Channel;

namespace {

// The sprite's current frame: a marker shows the frame of its part number.
constexpr std::int32_t kPropMarkerFrame = 61;
// The route is drawn dotted, in black.
constexpr std::int32_t kRoutePenStyle = 2;
constexpr int kRouteColour = 0;

}  // namespace

QMCFlag QMCLogBookMapPanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    archive.ReadInt32(m_TrekNumber);
    for (std::int32_t& id : m_MarkerIds) archive.ReadInt32(id);
    // Mend: a record cut short is refused rather than read as whole, so that
    // damaged page data is reported instead of shown with made-up markers.
    if (archive.Fail() != 0)
        return plat::debug::Fail(Channel::PageData, "log-book map %d: its trek and markers are cut short", GetId());
    // A trek the user cannot have is kept: the treks table has no row for
    // it, so every marker stands on the user's current place.
    if (m_TrekNumber < 1 || m_TrekNumber > QMCTreksTable::kTreks)
        PW_DEBUG(PageData, "log-book map %d: trek %d is not one of the user's treks", GetId(), m_TrekNumber);
    return 1;
}

QMCSprite* QMCLogBookMapPanel::FindMarker(std::int32_t index) {
    if (index < 0 || index >= kMarkers) return nullptr;
    const std::int32_t id = m_MarkerIds[static_cast<std::size_t>(index)];
    if (id == -1) return nullptr;
    return dynamic_cast<QMCSprite*>(FindObjectById(id));
}

QMCFlag QMCLogBookMapPanel::Create() {
    if (QMCDisplay::Create() == 0) return 0;
    QMCTitleState* state = QMCTitleState::Get();
    const QMCUserRecord* user = state != nullptr ? state->GetCurrentUser() : nullptr;
    for (std::int32_t i = 0; i < kMarkers; ++i) {
        QMCSprite* marker = FindMarker(i);
        if (marker == nullptr) continue;
        const std::int32_t part = i + 1;
        // Every part's marker shows, passed or not. A part the treks table
        // has no place for (-1) stands at the user's current place, which is
        // what index -1 of the trek table means.
        marker->SetLogicalProperty(kPropVisible, 1);
        if (marker->SetNumberProperty(kPropMarkerFrame, part) != kPropOk)
            PW_DEBUG(Pages, "log-book map %d: marker %d has no frame %d", GetId(), marker->GetId(), part);
        const std::int32_t number =
            state != nullptr ? state->GetUserSession().GetTreksTable().GetPlace(
                                   user != nullptr ? user->GetUserId() : -1, m_TrekNumber, part)
                             : -1;
        const QMCTrekRecord* place = state != nullptr ? state->GetTrek(number) : nullptr;
        if (place == nullptr) {
            PW_DEBUG(Pages, "log-book map %d: part %d of trek %d has no place on the map (%d); not moved", GetId(),
                     part, m_TrekNumber, number);
            continue;
        }
        marker->MoveTo(QMCPoint(place->x, place->y));
    }
    return 1;
}

std::vector<QMCPoint> QMCLogBookMapPanel::RoutePoints() {
    // From marker 1, or from the panel's origin when it is missing, through
    // every later marker that exists.
    std::vector<QMCPoint> points;
    for (std::int32_t i = 0; i < kMarkers; ++i) {
        QMCSprite* marker = FindMarker(i);
        if (marker == nullptr && i > 0) continue;
        const QMCPoint at = marker != nullptr ? marker->GetPosition() : QMCPoint(0, 0);
        points.emplace_back(at.x + kLineOffsetX, at.y + kLineOffsetY);
    }
    return points;
}

QMCFlag QMCLogBookMapPanel::Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) {
    // The panel with its markers first, then the route's line over them.
    const QMCFlag result = QMCDisplay::Draw(canvas, rect, useSlate);
    QMCCanvas* target = canvas;
    if (target == nullptr) {
        target = GetCanvas();
        if (target == nullptr) return plat::debug::Fail(Channel::Pages, "log-book map %d: no canvas for the route", GetId());
        // Content coordinates, as the base drawing uses them.
        target->OffsetOrigin(m_ScrollPos.x, m_ScrollPos.y);
    }
    const std::vector<QMCPoint> route = RoutePoints();
    QMCRect area(m_ScrollPos.x, m_ScrollPos.y, m_ScrollPos.x + m_Rect.Width(), m_ScrollPos.y + m_Rect.Height());
    if (rect != nullptr) area.IntersectWith(*rect);
    if (route.size() >= 2) {
        const QMCDrawState saved(target);
        target->GetPort().SetClipRect(area);
        target->GetPort().SetPenStyle(QMCPenStyle(kRoutePenStyle, QMCColour(kRouteColour), 1));
        target->DrawPolyline(route.data(), static_cast<std::int32_t>(route.size()));
    }
    if (canvas == nullptr) {
        target->OffsetOrigin(-m_ScrollPos.x, -m_ScrollPos.y);
        ReleaseCanvas(target);
    }
    return result;
}

void RegisterLogBookPanel() {
    RegisterPanelClass(KwPanel::LogBookMapPanel, []() -> QMCPanel* { return new (std::nothrow) QMCLogBookMapPanel(); });
}
