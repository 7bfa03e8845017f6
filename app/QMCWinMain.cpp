#include "app/QMCWinMain.h"

#include <new>

#include "app/QMCApp.h"
#include "app/QMCStartupInfo.h"
#include "app/QMCTitleApp.h"
#include "core/QMCMemoryGuard.h"
#include "platform/backend.h"
#include "platform/messages.h"

namespace {
bool g_startedTitle = false;
}  // namespace

bool WinMainStartedTitle() { return g_startedTitle; }

int WinMain(plat::HINSTANCE instance, plat::HINSTANCE prevInstance, plat::LPSTR commandLine, int) {
    // The title's application object is made by the static initialisers;
    // naming it here keeps it in the program.
    (void)TheTitleApp();
    plat::SetMessageQueue(24);
    SetAppStartedFlag(1);
    QMCStartupInfo startup(instance, prevInstance, commandLine);
    // A shortage that no caller checks ends the program here (the memory
    // guard's policy), after its message.
    bool outOfMemory = false;
    try {
        g_startedTitle = QMCApp::GetApp()->Init(startup) != 0;
        if (g_startedTitle) {
            while (QMCApp::GetApp()->RunPass() != 0) {
            }
        } else {
            // Some start-up failures show no box of their own (unreadable page
            // data): a run without a window still says that it ended.
            plat::ReportOnStandardError("start-up failed: the title does not run");
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        EndForLackOfMemory();
    }
    // Exit runs even when Init failed: it copes with a partly started program.
    try {
        QMCApp::GetApp()->Exit();
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    return outOfMemory ? kOutOfMemoryExitCode : static_cast<int>(GetAppMessageRecord().wParam);
}
