// The palette work of the graphics layer that the framework and the script
// actions need (the program registers it; core/QMCService.h).
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCService.h"
#include "platform/win_types.h"

class QMCPaletteService {
public:
    static constexpr const char* kServiceName = "palettes";
    virtual ~QMCPaletteService() = default;

    // The palette of a bitmap resource; null when there is none.
    virtual plat::HPALETTE LoadBitmapPalette(int resourceId) = 0;
    // Fills the 256 entries of a colour remap table for the effect against
    // the palette (colour and second as the effect takes them); 1 on success.
    virtual QMCFlag BuildRemapTable(plat::HPALETTE palette, std::int32_t effect, plat::COLORREF colour,
                                    plat::COLORREF second, std::uint16_t* table) = 0;
};

inline QMCPaletteService& PaletteService() { return QMCService<QMCPaletteService>::Get(); }
