// The program's own service installation (the one pw32 runs before the
// title starts) leaves no service unregistered, and a missing one is named.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/QMCPageWindowService.h"
#include "app/QMCPaletteService.h"
#include "core/QMCService.h"
#include "script/QMCFactories.h"
#include "platform/gdi.h"
#include "tests/support/HeadlessFixture.h"
#include "title/services.h"

namespace {

TEST(ProgramServices, TheProgramsInstallationRegistersEveryService) {
    InstallProgramServices();
    // Nothing is left out of the check: services awaiting their subsystem
    // are registered too.
    EXPECT_EQ(MissingProgramServices(), std::vector<std::string>{});
}

// A page data file that names a keyword without a class is refused whole,
// so the program registers a class for every keyword of the format.
TEST(ProgramServices, EveryKeywordOfThePageDataHasAClass) {
    InstallProgramServices();
    EXPECT_EQ(UnregisteredKeywords(), std::vector<std::string>{});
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

class ProgramPalettes : public pwtest::HeadlessTest {};

// The remap tables that BLEND and the main frame's palette index table use
// are the graphics layer's, not an identity stand-in.
TEST_F(ProgramPalettes, RemapTablesComeFromTheGraphicsLayer) {
    InstallProgramServices();
    std::vector<std::uint8_t> block(sizeof(plat::LOGPALETTE) + 256 * sizeof(plat::PALETTEENTRY));
    auto* lp = reinterpret_cast<plat::LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0};
    lp->palPalEntry[255] = {255, 255, 255, 0};
    plat::HPALETTE palette = plat::CreatePalette(lp);
    std::vector<std::uint16_t> table(256);
    ASSERT_EQ(PaletteService().BuildRemapTable(palette, 6, 0, 0, table.data()), 1);
    int moved = 0;
    for (int i = 0; i < 256; ++i) moved += table[static_cast<std::size_t>(i)] != i ? 1 : 0;
    EXPECT_GT(moved, 0);  // colours became greys
    EXPECT_EQ(table[255], 255);  // white stays
    plat::DeleteObject(palette);
}

}  // namespace
