// Page data records of the sticker book: the Stickerbook action, the
// Sticker display object and the StickerPanel's own fields.
#pragma once

#include <cstdint>
#include <string>

#include "core/QMCArchive.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PanelRecordWriter.h"

namespace pwtools {

// Sticker: the display object's record, the slap-on animation's name (an
// archive string), the empty-place and sticker pictures (string indexes),
// the sticker id.
struct StickerRecord {
    DisplayObjectRecord common;
    std::string animation;
    std::uint32_t emptyPicture = 0;
    std::uint32_t stickerPicture = 0;
    std::int32_t stickerId = 0;
};

void WriteSticker(QMCOutArchive& out, const StickerRecord& record);
PanelObjectRecord StickerObject(StickerRecord record);
// Stickerbook: the sticker id.
ActionRecord StickerbookRecord(std::int32_t stickerId);
// A StickerPanel's record: the display panel's, then the name box's id.
PanelInstanceRecord StickerPanelInstance(PanelInstanceRecord panel, std::int32_t nameBoxId);

}  // namespace pwtools
