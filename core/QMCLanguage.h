// The running language and code page: the table of national versions, the
// working case tables of codes 128-255 and the working sort weights that the
// national collation uses, and the texts of the program's version block.
#pragma once

#include <cstdint>

#include "core/QMCString.h"

// One national version: country code, language abbreviation, Windows
// language id and ANSI code page.
struct QMCLanguageRow {
    const char* country;
    const char* language;
    std::uint16_t languageId;
    std::uint16_t codePage;
};

// The 24 national versions, ended by a row of zeros.
extern const QMCLanguageRow LanguageTable[];

// Settles the current language id and code page: the version block's
// translation language id first, then the "Country" setting when it is not
// empty and names a row by country code or language abbreviation (ignoring
// case). Resets the working case and sort tables to the defaults and makes
// the code page the platform's current ANSI code page when it knows it.
void SetupLanguage(std::uint16_t versionLanguageId, const char* country);

// The start-up form: its construction does the work of SetupLanguage with
// the stored version language and the given "Country" setting (by default
// the profile setting, GetCountrySetting).
class QMCLanguageSetup {
public:
    QMCLanguageSetup();
    explicit QMCLanguageSetup(const char* country);
};

// Country code of the current language's row; null when it has none.
const char* GetCountryCode();
std::uint16_t GetLanguageId();
std::uint16_t GetCodePage();

// Case conversion of one 8-bit character: codes 128-255 through the working
// tables, codes below 128 as the C runtime does it.
unsigned char ToLowerChar(unsigned char c);
unsigned char ToUpperChar(unsigned char c);
// As above, but 'I' lowers to 253 (dotless i) and 'i' uppers to 221 (I with
// dot), as code page 1254 has them.
unsigned char ToLowerCharTurkish(unsigned char c);
unsigned char ToUpperCharTurkish(unsigned char c);

// Working sort weight of a character; 0 means "compare by the code". Texts
// are compared with CompareText (QMCAccentFolder.h).
std::uint8_t GetSortWeight(unsigned char c);

// Loads the case tables of code page 1250, 1251, 1253 or 1254; any other
// code page keeps the current ones.
void SetCodePageTables(std::uint16_t codePage);
// Moves the weights of the language's national letters (ids 1029-1060;
// Greek and Russian take whole tables of their own).
void SetLanguageWeights(std::uint16_t languageId);
// SetCodePageTables (current code page), then SetLanguageWeights (current
// language).
void SetupSortTables();

// Version texts (the version reader stores them; the about box reads them).
void SetVersionTexts(const char* productName, const char* fileVersion, const char* legalNotice);
void SetVersionLanguage(std::uint16_t languageId);
QMCString GetProductName();
QMCString GetFileVersion();
QMCString GetLegalNotice();
std::uint16_t GetVersionLanguage();
std::uint16_t GetLibraryVersion();
std::uint16_t GetLibraryBetaNumber();
// The "Country" setting itself is kept by the profile settings
// (GetCountrySetting, QMCProfileSettings.h).
