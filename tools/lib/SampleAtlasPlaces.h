// The atlas of the sample title, its places part: the two sides of one
// place (Riverton: its landscape on page 240, its facts and flag on page
// 241, each with a places switch) and the places page 242, a movable
// window with a Places panel listing places to go to. The switch moves
// from the place (position 0) to the places page over it (position 2) and
// to the facts side (position 4), and back to the place, with its sounds
// (the program's wave resources); its position pictures are the program's
// bitmap resources. Also the records of the places classes,
// for the sample and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleBitmapWriter.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

constexpr std::uint32_t kAtlasPlacePageId = 240;       // the place's first side
constexpr std::uint32_t kAtlasPlaceFactsPageId = 241;  // its second side
constexpr std::uint32_t kAtlasPlacesPageId = 242;      // the places page (PLACES_PAGE)
constexpr std::int32_t kAtlasPlaceTemplate = 50;
constexpr std::int32_t kAtlasPlacesTemplate = 51;
// Pages of the other screens the places link to.
constexpr std::uint32_t kAtlasPlacesBedroomPageId = 201;
constexpr std::uint32_t kAtlasPlacesWorldMapPageId = 220;

// On both sides (window client coordinates): the switch and the way back
// to the atlas's world map (its first quarter).
constexpr SampleControl kPlacesSwitchBox{500, 396, 620, 436};
constexpr SampleControl kPlaceBackBox{20, 396, 150, 436};
// <BACK on each side goes back the way the user came (the page history:
// the INDEX, the sample's map page, the atlas's world map, the flag list,
// the bedroom, or the place's other side). Each stands where none of the
// pages it goes back to has anything to click, the other side among them.
constexpr SampleControl kPlaceHistoryBackBox{330, 6, 460, 38};       // the place's own side
constexpr SampleControl kPlaceFactsHistoryBackBox{410, 396, 490, 436};  // its facts
// The places page: where it opens (window client coordinates), its size,
// and its rows (page coordinates), each a hotspot that goes to a place.
constexpr SampleControl kPlacesPageBox{380, 40, 600, 320};
constexpr int kPlacesRowTop = 70;
constexpr int kPlacesRowHeight = 50;
struct AtlasPlaceRow {
    const char* label;
    std::uint32_t page;
};
const std::vector<AtlasPlaceRow>& AtlasPlaceRows();
SampleControl PlacesRowRect(int row);  // window client coordinates

// The PlacesSwitch record: the title hotspot's and nothing more.
PanelObjectRecord PlacesSwitchObject(HotspotRecord record);
// What the Places panel stores after the common panel record: its object
// block (byte length, count, objects) and the list's name (counted string).
RecordWriter PlacesPanelExtra(std::vector<PanelObjectRecord> objects, std::string name);

// The PLACES> link to the place on the sample's map page (window client
// coordinates), in a panel whose left edge stands at `panelLeft`: its
// hotspot and its look on the panel's picture.
constexpr SampleControl kAtlasPlacesLink{480, 290, 610, 340};
PanelObjectRecord AtlasPlacesLink(PageDataWriter& w, std::int32_t id, int panelLeft);
void DrawAtlasPlacesLink(TitleBitmap& picture, int panelLeft);

// Riverton's flag: three bands and a disc, framed, filling the rectangle.
void DrawRivertonFlag(TitleBitmap& picture, int left, int top, int width, int height);

// The templates, the three pages and the place table's entry.
void AddAtlasPlaces(PageDataWriter& w);
void AddAtlasPlaceEntries(TitleStateBlock& block);
// The pictures, into the data folder.
bool WriteAtlasPlacesPictures(const std::string& dataDirectory);

}  // namespace pwtools
