// What the crawl reads of the running title, in its own process: the pages
// open (their names make a state's name), whether a user is logged in, and
// the objects on the screen that take a click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QMCCollage;

namespace crawl {

// An object that takes a click (a button or a hotspot, whatever its cursor;
// any object whose cursor is not the arrow; an item of a list) and the screen point the crawl clicks it at: one of its
// own points, the nearest to the middle of those the object answers to.
struct Target {
    int x = 0;
    int y = 0;
    bool list = false;  // a list's item, which a double click opens
    bool hand = false;  // its cursor is not the arrow: it shows it takes a click
    bool button = false;  // a button or a hotspot (no list, scroll bar, edit box or handle to drag)
    // On a panel its page's template keeps (a bar the pages of that
    // template share), not on the page's own panel.
    bool shared = false;
    // A list's item out of view: the list and where it is scrolled to first,
    // as the user scrolls it (the point is then the item's).
    QMCCollage* scrollList = nullptr;
    int scrollTo = -1;
    // A key pressed with no click (Enter, Tab, Escape), or, on an edit box,
    // a click, then typing and Enter.
    unsigned key = 0;
    bool typing = false;
    // A drag: pressed at the point, moved to (toX, toY) and let go there
    // (a scroll bar's thumb dragged along its track).
    bool drag = false;
    // The form's replay, tried where the crawl's form page is open alone.
    bool form = false;
    int toX = 0;
    int toY = 0;
    std::string name;  // PAGE/PANEL.OBJECT[ITEM]: its page window's name, its panel's id, its own, a list's item
};

// A page's name as a state names it: "12:bedroom".
std::string PageNameOf(std::uint32_t id, const char* name);
// The open pages in the frame's order, joined by '+': "12:bedroom+40:options".
std::string StateName();
bool LoggedIn();
// The page history's page ids, oldest first (empty when the title keeps none).
std::vector<std::uint32_t> History();
// A hash of the screen's pixels and palette: two alike screens have one.
std::uint64_t ScreenHash();
// The objects that take a click, found at every fourth point of the screen
// through the windows, panels and objects a click there would go to; a
// list's items out of view too, each at its point once the list is
// scrolled to show it.
std::vector<Target> FindTargets();
// Whether a click at the screen point would reach something that takes a
// click (or close a pop-up).
bool ClickableAt(int x, int y);
// The page names of a state's name ("12:bedroom+40:options" holds two).
std::vector<std::string> PagesOf(const std::string& state);
// The keys tried in every state, and the typing into each edit box.
std::vector<Target> KeyTargets();
// Scrolls a target's list to show its item (nothing for other targets).
void ScrollInto(const Target& target);

}  // namespace crawl
