// What the window manager's files share: text drawing of captions and
// controls, and the control classes the dialogs use.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/windows.h"

namespace plat::detail {

// Text alignment of DrawControlText.
enum class TextAlign { Left, Centre, Right };

// Draws the caption's text in the caption colours, cut to the rectangle.
void DrawCaptionText(HDC dc, const RECT& rect, const std::string& text, bool active);
// Draws text inside a rectangle in the given colour (transparent
// background), broken into lines at '\n' and, with `wrap`, between words.
// With `prefix`, "&&" shows one ampersand and a single '&' is dropped.
void DrawControlText(HDC dc, const RECT& rect, const std::string& text, COLORREF colour, TextAlign align, bool wrap,
                     bool prefix, bool centreVertically = false);
// A control's text as shown: "&&" is one ampersand, a single '&' (that
// underlines the next character) is dropped.
std::string StripPrefix(const std::string& text);
// The font of controls and dialogs.
HFONT ControlFontHandle();
// Width of a line of text in the control font.
int ControlTextWidth(HDC dc, const std::string& text);
// Height of one line of the control font.
int ControlLineHeight(HDC dc);

// Draws a one-pixel raised edge: the top and left in the light system
// colour, the bottom and right in the dark one.
void DrawBevel(HDC dc, const RECT& r, int lightColour, int darkColour);

// Registers the control classes ("Static", "Button", "Edit", "ListBox",
// "ComboBox", "ComboLBox") and the dialog class when they are missing.
void EnsureControlClasses();
extern const char* const kDialogClassName;

}  // namespace plat::detail

namespace plat {
using detail::DrawCaptionText;
}
