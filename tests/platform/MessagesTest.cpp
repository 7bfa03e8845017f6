// The message queue: retrieval order, filters, removal, WM_QUIT, sending,
// translation of keys into characters.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/timers.h"
#include "platform/windows.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

// Ids of every message RecordingProc receives, in order.
std::vector<UINT> g_seen;

// Records every message; WM_PAINT validates the whole window, otherwise the still-invalid window
// would produce WM_PAINT again.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_PAINT) {
        ValidateRect(hwnd, nullptr);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class MessagesTest : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_seen.clear();
        WNDCLASSA wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "MsgTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        main_ = CreateWindowExA(0, "MsgTest", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
        // The child gets id 7 through the menu argument.
        child_ = CreateWindowExA(0, "MsgTest", "child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, main_,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(child_, nullptr);
        // Not visible and without parent; it never receives a posted message, so filtering on it
        // finds nothing but WM_QUIT.
        other_ = CreateWindowExA(0, "MsgTest", "other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        // Let creation's painting pass.
        headless::PumpMessages();
        g_seen.clear();
    }
    HWND main_ = nullptr;
    HWND child_ = nullptr;
    HWND other_ = nullptr;
};

// Everything that can wait at once comes out as: posted (in order), quit,
// input, paint, timer.
TEST_F(MessagesTest, RetrievalOrderPostedQuitInputPaintTimer) {
    SetTimer(main_, 1, 100, nullptr);
    // Advancing the clock by the full 100 ms makes the timer due.
    headless::AdvanceClock(100);
    const RECT clear{200, 200, 300, 300};  // away from the child
    InvalidateRect(main_, &clear, FALSE);
    headless::InjectKeyDown('A');
    PostMessageA(main_, WM_USER + 1, 1, 0);
    PostQuitMessage(5);
    // Posted after the quit, yet still returned before WM_QUIT: all posted messages come first, in
    // posting order.
    PostMessageA(main_, WM_USER + 2, 2, 0);

    std::vector<UINT> order;
    MSG m;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        order.push_back(m.message);
        // Peeking does not dispatch, so the paint is validated here; otherwise WM_PAINT would keep
        // being returned and the final empty peek would fail.
        if (m.message == WM_PAINT) ValidateRect(m.hwnd, nullptr);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 5u);
        }
    }
    const std::vector<UINT> expected{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_KEYDOWN, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, NoRemoveLeavesTheMessageAndEmptyPeekLeavesTheRecord) {
    PostMessageA(main_, WM_USER, 1, 2);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    // A second PM_NOREMOVE peek sees the same message, proving the first one left it queued.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, main_);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 2);
    // A marker value: an unsuccessful peek must leave the MSG unchanged.
    m.message = 0xBEEF;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, 0xBEEFu);
}

struct FilterCase {
    const char* name;
    // Index into the filters array in the test body.
    int window;  // 0 none, 1 main, 2 child, 3 other, 4 thread messages only
    UINT min;
    UINT max;
    // Also the case name's expectation that PeekMessageA returns false.
    UINT expected;  // 0: nothing
};

TEST_F(MessagesTest, WindowAndRangeFilters) {
    const FilterCase cases[] = {
        {"any", 0, 0, 0, WM_USER + 1},
        {"main takes its children's", 1, 0, 0, WM_USER + 1},
        {"child only", 2, 0, 0, WM_USER + 2},
        {"other has none", 3, 0, 0, 0},
        {"thread only", 4, 0, 0, WM_USER + 3},
        {"range skips the first", 0, WM_USER + 2, WM_USER + 3, WM_USER + 2},
        {"single id", 0, WM_USER + 3, WM_USER + 3, WM_USER + 3},
        {"empty range", 0, WM_USER + 10, WM_USER + 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset and reruns SetUp, so the queue holds exactly main's, the
        // child's and a window-less message, in that order.
        headless::Reset(0);
        SetUp();
        PostMessageA(main_, WM_USER + 1, 0, 0);
        PostMessageA(child_, WM_USER + 2, 0, 0);
        PostMessageA(nullptr, WM_USER + 3, 0, 0);
        // HWND_MESSAGE_ONLY selects only messages posted without a window; ranges are inclusive on
        // both ends, and 0,0 means no range.
        const HWND filters[] = {nullptr, main_, child_, other_, HWND_MESSAGE_ONLY};
        MSG m;
        const BOOL got = PeekMessageA(&m, filters[c.window], c.min, c.max, PM_REMOVE);
        if (c.expected == 0) {
            EXPECT_FALSE(got);
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(m.message, c.expected);
        }
    }
}

TEST_F(MessagesTest, QuitPassesEveryFilterAndEndsGetMessage) {
    PostQuitMessage(9);
    MSG m;
    // WM_QUIT passes even a window that has no messages and a range that excludes it.
    ASSERT_TRUE(PeekMessageA(&m, other_, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // GetMessageA returns 0 for WM_QUIT and removes it, so the next peek is empty.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, SendCallsTheProcedureAtOncePostWaits) {
    // Sending runs the procedure before returning; posting only queues until the pump, which
    // reports one dispatched message.
    EXPECT_EQ(SendMessageA(main_, WM_USER + 5, 0, 0), 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], WM_USER + 5);
    EXPECT_TRUE(PostMessageA(main_, WM_USER + 6, 0, 0));
    EXPECT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(headless::PumpMessages(), 1);
    EXPECT_EQ(g_seen.back(), WM_USER + 6);
    // No window, no message.
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
}

TEST_F(MessagesTest, MessagesOfADestroyedWindowAreDropped) {
    PostMessageA(child_, WM_USER + 7, 0, 0);
    PostMessageA(main_, WM_USER + 8, 0, 0);
    // Destroying the child drops its queued message, so main's comes first.
    DestroyWindow(child_);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 8);
}

TEST_F(MessagesTest, TranslateMakesCharactersFromKeyDowns) {
    SetFocus(main_);
    headless::InjectKey('A');
    headless::InjectKeyDown(VK_SHIFT);
    headless::InjectKey('B');
    headless::InjectKey('1');
    headless::InjectKeyUp(VK_SHIFT);
    headless::InjectKey(VK_RETURN);
    headless::InjectKey(VK_LEFT);  // no character
    std::vector<WPARAM> chars;
    MSG m;
    // Each translated key-down queues a WM_CHAR that a later pass of this loop picks up; the loop
    // ends once the characters are drained too.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_CHAR) chars.push_back(m.wParam);
        TranslateMessage(&m);
    }
    // Unshifted 'A' gives 'a', Shift gives 'B' and '!' from '1', Return gives '\r', Left gives
    // nothing.
    const std::vector<WPARAM> expected{'a', 'B', '!', '\r'};
    EXPECT_EQ(chars, expected);

    // A character carries the time its key went down.
    headless::SetClock(500);
    headless::InjectKey('C');
    headless::AdvanceClock(40);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    TranslateMessage(&m);
    headless::AdvanceClock(40);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('c'));
    // The character keeps the key-down's time 500, though translated at 540 and read at 580.
    EXPECT_EQ(m.time, 500u);
}

TEST_F(MessagesTest, MessageTimeIsTheClockWhenQueued) {
    headless::SetClock(1234);
    PostMessageA(main_, WM_USER, 0, 0);
    headless::AdvanceClock(100);
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    // The message keeps the clock of its posting, while the tick counters report the current 1334.
    EXPECT_EQ(m.time, 1234u);
    EXPECT_EQ(GetMessageTime(), 1234);
    EXPECT_EQ(GetTickCount(), 1334u);
    EXPECT_EQ(timeGetTime(), 1334u);
    EXPECT_TRUE(SetMessageQueue(24));
}

TEST_F(MessagesTest, GetMessageWithNothingToWaitForStalls) {
    // With ExpectStalls, a GetMessageA that could wait forever returns WM_QUIT with code 3 and
    // records the stall text instead of exiting.
    ExpectStalls();
    MSG m;
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_EQ(Stalls().size(), 1u);
    EXPECT_NE(Stalls()[0].find("nothing to wait for"), std::string::npos);
}

TEST(MessagesDeathTest, HeadlessStallEndsTheProcessWithAMessage) {
    headless::Reset(0);
    MSG m;
    // Without the fixture's stall handling, the same stall ends the process with code 3 and
    // "stalled" in its output.
    EXPECT_EXIT(GetMessageA(&m, nullptr, 0, 0), ::testing::ExitedWithCode(3), "stalled");
}

}  // namespace
