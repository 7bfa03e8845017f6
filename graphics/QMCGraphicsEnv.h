// What the drawing code asks of the layers that own the application state:
// the current application palette, whether the fast off-screen blits are in
// use, the title's transparent palette index and error reporting. The main
// frame (or a test) installs providers; until then the defaults below answer.
#pragma once

#include <cstdint>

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

// Defaults: the palette set with SetDefaultAppPalette (null until then),
// WinG enabled, transparent index 255, reports recorded for LastReportedId.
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
