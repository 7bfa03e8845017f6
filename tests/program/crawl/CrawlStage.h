// What the crawl reads of the running title, in its own process: the pages
// open (their names make a state's name), whether a user is logged in, and
// the objects on the screen that take a click.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMCCollage;
class QMCDisplayObject;
class QMCPage;

namespace crawl {

// How the program's window frame is tried: its close box clicked, Alt+F4,
// an item of its system menu (opened by Alt+Space), its caption dragged.
enum class Frame { None, CloseBox, AltF4, Menu, Caption };

// An object that takes a click (a button or a hotspot, whatever its cursor;
// any object whose cursor is not the arrow; an item of a list; a part of an
// object whose parts act apart: an A-Z bar's tab, a control strip's
// button, a scroll bar's arrow or its track above or below the thumb, a
// card on a notice board) and the screen point the crawl clicks it at: one
// of its own points, the nearest to the middle of those it answers to.
struct Target {
    int x = 0;
    int y = 0;
    bool list = false;  // a list's item, which a double click opens
    bool hand = false;  // its cursor is not the arrow: it shows it takes a click
    // A button or a hotspot (no list, scroll bar, edit box or handle to
    // drag), or a part of an object that acts as one (an A-Z bar's tab but
    // the one chosen, a notice board's card).
    bool button = false;
    // On a panel its page's template keeps (a bar the pages of that
    // template share), not on the page's own panel.
    bool shared = false;
    // A toggle button (its click sound is its own: it is to show or keep
    // something besides).
    bool toggle = false;
    // A list's item whose choosing (the double click) does something of its
    // own (opens a page), beyond choosing it.
    bool opens = false;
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
    // A page dragged by where it is grabbed (its drag handle, or the area
    // its template gives), past the program's window and let go there: the
    // page of that name should follow, and let the mouse go.
    bool move = false;
    std::string page;
    // A try of the program's window frame (see FrameTargets): the system
    // menu's item, and whether it closes the program.
    Frame frame = Frame::None;
    unsigned menuItem = 0;
    bool closes = false;
    // PAGE/PANEL.OBJECT[ITEM] or PAGE/PANEL.OBJECT.PART: its page window's
    // name, its panel's id, its own, a list's item or the object's part
    // (".tab3", ".play", ".rewind", ".up", ".down", ".above", ".below", ".card2").
    std::string name;
};

// Whether the object is one the crawl clicks: a button, a hotspot, a list,
// one under a cursor other than the arrow.
bool TakesClick(QMCDisplayObject* object);
// A page's name as a state names it: "12:bedroom".
std::string PageNameOf(std::uint32_t id, const char* name);
// Each page of the title's page data (not its panels' blocks), loaded as
// the program loads it, with its name ("ID:name").
void ForEachTitlePage(const std::function<void(const std::string& name, QMCPage& page)>& each);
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
// scrolled to show it; each part of an object whose parts act apart. Then,
// from the same look over the screen, the keys tried in every state
// (Escape where a pop-up is open; Enter and Tab where a list or an edit box
// may have the keyboard) and the typing into each edit box.
std::vector<Target> FindTargets();
// Whether a click at the screen point would reach something that takes a
// click (or close a pop-up).
bool ClickableAt(int x, int y);
// The page names of a state's name ("12:bedroom+40:options" holds two).
std::vector<std::string> PagesOf(const std::string& state);
// Scrolls a target's list to show its item (nothing for other targets).
void ScrollInto(const Target& target);
// Two drags of the topmost page by each place it is grabbed at (a drag
// handle, the area its template gives), in the direction where the page has
// the most room to move: to a point inside the screen ("... drag within"),
// and to beyond the screen's edge ("... drag"); a drag handle on a page that
// cannot move, and a sprite that follows the mouse, dragged down alike.
std::vector<Target> MoveTargets();
// Where the open page of that name ("14:popup") stands: its window's
// top-left corner on the screen; false when it is not open.
bool PagePlace(const std::string& page, int* x, int* y);
// The name of the page whose window is at the screen point ("" for none).
std::string PageAt(int x, int y);
// Whether the mouse is still held: a window or a page keeps it, or a page
// is still being dragged.
bool MouseHeld();
// The tries of the program's window frame where the backend has one: its
// close box, Alt+F4, each item of its system menu, a drag of its caption.
std::vector<Target> FrameTargets();
// Chooses the system menu's item for a try of Frame::Menu (and, where the
// menu has no box to click at the try's point, opens it from the keyboard
// by Alt+Space), or presses Alt+F4 (Frame::AltF4); nothing for the others.
void PressFrameKeys(const Target& target);

}  // namespace crawl
