// What the drawing code asks of the layers that own the application state:
// the current application palette, whether the fast off-screen blits are in
// use, the title's transparent palette index and error reporting. Tests may
// install providers in their place.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win_types.h"

namespace gfx {

struct Providers {
    // The current application palette (never deleted by the drawing code).
    plat::HPALETTE (*appPalette)() = nullptr;
    // Whether off-screen bitmaps and blits take the fast-blit path.
    bool (*winGEnabled)() = nullptr;
    // The palette index that keyed copies and hit tests treat as see-through.
    int (*transparentColour)() = nullptr;
    // Reports message `id` formatted with up to two integer/text arguments.
    void (*report)(int id, const char* text, long number) = nullptr;
};

// Installs the providers (null fields fall back to the defaults).
void SetProviders(const Providers& providers);

// Where the title's transparent index comes from: the program installs, at
// start, a source reading the page data that is loaded (the drawing code
// does not know that layer). The source answers nothing while no page data
// is loaded. Null removes it.
using TransparentColourSource = std::optional<int> (*)();
void SetTransparentColourSource(TransparentColourSource source);

// Without providers: the main frame's palette (else the one set with
// SetDefaultAppPalette), the main frame's fast-blit flag,
// the transparent colour source's index (else the default, 255), and
// reports through OhNoItsAnError (recorded for LastReportedId).
plat::HPALETTE AppPalette();
bool WinGEnabled();
int TransparentColour();
void Report(int id, const char* text = nullptr, long number = 0);

void SetDefaultAppPalette(plat::HPALETTE palette);
void SetDefaultTransparentColour(int index);
// The id of the last message reported (0 after ClearLastReported).
int LastReportedId();
long LastReportedNumber();
void ClearLastReported();

}  // namespace gfx
