// Text conversions of the script objects and the title code (integer and
// real text, point and rect text, tokens) and the engine's pseudo-random
// number generator.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"

// Writes the decimal text of the value backwards from `end` (which receives
// the terminating NUL) and answers the start of the text. The buffer before
// `end` must hold at least 11 characters.
char* IntegerToText(std::int32_t value, char* end);
// An optional sign, then decimal digits up to the first other character;
// wraps on overflow.
std::int32_t TextToInteger(const QMCBaseString& text);
QMCFlag IsIntegerText(const QMCBaseString& text);
QMCFlag IsRealText(const QMCBaseString& text);
// Removes leading and trailing blanks, tabs, line ends and characters of
// `extra` (null: none).
void TrimText(QMCString& text, const char* extra);
QMCFlag CharInSet(char c, const char* set);
// The next token of the text (separated by blanks, tabs and commas); the
// text keeps the rest. 0 with an empty token when nothing is left.
QMCFlag NextToken(QMCString& token, QMCString& text);
// The general-format text of the value with 90 significant digits, worked
// out exactly from the double's bits (the same text on every platform).
QMCString RealToText(double value);
double TextToReal(const QMCBaseString& text);
QMCString PointToText(const QMCPoint& point);
QMCString RectToText(const QMCRect& rect);
QMCString PointListToText(QMCPointList& points);
QMCRect TextToRect(const QMCBaseString& text);
QMCPoint TextToPoint(const QMCBaseString& text);

// 1..n from the multiplicative generator (n below 2 gives 1; the seed
// advances either way).
std::int32_t Random(std::int32_t n);
// Starts the draws at `seed`, made odd (seed | 1) so that no seed stops the
// generator.
void SetRandomSeed(std::uint32_t seed);
std::uint32_t GetRandomSeed();
