// What the font and text files of the drawing layer share: the font record
// behind an HFONT, its realisation (a FreeType face at one size with its
// metrics and rendered glyphs) and the decoding of 8-bit text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi_font.h"
#include "platform/gdi_internal.h"

namespace plat::detail {

// One rendered glyph: a one-bit image (one byte per pixel, 0 or 1) placed
// relative to the pen position on the baseline.
struct GlyphImage {
    int left = 0;     // pixels right of the pen position
    int top = 0;      // pixels above the baseline of the first row
    int width = 0;
    int rows = 0;
    int advance = 0;  // pixels the pen moves
    std::vector<std::uint8_t> bits;
};

class FontRealisation {
public:
    explicit FontRealisation(const LOGFONTA& lf);
    ~FontRealisation();
    FontRealisation(const FontRealisation&) = delete;
    FontRealisation& operator=(const FontRealisation&) = delete;

    const TEXTMETRICA& Metrics() const { return m_Metrics; }
    // The glyph of a Unicode value (the face's missing-glyph box when it has none).
    const GlyphImage& Glyph(std::uint32_t unicode);
    bool HasFace() const { return m_Face != nullptr; }
    const std::string& File() const { return m_File; }
    bool Symbol() const { return m_Symbol; }
    // The code page that the font's text is in (0 for the symbol encoding).
    UINT CodePage() const;
    int UnderlineOffset() const { return m_UnderlineOffset; }  // below the baseline
    int StrikeOffset() const { return m_StrikeOffset; }        // above the baseline
    int LineThickness() const { return m_LineThickness; }

private:
    void Open(const LOGFONTA& lf);
    GlyphImage Render(std::uint32_t unicode);
    // Another installed face at this size for a value the font's own face
    // lacks; null when none has it.
    struct Fallback {
        void* face = nullptr;  // FT_Face
        void* size = nullptr;  // FT_Size
    };
    const Fallback* FallbackFor(std::uint32_t unicode);

    void* m_Face = nullptr;  // FT_Face
    void* m_Size = nullptr;  // FT_Size of this realisation
    std::string m_File;
    bool m_Symbol = false;
    BYTE m_CharSet = 0;
    bool m_SynthBold = false;
    bool m_SynthItalic = false;
    int m_ExtraAdvance = 0;
    bool m_Bold = false;
    long m_Ppem = 16;
    long m_XPpem = 16;
    std::unordered_map<std::string, Fallback> m_Fallbacks;
    TEXTMETRICA m_Metrics;
    int m_UnderlineOffset = 1;
    int m_StrikeOffset = 1;
    int m_LineThickness = 1;
    std::unordered_map<std::uint32_t, GlyphImage> m_Glyphs;
};

struct TextFontObj : FontObj {
    LOGFONTA lf;
    std::unique_ptr<FontRealisation> real;  // made on first use
};

// The LOGFONTA a font handle stands for (stock fonts included); false for
// an unknown handle.
bool LogFontOf(HGDIOBJ font, LOGFONTA* out);
// The realisation of a font handle (stock fonts included); null for an
// unknown handle.
FontRealisation* RealisationOf(HGDIOBJ font);

// One character of decoded text: its Unicode value and how many bytes it took.
struct TextChar {
    std::uint32_t unicode;
    int bytes;
};
// Decodes bytes in the code page (0: the symbol encoding).
std::vector<TextChar> DecodeText(UINT codePage, const char* text, int count);

}  // namespace plat::detail
