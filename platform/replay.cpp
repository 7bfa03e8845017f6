// The replay runner: a headless feeder that plays replay commands whenever
// the program would otherwise wait.
#include "platform/replay.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gdi_types.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/platform_internal.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/windows.h"

namespace plat::replay {

namespace {

// Two presses at a point at most this far apart make a double click, as
// the window system counts them.
constexpr long kDoubleClickMs = 500;

// Parses a whole decimal word and accepts it only when it lies within [min, max]. Trailing
// characters fail, as "12px" leaves end on 'p'; so do overflow and an empty word. *out is left
// unchanged on failure.
bool ParseNumber(const std::string& word, long min, long max, long* out) {
    if (word.empty()) return false;
    // strtol sets errno only on overflow and never clears it, so a value left over from an earlier
    // call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != 0 || v < min || v > max) return false;
    *out = v;
    return true;
}

// Strips leading and trailing whitespace; a line of blanks gives "".
std::string Trim(const std::string& s) {
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The state of one replay, read and changed by Feed and reset by Start and Stop. next is the index
// of the next command, waiting and waitUntil hold a wait in progress, finished and finishedAt mark
// when the end began, and shots lists the pictures written.
struct Runner {
    std::vector<Command> commands;
    Options options;
    std::size_t next = 0;
    bool waiting = false;
    DWORD waitUntil = 0;
    bool finished = false;
    DWORD finishedAt = 0;
    std::vector<std::string> shots;
};

// Built on first use. Start and Stop assign a fresh Runner to this object instead of replacing it,
// so references to it stay valid.
Runner& R() {
    static Runner* r = new Runner();
    return *r;
}

// WM_CLOSE lets the program run its own closing path. Without a main window the loop is asked to
// quit directly.
void CloseMainWindow() {
    if (HWND main = detail::MainWindow()) {
        PostMessageA(main, WM_CLOSE, 0, 0);
    } else {
        PostQuitMessage(0);
    }
}

// A relative name is placed under shotsDir when one is set; an absolute name is used as written. A
// failure to create the folders is not reported by itself and shows up as the PNG write failing.
// Only shots that were written are recorded.
void SaveShot(const Command& c) {
    namespace fs = std::filesystem;
    fs::path p(c.text);
    if (p.is_relative() && !R().options.shotsDir.empty()) p = fs::path(R().options.shotsDir) / p;
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (!SaveScreenPng(GetScreen(), p.string().c_str())) {
        detail::ReportFatal("replay line " + std::to_string(c.line) + ": cannot write the shot " + p.string());
        return;
    }
    R().shots.push_back(p.string());
}

// The clipboard's picture as a .bmp file: a file header before the packed DIB.
void SaveClip(const Command& c) {
    namespace fs = std::filesystem;
    fs::path p(c.text);
    if (p.is_relative() && !R().options.shotsDir.empty()) p = fs::path(R().options.shotsDir) / p;
    std::error_code ec;
    // The extension test is case-sensitive, so "a.TXT" is written as a picture.
    if (p.extension() == ".txt") {
        // The clipboard's text, as it holds it.
        if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        out << GetClipboardTextForTest();
        if (!out) detail::ReportFatal("replay line " + std::to_string(c.line) + ": cannot write " + p.string());
        return;
    }
    const std::vector<BYTE> dib = GetClipboardDibForTest();
    // An empty clipboard or one with less than a header's worth of bytes counts as holding no
    // picture.
    if (dib.size() < sizeof(BITMAPINFOHEADER)) {
        detail::ReportFatal("replay line " + std::to_string(c.line) + ": the clipboard holds no picture for " + p.string());
        return;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof(h));
    // Only images of 8 bits or fewer carry a colour table: biClrUsed entries, or 2^bits when that
    // is 0. An 8-bit image with biClrUsed 0 gives 256 entries, and a 24-bit image gives none.
    const std::size_t colours = h.biBitCount <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : (1u << h.biBitCount)) : 0;
    BITMAPFILEHEADER file;
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof(file) + dib.size());
    // The pixels start after the file header, the info header (biSize, which may be larger than
    // the struct) and 4 bytes per colour entry. For 8-bit with a 40-byte header that is
    // sizeof(file) + 40 + 1024.
    file.bfOffBits = static_cast<DWORD>(sizeof(file) + h.biSize + colours * 4);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
    if (!out) detail::ReportFatal("replay line " + std::to_string(c.line) + ": cannot write " + p.string());
}

// One turn of the feeder: answers true when it produced something.
bool Feed() {
    Runner& r = R();
    // The loop passes over commands that produce nothing (the start of a wait, shot, clip, empty
    // type), so each call yields at most one input or one clock step.
    while (true) {
        const DWORD now = headless::Clock();
        // Waits advance the virtual clock instead of sleeping. The clock jumps to the next timer
        // when it falls before waitUntil, else to waitUntil, so timers fire in order. With now
        // 1000, waitUntil 1500 and a timer due at 1200, the clock goes to 1200. Signed differences
        // keep this right when the millisecond counter wraps.
        if (r.waiting) {
            if (static_cast<std::int32_t>(r.waitUntil - now) > 0) {
                DWORD due = 0;
                if (headless::NextTimerDue(&due) && static_cast<std::int32_t>(due - now) > 0 &&
                    static_cast<std::int32_t>(due - r.waitUntil) < 0) {
                    headless::SetClock(due);
                } else {
                    headless::SetClock(r.waitUntil);
                }
                return true;
            }
            r.waiting = false;
        }
        // While the grace period lasts and a timer is pending, the feeder answers false and gives
        // nothing. Once the grace period has passed, or no timer is left, the program has failed
        // to quit and a fatal report is made.
        if (r.finished) {
            // Let the program finish its own closing work on its timers for a while.
            if (static_cast<std::int32_t>(now - r.finishedAt) < static_cast<std::int32_t>(r.options.graceMs)) {
                DWORD due = 0;
                if (headless::NextTimerDue(&due)) return false;
            }
            // A modal dialog still open is what holds the program, as a rule.
            const std::string open = detail::OpenModalDialogs();
            detail::ReportFatal("the replay has ended and the main window was closed, but the program did not quit" +
                                (open.empty() ? std::string() : " (still open: " + open + ")"));
            return false;
        }
        // At the end of the list, onEnd decides what happens next. Without it, input is marked
        // ended and the main window is closed.
        if (r.next >= r.commands.size()) {
            if (r.options.onEnd) {
                // Kept here: the call may start other commands, replacing the options.
                const std::function<bool()> onEnd = r.options.onEnd;
                return onEnd();
            }
            r.finished = true;
            r.finishedAt = now;
            headless::SetInputEnded(true);
            CloseMainWindow();
            return true;
        }
        // next advances before the command is handled, so a command that returns still runs only
        // once.
        const Command c = r.commands[r.next++];
        switch (c.kind) {
            case Command::Wait:
                r.waiting = true;
                // A wait of 0 ends on the next pass and the following command runs at once.
                // Otherwise the next pass begins moving the clock.
                r.waitUntil = now + static_cast<DWORD>(c.a);
                continue;
            case Command::Move:
                headless::InjectMouseMove(static_cast<int>(c.a), static_cast<int>(c.b));
                return true;
            case Command::Click:
                headless::InjectClick(static_cast<int>(c.a), static_cast<int>(c.b));
                return true;
            case Command::DoubleClick:
                headless::InjectDoubleClick(static_cast<int>(c.a), static_cast<int>(c.b));
                return true;
            case Command::Clicks:
                // All clicks are injected now, stamped now + i*apart. Odd-numbered clicks count as
                // the second half of a double click only when apart is within kDoubleClickMs.
                // Count 4 with apart 200 gives stamps +0, +200, +400 and +600, that is two double
                // clicks; with apart 600 none is marked.
                for (long i = 0; i < c.count; ++i) {
                    const bool second = i % 2 == 1 && c.apart <= kDoubleClickMs;
                    headless::InjectClickAt(now + static_cast<DWORD>(i * c.apart), static_cast<int>(c.a),
                                            static_cast<int>(c.b), second);
                }
                return true;
            case Command::Press:
                // The pointer is moved first so the press happens where the pointer is.
                headless::InjectMouseMove(static_cast<int>(c.a), static_cast<int>(c.b));
                headless::InjectMousePress(static_cast<int>(c.a), static_cast<int>(c.b));
                return true;
            case Command::Release:
                headless::InjectMouseMove(static_cast<int>(c.a), static_cast<int>(c.b));
                headless::InjectMouseRelease(static_cast<int>(c.a), static_cast<int>(c.b));
                return true;
            case Command::Key:
                headless::InjectKey(c.vk);
                return true;
            case Command::Type:
                headless::InjectText(c.text);
                // An empty text is treated as producing nothing, and the next command follows in
                // the same turn.
                if (c.text.empty()) continue;
                return true;
            case Command::Shot:
                SaveShot(c);
                continue;
            case Command::MenuCommand:
                // With no main window nothing is posted, but the turn still counts.
                if (HWND main = detail::MainWindow()) PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(c.a), 0);
                return true;
            case Command::Clip:
                SaveClip(c);
                continue;
            // Unlike the end of the list, this does not mark input ended. Later commands never run
            // because the finished branch comes first.
            case Command::Quit:
                r.finished = true;
                r.finishedAt = now;
                CloseMainWindow();
                return true;
        }
    }
}

}  // namespace

// Lines are handled one at a time, with CR stripped for CRLF text. Blank and '#' lines are skipped
// but still counted for messages. The command word ignores case. *commands is set only when every
// line parses; otherwise error gets "line N: why".
bool Parse(const std::string& text, std::vector<Command>* commands, std::string* error) {
    std::vector<Command> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t sp = 0;
        while (sp < line.size() && !std::isspace(static_cast<unsigned char>(line[sp]))) ++sp;
        std::string word = line.substr(0, sp);
        for (auto& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string rest = Trim(line.substr(sp));
        std::istringstream args(rest);
        std::vector<std::string> a;
        for (std::string w; args >> w;) a.push_back(w);
        Command c;
        c.line = lineNo;
        if (word == "wait") {
            c.kind = Command::Wait;
            // The limit is one day, 86,400,000 ms.
            if (a.size() != 1 || !ParseNumber(a[0], 0, 24L * 3600 * 1000, &c.a)) return fail("wait needs a number of milliseconds");
        } else if (word == "move" || word == "click" || word == "dblclick" || word == "press" || word == "release") {
            c.kind = word == "move"      ? Command::Move
                     : word == "click"   ? Command::Click
                     : word == "press"   ? Command::Press
                     : word == "release" ? Command::Release
                                         : Command::DoubleClick;
            // Coordinates are limited to the signed 16-bit range.
            if (a.size() != 2 || !ParseNumber(a[0], -32768, 32767, &c.a) || !ParseNumber(a[1], -32768, 32767, &c.b)) {
                return fail(word + " needs two whole numbers X Y");
            }
        } else if (word == "clicks") {
            c.kind = Command::Clicks;
            if (a.size() != 4 || !ParseNumber(a[0], 1, 100, &c.count) || !ParseNumber(a[1], 0, 60000, &c.apart) ||
                !ParseNumber(a[2], -32768, 32767, &c.a) || !ParseNumber(a[3], -32768, 32767, &c.b)) {
                return fail("clicks needs a count (1-100), the milliseconds between two (0-60000) and X Y");
            }
        } else if (word == "key") {
            c.kind = Command::Key;
            // A name KeyCodeFromName does not know gives 0 and fails. The name is kept in text.
            if (a.size() != 1 || (c.vk = KeyCodeFromName(a[0].c_str())) == 0) return fail("key needs a key name such as RETURN, ESCAPE, A or F1");
            c.text = a[0];
        } else if (word == "type") {
            c.kind = Command::Type;
            // The text is the rest of the line after one blank, kept as written.
            const std::size_t start = raw.find_first_not_of(" \t");
            std::size_t after = start + sp;
            if (after < raw.size()) ++after;
            c.text = after < raw.size() ? raw.substr(after) : std::string();
        } else if (word == "shot") {
            c.kind = Command::Shot;
            // The whole rest is the name, so file names may hold spaces.
            if (rest.empty()) return fail("shot needs a file name");
            c.text = rest;
        } else if (word == "command") {
            c.kind = Command::MenuCommand;
            if (a.size() != 1 || !ParseNumber(a[0], 1, 65535, &c.a)) return fail("command needs a menu command id");
        } else if (word == "clip") {
            c.kind = Command::Clip;
            if (rest.empty()) return fail("clip needs a file name");
            c.text = rest;
        } else if (word == "quit") {
            c.kind = Command::Quit;
            if (!a.empty()) return fail("quit takes nothing after it");
        } else {
            return fail("unknown command \"" + word + "\"");
        }
        out.push_back(std::move(c));
    }
    *commands = std::move(out);
    return true;
}

// The file is read whole in binary; Parse strips the CRs. Parse errors are prefixed with the path.
bool LoadFile(const std::string& path, std::vector<Command>* commands, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error != nullptr) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << f.rdbuf();
    std::string why;
    if (!Parse(text.str(), commands, &why)) {
        if (error != nullptr) *error = path + ": " + why;
        return false;
    }
    return true;
}

// Everything is reset, including the list of shots, before Feed is installed. A second Start
// replaces a running replay.
void Start(std::vector<Command> commands, const Options& options) {
    Runner& r = R();
    r = Runner();
    r.commands = std::move(commands);
    r.options = options;
    headless::SetFeeder([] { return Feed(); });
}

// The feeder is removed, then the state is cleared, and the list of shots is discarded with it.
void Stop() {
    headless::SetFeeder(nullptr);
    R() = Runner();
}

// The reference is into the runner, which Start or Stop clears.
const std::vector<std::string>& ShotsSaved() { return R().shots; }

}  // namespace plat::replay
