#include "app/QMCTitleStartup.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "app/QMCDataPath.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCMediaService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCVersionReader.h"
#include "app/QMCWinMain.h"
#include "app/QMCWindowClass.h"
#include "core/QMCCoreServices.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCLanguage.h"
#include "core/QMCLibrary.h"
#include "core/QMCMemoryGuard.h"
#include "core/QMCObList.h"
#include "core/QMCProfileSettings.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/signal_quit.h"
#include "platform/windows.h"
#include "platform/wm.h"

namespace {

// The cursor that was current before start-up showed the wait cursor.
plat::HCURSOR g_SavedCursor = nullptr;

QMCLibrary* FrameLibrary() { return QMCMainFrame::Get() ? QMCMainFrame::Get()->GetLibrary() : nullptr; }

// Adds the printer set-up and about items to the main window's system menu.
void ExtendSystemMenu(plat::HWND main) {
    const plat::HMENU menu = plat::GetSystemMenu(main, plat::FALSE);
    if (menu == nullptr) return;
    const plat::HINSTANCE instance = plat::GetModuleHandleA(nullptr);
    char text[64];
    plat::AppendMenuA(menu, plat::MF_SEPARATOR, 0, nullptr);
    if (plat::LoadStringA(instance, 3017, text, sizeof text) == 0) text[0] = 0;
    plat::AppendMenuA(menu, plat::MF_STRING, kSysCmdPrinterSetup, text);
    plat::AppendMenuA(menu, plat::MF_SEPARATOR, 0, nullptr);
    if (plat::LoadStringA(instance, 3012, text, sizeof text) == 0) text[0] = 0;
    plat::AppendMenuA(menu, plat::MF_STRING, kSysCmdAbout, text);
}

}  // namespace

QMCMainFrameService& GetAppMainFrame() {
    class AppMainFrame final : public QMCMainFrameService {
    public:
        plat::HWND MainWindow() override { return QMCMainFrame::GetMainWindow(); }
        plat::HPALETTE Palette() override { return QMCMainFrame::GetPalette(); }
        bool MainClientRect(plat::RECT& rect) override { return GetFirstPageClientRect(&rect); }
        void ClearBusy() override { QMCMainFrame::ClearBusyOfCurrent(); }
        void StopAllMedia(QMCFlag rewind) override { ScriptEngine().StopAllMedia(rewind); }
        void Quit() override {
            if (const plat::HWND main = QMCMainFrame::GetMainWindow()) plat::SendMessageA(main, plat::WM_CLOSE, 0, 0);
            // Fault mended: a run ended here (Abort in a box) left without
            // writing what the user did since their last save.
            if (QMCMainFrame* frame = QMCMainFrame::Get(); frame != nullptr && frame->GetAppState() != nullptr)
                TitleState().EndRun(*frame->GetAppState());
            // Quitting before the title ran (Abort on a start-up message) is
            // a failed run; one ended by a signal ends with the shell's code for it.
            const int signal = plat::QuitSignal();
            std::exit(signal != 0 ? 128 + signal : WinMainStartedTitle() ? 0 : 1);
        }
    };
    static AppMainFrame frame;
    return frame;
}

QMCFlag StartTitleApp(QMCStartupInfo& startup) {
    if (ShowStartupCursor() == 0) return 0;
    if (InitTitle(startup) == 0) return 0;
    if (RegisterTitleWindowClasses(startup) == 0) return 0;
    if (InitTitleSound() == 0) return 0;
    if (StartTitle() == 0) return 0;
    return 1;
}

QMCFlag ShowStartupCursor() {
    g_SavedCursor = plat::SetCursor(plat::LoadCursorA(nullptr, plat::IDC_WAIT));
    return 1;
}

std::int32_t ReadStartIndex(char* commandLine) {
    std::int32_t index = 0;
    if (commandLine != nullptr) {
        for (char* p = commandLine; *p != 0; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        const char* at = std::strstr(commandLine, "/start=");
        if (at != nullptr) {
            const char* p = at + 7;
            while (*p == ' ' || *p == '\n' || *p == '\t') ++p;
            // The number ends at a blank, line feed, tab, '/', '\' or the end.
            char number[32] = {};
            std::size_t n = 0;
            while (p[n] != 0 && p[n] != ' ' && p[n] != '\n' && p[n] != '\t' && p[n] != '/' && p[n] != '\\' &&
                   n + 1 < sizeof number) {
                number[n] = p[n];
                ++n;
            }
            // Converted like atol (sign, digits, 0 without digits), held to
            // 32 bits so that an overlong number cannot overflow.
            long value = std::strtol(number, nullptr, 10);
            if (value > INT32_MAX) value = INT32_MAX;
            if (value < INT32_MIN) value = INT32_MIN;
            index = static_cast<std::int32_t>(value);
        }
    }
    return index == 0 ? 1 : index;
}

QMCFlag InitTitle(QMCStartupInfo& startup) {
    // 1. The module instance all resource loading uses.
    QMCMainFrame::SetInstance(startup.m_Instance);
    QMCLibrary::SetResourceFileAccessor(FrameLibrary);
    // 2-4. Settings, the version block, the language.
    ReadProfileSettings();
    { const QMCVersionReader version; }
    QMCLanguageSetup language;
    // 5. Script type ids.
    ScriptEngine().AssignTypeIds();
    // 6. Memory.
    CheckFreeMemory();
    InstallMemoryGuard();
    // 7. The data: anywhere in network mode, else on the title's CD.
    QMCFlag found = 0;
    if (GetNetWorkSetting() != 0) {
        found = CheckDataPath();
    } else {
        const plat::UINT previous = plat::SetErrorMode(plat::SEM_FAILCRITICALERRORS);
        found = CheckCdData();
        plat::SetErrorMode(previous);
    }
    if (found == 0) return 0;
    // 8. File handles: room for 50 (the answer does not matter).
    (void)plat::SetHandleCount(50);
    // 9. The main frame.
    auto* frame = new (std::nothrow) QMCTitleFrame();
    if (frame == nullptr) return 0;
    QMCMainFrame::Set(frame);
    frame->m_PageDataMode = 1;
    // 10-11. The start page from the command line.
    frame->m_StartIndex = ReadStartIndex(startup.m_CommandLine);
    return 1;
}

QMCFlag InitTitleSound() {
    return Media().InitSound() != 0 ? 1 : 0;
}

plat::HWND CreateTitleMainWindow(const char* title, std::int32_t width, std::int32_t height) {
    return CreateMainWindow(title, width, height);
}

QMCFlag StartTitle() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) return 0;
    // 1. The per-user title state.
    if (std::unique_ptr<QMCObject> state = TitleState().CreateState()) frame->SetAppState(state.release());
    // 2. The frame's own start-up; a failure takes the frame away at once.
    if (frame->Startup() == 0) {
        QMCMainFrame::DestroySplashWindow();
        delete frame;
        QMCMainFrame::Set(nullptr);
        return 0;
    }
    // 3. Show the main window.
    plat::HWND main = QMCMainFrame::GetMainWindow();
    plat::SendMessageA(main, plat::WM_QUERYNEWPALETTE, 0, 0);
    plat::ShowWindow(main, plat::SW_SHOWNORMAL);
    plat::UpdateWindow(main);
    // 4-5.
    CheckDisplayColours();
    QMCMainFrame::DestroySplashWindow();
    // 6. The system menu's printer set-up and about items.
    ExtendSystemMenu(main);
    // 7. The cursor from before start-up.
    plat::SetCursor(g_SavedCursor);
    return 1;
}

bool DisplayWarnsColours(int numColours, int planes, int bitsPerPixel) {
    if (numColours >= 20) return false;
    // Computed wide: 32 bits per pixel must not shift a 32-bit one by 32.
    const long long bits = static_cast<long long>(planes) * bitsPerPixel;
    if (bits <= 1) return false;
    if (bits >= 8) return false;
    const long long colours = 1LL << bits;
    return colours > 2 && colours < 256;
}

QMCFlag CheckDisplayColours() {
    plat::HWND main = QMCMainFrame::GetMainWindow();
    plat::HDC dc = plat::GetDC(main);
    if (dc != nullptr) {
        if (DisplayWarnsColours(plat::GetDeviceCaps(dc, plat::NUMCOLORS), plat::GetDeviceCaps(dc, plat::PLANES),
                                plat::GetDeviceCaps(dc, plat::BITSPIXEL))) {
            ErrorBoxAbortRetryIgnore(kMsgFewColours);
        }
        plat::ReleaseDC(main, dc);
    }
    return 1;
}

void ExitTitle() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) return;
    frame->ClearDeferredActions(0);
    // Fault mended: the user was saved only as the frame went, after the
    // page data and its script variables, so what the user did since their
    // last save that lives there (a movie seen, the journeys made) was lost
    // at every close.
    if (frame->GetAppState() != nullptr) TitleState().EndRun(*frame->GetAppState());
    plat::HWND main = QMCMainFrame::GetMainWindow();
    delete frame;
    QMCMainFrame::Set(nullptr);
    // A main window still open (start-up ended early) goes with the frame.
    if (main != nullptr && plat::IsWindow(main)) {
        QMCMainFrame::SetMainWindow(nullptr);
        plat::DestroyWindow(main);
    }
    QMCMainFrame::SetMainWindow(nullptr);
    CleanupTitle();
}

void CleanupTitle() {
    ClearMessageList();
    RemoveMemoryGuard();
    // The program's media go in one order, here rather than in static
    // destructors: the actions the media service keeps, then the players
    // they point at.
    Media().ReleaseHeldActions();
    ScriptEngine().FreeTypeTables();
    ScriptEngine().DestroyMediaPlayers();
}
