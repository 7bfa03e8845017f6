// What the user cannot reach on the screen as the program hit-tests it:
// an object that takes a click where another object (or panel) takes the
// click at every point of its own, or at part of them, and a page that
// opens off the screen or partly off it. Judged from the screen scan that
// finds a state's targets (FindTargets), so that it costs no try.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

class QMCDisplayObject;
class QMCPanel;

namespace crawl {

// The scan's grid: a point every kScanStep pixels, from kScanStep / 2.
constexpr int kScanStep = 4;

// A new scan begins: every point is as yet under no page.
void BeginScan();
// What a click at the scanned screen point goes to: the page's window,
// the panel and the object the program finds there (after a list's group,
// which passes the click on).
void NoteTopmost(int x, int y, plat::HWND window, QMCPanel* panel, QMCDisplayObject* object);

struct Unseen {
    std::string key;     // "covered PAGE/PANEL.OBJ", "part-covered ...", "off-screen PAGE", "part-off-screen PAGE"
    std::string detail;  // what covers it and how much
};

// From the last scan: each object that takes a click (as FindTargets
// counts one) on an open page, of which no point, or only part of its own
// points on its page's window, takes its own click; each open page whose
// window lies wholly or partly off the screen.
std::vector<Unseen> UnseenOnScreen();

}  // namespace crawl
