/*
 * Serialises the sticker book's records. The Sticker object and the Stickerbook action capture
 * their values in callbacks, and a StickerPanel is a copy of the given panel, flagged as display
 * based, whose extra callback writes the name box id.
 */
#include "tools/lib/StickerRecords.h"

#include <utility>

namespace pwtools {

void WriteSticker(QMCOutArchive& out, const StickerRecord& r) {
    WriteDisplayObject(out, r.common);
    out.WriteString(r.animation.c_str());
    out.WriteUInt32(r.emptyPicture);
    out.WriteUInt32(r.stickerPicture);
    out.WriteInt32(r.stickerId);
}

PanelObjectRecord StickerObject(StickerRecord record) {
    // The record is moved into the lambda, so the callback owns its data.
    return {KwObj::Sticker, [record = std::move(record)](QMCOutArchive& out) { WriteSticker(out, record); }};
}

ActionRecord StickerbookRecord(std::int32_t stickerId) {
    return {KwAct::Stickerbook, [stickerId](QMCOutArchive& out) { out.WriteInt32(stickerId); }};
}

PanelInstanceRecord StickerPanelInstance(PanelInstanceRecord panel, std::int32_t nameBoxId) {
    panel.displayBased = true;
    panel.extra = [nameBoxId](QMCOutArchive& out) { out.WriteInt32(nameBoxId); };
    return panel;
}

}  // namespace pwtools
