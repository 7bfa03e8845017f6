// The crawl's course: see CrawlMain.cpp.
#pragma once

#include <string>
#include <vector>

namespace crawl {

struct Options {
    std::string name;    // which crawl this is ("user", "nobody"): the known list's first word
    std::string work;    // the crawl's folder: the user's folders, printed pages, the report
    std::string login;   // a replay played before the crawl starts ("" for none)
    std::string known;   // the title's list of known exceptions ("" for none)
    bool openOnly = false;  // nobody logs in: only pages the known list opens to all may be reached
    // A page ("ID:name", or its id alone) where a replay (a log-in form filled in and sent)
    // is tried as one more click, and the replay ("" for none).
    std::string formPage;
    std::string form;
    // A try that has not settled in this long (real time) is stuck.
    int settleLimitMs = 120000;
    // For the crawl's own test only: a try whose click settles with this
    // page ("ID:name") open then never tells its parent what it saw
    // ("stuck") or ends by a signal ("crashed"), as a program that hangs or
    // dies there would; or, where the page is open, a close by the window's
    // frame never reaches the program ("frame"), as a frame whose close the
    // program lost would; or, once the pop-up of that name over the crawl's
    // start is closed, the start takes no click ("dead"), as a close that
    // left the window disabled would. The title's data cannot do the first
    // two: the program bounds a script's work and a queue that never
    // empties, and meets bad data with its error path, so that a limit on
    // the try's memory would plant a refused allocation, not a death. "" for
    // none.
    std::string plantKind;
    std::string plantPage;
    // The pages explored (see ParseArea: "380-399,470-485"; "" for all): a
    // click that leads out of them is checked where it lands, not gone on
    // from, and a page out of them need not be reached.
    std::string area;
    // Replays played one after another once the crawl from the start is
    // done, each from where the one before left the title; the crawl starts
    // again from where each leads, its states explored anew (the user's
    // progress is not as it was).
    std::vector<std::string> stages;
    // Replays played on after the log-in replay, one after another, before
    // the crawl starts (a user's play to where the crawl begins).
    std::vector<std::string> then;
    // The title's own command line, word by word ("/start=2"), which a
    // restart of the program is given again.
    std::vector<std::string> titleArgs;
    // Look mode, the crawl's restart of the program: a replay played after
    // the log-in (the way to a page), then what the program shows and keeps
    // is written to the work folder and the process ends. The work
    // folder's user's folders are kept as they are. "" for a crawl.
    std::string look;
    // The replay that logs in again, after a restart, the user the crawl's
    // log-in replay or its form made, where the title keeps its users and
    // they cannot be made again: played in place of the log-in, and of the
    // form on the way ("" to play them as they are).
    std::string relogin;
};

// Reads the known list and sets the crawl going once the title is idle
// (after the log-in replay); false with the reason when it cannot.
bool Start(const Options& options, std::string* error);
// The program's loop ended: in a try, its parent learns that the click
// closed the program; in the crawl itself, the title ended before the crawl
// did. Answers the exit code.
int ProgramEnded();

}  // namespace crawl
