// The program's own service installation (the one pw32 runs before the
// title starts) leaves no service unregistered, and a missing one is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QMCPageWindowService.h"
#include "core/QMCService.h"
#include "title/services.h"

namespace {

TEST(ProgramServices, TheProgramsInstallationRegistersEveryService) {
    InstallProgramServices();
    EXPECT_EQ(MissingProgramServices(), std::vector<std::string>{});
}

TEST(ProgramServices, AMissingServiceIsNamed) {
    InstallProgramServices();
    QMCPageWindowService* registered = QMCService<QMCPageWindowService>::Register(nullptr);
    EXPECT_EQ(MissingProgramServices(), std::vector<std::string>{"page windows"});
    QMCService<QMCPageWindowService>::Register(registered);
}

TEST(ProgramServicesDeathTest, UsingAnUnregisteredServiceStopsWithItsName) {
    QMCPageWindowService* registered = QMCService<QMCPageWindowService>::Register(nullptr);
    EXPECT_DEATH(PageWindows(), "\"page windows\" was used but never registered");
    QMCService<QMCPageWindowService>::Register(registered);
}

}  // namespace
