// The program on a data folder with a file missing or cut short: each kind
// shows the title's own message (or none) and the run goes on where it can,
// later pages still shown, or ends cleanly where it cannot.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasTreks.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"

namespace fs = std::filesystem;

namespace pwtest {
namespace {

struct SpoiledRun {
    int code = -1;
    std::string output;
    std::string boxes;  // the message box log
    fs::path shots;
};

std::string FileText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// How a file of the copy is spoiled.
enum class Spoil { kRemove, kTruncate, kHalve, kCutEnd, kBadKey, kTextKey };

void SpoilFile(const fs::path& victim, Spoil spoil) {
    EXPECT_TRUE(fs::exists(victim)) << victim;
    if (spoil == Spoil::kRemove) fs::remove(victim);
    else if (spoil == Spoil::kTruncate) fs::resize_file(victim, 10);
    else if (spoil == Spoil::kHalve) fs::resize_file(victim, fs::file_size(victim) / 2);
    else if (spoil == Spoil::kCutEnd) fs::resize_file(victim, fs::file_size(victim) - 20);  // into the last row
    else if (spoil == Spoil::kTextKey) {
        // The USERID field's descriptor (the first) gives the type C.
        std::fstream f(victim, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(32 + 11);
        f.write("C", 1);
    } else {
        // The first row's USERID (the first field) reads "abc".
        std::fstream f(victim, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char length[2] = {};
        f.seekg(8);
        f.read(reinterpret_cast<char*>(length), 2);
        f.seekp(length[0] + 256 * length[1] + 1);
        f.write("abc", 3);
    }
}

// A fresh copy of the sample title named `name`, with its own (empty)
// settings and user folders.
fs::path CopyTitle(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("pw_missing_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::copy(PW_SAMPLE_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "user");
    return dir;
}

// Runs pw32 headless on the title copy `dir` with `replay`, the message
// boxes answered in turn from `answers` ("ignore,retry"; unanswered boxes
// take their first button), and `arguments` after the options.
SpoiledRun RunTitle(const fs::path& dir, const std::string& replay, const std::string& answers = "",
                    const std::string& arguments = "", const std::string& runAs = "") {
    const fs::path script = dir / "run.replay";
    std::ofstream(script, std::ios::binary) << replay;
    SpoiledRun r;
    r.shots = dir / "shots";
    fs::remove_all(r.shots);
    const fs::path log = dir / "boxes.log";
    fs::remove(log);
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY PW_MSGBOX_ANSWERS='" + answers + "' PW_MSGBOX_LOG='" +
                            log.string() + "' PW_CONFIG_DIR='" + (dir / "cfg").string() + "' PW_DATA_DIR='" +
                            (dir / "user").string() + "' " + runAs + " " PW_BINARY_DIR "/pw32 --headless --data '" +
                            dir.string() + "' --replay '" + script.string() + "' --shots '" + r.shots.string() + "' " +
                            arguments + " 2>&1";
    int status = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
        status = pclose(p);
    }
    r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.boxes = FileText(log);
    return r;
}

// What pw32 is started with to run as a user without root: as root, as
// nobody, for whom a file's mode holds (root may write a read-only file);
// otherwise as the tests' own user. False when that cannot be had.
bool RunWithoutRoot(std::string& runAs) {
    runAs.clear();
    if (::geteuid() != 0) return true;
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return false;
    runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    return true;
}

// Gives the title copy `dir` to the user pw32 runs as (RunWithoutRoot).
void GiveTo(const fs::path& dir, const std::string& runAs) {
    if (!runAs.empty()) {
        ASSERT_EQ(std::system(("chown -R 65534:65534 '" + dir.string() + "'").c_str()), 0);
    }
}

// Gives the title copy `dir` to the user pw32 runs as and makes its users
// with the sample's `replay` (from the passport), with nothing to tell.
void MakeUsers(const fs::path& dir, const char* replay, const std::string& runAs) {
    ASSERT_NO_FATAL_FAILURE(GiveTo(dir, runAs));
    const SpoiledRun made =
        RunTitle(dir, FileText(fs::path(PW_SOURCE_DIR) / "tools/sample" / replay), "", "/start=2", runAs);
    ASSERT_EQ(made.code, 0) << made.output;
    ASSERT_EQ(made.boxes, "") << made.output;
}

// A copy of the sample title with `file` (below the title folder) spoiled,
// run headless on `replay` with its own user folder.
SpoiledRun RunSpoiled(const char* name, const char* file, Spoil spoil, const std::string& replay,
                      const std::string& answers = "") {
    const fs::path dir = CopyTitle(name);
    SpoilFile(dir / file, spoil);
    return RunTitle(dir, replay, answers);
}

// The boxes of a run, one line each (text only).
std::vector<std::string> BoxTexts(const SpoiledRun& r) {
    std::vector<std::string> texts;
    std::istringstream lines(r.boxes);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.rfind('\t');
        texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return texts;
}

// The sample walk, whose last shot is taken after every page, the sounds,
// the movie and the index.
std::string DemoReplay() {
    return FileText(fs::path(PW_SOURCE_DIR) / "tools/sample/demo.replay");
}

// A missing or unreadable sound, movie or index file does not stop the walk:
// the movie's own message is shown each time it is asked to play, a sound
// that cannot be had is silence, and every later page is still shown.
TEST(MissingData, TheWalkGoesOnPastAMissingSoundMovieOrIndex) {
    const struct {
        const char* name;
        const char* file;
        Spoil spoil;
        const char* message;  // in every box shown, or nullptr for no box
    } cases[] = {
        {"sound", "cd/DATA/tune.wav", Spoil::kRemove, nullptr},
        {"soundcut", "cd/DATA/chime.wav", Spoil::kTruncate, nullptr},
        {"movie", "cd/DATA/globe.mov", Spoil::kRemove, "[2805]: The video \\\\globe could not be played"},
        {"moviecut", "cd/DATA/globe.mov", Spoil::kTruncate, "[2805]: The video \\\\globe could not be played"},
        {"index", "sample.ind", Spoil::kRemove, nullptr},
        {"indexcut", "sample.ind", Spoil::kTruncate, nullptr},
    };
    const std::string demo = DemoReplay();
    ASSERT_FALSE(demo.empty());
    for (const auto& c : cases) {
        const SpoiledRun r = RunSpoiled(c.name, c.file, c.spoil, demo);
        EXPECT_EQ(r.code, 0) << c.name << ": " << r.output;
        EXPECT_TRUE(fs::exists(r.shots / "demo-page8.png")) << c.name;
        EXPECT_TRUE(fs::exists(r.shots / "demo-map-scrolled.png")) << c.name << ": " << r.output;
        if (c.message == nullptr) {
            EXPECT_EQ(r.boxes, "") << c.name;
        } else {
            EXPECT_NE(r.boxes.find(c.message), std::string::npos) << c.name << ": " << r.boxes;
            std::istringstream lines(r.boxes);
            for (std::string line; std::getline(lines, line);)
                EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line;
        }
        fs::remove_all(r.shots.parent_path());
    }
}

// A video library that cannot be loaded (here a damaged copy found first on
// the library path): the movie session's start fails and says so once in
// its box (message 2804, as stored), each movie asked for then says 2805
// with the toolbox's "not started" error (-2020), the debug channel names
// the library, and the walk goes on to its last page.
TEST(MissingData, AVideoLibraryThatCannotBeLoadedIsNamedAndTheWalkGoesOn) {
    const fs::path dir = CopyTitle("novideo");
    const fs::path libs = dir / "libs";
    fs::create_directories(libs);
    std::ofstream(libs / PW_AVUTIL_SONAME) << "not a library\n";
    const SpoiledRun r = RunTitle(dir, DemoReplay(), "", "--debug=media", "LD_LIBRARY_PATH='" + libs.string() + "'");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(r.shots / "demo-map-scrolled.png")) << r.output;
    EXPECT_NE(r.output.find(std::string("movies: cannot load " PW_AVUTIL_SONAME ": ")), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("movies: the movie toolbox did not start"), std::string::npos) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r);
    ASSERT_GE(boxes.size(), 2u) << r.boxes;
    EXPECT_EQ(boxes[0],
              "QuickTime could not be initialized, the product will run but videos will not play. The probable "
              "cause is a bad QuickTime installation. Please re-run Setup and re-install QuickTime.")
        << r.boxes;
    for (std::size_t i = 1; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i], "[2805]: The video \\\\globe could not be played (error -2020).") << r.boxes;
    fs::remove_all(dir);
}

// A page picture that is missing or cannot be read is named in the title's
// own message: a missing file asks Abort/Retry/Ignore with message 1001 (as
// every data file does), a file that is there but gives no picture (cut in
// its header or in its pixels) is named in message 1094. Then the page
// does not open: a later page leaves the user on the page they were on (its
// Next button asks again), and the first page ends the start-up with the
// memory message.
TEST(MissingData, APagePictureThatCannotBeHadIsNamedAndThePageDoesNotOpen) {
    const char* const replay = "wait 800\nshot page1.png\nclick 575 405\nwait 1500\nshot page2.png\n"
                               "click 575 405\nwait 1500\nshot page3.png\n";
    const SpoiledRun whole = RunTitle(CopyTitle("whole"), replay);
    ASSERT_EQ(whole.code, 0) << whole.output;
    ASSERT_EQ(whole.boxes, "");
    const std::string page1 = FileText(whole.shots / "page1.png");
    ASSERT_FALSE(page1.empty());
    ASSERT_TRUE(FileText(whole.shots / "page2.png") != page1);
    const struct {
        const char* name;
        const char* file;
        Spoil spoil;
        const char* message;  // the box, answered Ignore each time
        bool first;           // the first page's picture
    } cases[] = {
        {"page2", "cd/DATA/page2.dib", Spoil::kRemove, "[1001]: Cannot find the file ", false},
        {"page2cut", "cd/DATA/page2.dib", Spoil::kTruncate, "[1094]: Unable to load a bitmap from file ",
         false},
        {"page2half", "cd/DATA/page2.dib", Spoil::kHalve, "[1094]: Unable to load a bitmap from file ",
         false},
        {"page1", "cd/DATA/page1.dib", Spoil::kRemove, "[1001]: Cannot find the file ", true},
        {"page1cut", "cd/DATA/page1.dib", Spoil::kTruncate, "[1094]: Unable to load a bitmap from file ",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SpoiledRun r = RunSpoiled(c.name, c.file, c.spoil, replay, c.first ? "ignore" : "ignore,ignore");
        const std::vector<std::string> boxes = BoxTexts(r);
        ASSERT_EQ(boxes.size(), 2u) << r.boxes;
        const std::size_t named = c.first ? 1 : 2;
        for (std::size_t i = 0; i < named; ++i) {
            EXPECT_EQ(boxes[i].rfind(c.message, 0), 0u) << boxes[i];
            EXPECT_NE(boxes[i].find(fs::path(c.file).filename().string()), std::string::npos) << boxes[i];
        }
        if (c.first) {
            EXPECT_EQ(boxes[1].rfind("[1063]: The system is out of memory.", 0), 0u) << boxes[1];
            EXPECT_EQ(r.code, 1) << r.output;
            EXPECT_NE(r.output.find("pw32: start-up failed"), std::string::npos) << r.output;
            EXPECT_FALSE(fs::exists(r.shots / "page1.png"));
        } else {
            EXPECT_EQ(r.code, 0) << r.output;
            EXPECT_TRUE(FileText(r.shots / "page1.png") == page1);
            EXPECT_TRUE(FileText(r.shots / "page2.png") == page1);
            EXPECT_TRUE(FileText(r.shots / "page3.png") == page1) << r.output;
        }
        fs::remove_all(r.shots.parent_path());
    }
    fs::remove_all(whole.shots.parent_path());
}

// The user tables in the user folder: one that is missing is made afresh
// without a word; one that cannot be opened (cut inside its header, cut
// inside its last row, shorter than its header says, with a USERID that is
// no number, or with a USERID field typed as text, which used to give one
// user another's rows) is named in message 1018 with the reason and, ignored, the
// title goes on without it and leaves the file as it was, so the rows it
// holds are not lost. The other tables keep the user.
TEST(MissingData, AUserTableMissingIsMadeAfreshAndADamagedOneIsLeftAsItIs) {
    const fs::path made = CopyTitle("tables");
    const SpoiledRun first =
        RunTitle(made, FileText(fs::path(PW_SOURCE_DIR) / "tools/sample/login.replay"), "", "/start=2");
    ASSERT_EQ(first.code, 0) << first.output;
    ASSERT_EQ(first.boxes, "");
    ASSERT_NE(FileText(made / "user/users.dbf").find("Tom "), std::string::npos);
    // Started again, Tom logs in (his progress is saved as the run ends).
    const std::string again = "wait 1500\nclick 520 425\nwait 2500\nshot again.png\nquit\n";
    const struct {
        const char* table;
        Spoil spoil;
    } cases[] = {
        {"users.dbf", Spoil::kRemove},  {"users.dbf", Spoil::kTruncate},
        {"pcards.dbf", Spoil::kRemove}, {"pcards.dbf", Spoil::kTruncate}, {"stickers.dbf", Spoil::kRemove},
        {"stickers.dbf", Spoil::kTruncate}, {"journeys.dbf", Spoil::kRemove}, {"journeys.dbf", Spoil::kTruncate},
        {"treks.dbf", Spoil::kRemove},  {"treks.dbf", Spoil::kTruncate}, {"treks.dbf", Spoil::kCutEnd},
        {"users.dbf", Spoil::kCutEnd}, {"users.dbf", Spoil::kBadKey}, {"users.dbf", Spoil::kTextKey},
        {"pcards.dbf", Spoil::kTextKey},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.table) + "-" + std::to_string(static_cast<int>(c.spoil));
        SCOPED_TRACE(name);
        const fs::path dir = CopyTitle("table");
        fs::remove_all(dir / "user");
        fs::copy(made / "user", dir / "user", fs::copy_options::recursive);
        const fs::path victim = dir / "user" / c.table;
        SpoilFile(victim, c.spoil);
        const std::string spoiled = c.spoil == Spoil::kRemove ? "" : FileText(victim);
        const SpoiledRun r = RunTitle(dir, again, "ignore", "/start=2");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_TRUE(fs::exists(r.shots / "again.png")) << r.output;
        const std::string after = FileText(victim);
        if (c.spoil == Spoil::kRemove) {
            EXPECT_EQ(r.boxes, "");
            // A fresh table: version 3 and a header of its own.
            ASSERT_GE(after.size(), 32u);
            EXPECT_EQ(after[0], 3);
        } else {
            const std::vector<std::string> boxes = BoxTexts(r);
            ASSERT_EQ(boxes.size(), 1u) << r.boxes;
            const std::string reason =
                c.spoil == Spoil::kCutEnd    ? ": the file is shorter than its header says"
                : c.spoil == Spoil::kBadKey  ? ": the USERID of row 1 is not a number"
                : c.spoil == Spoil::kTextKey ? ": its field 1 is USERID (type C, width 3), not USERID (type N, width 3)"
                                             : ": the file is 10 bytes long, too short for a table's header";
            EXPECT_EQ(boxes[0].rfind("[1018]: There was an error opening the file " + victim.string() + reason, 0),
                      0u)
                << boxes[0];
            EXPECT_TRUE(after == spoiled);
        }
        if (std::string(c.table) != "users.dbf") {
            EXPECT_NE(FileText(dir / "user/users.dbf").find("Tom "), std::string::npos);
        }
        fs::remove_all(dir);
    }
    fs::remove_all(made);
}

// User data that cannot be written: the user is told with the title's
// message on the table and the reason, and what is saved stays. (As root,
// pw32 runs as nobody, for whom the folder's modes hold.)
TEST(MissingData, UserDataThatCannotBeWrittenIsToldWithTheReason) {
    std::string runAs;
    if (!RunWithoutRoot(runAs)) GTEST_SKIP() << "setpriv is needed as root";
    // Tom is saved; then the tables and their folder are made read-only.
    const fs::path dir = CopyTitle("readonly");
    ASSERT_NO_FATAL_FAILURE(MakeUsers(dir, "login.replay", runAs));
    const std::string saved = FileText(dir / "user/users.dbf");
    ASSERT_NE(saved.find("Tom "), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir / "user"))
        fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir / "user", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Tom logs in again with his age changed (the age box has the keys):
    // his row cannot be rewritten. (A log-in that changes nothing writes
    // nothing, and is told nothing.)
    const std::string changed = "wait 1500\ntype 1\nclick 520 425\nwait 2500\nquit\n";
    const SpoiledRun again = RunTitle(dir, changed, "ignore", "/start=2", runAs);
    EXPECT_EQ(again.code, 0) << again.output;
    const std::string told = "[1018]: There was an error opening the file " + (dir / "user/users.dbf").string() + ": ";
    std::vector<std::string> boxes = BoxTexts(again);
    ASSERT_EQ(boxes.size(), 1u) << again.boxes << again.output;
    EXPECT_EQ(boxes[0].rfind(told, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(": access denied."), std::string::npos) << boxes[0];
    EXPECT_TRUE(FileText(dir / "user/users.dbf") == saved);

    // The folder writable again and only the users table read-only: the
    // table is not replaced by a rebuilt file either, and the user is told.
    fs::permissions(dir / "user", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    for (const auto& e : fs::directory_iterator(dir / "user"))
        if (e.path().filename() != "users.dbf")
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    const SpoiledRun file = RunTitle(dir, changed, "ignore", "/start=2", runAs);
    EXPECT_EQ(file.code, 0) << file.output;
    boxes = BoxTexts(file);
    ASSERT_EQ(boxes.size(), 1u) << file.boxes << file.output;
    EXPECT_EQ(boxes[0].rfind(told + "access denied.", 0), 0u) << boxes[0];
    EXPECT_TRUE(FileText(dir / "user/users.dbf") == saved);
    EXPECT_EQ(fs::status(dir / "user/users.dbf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::remove_all(dir);

    // An empty read-only folder: no table can be made there.
    const fs::path empty = CopyTitle("readonly_empty");
    ASSERT_NO_FATAL_FAILURE(GiveTo(empty, runAs));
    fs::permissions(empty / "user", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const SpoiledRun made =
        RunTitle(empty, "wait 1500\nquit\n", "ignore,ignore,ignore,ignore,ignore", "/start=2", runAs);
    boxes = BoxTexts(made);
    ASSERT_FALSE(boxes.empty()) << made.output;
    EXPECT_EQ(
        boxes[0].rfind("[1018]: There was an error opening the file " + (empty / "user/users.dbf").string() + ": ", 0),
        0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find(": access denied."), std::string::npos) << boxes[0];
    fs::remove_all(empty);
}

// A new user is made whole or not at all. With treks.dbf read-only (for a
// user without root), NEW USER and LOG IN tell 1018 on treks.dbf; after
// Ignore nobody is written to users.dbf and no user id is used up. Once the
// table can be written the same passport makes the user, with the first
// id and five treks. (The user used to be written to users.dbf without
// treks, for good, and their treks page did nothing.) As root, pw32 runs as
// nobody, for whom the file's mode holds.
TEST(MissingData, ANewUserWhoseTreksAreRefusedIsNotMade) {
    std::string runAs;
    if (!RunWithoutRoot(runAs)) GTEST_SKIP() << "setpriv is needed as root";
    const fs::path dir = CopyTitle("halfmade");
    ASSERT_NO_FATAL_FAILURE(GiveTo(dir, runAs));
    const SpoiledRun empty = RunTitle(dir, "wait 1500\nquit\n", "", "/start=2", runAs);
    ASSERT_EQ(empty.code, 0) << empty.output;
    const fs::path treks = dir / "user/treks.dbf";
    ASSERT_TRUE(fs::exists(treks));
    fs::permissions(treks, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string login = FileText(fs::path(PW_SOURCE_DIR) / "tools/sample/login.replay");
    const SpoiledRun refused = RunTitle(dir, login, "ignore", "/start=2", runAs);
    EXPECT_EQ(refused.code, 0) << refused.output;
    const std::vector<std::string> boxes = BoxTexts(refused);
    ASSERT_EQ(boxes.size(), 1u) << refused.boxes << refused.output;
    EXPECT_EQ(boxes[0].rfind("[1018]: There was an error opening the file " + treks.string() + ": access denied.", 0),
              0u)
        << boxes[0];
    EXPECT_EQ(FileText(dir / "user/users.dbf").find("Tom "), std::string::npos) << "Tom is not made";
    EXPECT_EQ(FileText(dir / "cfg/pw32.ini").find("NewID="), std::string::npos) << "no id is used up";

    fs::permissions(treks, fs::perms::owner_write, fs::perm_options::add);
    const SpoiledRun made = RunTitle(dir, login, "", "/start=2", runAs);
    EXPECT_EQ(made.code, 0) << made.output;
    EXPECT_EQ(made.boxes, "");
    // Tom has the first id, and the five treks are his.
    const std::string users = FileText(dir / "user/users.dbf");
    const std::string trekRows = FileText(treks);
    ASSERT_GT(users.size(), 32u);
    ASSERT_GT(trekRows.size(), 32u);
    const auto le = [](const std::string& file, std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(file[at + std::size_t(i)]);
        return v;
    };
    EXPECT_EQ(le(users, 4, 4), 1u);
    EXPECT_EQ(users.substr(le(users, 8, 2) + 1, 3 + 20), "  0Tom                 ");
    ASSERT_EQ(le(trekRows, 4, 4), 5u);
    for (std::uint32_t row = 0; row < 5; ++row)
        EXPECT_EQ(trekRows.substr(le(trekRows, 8, 2) + row * le(trekRows, 10, 2) + 1, 3), "  0") << row;
    fs::remove_all(dir);
}

// A trek step that users.dbf refuses (read-only, for a user without root)
// is told at the step, once, and not taken: Tom's NAVIGATOR shows the
// message, and the treks page, built anew, is as it was, its skills still
// to be chosen. Nothing of it is told again: not at the save that SAVE USER
// (669) makes on the commands page, nor at the close; and users.dbf stays
// as it was. (The step stayed made in memory and was tried again, with the
// message, at every later save and at the close.)
TEST(MissingData, ATrekStepTheUsersTableRefusesIsToldAtTheStepOnce) {
    std::string runAs;
    if (!RunWithoutRoot(runAs)) GTEST_SKIP() << "setpriv is needed as root";
    const fs::path dir = CopyTitle("trekstep");
    // The authors' switch on: the second page shows its link to the commands page.
    std::string ini = FileText(dir / "pw32.ini");
    ASSERT_NE(ini.find("Commands=0"), std::string::npos);
    ini.replace(ini.find("Commands=0"), 10, "Commands=1");
    std::ofstream(dir / "pw32.ini", std::ios::binary) << ini;
    ASSERT_NO_FATAL_FAILURE(MakeUsers(dir, "login.replay", runAs));
    const fs::path users = dir / "user/users.dbf";
    const std::string saved = FileText(users);
    ASSERT_NE(saved.find("Tom "), std::string::npos);
    fs::permissions(users, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Tom logs in as he is (nothing to write), opens the treks page from
    // the bedroom, chooses NAVIGATOR, goes back to the bedroom and on to
    // the commands page by the sample's start and second pages, and SAVE
    // USER saves him.
    const std::string replay =
        "wait 1500\nclick 520 425\nwait 4000\nclick 449 364\nwait 2500\nshot treks.png\n"
        "click 528 282\nwait 2500\nshot refused.png\nclick 381 42\nwait 2500\n"
        "click 590 440\nwait 2000\nclick 495 340\nwait 1500\nclick 575 425\nwait 1600\nclick 566 39\n"
        "wait 1500\nclick 580 337\nwait 1500\nquit\n";
    const SpoiledRun r = RunTitle(dir, replay, "ignore,ignore,ignore", "--debug=pages /start=2", runAs);
    EXPECT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r);
    ASSERT_EQ(boxes.size(), 1u) << r.boxes << r.output;
    EXPECT_EQ(boxes[0].rfind("[1018]: There was an error opening the file " + users.string() + ": access denied.", 0),
              0u)
        << boxes[0];
    // The message comes between the treks page and the page built anew by
    // the skill, and none after it; the commands page was reached.
    const std::string page = "[pages]: page ";
    const std::size_t treks = r.output.find(page + std::to_string(pwtools::kAtlasTreksPageId) + ": change done");
    const std::size_t told = r.output.find("message box");
    const std::size_t anew = r.output.find(page + std::to_string(pwtools::kTrekBegunPageId) + ": change done");
    ASSERT_NE(treks, std::string::npos) << r.output;
    ASSERT_NE(anew, std::string::npos) << r.output;
    EXPECT_LT(treks, told) << r.output;
    EXPECT_LT(told, anew) << r.output;
    EXPECT_NE(r.output.find(page + std::to_string(pwtools::kAtlasCommandsPageId) + ": change done", anew),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(FileText(r.shots / "refused.png") == FileText(r.shots / "treks.png")) << "the step is not taken";
    EXPECT_TRUE(FileText(users) == saved);
    fs::remove_all(dir);
}

// With users.dbf read-only (for a user without root) Bob, who holds a card
// from Ann but was not saved last, still logs in: the table is told once,
// refusing only to make his row its last. In the bedroom the post is
// announced, and its NEWPOST cleared is told there, once; nothing is told
// as he reads the card or at the close, and users.dbf stays as it was.
// (Only the user saved last could log in; the cleared NEWPOST was told at
// the close.)
TEST(MissingData, ThePostAnnouncedThatTheUsersTableRefusesIsToldInTheBedroomOnce) {
    std::string runAs;
    if (!RunWithoutRoot(runAs)) GTEST_SKIP() << "setpriv is needed as root";
    const fs::path dir = CopyTitle("post");
    ASSERT_NO_FATAL_FAILURE(MakeUsers(dir, "postcards.replay", runAs));
    const fs::path users = dir / "user/users.dbf";
    const std::string saved = FileText(users);
    fs::permissions(users, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const SpoiledRun r = RunTitle(dir, FileText(fs::path(PW_SOURCE_DIR) / "tools/sample/postcards-read.replay"),
                                  "ignore,ignore,ignore",
                                  "--debug=pages /start=2", runAs);
    EXPECT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r);
    ASSERT_EQ(boxes.size(), 2u) << r.boxes << r.output;
    for (const std::string& box : boxes)
        EXPECT_EQ(box.rfind("[1018]: There was an error opening the file " + users.string() + ": access denied.", 0),
                  0u)
            << box;
    // Both come before the bedroom is shown, none after; the board and the
    // card were reached.
    const std::size_t bedroom =
        r.output.find("[pages]: page " + std::to_string(pwtools::kAtlasBedroomPageId) + ": change done");
    ASSERT_NE(bedroom, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("message box", bedroom), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(r.shots / "pc-read-rear.png")) << r.output;
    EXPECT_TRUE(FileText(users) == saved);
    fs::remove_all(dir);
}

// Page data cut short is refused whole at start-up: the run ends with a
// reason, never a crash.
TEST(MissingData, PageDataCutShortEndsTheStartUpCleanly) {
    const SpoiledRun r = RunSpoiled("pagedata", "pw32.png", Spoil::kTruncate, "wait 200\n");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("pw32: start-up failed"), std::string::npos) << r.output;
    fs::remove_all(r.shots.parent_path());
}

// Page data that may not be read (no read permission) is named once, by
// its path on this machine and with why, and the run fails: no question
// about the file in the title's drive-letter form comes first. (As root,
// pw32 runs as nobody, for whom the file's mode holds.)
TEST(MissingData, PageDataThatMayNotBeReadIsNamedOnceWithWhy) {
    std::string runAs;
    if (!RunWithoutRoot(runAs)) GTEST_SKIP() << "setpriv is needed as root";
    const fs::path dir = CopyTitle("pages_unreadable");
    ASSERT_NO_FATAL_FAILURE(GiveTo(dir, runAs));
    fs::permissions(dir / "pw32.png", fs::perms::none);
    const SpoiledRun r = RunTitle(dir, "wait 200\nquit\n", "", "", runAs);
    EXPECT_EQ(r.code, 1) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r);
    ASSERT_EQ(boxes.size(), 1u) << r.boxes;
    EXPECT_EQ(boxes[0].rfind("[1134]: Unable to open " + (dir / "pw32.png").string() +
                                 ", which may not be read (access denied).",
                             0),
              0u)
        << boxes[0];
    EXPECT_EQ(r.output.find("C:\\"), std::string::npos) << r.output;
    fs::permissions(dir / "pw32.png", fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir);
}

// A data file that is there but may not be read is named by its path on
// this machine, with why: a picture in the title's box 1018 (answered
// Ignore, the page opens without it); a sound, which has no box, and a
// movie, whose box names it as the page data does, on standard error, once
// however often each is asked for. Neither is named in the title's
// drive-letter form, which says neither where nor why.
TEST(MissingData, ADataFileThatMayNotBeReadIsNamedWithItsPathAndWhy) {
    std::string runAs;
    if (!RunWithoutRoot(runAs)) GTEST_SKIP() << "setpriv is needed as root";
    const fs::path dir = CopyTitle("data_unreadable");
    ASSERT_NO_FATAL_FAILURE(GiveTo(dir, runAs));
    const fs::path picture = dir / "cd/DATA/atlas.dib";
    const fs::path sound = dir / "cd/DATA/chime.wav";
    const fs::path movie = dir / "cd/DATA/globe.mov";
    for (const fs::path& file : {picture, sound, movie}) fs::permissions(file, fs::perms::none);
    // The ATLAS link opens the atlas's start page, whose picture is
    // atlas.dib; the demo plays the chime and the globe movie.
    const SpoiledRun r = RunTitle(dir, DemoReplay(), "ignore,ignore,ignore,ignore", "", runAs);
    const SpoiledRun atlas = RunTitle(dir, "wait 800\nclick 30 470\nwait 2500\nquit\n", "ignore", "", runAs);
    EXPECT_EQ(atlas.code, 0) << atlas.output;
    const std::vector<std::string> boxes = BoxTexts(atlas);
    ASSERT_EQ(boxes.size(), 1u) << atlas.boxes;
    EXPECT_EQ(boxes[0].rfind("[1018]: There was an error opening the file " + picture.string() +
                                 ", which may not be read (access denied).",
                             0),
              0u)
        << boxes[0];
    EXPECT_EQ(r.code, 0) << r.output;
    for (const fs::path& file : {sound, movie}) {
        const std::string told = "pw32: unable to open " + file.string() + ", which may not be read (access denied)\n";
        const std::size_t first = r.output.find(told);
        EXPECT_NE(first, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(told, first + 1), std::string::npos) << "told once\n" << r.output;
    }
    for (const SpoiledRun* run : {&r, &atlas}) EXPECT_EQ(run->output.find("D:\\DATA\\"), std::string::npos) << run->output;
    for (const fs::path& file : {picture, sound, movie})
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir);
}

// The offset in the page data file of block `block` (a page's record): past
// the version's seven strings, the header (data start, string size, template end)
// and the offsets table at the template end, all big-endian.
std::size_t BlockOffset(const std::string& file, std::uint32_t block) {
    auto be = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(file.at(at + static_cast<std::size_t>(i)));
        return v;
    };
    std::size_t at = 0;
    for (int i = 0; i < 7; ++i) at += 2 + be(at, 2);
    const std::uint32_t dataStart = be(at, 4), templateEnd = be(at + 8, 4);
    EXPECT_LT(block, be(templateEnd, 4));
    return dataStart + be(templateEnd + 4 + 4 * std::size_t{block}, 4);
}

// Page data cut short in its pages is refused whole at start-up, and the
// box names the first page past the cut as a page asked for is named (the
// bedroom, page 201, cut at its first byte), with the file as the user
// knows it.
TEST(MissingData, PageDataCutInItsPagesNamesThePageAtStartUp) {
    const fs::path dir = CopyTitle("pages_cut");
    const std::size_t at = BlockOffset(FileText(dir / "pw32.png"), pwtools::kAtlasBedroomPageId);
    fs::resize_file(dir / "pw32.png", at);
    const SpoiledRun r = RunTitle(dir, "wait 200\nquit\n");
    EXPECT_EQ(r.code, 1) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r);
    ASSERT_EQ(boxes.size(), 1u) << r.boxes;
    const std::string told = "[1134]: Unable to open " + (dir / "pw32.png").string() +
                             ", which is damaged: page " + std::to_string(pwtools::kAtlasBedroomPageId) +
                             " starts at byte " + std::to_string(at) + ", past the end of the file of " +
                             std::to_string(at) + " bytes.";
    EXPECT_EQ(boxes[0].rfind(told, 0), 0u) << boxes[0];
    fs::remove_all(dir);
}

// A page whose record cannot be read is named with the file in a box when
// it is asked for, whichever part of it a reader refuses, and the page
// shown stays. Page 2 (the start page's first link) is spoiled at a field
// of its record: type (16), template (32), origin (2 x 16), name (32),
// scope flag (16), panel count (32), then its panel's type (16), id (32),
// object count (32) and first object's type (16).
TEST(MissingData, APageWhoseRecordIsDamagedIsNamedWhenAskedFor) {
    const struct {
        const char* name;
        std::size_t at;      // into the record
        std::string bytes;   // written there
    } cases[] = {
        {"a name past the strings", 10, std::string("\x7F\xFF\xFF\xFF", 4)},
        {"a panel its template lacks", 22, std::string("\x00\x00\x00\x63", 4)},
        {"an object type no class answers", 31, std::string("\xFE", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = CopyTitle("damaged_page");
        std::string file = FileText(dir / "pw32.png");
        const std::size_t at = BlockOffset(file, 2) + c.at;
        ASSERT_LT(at + c.bytes.size(), file.size());
        file.replace(at, c.bytes.size(), c.bytes);
        std::ofstream(dir / "pw32.png", std::ios::binary | std::ios::trunc) << file;
        const SpoiledRun r = RunTitle(dir, "wait 800\nclick 575 405\nwait 1500\nquit\n");
        EXPECT_EQ(r.code, 0) << r.output;
        const std::vector<std::string> named = {"[1136]: Unable to open file " + (dir / "pw32.png").string() +
                                                ", which is damaged: page 2 cannot be read."};
        EXPECT_EQ(BoxTexts(r), named) << r.boxes;
        fs::remove_all(dir);
    }
}

// A template's panel whose block cannot be read (the linked pages' bar,
// spoiled at its first object's type) is named with the file and the page
// that needs it; here that is the start page, so the title does not start,
// and says why.
TEST(MissingData, ATemplatePanelWhoseBlockIsDamagedIsNamedWithItsPage) {
    const fs::path dir = CopyTitle("damaged_bar");
    std::string file = FileText(dir / "pw32.png");
    const std::size_t at = BlockOffset(file, pwtools::kSampleNavBarBlock) + 2 + 4 + 4;
    ASSERT_LT(at + 2, file.size());
    file.replace(at, 2, std::string("\xFE\xFE", 2));
    std::ofstream(dir / "pw32.png", std::ios::binary | std::ios::trunc) << file;
    const SpoiledRun r = RunTitle(dir, "wait 800\nquit\n");
    const std::vector<std::string> named = {"[1136]: Unable to open file " + (dir / "pw32.png").string() +
                                            ", which is damaged: block " + std::to_string(pwtools::kSampleNavBarBlock) +
                                            ", a panel of page 1, cannot be read."};
    EXPECT_EQ(BoxTexts(r), named) << r.boxes;
    EXPECT_NE(r.output.find("start-up failed"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// The raw offsets of the page data's blocks (an unused block's is
// 0xFFFFFFFF), read as BlockOffset reads one.
std::vector<std::uint32_t> RawBlockOffsets(const std::string& file) {
    auto be = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(file.at(at + i));
        return v;
    };
    std::size_t at = 0;
    for (int i = 0; i < 7; ++i) at += 2 + (be(at) >> 16);
    const std::uint32_t templateEnd = be(at + 8);
    std::vector<std::uint32_t> offsets(be(templateEnd));
    for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = be(templateEnd + 4 + 4 * i);
    return offsets;
}

// A start page that names no page (an id past the last block, a block no
// page was written to, a template's panel's block) ends the start-up with a
// box naming the file and what is wrong. (The run ended with exit code 1
// and no word of why.)
TEST(MissingData, AStartPageThatIsNoPageIsNamedWithTheFile) {
    pwtools::PageDataWriter writer;
    pwtools::BuildSamplePageData(writer);
    const fs::path whole = CopyTitle("start_whole");
    ASSERT_TRUE(writer.Write((whole / "pw32.png").string()));
    const std::vector<std::uint32_t> offsets = RawBlockOffsets(FileText(whole / "pw32.png"));
    fs::remove_all(whole);
    std::uint32_t unused = 0;
    while (unused < offsets.size() && offsets[unused] != 0xFFFFFFFFu) ++unused;
    ASSERT_LT(unused, offsets.size()) << "the sample leaves a block unused";
    const auto past = static_cast<std::uint32_t>(offsets.size()) + 7;
    const auto bar = static_cast<std::uint32_t>(pwtools::kSampleNavBarBlock);
    const struct {
        const char* name;
        std::uint32_t page;
        std::string why;
    } cases[] = {
        {"past the last block", past, "has no block (the file has " + std::to_string(offsets.size()) + ")"},
        {"an unused block", unused, "names a block no page was written to"},
        {"a template's panel", bar, "names the block of panel 2 of template 1, not a page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = CopyTitle("start_nopage");
        writer.startPageIds = {c.page};
        ASSERT_TRUE(writer.Write((dir / "pw32.png").string()));
        const SpoiledRun r = RunTitle(dir, "wait 200\nquit\n");
        EXPECT_EQ(r.code, 1) << r.output;
        const std::vector<std::string> named = {"[1136]: Unable to open file " + (dir / "pw32.png").string() +
                                                ", which is damaged: the start page, " + std::to_string(c.page) +
                                                ", " + c.why + "."};
        EXPECT_EQ(BoxTexts(r), named) << r.boxes;
        EXPECT_NE(r.output.find("start-up failed"), std::string::npos) << r.output;
        fs::remove_all(dir);
    }
}

// A title without text styles, whose edit boxes so find none: the index
// page, which holds one, does not open. The box's own message 1068 says why
// and the user stays on the page they were on, whose links still work.
TEST(MissingData, AnEditBoxWithoutItsTextStyleIsReportedAndItsPageDoesNotOpen) {
    const char* const replay = "wait 800\nshot page1.png\nclick 590 470\nwait 1500\nshot index.png\n"
                               "click 575 405\nwait 1500\nshot page2.png\nquit\n";
    const fs::path whole = CopyTitle("styles");
    const SpoiledRun shown = RunTitle(whole, replay);
    ASSERT_EQ(shown.code, 0) << shown.output;
    EXPECT_EQ(shown.boxes, "");
    EXPECT_TRUE(FileText(shown.shots / "index.png") != FileText(shown.shots / "page1.png"));

    const fs::path dir = CopyTitle("nostyle");
    pwtools::PageDataWriter writer;
    pwtools::BuildSamplePageData(writer);
    pwtools::PageDataWriter scratch;
    pwtools::TitleStateBlock block = pwtools::BuildSampleTitleState(scratch);
    for (pwtools::PostcardRecord& card : block.postcards) card.lines = {0, 0};
    for (pwtools::TrekRecordData& trek : block.treks) trek.name = 0;
    block.styleSheet = pwtools::StyleSheetWriter({});
    writer.appState = [block](QMCOutArchive& out) { pwtools::WriteTitleStateBlock(out, block); };
    ASSERT_TRUE(writer.Write((dir / "pw32.png").string()));
    const SpoiledRun r = RunTitle(dir, replay, "", "--debug=pages");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> told = {
        "[1068]: Temporary Error QMCEditBox::Character style specified was not defined"};
    EXPECT_EQ(BoxTexts(r), told) << r.boxes;
    const std::size_t missing = r.output.find("no text style 0");
    ASSERT_NE(missing, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("not created", missing), std::string::npos) << r.output;
    EXPECT_TRUE(FileText(r.shots / "page1.png") == FileText(shown.shots / "page1.png"));
    EXPECT_TRUE(FileText(r.shots / "index.png") == FileText(r.shots / "page1.png"));
    EXPECT_NE(r.output.find("page 2: change done", missing), std::string::npos) << r.output;
    EXPECT_TRUE(FileText(r.shots / "page2.png") != FileText(r.shots / "page1.png"));
    fs::remove_all(whole);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pwtest
