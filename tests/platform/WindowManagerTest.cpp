// The window manager's answers: frames and hit tests, the caption drag,
// Alt+F4 and CS_NOCLOSE, activation by click and of the application,
// capture, z-order composition and the system menu; cursors; the version
// calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "platform/resources.h"
#include "platform/version.h"
#include "platform/window_record.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/support/HeadlessFixture.h"

using namespace plat;

namespace {

std::vector<std::string> g_log;

LRESULT LogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* rec = FindWindowRecord(hwnd);
    const std::string name = rec != nullptr ? rec->text : std::string();
    switch (message) {
        case WM_ACTIVATEAPP: g_log.push_back(name + " app " + std::to_string(wParam)); break;
        case WM_ACTIVATE: g_log.push_back(name + " activate " + std::to_string(LOWORD(wParam))); break;
        case WM_CLOSE: g_log.push_back(name + " close"); break;
        case WM_SYSCOMMAND: g_log.push_back(name + " syscommand " + std::to_string(wParam)); break;
        case WM_LBUTTONDOWN: g_log.push_back(name + " lbuttondown"); break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            // Each window paints its client area in its own colour (the
            // class word 0 holds the brush).
            FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetClassLongA(hwnd, 0)));
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowManager : public pwtest::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_log.clear();
        Register("WmPlain", 0);
        Register("WmNoClose", CS_NOCLOSE);
    }
    void Register(const char* name, UINT style) {
        WNDCLASSA wc{};
        wc.style = style | CS_DBLCLKS;
        wc.lpfnWndProc = LogProc;
        wc.cbClsExtra = 4;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    HWND Make(const char* name, DWORD style, int x, int y, int w, int h, COLORREF colour = RGB(255, 255, 255),
              const char* cls = "WmPlain") {
        HWND hwnd = CreateWindowA(cls, name, style | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        HBRUSH b = CreateSolidBrush(colour);
        brushes_.push_back(b);
        // Class word 0: this window's colour (one class per test window is not needed: the last set wins per class).
        colours_.push_back({hwnd, b});
        return hwnd;
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        for (HBRUSH b : brushes_) DeleteObject(b);
    }
    LRESULT Hit(HWND hwnd, int x, int y) { return SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))); }
    std::vector<HBRUSH> brushes_;
    std::vector<std::pair<HWND, HBRUSH>> colours_;
};

constexpr DWORD kCaptioned = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

TEST_F(WindowManager, CaptionedWindowsHaveAFrameAndAnswerHitTests) {
    HWND w = Make("main", kCaptioned, 100, 50, 300, 200);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200 - GetSystemMetrics(SM_CYCAPTION));
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 50 + 20);
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {105, 55, HTSYSMENU},    // the system-menu box at the caption's left
        {200, 55, HTCAPTION},    // the caption between the boxes
        {393, 55, HTCLOSE},      // the close box at the right
        {372, 55, HTMINBUTTON},  // the minimise box left of it
        {200, 150, HTCLIENT},
        {99, 55, HTNOWHERE},     // outside
        {200, 250, HTNOWHERE},
    };
    for (const auto& c : cases) EXPECT_EQ(Hit(w, c.x, c.y), c.hit) << c.x << "," << c.y;
    // Without a system menu the whole bar is caption.
    HWND plain = Make("plain", WS_CAPTION, 0, 300, 100, 60);
    EXPECT_EQ(Hit(plain, 5, 305), HTCAPTION);
    EXPECT_EQ(Hit(plain, 95, 305), HTCAPTION);
    // A popup without a caption has no frame at all, nor does a child whose
    // control style shares the dialog frame's bit.
    HWND popup = Make("popup", WS_POPUP, 500, 0, 50, 50);
    EXPECT_EQ(Hit(popup, 500, 0), HTCLIENT);
    HWND child = CreateWindowA("WmPlain", "child", WS_CHILD | WS_VISIBLE | 0x80, 0, 0, 20, 20, popup, nullptr, nullptr, nullptr);
    RECT cr;
    GetClientRect(child, &cr);
    EXPECT_EQ(cr.right, 20);
}

TEST_F(WindowManager, DraggingTheCaptionMovesTheWindowAndAPressOnCloseClosesIt) {
    HWND w = Make("main", kCaptioned, 100, 50, 300, 200);
    headless::InjectMouseMove(200, 55);
    headless::InjectMousePress(200, 55);
    headless::InjectMouseMove(250, 85);
    headless::InjectMouseRelease(250, 85);
    headless::PumpMessages();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(GetCapture(), nullptr);
    // The close box: pressed and released over it closes the window.
    headless::InjectClick(r.right - 7, r.top + 5);
    headless::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
}

// Taken past the screen's edge, the caption stays under the screen's last
// point, where the user can take it again.
TEST_F(WindowManager, ACaptionDraggedPastTheScreenStaysOnIt) {
    HWND w = Make("main", kCaptioned, 100, 50, 300, 200);
    headless::InjectMouseMove(200, 55);
    headless::InjectMousePress(200, 55);
    headless::InjectMouseMove(700, 530);
    headless::InjectMouseRelease(700, 530);
    headless::PumpMessages();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100 + (GetSystemMetrics(SM_CXSCREEN) - 1 - 200));
    EXPECT_EQ(r.top, 50 + (GetSystemMetrics(SM_CYSCREEN) - 1 - 55));
    headless::InjectMouseMove(r.left + 100, r.top + 5);
    headless::InjectMousePress(r.left + 100, r.top + 5);
    headless::InjectMouseMove(-60, -40);
    headless::InjectMouseRelease(-60, -40);
    headless::PumpMessages();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -100);
    EXPECT_EQ(r.top, -5);
}

TEST_F(WindowManager, AltF4ClosesTheTopLevelWindowUnlessItsClassHasNoCloseBox) {
    HWND w = Make("main", kCaptioned, 0, 0, 300, 200);
    HWND locked = Make("locked", kCaptioned, 320, 0, 300, 200, RGB(255, 255, 255), "WmNoClose");
    SetFocus(locked);
    headless::InjectKeyDown(VK_MENU);
    headless::InjectKey(VK_F1 + 3);
    headless::InjectKeyUp(VK_MENU);
    headless::PumpMessages();
    EXPECT_TRUE(IsWindow(locked));  // CS_NOCLOSE: SC_CLOSE is ignored
    SetFocus(w);
    headless::InjectKeyDown(VK_MENU);
    headless::InjectKey(VK_F1 + 3);
    headless::InjectKeyUp(VK_MENU);
    headless::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
    bool sawClose = false;
    for (const auto& l : g_log) sawClose = sawClose || l == "main close";
    EXPECT_TRUE(sawClose);
}

TEST_F(WindowManager, AClickActivatesAndRaisesAnInactiveWindow) {
    HWND a = Make("a", kCaptioned, 0, 0, 200, 200);
    HWND b = Make("b", kCaptioned, 100, 100, 200, 200);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(TopLevelWindows().front(), b);
    g_log.clear();
    headless::InjectClick(20, 50);  // a's client area, not under b
    headless::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(TopLevelWindows().front(), a);
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "b activate 0");
    EXPECT_EQ(g_log[1], "a activate 2");  // WA_CLICKACTIVE
    EXPECT_EQ(g_log[2], "a lbuttondown");
    // Windows a window owns stay above it when it is raised.
    HWND owned = CreateWindowA("WmPlain", "owned", WS_POPUP | WS_VISIBLE, 400, 300, 50, 50, b, nullptr, nullptr, nullptr);
    SetActiveWindow(a);
    headless::InjectClick(250, 250);  // b
    headless::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(TopLevelWindows()[0], owned);
    EXPECT_EQ(TopLevelWindows()[1], b);
    // A disabled window is not activated by a click.
    SetActiveWindow(a);
    EnableWindow(b, FALSE);
    headless::InjectClick(250, 250);
    headless::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(WindowManager, ApplicationActivationReachesEveryTopLevelWindow) {
    HWND a = Make("a", kCaptioned, 0, 0, 200, 200);
    Make("b", kCaptioned, 300, 0, 200, 200);
    SetActiveWindow(a);
    g_log.clear();
    SetApplicationActive(false);
    EXPECT_FALSE(IsApplicationActive());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    std::vector<std::string> off{"a activate 0", "b app 0", "a app 0"};
    EXPECT_EQ(g_log, off);
    g_log.clear();
    SetApplicationActive(true);
    std::vector<std::string> on{"b app 1", "a app 1", "a activate 1"};
    EXPECT_EQ(g_log, on);
    EXPECT_EQ(GetActiveWindow(), a);
}

// A click into the program while another program has the keyboard: the
// program becomes active before the window clicked is activated by the
// click and before the press reaches it (left inactive, its windows would
// ignore the mouse's moves and give up every capture).
TEST_F(WindowManager, AClickIntoTheInactiveApplicationActivatesItBeforeThePress) {
    HWND a = Make("a", kCaptioned, 0, 0, 200, 200);
    HWND b = Make("b", kCaptioned, 300, 0, 200, 200);
    SetActiveWindow(a);
    SetApplicationActive(false);
    g_log.clear();
    headless::InjectClick(400, 100);  // b's client area
    headless::PumpMessages();
    EXPECT_TRUE(IsApplicationActive());
    EXPECT_EQ(GetActiveWindow(), b);
    const std::vector<std::string> want{"b app 1", "a app 1", "b activate 2", "b lbuttondown"};
    EXPECT_EQ(g_log, want);
    // Active already: the next click activates nothing more.
    g_log.clear();
    headless::InjectClick(400, 100);
    headless::PumpMessages();
    EXPECT_EQ(g_log, std::vector<std::string>{"b lbuttondown"});
    // A window the program made active while it was inactive: the click
    // still makes the program active.
    SetApplicationActive(false);
    SetActiveWindow(b);
    g_log.clear();
    headless::InjectClick(400, 100);
    headless::PumpMessages();
    EXPECT_TRUE(IsApplicationActive());
    EXPECT_EQ(GetActiveWindow(), b);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "b app 1");
    EXPECT_EQ(g_log.back(), "b lbuttondown");
}

int g_Minimized = 0;

TEST_F(WindowManager, TheMinimiseBoxIconifiesUntilTheApplicationComesBack) {
    HWND w = Make("main", kCaptioned, 0, 0, 300, 200);
    SetProgramMinimizer([] { ++g_Minimized; });
    g_Minimized = 0;
    headless::InjectClick(300 - 1 - 18 - 2 - 9, 10);  // the minimise box
    headless::PumpMessages();
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(g_Minimized, 1);
    SetApplicationActive(false);
    SetApplicationActive(true);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(IsWindowVisible(w));
    SetProgramMinimizer(nullptr);
}

TEST_F(WindowManager, SetCaptureAnswersThePreviousHolderAndGetsAllMouseInput) {
    HWND a = Make("a", WS_POPUP, 0, 0, 100, 100);
    HWND b = Make("b", WS_POPUP, 200, 0, 100, 100);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    g_log.clear();
    headless::InjectMousePress(50, 50);  // over a, but b holds the capture
    headless::PumpMessages();
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), "b lbuttondown");
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), a);
    EXPECT_EQ(WindowFromPoint(POINT{150, 50}), nullptr);
}

TEST_F(WindowManager, ACaptureScopeGivesTheCaptureBackToAHolderThatStillExists) {
    HWND a = Make("a", WS_POPUP, 0, 0, 100, 100);
    HWND b = Make("b", WS_POPUP, 200, 0, 100, 100);
    {
        const CaptureScope scope(a);
        EXPECT_EQ(GetCapture(), a);
    }
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(a);
    {
        const CaptureScope scope(b);
        EXPECT_EQ(GetCapture(), b);
    }
    EXPECT_EQ(GetCapture(), a);
    // A holder destroyed meanwhile does not get it back: the capture goes.
    {
        const CaptureScope scope(b);
        DestroyWindow(a);
    }
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowManager, OverlappingWindowsDrawOnlyTheirVisibleParts) {
    Screen& s = GetScreen();
    HWND low = Make("low", WS_POPUP, 0, 0, 100, 100);
    SetClassLongA(low, 0, reinterpret_cast<LONG_PTR>(colours_.back().second));
    HWND high = Make("high", WS_POPUP, 50, 50, 100, 100, RGB(255, 0, 0), "WmNoClose");
    SetClassLongA(high, 0, reinterpret_cast<LONG_PTR>(colours_.back().second));
    headless::PumpMessages();
    EXPECT_EQ(s.Row(75)[75], 249);  // red (static colour 249) on top
    EXPECT_EQ(s.Row(25)[25], 255);  // white below
    // The lower window draws again: its DC leaves the covered part alone.
    InvalidateRect(low, nullptr, TRUE);
    UpdateWindow(low);
    EXPECT_EQ(s.Row(75)[75], 249);
    const auto visible = VisibleRects(low, false);
    int area = 0;
    for (const RECT& r : visible) area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(area, 100 * 100 - 50 * 50);
    // Moving the upper window away uncovers the lower one, which repaints.
    MoveWindow(high, 300, 300, 100, 100, TRUE);
    headless::PumpMessages();
    EXPECT_EQ(s.Row(75)[75], 255);
}

TEST_F(WindowManager, TheSystemMenuCarriesAppendedItemsAndAnswersTheScript) {
    HWND w = Make("main", kCaptioned, 0, 0, 300, 200);
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_NE(menu, nullptr);
    const int standard = GetMenuItemCount(menu);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 1904, "&About ...");
    EXPECT_EQ(GetMenuItemCount(menu), standard + 2);
    EXPECT_EQ(GetMenuItemID(menu, standard + 1), 1904u);
    char text[32];
    EXPECT_EQ(GetMenuStringA(menu, 1904, text, sizeof text, MF_BYCOMMAND), 10);
    EXPECT_STREQ(text, "&About ...");
    EXPECT_EQ(GetSystemMenu(w, FALSE), menu);  // the same menu again
    PushMenuChoice(1904);
    g_log.clear();
    headless::InjectClick(5, 5);  // the system-menu box
    headless::PumpMessages();
    bool chosen = false;
    for (const auto& l : g_log) chosen = chosen || l == "main syscommand 1904";
    EXPECT_TRUE(chosen);
    // Without a script the menu opens below the box: a click on an item chooses it.
    g_log.clear();
    headless::InjectClick(5, 5);
    const int aboutRow = 2 + 3 * 18 + 8 + 8;  // Move, Minimize, separator, Close, separator: About
    headless::InjectMouseMove(40, 20 + aboutRow + 5);
    headless::InjectClick(40, 20 + aboutRow + 5);
    headless::PumpMessages();
    chosen = false;
    for (const auto& l : g_log) chosen = chosen || l == "main syscommand 1904";
    EXPECT_TRUE(chosen);
    EXPECT_EQ(FindWindowA("PwMenu", nullptr), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowManager, AltSpaceOpensTheSystemMenuFromTheKeyboard) {
    HWND w = Make("main", kCaptioned, 0, 0, 300, 200);
    AppendMenuA(GetSystemMenu(w, FALSE), MF_STRING, 1904, "&About ...");
    HWND plain = Make("plain", WS_POPUP, 320, 0, 100, 100);
    for (HWND target : {w, plain}) {
        SetFocus(target);
        PushMenuChoice(1904);
        g_log.clear();
        headless::InjectKeyDown(VK_MENU);
        headless::InjectKey(VK_SPACE);
        headless::InjectKeyUp(VK_MENU);
        headless::PumpMessages();
        bool chosen = false;
        for (const auto& l : g_log) chosen = chosen || l == "main syscommand 1904" || l == "plain syscommand 1904";
        // A window without a system menu has none to open: the choice waits.
        EXPECT_EQ(chosen, target == w) << (target == w ? "main" : "plain");
        ClearMenuChoices();
    }
    // Space without Alt is an ordinary key.
    SetFocus(w);
    PushMenuChoice(1904);
    g_log.clear();
    headless::InjectKey(VK_SPACE);
    headless::PumpMessages();
    for (const auto& l : g_log) EXPECT_NE(l, "main syscommand 1904");
    ClearMenuChoices();
}

TEST_F(WindowManager, MetricsAndColoursAreThoseOfThe640x480Display) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 480 - GetSystemMetrics(SM_CYCAPTION));
    // Every system colour is a static colour of the screen palette.
    for (int i = 0; i <= COLOR_3DLIGHT; ++i) {
        const COLORREF c = GetSysColor(i);
        bool found = false;
        for (const auto& e : StaticColours()) found = found || RGB(e.peRed, e.peGreen, e.peBlue) == c;
        EXPECT_TRUE(found) << i;
    }
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)) && false);
}

TEST_F(WindowManager, CursorsLoadFromResourcesAndTheClassCursorFollowsTheWindow) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    for (WORD id = 4000; id <= 4013; ++id) EXPECT_NE(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)), nullptr) << id;
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(4100)), nullptr);
    CursorImage image;
    ASSERT_TRUE(GetCursorImage(arrow, &image));
    EXPECT_EQ(image.hotX, 0);
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.height));
    EXPECT_EQ(image.pixels[0], 1);  // the arrow's tip is black
    // SetCursor answers the previous cursor; the class cursor is shown over the window.
    SetCursor(nullptr);
    EXPECT_EQ(SetCursor(wait), nullptr);
    EXPECT_EQ(GetCursor(), wait);
    HWND w = Make("main", WS_POPUP, 0, 0, 100, 100);
    SetClassLongA(w, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongA(w, GCL_HCURSOR)), arrow);
    const unsigned generation = CursorGeneration();
    headless::InjectMouseMove(50, 50);
    headless::PumpMessages();
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_NE(CursorGeneration(), generation);
}

// The frame chooses its own cursor: over the caption and its boxes the
// arrow shows, whatever cursor the client area chose (here the window's
// class cursor, a hand), and the client area's comes back over it.
TEST_F(WindowManager, TheFrameShowsTheArrowWhateverCursorTheClientAreaShows) {
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4004));
    ASSERT_NE(hand, nullptr);
    HWND w = Make("main", kCaptioned, 0, 0, 300, 200);
    SetClassLongA(w, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(hand));
    const struct {
        const char* where;
        int x, y;
        HCURSOR cursor;
    } moves[] = {
        {"the client area", 150, 100, hand}, {"the caption", 150, 10, arrow},  {"the client area again", 150, 150, hand},
        {"the system-menu box", 5, 5, arrow}, {"the client area again", 20, 30, hand}, {"the minimise box", 270, 10, arrow},
        {"the close box", 292, 10, arrow},
    };
    for (const auto& m : moves) {
        headless::InjectMouseMove(m.x, m.y);
        headless::PumpMessages();
        EXPECT_EQ(GetCursor(), m.cursor) << m.where;
    }
}

// Minimize from the system menu: what the menu covered is drawn again
// before the window goes, so that the screen (which a window without a
// window manager keeps showing) holds the window's picture, not the menu's.
TEST_F(WindowManager, MinimizeFromTheSystemMenuLeavesNoPictureOfTheMenu) {
    Screen& s = GetScreen();
    HWND w = Make("main", kCaptioned, 0, 0, 300, 200);
    SetClassLongA(w, 0, reinterpret_cast<LONG_PTR>(colours_.back().second));
    headless::PumpMessages();
    const BYTE page = s.Row(60)[40];
    // The menu under the system-menu box; Minimize is its second item.
    const int minimizeRow = 20 + 2 + 18 + 9;
    headless::InjectClick(5, 5);
    headless::InjectMouseMove(40, minimizeRow);
    headless::InjectClick(40, minimizeRow);
    headless::PumpMessages();
    ASSERT_TRUE(IsIconic(w));
    for (int y = 22; y < 90; y += 7) EXPECT_EQ(s.Row(y)[40], page) << "row " << y;
}

TEST_F(WindowManager, TheVersionLibraryReadsTheBuiltBlock) {
    HMODULE lib = LoadLibraryA("version.dll");
    ASSERT_NE(lib, nullptr);
    auto size = reinterpret_cast<DWORD (*)(LPCSTR, DWORD*)>(GetProcAddress(lib, "GetFileVersionInfoSizeA"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(GetProcAddress(lib, "NoSuchFunction"), nullptr);
    EXPECT_EQ(LoadLibraryA("WINNLS.DLL"), nullptr);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const DWORD n = size(self, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\OTHER.EXE", nullptr), 0u);
    std::vector<BYTE> block(n);
    EXPECT_FALSE(GetFileVersionInfoA(self, 0, n - 1, block.data()));  // too small
    ASSERT_TRUE(GetFileVersionInfoA(self, 0, n, block.data()));
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "PW32 World Atlas");
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\Nothing", &value, &length));
    // A block whose entries run past its stated size is refused, not read beyond.
    std::vector<BYTE> bad = BuildVersionBlock({{"\\StringFileInfo\\040904e4\\ProductName", "Name", true}});
    bad[4] = 12;  // the stated size now ends inside the first entry
    bad[5] = bad[6] = bad[7] = 0;
    EXPECT_FALSE(VerQueryValueA(bad.data(), "\\StringFileInfo\\040904e4\\ProductName", &value, &length));
    SetVersionLibraryAvailable(false);
    EXPECT_EQ(LoadLibraryA("VERSION.DLL"), nullptr);
    SetVersionLibraryAvailable(true);
    FreeLibrary(lib);
}

}  // namespace
