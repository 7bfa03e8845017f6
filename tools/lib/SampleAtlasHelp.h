// The atlas's help and options screens in the sample title (page ids
// 260-269, template ids 60-69).
//
// Page 260, the help page: a tall help picture (headings, lines of text and
// small diagrams) in a help pane with a scroll bar beside it; the bar clicks
// as it is pressed and released. A TOGGLES button opens page 261 and BACK
// goes back to the page the help was opened from. GUIDE and QUICK switch
// the pane between the tall guide and a quick help as tall as the pane
// (which does not scroll: its scroll bar goes while it shows). The index
// page's HELP link opens it, and so do the bedroom's shelf and its bar's
// HELP.
//
// Page 261, the options page: one option-toggle button for each of the
// sample's toggles (sounds, narration, page effects), each showing ON or
// OFF and clicking as it flips; a momentary HELP button; a list of the
// index's entries whose first entry is chosen as the page opens, with a
// scroll bar; BACK. HELP and BACK both go back to the help page (the page
// history's back), so that the help's BACK then leaves the help.
#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SamplePageData.h"

namespace pwtools {

constexpr std::uint32_t kSampleHelpPageId = 260;
constexpr std::uint32_t kSampleTogglesPageId = 261;
constexpr std::int32_t kSampleHelpTemplate = 60;

// The help page's pane and its bar (window client coordinates), the
// help picture's height and the bar's sounds.
constexpr SampleControl kSampleHelpPane{40, 56, 560, 400};
constexpr SampleControl kSampleHelpBar{566, 56, 582, 400};
constexpr int kSampleHelpPictureHeight = 1400;
constexpr const char* kSampleHelpPressSound = "sbpress";
constexpr const char* kSampleHelpReleaseSound = "sbrelease";
// OPTIONS at the bottom left, where the options page has nothing to click;
// BACK at the top left, where the bedroom has nothing (nor the INDEX,
// which the help may go back to).
constexpr SampleControl kSampleHelpTogglesButton{40, 410, 200, 450};
constexpr SampleControl kSampleHelpBackButton{88, 8, 248, 48};
constexpr SampleControl kSampleHelpGuideButton{330, 10, 450, 46};
constexpr SampleControl kSampleHelpQuickButton{462, 10, 582, 46};
// The index page's HELP link to the help page.
constexpr SampleControl kSampleHelpLink{160, 384, 300, 426};

// The options page's toggle buttons, top to bottom: sounds, narration,
// effects (the object ids are the toggle ids); the HELP button, the list.
constexpr SampleControl kSampleToggleButton0{360, 90, 480, 150};
constexpr int kSampleToggleStep = 90;
// HELP and BACK where the help page has nothing to click.
constexpr SampleControl kSampleTogglesHelpButton{240, 410, 400, 450};
constexpr SampleControl kSampleTogglesBackButton{440, 410, 600, 450};
constexpr const char* kSampleToggleClickSound = "tbclick";
// The list of places and its scroll bar beside it: the list holds more
// places than it shows. It stands at the left, over the part of a fact
// card (which a double click on a place opens) that takes no click, so that
// quick clicks after the first land on nothing.
constexpr SampleControl kSampleTogglesList{40, 90, 144, 330};
constexpr SampleControl kSampleTogglesListBar{146, 90, 162, 330};
// OPEN opens the fact card of the place chosen, as a double click or Enter
// does (Enter chooses only in a list that has a button of its own); it
// stands where the fact file has nothing to click.
constexpr SampleControl kSampleTogglesOpenButton{180, 10, 290, 60};
// The toggles' labels, between the list and the buttons.
constexpr int kSampleToggleLabelLeft = 178;

// The index page's HELP link (a button, object id 20).
struct PanelObjectRecord;
PanelObjectRecord SampleHelpLink(PageDataWriter& w);
// Adds the template and the two pages.
void AddSampleAtlasHelp(PageDataWriter& w);
// Writes the pictures and sounds of the two pages and of the HELP link;
// false when one could not be written.
bool WriteSampleAtlasHelpFiles(const std::string& dataDirectory);

}  // namespace pwtools
