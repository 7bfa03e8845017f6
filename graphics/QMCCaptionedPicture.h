// Pictures with caption lines below them, for printing and the clipboard.
#pragma once

#include "graphics/QMCDibSection.h"

// The picture with the caption of string 6000 in a band 40 pixels high
// below it (font height 18), centred; as wide as the larger of the picture
// and the caption. The source is left alone. Null when the canvas cannot be
// made.
QMCDibSection MakeCaptionedCopy(const QMCDibSection& bitmap);
// The same with font height 16 and one band per line (the second only when
// not empty); for Japanese, Korean and Traditional Chinese the icon-title
// font is used. With `deleteSource` the source bitmap is deleted afterwards.
QMCDibSection MakeCaptionedPrint(QMCDibSection bitmap, const char* firstLine, const char* secondLine,
                                 int deleteSource);
// Whether the running language is Japanese (1041), Korean (1042) or
// Traditional Chinese (1028).
int IsFarEastLanguage();
