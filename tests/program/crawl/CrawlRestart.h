// What the user keeps, checked across a restart: a try that changed the
// user's folders ends the program as the user does, the program starts
// again on the folders it left (a process of its own, this crawl in look
// mode), goes the same way to the same page, and shows and keeps what it
// showed and kept at the try's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay.h"
#include "tests/program/crawl/Crawler.h"

namespace crawl {

// The state name, the pointer, what the pages show that the user's things
// decide (each object's visibility, state and text), and the user's
// folders' files (their names from the folder on, and bytes).
struct KeptLook {
    bool seen = false;
    std::string state;
    int x = 0;
    int y = 0;
    std::uint64_t view = 0;
    std::uint64_t files = 0;
    std::string error;  // why the restarted program did not look ("" where it did)
};

// Writes what the program keeps of its user as its end would (the user's
// record to every table, the option toggles), so that a click's change to
// it shows in the user's folders at once, not only at the program's end.
void SaveKept();

// The look of the program as it stands; the files of the user's folders
// below `work` (config and data).
KeptLook LookNow(const std::string& work);

// In a try's process: once it has looked (before it ends the program),
// the look is kept for the program's end, where KeepForRestart copies the
// user's folders to `dir` and writes the look beside them.
void ArmRestart(const std::string& dir, const KeptLook& look);
// At the program's end (where armed): as ArmRestart says.
void KeepForRestart(const std::string& work);
// The look that KeepForRestart wrote in `dir` (seen false where none).
KeptLook LookKept(const std::string& dir);

// Starts the program again (this executable in look mode) on the folders
// kept in `dir`: the log-in replay where the crawl has one, then `way`,
// and the pointer brought to (x, y). Answers what it saw.
KeptLook Restart(const Options& options, const std::string& dir, const std::vector<plat::replay::Command>& way,
                 int x, int y);

// Look mode (Options::look): once its replays ran, the program's look is
// written where asked and the process ends.
[[noreturn]] void LookAndEnd(const Options& options);

}  // namespace crawl
