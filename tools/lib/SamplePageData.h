// The sample title's page data: what make_sample_title writes as pw32.png
// and what the page data fuzz target gets as its valid seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtools {

// Fills the writer with the sample title: its header, one start page, a
// base page template with two panels and a popup template anchored to it,
// and the global handlers.
void BuildSamplePageData(PageDataWriter& writer);

// Builds and writes the sample page data; false when it could not be
// written, with the file and the reason in `error` when one is given.
bool WriteSamplePageData(const std::string& path, std::string* error = nullptr);

// The sample title's linked pages: page 1 is the start page; the Next
// button of page n changes to page n + 1 with the transition below (the
// last page returns to the start), its Back button to the page shown
// before it (the page history: the page before it in a walk by Next, the
// index when it was opened from there), and its HOME hotspot to the start
// page. Block n of the data region is page n; block 0 is the atlas's
// world map as its first page (kAtlasMapEntryPage), and the navigation
// bar's panel follows the sample's own pages (kSampleNavBarBlock).
constexpr int kSamplePageCount = 8;
// The transition index (into the transition keyword table) of the change
// from page n to page n + 1 (1-based n).
int SampleTransitionAfter(int page);
// Where the controls stand (window client coordinates).
struct SampleControl {
    int left, top, right, bottom;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};
constexpr SampleControl kSampleNextButton{520, 380, 630, 430};
constexpr SampleControl kSampleBackButton{10, 380, 120, 430};
constexpr SampleControl kSampleHomeHotspot{240, 140, 400, 260};
// A child page (template 3, CHILD_PAGE) placed at this rectangle of the
// base page; its X hotspot (top right) closes it with ClosePage. On the
// sprite page it lies over the NOTE box that opens it (quick clicks on NOTE
// after the first land on the note, on nothing), below the walker's way;
// its X then stands over the corner of the idle stars, which takes no
// click.
constexpr std::uint32_t kSampleChildPageId = kSamplePageCount + 1;
constexpr SampleControl kSampleChildPage{400, 104, 620, 224};
// The index page (block kSampleListPageId): a list of the entries of the
// index file sample.ind (in the program's folder), with an OPEN button; a
// double click, Enter or OPEN opens the selected entry's page. The INDEX
// hotspot of the navigation bar changes to it.
constexpr std::uint32_t kSampleListPageId = kSamplePageCount + 2;
constexpr SampleControl kSampleList{40, 70, 400, 370};          // the list (before it fits whole lines)
constexpr SampleControl kSampleOpenButton{440, 300, 550, 350};
constexpr SampleControl kSampleIndexHotspot{552, 440, 640, 460};  // on the navigation bar
// The list's scroll bar beside its frame (16 pixels wide: arrows 16 high, a
// 24-pixel thumb); it steps one line per arrow press, a page per track
// press, repeating while held.
constexpr std::int32_t kSampleListScrollBarId = 7;
constexpr SampleControl kSampleListScrollBar{412, 64, 428, 376};
// A scroll bar of that look for a list of the sample: the index list's, or
// one of another id and place (its group collage names the id).
PanelObjectRecord SampleListScrollBar(PageDataWriter& w, std::int32_t id = kSampleListScrollBarId,
                                      const SampleControl& at = kSampleListScrollBar);
// The index page's edit box: typing selects the first entry that begins
// with the text; Enter opens it. Below it a paragraph of text on a light
// ground says how to use the page.
constexpr std::int32_t kSampleEditBoxId = 9;
constexpr std::int32_t kSampleHelpTextId = 10;
constexpr std::int32_t kSampleEditBoxClearId = 11;  // the hotspot over the box that empties it
constexpr SampleControl kSampleEditBox{440, 70, 600, 100};
constexpr SampleControl kSampleHelpText{440, 120, 620, 290};
// The entries of the sample index, in sorting order: the atlas's places,
// each opening the fact card of its place as the fact file's own index
// does, Riverton opening its place, and the linked pages by name ("Page n"
// opening page n). Each entry changes to its page through the title state.
struct SampleIndexEntry {
    std::string text;
    std::uint32_t page;
};
const std::vector<SampleIndexEntry>& SampleIndexEntries();
bool WriteSampleIndexFile(const std::string& path);
// The animation page (block kSampleAnimationPageId, template 1), reached
// from the navigation bar's ANIMATION link: its opening plays the sample
// animation (bounce.ani, with its sound; a name beginning with a backslash
// lies in the data folder) at this rectangle, and a click on the animation
// plays it again.
constexpr std::uint32_t kSampleAnimationPageId = kSampleListPageId + 1;
constexpr SampleControl kSampleAnimationLink{424, 440, 550, 460};  // on the navigation bar
constexpr SampleControl kSampleAnimation{440, 200, 600, 300};
// Under it, an AnimControl strip plays the same animation (bouncectl.ani,
// its frames placed on the page) with play, pause and rewind buttons.
constexpr SampleControl kSampleAnimationStrip{440, 316, 600, 364};
// Boxes beside it play other forms of the animation in its place: CODED
// (coded.ani, frames run-length coded, drawn opaque), SEE-THRU (the same
// coded frames drawn over the page), SILENT (silent.ani: no sound, so it
// shows its first frame and waits) and BROKEN (broken.ani: its first frame
// is unreadable, which is reported as message 1043).
constexpr SampleControl kSampleCodedBox{10, 320, 112, 360};
constexpr SampleControl kSampleSeeThroughBox{116, 320, 218, 360};
constexpr SampleControl kSampleSilentBox{222, 320, 324, 360};
constexpr SampleControl kSampleBrokenBox{328, 320, 430, 360};

// The sound page (template 1), reached from the navigation bar's SOUNDS
// link: its opening starts a hum (8-bit stereo PCM, hum.wav); the CHIME box
// plays chime.wav (16-bit PCM) and the TUNE box tune.wav (Microsoft ADPCM),
// each waiting while another sound plays; Back plays the whoosh
// nswhsh1s.wav (which the barn door of page 7's Next button plays too) and
// goes back to the page the user came from.
constexpr std::uint32_t kSampleSoundPageId = kSampleAnimationPageId + 1;
constexpr SampleControl kSampleSoundLink{332, 440, 422, 460};
constexpr SampleControl kSampleChimeBox{60, 150, 300, 300};
constexpr SampleControl kSampleTuneBox{340, 150, 580, 300};

// A pop-up page (template 4, POPUP_PAGE) that the start page's first circle
// opens with the zoom; it is centred over the base page with a title bar
// and a drop shadow, drags by its grip band (below the title bar) inside the
// base page's display panel, and its X hotspot (top right) closes it.
constexpr std::uint32_t kSamplePopupPageId = kSampleSoundPageId + 2;  // after the sprite page
constexpr SampleControl kSamplePopupOpener{32, 282, 88, 338};
constexpr int kSamplePopupWidth = 300;
constexpr int kSamplePopupHeight = 180;
constexpr int kSamplePopupTitleHeight = 18;  // a 17-pixel title bar
constexpr int kSamplePopupShadow = 8;
constexpr int kSamplePopupGripHeight = 40;   // page coordinates 0..40

// The movie page (template 1), reached from the navigation bar's MOVIE
// link: as it opens PLAYVIDEO plays the sample movie (globe.mov, made by
// ffmpeg at build time, with a sound track) at its place-holder object, the
// hotspot over the movie's frame; a click there plays it again.
constexpr std::uint32_t kSampleMoviePageId = kSamplePopupPageId + 1;
// The movie's frames: 3 seconds at 10 a second, as tools/CMakeLists.txt
// makes it.
constexpr std::int32_t kSampleMovieFrames = 30;
constexpr SampleControl kSampleMovieLink{160, 440, 238, 460};  // on the navigation bar
constexpr SampleControl kSampleMovie{240, 160, 400, 280};
// Beside it, a videocontrol strip drives the same movie.
constexpr SampleControl kSampleMovieStrip{440, 200, 600, 248};
// The strips' buttons, relative to the strip.
constexpr SampleControl kSampleStripPlay{20, 0, 72, 32};
constexpr SampleControl kSampleStripRewind{77, 0, 129, 32};

// The map page (template 5), reached from the index page's MAP link: a
// large picture (1280 x 880) scrolls in a scrolly panel (panel 1, the left
// 440 x 440) while a locator in the panel beside it (panel 3) shows the
// picture's miniature (one eighth) with a frame where the view is; dragging
// the frame scrolls the picture. Back returns to the page it was opened
// from, the index page.
constexpr std::uint32_t kSampleMapPageId = kSampleMoviePageId + 1;
constexpr SampleControl kSampleMapLink{440, 382, 600, 430};  // on the index page, below the list's group
// In the top right corner of the sample's second page (a page of the demo
// behind its first, not the atlas's nor its index's: out of a child's
// way), AUTHORS' COMMANDS leads to the developers' commands page (the
// navigation commands no screen gives, a user's deletion among them).
constexpr int kSampleCommandsLinkPage = 2;
constexpr SampleControl kSampleCommandsLink{500, 8, 632, 30};
constexpr int kSampleMapWidth = 1280;
constexpr int kSampleMapHeight = 880;
constexpr int kSampleMapView = 440;
constexpr SampleControl kSampleMapLocator{460, 60, 620, 170};  // window coordinates, the miniature's place
// Its Back under the miniature, where the index page has nothing to click
// (its edit box above, OPEN below, its help text between them takes no
// click): quick clicks after the first land there on nothing. It stands
// clear of the index's MAP and of the world map's <BACK, whose quick clicks
// land on this page.
constexpr SampleControl kSampleMapBackButton{480, 184, 590, 234};  // window coordinates
// The navigation bar's panel record: the block after the sample's pages.
constexpr std::int32_t kSampleNavBarBlock = static_cast<std::int32_t>(kSampleMapPageId) + 1;

// The style of a page's ways out (its back buttons, the navigation bar's
// links, the boxes that start other media) where media may hold the page:
// ResetResources, so that a click stops all playing media first and is not
// held up behind an animation or a sound that never ends.
constexpr std::uint32_t kSampleWayOutStyle = 0x4;

// The common record of a sample object: id, bounds, Z order and the cursor's
// name, "Arrow" when null: an object that names no cursor would leave the
// last one shown (the hand of a link the pointer came from) standing over
// itself, where nothing takes a click.
DisplayObjectRecord Common(PageDataWriter& w, std::int32_t id, const QMCRect& rect, std::int32_t z,
                           const char* cursor);
// A media control strip for the media, at the place; it rewinds by itself
// when the media ends.
ControlStripRecord MediaStrip(PageDataWriter& w, std::int32_t id, const SampleControl& at, const char* media);
// A template of the type whose one panel (Display, id 1) is the page's size.
TemplateRecord OnePanelTemplate(std::int16_t pageType, std::int32_t id, const QMCSize& size);

// A link of the navigation bar's picture: its columns filled, its label
// centred in them.
void DrawBarLink(TitleBitmap& bar, int left, int right, const std::string& label, std::uint8_t fill,
                 std::uint8_t ink);

// Writes the pictures of the pages, the buttons and the navigation bar into
// the data folder; false when one could not be written.
bool WriteSamplePictures(const std::string& dataDirectory);

}  // namespace pwtools
