// Page data records of the treks: the TrekClue and TrekAnswer display
// objects, the TrekHotspot, and the SetTrekSkill and OpenTrekPopup actions.
#pragma once

#include <array>
#include <cstdint>

#include "core/QMCArchive.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

// TrekClue: the display object's record, then four picture names (string
// indexes): part 1 closed and opened, later parts closed and opened.
struct TrekClueRecord {
    DisplayObjectRecord common;
    std::array<std::uint32_t, 4> pictures{};
};

// TrekAnswer: the display object's record, four picture names (string
// indexes; the blinking pair of parts 1..9, then that of part 10), the
// answer number (the place + 1) and the page opened after a right answer.
struct TrekAnswerRecord {
    DisplayObjectRecord common;
    std::array<std::uint32_t, 4> pictures{};
    std::int32_t answerNumber = 0;
    std::uint32_t nextPage = 0;
};

// TrekHotspot: the generic hotspot's two values, then the trek number.
struct TrekHotspotRecord {
    DisplayObjectRecord common;
    std::int32_t highlight = 0;
    std::int32_t value = 0;
    std::int32_t trekNumber = 0;
};

void WriteTrekClue(QMCOutArchive& out, const TrekClueRecord& record);
void WriteTrekAnswer(QMCOutArchive& out, const TrekAnswerRecord& record);
PanelObjectRecord TrekClueObject(TrekClueRecord record);
PanelObjectRecord TrekAnswerObject(TrekAnswerRecord record);
PanelObjectRecord TrekHotspotObject(TrekHotspotRecord record);
// SetTrekSkill: the skill level, 1-based.
ActionRecord SetTrekSkillRecord(std::int32_t skill);
// OpenTrekPopup: the popup kind (1..7).
ActionRecord OpenTrekPopupRecord(std::int32_t kind);

}  // namespace pwtools
