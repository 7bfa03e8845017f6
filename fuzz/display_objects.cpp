// Fuzz target: display-object definitions over arbitrary bytes. The first
// byte picks the class (plain object, Bitmap, the title's hotspot, Button,
// ScrollBar, scroll pane, Locator, the help pane, the toggle button, the
// title's ScrollBar); the rest is read as its stored
// definition, then the object's hit test is asked about a spread of points
// so a hostile hit mask is walked too, and a scroll object's model is
// driven to its extremes.
#include <cstddef>
#include <cstdint>

#include "app/QMCEventScriptService.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCAction.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCButton.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCScrollBar.h"
#include "stage/QMCScrollyPanel.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCTechHelp.h"
#include "title/screens/QMCTitleScrollBar.h"
#include "title/screens/QMCToggleButton.h"

namespace {

// A few strings for the name indexes.
QMCPageData* Strings() {
    static QMCPageData* data = [] {
        auto* d = new QMCPageData();
        const std::uint8_t block[] = {0, 0, 0, 2, 0, 4, 'H', 'a', 'n', 'd', 0, 3, 'p', 'i', 'c'};
        d->LoadStringBlock(block, sizeof block);
        return d;
    }();
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = [] {
        InstallScriptActions();
        AssignScriptTypeIds();
        // A definition with a local scope hands its variables to the scripts.
        QMCService<QMCEventScriptService>::Register(&GetScriptEvents());
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    QMCPageData::SetCurrent(Strings());
    QMCDisplayObject* object = nullptr;
    QMCObjectTypeId type = g_Obj_Hotspot;
    switch (data[0] % 10) {
        case 0: object = new QMCDisplayObject(); break;
        case 1: object = new QMCBitmap(); type = g_Obj_Bitmap; break;
        case 2: object = new QMCHotspot(); break;
        case 3: object = new QMCButton(); type = g_Obj_Button; break;
        case 4: object = new QMCScrollBar(); type = g_Obj_ScrollBar; break;
        case 5: object = new QMCScrollPane(); type = g_Obj_TechHelp; break;
        case 6: object = new QMCLocator(); type = g_Obj_Locator; break;
        case 7: object = new QMCTechHelp(); type = g_Obj_TechHelp; break;
        case 8: object = new QMCToggleButton(); type = g_Obj_ToggleButton; break;
        default: object = new QMCTitleScrollBar(); type = g_Obj_ScrollBar; break;
    }
    QMCArchive archive(data + 1, static_cast<std::uint32_t>(size - 1));
    if (object->ReadDefinition(archive, nullptr, type) != 0) {
        const QMCRect r = object->GetRect();
        for (int y = -2; y < 34; y += 3)
            for (int x = -2; x < 34; x += 3) (void)object->HitTest(QMCPoint(r.left + x, r.top + y));
        if (auto* client = dynamic_cast<QMCScrollClient*>(object)) {
            for (std::int32_t v : {INT32_MIN, -1, 0, 1, INT32_MAX}) {
                client->SetPosition(v);
                (void)client->ValueToPixels(v);
                (void)client->PixelsToValue(v);
            }
            if (auto* bar = dynamic_cast<QMCBasicScrollBar*>(object)) {
                bar->Layout();
                bar->UpdateTravel();
                (void)bar->SetPageSize(INT32_MAX);
                bar->SetPosition(INT32_MAX);
            }
        }
        if (auto* help = dynamic_cast<QMCTechHelp*>(object)) {
            for (std::int32_t i : {INT32_MIN, -1, 0, 5, 6, INT32_MAX}) (void)help->GetPictureName(i);
            (void)help->OnSendMessageInt(help->GetPictureCount());
        }
        if (auto* toggle = dynamic_cast<QMCToggleButton*>(object)) {
            for (std::int32_t m : {0, 1, -1, INT32_MAX}) (void)toggle->OnSendMessage(m);
        }
        if (QMCCellGrid* mask = object->GetHitMask()) {
            (void)mask->IsConsistent();
            (void)mask->FindEdge(QMCPoint(-100, -100), QMCPoint(r.left + 1, r.top + 1));
        }
    }
    delete object;
    QMCPageData::SetCurrent(nullptr);
    return 0;
}
