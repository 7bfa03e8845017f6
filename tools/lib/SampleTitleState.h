// The sample title's title-state block: title values, the world map's four edge
// grids, three postcards, the sticker pages, the option toggles and tables,
// a few places and a trek record for each.
#pragma once

#include <cstdint>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/TitleStateWriter.h"

namespace pwtools {

// The toggles (ids, which are also their settings keys) of the sounds,
// narration and page effects, with the Option commands 7, 8 and 9.
constexpr std::int32_t kSampleSoundsToggle = 1;
constexpr std::int32_t kSampleNarrationToggle = 2;
constexpr std::int32_t kSampleEffectsToggle = 3;
// The ordinary stickers (the rosette follows them).
constexpr std::uint32_t kSampleStickerCount = 30;
// The template whose pages play a closing sound (the child page).
constexpr std::uint32_t kSampleClosingSoundTemplate = 3;
// The script variables the title state names are 9000 + n; the sample
// declares the movies-seen logical array (the fifth), one element a movie,
// which the user's MOVIESEEN bits mirror.
constexpr std::int32_t kSampleMoviesSeenVariable = 9004;
// The fourth is the flag quiz's level (1 at start-up, up to 3): the quiz
// asks the questions of that level and below.
constexpr std::int32_t kSampleQuizLevelVariable = 9003;
// The eighth is the trek part (0 while no trek is under way), a number that
// the treks page's skill buttons test.
constexpr std::int32_t kSampleTrekPartVariable = 9007;
// The ninth is the trek number (6 once the five treks are done).
constexpr std::int32_t kSampleTrekNumberVariable = 9008;
// A variable of the sample's own: the quiz's score before an answer, which
// the answer's script compares with the score after it.
constexpr std::int32_t kSampleQuizScoreVariable = 9100;
// And the log book's: the place (a marker's position) whose earlier
// visits its script counts.
constexpr std::int32_t kSampleLogbookPlaceVariable = 9101;
// And the bedroom's: the name of the user the quiz's level is for.
constexpr std::int32_t kSampleQuizUserVariable = 9103;
// And the names of the users who have reached the quiz's second and third
// levels, each between line breaks (which no name holds), so that each user
// keeps their own level when another has played in between.
constexpr std::int32_t kSampleQuizLevel2UsersVariable = 9104;
constexpr std::int32_t kSampleQuizLevel3UsersVariable = 9105;
// The engine's built-in that reads a number from an INI file of the title's
// folder: ReadProfileInt(section, key, default, file name).
constexpr std::int32_t kSampleReadProfileIntProcedure = 9200;
// The authors' switch in the title's pw32.ini: with Commands=1 in the
// [Authors] section the sample's second page shows its link to the
// developers' commands page; without it, the link is neither shown nor
// clicked.
constexpr const char* kSampleAuthorsSection = "Authors";
constexpr const char* kSampleAuthorsCommandsKey = "Commands";
// The first global variable is the mouse point that the sprite panels
// publish before every mouse event, so it is a point of its own.
constexpr std::int32_t kSampleMousePointVariable = 1;
constexpr std::int32_t kSampleMovieCount = 6;
constexpr std::int32_t kSampleGlobeMovie = 1;  // the movies page's movie

TitleStateBlock BuildSampleTitleState(PageDataWriter& w);
// Sets the writer's application-state block and its global script
// variables to the sample's.
void AddSampleTitleState(PageDataWriter& w);

}  // namespace pwtools
