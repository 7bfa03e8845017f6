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
    CellGridRecord region;               // the boundary region, written when it has cells
    std::vector<QMCPoint> points;
    std::vector<ScriptRecord> scripts;   // by event code: 5 button up, 11 collision ...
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
// A sprite script of one statement: the sprite's property becomes the
// expression (its tokens over its operands).
ScriptRecord SetOwnProperty(std::int32_t eventCode, std::int32_t property, ExpressionRecord value);
ExpressionRecord Tokens(std::vector<std::int32_t> tokens, std::vector<ValueRecord> operands);

// The sprite page of the sample title: a walking sprite that turns round
// when clicked, a draggable one that can be thrown inside its pen, two that
// bounce off each other and the walls and change colour when they meet, one
// that bounces inside an octagon, and a ClipRect whose idle animations come
// after a quiet spell; its NOTE box opens the child page, whose hotspot
// plays the sample animation in this page's frame.
constexpr std::uint32_t kSampleSpritePageId = 13;
struct SpriteControl {
    int left, top, right, bottom;
};
constexpr SpriteControl kSampleSpritesHotspot{240, 440, 330, 460};  // on the navigation bar
constexpr SpriteControl kSampleSpritePen{40, 240, 300, 420};         // the draggable one's bounds
constexpr SpriteControl kSampleDraggable{120, 300, 152, 332};          // where it starts
constexpr SpriteControl kSampleAnimHotspot{80, 110, 240, 210};         // plays the sample animation
constexpr SpriteControl kSampleNoteOpener{530, 188, 620, 222};          // opens the child page
constexpr SpriteControl kSampleSpriteBack{514, 6, 624, 42};            // <BACK, above the walker's way
constexpr SpriteControl kSampleOctagon{260, 80, 400, 220};              // the octagon's bounds
// The sprites' ids on the page.
constexpr std::int32_t kSampleWalkerId = 2;
constexpr std::int32_t kSampleRedBallId = 4;
constexpr std::int32_t kSampleBlueBallId = 5;
constexpr std::int32_t kSampleOctagonBallId = 8;
// Adds the page's block (its index must be kSampleSpritePageId); false
// when it lands elsewhere.
bool AddSampleSpritePage(PageDataWriter& writer);
// The navigation bar's hotspot that opens the page.
PanelObjectRecord SampleSpritesHotspot(PageDataWriter& writer, std::int32_t id);
// The child page's hotspot (its page coordinates) that plays the sample
// animation in the parent page's panel 1, in the sprite page's frame.
constexpr SpriteControl kSampleNotePlay{20, 60, 120, 110};
PanelObjectRecord SampleNotePlayHotspot(PageDataWriter& writer, std::int32_t id);
// The octagon as a boundary region: runs of 4-pixel cells on its lines.
CellGridRecord SampleOctagonRegion();
// The pictures of the page and its sprites.
bool WriteSampleSpritePictures(const std::string& dataDirectory);

}  // namespace pwtools
