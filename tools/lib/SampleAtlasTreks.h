// The treks of the sample atlas (page ids 380-390, 393-394 and 470-485,
// template ids 180-184).
//
// Page 380, the treks page: <BACK (to the page before it), the trek map (the five places of the treks on
// a sea, joined by a route), three skill buttons that set the user's skill
// and start a trek with its first clue (only while no trek is under way: a
// skill moves the trek on a part, so a later one would skip a part), the clue (a rolled note that opens
// the clue of the place the trek is at), PHOTOS (the photo album, with a
// shutter sound; between treks the album of the last trek done), LOG BOOK
// (the log book of the trek under way, or of the last one done), BEDROOM
// (201) and a shelf with a cup for each trek the user has finished,
// numbered with the trek (a cup shows its trek's log book). While a trek
// is under way, or once all five are done, the skill buttons are greyed
// and take no click, and the call to start with one is covered.
// A click on a place of the map travels there. Page 485 is the same page
// under a second id: a skill changes to the other of the two, so that the
// page is built anew once the trek has begun and its clue is live (a change
// to the page already shown would keep the clue as it was made). The second
// id's template keeps it out of the page history, which so holds the treks
// page once: BACK from it goes to the page before it, not to its twin.
//
// Pages 381-385, the places of the treks (one each, place 0 to 4): a
// landscape with a crate (a wrong answer: never live) and, where the trek is
// at, the blinking treasure chest (the right answer), which advances the
// trek and opens the photo album (page 393); <TREKS goes back to the treks
// page, where the user came from (the page history). Beside it the page
// calls to find what the clue tells while a trek is under way, and says
// that none is when none is.
//
// Pages 386-390, the clue notes of the five places, the first clue of a
// trek: where to go, with GO THERE.
// Pages 470-484, the skill pages, three a place (explorer, navigator,
// pathfinder), which the clue opens in the later parts of a trek: the clue
// of the place at that skill (the explorer's shows the place on a small map
// and names it, the navigator's marks it on the map, the pathfinder's has
// the words alone) with GO THERE.
// Page 394, the photo album: a mini photo for each part of each trek, of
// which those of the trek under way (between treks, of the last one done)
// show, each once its part is done; ON WITH THE TREK goes to the treks
// page, <BACK closes the album (back to the page it opened over: the treks
// page, the fact file). Page 393 is the same album as a right answer opens
// it over the place: its ON WITH THE TREK goes back to the treks page the
// place was reached from (the page history).
//
// A trek that ends (its tenth part found) changes to its closing page, the
// log book of the trek under way (391), which shows the trek just done.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

constexpr int kTrekPlaceCount = kLogbookPlaceCount;
constexpr std::uint32_t kTrekPlacePageId = 381;  // place p: 381 + p
constexpr std::uint32_t kTrekCluePageId = 386;   // place p: 386 + p
constexpr std::uint32_t kTrekPhotoPageId = 394;
constexpr std::uint32_t kTrekFoundAlbumPageId = 393;  // the album a right answer opens
constexpr std::uint32_t kTrekSkillPageId = 470;  // place p, skill level s (0-2): 470 + 3p + s
constexpr std::uint32_t kTrekBegunPageId = 485;  // the treks page under its second id
constexpr std::uint32_t TrekSkillPageId(int place, int skill) {
    return kTrekSkillPageId + static_cast<std::uint32_t>(3 * place + skill);
}
constexpr std::uint32_t kTrekClosingPageId = kAtlasLogbookPageId;
constexpr std::int32_t kTrekStartTemplate = 180;
constexpr std::int32_t kTrekPlaceTemplate = 181;
constexpr std::int32_t kTrekNoteTemplate = 182;
constexpr std::int32_t kTrekAlbumTemplate = 183;
constexpr std::int32_t kTrekBegunTemplate = 184;  // page 485's: out of the history

// The place names, by place number.
constexpr const char* kTrekPlaceNames[kTrekPlaceCount] = {"SNOWPEAK", "MIRROR LAKE", "DUNE SEA", "GREENWOOD",
                                                          "RIVERTON"};

// The treks page (window client coordinates): the map, the clue, the
// skill buttons and the links. Where the bedroom's TREKS box stands
// (412-486, 318-370) nothing answers, so that quick clicks on TREKS after
// the first, landing on this page, start no trek and open no album: the
// skill buttons end above it, PHOTOS beside it. Nor where the log book's
// <BACK stands (bottom right) or a place's <TREKS (top left).
constexpr SampleControl kTrekBackButton{476, 8, 620, 44};
constexpr SampleControl kTrekMap{16, 56, 416, 356};
constexpr SampleControl kTrekClue{456, 64, 576, 154};
// "START WITH A SKILL" above the skill buttons (covered while they are
// greyed, by the picture trkskillcover).
constexpr SampleControl kTrekSkillLabel{436, 188, 544, 197};
constexpr SampleControl kTrekSkillButtons[3] = {{436, 200, 620, 232}, {436, 240, 620, 272}, {436, 280, 620, 312}};
constexpr SampleControl kTrekPhotosButton{496, 336, 620, 372};
constexpr SampleControl kTrekLogbookButton{20, 404, 200, 448};
// BEDROOM stands where the bedroom has nothing to click, beside <BACK.
constexpr SampleControl kTrekBedroomButton{300, 6, 462, 38};
// The cups, one for each trek done (trek 1-5), in a row on the shelf
// between LOG BOOK and BEDROOM.
constexpr int kTrekCount = 5;
constexpr SampleControl TrekCup(int trek) {
    const int left = 210 + (trek - 1) * 46;
    return SampleControl{left, 398, left + 40, 450};
}
// A place's spot on the trek map: the log book's map position of the place,
// half size, inside kTrekMap.
SampleControl TrekMapSpot(int place);

// A place page: the right answer (the chest), the wrong one (the crate) and
// <TREKS.
constexpr SampleControl kTrekAnswerBox{420, 300, 484, 348};
constexpr SampleControl kTrekDecoyBox{140, 316, 204, 364};
// <TREKS stands at the top left, where the treks page has nothing to
// click (its LOG BOOK is at the bottom left).
constexpr SampleControl kTrekPlaceBackBox{20, 8, 160, 44};
// Beside <TREKS the call to find what the clue tells (picture trkcluecall,
// shown while a trek is under way), over the band's "NO TREK UNDER WAY".
constexpr SampleControl kTrekClueCall{196, 410, 620, 440};
// Left of it the place's STICKER, where the sticker book's first page has
// nothing to click.
constexpr SampleControl kTrekPlaceStickerBox{20, 396, 140, 440};

// The clue notes and skill pages (pop-ups): their place on the window and
// their buttons (window client coordinates). A note lies over the treks
// page's clue board and skill buttons, which open it, so that quick clicks
// on them after the first land on the note where it has nothing to click.
// Its X, at its top right, stands where the treks page has nothing (right
// of the clue, below <BACK); GO THERE, under the note's words, where the
// places have nothing (between the crate and the chest).
constexpr SampleControl kTrekNote{224, 48, 624, 348};
constexpr SampleControl kTrekNoteGoButton{kTrekNote.left + 24, kTrekNote.top + 244, kTrekNote.left + 184,
                                          kTrekNote.top + 288};
constexpr SampleControl kTrekNoteClose{kTrekNote.right - 40, kTrekNote.top + 10, kTrekNote.right - 8,
                                       kTrekNote.top + 42};
// The photo album (a pop-up): the photos of parts 1-10 in two rows, and ON
// WITH THE TREK.
constexpr SampleControl kTrekAlbum{60, 40, 580, 400};
constexpr int kTrekPhotoWidth = 80;
constexpr int kTrekPhotoHeight = 60;
constexpr SampleControl TrekAlbumPhoto(int part) {  // part 1-10
    const int left = kTrekAlbum.left + 30 + (part - 1) % 5 * 96;
    const int top = kTrekAlbum.top + 70 + (part - 1) / 5 * 118;
    return SampleControl{left, top, left + kTrekPhotoWidth, top + kTrekPhotoHeight};
}
constexpr SampleControl kTrekAlbumOnButton{200, 336, 440, 380};
constexpr SampleControl kTrekAlbumBackButton{80, 336, 180, 380};
// The album's label of the trek it shows ("TREK n", top right), and its
// picture's name.
constexpr SampleControl kTrekAlbumLabel{420, 58, 556, 79};
inline std::string AlbumLabelPicture(int trek) { return "trkalbumtrek" + std::to_string(trek); }

// The picture names of a place's photo (its trek record's name) and of its
// skill page at a skill level.
std::string TrekPlacePhotoName(int place);
inline std::string TrekSkillPicture(int place, int skill) {
    return "trkskill" + std::to_string(place) + std::to_string(skill);
}

// Gives each place's trek record its pages: the clue note, the three skill
// pages, the photo album and the closing page; its name names its photo.
void SetTrekPages(PageDataWriter& w, TitleStateBlock& block);
// Adds the templates and pages 380-390, 393-394 and 470-485.
void AddSampleAtlasTreks(PageDataWriter& w);
// Writes the pictures and the trek sounds (trek/answers, trek/photo).
bool WriteSampleAtlasTreksMedia(const std::string& dataDirectory);

}  // namespace pwtools
