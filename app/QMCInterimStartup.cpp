// INTERIM: the least start-up that shows the program's main window.
#include "app/QMCInterimStartup.h"

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace {

// Holds the main window; the window procedure compares against it so only that window's
// destruction ends the message loop.
plat::HWND g_MainWindow = nullptr;

// Closing destroys the window. Destroying the main window clears the handle and posts a quit with
// code 0. Every other message gets default handling.
plat::LRESULT InterimMainWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_CLOSE:
            plat::DestroyWindow(hwnd);
            return 0;
        case plat::WM_DESTROY:
            if (hwnd == g_MainWindow) {
                g_MainWindow = nullptr;
                plat::PostQuitMessage(0);
            }
            return 0;
        default:
            return plat::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

QMCFlag RegisterTitleWindowClasses(QMCStartupInfo& startup) {
    plat::WNDCLASSA wc;
    // When the class is already registered, the answer is success and nothing is registered again.
    if (plat::GetClassInfoA(startup.m_Instance, kInterimMainClass, &wc) != 0) return 1;
    wc.style = plat::CS_DBLCLKS;
    wc.lpfnWndProc = InterimMainWindowProc;
    wc.cbWndExtra = 4;  // window word 0: the window object
    wc.hInstance = startup.m_Instance;
    wc.lpszClassName = kInterimMainClass;
    return plat::RegisterClassA(&wc) != 0 ? 1 : 0;
}

QMCFlag InterimStartTitle(QMCStartupInfo& startup) {
    if (RegisterTitleWindowClasses(startup) == 0) return 0;
    char title[128] = "pw32";
    // LoadStringA answers 0 when the string is missing; the title is then written back to "pw32".
    if (plat::LoadStringA(startup.m_Instance, 1200, title, sizeof title) == 0) {
        title[0] = 'p', title[1] = 'w', title[2] = '3', title[3] = '2', title[4] = 0;
    }
    // A 640x480 popup window at the top-left corner of the screen, with no parent and no menu.
    g_MainWindow = plat::CreateWindowExA(0, kInterimMainClass, title, plat::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                         startup.m_Instance, nullptr);
    if (g_MainWindow == nullptr) return 0;
    plat::ShowWindow(g_MainWindow, plat::SW_SHOWNORMAL);
    plat::UpdateWindow(g_MainWindow);
    return 1;
}

void InterimExitTitle() {
    const plat::HWND main = g_MainWindow;
    g_MainWindow = nullptr;  // already on its way out: no second WM_QUIT
    // IsWindow skips a handle whose window has already been destroyed.
    if (main != nullptr && plat::IsWindow(main)) plat::DestroyWindow(main);
}

plat::HWND InterimMainWindow() { return g_MainWindow; }
