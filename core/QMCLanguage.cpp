// Language and code-page tables.
#include "core/QMCLanguage.h"

#include <cstring>

#include "core/QMCProfileSettings.h"
#include "core/QMCTextTables.h"
#include "platform/codepages.h"

// Searched front to back and the first match wins. The row of nulls ends every loop over it, so a
// lookup of id 0 finds nothing: the loop stops at that row before comparing its id.
const QMCLanguageRow LanguageTable[] = {
    {"BP", "ptb", 1046, 1252}, {"DE", "dan", 1030, 1252}, {"FI", "fin", 1035, 1252},
    {"FR", "fra", 1036, 1252}, {"GE", "deu", 1031, 1252}, {"IT", "ita", 1040, 1252},
    {"JP", "jpn", 1041, 932},  {"TA", "tai", 1028, 949},  {"KO", "kor", 1042, 949},
    {"NO", "nor", 1044, 1252}, {"SP", "esp", 1034, 1252}, {"SW", "sve", 1053, 1252},
    {"UK", "eng", 2057, 1252}, {"US", "usa", 1033, 1252}, {"PG", "ptg", 2070, 1252},
    {"NL", "nld", 1043, 1252}, {"TK", "trk", 1055, 1254}, {"PO", "plk", 1045, 1250},
    {"CZ", "csy", 1029, 1250}, {"SL", "sky", 1051, 1250}, {"HU", "hun", 1038, 1250},
    {"RU", "rus", 1049, 1251}, {"GR", "ell", 1032, 1253}, {"SO", "sit", 1060, 1250},
    {nullptr, nullptr, 0, 0},
};

namespace {

// Both stay 0 until SetupLanguage runs. GetCountryCode then answers null, and no code page is set
// on the platform.
std::uint16_t g_LanguageId = 0;
std::uint16_t g_CodePage = 0;

// Indexed by code minus 128; a 0 entry means the character has no case partner and stays as it is.
std::uint8_t g_Upper[128];
std::uint8_t g_Lower[128];
// Indexed by the whole byte, so any unsigned char is a valid index.
std::uint8_t g_Weights[256];
// Makes the tables load lazily, so case conversion and weights work even before any setup call.
bool g_TablesSet = false;

QMCString g_ProductName;
QMCString g_FileVersion;
QMCString g_LegalNotice;
std::uint16_t g_VersionLanguage = 0;
std::uint16_t g_LibraryVersion = 0;
std::uint16_t g_LibraryBeta = 0;

// Overwrites any code-page case tables and language weights loaded earlier. This is why
// SetupSortTables has to follow SetupLanguage to bring the national tables back.
void SetDefaultTables() {
    std::memcpy(g_Upper, textdata::kUpper1252, sizeof g_Upper);
    std::memcpy(g_Lower, textdata::kLower1252, sizeof g_Lower);
    std::memcpy(g_Weights, textdata::kDefaultWeights, sizeof g_Weights);
    g_TablesSet = true;
}

// The tables hold the defaults even before SetupLanguage runs.
void EnsureTables() {
    if (!g_TablesSet) {
        SetDefaultTables();
    }
}

const QMCLanguageRow* FindRowById(std::uint16_t id) {
    for (const QMCLanguageRow* row = LanguageTable; row->country != nullptr; ++row) {
        if (row->languageId == id) {
            return row;
        }
    }
    return nullptr;
}

// Every group with a matching id is applied, in table order. Each group names the slice
// kWeightChanges[first, first + count) of single-code weight changes.
void ApplyWeightChanges(std::uint16_t languageId) {
    for (int i = 0; i < textdata::kLanguageWeightChangeCount; ++i) {
        const textdata::LanguageWeightChanges& lang = textdata::kLanguageWeightChanges[i];
        if (lang.languageId != languageId) {
            continue;
        }
        for (int k = 0; k < lang.count; ++k) {
            const textdata::WeightChange& change = textdata::kWeightChanges[lang.first + k];
            g_Weights[change.code] = change.weight;
        }
    }
}

}  // namespace

// Example: version id 1033 with country "trk" gives row TK, so id 1055 and code page 1254. If the
// version id is in no row and no country matches, g_CodePage keeps whatever value it held before.
void SetupLanguage(std::uint16_t versionLanguageId, const char* country) {
    g_LanguageId = versionLanguageId;
    if (const QMCLanguageRow* row = FindRowById(versionLanguageId)) {
        g_CodePage = row->codePage;
    }
    SetDefaultTables();
    if (country != nullptr && country[0] != '\0') {
        for (const QMCLanguageRow* row = LanguageTable; row->country != nullptr; ++row) {
            // Either column may match, so "jp" and "JPN" both choose row JP.
            if (StrCompareNoCase(row->country, country) == 0 || StrCompareNoCase(row->language, country) == 0) {
                g_LanguageId = row->languageId;
                g_CodePage = row->codePage;
                break;
            }
        }
    }
    // A code page of 0 means no row was found, and the platform's ANSI code page is left
    // untouched.
    if (g_CodePage != 0) {
        plat::SetACP(g_CodePage);
    }
}

// Reads g_VersionLanguage, so SetVersionLanguage has to run before construction. Otherwise id 0 is
// passed and only the country can choose a row.
QMCLanguageSetup::QMCLanguageSetup() { SetupLanguage(g_VersionLanguage, GetCountrySetting().CStr()); }

QMCLanguageSetup::QMCLanguageSetup(const char* country) { SetupLanguage(g_VersionLanguage, country); }

const char* GetCountryCode() {
    const QMCLanguageRow* row = FindRowById(g_LanguageId);
    return row != nullptr ? row->country : nullptr;
}

std::uint16_t GetLanguageId() { return g_LanguageId; }
std::uint16_t GetCodePage() { return g_CodePage; }

// Codes below 128 fold only ASCII letters, so 'A' (65) gives 97. For c = 200, g_Lower[72] is used,
// and a 0 there returns 200 unchanged.
unsigned char ToLowerChar(unsigned char c) {
    if (c < 128) {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    }
    EnsureTables();
    std::uint8_t e = g_Lower[c - 128];
    return e != 0 ? e : c;
}

unsigned char ToUpperChar(unsigned char c) {
    if (c < 128) {
        return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    }
    EnsureTables();
    std::uint8_t e = g_Upper[c - 128];
    return e != 0 ? e : c;
}

// Only 'I' and 'i' are special-cased. Every other character goes through the working tables.
unsigned char ToLowerCharTurkish(unsigned char c) { return c == 'I' ? 253 : ToLowerChar(c); }

unsigned char ToUpperCharTurkish(unsigned char c) { return c == 'i' ? 221 : ToUpperChar(c); }

std::uint8_t GetSortWeight(unsigned char c) {
    EnsureTables();
    return g_Weights[c];
}

// EnsureTables runs first so that the early return for other code pages leaves initialised tables.
// Code pages 1252, 932 and 949 therefore keep the defaults, which are loaded from the 1252 tables.
void SetCodePageTables(std::uint16_t codePage) {
    EnsureTables();
    const std::uint8_t* upper = nullptr;
    const std::uint8_t* lower = nullptr;
    switch (codePage) {
    case 1250: upper = textdata::kUpper1250; lower = textdata::kLower1250; break;
    case 1251: upper = textdata::kUpper1251; lower = textdata::kLower1251; break;
    case 1253: upper = textdata::kUpper1253; lower = textdata::kLower1253; break;
    case 1254: upper = textdata::kUpper1254; lower = textdata::kLower1254; break;
    default: return;
    }
    std::memcpy(g_Upper, upper, sizeof g_Upper);
    std::memcpy(g_Lower, lower, sizeof g_Lower);
}

void SetLanguageWeights(std::uint16_t languageId) {
    EnsureTables();
    // Ids outside this range return before ApplyWeightChanges as well. For example, 2057 (UK) and
    // 2070 (PG) keep the weights unchanged, while 1033 (US) passes through to the change list.
    if (languageId < 1029 || languageId > 1060) {
        return;
    }
    switch (languageId) {
    case 1030:
        // Replaces the weights of codes 192-255 (64 entries) and leaves codes below 192 as they
        // are.
        std::memcpy(g_Weights + 192, textdata::kDanishBlock, 64);
        break;
    case 1032:
        // Replaces the whole table. The change list below is still applied on top of it.
        std::memcpy(g_Weights, textdata::kGreekWeights, sizeof g_Weights);
        break;
    case 1035:
    case 1053:
        // W takes V's weight, so the two sort as one letter in both cases.
        g_Weights[static_cast<unsigned char>('W')] = g_Weights[static_cast<unsigned char>('V')];
        g_Weights[static_cast<unsigned char>('w')] = g_Weights[static_cast<unsigned char>('v')];
        std::memcpy(g_Weights + 192, textdata::kFinnishSwedishBlock, 64);
        break;
    case 1044:
        std::memcpy(g_Weights + 192, textdata::kNorwegianBlock, 64);
        break;
    case 1049:
        // Fault mended: Russian left the default weights, which give code
        // page 1251's Cyrillic letters (its upper half) the weights of Latin
        // accented letters or none, so Russian lists sorted scrambled. It
        // takes Cyrillic weights in alphabet order.
        std::memcpy(g_Weights, textdata::kCyrillicWeights, sizeof g_Weights);
        break;
    default:
        break;
    }
    // Runs after the block copies, so its single changes override them.
    ApplyWeightChanges(languageId);
}

// Neither step resets to the defaults, so this has to follow SetupLanguage, which does the reset.
void SetupSortTables() {
    SetCodePageTables(g_CodePage);
    SetLanguageWeights(g_LanguageId);
}

void SetVersionTexts(const char* productName, const char* fileVersion, const char* legalNotice) {
    // A null text is stored as an empty string, so the getters never have null to pass on.
    g_ProductName = productName != nullptr ? productName : "";
    g_FileVersion = fileVersion != nullptr ? fileVersion : "";
    g_LegalNotice = legalNotice != nullptr ? legalNotice : "";
}

void SetVersionLanguage(std::uint16_t languageId) { g_VersionLanguage = languageId; }

QMCString GetProductName() { return g_ProductName; }
QMCString GetFileVersion() { return g_FileVersion; }
QMCString GetLegalNotice() { return g_LegalNotice; }
std::uint16_t GetVersionLanguage() { return g_VersionLanguage; }
std::uint16_t GetLibraryVersion() { return g_LibraryVersion; }
std::uint16_t GetLibraryBetaNumber() { return g_LibraryBeta; }
