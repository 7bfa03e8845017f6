// National collation: accent folders and the text comparison.
#include "core/QMCAccentFolder.h"

#include <cstring>

#include "core/QMCLanguage.h"
#include "core/QMCTextTables.h"
#include "platform/codepages.h"

namespace {

// Read by Compare on each call and changed only through SetCollationMode, so one setting governs
// every folder at once: 0 selects ComparePrimary, any other value CompareSecondary.
std::int32_t g_CollationMode = 0;

// The cap used when a caller passes a limit of 0 or less; no key index reaches it, so the whole
// key is compared.
constexpr std::int32_t kNoLimit = 0x7fffffff;

// Characters of code page 1252 that the programs of steps name.
constexpr char kSharpS = static_cast<char>(0xDF);
// The ligatures are named in both cases: ExpandLigatures expands only the lowercase bytes, while
// ExpandGermanLigatures and one national program expand the uppercase bytes as well.
constexpr char kOELower = static_cast<char>(0x9C);
constexpr char kOEUpper = static_cast<char>(0x8C);
constexpr char kAELower = static_cast<char>(0xE6);
constexpr char kAEUpper = static_cast<char>(0xC6);

// Punctuation sets.
const char kQuote[] = "\"";
const char kApostrophe[] = "'";
const char kPunctuationA[] = "\"!#$%^&*_+=[];:?<>.";
const char kFrenchQuotes[] = "\xAB\xBB\"";
const char kItalianPunctuation[] = "\"'!#$%^&*_+-=[];:?<>.";
// The two German removal sets differ only in the digits: set A also drops 0 to 9, so key A ignores
// numbers that key D still compares.
const char kGermanRemoveA[] = " -1234567890!@#$%^&*()_+[]{};:'<>.?/\\";
const char kGermanRemoveB[] = " -!@#$%^&*()_+[]{};:'<>.?/\\";

// Pair tables that turn characters into others.
const std::uint8_t kStarToComma[] = {'*', ',', 0};
const std::uint8_t kCommaToBlank[] = {',', ' ', 0};
const std::uint8_t kHyphenToBlank[] = {'-', ' ', 0};
// Each mark in the list maps to a blank, so "a,b-c" becomes "a b c"; the trailing zero byte ends
// the table for MapPairs.
const std::uint8_t kDutchBlanks[] = {',', ' ', '-', ' ', '(', ' ', ')', ' ', ':', ' ', ';', ' ',
                                     '?', ' ', '\'', ' ', '"', ' ', 0};
const std::uint8_t kPolishBlanks[] = {'!', ' ', '#', ' ', '$', ' ', '%', ' ', '^', ' ', '&', ' ',
                                      '*', ' ', '_', ' ', '+', ' ', '=', ' ', '[', ' ', ']', ' ',
                                      ';', ' ', ':', ' ', '?', ' ', '<', ' ', '>', ' ', '.', ' ', 0};

// Turns a 0-based index into a 1-based position, so a difference at the first character gives 1 or
// -1 and 0 stays free to mean equal.
std::int32_t Position(std::size_t index) { return static_cast<std::int32_t>(index + 1); }

// Under a double-byte code page the steps leave double-byte characters
// whole: a trail byte is never taken for a character of its own.
bool IsLead(char c) {
    // Only code pages 932 and 949 are treated as double-byte; under any other code page every byte
    // counts as a character of its own.
    const std::uint16_t cp = GetCodePage();
    return (cp == 932 || cp == 949) && plat::IsDBCSLeadByteEx(cp, static_cast<plat::BYTE>(c));
}

// Calls f on every single-byte character of the text.
template <typename F>
void ForEachSingle(std::string& text, F f) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lead byte in the last place has no trail byte to skip, so it is passed to f like a
        // single-byte character.
        if (IsLead(text[i]) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        f(text[i]);
    }
}

// The accent table of the default program: the code page 1252 table, the
// 1250 one under that code page, none under the others (whose upper halves
// hold no Latin letters).
const std::uint8_t* DefaultProgramTable() {
    // Code page 0 is treated the same as 1252.
    switch (GetCodePage()) {
    case 0:
    case 1252:
        return textdata::kFoldDefault;
    case 1250:
        return textdata::kFoldCentral;
    default:
        return nullptr;
    }
}

// Only the lowercase ligature bytes are expanded; SetLanguage calls this after ToLower in every
// program that uses it.
void ExpandLigatures(QMCAccentFolder& f) {
    f.Expand(kSharpS, "ss");
    f.Expand(kOELower, "oe");
    f.Expand(kAELower, "ae");
}

// The sharp s expansion is a parameter so that key B can turn it into two sharp-s bytes while keys
// A and D turn it into "ss".
void ExpandGermanLigatures(QMCAccentFolder& f, const char* sharpS) {
    f.Expand(kSharpS, sharpS);
    f.Expand(kOEUpper, "OE");
    f.Expand(kOELower, "oe");
    f.Expand(kAELower, "ae");
    f.Expand(kAEUpper, "AE");
}

}  // namespace

void SetCollationMode(std::int32_t mode) { g_CollationMode = mode; }
std::int32_t GetCollationMode() { return g_CollationMode; }

// Every constructor that takes a text runs Reset, so the working copy starts as the plain text
// until a program of steps runs.
QMCAccentFolder::QMCAccentFolder(const char* text) : QMCString(text) { Reset(); }

QMCAccentFolder::QMCAccentFolder(const QMCBaseString& text) : QMCString(text) { Reset(); }

// The working copy is copied as it stands, so a key already folded stays folded in the copy.
QMCAccentFolder::QMCAccentFolder(const QMCAccentFolder& other) : QMCString(other), m_Work(other.m_Work) {}

QMCAccentFolder::~QMCAccentFolder() = default;

QMCAccentFolder& QMCAccentFolder::operator=(const char* text) {
    Assign(text);
    Reset();
    return *this;
}

QMCAccentFolder& QMCAccentFolder::operator=(const QMCBaseString& text) {
    Assign(text);
    Reset();
    return *this;
}

QMCAccentFolder& QMCAccentFolder::operator=(const QMCAccentFolder& other) {
    if (this != &other) {
        m_Work = other.m_Work;
    }
    return *this;
}

// Throws away every earlier step; each program and each German key starts from here, so steps
// never build on a previous program.
void QMCAccentFolder::Reset() { m_Work.assign(CStr()); }

// Pairs are applied one after another over the whole text, so a later pair sees what earlier pairs
// produced: with the pairs a to b and b to c, an 'a' ends up 'c'.
void QMCAccentFolder::MapPairs(const std::uint8_t* table) {
    if (table == nullptr) {
        table = textdata::kFoldDefault;
    }
    // The walk stops at the first pair with a zero byte on either side, so a zero target byte ends
    // the table as well.
    for (const std::uint8_t* pair = table; pair[0] != 0 && pair[1] != 0; pair += 2) {
        const char from = static_cast<char>(pair[0]);
        const char to = static_cast<char>(pair[1]);
        ForEachSingle(m_Work, [from, to](char& c) {
            if (c == from) {
                c = to;
            }
        });
    }
}

// Builds a new string rather than erasing in place; both bytes of a double-byte character are kept
// even when the trail byte appears in the set.
void QMCAccentFolder::RemoveChars(const char* set) {
    if (set == nullptr || set[0] == '\0') {
        return;
    }
    std::string kept;
    kept.reserve(m_Work.size());
    for (std::size_t i = 0; i < m_Work.size(); ++i) {
        const char c = m_Work[i];
        if (IsLead(c) && i + 1 < m_Work.size()) {
            kept.push_back(c);
            kept.push_back(m_Work[++i]);
        } else if (std::strchr(set, c) == nullptr) {
            kept.push_back(c);
        }
    }
    m_Work.swap(kept);
}

void QMCAccentFolder::Expand(char c, const char* text) {
    // When the character does not occur the text is left untouched and nothing is rebuilt;
    // otherwise "stra\xDFe" with the sharp s and "ss" becomes "strasse".
    if (text == nullptr || c == '\0' || m_Work.find(c) == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(m_Work.size() + 10);
    for (std::size_t i = 0; i < m_Work.size(); ++i) {
        const char w = m_Work[i];
        if (IsLead(w) && i + 1 < m_Work.size()) {
            out.push_back(w);
            out.push_back(m_Work[++i]);
        } else if (w == c) {
            out.append(text);
        } else {
            out.push_back(w);
        }
    }
    m_Work.swap(out);
}

// Each occurrence of text, found left to right without overlap, becomes the single byte c: with
// text "ss", "sss" becomes c followed by "s".
void QMCAccentFolder::ReplaceText(char c, const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    const std::size_t n = std::strlen(text);
    std::string out;
    out.reserve(m_Work.size());
    std::size_t i = 0;
    while (i < m_Work.size()) {
        // Near the end, compare looks only at the shorter tail, which cannot equal the whole text,
        // so the tail bytes are copied unchanged.
        if (m_Work.compare(i, n, text) == 0) {
            out.push_back(c);
            i += n;
        } else {
            out.push_back(m_Work[i]);
            ++i;
        }
    }
    m_Work.swap(out);
}

// A run of blanks shrinks to one blank; a single leading or trailing blank stays, so "a   b "
// becomes "a b ".
void QMCAccentFolder::CollapseBlanks() {
    std::string out;
    out.reserve(m_Work.size());
    for (char c : m_Work) {
        if (c == ' ' && !out.empty() && out.back() == ' ') {
            continue;
        }
        out.push_back(c);
    }
    m_Work.swap(out);
}

void QMCAccentFolder::ToLower() {
    // Case mapping goes byte by byte through ToLowerChar, skipping both bytes of each double-byte
    // character.
    ForEachSingle(m_Work, [](char& c) { c = static_cast<char>(ToLowerChar(static_cast<unsigned char>(c))); });
}

void QMCAccentFolder::ToUpper() {
    ForEachSingle(m_Work, [](char& c) { c = static_cast<char>(ToUpperChar(static_cast<unsigned char>(c))); });
}

void QMCAccentFolder::ToLowerTurkish() {
    ForEachSingle(m_Work, [](char& c) { c = static_cast<char>(ToLowerCharTurkish(static_cast<unsigned char>(c))); });
}

void QMCAccentFolder::ToUpperTurkish() {
    ForEachSingle(m_Work, [](char& c) { c = static_cast<char>(ToUpperCharTurkish(static_cast<unsigned char>(c))); });
}

// Looks at the working copy, not the stored text, so the answer depends on which steps have run; a
// null or empty set gives 0.
QMCFlag QMCAccentFolder::ContainsAny(const char* set) const {
    if (set == nullptr || set[0] == '\0') {
        return 0;
    }
    return m_Work.find_first_of(set) != std::string::npos ? 1 : 0;
}

void QMCAccentFolder::SetLanguage(std::uint16_t languageId) {
    // The order of steps differs between programs: some map accents before lowering case, so the
    // table sees the original case, and others lower first.
    Reset();
    switch (languageId) {
    case 1029:
        ToLower();
        MapPairs(textdata::kFoldCzech);
        RemoveChars(kQuote);
        break;
    case 1030:
        MapPairs(textdata::kFoldDanish);
        ToLower();
        MapPairs(kStarToComma);
        Expand(kSharpS, "ss");
        break;
    case 1031:
        // German leaves the plain text here; CompareTextN sends German comparisons to
        // QMCGermanFolder before SetLanguage is reached.
        break;  // German compares through QMCGermanFolder
    case 1032:
        ToLower();
        break;
    case 1033:
    case 2057:
        MapPairs();
        ToLower();
        ExpandLigatures(*this);
        RemoveChars(kQuote);
        RemoveChars(kApostrophe);
        break;
    case 1034:
        MapPairs(textdata::kFoldSpanish);
        ToLower();
        ExpandLigatures(*this);
        RemoveChars(kQuote);
        break;
    case 1035:
    case 1053:
        MapPairs(textdata::kFoldFinnishSwedish);
        ToLower();
        Expand(kOELower, "oe");
        Expand(kAELower, "ae");
        RemoveChars(kPunctuationA);
        MapPairs(kStarToComma);
        break;
    case 1036:
        MapPairs();
        ToLower();
        ExpandLigatures(*this);
        RemoveChars(kFrenchQuotes);
        break;
    case 1040:
        MapPairs();
        ToLower();
        RemoveChars(kItalianPunctuation);
        break;
    case 1043:
        ToLower();
        MapPairs(textdata::kFoldDutch);
        MapPairs(kDutchBlanks);
        break;
    case 1044:
        ToLower();
        MapPairs(textdata::kFoldNorwegian);
        Expand(kSharpS, "ss");
        Expand(kOELower, "oe");
        break;
    case 1045:
        ToLower();
        MapPairs(textdata::kFoldPolish);
        RemoveChars(kQuote);
        MapPairs(kPolishBlanks);
        break;
    case 1046:
        ToLower();
        MapPairs(textdata::kFoldBrazilian);
        RemoveChars(kQuote);
        MapPairs(kHyphenToBlank);
        Expand(kOEUpper, "OE");
        Expand(kOELower, "oe");
        Expand(kAELower, "ae");
        Expand(kAEUpper, "AE");
        break;
    case 1055:
        ToLowerTurkish();
        MapPairs(textdata::kFoldTurkish);
        break;
    case 1060:
        MapPairs(textdata::kFoldSlovenian);
        ToLower();
        MapPairs(kStarToComma);
        break;
    default:
        // MapPairs would replace a null table with the 1252 table, so the step is skipped instead
        // of applying that table under code pages it was not built for.
        if (const std::uint8_t* table = DefaultProgramTable()) {
            MapPairs(table);
        }
        ToLower();
        break;
    }
}

// Bytes of weight zero are compared by raw value at once; bytes of equal nonzero weight record
// only their first raw difference in tie, which decides only when no weight differs anywhere.
std::int32_t QMCAccentFolder::CompareKeys(QMCAccentFolder& other, std::int32_t limit) {
    if (limit <= 0) {
        limit = kNoLimit;
    }
    const std::string& a = m_Work;
    const std::string& b = other.m_Work;
    std::int32_t tie = 0;
    std::size_t i = 0;
    // The walk ends with a or with the limit; either way a b that goes on
    // past that point sorts after.
    for (; i < a.size() && static_cast<std::int64_t>(i) < limit; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        // Past the end of b the byte is taken as 0 and compared by its weight like any other byte.
        const auto cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        const std::uint8_t wa = GetSortWeight(ca);
        const std::uint8_t wb = GetSortWeight(cb);
        if (wa < wb) {
            return -Position(i);
        }
        if (wa > wb) {
            return Position(i);
        }
        if (wa == 0) {
            if (ca < cb) {
                return -Position(i);
            }
            if (ca > cb) {
                return Position(i);
            }
        } else if (tie == 0) {
            tie = static_cast<std::int32_t>(ca) - static_cast<std::int32_t>(cb);
        }
    }
    if (i < b.size()) {
        return -Position(i);
    }
    // A tie is returned with the position where the walk ended, not where the bytes differed: for
    // keys "ab" and "aB" with 'b' and 'B' sharing a nonzero weight, tie is 32, i ends at 2 and the
    // result is 3.
    return tie > 0 ? Position(i) : (tie < 0 ? -Position(i) : 0);
}

std::int32_t QMCAccentFolder::ComparePrimary(QMCAccentFolder& other, std::int32_t limit) {
    return CompareKeys(other, limit);
}

std::int32_t QMCAccentFolder::CompareSecondary(QMCAccentFolder& other, std::int32_t limit) {
    return CompareKeys(other, limit);
}

std::int32_t QMCAccentFolder::Compare(QMCAccentFolder& other, std::int32_t limit) {
    // Both national comparisons reach CompareKeys virtually, so a German folder's override is used
    // even through the base methods.
    return g_CollationMode == 0 ? ComparePrimary(other, limit) : CompareSecondary(other, limit);
}

std::int32_t QMCAccentFolder::CompareWith(const char* text, std::int32_t limit) {
    // The temporary gets no SetLanguage, so its key is the raw text while this side's key is
    // whatever steps have already run.
    QMCAccentFolder temporary(text);
    return ComparePrimary(temporary, limit);
}

// German.

QMCGermanFolder::~QMCGermanFolder() = default;

// Key A removes digits and punctuation, lowers case, maps accents through the default table and
// expands ligatures, so texts differing only in these ways tie.
void QMCGermanFolder::MakeKeyA() {
    Reset();
    RemoveChars(kGermanRemoveA);
    ToLower();
    MapPairs();
    ExpandGermanLigatures(*this, "ss");
    MapPairs(kCommaToBlank);
}

// Key B keeps case and accented letters, so it can tell apart texts that key A made equal; the
// sharp s becomes two sharp-s bytes, the same length as "ss" in key A.
void QMCGermanFolder::MakeKeyB() {
    Reset();
    RemoveChars(kGermanRemoveB);
    ExpandGermanLigatures(*this, "\xDF\xDF");
    MapPairs(kCommaToBlank);
}

// Key D matches key A except that digits are kept.
void QMCGermanFolder::MakeKeyD() {
    Reset();
    RemoveChars(kGermanRemoveB);
    ToLower();
    MapPairs();
    ExpandGermanLigatures(*this, "ss");
    MapPairs(kCommaToBlank);
}

// Unlike the base comparison there is no deferred tie: bytes of equal weight are compared by raw
// value at once, so the first differing byte decides.
std::int32_t QMCGermanFolder::CompareKeys(QMCAccentFolder& other, std::int32_t limit) {
    if (limit <= 0) {
        limit = kNoLimit;
    }
    const std::string a = GetKey();
    const std::string b = other.GetKey();
    std::size_t i = 0;
    for (; i < a.size() && static_cast<std::int64_t>(i) < limit; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        const std::uint8_t wa = GetSortWeight(ca);
        const std::uint8_t wb = GetSortWeight(cb);
        if (wa < wb || (wa == wb && ca < cb)) {
            return -Position(i);
        }
        if (wa > wb || (wa == wb && ca > cb)) {
            return Position(i);
        }
    }
    if (i < b.size()) {
        return -Position(i);
    }
    return 0;
}

// Casting to QMCBaseString picks the text constructor rather than the copy constructor, so the
// other folder starts from the stored text; key D is tried only when key A ties, and this folder's
// working copy keeps the last key made.
std::int32_t QMCGermanFolder::CompareSecondary(QMCAccentFolder& other, std::int32_t limit) {
    // The other text's keys are made in a German folder of its own.
    QMCGermanFolder german(static_cast<const QMCBaseString&>(other));
    QMCGermanFolder* g = &german;
    MakeKeyA();
    g->MakeKeyA();
    std::int32_t r = CompareKeys(*g, limit);
    if (r == 0) {
        MakeKeyD();
        g->MakeKeyD();
        r = CompareKeys(*g, limit);
    }
    return r;
}

// Keys A and B are compared in turn, and the two texts' lengths decide only when both keys tie.
std::int32_t QMCGermanFolder::ComparePrimary(QMCAccentFolder& other, std::int32_t limit) {
    // The other text's keys are made in a German folder of its own.
    QMCGermanFolder german(static_cast<const QMCBaseString&>(other));
    QMCGermanFolder* g = &german;
    MakeKeyA();
    g->MakeKeyA();
    std::int32_t r = CompareKeys(*g, limit);
    if (r != 0) {
        return r;
    }
    MakeKeyB();
    g->MakeKeyB();
    r = CompareKeys(*g, limit);
    if (r != 0) {
        return r;
    }
    Reset();
    g->Reset();
    const std::int32_t la = GetLength();
    const std::int32_t lb = g->GetLength();
    if (la > lb) {
        return -lb;
    }
    if (la < lb) {
        return la;
    }
    return 0;
}

std::int32_t CompareTextN(const char* a, const char* b, std::int32_t limit) {
    // German always uses CompareSecondary and ignores the collation mode; every other language
    // folds both texts with the same program, and Compare then honours the mode.
    if (GetLanguageId() == 1031) {
        QMCGermanFolder fa(a);
        QMCGermanFolder fb(b);
        return fa.CompareSecondary(fb, limit);
    }
    QMCAccentFolder fa(a);
    QMCAccentFolder fb(b);
    fa.SetLanguage(GetLanguageId());
    fb.SetLanguage(GetLanguageId());
    return fa.Compare(fb, limit);
}

std::int32_t CompareText(const char* a, const char* b) { return CompareTextN(a, b, kNoLimit); }
