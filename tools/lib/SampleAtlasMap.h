// The atlas's world map in the sample title: a 2x2 map of four sections
// (pages 220 top-left, 221 top-right, 222 bottom-left, 223 bottom-right)
// whose edges scroll to each other, a detail map of the south (224) below
// the two southern sections, and the locator (225), a pop-up miniature of
// the whole map whose hotspots go to the sections. Pictures and the four
// direction sounds are generated.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"

namespace pwtools {

class TitleBitmap;

constexpr std::uint32_t kAtlasMapTopLeft = 220;
constexpr std::uint32_t kAtlasMapTopRight = 221;
constexpr std::uint32_t kAtlasMapBottomLeft = 222;
constexpr std::uint32_t kAtlasMapBottomRight = 223;
constexpr std::uint32_t kAtlasDetailMap = 224;
constexpr std::uint32_t kAtlasLocatorPage = 225;
// Page 0: the map page that navigation command 2 ("back to the map page the
// user left") goes to while the user has left none by an edge of the map
// (the title state keeps page 0 until then). It shows the north-west
// section's picture and, as it opens, changes to the section itself (no
// transition: the picture stays), so that the map is shown, its locator
// marks its section and the page history holds it, as from anywhere else.
// It keeps out of the history itself.
constexpr std::uint32_t kAtlasMapEntryPage = 0;
constexpr std::int32_t kAtlasMapTemplate = 40;         // the north-west section's
constexpr std::int32_t kAtlasLocatorTemplate = 41;
constexpr std::int32_t kAtlasMapSectionTemplate = 42;  // the other sections': out of the history

// A map section's panel (window client coordinates = panel coordinates)
// and the width of its edge zones. The section ends where the bedroom's
// navigation bar begins, so that its edges never lie under the bar: a
// second quick click on the bar's WORLD MAP lands on the map page's footer.
constexpr int kAtlasMapWidth = 640;
constexpr int kAtlasMapHeight = kBedroomHeight;
constexpr int kAtlasEdge = 32;
// The map pages fill the window's client area: under the section a footer
// of the map's own, in the bar's place (the atlas's pages carry no sample
// navigation bar), with the legend and the buttons.
constexpr int kAtlasMapPageHeight = 460;
// Riverton, a town on the north-west section (its marker and name), is a
// place: a click on it goes to the place.
constexpr SampleControl kAtlasMapTown{300, 270, 420, 320};
// On the footer, right of the legend (clear of where the bar's WORLD MAP
// stands on the bedroom): the LOCATOR button of every map page, which opens
// the locator over it.
constexpr SampleControl kAtlasLocatorButton{400, 404, 500, 444};
// At the top right of every map page, as on the treks page: the <BACK
// button, which leaves the map for the page the user came from (the page
// history, which holds the map once, as its north-west section). There the
// pages it goes back to (the bedroom, a place, the sample's map page) have
// nothing to click, so that quick clicks after the first, landing on that
// page, are acted on by nothing (the footer lies where the bedroom's bar,
// a place's switch and the map page's Back are).
constexpr SampleControl kAtlasBackButton{480, 8, 600, 44};
// The locator pop-up (centred on the main window): its grip band (the
// Dragger), the miniature, its close box; each quarter of the miniature is
// a hotspot for its section.
constexpr int kAtlasLocatorWidth = 300;
constexpr int kAtlasLocatorHeight = 216;
constexpr SampleControl kAtlasLocatorGrip{0, 0, 260, 28};
constexpr SampleControl kAtlasLocatorClose{260, 0, 300, 28};
constexpr SampleControl kAtlasMiniature{22, 40, 278, 192};  // 256 x 152: the map at 1/5
// The way in from the sample's own map page: an ATLAS MAP button on its
// side panel (window coordinates) that changes to the north-west section,
// clear of the section's right edge.
constexpr SampleControl kAtlasMapEntry{460, 244, 600, 284};
// The button's hotspot on a panel whose left edge is at panelLeft, and its
// picture drawn into that panel's backdrop.
PanelObjectRecord AtlasMapEntryObject(PageDataWriter& w, std::int32_t id, int panelLeft);
void DrawAtlasMapEntry(TitleBitmap& backdrop, int panelLeft);
// The four direction sounds (data folder names), in the edge order up,
// down, left, right.
extern const std::array<const char*, 4> kAtlasMapSounds;

// The section (0..3, reading order) of a map page; -1 for other pages.
int AtlasSectionOf(std::uint32_t pageId);
// Where a map page's edges lead (up, down, left, right; 0: the edge does
// not scroll); all 0 for other pages.
std::array<std::uint32_t, 4> AtlasMapLinks(std::uint32_t pageId);
// The four edge zones of a map section (up, down, left, right) as the
// title state's edge grids.
std::array<CellGridRecord, 4> AtlasMapEdgeGrids();
// Adds the templates, the pages 220-225 and page 0.
void AddSampleAtlasMap(PageDataWriter& w);
// Writes the map pictures and the direction sounds into the data folder.
bool WriteSampleAtlasMapFiles(const std::string& dataDirectory);

}  // namespace pwtools
