// The atlas's fact file in the sample title (page ids 320-339, template ids
// 120-139).
//
// Page 320, the fact file (the bedroom's FACTS hotspot opens it): on the
// left a fact card of one place (its name, flag, a small map with its
// capital and three facts) in a FactFile picture; six tabs under it pick
// the card of each place. On the right the index of places (places.ind:
// the six places and their towns, A to Z) with its scroll bar, and over it
// the A-Z bar: a click on a letter pair highlights it, flicks and scrolls
// the list to the first place of those letters; scrolling the list moves
// the highlight. The list's end, which brings the last places no nearer
// its top, lights the letters it shows as one (a pair of them clicked takes
// the list there). A double click on an entry opens the fact file at the
// card of its place: pages 330 + card (below), the same page each with its
// own card shown first, as pages 320 + card are for the sample's INDEX and
// the options' list of places.
// In the corner a trek mini photo (trek 1, part 1): shown, and opening the
// trek photo page, once the user has got past that part. BACK goes back
// the way the user came (the page history): to the bedroom, the INDEX or
// the options' list of places.
// Pages 330-335 are the same fact file under a second id, the ones its own
// index opens (factfile.ind, the places index with these pages): their
// template keeps them out of the page history, so that a card opened from
// the index, like one a tab shows, adds no step to BACK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"

namespace pwtools {

constexpr std::uint32_t kAtlasFactsPageId = 320;
constexpr std::int32_t kAtlasFactsTemplate = 120;
constexpr std::uint32_t kAtlasFactsIndexedPageId = 330;  // card n: 330 + n
constexpr std::int32_t kAtlasFactsIndexedTemplate = 121;  // out of the history

// Window client coordinates of the page's parts.
constexpr SampleControl kFactsCard{30, 56, 330, 356};
constexpr SampleControl kFactsTab0{30, 366, 80, 396};  // six tabs, 50 apart
constexpr int kFactsTabStep = 50;
constexpr SampleControl kFactsAZBar{360, 56, 620, 80};  // thirteen letter pairs, 20 wide
constexpr int kFactsAZTabWidth = 20;
// The picture of the A-Z bar's tab for the list's end (its second tab): the
// letter pairs whose places the list shows at its end, lit as one.
constexpr const char* kFactsAZEndHighlight = "azhiend";
constexpr SampleControl kFactsList{360, 90, 596, 340};
constexpr int kFactsListRows = 15;  // the rows of the index it shows at once
constexpr SampleControl kFactsListBar{604, 90, 620, 340};
// OPEN, under the list's label: it opens the card of the place chosen, as
// a double click or Enter does (Enter chooses only in a list that has a
// button of its own).
constexpr SampleControl kFactsOpen{360, 368, 470, 418};
constexpr SampleControl kFactsMiniPhoto{548, 366, 612, 414};
// Under the tabs the STICKER of the card the page opened at, where the
// sticker book's first page has nothing to click.
constexpr std::int32_t kFactsStickerId = 20;
constexpr SampleControl kFactsStickerBox{30, 404, 150, 448};
// BACK stands where the pages it goes back to (the bedroom, the INDEX, the
// options) have nothing to click: quick clicks after the first land on
// nothing there.
constexpr SampleControl kFactsBack = kBedroomClearCorner;
constexpr const char* kFactsFlickSound = "azflick";
// The object ids of the fact card and the A-Z bar on the page's panel (1).
constexpr std::int32_t kFactsCardId = 2;
constexpr std::int32_t kFactsAZBarId = 3;

// The places with a fact card, in their tabs' order.
constexpr int kFactsCardCount = 6;

// The index of places: its entries in A-Z order, each with the card of its
// place, and its file (in the program's folder, beside sample.ind).
struct AtlasPlaceIndexEntry {
    const char* text;
    int card;
};
const std::vector<AtlasPlaceIndexEntry>& AtlasPlaceIndexEntries();
constexpr const char* kFactsIndexName = "places";
bool WriteAtlasPlacesIndexFile(const std::string& path);
// The fact file's own index: the same places, opening pages 330 + card.
constexpr const char* kFactFileIndexName = "factfile";
bool WriteAtlasFactFileIndexFile(const std::string& path);

// Adds the template and the pages.
void AddSampleAtlasFacts(PageDataWriter& w);
// Writes the page's pictures and its flick sound; false when one could not
// be written.
bool WriteSampleAtlasFactsFiles(const std::string& dataDirectory);

}  // namespace pwtools
