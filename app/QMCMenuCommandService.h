// The commands of the main window's menus that the layers above the
// framework carry out: printing, the printer set-up and copying the page to
// the clipboard. The layer that prints implements it; the program registers
// it (core/QMCService.h).
//
// Optional: until printing and copying are built the program registers the
// "not available" commands (GetNoMenuCommands), which do nothing.
#pragma once

#include <cstdint>

#include "core/QMCService.h"

class QMCMenuCommandService {
public:
    static constexpr const char* kServiceName = "menu commands";
    virtual ~QMCMenuCommandService() = default;

    // Carries out the command (ids of app/QMCMainWindowProc.h): kCmdPrint,
    // kCmdPrinterSetup or kSysCmdPrinterSetup (the system menu's item; both
    // open the printer set-up), kCmdCopyToClipboard.
    virtual void Run(std::int32_t id) = 0;
};

inline QMCMenuCommandService& MenuCommands() { return QMCService<QMCMenuCommandService>::Get(); }

// The menu commands while nothing carries them out.
QMCMenuCommandService& GetNoMenuCommands();
