// What the text classes ask of the title's per-user state: its style sheet,
// its list of bitmap fonts and the one pair of glyph strips it keeps loaded.
// The title state installs providers; until then (and in tests) the style
// sheet and font list set here and the holder below answer.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"

class QMCStyleSheet;
class QMCBitmapFont;
class QMCBitmapFontList;

// The glyph strips of one bitmap font at a time: the bitmap resources named
// the font's name followed by "1d" (normal) and "2d" (highlighted).
class QMCFontStrips : public QMCObject {
public:
    QMCFontStrips() = default;
    ~QMCFontStrips() override;  // deletes the strips
    QMCFontStrips(const QMCFontStrips&) = delete;
    QMCFontStrips& operator=(const QMCFontStrips&) = delete;

    // Remembers the name, deletes the two strips held and loads the pair of
    // the name (a missing resource leaves a null strip).
    void LoadFontStrips(const char* fontName);
    // Loads the pair of the name unless it is the one held (case-sensitive).
    void Ensure(const char* fontName);
    const QMCString& GetFontName() const { return m_FontName; }
    const QMCDibSection& GetNormalStrip() const { return m_Normal; }
    const QMCDibSection& GetHighlightStrip() const { return m_Highlight; }
    // How often a pair was loaded (tests watch the reloads).
    std::int32_t GetLoadCount() const { return m_LoadCount; }

    // Loads one strip by resource name; the default reads the program's
    // bitmap resources quietly. Tests give their own.
    using Loader = QMCDibSection (*)(const char* resourceName);
    static void SetLoader(Loader loader);

private:
    QMCString m_FontName;
    QMCDibSection m_Normal;
    QMCDibSection m_Highlight;
    std::int32_t m_LoadCount = 0;
};

struct QMCTextProviders {
    QMCStyleSheet* (*styleSheet)() = nullptr;
    // The font whose name equals the face name without regard to case.
    QMCBitmapFont* (*findBitmapFont)(const char* faceName) = nullptr;
    QMCFontStrips* (*fontStrips)() = nullptr;
};
void SetTextProviders(const QMCTextProviders& providers);

// The fallbacks: a style sheet and a font list (not owned) and one strip holder.
void SetDefaultStyleSheet(QMCStyleSheet* sheet);
void SetDefaultBitmapFonts(QMCBitmapFontList* fonts);

QMCStyleSheet* CurrentStyleSheet();
QMCBitmapFont* FindBitmapFont(const char* faceName);
QMCFontStrips& CurrentFontStrips();
