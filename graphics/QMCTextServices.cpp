// The text classes' view of the title state, with fallbacks for tests and
// for the time before the title state exists.
#include "graphics/QMCTextServices.h"

#include <cstring>
#include <string>

#include "graphics/QMCDibImages.h"
#include "graphics/QMCBitmapFont.h"

namespace {

// The default strip loader; SetLoader falls back to it when it is given null.
QMCDibSection LoadResourceQuietly(const char* name) { return LoadBitmapResourceByName(name, 1); }

// State shared by every text class for the whole process; none of the pointers below is owned
// here.
QMCFontStrips::Loader g_Loader = LoadResourceQuietly;
QMCTextProviders g_Providers;
QMCStyleSheet* g_DefaultSheet = nullptr;
QMCBitmapFontList* g_DefaultFonts = nullptr;

}  // namespace

QMCFontStrips::~QMCFontStrips() {
    m_Normal.Delete();
    m_Highlight.Delete();
}

void QMCFontStrips::SetLoader(Loader loader) { g_Loader = loader != nullptr ? loader : LoadResourceQuietly; }

// Both strips are deleted before loading, so a missing resource leaves a null strip rather than
// the previous font's glyphs. The count rises even then, so Ensure does not retry the same name.
// For "Times" the loader is asked for "Times1d" and "Times2d".
void QMCFontStrips::LoadFontStrips(const char* fontName) {
    m_FontName = fontName != nullptr ? fontName : "";
    m_Normal.Delete();
    m_Highlight.Delete();
    const std::string base = m_FontName.GetData();
    m_Normal = g_Loader((base + "1d").c_str());
    m_Highlight = g_Loader((base + "2d").c_str());
    ++m_LoadCount;
}

void QMCFontStrips::Ensure(const char* fontName) {
    const char* name = fontName != nullptr ? fontName : "";
    // A load count of 0 forces the first call to load, whatever name it gives.
    if (m_LoadCount == 0 || std::strcmp(m_FontName.GetData(), name) != 0) LoadFontStrips(name);
}

void SetTextProviders(const QMCTextProviders& providers) { g_Providers = providers; }
void SetDefaultStyleSheet(QMCStyleSheet* sheet) { g_DefaultSheet = sheet; }
void SetDefaultBitmapFonts(QMCBitmapFontList* fonts) { g_DefaultFonts = fonts; }

QMCStyleSheet* CurrentStyleSheet() {
    // An installed provider is asked even when it answers null; the default sheet is used only
    // when there is no provider.
    return g_Providers.styleSheet != nullptr ? g_Providers.styleSheet() : g_DefaultSheet;
}

QMCBitmapFont* FindBitmapFont(const char* faceName) {
    if (g_Providers.findBitmapFont != nullptr) return g_Providers.findBitmapFont(faceName);
    return g_DefaultFonts != nullptr ? g_DefaultFonts->Find(faceName) : nullptr;
}

QMCFontStrips& CurrentFontStrips() {
    if (g_Providers.fontStrips != nullptr) {
        // Unlike the other two lookups, a provider that answers null falls back to the static
        // holder, so a holder is always returned.
        if (QMCFontStrips* strips = g_Providers.fontStrips()) return *strips;
    }
    static QMCFontStrips strips;
    return strips;
}
