// Strings built from pieces: texts and numbers appended in order.
//
// `"f" + std::to_string(i)` puts the literal in front of a temporary string;
// GCC 12 at -O2 and above reports that insert's copy as out of bounds
// (-Warray-bounds, -Wstringop-overflow) when it is inlined into a test.
// Appending to a string that starts empty builds the same text without it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace pwtest {

inline std::string_view ConcatPiece(std::string_view text) { return text; }
inline std::string ConcatPiece(char c) { return std::string(1, c); }
template <typename Number>
requires std::is_arithmetic_v<Number> std::string ConcatPiece(Number value) { return std::to_string(value); }

// Concat("f", 3, ".dib") is "f3.dib".
template <typename... Pieces>
std::string Concat(const Pieces&... pieces) {
    std::string out;
    (out.append(ConcatPiece(pieces)), ...);
    return out;
}

}  // namespace pwtest
