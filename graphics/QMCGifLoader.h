// GIF pictures from files and packed-library entries into 8-bit top-down DIB
// sections in the application palette (pixel values kept as palette
// indexes), and palettes made from a GIF's colour table.
#pragma once

#include "graphics/QMCGifDecoder.h"
#include "graphics/QMCDibSection.h"
#include "platform/gdi.h"

class QMCBuffer;
class QMCStream;

// Decodes the first image of the buffer, which the decoder owns from here
// and deletes. `status`: 0 decoded or nothing found, 1 read error, 2 not a GIF.
QMCDibSection DecodeGif(QMCBuffer* buffer, int& status);
// Mode 0 reads the open file whole into memory (falling back to reading the
// named file through a file buffer); mode 1 reads by name at once.
QMCDibSection LoadGifDib(plat::HFILE file, const char* name, int& status, int mode);
// From a stream (a packed-library entry).
QMCDibSection LoadGifDibFromStream(QMCStream* stream);

// The 256-entry palette of a GIF information record: on the 8-bit display
// the first and last NUMRESERVED / 2 entries stand for the static colours
// (PC_EXPLICIT), the others are the GIF's colours (PC_NOCOLLAPSE); elsewhere
// all 256 GIF colours. Entries beyond the table read are black. Null (after
// message 1002) when memory fails.
plat::HPALETTE CreateGifPalette(const QMCGifInfo& info);
// Reads the named file up to its first image (with its local table) and
// makes the palette; 0 when there is no image or a read fails.
plat::HPALETTE LoadGifPalette(const char* name);
plat::HPALETTE ReadGifPalette(plat::HFILE file, const char* name);
