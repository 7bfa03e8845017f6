// The string family: comparison, search, the bounded substring operations,
// ownership and copying, stream form, string table and the free helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/QMCString.h"
#include "platform/resource_pack.h"
#include "platform/resources.h"

namespace {

// Builds the text from the data pointer and the length rather than from a terminator, so a view
// into a larger block compares by its exact length; a null data pointer gives an empty string.
std::string Text(const QMCBaseString& s) {
    return s.GetData() ? std::string(s.GetData(), static_cast<std::size_t>(s.GetLength())) : std::string();
}

// A null text and an empty text count as equal. Letters fold only within A-Z, so the two Latin-1
// bytes in the last case stay different.
TEST(Strings, EqualityIgnoresCaseOfLetters) {
    struct Case {
        const char* a;
        const char* b;
        int equal;
    } cases[] = {
        {"abc", "ABC", 1}, {"", nullptr, 1},   {nullptr, nullptr, 1}, {"", "a", 0},
        {"a", nullptr, 0}, {"abc", "abd", 0},  {"abc", "ab", 0},      {"Zz_1", "zZ_1", 1},
        {"\xC4", "\xE4", 0},  // only A-Z fold
    };
    for (const Case& c : cases) {
        QMCBaseString a(c.a), b(c.b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        EXPECT_EQ(a.IsDifferent(b), !c.equal);
        // IsEqual, IsDifferent and operator== must agree on every case.
        EXPECT_EQ(a == b, c.equal != 0);
    }
}

// The "_" case shows the direction of folding: '_' is 0x5F and 'a' is 0x61, so "_" sorts first;
// folded to upper case instead, 'A' (0x41) would come first. Null and empty are equal, so neither
// is less than the other.
TEST(Strings, OrderIgnoresCaseAndIsSafeOnEmptyStrings) {
    struct Case {
        const char* a;
        const char* b;
        int less;
    } cases[] = {
        {"a", "B", 1},   {"B", "a", 0},          {"abc", "ABD", 1}, {"ab", "abc", 1},
        {"abc", "ab", 0}, {"ABC", "abc", 0},     {nullptr, "a", 1}, {"a", nullptr, 0},
        {"", "a", 1},    {nullptr, nullptr, 0},  {"", nullptr, 0},  {nullptr, "", 0},
        {"_", "a", 1},   // letters fold to lower case before comparing
    };
    for (const Case& c : cases) {
        QMCBaseString a(c.a), b(c.b);
        EXPECT_EQ(a.IsLess(b), c.less) << (c.a ? c.a : "null") << " < " << (c.b ? c.b : "null");
    }
    QMCString s("x");
    QMCBaseString view(s.GetData());
    // A view of the same buffer is equal, so IsLess gives 0.
    EXPECT_EQ(s.IsLess(view), 0);  // same buffer
}

// Read from the cases, Mid(a, b) runs from a through b inclusive, both clamped: Mid(-3, 1) gives
// "ab" and Mid(2, 1) gives nothing. Span(a, b) is half-open, a -1 end means the end of the text,
// and a negative start gives nothing. UpTo includes its index and From starts at it.
TEST(Strings, BoundedSubstrings) {
    // op: M = Mid(a, b), L = Left(a), R = Right(a), S = Span(a, b),
    //     U = UpTo(a), F = From(a)
    struct Case {
        const char* text;
        char op;
        int a;
        int b;
        const char* expected;
    } cases[] = {
        {"abc", 'L', 0, 0, ""},      {"abc", 'L', -4, 0, ""},   {"abc", 'L', 2, 0, "ab"},
        {"abc", 'L', 3, 0, "abc"},   {"abc", 'L', 5, 0, "abc"}, {"abc", 'R', 0, 0, ""},
        {"abc", 'R', -1, 0, ""},     {"abc", 'R', 2, 0, "bc"},  {"abc", 'R', 5, 0, "abc"},
        {"abc", 'M', -3, 1, "ab"},   {"abc", 'M', 1, 1, "b"},   {"abc", 'M', 2, 1, ""},
        {"abc", 'M', 1, 3, "bc"},    {"abc", 'M', 0, 99, "abc"},  // past the end: clamped
        {"abc", 'M', 3, 5, ""},      {"abc", 'M', 50, 60, ""},  {"", 'M', 0, 5, ""},
        {nullptr, 'M', 0, 5, ""},    {"abcd", 'S', 1, 2, "b"},  {"abcd", 'S', 1, -1, "bcd"},
        {"abcd", 'S', -1, 2, ""},    {"abcd", 'S', 0, 4, "abcd"}, {"abcd", 'S', 2, 2, ""},
        {"abcd", 'S', 3, 1, ""},     {"abcd", 'S', 9, -1, ""},  {"abcd", 'S', 1, 99, "bcd"},
        {"abcd", 'S', -5, 2, ""},    {"abcd", 'U', 1, 0, "ab"}, {"abcd", 'F', 1, 0, "bcd"},
        {"abcd", 'F', 4, 0, ""},     {nullptr, 'L', 2, 0, ""},  {nullptr, 'R', 2, 0, ""},
    };
    for (const Case& c : cases) {
        QMCString s(c.text);
        QMCString r;
        switch (c.op) {
            case 'M': r = s.Mid(c.a, c.b); break;
            case 'L': r = s.Left(c.a); break;
            case 'R': r = s.Right(c.a); break;
            case 'S': r = s.Span(c.a, c.b); break;
            case 'U': r = s.UpTo(c.a); break;
            case 'F': r = s.From(c.a); break;
        }
        EXPECT_EQ(Text(r), c.expected) << (c.text ? c.text : "null") << " " << c.op << "(" << c.a << ","
                                       << c.b << ")";
        // The result must have its exact length, not only the right leading characters.
        EXPECT_EQ(r.GetLength(), static_cast<std::int32_t>(std::strlen(c.expected)));
    }
    QMCString s("abcd");
    EXPECT_EQ(Text(s.SpanTo(2)), "ab");
    EXPECT_EQ(Text(s.SpanFrom(2)), "cd");
}

TEST(Strings, SubstringsOfAViewIntoALargerBlock) {
    // A view need not end at a terminator: the operations stay within it.
    const char block[] = "abcdefgh";
    // The view covers "cde" with no terminator after it; 'f', "ef" and "gh" follow in memory but
    // must not be found.
    QMCBaseString view(block + 2, 3);  // "cde"
    EXPECT_EQ(Text(view.Mid(0, 99)), "cde");
    EXPECT_EQ(Text(view.Right(2)), "de");
    EXPECT_EQ(Text(view.Span(1, -1)), "de");
    EXPECT_EQ(view.FindChar('f'), -1);
    EXPECT_EQ(view.FindString("ef"), nullptr);
    EXPECT_EQ(view.FindOneOf("gh"), nullptr);
    EXPECT_TRUE(view.IsEqual(QMCBaseString("CDE")));
    EXPECT_FALSE(view.IsEqual(QMCBaseString("cdef")));
    // Copying a view into an owned string gives it a terminator, so CStr ends after "cde".
    QMCString copy(view);
    EXPECT_EQ(std::string(copy.CStr()), "cde");
}

TEST(Strings, PointerForms) {
    QMCString s("key=value");
    // FindChar gives index 3, so eq points at the '='.
    const char* eq = s.GetData() + s.FindChar('=');
    EXPECT_EQ(Text(s.SpanToPointer(eq)), "key");
    EXPECT_EQ(Text(s.SpanFromPointer(eq + 1)), "value");
    // The pointer span is half-open: from index 1 up to but not including '=', giving "ey".
    EXPECT_EQ(Text(s.SpanPointer(s.GetData() + 1, eq)), "ey");
    EXPECT_EQ(Text(s.SpanFromPointer(nullptr)), "");
    // A null end pointer takes the whole text and a null start gives nothing; a pointer outside
    // the string is handled the same way as null, as the last two checks show.
    EXPECT_EQ(Text(s.SpanToPointer(nullptr)), "key=value");
    // UpToPointer includes the character pointed at, so the '=' is kept.
    EXPECT_EQ(Text(s.UpToPointer(eq)), "key=");
    EXPECT_EQ(Text(s.UpToPointer(nullptr)), "");
    const char other[] = "elsewhere";
    EXPECT_EQ(Text(s.SpanFromPointer(other)), "");
    EXPECT_EQ(Text(s.SpanToPointer(other)), "key=value");
}

TEST(Strings, Searching) {
    QMCString abc("abc");
    EXPECT_EQ(QMCString().FindChar('a'), -1);
    EXPECT_EQ(QMCString("").FindChar('a'), -1);
    EXPECT_EQ(abc.FindChar('c'), 2);
    // Searching is case-sensitive, unlike IsEqual and IsLess.
    EXPECT_EQ(abc.FindChar('C'), -1);
    EXPECT_EQ(abc.FindString("B"), nullptr);
    EXPECT_EQ(abc.FindString("bc"), abc.GetData() + 1);
    EXPECT_EQ(abc.FindString("abcd"), nullptr);
    EXPECT_EQ(QMCString().FindString("a"), nullptr);
    EXPECT_EQ(abc.FindOneOf("xc"), abc.GetData() + 2);
    EXPECT_EQ(abc.FindOneOf("xyz"), nullptr);
    EXPECT_EQ(abc.FindOneOf(nullptr), nullptr);
}

// Index 3 is the terminator's position and -1 lies before the text; both writes are ignored, and
// reading past the end gives 0.
TEST(Strings, SetAtStaysInside) {
    QMCString s("abc");
    s.SetAt(1, 'X');
    s.SetAt(3, 'Y');
    s.SetAt(-1, 'Z');
    EXPECT_EQ(std::string(s.CStr()), "aXc");
    EXPECT_EQ(s.GetAt(1), 'X');
    EXPECT_EQ(s.GetAt(7), 0);
}

TEST(Strings, OwnershipAndCopies) {
    // A string made from null has no buffer, yet GetData still returns a readable empty text;
    // GetText gives null for both the null and the empty string.
    QMCString nullText(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullText.GetBuffer(), nullptr);
    EXPECT_STREQ(nullText.GetData(), "");  // readable even without a buffer
    EXPECT_EQ(nullText.GetLength(), 0);
    EXPECT_EQ(nullText.GetText(), nullptr);
    EXPECT_STREQ(nullText.CStr(), "");

    QMCString empty("");
    ASSERT_NE(empty.GetBuffer(), nullptr);  // a one-byte buffer
    EXPECT_EQ(empty.GetData()[0], 0);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetText(), nullptr);

    // The cast selects the length constructor, which reserves a buffer but holds no text.
    QMCString room(static_cast<std::int32_t>(10));
    ASSERT_NE(room.GetBuffer(), nullptr);
    EXPECT_EQ(room.GetLength(), 0);

    char source[] = "hello";
    QMCString owned(source);
    // The owned string copied "hello" at construction, so changing the source afterwards does not
    // reach it.
    source[0] = 'j';
    EXPECT_STREQ(owned.CStr(), "hello");

    QMCBaseString view(source);
    EXPECT_EQ(view.GetData(), source);  // a view only points
    QMCBaseString view2(view);
    EXPECT_EQ(view2.GetData(), source);

    QMCString copy(owned);
    EXPECT_NE(copy.GetData(), owned.GetData());
    // Assigning through a reference to itself must keep the text.
    const QMCString& same = copy;  // assigned to itself
    copy = same;
    EXPECT_STREQ(copy.CStr(), "hello");

    // Assigning a text that points into the string itself.
    QMCString s("abcdef");
    // The source points into the string's own buffer, so the text must be taken before that buffer
    // is replaced.
    s.Assign(s.GetData() + 2);
    EXPECT_STREQ(s.CStr(), "cdef");
    const char* before = s.GetData();
    // Assigning the string's own data leaves the buffer where it was.
    s.Assign(s.GetData());
    EXPECT_EQ(s.GetData(), before);
    s.Assign(QMCBaseString(s.GetData() + 1, 2));
    EXPECT_STREQ(s.CStr(), "de");

    s.AssignChar('q');
    EXPECT_STREQ(s.CStr(), "q");
    EXPECT_EQ(s.GetLength(), 1);

    // Assigning null frees the buffer and returns the string to the no-buffer state.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.GetBuffer(), nullptr);

    QMCString moved(std::move(owned));
    EXPECT_STREQ(moved.CStr(), "hello");
    EXPECT_EQ(owned.GetBuffer(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is checked
}

TEST(Strings, OwnedStringsReachedAsViewsStillOwn) {
    char text[] = "outside";
    QMCString owned("mine");
    QMCBaseString& asView = owned;
    // The owned string copies even when reached through a base reference, as the comment after the
    // Attach call states.
    asView.Attach(text);  // copies: the owned string never holds foreign text
    EXPECT_NE(owned.GetBuffer(), text);
    EXPECT_STREQ(owned.CStr(), "outside");
    QMCBaseString view(text);
    asView = view;
    EXPECT_NE(owned.GetBuffer(), text);
    asView.AttachString(QMCBaseString("again"));
    EXPECT_STREQ(owned.CStr(), "again");

    // A plain view only points: after AttachString it shares the owned string's buffer, so that
    // string must outlive the view.
    QMCBaseString plain;
    plain = view;  // a view just points
    EXPECT_EQ(plain.GetBuffer(), text);
    plain.Attach(nullptr);
    EXPECT_TRUE(plain.IsEmpty());
    plain.AttachString(owned);
    EXPECT_EQ(plain.GetBuffer(), owned.GetBuffer());
}

TEST(Strings, Numbers) {
    struct Case {
        std::int32_t value;
        const char* text;
    } cases[] = {{-12, "-12"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        QMCString s;
        s.SetInteger(c.value);
        EXPECT_STREQ(s.CStr(), c.text);
        EXPECT_EQ(s.ToInteger(), c.value);
    }
    EXPECT_EQ(QMCString().ToInteger(), 0);
    // Leading spaces are skipped and reading stops at the first non-digit; values out of range
    // clamp to the int32 limits instead of wrapping.
    EXPECT_EQ(QMCString("  42abc").ToInteger(), 42);
    EXPECT_EQ(QMCString("x").ToInteger(), 0);
    EXPECT_EQ(QMCString("99999999999").ToInteger(), 2147483647);
    EXPECT_EQ(QMCString("-99999999999").ToInteger(), -2147483647 - 1);
}

TEST(Strings, AppendAndConcatenation) {
    QMCString s("abc");
    const char* before = s.GetData();
    s.Append(QMCString());
    s.Append(QMCString(""));
    // The unchanged data pointer shows that appending an empty string does not reallocate.
    EXPECT_EQ(s.GetData(), before);  // nothing happens for an empty string
    EXPECT_STREQ(s.CStr(), "abc");

    s.Append("de");
    EXPECT_STREQ(s.CStr(), "abcde");
    EXPECT_EQ(s.GetLength(), 5);

    QMCString none;
    none.Append("xy");
    EXPECT_STREQ(none.CStr(), "xy");

    // Appending the string to itself must read the old text before the buffer grows, giving
    // "abcde" twice.
    s.Append(s);  // appending itself
    EXPECT_STREQ(s.CStr(), "abcdeabcde");

    QMCString t = QMCString("path") + g_PathSeparator + "file" + g_ExtWav;
    EXPECT_STREQ(t.CStr(), "path\\file.wav");
    EXPECT_STREQ((QMCBaseString() + "x").CStr(), "x");
}

TEST(Strings, TextStreamForm) {
    std::ostringstream out;
    out << QMCString("hi there") << QMCString() << QMCString("");
    // Each string is written as its length, a space, the characters and a space; null and empty
    // both give "0 ".
    EXPECT_EQ(out.str(), "8 hi there 0 0 ");

    std::istringstream in("8 hi there 3 abc -1 ");
    QMCString a, b, c("keep");
    in >> a >> b >> c;
    EXPECT_STREQ(a.CStr(), "hi there");
    EXPECT_STREQ(b.CStr(), "abc");
    EXPECT_STREQ(c.CStr(), "keep");  // a negative length reads nothing more

    // The length promises 100 characters but only 3 follow, so the stream fails and d keeps its
    // old text.
    std::istringstream shortIn("100 abc");
    QMCString d("keep");
    shortIn >> d;
    EXPECT_TRUE(shortIn.fail());
    EXPECT_STREQ(d.CStr(), "keep");

    // A length of two billion is turned down and the stream fails; d is left unchanged.
    std::istringstream hugeIn("2000000000 abc");
    shortIn.clear();
    hugeIn >> d;
    EXPECT_TRUE(hugeIn.fail());
    EXPECT_STREQ(d.CStr(), "keep");
}

TEST(Strings, LoadStringFromTheTable) {
    QMCString s("unchanged");
    // An id that is not in the table returns 0 and leaves the text alone.
    EXPECT_EQ(s.LoadString(65531), 0);
    EXPECT_STREQ(s.CStr(), "unchanged");
    // Skipped when the resource pack holds no strings.
    if (plat::pack::kStringCount == 0) GTEST_SKIP() << "no string table entries yet";
    const plat::pack::StringEntry& e = plat::pack::kStrings[0];
    ASSERT_EQ(s.LoadString(e.id), 1);
    std::string expected(e.text);
    // The loaded text is expected to keep at most 511 characters.
    if (expected.size() > 511) expected.resize(511);
    EXPECT_EQ(std::string(s.CStr()), expected);
}

TEST(Strings, ModuleAccessor) {
    EXPECT_EQ(QMCGetStringModule(), plat::GetModuleHandleA(nullptr));
    plat::HINSTANCE other = reinterpret_cast<plat::HINSTANCE>(&other);
    QMCSetStringModule(other);
    EXPECT_EQ(QMCGetStringModule(), other);
    // Setting null goes back to the program's own module handle.
    QMCSetStringModule(nullptr);
    EXPECT_EQ(QMCGetStringModule(), plat::GetModuleHandleA(nullptr));
}

// Letters are upper-cased and the first character goes in the highest byte: 'W' 0x57, 'A' 0x41,
// 'V' 0x56, 'E' 0x45. Shorter text leaves the low bytes zero, and only four characters are used.
TEST(Strings, FourCC) {
    EXPECT_EQ(MakeFourCC("wave"), MakeFourCC("WAVE"));
    EXPECT_EQ(MakeFourCC("WAVE"), 0x57415645u);
    EXPECT_EQ(MakeFourCC("ab"), 0x41420000u);
    EXPECT_EQ(MakeFourCC("riffle"), MakeFourCC("RIFF"));
    EXPECT_EQ(MakeFourCC(""), 0u);
    EXPECT_EQ(MakeFourCC(nullptr), 0u);
}

TEST(Strings, FreeHelpers) {
    // StrDupUpper returns a new copy that must be given back with StrFreeUpper.
    char* up = StrDupUpper("Mixed_Case 1");
    EXPECT_STREQ(up, "MIXED_CASE 1");
    StrFreeUpper(up);
    EXPECT_EQ(StrDupUpper(nullptr), nullptr);
    EXPECT_EQ(StrCompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(StrCompareNoCase("a", "B"), 0);
    // Null compares as an empty text, so "b" is greater and null equals "".
    EXPECT_GT(StrCompareNoCase("b", nullptr), 0);
    EXPECT_EQ(StrCompareNoCase(nullptr, ""), 0);
}

TEST(Strings, GlobalConstants) {
    // The case holds references bound to the globals themselves, so the check reads their real
    // data.
    struct Case {
        const QMCBaseString& s;
        const char* text;
    } cases[] = {
        {g_Tab1, "\t"},           {g_Tab2, "\t\t"},         {g_Tab3, "\t\t\t"},       {g_LineEnd, "\r\n"},
        {g_BlankLine, "\r\n\r\n"}, {g_BlockOpen0, "{\r\n"},  {g_BlockClose0, "}\r\n"}, {g_BlockOpen1, "\t{\r\n"},
        {g_BlockClose1, "\t}\r\n"}, {g_BlockOpen2, "\t\t{\r\n"}, {g_BlockClose2, "\t\t}\r\n"},
        {g_Separator, ","},       {g_ExtWav, ".wav"},       {g_ExtPag, ".pag"},       {g_ExtPng, ".png"},
        {g_ExtAni, ".ani"},       {g_ExtPan, ".pan"},       {g_ExtPin, ".pin"},       {g_ExtMic, ".mic"},
        {g_ExtSbm, ".sbm"},       {g_ExtPbk, ".pbk"},       {g_ExtTxt, ".txt"},       {g_ExtDib, ".dib"},
        {g_ExtTrs, ".trs"},       {g_ExtMov, ".mov"},       {g_ExtMovString, ".mov"}, {g_PathSeparator, "\\"},
        {g_EmptyString, ""},      {g_CursorArrow, "Arrow"}, {g_CursorHand, "Hand"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.s), c.text);
    // Both hold ".mov", but each has its own storage.
    EXPECT_NE(g_ExtMov.GetData(), g_ExtMovString.GetData());
}

}  // namespace
