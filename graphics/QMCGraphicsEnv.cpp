// The drawing code's view of the application state, with defaults that
// hold until the main frame installs its providers.
#include "graphics/QMCGraphicsEnv.h"

#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"

namespace gfx {

namespace {
// SetProviders copies these whole; a null field means the built-in behaviour below answers that
// request.
Providers g_Providers;
TransparentColourSource g_TransparentSource = nullptr;
plat::HPALETTE g_DefaultPalette = nullptr;
int g_DefaultTransparent = 255;
int g_LastId = 0;
long g_LastNumber = 0;
}  // namespace

void SetProviders(const Providers& providers) { g_Providers = providers; }
void SetTransparentColourSource(TransparentColourSource source) { g_TransparentSource = source; }

plat::HPALETTE AppPalette() {
    if (g_Providers.appPalette != nullptr) return g_Providers.appPalette();
    // Without a provider the main frame's palette wins; the default set by SetDefaultAppPalette is
    // used only while the main frame answers null.
    if (plat::HPALETTE p = QMCMainFrame::GetPalette()) return p;
    return g_DefaultPalette;
}

bool WinGEnabled() {
    if (g_Providers.winGEnabled != nullptr) return g_Providers.winGEnabled();
    return QMCMainFrame::IsWinGEnabled() != 0;
}

int TransparentColour() {
    if (g_Providers.transparentColour != nullptr) return g_Providers.transparentColour();
    if (g_TransparentSource != nullptr) {
        // Only the low byte of the source's index is kept, so 256 becomes 0; an empty optional
        // falls through to the default.
        if (const std::optional<int> index = g_TransparentSource()) return *index & 0xFF;
    }
    return g_DefaultTransparent;
}

void Report(int id, const char* text, long number) {
    // These are recorded before dispatch, so LastReportedId also reflects reports sent to an
    // installed provider.
    g_LastId = id;
    g_LastNumber = number;
    if (g_Providers.report != nullptr) {
        g_Providers.report(id, text, number);
        return;
    }
    if (text != nullptr) {
        OhNoItsAnError(id, text, static_cast<int>(number));
    } else {
        // The long number is narrowed to int for OhNoItsAnError.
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
