// Writer of the records of sprites and ClipRects (after the common display
// object record), and the sample title's sprite page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/QMCGeometry.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

struct SpriteRecord {
    DisplayObjectRecord common;
    std::int32_t frames = 1;
    std::string file;
    std::int16_t loadFirst = 0;
    std::int16_t loadLast = -1;
    QMCPoint start;
    QMCRect clip;
    QMCRect spare;
    QMCRect boundary;
    std::int32_t startFrame = 0;
    std::int32_t msPerFrame = 0;
    std::int32_t options = 128;
    std::int32_t fileType = 0;
    std::int32_t pathType = 0;
    std::int32_t linkType = 0;
    std::int32_t atEnd = 4;
    std::int32_t atBoundary = 1;
    std::int32_t whenHit = 2;
    std::int32_t runState = 82;
    std::int32_t anchor = 3;
    std::int32_t speedX = 0;
    std::int32_t speedY = 0;
    std::int32_t loops = 1;
    std::int32_t placement = 0;
    QMCPoint hotPoint{-1, -1};
    std::vector<QMCPoint> points;
};

struct ClipRectRecord {
    DisplayObjectRecord common;
    std::int32_t baseSeconds = 1;
    std::int32_t extraSeconds = 0;
    std::vector<std::int32_t> members;
    std::vector<QMCPoint> points;
};

void WriteSprite(QMCOutArchive& out, const SpriteRecord& record);
void WriteClipRect(QMCOutArchive& out, const ClipRectRecord& record);
PanelObjectRecord SpriteObject(SpriteRecord record);
PanelObjectRecord ClipRectObject(ClipRectRecord record);

// The sprite page of the sample title: a walking sprite, a draggable one
// that can be thrown inside its pen, two that bounce off each other and
// the walls, and a ClipRect whose idle animations come after a quiet spell.
constexpr std::uint32_t kSampleSpritePageId = 13;
struct SpriteControl {
    int left, top, right, bottom;
};
constexpr SpriteControl kSampleSpritesHotspot{226, 440, 314, 460};  // on the navigation bar
constexpr SpriteControl kSampleSpritePen{40, 240, 300, 420};         // the draggable one's bounds
constexpr SpriteControl kSampleDraggable{120, 300, 152, 332};          // where it starts
constexpr SpriteControl kSampleAnimHotspot{80, 110, 240, 210};         // plays the sample animation
// Adds the page's block (its index must be kSampleSpritePageId); false
// when it lands elsewhere.
bool AddSampleSpritePage(PageDataWriter& writer);
// The navigation bar's hotspot that opens the page.
PanelObjectRecord SampleSpritesHotspot(PageDataWriter& writer, std::int32_t id);
// The pictures of the page and its sprites.
bool WriteSampleSpritePictures(const std::string& dataDirectory);

}  // namespace pwtools
