// Text drawing and measurement of the drawing layer.
//
// Text is 8-bit ANSI in the current code page (GetACP; a double-byte
// character of 932 or 949 is one character), or symbol codes for a
// SYMBOL_CHARSET font. It is drawn with the DC's selected font in its text
// colour (resolved through the DC's palette with the layer's nearest-colour
// rule), on the background colour in OPAQUE mode, inside the DC's clip.
#pragma once

#include "platform/gdi_font.h"

namespace plat {

// Text alignment (SetTextAlign / GetTextAlign, platform/gdi.h).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ExtTextOutA options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Draws `count` bytes of text at (x, y) under the DC's text alignment (with
// TA_UPDATECP from the current position, which then moves past the text).
// A negative count or a null text with a non-zero count answers FALSE.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// The same; ETO_OPAQUE fills `rect` with the background colour first and
// ETO_CLIPPED keeps the text inside it; `dx`, when given, holds the advance
// of each byte (a double-byte character advances by the sum of its two).
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
// Width of the text (sum of the character advances) and the font's height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// Advances of the character codes first..last (single-byte codes).
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths);

// Unicode value of a byte of the symbol encoding (0xFFFF where it has none).
WORD SymbolCodeToUnicode(BYTE code);

}  // namespace plat
