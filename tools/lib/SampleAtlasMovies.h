// The atlas's movies page (page 400, template 200), reached from the
// bedroom's MOVIES hotspot: the sample movie (globe.mov) on a screen with
// its videocontrol strip under it (a click on the screen plays the movie
// whole and, at its end, marks it seen in the movies-seen array and shows
// the SEEN badge under the strip, as the page does on opening for a user
// who has seen it), a cartoon with its AnimControl strip (under it a hint:
// one plays at a time, a strip's PLAY while the other plays stops that
// one, and a second click plays), a
// projector whose film reel spins when it is clicked (MovieControl), a
// SNAPSHOT box that stops the media and opens the snapshot (page 401,
// template 201: a child page over the movies page, an OptionPanel whose
// StashedBitmap shows the top left of the screen as it was when the
// snapshot opened) and a BACK box to the bedroom. A click on the
// snapshot's caption closes it. A child page, not a pop-up: a closing
// pop-up has the whole page painted again, which wipes a paused movie's
// frame off the screen, while a closing child page has only the part it
// covered painted.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"

namespace pwtools {

constexpr std::uint32_t kAtlasMoviesPageId = 400;
constexpr std::uint32_t kAtlasSnapshotPageId = 401;
constexpr std::int32_t kAtlasMoviesTemplate = 200;
constexpr std::int32_t kAtlasSnapshotTemplate = 201;
// Window client coordinates (the page's panel starts at the top left).
constexpr SampleControl kMoviesScreen{40, 70, 200, 190};  // the movie, 160 x 120
constexpr SampleControl kMoviesScreenStrip{40, 200, 200, 248};
constexpr SampleControl kMoviesSeenBadge{40, 256, 200, 288};
constexpr SampleControl kMoviesCartoon{240, 70, 400, 190};
constexpr SampleControl kMoviesCartoonStrip{240, 200, 400, 248};
constexpr SampleControl kMoviesProjector{440, 70, 600, 190};
// SNAPSHOT stands under the projector, where the snapshot opens: quick
// clicks on it after the first land on the snapshot's picture, which takes
// no click (a click on the movies page would close the snapshot).
constexpr SampleControl kMoviesSnapshotBox{440, 300, 600, 340};
// BACK stands where the bedroom it leads to has nothing to click.
constexpr SampleControl kMoviesBackBox = kBedroomClearCorner;
// The snapshot and, in it, the kept picture above its caption, which closes
// it: over the foot of the movies page, where nothing takes a click.
constexpr SampleControl kMoviesSnapshot{410, 226, 630, 450};
constexpr int kMoviesSnapshotPictureHeight = 200;
// The animations: the cartoon's frames are placed on the page by the file,
// the reel's at the projector by MovieControl.
constexpr const char* kMoviesCartoonName = "\\mvtoon";
constexpr const char* kMoviesReelName = "\\mvreel";
constexpr int kMoviesCartoonFrames = 20;
constexpr int kMoviesReelFrames = 12;

// The templates and the two pages.
void AddSampleAtlasMovies(PageDataWriter& w);
// Their pictures and animations in the data folder.
bool WriteSampleAtlasMoviesMedia(const std::string& dataDirectory);

}  // namespace pwtools
