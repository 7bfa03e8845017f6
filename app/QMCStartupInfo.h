// The start-up record WinMain builds from its arguments and hands to the
// application object's Init.
#pragma once

#include "platform/win_types.h"

struct QMCStartupInfo {
    plat::HINSTANCE m_Instance = nullptr;
    plat::HINSTANCE m_PrevInstance = nullptr;
    // The process's command-line text; start-up may change it in place.
    plat::LPSTR m_CommandLine = nullptr;

    QMCStartupInfo(plat::HINSTANCE instance, plat::HINSTANCE prevInstance, plat::LPSTR commandLine)
        : m_Instance(instance), m_PrevInstance(prevInstance), m_CommandLine(commandLine) {}
};
