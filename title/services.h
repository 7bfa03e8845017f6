// The program's services: every upward service the layers below ask for
// (core/QMCService.h) is registered here, in one place, before the title
// starts; pw32 refuses to start while one is missing.
#pragma once

#include <string>
#include <vector>

// Registers the implementation of every service the program has.
void InstallProgramServices();

// The names of the services still unregistered; empty when the program may
// start. A service whose subsystem is not built yet counts as registered:
// it is installed with its "not available" implementation.
std::vector<std::string> MissingProgramServices();
