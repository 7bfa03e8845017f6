#include "tests/program/crawl/Crawler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/replay.h"
#include "tests/program/crawl/CrawlStage.h"

namespace crawl {

namespace {

namespace fs = std::filesystem;
using plat::replay::Command;

// A click's effects are over well within this time (page changes, their
// transitions and sounds); a page's own animations run on, which is no
// matter.
constexpr long kSettleMs = 2000;
// Four clicks 150 ms apart, as a child clicks a button that seems slow.
constexpr long kQuickClicks = 4;
constexpr long kQuickApartMs = 150;
// A try that has not settled in this long (real time) is stuck.
constexpr int kTryMs = 120000;

// What a try saw once its click had settled, sent to the process that
// made it.
struct Result {
    int quit = 0;      // the click closed the program
    int loggedIn = 0;
    int boxes = 0;     // message boxes shown
    char state[480] = {};
    char box[480] = {};
};

// Where the crawl has been, shared by all its processes (one runs at a
// time): each state once explored, and where each of its targets led.
constexpr int kMaxStates = 600;
constexpr int kMaxWays = 80;
constexpr int kMaxPairs = 4096;
struct Way {
    char target[96];
    char leads[480];
};
struct StateRecord {
    char state[480];
    int ways;
    Way way[kMaxWays];
};
struct Shared {
    int states;
    StateRecord state[kMaxStates];
    int pairs;
    std::uint64_t pair[kMaxPairs];  // the other ways in whose way back was looked for
};

enum class Role { Root, Try, Walk };

struct Crawl {
    Options options;
    std::string report;
    std::set<std::string> open;  // pages open to all
    std::map<std::string, std::string> stops;  // pages whose objects the crawl leaves alone -> why
    std::map<std::string, std::string> same;   // a page -> the page it counts as
    std::map<std::string, std::string> known;  // finding key -> reason
    Shared* shared = nullptr;
    Role role = Role::Root;
    int resultFd = -1;
    std::size_t boxesBefore = 0;
    // The states the user came through, the current one last.
    std::vector<std::string> path;
    // A try: the state it was made in, whether it clicked once, the target.
    std::string from;
    bool once = true;
    std::string target;
    // A walk back: the index in the path of the state it is to arrive at;
    // -1 only to look, going on no further.
    int walkTo = -1;
    // The state being explored was reached by going back.
    bool cameBack = false;
};

Crawl& C() {
    static Crawl* c = new Crawl();
    return *c;
}

// Thrown in a new try's process once it has its commands, so that it goes
// back to the program's loop to play them.
struct ChildStarted {};

bool OnEnd();

void Play(std::vector<Command> commands) {
    plat::replay::Options options;
    options.onEnd = [] { return OnEnd(); };
    plat::replay::Start(std::move(commands), options);
}

Command Make(Command::Kind kind, long a = 0, long b = 0) {
    Command c;
    c.kind = kind;
    c.a = a;
    c.b = b;
    return c;
}

// One click, or on a list's item the double click that opens it.
std::vector<Command> ClickOnce(const Target& t) {
    return {Make(t.list ? Command::DoubleClick : Command::Click, t.x, t.y), Make(Command::Wait, kSettleMs)};
}

std::vector<Command> ClickQuickly(const Target& t) {
    Command c = Make(Command::Clicks, t.x, t.y);
    c.count = kQuickClicks;
    c.apart = kQuickApartMs;
    return {c, Make(Command::Wait, kSettleMs)};
}

void Append(const std::string& line) {
    const int fd = ::open(C().report.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

void Finding(const std::string& key, const std::string& detail) { Append("finding\t" + key + "\t" + detail); }

void Copy(char* to, std::size_t size, const std::string& from) {
    std::strncpy(to, from.c_str(), size - 1);
    to[size - 1] = 0;
}

Result Observe() {
    Result r;
    r.loggedIn = LoggedIn() ? 1 : 0;
    Copy(r.state, sizeof(r.state), StateName());
    const auto& log = plat::GetMessageBoxLog();
    r.boxes = static_cast<int>(log.size() - std::min(log.size(), C().boxesBefore));
    if (r.boxes > 0) Copy(r.box, sizeof(r.box), log[C().boxesBefore].caption + ": " + log[C().boxesBefore].text);
    return r;
}

void Send(const Result& r) {
    if (C().resultFd < 0) return;
    (void)!::write(C().resultFd, &r, sizeof(r));
    ::close(C().resultFd);
    C().resultFd = -1;
}

// The user's folders as they were: put back after each try, whatever it
// wrote, so that every try starts alike.
class Snapshot {
public:
    Snapshot() {
        for (const char* sub : {"config", "data"}) {
            std::error_code ec;
            const fs::path dir = fs::path(C().options.work) / sub;
            for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
                if (!entry.is_regular_file()) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files_[entry.path()] = bytes.str();
            }
        }
    }
    void Restore() const {
        for (const char* sub : {"config", "data"}) {
            std::error_code ec;
            const fs::path dir = fs::path(C().options.work) / sub;
            std::vector<fs::path> extra;
            for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
                if (entry.is_regular_file() && files_.count(entry.path()) == 0) extra.push_back(entry.path());
            for (const fs::path& p : extra) fs::remove(p, ec);
        }
        for (const auto& [path, bytes] : files_) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream now;
            if (in) now << in.rdbuf();
            if (in && now.str() == bytes) continue;
            std::error_code ec;
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
    }

private:
    std::map<fs::path, std::string> files_;
};

struct Outcome {
    bool arrived = false;  // the try settled and told what it saw
    bool hung = false;
    int status = -1;  // its exit code (-1 when a signal ended it)
    Result result;
};

// A copy made by fork shares its parent's open files, their positions
// too: a file the parent has open (an animation a page opened) that one
// try reads on would stand elsewhere for the next try. Each try's copy
// opens its files afresh at the same positions, as a process of its own.
void OwnFilePositions(int keep) {
    std::vector<int> fds;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        if (fd > 2 && fd != keep) fds.push_back(fd);
    }
    for (const int fd : fds) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        char path[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof(path) - 1);
        if (n <= 0) continue;
        path[n] = 0;
        const int flags = ::fcntl(fd, F_GETFL);
        const int fdFlags = ::fcntl(fd, F_GETFD);
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (flags < 0 || fdFlags < 0 || at < 0) continue;
        const int fresh = ::open(path, flags & ~(O_CREAT | O_TRUNC | O_EXCL));
        if (fresh < 0) continue;
        if (::lseek(fresh, at, SEEK_SET) == at) ::dup3(fresh, fd, (fdFlags & FD_CLOEXEC) != 0 ? O_CLOEXEC : 0);
        ::close(fresh);
    }
}

// Makes a try in a copy of this process: `setUp` runs in the copy, which
// then plays the commands. Answers once the copy (and every try it made in
// turn) has ended.
Outcome Try(const std::vector<Command>& commands, const std::function<void()>& setUp, const Snapshot& folders) {
    Outcome out;
    int fds[2];
    if (::pipe(fds) != 0) return out;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        OwnFilePositions(fds[1]);
        C().resultFd = fds[1];
        C().boxesBefore = plat::GetMessageBoxLog().size();
        setUp();
        Play(commands);
        throw ChildStarted{};
    }
    ::close(fds[1]);
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&out.result);
    while (got < sizeof(Result)) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kTryMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            out.hung = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(fds[0], bytes + got, sizeof(Result) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fds[0]);
    out.arrived = got == sizeof(Result);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) out.status = WEXITSTATUS(status);
    folders.Restore();
    return out;
}

StateRecord* Record(const std::string& state) {
    Shared& s = *C().shared;
    for (int i = 0; i < s.states; ++i)
        if (state == s.state[i].state) return &s.state[i];
    return nullptr;
}

// Adds the state; false when it was there already (or there is no room).
bool AddState(const std::string& state) {
    Shared& s = *C().shared;
    if (Record(state) != nullptr || s.states >= kMaxStates) return false;
    StateRecord& r = s.state[s.states++];
    Copy(r.state, sizeof(r.state), state);
    r.ways = 0;
    return true;
}

void AddWay(const std::string& state, const std::string& target, const std::string& leads) {
    StateRecord* r = Record(state);
    if (r == nullptr || r->ways >= kMaxWays) return;
    Copy(r->way[r->ways].target, sizeof(r->way[0].target), target);
    Copy(r->way[r->ways].leads, sizeof(r->way[0].leads), leads);
    ++r->ways;
}

// Whether the other way in, from one state to another, is new.
bool NewPair(const std::string& from, const std::string& to) {
    Shared& s = *C().shared;
    const std::uint64_t key = std::hash<std::string>()(from + "\n" + to);
    for (int i = 0; i < s.pairs; ++i)
        if (s.pair[i] == key) return false;
    if (s.pairs < kMaxPairs) s.pair[s.pairs++] = key;
    return true;
}

// Whether a state is the one asked for, or it with fewer pop-ups open over
// its page: back where the user was, a pop-up closed or not.
// Pages listed as one ("same A B") count as the first.
std::string OnePage(const std::string& state) {
    std::string out;
    for (const std::string& page : PagesOf(state)) {
        const auto same = C().same.find(page);
        out += (out.empty() ? "" : "+") + (same != C().same.end() ? same->second : page);
    }
    return out;
}

bool Reaches(const std::string& state, const std::string& to) {
    const std::string a = OnePage(state);
    const std::string b = OnePage(to);
    return a == b || b.rfind(a + "+", 0) == 0;
}

bool InPath(const std::string& state) {
    for (const std::string& p : C().path)
        if (Reaches(state, p)) return true;
    return false;
}

std::string Leads(const Outcome& o) {
    if (o.hung) return "(stuck)";
    if (!o.arrived) return "(crashed)";
    if (o.result.quit != 0) return "(quit)";
    return o.result.state;
}

// What every try is checked for, wherever it was made.
void Check(const Outcome& o, const std::string& from, const Target& t, const char* how) {
    const std::string where = from + " " + how + " " + t.name + " at " + std::to_string(t.x) + "," +
                              std::to_string(t.y);
    if (o.hung) Finding("stuck " + t.name, where + ": the program never settled");
    if (!o.hung && !o.arrived) Finding("crashed " + t.name, where + ": the program ended without a word");
    if (!o.arrived) return;
    if (o.result.boxes > 0) Finding("box " + t.name, where + ": " + o.result.box);
    if (o.result.quit == 0 && o.result.loggedIn == 0) {
        for (const std::string& page : PagesOf(o.result.state))
            if (C().open.count(page) == 0) Finding("nobody " + page, where + ": reached with nobody logged in");
    }
}

// The targets here in the order a way to `to` is looked for: those that
// led there from this state before, then those that left it, then the rest.
std::vector<Target> WaysToward(const std::string& here, const std::string& to) {
    std::vector<Target> targets = FindTargets();
    const StateRecord* r = Record(here);
    auto rank = [&](const Target& t) {
        if (r == nullptr) return 1;
        for (int i = 0; i < r->ways; ++i) {
            if (t.name != r->way[i].target) continue;
            if (to == r->way[i].leads) return 0;
            return here == r->way[i].leads ? 2 : 1;
        }
        return 1;
    };
    std::stable_sort(targets.begin(), targets.end(),
                     [&](const Target& a, const Target& b) { return rank(a) < rank(b); });
    std::vector<Target> out;
    for (const Target& t : targets)
        if (rank(t) < 2) out.push_back(t);
    return out;
}

// A walk back's exit code: 0 when it came back to the first state (or only
// looked), 1 when its click led elsewhere, kStuck + I when it got as far as
// the path's state I and found nothing there leading on back.
constexpr int kStuck = 10;
constexpr int kNotThere = 1;

// Looks for a click that leads from this state to `to`; the try that found
// one walks on back from there when `walkTo` is not -1. Answers 0 when one
// led there (and, walking on, came back to the first state), -1 when none
// led there, else the index of the path's state where the walks that got
// there went no further.
int FindWayTo(const std::string& to, int walkTo) {
    const std::string here = StateName();
    const Snapshot folders;
    int stuck = -1;
    for (const Target& t : WaysToward(here, to)) {
        const Outcome o = Try(ClickOnce(t), [&] {
            C().role = Role::Walk;
            C().walkTo = walkTo;
        }, folders);
        Check(o, here, t, "back by");
        if (!o.arrived || o.result.quit != 0 || !Reaches(o.result.state, to)) continue;
        if (walkTo < 0 || o.status == 0) return 0;
        if (stuck < 0 && o.status >= kStuck) stuck = o.status - kStuck;
    }
    return stuck < 0 ? -1 : stuck;
}

void Explore();

// A try's process once its click has settled: tells its parent what it
// saw, then goes on from a state nobody has explored, or looks for the way
// back from a state reached another way.
void AfterTry() {
    Crawl& c = C();
    const Result r = Observe();
    Send(r);
    if (!c.once || r.boxes > 0 || r.quit != 0 || r.state == c.from) return;
    // Back to a state the user came through (or its page with a pop-up
    // closed): a state not seen before is explored all the same, but going
    // back needs no way back.
    const bool back = InPath(r.state);
    c.path.push_back(r.state);
    if (AddState(r.state)) {
        c.cameBack = back;
        std::string way;
        for (const std::string& state : c.path) way += (way.empty() ? "" : " > ") + state;
        Append("state\t" + std::string(r.state) + "\t" + way + " (by " + c.target + ")");
        Explore();
        return;
    }
    if (back || !NewPair(c.from, r.state)) return;
    if (FindWayTo(c.from, -1) != 0)
        Finding("no-way-back " + std::string(r.state) + " to " + c.from,
                "reached by " + c.target + ", nothing there leads back to where the user came from");
}

// A walk back's process, arrived at path[walkTo]: goes on back to the state
// before it, to the first one. Answers its exit code.
int AfterWalkStep() {
    Crawl& c = C();
    const Result r = Observe();
    Send(r);
    if (c.walkTo < 0) return 0;
    if (!Reaches(r.state, c.path[static_cast<std::size_t>(c.walkTo)])) return kNotThere;
    // Back at a page the user came through twice (with a pop-up, then
    // without): the walk goes on from the earlier one.
    while (c.walkTo > 0 && Reaches(r.state, c.path[static_cast<std::size_t>(c.walkTo) - 1])) --c.walkTo;
    if (c.walkTo == 0) return 0;
    const int found = FindWayTo(c.path[static_cast<std::size_t>(c.walkTo) - 1], c.walkTo - 1);
    if (found == 0) return 0;
    return kStuck + std::min(found < 0 ? c.walkTo : found, 200);
}

// Clicks every target of the current state (the path's last) once and
// four times quickly, then walks back from it the way the user came.
void Explore() {
    Crawl& c = C();
    const std::string here = c.path.back();
    for (const std::string& page : PagesOf(here))
        if (c.stops.count(page) != 0) return;
    const std::vector<Target> targets = FindTargets();
    const Snapshot folders;
    std::vector<Target> back;
    for (const Target& t : targets) {
        auto setUp = [&](bool once) {
            return [&, once] {
                c.role = Role::Try;
                c.from = here;
                c.once = once;
                c.target = t.name;
            };
        };
        const Outcome one = Try(ClickOnce(t), setUp(true), folders);
        Check(one, here, t, "once");
        AddWay(here, t.name, Leads(one));
        Append("way\t" + here + "\t" + t.name + "\t" + Leads(one) + "\t" + std::to_string(t.x) + "," + std::to_string(t.y));
        if (c.path.size() >= 2 && one.arrived && one.result.quit == 0 &&
            Reaches(one.result.state, c.path[c.path.size() - 2]))
            back.push_back(t);
        const Outcome four = Try(ClickQuickly(t), setUp(false), folders);
        Check(four, here, t, "four times");
        if (Leads(four) != Leads(one))
            Append("quick\t" + here + "\t" + t.name + "\t" + Leads(one) + "\t" + Leads(four) + "\t" + std::to_string(t.x) +
                   "," + std::to_string(t.y));
    }
    if (c.path.size() < 2 || c.cameBack) return;
    const std::string came = c.path[c.path.size() - 2];
    if (back.empty()) {
        Finding("no-way-back " + here + " to " + came, "nothing here leads back to where the user came from");
        return;
    }
    // The ways back found, and on back from there, the way the user came:
    // one that leads all the way is enough.
    int stuck = -1;
    for (const Target& t : back) {
        const Outcome o = Try(ClickOnce(t), [&] {
            c.role = Role::Walk;
            c.walkTo = static_cast<int>(c.path.size()) - 2;
        }, folders);
        if (o.status == 0) return;
        if (stuck < 0 && o.status >= kStuck) stuck = o.status - kStuck;
    }
    if (stuck <= 0) return;
    const std::string at = c.path[static_cast<std::size_t>(stuck)];
    Finding("no-way-on-back " + here + " at " + at, "going back from " + here + " the way the user came, nothing at " +
                                                        at + " leads on back to " +
                                                        c.path[static_cast<std::size_t>(stuck) - 1]);
}

// Four quick clicks where the first closed a pop-up: the others act on the
// page beneath, at the point the user clicks, which is what they are for.
// Fine when they end where a click there leads from the page beneath.
bool QuickClosedPopup(const std::string& from, const std::string& target, const std::string& once,
                      const std::string& four) {
    if (once == from || !Reaches(once, from)) return false;
    const StateRecord* r = Record(once);
    if (r == nullptr) return false;
    for (int i = 0; i < r->ways; ++i)
        if (target == r->way[i].target) return four == r->way[i].leads;
    return false;
}

int Finish() {
    Crawl& c = C();
    std::map<std::string, std::string> found;
    long ways = 0;
    std::ifstream in(c.report);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> field;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) field.push_back(f);
        if (field.size() == 5 && field[0] == "way") ++ways;
        if (field.size() == 3 && field[0] == "finding" && found.count(field[1]) == 0) found[field[1]] = field[2];
        if (field.size() == 6 && field[0] == "quick" && !QuickClosedPopup(field[1], field[2], field[3], field[4]) &&
            found.count("quick " + field[2]) == 0)
            found["quick " + field[2]] = field[1] + ": once at " + field[5] + " leads to " + field[3] +
                                         ", four quick clicks to " + field[4];
    }
    std::printf("crawl %s: %d states, %ld ways clicked\n", c.options.name.c_str(), c.shared->states, ways);
    int failures = 0;
    for (const auto& [key, detail] : found) {
        const auto k = c.known.find(key);
        if (k != c.known.end()) {
            std::printf("known: %s (%s)\n", key.c_str(), k->second.c_str());
            continue;
        }
        std::printf("FOUND: %s\n    %s\n", key.c_str(), detail.c_str());
        ++failures;
    }
    for (const auto& [key, reason] : c.known) {
        if (found.count(key) != 0) continue;
        std::printf("NOT FOUND, though listed as known: %s (%s)\n", key.c_str(), reason.c_str());
        ++failures;
    }
    std::printf("crawl %s: %d to mend (report: %s)\n", c.options.name.c_str(), failures, c.report.c_str());
    std::fflush(nullptr);
    return failures == 0 ? 0 : 1;
}

bool OnIdle() {
    Crawl& c = C();
    switch (c.role) {
        case Role::Root: {
            const std::string start = StateName();
            AddState(start);
            c.path = {start};
            Append("start\t" + start);
            Explore();
            std::_Exit(Finish());
        }
        case Role::Try:
            AfterTry();
            std::_Exit(0);
        case Role::Walk:
            std::_Exit(AfterWalkStep());
    }
    return false;
}

bool OnEnd() {
    try {
        return OnIdle();
    } catch (const ChildStarted&) {
        return true;
    }
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The known list: "open PAGE | reason" for a page open to all, "stop PAGE
// | reason" for a page whose objects are not clicked, "same PAGE OTHER |
// reason" for a page shown under two ids, and "CRAWL KEY | reason" for
// what that crawl finds and is known; '#' starts a comment line.
bool ReadKnown(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the known list " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t bar = line.find(" | ");
        const std::size_t space = line.find(' ');
        if (bar == std::string::npos || space == std::string::npos || space > bar || Trim(line.substr(bar + 3)).empty()) {
            *error = path + ":" + std::to_string(number) + ": not \"open PAGE | reason\" nor \"CRAWL KEY | reason\"";
            return false;
        }
        const std::string crawl = line.substr(0, space);
        const std::string key = Trim(line.substr(space + 1, bar - space - 1));
        const std::string reason = Trim(line.substr(bar + 3));
        if (crawl == "open") {
            C().open.insert(key);
        } else if (crawl == "stop") {
            C().stops[key] = reason;
        } else if (crawl == "same") {
            const std::size_t blank = key.find(' ');
            if (blank == std::string::npos) {
                *error = path + ":" + std::to_string(number) + ": \"same\" needs two pages";
                return false;
            }
            C().same[Trim(key.substr(blank + 1))] = key.substr(0, blank);
        } else if (crawl == C().options.name) {
            C().known[key] = reason;
        }
    }
    return true;
}

}  // namespace

bool Start(const Options& options, std::string* error) {
    Crawl& c = C();
    c.options = options;
    c.report = (fs::path(options.work) / "report.txt").string();
    if (!options.known.empty() && !ReadKnown(options.known, error)) return false;
    void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        *error = std::string("no shared memory: ") + std::strerror(errno);
        return false;
    }
    c.shared = static_cast<Shared*>(shared);
    // A try whose click ends the program by exit (Abort in a message box)
    // tells its parent so as one whose program's loop ended. The box log is
    // made first, so that it is still there then.
    (void)plat::GetMessageBoxLog();
    std::atexit([] {
        if (C().role != Role::Root) ProgramEnded();
    });
    std::vector<Command> commands;
    if (!options.login.empty() && !plat::replay::LoadFile(options.login, &commands, error)) return false;
    commands.push_back(Make(Command::Wait, kSettleMs));
    Play(std::move(commands));
    return true;
}

int ProgramEnded() {
    Crawl& c = C();
    if (c.role == Role::Root) {
        std::fprintf(stderr, "pw32_crawl: the title ended before the crawl started\n");
        return 2;
    }
    Result r;
    r.quit = 1;
    Copy(r.state, sizeof(r.state), "(quit)");
    const auto& log = plat::GetMessageBoxLog();
    r.boxes = static_cast<int>(log.size() - std::min(log.size(), c.boxesBefore));
    if (r.boxes > 0) Copy(r.box, sizeof(r.box), log[c.boxesBefore].caption + ": " + log[c.boxesBefore].text);
    Send(r);
    std::_Exit(kNotThere);
}

}  // namespace crawl
