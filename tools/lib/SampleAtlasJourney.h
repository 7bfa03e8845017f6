// The atlas's journey pages in the sample title, the second page of the
// commands page (its MORE> link): a small place of two sides, north (206,
// a JourneyPanel) and south (207), whose buttons run the navigation
// commands that move between a place's sides and its place window (208,
// a pop-up), the city button's two commands, the world map's return and
// the user's postcard page; a bare NonEditBox takes typed text; the list
// of the other users opens a pop-up (209) whose YES deletes the user
// chosen.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

constexpr std::uint32_t kJourneyNorthPageId = 206;
constexpr std::uint32_t kJourneySouthPageId = 207;
constexpr std::uint32_t kJourneyWindowPageId = 208;  // the place window (pop-up)
constexpr std::uint32_t kJourneyDeletePageId = 209;  // DELETE USER? (pop-up)
constexpr std::int32_t kJourneyTemplate = 23;
constexpr std::int32_t kJourneyWindowTemplate = 24;
constexpr std::int32_t kJourneyDeleteTemplate = 25;
// The city button on both sides: the id the title state keeps for it (its
// value 11, handed to the navigation bar).
constexpr std::int32_t kJourneyCityButtonId = 3;
// The place table's entries: the north side's place opens the place window
// and has the south side as its second page; the south side's place (found
// first by the page) has the north side as its first page.
constexpr std::int32_t kJourneyNorthPlace = 206;
constexpr std::int32_t kJourneySouthPlace = 207;

// A button of a journey page: its label, the navigation command it runs
// (0: back to the commands page) and where it stands (window client
// coordinates).
struct JourneyButton {
    const char* label;
    std::int32_t command;
    SampleControl at;
};
// The north side's buttons, its city button (101, down into the city) and
// its bare NonEditBox (centred text).
constexpr JourneyButton kJourneyNorthButtons[] = {{"21 PLACE WINDOW", 21, {20, 110, 180, 154}},
                                                  {"22 PLACE PAGE", 22, {20, 170, 180, 214}},
                                                  {"7 SOUTH SIDE", 7, {20, 230, 180, 274}},
                                                  {"2 WORLD MAP", 2, {460, 110, 620, 154}},
                                                  {"3 POSTCARD", 3, {460, 170, 620, 214}},
                                                  {"33 POSTCARD TRIP", 33, {460, 230, 620, 274}},
                                                  {"BACK", 0, {460, 400, 620, 444}}};
constexpr JourneyButton kJourneySouthButtons[] = {{"20 FIRST PAGE", 20, {20, 110, 180, 154}},
                                                  {"7 NORTH SIDE", 7, {20, 170, 180, 214}},
                                                  {"BACK", 0, {460, 400, 620, 444}}};
constexpr SampleControl kJourneyCityButton{20, 300, 140, 340};  // 120 x 40, the resource pictures' size
constexpr SampleControl kJourneyTextBox{170, 56, 470, 88};
// The list of the users but the one logged in: choosing one opens the
// DELETE USER? pop-up.
constexpr SampleControl kJourneyUserList{220, 130, 420, 330};
// The place window (pop-up, window client coordinates) with its PING (25)
// and X (32); the delete pop-up with YES (34) and NO (32), pop-up
// coordinates.
constexpr SampleControl kJourneyWindow{200, 120, 440, 300};
constexpr SampleControl kJourneyWindowPing{60, 80, 180, 124};
constexpr SampleControl kJourneyWindowClose{200, 0, 240, 40};
constexpr SampleControl kJourneyDelete{180, 150, 460, 290};
constexpr SampleControl kJourneyDeleteYes{20, 80, 130, 124};
constexpr SampleControl kJourneyDeleteNo{150, 80, 260, 124};
// Command 3's sound: a transition keyword.
constexpr const char* kJourneyPostcardSound = "@nswhsh1s";

// Adds the templates and the four pages.
void AddSampleAtlasJourney(PageDataWriter& w);
// The place table's two entries (two of the five places, one for each
// trek place).
void AddJourneyPlaceEntries(TitleStateBlock& block);
// The pictures and the places narration (nav\nsplac1w.wav), into the
// data folder.
bool WriteSampleAtlasJourneyPictures(const std::string& dataDirectory);

}  // namespace pwtools
