// Fonts of the drawing layer: logical font records, font creation and the
// system's icon-title font.
//
// Fonts are drawn with FreeType from free faces found through fontconfig:
// the faces titles ask for map to metric-compatible families (Arial and the
// sans-serif system faces to Liberation Sans, Times New Roman to Liberation
// Serif, Courier New to Liberation Mono); a SYMBOL_CHARSET font draws its
// byte codes through the symbol encoding with a face that covers Greek and
// mathematical signs. Glyphs are rendered one bit deep (no anti-aliasing), as
// a 256-colour display shows them, with fixed load flags so that the same
// text always gives the same pixels.
#pragma once

#include "platform/gdi_types.h"

namespace plat {

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    LONG lfHeight = 0;       // > 0: cell height; < 0: character (em) height; 0: default
    LONG lfWidth = 0;        // average character width; 0: the face's own
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;       // 0: FW_NORMAL
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    CHAR lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

// Weights.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

// Character sets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

// Pitch and family.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// Precision and quality (recorded; every font is drawn the same way).
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;

// A font for the record; null only for a null record. The face is looked
// up when the font is first measured or drawn. DeleteObject frees it (later
// when a DC still holds it). GetObjectA on a font answers its LOGFONTA.
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

// The face name of the DC's font as asked for, cut to `count` - 1
// characters; answers the characters copied (the length needed with a null
// buffer), 0 without a font.
int GetTextFaceA(HDC dc, int count, LPSTR faceName);

// System parameters: only SPI_GETICONTITLELOGFONT (a LOGFONTA of `uiParam`
// bytes in `pvParam`) is answered; every other action answers FALSE.
constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// The font file a font is drawn from (empty when none could be found);
// for diagnostics and tests.
const char* GetFontFilePath(HFONT font);

}  // namespace plat
