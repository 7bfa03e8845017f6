// The drawing code's view of the application state, with defaults that
// hold until the main frame installs its providers.
#include "graphics/QMCGraphicsEnv.h"

#include "core/QMCCoreHooks.h"
#include "core/QMCErrorReport.h"

namespace gfx {

namespace {
Providers g_Providers;
plat::HPALETTE g_DefaultPalette = nullptr;
int g_DefaultTransparent = 255;
int g_LastId = 0;
long g_LastNumber = 0;
}  // namespace

void SetProviders(const Providers& providers) { g_Providers = providers; }

plat::HPALETTE AppPalette() {
    if (g_Providers.appPalette != nullptr) return g_Providers.appPalette();
    if (GetCoreHooks().getPalette != nullptr) {
        if (plat::HPALETTE p = GetCoreHooks().getPalette()) return p;
    }
    return g_DefaultPalette;
}

bool WinGEnabled() { return g_Providers.winGEnabled != nullptr ? g_Providers.winGEnabled() : true; }

int TransparentColour() {
    return g_Providers.transparentColour != nullptr ? g_Providers.transparentColour() : g_DefaultTransparent;
}

void Report(int id, const char* text, long number) {
    g_LastId = id;
    g_LastNumber = number;
    if (g_Providers.report != nullptr) {
        g_Providers.report(id, text, number);
        return;
    }
    if (text != nullptr) {
        OhNoItsAnError(id, text, static_cast<int>(number));
    } else {
        OhNoItsAnError(id, static_cast<int>(number));
    }
}

void SetDefaultAppPalette(plat::HPALETTE palette) { g_DefaultPalette = palette; }
void SetDefaultTransparentColour(int index) { g_DefaultTransparent = index; }
int LastReportedId() { return g_LastId; }
long LastReportedNumber() { return g_LastNumber; }
void ClearLastReported() {
    g_LastId = 0;
    g_LastNumber = 0;
}

}  // namespace gfx
