// The arithmetic of framed and movable pages: the non-client hit test of a
// pop-up window, centring with the arithmetic shift, and where a drag step
// takes the window inside its bounds.
#include <gtest/gtest.h>

#include "core/QMCGeometry.h"
#include "platform/windows.h"
#include "stage/QMCFramedPage.h"

namespace pwtest {
namespace {

struct HitCase {
    const char* name;
    int x, y;
    std::int32_t shadow;
    QMCFlag closes;
    std::int32_t inset;
    std::int32_t expected;
};

TEST(FramedPageHitTest, AnswersByBandTitleBarAndControlBox) {
    // A window at (100, 50)-(420, 280): a 17-pixel title bar whose control
    // box is 18 wide, an 8-pixel shadow.
    const plat::RECT w{100, 50, 420, 280};
    // Expected answers, as the case names show: 1 for client points and points outside the window,
    // 2 for the caption, 3 for the shadow band and the control box. The control box covers columns
    // 100 to 117 and rows 50 to top + inset (67), both inclusive, so x 118 is already caption and
    // y 68 is client. The band only answers 3 when closes is set.
    const HitCase cases[] = {
        {"client", 200, 150, 8, 1, 17, 1},
        {"right shadow band", 415, 150, 8, 1, 17, 3},
        {"bottom shadow band", 200, 275, 8, 1, 17, 3},
        {"shadow band of a page that stays open", 415, 150, 8, 0, 17, 1},
        {"just right of the window", 421, 150, 8, 1, 17, 1},
        {"below the window", 200, 281, 8, 1, 17, 1},
        {"no shadow", 415, 150, 0, 1, 17, 1},
        {"control box", 105, 55, 8, 1, 17, 3},
        {"control box's last column", 117, 60, 8, 1, 17, 3},
        {"caption past the box", 118, 60, 8, 1, 17, 2},
        {"caption's top row", 300, 50, 8, 1, 17, 2},
        {"exactly top + inset", 300, 67, 8, 1, 17, 2},
        {"one below the bar", 300, 68, 8, 1, 17, 1},
        {"left of the window", 99, 55, 8, 1, 17, 1},
        {"no title bar", 300, 50, 8, 1, 0, 1},
        {"no title bar, box corner", 101, 50, 0, 1, 0, 1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 18 is the control box width shared by every case.
        EXPECT_EQ(QMCFramedPage::HitTestFrame(w, QMCPoint(c.x, c.y), c.shadow, c.closes, c.inset, 18), c.expected);
    }
}

TEST(FramedPageCentring, HalvesRoundTowardsMinusInfinity) {
    struct Case {
        QMCRect area;
        QMCSize size;
        int left, top;
    };
    // left = area.left + ((area width - size width) >> 1). Second case: 641 - 300 = 341, and 341
    // >> 1 = 170; top = 20 + ((441 - 180) >> 1) = 150. Fourth case: -40 + (59 >> 1) = -11.
    const Case cases[] = {
        {QMCRect(0, 0, 640, 440), QMCSize(300, 180), 170, 130},
        {QMCRect(0, 20, 641, 461), QMCSize(300, 180), 170, 150},
        {QMCRect(10, 10, 100, 100), QMCSize(101, 101), 4, 4},   // -11 >> 1 is -6, not -5
        {QMCRect(-50, -40, 50, 40), QMCSize(20, 21), -10, -11},
    };
    for (const Case& c : cases) {
        const QMCPoint p = QMCFramedPage::CentreIn(c.area, c.size);
        EXPECT_EQ(p.x, c.left);
        EXPECT_EQ(p.y, c.top);
    }
}

TEST(MovablePageDrag, EdgesArePushedBackInsideTheBounds) {
    const QMCRect bounds(0, 20, 640, 460);
    struct Case {
        const char* name;
        plat::RECT window;
        int dx, dy;
        bool moves;
        int left, top;
    };
    // A moving window is clamped into the bounds. Past the right: 100 + 400 = 500 becomes 640 -
    // 300 = 340. Past the bottom: 350 becomes 460 - 180 = 280. Cases whose clamped place equals
    // the start, or which leave no overlap (even edge contact), expect false.
    const Case cases[] = {
        {"inside", {100, 100, 400, 280}, 10, 5, true, 110, 105},
        {"past the right", {100, 100, 400, 280}, 400, 0, true, 340, 100},
        {"past the left", {100, 100, 400, 280}, -200, 0, true, 0, 100},
        {"past the top", {100, 100, 400, 280}, 3, -150, true, 103, 20},
        {"past the bottom corner", {100, 100, 400, 280}, 900, 500, false, 0, 0},  // no overlap left
        {"past the bottom", {100, 100, 400, 280}, 0, 250, true, 100, 280},
        {"no movement", {100, 100, 400, 280}, 0, 0, false, 0, 0},
        {"held at the edge", {340, 100, 640, 280}, 50, 0, false, 0, 0},
        {"larger than the bounds", {0, 20, 700, 500}, 5, 5, false, 0, 0},
        {"larger, dragged left", {0, 20, 700, 500}, -30, 0, false, 0, 0},
        {"touching only the corner", {100, 100, 400, 280}, 540, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with -1 so a target left unwritten shows up; it is only checked when a move is
        // expected.
        plat::POINT topLeft{-1, -1};
        EXPECT_EQ(QMCMovablePage::DragTarget(c.window, c.dx, c.dy, bounds, topLeft), c.moves);
        if (c.moves) {
            EXPECT_EQ(topLeft.x, c.left);
            EXPECT_EQ(topLeft.y, c.top);
        }
    }
}

}  // namespace
}  // namespace pwtest
