// What the script interpreter needs of pages, panels, display objects and
// sprites. Those live in the stage layer above the script engine, which
// implements these services; the program registers them before the title
// starts.
//
// Panels and display objects travel as QMCEventTarget pointers (a panel is
// GetKind 3); a page window is a QMCPageWindow.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCService.h"

class QMCEventTarget;
class QMCPageWindow;
class QMCScriptList;

// Finding the pages, panels and objects that scripts name by id.
class QMCScriptStageService {
public:
    static constexpr const char* kServiceName = "script stage";
    virtual ~QMCScriptStageService() = default;

    // The open page window whose page has the page id; null when none.
    virtual QMCPageWindow* FindPageWindow(std::int32_t pageId) = 0;
    // The page window the event target is (GetKind 2); null for another.
    virtual QMCPageWindow* AsPageWindow(QMCEventTarget* target) = 0;
    // The page window that holds a panel; null when none.
    virtual QMCPageWindow* GetPanelPageWindow(QMCEventTarget* panel) = 0;
    // The panel with the id on the page window's page; null when none.
    virtual QMCEventTarget* FindPanel(QMCPageWindow* window, std::int32_t panelId) = 0;
    // The display object with the id in the panel's object list; null when
    // none.
    virtual QMCEventTarget* FindObject(QMCEventTarget* panel, std::int32_t objectId) = 0;
    // The 32-bit page id of the page a page window shows; the id of a panel.
    virtual std::int32_t GetPageId(QMCPageWindow* window) = 0;
    virtual std::int32_t GetPanelId(QMCEventTarget* panel) = 0;

    // Whether the object is an open display object, panel or page window.
    virtual QMCFlag IsTargetOpen(QMCEventTarget* target) = 0;
    // Whether the target is still held by the open pages (a page window,
    // its page, a panel or an object), found by its address without reading
    // it, so that a target freed since answers 0. A stage that keeps no
    // pages takes every target as held.
    virtual QMCFlag IsTargetHeld(const QMCEventTarget* target) { return target != nullptr ? 1 : 0; }
    // The display object bearing the name index: in the panel when a panel
    // is given, else in every panel of every open page window; null when
    // none.
    virtual QMCReceiver* FindNamedObject(QMCEventTarget* panel, std::int32_t nameIndex) = 0;
    // BLEND: the rectangle of the panel's first Bitmap object with the id
    // (objects of disabled types skipped), 0 when none; and the remapping
    // of an area of the panel's canvas through a colour table, 1 when done.
    virtual QMCFlag FindBitmapRect(QMCEventTarget* panel, std::int32_t objectId, QMCRect& rect) = 0;
    virtual QMCFlag RemapPanelArea(QMCEventTarget* panel, const QMCRect& area, const std::uint16_t* table) = 0;
};

inline QMCScriptStageService& ScriptStage() { return QMCService<QMCScriptStageService>::Get(); }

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

// The sprites, and the bounds and hit test of the objects scripts ask
// about.
//
// The stage implements it (GetStageSprites); GetNoSprites, where no object
// is a sprite, objects have no bounds, nothing is hit and there is nothing
// to redraw, serves tests and fuzz targets without a stage.
class QMCSpriteService {
public:
    static constexpr const char* kServiceName = "sprites";
    virtual ~QMCSpriteService() = default;

    // Whether the display object is of the "Sprite" type.
    virtual QMCFlag IsSprite(QMCEventTarget* object) = 0;
    // The object's bounds (QMCDisplayObject::GetRect) and hit test; 0 when
    // not known.
    virtual QMCFlag GetObjectRect(QMCEventTarget* object, QMCRect& rect) = 0;
    virtual QMCFlag HitTest(QMCEventTarget* object, const QMCPoint& point) = 0;
    // Sprite points and rects by property id (57 position, 105 hot point;
    // 62 rectangle, 63 second rectangle); 0 for another property.
    virtual QMCFlag GetSpritePoint(QMCEventTarget* sprite, std::int32_t propertyId, QMCPoint& point) = 0;
    virtual QMCFlag GetSpriteRect(QMCEventTarget* sprite, std::int32_t propertyId, QMCRect& rect) = 0;
    // Sprite point setters (57 move, 58 frame range, 96, 97, 98 hot point)
    // and rect setters (62, 63); 0 when the sprite refuses.
    virtual QMCFlag SetSpritePoint(QMCEventTarget* sprite, std::int32_t propertyId, const QMCPoint& point) = 0;
    virtual QMCFlag SetSpriteRect(QMCEventTarget* sprite, std::int32_t propertyId, const QMCRect& rect) = 0;
    // What the sprite event dispatch reads; 0 when the object is no sprite.
    virtual QMCFlag GetSpriteState(QMCEventTarget* sprite, QMCSpriteState& state) = 0;
    // Redraws every "SpritePanel" panel of every open page (after a Command
    // action's script ran).
    virtual void RedrawSpritePanels() = 0;
};

inline QMCSpriteService& Sprites() { return QMCService<QMCSpriteService>::Get(); }

// The sprite service while there are no sprites.
QMCSpriteService& GetNoSprites();
