// Text conversions, the generator from a forced seed and the typed array
// readers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "core/QMCArchive.h"
#include "script/QMCConversions.h"
#include "script/QMCValueArrays.h"
#include "tests/script/ScriptBytes.h"

namespace {

using namespace pwtest;

// The integer column accepts only an optional sign followed by digits, and the eleven-digit
// "12345678901" moves to the real column; the real column also takes one point, a complete
// exponent, and even a lone "." or "-.5", while "1.2.3", "1e" and "1e5.0" are neither.
TEST(ScriptConversions, IntegerAndRealTextAreRecognised) {
    struct Case {
        const char* text;
        int integer;
        int real;
    } cases[] = {
        {"1234567890", 1, 0}, {"12345678901", 0, 1}, {"-1234567890", 1, 0}, {"+", 0, 0}, {"12a", 0, 0},
        {"", 0, 0},           {"1.5", 0, 1},         {"1.2.3", 0, 0},       {"2e5", 0, 1}, {"2.5E-3", 0, 1},
        {"12", 1, 0},         {".", 0, 1},           {"-.5", 0, 1},         {"1e", 0, 0},  {"1e5.0", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntegerText(QMCBaseString(c.text)), c.integer) << c.text;
        EXPECT_EQ(IsRealText(QMCBaseString(c.text)), c.real) << c.text;
    }
}

// Parsing stops at the first character that is not part of the number, so "-12abc" gives -12 and
// "+7" gives 7; "4294967297" is 2^32 + 1, and the expected 1 shows the accumulation wraps in 32
// bits.
TEST(ScriptConversions, IntegersConvertBothWays) {
    EXPECT_EQ(TextToInteger(QMCBaseString("-12abc")), -12);
    EXPECT_EQ(TextToInteger(QMCBaseString("")), 0);
    EXPECT_EQ(TextToInteger(QMCBaseString("+7")), 7);
    EXPECT_EQ(TextToInteger(QMCBaseString("4294967297")), 1);  // wraps
    // IntegerToText is given the end of the buffer and returns where the text begins; buffer + 15
    // leaves room for the eleven characters of the most negative int, which is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    char buffer[16];
    EXPECT_STREQ(IntegerToText(-2147483647 - 1, buffer + 15), "-2147483648");
    EXPECT_STREQ(IntegerToText(0, buffer + 15), "0");
    EXPECT_STREQ(IntegerToText(42, buffer + 15), "42");
}

// Output separates coordinates with ", " and ends every point of a list with "; ", the last one
// too; input tolerates blanks, tabs and line breaks around commas, and absent coordinates read as
// 0, as "5 6" giving (5, 6, 0, 0) shows.
TEST(ScriptConversions, GeometryTextUsesCommaBlankSeparators) {
    EXPECT_STREQ(PointToText(QMCPoint(3, -4)).GetData(), "3, -4");
    EXPECT_STREQ(RectToText(QMCRect(1, -2, 30, 400)).GetData(), "1, -2, 30, 400");
    QMCPointList points;
    points.AddPoint(QMCPoint(1, 2));
    points.AddPoint(QMCPoint(-3, 4));
    EXPECT_STREQ(PointListToText(points).GetData(), "1, 2; -3, 4; ");
    EXPECT_EQ(TextToRect(QMCBaseString(" 1, 2,3 ,4 ")), QMCRect(1, 2, 3, 4));
    EXPECT_EQ(TextToRect(QMCBaseString("5 6")), QMCRect(5, 6, 0, 0));
    EXPECT_EQ(TextToPoint(QMCBaseString("\t-7,\r\n8")), QMCPoint(-7, 8));
    EXPECT_EQ(TextToPoint(QMCBaseString("")), QMCPoint(0, 0));
}

// Blanks and commas both separate tokens: the first call skips " ," to find "alpha" and leaves "
// beta,gamma", with the trailing ", " gone; after the last token the call returns 0 and empties
// the token.
TEST(ScriptConversions, TokensAndTrimming) {
    QMCString text(" ,alpha beta,gamma, ");
    QMCString token;
    ASSERT_EQ(NextToken(token, text), 1);
    EXPECT_STREQ(token.GetData(), "alpha");
    EXPECT_STREQ(text.GetData(), " beta,gamma");
    ASSERT_EQ(NextToken(token, text), 1);
    EXPECT_STREQ(token.GetData(), "beta");
    ASSERT_EQ(NextToken(token, text), 1);
    EXPECT_STREQ(token.GetData(), "gamma");
    EXPECT_EQ(NextToken(token, text), 0);
    EXPECT_EQ(token.GetLength(), 0);

    QMCString t("**\t x y \n*");
    // Whitespace is trimmed from both ends along with the given set, while inner blanks stay, so
    // "**\t x y \n*" becomes "x y"; a string made only of such characters ends up empty.
    TrimText(t, "*");
    EXPECT_STREQ(t.GetData(), "x y");
    QMCString all(" \t**");
    TrimText(all, "*");
    EXPECT_EQ(all.GetLength(), 0);
    // A null set counts as an empty set.
    EXPECT_EQ(CharInSet('a', nullptr), 0);
    EXPECT_EQ(CharInSet('b', "abc"), 1);
}

// The expected text is snprintf's %.90g: up to 90 significant digits with trailing zeros dropped,
// and exponent form only below 1e-4 or from 1e90 up, which is why the pairs 0.0001/0.00001 and
// 1e89/1e90 sit on either side of each switch.
TEST(ScriptConversions, RealTextHasNinetyExactDigits) {
    // Worked out from the double's bits, so it matches the C library's
    // exact conversion where that library has one.
    const double values[] = {0.0,    -0.0,    1.0,     0.1,      -2.5,   1e100,  1e-5,         123456.789,
                             1e-300, DBL_MAX, DBL_MIN, 5e-324,   1e90,   1e89,   0.0001,       0.00001,
                             3e9,    1.0 / 3, 2.0 / 3, 65536.0,  -1e-7,  1e15,   9.999999e89, 12345678901234567890.0};
    for (double v : values) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.90g", v);
        EXPECT_STREQ(RealToText(v).GetData(), expected) << expected;
    }
    EXPECT_STREQ(RealToText(0.5).GetData(), "0.5");
    EXPECT_STREQ(RealToText(1e100).GetData(),
                 "1.000000000000000015902891109759918046836080856394528138978132755774783877217038106081347e+100");
    EXPECT_STREQ(RealToText(HUGE_VAL).GetData(), "inf");
    EXPECT_STREQ(RealToText(-HUGE_VAL).GetData(), "-inf");
    EXPECT_DOUBLE_EQ(TextToReal(QMCBaseString("2.5e-3")), 0.0025);
}

// The expected draw is computed here independently: the 32-bit seed is multiplied by 16807 with
// wrapping, bits 8 to 23 form a 16-bit fraction, and that fraction scales n down into 0..n-1
// before 1 is added; for n = 6 and a fraction of 0x8000, (6 * 32768) >> 16 = 3, so the draw is 4.
TEST(ScriptConversions, RandomFollowsTheMultiplicativeGeneratorFromAForcedSeed) {
    SetRandomSeed(12345);
    std::uint32_t seed = 12345;
    const std::int32_t ranges[] = {6, 100, 2, 52, 1000, 65535, 7};
    for (std::int32_t n : ranges) {
        seed *= 16807u;
        const std::int32_t expected = static_cast<std::int32_t>(((static_cast<std::uint32_t>(n) * ((seed >> 8) & 0xFFFF)) >> 16) + 1);
        const std::int32_t got = Random(n);
        EXPECT_EQ(got, expected);
        EXPECT_GE(got, 1);
        EXPECT_LE(got, n);
    }
    // Random(1) and Random(0) both give 1, yet each still advances the seed, which is why the seed
    // ends as before times 16807 twice.
    const std::uint32_t before = GetRandomSeed();
    EXPECT_EQ(Random(1), 1);
    EXPECT_EQ(Random(0), 1);
    EXPECT_EQ(GetRandomSeed(), before * 16807u * 16807u);
}

// After each of these seeds, the stored seed must be nonzero and 20 draws from 1..1000 must give
// more than ten distinct values, so SetRandomSeed cannot keep these seeds unchanged.
TEST(ScriptConversions, NoSeedStopsTheGenerator) {
    // 0 and seeds with many low zero bits would multiply to themselves or
    // to numbers whose drawn bits stay zero: every draw would be 1.
    for (std::uint32_t seed : {0u, 0x01000000u, 0x80000000u, 2u}) {
        SetRandomSeed(seed);
        EXPECT_NE(GetRandomSeed(), 0u) << seed;
        std::set<std::int32_t> draws;
        for (int i = 0; i < 20; ++i) draws.insert(Random(1000));
        EXPECT_GT(draws.size(), 10u) << seed;
    }
    // The same seed gives the same draws.
    std::vector<std::int32_t> first, second;
    // Seeding with 0 twice gives identical sequences, so whatever SetRandomSeed puts in place of 0
    // is fixed rather than taken from the clock or from earlier state.
    SetRandomSeed(0);
    for (int i = 0; i < 8; ++i) first.push_back(Random(50));
    SetRandomSeed(0);
    for (int i = 0; i < 8; ++i) second.push_back(Random(50));
    EXPECT_EQ(first, second);
}

// ReadArray reads a 32-bit count and then that many elements; it returns 0 when the count is
// negative or larger than the remaining bytes can hold.
TEST(ScriptConversions, ArrayReadersRefuseCountsBeyondTheData) {
    Bytes good;
    PutInts(good, {5, -6, 7});
    QMCArchive in(good.data(), static_cast<std::uint32_t>(good.size()));
    QMCArray<std::int32_t> numbers;
    ASSERT_EQ(ReadArray(in, numbers), 1);
    ASSERT_EQ(numbers.GetSize(), 3);
    EXPECT_EQ(numbers.GetAt(1), -6);

    Bytes hostile;
    // 0x7FFFFFFF reals would need about 16 GiB, but only four bytes follow the count.
    Put32(hostile, 0x7FFFFFFF);
    Put32(hostile, 1);
    QMCArchive bad(hostile.data(), static_cast<std::uint32_t>(hostile.size()));
    QMCRealArray reals;
    EXPECT_EQ(ReadArray(bad, reals), 0);
    EXPECT_EQ(reals.GetSize(), 0);

    Bytes negative;
    Put32(negative, -1);
    QMCArchive neg(negative.data(), static_cast<std::uint32_t>(negative.size()));
    QMCLogicalArray logicals;
    EXPECT_EQ(ReadArray(neg, logicals), 0);

    // The same reals array that refused the hostile count, and stayed empty, now takes two values.
    Bytes reals2;
    Put32(reals2, 2);
    PutReal(reals2, 1.5);
    PutReal(reals2, -0.25);
    QMCArchive r(reals2.data(), static_cast<std::uint32_t>(reals2.size()));
    ASSERT_EQ(ReadArray(r, reals), 1);
    EXPECT_DOUBLE_EQ(reals.GetAt(1), -0.25);
}

}  // namespace
