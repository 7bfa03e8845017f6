#include "app/QMCApp.h"

#include "app/QMCWindowClass.h"
#include "core/QMCErrorReport.h"
#include "dbase/QMCDbfTable.h"
#include "platform/messages.h"

namespace {

constinit QMCApp* g_App = nullptr;
plat::MSG g_Message;
std::uint32_t g_IdleCount = 0;

}  // namespace

QMCApp::QMCApp(std::int32_t level) : m_Level(level) {
    if (g_App == nullptr || m_Level > g_App->m_Level) g_App = this;
}

QMCApp::~QMCApp() = default;

QMCFlag QMCApp::Init(QMCStartupInfo& startup) { return RegisterTitleWindowClasses(startup); }

void QMCApp::Exit() {}

QMCFlag QMCApp::RunPass() { return RunMessagePass(); }

QMCFlag QMCApp::OnIdle(std::uint32_t) { return 0; }

void QMCApp::TranslateMessage(plat::MSG* message) { plat::TranslateMessage(message); }

void QMCApp::DispatchMessage(plat::MSG* message) { plat::DispatchMessageA(message); }

QMCApp* QMCApp::GetApp() { return g_App; }

void QMCApp::SetApp(QMCApp* app) { g_App = app; }

QMCFlag RunMessagePass() {
    plat::MSG& msg = g_Message;
    // Tables appended to since the last pass let other processes at them
    // while this one waits.
    QMCDbfTable::EndAppendRuns();
    // Idle time while nothing waits, until the application wants no more.
    while (!plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_NOREMOVE)) {
        const std::uint32_t count = g_IdleCount;
        const QMCFlag more = QMCApp::GetApp()->OnIdle(count);
        ++g_IdleCount;
        if (more == 0) break;
    }
    // A finished sound buffer does not start the idle sequence over.
    if (msg.message != plat::MM_WOM_DONE) g_IdleCount = 0;
    if (plat::GetMessageA(&msg, nullptr, 0, 0) == 0) return 0;
    // An error answer (-1) is handled like a message.
    QMCApp::GetApp()->TranslateMessage(&msg);
    QMCApp::GetApp()->DispatchMessage(&msg);
    return 1;
}

plat::MSG& GetAppMessageRecord() { return g_Message; }
std::uint32_t GetIdleCount() { return g_IdleCount; }
void SetIdleCount(std::uint32_t count) { g_IdleCount = count; }
// The flag itself lives with the error reporter, which shows nothing until it is set.
QMCFlag GetAppStartedFlag() { return GetStartedFlag(); }
void SetAppStartedFlag(QMCFlag started) { SetStartedFlag(started); }
