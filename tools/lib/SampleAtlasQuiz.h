// The atlas's flag quiz and flag list in the sample title (page ids
// 300-319, template ids 100-119), both reached from the bedroom.
//
// Page 300, the flag quiz: a question card naming a country, three flags
// to choose from (hotspots over them tell the quiz which was clicked) and
// a flag on its pole that rises a step for each right answer and falls for
// a wrong one. Thirty questions, ten a level, each answer a flag of a
// group of three. Ten right answers play the windsock and change to the
// win page 301, whose PLAY AGAIN goes back to the quiz. BEDROOM on both
// goes back to page 201.
//
// Page 310, the flag list: ten flags four to a row: the first Riverton's,
// the others countries the atlas has no place of (disabled, greyed); a
// click on Riverton's marks it and clicks, a double click takes the child
// to the place, its facts side, where the places switch stands.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SamplePageData.h"

namespace pwtools {

constexpr std::uint32_t kAtlasQuizPageId = 300;
constexpr std::uint32_t kAtlasQuizWinPageId = 301;
constexpr std::uint32_t kAtlasFlagListPageId = 310;
constexpr std::int32_t kAtlasQuizTemplate = 100;
constexpr std::int32_t kAtlasFlagListTemplate = 101;

// The quiz page (window client coordinates): the question card, the three
// answer flags left to right, the flag pole, the way back.
constexpr SampleControl kQuizQuestion{40, 70, 400, 190};
constexpr int kQuizAnswerWidth = 110;
constexpr int kQuizAnswerHeight = 74;
SampleControl QuizAnswerRect(int position);  // position 1..3
constexpr int kQuizFlagLeft = 470;
constexpr int kQuizFlagWidth = 70;
constexpr int kQuizFlagHeight = 44;
constexpr int kQuizFlagBottom = 340;  // the flag's top at score 0 (28 pixels up a point)
constexpr SampleControl kQuizBackBox = kBedroomClearCorner;  // BEDROOM, on all three pages
constexpr SampleControl kQuizAgainBox{240, 400, 400, 446};  // on the win page
// Right of it, the win page's STICKER: the stickers of the level won.
constexpr SampleControl kQuizStickerBox{440, 400, 560, 444};
// The player's level, where the win page has PLAY AGAIN; and over the line
// that asks for the right flag, what a wrong answer shows.
constexpr SampleControl kQuizLevelBadge{240, 400, 400, 446};
constexpr SampleControl kQuizWrongNote{36, 320, 410, 354};
// The questions: ten of each level, answers in groups of three.
constexpr int kQuizQuestionCount = 30;
constexpr int kQuizGroupCount = 9;
constexpr int kQuizGroupSize = 3;

// The flag list: its collage (four columns) and the flags.
constexpr SampleControl kFlagList{80, 90, 560, 360};
constexpr int kFlagCount = 10;
constexpr int kFlagPlace = 0;  // 0-based: the one flag with a place, Riverton's
constexpr int kFlagRowHeight = 90;
constexpr int kFlagWidth = 110;
constexpr int kFlagHeight = 84;

// Adds the templates and the three pages.
void AddSampleAtlasQuiz(PageDataWriter& w);
// Writes their pictures, sounds and the windsock animation.
bool WriteSampleAtlasQuizFiles(const std::string& dataDirectory);

}  // namespace pwtools
