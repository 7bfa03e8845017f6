#include "tests/program/crawl/Crawler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/QMCApp.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/wave_capture.h"
#include "platform/waveout.h"
#include "platform/wm.h"
#include "platform/replay.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "tests/program/crawl/CrawlCover.h"
#include "tests/program/crawl/CrawlDeep.h"
#include "tests/program/crawl/CrawlFiles.h"
#include "tests/program/crawl/CrawlRestart.h"
#include "tests/program/crawl/CrawlShown.h"
#include "tests/program/crawl/CrawlStage.h"
#include "title/screens/QMCNavControlAction.h"

namespace crawl {

namespace {

namespace fs = std::filesystem;
using plat::replay::Command;

// A click's effects are over well within this time (page changes, their
// transitions and sounds); a page's own animations run on, which is no
// matter. The clock is the headless backend's own: waiting costs only the
// work the program does meanwhile.
constexpr long kSettleMs = 2000;
// Four clicks 150 ms apart, as a child clicks a button that seems slow.
constexpr long kQuickClicks = 4;
constexpr long kQuickApartMs = 150;
constexpr int kMaxHistory = 40;

// What a try saw once its click had settled, sent to the process that
// made it.
struct Result {
    int quit = 0;      // the click closed the program
    int loggedIn = 0;
    int boxes = 0;     // message boxes shown
    std::uint64_t sounds = 0;  // the sounds begun, ended and their volume changes
    std::uint64_t heard = 0;   // what was heard (see Heard)
    int opened = 0;            // the sound devices opened
    std::uint64_t clipboard = 0;
    int printed = 0;   // files printed
    int clickable = 0;  // something at the pointer takes a click
    int historyCount = 0;
    std::uint32_t history[kMaxHistory] = {};
    std::uint64_t screen = 0;
    char state[480] = {};
    char box[480] = {};
    char missing[240] = {};  // a file the title asked for that is not there
    // A drag of a page (or a frame's try) let go, before the click that
    // followed it: whether the page moved (-1: not asked, or the page had
    // gone), whether the mouse was still held, the click made next ("" for
    // none).
    int moved = -1;
    int held = 0;
    char next[96] = {};
    // The point of the page that was grabbed is left off the program's
    // window, where the user cannot take it again.
    int lost = 0;
    // The program's exit code where its loop ended (-1: not known), and a
    // hash of the user's folders then (where asked).
    int exitCode = -1;
    std::uint64_t folders = 0;
    // A try of two parts that judges its last click (see DeadAfterChoice):
    // what the user saw, and saw and heard, before it (see LookOf).
    std::uint64_t before[2] = {};
};

// A target as kept in shared memory.
struct Spot {
    int x;
    int y;
    int list;
    int hand;
    unsigned key;
    char name[96];
};

// Where the crawl has been, shared by all its processes (one runs at a
// time): each state once explored, where each of its targets led, and the
// page's way back.
constexpr int kMaxStates = 600;
constexpr int kMaxWays = 120;
constexpr int kMaxPairs = 4096;
constexpr int kMaxFaults = 1024;
constexpr int kMaxLives = 128;
struct Way {
    char target[96];
    char leads[480];
};
// An object that led back to the page before by a fixed link, on the
// state's first way in: a link, once it leads elsewhere on another way in.
constexpr int kMaxFixed = 8;
struct Fixed {
    Spot spot;
    int link;
    char detail[480];
};
struct StateRecord {
    char state[480];
    int ways;
    Way way[kMaxWays];
    int fixeds;
    Fixed fixed[kMaxFixed];
    int hasBack;  // its way back is known
    int named;    // the way back is an object the known list names, not the history's back
    Spot back;
    std::uint64_t key;  // a hash of its StateKey, which Record looks for
};
struct Shared {
    int frames;  // the kinds of state (by the number of pages open) whose window frame was tried
    int states;
    StateRecord state[kMaxStates];
    int pairs;
    std::uint64_t pair[kMaxPairs];  // the other ways in tried
    int faults;
    std::uint64_t fault[kMaxFaults];  // the faults found (see Finding)
    // What was seen to do something on one way to its page, and is not
    // tried again on another (see SeenLive).
    int lives;
    std::uint64_t live[kMaxLives];
};

enum class Role { Root, Look, Explore, Second, Walk };

// A state on the user's way: its name, the page history there, and its
// way back once known.
struct Step {
    std::string state;
    std::vector<std::uint32_t> history;
    bool hasBack = false;
    bool named = false;
    Target back;
    std::string cameBy;  // the click that led here
    Target by;           // that click's target
    bool cameBack = false;  // reached by going back: it needs no way back
};

struct Crawl {
    Options options;
    std::string report;
    std::set<std::string> open;  // pages open to all
    std::map<std::string, std::string> stops;  // pages whose objects the crawl leaves alone -> why
    std::map<std::string, std::string> same;   // a page -> the page it counts as
    std::map<std::string, std::string> backs;  // a page -> the object that is its way back
    std::map<std::string, std::string> known;  // finding key -> reason
    std::vector<Command> form;  // the form's replay
    Area area;                  // the pages explored (empty: all)
    // The stages' replays not yet played (see Options::stages), and the
    // pages reached in the stages crawled before.
    std::vector<std::vector<Command>> stages;
    std::vector<QuizStage> quizStages;  // each stage's answers to the quiz (answers 0: a replay)
    std::set<std::string> reachedBefore;
    // A stage of answers to the quiz under way: the answers still to give.
    QuizStage answering;
    Shared* shared = nullptr;
    Role role = Role::Root;
    int resultFd = -1;
    std::size_t boxesBefore = 0;
    std::size_t soundsBefore = 0;
    int printedBefore = 0;
    std::unique_ptr<plat::debug::Capture> media;
    // The states the user came through, the current one last.
    std::vector<Step> path;
    // A try: the state it was made in and the target.
    std::string from;
    std::string target;
    // The try's target, and, in a walk back come to the start, whether the
    // start's way on is being clicked again (see ClickStartAgain).
    Target by;
    bool startAgain = false;
    // A walk back: the index in the path of the state it is to arrive at.
    int walkTo = -1;
    // A try of two parts: run once the first part's commands have settled;
    // it answers true where it started the second part's.
    std::function<bool()> then;
    // What the first part saw (see Result), and whether the user's folders
    // are hashed when the program ends.
    int moved = -1;
    int held = 0;
    std::string next;
    int lost = 0;
    bool hashFolders = false;
    std::uint64_t before[2] = {};  // see Result
    // A try kept (see Try): in its process, the pipe its parent's word comes
    // by; in the parent, the write ends of the tries it keeps, which a new
    // try's process closes.
    int goFd = -1;
    std::vector<int> keptFds;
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

// One click, or on a list's item the double click that opens it; a key;
// a click in an edit box, a word typed and Enter.
std::vector<Command> ClickOnce(const Target& t) {
    if (t.key != 0) {
        Command key = Make(Command::Key);
        key.vk = t.key;
        return {key, Make(Command::Wait, kSettleMs)};
    }
    if (t.form) {
        std::vector<Command> form = C().form;
        form.push_back(Make(Command::Wait, kSettleMs));
        return form;
    }
    if (t.drag) {
        // Pressed, moved there in four steps and let go; a point past the
        // screen's edge is reached in four steps to the edge and one past.
        const long edgeX = std::clamp(t.toX, 0, plat::kScreenWidth - 1);
        const long edgeY = std::clamp(t.toY, 0, plat::kScreenHeight - 1);
        std::vector<Command> drag = {Make(Command::Press, t.x, t.y), Make(Command::Wait, 100)};
        for (int i = 1; i <= 4; ++i) {
            drag.push_back(Make(Command::Move, t.x + (edgeX - t.x) * i / 4, t.y + (edgeY - t.y) * i / 4));
            drag.push_back(Make(Command::Wait, 100));
        }
        if (edgeX != t.toX || edgeY != t.toY) {
            drag.push_back(Make(Command::Move, t.toX, t.toY));
            drag.push_back(Make(Command::Wait, 100));
        }
        drag.push_back(Make(Command::Release, t.toX, t.toY));
        drag.push_back(Make(Command::Wait, kSettleMs));
        return drag;
    }
    if (t.typing) {
        Command type = Make(Command::Type);
        type.text = "Zo 7";
        Command enter = Make(Command::Key);
        enter.vk = plat::VK_RETURN;
        return {Make(Command::Click, t.x, t.y), Make(Command::Wait, 300), type, Make(Command::Wait, 300), enter,
                Make(Command::Wait, kSettleMs)};
    }
    return {Make(t.list ? Command::DoubleClick : Command::Click, t.x, t.y), Make(Command::Wait, kSettleMs)};
}

std::vector<Command> ClickQuickly(const Target& t) {
    Command c = Make(Command::Clicks, t.x, t.y);
    c.count = kQuickClicks;
    c.apart = kQuickApartMs;
    return {c, Make(Command::Wait, kSettleMs)};
}

// The pointer brought over the target, without a click: what the page
// does meanwhile of itself.
std::vector<Command> Hover(const Target& t) { return {Make(Command::Move, t.x, t.y), Make(Command::Wait, kSettleMs)}; }

void Append(const std::string& line) {
    const int fd = ::open(C().report.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

// Whether the fault was found already, in whichever of the crawl's processes.
bool FaultFound(const std::string& fault) {
    const Shared* s = C().shared;
    const std::uint64_t key = std::hash<std::string>()(fault);
    return s != nullptr && std::find(s->fault, s->fault + s->faults, key) != s->fault + s->faults;
}

// Whether the fault is new to the crawl (in whichever of its processes it
// was found); noted as found.
bool NewFault(const std::string& fault) {
    Shared* s = C().shared;
    if (s == nullptr) return true;
    if (FaultFound(fault)) return false;
    if (s->faults < kMaxFaults) s->fault[s->faults++] = std::hash<std::string>()(fault);
    return true;
}

// A finding goes to the report and is printed at once, so that a run cut
// short still shows what it found. One fault is one finding: `fault` names
// it where other findings may follow from it (a missing file, a box's
// words; the key where empty), and a finding of a fault already found,
// whatever its key, is noted in the report only, as following from the
// first, which shows the click that showed it first.
void Finding(const std::string& key, const std::string& detail, const std::string& fault = "") {
    const std::string of = fault.empty() ? key : fault;
    // (A report line each: a box's words may hold line breaks.)
    std::string line = key + "\t" + of + "\t" + detail;
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (!NewFault(of)) {
        Append("also\t" + line);
        return;
    }
    Append("finding\t" + line);
    const auto k = C().known.find(key);
    if (k != C().known.end())
        std::printf("known: %s (%s)\n", key.c_str(), k->second.c_str());
    else
        std::printf("FOUND: %s\n    %s\n", key.c_str(), detail.c_str());
    std::fflush(stdout);
}

void Copy(char* to, std::size_t size, const std::string& from) {
    std::strncpy(to, from.c_str(), size - 1);
    to[size - 1] = 0;
}

Spot ToSpot(const Target& t) {
    Spot s{};
    s.x = t.x;
    s.y = t.y;
    s.list = t.list ? 1 : 0;
    s.hand = t.hand ? 1 : 0;
    s.key = t.key;
    Copy(s.name, sizeof(s.name), t.name);
    return s;
}

Target FromSpot(const Spot& s) {
    Target t;
    t.x = s.x;
    t.y = s.y;
    t.list = s.list != 0;
    t.hand = s.hand != 0;
    t.key = s.key;
    t.name = s.name;
    return t;
}

std::string At(const Target& t) { return t.name + " at " + std::to_string(t.x) + "," + std::to_string(t.y); }

// A message box's own words: its number ("[1043]") where it has one.
std::string BoxKey(const std::string& text) {
    const std::size_t a = text.find('[');
    const std::size_t b = text.find(']', a == std::string::npos ? 0 : a);
    if (a != std::string::npos && b != std::string::npos) return text.substr(a, b - a + 1);
    return "\"" + text.substr(0, 40) + "\"";
}

// A message box's fault: the file it names (as "missing NAME" names it),
// else its words.
std::string BoxFault(const std::string& box) {
    std::istringstream words(box);
    for (std::string word; words >> word;) {
        while (!word.empty() && std::strchr(".,;:\"'", word.back()) != nullptr) word.pop_back();
        if (word.find('\\') != std::string::npos && !FileKey(word).empty()) return "missing " + FileKey(word);
    }
    return "box " + box;
}

int PrintedFiles() {
    std::error_code ec;
    int n = 0;
    for (auto it = fs::directory_iterator(fs::path(C().options.work) / "print", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// The user's folders' files, their names and bytes, as one hash.
std::uint64_t FoldersHash() {
    std::map<std::string, std::string> files;
    for (const char* sub : {"config", "data"}) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(C().options.work) / sub, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().string()] = bytes.str();
        }
    }
    std::uint64_t h = 1469598103934665603ull;
    for (const auto& [name, bytes] : files)
        h = (h ^ std::hash<std::string>()(name)) * 1099511628211ull ^ std::hash<std::string>()(bytes);
    return h;
}

// What the try made heard, as a hash: the first samples played by each sound
// opened since it began (a sound of no samples, or a device opened alone,
// adds nothing), each device's volume settings and whether the sounds
// playing before still play, and the volume the output plays its sounds at
// (which the ambient volume sets).
constexpr std::size_t kHeardStart = 4096;
std::uint64_t Heard(std::size_t before) {
    const auto& waves = plat::headless::CapturedWaves();
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (std::size_t i = 0; i < waves.size(); ++i) {
        if (i >= before) {
            // (Its start alone: how much of a sound is heard by the time
            // the try looks depends on when it began, a page's own sounds'
            // too, which a click and the pointer alone meet a few
            // milliseconds apart.)
            const std::size_t start = std::min<std::size_t>(waves[i].data.size(), kHeardStart);
            if (start > 0)
                mix(std::hash<std::string_view>()(
                    std::string_view(reinterpret_cast<const char*>(waves[i].data.data()), start)));
            continue;
        }
        mix(waves[i].open ? 1 : 2);
        for (const auto& change : waves[i].volumes) mix(change.volume);
    }
    plat::DWORD volume = 0;
    if (plat::waveOutGetVolume(plat::WaveMapperHandle(), &volume) == plat::MMSYSERR_NOERROR) mix(volume);
    return h;
}

Result Observe() {
    Crawl& c = C();
    Result r;
    r.loggedIn = LoggedIn() ? 1 : 0;
    Copy(r.state, sizeof(r.state), StateName());
    const auto& log = plat::GetMessageBoxLog();
    r.boxes = static_cast<int>(log.size() - std::min(log.size(), c.boxesBefore));
    if (r.boxes > 0) Copy(r.box, sizeof(r.box), log[c.boxesBefore].caption + ": " + log[c.boxesBefore].text);
    const std::vector<std::uint32_t> history = History();
    const std::size_t skip = history.size() > kMaxHistory ? history.size() - kMaxHistory : 0;
    for (std::size_t i = skip; i < history.size(); ++i) r.history[r.historyCount++] = history[i];
    r.screen = ScreenHash();
    const auto& waves = plat::headless::CapturedWaves();
    r.sounds = waves.size() - std::min(waves.size(), c.soundsBefore);
    for (std::size_t i = c.soundsBefore; i < waves.size(); ++i)
        r.sounds = r.sounds * 31 + waves[i].volumes.size() * 7 + (waves[i].open ? 1 : 0);
    for (std::size_t i = 0; i < std::min(waves.size(), c.soundsBefore); ++i)
        r.sounds = r.sounds * 31 + waves[i].volumes.size() * 7 + (waves[i].open ? 1 : 0);
    r.heard = Heard(c.soundsBefore);
    r.before[0] = c.before[0];
    r.before[1] = c.before[1];
    r.opened = static_cast<int>(waves.size() - std::min(waves.size(), c.soundsBefore));
    std::vector<plat::BYTE> dib = plat::GetClipboardDibForTest();
    const std::string text = plat::GetClipboardTextForTest();
    r.clipboard = std::hash<std::string>()(text + std::string(dib.begin(), dib.end()));
    r.printed = PrintedFiles() - c.printedBefore;
    plat::POINT at{};
    r.clickable = plat::GetCursorPos(&at) != 0 && ClickableAt(at.x, at.y) ? 1 : 0;
    r.moved = c.moved;
    r.held = c.held;
    r.lost = c.lost;
    Copy(r.next, sizeof(r.next), c.next);
    if (c.media) {
        // The media layer's words for a sound file it could not find or read.
        static const std::pair<const char*, const char*> kMissing[] = {
            {"mci: ", " not found"}, {"wave: cannot open ", ""}, {"wave player: ", " not loaded"},
            {"wave action: ", " has no sound to play"}};
        for (const std::string& line : c.media->Lines()) {
            for (const auto& [before, after] : kMissing) {
                const std::size_t a = line.find(before);
                if (a == std::string::npos) continue;
                const std::size_t from = a + std::strlen(before);
                const std::size_t to = after[0] != 0 ? line.find(after, from) : line.size();
                if (to == std::string::npos) continue;
                if (r.missing[0] == 0) Copy(r.missing, sizeof(r.missing), FileKey(line.substr(from, to - from)));
            }
        }
    }
    return r;
}

std::vector<std::uint32_t> HistoryOf(const Result& r) { return {r.history, r.history + r.historyCount}; }

// The fault the crawl's own test plants (see Options): in a try's process
// whose click settled with the page open, before it tells its parent.
void PlantedFault(const Result& r) {
    const Options& o = C().options;
    if (o.plantPage.empty()) return;
    const std::vector<std::string> pages = PagesOf(r.state);
    if (std::find(pages.begin(), pages.end(), o.plantPage) == pages.end()) return;
    if (o.plantKind == "crashed") ::raise(SIGKILL);
    if (o.plantKind == "stuck")
        for (;;) ::pause();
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
    // Answers whether the try had changed anything there, and notes in
    // `names` (where given) which files, named from the work folder on.
    bool Restore(std::set<std::string>* names = nullptr) const {
        bool any = false;
        for (const char* sub : {"config", "data"}) {
            std::error_code ec;
            const fs::path dir = fs::path(C().options.work) / sub;
            std::vector<fs::path> extra;
            for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
                if (entry.is_regular_file() && files_.count(entry.path()) == 0) extra.push_back(entry.path());
            for (const fs::path& p : extra) {
                if (names != nullptr) names->insert(fs::relative(p, C().options.work, ec).generic_string());
                fs::remove(p, ec);
            }
            any = any || !extra.empty();
        }
        for (const auto& [path, bytes] : files_) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream now;
            if (in) now << in.rdbuf();
            if (in && now.str() == bytes) continue;
            any = true;
            std::error_code ec;
            if (names != nullptr) names->insert(fs::relative(path, C().options.work, ec).generic_string());
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
        return any;
    }

private:
    std::map<fs::path, std::string> files_;
};

struct Outcome {
    bool arrived = false;  // the try settled and told what it saw
    bool hung = false;
    int status = -1;  // its exit code (-1 when a signal ended it)
    bool wrote = false;  // it changed the user's folders
    std::set<std::string> changed;  // which of their files ("data/...")
    Result result;
    // A try kept: its process, waiting for its parent's word to go on from
    // where its click led (see GoOn), and the pipe the word goes by.
    pid_t kept = -1;
    int goFd = -1;
};

// What a kept try is told: to end, or to go on in a role from where its
// click led (as a new try of the same click would).
struct GoWord {
    Role role = Role::Look;
    int walkTo = -1;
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

// Waits for the process to end: its exit code (-1 when a signal ended it).
int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes a try in a copy of this process: `setUp` runs in the copy, which
// then plays the commands. Answers once the copy (and every try it made in
// turn) has ended; or, where asked to `keep` it, once it told what it saw:
// it then waits, so that where its click led is gone on from by GoOn
// rather than by a new try of the same click (a fork of a large sanitized
// process, its start and its click, the crawl's main cost).
Outcome Try(const std::vector<Command>& commands, const std::function<void()>& setUp, const Snapshot& folders,
            bool keep = false) {
    Outcome out;
    int fds[2];
    if (::pipe(fds) != 0) return out;
    int go[2] = {-1, -1};
    if (keep && ::pipe(go) != 0) keep = false;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (keep) {
            ::close(go[0]);
            ::close(go[1]);
        }
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The word to the tries its parent keeps is its parent's alone.
        for (const int fd : C().keptFds) ::close(fd);
        C().keptFds.clear();
        if (keep) ::close(go[1]);
        C().goFd = keep ? go[0] : -1;
        OwnFilePositions(fds[1]);
        C().resultFd = fds[1];
        C().boxesBefore = plat::GetMessageBoxLog().size();
        C().soundsBefore = plat::headless::CapturedWaves().size();
        C().printedBefore = PrintedFiles();
        C().media.reset();
        C().media = std::make_unique<plat::debug::Capture>(std::vector<plat::debug::Channel>{plat::debug::Channel::Media});
        // A try's boxes and dialogs are the crawl's to name, once, in its
        // findings: the program's own line for each, in every try that
        // shows it, would repeat them.
        plat::SetReportOnStandardError(false);
        setUp();
        Play(commands);
        throw ChildStarted{};
    }
    ::close(fds[1]);
    if (keep) ::close(go[0]);
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&out.result);
    while (got < sizeof(Result)) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, C().options.settleLimitMs);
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
    if (keep && out.arrived && out.result.quit == 0) {
        // It waits (it told what it saw and touches nothing more): kept,
        // where it changed nothing in the user's folders, which are as it
        // left them when it goes on.
        out.wrote = folders.Restore(&out.changed);
        if (!out.wrote) {
            out.kept = pid;
            out.goFd = go[1];
            C().keptFds.push_back(go[1]);
            return out;
        }
    }
    if (keep) ::close(go[1]);
    out.status = Reap(pid);
    out.wrote = folders.Restore(&out.changed) || out.wrote;
    return out;
}

// Tells a kept try to go on in a role (or, for Role::Look, to end), and
// answers once it and every try it made in turn ended, as Try does.
Outcome GoOn(Outcome& kept, Role role, int walkTo, const Snapshot& folders) {
    Outcome out = kept;
    out.kept = -1;
    out.goFd = -1;
    if (kept.kept < 0) return out;
    GoWord word;
    word.role = role;
    word.walkTo = walkTo;
    // (One that ended meanwhile, killed from outside, is not written to: the
    // word would end the crawl by SIGPIPE.)
    int status = 0;
    const bool ended = ::waitpid(kept.kept, &status, WNOHANG) == kept.kept;
    if (role != Role::Look && !ended) (void)!::write(kept.goFd, &word, sizeof(word));
    ::close(kept.goFd);
    auto& fds = C().keptFds;
    fds.erase(std::remove(fds.begin(), fds.end(), kept.goFd), fds.end());
    if (ended)
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else
        out.status = Reap(kept.kept);
    out.wrote = folders.Restore();
    kept.kept = -1;
    kept.goFd = -1;
    return out;
}

std::string OnePage(const std::string& state);

// What makes a state one: its pages under their own ids. Pages listed as
// one ("same A B") are explored each, as each has objects of its own (a
// fact file's card, the treks page once a trek has begun); they are one
// only on the way back (see OnePage).
std::string StateKey(const std::string& state) { return state; }

// The state's record.
StateRecord* Record(const std::string& state) {
    Shared& s = *C().shared;
    // (Each record keeps its key's hash, so that a look makes one key, not
    // one for each record.)
    const std::string key = StateKey(state);
    const std::uint64_t hash = std::hash<std::string>()(key);
    for (int i = 0; i < s.states; ++i)
        if (s.state[i].key == hash && key == StateKey(s.state[i].state)) return &s.state[i];
    return nullptr;
}

// Adds the state; false when it was there already (or there is no room).
bool AddState(const std::string& state) {
    Shared& s = *C().shared;
    if (Record(state) != nullptr || s.states >= kMaxStates) return false;
    StateRecord& r = s.state[s.states++];
    Copy(r.state, sizeof(r.state), state);
    r.key = std::hash<std::string>()(StateKey(r.state));
    r.ways = 0;
    r.fixeds = 0;
    r.hasBack = 0;
    r.named = 0;
    return true;
}

void AddWay(const std::string& state, const std::string& target, const std::string& leads) {
    StateRecord* r = Record(state);
    if (r == nullptr || r->ways >= kMaxWays) return;
    Copy(r->way[r->ways].target, sizeof(r->way[0].target), target);
    Copy(r->way[r->ways].leads, sizeof(r->way[0].leads), leads);
    ++r->ways;
}

// The key of a way in, from one state to another, among those tried.
std::uint64_t PairKey(const std::string& from, const std::string& to) {
    return std::hash<std::string>()(from + "\n" + to);
}

// Whether the other way in, from one state to another, was tried.
bool PairKnown(const std::string& from, const std::string& to) {
    const Shared& s = *C().shared;
    const std::uint64_t key = PairKey(from, to);
    return std::find(s.pair, s.pair + s.pairs, key) != s.pair + s.pairs;
}

// Whether the other way in, from one state to another, is new; notes it.
bool NewPair(const std::string& from, const std::string& to) {
    if (PairKnown(from, to)) return false;
    Shared& s = *C().shared;
    if (s.pairs < kMaxPairs) s.pair[s.pairs++] = PairKey(from, to);
    return true;
}

// Pages listed as one ("same A B") count as the first.
std::string OnePage(const std::string& state) {
    std::string out;
    for (const std::string& page : PagesOf(state)) {
        const auto same = C().same.find(page);
        out += (out.empty() ? "" : "+") + (same != C().same.end() ? same->second : page);
    }
    return out;
}

// Whether a state is the one asked for, or it with fewer pop-ups open over
// its page: back where the user was, a pop-up closed or not.
bool Reaches(const std::string& state, const std::string& to) {
    const std::string a = OnePage(state);
    const std::string b = OnePage(to);
    return a == b || b.rfind(a + "+", 0) == 0;
}

bool InPath(const std::string& state) {
    for (const Step& p : C().path)
        if (Reaches(state, p.state)) return true;
    return false;
}

std::string Leads(const Outcome& o) {
    if (o.hung) return "(stuck)";
    if (!o.arrived) return "(crashed)";
    if (o.result.quit != 0) return "(quit)";
    return o.result.state;
}

// Whether a click ended on the way back to the step: at its state (a pop-up
// closed or not) with the page history as it was there, as the history's
// back and a pop-up's close leave it. A way back the known list names need
// only lead there.
bool LeadsBackTo(const Result& r, const Step& to, bool named) {
    if (r.quit != 0 || r.boxes > 0 || !Reaches(r.state, to.state)) return false;
    return named || HistoryOf(r) == to.history;
}

// What every try is checked for, wherever it was made.
// A try meant to close the program (`ends`) is no silent end where it does.
void Check(const Outcome& o, const std::string& from, const Target& t, const char* how, bool ends = false) {
    const std::string where = from + " " + how + " " + At(t);
    if (o.hung) Finding("stuck " + t.name, where + ": the program never settled");
    if (!o.hung && !o.arrived) Finding("crashed " + t.name, where + ": the program ended without a word");
    if (!o.arrived) return;
    if (o.result.boxes > 0)
        Finding("box " + t.name + " " + BoxKey(o.result.box), where + ": " + o.result.box, BoxFault(o.result.box));
    else if (o.result.quit != 0 && !ends)
        Finding("quit " + t.name, where + ": the program ended without a word");
    if (o.result.missing[0] != 0)
        Finding("missing " + std::string(o.result.missing),
                where + ": the title asks for " + o.result.missing + ", which its data folder lacks",
                "missing " + std::string(o.result.missing));
    if (o.result.quit == 0 && o.result.loggedIn == 0) {
        for (const std::string& page : PagesOf(o.result.state))
            if (C().open.count(page) == 0) Finding("nobody " + page, where + ": reached with nobody logged in");
    }
}

// Four quick clicks where the first closed a pop-up: the others act on the
// page beneath, at the point the user clicks, which is what they are for.
// Fine when they end where a click there leads from the page beneath.
bool QuickClosedPopup(const std::string& from, const std::string& target, const std::string& once,
                      const std::string& four) {
    if (once == from || !Reaches(once, from)) return false;
    // The page beneath as explored: under its own ids where the object was
    // tried there, else under whichever of them it was.
    const std::size_t slash = target.find('/');
    const std::string object = slash == std::string::npos ? target : target.substr(slash);
    const std::string page = OnePage(target.substr(0, slash));
    const Shared& s = *C().shared;
    const StateRecord* own = Record(once);
    for (const bool ownIds : {true, false}) {
        if (ownIds && own == nullptr) continue;
        for (int i = 0; i < s.states; ++i) {
            const StateRecord& r = s.state[i];
            if (OnePage(r.state) != OnePage(once) || (ownIds && &r != own)) continue;
            for (int j = 0; j < r.ways; ++j) {
                const std::string way = r.way[j].target;
                const std::size_t at = way.find('/');
                if (at == std::string::npos || way.substr(at) != object || OnePage(way.substr(0, at)) != page) continue;
                return OnePage(four) == OnePage(r.way[j].leads);
            }
        }
    }
    return false;
}

// Where four quick clicks ended: a state, or "back N" where they went N
// steps back the way the user came (as far as each way in reaches).
std::string QuickEnd(const Outcome& four) {
    const std::string quick = Leads(four);
    if (!four.arrived || four.result.quit != 0) return quick;
    const std::vector<Step>& path = C().path;
    for (std::size_t j = path.size() - 1; j-- > 0;)
        if (Reaches(four.result.state, path[j].state) && HistoryOf(four.result) == path[j].history)
            return "back " + std::to_string(path.size() - 1 - j);
    return quick;
}

// The fault a try's findings follow from, where it showed one (a box, a
// file missing; the first of two tries' first): "" for none.
std::string FaultShown(const Outcome& a, const Outcome& b) {
    for (const Outcome* o : {&a, &b}) {
        if (!o->arrived) continue;
        if (o->result.boxes > 0) return BoxFault(o->result.box);
        if (o->result.missing[0] != 0) return "missing " + std::string(o->result.missing);
    }
    return "";
}

// Four quick clicks whose first closed a pop-up over a page not yet
// explored under its own ids (its twin's ways may differ: the treks page
// once a trek has begun): judged once the state's ways on are explored.
struct LaterQuick {
    Target target;
    Outcome one;
    Outcome four;
};

bool QuickLater(const std::string& from, const Target& t, const Outcome& one, const Outcome& four,
                std::vector<LaterQuick>* later) {
    const std::string once = Leads(one);
    if (once == Leads(four) || once == from || !Reaches(once, from) || Record(once) != nullptr) return false;
    later->push_back({t, one, four});
    return true;
}

void QuickCheck(const std::string& from, const Target& t, const Outcome& one, const Outcome& four) {
    const std::string once = Leads(one);
    const std::string quick = Leads(four);
    if (once == quick || QuickClosedPopup(from, t.name, once, quick)) return;
    Finding("quick " + t.name + " > " + QuickEnd(four),
            from + ": " + At(t) + " once leads to " + once + ", four quick clicks to " + quick, FaultShown(one, four));
}

// A walk back's exit codes: 0 when it came back to the crawl's start (or to
// a page whose own way back is missing, found there already), kStray + I
// when the way back of the path's step I + 1 did not lead to step I, 1 when
// the program ended on the way.
constexpr int kStray = 10;
constexpr int kEnded = 1;

// Walks back from the path's last state, by each page's way back, the way
// the user came, to the crawl's start. The first step's try is `first`.
// Answers -1 when it got there, else the index of the step whose way back
// went astray.
int WalkBack(const Snapshot& folders, Outcome* first, Outcome* kept = nullptr) {
    Crawl& c = C();
    const Step& last = c.path.back();
    if (kept != nullptr && kept->kept >= 0) {
        *first = GoOn(*kept, Role::Walk, static_cast<int>(c.path.size()) - 2, folders);
    } else {
        *first = Try(ClickOnce(last.back), [&] {
            c.role = Role::Walk;
            c.walkTo = static_cast<int>(c.path.size()) - 2;
        }, folders);
    }
    if (!first->arrived) return static_cast<int>(c.path.size()) - 2;
    if (first->status == 0) return -1;
    if (first->status >= kStray) return std::min(first->status - kStray, static_cast<int>(c.path.size()) - 2);
    return static_cast<int>(c.path.size()) - 2;
}

void ReportWalk(int stray, const Outcome& first, const std::string& how) {
    Crawl& c = C();
    if (stray < 0) return;
    const std::size_t n = c.path.size();
    const Step& from = c.path[static_cast<std::size_t>(stray) + 1];
    const Step& to = c.path[static_cast<std::size_t>(stray)];
    std::string way;
    for (const Step& s : c.path) way += (way.empty() ? "" : " > ") + s.state;
    if (static_cast<std::size_t>(stray) + 2 == n) {
        Finding("wrong-way-back " + from.state + " from " + to.state,
                how + ": " + from.state + "'s way back " + At(from.back) + " leads to " + Leads(first) +
                    ", not back to " + to.state + (first.arrived && Reaches(first.result.state, to.state) ? " as it was there (the page history differs)" : ""));
        return;
    }
    Finding("no-way-on-back " + c.path.back().state + " at " + from.state,
            how + ": going back the way the user came (" + way + "), " + from.state + "'s way back " + At(from.back) +
                " does not lead on to " + to.state);
}

// A walk back come to the start from a pop-up over it, which it closed:
// the start's object that opened the pop-up is clicked again, as the user
// goes on from there. Once for each pop-up, on the walk from it. Answers
// whether it clicked.
bool ClickStartAgain() {
    Crawl& c = C();
    if (c.path.size() != 2 || c.walkTo != 0) return false;
    const Step& start = c.path[0];
    const Step& popup = c.path[1];
    const Target& t = popup.by;
    if (popup.state.rfind(start.state + "+", 0) != 0 || t.name.empty() || t.key != 0 || t.typing || t.drag ||
        t.form || t.scrollList != nullptr || OnePage(StateName()) != OnePage(start.state))
        return false;
    // The crawl's own test plants a close that leaves the start dead.
    const std::vector<std::string> pages = PagesOf(popup.state);
    if (c.options.plantKind == "dead" && std::find(pages.begin(), pages.end(), c.options.plantPage) != pages.end())
        plat::EnableWindow(QMCMainFrame::GetMainWindow(), 0);
    c.startAgain = true;
    Play(ClickOnce(t));
    return true;
}

// The start's object clicked again (see ClickStartAgain): it opens the
// pop-up as it did at first.
void CheckStartAgain() {
    const Crawl& c = C();
    const Step& popup = c.path[1];
    const std::string now = StateName();
    if (OnePage(now) == OnePage(popup.state)) return;
    Finding("dead-after " + popup.by.name + " > " + popup.state,
            popup.state + " closed by " + At(popup.back) + ", then " + At(popup.by) + " leads to " + now +
                ", where at first it opened " + popup.state);
}

void Explore();

// Tries a page reached another way, with another page beneath: its way back
// leads back there, and on back the way the user came; four quick clicks on
// it end where one does. The page's other objects act alike on every way
// in and were tried on its first.
void TryOtherWayIn() {
    Crawl& c = C();
    const Step& here = c.path.back();
    const Snapshot folders;
    Outcome first;
    const int stray = WalkBack(folders, &first);
    Check(first, here.state, here.back, "back by");
    ReportWalk(stray, first, "reached from " + c.path[c.path.size() - 2].state + " by " + here.cameBy);
    // Each object that led back by a fixed link on the first way in: a
    // link where it leads elsewhere from here.
    const std::string& came = c.path[c.path.size() - 2].state;
    if (StateRecord* r = Record(here.state); r != nullptr) {
        for (int i = 0; i < r->fixeds; ++i) {
            if (r->fixed[i].link != 0) continue;
            const Target t = FromSpot(r->fixed[i].spot);
            const Outcome o = Try(ClickOnce(t), [&] { c.role = Role::Look; }, folders);
            if (!o.arrived || o.result.quit != 0 || !Reaches(o.result.state, came)) r->fixed[i].link = 1;
        }
    }
    if (here.back.key != 0) return;  // a key is pressed once
    const Outcome four = Try(ClickQuickly(here.back), [&] { c.role = Role::Look; }, folders);
    Check(four, here.state, here.back, "four times");
    QuickCheck(here.state, here.back, first, four);
}

// A click to make once a drag was let go: where it was at first (the page
// it is on and the point), and where it led then.
struct NextClick {
    Target target;
    std::string page;
    std::string leads;
};

// The clicks that show the mouse was let go: plain clicks that led to
// another state, those on other pages than `page` first (a window that kept
// the mouse takes a click on its own page all the same).
std::vector<NextClick> NextClicks(const std::vector<Target>& targets, const std::vector<Outcome>& ones,
                                  const std::string& here, const std::string& page) {
    std::vector<NextClick> others;
    std::vector<NextClick> same;
    for (std::size_t i = 0; i < targets.size() && i < ones.size(); ++i) {
        const Target& t = targets[i];
        const Outcome& o = ones[i];
        if (t.key != 0 || t.typing || t.drag || t.form || t.list || t.scrollList != nullptr || (!t.button && !t.hand) ||
            !o.arrived || o.result.quit != 0 || o.result.boxes > 0 || here == o.result.state)
            continue;
        NextClick n{t, t.name.substr(0, t.name.find('/')), o.result.state};
        (n.page == page ? same : others).push_back(n);
    }
    for (NextClick& n : same) others.push_back(std::move(n));
    if (others.size() > 4) others.resize(4);
    return others;
}

// In a try's process, once a drag was let go: notes whether the page moved
// and the mouse is still held, then clicks the first of the next clicks
// still on its page (one on the dragged page where it moved with it).
// Answers whether it clicked.
bool AfterDrag(const std::string& here, const std::string& page, bool placed, int x, int y, const plat::POINT& grabbed,
               const std::vector<NextClick>& next) {
    Crawl& c = C();
    int nowX = 0;
    int nowY = 0;
    const bool open = !page.empty() && PagePlace(page, &nowX, &nowY);
    c.moved = placed && open ? (nowX != x || nowY != y ? 1 : 0) : -1;
    if (c.moved == 1) {
        plat::RECT area{};
        const plat::HWND main = QMCMainFrame::GetMainWindow();
        plat::POINT origin{0, 0};
        if (main != nullptr && plat::GetClientRect(main, &area) != 0 && plat::ClientToScreen(main, &origin) != 0) {
            const long gx = grabbed.x + nowX - x - origin.x;
            const long gy = grabbed.y + nowY - y - origin.y;
            c.lost = gx < area.left || gy < area.top || gx >= area.right || gy >= area.bottom ? 1 : 0;
        }
    }
    c.held = MouseHeld() ? 1 : 0;
    if (StateName() != here) return false;
    for (const NextClick& n : next) {
        Target t = n.target;
        if (n.page == page && c.moved == 1) {
            t.x += nowX - x;
            t.y += nowY - y;
        }
        // (A point moved off the screen is out of the pointer's reach.)
        if (t.x < 0 || t.y < 0 || t.x >= plat::kScreenWidth || t.y >= plat::kScreenHeight) continue;
        if (PageAt(t.x, t.y) != n.page) continue;
        c.next = n.target.name;
        Play(ClickOnce(t));
        return true;
    }
    return false;
}

// Drags each page the user can move to a new place, and past the program's
// window, letting it go there: the page follows, the mouse is let go (the
// next click acts as without the drag), and nothing else breaks.
void TryMoves(const std::string& here, const std::vector<Target>& targets, const std::vector<Outcome>& ones,
              const Snapshot& folders) {
    Crawl& c = C();
    std::set<std::string> still;  // what stays where it was dragged within the window
    for (const Target& t : MoveTargets()) {
        const std::vector<NextClick> next = NextClicks(targets, ones, here, t.page);
        const Outcome o = Try(ClickOnce(t), [&] {
            c.role = Role::Look;
            c.from = here;
            c.target = t.name;
            int x = 0;
            int y = 0;
            const bool placed = PagePlace(t.page, &x, &y);
            // (The try's process leaves this frame: what it needs is copied.)
            c.then = [here, page = t.page, placed, x, y, grabbed = plat::POINT{t.x, t.y}, next] {
                return AfterDrag(here, page, placed, x, y, grabbed, next);
            };
        }, folders);
        Check(o, here, t, "dragged");
        Append("way\t" + here + "\t" + t.name + "\t" + Leads(o) + "\t" + std::to_string(t.x) + "," + std::to_string(t.y));
        if (!o.arrived || o.result.quit != 0 || o.result.boxes > 0) continue;
        const std::string drag = here + " " + At(t) + " dragged to " + std::to_string(t.toX) + "," + std::to_string(t.toY);
        // (Where it stays dragged within the window, that is the finding.)
        const std::string handle = t.name.ends_with(" within") ? t.name.substr(0, t.name.size() - 7) : t.name;
        if (o.result.moved == 0 && still.insert(handle).second)
            Finding("still " + t.name, drag + ": the page stays where it was");
        if (o.result.lost != 0)
            Finding("lost " + t.name, drag + ": the page is left where the point it was taken by lies off the window");
        if (o.result.held != 0) {
            Finding("held " + t.name, drag + " and let go there: the mouse is still held");
        } else if (o.result.next[0] != 0) {
            for (const NextClick& n : next) {
                if (n.target.name != o.result.next || n.leads == o.result.state) continue;
                Finding("held " + t.name, drag + " and let go there: a click on " + n.target.name + " then leads to " +
                                              o.result.state + ", where without the drag it leads to " + n.leads);
            }
        }
    }
}

// Tries the program's window frame: its close box, Alt+F4 and the system
// menu's Close end the program as the title's own close does (the window
// closed: the same exit code, the user's things kept alike); its other
// items and a drag of its caption past the screen leave the program where
// it was, its mouse let go.
void TryFrame(const std::string& here, const std::vector<Target>& targets, const std::vector<Outcome>& ones,
              const Snapshot& folders) {
    Crawl& c = C();
    const std::vector<Target> frame = FrameTargets();
    if (frame.empty()) return;
    // The title's own end: its window closed.
    Target window;
    window.name = frame.front().name.substr(0, frame.front().name.find('/')) + "/window closed";
    const Outcome closed = Try({Make(Command::Quit), Make(Command::Wait, kSettleMs)}, [&] {
        c.role = Role::Look;
        c.hashFolders = true;
    }, folders);
    Check(closed, here, window, "once", true);
    const std::vector<NextClick> next = NextClicks(targets, ones, here, "");
    // The crawl's own test plants a close the program never gets.
    const std::vector<std::string> pages = PagesOf(here);
    const bool plantedFrame = c.options.plantKind == "frame" &&
                              std::find(pages.begin(), pages.end(), c.options.plantPage) != pages.end();
    for (const Target& t : frame) {
        const bool lost = plantedFrame && t.closes;
        std::vector<Command> commands = lost || t.frame == Frame::AltF4 || (t.frame == Frame::Menu && t.x < 0)
                                            ? std::vector<Command>{Make(Command::Wait, kSettleMs)}
                                            : ClickOnce(t);
        // An item that opens a dialog (not one of the window's own commands)
        // is answered with Escape.
        if (!lost && t.frame == Frame::Menu && (t.menuItem & 0xF000) != 0xF000) {
            Command escape = Make(Command::Key);
            escape.vk = plat::VK_ESCAPE;
            commands.back() = Make(Command::Wait, 500);
            commands.push_back(escape);
            commands.push_back(Make(Command::Wait, kSettleMs));
        }
        const Outcome o = Try(commands, [&] {
            c.role = Role::Look;
            c.from = here;
            c.target = t.name;
            c.hashFolders = t.closes;
            if (!lost) PressFrameKeys(t);
            if (!t.closes) {
                c.then = [here, next] {
                    // Shown again where it went to the task bar, as the
                    // user's click on it does.
                    plat::SetApplicationActive(false);
                    plat::SetApplicationActive(true);
                    return AfterDrag(here, "", false, 0, 0, plat::POINT{}, next);
                };
            }
        }, folders);
        Check(o, here, t, "once", t.closes);
        Append("way\t" + here + "\t" + t.name + "\t" + Leads(o) + "\t" + std::to_string(t.x) + "," + std::to_string(t.y));
        if (!o.arrived || o.result.boxes > 0) continue;
        const std::string where = here + " " + t.name;
        if (t.closes) {
            if (!closed.arrived || closed.result.boxes > 0) continue;
            if (o.result.quit != closed.result.quit || (o.result.quit == 0 && std::string(o.result.state) != closed.result.state)) {
                Finding("frame " + t.name, where + ": leads to " + Leads(o) + ", where closing the window leads to " +
                                               Leads(closed));
            } else if (o.result.quit != 0 &&
                       (o.result.exitCode != closed.result.exitCode || o.result.folders != closed.result.folders)) {
                Finding("frame " + t.name, where + ": the program ends otherwise than by closing its window (exit code " +
                                               std::to_string(o.result.exitCode) + " for " +
                                               std::to_string(closed.result.exitCode) +
                                               (o.result.folders != closed.result.folders ? ", the user's things kept otherwise" : "") + ")");
            }
            continue;
        }
        if (o.result.quit != 0) continue;
        if (o.result.held != 0) {
            Finding("held " + t.name, where + ": the mouse is still held");
        } else if (o.result.next[0] == 0 && o.result.state != here) {
            Finding("frame " + t.name, where + ": leads to " + Leads(o) + ", not staying at " + here);
        } else {
            for (const NextClick& n : next) {
                if (n.target.name != o.result.next || n.leads == o.result.state) continue;
                Finding("held " + t.name, where + ": a click on " + n.target.name + " then leads to " + o.result.state +
                                              ", where before it leads to " + n.leads);
            }
        }
    }
}

// Whether the object was seen to do something (`what`: how, and its name)
// on another way to its page, in whichever of the crawl's processes; an
// object's way of acting does not change with the page beneath it.
bool SeenLive(const std::string& what) {
    const Shared& s = *C().shared;
    const std::uint64_t key = std::hash<std::string>()(what);
    return std::find(s.live, s.live + s.lives, key) != s.live + s.lives;
}

void NoteLive(const std::string& what) {
    Shared& s = *C().shared;
    if (!SeenLive(what) && s.lives < kMaxLives) s.live[s.lives++] = std::hash<std::string>()(what);
}

// What a settled try shows the user, as a hash: the page, the screen, the
// page history, the clipboard and the prints, and (where `sound`) what was
// heard.
std::uint64_t LookOf(const Result& r, bool sound) {
    std::uint64_t h = std::hash<std::string>()(r.state);
    for (const std::uint64_t v : {r.screen, sound ? r.heard : 0, r.clipboard, static_cast<std::uint64_t>(r.printed),
                                  static_cast<std::uint64_t>(r.historyCount)})
        h = (h ^ v) * 1099511628211ull;
    for (int i = 0; i < r.historyCount; ++i) h = (h ^ r.history[i]) * 1099511628211ull;
    return h;
}

// Whether two settled tries show (and, where `sound`, make heard) alike.
bool Alike(const Result& a, const Result& b, bool sound) { return LookOf(a, sound) == LookOf(b, sound); }

// A button that does nothing as the page first stands may wait for
// something the user does first: a choice in a list on its page (OPEN,
// PRINT, DELETE, OK), or a setting another button of its page changes,
// heard and not seen (LOUD after QUIET). It is clicked after each: the
// first item in view of each such list chosen, or each button before it on
// the page whose click (`ones`) changed only what is heard, playing no sound
// of its own (a volume), from how the pointer alone leaves the page
// (`hover`), against the pointer brought over it after the same, in the
// same try. Answers whether it still does nothing.
bool DeadAfterChoice(const std::string& here, const Target& button, const Result& hover,
                     const std::vector<Target>& targets, const std::vector<Target>& lists,
                     const std::vector<Outcome>& ones,
                     const std::function<std::function<void()>(const Target&)>& look, const Snapshot& folders) {
    // A button that did something after a choice on another way to its
    // page does so here too.
    const std::string live = "after a choice " + button.name;
    if (SeenLive(live)) return false;
    const std::string page = button.name.substr(0, button.name.find('/'));
    std::map<std::string, int> chosen;
    std::vector<Target> firsts;
    // The first two items of each list on the page, each chosen by a single
    // click (the first may be what the page shows already, as a fact card's
    // own place in the fact file's index); on a twin of a page explored, its
    // lists are not among its targets.
    for (const Target& t : lists) {
        if (t.list && t.scrollList == nullptr && t.name.substr(0, t.name.find('/')) == page &&
            ++chosen[t.name.substr(0, t.name.find('['))] <= 2)
            firsts.push_back(t);
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        if (t.name == button.name || t.scrollList != nullptr || t.name.substr(0, t.name.find('/')) != page) continue;
        // A button before it that changed only the volume.
        if (!t.list && t.button && i < ones.size() && ones[i].arrived && !ones[i].wrote &&
            ones[i].result.quit == 0 && ones[i].result.boxes == 0 && here == ones[i].result.state &&
            ones[i].result.opened == 0 && ones[i].result.screen == hover.screen && ones[i].result.heard != hover.heard)
            firsts.push_back(t);
    }
    // One try each: the first thing done and the pointer brought over the
    // button; once settled, what the user sees and hears is noted, then
    // the button is clicked.
    Crawl& c = C();
    const std::function<void()> over = look(button);
    for (const Target& first : firsts) {
        // (The first click settles while the pointer rests over the button.)
        std::vector<Command> commands = {Make(Command::Click, first.x, first.y)};
        for (const Command& command : Hover(button)) commands.push_back(command);
        const Outcome clicked = Try(commands, [&] {
            over();
            c.then = [button] {
                const Result seen = Observe();
                C().before[0] = LookOf(seen, false);
                C().before[1] = LookOf(seen, true);
                Play(ClickOnce(button));
                return true;
            };
        }, folders);
        Check(clicked, here, button, ("once, after " + first.name + ",").c_str());
        Append("way\t" + here + "\t" + button.name + " after " + first.name + "\t" + Leads(clicked) + "\t" +
               std::to_string(button.x) + "," + std::to_string(button.y));
        if (!clicked.arrived || clicked.wrote || clicked.result.quit != 0 || clicked.result.boxes > 0 ||
            LookOf(clicked.result, !button.toggle) != clicked.result.before[button.toggle ? 0 : 1]) {
            NoteLive(live);
            return false;
        }
    }
    return true;
}

// The restarts of the program made, shared by all the crawl's processes:
// one for each kind of kept change (which files of the user's folders a
// click changed, and whether it stayed on its page), at most kMaxRestarts,
// each a whole start of the program.
constexpr int kMaxRestarts = 4;
struct Restarts {
    int count;
    std::uint64_t kind[kMaxRestarts];
};
Restarts* g_Restarts = nullptr;

// A click that changed the user's folders, once for each kind of change:
// made again, then the program ended as the user ends it (its window
// closed); started again on the folders it left, logged in and gone the
// same way, the program is where it was, its user's folders as it left
// them, and, where the click stayed on its page, the page shows what it
// showed after the click.
void CheckKept(const std::string& here, const Target& t, const Outcome& one, const Snapshot& folders) {
    Crawl& c = C();
    if (g_Restarts == nullptr || !one.wrote || !one.arrived || one.result.quit != 0 || one.result.boxes > 0 ||
        t.scrollList != nullptr || t.frame != Frame::None)
        return;
    const bool stays = one.result.state == here;
    std::string kind = stays ? "stays" : "leaves";
    for (const std::string& f : one.changed) kind += "\n" + f;
    const std::uint64_t key = std::hash<std::string>()(kind);
    Restarts& r = *g_Restarts;
    if (r.count >= kMaxRestarts || std::find(r.kind, r.kind + r.count, key) != r.kind + r.count) return;
    // The way from the crawl's start, click by click, as a replay gives it;
    // the form that made a user logs that user in again.
    std::vector<Command> relogin;
    std::string error;
    if (!c.options.relogin.empty() && !plat::replay::LoadFile(c.options.relogin, &relogin, &error)) relogin.clear();
    std::vector<Command> way;
    for (std::size_t i = 1; i < c.path.size(); ++i) {
        const Target& by = c.path[i].by;
        if (by.name.empty() || by.scrollList != nullptr || by.frame != Frame::None) return;
        const std::vector<Command> click = by.form && !relogin.empty() ? relogin : ClickOnce(by);
        way.insert(way.end(), click.begin(), click.end());
    }
    r.kind[r.count++] = key;
    const std::string dir = (fs::path(c.options.work) / "restart").string();
    const Outcome ended = Try(ClickOnce(t), [&] {
        c.role = Role::Look;
        c.from = here;
        c.target = t.name;
        c.by = t;
        c.then = [dir, work = c.options.work] {
            ArmRestart(dir, LookNow(work));
            Play({Make(Command::Quit), Make(Command::Wait, kSettleMs)});
            return true;
        };
    }, folders);
    const KeptLook before = LookKept(dir);
    // (A close that does not end the program is the frame's check's.)
    if (!ended.arrived || ended.result.quit == 0 || !before.seen) return;
    const KeptLook after = Restart(c.options, dir, way, before.x, before.y);
    Append("restart\t" + here + "\t" + t.name + "\t" + (after.seen ? after.state : "(" + after.error + ")"));
    // A change that takes the user elsewhere may change the way there too
    // (a user deleted is no more to delete): there only the folders are
    // compared.
    const bool there = after.seen && (after.state == here || (stays && after.state == before.state));
    std::string wrong;
    if (!after.seen)
        wrong = after.error;
    else if (after.files != before.files)
        wrong = "the user's folders are not as the program left them";
    else if (stays && !there)
        wrong = "the same way leads to " + after.state + ", not to " + here;
    else if (stays && after.view != before.view)
        wrong = "the page does not show what it showed after the click";
    if (!wrong.empty())
        Finding("kept-for-run " + t.name, here + " once " + At(t) + " changed the user's folders (" +
                                              kind.substr(kind.find('\n') + 1) + "); the program ended by closing its window and started again: " + wrong);
}

// Clicks every target of the current state (the path's last) once and
// four times quickly, finds its way back and walks back from it the way the
// user came, then goes on to each state a click led to.
// The names of a state's pages, joined: "+bedroom+options".
std::string NamesOf(const std::string& state) {
    std::string names;
    for (const std::string& page : PagesOf(state)) names += "+" + page.substr(page.find(':') + 1);
    return names;
}

// Whether the state's pages, counted as one with others of their names
// ("same A B": a fact file's cards, alike but for the card shown), were
// explored under other ids: a twin of a state explored. Pages of other
// names (the world map's quarters, whose edges lead apart) are no twins.
bool TwinExplored(const std::string& state) {
    const Shared& s = *C().shared;
    for (int i = 0; i < s.states; ++i)
        if (s.state[i].state != state && OnePage(s.state[i].state) == OnePage(state) &&
            NamesOf(s.state[i].state) == NamesOf(state))
            return true;
    return false;
}

// On a twin of a state explored, the page's own objects are clicked: its
// buttons and hotspots, which act as that page's own. The index it shares
// with its twins (a list's items, an object's parts, a scroll bar's drag,
// the keys and the typing) was tried on the first of them.
void KeepOwnObjects(std::vector<Target>* targets) {
    std::erase_if(*targets, [](const Target& t) {
        const std::size_t slash = t.name.find('/');
        const std::string object = slash == std::string::npos ? t.name : t.name.substr(slash + 1);
        const bool part = std::count(object.begin(), object.end(), '.') > 1 || object.find(' ') != std::string::npos;
        return t.list || t.scrollList != nullptr || t.drag || t.typing || t.key != 0 || t.move || t.form ||
               t.frame != Frame::None || part;
    });
}

void Explore() {
    Crawl& c = C();
    const std::string here = c.path.back().state;
    for (const std::string& page : PagesOf(here))
        if (c.stops.count(page) != 0) return;
    std::vector<Target> targets = FindTargets();
    const std::vector<Target> lists = targets;
    // What the user cannot reach as the screen stands (from the same scan).
    for (const Unseen& u : UnseenOnScreen()) Finding(u.key, here + ": " + u.detail);
    if (TwinExplored(here)) KeepOwnObjects(&targets);
    if (!c.form.empty() && (OnePage(here) == c.options.formPage || OnePage(here).rfind(c.options.formPage + ":", 0) == 0)) {
        Target form;
        form.form = true;
        form.name = here + "/form";
        targets.push_back(form);
    }
    SaveKept();
    const Snapshot folders;
    std::vector<Outcome> ones;
    std::map<std::pair<int, int>, Outcome> hovers;
    auto look = [&](const Target& t) {
        return [&] {
            c.role = Role::Look;
            c.from = here;
            c.target = t.name;
            c.by = t;
            ScrollInto(t);
        };
    };
    // A try whose click may be gone on from is kept, the others end at once:
    // the first click to each state not yet explored and the first after it
    // that is no way back (the state explored, then reached another way, as
    // below), the object the known list names as the way back and the
    // first that leads back by the page history (as the way back is chosen,
    // below).
    const bool findsBack = c.path.size() >= 2 && !c.path.back().cameBack;
    bool backSeen = false;
    std::vector<LaterQuick> later;
    std::set<std::string> exploreTo;
    std::set<std::string> secondTo;
    for (const Target& t : targets) {
        Outcome one = Try(ClickOnce(t), look(t), folders, true);
        if (one.arrived && one.result.quit == 0) {
            const std::string to = one.result.state;
            bool goesOn = false;
            if (one.result.boxes == 0 && to != here) {
                const bool wayBack =
                    InPath(to) || one.result.historyCount < static_cast<int>(c.path.back().history.size());
                const bool explores = Record(to) == nullptr && StateInArea(c.area, to) && exploreTo.insert(to).second;
                goesOn = explores || (!wayBack && !PairKnown(here, to) && secondTo.insert(to).second);
            }
            if (findsBack && c.backs.count(t.name) != 0) goesOn = true;
            if (findsBack && !backSeen && t.scrollList == nullptr && !t.typing && !t.drag && !t.form &&
                LeadsBackTo(one.result, c.path[c.path.size() - 2], false)) {
                backSeen = true;
                goesOn = true;
            }
            if (!goesOn) GoOn(one, Role::Look, -1, folders);
        }
        Check(one, here, t, "once");
        AddWay(here, t.name, Leads(one));
        Append("way\t" + here + "\t" + t.name + "\t" + Leads(one) + "\t" + std::to_string(t.x) + "," + std::to_string(t.y));
        // Four quick clicks: the later ones land where the first led. Where
        // that is another page with nothing there to click, they are lost.
        if (t.key == 0 && !t.typing && !t.drag && !t.form &&
            (!one.arrived || one.result.quit != 0 || one.result.boxes > 0 || here == one.result.state ||
             one.result.clickable != 0)) {
            const Outcome four = Try(ClickQuickly(t), look(t), folders);
            Check(four, here, t, "four times");
            if (!QuickLater(here, t, one, four, &later)) QuickCheck(here, t, one, four);
        }
        // A click under a hand, on a toggle or one that opens a sound, that
        // leaves all as the pointer alone would: the same page, the same
        // screen, nothing heard (a toggle's own click sound aside), nothing
        // written. A button that waits for a choice is tried once a list's
        // first item beside it is chosen.
        const bool stays =
            one.arrived && one.result.quit == 0 && one.result.boxes == 0 && !one.wrote && here == one.result.state;
        if (stays && t.button && (t.hand || t.toggle || one.result.opened > 0)) {
            auto hover = hovers.find({t.x, t.y});
            if (hover == hovers.end()) hover = hovers.emplace(std::make_pair(t.x, t.y), Try(Hover(t), look(t), folders)).first;
            // (Found dead on another state's way already, it is not tried
            // after a choice again: the finding would only repeat.)
            if (hover->second.arrived && Alike(hover->second.result, one.result, !t.toggle) &&
                (FaultFound(ObjectKey("dead", t.name, here)) ||
                 DeadAfterChoice(here, t, hover->second.result, targets, lists, ones, look, folders)))
                Finding(ObjectKey("dead", t.name, here),
                        here + " once " + At(t) + ": " +
                            (t.toggle ? "the toggle shows and keeps nothing"
                             : t.hand ? "the pointer shows a hand and the click does nothing"
                                      : "the click opens a sound and nothing is heard"),
                        FaultShown(one, one));
        }
        // A list's item whose choosing does something of its own: its
        // double click does more than its single click, which chooses it.
        // (Once seen doing more on one way to its page, it is not tried on
        // another.)
        if (stays && t.list && t.opens && !SeenLive("chosen " + t.name)) {
            const Outcome chosen =
                Try({Make(Command::Click, t.x, t.y), Make(Command::Wait, kSettleMs)}, look(t), folders);
            if (chosen.arrived && !chosen.wrote && !Alike(chosen.result, one.result, true))
                NoteLive("chosen " + t.name);
            else if (chosen.arrived && !chosen.wrote)
                Finding(ObjectKey("dead", t.name, here),
                        here + " double click " + At(t) + ": choosing the item does nothing beyond its single click",
                        FaultShown(one, chosen));
        }
        // A thumb dragged to its track's far end moves what the bar scrolls:
        // the screen is not as with the pointer over the thumb alone.
        if (t.drag && one.arrived && one.result.quit == 0 && one.result.boxes == 0 && here == one.result.state) {
            auto hover = hovers.find({t.x, t.y});
            if (hover == hovers.end()) hover = hovers.emplace(std::make_pair(t.x, t.y), Try(Hover(t), look(t), folders)).first;
            if (hover->second.arrived && hover->second.result.screen == one.result.screen)
                Finding("still " + t.name, here + " " + At(t) + " to " + std::to_string(t.toX) + "," +
                                               std::to_string(t.toY) + ": the thumb dragged along its track moves nothing");
        }
        if (t.form && one.arrived && one.result.quit == 0 && one.result.loggedIn == 0)
            Finding("form " + t.name, here + " " + t.name + ": the form filled in and sent logs nobody in (it leads to " +
                                          Leads(one) + ")");
        CheckKept(here, t, one, folders);
        ones.push_back(one);
    }
    TryMoves(here, targets, ones, folders);
    // The window's frame, once for a page alone and once with pop-ups over it.
    const int kind = PagesOf(here).size() > 1 ? 2 : 1;
    if ((c.shared->frames & kind) == 0) {
        c.shared->frames |= kind;
        TryFrame(here, targets, ones, folders);
    }
    // The page's way back: the object the known list names, else the first
    // that goes back by the page history (or closes the pop-up).
    Step& step = c.path.back();
    std::size_t backIndex = targets.size();
    if (c.path.size() >= 2 && !step.cameBack) {
        const Step& came = c.path[c.path.size() - 2];
        for (std::size_t i = 0; i < targets.size() && !step.hasBack; ++i) {
            if (c.backs.count(targets[i].name) == 0) continue;
            step.hasBack = step.named = true;
            step.back = targets[i];
            backIndex = i;
        }
        for (std::size_t i = 0; i < targets.size() && !step.hasBack; ++i) {
            // (An item out of view is no way back: the way back is clicked as it stands.)
            if (targets[i].scrollList != nullptr || targets[i].typing || targets[i].drag || targets[i].form ||
                !ones[i].arrived ||
                !LeadsBackTo(ones[i].result, came, false))
                continue;
            step.hasBack = true;
            step.back = targets[i];
            backIndex = i;
        }
        if (StateRecord* r = Record(here); r != nullptr && step.hasBack) {
            r->back = ToSpot(step.back);
            r->named = step.named ? 1 : 0;
            r->hasBack = 1;
        }
        // A page's own object that leads to the page before by a fixed link
        // (a step added to the page history) while another goes back by the
        // history: the user taking it for the way back finds that page's
        // way back returning here, round and round. It is a link to a page
        // where it leads elsewhere on another way in (checked there, and
        // reported at the end where it never does); a bar the pages of a
        // template share holds links, not ways back.
        const std::size_t cameSteps = came.history.size();
        StateRecord* record = Record(here);
        for (std::size_t i = 0; i < targets.size() && record != nullptr && step.hasBack && !step.named &&
                                came.hasBack && record->fixeds < kMaxFixed;
             ++i) {
            const Target& t = targets[i];
            const Outcome& o = ones[i];
            if (t.name == step.back.name || t.shared || !t.button || t.scrollList != nullptr || !o.arrived ||
                o.result.quit != 0 || o.result.boxes > 0 || !Reaches(o.result.state, came.state) ||
                static_cast<std::size_t>(o.result.historyCount) <= cameSteps)
                continue;
            Fixed& f = record->fixed[record->fixeds++];
            f.spot = ToSpot(t);
            f.link = 0;
            Copy(f.detail, sizeof(f.detail),
                 "reached from " + came.state + " by " + step.cameBy + ": " + At(t) + " leads back to " + came.state +
                     " by a fixed link on every way in, where its way back " + At(came.back) +
                     " then returns here; " + At(step.back) + " goes back by the page history");
        }
        if (!step.hasBack) {
            Finding("no-way-back " + here, "reached from " + came.state + " by " + step.cameBy +
                                               ": nothing here goes back there by the page history");
        } else {
            Outcome first;
            const int stray = WalkBack(folders, &first, backIndex < ones.size() ? &ones[backIndex] : nullptr);
            ReportWalk(stray, first, "reached from " + came.state + " by " + step.cameBy);
        }
    }
    // On to each state a click led to.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Outcome& one = ones[i];
        const Target& t = targets[i];
        if (!one.arrived || one.result.quit != 0 || one.result.boxes > 0 || here == one.result.state) continue;
        const std::string to = one.result.state;
        // Going back needs no way back: on a page the user came through,
        // or back through the page history.
        const bool back = InPath(to) || one.result.historyCount < static_cast<int>(step.history.size());
        auto setUp = [&](Role role) {
            return [&, role] {
                c.role = role;
                c.from = here;
                c.target = t.name;
                c.walkTo = back ? 1 : 0;
                c.by = t;
                ScrollInto(t);
            };
        };
        if (Record(to) == nullptr) {
            if (!StateInArea(c.area, to)) continue;  // out of the crawl's area: checked where it landed
            if (ones[i].kept >= 0)
                GoOn(ones[i], Role::Explore, back ? 1 : 0, folders);
            else
                Try(ClickOnce(t), setUp(Role::Explore), folders);
        } else if (!back && NewPair(here, to)) {
            if (ones[i].kept >= 0)
                GoOn(ones[i], Role::Second, 0, folders);
            else
                Try(ClickOnce(t), setUp(Role::Second), folders);
        }
    }
    // The kept tries not gone on from end.
    for (Outcome& one : ones) GoOn(one, Role::Look, -1, folders);
    for (const LaterQuick& q : later) {
        // The page beneath out of the crawl's area, never explored: where a
        // click there leads from it is tried (the pop-up closed by the first
        // click, the second made there).
        const std::string once = Leads(q.one);
        if (Record(once) == nullptr && !StateInArea(c.area, once)) {
            std::vector<Command> twice = ClickOnce(q.target);
            const std::vector<Command> second = ClickOnce(q.target);
            twice.insert(twice.end(), second.begin(), second.end());
            const Outcome beneath = Try(twice, look(q.target), folders);
            if (beneath.arrived && OnePage(Leads(beneath)) == OnePage(Leads(q.four))) continue;
        }
        QuickCheck(here, q.target, q.one, q.four);
    }
}

Step StepHere(const Result& r, bool cameBack) {
    Crawl& c = C();
    Step s;
    s.state = r.state;
    s.history = HistoryOf(r);
    s.cameBack = cameBack;
    const Step& before = c.path.back();
    s.cameBy = before.state + " once " + c.target;
    s.by = c.by;
    return s;
}

// Goes on from where a try's click led, in its role: explores a new state,
// or tries a state reached another way.
void GoFrom(const Result& r) {
    Crawl& c = C();
    if (c.role == Role::Explore) {
        if (!AddState(r.state)) return;
        c.path.push_back(StepHere(r, c.walkTo == 1));
        std::string way;
        for (const Step& s : c.path) way += (way.empty() ? "" : " > ") + s.state;
        Append("state\t" + std::string(r.state) + "\t" + way + " (by " + c.target + ")");
        Explore();
        return;
    }
    if (c.role == Role::Second) {
        const StateRecord* rec = Record(r.state);
        if (rec == nullptr || rec->hasBack == 0) return;
        Step s = StepHere(r, false);
        s.hasBack = true;
        s.named = rec->named != 0;
        s.back = FromSpot(rec->back);
        c.path.push_back(s);
        TryOtherWayIn();
    }
}

// A try's process once its click has settled: tells its parent what it
// saw, and where its role asks, goes on from there. Answers what it saw.
Result AfterTry() {
    const Result r = Observe();
    PlantedFault(r);
    Send(r);
    GoFrom(r);
    return r;
}

// A walk back's process, its click settled: answers the exit code, or -1
// when it clicked on back.
int WalkOn(const Result& r);

int AfterWalkStep() {
    if (C().startAgain) {
        CheckStartAgain();
        return 0;
    }
    const Result r = Observe();
    PlantedFault(r);
    Send(r);
    return WalkOn(r);
}

// A walk back's step that has settled where `r` says.
int WalkOn(const Result& r) {
    Crawl& c = C();
    const std::size_t to = static_cast<std::size_t>(c.walkTo);
    if (!LeadsBackTo(r, c.path[to], c.path[to + 1].named)) return kStray + c.walkTo;
    // Back at a page the user came through twice (with a pop-up, then
    // without): the walk goes on from the earlier one.
    while (c.walkTo > 0 && Reaches(r.state, c.path[static_cast<std::size_t>(c.walkTo) - 1].state)) --c.walkTo;
    const Step& at = c.path[static_cast<std::size_t>(c.walkTo)];
    if (ClickStartAgain()) return -1;
    if (c.walkTo == 0 || !at.hasBack) return 0;
    --c.walkTo;
    Play(ClickOnce(at.back));
    return -1;
}

// The title's pages, as "ID:name" (named as states name them), read from
// its page data in a copy of the process: every block that holds a page.
std::set<std::string> TitlePages() {
    std::set<std::string> pages;
    const fs::path list = fs::path(C().options.work) / "pages.txt";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        C().role = Role::Look;
        C().resultFd = -1;
        std::ofstream out(list);
        ForEachTitlePage([&out](const std::string& name, QMCPage&) { out << name << "\n"; });
        out.close();
        std::_Exit(0);
    }
    int status = 0;
    if (pid > 0)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) pages.insert(line);
    return pages;
}

// Every page of the title is reached, but for those the known list says
// why not; with nobody logged in, every page open to all.
void CheckPagesReached() {
    Crawl& c = C();
    std::set<std::string> reached;
    const Shared& s = *c.shared;
    for (int i = 0; i < s.states; ++i) {
        for (const std::string& page : PagesOf(s.state[i].state)) reached.insert(page);
        for (int j = 0; j < s.state[i].ways; ++j)
            for (const std::string& page : PagesOf(s.state[i].way[j].leads)) reached.insert(page);
    }
    reached.insert(c.reachedBefore.begin(), c.reachedBefore.end());
    // Those shown only for a moment, gone again before a try settled, too.
    const std::set<unsigned> shown = ShownPages();
    for (const std::string& page : TitlePages()) {
        if (reached.count(page) != 0 || WasShown(shown, page) || (c.options.openOnly && c.open.count(page) == 0) || !PageInArea(c.area, page))
            continue;
        Finding("unreached " + page, "no click of the crawl opened it");
    }
}

// The file a string of the page data names, lower case with '/' between
// folders, from the data folder on ("" where it names none): one with a
// folder's backslash or a media file's extension, of a name's characters.
std::string FileNamed(const char* bytes, int length) {
    static const char* const kMedia[] = {".wav", ".ani", ".dib", ".png", ".bmp", ".mov", ".avi", ".mid", ".ind"};
    if (bytes == nullptr || length <= 0 || length > 80) return "";
    std::string name(bytes, static_cast<std::size_t>(length));
    for (char& ch : name) {
        if (ch == '\\') ch = '/';
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (std::isalnum(static_cast<unsigned char>(ch)) == 0 && (ch == 0 || std::strchr("/._-", ch) == nullptr))
            return "";
    }
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    if (name.empty() || name.back() == '/' || name.find("..") != std::string::npos ||
        std::none_of(name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }))
        return "";
    const std::size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    bool media = false;
    for (const char* m : kMedia) media = media || ext == m;
    const bool folder = bytes[0] == '\\' || name.find('/') != std::string::npos;
    return media || folder ? name : "";
}

// Every file the page data names (a string with a folder's backslash or a
// media file's extension) is in the title's folder, whatever state would
// ask for it: a name without its extension may have any.
void CheckFilesNamed() {
    const TitleFiles files;
    auto named = [&](const std::string& name) { return files.Holds(name); };
    QMCPageData* data = QMCPageData::GetCurrent();
    for (std::int32_t i = 0; data != nullptr && i < data->GetStringCount(); ++i) {
        const QMCBaseString text = data->GetTableString(i);
        const std::string name = FileNamed(text.GetBuffer(), text.GetLength());
        if (!name.empty() && !named(name))
            Finding("missing " + name, "named by the title's page data, and not in its folder", "missing " + FileKey(name));
    }
    // The names the records hold in themselves (a movie's or a sound's in
    // an action, a bar's pictures): each string of the data region, as an
    // archive writes one (its 16-bit length, high byte first, then its bytes).
    std::vector<char> region;
    std::int32_t first = -1;
    for (std::int32_t block = 0; data != nullptr && block < data->GetBlockCount(); ++block)
        if (first < 0 || data->GetBlockOffset(block) < data->GetBlockOffset(first)) first = block;
    if (QMCArchive* archive = first >= 0 ? data->SeekPageData(first) : nullptr; archive != nullptr) {
        region.resize(archive->Remaining());
        archive->Read(region.data(), static_cast<std::int32_t>(region.size()));
        if (archive->Fail() != 0) region.clear();
    }
    for (std::size_t i = 0; i + 2 < region.size(); ++i) {
        const int length = static_cast<unsigned char>(region[i]) << 8 | static_cast<unsigned char>(region[i + 1]);
        if (length < 1 || length > 80 || i + 2 + static_cast<std::size_t>(length) > region.size()) continue;
        const std::string name = FileNamed(region.data() + i + 2, length);
        if (!name.empty() && !named(name))
            Finding("missing " + name, "named inside a record of the title's page data, and not in its folder",
                    "missing " + FileKey(name));
    }
    // Every file a record asks for, as the program's own readers name it
    // (a picture by its bare name, a movie or a sound inside an action, a
    // list's pictures).
    for (const AskedFile& f : MissingRecordFiles((fs::path(C().options.work) / "files.txt").string(), files)) {
        if (f.name.empty())
            Finding("files unread", "the check of the files the records ask for stopped: " + f.by);
        else
            Finding("missing " + f.name, "asked for by " + f.by + " (its record as the program reads it), and not in the title's folder",
                    "missing " + FileKey(f.name));
    }
    // The names the program makes itself, a family at a time (the poster's
    // animation for each trek, the sounds of a trek's photos and finds):
    // a title that holds one of a family holds them all.
    std::vector<std::vector<std::string>> families(3);
    for (std::int32_t trek = 0; trek < 5; ++trek)
        families[0].push_back(QMCNavControlAction::TrendAnimationName(trek).CStr());
    for (int n = 1; n <= 5; ++n) families[1].push_back("trek/photo/photo" + std::to_string(n) + "w");
    for (int n = 1; n <= 16; ++n) families[2].push_back("trek/answers/fnd" + std::to_string(n) + "w");
    for (const std::vector<std::string>& family : families) {
        bool any = false;
        for (const std::string& name : family) any = any || named(name);
        if (!any) continue;
        for (const std::string& name : family)
            if (!named(name))
                Finding("missing " + name, "one of the names the program makes for the title, and not in its folder",
                        "missing " + FileKey(name));
    }
}

// The crawl did not begin: the title ended during its start-up or the
// log-in replay (a message box answered Abort, say), or the replay logged
// nobody in. Says what stopped it, with the first message box shown, and
// fails: a crawl that did not crawl is no pass.
[[noreturn]] void StoppedBeforeCrawl(const std::string& what) {
    std::string text = "pw32_crawl: " + what;
    const auto& log = plat::GetMessageBoxLog();
    if (!log.empty()) text += ", after the message box \"" + log.front().caption + ": " + log.front().text + "\"";
    if (log.size() > 1) text += " and " + std::to_string(log.size() - 1) + " more";
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(nullptr);
    std::_Exit(2);
}

// Where the crawl begins: the log-in replay, where given, logged somebody
// in; a message box shown on the way there is a finding of its own, as no
// try shows it.
void CheckStart() {
    Crawl& c = C();
    // (A stage's replay: the boxes since the stage began.)
    if (const auto& log = plat::GetMessageBoxLog(); log.size() > c.boxesBefore) {
        const std::string box = log[c.boxesBefore].caption + ": " + log[c.boxesBefore].text;
        Finding("box " + std::string(c.options.login.empty() ? "(start)" : "(log-in)") + " " + BoxKey(box),
                (c.options.login.empty() ? "on the title's start: " : "on the log-in replay's way: ") + box,
                BoxFault(box));
    }
    if (!c.options.login.empty() && !LoggedIn()) StoppedBeforeCrawl("the log-in replay logged nobody in");
}

int Finish() {
    Crawl& c = C();
    for (int i = 0; i < c.shared->states; ++i) {
        const StateRecord& r = c.shared->state[i];
        for (int j = 0; j < r.fixeds; ++j)
            if (r.fixed[j].link == 0) Finding("fixed-back " + std::string(r.fixed[j].spot.name), r.fixed[j].detail);
    }
    CheckPagesReached();
    CheckFilesNamed();
    std::map<std::string, std::string> found;
    std::map<std::string, std::string> faultOf;  // a finding's key -> its fault
    std::map<std::string, std::set<std::string>> keysOf;  // a fault -> every key it was found under
    long ways = 0;
    std::ifstream in(c.report);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> field;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) field.push_back(f);
        if (field.size() == 5 && field[0] == "way") ++ways;
        if (field.size() < 4 || (field[0] != "finding" && field[0] != "also")) continue;
        keysOf[field[2]].insert(field[1]);
        if (field[0] == "finding" && found.count(field[1]) == 0) {
            found[field[1]] = field[3];
            faultOf[field[1]] = field[2];
        }
    }
    // A fault is known where any of its findings is; a known finding is
    // found where it followed from a fault found first under another key.
    auto known = [&](const std::string& key) {
        for (const std::string& other : keysOf[faultOf[key]])
            if (c.known.count(other) != 0) return true;
        return false;
    };
    std::set<std::string> seen;
    for (const auto& [fault, keys] : keysOf) seen.insert(keys.begin(), keys.end());
    std::printf("crawl %s: %d states, %ld ways clicked\n", c.options.name.c_str(), c.shared->states, ways);
    int failures = 0;
    for (const auto& [key, detail] : found) {
        if (known(key)) continue;
        std::printf("FOUND: %s\n    %s\n", key.c_str(), detail.c_str());
        ++failures;
    }
    for (const auto& [key, reason] : c.known) {
        if (seen.count(key) != 0) continue;
        std::printf("NOT FOUND, though listed as known: %s (%s)\n", key.c_str(), reason.c_str());
        ++failures;
    }
    std::printf("crawl %s: %d to mend (report: %s)\n", c.options.name.c_str(), failures, c.report.c_str());
    std::fflush(nullptr);
    return failures == 0 ? 0 : 1;
}

// A kept try's process, its click settled and told: waits for its parent's
// word, then goes on in the role it is given as a new try of the same click
// would, with the way back its parent has since found for its page. Answers
// true where the program's loop goes on (a walk back's next step).
bool AwaitWord(const Result& r) {
    Crawl& c = C();
    GoWord word;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&word);
    while (got < sizeof(word)) {
        const ssize_t n = ::read(c.goFd, bytes + got, sizeof(word) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(c.goFd);
    c.goFd = -1;
    if (got != sizeof(word) || word.role == Role::Look) std::_Exit(0);
    c.role = word.role;
    c.walkTo = word.walkTo;
    Step& step = c.path.back();
    if (const StateRecord* rec = Record(step.state); rec != nullptr && rec->hasBack != 0) {
        step.hasBack = true;
        step.named = rec->named != 0;
        step.back = FromSpot(rec->back);
    }
    if (c.role == Role::Walk) {
        const int code = WalkOn(r);
        if (code >= 0) std::_Exit(code);
        return true;
    }
    GoFrom(r);
    std::_Exit(0);
}

// The crawl from one start done, the next stage's replay is played on from
// there (the crawl's own process stays where the start was: its tries are
// copies): the states met so far are forgotten, their pages kept as
// reached, so that the crawl explores anew where the replay leads. Answers
// whether a stage is under way.
bool NextStage() {
    Crawl& c = C();
    if (c.stages.empty()) return false;
    Shared& s = *c.shared;
    for (int i = 0; i < s.states; ++i) {
        for (const std::string& page : PagesOf(s.state[i].state)) c.reachedBefore.insert(page);
        for (int j = 0; j < s.state[i].ways; ++j)
            for (const std::string& page : PagesOf(s.state[i].way[j].leads)) c.reachedBefore.insert(page);
    }
    for (int i = 0; i < s.states; ++i) {
        const StateRecord& r = s.state[i];
        for (int j = 0; j < r.fixeds; ++j)
            if (r.fixed[j].link == 0) Finding("fixed-back " + std::string(r.fixed[j].spot.name), r.fixed[j].detail);
    }
    s.states = 0;
    s.pairs = 0;
    std::vector<Command> commands = std::move(c.stages.front());
    c.stages.erase(c.stages.begin());
    c.answering = c.quizStages.front();
    c.quizStages.erase(c.quizStages.begin());
    commands.push_back(Make(Command::Wait, kSettleMs));
    c.boxesBefore = plat::GetMessageBoxLog().size();
    Play(std::move(commands));
    return true;
}

// A stage of answers to the quiz: the next right answer clicked (the
// crawl's start waits until the last has settled). Answers whether one was.
bool AnswerQuiz() {
    Crawl& c = C();
    if (c.answering.answers <= 0) return false;
    const int position = QuizRightPosition();
    if (position == 0) {
        std::fprintf(stderr, "pw32_crawl: no flag quiz open to answer (%d answers left)\n", c.answering.answers);
        c.answering.answers = 0;
        return false;
    }
    --c.answering.answers;
    const int i = position - 1;
    // The right answer's wave and the flag's rise; the last one's win.
    Play({Make(Command::Click, c.answering.x[i], c.answering.y[i]),
          Make(Command::Wait, c.answering.answers > 0 ? 1500 : 4000)});
    return true;
}

bool OnIdle() {
    Crawl& c = C();
    switch (c.role) {
        case Role::Root: {
            if (!c.options.look.empty()) LookAndEnd(c.options);
            if (AnswerQuiz()) return true;
            CheckStart();
            Step start;
            start.state = StateName();
            start.history = History();
            AddState(start.state);
            c.path = {start};
            Append("start\t" + start.state);
            Explore();
            if (NextStage()) return true;
            std::_Exit(Finish());
        }
        case Role::Look:
        case Role::Explore:
        case Role::Second:
            if (c.then) {
                const std::function<bool()> then = std::move(c.then);
                c.then = nullptr;
                if (then()) return true;
            }
            {
                // A click made once (the tries kept, see Try) that stayed
                // on its page (a toggle, a badge) saves what the user keeps
                // as the program's end would: its change shows at once.
                if (c.goFd >= 0 && StateName() == c.from) SaveKept();
                const Result r = AfterTry();
                if (c.goFd >= 0 && c.role == Role::Look) return AwaitWord(r);
            }
            std::_Exit(0);
        case Role::Walk: {
            const int code = AfterWalkStep();
            if (code >= 0) std::_Exit(code);
            return true;
        }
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
// | reason" for a page whose objects are not clicked, "back OBJECT |
// reason" for a page whose way back is that object (a link to a fixed page)
// rather than the page history's back, "same PAGE OTHER |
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
        } else if (crawl == "back") {
            C().backs[key] = reason;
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
    if (!WatchShownPages()) {
        *error = std::string("no shared memory for the pages shown: ") + std::strerror(errno);
        return false;
    }
    // A try whose click ends the program by exit (Abort in a message box)
    // tells its parent so as one whose program's loop ended. The box log is
    // made first, so that it is still there then.
    (void)plat::GetMessageBoxLog();
    std::atexit([] { ProgramEnded(); });
    std::vector<Command> commands;
    if (!options.login.empty() && !plat::replay::LoadFile(options.login, &commands, error)) return false;
    for (const std::string& then : options.then) {
        std::vector<Command> more;
        if (!plat::replay::LoadFile(then, &more, error)) return false;
        commands.insert(commands.end(), more.begin(), more.end());
    }
    if (!options.form.empty() && !plat::replay::LoadFile(options.form, &c.form, error)) return false;
    if (!options.area.empty() && !ParseArea(options.area, &c.area)) {
        *error = "--area needs page ids and ranges of them, as 380-399,470-485, not " + options.area;
        return false;
    }
    for (const std::string& stage : options.stages) {
        std::vector<Command> more;
        QuizStage quiz;
        if (!ParseQuizStage(stage, &quiz) && !plat::replay::LoadFile(stage, &more, error)) return false;
        c.stages.push_back(std::move(more));
        c.quizStages.push_back(quiz);
    }
    commands.push_back(Make(Command::Wait, kSettleMs));
    if (!options.look.empty()) {
        std::vector<Command> look;
        if (!plat::replay::LoadFile(options.look, &look, error)) return false;
        commands.insert(commands.end(), look.begin(), look.end());
    }
    // A restart logs in again and goes the way from the crawl's start: a
    // crawl that starts where replays after the log-in (--then, --stage)
    // left the title has no such way back to its pages, and makes none.
    if (options.then.empty() && options.stages.empty()) {
        void* restarts = ::mmap(nullptr, sizeof(Restarts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (restarts != MAP_FAILED) g_Restarts = static_cast<Restarts*>(restarts);
    }
    Play(std::move(commands));
    return true;
}

int ProgramEnded() {
    Crawl& c = C();
    if (c.role == Role::Root)
        StoppedBeforeCrawl(c.options.login.empty() ? "the title ended before the crawl started"
                                                   : "the title ended during the log-in replay");
    Result r;
    r.quit = 1;
    Copy(r.state, sizeof(r.state), "(quit)");
    r.moved = c.moved;
    r.held = c.held;
    r.lost = c.lost;
    Copy(r.next, sizeof(r.next), c.next);
    // Ended by its loop: the code the loop's quit message carries (an end
    // by exit, from a box's Abort, leaves it unknown).
    if (const plat::MSG& last = GetAppMessageRecord(); last.message == plat::WM_QUIT)
        r.exitCode = static_cast<int>(last.wParam);
    if (c.hashFolders) r.folders = FoldersHash();
    KeepForRestart(c.options.work);
    const auto& log = plat::GetMessageBoxLog();
    r.boxes = static_cast<int>(log.size() - std::min(log.size(), c.boxesBefore));
    if (r.boxes > 0) Copy(r.box, sizeof(r.box), log[c.boxesBefore].caption + ": " + log[c.boxesBefore].text);
    Send(r);
    std::_Exit(kEnded);
}

}  // namespace crawl
