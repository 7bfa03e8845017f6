// Page data records of the fact-file screens and of the trek mini photo:
// the FactFile and AZBar display objects and the MiniPhoto.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "tools/lib/DisplayObjectWriter.h"

namespace pwtools {

// FactFile: the bitmap's record, then the name count (32-bit) and the
// picture names (string indexes); the first one is shown at first.
struct FactFileRecord {
    BitmapRecord bitmap;
    std::vector<std::uint32_t> names;
};

// AZBar: the display object's record, the bar picture and click sound names
// (archive strings), the tab count (32-bit) and per tab its highlight
// picture (archive string), first and last item, left edge and width.
struct AZBarTab {
    std::string highlight;
    std::int32_t firstItem = 0;
    std::int32_t lastItem = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
};
struct AZBarRecord {
    DisplayObjectRecord common;
    std::string picture;
    std::string clickSound;
    std::vector<AZBarTab> tabs;
};

// MiniPhoto: the bitmap's record (picture 0: named after the part's
// place), then the trek number and the trek part (32-bit each).
struct MiniPhotoRecord {
    BitmapRecord bitmap;
    std::int32_t trekNumber = 0;
    std::int32_t trekPart = 0;
};

void WriteFactFile(QMCOutArchive& out, const FactFileRecord& record);
void WriteAZBar(QMCOutArchive& out, const AZBarRecord& record);
void WriteMiniPhoto(QMCOutArchive& out, const MiniPhotoRecord& record);
PanelObjectRecord FactFileObject(FactFileRecord record);
PanelObjectRecord AZBarObject(AZBarRecord record);
PanelObjectRecord MiniPhotoObject(MiniPhotoRecord record);

}  // namespace pwtools
