// What the crawl reads of the running title, in its own process: the pages
// open (their names make a state's name), whether a user is logged in, and
// the objects on the screen that take a click.
#pragma once

#include <string>
#include <vector>

namespace crawl {

// An object that takes a click (one whose cursor is not the arrow, or an
// item of a list) and the screen point the crawl clicks it at: one of its
// own points, the nearest to the middle of those the object answers to.
struct Target {
    int x = 0;
    int y = 0;
    bool list = false;  // a list's item, which a double click opens
    std::string name;  // PAGE/PANEL.OBJECT[ITEM]: its page window's name, its panel's id, its own, a list's item
};

// The open pages in the frame's order, joined by '+': "12:bedroom+40:options".
std::string StateName();
bool LoggedIn();
// The objects that take a click, found at every fourth point of the screen
// through the windows, panels and objects a click there would go to.
std::vector<Target> FindTargets();
// The page names of a state's name ("12:bedroom+40:options" holds two).
std::vector<std::string> PagesOf(const std::string& state);

}  // namespace crawl
