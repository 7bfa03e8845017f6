// Code-page calls of the platform layer and the language tables.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "core/QMCLanguage.h"
#include "platform/codepages.h"

namespace {

struct CodePageGuard {
    plat::UINT saved = plat::GetACP();
    ~CodePageGuard() { plat::SetACP(saved); }
};

std::string Upper(std::string s) {
    plat::CharUpperBuffA(s.data(), static_cast<plat::DWORD>(s.size()));
    return s;
}

std::string Lower(std::string s) {
    plat::CharLowerBuffA(s.data(), static_cast<plat::DWORD>(s.size()));
    return s;
}

}  // namespace

TEST(CodePages, CurrentCodePageIsSettableAndUnknownOnesAreRefused) {
    CodePageGuard guard;
    for (plat::UINT cp : {1250u, 1251u, 1252u, 1253u, 1254u, 932u, 949u}) {
        EXPECT_TRUE(plat::SetACP(cp)) << cp;
        EXPECT_EQ(plat::GetACP(), cp);
    }
    EXPECT_FALSE(plat::SetACP(437));
    EXPECT_EQ(plat::GetACP(), 949u);
}

TEST(CodePages, LeadByteRangesOfTheDoubleByteCodePages) {
    for (int b = 0; b < 256; ++b) {
        const bool lead932 = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const bool lead949 = b >= 0x81 && b <= 0xFE;
        EXPECT_EQ(plat::IsDBCSLeadByteEx(932, static_cast<plat::BYTE>(b)) != 0, lead932) << b;
        EXPECT_EQ(plat::IsDBCSLeadByteEx(949, static_cast<plat::BYTE>(b)) != 0, lead949) << b;
        EXPECT_FALSE(plat::IsDBCSLeadByteEx(1252, static_cast<plat::BYTE>(b)));
    }
}

TEST(CodePages, CharNextStepsOverWholeCharacters) {
    CodePageGuard guard;
    plat::SetACP(932);
    const char text[] = "A\x82\xA0" "B\x81";  // A, hiragana a, B, a lead byte cut by the end
    const char* p = text;
    EXPECT_EQ(plat::CharNextA(p), text + 1);
    EXPECT_EQ(plat::CharNextA(text + 1), text + 3);
    EXPECT_EQ(plat::CharNextA(text + 3), text + 4);
    EXPECT_EQ(plat::CharNextA(text + 4), text + 5);  // lead byte before the NUL
    EXPECT_EQ(plat::CharNextA(text + 5), text + 5);  // at the NUL
    EXPECT_EQ(plat::CharNextA(nullptr), nullptr);
    plat::SetACP(1252);
    EXPECT_EQ(plat::CharNextA(text + 1), text + 2);
}

TEST(CodePages, CaseChangesFollowEachCodePage) {
    CodePageGuard guard;
    struct Case {
        plat::UINT cp;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {1252, "abc\xE9\xFF\x9A\x9C", "ABC\xC9\x9F\x8A\x8C"},  // é ÿ š œ
        {1250, "\xB3\xE8\x9A\xB9", "\xA3\xC8\x8A\xA5"},        // ł č š ą
        {1251, "\xE0\xFF\xB8", "\xC0\xDF\xA8"},                // а я ё
        {1253, "\xE1\xF9\xDC", "\xC1\xD9\xA2"},                // α ω ά
        {1254, "\xF0\xFE\xE7", "\xD0\xDE\xC7"},                // ğ ş ç
        {932, "a\x82\x81\x83\xBF", "A\x82\x60\x83\x9F"},       // a, full-width a, Greek alpha
        {949, "b\xA3\xE1", "B\xA3\xC1"},                       // b, full-width a
    };
    for (const Case& c : cases) {
        plat::SetACP(c.cp);
        EXPECT_EQ(Upper(c.lower), c.upper) << c.cp;
        EXPECT_EQ(Lower(c.upper), c.lower) << c.cp;
    }
    plat::SetACP(1252);
    EXPECT_EQ(Upper("\xDF\xD7"), "\xDF\xD7");  // ß has no capital, × is no letter
}

TEST(CodePages, CaseChangeNeverSplitsADoubleByteCharacter) {
    CodePageGuard guard;
    plat::SetACP(932);
    // The trail byte 0x61 ('a') of a double-byte character is not a letter.
    std::string s = "\x82\x61x";
    EXPECT_EQ(Upper(s), "\x82\x61X");
    // A lead byte at the end of the length is left alone, and nothing past
    // the length is touched.
    char buf[4] = {'a', '\x82', 'b', '\0'};
    plat::CharUpperBuffA(buf, 2);
    EXPECT_EQ(std::string(buf), "A\x82" "b");
    EXPECT_EQ(plat::CharUpperBuffA(nullptr, 5), 0u);
}

// Language tables.

// Typed text from the desktop (UTF-8) in the code page: what it holds
// becomes its bytes, what it does not is left out, and so are bytes that
// are no UTF-8.
TEST(CodePages, TypedTextTakesTheCodePagesCharacters) {
    CodePageGuard guard;
    struct Case {
        plat::UINT codePage;
        const char* typed;
        std::string ansi;
    };
    const Case cases[] = {
        {1252, "abc", "abc"},
        {1252, "\xC3\xAB\xC3\xA9\xC3\x9F", "\xEB\xE9\xDF"},          // e diaeresis, e acute, sharp s
        {1252, "\xE2\x82\xAC", "\x80"},                              // the euro sign
        {1252, "a\xD0\x96z", "az"},                                  // a Cyrillic letter 1252 lacks
        {1252, "\xF0\x9F\x98\x80!", "!"},                            // beyond the basic plane
        {1252, "\x80x\xC3", "x"},                                    // a stray continuation, a cut-off lead
        {1252, "\xC0\xAB", ""},                                      // an overlong form
        {1251, "\xD0\x96", "\xC6"},                                  // the Cyrillic letter in 1251
        {932, "\xE3\x81\x82", "\x82\xA0"},                           // a hiragana letter in two bytes
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::SetACP(c.codePage));
        EXPECT_EQ(plat::Utf8ToAnsi(c.typed), c.ansi) << c.codePage << " " << c.typed;
    }
}

TEST(LanguageTable, CountrySettingChoosesTheLanguage) {
    struct Case {
        std::uint16_t version;
        const char* country;
        std::uint16_t language;
        std::uint16_t codePage;
    };
    const Case cases[] = {
        {1031, "US", 1033, 1252},  {1031, "usa", 1033, 1252}, {1031, "uSa", 1033, 1252},
        {2057, "deu", 1031, 1252}, {1033, "GE", 1031, 1252},  {1033, "jpn", 1041, 932},
        {1033, "xx", 1033, 1252},  {1045, "", 1045, 1250},    {1045, nullptr, 1045, 1250},
        {1049, "nomatch", 1049, 1251},
    };
    for (const Case& c : cases) {
        SetupLanguage(c.version, c.country);
        EXPECT_EQ(GetLanguageId(), c.language) << (c.country ? c.country : "(null)");
        EXPECT_EQ(GetCodePage(), c.codePage) << (c.country ? c.country : "(null)");
    }
    SetupLanguage(1033, "TK");
    EXPECT_EQ(plat::GetACP(), 1254u);
    EXPECT_STREQ(GetCountryCode(), "TK");
    SetupLanguage(1033, nullptr);
    EXPECT_EQ(plat::GetACP(), 1252u);
}

TEST(LanguageTable, UnknownLanguageHasNoCountryAndKeepsTheCodePage) {
    SetupLanguage(1045, nullptr);
    SetupLanguage(9999, "");
    EXPECT_EQ(GetLanguageId(), 9999);
    EXPECT_EQ(GetCodePage(), 1250);  // no row: the code page stays
    EXPECT_EQ(GetCountryCode(), nullptr);
    SetupLanguage(1028, nullptr);
    EXPECT_STREQ(GetCountryCode(), "TA");
    EXPECT_EQ(GetCodePage(), 949);  // as the table pairs them
    SetupLanguage(1033, nullptr);
}

TEST(LanguageTable, TableHasTheTwentyFourVersions) {
    int n = 0;
    while (LanguageTable[n].country != nullptr) {
        ++n;
    }
    EXPECT_EQ(n, 24);
    EXPECT_EQ(LanguageTable[n].languageId, 0);
    EXPECT_EQ(LanguageTable[n].codePage, 0);
}

TEST(LanguageTable, DefaultCaseTablesOf1252) {
    SetupLanguage(1033, nullptr);
    EXPECT_EQ(ToUpperChar(0xE9), 0xC9);
    EXPECT_EQ(ToLowerChar(0xC9), 0xE9);
    EXPECT_EQ(ToUpperChar(0xDF), 0xDF);
    EXPECT_EQ(ToUpperChar(0xF7), 0xF7);
    EXPECT_EQ(ToLowerChar(0xD7), 0xD7);
    EXPECT_EQ(ToUpperChar(0xFF), 0x9F);
    EXPECT_EQ(ToLowerChar(0x8C), 0x9C);
    EXPECT_EQ(ToUpperChar(0x9A), 0x8A);
    EXPECT_EQ(ToUpperChar(0x9E), 0x9E);  // ž is not among the 1252 pairs
    EXPECT_EQ(ToUpperChar('q'), 'Q');
    EXPECT_EQ(ToLowerChar('Q'), 'q');
    EXPECT_EQ(ToLowerChar('1'), '1');
    EXPECT_EQ(ToLowerCharTurkish('I'), 253);
    EXPECT_EQ(ToUpperCharTurkish('i'), 221);
    EXPECT_EQ(ToLowerCharTurkish('A'), 'a');
    // Every 1252 pair round-trips.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c == 0xD7) continue;
        EXPECT_EQ(ToUpperChar(ToLowerChar(static_cast<unsigned char>(c))), c);
    }
}

TEST(LanguageTable, NationalCodePageTables) {
    struct Case {
        std::uint16_t cp;
        unsigned char lower;
        unsigned char upper;
    };
    const Case cases[] = {
        {1250, 0xB3, 0xA3}, {1250, 0x9F, 0x8F}, {1250, 0xF8, 0xD8},  // ł ź ř
        {1251, 0xE0, 0xC0}, {1251, 0xB8, 0xA8}, {1251, 0x90, 0x80},  // а ё ђ
        {1253, 0xE1, 0xC1}, {1253, 0xDC, 0xA2}, {1253, 0xF3, 0xD3},  // α ά σ
        {1254, 0xF0, 0xD0}, {1254, 0xFE, 0xDE}, {1254, 0xE7, 0xC7},  // ğ ş ç
    };
    for (const Case& c : cases) {
        SetupLanguage(1033, nullptr);
        SetCodePageTables(c.cp);
        EXPECT_EQ(ToUpperChar(c.lower), c.upper) << c.cp << " " << int(c.lower);
        EXPECT_EQ(ToLowerChar(c.upper), c.lower) << c.cp << " " << int(c.upper);
    }
    // Final sigma has no capital of its own in the table's sense: it uppers to Σ.
    SetCodePageTables(1253);
    EXPECT_EQ(ToUpperChar(0xF2), 0xD3);
    // 1252 and unknown code pages keep what is loaded.
    SetCodePageTables(1252);
    EXPECT_EQ(ToUpperChar(0xE1), 0xC1);
    SetupLanguage(1033, nullptr);
    EXPECT_EQ(ToUpperChar(0xE1), 0xC1);  // á under the defaults
    SetupLanguage(1033, nullptr);
}

TEST(LanguageTable, DefaultSortWeights) {
    SetupLanguage(1033, nullptr);
    SetupSortTables();
    EXPECT_EQ(GetSortWeight('a'), 4);
    EXPECT_EQ(GetSortWeight('A'), 4);
    EXPECT_EQ(GetSortWeight('z'), 104);
    EXPECT_EQ(GetSortWeight('1'), 0);
    EXPECT_EQ(GetSortWeight(' '), 0);
    EXPECT_EQ(GetSortWeight('-'), 0);
    const struct {
        unsigned char c;
        std::uint8_t w;
    } accented[] = {{0xC0, 4}, {0xC5, 4}, {0xE5, 4}, {0xC6, 6}, {0xC7, 12}, {0xCB, 20}, {0xCC, 36},
                    {0xD1, 56}, {0xD6, 60}, {0xD8, 60}, {0xDC, 84}, {0xDD, 100}, {0xFF, 100},
                    {0xDF, 77}, {0x8C, 62}, {0x9C, 62}, {0xD7, 0}, {0xF7, 0}};
    for (const auto& a : accented) {
        EXPECT_EQ(GetSortWeight(a.c), a.w) << int(a.c);
    }
}

TEST(LanguageTable, NationalLettersSortAfterTheirBaseLetters) {
    struct Case {
        const char* country;
        unsigned char c;
        std::uint8_t weight;
    };
    const Case cases[] = {
        {"CZ", 0xE8, 14},  {"CZ", 0xC8, 14}, {"CZ", 0xF8, 74},  {"CZ", 0x9A, 78},   // č Č ř š
        {"DE", 0xC6, 110}, {"DE", 0xE6, 112}, {"DE", 0xD8, 114}, {"DE", 0xF8, 116},
        {"DE", 0xC5, 118}, {"DE", 0xE5, 120},
        {"SP", 0xD1, 58},  {"SP", 0xF1, 58},
        {"IT", ' ', 2},    {"FI", ' ', 2},   {"FI", 'w', 88},   {"SW", 'W', 88},
        {"SW", 0xE5, 106}, {"SW", 0xE4, 108}, {"SW", 0xF6, 110}, {"SW", ' ', 0},
        {"NO", 0xE6, 112}, {"NO", 0xF8, 116}, {"NO", 0xE5, 120},
        {"PO", 0xB3, 50},  {"PO", 0xBF, 108},                                        // ł ż
        {"TK", 0xFD, 34},  {"TK", 0xF0, 30}, {"TK", 0xFE, 78},  {"TK", 0xFC, 86},    // ı ğ ş ü
        {"SO", 0x9E, 106},
        {"HU", 0xE8, 20},  // Hungarian keeps the default table
    };
    for (const Case& c : cases) {
        SetupLanguage(1033, c.country);
        SetupSortTables();
        EXPECT_EQ(GetSortWeight(c.c), c.weight) << c.country << " " << int(c.c);
    }
    // Greek: the whole table is Greek; α before β, and tonos does not count.
    SetupLanguage(1033, "GR");
    SetupSortTables();
    EXPECT_LT(GetSortWeight(0xE1), GetSortWeight(0xE2));
    EXPECT_EQ(GetSortWeight(0xE1), GetSortWeight(0xDC));
    EXPECT_EQ(GetSortWeight(0xF2), GetSortWeight(0xF3));  // ς as σ
    EXPECT_GT(GetSortWeight(0xE1), GetSortWeight('z'));
    SetupLanguage(1033, nullptr);
    SetupSortTables();
}

TEST(LanguageTable, VersionTexts) {
    SetVersionTexts("Atlas", "1.2.0", "(c) Maker & Co");
    SetVersionLanguage(1036);
    EXPECT_EQ(std::string(GetProductName().CStr()), "Atlas");
    EXPECT_EQ(std::string(GetFileVersion().CStr()), "1.2.0");
    EXPECT_EQ(std::string(GetLegalNotice().CStr()), "(c) Maker & Co");
    EXPECT_EQ(GetVersionLanguage(), 1036);
    EXPECT_EQ(GetLibraryVersion(), 0);
    EXPECT_EQ(GetLibraryBetaNumber(), 0);
    { QMCLanguageSetup setup(""); }
    EXPECT_EQ(GetLanguageId(), 1036);
    { QMCLanguageSetup setup("SP"); }
    EXPECT_EQ(GetLanguageId(), 1034);
    SetVersionTexts(nullptr, nullptr, nullptr);
    EXPECT_TRUE(GetProductName().IsEmpty());
    SetVersionLanguage(0);
    SetupLanguage(1033, nullptr);
}

// Cross-check of every single-byte case change and the lead bytes against
// Python's own code-page codecs.
TEST(CodePages, AgreeWithPythonCodecs) {
    const char* script =
        "import sys\n"
        "for cp in (1250, 1251, 1252, 1253, 1254):\n"
        "    up = []\n"
        "    for b in range(256):\n"
        "        try: ch = bytes([b]).decode('cp%d' % cp)\n"
        "        except UnicodeDecodeError: up.append(b); continue\n"
        "        u = ch.upper()\n"
        "        try: e = u.encode('cp%d' % cp) if len(u) == 1 else b''\n"
        "        except UnicodeEncodeError: e = b''\n"
        "        up.append(e[0] if len(e) == 1 else b)\n"
        "    print(cp, ' '.join('%02x' % v for v in up))\n"
        "for cp in (932, 949):\n"
        "    lead = []\n"
        "    for b in range(0x81, 0xFF):\n"
        "        try: bytes([b]).decode('cp%d' % cp)\n"
        "        except UnicodeDecodeError: lead.append(b)\n"
        "    print(cp, ' '.join('%02x' % v for v in lead))\n";
    const std::string command = "python3 -c \"$(cat <<'PYEOF'\n" + std::string(script) + "PYEOF\n)\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    CodePageGuard guard;
    char line[2048];
    int lines = 0;
    while (fgets(line, sizeof line, pipe) != nullptr) {
        unsigned cp = 0;
        int used = 0;
        ASSERT_EQ(sscanf(line, "%u%n", &cp, &used), 1);
        std::vector<int> values;
        const char* p = line + used;
        unsigned v = 0;
        int n = 0;
        while (sscanf(p, "%x%n", &v, &n) == 1) {
            values.push_back(static_cast<int>(v));
            p += n;
        }
        ++lines;
        if (cp == 932 || cp == 949) {
            int count = 0;
            for (int b = 0; b < 256; ++b) {
                count += plat::IsDBCSLeadByteEx(cp, static_cast<plat::BYTE>(b)) ? 1 : 0;
            }
            EXPECT_EQ(count, static_cast<int>(values.size())) << cp;
            for (int b : values) {
                EXPECT_TRUE(plat::IsDBCSLeadByteEx(cp, static_cast<plat::BYTE>(b))) << cp << " " << b;
            }
            continue;
        }
        ASSERT_EQ(values.size(), 256u) << cp;
        plat::SetACP(cp);
        for (int b = 1; b < 256; ++b) {
            char c = static_cast<char>(b);
            plat::CharUpperBuffA(&c, 1);
            EXPECT_EQ(static_cast<unsigned char>(c), values[b]) << cp << " " << b;
        }
    }
    pclose(pipe);
    EXPECT_EQ(lines, 7);
}
