// The page picture: the page's panels drawn once more into an off-screen
// bitmap, packed into a device-independent bitmap for printing and for the
// clipboard, where it goes together with the application palette.
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "graphics/QMCDibSection.h"

class QMCPageWindow;

// The page's panels at their page positions: the union of the panels the
// template lists, or the whole page when it lists none. The caller deletes
// the bitmap; null when there is no page, template or canvas.
QMCDibSection RenderPagePicture(QMCPageWindow* pageWindow);

// The picture as one packed DIB block (header, a colour table of as many
// entries as the application palette has, at most 256, then bottom-up rows)
// in global memory, locked: `header` and `bits` point into it; the caller
// unlocks and frees it. 0 when memory runs out (message 1002) or the picture
// or palette cannot be read.
plat::HGLOBAL PackDibSection(const QMCDibSection& picture, plat::BITMAPINFOHEADER** header, plat::BYTE** bits);

// Puts the clipboard copy of the picture (with the notice line below it) on
// the clipboard as CF_DIB, with the application palette as CF_PALETTE.
// Answers what OpenClipboard answered, 0 on any failure before it.
QMCFlag CopyPictureToClipboard(const QMCDibSection& picture, QMCFlag flag);
// Renders the page picture, hands it to `use` with flag 1, deletes it and
// answers what `use` answered (0 without a picture).
QMCFlag WithPagePicture(QMCPageWindow* pageWindow, QMCFlag (*use)(const QMCDibSection&, QMCFlag));
// The page picture of the page window on the clipboard; 1 on success.
QMCFlag CopyPageToClipboard(QMCPageWindow* pageWindow);
