// The sample title's pictures as a user reads them: every label of the
// navigation bar stands inside its own link at the same size, with nothing
// drawn between the links; LOCATOR fits its button; the places of the
// treks map stand apart and inside its frame, and so do the cups on the
// treks page's shelf; the log book's route misses the markers' numbers;
// the city card's name reads on the night sky, and every card's name
// stands out from the ground under it; the passport's and the postcard's
// boxes hold as many of the widest letter as their fields keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"
#include "tests/program/ProgramShots.h"
#include "title/data/QMCPostcardsTable.h"
#include "title/data/QMCUsersTable.h"
#include "tools/lib/SampleAtlasActions.h"
#include "tools/lib/SampleAtlasFacts.h"
#include "tools/lib/SampleAtlasHelp.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasMovies.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasOptions.h"
#include "tools/lib/SampleAtlasPlaces.h"
#include "tools/lib/SampleAtlasPostcards.h"
#include "tools/lib/SampleAtlasQuiz.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SampleAtlasTreks.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SpriteRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace {

namespace fs = std::filesystem;
using pwtest::Picture;
using pwtools::SampleControl;

const fs::path kData = fs::path(PW_SAMPLE_DIR) / "cd" / "DATA";

// The rows of the columns [left, right) that hold another colour than the
// column's top pixel (the link's fill): the first and the last, -1 when none.
struct InkRows {
    int first = -1;
    int last = -1;
};
InkRows InkIn(const Picture& p, int left, int right) {
    InkRows rows;
    for (int x = left; x < right; ++x)
        for (int y = 0; y < p.height; ++y)
            if (p.At(x, y) != p.At(x, 0)) {
                if (rows.first < 0 || y < rows.first) rows.first = y;
                rows.last = std::max(rows.last, y);
            }
    return rows;
}

TEST(SampleLayout, TheBarsLinksHoldTheirLabelsAtOneSizeWithNothingBetweenThem) {
    const Picture bar = pwtest::ReadDib(kData / "navbar.dib");
    ASSERT_EQ(bar.width, 640);
    const struct {
        const char* name;
        int left, right;
    } links[] = {{"ATLAS>", pwtools::kAtlasLink.left, pwtools::kAtlasLink.right},
                 {"FACTS>", pwtools::kSampleFactsLink.left, pwtools::kSampleFactsLink.right},
                 {"MOVIE>", pwtools::kSampleMovieLink.left, pwtools::kSampleMovieLink.right},
                 {"SPRITES", pwtools::kSampleSpritesHotspot.left, pwtools::kSampleSpritesHotspot.right},
                 {"SOUNDS>", pwtools::kSampleSoundLink.left, pwtools::kSampleSoundLink.right},
                 {"ANIMATION>", pwtools::kSampleAnimationLink.left, pwtools::kSampleAnimationLink.right},
                 {"INDEX", pwtools::kSampleIndexHotspot.left, pwtools::kSampleIndexHotspot.right}};
    int height = -1;
    int before = 0;
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        ASSERT_GE(link.left, before) << "links overlap";
        // Between the previous link and this one: the bar's own colour only.
        if (link.left > before) {
            EXPECT_EQ(InkIn(bar, before, link.left).first, -1);
        }
        // The label keeps two columns clear of each edge of its link.
        EXPECT_EQ(InkIn(bar, link.left, link.left + 2).first, -1);
        EXPECT_EQ(InkIn(bar, link.right - 2, link.right).first, -1);
        const InkRows ink = InkIn(bar, link.left, link.right);
        ASSERT_GE(ink.first, 0) << "no label";
        if (height < 0) height = ink.last - ink.first;
        EXPECT_EQ(ink.last - ink.first, height) << "a label of another size";
        before = link.right;
    }
    EXPECT_EQ(before, 640);
}

TEST(SampleLayout, LocatorFitsItsButtonOnEveryMap) {
    const SampleControl& b = pwtools::kAtlasLocatorButton;
    const std::uint8_t fill = pwtools::CubeIndex(4, 1, 0);
    for (const char* name : {"map0.dib", "map1.dib", "map2.dib", "map3.dib", "mapdetail.dib"}) {
        SCOPED_TRACE(name);
        const Picture map = pwtest::ReadDib(kData / name);
        ASSERT_GE(map.width, b.right);
        // Inside the button's 2-pixel frame, the columns next to it show the
        // fill only: the label starts further in.
        for (int y = b.top + 2; y < b.bottom - 2; ++y) {
            EXPECT_EQ(map.At(b.left + 2, y), fill) << y;
            EXPECT_EQ(map.At(b.right - 3, y), fill) << y;
        }
    }
}

bool Overlap(const SampleControl& a, const SampleControl& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A second quick click on a way into the world map lands on the map page at
// the same point, once the page has changed under it: there the map has
// neither an edge that scrolls nor a button, only its picture. (The bar's
// WORLD MAP lies where the map's footer is, below the section's edges.)
TEST(SampleLayout, TheWaysIntoTheWorldMapLieClearOfItsEdgesAndButtons) {
    const struct {
        const char* name;
        SampleControl at;
    } ways[] = {{"the bar's WORLD MAP", pwtools::NavBarButtonRect(1)},
                {"the bedroom's globe", pwtools::kBedroomGlobe},
                {"a place's <MAP", pwtools::kPlaceBackBox},
                {"the places page's WORLD MAP row", pwtools::PlacesRowRect(2)},
                {"the map page's ATLAS MAP>", pwtools::kAtlasMapEntry}};
    std::vector<std::pair<const char*, SampleControl>> taken = {{"LOCATOR", pwtools::kAtlasLocatorButton},
                                                                {"<BACK", pwtools::kAtlasBackButton},
                                                                {"the town", pwtools::kAtlasMapTown}};
    const char* const edges[] = {"the up edge", "the down edge", "the left edge", "the right edge"};
    const auto grids = pwtools::AtlasMapEdgeGrids();
    for (std::size_t e = 0; e < grids.size(); ++e) {
        const auto& g = grids[e];
        taken.emplace_back(edges[e], SampleControl{g.origin.x, g.origin.y, g.origin.x + g.size.width,
                                                   g.origin.y + g.size.height});
    }
    for (const auto& way : ways)
        for (const auto& [name, area] : taken) EXPECT_FALSE(Overlap(way.at, area)) << way.name << " over " << name;
}

// Whether the two rectangles share a point (a hit test takes both edges).
bool Touch(const SampleControl& a, const SampleControl& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
bool Inside(const SampleControl& in, const SampleControl& out) {
    return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
}

using Clickables = std::vector<std::pair<const char*, SampleControl>>;

Clickables Bedroom() {
    Clickables c = {{"the globe", pwtools::kBedroomGlobe},
                    {"the shelf", pwtools::kBedroomShelf},
                    {"the poster", pwtools::kBedroomPoster},
                    {"the door", pwtools::kBedroomDoor}};
    for (int i = 0; i < pwtools::kBedroomActivities; ++i)
        c.emplace_back(pwtools::kBedroomActivityPages[i].label, pwtools::BedroomActivityRect(i));
    for (int i = 0; i < pwtools::kNavBarButtons; ++i) c.emplace_back("a bar button", pwtools::NavBarButtonRect(i));
    return c;
}
Clickables TreksPage() {
    Clickables c = {{"<BACK", pwtools::kTrekBackButton},         {"LOG BOOK", pwtools::kTrekLogbookButton},
                    {"BEDROOM", pwtools::kTrekBedroomButton},    {"PHOTOS", pwtools::kTrekPhotosButton},
                    {"the clue", pwtools::kTrekClue}};
    for (const SampleControl& skill : pwtools::kTrekSkillButtons) c.emplace_back("a skill", skill);
    for (int p = 0; p < pwtools::kTrekPlaceCount; ++p) c.emplace_back("a place of the map", pwtools::TrekMapSpot(p));
    for (int t = 1; t <= pwtools::kTrekCount; ++t) c.emplace_back("a cup", pwtools::TrekCup(t));
    return c;
}
Clickables HelpPage() {
    return {{"OPTIONS", pwtools::kSampleHelpTogglesButton}, {"BACK", pwtools::kSampleHelpBackButton},
            {"GUIDE", pwtools::kSampleHelpGuideButton},     {"QUICK", pwtools::kSampleHelpQuickButton},
            {"the bar", pwtools::kSampleHelpBar}};
}
Clickables OptionsPage() {
    Clickables c = {{"HELP", pwtools::kSampleTogglesHelpButton},
                    {"BACK", pwtools::kSampleTogglesBackButton},
                    {"the list", pwtools::kSampleTogglesList}};
    for (int t = 0; t < 3; ++t) {
        const SampleControl& b = pwtools::kSampleToggleButton0;
        c.emplace_back("a toggle", SampleControl{b.left, b.top + t * pwtools::kSampleToggleStep, b.right,
                                                 b.bottom + t * pwtools::kSampleToggleStep});
    }
    return c;
}
// The atlas's cover: its row of boxes and its BACK.
Clickables Cover() {
    return {{"PASSPORT", pwtools::kAtlasPassportBox},
            {"BEDROOM", pwtools::kAtlasBedroomBox},
            {"SAMPLE", pwtools::kAtlasSampleBox},
            {"<BACK", pwtools::kAtlasBackBox}};
}
// The sample's pages, each with the rows the navigation bar's links stand
// in left out (the bar is the same on every page).
Clickables SamplePage(int n) {
    Clickables c = {{"HOME", pwtools::kSampleHomeHotspot},
                    {"NEXT", pwtools::kSampleNextButton},
                    {"BACK", pwtools::kSampleBackButton}};
    if (n == 1) c.emplace_back("the pop-up's circle", pwtools::kSamplePopupOpener);
    if (n == pwtools::kSampleCommandsLinkPage) c.emplace_back("AUTHORS' COMMANDS", pwtools::kSampleCommandsLink);
    return c;
}
Clickables IndexPage() {
    return {{"the list", pwtools::kSampleList},        {"the list's bar", pwtools::kSampleListScrollBar},
            {"the word box", pwtools::kSampleEditBox}, {"OPEN", pwtools::kSampleOpenButton},
            {"BACK", pwtools::kSampleBackButton},      {"HELP", pwtools::kSampleHelpLink},
            {"MAP", pwtools::kSampleMapLink}};
}
Clickables MapPageSide() {
    return {{"the locator", pwtools::kSampleMapLocator},
            {"BACK", pwtools::kSampleMapBackButton},
            {"ATLAS MAP>", pwtools::kAtlasMapEntry},
            {"PLACES>", pwtools::kAtlasPlacesLink}};
}
SampleControl Of(const pwtools::SpriteControl& s) { return SampleControl{s.left, s.top, s.right, s.bottom}; }
// The sample's other pages the navigation bar leads to; on the sprite page
// the sprites' whole ways (the walker's band across the page, the pens and
// courts the balls move in).
std::vector<Clickables> OtherSamplePages() {
    const SampleControl& back = pwtools::kSampleBackButton;
    return {
        {{"the animation", pwtools::kSampleAnimation},
         {"its strip", pwtools::kSampleAnimationStrip},
         {"CODED", pwtools::kSampleCodedBox},
         {"SEE-THRU", pwtools::kSampleSeeThroughBox},
         {"SILENT", pwtools::kSampleSilentBox},
         {"BROKEN", pwtools::kSampleBrokenBox},
         {"BACK", back}},
        {{"CHIME", pwtools::kSampleChimeBox},
         {"TUNE", pwtools::kSampleTuneBox},
         {"AMBIENT>", pwtools::kAmbientLink},
         {"BACK", back}},
        {{"the movie", pwtools::kSampleMovie}, {"its strip", pwtools::kSampleMovieStrip}, {"BACK", back}},
        {{"OPTIONS", pwtools::kSampleOptionsButton}, {"BACK", back}},
        {{"the sky", pwtools::kAmbientSky},
         {"the frame", pwtools::kAmbientFrame},
         {"the pond", pwtools::kAmbientPond},
         {"the bell", pwtools::kAmbientBell},
         {"RING", pwtools::kAmbientRing},
         {"QUIET", pwtools::kAmbientQuiet},
         {"LOUD", pwtools::kAmbientLoud},
         {"BACK", back}},
        {{"the walker's band", SampleControl{0, 40, 640, 80}},
         {"the pen", Of(pwtools::kSampleSpritePen)},
         {"the court", SampleControl{320, 230, 620, 420}},
         {"the corner", SampleControl{420, 60, 620, 180}},
         {"CLICK", Of(pwtools::kSampleAnimHotspot)},
         {"NOTE", Of(pwtools::kSampleNoteOpener)},
         {"the octagon", Of(pwtools::kSampleOctagon)}},
    };
}
Clickables PlaceSide(bool facts) {
    return {{"<MAP", pwtools::kPlaceBackBox},
            {"STICKER", pwtools::kStickerButtonBox},
            {"the switch", pwtools::kPlacesSwitchBox},
            {"<BACK", facts ? pwtools::kPlaceFactsHistoryBackBox : pwtools::kPlaceHistoryBackBox}};
}

// A way out of a page stands where each page it may lead to has nothing to
// click: quick clicks after the first land on that page once it has changed
// under them (the change takes less than their gap), and act on nothing.
TEST(SampleLayout, TheWaysOutStandWhereThePagesTheyLeadToHaveNothingToClick) {
    const Clickables bedroom = Bedroom();
    const Clickables treks = TreksPage();
    const Clickables trekPlace = {{"the chest", pwtools::kTrekAnswerBox},
                                  {"the crate", pwtools::kTrekDecoyBox},
                                  {"<TREKS", pwtools::kTrekPlaceBackBox}};
    const Clickables logbook = {{"<BACK", pwtools::kLogbookBackButton}, {"BEDROOM", pwtools::kLogbookBedroomButton}};
    const Clickables help = HelpPage();
    const Clickables options = OptionsPage();
    const Clickables bookFirst = {{"<BEDROOM", pwtools::kStickerBedroomBox},
                                  {"TIPS", pwtools::kStickerTipsBox},
                                  {"NEXT>", pwtools::kStickerTurnBox}};
    const Clickables bookSecond = {{"<BEDROOM", pwtools::kStickerBedroomBox}, {"<PREV", pwtools::kStickerBackBox}};
    // The world map's first quarter, where a place's <MAP and <BACK lead
    // (its up edge does not scroll).
    const Clickables worldMap = {{"<BACK", pwtools::kAtlasBackButton},
                                 {"LOCATOR", pwtools::kAtlasLocatorButton},
                                 {"the town", pwtools::kAtlasMapTown}};
    const Clickables flagList = {{"BEDROOM", pwtools::kQuizBackBox}, {"the flags", pwtools::kFlagList}};
    const Clickables cover = Cover();
    const Clickables index = IndexPage();
    const Clickables mapSide = MapPageSide();
    const Clickables firstPage = SamplePage(1);
    // The atlas's cover is opened by the ATLAS link of the bar of any page
    // of the sample, and by the bedroom's door and START.
    std::vector<Clickables> sample;
    for (int n = 1; n <= pwtools::kSamplePageCount; ++n) sample.push_back(SamplePage(n));
    sample.push_back(index);
    sample.push_back(mapSide);
    for (Clickables& page : OtherSamplePages()) sample.push_back(std::move(page));
    std::vector<const Clickables*> whereTheCoverWasOpened = {&bedroom};
    for (const Clickables& page : sample) whereTheCoverWasOpened.push_back(&page);
    const struct {
        const char* way;
        SampleControl at;
        std::vector<const Clickables*> to;
    } ways[] = {
        {"the quiz's and the flag list's BEDROOM", pwtools::kQuizBackBox, {&bedroom}},
        {"the fact file's BACK", pwtools::kFactsBack, {&bedroom, &options}},
        {"the noticeboard's BEDROOM", pwtools::kPostcardBoardBack, {&bedroom}},
        {"the sticker book's <BEDROOM", pwtools::kStickerBedroomBox, {&bedroom}},
        {"the movies page's BACK", pwtools::kMoviesBackBox, {&bedroom}},
        {"the treks page's <BACK", pwtools::kTrekBackButton, {&bedroom}},
        {"the treks page's BEDROOM", pwtools::kTrekBedroomButton, {&bedroom}},
        {"the log book's BEDROOM", pwtools::kLogbookBedroomButton, {&bedroom}},
        {"the help's BACK", pwtools::kSampleHelpBackButton, {&bedroom, &index}},
        {"the places page's BEDROOM row", pwtools::PlacesRowRect(0), {&bedroom}},
        {"the treks page's LOG BOOK", pwtools::kTrekLogbookButton, {&logbook}},
        {"a cup", pwtools::TrekCup(1), {&logbook}},
        {"a cup", pwtools::TrekCup(pwtools::kTrekCount), {&logbook}},
        {"the log book's <BACK", pwtools::kLogbookBackButton, {&treks, &trekPlace}},
        {"a place's <TREKS", pwtools::kTrekPlaceBackBox, {&treks}},
        {"the sticker book's NEXT>", pwtools::kStickerTurnBox, {&bookSecond}},
        {"the second page's <PREV and the rosette's <BOOK", pwtools::kStickerBackBox, {&bookFirst}},
        {"a place's STICKER", pwtools::kStickerButtonBox, {&bookFirst}},
        {"the help's OPTIONS", pwtools::kSampleHelpTogglesButton, {&options}},
        {"the options page's HELP", pwtools::kSampleTogglesHelpButton, {&help}},
        {"the options page's BACK", pwtools::kSampleTogglesBackButton, {&help}},
        {"the place's <BACK", pwtools::kPlaceHistoryBackBox, {&bedroom, &worldMap}},
        {"the facts' <BACK", pwtools::kPlaceFactsHistoryBackBox, {&flagList}},
        {"the index's MAP", pwtools::kSampleMapLink, {&mapSide}},
        {"the map page's BACK", pwtools::kSampleMapBackButton, {&index}},
        {"the world map's <BACK", pwtools::kAtlasBackButton, {&bedroom, &mapSide}},
        {"the bar's ATLAS", pwtools::kAtlasLink, {&cover}},
        {"the bedroom's door", pwtools::kBedroomDoor, {&cover}},
        {"the bedroom's START", pwtools::NavBarButtonRect(pwtools::kNavStart), {&cover}},
        {"the passport's BACK", pwtools::kLoginBack, {&cover}},
        {"the cover's SAMPLE", pwtools::kAtlasSampleBox, {&firstPage}},
        {"the cover's <BACK", pwtools::kAtlasBackBox, whereTheCoverWasOpened},
    };
    for (const auto& way : ways)
        for (const Clickables* page : way.to)
            for (const auto& [name, area] : *page) EXPECT_FALSE(Touch(way.at, area)) << way.way << " over " << name;
    // A place's two sides: each side's <BACK clear of the other side's
    // controls.
    for (const bool facts : {false, true})
        for (const auto& [name, area] : PlaceSide(!facts))
            EXPECT_FALSE(Touch(facts ? pwtools::kPlaceFactsHistoryBackBox : pwtools::kPlaceHistoryBackBox, area))
                << (facts ? "the facts' <BACK" : "the place's <BACK") << " over " << name;
}

// A way that opens a pop-up lies under a part of it that takes no click:
// quick clicks after the first land there, not on the page beneath (which
// would close the pop-up or open it again).
TEST(SampleLayout, ThePopUpsLieOverTheWaysThatOpenThem) {
    EXPECT_TRUE(Inside(pwtools::kStickerTipsBox, pwtools::kStickerTipsBubble));
    EXPECT_FALSE(Touch(pwtools::kStickerTipsBox, pwtools::kStickerTipsClose));
    for (const SampleControl& card : pwtools::kPostcardRack) EXPECT_TRUE(Inside(card, pwtools::kPostcardFront));
    const SampleControl& users = pwtools::kPostcardUsersPopup;
    const SampleControl& list = pwtools::kPostcardUserList;
    const SampleControl listOnPage{users.left + list.left, users.top + list.top, users.left + list.right,
                                   users.top + list.bottom};
    const SampleControl closeOnPage{users.right - 40, users.top, users.right, users.top + 40};
    EXPECT_TRUE(Inside(pwtools::kPostcardChooser, users));
    EXPECT_FALSE(Touch(pwtools::kPostcardChooser, listOnPage));
    EXPECT_FALSE(Touch(pwtools::kPostcardChooser, closeOnPage));
    // And the back's CHOOSE WHO stands clear of the rack's cards above it.
    for (const SampleControl& card : pwtools::kPostcardRack) EXPECT_FALSE(Touch(pwtools::kPostcardChooser, card));
}

TEST(SampleLayout, ThePlacesOfTheTreksMapStandApart) {
    // Each place is a ring of radius 30 round its spot.
    for (int a = 0; a < pwtools::kTrekPlaceCount; ++a)
        for (int b = a + 1; b < pwtools::kTrekPlaceCount; ++b) {
            const SampleControl p = pwtools::TrekMapSpot(a);
            const SampleControl q = pwtools::TrekMapSpot(b);
            const double apart = std::hypot(p.CentreX() - q.CentreX(), p.CentreY() - q.CentreY());
            EXPECT_GE(apart, 60.0) << pwtools::kTrekPlaceNames[a] << " and " << pwtools::kTrekPlaceNames[b];
        }
}

// Each place's ring (radius 30) lies whole inside the trek map's frame (4
// wide).
TEST(SampleLayout, ThePlacesOfTheTreksMapLieInsideItsFrame) {
    const SampleControl& m = pwtools::kTrekMap;
    for (int p = 0; p < pwtools::kTrekPlaceCount; ++p) {
        const SampleControl s = pwtools::TrekMapSpot(p);
        EXPECT_GE(s.CentreX() - 30, m.left + 4) << pwtools::kTrekPlaceNames[p];
        EXPECT_GE(s.CentreY() - 30, m.top + 4) << pwtools::kTrekPlaceNames[p];
        EXPECT_LE(s.CentreX() + 30, m.right - 4) << pwtools::kTrekPlaceNames[p];
        EXPECT_LE(s.CentreY() + 30, m.bottom - 4) << pwtools::kTrekPlaceNames[p];
    }
}

// The log book's route may join any two places (from a marker's pin, 2, 8
// from its top left); no such line comes within a pixel of the number plate
// of a marker on any place.
TEST(SampleLayout, TheLogBooksRouteMissesEveryMarkersNumber) {
    const SampleControl& plate = pwtools::kLogbookMarkerPlate;
    const auto pin = [](int place) {
        const SampleControl& at = pwtools::kLogbookPlaces[place];
        return std::pair<double, double>(at.left + 2, at.top + 8);
    };
    for (int a = 0; a < pwtools::kLogbookPlaceCount; ++a) {
        for (int b = a + 1; b < pwtools::kLogbookPlaceCount; ++b) {
            const auto [x0, y0] = pin(a);
            const auto [x1, y1] = pin(b);
            for (int c = 0; c < pwtools::kLogbookPlaceCount; ++c) {
                const SampleControl& at = pwtools::kLogbookPlaces[c];
                const double left = at.left + plate.left - 1, right = at.left + plate.right + 1;
                const double top = at.top + plate.top - 1, bottom = at.top + plate.bottom + 1;
                bool crosses = false;
                for (int i = 0; i <= 1000 && !crosses; ++i) {
                    const double x = x0 + (x1 - x0) * i / 1000.0;
                    const double y = y0 + (y1 - y0) * i / 1000.0;
                    crosses = x >= left && x < right && y >= top && y < bottom;
                }
                EXPECT_FALSE(crosses) << "the line from place " << a << " to " << b << " over the plate at " << c;
            }
        }
    }
}

// The cups stand on the shelf right of LOG BOOK and end left of where the
// log book a cup opens has its <BACK.
TEST(SampleLayout, TheTreksCupsStandApartBetweenTheLogBookAndTheLogBooksBack) {
    EXPECT_GT(pwtools::TrekCup(1).left, pwtools::kTrekLogbookButton.right);
    EXPECT_LT(pwtools::TrekCup(pwtools::kTrekCount).right, pwtools::kLogbookBackButton.left);
    for (int trek = 1; trek < pwtools::kTrekCount; ++trek)
        EXPECT_LT(pwtools::TrekCup(trek).right, pwtools::TrekCup(trek + 1).left) << trek;
}

TEST(SampleLayout, TheCityCardsNameStandsOnTheNightSkyNotOnABuilding) {
    const std::uint8_t white = pwtools::CubeIndex(5, 5, 5);
    const std::uint8_t sky = pwtools::CubeIndex(0, 0, 1);
    // The card's scene on the large front (inside its white frame) and on
    // the rack of the noticeboard (inside its white edge).
    const SampleControl& rack = pwtools::kPostcardRack[2];
    const struct {
        const char* name;
        int left, top, right, bottom;  // the scene; right and bottom -1: the picture's, less its frame
    } cards[] = {{"pcfront2.dib", 6, 6, -1, -1},
                 {"pcboard.dib", rack.left + 4, rack.top + 4, rack.right - 4, rack.bottom - 4}};
    for (const auto& card : cards) {
        SCOPED_TRACE(card.name);
        const Picture pic = pwtest::ReadDib(kData / card.name);
        ASSERT_GT(pic.width, 0);
        const int right = card.right < 0 ? pic.width - card.left : card.right;
        const int bottom = card.bottom < 0 ? pic.height - card.top : card.bottom;
        // The name: the white in the scene's lower half.
        int top = -1, last = -1, left = right, end = -1;
        for (int y = (card.top + bottom) / 2; y < bottom; ++y)
            for (int x = card.left; x < right; ++x)
                if (pic.At(x, y) == white) {
                    if (top < 0) top = y;
                    last = y;
                    left = std::min(left, x);
                    end = std::max(end, x);
                }
        ASSERT_GE(top, 0) << "no name";
        // Two pixels round the letters show the sky or the letters only.
        int other = 0;
        for (int y = top - 2; y <= last + 2; ++y)
            for (int x = left - 2; x <= end + 2; ++x) other += pic.At(x, y) == white || pic.At(x, y) == sky ? 0 : 1;
        EXPECT_EQ(other, 0);
    }
}

// Each card's name, on its large front and on the rack, is written in a
// colour far from the ground it stands on (the brightness of the two differ
// by at least half the scale): white on the grass and the night sky, dark
// on the sand.
TEST(SampleLayout, EveryCardsNameStandsOutFromItsGround) {
    const auto brightness = [](const Picture& pic, std::uint8_t index) {
        const std::array<std::uint8_t, 3>& c = pic.palette[index];
        return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
    };
    const Picture board = pwtest::ReadDib(kData / "pcboard.dib");
    ASSERT_GT(board.width, 0);
    for (int card = 0; card < pwtools::kPostcardCount; ++card) {
        const Picture front = pwtest::ReadDib(kData / ("pcfront" + std::to_string(card) + ".dib"));
        ASSERT_GT(front.width, 0);
        const SampleControl& rack = pwtools::kPostcardRack[card];
        const struct {
            const Picture* pic;
            int left, top, right, bottom;  // the scene
            int scale;                     // of its letters
        } scenes[] = {{&front, 0, 0, front.width, front.height, 3},
                      {&board, rack.left + 4, rack.top + 4, rack.right - 4, rack.bottom - 4, 1}};
        for (const auto& scene : scenes) {
            SCOPED_TRACE(std::to_string(card) + (scene.scale == 3 ? " front" : " rack"));
            // The band of the name's letters, clear of the frame; its
            // commonest colour is the ground, any other the letters.
            const int top = scene.bottom - 9 * scene.scale - 4;
            std::vector<int> counts(256, 0);
            for (int y = top; y < top + 7 * scene.scale; ++y)
                for (int x = scene.left + 8; x < scene.right - 8; ++x) ++counts[scene.pic->At(x, y)];
            const auto ground =
                static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
            int letters = 0;
            for (int index = 0; index < 256; ++index) {
                if (counts[static_cast<std::size_t>(index)] == 0 || index == ground) continue;
                letters += counts[static_cast<std::size_t>(index)];
                EXPECT_GE(
                    std::abs(brightness(*scene.pic, static_cast<std::uint8_t>(index)) - brightness(*scene.pic, ground)),
                    125)
                    << "colour " << index << " on " << static_cast<int>(ground);
            }
            EXPECT_GT(letters, 0) << "no name";
        }
    }
}

// A box takes characters until its text is wider than it: unless the field
// that keeps its text stops the typing first, the last letter taken stands
// past the box's edge and is drawn cut. So each box must hold its field's
// width of the widest letter a keyboard types.
TEST(SampleLayout, ThePassportsAndThePostcardsBoxesHoldAFullFieldOfTheWidestLetter) {
    QMCTextStyle style;
    style.m_FaceName = QMCString(pwtools::kSampleEditFace);
    style.m_Size = pwtools::kSampleEditTextSize;
    style.m_GdiFallback = 1;
    plat::HDC dc = plat::GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    std::int32_t widest = 0;
    {
        QMCTextBlock block(dc, &style, QMCPoint(), nullptr);
        for (char c = ' '; c < '\x7f'; ++c) {
            const std::string twenty(20, c);
            widest = std::max(widest, block.MeasureText(twenty.c_str(), 20, 0));
        }
    }
    plat::ReleaseDC(nullptr, dc);
    ASSERT_GT(widest, 0);
    using Users = QMCUsersTable;
    using Cards = QMCPostcardsTable;
    const struct {
        const char* name;
        SampleControl box;
        const char* spec;
        int field;
    } boxes[] = {{"NAME", pwtools::kLoginNameBox, Users::kSpec, Users::kName},
                 {"AGE", pwtools::kLoginAgeBox, Users::kSpec, Users::kAge},
                 {"ADDRESS1", pwtools::kLoginAddressBoxes[0], Users::kSpec, Users::kAddress1},
                 {"ADDRESS2", pwtools::kLoginAddressBoxes[1], Users::kSpec, Users::kAddress2},
                 {"ADDRESS3", pwtools::kLoginAddressBoxes[2], Users::kSpec, Users::kAddress3},
                 {"MESSAGE1", pwtools::kPostcardMessageBoxes[0], Cards::kSpec, Cards::kMessage1},
                 {"MESSAGE2", pwtools::kPostcardMessageBoxes[1], Cards::kSpec, Cards::kMessage1 + 1},
                 {"MESSAGE3", pwtools::kPostcardMessageBoxes[2], Cards::kSpec, Cards::kMessage1 + 2},
                 {"MESSAGE4", pwtools::kPostcardMessageBoxes[3], Cards::kSpec, Cards::kMessage1 + 3},
                 {"MESSAGE5", pwtools::kPostcardMessageBoxes[4], Cards::kSpec, Cards::kMessage1 + 4},
                 {"FROMNAME", pwtools::kPostcardSenderBox, Cards::kSpec, Cards::kFromName},
                 {"DESTNAME", pwtools::kPostcardAddresseeBox, Cards::kSpec, Cards::kDestName},
                 {"card ADDRESS1", pwtools::kPostcardAddressBoxes[0], Cards::kSpec, Cards::kAddress1},
                 {"card ADDRESS2", pwtools::kPostcardAddressBoxes[1], Cards::kSpec, Cards::kAddress1 + 1},
                 {"card ADDRESS3", pwtools::kPostcardAddressBoxes[2], Cards::kSpec, Cards::kAddress1 + 2}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        // The measure above is of 20 letters.
        ASSERT_EQ(QMCUserTable::FieldWidth(b.spec, b.field), 20);
        EXPECT_GE(b.box.right - b.box.left, widest);
    }
}

}  // namespace
