/*
 * Implements the title's hotspot and the title's display-object registration. Create marks the
 * hotspot always active before the generic hotspot's own creation. Each mouse handler passes the
 * event to the generic hotspot only while PageCloseIfClicked is set; otherwise it answers 1 and
 * does nothing. ReadDefinition reads the generic fields, then one disabled word.
 */
#include "title/screens/QMCHotspot.h"

#include <cstdint>
#include <new>

#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "title/screens/QMCTechHelp.h"

QMCFlag QMCHotspot::Create() {
    SetLogicalProperty(kPropAlwaysActive, 1);
    return QMCBasicHotspot::Create();
}

QMCFlag QMCHotspot::OnMouseDown(const QMCPoint& point) {
    // While the flag is clear, the press is taken here and goes no further.
    return GetPageCloseIfClicked() != 0 ? QMCBasicHotspot::OnMouseDown(point) : 1;
}

QMCFlag QMCHotspot::OnClick(const QMCPoint& point, std::int32_t flags) {
    return GetPageCloseIfClicked() != 0 ? QMCBasicHotspot::OnClick(point, flags) : 1;
}

QMCFlag QMCHotspot::OnMouseMove(const QMCPoint& point) {
    if (GetPageCloseIfClicked() == 0) return 1;
    const QMCObjectTypeId type = GetTypeId();
    // These three types set their own named cursor and skip the generic roll-over handling.
    if (type == g_Obj_NoCloseHotspot || type == g_Obj_NavBarHotspot || type == g_Obj_PlacesSwitch) {
        ObjectEnvironment().SetCursorByName(GetCursorName().CStr());
        return 1;
    }
    return QMCBasicHotspot::OnMouseMove(point);
}

QMCFlag QMCHotspot::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCBasicHotspot::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int16_t disabled = 0;
    if (archive.ReadInt16(disabled).Fail() != 0) {
        return plat::debug::Fail(plat::debug::Channel::PageData, "hotspot %d: disabled word cut short", GetId());
    }
    // Both branches set the state, so reading a definition again clears an earlier disabled state.
    if (disabled != 0) {
        SetStateFlags(kStateDisabled);
    } else {
        ClearStateFlags(kStateDisabled);
    }
    return 1;
}

void RegisterTitleDisplayObjects() {
    // One maker serves all three keywords; the type id passed to ReadDefinition tells them apart
    // later.
    const QMCDisplayObjectMaker hotspot = []() -> QMCDisplayObject* { return new (std::nothrow) QMCHotspot(); };
    RegisterDisplayObjectClass(KwObj::Hotspot, hotspot);
    RegisterDisplayObjectClass(KwObj::NoCloseHotspot, hotspot);
    RegisterDisplayObjectClass(KwObj::NavBarHotspot, hotspot);
    RegisterDisplayObjectClass(KwObj::Include, []() -> QMCDisplayObject* { return new (std::nothrow) QMCInclude(); });
    RegisterHelpDisplayObjects();
}
