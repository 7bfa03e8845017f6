// Replay files: drive the headless backend from a script, one command a line.
//
//   wait MS         let MS milliseconds of the clock pass (timers run meanwhile)
//   move X Y        move the mouse to a screen point
//   click X Y       left click at a point
//   dblclick X Y    left double click at a point
//   clicks N MS X Y N left clicks at a point, MS milliseconds apart, as a
//                   user makes them: each at its own time on the clock,
//                   whatever the program is doing then (a click made while
//                   it works is queued with the time it was made); in a
//                   run MS apart within the double-click time (500 ms)
//                   every second press is a double click. The next command
//                   runs once the last of them has been made
//   press X Y       left button down at a point (a drag starts)
//   release X Y     left button up at a point (a drag ends)
//   key NAME        press and release a key ("RETURN", "ESCAPE", "A", "F1"...)
//   type TEXT       type the rest of the line as characters
//   shot FILE.png   save the screen (relative names go to the shots folder)
//   command ID      the main window's menu command ID (WM_COMMAND), as the
//                   menu sends it: 1901 print, 1902 printer set-up, 1903 copy
//   clip FILE.bmp   save the clipboard's picture (CF_DIB with a file header)
//   quit            close the main window
//
// Blank lines and lines starting with '#' are skipped. A command runs when
// the program has handled everything before it and would wait. When the
// commands run out without quit, the main window is closed all the same.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat::replay {

struct Command {
    enum Kind { Wait, Move, Click, DoubleClick, Clicks, Press, Release, Key, Type, Shot, MenuCommand, Clip, Quit };
    Kind kind = Wait;
    long a = 0;  // wait: ms; points: x; command: its id
    long b = 0;  // points: y
    long count = 0;  // clicks: how many
    long apart = 0;  // clicks: the milliseconds between two
    UINT vk = 0;
    std::string text;  // type: the text; shot, clip: the file
    int line = 0;
};

// Parses replay text. On a bad line answers false with "line N: ..." in `error`.
bool Parse(const std::string& text, std::vector<Command>* commands, std::string* error);
bool LoadFile(const std::string& path, std::vector<Command>* commands, std::string* error);

struct Options {
    std::string shotsDir;  // where relative shot names go ("" for the working folder)
    // Virtual time the program gets to end after the last command closed it.
    DWORD graceMs = 10000;
    // Called, when set, once the commands have run out and the program would
    // wait, in place of closing the main window: it may start new commands
    // (Start) and answers what a feeder answers.
    std::function<bool()> onEnd;
};

// Plays the commands on the headless backend (installs its feeder).
void Start(std::vector<Command> commands, const Options& options);
void Stop();
// Paths of the shots saved so far.
const std::vector<std::string>& ShotsSaved();

}  // namespace plat::replay
