// PNG pictures from an open file into 8-bit top-down DIB sections in the
// application palette (decoding in graphics/QMCPngDecoder.h), and palettes
// made from a PNG's palette chunk.
#pragma once

#include "graphics/QMCDibSection.h"
#include "platform/gdi.h"

// Reads the PNG from the open file (from its current position) into a new
// section. 0 on success; otherwise the status of the first failing step
// (1 memory, 2 damaged or truncated data, 3 a layout refused) and a null
// `bitmap`. Nothing is reported here; callers report.
int LoadPngDib(plat::HFILE file, QMCDibSection& bitmap);

// The palette of a PNG file: its palette chunk's first min(entries, 256)
// colours (with exactly 256 on the 8-bit display the static colours stand
// at both ends as PC_EXPLICIT entries; 256 colours PC_NOCOLLAPSE; fewer,
// flags 0), or a copy of the application palette without a palette chunk.
// Reports 1002 on any failure.
plat::HPALETTE LoadPngPalette(const char* name);
