// LogBookMapPanel: the log book's map of one trek. Ten marker sprites on the
// panel stand for the trek's ten parts; every part's marker shows (on the
// frame of its part number) at the map position of the part's place, and a
// dotted line joins the markers in part order, drawn over them. Which
// markers a title shows, and where the line meets them, is the title's own
// (its page scripts and marker pictures).
//
// Stored after the Display record: the trek number (32, signed, 1..5), then
// the ten marker object ids (32 each; an id that names no sprite of the
// panel is left out).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/QMCGeometry.h"
#include "stage/QMCDisplayPanel.h"

class QMCSprite;

class QMCLogBookMapPanel : public QMCDisplay {
public:
    static constexpr std::int32_t kMarkers = 10;
    // Where the route's line meets a marker, from the marker's position.
    static constexpr std::int32_t kLineOffsetX = 2;
    static constexpr std::int32_t kLineOffsetY = 8;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    // Shows every part's marker and places it on its part's place.
    QMCFlag Create() override;
    // The base drawing (the markers with it), then the route's line over it.
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override;

    std::int32_t GetTrekNumber() const { return m_TrekNumber; }
    const std::array<std::int32_t, kMarkers>& GetMarkerIds() const { return m_MarkerIds; }
    // The marker sprite of part index 0..9; null when its id names no sprite.
    QMCSprite* FindMarker(std::int32_t index);
    // The points the line joins, in part order: marker 1's (the panel's
    // origin when it is missing), then one for each later marker found.
    std::vector<QMCPoint> RoutePoints();

private:
    std::int32_t m_TrekNumber = 0;
    std::array<std::int32_t, kMarkers> m_MarkerIds{};
};

// Registers LogBookMapPanel with the panel factory.
void RegisterLogBookPanel();
