// Logical palettes from image colour tables, palettes whose entries can be
// animated, colour tables of DIB sections from palettes, and palette fades.
// Static colours: on the 8-bit display the first and last entries of the
// system palette are fixed; palettes of 256 colours pass them through as
// PC_EXPLICIT entries and keep their own colours out of them (PC_NOCOLLAPSE).
#pragma once

#include <cstdint>

#include "platform/gdi.h"

// From a packed DIB's colour table: 256 colours on the 8-bit display give
// entries 0-9 and 246-255 as the static colours and 10-245 the DIB's; 256
// elsewhere all PC_NOCOLLAPSE; fewer colours as they are (flags 0). The
// count never exceeds what the depth (at most 256) allows. Null without a
// colour table.
plat::HPALETTE PaletteFromDib(const plat::BITMAPINFOHEADER* dib);
// Locks the block (message 1002 when it cannot), checks the DIB against the
// block's size, PaletteFromDib.
plat::HPALETTE PaletteFromDibHandle(plat::HGLOBAL block);
// As PaletteFromDib with NUMRESERVED / 2 static colours at each end.
plat::HPALETTE CreateDibPalette256(plat::HGLOBAL block);
// The palette of an open DIB file ("BM", header, colour table).
plat::HPALETTE ReadDibFilePalette(plat::HFILE file, const char* name);
// Opens, reads and closes the named DIB file; message 1003 when no palette came of it.
plat::HPALETTE LoadDibFilePalette(const char* name);
// The palette of a bitmap resource (RT_BITMAP); null when it is missing or malformed.
plat::HPALETTE LoadBitmapResourcePalette(int id);
plat::HPALETTE LoadBitmapResourcePaletteByName(const char* name);
// Sniffs the file: DIB files and GIF files give their palettes, others null.
plat::HPALETTE LoadImagePalette(const char* name);
// A copy of the palette (or of the system palette) with entries first ..
// first + count - 1 made animatable; on the palette device entries 10 ..
// first + count - 1 are PC_RESERVED and the ten at each end PC_EXPLICIT.
plat::HPALETTE CreateAnimatablePalette(plat::HDC dc, plat::HPALETTE palette, int first, int count);
// The palette's entry count; 0 for none.
std::uint16_t PaletteEntryCount(plat::HPALETTE palette);

// Palette entries first .. first + count - 1 written into the section's colour table.
plat::UINT SetDibColorTableFromPalette(plat::HBITMAP bitmap, plat::HPALETTE palette, int first, int count);
// Entry i of the colour table becomes old entry table[i], for i in first .. first + count - 1.
plat::UINT PermuteDibColorTable(plat::HBITMAP bitmap, int first, int count, const std::uint16_t* table);

// One step of a fade of entries 10 .. 9 + k (k = entries past the ten
// static ones, at most 236) toward the target palette's entries (mode 1) or
// a colour (red bits 0-7, green 8-15, blue 16-23). Each channel moves by
// |c - t| / (255 / steps + 1) + 1 and stops at its target. Answers 1 when
// something changed (and was animated), else 0.
int FadePaletteStep(plat::HPALETTE palette, plat::HPALETTE target, plat::COLORREF targetColour, int steps, int mode);

// The palette service of the graphics layer (bitmap resource palettes and
// colour remap tables; the program registers it).
class QMCPaletteService;
QMCPaletteService& GetGraphicsPalettes();
