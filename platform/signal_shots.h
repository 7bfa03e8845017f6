// Screenshots asked for from outside the process, for a run in a real
// window: once a folder is set, each SIGUSR1 the process gets saves the
// screen (its 8-bit pixels and palette, as a replay's shots are saved) the
// next time the program waits with everything drawn, as shot-001.png,
// shot-002.png... in that folder. A shot appears whole: it is written under
// another name and renamed.
#pragma once

#include <string>

namespace plat {

// Sets the folder (created when missing) and installs the SIGUSR1 handler.
// Answers false, with the reason in `error`, when either fails.
bool SaveShotsOnSignal(const std::string& folder, std::string* error);

// Saves a shot for each signal not yet answered. The windowed backend calls
// it where the program waits, so the screen holds a finished frame.
void SaveSignalledShots();

}  // namespace plat
