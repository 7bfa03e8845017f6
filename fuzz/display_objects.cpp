// Fuzz target: display-object definitions over arbitrary bytes. The first
// byte picks the class (plain object, Bitmap, the title's hotspot, Button); the rest is
// read as its stored definition, then the object's hit test is asked about
// a spread of points so a hostile hit mask is walked too.
#include <cstddef>
#include <cstdint>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCAction.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCButton.h"
#include "stage/QMCCellGrid.h"
#include "title/screens/QMCHotspot.h"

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
        InstallActionHooks();
        AssignScriptTypeIds();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    QMCPageData::SetCurrent(Strings());
    QMCDisplayObject* object = nullptr;
    QMCObjectTypeId type = g_Obj_Hotspot;
    switch (data[0] % 4) {
        case 0: object = new QMCDisplayObject(); break;
        case 1: object = new QMCBitmap(); type = g_Obj_Bitmap; break;
        case 2: object = new QMCHotspot(); break;
        default: object = new QMCButton(); type = g_Obj_Button; break;
    }
    QMCArchive archive(data + 1, static_cast<std::uint32_t>(size - 1));
    if (object->ReadDefinition(archive, nullptr, type) != 0) {
        const QMCRect r = object->GetRect();
        for (int y = -2; y < 34; y += 3)
            for (int x = -2; x < 34; x += 3) (void)object->HitTest(QMCPoint(r.left + x, r.top + y));
        if (QMCCellGrid* mask = object->GetHitMask()) {
            (void)mask->IsConsistent();
            (void)mask->FindEdge(QMCPoint(-100, -100), QMCPoint(r.left + 1, r.top + 1));
        }
    }
    delete object;
    QMCPageData::SetCurrent(nullptr);
    return 0;
}
