#include "title/screens/QMCHotspot.h"

#include <cstdint>
#include <new>

#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/screens/QMCTechHelp.h"

QMCFlag QMCHotspot::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCBasicHotspot::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int16_t disabled = 0;
    if (archive.ReadInt16(disabled).Fail() != 0) {
        return plat::debug::Fail(plat::debug::Channel::PageData, "hotspot %d: disabled word cut short", GetId());
    }
    if (disabled != 0) {
        SetStateFlags(kStateDisabled);
    } else {
        ClearStateFlags(kStateDisabled);
    }
    return 1;
}

void RegisterTitleDisplayObjects() {
    const QMCDisplayObjectMaker hotspot = []() -> QMCDisplayObject* { return new (std::nothrow) QMCHotspot(); };
    RegisterDisplayObjectClass(KwObj::Hotspot, hotspot);
    RegisterDisplayObjectClass(KwObj::NoCloseHotspot, hotspot);
    RegisterDisplayObjectClass(KwObj::NavBarHotspot, hotspot);
    RegisterHelpDisplayObjects();
}
