// Writer of the records of the help and option screens' display objects:
// the help pane (TechHelp) and the toggle button (ToggleButton).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "tools/lib/DisplayObjectWriter.h"

namespace pwtools {

// TechHelp: the scroll record, the picture count and names (string
// indexes), the scroll bar's id. A stored count, when given, is written in
// place of the number of names (damaged-data tests).
struct TechHelpRecord {
    ScrollClientRecord client;
    std::vector<std::uint32_t> pictures;
    std::int32_t scrollBarId = 0;
    std::optional<std::uint32_t> storedCount;
};

// ToggleButton: the collage button's record, the up, down, enable,
// disable and journey messages, the mode (1 latch, 2 option toggle, else
// momentary) and the click sound name (an archive string).
struct ToggleButtonRecord {
    CollageButtonRecord button;
    std::uint32_t upMessage = 0;
    std::uint32_t downMessage = 0;
    std::uint32_t enableMessage = 0;
    std::uint32_t disableMessage = 0;
    std::uint32_t journeyMessage = 0;
    std::int16_t mode = 0;
    std::string clickSound;
};

void WriteTechHelp(QMCOutArchive& out, const TechHelpRecord& record);
void WriteToggleButton(QMCOutArchive& out, const ToggleButtonRecord& record);
PanelObjectRecord TechHelpObject(TechHelpRecord record);
PanelObjectRecord ToggleButtonObject(ToggleButtonRecord record);

}  // namespace pwtools
