// Palette remap tables: for every index of a palette, the index of the
// palette colour nearest to a transformed colour (grey, tinted, dimmed,
// silhouetted). Colour effects on the 256-colour screen are done by
// remapping pixel values through such a table.
#pragma once

#include <cstdint>

#include "graphics/QMCDibSection.h"
#include "platform/gdi.h"

// A remap table block: 40 bytes left free for a DIB header, 256 WORD
// palette indexes, 4 spare bytes. Copying a 40-byte header into its start
// makes it a DIB header with a palette-index colour table.
constexpr std::size_t kRemapHeaderBytes = 40;
constexpr std::size_t kRemapBlockBytes = 556;

// Luminance (red x 30 + green x 59 + blue x 11) / 100 of a 0x00BBGGRR colour.
int RemapLuminance(plat::COLORREF colour);

// The colour a palette colour becomes in mode 0..10 (see BuildPaletteRemap);
// `threshold` is mode 7's luminance threshold. Modes above 10 answer the
// colour unchanged.
plat::COLORREF RemapColour(int mode, plat::COLORREF source, plat::COLORREF colour, int threshold);

// The table block for the palette: entry i is the nearest palette index to
// the transformed colour of palette entry indexTable[i] (or i without an
// index table; a PC_EXPLICIT entry stands for the system palette entry of
// the same index). Modes:
//  0 unchanged            1 each channel x colour / 255   2 as 1, white stays
//  3 luminance tinted towards colour                      4 as 3, white stays
//  5 colour (white stays) 6 grey of the luminance (white stays)
//  7 as 3 above the luminance threshold of `second` (white stays)
//  8 grey of max(luminance, the colour's) (white stays)
//  9 colour scaled by luminance   10 grey of 3/4 of the luminance, at most 170
// 0 when the palette is missing, memory fails or the mode is above 10.
// Returned unlocked; the caller frees it.
plat::HGLOBAL BuildPaletteRemap(plat::HPALETTE palette, const std::uint16_t* indexTable, int mode,
                                plat::COLORREF colour, plat::COLORREF second);

// Builds the table against a screen DC and copies its 256 entries out.
// 1 on success, 0 when the DC, the table or memory is missing.
int GetPaletteRemapTable(plat::HPALETTE palette, int mode, plat::COLORREF colour, plat::COLORREF second,
                         std::uint16_t* table);

// The DC's area (inclusive right and bottom) as a packed 8-bit DIB block
// whose colour table holds WORD palette indexes and whose bits start at
// byte 1068; 0 on any failure.
plat::HGLOBAL CaptureScreenArea(plat::HDC dc, const plat::RECT& area);

// Draws a captured area at the region's bounding box through a table block
// (or stored table `index` 0..4 when the block is null; nothing without it).
// 1 when drawn.
int DrawDibRemapped(plat::HDC dc, plat::HGLOBAL captured, plat::HRGN region, plat::HGLOBAL table, int index);

// DrawDibRemapped on the canvas's DC.
class QMCCanvas;
int DrawCanvasRemapped(QMCCanvas* canvas, plat::HGLOBAL captured, plat::HRGN region, plat::HGLOBAL table, int index);

// Builds a table over the captured area's own index table and draws with it.
int ApplyRemapToRegion(plat::HDC dc, plat::HGLOBAL captured, plat::HRGN region, int mode, plat::COLORREF colour,
                       plat::COLORREF second);

// The five stored tables (index: mode, colour): 0: 0, 0; 1: 1, 0xEBD6E9;
// 2: 3, 0x770000; 3: 6, 0; 4: 5, 0xC80000. Built in the order 0, 4, 1, 2, 3
// against the application palette; 1 when all were made.
int BuildRemapTables();
void FreeRemapTables();
// The stored table block of the index (0 when absent or out of range).
plat::HGLOBAL GetStoredRemapTable(int index);

// Every pixel p of the 8-bit section becomes the low byte of table entry p.
void RemapDibThroughTable(const QMCDibSection& bitmap, plat::HGLOBAL table);
