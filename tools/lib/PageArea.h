// What the main window shows of a page, below its 20-pixel caption: the
// size of a page (its template and panels) that fills the window. A larger
// page is cut at the bottom. The page data's own size (PageDataWriter::size)
// is the window's, caption included.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"

namespace pwtools {

constexpr std::int16_t kPageAreaWidth = 640;
constexpr std::int16_t kPageAreaHeight = 460;
// The size a page template gives for a page that fills the page area.
inline QMCSize PageAreaSize() { return QMCSize(kPageAreaWidth, kPageAreaHeight); }

}  // namespace pwtools
