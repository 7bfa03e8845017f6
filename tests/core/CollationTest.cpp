// National collation: folding programs and key comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/QMCAccentFolder.h"
#include "core/QMCLanguage.h"

namespace {

// Sets the running language by country code and its sort tables.
void UseLanguage(const char* country) {
    SetupLanguage(1033, country);
    SetupSortTables();
}

int Sign(int v) { return (v > 0) - (v < 0); }

struct OrderCase {
    const char* country;
    const char* a;
    const char* b;
    int expected;  // the exact result
};

}  // namespace

TEST(Collation, CompareTextCases) {
    const OrderCase cases[] = {
        // English (UK): accents fold, the hyphen weighs 0, the apostrophe goes.
        {"UK", "\xC9lan", "elan", 0},
        {"UK", "\xC9lan", "elbow", -3},
        {"UK", "elan", "elbow", -3},
        {"UK", "co-op", "coop", -3},
        {"UK", "O'Neil", "ONeil", 0},
        {"UK", "a-b", "a,b", 2},
        {"UK", "abc", "abcd", -4},
        {"UK", "abcd", "abc", 4},
        {"UK", "abd", "abc", 3},
        {"UK", "", "", 0},
        {"UK", "", "a", -1},
        {"UK", "Stra\xDF" "e", "strasse", 0},
        {"US", "\"Quoted\"", "quoted", 0},
        // Danish: Å keeps its own weight after z.
        {"DE", "\xC5rhus", "Z\xFCrich", 1},
        {"DE", "\xC6" "b", "z", 1},
        // Spanish: ñ between n and o.
        {"SP", "\xF1u", "nz", 1},
        {"SP", "\xF1u", "oa", -1},
        // Swedish: å ä ö after z; w with v.
        {"SW", "\xF6l", "zebra", 1},
        {"SW", "\xE5l", "\xE4l", -1},
        {"SW", "wa", "vb", -2},
        // French: the angle quotes go.
        {"FR", "\xABParis\xBB", "paris", 0},
        // Italian: the blank sorts before letters.
        {"IT", "la casa", "lacasa", -3},
        // Czech (code page 1250): č after c and before d.
        {"CZ", "\xE8" "aj", "cukr", 1},
        {"CZ", "\xE8" "aj", "d\xF9m", -1},
        {"CZ", "\xC8" "ech", "\xE8" "ech", 0},
        // Polish: ł after l.
        {"PO", "\xB3\xF3" "d\x9F", "lz", 1},
        // Turkish: ı before i; capital I lowers to ı.
        {"TK", "\xFDl\xFDk", "i\xE7", -1},
        {"TK", "Istanbul", "\xFDstanbul", 0},
        // Dutch: punctuation becomes blanks.
        {"NL", "'s-Gravenhage", " s gravenhage", 0},
        // Other languages: the accent table of their own code page. Russian
        // (1251) letters stay distinct; Hungarian (1250) marks fold.
        {"RU", "\xC1", "\xC2", -1},             // б before в
        {"RU", "\xD0", "\xC8", 1},              // р after и
        {"RU", "\xDF", "\xDE", 1},              // я after ю
        {"RU", "\xB8", "\xE5", 1},              // ё after е
        {"RU", "\xB8", "\xE6", -1},             // ё before ж
        {"RU", "\xE0", "z", 1},                 // Cyrillic after Latin
        {"RU", "\xC0\xC1", "\xE0\xE1", 0},
        {"HU", "\xF5r", "or", 0},
        {"HU", "\xF5r", "os", -2},
        {"US", "\xC0", "a", 0},
        // Japanese (932): double-byte characters are never taken apart.
        {"JP", "\x83\x41", "\x83\x61", -3},  // equal weights: the tie decides
        {"JP", "\x82\xC0", "\x82\xC1", -3},
    };
    for (const OrderCase& c : cases) {
        UseLanguage(c.country);
        EXPECT_EQ(CompareText(c.a, c.b), c.expected) << c.country << ": " << c.a << " / " << c.b;
        EXPECT_EQ(Sign(CompareText(c.b, c.a)), -Sign(c.expected)) << c.country << ": " << c.b << " / " << c.a;
    }
    UseLanguage(nullptr);
}

TEST(Collation, GermanComparesKeyAThenKeyD) {
    UseLanguage("GE");
    // Key A: muller against mueller.
    EXPECT_EQ(CompareText("M\xFCller", "Mueller"), 3);
    EXPECT_EQ(CompareText("M\xFCller", "muller"), 0);
    // Digits only matter when key A ties.
    EXPECT_GT(CompareText("Band 2", "Band 10"), 0);
    EXPECT_LT(CompareText("Band 2", "Bund 1"), 0);
    EXPECT_EQ(CompareText("Stra\xDF" "e", "Strasse"), 0);
    // At the end of the first key: 0 when both end, else the position.
    EXPECT_EQ(CompareText("ab", "abc"), -3);
    UseLanguage(nullptr);
}

TEST(Collation, GermanPrimaryFallsBackToKeyBAndLength) {
    UseLanguage("GE");
    QMCGermanFolder a("a-b");
    QMCGermanFolder b("ab");
    // Keys A and B both read "ab"; the plain lengths decide (3 against 2).
    EXPECT_EQ(a.ComparePrimary(b, 0), -2);
    EXPECT_EQ(b.ComparePrimary(a, 0), 2);
    QMCGermanFolder c("Ab");
    QMCGermanFolder d("ab");
    // Key B keeps the case: A before a.
    EXPECT_LT(c.ComparePrimary(d, 0), 0);
    // Collation mode chooses primary or secondary.
    SetCollationMode(1);
    EXPECT_EQ(c.Compare(d, 0), 0);  // key A and key D both fold the case
    SetCollationMode(0);
    EXPECT_LT(c.Compare(d, 0), 0);
    UseLanguage(nullptr);
}

TEST(Collation, EqualWeightsTieByTheFirstCodeDifference) {
    UseLanguage("US");
    QMCAccentFolder a("Ab");
    QMCAccentFolder b("ab");
    // No program ran: the working copies are the plain texts.
    EXPECT_EQ(a.CompareKeys(b, 0), -3);
    EXPECT_EQ(b.CompareKeys(a, 0), 3);
    QMCAccentFolder c("Ab");
    QMCAccentFolder d("aC");
    EXPECT_EQ(c.CompareKeys(d, 0), -2);  // the weights decide before the tie
    // A limit caps the characters compared; when it runs out, a second key
    // that still has a character sorts after, as at the end of the first.
    QMCAccentFolder e("abcx");
    QMCAccentFolder f("abcd");
    EXPECT_EQ(e.CompareKeys(f, 3), -4);
    EXPECT_EQ(e.CompareKeys(f, 0), 4);
    EXPECT_EQ(CompareTextN("abcx", "abcdef", 3), -4);
    EXPECT_EQ(e.CompareWith("ABCX", 0), 5);
}

TEST(Collation, WhenTheLimitRunsOutALongerSecondKeySortsAfter) {
    struct Case {
        const char* language;
        const char* a;
        const char* b;
        std::int32_t limit;
        std::int32_t result;
    };
    const Case cases[] = {
        {"US", "abcx", "abcd", 3, -4},  // b goes on past the limit
        {"US", "abc", "abcd", 3, -4},   // a ends at the limit
        {"US", "abcx", "abc", 3, 0},    // b ends at the limit too
        {"US", "Abc", "abcd", 2, -3},   // the tie is not asked while b goes on
        {"US", "Abc", "ab", 2, -3},     // b has ended: the tie decides
        {"GE", "abcx", "abcd", 3, -4},
        {"GE", "abcx", "abc", 3, 0},
        {"GE", "abx", "abc", 2, -3},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        std::unique_ptr<QMCAccentFolder> a, b;
        if (std::string(c.language) == "GE") {
            a = std::make_unique<QMCGermanFolder>(c.a);
            b = std::make_unique<QMCGermanFolder>(c.b);
        } else {
            a = std::make_unique<QMCAccentFolder>(c.a);
            b = std::make_unique<QMCAccentFolder>(c.b);
        }
        EXPECT_EQ(a->CompareKeys(*b, c.limit), c.result) << c.language << " " << c.a << " " << c.b;
    }
    UseLanguage(nullptr);
}

TEST(Collation, FoldingSteps) {
    UseLanguage("US");
    QMCAccentFolder f("  A\xC4\xE9 b**c  ");
    f.MapPairs();
    EXPECT_EQ(std::string(f.GetKey()), "  AAe b**c  ");
    f.CollapseBlanks();
    EXPECT_EQ(std::string(f.GetKey()), " AAe b**c ");
    f.ToLower();
    EXPECT_EQ(std::string(f.GetKey()), " aae b**c ");
    f.RemoveChars(" *");
    EXPECT_EQ(std::string(f.GetKey()), "aaebc");
    f.Expand('a', "xyz");
    EXPECT_EQ(std::string(f.GetKey()), "xyzxyzebc");
    f.ReplaceText('Q', "xyz");
    EXPECT_EQ(std::string(f.GetKey()), "QQebc");
    EXPECT_EQ(f.ContainsAny("cd"), 1);
    EXPECT_EQ(f.ContainsAny("xyz"), 0);
    f.ToUpper();
    EXPECT_EQ(std::string(f.GetKey()), "QQEBC");
    f.Reset();
    EXPECT_EQ(std::string(f.GetKey()), "  A\xC4\xE9 b**c  ");
    // A pair with a zero byte ends a table.
    const std::uint8_t table[] = {'A', 'B', 'b', 0, 'c', 'd', 0};
    f.MapPairs(table);
    EXPECT_EQ(std::string(f.GetKey()), "  B\xC4\xE9 b**c  ");
    // Turkish lower-casing.
    QMCAccentFolder t("Ii");
    t.ToLowerTurkish();
    EXPECT_EQ(std::string(t.GetKey()), "\xFDi");
    t.ToUpperTurkish();
    EXPECT_EQ(std::string(t.GetKey()), "\xDD\xDD");  // 0xFD is y acute under 1252
}

TEST(Collation, LanguagePrograms) {
    UseLanguage("US");
    struct Case {
        std::uint16_t language;
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {2057, "\xC6sop's \"Fables\"", "aesops fables"},
        {1030, "\xC5*B\xDF\xC4", "\xE5,bssa"},
        {1034, "\xD1" "and\xFA", "\xF1" "andu"},
        {1035, "\xC5ke! \xC4?*", "\xE5ke \xE4"},  // '*' goes with the punctuation
        {1036, "\xAB\xC9t\xE9\xBB", "ete"},
        {1040, "Sant'Angelo-Nord!", "santangelonord"},
        {1043, "Den-Haag (Zuid)", "den haag  zuid "},
        {1044, "\xC5\xDF\x9C", "\xE5ssoe"},
        {1046, "S\xE3o-Tom\xE9 \x8C", "sao tome oe"},
        {1032, "ABC", "abc"},
        {1031, "M\xFCller", "M\xFCller"},
        {9999, "\xC9T\xC9", "ete"},
    };
    for (const Case& c : cases) {
        QMCAccentFolder f(c.text);
        f.SetLanguage(c.language);
        EXPECT_EQ(std::string(f.GetKey()), c.key) << c.language;
    }
}

TEST(Collation, FolderAssignment) {
    QMCAccentFolder a("First");
    a.SetLanguage(1033);
    EXPECT_EQ(std::string(a.GetKey()), "first");
    a = "Second";
    EXPECT_EQ(std::string(a.GetKey()), "Second");
    a.SetLanguage(1033);
    QMCAccentFolder b("Other");
    b = a;  // takes the working copy, keeps its own text
    EXPECT_EQ(std::string(b.GetKey()), "second");
    EXPECT_EQ(std::string(b.CStr()), "Other");
    QMCAccentFolder n(static_cast<const char*>(nullptr));
    EXPECT_EQ(std::string(n.GetKey()), "");
    EXPECT_EQ(CompareText(nullptr, ""), 0);
    EXPECT_LT(CompareText(nullptr, "a"), 0);
}

// The index loader sorts with CompareText: in every language it must be a
// consistent order (antisymmetric and transitive) over texts with marks,
// blanks, punctuation and digits.
TEST(Collation, CompareTextIsAConsistentOrder) {
    const char alphabet[] = "aAbeE\xE9\xC9\xE5\xC5\xE6\xF6\xDF\xF1\xE8\x9A\xFD i-'1,.\"*";
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (const char* country : {"US", "GE", "DE", "SW", "FI", "SP", "CZ", "PO", "TK", "NL", "BP", "IT", "FR", "RU", "HU"}) {
        UseLanguage(country);
        std::vector<std::string> texts;
        for (int i = 0; i < 60; ++i) {
            std::string s;
            const int n = static_cast<int>(next() % 5);
            for (int k = 0; k < n; ++k) {
                s.push_back(alphabet[next() % (sizeof alphabet - 1)]);
            }
            texts.push_back(s);
        }
        // Insertion sort (no library sort: an inconsistent order is what is
        // being looked for), then every earlier text must not sort after a
        // later one. Such a sequence exists only for a consistent order.
        for (std::size_t i = 1; i < texts.size(); ++i) {
            for (std::size_t k = i; k > 0 && CompareText(texts[k - 1].c_str(), texts[k].c_str()) > 0; --k) {
                std::swap(texts[k - 1], texts[k]);
            }
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i; j < texts.size(); ++j) {
                const char* a = texts[i].c_str();
                const char* b = texts[j].c_str();
                EXPECT_LE(CompareText(a, b), 0) << country << " [" << a << "] [" << b << "]";
                EXPECT_EQ(Sign(CompareText(a, b)), -Sign(CompareText(b, a))) << country << " [" << a << "] [" << b << "]";
            }
        }
    }
    UseLanguage(nullptr);
}
