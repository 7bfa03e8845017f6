/*
 * Extends the group collage's opening: once the base opening succeeds, item 0 of the collage is
 * selected with kSelectProgram.
 */
#include "title/screens/QMCSetFirstGroupCollage.h"

#include "platform/debug.h"

QMCSetFirstGroupCollage::~QMCSetFirstGroupCollage() = default;

QMCFlag QMCSetFirstGroupCollage::OnOpen() {
    if (QMCGroupCollage::OnOpen() == 0) return 0;
    QMCCollage* collage = GetCollage();
    // A group without a collage still counts as opened.
    if (collage == nullptr) {
        PW_DEBUG(Pages, "group %d: no list to select in", GetId());
        return 1;
    }
    collage->SelectItem(0, kSelectProgram);
    return 1;
}
