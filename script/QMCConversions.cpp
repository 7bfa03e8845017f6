/*
 * Converts between script values and text and supplies the engine's random numbers. The integer
 * helpers work digit by digit with unsigned wrap-around. IsIntegerText and IsRealText only
 * classify text, and TextToRect and TextToPoint split it with NextToken, which trims through
 * TrimText and CharInSet. RealToText builds the exact decimal expansion of a double with
 * BigDecimal and rounds it to kRealDigits, while Random and the seed functions share the one seed
 * held by Seed.
 */
#include "script/QMCConversions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"

// Example: -45 writes '5', then '4', then '-', and answers a pointer to "-45" ending at `end`.
char* IntegerToText(std::int32_t value, char* end) {
    char* p = end;
    *p = '\0';
    // Work on the magnitude in unsigned arithmetic so the most negative
    // number has one too.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return p;
}

// Examples: "12abc" gives 12, "-" gives 0, and "4294967297" wraps to 1.
std::int32_t TextToInteger(const QMCBaseString& text) {
    const char* p = text.GetData();
    const char* end = p + text.GetLength();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint32_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
        ++p;
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

QMCFlag IsIntegerText(const QMCBaseString& text) {
    const char* p = text.GetData();
    std::int32_t length = text.GetLength();
    if (length <= 0) return 0;
    std::int32_t start = 0;
    if (p[0] == '+' || p[0] == '-') start = 1;
    if (length - start < 1) return 0;
    // Only the digit count is limited, to 10 digits (11 characters with a sign): "+1234567890"
    // passes, "12345678901" does not.
    if (length > (start ? 11 : 10)) return 0;
    for (std::int32_t i = start; i < length; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
    }
    return 1;
}

// Integer text is excluded, so "12" is not real text but "12.0" and "1e3" are.
QMCFlag IsRealText(const QMCBaseString& text) {
    if (text.GetLength() <= 0 || IsIntegerText(text)) return 0;
    const char* p = text.GetData();
    const std::int32_t length = text.GetLength();
    std::int32_t i = 0;
    if (p[0] == '+' || p[0] == '-') i = 1;
    if (length - i < 1) return 0;
    std::int32_t points = 0;
    std::int32_t mantissa = 0;
    for (; i < length; ++i) {
        const char c = p[i];
        if (c == 'e' || c == 'E') break;
        if (c == '.') {
            if (++points > 1) return 0;
        } else if (c < '0' || c > '9') {
            return 0;
        }
        // The mantissa count includes the point.
        ++mantissa;
    }
    if (mantissa == 0) return 0;
    if (i == length) return 1;
    // The text after 'e' must be integer text: "1.5e-3" passes, while "1e" and "1e2.5" fail.
    return IsIntegerText(QMCBaseString(p + i + 1, length - i - 1));
}

QMCFlag CharInSet(char c, const char* set) {
    if (set == nullptr) return 0;
    for (; *set != '\0'; ++set) {
        if (*set == c) return 1;
    }
    return 0;
}

namespace {

QMCFlag IsTrimmed(char c, const char* extra) { return CharInSet(c, " \t\n\r") || CharInSet(c, extra); }

}  // namespace

void TrimText(QMCString& text, const char* extra) {
    const char* p = text.GetData();
    std::int32_t first = 0;
    std::int32_t last = text.GetLength() - 1;
    while (first <= last && IsTrimmed(p[first], extra)) ++first;
    while (last >= first && IsTrimmed(p[last], extra)) --last;
    // Example: "  a, " with extra "," becomes "a"; text made only of trimmed characters becomes
    // empty.
    if (first > last) {
        text = "";
        return;
    }
    // Text with nothing to trim is kept as it is, without a copy.
    if (first == 0 && last == text.GetLength() - 1) return;
    QMCString trimmed(p + first, last - first + 1);
    text = trimmed;
}

QMCFlag NextToken(QMCString& token, QMCString& text) {
    // Trimming commas as well skips the separator the previous call left at the front. Example:
    // "3, 4" gives the token "3" and leaves ", 4", which the next call trims to "4".
    TrimText(text, ",");
    if (text.GetLength() == 0) {
        token = "";
        return 0;
    }
    const char* p = text.GetData();
    std::int32_t i = 0;
    while (i < text.GetLength() && !CharInSet(p[i], " \t,")) ++i;
    QMCString first(p, i);
    QMCString rest(p + i, text.GetLength() - i);
    token = first;
    text = rest;
    return 1;
}

namespace {

// A non-negative big integer in base 10^9 limbs, least significant first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value) {
        do {
            m_Limbs.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }
    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : m_Limbs) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            m_Limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    // Each lower limb is padded to nine digits, so limbs {5, 12} give "12000000005".
    std::string Digits() const {
        std::string text = std::to_string(m_Limbs.back());
        for (std::size_t i = m_Limbs.size() - 1; i-- > 0;) {
            std::string part = std::to_string(m_Limbs[i]);
            text.append(9 - part.size(), '0');
            text += part;
        }
        return text;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000u;
    std::vector<std::uint32_t> m_Limbs;
};

// Significant digits RealToText keeps when rounding.
constexpr int kRealDigits = 90;

}  // namespace

QMCString RealToText(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int exponentBits = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    std::string text = negative ? "-" : "";
    // All exponent bits set means infinity when the fraction is zero and NaN otherwise, each
    // written after the sign.
    if (exponentBits == 0x7FF) {
        text += mantissa == 0 ? "inf" : "nan";
        return QMCString(text.c_str());
    }
    if (exponentBits == 0 && mantissa == 0) {
        text += "0";
        return QMCString(text.c_str());
    }
    int exponent2 = 0;
    // A subnormal has no hidden bit and the fixed exponent -1074.
    if (exponentBits == 0) {
        exponent2 = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent2 = exponentBits - 1075;
    }
    // value = digits x 10^-scale, exactly.
    BigDecimal number(mantissa);
    int scale = 0;
    // Since 2^-k equals 5^k / 10^k, a negative power of two is kept exactly as a multiple of 5^k
    // with scale k. Example 0.5: mantissa 2^52 and exponent2 -53 give 5 x 10^52 with scale 53, so
    // 53 digits and exponent10 = 53 - 1 - 53 = -1, printed "0.5".
    if (exponent2 >= 0) {
        for (int i = 0; i < exponent2; ++i) number.Multiply(2);
    } else {
        for (int i = 0; i < -exponent2; ++i) number.Multiply(5);
        scale = -exponent2;
    }
    std::string digits = number.Digits();
    int exponent10 = static_cast<int>(digits.size()) - 1 - scale;
    // Round to the significant digits, ties to even.
    if (static_cast<int>(digits.size()) > kRealDigits) {
        const char next = digits[kRealDigits];
        bool roundUp = next > '5';
        if (next == '5') {
            bool rest = false;
            for (std::size_t i = kRealDigits + 1; i < digits.size(); ++i) {
                if (digits[i] != '0') {
                    rest = true;
                    break;
                }
            }
            // On an exact tie the last kept digit decides: odd rounds up, even stays.
            roundUp = rest || ((digits[kRealDigits - 1] - '0') & 1) != 0;
        }
        digits.resize(kRealDigits);
        if (roundUp) {
            int i = kRealDigits - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
            // Every digit was a nine and is now zero, so the result is 1 followed by zeros one
            // decade higher, still 90 digits long.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent10;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Scientific form below an exponent of -4 or from 90 integer digits up; the exponent has at
    // least two digits, so -5 prints as "e-05" and 100 as "e+100".
    if (exponent10 < -4 || exponent10 >= kRealDigits) {
        text += digits[0];
        if (digits.size() > 1) {
            text += '.';
            text.append(digits, 1, std::string::npos);
        }
        text += exponent10 < 0 ? "e-" : "e+";
        const int magnitude = exponent10 < 0 ? -exponent10 : exponent10;
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    } else if (exponent10 >= 0) {
        // Example: 1500 gives the digits "15" with exponent10 3, so whole is 4 and the zeros are
        // padded back to "1500"; 1.0 gives "1".
        const std::size_t whole = static_cast<std::size_t>(exponent10) + 1;
        if (digits.size() <= whole) {
            text += digits;
            text.append(whole - digits.size(), '0');
        } else {
            text.append(digits, 0, whole);
            text += '.';
            text.append(digits, whole, std::string::npos);
        }
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent10 - 1), '0');
        text += digits;
    }
    return QMCString(text.c_str());
}

// strtod stops at the first character it can't use, so trailing text is ignored, and text with no
// number gives 0.
double TextToReal(const QMCBaseString& text) {
    const QMCString copy(text);
    return std::strtod(copy.GetData(), nullptr);
}

namespace {

void AppendNumber(std::string& text, std::int32_t value) {
    char buffer[16];
    text += IntegerToText(value, buffer + sizeof buffer - 1);
}

}  // namespace

QMCString PointToText(const QMCPoint& point) {
    std::string text;
    AppendNumber(text, point.x);
    text += ", ";
    AppendNumber(text, point.y);
    return QMCString(text.c_str());
}

QMCString RectToText(const QMCRect& rect) {
    std::string text;
    AppendNumber(text, rect.left);
    text += ", ";
    AppendNumber(text, rect.top);
    text += ", ";
    AppendNumber(text, rect.right);
    text += ", ";
    AppendNumber(text, rect.bottom);
    return QMCString(text.c_str());
}

// Every point, the last too, is followed by "; ", as in "1, 2; 3, 4; ".
QMCString PointListToText(QMCPointList& points) {
    std::string text;
    for (QMCPoint* p = points.GetHead(); p != nullptr; p = points.GetNext(p)) {
        AppendNumber(text, p->x);
        text += ", ";
        AppendNumber(text, p->y);
        text += "; ";
    }
    return QMCString(text.c_str());
}

QMCRect TextToRect(const QMCBaseString& text) {
    QMCString rest(text);
    QMCString token;
    std::int32_t values[4] = {0, 0, 0, 0};
    // Missing fields stay 0, so "10, 20" gives the rect 10, 20, 0, 0; each token goes through
    // TextToInteger, so "7px" reads as 7.
    for (std::int32_t& v : values) {
        if (NextToken(token, rest) == 0) break;
        v = TextToInteger(token);
    }
    return QMCRect(values[0], values[1], values[2], values[3]);
}

QMCPoint TextToPoint(const QMCBaseString& text) {
    QMCString rest(text);
    QMCString token;
    std::int32_t values[2] = {0, 0};
    for (std::int32_t& v : values) {
        if (NextToken(token, rest) == 0) break;
        v = TextToInteger(token);
    }
    return QMCPoint(values[0], values[1]);
}

namespace {

// The generator only multiplies: a seed of 0 would stay 0 (every draw 1),
// and an even one keeps its low zero bits for good. Seeds are kept odd; an
// odd seed is used as given.
std::uint32_t OddSeed(std::uint32_t seed) { return seed | 1u; }

std::uint32_t& Seed() {
    // The first seed comes from the tick count times the multiplier, made odd.
    static std::uint32_t seed = OddSeed(static_cast<std::uint32_t>(plat::GetTickCount()) * 16807u);
    return seed;
}

}  // namespace

std::int32_t Random(std::int32_t n) {
    std::uint32_t& seed = Seed();
    // The seed advances modulo 2^32 before the n check, so every call moves the sequence on.
    seed *= 16807u;
    if (n < 2) return 1;
    // Bits 8 to 23 give a draw of 0..65535, which n x draw / 65536 scales to 0..n-1. Example: n =
    // 6 and draw 0x8000 give 3, answered as 4.
    const std::uint32_t draw = (seed >> 8) & 0xFFFFu;
    return static_cast<std::int32_t>(((static_cast<std::uint32_t>(n) * draw) >> 16) + 1u);
}

void SetRandomSeed(std::uint32_t seed) { Seed() = OddSeed(seed); }
std::uint32_t GetRandomSeed() { return Seed(); }
