// The log book of the sample title's treks (page ids 395-399, template ids
// 195-199) and the record of its map panel.
//
// Page 395, the log book: a LogBookMapPanel over a generated map (sea with
// its grid, land, a compass) with ten flag markers numbered 1 to 10, one for
// each part of the user's first trek. The flags of the parts the user has
// done stand on their places, joined by a dotted line. TREKS goes back to the
// treks page (380), BEDROOM to the atlas bedroom (201).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

constexpr std::uint32_t kAtlasLogbookPageId = 395;
constexpr std::int32_t kAtlasLogbookTemplate = 195;
constexpr std::uint32_t kAtlasTreksPageId = 380;
// The map panel fills the page above nothing else; its links (window client
// coordinates, the panel's too).
constexpr int kLogbookHeight = 460;
constexpr SampleControl kLogbookMap{20, 56, 620, 396};
constexpr SampleControl kLogbookTreksButton{40, 404, 220, 448};
constexpr SampleControl kLogbookBedroomButton{420, 404, 600, 448};
// The markers: object ids, their pictures (16 x 18, one frame for each part
// number) and the trek they show.
constexpr std::int32_t kLogbookFirstMarkerId = 11;
constexpr std::int32_t kLogbookTrek = 1;
constexpr int kLogbookMarkerWidth = 16;
constexpr int kLogbookMarkerHeight = 18;
constexpr const char* kLogbookMarkerFile = "logmark";
// The map position of each of the sample's places (a marker's top left).
constexpr int kLogbookPlaceCount = 5;
constexpr SampleControl kLogbookPlaces[kLogbookPlaceCount] = {
    {100, 80, 116, 98}, {190, 110, 206, 128}, {330, 170, 346, 188}, {480, 250, 496, 268}, {250, 310, 266, 328}};

// A LogBookMapPanel's record: the display panel's, then the trek number and
// the ten marker object ids.
PanelInstanceRecord LogBookMapPanelInstance(PanelInstanceRecord panel, std::int32_t trek,
                                            const std::array<std::int32_t, 10>& markers);
// Gives every place of the block a trek record (a copy of the last one where
// it has none) standing on its place of the log book's map.
void PlaceTreksOnLogbookMap(TitleStateBlock& block);
// Adds the template and the log-book page.
void AddAtlasLogbook(PageDataWriter& w);
// Writes the map and the markers' pictures; false when one could not be
// written.
bool WriteAtlasLogbookPictures(const std::string& dataDirectory);

}  // namespace pwtools
