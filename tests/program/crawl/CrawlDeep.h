// The crawl's reach into a user's later states: an area of pages it
// explores (a crawl from a state deep in the title keeps to the pages that
// state opens), and the names its findings of a state go by.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace crawl {

// Page ids, as ranges from-to (a single id is a range of one).
using Area = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Reads "380-399,470-485,201" into `area`; false where the text is no such
// list.
bool ParseArea(const std::string& text, Area* area);
// Whether the page ("ID:name") is in the area; every page is in an empty
// one.
bool PageInArea(const Area& area, const std::string& page);
// Whether every page of the state ("12:bedroom+40:options") is in the area.
bool StateInArea(const Area& area, const std::string& state);
// The key of a finding about an object of a page ("201:bedroom/2.14") in a
// state: the kind and the object where the state is the object's page
// alone, else followed by " in " and the state, so that an entry of the
// known list about one state excuses the object there alone.
std::string ObjectKey(const std::string& kind, const std::string& object, const std::string& state);

// A stage of answers to the flag quiz: "quiz N X,Y X,Y X,Y": N right
// answers in a row, each clicked at the point of its position (1 to 3, left
// to right), as a child who knows the flags answers.
struct QuizStage {
    int answers = 0;
    int x[3] = {};
    int y[3] = {};
};
// Reads a quiz stage; false where the text is none.
bool ParseQuizStage(const std::string& text, QuizStage* stage);
// The position (1 to 3) of the right answer of the flag quiz on the top
// page, 0 where none is open.
int QuizRightPosition();

}  // namespace crawl
