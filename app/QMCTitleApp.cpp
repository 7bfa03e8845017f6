#include "app/QMCTitleApp.h"

#include "app/QMCMainFrame.h"
#include "app/QMCTitleStartup.h"

namespace {
// Built by the static initialisers; being the first application object it
// becomes the global one.
QMCTitleApp g_TitleApp(0);
}  // namespace

QMCTitleApp& TheTitleApp() { return g_TitleApp; }

QMCTitleApp::~QMCTitleApp() = default;

QMCFlag QMCTitleApp::Init(QMCStartupInfo& startup) { return StartTitleApp(startup); }

void QMCTitleApp::Exit() { ExitTitle(); }

// The main frame's idle handlers, while there is a frame.
QMCFlag QMCTitleApp::OnIdle(std::uint32_t idleCount) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) return 0;
    return frame->OnIdle(static_cast<std::int32_t>(idleCount));
}
