#include "app/QMCTitleApp.h"

#include "app/QMCInterimStartup.h"

namespace {
// Built by the static initialisers; being the first application object it
// becomes the global one.
QMCTitleApp g_TitleApp(0);
}  // namespace

QMCTitleApp& TheTitleApp() { return g_TitleApp; }

QMCTitleApp::~QMCTitleApp() = default;

QMCFlag QMCTitleApp::Init(QMCStartupInfo& startup) { return InterimStartTitle(startup); }

void QMCTitleApp::Exit() { InterimExitTitle(); }

// The main frame's idle handlers are not there yet: no idle work.
QMCFlag QMCTitleApp::OnIdle(std::uint32_t) { return 0; }
