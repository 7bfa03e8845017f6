// QMCWorldMap (panel keyword WorldMap): one section of the world map, a
// display panel whose four edges scroll to the neighbouring sections. The
// page's links record names the neighbours and which edges scroll; the
// title state's four edge grids are the edge zones (up, down, left, right).
// Over an enabled edge the cursor shows the direction; a click there plays
// the direction's sound and slides to the neighbour. The panel also watches
// the title's waves: after a quiet spell on its page it asks the main frame
// to open the page again (its on_open actions run once more).
//
// Stored after the display panel's record: the four direction sound names
// (strings, in the order up, down, right, left), shared by every map panel.
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCString.h"
#include "title/screens/QMCNavSoundAction.h"
#include "platform/win_types.h"
#include "stage/QMCDisplayPanel.h"

class QMCCellGrid;
class QMCWatch;
struct QMCPageLinks;

class QMCWorldMap : public QMCDisplay {
public:
    enum Edge : std::int32_t { kUp = 0, kDown, kLeft, kRight, kEdgeCount };
    // The quiet times of the idle rule (ms): since a wave ended, and since
    // the panel was drawn or clicked.
    static constexpr plat::DWORD kWaveQuietMs = 10001;
    static constexpr plat::DWORD kInputQuietMs = 20001;

    QMCWorldMap();
    ~QMCWorldMap() override;
    QMCWorldMap(const QMCWorldMap&) = delete;
    QMCWorldMap& operator=(const QMCWorldMap&) = delete;

    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;
    QMCFlag OnIdle(std::int32_t count) override;
    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override;
    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag OnMouseMove(QMCPoint& point) override;
    QMCFlag OnOpen() override;

    // Takes the neighbours and edge flags of a links record (null: none, no
    // edge scrolls) and the title state's edge grids for the enabled edges.
    void ApplyLinks(const QMCPageLinks* links);
    // The edge whose zone holds the content point (tested up, down, left,
    // right); -1 for none.
    std::int32_t EdgeAt(const QMCPoint& contentPoint) const;
    // The page a click on the edge goes to and the effect it slides with;
    // 0 and false for an edge that does not scroll.
    bool TargetOf(std::int32_t edge, std::uint32_t& page, std::int32_t& effect) const;
    // The direction cursor of an edge ("Up", "Down", "Left", "Right").
    static const char* CursorOf(std::int32_t edge);
    // The shared sound name of an edge.
    static const QMCString& SoundName(std::int32_t edge);
    QMCFlag IsIdlePending() const { return m_IdlePending; }

private:
    // Whether the panel's page is the front page with no pop-up over it
    // and nothing but pictures lies under the page point (the edges answer
    // only then).
    bool EdgesAnswerAt(const QMCPoint& point);
    // The idle rule: 1 when the open request was posted.
    QMCFlag CheckIdle();

    bool m_HasLinks = false;
    std::uint32_t m_Neighbours[kEdgeCount] = {};
    std::int16_t m_Enabled[kEdgeCount] = {};
    std::array<const QMCCellGrid*, kEdgeCount> m_Zones{};
    std::array<QMCPlayNavSoundAction, kEdgeCount> m_Sounds;
    QMCFlag m_IdlePending = 0;
    plat::DWORD m_LastWaveEnd = 0;
    plat::DWORD m_LastDraw = 0;
    plat::DWORD m_LastClick = 0;
    QMCWatch* m_WaveWatch = nullptr;
};

// Registers the world map, the locator panel, the locator hotspot, the
// dragger and the GoTo action with their factories.
void RegisterWorldMapClasses();
