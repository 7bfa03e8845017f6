// The SDL backend on SDL's dummy video driver: it starts, keeps real time,
// runs a message loop with a timer and saves the shots signals ask for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/signal_shots.h"
#include "platform/timers.h"
#include "platform/waveout.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "tests/support/Concat.h"
#include "tests/support/PrintTools.h"

using namespace plat;

namespace {

int g_ticks = 0;
LRESULT QuitOnThirdTick(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && ++g_ticks == 3) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(11);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Starts the SDL backend on the dummy video driver (and the named sound
// driver, when one is given) at scale 1; false, with the reason, when it
// cannot start.
bool StartOnDummyVideo(const char* audioDriver, std::string* why) {
    headless::Reset(0);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (audioDriver != nullptr) ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
    RegisterSdlBackend();
    BackendOptions options;
    options.scale = 1;
    return StartBackend(options, why) == BackendKind::Sdl;
}

TEST(SdlBackend, RunsALoopOnRealTime) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    EXPECT_EQ(CurrentBackend(), BackendKind::Sdl);
    WNDCLASSA wc;
    wc.lpfnWndProc = QuitOnThirdTick;
    wc.lpszClassName = "SdlLoop";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "SdlLoop", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    GetScreen().Row(10)[10] = 250;
    GetScreen().Touch();
    g_ticks = 0;
    SetTimer(w, 1, 20, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) != 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(g_ticks, 3);
    StopBackend();
    EXPECT_EQ(CurrentBackend(), BackendKind::Headless);
    headless::Reset(0);
}

LRESULT AskAShotThenQuit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && ++g_ticks == 1) std::raise(SIGUSR1);
    if (message == WM_TIMER && g_ticks == 3) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A shot asked for by a signal is saved while the loop waits for its next tick.
TEST(SdlBackend, SavesAShotAskedForBySignalWhileItWaits) {
    std::string why;
    if (!StartOnDummyVideo("dummy", &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pw_sdl_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(SaveShotsOnSignal(dir.string(), &why)) << why;
    WNDCLASSA wc;
    wc.lpfnWndProc = AskAShotThenQuit;
    wc.lpszClassName = "SdlShot";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "SdlShot", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    g_ticks = 0;
    SetTimer(w, 1, 30, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) != 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    StopBackend();
    headless::Reset(0);
    EXPECT_TRUE(std::filesystem::exists(dir / "shot-001.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot-001.png.part"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot-002.png"));
    std::filesystem::remove_all(dir);
}

// Without a sound device the device is tried once: one line says sound is
// off, and every sound after that is timed on the clock, unheard, and done.
// The sound library's own lines (the ALSA library's, here for a default
// device that names one it cannot find) stay off standard error: the one
// line stands alone.
TEST(SdlBackend, WithoutASoundDeviceSaysSoOnceAndPlaysSilenceOnTheClock) {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / pwtest::Concat("pw_sdl_asound_", ::getpid(), ".conf");
    std::ofstream(config) << "pcm.!default {\n type plug\n slave.pcm \"nosuchpcm\"\n}\n";
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    std::string why;
    if (!StartOnDummyVideo("alsa", &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 11025;
    f.wBitsPerSample = 8;
    f.nBlockAlign = 1;
    f.nAvgBytesPerSec = 11025;
    testing::internal::CaptureStderr();
    for (int sound = 0; sound < 3; ++sound) {
        HWAVEOUT h = nullptr;
        ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR) << sound;
        std::vector<char> data(1103, static_cast<char>(0x80));  // a tenth of a second
        WAVEHDR hdr{};
        hdr.lpData = data.data();
        hdr.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        const DWORD start = GetTickCount();
        MSG m;
        while ((hdr.dwFlags & WHDR_DONE) == 0 && GetTickCount() - start < 5000) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageA(&m);
            Sleep(5);
        }
        EXPECT_NE(hdr.dwFlags & WHDR_DONE, 0u) << sound;
        EXPECT_GE(GetTickCount() - start, 80u) << sound;
        waveOutUnprepareHeader(h, &hdr, sizeof hdr);
        waveOutClose(h);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    StopBackend();
    headless::Reset(0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("ALSA_CONFIG_PATH");
    std::filesystem::remove(config);
    EXPECT_EQ(err.rfind("pw32: no sound device (", 0), 0u) << err;
    EXPECT_NE(err.find("sound is off"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once, alone\n" << err;
}

// The boxes a test's own box handler was shown (it answers OK at once).
std::vector<std::string> g_BoxTexts;
int RecordBox(LPCSTR text, LPCSTR caption, UINT /*style*/) {
    g_BoxTexts.push_back(std::string(caption != nullptr ? caption : "") + "|" + (text != nullptr ? text : ""));
    return IDOK;
}

// A home folder of the test's own holding a documents folder, where prints
// go when no folder is named; the old home comes back at the end.
class DocumentsHome {
public:
    explicit DocumentsHome(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "Documents");
        old_ = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        ::setenv("HOME", path_.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        SetPrintFolder("");
    }
    ~DocumentsHome() {
        ::setenv("HOME", old_.c_str(), 1);
        std::filesystem::remove_all(path_);
    }
    DocumentsHome(const DocumentsHome&) = delete;
    DocumentsHome& operator=(const DocumentsHome&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string old_;
};

// A one-page job "Atlas page" saved as PDF on A4, ended; its DC (null when
// the job could not be made).
HDC PrintedPage() {
    const DEVMODEA mode = pwtest::A4Mode();
    HDC dc = CreateDCA(kPrintDriverName, kSaveAsPdfName, kPdfOutputName, &mode);
    DOCINFOA doc;
    doc.lpszDocName = "Atlas page";
    const bool printed = dc != nullptr && StartDocA(dc, &doc) > 0 && StartPage(dc) > 0 &&
                         TextOutA(dc, 300, 300, "A page", 6) && EndPage(dc) > 0 && EndDoc(dc) > 0;
    if (printed) return dc;
    if (dc != nullptr) DeleteDC(dc);
    return nullptr;
}

// A page saved as PDF in a window says where the file went on standard
// error and, when no folder was named (the documents folder below the home
// folder), in a box the user sees; a named folder gets no box.
TEST(SdlBackend, APageSavedAsPdfInAWindowSaysWhereItWent) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    const MessageBoxHandler previousBox = GetMessageBoxBackend();
    SetMessageBoxBackend(RecordBox);
    g_BoxTexts.clear();
    const DocumentsHome documents("pw_sdl_pdf_");
    const std::filesystem::path& home = documents.Path();
    testing::internal::CaptureStderr();
    for (const bool named : {false, true}) {
        SetPrintFolder(named ? (home / "named").string() : std::string());
        HDC dc = PrintedPage();
        EXPECT_NE(dc, nullptr);
        if (dc != nullptr) DeleteDC(dc);
    }
    SetPrintFolder("");
    const std::string err = testing::internal::GetCapturedStderr();
    SetMessageBoxBackend(previousBox);
    StopBackend();
    headless::Reset(0);
    const std::filesystem::path pdf = home / "Documents" / "Atlas page.pdf";
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_NE(err.find("pw32: print job \"Atlas page\" saved as " + pdf.string() + "\n"), std::string::npos) << err;
    EXPECT_EQ(g_BoxTexts, std::vector<std::string>{"Atlas page|The print was saved as a PDF file:\n" + pdf.string()});
    const std::filesystem::path named = home / "named" / "Atlas page.pdf";
    EXPECT_TRUE(std::filesystem::exists(named));
    EXPECT_NE(err.find("pw32: print job \"Atlas page\" saved as " + named.string() + "\n"), std::string::npos) << err;
}

// Looks at the window's events a few times (the backend looks a few ms apart).
void PumpAWhile() {
    MSG m;
    for (int i = 0; i < 5; ++i) {
        Sleep(6);
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageA(&m);
    }
}

// A window that paints its client area with its class's background brush.
LRESULT PaintBackground(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetClassLongA(hwnd, GCL_HBRBACKGROUND)));
    EndPaint(hwnd, &ps);
    return 0;
}

// What the screen showed where the progress window stood when each box came.
std::vector<BYTE> g_ScreenAtBox;
int RecordBoxAndScreen(LPCSTR text, LPCSTR caption, UINT style) {
    g_ScreenAtBox.push_back(GetScreen().Row(240)[320]);
    return RecordBox(text, caption, style);
}

// The box that says where a print went comes once the job's DC is deleted,
// not at EndDoc: the caller's progress window, closed after EndDoc, is gone
// by then, and the window it covered has drawn itself again under the box.
TEST(SdlBackend, TheSavedPrintsBoxComesOnceTheProgressWindowIsGone) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    const MessageBoxHandler previousBox = GetMessageBoxBackend();
    SetMessageBoxBackend(RecordBoxAndScreen);
    g_BoxTexts.clear();
    g_ScreenAtBox.clear();
    const DocumentsHome documents("pw_sdl_progress_");
    testing::internal::CaptureStderr();
    // A white page, the progress window red over it.
    WNDCLASSA page;
    page.lpfnWndProc = PaintBackground;
    page.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    page.lpszClassName = "SdlWhitePage";
    ASSERT_NE(RegisterClassA(&page), 0);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    WNDCLASSA progress = page;
    progress.hbrBackground = red;
    progress.lpszClassName = "SdlRedProgress";
    ASSERT_NE(RegisterClassA(&progress), 0);
    ASSERT_NE(CreateWindowExA(0, "SdlWhitePage", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    HWND box = CreateWindowExA(0, "SdlRedProgress", "", WS_POPUP | WS_VISIBLE, 220, 200, 200, 80, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    PumpAWhile();
    const BYTE white = GetScreen().Row(20)[20];
    ASSERT_NE(GetScreen().Row(240)[320], white);  // the progress window's red

    HDC dc = PrintedPage();
    EXPECT_NE(dc, nullptr);
    EXPECT_TRUE(g_BoxTexts.empty()) << "a box while the progress window is up";
    DestroyWindow(box);
    if (dc != nullptr) DeleteDC(dc);
    DeleteObject(red);  // no window of its class is left
    testing::internal::GetCapturedStderr();
    SetMessageBoxBackend(previousBox);
    StopBackend();
    headless::Reset(0);
    EXPECT_EQ(g_BoxTexts.size(), 1u);
    EXPECT_EQ(g_ScreenAtBox, std::vector<BYTE>{white}) << "the box came over the progress window's picture";
}

// The program's own message box takes the focus while it is up; that does
// not deactivate the program. Another window taking the focus does.
TEST(SdlBackend, TheProgramsOwnMessageBoxLeavesItActive) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    // No display: the box itself cannot show, and answers at once.
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    SetMessageBoxBackend(nullptr);
    ASSERT_TRUE(IsApplicationActive());
    PushSdlFocusChange(false);
    MessageBoxA(nullptr, "Carry on?", "Box", MB_OK);
    PumpAWhile();
    EXPECT_TRUE(IsApplicationActive());

    PushSdlFocusChange(false);
    PumpAWhile();
    EXPECT_FALSE(IsApplicationActive());
    PushSdlFocusChange(true);
    PumpAWhile();
    EXPECT_TRUE(IsApplicationActive());
    if (!savedDisplay.empty()) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    StopBackend();
    headless::Reset(0);
}

// The presses, keys and closes a window was sent, and their messages' times.
std::vector<UINT> g_heard;
std::vector<LONG> g_heardAt;
LRESULT HearInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN || message == WM_CLOSE) {
        g_heard.push_back(message);
        g_heardAt.push_back(GetMessageTime());
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Minimize from the system menu with no window manager to iconify the real
// window (the dummy driver has none either): the program's window is not
// left hidden with every click, key and close going nowhere; the next one
// brings it back and reaches it.
TEST(SdlBackend, WithoutAWindowManagerAMinimizedWindowComesBackAtTheNextInput) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    WNDCLASSA wc;
    wc.lpfnWndProc = HearInput;
    wc.lpszClassName = "SdlMinimize";
    ASSERT_NE(RegisterClassA(&wc), 0);
    struct Case {
        const char* name;
        SdlTestInput input;
        UINT heard;
    };
    const std::vector<Case> cases = {
        {"a click", SdlTestInput::Click, WM_LBUTTONDOWN},
        {"a key", SdlTestInput::Key, WM_KEYDOWN},
        {"the close box", SdlTestInput::Close, WM_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = CreateWindowExA(0, "SdlMinimize", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        SetFocus(w);
        PumpAWhile();
        SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        PumpAWhile();
        EXPECT_TRUE(IsIconic(w));
        EXPECT_FALSE(IsWindowVisible(w));
        g_heard.clear();
        PushSdlInput(c.input, 320, 240);
        PumpAWhile();
        EXPECT_FALSE(IsIconic(w));
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_EQ(g_heard, std::vector<UINT>{c.heard});
        DestroyWindow(w);
        PumpAWhile();
    }
    StopBackend();
    headless::Reset(0);
}

// A window of a class of its own that hears input, with the focus and
// nothing heard yet; null when it cannot be made.
HWND OpenHearingWindow(const char* className, UINT classStyle) {
    WNDCLASSA wc;
    wc.style = classStyle;
    wc.lpfnWndProc = HearInput;
    wc.lpszClassName = className;
    if (RegisterClassA(&wc) == 0) return nullptr;
    HWND w = CreateWindowExA(0, className, "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                             nullptr);
    if (w == nullptr) return nullptr;
    SetFocus(w);
    PumpAWhile();
    g_heard.clear();
    g_heardAt.clear();
    return w;
}

// Four quick clicks, as the window system counts them (1 to 4), make two
// pairs for a window that takes double clicks: press, double click, press,
// double click. The fourth is no third press for the page under it.
TEST(SdlBackend, FourQuickClicksAreTwoDoubleClicks) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    HWND w = OpenHearingWindow("SdlPresses", CS_DBLCLKS);
    ASSERT_NE(w, nullptr);
    for (int clicks = 1; clicks <= 5; ++clicks) PushSdlInput(SdlTestInput::Click, 136, 440, clicks);
    PumpAWhile();
    EXPECT_EQ(g_heard, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK,
                                            WM_LBUTTONDOWN}));
    DestroyWindow(w);
    PumpAWhile();
    StopBackend();
    headless::Reset(0);
}

// A click SDL held while the program was busy (not looking at its queue)
// keeps the time SDL gave it, not the time the program took it; a key too.
TEST(SdlBackend, InputHeldWhileTheProgramWasBusyKeepsItsTime) {
    std::string why;
    if (!StartOnDummyVideo(nullptr, &why)) GTEST_SKIP() << "SDL dummy driver unavailable: " << why;
    HWND w = OpenHearingWindow("SdlInputTimes", 0);
    ASSERT_NE(w, nullptr);
    const DWORD before = GetTickCount();
    PushSdlInput(SdlTestInput::Click, 320, 240);
    PushSdlInput(SdlTestInput::Key);
    const DWORD after = GetTickCount();
    Sleep(300);
    PumpAWhile();
    ASSERT_EQ(g_heard, (std::vector<UINT>{WM_LBUTTONDOWN, WM_KEYDOWN}));
    // (SDL's clock and this one count whole milliseconds from different
    // moments, read one after the other: they may round a few apart. The
    // program looked 300 ms later.)
    for (const LONG at : g_heardAt) {
        EXPECT_GE(static_cast<std::int32_t>(static_cast<DWORD>(at) - before), -5) << "made after " << before;
        EXPECT_LE(static_cast<std::int32_t>(static_cast<DWORD>(at) - after), 5) << "made before " << after;
    }
    DestroyWindow(w);
    PumpAWhile();
    StopBackend();
    headless::Reset(0);
}

}  // namespace
