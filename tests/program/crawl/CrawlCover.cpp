/*
 * Keeps, for each point of a screen grid spaced kScanStep pixels apart, the window, panel and
 * object a click there reaches, and from that grid reports what a user cannot click. BeginScan
 * clears the grid and NoteTopmost fills it during a scan; UnseenOnScreen reads only the grid, so
 * it must run after that scan. For each open page it measures how much of its window lies off the
 * screen. It then walks the grid points of each click-taking object and counts how many go to that
 * object and how many to something else.
 */
#include "tests/program/crawl/CrawlCover.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/QMCPageWindowService.h"
#include "core/QMCGeometry.h"
#include "platform/screen.h"
#include "platform/wm.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCCollage.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "tests/program/crawl/CrawlStage.h"

namespace crawl {

namespace {

// Whole cells only: integer division drops any strip of fewer than kScanStep pixels at the right
// or bottom edge, and Cell rejects points there.
constexpr int kColumns = plat::kScreenWidth / kScanStep;
constexpr int kRows = plat::kScreenHeight / kScanStep;

// An all-null entry means no page was noted at that point in the current scan.
struct Topmost {
    plat::HWND window = nullptr;
    QMCPanel* panel = nullptr;
    QMCDisplayObject* object = nullptr;
};

// A function-local static, so the grid is built on first use; NoteTopmost writes it and
// UnseenOnScreen reads it, row by row.
std::vector<Topmost>& Grid() {
    static std::vector<Topmost> grid(static_cast<std::size_t>(kColumns * kRows));
    return grid;
}

// The grid's cell of a screen point on the grid; -1 for none.
int Cell(int x, int y) {
    // Only exact grid points map to a cell. With kScanStep 4, x=6, y=10 gives row 2, column 1, so
    // cell 2*kColumns+1, while x=7 gives -1. The sign test comes first so negative coordinates
    // never reach the modulo.
    if (x < 0 || y < 0 || x >= kColumns * kScanStep || y >= kRows * kScanStep || x % kScanStep != kScanStep / 2 ||
        y % kScanStep != kScanStep / 2)
        return -1;
    return (y / kScanStep) * kColumns + x / kScanStep;
}

// The first grid coordinate at or after `from`.
int GridFrom(int from) {
    // Rounds up to the next point of the form half + k*kScanStep. With kScanStep 4, from=7 gives 2
    // + (7-2+3)/4*4 = 10, from=6 stays 6, and anything up to 2 (negatives too) gives 2.
    const int half = kScanStep / 2;
    if (from <= half) return half;
    return half + (from - half + kScanStep - 1) / kScanStep * kScanStep;
}

std::string NameOf(QMCPageWindow& page) {
    QMCString name;
    page.GetPageName(name);
    return PageNameOf(page.GetPageId(), name.GetBuffer());
}

std::string ObjectName(QMCPageWindow& page, QMCPanel& panel, QMCDisplayObject& object) {
    return NameOf(page) + "/" + std::to_string(panel.GetId()) + "." + std::to_string(object.GetId());
}

// A share in words: "about a third".
std::string Share(long part, long whole) {
    static const std::pair<double, const char*> kWords[] = {
        {1.0 / 10, "a tenth"},     {1.0 / 8, "an eighth"},   {1.0 / 6, "a sixth"},        {1.0 / 5, "a fifth"},
        {1.0 / 4, "a quarter"},    {1.0 / 3, "a third"},     {2.0 / 5, "two fifths"},     {1.0 / 2, "a half"},
        {3.0 / 5, "three fifths"}, {2.0 / 3, "two thirds"},  {3.0 / 4, "three quarters"}, {4.0 / 5, "four fifths"},
        {5.0 / 6, "five sixths"},  {9.0 / 10, "nine tenths"}};
    // Callers pass only a positive whole (a page's area or an object's point count), so the
    // division is defined.
    const double share = static_cast<double>(part) / static_cast<double>(whole);
    const char* best = kWords[0].second;
    // Starts above any possible distance, so the first word always replaces it. Ties keep the
    // earlier, smaller word because the test is strict. For example, 30 of 100 is 0.3, nearer 1/3
    // than 1/4, giving "about a third".
    double nearest = 2;
    for (const auto& [value, words] : kWords) {
        if (std::fabs(value - share) < nearest) {
            nearest = std::fabs(value - share);
            best = words;
        }
    }
    return std::string("about ") + best;
}

}  // namespace

// Every point not noted again in this scan reads as under no page.
void BeginScan() { std::fill(Grid().begin(), Grid().end(), Topmost{}); }

void NoteTopmost(int x, int y, plat::HWND window, QMCPanel* panel, QMCDisplayObject* object) {
    // Off-grid points are dropped; a later note for the same point replaces the earlier one.
    if (const int cell = Cell(x, y); cell >= 0) Grid()[static_cast<std::size_t>(cell)] = Topmost{window, panel, object};
}

std::vector<Unseen> UnseenOnScreen() {
    std::vector<Unseen> out;
    const std::vector<Topmost>& grid = Grid();
    for (QMCPageWindow* page : PageWindows().OpenPages()) {
        // A page with no window or no loaded page has nothing on the screen to measure.
        if (page->GetHwnd() == nullptr || page->GetPage() == nullptr) continue;
        // The page's window on the screen: wholly or partly off it.
        plat::RECT r{};
        plat::GetWindowRect(page->GetHwnd(), &r);
        // The width is cast to long before multiplying, so the area is computed in long.
        const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        // Width and height of the window's overlap with the screen, clamped at zero. A window at
        // -200,0-600,400 on a wide enough screen keeps 600 by 400 of its 800 by 400, so a quarter
        // is off.
        const long seenW =
            std::max(0L, static_cast<long>(std::min<int>(r.right, plat::kScreenWidth) - std::max<int>(r.left, 0)));
        const long seenH =
            std::max(0L, static_cast<long>(std::min<int>(r.bottom, plat::kScreenHeight) - std::max<int>(r.top, 0)));
        const long seen = seenW * seenH;
        const std::string rect = std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
                                 "," + std::to_string(r.bottom);
        // A zero-sized window is never reported. Either way the page's objects are still checked
        // below.
        if (area > 0 && seen == 0)
            out.push_back({"off-screen " + NameOf(*page), "the page opens at " + rect + ", off the screen"});
        else if (area > 0 && seen < area)
            out.push_back({"part-off-screen " + NameOf(*page),
                           "the page opens at " + rect + ", " + Share(area - seen, area) + " of it off the screen"});
        // Each object that takes a click: its own points on the page's
        // window, and those where the click goes to it.
        plat::POINT origin{0, 0};
        // The screen position of the window's client origin: client point (0,0) converted to
        // screen coordinates.
        plat::ClientToScreen(page->GetHwnd(), &origin);
        const int inset = page->GetTopInset();
        QMCPanelList& panels = page->GetPage()->GetPanels();
        for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
            if (panel->IsClosed()) continue;
            const QMCRect& pr = panel->GetRect();
            const QMCPoint& scroll = panel->GetScrollPosition();
            // Offsets that take an object's panel-content coordinates to screen coordinates:
            // window origin plus panel offset minus scroll, with the top inset added vertically.
            const int dx = origin.x + pr.left - scroll.x;
            const int dy = origin.y + pr.top + inset - scroll.y;
            QMCDisplayObjectList& objects = panel->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                // Objects that take no click, group collages and objects of disabled types are
                // never judged.
                if (!TakesClick(o) || dynamic_cast<QMCGroupCollage*>(o) != nullptr ||
                    IsObjectTypeDisabled(o->GetTypeId()) != 0)
                    continue;
                const QMCRect rect = o->GetRect();
                long own = 0;
                long taken = 0;
                // What takes the click at its other points, and how often.
                std::map<std::pair<QMCPanel*, QMCDisplayObject*>, long> over;
                for (int y = GridFrom(rect.top + dy); y < rect.bottom + dy; y += kScanStep) {
                    for (int x = GridFrom(rect.left + dx); x < rect.right + dx; x += kScanStep) {
                        const int cell = Cell(x, y);
                        if (cell < 0) continue;
                        const Topmost& at = grid[static_cast<std::size_t>(cell)];
                        // Only points where this page's own window is topmost count, so a point
                        // under another page is neither the object's nor covered.
                        if (at.window != page->GetHwnd()) continue;  // under another page, or off the window
                        const QMCPoint client(x - origin.x, y - origin.y);
                        // The inset is taken off before the panel test because the panel's
                        // rectangle excludes it.
                        if (pr.PtInRect(QMCPoint(client.x, client.y - inset)) == 0) continue;  // off its panel
                        // A point inside the rectangle that the object's own hit test refuses is
                        // not one of its points.
                        if (o->HitTest(panel->ToContent(client)) == 0) continue;
                        ++own;
                        if (at.object == o) {
                            ++taken;
                        } else {
                            ++over[{at.panel, at.object}];
                        }
                    }
                }
                // Nothing to report where the object has no points on its window, or takes every
                // one of them.
                if (own == 0 || taken == own) continue;
                // Never empty here, because own > taken means at least one point was tallied. On a
                // tie, the first entry in map order wins.
                auto most = std::max_element(over.begin(), over.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
                std::string by;
                // A null object with a panel means the click reached the panel itself; a null
                // panel means the point was on this window but no panel was noted there.
                if (most->first.second != nullptr && most->first.first != nullptr)
                    by = ObjectName(*page, *most->first.first, *most->first.second) +
                         (most->first.second->IsVisible() ? "" : " (hidden)");
                else if (most->first.first != nullptr)
                    by = "panel " + std::to_string(most->first.first->GetId()) + " of the page";
                else by = "nothing of the page";
                const std::string name = ObjectName(*page, *panel, *o);
                // For example, 20 own points with 5 taken gives Share(15, 20) = 0.75, so "about
                // three quarters of it is covered".
                if (taken == 0)
                    out.push_back({"covered " + name, name + " takes no click at any of its " + std::to_string(own) +
                                                          " points: " + by + " takes them"});
                else
                    out.push_back({"part-covered " + name, name + " takes the click at " + std::to_string(taken) +
                                                               " of its " + std::to_string(own) +
                                                               " points: " + Share(own - taken, own) +
                                                               " of it is covered, by " + by});
            }
        }
    }
    return out;
}

}  // namespace crawl
