// The log books of the sample title's treks (page ids 391 and 395-399,
// template ids 195-196) and the record of their map panel.
//
// Pages 395-399, the log books of treks 1-5: a LogBookMapPanel of the trek
// over a generated map (sea with its grid, land, a compass, the trek's
// number) with ten markers numbered 1 to 10, one for each part of the trek.
// As the page opens, its script hides the markers of the parts the user has
// not done and stands each on the last part done, so that the map shows the
// parts done on their places, joined by a dotted line, and nothing more.
// <BACK goes back the way the user came (the page history: the treks page,
// or the place where the trek just ended), BEDROOM to the atlas bedroom
// (201).
// Page 391, the log book of the trek under way (between treks, of the last
// one done): the bare map, which changes at once to that trek's log book;
// out of the page history. A trek's end and the treks page's LOG BOOK lead
// there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PanelRecordWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/ScriptRecordWriter.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

constexpr std::uint32_t kAtlasLogbookPageId = 391;
constexpr std::int32_t kAtlasLogbookTemplate = 195;
constexpr std::int32_t kLogbookUnderWayTemplate = 196;  // page 391's: out of the history
constexpr int kLogbookTreks = 5;
constexpr std::uint32_t LogbookPageId(int trek) { return 395 + static_cast<std::uint32_t>(trek - 1); }
constexpr std::uint32_t kAtlasTreksPageId = 380;
// The map panel fills the page above nothing else; its links (window client
// coordinates, the panel's too).
constexpr int kLogbookHeight = 460;
constexpr SampleControl kLogbookMap{20, 56, 620, 396};
// Each where the pages it leads to have nothing to click: <BACK at the
// bottom right (the treks page and the places of the treks), BEDROOM where
// the bedroom has none. The bottom left, where the treks page's LOG BOOK
// stands, and the middle, where its cups stand, have nothing.
constexpr SampleControl kLogbookBackButton{440, 404, 600, 448};
// Under the map, left of <BACK: whose log book it is, the user's name as
// typed on the passport (a UserName box) after "KEPT BY".
constexpr SampleControl kLogbookNameBox{130, 408, 430, 440};
constexpr std::int32_t kLogbookNameId = 4;
constexpr SampleControl kLogbookBedroomButton = kBedroomClearCorner;
// The STICKER of a trek done, on the map's bottom left corner, where the
// treks page has nothing (below its map, above LOG BOOK).
constexpr std::int32_t kLogbookStickerId = 30;
constexpr SampleControl kLogbookStickerBox{24, 350, 144, 394};
// The markers: object ids and their pictures (16 x 26, one frame for each
// part number): a pole with a pennant, on whose pin (2, 8 from the marker's
// top left) the route meets the marker, and below it a plate with the part
// number.
constexpr std::int32_t kLogbookFirstMarkerId = 11;
constexpr int kLogbookMarkerWidth = 16;
constexpr int kLogbookMarkerHeight = 26;
constexpr const char* kLogbookMarkerFile = "logmark";
constexpr SampleControl kLogbookMarkerPlate{0, 16, 14, 26};
// The map position of each of the sample's places (a marker's top left).
// The places lie along the map, none steeply above another, so that the
// route (which may join any two of them) leaves each pin sideways, above
// the number plate below it.
constexpr int kLogbookPlaceCount = 5;
constexpr SampleControl kLogbookPlaces[kLogbookPlaceCount] = {
    {78, 170, 94, 196}, {196, 214, 212, 240}, {316, 168, 332, 194}, {436, 212, 452, 238}, {548, 176, 564, 202}};

// Script conditions on the user's progress (the trek-number and trek-part
// variables): part `part` of the trek is done; a trek is under way (its
// part is not 0); the trek is the one the log
// book and the photo album show: the trek under way, or between treks the
// last one done (trek 1 before any, trek 5 after all).
ExpressionRecord TrekPartDone(std::int32_t trek, std::int32_t part);
ExpressionRecord TrekUnderWay();
ExpressionRecord TrekShown(std::int32_t trek);
// A script action that triggers the action of the trek shown, trek 1's
// first.
ActionRecord ForTrekShown(const std::vector<ActionRecord>& perTrek);

// A LogBookMapPanel's record: the display panel's, then the trek number and
// the ten marker object ids.
PanelInstanceRecord LogBookMapPanelInstance(PanelInstanceRecord panel, std::int32_t trek,
                                            const std::array<std::int32_t, 10>& markers);
// Gives every place of the block a trek record (a copy of the last one where
// it has none) standing on its place of the log book's map.
void PlaceTreksOnLogbookMap(TitleStateBlock& block);
// Adds the templates and the log-book pages.
void AddAtlasLogbook(PageDataWriter& w);
// Writes the map and the markers' pictures; false when one could not be
// written.
bool WriteAtlasLogbookPictures(const std::string& dataDirectory);

}  // namespace pwtools
