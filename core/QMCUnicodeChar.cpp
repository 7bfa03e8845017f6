// 16-bit character functions over the generated tables.
#include "core/QMCUnicodeChar.h"

#include "core/QMCTextTables.h"

// Below 512 the table answers. Above it, Greek capitals 913-937 and Cyrillic capitals 1040-1071
// move up by 32, so 1040 becomes 1072; 930 is left unchanged.
std::uint16_t ToLower16(std::uint16_t c) {
    if (c < 512) {
        return textdata::kToLower16[c];
    }
    if (c >= 913 && c <= 937 && c != 930) {
        return static_cast<std::uint16_t>(c + 32);
    }
    if (c >= 1040 && c <= 1071) {
        return static_cast<std::uint16_t>(c + 32);
    }
    return c;
}

std::uint16_t ToUpper16(std::uint16_t c) {
    if (c < 512) {
        return textdata::kToUpper16[c];
    }
    // 962 is tested before the 945-969 range, which would otherwise map it to 930.
    if (c == 962) {
        return 931;  // final sigma
    }
    if (c >= 945 && c <= 969) {
        return static_cast<std::uint16_t>(c - 32);
    }
    if (c >= 1072 && c <= 1103) {
        return static_cast<std::uint16_t>(c - 32);
    }
    return c;
}

QMCFlag IsCombiningMark(std::uint16_t c) { return (c >= 768 && c < 834) ? 1 : 0; }

// Searches the 305 pairs in order; the index of the match plus 192 is the composed code, the
// inverse of Decompose. A mark outside 768-833 answers the base unchanged.
std::uint16_t Compose(std::uint16_t base, std::uint16_t mark) {
    if (!IsCombiningMark(mark)) {
        return base;
    }
    const std::uint32_t pair = (static_cast<std::uint32_t>(base) << 16) | mark;
    for (int i = 0; i < 305; ++i) {
        if (textdata::kComposePairs[i] == pair) {
            return static_cast<std::uint16_t>(192 + i);
        }
    }
    return base;
}

std::uint16_t Decompose(std::uint16_t c, std::int32_t* mark) {
    // Table entries whose mark is 0 have no decomposition and fall through to the -1 answer.
    if (c >= 192 && c < 497) {
        const std::uint32_t pair = textdata::kComposePairs[c - 192];
        const auto m = static_cast<std::uint16_t>(pair & 0xFFFF);
        if (m != 0) {
            if (mark != nullptr) {
                *mark = m;
            }
            return static_cast<std::uint16_t>(pair >> 16);
        }
    }
    if (mark != nullptr) {
        *mark = -1;
    }
    return c;
}

QMCFlag IsLatinLetter(std::uint16_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
    if ((c >= 192 && c <= 214) || (c >= 216 && c <= 246) || (c >= 248 && c <= 496)) return 1;
    return 0;
}

// Ranges are tried in listed order and the first one that holds c wins. For example, 0x0300 gives
// 1 and 0x4E00 gives 25, while 0x9000 gives 0 because no range covers it.
std::int32_t GetScriptClass(std::uint16_t c) {
    struct Range {
        std::uint16_t first;
        std::uint16_t last;
        std::int32_t cls;
    };
    static const Range kRanges[] = {
        {0x0000, 0x02FF, 1},  {0x0300, 0x036F, 1},  {0x2000, 0x20FF, 1},  {0x2100, 0x218F, 1},
        {0x0370, 0x03FF, 2},  {0x0400, 0x04FF, 3},  {0x0500, 0x058F, 4},  {0x0590, 0x05FF, 5},
        {0x0600, 0x06FF, 6},  {0xFE70, 0xFEFE, 6},  {0x0900, 0x097F, 7},  {0x0980, 0x09FF, 8},
        {0x0A00, 0x0A7F, 9},  {0x0A80, 0x0AFF, 10}, {0x0B00, 0x0B7F, 11}, {0x0B80, 0x0BFF, 12},
        {0x0C00, 0x0C7F, 13}, {0x0C80, 0x0CFF, 14}, {0x0D00, 0x0D7F, 15}, {0x0E00, 0x0E7F, 16},
        {0x0E80, 0x0EFF, 17}, {0x1000, 0x105F, 18}, {0x10A0, 0x10FF, 19}, {0x3040, 0x309F, 20},
        {0x30A0, 0x30FF, 21}, {0x3100, 0x312F, 22}, {0x3000, 0x303F, 23}, {0x3190, 0x31FF, 23},
        {0x3200, 0x32FF, 23}, {0x3300, 0x33FF, 23}, {0x3130, 0x318F, 24}, {0x3400, 0x3CFF, 24},
        {0x2460, 0x24FF, 1},  {0x4000, 0x8BFF, 25},
    };
    for (const Range& r : kRanges) {
        if (c >= r.first && c <= r.last) {
            return r.cls;
        }
    }
    return 0;
}
