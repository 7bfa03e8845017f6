/*
 * Serializes the help pane and toggle button records into a QMCOutArchive: the embedded
 * scroll-client or collage-button record goes first, then the record's own fields in a fixed
 * order. The ...Object functions wrap a record in a PanelObjectRecord. Its lambda captures a copy
 * of the record, so the record can be written later.
 */
#include "tools/lib/HelpObjectRecords.h"

namespace pwtools {

void WriteTechHelp(QMCOutArchive& out, const TechHelpRecord& r) {
    WriteScrollClient(out, r.client);
    // With storedCount set, that value is written as the count, but the full list of names still
    // follows, so the count and the names can disagree.
    out.WriteCount(r.storedCount.value_or(static_cast<std::uint32_t>(r.pictures.size())));
    for (std::uint32_t name : r.pictures) out.WriteUInt32(name);
    out.WriteInt32(r.scrollBarId);
}

void WriteToggleButton(QMCOutArchive& out, const ToggleButtonRecord& r) {
    WriteCollageButton(out, r.button);
    out.WriteUInt32(r.upMessage);
    out.WriteUInt32(r.downMessage);
    out.WriteUInt32(r.enableMessage);
    out.WriteUInt32(r.disableMessage);
    out.WriteUInt32(r.journeyMessage);
    out.WriteInt16(r.mode);
    out.WriteString(r.clickSound.c_str());
}

PanelObjectRecord TechHelpObject(TechHelpRecord record) {
    return {KwObj::TechHelp, [record](QMCOutArchive& out) { WriteTechHelp(out, record); }};
}

PanelObjectRecord ToggleButtonObject(ToggleButtonRecord record) {
    return {KwObj::ToggleButton, [record](QMCOutArchive& out) { WriteToggleButton(out, record); }};
}

}  // namespace pwtools
