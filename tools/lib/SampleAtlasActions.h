// The atlas's ambient page (page 270, template 70), reached from the sound
// page's AMBIENT> button: ambient sounds chosen at random as it opens and at
// a click on the pond, idle birds at random places in the sky (one click in
// four), a random animation in the picture frame, a bell that rings with a
// navigation sound when it is clicked or when the RING button sends it a
// message, and QUIET and LOUD buttons that set the ambient volume.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"

namespace pwtools {

constexpr std::uint32_t kAtlasAmbientPageId = 270;
constexpr std::int32_t kAtlasAmbientTemplateId = 70;
// Window client coordinates (the page's panel starts at the top left).
constexpr SampleControl kAmbientLink{250, 380, 390, 430};  // on the sound page
constexpr SampleControl kAmbientSky{20, 60, 380, 220};
constexpr SampleControl kAmbientFrame{420, 60, 600, 200};
constexpr SampleControl kAmbientPond{40, 260, 300, 360};
constexpr SampleControl kAmbientBell{330, 260, 410, 350};
constexpr SampleControl kAmbientRing{440, 250, 600, 290};
constexpr SampleControl kAmbientQuiet{440, 310, 515, 350};
constexpr SampleControl kAmbientLoud{525, 310, 600, 350};
constexpr std::int32_t kAmbientBellId = 7;
// The ambient sounds (under the data folder's "amb" folder) and the two
// volumes.
constexpr const char* kAmbientSounds[] = {"amb\\birds", "amb\\wind", "amb\\water"};
constexpr std::int32_t kAmbientQuietVolume = 0x2000;
constexpr std::int32_t kAmbientLoudVolume = 0xFFFF;
// The idle birds' places in the sky and the frame's animations.
constexpr int kAmbientBirdWidth = 60;
constexpr int kAmbientBirdHeight = 40;

// The ambient page's template and page.
void AddAtlasActionsPages(PageDataWriter& w);
// The AMBIENT> button of the sound page (object id `id`).
PanelObjectRecord AtlasActionsLink(PageDataWriter& w, std::int32_t id);
// Its pictures, sounds and animations in the data folder.
bool WriteAtlasActionsMedia(const std::string& dataDirectory);

}  // namespace pwtools
