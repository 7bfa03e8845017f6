/*
 * A sprite panel whose first object is made transparent and whose background is the underlay, so
 * what lies beneath shows through. Clicks that land on no enabled object beyond the first and on
 * no opaque bitmap pixel are passed through; others go to the sprite panel. OnOpen prepares the
 * backdrop before the base open runs.
 */
#include "title/screens/QMCTransSpritePanel.h"

#include <new>

#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCDisplayObject.h"

using plat::debug::Channel;

// Qualified call, so this class's OnClosing runs here.
QMCTransSpritePanel::~QMCTransSpritePanel() { QMCTransSpritePanel::OnClosing(); }

// Scripts hear this panel close as a Display panel.
void QMCTransSpritePanel::OnClosing() { FirePanelCloseOnce(); }

QMCFlag QMCTransSpritePanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    return QMCSpritePanel::ReadDefinition(archive, page);
}

QMCFlag QMCTransSpritePanel::Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) {
    // Skips the sprite panel's drawing and uses the plain panel's.
    return QMCPanel::Draw(canvas, rect, useSlate);
}

QMCFlag QMCTransSpritePanel::DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag /*flag*/) {
    DrawUnderlay(canvas, rect);
    return 1;
}

void QMCTransSpritePanel::PrepareBackdrop() {
    QMCDisplayObject* first = GetObjectList().GetHead();
    // With no objects there is nothing to make transparent; the panel is still drawn.
    if (first == nullptr) {
        PW_DEBUG(Pages, "transparent sprite panel %d: no objects, no backdrop", GetId());
    } else {
        first->SetTransparent();
    }
    Draw(nullptr, nullptr, 1);
}

QMCFlag QMCTransSpritePanel::OnOpen() {
    PrepareBackdrop();
    return QMCSpritePanel::OnOpen();
}

QMCFlag QMCTransSpritePanel::IsClickThrough(const QMCPoint& point) {
    const QMCPoint content = ToContent(point);
    QMCDisplayObjectList& objects = GetObjectList();
    QMCDisplayObject* first = objects.GetHead();
    // With no objects every click passes through.
    if (first == nullptr) return 1;
    // The first object is skipped here; any later object that is hit and enabled keeps the click.
    for (QMCDisplayObject* o = objects.GetNext(first); o != nullptr; o = objects.GetNext(o)) {
        if (o->HitTest(content) != 0 && o->GetPageCloseIfClicked() != 0) return 0;
    }
    for (QMCDisplayObject* o = first; o != nullptr; o = objects.GetNext(o)) {
        // Then any Bitmap object, the first included, whose pixel at the point is not clear keeps
        // the click.
        if (o->GetTypeId() == g_Obj_Bitmap && IsBitmapClearAt(*o, content) == 0) return 0;
    }
    return 1;
}

QMCFlag QMCTransSpritePanel::OnClick(QMCPoint& point) {
    if (IsClickThrough(point) != 0) return PassClickThrough(point);
    return QMCSpritePanel::OnClick(point);
}

void RegisterTransSpritePanel() {
    RegisterPanelClass(KwPanel::TransSpritePanel, []() -> QMCPanel* { return new (std::nothrow) QMCTransSpritePanel(); });
}
