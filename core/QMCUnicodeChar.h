// 16-bit (Unicode) character functions: case mapping for Latin, Greek and
// Cyrillic, composition with combining marks, and a script classification.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"

// Lower / upper case: below 512 through the built-in tables; Greek and
// Cyrillic capitals and small letters by their fixed distance; others stay.
std::uint16_t ToLower16(std::uint16_t c);
std::uint16_t ToUpper16(std::uint16_t c);
// 1 for the combining marks 768-833.
QMCFlag IsCombiningMark(std::uint16_t c);
// The precomposed character (192-496) of a base and a combining mark; the
// base itself when there is none.
std::uint16_t Compose(std::uint16_t base, std::uint16_t mark);
// The base of a precomposed character 192-496, its mark into *mark; for any
// other character (or one without a decomposition) *mark is -1 and the
// character itself is answered.
std::uint16_t Decompose(std::uint16_t c, std::int32_t* mark = nullptr);
// 1 for A-Z, a-z, 192-214, 216-246 and 248-496.
QMCFlag IsLatinLetter(std::uint16_t c);
// The script class of a character by code range (0 for none).
std::int32_t GetScriptClass(std::uint16_t c);
