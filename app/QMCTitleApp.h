// The title's application object: start-up and shut-down of the title and
// the main frame's idle pass.
#pragma once

#include "app/QMCApp.h"

class QMCTitleApp : public QMCApp {
public:
    explicit QMCTitleApp(std::int32_t level) : QMCApp(level) {}
    ~QMCTitleApp() override;

    QMCFlag Init(QMCStartupInfo& startup) override;
    void Exit() override;
    QMCFlag OnIdle(std::uint32_t idleCount) override;
};

// The program's one application object, made before WinMain runs.
QMCTitleApp& TheTitleApp();
