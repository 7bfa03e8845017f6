// Opening and closing pop-up page windows with the effect their page data
// chooses: the opening style "none" or "zoom". Opening plays the style's
// navigation sound, zooms from the point that was clicked to the new
// window's rectangle and creates the window; closing hides and destroys it,
// lets the pages behind repaint, plays the closing sound and zooms back to
// a point. The busy cursor shows meanwhile.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

// The sound an opening (or closing) with the style name plays: "@name" as it
// is (closing: "@r" and the name), else "nav\name" ("nav\rname") when that
// wave file exists in the data directory's nav folder; empty for none.
QMCString PopupOpeningSound(const QMCBaseString& style, const QMCBaseString& dataDirectory);
QMCString PopupClosingSound(const QMCBaseString& style, const QMCBaseString& dataDirectory);

// Creates a window of class "QMZuvav" with the title, rectangle, parent and
// window style, after the style's sound and effect. A zoom starts at
// `start` (client coordinates of the parent; turned into screen coordinates
// in place), or at the last left-button press when it is null. Answers the
// window, null when none could be made.
plat::HWND OpenPopupWindow(const char* title, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, plat::HWND parent, std::int32_t styleIndex, QMCPoint* start,
                           plat::DWORD windowStyle);
// Hides and destroys the window, then plays the style's closing sound and
// effect: a zoom ends at `end` (screen), or at the window's bottom-right
// when it is null. 0 when the window no longer exists, else 1.
QMCFlag ClosePopupWindow(plat::HWND window, std::int32_t styleIndex, const QMCPoint* end);
