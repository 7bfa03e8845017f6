// The program's services: every upward service the layers below ask for
// (core/QMCService.h) is registered here, in one place, before the title
// starts; pw32 refuses to start while one is missing.
#pragma once

#include <string>
#include <vector>

// Registers the implementation of every service the program has.
void InstallProgramServices();

// The names of the services and hook-table members ("app.initSound") that
// are still unset, leaving out those waiting for their subsystems and those
// that are empty on purpose; empty when the program may start.
std::vector<std::string> MissingProgramServices();

// The hook-table members waiting for subsystems not built yet (one explicit
// list), and those of them that are in fact unset.
const std::vector<std::string>& WaitingServices();
std::vector<std::string> UnsetWaitingServices();
