// The bitmap scroll-bar window class: its layout with and without bitmaps,
// the range and position messages (an empty range included), and the
// WM_VSCROLL codes its parent gets for arrow and track presses with their
// timed repeat and for a thumb drag, also above the window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "stage/QMCScrollBarWindow.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_Notices;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) {
        g_Notices.emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ScrollBarWindow : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_Notices.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ScrollParent";
        ASSERT_NE(RegisterClassA(&wc), 0);
        ASSERT_NE(RegisterScrollBarClass(nullptr), FALSE);
        EXPECT_NE(RegisterScrollBarClass(nullptr), FALSE);  // once is enough
        parent = CreateWindowA("ScrollParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        for (HBITMAP b : bitmaps) DeleteObject(b);
        HeadlessTest::TearDown();
    }

    // A bar 16 x 160 at (20, 10) of the parent.
    HWND MakeBar(const ScrollBarCreateParams* params) {
        return CreateWindowA(kScrollBarClassName, "", WS_CHILD | WS_VISIBLE, 20, 10, 16, 160, parent, nullptr, nullptr,
                             const_cast<ScrollBarCreateParams*>(params));
    }
    HBITMAP Bitmap(int width, int height) {
        HDC screen = GetDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        bitmaps.push_back(b);
        return b;
    }
    // A bitmap of one colour.
    HBITMAP Filled(int width, int height, COLORREF colour) {
        HBITMAP b = Bitmap(width, height);
        HDC memory = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(memory, b);
        RECT r{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(memory, &r, brush);
        DeleteObject(brush);
        SelectObject(memory, previous);
        DeleteDC(memory);
        return b;
    }
    // A point of the bar in screen coordinates.
    POINT At(HWND bar, int x, int y) {
        POINT p{x, y};
        ClientToScreen(bar, &p);
        return p;
    }

    HWND parent = nullptr;
    std::vector<HBITMAP> bitmaps;
};

TEST_F(ScrollBarWindow, WithoutParametersTheArrowsAreSquareAndTheThumbTwentyHigh) {
    HWND bar = MakeBar(nullptr);
    ASSERT_NE(bar, nullptr);
    const ScrollBarWindowData* d = GetScrollBarData(bar);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rects[kScrollRectUp].bottom, 16);
    EXPECT_EQ(d->rects[kScrollRectDown].top, 144);
    EXPECT_EQ(d->rects[kScrollRectTrack].top, 16);
    EXPECT_EQ(d->rects[kScrollRectThumb].bottom, 36);
    EXPECT_EQ(GetScrollBarData(parent), nullptr);  // not one of ours
    // Range 0..108 over 128 - 20 pixels: a scale of 1, the thumb follows.
    SendMessageA(bar, kScrollBarSetRange, 0, MAKELPARAM(0, 108));
    EXPECT_EQ(SendMessageA(bar, kScrollBarGetRange, 0, 0), MAKELPARAM(0, 108));
    SendMessageA(bar, kScrollBarSetPosition, 50, 0);
    EXPECT_EQ(d->rects[kScrollRectThumb].top, 16 + 50);
    EXPECT_EQ(d->rects[kScrollRectAbove].bottom, 66);
    EXPECT_EQ(d->rects[kScrollRectBelow].top, 86);
    SendMessageA(bar, kScrollBarSetPosition, 500, 0);
    EXPECT_EQ(d->position, 108);
    SendMessageA(bar, kScrollBarSetPosition, static_cast<WPARAM>(-3), 0);
    EXPECT_EQ(d->position, 0);
    // An empty range leaves the thumb at the top whatever the position.
    SendMessageA(bar, kScrollBarSetRange, 0, MAKELPARAM(7, 7));
    SendMessageA(bar, kScrollBarSetPosition, 9, 0);
    EXPECT_EQ(d->position, 7);
    EXPECT_EQ(d->rects[kScrollRectThumb].top, 16);
    DestroyWindow(bar);
}

TEST_F(ScrollBarWindow, BitmapsGiveThePartsTheirHeights) {
    ScrollBarCreateParams params;
    params.bitmaps[kScrollBmpUp] = Bitmap(16, 12);
    params.bitmaps[kScrollBmpDown] = Bitmap(16, 14);
    params.bitmaps[kScrollBmpThumb] = Bitmap(16, 30);
    params.bitmaps[kScrollBmpTrack] = Bitmap(16, 160);
    HWND bar = MakeBar(&params);
    const ScrollBarWindowData* d = GetScrollBarData(bar);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rects[kScrollRectUp].bottom, 12);
    EXPECT_EQ(d->rects[kScrollRectDown].top, 146);
    EXPECT_EQ(d->rects[kScrollRectThumb].bottom, 42);
    EXPECT_NE(d->arrowCursor, nullptr);
    UpdateWindow(bar);  // paints without trouble
    DestroyWindow(bar);
}

// The arrows are painted at the left in their bitmaps' own sizes: an arrow
// narrower than the bar leaves the rest of its row as it was.
TEST_F(ScrollBarWindow, ArrowsArePaintedInTheirBitmapsOwnSizes) {
    const COLORREF upColour = RGB(255, 0, 0);
    const COLORREF downColour = RGB(0, 0, 255);
    ScrollBarCreateParams params;
    params.bitmaps[kScrollBmpUp] = Filled(10, 12, upColour);
    params.bitmaps[kScrollBmpDown] = Filled(10, 14, downColour);
    HWND bar = MakeBar(&params);
    ASSERT_NE(bar, nullptr);
    HDC dc = GetDC(bar);
    RECT all{0, 0, 16, 160};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
    InvalidateRect(bar, nullptr, FALSE);
    UpdateWindow(bar);
    struct Case {
        int x, y;
        COLORREF colour;
    };
    for (const Case& c : {Case{0, 0, upColour}, Case{9, 11, upColour}, Case{10, 0, RGB(0, 255, 0)},
                          Case{15, 11, RGB(0, 255, 0)}, Case{0, 146, downColour}, Case{9, 159, downColour},
                          Case{12, 150, RGB(0, 255, 0)}}) {
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    ReleaseDC(bar, dc);
    DestroyWindow(bar);
}

TEST_F(ScrollBarWindow, HoldingAnArrowRepeatsItsCodeUntilTheMouseLeavesIt) {
    HWND bar = MakeBar(nullptr);
    SendMessageA(bar, kScrollBarSetRange, 0, MAKELPARAM(0, 108));
    const POINT up = At(bar, 8, 8);
    headless::InjectMousePress(up.x, up.y);
    headless::PumpMessages();
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].first, SB_LINEUP);
    EXPECT_EQ(GetScrollBarData(bar)->timerId, 1);
    headless::RunFor(250);  // about every 80 ms
    EXPECT_EQ(g_Notices.size(), 4u);
    const POINT away = At(bar, 8, 100);
    headless::InjectMouseMove(away.x, away.y);
    headless::RunFor(100);
    const std::size_t ended = g_Notices.size();
    EXPECT_EQ(GetScrollBarData(bar)->timerId, 0);
    headless::InjectMouseMove(up.x, up.y);
    headless::RunFor(300);
    EXPECT_EQ(g_Notices.size(), ended);  // moving back does not start it again
    headless::InjectMouseRelease(up.x, up.y);
    headless::PumpMessages();

    // The track below the thumb pages down.
    g_Notices.clear();
    const POINT below = At(bar, 8, 120);
    headless::InjectMousePress(below.x, below.y);
    headless::InjectMouseRelease(below.x, below.y);
    headless::PumpMessages();
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].first, SB_PAGEDOWN);
    DestroyWindow(bar);
}

TEST_F(ScrollBarWindow, DraggingTheThumbTracksAndEndsWithItsPosition) {
    HWND bar = MakeBar(nullptr);
    SendMessageA(bar, kScrollBarSetRange, 0, MAKELPARAM(0, 108));
    const POINT thumb = At(bar, 8, 20);
    headless::InjectMousePress(thumb.x, thumb.y);
    const POINT lower = At(bar, 8, 16 + 10 + 40);  // thumb centre 40 below its start
    headless::InjectMouseMove(lower.x, lower.y);
    headless::PumpMessages();
    ASSERT_FALSE(g_Notices.empty());
    EXPECT_EQ(g_Notices.back().first, SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(g_Notices.back().second)), 40);
    EXPECT_EQ(GetScrollBarData(bar)->position, 40);
    // Above the window: the minimum, not a wrapped large value.
    const POINT above = At(bar, 8, -30);
    headless::InjectMouseMove(above.x, above.y);
    headless::PumpMessages();
    EXPECT_EQ(GetScrollBarData(bar)->position, 0);
    headless::InjectMouseRelease(above.x, above.y);
    headless::PumpMessages();
    EXPECT_EQ(g_Notices.back().first, SB_THUMBPOSITION);
    EXPECT_EQ(g_Notices.back().second, 0);
    EXPECT_EQ(GetScrollBarData(bar)->dragging, 0);
    // With an empty range a drag answers the minimum.
    SendMessageA(bar, kScrollBarSetRange, 0, MAKELPARAM(5, 5));
    headless::InjectMousePress(thumb.x, thumb.y);
    headless::InjectMouseMove(lower.x, lower.y);
    headless::InjectMouseRelease(lower.x, lower.y);
    headless::PumpMessages();
    EXPECT_EQ(GetScrollBarData(bar)->position, 5);
    DestroyWindow(bar);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
