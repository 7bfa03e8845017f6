// The atlas's postcard pages in the sample title: the noticeboard (reached
// from the bedroom's POSTCARDS) with the user's cards pinned on it and a
// rack of the three cards of the catalogue to write; the front of each card
// (a pop-up that shows for a second, then turns to the back); the back of
// the card, where the addressee is chosen from the other users, the message
// typed and the card sent; and the pop-up list of the other users.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

constexpr std::uint32_t kPostcardBoardPageId = 340;
constexpr std::uint32_t kPostcardFrontPageId = 341;  // one a card: 341, 342, 343
constexpr std::uint32_t kPostcardRearPageId = 344;
constexpr std::uint32_t kPostcardUsersPageId = 345;
constexpr std::int32_t kPostcardBoardTemplate = 140;
constexpr std::int32_t kPostcardFrontTemplate = 141;
constexpr std::int32_t kPostcardRearTemplate = 142;
constexpr std::int32_t kPostcardUsersTemplate = 143;
constexpr int kPostcardCount = 3;
// The catalogue: its first entry is the user's postcard page (the board,
// where navigation command 3 turns while no card is picked), the three
// cards follow it (the stamp has a frame for each of these four).
constexpr int kPostcardEntryCount = kPostcardCount + 1;
constexpr std::int32_t CardEntry(int card) { return card + 1; }
// One pin slot an entry: the entries after the cards hold a slot each and
// nothing to write, so that each of the ten cards a user keeps has a slot
// of its own and no card is pinned over another's place.
constexpr int kPostcardSlotCount = 10;

// Where the controls stand: page coordinates (the window's client area
// adds the 20-row caption above them).
// The board and, on it, where the ten slots pin a card (board
// coordinates). A card pinned straight (line 0) is kPinnedWidth across and
// kPinnedHeight down, one turned on its side (line 1) the other way round.
// Three straight cards along the top, four on their side across the
// middle, three straight along the foot: the straight cards of a row lie
// over each other's edges, a little askew, and each card shows its pin,
// its picture and its name whatever lies over it.
constexpr SampleControl kPostcardBoard{20, 50, 440, 440};
constexpr int kPinnedWidth = 150;
constexpr int kPinnedHeight = 104;
constexpr int kPinX[kPostcardSlotCount] = {0, 135, 270, 0, 105, 210, 315, 0, 135, 270};
constexpr int kPinY[kPostcardSlotCount] = {4, 10, 2, 118, 124, 120, 126, 282, 278, 284};
constexpr int kPinLine[kPostcardSlotCount] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
// The rack of cards to write, and the way back to the bedroom (where the
// bedroom has nothing to click).
constexpr SampleControl kPostcardRack[kPostcardCount] = {
    {470, 60, 610, 140}, {470, 150, 610, 230}, {470, 240, 610, 320}};
constexpr SampleControl kPostcardBoardBack = kBedroomClearCorner;
// The front pop-up (page coordinates of the board under it), over the
// rack: quick clicks on a card of the rack after the first land on the
// card's front, not on the rack again.
constexpr SampleControl kPostcardFront{216, 60, 616, 320};
// The back: the boxes of the card and its buttons. Each box is wide enough
// for the 20 widest letters its field keeps (as the passport's).
constexpr SampleControl kPostcardMessageBoxes[5] = {
    {30, 110, 314, 138}, {30, 146, 314, 174}, {30, 182, 314, 210}, {30, 218, 314, 246}, {30, 254, 314, 282}};
constexpr SampleControl kPostcardSenderBox{30, 330, 314, 358};
constexpr SampleControl kPostcardAddresseeBox{326, 130, 610, 158};
constexpr SampleControl kPostcardAddressBoxes[3] = {
    {326, 180, 610, 208}, {326, 216, 610, 244}, {326, 252, 610, 280}};
constexpr SampleControl kPostcardStamp{520, 30, 600, 100};
// CHOOSE WHO stands clear of the rack's cards above the back (quick clicks
// on a card land beside it) and under the foot of the users' pop-up, which
// has nothing to click there.
constexpr SampleControl kPostcardChooser{330, 334, 460, 366};
// Under CHOOSE WHO a note shows when the card cannot be sent: nobody else
// has a passport, or SEND was clicked before CHOOSE WHO chose who.
constexpr SampleControl kPostcardNote{326, 368, 610, 406};
constexpr SampleControl kPostcardSend{40, 410, 240, 455};
constexpr SampleControl kPostcardRearBack{400, 410, 600, 455};
// The pop-up of the other users (page coordinates) and its list.
constexpr SampleControl kPostcardUsersPopup{170, 70, 470, 370};
constexpr SampleControl kPostcardUserList{20, 60, 280, 260};  // pop-up coordinates
constexpr int kPostcardUserLineHeight = 20;

// The catalogue of the title state: the user's postcard page, then three
// cards with two attitudes each and their fronts, then the entries that
// hold only a slot; the ten slots; the page the fronts turn to (title
// value 3).
void AddSamplePostcardCatalogue(PageDataWriter& w, TitleStateBlock& block);
// Adds the templates and the pages.
void AddSampleAtlasPostcards(PageDataWriter& w);
// Writes the pictures and the sound of the pages; false when one could not
// be written.
bool WriteSampleAtlasPostcardFiles(const std::string& dataDirectory);

}  // namespace pwtools
