// The sprite service: what the script interpreter reads and sets of
// sprites, and the bounds and hit test of any display object.
#include <cstdint>

#include "script/QMCScriptServices.h"
#include "script/QMCValue.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCSprite.h"
#include "stage/QMCSpritePanel.h"

namespace {

// Returns the target as a display object only when its kind says so; null or any other kind yields
// null, so every method below answers 0 for pages and panels.
QMCDisplayObject* AsObject(QMCEventTarget* target) {
    if (target == nullptr || target->GetKind() != kDisplayObjectKind) return nullptr;
    return static_cast<QMCDisplayObject*>(target);
}

// Narrows further to sprites: a display object that IsSpriteObject rejects also yields null.
QMCSprite* AsSprite(QMCEventTarget* target) {
    QMCDisplayObject* object = AsObject(target);
    return IsSpriteObject(object) != 0 ? static_cast<QMCSprite*>(object) : nullptr;
}

class StageSprites final : public QMCSpriteService {
public:
    QMCFlag IsSprite(QMCEventTarget* object) override { return AsSprite(object) != nullptr ? 1 : 0; }

    // Copies the rect only for display objects; for any other target the rect is left untouched
    // and 0 is returned.
    QMCFlag GetObjectRect(QMCEventTarget* object, QMCRect& rect) override {
        QMCDisplayObject* o = AsObject(object);
        if (o == nullptr) return 0;
        rect = o->GetRect();
        return 1;
    }

    QMCFlag HitTest(QMCEventTarget* object, const QMCPoint& point) override {
        QMCDisplayObject* o = AsObject(object);
        return o != nullptr ? o->HitTest(point) : 0;
    }

    // Only the position and hot-point read ids are answered here; any other id returns 0 and
    // leaves the point as it was.
    QMCFlag GetSpritePoint(QMCEventTarget* target, std::int32_t id, QMCPoint& point) override {
        QMCSprite* sprite = AsSprite(target);
        if (sprite == nullptr) return 0;
        if (id == kPropSpritePosition) {
            point = sprite->GetPosition();
            return 1;
        }
        if (id == kPropSpriteHotPointRead) {
            point = sprite->GetHotPoint();
            return 1;
        }
        return 0;
    }

    // Only the boundary and clip-rect ids are answered; any other id returns 0 with the rect
    // unchanged.
    QMCFlag GetSpriteRect(QMCEventTarget* target, std::int32_t id, QMCRect& rect) override {
        QMCSprite* sprite = AsSprite(target);
        if (sprite == nullptr) return 0;
        if (id == kPropSpriteRect) {
            rect = sprite->GetBoundary();
            return 1;
        }
        if (id == kPropSpriteClipRect) {
            rect = sprite->GetClipTo();
            return 1;
        }
        return 0;
    }

    QMCFlag SetSpritePoint(QMCEventTarget* target, std::int32_t id, const QMCPoint& point) override {
        QMCSprite* sprite = AsSprite(target);
        if (sprite == nullptr) return 0;
        QMCString text;
        switch (id) {
            case kPropSpritePosition: sprite->MoveTo(point); return 1;
            case kPropSpriteHotPoint: sprite->SetStartPosition(point); return 1;  // 98: Start Position
            // 96 loads the frames x..y, 97 releases those loaded (both
            // ranges clamped to the frames there are).
            case kPropSpritePoint96: return sprite->LoadFrames(point.x, point.y) != 0 ? 1 : 0;
            case kPropSpritePoint97: sprite->UnloadFrames(point.x, point.y); return 1;
            // These ids go through the sprite's string property path: the point is written as
            // text, so (12, -3) becomes "12, -3", and SetStringProperty returning 0 counts as
            // success.
            case kPropSpriteFrameRange:
            case kPropSpriteHotPointRead: {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%d, %d", point.x, point.y);
                return sprite->SetStringProperty(id, QMCString(buffer)) == 0 ? 1 : 0;
            }
            default: return 0;
        }
    }

    QMCFlag SetSpriteRect(QMCEventTarget* target, std::int32_t id, const QMCRect& rect) override {
        QMCSprite* sprite = AsSprite(target);
        // Only the rect and clip-rect ids are accepted; the rect becomes text in left, top, right,
        // bottom order, so (0, 0, 640, 480) is sent as "0, 0, 640, 480", and a 0 result from
        // SetStringProperty means success.
        if (sprite == nullptr || (id != kPropSpriteRect && id != kPropSpriteClipRect)) return 0;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%d, %d, %d, %d", rect.left, rect.top, rect.right, rect.bottom);
        return sprite->SetStringProperty(id, QMCString(buffer)) == 0 ? 1 : 0;
    }

    QMCFlag GetSpriteState(QMCEventTarget* target, QMCSpriteState& state) override {
        QMCSprite* sprite = AsSprite(target);
        if (sprite == nullptr) return 0;
        state.runState = static_cast<std::uint32_t>(sprite->GetRunState());
        const QMCPoint hot = sprite->GetHotPoint();
        const QMCRect rect = sprite->GetRect();
        // A hot point of (-1, -1) passes through unchanged; any other is relative to the sprite's
        // rect and is moved into its coordinates, so hot (5, 7) in a rect whose corner is (100,
        // 40) becomes (105, 47).
        state.hotPoint = (hot.x == -1 && hot.y == -1) ? hot : QMCPoint(rect.left + hot.x, rect.top + hot.y);
        state.dragPoint = sprite->GetGrabOffset();
        state.rect = rect;
        state.frame = sprite->GetFrame();
        state.startTick = sprite->GetStartTime();
        state.loopCount = sprite->GetLoopCount();
        state.frameCount = sprite->GetFrameCount();
        // This points into the sprite itself, so the state's scripts are usable only while the
        // sprite lives.
        state.scripts = &sprite->GetScripts();
        return 1;
    }

    void RedrawSpritePanels() override {
        QMCPageList& pages = QMCFramePages::GetPageList();
        // Walks every page window in the frame's list, skipping windows with no page object, and
        // repaints the dirty rectangles of each matching panel.
        for (QMCPageWindow* w = pages.GetHead(); w != nullptr; w = pages.GetNext(w)) {
            QMCPage* page = w->GetPage();
            if (page == nullptr) continue;
            QMCPanelList& panels = page->GetPanels();
            // Panels of the keyword type SpritePanel only: a display or a
            // title panel built on the sprite panel repaints on its own.
            for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
                if (p->GetTypeId() != g_Panel_SpritePanel) continue;
                // The type id is checked first, and the cast must still succeed before
                // RepaintDirty is called.
                if (auto* sprites = dynamic_cast<QMCSpritePanel*>(p)) sprites->RepaintDirty();
            }
        }
    }
};

}  // namespace

// One function-local static service, built on the first call and shared by every caller.
QMCSpriteService& GetStageSprites() {
    static StageSprites service;
    return service;
}
