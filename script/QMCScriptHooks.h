// What the script interpreter needs of pages, panels, display objects and
// sprites. Those live in the stage layer above the script engine, which
// fills these in when it starts; until then every look-up finds nothing and
// every sprite read gives zero values.
//
// Objects travel as QMCEventTarget pointers: a page window (GetKind 2), a
// panel (GetKind 3) or a display object.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"

class QMCEventTarget;
class QMCScriptList;

// What the sprite event dispatch reads of a sprite.
struct QMCSpriteState {
    std::uint32_t runState = 0;      // bit 32: captured
    QMCPoint hotPoint{-1, -1};       // (-1, -1): unset
    QMCPoint dragPoint;              // the drag point, not yet offset
    QMCRect rect;                    // the sprite's rectangle
    std::int32_t frame = 0;          // current frame, 1-based
    std::uint32_t startTick = 0;     // GetTickCount when it started
    std::int32_t loopCount = 0;      // completed loops
    std::int32_t frameCount = 0;
    QMCScriptList* scripts = nullptr;  // the sprite's own event scripts
};

struct QMCScriptHooks {
    // The open page window whose page has the page id; null when none.
    QMCEventTarget* (*findPageWindow)(std::int32_t pageId) = nullptr;
    // The page window that holds a panel; null when none.
    QMCEventTarget* (*getPanelPageWindow)(QMCEventTarget* panel) = nullptr;
    // The panel with the id on the page window's page; null when none.
    QMCEventTarget* (*findPanel)(QMCEventTarget* pageWindow, std::int32_t panelId) = nullptr;
    // The display object with the id in the panel's object list.
    QMCEventTarget* (*findObject)(QMCEventTarget* panel, std::int32_t objectId) = nullptr;
    // The 32-bit page id of the page a page window shows; the id of a panel.
    std::int32_t (*getPageId)(QMCEventTarget* pageWindow) = nullptr;
    std::int32_t (*getPanelId)(QMCEventTarget* panel) = nullptr;

    // Whether the display object is of the "Sprite" type.
    QMCFlag (*isSprite)(QMCEventTarget* object) = nullptr;
    // The object's bounds (QMCDisplayObject::GetRect) and hit test.
    QMCFlag (*getObjectRect)(QMCEventTarget* object, QMCRect& rect) = nullptr;
    QMCFlag (*hitTest)(QMCEventTarget* object, const QMCPoint& point) = nullptr;
    // Sprite points and rects by property id (57 position, 105 hot point;
    // 62 rectangle, 63 second rectangle); 0 for another property.
    QMCFlag (*getSpritePoint)(QMCEventTarget* sprite, std::int32_t propertyId, QMCPoint& point) = nullptr;
    QMCFlag (*getSpriteRect)(QMCEventTarget* sprite, std::int32_t propertyId, QMCRect& rect) = nullptr;
    // Sprite point setters (57 move, 58 frame range, 96, 97, 98 hot point)
    // and rect setters (62, 63); 0 when the sprite refuses.
    QMCFlag (*setSpritePoint)(QMCEventTarget* sprite, std::int32_t propertyId, const QMCPoint& point) = nullptr;
    QMCFlag (*setSpriteRect)(QMCEventTarget* sprite, std::int32_t propertyId, const QMCRect& rect) = nullptr;
    // What the sprite event dispatch reads; 0 when the object is no sprite.
    QMCFlag (*getSpriteState)(QMCEventTarget* sprite, QMCSpriteState& state) = nullptr;
    // Redraws every "SpritePanel" panel of every open page (after a Command
    // action's script ran).
    void (*redrawSpritePanels)() = nullptr;
};
QMCScriptHooks& GetScriptHooks();

// Installs the interpreter into the layers below it: the script table reader
// of the template store, the scope reader of the event targets and the
// Command action class. Calling it again is harmless.
void InstallScriptEngine();
