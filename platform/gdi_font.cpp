// Fonts: logical font records on HFONT handles, the choice of a free face
// for the face a title asks for (the packaged files of our own families,
// fontconfig for other faces and missing characters),
// FreeType realisation at one pixel size with GDI-style metrics, one-bit
// glyph rendering, and the decoding of 8-bit text into Unicode.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/byte_order.h"
#include "platform/codepages.h"
#include "platform/debug.h"
#include "platform/font_internal.h"
#include "platform/gdi_text.h"

namespace plat {
namespace detail {

namespace {

// ---- the symbol encoding ---------------------------------------------------

// Unicode of each code of the symbol encoding; 0xFFFF where it has none.
// Control codes and 0x80-0x9F stand for themselves.
const std::array<WORD, 256>& SymbolTable() {
    // The table is built once, on first use, by this lambda.
    static const std::array<WORD, 256> table = [] {
        std::array<WORD, 256> t{};
        // Every code starts as itself; the ranges below overwrite the codes that differ.
        for (int i = 0; i < 256; ++i) t[i] = static_cast<WORD>(i);
        static const WORD low[0x60] = {
            // 0x20
            0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
            0x002C, 0x2212, 0x002E, 0x002F,
            // 0x30
            0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
            0x003C, 0x003D, 0x003E, 0x003F,
            // 0x40
            0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
            0x039B, 0x039C, 0x039D, 0x039F,
            // 0x50
            0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
            0x2234, 0x005D, 0x22A5, 0x005F,
            // 0x60
            0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
            0x03BB, 0x03BC, 0x03BD, 0x03BF,
            // 0x70
            0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B,
            0x007C, 0x007D, 0x223C, 0x007F,
        };
        // The 0x60 entries cover codes 0x20 through 0x7F.
        for (int i = 0; i < 0x60; ++i) t[0x20 + i] = low[i];
        // The 0x45 entries cover codes 0xA1 through 0xE5.
        static const WORD high[0x45] = {
            // 0xA1
            0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
            0x2191, 0x2192, 0x2193,
            // 0xB0
            0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
            0x2026, 0x23D0, 0x23AF, 0x21B5,
            // 0xC0
            0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
            0x2282, 0x2286, 0x2208, 0x2209,
            // 0xD0
            0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
            0x21D0, 0x21D1, 0x21D2, 0x21D3,
            // 0xE0
            0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
        };
        for (int i = 0; i < 0x45; ++i) t[0xA1 + i] = high[i];
        // Marked after the ranges are filled, so the range copies cannot overwrite these marks.
        t[0xA0] = 0xFFFF;
        // Everything from 0xE6 up is marked as having no value first. The two assignments after
        // this line then restore the two codes that do have one, so the order of these lines
        // matters.
        for (int i = 0xE6; i <= 0xFF; ++i) t[i] = 0xFFFF;
        t[0xF1] = 0x232A;
        t[0xF2] = 0x222B;
        return t;
    }();
    return table;
}

// ---- code pages --------------------------------------------------------------

class CodePageDecoder {
public:
    // Builds the single-byte table once, in the constructor. Double-byte pairs are converted
    // lazily and cached.
    explicit CodePageDecoder(UINT codePage) : m_CodePage(codePage) {
        // iconv is asked for the code page by number; for example, 1251 opens "CP1251".
        const std::string name = "CP" + std::to_string(codePage);
        m_Iconv = iconv_open("UTF-32LE", name.c_str());
        for (int b = 0; b < 256; ++b) {
            std::uint32_t u = b;
            // Bytes below 0x80 map to themselves and are never sent through iconv.
            if (b >= 0x80) {
                const char in[1] = {static_cast<char>(b)};
                // A byte that iconv cannot convert alone, such as a lead byte of a double-byte
                // code page, gets the fallback value.
                if (!Convert(in, 1, &u)) u = Fallback(b);
            }
            m_Single[b] = u;
        }
    }
    // iconv_open returns (iconv_t)-1 on failure, so only a converter that actually opened is
    // closed.
    ~CodePageDecoder() {
        if (m_Iconv != reinterpret_cast<iconv_t>(-1)) iconv_close(m_Iconv);
    }
    std::uint32_t Single(BYTE b) const { return m_Single[b]; }
    // Looks up a lead/trail pair, converting it once and caching the result under a 16-bit key;
    // lead 0x82 with trail 0xA0 gives key 0x82A0.
    std::uint32_t Double(BYTE lead, BYTE trail) {
        const unsigned key = (static_cast<unsigned>(lead) << 8) | trail;
        auto it = m_Double.find(key);
        if (it != m_Double.end()) return it->second;
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        std::uint32_t u = 0xFFFD;
        // Failed pairs cache U+FFFD too, so a bad pair goes through iconv only once.
        if (!Convert(in, 2, &u)) u = 0xFFFD;
        m_Double[key] = u;
        return u;
    }

private:
    // Converts exactly one character: all input must be consumed and exactly four output bytes
    // produced, meaning one UTF-32 code point.
    bool Convert(const char* in, std::size_t n, std::uint32_t* out) {
        if (m_Iconv == reinterpret_cast<iconv_t>(-1)) return false;
        // The call with null buffers resets the conversion state, so a previous failed or partial
        // conversion cannot affect this one.
        iconv(m_Iconv, nullptr, nullptr, nullptr, nullptr);
        char buf[8];
        char* src = const_cast<char*>(in);
        char* dst = buf;
        std::size_t inLeft = n, outLeft = sizeof buf;
        if (iconv(m_Iconv, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) return false;
        // Input left over, or more or fewer than one code point of output, counts as failure.
        if (inLeft != 0 || sizeof buf - outLeft != 4) return false;
        *out = byte_order::ReadLE32(std::span(reinterpret_cast<const BYTE*>(buf), 4));
        return true;
    }
    // Without a converter: code page 1252 from its own table, other bytes as themselves.
    std::uint32_t Fallback(int b) const {
        static const WORD cp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        // Only code page 1252's range 0x80–0x9F comes from this table; any other byte, in any code
        // page, stands for itself.
        if (m_CodePage == 1252 && b >= 0x80 && b < 0xA0) return cp1252[b - 0x80];
        return static_cast<std::uint32_t>(b);
    }

    // Used only to decide whether the 1252 fallback table applies.
    UINT m_CodePage;
    iconv_t m_Iconv;
    // Filled for all 256 byte values by the constructor, so Single needs no check.
    std::array<std::uint32_t, 256> m_Single{};
    // Grows with each distinct pair decoded and is never pruned.
    std::unordered_map<unsigned, std::uint32_t> m_Double;
};

// Each code page gets one decoder, created on first use and kept for the life of the process.
CodePageDecoder& DecoderFor(UINT codePage) {
    // Allocated with new and never deleted, so the map survives static destruction and late
    // callers can still use it.
    static auto* decoders = new std::map<UINT, std::unique_ptr<CodePageDecoder>>();
    auto& d = (*decoders)[codePage];
    if (!d) d = std::make_unique<CodePageDecoder>(codePage);
    return *d;
}

// ---- finding faces -----------------------------------------------------------

FT_Library Library() {
    // FreeType is initialised once. On failure this returns null, which FaceFor checks before
    // loading anything.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Five free families stand in for every requested face. Symbol covers the symbol character set.
enum class Family { Sans, Serif, Mono, SansNarrow, Symbol };

// Face names are compared without regard to case.
bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The free family that stands for the face asked for.
Family FamilyFor(const LOGFONTA& lf, std::string* exactName) {
    // lfFaceName need not be NUL-terminated, so it is copied into a buffer one byte longer whose
    // last byte stays zero.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    exactName->clear();
    // The symbol character set overrides the face name.
    if (lf.lfCharSet == SYMBOL_CHARSET || Same(face, "Symbol")) return Family::Symbol;
    // "Sans Serif" is the window frames' own (captions, controls).
    static const char* const sans[] = {"Arial", "Helvetica", "MS Sans Serif", "System", "MS Shell Dlg",
                                       "MS Shell Dlg 2", "Small Fonts", "Tahoma", "Verdana", "Arial Black",
                                       "Sans Serif"};
    static const char* const serif[] = {"Times New Roman", "Times", "MS Serif", "Georgia", "Book Antiqua"};
    static const char* const mono[] = {"Courier New", "Courier", "Fixedsys", "Terminal", "Lucida Console"};
    for (const char* n : sans)
        if (Same(face, n)) return Family::Sans;
    for (const char* n : serif)
        if (Same(face, n)) return Family::Serif;
    for (const char* n : mono)
        if (Same(face, n)) return Family::Mono;
    if (Same(face, "Arial Narrow")) return Family::SansNarrow;
    // An unlisted, non-empty name is handed back so the caller can look for that exact face first.
    if (face[0] != '\0') *exactName = face;
    // With no known name, the pitch and family bits choose the family. Fixed pitch or FF_MODERN
    // gives Mono, FF_ROMAN gives Serif, and anything else gives Sans.
    const int family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return Family::Mono;
    if (family == FF_ROMAN) return Family::Serif;
    return Family::Sans;
}

// These are the family names asked of fontconfig; the Symbol family is looked up as DejaVu Sans.
const char* FamilyName(Family f) {
    switch (f) {
    case Family::Serif: return "Liberation Serif";
    case Family::Mono: return "Liberation Mono";
    case Family::SansNarrow: return "Liberation Sans Narrow";
    case Family::Symbol: return "DejaVu Sans";
    case Family::Sans: break;
    }
    return "Liberation Sans";
}

bool FileExists(const std::string& path) {
    struct stat st;
    // Only regular files count; directories and missing paths give false.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file of an installed family through fontconfig; empty when the best
// match is another family.
bool FontconfigReady() {
    // fontconfig is initialised at most once, on the first query that needs it. The lookups of the
    // packaged families never reach here.
    static bool ready = [] {
        PW_DEBUG(Graphics, "fonts: reading fontconfig's configuration");
        // On failure, every later query gives up at once and returns no file.
        if (FcInit() != FcTrue) return false;
        // Frees fontconfig's configuration and caches at exit.
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// Returns a file only when the best match carries the requested family among its names, so a
// substitute chosen by fontconfig is not mistaken for the face.
std::string MatchFile(const char* family, bool bold, bool italic) {
    if (!FontconfigReady()) return {};
    FcPattern* p = FcPatternCreate();
    if (p == nullptr) return {};
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only outline fonts are asked for, since FaceFor rejects bitmap-only faces.
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // Configuration substitutions and defaults must be applied to the pattern before matching.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    // The query pattern is destroyed right after matching; the match is a separate pattern.
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (m == nullptr) return {};
    std::string file;
    bool sameFamily = false;
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i) {
        if (Same(reinterpret_cast<const char*>(s), family)) sameFamily = true;
    }
    // The file string points into the match, so it is copied before the match is destroyed.
    if (sameFamily && FcPatternGetString(m, FC_FILE, 0, &s) == FcResultMatch) file = reinterpret_cast<const char*>(s);
    FcPatternDestroy(m);
    return file;
}

// Where the packages put the families; with orRegular, the regular file
// when the style has none. The newer package's folder first, as fontconfig
// prefers the higher font version of two equal matches.
std::string KnownFile(Family f, bool bold, bool italic, bool orRegular = true) {
    // The style suffix is built from the flags; bold and italic together give "BoldItalic", for
    // example "LiberationSans-BoldItalic.ttf".
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    std::string base;
    switch (f) {
    case Family::Serif: base = "LiberationSerif-"; break;
    case Family::Mono: base = "LiberationMono-"; break;
    case Family::SansNarrow: base = "LiberationSansNarrow-"; break;
    case Family::Sans: base = "LiberationSans-"; break;
    // The Symbol family is a single DejaVu Sans file and ignores bold and italic.
    case Family::Symbol: {
        for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
            if (FileExists(p)) return p;
        }
        return {};
    }
    }
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/",
                            "/usr/share/fonts/liberation/", "/usr/share/fonts/TTF/"}) {
        std::string path = std::string(dir) + base + style + ".ttf";
        if (FileExists(path)) return path;
    }
    // The recursive call passes plain style, so it can recurse only once.
    if (orRegular && (bold || italic)) return KnownFile(f, false, false);
    return {};
}

// Results are cached by exact name, family and style. Empty results are cached as well, so a
// missing face is searched for and logged only once.
std::string FindFile(const LOGFONTA& lf, bool bold, bool italic, Family* familyOut) {
    static auto* cache = new std::map<std::string, std::string>();
    std::string exact;
    const Family family = FamilyFor(lf, &exact);
    *familyOut = family;
    const bool symbol = family == Family::Symbol;
    // For example, an unlisted face "Foo" in the Serif family, bold, gives "Foo|1B". Symbol
    // lookups ignore bold and italic in the key, as they do in the search.
    const std::string key = exact + "|" + std::to_string(static_cast<int>(family)) + (bold && !symbol ? "B" : "") +
                            (italic && !symbol ? "I" : "");
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
    std::string file;
    // An unlisted face is looked up by its own name first, and is accepted only when fontconfig
    // really has that family.
    if (!exact.empty()) file = MatchFile(exact.c_str(), bold, italic);
    // One of our own families is taken from where its package puts it, the
    // file fontconfig would name: fontconfig's configuration is read (most
    // of the start-up's font cost) only for a face or a character outside
    // them.
    if (file.empty()) file = KnownFile(family, symbol ? false : bold, symbol ? false : italic, /*orRegular=*/false);
    // When the packaged file of the chosen style is missing, fontconfig is asked for the family,
    // which may find it elsewhere.
    if (file.empty()) file = MatchFile(FamilyName(family), symbol ? false : bold, symbol ? false : italic);
    // Next, the packaged regular file of the family stands in for a missing style.
    if (file.empty()) file = KnownFile(family, symbol ? false : bold, symbol ? false : italic);
    // Last, the sans family is tried with the original style flags.
    if (file.empty() && family != Family::Sans) file = KnownFile(Family::Sans, bold, italic);
    if (file.empty())
        PW_DEBUG(Graphics, "font \"%s\": no font file found; metrics are estimated and nothing is drawn",
                 lf.lfFaceName);
    (*cache)[key] = file;
    return file;
}

// Each file is opened once and its face is shared by every realisation; each realisation gets its
// own FT_Size. A failed file is cached as null, so it is not retried.
FT_Face FaceFor(const std::string& file) {
    static auto* faces = new std::map<std::string, FT_Face>();
    auto it = faces->find(file);
    if (it != faces->end()) return it->second;
    FT_Face face = nullptr;
    // A missing library and an unloadable file are both handled alike and cached as null.
    if (Library() == nullptr || FT_New_Face(Library(), file.c_str(), 0, &face) != 0) {
        PW_DEBUG(Graphics, "font file %s: cannot be loaded", file.c_str());
        face = nullptr;
    }
    // Bitmap-only faces are rejected because glyphs are scaled to any pixel size.
    if (face != nullptr && !FT_IS_SCALABLE(face)) {
        PW_DEBUG(Graphics, "font file %s: not scalable, not used", file.c_str());
        FT_Done_Face(face);
        face = nullptr;
    }
    if (face != nullptr) {
        // A face without a Unicode charmap falls back to its symbol charmap; Render then retries
        // codes in that charmap's range.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    }
    (*faces)[file] = face;
    return face;
}

// Rounds units × ppem / upem to the nearest integer; Scale(1854, 16, 2048) = 14.48 gives 14. A
// non-positive upem gives 0.
long Scale(long units, long ppem, long upem) {
    if (upem <= 0) return 0;
    const double v = static_cast<double>(units) * ppem / upem;
    return static_cast<long>(std::lround(v));
}

// Code pages not listed here report the ANSI character set.
BYTE CharSetOfCodePage(UINT cp) {
    switch (cp) {
    case 1250: return EASTEUROPE_CHARSET;
    case 1251: return RUSSIAN_CHARSET;
    case 1253: return GREEK_CHARSET;
    case 1254: return TURKISH_CHARSET;
    case 932: return SHIFTJIS_CHARSET;
    case 949: return HANGEUL_CHARSET;
    default: return ANSI_CHARSET;
    }
}

// ---- stock fonts -------------------------------------------------------------

LOGFONTA StockLogFont(int stockId) {
    // Rebuilds the record of a stock font whenever it is asked for, since stock font objects hold
    // no record.
    LOGFONTA lf;
    // Copies at most LF_FACESIZE - 1 characters, so the last byte of the face name is never
    // overwritten.
    auto face = [&lf](const char* name) { std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1); };
    switch (stockId) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        lf.lfHeight = 12;
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        face("Courier");
        break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
        // A negative height asks for the em size, here 11 pixels; the positive heights of the
        // other cases give the full cell height.
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        face("MS Sans Serif");
        break;
    default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        face("System");
        break;
    }
    return lf;
}

}  // namespace

// ---- realisation -------------------------------------------------------------

FontRealisation::FontRealisation(const LOGFONTA& lf) { Open(lf); }

// Frees only the sizes this realisation created. Faces belong to the shared file cache and stay
// open.
FontRealisation::~FontRealisation() {
    if (m_Size != nullptr) FT_Done_Size(static_cast<FT_Size>(m_Size));
    for (auto& [file, fb] : m_Fallbacks)
        if (fb.size != nullptr) FT_Done_Size(static_cast<FT_Size>(fb.size));
}

// The file of an installed face that has the value, preferring the sans
// family of the symbol face; empty when none has it.
static std::string FallbackFile(std::uint32_t unicode) {
    // Results are cached per code point, including empty ones, so each value goes to fontconfig at
    // most once.
    static auto* cache = new std::map<std::uint32_t, std::string>();
    auto it = cache->find(unicode);
    if (it != cache->end()) return it->second;
    std::string file;
    if (FontconfigReady()) {
        FcPattern* p = FcPatternCreate();
        FcCharSet* cs = FcCharSetCreate();
        if (p != nullptr && cs != nullptr) {
            FcCharSetAddChar(cs, unicode);
            // DejaVu Sans is preferred, and the charset entry asks for a face that contains the
            // value.
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
            FcPatternAddCharSet(p, FC_CHARSET, cs);
            FcPatternAddBool(p, FC_SCALABLE, FcTrue);
            FcConfigSubstitute(nullptr, p, FcMatchPattern);
            FcDefaultSubstitute(p);
            FcResult result = FcResultNoMatch;
            FcPattern* m = FcFontMatch(nullptr, p, &result);
            if (m != nullptr) {
                FcCharSet* has = nullptr;
                FcChar8* f = nullptr;
                // fontconfig can return a best match that still lacks the value, so the match's
                // own charset is checked before its file is taken.
                if (FcPatternGetCharSet(m, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, unicode) &&
                    FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch)
                    file = reinterpret_cast<const char*>(f);
                FcPatternDestroy(m);
            }
        }
        if (cs != nullptr) FcCharSetDestroy(cs);
        if (p != nullptr) FcPatternDestroy(p);
    }
    (*cache)[unicode] = file;
    return file;
}

// Returns another face that can draw the value at this realisation's pixel size, or null.
const FontRealisation::Fallback* FontRealisation::FallbackFor(std::uint32_t unicode) {
    const std::string file = FallbackFile(unicode);
    // The realisation's own file already failed to supply the value, so it is not used as a
    // fallback.
    if (file.empty() || file == m_File) return nullptr;
    auto it = m_Fallbacks.find(file);
    // Each fallback file is set up at most once per realisation. Failures are stored with a null
    // face so they are not retried.
    if (it == m_Fallbacks.end()) {
        Fallback fb;
        FT_Face face = FaceFor(file);
        FT_Size size = nullptr;
        // The fallback gets its own size object, so setting its pixel size does not disturb other
        // realisations that share the face.
        if (face != nullptr && FT_New_Size(face, &size) == 0) {
            FT_Activate_Size(size);
            // The fallback is sized to match the main font, width and height alike.
            if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(m_XPpem), static_cast<FT_UInt>(m_Ppem)) == 0) {
                fb.face = face;
                fb.size = size;
            } else {
                FT_Done_Size(size);
            }
        }
        it = m_Fallbacks.emplace(file, fb).first;
    }
    // An entry stored after a failure has a null face, and yields null here.
    return it->second.face != nullptr ? &it->second : nullptr;
}

UINT FontRealisation::CodePage() const {
    // Code page 0 tells DecodeText to use the symbol table instead of a converter.
    if (m_Symbol) return 0;
    switch (m_CharSet) {
    case EASTEUROPE_CHARSET: return 1250;
    case RUSSIAN_CHARSET: return 1251;
    case GREEK_CHARSET: return 1253;
    case TURKISH_CHARSET: return 1254;
    case SHIFTJIS_CHARSET: return 932;
    case HANGEUL_CHARSET: return 949;
    // ANSI, default and any other character set decode with the active code page.
    default: return GetACP();
    }
}

// Chooses the file and face, sets the pixel size, and derives GDI-style metrics in pixels. Without
// a usable face, the metrics come from built-in 2048-unit values and no glyphs are drawn.
void FontRealisation::Open(const LOGFONTA& lf) {
    // Weight 0 or below means normal weight; any weight from FW_SEMIBOLD up counts as bold.
    const LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    const bool bold = weight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    Family family = Family::Sans;
    m_File = FindFile(lf, bold, italic, &family);
    m_Symbol = family == Family::Symbol;
    m_CharSet = m_Symbol ? SYMBOL_CHARSET : lf.lfCharSet;
    FT_Face face = m_File.empty() ? nullptr : FaceFor(m_File);

    // Size: a positive height is the cell (ascent + descent), a negative one the em.
    long upem = 2048, winAsc = 1854, winDesc = 434, avgWidth = 904, lineGap = 67, hheaAsc = 1854, hheaDesc = -434;
    // Defaults for a missing face; the block below replaces them with the face's own values.
    long bboxWidth = 2048, strike = 530, underPos = -217, underThick = 150;
    if (face != nullptr) {
        upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        // Either table may be absent; FreeType returns null for it.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        hheaAsc = face->ascender;
        hheaDesc = face->descender;
        winAsc = face->ascender;
        winDesc = -face->descender;
        // Without an hhea table, the line gap is whatever remains of the face height after ascent
        // and descent.
        lineGap = face->height - (face->ascender - face->descender);
        if (hhea != nullptr) lineGap = hhea->Line_Gap;
        // FreeType marks a missing OS/2 table with version 0xFFFF.
        if (os2 != nullptr && os2->version != 0xFFFF) {
            // Windows ascent and descent replace the face values only when they are not both zero.
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                winAsc = os2->usWinAscent;
                winDesc = os2->usWinDescent;
            }
            avgWidth = os2->xAvgCharWidth;
            strike = os2->yStrikeoutPosition;
        }
        bboxWidth = face->bbox.xMax - face->bbox.xMin;
        underPos = face->underline_position;
        underThick = face->underline_thickness;
    }
    // This keeps the divisor of the height scaling positive.
    if (winAsc + winDesc <= 0) winAsc = upem;
    // Height 0 is treated as a 16-pixel cell.
    long height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    // Heights beyond what a screen can show are cut, so a hostile record
    // cannot ask for huge glyph images.
    height = std::clamp(height, -2000L, 2000L);
    // A positive height is scaled from cell to em: height 16 with upem 2048 and a cell of 2288
    // units gives 16 × 2048 / 2288 = 14.3, so ppem is 14. A negative height is the em itself.
    long ppem = height < 0 ? -height : Scale(height, upem, winAsc + winDesc);
    ppem = std::clamp(ppem, 1L, 2000L);
    long xppem = ppem;
    // A positive width scales the horizontal em so that the average character width matches it.
    // For example, width 8 with upem 2048 and an average of 904 gives 18.
    if (lf.lfWidth > 0 && avgWidth > 0) xppem = std::clamp(Scale(std::min<long>(lf.lfWidth, 2000), upem, avgWidth), 1L, 2000L);

    // The face is accepted only when its own size object takes both pixel sizes; otherwise m_Face
    // stays null and rendering draws nothing.
    if (face != nullptr) {
        FT_Size size = nullptr;
        if (FT_New_Size(face, &size) == 0) {
            m_Size = size;
            // The new size must be active before the pixel sizes are set, because
            // FT_Set_Pixel_Sizes acts on the active size.
            FT_Activate_Size(size);
            if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(ppem)) == 0) {
                m_Face = face;
            }
        }
        // Bold and italic are synthesised only when the loaded face lacks that style, for example
        // when the regular file stood in for a bold one.
        if (m_Face != nullptr) {
            m_SynthBold = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
            m_SynthItalic = italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
        }
    }
    // Synthetic bold widens glyphs by one pixel in Render, so the advance and width metrics grow
    // by one too.
    m_ExtraAdvance = m_SynthBold ? 1 : 0;
    m_Bold = bold;
    m_Ppem = ppem;
    m_XPpem = xppem;

    TEXTMETRICA& tm = m_Metrics;
    // With ppem 14 and a Windows ascent of 1854 in 2048 units, the ascent is 12.7, rounded to 13.
    tm.tmAscent = Scale(winAsc, ppem, upem);
    // For a positive height, the descent is whatever remains of the requested cell, so tmHeight
    // equals the height asked for. For height 16 and ascent 13, the descent is 3.
    tm.tmDescent = height > 0 ? std::max(0L, height - tm.tmAscent) : Scale(winDesc, ppem, upem);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // Internal leading is the part of the cell above the em; it is never negative.
    tm.tmInternalLeading = std::max(0L, tm.tmHeight - ppem);
    // External leading is the line gap less the amount by which the Windows extent exceeds the
    // hhea extent, floored at zero.
    tm.tmExternalLeading =
        std::max(0L, Scale(lineGap - ((winAsc + winDesc) - (hheaAsc - hheaDesc)), ppem, upem));
    // Average and maximum widths follow the horizontal pixel size, so a requested width changes
    // them.
    tm.tmAveCharWidth = std::max(1L, Scale(avgWidth, xppem, upem)) + m_ExtraAdvance;
    tm.tmMaxCharWidth = std::max(1L, Scale(bboxWidth, xppem, upem)) + m_ExtraAdvance;
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = m_Symbol ? 0x20 : 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // A font counts as fixed pitch when it maps to the mono family or the face itself reports
    // fixed width.
    const bool fixed = family == Family::Mono || (face != nullptr && FT_IS_FIXED_WIDTH(face));
    const BYTE familyBits = family == Family::Serif ? FF_ROMAN : family == Family::Mono ? FF_MODERN
                            : family == Family::Symbol ? FF_DECORATIVE : FF_SWISS;
    // Bit 0 set means a variable pitch; 2 a vector font, 4 TrueType.
    tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 1) | 2 | 4 | familyBits);
    // A request for the ANSI or default character set reports the active code page's character set
    // instead.
    tm.tmCharSet = m_Symbol ? SYMBOL_CHARSET
                   : (m_CharSet == DEFAULT_CHARSET || m_CharSet == ANSI_CHARSET) ? CharSetOfCodePage(GetACP())
                                                                                : m_CharSet;
    // Line metrics are at least one pixel, so underline and strike-out lines never vanish at small
    // sizes.
    m_LineThickness = std::max(1L, Scale(underThick, ppem, upem));
    // FreeType's underline position is negative below the baseline; negating it gives a downward
    // offset.
    m_UnderlineOffset = std::max(1L, Scale(-underPos, ppem, upem));
    m_StrikeOffset = std::max(1L, Scale(strike, ppem, upem));
}

// Each value is rendered once and cached in this realisation.
const GlyphImage& FontRealisation::Glyph(std::uint32_t unicode) {
    auto it = m_Glyphs.find(unicode);
    if (it != m_Glyphs.end()) return it->second;
    return m_Glyphs.emplace(unicode, Render(unicode)).first->second;
}

// Renders one code point as a one-bit image. On any failure it still returns an image with an
// advance, so the text keeps moving.
GlyphImage FontRealisation::Render(std::uint32_t unicode) {
    GlyphImage g;
    // A glyph that cannot be loaded advances by the average character width.
    g.advance = std::max<int>(1, m_Metrics.tmAveCharWidth);
    auto face = static_cast<FT_Face>(m_Face);
    if (face == nullptr) return g;
    // The face is shared between realisations, so this realisation's size must be made active
    // before any lookup or load.
    FT_Activate_Size(static_cast<FT_Size>(m_Size));
    FT_UInt index = FT_Get_Char_Index(face, unicode);
    // Symbol-charmap faces place their glyphs at 0xF000 plus the code; for example, 0x41 is
    // retried as 0xF041.
    if (index == 0 && face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face, 0xF000 + (unicode & 0xFF));
    bool synthBold = m_SynthBold;
    // Only values from 0x80 up are sent to a fallback face, and never the replacement or no-value
    // markers.
    if (index == 0 && unicode >= 0x80 && unicode != 0xFFFD && unicode != 0xFFFF) {
        // A value the face lacks (Greek or CJK in an ANSI face, say) comes
        // from another installed face at the same size.
        if (const Fallback* fb = FallbackFor(unicode)) {
            auto other = static_cast<FT_Face>(fb->face);
            const FT_UInt otherIndex = FT_Get_Char_Index(other, unicode);
            if (otherIndex != 0) {
                face = other;
                index = otherIndex;
                // The fallback's own size must be active before its glyph is loaded.
                FT_Activate_Size(static_cast<FT_Size>(fb->size));
                // Synthetic bold is decided again for the fallback face, since it may have a bold
                // style of its own.
                synthBold = m_Bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
            }
        }
    }
    // Fixed load flags: hinted for a one-bit target, outlines only, so the
    // same text gives the same pixels every time.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return g;
    // Emboldening and shearing act on the outline, so they happen after loading and before
    // rendering.
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // 64 units in 26.6 fixed point is one pixel, widened horizontally only; this matches the
        // extra advance pixel.
        if (synthBold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        if (m_SynthItalic) {
            // A 16.16 matrix that shifts x in proportion to y, slanting the glyph.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    // The advance is rounded from 26.6 fixed point; 600 units gives (600 + 32) >> 6 = 9 pixels.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6) + (synthBold ? 1 : 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    // Blank glyphs such as the space keep their advance but have no image.
    if (bm.width == 0 || bm.rows == 0 || bm.buffer == nullptr) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    // The glyph is unpacked to one byte per pixel, row-major, with no padding.
    g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            std::uint8_t on = 0;
            // Mono bitmaps pack eight pixels per byte, most significant bit first. A gray bitmap
            // counts a pixel as set from level 128 up.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) on = (row[x >> 3] >> (7 - (x & 7))) & 1;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) on = row[x] >= 128 ? 1 : 0;
            g.bits[static_cast<std::size_t>(y) * g.width + x] = on;
        }
    }
    return g;
}

// ---- handles -------------------------------------------------------------------

bool LogFontOf(HGDIOBJ font, LOGFONTA* out) {
    // Stock objects, with stockId zero or more, have their record rebuilt. Other font objects hold
    // their own record.
    auto* f = Find<FontObj>(font, GdiKind::Font);
    if (f == nullptr) return false;
    *out = f->stockId >= 0 ? StockLogFont(f->stockId) : static_cast<TextFontObj*>(f)->lf;
    return true;
}

// Realisations are made on first use and kept. Later calls reuse the same metrics and glyph cache.
FontRealisation* RealisationOf(HGDIOBJ font) {
    auto* f = Find<FontObj>(font, GdiKind::Font);
    if (f == nullptr) return nullptr;
    if (f->stockId >= 0) {
        // Stock fonts share one realisation per stock id across all handles, kept for the life of
        // the process.
        static auto* stock = new std::map<int, std::unique_ptr<FontRealisation>>();
        auto& r = (*stock)[f->stockId];
        if (!r) r = std::make_unique<FontRealisation>(StockLogFont(f->stockId));
        return r.get();
    }
    auto* t = static_cast<TextFontObj*>(f);
    // A created font keeps its realisation in its own object, built from the record stored at
    // creation.
    if (!t->real) t->real = std::make_unique<FontRealisation>(t->lf);
    return t->real.get();
}

int FontGetObject(HGDIOBJ font, int bufferSize, void* buffer) {
    LOGFONTA lf;
    if (!LogFontOf(font, &lf)) return 0;
    // A null buffer asks only for the size needed.
    if (buffer == nullptr) return sizeof(LOGFONTA);
    // A buffer too small for the whole record gets nothing and the call returns 0; no partial
    // record is written.
    if (bufferSize < static_cast<int>(sizeof(LOGFONTA))) return 0;
    std::memcpy(buffer, &lf, sizeof lf);
    return sizeof(LOGFONTA);
}

// Decodes 8-bit text into code points. Each entry records 1 or 2, the number of input bytes that
// produced it.
std::vector<TextChar> DecodeText(UINT codePage, const char* text, int count) {
    std::vector<TextChar> out;
    // A null text or a count of zero or less gives an empty result.
    if (text == nullptr || count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    const auto* p = reinterpret_cast<const BYTE*>(text);
    // Code page 0 decodes through the symbol table; codes with no value stay 0xFFFF.
    if (codePage == 0) {
        for (int i = 0; i < count; ++i) {
            const WORD u = SymbolTable()[p[i]];
            out.push_back({u == 0xFFFF ? 0xFFFFu : u, 1});
        }
        return out;
    }
    CodePageDecoder& d = DecoderFor(codePage);
    for (int i = 0; i < count; ++i) {
        // A pair is decoded only when a non-zero byte follows the lead byte. A lead byte at the
        // end of the text, or one before a zero byte, is decoded alone.
        if (i + 1 < count && p[i + 1] != 0 && IsDBCSLeadByteEx(codePage, p[i])) {
            out.push_back({d.Double(p[i], p[i + 1]), 2});
            ++i;
        } else {
            out.push_back({d.Single(p[i]), 1});
        }
    }
    return out;
}

}  // namespace detail

using namespace detail;

WORD SymbolCodeToUnicode(BYTE code) { return SymbolTable()[code]; }

// The record is copied, so the caller's structure need not outlive the handle.
HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr) return nullptr;
    auto f = std::make_unique<TextFontObj>();
    f->lf = *font;
    // Forcing the last byte to zero makes the stored face name a C string, whatever the caller
    // passed.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return reinterpret_cast<HFONT>(Register(std::move(f)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Fields not set above keep whatever initial value LOGFONTA gives them.
    if (faceName != nullptr) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// With a null buffer, returns the name length plus one. Otherwise it copies at most count - 1
// characters and returns the number copied; for "Arial" with count 4, it writes "Ari" and returns
// 3.
int GetTextFaceA(HDC hdc, int count, LPSTR faceName) {
    DcObj* dc = FindDC(hdc);
    LOGFONTA lf;
    if (dc == nullptr || !LogFontOf(dc->st.font, &lf)) return 0;
    // The extra zero byte makes the name terminated even if the record's name fills all
    // LF_FACESIZE bytes.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
    const int length = static_cast<int>(std::strlen(name));
    if (faceName == nullptr) return length + 1;
    if (count <= 0) return 0;
    const int n = std::min(length, count - 1);
    std::memcpy(faceName, name, static_cast<std::size_t>(n));
    faceName[n] = '\0';
    return n;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT) {
    if (action != SPI_GETICONTITLELOGFONT || pvParam == nullptr) return FALSE;
    // A uiParam of 0 is accepted, as is any size at least as large as the record; smaller sizes
    // fail.
    if (uiParam != 0 && uiParam < sizeof(LOGFONTA)) return FALSE;
    LOGFONTA lf;
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    // Always writes the same icon-title font record.
    std::memcpy(pvParam, &lf, sizeof lf);
    return TRUE;
}

const char* GetFontFilePath(HFONT font) {
    FontRealisation* r = RealisationOf(font);
    // A handle that is not a font gives an empty string.
    return r == nullptr ? "" : r->File().c_str();
}

}  // namespace plat
