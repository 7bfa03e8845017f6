// The atlas of the sample title, its navigation part: the atlas start page
// (reached from the ATLAS link of the sample's navigation bar), the bedroom
// with the title's navigation bar, and the certificate pop-up that the
// navigation bar's command 50 fills with the user's name and the date.
// Also the records of the navigation action and of the small title panels,
// for the sample, the tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/AniWriter.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

// navcontrol: command (int32), parameter (string index), limit, pageA,
// pageB, pageC (uint32 each).
ActionRecord NavControlRecord(PageDataWriter& w, std::int32_t command, const std::string& parameter = "",
                              std::uint32_t limit = 0, std::uint32_t pageA = 0xFFFFFFFEu,
                              std::uint32_t pageB = 0xFFFFFFFEu, std::uint32_t pageC = 0xFFFFFFFEu);
// What the certificate and bedroom panels store after the Display record.
RecordWriter CertificatePanelExtra(std::int32_t firstId, std::int32_t secondId);
RecordWriter BedroomPanelExtra(std::uint32_t value1, std::int32_t value2, const std::string& sound,
                               const std::string& animation);

// The pages (data-region blocks) and templates of the navigation screens.
constexpr std::uint32_t kAtlasStartPageId = 200;
constexpr std::uint32_t kAtlasBedroomPageId = 201;
constexpr std::uint32_t kAtlasCertificatePageId = 202;
constexpr std::int32_t kAtlasStartTemplate = 20;
constexpr std::int32_t kAtlasBedroomTemplate = 21;
constexpr std::int32_t kAtlasCertificateTemplate = 22;
// Pages of the other screens the navigation links to.
constexpr std::uint32_t kAtlasPassportPageId = 210;
constexpr std::uint32_t kAtlasWorldMapPageId = 220;
constexpr std::uint32_t kAtlasPlacesListPageId = 242;  // the places page (a window over the page)
constexpr std::uint32_t kAtlasHelpPageId = 260;
constexpr std::uint32_t kAtlasOptionsPageId = 280;
// The bedroom's print picture (its picture-table name): the room itself,
// which the options pop-up's PRINT PIC and COPY PIC give over the bedroom.
constexpr const char* kAtlasBedroomPrintPicture = "bedroom";
// The bedroom's text, which PRINT TEXT and COPY TEXT give over it (the
// panel holds it without showing it): what the room's things lead to.
std::string AtlasBedroomText();

// The ATLAS link at the left of the sample's navigation bar (window client
// coordinates) changes to the atlas start page.
constexpr SampleControl kAtlasLink{0, 440, 78, 460};
// On the atlas start page: the passport, the bedroom and the sample's start
// page, in a row; BACK, the way the user came (to the sample's page whose
// ATLAS link opened the page, or to the bedroom), at the top left, where
// neither the bedroom nor a page of the sample has anything to click. The
// way to the sample's start page ends above its NEXT, and left of the
// bedroom's door, whose quick clicks land on this page.
constexpr SampleControl kAtlasPassportBox{56, 300, 222, 376};
constexpr SampleControl kAtlasBedroomBox{228, 300, 394, 376};
constexpr SampleControl kAtlasSampleBox{400, 300, 566, 376};
constexpr SampleControl kAtlasBackBox{16, 6, 146, 38};
// The commands page (from AUTHORS' COMMANDS on the sample's second page, a
// developers' page that the atlas does not lead to): a button for each
// navigation command that no other screen of the sample gives, down the
// left and right edges so that the pop-ups they open leave them free.
constexpr std::uint32_t kAtlasCommandsPageId = 205;
struct AtlasCommandButton {
    const char* label;
    std::int32_t command;  // 0: plays the hum (PLAYWAVE); -1: back to the sample's second page
};
constexpr AtlasCommandButton kAtlasCommandButtons[] = {
    {"26 END BUSY", 26}, {"10 AMBIENCE", 10}, {"30 BY USERS", 30}, {"31 ONE USER", 31},     {"51 DATE", 51},
    {"110 TOGGLES", 110}, {"PLAY HUM", 0},    {"666 STOP", 666},   {"669 SAVE USER", 669}, {"BACK", -1}};
constexpr int kAtlasCommandCount = static_cast<int>(sizeof(kAtlasCommandButtons) / sizeof(kAtlasCommandButtons[0]));
// Button n: five down the left edge, then five down the right.
SampleControl AtlasCommandRect(int n);
// At the foot of the page: command 8 (the page's pair of linked pages
// opens its first, the journey's place window) and MORE> to the journey
// pages.
constexpr SampleControl kAtlasCommandsPlaceWindow{170, 400, 310, 444};
constexpr SampleControl kAtlasCommandsMore{330, 400, 470, 444};
// Commands 30 and 31 open the certificate below two users and the options
// from two on; 31 opens the certificate also for one user. The
// certificate's X is command 32 (the last page window closes).
constexpr std::uint32_t kAtlasCommandsUserLimit = 2;
// The bedroom: its picture above the navigation bar (a NavPanel 80 rows
// high); the bar's seven boxes, left to right.
constexpr int kBedroomHeight = 380;
constexpr int kNavBarHeight = 80;
constexpr int kNavBarButtons = 7;
enum NavBarButton : int { kNavPassport, kNavWorldMap, kNavPlaces, kNavHelp, kNavOptions, kNavCertificate, kNavStart };
SampleControl NavBarButtonRect(int index);  // window client coordinates
// Above the bedroom's window, beside its door, nothing takes a click: the
// ways to the bedroom (or back to it) stand there on their pages, so that
// quick clicks after the first, landing on the bedroom, are acted on by
// nothing (its bar, the boxes on its floor and its things take the rest of
// the room's foot and sides).
constexpr SampleControl kBedroomClearCorner{470, 8, 596, 44};
// Hotspots of the bedroom picture: the globe on the desk (world map), the
// bookshelf (help), the poster (the trend animation) and the door (start).
constexpr SampleControl kBedroomGlobe{440, 170, 540, 270};
constexpr SampleControl kBedroomShelf{40, 60, 180, 300};
constexpr SampleControl kBedroomPoster{250, 40, 390, 140};
constexpr SampleControl kBedroomDoor{570, 80, 640, 340};
// The poster's trend animations (navigation command 668 plays one by the
// user's trek number): "trend01" .. "trend05", each over the poster.
constexpr int kPosterWidth = kBedroomPoster.right - kBedroomPoster.left;
constexpr int kPosterHeight = kBedroomPoster.bottom - kBedroomPoster.top;
constexpr int kTrendAnimations = 5;
std::string TrendAnimationFile(int trend);  // trend 1-5
AniFile TrendAnimation(int trend);
// Seven labelled boxes on the bedroom floor open the activities, left to
// right: the flag quiz, the flag list, the fact files, the postcards, the
// sticker book, the treks and the movies.
constexpr int kBedroomActivities = 7;
struct BedroomActivity {
    const char* label;
    std::uint32_t page;
};
constexpr BedroomActivity kBedroomActivityPages[kBedroomActivities] = {
    {"QUIZ", 300}, {"FLAGS", 310}, {"FACTS", 320}, {"POSTCARDS", 340}, {"STICKERS", 360}, {"TREKS", 380}, {"MOVIES", 400}};
SampleControl BedroomActivityRect(int index);  // window client coordinates
// The certificate pop-up, centred; its name and date edit boxes carry the
// ids the title state keeps for them (its values 9 and 10, handed to the
// navigation bar), its X hotspot closes it.
constexpr int kCertificateWidth = 400;
constexpr int kCertificateHeight = 260;
constexpr std::int32_t kCertificateNameBoxId = 20;
constexpr std::int32_t kCertificateDateBoxId = 21;
constexpr SampleControl kCertificateNameBox{100, 120, 340, 146};  // page coordinates
constexpr SampleControl kCertificateDateBox{100, 170, 340, 196};
// Its OPTIONS button (page coordinates), bottom left: the options pop-up
// opens over it there where the pop-up has nothing to click.
constexpr SampleControl kCertificateOptionsButton{16, 222, 128, 250};

// The ATLAS link of the sample's navigation bar (its hotspot, and its look
// drawn onto the bar's picture).
PanelObjectRecord AtlasLinkHotspot(PageDataWriter& w, std::int32_t id);
void DrawAtlasLink(TitleBitmap& bar);
// Adds the templates and the pages (after every page added in order).
void AddSampleAtlasNav(PageDataWriter& w);
// Writes the pictures of the pages into the data folder.
bool WriteSampleAtlasNavPictures(const std::string& dataDirectory);

}  // namespace pwtools
