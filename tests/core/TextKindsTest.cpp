// Text kinds, character maps, sort kinds, kinded strings and the 16-bit
// character functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "core/QMCArchive.h"
#include "core/QMCLanguage.h"
#include "core/QMCSortKind.h"
#include "core/QMCTextKind.h"
#include "core/QMCUnicodeChar.h"
#include "platform/codepages.h"

namespace {

// Restores the process's ANSI code page when it goes out of scope, so a test that calls SetACP
// does not change the page seen by later tests.
struct CodePageGuard {
    plat::UINT saved = plat::GetACP();
    ~CodePageGuard() { plat::SetACP(saved); }
};

// A map with a Windows column (0) and a Unicode column (1) for the codes of
// code page 1252's upper half that are Latin-1 letters, identity rows.
void FillLatin1(QMCCharMapKind& map) {
    // In a void helper the ASSERT only returns from FillLatin1; the calling test keeps running
    // with a map that may be empty.
    ASSERT_EQ(map.SetColumnCount(2), 1);
    map.NameColumn(0, "Windows");
    map.NameColumn(1, "Unicode");
    for (int code = 0; code < 256; ++code) {
        map.SetEntry(0, code, static_cast<std::uint16_t>(code), 1);
        const bool latin1 = code < 0x80 || code >= 0xA0;
        // Codes 0x80-0x9F get U+FFFD, the replacement character, in the Unicode column. Flag 1
        // stores each value even when the column already holds it; the 32 repeated U+FFFD entries
        // need this.
        map.SetEntry(1, code, static_cast<std::uint16_t>(latin1 ? code : 0xFFFD), 1);
    }
}

// UpperConversion ignores its argument, and AddArgument shifts each code by its argument; the
// chain and converter tests pass these functions in.
std::uint16_t UpperConversion(std::uint16_t c, std::intptr_t) { return ToUpper16(c); }
std::uint16_t AddArgument(std::uint16_t c, std::intptr_t argument) { return static_cast<std::uint16_t>(c + argument); }

}  // namespace

TEST(MultiByteKind, CharacterLengthsFollowTheCodePage) {
    CodePageGuard guard;
    // With code page 932, 0x82 starts a two-byte character while 0xA1 stands alone.
    plat::SetACP(932);
    QMCMultiByteKind kind;
    EXPECT_EQ(kind.CharLength("A"), 1);
    EXPECT_EQ(kind.CharLength("\x82\xA0"), 2);
    EXPECT_EQ(kind.CharLength("\xA1"), 1);  // half-width katakana
    EXPECT_EQ(kind.IsDoubleByte("\x82\xA0"), 1);
    // A lead byte followed directly by the terminator is not counted as double-byte.
    EXPECT_EQ(kind.IsDoubleByte("\x82"), 0);  // cut by the terminator
    char text[] = "a\x82\x81";                // a, full-width a
    // The first call changes only the 'a'; the second works on the two-byte character, and its
    // trail byte changes from 0x81 to 0x60.
    kind.ToUpper(text);
    kind.ToUpper(text + 1);
    EXPECT_EQ(std::string(text), "A\x82\x60");
    kind.ToLower(text + 1);
    EXPECT_EQ(std::string(text), "A\x82\x81");
    plat::SetACP(1252);
    QMCMultiByteKind western;
    EXPECT_EQ(western.CharLength("A"), 1);
    EXPECT_EQ(western.CharLength("\x82"), 1);
    // Even an empty text reports length 1, so a loop that steps by CharLength always moves
    // forward.
    EXPECT_EQ(western.CharLength(""), 1);
    EXPECT_EQ(western.Clone(), nullptr);  // text kinds make no copy
    EXPECT_EQ(western.CanConvert(1, 2), 1);
}

TEST(CharMapKind, ColumnsAndNames) {
    QMCCharMapKind map;
    // A new map reports flag 1.
    EXPECT_EQ(map.GetFlag(), 1);
    EXPECT_EQ(map.SetColumnCount(3), 1);
    map.SetEntry(1, 5, 77, 1);
    // The column count is fixed by the first call that succeeds; later calls still return 1 but
    // keep 3 columns and the stored entries.
    EXPECT_EQ(map.SetColumnCount(5), 1);  // a second call changes nothing
    EXPECT_EQ(map.GetColumnCount(), 3);
    EXPECT_EQ(map.GetEntry(1, 5), 77);
    map.NameColumn(2, "All");
    // Naming column 2 "All" makes it the Windows column; renaming it "Mac" does not clear that.
    EXPECT_EQ(map.GetWindowsColumn(), 2);
    map.NameColumn(2, "Mac");
    EXPECT_EQ(map.GetWindowsColumn(), 2);
    EXPECT_EQ(map.GetUnicodeColumn(), -1);
    map.NameColumn(1, "Unicode");
    EXPECT_EQ(map.GetUnicodeColumn(), 1);
    map.NameColumn(0, "Windows");
    EXPECT_EQ(map.GetWindowsColumn(), 0);
    // Indexes beyond the columns name nothing.
    map.NameColumn(3, "Unicode");
    map.NameColumn(-1, "Windows");
    EXPECT_EQ(map.GetUnicodeColumn(), 1);
    EXPECT_EQ(map.GetWindowsColumn(), 0);
    QMCCharMapKind big;
    // A count above kMaxColumns or below zero returns 0 and leaves the map with no columns.
    EXPECT_EQ(big.SetColumnCount(QMCCharMapKind::kMaxColumns + 1), 0);
    EXPECT_EQ(big.SetColumnCount(-2), 0);
    EXPECT_EQ(big.GetColumnCount(), 0);
}

TEST(CharMapKind, EntriesLookupAndPairs) {
    QMCCharMapKind map;
    map.SetColumnCount(3);
    map.NameColumn(0, "Windows");
    map.NameColumn(1, "Unicode");
    // Windows column: the entry at the value's position takes the index.
    map.SetEntry(0, 7, 65, 1);
    EXPECT_EQ(map.GetEntry(0, 65), 7);
    map.SetEntry(0, 9, 0, 1);
    EXPECT_EQ(map.GetEntry(0, 0), 9);
    // Other columns: the entry at the index takes the value.
    map.SetEntry(1, 65, 0x391, 1);
    EXPECT_EQ(map.GetEntry(1, 65), 0x391);
    // Flag 0: a value the column holds is not stored again.
    map.SetEntry(1, 66, 0x391, 0);
    EXPECT_EQ(map.GetEntry(1, 66), 0);
    EXPECT_EQ(map.ColumnHolds(1, 0x391), 1);
    EXPECT_EQ(map.ColumnHolds(2, 0x391), 0);
    // Lookup: the Windows entry at the found index, entry 0 when none.
    std::int32_t index = 99;
    // Lookup searches column 1 for the value, sets index to where it was found (65) and returns
    // the Windows entry at that index (7). When the value is absent, index becomes -1 and Windows
    // entry 0 comes back, which is 9 from the write above.
    EXPECT_EQ(map.Lookup(0x391, 1, &index), 7);
    EXPECT_EQ(index, 65);
    EXPECT_EQ(map.Lookup(0x1234, 1, &index), 9);
    EXPECT_EQ(index, -1);
    // Indexes and values beyond the tables are ignored, never stored.
    map.SetEntry(0, 3, 300, 1);     // value 300 is no code
    map.SetEntry(1, 256, 5, 1);     // index 256 is outside the column
    map.SetEntry(1, -1, 5, 1);
    map.SetEntry(7, 1, 5, 1);       // no column 7
    EXPECT_EQ(map.GetEntry(1, 256), 0);
    EXPECT_EQ(map.GetEntry(7, 1), 0);
    EXPECT_EQ(map.ColumnHolds(1, 5), 0);
    // Column 42 does not exist, so Lookup falls back to Windows entry 0, which is 9.
    EXPECT_EQ(map.Lookup(5, 42), 9);
    // Pairs only in the Windows column.
    map.SetPair(1, 'a', 'b');
    std::uint16_t partner = 1, back = 1;
    // GetPair gives the code's partner and the code that pairs back to it: 'a' leads to 'b', and
    // 'b' leads back to 'a'.
    map.GetPair('a', partner, back);
    EXPECT_EQ(partner, 0);
    map.SetPair(0, 'a', 'b');
    map.GetPair('a', partner, back);
    EXPECT_EQ(partner, 'b');
    map.GetPair('b', partner, back);
    EXPECT_EQ(back, 'a');
    // Code 1000 lies outside the table, so nothing is recorded and both outputs are 0.
    map.SetPair(0, 'c', 1000);  // beyond the table
    map.GetPair(1000, partner, back);
    EXPECT_EQ(partner, 0);
    EXPECT_EQ(back, 0);
    char text[] = "abc";
    // 'a' becomes its partner 'b'; 'c' has no pair and stays.
    map.TranslateChar(text);
    map.TranslateChar(text + 2);
    EXPECT_EQ(std::string(text), "bbc");
    // Only the first character is turned back, from 'b' to 'a'.
    map.TranslateCharBack(text);
    EXPECT_EQ(std::string(text), "abc");
}

TEST(CharMapKind, TranslationNeedsColumns) {
    QMCCharMapKind map;
    char c[] = "a";
    map.TranslateChar(c);
    EXPECT_EQ(c[0], 'a');
    // A pair set while the map has no columns is dropped, and adding a column later does not bring
    // it back.
    map.SetPair(0, 'a', 'z');  // no columns: nothing recorded
    map.SetColumnCount(1);
    map.TranslateChar(c);
    EXPECT_EQ(c[0], 'a');
}

TEST(CharMapKind, CaseThroughUnicode) {
    QMCCharMapKind map;
    FillLatin1(map);
    // Both directions go through the Unicode column; 0x3A9 is not in that column, so FromUnicode
    // returns it unchanged.
    EXPECT_EQ(map.ToUnicode(0xE9), 0xE9);
    EXPECT_EQ(map.FromUnicode(0xC9), 0xC9);
    EXPECT_EQ(map.FromUnicode(0x3A9), 0x3A9);  // not in the map: unchanged
    char text[] = "a\xE9\xDF";
    // Each step moves by CharLength. 0xE9 becomes 0xC9 and 0xDF stays, which agrees with ToUpper16
    // on the same codes because the map's rows are identity.
    for (char* p = text; *p; p += map.CharLength(p)) {
        map.ToUpper(p);
    }
    EXPECT_EQ(std::string(text), "A\xC9\xDF");
    map.ToLower(text + 1);
    EXPECT_EQ(std::string(text), "A\xE9\xDF");
}

TEST(CharMapKind, CloneAndShare) {
    QMCCharMapKind local;
    FillLatin1(local);
    QMCRef handle;
    // The map lives on the stack, so ShareInto puts a heap clone with a count of 1 into the
    // handle; a clone that is already heap-owned returns itself from Clone.
    local.ShareInto(handle);  // not heap-owned: a counted clone
    ASSERT_NE(handle.Get(), nullptr);
    EXPECT_NE(handle.Get(), &local);
    EXPECT_EQ(handle.Get()->IsHeapOwned(), 1);
    EXPECT_EQ(handle.Get()->GetRefCount(), 1);
    auto* clone = static_cast<QMCCharMapKind*>(handle.Get());
    EXPECT_EQ(clone->GetEntry(1, 0xE9), 0xE9);
    EXPECT_EQ(clone->Clone(), clone);  // heap-owned: itself
}

TEST(CharMapKind, StoredFormRoundTripsAndRejectsBadData) {
    QMCCharMapKind map;
    FillLatin1(map);
    map.SetPair(0, 'x', 'y');
    char path[] = "/tmp/pw_charmap_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The inner scope closes the writer before the file is opened for reading.
        QMCOutArchive out(path);
        map.Write(out);
        ASSERT_EQ(out.Close(), 1);
    }
    {
        QMCArchive in(0, path);
        QMCCharMapKind copy;
        ASSERT_EQ(copy.Read(in), 1);
        EXPECT_EQ(copy.GetColumnCount(), 2);
        EXPECT_EQ(copy.GetWindowsColumn(), 0);
        EXPECT_EQ(copy.GetUnicodeColumn(), 1);
        EXPECT_EQ(copy.GetEntry(1, 0xE9), 0xE9);
        std::uint16_t partner = 0, back = 0;
        copy.GetPair('x', partner, back);
        EXPECT_EQ(partner, 'y');
    }
    unlink(path);
    // Hostile headers: a huge column count, column indexes beyond the count,
    // and data cut short.
    auto header = [](std::int32_t w, std::int32_t u, std::int32_t n) {
        std::string s;
        for (std::int32_t v : {w, u, n}) {
            for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
        return s;
    };
    {
        // A column count of 0x7FFFFFFF is turned down before any table is built, and the map keeps
        // no columns.
        std::string data = header(0, 1, 0x7FFFFFFF);
        QMCArchive in(data.data(), static_cast<std::uint32_t>(data.size()));
        QMCCharMapKind m;
        EXPECT_EQ(m.Read(in), 0);
        EXPECT_EQ(m.GetColumnCount(), 0);
    }
    {
        // One column plus 2048 zero bytes reads back, but column indexes 5 and -7 lie beyond the
        // count, so both named columns come back as -1.
        std::string data = header(5, -7, 1) + std::string(2 * 256 * 4, '\0');
        QMCArchive in(data.data(), static_cast<std::uint32_t>(data.size()));
        QMCCharMapKind m;
        EXPECT_EQ(m.Read(in), 1);
        EXPECT_EQ(m.GetWindowsColumn(), -1);
        EXPECT_EQ(m.GetUnicodeColumn(), -1);
    }
    {
        // With only 100 bytes after the header the read fails and the map keeps no columns.
        std::string data = header(0, 0, 1) + std::string(100, '\0');
        QMCArchive in(data.data(), static_cast<std::uint32_t>(data.size()));
        QMCCharMapKind m;
        EXPECT_EQ(m.Read(in), 0);
        EXPECT_EQ(m.GetColumnCount(), 0);
    }
}

TEST(TextKindChain, SharesAndConverts) {
    // The map is heap-owned, so chains take counted handles to it instead of clones.
    auto* map = new QMCCharMapKind;
    map->SetHeapOwned(1);
    FillLatin1(*map);
    {
        QMCTextKindChain one(*map);
        EXPECT_EQ(one.GetHandle(0).Get(), map);
        EXPECT_EQ(map->GetRefCount(), 1);
        // Each argument takes its own handle, so naming the map twice adds 2 (1 + 2 = 3), three
        // times adds 3 more (6), and copying the three-kind chain adds 3 again (9).
        QMCTextKindChain two(*map, *map);
        EXPECT_EQ(map->GetRefCount(), 3);
        QMCTextKindChain three(*map, *map, *map);
        EXPECT_EQ(map->GetRefCount(), 6);
        QMCTextKindChain copy;
        copy = three;  // handles 3, 1, 2
        EXPECT_EQ(map->GetRefCount(), 9);
        // Handle 3 is empty in the copy.
        EXPECT_EQ(copy.GetHandle(3).Get(), nullptr);
    }
    // The last chain released the map.
    QMCTextKindChain upper(&UpperConversion);
    // A chain built from a function keeps it in handle 1.
    ASSERT_NE(upper.GetHandle(1).Get(), nullptr);
    EXPECT_EQ(upper.ConvertChar('a'), 'A');
    // Characters are converted before they are compared: "ab" sorts before "ABC" as the shorter
    // text, and a null text sorts first.
    EXPECT_EQ(upper.Compare("abc", "ABC"), 0);
    EXPECT_LT(upper.Compare("abc", "ABD"), 0);
    EXPECT_LT(upper.Compare("ab", "ABC"), 0);
    EXPECT_GT(upper.Compare("abc", nullptr), 0);
    QMCTextKindChain plus(&AddArgument, 2);
    // With argument 2, 'a' moves two codes to 'c'.
    EXPECT_EQ(plus.ConvertChar('a'), 'c');
    QMCCharConverter converter(&AddArgument, 1);
    QMCString s("HAL");
    converter.Convert(s);
    // Each character moves up by one: H to I, A to B, L to M.
    EXPECT_EQ(std::string(s.CStr()), "IBM");
}

TEST(TextKindChain, NotHeapOwnedKindIsCloned) {
    QMCCharMapKind local;
    FillLatin1(local);
    // The stack map is cloned into the chain; the multi-byte kind's Clone returns null, so that
    // chain's handle stays empty.
    QMCTextKindChain chain(local);
    ASSERT_NE(chain.GetHandle(0).Get(), nullptr);
    EXPECT_NE(chain.GetHandle(0).Get(), &local);
    QMCMultiByteKind multi;  // makes no copy: the handle stays empty
    QMCTextKindChain none(multi);
    EXPECT_EQ(none.GetHandle(0).Get(), nullptr);
    // Cloning the chain gives a heap-owned copy that shares the same handle objects; the test
    // deletes it itself.
    auto* cloned = static_cast<QMCTextKindChain*>(chain.Clone());
    EXPECT_EQ(cloned->IsHeapOwned(), 1);
    EXPECT_EQ(cloned->GetHandle(0).Get(), chain.GetHandle(0).Get());
    delete cloned;
}

TEST(SortKind, FromKindFromFileAndFolding) {
    QMCCharMapKind map;
    FillLatin1(map);
    // Keys: each code's upper-case partner.
    QMCSortKindFromKind upper(map, &UpperConversion);
    EXPECT_EQ(upper.GetKey('a'), 'A');
    EXPECT_EQ(upper.GetKey(0xE9), 0xC9);
    EXPECT_EQ(upper.GetKey('1'), '1');
    // Characters listed in the second argument are dropped and the rest become their keys: "a-b c"
    // gives "ABC".
    EXPECT_EQ(std::string(upper.FoldString("a-b c", "- ").CStr()), "ABC");
    QMCSortKind zero;
    // A key of 0 drops the character. For 'y' only the low byte of 0x159, 0x59 or 'Y', reaches the
    // folded text.
    zero.SetKey('x', 0);
    zero.SetKey('y', 0x159);
    EXPECT_EQ(std::string(zero.FoldString("xyx").CStr()), "Y");
    // From a file: a missing file keeps the map's Windows values.
    QMCSortKindFromFile missing(map, "no_such_table.srt");
    EXPECT_EQ(missing.GetKey('q'), 'q');
    char path[] = "/tmp/pw_sorttable_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string table;
    // Writes 256 numbers from 255 down to 0, comma-separated with a line break after every 16th,
    // so key i becomes 255 - i: 'q' (113) gets 142.
    for (int i = 0; i < 256; ++i) {
        table += std::to_string(255 - i) + (i % 16 == 15 ? "\r\n" : ",");
    }
    ASSERT_EQ(write(fd, table.data(), table.size()), static_cast<ssize_t>(table.size()));
    close(fd);
    EXPECT_EQ(missing.ReadTable(path), 1);
    EXPECT_EQ(missing.GetKey(0), 255);
    EXPECT_EQ(missing.GetKey('q'), 255 - 'q');
    // A short table changes nothing.
    fd = open(path, O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "1,2,3\r\n", 7), 7);
    close(fd);
    // A table of three numbers makes ReadTable return 0, and the new object keeps the map's
    // Windows values: key 0 is 0 and 'q' is 'q'.
    QMCSortKindFromFile shortFile(map, "x");
    EXPECT_EQ(shortFile.ReadTable(path), 0);
    EXPECT_EQ(shortFile.GetKey(0), 0);
    EXPECT_EQ(shortFile.GetKey('q'), 'q');
    unlink(path);
}

TEST(KindedString, ComparesBySortKeysThenChain) {
    auto* keys = new QMCSortKind;
    keys->SetHeapOwned(1);
    // The keys fold a-z onto A-Z and leave every other code as it is.
    for (int c = 0; c < 256; ++c) keys->SetKey(static_cast<unsigned char>(c), static_cast<std::uint16_t>(c));
    for (int c = 'a'; c <= 'z'; ++c) keys->SetKey(static_cast<unsigned char>(c), static_cast<std::uint16_t>(c - 32));
    auto* chain = new QMCTextKindChain(&AddArgument, 0);
    chain->SetHeapOwned(1);
    QMCKindedString a("apple");
    QMCKindedString b("APPLE");
    QMCKindedString c("apricot");
    a.SetSortKind(*keys);
    a.SetChain(*chain);
    EXPECT_EQ(keys->GetRefCount(), 1);
    // Equal keys: the chain (identity) decides by code.
    EXPECT_GT(a.Compare(b), 0);
    EXPECT_LT(a.Compare(c), 0);
    EXPECT_LT(b.Compare(a), 0);  // b has no handles: a's are used
    QMCKindedString copy(a);
    // The copy shares the sort kind, so its count rises to 2.
    EXPECT_EQ(keys->GetRefCount(), 2);
    EXPECT_EQ(copy.Compare(a), 0);
    QMCKindedString plain("b");
    // Neither string has handles, so plain character order puts "a" before "b". The value starts
    // at 0.
    EXPECT_LT(QMCKindedString("a").Compare(plain), 0);
    EXPECT_EQ(plain.GetValue(), 0);
    plain.SetValue(42);
    EXPECT_EQ(plain.GetValue(), 42);
    EXPECT_STREQ(plain.GetText(), "b");
}

TEST(NationalConversion, FollowsTheSortWeights) {
    SetupLanguage(1033, "DE");
    // The sort tables are rebuilt after each language change, so the national conversion sees the
    // new weights: 0xE5 sorts after 'z' here and before it once the second argument is null.
    SetupSortTables();
    QMCTextKindChain national(&NationalCharConversion);
    EXPECT_GT(national.Compare("\xE5", "z"), 0);  // å after z in Danish
    // The national conversion ignores case.
    EXPECT_EQ(national.Compare("ABC", "abc"), 0);
    SetupLanguage(1033, nullptr);
    SetupSortTables();
    EXPECT_LT(national.Compare("\xE5", "z"), 0);
}

TEST(Unicode16, CaseMapping) {
    struct Case {
        std::uint16_t c;
        std::uint16_t lower;
        std::uint16_t upper;
    };
    // Each row lists a code, its lower case and its upper case: 0xFF pairs with 0x178, 0x1C5
    // lowers to 0x1C6 and uppers to 0x1C4, 0xDF and 930 have no partner, final sigma (962) uppers
    // to 931, and 0x4E00 is unchanged.
    const Case cases[] = {
        {'A', 'a', 'A'},         {'z', 'z', 'Z'},         {0xC0, 0xE0, 0xC0},   {0xFF, 0xFF, 0x178},
        {0x178, 0xFF, 0x178},    {0x100, 0x101, 0x100},   {0x1C5, 0x1C6, 0x1C4}, {0xDF, 0xDF, 0xDF},
        {913, 945, 913},         {930, 930, 930},         {937, 969, 937},      {962, 962, 931},
        {969, 969, 937},         {1040, 1072, 1040},      {1046, 1078, 1046},   {1103, 1103, 1071},
        {0x4E00, 0x4E00, 0x4E00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLower16(c.c), c.lower) << c.c;
        EXPECT_EQ(ToUpper16(c.c), c.upper) << c.c;
    }
}

TEST(Unicode16, CompositionAndClasses) {
    // Combining marks run from 768 to 833; the codes just outside the range are not marks.
    EXPECT_EQ(IsCombiningMark(767), 0);
    EXPECT_EQ(IsCombiningMark(768), 1);
    EXPECT_EQ(IsCombiningMark(833), 1);
    EXPECT_EQ(IsCombiningMark(834), 0);
    EXPECT_EQ(Compose('A', 0x300), 0xC0);
    EXPECT_EQ(Compose('e', 0x301), 0xE9);
    EXPECT_EQ(Compose('A', 0x30C), 0x1CD);
    // Compose returns the base unchanged when the second code is not a mark or when the pair has
    // no precomposed form.
    EXPECT_EQ(Compose('A', 'B'), 'A');      // no mark
    EXPECT_EQ(Compose('q', 0x301), 'q');    // no such pair
    std::int32_t mark = 0;
    // Decompose returns the base and writes the mark, or -1 when the code does not split; the mark
    // pointer may be left out.
    EXPECT_EQ(Decompose(0xE9, &mark), 'e');
    EXPECT_EQ(mark, 0x301);
    EXPECT_EQ(Decompose(0x1CD, &mark), 'A');
    EXPECT_EQ(mark, 0x30C);
    EXPECT_EQ(Decompose(0xD7, &mark), 0xD7);  // × has no decomposition
    EXPECT_EQ(mark, -1);
    EXPECT_EQ(Decompose('A', &mark), 'A');
    EXPECT_EQ(mark, -1);
    EXPECT_EQ(Decompose(497, &mark), 497);
    EXPECT_EQ(Decompose(0xC5), 'A');
    // Every composable character round-trips.
    for (std::uint16_t c = 192; c < 497; ++c) {
        std::int32_t m = -1;
        std::uint16_t base = Decompose(c, &m);
        if (m >= 0) {
            EXPECT_EQ(Compose(base, static_cast<std::uint16_t>(m)), c) << c;
        }
    }
    const struct {
        std::uint16_t c;
        QMCFlag latin;
    } letters[] = {{'A', 1}, {'z', 1}, {'1', 0}, {191, 0}, {192, 1}, {215, 0}, {247, 0}, {496, 1}, {497, 0}};
    for (const auto& l : letters) {
        EXPECT_EQ(IsLatinLetter(l.c), l.latin) << l.c;
    }
    const struct {
        std::uint16_t c;
        std::int32_t cls;
    } classes[] = {{'a', 1},     {0x0301, 1},  {0x2010, 1},  {0x2150, 1},  {0x03B1, 2},  {1046, 3},
                   {0x0531, 4},  {0x05D0, 5},  {0x0627, 6},  {0xFE80, 6},  {0xFEFF, 0},  {0x0915, 7},
                   {0x0E01, 16}, {0x10D0, 19}, {0x3042, 20}, {0x30A2, 21}, {0x3105, 22}, {0x3001, 23},
                   {0x3200, 23}, {0x3131, 24}, {0x3400, 24}, {0x3CFF, 24}, {0x3D00, 0},  {0x2460, 1},
                   {0x4E00, 25}, {0x8BFF, 25}, {0x8C00, 0},  {0xAC00, 0},  {0x0700, 0}};
    // The cases probe range edges: 0x3CFF is in class 24 and 0x3D00 in none, 0x8BFF in 25 and
    // 0x8C00 in none, and 0xAC00 and 0x0700 get 0.
    for (const auto& k : classes) {
        EXPECT_EQ(GetScriptClass(k.c), k.cls) << std::hex << k.c;
    }
}
